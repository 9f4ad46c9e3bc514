// The folder tree: paths resolved and created (with their asset rows, below
// excluded folders, by two processes at once), exact names, deletion, moves,
// a damaged tree whose parents form a cycle, root descriptors and the export
// of chosen folders.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Platform/xbase/Data4.h"

#include <sys/wait.h>
#include <vector>

namespace folder_test {

using namespace cattest;

class Folders : public OpenCatalogTest
{
protected:
    void SetUp() override
    {
        OpenCatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        rootID = AddRoot(manager, RootRecord(u"/", u"Local", u"A"));
        ASSERT_EQ(Table()->FindRootFolder(rootID, rootFolder), DB_OK);
    }
    CDBFolderTable* Table() { return manager->GetFolderTable(); }
    CDBFolderRootTable* Roots() { return manager->GetFolderRootTable(); }
    CDBAssetTable* Assets() { return manager->GetAssetTable(); }
    // Resolves (creating) a path below the first root.
    INT64 Make(const CString& path, int* created = nullptr, INT64 root = 0)
    {
        int made = 0;
        INT64 id = 0;
        EXPECT_EQ(Table()->GetFolderByPath(root ? root : rootID, path, 1, 0, made, id, nullptr), DB_OK)
            << Utf8(path);
        if (created)
            *created = made;
        return id;
    }
    CDBFolderRec Record(INT64 id)
    {
        CDBFolderRec record;
        record.FOLDER_ID = id;
        EXPECT_EQ(Table()->GetRecord(record), DB_OK) << id;
        return record;
    }
    std::string Path(INT64 id)
    {
        CString path;
        EXPECT_EQ(Table()->GetFolderPath(id, path), DB_OK);
        return Utf8(path);
    }
    INT64 rootID = 0;
    INT64 rootFolder = 0;
};

TEST_F(Folders, resolveNestedPathsCreatingEachFolderWithItsAssetRowOnce)
{
    int created = -1;
    INT64 id = 0;
    ASSERT_EQ(Table()->GetFolderByPath(rootID, u"/Photos//2009/", 1, 0, created, id, Assets()), DB_OK);
    EXPECT_EQ(created, 1);
    const CDBFolderRec year = Record(id);
    EXPECT_EQ(Utf8(year.NAME), "2009");
    EXPECT_EQ(year.IS_EXCLUDE, 255);
    const INT64 photos = year.PRNT_ID;
    EXPECT_EQ(Record(photos).PRNT_ID, rootFolder);
    EXPECT_EQ(Path(id), "Photos/2009/");
    EXPECT_EQ(Path(rootFolder), "");

    // Each folder is an entry (file type 1) of its parent.
    struct Entry
    {
        INT64 folder;
        const char16_t* name;
    } entries[] = {{rootFolder, u"Photos"}, {photos, u"2009"}};
    for (const Entry& e : entries)
    {
        INT64 asset = 0;
        ASSERT_EQ(Assets()->FindAssetByFolderAndName(e.folder, e.name, asset), DB_OK) << Narrow(e.name);
        EXPECT_GT(asset, 0);
        EXPECT_EQ(Assets()->GetInt64("FILE_TP_ID"), 1);
    }

    // Found the second time; nothing new.
    const long rows = d4recCount(Table()->GetData());
    const long assetRows = d4recCount(Assets()->GetData());
    INT64 again = 0;
    ASSERT_EQ(Table()->GetFolderByPath(rootID, u"Photos/2009", 1, 0, created, again, Assets()), DB_OK);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(again, id);
    EXPECT_EQ(d4recCount(Table()->GetData()), rows);
    EXPECT_EQ(d4recCount(Assets()->GetData()), assetRows);

    // Without creating: a missing piece is 1017 and nothing is made.
    EXPECT_EQ(Table()->GetFolderByPath(rootID, u"Photos/2010/May", 0, 0, created, again, Assets()), DB_NOT_FOUND);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(d4recCount(Table()->GetData()), rows);
    // The empty path is the root folder.
    ASSERT_EQ(Table()->GetFolderByPath(rootID, u"", 0, 0, created, again, nullptr), DB_OK);
    EXPECT_EQ(again, rootFolder);
}

TEST_F(Folders, createBelowAnExcludedFolderExcluded)
{
    const INT64 photos = Make(u"Photos");
    CDBFolderRec record = Record(photos);
    record.IS_EXCLUDE = 1;
    ASSERT_EQ(Table()->EditRecord(record), DB_OK);
    const INT64 deeper = Make(u"Photos/New/Deeper");
    const INT64 other = Make(u"Other/New");
    EXPECT_EQ(Record(deeper).IS_EXCLUDE, 1);
    EXPECT_EQ(Record(Record(deeper).PRNT_ID).IS_EXCLUDE, 1);
    EXPECT_EQ(Record(other).IS_EXCLUDE, 255);
    EXPECT_TRUE(Table()->IsExcluded(deeper));
    EXPECT_FALSE(Table()->IsExcluded(other));
    std::vector<CString> paths;
    ASSERT_EQ(Table()->GetExclusionPaths(rootFolder, 0, paths), DB_OK);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(Utf8(paths[0]), "Photos/");
}

TEST_F(Folders, compareNamesExactlyAndKeepEveryCharacterOfThem)
{
    const INT64 upper = Make(u"Photos");
    const INT64 lower = Make(u"photos");
    EXPECT_NE(upper, lower);
    CDBFolderRec twin;
    twin.FOLD_RT_ID = rootID;
    twin.NAME = u"Photos";
    EXPECT_EQ(Table()->AddFolder(rootFolder, twin), DB_EXISTS);
    INT64 found = -1;
    ASSERT_EQ(Table()->FindChildByName(rootFolder, u"PHOTOS", found), DB_OK);
    EXPECT_EQ(found, 0);

    // "\" is an ordinary character; so are ":" and letters beyond ASCII.
    // Trailing blanks are the column's padding: a name keeps its leading
    // ones only, and is found again with or without the trailing ones.
    struct Case
    {
        const char16_t* path;
        const char* stored; // null: the path as given
    } cases[] = {
        {u"a\\b/Ärger/日本", nullptr},
        {u"C:/Windows\\", nullptr},
        {u"\\\\server\\share/x", nullptr},
        {u"Photos/Ägypten 2009/Straße", nullptr},
        {u"trailing /  lead", "trailing/  lead"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Narrow(c.path));
        int created = 0;
        const INT64 id = Make(c.path, &created);
        EXPECT_EQ(created, 1);
        const std::string round = Path(id);
        EXPECT_EQ(round, (c.stored ? std::string(c.stored) : Narrow(c.path)) + "/");
        for (const CString& again : {Widen(round), CString(c.path)})
        {
            INT64 found = 0;
            ASSERT_EQ(Table()->GetFolderByPath(rootID, again, 1, 0, created, found, nullptr), DB_OK);
            EXPECT_EQ(found, id);
            EXPECT_EQ(created, 0);
        }
    }
    // FindByName looks without case (the name tag is upper-cased).
    CDBIDVector ids;
    ASSERT_EQ(Table()->FindByName(u"PHOTOS", ids), DB_OK);
    EXPECT_EQ(ids.GetCount(), 2);
}

TEST_F(Folders, refuseToDeleteAFolderWithChildrenUnlessAskedToRecurse)
{
    const INT64 leaf = Make(u"A/B/C");
    const INT64 b = Record(leaf).PRNT_ID;
    const INT64 a = Record(b).PRNT_ID;
    const INT64 sibling = Make(u"Z");
    EXPECT_EQ(Table()->DeleteFolder(a, 0), DB_IN_USE);
    for (INT64 id : {a, b, leaf})
        EXPECT_EQ(Record(id).FOLDER_ID, id);
    EXPECT_EQ(Table()->DeleteFolder(a, 1), DB_OK);
    for (INT64 id : {a, b, leaf})
    {
        CDBFolderRec gone;
        gone.FOLDER_ID = id;
        EXPECT_EQ(Table()->GetRecord(gone), DB_NOT_FOUND) << id;
    }
    EXPECT_EQ(Record(sibling).FOLDER_ID, sibling);
    EXPECT_EQ(Table()->DeleteFolder(a, 1), DB_NOT_FOUND);
    EXPECT_EQ(Table()->DeleteFolder(sibling, 0), DB_OK);
}

TEST_F(Folders, moveTreesWithinARootAcrossRootsButNeverBelowThemselves)
{
    const INT64 d = Make(u"A/C/D");
    const INT64 c = Record(d).PRNT_ID;
    const INT64 a = Record(c).PRNT_ID;
    const INT64 b = Make(u"B");

    // Within the root only the moved folder changes.
    const CDBFolderRec before = Record(d);
    ASSERT_EQ(Table()->MoveTree(c, rootID, b), DB_OK);
    EXPECT_EQ(Record(c).PRNT_ID, b);
    EXPECT_EQ(Record(d).PRNT_ID, c);
    EXPECT_EQ(Record(d).TS, before.TS);
    EXPECT_EQ(Path(d), "B/C/D/");

    // Across roots the whole subtree takes the new root.
    const INT64 other = AddRoot(manager, RootRecord(u"/media/card", u"Local", u"B"));
    INT64 otherFolder = 0;
    ASSERT_EQ(Table()->FindRootFolder(other, otherFolder), DB_OK);
    ASSERT_EQ(Table()->MoveTree(c, other, otherFolder), DB_OK);
    EXPECT_EQ(Record(c).FOLD_RT_ID, other);
    EXPECT_EQ(Record(d).FOLD_RT_ID, other);
    EXPECT_EQ(Record(b).FOLD_RT_ID, rootID);
    int created = 0;
    INT64 found = 0;
    ASSERT_EQ(Table()->GetFolderByPath(other, u"C/D", 0, 0, created, found, nullptr), DB_OK);
    EXPECT_EQ(found, d);

    // Below itself or its own child: 1030, nothing moved, no row left locked.
    for (INT64 target : {c, d})
    {
        EXPECT_EQ(Table()->MoveTree(c, other, target), DB_BAD_ARGUMENT);
        EXPECT_EQ(Record(c).PRNT_ID, otherFolder);
    }
    auto second = Connect("cat");
    ASSERT_NE(second, nullptr);
    CDBFolderTable* theirs = second->GetTableManager()->GetFolderTable();
    ASSERT_EQ(theirs->SeekLiveID(c), DB_OK);
    EXPECT_EQ(theirs->LockRecord(d4recNo(theirs->GetData())), DB_OK);
    EXPECT_EQ(theirs->UnlockTable(DB_OK), DB_OK);
    EXPECT_EQ(Record(a).PRNT_ID, rootFolder);
}

// The folder paths of asset rows, each folder's parents read once for all
// the rows: each row's path as the folder table gives it, whichever folder
// comes first.
TEST_F(Folders, giveEachAssetRowItsFoldersPathAsTheTableDoes)
{
    const char16_t* const folders[] = {u"2024/Roll 1", u"2024", u"2024/Roll 2", u"2023/Roll 1", u"2024/Roll 1/Picked"};
    std::vector<INT64> ids;
    for (const char16_t* f : folders)
        ids.push_back(Make(f));
    CDBFolderPath paths(core.get());
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < ids.size(); ++i)
        {
            CString expected;
            ASSERT_EQ(Table()->GetFolderPath(ids[i], expected), DB_OK);
            CDBAssetRec row;
            row.FOLDER_ID = ids[i];
            ASSERT_EQ(paths.FillAssetFolder(row), DB_OK);
            EXPECT_EQ(Utf8(row.folderPath), Utf8(expected)) << i;
            EXPECT_EQ(Utf8(row.folderPath), Utf8(CString(folders[i])) + "/") << i;
            EXPECT_EQ(row.FOLD_RT_ID, rootID) << i;
        }
    CDBAssetRec missing;
    missing.FOLDER_ID = ids.back() + 1000;
    missing.folderPath = u"kept";
    EXPECT_NE(paths.FillAssetFolder(missing), DB_OK);
    EXPECT_EQ(Utf8(missing.folderPath), "kept");
}

