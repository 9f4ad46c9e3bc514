// The browse frame's cut watch, in this process, offscreen, on the test
// clock: a folder cut in the folder pane keeps its cut look while the
// clipboard still offers the folder's path, checked once a second; another
// program's text, an emptied clipboard, a copy instead or a new cut end it
// (the look gone, the watch stopped).
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "InstalledPlugIns.h"
#include "Products/Lumio/app/AppServices.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/TreeView.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/FolderTreeBar.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <functional>

namespace browser_cut_watch_test
{
using namespace shelltest;
using F = CBrowserFrame;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
constexpr UINT kCut = 2103, kCopy = 2104;

class BrowserCutWatch : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        browsertest::LoadInstalledPlugIns();
        // The desktop (the folder tree's first root) holds "pics" with the
        // sub-folders "Archive" and "Holiday", a picture in each.
        pics = root + "/home/Desktop/pics";
        fs::create_directories(pics + "/Archive");
        fs::create_directories(pics + "/Holiday");
        fs::copy_file(std::string(kSamples) + "f1-exif.jpg", pics + "/Archive/f1-exif.jpg");
        fs::copy_file(std::string(kSamples) + "f2-exif.jpg", pics + "/Holiday/f2-exif.jpg");
        InitSpecialFolders();
        InstallFolderListView();
        InstallFolderTreePane();
        InstallBrowserFrame();
    }
    void TearDown() override
    {
        win::test::UseRealClock();
        SetBrowserMaker(nullptr);
        SetBrowserPaneMaker(F::kFolders, nullptr);
        SetBrowserFolderViewMaker(nullptr);
        ShellTest::TearDown();
    }
    CFolderTreeCtrl* Tree() const
    {
        auto* pane = dynamic_cast<CFolderTreeBar*>(frame->GetPane(F::kFolders));
        CFolderTreeCtrl* tree = pane ? pane->GetTree() : nullptr;
        return tree && tree->GetSafeHwnd() ? tree : nullptr;
    }
    // The pane's tree with its caret on the folder shown.
    HTREEITEM Caret() const
    {
        CFolderTreeCtrl* tree = Tree();
        return tree ? tree->GetSelectedItem() : nullptr;
    }
    std::string TextOf(HTREEITEM item) const { return item ? N(Tree()->GetItemText(item).GetString()) : ""; }
    bool LooksCut(HTREEITEM item) const { return (Tree()->GetItemState(item, TVIS_CUT) & TVIS_CUT) != 0; }
    // The folder shown, then the pane's command for its folder.
    HTREEITEM Show(const std::string& folder)
    {
        frame->Navigate(W(folder));
        const std::string name = fs::path(folder).filename().string();
        EXPECT_TRUE(win::test::PumpUntil([&] { return Tree() && TextOf(Caret()) == name; })) << name;
        return Caret();
    }
    void Command(UINT id) { frame->GetPane(F::kFolders)->SendMessage(WM_COMMAND, id, 0); }
    // What the frame noted of the cut since the last call.
    std::vector<std::string> CutLines()
    {
        std::vector<std::string> lines;
        for (const std::string& line : Journal())
            if (line.rfind("browser cut ", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    // One tick of the watch, and all it does.
    std::vector<std::string> Tick()
    {
        CutLines();
        win::test::AdvanceClock(F::kCutWatchPeriod);
        win::test::PumpUntilIdle();
        return CutLines();
    }
    std::string pics;
    CBrowserFrame* frame = nullptr;
};

TEST_F(BrowserCutWatch, endsAFoldersCutLookWhenTheClipboardNoLongerHoldsItsPath)
{
    win::test::UseTestClock();
    frame = dynamic_cast<CBrowserFrame*>(App().CreateBrowser(W(pics + "/Holiday"), TRUE));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->IsPaneVisible(F::kFolders) != FALSE; }));
    const HTREEITEM holiday = Show(pics + "/Holiday");
    ASSERT_NE(holiday, nullptr);
    win::test::PumpUntilIdle();
    const auto putOnClipboard = [](const std::function<void()>& fill) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        fill();
        CloseClipboard();
    };
    // When the cut ends.
    enum Ends
    {
        kHolds,
        kAtTheTick,
        kAtOnce,
    };
    struct Case
    {
        const char* what;
        std::function<void()> then;
        Ends ends;
    };
    const Case cases[] = {
        {"nothing else copied", [] {}, kHolds},
        {"another program's text", [] { win::test::PutDesktopClipboardData("text/plain", "meeting notes"); },
         kAtTheTick},
        {"the same path from another program",
         [&] { win::test::PutDesktopClipboardData("text/plain", pics + "/Holiday"); }, kHolds},
        {"the clipboard emptied", [&] { putOnClipboard([] {}); }, kAtTheTick},
        {"files without a text", [&] {
             putOnClipboard([&] { SetClipboardData(CF_HDROP, win::MakeFileListBlock({W(pics + "/Holiday")})); });
         }, kAtTheTick},
        {"the folder copied instead", [&] { Command(kCopy); }, kAtOnce},
        {"a request that does not end a cut", [&] { frame->ClearStatusMessage(/*endCut=*/0, 0); }, kHolds},
    };
    bool held = false; // the case before left its cut
    for (const Case& c : cases)
    {
        CutLines();
        Command(kCut);
        ASSERT_TRUE(LooksCut(holiday)) << c.what;
        EXPECT_EQ(N(frame->GetCutClipboardText()), pics + "/Holiday") << c.what;
        // A cut still held ends first.
        EXPECT_EQ(CutLines(), held ? (std::vector<std::string>{"browser cut ends", "browser cut watched"})
                                  : (std::vector<std::string>{"browser cut watched"}))
            << c.what;
        c.then();
        const std::vector<std::string> atOnce = CutLines();
        EXPECT_EQ(atOnce, c.ends == kAtOnce ? std::vector<std::string>{"browser cut ends"} : std::vector<std::string>{})
            << c.what;
        // Less than a second: not looked at yet.
        win::test::AdvanceClock(F::kCutWatchPeriod - 1);
        win::test::PumpUntilIdle();
        EXPECT_EQ(LooksCut(holiday), c.ends != kAtOnce) << c.what;
        EXPECT_TRUE(CutLines().empty()) << c.what;
        win::test::AdvanceClock(1);
        win::test::PumpUntilIdle();
        const std::vector<std::string> tick = CutLines();
        if (c.ends == kHolds)
        {
            EXPECT_EQ(tick, (std::vector<std::string>{"browser cut holds"})) << c.what;
            EXPECT_TRUE(LooksCut(holiday)) << c.what;
            EXPECT_EQ(Tick(), (std::vector<std::string>{"browser cut holds"})) << c.what << ": every second";
        }
        else
        {
            EXPECT_EQ(tick, c.ends == kAtTheTick ? std::vector<std::string>{"browser cut ends"}
                                                 : std::vector<std::string>{})
                << c.what;
            EXPECT_FALSE(LooksCut(holiday)) << c.what;
            EXPECT_TRUE(frame->GetCutClipboardText().empty()) << c.what;
            EXPECT_TRUE(Tick().empty()) << c.what << ": the watch stopped";
        }
        held = c.ends == kHolds;
    }

    // A cut of another folder ends the first one's look at once and is the
    // one watched.
    Command(kCut);
    ASSERT_TRUE(LooksCut(holiday));
    const HTREEITEM archive = Show(pics + "/Archive");
    ASSERT_NE(archive, nullptr);
    CutLines();
    Command(kCut);
    EXPECT_TRUE(LooksCut(archive));
    EXPECT_FALSE(LooksCut(holiday));
    EXPECT_EQ(N(frame->GetCutClipboardText()), pics + "/Archive");
    EXPECT_EQ(CutLines(), (std::vector<std::string>{"browser cut ends", "browser cut watched"}));
    EXPECT_EQ(Tick(), (std::vector<std::string>{"browser cut holds"}));
    // The window goes with the watch running: nothing is left behind.
    DestroyWindow(frame->GetSafeHwnd());
    win::test::PumpUntilIdle();
}

