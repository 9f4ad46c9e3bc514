// Context menus of the file lists: which menu and sub-menu a right click or
// the keyboard opens, the desktop's menu of the selected files, and the
// browser's folder view opening a picture.
#include "DialogListFixture.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MenuPruning.h"
#include "Common/items/ShellRoutines.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/DesktopOpen.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/browse/FolderListView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace context_menu_test {

using namespace browsetest;

TEST(ContextMenuChoice, ctrlFlipsBetweenTheProgramsAndTheShellsMenuAndShiftF10DoesNot)
{
    struct Case
    {
        bool shellDefault, shift, f10, ctrl, shell;
    };
    const Case cases[] = {
        {false, false, false, false, false}, {false, true, false, false, true}, {false, true, true, false, false},
        {false, false, false, true, true},   {false, true, true, true, true},   {true, false, false, false, true},
        {true, true, false, false, false},   {true, true, true, false, true},    {true, false, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileListControllerBase::UsesShellMenu(c.shellDefault, c.shift, c.f10, c.ctrl), c.shell)
            << c.shellDefault << c.shift << c.f10 << c.ctrl;
}

TEST(ContextMenuChoice, theSubmenuFollowsTheSelectionAndTheItemUnderThePoint)
{
    using C = CFileListControllerBase;
    struct Case
    {
        const char* what;
        C::MenuSelection selection;
        int submenu;
    };
    const Case cases[] = {
        {"nothing selected", {.selected = 0}, C::kSubmenuNothingSelected},
        {"one folder selected, the point on nothing", {.selected = 1, .anyFolder = true}, C::kSubmenuPictures},
        {"one, on a folder", {.selected = 1, .pointOnItem = true, .pointOnFolder = true}, C::kSubmenuFolders},
        {"one, on a picture", {.selected = 1, .pointOnItem = true, .pointOnPicture = true}, C::kSubmenuPictures},
        {"one, on another file", {.selected = 1, .pointOnItem = true}, C::kSubmenuOtherFiles},
        {"several with a folder", {.selected = 3, .anyFolder = true, .anyOtherFile = true}, C::kSubmenuFolders},
        {"several with another file", {.selected = 2, .anyOtherFile = true}, C::kSubmenuOtherFiles},
        {"several pictures", {.selected = 4, .pointOnItem = true, .pointOnFolder = true}, C::kSubmenuPictures},
    };
    for (const Case& c : cases)
        EXPECT_EQ(C::ChooseContextSubmenu(c.selection), c.submenu) << c.what;
}

namespace
{
constexpr UINT kTestMenu = 410;
// Each sub-menu of the test menu holds one command: 100 + its position.
constexpr UINT kFirstSubmenuCommand = 100;

// The header's menu (sub-menu 4) holds one command too.
constexpr UINT kHeaderCommand = 104;

class MenuController : public CFileListControllerBase
{
public:
    using CFileListControllerBase::CFileListControllerBase;
    // The fetch thread calls this object's virtual functions: it ends first.
    ~MenuController() override { EndThumbnailFetcher(); }
    UINT GetContextMenuId() override { return kTestMenu; }
};

// A scratch folder's XDG applications: "Lister" opens JPEG pictures.
void InstallLister()
{
    const std::string data = std::getenv("XDG_DATA_HOME"), config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::create_directories(data + "/applications");
    std::filesystem::create_directories(config);
    std::ofstream(data + "/applications/lister.desktop") << "[Desktop Entry]\nName=Lister\nExec=lister %f\n";
    std::ofstream(config + "/mimeapps.list") << "[Default Applications]\nimage/jpeg=lister.desktop;\n";
}

class ListContextMenu : public DialogFileList
{
protected:
    void SetUp() override
    {
        DialogFileList::SetUp();
        std::string error;
        const auto data = win::CompileResourceSource(
            "menu 410\n"
            "  popup \"Pictures\"\n    item 100 \"Picture\"\n  end\n"
            "  popup \"Folders\"\n    item 101 \"Folder\"\n  end\n"
            "  popup \"None\"\n    item 102 \"Nothing\"\n  end\n"
            "  popup \"Files\"\n    item 103 \"File\"\n  end\n"
            "  popup \"Header\"\n    item 104 \"Column\"\n  end\n"
            "end\n",
            "menu.lrc", error);
        ASSERT_EQ(error, "");
        {
            std::ofstream out(folder.Path("menu.lrs"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        }
        module = win::LoadResourceModule(folder.Path("menu.lrs"));
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        std::filesystem::remove(folder.Path("menu.lrs"));
        win::SetPopupMenuAnswerer([this](const win::PopupMenuRequest& r) {
            WCHAR text[128] = {};
            GetMenuStringW(r.menu, 0, text, 128, MF_BYPOSITION);
            shown.emplace_back(text);
            firstCommands.push_back(GetMenuItemID(r.menu, 0));
            return 0;
        });
        SetProgramStarter([this](const std::vector<std::string>& argv, const std::string&) {
            started.push_back(argv);
            return true;
        });
        InstallLister();
        makeController = [](const FileListControllerOptions& o) { return std::make_unique<MenuController>(o); };
    }
    void TearDown() override
    {
        win::SetPopupMenuAnswerer(nullptr);
        SetProgramStarter(nullptr);
        AfxSetResourceHandle(previous);
        if (module)
            win::FreeResourceModule(module);
        DialogFileList::TearDown();
    }
    void RightClick(POINT p)
    {
        SendMessageW(list->GetSafeHwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageW(list->GetSafeHwnd(), WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    POINT Centre(int item)
    {
        const RECT r = list->GetItemRect(item);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    HINSTANCE module = nullptr, previous = nullptr;
    std::vector<std::u16string> shown;
    std::vector<UINT> firstCommands;
    std::vector<std::vector<std::string>> started;
};
} // namespace

TEST_F(ListContextMenu, aRightClickSelectsTheItemAndOpensTheSubmenuOfTheSelection)
{
    ASSERT_TRUE(MakePictures(folder, "p", 5));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    ASSERT_EQ(list->GetItemCount(), 5);

    // Nothing selected, empty space: sub-menu 2.
    RightClick(POINT{590, 390});
    ASSERT_EQ(firstCommands.size(), 1u);
    EXPECT_EQ(firstCommands[0], kFirstSubmenuCommand + CFileListControllerBase::kSubmenuNothingSelected);

    // On an unselected picture: it alone is selected; sub-menu 0.
    list->SelectItem(0, true);
    RightClick(Centre(3));
    EXPECT_EQ(list->GetSelectedIndices(), std::vector<int>{3});
    EXPECT_EQ(list->GetFocusedIndex(), 3);
    ASSERT_EQ(firstCommands.size(), 2u);
    EXPECT_EQ(firstCommands[1], kFirstSubmenuCommand + CFileListControllerBase::kSubmenuPictures);

    // On a selected one: the selection stays.
    list->SelectItem(1, true);
    RightClick(Centre(1));
    EXPECT_EQ(list->GetSelectedIndices(), (std::vector<int>{1, 3}));
    ASSERT_EQ(firstCommands.size(), 3u);
    EXPECT_EQ(firstCommands[2], kFirstSubmenuCommand + CFileListControllerBase::kSubmenuPictures);

    // The context-menu key and Shift+F10 open the program's menu too.
    SendMessageW(list->GetSafeHwnd(), WM_KEYDOWN, VK_APPS, 0);
    SetFocus(list->GetSafeHwnd());
    win::test::KeyDown(VK_SHIFT);
    win::test::KeyDown(VK_F10);
    win::test::PumpUntilIdle();
    win::test::KeyUp(VK_F10);
    win::test::KeyUp(VK_SHIFT);
    win::test::PumpUntilIdle();
    ASSERT_EQ(firstCommands.size(), 5u);
    EXPECT_EQ(shown[3], u"Picture");
    EXPECT_EQ(shown[4], u"Picture");
    EXPECT_TRUE(started.empty());
}

TEST_F(ListContextMenu, ctrlOpensTheDesktopsMenuOfTheSelectedFilesAndTheOptionSwapsThem)
{
    ASSERT_TRUE(MakePictures(folder, "p", 3));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    SetFocus(list->GetSafeHwnd());
    list->SelectItem(0, true);
    list->SelectItem(2, true);
    win::test::KeyDown(VK_CONTROL);
    win::test::PumpUntilIdle();
    SendMessageW(list->GetSafeHwnd(), WM_RBUTTONUP, 0, MAKELPARAM(590, 390));
    win::test::KeyUp(VK_CONTROL);
    win::test::PumpUntilIdle();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], u"Open with Lister");

    // The option makes the desktop's menu the plain right click's.
    store->GetGenericOptions().Lock()->showShellContextAsDefault = 1;
    SendMessageW(list->GetSafeHwnd(), WM_RBUTTONUP, 0, MAKELPARAM(590, 390));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], u"Open with Lister");
    win::SetPopupMenuAnswerer([](const win::PopupMenuRequest&) { return int(kFirstShellMenuCommand); });
    SendMessageW(list->GetSafeHwnd(), WM_RBUTTONUP, 0, MAKELPARAM(590, 390));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"lister", folder.Path("p000.jpg")}));
    EXPECT_EQ(started[1], (std::vector<std::string>{"lister", folder.Path("p002.jpg")}));
}

