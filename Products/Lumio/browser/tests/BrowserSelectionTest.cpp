// The browse mode's frame in this process, offscreen, on a folder of camera
// JPEGs and a sub-folder: the list's selection summary follows its
// selection, the menus' delete, rename, copy and move to a folder follow
// the summary, and with the focus in a pane that keeps its own summary the
// handlers read that pane's (the file list's when asked for it alone): the
// folder and favourites panes' trees summarise the folders chosen in them.
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "InstalledPlugIns.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/items/SelectionProperties.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/Options.h"
#include "Common/items/ShellFolder.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/FavoritesTreeBar.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/FolderTreeBar.h"
#include "Products/Lumio/browser/BrowserFrame.h"

namespace browser_selection_test
{
using namespace shelltest;
using F = CBrowserFrame;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
constexpr UINT kDelete = 2031, kRename = 2032, kCopyTo = 2033, kMoveTo = 2034, kSelectAll = 2037;
constexpr UINT kCut = 2103, kCopy = 2104;
constexpr UINT kShowFolders = 1568, kShowFavourites = 1577; // show a pane and focus it

// A folders pane that keeps a summary of its own selection.
class OwnSelectionPane : public CLumioDockingControlBar
{
public:
    CSelectionProperties* GetSelectionProperties() override { return &own; }
    CSelectionProperties own;
};
std::unique_ptr<CLumioDockingControlBar> MakeOwnSelectionPane(CBrowser&, UINT)
{
    return std::make_unique<OwnSelectionPane>();
}

class BrowserSelection : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        // The pictures are listed as the program's decoders know them.
        browsertest::LoadInstalledPlugIns();
        InstallFolderListView();
        SetBrowserPaneMaker(F::kFolders, &MakeOwnSelectionPane);
        app = std::make_unique<CLumioApp>();
        fs::create_directories(Path("pics/sub"));
        for (const char* name : {"f1-exif.jpg", "f2-exif.jpg"})
            fs::copy_file(std::string(kSamples) + name, Path("pics/") + name);
    }
    void TearDown() override
    {
        SetBrowserPaneMaker(F::kFolders, nullptr);
        SetBrowserFolderViewMaker(nullptr);
        ShellTest::TearDown();
    }
    // Which of delete, rename, copy and move to a folder a menu of them
    // shows enabled as it opens over the frame.
    static std::string Enabled(CBrowserFrame& frame)
    {
        HMENU menu = CreatePopupMenu();
        for (UINT id : {kDelete, kRename, kCopyTo, kMoveTo})
            AppendMenuW(menu, MF_STRING, id, u"x");
        SendMessageW(frame.GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        std::string on;
        for (const auto& [id, name] : {std::pair{kDelete, "delete"}, std::pair{kRename, "rename"},
                                       std::pair{kCopyTo, "copy"}, std::pair{kMoveTo, "move"}})
            if (!(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED))
                on += std::string(on.empty() ? "" : " ") + name;
        DestroyMenu(menu);
        return on;
    }
    COptions store{CString(LUMIO_PRODUCT_KEY)};
};

