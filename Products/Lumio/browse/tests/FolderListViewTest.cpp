// The browser's folder view: a browser window shows the pictures of the
// folder it goes to in the browser's list, their thumbnails decoded by the
// plug-in.
#include "BrowseTestSupport.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/browse/FolderListView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace folder_list_view_test {

using namespace browsetest;

TEST(BrowserFolderView, listsThePicturesOfTheFolderTheBrowserGoesTo)
{
    InitProcess();
    win::test::InitGui();
    EnsureColorSchemeTable();
    PrivateRegistry registry;
    ScratchFolder first, second;
    ASSERT_TRUE(MakePictures(first, "p", 6, "-size 64x48 xc:'rgb(200,40,30)' -quality 95"));
    std::ofstream(first.Path("notes.txt")) << "not a picture";
    ASSERT_TRUE(MakePictures(second, "q", 2, "-size 64x48 xc:'rgb(20,60,220)' -quality 95"));
    COptions store{CString(kProductKeyPath)};
    TurnOverlaysOff(store);

    InstallFolderListView();
    {
        CBrowser browser(&store);
        ASSERT_TRUE(browser.Create());
        ShowWindow(browser.GetSafeHwnd(), SW_SHOW);
        MoveWindow(browser.GetSafeHwnd(), 0, 0, 700, 500, TRUE);
        browser.Navigate(W(first.path));
        HWND listWindow = CFolderListView::FindListWindow(browser.GetSafeHwnd());
        ASSERT_NE(listWindow, nullptr);
        auto* list = static_cast<CAdvancedFileListCtrl*>(CWnd::FromHandlePermanent(listWindow));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetShownItemCount(), 6); // the text file is not listed
        RECT area{};
        GetClientRect(listWindow, &area);
        EXPECT_GT(area.right, 600);

        // Cell 0's 64 x 48 picture is red at its centre once it arrived.
        const CPoint centre = list->GetPictureCentre(0);
        auto redAt = [&](const win::test::Image& image) {
            const COLORREF c = image.At(centre.x, centre.y);
            return GetRValue(c) > 170 && GetGValue(c) < 80 && GetBValue(c) < 80;
        };
        win::test::Image image;
        EXPECT_TRUE(win::test::PumpUntil(
            [&] {
                image = win::test::RenderWindow(listWindow);
                return redAt(image);
            },
            60000));
        if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
            win::test::SavePng(win::test::RenderWindow(browser.GetSafeHwnd()), std::string(keep) + "/browser.png");

        // Another folder replaces the items.
        browser.Navigate(W(second.path));
        EXPECT_EQ(list->GetShownItemCount(), 2);
        EXPECT_TRUE(win::test::PumpUntil(
            [&] {
                const COLORREF c = win::test::RenderWindow(listWindow).At(centre.x, centre.y);
                return GetBValue(c) > 170 && GetRValue(c) < 80;
            },
            60000));
        DestroyWindow(browser.GetSafeHwnd());
    }
    SetBrowserFolderViewMaker(nullptr);
}