TEST_F(Folders, stopOnACycleOfParentsWithCannotRepair)
{
    // A damaged table: X and Y name each other as parent.
    const INT64 x = Make(u"X");
    const INT64 y = Make(u"X/Y");
    ASSERT_EQ(Table()->SeekLiveID(x), DB_OK);
    ASSERT_EQ(Table()->LockRecord(d4recNo(Table()->GetData())), DB_OK);
    Table()->SetInt64("PRNT_ID", y);
    ASSERT_EQ(Table()->WriteCurrentRecord(), DB_OK);
    ASSERT_EQ(Table()->UnlockTable(DB_OK), DB_OK);

    CString path = u"kept";
    EXPECT_EQ(Table()->GetFolderPath(y, path), DB_CANNOT_REPAIR);
    EXPECT_TRUE(path.IsEmpty());
    // An asset row's folder path, the folders' paths kept from row to row:
    // the same answer each time.
    CDBFolderPath paths(core.get());
    for (int ask = 0; ask < 2; ++ask)
    {
        CDBAssetRec row;
        row.FOLDER_ID = y;
        row.folderPath = u"kept";
        EXPECT_EQ(paths.FillAssetFolder(row), DB_CANNOT_REPAIR) << ask;
        EXPECT_TRUE(row.folderPath.IsEmpty()) << ask;
    }
    CDBIDVector ids;
    EXPECT_EQ(Table()->GetSubtreeIDs(x, ids), DB_CANNOT_REPAIR);
    EXPECT_EQ(ids.GetCount(), 0);
    CDBFolderTree tree;
    EXPECT_EQ(Table()->GetFolderTree(y, 0, tree), DB_CANNOT_REPAIR);
    EXPECT_EQ(tree.GetCount(), 0);
    CDBIDVector chosen;
    chosen.Add(y);
    const std::string target = Folder("export");
    std::filesystem::create_directories(target);
    EXPECT_EQ(Table()->ExportFolders(target.c_str(), chosen, nullptr), DB_CANNOT_REPAIR);
    EXPECT_EQ(Table()->DeleteFolder(x, 1), DB_CANNOT_REPAIR);
}

