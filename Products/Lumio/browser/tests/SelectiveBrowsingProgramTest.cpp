// The real Lumio12, started offscreen on a folder of camera JPEGs with a
// registry of its own: View > Selective Browsing (Alt+V, C) shows the
// selective browsing pane at the list's left, its folders group listing the
// folder shown, the list beside it; the same item again hides it, and the
// choice is kept for the next start ("ViewFilterMode").
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/LumioApp.h"

namespace selective_browsing_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";
constexpr int kPaneId = 112;
constexpr int kTreeId = 1000;

class SelectiveBrowsingProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("Garden"));
        for (const char* name : {"a.jpg", "b.jpg"})
            fs::copy_file(kFlower, Path(std::string("Garden/") + name));
        Set("LUMIO_TEST_HOOKS", "1");
    }
    std::string Artifact(const std::string& name) const
    {
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }
    std::string JournalText() const
    {
        std::string all;
        for (const std::string& line : FileJournal())
            all += line + "\n";
        return all;
    }
    bool ListShown() const
    {
        for (const std::string& line : FileJournal())
            if (line.rfind("browser list shown", 0) == 0)
                return true;
        return false;
    }
    HWND Start(pid_t& pid)
    {
        std::filesystem::remove(root + "/journal.txt");
        pid = Launch(program, {Path("Garden")});
        HWND window = nullptr;
        EXPECT_TRUE(WaitFor(
            [&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"Garden - Lumio")) != nullptr || !Running(pid); },
            kProcessHangGuardMs));
        return window;
    }
    void Kill(pid_t first)
    {
        const pid_t killer = Launch(program, {"/kill"});
        EXPECT_EQ(Wait(killer), 0);
        EXPECT_EQ(Wait(first), 0);
    }
    // A window of the program as it has it now (screen co-ordinates).
    input::RemoteWindowInfo Info(HWND window, HWND which)
    {
        for (const input::RemoteWindowInfo& w : input::ListRemoteWindows(window))
            if (w.hwnd == which)
                return w;
        return {};
    }
    // The pane as the program has it now.
    input::RemoteWindowInfo Pane(HWND window)
    {
        for (const input::RemoteWindowInfo& w : input::ListRemoteWindows(window))
            if (w.id == kPaneId && w.className == u"LumioSelectiveBrowsingPane")
                return w;
        return {};
    }
    std::string program;
};

TEST_F(SelectiveBrowsingProgram, showsThePaneWithTheFolderShownFromTheViewMenuAndHidesItAgain)
{
    pid_t pid = -1;
    HWND window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = win::GetRemoteChildOfClass(window, u"VorGroupingList")) != nullptr; },
                        kProcessHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return ListShown(); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_FALSE(Pane(window).visible) << "hidden until selective browsing is on";

    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, 'C'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser selective browsing on"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("selective browsing folders Garden"); }, kProcessHangGuardMs))
        << JournalText();
    input::RemoteWindowInfo pane;
    ASSERT_TRUE(WaitFor([&] { return (pane = Pane(window)).visible; }, kProcessHangGuardMs)) << JournalText();
    // At the list's left, the list beside it.
    RECT after{};
    ASSERT_TRUE(WaitFor([&] { return (after = Info(window, list).rect).left >= pane.rect.right; }, kProcessHangGuardMs))
        << after.left << " beside " << pane.rect.right;
    EXPECT_GT(pane.rect.right - pane.rect.left, 7);
    const HWND tree = win::GetRemoteDlgItem(pane.hwnd, kTreeId);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(pane.hwnd, Artifact("selective-browsing-program-pane.png")));
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("selective-browsing-program.png")));

    // Again: hidden, the list back where the pane began.
    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, 'C'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser selective browsing off"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(WaitFor([&] { return !Pane(window).visible; }, kProcessHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return (after = Info(window, list).rect).left == pane.rect.left; }, kProcessHangGuardMs))
        << after.left << " where the pane began at " << pane.rect.left;

    // On once more, kept for the next start: the pane is there at once.
    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(list, 'C'));
    ASSERT_TRUE(WaitFor([&] { return Pane(window).visible; }, kProcessHangGuardMs)) << JournalText();
    Kill(pid);
    window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return Pane(window).visible; }, kProcessHangGuardMs)) << JournalText();
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace selective_browsing_program_test
