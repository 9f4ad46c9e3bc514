// Opening entries in the group's viewer from the browse mode's frame, in
// this process, offscreen, on a folder of three camera JPEGs: one picture
// opens the folder's pictures at it while "ViewerViewAll" is on, itself
// alone otherwise; a selection shows exactly those; Shift opens a viewer of
// its own and the browser stays; nothing to show (text 1060) and a file gone
// (text 1433) leave the browser the shown frame with its timer 9 running.
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "Products/Lumio/app/AppServices.h"
#include "InstalledPlugIns.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Common/items/SpecialFolders.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserFrame.h"

namespace browser_view_entries_test
{
using namespace shelltest;
using F = CBrowserFrame;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kNames[] = {"f1-exif.jpg", "f2-exif.jpg", "f3-exif.jpg"};

class BrowserViewEntries : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        browsertest::LoadInstalledPlugIns();
        // The user's pictures folder, as the desktop names it: the catalog's place.
        fs::create_directories(root + "/home/Photos");
        std::ofstream(root + "/config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Photos\"\n";
        InitSpecialFolders();
        fs::create_directories(Path("pics"));
        for (const char* name : kNames)
            fs::copy_file(std::string(kSamples) + name, Path("pics/") + name);
        fs::copy_file(std::string(kSamples) + kNames[0], Path("pics/zz-gone.jpg"));
        InstallFolderListView();
        InstallBrowserFrame();
    }
    void TearDown() override
    {
        win::test::UseRealClock();
        SetBrowserMaker(nullptr);
        SetBrowserFolderViewMaker(nullptr);
        ShellTest::TearDown();
    }
    // The entries of the browser's list by file name.
    static CDirRefTable Entries(CBrowserFrame& frame, const std::vector<std::string>& names)
    {
        CDirRefTable shown = frame.GetFolderView()->GetShownEntries(), chosen;
        for (const std::string& name : names)
            for (int i = 0; i < shown.GetCount(); ++i)
                if (N(shown.GetAt(i)->GetFileName().GetText()) == name)
                    chosen.Add(shown.GetAt(i));
        return chosen;
    }
    std::string Opened(std::initializer_list<const char*> names, int at) const
    {
        std::string line = "viewer open flags 1 add 0";
        for (const char* name : names)
            line += " " + Path("pics/") + name;
        return at ? line + " at " + std::to_string(at) : line;
    }
};

