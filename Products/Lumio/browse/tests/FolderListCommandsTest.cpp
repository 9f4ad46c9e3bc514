// The list's commands sent to a real browser window: the view styles, the
// sort directions, the list's bars, the preview's sizes and the selection's
// commands reach the list, its wrapper and the view pane, and the bars'
// buttons and the bars' menu show their states.
#include "BrowseTestSupport.h"

#include "Common/items/GroupTable.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Platform/win32/Volumes.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Platform/windows/InputHarness.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/PreviewCtrl.h"
#include "Products/Lumio/browse/WrapperWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace folder_list_commands_test {

using namespace browsetest;

namespace
{
bool Shown(HWND w) { return w && (GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE); }

class FolderListCommands : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
        // The program's texts, bars and menus, as the program loads them.
        const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
        previousTexts = AfxGetResourceHandle();
        texts = win::LoadResourceModule(installed.substr(0, installed.find_last_of('/')) + "/1033/Lumio12.lrs");
        ASSERT_NE(texts, nullptr);
    }
    static void TearDownTestSuite() { AfxSetResourceHandle(previousTexts); }
    static inline HINSTANCE texts = nullptr;
    static inline HINSTANCE previousTexts = nullptr;

    void SetUp() override
    {
        AfxSetResourceHandle(texts);
        ASSERT_TRUE(MakePictures(folder, "p", 4, "-size 64x48 xc:'rgb(200,40,30)' -quality 95"));
        std::filesystem::create_directory(folder.Path("sub"));
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        TurnOverlaysOff(*store);
        {
            auto held = store->GetFileListOptions().Lock();
            held->flStyle = CFileListControllerBase::kStyleThumbnails;
            held->filmstripMode = 0;
            held->sortReverse = 0;
            held->SetSortFieldTag(-1);
            held->SetGroupingFieldTag(kTypeField); // the folder and the pictures in two groups
            held->showFilelistToolbar = 1;
            held->showFilelistBottomToolbar = 1;
        }
        InstallFolderListView();
        browser = std::make_unique<CBrowser>(store.get());
        ASSERT_TRUE(browser->Create());
        ShowWindow(Frame(), SW_SHOW);
        MoveWindow(Frame(), 0, 0, 800, 560, TRUE);
        browser->Navigate(W(folder.path));
        HWND listWindow = CFolderListView::FindListWindow(Frame());
        ASSERT_NE(listWindow, nullptr);
        list = static_cast<CAdvancedFileListCtrl*>(CWnd::FromHandlePermanent(listWindow));
        ASSERT_NE(list, nullptr);
        wrapper = static_cast<CWrapperWnd*>(CWnd::FromHandlePermanent(GetDlgItem(Frame(), CFolderListView::kWrapperId)));
        ASSERT_NE(wrapper, nullptr);
        previousAnswerer = win::SetPopupMenuAnswerer([this](const win::PopupMenuRequest& r) {
            shownMenus.push_back(DescribeMenu(r.menu));
            return 0;
        });
    }
    void TearDown() override
    {
        win::SetPopupMenuAnswerer(previousAnswerer);
        if (browser && browser->GetSafeHwnd())
            DestroyWindow(Frame());
        browser.reset();
        SetBrowserFolderViewMaker(nullptr);
    }

    HWND Frame() const { return browser->GetSafeHwnd(); }
    void Send(UINT command)
    {
        SendMessageW(Frame(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
        win::test::PumpUntilIdle();
    }
    CBCGPToolBar& ListBar() { return *wrapper->GetParts().listToolBar; }
    CBCGPToolBar& SecondBar() { return *wrapper->GetParts().bottomToolBar; }
    CFileListController& Controller() { return *list->GetController(); }
    int Style() { return store->GetFileListOptions().Lock()->flStyle; }
    int Filmstrip() { return store->GetFileListOptions().Lock()->filmstripMode; }
    int Grouping()
    {
        int32_t tag = -2;
        store->GetFileListOptions().Lock()->GetGroupingFieldTag(tag);
        return tag;
    }
    // The commands of the list bar's view styles whose buttons are checked.
    std::string CheckedStyles()
    {
        std::string out;
        for (UINT id = 2009; id <= 2015; ++id)
            if (ListBar().IsButtonChecked(static_cast<int>(id)))
                out += (out.empty() ? "" : " ") + std::to_string(id);
        return out;
    }
    std::u16string NameAt(int index)
    {
        const CWideString path = Controller().GetItemPath(index);
        const std::u16string text = path.GetText() ? path.GetText() : u"";
        return text.substr(text.find_last_of(u'/') + 1);
    }

    static constexpr int kTypeField = 7;
    // The options and filters the list reads come from a registry of the test's own: the user's,
    // shared with every other program running, may say anything at any moment.
    PrivateRegistry registry;
    ScratchFolder folder;
    std::unique_ptr<COptions> store;
    std::unique_ptr<CBrowser> browser;
    CAdvancedFileListCtrl* list = nullptr;
    CWrapperWnd* wrapper = nullptr;
    std::vector<std::string> shownMenus;
    win::PopupMenuAnswerer previousAnswerer;
};
} // namespace

