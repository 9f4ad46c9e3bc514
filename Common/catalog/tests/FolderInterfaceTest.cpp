// The folder interface: paths resolved and created, deletions that take the
// assets first, root folders that stay, exclusions, roots by key, the write
// rule on read-only connections and two processes creating one path.
#include "CatalogTestSupport.h"

#include "Common/catalog/Connection.h"
#include "Common/catalog/FolderInterface.h"
#include "Common/catalog/ThumbTables.h"
#include "Platform/xbase/Data4.h"

#include <sys/wait.h>

namespace folder_interface_test {

using namespace cattest;

class AFolderInterface : public PhotosCatalogTest
{
protected:
    CDBFolderInterface* Folders() { return core->GetFolderInterface(); }
    INT64 Resolve(const CString& path, int create = 1, int* created = nullptr)
    {
        int made = 0;
        INT64 id = 0;
        EXPECT_EQ(Folders()->GetFolderID(root, path, create, 0, made, id), DB_OK) << Utf8(path);
        if (created)
            *created = made;
        return id;
    }
    bool FolderLive(INT64 id)
    {
        CDBFolderRec record;
        return Folders()->GetFolderInfo(id, &record) == DB_OK;
    }
    bool AssetLive(INT64 id) { return Table()->AssetExists(id) == DB_OK; }
};

TEST_F(AFolderInterface, resolvesAndCreatesPathsBelowTheRootFolder)
{
    int created = 0;
    const INT64 year = Resolve(u"Photos/2009", 1, &created);
    EXPECT_EQ(created, 1);
    CDBFolderRec record;
    ASSERT_EQ(Folders()->GetFolderInfo(year, &record), DB_OK);
    EXPECT_EQ(Utf8(record.NAME), "2009");
    EXPECT_EQ(record.PRNT_ID, folder) << "below the existing Photos";
    EXPECT_EQ(Resolve(u"/Photos//2009/", 1, &created), year);
    EXPECT_EQ(created, 0) << "made once, found afterwards";
    CString path;
    ASSERT_EQ(Folders()->GetFolderPath(year, path), DB_OK);
    EXPECT_EQ(Utf8(path), "Photos/2009/");

    created = 7;
    INT64 id = 0;
    ASSERT_EQ(Folders()->GetFolderID(root, u"/", 1, 0, created, id), DB_OK);
    EXPECT_EQ(id, rootFolder);
    EXPECT_EQ(created, 7) << "a path without names says nothing of creation";

    EXPECT_EQ(Folders()->GetFolderID(root, u"Photos/none", 0, 0, created, id), DB_NOT_FOUND);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(created, 0);

    ASSERT_EQ(Folders()->GetFolderID(root, 0, u"\\", 0, 0, created, id), DB_OK);
    EXPECT_EQ(id, rootFolder);
    EXPECT_EQ(Folders()->GetFolderID(root, 0, u"Photos", 0, 0, created, id), DB_BAD_ARGUMENT);
    ASSERT_EQ(Folders()->GetFolderID(root, folder, u"2010", 1, 0, created, id), DB_OK);
    EXPECT_EQ(created, 1);
    ASSERT_EQ(Folders()->GetFolderInfo(root, folder, u"2010", 0, 0, created, &record), DB_OK);
    EXPECT_EQ(record.FOLDER_ID, id);
    ASSERT_EQ(Folders()->GetFolderInfo(root, u"Photos/2010", 0, 0, created, &record), DB_OK);
    EXPECT_EQ(record.FOLDER_ID, id);
}

TEST_F(AFolderInterface, createsFoldersBelowAnExcludedFolderExcluded)
{
    const INT64 hidden = Resolve(u"Photos/Hidden");
    ASSERT_EQ(Folders()->SetFolderExclusionState(hidden, 1), DB_OK);
    const INT64 inner = Resolve(u"Photos/Hidden/Inner");
    CDBFolderRec record;
    ASSERT_EQ(Folders()->GetFolderInfo(inner, &record), DB_OK);
    EXPECT_EQ(record.IS_EXCLUDE, 1);
    const INT64 deeper = Resolve(u"Photos/Hidden/Inner/Deeper");
    ASSERT_EQ(Folders()->SetFolderExclusionState(deeper, 1), DB_OK);
    Resolve(u"Photos/Other");
    ASSERT_EQ(Folders()->SetFolderExclusionState(Resolve(u"Photos/Other"), 1), DB_OK);
    std::vector<CString> paths;
    ASSERT_EQ(Folders()->GetExclusionPaths(root, &paths), DB_OK);
    ASSERT_EQ(paths.size(), 2u) << "an excluded folder below another is not listed";
    EXPECT_EQ(Utf8(paths[0]), "Photos/Hidden/");
    EXPECT_EQ(Utf8(paths[1]), "Photos/Other/");
}

TEST_F(AFolderInterface, excludingAFolderRemovesItsAssetsMarksItsSubtreeAndItsEntry)
{
    int created = 0;
    INT64 trip = 0;
    ASSERT_EQ(
        manager->GetFolderTable()->GetFolderByPath(root, u"Photos/Trip/Day1", 1, 0, created, trip, Table()),
        DB_OK);
    INT64 tripFolder = 0;
    ASSERT_EQ(manager->GetFolderTable()->FindChildByName(folder, u"Trip", tripFolder), DB_OK);
    const INT64 inTrip = MustAdd(u"a.jpg", {}, tripFolder);
    const INT64 inDay = MustAdd(u"b.jpg", {}, trip);
    INT64 entry = 0;
    ASSERT_EQ(Table()->FindAssetByFolderAndName(folder, u"Trip", entry), DB_OK)
        << "the folder's entry in Photos";

    ASSERT_EQ(Folders()->SetFolderExclusionState(tripFolder, 1), DB_OK);
    EXPECT_FALSE(AssetLive(inTrip));
    EXPECT_TRUE(AssetLive(inDay)) << "only the folder's own assets go";
    for (INT64 id : {tripFolder, trip})
    {
        CDBFolderRec record;
        ASSERT_EQ(Folders()->GetFolderInfo(id, &record), DB_OK);
        EXPECT_EQ(record.IS_EXCLUDE, 1) << id;
    }
    CDBAssetRec read;
    read.ASSET_ID = entry;
    const DWORD mask[2] = {ASSET_NAME, ASSET2_VORDBUPOFF};
    ASSERT_EQ(Table()->GetRecordByID(entry, mask, CDBIDVector(), read, 1), DB_OK);
    EXPECT_EQ(read.VORDBUPOFF, 255) << "the entry is left out of backups";

    ASSERT_EQ(Folders()->SetFolderExclusionState(tripFolder, 0), DB_OK);
    CDBFolderRec record;
    ASSERT_EQ(Folders()->GetFolderInfo(trip, &record), DB_OK);
    EXPECT_EQ(record.IS_EXCLUDE, 255);
}

TEST_F(AFolderInterface, deletesAFolderWithItsAssetsOnlyWhenForced)
{
    const INT64 year = Resolve(u"Photos/2009");
    const INT64 month = Resolve(u"Photos/2009/05");
    const INT64 own = MustAdd(u"own.jpg", {}, year);
    const INT64 below = MustAdd(u"below.jpg", {}, month);
    CDBThumbnailRec thumb;
    thumb.ASSET_ID = below;
    thumb.SetData(reinterpret_cast<const BYTE*>("jpeg"), 4);
    ASSERT_EQ(manager->GetThumbTable(1)->AddRecord(thumb), DB_OK);

    EXPECT_EQ(Folders()->DeleteFolder(year, 0), DB_IN_USE) << "it holds an asset";
    ASSERT_EQ(Table()->DeleteAssetRecord(own, 1), DB_OK);
    EXPECT_EQ(Folders()->DeleteFolder(year, 0), DB_IN_USE) << "it holds a folder";
    EXPECT_TRUE(FolderLive(year) && FolderLive(month) && AssetLive(below));

    ASSERT_EQ(Folders()->DeleteFolder(year, 1), DB_OK);
    EXPECT_FALSE(FolderLive(year));
    EXPECT_FALSE(FolderLive(month));
    EXPECT_FALSE(AssetLive(below));
    int exists = 1;
    ASSERT_EQ(manager->GetThumbTable(1)->DoesThumbnailExist(below, exists), DB_OK);
    EXPECT_EQ(exists, 0) << "the assets went whole";
    EXPECT_TRUE(FolderLive(folder));
}

TEST_F(AFolderInterface, keepsTheFoldersWhenAnAssetInThemCannotBeDeleted)
{
    const INT64 year = Resolve(u"Photos/2009");
    const INT64 held = MustAdd(u"held.jpg", {}, year);
    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    CDBAssetTable* theirs = other->GetTableManager()->GetAssetTable();
    ASSERT_EQ(theirs->SeekLiveID(held), DB_OK);
    ASSERT_EQ(theirs->LockRecord(d4recNo(theirs->GetData())), DB_OK);

    EXPECT_EQ(Folders()->DeleteFolder(year, 1), DB_LOCKED);
    EXPECT_TRUE(FolderLive(year)) << "the folder stays while an asset of it stays";
    EXPECT_TRUE(AssetLive(held));
    theirs->UnlockTable(DB_OK);
    EXPECT_EQ(Folders()->DeleteFolder(year, 1), DB_OK);
    EXPECT_FALSE(FolderLive(year));
}

TEST_F(AFolderInterface, emptiesARootFolderWithoutRemovingIt)
{
    const INT64 asset = MustAdd(u"top.jpg", {}, rootFolder);
    EXPECT_EQ(Folders()->DeleteFolderRoot(root), DB_IN_USE) << "its root folder holds an asset and folders";
    ASSERT_EQ(Folders()->DeleteFolder(rootFolder, 1), DB_OK);
    EXPECT_TRUE(FolderLive(rootFolder));
    EXPECT_FALSE(FolderLive(folder));
    EXPECT_FALSE(AssetLive(asset));
    CollectionClass<CDBFolderRec> children;
    ASSERT_EQ(Folders()->GetChildList(rootFolder, &children), DB_OK);
    EXPECT_EQ(children.GetCount(), 0u);

    ASSERT_EQ(Folders()->DeleteFolderRoot(root), DB_OK) << "an empty root goes";
    CDBFolderRootRec record;
    record.FOLD_RT_ID = root;
    EXPECT_EQ(Folders()->GetFolderRootRec(&record), DB_NOT_FOUND);
    EXPECT_FALSE(FolderLive(rootFolder));
}

TEST_F(AFolderInterface, refusesASiblingOfTheSameNameAndAStaleEdit)
{
    CDBFolderRec same;
    same.FOLD_RT_ID = root;
    same.NAME = u"Photos";
    EXPECT_EQ(Folders()->AddFolder(rootFolder, &same), DB_EXISTS);
    CDBFolderRec other;
    other.FOLD_RT_ID = root;
    other.NAME = u"photos";
    ASSERT_EQ(Folders()->AddFolder(rootFolder, &other), DB_OK) << "names compare exactly";
    EXPECT_EQ(other.PRNT_ID, rootFolder);
    EXPECT_GT(other.FOLDER_ID, 0);
    CDBFolderRec orphan;
    EXPECT_EQ(Folders()->AddFolder(rootFolder, &orphan), DB_BAD_ARGUMENT) << "a folder without a root";

    CDBFolderRec mine, theirs;
    ASSERT_EQ(Folders()->GetFolderInfo(folder, &mine), DB_OK);
    auto second = Connect("cat");
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->GetFolderInterface()->GetFolderInfo(folder, &theirs), DB_OK);
    theirs.SORT = 3;
    ASSERT_EQ(second->GetFolderInterface()->EditFolder(&theirs), DB_OK);
    mine.SORT = 4;
    EXPECT_EQ(Folders()->EditFolder(&mine), DB_CHANGED);
    ASSERT_EQ(Folders()->GetFolderInfo(folder, &mine), DB_OK);
    EXPECT_EQ(mine.SORT, 3);
}

