// The real Lumio12, started offscreen with a registry and XDG folders of its
// own, on goexif's camera picture (stored 205 x 102, EXIF orientation 6):
// in edit mode command 27315 opens the healing brush; its cloning radio
// chooses the clone brush; a right click on the edit view sets the source
// and a drag with the left button paints a stroke, which changes the view
// there; Ctrl+Z takes it back (the view as before) and Ctrl+Y brings it
// again; OK applies it and the viewer's save writes the picture, the file
// unchanged until then and kept byte-equal in the originals folder after,
// the saved picture changed where the stroke went and nowhere far from it.
// Command 27249 opens the selections; its rectangle tool and a drag on the
// edit view select a part of the picture; command 27294's median noise
// removal applied and saved changes only pixels inside that part, and the
// original is kept byte-equal. Command 27250 opens the blur page, 27292 the
// unsharp mask, whose detail shows the picture round a click on the edit
// view; applied and saved, the picture is sharper (more local contrast) and
// the original kept.
// Frames go to test-artifacts/brush-program-*.png.
#include "Products/Lumio/app/tests/PictureCompare.h"
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Products/Lumio/app/ModeBar.h"
#include "Products/Lumio/edit/panels/FilterDlg.h"
#include "Products/Lumio/edit/panels/RepairToolPage.h"
#include "Products/Lumio/edit/panels2/NoisePages.h"
#include "Products/Lumio/edit/panels2/SharpnessPages.h"
#include "Products/Lumio/edit/panels2/SelectionToolsPage.h"
#include "Products/Lumio/edit/ui/EditModePage.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/win32/Utf.h"

