// The real Lumio12, started offscreen on a folder of pictures on the user's
// desktop: in its folder pane the easy-select strip picks several folders,
// which the list shows together, and a plain click on one of them (or on
// the tree's caret) then makes it the one folder chosen, as the strip's
// marks and the list show; the menu of a right-clicked folder excludes it
// from the catalog, and the tree marks it with the excluded overlay.
#include "ProgramCatalog.h"
#include "ProgramTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"

#include <algorithm>
#include <map>
#include <vector>

namespace folder_tree_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kHarbour = "has-lens-info.jpg";
const char* const kStreet = "geodegrees_as_string.jpg";
constexpr int kFolderPane = 2001;
// The pane's easy-select strip (beside the tree, whose id it shares) and its width.
const char16_t* const kStripClass = u"LumioTreeSelector";
constexpr int kStripWidth = 20;

class AFolderPaneInTheProgram : public TreeProgramTest
{
protected:
    void SetUp() override
    {
        TreeProgramTest::SetUp();
        // "pics" on the desktop (the tree's first root) holds "Archive" and
        // "Holiday", a camera's JPEG in each.
        pics = root + "/home/Desktop/pics";
        fs::create_directories(pics + "/Archive");
        fs::create_directories(pics + "/Holiday");
        fs::copy_file(std::string(kSamples) + kHarbour, pics + "/Archive/harbour.jpg");
        fs::copy_file(std::string(kSamples) + kStreet, pics + "/Holiday/street.jpg");
    }
    // A render the test reads back: in its own folder, so that copies of the
    // test running side by side never read each other's.
    std::string Shot(const std::string& name) const { return root + "/" + name; }
    // The strip's pixels beside the item's row, as rendered now.
    std::vector<COLORREF> Mark(LRESULT item, const std::string& png) const
    {
        std::vector<COLORREF> pixels;
        if (!win::RenderRemoteWindow(strip, png))
            return pixels;
        const win::test::Image shot = win::test::LoadPng(png);
        const int top = Row(item) * RowHeight();
        for (int y = top; y < top + RowHeight() && y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                pixels.push_back(shot.At(x, y));
        return pixels;
    }
    // Red pixels of the excluded overlay (bitmap 311, a red no-entry sign)
    // in the item's row left of its label, as rendered now; -1 when the
    // tree did not render.
    int OverlayPixels(LRESULT item, const std::string& png) const
    {
        if (!win::RenderRemoteWindow(tree, png))
            return -1;
        const win::test::Image shot = win::test::LoadPng(png);
        const int top = Row(item) * RowHeight(), labelLeft = LabelPoint(item).x - 8;
        int red = 0;
        for (int y = std::max(0, top); y < top + RowHeight() && y < shot.height; ++y)
            for (int x = std::max(0, labelLeft - 24); x < labelLeft && x < shot.width; ++x)
            {
                const COLORREF c = shot.At(x, y);
                red += GetRValue(c) > 150 && GetGValue(c) < 90 && GetBValue(c) < 90;
            }
        return red;
    }
    // The tree's menu of the item (a right click on its label), once open.
    win::test::input::RemoteWindowInfo MenuOf(HWND window, LRESULT item) const
    {
        if (!input::MouseClick(tree, LabelPoint(item), win::test::Button::Right))
            return {};
        return input::WaitForRemoteWindow(window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    }
    // The program's browser on pics, its folder pane, the pane's tree
    // (`tree`) with its caret (the folder shown) opened, and pics's two
    // folders in view; holiday 0 when one of them did not come.
    struct Opened
    {
        HWND window = nullptr, pane = nullptr;
        LRESULT shown = 0, archive = 0, holiday = 0;
    };
    Opened StartOnPics(pid_t pid)
    {
        Opened at;
        at.window = Browser(pics, pid);
        if (!at.window ||
            !WaitFor([&] { return HasLineStarting("browser panes") || !Running(pid); }, kProcessHangGuardMs))
            return at;
        at.pane = win::GetRemoteDlgItem(at.window, kFolderPane);
        if (!at.pane ||
            !WaitFor([&] { return (tree = win::GetRemoteChildOfClass(at.pane, u"SysTreeView32")) != nullptr; },
                     kProcessHangGuardMs) ||
            !WaitFor([&] { return (at.shown = Next(0, TVGN_CARET)) != 0 && Row(at.shown) >= 0; }, kProcessHangGuardMs) ||
            !input::MouseClick(tree, ButtonPoint(at.shown)))
            return at;
        std::vector<LRESULT> children;
        if (WaitFor([&] { return (children = Children(at.shown)).size() == 2 && Row(children[1]) >= 0; },
                    kProcessHangGuardMs))
        {
            at.archive = children[0];
            at.holiday = children[1];
        }
        return at;
    }
    std::string pics;
    HWND strip = nullptr;
};

// A right click on Holiday opens the tree's menu; its Exclude from the
// Catalog asks the question (answered OK by a click), the folder is
// excluded and the tree draws the red overlay before its name (Archive's
// stays plain). Opened again on Holiday, the menu is shorter: Exclude and
// the separator before it are gone. After the program ended, the catalog
// keeps Holiday and its picture excluded, and not Archive.
TEST_F(AFolderPaneInTheProgram, excludesTheRightClickedFolderFromTheCatalogAndMarksIt)
{
    const pid_t pid = Launch(program, {pics});
    const Opened at = StartOnPics(pid);
    ASSERT_NE(at.holiday, 0) << JournalText();
    const HWND window = at.window;
    const LRESULT archive = at.archive, holiday = at.holiday;
    const std::string png = Shot("folder-excluded.png");
    ASSERT_EQ(OverlayPixels(holiday, png), 0) << png;

    const input::RemoteWindowInfo menu = MenuOf(window, holiday);
    ASSERT_NE(menu.hwnd, nullptr) << "no menu";
    EXPECT_TRUE(win::RenderRemoteWindow(menu.hwnd, Artifact("folder-menu.png")));
    RECT whole{};
    ASSERT_TRUE(win::GetRemoteWindowRect(menu.hwnd, &whole));
    ASSERT_TRUE(input::TypeKeys(menu.hwnd, u"g"));
    // The question (caption "Excluded folders"), answered OK by a click.
    const input::RemoteWindowInfo question = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.text == u"Excluded folders" && !w.parent; },
        kHangGuardMs);
    ASSERT_NE(question.hwnd, nullptr) << JournalText();
    const HWND ok = win::GetRemoteDlgItem(question.hwnd, IDOK);
    RECT button{};
    ASSERT_TRUE(win::GetRemoteWindowRect(ok, &button));
    ASSERT_TRUE(input::MouseClick(ok, POINT{(button.right - button.left) / 2, (button.bottom - button.top) / 2}));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser excluded 1 of 1"); }, kProcessHangGuardMs))
        << JournalText();
    int red = 0;
    EXPECT_TRUE(WaitFor([&] { return (red = OverlayPixels(holiday, png)) > 20; }, kProcessHangGuardMs))
        << red << " red pixels before Holiday in " << png;
    EXPECT_EQ(OverlayPixels(archive, png), 0) << png;
    EXPECT_TRUE(win::RenderRemoteWindow(tree, Artifact("folder-excluded.png")));