TEST_F(FolderListCommands, eachViewStyleCommandSetsTheListsStyleAndChecksItsButtonAlone)
{
    ASSERT_EQ(list->GetShownItemCount(), 5); // the sub-folder and four pictures
    EXPECT_EQ(CheckedStyles(), "2009");
    const struct
    {
        UINT command;
        int style;
        int filmstrip;
    } cases[] = {{2012, 1, 0}, {2011, 2, 0}, {2010, 3, 0}, {2013, 4, 0}, {2015, 5, 0}, {2014, 0, 1}, {2009, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        Send(c.command);
        EXPECT_EQ(Style(), c.style);
        EXPECT_EQ(Controller().GetStyle(), c.style);
        EXPECT_EQ(Filmstrip(), c.filmstrip);
        EXPECT_EQ(CheckedStyles(), std::to_string(c.command));
        EXPECT_EQ(list->GetShownItemCount(), 5) << "listed again";
        // The view pane shows in the filmstrip only.
        EXPECT_EQ(Shown(wrapper->GetParts().viewPane->GetSafeHwnd()), c.filmstrip == 1);
    }
}

TEST_F(FolderListCommands, theListStyleAndTheFilmstripPutTheGroupingOffAndTheOtherStylesTakeItBack)
{
    EXPECT_TRUE(Controller().GetGroups().IsGrouped());
    Send(2011);
    EXPECT_EQ(Grouping(), -1);
    EXPECT_FALSE(Controller().GetGroups().IsGrouped());
    Send(2012);
    EXPECT_EQ(Grouping(), kTypeField);
    EXPECT_TRUE(Controller().GetGroups().IsGrouped());
    Send(2014);
    EXPECT_EQ(Grouping(), -1);
    EXPECT_FALSE(Controller().GetGroups().IsGrouped());
    Send(2009);
    EXPECT_EQ(Grouping(), kTypeField);
    EXPECT_TRUE(Controller().GetGroups().IsGrouped());
}

TEST_F(FolderListCommands, theSortDirectionsReverseTheListAndCheckTheirButton)
{
    Send(2011); // one plain list: the folder first, then the pictures by name
    EXPECT_EQ(NameAt(0), u"sub");
    EXPECT_TRUE(ListBar().IsButtonChecked(2401));
    EXPECT_FALSE(ListBar().IsButtonChecked(2402));
    Send(2402);
    EXPECT_EQ(store->GetFileListOptions().Lock()->sortReverse, 1);
    EXPECT_EQ(NameAt(0), u"sub") << "folders stay first";
    EXPECT_EQ(NameAt(1), u"p003.jpg");
    EXPECT_FALSE(ListBar().IsButtonChecked(2401));
    EXPECT_TRUE(ListBar().IsButtonChecked(2402));
    // The direction holds when the folder is listed again.
    Send(2224);
    EXPECT_EQ(NameAt(1), u"p003.jpg");
    Send(2401);
    EXPECT_EQ(NameAt(1), u"p000.jpg");
    EXPECT_TRUE(ListBar().IsButtonChecked(2401));
    EXPECT_FALSE(ListBar().IsButtonChecked(2402));
}

TEST_F(FolderListCommands, theBarTogglesHideAndShowTheListsBarsAndTheBarsMenuTicksThem)
{
    const HWND listBar = ListBar().GetSafeHwnd(), secondBar = SecondBar().GetSafeHwnd();
    ASSERT_TRUE(Shown(listBar));
    ASSERT_TRUE(Shown(secondBar));
    const HWND mainBar = browser->GetToolBar();
    ASSERT_TRUE(Shown(mainBar));
    // The bars' menu: the list's bars and the main bar ticked.
    wrapper->ShowToolBarMenu(10, 10);
    ASSERT_EQ(shownMenus.size(), 1u);
    EXPECT_NE(shownMenus[0].find("2149* 2154* 2153* 2152* 2151*"), std::string::npos) << shownMenus[0];

    Send(2153);
    EXPECT_FALSE(Shown(listBar));
    EXPECT_EQ(store->GetFileListOptions().Lock()->showFilelistToolbar, 0);
    Send(2152);
    EXPECT_FALSE(Shown(secondBar));
    EXPECT_EQ(store->GetFileListOptions().Lock()->showFilelistBottomToolbar, 0);
    Send(2154);
    EXPECT_FALSE(Shown(mainBar));
    wrapper->ShowToolBarMenu(10, 10);
    ASSERT_EQ(shownMenus.size(), 2u);
    EXPECT_NE(shownMenus[1].find("2149* 2154 2153 2152 2151*"), std::string::npos) << shownMenus[1];
    // The browser's own bars, through the list's bars' menu too.
    Send(2149);
    Send(2151);
    EXPECT_FALSE(Shown(browser->GetMenuBar()->m_hWnd));
    EXPECT_FALSE(Shown(browser->GetStatusBar()));
    wrapper->ShowToolBarMenu(10, 10);
    ASSERT_EQ(shownMenus.size(), 3u);
    EXPECT_NE(shownMenus[2].find("2149 2154 2153 2152 2151"), std::string::npos) << shownMenus[2];
    Send(2149);
    Send(2151);

    Send(2153);
    Send(2152);
    Send(2154);
    EXPECT_TRUE(Shown(listBar));
    EXPECT_TRUE(Shown(secondBar));
    EXPECT_TRUE(Shown(mainBar));
}

TEST_F(FolderListCommands, theSelectionsButtonsFollowTheSelectionAndCommandsWithoutAHandlerAreOff)
{
    list->ClearSelection();
    list->SelectionChanged();
    win::test::PumpUntilIdle();
    EXPECT_FALSE(SecondBar().IsButtonEnabled(2031));
    EXPECT_FALSE(SecondBar().IsButtonEnabled(2032));
    EXPECT_FALSE(SecondBar().IsButtonEnabled(2042)) << "no slide show in this browser";
    list->SetItemSelected(1, true);
    list->SetFocusIndex(1);
    list->SelectionChanged();
    win::test::PumpUntilIdle();
    EXPECT_TRUE(SecondBar().IsButtonEnabled(2031));
    EXPECT_TRUE(SecondBar().IsButtonEnabled(2032));
    list->SetItemSelected(2, true);
    list->SelectionChanged();
    win::test::PumpUntilIdle();
    EXPECT_TRUE(SecondBar().IsButtonEnabled(2031));
    EXPECT_FALSE(SecondBar().IsButtonEnabled(2032)) << "one at a time";
    // Rename opens the editor on the focused item's label.
    list->ClearSelection();
    list->SetItemSelected(1, true);
    list->SetFocusIndex(1);
    list->SelectionChanged();
    win::test::PumpUntilIdle();
    Send(2032);
    EXPECT_NE(list->GetEditor(), nullptr);
    list->EndRename(FALSE);
}

TEST_F(FolderListCommands, thePreviewSizesSetThePreviewModeAndCheckTheViewPanesButton)
{
    Send(2014); // the view pane shows, with its bar
    CViewPane2* pane = wrapper->GetParts().viewPane;
    ASSERT_NE(pane->GetToolBar(), nullptr);
    CBCGPToolBar& bar = *pane->GetToolBar();
    EXPECT_TRUE(bar.IsButtonChecked(2120)) << "fitted at first";
    const struct
    {
        UINT command;
        int mode;
    } cases[] = {{2121, 0}, {2122, 1}, {2123, 2}, {2124, 3}, {2120, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        Send(c.command);
        EXPECT_EQ(store->GetBrowserOptions().Lock()->previewMode, c.mode);
        for (const UINT button : {2120u, 2121u, 2122u})
            EXPECT_EQ(bar.IsButtonChecked(static_cast<int>(button)) != 0, button == c.command) << button;
    }
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
    {
        Send(2121);
        list->SetItemSelected(1, true);
        list->SetFocusIndex(1);
        list->SelectionChanged();
        win::test::PumpUntilIdle();
        win::test::SavePng(win::test::RenderWindow(Frame()), std::string(keep) + "/browser-filmstrip.png");
        Send(2012);
        win::test::SavePng(win::test::RenderWindow(Frame()), std::string(keep) + "/browser-details.png");
    }
}

TEST_F(FolderListCommands, filesDroppedFromAnotherProgramAreCopiedIntoTheFolderShownOrMovedIntoAFolderUnderThePoint)
{
    ScratchFolder elsewhere;
    ASSERT_TRUE(MakePictures(elsewhere, "x", 2, "-size 64x48 xc:'rgb(20,60,220)' -quality 95"));
    std::filesystem::copy_file(folder.Path("p000.jpg"), elsewhere.Path("p000.jpg"));
    const std::vector<std::u16string> dropped{W(elsewhere.Path("x000.jpg")), W(elsewhere.Path("x001.jpg")),
                                              W(elsewhere.Path("p000.jpg"))};
    const HWND listWindow = list->GetSafeHwnd();
    RECT client{};
    GetClientRect(listWindow, &client);
    const POINT empty{client.right - 20, client.bottom - 20};
    ASSERT_EQ(list->GetShownItemCount(), 5);

    // Copied beside the pictures shown, a taken name made free (the stored
    // answer to a name already there: numbered names); listed at once.
    store->GetMoveCopyOptions().Lock()->collideAction = 1;
    EXPECT_EQ(win::test::DropFromDesktop(listWindow, empty, dropped), static_cast<DWORD>(DROPEFFECT_COPY));
    win::test::PumpUntilIdle();
    for (const char* name : {"x000.jpg", "x001.jpg"})
        EXPECT_TRUE(std::filesystem::exists(folder.Path(name))) << name;
    int p000s = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder.path))
        if (file.path().filename().string().rfind("p000", 0) == 0)
            ++p000s;
    EXPECT_EQ(p000s, 2) << "the taken name made free";
    EXPECT_TRUE(std::filesystem::exists(elsewhere.Path("x000.jpg"))) << "a copy leaves the original";
    EXPECT_EQ(list->GetShownItemCount(), 8);

    // Moved into the sub-folder under the point: gone from where it was.
    ASSERT_EQ(NameAt(0), u"sub");
    const CPoint onFolder = list->GetPictureCentre(0);
    EXPECT_EQ(win::test::DropFromDesktop(listWindow, POINT{onFolder.x, onFolder.y}, {W(elsewhere.Path("x001.jpg"))},
                                         DROPEFFECT_MOVE),
              static_cast<DWORD>(DROPEFFECT_MOVE));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(folder.Path("sub/x001.jpg")));
    EXPECT_FALSE(std::filesystem::exists(elsewhere.Path("x001.jpg")));
    EXPECT_EQ(list->GetShownItemCount(), 8) << "the folder shown did not change";

    // Text alone is refused.
    EXPECT_EQ(win::test::DropFromDesktop(listWindow, empty, {}), static_cast<DWORD>(DROPEFFECT_NONE));
}