namespace brush_program_test
{
using namespace shelltest;
using namespace picturecompare;
namespace input = win::test::input;

namespace
{
const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
constexpr UINT kViewerSave = 10420, kCommandHealingBrush = 27315, kCommandSelections = 27249, kCommandNoise = 27294,
               kCommandBlur = 27250, kCommandSharpen = 27292;

class TheBrushes : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("pics"));
        fs::copy_file(std::string(kSamples) + "has-lens-info.jpg", Path("pics/turned.jpg"));
        const std::string screens = root + "/screens.json";
        std::ofstream(screens) << R"({"screens": [{"name": "one", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                               << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})" << "\n";
        Set("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
        Set("LUMIO_TEST_HOOKS", "1");
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    }
    static std::string Artifact(const std::string& name)
    {
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/brush-program-" + name;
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
    std::string Sum(const std::string& file) { return Capture("sha256sum < '" + file + "'"); }
    static input::RemoteWindowInfo Shown(HWND within, int id)
    {
        const auto found =
            input::ShownRemoteWindows(within, [&](const input::RemoteWindowInfo& w) { return w.id == id; });
        return found.empty() ? input::RemoteWindowInfo{} : found.front();
    }
    static bool Click(const input::RemoteWindowInfo& w)
    {
        return w.hwnd &&
               input::MouseClick(w.hwnd, POINT{(w.rect.right - w.rect.left) / 2, (w.rect.bottom - w.rect.top) / 2});
    }
    HWND EditModeOf(const std::string& file)
    {
        pid = Launch(program, {file});
        HWND viewer = nullptr;
        WaitFor([&] { return (viewer = FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + file).c_str())) || !Running(pid); },
                kProcessHangGuardMs);
        if (!viewer)
            return nullptr;
        EXPECT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1900, 1060}));
        if (!Click(Shown(viewer, int(CModeBar::kButtonIds[CModeBar::kEdit]))))
            return nullptr;
        if (!WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; }, kProcessHangGuardMs))
            return nullptr;
        const auto containers = input::ShownRemoteWindows(
            viewer, [](const input::RemoteWindowInfo& w) { return w.text == u"Group Container"; });
        tab = containers.empty() ? nullptr : containers.front().parent;
        return viewer;
    }
    bool Command(HWND viewer, UINT command, UINT shows)
    {
        if (!tab || SendMessageW(tab, WM_COMMAND, MAKEWPARAM(command, 0), 0) == LRESULT(-1))
            return false;
        return WaitFor([&] { return Shown(viewer, int(shows)).hwnd != nullptr; }, kHangGuardMs);
    }
    // The edit view: the largest shown layer view of the central pane.
    static input::RemoteWindowInfo EditView(HWND viewer)
    {
        input::RemoteWindowInfo best;
        for (const auto& w : input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) {
                 return w.text == u"LayerView";
             }))
            if ((w.rect.right - w.rect.left) * (w.rect.bottom - w.rect.top) >
                (best.rect.right - best.rect.left) * (best.rect.bottom - best.rect.top))
                best = w;
        return best;
    }
    Rgb Render(const input::RemoteWindowInfo& view, const std::string& name)
    {
        if (!win::RenderRemoteWindow(view.hwnd, Artifact(name)))
            return Rgb{};
        return FromRender(win::test::LoadPng(Artifact(name)));
    }
    // Where the picture lies in the view: the box of pixels unlike the view's corner.
    static RECT PictureIn(const Rgb& shown)
    {
        const uint8_t* corner = shown.At(0, 0);
        RECT box{shown.width, shown.height, 0, 0};
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
            {
                const uint8_t* p = shown.At(x, y);
                if (std::abs(p[0] - corner[0]) + std::abs(p[1] - corner[1]) + std::abs(p[2] - corner[2]) > 24)
                {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
            }
        return box;
    }
    // The pixels of `a` and `b` that differ by more than `tolerance` in a channel, and their box.
    static int Differing(const Rgb& a, const Rgb& b, RECT* box = nullptr, int tolerance = 0)
    {
        if (a.width != b.width || a.height != b.height)
            return -1;
        int n = 0;
        RECT r{a.width, a.height, 0, 0};
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
            {
                const uint8_t *p = a.At(x, y), *q = b.At(x, y);
                if (std::abs(p[0] - q[0]) > tolerance || std::abs(p[1] - q[1]) > tolerance ||
                    std::abs(p[2] - q[2]) > tolerance)
                {
                    ++n;
                    r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
                             std::max<LONG>(r.bottom, y + 1)};
                }
            }
        if (box)
            *box = r;
        return n;
    }
    bool Save(HWND viewer, const std::function<bool()>& done)
    {
        if (!PostMessageW(viewer, WM_COMMAND, MAKEWPARAM(kViewerSave, 0), 0))
            return false;
        HWND dialog = nullptr;
        if (!WaitFor([&] { return (dialog = FindWindowW(nullptr, u"Save Picture As")) != nullptr; }))
            return ADD_FAILURE() << "no save dialog", false;
        const HWND save = win::GetRemoteDlgItem(dialog, IDOK);
        return WaitFor([&] {
            RECT button{};
            if (FindWindowW(nullptr, u"Save Picture As") == dialog && win::GetRemoteWindowRect(save, &button))
                input::MouseClick(save, POINT{(button.right - button.left) / 2, (button.bottom - button.top) / 2});
            return done();
        });
    }

    std::string program;
    pid_t pid = 0;
    HWND tab = nullptr;
};
} // namespace

