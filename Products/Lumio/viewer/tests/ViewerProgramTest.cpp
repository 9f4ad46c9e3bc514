// The real Lumio12, started offscreen on a 1920 x 1080 screen with a
// registry and XDG folders of its own, on a folder of everyday pictures:
// the camera JPEGs tagged with each EXIF orientation 1 to 8, a camera's
// JPEG turned by 90 degrees, 640 x 480 JPEG crops of the flower and of
// the Canon raw developed by dcraw_emu, an 8-megapixel JPEG of that raw
// (shown fitted) and a PNG with an alpha channel (shown over the black
// background). Enter on the
// third picture of the browser's list opens the viewer there; the keys
// move through the list as a person presses them (through the input
// harness), and after each one the picture
// area holds the picture upright at its own size, as ImageMagick's
// -auto-orient (or djpeg, for the plain JPEGs) gives it, or fitted within
// 30 dB of ImageMagick's resize to the size shown; Escape brings the
// browser back. The frame is rendered to test-artifacts/viewer-*.png.
#include "Products/Lumio/app/tests/PictureCompare.h"
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/win32/tests/TempFolder.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

#include <cmath>
#include <map>
#include <set>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace viewer_program_test
{
using namespace shelltest;
using namespace picturecompare;

namespace
{
const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png";
const char* const kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
// The list's pictures in the browser's order (by name).
const char* const kNames[] = {"alpha.png",   "f1-exif.jpg",   "f2-exif.jpg",       "f3-exif.jpg",   "f4-exif.jpg",
                              "f5-exif.jpg", "f6-exif.jpg",   "f7-exif.jpg",       "f8-exif.jpg",   "flower.jpg",
                              "has-lens-info.jpg", "photo-8mp.jpg", "raw-crop.jpg"};
constexpr int kCount = int(std::size(kNames));
constexpr int kFlowerIndex = 9, kPhotoIndex = 11, kRawCropIndex = 12;
// The middle of the list's first cell (client coordinates of the list).
constexpr POINT kFirstCell{56, 48};

class TheViewerProgram : public ShellTest
{
protected:
    // The suite's folder (the pictures in `pics` below it), removed when the
    // suite ends.
    static inline std::string suitePictures;
    static void TearDownTestSuite()
    {
        if (!suitePictures.empty())
            lumiotest::RemoveFolder(suitePictures);
        suitePictures.clear();
    }
    // The list's pictures into `to`, with `scratch` for the raw's develop.
    static void MakePictures(const std::string& to, const std::string& scratch)
    {
        fs::create_directories(to);
        for (const char* name : kNames)
            if (fs::exists(std::string(kSamples) + name))
                fs::copy_file(std::string(kSamples) + name, to + "/" + name);
        ASSERT_EQ(std::system(("/usr/bin/convert '" + std::string(kFlower) + "' -crop 640x480+800+500 +repage ppm:- | "
                               "cjpeg -quality 90 > '" + to + "/flower.jpg" + "'")
                                  .c_str()),
                  0);
        // The raw developed by LibRaw: whole as an 8-megapixel JPEG, and a crop.
        const std::string developed = scratch + "/developed.ppm";
        ASSERT_EQ(std::system(("dcraw_emu -w -Z - '" + std::string(kCameraRaw) + "' > '" + developed + "'").c_str()), 0);
        ASSERT_EQ(std::system(("cjpeg -quality 90 '" + developed + "' > '" + to + "/photo-8mp.jpg" + "'").c_str()),
                  0);
        ASSERT_EQ(std::system(("/usr/bin/convert '" + developed + "' -crop 640x480+1400+1200 +repage ppm:- | "
                               "cjpeg -quality 90 > '" + to + "/raw-crop.jpg" + "'")
                                  .c_str()),
                  0);
        // Orange under an alpha ramp.
        ASSERT_EQ(std::system(("/usr/bin/convert -size 200x150 xc:'rgb(250,140,0)' -alpha set -channel A -fx "
                               "'0.2+0.8*i/w' +channel 'PNG32:" + to + "/alpha.png" + "'")
                                  .c_str()),
                  0);
    }
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        const std::string bin = std::string(LUMIO_BINARY_DIR) + "/bin/";
        LinkInstalledPlugIns(program);
        // The pictures are made once for the suite (the raw's develop is the
        // slow part) and copied into each test's own folder.
        if (suitePictures.empty())
        {
            const std::string folder = lumiotest::MakeTempFolder("viewer-program");
            ASSERT_FALSE(folder.empty());
            ASSERT_NO_FATAL_FAILURE(MakePictures(folder + "/pics", folder));
            suitePictures = folder;
        }
        fs::copy(suitePictures + "/pics", Path("pics"), fs::copy_options::recursive);
        for (const char* name : kNames)
            ASSERT_TRUE(fs::exists(Path("pics/") + name)) << name;
        const std::string screens = root + "/screens.json";
        std::ofstream(screens) << R"({"screens": [{"name": "one", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                               << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})" << "\n";
        Set("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
        Set("LUMIO_TEST_HOOKS", "1");
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    }
    std::string Artifact(const std::string& name) const
    {
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }
    // The picture as it is to be shown: upright; a PNG laid over the
    // viewer's black background by its alpha.
    static Rgb Reference(const std::string& path)
    {
        if (path.size() > 4 && path.substr(path.size() - 4) == ".png")
            return ReadPpm("/usr/bin/convert '" + path + "' -background black -flatten -strip ppm:-");
        return ReadPpm("/usr/bin/convert '" + path + "' -auto-orient -strip ppm:-");
    }
    std::u16string ViewerTitle(int index) const { return W("Lumio - " + Path("pics/") + kNames[index]); }
    // Waits until the viewer shows the list's picture at the index: its
    // title names it and its picture window holds it at its own size.
    ::testing::AssertionResult Shows(HWND viewer, int index, const std::string& png, const Rgb* reference = nullptr)
    {
        const Rgb expected = reference ? *reference : Reference(Path("pics/") + kNames[index]);
        if (expected.width == 0)
            return ::testing::AssertionFailure() << "no reference for " << kNames[index];
        double psnr = 0;
        std::string title;
        Rgb fitted;
        const bool seen = WaitFor(
            [&] {
                WCHAR text[1024] = {};
                GetWindowTextW(viewer, text, 1024);
                title = N(text);
                if (text != ViewerTitle(index))
                    return false;
                const HWND picture = win::GetRemoteChildOfClass(viewer, u"ImageViewWndClass");
                RECT frame{}, shown{};
                if (!picture || !win::GetRemoteWindowRect(viewer, &frame) ||
                    !win::GetRemoteWindowRect(picture, &shown) || !win::RenderRemoteWindow(viewer, png))
                    return false;
                const RECT within{shown.left - frame.left, shown.top - frame.top, shown.right - frame.left,
                                  shown.bottom - frame.top};
                const int w = shown.right - shown.left, h = shown.bottom - shown.top;
                // A picture larger than the area is shown fitted.
                const bool reduced = w < expected.width && h < expected.height;
                if (reduced && (fitted.width != w || fitted.height != h))
                    fitted = Resized(Path("pics/") + kNames[index], w, h);
                psnr = Psnr(Crop(FromRender(win::test::LoadPng(png)), within), reduced ? fitted : expected);
                return psnr >= 30;
            },
            kProcessHangGuardMs);
        if (seen)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << kNames[index] << ": title \"" << title << "\", " << psnr << " dB";
    }
    // The picture window's size and what it holds against a reference, once
    // `ready` says the window shows what is waited for.
    ::testing::AssertionResult Holds(HWND viewer, const Rgb& expected, const std::string& png, double least)
    {
        double psnr = 0;
        SIZE seen{};
        const bool held = WaitFor(
            [&] {
                const HWND picture = win::GetRemoteChildOfClass(viewer, u"ImageViewWndClass");
                RECT frame{}, shown{};
                if (!picture || !win::GetRemoteWindowRect(viewer, &frame) ||
                    !win::GetRemoteWindowRect(picture, &shown) || !win::RenderRemoteWindow(viewer, png))
                    return false;
                seen = SIZE{shown.right - shown.left, shown.bottom - shown.top};
                const RECT within{shown.left - frame.left, shown.top - frame.top, shown.right - frame.left,
                                  shown.bottom - frame.top};
                psnr = Psnr(Crop(FromRender(win::test::LoadPng(png)), within), expected);
                return psnr >= least;
            },
            kProcessHangGuardMs);
        if (held)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shown " << seen.cx << "x" << seen.cy << ", expected " << expected.width
                                             << "x" << expected.height << ", " << psnr << " dB";
    }
    // ImageMagick's resize of a picture to a size (the closer of its filters to ours).
    static Rgb Resized(const std::string& path, int width, int height)
    {
        return ReadPpm("/usr/bin/convert '" + path + "' -auto-orient -filter Triangle -resize " + std::to_string(width) + "x" +
                       std::to_string(height) + "! -strip ppm:-");
    }
    // The program's viewer showing a file, once its title names it; null
    // when the program ended first.
    HWND ViewerOf(pid_t pid, const std::string& file)
    {
        HWND viewer = nullptr;
        WaitFor([&] { return (viewer = FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + file).c_str())) != nullptr || !Running(pid); },
                kProcessHangGuardMs);
        return viewer;
    }
    void Kill(pid_t first)
    {
        EXPECT_NE(ExitFromTray(first), -1);
    }
    std::string program;
};
} // namespace