TEST_F(FolderListCommands, aDragLeavingTheListOffersTheSelectedFilesToOtherProgramsAndAMoveLeavesTheFolder)
{
    Send(2011); // one plain list: the folder, then p000 to p003
    ASSERT_EQ(NameAt(1), u"p000.jpg");
    ScratchFolder elsewhere;
    std::vector<win::DragOffer> offers;
    DWORD answer = DROPEFFECT_COPY;
    win::DragAnswerer previous = win::SetDragAnswerer([&](const win::DragOffer& offer) {
        offers.push_back(offer);
        // The other program takes the file, as a move takes it.
        if (answer == DROPEFFECT_MOVE)
            std::filesystem::rename(folder.Path("p000.jpg"), elsewhere.Path("p000.jpg"));
        return answer;
    });
    // Presses item 1, moves 10 pixels (a drag starts past 5), then leaves the list.
    auto dragOut = [&] {
        CRect item;
        list->GetRowRect(1, item, TRUE);
        const CPoint press = item.CenterPoint();
        PostMessageW(list->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-40, press.y));
        SendMessageW(list->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        SendMessageW(list->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 10, press.y));
        SendMessageW(list->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(press.x + 10, press.y));
        win::test::PumpUntilIdle();
    };
    dragOut();
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].source, list->GetSafeHwnd());
    EXPECT_EQ(offers[0].allowedEffects, static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK));
    EXPECT_NE(std::find(offers[0].formats.begin(), offers[0].formats.end(), "text/uri-list"), offers[0].formats.end());
    EXPECT_EQ(offers[0].uriList, "file://" + folder.Path("p000.jpg") + "\r\n");
    EXPECT_EQ(list->GetShownItemCount(), 5) << "a copy leaves the list as it was";

    answer = DROPEFFECT_MOVE;
    dragOut();
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(list->GetShownItemCount(), 4) << "the moved file left the folder";
    EXPECT_EQ(NameAt(1), u"p001.jpg");
    win::SetDragAnswerer(previous);
}

