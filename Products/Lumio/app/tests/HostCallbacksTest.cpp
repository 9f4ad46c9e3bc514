// The host callback tables the application hands the lower layers: the
// folder layer's posting entries post to a window that exists, never to one
// that is gone, and a real browse reaches its window through them; the
// holder's data manager is the catalog's; a saved preview generation finds
// its picture again through the catalog.
#include "ShellTestSupport.h"
#include "ProgramPlugIns.h"
#include "Common/catalog/tests/VolumeCatalog.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/TableManager.h"
#include "Common/items/Asset.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DataManagerHolder.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Volumes.h"
#include "Products/Lumio/app/BackgroundTask.h"
#include "Products/Lumio/app/HostCallbacks.h"
#include "Platform/windows/Gdi.h"

#include <algorithm>

namespace host_callbacks_test {

using namespace shelltest;

namespace
{
// A window that records the folder layer's messages.
class Receiver
{
public:
    Receiver()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m >= WM_LUMIO_BROWSE_DONE && m <= WM_LUMIO_THUMBNAIL_PASS && current)
                current->received.push_back({m, w, l});
            return DefWindowProcW(h, m, w, l);
        };
        wc.lpszClassName = u"HostCallbacksTestReceiver";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, u"HostCallbacksTestReceiver", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
        current = this;
    }
    ~Receiver()
    {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        current = nullptr;
    }
    struct Message
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    HWND hwnd;
    std::vector<Message> received;
    static inline Receiver* current = nullptr;
};

class HostCallbacks : public ShellTest
{
protected:
    void TearDown() override
    {
        SetFolderHostCallbacks(nullptr);
        ShellTest::TearDown();
    }
    // A catalog at `catalogPath` holding the root of the volume the test's
    // files are on (known by its serial, as the catalog keeps it) and the
    // folders of the test's files named, each excluded or not; the id of the
    // last folder.
    struct CatalogFolder
    {
        std::string name; // below the test's files
        bool excluded = false;
    };
    INT64 MakeCatalog(const std::u16string& catalogPath, const std::vector<CatalogFolder>& folders,
                      CDBConnectionCore& core, std::u16string* volumeRootOut = nullptr)
    {
        std::vector<cattest::VolumeFolder> absolute;
        for (const CatalogFolder& folder : folders)
            absolute.push_back({W(fs::path(Path(folder.name)).string()), folder.excluded});
        return cattest::MakeVolumeCatalog(catalogPath, absolute, core, volumeRootOut);
    }
};
} // namespace

TEST_F(HostCallbacks, eachPostingEntryPostsItsMessageToALiveWindowOnly)
{
    const FolderHostCallbacks table = MakeFolderHostCallbacks();
    const struct
    {
        FolderHostCallback FolderHostCallbacks::*entry;
        UINT message;
    } rows[] = {
        {&FolderHostCallbacks::browseDone, 0x8002},     {&FolderHostCallbacks::progress, 0x8006},
        {&FolderHostCallbacks::scanDone, 0x8005},       {&FolderHostCallbacks::partialResults, 0x8008},
        {&FolderHostCallbacks::finalResults, 0x8009},   {&FolderHostCallbacks::endOnly, 0x8010},
        {&FolderHostCallbacks::entryIdDone, 0x8003},    {&FolderHostCallbacks::entryHandleDone, 0x800A},
        {&FolderHostCallbacks::thumbnailPass, 0x8011},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.message);
        Receiver receiver;
        FolderHostCallback post = table.*(row.entry);
        ASSERT_NE(post, nullptr);
        EXPECT_TRUE(post(receiver.hwnd, 7, 42));
        EXPECT_TRUE(receiver.received.empty()) << "posted, not sent";
        win::test::PumpUntilIdle();
        ASSERT_EQ(receiver.received.size(), 1u);
        EXPECT_EQ(receiver.received[0].message, row.message);
        EXPECT_EQ(receiver.received[0].wParam, 7u);
        EXPECT_EQ(receiver.received[0].lParam, 42);

        // A window that is gone gets nothing; the poster keeps what it meant to hand over.
        const HWND gone = receiver.hwnd;
        DestroyWindow(gone);
        receiver.received.clear();
        auto table = std::make_unique<CDirRefTable>();
        EXPECT_FALSE(post(gone, 0, reinterpret_cast<LPARAM>(table.get())));
        win::test::PumpUntilIdle();
        EXPECT_TRUE(receiver.received.empty());
    }
}

