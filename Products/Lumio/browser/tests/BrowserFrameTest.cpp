// The browse mode's frame in this process, offscreen, on a registry and XDG
// folders of its own: which panes it makes by feature, where they dock,
// which ones show by default, its smallest size, the pane toggles, and what
// opening files does when nothing can open.
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/windows/Dialog.h"
#include "Platform/dock/DockManager.h"
#include "Platform/dock/TabbedControlBar.h"
#include "Platform/dock/Workspace.h"
#include "Platform/windows/Monitor.h"
#include "Products/Lumio/app/AppInfo.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Common/foundation/ThreadLib.h"
#include "Platform/win32/Threads.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/LumioMenuBar.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Platform/windows/TreeView.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/app/UpdateTypes.h"

#include <algorithm>
#include <set>

namespace browser_frame_test
{
using namespace shelltest;
using F = CBrowserFrame;

// A text value of HKCU; empty when there is none.
std::u16string ReadText(const WCHAR* keyPath, const WCHAR* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR text[64] = {};
    DWORD type = 0, size = sizeof text - sizeof(WCHAR);
    const LONG read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS && type == REG_SZ ? std::u16string(text) : std::u16string();
}

class BrowserFrame : public ShellTest
{
protected:
    std::unique_ptr<CBrowserFrame> Make()
    {
        auto frame = std::make_unique<CBrowserFrame>(&store);
        EXPECT_TRUE(frame->Create());
        ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
        MoveWindow(frame->GetSafeHwnd(), 0, 0, 1000, 700, TRUE);
        return frame;
    }
    // The end of the creation (0x800C) has run: the layout was taken back.
    static void FinishCreation(CBrowserFrame& frame)
    {
        EXPECT_TRUE(win::test::PumpUntil([&] { return frame.IsPaneVisible(F::kFolders) != FALSE; }));
    }
    static RECT PlaceOf(HWND window, HWND frame)
    {
        RECT r{};
        GetWindowRect(window, &r);
        MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // The pane's place in the frame: its tabbed bar's when it is a tab.
    static RECT PaneRect(CBrowserFrame& frame, UINT id)
    {
        CLumioDockingControlBar* pane = frame.GetPane(id);
        if (!pane)
            return RECT{};
        CBCGPTabbedControlBar* bar = pane->GetParentTabbedBar();
        return PlaceOf(bar ? bar->GetSafeHwnd() : pane->GetSafeHwnd(), frame.GetSafeHwnd());
    }
    COptions store{CString(LUMIO_PRODUCT_KEY)};
};

// With the optional features switched off the frame makes only the panes
// that are always there; private folders need "AllowPrivateFolders" and a
// zip archive plug-in, neither of which is here.
TEST_F(BrowserFrame, makesThePanesOfTheFeaturesOffered)
{
    const std::vector<UINT> always = {F::kFavourites, F::kFolders, F::kCategories, F::kSearch, F::kProperties};
    struct Case
    {
        const char* name;
        std::vector<int> off;
        DWORD allowPrivate;
        std::vector<UINT> extra; // made beside the panes always there
    };
    const Case cases[] = {
        {"every feature", {}, 0,
         {F::kCalendar, F::kPreview, F::kImageBasket, F::kBurnBasket, F::kTaskPane}},
        {"optional features off", {28, 32, 33, 34, 35, 36}, 0, {}},
        {"private folders allowed without a zip plug-in", {}, 1,
         {F::kCalendar, F::kPreview, F::kImageBasket, F::kBurnBasket, F::kTaskPane}},
        {"only the preview off", {28}, 0, {F::kCalendar, F::kImageBasket, F::kBurnBasket, F::kTaskPane}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetFeatures();
        for (int feature : c.off)
            SetFeatureAvailable(feature, 0);
        SetDword(HKEY_LOCAL_MACHINE, LUMIO_PRODUCT_KEY, u"AllowPrivateFolders", c.allowPrivate);
        EXPECT_FALSE(CBrowserFrame::ComputePrivateFoldersAllowed());
        auto frame = Make();
        std::set<UINT> expected(always.begin(), always.end());
        expected.insert(c.extra.begin(), c.extra.end());
        for (const CBrowserFrame::PaneSpec& spec : CBrowserFrame::PaneTable())
        {
            const bool made = frame->GetPane(spec.id) != nullptr;
            EXPECT_EQ(made, expected.count(spec.id) == 1) << spec.id;
            // Every pane the frame made is entered in its dock manager.
            EXPECT_EQ(frame->GetDockManager()->FindBarByID(spec.id) != nullptr, made) << spec.id;
        }
        // A toggle of a pane that is not there changes nothing.
        for (const UINT id : {F::kPrivateFolders, F::kPreview})
        {
            if (frame->GetPane(id))
                continue;
            SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, id, 0);
            EXPECT_FALSE(frame->IsPaneVisible(id));
        }
        DestroyWindow(frame->GetSafeHwnd());
    }
}

// Docked at their places and all hidden; then the default ones show around
// the file list: folders (with favourites as the tab behind them) and the
// preview below them at the left, categories at the right.
TEST_F(BrowserFrame, docksEveryPaneThenShowsTheDefaultOnesAroundTheList)
{
    auto frame = Make();
    const HWND window = frame->GetSafeHwnd();
    // Before the end of the creation every pane is hidden.
    for (const CBrowserFrame::PaneSpec& spec : CBrowserFrame::PaneTable())
        if (frame->GetPane(spec.id))
            EXPECT_FALSE(frame->GetPane(spec.id)->IsVisible()) << spec.id;
    // The shared places: tabs beside the folders and beside the categories.
    auto tabbedWith = [&](UINT a, UINT b) {
        CBCGPTabbedControlBar* bar = frame->GetPane(a)->GetParentTabbedBar();
        return bar && bar == frame->GetPane(b)->GetParentTabbedBar();
    };
    EXPECT_TRUE(tabbedWith(F::kFavourites, F::kFolders));
    EXPECT_TRUE(tabbedWith(F::kSearch, F::kCategories));
    EXPECT_TRUE(tabbedWith(F::kProperties, F::kCategories));
    EXPECT_TRUE(tabbedWith(F::kTaskPane, F::kCategories));
    EXPECT_FALSE(frame->GetPane(F::kPreview)->IsTabbed());
    // The burn basket lies along the top or the bottom only.
    EXPECT_FALSE(frame->GetPane(F::kBurnBasket)->CanDockAlong(CBCGPDockingControlBar::kEdgeLeft));
    EXPECT_TRUE(frame->GetPane(F::kBurnBasket)->CanDockAlong(CBCGPDockingControlBar::kEdgeTop));
    EXPECT_FALSE(frame->GetPane(F::kBurnBasket)->DockToEdge(CBCGPDockingControlBar::kEdgeRight));

    FinishCreation(*frame);
    std::set<UINT> shown;
    for (const CBrowserFrame::PaneSpec& spec : CBrowserFrame::PaneTable())
        if (frame->IsPaneVisible(spec.id))
            shown.insert(spec.id);
    EXPECT_EQ(shown, (std::set<UINT>{F::kFavourites, F::kFolders, F::kCategories, F::kPreview}));
    // The folders' tab is the one in front.
    EXPECT_TRUE(IsWindowVisible(frame->GetPane(F::kFolders)->GetSafeHwnd()));
    EXPECT_FALSE(IsWindowVisible(frame->GetPane(F::kFavourites)->GetSafeHwnd()));

    const RECT view = frame->GetViewRect();
    const RECT folders = PaneRect(*frame, F::kFolders), preview = PaneRect(*frame, F::kPreview),
               categories = PaneRect(*frame, F::kCategories);
    // Left of the list: the folders above the preview, sharing the left row.
    EXPECT_EQ(folders.right, view.left);
    EXPECT_EQ(preview.right, view.left);
    EXPECT_EQ(folders.left, 0);
    EXPECT_EQ(folders.bottom, preview.top);
    EXPECT_GT(folders.bottom - folders.top, preview.bottom - preview.top);
    EXPECT_EQ(folders.right - folders.left, 226);
    // Right of it the categories, as wide as the search pane's 150-unit
    // templates at the dialog font here (tabbed with them).
    EXPECT_EQ(categories.left, view.right);
    EXPECT_GE(categories.right - categories.left, MulDiv(150, win::GetTemplateBaseUnits().cx, 4));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(categories.right, client.right);
    EXPECT_GT(view.right - view.left, 300);
    const win::test::Image image = win::test::RenderWindow(window);
    std::filesystem::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    EXPECT_TRUE(win::test::SavePng(image, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/browser-frame-default.png"));
    // The panes' captions are drawn where they stand, in another colour than the list's.
    const COLORREF list = image.At((view.left + view.right) / 2, (view.top + view.bottom) / 2);
    EXPECT_NE(image.At(folders.left + 60, folders.top + 8), list);
    EXPECT_NE(image.At(categories.left + 60, categories.top + 8), list);

    // The toggles: the search pane's tab comes to the front at the right,
    // the folders' tab goes and the favourites' stays in their place.
    SendMessageW(window, WM_COMMAND, F::kSearch, 0);
    EXPECT_TRUE(frame->IsPaneVisible(F::kSearch));
    EXPECT_TRUE(IsWindowVisible(frame->GetPane(F::kSearch)->GetSafeHwnd()));
    SendMessageW(window, WM_COMMAND, F::kFolders, 0);
    EXPECT_FALSE(frame->IsPaneVisible(F::kFolders));
    EXPECT_TRUE(frame->IsPaneVisible(F::kFavourites));
    EXPECT_TRUE(IsWindowVisible(frame->GetPane(F::kFavourites)->GetSafeHwnd()));
    // Favourites hidden too: their place goes, the preview takes the left row.
    SendMessageW(window, WM_COMMAND, F::kFavourites, 0);
    EXPECT_FALSE(frame->IsPaneVisible(F::kFavourites));
    EXPECT_EQ(PaneRect(*frame, F::kPreview).top, frame->GetDockingRoom().top);
    // The task pane never counts as a visible pane for the view filter.
    SendMessageW(window, WM_COMMAND, F::kTaskPane, 0);
    EXPECT_TRUE(frame->GetPane(F::kTaskPane)->IsVisible());
    EXPECT_FALSE(frame->IsPaneVisible(F::kTaskPane));
    DestroyWindow(window);
}

// The frame is never sized below 700 x 500, also while the user drags it.
TEST_F(BrowserFrame, asksForAtLeastSevenHundredByFiveHundred)
{
    auto frame = Make();
    MINMAXINFO info{};
    SendMessageW(frame->GetSafeHwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 700);
    EXPECT_EQ(info.ptMinTrackSize.y, 500);
    // Dragged smaller by its border, or sized so by the program, it stays 700 x 500.
    ASSERT_TRUE(win::test::SizeAsUser(frame->GetSafeHwnd(), 400, 300));
    win::test::PumpUntilIdle();
    RECT r{};
    GetWindowRect(frame->GetSafeHwnd(), &r);
    EXPECT_EQ(r.right - r.left, 700);
    EXPECT_EQ(r.bottom - r.top, 500);
    MoveWindow(frame->GetSafeHwnd(), 0, 0, 690, 800, TRUE);
    GetWindowRect(frame->GetSafeHwnd(), &r);
    EXPECT_EQ(r.right - r.left, 700);
    EXPECT_EQ(r.bottom - r.top, 800);
    DestroyWindow(frame->GetSafeHwnd());
}

// Opening nothing leaves the browser the shown frame, with text 1060.
TEST_F(BrowserFrame, staysTheShownFrameWhenNothingOpens)
{
    auto frame = Make();
    FinishCreation(*frame);
    const HWND window = frame->GetSafeHwnd();
    ASSERT_EQ(frame->IsActive(), 1);
    ViewEntriesRequest request;
    request.showOnly = 1;
    EXPECT_FALSE(frame->ViewEntries(request));
    EXPECT_EQ(frame->IsActive(), 1);
    EXPECT_TRUE(IsWindowVisible(window));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, LoadAppString(CBrowserFrame::kTextNothingToView).GetString());
    DestroyWindow(window);
}
// The title names what the list shows: a single folder by its last name,
// its whole path while "ShowFullPathInTitle" is on, then the product.
TEST_F(BrowserFrame, namesTheFolderShownInItsTitle)
{
    fs::create_directories(Path("holiday 2026"));
    struct Case
    {
        const char* name;
        std::string folder;
        int fullPath;
        std::string title;
    };
    const Case cases[] = {
        {"a folder by its name", Path("holiday 2026"), 0, "holiday 2026 - Lumio"},
        {"a folder by its path", Path("holiday 2026"), 1, Path("holiday 2026") + " - Lumio"},
        {"the root by its path", "/", 0, "/ - Lumio"},
    };
    auto frame = Make();
    FinishCreation(*frame);
    const HWND window = frame->GetSafeHwnd();
    auto title = [&] {
        WCHAR text[1024] = {};
        GetWindowTextW(window, text, 1024);
        return N(text);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        store.GetBrowserOptions().Lock()->showFullPathInTitle = c.fullPath;
        frame->Navigate(W(c.folder));
        EXPECT_EQ(title(), c.title);
        EXPECT_EQ(N(frame->BuildTitle()), c.title);
    }
    DestroyWindow(window);
}

// The keys as the program's loop hands them on, typed by hand: plain F10
// never puts the menu bar in keyboard mode (Alt alone does); Shift+F10 is
// not taken; a label being renamed in a tree pane gets no shortcuts, nor
// does anything while a wizard runs.
TEST_F(BrowserFrame, keepsPlainF10FromTheMenuBarAndTheShortcutsFromLabelEdits)
{
    auto frame = Make();
    FinishCreation(*frame);
    const HWND window = frame->GetSafeHwnd();
    CLumioMenuAndModeBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::vector<MSG> taken;
    auto pump = [&] {
        for (int quiet = 0; quiet < 2;)
        {
            MSG msg;
            int handled = 0;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                ++handled;
                if (App().PreTranslateMessage(&msg))
                {
                    taken.push_back(msg);
                    continue;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            quiet = handled ? 0 : quiet + 1;
        }
    };
    auto press = [&](std::initializer_list<int> keys) {
        taken.clear();
        for (int vk : keys)
            win::test::KeyDown(vk);
        pump();
        for (auto vk = std::rbegin(keys); vk != std::rend(keys); ++vk)
            win::test::KeyUp(*vk);
        pump();
    };
    auto takenKey = [&](int vk) {
        return std::any_of(taken.begin(), taken.end(), [&](const MSG& m) { return m.wParam == WPARAM(vk); });
    };
    SetForegroundWindow(window);
    SetFocus(window);
    pump();

    press({VK_F10});
    EXPECT_FALSE(bar->IsInKeyboardMode()) << "plain F10";
    EXPECT_TRUE(takenKey(VK_F10));
    // The check can fail: Alt alone enters keyboard mode, and leaves it again.
    press({VK_MENU});
    EXPECT_TRUE(bar->IsInKeyboardMode()) << "Alt alone";
    press({VK_ESCAPE});
    EXPECT_FALSE(bar->IsInKeyboardMode());
    press({VK_SHIFT, VK_F10});
    EXPECT_FALSE(takenKey(VK_F10)) << "Shift+F10 goes on to the window";
    press({VK_CONTROL, VK_F10});
    EXPECT_FALSE(takenKey(VK_F10)) << "Ctrl+F10 goes on to the window";

    // F5 is the refresh shortcut with the frame in focus ...
    SetFocus(window);
    pump();
    press({VK_F5});
    EXPECT_TRUE(takenKey(VK_F5)) << "F5 in the frame";
    // ... but not while a folder's name is edited in the folders pane.
    CLumioDockingControlBar* folders = frame->GetPane(F::kFolders);
    ASSERT_TRUE(folders && folders->IsVisible());
    const HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, 0, 0, 200, 300,
                                      folders->GetSafeHwnd(), nullptr, nullptr, nullptr);
    ASSERT_NE(tree, nullptr);
    TVINSERTSTRUCTW ins{TVI_ROOT, TVI_LAST};
    ins.item.mask = TVIF_TEXT;
    WCHAR text[] = u"Holiday";
    ins.item.pszText = text;
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    ASSERT_NE(item, nullptr);
    SetFocus(tree);
    const HWND edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item)));
    ASSERT_NE(edit, nullptr);
    pump();
    ASSERT_EQ(GetFocus(), edit);
    EXPECT_TRUE(frame->LabelEditHasFocus());
    press({VK_F5});
    EXPECT_FALSE(takenKey(VK_F5)) << "F5 in the label editor";
    press({VK_F10});
    EXPECT_FALSE(takenKey(VK_F10)) << "F10 in the label editor goes to it";
    press({VK_ESCAPE});
    EXPECT_FALSE(frame->LabelEditHasFocus());