TEST_F(FolderListCommands, theListsOwnDragDroppedOnAFolderItemMovesTheFilesIntoIt)
{
    Send(2011); // one plain list: the folder, then p000 to p003
    ASSERT_EQ(NameAt(0), u"sub");
    ASSERT_EQ(NameAt(1), u"p000.jpg");
    CRect subRow, item;
    list->GetRowRect(0, subRow, TRUE);
    list->GetRowRect(1, item, TRUE);
    const CPoint press = item.CenterPoint(), onSub = subRow.CenterPoint();
    std::vector<DWORD> over;
    DWORD dropped = DROPEFFECT_NONE;
    win::DragAnswerer previous = win::SetDragAnswerer([&](const win::DragOffer& offer) {
        // By the press nothing takes it (its folder holds it); over the sub-folder, a move.
        over.push_back(win::test::DragDataOverFromDesktop(list->GetSafeHwnd(), POINT{press.x + 2, press.y},
                                                          offer.data, MK_LBUTTON, offer.allowedEffects));
        over.push_back(win::test::DragDataOverFromDesktop(list->GetSafeHwnd(), POINT{onSub.x, onSub.y}, offer.data,
                                                          MK_LBUTTON, offer.allowedEffects));
        dropped = win::test::DropDataFromDesktop(list->GetSafeHwnd(), POINT{onSub.x, onSub.y}, offer.data,
                                                 MK_LBUTTON, offer.allowedEffects);
        return dropped;
    });
    SendMessageW(list->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    SendMessageW(list->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 10, press.y));
    win::SetDragAnswerer(previous);
    win::test::PumpUntilIdle();
    EXPECT_EQ(over, (std::vector<DWORD>{DROPEFFECT_NONE, DROPEFFECT_MOVE}));
    EXPECT_EQ(dropped, static_cast<DWORD>(DROPEFFECT_MOVE));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("sub/p000.jpg")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("p000.jpg")));
    EXPECT_EQ(NameAt(1), u"p001.jpg") << "the moved file left the list";
}

