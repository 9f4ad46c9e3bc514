// The real Lumio12, started offscreen on a folder of camera JPEGs with a
// registry and XDG folders of its own: Tools > Rotate and Flip (Alt+T, R)
// on the list's whole selection opens the rotate wizard, whose buttons are
// clicked as a user clicks them; both pictures turn on disk as jpegtran
// turns them, with orientation 1 and their new size in the EXIF block, and
// the program reads them again; then Tools > Convert File Format (Alt+T, C)
// on the first one writes it as a PNG beside it through the convert
// wizard's pages (identify and exiftool read it). Turned in place, each
// picture keeps its original in the originals folder beside it, once: a
// second turn leaves the first original there.
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Products/Lumio/batch/raw/DevelopPresetMenu.h"

#include <cmath>

namespace batch_tools_program_test
{
using namespace tooltest;
namespace input = win::test::input;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
constexpr POINT kFirstCell{56, 48};

class BatchToolsProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fs::create_directories(Path("pics"));
    }
    void TearDown() override
    {
        if (pid > 0)
            Kill(pid);
        ProgramTest::TearDown();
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
    // The wizard of that caption once it shows.
    HWND Wizard(const std::u16string& caption)
    {
        return input::WaitForRemoteWindow(
                   window, [&](const input::RemoteWindowInfo& w) { return w.className == u"#32770" && w.text == caption; },
                   kProcessHangGuardMs)
            .hwnd;
    }
    // A control of the wizard clicked in its middle.
    bool Click(HWND wizard, int id)
    {
        HWND control = win::GetRemoteDlgItem(wizard, id);
        RECT r{};
        if (!control || !win::GetRemoteWindowRect(control, &r))
            return false;
        return input::MouseClick(control, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2});
    }
    // Tools > the item of that mnemonic (Alt+T on the list, then the key).
    bool ChooseTool(HWND list, char key)
    {
        const auto menus = [&] {
            return input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
        };
        if (!input::KeyClick(list, 'T', input::kAlt) || !WaitFor([&] { return !menus().empty(); }))
            return false;
        return input::KeyClick(menus().front().hwnd, key);
    }
    // The program started on one file: its viewer window (null when it
    // did not come), which the remote look-ups then start from.
    HWND StartViewer(const std::string& file)
    {
        pid = Launch(program, {file});
        HWND viewer = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            return (viewer = FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + file).c_str())) != nullptr || !Running(pid);
        }, kProcessHangGuardMs));
        window = viewer;
        return viewer;
    }
    // The viewer's Tools > File Tools > the item of that mnemonic.
    bool ChooseViewerFileTool(HWND viewer, char key)
    {
        const auto popups = [&] {
            return input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
        };
        if (!input::KeyClick(viewer, 'T', input::kAlt) || !WaitFor([&] { return popups().size() == 1; }, kProcessHangGuardMs))
            return false;
        const HWND tools = popups()[0].hwnd;
        if (!input::KeyClick(tools, 'T'))
            return false;
        HWND fileTools = nullptr;
        const bool shown = WaitFor([&] {
            for (const auto& w : popups())
                if (w.hwnd != tools)
                    fileTools = w.hwnd;
            return fileTools != nullptr;
        }, kProcessHangGuardMs);
        return shown && input::KeyClick(fileTools, key);
    }
    std::u16string Text(HWND wizard, int id)
    {
        HWND control = win::GetRemoteDlgItem(wizard, id);
        WCHAR text[256] = {};
        if (control)
            GetWindowTextW(control, text, 256);
        return text;
    }
    pid_t pid = 0;
    HWND window = nullptr;
};