TEST_F(HostCallbacks, aBrowseReachesItsWindowThroughTheInstalledTable)
{
    Put("a.jpg");
    Put("b.txt");
    InstallHostCallbacks();
    CDataManager dm{u"", 0};
    dm.Initialize();
    Receiver receiver;
    {
        // The manager's end waits for its threads.
        CBrowseAndScanManager manager(&dm);
        CBrowseParam request;
        request.folders.Add(dm.GetDirEntry(W(root + "/files").c_str()));
        HWND window = receiver.hwnd;
        manager.StartBrowseThread(request, &window);
        ASSERT_TRUE(win::test::PumpUntil([&] {
            for (const auto& m : receiver.received)
                if (m.message == WM_LUMIO_BROWSE_DONE)
                    return true;
            return false;
        }, kHangGuardMs));
    }
}

TEST_F(HostCallbacks, makeTheHoldersDataManagerTheCatalogsOne)
{
    InstallHostCallbacks();
    {
        CDataManagerHolder holder;
        CDataManager* dm = holder.GetDataManager(W(root + "/catalog").c_str(), 0);
        auto* catalog = dynamic_cast<CCatalogDataManager*>(dm);
        ASSERT_NE(catalog, nullptr);
        EXPECT_NE(catalog->GetFolderFactory(), nullptr) << "started by the holder";
        EXPECT_FALSE(catalog->IsCatalogOpen()) << "the catalog opens on its first use";
    }
    SetDataManagerFactory(nullptr);
    CCatalogDataManager::SetCatalogFailureReporter(nullptr);
    CCatalogDataManager::SetFileOperationNotice(nullptr);
}

TEST_F(HostCallbacks, aSavedPreviewGenerationFindsItsPictureAgainThroughTheCatalog)
{
    // A catalog holding one picture: the volume's root, its folder and the
    // asset (the decoders tell it is a picture).
    ScanProgramPlugIns();
    Put("shoot/tulip.jpg");
    const std::u16string catalogPath = W(root + "/catalog");
    INT64 asset = 0;
    {
        CDBConnectionCore core;
        const INT64 folder = MakeCatalog(catalogPath, {{"shoot"}}, core);
        CDBTableManager* tables = core.GetTableManager();
        CDBAssetRec record;
        record.FOLDER_ID = folder;
        record.FILE_TP_ID = 2;
        record.NAME = u"tulip.jpg";
        record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
        ASSERT_EQ(tables->GetAssetTable()->AddRecord(record), DB_OK);
        asset = record.ASSET_ID;
    }
    ASSERT_GT(asset, 0);

    App(); // the catalog opens once the application's notification list is registered
    InstallHostCallbacks();
    {
        CDataManagerHolder holder;
        CDataManager* dm = holder.GetDataManager(catalogPath.c_str(), 0);
        auto* catalog = dynamic_cast<CCatalogDataManager*>(dm);
        ASSERT_NE(catalog, nullptr);
        ASSERT_EQ(catalog->OpenCatalog(), 1);
        CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\LookupTest");

        // The saved asset comes back as its picture, which saves the same asset again.
        key.SetDWORD(u"assetid", static_cast<DWORD>(asset));
        CRIPGenerationTask restored(/*owner=*/nullptr, DirEntryRefCountPtr(), {}, dm);
        ASSERT_TRUE(restored.Load(key));
        ASSERT_FALSE(restored.GetEntry().IsNull());
        EXPECT_EQ(N(std::u16string(restored.GetEntry()->GetPath(FALSE).GetText())), Path("shoot/tulip.jpg"));
        key.SetDWORD(u"assetid", 0);
        ASSERT_TRUE(restored.Save(key));
        EXPECT_EQ(key.GetDWORD(u"assetid", 0), static_cast<DWORD>(asset));

        // An asset the catalog does not hold; a task without an entry saves 0,
        // which loads nothing.
        key.SetDWORD(u"assetid", static_cast<DWORD>(asset + 1000));
        CRIPGenerationTask gone(/*owner=*/nullptr, DirEntryRefCountPtr(), {}, dm);
        EXPECT_FALSE(gone.Load(key));
        CRIPGenerationTask unsaved(/*owner=*/nullptr, DirEntryRefCountPtr(), {}, dm);
        ASSERT_TRUE(unsaved.Save(key));
        EXPECT_EQ(key.GetDWORD(u"assetid", 0xFFFF), 0u);
        EXPECT_FALSE(unsaved.Load(key));
    }
    SetRIPAssetLookup({});
    SetDataManagerFactory(nullptr);
    CCatalogDataManager::SetCatalogFailureReporter(nullptr);
    CCatalogDataManager::SetFileOperationNotice(nullptr);
}