// Pictures cut in the list (Edit > Cut) are watched as a folder's cut is: the
// folder's cut before ends (its look goes), a copy afterwards ends the
// list's.
TEST_F(BrowserCutWatch, watchesACutOfTheListsPicturesAsAFoldersCut)
{
    win::test::UseTestClock();
    frame = dynamic_cast<CBrowserFrame*>(App().CreateBrowser(W(pics + "/Holiday"), TRUE));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->IsPaneVisible(F::kFolders) != FALSE; }));
    const HTREEITEM holiday = Show(pics + "/Holiday");
    ASSERT_NE(holiday, nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == 1; }));
    Command(kCut);
    ASSERT_TRUE(LooksCut(holiday));
    CutLines();

    const std::string picture = pics + "/Holiday/f2-exif.jpg";
    SetFocus(frame->GetFolderView()->GetListWindow());
    frame->GetFolderView()->SelectPath(W(picture));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetSelectionProperties()->GetCount() == 1; }));
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, kCut, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(CutLines(), (std::vector<std::string>{"browser cut ends", "browser cut watched"}));
    EXPECT_FALSE(LooksCut(holiday)) << "the folder's cut ended";
    EXPECT_EQ(N(frame->GetCutClipboardText()), picture);
    EXPECT_EQ(Tick(), (std::vector<std::string>{"browser cut holds"}));
    // A copy of it instead: the cut ends at once, the watch stops.
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, kCopy, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(CutLines(), (std::vector<std::string>{"browser cut ends"}));
    EXPECT_TRUE(frame->GetCutClipboardText().empty());
    EXPECT_TRUE(Tick().empty());
    DestroyWindow(frame->GetSafeHwnd());
    win::test::PumpUntilIdle();
}
} // namespace browser_cut_watch_test
