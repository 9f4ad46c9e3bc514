// The connection above the tables: its answers for folders that hold no
// catalog, a configuration table it cannot open, the access modes with
// their interfaces, brackets, the index rebuild carried in the registry,
// the error log and the table-file helpers.
#include "CatalogTestSupport.h"

#include "Common/catalog/Connection.h"
#include "Common/catalog/FieldSetInterface.h"
#include "Common/catalog/FolderInterface.h"
#include "Common/catalog/ThumbnailInterface.h"
#include "Common/foundation/SettingsKey.h"
#include "Platform/xbase/Code4.h"
#include "Platform/xbase/Data4.h"

#include <sys/stat.h>
#include <sys/wait.h>

namespace connection_test {

using namespace cattest;

namespace
{
const WCHAR kSettingsKey[] = u"Software\\Vor Systems\\DBLocalServer";

DWORD ReadSetting(const WCHAR* name)
{
    CSettingsKey key(HKEY_CURRENT_USER, kSettingsKey);
    return key.GetDWORD(name, 0);
}

void WriteSetting(const WCHAR* name, DWORD value)
{
    CSettingsKey key(HKEY_CURRENT_USER, kSettingsKey);
    key.SetDWORD(name, value);
}
} // namespace

class AConnectionFacade : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateCatalog("cat");
        folder = Folder("cat");
    }
    int Connect(CDBConnection& connection, int mode)
    {
        return connection.Connect(Widen(folder).GetString(), mode);
    }

    std::string folder;
};

TEST_F(AConnectionFacade, answersNoCatalogOrAFileAndStaysDisconnected)
{
    std::filesystem::create_directories(root + "/empty");
    WriteFile(root + "/file", "x");
    struct Case
    {
        std::string path;
        int expected;
    };
    const Case cases[] = {
        {root + "/missing", DB_NO_CATALOG},
        {root + "/empty", DB_NO_CATALOG},
        {root + "/file", DB_NOT_A_FOLDER},
    };
    for (const Case& c : cases)
    {
        CDBConnection connection;
        EXPECT_EQ(connection.Connect(Widen(c.path).GetString(), CDBConnectionCore::ACCESS_SHARED), c.expected)
            << c.path;
        EXPECT_EQ(connection.IsConnected(), 0) << c.path;
        EXPECT_EQ(connection.GetFolderInterface(), nullptr) << c.path;
    }
    EXPECT_FALSE(std::filesystem::exists(root + "/missing"));
}

TEST_F(AConnectionFacade, connectsInEveryModeWithItsInterfaces)
{
    for (int mode : {CDBConnectionCore::ACCESS_SHARED, CDBConnectionCore::ACCESS_READ_ONLY,
                     CDBConnectionCore::ACCESS_EXCLUSIVE, CDBConnectionCore::ACCESS_EXCLUSIVE_NO_TABLES})
    {
        CDBConnection connection;
        ASSERT_EQ(Connect(connection, mode), DB_OK) << mode;
        EXPECT_EQ(connection.GetAccessMode(), mode);
        EXPECT_NE(connection.GetFolderInterface(), nullptr) << mode;
        EXPECT_NE(connection.GetFieldSetInterface(), nullptr) << mode;
        EXPECT_NE(connection.GetThumbnailInterface(), nullptr) << mode;
        EXPECT_EQ(Narrow(connection.GetDBPath().GetString()), folder);
        EXPECT_EQ(Narrow(connection.GetCore()->GetLogPath().GetString()), folder + "C4.LOG");
        EXPECT_EQ(connection.Disconnect(), DB_OK);
        EXPECT_EQ(connection.GetFolderInterface(), nullptr) << "no interfaces while disconnected";
    }
    CDBConnection creator;
    EXPECT_EQ(creator.CreateCatalog(Widen(folder).GetString(), 1, 0), DB_CATALOG_EXISTS);
    EXPECT_EQ(creator.IsConnected(), 0);
    ASSERT_EQ(creator.CreateCatalog(Widen(Folder("other")).GetString(), 1, 0), DB_OK);
    EXPECT_NE(creator.GetFolderInterface(), nullptr)
        << "a catalog created and kept connected has its interfaces";
}

