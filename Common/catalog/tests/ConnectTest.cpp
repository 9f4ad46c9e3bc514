// Connecting a catalog folder: the version check, tables lost and recreated,
// the optimisation bracket and the change notifications it collects.
#include "CatalogTestSupport.h"

#include "Common/catalog/ActivityTables.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/ConfigTable.h"
#include "Common/catalog/DateInfoTable.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/TempTables.h"
#include "Common/catalog/ThumbTables.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/foundation/SettingsKey.h"
#include "Platform/xbase/Code4.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"

#include <set>

namespace connect_test {

using namespace cattest;

namespace
{
// Rewrites the configuration row (or empties the table) with the engine.
void SetVersion(const std::string& folder, int major, int minor, bool empty = false)
{
    CODE4 code;
    code4init(&code);
    DATA4* config = d4open(&code, (folder + "Config").c_str());
    ASSERT_NE(config, nullptr);
    if (empty)
        ASSERT_EQ(d4zap(config, 1, 1000), r4success);
    else
    {
        ASSERT_EQ(d4top(config), r4success);
        f4assignInt(d4field(config, "MAJOR_VER"), major);
        f4assignInt(d4field(config, "MINOR_VER"), minor);
        ASSERT_EQ(d4write(config, -1), r4success);
    }
    code4initUndo(&code);
}

int CountLines(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

void RemoveTable(const std::string& folder, const std::string& stem)
{
    for (const char* extension : {".dbf", ".cdx", ".fpt"})
        std::filesystem::remove(folder + stem + extension);
}
} // namespace

class AConnection : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        CreateCatalog("cat");
        folder = Folder("cat");
    }
    int Connect(int mode = CDBConnectionCore::ACCESS_SHARED)
    {
        return core.Connect(Widen(folder).GetString(), mode, 1);
    }
    std::string folder;
    CDBConnectionCore core;
};

TEST_F(AConnection, opensANewCatalogWithVersionOneSevenZero)
{
    ASSERT_EQ(Connect(), DB_OK);
    CString version;
    ASSERT_EQ(core.GetTableManager()->GetConfigTable()->GetVersionString(version), DB_OK);
    EXPECT_EQ(Narrow(version), "1.7.0");
    EXPECT_EQ(core.GetTableManager()->GetConfigTable()->CheckVersion(), CDBConfigTable::VERSION_CURRENT);
    EXPECT_EQ(core.GetTableManager()->ProbeCatalogVersion(folder), 0);
    EXPECT_EQ(core.GetTableManager()->GetThumbDefinitions().GetCount(), 2u);
    EXPECT_NE(core.GetTableManager()->GetThumbTable(1), nullptr);
    EXPECT_NE(core.GetTableManager()->GetThumbTable(2), nullptr);
    EXPECT_EQ(core.GetTableManager()->GetAssetTable()->GetSideTables().size(), 13u);
}

TEST_F(AConnection, refusesCatalogsOfAnotherVersion)
{
    struct Case
    {
        int major;
        int minor;
        bool empty;
        int expected;
    };
    const Case cases[] = {
        {1, 6, false, DB_CATALOG_OLDER}, {0, 9, false, DB_CATALOG_OLDER}, {1, 8, false, DB_CATALOG_NEWER},
        {2, 0, false, DB_CATALOG_NEWER}, {2, 7, false, DB_CATALOG_NEWER}, {0, 0, true, DB_ENGINE_ERROR},
        {1, 7, false, DB_OK},
    };
    for (const Case& c : cases)
    {
        SetVersion(folder, c.major, c.minor, c.empty);
        EXPECT_EQ(Connect(), c.expected) << c.major << "." << c.minor;
        EXPECT_EQ(core.IsConnected(), c.expected == DB_OK ? 1 : 0);
        core.Disconnect();
        if (c.empty)
        {
            CDBConnectionCore writer;
            ASSERT_EQ(writer.Connect(Widen(folder).GetString(), CDBConnectionCore::ACCESS_EXCLUSIVE_NO_TABLES),
                      DB_OK);
            CDBConfigTable* config = writer.GetTableManager()->GetConfigTable();
            ASSERT_EQ(config->Open(0), DB_OK);
            ASSERT_EQ(config->AddDefaultRecords(), DB_OK);
        }
    }
}

TEST_F(AConnection, answersNoCatalogForAFolderWithoutOneAndAFileForAFile)
{
    std::filesystem::create_directories(root + "/empty");
    EXPECT_EQ(core.Connect(Widen(root + "/empty").GetString(), 0), DB_NO_CATALOG);
    EXPECT_EQ(core.Connect(Widen(root + "/missing").GetString(), 0), DB_NO_CATALOG);
    EXPECT_FALSE(std::filesystem::exists(root + "/missing"));
    WriteFile(root + "/file", "x");
    EXPECT_EQ(core.Connect(Widen(root + "/file").GetString(), 0), DB_NOT_A_FOLDER);
    EXPECT_EQ(core.IsConnected(), 0);
}