    // While a wizard runs, the frame's shortcuts are off.
    SetFocus(window);
    frame->SetNoAccelerators(TRUE);
    press({VK_F5});
    EXPECT_FALSE(takenKey(VK_F5)) << "F5 while a wizard runs";
    frame->SetNoAccelerators(FALSE);
    press({VK_F5});
    EXPECT_TRUE(takenKey(VK_F5));
    DestroyWindow(window);
}
// The keyboard focus goes back to where it was: after a modal dialog (the
// frame disabled), after the frame was hidden (another mode's frame took
// over), after the program lost the activation. What is remembered is
// where the focus was then, not where it is on return; a pane hidden
// meanwhile, and panes that focus does not go back to, leave it to the list.
TEST_F(BrowserFrame, givesTheFocusBackToTheAreaItWasIn)
{
    SetBrowserFolderViewMaker(nullptr);
    InstallFolderListView();
    auto frame = Make();
    FinishCreation(*frame);
    SetBrowserFolderViewMaker(nullptr);
    const HWND window = frame->GetSafeHwnd();
    ASSERT_NE(frame->GetFolderView(), nullptr);
    const HWND list = frame->GetFolderView()->GetListWindow();
    ASSERT_NE(list, nullptr);
    SetForegroundWindow(window);
    win::test::PumpUntilIdle();
    EXPECT_EQ(frame->GetRestoreFocus(), F::kNoFocusArea) << "the start's focus went to the list";

    // A control in each pane to hold the focus (the panes stand in empty here).
    std::map<UINT, HWND> controls;
    for (const UINT id : {F::kFolders, F::kCategories, F::kSearch, F::kFavourites})
        controls[id] = CreateWindowExW(0, u"Button", u"x", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 30, 60, 20,
                                       frame->GetPane(id)->GetSafeHwnd(), nullptr, nullptr, nullptr);
    enum Trigger
    {
        kDialog,
        kHidden,
        kDeactivated,
    };
    struct Case
    {
        const char* name;
        UINT from; // 0: the list
        Trigger trigger;
        bool hiddenMeanwhile;
        UINT back; // 0: the list
        int area;  // remembered
    };
    const Case cases[] = {
        {"folders, a modal dialog", F::kFolders, kDialog, false, F::kFolders, F::kFocusFolders},
        {"categories, another mode's frame", F::kCategories, kHidden, false, F::kCategories, F::kFocusCategories},
        {"search, the program deactivated", F::kSearch, kDeactivated, false, F::kSearch, F::kFocusSearch},
        {"the list, a modal dialog", 0, kDialog, false, 0, F::kFocusList},
        {"favourites go back to the list", F::kFavourites, kDialog, false, 0, F::kFocusFavourites},
        {"folders hidden meanwhile", F::kFolders, kHidden, true, 0, F::kFocusFolders},
    };
    const auto areaOf = [&](HWND focus) -> UINT {
        if (focus == list)
            return 0;
        for (const auto& [id, control] : controls)
            if (focus == control)
                return id;
        return 1; // elsewhere
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.from)
        {
            frame->GetPane(c.from)->ShowControlBar(TRUE, /*delay=*/FALSE, /*activate=*/TRUE);
            SetFocus(controls[c.from]);
        }
        else
            SetFocus(list);
        ASSERT_EQ(areaOf(GetFocus()), c.from);
        EXPECT_EQ(frame->GetCurrentFocusArea(), c.area);
        switch (c.trigger)
        {
        case kDialog: EnableWindow(window, FALSE); break;
        case kHidden: ShowWindow(window, SW_HIDE); break;
        case kDeactivated: SendMessageW(window, WM_ACTIVATEAPP, FALSE, 0); break;
        }
        EXPECT_EQ(frame->GetRestoreFocus(), c.area);
        // Meanwhile the focus moves (to the list, then to the dialog or the other frame).
        SetFocus(list);
        EXPECT_EQ(frame->GetCurrentFocusArea(), F::kFocusList);
        SetFocus(nullptr);
        if (c.hiddenMeanwhile)
            frame->GetPane(c.from)->ShowControlBar(FALSE, /*delay=*/FALSE, /*activate=*/FALSE);
        EnableWindow(window, TRUE);
        ShowWindow(window, SW_SHOW);
        // The frame takes the focus again: the window system gives it as the
        // frame is activated, the mode switch as the frame comes back.
        if (const HWND now = GetFocus(); c.trigger == kHidden || (now != window && !IsChild(window, now)))
            SetFocus(window);
        win::test::PumpUntilIdle();
        EXPECT_EQ(areaOf(GetFocus()), c.back);
        EXPECT_EQ(frame->GetRestoreFocus(), F::kNoFocusArea);
        // Once given back it is forgotten: the next time the frame takes the focus, the list has it.
        SetFocus(nullptr);
        SetFocus(window);
        EXPECT_EQ(GetFocus(), list);
        if (c.hiddenMeanwhile)
            frame->GetPane(c.from)->ShowControlBar(TRUE, /*delay=*/FALSE, /*activate=*/TRUE);
    }
    // A second reason while one is remembered keeps the first.
    SetFocus(controls[F::kFolders]);
    SendMessageW(window, WM_ACTIVATEAPP, FALSE, 0);
    SetFocus(controls[F::kCategories]);
    EnableWindow(window, FALSE);
    EXPECT_EQ(frame->GetRestoreFocus(), F::kFocusFolders);
    EnableWindow(window, TRUE);
    DestroyWindow(window);
}