TEST_F(FolderListCommands, theFolderUnderFilesDraggedInIsHighlightedUntilThePointLeavesItOrTheDragLeavesOrEnds)
{
    ScratchFolder elsewhere;
    ASSERT_TRUE(MakePictures(elsewhere, "x", 1, "-size 64x48 xc:'rgb(20,60,220)' -quality 95"));
    const std::vector<std::u16string> dragged{W(elsewhere.Path("x000.jpg"))};
    const HWND listWindow = list->GetSafeHwnd();
    ASSERT_EQ(NameAt(0), u"sub");
    const CPoint onFolder = list->GetPictureCentre(0);
    CPoint at = onFolder;
    int folderRow = -1, kind = 0, part = 0;
    list->CGroupingListCtrl::HitTest(at, folderRow, kind, part, FALSE);
    ASSERT_GE(folderRow, 0);
    const CPoint onPicture = list->GetPictureCentre(folderRow + 1);
    at = onPicture;
    int pictureRow = -1;
    list->CGroupingListCtrl::HitTest(at, pictureRow, kind, part, FALSE);
    ASSERT_NE(pictureRow, folderRow) << "a picture, not the folder";
    ASSERT_EQ(kind, kRowItem);
    auto lit = [&] {
        std::vector<int> rows;
        for (int r = 0; r < list->m_rowCount; ++r)
            if (list->m_rows[r].state & GLIS_DROPHILITED)
                rows.push_back(r);
        return rows;
    };
    const win::test::Image before = win::test::RenderWindow(listWindow);

    EXPECT_EQ(win::test::DragOverFromDesktop(listWindow, POINT{onFolder.x, onFolder.y}, dragged),
              static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(lit(), std::vector<int>{folderRow});
    win::test::PumpUntilIdle();
    const win::test::Image over = win::test::RenderWindow(listWindow);
    int changed = 0;
    for (int y = 0; y < over.height; ++y)
        for (int x = 0; x < over.width; ++x)
            changed += over.At(x, y) != before.At(x, y);
    EXPECT_GT(changed, 0) << "the highlighted folder is painted so";

    // Over a picture nothing is highlighted (the files would go to the folder shown).
    win::test::DragOverFromDesktop(listWindow, POINT{onPicture.x, onPicture.y}, dragged);
    EXPECT_TRUE(lit().empty());
    win::test::DragOverFromDesktop(listWindow, POINT{onFolder.x, onFolder.y}, dragged);
    EXPECT_EQ(lit(), std::vector<int>{folderRow});
    // The drag leaves the list.
    win::test::DragLeaveFromDesktop(listWindow);
    EXPECT_TRUE(lit().empty());
    // A drop on the folder ends the drag.
    EXPECT_EQ(win::test::DropFromDesktop(listWindow, POINT{onFolder.x, onFolder.y}, dragged),
              static_cast<DWORD>(DROPEFFECT_COPY));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(folder.Path("sub/x000.jpg")));
    EXPECT_TRUE(lit().empty());
}

