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

#include <fstream>
#include <memory>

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

} // namespace folder_list_view_test
