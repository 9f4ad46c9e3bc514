/*
 * Gives objects run-time type information, creation by class name, and the base exceptions. Each
 * class has a CRuntimeClass record that links to its base class for IsDerivedFrom, and registered
 * records also form one global list. LumioClassInit puts a record on that list; FromName searches
 * it, and the static CreateObject builds on FromName. Both sides take the same lock. The
 * exceptions are thrown as heap pointers and are released through Delete.
 */
#include "Platform/mfc/Object.h"

#include "Platform/mfc/WinApp.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <cstring>
#include <mutex>

namespace
{
// A function's static, like FirstClass, so it is ready whenever the first LumioClassInit runs; the
// order of static initialisation between source files is not fixed.
std::mutex& ClassListLock()
{
    static std::mutex lock;
    return lock;
}

// Returns a reference so that LumioClassInit can replace the head. Hold ClassListLock while using
// it.
CRuntimeClass*& FirstClass()
{
    static CRuntimeClass* first = nullptr;
    return first;
}
} // namespace

// The root of every base-class walk. The schema 0xFFFF marks a class as not serializable, which is
// what IsSerializable tests.
CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return &CObject::classCObject; }

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF ? TRUE : FALSE; }

CObject* CRuntimeClass::CreateObject() const
{
    if (m_pfnCreateObject == nullptr)
        return nullptr;
    return m_pfnCreateObject();
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    if (base == nullptr)
        return FALSE;
    // The walk starts at the class itself, so a class counts as derived from itself. Records are
    // compared by address, not name. CMemoryException passes CSimpleException, CException and
    // CObject before the walk ends at null.
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass)
    {
        if (c == base)
            return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className)
{
    if (className == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> guard(ClassListLock());
    // Names match case-sensitively. New records go to the front, so of two with the same name the
    // later registered one is found.
    for (CRuntimeClass* c = FirstClass(); c != nullptr; c = c->m_pNextClass)
    {
        if (std::strcmp(c->m_lpszClassName, className) == 0)
            return c;
    }
    return nullptr;
}

CRuntimeClass* CRuntimeClass::FromName(LPCWSTR className)
{
    if (className == nullptr)
        return nullptr;
    return FromName(win32::Utf16ToUtf8(className).c_str());
}

CObject* CRuntimeClass::CreateObject(LPCSTR className)
{
    // FromName has released the list lock by the time the object is built. The mutex is not
    // recursive, so a constructor that looks up a class would otherwise hang.
    const CRuntimeClass* c = FromName(className);
    return c != nullptr ? c->CreateObject() : nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCWSTR className)
{
    const CRuntimeClass* c = FromName(className);
    return c != nullptr ? c->CreateObject() : nullptr;
}

LumioClassInit::LumioClassInit(CRuntimeClass* runtimeClass)
{
    std::lock_guard<std::mutex> guard(ClassListLock());
    // Link first, then move the head, both under the lock. The list stores the pointer itself, so
    // the record must live as long as lookups are made.
    runtimeClass->m_pNextClass = FirstClass();
    FirstClass() = runtimeClass;
}

// ---- exceptions -----------------------------------------------------------------
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)

void CException::Delete()
{
    // Objects not marked for automatic deletion survive the call. For the rest, the pointer is
    // dead afterwards.
    if (m_bAutoDelete)
        delete this;
}

int CException::ReportError(UINT type, UINT messageId)
{
    // Texts are tried in order: the exception's own, then the caller's messageId, then a fixed
    // sentence.
    WCHAR message[512] = {};
    if (GetErrorMessage(message, 512) && message[0] != 0)
        return AfxMessageBox(message, type);
    if (messageId != 0)
        return AfxMessageBox(messageId, type);
    return AfxMessageBox(u"No error message is available.", type);
}

BOOL CException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const
{
    if (helpContext != nullptr)
        *helpContext = 0;
    // Emptied although the answer is FALSE, so a caller that reads the buffer anyway finds a valid
    // empty text.
    if (error != nullptr && maxError > 0)
        error[0] = 0;
    return FALSE;
}

CSimpleException::CSimpleException(LPCWSTR message)
{
    // _TRUNCATE cuts a message that is too long and still terminates it, rather than treating the
    // length as an error.
    wcsncpy_s(m_szMessage, _countof(m_szMessage), message, _TRUNCATE);
}

BOOL CSimpleException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const
{
    if (helpContext != nullptr)
        *helpContext = 0;
    if (error == nullptr || maxError == 0)
        return FALSE;
    wcsncpy_s(error, maxError, m_szMessage, _TRUNCATE);
    // Tells whether the exception has a text, not whether it fitted: a shortened copy also returns
    // TRUE.
    return m_szMessage[0] != 0 ? TRUE : FALSE;
}

CMemoryException::CMemoryException() : CSimpleException(u"There is not enough memory.") {}
CNotSupportedException::CNotSupportedException() : CSimpleException(u"This operation is not supported.") {}
CInvalidArgException::CInvalidArgException() : CSimpleException(u"An argument was invalid or out of range.") {}

CResourceException::CResourceException() : CSimpleException(u"A system resource could not be obtained.") {}

// These throw a pointer to a new object, so catch by pointer and call Delete when done.
void AfxThrowMemoryException() { throw new CMemoryException(); }
void AfxThrowResourceException() { throw new CResourceException(); }
void AfxThrowNotSupportedException() { throw new CNotSupportedException(); }
void AfxThrowInvalidArgException() { throw new CInvalidArgException(); }