TEST_F(TheViewerProgram, opensAtTheChosenPictureAndPagesThroughTheListWithTheKeys)
{
    namespace input = win::test::input;
    const pid_t pid = Launch(program, {Path("pics")});
    HWND browser = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (browser = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid); },
        kProcessHangGuardMs));
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const std::string& line : FileJournal())
                if (line.rfind("browser panes", 0) == 0)
                    return true;
            return !Running(pid);
        },
        kProcessHangGuardMs));
    const HWND list = win::GetRemoteChildOfClass(browser, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    // The third picture, Enter.
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
    ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
    ASSERT_TRUE(input::KeyClick(list, VK_RETURN));
    HWND viewer = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (viewer = FindWindowW(LUMIO_VIEWER_CLASS, ViewerTitle(2).c_str())) != nullptr; },
                        kProcessHangGuardMs));
    EXPECT_TRUE(Shows(viewer, 2, Artifact("viewer-opened.png")));

    // The plain JPEGs at 100 % are what djpeg decodes.
    const Rgb flower = ReadPpm("djpeg '" + Path("pics/flower.jpg") + "'");
    const Rgb rawCrop = ReadPpm("djpeg '" + Path("pics/raw-crop.jpg") + "'");
    struct Step
    {
        const char* what;
        int key;
        int index;
    };
    const Step steps[] = {
        {"Right", VK_RIGHT, 3},      {"Left", VK_LEFT, 2},          {"Page Down", VK_NEXT, 3},
        {"Space", VK_SPACE, 4},      {"Backspace", VK_BACK, 3},     {"Page Up", VK_PRIOR, 2},
        {"Down", VK_DOWN, 3},        {"Up", VK_UP, 2},              {"End", VK_END, kCount - 1},
        {"Page Down at the end", VK_NEXT, kCount - 1},              {"Page Up", VK_PRIOR, kPhotoIndex},
        {"Page Up again", VK_PRIOR, kPhotoIndex - 1},               {"Left", VK_LEFT, kFlowerIndex},
        {"Home", VK_HOME, 0},        {"Page Up at the start", VK_PRIOR, 0},
        {"Right from the first", VK_RIGHT, 1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(input::KeyClick(viewer, step.key));
        const std::string png = Artifact(std::string("viewer-") + kNames[step.index] + ".png");
        EXPECT_TRUE(Shows(viewer, step.index, png,
                          step.index == kFlowerIndex    ? &flower
                          : step.index == kRawCropIndex ? &rawCrop
                                                        : nullptr));
    }
    // Escape: the browser again, the viewer hidden.
    ASSERT_TRUE(input::KeyClick(viewer, VK_ESCAPE));
    EXPECT_TRUE(WaitFor(
        [&] {
            for (const std::string& line : FileJournal())
                if (line == "browser back from viewer")
                    return true;
            return false;
        },
        kProcessHangGuardMs));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The zoom keys, Ctrl with the wheel, actual size, the wheel and full screen
// on a 640 x 480 JPEG and a larger one (the flower's 2268 x 1512): each
// zoom shows the picture at the table's step, within 30 dB of ImageMagick's
// resize to the shown size, 100 % as djpeg decodes it; full screen covers
// the screen without the strip, and the window comes back after it.
TEST_F(TheViewerProgram, zoomsByTheTableAndGoesFullScreenAndBack)
{
    namespace input = win::test::input;
    const std::string small = Path("pics/flower.jpg"), large = Path("pics/large.jpg");
    ASSERT_EQ(std::system(("/usr/bin/convert '" + std::string(kFlower) + "' ppm:- | cjpeg -quality 90 > '" + large + "'")
                              .c_str()),
              0);
    const pid_t pid = Launch(program, {small, large});
    const HWND viewer = ViewerOf(pid, small);
    ASSERT_NE(viewer, nullptr);
    // Room for 150 %: the window over most of the screen, as a user drags it.
    ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1900, 1060}));
    const Rgb actual = ReadPpm("djpeg '" + small + "'");
    ASSERT_EQ(actual.width, 640);
    // Never enlarged to fit: 100 %.
    EXPECT_TRUE(Holds(viewer, actual, Artifact("viewer-zoom-100.png"), 40));
    const POINT middle{400, 300};
    struct Step
    {
        const char* what;
        int key;        // 0: the wheel
        unsigned modifiers;
        int wheel;
        int percent;    // of the 640 x 480 picture
    };
    const Step steps[] = {
        {"+", VK_ADD, 0, 0, 150},
        {"-", VK_SUBTRACT, 0, 0, 100},
        {"- below", VK_OEM_MINUS, 0, 0, 70},
        {"Ctrl+wheel away", 0, input::kControl, 120, 100},
        {"Ctrl+wheel away again", 0, input::kControl, 120, 150},
        {"Ctrl+wheel towards", 0, input::kControl, -120, 100},
        {"+ on the main keys", VK_OEM_PLUS, 0, 0, 150},
        {"actual size", VK_DIVIDE, 0, 0, 100},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.key)
            ASSERT_TRUE(input::KeyClick(viewer, step.key, step.modifiers));
        else
        {
            // Ctrl held down first, the wheel turned, Ctrl let go.
            ASSERT_TRUE(input::KeyPress(viewer, VK_CONTROL));
            ASSERT_TRUE(input::WheelAt(viewer, middle, step.wheel, step.modifiers));
            ASSERT_TRUE(input::KeyRelease(viewer, VK_CONTROL));
        }
        const int w = (640 * step.percent + 50) / 100, h = (480 * step.percent + 50) / 100;
        const Rgb expected = step.percent == 100 ? actual : Resized(small, w, h);
        EXPECT_TRUE(Holds(viewer, expected, Artifact("viewer-zoom-" + std::to_string(step.percent) + ".png"),
                          step.percent == 100 ? 40 : 30));
    }
    // The wheel towards the user: the next picture, at 100 % as the zoom
    // mode now says, until fit (numeric pad *) fits it into the area above
    // the strip.
    ASSERT_TRUE(input::WheelAt(viewer, middle, -120));
    ASSERT_TRUE(WaitFor([&] {
        WCHAR text[1024] = {};
        GetWindowTextW(viewer, text, 1024);
        return text == W("Lumio - " + large);
    }));
    ASSERT_TRUE(input::KeyClick(viewer, VK_MULTIPLY));
    const HWND area = win::GetRemoteDlgItem(viewer, 1100);
    ASSERT_NE(area, nullptr);
    RECT room{};
    ASSERT_TRUE(win::GetRemoteWindowRect(area, &room));
    const auto fitted = [&](const RECT& r) {
        const double f = std::min(double(r.right - r.left) / 2268, double(r.bottom - r.top) / 1512);
        return SIZE{LONG(2268 * f + 0.5), LONG(1512 * f + 0.5)};
    };
    SIZE fit = fitted(room);
    EXPECT_TRUE(Holds(viewer, Resized(large, fit.cx, fit.cy), Artifact("viewer-fitted.png"), 30));

    // Full screen (F11): the whole screen, no strip, fitted again.
    RECT before{};
    ASSERT_TRUE(win::GetRemoteWindowRect(viewer, &before));
    ASSERT_TRUE(input::KeyClick(viewer, VK_F11));
    RECT full{};
    EXPECT_TRUE(WaitFor([&] {
        return win::GetRemoteWindowRect(viewer, &full) && full.left == 0 && full.top == 0 && full.right == 1920 &&
               full.bottom == 1080;
    }));
    ASSERT_TRUE(win::GetRemoteWindowRect(area, &room));
    EXPECT_EQ(room.right - room.left, 1920);
    EXPECT_EQ(room.bottom - room.top, 1080);
    // The first full screen of the program says how to leave it, over the
    // picture, for a while.
    const HWND hint = win::GetRemoteChildOfClass(area, u"Static");
    ASSERT_NE(hint, nullptr);
    WCHAR said[256] = {};
    GetWindowTextW(hint, said, 256);
    EXPECT_EQ(std::u16string(said), u"You are viewing in full screen. Press F11 or the middle mouse button to leave it.");
    ASSERT_TRUE(win::RenderRemoteWindow(viewer, Artifact("viewer-fullscreen-hint.png")));
    EXPECT_TRUE(WaitFor([&] { return win::GetRemoteChildOfClass(area, u"Static") == nullptr; }));
    fit = fitted(room);
    // Re-fitted from the window's decode: 29 dB measured against ImageMagick's Triangle.
    EXPECT_TRUE(Holds(viewer, Resized(large, fit.cx, fit.cy), Artifact("viewer-fullscreen.png"), 28));
    // The middle button: back to the window as it was.
    ASSERT_TRUE(input::MouseClick(viewer, POINT{960, 540}, win::test::Button::Middle));
    RECT after{};
    EXPECT_TRUE(WaitFor([&] {
        return win::GetRemoteWindowRect(viewer, &after) && after.left == before.left && after.top == before.top &&
               after.right == before.right && after.bottom == before.bottom;
    }));
    // The strip is back below the picture.
    const HWND strip = win::GetRemoteDlgItem(viewer, 1101);
    ASSERT_NE(strip, nullptr);
    RECT stripAt{}, areaAt{};
    EXPECT_TRUE(WaitFor([&] {
        return win::GetRemoteWindowRect(strip, &stripAt) && win::GetRemoteWindowRect(area, &areaAt) &&
               stripAt.bottom - stripAt.top > 0 && areaAt.bottom == stripAt.top;
    }));
    // Full screen again: no hint this time.
    ASSERT_TRUE(input::KeyClick(viewer, VK_F11));
    EXPECT_TRUE(WaitFor([&] {
        return win::GetRemoteWindowRect(viewer, &full) && full.right - full.left == 1920 &&
               full.bottom - full.top == 1080;
    }));
    EXPECT_EQ(win::GetRemoteChildOfClass(area, u"Static"), nullptr);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// Options left by an earlier session: the viewer in full screen
// ("ViewerFullScreenMode" 1) and the zoom tool ("ViewTool" 2). One picture
// on the command line opens its whole folder ("ViewerViewAll", on by
// default) full screen at that picture; End and Home reach the folder's
// last and first pictures by name; on the 640 x 480 crop a click of the
// zoom tool shows it at 150 % and a right click at 100 % again.
TEST_F(TheViewerProgram, opensTheFolderOfOneFileFullScreenAndZoomsWithTheZoomTool)
{
    namespace input = win::test::input;
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewerFullScreenMode", 1);
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewTool", 2);
    const pid_t pid = Launch(program, {Path("pics/f3-exif.jpg")});
    HWND viewer = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (viewer = FindWindowW(LUMIO_VIEWER_CLASS, ViewerTitle(3).c_str())) != nullptr || !Running(pid); },
                        kProcessHangGuardMs));
    ASSERT_NE(viewer, nullptr);
    // The frame the monitor's size, the picture's area all of it (no caption,
    // no strip). The frame opened maximised lands 2 pixels off the corner.
    RECT full{}, room{};
    const HWND area = win::GetRemoteDlgItem(viewer, 1100);
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(WaitFor([&] {
        return win::GetRemoteWindowRect(viewer, &full) && full.right - full.left == 1920 &&
               full.bottom - full.top == 1080 && win::GetRemoteWindowRect(area, &room) &&
               room.right - room.left == 1920 && room.bottom - room.top == 1080;
    })) << full.left << "," << full.top << "," << full.right << "," << full.bottom;
    EXPECT_TRUE(Shows(viewer, 3, Artifact("viewer-folder-opened.png")));
    ASSERT_TRUE(input::KeyClick(viewer, VK_END));
    EXPECT_TRUE(Shows(viewer, kCount - 1, Artifact("viewer-folder-last.png")));
    ASSERT_TRUE(input::KeyClick(viewer, VK_HOME));
    EXPECT_TRUE(Shows(viewer, 0, Artifact("viewer-folder-first.png")));
    // The flower crop, four before the last.
    ASSERT_TRUE(input::KeyClick(viewer, VK_END));
    for (int i = kFlowerIndex; i < kCount - 1; ++i)
        ASSERT_TRUE(input::KeyClick(viewer, VK_PRIOR));
    const Rgb actual = ReadPpm("djpeg '" + Path("pics/flower.jpg") + "'");
    ASSERT_TRUE(Shows(viewer, kFlowerIndex, Artifact("viewer-zoom-tool-100.png"), &actual));
    const HWND picture = win::GetRemoteChildOfClass(viewer, u"ImageViewWndClass");
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(input::MouseClick(picture, POINT{320, 240}));
    EXPECT_TRUE(Holds(viewer, Resized(Path("pics/flower.jpg"), 960, 720), Artifact("viewer-zoom-tool-150.png"), 30));
    ASSERT_TRUE(input::MouseClick(picture, POINT{480, 360}, win::test::Button::Right));
    EXPECT_TRUE(Holds(viewer, actual, Artifact("viewer-zoom-tool-back.png"), 40));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// The Canon raw on the command line: the viewer shows the camera's
// preview fitted (within 30 dB of exiftool's preview resized by
// ImageMagick); actual size (numeric pad /) develops the raw in full and
// the window holds dcraw_emu's whole picture at its own size, the part
// around the middle.
TEST_F(TheViewerProgram, showsACameraRawsPreviewAndDevelopsItInFullAtActualSize)
{
    namespace input = win::test::input;
    fs::create_directories(Path("raw"));
    const std::string raw = Path("raw/IMG_5952.CR2");
    fs::copy_file(kCameraRaw, raw);
    const pid_t pid = Launch(program, {raw});
    const HWND viewer = ViewerOf(pid, raw);
    ASSERT_NE(viewer, nullptr);
    const HWND area = win::GetRemoteDlgItem(viewer, 1100);
    ASSERT_NE(area, nullptr);
    RECT room{};
    ASSERT_TRUE(win::GetRemoteWindowRect(area, &room));
    const double f = std::min(double(room.right - room.left) / 3522, double(room.bottom - room.top) / 2348);
    const int w = int(3522 * f + 0.5), h = int(2348 * f + 0.5);
    const Rgb preview = ReadPpm("exiftool -b -PreviewImage '" + raw + "' | djpeg | /usr/bin/convert ppm:- -filter Triangle -resize " +
                                std::to_string(w) + "x" + std::to_string(h) + "! ppm:-");
    ASSERT_EQ(preview.width, w);
    EXPECT_TRUE(Holds(viewer, preview, Artifact("viewer-raw-preview.png"), 30));

    ASSERT_TRUE(input::KeyClick(viewer, VK_DIVIDE));
    const Rgb full = ReadPpm("dcraw_emu -w -Z - '" + raw + "'");
    ASSERT_EQ(full.width, 3522);
    // The picture window fills the area.
    RECT shown{};
    EXPECT_TRUE(WaitFor([&] {
        const HWND picture = win::GetRemoteChildOfClass(viewer, u"ImageViewWndClass");
        return picture && win::GetRemoteWindowRect(picture, &shown) && shown.right - shown.left == room.right - room.left;
    }));
    const int cw = shown.right - shown.left, ch = shown.bottom - shown.top;
    // The point in the middle of the fitted picture's window stays in the middle.
    const int x = int((w / 2.0) / f - cw / 2.0), y = int((h / 2.0) / f - ch / 2.0);
    EXPECT_TRUE(Holds(viewer, Crop(full, RECT{x, y, x + cw, y + ch}), Artifact("viewer-raw-100.png"), 35));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// Ctrl+Shift+Z in the real Lumio12: the zoom-to dialog, the present zoom in
// its box; 130 typed and Enter shows the 640 x 480 JPEG at 130 % (within
// 30 dB of ImageMagick's resize); 0 typed is refused: the dialog stays,
// its box showing the least step, until Escape, the zoom unchanged.
TEST_F(TheViewerProgram, zoomsToThePercentTypedInTheZoomToDialog)
{
    namespace input = win::test::input;
    const std::string small = Path("pics/flower.jpg");
    const pid_t pid = Launch(program, {small});
    const HWND viewer = ViewerOf(pid, small);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1900, 1060}));
    const Rgb actual = ReadPpm("djpeg '" + small + "'");
    EXPECT_TRUE(Holds(viewer, actual, Artifact("viewer-zoom-to-before.png"), 40));
    // Opens the dialog and types into its box, the present text cleared
    // first; Enter or a click on OK.
    const auto typeInDialog = [&](const std::u16string& text, bool click) -> HWND {
        if (!input::KeyClick(viewer, 'Z', input::kControl | input::kShift))
            return nullptr;
        HWND dialog = nullptr, field = nullptr;
        if (!WaitFor([&] {
                dialog = FindWindowW(u"#32770", u"Zoom To");
                field = dialog ? win::GetRemoteChildOfClass(dialog, u"Edit") : nullptr;
                return field != nullptr;
            }))
            return nullptr;
        input::KeyClick(field, VK_END);
        for (int i = 0; i < 6; ++i)
            input::KeyClick(field, VK_BACK);
        input::TypeKeys(field, text);
        if (click)
        {
            const HWND ok = win::GetRemoteDlgItem(dialog, IDOK);
            RECT r{};
            if (!ok || !win::GetRemoteWindowRect(ok, &r))
                return nullptr;
            input::MouseClick(ok, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2});
        }
        else
            input::KeyClick(field, VK_RETURN);
        return dialog;
    };
    ASSERT_NE(typeInDialog(u"130", /*click=*/false), nullptr);
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(u"#32770", u"Zoom To") == nullptr; }));
    EXPECT_TRUE(Holds(viewer, Resized(small, 832, 624), Artifact("viewer-zoom-to-130.png"), 30));

    // Out of range: refused, the dialog stays with the least step in its
    // box; Escape ends it and the zoom stays.
    const HWND dialog = typeInDialog(u"0", /*click=*/false);
    ASSERT_NE(dialog, nullptr);
    const HWND box = win::GetRemoteChildOfClass(dialog, u"Edit");
    ASSERT_NE(box, nullptr);
    std::u16string text;
    EXPECT_TRUE(WaitFor([&] {
        WCHAR typed[16] = {};
        GetWindowTextW(box, typed, 16);
        text = typed;
        return text == u"1";
    })) << N(text.c_str());
    ASSERT_TRUE(win::RenderRemoteWindow(dialog, Artifact("viewer-zoom-to-refused.png")));
    EXPECT_EQ(FindWindowW(u"#32770", u"Zoom To"), dialog);
    const HWND field = win::GetRemoteChildOfClass(dialog, u"Edit");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(input::KeyClick(field, VK_ESCAPE));
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(u"#32770", u"Zoom To") == nullptr; }));
    EXPECT_TRUE(Holds(viewer, Resized(small, 832, 624), Artifact("viewer-zoom-to-kept.png"), 30));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// The viewer's own bars in the real program, opened on one picture of a
