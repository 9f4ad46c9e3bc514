// The path bar above the browser's list: how it shares its width between the
// path box and the quick-search box, the full-screen button, the bold
// description and tip of an active filter, the folder a one-folder view puts
// into the path box, the snapshot of its boxes, and the bar in a real
// browser, where a typed path takes the browser to that folder.
#include "BrowseTestSupport.h"
#include "HostBrowserFake.h"

#include "Common/items/DirEntry.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/ViewFilterCtrl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace view_filter_ctrl_test {

using namespace browsetest;

namespace
{
// A view filter the test sets: its mode flags, description and folders.
class FakeViewFilter : public IViewFilterSource
{
public:
    int GetModeFlags() override { return flags; }
    CString GetDescription(int* iconIndex) override
    {
        if (iconIndex)
            *iconIndex = -1;
        return description;
    }
    CDirRefTable GetFolders() override { return folders; }

    int flags = kFolderMode;
    CString description;
    CDirRefTable folders;
};

RECT ChildRect(CWnd& parent, CWnd* child)
{
    RECT r{};
    child->GetWindowRect(&r);
    ::MapWindowPoints(nullptr, parent.GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int Width(const RECT& r) { return r.right - r.left; }

class AViewFilterBar : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        dm.Initialize();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        host = std::make_unique<HostBrowserFake>(store.get());
        host->dataManager = &dm;
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, 0, 0, 900, 200, nullptr, nullptr));
        std::filesystem::create_directory(folder.Path("alpha"));
        previousAnswerer = win::SetMessageBoxAnswerer([](const win::MessageBoxRequest&) { return IDOK; });
    }
    void TearDown() override
    {
        bar.reset();
        parent.DestroyWindow();
        host.reset();
        win::SetMessageBoxAnswerer(previousAnswerer);
    }
    void Open(bool quickSearch)
    {
        store->GetBrowserOptions().Lock()->showSimpleSearch = quickSearch ? 1 : 0;
        bar = std::make_unique<CViewFilterCtrl>(ViewFilterCtrlOptions{.viewFilter = &filter, .browser = host.get()});
        ASSERT_TRUE(bar->Create(&parent));
        ASSERT_NE(bar->GetPathBox(), nullptr);
        ASSERT_EQ(bar->GetQuickSearch() != nullptr, quickSearch);
        win::test::PumpUntilIdle();
    }
    void Size(int width)
    {
        bar->MoveWindow(0, 0, width, bar->GetBarHeight());
        win::test::PumpUntilIdle();
    }
    CString P(const char* name) { return CString(W(folder.Path(name)).c_str()); }

    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    CDataManager dm{u"", 0};
    std::unique_ptr<COptions> store;
    std::unique_ptr<HostBrowserFake> host;
    FakeViewFilter filter;
    CWnd parent;
    std::unique_ptr<CViewFilterCtrl> bar;
    win::MessageBoxAnswerer previousAnswerer;
};
} // namespace

TEST_F(AViewFilterBar, sharesItsWidthBetweenThePathBoxAndTheQuickSearch)
{
    struct Case
    {
        bool quickSearch;
        int width, pathWidth, searchWidth;
    };
    const Case cases[] = {
        {true, 900, 691, 200}, {true, 601, 392, 200}, {true, 600, 400, 191},
        {true, 410, 400, 1},   {true, 409, 403, 0},   {true, 300, 294, 0},
        {false, 600, 594, 0},  {false, 300, 294, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + (c.quickSearch ? " with the quick search" : " without"));
        int pathWidth = -1, searchWidth = -1;
        CViewFilterCtrl::SplitWidth(c.width, c.quickSearch, pathWidth, searchWidth);
        EXPECT_EQ(pathWidth, c.pathWidth);
        EXPECT_EQ(searchWidth, c.searchWidth);
    }
    // The windows follow: both boxes 3 pixels down, the quick search 3 to
    // the right of the path box.
    for (bool quickSearch : {true, false})
    {
        Open(quickSearch);
        for (const Case& c : cases)
        {
            if (c.quickSearch != quickSearch)
                continue;
            SCOPED_TRACE(c.width);
            Size(c.width);
            const RECT path = ChildRect(*bar, bar->GetPathBox());
            EXPECT_EQ(path.left, 3);
            EXPECT_EQ(path.top, 3);
            EXPECT_EQ(Width(path), c.pathWidth);
            if (quickSearch)
            {
                const RECT search = ChildRect(*bar, bar->GetQuickSearch());
                EXPECT_EQ(search.left, c.pathWidth + 6);
                EXPECT_EQ(search.top, 3);
                EXPECT_EQ(Width(search), c.searchWidth);
            }
        }
        EXPECT_EQ(bar->GetBarHeight(), ChildRect(*bar, bar->GetPathBox()).bottom + 3);
        bar.reset();
    }
}

