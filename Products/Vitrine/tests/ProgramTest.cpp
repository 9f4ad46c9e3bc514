// The built LumioVT12 started as the desktop and the main program start it:
// "/kill" with and without a running copy, a second start, the hand-over of
// a folder to a program just started and to a running one, the end of the
// session, and a start without any theme.
// The children share this process's registry, runtime folder (named
// objects, windows) and configuration folder.

#include "VitrineTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/shellbridge/Shellbridge.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestChildProcess.h"
#include "Platform/windows/Window.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/InputHarness.h"
#include "Products/Vitrine/FrameWnd.h"
#include "Products/Vitrine/HideWnd.h"
#include "Products/Vitrine/OptionsDlg.h"
#include "Products/Vitrine/PanoplyApp.h"

#include <csignal>
#include <functional>
#include <optional>
#include <sys/wait.h>

namespace program_test {


using namespace vitrinetest;
namespace input = win::test::input;

namespace
{
std::string ProgramPath()
{
    return std::string(LUMIO_BINARY_DIR) + "/bin/LumioVT12";
}

pid_t Spawn(const std::vector<std::string>& arguments) { return win::test::SpawnProgram(ProgramPath(), arguments); }

// The exit status, or -1 when it did not end within the limit (it is then killed).
int WaitFor(pid_t pid, DWORD limitMs = 30000)
{
    int signal = 0;
    const int status = win::test::WaitForProgram(pid, limitMs, &signal);
    if (signal)
        ADD_FAILURE() << "ended by signal " << signal;
    return status;
}

bool Running(pid_t pid) { return win::test::ProgramRunning(pid); }

DWORD ExchangeNumber(const char16_t* name)
{
    CSettingsKey key(HKEY_CURRENT_USER, VITRINE_EXCHANGE_KEY);
    return key.GetDWORD(name, 0);
}

void SetSetting(const char16_t* section, const char16_t* name, DWORD value)
{
    HKEY key = nullptr;
    const std::u16string path = std::u16string(u"Software\\Vor Systems\\Lumio\\120\\LumioVT12\\") + section;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void SetSettingText(const char16_t* section, const char16_t* name, const std::u16string& value)
{
    HKEY key = nullptr;
    const std::u16string path = std::u16string(u"Software\\Vor Systems\\Lumio\\120\\LumioVT12\\") + section;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

std::u16string SettingText(const char16_t* section, const char16_t* name)
{
    HKEY key = nullptr;
    const std::u16string path = std::u16string(u"Software\\Vor Systems\\Lumio\\120\\LumioVT12\\") + section;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return u"<missing>";
    WCHAR text[64] = {};
    DWORD size = sizeof text - sizeof(WCHAR), type = 0;
    const LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::u16string(text) : u"<missing>";
}

HWND FindController()
{
    return FindWindowW(VITRINE_NAME, VITRINE_NAME);
}

class Program : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadDecoders();
        RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120");
        // Frames fully opaque, so that their rendering shows the pictures' own colours.
        SetSetting(VITRINE_SETTINGS, u"FrameOpacity", 100);
        SetSettingText(VITRINE_SETTINGS, u"SourceFolder", W(scratch.path + "/none"));
    }
    void TearDown() override
    {
        for (pid_t pid : started)
            if (pid > 0 && Running(pid))
            {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
    }
    pid_t Start(const std::vector<std::string>& arguments)
    {
        const pid_t pid = Spawn(arguments);
        started.push_back(pid);
        return pid;
    }
    // Starts a copy and waits until its hidden window answers.
    void StartFirst(const std::vector<std::string>& arguments = {})
    {
        first = Start(arguments);
        ASSERT_GT(first, 0);
        ASSERT_TRUE(win::test::PumpUntil([] { return FindController() != nullptr; }, 30000))
            << "the hidden window did not come up";
    }
    Scratch scratch;
    std::vector<pid_t> started;
    pid_t first = -1;
};
} // namespace

TEST_F(Program, killWithNoCopyRunningRemovesTheAutostartEntryAndEnds)
{
    ASSERT_TRUE(shellbridge::WriteAutostartEntry({VITRINE_NAME, W(ProgramPath()), {}, u""}));
    const std::string entry = shellbridge::AutostartEntryPath(VITRINE_NAME);
    ASSERT_TRUE(fs::exists(entry));
    const pid_t killer = Start({"/kill"});
    EXPECT_EQ(WaitFor(killer), 0);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(FindController(), nullptr);
}

TEST_F(Program, killEndsARunningCopyAndASecondStartEndsAtOnce)
{
    StartFirst();
    // A second start, or one whose switch is not exactly "/kill", only brings the first forward.
    for (const char* line : {"", "/KILL", "/kill now"})
    {
        SCOPED_TRACE(line);
        const pid_t second = Start(std::string(line).empty() ? std::vector<std::string>{}
                                                              : std::vector<std::string>{line});
        EXPECT_EQ(WaitFor(second), 0);
        EXPECT_TRUE(Running(first));
    }
    ASSERT_TRUE(shellbridge::WriteAutostartEntry({VITRINE_NAME, W(ProgramPath()), {}, u""}));
    const pid_t killer = Start({"/kill"});
    EXPECT_EQ(WaitFor(killer), 0);
    EXPECT_EQ(WaitFor(first), 0) << "the running copy ended";
    EXPECT_FALSE(fs::exists(shellbridge::AutostartEntryPath(VITRINE_NAME)));
}

TEST_F(Program, theMainProgramHandsAFolderToACopyItStartsAndThenToTheRunningOne)
{
    // Two folders of solid pictures (ImageMagick): grey 0x50 and a blue.
    ASSERT_TRUE(MakePng(scratch.path + "/first/a.png", 40, 30, "#505050"));
    ASSERT_TRUE(MakePng(scratch.path + "/second/b.png", 40, 30, "#2040C0"));

    // As the main program does when none runs: start it waiting for a folder.
    StartFirst({"/nodefaultfolder"});
    HWND frame1 = nullptr;
    ASSERT_TRUE(win::test::PumpUntil([&] { return (frame1 = FindWindowW(u"Frame1", u"Lumio Vitrine 1")) != nullptr; },
                                     30000));
    {
        CSettingsKey exchange(HKEY_CURRENT_USER, VITRINE_EXCHANGE_KEY);
        ASSERT_EQ(exchange.SetString(u"Folder", W(scratch.path + "/first").c_str()), ERROR_SUCCESS);
    }
    // The send returns once the frame has taken the folder.
    SendMessageW(frame1, WM_SLIDESHOW, SLIDESHOW_HANDOVER, 0);
    // A file of this test's own: tests of other processes render theirs meanwhile.
    const std::string png = scratch.path + "/frame.png";
    ASSERT_TRUE(win::RenderRemoteWindow(frame1, png));
    const win::test::Image shown = win::test::LoadPng(png);
    ASSERT_GT(shown.width, 0);
    EXPECT_EQ(shown.argb[static_cast<size_t>(shown.height / 2) * shown.width + shown.width / 2] & 0xFFFFFF,
              0x505050u)
        << "the folder's first picture fills the frame; frame of " << [&] {
               DWORD pid = 0;
               GetWindowThreadProcessId(frame1, &pid);
               return pid;
           }() << ", first " << first;
    EXPECT_EQ(ExchangeText(u"Folder"), W(scratch.path + "/first")) << "a frame leaves Folder";

    // Then to the running copy: its hidden window opens a frame and writes HWND.
    {
        CSettingsKey exchange(HKEY_CURRENT_USER, VITRINE_EXCHANGE_KEY);
        ASSERT_EQ(exchange.SetString(u"Folder", W(scratch.path + "/second").c_str()), ERROR_SUCCESS);
        exchange.DeleteValue(u"HWND");
    }
    PostMessageW(FindController(), WM_SLIDESHOW, SLIDESHOW_HANDOVER, 0);
    ASSERT_TRUE(win::test::PumpUntil([] { return ExchangeNumber(u"HWND") != 0; }, 30000));
    EXPECT_EQ(ExchangeText(u"Folder"), u"");
    // Found as the first one was: a copy busy past the lookup's patience
    // (a loaded machine, a sanitizer build) is passed over by one lookup.
    HWND frame2 = nullptr;
    ASSERT_TRUE(win::test::PumpUntil([&] { return (frame2 = FindWindowW(u"Frame2", u"Lumio Vitrine 2")) != nullptr; },
                                     30000));
    ASSERT_TRUE(win::RenderRemoteWindow(frame2, png));
    const win::test::Image second = win::test::LoadPng(png);
    ASSERT_GT(second.width, 0);
    EXPECT_EQ(second.argb[static_cast<size_t>(second.height / 2) * second.width + second.width / 2] & 0xFFFFFF,
              0x2040C0u);

    // Closing Frame1 stores its place; closing the last frame ends the program.
    SendMessageW(frame1, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(win::test::PumpUntil([] { return SettingText(u"Frame1", u"TopLeft") != u"<missing>"; }, 30000));
    const std::u16string place = SettingText(u"Frame1", u"TopLeft");
    EXPECT_NE(place.find(u','), std::u16string::npos) << win32::Utf16ToUtf8(place);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\LumioVT12\\Settings", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD count = 0, size = sizeof count;
    EXPECT_EQ(RegQueryValueExW(key, u"FrameWndCount", nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(Running(first));
    SendMessageW(frame2, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(WaitFor(first), 0) << "the last frame closed";
}

TEST_F(Program, theEndOfTheSessionClosesTheFramesWhichStoreTheirPlace)
{
    StartFirst();
    ASSERT_TRUE(win::test::PumpUntil([] { return FindWindowW(u"Frame1", u"Lumio Vitrine 1") != nullptr; }, 30000));
    EXPECT_EQ(SettingText(u"Frame1", u"TopLeft"), u"<missing>");
    // What log-out sends a program.
    ASSERT_EQ(::kill(first, SIGTERM), 0);
    EXPECT_EQ(WaitFor(first), 0);
    EXPECT_EQ(SettingText(u"Frame1", u"TopLeft"), u"925,35") << "the first run's place, top right";
}

namespace
{
// A program folder like the built one without its themes: the program's own
// file linked in (the program folder is where the running file lies),
// everything else a link to the build's. Inside the build tree, so that the
// file can be a hard link; removed with the object.
class FolderWithoutThemes
{
public:
    FolderWithoutThemes()
    {
        const std::string bin = std::string(LUMIO_BINARY_DIR) + "/bin";
        std::string pattern = std::string(LUMIO_BINARY_DIR) + "/vitrine-program-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return;
        path = pattern;
        std::error_code e;
        for (const auto& entry : fs::directory_iterator(bin))
        {
            const std::string name = entry.path().filename().string();
            const fs::path to = fs::path(path) / name;
            if (name == "LumioVT Themes")
                continue;
            if (name == "LumioVT12")
            {
                fs::create_hard_link(entry.path(), to, e);
                if (e)
                    fs::copy_file(entry.path(), to, e);
            }
            else
                fs::create_symlink(entry.path(), to, e);
            if (e)
                failed = name + ": " + e.message();
        }
    }
    ~FolderWithoutThemes()
    {
        std::error_code e;
        if (!path.empty())
            fs::remove_all(path, e); // the links only, never what they point to
    }
    std::string path;
    std::string failed;
};

// A message box of this process, shown and rendered while it waits for its answer.
win::test::Image RenderOwnMessageBox(const std::u16string& text, const std::u16string& caption)
{
    static win::test::Image rendered;
    static std::u16string title;
    rendered = win::test::Image{};
    title = caption;
    WNDCLASSW wc{};
    wc.lpszClassName = u"VitrineBoxRenderer";
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg != WM_APP)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        // Posted before the box opened: it is the box's own loop that runs this.
        if (HWND box = FindWindowW(u"LumioMessageBox", title.c_str()); box && !win::IsRemoteWindow(box))
        {
            rendered = win::test::RenderWindow(box);
            PostMessageW(box, WM_CLOSE, 0, 0);
        }
        return 0;
    };
    RegisterClassW(&wc);
    const HWND helper = CreateWindowExW(0, u"VitrineBoxRenderer", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                        nullptr, nullptr);
    PostMessageW(helper, WM_APP, 0, 0);
    const auto previous = win::SetMessageBoxAnswerer(nullptr);
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    win::SetMessageBoxAnswerer(previous);
    DestroyWindow(helper);
    return rendered;
}
} // namespace

TEST_F(Program, withoutAnyThemeItTellsTheUserAndEnds)
{
    FolderWithoutThemes folder;
    ASSERT_FALSE(folder.path.empty());
    ASSERT_EQ(folder.failed, "");
    first = win::test::SpawnProgram(folder.path + "/LumioVT12", {});
    ASSERT_GT(first, 0);
    started.push_back(first);
    HWND box = nullptr;
    ASSERT_TRUE(win::test::PumpUntil(
        [&] { return (box = FindWindowW(u"LumioMessageBox", VITRINE_NAME)) != nullptr; }, 30000))
        << "no error box came up";
    EXPECT_TRUE(win::IsRemoteWindow(box));
    EXPECT_EQ(FindController(), nullptr) << "nothing else starts";
    // The box says text 109: it looks as this process's box with that text does.
    const std::string png = scratch.path + "/no-theme.png";
    ASSERT_TRUE(win::RenderRemoteWindow(box, png));
    const win::test::Image theirs = win::test::LoadPng(png);
    const win::test::Image ours = RenderOwnMessageBox(
        u"No picture frame theme could be loaded. Please install Lumio Vitrine again.", VITRINE_NAME);
    ASSERT_GT(ours.width, 0);
    EXPECT_EQ(theirs.width, ours.width);
    EXPECT_EQ(theirs.height, ours.height);
    EXPECT_TRUE(theirs.argb == ours.argb) << "the box shows another text";
    const win::test::Image other = RenderOwnMessageBox(u"Another text.", VITRINE_NAME);
    EXPECT_FALSE(other.argb == ours.argb) << "the text shows in the rendering";
    // Answered, the program ends.
    PostMessageW(box, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitFor(first), 0);
    EXPECT_EQ(FindController(), nullptr);
}

namespace
{

// A click in the middle of a control of the program.
bool ClickMiddle(HWND control)
{
    RECT r{};
    return win::GetRemoteWindowRect(control, &r) &&
           input::MouseClick(control, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2});
}

// The popup menu `open` opens, once it shows, and its item with that letter picked.
bool PickFromMenu(HWND anyWindow, const std::function<bool()>& open, char16_t letter)
{
    if (!open())
        return false;
    const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
        anyWindow, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, 30000);
    return menu.hwnd && input::TypeKeys(menu.hwnd, std::u16string(1, letter));
}

// An item of the tray icon's menu (a right click on the icon).
bool TrayMenuItem(char16_t letter)
{
    HWND controller = FindController();
    return controller && PickFromMenu(
                             controller,
                             [&] { return input::ClickNotifyIcon(controller, kTrayIconId, win::NotifyClick::Context); },
                             letter);
}

// The tray's Exit, and the program's exit status: the program may end before
// it answers the key that ends it, so its status is what tells.
int ExitFromTray(pid_t pid)
{
    (void)TrayMenuItem(u'x');
    return WaitFor(pid);
}

bool Overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

COLORREF Middle(HWND frame, const std::string& png)
{
    if (!win::RenderRemoteWindow(frame, png))
        return 0xFFFFFFFF;
    const win::test::Image shown = win::test::LoadPng(png);
    if (shown.width <= 0)
        return 0xFFFFFFFF;
    return shown.argb[static_cast<size_t>(shown.height / 2) * shown.width + shown.width / 2] & 0xFFFFFF;
}
} // namespace

// Two frames with folders of their own, one with its own interval chosen in
// its options: the next start brings both back where they were, with their
// folders and intervals; a frame made while another is open opens apart
// from it. The options and the tray's New Frame and Exit are reached by
// real input: a right click on the frame or the tray icon, the item's letter.
TEST_F(Program, framesComeBackWithTheirFoldersAndIntervalsAndANewFrameOpensApart)
{
    const win::test::ScopedEnvironment hooks("LUMIO_TEST_HOOKS", "1");
    ASSERT_TRUE(MakePng(scratch.path + "/first/a.png", 40, 30, "#505050"));
    ASSERT_TRUE(MakePng(scratch.path + "/second/b.png", 40, 30, "#2040C0"));
    const std::string png = scratch.path + "/frame.png";
    StartFirst();
    HWND frame1 = nullptr;
    ASSERT_TRUE(win::test::PumpUntil([&] { return (frame1 = FindWindowW(u"Frame1", u"Lumio Vitrine 1")) != nullptr; },
                                     30000));
    // Each frame gets its folder as the main program hands folders over.
    {
        CSettingsKey exchange(HKEY_CURRENT_USER, VITRINE_EXCHANGE_KEY);
        ASSERT_EQ(exchange.SetString(u"Folder", W(scratch.path + "/first").c_str()), ERROR_SUCCESS);
    }
    SendMessageW(frame1, WM_SLIDESHOW, SLIDESHOW_HANDOVER, 0);
    {
        CSettingsKey exchange(HKEY_CURRENT_USER, VITRINE_EXCHANGE_KEY);
        ASSERT_EQ(exchange.SetString(u"Folder", W(scratch.path + "/second").c_str()), ERROR_SUCCESS);
        exchange.DeleteValue(u"HWND");
    }
    PostMessageW(FindController(), WM_SLIDESHOW, SLIDESHOW_HANDOVER, 0);
    HWND frame2 = nullptr;
    ASSERT_TRUE(win::test::PumpUntil([&] { return (frame2 = FindWindowW(u"Frame2", u"Lumio Vitrine 2")) != nullptr; },
                                     30000));
    RECT place1{}, place2{};
    ASSERT_TRUE(win::GetRemoteWindowRect(frame1, &place1));
    ASSERT_TRUE(win::GetRemoteWindowRect(frame2, &place2));
    EXPECT_FALSE(Overlap(place1, place2)) << "the new frame opened over the first";

    // Frame 2's interval: its options, the slider moved with the arrow keys.
    auto openOptions = [&](HWND frame) {
        RECT r{};
        EXPECT_TRUE(win::GetRemoteWindowRect(frame, &r));
        const POINT middle{(r.right - r.left) / 2, (r.bottom - r.top) / 2};
        EXPECT_TRUE(PickFromMenu(
            frame, [&] { return input::MouseClick(frame, middle, win::test::Button::Right); }, u'o'))
            << "the frame's menu";
        HWND dialog = nullptr;
        EXPECT_TRUE(win::test::PumpUntil(
            [&] { return (dialog = FindWindowW(nullptr, u"Lumio Vitrine Options")) != nullptr; }, 30000));
        return dialog;
    };
    auto position = [](HWND slider) {
        DWORD_PTR at = 0;
        EXPECT_TRUE(SendMessageTimeoutW(slider, TBM_GETPOS, 0, 0, SMTO_NORMAL, 30000, &at));
        return static_cast<int>(at);
    };
    HWND dialog = openOptions(frame2);
    ASSERT_NE(dialog, nullptr);
    HWND slider = win::GetRemoteDlgItem(dialog, vitrine::IDC_OPTIONS_DURATION);
    ASSERT_NE(slider, nullptr);
    const int was = position(slider);
    DWORD_PTR last = 0;
    ASSERT_TRUE(SendMessageTimeoutW(slider, TBM_GETRANGEMAX, 0, 0, SMTO_NORMAL, 30000, &last));
    RECT r{};
    ASSERT_TRUE(win::GetRemoteWindowRect(slider, &r));
    // A click in the middle gives the slider the focus (and pages its thumb towards
    // the point); End and three steps back then make the interval known, whenever
    // each input arrives.
    ASSERT_TRUE(input::MouseClick(slider, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    ASSERT_TRUE(input::KeyClick(slider, VK_END));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(input::KeyClick(slider, VK_LEFT));
    const int chosen = static_cast<int>(last) - 3;
    ASSERT_NE(chosen, was);
    ASSERT_TRUE(win::test::PumpUntil([&] { return position(slider) == chosen; }, 30000));
    ASSERT_TRUE(ClickMiddle(win::GetRemoteDlgItem(dialog, IDOK)));
    ASSERT_TRUE(win::test::PumpUntil([&] { return !IsWindow(dialog); }, 30000));

    // The tray's Exit ends the program; the frames keep what they show.
    EXPECT_EQ(ExitFromTray(first), 0);

    StartFirst();
    ASSERT_TRUE(win::test::PumpUntil(
        [&] {
            frame1 = FindWindowW(u"Frame1", u"Lumio Vitrine 1");
            frame2 = FindWindowW(u"Frame2", u"Lumio Vitrine 2");
            return frame1 && frame2;
        },
        30000))
        << "both frames came back";
    RECT back1{}, back2{};
    ASSERT_TRUE(win::GetRemoteWindowRect(frame1, &back1));
    ASSERT_TRUE(win::GetRemoteWindowRect(frame2, &back2));
    EXPECT_TRUE(EqualRect(&back1, &place1));
    EXPECT_TRUE(EqualRect(&back2, &place2));
    EXPECT_TRUE(win::test::PumpUntil([&] { return Middle(frame1, png) == 0x505050u; }, 30000)) << "its folder";
    EXPECT_TRUE(win::test::PumpUntil([&] { return Middle(frame2, png) == 0x2040C0u; }, 30000)) << "its folder";
    dialog = openOptions(frame2);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(position(win::GetRemoteDlgItem(dialog, vitrine::IDC_OPTIONS_DURATION)), chosen) << "its interval";
    WCHAR folder[512] = {};
    GetWindowTextW(win::GetRemoteDlgItem(dialog, vitrine::IDC_OPTIONS_FOLDER), folder, 512);
    EXPECT_EQ(win32::Utf16ToUtf8(folder), scratch.path + "/second");
    ASSERT_TRUE(ClickMiddle(win::GetRemoteDlgItem(dialog, IDCANCEL)));
    ASSERT_TRUE(win::test::PumpUntil([&] { return !IsWindow(dialog); }, 30000));
    dialog = openOptions(frame1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(position(win::GetRemoteDlgItem(dialog, vitrine::IDC_OPTIONS_DURATION)), was) << "the other keeps the default";
    ASSERT_TRUE(ClickMiddle(win::GetRemoteDlgItem(dialog, IDCANCEL)));
    ASSERT_TRUE(win::test::PumpUntil([&] { return !IsWindow(dialog); }, 30000));

    // One more frame from the tray: apart from both.
    ASSERT_TRUE(TrayMenuItem(u'n'));
    HWND frame3 = nullptr;
    ASSERT_TRUE(win::test::PumpUntil([&] { return (frame3 = FindWindowW(u"Frame3", u"Lumio Vitrine 3")) != nullptr; },
                                     30000));
    RECT place3{};
    ASSERT_TRUE(win::GetRemoteWindowRect(frame3, &place3));
    EXPECT_FALSE(Overlap(place3, back1));
    EXPECT_FALSE(Overlap(place3, back2));
    EXPECT_EQ(ExitFromTray(first), 0);
}

} // namespace program_test