// folder: the status bar tells the position in the folder, and the View
// menu (Alt+V, then the item's letter, as a person types them) shows the
// histogram, the magnifier and the navigator at the frame's right, each
// making the picture's area narrower; the bar and each pane are rendered
// to test-artifacts/viewer-program-*.png.
TEST_F(TheViewerProgram, showsItsStatusBarAndTheViewMenusPanes)
{
    namespace input = win::test::input;
    const std::string file = Path("pics/flower.jpg");
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 1000}));
    const HWND status = win::GetRemoteDlgItem(viewer, 0xE801);
    ASSERT_NE(status, nullptr);
    // The bar's text is its first pane's: the flower is the 10th of 13.
    std::u16string position;
    EXPECT_TRUE(WaitFor([&] {
        WCHAR text[64] = {};
        GetWindowTextW(status, text, 64);
        position = text;
        return position == u"10/" + W(std::to_string(kCount));
    })) << N(position.c_str());
    ASSERT_TRUE(win::RenderRemoteWindow(status, Artifact("viewer-program-status-bar.png")));
    const HWND area = win::GetRemoteDlgItem(viewer, 1100);
    ASSERT_NE(area, nullptr);
    const auto areaWidth = [&] {
        RECT r{};
        return win::GetRemoteWindowRect(area, &r) ? int(r.right - r.left) : -1;
    };
    struct Case
    {
        const char* what;
        int key; // the item's letter in the View menu
        int pane;
    };
    const Case cases[] = {{"histogram", 'H', 2088}, {"magnifier", 'M', 2313}, {"navigator", 'N', 2314}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int before = areaWidth();
        ASSERT_TRUE(input::KeyClick(viewer, 'V', input::kAlt));
        const auto popup = input::WaitForRemoteWindow(
            viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        ASSERT_NE(popup.hwnd, nullptr);
        ASSERT_TRUE(input::KeyClick(popup.hwnd, c.key));
        // The pane in the column right of the picture's area (the first one
        // making the area narrower), sharing it with those shown before.
        const HWND pane = win::GetRemoteDlgItem(viewer, c.pane);
        ASSERT_NE(pane, nullptr);
        RECT placed{}, picture{};
        EXPECT_TRUE(WaitFor([&] {
            return win::GetRemoteWindowRect(pane, &placed) && win::GetRemoteWindowRect(area, &picture) &&
                   placed.left == picture.right && placed.bottom - placed.top > 100 &&
                   placed.right - placed.left == 260;
        }, kHangGuardMs))
            << placed.left << " " << picture.right << " " << placed.bottom - placed.top;
        if (c.pane == cases[0].pane)
            EXPECT_EQ(areaWidth(), before - 260);
        else
            EXPECT_EQ(areaWidth(), before);
        const std::string png = Artifact(std::string("viewer-program-") + c.what + ".png");
        ASSERT_TRUE(win::RenderRemoteWindow(pane, png));
        // Something is drawn in it: more than a plain background.
        const win::test::Image shown = win::test::LoadPng(png);
        std::set<COLORREF> colours;
        for (int y = 0; y < shown.height; y += 2)
            for (int x = 0; x < shown.width; x += 2)
                colours.insert(shown.At(x, y));
        EXPECT_GT(colours.size(), 8u);
    }
    ASSERT_TRUE(win::RenderRemoteWindow(viewer, Artifact("viewer-program-panes.png")));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// "/ss" with a picture: the viewer opens on the picture's folder and its
// slide show runs by itself (ViewerSSAuto), flipping to the next pictures
// in the folder's order, the title naming each in turn.
TEST_F(TheViewerProgram, runsItsSlideShowThroughTheFolderWhenStartedWithSs)
{
    const std::string file = Path("pics/") + kNames[kFlowerIndex];
    const pid_t pid = Launch(program, {"/ss", file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    for (int next : {kFlowerIndex + 1, kFlowerIndex + 2})
    {
        SCOPED_TRACE(kNames[next]);
        EXPECT_TRUE(WaitFor([&] { return FindWindowW(LUMIO_VIEWER_CLASS, ViewerTitle(next).c_str()) != nullptr; },
                            kHangGuardMs));
    }
    ASSERT_TRUE(win::RenderRemoteWindow(viewer, Artifact("viewer-program-slide-show.png")));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
namespace
{
// Where a part shown at its own size lies in the whole picture: of the
// offsets (x0..x1, y0..y1) the one whose part matches best, compared on every
// eighth pixel, with its PSNR.
struct Placement
{
    int x = -1, y = -1;
    double psnr = 0;
};
Placement Locate(const Rgb& shown, const Rgb& whole, int x0, int x1, int y0, int y1)
{
    Placement best;
    constexpr int kStride = 8;
    for (int oy = std::max(0, y0); oy <= std::min(y1, whole.height - shown.height); ++oy)
        for (int ox = std::max(0, x0); ox <= std::min(x1, whole.width - shown.width); ++ox)
        {
            double sum = 0;
            long count = 0;
            for (int y = 0; y < shown.height; y += kStride)
                for (int x = 0; x < shown.width; x += kStride)
                {
                    const uint8_t *a = shown.At(x, y), *b = whole.At(ox + x, oy + y);
                    for (int k = 0; k < 3; ++k)
                        sum += (double(a[k]) - b[k]) * (double(a[k]) - b[k]);
                    count += 3;
                }
            const double psnr = sum <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(count) / sum);
            if (psnr > best.psnr)
                best = Placement{ox, oy, psnr};
        }
    return best;
}
} // namespace

// The 8-megapixel JPEG at actual size: Right held (with Shift, a sixteenth of
// the speed) scrolls it to the right by itself, row for row what djpeg
// decodes at the place reached, and it stays where it is once the key is
// let go, short of the picture's right edge.
TEST_F(TheViewerProgram, scrollsALargePictureWhileAnArrowIsHeldAndStopsAtItsRelease)
{
    namespace input = win::test::input;
    const std::string file = Path("pics/") + kNames[kPhotoIndex];
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 1000}));
    const Rgb whole = ReadPpm("djpeg '" + file + "'");
    ASSERT_GT(whole.width, 3000);
    ASSERT_TRUE(input::KeyClick(viewer, VK_DIVIDE));
    const std::string png = Artifact("viewer-program-held-arrow.png");
    // The part of the picture the picture window shows now.
    const auto shown = [&](Rgb& part) {
        const HWND picture = win::GetRemoteChildOfClass(viewer, u"ImageViewWndClass");
        RECT frame{}, window{};
        if (!picture || !win::GetRemoteWindowRect(viewer, &frame) || !win::GetRemoteWindowRect(picture, &window) ||
            !win::RenderRemoteWindow(viewer, png))
            return false;
        part = Crop(FromRender(win::test::LoadPng(png)), RECT{window.left - frame.left, window.top - frame.top,
                                                               window.right - frame.left, window.bottom - frame.top});
        return part.width > 0 && part.width < whole.width && part.height < whole.height;
    };
    Rgb part;
    Placement start;
    // At actual size the middle of the picture shows.
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!shown(part))
                return false;
            const int cx = (whole.width - part.width) / 2, cy = (whole.height - part.height) / 2;
            start = Locate(part, whole, cx - 3, cx + 3, cy - 3, cy + 3);
            return start.psnr >= 35;
        },
        kProcessHangGuardMs))
        << start.psnr << " dB";
    const Rgb before = part;
    ASSERT_TRUE(input::KeyPress(viewer, VK_SHIFT));
    ASSERT_TRUE(input::KeyPress(viewer, VK_RIGHT));
    // Let go as soon as the part shown changed (a cheap comparison: the
    // picture keeps scrolling while the test looks).
    EXPECT_TRUE(WaitFor([&] { return shown(part) && Psnr(part, before) < 35; }, kProcessHangGuardMs));
    ASSERT_TRUE(input::KeyRelease(viewer, VK_RIGHT));
    ASSERT_TRUE(input::KeyRelease(viewer, VK_SHIFT));
    // It went right.
    Placement moved;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!shown(part))
                return false;
            moved = Locate(part, whole, start.x + 1, whole.width, start.y, start.y);
            return moved.psnr >= 35;
        },
        kProcessHangGuardMs))
        << moved.psnr << " dB";
    // Let go: two looks at it, the program idle between them, find it at one place.
    Placement first, second;
    ASSERT_TRUE(shown(part));
    first = Locate(part, whole, moved.x, whole.width, start.y, start.y);
    ASSERT_TRUE(shown(part));
    second = Locate(part, whole, moved.x, whole.width, start.y, start.y);
    EXPECT_GE(first.psnr, 35);
    EXPECT_GE(second.psnr, 35);
    EXPECT_EQ(first.x, second.x);
    EXPECT_GT(first.x, start.x);
    EXPECT_LT(first.x, whole.width - part.width);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// A camera JPEG with a sound beside it (made by ffmpeg, as a recorder's WAV
// of the same name): View > Play the Sound in the real Lumio12 hands the
// audio output (the silent one, captured) ffmpeg's very samples of it, to
// its end; on a second, longer sound View > Stop the Sound ends it short of
// its end.
TEST_F(TheViewerProgram, playsAPicturesSoundFromTheViewMenuAndStopsIt)
{
    namespace input = win::test::input;
    const std::string picture = Path("pics/has-lens-info.jpg"), sound = Path("pics/has-lens-info.wav");
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=523:sample_rate=22050:duration=0.8 "
                           "-acodec pcm_s16le '" + sound + "'")
                              .c_str()),
              0);
    const std::string capture = Path("heard.pcm");
    Set("LUMIO_AUDIO_CAPTURE", capture);
    const auto bytesOf = [](const std::string& command) {
        std::string bytes;
        FILE* f = ::popen((command + " 2>/dev/null").c_str(), "r");
        char chunk[4096];
        for (size_t n = 0; f && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            bytes.append(chunk, n);
        if (f)
            ::pclose(f);
        return bytes;
    };
    const std::string expected = bytesOf("ffmpeg -v error -i '" + sound + "' -f s16le -acodec pcm_s16le -");
    ASSERT_EQ(expected.size(), 22050u * 8 / 10 * 2);
    const pid_t pid = Launch(program, {picture});
    const HWND viewer = ViewerOf(pid, picture);
    ASSERT_NE(viewer, nullptr);
    // View > Play the Sound (its letter y).
    const auto viewMenu = [&](int letter) {
        if (!input::KeyClick(viewer, 'V', input::kAlt))
            return false;
        const auto popup = input::WaitForRemoteWindow(
            viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        return popup.hwnd && input::KeyClick(popup.hwnd, letter);
    };
    ASSERT_TRUE(viewMenu('Y'));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("viewer audio ends " + picture); }, kProcessHangGuardMs));
    EXPECT_TRUE(FileJournalHas("viewer audio plays " + picture));
    const std::string heard = bytesOf("cat '" + capture + "'");
    EXPECT_EQ(heard.size(), expected.size());
    EXPECT_TRUE(heard == expected);

    // A sound of a minute: stopped from the menu long before its end.
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=300:sample_rate=8000:duration=60 "
                           "-acodec pcm_s16le '" + sound + "'")
                              .c_str()),
              0);
    std::filesystem::remove(capture);
    const std::vector<std::string> before = FileJournal();
    const size_t ends = size_t(std::count(before.begin(), before.end(), "viewer audio ends " + picture));
    ASSERT_TRUE(viewMenu('Y'));
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(capture) && std::filesystem::file_size(capture) > 0; },
                        kProcessHangGuardMs));
    ASSERT_TRUE(win::RenderRemoteWindow(viewer, Artifact("viewer-program-sound.png")));
    ASSERT_TRUE(viewMenu('U'));
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::vector<std::string> lines = FileJournal();
            return size_t(std::count(lines.begin(), lines.end(), "viewer audio ends " + picture)) == ends + 1;
        },
        kProcessHangGuardMs));
    EXPECT_LT(std::filesystem::file_size(capture), 8000u * 2 * 60);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// View > Caption Settings in the real Lumio12: in its dialog the header
// ticked and typed (as a person types), OK, and the flower shows it at the
// top of the picture, its bottom rows untouched; View > Captions takes
// it away again and the picture is as it was.
TEST_F(TheViewerProgram, drawsTheCaptionTypedInItsCaptionsDialog)
{
    namespace input = win::test::input;
    const std::string file = Path("pics/") + kNames[kFlowerIndex];
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 1000}));
    ASSERT_TRUE(Shows(viewer, kFlowerIndex, Artifact("viewer-program-caption-before.png")));
    // The picture window's pixels now.
    const auto picturePixels = [&](const std::string& png) {
        const HWND picture = win::GetRemoteChildOfClass(viewer, u"ImageViewWndClass");
        RECT frame{}, shown{};
        if (!picture || !win::GetRemoteWindowRect(viewer, &frame) || !win::GetRemoteWindowRect(picture, &shown) ||
            !win::RenderRemoteWindow(viewer, png))
            return Rgb{};
        return Crop(FromRender(win::test::LoadPng(png)), RECT{shown.left - frame.left, shown.top - frame.top,
                                                               shown.right - frame.left, shown.bottom - frame.top});
    };
    const Rgb before = picturePixels(Artifact("viewer-program-caption-before.png"));
    ASSERT_EQ(before.width, 640);
    const auto viewMenu = [&](int letter) {
        if (!input::KeyClick(viewer, 'V', input::kAlt))
            return false;
        const auto popup = input::WaitForRemoteWindow(
            viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        return popup.hwnd && input::KeyClick(popup.hwnd, letter);
    };
    ASSERT_TRUE(viewMenu('G'));
    const auto dialog = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.text == u"Captions" && !w.parent; }, kHangGuardMs);
    ASSERT_NE(dialog.hwnd, nullptr);
    const HWND on = win::GetRemoteDlgItem(dialog.hwnd, 3044), text = win::GetRemoteDlgItem(dialog.hwnd, 3048);
    ASSERT_NE(on, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(input::MouseClick(on, POINT{4, 4}));
    ASSERT_TRUE(input::MouseClick(text, POINT{20, 6}));
    ASSERT_TRUE(input::TypeKeys(text, u"Lumio flower"));
    ASSERT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("viewer-program-captions-dialog.png")));
    ASSERT_TRUE(input::KeyClick(dialog.hwnd, VK_RETURN));
    // Drawn: the top rows of the picture changed, the bottom ones did not.
    Rgb after;
    EXPECT_TRUE(WaitFor(
        [&] {
            after = picturePixels(Artifact("viewer-program-caption.png"));
            if (after.width != before.width || after.height != before.height)
                return false;
            const Rgb top = Crop(after, RECT{0, 0, 640, 16}), topBefore = Crop(before, RECT{0, 0, 640, 16});
            return Psnr(top, topBefore) < 20;
        },
        kProcessHangGuardMs));
    const RECT bottom{0, 400, 640, 480};
    EXPECT_GT(Psnr(Crop(after, bottom), Crop(before, bottom)), 40);
    // View > Captions: off again, the picture as before.
    ASSERT_TRUE(viewMenu('C'));
    EXPECT_TRUE(WaitFor(
        [&] {
            const Rgb off = picturePixels(Artifact("viewer-program-caption-off.png"));
            return off.width == before.width && Psnr(off, before) > 40;
        },
        kProcessHangGuardMs));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// A TIFF document of five pages in five colours opened in the viewer: the
