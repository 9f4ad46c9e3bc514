// The real Lumio12, started offscreen on a folder of pictures on the user's
// desktop: in its folder pane the easy-select strip picks several folders,
// which the list shows together, and a plain click on one of them (or on
// the tree's caret) then makes it the one folder chosen, as the strip's
// marks and the list show.
#include "ProgramTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"

#include <algorithm>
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
    std::string pics;
    HWND strip = nullptr;
};

// The strip marks "Archive" and "Holiday" beside the folder shown; a plain
// click on Holiday's label shows Holiday and leaves its mark alone; the strip
// marks Archive again, and a plain click on Holiday, now the tree's caret,
// takes Archive's mark off once more.
TEST_F(AFolderPaneInTheProgram, aPlainClickAfterTheEasySelectStripChoosesThatFolderAlone)
{
    const pid_t pid = Launch(program, {pics});
    const HWND window = Browser(pics, pid);
    ASSERT_NE(window, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser panes") || !Running(pid); }, kProcessHangGuardMs));
    const HWND pane = win::GetRemoteDlgItem(window, kFolderPane);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(
        WaitFor([&] { return (tree = win::GetRemoteChildOfClass(pane, u"SysTreeView32")) != nullptr; }, kProcessHangGuardMs));
    LRESULT shown = 0;
    ASSERT_TRUE(WaitFor([&] { return (shown = Next(0, TVGN_CARET)) != 0 && Row(shown) >= 0; }, kProcessHangGuardMs));
    ASSERT_TRUE(input::MouseClick(tree, ButtonPoint(shown)));
    std::vector<LRESULT> children;
    ASSERT_TRUE(WaitFor([&] { return (children = Children(shown)).size() == 2 && Row(children[1]) >= 0; },
                        kProcessHangGuardMs));
    const LRESULT archive = children[0], holiday = children[1];
    strip = win::GetRemoteChildOfClass(pane, kStripClass);
    ASSERT_NE(strip, nullptr) << "no easy-select strip in the folder pane";
    RECT stripRect{}, treeRect{};
    ASSERT_TRUE(win::GetRemoteWindowRect(strip, &stripRect));
    ASSERT_TRUE(win::GetRemoteWindowRect(tree, &treeRect));
    ASSERT_EQ(stripRect.right - stripRect.left, kStripWidth);
    EXPECT_EQ(treeRect.left, stripRect.right);
    ASSERT_EQ(stripRect.top, treeRect.top) << "the strip's rows are the tree's";

    const std::string png = Artifact("folder-strip.png");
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
