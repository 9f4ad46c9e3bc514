// The real Lumio12, started offscreen on a folder of camera JPEGs (EXIF
// orientations 1, 3 and 6) and a PNG with transparency, with a registry of
// its own: the list's slide-show button (2042) with nothing chosen plays
// every listed picture full screen on the browser's monitor, Space moves on
// to the next picture, Escape ends the show and the show's delay is kept in
// "SlideShowDelay". Without a Direct3D device the fallback presenter plays
// after its warning. A show of one picture alone is refused (text 1502).
// The settings command (2201, the Tools menu) opens the settings dialog: a
// delay typed there plays the show and is kept for the next one, which the
// slide-show button starts without the dialog; settings that ask for the
// file source open the dialog on its Pictures page. The viewer's
// full-screen slide show (its View menu) plays its folder's pictures, with
// or without its settings dialog (which has no Pictures page).
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/LumioApp.h"

namespace slide_show_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
// The list's second bar: its first button is the slide show's (23 pixels a button).
constexpr int kBottomBar = 59399;
constexpr POINT kSlideShowButton{23 / 2, 11};
constexpr POINT kFirstCell{56, 48};

class SlideShowProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("pics"));
        for (const char* name : {"f1-exif.jpg", "f3-exif.jpg", "f6-exif.jpg"})
            fs::copy_file(kSamples + name, Path(std::string("pics/") + name));
        ASSERT_EQ(std::system(("/usr/bin/convert -size 120x90 xc:none -fill 'rgba(255,0,0,0.6)' -draw "
                               "'circle 60,45 60,10' '" +
                               Path("pics/alpha.png") + "'")
                                  .c_str()),
                  0);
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
    bool JournalStarts(const std::string& prefix) const
    {
        for (const std::string& line : FileJournal())
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    HWND Start(pid_t& pid, const std::string& folder)
    {
        std::filesystem::remove(root + "/journal.txt");
        pid = Launch(program, {Path(folder)});
        HWND window = nullptr;
        const std::u16string title = W(folder) + u" - Lumio";
        EXPECT_TRUE(WaitFor(
            [&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, title.c_str())) != nullptr || !Running(pid); },
            kProcessHangGuardMs));
        EXPECT_TRUE(WaitFor([&] { return JournalStarts("browser list shown") || !Running(pid); }, kProcessHangGuardMs))
            << JournalText();
        return window;
    }
    void Kill(pid_t first)
    {
        const pid_t killer = Launch(program, {"/kill"});
        EXPECT_EQ(Wait(killer), 0);
        EXPECT_EQ(Wait(first), 0);
    }
    bool PressSlideShowButton(HWND window)
    {
        const auto bar = input::WaitForRemoteWindow(
            window, [](const input::RemoteWindowInfo& w) { return w.id == kBottomBar; }, kHangGuardMs);
        return bar.hwnd && input::MouseClick(bar.hwnd, kSlideShowButton);
    }
    // The show's window as it stands, or a null one.
    input::RemoteWindowInfo Show(HWND anyWindow)
    {
        for (const auto& w : input::ListRemoteWindows(anyWindow))
            if (!w.parent && w.visible && w.text == u"Vor Slideshow")
                return w;
        return {};
    }
    // Picks the menu entry of `key` in the popup of `menuKey` (Alt+key).
    bool PickFromMenu(HWND window, int menuKey, int key)
    {
        if (!input::KeyClick(window, menuKey, input::kAlt))
            return false;
        const auto popup = input::WaitForRemoteWindow(
            window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768" && w.visible; },
            kHangGuardMs);
        return popup.hwnd && input::KeyClick(popup.hwnd, key);
    }
    // The settings dialog as it shows, and one of its controls (inside its pages).
    HWND SettingsDialog(HWND anyWindow)
    {
        return input::WaitForRemoteWindow(
                   anyWindow,
                   [](const input::RemoteWindowInfo& w) {
                       return !w.parent && w.visible && w.className == u"#32770" && w.text == u"Slide Show";
                   },
                   kProcessHangGuardMs)
            .hwnd;
    }
    input::RemoteWindowInfo Control(HWND anyWindow, int id)
    {
        return input::WaitForRemoteWindow(
            anyWindow, [id](const input::RemoteWindowInfo& w) { return w.id == id && w.visible; }, kHangGuardMs);
    }
    bool ClickControl(HWND anyWindow, int id)
    {
        const auto c = Control(anyWindow, id);
        return c.hwnd && input::MouseClick(c.hwnd, POINT{6, (c.rect.bottom - c.rect.top) / 2});
    }
    // The first slide (the list's PNG: its red circle) shown, Space moving on
    // to a camera JPEG, Escape ending the show.
    void PlayThrough(HWND window, const std::string& name)
    {
        input::RemoteWindowInfo show;
        ASSERT_TRUE(WaitFor([&] { return (show = Show(window)).hwnd != nullptr; }, kProcessHangGuardMs))
            << JournalText();
        const auto red = [](const win::test::Image& shot) {
            int count = 0;
            for (int y = 0; y < shot.height; y += 2)
                for (int x = 0; x < shot.width; x += 2)
                    if (const COLORREF c = shot.At(x, y); GetRValue(c) > GetGValue(c) + 30)
                        ++count;
            return count;
        };
        const std::string first = Artifact("slide-show-program-" + name + "-first.png");
        EXPECT_TRUE(WaitFor(
            [&] { return win::RenderRemoteWindow(show.hwnd, first) && red(win::test::LoadPng(first)) > 100; },
            kProcessHangGuardMs))
            << "the first slide never showed";
        ASSERT_TRUE(input::KeyClick(show.hwnd, VK_SPACE));
        const std::string second = Artifact("slide-show-program-" + name + "-second.png");
        EXPECT_TRUE(WaitFor(
            [&] {
                if (!win::RenderRemoteWindow(show.hwnd, second))
                    return false;
                const win::test::Image shot = win::test::LoadPng(second);
                int lit = 0;
                for (int y = 0; y < shot.height; y += 2)
                    for (int x = 0; x < shot.width; x += 2)
                        if (const COLORREF c = shot.At(x, y); GetRValue(c) + GetGValue(c) + GetBValue(c) > 120)
                            ++lit;
                return red(shot) == 0 && lit > 100;
            },
            kProcessHangGuardMs))
            << "Space did not move on";
        ASSERT_TRUE(input::KeyClick(show.hwnd, VK_ESCAPE));
        ASSERT_TRUE(WaitFor([&] { return Show(window).hwnd == nullptr; }, kProcessHangGuardMs));
    }
    // Types `text` into the edit `field` in place of what it holds.
    bool Retype(HWND field, const std::u16string& text)
    {
        if (!input::MouseClick(field, POINT{4, 4}))
            return false;
        input::KeyClick(field, VK_END);
        for (int i = 0; i < 6; ++i)
            input::KeyClick(field, VK_BACK);
        return input::TypeKeys(field, text) && WaitFor([&] {
                   WCHAR shown[32] = {};
                   GetWindowTextW(field, shown, 32);
                   return std::u16string(shown) == text;
               });
    }
    std::string program;
};