// The pane toggles: a pane that shows tells the observers the preview's
// options (kind 37, mask 0x4000); hiding tells nothing. The calendar's first
// showing leaves the list one item row and 50 pixels; later showings keep
// its size; "CalendarDefaultSize" records it.
TEST_F(BrowserFrame, aToggledPaneTakesThePreviewOptionsAndTheCalendarItsFirstSize)
{
    SetBrowserFolderViewMaker(nullptr);
    InstallFolderListView();
    auto frame = Make();
    FinishCreation(*frame);
    SetBrowserFolderViewMaker(nullptr);
    const HWND window = frame->GetSafeHwnd();
    struct Listener : Observer
    {
        std::vector<DWORD> masks;
        int Update(Observable*, UpdateType* what) override
        {
            if (what && what->kind == kUpdateOptions)
                masks.push_back(static_cast<OptionsUpdatedUT*>(what)->changeFlags);
            return 0;
        }
    } listener;
    frame->Attach(&listener);
    SendMessageW(window, WM_COMMAND, F::kSearch, 0);
    EXPECT_TRUE(frame->IsPaneVisible(F::kSearch));
    EXPECT_EQ(listener.masks, (std::vector<DWORD>{0x4000}));
    SendMessageW(window, WM_COMMAND, F::kSearch, 0);
    EXPECT_FALSE(frame->IsPaneVisible(F::kSearch));
    EXPECT_EQ(listener.masks.size(), 1u) << "hiding tells nothing";

    // The calendar, docked along the top: its first showing.
    const HWND list = frame->GetFolderView()->GetListWindow();
    RECT before{};
    GetClientRect(list, &before);
    const int item = frame->GetFolderView()->GetItemHeight();
    ASSERT_GT(item, 0);
    EXPECT_EQ(ReadText(LUMIO_PRODUCT_KEY, u"CalendarDefaultSize"), u"");
    SendMessageW(window, WM_COMMAND, F::kCalendar, 0);
    ASSERT_TRUE(frame->IsPaneVisible(F::kCalendar));
    EXPECT_EQ(listener.masks.size(), 2u);
    EXPECT_EQ(ReadText(LUMIO_PRODUCT_KEY, u"CalendarDefaultSize"), u"1");
    const RECT calendar = PaneRect(*frame, F::kCalendar);
    const int wanted = std::max<int>(before.bottom - before.top - std::min<int>(item + 50, (before.bottom - before.top) / 2),
                                     0);
    // The site's layout keeps a docked row at most half the room.
    const RECT room = frame->GetDockingRoom();
    EXPECT_EQ(calendar.bottom - calendar.top, std::min<int>(wanted, (room.bottom - room.top) / 2));
    EXPECT_EQ(calendar.top, room.top);
    EXPECT_GT(calendar.bottom - calendar.top, 300) << "not its own height of 600 cut to half, nor its first 226";
    // Hidden and shown again, it keeps the size the user left.
    SendMessageW(window, WM_COMMAND, F::kCalendar, 0);
    frame->GetPane(F::kCalendar)->SetWindowPos(nullptr, 0, 0, 500, 120, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageW(window, WM_COMMAND, F::kCalendar, 0);
    ASSERT_TRUE(frame->IsPaneVisible(F::kCalendar));
    EXPECT_EQ(PaneRect(*frame, F::kCalendar).bottom - PaneRect(*frame, F::kCalendar).top, 120);
    frame->Detach(&listener);
    DestroyWindow(window);
}
// View > Panes offers the panes the frame makes: as the cascade opens, the
// toggles of switched-off features (and of private folders, not allowed
// here) leave it; each left is checked while its pane shows.
TEST_F(BrowserFrame, theViewMenusPanesOfferThePanesOfTheFeaturesOn)
{
    struct Case
    {
        const char* name;
        std::vector<int> off;
        std::set<UINT> offered;
    };
    const std::set<UINT> always = {F::kFolders, F::kFavourites, F::kCategories, F::kSearch, F::kProperties};
    const Case cases[] = {
        {"every feature", {}, {F::kCalendar, F::kPreview, F::kImageBasket, F::kBurnBasket, F::kTaskPane}},
        {"optional features off", {28, 32, 33, 34, 35, 36}, {}},
        {"the calendar and the task pane off", {35, 36}, {F::kPreview, F::kImageBasket, F::kBurnBasket}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetFeatures();
        for (int feature : c.off)
            SetFeatureAvailable(feature, 0);
        auto frame = Make();
        FinishCreation(*frame);
        HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(2));
        ASSERT_NE(menu, nullptr);
        HMENU view = GetSubMenu(menu, 2); // File, Edit, View
        HMENU panes = nullptr;
        // The cascade that holds the folders' toggle (2001).
        for (int i = 0; view && i < GetMenuItemCount(view) && !panes; ++i)
            if (HMENU sub = GetSubMenu(view, i); sub && GetMenuState(sub, 2001, MF_BYCOMMAND) != static_cast<UINT>(-1))
                panes = sub;
        ASSERT_NE(panes, nullptr) << "View has its Panes cascade";
        EXPECT_EQ(GetMenuItemCount(panes), 11) << "as loaded";
        SendMessageW(frame->GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(panes), 0);
        std::set<UINT> expected = always;
        expected.insert(c.offered.begin(), c.offered.end());
        std::set<UINT> listed;
        for (int i = 0; i < GetMenuItemCount(panes); ++i)
        {
            const UINT id = GetMenuItemID(panes, i);
            listed.insert(id);
            const bool checked = (GetMenuState(panes, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
            EXPECT_EQ(checked, frame->GetPane(id) && frame->GetPane(id)->IsVisible() != FALSE) << id;
        }
        EXPECT_EQ(listed, expected);
        DestroyMenu(menu);
        DestroyWindow(frame->GetSafeHwnd());
    }
    ResetFeatures();
}
// The loaded command plug-ins as a test names them.
class FakePlugIns : public IPlugInCommandTable
{
public:
    std::set<std::u16string> loaded; // file names, in lower case
    std::vector<PlugInMenuCommand> commands;
    bool IsPlugInLoaded(const std::u16string& fileName, int) const override
    {
        std::u16string lower = fileName;
        for (char16_t& c : lower)
            c = static_cast<char16_t>(std::tolower(c));
        return loaded.count(lower) != 0;
    }
    int GetSelectorPosition(int) const override { return -1; }
    int GetKindPosition(int) const override { return -1; }
    std::vector<PlugInMenuCommand> GetCommands() const override { return commands; }
};

// The commands of the main tool bar's buttons, 0 for a separator.
std::vector<UINT> ButtonsOf(const CBrowserFrame& frame)
{
    std::vector<UINT> out;
    if (CLumioToolBar* bar = frame.GetMainToolBar())
        for (int i = 0; i < bar->GetCount(); ++i)
            out.push_back(bar->GetButton(i)->IsSeparator() ? 0 : bar->GetButton(i)->m_nID);
    return out;
}

// The main tool bar: resource 10453's buttons less the maker's plug-in
// commands whose plug-in is not installed, the private folders' commands
// (not allowed here) and the panes of features off, no separator doubled
// or at an end, the customise button last.
TEST_F(BrowserFrame, itsToolBarOffersTheCommandsOfWhatIsInstalled)
{
    struct Case
    {
        const char* name;
        std::vector<int> off;
        std::set<std::u16string> loaded;
        std::vector<UINT> buttons;
    };
    const Case cases[] = {
        {"nothing installed", {}, {}, {2222, 2223, 2022, 2224, 0, 2001, 2002, 2007, 2003, 2006, 0, 2016}},
        {"the e-mail sender and the online album installed",
         {},
         {u"cx_herald.lpx", u"cx_postal.lpx"},
         {2222, 2223, 2022, 2224, 0, 2001, 2002, 2007, 2003, 2006, 0, 2071, 2072, 0, 2016}},
        {"the preview off", {28}, {}, {2222, 2223, 2022, 2224, 0, 2001, 2002, 2007, 2003, 0, 2016}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetFeatures();
        for (int feature : c.off)
            SetFeatureAvailable(feature, 0);
        FakePlugIns plugIns;
        plugIns.loaded = c.loaded;
        auto frame = std::make_unique<CBrowserFrame>(&store);
        frame->SetPlugInCommands(&plugIns);
        ASSERT_TRUE(frame->Create());
        EXPECT_EQ(ButtonsOf(*frame), c.buttons);
        CLumioToolBar* bar = frame->GetMainToolBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(GetDlgCtrlID(bar->m_hWnd), 0xE800);
        const CBCGPToolbarButton* customize = bar->GetButton(bar->GetCount() - 1);
        EXPECT_EQ(N(customize->m_strText.GetString()), "Customize...");
        EXPECT_TRUE(customize->m_bText);
        WCHAR name[64] = {};
        GetWindowTextW(bar->m_hWnd, name, 64);
        EXPECT_EQ(N(name), "Standard");
        DestroyWindow(frame->GetSafeHwnd());
    }
    ResetFeatures();
}

// A saved tool bar keeps a plug-in's button while a loaded plug-in offers
// that command under that text; when none does, the button goes.
TEST_F(BrowserFrame, aSavedToolBarLosesTheButtonsOfPlugInsThatWent)
{
    constexpr UINT kResize = 2550;
    FakePlugIns plugIns;
    plugIns.commands = {PlugInMenuCommand{u"Resize", kResize, 4, false, u"CX_Resize.lpx"}};
    struct Step
    {
        const char* name;
        const char16_t* offered; // the plug-in's text of the command; null: no plug-in
        bool kept;
    };
    const Step steps[] = {
        {"the plug-in still there", u"Resize", true},
        {"its command renamed", u"Shrink", false},
    };
    // The program's workspace keeps the bar's buttons.
    App();
    ASSERT_NE(CBCGPWorkspace::GetWorkspace(), nullptr);
    {
        auto frame = std::make_unique<CBrowserFrame>(&store);
        frame->SetPlugInCommands(&plugIns);
        ASSERT_TRUE(frame->Create());
        frame->GetMainToolBar()->InsertButton(CBCGPToolbarButton(kResize, -1, u"Resize"), 2);
        DestroyWindow(frame->GetSafeHwnd()); // the bar's buttons are saved
    }
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        plugIns.commands[0].name = step.offered;
        auto frame = std::make_unique<CBrowserFrame>(&store);
        frame->SetPlugInCommands(&plugIns);
        ASSERT_TRUE(frame->Create());
        const std::vector<UINT> buttons = ButtonsOf(*frame);
        EXPECT_EQ(std::count(buttons.begin(), buttons.end(), kResize), step.kept ? 1 : 0);
        EXPECT_EQ(buttons.front(), 2222u) << "the bar is the saved one otherwise";
        DestroyWindow(frame->GetSafeHwnd());
    }
}
// An import that runs on the engine's thread until it is let go, with a
// window of its own.
class RunningImport : public CBackgroundTask
{
public:
    RunningImport(CBackgroundEngineBase* owner, std::atomic<bool>* release, HWND window)
        : CBackgroundTask(owner, DirEntryRefCountPtr(), kTaskImport, kModeOnePerType), release(release), window(window)
    {
        name = CString(u"Import");
    }
    int Start() override
    {
        return thread = static_cast<int>(ThreadLib::CreateThread(
                   [](void* self) -> unsigned {
                       static_cast<RunningImport*>(self)->Run();
                       return 0;
                   },
                   this));
    }
    BOOL Query() override { return TRUE; }
    BOOL Pause() override { return TRUE; }
    BOOL Resume() override { return TRUE; }
    int GetProgress() override { return 0; }
    CString GetCurrentItemName() override { return name; }
    BOOL HasEntry() override { return FALSE; }
    BOOL IsPersistent() override { return FALSE; }
    BOOL Save(CSettingsKey&) override { return FALSE; }
    BOOL Load(CSettingsKey&) override { return FALSE; }
    HWND GetTaskWindow() override { return window; }

private:
    void Run()
    {
        const TaskQuit myQuit = quit;
        const int myId = id;
        CBackgroundEngineBase* myOwner = owner;
        std::atomic<bool>* go = release;
        myOwner->OnTaskStatus(myId, kStatusStarted);
        while (!go->load() && !IsQuitRequested(myQuit))
            Sleep(2);
        myOwner->OnTaskStatus(myId, IsQuitRequested(myQuit) ? kStatusCancelled : kStatusCompleted);
        DetachQuit(myQuit);
    }
    std::atomic<bool>* release;
    HWND window;
};

// Closing the browser while an import runs leaves it open and hands the
// request to the import's window; once the import ended the browser closes.
TEST_F(BrowserFrame, staysOpenWhileAnImportRunsAndHandsTheCloseToIt)
{
    App().SetBackgroundEngine(std::make_unique<CBackgroundEngine>());
    CBackgroundEngine* engine = App().GetBackgroundEngine();
    // The import's window: a plain window closes (goes) on WM_CLOSE.
    const HWND importWindow = CreateWindowExW(0, u"Static", u"Importing", WS_POPUP | WS_VISIBLE, 10, 10, 200, 80,
                                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(importWindow, nullptr);
    std::atomic<bool> done{false};
    engine->QueueTask(new RunningImport(engine, &done, importWindow));
    ASSERT_TRUE(win::test::PumpUntil([&] { return engine->GetRunningTaskWindow(kMaskImports, nullptr) != FALSE; }));
    auto frame = Make();
    FinishCreation(*frame);
    const HWND window = frame->GetSafeHwnd();
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window)) << "the browser stays while the import runs";
    EXPECT_TRUE(win::test::PumpUntil([&] { return !IsWindow(importWindow); })) << "the import's window was asked";
    EXPECT_TRUE(IsWindow(window));
    // The import ends: the browser closes.
    done = true;
    ASSERT_TRUE(win::test::PumpUntil([&] { return engine->GetRunningTaskWindow(kMaskImports, nullptr) == FALSE; }));
    SendMessageW(window, WM_CLOSE, 0, 0);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(window));
    App().SetBackgroundEngine(nullptr);
}
// Every value below an HKCU key and its sub-keys: "<path>\<name>=<bytes>".
std::set<std::string> Subtree(const std::u16string& path)
{
    std::set<std::string> out;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return out;
    for (DWORD i = 0;; ++i)
    {
        WCHAR name[256] = {};
        DWORD nameLength = 256, type = 0, size = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        std::vector<BYTE> data(size);
        nameLength = 256;
        RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size);
        out.insert(N(path) + "\\" + N(name) + "=" + std::string(data.begin(), data.end()));
    }
    for (DWORD i = 0;; ++i)
    {
        WCHAR name[256] = {};
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        for (const std::string& inner : Subtree(path + u"\\" + name))
            out.insert(inner);
    }
    RegCloseKey(key);
    return out;
}