TEST_F(AFolderInterface, movesAndRebindsFolders)
{
    const INT64 a = Resolve(u"A");
    const INT64 b = Resolve(u"B/Inner");
    EXPECT_EQ(Folders()->MoveFolderTree(a, root, b), DB_OK);
    CString path;
    ASSERT_EQ(Folders()->GetFolderPath(a, path), DB_OK);
    EXPECT_EQ(Utf8(path), "B/Inner/A/");
    EXPECT_EQ(Folders()->MoveFolderTree(Resolve(u"B"), root, a), DB_BAD_ARGUMENT) << "below itself";

    // Photos takes the place of C/Old: Old and what it holds go.
    const INT64 old = Resolve(u"C/Old");
    const INT64 gone = MustAdd(u"gone.jpg", {}, old);
    ASSERT_EQ(Folders()->RebindFolder(folder, root, u"C/Old"), DB_OK);
    EXPECT_FALSE(AssetLive(gone));
    EXPECT_FALSE(FolderLive(old));
    path.Empty();
    ASSERT_EQ(Folders()->GetFolderPath(folder, path), DB_OK);
    EXPECT_EQ(Utf8(path), "C/Old/");
    EXPECT_EQ(Folders()->RebindFolder(Resolve(u"C"), root, u"C/Old/Below"), DB_BAD_ARGUMENT)
        << "a folder cannot take a place inside itself";
}