namespace
{
void AppendActivityJoin(const std::string& folder)
{
    CODE4 code;
    code4init(&code);
    DATA4* join = d4open(&code, (folder + "JoinActivityAsset").c_str());
    ASSERT_NE(join, nullptr);
    d4appendStart(join);
    d4blank(join);
    f4assignDouble(d4field(join, "ACT_ID"), 1);
    ASSERT_EQ(d4append(join), r4success);
    code4initUndo(&code);
}
} // namespace

TEST_F(AConnection, recreatesTheTablesThatMayBeLostWithOneLogLineEach)
{
    AppendActivityJoin(folder);
    for (const char* stem : {"DateInfo", "Activity", "Thumb2"})
        RemoveTable(folder, stem);
    ASSERT_EQ(Connect(), DB_OK);
    const std::string log = ErrorLog();
    EXPECT_EQ(CountLines(log, "DateInfo Table DateInfo is missing"), 1) << log;
    EXPECT_EQ(CountLines(log, "Activity Table Activity is missing"), 1) << log;
    EXPECT_EQ(CountLines(log, "Thumbnail Table Thumb2 is missing"), 1) << log;
    EXPECT_EQ(CountLines(log, "JoinActivityAsset Table JoinActivityAsset must be purged"), 1) << log;
    EXPECT_EQ(CountLines(log, "Error Type: 1055; Error Severity: Warning"), 4) << log;
    EXPECT_EQ(d4recCount(core.GetTableManager()->GetJoinActivityAssetTable()->GetData()), 0);
    for (const char* stem : {"DateInfo", "Activity", "Thumb2"})
        EXPECT_TRUE(std::filesystem::exists(folder + stem + ".dbf")) << stem;
}

TEST_F(AConnection, recreatesBothActivityTablesWithoutAPurgeLine)
{
    RemoveTable(folder, "Activity");
    RemoveTable(folder, "JoinActivityAsset");
    ASSERT_EQ(Connect(), DB_OK);
    const std::string log = ErrorLog();
    EXPECT_EQ(CountLines(log, "is missing"), 2) << log;
    EXPECT_EQ(CountLines(log, "must be purged"), 0) << log;
}

// A shared connection opens the configuration table for the version check
// and leaves every other table to its first use; an exclusive one opens
// them all at once.
TEST_F(AConnection, opensItsTablesOnFirstUseWhenSharedAndAllAtOnceWhenExclusive)
{
    const auto openStems = [](CDBTableManager* manager) {
        std::set<std::string> stems;
        for (CDBTableBase* table : manager->OpenTables())
            stems.insert(table->Alias());
        return stems;
    };
    ASSERT_EQ(Connect(), DB_OK);
    CDBTableManager* manager = core.GetTableManager();
    EXPECT_EQ(openStems(manager), std::set<std::string>{"Config"});
    CDBCategoryRootRec root;
    root.NAME = u"People";
    ASSERT_EQ(manager->GetCategoryRootTable()->AddRecord(root), DB_OK);
    ASSERT_NE(manager->GetThumbTable(2), nullptr);
    EXPECT_EQ(openStems(manager), (std::set<std::string>{"CategoryRoot", "Config", "Thumb1", "Thumb2", "ThumbDefn"}));
    core.Disconnect();

    ASSERT_EQ(Connect(CDBConnectionCore::ACCESS_EXCLUSIVE), DB_OK);
    const std::set<std::string> all = openStems(core.GetTableManager());
    EXPECT_EQ(all.size(), 31u); // 29 tables and two thumbnail tables
    for (const char* stem : {"Asset", "Category", "FTSWordTable", "JoinActivityAsset", "Thumb2"})
        EXPECT_EQ(all.count(stem), 1u) << stem;
    CDBCategoryRootRec again;
    again.CAT_ROOTID = root.CAT_ROOTID;
    EXPECT_EQ(core.GetTableManager()->GetCategoryRootTable()->GetRecordByID(again), DB_OK);
    EXPECT_EQ(again.NAME, root.NAME);
}