TEST_F(BrowserSelection, enablesTheSelectionsCommandsByTheFocusedPanesSummary)
{
    auto frame = std::make_unique<CBrowserFrame>(&store);
    ASSERT_TRUE(frame->Create());
    const HWND window = frame->GetSafeHwnd();
    ShowWindow(window, SW_SHOW);
    MoveWindow(window, 0, 0, 1000, 700, TRUE);
    frame->Navigate(W(Path("pics")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->IsPaneVisible(F::kFolders) != FALSE; }));
    ASSERT_NE(frame->GetFolderView(), nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == 3; }));
    const HWND list = frame->GetFolderView()->GetListWindow();
    SetForegroundWindow(window);
    SetFocus(list);
    win::test::PumpUntilIdle();
    CSelectionProperties* listSummary = frame->GetFolderView()->GetSelectionProperties();
    ASSERT_NE(listSummary, nullptr);

    // Nothing selected: none of them.
    EXPECT_EQ(frame->GetSelectionProperties(FALSE), listSummary);
    EXPECT_EQ(Enabled(*frame), "");

    // One picture: the list recomputes its summary once it is idle.
    frame->GetFolderView()->SelectPath(W(Path("pics/f1-exif.jpg")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return listSummary->GetCount() == 1; }));
    EXPECT_TRUE(listSummary->AllPictures());
    EXPECT_TRUE(listSummary->AnyEncodable());
    EXPECT_FALSE(listSummary->AnyFolder());
    EXPECT_EQ(Enabled(*frame), "delete rename copy move");

    // Everything: the two pictures and the sub-folder, renamed together by
    // the batch rename tool.
    SendMessageW(window, WM_COMMAND, kSelectAll, 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return listSummary->GetCount() == 3; }));
    EXPECT_TRUE(listSummary->AnyFolder());
    EXPECT_TRUE(listSummary->AnyFile());
    EXPECT_FALSE(listSummary->AllPictures());
    EXPECT_EQ(Enabled(*frame), "delete rename copy move");

    // The focus in the folders pane: its own summary decides (here one that
    // allows copying only, of nothing counted), the list's when asked for alone.
    auto* pane = dynamic_cast<OwnSelectionPane*>(frame->GetPane(F::kFolders));
    ASSERT_NE(pane, nullptr);
    pane->own.Set(/*canDelete=*/FALSE, /*canMove=*/FALSE, /*canCopy=*/TRUE, /*canRename=*/FALSE, /*anyFile=*/FALSE,
                  /*anyFolder=*/TRUE, /*allPictures=*/FALSE);
    const HWND inPane = CreateWindowExW(0, u"Button", u"x", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 30, 60, 20,
                                        pane->GetSafeHwnd(), nullptr, nullptr, nullptr);
    SetFocus(inPane);
    win::test::PumpUntilIdle();
    EXPECT_EQ(frame->GetCurrentFocusArea(), F::kFocusFolders);
    EXPECT_EQ(frame->GetSelectionProperties(FALSE), &pane->own);
    EXPECT_EQ(frame->GetSelectionProperties(TRUE), listSummary);
    EXPECT_EQ(Enabled(*frame), "");
    pane->own.Set(TRUE, TRUE, TRUE, TRUE, FALSE, TRUE, FALSE);
    EXPECT_EQ(Enabled(*frame), "delete") << "copy and move need a count";

    // Back in the list: the list's summary again.
    SetFocus(list);
    win::test::PumpUntilIdle();
    EXPECT_EQ(frame->GetSelectionProperties(FALSE), listSummary);
    EXPECT_EQ(Enabled(*frame), "delete rename copy move");
    DestroyWindow(window);
}

// The real folder and favourites panes around the list: the desktop holds
// "pics" (two pictures, the folders "Holiday" and "Archive"), the favourites
// a link to "Holiday".
class BrowserPaneSelection : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        browsertest::LoadInstalledPlugIns();
        desktop = root + "/home/Desktop";
        pics = desktop + "/pics";
        fs::create_directories(pics + "/Holiday");
        fs::create_directories(pics + "/Archive");
        for (const char* name : {"f1-exif.jpg", "f2-exif.jpg"})
            fs::copy_file(std::string(kSamples) + name, pics + "/" + name);
        favourites = win32::UserDataDir() + "/Vor Systems/Lumio/" +
                     N(LoadAppString(CBaseFolderTreeCtrl::kTextShortcutRoot).GetString());
        fs::create_directories(favourites);
        EXPECT_EQ(CreateShellLinkToPath(W(pics + "/Holiday").c_str(), W(favourites + "/Holiday.desktop").c_str(),
                                        nullptr),
                  S_OK);
        InitSpecialFolders();
        InstallFolderListView();
        InstallFolderTreePane();
        InstallFavouritesTreePane();
        InstallBrowserFrame();
    }
    void TearDown() override
    {
        SetBrowserMaker(nullptr);
        SetBrowserPaneMaker(F::kFolders, nullptr);
        SetBrowserPaneMaker(F::kFavourites, nullptr);
        SetBrowserFolderViewMaker(nullptr);
        ShellTest::TearDown();
    }
    CFolderTreeCtrl* TreeOf(UINT pane) const
    {
        auto* bar = dynamic_cast<CFolderTreeBar*>(frame->GetPane(pane));
        CFolderTreeCtrl* tree = bar ? bar->GetTree() : nullptr;
        return tree && tree->GetSafeHwnd() ? tree : nullptr;
    }
    // The item at the end of the labels' path from the tree's roots, each
    // folder on the way opened; null when it does not come.
    HTREEITEM Find(CFolderTreeCtrl& tree, const std::vector<std::string>& labels)
    {
        HTREEITEM parent = nullptr, found = nullptr;
        for (const std::string& label : labels)
        {
            if (parent)
                tree.Expand(parent, TVE_EXPAND);
            found = nullptr;
            win::test::PumpUntil([&] {
                for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item;
                     item = tree.GetNextSiblingItem(item))
                    if (N(tree.GetItemText(item).GetString()) == label)
                        found = item;
                return found != nullptr;
            });
            if (!found)
                return nullptr;
            parent = found;
        }
        return found;
    }
    // The user clicks the item's label.
    void ClickItem(CFolderTreeCtrl& tree, HTREEITEM item)
    {
        tree.EnsureVisible(item);
        RECT label{};
        ASSERT_TRUE(tree.GetItemRect(item, &label, TRUE));
        win::test::Click(win::test::ScreenPoint(tree.GetSafeHwnd(), (label.left + label.right) / 2,
                                                (label.top + label.bottom) / 2));
        win::test::PumpUntilIdle();
    }
    // Which of the Edit menu's selection commands a menu of them shows
    // enabled as it opens over the frame.
    std::string Enabled()
    {
        const std::pair<UINT, const char*> named[] = {{kCut, "cut"},         {kCopy, "copy"},
                                                      {kDelete, "delete"},   {kRename, "rename"},
                                                      {kCopyTo, "copy-to"},  {kMoveTo, "move-to"}};
        HMENU menu = CreatePopupMenu();
        for (const auto& [id, name] : named)
            AppendMenuW(menu, MF_STRING, id, u"x");
        SendMessageW(frame->GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        std::string on;
        for (const auto& [id, name] : named)
            if (!(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED))
                on += std::string(on.empty() ? "" : " ") + name;
        DestroyMenu(menu);
        return on;
    }
    std::string desktop, pics, favourites;
    CBrowserFrame* frame = nullptr;
};