TEST_F(SlideShowProgram, playsTheListedPicturesFullScreenMovesOnWithSpaceAndEndsWithEscape)
{
    pid_t pid = -1;
    HWND window = Start(pid, "pics");
    ASSERT_NE(window, nullptr) << JournalText();
    ASSERT_TRUE(PressSlideShowButton(window));
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("browser slide show") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    // Nothing chosen: every listed picture is a slide.
    EXPECT_TRUE(FileJournalHas("browser slide show 4 situation 0")) << JournalText();
    input::RemoteWindowInfo show;
    ASSERT_TRUE(WaitFor([&] { return (show = Show(window)).hwnd != nullptr; }, kProcessHangGuardMs)) << JournalText();
    // Full screen on the browser's monitor.
    RECT monitor{}, work{};
    ASSERT_TRUE(input::RemoteMonitor(window, &monitor, &work));
    EXPECT_EQ(show.rect.left, monitor.left);
    EXPECT_EQ(show.rect.top, monitor.top);
    EXPECT_EQ(show.rect.right, monitor.right);
    EXPECT_EQ(show.rect.bottom, monitor.bottom);

    // The first picture painted (something other than the black background),
    // then Space brings another picture.
    const std::string first = Artifact("slide-show-program-first.png");
    auto lit = [](const win::test::Image& shot) {
        int count = 0;
        for (int y = 0; y < shot.height; y += 2)
            for (int x = 0; x < shot.width; x += 2)
                if (const COLORREF c = shot.At(x, y); GetRValue(c) + GetGValue(c) + GetBValue(c) > 120)
                    ++count;
        return count;
    };
    auto red = [](const win::test::Image& shot) {
        int count = 0;
        for (int y = 0; y < shot.height; y += 2)
            for (int x = 0; x < shot.width; x += 2)
                if (const COLORREF c = shot.At(x, y); GetRValue(c) > GetGValue(c) + 30)
                    ++count;
        return count;
    };
    win::test::Image firstShot;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(show.hwnd, first))
                return false;
            firstShot = win::test::LoadPng(first);
            return red(firstShot) > 100; // the list's first: the PNG's circle

        },
        kProcessHangGuardMs))
        << "the first slide never showed";
    // The PNG's 60 % red laid over the show's black background, as
    // ImageMagick flattens it (the circle's middle is the screen's).
    const COLORREF middle = firstShot.At(firstShot.width / 2, firstShot.height / 2);
    const std::string flattened = lumiotest::PeerOutput("/usr/bin/convert '" + Path("pics/alpha.png") +
                                                        "' -background black -flatten -format '%[fx:int(255*p{60,45}.r)]' info:");
    EXPECT_NEAR(int(GetRValue(middle)), std::stoi(flattened), 2) << flattened;
    EXPECT_EQ(int(GetGValue(middle)), 0);
    ASSERT_TRUE(input::KeyClick(show.hwnd, VK_SPACE));
    const std::string second = Artifact("slide-show-program-second.png");
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(show.hwnd, second))
                return false;
            // The next slide (the list's second, a camera JPEG) whole: the
            // first one's red circle gone, the JPEG's light pixels shown.
            const win::test::Image shot = win::test::LoadPng(second);
            return shot.width == firstShot.width && shot.height == firstShot.height && red(shot) == 0 &&
                   lit(shot) > 100;
        },
        kProcessHangGuardMs))
        << "Space did not move on";

    // Escape ends the show; its delay is kept for the next one.
    ASSERT_TRUE(input::KeyClick(show.hwnd, VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return Show(window).hwnd == nullptr; }, kProcessHangGuardMs));
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"SlideShowDelay"), 9u);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"SlideShowRepeat"), 1u);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The folder of kept originals is left out of what the browser hands to the
// show: every listed entry selected, that folder among them, is a selection
// of pictures alone (situation 1, choice 2) whose four pictures are the
// slides, not a selection with a folder whose originals would join them.
TEST_F(SlideShowProgram, leavesTheOriginalsFolderOutOfTheSelection)
{
    fs::create_directories(Path("pics/[Originals]"));
    fs::copy_file(kSamples + std::string("f1-exif.jpg"), Path("pics/[Originals]/f1-exif.jpg"));
    pid_t pid = -1;
    HWND window = Start(pid, "pics");
    ASSERT_NE(window, nullptr) << JournalText();
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(PressSlideShowButton(window));
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("browser slide show") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(FileJournalHas("browser slide show 4 situation 1")) << JournalText();
    input::RemoteWindowInfo show;
    ASSERT_TRUE(WaitFor([&] { return (show = Show(window)).hwnd != nullptr; }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(input::KeyClick(show.hwnd, VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return Show(window).hwnd == nullptr; }, kProcessHangGuardMs));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Where no Direct3D device can be made, the show plays on the fallback
// presenter after its warning; ticking the warning's box stores that it is
// not to be shown again.
TEST_F(SlideShowProgram, playsOnTheFallbackPresenterAfterItsWarningWhenNoDeviceCanBeMade)
{
    Set("LUMIO_PRESENT", "none");
    pid_t pid = -1;
    HWND window = Start(pid, "pics");
    ASSERT_NE(window, nullptr) << JournalText();
    ASSERT_TRUE(PressSlideShowButton(window));
    const auto warning = input::WaitForRemoteWindow(
        window,
        [](const input::RemoteWindowInfo& w) { return !w.parent && w.visible && w.className == u"#32770"; },
        kProcessHangGuardMs);
    ASSERT_NE(warning.hwnd, nullptr) << JournalText();
    EXPECT_EQ(warning.text, u"Slide Show");
    EXPECT_TRUE(win::RenderRemoteWindow(warning.hwnd, Artifact("slide-show-program-fallback-warning.png")));
    const HWND box = win::GetRemoteDlgItem(warning.hwnd, 7702);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(input::MouseClick(box, POINT{5, 5}));
    const HWND ok = win::GetRemoteDlgItem(warning.hwnd, IDOK);
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(input::MouseClick(ok, POINT{10, 5}));
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("browser slide show") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(FileJournalHas("browser slide show 4 situation 0 fallback")) << JournalText();
    input::RemoteWindowInfo show;
    ASSERT_TRUE(WaitFor([&] { return (show = Show(window)).hwnd != nullptr; }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::string png = Artifact("slide-show-program-fallback.png");
            if (!win::RenderRemoteWindow(show.hwnd, png))
                return false;
            const win::test::Image shot = win::test::LoadPng(png);
            int red = 0;
            for (int y = 0; y < shot.height; y += 2)
                for (int x = 0; x < shot.width; x += 2)
                    red += GetRValue(shot.At(x, y)) > GetGValue(shot.At(x, y)) + 30;
            return red > 100; // the list's first: the PNG's circle
        },
        kProcessHangGuardMs))
        << "the fallback presenter's first slide never showed";
    ASSERT_TRUE(input::KeyClick(show.hwnd, VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return Show(window).hwnd == nullptr; }, kProcessHangGuardMs));
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"SlideShowShowSlideshowWarning"), 0u);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// One picture alone makes no show: the program says why (text 1502).
TEST_F(SlideShowProgram, refusesAShowOfOnePicture)
{
    fs::create_directories(Path("one"));
    fs::copy_file(kSamples + "f1-exif.jpg", Path("one/f1.jpg"));
    pid_t pid = -1;
    HWND window = Start(pid, "one");
    ASSERT_NE(window, nullptr) << JournalText();
    ASSERT_TRUE(PressSlideShowButton(window));
    // The program's message (journalled by the test hooks instead of shown).
    EXPECT_TRUE(WaitFor([&] { return JournalStarts("message A slide show needs at least two pictures") || !Running(pid); },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(Show(window).hwnd, nullptr);
    EXPECT_FALSE(JournalStarts("browser slide show"));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
// The settings command opens the dialog; a delay typed there plays the
// show and stays for the next show, which the slide-show button starts at
// once (the settings do not ask for the file source).
TEST_F(SlideShowProgram, keepsTheDelayChosenInTheSettingsDialogForTheNextShow)
{
    constexpr int kDelayField = 3278, kStart = IDOK, kSources = 3351;
    pid_t pid = -1;
    HWND window = Start(pid, "pics");
    ASSERT_NE(window, nullptr) << JournalText();
    ASSERT_TRUE(PickFromMenu(window, 'T', 'I')); // Tools, "Slide Show Settings..."
    const HWND dialog = SettingsDialog(window);
    ASSERT_NE(dialog, nullptr) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser slide show settings")) << JournalText();
    // The basic page first; the Pictures page is there but not shown.
    const auto field = Control(dialog, kDelayField);
    ASSERT_NE(field.hwnd, nullptr);
    EXPECT_EQ(Control(dialog, kSources).hwnd, nullptr);
    ASSERT_TRUE(Retype(field.hwnd, u"5"));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog, Artifact("slide-show-program-settings.png")));
    ASSERT_TRUE(ClickControl(dialog, kStart));
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("browser slide show 4") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_NO_FATAL_FAILURE(PlayThrough(window, "settings"));
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"SlideShowDelay"), 5u);

    // The next show: no dialog, the kept delay (which it stores again as it ends).
    std::filesystem::remove(root + "/journal.txt");
    ASSERT_TRUE(PressSlideShowButton(window));
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("browser slide show 4") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_FALSE(JournalStarts("browser slide show settings"));
    ASSERT_NO_FATAL_FAILURE(PlayThrough(window, "after-settings"));
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"SlideShowDelay"), 5u);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Settings that ask for the file source of the kind of selection open the
// dialog on its Pictures page before the show.
TEST_F(SlideShowProgram, asksForTheFileSourceFirstWhenTheSettingsSaySo)
{
    constexpr int kSources = 3351, kStart = IDOK;
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"SlideShowNoSelDontAsk", 0);
    pid_t pid = -1;
    HWND window = Start(pid, "pics");
    ASSERT_NE(window, nullptr) << JournalText();
    ASSERT_TRUE(PressSlideShowButton(window));
    const HWND dialog = SettingsDialog(window);
    ASSERT_NE(dialog, nullptr) << JournalText();
    const auto sources = Control(dialog, kSources);
    ASSERT_NE(sources.hwnd, nullptr);
    WCHAR chosen[256] = {};
    GetWindowTextW(sources.hwnd, chosen, 256);
    EXPECT_EQ(std::u16string(chosen), u"Every picture of the list");
    EXPECT_TRUE(win::RenderRemoteWindow(dialog, Artifact("slide-show-program-sources.png")));
    ASSERT_TRUE(ClickControl(dialog, kStart));
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("browser slide show 4 situation 0") || !Running(pid); },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_NO_FATAL_FAILURE(PlayThrough(window, "asked"));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The viewer's full-screen slide show plays the pictures of its list (the
// folder of the picture opened), at once or after its settings dialog,
// which has no Pictures page.
TEST_F(SlideShowProgram, playsTheViewersPicturesFullScreenFromItsViewMenu)
{
    constexpr int kDelayField = 3278, kSources = 3351, kStart = IDOK;
    const std::string file = Path("pics/f3-exif.jpg");
    std::filesystem::remove(root + "/journal.txt");
    const pid_t pid = Launch(program, {file});
    HWND viewer = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (viewer = FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + file).c_str())) != nullptr || !Running(pid); },
        kProcessHangGuardMs));
    ASSERT_NE(viewer, nullptr) << JournalText();
    // The folder is the list.
    ASSERT_TRUE(PickFromMenu(viewer, 'V', 'W')); // View, "Full-Screen Slide Show"
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("viewer slide show") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(FileJournalHas("viewer slide show 4")) << JournalText();
    ASSERT_NO_FATAL_FAILURE(PlayThrough(viewer, "viewer"));

    // With its settings: no Pictures page, the delay typed kept.
    std::filesystem::remove(root + "/journal.txt");
    ASSERT_TRUE(PickFromMenu(viewer, 'V', 'R')); // View, "Full-Screen Slide Show Settings..."
    const HWND dialog = SettingsDialog(viewer);
    ASSERT_NE(dialog, nullptr) << JournalText();
    const auto field = Control(dialog, kDelayField);
    ASSERT_NE(field.hwnd, nullptr);
    for (const auto& w : input::ListRemoteWindows(dialog))
        EXPECT_NE(w.id, kSources) << "the viewer's dialog has a Pictures page";
    ASSERT_TRUE(Retype(field.hwnd, u"7"));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog, Artifact("slide-show-program-viewer-settings.png")));
    ASSERT_TRUE(ClickControl(dialog, kStart));
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("viewer slide show 4") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_NO_FATAL_FAILURE(PlayThrough(viewer, "viewer-settings"));
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"SlideShowDelay"), 7u);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace slide_show_program_test