// Damage met on a table's first use is answered as the connect would have
// answered it, by every call that needs the table; the other tables work.
TEST_F(AConnection, answersTheDamageOfATableOpenedOnFirstUseFromEveryCallThatNeedsIt)
{
    // A record length of zero: no repair can tell where the rows lie.
    {
        std::string bytes = ReadFile(folder + "CategoryRoot.dbf");
        bytes[10] = bytes[11] = '\0';
        WriteFile(folder + "CategoryRoot.dbf", bytes);
    }
    ASSERT_EQ(Connect(), DB_OK);
    CDBTableManager* manager = core.GetTableManager();
    CDBCategoryRootRec root;
    root.NAME = u"People";
    EXPECT_EQ(manager->GetCategoryRootTable()->AddRecord(root), DB_ENGINE_ERROR);
    CollectionClass<CDBCategoryRootRec> roots;
    EXPECT_EQ(manager->GetCategoryRootTable()->GetRootList(&roots), DB_ENGINE_ERROR);
    EXPECT_FALSE(manager->GetCategoryRootTable()->IsOpen());
    CollectionClass<CDBFileTypeRec> types;
    EXPECT_EQ(manager->GetFileTypeTable()->GetRecordList(nullptr, types), DB_OK);
    EXPECT_EQ(types.GetCount(), 2);
}

// A table another connection holds exclusively is busy at its first use,
// and opens at a use after that connection has let it go.
TEST_F(AConnection, opensATableBusyAtItsFirstUseOnceItsHolderLetItGo)
{
    ASSERT_EQ(Connect(), DB_OK);
    CDBTableManager* manager = core.GetTableManager();
    CollectionClass<CDBCategoryRootRec> roots;
    {
        CODE4 holder;
        code4init(&holder);
        holder.accessMode = OPEN4DENY_RW;
        ASSERT_NE(d4open(&holder, (folder + "CategoryRoot").c_str()), nullptr);
        EXPECT_EQ(manager->GetCategoryRootTable()->GetRootList(&roots), DB_FILE_BUSY);
        EXPECT_EQ(manager->GetCategoryRootTable()->GetRootList(&roots), DB_FILE_BUSY);
        code4initUndo(&holder);
    }
    EXPECT_EQ(manager->GetCategoryRootTable()->GetRootList(&roots), DB_OK);
    EXPECT_TRUE(manager->GetCategoryRootTable()->IsOpen());
}

// The thumbnail tables open with their definitions on the first use of
// either; a lost one is recreated then, with its line in the error log.
TEST_F(AConnection, recreatesALostThumbnailTableOnItsFirstUseWithOneLogLine)
{
    RemoveTable(folder, "Thumb1");
    ASSERT_EQ(Connect(), DB_OK);
    EXPECT_EQ(CountLines(ErrorLog(), "Thumbnail Table Thumb1 is missing"), 0);
    CDBThumbTable* thumbs = core.GetTableManager()->GetThumbTable(1);
    ASSERT_NE(thumbs, nullptr);
    EXPECT_TRUE(thumbs->IsOpen());
    EXPECT_EQ(CountLines(ErrorLog(), "Thumbnail Table Thumb1 is missing"), 1);
    EXPECT_EQ(core.GetTableManager()->GetThumbDefinitions().GetCount(), 2);
    EXPECT_TRUE(std::filesystem::exists(folder + "Thumb1.dbf"));
}

TEST_F(AConnection, answersAnotherLostTableWithFileMissing)
{
    for (const char* stem : {"Category", "Asset", "FieldSetField", "BackupUnit"})
    {
        CreateCatalog(stem);
        const std::string other = Folder(stem);
        RemoveTable(other, stem);
        CDBConnectionCore lost;
        EXPECT_EQ(lost.Connect(Widen(other).GetString(), 0), DB_FILE_MISSING) << stem;
        EXPECT_EQ(lost.IsConnected(), 0) << stem;
    }
}

// A lost side table is no table to write through: the connection is
// refused with 1061 and the log names the table.
TEST_F(AConnection, isRefusedWhenASideTableCannotBeOpened)
{
    RemoveTable(folder, "AssetIPTC");
    CDBConnectionCore lost;
    EXPECT_EQ(lost.Connect(Widen(folder).GetString(), 0), DB_OPEN_FAILED);
    EXPECT_EQ(lost.IsConnected(), 0);
    const std::string log = ErrorLog();
    EXPECT_EQ(CountLines(log, "Side table AssetIPTC cannot be opened"), 1) << log;
}

TEST_F(AConnection, failsToCreateACatalogWhoseVersionFileCannotBeWritten)
{
    std::filesystem::create_directories(root + "/blocked/ver.bin");
    CDBConnectionCore creator;
    EXPECT_EQ(creator.CreateCatalog(Widen(root + "/blocked").GetString(), 0, 0), DB_SYSTEM_ERROR);
    EXPECT_EQ(creator.IsConnected(), 0);
    EXPECT_NE(creator.GetLastSystemErrorText(), CString());
}

