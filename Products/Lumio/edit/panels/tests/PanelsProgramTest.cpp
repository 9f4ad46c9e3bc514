// The real Lumio12, started offscreen with a registry and XDG folders of its
// own, on a folder of camera JPEGs (goexif's iPhone picture, stored 205 x 102
// and turned upright by its EXIF orientation 6, and others) and a PNG with
// transparency: Edit mode shows the edit-mode page beside the picture; its
// command 27239 opens Exposure > Brightness in the panel frame; the slider to
// 33 (typed into its box), Apply, Ctrl+Z and Ctrl+Y in that box; Cancel back
// to the page; the viewer's save over the file. The file then holds the
// levels filter run on djpeg's decode (within 40 dB, saved at the quality
// of 100 the user chose in the save options), exiftool reads the camera's Make, Model and
// DateTimeOriginal in it, and the originals folder holds the file as it was.
// A second visit left with Cancel changes nothing. The page, the frame and
// both exposure pages are rendered to test-artifacts/panels-program-*.png.
#include "Products/Lumio/app/tests/PictureCompare.h"
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Products/Lumio/app/ModeBar.h"
#include "Products/Lumio/edit/panels/CurvesPage.h"
#include "Products/Lumio/edit/panels/ExposurePages.h"
#include "Products/Lumio/edit/panels/FilterDlg.h"
#include "Products/Lumio/edit/panels/LevelsPage.h"
#include "Products/Lumio/edit/panels/LightingPages.h"
#include "Products/Lumio/edit/panels/TabFilterSheet.h"
#include "Products/Lumio/edit/ui/EditModePage.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "Common/foundation/CurveInterpolator.h"
#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Levels.h"
#include "Common/imaging/LightCurve.h"
#include "Common/imaging/LocalContrastEnhancement.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

#include <array>
#include <algorithm>
#include <cstring>