TEST_F(AFolderInterface, findsRootsByKeyAndListsTheLocalOnes)
{
    CDBFolderRootRec share = RootRecord(u"//server/photos", u"Remote", u"");
    INT64 shareFolder = 0;
    ASSERT_EQ(Folders()->AddFolderRoot(&share, &shareFolder), DB_OK);
    EXPECT_GT(shareFolder, 0);
    CDBFolderRootRec found;
    ASSERT_EQ(Folders()->GetFolderRootRecByKey(u"remote\\SERVER/photos", &found), DB_OK);
    EXPECT_EQ(found.FOLD_RT_ID, share.FOLD_RT_ID);
    CDBFolderRootRec untouched;
    untouched.NAME = u"kept";
    ASSERT_EQ(Folders()->GetFolderRootRecByKey(u"Local\\nothing", &untouched), DB_OK);
    EXPECT_EQ(Utf8(untouched.NAME), "kept");

    CDBFolderRootList all;
    ASSERT_EQ(Folders()->GetFolderRootList(&all), DB_OK);
    EXPECT_EQ(all.GetCount(), 2u);
    RecordVector<CDBFolderRootRec> local(true);
    ASSERT_EQ(Folders()->GetLocalFolderRootRecs(&local), DB_OK);
    ASSERT_EQ(local.GetCount(), 1u);
    EXPECT_EQ(local.GetFirst()->FOLD_RT_ID, root);
    RecordVector<CDBFolderRootRec> borrowed(false);
    EXPECT_EQ(Folders()->GetLocalFolderRootRecs(&borrowed), DB_BAD_ARGUMENT);

    CDBFolderRootRec shelf = RootRecord(u"Holiday 2009", u"ShelfDisc", u"77");
    ASSERT_EQ(Folders()->AddFolderRootDirect(&shelf), DB_OK);
    CDBFolderRootRec disc;
    ASSERT_EQ(Folders()->GetShelfDiscRootRec(u"HOLIDAY 2009", &disc), DB_OK);
    EXPECT_EQ(Utf8(disc.DISC_ID), "77");
    EXPECT_EQ(Folders()->GetShelfDiscRootRec(u"other", &disc), DB_NOT_FOUND);

    found.VOL_NAME = u"Pictures";
    ASSERT_EQ(Folders()->EditFolderRoot(&found), DB_OK);
    CDBFolderRootRec again;
    again.FOLD_RT_ID = found.FOLD_RT_ID;
    ASSERT_EQ(Folders()->GetFolderRootRec(&again), DB_OK);
    EXPECT_EQ(Utf8(again.VOL_NAME), "Pictures");
    again.FOLD_RT_ID = 0;
    EXPECT_EQ(Folders()->GetFolderRootRec(&again), DB_BAD_ARGUMENT);
}