TEST(BrowserFolderView, listsSubFoldersFirstGoesIntoThemAndOpensPicturesWithTheDesktop)
{
    InitProcess();
    win::test::InitGui();
    EnsureColorSchemeTable();
    PrivateRegistry registry;
    ScratchFolder pictures;
    ASSERT_TRUE(MakePictures(pictures, "p", 3));
    std::filesystem::create_directory(pictures.Path("sub"));
    ASSERT_TRUE(MakePicture("-size 40x30 xc:blue", pictures.Path("sub/inner.jpg")));
    InstallLister();
    COptions store{CString(kProductKeyPath)};
    std::vector<std::u16string> opened, menus;
    win::SetDesktopOpener([&](const std::u16string& url) {
        opened.push_back(url);
        return true;
    });
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        WCHAR text[128] = {};
        GetMenuStringW(r.menu, 0, text, 128, MF_BYPOSITION);
        menus.emplace_back(text);
        return 0;
    });
    InstallFolderListView();
    {
        CBrowser browser(&store);
        ASSERT_TRUE(browser.Create());
        ShowWindow(browser.GetSafeHwnd(), SW_SHOW);
        MoveWindow(browser.GetSafeHwnd(), 0, 0, 700, 500, TRUE);
        browser.Navigate(W(pictures.path));
        HWND listWindow = CFolderListView::FindListWindow(browser.GetSafeHwnd());
        ASSERT_NE(listWindow, nullptr);
        auto* list = static_cast<CAdvancedFileListCtrl*>(CWnd::FromHandlePermanent(listWindow));
        ASSERT_EQ(list->GetShownItemCount(), 4);
        CFileListControllerBase* controller = list->GetController();
        auto cellOf = [&](int row) {
            CRect r;
            list->GetRowRect(row, r, TRUE);
            return RECT(r);
        };
        auto selected = [&] { return std::vector<int>(list->m_selected.begin(), list->m_selected.end()); };
        EXPECT_EQ(N(controller->GetItemPath(0)), pictures.Path("sub"));
        EXPECT_EQ(N(controller->GetItemPath(1)), pictures.Path("p000.jpg"));

        // The folder is drawn as a folder: its yellow front inside cell 0.
        const RECT folderCell = cellOf(0);
        const win::test::Image image = win::test::RenderWindow(listWindow);
        if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
            win::test::SavePng(image, std::string(keep) + "/browser-folders.png");
        const COLORREF front = image.At((folderCell.left + folderCell.right) / 2, folderCell.top + 60);
        EXPECT_GT(GetRValue(front), 200);
        EXPECT_GT(GetGValue(front), 150);
        EXPECT_LT(GetBValue(front), 180);

        list->SetFocusIndex(2);
        SendMessageW(listWindow, WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_TRUE(opened[0].starts_with(u"file://"));
        EXPECT_TRUE(opened[0].ends_with(u"/p001.jpg"));

        const RECT cell = cellOf(3);
        const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        // The program's list menu (here one of its own) by what is selected.
        std::string error;
        const auto data = win::CompileResourceSource(
            "menu 410\n  popup \"Pictures\"\n    item 100 \"Picture\"\n  end\n"
            "  popup \"Folders\"\n    item 101 \"Folder\"\n  end\nend\n",
            "menu.lrc", error);
        ASSERT_EQ(error, "");
        std::ofstream(pictures.Path("menu.lrs"), std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        HINSTANCE module = win::LoadResourceModule(pictures.Path("menu.lrs"));
        ASSERT_NE(module, nullptr);
        std::filesystem::remove(pictures.Path("menu.lrs"));
        HINSTANCE previousResources = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        SendMessageW(listWindow, WM_RBUTTONDOWN, MK_RBUTTON, at);
        SendMessageW(listWindow, WM_RBUTTONUP, 0, at);
        win::test::PumpUntilIdle();
        EXPECT_EQ(selected(), std::vector<int>{3});
        // The program's list menu of pictures; with Ctrl the desktop's menu of the picture.
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0], u"Picture");
        win::test::KeyDown(VK_CONTROL);
        win::test::PumpUntilIdle();
        SendMessageW(listWindow, WM_RBUTTONUP, 0, at);
        win::test::KeyUp(VK_CONTROL);
        win::test::PumpUntilIdle();
        AfxSetResourceHandle(previousResources);
        win::FreeResourceModule(module);
        ASSERT_EQ(menus.size(), 2u);
        EXPECT_EQ(menus[1], u"Open with Lister");

        // Refresh lists the folder afresh, keeping the selection and the
        // focus by path.
        list->SetItemSelected(2, true);
        list->SetFocusIndex(3);
        ASSERT_TRUE(MakePicture("-size 40x30 xc:green", pictures.Path("a.jpg")));
        constexpr UINT kRefreshCommand = 2224;
        SendMessageW(browser.GetSafeHwnd(), WM_COMMAND, kRefreshCommand, 0);
        ASSERT_EQ(list->GetShownItemCount(), 5);
        EXPECT_EQ(N(controller->GetItemPath(1)), pictures.Path("a.jpg"));
        EXPECT_EQ(selected(), (std::vector<int>{3, 4}));
        EXPECT_EQ(list->GetFocusIndex(), 4);

        // A double click on the folder goes into it.
        const RECT sub = cellOf(0);
        const LPARAM onSub = MAKELPARAM((sub.left + sub.right) / 2, (sub.top + sub.bottom) / 2);
        SendMessageW(listWindow, WM_LBUTTONDOWN, MK_LBUTTON, onSub);
        SendMessageW(listWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, onSub);
        EXPECT_EQ(N(CWideString(browser.GetCurrentFolder().c_str())), pictures.Path("sub"));
        EXPECT_EQ(list->GetShownItemCount(), 1);
        EXPECT_EQ(opened.size(), 1u);
        DestroyWindow(browser.GetSafeHwnd());
    }
    SetBrowserFolderViewMaker(nullptr);
    win::SetPopupMenuAnswerer(nullptr);
    win::SetDesktopOpener(nullptr);
}

