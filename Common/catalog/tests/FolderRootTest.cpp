// The folder roots: roots made from mounted volumes and shares, lookups by
// name and key, the removable-medium list, the XML import's name choice and
// the export of chosen roots.
#include "CatalogTestSupport.h"

#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/XmlDocument.h"
#include "Platform/win32/Volumes.h"
#include "Platform/xbase/Data4.h"

#include <unistd.h>

namespace folder_root_test {

using namespace cattest;

class FolderRoots : public OpenCatalogTest
{
protected:
    CDBFolderRootTable* Roots() { return manager->GetFolderRootTable(); }
    CDBFolderTable* Folders() { return manager->GetFolderTable(); }
    INT64 Add(const CDBFolderRootRec& record) { return AddRoot(manager, record); }
};

TEST_F(FolderRoots, madeFromTheVolumeOfTheTestFolderCarryItsLabelSerialAndKind)
{
    const CString here = Widen(root);
    CDBFolderRootRec record;
    ASSERT_EQ(CDBFolderRootTable::DescribeVolume(here, record), DB_OK);

    // What the volume layer says about the same volume.
    WCHAR mount[1100] = {};
    ASSERT_TRUE(GetVolumePathNameW(here, mount, 1100));
    WCHAR label[80] = {}, fileSystem[40] = {};
    DWORD serial = 0;
    ASSERT_TRUE(GetVolumeInformationW(mount, label, 80, &serial, nullptr, nullptr, fileSystem, 40));
    CString point(mount);
    if (point.GetLength() > 1)
        point = point.Left(point.GetLength() - 1);
    char disc[16];
    std::snprintf(disc, sizeof disc, "%08X", unsigned(serial));
    const UINT kind = GetDriveTypeW(mount);
    const char* expectedType = kind == DRIVE_REMOVABLE ? "Removable"
                               : kind == DRIVE_CDROM   ? "CD/DVD"
                               : kind == DRIVE_REMOTE  ? "Remote"
                                                       : "Local";
    EXPECT_EQ(Utf8(record.SYS_PATH), Utf8(point));
    EXPECT_EQ(Utf8(record.VOL_NAME), Narrow(label));
    EXPECT_EQ(Utf8(record.FS_TYPE), Narrow(fileSystem));
    EXPECT_EQ(Utf8(record.DISC_ID), disc);
    EXPECT_EQ(Utf8(record.ROOT_TYPE), expectedType);
    if (kind != DRIVE_REMOTE)
    {
        EXPECT_EQ(Utf8(record.GetRootKey()), std::string(expectedType) + "\\" + disc);
    }

    // Stored, found by its key in another case, and a path below the test
    // folder resolves under it (the longest mount point wins over "/").
    const INT64 id = Add(record);
    INT64 found = 0;
    CString lowerKey = record.GetRootKey();
    lowerKey.MakeLower();
    EXPECT_EQ(Roots()->FindByRootKey(lowerKey, found), DB_OK);
    EXPECT_EQ(found, id);
    int created = 0;
    INT64 folder = 0;
    ASSERT_EQ(Folders()->GetFolderBySystemPath(Widen(root + "/Trip/Day 1"), 1, 0, created, folder, nullptr), DB_OK);
    EXPECT_EQ(created, 1);
    CDBFolderRec rec;
    rec.FOLDER_ID = folder;
    ASSERT_EQ(Folders()->GetRecord(rec), DB_OK);
    EXPECT_EQ(rec.FOLD_RT_ID, id);
    CString path;
    ASSERT_EQ(Folders()->GetFolderPath(folder, path), DB_OK);
    const std::string below = root.substr(Utf8(point).size() == 1 ? 1 : Utf8(point).size() + 1);
    EXPECT_EQ(Utf8(path), below + "/Trip/Day 1/");
}

class MountedRoots : public FolderRoots
{
protected:
    void SetUp() override
    {
        FolderRoots::SetUp();
        if (HasFatalFailure())
            return;
        share = root + "/mnt/share";
        card = root + "/media/CARD";
        stick = root + "/media/STICK";
        std::filesystem::create_directories(share);
        std::filesystem::create_directories(card);
        std::filesystem::create_directories(stick);
        image = root + "/card.img";
        const CommandResult made = RunCommand("mkfs.fat -C -i 1234ABCD -n LUMIOCARD '" + image + "' 1440");
        ASSERT_EQ(made.status, 0) << made.out;
        const std::string sys = root + "/sys";
        std::filesystem::create_directories(sys + "/block/sdzz/device");
        WriteFile(sys + "/block/sdzz/removable", "1\n");
        WriteFile(root + "/mountinfo", "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                       "32 21 0:41 / " + share + " rw - cifs //server/share rw\n"
                                       "30 21 8:209 / " + stick + " rw - vfat /dev/sdzz1 rw\n"
                                       "39 21 7:1 / " + card + " ro - vfat " + image + " ro\n");
        win32::SetMountTableFileForTests(root + "/mountinfo");
        win32::SetSysfsRootForTests(sys);
    }
    void TearDown() override
    {
        win32::SetMountTableFileForTests("");
        win32::SetSysfsRootForTests("");
        FolderRoots::TearDown();
    }
    std::string share, card, stick, image;
};

TEST_F(MountedRoots, aShareIsNamedByItsRemoteNameAndAVolumeByItsSerial)
{
    struct Case
    {
        std::string path;
        const char* name;
        const char* type;
        const char* key; // null: the type, "\\" and the serial
        const char* label;
    };
    const Case cases[] = {
        {share + "/2024", "//server/share", "Remote", "Remote\\server/share", ""},
        {card + "/DCIM", "", "Local", "Local\\1234ABCD", "LUMIOCARD"},
        {stick + "/DCIM", "", "Removable", nullptr, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        CDBFolderRootRec record;
        ASSERT_EQ(CDBFolderRootTable::DescribeVolume(Widen(c.path), record), DB_OK);
        EXPECT_EQ(Utf8(record.ROOT_TYPE), c.type);
        const std::string key = c.key ? c.key : std::string(c.type) + "\\" + Utf8(record.DISC_ID);
        EXPECT_EQ(Utf8(record.GetRootKey()), key);
        EXPECT_EQ(Utf8(record.VOL_NAME), c.label);
        if (*c.name)
        {
            EXPECT_EQ(Utf8(record.NAME), c.name);
        }
        const INT64 id = Add(record);
        INT64 found = 0;
        EXPECT_EQ(Roots()->FindByRootKey(Widen(key), found), DB_OK);
        EXPECT_EQ(found, id);
        // The key keeps its "\" in the table as well.
        CDBFolderRootRec stored;
        EXPECT_EQ(Roots()->GetRecordByRootKey(Widen(key), &stored), DB_OK);
        EXPECT_EQ(stored.FOLD_RT_ID, id);
    }
    // Paths find their root by the longest mount point, by the share's
    // remote name too; a path outside every root is 1017.
    CDBFolderRootRec slash = RootRecord(u"/", u"Local", u"0000ABCD");
    const INT64 top = Add(slash);
    INT64 shareRoot = 0, cardRoot = 0;
    ASSERT_EQ(Roots()->FindByName(u"//server/share", shareRoot), DB_OK);
    ASSERT_EQ(Roots()->FindByRootKey(u"Local\\1234ABCD", cardRoot), DB_OK);
    struct Where
    {
        std::string path;
        INT64 root;
    } wheres[] = {
        {share + "/2024/May", shareRoot},
        {"//server/share/2024/May", shareRoot},
        {card + "/DCIM", cardRoot},
        {card + "X/DCIM", top},
        {root + "/elsewhere", top},
    };
    for (const Where& w : wheres)
    {
        SCOPED_TRACE(w.path);
        int created = 0;
        INT64 folder = 0;
        ASSERT_EQ(Folders()->GetFolderBySystemPath(Widen(w.path), 1, 0, created, folder, nullptr), DB_OK);
        CDBFolderRec rec;
        rec.FOLDER_ID = folder;
        ASSERT_EQ(Folders()->GetRecord(rec), DB_OK);
        EXPECT_EQ(rec.FOLD_RT_ID, w.root);
    }
    // Both spellings of the share's folder are one folder.
    int created = 0;
    INT64 viaMount = 0, viaName = 0;
    ASSERT_EQ(Folders()->GetFolderBySystemPath(Widen(share + "/2024/May"), 0, 0, created, viaMount, nullptr), DB_OK);
    ASSERT_EQ(Folders()->GetFolderBySystemPath(u"//server/share/2024/May", 0, 0, created, viaName, nullptr), DB_OK);
    EXPECT_EQ(viaMount, viaName);
    EXPECT_EQ(created, 0);
    // The root-key form "<key>/folders".
    INT64 viaKey = 0;
    ASSERT_EQ(Folders()->GetFolderBySystemPath(u"<Remote\\server/share>/2024/May", 0, 0, created, viaKey, nullptr),
              DB_OK);
    EXPECT_EQ(viaKey, viaMount);
    EXPECT_EQ(Folders()->GetFolderBySystemPath(u"<Remote\\nobody/none>/2024", 0, 0, created, viaKey, nullptr),
              DB_NOT_FOUND);
}

TEST_F(FolderRoots, areFoundByTheirWholeNameWithoutCaseWhateverItHolds)
{
    const char16_t* names[] = {u"Say \"cheese\"", u"$HOME", u"Photos", u"Ärger", u"Photos archive"};
    std::map<std::u16string, INT64> ids;
    for (int i = 0; i < 5; ++i)
    {
        CString disc;
        disc.Format(u"D%d", i);
        ids[names[i]] = Add(RootRecord(names[i], u"Local", disc));
    }
    struct Case
    {
        const char16_t* sought;
        const char16_t* expected; // null: 1017
    } cases[] = {
        {u"Say \"cheese\"", u"Say \"cheese\""},
        {u"SAY \"CHEESE\"", u"Say \"cheese\""},
        {u"$home", u"$HOME"},
        {u"photos", u"Photos"},
        {u"PHOTOS ARCHIVE", u"Photos archive"},
        {u"ärger", u"Ärger"},
        {u"Phot", nullptr},     // a prefix is not the name
        {u"Photos ", u"Photos"}, // trailing blanks are the column's padding
        {u"\"", nullptr},
        {u"", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Narrow(c.sought));
        INT64 id = -1;
        if (c.expected)
        {
            EXPECT_EQ(Roots()->FindByName(c.sought, id), DB_OK);
            EXPECT_EQ(id, ids[c.expected]);
        }
        else
        {
            EXPECT_EQ(Roots()->FindByName(c.sought, id), DB_NOT_FOUND);
            EXPECT_EQ(id, 0);
        }
    }
}

TEST_F(FolderRoots, answerAFailingQueryAsAFailureNotAsNoSuchRoot)
{
    Add(RootRecord(u"Photos", u"Local", u"D1"));
    ASSERT_EQ(Roots()->Flush(), DB_OK);
    // The rows vanish under the open table: reading them fails.
    const std::string file = Folder("cat") + "FolderRoot.dbf";
    ASSERT_EQ(::truncate(file.c_str(), 40), 0);
    INT64 id = -1;
    const int byName = Roots()->FindByName(u"Elsewhere", id);
    EXPECT_NE(byName, DB_NOT_FOUND);
    EXPECT_NE(byName, DB_OK);
    const int byKey = Roots()->FindByRootKey(u"Local\\D9", id);
    EXPECT_NE(byKey, DB_NOT_FOUND);
    EXPECT_NE(byKey, DB_OK);
}

TEST_F(FolderRoots, listTheRemovableMediaOnlyWhenAsked)
{
    const INT64 local = Add(RootRecord(u"/", u"Local", u"A"));
    const INT64 removable = Add(RootRecord(u"/media/card", u"Removable", u"B"));
    const INT64 disc = Add(RootRecord(u"/media/cdrom", u"CD/DVD", u"C"));
    const INT64 shelf = Add(RootRecord(u"Holiday disc", u"shelfdisc", u"D"));
    struct Case
    {
        int mode;
        std::vector<INT64> ids;
    } cases[] = {{0, {local, removable, disc, shelf}}, {1, {removable, disc, shelf}}};
    for (const Case& c : cases)
    {
        CDBFolderRootList list;
        ASSERT_EQ(Roots()->GetRootList(&list, c.mode), DB_OK);
        std::vector<INT64> got;
        for (CDBFolderRootRec* r : list.Items())
            got.push_back(r->FOLD_RT_ID);
        EXPECT_EQ(got, c.ids) << "mode " << c.mode;
    }
    // "Local" exactly: a root typed "local" is not local.
    const INT64 lower = Add(RootRecord(u"/srv", u"local", u"E"));
    EXPECT_TRUE(Roots()->IsLocalRoot(local));
    EXPECT_FALSE(Roots()->IsLocalRoot(lower));
    EXPECT_FALSE(Roots()->IsLocalRoot(removable));
}

TEST_F(FolderRoots, importShelfDiscsUnderAFreeNameAndListTheDocumentsLocalRoots)
{
    Add(RootRecord(u"Trip", u"Local", u"T0"));
    CXMLVorDatabase document;
    auto element = [&](const char16_t* name, const char16_t* type, const char16_t* disc) {
        auto* e = new CXMLFolderRoot;
        e->Name = name;
        e->RootType = type;
        e->DiscID = disc;
        e->SysPath = name;
        CDBFolderRootRec r = RootRecord(name, type, disc);
        e->DBRootPath = r.GetRootKey();
        document.AddFolderRoot(e);
    };
    element(u"Trip", u"ShelfDisc", u"S1");   // Trip is taken: Trip (1)
    element(u"Trip", u"ShelfDisc", u"S2");   // Trip and Trip (1) are taken: Trip (2)
    element(u"Trip", u"ShelfDisc", u"S1");   // the same disc again: the root of the first
    element(u"Home", u"Local", u"L1");
    element(u"//nas/pictures", u"Remote", u"");
    element(u"Work", u"LOCAL", u"L2");
    TextIDMap keys;
    ASSERT_EQ(Roots()->ImportFromXML(nullptr, &document, 0, &keys), DB_OK);
    CDBFolderRootRec first, second;
    ASSERT_EQ(Roots()->GetRecordByRootKey(u"ShelfDisc\\S1", &first), DB_OK);
    ASSERT_EQ(Roots()->GetRecordByRootKey(u"ShelfDisc\\S2", &second), DB_OK);
    EXPECT_EQ(Utf8(first.NAME), "Trip (1)");
    EXPECT_EQ(Utf8(second.NAME), "Trip (2)");
    EXPECT_EQ(keys.Find(u"SHELFDISC\\S1"), first.FOLD_RT_ID);
    CDBFolderRootRec byName;
    EXPECT_EQ(Roots()->GetShelfDiscRootByName(u"trip (2)", byName), DB_OK);
    EXPECT_EQ(byName.FOLD_RT_ID, second.FOLD_RT_ID);
    EXPECT_EQ(Roots()->GetShelfDiscRootByName(u"Trip", byName), DB_NOT_FOUND);
    // Each imported root has its root folder.
    INT64 folder = 0;
    EXPECT_EQ(Folders()->FindRootFolder(second.FOLD_RT_ID, folder), DB_OK);
    CDBFolderRootList all;
    ASSERT_EQ(Roots()->GetRootList(&all, 0), DB_OK);
    EXPECT_EQ(all.GetCount(), 6);

    std::vector<CDBFolderRootRec*> locals;
    ASSERT_EQ(Roots()->GetImportLocalRoots(&document, locals), DB_OK);
    ASSERT_EQ(locals.size(), 2u);
    EXPECT_EQ(locals[0]->FOLD_RT_ID, 1);
    EXPECT_EQ(Utf8(locals[0]->NAME), "Home");
    EXPECT_EQ(locals[1]->FOLD_RT_ID, 2);
    EXPECT_EQ(Utf8(locals[1]->NAME), "Work");
    for (CDBFolderRootRec* r : locals)
        delete r;
}

TEST_F(FolderRoots, exportTheChosenRootsAndPassOverIDsWithoutARow)
{
    const INT64 a = Add(RootRecord(u"/", u"Local", u"A"));
    Add(RootRecord(u"/media/card", u"Removable", u"B"));
    const INT64 c = Add(RootRecord(u"//nas/pictures", u"Remote", u""));
    CDBIDVector ids;
    ids.Add(c);
    ids.Add(999);
    ids.Add(a);
    const std::string target = Folder("export");
    std::filesystem::create_directories(target);
    ASSERT_EQ(Roots()->ExportRoots(target.c_str(), ids, nullptr), DB_OK);
    const CommandResult read = RunCommand(
        "/usr/bin/python3 -c '" + std::string(kDbfreadParser) +
        "\nfor r in dbfread.DBF(sys.argv[1], parserclass=Parser, ignore_missing_memofile=True):"
        "\n    print(int(r[\"FOLD_RT_ID\"]), r[\"ROOT_TYPE\"], r[\"DB_RT_PATH\"])' '" +
        target + "FolderRoot.dbf'");
    ASSERT_EQ(read.status, 0) << read.out;
    // In the order the IDs were given.
    EXPECT_EQ(read.out, std::to_string(c) + " Remote Remote\\nas/pictures\n" + std::to_string(a) +
                            " Local Local\\A\n");
}

} // namespace folder_root_test
