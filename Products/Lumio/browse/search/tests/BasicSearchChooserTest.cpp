// The basic search's add button (3780): the folder chooser (226) opens, and
// the folder picked in its tree becomes a row of the folder list; Cancel
// adds nothing, and a folder already listed is listed once.
#include "BrowseTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/FolderTreeChooserDlg.h"
#include "Products/Lumio/browse/FolderTreeCtrl.h"
#include "Products/Lumio/browse/search/SearchPane.h"
#include "Products/Lumio/browse/tests/HostBrowserFake.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace BasicSearchChooserTest_test
{
namespace fs = std::filesystem;

// Runs its answer inside the next modal loop: the posted message is taken
// by the chooser's own loop, once the chooser is made.
class ChooserAnswerer : public CWnd
{
public:
    static constexpr UINT kAnswer = WM_APP + 72;
    // Set anew by AddThroughTheChooser before each post. It captures that call's locals by
    // reference, so it may run only while the call is still on the stack.
    std::function<void(CFolderTreeChooserDlg&)> answer;
    bool found = false;

protected:
    // Looks the chooser up as the thread's active window when the message is dispatched. If some
    // other window is active the cast gives null, the answer is skipped and found stays false,
    // which the caller reports as a failure.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kAnswer)
            return CWnd::WindowProc(message, wParam, lParam);
        HWND dialog = ::GetActiveWindow();
        if (auto* chooser = dynamic_cast<CFolderTreeChooserDlg*>(CWnd::FromHandlePermanent(dialog)))
        {
            found = true;
            answer(*chooser);
        }
        return 0;
    }
};

