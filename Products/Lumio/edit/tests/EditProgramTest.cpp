// The real Lumio12, started offscreen on a 1920 x 1080 screen with a
// registry and XDG folders of its own, on a folder of camera JPEGs (the
// goexif samples, one of them turned by its EXIF orientation 6) and an
// 8-bit JPEG of the flower at 2268 x 1512: the mode bar's Edit puts the
// viewer in edit mode with the central pane (0xE900) in the picture's
// place, its main view showing the picture, its zoom bar (the zoom slider
// "ThumbSizeCtrl", actual size, fit) at the bottom. The pane's render is
// compared with what djpeg and ImageMagick make of the file; the frame is
// rendered to test-artifacts/edit-program-*.png.
#include "Products/Lumio/app/tests/PictureCompare.h"
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Products/Lumio/app/ModeBar.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

namespace edit_program_test
{
using namespace shelltest;
using namespace picturecompare;
namespace input = win::test::input;

namespace
{
const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png";
// The camera's picture: 205 x 102 stored, 102 x 205 upright (orientation 6).
const char* const kCamera = "has-lens-info.jpg";
const char* const kOthers[] = {"f1-exif.jpg", "f3-exif.jpg", "f6-exif.jpg", "f8-exif.jpg"};

class TheEditWorkspace : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("pics"));
        for (const char* name : kOthers)
            fs::copy_file(std::string(kSamples) + name, Path("pics/") + name);
        fs::copy_file(std::string(kSamples) + kCamera, Path("pics/") + kCamera);
        ASSERT_EQ(std::system(("/usr/bin/convert '" + std::string(kFlower) + "' ppm:- | cjpeg -quality 90 > '" +
                               Path("pics/large.jpg") + "'")
                                  .c_str()),
                  0);
        const std::string screens = root + "/screens.json";
        std::ofstream(screens) << R"({"screens": [{"name": "one", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                               << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})" << "\n";
        Set("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
        Set("LUMIO_TEST_HOOKS", "1");
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    }
    static std::string Artifact(const std::string& name)
    {
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/edit-program-" + name;
    }
    std::string Capture(const std::string& command) const
    {
        std::string out;
        if (FILE* f = ::popen(command.c_str(), "r"))
        {
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                out.append(buffer, n);
            ::pclose(f);
        }
        return out;
    }
    // Starts the program on the pictures, shows the viewer at `file` and
    // switches it into edit mode by the mode bar's Edit button; the
    // viewer's window, or null.
    HWND EditWorkspaceOf(const std::string& file, const std::vector<std::string>& files)
    {
        pid = Launch(program, files);
        HWND viewer = nullptr;
        WaitFor([&] { return (viewer = FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + file).c_str())) || !Running(pid); },
                kProcessHangGuardMs);
        if (!viewer)
            return nullptr;
        // Room for the zoom steps: the window over most of the screen.
        EXPECT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1900, 1060}));
        EXPECT_TRUE(Press(viewer, viewer, CModeBar::kButtonIds[CModeBar::kEdit]));
        if (!WaitFor([&] { return Shown(viewer, int(kViewTabManagerId)) != nullptr && MainView(viewer) != nullptr; },
                     kProcessHangGuardMs))
            return nullptr;
        return viewer;
    }
    // The shown child of `within`'s process with the control id, or null.
    static HWND Shown(HWND within, int id, HWND parent = nullptr)
    {
        const auto found = input::ShownRemoteWindows(within, [&](const input::RemoteWindowInfo& w) {
            return w.id == id && (!parent || w.parent == parent);
        });
        return found.empty() ? nullptr : found.front().hwnd;
    }
    // The pane's view on show (the views carry the pane's id too).
    static input::RemoteWindowInfo MainViewInfo(HWND viewer)
    {
        const HWND pane = Shown(viewer, int(kViewTabManagerId));
        if (!pane)
            return {};
        const auto views = input::ShownRemoteWindows(
            viewer, [pane](const input::RemoteWindowInfo& w) { return w.parent == pane && w.text == u"LayerView"; });
        return views.size() == 1 ? views.front() : input::RemoteWindowInfo{};
    }
    static HWND MainView(HWND viewer) { return MainViewInfo(viewer).hwnd; }
    static bool Press(HWND viewer, HWND parent, UINT id)
    {
        const HWND button = Shown(viewer, int(id), parent == viewer ? nullptr : parent);
        RECT box{};
        return button && win::GetRemoteWindowRect(button, &box) &&
               input::MouseClick(button, POINT{(box.right - box.left) / 2, (box.bottom - box.top) / 2});
    }
    // The frame rendered, and the pane's view's client area in it (inside
    // its border and scroll bars).
    static bool RenderView(HWND viewer, const std::string& png, Rgb* frame, RECT* client)
    {
        const input::RemoteWindowInfo view = MainViewInfo(viewer);
        RECT outer{};
        if (!view.hwnd || !win::GetRemoteWindowRect(viewer, &outer) || !win::RenderRemoteWindow(viewer, png))
            return false;
        *frame = FromRender(win::test::LoadPng(png));
        *client = RECT{view.client.left - outer.left, view.client.top - outer.top, view.client.right - outer.left,
                       view.client.bottom - outer.top};
        return frame->width > 0 && client->right > client->left;
    }
    // The picture's place in the view: the largest area that differs from
    // the view's background.
    static RECT PictureIn(const Rgb& frame, const RECT& client)
    {
        RECT best{};
        for (const RECT& r : Blobs(frame, client, 8))
            if ((r.right - r.left) * (r.bottom - r.top) > (best.right - best.left) * (best.bottom - best.top))
                best = r;
        return best;
    }
    // ImageMagick's resize of the upright picture to a size.
    static Rgb Resized(const std::string& path, int width, int height)
    {
        return ReadPpm("/usr/bin/convert '" + path + "' -auto-orient -filter Triangle -resize " + std::to_string(width) +
                       "x" + std::to_string(height) + "! -strip ppm:-");
    }
    // The largest difference of one sample between two pictures of one size (256 for other sizes).
    static int MostDifference(const Rgb& a, const Rgb& b)
    {
        if (a.width != b.width || a.height != b.height || a.bytes.empty())
            return 256;
        int most = 0;
        for (size_t i = 0; i < a.bytes.size(); ++i)
            most = std::max(most, std::abs(int(a.bytes[i]) - int(b.bytes[i])));
        return most;
    }
    // Waits until the view holds a picture of `expected`'s size that `fits`.
    ::testing::AssertionResult ViewHolds(HWND viewer, const std::string& png,
                                         const std::function<bool(const Rgb&, std::string*)>& fits, SIZE size)
    {
        std::string why = "no render";
        const bool held = WaitFor(
            [&] {
                Rgb frame;
                RECT client{};
                if (!RenderView(viewer, png, &frame, &client))
                    return false;
                const RECT at = PictureIn(frame, client);
                if (at.right - at.left != size.cx || at.bottom - at.top != size.cy)
                {
                    why = "picture shown at " + std::to_string(at.right - at.left) + "x" +
                          std::to_string(at.bottom - at.top) + ", expected " + std::to_string(size.cx) + "x" +
                          std::to_string(size.cy);
                    return false;
                }
                return fits(Crop(frame, at), &why);
            },
            kProcessHangGuardMs);
        return held ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << why;
    }

    std::string program;
    pid_t pid = 0;
};
} // namespace

