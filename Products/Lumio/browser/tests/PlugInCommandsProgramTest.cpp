// The real Lumio12, started offscreen on a folder of camera JPEGs with the
// probe command plug-in in the plug-in folder beside it: Tools > Plug-in
// Commands lists the probe's commands, and running "Probe the Pictures" on
// two selected pictures hands the plug-in their paths; the catalog fields
// the plug-in wrote are in the catalog the program left (read by a
// connection of the test's own); a failing command's message is shown. The
// probe pane plug-in's "Probe Pane One" from the same menu docks its pane,
// whose window the plug-in made through the program's window layer, and
// the pane hears the browser go to another folder.
#include "Products/Lumio/app/tests/CommandProbe.h"
#include "Products/Lumio/app/tests/ProgramCatalog.h"
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Common/plugins/PlugInSettings.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/PropertySheet.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/LumioApp.h"

#include <fstream>
#include <map>

namespace plug_in_commands_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
constexpr POINT kFirstCell{56, 48};
constexpr int kCellPitch = 118;

class PlugInCommandsProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fs::create_directories(Path("pics"));
        fs::copy_file(kSamples + "has-lens-info.jpg", Path("pics/a.jpg"));
        fs::copy_file(kSamples + "geodegrees_as_string.jpg", Path("pics/b.jpg"));
        fs::copy_file(kSamples + "2004-01-11-22-45-15-sep-2004-01-11-22-45-15a.jpg", Path("pics/c.jpg"));
        const std::string plugIns = program.substr(0, program.find_last_of('/')) + "/PlugIns";
        fs::copy_file(std::string(LUMIO_BROWSER_TEST_PLUGIN_DIR) + "/command_probe.lpx", plugIns + "/command_probe.lpx");
        fs::copy_file(std::string(LUMIO_BROWSER_TEST_PLUGIN_DIR) + "/pane_probe.lpx", plugIns + "/pane_probe.lpx");
        Set("LUMIO_TEST_COMMAND_REPORT", Path("report.txt"));
        Set("LUMIO_TEST_PANE_LOG", Path("panes.txt"));
    }
    void TearDown() override
    {
        if (pid > 0)
            Kill(pid);
        ProgramTest::TearDown();
    }
    std::string MenuLine(const std::string& first) const
    {
        std::string found;
        for (const std::string& line : FileJournal())
            if (line.rfind("browser menu " + first, 0) == 0)
                found = line;
        return found;
    }
    std::vector<input::RemoteWindowInfo> ShownMenus() const
    {
        return input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    }
    HWND SubMenuOf(HWND parent) const
    {
        for (const auto& menu : ShownMenus())
            if (menu.hwnd != parent)
                return menu.hwnd;
        return nullptr;
    }
    HWND Start()
    {
        pid = Launch(program, {Path("pics")});
        EXPECT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr ||
                                         !Running(pid); },
                            kProcessHangGuardMs));
        EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser panes 1997 2001 2002 2006") || !Running(pid); },
                            kProcessHangGuardMs));
        return window ? win::GetRemoteChildOfClass(window, u"VorGroupingList") : nullptr;
    }
    // Tools > Plug-in Commands, opened by the keyboard; the sub-menu.
    HWND OpenPlugInCommands(HWND list)
    {
        EXPECT_TRUE(input::KeyClick(list, 'T', input::kAlt));
        EXPECT_TRUE(WaitFor([&] { return ShownMenus().size() == 1; }, kHangGuardMs));
        const HWND tools = ShownMenus().empty() ? nullptr : ShownMenus().front().hwnd;
        EXPECT_TRUE(input::KeyClick(tools, 'G'));
        EXPECT_TRUE(WaitFor([&] { return ShownMenus().size() == 2; }, kHangGuardMs)) << JournalText();
        return SubMenuOf(tools);
    }
    pid_t pid = 0;
    HWND window = nullptr;
};