TEST_F(ListContextMenu, onTheColumnHeaderOfADetailsStyleTheHeadersMenuOpens)
{
    ASSERT_TRUE(MakePictures(folder, "p", 3));
    struct Case
    {
        const char* what;
        int style;
        POINT point;
        UINT firstCommand;
    };
    const Case cases[] = {
        {"details, on the header", CFileListControllerBase::kStyleDetails, {30, 8}, kHeaderCommand},
        {"details with thumbnails, on the header", CFileListControllerBase::kStyleDetailsWithThumbnails, {30, 8},
         kHeaderCommand},
        {"details, below the header", CFileListControllerBase::kStyleDetails, {590, 390},
         kFirstSubmenuCommand + CFileListControllerBase::kSubmenuNothingSelected},
        {"thumbnails, where a header would be", CFileListControllerBase::kStyleThumbnails, {590, 8},
         kFirstSubmenuCommand + CFileListControllerBase::kSubmenuNothingSelected},
    };
    for (const Case& c : cases)
    {
        Open(folder.path, c.style);
        // A column header along the top of the list, as a list view keeps one.
        HWND header = CreateWindowExW(0, u"SysHeader32", u"", WS_CHILD | WS_VISIBLE, 0, 0, 600, 20,
                                      list->GetSafeHwnd(), nullptr, nullptr, nullptr);
        ASSERT_NE(header, nullptr);
        firstCommands.clear();
        controller->ShowContextMenu(c.point);
        ASSERT_EQ(firstCommands.size(), 1u) << c.what;
        EXPECT_EQ(firstCommands[0], c.firstCommand) << c.what;
        list.reset();
        controller.reset();
    }
}