// A key that reaches the browser window itself (another program posted it,
// or the window held the focus) goes to its list; with a frame journal,
// each screen of the list whose pictures all show is written to its file,
// once, with the rows on screen and the focus row.
TEST(BrowserFolderView, keysOfTheBrowserWindowGoToItsListAndShownScreensAreJournalled)
{
    InitProcess();
    win::test::InitGui();
    EnsureColorSchemeTable();
    PrivateRegistry registry;
    ScratchFolder folder;
    constexpr int kPictures = 40;
    ASSERT_TRUE(MakePictures(folder, "p", kPictures));
    const std::string journal = folder.Path("journal.txt");
    const char* previous = std::getenv("LUMIO_FRAME_JOURNAL");
    const std::string kept = previous ? previous : "";
    ::setenv("LUMIO_FRAME_JOURNAL", journal.c_str(), 1);
    auto lines = [&] {
        std::vector<std::string> shown;
        std::ifstream in(journal);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("browser list shown ", 0) == 0)
                shown.push_back(line);
        return shown;
    };
    COptions store{CString(kProductKeyPath)};
    TurnOverlaysOff(store);

    InstallFolderListView();
    {
        CBrowser browser(&store);
        ASSERT_TRUE(browser.Create());
        ShowWindow(browser.GetSafeHwnd(), SW_SHOW);
        MoveWindow(browser.GetSafeHwnd(), 0, 0, 700, 500, TRUE);
        browser.Navigate(W(folder.path));
        HWND listWindow = CFolderListView::FindListWindow(browser.GetSafeHwnd());
        ASSERT_NE(listWindow, nullptr);
        auto* list = static_cast<CAdvancedFileListCtrl*>(CWnd::FromHandlePermanent(listWindow));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetShownItemCount(), kPictures);

        // The first screen is written once its pictures are there: then its
        // first cell shows the red picture, not the type icon.
        ASSERT_TRUE(win::test::PumpUntil([&] { return !lines().empty(); }, 60000));
        int first = -1, last = -1, rows = -1, focus = -2;
        ASSERT_EQ(std::sscanf(lines().front().c_str(), "browser list shown %d %d of %d focus %d", &first, &last, &rows,
                              &focus),
                  4)
            << lines().front();
        EXPECT_EQ(first, 0);
        EXPECT_GT(last, 0);
        EXPECT_LT(last, kPictures - 1); // more than a screen
        EXPECT_EQ(rows, kPictures);
        const CPoint centre = list->GetPictureCentre(0);
        const COLORREF c = win::test::RenderWindow(listWindow).At(centre.x, centre.y);
        EXPECT_TRUE(GetRValue(c) > 170 && GetGValue(c) < 80 && GetBValue(c) < 80) << std::hex << c;
        // Painted again unchanged, the screen is not written again.
        InvalidateRect(listWindow, nullptr, TRUE);
        UpdateWindow(listWindow);
        EXPECT_EQ(lines().size(), 1u);

        // End, posted to the browser window, moves the list's focus to its
        // last row and the screen to the list's end.
        PostMessageW(browser.GetSafeHwnd(), WM_KEYDOWN, VK_END, 0);
        EXPECT_TRUE(win::test::PumpUntil([&] { return list->GetFocusRow() == kPictures - 1; }, 60000))
            << "focus row " << list->GetFocusRow();
        EXPECT_EQ(GetFocus(), listWindow);
        EXPECT_TRUE(win::test::PumpUntil(
            [&] {
                const auto shown = lines();
                return shown.back() == "browser list shown " + std::to_string(list->GetFirstVisibleRow()) + " " +
                                           std::to_string(kPictures - 1) + " of " + std::to_string(kPictures) +
                                           " focus " + std::to_string(kPictures - 1);
            },
            60000))
            << lines().back();
        DestroyWindow(browser.GetSafeHwnd());
    }
    SetBrowserFolderViewMaker(nullptr);
    if (previous)
        ::setenv("LUMIO_FRAME_JOURNAL", kept.c_str(), 1);
    else
        ::unsetenv("LUMIO_FRAME_JOURNAL");
}

} // namespace folder_list_view_test

#include "Products/Lumio/browse/ViewOrderCommands.h"

namespace folder_list_view_test
{
// The filter menu's commands and the "ViewByRating" each sets, and back the
// radio item of each value (none for the category filter's mark); the ids
// the menu does not name set 0 (not rated), as the unrated item does.
TEST(TheRatingFilterCommands, setTheirValuesAndShowThemByTheirRadioItems)
{
    const struct
    {
        UINT command;
        int value;
    } cases[] = {{12077, -1}, {12080, 6}, {12081, 1}, {12082, 2}, {12083, 3}, {12084, 4}, {12085, 5},
                 {12086, 0},  {12092, 7}, {12093, 8}, {12094, 9}, {12078, 0}, {12091, 0}, {12076, -1}, {12095, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(browse::RatingFilterOfCommand(c.command), c.value) << c.command;
    for (const int value : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
    {
        const UINT command = browse::CommandOfRatingFilter(value);
        EXPECT_EQ(browse::RatingFilterOfCommand(command), value) << value;
    }
    EXPECT_EQ(browse::CommandOfRatingFilter(browse::kViewByCategoryMark), 0u);
}
} // namespace folder_list_view_test
