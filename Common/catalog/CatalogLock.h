// A lock held by every thread and every process that names the same purpose
// and catalog folder (a named mutex, as the platform's layer keeps them
// across processes). Re-entrant on its owning thread.
//
//     CDBCatalogLock lock("folders", core->GetCatalogFolderA());
//     CDBCatalogLock::Hold hold(lock);   // released when hold ends
#pragma once

#include "Platform/win32/Types.h"

#include <string>

class CDBCatalogLock
{
public:
    CDBCatalogLock(const char* purpose, const std::string& catalogFolder);
    ~CDBCatalogLock();
    CDBCatalogLock(const CDBCatalogLock&) = delete;
    CDBCatalogLock& operator=(const CDBCatalogLock&) = delete;

    void Enter();
    void Leave();

    class Hold
    {
    public:
        explicit Hold(CDBCatalogLock& lock, bool enter = true) : lock(lock)
        {
            if (enter)
                Take();
        }
        ~Hold()
        {
            if (held)
                lock.Leave();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        // Takes the lock once; later calls do nothing.
        void Take()
        {
            if (!held)
            {
                lock.Enter();
                held = true;
            }
        }

    private:
        CDBCatalogLock& lock;
        bool held = false;
    };

private:
    HANDLE handle = nullptr;
};