TEST_F(AConnection, refusesToOverwriteACatalogUnlessAsked)
{
    CDBConnectionCore creator;
    EXPECT_EQ(creator.CreateCatalog(Widen(folder).GetString(), 0, 0), DB_CATALOG_EXISTS);
    EXPECT_EQ(creator.CreateCatalog(Widen(folder).GetString(), 1, 1), DB_OK);
    EXPECT_EQ(creator.IsConnected(), 1);
}

TEST_F(AConnection, deletesItsCatalogOnlyWhenExclusive)
{
    ASSERT_EQ(Connect(CDBConnectionCore::ACCESS_SHARED), DB_OK);
    EXPECT_EQ(core.DeleteCatalog(nullptr), DB_NEEDS_EXCLUSIVE);
    ASSERT_EQ(Connect(CDBConnectionCore::ACCESS_EXCLUSIVE), DB_OK);
    ASSERT_EQ(core.DeleteCatalog(nullptr), DB_OK);
    EXPECT_EQ(core.IsConnected(), 0);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.size() << " files left, the first " << (left.empty() ? "" : left[0]);
}

// A table opened on the connection's engine outside its table manager (a
// work table of a search, a caller's ID set) is closed with the engine when
// the connection lets it go: it never points at the freed engine, and it
// can be made again on the next one.
TEST_F(AConnection, closesTheTablesOpenOnItsEngineWhenItReleasesTheEngine)
{
    struct Case
    {
        const char* what;
        int (*release)(CDBConnectionCore&);
    };
    const Case cases[] = {
        {"Disconnect", [](CDBConnectionCore& c) { return c.Disconnect(1); }},
        {"Disconnect keeping the interfaces", [](CDBConnectionCore& c) { return c.Disconnect(0); }},
        {"SetAccessMode", [](CDBConnectionCore& c) { return c.SetAccessMode(CDBConnectionCore::ACCESS_EXCLUSIVE); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Connect(), DB_OK);
        CDBTempIDTable ids(&core);
        ASSERT_EQ(ids.Create(), DB_OK);
        ASSERT_NE(ids.GetData(), nullptr);
        const INT64 some[] = {3, 5, 8};
        ASSERT_EQ(ids.AddIDArray(some, 3), DB_OK);
        ASSERT_EQ(c.release(core), DB_OK);
        EXPECT_EQ(ids.GetData(), nullptr);
        if (!core.IsConnected())
            ASSERT_EQ(Connect(), DB_OK);
        ASSERT_EQ(ids.Create(), DB_OK);
        int found = 1;
        ASSERT_EQ(ids.Contains(5, found), DB_OK);
        EXPECT_EQ(found, 0) << "a new, empty table";
        ASSERT_EQ(core.Disconnect(1), DB_OK);
        EXPECT_EQ(ids.GetData(), nullptr);
    }
}

TEST_F(AConnection, probesTheFormatOfAFolderAndTellsDiscCatalogs)
{
    CDBConnectionCore probe;
    ASSERT_EQ(probe.Connect(Widen(folder).GetString(), CDBConnectionCore::ACCESS_EXCLUSIVE_NO_TABLES), DB_OK);
    CDBTableManager* manager = probe.GetTableManager();
    struct Case
    {
        int major, minor, answer;
    };
    for (const Case& c : {Case{1, 7, 0}, Case{0, 5, 3}, Case{1, 0, 4}, Case{1, 2, 5}, Case{1, 3, 7}, Case{1, 4, 8},
                          Case{1, 5, 0}, Case{2, 0, 0}})
    {
        SetVersion(folder, c.major, c.minor);
        EXPECT_EQ(manager->ProbeCatalogVersion(folder), c.answer) << c.major << "." << c.minor;
    }
    EXPECT_EQ(manager->ProbeCatalogVersion(root + "/nothing"), 0);
    EXPECT_EQ(manager->IsDiscCatalog(folder), 0);
    {
        CODE4 code;
        code4init(&code);
        DATA4* roots = d4open(&code, (folder + "FolderRoot").c_str());
        ASSERT_NE(roots, nullptr);
        d4appendStart(roots);
        d4blank(roots);
        f4assign(d4field(roots, "NAME"), "CD Holiday 2009");
        ASSERT_EQ(d4append(roots), r4success);
        code4initUndo(&code);
    }
    EXPECT_EQ(manager->IsDiscCatalog(folder), 1);
    // The probe closed its table: the folder can be opened exclusively.
    CDBConnectionCore exclusive;
    SetVersion(folder, 1, 7);
    EXPECT_EQ(exclusive.Connect(Widen(folder).GetString(), CDBConnectionCore::ACCESS_EXCLUSIVE), DB_OK);
}

} // namespace connect_test