namespace
{
// The image basket's menu as a test builds it: sub-menu 0 with the commands
// the pruning names, separators around the editing command, and filler
// items; sub-menus 1 to 3 with the online view's command each.
constexpr UINT kFirstFiller = 200;
const std::vector<UINT> kBasketItems = {
    100,   10579, 2071,  2178,  2384,  11060, 10576, 11169, 2046,        2435,        21803,
    2397,  2072,  2528,  2894,  21261, 21260, 2193,  21901, 21973,       21974,       0,
    21078, 0,     21902, 0,     kFirstFiller,  kFirstFiller + 1,  kFirstFiller + 2, kFirstFiller + 3,
    kFirstFiller + 4, kFirstFiller + 5};

HMENU MakeBasketMenu()
{
    HMENU menu = CreateMenu();
    HMENU first = CreatePopupMenu();
    for (UINT id : kBasketItems)
    {
        if (id == 0)
            AppendMenuW(first, MF_SEPARATOR, 0, nullptr);
        else
            // Item 1's text holds text 21779 of the test's resources, "Edit".
            AppendMenuW(first, MF_STRING, id, id == 10579 ? u"Edit in the editor" : u"Command");
    }
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(first), u"Pictures");
    for (int i = 1; i <= 3; ++i)
    {
        HMENU sub = CreatePopupMenu();
        AppendMenuW(sub, MF_STRING, 2384, u"Basket");
        AppendMenuW(sub, MF_STRING, 300 + UINT(i), u"Other");
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More");
    }
    return menu;
}