// The excluded-folders controller (the data manager's service 0): each root's
// outermost folder the catalog excludes goes to the data manager as excluded
// (its root and its path below the root), and nothing else.
TEST_F(HostCallbacks, theCatalogsExcludedFoldersGoToTheDataManager)
{
    class Recording : public CCatalogDataManager
    {
    public:
        using CCatalogDataManager::CCatalogDataManager;
        void OnExclusionChanged(const WCHAR* rootPath, const WCHAR* relativePath, BOOL exclude) override
        {
            calls.push_back(N(rootPath) + " " + N(relativePath) + (exclude ? " excluded" : " included"));
        }
        std::vector<std::string> calls;
    };
    for (const char* folder : {"shoot/kept", "shoot/old/deep", "shoot/older", "trip"})
        fs::create_directories(Path(folder));
    const std::u16string catalogPath = W(root + "/catalog");
    std::u16string volumeRoot;
    {
        CDBConnectionCore core;
        MakeCatalog(catalogPath,
                    {{"shoot"}, {"shoot/kept"}, {"shoot/old", /*excluded=*/true}, {"shoot/old/deep"},
                     {"shoot/older", /*excluded=*/true}, {"trip"}},
                    core, &volumeRoot);
    }
    App();
    InstallHostCallbacks();
    const auto apply = GetDataManagerHostCallbacks().applyExcludedFolders;
    ASSERT_NE(apply, nullptr);
    {
        Recording dm(CatalogDataManagerOptions{.catalogPath = catalogPath.c_str()});
        apply(&dm);
        EXPECT_TRUE(dm.calls.empty()) << "the catalog is not open yet";
        ASSERT_EQ(dm.OpenCatalog(), 1) << (boxes.empty() ? std::string() : N(boxes.back().text));
        dm.calls.clear();
        apply(&dm);
        // The folders' paths below the volume's root, as the catalog keeps them.
        const std::u16string shoot = W(fs::path(Path("shoot")).string());
        const std::string below = N(shoot.substr(volumeRoot == u"/" ? 1 : volumeRoot.size() + 1));
        std::sort(dm.calls.begin(), dm.calls.end());
        EXPECT_EQ(dm.calls, (std::vector<std::string>{N(volumeRoot) + " " + below + "/old/ excluded",
                                                      N(volumeRoot) + " " + below + "/older/ excluded"}));
    }
    CDataManager plain{u"", 0};
    apply(&plain);
    apply(nullptr);
    SetDataManagerFactory(nullptr);
    CCatalogDataManager::SetCatalogFailureReporter(nullptr);
    CCatalogDataManager::SetFileOperationNotice(nullptr);
}

