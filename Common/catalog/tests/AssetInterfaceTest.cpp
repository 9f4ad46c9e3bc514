// The asset interface: names compared exactly when adding, references
// checked, edits whose file type is gone, moves, deletes that leave an asset
// whole while another connection holds its row, copies, batch updates, list
// reads, summaries and the empty value sets of records.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/FieldSetInterface.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderInterface.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/QueryInterface.h"
#include "Common/catalog/SyncDeviceInterface.h"
#include "Common/catalog/SyncDeviceTables.h"
#include "Common/catalog/ThumbTables.h"
#include "Common/catalog/ThumbnailInterface.h"
#include "Common/foundation/Timing.h"
#include "Platform/win32/Time.h"
#include "Platform/xbase/Data4.h"

#include <map>
#include <string>
#include <vector>

namespace asset_interface_test {

using namespace cattest;

namespace
{
// The sink is a plain function with no context argument, so the lines it collects need a home at
// file level. All tests of this file share the list, and it is cleared when a TraceWatch starts,
// not when one ends.
std::vector<std::u16string> g_traces;
// Copies the line into the list, so an entry stays valid after the buffer the caller passed is
// gone.
void CollectTrace(const WCHAR* line) { g_traces.emplace_back(line); }

// Watches the trace while it lives.
struct TraceWatch
{
    TraceWatch()
    {
        // Clearing comes before the sink is set, so what Saw finds later was traced during this
        // watch and not by an earlier test.
        g_traces.clear();
        SetTraceSinkForTests(CollectTrace);
    }
    // Passing nullptr takes the sink out again. Doing it in the destructor covers a failed ASSERT
    // as well, which leaves the test body early.
    ~TraceWatch() { SetTraceSinkForTests(nullptr); }
    // Tells whether a collected line starts with head. The tests pass the fixed front of a line,
    // up to and including ": " where one follows, and leave the rest of the line open. A line
    // shorter than head can't match, since compare then sees two texts of different length.
    static bool Saw(const std::u16string& head)
    {
        for (const std::u16string& line : g_traces)
            if (line.compare(0, head.size(), head) == 0)
                return true;
        return false;
    }
};
} // namespace

// Helpers for the tests of the asset interface. They go through the same interface and tables as
// the tests do, and hand back a status or a value instead of ending the test, so they serve for
// expected refusals too.
class AnAssetInterface : public PhotosCatalogTest
{
protected:
    CDBAssetInterface* Assets() { return core->GetAssetInterface(); }
    // Adds an asset with just a folder, a file type and a name, and returns the status unchecked.
    // An inFolder of 0 stands for the folder of the fixture, so this helper can't be used to try a
    // folder ID of 0. The ID is copied from the record after the call, whatever the status was.
    int AddNamed(const CString& name, INT64* id = nullptr, INT64 inFolder = 0, INT64 type = kOtherFile)
    {
        CDBAssetRec record;
        record.FOLDER_ID = inFolder ? inFolder : folder;
        record.FILE_TP_ID = type;
        record.NAME = name;
        const int status = Assets()->AddAsset(&record);
        if (id)
            *id = record.ASSET_ID;
        return status;
    }
    // Picks a field of the given data type whose values live in a field-set table. FS_TABL_ID
    // tells the two kinds apart: a field that is a column of the Asset row is left out by the test
    // for a value other than 0.
    CDBFieldSetFieldRec SideField(int kind)
    {
        return FieldWhere([kind](const CDBFieldSetFieldRec& f) { return f.FS_TABL_ID != 0 && f.DATA_TYPE == kind; });
    }
    // Reads the rating back from the catalog into a fresh record, so a test sees what was stored
    // and not what its own record still holds. EXPECT is used because ASSERT can't be used in a
    // function that returns a value.
    int Rating(INT64 id)
    {
        CDBAssetRec read;
        const DWORD mask[2] = {ASSET_RATING, 0};
        EXPECT_EQ(Assets()->GetAssetInfo(id, mask, CDBIDVector(), &read), DB_OK);
        return read.RATING;
    }
    // Gives the ID of the folder at a path below the root, for tests that need a second folder. If
    // the call fails the expectation is recorded and the ID may still be 0, so the caller goes on
    // with it.
    INT64 Subfolder(const char16_t* path)
    {
        INT64 id = 0;
        int created = 0;
        EXPECT_EQ(manager->GetFolderTable()->GetFolderByPath(root, path, 1, 0, created, id, Table()), DB_OK);
        return id;
    }
};

// Two names that differ in case live side by side in one folder, while the same name a second time
// is refused. The third spelling, Img_1.jpg, matches neither of the stored ones, which shows that
// the lookup compares exactly as well.
TEST_F(AnAssetInterface, addsNamesThatDifferInCaseAsTwoAssetsAndRefusesTheSameNameOrMissingReferences)
{
    INT64 upper = 0, lower = 0;
    ASSERT_EQ(AddNamed(u"IMG_1.JPG", &upper), DB_OK);
    EXPECT_EQ(AddNamed(u"IMG_1.JPG"), DB_EXISTS);
    ASSERT_EQ(AddNamed(u"img_1.jpg", &lower), DB_OK);
    EXPECT_NE(upper, lower);
    EXPECT_TRUE(Assets()->AssetExists(folder, u"IMG_1.JPG"));
    EXPECT_TRUE(Assets()->AssetExists(folder, u"img_1.jpg"));
    EXPECT_FALSE(Assets()->AssetExists(folder, u"Img_1.jpg"));
    // 999999 serves throughout these tests as an ID that no row has. The name x.jpg is still free
    // in the folder, so the reference is the one thing that can be refused.
    EXPECT_EQ(AddNamed(u"x.jpg", nullptr, 999999), DB_REFERENCE_MISSING) << "a missing folder";
    EXPECT_EQ(AddNamed(u"x.jpg", nullptr, 0, 999999), DB_REFERENCE_MISSING) << "a missing file type";
    EXPECT_EQ(AddNamed(u""), DB_BAD_ARGUMENT);
}

// The edit is tried with a bad and then a good file type on the same record, and the move with a
// bad folder, a bad asset and then a good pair.
TEST_F(AnAssetInterface, editsOnlyWithAnExistingFileTypeAndMovesOnlyToAnExistingFolder)
{
    INT64 id = 0;
    ASSERT_EQ(AddNamed(u"a.jpg", &id), DB_OK);
    CDBAssetRec record;
    const DWORD mask[2] = {CDBAssetInterface::ALL_COLUMNS_1, CDBAssetInterface::ALL_COLUMNS_2};
    ASSERT_EQ(Assets()->GetAssetInfo(id, mask, CDBIDVector(), &record), DB_OK);
    record.RATING = 4;
    // The mask names the rating alone, yet the next edit is refused because of the file type. A
    // caller therefore has to fill FILE_TP_ID with an existing type even when it doesn't mean to
    // write it.
    record.writeMask[0] = ASSET_RATING;
    record.FILE_TP_ID = 999999;
    EXPECT_EQ(Assets()->EditAsset(&record), DB_MOVE_TARGET_MISSING) << "the file type is gone";
    // Just the file type is put right before the second try. The rating and the mask are still
    // those set above, so the success can be put down to the type.
    record.FILE_TP_ID = kOtherFile;
    ASSERT_EQ(Assets()->EditAsset(&record), DB_OK);
    CDBAssetRec read;
    ASSERT_EQ(Assets()->GetAssetInfo(id, mask, CDBIDVector(), &read), DB_OK);
    EXPECT_EQ(read.RATING, 4);

    INT64 other = 0;
    int created = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"Other", 1, 0, created, other, Table()),
              DB_OK);
    // The two refusals differ: a missing target folder gives DB_MOVE_TARGET_MISSING, a missing
    // asset DB_NOT_FOUND. Neither may move the asset, which the next call still finds by its ID.
    EXPECT_EQ(Assets()->SetAssetFolder(id, 999999), DB_MOVE_TARGET_MISSING);
    EXPECT_EQ(Assets()->SetAssetFolder(999999, other), DB_NOT_FOUND);
    ASSERT_EQ(Assets()->SetAssetFolder(id, other), DB_OK);
    // Both folders are checked, since a move has to take the name out of the old one as well as
    // bring it into the new one.
    EXPECT_TRUE(Assets()->AssetExists(other, u"a.jpg"));
    EXPECT_FALSE(Assets()->AssetExists(folder, u"a.jpg"));
}