TEST_F(BrowserViewEntries, opensWhatTheRequestAsksForAndStaysShownWhenNothingOpens)
{
    auto* frame = dynamic_cast<CBrowserFrame*>(App().CreateBrowser(W(Path("pics")), TRUE));
    ASSERT_NE(frame, nullptr);
    const HWND window = frame->GetSafeHwnd();
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == 4; }));
    Viewer* groupViewer = App().GetViewer(frame, /*create=*/TRUE);
    ASSERT_NE(groupViewer, nullptr);
    win::test::UseTestClock();

    struct Case
    {
        const char* what;
        std::vector<std::string> entries;
        int focus;
        int showOnly;
        int viewAll;
        bool shift;
        std::string opened;  // the journal's line of the viewer that opened them; empty: none
        bool inGroupViewer;  // the group's viewer showed them and the browser hid
        UINT text;           // the message shown; 0: none
    };
    const Case cases[] = {
        {"one picture, every picture of the folder at it", {"f2-exif.jpg"}, 0, 0, 1, false,
         Opened({"f1-exif.jpg", "f2-exif.jpg", "f3-exif.jpg", "zz-gone.jpg"}, 1), true, 0},
        {"one picture with ViewerViewAll off, alone", {"f2-exif.jpg"}, 0, 0, 0, false, Opened({"f2-exif.jpg"}, 0),
         true, 0},
        {"a selection of three, exactly those", {"f1-exif.jpg", "f3-exif.jpg", "zz-gone.jpg"}, 1, 1, 1, false,
         Opened({"f1-exif.jpg", "f3-exif.jpg", "zz-gone.jpg"}, 1), true, 0},
        {"Shift: a viewer of its own, the browser stays", {"f3-exif.jpg"}, 0, 1, 1, true, Opened({"f3-exif.jpg"}, 0),
         false, 0},
        {"nothing to show", {}, 0, 1, 1, false, "", false, F::kTextNothingToView},
        {"a file gone from the disk", {"zz-gone.jpg"}, 0, 1, 1, false, "", false, F::kTextNotViewable},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(frame->IsActive(), 1);
        ASSERT_TRUE(IsWindowVisible(window));
        frame->GetOptions()->GetViewerOptions().Lock()->viewAll = c.viewAll;
        ViewEntriesRequest request;
        request.entries = Entries(*frame, c.entries);
        ASSERT_EQ(request.entries.GetCount(), int(c.entries.size()));
        request.focus = c.focus;
        request.showOnly = c.showOnly;
        if (c.text == F::kTextNotViewable)
            fs::remove(Path("pics/zz-gone.jpg"));
        Journal();
        boxes.clear();
        const std::vector<std::u16string> before = groupViewer->GetShownFiles();
        if (c.shift)
        {
            win::test::KeyDown(VK_SHIFT);
            ASSERT_TRUE(win::test::PumpUntil([] { return GetKeyState(VK_SHIFT) < 0; }));
        }
        const BOOL opened = frame->ViewEntries(request);
        if (c.shift)
        {
            win::test::KeyUp(VK_SHIFT);
            EXPECT_TRUE(win::test::PumpUntil([] { return GetKeyState(VK_SHIFT) >= 0; }));
        }
        const std::vector<std::string> lines = Journal();
        const bool noted = std::find(lines.begin(), lines.end(), c.opened) != lines.end();
        EXPECT_EQ(opened != FALSE, !c.opened.empty());
        if (!c.opened.empty())
            EXPECT_TRUE(noted) << (lines.empty() ? std::string("(no line)") : lines.front());
        EXPECT_EQ(groupViewer->GetShownFiles() != before, c.inGroupViewer);
        if (c.text)
        {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, LoadAppString(c.text).GetString());
        }
        else
            EXPECT_TRUE(boxes.empty());
        if (c.inGroupViewer)
        {
            // The viewer took the browser's place; its Organise hands back.
            EXPECT_EQ(frame->IsActive(), 0);
            EXPECT_FALSE(IsWindowVisible(window));
            const int ticks = frame->GetTaskContextTicks();
            win::test::AdvanceClock(F::kTaskContextPeriod * 2);
            win::test::PumpUntilIdle();
            EXPECT_EQ(frame->GetTaskContextTicks(), ticks) << "timer 9 stopped while the viewer shows";
            frame->ActivateFromViewer(FALSE);
            win::test::PumpUntilIdle();
        }
        // The browser is the shown frame again (or still), its timer 9 running.
        EXPECT_EQ(frame->IsActive(), 1);
        EXPECT_TRUE(IsWindowVisible(window));
        const int ticks = frame->GetTaskContextTicks();
        win::test::AdvanceClock(F::kTaskContextPeriod);
        EXPECT_TRUE(win::test::PumpUntil([&] { return frame->GetTaskContextTicks() > ticks; }));
    }
}

// Timer 15 on the test clock: the group's viewer is made once, hidden, when
// 300 ms have passed after the start-up work; not before, and not again.
TEST_F(BrowserViewEntries, makesTheGroupsViewerAheadOnceHidden)
{
    win::test::UseTestClock();
    auto* frame = dynamic_cast<CBrowserFrame*>(App().CreateBrowser(W(Path("pics")), TRUE));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->IsPaneVisible(F::kFolders) != FALSE; }));
    win::test::PumpUntilIdle();
    Journal();
    EXPECT_EQ(App().GetViewer(frame, /*create=*/FALSE), nullptr);
    win::test::AdvanceClock(F::kViewerAheadDelay - 1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(App().GetViewer(frame, /*create=*/FALSE), nullptr) << "not before its time";
    win::test::AdvanceClock(1);
    ASSERT_TRUE(win::test::PumpUntil([&] { return App().GetViewer(frame, /*create=*/FALSE) != nullptr; }));
    Viewer* viewer = App().GetViewer(frame, /*create=*/FALSE);
    EXPECT_FALSE(IsWindowVisible(viewer->GetSafeHwnd()));
    EXPECT_TRUE(IsWindowVisible(frame->GetSafeHwnd())) << "the browser stays the shown frame";
    win::test::AdvanceClock(F::kViewerAheadDelay * 3);
    win::test::PumpUntilIdle();
    EXPECT_EQ(App().GetViewer(frame, /*create=*/FALSE), viewer);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"viewer new", "browser viewer ready hidden"}));
}

} // namespace browser_view_entries_test