// A whole root the catalog excludes: the controller hands it on with an empty
// path below it, so the root's entry forgets the catalog row it held and its
// folder answers excluded.
TEST_F(HostCallbacks, aWholeExcludedRootHasItsEntryForgetItsCatalogRow)
{
    fs::create_directories(Path("shoot"));
    const std::u16string catalogPath = W(root + "/catalog");
    std::u16string volumeRoot;
    {
        CDBConnectionCore core;
        CDBFolderRec shoot;
        shoot.FOLDER_ID = MakeCatalog(catalogPath, {{"shoot"}}, core, &volumeRoot);
        CDBFolderTable* folders = core.GetTableManager()->GetFolderTable();
        ASSERT_EQ(folders->GetRecord(shoot), DB_OK);
        CDBFolderRec rootFolder;
        ASSERT_EQ(folders->FindRootFolder(shoot.FOLD_RT_ID, rootFolder.FOLDER_ID), DB_OK);
        ASSERT_EQ(folders->GetRecord(rootFolder), DB_OK);
        rootFolder.IS_EXCLUDE = 1;
        ASSERT_EQ(folders->EditRecord(rootFolder), DB_OK);
    }
    App();
    InstallHostCallbacks();
    const auto apply = GetDataManagerHostCallbacks().applyExcludedFolders;
    ASSERT_NE(apply, nullptr);
    {
        CCatalogDataManager dm(CatalogDataManagerOptions{.catalogPath = catalogPath.c_str()});
        dm.Initialize();
        ASSERT_EQ(dm.OpenCatalog(), 1) << (boxes.empty() ? std::string() : N(boxes.back().text));
        const DirEntryRefCountPtr volume = dm.GetDirEntry(volumeRoot.c_str());
        ASSERT_FALSE(volume.IsNull());
        CAsset* asset = volume->GetAsset();
        asset->Lock();
        asset->GetRecord()->assetId = 42; // a row read before the exclusion
        asset->Unlock();
        apply(&dm);
        EXPECT_EQ(asset->GetAssetID(), 0);
        EXPECT_TRUE(volume->IsExcludedFolder(FALSE));
    }
    SetDataManagerFactory(nullptr);
    CCatalogDataManager::SetCatalogFailureReporter(nullptr);
    CCatalogDataManager::SetFileOperationNotice(nullptr);
}

// The installed icon maker makes an icon theme's picture file an icon of
// its size that draws its picture; a file that is no picture gives none.
TEST_F(HostCallbacks, theIconMakerMakesIconsOfTheThemesPictureFiles)
{
    InstallHostCallbacks();
    struct Case
    {
        const char16_t* file;
        int size;
    };
    const Case cases[] = {
        {u"/usr/share/icons/Adwaita/32x32/places/folder.png", 32},
        {u"/usr/share/icons/Adwaita/16x16/places/folder.png", 16},
        {u"/usr/share/icons/Adwaita/48x48/places/folder.png", 48},
    };
    for (const Case& c : cases)
    {
        HICON icon = CDataManager::MakeIcon(c.file, c.size);
        ASSERT_NE(icon, nullptr) << N(c.file);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP shape{};
        GetObjectW(info.hbmColor, sizeof shape, &shape);
        EXPECT_EQ(shape.bmWidth, c.size);
        EXPECT_EQ(shape.bmHeight, c.size);
        // Its picture: the folder is opaque at its middle, not all over.
        std::vector<DWORD> pixels(static_cast<size_t>(c.size) * c.size);
        BITMAPINFO layout{};
        layout.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), c.size, -c.size, 1, 32, BI_RGB};
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetDIBits(screen, info.hbmColor, 0, c.size, pixels.data(), &layout, DIB_RGB_COLORS), c.size);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(pixels[static_cast<size_t>(c.size / 2) * c.size + c.size / 2] >> 24, 0xFFu) << N(c.file);
        EXPECT_LT(*std::min_element(pixels.begin(), pixels.end()) >> 24, 0xFFu) << N(c.file);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        CDataManager::DestroyIconHandle(icon);
    }
    EXPECT_EQ(CDataManager::MakeIcon(W(root + "/none.png").c_str(), 32), nullptr);
}

} // namespace host_callbacks_test
