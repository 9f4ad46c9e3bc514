// Files dropped or pasted on one browser's list while another browser shows
// where they came from: every frame of the program hears what was done, and
// both lists show the folders as they now are.
#include "BrowseTestSupport.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/UpdateCheck.h"
#include "Products/Lumio/browse/FolderListView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace browsers_drop_test {

using namespace browsetest;

namespace
{
class BrowsersDrop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
        ASSERT_TRUE(MakePictures(from, "p", 4, "-size 64x48 xc:'rgb(200,40,30)' -quality 95"));
        ASSERT_TRUE(MakePictures(to, "q", 1, "-size 64x48 xc:'rgb(20,60,220)' -quality 95"));
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        TurnOverlaysOff(*store);
        {
            auto held = store->GetFileListOptions().Lock();
            held->flStyle = CFileListControllerBase::kStyleList;
            held->SetGroupingFieldTag(-1);
            held->SetSortFieldTag(-1);
            held->sortReverse = 0;
        }
        // The program's application object: its frames hear the broadcasts,
        // and both lists share its data manager (one entry per file).
        app = std::make_unique<CLumioApp>();
        ASSERT_NE(app->OpenDataManager(u"", 0), nullptr);
        InstallFolderListView();
        source = Open(from.path, 0);
        target = Open(to.path, 420);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(target, nullptr);
        TakeFrameJournal();
    }
    void TearDown() override
    {
        EndUpdateCheck(); // the frames started it: its thread ends before they go
        app.reset();      // closes the frames
        SetBrowserFolderViewMaker(nullptr);
    }

    CBrowser* Open(const std::string& folder, int left)
    {
        auto made = std::make_unique<CBrowser>(store.get());
        if (!made->Create())
            return nullptr;
        ShowWindow(made->GetSafeHwnd(), SW_SHOW);
        MoveWindow(made->GetSafeHwnd(), left, 0, 400, 400, TRUE);
        CBrowser* browser = app->GetFrameRegistry().AddBrowserGroup(std::move(made));
        browser->Navigate(W(folder));
        return browser;
    }
    static CAdvancedFileListCtrl* ListOf(CBrowser* browser)
    {
        return static_cast<CAdvancedFileListCtrl*>(
            CWnd::FromHandlePermanent(CFolderListView::FindListWindow(browser->GetSafeHwnd())));
    }
    // The names the browser's list shows, in order.
    static std::vector<std::string> Names(CBrowser* browser)
    {
        std::vector<std::string> names;
        CAdvancedFileListCtrl* list = ListOf(browser);
        for (int i = 0; list && i < list->GetShownItemCount(); ++i)
        {
            const std::string path = N(list->GetController()->GetItemPath(i));
            names.push_back(path.substr(path.find_last_of('/') + 1));
        }
        return names;
    }
    // The journal's lines that start with one of the prefixes.
    static std::vector<std::string> Heard(const std::vector<std::string>& prefixes)
    {
        std::vector<std::string> out;
        for (const std::u16string& line : TakeFrameJournal())
        {
            const std::string text = win32::Utf16ToUtf8(line);
            for (const std::string& prefix : prefixes)
                if (text.rfind(prefix, 0) == 0)
                    out.push_back(text);
        }
        return out;
    }
    POINT EmptySpot(CBrowser* browser)
    {
        RECT client{};
        GetClientRect(ListOf(browser)->GetSafeHwnd(), &client);
        return POINT{client.right - 20, client.bottom - 20};
    }

    PrivateRegistry registry;
    ScratchFolder from, to;
    std::unique_ptr<COptions> store;
    std::unique_ptr<CLumioApp> app;
    CBrowser* source = nullptr;
    CBrowser* target = nullptr;
};
} // namespace

