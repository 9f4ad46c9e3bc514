/*
 * Wraps mutexes, events, semaphores and critical sections in classes with a common Lock and
 * Unlock, and adds two guards that release in their destructors. The classes built on a kernel
 * handle store it in m_hObject, which the base class waits on and closes. CSingleLock and
 * CMultiLock keep plain pointers to the objects they lock, so those must outlive the guard. Each
 * guard records what it has acquired and releases no more than that.
 */
#include "Platform/mfc/SyncObject.h"

#include "Platform/win32/KernelObject.h"

IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)
IMPLEMENT_DYNAMIC(CMutex, CSyncObject)
IMPLEMENT_DYNAMIC(CEvent, CSyncObject)
namespace mfc
{
IMPLEMENT_DYNAMIC(CSemaphore, CSyncObject)
} // namespace mfc

namespace
{
// Turns a failed creation into an exception, so a constructor that returns normally has a usable
// handle.
HANDLE Checked(HANDLE h)
{
    if (h == nullptr || h == INVALID_HANDLE_VALUE)
        AfxThrowResourceException();
    return h;
}
} // namespace

CSyncObject::~CSyncObject()
{
    if (m_hObject != nullptr)
        CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout)
{
    const DWORD r = WaitForSingleObject(m_hObject, timeout);
    // An abandoned mutex, whose owner thread ended without releasing it, now belongs to the
    // caller, so it counts as locked and must be released. A timeout or a failed wait gives FALSE.
    return (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) ? TRUE : FALSE;
}

BOOL CSyncObject::Unlock(LONG, LPLONG) { return TRUE; }

CCriticalSection::CCriticalSection() { InitializeCriticalSection(&m_sect); }

CCriticalSection::~CCriticalSection() { DeleteCriticalSection(&m_sect); }

BOOL CCriticalSection::Lock()
{
    EnterCriticalSection(&m_sect);
    return TRUE;
}

// A critical section has no timed wait, so only 0 (try once) and INFINITE (block) are accepted;
// other values throw.
BOOL CCriticalSection::Lock(DWORD timeout)
{
    if (timeout == 0)
        return TryEnterCriticalSection(&m_sect);
    if (timeout != INFINITE)
        AfxThrowNotSupportedException();
    return Lock();
}

BOOL CCriticalSection::Unlock()
{
    LeaveCriticalSection(&m_sect);
    return TRUE;
}

CMutex::CMutex(BOOL initiallyOwn, LPCWSTR name, LPSECURITY_ATTRIBUTES attributes)
{
    m_hObject = Checked(CreateMutexW(attributes, initiallyOwn, name));
}

BOOL CMutex::Unlock() { return ReleaseMutex(m_hObject); }

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCWSTR name, LPSECURITY_ATTRIBUTES attributes)
{
    // CreateEventW takes the reset mode before the initial state, the reverse of this
    // constructor's order. initiallyOwn means that the event starts signaled.
    m_hObject = Checked(CreateEventW(attributes, manualReset, initiallyOwn, name));
}

BOOL CEvent::SetEvent() { return ::SetEvent(m_hObject); }
BOOL CEvent::ResetEvent() { return ::ResetEvent(m_hObject); }
BOOL CEvent::PulseEvent() { return ::PulseEvent(m_hObject); }

namespace mfc
{
CSemaphore::CSemaphore(LONG initialCount, LONG maximumCount, LPCWSTR name, LPSECURITY_ATTRIBUTES attributes)
{
    m_hObject = Checked(CreateSemaphoreW(attributes, initialCount, maximumCount, name));
}

BOOL CSemaphore::Unlock(LONG count, LPLONG previousCount) { return ReleaseSemaphore(m_hObject, count, previousCount); }
} // namespace mfc

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_pObject(object)
{
    if (object == nullptr)
        AfxThrowInvalidArgException();
    if (initialLock)
        Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock(DWORD timeout)
{
    // A guard that already holds the object returns at once without a second wait, so one Unlock
    // is enough to match repeated Lock calls.
    if (!m_bAcquired)
        m_bAcquired = m_pObject->Lock(timeout);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    // If the release fails, the guard still counts as locked. With nothing held this does nothing
    // and returns TRUE, which lets the destructor call it after an explicit Unlock.
    if (m_bAcquired)
        m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG count, LPLONG previousCount)
{
    if (m_bAcquired)
        m_bAcquired = !m_pObject->Unlock(count, previousCount);
    return !m_bAcquired;
}

CMultiLock::CMultiLock(CSyncObject* objects[], DWORD count, BOOL initialLock)
{
    // WaitForMultipleObjects accepts no more than MAXIMUM_WAIT_OBJECTS handles and needs at least
    // one.
    if (objects == nullptr || count == 0 || count > MAXIMUM_WAIT_OBJECTS)
        AfxThrowInvalidArgException();
    for (DWORD i = 0; i < count; ++i)
    {
        if (objects[i] == nullptr || objects[i]->m_hObject == nullptr)
            AfxThrowInvalidArgException(); // a critical section cannot be waited on with others
        m_objects.push_back(objects[i]);
        m_handles.push_back(objects[i]->m_hObject);
    }
    // m_objects, m_handles and m_locked share their indexes. The flags must exist before the first
    // Lock, which sets them.
    m_locked.assign(count, false);
    if (initialLock)
        Lock();
}

CMultiLock::~CMultiLock() { Unlock(); }

// Returns the raw wait result, so the caller can tell which object ended the wait, or see a
// timeout or failure; those two set no flag.
DWORD CMultiLock::Lock(DWORD timeout, BOOL waitForAll)
{
    const DWORD count = static_cast<DWORD>(m_handles.size());
    const DWORD r = WaitForMultipleObjects(count, m_handles.data(), waitForAll, timeout);
    if (r < WAIT_OBJECT_0 + count || (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + count))
    {
        if (waitForAll)
            m_locked.assign(count, true);
        else
            m_locked[r >= WAIT_ABANDONED_0 ? r - WAIT_ABANDONED_0 : r - WAIT_OBJECT_0] = true;
    }
    return r;
}

BOOL CMultiLock::Unlock()
{
    // Releases the held entries only. One whose Unlock fails keeps its flag, though the result is
    // TRUE regardless.
    for (std::size_t i = 0; i < m_objects.size(); ++i)
    {
        if (m_locked[i])
            m_locked[i] = !m_objects[i]->Unlock();
    }
    return TRUE;
}

BOOL CMultiLock::IsLocked(DWORD index) const { return index < m_locked.size() && m_locked[index] ? TRUE : FALSE; }