namespace panels_program_test
{
using namespace shelltest;
using namespace picturecompare;
namespace input = win::test::input;

namespace
{
const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kCamera = "has-lens-info.jpg";
const char* const kOthers[] = {"f1-exif.jpg", "f2-exif.jpg", "f3-exif.jpg", "f4-exif.jpg",
                               "f5-exif.jpg", "f6-exif.jpg", "f7-exif.jpg", "f8-exif.jpg"};
// The viewer's save (silent once saved) and its commands' window.
constexpr UINT kViewerSave = 10420;

CDIBPtr DibOf(const Rgb& in)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(in.width, in.height, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
        {
            BYTE* d = picture->GetScanLine(in.height - 1 - y) + 3 * x;
            const uint8_t* s = in.At(x, y);
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
        }
    return picture;
}

Rgb RgbOf(const CDIBPtr& done)
{
    Rgb out{done->GetWidth(), done->GetHeight(), std::vector<uint8_t>(size_t(done->GetWidth()) * done->GetHeight() * 3)};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            const BYTE* s = done->GetScanLine(out.height - 1 - y) + 3 * x;
            uint8_t* d = out.bytes.data() + (size_t(y) * out.width + x) * 3;
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
        }
    return out;
}

// The levels record of the brightness page at `brightness`, run on a picture.
Rgb Levels(const Rgb& in, int brightness)
{
    IP_LevelsRecord record;
    record.exposure = brightness * 3.0 / 100.0;
    return RgbOf(IP_ApplyLevels(DibOf(in), record, nullptr, nullptr));
}

// The curve control's 256-entry table through `nodes` on a client area of
// width x height (y down), sampled as the control samples it.
std::vector<int> CurveTable(std::vector<POINT> nodes, int width, int height)
{
    CCurveInterpolator curve;
    curve.SetPoints(nodes.data(), int(nodes.size()));
    curve.Prepare();
    std::vector<int> table(256);
    curve.Sample(table.data(), height, 0, width, 0, 256);
    return table;
}

// A composite tone curve and the straight curves of the three channels.
struct ToneCurve
{
    std::vector<int> composite, straight;
};

// The levels page's white point, the curves page's composite curve (none
// when empty), then the simple lighting page's shadows, run on a picture.
Rgb LevelsThenLighting(const Rgb& in, int white, int shadows, const ToneCurve& tone = {})
{
    IP_LevelsRecord record;
    record.white = white;
    CDIBPtr picture = IP_ApplyLevels(DibOf(in), record, nullptr, nullptr);
    if (!tone.composite.empty())
    {
        CCurvesParams params;
        params.masterCurve = tone.composite.data();
        params.redCurve = params.greenCurve = params.blueCurve = tone.straight.data();
        CCurves filter;
        picture = filter.Run(picture, params);
    }
    if (shadows)
    {
        CLCELightCurve model;
        model.SetMaxFactors(kPanelBrighteningFactor, kPanelDarkeningFactor);
        model.SetSimple(shadows / 100.0, 0, 0);
        double b[256], d[256];
        model.GetBrighteningCurve(b);
        model.GetDarkeningCurve(d);
        CLCEParams params;
        params.brighteningCurve = b;
        params.darkeningCurve = d;
        params.maxMapRadius = params.minMapRadius = std::min(picture->GetWidth(), picture->GetHeight()) / 2;
        params.channelMix = 100;
        CLocalContrastEnhancement filter;
        picture = filter.Run(picture, params);
    }
    return RgbOf(picture);
}

class TheEditPanels : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("pics"));
        fs::copy_file(std::string(kSamples) + kCamera, Path("pics/") + kCamera);
        for (const char* name : kOthers)
            fs::copy_file(std::string(kSamples) + name, Path("pics/") + name);
        // A PNG with transparency: an opaque disk on a transparent ground.
        ASSERT_EQ(std::system(("/usr/bin/convert -size 120x90 xc:none -fill '#3366cc' -draw 'circle 60,45 60,10' "
                               "-fill '#cc663380' -draw 'rectangle 0,0 40,30' PNG32:'" +
                               Path("pics/clear.png") + "'")
                                  .c_str()),
                  0);
        const std::string screens = root + "/screens.json";
        std::ofstream(screens) << R"({"screens": [{"name": "one", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                               << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})" << "\n";
        Set("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
        Set("LUMIO_TEST_HOOKS", "1");
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    }
    // The picture factory is the test program's (FactoryEnvironment.cpp), kept for the tests after these.
    void TearDown() override { ShellTest::TearDown(); }
    static std::string Artifact(const std::string& name)
    {
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/panels-program-" + name;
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
    // The shown window of the viewer's process with the control id (and parent), or an empty record.
    static input::RemoteWindowInfo Shown(HWND within, int id, HWND parent = nullptr, HWND itself = nullptr)
    {
        const auto found = input::ShownRemoteWindows(within, [&](const input::RemoteWindowInfo& w) {
            return itself ? w.hwnd == itself : w.id == id && (!parent || w.parent == parent);
        });
        return found.empty() ? input::RemoteWindowInfo{} : found.front();
    }
    static bool Click(const input::RemoteWindowInfo& w)
    {
        return w.hwnd && input::MouseClick(w.hwnd, POINT{(w.rect.right - w.rect.left) / 2, (w.rect.bottom - w.rect.top) / 2});
    }
    // Starts the program on the files, shows `file` in the viewer and switches to edit mode.
    HWND EditModeOf(const std::string& file, const std::vector<std::string>& files)
    {
        pid = Launch(program, files);
        HWND viewer = nullptr;
        WaitFor([&] { return (viewer = FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + file).c_str())) || !Running(pid); },
                kProcessHangGuardMs);
        if (!viewer)
            return nullptr;
        EXPECT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1900, 1060}));
        const input::RemoteWindowInfo edit = Shown(viewer, int(CModeBar::kButtonIds[CModeBar::kEdit]));
        if (!Click(edit))
            return nullptr;
        // The edit-mode page: its tabs of command groups on show.
        if (!WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; }, kProcessHangGuardMs))
            return nullptr;
        return viewer;
    }
    // The group container of the page's first tab (its window's parent is the tab).
    static HWND FirstTab(HWND viewer)
    {
        const auto containers = input::ShownRemoteWindows(
            viewer, [](const input::RemoteWindowInfo& w) { return w.text == u"Group Container"; });
        return containers.empty() ? nullptr : containers.front().parent;
    }
    // The number box of a slider.
    static HWND SliderBox(HWND viewer, UINT slider)
    {
        const input::RemoteWindowInfo s = Shown(viewer, int(slider));
        const auto edits = input::ShownRemoteWindows(viewer, [&](const input::RemoteWindowInfo& w) {
            return s.hwnd && w.parent == s.hwnd && w.className == u"Edit";
        });
        return edits.empty() ? nullptr : edits.front().hwnd;
    }
    // The brightness slider's box typed to `value` and left with Tab.
    bool TypeBrightness(HWND viewer, int value)
    {
        const input::RemoteWindowInfo slider = Shown(viewer, int(kBrightnessSlider));
        if (!slider.hwnd)
            return false;
        const auto edits = input::ShownRemoteWindows(viewer, [&](const input::RemoteWindowInfo& w) {
            return w.parent == slider.hwnd && w.className == u"Edit";
        });
        if (edits.empty() || !Click(edits.front()))
            return false;
        for (int i = 0; i < 6; ++i)
            input::KeyClick(edits.front().hwnd, VK_END), input::KeyClick(edits.front().hwnd, VK_BACK);
        return input::TypeKeys(edits.front().hwnd, W(std::to_string(value))) &&
               input::KeyClick(edits.front().hwnd, VK_TAB);
    }
    std::string Sum(const std::string& file) { return Capture("sha256sum < '" + file + "'"); }
    // An edit box of the panel clicked, emptied and typed into, then left with Tab.
    static bool TypeInto(HWND viewer, HWND box, const std::string& text)
    {
        if (!box || !Click(Shown(viewer, 0, nullptr, box)))
            return false;
        for (int i = 0; i < 8; ++i)
            input::KeyClick(box, VK_END), input::KeyClick(box, VK_BACK);
        return input::TypeKeys(box, W(text)) && input::KeyClick(box, VK_TAB);
    }
    // The viewer's save over the file, answered in its dialog; true once the file changed.
    bool SaveOver(HWND viewer, const std::string& file, const std::string& before)
    {
        if (!PostMessageW(viewer, WM_COMMAND, MAKEWPARAM(kViewerSave, 0), 0))
            return false;
        HWND dialog = nullptr;
        if (!WaitFor([&] { return (dialog = FindWindowW(nullptr, u"Save Picture As")) != nullptr; }, kHangGuardMs))
            return false;
        const HWND save = win::GetRemoteDlgItem(dialog, IDOK);
        return save && WaitFor(
                           [&] {
                               RECT button{};
                               if (FindWindowW(nullptr, u"Save Picture As") == dialog && win::GetRemoteWindowRect(save, &button))
                                   input::MouseClick(save, POINT{(button.right - button.left) / 2,
                                                                 (button.bottom - button.top) / 2});
                               return Sum(file) != before;
                           },
                           kHangGuardMs);
    }
    // The JPEG quality a user chose in the save options: the encoder's block for JPEG.
    void ChooseJpegQuality(int quality)
    {
        const uint32_t block[5] = {20, 0, uint32_t(quality), 0, 0};
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120", 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, u"SaveOptions-0047504a", 0, REG_BINARY, reinterpret_cast<const BYTE*>(block), sizeof block);
        RegCloseKey(key);
        win32::CloseRegistryHives();
    }

    // The lighting group's last used tab, as the group keeps it.
    void ChooseLightingTab(DWORD tab)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kLastUsedTabKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, u"LCE", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&tab), sizeof tab);
        RegCloseKey(key);
        win32::CloseRegistryHives();
    }

    std::string program;
    pid_t pid = 0;
};
} // namespace

