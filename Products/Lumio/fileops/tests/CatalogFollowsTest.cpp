// The catalog follows what the engine does on the disk, read back through a
// second connection of the catalog's own: a copied picture gets a copy of
// its record (caption and rating), unless told not to; a moved one takes
// its record along, and leaves the catalog when it moves into an excluded
// folder; a picture copied into a zip and out again keeps its record.
#include "EngineFixture.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/Protocols.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/items/DataManagerHost.h"

#include <map>

namespace catalog_follows_test {

using namespace fileopstest;

namespace
{
// Each test gets its own scratch folder, pictures and catalog, with a manager working on them.
// Entry and Run act through that manager, while Records reads the result back from the catalog
// file.
class ACatalog : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadInstalledPlugIns(); }
    void SetUp() override
    {
        for (const char* name : {"photos/a.jpg", "photos/b.jpg", "photos/c.jpg"})
        {
            fs::create_directories(fs::path(scratch.Path(name)).parent_path());
            // ImageMagick draws a small real picture. The assertion stops the set-up if the tool
            // is missing or fails, before a test could fail for an unrelated reason.
            ASSERT_EQ(std::system(("/usr/bin/convert -size 32x24 gradient:red-blue '" + scratch.Path(name) + "'").c_str()), 0);
        }
        scratch.Folder("copies");
        scratch.Folder("excluded");
        catalogPath = W(scratch.Path("catalog"));
        {
            // This connection lives only in the inner block, so it is gone before the manager
            // opens the same catalog.
            CDBConnectionCore core;
            // The folders exist on the disk by now. The true beside "excluded" marks it as an
            // excluded folder, which a later test asserts before relying on it. The returned id
            // becomes the folder of the three records.
            const INT64 photos = cattest::MakeVolumeCatalog(
                catalogPath, {{W(scratch.Path("copies"))}, {W(scratch.Path("excluded")), true}, {W(scratch.Path("photos"))}},
                core);
            ASSERT_GT(photos, 0);
            for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            {
                CDBAssetRec record;
                record.FOLDER_ID = photos;
                record.FILE_TP_ID = 2;
                record.NAME = CString(W(name).c_str());
                record.CAPTION = CString(u"Harbour at dawn");
                record.RATING = 4;
                // The mask names the five fields filled in above; a field added to the record
                // needs its bit here as well.
                record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME | ASSET_CAPTION | ASSET_RATING;
                ASSERT_EQ(core.GetTableManager()->GetAssetTable()->AddRecord(record), DB_OK) << name;
            }
        }
        // The callbacks are registered by address, so they live in the fixture and are
        // unregistered in TearDown.
        host.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&host);
        // Built from the bottom up: the operations use the pool and the manager uses the
        // operations. TearDown takes them apart in the reverse order.
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
        operations = std::make_unique<CLocalProtocols>(pool.get());
        manager = std::make_unique<CCatalogDataManager>(
            CatalogDataManagerOptions{.catalogPath = catalogPath.c_str(), .operationSet = operations.get()});
        manager->Initialize();
        ASSERT_EQ(manager->OpenCatalog(), 1);
        fileops::InstallFileOperationEngine();
        // Checks the starting point, so that a difference found later comes from the operation
        // under test.
        ASSERT_EQ(Records(), (std::map<std::string, std::string>{{"photos/a.jpg", "Harbour at dawn 4"},
                                                                  {"photos/b.jpg", "Harbour at dawn 4"},
                                                                  {"photos/c.jpg", "Harbour at dawn 4"}}));
    }
    // The order matters: the kept entries go before the manager they came from, then the
    // operations, then the pool below them. The engine, the callbacks and the notification queue
    // are global, so they are reset to keep one test from affecting the next.
    void TearDown() override
    {
        SetFileOperationEngine(nullptr);
        kept.RemoveAll();
        manager.reset();
        operations.reset();
        pool.reset();
        SetDataManagerHostCallbacks(nullptr);
        CDBUpdateNotifQueue::Instance().Reset();
    }
    // A path starting with a slash is used as it stands, and any other is taken below the scratch
    // folder. The path must not be empty. The entry is also held in the kept table, so it lives
    // until TearDown.
    DirEntryRefCountPtr Entry(const std::string& path)
    {
        const DirEntryRefCountPtr e = manager->GetDirEntry(W(path.front() == '/' ? path : scratch.Path(path)).c_str());
        kept.Add(e);
        return e;
    }
    // Runs one operation through the target's folder and returns its result, for comparison with
    // kDone. The target may also be a zip, which then acts as the folder.
    int Run(int kind, const std::vector<std::string>& sources, const std::string& target, DWORD flags = 0)
    {
        CFileOperation op;
        op.kind = kind;
        op.flags = flags;
        for (const std::string& s : sources)
            op.AddEntry(Entry(s));
        const DirEntryRefCountPtr folder = Entry(target);
        op.targetEntry = folder;
        return folder->GetFolder()->PerformFileOperation(&op, folder->GetPath(FALSE).GetText(), nullptr, folder, nullptr);
    }
    // Every picture's record below the scratch folder, read by a second
    // connection: its path below the scratch folder, caption and rating.
    std::map<std::string, std::string> Records()
    {
        // A map sorted by path makes the comparison independent of the order in which the catalog
        // returns the ids.
        std::map<std::string, std::string> found;
        // A new read-only connection for each call sees what has reached the catalog file, not
        // what the manager may still hold in memory.
        CDBConnectionCore second;
        EXPECT_EQ(second.Connect(catalogPath.c_str(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
        CDBTableManager* tables = second.GetTableManager();
        if (!tables)
            return found;
        CDBIDVector ids;
        EXPECT_EQ(tables->GetAssetTable()->GetAssetIDsUnderPath(CString(W(scratch.path).c_str()), ids), DB_OK);
        // Paths are cut after the scratch folder's own name, so it does not matter how the catalog
        // writes the part before it. For /tmp/x1 the base is "x1/", and "/tmp/x1/photos/a.jpg"
        // becomes "photos/a.jpg".
        const std::string base = fs::path(scratch.path).filename().string() + "/";
        for (INT64 id : ids.Ids())
        {
            // An id that is not positive ends the list.
            if (id <= 0)
                break;
            CDBAssetRec asset;
            // Lists the fields read below; a field outside the mask is not requested from the
            // table.
            const DWORD mask[2] = {ASSET_NAME | ASSET_FOLDER_ID | ASSET_CAPTION | ASSET_RATING, 0};
            EXPECT_EQ(tables->GetAssetTable()->GetRecordByID(id, mask, CDBIDVector(), asset, /*seek=*/1), DB_OK);
            // The folders' own records apart: pictures only.
            if (N(asset.NAME.GetString()).find('.') == std::string::npos)
                continue;
            CString folder;
            tables->GetFolderTable()->GetFolderPath(asset.FOLDER_ID, folder);
            // The two parts are joined directly because the folder path already ends in a slash.
            std::string path = N(folder.GetString()) + N(asset.NAME.GetString());
            if (const size_t at = path.find(base); at != std::string::npos)
                path = path.substr(at + base.size());
            found[path] = N(asset.CAPTION.GetString()) + " " + std::to_string(asset.RATING);
        }
        return found;
    }

    // Declared first and so destroyed last, after everything that works on files inside it.
    Scratch scratch;
    std::u16string catalogPath;
    DataManagerHostCallbacks host{};
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CLocalProtocols> operations;
    std::unique_ptr<CCatalogDataManager> manager;
    CDirRefTable kept;
};

TEST_F(ACatalog, givesACopyACopyOfItsRecordUnlessToldAndAMoveTakesItsRecordAlong)
{
    EXPECT_EQ(Run(CFileOperation::kCopy, {"photos/a.jpg"}, "copies"), CFileOperation::kDone);
    // Same operation as the line before except for the flag, so the flag alone explains the
    // missing record.
    EXPECT_EQ(Run(CFileOperation::kCopy, {"photos/b.jpg"}, "copies", FOP_NO_CATALOG_COPY), CFileOperation::kDone);
    EXPECT_EQ(Run(CFileOperation::kMove, {"photos/c.jpg"}, "copies"), CFileOperation::kDone);
    // The file did arrive; its absence from the records below is therefore not a failed copy.
    EXPECT_TRUE(fs::exists(scratch.Path("copies/b.jpg")));
    // Only a.jpg appears in both folders. The moved c.jpg has left "photos" and kept its caption
    // and rating, and b.jpg is known only at its old place.
    EXPECT_EQ(Records(), (std::map<std::string, std::string>{{"copies/a.jpg", "Harbour at dawn 4"},
                                                              {"copies/c.jpg", "Harbour at dawn 4"},
                                                              {"photos/a.jpg", "Harbour at dawn 4"},
                                                              {"photos/b.jpg", "Harbour at dawn 4"}}));
}

TEST_F(ACatalog, losesAPictureMovedIntoAnExcludedFolder)
{
    // Makes sure the catalog's exclusion is in force; without it the expectations below would test
    // an ordinary folder.
    ASSERT_TRUE(Entry("excluded")->IsExcludedFolder(FALSE));
    EXPECT_EQ(Run(CFileOperation::kMove, {"photos/a.jpg"}, "excluded"), CFileOperation::kDone);
    EXPECT_EQ(Run(CFileOperation::kCopy, {"photos/b.jpg"}, "excluded"), CFileOperation::kDone);
    EXPECT_TRUE(fs::exists(scratch.Path("excluded/a.jpg")));
    EXPECT_TRUE(fs::exists(scratch.Path("excluded/b.jpg")));
    // The moved a.jpg has no record in either place, while the copied b.jpg keeps the one of its
    // original. Both files are on the disk, so only the catalog leaves them out.
    EXPECT_EQ(Records(), (std::map<std::string, std::string>{{"photos/b.jpg", "Harbour at dawn 4"},
                                                              {"photos/c.jpg", "Harbour at dawn 4"}}));
}

TEST_F(ACatalog, keepsTheRecordOfAPictureCopiedIntoAZipAndOutAgain)
{
    scratch.File("pack/readme.txt", "a zip to copy into");
    // Zipping from inside "pack" stores the member under its bare name, without a folder. The zip
    // exists before the copy, so the operation adds to an archive.
    ASSERT_EQ(std::system(("cd '" + scratch.Path("pack") + "' && zip -q ../copies/p.zip readme.txt").c_str()), 0);
    EXPECT_EQ(Run(CFileOperation::kCopy, {"photos/a.jpg"}, "copies/p.zip"), CFileOperation::kDone);
    // Lists the member names one to a line, sorted so that their order in the archive does not
    // matter; the old member must still be there.
    EXPECT_EQ(Output("unzip -Z1 '" + scratch.Path("copies/p.zip") + "' | sort"), "a.jpg\nreadme.txt\n");
    // Listed as the file list lists it, then copied out into another folder.
    CDirRefTable members;
    const DirEntryRefCountPtr zip = Entry("copies/p.zip");
    ASSERT_TRUE(zip->GetFolder()->GetEntries(zip, &members, 0, TRUE, 0, nullptr, FALSE));
    scratch.Folder("copies/out");
    EXPECT_EQ(Run(CFileOperation::kCopy, {"copies/p.zip/a.jpg"}, "copies/out"), CFileOperation::kDone);
    // Equal bytes show that the picture went through the zip unchanged.
    EXPECT_EQ(Bytes(scratch.Path("copies/out/a.jpg")), Bytes(scratch.Path("photos/a.jpg")));
    const std::map<std::string, std::string> records = Records();
    // Stops with the records printed if the path is missing, since at() on the next line would
    // throw.
    ASSERT_TRUE(records.count("copies/out/a.jpg")) << ::testing::PrintToString(records);
    EXPECT_EQ(records.at("copies/out/a.jpg"), "Harbour at dawn 4");
}
} // namespace

} // namespace catalog_follows_test