// page strip shows at the left of the picture with a cell of each page's
// colour; 3 typed in its number box shows the third page, its next button
// the fourth (the status bar's position says which, the picture area shows
// it); View > Pages hides it and the picture takes its room.
TEST_F(TheViewerProgram, showsThePagesOfATiffInItsPageStripAndTheOnePicked)
{
    namespace input = win::test::input;
    const char* const colours[] = {"red", "lime", "blue", "yellow", "magenta"};
    fs::create_directories(Path("docs"));
    std::string parts;
    for (const char* colour : colours)
    {
        const std::string part = Path(std::string("docs-") + colour + ".tif");
        ASSERT_EQ(std::system(("/usr/bin/convert -size 320x240 xc:" + std::string(colour) + " -compress none '" + part +
                               "'")
                                  .c_str()),
                  0);
        parts += "'" + part + "' ";
    }
    const std::string file = Path("docs/five.tif");
    ASSERT_EQ(std::system(("tiffcp " + parts + "'" + file + "'").c_str()), 0);
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 1000}));
    const HWND area = win::GetRemoteDlgItem(viewer, 1100);
    const HWND strip = win::GetRemoteDlgItem(viewer, 2310);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(strip, nullptr);
    RECT placed{}, picture{};
    ASSERT_TRUE(WaitFor(
        [&] {
            return win::GetRemoteWindowRect(strip, &placed) && win::GetRemoteWindowRect(area, &picture) &&
                   placed.right == picture.left && placed.right - placed.left > 100 &&
                   placed.bottom - placed.top > 500;
        },
        kProcessHangGuardMs))
        << placed.right << " " << picture.left;
    // Its cells fill in with the pages' colours (the first four in sight).
    const std::string png = Artifact("viewer-program-page-strip.png");
    std::map<COLORREF, int> counts;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(strip, png))
                return false;
            const win::test::Image shown = win::test::LoadPng(png);
            counts.clear();
            for (int y = 0; y < shown.height; ++y)
                for (int x = 0; x < shown.width; ++x)
                    ++counts[shown.At(x, y)];
            for (COLORREF c : {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)})
                if (counts[c] < 1000)
                    return false;
            return true;
        },
        kProcessHangGuardMs))
        << counts[RGB(255, 0, 0)] << " " << counts[RGB(0, 255, 0)] << " " << counts[RGB(0, 0, 255)] << " "
        << counts[RGB(255, 255, 0)];
    const HWND status = win::GetRemoteDlgItem(viewer, 0xE801);
    ASSERT_NE(status, nullptr);
    const auto position = [&] {
        WCHAR text[64] = {};
        GetWindowTextW(status, text, 64);
        return std::u16string(text);
    };
    const auto solid = [&](const char* colour) {
        return ReadPpm("/usr/bin/convert -size 320x240 xc:" + std::string(colour) + " -depth 8 ppm:-");
    };
    const HWND box = win::GetRemoteDlgItem(strip, 114);
    ASSERT_NE(box, nullptr);
    const HWND field = win::GetRemoteDlgItem(box, 1001);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(input::MouseClick(field, POINT{6, 6}));
    ASSERT_TRUE(input::KeyClick(field, VK_BACK));
    ASSERT_TRUE(input::TypeKeys(field, u"3"));
    ASSERT_TRUE(input::KeyClick(field, VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return position().find(u"page 3 of 5") != std::u16string::npos; }, kHangGuardMs))
        << N(position().c_str());
    EXPECT_TRUE(Holds(viewer, solid("blue"), Artifact("viewer-program-page-3.png"), 40));
    const HWND next = win::GetRemoteDlgItem(strip, 112);
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(input::MouseClick(next, POINT{5, 5}));
    EXPECT_TRUE(WaitFor([&] { return position().find(u"page 4 of 5") != std::u16string::npos; }, kHangGuardMs))
        << N(position().c_str());
    EXPECT_TRUE(Holds(viewer, solid("yellow"), Artifact("viewer-program-page-4.png"), 40));
    ASSERT_TRUE(win::RenderRemoteWindow(viewer, Artifact("viewer-program-pages.png")));
    // View > Pages: the strip goes, the picture's area starts at the left.
    ASSERT_TRUE(input::KeyClick(viewer, 'V', input::kAlt));
    const auto popup = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(popup.hwnd, nullptr);
    ASSERT_TRUE(input::KeyClick(popup.hwnd, 'E'));
    RECT frame{};
    EXPECT_TRUE(WaitFor(
        [&] {
            return win::GetRemoteWindowRect(area, &picture) && win::GetRemoteWindowRect(viewer, &frame) &&
                   picture.left - frame.left < 20;
        },
        kHangGuardMs))
        << picture.left - frame.left;
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// The bottom bar of the viewer on the flower's 640 x 480 crop: its buttons
// (found by their images in a render of the bar) zoom in, zoom out and go
// to the next picture; a click on its slider's track zooms the picture to the
// slider's value; View > Toolbar hides it.
TEST_F(TheViewerProgram, zoomsAndPagesFromItsBottomBar)
{
    namespace input = win::test::input;
    const std::string file = Path("pics/") + kNames[kFlowerIndex];
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 1000}));
    ASSERT_TRUE(Shows(viewer, kFlowerIndex, Artifact("viewer-program-bar-start.png")));
    const HWND bar = win::GetRemoteDlgItem(viewer, 21964);
    ASSERT_NE(bar, nullptr);
    const HWND buttons = win::GetRemoteDlgItem(bar, 59407);
    ASSERT_NE(buttons, nullptr);
    RECT barRect{}, status{};
    ASSERT_TRUE(win::GetRemoteWindowRect(bar, &barRect));
    ASSERT_TRUE(win::GetRemoteWindowRect(win::GetRemoteDlgItem(viewer, 0xE801), &status));
    EXPECT_EQ(barRect.bottom, status.top);
    ASSERT_TRUE(win::RenderRemoteWindow(bar, Artifact("viewer-program-toolbar.png")));
    // The buttons' images: runs of columns holding their dark strokes.
    const std::string png = Artifact("viewer-program-toolbar-buttons.png");
    ASSERT_TRUE(win::RenderRemoteWindow(buttons, png));
    const win::test::Image shown = win::test::LoadPng(png);
    std::vector<std::pair<int, int>> images; // first and last column
    int last = -100;
    for (int x = 0; x < shown.width; ++x)
    {
        bool dark = false;
        for (int y = 0; y < shown.height && !dark; ++y)
            dark = shown.At(x, y) == RGB(0x30, 0x30, 0x30);
        if (!dark)
            continue;
        if (x - last > 4)
            images.push_back({x, x});
        images.back().second = x;
        last = x;
    }
    // Browser, previous, next, zoom in, zoom out, actual size, fit, full screen, slide show.
    ASSERT_EQ(images.size(), 9u);
    const auto press = [&](int index) {
        return input::MouseClick(buttons, POINT{(images[size_t(index)].first + images[size_t(index)].second) / 2,
                                                shown.height / 2});
    };
    const auto pictureSize = [&] {
        RECT r{};
        const HWND picture = win::GetRemoteChildOfClass(viewer, u"ImageViewWndClass");
        return picture && win::GetRemoteWindowRect(picture, &r) ? SIZE{r.right - r.left, r.bottom - r.top} : SIZE{};
    };
    ASSERT_EQ(pictureSize().cx, 640);
    // Zoom in: one step up from 100 %.
    ASSERT_TRUE(press(3));
    SIZE seen{};
    EXPECT_TRUE(WaitFor([&] { return (seen = pictureSize()).cx > 640 && seen.cy > 480; }, kHangGuardMs)) << seen.cx;
    // Zoom out: its own size again.
    ASSERT_TRUE(press(4));
    EXPECT_TRUE(WaitFor([&] { return (seen = pictureSize()).cx == 640; }, kHangGuardMs)) << seen.cx;
    // The slider, clicked at three quarters of its track: much larger.
    const HWND sliderStrip = win::GetRemoteDlgItem(bar, 21970);
    ASSERT_NE(sliderStrip, nullptr);
    const HWND track = win::GetRemoteDlgItem(sliderStrip, 1813);
    ASSERT_NE(track, nullptr);
    RECT trackRect{};
    ASSERT_TRUE(win::GetRemoteWindowRect(track, &trackRect));
    ASSERT_TRUE(input::MouseClick(track, POINT{(trackRect.right - trackRect.left) * 3 / 4,
                                               (trackRect.bottom - trackRect.top) / 2}));
    EXPECT_TRUE(WaitFor([&] { return (seen = pictureSize()).cx > 1000; }, kHangGuardMs)) << seen.cx;
    ASSERT_TRUE(win::RenderRemoteWindow(viewer, Artifact("viewer-program-bar-slider.png")));
    // Next: the following picture of the folder.
    ASSERT_TRUE(press(2));
    EXPECT_TRUE(WaitFor([&] {
        WCHAR text[1024] = {};
        GetWindowTextW(viewer, text, 1024);
        return text == ViewerTitle(kFlowerIndex + 1);
    }, kHangGuardMs));
    // View > Toolbar: the bar goes, the status bar stays at the bottom.
    ASSERT_TRUE(input::KeyClick(viewer, 'V', input::kAlt));
    const auto popup = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(popup.hwnd, nullptr);
    ASSERT_TRUE(input::KeyClick(popup.hwnd, 'B'));
    EXPECT_TRUE(WaitFor(
        [&] {
            const auto windows = input::ShownRemoteWindows(
                viewer, [](const input::RemoteWindowInfo& w) { return w.id == 21964 && w.className != u"#32768"; });
            return windows.empty();
        },
        kHangGuardMs));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// The captions dialog's Insert Field: in the fields dialog the first field
// of the first group (the file's name) picked with the keys and OK; its
// placeholder goes into the header's template, and after OK the header is
// drawn over the picture.
TEST_F(TheViewerProgram, insertsAFieldPickedInTheFieldsDialogIntoItsCaption)
{
    namespace input = win::test::input;
    const std::string file = Path("pics/") + kNames[kFlowerIndex];
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 1000}));
    ASSERT_TRUE(Shows(viewer, kFlowerIndex, Artifact("viewer-program-field-before.png")));
    ASSERT_TRUE(input::KeyClick(viewer, 'V', input::kAlt));
    const auto popup = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(popup.hwnd, nullptr);
    ASSERT_TRUE(input::KeyClick(popup.hwnd, 'G'));
    const auto dialog = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.text == u"Captions" && !w.parent; }, kHangGuardMs);
    ASSERT_NE(dialog.hwnd, nullptr);
    const HWND on = win::GetRemoteDlgItem(dialog.hwnd, 3044), text = win::GetRemoteDlgItem(dialog.hwnd, 3048);
    const HWND insert = win::GetRemoteDlgItem(dialog.hwnd, 3049);
    ASSERT_NE(on, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(insert, nullptr);
    ASSERT_TRUE(input::MouseClick(on, POINT{4, 4}));
    ASSERT_TRUE(input::MouseClick(insert, POINT{10, 6}));
    const auto fields = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.text == u"Insert Fields" && !w.parent; },
        kHangGuardMs);
    ASSERT_NE(fields.hwnd, nullptr);
    const HWND tree = win::GetRemoteDlgItem(fields.hwnd, 3774);
    ASSERT_NE(tree, nullptr);
    // The file group (the third, as the groups stand in name order, rows of
    // 16 pixels) opened by its button, then its name property (the seventh
    // below it: Accessed, Created, Folder, Has Audio, Hidden, Modified, Name)
    // ticked by a click on its box (the check tree takes no caret, so the
    // keys cannot reach it): two indents of 19 pixels in, half a box on.
    ASSERT_TRUE(input::MouseClick(tree, POINT{9, 2 * 16 + 8}));
    ASSERT_TRUE(input::MouseClick(tree, POINT{2 * 19 + 8, (3 + 6) * 16 + 8}));
    ASSERT_TRUE(win::RenderRemoteWindow(fields.hwnd, Artifact("viewer-program-fields-dialog.png")));
    ASSERT_TRUE(input::KeyClick(tree, VK_RETURN));
    std::u16string typed;
    EXPECT_TRUE(WaitFor(
        [&] {
            WCHAR buffer[256] = {};
            GetWindowTextW(text, buffer, 256);
            typed = buffer;
            return typed.find(u"<File Properties:Name>") != std::u16string::npos;
        },
        kHangGuardMs))
        << N(typed.c_str());
    ASSERT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("viewer-program-captions-field.png")));
    ASSERT_TRUE(input::KeyClick(dialog.hwnd, VK_RETURN));
    // The header drawn: the picture's top rows changed, its bottom ones not.
    const HWND picture = win::GetRemoteChildOfClass(viewer, u"ImageViewWndClass");
    ASSERT_NE(picture, nullptr);
    const Rgb before = Reference(Path("pics/") + kNames[kFlowerIndex]);
    Rgb shown;
    EXPECT_TRUE(WaitFor(
        [&] {
            RECT frame{}, at{};
            const std::string png = Artifact("viewer-program-field-caption.png");
            if (!win::GetRemoteWindowRect(viewer, &frame) || !win::GetRemoteWindowRect(picture, &at) ||
                !win::RenderRemoteWindow(viewer, png))
                return false;
            shown = Crop(FromRender(win::test::LoadPng(png)),
                         RECT{at.left - frame.left, at.top - frame.top, at.right - frame.left, at.bottom - frame.top});
            return shown.width == before.width &&
                   Psnr(Crop(shown, RECT{0, 0, 640, 16}), Crop(before, RECT{0, 0, 640, 16})) < 20;
        },
        kProcessHangGuardMs));
    EXPECT_GT(Psnr(Crop(shown, RECT{0, 400, 640, 480}), Crop(before, RECT{0, 400, 640, 480})), 30);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