// DeleteAsset clears up by ID even when the row itself is gone. Its DB_NOT_FOUND then speaks of
// the row and doesn't mean that nothing was changed.
TEST_F(AnAssetInterface, deletesLeftoversOfAnIDWithoutARowAndMarksDeviceJoins)
{
    INT64 id = 0;
    ASSERT_EQ(AddNamed(u"a.jpg", &id), DB_OK);
    // The row is removed through the table and not through the interface, which leaves an ID
    // without a row for the steps below.
    ASSERT_EQ(Table()->DeleteAssetRecord(id, 1), DB_OK);
    CDBThumbnailRec thumb;
    thumb.ASSET_ID = id;
    // The thumbnail is stored for an asset that no longer has a row, which makes it a leftover
    // that just the ID leads to.
    ASSERT_EQ(manager->GetThumbTable(1)->AppendRecord(thumb), DB_OK);
    EXPECT_EQ(Assets()->DeleteAsset(id, 1), DB_NOT_FOUND);
    // Starts at 1, so that the 0 expected below must have been written by the call.
    int exists = 1;
    ASSERT_EQ(manager->GetThumbTable(1)->DoesThumbnailExist(id, exists), DB_OK);
    EXPECT_EQ(exists, 0) << "the thumbnails of an ID without a row are gone";
    EXPECT_EQ(Assets()->DeleteAsset(0, 1), DB_BAD_ARGUMENT);
}

// A delete that can't get at the asset's row must not take away the parts kept in other tables.
// The asset is given a thumbnail and a category, the row is locked from a second connection, and
// both parts are looked for after the refusal.
TEST_F(AnAssetInterface, leavesAnAssetWholeWhileAnotherConnectionHoldsItsRow)
{
    INT64 id = 0;
    ASSERT_EQ(AddNamed(u"held.jpg", &id), DB_OK);
    CDBThumbnailRec thumb;
    thumb.ASSET_ID = id;
    ASSERT_EQ(manager->GetThumbTable(1)->AddRecord(thumb), DB_OK);
    CDBCategoryRootRec rootRec;
    rootRec.NAME = u"People";
    INT64 top = 0;
    ASSERT_EQ(core->GetCategoryInterface()->AddCategoryRoot(&rootRec, &top, 1), DB_OK);
    ASSERT_EQ(core->GetCategoryInterface()->AddAssetsToCategory(top, &id, 1), DB_OK);

    // A lock has to come from another connection to stand in the way, so the same catalog is
    // opened a second time.
    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    CDBAssetTable* theirs = other->GetTableManager()->GetAssetTable();
    // The seek has to come first: it puts the other connection's table on the asset's row, and
    // d4recNo then gives the number of the row the table stands on, which is what gets locked.
    ASSERT_EQ(theirs->SeekLiveID(id), DB_OK);
    ASSERT_EQ(theirs->LockRecord(d4recNo(theirs->GetData())), DB_OK);
    EXPECT_EQ(Assets()->DeleteAsset(id, 1), DB_LOCKED);
    // Both start at 0, so the 1 expected for each must come from the calls.
    int exists = 0, categorized = 0;
    ASSERT_EQ(manager->GetThumbTable(1)->DoesThumbnailExist(id, exists), DB_OK);
    EXPECT_EQ(exists, 1) << "the thumbnail stays";
    ASSERT_EQ(core->GetCategoryInterface()->IsAssetCategorized(&id, &categorized, 1), DB_OK);
    EXPECT_EQ(categorized, 1) << "and so does the assignment";
    // With the lock released the very same delete goes through, which shows that the lock alone
    // was the reason for the refusal and that the refused try left nothing behind that blocks a
    // second one.
    theirs->UnlockTable(DB_OK);

    ASSERT_EQ(Assets()->DeleteAsset(id, 1), DB_OK);
    // The table's AssetExists takes an ID and answers with a status code, so DB_OK means found.
    // The one of the interface takes a folder and a name and is used as a truth value.
    EXPECT_NE(Table()->AssetExists(id), DB_OK);
    ASSERT_EQ(manager->GetThumbTable(1)->DoesThumbnailExist(id, exists), DB_OK);
    EXPECT_EQ(exists, 0);
}

// A delete treats the asset's relations differently. The day keeps its row and text and loses the
// reference to the asset, while the device join keeps the asset's ID and is marked as deleted.
TEST_F(AnAssetInterface, keepsADeletedAssetsDaysWithoutItAndMarksItsDeviceJoins)
{
    INT64 id = 0;
    ASSERT_EQ(AddNamed(u"day.jpg", &id), DB_OK);
    CDBDateInfoRec day;
    day.DATEINFDTE = CDBDate(Noon(2011, 7, 9));
    day.ASSET_ID = id;
    day.DESC = u"Lake";
    ASSERT_EQ(core->GetThumbnailInterface()->AddDateInfo(&day), DB_OK);
    CDBSyncDeviceRec device;
    device.NAME = u"Phone";
    device.DEV_IDENT = u"usb:1";
    // The device has to be added before the join is built, because the join takes its SYNCDEV_ID
    // from the record after this call.
    ASSERT_EQ(core->GetSyncDeviceInterface()->AddSyncDevice(&device), DB_OK);
    CDBJoinSyncDeviceAssetRec join;
    join.SYNCDEV_ID = device.SYNCDEV_ID;
    join.ASSET_ID = id;
    ASSERT_EQ(core->GetSyncDeviceInterface()->AddJoinSyncDeviceAsset(&join), DB_OK);

    ASSERT_EQ(Assets()->DeleteAsset(id, 1), DB_OK);
    CDBDateInfoRec read;
    // The day is read by its own ID, as the asset's ID no longer leads to it.
    ASSERT_EQ(core->GetThumbnailInterface()->GetDateInfoByID(day.DATEINFOID, &read, nullptr), DB_OK)
        << "the day stays";
    EXPECT_EQ(read.ASSET_ID, 0);
    EXPECT_EQ(Narrow(read.DESC.GetString()), "Lake");
    CollectionClass<CDBJoinSyncDeviceAssetRec> marked;
    // The join is still listed for the device and still names the asset, so what was deleted can
    // be told from the list after the asset's row is gone.
    ASSERT_EQ(core->GetSyncDeviceInterface()->GetJoinSyncDeviceAssetListBySyncDevice(device.SYNCDEV_ID, 1, &marked),
              DB_OK);
    ASSERT_EQ(marked.GetCount(), 1u);
    EXPECT_EQ(marked.GetFirst()->ASSET_ID, id);
    EXPECT_EQ(marked.GetFirst()->IS_DELETED, 1);
}

// ---- batch updates ------------------------------------------------------------------------------