// The effect files dragged over the list take, by where they come from,
// the keys and what is under the point: a move on the same volume, a copy
// from another one (a mount of its own in the mount table), Ctrl a copy,
// Shift a move, Ctrl+Shift and Alt a link; a folder into its own sub-folder
// only a link, files onto the folder holding them and a folder onto itself
// nothing. A drop with the right button asks with the chosen effect as the
// menu's default item.
TEST_F(FolderListCommands, filesDraggedInTakeTheEffectOfTheirVolumeTheKeysAndTheTarget)
{
    ScratchFolder elsewhere, card;
    ASSERT_TRUE(MakePictures(elsewhere, "x", 1, "-size 64x48 xc:'rgb(20,60,220)' -quality 95"));
    ASSERT_TRUE(MakePictures(card, "c", 1, "-size 64x48 xc:'rgb(20,160,20)' -quality 95"));
    // The card is a volume of its own; everything else lies on the root's.
    std::ofstream(elsewhere.Path("mountinfo")) << "21 1 253:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                                               << "40 21 8:17 / " << card.path
                                               << " rw,nosuid shared:9 - vfat /dev/sdb1 rw\n";
    win32::SetMountTableFileForTests(elsewhere.Path("mountinfo"));
    struct Restore
    {
        ~Restore() { win32::SetMountTableFileForTests(""); }
    } restore;
    const HWND listWindow = list->GetSafeHwnd();
    ASSERT_EQ(NameAt(0), u"sub");
    const CPoint sub = list->GetPictureCentre(0);
    RECT client{};
    GetClientRect(listWindow, &client);
    const POINT onSub{sub.x, sub.y}, empty{client.right - 40, client.bottom - 40};
    const std::u16string here = W(elsewhere.Path("x000.jpg")), there = W(card.Path("c000.jpg"));
    constexpr DWORD kCopyMove = DROPEFFECT_COPY | DROPEFFECT_MOVE, kAll = kCopyMove | DROPEFFECT_LINK;
    struct Case
    {
        const char* what;
        std::vector<std::u16string> files;
        POINT at;
        DWORD keys;
        DWORD offered;
        DWORD effect;
    };
    const Case cases[] = {
        {"the same volume: a move", {here}, onSub, 0, kCopyMove, DROPEFFECT_MOVE},
        {"another volume: a copy", {there}, onSub, 0, kCopyMove, DROPEFFECT_COPY},
        {"one of them on another volume: a copy", {here, there}, onSub, 0, kCopyMove, DROPEFFECT_COPY},
        {"the folder shown takes them alike", {here}, empty, 0, kCopyMove, DROPEFFECT_MOVE},
        {"Ctrl: a copy", {here}, onSub, MK_CONTROL, kCopyMove, DROPEFFECT_COPY},
        {"Shift from another volume: a move", {there}, onSub, MK_SHIFT, kCopyMove, DROPEFFECT_MOVE},
        {"Ctrl+Shift: a link", {here}, onSub, MK_CONTROL | MK_SHIFT, kAll, DROPEFFECT_LINK},
        {"Ctrl+Shift without a link offered: the volume's move", {here}, onSub, MK_CONTROL | MK_SHIFT, kCopyMove,
         DROPEFFECT_MOVE},
        {"Alt: a link", {there}, onSub, MK_ALT, kAll, DROPEFFECT_LINK},
        {"only a copy offered", {here}, onSub, 0, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {"the folder shown into its own sub-folder: a link", {W(folder.path)}, onSub, 0, kAll, DROPEFFECT_LINK},
        {"... and nothing without a link offered", {W(folder.path)}, onSub, 0, kCopyMove, DROPEFFECT_NONE},
        {"a picture onto the folder holding it: nothing", {W(folder.Path("p000.jpg"))}, empty, 0, kAll,
         DROPEFFECT_NONE},
        {"the sub-folder onto itself: nothing", {W(folder.Path("sub"))}, onSub, 0, kAll, DROPEFFECT_NONE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        win::DragData data;
        data.files = c.files;
        EXPECT_EQ(win::test::DragDataOverFromDesktop(listWindow, c.at, data, MK_LBUTTON | c.keys, c.offered),
                  c.effect);
        win::test::DragLeaveFromDesktop(listWindow);
    }

    // The right button: the menu offers what the folder takes, the volume's
    // effect as its default; cancelled, nothing moves.
    struct Seen
    {
        std::vector<UINT> commands;
        UINT defaultCommand = 0;
    };
    std::vector<Seen> seen;
    const win::PopupMenuAnswerer previous = win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        // The first menu as it shows over the list, kept to look at.
        if (seen.empty() && r.popup)
            EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(r.popup), lumiotest::ArtifactPath("browse-drop-menu.png")));
        Seen m;
        for (int i = 0; i < GetMenuItemCount(r.menu); ++i)
            if (const UINT id = GetMenuItemID(r.menu, i); id != 0 && id != static_cast<UINT>(-1))
            {
                m.commands.push_back(id);
                MENUITEMINFOW info{};
                info.cbSize = sizeof(info);
                info.fMask = MIIM_STATE;
                if (GetMenuItemInfoW(r.menu, static_cast<UINT>(i), /*byPosition=*/TRUE, &info) &&
                    (info.fState & MFS_DEFAULT))
                    m.defaultCommand = id;
            }
        seen.push_back(m);
        return 2130; // Cancel
    });
    for (const std::u16string& file : {here, there})
    {
        win::DragData data;
        data.files = {file};
        EXPECT_EQ(win::test::DropDataFromDesktop(listWindow, onSub, data, MK_RBUTTON, kAll),
                  static_cast<DWORD>(DROPEFFECT_NONE));
    }
    win::SetPopupMenuAnswerer(previous);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].commands, (std::vector<UINT>{2127, 2128, 2129, 2130}));
    EXPECT_EQ(seen[0].defaultCommand, 2127u) << "the same volume: Move Here";
    EXPECT_EQ(seen[1].defaultCommand, 2128u) << "another volume: Copy Here";
    EXPECT_TRUE(std::filesystem::exists(elsewhere.Path("x000.jpg")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("sub/x000.jpg")));
}