TEST_F(TheEditPanels, brightenTheCameraPictureApplyUndoRedoAndSaveItOverItsFileKeepingTheOriginal)
{
    ChooseJpegQuality(100);
    const std::string file = Path(std::string("pics/") + kCamera);
    const std::string before = Sum(file);
    const std::string metadata = Capture("exiftool -s3 -Make -Model -DateTimeOriginal '" + file + "'");
    ASSERT_EQ(metadata, "Apple\niPhone 4S\n2014:09:01 15:03:47\n");
    const HWND viewer = EditModeOf(file, {file, Path("pics/f1-exif.jpg")});
    ASSERT_NE(viewer, nullptr) << Output(pid);
    const input::RemoteWindowInfo panel = Shown(viewer, 251);
    ASSERT_NE(panel.hwnd, nullptr) << "the edit panel";
    EXPECT_TRUE(win::RenderRemoteWindow(panel.hwnd, Artifact("page.png")));

    // Command 27239: Exposure > Brightness in the frame.
    const HWND tab = FirstTab(viewer);
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(SendMessageW(tab, WM_COMMAND, MAKEWPARAM(27239, 0), 0), LRESULT(-1));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kBrightnessSlider)).hwnd != nullptr; }, kHangGuardMs))
        << Output(pid);
    EXPECT_EQ(Shown(viewer, int(kEditModeTabs)).hwnd, nullptr) << "the frame in the page's place";
    ASSERT_TRUE(TypeBrightness(viewer, 33));
    const input::RemoteWindowInfo apply = Shown(viewer, int(kFrameApply));
    ASSERT_NE(apply.hwnd, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameApply)).enabled; }, kHangGuardMs))
        << "a brightness of 33 can be applied";
    EXPECT_TRUE(win::RenderRemoteWindow(panel.hwnd, Artifact("frame-brightness.png")));
    ASSERT_TRUE(Click(apply));
    const input::RemoteWindowInfo undo = Shown(viewer, int(kFrameUndo));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameUndo)).enabled; }, kHangGuardMs)) << "a step to undo";
    // The keys in the brightness box: the page undoes the engine's step even there.
    const HWND box = SliderBox(viewer, kBrightnessSlider);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Click(Shown(viewer, 0, nullptr, box)));
    ASSERT_TRUE(input::KeyClick(box, 'Z', input::kControl));
    EXPECT_TRUE(WaitFor([&] { return !Shown(viewer, int(kFrameUndo)).enabled && Shown(viewer, int(kFrameRedo)).enabled; },
                        kHangGuardMs))
        << "Ctrl+Z undid the step";
    ASSERT_TRUE(input::KeyClick(box, 'Y', input::kControl));
    EXPECT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameUndo)).enabled; }, kHangGuardMs)) << "Ctrl+Y redid it";

    // The automatic page of the same group, looked at.
    ASSERT_NE(SendMessageW(tab, WM_COMMAND, MAKEWPARAM(27237, 0), 0), LRESULT(-1));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kStrengthSlider)).hwnd != nullptr; }, kHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(panel.hwnd, Artifact("frame-auto.png")));
    ASSERT_TRUE(Click(Shown(viewer, int(kFrameCancel))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; }, kHangGuardMs))
        << "the page again";

    // The viewer's save over the file.
    ASSERT_TRUE(PostMessageW(viewer, WM_COMMAND, MAKEWPARAM(kViewerSave, 0), 0));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindowW(nullptr, u"Save Picture As")) != nullptr; }, kHangGuardMs));
    const HWND save = win::GetRemoteDlgItem(dialog, IDOK);
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(WaitFor(
        [&] {
            RECT button{};
            if (FindWindowW(nullptr, u"Save Picture As") == dialog && win::GetRemoteWindowRect(save, &button))
                input::MouseClick(save, POINT{(button.right - button.left) / 2, (button.bottom - button.top) / 2});
            return Sum(file) != before && Capture("exiftool -s3 -n -Orientation '" + file + "'") == "1\n";
        },
        kHangGuardMs));
    const Rgb upright = ReadPpm("djpeg '" + std::string(kSamples) + kCamera + "' | /usr/bin/convert ppm:- -rotate 90 ppm:-");
    ASSERT_EQ(upright.width, 102);
    const Rgb saved = ReadPpm("djpeg '" + file + "'");
    ASSERT_EQ(saved.width, 102);
    ASSERT_EQ(saved.height, 205);
    // Saved at the quality the user chose (100): the encoder's default of 90
    // would cost about 39.5 dB on this picture by itself.
    const double psnr = Psnr(saved, Levels(upright, 33));
    EXPECT_GE(psnr, 40.0) << "the saved picture against the levels filter on djpeg's decode";
    EXPECT_LT(Psnr(saved, upright), psnr) << "brightened, not the picture as it was";
    EXPECT_EQ(Capture("exiftool -s3 -Make -Model -DateTimeOriginal '" + file + "'"), metadata);
    EXPECT_EQ(Sum(Path("pics/[Originals]/") + kCamera), before) << "the original kept as it was";
    ASSERT_GE(ExitFromTray(pid), 0);

    // A second visit left with Cancel keeps the file.
    const std::string now = Sum(file);
    const HWND again = EditModeOf(file, {file});
    ASSERT_NE(again, nullptr) << Output(pid);
    ASSERT_NE(SendMessageW(FirstTab(again), WM_COMMAND, MAKEWPARAM(27239, 0), 0), LRESULT(-1));
    ASSERT_TRUE(WaitFor([&] { return Shown(again, int(kBrightnessSlider)).hwnd != nullptr; }, kHangGuardMs));
    ASSERT_TRUE(TypeBrightness(again, 60));
    ASSERT_TRUE(WaitFor([&] { return Shown(again, int(kFrameApply)).enabled; }, kHangGuardMs));
    ASSERT_TRUE(Click(Shown(again, int(kFrameApply))));
    ASSERT_TRUE(WaitFor([&] { return Shown(again, int(kFrameUndo)).enabled; }, kHangGuardMs));
    ASSERT_TRUE(Click(Shown(again, int(kFrameCancel))));
    ASSERT_TRUE(WaitFor([&] { return Shown(again, int(kEditModeTabs)).hwnd != nullptr; }, kHangGuardMs));
    ASSERT_TRUE(Click(Shown(again, int(kEditCancelButton))));
    EXPECT_TRUE(WaitFor([&] { return Shown(again, int(kEditModeTabs)).hwnd == nullptr; }, kHangGuardMs))
        << "edit mode left";
    EXPECT_EQ(Sum(file), now);
    EXPECT_GE(ExitFromTray(pid), 0);
}

