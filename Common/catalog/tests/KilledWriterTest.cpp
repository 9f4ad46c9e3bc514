// A writer process adds assets (each with a side value, keywords and a
// thumbnail), categories and assignments, and every few rounds packs,
// reindexes or compacts every table. It reports each row the moment its add
// answered 1013, and each table a maintenance run reaches. It is killed
// with SIGKILL at a random report, fifty times over on one catalog; after
// each kill the catalog opens (repairing what it must) with every reported
// row exactly once.
#include "CatalogTestSupport.h"

#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/ThumbTables.h"
#include "Common/foundation/ProgressWindow.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"

#include <csignal>
#include <map>
#include <random>
#include <sys/wait.h>

namespace killed_writer_test {

using namespace cattest;

namespace
{
enum Kind : INT64
{
    REPORT_STEP = 0, // a table reached by a maintenance run
    REPORT_ASSET = 1,
    REPORT_CATEGORY = 2,
    REPORT_JOIN = 3,
};
struct Report
{
    INT64 kind = 0;
    INT64 id = 0;
};

int reportFd = -1;
void Send(Kind kind, INT64 id)
{
    const Report report{kind, id};
    if (::write(reportFd, &report, sizeof report) != ssize_t(sizeof report))
        ::_exit(13);
}

// Reports every line of a maintenance run as a step.
class StepReporter : public IProgress
{
public:
    void Begin(LPCWSTR, int, int, int, LPCWSTR, BOOL) override {}
    BOOL SetMessage(LPCWSTR) override { return Send(REPORT_STEP, 0), TRUE; }
    BOOL SetMessageAndStep(LPCWSTR text, int) override { return SetMessage(text); }
    BOOL Step(int) override { return TRUE; }
    BOOL SetPosition(int) override { return TRUE; }
    double GetFraction() override { return 0; }
    BOOL IsCancelled() override { return FALSE; }
    void Show() override {}
    void Hide() override {}
    BOOL Complete() override { return TRUE; }
};

// The writer: runs until it is killed; exits with a code above 0 when a
// step fails.
[[noreturn]] void RunWriter(const std::string& folder, INT64 photos, int trial)
{
    CDBConnectionCore core;
    if (core.Connect(Widen(folder).GetString(), 0) != DB_OK)
        ::_exit(10);
    CDBTableManager* m = core.GetTableManager();
    CDBFieldSetFieldRec text;
    {
        CollectionClass<CDBFieldSetFieldRec> fields;
        if (m->GetFieldSetFieldTable()->GetRecordList(fields) != DB_OK)
            ::_exit(11);
        for (auto* f : fields.Items())
            if (f->FS_TABL_ID != 0 && f->DATA_TYPE == FV_STRING)
                text = *f;
    }
    INT64 keywordField = 0;
    if (m->GetKeywordFieldID(keywordField) != DB_OK)
        ::_exit(12);
    StepReporter steps;
    for (int i = 0;; ++i)
    {
        const std::string stem = "t" + std::to_string(trial) + "_" + std::to_string(i);
        INT64 keyword = 0;
        if (m->GetLookupListItemTable()->FindItemByValue(3, Widen("word" + std::to_string(i % 4)), keyword) != DB_OK)
        {
            CDBLookupListItemRec item;
            item.LUL_ID = 3;
            item.VALUE = Widen("word" + std::to_string(i % 4));
            if (m->GetLookupListItemTable()->AddRecord(1, item) != DB_OK)
                ::_exit(20);
            keyword = item.LLITEM_ID;
        }
        CDBAssetRec record;
        record.FOLDER_ID = photos;
        record.FILE_TP_ID = 2;
        record.NAME = Widen(stem + ".jpg");
        record.NOTES = Widen("notes of " + stem);
        record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME | ASSET_NOTES;
        record.fieldValues = std::make_unique<CDBFieldValueRecMap>();
        auto* value = new CDBFieldValueString(text.FLD_SET_ID);
        value->SetValue(Widen("camera " + stem).GetString());
        record.fieldValues->Add(text.FLD_SET_ID, value);
        auto* keywords = new CDBFieldValueMultiLookupList(keywordField);
        CDBIDVector ids;
        ids.Add(keyword);
        keywords->SetIDs(ids);
        record.fieldValues->Add(keywordField, keywords);
        if (m->GetAssetTable()->AddRecord(record) != DB_OK)
            ::_exit(21);
        Send(REPORT_ASSET, record.ASSET_ID);

        CDBThumbnailRec thumb;
        thumb.ASSET_ID = record.ASSET_ID;
        thumb.WIDTH = 240;
        thumb.HEIGHT = 180;
        const std::string bytes(200 + i % 50, char('a' + i % 26));
        thumb.SetData(reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
        if (m->GetThumbTable(1)->AddRecord(thumb) != DB_OK)
            ::_exit(22);

        if (i % 3 == 0)
        {
            int created = 0;
            INT64 category = 0;
            if (m->GetCategoryTable()->FindOrCreateByPath(Widen("Kills\\" + stem), 0, created, category) != DB_OK)
                ::_exit(23);
            if (created)
                Send(REPORT_CATEGORY, category);
            CDBJoinCategoryAssetRec join;
            join.CAT_ID = category;
            join.ASSET_ID = record.ASSET_ID;
            if (m->GetJoinCategoryAssetTable()->AddRecord(join, 0) != DB_OK)
                ::_exit(24);
            Send(REPORT_JOIN, join.ID);
        }
        if (i % 4 == 1 && m->GetAssetTable()->DeleteAssetRecord(record.ASSET_ID, 0) != DB_OK)
            ::_exit(25);
        if (i % 8 == 7)
        {
            const int run = (i / 8 + trial) % 3;
            const int status = run == 0   ? m->PackAllTables(1, &steps)
                               : run == 1 ? m->ReindexAllTables(2, &steps)
                                          : m->CompactThumbTables(3, &steps);
            if (status != DB_OK)
                ::_exit(30 + run);
        }
    }
}

// Live rows per key column, walked in record order (not through an index).
std::map<INT64, int> LiveKeys(CDBTableBase* table, const char* column)
{
    std::map<INT64, int> keys;
    DATA4* data = table->GetData();
    d4tagSelect(data, nullptr);
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
        if (!d4deleted(data))
            ++keys[INT64(f4double(d4field(data, column)))];
    return keys;
}
} // namespace

class KilledWriter : public CatalogTest
{
};

TEST_F(KilledWriter, leavesEveryReportedRowOnceAfterFiftyKills)
{
    CreateCatalog("cat");
    INT64 photos = 0;
    {
        CDBConnectionCore core;
        ASSERT_EQ(core.Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
        CDBTableManager* m = core.GetTableManager();
        const INT64 root = AddRoot(m, RootRecord(u"/", u"Local", u"A"));
        int created = 0;
        ASSERT_EQ(m->GetFolderTable()->GetFolderByPath(root, u"Photos", 1, 0, created, photos, m->GetAssetTable()),
                  DB_OK);
    }
    std::mt19937 random(20261217);
    std::map<INT64, bool> assets; // reported asset -> deleted by the writer (every fourth)
    std::set<INT64> categories, joins;
    int stepKills = 0;
    for (int trial = 0; trial < 50; ++trial)
    {
        SCOPED_TRACE("kill " + std::to_string(trial));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            ::close(fds[0]);
            reportFd = fds[1];
            RunWriter(Folder("cat"), photos, trial);
        }
        ::close(fds[1]);
        // Killed after a random number of reports: some in the middle of a
        // maintenance run, some between adds.
        int left = int(random() % 60) + 1;
        bool lastWasStep = false;
        int index = 0;
        const auto take = [&](const Report& r) {
            lastWasStep = r.kind == REPORT_STEP;
            if (r.kind == REPORT_ASSET)
                assets[r.id] = (index++ % 4) == 1;
            else if (r.kind == REPORT_CATEGORY)
                categories.insert(r.id);
            else if (r.kind == REPORT_JOIN)
                joins.insert(r.id);
        };
        Report report;
        while (left > 0 && ::read(fds[0], &report, sizeof report) == ssize_t(sizeof report))
        {
            take(report);
            --left;
        }
        const int status = xbtest::KillAndWait(pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with " << WEXITSTATUS(status);
        while (::read(fds[0], &report, sizeof report) == ssize_t(sizeof report))
            take(report);
        ::close(fds[0]);
        stepKills += lastWasStep ? 1 : 0;

        CDBConnectionCore core;
        ASSERT_EQ(core.Connect(Widen(Folder("cat")).GetString(), 0), DB_OK)
            << Narrow(core.GetLastCodebaseErrorText().GetString());
        CDBTableManager* m = core.GetTableManager();
        const auto liveAssets = LiveKeys(m->GetAssetTable(), "ASSET_ID");
        const auto liveCategories = LiveKeys(m->GetCategoryTable(), "CAT_ID");
        const auto liveJoins = LiveKeys(m->GetJoinCategoryAssetTable(), "ID");
        for (const auto* keys : {&liveAssets, &liveCategories, &liveJoins})
            for (const auto& [id, times] : *keys)
                EXPECT_EQ(times, 1) << "ID " << id << " is held by " << times << " rows";
        // A row reported added is there (an asset the writer went on to
        // delete may be either: its delete was not reported).
        for (const auto& [id, deleted] : assets)
        {
            if (!deleted)
            {
                EXPECT_EQ(liveAssets.count(id), 1u) << "asset " << id;
            }
        }
        for (INT64 id : categories)
            EXPECT_EQ(liveCategories.count(id), 1u) << "category " << id;
        for (INT64 id : joins)
            EXPECT_EQ(liveJoins.count(id), 1u) << "assignment " << id;
        // Each table's index agrees with its rows.
        for (CDBTableBase* table : std::initializer_list<CDBTableBase*>{
                 m->GetAssetTable(), m->GetCategoryTable(), m->GetJoinCategoryAssetTable(), m->GetThumbTable(1)})
            EXPECT_EQ(d4check(table->GetData()), r4success) << table->Alias();
        if (HasFailure())
            break;
    }
    EXPECT_GT(assets.size(), 100u);
    // Some kills came in the middle of a maintenance run.
    EXPECT_GT(stepKills, 0);
}

} // namespace killed_writer_test