std::vector<UINT> Commands(HMENU menu)
{
    std::vector<UINT> out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        out.push_back(GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR ? 0 : GetMenuItemID(menu, i));
    return out;
}

std::vector<UINT> Without(std::vector<UINT> items, const std::set<UINT>& gone)
{
    std::erase_if(items, [&](UINT id) { return id != 0 && gone.count(id); });
    return items;
}

class BasketMenuPruning : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        const auto data = win::CompileResourceSource("string 21779 \"Edit\"\n", "texts.lrc", error);
        ASSERT_EQ(error, "");
        {
            std::ofstream out(folder.Path("texts.lrs"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        }
        module = win::LoadResourceModule(folder.Path("texts.lrs"));
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        ResetFeatures();
    }
    void TearDown() override
    {
        ResetFeatures();
        AfxSetResourceHandle(previous);
        if (module)
            win::FreeResourceModule(module);
    }
    ScratchFolder folder;
    HINSTANCE module = nullptr, previous = nullptr;
};
} // namespace

TEST_F(BasketMenuPruning, takesTheCommandsOfSwitchedOffFeaturesOutOfItsFirstSubmenu)
{
    using C = CFileListControllerBase;
    std::vector<UINT> editingOff = Without(kBasketItems, {10579, 21901, 21973, 21974, 11060, 21078});
    // The two separators left together before the editing command become one.
    {
        auto at = std::find(editingOff.begin(), editingOff.end(), 21902u);
        ASSERT_NE(at, editingOff.end());
        ASSERT_EQ(*(at - 1), 0u);
        ASSERT_EQ(*(at - 2), 0u);
        editingOff.erase(at - 2);
    }
    struct Case
    {
        const char* what;
        std::vector<int> off;
        bool anyPicture;
        std::vector<UINT> left;
    };
    const Case cases[] = {
        {"every feature on", {}, true, kBasketItems},
        {"no basket upload (34)", {34}, true, Without(kBasketItems, {2384})},
        {"two features of one table row each (37, 57)", {37, 57}, true, Without(kBasketItems, {11060, 2193})},
        {"feature 33 takes two commands", {33}, true, Without(kBasketItems, {21261, 21260})},
        {"no editing (3): its commands go and the separators are tidied", {3}, true, editingOff},
        // 2071 goes, then the item at 28, which stood at 29 before.
        {"no feature 48: 2071 and the item at position 28", {48}, true,
         Without(kBasketItems, {2071, kFirstFiller + 3})},
        // 10579 goes, then the item at 1, which is now 2071.
        {"no feature 2: 10579 and the item at position 1", {2}, true, Without(kBasketItems, {10579, 2071})},
        {"no picture selected, item 1 names the editing text", {}, false, Without(kBasketItems, {10579})},
    };
    for (const Case& c : cases)
    {
        ResetFeatures();
        for (int feature : c.off)
            SetFeatureAvailable(feature, 0);
        HMENU menu = MakeBasketMenu();
        C::PruneContextMenu(menu, C::kImageBasketMenu, /*submenu=*/0, c.anyPicture);
        EXPECT_EQ(Commands(GetSubMenu(menu, 0)), c.left) << c.what;
        // The other sub-menus are the online view's business only.
        EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, 2)), 2) << c.what;
        DestroyMenu(menu);
    }
}

