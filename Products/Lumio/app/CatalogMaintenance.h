// CDBMaintenance: the catalog maintenance the browser's catalog commands run,
// as far as the shell uses it: optimising the catalog (its tables packed,
// which rebuilds their indexes, on an exclusive connection).
//
// Packing rewrites the catalog's files under the program's open catalog
// access and caches, so after a pack the maintenance asks for the program to
// start again (IsRestartNeeded).
//
// Runs on the user-interface thread; the catalog work blocks it.
#pragma once

#include "Platform/win32/Types.h"

#include <string>

class CDataManager;

class CDBMaintenance
{
public:
    CDBMaintenance(const std::u16string& catalogFolder, const std::u16string& dataFolder);
    // TRUE when the catalog was optimised.
    BOOL Optimize(HWND owner, CDataManager* dataManager);
    BOOL IsRestartNeeded() const { return restartNeeded; }
    // The catalog's answer of the last operation (513 when it succeeded).
    int GetLastStatus() const { return lastStatus; }

private:
    std::u16string catalogFolder;
    std::u16string dataFolder;
    BOOL restartNeeded = FALSE;
    int lastStatus = 0;
};