TEST_F(AViewFilterBar, showsTheFullScreenButtonAtTheRightEdgeAndSendsItsCommandToTheBrowser)
{
    Open(true);
    Size(900);
    EXPECT_FALSE(bar->GetButton().IsWindowVisible());
    const int wide = Width(ChildRect(*bar, bar->GetPathBox()));
    const int buttonWidth = bar->GetButtonWidth();
    EXPECT_GT(buttonWidth, 10); // the caption's width plus 10

    EXPECT_TRUE(bar->ShowFullScreenButton(TRUE));
    EXPECT_TRUE(bar->GetButton().IsWindowVisible());
    const RECT button = ChildRect(*bar, &bar->GetButton());
    EXPECT_EQ(button.left, 900 - buttonWidth - 6);
    EXPECT_EQ(button.top, 3);
    EXPECT_EQ(Width(button), buttonWidth);
    EXPECT_EQ(Width(ChildRect(*bar, bar->GetPathBox())), wide - buttonWidth - 6);

    bar->GetButton().SendMessage(BM_CLICK);
    win::test::PumpUntilIdle();
    EXPECT_EQ(host->commands, (std::vector<UINT>{CViewFilterCtrl::kFullScreenCommand}));

    bar->ShowFullScreenButton(FALSE);
    EXPECT_FALSE(bar->GetButton().IsWindowVisible());
    EXPECT_EQ(Width(ChildRect(*bar, bar->GetPathBox())), wide);
}

TEST_F(AViewFilterBar, putsTheOneFolderOfAFolderViewIntoThePathBox)
{
    Open(true);
    Size(700);
    filter.description = P("alpha");
    filter.folders.Add(dm.GetDirEntry(P("alpha").GetString()));
    bar->UpdateFromViewFilter();
    CComboBox* combo = bar->GetPathBox()->GetComboBox();
    CString shown;
    combo->GetWindowText(shown);
    EXPECT_EQ(shown, P("alpha"));
    ASSERT_EQ(combo->GetCount(), 1); // remembered in the history
    EXPECT_TRUE(bar->GetPathBox()->IsWindowVisible());
    EXPECT_TRUE(bar->GetDescription().IsEmpty());
    EXPECT_NE(bar->GetPathBox()->GetCurrentList(), nullptr); // the folder's location came along

    // Two folders: the path box shows the text without remembering it.
    std::filesystem::create_directory(folder.Path("beta"));
    filter.description = CString(u"alpha; beta");
    filter.folders.Add(dm.GetDirEntry(P("beta").GetString()));
    bar->UpdateFromViewFilter();
    combo->GetWindowText(shown);
    EXPECT_EQ(shown, CString(u"alpha; beta"));
    EXPECT_EQ(combo->GetCount(), 1);
}

