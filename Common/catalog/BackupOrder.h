// The orderings the backup and restore engines sort their lists with. Each
// is a strict weak order, so any sort may use it.
//
//     std::sort(files.begin(), files.end(), BackupAssetByPath());
#pragma once

#include "Common/catalog/Records.h"

// Highest ID first: restore items grouped by backup unit, those of vanished
// assets (ID 0) last.
struct BackupAssetByIDDescending
{
    bool operator()(const CBackupAsset& a, const CBackupAsset& b) const { return a.ID > b.ID; }
};

// Folder by folder on the first paths ("/"-separated, case ignored): a
// folder's own files before those of its subfolders, subfolders by name;
// paths without a "/" after every path with one, empty paths last.
struct BackupAssetByPath
{
    bool operator()(const CBackupAsset& a, const CBackupAsset& b) const;
    // The same order on bare paths.
    static bool Less(const CString& a, const CString& b);
};

// By backup root, then by unit.
struct BackupInfoByRootAndUnit
{
    bool operator()(const CBackupInfo& a, const CBackupInfo& b) const
    {
        return a.rootID != b.rootID ? a.rootID < b.rootID : a.unitID < b.unitID;
    }
};

// Newest unit first.
struct BackupInfoByTimeDescending
{
    bool operator()(const CBackupInfo& a, const CBackupInfo& b) const;
};