TEST_F(FolderListCommands, theListsOwnDropPasteDeleteAndRenameAreNotReportedByTheBrowsersFolderWatch)
{
    ASSERT_TRUE(browser->IsWatchingFolder(W(folder.path)));
    Send(2011); // one plain list: the folder, then the pictures
    {
        auto held = store->GetFileOperationOptions().Lock();
        held->confirmDelete = 0;
        held->useRecycleBin = 0;
    }
    ScratchFolder elsewhere;
    ASSERT_TRUE(MakePictures(elsewhere, "x", 2, "-size 64x48 xc:'rgb(20,60,220)' -quality 95"));
    RECT client{};
    GetClientRect(list->GetSafeHwnd(), &client);

    // A drop from another program, a paste, a deletion and a rename.
    EXPECT_EQ(win::test::DropFromDesktop(list->GetSafeHwnd(), POINT{client.right - 20, client.bottom - 20},
                                         {W(elsewhere.Path("x000.jpg"))}),
              static_cast<DWORD>(DROPEFFECT_COPY));
    win::test::PumpUntilIdle();
    ASSERT_TRUE(OpenClipboard(Frame()));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_HDROP, win::MakeFileListBlock({W(elsewhere.Path("x001.jpg"))})), nullptr);
    CloseClipboard();
    Send(2105);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("x001.jpg"))) << "pasted";
    ASSERT_EQ(NameAt(1), u"p000.jpg");
    list->ClearSelection();
    list->SetItemSelected(1, true);
    list->SetFocusIndex(1);
    list->SelectionChanged();
    Send(2031);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("p000.jpg"))) << "deleted";
    ASSERT_EQ(NameAt(1), u"p001.jpg");
    EXPECT_EQ(Controller().RenameItem(1, u"renamed.jpg"), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("renamed.jpg")));
    EXPECT_TRUE(browser->IsWatchingFolder(W(folder.path))) << "watched again after each";

    // The first report the watch gives is of a change from outside.
    std::filesystem::create_directory(folder.Path("outside"));
    ASSERT_TRUE(win::test::PumpUntil([&] { return !browser->GetFolderReports().empty(); }, 60000));
    EXPECT_EQ(browser->GetFolderReports(), std::vector<std::u16string>{W(folder.path)});
    // A second after it, the folder is listed again with the new folder in it.
    EXPECT_TRUE(win::test::PumpUntil(
        [&] {
            for (int i = 0; i < list->GetShownItemCount(); ++i)
                if (NameAt(i) == u"outside")
                    return true;
            return false;
        },
        60000));
}