    const input::RemoteWindowInfo again = MenuOf(window, holiday);
    ASSERT_NE(again.hwnd, nullptr) << "no menu";
    EXPECT_TRUE(win::RenderRemoteWindow(again.hwnd, Artifact("folder-menu-excluded.png")));
    RECT shorter{};
    ASSERT_TRUE(win::GetRemoteWindowRect(again.hwnd, &shorter));
    EXPECT_LT(shorter.bottom - shorter.top, whole.bottom - whole.top) << "Exclude still offered";
    ASSERT_TRUE(input::KeyClick(again.hwnd, VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(again.hwnd); }, kProcessHangGuardMs));
    Kill(pid);

    std::map<std::string, bool> excluded;
    VisitProgramCatalog(App().GetCatalogFolder().c_str(), {pics + "/Holiday", pics + "/Holiday/street.jpg", pics + "/Archive"},
                        [&](const std::string& path, const DirEntryRefCountPtr& entry) {
                            EXPECT_FALSE(entry.IsNull()) << path;
                            excluded[path.substr(pics.size() + 1)] =
                                !entry.IsNull() && entry->IsExcludedFromCatalog(/*known=*/FALSE, /*useParent=*/TRUE);
                        });
    const std::map<std::string, bool> expected = {
        {"Holiday", true}, {"Holiday/street.jpg", true}, {"Archive", false}};
    EXPECT_EQ(excluded, expected);
}