// A PNG with transparency in edit mode: the brightness page brightens its
// opaque disk in the view the pane shows and leaves the file as it is when
// the visit ends with Cancel.
TEST_F(TheEditPanels, brightenATransparentPngInTheViewAndLeaveItsFileAlone)
{
    const std::string file = Path("pics/clear.png");
    const std::string before = Sum(file);
    const HWND viewer = EditModeOf(file, {file});
    ASSERT_NE(viewer, nullptr) << Output(pid);
    const input::RemoteWindowInfo pane = Shown(viewer, int(kViewTabManagerId));
    ASSERT_NE(pane.hwnd, nullptr);
    // The mean colour of the disk (#3366cc: its clear blues) in the one view
    // the pane shows, as rendered; black when none shows.
    const auto disk = [&](const char* png) {
        std::array<double, 3> mean{};
        const auto views = input::ShownRemoteWindows(
            viewer, [&](const input::RemoteWindowInfo& w) { return w.parent == pane.hwnd && w.text == u"LayerView"; });
        RECT outer{};
        if (views.size() != 1 || !win::GetRemoteWindowRect(viewer, &outer) || !win::RenderRemoteWindow(viewer, Artifact(png)))
            return mean;
        const RECT view = views.front().rect;
        const Rgb shown = Crop(FromRender(win::test::LoadPng(Artifact(png))),
                               RECT{view.left - outer.left, view.top - outer.top, view.right - outer.left, view.bottom - outer.top});
        size_t n = 0;
        for (size_t i = 0; i + 2 < shown.bytes.size(); i += 3)
            if (shown.bytes[i + 2] > shown.bytes[i] + 100 && shown.bytes[i + 2] > shown.bytes[i + 1] + 60)
            {
                for (size_t c = 0; c < 3; ++c)
                    mean[c] += shown.bytes[i + c];
                ++n;
            }
        for (double& m : mean)
            m = n ? m / double(n) : 0.0;
        return mean;
    };
    // Brightened: each channel at least 10 levels up (Apply gave 71/132/224 from 51/102/204).
    const auto brightened = [](const std::array<double, 3>& m) { return m[0] > 61 && m[1] > 112 && m[2] > 214; };
    std::array<double, 3> now{};
    ASSERT_TRUE(WaitFor([&] { return (now = disk("png-view-before.png"))[2] > 0; }, kHangGuardMs)) << "the disk in the view";
    EXPECT_FALSE(brightened(now)) << "as it is: " << now[0] << "/" << now[1] << "/" << now[2];
    ASSERT_NE(SendMessageW(FirstTab(viewer), WM_COMMAND, MAKEWPARAM(27239, 0), 0), LRESULT(-1));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kBrightnessSlider)).hwnd != nullptr; }, kHangGuardMs));
    ASSERT_TRUE(TypeBrightness(viewer, 50));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameApply)).enabled; }, kHangGuardMs));
    // The page's live preview is what the pane shows, before Apply.
    EXPECT_TRUE(WaitFor([&] { return brightened(now = disk("png-view-live.png")); }, kHangGuardMs))
        << "the live preview: " << now[0] << "/" << now[1] << "/" << now[2];
    ASSERT_TRUE(Click(Shown(viewer, int(kFrameApply))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameUndo)).enabled; }, kHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return brightened(now = disk("png-view.png")); }, kHangGuardMs))
        << "applied: " << now[0] << "/" << now[1] << "/" << now[2];
    ASSERT_TRUE(Click(Shown(viewer, int(kFrameCancel))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; }, kHangGuardMs));
    ASSERT_TRUE(Click(Shown(viewer, int(kEditCancelButton))));
    EXPECT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd == nullptr; }, kHangGuardMs));
    EXPECT_EQ(Sum(file), before);
    EXPECT_GE(ExitFromTray(pid), 0);
}

