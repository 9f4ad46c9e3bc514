// Importing the catalog of a ShelfDisc: the version read from "ver.bin" or
// asked of the catalog, a current catalog imported straight from the disc,
// an older one converted in a private temporary folder of its own (a failed
// conversion fails the import and leaves no folder behind), and the look-ups
// of ShelfDisc roots.
#include "Common/catalog/CatalogAccess.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/UpdateNotif.h"

#include "CatalogTestSupport.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace shelf_disc_import_test {

using namespace cattest;

namespace
{
// A text through a pipe: its length, then its bytes; empty when the other
// end is gone.
void SendText(int fd, const std::string& text)
{
    const uint32_t length = uint32_t(text.size());
    if (::write(fd, &length, sizeof length) == ssize_t(sizeof length))
        (void)!::write(fd, text.data(), text.size());
}

std::string ReceiveText(int fd)
{
    uint32_t length = 0;
    if (::read(fd, &length, sizeof length) != ssize_t(sizeof length) || length > 4096)
        return {};
    std::string text(length, '\0');
    size_t done = 0;
    while (done < length)
    {
        const ssize_t n = ::read(fd, text.data() + done, length - done);
        if (n <= 0)
            return {};
        done += size_t(n);
    }
    return text;
}

// The local operations, with what the import asked of them.
class RecordingOperations : public CLocalProtocols
{
public:
    using CLocalProtocols::CLocalProtocols;
    int GetShelfDiscVersion(CAssetDatabase* database, int* version, const WCHAR* folder) override
    {
        ++versionQuestions;
        if (answerVersion && version)
        {
            *version = answerVersion;
            return PROTOCOL_DONE;
        }
        return CLocalProtocols::GetShelfDiscVersion(database, version, folder);
    }
    int ConvertDatabase(CAssetDatabase* database, int kind, const CString& source, const CString& second,
                        const CDBConverterIDs& ids, CString** messages, int* messageCount) override
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            conversionFolders.push_back(Narrow(database->GetPath().GetString()));
            conversionKinds.push_back(kind);
        }
        if (together)
            together->arrive_and_wait();
        if (peerOut >= 0)
        {
            // Meet the other process while both conversion folders exist.
            const std::string mine = Narrow(database->GetPath().GetString());
            SendText(peerOut, mine);
            peerFolder = ReceiveText(peerIn);
            peerFolderExisted = !peerFolder.empty() && std::filesystem::exists(peerFolder);
            // Neither goes on (and removes its folder) before both looked.
            SendText(peerOut, "looked");
            ReceiveText(peerIn);
        }
        return CLocalProtocols::ConvertDatabase(database, kind, source, second, ids, messages, messageCount);
    }
    int ImportCatalogFromCD(CAssetDatabase* database, const CString& disc, const CString& target, int value) override
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            importSources.push_back(Narrow(disc.GetString()));
        }
        return CLocalProtocols::ImportCatalogFromCD(database, disc, target, value);
    }
    std::atomic<int> versionQuestions{0};
    int answerVersion = 0;
    std::latch* together = nullptr;
    // Pipe ends to a conversion in another process, and what it told.
    int peerIn = -1, peerOut = -1;
    std::string peerFolder;
    bool peerFolderExisted = false;
    std::mutex lock;
    std::vector<std::string> conversionFolders;
    std::vector<int> conversionKinds;
    std::vector<std::string> importSources;
};

void WriteVersion(const std::string& folder, std::initializer_list<unsigned char> bytes)
{
    std::ofstream out(folder + "/ver.bin", std::ios::binary | std::ios::trunc);
    for (unsigned char b : bytes)
        out.put(char(b));
}

class AShelfDiscImport : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
        operations = std::make_unique<RecordingOperations>(pool.get());
        CreateCatalog("cat");
        CreateCatalog("disc");
        {
            CDBConnectionCore core;
            ASSERT_EQ(core.Connect(Widen(Folder("disc")).GetString(), 0), DB_OK);
            CDBTableManager* manager = core.GetTableManager();
            const INT64 rootID = AddRoot(manager, RootRecord(u"Holiday disc", u"ShelfDisc", u"D1"));
            INT64 folder = 0;
            int created = 0;
            ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(rootID, u"Beach", 1, 0, created, folder,
                                                                 manager->GetAssetTable()),
                      DB_OK);
            for (const char16_t* name : {u"sand.jpg", u"sea.jpg"})
                ASSERT_GT(AddAssetRow(manager, folder, name), 0);
        }
        access = std::make_unique<CCatalogAccess>(CatalogAccessOptions{
            .catalogPath = Widen(Folder("cat")), .operationSet = operations.get()});
    }
    void TearDown() override
    {
        access.reset();
        operations.reset();
        pool.reset();
        CDBUpdateNotifQueue::Instance().Reset();
        CatalogTest::TearDown();
    }
    // Names of the catalog's assets.
    std::multiset<std::string> AssetNames()
    {
        CollectionClass<CDBAssetRec> found;
        EXPECT_EQ(CDatabaseRequestManager::Instance().GetAssetList(access->GetHandle(), u"*", nullptr, 0, nullptr, 0,
                                                                   nullptr, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                                                   nullptr, 0, 0, 0, nullptr, 0, nullptr, &found),
                  PROTOCOL_DONE);
        std::multiset<std::string> names;
        for (const CDBAssetRec* record : found.Items())
            names.insert(Utf8(record->NAME));
        return names;
    }
    bool Import()
    {
        return access->ImportShelfDiscCatalog(Widen(Folder("disc")), u"Holiday disc", u"D1", u"HOLIDAY") != FALSE;
    }

    Watchdog watchdog;
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<RecordingOperations> operations;
    std::unique_ptr<CCatalogAccess> access;
};

