// The import tests' world: a private registry and XDG folders, the program's
// texts, the installed plug-ins, a real catalog in a folder of the test's
// own, a browser host that hands them out, and a test mount table in which
// a folder of the test is a memory card (a FAT image of serial 1234-ABCD as
// its device), so that paths below its mount point and its serial are what
// a real card gives.
#pragma once

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/TextConvert.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/SpecialFolders.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/acquire/ImportFileList.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/acquire/Importer.h"
#include "Products/Lumio/acquire/tests/ImportHost.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace acquiretest
{
namespace fs = std::filesystem;

inline std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
inline std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }
inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A peer's output (exiftool, ImageMagick, gphoto2 ...).
inline std::string Capture(const std::string& command) { return lumiotest::PeerOutput(command); }

inline std::string Bytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// goexif's camera JPEGs with the EXIF orientations 1 to 8, and the real raw.
inline std::string OrientationSample(int orientation)
{
    return "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/f" + std::to_string(orientation) +
           "-exif.jpg";
}
inline const char* kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

// Renders a window (after what is due is painted) into the build's
// test-artifacts folder.
inline void SaveRender(HWND window, const std::string& name)
{
    const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    fs::create_directories(folder);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(window), folder + "/" + name));
}

// The SANE configuration folder of the test program, naming the test
// backend (a scanner) or nothing. libsane keeps the first folder it was
// given for the whole process, so every test of the program uses this one
// and only its dll.conf changes; one folder per process, removed at exit.
inline std::string SaneTestConfig(bool withScanner)
{
    // Never destroyed: the removal at exit still needs the name.
    static const std::string* const folder = [] {
        auto* made = new std::string(lumiotest::MakeTempFolder("acquire-sane"));
        std::atexit([] { lumiotest::RemoveFolder(*folder); });
        return made;
    }();
    std::ofstream(*folder + "/dll.conf") << (withScanner ? "test\n" : "");
    return *folder;
}