// The strip marks "Archive" and "Holiday" beside the folder shown; a plain
// click on Holiday's label shows Holiday and leaves its mark alone; the strip
// marks Archive again, and a plain click on Holiday, now the tree's caret,
// takes Archive's mark off once more.
TEST_F(AFolderPaneInTheProgram, aPlainClickAfterTheEasySelectStripChoosesThatFolderAlone)
{
    const pid_t pid = Launch(program, {pics});
    const Opened at = StartOnPics(pid);
    ASSERT_NE(at.holiday, 0) << JournalText();
    const HWND window = at.window, pane = at.pane;
    const LRESULT shown = at.shown, archive = at.archive, holiday = at.holiday;
    strip = win::GetRemoteChildOfClass(pane, kStripClass);
    ASSERT_NE(strip, nullptr) << "no easy-select strip in the folder pane";
    RECT stripRect{}, treeRect{};
    ASSERT_TRUE(win::GetRemoteWindowRect(strip, &stripRect));
    ASSERT_TRUE(win::GetRemoteWindowRect(tree, &treeRect));
    ASSERT_EQ(stripRect.right - stripRect.left, kStripWidth);
    EXPECT_EQ(treeRect.left, stripRect.right);
    ASSERT_EQ(stripRect.top, treeRect.top) << "the strip's rows are the tree's";

    const std::string png = Shot("folder-strip.png");
    // Unmarked, then marked by the strip: what each row's mark looks like.
    const std::vector<COLORREF> archiveOff = Mark(archive, png), holidayOff = Mark(holiday, png);
    ASSERT_FALSE(archiveOff.empty());
    // The folder shown is the one chosen: marked.
    const std::vector<COLORREF> shownOn = Mark(shown, png);
    const auto stripClick = [&](LRESULT item) {
        return input::MouseClick(strip, POINT{kStripWidth / 2, Row(item) * RowHeight() + RowHeight() / 2});
    };
    ASSERT_TRUE(stripClick(archive));
    std::vector<COLORREF> archiveOn;
    ASSERT_TRUE(WaitFor([&] { return !(archiveOn = Mark(archive, png)).empty() && archiveOn != archiveOff; },
                        kProcessHangGuardMs))
        << "Archive unmarked in " << png;
    ASSERT_TRUE(stripClick(holiday));
    std::vector<COLORREF> holidayOn;
    ASSERT_TRUE(WaitFor([&] { return !(holidayOn = Mark(holiday, png)).empty() && holidayOn != holidayOff; },
                        kProcessHangGuardMs))
        << "Holiday unmarked in " << png;
    EXPECT_EQ(Mark(archive, png), archiveOn) << "the strip keeps the others";
    EXPECT_TRUE(win::RenderRemoteWindow(pane, Artifact("folder-strip-three.png")));
    // The three folders are listed together: pics's two folders and the
    // picture in each of them.
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(WaitFor([&] { return LastLineStarting("browser list shown").find(" of 4 ") != std::string::npos; },
                        kProcessHangGuardMs))
        << JournalText();
    const std::string browsed = LastLineStarting("browser folder ");
    // "browser folder A + B + C", in the tree's order of choosing.
    std::vector<std::string> chosen;
    for (size_t at = std::string("browser folder ").size(), plus = 0; at <= browsed.size(); at = plus + 3)
    {
        plus = std::min(browsed.find(" + ", at), browsed.size());
        chosen.push_back(browsed.substr(at, plus - at));
    }
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, (std::vector<std::string>{pics, pics + "/Archive", pics + "/Holiday"})) << browsed;
    EXPECT_TRUE(win::RenderRemoteWindow(list, Artifact("folder-strip-three-list.png")));

    struct Step
    {
        const char* what;
        bool markArchiveFirst; // the strip marks Archive again before the click
    };
    const Step steps[] = {{"Holiday among three chosen", false}, {"Holiday, the caret, with Archive", true}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.markArchiveFirst)
        {
            ASSERT_TRUE(stripClick(archive));
            ASSERT_TRUE(WaitFor([&] { return Mark(archive, png) == archiveOn; }, kProcessHangGuardMs))
                << "Archive unmarked in " << png;
            ASSERT_EQ(Next(0, TVGN_CARET), holiday);
        }
        ASSERT_TRUE(input::MouseClick(tree, LabelPoint(holiday)));
        EXPECT_NE(Browser(pics + "/Holiday", pid), nullptr) << JournalText();
        EXPECT_TRUE(WaitFor([&] { return Mark(archive, png) == archiveOff; }, kProcessHangGuardMs))
            << "Archive still marked in " << png;
        EXPECT_EQ(Mark(holiday, png), holidayOn) << png;
        EXPECT_NE(Mark(shown, png), shownOn) << "pics still marked in " << png;
        EXPECT_EQ(Next(0, TVGN_CARET), holiday);
        // Holiday's one picture alone in the list.
        EXPECT_TRUE(WaitFor([&] { return LastLineStarting("browser list shown").find(" of 1 ") != std::string::npos; },
                            kProcessHangGuardMs))
            << JournalText();
    }
    EXPECT_TRUE(win::RenderRemoteWindow(pane, Artifact("folder-strip-one.png")));
    Kill(pid);
}
} // namespace folder_tree_program_test