TEST(AShelfDiscVersionFile, namesTheCatalogVersionOfItsTwoNumbers)
{
    struct Case
    {
        DWORD major, minor;
        int version;
    };
    const Case cases[] = {{0, 0, 3},  {0, 9, 3},  {1, 0, 4},  {1, 1, 0},  {1, 2, 5}, {1, 3, 7},
                          {1, 4, 8},  {1, 5, 9},  {1, 6, 11}, {1, 7, 13}, {1, 8, 0}, {2, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ShelfDiscCatalogVersion(c.major, c.minor), c.version) << c.major << "." << c.minor;
}

TEST_F(AShelfDiscImport, readsTheVersionFileAndTakesAMissingNumberAsZero)
{
    const std::string disc = Folder("disc");
    int version = -1;
    WriteVersion(disc, {1, 0, 0, 0, 7, 0, 0, 0});
    ASSERT_TRUE(ReadShelfDiscVersionFile(Widen(disc), version));
    EXPECT_EQ(version, 13);
    WriteVersion(disc, {1, 0, 0, 0});
    ASSERT_TRUE(ReadShelfDiscVersionFile(Widen(disc), version));
    EXPECT_EQ(version, 4) << "1.0";
    std::filesystem::remove(disc + "/ver.bin");
    EXPECT_FALSE(ReadShelfDiscVersionFile(Widen(disc), version));
    EXPECT_EQ(version, 0);
}

TEST_F(AShelfDiscImport, importsACurrentCatalogStraightFromTheDiscAndASecondImportAddsNothing)
{
    const std::multiset<std::string> before = AssetNames();
    ASSERT_TRUE(Import());
    EXPECT_EQ(operations->versionQuestions.load(), 0) << "the version file answered";
    EXPECT_TRUE(operations->conversionFolders.empty());
    ASSERT_EQ(operations->importSources.size(), 1u);
    EXPECT_EQ(operations->importSources[0], Folder("disc"));
    std::multiset<std::string> expected = before;
    expected.insert("Beach"); // the folder's own asset
    expected.insert("sand.jpg");
    expected.insert("sea.jpg");
    EXPECT_EQ(AssetNames(), expected);

    ASSERT_TRUE(Import());
    EXPECT_EQ(AssetNames(), expected) << "nothing added twice";

    INT64 rootID = 0;
    ASSERT_TRUE(access->FindShelfDiscRootID(u"HOLIDAY DISC", rootID)) << "found without case";
    EXPECT_GT(rootID, 0);
    std::vector<CDBFolderRootRec> roots;
    ASSERT_TRUE(access->GetFolderRootsOfType(u"shelfdisc", roots));
    EXPECT_TRUE(roots.empty()) << "the root type is compared with case";
    ASSERT_TRUE(access->GetFolderRootsOfType(u"ShelfDisc", roots));
    ASSERT_EQ(roots.size(), 1u);
    ASSERT_TRUE(access->RenameShelfDiscRoot(u"holiday disc", u"Summer disc"));
    INT64 renamed = 0;
    ASSERT_TRUE(access->FindShelfDiscRootID(u"Summer disc", renamed));
    EXPECT_EQ(renamed, rootID);
    EXPECT_FALSE(access->FindShelfDiscRootID(u"Holiday disc", renamed));
    EXPECT_FALSE(access->RenameShelfDiscRoot(u"No such disc", u"x"));
}

TEST_F(AShelfDiscImport, asksTheCatalogWhenTheVersionFileNamesNoKnownVersion)
{
    WriteVersion(Folder("disc"), {1, 0, 0, 0, 1, 0, 0, 0});
    operations->answerVersion = 13;
    ASSERT_TRUE(Import());
    EXPECT_EQ(operations->versionQuestions.load(), 1);
    EXPECT_TRUE(operations->conversionFolders.empty()) << "the catalog's answer was current";
}

TEST_F(AShelfDiscImport, failsWhenTheConversionFailsAndLeavesNoTemporaryFolder)
{
    // 1.6: an older catalog, for which no converter is registered.
    WriteVersion(Folder("disc"), {1, 0, 0, 0, 6, 0, 0, 0});
    const std::multiset<std::string> before = AssetNames();
    EXPECT_FALSE(Import());
    ASSERT_EQ(operations->conversionFolders.size(), 1u);
    EXPECT_EQ(operations->conversionKinds[0], 11);
    EXPECT_TRUE(operations->importSources.empty()) << "no empty catalog is imported";
    EXPECT_FALSE(std::filesystem::exists(operations->conversionFolders[0]));
    EXPECT_EQ(AssetNames(), before);
}

TEST_F(AShelfDiscImport, runsTwoConversionsAtOnceInFoldersOfTheirOwn)
{
    WriteVersion(Folder("disc"), {1, 0, 0, 0, 5, 0, 0, 0});
    std::latch together(2);
    operations->together = &together;
    std::thread threads[2];
    bool answers[2] = {true, true};
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread([&, i] { answers[i] = Import(); });
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(answers[0]);
    EXPECT_FALSE(answers[1]);
    ASSERT_EQ(operations->conversionFolders.size(), 2u);
    EXPECT_NE(operations->conversionFolders[0], operations->conversionFolders[1]);
    for (const std::string& folder : operations->conversionFolders)
    {
        EXPECT_NE(folder.find("ConvDB-"), std::string::npos) << folder;
        EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    }
}

TEST_F(AShelfDiscImport, runsTwoConversionsAtOnceInTwoProcessesEachInAFolderOfItsOwn)
{
    // Each process imports the disc into a catalog of its own; both convert
    // at once and each sees the other's folder while it converts.
    WriteVersion(Folder("disc"), {1, 0, 0, 0, 5, 0, 0, 0});
    CreateCatalog("other");
    std::signal(SIGPIPE, SIG_IGN); // a child that ended early shows as an empty answer
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::close(toChild[1]);
        ::close(toParent[0]);
        CDBConnectionPool childPool(CDBConnectionPoolOptions{.shutdownPauses = 0});
        RecordingOperations childOperations(&childPool);
        childOperations.peerIn = toChild[0];
        childOperations.peerOut = toParent[1];
        CCatalogAccess childAccess(
            CatalogAccessOptions{.catalogPath = Widen(Folder("other")), .operationSet = &childOperations});
        const bool imported =
            childAccess.ImportShelfDiscCatalog(Widen(Folder("disc")), u"Holiday disc", u"D1", u"HOLIDAY") != FALSE;
        // The exit code tells the parent what the child saw.
        int code = 0;
        if (childOperations.conversionFolders.size() != 1)
            code = 10;
        else if (!childOperations.peerFolderExisted || childOperations.peerFolder == childOperations.conversionFolders[0])
            code = 11;
        else if (std::filesystem::exists(childOperations.conversionFolders[0]))
            code = 12;
        else if (imported)
            code = 13;
        ::_exit(code);
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    operations->peerIn = toParent[0];
    operations->peerOut = toChild[1];
    EXPECT_FALSE(Import()) << "the converter of 1.5 fails, as with one process";
    ::close(toParent[0]);
    ::close(toChild[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no conversion, 11: the other's folder was gone or the same, "
                                         "12: its folder was left behind, 13: imported";
    ASSERT_EQ(operations->conversionFolders.size(), 1u);
    const std::string mine = operations->conversionFolders[0];
    EXPECT_TRUE(operations->peerFolderExisted) << operations->peerFolder;
    EXPECT_NE(operations->peerFolder, mine);
    EXPECT_NE(operations->peerFolder.find("ConvDB-"), std::string::npos) << operations->peerFolder;
    EXPECT_FALSE(std::filesystem::exists(mine));
    EXPECT_FALSE(std::filesystem::exists(operations->peerFolder));
}

TEST_F(AShelfDiscImport, failsWithoutAnyVersion)
{
    std::filesystem::remove(Folder("disc") + "/ver.bin");
    const std::string empty = Folder("nothing");
    std::filesystem::create_directories(empty);
    EXPECT_FALSE(access->ImportShelfDiscCatalog(Widen(empty), u"Empty", u"E", u"E"));
    EXPECT_EQ(operations->versionQuestions.load(), 1);
    EXPECT_TRUE(operations->importSources.empty());
}
} // namespace

} // namespace shelf_disc_import_test
