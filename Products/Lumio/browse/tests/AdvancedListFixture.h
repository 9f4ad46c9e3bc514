// The fixture of the browser's list's tests: its controller over a group
// table and the advanced list window, offscreen, over real JPEG folders
// listed by the browse-and-scan manager and grouped by their keywords.
#pragma once

#include "BrowseTestSupport.h"
#include "HostBrowserFake.h"

#include "Common/foundation/TextConvert.h"
#include "Common/items/Asset.h"
#include "Common/items/DirEntryPathMap.h"
#include "Common/items/GroupTable.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/SnakeCtrl.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/FileListCtrl.h"
#include "Products/Lumio/browse/ThumbSizeCtrl.h"
#include "Products/Lumio/browse/WrapperWnd.h"
#include "Platform/windows/Input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace browsetest
{
constexpr int kKeywords = 22;
constexpr int kNoGrouping = -1;
constexpr auto kEventLimit = std::chrono::seconds(60); // only a guard against a hang

inline LRESULT AdvancedListHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A cache that records the entries the fetch thread asks for.
class RecordingCache : public IThumbnailCache
{
public:
    int IsEntryImageCurrent(const DirEntryRefCountPtr& entry, int, int, int, int, int, int, int) override
    {
        std::lock_guard<std::mutex> hold(mutex);
        asked.push_back(entry->GetUniqueID());
        changed.notify_all();
        return kCurrent;
    }
    CDIBPtr GetEntryImage(const DirEntryRefCountPtr&) override { return CDIBPtr(); }
    // Waits until at least n entries were asked for; the asked entries.
    std::vector<LONG> WaitAsked(size_t n)
    {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait_for(hold, kEventLimit, [&] { return asked.size() >= n; });
        return asked;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(mutex);
        asked.clear();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<LONG> asked;
};

// The browser's controller, counting the items it opens.
class TestController : public CFileListController
{
public:
    using CFileListController::CFileListController;
    // The fetch thread calls this object's virtual functions: it ends first.
    ~TestController() override { EndThumbnailFetcher(); }
    void OpenFocusedItem() override { ++opened; }
    // Records which entries a rating goes to (the catalog writes it).
    int SetRating(int rating, const CDirRefTable& entries) override
    {
        std::set<LONG> ids;
        for (int i = 0; i < entries.GetCount(); ++i)
            ids.insert(entries.GetAt(i)->GetUniqueID());
        ratings.emplace_back(rating, ids);
        return CFileListController::SetRating(rating, entries);
    }
    // The catalog's category search, when a test gives one.
    BOOL AreEntriesInCategories(const CDirRefTable& entries, const std::vector<INT64>& categoryIds, int mode,
                                std::vector<int>& answers) override
    {
        if (!categorySearch)
            return CFileListController::AreEntriesInCategories(entries, categoryIds, mode, answers);
        return categorySearch(entries, categoryIds, mode, answers);
    }
    // The feedback of each successful drop, to the test's hook.
    void DropFeedback(int kind) override
    {
        if (onDropFeedback)
            onDropFeedback(kind);
    }
    // What other programs did with the files dragged out of the list.
    void OnFilesDraggedOut(DWORD effect) override { draggedOut.push_back(effect); }
    int opened = 0;
    std::vector<DWORD> draggedOut;
    std::vector<std::pair<int, std::set<LONG>>> ratings;
    std::function<void(int)> onDropFeedback;
    std::function<BOOL(const CDirRefTable&, const std::vector<INT64>&, int, std::vector<int>&)> categorySearch;
};

// The names of the rows of an ungrouped list, without ".jpg".
inline std::vector<std::string> Bare(std::vector<std::string> rows)
{
    for (std::string& r : rows)
        if (r.size() > 4 && r.substr(r.size() - 4) == ".jpg")
            r.resize(r.size() - 4);
    return rows;
}

class AdvancedList : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
        WNDCLASSW wc{};
        wc.lpfnWndProc = AdvancedListHostProc;
        wc.lpszClassName = u"LumioAdvancedListTestHost";
        RegisterClassW(&wc);
        // The program's texts, as the program loads them.
        const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
        const std::string bin = installed.substr(0, installed.find_last_of('/'));
        previousTexts = AfxGetResourceHandle();
        texts = win::LoadResourceModule(bin + "/1033/Lumio12.lrs");
        ASSERT_NE(texts, nullptr);
        AfxSetResourceHandle(texts);
        // The metadata fields' names (the column titles).
        fieldNames = win::LoadResourceModule(bin + "/1033/Metadata.lrs");
        ASSERT_NE(fieldNames, nullptr);
        // The entries' texts (the size unit).
        itemTexts = win::LoadResourceModule(bin + "/1033/Items.lrs");
        ASSERT_NE(itemTexts, nullptr);
        SetStringResourceLoader(&LoadFromBoth);
    }
    static void TearDownTestSuite()
    {
        SetStringResourceLoader(nullptr);
        AfxSetResourceHandle(previousTexts);
    }
    // The program's texts, then the metadata fields' names and the entries'
    // texts, as the program's language libraries answer together.
    static int LoadFromBoth(HINSTANCE module, UINT id, LPWSTR buffer, int size)
    {
        if (module)
            return LoadStringW(module, id, buffer, size);
        for (HINSTANCE library : {texts, fieldNames, itemTexts})
            if (const int n = LoadStringW(library, id, buffer, size); n > 0)
                return n;
        return 0;
    }
    static inline HINSTANCE texts = nullptr;
    static inline HINSTANCE previousTexts = nullptr;
    static inline HINSTANCE fieldNames = nullptr;
    static inline HINSTANCE itemTexts = nullptr;
    void SetUp() override
    {
        AfxSetResourceHandle(texts);
        dm.Initialize();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        TurnOverlaysOff(*store);
        host = CreateWindowExW(0, u"LumioAdvancedListTestHost", u"", WS_OVERLAPPEDWINDOW, 0, 0, 620, 420, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        ShowWindow(host, SW_SHOW);
    }
    void TearDown() override
    {
        controller.reset();
        if (host)
            DestroyWindow(host);
        win::test::UseRealClock();
    }

    // Pictures named by `names` (".jpg" added), each with its keywords.
    void MakeFolder(const std::vector<std::pair<std::string, std::vector<std::string>>>& pictures,
                    const std::string& colour = "rgb(200,40,30)")
    {
        ASSERT_TRUE(MakePicture("-size 64x48 xc:'" + colour + "' -quality 92", folder.Path("base.jpg")));
        for (const auto& [name, words] : pictures)
        {
            std::error_code error;
            std::filesystem::create_hard_link(folder.Path("base.jpg"), folder.Path(name + ".jpg"), error);
            ASSERT_FALSE(error);
            keywords[name + ".jpg"] = words;
        }
        std::filesystem::remove(folder.Path("base.jpg"));
    }
    void SetKeywords(const DirEntryRefCountPtr& e, const std::vector<std::string>& words)
    {
        MetadataItemList list;
        for (const std::string& w : words)
        {
            CMetaLookupItemRec item;
            item.key = w;
            list.items.push_back(item);
        }
        MetadataValue v;
        v.SetList(dm.GetMetadataHandler()->GetTagField(kKeywords), list);
        e->GetAsset()->SetRecordValue(kKeywords, v);
    }
    // The list over the folder, 600 x 400, grouped by keywords or not.
    void Open(int style, int groupField = kKeywords, IThumbnailCache* thumbnails = nullptr)
    {
        store->GetFileListOptions().Lock()->flStyle = style;
        entries = ListPictures(dm, folder.path);
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            const std::string path = N(entries.GetAt(i)->GetPath(FALSE));
            SetKeywords(entries.GetAt(i), keywords[path.substr(path.find_last_of('/') + 1)]);
        }
        controller = std::make_unique<TestController>(FileListControllerOptions{.host = hostBrowser,
                                                                                .options = store.get(),
                                                                                .thumbnailCache =
                                                                                    thumbnails ? thumbnails : &cache,
                                                                                .dataManager = &dm});
        if (wrapped)
            ASSERT_TRUE(controller->CreateWindows(CWnd::FromHandle(host), wrapperRect, *wrapped));
        else
            ASSERT_TRUE(controller->CreateListWindow(CWnd::FromHandle(host), 100, CRect(0, 0, 600, 400)));
        controller->SetGroupedEntries(entries, groupField, -1);
        win::test::PumpUntilIdle();
    }
    CAdvancedFileListCtrl& List() { return *controller->GetAdvancedList(); }
    LONG IdOf(const std::string& name)
    {
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            const std::string path = N(entries.GetAt(i)->GetPath(FALSE));
            if (path.substr(path.find_last_of('/') + 1) == name + ".jpg")
                return entries.GetAt(i)->GetUniqueID();
        }
        return -1;
    }
    // The rows' captions and item names: "[group]" for a header.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> out;
        for (int r = 0; r < List().m_rowCount; ++r)
        {
            int group = -1, item = -1;
            if (List().m_rows[r].kind == kRowGroup)
                out.push_back("[" + N(controller->GetGroupName(List().m_rows[r].groupLink)) + "]");
            else if (List().GetRowItem(r, group, item))
            {
                CWideString name;
                controller->GetEntryText(group, item, name);
                out.push_back(N(name));
            }
        }
        return out;
    }
    std::vector<int> Selected() { return {List().m_selected.begin(), List().m_selected.end()}; }
    void ClickRow(int row, UINT keys = 0)
    {
        CRect r;
        List().GetRowRect(row, r, TRUE);
        const LPARAM at = MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y);
        SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
        SendMessageW(List().m_hWnd, WM_LBUTTONUP, keys, at);
        win::test::PumpUntilIdle();
    }
    // Pixels of an overlay position's rectangle that differ from the cell's
    // fill after the row's overlays are drawn at (0, 0).
    int OverlayInk(int row, int position)
    {
        constexpr COLORREF kFill = RGB(20, 90, 200);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 130, 100);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT all{0, 0, 130, 100};
        HBRUSH brush = CreateSolidBrush(kFill);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        int group = -1, item = -1;
        EXPECT_TRUE(List().GetRowItem(row, group, item));
        controller->DrawOverlayIcons(group, item, dc, POINT{0, 0}, TRUE);
        SelectObject(dc, old);
        DeleteDC(dc);
        const win::test::Image image = win::test::ReadBitmap(bitmap);
        DeleteObject(bitmap);
        const RECT r = controller->GetOverlayPosition(position).rect;
        int ink = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                ink += image.At(x, y) != kFill;
        return ink;
    }
    void SaveRender(const win::test::Image& image, const std::string& name)
    {
        if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
            win::test::SavePng(image, std::string(keep) + "/" + name + ".png");
    }

    PrivateRegistry registry;
    ScratchFolder folder;
    CDataManager dm{u"", 0};
    std::unique_ptr<COptions> store;
    CFileThumbnailCache cache;
    CDirRefTable entries;
    std::map<std::string, std::vector<std::string>> keywords;
    std::unique_ptr<TestController> controller;
    // Set: the controller's browser.
    IBrowser* hostBrowser = nullptr;
    HWND host = nullptr;
    // Set: Open makes the whole window family in a wrapper at wrapperRect.
    std::unique_ptr<WrapperWndOptions> wrapped;
    CRect wrapperRect{0, 0, 600, 400};
};
} // namespace browsetest