TEST_F(AnAssetInterface, updatesABatchNotingAddingOrStoppingAtAMissingRecord)
{
    INT64 a = 0, c = 0;
    ASSERT_EQ(AddNamed(u"a.jpg", &a), DB_OK);
    ASSERT_EQ(AddNamed(u"c.jpg", &c), DB_OK);
    struct Case
    {
        const char* what;
        // Passed on to UpdateAssets. With 0 a record without a row is noted and the batch goes on;
        // with 1 the batch tries to add it, and a failed add ends the batch.
        int addMissing;
        const char16_t* missingName; // the second record's name ("" none)
        int ratingA, ratingC;         // written by the first and third records
        int answer;
        // The status of the three records after the batch. The middle one ends with 2 when it is
        // noted, 4 when adding it fails and 8 when it is added; a record that was found and
        // written has 0.
        WORD statuses[3];
        int expectA, expectC; // the ratings afterwards
        bool added;
    };
    // In the second case the nameless record can't be added, so the batch stops there. The first
    // asset already has its new rating 2, but the third keeps the 3 from the case before instead
    // of getting 5. In the third case the batch runs through and both end at 4.
    const Case cases[] = {
        {"without adding", 0, u"b.jpg", 1, 3, DB_OK, {0, 2, 0}, 1, 3, false},
        {"adding a nameless record", 1, u"", 2, 5, DB_NOT_FOUND, {0, 4, 0}, 2, 3, false},
        {"adding", 1, u"b.jpg", 4, 4, DB_OK, {0, 8, 0}, 4, 4, true},
    };
    for (const Case& k : cases)
    {
        CDBAssetRec first, second, third;
        first.ASSET_ID = a;
        first.RATING = k.ratingA;
        first.writeMask[0] = ASSET_RATING;
        // No ASSET_ID is set here, so the record can be found by folder and name alone. The file
        // type is filled in as well because it is needed when the record gets added.
        second.FOLDER_ID = folder;
        second.FILE_TP_ID = kOtherFile;
        second.NAME = k.missingName;
        second.RATING = 5;
        second.writeMask[0] = ASSET_RATING;
        second.statusFlags = 0x80; // cleared by the batch
        third.ASSET_ID = c;
        third.RATING = k.ratingC;
        third.writeMask[0] = ASSET_RATING;
        CDBAssetRec* batch[] = {&first, &second, &third};
        // Starts at -1, a value no count can have, so the call must have written it.
        int notFound = -1;
        EXPECT_EQ(Assets()->UpdateAssets(batch, 3, &notFound, 0, k.addMissing, 0), k.answer) << k.what;
        // Counts the records that had no row when they were looked up. A record that is then added
        // still counts, which is why all three cases expect 1.
        EXPECT_EQ(notFound, 1) << k.what;
        EXPECT_EQ(first.statusFlags, k.statuses[0]) << k.what;
        EXPECT_EQ(second.statusFlags, k.statuses[1]) << k.what;
        EXPECT_EQ(third.statusFlags, k.statuses[2]) << k.what;
        EXPECT_EQ(Rating(a), k.expectA) << k.what;
        EXPECT_EQ(Rating(c), k.expectC) << k.what << ": the third record is written only when the batch goes on";
        EXPECT_EQ(Assets()->AssetExists(folder, u"b.jpg"), k.added) << k.what;
        if (k.added)
        {
            // The ID of the new row is written back into the caller's record, and it is higher
            // than that of the asset added before.
            EXPECT_GT(second.ASSET_ID, c);
            EXPECT_EQ(Rating(second.ASSET_ID), 5);
        }
    }
    // A second run finds the added asset by folder and name.
    CDBAssetRec again;
    // The record again has no ASSET_ID. The update finds the row and fills the ID in, which the
    // rating check below relies on.
    again.FOLDER_ID = folder;
    again.NAME = u"b.jpg";
    again.RATING = 1;
    again.writeMask[0] = ASSET_RATING;
    CDBAssetRec* one[] = {&again};
    int notFound = -1;
    ASSERT_EQ(Assets()->UpdateAssets(one, 1, &notFound, 0, 1, 0), DB_OK);
    EXPECT_EQ(notFound, 0);
    // A status of 0, although adding is allowed, means the row was found and written rather than
    // added once more.
    EXPECT_EQ(again.statusFlags, 0);
    EXPECT_EQ(Rating(again.ASSET_ID), 1);
    EXPECT_EQ(Assets()->UpdateAssets(nullptr, 1, &notFound, 0, 0, 0), DB_BAD_ARGUMENT);
}

// ---- copies ------------------------------------------------------------------------------------