TEST_F(AConnectionFacade, changesItsAccessModeKeepingItsInterfaces)
{
    CDBConnection connection;
    ASSERT_EQ(Connect(connection, CDBConnectionCore::ACCESS_SHARED), DB_OK);
    CDBFolderInterface* folders = connection.GetFolderInterface();
    ASSERT_EQ(connection.SetAccessMode(CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
    EXPECT_EQ(connection.GetFolderInterface(), folders);
    EXPECT_EQ(connection.GetAccessMode(), CDBConnectionCore::ACCESS_READ_ONLY);
    CDBFolderRootRec root = RootRecord(u"/", u"Local", u"A");
    INT64 rootFolder = 0;
    EXPECT_EQ(folders->AddFolderRoot(&root, &rootFolder), DB_READ_ONLY);
    ASSERT_EQ(connection.SetAccessMode(CDBConnectionCore::ACCESS_SHARED), DB_OK);
    EXPECT_EQ(folders->AddFolderRoot(&root, &rootFolder), DB_OK);
    EXPECT_EQ(connection.SetAccessMode(CDBConnectionCore::ACCESS_SHARED), DB_OK)
        << "the same mode changes nothing";
}

TEST_F(AConnectionFacade, opensBracketsOnlyInTheSharedModes)
{
    CDBConnection connection;
    ASSERT_EQ(Connect(connection, CDBConnectionCore::ACCESS_SHARED), DB_OK);
    EXPECT_EQ(connection.StartOptimization(CDBConnectionCore::OPTIMIZE_KEEP_ROW_LOCKS), DB_BAD_ARGUMENT);
    ASSERT_EQ(connection.StartOptimization(CDBConnectionCore::OPTIMIZE_FOLDERS), DB_OK);
    EXPECT_EQ(connection.IsOptimizing(), 1);
    EXPECT_EQ(connection.StartOptimization(CDBConnectionCore::OPTIMIZE_FOLDERS), DB_BRACKET_OPEN);
    EXPECT_EQ(connection.EndOptimization(), DB_OK);
    EXPECT_EQ(connection.IsOptimizing(), 0);

    CDBConnection reader;
    ASSERT_EQ(Connect(reader, CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
    EXPECT_EQ(reader.StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS), DB_OK);
    EXPECT_EQ(reader.IsOptimizing(), 0);
    EXPECT_EQ(reader.StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS), DB_OK);
    EXPECT_EQ(reader.EndOptimization(), DB_OK);
    EXPECT_EQ(reader.DeleteCatalog(nullptr), DB_NEEDS_EXCLUSIVE);
}

TEST_F(AConnectionFacade, endsAConnectWhoseConfigurationTableIsHeldByAnotherProcess)
{
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Holds Config alone, exclusively, until told to stop.
        CODE4 code;
        code4init(&code);
        code.accessMode = OPEN4DENY_RW;
        DATA4* config = d4open(&code, (folder + "Config").c_str());
        const char answer = config ? 1 : 0;
        (void)!::write(ready[1], &answer, 1);
        char stop = 0;
        (void)!::read(done[0], &stop, 1);
        code4initUndo(&code);
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 1);
    CDBConnection connection;
    const int status = Connect(connection, CDBConnectionCore::ACCESS_SHARED);
    EXPECT_NE(status, DB_OK);
    EXPECT_EQ(connection.IsConnected(), 0);
    EXPECT_EQ(connection.GetFolderInterface(), nullptr);
    const char stop = 1;
    EXPECT_EQ(::write(done[1], &stop, 1), 1);
    int exitStatus = 0;
    ::waitpid(child, &exitStatus, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
    EXPECT_EQ(Connect(connection, CDBConnectionCore::ACCESS_SHARED), DB_OK) << "once it is free again";
}

TEST_F(AConnectionFacade, endsAConnectWhoseConfigurationTableIsDamaged)
{
    // A header that claims more columns than the file holds.
    const std::string path = folder + "Config.dbf";
    std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 32u);
    bytes.resize(20);
    WriteFile(path, bytes);
    CDBConnection connection;
    EXPECT_NE(Connect(connection, CDBConnectionCore::ACCESS_SHARED), DB_OK);
    EXPECT_EQ(connection.IsConnected(), 0);
}

TEST_F(AConnectionFacade, carriesAnIndexRebuildFromAnEngineErrorToTheNextReadWriteConnection)
{
    {
        CDBConnection connection;
        ASSERT_EQ(Connect(connection, CDBConnectionCore::ACCESS_SHARED), DB_OK);
        error4(connection.GetCore()->GetCode4(), e4data, "a damaged header", "x.dbf");
        EXPECT_EQ(ReadSetting(u"RebuildIndexes"), 0u) << "a damaged header alone rebuilds nothing";
        error4(connection.GetCore()->GetCode4(), e4index, "a damaged index", "x.cdx");
        EXPECT_EQ(ReadSetting(u"RebuildIndexes"), 1u);
        error4set(connection.GetCore()->GetCode4(), 0);
    }
    {
        CDBConnection reader;
        ASSERT_EQ(Connect(reader, CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
        EXPECT_EQ(ReadSetting(u"RebuildIndexes"), 1u) << "a read-only first connection leaves it";
    }
    {
        CDBConnection first;
        ASSERT_EQ(Connect(first, CDBConnectionCore::ACCESS_SHARED), DB_OK);
        EXPECT_EQ(ReadSetting(u"RebuildIndexes"), 0u)
            << "the first read-write connection rebuilds and clears it";
    }
    WriteSetting(u"RebuildIndexes", 1);
    CDBConnection first;
    ASSERT_EQ(Connect(first, CDBConnectionCore::ACCESS_SHARED), DB_OK);
    WriteSetting(u"RebuildIndexes", 1);
    CDBConnection second;
    ASSERT_EQ(Connect(second, CDBConnectionCore::ACCESS_SHARED), DB_OK);
    EXPECT_EQ(ReadSetting(u"RebuildIndexes"), 1u) << "only a connection first in the process rebuilds";
    WriteSetting(u"RebuildIndexes", 0);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("Codebase Error=-200"), std::string::npos) << log;
}

TEST_F(AConnectionFacade, writesLogTextsAsTheyStand)
{
    CDBConnectionCore::LogDBError(nullptr, 1042, CDBConnectionCore::SEVERITY_WARNING,
                                  u"100% of %s done %d%n");
    const std::string log = ErrorLog();
    EXPECT_NE(
        log.find("; Error Type: 1042; Error Severity: Warning\n\tDescription: 100% of %s done %d%n\n\n"),
        std::string::npos)
        << log;
}

TEST_F(AConnectionFacade, takesTheCacheSizeTheUserSet)
{
    CDBConnection plain;
    ASSERT_EQ(Connect(plain, CDBConnectionCore::ACCESS_SHARED), DB_OK);
    EXPECT_EQ(plain.GetCore()->GetCode4()->cacheSize, 0);
    WriteSetting(u"CBCacheSize", 3 << 20);
    CDBConnection tuned;
    ASSERT_EQ(Connect(tuned, CDBConnectionCore::ACCESS_SHARED), DB_OK);
    EXPECT_EQ(tuned.GetCore()->GetCode4()->cacheSize, 3 << 20);
}

TEST_F(AConnectionFacade, copiesTableFilesAndRecordsTheSystemError)
{
    CDBConnection connection;
    ASSERT_EQ(Connect(connection, CDBConnectionCore::ACCESS_EXCLUSIVE_NO_TABLES), DB_OK);
    CDBConnectionCore* core = connection.GetCore();
    const std::string source = root + "/source/";
    std::filesystem::create_directories(source);
    EXPECT_EQ(core->CopyTableFiles(source, "Old", 0), DB_NOT_FOUND);
    EXPECT_EQ(core->CopyTableFiles(source, "Old", 1), DB_OK);
    EXPECT_FALSE(std::filesystem::exists(folder + "Old.dbf"));
    WriteFile(source + "Old.dbf", "rows");
    EXPECT_EQ(core->CopyTableFiles(source, "Old", 0), DB_NOT_FOUND) << "a table without its index";
    WriteFile(source + "Old.cdx", "index");
    WriteFile(folder + "Old.dbf", "stale");
    ::chmod((folder + "Old.dbf").c_str(), 0444);
    ASSERT_EQ(core->CopyTableFiles(source, "Old", 0), DB_OK);
    EXPECT_EQ(ReadFile(folder + "Old.dbf"), "rows") << "a read-only target is overwritten";
    EXPECT_EQ(ReadFile(folder + "Old.cdx"), "index");
    EXPECT_FALSE(std::filesystem::exists(folder + "Old.fpt"));

    if (::geteuid() != 0) // root writes anywhere
    {
        ::chmod(folder.c_str(), 0555);
        WriteFile(source + "New.dbf", "rows");
        WriteFile(source + "New.cdx", "index");
        EXPECT_EQ(core->CopyTableFiles(source, "New", 0), DB_SYSTEM_ERROR);
        EXPECT_EQ(core->GetLastSystemError(0), DWORD(EACCES));
        EXPECT_EQ(Narrow(core->GetLastSystemErrorText(1).GetString()), std::strerror(EACCES));
        EXPECT_EQ(core->GetLastSystemError(0), 0u) << "cleared with its text";
        ::chmod(folder.c_str(), 0755);
    }
}

TEST_F(AConnectionFacade, flushesEveryOpenTable)
{
    CDBConnection connection;
    ASSERT_EQ(Connect(connection, CDBConnectionCore::ACCESS_SHARED), DB_OK);
    CDBFolderRootRec root = RootRecord(u"/", u"Local", u"A");
    INT64 rootFolder = 0;
    ASSERT_EQ(connection.GetFolderInterface()->AddFolderRoot(&root, &rootFolder), DB_OK);
    EXPECT_EQ(connection.GetCore()->FlushDB(), DB_OK);
    CODE4 code;
    code4init(&code);
    DATA4* roots = d4open(&code, (folder + "FolderRoot").c_str());
    ASSERT_NE(roots, nullptr);
    EXPECT_EQ(d4recCount(roots), 1);
    code4initUndo(&code);
}

} // namespace connection_test