namespace slide_show_program_test
{
// Tools > Create a Screen Saver (2049) on every listed picture: the creator
// lists them, its and its settings' Help buttons ask for topic 7000, its
// settings button opens the screen saver's settings, and OK
// writes "nimbo.data" with their paths and makes our program XScreenSaver's.
TEST_F(SlideShowProgram, createsAScreenSaverOfTheSelectedPicturesFromTheToolsMenu)
{
    constexpr int kSetAsDefault = 3419, kSettings = 3420, kSettingsSave = 3097, kCreatorHelp = 3418,
                  kSettingsHelp = 3607;
    pid_t pid = -1;
    HWND window = Start(pid, "pics");
    ASSERT_NE(window, nullptr) << JournalText();
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(PickFromMenu(window, 'T', 'V')); // Tools, "Create a Screen Saver..."
    const HWND creator = input::WaitForRemoteWindow(
                             window,
                             [](const input::RemoteWindowInfo& w) {
                                 return !w.parent && w.visible && w.className == u"#32770" &&
                                        w.text == u"Create a Screen Saver";
                             },
                             kProcessHangGuardMs)
                             .hwnd;
    ASSERT_NE(creator, nullptr) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser screen saver creator")) << JournalText();
    const HWND box = win::GetRemoteDlgItem(creator, kSetAsDefault);
    ASSERT_NE(box, nullptr);
    // The thumbnails drawn (something other than the list's background).
    const std::string shot = Artifact("screen-saver-program-creator.png");
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(creator, shot))
                return false;
            const win::test::Image image = win::test::LoadPng(shot);
            int coloured = 0;
            for (int y = 0; y < image.height; y += 2)
                for (int x = 0; x < image.width; x += 2)
                    if (const COLORREF c = image.At(x, y); GetRValue(c) > GetBValue(c) + 40)
                        ++coloured;
            return coloured > 200;
        },
        kProcessHangGuardMs))
        << "no thumbnails";

    // Its Help button asks for the screen saver's topic (7000) of the
    // program's help file, which is not installed beside a build.
    const auto helpAsked = [&] {
        int n = 0;
        for (const std::string& line : FileJournal())
            n += line == "help Lumio12.chm 15 7000"; // HH_HELP_CONTEXT
        return n;
    };
    ASSERT_TRUE(ClickControl(creator, kCreatorHelp));
    EXPECT_TRUE(WaitFor([&] { return helpAsked() == 1; }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("message The help file \"Lumio12.chm\" is not installed."); },
                        kProcessHangGuardMs))
        << JournalText();

    // Its settings: the slide-show settings in the screen saver's variant.
    ASSERT_TRUE(ClickControl(creator, kSettings));
    const HWND settings = input::WaitForRemoteWindow(
                              window,
                              [](const input::RemoteWindowInfo& w) {
                                  return !w.parent && w.visible && w.className == u"#32770" &&
                                         w.text == u"Screen Saver Settings";
                              },
                              kProcessHangGuardMs)
                              .hwnd;
    ASSERT_NE(settings, nullptr) << JournalText();
    // (The list holds every window of the program: the dialog's own are
    // those within its rectangle.)
    RECT dialogRect{};
    ASSERT_TRUE(win::GetRemoteWindowRect(settings, &dialogRect));
    for (const auto& w : input::ListRemoteWindows(settings))
    {
        const bool inside = w.rect.left >= dialogRect.left && w.rect.right <= dialogRect.right &&
                            w.rect.top >= dialogRect.top && w.rect.bottom <= dialogRect.bottom;
        if (!inside || !w.parent)
            continue;
        EXPECT_FALSE(w.id == 3351 && w.visible) << "the screen saver's settings have a Pictures page";
        if (w.id == kSettingsSave)
            EXPECT_FALSE(w.visible) << "the screen saver's settings always save";
    }
    EXPECT_TRUE(win::RenderRemoteWindow(settings, Artifact("screen-saver-program-settings.png")));
    // Their Help button: the same topic.
    ASSERT_TRUE(ClickControl(settings, kSettingsHelp));
    EXPECT_TRUE(WaitFor([&] { return helpAsked() == 2; }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(ClickControl(settings, IDOK));
    const auto titled = [&](const char16_t* title) {
        return !input::ShownRemoteWindows(window, [title](const input::RemoteWindowInfo& w) {
                    return !w.parent && w.className == u"#32770" && w.text == title;
                }).empty();
    };
    ASSERT_TRUE(WaitFor([&] { return !titled(u"Screen Saver Settings"); }, kProcessHangGuardMs));

    ASSERT_TRUE(ClickControl(creator, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !titled(u"Create a Screen Saver"); }, kProcessHangGuardMs));
    // Every listed picture in the list file, by its path.
    const std::string data = root + "/data/Vor Systems/nimbo.data";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(data); }, kProcessHangGuardMs));
    std::ifstream in(data, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("d\0\0\0", 4));
    for (const char* name : {"f1-exif.jpg", "f3-exif.jpg", "f6-exif.jpg", "alpha.png"})
        EXPECT_NE(bytes.find(Path(std::string("pics/") + name)), std::string::npos) << name;
    // XScreenSaver runs our program: selected, in mode one.
    std::ifstream configFile(root + "/home/.xscreensaver");
    const std::string config((std::istreambuf_iterator<char>(configFile)), std::istreambuf_iterator<char>());
    const std::string ours = program.substr(0, program.find_last_of('/')) + "/D3DScreenSaver/Lumio.scr";
    EXPECT_NE(config.find(ours + " -root"), std::string::npos) << config;
    EXPECT_NE(config.find("mode:\t\tone"), std::string::npos) << config;
    EXPECT_NE(config.find("selected:\t\t0"), std::string::npos) << config;
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"SetAsDefaultScreenSaver"), 1u);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"NimboRepeat"), 1u) << "the settings were saved";
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace slide_show_program_test
