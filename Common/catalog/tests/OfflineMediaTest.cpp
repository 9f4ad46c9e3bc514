// The offline media through the catalog's data manager: the catalog's
// "ShelfDisc" roots are listed as discs, and deleting or renaming a disc
// changes the catalog (a name another disc has is refused and said so).
#include "Common/catalog/CatalogDataManager.h"

#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/foundation/TextConvert.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileOperation.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/OfflineFolder.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"

#include "CatalogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace offline_media_test {

using namespace cattest;

namespace
{
class OfflineMedia : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
        operations = std::make_unique<CLocalProtocols>(pool.get());
        previousBox = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(Narrow(CString(r.text.c_str())));
            return answer;
        });
        // The host lets the catalog open.
        DataManagerHostCallbacks host{};
        host.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&host);
        // The items library's texts from its language file beside the tests.
        SetStringResourceLoader(&LoadStringW);
        CreateCatalog("cat");
        path = Widen(Folder("cat"));
        manager = std::make_unique<CCatalogDataManager>(CatalogDataManagerOptions{
            .catalogPath = path.GetString(), .mode = 0, .operationSet = operations.get()});
        ASSERT_TRUE(manager->Initialize());
        for (auto [name, id] : {std::pair{u"Holiday disc", u"0000CAFE"}, std::pair{u"Summer disc", u"0000BEEF"}})
        {
            CEntryFolderRootRec disc;
            disc.name = name;
            disc.systemPath = name;
            disc.rootType = u"ShelfDisc";
            disc.discId = id;
            ASSERT_TRUE(manager->AddCatalogRoot(disc)) << Narrow(CString(name));
        }
        CEntryFolderRootRec volume;
        volume.name = u"/media/card";
        volume.systemPath = u"/media/card";
        volume.rootType = u"Removable";
        volume.discId = u"1234ABCD";
        ASSERT_TRUE(manager->AddCatalogRoot(volume));
        offline = manager->GetFixedRoot(CFolderFactory::OfflineMedia);
        ASSERT_FALSE(offline.IsNull());
        folder = offline->GetFolder();
        ASSERT_NE(dynamic_cast<COfflineFolder*>(folder.Get()), nullptr);
    }
    void TearDown() override
    {
        folder = {};
        offline = {};
        listed.RemoveAll();
        manager.reset();
        SetDataManagerHostCallbacks(nullptr);
        SetStringResourceLoader(nullptr);
        win::SetMessageBoxAnswerer(previousBox);
        operations.reset();
        pool.reset();
        CDBUpdateNotifQueue::Instance().Reset();
        CatalogTest::TearDown();
    }
    // The names of the discs the offline media list, sorted.
    std::vector<std::string> Discs()
    {
        listed.RemoveAll();
        EXPECT_TRUE(folder->GetEntries(offline, &listed, 0, TRUE, 0, nullptr, FALSE));
        std::vector<std::string> names;
        for (int i = 0; i < listed.GetCount(); ++i)
            names.push_back(Narrow(CString(listed.GetAt(i)->GetPath(FALSE).GetText())));
        std::sort(names.begin(), names.end());
        return names;
    }
    // The names of the catalog's ShelfDisc roots.
    std::vector<std::string> CatalogDiscs()
    {
        std::vector<CEntryFolderRootRec> roots;
        EXPECT_TRUE(manager->GetCatalogRootsOfType(u"ShelfDisc", roots));
        std::vector<std::string> names;
        for (const CEntryFolderRootRec& r : roots)
            names.push_back(Narrow(CString(r.name.GetText())));
        std::sort(names.begin(), names.end());
        return names;
    }
    DirEntryRefCountPtr Disc(const std::string& name)
    {
        Discs();
        for (int i = 0; i < listed.GetCount(); ++i)
            if (Narrow(CString(listed.GetAt(i)->GetPath(FALSE).GetText())) == name)
                return listed.GetAt(i);
        return {};
    }
    int Run(int kind, const DirEntryRefCountPtr& disc, const char16_t* newName = nullptr)
    {
        CFileOperation operation;
        operation.kind = kind;
        operation.AddEntry(disc);
        if (newName)
            operation.newName = newName;
        return folder->PerformFileOperation(&operation, nullptr, nullptr, offline, nullptr);
    }

    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CLocalProtocols> operations;
    std::unique_ptr<CCatalogDataManager> manager;
    CString path;
    DirEntryRefCountPtr offline;
    CVirtualFolderPtr folder;
    CDirRefTable listed;
    std::vector<std::string> boxes;
    int answer = IDYES;
    win::MessageBoxAnswerer previousBox;
};

