// The folder trees of three browsers of the program over one folder tree on
// disc: a folder the user opens or closes in one tree, by its button or by
// the keys, opens or closes in the other two (listed there first when it
// never was); what the program opens itself stays in its own tree.
#include "BrowseTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/UpdateCheck.h"
#include "Products/Lumio/browse/FolderPaneTreeCtrl.h"
#include "Products/Lumio/browse/FolderTree.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

namespace browsers_folder_trees_test
{
using namespace browsetest;
namespace fs = std::filesystem;

class BrowsersFolderTrees : public ::testing::Test
{
protected:
    // One browser of the program with a folder tree of its own over the
    // scratch folder (as its folder pane holds one).
    struct Frame
    {
        CBrowser* browser = nullptr;
        CWnd parent;
        std::unique_ptr<CFolderTree> model;
        std::unique_ptr<CFolderTreeCtrl> tree;
    };

    void SetUp() override
    {
        InitProcess();
        win::test::InitGui();
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        // Holiday and Archive with sub-folders, Empty without.
        for (const char* made : {"Holiday/2006", "Holiday/2007/Beach", "Archive/Scans", "Empty"})
            fs::create_directories(folder.Path(made));
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        app = std::make_unique<CLumioApp>();
        app->GetGlobalOptions().showStartupWizard = 0; // no first-run wizard over the frames
        dm = app->OpenDataManager(u"", 0);
        ASSERT_NE(dm, nullptr);
        for (size_t i = 0; i < frames.size(); ++i)
        {
            Open(frames[i], static_cast<int>(i) * 330);
            if (HasFatalFailure())
                return;
        }
    }
    void TearDown() override
    {
        win::test::UseRealClock();
        for (Frame& f : frames)
        {
            if (f.tree)
                f.tree->DestroyWindow();
            f.tree.reset();
            if (f.model)
            {
                f.browser->Detach(f.model.get());
                f.model->StopWorkers();
            }
            f.model.reset();
            if (f.parent.GetSafeHwnd())
                f.parent.DestroyWindow();
        }
        win::test::PumpUntilIdle();
        EndUpdateCheck(); // the frames started it: its thread ends before they go
        app.reset();      // closes the frames
    }
    void Open(Frame& f, int left)
    {
        auto made = std::make_unique<CBrowser>(store.get());
        ASSERT_TRUE(made->Create());
        ShowWindow(made->GetSafeHwnd(), SW_SHOW);
        MoveWindow(made->GetSafeHwnd(), left, 0, 320, 400, TRUE);
        f.browser = app->GetFrameRegistry().AddBrowserGroup(std::move(made));
        ASSERT_TRUE(f.parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, left, 420, 320, 400, nullptr,
                                      nullptr));
        CFolderTree::Options o;
        o.root = Entry("");
        o.dataManager = dm;
        f.model = std::make_unique<CFolderTree>(o);
        f.browser->Attach(f.model.get());
        CBaseFolderTreeCtrl::Options c;
        c.host = f.browser;
        c.model = f.model.get();
        c.owner = &f.parent;
        c.styleFlags = CFolderTreeCtrl::kPaneStyleFlags;
        f.tree = std::make_unique<CFolderTreeCtrl>(c);
        ASSERT_TRUE(f.tree->CreateTree(&f.parent, CRect(0, 0, 320, 400), 1));
        ASSERT_TRUE(win::test::PumpUntil([&] { return Item(f, "Empty") != nullptr; }));
    }
    DirEntryRefCountPtr Entry(const std::string& relative)
    {
        return dm->GetDirEntry(W(relative.empty() ? folder.path : folder.Path(relative)).c_str());
    }
    HTREEITEM Item(Frame& f, const std::string& relative) { return f.tree->FindItemOfEntry(Entry(relative)); }
    bool IsOpen(Frame& f, const std::string& relative)
    {
        HTREEITEM item = Item(f, relative);
        return item && (f.tree->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
    }
    // Which of the three trees show the folder open, as "101".
    std::string Opened(const std::string& relative)
    {
        std::string out;
        for (Frame& f : frames)
            out += IsOpen(f, relative) ? '1' : '0';
        return out;
    }
    bool WaitUntilOpened(const std::string& relative, const std::string& wanted)
    {
        return win::test::PumpUntil([&] { return Opened(relative) == wanted; });
    }
    // A click on the item's expand button, as the user makes it.
    void ClickButton(Frame& f, const std::string& relative)
    {
        HTREEITEM item = Item(f, relative);
        ASSERT_NE(item, nullptr) << relative;
        RECT label{};
        ASSERT_TRUE(f.tree->GetItemRect(item, &label, TRUE));
        const int y = (label.top + label.bottom) / 2;
        for (int x = label.left - 1; x > 0; --x)
        {
            TVHITTESTINFO hit{};
            hit.pt = POINT{x, y};
            if (f.tree->HitTest(&hit) == item && (hit.flags & TVHT_ONITEMBUTTON))
            {
                win::test::Click(win::test::ScreenPoint(f.tree->GetSafeHwnd(), x, y));
                win::test::PumpUntilIdle();
                // The next click is no double click.
                win::test::AdvanceClock(GetDoubleClickTime() + 1);
                return;
            }
        }
        FAIL() << "no button left of " << relative;
    }
    void Key(Frame& f, const std::string& relative, int vk)
    {
        ::SetActiveWindow(f.parent.GetSafeHwnd());
        f.tree->SetFocus();
        f.tree->SelectItem(Item(f, relative));
        win::test::PumpUntilIdle();
        win::test::KeyDown(vk);
        win::test::KeyUp(vk);
        win::test::PumpUntilIdle();
    }

    PrivateRegistry registry;
    ProgramTexts texts;
    ScratchFolder folder;
    std::unique_ptr<COptions> store;
    std::unique_ptr<CLumioApp> app;
    CDataManager* dm = nullptr;
    std::array<Frame, 3> frames;
};

TEST_F(BrowsersFolderTrees, aFolderTheUserOpensOrClosesInOneTreeDoesTheSameInTheOthers)
{
    win::test::UseTestClock();
    struct Step
    {
        const char* what;
        int frame;
        const char* folder;
        int key; // 0: a click on its button
        const char* opened;
    };
    const Step steps[] = {
        // Never listed anywhere: each tree lists it first.
        {"clicked open in the first", 0, "Holiday", 0, "111"},
        {"clicked closed in the second", 1, "Holiday", 0, "000"},
        // Listed by now: opened at once in every tree.
        {"clicked open again in the third", 2, "Holiday", 0, "111"},
        {"a folder below, opened in the second", 1, "Holiday/2007", 0, "111"},
        {"opened by the Right key in the third", 2, "Archive", VK_RIGHT, "111"},
        {"closed by the Left key in the first", 0, "Archive", VK_LEFT, "000"},
        {"opened by Enter in the second", 1, "Archive", VK_RETURN, "111"},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        if (s.key)
            Key(frames[s.frame], s.folder, s.key);
        else
            ClickButton(frames[s.frame], s.folder);
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(WaitUntilOpened(s.folder, s.opened)) << s.folder << " open in " << Opened(s.folder);
    }
    // Each tree shows the children of the folders it opened.
    for (Frame& f : frames)
        EXPECT_NE(Item(f, "Holiday/2007/Beach"), nullptr);
}

TEST_F(BrowsersFolderTrees, whatTheProgramOpensStaysInItsOwnTree)
{
    // The program opens folders itself (a snapshot restored, a folder made
    // visible): the other browsers' trees are left as they are.
    Frame& first = frames[0];
    first.tree->Expand(Item(first, "Archive"), TVE_EXPAND);
    ASSERT_TRUE(WaitUntilOpened("Archive", "100"));
    // A folder the user opens afterwards reaches the others behind
    // anything the first tree told them before.
    win::test::UseTestClock();
    ClickButton(frames[1], "Holiday");
    EXPECT_TRUE(WaitUntilOpened("Holiday", "111"));
    EXPECT_EQ(Opened("Archive"), "100");
}

TEST_F(BrowsersFolderTrees, aFolderOpenedInOneTreeIsLeftAloneWhereItIsOpenAlready)
{
    win::test::UseTestClock();
    // Open in the second by the program; the first's user opens it too.
    frames[1].tree->Expand(Item(frames[1], "Holiday"), TVE_EXPAND);
    ASSERT_TRUE(WaitUntilOpened("Holiday", "010"));
    ClickButton(frames[0], "Holiday");
    EXPECT_TRUE(WaitUntilOpened("Holiday", "111"));
    // A collapsed child of it stays closed in the trees that opened it.
    EXPECT_EQ(Opened("Holiday/2007"), "000");
}
} // namespace browsers_folder_trees_test