TEST_F(BatchToolsProgram, rotatesTwoCameraJpegsAsJpegtranDoesAndConvertsOneToPngThroughTheToolsMenu)
{
    const std::string first = Path("pics/a.jpg"), second = Path("pics/b.jpg");
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BatchConvertFormatID", 0x474E50); // PNG
    fs::copy_file(kSamples + "f1-exif.jpg", first);
    fs::copy_file(kSamples + "geodegrees_as_string.jpg", second);
    // Both show as stored: orientation 1, and none.
    ASSERT_EQ(PeerText("exiftool -n -s -s -s -Orientation " + Quote(first)), "1\n");
    ASSERT_EQ(PeerText("exiftool -n -s -s -s -Orientation " + Quote(second)), "");
    for (const std::string& f : {first, second})
        ASSERT_EQ(Shell("jpegtran -rotate 90 -trim -copy all -outfile " + Quote(f + ".peer") + " " + Quote(f)), 0);
    const std::string firstOriginal = Bytes(first), secondOriginal = Bytes(second);
    const HWND list = Start();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(input::KeyClick(list, 'T', input::kAlt));
    ASSERT_TRUE(WaitFor([&] {
        return !input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; })
                    .empty();
    }));
    const HWND tools = input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) {
                           return w.className == u"#32768";
                       }).front().hwnd;
    ASSERT_TRUE(input::KeyClick(tools, 'R'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser batch 2044 2: " + first + " " + second); },
                        kProcessHangGuardMs))
        << JournalText();

    const HWND wizard = Wizard(u"Rotate and Flip Pictures");
    ASSERT_NE(wizard, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(wizard, 4494) != nullptr; }));
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-rotate-source.png")));
    // Two files, one turn for both (apply to all is the default): Start.
    EXPECT_EQ(Text(wizard, 12324), u"&Start");
    ASSERT_TRUE(Click(wizard, 4494));
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(win::GetRemoteDlgItem(wizard, 4494), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-rotate-source-turned.png")));
    ASSERT_TRUE(Click(wizard, 12324));
    ASSERT_TRUE(WaitFor([&] { return Text(wizard, 12325) == u"Done"; }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-rotate-done.png")));
    ASSERT_TRUE(Click(wizard, 12325));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch rotate 12325: 2 changed, 0 added"); }, kProcessHangGuardMs))
        << JournalText();
    for (const std::string& f : {first, second})
    {
        SCOPED_TRACE(f);
        EXPECT_EQ(PeerText("djpeg -ppm " + Quote(f) + " | sha256sum"),
                  PeerText("djpeg -ppm " + Quote(f + ".peer") + " | sha256sum"));
        EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(f)),
                  PeerText("/usr/bin/identify -format '%w %h' " + Quote(f + ".peer")));
        EXPECT_EQ(PeerText("exiftool -n -s -s -s -Software " + Quote(f)), "Lumio\n");
    }
    EXPECT_EQ(PeerText("exiftool -n -s -s -s -Orientation " + Quote(first)), "1\n");
    EXPECT_EQ(Bytes(Path("pics/[Originals]/a.jpg")), firstOriginal);
    EXPECT_EQ(Bytes(Path("pics/[Originals]/b.jpg")), secondOriginal);

    // The first picture alone, converted to PNG (the format stored from an
    // earlier run), through every page of the wizard.
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(wizard); }));
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'T', input::kAlt));
    ASSERT_TRUE(WaitFor([&] {
        return !input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; })
                    .empty();
    }));
    const HWND tools2 = input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) {
                            return w.className == u"#32768";
                        }).front().hwnd;
    ASSERT_TRUE(input::KeyClick(tools2, 'C'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser batch 2043 1: " + first); }, kProcessHangGuardMs))
        << JournalText();
    const HWND convert = Wizard(u"Convert File Format");
    ASSERT_NE(convert, nullptr);
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(convert, 4533) != nullptr; }));
    EXPECT_TRUE(win::RenderRemoteWindow(convert, Artifact("batch-convert-format-program.png")));
    // Format, options and pages (each made when first shown): Next, Next, Start.
    for (int control : {4533, 4497, 4334})
    {
        ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(convert, control) != nullptr; })) << control;
        ASSERT_TRUE(Click(convert, 12324)) << control;
    }
    ASSERT_TRUE(WaitFor([&] {
        return !input::ShownRemoteWindows(window, [&](const input::RemoteWindowInfo& w) {
                    return w.id == 12325 && w.enabled && w.parent == convert;
                }).empty();
    }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(Click(convert, 12325));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch convert 12325: 1 added, 0 removed"); }, kProcessHangGuardMs))
        << JournalText();
    const std::string png = Path("pics/a.png");
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%m %w %h' " + Quote(png)),
              "PNG " + PeerText("/usr/bin/identify -format '%w %h' " + Quote(first)));
    EXPECT_EQ(PeerText("exiftool -n -s -s -s -Orientation " + Quote(png)), "1\n");

    // The first picture turned once more: its original stays the one kept
    // before the first turn, and no second one is made.
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(convert); }));
    const std::string turnedOnce = Bytes(first);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(ChooseTool(list, 'R'));
    const HWND again = Wizard(u"Rotate and Flip Pictures");
    ASSERT_NE(again, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(again, 4494) != nullptr; }));
    if (SendMessageW(win::GetRemoteDlgItem(again, 4494), BM_GETCHECK, 0, 0) != BST_CHECKED)
        ASSERT_TRUE(Click(again, 4494));
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(win::GetRemoteDlgItem(again, 4494), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    ASSERT_TRUE(Click(again, 12324));
    ASSERT_TRUE(WaitFor([&] { return Text(again, 12325) == u"Done"; }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(Click(again, 12325));
    ASSERT_TRUE(WaitFor([&] { return LastLineStarting("batch rotate 12325: 1 changed") != ""; }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_NE(Bytes(first), turnedOnce);
    EXPECT_EQ(Bytes(Path("pics/[Originals]/a.jpg")), firstOriginal);
    std::vector<std::string> kept;
    for (const auto& file : fs::directory_iterator(Path("pics/[Originals]")))
        if (file.path().extension() == ".jpg")
            kept.push_back(file.path().filename().string());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

// The tray menu's Exit while a tool's wizard runs over the browser: the
// busy browser refuses the exit; the program, its icon, its browser and the
// wizard stay, the wizard brought to the top; nothing is written. Once the
// wizard is cancelled, Exit ends the program cleanly.
TEST_F(BatchToolsProgram, refusesTheTrayExitWhileAWizardRunsAndEndsCleanlyAfterIt)
{
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ShowTrayIcon", 1);
    const std::string first = Path("pics/a.jpg");
    fs::copy_file(kSamples + "f1-exif.jpg", first);
    const std::string before = Bytes(first);
    const HWND list = Start();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(ChooseTool(list, 'R'));
    const HWND wizard = Wizard(u"Rotate and Flip Pictures");
    ASSERT_NE(wizard, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(wizard, 4494) != nullptr; }));
    const auto browserDisabled = [&] {
        return !input::ShownRemoteWindows(window, [&](const input::RemoteWindowInfo& w) {
                    return w.hwnd == window && !w.enabled;
                }).empty();
    };
    ASSERT_TRUE(browserDisabled());

    // Right click on the icon, then X.
    const HWND tray = TrayOf(pid);
    ASSERT_NE(tray, nullptr);
    ASSERT_TRUE(input::ClickNotifyIcon(tray, kTrayIconId, win::NotifyClick::Context));
    const HWND menu = input::WaitForRemoteWindow(
                          tray, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; },
                          kProcessHangGuardMs)
                          .hwnd;
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(input::TypeKeys(menu, u"x"));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("tray exit refused") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(Running(pid)) << Output(pid);
    EXPECT_TRUE(IsWindow(tray));
    EXPECT_TRUE(win::GetRemoteNotifyIcon(tray, kTrayIconId));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(browserDisabled());
    // The wizard, which holds the exit up, is the topmost window shown.
    const auto shown = input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) { return !w.parent; });
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().hwnd, wizard) << N(shown.front().text);
    EXPECT_EQ(CrashDetected(), 1u);

    // The wizard still answers: Cancel ends it with nothing done.
    ASSERT_TRUE(Click(wizard, IDCANCEL));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch rotate 2: 0 changed, 0 added"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(Bytes(first), before);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(wizard); }));
    const pid_t ended = pid;
    pid = 0;
    EXPECT_EQ(ExitFromTray(ended), 0) << Output(ended);
    EXPECT_EQ(CrashDetected(), 0u);
}
// A second start with "/kill" while a tool's wizard runs: the frames
// refuse (the browser is held by the wizard), then the program's main
// window closes, the wizard's loop ends as cancelled and the program ends
// cleanly, with the picture untouched.
TEST_F(BatchToolsProgram, endsCleanlyOnAKillRequestWhileAWizardRuns)
{
    const std::string first = Path("pics/a.jpg");
    fs::copy_file(kSamples + "f1-exif.jpg", first);
    const std::string before = Bytes(first);
    const HWND list = Start();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(ChooseTool(list, 'R'));
    const HWND wizard = Wizard(u"Rotate and Flip Pictures");
    ASSERT_NE(wizard, nullptr) << JournalText();

    const pid_t second = Launch(program, {"/kill"});
    EXPECT_EQ(Wait(second), 0) << Output(second);
    const pid_t ended = pid;
    pid = 0;
    EXPECT_EQ(Wait(ended), 0) << Output(ended);
    EXPECT_EQ(CrashDetected(), 0u);
    EXPECT_TRUE(HasLineStarting("batch rotate 2: 0 changed, 0 added")) << JournalText();
    EXPECT_EQ(Bytes(first), before);
}
// The viewer's Tools > File Tools > Rotate and Flip on the picture on show
// (Lumio12 started on the file): the rotate wizard runs over the viewer,
// which it holds disabled; the picture turns on disk as jpegtran turns it,
// and the viewer shows it again, turned (its render changes).
TEST_F(BatchToolsProgram, rotatesThePictureOnShowFromTheViewersFileToolsAndShowsItTurned)
{
    const std::string file = Path("pics/a.jpg");
    fs::copy_file(kSamples + "f1-exif.jpg", file);
    ASSERT_EQ(Shell("jpegtran -rotate 90 -trim -copy all -outfile " + Quote(file + ".peer") + " " + Quote(file)), 0);
    const HWND viewer = StartViewer(file);
    ASSERT_NE(viewer, nullptr) << Output(pid);
    const std::string before = Artifact("batch-viewer-before.png"), after = Artifact("batch-viewer-after.png");
    ASSERT_TRUE(WaitFor([&] { return win::RenderRemoteWindow(viewer, before) && fs::file_size(before) > 0; }));
    ASSERT_TRUE(ChooseViewerFileTool(viewer, 'R'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("viewer batch 2044 1: " + file); }, kProcessHangGuardMs))
        << JournalText();
    const HWND wizard = Wizard(u"Rotate and Flip Pictures");
    ASSERT_NE(wizard, nullptr) << JournalText();
    ASSERT_FALSE(input::ShownRemoteWindows(viewer, [&](const input::RemoteWindowInfo& w) {
                     return w.hwnd == viewer && !w.enabled;
                 }).empty()) << "the viewer is held while its tool runs";
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(wizard, 4494) != nullptr; }));
    ASSERT_TRUE(Click(wizard, 4494));
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(win::GetRemoteDlgItem(wizard, 4494), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    ASSERT_TRUE(Click(wizard, 12324));
    ASSERT_TRUE(WaitFor([&] { return Text(wizard, 12325) == u"Done"; }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(Click(wizard, 12325));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch rotate 12325: 1 changed, 0 added"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(PeerText("djpeg -ppm " + Quote(file) + " | sha256sum"),
              PeerText("djpeg -ppm " + Quote(file + ".peer") + " | sha256sum"));
    // The viewer shows the turned picture (the sample is 40 x 80, now 80 x
    // 40): its render is no longer the one before.
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%wx%h' " + Quote(file)), "80x40");
    ASSERT_TRUE(WaitFor([&] { return win::RenderRemoteWindow(viewer, after) && Bytes(after) != Bytes(before); },
                        kProcessHangGuardMs));
}
// Tools > Rename (Alt+T, N) on three selected camera JPEGs: the template
// "Trip_##" typed into the wizard's template box, Rename, Finish: the files
// are Trip_01.jpg to Trip_03.jpg on disk and in the list. Then Tools >
// Change Time Stamp (Alt+T, S) on the three, the way stored from an earlier
// run being the shift: Next, Start, Finish; each file's modified time is an
// hour later on disk.
TEST_F(BatchToolsProgram, renamesThreeFilesAndShiftsTheirModifiedTimesByAnHourThroughTheWizards)
{
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BatchTimeStampDestination", 3);
    const std::vector<std::string> originals = {Path("pics/a.jpg"), Path("pics/b.jpg"), Path("pics/c.jpg")};
    const std::vector<std::string> files = {Path("pics/Trip_01.jpg"), Path("pics/Trip_02.jpg"), Path("pics/Trip_03.jpg")};
    const char* samples[] = {"f3-exif.jpg", "f6-exif.jpg", "has-lens-info.jpg"};
    std::vector<std::string> bytes;
    for (int i = 0; i < 3; ++i)
    {
        fs::copy_file(kSamples + samples[i], originals[i]);
        ASSERT_EQ(Shell("touch -d '2021-0" + std::to_string(i + 1) + "-15 08:30:00 UTC' " + Quote(originals[i])), 0);
        bytes.push_back(Bytes(originals[i]));
    }
    std::vector<long long> before;
    for (const std::string& f : originals)
        before.push_back(std::stoll(PeerText("stat -c %Y " + Quote(f))));
    const HWND list = Start();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(ChooseTool(list, 'N'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser batch 2220 3: " + originals[0] + " " + originals[1] + " " +
                                                    originals[2]); },
                        kProcessHangGuardMs))
        << JournalText();
    const HWND rename = Wizard(u"Rename Files");
    ASSERT_NE(rename, nullptr) << JournalText();
    HWND combo = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (combo = win::GetRemoteDlgItem(rename, 4498)) != nullptr; }));
    HWND edit = win::GetRemoteChildOfClass(combo, u"Edit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Text(rename, 4498), u"a###");
    ASSERT_TRUE(input::MouseClick(edit, POINT{4, 4}));
    ASSERT_TRUE(input::KeyClick(edit, VK_END));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(input::KeyClick(edit, VK_BACK));
    ASSERT_TRUE(input::TypeKeys(edit, u"Trip_##"));
    ASSERT_TRUE(WaitFor([&] { return Text(rename, 4498) == u"Trip_##"; }, kProcessHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(rename, Artifact("batch-rename-program.png")));
    EXPECT_EQ(Text(rename, 12324), u"&Rename");
    ASSERT_TRUE(Click(rename, 12324));
    ASSERT_TRUE(WaitFor([&] { return Text(rename, 12325) == u"Done"; }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(Click(rename, 12325));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch rename 12325: 3 renamed"); }, kProcessHangGuardMs))
        << JournalText();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(fs::exists(originals[i])) << originals[i];
        EXPECT_EQ(Bytes(files[i]), bytes[i]) << files[i];
        EXPECT_EQ(std::stoll(PeerText("stat -c %Y " + Quote(files[i]))), before[i]) << "a rename keeps the time";
    }
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(rename); }));

    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(ChooseTool(list, 'S'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser batch 2047 3: " + files[0] + " " + files[1] + " " + files[2]); },
                        kProcessHangGuardMs))
        << JournalText();
    const HWND wizard = Wizard(u"Change Time Stamps");
    ASSERT_NE(wizard, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(wizard, 4464) != nullptr; }));
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-time-stamp-program.png")));
    ASSERT_TRUE(Click(wizard, 12324));
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(wizard, 4318) != nullptr && Text(wizard, 12324) == u"&Start"; },
                        kProcessHangGuardMs));
    EXPECT_EQ(Text(wizard, 4318), u"1");
    ASSERT_TRUE(Click(wizard, 12324));
    ASSERT_TRUE(WaitFor([&] { return Text(wizard, 12325) == u"Done"; }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(Click(wizard, 12325));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch time stamp 12325: 3 changed"); }, kProcessHangGuardMs))
        << JournalText();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::stoll(PeerText("stat -c %Y " + Quote(files[i]))), before[i] + 3600) << files[i];
}
// The picture tools from the browser's Tools menu on eleven camera JPEGs:
// eight of a photograph carrying a phone's EXIF block, one of each EXIF
// orientation, and three of goexif's own (two phone pictures and its
// orientation-5 one), with colour-profile conversion switched on, as the program
// leaves it off: Resize (Alt+T, Z) fits them into 800 x 600 in a folder of
// their own; Convert Colour Profile (Alt+T, P) converts them from sRGB to
// the Adobe-compatible profile into another folder, as tificc converts
// them, each output carrying that profile; Adjust Exposure (Alt+T, E)
// brightens them beside themselves as "_exposure" by the brightness typed
// on its page. Every output is upright with orientation 1 (ImageMagick's
// -auto-orient of the source is the reference) and keeps model and date;
// the photograph's are compared pixel by pixel with their peers' (goexif's
// are small and, but for the phone pictures, black and white).
TEST_F(BatchToolsProgram, resizesConvertsAndBrightensCameraJpegsOfEveryOrientationThroughTheToolsMenu)
{
    Set("LUMIO_TEST_FEATURES", "39");
    const std::string srgb = "/usr/share/color/icc/sRGB.icc",
                      adobe = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
    const std::string photo = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg",
                      phone = kSamples + "has-lens-info.jpg";
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BatchResizeFileOutput", 2);
    SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BatchResizeOutputFolder", W(Path("out")));
    SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BatchIccProfileFrom", W(srgb));
    SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BatchIccProfileTo", W(adobe));
    // Converted into a folder of their own, so that the list still holds the
    // eight pictures alone for the exposure tool.
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BatchIccProfileFileOutput", 2);
    SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"BatchIccProfileOutputFolder", W(Path("converted")));
    fs::create_directories(Path("out"));
    fs::create_directories(Path("converted"));
    std::vector<std::string> names, files;
    std::vector<bool> photos; // the photograph's, compared with the peers' pixels
    for (const char* sample : {"f5-exif.jpg", "geodegrees_as_string.jpg", "has-lens-info.jpg"})
    {
        names.push_back(std::string("g") + sample);
        files.push_back(Path("pics/" + names.back()));
        photos.push_back(false);
        fs::copy_file(kSamples + sample, files.back());
    }
    for (int orientation = 1; orientation <= 8; ++orientation)
    {
        names.push_back("o" + std::to_string(orientation) + ".jpg");
        files.push_back(Path("pics/" + names.back()));
        photos.push_back(true);
        ASSERT_EQ(Shell("exiftool -q -TagsFromFile " + Quote(phone) + " -EXIF:all -Orientation#=" +
                        std::to_string(orientation) + " -o " + Quote(files.back()) + " " + Quote(photo)),
                  0);
    }
    const std::string count = std::to_string(files.size());
    ASSERT_EQ(PeerText("exiftool -n -s -s -s -Orientation " + Quote(Path("pics/o7.jpg"))), "7\n");
    // A picture's size as it shows, turned by its orientation, and the
    // source's upright pixels as a TIFF.
    const auto upright = [](const std::string& path) {
        return PeerText("/usr/bin/convert " + Quote(path) + " -auto-orient -format '%w %h' info:");
    };
    const auto psnr = [](const std::string& a, const std::string& b) {
        return std::stod(PeerText("/usr/bin/compare -metric PSNR " + Quote(a) + " " + Quote(b) + " null: 2>&1; true"));
    };
    // Turned upright, a picture's orientation is 1 (one without the tag has none).
    const auto orientation = [](const std::string& path) {
        return PeerText("exiftool -n -s -s -s -Orientation " + Quote(path));
    };
    const auto same = [](const std::string& path, const std::string& source, const char* tag) {
        EXPECT_EQ(PeerText(std::string("exiftool -s -s -s -") + tag + " " + Quote(path)),
                  PeerText(std::string("exiftool -s -s -s -") + tag + " " + Quote(source)))
            << tag;
    };
    const HWND list = Start();
    ASSERT_NE(list, nullptr);
    std::string selection;
    for (const std::string& file : files)
        selection += " " + file;
    const auto runTool = [&](char key, const char* command, const std::u16string& caption, int firstControl,
                             const char16_t* start, const std::string& artifact, const std::string& ended,
                             const std::function<void(HWND)>& onFirstPage = nullptr) {
        ASSERT_TRUE(input::MouseClick(list, kFirstCell));
        ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
        ASSERT_TRUE(ChooseTool(list, key));
        ASSERT_TRUE(WaitFor([&] { return FileJournalHas(std::string("browser batch ") + command + " " + count + ":" + selection); },
                            kProcessHangGuardMs))
            << JournalText();
        const HWND wizard = Wizard(caption);
        ASSERT_NE(wizard, nullptr) << JournalText();
        ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(wizard, firstControl) != nullptr; }));
        if (onFirstPage)
            onFirstPage(wizard);
        EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact(artifact)));
        EXPECT_EQ(Text(wizard, 12324), start);
        ASSERT_TRUE(Click(wizard, 12324));
        ASSERT_TRUE(WaitFor([&] { return Text(wizard, 12325) == u"Done"; }, kProcessHangGuardMs)) << JournalText();
        ASSERT_TRUE(Click(wizard, 12325));
        ASSERT_TRUE(WaitFor([&] { return HasLineStarting(ended); }, kProcessHangGuardMs)) << JournalText();
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(wizard); }));
    };
    runTool('Z', "2045", u"Resize Pictures", 4336, u"&Resize", "batch-resize-program.png",
            "batch resize 12325: 0 changed, 11 added");
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        const std::string out = Path("out/" + names[i]);
        const std::string size = upright(files[i]);
        const int w = std::stoi(size), h = std::stoi(size.substr(size.find(' ') + 1));
        // Inside 800 x 600, the aspect ratio kept (halves up).
        const bool wide = 800.0 / 600.0 <= double(w) / h;
        const int ow = wide ? 800 : int(std::floor(600.0 * w / h + 0.5)), oh = wide ? int(std::floor(800.0 * h / w + 0.5)) : 600;
        ASSERT_EQ(upright(out), std::to_string(ow) + " " + std::to_string(oh));
        EXPECT_EQ(orientation(out), orientation(files[i]).empty() ? "" : "1\n");
        same(out, files[i], "Model");
        same(out, files[i], "DateTimeOriginal");
        if (!photos[i])
            continue;
        // The turned pixels as ImageMagick turns and scales them.
        const std::string reference = Path("reference-" + names[i] + ".png");
        ASSERT_EQ(Shell("/usr/bin/convert " + Quote(files[i]) + " -auto-orient +repage -filter Triangle -resize " +
                        std::to_string(ow) + "x" + std::to_string(oh) + "! " + Quote(reference)),
                  0);
        const double db = psnr(out, reference);
        // Resampled by another filter and encoded again: about 26 to 30 dB;
        // a picture turned the wrong way measures about 10.
        std::printf("%s resized: %.2f dB against convert -resize\n", names[i].c_str(), db);
        EXPECT_GT(db, 24.0);
    }
    runTool('P', "11169", u"Convert Colour Profiles", 4658, u"&Convert", "batch-icc-profile-program.png",
            "batch colour profile 12325: 0 changed, 11 added");
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        const std::string out = Path("converted/" + names[i]);
        ASSERT_EQ(upright(out), upright(files[i]));
        EXPECT_EQ(orientation(out), orientation(files[i]).empty() ? "" : "1\n");
        const std::string embedded = Path("embedded.icc");
        ASSERT_EQ(Shell("exiftool -icc_profile -b " + Quote(out) + " > " + Quote(embedded)), 0);
        EXPECT_EQ(Bytes(embedded), Bytes(adobe));
        same(out, files[i], "Model");
        same(out, files[i], "DateTimeOriginal");
        if (!photos[i])
            continue;
        // tificc's conversion of the upright source, perceptual.
        const std::string turned = Path("turned-" + names[i] + ".tif"), reference = Path("tificc-" + names[i] + ".tif");
        ASSERT_EQ(Shell("/usr/bin/convert " + Quote(files[i]) + " -auto-orient +repage -strip -depth 8 " + Quote(turned)), 0);
        ASSERT_EQ(Shell("tificc -t 0 -i " + Quote(srgb) + " -o " + Quote(adobe) + " " + Quote(turned) + " " +
                        Quote(reference) + " >/dev/null"),
                  0);
        const double db = psnr(out, reference);
        // Encoded again: about 42 dB.
        std::printf("%s converted: %.2f dB against tificc\n", names[i].c_str(), db);
        EXPECT_GT(db, 35.0);
    }
    // Adjust Exposure (Alt+T, E): the brightness typed into its slider's box
    // (the same settings for all, as several files start), beside each
    // picture as "_exposure", brighter than it.
    runTool('E', "2046", u"Adjust Exposure", 4501, u"&Adjust", "batch-filter-program.png",
            "batch filter 12325: 0 changed, 11 added", [&](HWND wizard) {
                constexpr int kBrightnessSlider = 26352;
                std::vector<input::RemoteWindowInfo> edits;
                ASSERT_TRUE(WaitFor([&] {
                    const auto sliders = input::ShownRemoteWindows(
                        window, [](const input::RemoteWindowInfo& w) { return w.id == kBrightnessSlider; });
                    if (sliders.empty())
                        return false;
                    edits = input::ShownRemoteWindows(window, [&](const input::RemoteWindowInfo& w) {
                        return w.parent == sliders.front().hwnd && w.className == u"Edit";
                    });
                    return !edits.empty();
                }, kProcessHangGuardMs));
                EXPECT_EQ(SendMessageW(win::GetRemoteDlgItem(wizard, 4501), BM_GETCHECK, 0, 0), BST_CHECKED);
                const HWND box = edits.front().hwnd;
                RECT r{};
                ASSERT_TRUE(win::GetRemoteWindowRect(box, &r));
                ASSERT_TRUE(input::MouseClick(box, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
                for (int i = 0; i < 6; ++i)
                    input::KeyClick(box, VK_END), input::KeyClick(box, VK_BACK);
                ASSERT_TRUE(input::TypeKeys(box, u"60"));
                ASSERT_TRUE(input::KeyClick(box, VK_TAB));
                ASSERT_TRUE(WaitFor([&] {
                    WCHAR text[16] = {};
                    GetWindowTextW(box, text, 16);
                    return std::u16string(text) == u"60";
                }, kProcessHangGuardMs));
            });
    const auto mean = [](const std::string& path) {
        return std::stod(PeerText("/usr/bin/convert " + Quote(path) + " -colorspace gray -format '%[fx:mean]' info:"));
    };
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        const std::string out = Path("pics/" + fs::path(names[i]).stem().string() + "_exposure.jpg");
        ASSERT_TRUE(fs::exists(out));
        EXPECT_EQ(upright(out), upright(files[i]));
        EXPECT_EQ(orientation(out), orientation(files[i]).empty() ? "" : "1\n");
        // Black and white stays black and white.
        if (names[i] != "gf5-exif.jpg")
            EXPECT_GT(mean(out), mean(files[i]) + 0.02);
        same(out, files[i], "Model");
        same(out, files[i], "DateTimeOriginal");
    }
}