// The tone pages in the real program on the camera's JPEG (stored 205 x 102,
// EXIF orientation 6): commands 27236, 27245 and 27246 open the levels,
// curves and lighting pages; a levels white point of 200 typed and applied,
// a node clicked onto the composite curve and applied, then the lighting
// page's shadows at 40 applied, and the picture saved over its file at the
// quality the user chose (100) give a file within 40 dB of the same three
// filters run on djpeg's decode; the originals folder keeps the file as it
// was. Each page is rendered to test-artifacts/panels-program-*.png.
TEST_F(TheEditPanels, levelAndLightTheCameraPictureAndSaveItAsTheFiltersMakeIt)
{
    ChooseJpegQuality(100);
    const std::string file = Path(std::string("pics/") + kCamera);
    const std::string before = Sum(file);
    const HWND viewer = EditModeOf(file, {file});
    ASSERT_NE(viewer, nullptr) << Output(pid);
    const input::RemoteWindowInfo panel = Shown(viewer, 251);
    ASSERT_NE(panel.hwnd, nullptr);
    const HWND tab = FirstTab(viewer);
    ASSERT_NE(tab, nullptr);

    // Levels: the white point typed as 200, applied.
    ASSERT_NE(SendMessageW(tab, WM_COMMAND, MAKEWPARAM(27236, 0), 0), LRESULT(-1));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kLevelsWhiteEdit)).hwnd != nullptr; }, kHangGuardMs))
        << "the levels page";
    ASSERT_TRUE(TypeInto(viewer, Shown(viewer, int(kLevelsWhiteEdit)).hwnd, "200"));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameApply)).enabled; }, kHangGuardMs))
        << "a white point of 200 can be applied";
    EXPECT_TRUE(win::RenderRemoteWindow(panel.hwnd, Artifact("frame-levels.png")));
    ASSERT_TRUE(Click(Shown(viewer, int(kFrameApply))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameUndo)).enabled; }, kHangGuardMs));

    // Curves: a click above the straight curve adds a node there and lifts
    // the composite curve through it; applied.
    ASSERT_NE(SendMessageW(tab, WM_COMMAND, MAKEWPARAM(27245, 0), 0), LRESULT(-1));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kCurveControlId)).hwnd != nullptr; }, kHangGuardMs))
        << "the curves page";
    ASSERT_TRUE(WaitFor([&] { return !Shown(viewer, int(kFrameApply)).enabled; }, kHangGuardMs))
        << "a straight curve has nothing to apply";
    const input::RemoteWindowInfo control = Shown(viewer, int(kCurveControlId));
    const int cw = int(control.client.right - control.client.left), ch = int(control.client.bottom - control.client.top);
    ASSERT_GT(cw, 40);
    ASSERT_GT(ch, 40);
    const POINT node{cw / 2, ch / 4};
    ASSERT_TRUE(input::MouseClick(control.hwnd, node));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameApply)).enabled; }, kHangGuardMs))
        << "the lifted curve can be applied";
    EXPECT_TRUE(win::RenderRemoteWindow(panel.hwnd, Artifact("frame-curves.png")));
    ASSERT_TRUE(Click(Shown(viewer, int(kFrameApply))));
    ASSERT_TRUE(WaitFor([&] { return !Shown(viewer, int(kFrameApply)).enabled; }, kHangGuardMs))
        << "applied, the page back to its straight curve";
    const ToneCurve lifted{CurveTable({{0, ch}, node, {cw, 0}}, cw, ch), CurveTable({{0, ch}, {cw, 0}}, cw, ch)};
    ASSERT_GT(lifted.composite[128], 160) << "midtones lifted";

    // Lighting: the simple page's shadows at 40, applied.
    ASSERT_NE(SendMessageW(tab, WM_COMMAND, MAKEWPARAM(27246, 0), 0), LRESULT(-1));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kShadowsSlider)).hwnd != nullptr; }, kHangGuardMs))
        << "the lighting page";
    ASSERT_TRUE(TypeInto(viewer, SliderBox(viewer, kShadowsSlider), "40"));
    EXPECT_EQ(Shown(viewer, int(kFrameApply)).hwnd, nullptr) << "the lighting group finishes with OK alone";
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameFinish)).enabled; }, kHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(panel.hwnd, Artifact("frame-lighting.png")));
    // OK applies the lighting and leaves the group for the page.
    ASSERT_TRUE(Click(Shown(viewer, int(kFrameFinish))));
    ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; }, kHangGuardMs));

    ASSERT_TRUE(SaveOver(viewer, file, before));
    ASSERT_TRUE(WaitFor([&] { return Capture("exiftool -s3 -n -Orientation '" + file + "'") == "1\n"; }, kHangGuardMs));
    const Rgb upright = ReadPpm("djpeg '" + std::string(kSamples) + kCamera + "' | /usr/bin/convert ppm:- -rotate 90 ppm:-");
    const Rgb saved = ReadPpm("djpeg '" + file + "'");
    ASSERT_EQ(saved.width, 102);
    ASSERT_EQ(saved.height, 205);
    const double psnr = Psnr(saved, LevelsThenLighting(upright, 200, 40, lifted));
    RecordProperty("psnr", std::to_string(psnr));
    EXPECT_GE(psnr, 40.0) << "the saved picture against the three filters on djpeg's decode";
    EXPECT_LT(Psnr(saved, LevelsThenLighting(upright, 200, 0, lifted)), psnr - 3) << "the lighting is in it";
    EXPECT_LT(Psnr(saved, LevelsThenLighting(upright, 200, 40)), psnr - 3) << "the curve is in it";
    EXPECT_EQ(Sum(Path("pics/[Originals]/") + kCamera), before) << "the original kept as it was";
    EXPECT_GE(ExitFromTray(pid), 0);
}