TEST_F(Folders, addRootsFromDescriptorsAndRefuseMalformedOnes)
{
    INT64 id = 0;
    ASSERT_EQ(Table()->AddRootFromDescriptor(u" <Disc,1234,Removable,x> ", id, Table(), Roots()), DB_OK);
    CDBFolderRootRec root;
    root.FOLD_RT_ID = id;
    ASSERT_EQ(Roots()->GetRecord(root), DB_OK);
    EXPECT_EQ(Utf8(root.NAME), "Disc");
    EXPECT_EQ(Utf8(root.SYS_PATH), "Disc");
    EXPECT_EQ(Utf8(root.DISC_ID), "1234");
    EXPECT_EQ(Utf8(root.ROOT_TYPE), "Removable");
    INT64 folder = 0;
    EXPECT_EQ(Table()->FindRootFolder(id, folder), DB_OK);

    const CString tooLong = u"<" + CString(std::u16string(3000, u'n').c_str()) + u",1,Local,x>";
    const CString malformed[] = {u"Disc,1234,Removable,x", u"<Disc,1234", u"", tooLong};
    for (const CString& text : malformed)
    {
        INT64 none = 0;
        EXPECT_EQ(Table()->AddRootFromDescriptor(text, none, Table(), Roots()), DB_BAD_LOCATION)
            << Utf8(text).substr(0, 20);
    }
    // A location "<descriptor>:/folders/" creates below the given root.
    INT64 made = 0;
    ASSERT_EQ(Table()->GetFolderByDrivePath(u"<Disc,1234,Removable,x>:/DCIM/100/", id, 0, made, Table(), nullptr),
              DB_OK);
    EXPECT_EQ(Path(made), "DCIM/100/");
    EXPECT_EQ(Record(made).FOLD_RT_ID, id);
    EXPECT_EQ(Table()->GetFolderByDrivePath(u"<Disc,1234,Removable,x>/DCIM", id, 0, made, Table(), nullptr),
              DB_BAD_LOCATION);
}