TEST_F(PlugInCommandsProgram, theToolsMenusProbeCommandRunsOnTheTwoSelectedPictures)
{
    const HWND list = Start();
    ASSERT_NE(list, nullptr) << JournalText();
    // The first and the third picture (below it: two cells a row).
    constexpr POINT kThirdCell{kFirstCell.x, kFirstCell.y + 122};
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::MouseClick(list, kThirdCell, win::test::Button::Left, input::kControl));

    const HWND commands = OpenPlugInCommands(list);
    ASSERT_NE(commands, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !MenuLine("2548").empty(); }, kHangGuardMs)) << JournalText();
    // The probe's commands offered in this menu (placement 1), enabled,
    // then the probe pane's.
    EXPECT_EQ(MenuLine("2548"), "browser menu 2548 2549 2552 2601");
    EXPECT_TRUE(win::RenderRemoteWindow(commands, Artifact("plugin-commands-menu.png")));
    ASSERT_TRUE(input::KeyClick(commands, 'P'));

    ASSERT_TRUE(WaitFor([&] { return ReadProbeReport(Path("report.txt"))["end"] == "1"; }, kProcessHangGuardMs))
        << JournalText();
    auto report = ReadProbeReport(Path("report.txt"));
    EXPECT_EQ(report["items"], "2");
    EXPECT_EQ(report["item0.path"], Path("pics/a.jpg"));
    EXPECT_EQ(report["item1.path"], Path("pics/c.jpg"));
    EXPECT_EQ(report["item0.flags"], "12");
    EXPECT_EQ(report["parent"], "1");
    EXPECT_EQ(report["decodeItem"], "0");
    EXPECT_EQ(report["saveImage"], "0");
    EXPECT_EQ(report["unratedRating"], "-13");
    EXPECT_EQ(report["setDescription"], "0");
    EXPECT_EQ(report["setRating"], "0");
    EXPECT_EQ(report["setKeywords"], "0");
    EXPECT_EQ(report["keywords.bytes"], "61 00 62 00 00");
    EXPECT_EQ(report["componentManagerSet"], "1");
    // The plug-in said it changed files: the folder is listed again.
    EXPECT_TRUE(WaitFor([&] { return HasLineStarting("browser rescan "); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(HasLineStarting("browser plug-in command 2548 on 2")) << JournalText();

    // A failing command: its message box (answered by the journal).
    const HWND again = OpenPlugInCommands(list);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(input::KeyClick(again, 'F'));
    EXPECT_TRUE(WaitFor([&] { return HasLineStarting("message An unknown error occurred in the plug-in."); },
                        kProcessHangGuardMs))
        << JournalText();

    Kill(pid);
    pid = 0;
    std::map<std::string, std::string> caption;
    std::map<std::string, int> rating;
    VisitProgramCatalog(App().GetCatalogFolder().c_str(), {Path("pics/a.jpg"), Path("pics/c.jpg")},
                        [&](const std::string& path, const DirEntryRefCountPtr& entry) {
                            CWideString text;
                            int stars = -1;
                            if (!entry.IsNull() && entry->GetCaption(text, AccessReload) && text.GetText())
                                caption[path] = N(text.GetText());
                            if (!entry.IsNull() && entry->GetRating(&stars, AccessReload))
                                rating[path] = stars;
                        });
    EXPECT_EQ(caption[Path("pics/a.jpg")], "Set by a plug-in");
    EXPECT_EQ(rating[Path("pics/a.jpg")], 3);
    EXPECT_EQ(caption[Path("pics/c.jpg")], "") << "only the first item was written";
}
TEST_F(PlugInCommandsProgram, thePanesCommandDocksThePlugInsPaneWhichHearsTheFolderChange)
{
    const HWND list = Start();
    ASSERT_NE(list, nullptr) << JournalText();
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    const HWND commands = OpenPlugInCommands(list);
    ASSERT_NE(commands, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !MenuLine("2548").empty(); }, kHangGuardMs)) << JournalText();
    // The commands, then the pane of placement 1 (the probe's second pane
    // belongs in the second group).
    EXPECT_EQ(MenuLine("2548"), "browser menu 2548 2549 2552 2601");
    EXPECT_TRUE(win::RenderRemoteWindow(commands, Artifact("plugin-commands-menu-with-pane.png")));
    ASSERT_TRUE(input::KeyClick(commands, 'O'));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser plug-in pane 2601 shown"); }, kProcessHangGuardMs))
        << JournalText();
    HWND pane = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (pane = win::GetRemoteChildOfClass(window, u"ProbePane")) != nullptr; },
                        kProcessHangGuardMs));
    // The pane fills its docking pane in the plug-in's colour.
    ASSERT_TRUE(win::RenderRemoteWindow(pane, Artifact("plugin-pane.png")));
    const win::test::Image shot = win::test::LoadPng(Artifact("plugin-pane.png"));
    EXPECT_GT(shot.width, 100);
    EXPECT_GT(shot.height, 100);
    EXPECT_EQ(shot.At(shot.width / 2, shot.height / 2), RGB(40, 120, 200));
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("plugin-pane-docked.png")));
    const auto log = [&] {
        std::ifstream in(Path("panes.txt"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_NE(log().find("0 started 1"), std::string::npos) << log();
    EXPECT_NE(log().find("0 selected 0"), std::string::npos) << log();
    EXPECT_NE(log().find("0 selectedCount 1"), std::string::npos) << "the clicked picture: " << log();
    EXPECT_EQ(log().find(" code 3"), std::string::npos);

    // Up one level: the browser shows another folder; the pane hears it.
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, VK_BACK));
    EXPECT_TRUE(WaitFor([&] { return log().find("0 code 3") != std::string::npos; }, kProcessHangGuardMs))
        << log() << JournalText();
}
// Catalog > Quarantined Files opens the quarantine list (dialog 6700 of
// the plug-in library's texts) over the browser; Cancel closes it.
TEST_F(PlugInCommandsProgram, theCatalogMenuOpensTheQuarantinedFilesList)
{
    const HWND list = Start();
    ASSERT_NE(list, nullptr) << JournalText();
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'C', input::kAlt));
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 1; }, kHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return !MenuLine("2053").empty(); }, kHangGuardMs)) << JournalText();
    EXPECT_NE((MenuLine("2053") + " ").find(" 2058 "), std::string::npos) << "enabled: " << MenuLine("2053");
    ASSERT_TRUE(input::KeyClick(ShownMenus().front().hwnd, 'Q'));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindowW(u"#32770", u"Quarantined Files")) != nullptr; },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(dialog, Artifact("plugin-quarantine-list.png")));
    ASSERT_TRUE(input::KeyClick(dialog, VK_ESCAPE));
    EXPECT_TRUE(WaitFor([&] { return HasLineStarting("browser quarantine 2"); }, kProcessHangGuardMs))
        << JournalText();
}