TEST_F(TheBrushes, cloneStrokeUndoneAndRedoneWithTheKeysThenAppliedAndSavedKeepingTheOriginal)
{
    const std::string file = Path("pics/turned.jpg");
    const std::string before = Sum(file);
    const Rgb upright = ReadPpm("/usr/bin/convert '" + file + "' -auto-orient ppm:-");
    ASSERT_EQ(upright.width, 102);
    const HWND viewer = EditModeOf(file);
    ASSERT_NE(viewer, nullptr) << Output(pid);
    ASSERT_TRUE(Command(viewer, kCommandHealingBrush, kRepairCloning)) << "no healing brush page" << Output(pid);
    const input::RemoteWindowInfo cloning = Shown(viewer, int(kRepairCloning));
    ASSERT_TRUE(Click(cloning));
    const input::RemoteWindowInfo view = EditView(viewer);
    ASSERT_NE(view.hwnd, nullptr);
    const Rgb start = Render(view, "start.png");
    const RECT picture = PictureIn(start);
    ASSERT_GT(picture.right - picture.left, 50) << "the picture in the view";
    const int w = picture.right - picture.left, h = picture.bottom - picture.top;
    // The source a third of the way down, the stroke 45 % further down.
    const POINT source{picture.left + w / 2, picture.top + h * 20 / 100};
    const POINT from{picture.left + w / 2, picture.top + h * 65 / 100}, to{picture.left + w / 2, picture.top + h * 75 / 100};
    ASSERT_TRUE(input::MouseClick(view.hwnd, source, win::test::Button::Right));
    ASSERT_TRUE(input::MouseDrag(view.hwnd, from, to, win::test::Button::Left, 6));
    Rgb stroked;
    ASSERT_TRUE(WaitFor([&] {
        stroked = Render(view, "stroked.png");
        return Differing(start, stroked) > 0;
    })) << "the stroke shows" << Output(pid);
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("stroke-frame.png")));
    RECT changed{};
    Differing(start, stroked, &changed);
    EXPECT_GE(changed.top, picture.top + h * 50 / 100) << "only round the stroke";
    EXPECT_LE(changed.bottom, picture.top + h * 90 / 100);

    // Ctrl+Z in the page (the focus in the brush width's box) takes the
    // stroke back, Ctrl+Y brings it again.
    const input::RemoteWindowInfo width = Shown(viewer, int(kRepairNibWidth));
    const auto boxes = input::ShownRemoteWindows(viewer, [&](const input::RemoteWindowInfo& w) {
        return width.hwnd && w.parent == width.hwnd && w.className == u"Edit";
    });
    ASSERT_FALSE(boxes.empty());
    const input::RemoteWindowInfo widthBox = boxes.front();
    ASSERT_TRUE(Click(widthBox));
    ASSERT_TRUE(input::KeyClick(widthBox.hwnd, 'Z', input::kControl));
    EXPECT_TRUE(WaitFor([&] { return Differing(start, Render(view, "undone.png")) == 0; })) << "undone";
    ASSERT_TRUE(input::KeyClick(widthBox.hwnd, 'Y', input::kControl));
    EXPECT_TRUE(WaitFor([&] { return Differing(stroked, Render(view, "redone.png")) == 0; })) << "redone";

    // OK applies the strokes; the save writes the picture and keeps the original.
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameFinish)).enabled; }));
    ASSERT_TRUE(Click(Shown(viewer, int(kFrameFinish))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; })) << "the page again";
    EXPECT_EQ(Sum(file), before) << "nothing written before the save";
    ASSERT_TRUE(Save(viewer, [&] { return Sum(file) != before; })) << Output(pid);
    EXPECT_EQ(Sum(Path("pics/[Originals]/turned.jpg")), before) << "the original kept as it was";
    const Rgb saved = ReadPpm("/usr/bin/convert '" + file + "' -auto-orient ppm:-");
    ASSERT_EQ(saved.width, upright.width);
    ASSERT_EQ(saved.height, upright.height);
    RECT box{};
    EXPECT_GT(Differing(upright, saved, &box, 40), 0) << "the stroke saved";
    EXPECT_GE(box.top, upright.height * 45 / 100) << "changed only round the stroke";
    EXPECT_LE(box.bottom, upright.height * 95 / 100);
    EXPECT_GE(ExitFromTray(pid), 0);
}