TEST_F(BrowserPaneSelection, enablesTheEditCommandsByWhatIsChosenInTheFocusedPane)
{
    frame = dynamic_cast<CBrowserFrame*>(App().CreateBrowser(W(pics), TRUE));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->IsPaneVisible(F::kFolders) != FALSE; }));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView() && frame->GetFolderView()->GetShownEntries().GetCount() == 4; }));
    // The list's selection: its two folders and two pictures, which its
    // summary allows all of (renamed together by the batch rename tool).
    const HWND list = frame->GetFolderView()->GetListWindow();
    ::SetFocus(list);
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, kSelectAll, 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetSelectionProperties()->GetCount() == 4; }));

    struct Case
    {
        const char* what;
        UINT show;            // the command that focuses the pane (0: the list)
        UINT pane;            // the pane whose tree chooses
        std::vector<std::string> chosen; // the labels down to the item clicked there
        int area;             // the focus area the frame reports
        const char* enabled;  // the commands then enabled
    };
    // The folder pane's tree follows the folder shown: "pics", below the desktop's root item.
    ASSERT_TRUE(win::test::PumpUntil([&] {
        CFolderTreeCtrl* tree = TreeOf(F::kFolders);
        return tree && tree->GetSelectedItem() && N(tree->GetItemText(tree->GetSelectedItem()).GetString()) == "pics";
    }));
    const std::string desktopLabel =
        N(TreeOf(F::kFolders)->GetItemText(TreeOf(F::kFolders)->GetParentItem(TreeOf(F::kFolders)->GetSelectedItem())).GetString());
    const std::string favouritesLabel = N(LoadAppString(CBaseFolderTreeCtrl::kTextShortcutRoot).GetString());
    const Case cases[] = {
        {"the list's four entries", 0, 0, {}, F::kFocusList, "cut copy delete rename copy-to move-to"},
        {"the folder pane on a folder of the desktop", kShowFolders, F::kFolders, {desktopLabel, "pics", "Holiday"},
         F::kFocusFolders, "cut copy delete rename copy-to move-to"},
        {"the folder pane on the desktop itself", kShowFolders, F::kFolders, {desktopLabel}, F::kFocusFolders, ""},
        {"the favourites pane on a favourite", kShowFavourites, F::kFavourites, {favouritesLabel, "Holiday"},
         F::kFocusFavourites, "cut copy delete rename copy-to move-to"},
        {"the favourites pane on its root", kShowFavourites, F::kFavourites, {favouritesLabel}, F::kFocusFavourites,
         ""},
        // The list now shows the favourites folder, nothing selected in it.
        {"the list again", 0, 0, {}, F::kFocusList, ""},
    };
    for (const Case& c : cases)
    {
        if (c.show)
        {
            SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, c.show, 0);
            win::test::PumpUntilIdle();
            CFolderTreeCtrl* tree = nullptr;
            ASSERT_TRUE(win::test::PumpUntil([&] { return (tree = TreeOf(c.pane)) != nullptr; })) << c.what;
            HTREEITEM item = nullptr;
            ASSERT_TRUE(win::test::PumpUntil([&] { return (item = Find(*tree, c.chosen)) != nullptr; })) << c.what;
            ClickItem(*tree, item);
            ::SetFocus(tree->GetSafeHwnd());
            win::test::PumpUntilIdle();
            EXPECT_EQ(tree->GetSelectionProperties().GetCount(), 1) << c.what;
            EXPECT_EQ(frame->GetSelectionProperties(FALSE), &tree->GetSelectionProperties()) << c.what;
        }
        else
        {
            ::SetFocus(list);
            win::test::PumpUntilIdle();
            EXPECT_EQ(frame->GetSelectionProperties(FALSE), frame->GetFolderView()->GetSelectionProperties()) << c.what;
        }
        EXPECT_EQ(frame->GetCurrentFocusArea(), c.area) << c.what;
        EXPECT_EQ(Enabled(), c.enabled) << c.what;
    }
}

} // namespace browser_selection_test