// The camera's JPEG, turned upright by its orientation, is smaller than the
// view: edit mode shows it at 100 %, every pixel as djpeg decodes it (turned
// as ImageMagick's -auto-orient turns it); + and - on the keyboard step the
// zoom to 150 % and back, the render following (ImageMagick's resize within
// 30 dB); the mode bar's View brings view mode back; the file is unchanged.
TEST_F(TheEditWorkspace, showsTheCameraPictureUprightAtItsSizeAndStepsTheZoomWithThePlusAndMinusKeys)
{
    const std::string file = Path(std::string("pics/") + kCamera);
    const std::string sum = Capture("sha256sum '" + file + "'");
    const HWND viewer = EditWorkspaceOf(file, {file, Path("pics/large.jpg")});
    ASSERT_NE(viewer, nullptr) << Output(pid);
    const HWND pane = Shown(viewer, int(kViewTabManagerId));
    ASSERT_NE(pane, nullptr);
    // The zoom bar: the slider, actual size and fit are on show.
    for (UINT id : {UINT(kPaneZoomSlider), UINT(kPaneActualSize), UINT(kPaneFit)})
        EXPECT_NE(Shown(viewer, int(id), pane), nullptr) << id;

    const Rgb upright = ReadPpm("djpeg '" + file + "' | /usr/bin/convert ppm:- -rotate 90 ppm:-");
    ASSERT_EQ(upright.width, 102);
    ASSERT_EQ(upright.height, 205);
    const auto exactly = [&](const Rgb& shown, std::string* why) {
        const int most = MostDifference(shown, upright);
        *why = "differs from djpeg's decode by up to " + std::to_string(most);
        return most == 0;
    };
    EXPECT_TRUE(ViewHolds(viewer, Artifact("camera-100.png"), exactly, SIZE{102, 205}));

    struct Step
    {
        const char* what;
        int key;
        int percent;
    };
    const Step steps[] = {{"+", VK_ADD, 150}, {"-", VK_SUBTRACT, 100}, {"+ on the main keys", VK_OEM_PLUS, 150}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(input::KeyClick(viewer, step.key));
        const int w = (102 * step.percent + 50) / 100, h = (205 * step.percent + 50) / 100;
        const Rgb expected = Resized(file, w, h);
        const auto close = [&](const Rgb& shown, std::string* why) {
            if (step.percent == 100)
                return exactly(shown, why);
            const double psnr = Psnr(shown, expected);
            *why = std::to_string(psnr) + " dB";
            return psnr >= 30;
        };
        EXPECT_TRUE(ViewHolds(viewer, Artifact("camera-" + std::to_string(step.percent) + ".png"), close,
                              SIZE{w, h}));
    }

    // View: view mode again, the pane gone, the file as it was.
    ASSERT_TRUE(Press(viewer, viewer, CModeBar::kButtonIds[CModeBar::kView]));
    EXPECT_TRUE(WaitFor([&] { return Shown(viewer, int(kViewTabManagerId)) == nullptr; }, kProcessHangGuardMs));
    EXPECT_NE(win::GetRemoteChildOfClass(viewer, u"ImageViewWndClass"), nullptr);
    EXPECT_EQ(Capture("sha256sum '" + file + "'"), sum);
    EXPECT_NE(ExitFromTray(pid), -1);
}

