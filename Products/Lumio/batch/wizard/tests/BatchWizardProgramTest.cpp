// The real Lumio12, started offscreen on a folder of two camera JPEGs with
// a registry and XDG folders of its own: Tools > Batch Process (Alt+T, B) on
// the list's whole selection opens the batch wizard on its main page, whose
// preview shows the first picture; Cancel closes it.
#include "BatchWizardTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

namespace batch_wizard_program_test
{
using namespace wizardtest;
namespace input = win::test::input;

constexpr POINT kFirstCell{56, 48};

class ABatchWizardProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fs::create_directories(Path("pics"));
        // The program leaves the batch process (feature 38) off; its test turns it on.
        Set("LUMIO_TEST_FEATURES", "38");
    }
    void TearDown() override
    {
        if (pid > 0)
            Kill(pid);
        ProgramTest::TearDown();
    }
    pid_t pid = 0;
    HWND window = nullptr;
};

TEST_F(ABatchWizardProgram, opensOnTwoSelectedJpegsWithThePreviewAndClosesOnCancel)
{
    const std::string first = Path("pics/a.jpg"), second = Path("pics/b.jpg");
    ASSERT_EQ(lumiotest::PeerSystem("/usr/bin/convert -size 640x480 plasma:fractal -seed 7 -quality 90 " +
                                        Quote(first), /*quiet=*/false), 0);
    fs::copy_file(kSamples + "geodegrees_as_string.jpg", second);
    pid = Launch(program, {Path("pics")});
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr ||
                                     !Running(pid); },
                        kProcessHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser panes 1997 2001 2002 2006") || !Running(pid); },
                        kProcessHangGuardMs));
    const HWND list = window ? win::GetRemoteChildOfClass(window, u"VorGroupingList") : nullptr;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(input::KeyClick(list, 'T', input::kAlt));
    const auto menus = [&] {
        return input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    };
    ASSERT_TRUE(WaitFor([&] { return !menus().empty(); }));
    ASSERT_TRUE(input::KeyClick(menus().front().hwnd, 'B'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser batch 10576 2: " + first + " " + second); },
                        kProcessHangGuardMs))
        << JournalText();
    const std::u16string caption = W(TextOf(CBatchProcessWizard::kCaption));
    const HWND wizard =
        input::WaitForRemoteWindow(
            window, [&](const input::RemoteWindowInfo& w) { return w.className == u"#32770" && w.text == caption; },
            kProcessHangGuardMs)
            .hwnd;
    ASSERT_NE(wizard, nullptr) << JournalText();
    // The main page with its operation list, and the first picture in the preview.
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch preview "); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_NE(LastLineStarting("batch preview ").find(" of 640 480"), std::string::npos) << JournalText();
    const HWND page = win::GetRemoteDlgItem(wizard, IDC_PROPSHEET_FIRST_PAGE);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(win::GetRemoteDlgItem(page, CBatchProcessMainPage::kOperationList), nullptr);
    EXPECT_NE(win::GetRemoteDlgItem(page, CBatchViewTabManager::kViewTabManagerIdOfBatch), nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-wizard-program.png")));
    // Cancel closes it; the browser goes on.
    HWND cancel = win::GetRemoteDlgItem(wizard, IDCANCEL);
    RECT r{};
    ASSERT_TRUE(cancel && win::GetRemoteWindowRect(cancel, &r));
    ASSERT_TRUE(input::MouseClick(cancel, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(wizard); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("batch process: 0"); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(Running(pid));
}
} // namespace batch_wizard_program_test