TEST_F(AViewFilterBar, paintsAnActiveFiltersDescriptionInBoldWithATipOverTheWholeBar)
{
    Open(false);
    Size(500);
    const win::test::Image before = win::test::RenderWindow(bar->GetSafeHwnd());

    filter.flags = IViewFilterSource::kFilterActive | 2;
    filter.description = CString(u"Rated 3 stars or more in Holidays");
    bar->UpdateFromViewFilter();
    win::test::PumpUntilIdle();
    EXPECT_FALSE(bar->GetPathBox()->IsWindowVisible());
    EXPECT_EQ(bar->GetDescription(), filter.description);

    // The text in scheme colour 123 starts 25 pixels in; nothing of it left of that.
    const win::test::Image image = win::test::RenderWindow(bar->GetSafeHwnd());
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
    {
        win::test::SavePng(before, std::string(keep) + "/pathbar-folder.png");
        win::test::SavePng(image, std::string(keep) + "/pathbar-filter.png");
    }
    const COLORREF text = GetSchemeColor<123>();
    auto near = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) < 40 && std::abs(GetGValue(a) - GetGValue(b)) < 40 &&
               std::abs(GetBValue(a) - GetBValue(b)) < 40;
    };
    int leftmost = image.width, textPixels = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (near(image.At(x, y), text))
            {
                leftmost = std::min(leftmost, x);
                ++textPixels;
            }
    EXPECT_GE(leftmost, CViewFilterCtrl::kTextIndent);
    EXPECT_LT(leftmost, CViewFilterCtrl::kTextIndent + 4);
    EXPECT_GT(textPixels, 100);

    // Bold: the same text in the regular face covers fewer pixels.
    LOGFONTW face{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(face), &face);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    SIZE regular{}, bold{};
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    GetTextExtentPoint32W(dc, filter.description.GetString(), filter.description.GetLength(), &regular);
    face.lfWeight = FW_BOLD;
    HFONT boldFont = CreateFontIndirectW(&face);
    SelectObject(dc, boldFont);
    GetTextExtentPoint32W(dc, filter.description.GetString(), filter.description.GetLength(), &bold);
    SelectObject(dc, old);
    DeleteObject(boldFont);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    int rightmost = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (near(image.At(x, y), text))
                rightmost = std::max(rightmost, x);
    EXPECT_GT(rightmost - leftmost + 1, regular.cx);
    EXPECT_LE(rightmost - leftmost + 1, bold.cx);

    // The tip repeats the text; a longer text is cut to 519 characters.
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = bar->GetToolTipWindow();
    info.hdr.code = TTN_NEEDTEXTW;
    ASSERT_NE(info.hdr.hwndFrom, nullptr);
    bar->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_EQ(CString(info.lpszText), filter.description);
    filter.description = CString(std::u16string(700, u'x').c_str());
    bar->UpdateFromViewFilter();
    bar->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(std::u16string(info.lpszText).size(), 519u);
    // From another window: unanswered.
    NMTTDISPINFOW other{};
    other.hdr.hwndFrom = parent.GetSafeHwnd();
    other.hdr.code = TTN_NEEDTEXTW;
    bar->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(other.lpszText, nullptr);

    // The filter ends: the path box is back and the text gone.
    filter.flags = IViewFilterSource::kFolderMode;
    filter.description = P("alpha");
    bar->UpdateFromViewFilter();
    EXPECT_TRUE(bar->GetPathBox()->IsWindowVisible());
    EXPECT_TRUE(bar->GetDescription().IsEmpty());
}

TEST_F(AViewFilterBar, snapshotKeepsAndPutsBackWhatTheBoxesShow)
{
    Open(false);
    Size(600);
    // Nothing shown yet: empty.
    FilterBarSnapshot snapshot;
    snapshot.Reset();
    EXPECT_TRUE(snapshot.Capture(*bar));
    EXPECT_TRUE(snapshot.empty);

    filter.description = P("alpha");
    filter.folders.Add(dm.GetDirEntry(P("alpha").GetString()));
    bar->UpdateFromViewFilter();
    EXPECT_FALSE(snapshot.Capture(*bar));
    EXPECT_FALSE(snapshot.empty);
    EXPECT_TRUE(snapshot.captured);
    EXPECT_EQ(snapshot.pathState.text, P("alpha"));

    // Elsewhere, then back.
    std::filesystem::create_directory(folder.Path("beta"));
    bar->GetPathBox()->SetPath(P("beta"), CBasePathBox::kPathKind, -1, nullptr);
    snapshot.Restore(*bar);
    CString shown;
    bar->GetPathBox()->GetComboBox()->GetWindowText(shown);
    EXPECT_EQ(shown, P("alpha"));

    // After a reset nothing is put back.
    snapshot.Reset();
    bar->GetPathBox()->SetPath(P("beta"), CBasePathBox::kPathKind, -1, nullptr);
    snapshot.Restore(*bar);
    bar->GetPathBox()->GetComboBox()->GetWindowText(shown);
    EXPECT_EQ(shown, P("beta"));
}