// Tools > Plug-in Settings opens the plug-in settings sheet over the
// browser: its six pages, the decoders found beside the program listed, the
// probe command and pane plug-ins on their pages; Cancel closes it.
TEST_F(PlugInCommandsProgram, theToolsMenuOpensThePlugInSettingsListingThePlugIns)
{
    const HWND list = Start();
    ASSERT_NE(list, nullptr) << JournalText();
    ASSERT_TRUE(input::KeyClick(list, 'T', input::kAlt));
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 1; }, kHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return !MenuLine("2050").empty(); }, kHangGuardMs)) << JournalText();
    EXPECT_NE((MenuLine("2050") + " ").find(" 2051 "), std::string::npos) << "enabled: " << MenuLine("2050");
    ASSERT_TRUE(input::KeyClick(ShownMenus().front().hwnd, 'U'));
    HWND sheet = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (sheet = FindWindowW(u"#32770", u"Plug-ins")) != nullptr; }, kProcessHangGuardMs))
        << JournalText();
    // The list of a page (made once shown) and its number of rows.
    auto rows = [&](int page) {
        HWND pageWindow = win::GetRemoteDlgItem(sheet, IDC_PROPSHEET_FIRST_PAGE + page);
        HWND pageList = pageWindow ? win::GetRemoteDlgItem(pageWindow, IDC_PLUGIN_LIST) : nullptr;
        return pageList ? static_cast<int>(SendMessageW(pageList, LVM_GETITEMCOUNT, 0, 0)) : -1;
    };
    const HWND tab = win::GetRemoteDlgItem(sheet, IDC_PROPSHEET_TAB);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 6);
    // The standard decoder and the raw decoder at least.
    EXPECT_GE(rows(0), 2);
    EXPECT_TRUE(win::RenderRemoteWindow(sheet, Artifact("plugin-settings-decoders.png")));
    constexpr int kCommandsPage = 4, kPanesPage = 5;
    SendMessageW(sheet, PSM_SETCURSEL, kCommandsPage, 0);
    EXPECT_EQ(rows(kCommandsPage), 1); // command_probe.lpx
    EXPECT_TRUE(win::RenderRemoteWindow(sheet, Artifact("plugin-settings-commands.png")));
    SendMessageW(sheet, PSM_SETCURSEL, kPanesPage, 0);
    EXPECT_EQ(rows(kPanesPage), 1); // pane_probe.lpx
    ASSERT_TRUE(input::KeyClick(sheet, VK_ESCAPE));
    EXPECT_TRUE(WaitFor([&] { return HasLineStarting("browser plug-in settings 0"); }, kProcessHangGuardMs))
        << JournalText();
}

} // namespace plug_in_commands_program_test