// The 2268 x 1512 JPEG is fitted into the view (within 30 dB of ImageMagick's
// resize to the size shown); the actual-size button shows it at 100 %, as
// djpeg decodes it, scrolled to its middle; the navigator button then pops
// the navigator up, a drag on it steers the view to another part of the
// picture, and the release closes it.
TEST_F(TheEditWorkspace, fitsALargePictureShowsItAtActualSizeAndSteersItWithTheNavigator)
{
    const std::string file = Path("pics/large.jpg");
    const HWND viewer = EditWorkspaceOf(file, {file});
    ASSERT_NE(viewer, nullptr) << Output(pid);
    const HWND pane = Shown(viewer, int(kViewTabManagerId));
    ASSERT_NE(pane, nullptr);

    SIZE fitted{}, room{};
    const auto fits = [&](const Rgb& shown, std::string* why) {
        const double psnr = Psnr(shown, Resized(file, shown.width, shown.height));
        *why = std::to_string(psnr) + " dB";
        return psnr >= 30;
    };
    // The fitted size: the view's client area less the fit margin of 5, the
    // picture's shape kept (within 1 %).
    ASSERT_TRUE(WaitFor(
        [&] {
            Rgb frame;
            RECT client{};
            if (!RenderView(viewer, Artifact("large-fit.png"), &frame, &client))
                return false;
            const RECT at = PictureIn(frame, client);
            fitted = SIZE{at.right - at.left, at.bottom - at.top};
            room = SIZE{client.right - client.left, client.bottom - client.top};
            const double z = std::min(double(client.right - client.left - 5) / 2268,
                                      double(client.bottom - client.top - 5) / 1512);
            return fitted.cx <= room.cx && fitted.cy <= room.cy && std::abs(fitted.cx - 2268 * z) <= 2268 * z / 100 &&
                   std::abs(fitted.cy - 1512 * z) <= 1512 * z / 100;
        },
        kProcessHangGuardMs))
        << fitted.cx << "x" << fitted.cy << " in " << room.cx << "x" << room.cy;
    EXPECT_TRUE(ViewHolds(viewer, Artifact("large-fit.png"), fits, fitted));
    // No scrolling at fit: no navigator button.
    EXPECT_EQ(Shown(viewer, int(kPaneNavigator), pane), nullptr);

    // Actual size: the middle of djpeg's decode fills the view.
    ASSERT_TRUE(Press(viewer, pane, kPaneActualSize));
    const Rgb decoded = ReadPpm("djpeg '" + file + "'");
    ASSERT_EQ(decoded.width, 2268);
    Rgb frame;
    RECT client{};
    std::string why;
    const auto middleShown = [&](const std::string& png) {
        return WaitFor(
            [&] {
                if (!RenderView(viewer, png, &frame, &client))
                    return false;
                const Rgb shown = Crop(frame, client);
                // The view's top left is somewhere in the picture: found where
                // the first row matches.
                for (int y = 0; y + shown.height <= decoded.height; ++y)
                    for (int x = 0; x + shown.width <= decoded.width; ++x)
                        if (std::equal(shown.At(0, 0), shown.At(0, 0) + 12, decoded.At(x, y)) &&
                            MostDifference(shown, Crop(decoded, RECT{x, y, x + shown.width, y + shown.height})) == 0)
                        {
                            why = std::to_string(x) + "," + std::to_string(y);
                            return true;
                        }
                why = "no part of djpeg's decode";
                return false;
            },
            kProcessHangGuardMs);
    };
    ASSERT_TRUE(middleShown(Artifact("large-100.png"))) << why;
    const std::string before = why;
    // The middle of the picture (the centre is kept from the view's client
    // area before its scroll bars came: within half a scroll bar's width).
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    int x = -1, y = -1;
    ASSERT_EQ(std::sscanf(before.c_str(), "%d,%d", &x, &y), 2);
    EXPECT_LE(std::abs(x - (2268 - cw) / 2), 10) << before;
    EXPECT_LE(std::abs(y - (1512 - ch) / 2), 10) << before;

    // The navigator: pressed it pops up, a drag steers, the release closes it.
    HWND button = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (button = Shown(viewer, int(kPaneNavigator), pane)) != nullptr; },
                        kProcessHangGuardMs));
    const auto navigatorShown = [&] {
        return !input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) {
                    return w.className == u"SurveyWindow";
                }).empty();
    };
    ASSERT_TRUE(input::MousePress(button, POINT{8, 8}));
    EXPECT_TRUE(WaitFor(navigatorShown, kProcessHangGuardMs)) << "pressed: the navigator pops up";
    ASSERT_TRUE(input::MouseMoveTo(button, POINT{20, 16}));
    ASSERT_TRUE(input::MouseMoveTo(button, POINT{40, 30}));
    EXPECT_TRUE(WaitFor([&] { return middleShown(Artifact("large-steered.png")) && why != before; },
                        kProcessHangGuardMs))
        << "steered: " << why;
    ASSERT_TRUE(input::MouseRelease(button, POINT{40, 30}));
    EXPECT_TRUE(WaitFor([&] { return !navigatorShown(); }, kProcessHangGuardMs)) << "released: closed";
    EXPECT_NE(ExitFromTray(pid), -1);
}
// Edit mode's engine in the real program: a rectangle dragged on the main
// view selects part of the picture, Tools > Effects > Sepia runs through
// the engine and changes only the selection (outside it every pixel is still
// as djpeg or ImageMagick decode the file), Ctrl+Z gives the decoded picture
// back byte for byte; Sepia and Crosshatch make two steps, Ctrl+Z goes back
// to the sepia and Ctrl+Y to the crosshatch; with the selection gone the
// effect covers the whole picture and equals, inside the rectangle, what the
// selection got. On the camera JPEG turned by its orientation and on a PNG
// with transparency (shown over black). The files are unchanged afterwards.
TEST_F(TheEditWorkspace, appliesAnEffectThroughASelectionAndUndoesAndRedoesIt)
{
    const std::string png = Path("pics/clear.png");
    ASSERT_EQ(std::system(("/usr/bin/convert -size 150x110 gradient:orange-yellow \\( -size 110x150 gradient:white-gray40 "
                           "-rotate 90 \\) -compose CopyOpacity -composite -depth 8 '" + png + "'")
                              .c_str()),
              0);
    struct Case
    {
        const char* what;
        std::string file;
        std::string decode;
        SIZE size;
        int tolerance; // of the shown picture against the outside decode
    };
    const std::string camera = Path(std::string("pics/") + kCamera);
    const Case cases[] = {
        {"camera", camera, "djpeg '" + camera + "' | /usr/bin/convert ppm:- -rotate 90 ppm:-", SIZE{102, 205}, 0},
        {"transparent png", png, "/usr/bin/convert '" + png + "' -background black -flatten -depth 8 ppm:-", SIZE{150, 110}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string sum = Capture("sha256sum '" + c.file + "'");
        const Rgb fromDecoder = ReadPpm(c.decode);
        ASSERT_EQ(fromDecoder.width, c.size.cx);
        const HWND viewer = EditWorkspaceOf(c.file, {c.file});
        ASSERT_NE(viewer, nullptr) << Output(pid);
        const std::string name = std::string("select-") + (c.size.cx == 102 ? "camera" : "png");
        // Where the picture lies in the main view.
        Rgb frame;
        RECT client{}, at{};
        ASSERT_TRUE(WaitFor(
            [&] {
                if (!RenderView(viewer, Artifact(name + "-before.png"), &frame, &client))
                    return false;
                at = PictureIn(frame, client);
                return at.right - at.left == c.size.cx && at.bottom - at.top == c.size.cy;
            },
            kProcessHangGuardMs));
        // The picture as shown before any edit: the decode (ImageMagick's
        // flatten over black rounds one level apart from ours); every later
        // comparison is exact against it.
        const Rgb& outsideDecode = fromDecoder;
        const Rgb shownBefore = Crop(frame, at);
        ASSERT_LE(MostDifference(shownBefore, outsideDecode), c.tolerance);
        const Rgb& decoded = shownBefore;
        const RECT box{10, 20, 70, 90}; // in the picture
        // Pixels of the picture outside a band of 3 around the selection's edge.
        const auto compare = [&](const Rgb& shown, const Rgb& expected, bool inside, bool outside) {
            int most = 0;
            for (int y = 0; y < shown.height; ++y)
                for (int x = 0; x < shown.width; ++x)
                {
                    const bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                    const bool nearEdge = x >= box.left - 3 && x < box.right + 3 && y >= box.top - 3 &&
                                          y < box.bottom + 3 && !(x >= box.left + 3 && x < box.right - 3 &&
                                                                  y >= box.top + 3 && y < box.bottom - 3);
                    if (nearEdge || (in && !inside) || (!in && !outside))
                        continue;
                    for (int k = 0; k < 3; ++k)
                        most = std::max(most, std::abs(int(shown.At(x, y)[k]) - int(expected.At(x, y)[k])));
                }
            return most;
        };
        const HWND mainView = MainView(viewer);
        ASSERT_NE(mainView, nullptr);
        const POINT origin{at.left - client.left, at.top - client.top};
        ASSERT_TRUE(input::MouseDrag(mainView, POINT{origin.x + box.left, origin.y + box.top},
                                     POINT{origin.x + box.right, origin.y + box.bottom}));
        // Tools > Effects > (letter): the viewer's one-step effects.
        const auto effect = [&](int letter) {
            if (!input::KeyClick(viewer, 'T', input::kAlt))
                return false;
            const auto tools = input::WaitForRemoteWindow(
                viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
            if (!tools.hwnd || !input::KeyClick(tools.hwnd, 'E'))
                return false;
            const auto effects = input::WaitForRemoteWindow(
                viewer,
                [&](const input::RemoteWindowInfo& w) { return w.className == u"#32768" && w.hwnd != tools.hwnd; },
                kHangGuardMs);
            return effects.hwnd && input::KeyClick(effects.hwnd, letter);
        };
        const auto equals = [&](const Rgb& expected, const char* label) {
            return [&expected, label, &compare](const Rgb& shown, std::string* why) {
                const int most = compare(shown, expected, true, true);
                *why = std::string(label) + " differs by up to " + std::to_string(most);
                return most == 0;
            };
        };
        // Changed inside the selection only, from `before`; kept in `into`.
        const auto changedInside = [&](const Rgb& before, Rgb& into) {
            return [&before, &into, &compare, &decoded](const Rgb& shown, std::string* why) {
                const int outside = compare(shown, decoded, false, true), inside = compare(shown, before, true, false);
                *why = "outside differs by " + std::to_string(outside) + ", inside by " + std::to_string(inside);
                into = shown;
                return outside == 0 && inside > 0;
            };
        };
        Rgb sepia, crosshatched;
        ASSERT_TRUE(effect('S'));
        EXPECT_TRUE(ViewHolds(viewer, Artifact(name + "-sepia.png"), changedInside(decoded, sepia), c.size));
        ASSERT_TRUE(input::KeyClick(viewer, 'Z', input::kControl));
        EXPECT_TRUE(ViewHolds(viewer, Artifact(name + "-undone.png"), equals(decoded, "the decode"), c.size));
        ASSERT_TRUE(effect('S'));
        EXPECT_TRUE(ViewHolds(viewer, Artifact(name + "-sepia-again.png"), equals(sepia, "the first sepia"), c.size));
        ASSERT_TRUE(effect('C'));
        EXPECT_TRUE(ViewHolds(viewer, Artifact(name + "-crosshatch.png"), changedInside(sepia, crosshatched), c.size));
        ASSERT_TRUE(input::KeyClick(viewer, 'Z', input::kControl));
        EXPECT_TRUE(ViewHolds(viewer, Artifact(name + "-back-to-sepia.png"), equals(sepia, "the sepia"), c.size));
        ASSERT_TRUE(input::KeyClick(viewer, 'Y', input::kControl));
        EXPECT_TRUE(ViewHolds(viewer, Artifact(name + "-redone.png"), equals(crosshatched, "the crosshatch"), c.size));
        ASSERT_TRUE(input::KeyClick(viewer, 'Z', input::kControl));
        ASSERT_TRUE(input::KeyClick(viewer, 'Z', input::kControl));
        EXPECT_TRUE(ViewHolds(viewer, Artifact(name + "-undone-twice.png"), equals(decoded, "the decode"), c.size));

        // Edit > Select None: the effect covers the whole picture, as the selection got it inside.
        ASSERT_TRUE(input::KeyClick(viewer, 'E', input::kAlt));
        const auto edit = input::WaitForRemoteWindow(
            viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        ASSERT_NE(edit.hwnd, nullptr);
        ASSERT_TRUE(input::KeyClick(edit.hwnd, 'N'));
        ASSERT_TRUE(effect('S'));
        const auto whole = [&](const Rgb& shown, std::string* why) {
            const int inside = compare(shown, sepia, true, false);
            const int outside = compare(shown, decoded, false, true);
            *why = "inside differs from the selection's by " + std::to_string(inside) + ", outside from the decode by " +
                   std::to_string(outside);
            return inside == 0 && outside > 20;
        };
        EXPECT_TRUE(ViewHolds(viewer, Artifact(name + "-whole.png"), whole, c.size));
        ASSERT_TRUE(input::KeyClick(viewer, 'Z', input::kControl));
        EXPECT_TRUE(ViewHolds(viewer, Artifact(name + "-undone3.png"), equals(decoded, "the decode"), c.size));

        // View mode again: nothing was saved.
        ASSERT_TRUE(Press(viewer, viewer, CModeBar::kButtonIds[CModeBar::kView]));
        EXPECT_TRUE(WaitFor([&] { return Shown(viewer, int(kViewTabManagerId)) == nullptr; }, kProcessHangGuardMs));
        EXPECT_EQ(Capture("sha256sum '" + c.file + "'"), sum);
        EXPECT_NE(ExitFromTray(pid), -1);
    }
}

} // namespace edit_program_test
