// A catalog that knows the volume the test's real files are on: the
// volume's root (by its serial, as the catalog keeps it) and folders below
// it, each excluded or not, made through a connection of the test's own
// before the program opens the catalog.
//
//     CDBConnectionCore core;
//     const INT64 folder = cattest::MakeVolumeCatalog(catalogPath, {{photosPath}}, core);
#pragma once

#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/TableManager.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Volumes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cattest
{
struct VolumeFolder
{
    std::u16string path; // absolute
    bool excluded = false;
};

// The id of the last folder (0 when the catalog could not be made); the
// volume's root path (without its final "/", except "/") and every folder's
// id, in order, when asked.
inline INT64 MakeVolumeCatalog(const std::u16string& catalogPath, const std::vector<VolumeFolder>& folders,
                               CDBConnectionCore& core, std::u16string* volumeRootOut = nullptr,
                               std::vector<INT64>* folderIdsOut = nullptr)
{
    if (folders.empty())
        return 0;
    WCHAR volume[MAX_PATH] = {};
    EXPECT_TRUE(GetVolumePathNameW(folders.front().path.c_str(), volume, MAX_PATH));
    std::u16string volumeRoot = volume;
    while (volumeRoot.size() > 1 && volumeRoot.back() == u'/')
        volumeRoot.pop_back();
    DWORD serial = 0;
    EXPECT_TRUE(GetVolumeInformationW((volumeRoot == u"/" ? volumeRoot : volumeRoot + u"/").c_str(), nullptr, 0, &serial,
                                      nullptr, nullptr, nullptr, 0));
    WCHAR discId[16] = {};
    swprintf_s(discId, 16, u"%08X", serial);
    if (volumeRootOut)
        *volumeRootOut = volumeRoot;
    const int created = core.CreateCatalog(catalogPath.c_str(), 0, 0);
    EXPECT_EQ(created, DB_OK);
    const int connected = created == DB_OK ? core.Connect(catalogPath.c_str(), 0) : created;
    EXPECT_EQ(connected, DB_OK);
    CDBTableManager* tables = connected == DB_OK ? core.GetTableManager() : nullptr;
    if (!tables)
        return 0;
    CDBFolderRootRec rootRecord;
    rootRecord.NAME = volumeRoot.c_str();
    rootRecord.SYS_PATH = volumeRoot.c_str();
    rootRecord.ROOT_TYPE = u"Local";
    rootRecord.DISC_ID = discId;
    INT64 rootFolder = 0, folder = 0;
    EXPECT_EQ(tables->GetFolderRootTable()->AddRootWithFolder(tables->GetFolderTable(), &rootRecord, &rootFolder),
              DB_OK);
    for (const VolumeFolder& wanted : folders)
    {
        const std::u16string relative = wanted.path.substr(volumeRoot == u"/" ? 1 : volumeRoot.size() + 1);
        int made = 0;
        EXPECT_EQ(tables->GetFolderTable()->GetFolderByPath(rootRecord.FOLD_RT_ID, relative.c_str(), 1,
                                                            wanted.excluded ? 1 : 0, made, folder,
                                                            tables->GetAssetTable()),
                  DB_OK);
        if (folderIdsOut)
            folderIdsOut->push_back(folder);
    }
    return folder;
}
} // namespace cattest
