// Merging the roots, folders, file types and lookup lists of another
// catalog into this one.
#include "CatalogTestSupport.h"

#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/LookupListTables.h"

namespace merge_test {

using namespace cattest;

namespace
{
INT64 MakeFolder(CDBTableManager* m, INT64 root, const char16_t* path)
{
    int created = 0;
    INT64 id = 0;
    EXPECT_EQ(m->GetFolderTable()->GetFolderByPath(root, path, 1, 0, created, id, nullptr), DB_OK) << Narrow(path);
    return id;
}

// Every folder of a root as "path/" lines, sorted.
std::vector<std::string> Tree(CDBTableManager* m, INT64 root)
{
    CDBFolderTable* folders = m->GetFolderTable();
    INT64 top = 0;
    EXPECT_EQ(folders->FindRootFolder(root, top), DB_OK);
    CDBIDVector ids;
    EXPECT_EQ(folders->GetSubtreeIDs(top, ids), DB_OK);
    std::vector<std::string> paths;
    for (INT64 id : ids.Ids())
    {
        CString path;
        EXPECT_EQ(folders->GetFolderPath(id, path), DB_OK);
        paths.push_back(Utf8(path));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}
} // namespace

class Merging : public OpenCatalogTest
{
protected:
    void SetUp() override
    {
        OpenCatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateCatalog("other");
        source = Connect("other");
        ASSERT_NE(source, nullptr);
        theirs = source->GetTableManager();
    }
    void TearDown() override
    {
        source.reset();
        OpenCatalogTest::TearDown();
    }
    std::unique_ptr<CDBConnectionCore> source;
    CDBTableManager* theirs = nullptr;
};

TEST_F(Merging, rootsAndFoldersMapTheOtherCatalogsDocumentsAndDesktopOntoOurs)
{
    // Ours: the system volume with a documents folder and photos.
    const INT64 system = AddRoot(manager, RootRecord(u"/", u"Local", u"A"));
    const INT64 documents = MakeFolder(manager, system, u"home/me/Documents");
    MakeFolder(manager, system, u"Photos");
    // Theirs: the same volume (same key) under another name, a card, and a
    // root without a root folder (never merged).
    const INT64 theirSystem = AddRoot(theirs, RootRecord(u"/mnt/old", u"Local", u"A"));
    const INT64 card = AddRoot(theirs, RootRecord(u"/media/card", u"Removable", u"B"));
    CDBFolderRootRec bare;
    bare.NAME = u"bare";
    bare.ROOT_TYPE = u"Local";
    bare.DISC_ID = u"C";
    ASSERT_EQ(theirs->GetFolderRootTable()->AddRecord(bare), DB_OK);
    const INT64 theirDocs = MakeFolder(theirs, theirSystem, u"home/old/My Docs/Letters");
    MakeFolder(theirs, theirSystem, u"home/old/Desktop/todo");
    MakeFolder(theirs, theirSystem, u"Photos/2009");
    MakeFolder(theirs, card, u"DCIM/100");
    WriteFile(Folder("other") + "ExportInfo.ini",
              "[ExportInfo]\nMyDocuments=/mnt/old/home/old/My Docs\nDesktop=/mnt/old/home/old/Desktop\n");

    CDBFolderRootTable* roots = manager->GetFolderRootTable();
    ASSERT_EQ(roots->MergeFromCatalog(theirs->GetFolderRootTable(), 0, nullptr, nullptr, nullptr), DB_OK);
    EXPECT_EQ(roots->LookupMergeID(theirSystem), system);
    const INT64 newCard = roots->LookupMergeID(card);
    EXPECT_GT(newCard, system);
    EXPECT_EQ(roots->LookupMergeID(bare.FOLD_RT_ID), 0);
    CDBFolderRootList list;
    ASSERT_EQ(roots->GetRootList(&list, 0), DB_OK);
    EXPECT_EQ(list.GetCount(), 2);

    const CString docsPath = u"/home/me/Documents";
    const CString deskPath = u"/home/me/Schreibtisch";
    ASSERT_EQ(manager->GetFolderTable()->MergeFromCatalog(theirs->GetFolderTable(), 0, &docsPath, &deskPath, nullptr),
              DB_OK);
    EXPECT_EQ(Tree(manager, system),
              (std::vector<std::string>{"", "Photos/", "Photos/2009/", "home/", "home/me/", "home/me/Documents/",
                                        "home/me/Documents/Letters/", "home/me/Schreibtisch/",
                                        "home/me/Schreibtisch/todo/", "home/old/"}));
    EXPECT_EQ(Tree(manager, newCard), (std::vector<std::string>{"", "DCIM/", "DCIM/100/"}));
    CDBFolderRec letters;
    letters.FOLDER_ID = theirDocs;
    ASSERT_EQ(theirs->GetFolderTable()->GetRecord(letters), DB_OK);
    EXPECT_EQ(manager->GetFolderTable()->LookupMergeID(letters.PRNT_ID), documents);

    // A second merge finds everything in place.
    ASSERT_EQ(roots->MergeFromCatalog(theirs->GetFolderRootTable(), 0, nullptr, nullptr, nullptr), DB_OK);
    ASSERT_EQ(manager->GetFolderTable()->MergeFromCatalog(theirs->GetFolderTable(), 0, &docsPath, &deskPath, nullptr),
              DB_OK);
    EXPECT_EQ(Tree(manager, system).size(), 10u);
}

TEST_F(Merging, fileTypesMatchByASharedExtensionOrByNameButNeverADeletedType)
{
    CDBFileTypeTable* ours = manager->GetFileTypeTable();
    CDBFileTypeTable* other = theirs->GetFileTypeTable();
    auto add = [](CDBFileTypeTable* table, const char16_t* name, const char16_t* list) {
        CDBFileTypeRec record;
        record.NAME = name;
        record.EXT_LIST = list;
        EXPECT_EQ(table->AddRecord(record), DB_OK);
        return record.FILE_TP_ID;
    };
    const INT64 jpeg = add(ours, u"JPEG picture", u"JPG,JPEG");
    const INT64 raw = add(ours, u"Raw", u"");
    const INT64 gone = add(ours, u"Old TIFF", u"TIF,TIFF");
    ASSERT_EQ(ours->DeleteRecord(gone), DB_OK);

    struct Case
    {
        const char16_t* name;
        const char16_t* list;
        INT64 expected; // 0: added as a new type
    } cases[] = {
        {u"Photo", u"png,jpeg ", jpeg},  // shares "JPEG", whatever its name
        {u"RAW", u"", raw},              // no list: by name, without case
        {u"Raw files", u"", 0},          // a longer name is another name
        {u"Scans", u"tiff", 0},          // only the deleted type has it
        {u"Movies", u",,mov,", 0},
    };
    std::vector<INT64> sourceIDs;
    for (const Case& c : cases)
        sourceIDs.push_back(add(other, c.name, c.list));
    ASSERT_EQ(ours->MergeFrom(other, 0, nullptr), DB_OK);
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(Narrow(cases[i].name));
        const INT64 target = ours->LookupMergeID(sourceIDs[i]);
        if (cases[i].expected)
            EXPECT_EQ(target, cases[i].expected);
        else
        {
            EXPECT_GT(target, gone);
            CDBFileTypeRec added;
            ASSERT_EQ(ours->GetRecordByName(cases[i].name, added), DB_OK);
            EXPECT_EQ(added.FILE_TP_ID, target);
        }
    }
    // The default types of a new catalog are found in ours by their lists.
    for (INT64 id : {INT64(1), INT64(2)})
        EXPECT_EQ(ours->LookupMergeID(id), id);
}

TEST_F(Merging, listsMatchByTheirWholeNameAndItemsByValueWithoutCase)
{
    CDBLookupListTable* lists = theirs->GetLookupListTable();
    CDBLookupListItemTable* items = theirs->GetLookupListItemTable();
    INT64 key = 0;
    ASSERT_EQ(lists->AddFieldList(u"Key", key, 0), DB_OK);
    CDBLookupListRec keyword;
    ASSERT_EQ(lists->GetListByName(u"Keyword", keyword), DB_OK);
    for (const char16_t* value : {u"ÄRGER", u"Beach"})
    {
        CDBLookupListItemRec item;
        item.LUL_ID = keyword.LUL_ID;
        item.VALUE = value;
        ASSERT_EQ(items->AddRecord(1, item), DB_OK);
    }
    CDBLookupListItemRec k;
    k.LUL_ID = key;
    k.KEY = "1";
    k.VALUE = u"one";
    ASSERT_EQ(items->AddRecord(0, k), DB_OK);
    // Ours already holds "Ärger" as a keyword.
    CDBLookupListRec ourKeyword;
    ASSERT_EQ(manager->GetLookupListTable()->GetListByName(u"Keyword", ourKeyword), DB_OK);
    CDBLookupListItemRec mine;
    mine.LUL_ID = ourKeyword.LUL_ID;
    mine.VALUE = u"Ärger";
    ASSERT_EQ(manager->GetLookupListItemTable()->AddRecord(1, mine), DB_OK);

    ASSERT_EQ(manager->GetLookupListTable()->MergeFrom(lists, 0, nullptr), DB_OK);
    ASSERT_EQ(manager->GetLookupListItemTable()->MergeFrom(items, 0, nullptr), DB_OK);
    // "Key" is a list of its own, not the keyword list.
    CDBLookupListRec ourKey;
    ASSERT_EQ(manager->GetLookupListTable()->GetListByName(u"Key", ourKey), DB_OK);
    EXPECT_NE(ourKey.LUL_ID, ourKeyword.LUL_ID);
    EXPECT_EQ(manager->GetLookupListTable()->LookupMergeID(key), ourKey.LUL_ID);
    EXPECT_EQ(manager->GetLookupListTable()->LookupMergeID(keyword.LUL_ID), ourKeyword.LUL_ID);
    CollectionClass<CDBLookupListItemRec> keywords;
    ASSERT_EQ(manager->GetLookupListItemTable()->GetItems(ourKeyword.LUL_ID, keywords), DB_OK);
    std::vector<std::string> values;
    for (auto* item : keywords.Items())
        values.push_back(Utf8(item->VALUE));
    EXPECT_EQ(values, (std::vector<std::string>{"Ärger", "Beach"}));
    CollectionClass<CDBLookupListItemRec> keyed;
    ASSERT_EQ(manager->GetLookupListItemTable()->GetItems(ourKey.LUL_ID, keyed), DB_OK);
    ASSERT_EQ(keyed.GetCount(), 1);
    EXPECT_EQ(keyed.Items()[0]->KEY, "1");
}

} // namespace merge_test