// Tools > Set Metadata (Alt+T, M) on five selected camera JPEGs, the wizard
// opening on the IPTC tab remembered from an earlier run and the catalog
// caption remembered from it too: the IPTC caption "Harbour ###" typed into
// its field, Set, Finish: exiftool reads Harbour 001 to 005 and the catalog
// holds each file's caption. Then Tools > Rename (Alt+T, N) on the five with
// the template "Trip_##": the files are Trip_01.jpg to Trip_05.jpg with
// their captions, and the catalog's records went with them.
TEST_F(BatchToolsProgram, writesCaptionsIntoFiveFilesAndTheirCatalogRecordsFollowARename)
{
    Set("LUMIO_TEST_FEATURES", "41");
    const std::u16string tool = std::u16string(LUMIO_PRODUCT_KEY) + u"\\BatchSetMetadata";
    SetDword(HKEY_CURRENT_USER, tool.c_str(), u"LastTab", 4619);
    CSettingsKey(HKEY_CURRENT_USER, (tool + u"\\LastUsed").c_str()).SetString(u"BatchSetMetadataCaption", u"Shot #");
    const char* samples[] = {"f1-exif.jpg", "f2-exif.jpg", "f3-exif.jpg", "f6-exif.jpg", "has-lens-info.jpg"};
    std::vector<std::string> originals;
    for (int i = 0; i < 5; ++i)
    {
        originals.push_back(Path("pics/" + std::string(1, char('a' + i)) + ".jpg"));
        fs::copy_file(kSamples + samples[i], originals.back());
    }
    const HWND list = Start();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(ChooseTool(list, 'M'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser batch 2435 5: " + originals[0] + " " + originals[1] + " " +
                                                    originals[2] + " " + originals[3] + " " + originals[4]); },
                        kProcessHangGuardMs))
        << JournalText();
    const HWND wizard = Wizard(u"Set Metadata");
    ASSERT_NE(wizard, nullptr) << JournalText();
    HWND caption = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (caption = win::GetRemoteDlgItem(wizard, 4378)) != nullptr; }, kProcessHangGuardMs));
    EXPECT_EQ(Text(wizard, 4378), u"*");
    ASSERT_TRUE(input::MouseClick(caption, POINT{4, 4}));
    ASSERT_TRUE(input::KeyClick(caption, 'A', input::kControl));
    ASSERT_TRUE(input::TypeKeys(caption, u"Harbour ###"));
    ASSERT_TRUE(WaitFor([&] { return Text(wizard, 4378) == u"Harbour ###"; }, kProcessHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-set-metadata-program.png")));
    EXPECT_EQ(Text(wizard, 12324), u"&Set");
    ASSERT_TRUE(Click(wizard, 12324));
    ASSERT_TRUE(WaitFor([&] { return Text(wizard, 12325) == u"Done"; }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(Click(wizard, 12325));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch set metadata 12325: 5 changed"); }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(wizard); }));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(PeerText("/usr/bin/exiftool -s3 -IPTC:Caption-Abstract " + Quote(originals[i])),
                  "Harbour 00" + std::to_string(i + 1) + "\n") << originals[i];

    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(ChooseTool(list, 'N'));
    const HWND rename = Wizard(u"Rename Files");
    ASSERT_NE(rename, nullptr) << JournalText();
    HWND combo = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (combo = win::GetRemoteDlgItem(rename, 4498)) != nullptr; }));
    HWND edit = win::GetRemoteChildOfClass(combo, u"Edit");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(input::MouseClick(edit, POINT{4, 4}));
    ASSERT_TRUE(input::KeyClick(edit, VK_END));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(input::KeyClick(edit, VK_BACK));
    ASSERT_TRUE(input::TypeKeys(edit, u"Trip_##"));
    ASSERT_TRUE(WaitFor([&] { return Text(rename, 4498) == u"Trip_##"; }, kProcessHangGuardMs));
    ASSERT_TRUE(Click(rename, 12324));
    ASSERT_TRUE(WaitFor([&] { return Text(rename, 12325) == u"Done"; }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(Click(rename, 12325));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch rename 12325: 5 renamed"); }, kProcessHangGuardMs))
        << JournalText();
    std::string expected;
    for (int i = 0; i < 5; ++i)
    {
        const std::string renamed = Path("pics/Trip_0" + std::to_string(i + 1) + ".jpg");
        EXPECT_FALSE(fs::exists(originals[i])) << originals[i];
        EXPECT_EQ(PeerText("/usr/bin/exiftool -s3 -IPTC:Caption-Abstract " + Quote(renamed)),
                  "Harbour 00" + std::to_string(i + 1) + "\n") << renamed;
        expected += "Trip_0" + std::to_string(i + 1) + ".jpg=Shot " + std::to_string(i + 1) + "\n";
    }
    // The catalog's records carry the new names and their captions (read by dbfread).
    const std::string catalog = root + "/data/Vor Systems/Catalogs/120/Default/Asset.dbf";
    const std::string script =
        "import sys, dbfread\n"
        "from dbfread import FieldParser\n"
        "class Parser(FieldParser):\n"
        "    def parse7(self, field, data): return self.parseT(field, data)\n"
        "    def parseX(self, field, data): return b''\n"
        "t = dbfread.DBF(sys.argv[1], encoding='utf-8', parserclass=Parser, ignore_missing_memofile=False)\n"
        "rows = sorted(str(r['NAME']).strip() + '=' + str(r['CAPTION'] or '').strip() for r in t.records)\n"
        "print('\\n'.join(rows))\n";
    std::ofstream(Path("rows.py")) << script;
    EXPECT_TRUE(WaitFor([&] { return PeerText("/usr/bin/python3 " + Quote(Path("rows.py")) + " " + Quote(catalog)) == expected; },
                        kProcessHangGuardMs))
        << PeerText("/usr/bin/python3 " + Quote(Path("rows.py")) + " " + Quote(catalog));
}

// The viewer's Tools > File Tools commands open each tool's wizard on the
// picture on show, held by the wizard until it is cancelled.
TEST_F(BatchToolsProgram, opensEachToolsWizardFromTheViewersFileTools)
{
    struct Row
    {
        char key;
        const char16_t* caption;
        const char* command;
        const char* cancelled; // the journal's line after Cancel
    } rows[] = {
        {'S', u"Change Time Stamps", "2047", "batch time stamp 2: 0 changed"},
        {'N', u"Rename Files", "2220", "batch rename 2: 0 renamed"},
        {'Z', u"Resize Pictures", "2045", "batch resize 2: 0 changed, 0 added"},
        {'M', u"Set Metadata", "2435", "batch set metadata 2: 0 changed"},
        {'E', u"Adjust Exposure", "2046", "batch filter 2: 0 changed, 0 added"},
        {'P', u"Convert Colour Profiles", "11169", "batch colour profile 2: 0 changed, 0 added"},
    };
    Set("LUMIO_TEST_FEATURES", "39,41");
    const std::string file = Path("pics/a.jpg");
    fs::copy_file(kSamples + "f5-exif.jpg", file);
    const HWND viewer = StartViewer(file);
    ASSERT_NE(viewer, nullptr) << Output(pid);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.command);
        ASSERT_TRUE(ChooseViewerFileTool(viewer, row.key));
        ASSERT_TRUE(WaitFor([&] { return FileJournalHas(std::string("viewer batch ") + row.command + " 1: " + file); },
                            kProcessHangGuardMs))
            << JournalText();
        const HWND wizard = Wizard(row.caption);
        ASSERT_NE(wizard, nullptr) << JournalText();
        EXPECT_FALSE(input::ShownRemoteWindows(viewer, [&](const input::RemoteWindowInfo& w) {
                         return w.hwnd == viewer && !w.enabled;
                     }).empty()) << "the viewer is held while its tool runs";
        ASSERT_TRUE(Click(wizard, IDCANCEL));
        ASSERT_TRUE(WaitFor([&] { return HasLineStarting(row.cancelled); }, kProcessHangGuardMs)) << JournalText();
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(wizard); }));
    }
}
const std::string kRawSample = "/usr/share/doc/rawtran/IMG_5952.CR2";
const std::string kJpegSample = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/sample1.jpg";