namespace folder_tree_program_test
{
// The search pane's controls the test uses: the quick search's "only in
// the folders below" (3787), the basic search's Add (3780) and its folder
// count (3789); the folder chooser's tree (1692).
constexpr int kScopeRestricted = 3787;
constexpr int kAddFolder = 3780;
constexpr int kFolderCount = 3789;
constexpr int kChooserTree = 1692;

// View > Panes > Search, the search kept to the folders below, Add: the
// folder chooser opens over a tree whose first root is the desktop; pics
// and then Holiday opened and picked by the mouse turn OK on, and OK lists
// Holiday in the basic search.
TEST_F(AFolderPaneInTheProgram, theBasicSearchsAddListsTheFolderPickedInTheFolderChooser)
{
    const pid_t pid = Launch(program, {pics});
    const Opened at = StartOnPics(pid);
    ASSERT_NE(at.holiday, 0) << JournalText();
    const HWND window = at.window;
    ASSERT_TRUE(input::KeyClick(window, 'V', input::kAlt));
    const input::RemoteWindowInfo view = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(view.hwnd, nullptr) << "the View menu opens";
    ASSERT_TRUE(input::TypeKeys(view.hwnd, u"p"));
    const input::RemoteWindowInfo panes = input::WaitForRemoteWindow(
        window, [&](const input::RemoteWindowInfo& w) { return w.className == u"#32768" && w.hwnd != view.hwnd; },
        kHangGuardMs);
    ASSERT_NE(panes.hwnd, nullptr) << "the Panes menu opens";
    ASSERT_TRUE(input::TypeKeys(panes.hwnd, u"s"));
    HWND restricted = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (restricted = win::GetRemoteDlgItem(window, kScopeRestricted)) || !Running(pid); },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(input::MouseClick(restricted, POINT{5, 5}));
    const input::RemoteWindowInfo add = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.id == kAddFolder && w.enabled; }, kProcessHangGuardMs);
    ASSERT_NE(add.hwnd, nullptr) << "the basic search shows its Add button";
    ASSERT_TRUE(input::MouseClick(add.hwnd, POINT{10, 6}));

    const input::RemoteWindowInfo chooser = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.text == u"Choose a Folder" && !w.parent; },
        kProcessHangGuardMs);
    ASSERT_NE(chooser.hwnd, nullptr) << JournalText();
    const HWND ok = win::GetRemoteDlgItem(chooser.hwnd, IDOK);
    ASSERT_NE(ok, nullptr);
    auto okEnabled = [&] {
        return !input::ShownRemoteWindows(window, [&](const input::RemoteWindowInfo& w) { return w.hwnd == ok && w.enabled; })
                    .empty();
    };
    EXPECT_FALSE(okEnabled()) << "OK waits for a folder";
    tree = win::GetRemoteDlgItem(chooser.hwnd, kChooserTree);
    ASSERT_NE(tree, nullptr);
    LRESULT desktop = 0;
    ASSERT_TRUE(WaitFor([&] { return (desktop = Next(0, TVGN_ROOT)) != 0 && Row(desktop) == 0; }, kProcessHangGuardMs));
    ASSERT_TRUE(input::MouseClick(tree, ButtonPoint(desktop)));
    std::vector<LRESULT> onDesktop;
    ASSERT_TRUE(WaitFor([&] { return (onDesktop = Children(desktop)).size() == 1 && Row(onDesktop[0]) > 0; },
                        kProcessHangGuardMs))
        << "pics on the desktop";
    const LRESULT picsItem = onDesktop[0];
    ASSERT_TRUE(input::MouseClick(tree, ButtonPoint(picsItem)));
    std::vector<LRESULT> inPics;
    ASSERT_TRUE(WaitFor([&] { return (inPics = Children(picsItem)).size() == 2 && Row(inPics[1]) > 0; },
                        kProcessHangGuardMs));
    ASSERT_TRUE(input::MouseClick(tree, LabelPoint(inPics[1])));
    ASSERT_TRUE(WaitFor([&] { return okEnabled() && Next(0, TVGN_CARET) == inPics[1]; }, kProcessHangGuardMs))
        << "Holiday picked, OK on";
    EXPECT_TRUE(win::RenderRemoteWindow(chooser.hwnd, Artifact("folder-chooser-program.png")));
    RECT button{};
    ASSERT_TRUE(win::GetRemoteWindowRect(ok, &button));
    ASSERT_TRUE(input::MouseClick(ok, POINT{(button.right - button.left) / 2, (button.bottom - button.top) / 2}));
    const input::RemoteWindowInfo count = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.id == kFolderCount && w.text == u"Folders (1):"; },
        kProcessHangGuardMs);
    EXPECT_NE(count.hwnd, nullptr) << "Holiday listed in the basic search\n" << JournalText();
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(chooser.hwnd); }, kProcessHangGuardMs)) << "the chooser closed";
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("folder-chooser-basic-search.png")));
    Kill(pid);
}
} // namespace folder_tree_program_test