TEST(BrowserPathBar, standsAboveTheListAndATypedPathTakesTheBrowserThere)
{
    InitProcess();
    win::test::InitGui();
    EnsureColorSchemeTable();
    ProgramTexts texts;
    PrivateRegistry registry;
    std::vector<std::u16string> messages;
    const win::MessageBoxAnswerer previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        messages.push_back(box.text);
        return IDOK;
    });
    ScratchFolder first, second;
    ASSERT_TRUE(MakePictures(first, "p", 3, "-size 64x48 xc:'rgb(200,40,30)' -quality 95"));
    ASSERT_TRUE(MakePictures(second, "q", 2, "-size 64x48 xc:'rgb(20,60,220)' -quality 95"));
    COptions store{CString(kProductKeyPath)};
    TurnOverlaysOff(store);
    InstallFolderListView();
    {
        CBrowser browser(&store);
        ASSERT_TRUE(browser.Create());
        ShowWindow(browser.GetSafeHwnd(), SW_SHOW);
        MoveWindow(browser.GetSafeHwnd(), 0, 0, 800, 500, TRUE);
        browser.Navigate(W(first.path));
        HWND barWindow = CFolderListView::FindPathBar(browser.GetSafeHwnd());
        HWND listWindow = CFolderListView::FindListWindow(browser.GetSafeHwnd());
        ASSERT_NE(barWindow, nullptr);
        ASSERT_NE(listWindow, nullptr);
        auto* bar = static_cast<CViewFilterCtrl*>(CWnd::FromHandlePermanent(barWindow));
        auto* list = static_cast<CAdvancedFileListCtrl*>(CWnd::FromHandlePermanent(listWindow));
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(list, nullptr);

        // The wrapper over the view area; the bar across the wrapper's top
        // inside its frame, the list below it.
        RECT barRect{}, listRect{}, wrapperRect{}, inside{};
        GetWindowRect(barWindow, &barRect);
        GetWindowRect(listWindow, &listRect);
        GetWindowRect(GetParent(barWindow), &wrapperRect);
        GetClientRect(GetParent(barWindow), &inside);
        const RECT view = browser.GetViewRect();
        EXPECT_EQ(wrapperRect.right - wrapperRect.left, view.right - view.left);
        EXPECT_EQ(barRect.bottom - barRect.top, bar->GetBarHeight());
        EXPECT_EQ(barRect.top, wrapperRect.top + 1);
        EXPECT_EQ(barRect.right - barRect.left, inside.right - inside.left);
        EXPECT_GE(listRect.top, barRect.bottom); // the list's tool bar between them
        EXPECT_NE(bar->GetQuickSearch(), nullptr); // "ShowSimpleSearch" is on by default

        CString shown;
        bar->GetPathBox()->GetComboBox()->GetWindowText(shown);
        EXPECT_EQ(shown, CString(W(first.path).c_str()));
        EXPECT_EQ(list->GetShownItemCount(), 3);

        // Typed and Enter: the browser goes there, the list follows and takes the focus.
        CComboBox* combo = bar->GetPathBox()->GetComboBox();
        combo->SetFocus();
        combo->SetWindowText(W(second.path).c_str());
        MSG msg{};
        msg.hwnd = ::GetFocus();
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_RETURN;
        EXPECT_TRUE(bar->GetPathBox()->PreTranslateMessage(&msg));
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(browser.GetCurrentFolder(), W(second.path));
        EXPECT_EQ(list->GetShownItemCount(), 2);
        EXPECT_TRUE(win::test::PumpUntil([&] { return ::GetFocus() == listWindow; }, 30000));
        EXPECT_EQ(combo->GetCount(), 2); // both folders in the history, the newest first
        CString top;
        combo->GetLBText(0, top);
        EXPECT_EQ(top, CString(W(second.path).c_str()));
        if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
            win::test::SavePng(win::test::RenderWindow(browser.GetSafeHwnd()), std::string(keep) + "/browser-pathbar.png");
        DestroyWindow(browser.GetSafeHwnd());
    }
    SetBrowserFolderViewMaker(nullptr);
    win::SetMessageBoxAnswerer(previous);
}

} // namespace view_filter_ctrl_test