// Tools > Export RAW Files (Alt+T, W) on rawtran's Canon raw and goexif's
// camera JPEG, with one global develop preset in the program's registry:
// the export switch ticked and OK applies the preset to both and exports
// them as JPEGs beside them, behind the export's progress dialog, whose
// counts say one written and one beside an existing file (the JPEG's own
// name). The outputs are upright with their developed size in the EXIF
// block and the camera's make kept.
TEST_F(BatchToolsProgram, exportsTheCameraRawAndAJpegDevelopedWithAPresetThroughTheToolsMenu)
{
    const std::string raw = Path("pics/IMG_5952.CR2"), jpeg = Path("pics/camera.jpg");
    fs::copy_file(kRawSample, raw);
    fs::copy_file(kJpegSample, jpeg);
    {
        CSettingsKey preset(HKEY_CURRENT_USER, (std::u16string(kGlobalDevelopPresetsKey) + u"\\Warm").c_str());
        ASSERT_EQ(preset.SetString(nullptr, u"<command><name>Develop</name><parameters>"
                                            u"<int id=\"WhiteBalance.Temperature\">6500</int></parameters></command>"),
                  ERROR_SUCCESS);
    }
    // Developing (3) and the RAW export (37), which the program leaves off.
    Set("LUMIO_TEST_FEATURES", "3,37");
    const HWND list = Start();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(input::KeyClick(list, 'T', input::kAlt));
    const auto menus = [&] {
        return input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    };
    ASSERT_TRUE(WaitFor([&] { return !menus().empty(); }));
    // Offered for the selection.
    ASSERT_TRUE(WaitFor([&] { return LastLineStarting("browser menu 2050") != ""; })) << JournalText();
    ASSERT_NE(LastLineStarting("browser menu 2050").find(" 11060 "), std::string::npos) << JournalText();
    ASSERT_TRUE(input::KeyClick(menus().front().hwnd, 'W'));
    ASSERT_TRUE(WaitFor([&] { return LastLineStarting("browser batch 11060 2:") != ""; }, kProcessHangGuardMs))
        << JournalText();

    const HWND develop = Wizard(u"Develop and Export RAW Files");
    ASSERT_NE(develop, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(develop, 10540) != nullptr; }));
    // The preset listed, the summary hidden until export is on.
    EXPECT_EQ(SendMessageW(win::GetRemoteDlgItem(develop, 11052), LB_GETCOUNT, 0, 0), 1);
    EXPECT_TRUE(win::RenderRemoteWindow(develop, Artifact("raw-export-develop.png")));
    ASSERT_TRUE(Click(develop, 10540));
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(win::GetRemoteDlgItem(develop, 10540), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    ASSERT_TRUE(WaitFor([&] { return Text(develop, 12024) != u"Progress"; }));
    EXPECT_TRUE(win::RenderRemoteWindow(develop, Artifact("raw-export-develop-outputs.png")));
    ASSERT_TRUE(Click(develop, IDOK));

    const HWND progress = Wizard(u"Export Finished");
    ASSERT_NE(progress, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] {
        return !input::ShownRemoteWindows(window, [&](const input::RemoteWindowInfo& w) {
                    return w.id == IDOK && w.parent == progress;
                }).empty();
    }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(progress, Artifact("raw-export-finished.png")));
    const std::u16string written = Text(progress, 21278), failed = Text(progress, 21280),
                         kept = Text(progress, 21282);
    ASSERT_TRUE(Click(progress, IDOK));
    // The raw's output is new; the JPEG's met the JPEG itself and took a new name.
    EXPECT_EQ(written, u"1");
    EXPECT_EQ(failed, u"0");
    EXPECT_EQ(kept, u"1");
    ASSERT_TRUE(WaitFor([&] { return LastLineStarting("raw export 1:") != ""; }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(LastLineStarting("raw export 1:"), "raw export 1: 2 changed, 2 added") << JournalText();

    // The raw beside itself as a JPEG; the JPEG met itself and took "_1".
    const std::string fromRaw = Path("pics/IMG_5952.jpg"), fromJpeg = Path("pics/camera_1.jpg");
    const std::string rawSize = PeerText("/usr/bin/identify -format '%w %h' " + Quote(fromRaw));
    ASSERT_FALSE(rawSize.empty());
    EXPECT_GT(std::stoi(rawSize), 3000);
    EXPECT_EQ(PeerText("exiftool -n -s -s -s -Orientation -Make " + Quote(fromRaw)), "1\nCanon\n");
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(fromJpeg)), "500 375");
    EXPECT_EQ(PeerText("exiftool -n -s -s -s -Orientation -ExifImageWidth -ExifImageHeight " + Quote(fromJpeg)),
              "1\n500\n375\n");
}

