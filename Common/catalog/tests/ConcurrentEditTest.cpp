// Two connections edit one row at the same moment, each from the same read:
// one edit is written, the other answers 1031, and the row holds the first.
// The writer's record then carries the row's new stamp, so its next edit
// succeeds.
#include "CatalogTestSupport.h"

#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/LookupListTables.h"

#include <functional>
#include <latch>
#include <thread>

namespace concurrent_edit_test {

using namespace cattest;

namespace
{
template <class Rec>
struct Editor
{
    std::function<int(CDBTableManager*, INT64, Rec&)> read;
    std::function<int(CDBTableManager*, Rec&)> edit;
    CString Rec::*text; // the member the edits change
};

// Reads the row by ID through the table's live-ID tag.
template <class Rec, class Table>
int ReadByID(Table* table, INT64 id, Rec& record)
{
    if (const int found = table->SeekLiveID(id); found != DB_OK)
        return found;
    return table->ReadRecord(record);
}

// An edit that waits out a lock the other writer holds for a moment.
template <class Rec>
int EditWhenFree(const Editor<Rec>& editor, CDBTableManager* manager, Rec& record)
{
    int status = DB_LOCKED;
    while (status == DB_LOCKED)
        status = editor.edit(manager, record);
    return status;
}
} // namespace

class ConcurrentEdits : public OpenCatalogTest
{
protected:
    template <class Rec>
    void Race(INT64 id, const Editor<Rec>& editor)
    {
        auto second = Connect("cat");
        ASSERT_NE(second, nullptr);
        CDBTableManager* theirs = second->GetTableManager();
        for (int round = 0; round < 8; ++round)
        {
            SCOPED_TRACE("round " + std::to_string(round));
            Rec mine, other;
            ASSERT_EQ(editor.read(manager, id, mine), DB_OK);
            ASSERT_EQ(editor.read(theirs, id, other), DB_OK);
            mine.*editor.text = Widen("mine " + std::to_string(round));
            other.*editor.text = Widen("theirs " + std::to_string(round));
            int mineStatus = 0, otherStatus = 0;
            std::latch start(2);
            std::thread a([&] {
                start.arrive_and_wait();
                mineStatus = EditWhenFree(editor, manager, mine);
            });
            std::thread b([&] {
                start.arrive_and_wait();
                otherStatus = EditWhenFree(editor, theirs, other);
            });
            a.join();
            b.join();
            const bool mineWon = mineStatus == DB_OK;
            EXPECT_EQ(std::min(mineStatus, otherStatus), DB_OK);
            EXPECT_EQ(std::max(mineStatus, otherStatus), DB_CHANGED);
            Rec now;
            ASSERT_EQ(editor.read(manager, id, now), DB_OK);
            Rec& winner = mineWon ? mine : other;
            EXPECT_EQ(Narrow((now.*editor.text).GetString()), Narrow((winner.*editor.text).GetString()));
            // The same record edited again in a row by its writer.
            winner.*editor.text = u"again";
            EXPECT_EQ(editor.edit(mineWon ? manager : theirs, winner), DB_OK);
            EXPECT_EQ(editor.edit(mineWon ? manager : theirs, winner), DB_OK);
        }
    }
};

TEST_F(ConcurrentEdits, ofAFolderRootWriteOneAndRefuseTheOther)
{
    Race<CDBFolderRootRec>(
        AddRoot(manager, RootRecord(u"/", u"Local", u"A")),
        {[](CDBTableManager* m, INT64 id, CDBFolderRootRec& r) {
             r.FOLD_RT_ID = id;
             return m->GetFolderRootTable()->GetRecord(r);
         },
         [](CDBTableManager* m, CDBFolderRootRec& r) { return m->GetFolderRootTable()->EditRecord(r); },
         &CDBFolderRootRec::VOL_NAME});
}

TEST_F(ConcurrentEdits, ofAFolderWriteOneAndRefuseTheOther)
{
    const INT64 root = AddRoot(manager, RootRecord(u"/", u"Local", u"A"));
    int created = 0;
    INT64 id = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"Photos", 1, 0, created, id, nullptr),
              DB_OK);
    Race<CDBFolderRec>(id,
                       {[](CDBTableManager* m, INT64 folder, CDBFolderRec& r) {
                            r.FOLDER_ID = folder;
                            return m->GetFolderTable()->GetRecord(r);
                        },
                        [](CDBTableManager* m, CDBFolderRec& r) { return m->GetFolderTable()->EditRecord(r); },
                        &CDBFolderRec::NAME});
}

TEST_F(ConcurrentEdits, ofAFileTypeAndAnAssetTypeWriteOneAndRefuseTheOther)
{
    Race<CDBFileTypeRec>(1, {[](CDBTableManager* m, INT64 id, CDBFileTypeRec& r) {
                                 return ReadByID(m->GetFileTypeTable(), id, r);
                             },
                             [](CDBTableManager* m, CDBFileTypeRec& r) { return m->GetFileTypeTable()->EditRecord(r); },
                             &CDBFileTypeRec::EXT_LIST});
    Race<CDBAssetTypeRec>(1, {[](CDBTableManager* m, INT64 id, CDBAssetTypeRec& r) {
                                  return ReadByID(m->GetAssetTypeTable(), id, r);
                              },
                              [](CDBTableManager* m, CDBAssetTypeRec& r) {
                                  return m->GetAssetTypeTable()->EditRecord(r);
                              },
                              &CDBAssetTypeRec::DESCR});
}

TEST_F(ConcurrentEdits, ofAListAndAnItemWriteOneAndRefuseTheOther)
{
    CDBLookupListRec keywords;
    ASSERT_EQ(manager->GetLookupListTable()->GetListByName(u"Keyword", keywords), DB_OK);
    CDBLookupListItemRec item;
    item.LUL_ID = keywords.LUL_ID;
    item.VALUE = u"Sea";
    ASSERT_EQ(manager->GetLookupListItemTable()->AddRecord(1, item), DB_OK);
    Race<CDBLookupListItemRec>(item.LLITEM_ID,
                               {[](CDBTableManager* m, INT64 id, CDBLookupListItemRec& r) {
                                    return m->GetLookupListItemTable()->GetItemByID(id, r);
                                },
                                [](CDBTableManager* m, CDBLookupListItemRec& r) {
                                    return m->GetLookupListItemTable()->EditRecord(r);
                                },
                                &CDBLookupListItemRec::VALUE});
    Race<CDBLookupListRec>(keywords.LUL_ID,
                           {[](CDBTableManager* m, INT64 id, CDBLookupListRec& r) {
                                return m->GetLookupListTable()->GetRecordByID(id, r);
                            },
                            [](CDBTableManager* m, CDBLookupListRec& r) {
                                return m->GetLookupListTable()->EditRecord(r);
                            },
                            &CDBLookupListRec::VALUE_NAME});
}

} // namespace concurrent_edit_test
