// CObject with run-time class information, and the framework's exceptions.
//
// A class that wants its run-time class known declares it in the class body
// and defines it in one .cpp:
//
//     class CShape : public CObject { DECLARE_SERIAL(CShape) ... };
//     IMPLEMENT_SERIAL(CShape, CObject, 1)
//
// DECLARE_DYNAMIC gives GetRuntimeClass and IsKindOf; DECLARE_DYNCREATE adds
// creation by class (CRuntimeClass::CreateObject); DECLARE_SERIAL adds a
// schema and reading through CArchive (operator>> with a pointer).
//
// Exceptions are thrown as pointers, as the framework does
// (throw new CFileException(...); catch (CException* e) { ...; e->Delete(); }),
// so code written for it keeps its catch blocks.
#pragma once

#include "Platform/win32/Types.h"

class CArchive;
class CObject;

struct CRuntimeClass
{
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema; // 0xFFFF: not serializable
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;
    CRuntimeClass* m_pNextClass; // list of the classes that can be found by name

    // A new object of this class; null when the class cannot be created.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;

    // A class declared with DECLARE_DYNCREATE or DECLARE_SERIAL, by name.
    static CRuntimeClass* FromName(LPCSTR className);
    static CRuntimeClass* FromName(LPCWSTR className);
    static CObject* CreateObject(LPCSTR className);
    static CObject* CreateObject(LPCWSTR className);
};

// Enters a class into the list FromName searches (one static per class).
struct LumioClassInit
{
    explicit LumioClassInit(CRuntimeClass* runtimeClass);
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                                        \
public:                                                                                                    \
    static CRuntimeClass class##class_name;                                                                \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                      \
    DECLARE_DYNAMIC(class_name)                                                                            \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name)                                                                         \
    DECLARE_DYNCREATE(class_name)                                                                          \
    friend CArchive& operator>>(CArchive& ar, class_name*& object);

#define LUMIO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)                         \
    CRuntimeClass class_name::class##class_name = {#class_name,     sizeof(class_name), schema, create,    \
                                                   RUNTIME_CLASS(base_class_name), nullptr};               \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                     \
    LUMIO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                   \
    CObject* class_name::CreateObject() { return new class_name; }                                          \
    LUMIO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)            \
    static const LumioClassInit lumioClassInit_##class_name(RUNTIME_CLASS(class_name));

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                                              \
    CObject* class_name::CreateObject() { return new class_name; }                                          \
    LUMIO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, class_name::CreateObject)            \
    static const LumioClassInit lumioClassInit_##class_name(RUNTIME_CLASS(class_name));                    \
    CArchive& operator>>(CArchive& ar, class_name*& object)                                                \
    {                                                                                                      \
        object = static_cast<class_name*>(LumioReadObject(ar, RUNTIME_CLASS(class_name)));                 \
        return ar;                                                                                         \
    }

// Reads an object written with CArchive::WriteObject, checking its class
// (defined with CArchive, File.h).
CObject* LumioReadObject(CArchive& ar, const CRuntimeClass* expected);

class CObject
{
public:
    static CRuntimeClass classCObject;

    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    // Writes or reads the object's data; the base has none.
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}

    BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;
    BOOL IsSerializable() const;

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};

// ---- exceptions -----------------------------------------------------------------
class CException : public CObject
{
    DECLARE_DYNAMIC(CException)

public:
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}
    // Ends the exception: deletes it when it was made with new (the usual
    // case); an exception on the stack is left alone.
    void Delete();
    // The message for the user; FALSE when there is none.
    virtual BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const;
    // Shows that message in a message box of the type given (MB_OK, 0, by
    // default); without one, the text of the resource messageId, or a text
    // saying that no message is available. The box's answer.
    virtual int ReportError(UINT type = 0, UINT messageId = 0);

    BOOL m_bAutoDelete;
};

class CSimpleException : public CException
{
    DECLARE_DYNAMIC(CSimpleException)

public:
    CSimpleException() = default;
    explicit CSimpleException(LPCWSTR message);
    BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;

protected:
    WCHAR m_szMessage[128] = {};
};

class CMemoryException : public CSimpleException
{
    DECLARE_DYNAMIC(CMemoryException)

public:
    CMemoryException();
};

class CNotSupportedException : public CSimpleException
{
    DECLARE_DYNAMIC(CNotSupportedException)

public:
    CNotSupportedException();
};

class CInvalidArgException : public CSimpleException
{
    DECLARE_DYNAMIC(CInvalidArgException)

public:
    CInvalidArgException();
};

// A system resource (a handle, a named object) could not be had.
class CResourceException : public CSimpleException
{
    DECLARE_DYNAMIC(CResourceException)

public:
    CResourceException();
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowInvalidArgException();

// The framework's old exception macros.
#define TRY try
#define CATCH(class_name, e) catch (class_name * e)
#define AND_CATCH(class_name, e) catch (class_name * e)
#define END_CATCH
#define CATCH_ALL(e) catch (CException * e)
#define AND_CATCH_ALL(e) catch (CException * e)
#define END_CATCH_ALL
#define THROW(e) throw e
#define THROW_LAST() throw