TEST_F(TheBrushes, aRectangleSelectedWithTheSelectionsToolThenNoiseRemovedChangesOnlyInsideItWhenSaved)
{
    const std::string file = Path("pics/turned.jpg");
    const std::string before = Sum(file);
    const Rgb upright = ReadPpm("/usr/bin/convert '" + file + "' -auto-orient ppm:-");
    ASSERT_EQ(upright.width, 102);
    const HWND viewer = EditModeOf(file);
    ASSERT_NE(viewer, nullptr) << Output(pid);
    ASSERT_TRUE(Command(viewer, kCommandSelections, kSelRectangle)) << "no selections page" << Output(pid);
    ASSERT_TRUE(Click(Shown(viewer, int(kSelRectangle))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kSelShapeEllipse)).hwnd != nullptr; })) << "the shapes shown";
    const input::RemoteWindowInfo view = EditView(viewer);
    ASSERT_NE(view.hwnd, nullptr);
    const Rgb start = Render(view, "selection-start.png");
    const RECT picture = PictureIn(start);
    const int w = picture.right - picture.left, h = picture.bottom - picture.top;
    ASSERT_GT(w, 50) << "the picture in the view";
    // A rectangle over the middle of the picture, 30 % to 70 % across and down.
    const POINT from{picture.left + w * 30 / 100, picture.top + h * 30 / 100};
    const POINT to{picture.left + w * 70 / 100, picture.top + h * 70 / 100};
    ASSERT_TRUE(input::MouseDrag(view.hwnd, from, to, win::test::Button::Left, 6));
    // The outline shows where the picture was.
    EXPECT_TRUE(WaitFor([&] { return Differing(start, Render(view, "selected.png")) > 0; })) << "the outline shows";

    ASSERT_TRUE(Command(viewer, kCommandNoise, kNoiseMedian0)) << "no noise page" << Output(pid);
    ASSERT_TRUE(Click(Shown(viewer, int(kNoiseMedian0))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameFinish)).enabled; }));
    ASSERT_TRUE(Click(Shown(viewer, int(kFrameFinish))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; })) << "the page again";
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("noise-frame.png")));
    EXPECT_EQ(Sum(file), before) << "nothing written before the save";
    ASSERT_TRUE(Save(viewer, [&] { return Sum(file) != before; })) << Output(pid);
    EXPECT_EQ(Sum(Path("pics/[Originals]/turned.jpg")), before) << "the original kept as it was";
    const Rgb saved = ReadPpm("/usr/bin/convert '" + file + "' -auto-orient ppm:-");
    ASSERT_EQ(saved.width, upright.width);
    ASSERT_EQ(saved.height, upright.height);
    // Changed inside the rectangle (in the picture's pixels), nowhere well outside it
    // (a JPEG saved again differs a little everywhere: the tolerance).
    const double scale = double(upright.width) / w;
    const RECT inside{LONG((from.x - picture.left) * scale), LONG((from.y - picture.top) * scale),
                      LONG((to.x - picture.left) * scale), LONG((to.y - picture.top) * scale)};
    RECT box{};
    EXPECT_GT(Differing(upright, saved, &box, 40), 0) << "the noise removal saved";
    EXPECT_GE(box.left, inside.left - 3);
    EXPECT_GE(box.top, inside.top - 3);
    EXPECT_LE(box.right, inside.right + 3);
    EXPECT_LE(box.bottom, inside.bottom + 3);
    EXPECT_GE(ExitFromTray(pid), 0);
}

TEST_F(TheBrushes, theBlurAndSharpenEntriesOpenTheirPagesAndAnUnsharpMaskIsSaved)
{
    const std::string file = Path("pics/turned.jpg");
    const std::string before = Sum(file);
    const Rgb upright = ReadPpm("/usr/bin/convert '" + file + "' -auto-orient ppm:-");
    const HWND viewer = EditModeOf(file);
    ASSERT_NE(viewer, nullptr) << Output(pid);
    ASSERT_TRUE(Command(viewer, kCommandBlur, kBlurMethod)) << "no blur page" << Output(pid);
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("blur-frame.png")));
    ASSERT_TRUE(Command(viewer, kCommandSharpen, kUnsharpAmount)) << "no unsharp mask page" << Output(pid);
    const input::RemoteWindowInfo view = EditView(viewer);
    ASSERT_NE(view.hwnd, nullptr);
    const RECT picture = PictureIn(Render(view, "unsharp-start.png"));
    ASSERT_GT(picture.right - picture.left, 50) << "the picture in the view";
    ASSERT_TRUE(input::MouseClick(view.hwnd, POINT{(picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2}));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameFinish)).enabled; }));
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("unsharp-frame.png")));
    ASSERT_TRUE(Click(Shown(viewer, int(kFrameFinish))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; })) << "the page again";
    EXPECT_EQ(Sum(file), before) << "nothing written before the save";
    ASSERT_TRUE(Save(viewer, [&] { return Sum(file) != before; })) << Output(pid);
    EXPECT_EQ(Sum(Path("pics/[Originals]/turned.jpg")), before) << "the original kept as it was";
    const Rgb saved = ReadPpm("/usr/bin/convert '" + file + "' -auto-orient ppm:-");
    ASSERT_EQ(saved.width, upright.width);
    ASSERT_EQ(saved.height, upright.height);
    // Sharper: the mean difference between horizontal neighbours grows.
    const auto contrast = [](const Rgb& p) {
        double sum = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 1; x < p.width; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(p.At(x, y)[c] - p.At(x - 1, y)[c]);
        return sum / (double(p.width - 1) * p.height * 3);
    };
    EXPECT_GT(contrast(saved), contrast(upright) * 1.1);
    EXPECT_GE(ExitFromTray(pid), 0);
}
} // namespace brush_program_test