// Every EXIF orientation of goexif's pictures (f1 ... f8): the levels page's
// white point of 200 applied and saved gives the upright picture (as
// ImageMagick's -auto-orient turns djpeg's decode) through the levels filter,
// within 40 dB; the file then says orientation 1.
TEST_F(TheEditPanels, levelEveryOrientationUprightAsImageMagickTurnsIt)
{
    ChooseJpegQuality(100);
    for (const char* name : kOthers)
    {
        SCOPED_TRACE(name);
        const std::string file = Path(std::string("pics/") + name);
        const std::string before = Sum(file);
        const HWND viewer = EditModeOf(file, {file});
        ASSERT_NE(viewer, nullptr) << Output(pid);
        ASSERT_NE(SendMessageW(FirstTab(viewer), WM_COMMAND, MAKEWPARAM(27236, 0), 0), LRESULT(-1));
        ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kLevelsWhiteEdit)).hwnd != nullptr; }, kHangGuardMs));
        ASSERT_TRUE(TypeInto(viewer, Shown(viewer, int(kLevelsWhiteEdit)).hwnd, "200"));
        ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameApply)).enabled; }, kHangGuardMs));
        ASSERT_TRUE(Click(Shown(viewer, int(kFrameApply))));
        ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kFrameUndo)).enabled; }, kHangGuardMs));
        ASSERT_TRUE(Click(Shown(viewer, int(kFrameCancel))));
        ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; }, kHangGuardMs));
        ASSERT_TRUE(SaveOver(viewer, file, before));
        ASSERT_TRUE(
            WaitFor([&] { return Capture("exiftool -s3 -n -Orientation '" + file + "'") == "1\n"; }, kHangGuardMs));
        const Rgb upright = ReadPpm("/usr/bin/convert '" + std::string(kSamples) + name + "' -auto-orient -strip ppm:-");
        const Rgb saved = ReadPpm("djpeg '" + file + "'");
        ASSERT_EQ(std::pair(saved.width, saved.height), std::pair(upright.width, upright.height));
        const double psnr = Psnr(saved, LevelsThenLighting(upright, 200, 0));
        RecordProperty(std::string("psnr-") + name, std::to_string(psnr));
        EXPECT_GE(psnr, 40.0);
        EXPECT_EQ(Sum(Path("pics/[Originals]/") + name), before);
        EXPECT_GE(ExitFromTray(pid), 0);
    }
}
// The light tune and light curve pages, which the program leaves off at
// start-up (features 70 and 71) and a test turns on: command 27246 opens the
// lighting group on its last used tab, the tune page (tab 1) and then the
// curve page (tab 2), each rendered to test-artifacts/panels-program-*.png;
// Cancel leaves the picture's file as it was.
TEST_F(TheEditPanels, openTheLightTuneAndLightCurvePagesWhenTheirFeaturesAreOn)
{
    Set("LUMIO_TEST_FEATURES", "70,71");
    const std::string file = Path(std::string("pics/") + kCamera);
    const std::string before = Sum(file);
    const struct
    {
        DWORD tab;
        UINT control; // a slider of that page alone
        const char* png;
    } pages[] = {{1, kTuneBrighteningAmount, "frame-light-tune.png"}, {2, kCurveScale, "frame-light-curves.png"}};
    for (const auto& page : pages)
    {
        SCOPED_TRACE(page.png);
        ChooseLightingTab(page.tab);
        const HWND viewer = EditModeOf(file, {file});
        ASSERT_NE(viewer, nullptr) << Output(pid);
        ASSERT_NE(SendMessageW(FirstTab(viewer), WM_COMMAND, MAKEWPARAM(27246, 0), 0), LRESULT(-1));
        ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(page.control)).hwnd != nullptr; }, kHangGuardMs))
            << Output(pid);
        // The first render enables the page's Auto button.
        ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kLightAuto)).enabled; }, kHangGuardMs));
        const input::RemoteWindowInfo panel = Shown(viewer, 251);
        ASSERT_TRUE(win::RenderRemoteWindow(panel.hwnd, Artifact(page.png)));
        // The page over the tab control's body: its slider's pixels differ from the body's plain ground.
        const Rgb shown = FromRender(win::test::LoadPng(Artifact(page.png)));
        const input::RemoteWindowInfo slider = Shown(viewer, int(page.control));
        const Rgb part = Crop(shown, RECT{std::max(0L, long(slider.rect.left - panel.rect.left)),
                                          slider.rect.top - panel.rect.top,
                                          std::min(long(shown.width), long(slider.rect.right - panel.rect.left)),
                                          slider.rect.bottom - panel.rect.top});
        ASSERT_GT(part.bytes.size(), 30u);
        EXPECT_TRUE(std::any_of(part.bytes.begin(), part.bytes.end(), [&](uint8_t b) { return b != part.bytes[0]; }))
            << "the page's slider is drawn, not hidden under the tabs";
        ASSERT_TRUE(Click(Shown(viewer, int(kFrameCancel))));
        ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(kEditModeTabs)).hwnd != nullptr; }, kHangGuardMs));
        EXPECT_GE(ExitFromTray(pid), 0);
    }
    EXPECT_EQ(Sum(file), before);
}
} // namespace panels_program_test
