// Two processes on one catalog: one packs, reindexes or empties a table the
// other holds open; afterwards each appends and finds the other's rows.
// Assets and categories one adds are found by the other's next lookup.
#include "CatalogTestSupport.h"

#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/FileTypeTables.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Index4.h"

#include <csignal>
#include <sys/wait.h>

namespace two_processes_test {

using namespace cattest;

namespace
{
// One end of a pair of pipes between the two processes.
struct Channel
{
    int in = -1;
    int out = -1;
    void Send(INT64 value) const { EXPECT_EQ(::write(out, &value, sizeof value), ssize_t(sizeof value)); }
    INT64 Receive() const
    {
        INT64 value = -1;
        EXPECT_EQ(::read(in, &value, sizeof value), ssize_t(sizeof value));
        return value;
    }
};

enum Operation : INT64
{
    PACK = 1,
    REINDEX = 2,
    ZAP = 3,
    DONE = 4,
};

INT64 AddType(CDBFileTypeTable* types, const char* name)
{
    CDBFileTypeRec rec;
    rec.NAME = Widen(name);
    rec.EXT_LIST = u"x";
    EXPECT_EQ(types->AddRecord(rec), DB_OK) << name;
    return rec.FILE_TP_ID;
}

// The child: performs what it is told on the FileType table, then appends a
// row of its own, reports its ID and looks for the parent's.
int RunChild(const std::string& folder, const Channel& channel)
{
    CDBConnectionCore core;
    if (core.Connect(Widen(folder).GetString(), 0) != DB_OK)
        return 10;
    CDBFileTypeTable* types = core.GetTableManager()->GetFileTypeTable();
    channel.Send(0); // connected
    for (;;)
    {
        const INT64 op = channel.Receive();
        int status = DB_OK;
        if (op == DONE || op < 0)
            break;
        if (op == PACK)
            status = types->Pack(0, nullptr);
        else if (op == REINDEX)
            status = types->Reindex(0, nullptr);
        else if (op == ZAP)
            status = d4zap(types->GetData(), 1, 1000000) == r4success ? DB_OK : DB_ENGINE_ERROR;
        if (status != DB_OK)
            return 20 + int(op);
        channel.Send(AddType(types, "child"));
        const INT64 parentRow = channel.Receive();
        if (types->RecordExists(parentRow) != DB_OK)
            return 30 + int(op);
        channel.Send(1);
    }
    return 0;
}
} // namespace

class TwoProcessCatalog : public CatalogTest
{
};

TEST_F(TwoProcessCatalog, findEachOthersRowsAfterOneRewroteATableTheOtherHasOpen)
{
    CreateCatalog("cat");
    std::signal(SIGPIPE, SIG_IGN); // a child that ended early shows as a failed read
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const Channel channel{toChild[0], toParent[1]};
        ::_exit(RunChild(Folder("cat"), channel));
    }
    const Channel channel{toParent[0], toChild[1]};
    CDBConnectionCore core;
    ASSERT_EQ(core.Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
    CDBFileTypeTable* types = core.GetTableManager()->GetFileTypeTable();
    EXPECT_EQ(channel.Receive(), 0);
    for (INT64 op : {PACK, REINDEX, ZAP})
    {
        SCOPED_TRACE(op);
        // A deleted row gives the pack something to remove.
        const INT64 gone = AddType(types, "gone");
        ASSERT_EQ(types->DeleteRecord(gone), DB_OK);
        // This connection has been on the table's rows and tags before the child rewrites them.
        types->SelectTag("ID_ND_TAG");
        ASSERT_EQ(d4top(types->GetData()), r4success);
        channel.Send(op);
        const INT64 childRow = channel.Receive();
        if (childRow <= 0)
            break;
        const INT64 parentRow = AddType(types, "parent");
        EXPECT_GT(parentRow, gone);
        EXPECT_NE(parentRow, childRow);
        EXPECT_EQ(types->RecordExists(childRow), DB_OK);
        channel.Send(parentRow);
        EXPECT_EQ(channel.Receive(), 1);
    }
    channel.Send(DONE);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

namespace
{
// Adds an asset to the folder and a category "<who>\<n>"; their IDs.
std::pair<INT64, INT64> AddAssetAndCategory(CDBTableManager* m, INT64 folder, const std::string& who, int n)
{
    CDBAssetRec record;
    record.FOLDER_ID = folder;
    record.FILE_TP_ID = 2;
    record.NAME = Widen(who + std::to_string(n) + ".jpg");
    record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
    if (m->GetAssetTable()->AddRecord(record) != DB_OK)
        return {0, 0};
    int created = 0;
    INT64 category = 0;
    if (m->GetCategoryTable()->FindOrCreateByPath(Widen(who + "\\" + std::to_string(n)), 0, created, category) !=
            DB_OK ||
        !created)
        return {record.ASSET_ID, 0};
    return {record.ASSET_ID, category};
}

// 1 when the other side's asset and category of round n are found by name
// and path as the IDs it reported.
INT64 FindsTheirs(CDBTableManager* m, INT64 folder, const std::string& who, int n, INT64 asset, INT64 category)
{
    INT64 found = 0;
    if (m->GetAssetTable()->FindAssetByFolderAndName(folder, Widen(who + std::to_string(n) + ".jpg"), found) != DB_OK ||
        found != asset)
        return 0;
    int created = 1;
    INT64 path = 0;
    if (m->GetCategoryTable()->FindOrCreateByPath(Widen(who + "\\" + std::to_string(n)), 0, created, path) != DB_OK ||
        created || path != category)
        return 0;
    CollectionClass<CDBAssetRec> list;
    if (m->GetAssetTable()->GetAssetsByFolder(folder, 0, list) != DB_OK)
        return 0;
    for (CDBAssetRec* r : list.Items())
        if (r->ASSET_ID == asset)
            return 1;
    return 0;
}
} // namespace

TEST_F(TwoProcessCatalog, findTheAssetsAndCategoriesTheOtherAddedAtTheirNextLookup)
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
    std::signal(SIGPIPE, SIG_IGN);
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    constexpr int kRounds = 5;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const Channel channel{toChild[0], toParent[1]};
        CDBConnectionCore core;
        if (core.Connect(Widen(Folder("cat")).GetString(), 0) != DB_OK)
            ::_exit(10);
        CDBTableManager* m = core.GetTableManager();
        for (int n = 0; n < kRounds; ++n)
        {
            // The parent's rows of this round first, then ours.
            const INT64 asset = channel.Receive(), category = channel.Receive();
            channel.Send(FindsTheirs(m, photos, "parent", n, asset, category));
            const auto [mine, myCategory] = AddAssetAndCategory(m, photos, "child", n);
            channel.Send(mine);
            channel.Send(myCategory);
        }
        ::_exit(0);
    }
    const Channel channel{toParent[0], toChild[1]};
    CDBConnectionCore core;
    ASSERT_EQ(core.Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
    CDBTableManager* m = core.GetTableManager();
    for (int n = 0; n < kRounds; ++n)
    {
        SCOPED_TRACE(n);
        const auto [asset, category] = AddAssetAndCategory(m, photos, "parent", n);
        ASSERT_GT(asset, 0);
        ASSERT_GT(category, 0);
        channel.Send(asset);
        channel.Send(category);
        EXPECT_EQ(channel.Receive(), 1) << "the child did not find the parent's rows";
        const INT64 theirs = channel.Receive(), theirCategory = channel.Receive();
        ASSERT_GT(theirs, 0);
        ASSERT_GT(theirCategory, 0);
        EXPECT_EQ(FindsTheirs(m, photos, "child", n, theirs, theirCategory), 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace two_processes_test