namespace
{
// What a command writes to its standard output.
std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            out.append(chunk, n);
        ::pclose(pipe);
    }
    return out;
}
} // namespace

// The context menu over the picture (a right click on it), looked at as a
// PNG: Delete (its letter) asks first, as "ConfirmDelete" is on from the
// start; Yes sends the flower into the desktop's trash, which trash-list
// reads back, and the next picture of the folder shows.
TEST_F(TheViewerProgram, deletesThePictureOnShowFromItsContextMenuIntoTheTrash)
{
    namespace input = win::test::input;
    const std::string file = Path("pics/flower.jpg");
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    const Rgb flower = ReadPpm("djpeg '" + file + "'");
    ASSERT_TRUE(Shows(viewer, kFlowerIndex, Artifact("viewer-program-before-delete.png"), &flower));
    const HWND picture = win::GetRemoteChildOfClass(viewer, u"ImageViewWndClass");
    ASSERT_NE(picture, nullptr);
    RECT shown{};
    ASSERT_TRUE(win::GetRemoteWindowRect(picture, &shown));
    const POINT middle{(shown.right - shown.left) / 2, (shown.bottom - shown.top) / 2};
    ASSERT_TRUE(input::MouseClick(picture, middle, win::test::Button::Right));
    const auto menu = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(menu.hwnd, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(menu.hwnd, Artifact("viewer-program-context-menu.png")));
    ASSERT_TRUE(input::TypeKeys(menu.hwnd, u"d"));
    // The question comes first (the program started for tests notes each
    // message box in its journal and takes the box's default answer, Yes).
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(file); }, kHangGuardMs));
    bool asked = false;
    for (const std::string& line : FileJournal())
        asked = asked || line == "message Do you want to move \"flower.jpg\" to the trash?";
    EXPECT_TRUE(asked);
    const std::string listed =
        Capture("XDG_DATA_HOME='" + root + "/data' trash-list 2>/dev/null");
    EXPECT_NE(listed.find(" " + file + "\n"), std::string::npos) << listed;
    // The next picture of the folder.
    EXPECT_TRUE(Shows(viewer, kFlowerIndex + 1, Artifact("viewer-program-after-delete.png")));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// The menu bar's menus (Alt and each one's letter), rendered and looked at;
// then Tools > Rotate Right on the camera JPEG tagged 6 (shown upright):
// the save dialog comes at once, its Save writes over the file (the replace
// question taking its default, Yes), and the file is the upright picture
// turned right (against ImageMagick), tagged 1 (exiftool).
TEST_F(TheViewerProgram, turnsThePictureFromItsToolsMenuAndSavesItUpright)
{
    namespace input = win::test::input;
    const std::string file = Path("pics/f6-exif.jpg");
    const Rgb expected = ReadPpm("/usr/bin/convert '" + file + "' -auto-orient -rotate 90 -strip ppm:-");
    ASSERT_GT(expected.width, 0);
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(Shows(viewer, 6, Artifact("viewer-program-before-turn.png")));
    const auto popup = [&] {
        return input::WaitForRemoteWindow(
            viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768" && w.visible; },
            kHangGuardMs);
    };
    for (const char* menu : {"file", "edit", "tools", "view"})
    {
        SCOPED_TRACE(menu);
        ASSERT_TRUE(input::KeyClick(viewer, std::toupper(menu[0]), input::kAlt));
        const auto shown = popup();
        ASSERT_NE(shown.hwnd, nullptr);
        EXPECT_TRUE(win::RenderRemoteWindow(shown.hwnd, Artifact(std::string("viewer-program-menu-") + menu + ".png")));
        ASSERT_TRUE(input::KeyClick(shown.hwnd, VK_ESCAPE));
        EXPECT_TRUE(WaitFor([&] {
            return input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) {
                       return w.className == u"#32768";
                   }).empty();
        }));
    }
    ASSERT_TRUE(input::KeyClick(viewer, 'T', input::kAlt));
    const auto tools = popup();
    ASSERT_NE(tools.hwnd, nullptr);
    ASSERT_TRUE(input::TypeKeys(tools.hwnd, u"r"));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindowW(nullptr, u"Save Picture As")) != nullptr; }, kHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog, Artifact("viewer-program-save-turn.png")));
    const HWND save = win::GetRemoteDlgItem(dialog, IDOK);
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(WaitFor(
        [&] {
            RECT button{};
            if (FindWindowW(nullptr, u"Save Picture As") == dialog && win::GetRemoteWindowRect(save, &button))
                input::MouseClick(save, POINT{(button.right - button.left) / 2, (button.bottom - button.top) / 2});
            return Capture("exiftool -s3 -n -Orientation '" + file + "'") == "1\n";
        },
        kHangGuardMs));
    bool replaceAsked = false;
    for (const std::string& line : FileJournal())
        replaceAsked = replaceAsked || (line.rfind("message f6-exif.jpg already exists", 0) == 0);
    EXPECT_TRUE(replaceAsked);
    const Rgb saved = ReadPpm("/usr/bin/convert '" + file + "' -strip ppm:-");
    ASSERT_EQ(saved.width, expected.width);
    ASSERT_EQ(saved.height, expected.height);
    EXPECT_GT(Psnr(saved, expected), 30);
    // The viewer shows the file as it is now.
    EXPECT_TRUE(Holds(viewer, saved, Artifact("viewer-program-after-turn.png"), 30));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogAssetHelper.h"
#include "Products/Lumio/app/CategoryAccelUpdater.h"
#include "Products/Lumio/app/tests/ProgramCatalog.h"

namespace viewer_program_test
{
// Edit > Categories in the viewer: the pop-up holds the program's catalog's
// categories (two added between two runs of the program; rendered, looked
// at) and its first item, 8000, gives the
// picture on show the first category; shown again, it is checked. After
// the program ended the catalog holds that category (the one the
// assign-category menu of that catalog numbers 8000) for the file, and no
// other.
TEST_F(TheViewerProgram, givesThePictureOnShowTheFirstCategoryOfItsCategoriesPopUp)
{
    namespace input = win::test::input;
    const std::string file = Path("pics/flower.jpg");
    // A first run makes the program's catalog; two categories go into it
    // below its first root before the second.
    {
        const pid_t first = Launch(program, {file});
        ASSERT_NE(ViewerOf(first, file), nullptr);
        ASSERT_EQ(ExitFromTray(first), 0);
    }
    WithProgramCatalog(App().GetCatalogFolder().c_str(), [&](CCatalogDataManager& catalog) {
        // The default roots, as the category pane makes them at its first listing.
        CCatalogAssetHelper helper(&catalog);
        std::vector<CategoryBranch> branches;
        ASSERT_TRUE(helper.GetRootBranches(branches));
        CCatalogAccess* access = catalog.GetCatalogAccess();
        ASSERT_NE(access, nullptr);
        CDBCategoryRootRec* roots = nullptr;
        int count = 0;
        ASSERT_TRUE(access->GetCategoryRootList(&roots, &count));
        ASSERT_GT(count, 0);
        const INT64 root = roots[0].CAT_ROOTID;
        delete[] roots;
        INT64 top = 0;
        ASSERT_TRUE(access->GetCategoryIDByRootID(root, top));
        for (const char16_t* name : {u"Harbour", u"Lake"})
        {
            INT64 made = 0;
            ASSERT_TRUE(access->AddCategory(top, root, CString(name), made));
        }
    });
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    const Rgb flower = ReadPpm("djpeg '" + file + "'");
    ASSERT_TRUE(Shows(viewer, kFlowerIndex, Artifact("viewer-program-before-categories.png"), &flower));
    const auto menus = [&] {
        return input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) {
            return w.className == u"#32768" && w.visible;
        });
    };
    // Alt+E, then the Categories pop-up opened by key, its first item hot.
    const auto openCategories = [&](const std::string& png) {
        EXPECT_TRUE(input::KeyClick(viewer, 'E', input::kAlt));
        EXPECT_TRUE(WaitFor([&] { return menus().size() == 1; }, kHangGuardMs));
        const auto shown = menus();
        if (shown.size() != 1)
            return HWND(nullptr);
        // Categories is the menu's last item: Up reaches it, Right opens it.
        EXPECT_TRUE(input::KeyClick(shown[0].hwnd, VK_UP));
        EXPECT_TRUE(input::KeyClick(shown[0].hwnd, VK_RIGHT));
        EXPECT_TRUE(WaitFor([&] { return menus().size() == 2; }, kHangGuardMs));
        const auto both = menus();
        if (both.size() != 2)
            return HWND(nullptr);
        const HWND popup = both[0].hwnd == shown[0].hwnd ? both[1].hwnd : both[0].hwnd;
        EXPECT_TRUE(win::RenderRemoteWindow(popup, Artifact(png)));
        return popup;
    };
    const HWND popup = openCategories("viewer-program-categories.png");
    ASSERT_NE(popup, nullptr);
    HWND edit = nullptr;
    for (const auto& w : menus())
        if (w.hwnd != popup)
            edit = w.hwnd;
    // A first category with sub-categories is a pop-up whose own first item
    // gives the category itself: Enter opens it, Enter again chooses.
    ASSERT_TRUE(input::KeyClick(popup, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return menus().size() != 2; }, kHangGuardMs));
    if (const auto open = menus(); open.size() == 3)
        for (const auto& w : open)
            if (w.hwnd != popup && w.hwnd != edit)
                ASSERT_TRUE(input::KeyClick(w.hwnd, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return menus().empty(); }, kHangGuardMs));
    // Shown again: the item is checked.
    ASSERT_NE(openCategories("viewer-program-categories-given.png"), nullptr);
    ASSERT_TRUE(input::KeyClick(menus().back().hwnd, VK_ESCAPE));
    EXPECT_TRUE(WaitFor([&] { return menus().size() <= 1; }, kHangGuardMs));
    if (const auto open = menus(); !open.empty())
        input::KeyClick(open[0].hwnd, VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return menus().empty(); }, kHangGuardMs));
    EXPECT_EQ(ExitFromTray(pid), 0);
    EXPECT_EQ(CrashDetected(), 0u);

    bool visited = false;
    VisitProgramCatalog(App().GetCatalogFolder().c_str(), {file}, [&](const std::string&, const DirEntryRefCountPtr& entry) {
        ASSERT_FALSE(entry.IsNull());
        CDataManager* catalog = entry->GetDataManager();
        ASSERT_NE(catalog, nullptr);
        CategoryCommandMap commands;
        HMENU built = BuildCategoryAssignMenu(ReadCatalogCategories(catalog), /*first=*/8000, commands);
        ASSERT_NE(built, nullptr);
        DestroyMenu(built);
        ASSERT_EQ(commands.count(8000), 1u) << "the catalog has categories";
        const INT64 asset = catalog->FindCatalogAssetID(entry, /*mode=*/1);
        ASSERT_GT(asset, 0) << "the file is in the catalog";
        std::vector<CDataManager::CategoryStatus> status;
        ASSERT_TRUE(catalog->GetCategoryStatusList(&asset, 1, status));
        std::set<INT64> given;
        for (const auto& s : status)
            if (s.status)
                given.insert(s.categoryId);
        EXPECT_EQ(given, (std::set<INT64>{commands[8000]}));
        visited = true;
    });
    EXPECT_TRUE(visited);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// A file whose decoder plug-in makes its own view ("ID_Clip.lpx", the
// tests' clip decoder, beside the program's plug-ins): opened from the
// command line the viewer shows the plug-in's window where the picture
// goes (green, as the plug-in paints it), as large as the picture's place;
// a click on it reaches the plug-in first (taken there, it turns blue); the
// next picture (Right) takes the place back and the plug-in's window goes.
TEST_F(TheViewerProgram, showsAFileInItsDecodersOwnViewAndThePictureAfterIt)
{
    namespace input = win::test::input;
    const std::string plugIns = program.substr(0, program.find_last_of('/')) + "/PlugIns";
    fs::copy_file(LUMIO_CLIP_PLUGIN, plugIns + "/ID_Clip.lpx");
    const std::string clip = Path("pics/aa-movie.tclip");
    std::ofstream(clip, std::ios::binary) << "LCLP-a clip of the tests";
    const pid_t pid = Launch(program, {clip});
    const HWND viewer = ViewerOf(pid, clip);
    ASSERT_NE(viewer, nullptr);
    HWND view = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (view = win::GetRemoteChildOfClass(viewer, u"ClipViewWindow")) != nullptr; },
                        kHangGuardMs));
    RECT shown{};
    ASSERT_TRUE(win::GetRemoteWindowRect(view, &shown));
    EXPECT_GT(shown.right - shown.left, 400);
    EXPECT_GT(shown.bottom - shown.top, 300);
    const std::string png = Artifact("viewer-program-plug-in-view.png");
    ASSERT_TRUE(WaitFor([&] {
        if (!win::RenderRemoteWindow(viewer, png))
            return false;
        const Rgb frame = ReadPpm("/usr/bin/convert '" + png + "' ppm:-");
        RECT client{};
        win::GetRemoteWindowRect(viewer, &client);
        const int x = (shown.left + shown.right) / 2 - client.left, y = (shown.top + shown.bottom) / 2 - client.top;
        if (frame.width <= x || frame.height <= y || x < 0 || y < 0)
            return false;
        const uint8_t* at = frame.At(x, y);
        return at[0] == 20 && at[1] == 180 && at[2] == 60;
    }, kHangGuardMs)) << "the plug-in's window painted where the picture goes";
    // A click on it goes to the plug-in first, which takes it and turns blue.
    ASSERT_TRUE(input::MouseClick(view, POINT{(shown.right - shown.left) / 2, (shown.bottom - shown.top) / 2}));
    EXPECT_TRUE(WaitFor([&] {
        const std::string clicked = Artifact("viewer-program-plug-in-view-clicked.png");
        if (!win::RenderRemoteWindow(view, clicked))
            return false;
        const Rgb frame = ReadPpm("/usr/bin/convert '" + clicked + "' ppm:-");
        const uint8_t* at = frame.width > 20 && frame.height > 20 ? frame.At(20, 20) : nullptr;
        return at && at[0] == 20 && at[1] == 60 && at[2] == 180;
    }, kHangGuardMs)) << "the plug-in's IDP_PreTranslateMessage took the click";
    // The next picture of the folder (alpha.png sorts after the clip's name).
    ASSERT_TRUE(input::KeyClick(viewer, VK_RIGHT));
    EXPECT_TRUE(WaitFor([&] { return win::GetRemoteChildOfClass(viewer, u"ClipViewWindow") == nullptr; },
                        kHangGuardMs));
    EXPECT_TRUE(Shows(viewer, 0, Artifact("viewer-program-after-plug-in-view.png")));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// The captions dialog's font button: the font dialog's choice (a bold