// Holds an import thread until the test opens the gate: at the state's
// first progress notice past 0 (attached as an observer), or wherever the
// thread calls Hold; IsWaiting tells that the thread is held.
class ImportGate : public Observer
{
public:
    int Update(Observable*, UpdateType* what) override
    {
        const auto* update = static_cast<ImportUpdate*>(what);
        if (update && update->kind == kImportProgress && update->done > 0)
            Hold();
        return 0;
    }
    void Hold()
    {
        std::unique_lock<std::mutex> hold(lock);
        waiting = true;
        changed.wait_for(hold, std::chrono::seconds(60), [&] { return open; });
    }
    bool IsWaiting()
    {
        std::lock_guard<std::mutex> hold(lock);
        return waiting;
    }
    void Open()
    {
        std::lock_guard<std::mutex> hold(lock);
        open = true;
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    bool waiting = false;
};

inline void LoadInstalledPlugIns()
{
    CPlugInManager& pm = GetPlugInManager();
    if (pm.CanDecodeExtensionOf(u"x.jpg"))
        return;
    CreateDIBFactory();
    const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
    pm.SetProgramFolder(W(installed.substr(0, installed.find_last_of('/'))).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    pm.Initialize(info);
    pm.ScanPlugIns(PLUGIN_ALL_KINDS);
}

class AcquireTest : public ::testing::Test
{
protected:
    static constexpr const char* kCardSerial = "1234ABCD";
    static constexpr int kCardSerialValue = 0x1234ABCD;

    static void SetUpTestSuite()
    {
        // The import thread is a thread of the thread registry.
        if (!ThreadLib::IsInitialized())
            ThreadLib::Init(/*languageId=*/1033);
        LoadInstalledPlugIns();
    }

    void SetUp() override
    {
        dir = lumiotest::MakeTempFolder("acquire");
        ASSERT_FALSE(dir.empty());
        Set("LUMIO_REGISTRY_DIR", dir);
        Set("XDG_CONFIG_HOME", dir + "/config");
        Set("XDG_DATA_HOME", dir + "/data");
        Set("HOME", dir);
        win32::CloseRegistryHives();
        ResetFeatures();
        InitSpecialFolders();
        static HINSTANCE texts = win::LoadResourceModule(LUMIO_APP_RESOURCES);
        ASSERT_NE(texts, nullptr) << LUMIO_APP_RESOURCES;
        AfxSetResourceHandle(texts);
        // The field and group names the metadata handler takes, as the program has them.
        previousTexts = win::GetDefaultResourceModule();
        win::SetDefaultResourceModule(texts);
        SetStringResourceLoader(&LoadStringW);
        // No scanner unless a test asks for one.
        Set("SANE_CONFIG_DIR", SaneTestConfig(false));
        MountCard();

        hostCallbacks.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&hostCallbacks);
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
        operations = std::make_unique<CLocalProtocols>(pool.get());
        fs::create_directories(dir + "/catalog");
        catalogPath = W(dir + "/catalog");
        catalog = std::make_unique<CCatalogDataManager>(CatalogDataManagerOptions{
            .catalogPath = catalogPath.c_str(), .mode = 0, .operationSet = operations.get()});
        ASSERT_TRUE(catalog->Initialize());
        ASSERT_EQ(catalog->OpenCatalog(), 1);
        options = std::make_unique<COptions>(kProductKeyPath);
        host.options = options.get();
        host.catalog = catalog.get();
    }

    void TearDown() override
    {
        catalog.reset();
        operations.reset();
        pool.reset();
        SetDataManagerHostCallbacks(nullptr);
        CDBUpdateNotifQueue::Instance().Reset();
        options.reset();
        SetStringResourceLoader(nullptr);
        win::SetDefaultResourceModule(previousTexts);
        win32::CloseRegistryHives();
        ResetFeatures();
        ::unsetenv("LUMIO_MOUNTINFO");
        ::unsetenv("LUMIO_SYSFS_ROOT");
        lumiotest::RemoveFolder(dir);
    }

    void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

    // The card: <dir>/card, mounted from a FAT image of the card's serial.
    void MountCard()
    {
        fs::create_directories(dir + "/dev");
        fs::create_directories(Card());
        ASSERT_EQ(std::system(("mkfs.fat -C -i " + std::string(kCardSerial) + " -n CARD " + Quote(dir + "/dev/card") +
                               " 1440 >/dev/null 2>&1")
                                  .c_str()),
                  0)
            << "mkfs.fat (dosfstools)";
        std::ofstream(dir + "/mountinfo") << "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                          << "32 21 7:3 / " << Card() << " rw - vfat " << dir + "/dev/card"
                                          << " rw\n";
        fs::create_directories(dir + "/sys/block");
        Set("LUMIO_MOUNTINFO", dir + "/mountinfo");
        Set("LUMIO_SYSFS_ROOT", dir + "/sys");
    }

    std::string Card() const { return dir + "/card"; }
    std::string OnCard(const std::string& relative) const { return Card() + "/" + relative; }
    std::string Library() const { return dir + "/library"; }
    // Copies a sample onto the card.
    std::string PutOnCard(const std::string& sample, const std::string& relative)
    {
        fs::create_directories(fs::path(OnCard(relative)).parent_path());
        fs::copy_file(sample, OnCard(relative), fs::copy_options::overwrite_existing);
        return OnCard(relative);
    }
    // A small real JPEG made by ImageMagick.
    std::string MakeJpeg(const std::string& path, const std::string& size = "64x48")
    {
        fs::create_directories(fs::path(path).parent_path());
        const std::string command = "/usr/bin/convert -size " + size + " xc:#3070c0 " + Quote(path);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }
    CCatalogAccess* Access() { return catalog->GetCatalogAccess(); }

    // An import of the source into the library, its list built and its
    // pairs made as the preparation does.
    std::unique_ptr<CImportInfo> NewImport(const std::string& source, int kind = kImportSourceDrive)
    {
        auto info = std::make_unique<CImportInfo>(&host, W(source));
        info->SetSourceKind(kind);
        info->SetDestinationFolder(W(Library()));
        info->BuildRawJpegPairs();
        return info;
    }
    // Every file checked, then the engine run on this thread.
    void ImportAll(CImportInfo& info)
    {
        info.GetFileList()->SetAllChecks(true);
        CImporter(&info).Run();
    }
    // Every file below a folder, relative, sorted.
    static std::vector<std::string> Tree(const std::string& root)
    {
        std::vector<std::string> names;
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file())
                names.push_back(it->path().string().substr(root.size() + 1));
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> Texts(const std::vector<std::u16string>& texts)
    {
        std::vector<std::string> out;
        for (const auto& t : texts)
            out.push_back(N(t));
        return out;
    }

    std::string dir;
    HINSTANCE previousTexts = nullptr;
    DataManagerHostCallbacks hostCallbacks{};
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CLocalProtocols> operations;
    std::u16string catalogPath;
    std::unique_ptr<CCatalogDataManager> catalog;
    std::unique_ptr<COptions> options;
    ImportHost host;
};
} // namespace acquiretest