// The first frame shown keeps its layout as the language's default
// workspace, once: a later frame, after the user changed the layout, leaves
// it alone; the window kit's base is the working one again each time.
TEST_F(BrowserFrame, keepsTheFirstLayoutOfALanguageAsTheDefaultWorkspaceOnce)
{
    App();
    CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace();
    ASSERT_NE(workspace, nullptr);
    const ProductDescription* product = GetLumioApp()->GetProductDescription();
    ASSERT_NE(product, nullptr);
    const std::u16string language = product->languageCode.GetString();
    ASSERT_FALSE(language.empty());
    workspace->SetRegistryRoot(LUMIO_USER_KEY);
    const std::u16string working = u"120\\" + language + u"\\Workspace";
    ASSERT_TRUE(workspace->SetRegistryBase(working.c_str()));
    const std::u16string defaults = std::u16string(LUMIO_PRODUCT_KEY) + u"\\" + language + u"\\Default Workspace";
    ASSERT_EQ(N(LoadAppString(F::kTextDefaultWorkspace).GetString()), "Default Workspace");
    ASSERT_TRUE(Subtree(defaults).empty());

    auto first = Make();
    FinishCreation(*first);
    const std::set<std::string> kept = Subtree(defaults);
    // The main tool bar's buttons and the docking panes' layout.
    const auto keeps = [&](const std::string& value) {
        return std::any_of(kept.begin(), kept.end(), [&](const std::string& v) {
            return v.rfind(N(defaults) + "\\Browser\\" + value + "=", 0) == 0;
        });
    };
    EXPECT_TRUE(keeps("BCGToolBar-59392\\Buttons"));
    EXPECT_TRUE(keeps("DockManager-2\\Layout"));
    EXPECT_EQ(N(workspace->GetRegistryBase().GetString()), N(working));
    EXPECT_FALSE(first->SaveDefaultWorkspace()) << "kept already";
    // The user closes the folders pane; the frame goes and saves its layout.
    first->GetPane(F::kFolders)->ShowControlBar(FALSE, FALSE, FALSE);
    DestroyWindow(first->GetSafeHwnd());
    const std::set<std::string> workingLayout = Subtree(std::u16string(LUMIO_USER_KEY) + u"\\" + working);
    EXPECT_FALSE(workingLayout.empty());

    auto second = Make();
    FinishCreation(*second);
    EXPECT_EQ(Subtree(defaults), kept) << "written once";
    EXPECT_NE(kept.size(), 0u);
    EXPECT_EQ(N(workspace->GetRegistryBase().GetString()), N(working));
    DestroyWindow(second->GetSafeHwnd());
}

