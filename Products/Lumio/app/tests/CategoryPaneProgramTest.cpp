// The built Lumio12 on a folder: the browser docks the category pane, whose
// tree shows the catalog's headings as coloured bands (rendered to
// test-artifacts/category-pane-program.png).
#include "ShellTestSupport.h"

#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Frames.h"

#include <map>

namespace category_pane_program_test {

using namespace shelltest;

namespace
{
constexpr int kCategoriesPane = 2002;

class ACategoryPaneInTheProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Set("LUMIO_TEST_HOOKS", "1");
        program = ProgramFolder("program");
        Put("pics/note.txt", "a file");
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    }
    std::string program;
};
} // namespace

TEST_F(ACategoryPaneInTheProgram, isDockedInTheBrowserWithItsHeadings)
{
    const pid_t first = Launch(program, {Path("pics")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            return (window = FindWindowW(LUMIO_BROWSER_CLASS, W("Lumio - " + Path("pics")).c_str())) != nullptr ||
                   !Running(first);
        },
        kProcessHangGuardMs));
    ASSERT_NE(window, nullptr);
    HWND tree = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            HWND pane = win::GetRemoteDlgItem(window, kCategoriesPane);
            tree = pane ? win::GetRemoteChildOfClass(pane, u"SysTreeView32") : nullptr;
            return tree != nullptr || !Running(first);
        },
        kProcessHangGuardMs))
        << "no category tree in the pane";
    ASSERT_NE(tree, nullptr);
    WCHAR text[64] = {};
    GetWindowTextW(tree, text, 64);
    EXPECT_EQ(std::u16string(text), u"Categories");
    // Three headings (categories, ratings, special items): rows whose middle
    // stretch is one colour that is not the tree's white.
    const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/category-pane-program.png";
    int bands = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(tree, png))
                return false;
            const win::test::Image shot = win::test::LoadPng(png);
            if (shot.width < 120 || shot.height < 60)
                return false;
            bands = 0;
            bool inBand = false;
            for (int y = 0; y < shot.height; ++y)
            {
                const COLORREF c = shot.At(shot.width / 2, y);
                bool uniform = c != RGB(255, 255, 255);
                for (int x = shot.width / 2; uniform && x < shot.width - 8; x += 4)
                    uniform = shot.At(x, y) == c;
                if (uniform && !inBand)
                    ++bands;
                inBand = uniform;
            }
            return bands >= 3;
        },
        kProcessHangGuardMs))
        << bands << " bands in " << png;
    const pid_t killer = Launch(program, {"/kill"});
    EXPECT_EQ(Wait(killer), 0);
    EXPECT_NE(Wait(first), -1);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace category_pane_program_test