// The viewer's File Tools > Export RAW File (11060) on the camera raw it
// shows, with one global develop preset: the export switch ticked and OK
// develop the raw and write it as a JPEG beside it, upright, at its
// developed size, with the camera's make kept.
TEST_F(BatchToolsProgram, exportsTheCameraRawOnShowThroughTheViewersFileTools)
{
    const std::string raw = Path("pics/IMG_5952.CR2");
    fs::copy_file(kRawSample, raw);
    {
        CSettingsKey preset(HKEY_CURRENT_USER, (std::u16string(kGlobalDevelopPresetsKey) + u"\\Warm").c_str());
        ASSERT_EQ(preset.SetString(nullptr, u"<command><name>Develop</name><parameters>"
                                            u"<int id=\"WhiteBalance.Temperature\">6500</int></parameters></command>"),
                  ERROR_SUCCESS);
    }
    Set("LUMIO_TEST_FEATURES", "3,37");
    const HWND viewer = StartViewer(raw);
    ASSERT_NE(viewer, nullptr) << Output(pid);
    ASSERT_TRUE(ChooseViewerFileTool(viewer, 'W'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("viewer batch 11060 1: " + raw); }, kProcessHangGuardMs))
        << JournalText();
    const HWND develop = Wizard(u"Develop and Export RAW Files");
    ASSERT_NE(develop, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(develop, 10540) != nullptr; }));
    EXPECT_EQ(SendMessageW(win::GetRemoteDlgItem(develop, 11052), LB_GETCOUNT, 0, 0), 1);
    ASSERT_TRUE(Click(develop, 10540));
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(win::GetRemoteDlgItem(develop, 10540), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    ASSERT_TRUE(Click(develop, IDOK));

    const HWND progress = Wizard(u"Export Finished");
    ASSERT_NE(progress, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] {
        return !input::ShownRemoteWindows(window, [&](const input::RemoteWindowInfo& w) {
                    return w.id == IDOK && w.parent == progress;
                }).empty();
    }, kProcessHangGuardMs)) << JournalText();
    const std::u16string written = Text(progress, 21278), failed = Text(progress, 21280);
    ASSERT_TRUE(Click(progress, IDOK));
    EXPECT_EQ(written, u"1");
    EXPECT_EQ(failed, u"0");
    ASSERT_TRUE(WaitFor([&] { return LastLineStarting("raw export 1:") != ""; }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(LastLineStarting("raw export 1:"), "raw export 1: 1 changed, 1 added") << JournalText();
    const std::string fromRaw = Path("pics/IMG_5952.jpg");
    const std::string size = PeerText("/usr/bin/identify -format '%w %h' " + Quote(fromRaw));
    ASSERT_FALSE(size.empty());
    EXPECT_GT(std::stoi(size), 3000);
    EXPECT_EQ(PeerText("exiftool -n -s -s -s -Orientation -Make " + Quote(fromRaw)), "1\nCanon\n");
    const std::string w = size.substr(0, size.find(' ')), h = size.substr(size.find(' ') + 1);
    EXPECT_EQ(PeerText("exiftool -n -s -s -s -ExifImageWidth -ExifImageHeight " + Quote(fromRaw)), w + "\n" + h + "\n");
}

// The develop dialog's Export Options in the running program: a camera
// JPEG with a 3-page TIFF and an MP3 beside it, all chosen; size 2 switched
// on and typed 200 pixels wide (the height follows the picture's ratio),
// a prefix typed; the export writes both sizes of the JPEG under the prefix
// and leaves the TIFF and the MP3 out.
TEST_F(BatchToolsProgram, setsTheExportOptionsAndExportsTwoSizesOfTheOnePictureThatTakesPart)
{
    const std::string jpeg = Path("pics/camera.jpg");
    fs::copy_file(kJpegSample, jpeg);
    ASSERT_EQ(PeerText("/usr/bin/convert -size 64x48 xc:red xc:green xc:blue " + Quote(Path("pics/pages.tif")) +
                       " && echo made"), "made\n");
    ASSERT_EQ(PeerText("ffmpeg -v error -y -f lavfi -i sine=duration=1 " + Quote(Path("pics/song.mp3")) + " && echo made"),
              "made\n");
    {
        CSettingsKey preset(HKEY_CURRENT_USER, (std::u16string(kGlobalDevelopPresetsKey) + u"\\Warm").c_str());
        ASSERT_EQ(preset.SetString(nullptr, u"<command><name>Develop</name><parameters>"
                                            u"<int id=\"WhiteBalance.Temperature\">6500</int></parameters></command>"),
                  ERROR_SUCCESS);
    }
    Set("LUMIO_TEST_FEATURES", "3,37");
    // Whether a shown control of a dialog is enabled (as the program tells).
    const auto enabled = [&](HWND dialog, int id) {
        return !input::ShownRemoteWindows(window, [&](const input::RemoteWindowInfo& w) {
                    return w.parent == dialog && w.id == id && w.enabled;
                }).empty();
    };
    const HWND list = Start();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(ChooseTool(list, 'W'));
    ASSERT_TRUE(WaitFor([&] { return LastLineStarting("browser batch 11060 ") != ""; }, kProcessHangGuardMs))
        << JournalText();
    const HWND develop = Wizard(u"Develop and Export RAW Files");
    ASSERT_NE(develop, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(develop, 10540) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(develop, 21161) != nullptr; }));
    EXPECT_FALSE(enabled(develop, 21161));
    ASSERT_TRUE(Click(develop, 10540));
    ASSERT_TRUE(WaitFor([&] { return enabled(develop, 21161); }, kProcessHangGuardMs));
    ASSERT_TRUE(Click(develop, 21161));

    const HWND options = Wizard(u"Export Options");
    ASSERT_NE(options, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(options, 21202) != nullptr; }));
    ASSERT_TRUE(Click(options, 21165)); // size 2 on
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(win::GetRemoteDlgItem(options, 21165), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    ASSERT_TRUE(WaitFor([&] { return enabled(options, 21202); }, kProcessHangGuardMs));
    const HWND width = win::GetRemoteDlgItem(options, 21202);
    ASSERT_TRUE(Click(options, 21202));
    ASSERT_TRUE(input::KeyClick(width, VK_END));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(input::KeyClick(width, VK_BACK));
    ASSERT_TRUE(input::TypeKeys(width, u"200"));
    ASSERT_TRUE(input::KeyClick(width, VK_TAB));
    // The height follows: 200 x 375 / 500.
    ASSERT_TRUE(WaitFor([&] { return Text(options, 21205) == u"150.00"; }, kProcessHangGuardMs)) << win32::Utf16ToUtf8(Text(options, 21205));
    ASSERT_TRUE(Click(options, 21169));
    ASSERT_TRUE(input::TypeKeys(win::GetRemoteDlgItem(options, 21169), u"web-"));
    ASSERT_TRUE(WaitFor([&] { return Text(options, 21169) == u"web-"; }, kProcessHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(options, Artifact("raw-export-options.png")));
    ASSERT_TRUE(Click(options, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(options); }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(Click(develop, IDOK));

    const HWND progress = Wizard(u"Export Finished");
    ASSERT_NE(progress, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] {
        return !input::ShownRemoteWindows(window, [&](const input::RemoteWindowInfo& w) {
                    return w.id == IDOK && w.parent == progress;
                }).empty();
    }, kProcessHangGuardMs)) << JournalText();
    const std::u16string written = Text(progress, 21278), failed = Text(progress, 21280), kept = Text(progress, 21282);
    ASSERT_TRUE(Click(progress, IDOK));
    EXPECT_EQ(written, u"2");
    EXPECT_EQ(failed, u"0");
    EXPECT_EQ(kept, u"0");
    ASSERT_TRUE(WaitFor([&] { return LastLineStarting("raw export 1:") != ""; }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(LastLineStarting("raw export 1:"), "raw export 1: 1 changed, 2 added") << JournalText();
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(Path("pics/web-camera_1.jpg"))), "500 375");
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(Path("pics/web-camera_2.jpg"))), "200 150");
    EXPECT_EQ(PeerText("exiftool -n -s -s -s -ExifImageWidth -ExifImageHeight " + Quote(Path("pics/web-camera_2.jpg"))),
              "200\n150\n");
    for (const char* left : {"pics/web-pages_1.jpg", "pics/web-pages.jpg", "pics/web-song_1.jpg"})
        EXPECT_FALSE(fs::exists(Path(left))) << left;
}
} // namespace batch_tools_program_test