// DejaVu Sans of 30 pixels in cyan, picked through the program's test
// answer since the dialog on screen is Qt's own) draws the header: cyan
// letters in the picture's top rows, reaching lower than the menu font's
// would, where the picture had no such colour before.
TEST_F(TheViewerProgram, drawsTheCaptionInTheFontPickedInTheFontDialog)
{
    namespace input = win::test::input;
    Set("LUMIO_TEST_FONT_CHOICE", "DejaVu Sans|30|700|00FFFF");
    const std::string file = Path("pics/") + kNames[kFlowerIndex];
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 1000}));
    ASSERT_TRUE(Shows(viewer, kFlowerIndex, Artifact("viewer-program-font-before.png")));
    const auto picturePixels = [&](const std::string& png) {
        const HWND picture = win::GetRemoteChildOfClass(viewer, u"ImageViewWndClass");
        RECT frame{}, shown{};
        if (!picture || !win::GetRemoteWindowRect(viewer, &frame) || !win::GetRemoteWindowRect(picture, &shown) ||
            !win::RenderRemoteWindow(viewer, png))
            return Rgb{};
        return Crop(FromRender(win::test::LoadPng(png)), RECT{shown.left - frame.left, shown.top - frame.top,
                                                               shown.right - frame.left, shown.bottom - frame.top});
    };
    // Cyan pixels in rows [top, bottom).
    const auto cyan = [](const Rgb& picture, int top, int bottom) {
        int count = 0;
        for (int y = top; y < std::min(bottom, picture.height); ++y)
            for (int x = 0; x < picture.width; ++x)
            {
                const uint8_t* p = picture.At(x, y);
                count += p[0] < 90 && p[1] > 190 && p[2] > 190;
            }
        return count;
    };
    const Rgb before = picturePixels(Artifact("viewer-program-font-before.png"));
    ASSERT_EQ(before.width, 640);
    ASSERT_LT(cyan(before, 0, 60), 10) << "no cyan in the picture itself";
    ASSERT_TRUE(input::KeyClick(viewer, 'V', input::kAlt));
    const auto popup = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(popup.hwnd, nullptr);
    ASSERT_TRUE(input::KeyClick(popup.hwnd, 'G'));
    const auto dialog = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.text == u"Captions" && !w.parent; }, kHangGuardMs);
    ASSERT_NE(dialog.hwnd, nullptr);
    const HWND on = win::GetRemoteDlgItem(dialog.hwnd, 3044), text = win::GetRemoteDlgItem(dialog.hwnd, 3048),
               font = win::GetRemoteDlgItem(dialog.hwnd, 3050);
    ASSERT_NE(on, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(input::MouseClick(on, POINT{4, 4}));
    ASSERT_TRUE(input::MouseClick(text, POINT{20, 6}));
    ASSERT_TRUE(input::TypeKeys(text, u"Lumio"));
    RECT button{};
    ASSERT_TRUE(win::GetRemoteWindowRect(font, &button));
    ASSERT_TRUE(input::MouseClick(font, POINT{(button.right - button.left) / 2, (button.bottom - button.top) / 2}));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("font DejaVu Sans 30"); }, kHangGuardMs)) << "the font dialog came";
    ASSERT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("viewer-program-font-captions-dialog.png")));
    // OK (Enter would press the font button, which has the focus now).
    const HWND ok = win::GetRemoteDlgItem(dialog.hwnd, IDOK);
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(win::GetRemoteWindowRect(ok, &button));
    ASSERT_TRUE(input::MouseClick(ok, POINT{(button.right - button.left) / 2, (button.bottom - button.top) / 2}));
    Rgb after;
    EXPECT_TRUE(WaitFor(
        [&] {
            after = picturePixels(Artifact("viewer-program-font-caption.png"));
            return after.width == before.width && cyan(after, 0, 60) > 200;
        },
        kProcessHangGuardMs))
        << "cyan letters: " << cyan(after, 0, 60);
    // Letters of 30 pixels reach below the 16 rows of the menu font's.
    EXPECT_GT(cyan(after, 18, 60), 20);
    const RECT bottom{0, 400, 640, 480};
    EXPECT_GT(Psnr(Crop(after, bottom), Crop(before, bottom)), 40);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// Tools > Sync to Folder in the real program, as a person uses it: the
// dialog (Alt+T, Y) names the folder of the picture on show; an empty
// folder typed in its place, "show new pictures as they arrive" and the sort
// unticked, OK empties the viewer, and three JPEGs copied in by cp join the list (the
// status bar counts them) with the first one shown. The dialog and the
// viewer after the copies are rendered.
TEST_F(TheViewerProgram, followsTheFolderChosenInItsSyncDialogAsPicturesAreCopiedIn)
{
    namespace input = win::test::input;
    const std::string file = Path("pics/flower.jpg");
    const std::string incoming = Path("incoming");
    fs::create_directories(incoming);
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 1000}));
    ASSERT_TRUE(input::KeyClick(viewer, 'T', input::kAlt));
    const auto popup = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(popup.hwnd, nullptr);
    ASSERT_TRUE(input::KeyClick(popup.hwnd, 'Y'));
    HWND dialog = nullptr, field = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        dialog = FindWindowW(u"#32770", u"Sync to Folder");
        field = dialog ? win::GetRemoteChildOfClass(dialog, u"Edit") : nullptr;
        return field != nullptr;
    }, kHangGuardMs));
    std::u16string shownFolder;
    EXPECT_TRUE(WaitFor([&] {
        WCHAR text[1024] = {};
        GetWindowTextW(field, text, 1024);
        shownFolder = text;
        return shownFolder == W(Path("pics"));
    })) << N(shownFolder.c_str());
    ASSERT_TRUE(win::RenderRemoteWindow(dialog, Artifact("viewer-program-sync-dialog.png")));
    // The folder typed over the one offered.
    input::KeyClick(field, VK_END);
    for (size_t i = 0; i < shownFolder.size(); ++i)
        input::KeyClick(field, VK_BACK);
    input::TypeKeys(field, W(incoming));
    const auto click = [&](int id) {
        const HWND item = win::GetRemoteDlgItem(dialog, id);
        RECT r{};
        return item && win::GetRemoteWindowRect(item, &r) &&
               input::MouseClick(item, POINT{8, (r.bottom - r.top) / 2});
    };
    ASSERT_TRUE(click(3452)); // show new pictures as they arrive: off
    ASSERT_TRUE(click(3467)); // sort: off, the list in order of arrival
    ASSERT_TRUE(win::RenderRemoteWindow(dialog, Artifact("viewer-program-sync-dialog-set.png")));
    ASSERT_TRUE(click(IDOK));
    ASSERT_TRUE(WaitFor([&] { return FindWindowW(u"#32770", u"Sync to Folder") == nullptr; }, kHangGuardMs));
    const HWND status = win::GetRemoteDlgItem(viewer, 0xE801);
    ASSERT_NE(status, nullptr);
    const auto position = [&] {
        WCHAR text[64] = {};
        GetWindowTextW(status, text, 64);
        return std::u16string(text);
    };
    // Followed: the flower's folder is left, the viewer waits empty.
    EXPECT_TRUE(WaitFor([&] { return position().find(u"/") == std::u16string::npos; }, kHangGuardMs))
        << N(position().c_str());

    const std::string cp = "cp '" + std::string(kSamples) + "has-lens-info.jpg' '" + std::string(kSamples) +
                           "f3-exif.jpg' '" + std::string(kSamples) + "f6-exif.jpg' '" + incoming + "/'";
    ASSERT_EQ(std::system(cp.c_str()), 0);
    // The picture first in the list shows: the first to arrive whole (a
    // listing that finds several at once takes them in the order of their names).
    EXPECT_TRUE(WaitFor([&] { return position() == u"1/3"; }, kHangGuardMs)) << N(position().c_str());
    std::string shown;
    EXPECT_TRUE(WaitFor([&] {
        WCHAR text[1024] = {};
        GetWindowTextW(viewer, text, 1024);
        for (const char* name : {"has-lens-info.jpg", "f3-exif.jpg", "f6-exif.jpg"})
            if (std::u16string(text) == W("Lumio - " + incoming + "/" + name))
                shown = name;
        return !shown.empty();
    }, kHangGuardMs));
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(Holds(viewer, Reference(incoming + "/" + shown), Artifact("viewer-program-synced.png"), 30)) << shown;
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// Tools > Screen Capture in the real program (Alt+T, C): the whole screen,
// at once, to the editor's file: without an editor the capture is still
// written as a BMP on the desktop, which ImageMagick's identify reads at the
// screen's size (1920 x 1080). The dialog is rendered.
TEST_F(TheViewerProgram, capturesTheScreenFromItsToolsMenuIntoABmpFileOnTheDesktop)
{
    namespace input = win::test::input;
    const std::string file = Path("pics/flower.jpg");
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(input::KeyClick(viewer, 'T', input::kAlt));
    const auto popup = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(popup.hwnd, nullptr);
    ASSERT_TRUE(input::KeyClick(popup.hwnd, 'C'));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindowW(u"#32770", u"Screen Capture")) != nullptr; }, kHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(dialog, 4520) != nullptr; }, kHangGuardMs));
    ASSERT_TRUE(win::RenderRemoteWindow(dialog, Artifact("viewer-program-screen-capture-dialog.png")));
    const auto click = [&](int id) {
        const HWND item = win::GetRemoteDlgItem(dialog, id);
        RECT r{};
        return item && win::GetRemoteWindowRect(item, &r) &&
               input::MouseClick(item, POINT{8, (r.bottom - r.top) / 2});
    };
    ASSERT_TRUE(click(4509)); // the whole screen
    ASSERT_TRUE(click(4519)); // to the editor's file
    ASSERT_TRUE(click(4520)); // at once
    ASSERT_TRUE(click(IDOK));
    const std::string bmp = root + "/home/Desktop/Capture.bmp";
    EXPECT_TRUE(WaitFor([&] { return fs::exists(bmp) && fs::file_size(bmp) > 54; }, kHangGuardMs)) << bmp;
    FILE* identify = popen(("identify -format '%m %w %h' '" + bmp + "'").c_str(), "r");
    ASSERT_NE(identify, nullptr);
    char line[128] = {};
    const bool read = fgets(line, sizeof line, identify) != nullptr;
    pclose(identify);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(line), "BMP3 1920 1080") << "a BMP with the 40-byte header, the screen's size";
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The mode bar's Edit in the running program turns the viewer into its edit
// workspace: the edit panel pane (251), the central pane (0xE900) whose main
// view holds the picture fitted (within 30 dB of ImageMagick's resize), the
// preview pane (252); its View button brings the picture back
// in view mode, the file unchanged. Renders: viewer-program-edit-mode.png,
// viewer-program-back-from-edit.png.
TEST_F(TheViewerProgram, turnsIntoItsEditWorkspaceOnTheModeBarsEditAndBackOnItsView)
{
    namespace input = win::test::input;
    const std::string file = Path("pics/flower.jpg");
    const std::string sum = Capture("sha256sum '" + file + "'");
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(Shows(viewer, kFlowerIndex, Artifact("viewer-program-before-edit.png"),
                      nullptr));
    const auto shown = [&](int id) {
        return !input::ShownRemoteWindows(viewer, [id](const input::RemoteWindowInfo& w) { return w.id == id; }).empty();
    };
    const auto press = [&](UINT id) {
        const HWND button = win::GetRemoteDlgItem(viewer, int(id));
        RECT box{};
        return button && win::GetRemoteWindowRect(button, &box) &&
               input::MouseClick(button, POINT{(box.right - box.left) / 2, (box.bottom - box.top) / 2});
    };
    ASSERT_TRUE(press(CModeBar::kButtonIds[CModeBar::kEdit]));
    ASSERT_TRUE(WaitFor([&] { return shown(int(CEditPanel::kPaneId)) && shown(int(kViewTabManagerId)); },
                        kProcessHangGuardMs));
    EXPECT_TRUE(shown(int(CPreviewWnd::kPaneId)));
    // The pane's view shown holds the picture fitted.
    const HWND tabs = win::GetRemoteDlgItem(viewer, int(kViewTabManagerId));
    ASSERT_NE(tabs, nullptr);
    double psnr = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            const auto views = input::ShownRemoteWindows(
                tabs, [tabs](const input::RemoteWindowInfo& w) { return w.parent == tabs && w.text == u"LayerView"; });
            const HWND view = views.empty() ? nullptr : views.front().hwnd;
            RECT frame{}, box{};
            const std::string png = Artifact("viewer-program-edit-mode.png");
            if (!view || !win::GetRemoteWindowRect(viewer, &frame) || !win::GetRemoteWindowRect(view, &box) ||
                !win::RenderRemoteWindow(viewer, png))
                return false;
            const RECT within{box.left - frame.left + 1, box.top - frame.top + 1, box.right - frame.left - 1,
                              box.bottom - frame.top - 1};
            if (within.right <= within.left || within.bottom <= within.top)
                return false;
            // The picture is the largest part that differs from the view's background.
            const Rgb render = FromRender(win::test::LoadPng(png));
            RECT picture{};
            for (const RECT& r : Blobs(render, within, 8))
                if ((r.right - r.left) * (r.bottom - r.top) > (picture.right - picture.left) * (picture.bottom - picture.top))
                    picture = r;
            psnr = Psnr(Crop(render, picture), Resized(file, picture.right - picture.left, picture.bottom - picture.top));
            return psnr >= 30;
        },
        kProcessHangGuardMs))
        << psnr << " dB";
    // View: the picture in view mode again, the edit panes gone.
    ASSERT_TRUE(press(CModeBar::kButtonIds[CModeBar::kView]));
    ASSERT_TRUE(WaitFor([&] { return !shown(int(CEditPanel::kPaneId)) && !shown(int(kViewTabManagerId)); },
                        kProcessHangGuardMs));
    EXPECT_TRUE(Shows(viewer, kFlowerIndex, Artifact("viewer-program-back-from-edit.png")));
    EXPECT_EQ(Capture("sha256sum '" + file + "'"), sum);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/TrayWnd.h"