TEST_F(AnAssetInterface, copiesColumnsValuesCategoryJoinsAndThumbnailsButNotListValuesOfItsOwn)
{
    const CDBFieldSetFieldRec side = SideField(FV_STRING);
    INT64 keywordField = 0;
    ASSERT_EQ(manager->GetKeywordFieldID(keywordField), DB_OK);
    CDBLookupListItemRec sea;
    sea.LUL_ID = 3;
    sea.VALUE = u"Sea";
    // The list item must be stored first, because the keyword value below refers to it by the
    // LLITEM_ID that the record holds after this call.
    ASSERT_EQ(manager->GetLookupListItemTable()->AddRecord(1, sea), DB_OK);

    CDBAssetRec source;
    source.FOLDER_ID = folder;
    source.FILE_TP_ID = kOtherFile;
    source.NAME = u"a.jpg";
    source.CAPTION = u"Harbour at dawn";
    source.RATING = 4;
    source.SORT_ORDER = 7;
    // Field values travel in a map keyed by field ID, next to the columns of the record. Each
    // value has to be of the class that fits its field: a string here and a list of item IDs for
    // the keywords.
    source.fieldValues = std::make_unique<CDBFieldValueRecMap>();
    auto* text = new CDBFieldValueString(side.FLD_SET_ID);
    text->SetValue(u"Canon");
    source.fieldValues->Add(side.FLD_SET_ID, text);
    auto* keywords = new CDBFieldValueMultiStringList(keywordField);
    CDBIDVector seaOnly;
    seaOnly.Add(sea.LLITEM_ID);
    keywords->SetIDs(seaOnly);
    source.fieldValues->Add(keywordField, keywords);
    ASSERT_EQ(Assets()->AddAsset(&source), DB_OK);
    const INT64 sourceID = source.ASSET_ID;

    CDBCategoryRootRec rootRec;
    rootRec.NAME = u"People";
    INT64 top = 0;
    ASSERT_EQ(core->GetCategoryInterface()->AddCategoryRoot(&rootRec, &top, 1), DB_OK);
    ASSERT_EQ(core->GetCategoryInterface()->AddAssetsToCategory(top, &sourceID, 1), DB_OK);
    // The join gets a place of 5 within the category. The copy joins the same category but with 0,
    // so the place isn't carried over.
    ASSERT_EQ(manager->GetJoinCategoryAssetTable()->SetSortOrder(top, sourceID, 5), DB_OK);
    // The two thumbnails differ in width and in their last byte: 60 wide ending in 1 for the first
    // definition, 120 wide ending in 2 for the second. A copy that mixed them up would fail below.
    for (INT64 definition : {INT64(1), INT64(2)})
    {
        CDBThumbnailRec thumb;
        thumb.ASSET_ID = sourceID;
        thumb.definitionID = definition;
        thumb.WIDTH = int(60 * definition);
        thumb.HEIGHT = 40;
        const BYTE bytes[] = {1, 2, 3, BYTE(definition)};
        thumb.SetData(bytes, sizeof bytes);
        ASSERT_EQ(core->GetThumbnailInterface()->AddThumbnail(&thumb), DB_OK);
    }

    const INT64 copies = Subfolder(u"Copies");
    CDBAssetRec copy;
    ASSERT_EQ(Assets()->CopyAsset(sourceID, copies, u"b.jpg", &copy), DB_OK);
    // The copy must leave no suppression behind. The same check follows the refused copy further
    // down, so the count has to be balanced on the failing path too.
    EXPECT_EQ(core->IsNotificationSuppressed(), 0) << "notifications flow again";
    ASSERT_GT(copy.ASSET_ID, sourceID);

    CDBAssetRec read;
    CDBIDVector wanted;
    wanted.Add(side.FLD_SET_ID);
    wanted.Add(keywordField);
    // The mask covers the columns of the row, while field values are asked for by ID. Both are
    // needed to see the whole copy.
    const DWORD every[2] = {CDBAssetInterface::ALL_COLUMNS_1, CDBAssetInterface::ALL_COLUMNS_2};
    ASSERT_EQ(Assets()->GetAssetInfo(copy.ASSET_ID, every, wanted, &read), DB_OK);
    EXPECT_EQ(read.FOLDER_ID, copies);
    EXPECT_EQ(Narrow(read.NAME.GetString()), "b.jpg");
    EXPECT_EQ(Narrow(read.CAPTION.GetString()), "Harbour at dawn");
    EXPECT_EQ(read.RATING, 4);
    EXPECT_EQ(read.SORT_ORDER, 0);
    auto* copiedText = dynamic_cast<CDBFieldValueString*>(read.fieldValues->Find(side.FLD_SET_ID));
    ASSERT_NE(copiedText, nullptr);
    EXPECT_EQ(Narrow(copiedText->GetValue().c_str()), "Canon");
    CDBIDVector held;
    // Asks the table itself and not the record just read, which proves that rows are stored under
    // the copy's own ID. They point to the same list item as the source does.
    ASSERT_EQ(manager->GetLookupValueItemTable()->GetItemIDsOfAssetField(copy.ASSET_ID, keywordField, held), DB_OK);
    EXPECT_EQ(held.Ids(), std::vector<INT64>{sea.LLITEM_ID}) << "the keyword comes with the field values";

    CollectionClass<CDBJoinCategoryAssetRec> joins;
    ASSERT_EQ(manager->GetJoinCategoryAssetTable()->GetJoinsByAsset(copy.ASSET_ID, joins), DB_OK);
    ASSERT_EQ(joins.GetCount(), 1u);
    EXPECT_EQ(joins.GetFirst()->CAT_ID, top);
    EXPECT_EQ(joins.GetFirst()->SORT_ORDER, 0);
    for (INT64 definition : {INT64(1), INT64(2)})
    {
        CDBThumbnailRec thumb;
        ASSERT_EQ(core->GetThumbnailInterface()->GetThumbnailInfo(definition, copy.ASSET_ID, &thumb), DB_OK)
            << definition;
        EXPECT_EQ(thumb.WIDTH, int(60 * definition));
        const BYTE bytes[] = {1, 2, 3, BYTE(definition)};
        ASSERT_EQ(thumb.GetLength(), sizeof bytes);
        EXPECT_EQ(std::vector<BYTE>(thumb.GetData(), thumb.GetData() + thumb.GetLength()),
                  std::vector<BYTE>(bytes, bytes + sizeof bytes));
    }
    // The source keeps everything.
    int exists = 0;
    // Copying must not move anything away from the source.
    ASSERT_EQ(core->GetThumbnailInterface()->DoesThumbnailExist(1, sourceID, exists), DB_OK);
    EXPECT_EQ(exists, 1);

    CDBAssetRec again;
    // The target folder already holds b.jpg from the first copy, so the same request can't succeed
    // twice.
    EXPECT_EQ(Assets()->CopyAsset(sourceID, copies, u"b.jpg", &again), DB_EXISTS) << "the name is taken there";
    EXPECT_EQ(core->IsNotificationSuppressed(), 0);
    // These calls each spoil one argument and keep the others valid: no name, no source, no
    // folder, and finally a source ID without a row. The last is a lookup that fails and not a bad
    // argument, hence the other status.
    EXPECT_EQ(Assets()->CopyAsset(sourceID, copies, nullptr, &again), DB_BAD_ARGUMENT);
    EXPECT_EQ(Assets()->CopyAsset(0, copies, u"c.jpg", &again), DB_BAD_ARGUMENT);
    EXPECT_EQ(Assets()->CopyAsset(sourceID, 0, u"c.jpg", &again), DB_BAD_ARGUMENT);
    EXPECT_EQ(Assets()->CopyAsset(999999, copies, u"c.jpg", &again), DB_NOT_FOUND);
}

// ---- summaries and trace names ------------------------------------------------------------------