// Builds the search pane over scratch folders and its own options store. SetUp goes from the
// registry to the store, the host and then the windows, since each is made from the one before;
// TearDown undoes this in reverse.
class TheBasicSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsetest::InitProcess();
        win::test::InitGui();
        registry = std::make_unique<browsetest::PrivateRegistry>();
        // The desktop holds the folders the chooser shows.
        fs::create_directories(folder.Path("Desktop/Alps/2024"));
        fs::create_directories(folder.Path("Desktop/Beach"));
        const std::string config = std::getenv("XDG_CONFIG_HOME");
        fs::create_directories(config);
        // The desktop's place is read from this XDG file, so it has to be written before the data
        // manager is initialized. The stream is a temporary, closed at the end of the statement,
        // so the file is complete by then.
        std::ofstream(config + "/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << folder.Path("Desktop") << "\"\n";
        dm.Initialize();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        host = std::make_unique<browsetest::HostBrowserFake>(store.get());
        host->dataManager = &dm;
        // The parent is visible because a child window counts as visible only if its ancestors
        // are, and AddThroughTheChooser checks the Add button with IsWindowVisible.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 260, 300, nullptr, nullptr));
        basic = std::make_unique<CSearchBasicDlg>(host.get());
        ASSERT_TRUE(basic->Create(CSearchBasicDlg::kTemplate, &parent));
        basic->ShowWindow(SW_SHOW);
        // Made without WS_VISIBLE: it only receives messages, and must not become the active
        // window in place of the chooser.
        ASSERT_TRUE(answerer.CreateEx(0, nullptr, u"answerer", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The answerer captures a local of the test body, which is gone by now, so it is removed
        // before any window is destroyed.
        win::SetMessageBoxAnswerer(nullptr);
        if (basic && basic->GetSafeHwnd())
            basic->DestroyWindow();
        basic.reset();
        if (answerer.GetSafeHwnd())
            answerer.DestroyWindow();
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
        win::test::PumpUntilIdle();
        host.reset();
        store.reset();
        registry.reset();
    }
    DirEntryRefCountPtr Entry(const std::string& relative)
    {
        return dm.GetDirEntry(browsetest::W(folder.Path(relative)).c_str());
    }
    // Clicks Add; the chooser shows the folder (selected through its tree's
    // model, as a click there does) and is closed with `button`.
    bool AddThroughTheChooser(const std::string& relative, int button)
    {
        // Returns whether the tree's caret reached the folder with OK enabled. The button is
        // pressed either way, so a failed wait cannot leave the modal loop running.
        const DirEntryRefCountPtr wanted = Entry(relative);
        bool okEnabled = false;
        answerer.found = false;
        answerer.answer = [&](CFolderTreeChooserDlg& chooser)
        {
            CBaseFolderTreeCtrl* tree = chooser.GetTree();
            if (!tree || !chooser.GetModel())
            {
                chooser.EndDialog(IDCANCEL);
                return;
            }
            chooser.GetModel()->SelectEntry(wanted, /*keepSelection=*/0);
            okEnabled = win::test::PumpUntil([&] {
                HTREEITEM caret = tree->GetCaretItem();
                return caret && tree->GetItemEntry(caret) == wanted && ::IsWindowEnabled(::GetDlgItem(chooser.GetSafeHwnd(), IDOK));
            });
            // Two of the test's steps match this, and the later picture is written under the same
            // name.
            if (button == IDOK && relative == "Desktop/Alps")
            {
                const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
                fs::create_directories(artifacts);
                win::test::SavePng(win::test::RenderWindow(chooser.GetSafeHwnd()), artifacts + "folder-chooser.png");
            }
            ::SendMessageW(chooser.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(chooser.GetSafeHwnd(), button)));
        };
        // Posted before the click, not sent: BM_CLICK returns only after the chooser has closed,
        // so the answer must already be waiting in the queue for the chooser's loop.
        answerer.PostMessage(ChooserAnswerer::kAnswer);
        HWND add = ::GetDlgItem(basic->GetSafeHwnd(), CSearchBasicDlg::kAddFolder);
        EXPECT_NE(add, nullptr);
        EXPECT_TRUE(::IsWindowVisible(add));
        ::SendMessageW(add, BM_CLICK, 0, 0);
        // If no chooser opened, the posted answer is dispatched here instead, finds no chooser and
        // leaves found false. The lambda's captured locals are still alive at this point.
        win::test::PumpUntilIdle();
        EXPECT_TRUE(answerer.found) << "the chooser opened";
        return okEnabled;
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        HWND list = ::GetDlgItem(basic->GetSafeHwnd(), CSearchBasicDlg::kFolderList);
        for (int i = 0; i < int(::SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i)
        {
            // LB_GETTEXT is given no buffer size, so a row may hold at most 511 characters and the
            // terminator.
            char16_t text[512] = {};
            ::SendMessageW(list, LB_GETTEXT, i, LPARAM(text));
            rows.push_back(win32::Utf16ToUtf8(text));
        }
        return rows;
    }

    browsetest::ProgramTexts texts; // the templates and the warning
    browsetest::ScratchFolder folder;
    std::unique_ptr<browsetest::PrivateRegistry> registry;
    CDataManager dm{u"", 0};
    std::unique_ptr<COptions> store;
    std::unique_ptr<browsetest::HostBrowserFake> host;
    CWnd parent;
    std::unique_ptr<CSearchBasicDlg> basic;
    ChooserAnswerer answerer;
};

TEST_F(TheBasicSearch, addsTheFolderPickedInTheFolderChooser)
{
    EXPECT_FALSE(basic->HasChanges());
    const std::string alps = folder.Path("Desktop/Alps"), year = folder.Path("Desktop/Alps/2024");
    // The steps build on each other within one pane: rows is the whole list expected after the
    // step, not what the step added. Beach is cancelled and leaves nothing, Alps gives one row,
    // 2024 a second, and Alps again still two.
    const struct
    {
        const char* picked;
        int button;
        std::vector<std::string> rows;
        const char16_t* label;
    } steps[] = {
        {"Desktop/Beach", IDCANCEL, {}, u"Folders (0):"},
        {"Desktop/Alps", IDOK, {alps}, u"Folders (1):"},
        {"Desktop/Alps/2024", IDOK, {alps, year}, u"Folders (2):"},
        {"Desktop/Alps", IDOK, {alps, year}, u"Folders (2):"}, // listed once
    };
    std::vector<std::u16string> warned;
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        warned.push_back(box.text);
        // Answering at once keeps the box from waiting for a user.
        return IDOK;
    });
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.picked);
        EXPECT_TRUE(AddThroughTheChooser(step.picked, step.button)) << "OK on once the folder is selected";
        EXPECT_EQ(Rows(), step.rows);
        EXPECT_EQ(basic->Text(CSearchBasicDlg::kFolderLabel), step.label);
        // Changes are expected as soon as a row is: not after the cancelled Beach step, but from
        // the first Alps step on.
        EXPECT_EQ(basic->HasChanges(), !step.rows.empty());
    }
    ASSERT_EQ(basic->GetLists().GetFolders().GetCount(), 2);
    EXPECT_TRUE(basic->GetLists().GetFolders().GetAt(0)->IsSameEntry(Entry("Desktop/Alps")));
    // Only the fourth step picks a listed folder, so a count of one also shows that the other
    // three raised no box.
    EXPECT_EQ(warned.size(), 1u) << "the folder listed already is told of";
}
} // namespace BasicSearchChooserTest_test