TEST_F(BasketMenuPruning, keepsItem1WithoutAPictureWhenItDoesNotNameTheEditingText)
{
    using C = CFileListControllerBase;
    HMENU menu = MakeBasketMenu();
    ModifyMenuW(GetSubMenu(menu, 0), 1, MF_BYPOSITION | MF_STRING, 10579, u"Show");
    C::PruneContextMenu(menu, C::kImageBasketMenu, /*submenu=*/0, /*anyPicture=*/false);
    EXPECT_EQ(Commands(GetSubMenu(menu, 0)), kBasketItems);
    DestroyMenu(menu);
}

TEST_F(BasketMenuPruning, theOnlineViewsMenuLosesItsUploadOnlyFromTheChosenSubmenu)
{
    using C = CFileListControllerBase;
    for (bool offered : {true, false})
    {
        SetFeatureAvailable(34, offered ? 1 : 0);
        HMENU menu = MakeBasketMenu();
        C::PruneContextMenu(menu, C::kOnlineBasketMenu, /*submenu=*/2, /*anyPicture=*/true);
        EXPECT_EQ(Commands(GetSubMenu(menu, 2)), offered ? (std::vector<UINT>{2384, 302}) : std::vector<UINT>{302});
        EXPECT_EQ(Commands(GetSubMenu(menu, 1)), (std::vector<UINT>{2384, 301}));
        EXPECT_EQ(Commands(GetSubMenu(menu, 0)), kBasketItems);
        DestroyMenu(menu);
    }
}

TEST_F(BasketMenuPruning, otherMenusStayAsTheyAre)
{
    SetFeatureAvailable(34, 0);
    SetFeatureAvailable(3, 0);
    HMENU menu = MakeBasketMenu();
    CFileListControllerBase::PruneContextMenu(menu, CFileListControllerBase::kBrowserMenu, /*submenu=*/0,
                                              /*anyPicture=*/false);
    EXPECT_EQ(Commands(GetSubMenu(menu, 0)), kBasketItems);
    DestroyMenu(menu);
}

namespace
{
// Whether a command stands anywhere in a menu, its sub-menus included.
bool Holds(HMENU menu, UINT command)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        if (HMENU sub = GetSubMenu(menu, i); sub ? Holds(sub, command) : GetMenuItemID(menu, i) == command)
            return true;
    }
    return false;
}
} // namespace

TEST(TheProgramsListMenus, carryTheSubmenusTheListsShowAndLoseSwitchedOffCommands)
{
    ProgramTexts programTexts;
    ASSERT_NE(ProgramTexts::Module(), nullptr);
    using C = CFileListControllerBase;
    HMENU browser = LoadMenuW(ProgramTexts::Module(), MAKEINTRESOURCEW(C::kBrowserMenu));
    ASSERT_NE(browser, nullptr);
    // Pictures, folders, nothing selected, other files, the column header, a group header.
    ASSERT_EQ(GetMenuItemCount(browser), 6);
    struct Case
    {
        int submenu;
        UINT command;
    };
    for (const Case& c : {Case{C::kSubmenuPictures, 2031}, Case{C::kSubmenuFolders, 2139},
                          Case{C::kSubmenuNothingSelected, 2105}, Case{C::kSubmenuOtherFiles, 2185},
                          Case{C::kHeaderSubmenu, 2430}, Case{5, 12261}, Case{5, 12260}})
        EXPECT_TRUE(Holds(GetSubMenu(browser, c.submenu), c.command)) << c.submenu << " " << c.command;
    DestroyMenu(browser);

    // The image basket's: editing switched off takes its commands out and
    // tidies the editing sub-menu's separators.
    ResetFeatures();
    SetFeatureAvailable(3, 0);
    HMENU basket = LoadMenuW(ProgramTexts::Module(), MAKEINTRESOURCEW(C::kImageBasketMenu));
    ASSERT_NE(basket, nullptr);
    HMENU first = GetSubMenu(basket, 0);
    ASSERT_TRUE(Holds(first, 10579));
    C::PruneContextMenu(basket, C::kImageBasketMenu, /*submenu=*/0, /*anyPicture=*/true);
    for (UINT gone : {10579u, 21901u})
        EXPECT_FALSE(Holds(first, gone)) << gone;
    EXPECT_TRUE(Holds(first, 2384));
    HMENU editing = FindMenuItemById(first, 21902, nullptr);
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(Commands(editing), std::vector<UINT>{21902});
    DestroyMenu(basket);
    ResetFeatures();
}

} // namespace context_menu_test