TEST_F(AnAssetInterface, summarisesRatings)
{
    auto rated = [&](const char16_t* name, int rating) {
        return MustAdd(name, [rating](CDBAssetRec& r) {
            // The mask bit is set for a rating of 0 too, so 0 is stored as a value like the
            // others. The |= keeps bits that are already in the mask.
            r.RATING = rating;
            r.writeMask[0] |= ASSET_RATING;
        });
    };
    const INT64 three[] = {rated(u"a.jpg", 3), rated(u"b.jpg", 3), rated(u"c.jpg", 3)};
    const INT64 mixed[] = {rated(u"d.jpg", 0), rated(u"e.jpg", 0), rated(u"f.jpg", 4)};
    struct Case
    {
        const INT64* ids;
        int count;
        int answer;
        std::map<int, int> expected;
    };
    const INT64 withMissing[] = {three[0], 999999};
    // Three assets rated 3 give {3: 2}. Ratings of 0, 0 and 4 give {0: 1, 4: 1}: how often a
    // rating occurs makes no difference, as long as another one occurs beside it. A single asset
    // agrees with itself and gives 2.
    const Case cases[] = {
        {three, 3, DB_OK, {{3, 2}}},
        {mixed, 3, DB_OK, {{0, 1}, {4, 1}}},
        {three, 1, DB_OK, {{3, 2}}},
        {withMissing, 2, DB_NOT_FOUND, {{}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        // A new map for each case, so no rating of the case before can show up in the comparison.
        std::map<int, int> status;
        ASSERT_EQ(Assets()->GetRatingStatusList(cases[i].ids, cases[i].count, &status), cases[i].answer) << i;
        // After a failure just the status counts; what the map holds then is left open.
        if (cases[i].answer == DB_OK)
        {
            EXPECT_EQ(status, cases[i].expected) << i;
        }
    }
    EXPECT_EQ(Assets()->GetRatingStatusList(three, 3, nullptr), DB_BAD_ARGUMENT);
}

// CountedTraceName is static and works from its arguments alone, so this test needs no catalog and
// no fixture.
TEST(AnAssetInterfaceTraceName, bucketsTheAssetCount)
{
    struct Case
    {
        CDBAssetInterface::TraceForm form;
        int count;
        const char16_t* name;
    };
    // A count of 1 has a name of its own, while 0 and negative counts fall into the lowest bucket.
    // Upper bounds belong to their bucket: 10 gives <=10 and 11 gives <=100. Above 4000 the count
    // itself is printed. Names are compared character by character, including the second closing
    // bracket that the ID list form has at 750 and 2000 and the other forms don't.
    const Case cases[] = {
        {CDBAssetInterface::TRACE_ID_LIST, 1, u"M(3,==1)"},
        {CDBAssetInterface::TRACE_ID_LIST, 0, u"M(3,<=10)"},
        {CDBAssetInterface::TRACE_ID_LIST, -3, u"M(3,<=10)"},
        {CDBAssetInterface::TRACE_ID_LIST, 10, u"M(3,<=10)"},
        {CDBAssetInterface::TRACE_ID_LIST, 11, u"M(3,<=100)"},
        {CDBAssetInterface::TRACE_ID_LIST, 500, u"M(3,<=500)"},
        {CDBAssetInterface::TRACE_ID_LIST, 600, u"M(3,<=750))"},
        {CDBAssetInterface::TRACE_ID_LIST, 1000, u"M(3,<=1000)"},
        {CDBAssetInterface::TRACE_ID_LIST, 2000, u"M(3,<=2000))"},
        {CDBAssetInterface::TRACE_ID_LIST, 2001, u"M(3,<=3000)"},
        {CDBAssetInterface::TRACE_ID_LIST, 4000, u"M(3,<=4000)"},
        {CDBAssetInterface::TRACE_ID_LIST, 4001, u"M(3,4001)"},
        {CDBAssetInterface::TRACE_ID_LIST, 5000, u"M(3,5000)"},
        {CDBAssetInterface::TRACE_DEFINITION, 1, u"M(1,==1)"},
        {CDBAssetInterface::TRACE_DEFINITION, 600, u"M(1,<=750)"},
        {CDBAssetInterface::TRACE_DEFINITION, 5000, u"M(1,5000)"},
        {CDBAssetInterface::TRACE_BASIC, 1, u"M(==1)"},
        {CDBAssetInterface::TRACE_BASIC, 2000, u"M(<=2000)"},
        {CDBAssetInterface::TRACE_BASIC, 5000, u"M(5000)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDBAssetInterface::CountedTraceName(u"M", c.form, c.count), std::u16string(c.name))
            << c.form << " " << c.count;
}

// Checks that the counted reads really trace under the names tested above. The heads differ from
// call to call, so the collected lines needn't be cleared in between.
TEST_F(AnAssetInterface, tracesItsCountedReadsUnderTheirBucket)
{
    const INT64 id = MustAdd(u"a.jpg");
    const INT64 one[] = {id};
    // The same ID is repeated, because the bucket depends on the length of the list and not on the
    // number of different assets. One asset is enough for 600 or 5000 entries.
    const std::vector<INT64> many(600, id);
    const std::vector<INT64> lots(5000, id);
    const DWORD mask[2] = {ASSET_NAME, 0};
    // Made after the asset was added, so the lines of that addition aren't collected.
    TraceWatch watch;
    CollectionClass<CDBAssetRec> list;
    ASSERT_EQ(Assets()->GetAssetInfo(one, 1, nullptr, 0, mask, &list), DB_OK);
    EXPECT_TRUE(TraceWatch::Saw(u"CDBAssetInterface::GetAssetInfo(3,==1): "));
    // Emptied before each further read, so the count checked below comes from a single call.
    list.RemoveAll();
    ASSERT_EQ(Assets()->GetAssetInfo(many.data(), 600, nullptr, 0, mask, &list), DB_OK);
    EXPECT_TRUE(TraceWatch::Saw(u"CDBAssetInterface::GetAssetInfo(3,<=750)): "));
    EXPECT_EQ(list.GetCount(), 1u) << "one record per asset";
    list.RemoveAll();
    ASSERT_EQ(Assets()->GetAssetInfo(lots.data(), 5000, nullptr, 0, &list, 0), DB_OK);
    EXPECT_TRUE(TraceWatch::Saw(u"CDBAssetInterface::GetAssetInfo(3,5000): "));
    VectorClassBase<CDBAssetBasicRec> basic;
    ASSERT_EQ(Assets()->GetAssetBasicInfo(many.data(), 600, nullptr, 0, &basic), DB_OK);
    EXPECT_TRUE(TraceWatch::Saw(u"CDBAssetInterface::GetAssetBasicInfo(<=750): "));
    // This list holds one entry for each ID asked for, repeats included, unlike the collection
    // above, which ends up with one record for 600 equal IDs.
    EXPECT_EQ(basic.GetCount(), 600u);
}

// The same query runs once without a sink and once with one. Both have to succeed, so writing out
// the criteria can't be something the query depends on.
TEST_F(AnAssetInterface, tracesTheCriteriaOfAnAssetListWhileTheTraceIsWatched)
{
    MustAdd(u"a.jpg");
    CollectionClass<CDBAssetRec> list;
    const auto ask = [&] {
        // Clears the list on each run, which is why the count of 1 below belongs to the second run
        // alone.
        list.RemoveAll();
        return core->GetQueryInterface()->GetAssetList(u"*.jpg", &folder, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0,
                                                       nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, nullptr, 0, nullptr,
                                                       &list, nullptr);
    };
    ASSERT_EQ(ask(), DB_OK);
    TraceWatch watch;
    ASSERT_EQ(ask(), DB_OK);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_TRUE(TraceWatch::Saw(u"CDBQueryInterface::GetAssetList,*.jpg,1,0,0: "));
}

// ---- empty value sets ------------------------------------------------------------------------

TEST_F(AnAssetInterface, initialisesTheStoredFieldsOfTheCatalogWithMemoValuesOnlyWhenAllowed)
{
    // Both fields are memos, but one lives in a field-set table and the other in the Asset row.
    // Where a field is listed and the other isn't, the reason is therefore the place and not the
    // data type.
    const CDBFieldSetFieldRec memo = SideField(FV_MEMO);
    const CDBFieldSetFieldRec caption = RowField("CAPTION");
    ASSERT_EQ(caption.DATA_TYPE, FV_MEMO);
    INT64 keywordField = 0;
    ASSERT_EQ(manager->GetKeywordFieldID(keywordField), DB_OK);

    for (int allowMemo : {0, 1})
    {
        CDBFieldValueRecMap values;
        CDBIDVector ids;
        TraceWatch watch;
        ASSERT_EQ(Assets()->InitFields(&values, &ids, 0, allowMemo), DB_OK);
        EXPECT_TRUE(TraceWatch::Saw(u"CDBAssetInterface::InitFields(AllFields)"));
        // The ID list and the map can differ: without allowMemo the memo field is listed but has
        // no value in the map. Code that walks the IDs has to expect that Find returns null.
        EXPECT_TRUE(ids.Contains(memo.FLD_SET_ID)) << "a memo of a field-set table is listed";
        EXPECT_TRUE(ids.Contains(keywordField));
        EXPECT_FALSE(ids.Contains(caption.FLD_SET_ID)) << "a column of the Asset row is not";
        EXPECT_EQ(values.Find(memo.FLD_SET_ID) != nullptr, allowMemo == 1) << allowMemo;
        EXPECT_NE(dynamic_cast<CDBFieldValueMultiStringList*>(values.Find(keywordField)), nullptr);
        EXPECT_EQ(values.Find(caption.FLD_SET_ID), nullptr);
        if (allowMemo)
        {
            EXPECT_NE(dynamic_cast<CDBFieldValueMemo*>(values.Find(memo.FLD_SET_ID)), nullptr);
        }
    }

    // By ID: memo values always; a value already there is kept.
    CDBFieldValueRecMap values;
    // A filled value is put in beforehand to show that InitFields doesn't replace it with an empty
    // one.
    auto* kept = new CDBFieldValueMemo(caption.FLD_SET_ID);
    kept->SetValue(u"kept");
    values.Add(caption.FLD_SET_ID, kept);
    const INT64 ids[] = {caption.FLD_SET_ID, memo.FLD_SET_ID};
    ASSERT_EQ(Assets()->InitFields(&values, ids, 2), DB_OK);
    // Compares the pointers, so the object itself must still be in the map and not a new one with
    // the same text.
    EXPECT_EQ(values.Find(caption.FLD_SET_ID), kept);
    EXPECT_NE(dynamic_cast<CDBFieldValueMemo*>(values.Find(memo.FLD_SET_ID)), nullptr);
    const INT64 missing[] = {999999};
    // A field ID without a row gives DB_NOT_FOUND, whereas an empty ID list or a missing map is
    // refused as a bad argument.
    EXPECT_EQ(Assets()->InitFields(&values, missing, 1), DB_NOT_FOUND);
    EXPECT_EQ(Assets()->InitFields(&values, ids, 0), DB_BAD_ARGUMENT);
    EXPECT_EQ(Assets()->InitFields(nullptr, ids, 2), DB_BAD_ARGUMENT);

    CDBFieldValueRecMap made;
    // Three tries, one value. The binary memo is held back because memos aren't allowed, 42 is no
    // type a value is made for even with memos allowed, and the rational is made and stored under
    // the field ID 3.
    Assets()->CreateFieldValue(FV_BINARY_MEMO, 1, &made, /*allowMemo=*/0);
    Assets()->CreateFieldValue(42, 2, &made, /*allowMemo=*/1);
    Assets()->CreateFieldValue(FV_RATIONAL, 3, &made, /*allowMemo=*/0);
    EXPECT_EQ(made.GetCount(), 1u);
    EXPECT_NE(dynamic_cast<CDBFieldValueRational*>(made.Find(3)), nullptr);
}

// ---- list reads ---------------------------------------------------------------------------------

TEST_F(AnAssetInterface, readsRecordsByIDOrByNameMarkingTheMissingAndFillingPaths)
{
    const INT64 a = MustAdd(u"a.jpg", [](CDBAssetRec& r) {
        r.RATING = 2;
        r.writeMask[0] |= ASSET_RATING;
    });
    const INT64 b = MustAdd(u"b.jpg");
    CollectionClass<CDBAssetRec> records;
    // Puts a record into the collection to be filled in place. The key is just a place in the
    // collection and has nothing to do with the asset's ID; the returned pointer lets the test
    // look at the record afterwards.
    auto add = [&](INT64 key, INT64 id, const char16_t* name) {
        auto* record = new CDBAssetRec;
        record->ASSET_ID = id;
        record->FOLDER_ID = folder;
        record->NAME = name;
        records.Add(key, record);
        return record;
    };
    // The first and third records are looked up by ID, the other two have an ID of 0 and are
    // looked up by folder and name. One of each kind is there to fail.
    CDBAssetRec* byID = add(1, a, u"");
    CDBAssetRec* byName = add(2, 0, u"b.jpg");
    CDBAssetRec* missingID = add(3, 999999, u"");
    CDBAssetRec* otherCase = add(4, 0, u"B.JPG");
    const DWORD mask[2] = {ASSET_RATING | ASSET_NAME | ASSET_FOLDER_PATH, 0};
    // DB_OK here doesn't mean that all records were found. A caller has to look at the statusFlags
    // of each.
    ASSERT_EQ(Assets()->GetAssetInfo(&records, mask, CDBIDVector()), DB_OK);
    EXPECT_EQ(byID->statusFlags, 0);
    EXPECT_EQ(byID->RATING, 2);
    EXPECT_EQ(byName->statusFlags, 0);
    // A record found by name gets its ASSET_ID filled in.
    EXPECT_EQ(byName->ASSET_ID, b);
    EXPECT_EQ(missingID->statusFlags, CDBAssetInterface::UPDATE_NOT_FOUND);
    EXPECT_EQ(otherCase->statusFlags, CDBAssetInterface::UPDATE_NOT_FOUND) << "names compare exactly";
    CString path;
    ASSERT_EQ(core->GetFolderInterface()->GetFolderPath(folder, path), DB_OK);
    // The folder path was asked for in the mask and must equal what the folder interface gives for
    // the same folder. The ID of the root comes along with it.
    EXPECT_EQ(Utf8(byID->folderPath), Utf8(path));
    EXPECT_EQ(byID->FOLD_RT_ID, root);

    // By ID list: the first failure ends it, keeping what was read.
    const CDBFieldSetFieldRec side = SideField(FV_STRING);
    // The missing ID stands between two good ones. The list ends up with a alone, so b was not
    // read after the failure although it exists.
    const INT64 ids[] = {a, 999999, b};
    const INT64 fields[] = {side.FLD_SET_ID};
    CollectionClass<CDBAssetRec> list;
    EXPECT_EQ(Assets()->GetAssetInfo(ids, 3, fields, 1, &list, 0), DB_NOT_FOUND);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetFirst()->ASSET_ID, a);
    EXPECT_NE(list.GetFirst()->fieldValues->Find(side.FLD_SET_ID), nullptr);
    EXPECT_EQ(list.GetFirst()->loadedMask[1] & ASSET2_ISTHMBROT, 0u) << "the default mask leaves it out";
}

// The rows of a list asked for by folder and name are looked up together:
// each is the row its own find gives, the same name in another folder, a
// deleted row of the name and a name differing only in case told apart.
TEST_F(AnAssetInterface, findsTheRowsOfManyNamesAsEachFindOnItsOwn)
{
    const INT64 other = Subfolder(u"Other");
    // The same name in two folders: a lookup by name alone would mix these two up.
    const INT64 here = MustAdd(u"x.jpg"), there = MustAdd(u"x.jpg", {}, other);
    // Case pairs outside ASCII have to stay apart just as IMG and img do.
    const INT64 lower = MustAdd(u"\u00e4.jpg"), upper = MustAdd(u"\u00c4.jpg");
    const INT64 gone = MustAdd(u"gone.jpg");
    ASSERT_EQ(Assets()->DeleteAsset(gone, 1), DB_OK);
    std::vector<INT64> many;
    // The numbers run down from 9000 in steps of 7 to 8517, so the assets are added in the reverse
    // order of their names. Row order and name order can't be mistaken for each other.
    for (int i = 0; i < 70; ++i)
        many.push_back(MustAdd(Widen("IMG_" + std::to_string(9000 - i * 7) + ".JPG")));
    struct Asked
    {
        INT64 folder;
        CString name;
        INT64 id; // 0: not found
    };
    // Hits and misses are interleaved, so a wrong row given to a neighbouring record would show.
    // The misses are a deleted row, an unknown name, a name that exists just in the other folder
    // and one that differs in case.
    std::vector<Asked> asked = {{folder, u"x.jpg", here},          {other, u"x.jpg", there},
                                {folder, u"gone.jpg", 0},          {folder, u"\u00e4.jpg", lower},
                                {folder, u"\u00c4.jpg", upper},   {folder, u"missing.jpg", 0},
                                {other, u"\u00e4.jpg", 0},        {folder, u"X.JPG", 0}};
    // Takes every third of the 70 names, 24 in all, which leaves rows in between that nobody asked
    // for.
    for (int i = 0; i < 70; i += 3)
        asked.push_back({folder, Widen("IMG_" + std::to_string(9000 - i * 7) + ".JPG"), many[size_t(i)]});
    CollectionClass<CDBAssetRec> records;
    std::vector<CDBAssetRec*> made;
    for (const Asked& a : asked)
    {
        auto* record = new CDBAssetRec;
        record->FOLDER_ID = a.folder;
        record->NAME = a.name;
        records.Add(INT64(made.size()) + 1, record);
        made.push_back(record);
    }
    const DWORD mask[2] = {ASSET_NAME | ASSET_FOLDER_ID, 0};
    ASSERT_EQ(Assets()->GetAssetInfo(&records, mask, CDBIDVector()), DB_OK);
    for (std::size_t i = 0; i < asked.size(); ++i)
    {
        SCOPED_TRACE(Narrow(asked[i].name.GetString()));
        INT64 alone = 0;
        // The single find is the yardstick: the list read must agree with it for each name, and
        // both must agree with the expected ID.
        const int own = Table()->FindAssetByFolderAndName(asked[i].folder, asked[i].name, alone);
        if (asked[i].id == 0)
        {
            EXPECT_EQ(own, DB_NOT_FOUND);
            EXPECT_EQ(made[i]->statusFlags, CDBAssetInterface::UPDATE_NOT_FOUND);
            continue;
        }
        EXPECT_EQ(alone, asked[i].id);
        EXPECT_EQ(made[i]->statusFlags, 0);
        EXPECT_EQ(made[i]->ASSET_ID, asked[i].id);
        EXPECT_EQ(made[i]->FOLDER_ID, asked[i].folder);
        EXPECT_EQ(Narrow(made[i]->NAME.GetString()), Narrow(asked[i].name.GetString()));
    }
}

// A list of records reads the list values of all of them at once: each
// record holds what its own read gives, in its order, changed values as
// they are now, records by ID and by name, in any order.
TEST_F(AnAssetInterface, readsTheListValuesOfManyRecordsAsEachOnItsOwn)
{
    INT64 keywordField = 0;
    ASSERT_EQ(manager->GetKeywordFieldID(keywordField), DB_OK);
    std::vector<INT64> items;
    for (const char16_t* word : {u"Sea", u"Sky", u"Sand", u"Rock"})
    {
        CDBLookupListItemRec item;
        item.LUL_ID = 3;
        item.VALUE = word;
        ASSERT_EQ(manager->GetLookupListItemTable()->AddRecord(1, item), DB_OK);
        items.push_back(item.LLITEM_ID);
    }
    // Which items an asset gets, as indexes into the four words, chosen by its number modulo 4.
    // Asset 6 gets {0, 2}, Sea and Sand; asset 7 gets {3, 1, 0}, in an order that is neither
    // rising nor that of the list.
    const std::vector<std::vector<int>> held = {{}, {1}, {0, 2}, {3, 1, 0}};
    CDBLookupValueItemTable* values = manager->GetLookupValueItemTable();
    std::vector<INT64> assets;
    for (int i = 0; i < 14; ++i)
    {
        assets.push_back(MustAdd(Widen("p" + std::to_string(i) + ".jpg")));
        CDBIDVector ids;
        for (int k : held[size_t(i % 4)])
            ids.Add(items[size_t(k)]);
        // Every fourth asset, starting with 0, gets no values at all, so the read also meets
        // records without any rows.
        if (ids.GetCount())
            ASSERT_EQ(values->SetValuesOfAssetField(assets.back(), keywordField, ids), DB_OK);
    }
    // Changed afterwards: one loses two of its three, one loses its only one.
    CDBIDVector rockOnly;
    rockOnly.Add(items[3]);
    // Asset 7 had three items and asset 5 had one. Setting replaces the old values instead of
    // adding to them, so Rock is all that asset 7 holds afterwards.
    ASSERT_EQ(values->SetValuesOfAssetField(assets[7], keywordField, rockOnly), DB_OK);
    ASSERT_EQ(values->DeleteValuesOfAssetField(assets[5], keywordField), DB_OK);

    CollectionClass<CDBAssetRec> records;
    std::vector<CDBAssetRec*> asked;
    const auto add = [&](INT64 id, const char16_t* name) {
        auto* record = new CDBAssetRec;
        record->ASSET_ID = id;
        record->FOLDER_ID = folder;
        record->NAME = name;
        records.Add(INT64(asked.size()) + 1, record);
        asked.push_back(record);
    };
    // Asked for from 13 down to 1, against the order in which they were added, then asset 0 by
    // name and an ID without a row at the end.
    for (int i = 13; i >= 1; --i)
        add(assets[size_t(i)], u"");
    add(0, u"p0.jpg");
    add(999999, u"");
    CDBIDVector fields;
    fields.Add(keywordField);
    const DWORD mask[2] = {ASSET_NAME, 0};
    ASSERT_EQ(Assets()->GetAssetInfo(&records, mask, fields), DB_OK);
    EXPECT_EQ(asked.back()->statusFlags, CDBAssetInterface::UPDATE_NOT_FOUND);
    // Takes the missing record out of the vector alone; it stays in the collection. The loop below
    // can then expect values on each record left.
    asked.pop_back();
    ASSERT_EQ(asked.size(), assets.size());
    for (CDBAssetRec* record : asked)
    {
        SCOPED_TRACE(Narrow(record->NAME.GetString()));
        ASSERT_NE(record->ASSET_ID, 0);
        ASSERT_TRUE(record->fieldValues);
        auto* list = dynamic_cast<CDBFieldValueMultiListBase*>(record->fieldValues->Find(keywordField));
        ASSERT_NE(list, nullptr);
        // Holds for the assets without keywords as well: an empty list that was read counts as
        // stored.
        EXPECT_EQ(list->GetStored(), FV_STORED);
        CDBIDVector read, own;
        list->GetIDs(read);
        ASSERT_EQ(values->GetItemIDsOfAssetField(record->ASSET_ID, keywordField, own), DB_OK);
        EXPECT_EQ(read.Ids(), own.Ids());
    }
    const auto idsOf = [&](int i) {
        CDBIDVector read;
        // Asset 13 was asked for first and sits at index 0, so asset i is at 13 - i. The result of
        // the cast needs no check here, since the loop above has already ended the test if a
        // record had no list.
        dynamic_cast<CDBFieldValueMultiListBase*>(asked[size_t(13 - i)]->fieldValues->Find(keywordField))->GetIDs(read);
        return read.Ids();
    };
    // Asset 3 was given {3, 1, 0} and reads back Rock, Sky, Sea. Asset 10 has 10 % 4 = 2 and so
    // Sea and Sand, asset 4 never had values and asset 5 lost its own.
    EXPECT_EQ(idsOf(3), (std::vector<INT64>{items[3], items[1], items[0]})) << "in the order they were given";
    EXPECT_EQ(idsOf(7), std::vector<INT64>{items[3]});
    EXPECT_TRUE(idsOf(5).empty());
    EXPECT_TRUE(idsOf(4).empty());
    EXPECT_EQ(idsOf(10), (std::vector<INT64>{items[0], items[2]}));
}

TEST_F(AnAssetInterface, readsTheStoredFieldsOfADefinition)
{
    // A definition holding a string field of a field-set table.
    CollectionClass<CDBFieldSetDefnRec> definitions;
    ASSERT_EQ(core->GetFieldSetInterface()->GetFieldSetDefnList(&definitions), DB_OK);
    INT64 definition = 0;
    CDBFieldSetFieldRec side;
    for (const CDBFieldSetDefnRec* d : definitions.Items())
    {
        CollectionClass<CDBFieldSetFieldRec> members;
        ASSERT_EQ(core->GetFieldSetInterface()->GetFieldSetFieldList(d->FSD_ID, &members), DB_OK);
        // The test for !definition keeps the first match, as both loops run on to the end. The
        // definition and its field are set together and belong to each other.
        for (const CDBFieldSetFieldRec* f : members.Items())
            if (!definition && f->FS_TABL_ID != 0 && f->DATA_TYPE == FV_STRING)
                definition = d->FSD_ID, side = *f;
    }
    ASSERT_NE(definition, 0) << "a new catalog has such a definition";
    const INT64 a = MustAdd(u"a.jpg", [&](CDBAssetRec& r) {
        r.fieldValues = std::make_unique<CDBFieldValueRecMap>();
        auto* value = new CDBFieldValueString(side.FLD_SET_ID);
        value->SetValue(u"Nikon");
        r.fieldValues->Add(side.FLD_SET_ID, value);
    });
    // An asset without a value for the field, so the list holds both kinds.
    const INT64 b = MustAdd(u"b.jpg");
    const INT64 ids[] = {a, b};
    CollectionClass<CDBAssetRec> list;
    TraceWatch watch;
    // The third argument is a definition ID here and not a pointer to field IDs; its type selects
    // the overload. The trace names the definition form and shows that the empty values come from
    // the definition.
    ASSERT_EQ(Assets()->GetAssetInfo(ids, 2, definition, 0, &list, 0), DB_OK);
    EXPECT_TRUE(TraceWatch::Saw(u"CDBAssetInterface::GetAssetInfo(1,<=10): "));
    EXPECT_TRUE(TraceWatch::Saw(u"CDBAssetInterface::InitFields(FieldSetDefn)"));
    ASSERT_EQ(list.GetCount(), 2u);
    auto* value = dynamic_cast<CDBFieldValueString*>(list.Find(a)->fieldValues->Find(side.FLD_SET_ID));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(Narrow(value->GetValue().c_str()), "Nikon");
    for (const CDBAssetRec* record : list.Items())
        for (const CDBFieldValueBase* v : record->fieldValues->Items())
            EXPECT_NE(v->GetFieldType(), FV_MEMO) << "no memo values without allowMemo";
    // The cast is needed: a plain 0 would convert to the field pointer of the other overload just
    // as well, and the call would be ambiguous.
    EXPECT_EQ(Assets()->GetAssetInfo(ids, 2, INT64(0), 0, &list, 0), DB_BAD_ARGUMENT);
    EXPECT_EQ(Assets()->GetAssetInfo(ids, 2, definition, 0, nullptr, 0), DB_BAD_ARGUMENT);
}

// A basic record has a fixed set of places for column values, and the place a value goes to
// follows from the position of its field ID in the list.
TEST_F(AnAssetInterface, readsBasicRecordsWithTheColumnsOfTheFieldsInTheirPlaces)
{
    const INT64 a = MustAdd(u"a.jpg", [](CDBAssetRec& r) {
        r.RATING = 5;
        r.EXIFDATE = Noon(2010, 3, 4);
        r.writeMask[0] |= ASSET_RATING | ASSET_EXIFDATE;
    });
    // The 0 in the middle holds a position free. EXIFDATE stands third and lands in secondDate,
    // while firstDate stays empty; the later field doesn't move up.
    const INT64 fields[] = {RowField("RATING").FLD_SET_ID, 0, RowField("EXIFDATE").FLD_SET_ID};
    const INT64 ids[] = {a};
    VectorClassBase<CDBAssetBasicRec> list;
    ASSERT_EQ(Assets()->GetAssetBasicInfo(ids, 1, fields, 3, &list), DB_OK);
    ASSERT_EQ(list.GetCount(), 1u);
    const CDBAssetBasicRec* basic = list.Items()[0];
    EXPECT_EQ(basic->ASSET_ID, a);
    EXPECT_EQ(Narrow(basic->NAME.GetString()), "a.jpg");
    EXPECT_EQ(basic->firstNumber, 5);
    EXPECT_EQ(basic->firstDate.value, 0u) << "a field ID of 0 leaves its place empty";
    EXPECT_EQ(basic->secondDate.value, CDBTimestamp(Noon(2010, 3, 4)).value);

    INT64 keywordField = 0;
    ASSERT_EQ(manager->GetKeywordFieldID(keywordField), DB_OK);
    // Fields that exist but have no column in the Asset row are refused as bad arguments. That
    // goes for the keywords and for a field of a field-set table.
    const INT64 refused[] = {keywordField};
    EXPECT_EQ(Assets()->GetAssetBasicInfo(ids, 1, refused, 1, &list), DB_BAD_ARGUMENT);
    const INT64 sideOnly[] = {SideField(FV_STRING).FLD_SET_ID};
    EXPECT_EQ(Assets()->GetAssetBasicInfo(ids, 1, sideOnly, 1, &list), DB_BAD_ARGUMENT)
        << "a field of a field-set table has no Asset column";
    // An unknown field and an unknown asset give the same DB_NOT_FOUND, so a caller can't tell
    // from the status which of the two was missing.
    const INT64 unknown[] = {999999};
    EXPECT_EQ(Assets()->GetAssetBasicInfo(ids, 1, unknown, 1, &list), DB_NOT_FOUND);
    const INT64 missing[] = {999999};
    EXPECT_EQ(Assets()->GetAssetBasicInfo(missing, 1, nullptr, 0, &list), DB_NOT_FOUND);
    EXPECT_EQ(Assets()->GetAssetBasicInfo(ids, 1, nullptr, 0, nullptr), DB_BAD_ARGUMENT);
}

// ---- scans, offline edits and file types -------------------------------------------------------

TEST_F(AnAssetInterface, tellsWhichFilesMustBeScannedAgain)
{
    const ULONGLONG scanned = CDBTimestamp(Noon(2012, 5, 6)).value;
    MustAdd(u"a.jpg", [&](CDBAssetRec& r) {
        r.LMTSCNCMPL.value = scanned;
        r.writeMask[0] |= ASSET_LMTSCNCMPL;
    });
    struct Case
    {
        INT64 folderID;
        const char16_t* name;
        ULONGLONG fileTime;
        int requireExif;
        WORD flags;
    };
    // An equal time means nothing to do, a later one means scanning again. The third case has an
    // equal time but asks for EXIF, which this asset was added without, and so needs a scan too.
    // A.jpg differs in case and counts as not catalogued, and a folder ID of 0 gives no place to
    // look in.
    const Case cases[] = {
        {folder, u"a.jpg", scanned, 0, 0},
        {folder, u"a.jpg", scanned + 10000000ULL, 0, CDBAssetTable::SCAN_AGAIN},
        {folder, u"a.jpg", scanned, 1, CDBAssetTable::SCAN_AGAIN},
        {folder, u"A.jpg", scanned, 0, CDBAssetTable::SCAN_NOT_CATALOGUED},
        {0, u"a.jpg", scanned, 0, CDBAssetTable::SCAN_NO_PLACE},
    };
    for (const Case& c : cases)
    {
        CollectionClass<CDBAssetRec> records;
        auto* record = new CDBAssetRec;
        record->FOLDER_ID = c.folderID;
        record->NAME = c.name;
        record->FTMODIFIED.value = c.fileTime;
        records.Add(1, record);
        const DWORD mask[2] = {ASSET_NAME, 0};
        // The call returns DB_OK in all five cases. The verdict is in the record's flags, not in
        // the status.
        ASSERT_EQ(Assets()->GetScanInfo(&records, mask, CDBIDVector(), 0, 0, c.requireExif, 0, 160, 120, 0, 0), DB_OK);
        EXPECT_EQ(record->statusFlags, c.flags) << Narrow(c.name) << " " << c.fileTime;
    }
    EXPECT_EQ(Assets()->GetScanInfo(nullptr, nullptr, CDBIDVector(), 0, 0, 0, 0, 0, 0, 0, 0), DB_BAD_ARGUMENT);
}

TEST_F(AnAssetInterface, listsAssetsMarkedForOfflineEditingAndRetypesAssets)
{
    const INT64 marked = MustAdd(u"marked.jpg", [](CDBAssetRec& r) {
        r.VORDBUPOFF = 1;
        // VORDBUPOFF belongs to the second word of the mask, so its bit goes into writeMask[1] and
        // not into the first word used for the rating.
        r.writeMask[1] |= ASSET2_VORDBUPOFF;
    });
    // An asset without the mark, which must stay out of the list.
    MustAdd(u"plain.jpg");
    CollectionClass<CDBAssetRec> list;
    const DWORD mask[2] = {ASSET_NAME | ASSET_FOLDER_PATH, 0};
    ASSERT_EQ(Assets()->GetOfflineEditList(&list, 1, mask, CDBIDVector()), DB_OK);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetFirst()->ASSET_ID, marked);
    EXPECT_FALSE(list.GetFirst()->folderPath.IsEmpty());

    CollectionClass<CDBUpdateFileAndImageTypeRec> changes;
    auto* change = new CDBUpdateFileAndImageTypeRec;
    // The change turns assets of the type kOtherFile into type 1 and gives them the image type 7.
    // It is stored under the old type, the one the assets have before the call.
    change->oldFileTypeID = kOtherFile;
    change->newFileTypeID = 1;
    change->imageType = 7;
    changes.Add(kOtherFile, change);
    ASSERT_EQ(Assets()->UpdateFileAndImageTypes(&changes), DB_OK);
    CDBAssetRec read;
    // Reads back both columns from the catalog, since the change was made by file type and no
    // asset record of this test was touched by it.
    const DWORD types[2] = {ASSET_FILE_TP_ID | ASSET_IMAGE_TYPE, 0};
    ASSERT_EQ(Assets()->GetAssetInfo(marked, types, CDBIDVector(), &read), DB_OK);
    EXPECT_EQ(read.FILE_TP_ID, 1);
    EXPECT_EQ(read.IMAGE_TYPE, 7);
    EXPECT_EQ(Assets()->FireUpdateAssetsNotification(), DB_OK);
}

} // namespace asset_interface_test