TEST_F(AFolderInterface, refusesEveryWriteOnAReadOnlyConnection)
{
    const INT64 year = Resolve(u"Photos/2009");
    const INT64 asset = MustAdd(u"a.jpg", {}, year);
    core.reset();
    CDBConnection reader;
    ASSERT_EQ(reader.Connect(Widen(Folder("cat")).GetString(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
    CDBFolderInterface* f = reader.GetFolderInterface();
    const std::string before = ReadFile(Folder("cat") + "Folder.dbf") + ReadFile(Folder("cat") + "Asset.dbf");

    CDBFolderRec record;
    ASSERT_EQ(f->GetFolderInfo(year, &record), DB_OK);
    CDBFolderRootRec rootRec = RootRecord(u"/x", u"Local", u"B");
    CDBFolderRec child;
    child.FOLD_RT_ID = root;
    child.NAME = u"new";
    int created = 0;
    INT64 id = 0;
    INT64 rootFolderID = 0;
    const int answers[] = {
        f->GetFolderID(root, u"Photos/new", 1, 0, created, id),
        f->GetFolderID(root, year, u"new", 1, 0, created, id),
        f->AddFolder(year, &child),
        f->AddFolderDirect(&child),
        f->EditFolder(&record),
        f->DeleteFolder(year, 1),
        f->MoveFolderTree(year, root, rootFolder),
        f->RebindFolder(year, root, u"Elsewhere"),
        f->SetFolderExclusionState(year, 1),
        f->AddFolderRoot(&rootRec, &rootFolderID),
        f->AddFolderRootDirect(&rootRec),
        f->EditFolderRoot(&rootRec),
        f->DeleteFolderRoot(root),
    };
    for (std::size_t i = 0; i < std::size(answers); ++i)
        EXPECT_EQ(answers[i], DB_READ_ONLY) << "writer " << i;
    EXPECT_EQ(f->GetFolderID(root, u"Photos/2009", 0, 0, created, id), DB_OK) << "finding is no write";
    EXPECT_EQ(id, year);
    reader.Disconnect();
    EXPECT_EQ(ReadFile(Folder("cat") + "Folder.dbf") + ReadFile(Folder("cat") + "Asset.dbf"), before);
    EXPECT_GT(asset, 0);
}

class TwoProcessFolders : public CatalogTest
{
};

TEST_F(TwoProcessFolders, resolveAPathOneCreatedToTheSameFolder)
{
    CreateCatalog("cat");
    const std::string folder = Folder("cat");
    INT64 rootID = 0;
    {
        CDBConnection setup;
        ASSERT_EQ(setup.Connect(Widen(folder).GetString(), CDBConnectionCore::ACCESS_SHARED), DB_OK);
        CDBFolderRootRec rootRec = RootRecord(u"/", u"Local", u"A");
        INT64 rootFolder = 0;
        ASSERT_EQ(setup.GetFolderInterface()->AddFolderRoot(&rootRec, &rootFolder), DB_OK);
        rootID = rootRec.FOLD_RT_ID;
    }
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        CDBConnection connection;
        INT64 id = -1;
        int created = 0;
        if (connection.Connect(Widen(folder).GetString(), CDBConnectionCore::ACCESS_SHARED) == DB_OK)
            connection.GetFolderInterface()->GetFolderID(rootID, u"A/B/C/D/E", 1, 0, created, id);
        (void)!::write(channel[1], &id, sizeof id);
        ::_exit(created == 1 ? 0 : 1);
    }
    INT64 theirs = 0;
    ASSERT_EQ(::read(channel[0], &theirs, sizeof theirs), ssize_t(sizeof theirs));
    int exitStatus = -1;
    ASSERT_EQ(::waitpid(child, &exitStatus, 0), child);
    EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0);
    ::close(channel[0]);
    ::close(channel[1]);
    ASSERT_GT(theirs, 0);
    CDBConnection connection;
    ASSERT_EQ(connection.Connect(Widen(folder).GetString(), CDBConnectionCore::ACCESS_SHARED), DB_OK);
    int created = 0;
    INT64 mine = 0;
    ASSERT_EQ(connection.GetFolderInterface()->GetFolderID(rootID, u"A/B/C/D/E", 0, 0, created, mine), DB_OK);
    EXPECT_EQ(mine, theirs);
}

} // namespace folder_interface_test
