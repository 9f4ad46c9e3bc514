// The browse-and-scan manager's test fixture: a window that records what
// the manager posts, the test plug-ins and folders of pictures.
#pragma once

#include "Common/foundation/PathUtil.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageDecoders.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderScanPass.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/VisibleRanges.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "TestPlugIns.h"
#include "FolderIds.h"
#include "TestSupport.h"
#include "plugins/PreviewControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <array>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace browsescantest
{
struct Posted
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the host callbacks posted (recorded on the posting thread) and what
// the window received (on the GUI thread).
struct Record
{
    std::mutex lock;
    std::vector<Posted> posted;
    std::vector<Posted> received;
    size_t PostedCount()
    {
        std::lock_guard<std::mutex> g(lock);
        return posted.size();
    }
};
inline Record* g_record = nullptr;
// What the window does with a message besides recording it.
inline std::function<void(const Posted&)> g_react;

template <UINT M> BOOL Post(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (g_record)
    {
        std::lock_guard<std::mutex> g(g_record->lock);
        g_record->posted.push_back({M, wParam, lParam});
    }
    return IsWindow(window) ? PostMessageW(window, M, wParam, lParam) : FALSE;
}

inline LRESULT TestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg >= 0x8002 && msg <= 0x8011)
    {
        Posted p{msg, wParam, lParam};
        if (g_record)
        {
            std::lock_guard<std::mutex> g(g_record->lock);
            g_record->received.push_back(p);
        }
        if (g_react)
            g_react(p);
        // The heap objects belong to the receiver.
        if (msg == WM_LUMIO_SCAN_DONE)
            delete reinterpret_cast<CDirRefTable*>(lParam);
        if (msg == WM_LUMIO_ENTRY_HANDLE_DONE)
            delete reinterpret_cast<DirEntryRefCountPtr*>(lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class ABrowseAndScanManager : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ThreadLib::Init(0);
        CreateDIBFactory();
        win::test::InitGui();
        WNDCLASSW wc{};
        wc.lpfnWndProc = TestWindowProc;
        wc.lpszClassName = u"LumioBrowseTestWindow";
        RegisterClassW(&wc);
        plugIns = new CPlugInManager;
        LoadTestPlugIns(*plugIns, false);
        // What the entries take for pictures is asked of the process's manager.
        LoadInstalledPlugInsIntoProcessManager();
        lookup = new PlugInManagerLookup(*plugIns);

        pictures = new ScratchFolder;
        const std::string p = pictures->path;
        ASSERT_EQ(Shell("/usr/bin/convert -size 64x48 gradient:red-blue '" + p + "/wide.jpg'"), 0);
        ASSERT_EQ(Shell("/usr/bin/convert -size 30x90 gradient:green-white '" + p + "/tall.png'"), 0);
        pictures->File("notes.txt", "not a picture");
        many = new ScratchFolder;
        for (int i = 0; i < 60; ++i)
            std::filesystem::copy_file(p + "/wide.jpg", many->path + "/copy" + std::to_string(100 + i) + ".jpg");
    }
    static void TearDownTestSuite()
    {
        delete pictures;
        delete many;
        delete lookup;
        plugIns->Close();
        delete plugIns;
    }

    void SetUp() override
    {
        SetImageDecoderLookup(lookup);
        g_record = &record;
        static const FolderHostCallbacks host = {
            &Post<WM_LUMIO_BROWSE_DONE>,    &Post<WM_LUMIO_PROGRESS>,       &Post<WM_LUMIO_SCAN_DONE>,
            &Post<WM_LUMIO_PARTIAL_RESULTS>, &Post<WM_LUMIO_FINAL_RESULTS>,  &Post<WM_LUMIO_BROWSE_END_ONLY>,
            &Post<WM_LUMIO_ENTRY_ID_DONE>,  &Post<WM_LUMIO_ENTRY_HANDLE_DONE>, &Post<WM_LUMIO_THUMBNAIL_PASS>};
        SetFolderHostCallbacks(&host);
        dm.Initialize();
        manager = std::make_unique<CBrowseAndScanManager>(&dm);
        window = CreateWindowExW(0, u"LumioBrowseTestWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_TRUE(IsWindow(window));
        scan.wantThumbnails = 1;
        scan.thumbWidth = 32;
        scan.thumbHeight = 30;
        scan.thumbMaxSize = 32;
        scan.thumbnailCache = &cache;
        // As the browser does: a delivered job is scanned at once.
        g_react = [this](const Posted& p) {
            if (p.message == WM_LUMIO_BROWSE_DONE && scanDelivered)
                scanned.push_back(manager->StartScanThreadForJob(&scan, reinterpret_cast<CBrowseScanJob*>(p.lParam)));
        };
    }
    void TearDown() override
    {
        g_react = nullptr;
        manager.reset();
        win::test::PumpUntilIdle();
        DestroyWindow(window);
        g_record = nullptr;
        SetFolderHostCallbacks(nullptr);
        SetImageDecoderLookup(nullptr);
    }

    void Browse(const std::string& folder, int refresh = 0)
    {
        CBrowseParam request;
        request.folders.Add(dm.GetDirEntry(W(folder).c_str()));
        request.refresh = refresh;
        manager->StartBrowseThread(request, &window);
    }
    std::vector<Posted> Received()
    {
        std::lock_guard<std::mutex> g(record.lock);
        return record.received;
    }
    std::vector<Posted> ReceivedOf(UINT message)
    {
        std::vector<Posted> out;
        for (const Posted& p : Received())
            if (p.message == message)
                out.push_back(p);
        return out;
    }
    bool PumpUntilReceived(UINT message, size_t count = 1)
    {
        return win::test::PumpUntil([&] { return ReceivedOf(message).size() >= count; });
    }
    DirEntryRefCountPtr Entry(const std::string& path) { return dm.GetDirEntry(W(path).c_str()); }

    static CPlugInManager* plugIns;
    static PlugInManagerLookup* lookup;
    static ScratchFolder* pictures;
    static ScratchFolder* many;

    Record record;
    CDataManager dm{u"", 0};
    std::unique_ptr<CBrowseAndScanManager> manager;
    HWND window = nullptr;
    CScanParam scan;
    CDataCache cache;
    bool scanDelivered = true;
    std::vector<CBrowseScanJob*> scanned;
};

using Rgb = std::array<int, 3>;
inline Rgb RgbOf(const uint8_t bgr[3]) { return {bgr[2], bgr[1], bgr[0]}; }

// The standard decoder and the preview-test decoder as the process's plug-in manager and the
// images' decoder lookup know it, with its counters.
class PreviewDecoder
{
public:
    PreviewDecoder()
    {
        CPlugInManager& pm = GetPlugInManager();
        LoadTestPlugIns(pm, true);
        lookup = std::make_unique<PlugInManagerLookup>(pm);
        SetImageDecoderLookup(lookup.get());
        handle = ::dlopen((std::string(LUMIO_ITEMS_PLUGIN_DIR) + "/decoder_preview.lpx").c_str(), RTLD_NOW);
        if (handle)
            reinterpret_cast<void (*)()>(::dlsym(handle, "TestPreviewReset"))();
    }
    ~PreviewDecoder()
    {
        SetImageDecoderLookup(nullptr);
        if (handle)
            ::dlclose(handle);
    }
    int Counter(int which) const
    {
        return reinterpret_cast<int (*)(int)>(::dlsym(handle, "TestPreviewCounter"))(which);
    }
    bool Loaded() const { return handle != nullptr; }

    // A file of the preview decoder: full size, preview size.
    static void Write(const std::string& path, uint32_t w, uint32_t h, uint32_t pw, uint32_t ph)
    {
        std::string bytes = "LTPV";
        for (uint32_t v : {w, h, pw, ph})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(char(uint8_t(v >> (8 * i))));
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    std::unique_ptr<PlugInManagerLookup> lookup;
    void* handle = nullptr;
};



// The colour at column x, row y from the top of a 24- or 32-bit picture
// stored either way up.
inline Rgb PixelOf(const CDIBPtr& picture, int x, int y)
{
    const BITMAPINFOHEADER* h = picture->GetInfoHeader();
    const int row = h->biHeight < 0 ? y : picture->GetHeight() - 1 - y;
    const BYTE* p = picture->GetBits() + size_t(row) * picture->GetStride() + size_t(x) * (picture->GetBitCount() / 8);
    return {p[2], p[1], p[0]};
}

// The folder gradient at row y of a surface H rows high.
inline Rgb FolderGradient(int y, int H)
{
    const int top[3] = {255, 251, 158}, bottom[3] = {250, 208, 102};
    Rgb out{};
    for (int i = 0; i < 3; ++i)
        out[size_t(i)] = top[i] + (bottom[i] - top[i]) * (y + 5) / (H + 5);
    return out;
}

// Three 20x10 pictures of plain colours in a folder.
inline const char* const kCellColours[3] = {"red", "lime", "blue"};
inline const Rgb kCellRgb[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
inline void PutThreePictures(const std::string& folder)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Shell("/usr/bin/convert -size 20x10 xc:" + std::string(kCellColours[i]) + " '" + folder + "/" +
                        kCellColours[i] + ".png'"),
                  0);
}

// The colours at the centres of the four cells of a composed thumbnail of
// a 106-pixel box (a 100x66 surface, cells of 48x31).
inline std::vector<Rgb> CellCentres(const CDIBPtr& picture)
{
    const int cw = 48, ch = 31;
    const POINT origins[4] = {{0, 0}, {cw + 4, 0}, {0, ch + 4}, {cw + 4, ch + 4}};
    std::vector<Rgb> out;
    for (const POINT& o : origins)
        out.push_back(PixelOf(picture, o.x + cw / 2, o.y + ch / 2));
    return out;
}

// Thumbnails of pictures and folders into the 106x80 box (a 100x66 folder surface).
inline void AskForFolderThumbnails(CScanParam& scan)
{
    scan.wantThumbnails = scan.folderThumbnails = 1;
    scan.thumbWidth = 106;
    scan.thumbHeight = 80;
}

} // namespace browsescantest
