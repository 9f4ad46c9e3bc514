// The application's holder of its one data manager: made on the first
// request, destroyed at the release or with the holder.
#pragma once

#include "Platform/win32/Types.h"

class CDataManager;

// Forgets the archive passwords of a data manager before it goes; the
// archive password cache installs it.
using PasswordCacheRemover = void (*)(CDataManager* dataManager);
void SetPasswordCacheRemover(PasswordCacheRemover remover);

// Makes the program's data manager (the catalog's, which lives above this
// layer); the application installs it before its first request. Without one
// the holder makes the plain item-model data manager.
using DataManagerFactory = CDataManager* (*)(const WCHAR* catalogPath, int option);
void SetDataManagerFactory(DataManagerFactory factory);

class CDataManagerHolder
{
public:
    CDataManagerHolder() = default;
    ~CDataManagerHolder() { CleanUp(); }
    CDataManagerHolder(const CDataManagerHolder&) = delete;
    CDataManagerHolder& operator=(const CDataManagerHolder&) = delete;

    // The data manager; made and initialised on the first call (later calls
    // ignore their arguments); null when it cannot be made.
    CDataManager* GetDataManager(const WCHAR* catalogPath, int option);
    // Does nothing unless dataManager is the held one.
    void ReleaseDataManager(CDataManager* dataManager);
    void CleanUp() { ReleaseDataManager(dataManager); }

private:
    CDataManager* dataManager = nullptr;
};
