// The real Lumio12, started offscreen on a folder of one grey picture with
// the built LumioVT12 and Portwatch beside it: Create > Desktop Slide Show
// (offered with the program there) starts LumioVT12, whose first frame shows the browser's folder;
// Tools > Device Watcher starts Portwatch. With the help probe archive
// plug-in in its plug-in folder, the Help menu's command for it shows the
// message of a plug-in without help when the plug-in answers so (-7), and
// nothing when it answers -4, which is no such answer for an archive
// plug-in.
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"

#include <cstdlib>
#include <fstream>

namespace sibling_programs_program_test
{
using namespace shelltest;
namespace input = win::test::input;

constexpr UINT kDesktopSlideShow = 21079;
constexpr UINT kDeviceWatcher = 2413;
constexpr UINT kFirstArchiveHelp = 2821;
constexpr UINT kSlideShowMessage = 0x40B;
constexpr WPARAM kSlideShowExit = 16;

class SiblingProgramsProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_EQ(std::system(("mkdir -p '" + Path("grey") + "' && convert -size 40x30 'xc:#505050' 'PNG24:" +
                               Path("grey/a.png") + "'")
                                  .c_str()),
                  0);
        // The family's programs beside this one, as an installation holds them.
        const std::string folder = program.substr(0, program.find_last_of('/'));
        const std::string bin = std::string(LUMIO_BINARY_DIR) + "/bin/";
        for (const char* name : {"LumioVT12", "Portwatch"})
            fs::create_hard_link(bin + name, folder + "/" + name);
        fs::copy(bin + "LumioVT Themes", folder + "/LumioVT Themes", fs::copy_options::recursive);
        fs::copy_file(std::string(LUMIO_BROWSER_TEST_PLUGIN_DIR) + "/aa_help_probe.lpx",
                      folder + "/PlugIns/aa_help_probe.lpx");
        Set("LUMIO_TEST_HELP_ANSWERS", "-7,-4");
        Set("LUMIO_TEST_HELP_LOG", Path("help.txt"));
        // Frames fully opaque, so that their rendering shows the picture's own colour.
        SetDword(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\LumioVT12\\Settings", u"FrameOpacity", 100);
    }
    void TearDown() override
    {
        if (HWND slideShow = FindWindowW(u"LumioVT12", u"LumioVT12"))
        {
            PostMessageW(slideShow, kSlideShowMessage, kSlideShowExit, 0);
            EXPECT_TRUE(WaitFor([] { return !FindWindowW(u"LumioVT12", u"LumioVT12"); }, kProcessHangGuardMs));
        }
        if (FindWindowW(u"PortwatchWnd", nullptr))
        {
            const std::string folder = program.substr(0, program.find_last_of('/'));
            EXPECT_EQ(Wait(Launch(folder + "/Portwatch", {"/uninstall"})), 0);
            EXPECT_TRUE(WaitFor([] { return !FindWindowW(u"PortwatchWnd", nullptr); }, kProcessHangGuardMs));
        }
        if (pid > 0)
            Kill(pid);
        ProgramTest::TearDown();
    }
    std::vector<std::string> HelpLog() const
    {
        std::vector<std::string> lines;
        std::ifstream in(Path("help.txt"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    pid_t pid = 0;
};

TEST_F(SiblingProgramsProgram, theBrowserStartsTheDesktopSlideShowOnItsFolderAndTheDeviceWatcher)
{
    ASSERT_EQ(FindWindowW(u"LumioVT12", u"LumioVT12"), nullptr) << "another desktop slide show runs";
    pid = Launch(program, {Path("grey")});
    const HWND window = Browser(Path("grey"), pid);
    ASSERT_NE(window, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser panes 1997 2001 2002 2006") || !Running(pid); },
                        kProcessHangGuardMs));

    // Create > Desktop Slide Show, by the keyboard: offered with the
    // program beside this one (the contact sheet waits for a selection).
    ASSERT_TRUE(input::KeyClick(window, 'R', input::kAlt));
    const input::RemoteWindowInfo create = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768" && w.visible; }, kHangGuardMs);
    ASSERT_NE(create.hwnd, nullptr) << "the Create menu opens";
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser menu " + std::to_string(kDesktopSlideShow)); },
                        kHangGuardMs))
        << JournalText();
    EXPECT_EQ(LastLineStarting("browser menu " + std::to_string(kDesktopSlideShow)), "browser menu 21079 2068- 2049");
    ASSERT_TRUE(win::RenderRemoteWindow(create.hwnd, Artifact("desktop-slide-show-create-menu.png")));
    ASSERT_TRUE(input::KeyClick(create.hwnd, 'D'));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser desktop slide show "); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(LastLineStarting("browser desktop slide show "), "browser desktop slide show started " + Path("grey"));
    const HWND frame = FindWindowW(u"Frame1", u"Lumio Vitrine 1");
    ASSERT_NE(frame, nullptr);
    const std::string png = Artifact("desktop-slide-show-frame.png");
    ASSERT_TRUE(win::RenderRemoteWindow(frame, png));
    const win::test::Image shown = win::test::LoadPng(png);
    ASSERT_GT(shown.width, 0);
    EXPECT_EQ(shown.argb[static_cast<size_t>(shown.height / 2) * shown.width + shown.width / 2] & 0xFFFFFF, 0x505050u)
        << "the browser's folder's picture";

    PostMessageW(window, WM_COMMAND, kDeviceWatcher, 0);
    EXPECT_TRUE(WaitFor([] { return FindWindowW(u"PortwatchWnd", nullptr) != nullptr; }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(HasLineStarting("browser device watcher ")) << JournalText();
}

TEST_F(SiblingProgramsProgram, thePlugInHelpCommandTellsOfAPlugInWithoutHelpOnlyByItsKindsOwnAnswer)
{
    pid = Launch(program, {Path("grey")});
    const HWND window = Browser(Path("grey"), pid);
    ASSERT_NE(window, nullptr) << JournalText();
    PostMessageW(window, WM_COMMAND, kFirstArchiveHelp, 0);
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser plug-in help 2821 "); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(LastLineStarting("browser plug-in help 2821 "), "browser plug-in help 2821 -7");
    EXPECT_TRUE(WaitFor([&] { return HasLineStarting("message This plug-in has no help."); }, kProcessHangGuardMs))
        << JournalText();

    PostMessageW(window, WM_COMMAND, kFirstArchiveHelp, 0);
    ASSERT_TRUE(WaitFor([&] { return LastLineStarting("browser plug-in help 2821 ") == "browser plug-in help 2821 -4"; },
                        kProcessHangGuardMs))
        << JournalText();
    int messages = 0;
    for (const std::string& line : FileJournal())
        messages += line.rfind("message This plug-in has no help.", 0) == 0 ? 1 : 0;
    EXPECT_EQ(messages, 1) << "-4 from an archive plug-in shows nothing";
    EXPECT_EQ(HelpLog(), (std::vector<std::string>{"help 1 1 0 -> -7", "help 1 1 0 -> -4"}));
}
} // namespace sibling_programs_program_test