namespace viewer_program_test
{
// The tray's menu of the running program (its icon's right button) holds
// Screen Capture, which brings the capture dialog (rendered with the menu).
TEST_F(TheViewerProgram, offersScreenCaptureInItsTrayMenu)
{
    namespace input = win::test::input;
    const std::string file = Path("pics/flower.jpg");
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    const HWND tray = TrayOf(pid);
    ASSERT_NE(tray, nullptr);
    ASSERT_TRUE(PostMessageW(tray, WM_LUMIO_TRAYICON, kTrayIconId, WM_RBUTTONDOWN));
    const auto menu = input::WaitForRemoteWindow(
        tray, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768" && w.visible; }, kHangGuardMs);
    ASSERT_NE(menu.hwnd, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(menu.hwnd, Artifact("viewer-program-tray-menu.png")));
    ASSERT_TRUE(input::KeyClick(menu.hwnd, 'C'));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindowW(u"#32770", u"Screen Capture")) != nullptr; }, kHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(dialog, IDCANCEL) != nullptr; }, kHangGuardMs));
    const HWND cancel = win::GetRemoteDlgItem(dialog, IDCANCEL);
    RECT r{};
    ASSERT_TRUE(win::GetRemoteWindowRect(cancel, &r));
    ASSERT_TRUE(input::MouseClick(cancel, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(u"#32770", u"Screen Capture") == nullptr; }, kHangGuardMs));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// Tools > File Tools > Rotate and Flip in the running program runs the
// rotate tool on the picture on show: its wizard opens; cancelled, it
// leaves the picture as it was; the pop-up is rendered.
TEST_F(TheViewerProgram, handsThePictureOnShowToTheRotateToolFromItsFileToolsMenu)
{
    namespace input = win::test::input;
    const std::string file = Path("pics/flower.jpg");
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(Shows(viewer, 9, Artifact("viewer-program-before-file-tool.png")));
    const auto popups = [&] {
        return input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) {
            return w.className == u"#32768" && w.visible;
        });
    };
    ASSERT_TRUE(input::KeyClick(viewer, 'T', input::kAlt));
    ASSERT_TRUE(WaitFor([&] { return popups().size() == 1; }, kHangGuardMs));
    const HWND tools = popups()[0].hwnd;
    ASSERT_TRUE(input::KeyClick(tools, 'T'));
    HWND fileTools = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& w : popups())
            if (w.hwnd != tools)
                fileTools = w.hwnd;
        return fileTools != nullptr;
    }, kHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(fileTools, Artifact("viewer-program-file-tools.png")));
    ASSERT_TRUE(input::KeyClick(fileTools, 'R'));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("viewer batch 2044 1: " + file); }, kHangGuardMs));
    const HWND wizard = input::WaitForRemoteWindow(
                            viewer,
                            [](const input::RemoteWindowInfo& w) {
                                return w.className == u"#32770" && w.text == u"Rotate and Flip Pictures";
                            },
                            kHangGuardMs)
                            .hwnd;
    ASSERT_NE(wizard, nullptr);
    HWND cancel = win::GetRemoteDlgItem(wizard, IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    RECT box{};
    ASSERT_TRUE(win::GetRemoteWindowRect(cancel, &box));
    ASSERT_TRUE(input::MouseClick(cancel, POINT{(box.right - box.left) / 2, (box.bottom - box.top) / 2}));
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("batch rotate 2: 0 changed, 0 added"); }, kHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return popups().empty() && !IsWindow(wizard); }, kHangGuardMs));
    // The picture shows again as it was.
    EXPECT_TRUE(Shows(viewer, 9, Artifact("viewer-program-after-file-tool.png")));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// Edit > Move to the Private Folders in the running program with private
// folders allowed ("AllowPrivateFolders" 1, the zip plug-in beside it): the
// question (OK), the password of the locked private folders (the user starts
// over with new ones, typed twice), and the picture on show leaves its
// folder for the store and the viewer's list for the next picture; the
// dialogs are rendered.
TEST_F(TheViewerProgram, movesThePictureOnShowIntoNewPrivateFoldersFromItsEditMenu)
{
    namespace input = win::test::input;
    constexpr int kStartOver = 12223;    // the password dialog's new private folders
    constexpr int kPasswordEdit = 12078; // the new password and its confirmation
    constexpr int kConfirmEdit = 12079;
    SetDword(HKEY_LOCAL_MACHINE, LUMIO_PRODUCT_KEY, u"AllowPrivateFolders", 1);
    win32::CloseRegistryHives();
    // The browser first: it has every plug-in (the zip plug-in too) before
    // anyone asks whether private folders are allowed; its Enter opens the viewer.
    const pid_t pid = Launch(program, {Path("pics")});
    HWND browser = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (browser = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid); },
        kProcessHangGuardMs));
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser drives watched") || !Running(pid); }, kProcessHangGuardMs));
    const HWND list = win::GetRemoteChildOfClass(browser, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
    ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
    ASSERT_TRUE(input::KeyClick(list, VK_RETURN));
    const std::string file = Path("pics/") + kNames[2];
    HWND viewer = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (viewer = FindWindowW(LUMIO_VIEWER_CLASS, ViewerTitle(2).c_str())) != nullptr; },
                        kProcessHangGuardMs));
    ASSERT_TRUE(Shows(viewer, 2, Artifact("viewer-program-before-private.png")));
    const auto dialog = [&](const char16_t* title) {
        HWND found = nullptr;
        WaitFor([&] { return (found = FindWindowW(u"#32770", title)) != nullptr; }, kHangGuardMs);
        return found;
    };
    const auto typeInto = [&](HWND d, int id, const std::u16string& text) {
        const HWND edit = win::GetRemoteDlgItem(d, id);
        ASSERT_NE(edit, nullptr) << id;
        ASSERT_TRUE(input::MouseClick(edit, POINT{10, 6}));
        ASSERT_TRUE(WaitFor([&] {
            HWND focus = nullptr, active = nullptr;
            return input::RemoteFocus(d, &focus, &active) && focus == edit;
        }));
        ASSERT_TRUE(input::TypeKeys(d, text));
        ASSERT_TRUE(WaitFor([&] { return GetWindowTextLengthW(edit) == int(text.size()); }));
    };
    ASSERT_TRUE(input::KeyClick(viewer, 'E', input::kAlt));
    const auto edit = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768" && w.visible; }, kHangGuardMs);
    ASSERT_NE(edit.hwnd, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(edit.hwnd, Artifact("viewer-program-edit-menu-private.png")));
    ASSERT_TRUE(input::KeyClick(edit.hwnd, 'I'));
    const HWND question = dialog(u"Move to the Private Folders");
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(question, Artifact("viewer-program-private-question.png")));
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const HWND open = dialog(u"Open Private Folders");
    ASSERT_NE(open, nullptr);
    PostMessageW(open, WM_COMMAND, MAKEWPARAM(kStartOver, BN_CLICKED), 0);
    const HWND create = dialog(u"New Private Folders");
    ASSERT_NE(create, nullptr);
    typeInto(create, kPasswordEdit, u"open sesame");
    typeInto(create, kConfirmEdit, u"open sesame");
    PostMessageW(create, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const std::string store = root + "/data/Vor Systems/data/1";
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(file) && fs::exists(store); }, kProcessHangGuardMs));
    bool inStore = false;
    EXPECT_TRUE(WaitFor([&] {
        for (const auto& item : fs::recursive_directory_iterator(store))
            if (item.path().extension() == ".zip" &&
                Capture("zipinfo -1 '" + item.path().string() + "'").find(kNames[2]) != std::string::npos)
                inStore = true;
        return inStore;
    }, kHangGuardMs));
    // The next picture of the folder shows.
    EXPECT_TRUE(Shows(viewer, 3, Artifact("viewer-program-after-private.png")));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// Tools > Image Flipper in the running program: its dialog (rendered) set to
// the reverse order and a delay of 400 ms typed into its field flips by
// itself backwards through the folder: from the flower to the picture before
// it, then the one before that.
TEST_F(TheViewerProgram, flipsBackwardsThroughTheFolderAsItsImageFlipperDialogSays)
{
    namespace input = win::test::input;
    constexpr int kReverse = 3139, kDelayField = 3144;
    const std::string file = Path("pics/flower.jpg");
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(Shows(viewer, 9, Artifact("viewer-program-before-flipping.png")));
    ASSERT_TRUE(input::KeyClick(viewer, 'T', input::kAlt));
    const auto tools = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768" && w.visible; }, kHangGuardMs);
    ASSERT_NE(tools.hwnd, nullptr);
    ASSERT_TRUE(input::KeyClick(tools.hwnd, 'F'));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindowW(u"#32770", u"Image Flipper")) != nullptr; }, kHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteDlgItem(dialog, kDelayField) != nullptr; }, kHangGuardMs));
    const auto click = [&](int id) {
        const HWND item = win::GetRemoteDlgItem(dialog, id);
        RECT r{};
        return item && win::GetRemoteWindowRect(item, &r) &&
               input::MouseClick(item, POINT{8, (r.bottom - r.top) / 2});
    };
    ASSERT_TRUE(click(kReverse));
    const HWND field = win::GetRemoteDlgItem(dialog, kDelayField);
    ASSERT_TRUE(click(kDelayField));
    ASSERT_TRUE(WaitFor([&] {
        HWND focus = nullptr, active = nullptr;
        return input::RemoteFocus(dialog, &focus, &active) && focus == field;
    }));
    input::KeyClick(field, VK_END);
    for (int i = 0; i < 12; ++i)
        input::KeyClick(field, VK_BACK);
    ASSERT_TRUE(input::TypeKeys(field, u"400"));
    ASSERT_TRUE(WaitFor([&] {
        WCHAR text[32] = {};
        GetWindowTextW(field, text, 32);
        return std::u16string(text) == u"400";
    }));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog, Artifact("viewer-program-image-flipper.png")));
    ASSERT_TRUE(click(IDOK));
    ASSERT_TRUE(WaitFor([&] { return FindWindowW(u"#32770", u"Image Flipper") == nullptr; }, kHangGuardMs));
    // Backwards by itself: the picture before the flower, then the one before it.
    const auto titleIs = [&](const char* name) {
        return WaitFor([&] {
            WCHAR text[1024] = {};
            GetWindowTextW(viewer, text, 1024);
            return std::u16string(text) == W("Lumio - " + Path("pics/") + name);
        }, kHangGuardMs);
    };
    EXPECT_TRUE(titleIs("f8-exif.jpg"));
    EXPECT_TRUE(titleIs("f7-exif.jpg"));
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("viewer-program-flipping.png")));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// Large everyday files on the command line: a 6000 x 4000 WebP and, the
// next in its folder, a 16-bit LZW TIFF of that size, both made by
// ImageMagick and cwebp from the developed raw. Each is shown fitted within
// 30 dB of ImageMagick's resize of the file to the size shown; Page Down
// goes from the first to the second.
TEST_F(TheViewerProgram, showsALargeWebPAndALarge16BitTiffFitted)
{
    namespace input = win::test::input;
    fs::create_directories(Path("big"));
    const std::string webp = Path("big/a-large.webp"), tiff = Path("big/b-large.tif");
    const std::string scratch = Path("big-source.ppm");
    ASSERT_EQ(std::system(("/usr/bin/convert '" + Path("pics/photo-8mp.jpg") + "' -resize 6000x4000! '" + scratch + "'")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("cwebp -quiet -q 90 '" + scratch + "' -o '" + webp + "'").c_str()), 0);
    ASSERT_EQ(std::system(("/usr/bin/convert '" + scratch + "' -depth 16 -compress LZW '" + tiff + "'").c_str()), 0);
    fs::remove(scratch);
    ASSERT_EQ(lumiotest::PeerOutput("/usr/bin/identify -format '%w %h %z' '" + tiff + "'"), "6000 4000 16");

    const pid_t pid = Launch(program, {webp});
    const HWND viewer = ViewerOf(pid, webp);
    ASSERT_NE(viewer, nullptr);
    const HWND area = win::GetRemoteDlgItem(viewer, 1100);
    ASSERT_NE(area, nullptr);
    RECT room{};
    ASSERT_TRUE(win::GetRemoteWindowRect(area, &room));
    const double f = std::min(double(room.right - room.left) / 6000, double(room.bottom - room.top) / 4000);
    const int w = int(6000 * f + 0.5), h = int(4000 * f + 0.5);
    EXPECT_TRUE(Holds(viewer, Resized(webp, w, h), Artifact("viewer-large-webp.png"), 30));

    ASSERT_TRUE(input::KeyClick(viewer, VK_NEXT));
    ASSERT_TRUE(WaitFor([&] { return FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + tiff).c_str()) == viewer; },
                        kProcessHangGuardMs));
    const Rgb tiffFitted = ReadPpm("/usr/bin/convert '" + tiff + "' -filter Triangle -resize " + std::to_string(w) + "x" +
                                   std::to_string(h) + "! -depth 8 -strip ppm:-");
    ASSERT_EQ(tiffFitted.width, w);
    EXPECT_TRUE(Holds(viewer, tiffFitted, Artifact("viewer-large-tiff.png"), 30));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

