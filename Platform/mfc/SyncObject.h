// The framework's synchronisation objects over the layer's kernel objects:
// CCriticalSection, CMutex, CEvent, mfc::CSemaphore, and the lock helpers
// CSingleLock and CMultiLock.
//
// Lock() answers TRUE once the object is held; a mutex whose owner ended
// without releasing it is held too (its abandonment is not an error here).
// Creating a kernel object that the system refuses throws a
// CResourceException (as a pointer). A critical section has no handle: it
// can be locked only without a time-out (or with 0, a single try) and not
// through CMultiLock.
#pragma once

#include "Platform/mfc/Object.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Sync.h"

#include <vector>

class CSyncObject : public CObject
{
    DECLARE_DYNAMIC(CSyncObject)

public:
    ~CSyncObject() override;
    virtual BOOL Lock(DWORD timeout = INFINITE);
    virtual BOOL Unlock() = 0;
    virtual BOOL Unlock(LONG count, LPLONG previousCount = nullptr);
    operator HANDLE() const { return m_hObject; }

    HANDLE m_hObject = nullptr;

protected:
    CSyncObject() = default;
};

class CCriticalSection : public CSyncObject
{
    DECLARE_DYNAMIC(CCriticalSection)

public:
    CCriticalSection();
    ~CCriticalSection() override;
    BOOL Lock();
    BOOL Lock(DWORD timeout) override;
    BOOL Unlock() override;
    using CSyncObject::Unlock;
    operator CRITICAL_SECTION*() { return &m_sect; }

    CRITICAL_SECTION m_sect;
};

class CMutex : public CSyncObject
{
    DECLARE_DYNAMIC(CMutex)

public:
    explicit CMutex(BOOL initiallyOwn = FALSE, LPCWSTR name = nullptr, LPSECURITY_ATTRIBUTES attributes = nullptr);
    BOOL Unlock() override;
    using CSyncObject::Unlock;
};

class CEvent : public CSyncObject
{
    DECLARE_DYNAMIC(CEvent)

public:
    explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, LPCWSTR name = nullptr,
                    LPSECURITY_ATTRIBUTES attributes = nullptr);
    BOOL SetEvent();
    BOOL ResetEvent();
    BOOL PulseEvent();
    BOOL Unlock() override { return TRUE; }
    using CSyncObject::Unlock;
};

// The framework's semaphore class. The system's own CSemaphore (Common/
// foundation, a lock that another thread may release) holds the name in the
// global namespace, so this one lives in a namespace of its own.
namespace mfc
{
class CSemaphore : public CSyncObject
{
    DECLARE_DYNAMIC(CSemaphore)

public:
    explicit CSemaphore(LONG initialCount = 1, LONG maximumCount = 1, LPCWSTR name = nullptr,
                        LPSECURITY_ATTRIBUTES attributes = nullptr);
    BOOL Unlock() override { return Unlock(1, nullptr); }
    BOOL Unlock(LONG count, LPLONG previousCount = nullptr) override;
};
} // namespace mfc

// Holds one object for a scope: the destructor unlocks what it locked.
class CSingleLock
{
public:
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
    ~CSingleLock();
    BOOL Lock(DWORD timeout = INFINITE);
    BOOL Unlock();
    BOOL Unlock(LONG count, LPLONG previousCount = nullptr);
    BOOL IsLocked() const { return m_bAcquired; }

    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

private:
    CSyncObject* m_pObject;
    BOOL m_bAcquired = FALSE;
};

// Waits on several handle objects at once; Lock returns the wait result
// (WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i, WAIT_TIMEOUT or WAIT_FAILED).
class CMultiLock
{
public:
    CMultiLock(CSyncObject* objects[], DWORD count, BOOL initialLock = FALSE);
    ~CMultiLock();
    DWORD Lock(DWORD timeout = INFINITE, BOOL waitForAll = TRUE);
    BOOL Unlock();
    BOOL IsLocked(DWORD index) const;

    CMultiLock(const CMultiLock&) = delete;
    CMultiLock& operator=(const CMultiLock&) = delete;

private:
    std::vector<CSyncObject*> m_objects;
    std::vector<HANDLE> m_handles;
    std::vector<bool> m_locked;
};