// By hand (real key and mouse events), as the browser's loop hands them on:
// a right click on the details view's column header opens the header's own
// menu (sub-menu 4 of the browser's menu), not the selection's; Ctrl+A
// selects every item of the list.
TEST_F(FolderListCommands, byHandTheDetailsHeaderOpensItsOwnMenuAndCtrlASelectsEveryItem)
{
    auto pump = [&] {
        for (int quiet = 0; quiet < 2;)
        {
            MSG msg;
            int handled = 0;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                ++handled;
                if (browser->TranslateKeys(&msg))
                    continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            quiet = handled ? 0 : quiet + 1;
        }
    };
    Send(2012); // details
    ASSERT_EQ(Style(), CFileListControllerBase::kStyleDetails);
    HWND header = FindWindowExW(list->GetSafeHwnd(), nullptr, u"SysHeader32", nullptr);
    ASSERT_TRUE(Shown(header));
    HMENU menus = LoadMenuW(texts, MAKEINTRESOURCEW(CFileListControllerBase::kBrowserMenu));
    ASSERT_NE(menus, nullptr);
    const std::string headerMenu = DescribeMenu(GetSubMenu(menus, CFileListControllerBase::kHeaderSubmenu));
    DestroyMenu(menus);
    Controller().SelectAll(); // a selection whose own menu the header's must not be
    shownMenus.clear();
    win::test::input::MouseClick(header, POINT{20, 8}, win::test::Button::Right);
    pump();
    ASSERT_EQ(shownMenus.size(), 1u);
    // The same commands (the shown one carries the sort direction's tick).
    auto commandsOf = [](std::string described) {
        described.erase(std::remove(described.begin(), described.end(), '*'), described.end());
        return described;
    };
    EXPECT_EQ(commandsOf(shownMenus[0]), commandsOf(headerMenu));

    Controller().SelectNone();
    pump();
    ASSERT_EQ(Controller().GetSelectedCount(), 0);
    SetFocus(list->GetSafeHwnd());
    win::test::input::KeyClick(list->GetSafeHwnd(), 'A', win::test::input::kControl);
    pump();
    EXPECT_EQ(Controller().GetSelectedCount(), 5) << "the four pictures and the folder";
}

// Another program's virtual files (a mail program's attachments): written
// into a temporary folder by the drop reader, copied into the folder shown,
// a name that would leave the temporary folder skipped, and the temporary
// folder gone once the drop is done.
TEST_F(FolderListCommands, virtualFilesDroppedFromAnotherProgramArriveInTheFolderShown)
{
    ScratchFolder temp;
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", temp.path.c_str(), 1);
    ScratchFolder made;
    ASSERT_TRUE(MakePictures(made, "m", 1));
    std::string picture;
    {
        std::ifstream in(made.Path("m000.jpg"), std::ios::binary);
        picture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A FILEGROUPDESCRIPTORW: the count, then 592-byte records with the name at byte 72.
    const std::vector<std::u16string> names{u"attached.jpg", u"..\\escaped.jpg"};
    INT32 count = INT32(names.size());
    std::string descriptors(reinterpret_cast<const char*>(&count), 4);
    for (const std::u16string& name : names)
    {
        std::string record(592, '\0');
        std::memcpy(record.data() + 72, name.data(), name.size() * 2);
        descriptors += record;
    }
    win::DragData data;
    data.Set(u"FileGroupDescriptorW", descriptors);
    data.SetIndexed(u"FileContents", 0, picture);
    data.SetIndexed(u"FileContents", 1, picture);
    RECT client{};
    GetClientRect(list->GetSafeHwnd(), &client);
    const int shown = list->GetShownItemCount();
    EXPECT_EQ(win::test::DropDataFromDesktop(list->GetSafeHwnd(), POINT{client.right - 20, client.bottom - 20}, data),
              static_cast<DWORD>(DROPEFFECT_COPY));
    win::test::PumpUntilIdle();
    std::string copied;
    {
        std::ifstream in(folder.Path("attached.jpg"), std::ios::binary);
        copied.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(copied, picture);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("escaped.jpg")));
    EXPECT_EQ(list->GetShownItemCount(), shown + 1);
    // Nothing left in the temporary folders: no "Vor-DD" folder, no escaped file.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::recursive_directory_iterator(temp.path))
        left.push_back(e.path().string());
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const std::string& p) {
        return p.find("Vor-DD") != std::string::npos || p.find("escaped") != std::string::npos;
    })) << left.size();
    saved.empty() ? ::unsetenv("TMPDIR") : ::setenv("TMPDIR", saved.c_str(), 1);
}

} // namespace folder_list_commands_test