#include "Products/Lumio/browse/RawProcessFileList.h"
#include "Products/Lumio/browse/ViewerThumbnailListWrapper.h"
#include "Products/Lumio/edit/developmode/DevelopExposureGroup.h"

namespace viewer_program_test
{
namespace
{
// The mean and spread of a picture's luminance.
struct Luma
{
    double mean = 0, spread = 0;
};
Luma LumaOf(const Rgb& p)
{
    double sum = 0, squares = 0;
    const double n = double(p.width) * p.height;
    if (n <= 0)
        return {};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const uint8_t* c = p.At(x, y);
            const double l = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
            sum += l;
            squares += l * l;
        }
    const double mean = sum / n;
    return {mean, std::sqrt(std::max(0.0, squares / n - mean * mean))};
}
// A window's part of its frame's render (client rectangle `inner`, shrunk by `inset`).
Rgb PartOf(const Rgb& frameRender, const RECT& frame, const RECT& inner, int inset)
{
    return Crop(frameRender, RECT{inner.left - frame.left + inset, inner.top - frame.top + inset,
                                  inner.right - frame.left - inset, inner.bottom - frame.top - inset});
}
} // namespace

// Developing a camera raw as a user reaches it: the browser on a folder of
// the raw and two camera JPEGs, Enter on the raw, the mode bar's Edit
// (developing on) opens develop mode, its strip taking several pictures (the
// strip's context menu offers the develop presets); the global preset
// "Brighter" chosen there stores +1 EV in the raw's XMP companion (read by
// exiftool) and brightens the picture shown; View finishes, writing the
// developed output into "[Developed]", and the browser's thumbnail of the
// raw then shows it (brighter than the raw's own preview before). The raw
// itself stays byte for byte. Renders: viewer-program-develop-*.png.
TEST_F(TheViewerProgram, developsACameraRawByAPresetFromItsStripAndTheBrowserShowsTheResult)
{
    namespace input = win::test::input;
    const std::string folder = Path("dev");
    fs::create_directories(folder);
    const std::string raw = folder + "/IMG_5952.CR2";
    fs::copy_file(kCameraRaw, raw);
    fs::copy_file(std::string(kSamples) + "f1-exif.jpg", folder + "/IMG_6001.jpg");
    fs::copy_file(std::string(kSamples) + "has-lens-info.jpg", folder + "/IMG_6002.jpg");
    const std::string rawSum = Capture("sha256sum '" + raw + "'");
    SetText(HKEY_CURRENT_USER, (std::u16string(kGlobalDevelopPresetsKey) + u"\\Brighter").c_str(), u"",
            u"<command><name>Develop</name><parameters><int id=\"Exposure.Active\">1</int>"
            u"<float id=\"Exposure.Exposure\">1.000000</float></parameters></command>");
    // Developing, which the program leaves off.
    Set("LUMIO_TEST_FEATURES", "3");
    const pid_t pid = Launch(program, {folder});
    HWND browser = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (browser = FindWindowW(LUMIO_BROWSER_CLASS, u"dev - Lumio")) != nullptr || !Running(pid); },
        kProcessHangGuardMs));
    ASSERT_NE(browser, nullptr);
    const HWND list = win::GetRemoteChildOfClass(browser, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    // The middle of the raw's thumbnail (the list's first cell) once it shows a picture.
    const auto thumbnail = [&](const std::string& png) {
        RECT frame{}, inner{};
        if (!win::GetRemoteWindowRect(browser, &frame) || !win::GetRemoteWindowRect(list, &inner) ||
            !win::RenderRemoteWindow(browser, png))
            return Luma{};
        const Rgb render = FromRender(win::test::LoadPng(png));
        const RECT middle{kFirstCell.x - 20, kFirstCell.y - 14, kFirstCell.x + 20, kFirstCell.y + 14};
        return LumaOf(Crop(render, RECT{inner.left - frame.left + middle.left, inner.top - frame.top + middle.top,
                                        inner.left - frame.left + middle.right, inner.top - frame.top + middle.bottom}));
    };
    Luma before;
    ASSERT_TRUE(WaitFor([&] { return (before = thumbnail(Artifact("viewer-program-develop-browser-before.png"))).spread > 8; },
                        kProcessHangGuardMs))
        << "no thumbnail: spread " << before.spread;
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, VK_RETURN));
    const HWND viewer = ViewerOf(pid, raw);
    ASSERT_NE(viewer, nullptr);
    const auto shown = [&](int id) {
        const auto found =
            input::ShownRemoteWindows(viewer, [id](const input::RemoteWindowInfo& w) { return w.id == id; });
        return found.empty() ? HWND(nullptr) : found.front().hwnd;
    };
    const auto press = [&](UINT id) {
        const HWND button = win::GetRemoteDlgItem(viewer, int(id));
        RECT box{};
        return button && win::GetRemoteWindowRect(button, &box) &&
               input::MouseClick(button, POINT{(box.right - box.left) / 2, (box.bottom - box.top) / 2});
    };
    // The mode bar's Edit on a raw without pixel edits: develop mode.
    ASSERT_TRUE(press(CModeBar::kButtonIds[CModeBar::kEdit]));
    ASSERT_TRUE(WaitFor([&] { return shown(int(CDevelopExposureGroup::kSliderExposure)) != nullptr || !Running(pid); },
                        kProcessHangGuardMs));
    // The developed picture in the engine's view: the largest part of the view unlike its background.
    const HWND tabs = win::GetRemoteDlgItem(viewer, int(kViewTabManagerId));
    ASSERT_NE(tabs, nullptr);
    const auto picture = [&](const std::string& png) {
        const auto views = input::ShownRemoteWindows(
            tabs, [tabs](const input::RemoteWindowInfo& w) { return w.parent == tabs && w.text == u"LayerView"; });
        RECT frame{}, box{};
        if (views.empty() || !win::GetRemoteWindowRect(viewer, &frame) ||
            !win::GetRemoteWindowRect(views.front().hwnd, &box) || !win::RenderRemoteWindow(viewer, png))
            return Luma{};
        const Rgb render = FromRender(win::test::LoadPng(png));
        const RECT within{box.left - frame.left + 1, box.top - frame.top + 1, box.right - frame.left - 1,
                          box.bottom - frame.top - 1};
        RECT largest{};
        for (const RECT& r : Blobs(render, within, 8))
            if ((r.right - r.left) * (r.bottom - r.top) > (largest.right - largest.left) * (largest.bottom - largest.top))
                largest = r;
        return (largest.right - largest.left) * (largest.bottom - largest.top) < 10000 ? Luma{}
                                                                                          : LumaOf(Crop(render, largest));
    };
    Luma developing;
    ASSERT_TRUE(WaitFor([&] { return (developing = picture(Artifact("viewer-program-develop-mode.png"))).spread > 8; },
                        kProcessHangGuardMs))
        << "no picture in the develop view";
    // The strip takes several pictures in develop mode: its context menu, with the presets.
    const auto strips = input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) {
        return w.id == int(CViewerThumbnailListWrapper::kStripId) && w.visible;
    });
    ASSERT_FALSE(strips.empty()) << "no strip";
    const HWND strip = strips.front().hwnd;
    RECT stripBox{};
    ASSERT_TRUE(win::GetRemoteWindowRect(strip, &stripBox));
    const auto menus = [&] {
        return input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) {
            return w.className == u"#32768" && w.visible;
        });
    };
    // The first item (the raw, first by name), its right button.
    ASSERT_TRUE(input::MouseClick(strip, POINT{40, (stripBox.bottom - stripBox.top) / 2}, win::test::Button::Right));
    ASSERT_TRUE(WaitFor([&] { return menus().size() == 1; }, kHangGuardMs))
        << (win::RenderRemoteWindow(viewer, Artifact("viewer-program-develop-no-menu.png")), "no context menu");
    const HWND menu = menus().front().hwnd;
    EXPECT_TRUE(win::RenderRemoteWindow(menu, Artifact("viewer-program-develop-strip-menu.png")));
    // Apply Preset is its last item: Up reaches it, Right opens it, Enter takes its first preset.
    ASSERT_TRUE(input::KeyClick(menu, VK_UP));
    ASSERT_TRUE(input::KeyClick(menu, VK_RIGHT));
    ASSERT_TRUE(WaitFor([&] { return menus().size() == 2; }, kHangGuardMs));
    HWND presets = nullptr;
    for (const auto& w : menus())
        if (w.hwnd != menu)
            presets = w.hwnd;
    ASSERT_NE(presets, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(presets, Artifact("viewer-program-develop-presets.png")));
    ASSERT_TRUE(input::KeyClick(presets, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return menus().empty(); }, kHangGuardMs));
    // +1 EV in the companion, as exiftool reads it.
    const std::string companion = folder + "/IMG_5952.xmp";
    std::string dpp;
    EXPECT_TRUE(WaitFor(
        [&] {
            dpp = fs::exists(companion) ? Capture("/usr/bin/exiftool -s3 -XMP-lumio:Dpp '" + companion + "'") : "";
            return dpp.find("<float id=\"Exposure.Exposure\">1.000000</float>") != std::string::npos;
        },
        kProcessHangGuardMs))
        << dpp;
    // The picture shown brighter.
    Luma brighter;
    EXPECT_TRUE(WaitFor(
        [&] { return (brighter = picture(Artifact("viewer-program-develop-preset.png"))).mean > developing.mean + 8; },
        kProcessHangGuardMs))
        << developing.mean << " -> " << brighter.mean;
    // View: develop mode ends, the developed output is written.
    ASSERT_TRUE(press(CModeBar::kButtonIds[CModeBar::kView]));
    ASSERT_TRUE(WaitFor([&] { return shown(int(CDevelopExposureGroup::kSliderExposure)) == nullptr || !Running(pid); },
                        kProcessHangGuardMs));
    const std::string developed = folder + "/[Developed]/IMG_5952.CR2.jpg";
    EXPECT_TRUE(WaitFor([&] { return fs::exists(developed); }, kProcessHangGuardMs)) << developed;
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("viewer-program-develop-view-mode.png")));
    // Back in the browser: the raw's thumbnail is the developed picture.
    ASSERT_TRUE(input::KeyClick(viewer, VK_ESCAPE));
    Luma after;
    EXPECT_TRUE(WaitFor(
        [&] { return (after = thumbnail(Artifact("viewer-program-develop-browser-after.png"))).mean > before.mean + 8; },
        kProcessHangGuardMs))
        << before.mean << " -> " << after.mean;
    EXPECT_EQ(Capture("sha256sum '" + raw + "'"), rawSum);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test

namespace viewer_program_test
{
// Edit > Export with the Develop Settings (Alt+E, then X, as a person types
// them) in the real program with feature 37 on: the export's options dialog titled 27177
// opens on the picture on show; its OK exports the picture into the folder
// the options name (the picture's own by default, under a new name, the
// picture itself left as it was), at its size. The dialog is rendered to
// test-artifacts/viewer-program-raw-options.png.
TEST_F(TheViewerProgram, exportsThePictureOnShowFromTheEditMenusExportCommand)
{
    namespace input = win::test::input;
    // The RAW-processing options are feature 37, which the program leaves off.
    Set("LUMIO_TEST_FEATURES", "37");
    const std::string file = Path("pics/flower.jpg");
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = bytesOf(file);
    const pid_t pid = Launch(program, {file});
    const HWND viewer = ViewerOf(pid, file);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(input::KeyClick(viewer, 'E', input::kAlt));
    const auto popup = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(popup.hwnd, nullptr);
    ASSERT_TRUE(input::KeyClick(popup.hwnd, 'X'));
    HWND dialog = nullptr;

    ASSERT_TRUE(WaitFor([&] {
        dialog = FindWindowW(u"#32770", u"Export with the Develop Settings");
        return dialog != nullptr;
    }, kHangGuardMs));
    ASSERT_TRUE(win::RenderRemoteWindow(dialog, Artifact("viewer-program-raw-options.png")));
    const HWND ok = win::GetRemoteDlgItem(dialog, IDOK);
    RECT r{};
    ASSERT_TRUE(ok && win::GetRemoteWindowRect(ok, &r));
    ASSERT_TRUE(input::MouseClick(ok, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    // The export beside the picture under the first free name.
    const std::string output = Path("pics/flower_1.jpg");
    Rgb exported;
    EXPECT_TRUE(WaitFor([&] {
        if (!fs::exists(output))
            return false;
        exported = ReadPpm("djpeg '" + output + "'");
        return exported.width == 640 && exported.height == 480;
    }, kHangGuardMs)) << exported.width << "x" << exported.height;
    // The flower as it was decoded, within the JPEG's loss of a second encoding.
    const Rgb original = ReadPpm("djpeg '" + file + "'");
    EXPECT_GT(Psnr(original, exported), 30.0);
    EXPECT_EQ(bytesOf(file), before);
    // The export's dialog once its job ended: its one output met the
    // picture's own name and went under a new one; its OK closes it.
    HWND finished = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        finished = FindWindowW(u"#32770", u"Export Finished");
        return finished != nullptr;
    }, kHangGuardMs));
    const HWND metExisting = win::GetRemoteDlgItem(finished, 21282);
    std::u16string count;
    EXPECT_TRUE(WaitFor([&] {
        WCHAR text[16] = {};
        GetWindowTextW(metExisting, text, 16);
        count = text;
        return count == u"1";
    })) << N(count.c_str());
    ASSERT_TRUE(win::RenderRemoteWindow(finished, Artifact("viewer-program-raw-options-finished.png")));
    const HWND close = win::GetRemoteDlgItem(finished, IDOK);
    RECT at{};
    ASSERT_TRUE(close && win::GetRemoteWindowRect(close, &at));
    ASSERT_TRUE(input::MouseClick(close, POINT{(at.right - at.left) / 2, (at.bottom - at.top) / 2}));
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(u"#32770", u"Export Finished") == nullptr; }, kHangGuardMs));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace viewer_program_test