TEST_F(OfflineMedia, listTheCatalogsDiscsAsShelfDiscRootsBelowThemselves)
{
    EXPECT_EQ(Discs(), (std::vector<std::string>{"Holiday disc", "Summer disc"}));
    DirEntryRefCountPtr disc = Disc("Holiday disc");
    ASSERT_FALSE(disc.IsNull());
    DirEntryRefCountPtr parent;
    disc->GetParent(parent, FALSE);
    EXPECT_EQ(parent.Get(), offline.Get());
    EXPECT_EQ(disc->GetFolderKind(), FOLDER_SHELFDISC);
    EXPECT_TRUE(manager->IsShelfDiscName(u"summer DISC"));
    EXPECT_FALSE(manager->IsShelfDiscName(u"/media/card"));
    EXPECT_TRUE(folder->HasSubfolders(offline, FALSE, FALSE, FALSE));
}

TEST_F(OfflineMedia, deleteADiscFromTheCatalogOnlyWhenTheUserSaysSo)
{
    DirEntryRefCountPtr disc = Disc("Holiday disc");
    ASSERT_FALSE(disc.IsNull());
    answer = IDNO;
    EXPECT_EQ(Run(COfflineFolder::kDeleteDiscs, disc), COfflineFolder::kDeclined);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Remove the selected discs from the catalog? Their pictures stay on the discs.");
    EXPECT_EQ(CatalogDiscs(), (std::vector<std::string>{"Holiday disc", "Summer disc"}));
    answer = IDYES;
    EXPECT_EQ(Run(COfflineFolder::kDeleteDiscs, disc), 0);
    EXPECT_EQ(CatalogDiscs(), (std::vector<std::string>{"Summer disc"}));
    EXPECT_EQ(Discs(), (std::vector<std::string>{"Summer disc"}));
}