// Maximising the list hides every pane and brings back exactly those that
// showed (a hidden tool bar stays hidden); full screen hides them all and
// covers the monitor, ESCAPE leaves it with the panes and the frame's place
// as they were; the update handlers: ESCAPE only in full screen, the
// maximised list not in full screen.
TEST_F(BrowserFrame, maximisesTheListAndGoesFullScreenAndBackToExactlyTheLayoutBefore)
{
    auto frame = Make();
    FinishCreation(*frame);
    const HWND window = frame->GetSafeHwnd();
    const auto send = [&](UINT id) {
        SendMessageW(window, WM_COMMAND, id, 0);
        win::test::PumpUntilIdle();
    };
    const auto shownPanes = [&] {
        std::vector<UINT> shown;
        for (const CBrowserFrame::PaneSpec& spec : CBrowserFrame::PaneTable())
            if (frame->IsPaneVisible(spec.id))
                shown.push_back(spec.id);
        return shown;
    };
    // The panes whose own windows show: of a tabbed bar, the tab in front.
    const auto frontPanes = [&] {
        std::vector<UINT> front;
        for (const CBrowserFrame::PaneSpec& spec : CBrowserFrame::PaneTable())
            if (CLumioDockingControlBar* pane = frame->GetPane(spec.id); pane && IsWindowVisible(pane->GetSafeHwnd()))
                front.push_back(spec.id);
        return front;
    };
    // Enabled and checked, as a menu of the three shows them.
    const auto states = [&] {
        HMENU menu = CreatePopupMenu();
        for (UINT id : {F::kFullScreenCommand, F::kEscapeCommand, F::kMaximizeListCommand})
            AppendMenuW(menu, MF_STRING, id, u"x");
        SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        std::string text;
        for (UINT id : {F::kFullScreenCommand, F::kEscapeCommand, F::kMaximizeListCommand})
        {
            const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
            text += std::to_string(id) + ((state & MF_GRAYED) ? "-" : "") + ((state & MF_CHECKED) ? "v" : "") + " ";
        }
        DestroyMenu(menu);
        return text;
    };
    // The user's layout: the calendar shown beside the defaults, the folders
    // closed, the main tool bar hidden.
    send(F::kCalendar);
    send(2154);
    const std::vector<UINT> before = shownPanes();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(std::count(before.begin(), before.end(), F::kCalendar), 1);
    EXPECT_EQ(std::count(before.begin(), before.end(), F::kFolders), 1);
    // The favourites are a tab behind the folders.
    EXPECT_EQ(std::count(before.begin(), before.end(), F::kFavourites), 1);
    const std::vector<UINT> frontBefore = frontPanes();
    EXPECT_EQ(std::count(frontBefore.begin(), frontBefore.end(), F::kFolders), 1);
    EXPECT_EQ(std::count(frontBefore.begin(), frontBefore.end(), F::kFavourites), 0);
    const HWND toolBar = frame->GetToolBar();
    ASSERT_FALSE(IsWindowVisible(toolBar));
    EXPECT_EQ(states(), "2075 2162- 2181 ");

    send(F::kMaximizeListCommand);
    EXPECT_TRUE(frame->IsListMaximized());
    EXPECT_TRUE(shownPanes().empty());
    EXPECT_FALSE(IsWindowVisible(toolBar));
    EXPECT_TRUE(IsWindowVisible(frame->GetMenuBar()->m_hWnd));
    EXPECT_EQ(states(), "2075 2162- 2181v ");
    send(F::kMaximizeListCommand);
    EXPECT_FALSE(frame->IsListMaximized());
    EXPECT_EQ(shownPanes(), before);
    EXPECT_EQ(frontPanes(), frontBefore) << "the same tabs in front";
    EXPECT_FALSE(IsWindowVisible(toolBar)) << "a hidden tool bar stays hidden";

    // Full screen over the monitor, no caption; ESCAPE back.
    RECT normal{};
    GetWindowRect(window, &normal);
    ASSERT_FALSE(IsZoomed(window));
    send(F::kFullScreenCommand);
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_TRUE(shownPanes().empty());
    EXPECT_FALSE(IsWindowVisible(frame->GetStatusBar()));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT full{};
    GetWindowRect(window, &full);
    // Over the monitor, edges just past it (the offscreen window system
    // keeps a decorated window's frame offset of two pixels).
    EXPECT_LE(full.left, monitor.rcMonitor.left + 1);
    EXPECT_LE(full.top, monitor.rcMonitor.top + 1);
    EXPECT_GE(full.right, monitor.rcMonitor.right);
    EXPECT_GE(full.bottom, monitor.rcMonitor.bottom);
    EXPECT_EQ(full.right - full.left, monitor.rcMonitor.right - monitor.rcMonitor.left + 4);
    EXPECT_EQ(states(), "2075v 2162 2181- ");
    send(F::kMaximizeListCommand);
    EXPECT_FALSE(frame->IsListMaximized()) << "not in full screen";
    send(F::kEscapeCommand);
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(shownPanes(), before);
    EXPECT_EQ(frontPanes(), frontBefore) << "the same tabs in front";
    EXPECT_TRUE(IsWindowVisible(frame->GetStatusBar()));
    EXPECT_FALSE(IsWindowVisible(toolBar));
    EXPECT_FALSE(IsZoomed(window)) << "normal, as before";
    RECT back{};
    GetWindowRect(window, &back);
    EXPECT_TRUE(EqualRect(&back, &normal));
    // ESCAPE outside full screen does nothing.
    send(F::kEscapeCommand);
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_EQ(shownPanes(), before);
    DestroyWindow(window);
}

} // namespace browser_frame_test