TEST_F(Folders, exportTheChosenFoldersWithTheirAncestorsAndRoots)
{
    const INT64 may = Make(u"Photos/2009/May");
    Make(u"Documents");
    const INT64 music = AddRoot(manager, RootRecord(u"/media/music", u"Local", u"B"));
    AddRoot(manager, RootRecord(u"/media/unused", u"Local", u"C"));
    const INT64 song = Make(u"Rock", nullptr, music);
    CDBIDVector chosen;
    chosen.Add(may);
    chosen.Add(song);
    const std::string target = Folder("export");
    std::filesystem::create_directories(target);
    ASSERT_EQ(Table()->ExportFolders(target.c_str(), chosen, nullptr), DB_OK);

    const CommandResult folders = RunCommand(
        "/usr/bin/python3 -c '" + std::string(kDbfreadParser) +
        "\nrows = dbfread.DBF(sys.argv[1], parserclass=Parser, ignore_missing_memofile=True)"
        "\nfor r in sorted(rows, key=lambda r: r[\"FOLDER_ID\"]):"
        "\n    print(int(r[\"FOLDER_ID\"]), int(r[\"FOLD_RT_ID\"]), int(r[\"PRNT_ID\"]), r[\"NAME\"])' '" +
        target + "Folder.dbf'");
    ASSERT_EQ(folders.status, 0) << folders.out;
    std::string expected;
    std::vector<INT64> ids = {may, Record(may).PRNT_ID, Record(Record(may).PRNT_ID).PRNT_ID, rootFolder, song,
                              Record(song).PRNT_ID};
    std::sort(ids.begin(), ids.end());
    for (INT64 id : ids)
    {
        const CDBFolderRec r = Record(id);
        expected += std::to_string(id) + " " + std::to_string(r.FOLD_RT_ID) + " " + std::to_string(r.PRNT_ID) + " " +
                    Utf8(r.NAME) + "\n";
    }
    EXPECT_EQ(folders.out, expected);

    const CommandResult roots = RunCommand(
        "/usr/bin/python3 -c '" + std::string(kDbfreadParser) +
        "\nrows = dbfread.DBF(sys.argv[1], parserclass=Parser, ignore_missing_memofile=True)"
        "\nprint(sorted(int(r[\"FOLD_RT_ID\"]) for r in rows))' '" +
        target + "FolderRoot.dbf'");
    ASSERT_EQ(roots.status, 0) << roots.out;
    EXPECT_EQ(roots.out, "[" + std::to_string(rootID) + ", " + std::to_string(music) + "]\n");
}