TEST_F(OfflineMedia, renameADiscInTheCatalogUnlessAnotherDiscHasTheName)
{
    DirEntryRefCountPtr disc = Disc("Holiday disc");
    ASSERT_FALSE(disc.IsNull());
    EXPECT_EQ(Run(COfflineFolder::kRenameDiscs, disc, u"summer disc"), COfflineFolder::kRenameFailed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Another disc in the catalog already has that name. Please choose another one.");
    EXPECT_EQ(CatalogDiscs(), (std::vector<std::string>{"Holiday disc", "Summer disc"}));
    EXPECT_EQ(Run(COfflineFolder::kRenameDiscs, disc, u"Winter disc"), 0);
    EXPECT_EQ(CatalogDiscs(), (std::vector<std::string>{"Summer disc", "Winter disc"}));
    EXPECT_EQ(Discs(), (std::vector<std::string>{"Summer disc", "Winter disc"}));
    EXPECT_EQ(Narrow(CString(disc->GetPath(FALSE).GetText())), "Winter disc") << "the entry follows";
}

// What the catalog holds of a disc: its folders and its pictures, listed
// from the catalog alone (the disc is not in a drive).
TEST_F(OfflineMedia, listADiscsFoldersAndPicturesFromTheCatalog)
{
    std::vector<CEntryFolderRootRec> roots;
    ASSERT_TRUE(manager->GetCatalogRootsOfType(u"ShelfDisc", roots));
    INT64 rootId = 0;
    for (const CEntryFolderRootRec& root : roots)
        if (Narrow(CString(root.name.GetText())) == "Holiday disc")
            rootId = root.rootId;
    ASSERT_NE(rootId, 0);
    CEntryFolderRec top, day;
    // The disc's own folder is its root's row ("\\"), made with the root.
    ASSERT_TRUE(manager->GetCatalogFolder(rootId, 0, kRootFolderRecordName, FALSE, 0, top));
    ASSERT_TRUE(manager->GetCatalogFolder(rootId, top.folderId, u"Day 1", TRUE, 0, day));
    auto add = [&](INT64 folderId, const char16_t* name, const char16_t* caption)
    {
        CEntryAssetRec row;
        row.folderId = folderId;
        row.fileTypeId = 2;
        row.name = CWideString(name);
        row.caption = CWideString(caption);
        row.MarkChanged(AssetColumn::Name | AssetColumn::FolderId | AssetColumn::FileTypeId |
                        AssetColumn::Caption);
        EXPECT_TRUE(manager->UpdateAssetRow(row, TRUE, FALSE)) << Narrow(CString(name));
    };
    add(top.folderId, u"overview.jpg", u"the whole trip");
    add(day.folderId, u"img_001.jpg", u"the harbour");
    add(day.folderId, u"img_002.jpg", u"the lighthouse");

    DirEntryRefCountPtr dayEntry;
    auto contents = [&dayEntry](const DirEntryRefCountPtr& folderEntry)
    {
        std::map<std::string, std::string> listed;
        CDirRefTable table;
        const CVirtualFolderPtr folderObject = folderEntry->GetFolder();
        if (folderObject.IsNull())
        {
            ADD_FAILURE() << "no folder object for "
                          << Narrow(CString(folderEntry->GetPath(FALSE).GetText()));
            return listed;
        }
        EXPECT_TRUE(folderObject->GetEntries(folderEntry, &table, 0, TRUE, 0, nullptr, FALSE));
        for (int i = 0; i < table.GetCount(); ++i)
        {
            const DirEntryRefCountPtr e = table.GetAt(i);
            CWideString caption;
            if (!e->IsFolder(FALSE, FALSE, FALSE))
                e->GetCaption(caption, AccessCatalog);
            if (Narrow(CString(e->GetPath(FALSE).GetText())) == "Holiday disc/Day 1")
                dayEntry = e;
            listed[Narrow(CString(e->GetPath(FALSE).GetText()))] =
                e->IsFolder(FALSE, FALSE, FALSE)
                    ? "folder"
                    : Narrow(CString(caption.GetText() ? caption.GetText() : u""));
        }
        return listed;
    };
    DirEntryRefCountPtr disc = Disc("Holiday disc");
    ASSERT_FALSE(disc.IsNull());
    ASSERT_NE(dynamic_cast<CShelfDisc*>(disc->GetFolder().Get()), nullptr);
    EXPECT_TRUE(disc->IsFolder(FALSE, FALSE, FALSE)) << "a disc is a folder, though no drive holds it";
    EXPECT_EQ(contents(disc),
              (std::map<std::string, std::string>{{"Holiday disc/Day 1", "folder"},
                                                  {"Holiday disc/overview.jpg", "the whole trip"}}));
    EXPECT_TRUE(disc->GetFolder()->HasSubfolders(disc, FALSE, FALSE, FALSE));

    // The disc's folder, as the listing gave it.
    ASSERT_FALSE(dayEntry.IsNull());
    EXPECT_EQ(dayEntry->GetFolderKind(), FOLDER_SHELFDISC);
    EXPECT_EQ(contents(dayEntry),
              (std::map<std::string, std::string>{{"Holiday disc/Day 1/img_001.jpg", "the harbour"},
                                                  {"Holiday disc/Day 1/img_002.jpg", "the lighthouse"}}));
    if (!dayEntry->GetFolder().IsNull())
        EXPECT_FALSE(dayEntry->GetFolder()->HasSubfolders(dayEntry, FALSE, FALSE, FALSE));
}
} // namespace

} // namespace offline_media_test