TEST_F(BrowsersDrop, aMoveIsHeardAsRemovedAndAddedByEveryFrameAndBothListsFollow)
{
    ASSERT_EQ(Names(source), (std::vector<std::string>{"p000.jpg", "p001.jpg", "p002.jpg", "p003.jpg"}));
    ASSERT_EQ(Names(target), (std::vector<std::string>{"q000.jpg"}));
    const std::vector<std::u16string> dropped{W(from.Path("p000.jpg")), W(from.Path("p002.jpg"))};

    EXPECT_EQ(win::test::DropFromDesktop(ListOf(target)->GetSafeHwnd(), EmptySpot(target), dropped, DROPEFFECT_MOVE),
              static_cast<DWORD>(DROPEFFECT_MOVE));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(to.Path("p000.jpg")));
    EXPECT_FALSE(std::filesystem::exists(from.Path("p000.jpg")));

    // Both frames hear the two files leave their folder and arrive in the
    // target; the target's browser lists its folder again; each frame gets
    // its copy of the changed entries.
    EXPECT_EQ(Heard({"browser removed", "browser added", "browser rescan", "browser entries"}),
              (std::vector<std::string>{"browser removed 2", "browser removed 2", "browser added 2 0",
                                        "browser added 2 0", "browser rescan " + to.path, "browser entries 2",
                                        "browser entries 2"}));
    EXPECT_EQ(Names(source), (std::vector<std::string>{"p001.jpg", "p003.jpg"})) << "the moved files left";
    EXPECT_EQ(Names(target), (std::vector<std::string>{"p000.jpg", "p002.jpg", "q000.jpg"}));
}

TEST_F(BrowsersDrop, aCopyRemovesNothingAndTheSourceListStaysAsItWas)
{
    const std::vector<std::u16string> dropped{W(from.Path("p001.jpg"))};
    EXPECT_EQ(win::test::DropFromDesktop(ListOf(target)->GetSafeHwnd(), EmptySpot(target), dropped, DROPEFFECT_COPY),
              static_cast<DWORD>(DROPEFFECT_COPY));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Heard({"browser removed", "browser added", "browser rescan"}),
              (std::vector<std::string>{"browser added 1 0", "browser added 1 0", "browser rescan " + to.path}));
    EXPECT_EQ(Names(source), (std::vector<std::string>{"p000.jpg", "p001.jpg", "p002.jpg", "p003.jpg"}));
    EXPECT_EQ(Names(target), (std::vector<std::string>{"p001.jpg", "q000.jpg"}));
}

TEST_F(BrowsersDrop, filesDroppedOnTheFolderAnotherBrowserShowsAppearThereWithoutItsOwnRescan)
{
    // The target list shows a sub-folder; files dropped on it land in the
    // folder a third browser shows.
    std::filesystem::create_directory(to.Path("sub"));
    target->Rescan();
    CBrowser* third = Open(to.Path("sub"), 200);
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(Names(target).front(), "sub");
    ASSERT_TRUE(Names(third).empty());
    TakeFrameJournal();
    CAdvancedFileListCtrl* list = ListOf(target);
    CRect row;
    list->GetRowRect(0, row, TRUE);
    EXPECT_EQ(win::test::DropFromDesktop(list->GetSafeHwnd(), POINT{row.CenterPoint().x, row.CenterPoint().y},
                                         {W(from.Path("p003.jpg"))}, DROPEFFECT_MOVE),
              static_cast<DWORD>(DROPEFFECT_MOVE));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(to.Path("sub/p003.jpg")));
    EXPECT_EQ(Heard({"browser rescan"}), std::vector<std::string>{"browser rescan " + to.path})
        << "only the browser the drop went to lists its folders again";
    EXPECT_EQ(Names(third), std::vector<std::string>{"p003.jpg"}) << "shown as added to its folder";
    EXPECT_EQ(Names(source), (std::vector<std::string>{"p000.jpg", "p001.jpg", "p002.jpg"}));
}

TEST_F(BrowsersDrop, filesPastedIntoOneBrowsersFolderAreHeardAsAddedByEveryFrame)
{
    ASSERT_TRUE(OpenClipboard(target->GetSafeHwnd()));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_HDROP, win::MakeFileListBlock({W(from.Path("p002.jpg"))})), nullptr);
    CloseClipboard();
    SendMessageW(target->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(2105, 0), 0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(to.Path("p002.jpg")));
    EXPECT_EQ(Heard({"browser removed", "browser added", "browser rescan"}),
              (std::vector<std::string>{"browser added 1 0", "browser added 1 0", "browser rescan " + to.path}));
    EXPECT_EQ(Names(target), (std::vector<std::string>{"p002.jpg", "q000.jpg"}));
    EXPECT_EQ(Names(source).size(), 4u) << "a paste copies";
}

} // namespace browsers_drop_test