// Two processes resolve the same new five-level paths at the same moment;
// the folder lock holds across processes, so each folder exists once.
class FoldersOfTwoProcesses : public Folders
{
};

TEST_F(FoldersOfTwoProcesses, createEachFolderOfASharedNewPathOnce)
{
    const char16_t* paths[] = {u"L1/L2/L3/L4/L5", u"M1/M2/M3/M4/M5", u"N1/N2/N3/N4/N5",
                               u"O1/O2/O3/O4/O5", u"P1/P2/P3/P4/P5", u"Q1/Q2/Q3/Q4/Q5"};
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const std::string folder = Folder("cat");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        int code = 0;
        {
            CDBConnectionCore theirs;
            if (theirs.Connect(Widen(folder).GetString(), 0) != DB_OK)
                ::_exit(10);
            CDBTableManager* m = theirs.GetTableManager();
            char go = 0;
            for (const char16_t* path : paths)
            {
                if (::read(toChild[0], &go, 1) != 1)
                    ::_exit(11);
                int created = 0;
                INT64 id = 0;
                if (m->GetFolderTable()->GetFolderByPath(rootID, path, 1, 0, created, id, m->GetAssetTable()) != DB_OK)
                    code = 12;
                if (::write(toParent[1], &id, sizeof id) != sizeof id)
                    ::_exit(13);
            }
        }
        ::_exit(code);
    }
    for (const char16_t* path : paths)
    {
        SCOPED_TRACE(Narrow(path));
        ASSERT_EQ(::write(toChild[1], "g", 1), 1);
        int created = 0;
        INT64 mine = 0;
        ASSERT_EQ(Table()->GetFolderByPath(rootID, path, 1, 0, created, mine, Assets()), DB_OK);
        INT64 theirs = 0;
        ASSERT_EQ(::read(toParent[0], &theirs, sizeof theirs), ssize_t(sizeof theirs));
        EXPECT_EQ(mine, theirs);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Every level once in the tree, and one asset entry for each.
    CDBIDVector all;
    ASSERT_EQ(Table()->GetSubtreeIDs(rootFolder, all), DB_OK);
    EXPECT_EQ(all.GetCount(), 1 + 6 * 5);
    for (const char* level : {"L", "M", "N", "O", "P", "Q"})
        for (int depth = 1; depth <= 5; ++depth)
        {
            const std::string name = level + std::to_string(depth);
            CDBIDVector named;
            ASSERT_EQ(Table()->FindByName(Widen(name), named), DB_OK);
            ASSERT_EQ(named.GetCount(), 1) << name;
            const CDBFolderRec r = Record(named.GetAt(0));
            int entries = 0;
            DATA4* data = Assets()->GetData();
            for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
                if (!d4deleted(data) && Assets()->GetInt64("FOLDER_ID") == r.PRNT_ID &&
                    Assets()->GetStringA("NAME") == name)
                    ++entries;
            EXPECT_EQ(entries, 1) << name;
        }
}

} // namespace folder_test
