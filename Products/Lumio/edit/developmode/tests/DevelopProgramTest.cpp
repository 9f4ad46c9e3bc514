// Develop mode in the real Lumio12, started offscreen with a registry and
// XDG folders of its own, on the camera raw of rawtran-doc and two goexif
// camera JPEGs: command 10556 turns the viewer into the develop workspace
// with the develop page in its edit panel; exposure +1 EV is typed into the
// exposure slider's box; leaving stores the settings (the raw's in its XMP
// companion, read by exiftool; the JPEG's with its kept original) and
// writes the developed output, the originals untouched; coming back to the
// raw shows +1 EV, and the page's Revert brings a JPEG's starting settings back. The
// frame is rendered to test-artifacts/develop-program-*.png.
#include "Products/Lumio/app/tests/PictureCompare.h"
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Products/Lumio/app/ModeBar.h"
#include "Products/Lumio/batch/raw/DevelopPresetMenu.h"
#include "Products/Lumio/browse/ViewerThumbnailListWrapper.h"
#include "Products/Lumio/edit/developmode/DevelopDetailGroups.h"
#include "Products/Lumio/edit/developmode/DevelopExposureGroup.h"
#include "Products/Lumio/edit/developmode/DevelopGeometryGroups.h"
#include "Products/Lumio/edit/developmode/DevelopGroupContainer.h"
#include "Products/Lumio/edit/developmode/DevelopHSLGroup.h"
#include "Products/Lumio/edit/developmode/DevelopLightingGroups.h"
#include "Products/Lumio/edit/developmode/DevelopPage.h"
#include "Products/Lumio/edit/developmode/DevelopSettingsDialogs.h"
#include "Products/Lumio/edit/developmode/DevelopToneGroups.h"
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "Common/imaging/develop/DevelopGeometry.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/imaging/develop/tests/SensorSource.h"

#include "Common/ui/FancySlider.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace develop_program_test
{
using namespace shelltest;
namespace input = win::test::input;

namespace
{
const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
const char* const kJpegs[] = {"f1-exif.jpg", "has-lens-info.jpg"};
// The viewer's develop command and its File > Next.
constexpr UINT kDevelopCommand = 10556;
// From one cell of the develop strip to the next: a 60-pixel thumbnail in its frame.
constexpr int kStripCellPitch = 74;

class TheDevelopWorkspace : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("pics"));
        fs::copy_file(kCameraRaw, Path("pics/IMG_5952.CR2"));
        for (const char* name : kJpegs)
            fs::copy_file(std::string(kSamples) + name, Path("pics/") + name);
        const std::string screens = root + "/screens.json";
        std::ofstream(screens) << R"({"screens": [{"name": "one", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                               << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})" << "\n";
        Set("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
        Set("LUMIO_TEST_HOOKS", "1");
        // Developing and workspaces, which the program leaves off.
        Set("LUMIO_TEST_FEATURES", "3,26");
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    }
    static std::string Artifact(const std::string& name)
    {
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/develop-program-" + name;
    }
    static std::string Capture(const std::string& command)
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
    static std::string Sha256(const std::string& path) { return Capture("sha256sum '" + path + "' | cut -c1-64"); }
    static HWND Shown(HWND within, int id, HWND parent = nullptr)
    {
        const auto found = input::ShownRemoteWindows(within, [&](const input::RemoteWindowInfo& w) {
            return w.id == id && (!parent || w.parent == parent);
        });
        return found.empty() ? nullptr : found.front().hwnd;
    }
    static bool ClickCentre(HWND window)
    {
        RECT box{};
        return window && win::GetRemoteWindowRect(window, &box) &&
               input::MouseClick(window, POINT{(box.right - box.left) / 2, (box.bottom - box.top) / 2});
    }
    HWND ViewerAt(const std::string& file)
    {
        HWND viewer = nullptr;
        WaitFor([&] { return (viewer = FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + file).c_str())) || !Running(pid); },
                kProcessHangGuardMs);
        return viewer;
    }
    // 10556, then the exposure slider's box once the page shows; null when it does not.
    HWND EnterDevelopMode(HWND viewer)
    {
        EXPECT_TRUE(PostMessageW(viewer, WM_COMMAND, kDevelopCommand, 0));
        HWND slider = nullptr;
        WaitFor([&] { return (slider = Shown(viewer, int(CDevelopExposureGroup::kSliderExposure))) || !Running(pid); },
                kProcessHangGuardMs / 6);
        if (!slider)
        {
            // What shows instead, for the failure's message.
            std::string shown;
            for (const auto& w : input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo&) { return true; }))
                shown += N(w.className) + ":" + std::to_string(w.id) + ":" + N(w.text) + " ";
            ADD_FAILURE() << "no exposure slider; shown: " << shown;
            win::RenderRemoteWindow(viewer, Artifact("no-slider.png"));
        }
        return slider ? Shown(viewer, int(kFancySliderPartId), slider) : nullptr;
    }
    std::string BoxText(HWND box)
    {
        WCHAR text[64] = {};
        GetWindowTextW(box, text, 64);
        return N(text);
    }
    int BoxValue(HWND box)
    {
        const std::string text = BoxText(box);
        return text.empty() ? -9999 : std::atoi(text.c_str());
    }
    // Types a value into the slider's box, as a person does.
    void TypeInto(HWND box, const std::u16string& value)
    {
        // A click at the box's right end puts the caret after its text (End
        // is the viewer's last-picture key even there).
        RECT area{};
        ASSERT_TRUE(win::GetRemoteWindowRect(box, &area));
        ASSERT_TRUE(input::MouseClick(box, POINT{(area.right - area.left) - 3, (area.bottom - area.top) / 2}));
        // The keys go where the focus is: the box, once the click is taken.
        HWND focus = nullptr, active = nullptr;
        ASSERT_TRUE(WaitFor([&] { return input::RemoteFocus(box, &focus, &active) && focus == box; }, 20000))
            << "the focus: " << focus << " " << (focus ? N([&] {
                   WCHAR c[64] = {};
                   GetClassNameW(focus, c, 64);
                   return std::u16string(c);
               }()) : std::string()) << ", the box: " << box;
        // Typed after the 0 the box shows at the defaults (a minus sign
        // anywhere turns the number negative).
        ASSERT_EQ(BoxValue(box), 0);
        ASSERT_TRUE(input::TypeKeys(box, value));
        ASSERT_TRUE(input::KeyClick(box, VK_RETURN));
        ASSERT_TRUE(WaitFor([&] { return BoxValue(box) == std::stoi(N(value)); }, kProcessHangGuardMs)) << BoxText(box);
    }
    void Leave(HWND viewer)
    {
        const HWND view = Shown(viewer, int(CModeBar::kButtonIds[CModeBar::kView]));
        ASSERT_TRUE(ClickCentre(view));
        ASSERT_TRUE(WaitFor([&] { return !Shown(viewer, int(CDevelopExposureGroup::kSliderExposure)) || !Running(pid); },
                            kProcessHangGuardMs));
    }
    // The box of the shown slider `id`.
    static HWND SliderBox(HWND viewer, UINT id)
    {
        HWND slider = nullptr;
        WaitFor([&] { return (slider = Shown(viewer, int(id))) != nullptr; }, 20000);
        return slider ? Shown(viewer, int(kFancySliderPartId), slider) : nullptr;
    }
    // A click on the page's tab (the strip's tabs from the left: Tune, Detail, Geometry).
    void SelectTab(HWND viewer, int tab)
    {
        HWND strip = Shown(viewer, int(CDevelopPage::kTabStrip));
        ASSERT_NE(strip, nullptr);
        static constexpr int kTabX[3] = {18, 60, 118};
        ASSERT_TRUE(input::MouseClick(strip, POINT{kTabX[tab], 10}));
        const UINT probe = tab == CDevelopPage::kTabDetail    ? UINT(CDevelopSharpeningGroup::kSliderAmount)
                           : tab == CDevelopPage::kTabGeometry ? UINT(CDevelopRotateGroup::kSliderFine)
                                                               : UINT(CDevelopExposureGroup::kSliderExposure);
        ASSERT_TRUE(WaitFor([&] { return Shown(viewer, int(probe)) != nullptr || !Running(pid); }, kProcessHangGuardMs))
            << "tab " << tab;
    }
    std::string Dpp(const std::string& file) { return Capture("/usr/bin/exiftool -s3 -XMP-lumio:Dpp '" + file + "'"); }
    // ImageMagick's mean grey level (0 to 1) and the size shown upright.
    static double MeanGrey(const std::string& file)
    {
        return std::atof(Capture("/usr/bin/convert '" + file + "' -colorspace gray -format '%[mean]' info:").c_str()) /
               65535.0;
    }
    static std::string UprightSize(const std::string& file)
    {
        return Capture("/usr/bin/convert '" + file + "' -auto-orient -format '%wx%h' info: 2>/dev/null");
    }
    void ExpectStillAtPlusOne(HWND viewer, HWND box)
    {
        EXPECT_NE(Shown(viewer, int(CDevelopExposureGroup::kSliderExposure)), nullptr) << "still in develop mode";
        EXPECT_EQ(BoxValue(box), 100);
    }
    // Lumio12 on `file` alone, in develop mode with +1 EV typed into the
    // exposure box; the viewer (null when it did not get there) and the box.
    HWND DevelopAtPlusOne(const std::string& file, HWND* box)
    {
        pid = Launch(program, {file});
        HWND viewer = ViewerAt(file);
        if (!viewer || !win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 1000}) || !(*box = EnterDevelopMode(viewer)))
        {
            ADD_FAILURE() << HowItStands(pid);
            return nullptr;
        }
        TypeInto(*box, u"100");
        return viewer;
    }

    std::string program;
    pid_t pid = 0;
};
} // namespace

TEST_F(TheDevelopWorkspace, developsACameraRawAndACameraJpegLeavingTheOriginalsAsTheyWere)
{
    const std::string raw = Path("pics/IMG_5952.CR2"), jpeg = Path("pics/f1-exif.jpg");
    const std::string rawSum = Sha256(raw), jpegSum = Sha256(jpeg);
    pid = Launch(program, {raw, jpeg, Path("pics/has-lens-info.jpg")});
    HWND viewer = ViewerAt(raw);
    ASSERT_NE(viewer, nullptr) << HowItStands(pid);
    ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 1000}));

    // The camera raw: +1 EV, left through the mode bar's View.
    HWND box = EnterDevelopMode(viewer);
    ASSERT_NE(box, nullptr) << HowItStands(pid);
    EXPECT_NE(Shown(viewer, int(CDevelopPage::kTabStrip)), nullptr) << "the page's tabs";
    EXPECT_EQ(BoxValue(box), 0);
    TypeInto(box, u"100");
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("raw-plus-one.png")));
    Leave(viewer);
    ASSERT_TRUE(WaitFor([&] { return Dpp(Path("pics/IMG_5952.xmp")).find("\"Exposure.Exposure\">1.000000") != std::string::npos; },
                        kProcessHangGuardMs))
        << Dpp(Path("pics/IMG_5952.xmp"));
    EXPECT_NE(Dpp(Path("pics/IMG_5952.xmp")).find("\"Exposure.Active\">1<"), std::string::npos);
    EXPECT_EQ(Sha256(raw), rawSum) << "the camera raw is never written";
    EXPECT_TRUE(fs::exists(Path("pics/[Developed]/IMG_5952.CR2.jpg")));

    // Back in develop mode the picture shows its +1 EV.
    box = EnterDevelopMode(viewer);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(WaitFor([&] { return BoxValue(box) == 100; }, kProcessHangGuardMs)) << BoxText(box);
    Leave(viewer);

    // A camera JPEG: the settings stay with its kept original, the developed
    // picture takes the file's place, the kept original is the file as it was.
    ASSERT_TRUE(input::KeyClick(viewer, VK_RIGHT));
    viewer = ViewerAt(jpeg);
    ASSERT_NE(viewer, nullptr);
    box = EnterDevelopMode(viewer);
    ASSERT_NE(box, nullptr) << HowItStands(pid);
    TypeInto(box, u"100");
    // Revert (the page's presets menu, Re&vert): the picture's starting settings, 0 EV.
    const auto strip = input::ShownRemoteWindows(
        viewer, [](const input::RemoteWindowInfo& w) { return w.id == int(CDevelopPage::kTabStrip); });
    ASSERT_EQ(strip.size(), 1u);
    ASSERT_TRUE(ClickCentre(Shown(viewer, int(CDevelopPage::kBtnPresets), strip.front().parent)));
    const auto menu = input::WaitForRemoteWindow(viewer, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; },
                                                 kProcessHangGuardMs);
    ASSERT_NE(menu.hwnd, nullptr) << "the presets menu";
    EXPECT_TRUE(win::RenderRemoteWindow(menu.hwnd, Artifact("presets-menu.png")));
    // Its mnemonic, again should the menu not have taken it yet.
    bool closed = false;
    for (int attempt = 0; attempt < 5 && !closed; ++attempt)
    {
        input::TypeKeys(menu.hwnd, u"v");
        closed = WaitFor(
            [&] {
                return input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) {
                           return w.className == u"#32768";
                       }).empty();
            },
            3000);
    }
    ASSERT_TRUE(closed) << "the menu took no Re&vert";
    EXPECT_TRUE(WaitFor([&] { return BoxValue(box) == 0; }, kProcessHangGuardMs)) << BoxText(box);
    TypeInto(box, u"100");
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("jpeg-plus-one.png")));
    Leave(viewer);
    const std::string kept = Path("pics/[Originals]/f1-exif.jpg");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(kept) && Sha256(jpeg) != jpegSum; }, kProcessHangGuardMs))
        << "the developed output in the file's place; journal: " << Capture("tail -12 '" + root + "/journal.txt'")
        << Capture("ls -la '" + Path("pics") + "' '" + Path("pics") + "/'*/");
    EXPECT_EQ(Sha256(kept), jpegSum) << "the kept original is the file as it was";
    const std::string companion = Path("pics/[Originals]/f1-exif.jpg.xmp");
    EXPECT_NE(Dpp(companion).find("\"Exposure.Exposure\">1.000000"), std::string::npos) << Dpp(companion);
    EXPECT_EQ(Sha256(kept), jpegSum);
}

// Colour management on, pictures without a profile of their own taken to be
// in a wide-gamut one (the input profile): develop mode's main view draws
// the camera JPEG through it (the viewer's colour management handed by the
// engine to the page), so it differs from the same view with colour
// management off.
TEST_F(TheDevelopWorkspace, drawsTheDevelopViewInTheDisplaysProfileWhenColourManagementIsOn)
{
    const std::string jpeg = Path("pics/has-lens-info.jpg");
    const auto developView = [&](const std::string& png) {
        pid = Launch(program, {jpeg});
        HWND viewer = ViewerAt(jpeg);
        EXPECT_NE(viewer, nullptr) << HowItStands(pid);
        picturecompare::Rgb shown;
        if (!viewer || !win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 1000}) || !EnterDevelopMode(viewer))
            return shown;
        const HWND pane = Shown(viewer, int(kViewTabManagerId));
        std::vector<input::RemoteWindowInfo> views;
        WaitFor([&] {
            views = input::ShownRemoteWindows(viewer, [pane](const input::RemoteWindowInfo& w) {
                return pane && w.parent == pane && w.text == u"LayerView";
            });
            return views.size() == 1;
        }, kProcessHangGuardMs);
        RECT outer{};
        if (views.size() == 1 && win::GetRemoteWindowRect(viewer, &outer))
        {
            // Drawn once the proof is shown: the same picture twice running.
            picturecompare::Rgb before;
            WaitFor([&] {
                before = shown;
                if (!win::RenderRemoteWindow(viewer, png))
                    return false;
                const picturecompare::Rgb frame = picturecompare::FromRender(win::test::LoadPng(png));
                const RECT& c = views.front().client;
                shown = picturecompare::Crop(frame, RECT{c.left - outer.left, c.top - outer.top, c.right - outer.left,
                                                         c.bottom - outer.top});
                return shown.width > 0 && shown.bytes == before.bytes;
            }, kProcessHangGuardMs);
        }
        ::kill(pid, SIGKILL);
        Wait(pid);
        return shown;
    };
    const picturecompare::Rgb plain = developView(Artifact("display-profile-off.png"));
    ASSERT_GT(plain.width, 0);
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ColorMgt-Enabled", 1);
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ColorMgt-EnabledPreview", 1);
    SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ColorMgt-InputProfile",
            u"/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    Set("LUMIO_TEST_FEATURES", "3,9,26"); // colour management, which the program leaves off, too
    const picturecompare::Rgb managed = developView(Artifact("display-profile-on.png"));
    ASSERT_EQ(managed.width, plain.width);
    ASSERT_EQ(managed.height, plain.height);
    int changed = 0;
    for (size_t i = 0; i < plain.bytes.size(); i += 3)
        changed += std::abs(int(plain.bytes[i]) - int(managed.bytes[i])) > 6 ||
                   std::abs(int(plain.bytes[i + 1]) - int(managed.bytes[i + 1])) > 6 ||
                   std::abs(int(plain.bytes[i + 2]) - int(managed.bytes[i + 2])) > 6;
    EXPECT_GT(changed, 1000) << "pixels drawn otherwise through the profile";
}
} // namespace develop_program_test

namespace develop_program_test
{
// The browser's Save or Load a Workspace (21780, workspaces being on)
// opens the chooser; Add with the name "Work" saves the window's layout
// under it: the registry holds the workspace's key and the last name.
TEST_F(TheDevelopWorkspace, savesAWorkspaceNamedWorkFromTheBrowsersChooser)
{
    pid = Launch(program, {Path("pics")});
    HWND browser = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (browser = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) || !Running(pid); },
                        kProcessHangGuardMs))
        << HowItStands(pid);
    ASSERT_TRUE(PostMessageW(browser, WM_COMMAND, 21780, 0));
    const auto chooser = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.text == u"Workspaces"; }, kProcessHangGuardMs);
    ASSERT_NE(chooser.hwnd, nullptr) << "the chooser";
    EXPECT_TRUE(win::RenderRemoteWindow(chooser.hwnd, Artifact("workspaces.png")));
    ASSERT_TRUE(ClickCentre(win::GetRemoteDlgItem(chooser.hwnd, 10924)));
    const auto named = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.text == u"Workspace Name"; }, kProcessHangGuardMs);
    ASSERT_NE(named.hwnd, nullptr) << "the name dialog";
    HWND edit = win::GetRemoteDlgItem(named.hwnd, 10923);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(ClickCentre(edit));
    ASSERT_TRUE(input::TypeKeys(edit, u"Work"));
    ASSERT_TRUE(input::KeyClick(edit, VK_RETURN));
    const std::string registry = root + "/reg/registry.db";
    const auto query = [&](const std::string& sql) { return Capture("sqlite3 '" + registry + "' \"" + sql + "\""); };
    ASSERT_TRUE(WaitFor([&] { return query("select data from registry where value = 'LastWorkspaceName'") == "Work\n"; },
                        kProcessHangGuardMs))
        << query("select data from registry where value = 'LastWorkspaceName'");
    EXPECT_TRUE(WaitFor([&] { return query("select count(*) from key_paths where path like '%Lumio\\120\\%\\Work\\%'") != "0\n"; },
                        kProcessHangGuardMs))
        << "the layout saved under the workspace";
}
} // namespace develop_program_test


namespace develop_program_test
{
namespace
{
using picturecompare::Rgb;

// What a picture shows, for the groups' effects: its mean colour and
// luminance, the mean luminance of its darkest fifth, the mean chroma of its
// green hues and the mean luminance step between neighbours across.
struct Look
{
    int width = 0, height = 0;
    double red = 0, green = 0, blue = 0, luma = 0, darks = 0, greenChroma = 0, edges = 0;
    double BlueOverRed() const { return red > 0 ? blue / red : 0; }
};

std::ostream& operator<<(std::ostream& out, const Look& l)
{
    return out << l.width << "x" << l.height << " rgb " << l.red << "/" << l.green << "/" << l.blue << " luma " << l.luma
               << " darks " << l.darks << " green chroma " << l.greenChroma << " edges " << l.edges;
}

// Hue in degrees, -1 for a grey.
double HueOf(int r, int g, int b)
{
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const double d = hi - lo;
    if (d <= 0)
        return -1;
    double h = hi == r ? 60.0 * std::fmod((g - b) / d + 6.0, 6.0) : hi == g ? 60.0 * ((b - r) / d + 2.0) : 60.0 * ((r - g) / d + 4.0);
    return h < 0 ? h + 360.0 : h;
}

Look LookOf(const Rgb& p)
{
    Look l;
    l.width = p.width;
    l.height = p.height;
    const size_t n = size_t(p.width) * size_t(p.height);
    if (n == 0)
        return l;
    // The green band of colour by hue (its fourth band, about 70 to 150 degrees), of clear colours.
    constexpr double kGreenFrom = 70, kGreenTo = 150;
    constexpr int kLeastChroma = 12;
    std::vector<double> lumas(n);
    size_t greens = 0, steps = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const uint8_t* c = p.At(x, y);
            l.red += c[0];
            l.green += c[1];
            l.blue += c[2];
            const double luma = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
            lumas[size_t(y) * size_t(p.width) + size_t(x)] = luma;
            const int chroma = std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
            const double hue = HueOf(c[0], c[1], c[2]);
            if (chroma >= kLeastChroma && hue >= kGreenFrom && hue <= kGreenTo)
                l.greenChroma += chroma, ++greens;
            if (x > 0)
                l.edges += std::abs(luma - lumas[size_t(y) * size_t(p.width) + size_t(x) - 1]), ++steps;
        }
    l.red /= double(n);
    l.green /= double(n);
    l.blue /= double(n);
    for (double v : lumas)
        l.luma += v;
    l.luma /= double(n);
    l.greenChroma = greens ? l.greenChroma / double(greens) : 0;
    l.edges = steps ? l.edges / double(steps) : 0;
    const size_t fifth = std::max<size_t>(1, n / 5);
    std::nth_element(lumas.begin(), lumas.begin() + ptrdiff_t(fifth - 1), lumas.end());
    for (size_t i = 0; i < fifth; ++i)
        l.darks += lumas[i];
    l.darks /= double(fifth);
    return l;
}
} // namespace

// Develop mode walked through every group as a person sets them, each
// group's effect seen in the view's pixels: white balance 4000 K (bluer),
// simple lighting's shadows (brighter darks), colour by hue's green
// saturation (greener greens), a point raised on the tone curve (brighter),
// sharpening (crisper 1:1 preview) and noise reduction (smoother), a
// 3-degree straightening by the wheel, a vertical perspective correction
// and the 3 : 2 crop ratio (each changing the view).
class TheDevelopGroupsInTheProgram : public TheDevelopWorkspace
{
protected:
    void SetUp() override
    {
        TheDevelopWorkspace::SetUp();
        // Every group open, none collapsing the others, simple lighting.
        SetDword(HKEY_CURRENT_USER, kDevelopSettingsKey, u"AutoCollapse", 0);
        SetDword(HKEY_CURRENT_USER, kDevelopSettingsKey, u"Lighting.Mode", 0);
        for (const char16_t* title : {u"Exposure", u"White Balance", u"Lighting", u"Color by Hue", u"Curves",
                                      u"Color Profile", u"Preview", u"Sharpening", u"Noise Reduction",
                                      u"Lens Distortion", u"Rotate", u"Perspective", u"Crop"})
            SetDword(HKEY_CURRENT_USER, CDevelopGroupContainerCtrl::kExpandStatesKey, title, 1);
        // A screen tall enough for the whole Tune column.
        std::ofstream(root + "/screens.json") << R"({"screens": [{"name": "one", "x": 0, "y": 0, "width": 1920, "height": 2600,)"
                                              << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})" << "\n";
        // A camera's own JPEG at a size whose 1:1 preview shows detail: the
        // one inside the raw (1728 x 1152), with the raw's EXIF.
        ASSERT_EQ(std::system(("cd '" + root + "' && cp '" + kCameraRaw + "' embedded.CR2 && simple_dcraw -e embedded.CR2 && "
                               "exiftool -q -TagsFromFile embedded.CR2 -exif:all -o '" + Path("pics/canon.jpg") +
                               "' embedded.CR2.thumb.jpg")
                                  .c_str()),
                  0);
    }
    // The shown child `id` (with `parent`, or the main view when 0) as rendered with the viewer.
    Rgb RenderedChild(HWND viewer, int id, const std::string& png)
    {
        input::RemoteWindowInfo child;
        if (id == 0)
        {
            const HWND pane = Shown(viewer, int(kViewTabManagerId));
            const auto views = input::ShownRemoteWindows(viewer, [pane](const input::RemoteWindowInfo& w) {
                return pane && w.parent == pane && w.text == u"LayerView";
            });
            if (views.size() == 1)
                child = views.front();
        }
        else
        {
            const auto found = input::ShownRemoteWindows(viewer, [id](const input::RemoteWindowInfo& w) { return w.id == id; });
            if (!found.empty())
                child = found.front();
        }
        RECT outer{};
        if (!child.hwnd || !win::GetRemoteWindowRect(viewer, &outer) || !win::RenderRemoteWindow(viewer, png))
            return {};
        const Rgb frame = picturecompare::FromRender(win::test::LoadPng(png));
        const RECT client{child.client.left - outer.left, child.client.top - outer.top, child.client.right - outer.left,
                          child.client.bottom - outer.top};
        return picturecompare::Crop(frame, client);
    }
    // The picture the view shows: the largest part unlike its background.
    Rgb ViewPicture(HWND viewer, int id = 0)
    {
        const Rgb view = RenderedChild(viewer, id, Artifact(lookPng));
        RECT best{};
        for (const RECT& r : picturecompare::Blobs(view, RECT{0, 0, view.width, view.height}, 8))
            if ((r.right - r.left) * (r.bottom - r.top) > (best.right - best.left) * (best.bottom - best.top))
                best = r;
        return picturecompare::Crop(view, best);
    }
    Look ViewLook(HWND viewer, int id = 0) { return LookOf(ViewPicture(viewer, id)); }
    // Waits until the view (or the child `id`) shows what `shows` asks of its look.
    ::testing::AssertionResult Shows(HWND viewer, const char* what, const std::function<bool(const Look&)>& shows,
                                     Look* now, int id = 0)
    {
        if (WaitFor([&] { return (*now = ViewLook(viewer, id)), now->width > 0 && shows(*now); }, kProcessHangGuardMs))
        {
            // Then settled: the same look twice running (the proof that
            // follows a preview may still refine it).
            Look last = *now;
            WaitFor([&] {
                const Look next = ViewLook(viewer, id);
                const bool same = next.width == last.width && next.height == last.height && next.luma == last.luma &&
                                  next.edges == last.edges;
                last = next;
                return same;
            }, kSettleMs);
            *now = last;
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << what << ": " << *now;
    }
    static std::string Text(HWND window)
    {
        WCHAR text[128] = {};
        GetWindowTextW(window, text, 128);
        return N(text);
    }

    // Sets every group as a person does, each change seen in the view; `tag` names the PNGs.
    void WalkTheGroups(HWND viewer, const std::string& tag)
    {
        Look before = ViewLook(viewer), now;
        ASSERT_GT(before.width, 0) << "a picture in the view";
        // White balance: 4000 K, against a daylight picture's balance, renders it bluer.
        TypeInto(SliderBox(viewer, CDevelopColorGroup::kSliderTemperature),
                 W(std::to_string(CDevelopColorGroup::TemperatureToSlider(4000))));
        EXPECT_TRUE(Shows(viewer, "white balance", [&](const Look& l) { return l.BlueOverRed() > before.BlueOverRed() * 1.03; }, &now))
            << "before: " << before;
        before = now;
        // Simple lighting: the shadows lifted.
        TypeInto(SliderBox(viewer, CDevelopLightingSubgroupSimple::kSliderShadows), u"40");
        EXPECT_TRUE(Shows(viewer, "lighting", [&](const Look& l) { return l.darks > before.darks + 3; }, &now))
            << "before: " << before;
        before = now;
        // Colour by hue: the green band's saturation.
        TypeInto(SliderBox(viewer, CDevelopHSLColorGroup::kFirstSaturation + kGreenBand), u"50");
        EXPECT_TRUE(Shows(viewer, "colour by hue", [&](const Look& l) { return l.greenChroma > before.greenChroma + 2; }, &now))
            << "before: " << before;
        before = now;
        // Curves: a point at the middle raised to two thirds.
        HWND curve = Shown(viewer, int(CDevelopCurvesGroup::kCurve));
        ASSERT_NE(curve, nullptr);
        RECT curveBox{};
        ASSERT_TRUE(win::GetRemoteWindowRect(curve, &curveBox));
        ASSERT_TRUE(input::MouseClick(curve, POINT{(curveBox.right - curveBox.left) / 2, (curveBox.bottom - curveBox.top) / 3}));
        EXPECT_TRUE(Shows(viewer, "curves", [&](const Look& l) { return l.luma > before.luma + 3; }, &now))
            << "before: " << before;
        EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact(tag + "-tune.png")));

        // Detail: sharpening crisper, noise reduction smoother, in the 1:1 preview.
        SelectTab(viewer, CDevelopPage::kTabDetail);
        constexpr int kPreview = int(CDevelopPreviewGroup::kView);
        // A picture, not the empty view's "no preview" line (its steps about 0.1).
        constexpr double kEmptyPreviewEdges = 0.5;
        ASSERT_TRUE(WaitFor([&] { return (before = ViewLook(viewer, kPreview)).edges > kEmptyPreviewEdges; },
                            kProcessHangGuardMs))
            << "a picture in the 1:1 preview: " << before;
        TypeInto(SliderBox(viewer, CDevelopSharpeningGroup::kSliderAmount), u"60");
        EXPECT_TRUE(Shows(viewer, "sharpening", [&](const Look& l) { return l.edges > before.edges * 1.05; }, &now, kPreview))
            << "before: " << before;
        before = now;
        TypeInto(SliderBox(viewer, CDevelopNoiseReductionGroup::kSliderLuma), u"70");
        EXPECT_TRUE(Shows(viewer, "noise reduction", [&](const Look& l) { return l.edges < before.edges * 0.95; }, &now, kPreview))
            << "before: " << before;
        EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact(tag + "-detail.png")));

        // Geometry: each change redraws the view.
        SelectTab(viewer, CDevelopPage::kTabGeometry);
        const auto changed = [&](const Look& l) {
            return l.width != before.width || l.height != before.height || std::abs(l.luma - before.luma) > 0.5 ||
                   std::abs(l.edges - before.edges) > 0.05;
        };
        ASSERT_TRUE(WaitFor([&] { return (before = ViewLook(viewer)).width > 0; }, kProcessHangGuardMs));
        // Straighten 3 degrees: thirty notches of the wheel over the fine slider (tenths of a degree).
        HWND fine = Shown(viewer, int(CDevelopRotateGroup::kSliderFine));
        ASSERT_NE(fine, nullptr);
        RECT fineBox{};
        ASSERT_TRUE(win::GetRemoteWindowRect(fine, &fineBox));
        // The wheel goes to the focus: a click on the thumb (at the middle for
        // 0) first, the notches once the slider has the focus.
        ASSERT_TRUE(ClickCentre(fine));
        const auto parts = input::ShownRemoteWindows(viewer, [fine](const input::RemoteWindowInfo& w) { return w.parent == fine; });
        ASSERT_TRUE(WaitFor([&] {
            HWND focus = nullptr, active = nullptr;
            return input::RemoteFocus(fine, &focus, &active) &&
                   (focus == fine || std::any_of(parts.begin(), parts.end(), [focus](const auto& w) { return w.hwnd == focus; }));
        }, 20000)) << "the fine slider's focus";
        for (int notch = 0; notch < kStraightenTenths; ++notch)
            ASSERT_TRUE(input::WheelAt(fine, POINT{(fineBox.right - fineBox.left) / 2, (fineBox.bottom - fineBox.top) / 2},
                                       WHEEL_DELTA));
        EXPECT_TRUE(Shows(viewer, "straightening", changed, &now)) << "before: " << before;
        before = now;
        TypeInto(SliderBox(viewer, CDevelopPerspectiveGroup::kSliderVertical), u"20");
        EXPECT_TRUE(Shows(viewer, "perspective", changed, &now)) << "before: " << before;
        before = now;
        // The 3 : 2 ratio ("2 x 3", by its first letter).
        HWND ratios = Shown(viewer, int(CDevelopCropGroup::kListRatios));
        ASSERT_NE(ratios, nullptr);
        ASSERT_TRUE(ClickCentre(ratios));
        ASSERT_TRUE(input::TypeKeys(ratios, u"2"));
        ASSERT_TRUE(input::KeyClick(ratios, VK_RETURN));
        ASSERT_TRUE(WaitFor([&] { return Text(ratios) == "2 x 3"; }, kProcessHangGuardMs)) << Text(ratios);
        // The Geometry tab shows the whole corrected picture under the crop's
        // frame, fitted to the view (as it is again when compared after reopening).
        EXPECT_TRUE(Shows(viewer, "the geometry with its crop", [](const Look&) { return true; }, &now));
        walkedGeometry = ViewPicture(viewer);
        EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact(tag + "-geometry.png")));
    }
    // The settings the walk leaves.
    void ExpectWalked(const CDevelopParams& stored)
    {
        EXPECT_EQ(stored.whiteBalanceActive, 1);
        EXPECT_EQ(stored.whiteBalanceAsShot, 0);
        EXPECT_EQ(stored.whiteBalanceTemperature,
                  CDevelopColorGroup::SliderToTemperature(CDevelopColorGroup::TemperatureToSlider(4000)));
        EXPECT_NEAR(stored.whiteBalanceTemperature, 4000, 40);
        EXPECT_EQ(stored.toneCurvesActive, 1);
        EXPECT_EQ(stored.toneCurves[0].nodeCount, 3);
        EXPECT_EQ(stored.lightingActive, 1);
        EXPECT_EQ(stored.lightingMode, 0);
        EXPECT_DOUBLE_EQ(stored.lightingSimpleShadows, 0.4);
        EXPECT_EQ(stored.advancedHSLActive, 1);
        EXPECT_EQ(stored.advancedHSLSaturationSliders[kGreenBand], CDevelopHSLColorGroup::SliderValue(50));
        EXPECT_EQ(stored.sharpeningActive, 1);
        EXPECT_EQ(stored.sharpeningAmount, 180);
        EXPECT_EQ(stored.noiseReductionActive, 1);
        EXPECT_DOUBLE_EQ(stored.noiseReductionLuma, 0.7);
        EXPECT_EQ(stored.rotationActive, 1);
        EXPECT_DOUBLE_EQ(stored.rotationStraightenAngle, kStraightenTenths / 10.0);
        EXPECT_EQ(stored.perspectiveActive, 1);
        EXPECT_EQ(stored.perspectiveVertical, 20);
        EXPECT_EQ(stored.cropActive, 1);
        // 3 : 2, turned to the picture's orientation (2 : 3 for an upright one).
        EXPECT_EQ(std::max(stored.cropProportionNum, stored.cropProportionDen), 3);
        EXPECT_EQ(std::min(stored.cropProportionNum, stored.cropProportionDen), 2);
    }
    // Back in develop mode every group shows what was left.
    void ExpectShownAsLeft(HWND viewer, const std::string& tag)
    {
        const int temperature = CDevelopColorGroup::TemperatureToSlider(4000);
        EXPECT_TRUE(WaitFor([&] { return BoxValue(SliderBox(viewer, CDevelopColorGroup::kSliderTemperature)) == temperature; },
                            kProcessHangGuardMs));
        EXPECT_EQ(BoxValue(SliderBox(viewer, CDevelopLightingSubgroupSimple::kSliderShadows)), 40);
        EXPECT_EQ(BoxValue(SliderBox(viewer, CDevelopHSLColorGroup::kFirstSaturation + kGreenBand)), 50);
        EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact(tag + "-reopened-tune.png")));
        SelectTab(viewer, CDevelopPage::kTabDetail);
        EXPECT_EQ(BoxValue(SliderBox(viewer, CDevelopSharpeningGroup::kSliderAmount)), 60);
        EXPECT_EQ(BoxValue(SliderBox(viewer, CDevelopNoiseReductionGroup::kSliderLuma)), 70);
        SelectTab(viewer, CDevelopPage::kTabGeometry);
        // The picture as it was left, under its crop frame: its shape, and at
        // one size (the view fits the developed picture on entry, so its zoom
        // differs from the walk's: the larger of the two is averaged down to
        // the other's size) its brightness. The edge steps are not compared:
        // they follow the zoom and the frame's lines (the same picture at two
        // zooms measured 4.6 and 8.7 % apart). That it is straightened once,
        // not twice, the viewer's in-process test checks by exact sizes.
        std::string how;
        EXPECT_TRUE(WaitFor([&] {
            const Rgb now = ViewPicture(viewer);
            if (now.width <= 0 || now.height <= 0 || walkedGeometry.width <= 0 || walkedGeometry.height <= 0)
                return false;
            const int w = std::min(now.width, walkedGeometry.width), h = std::min(now.height, walkedGeometry.height);
            const Look shown = LookOf(picturecompare::Resized(now, w, h));
            const Look left = LookOf(picturecompare::Resized(walkedGeometry, w, h));
            const double was = double(walkedGeometry.width) / walkedGeometry.height;
            std::ostringstream text;
            text << now.width << "x" << now.height << " against " << walkedGeometry.width << "x" << walkedGeometry.height
                 << "; at " << w << "x" << h << ": " << shown << " against " << left;
            how = text.str();
            return std::abs(double(now.width) / now.height - was) < 0.01 * was && std::abs(shown.luma - left.luma) < 1.5;
        }, kProcessHangGuardMs)) << "the geometry as left: " << how;
        EXPECT_EQ(BoxValue(SliderBox(viewer, CDevelopPerspectiveGroup::kSliderVertical)), 20);
        EXPECT_EQ(Text(Shown(viewer, int(CDevelopCropGroup::kListRatios))), "2 x 3");
        EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact(tag + "-reopened-geometry.png")));
        // The other tabs show it cropped at 3 : 2.
        SelectTab(viewer, CDevelopPage::kTabTune);
        Look again;
        EXPECT_TRUE(Shows(viewer, "the 3 : 2 crop", [](const Look& l) {
            const double ratio = double(std::max(l.width, l.height)) / std::max(1, std::min(l.width, l.height));
            return std::abs(ratio - 1.5) < 0.03;
        }, &again));
    }
    std::unique_ptr<CDevelopParams> StoredIn(const std::string& companion)
    {
        auto stored = std::make_unique<CDevelopParams>();
        EXPECT_TRUE(DevelopParamsFromXML(W(Dpp(companion)).c_str(), *stored)) << Dpp(companion);
        return stored;
    }
    static SIZE ImageSize(const std::string& file)
    {
        int w = 0, h = 0;
        std::sscanf(Capture("/usr/bin/exiftool -s3 -ImageSize '" + file + "'").c_str(), "%dx%d", &w, &h);
        return SIZE{w, h};
    }

    // The view's picture once the Geometry tab's groups were set.
    Rgb walkedGeometry;
    static constexpr int kGreenBand = 3;
    static constexpr int kSettleMs = 20000;
    static constexpr int kStraightenTenths = 30;
    // The render the looks are read from, one per test (tests run side by side).
    std::string lookPng = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-look.png";
};

// On the camera raw: leaving stores the walk in the raw's XMP companion
// (read by exiftool) with the developed size its geometry gives the
// decoded raw, writes the developed output at that size's shape and leaves
// the raw as it was; coming back shows every group as it was left.
TEST_F(TheDevelopGroupsInTheProgram, developACameraRawAsSetAndShowItAsLeft)
{
    const std::string raw = Path("pics/IMG_5952.CR2");
    const std::string rawSum = Sha256(raw);
    // The raw's full size as the RAW plug-in decodes it.
    developtest::SensorSource decoded;
    ASSERT_TRUE(decoded.Decode(raw, /*half=*/false)) << decoded.error;
    pid = Launch(program, {raw});
    HWND viewer = ViewerAt(raw);
    ASSERT_NE(viewer, nullptr) << HowItStands(pid);
    ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 2500}));
    ASSERT_NE(EnterDevelopMode(viewer), nullptr) << HowItStands(pid);
    WalkTheGroups(viewer, "raw");
    Leave(viewer);

    const std::string xmp = Path("pics/IMG_5952.xmp");
    ASSERT_TRUE(WaitFor([&] { return Dpp(xmp).find("\"Crop.Active\">1") != std::string::npos; }, kProcessHangGuardMs))
        << Dpp(xmp);
    const auto stored = StoredIn(xmp);
    ExpectWalked(*stored);
    EXPECT_EQ(Sha256(raw), rawSum) << "the camera raw is never written";
    // Stamped with the developed size of its geometry, perspective included.
    int stampedWidth = 0, stampedHeight = 0;
    ASSERT_TRUE(GetCroppedRotatedSize(W(Dpp(xmp)).c_str(), &stampedWidth, &stampedHeight)) << Dpp(xmp);
    const SIZE geometry = CalcDevelopOutputSize(decoded.width, decoded.height, DevelopSizeGeometry, *stored);
    EXPECT_EQ(stampedWidth, geometry.cx);
    EXPECT_EQ(stampedHeight, geometry.cy);
    // The developed output: the settings' developed size, fitted to the display size.
    const std::string developed = Path("pics/[Developed]/IMG_5952.CR2.jpg");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(developed) && ImageSize(developed).cx > 0; }, kProcessHangGuardMs));
    const SIZE out = ImageSize(developed);
    const SIZE expected = CalcDevelopOutputSize(decoded.width, decoded.height, DevelopSizeStandard, *stored);
    const double scale = double(std::max(out.cx, out.cy)) / double(std::max(expected.cx, expected.cy));
    EXPECT_NEAR(out.cx, expected.cx * scale, 1.0) << expected.cx << "x" << expected.cy << " fitted, got " << out.cx << "x" << out.cy;
    EXPECT_NEAR(out.cy, expected.cy * scale, 1.0) << expected.cx << "x" << expected.cy << " fitted, got " << out.cx << "x" << out.cy;

    ASSERT_NE(EnterDevelopMode(viewer), nullptr);
    ExpectShownAsLeft(viewer, "raw");
    Leave(viewer);
}

// On camera JPEGs (goexif's phone picture turned by its EXIF orientation,
// the Canon's own): the settings stay with the kept original, the
// developed picture of the settings' developed size takes the file's
// place; coming back shows every group as left.
TEST_F(TheDevelopGroupsInTheProgram, developCameraJpegsAsSetAndShowThemAsLeft)
{
    const std::vector<std::string> names = {"has-lens-info.jpg", "canon.jpg"};
    std::vector<std::string> files;
    for (const std::string& name : names)
        files.push_back(Path("pics/" + name));
    pid = Launch(program, files);
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        const std::string& jpeg = files[i];
        const std::string sum = Sha256(jpeg);
        const SIZE shown = [&] {
            // The picture upright, as shown.
            int w = 0, h = 0;
            std::sscanf(Capture("/usr/bin/convert '" + jpeg + "' -auto-orient -format '%wx%h' info:").c_str(), "%dx%d", &w, &h);
            return SIZE{w, h};
        }();
        HWND viewer = ViewerAt(jpeg);
        ASSERT_NE(viewer, nullptr) << HowItStands(pid);
        ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 2500}));
        ASSERT_NE(EnterDevelopMode(viewer), nullptr) << HowItStands(pid);
        WalkTheGroups(viewer, "jpeg-" + std::to_string(i));
        Leave(viewer);
        const std::string kept = Path("pics/[Originals]/" + names[i]);
        ASSERT_TRUE(WaitFor([&] { return fs::exists(kept) && Sha256(jpeg) != sum; }, kProcessHangGuardMs))
            << "the developed output in the file's place";
        EXPECT_EQ(Sha256(kept), sum) << "the kept original is the file as it was";
        const auto stored = StoredIn(kept + ".xmp");
        ExpectWalked(*stored);
        const SIZE expected = CalcDevelopOutputSize(shown.cx, shown.cy, DevelopSizeStandard, *stored);
        int w = 0, h = 0;
        std::sscanf(Capture("/usr/bin/convert '" + jpeg + "' -auto-orient -format '%wx%h' info:").c_str(), "%dx%d", &w, &h);
        EXPECT_EQ(w, expected.cx) << "upright " << w << "x" << h;
        EXPECT_EQ(h, expected.cy) << "upright " << w << "x" << h;

        ASSERT_NE(EnterDevelopMode(viewer), nullptr);
        ExpectShownAsLeft(viewer, "jpeg-" + std::to_string(i));
        Leave(viewer);
        if (i + 1 < files.size())
        {
            ASSERT_TRUE(input::KeyClick(viewer, VK_RIGHT));
        }
    }
}
} // namespace develop_program_test

namespace develop_program_test
{
// The viewer's Copy Develop Settings (21953) on a camera JPEG developed at
// +1 EV, every area ticked in its dialog, and Paste Develop Settings (21981)
// on the next JPEG: exiftool reads the pasted exposure from that picture's
// companion in "[Originals]", and the picture is the file as it was.
TEST_F(TheDevelopWorkspace, copiesAJpegsSettingsInTheViewerAndPastesThemOnAnother)
{
    const std::string first = Path("pics/f1-exif.jpg"), second = Path("pics/has-lens-info.jpg");
    const std::string secondSum = Sha256(second);
    pid = Launch(program, {first, second});
    HWND viewer = ViewerAt(first);
    ASSERT_NE(viewer, nullptr) << HowItStands(pid);
    ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 1000}));
    HWND box = EnterDevelopMode(viewer);
    ASSERT_NE(box, nullptr) << HowItStands(pid);
    TypeInto(box, u"100");
    Leave(viewer);
    const std::string firstCompanion = Path("pics/[Originals]/f1-exif.jpg.xmp");
    ASSERT_TRUE(WaitFor([&] { return Dpp(firstCompanion).find("\"Exposure.Exposure\">1.000000") != std::string::npos; },
                        kProcessHangGuardMs))
        << Dpp(firstCompanion);

    // Copy: the areas dialog, every area, OK.
    constexpr UINT kCopySettings = 21953, kPasteSettings = 21981;
    ASSERT_TRUE(PostMessageW(viewer, WM_COMMAND, kCopySettings, 0));
    const auto dialog = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.text == u"Copy Develop Settings"; }, kProcessHangGuardMs);
    ASSERT_NE(dialog.hwnd, nullptr) << "the copy dialog";
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("copy-settings.png")));
    ASSERT_TRUE(ClickCentre(win::GetRemoteDlgItem(dialog.hwnd, int(CDevelopSettingsDlgBase::kSelectAll))));
    ASSERT_TRUE(ClickCentre(win::GetRemoteDlgItem(dialog.hwnd, IDOK)));
    ASSERT_TRUE(WaitFor(
        [&] {
            return input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) {
                       return w.text == u"Copy Develop Settings";
                   }).empty();
        },
        kProcessHangGuardMs));

    // The next picture takes them.
    ASSERT_TRUE(input::KeyClick(viewer, VK_RIGHT));
    viewer = ViewerAt(second);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(PostMessageW(viewer, WM_COMMAND, kPasteSettings, 0));
    const std::string companion = Path("pics/[Originals]/has-lens-info.jpg.xmp");
    const auto lumio = [&] { return Capture("/usr/bin/exiftool -XMP-lumio:all '" + companion + "' 2>/dev/null"); };
    ASSERT_TRUE(WaitFor([&] { return lumio().find("\"Exposure.Exposure\">1.000000") != std::string::npos; },
                        kProcessHangGuardMs))
        << lumio() << Capture("ls -la '" + Path("pics") + "' '" + Path("pics") + "/'*/");
    // A paste stores settings; the picture itself stays as it was.
    EXPECT_EQ(Sha256(second), secondSum);
}

// File > Save (Ctrl+S) in develop mode on a camera JPEG at +1 EV: the
// developed picture is written over the file (brighter, the size it shows
// at, as ImageMagick reads it), the file as it was is kept in "[Originals]", and
// develop mode goes on with the +1 EV.
TEST_F(TheDevelopWorkspace, savesTheDevelopedJpegWithFileSaveKeepingItsOriginal)
{
    const std::string jpeg = Path("pics/has-lens-info.jpg");
    const std::string before = Sha256(jpeg);
    const double meanBefore = MeanGrey(jpeg);
    // Shown upright: the saved picture is written upright.
    const std::string sizeBefore = UprightSize(jpeg);
    HWND box = nullptr;
    const HWND viewer = DevelopAtPlusOne(jpeg, &box);
    ASSERT_NE(viewer, nullptr);

    // File > Save by its key, as a person does: develop mode saves what it developed.
    ASSERT_TRUE(input::KeyClick(box, u'S', input::kControl));
    const std::string kept = Path("pics/[Originals]/has-lens-info.jpg");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(kept) && Sha256(jpeg) != before; }, kProcessHangGuardMs))
        << "the developed picture over the file; journal: " << Capture("tail -12 '" + root + "/journal.txt'")
        << Capture("ls -la '" + Path("pics") + "' '" + Path("pics") + "/'*/");
    // The write has ended once the file reads whole.
    ASSERT_TRUE(WaitFor([&] { return UprightSize(jpeg) == sizeBefore; }, kProcessHangGuardMs)) << UprightSize(jpeg);
    EXPECT_EQ(Sha256(kept), before) << "the kept original is the file as it was";
    EXPECT_GT(MeanGrey(jpeg), meanBefore + 0.03) << "+1 EV brighter: " << meanBefore << " -> " << MeanGrey(jpeg);
    EXPECT_TRUE(win::RenderRemoteWindow(viewer, Artifact("saved-plus-one.png")));
    ExpectStillAtPlusOne(viewer, box);
}

// File > Save As (Ctrl+Shift+S) in develop mode on a camera JPEG at +1 EV:
// the save dialog asks for a name; the developed picture is written there
// (brighter, upright at the size it shows at), the file itself stays as it
// was with no original kept, and develop mode goes on with the +1 EV.
TEST_F(TheDevelopWorkspace, savesTheDevelopedJpegUnderTheNameSaveAsAsksLeavingTheFileAlone)
{
    const std::string jpeg = Path("pics/has-lens-info.jpg"), copy = Path("pics/developed copy.jpg");
    const std::string before = Sha256(jpeg);
    const std::string sizeBefore = UprightSize(jpeg);
    HWND box = nullptr;
    const HWND viewer = DevelopAtPlusOne(jpeg, &box);
    ASSERT_NE(viewer, nullptr);

    ASSERT_TRUE(input::KeyClick(box, u'S', input::kControl | input::kShift));
    const input::RemoteWindowInfo dialog = input::WaitForRemoteWindow(
        viewer, [](const input::RemoteWindowInfo& w) { return w.text == u"Save Picture As" && !w.parent && w.visible; },
        kProcessHangGuardMs);
    ASSERT_NE(dialog.hwnd, nullptr) << "the save dialog asks for a name; journal: "
                                    << Capture("tail -12 '" + root + "/journal.txt'");
    EXPECT_EQ(Sha256(jpeg), before) << "nothing written before the name is given";
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("save-as-dialog.png")));
    const HWND name = win::GetRemoteDlgItem(dialog.hwnd, edt1);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(input::TypeKeys(name, W(copy)));
    const auto nameText = [&] {
        WCHAR text[512] = {};
        GetWindowTextW(name, text, 512);
        return N(text);
    };
    ASSERT_TRUE(WaitFor([&] { return nameText() == copy; }, kProcessHangGuardMs)) << nameText();
    ASSERT_TRUE(ClickCentre(win::GetRemoteDlgItem(dialog.hwnd, IDOK)));

    // Written once the dialog is gone and the file reads whole.
    ASSERT_TRUE(WaitFor(
        [&] {
            return input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) {
                       return w.text == u"Save Picture As" && !w.parent;
                   }).empty() &&
                   UprightSize(copy) == sizeBefore;
        },
        kProcessHangGuardMs))
        << UprightSize(copy) << Capture("ls -la '" + Path("pics") + "'");
    EXPECT_GT(MeanGrey(copy), MeanGrey(jpeg) + 0.03) << "+1 EV brighter";
    EXPECT_EQ(Sha256(jpeg), before) << "the file itself is left alone";
    EXPECT_FALSE(fs::exists(Path("pics/[Originals]/has-lens-info.jpg"))) << "nothing of it replaced, so nothing kept";
    ExpectStillAtPlusOne(viewer, box);
}

// The develop page's Store on the camera raw at +1 EV: the settings are in
// its companion at once (exiftool reads them) while develop mode goes on;
// the raw itself is never written.
TEST_F(TheDevelopWorkspace, storesTheSettingsWithTheRawFromThePagesStoreButtonStayingInDevelopMode)
{
    const std::string raw = Path("pics/IMG_5952.CR2"), companion = Path("pics/IMG_5952.xmp");
    const std::string rawSum = Sha256(raw);
    HWND box = nullptr;
    const HWND viewer = DevelopAtPlusOne(raw, &box);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(!fs::exists(companion) || Dpp(companion).find("\"Exposure.Exposure\">1.000000") == std::string::npos)
        << "nothing stored yet";

    const auto strip = input::ShownRemoteWindows(
        viewer, [](const input::RemoteWindowInfo& w) { return w.id == int(CDevelopPage::kTabStrip); });
    ASSERT_EQ(strip.size(), 1u);
    const HWND store = Shown(viewer, int(CDevelopPage::kBtnAction), strip.front().parent);
    ASSERT_NE(store, nullptr) << "the page's Store";
    ASSERT_TRUE(ClickCentre(store));
    ASSERT_TRUE(WaitFor([&] { return Dpp(companion).find("\"Exposure.Exposure\">1.000000") != std::string::npos; },
                        kProcessHangGuardMs))
        << Dpp(companion) << Capture("ls -la '" + Path("pics") + "'");
    ExpectStillAtPlusOne(viewer, box);
    EXPECT_EQ(Sha256(raw), rawSum) << "the camera raw is never written";
}

// Develop mode on goexif's camera JPEGs tagged with each EXIF orientation
// 1 to 8 (a 40 x 80 "F"): its main view shows each one upright at its own
// size, as ImageMagick's -auto-orient gives it.
TEST_F(TheDevelopWorkspace, showsEachExifOrientationUprightInItsMainView)
{
    std::vector<std::string> files;
    for (int orientation = 1; orientation <= 8; ++orientation)
    {
        const std::string name = "f" + std::to_string(orientation) + "-exif.jpg";
        if (!fs::exists(Path("pics/") + name))
            fs::copy_file(std::string(kSamples) + name, Path("pics/") + name);
        files.push_back(Path("pics/") + name);
    }
    pid = Launch(program, files);
    for (size_t i = 0; i < files.size(); ++i)
    {
        const std::string name = fs::path(files[i]).filename().string();
        SCOPED_TRACE(name);
        HWND viewer = ViewerAt(files[i]);
        ASSERT_NE(viewer, nullptr) << HowItStands(pid);
        if (i == 0)
            ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 1000}));
        ASSERT_NE(EnterDevelopMode(viewer), nullptr) << HowItStands(pid);
        const picturecompare::Rgb expected =
            picturecompare::ReadPpm("/usr/bin/convert '" + files[i] + "' -auto-orient -strip ppm:-");
        ASSERT_GT(expected.width, 0);
        const HWND pane = Shown(viewer, int(kViewTabManagerId));
        std::vector<input::RemoteWindowInfo> views;
        ASSERT_TRUE(WaitFor(
            [&] {
                views = input::ShownRemoteWindows(viewer, [pane](const input::RemoteWindowInfo& w) {
                    return pane && w.parent == pane && w.text == u"LayerView";
                });
                return views.size() == 1;
            },
            kProcessHangGuardMs));
        RECT outer{};
        ASSERT_TRUE(win::GetRemoteWindowRect(viewer, &outer));
        const RECT& c = views.front().client;
        const int vw = c.right - c.left, vh = c.bottom - c.top;
        const std::string png = Artifact("orientation-" + name + ".png");
        // The picture centred in the view at 100 %, once it is drawn so.
        double best = 0;
        WaitFor(
            [&] {
                if (!win::RenderRemoteWindow(viewer, png))
                    return false;
                const picturecompare::Rgb frame = picturecompare::FromRender(win::test::LoadPng(png));
                best = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int left = c.left - outer.left + (vw - expected.width) / 2 + dx,
                                  top = c.top - outer.top + (vh - expected.height) / 2 + dy;
                        best = std::max(best, picturecompare::Psnr(picturecompare::Crop(frame, RECT{left, top,
                                                                                                    left + expected.width,
                                                                                                    top + expected.height}),
                                                                   expected));
                    }
                return best > 30;
            },
            kProcessHangGuardMs / 6);
        EXPECT_GT(best, 30) << "shown as -auto-orient turns it (see " << png << ")";
        Leave(viewer);
        if (i + 1 < files.size())
            ASSERT_TRUE(input::KeyClick(viewer, VK_RIGHT));
    }
}
} // namespace develop_program_test

namespace develop_program_test
{
// The develop strip's context menu on two pictures picked together (a
// click, then Ctrl and a click): its Apply Preset > "Brighter" (a global
// preset) stores +1 EV for both, the camera raw's in its XMP companion and
// the JPEG's with its kept original, as exiftool reads them; neither file
// itself is written.
TEST_F(TheDevelopWorkspace, appliesAGlobalPresetFromTheStripToTwoPicturesPickedTogether)
{
    SetText(HKEY_CURRENT_USER, (std::u16string(kGlobalDevelopPresetsKey) + u"\\Brighter").c_str(), u"",
            u"<command><name>Develop</name><parameters><int id=\"Exposure.Active\">1</int>"
            u"<float id=\"Exposure.Exposure\">1.000000</float></parameters></command>");
    const std::string raw = Path("pics/IMG_5952.CR2"), jpeg = Path("pics/has-lens-info.jpg");
    const std::string rawSum = Sha256(raw), jpegSum = Sha256(jpeg);
    pid = Launch(program, {raw, jpeg});
    const HWND viewer = ViewerAt(raw);
    ASSERT_NE(viewer, nullptr) << HowItStands(pid);
    ASSERT_TRUE(win::MoveRemoteWindow(viewer, RECT{0, 0, 1600, 1000}));
    ASSERT_NE(EnterDevelopMode(viewer), nullptr) << HowItStands(pid);
    const auto strips = input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) {
        return w.id == int(CViewerThumbnailListWrapper::kStripId) && w.visible;
    });
    ASSERT_EQ(strips.size(), 1u) << "the develop strip";
    const HWND strip = strips.front().hwnd;
    RECT box{};
    ASSERT_TRUE(win::GetRemoteWindowRect(strip, &box));
    // The strip's 60-pixel cells from the left, the raw first.
    const int middle = (box.bottom - box.top) / 2;
    const POINT first{40, middle}, second{40 + kStripCellPitch, middle};
    ASSERT_TRUE(input::MouseClick(strip, first));
    ASSERT_TRUE(input::MouseClick(strip, second, win::test::Button::Left, input::kControl));
    // The right button on the picture on show: the menu for both, the viewer staying where it is.
    ASSERT_TRUE(input::MouseClick(strip, first, win::test::Button::Right));
    const auto menus = [&] {
        return input::ShownRemoteWindows(viewer, [](const input::RemoteWindowInfo& w) {
            return w.className == u"#32768" && w.visible;
        });
    };
    ASSERT_TRUE(WaitFor([&] { return menus().size() == 1; }, kProcessHangGuardMs)) << "no context menu";
    const HWND menu = menus().front().hwnd;
    EXPECT_TRUE(win::RenderRemoteWindow(menu, Artifact("strip-menu-two.png")));
    // Apply Preset, its last item, clicked: its sub-menu opens; its first preset clicked.
    RECT menuBox{};
    ASSERT_TRUE(win::GetRemoteWindowRect(menu, &menuBox));
    // Again should the menu not have taken the click yet.
    bool opened = false;
    for (int attempt = 0; attempt < 10 && !opened; ++attempt)
    {
        ASSERT_TRUE(input::MouseClick(menu, POINT{(menuBox.right - menuBox.left) / 2, menuBox.bottom - menuBox.top - 12}));
        opened = WaitFor([&] { return menus().size() == 2; }, 3000);
    }
    ASSERT_TRUE(opened) << "the presets sub-menu";
    HWND presets = nullptr;
    for (const auto& w : menus())
        if (w.hwnd != menu)
            presets = w.hwnd;
    ASSERT_NE(presets, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(presets, Artifact("strip-presets-two.png")));
    bool chosen = false;
    for (int attempt = 0; attempt < 10 && !chosen && menus().size() == 2; ++attempt)
    {
        ASSERT_TRUE(input::MouseClick(presets, POINT{30, 10}));
        chosen = WaitFor([&] { return menus().empty(); }, 3000);
    }
    ASSERT_TRUE(chosen || WaitFor([&] { return menus().empty(); }, kProcessHangGuardMs)) << "the preset taken";
    const std::string rawCompanion = Path("pics/IMG_5952.xmp"), jpegCompanion = Path("pics/[Originals]/has-lens-info.jpg.xmp");
    const auto brighter = [&](const std::string& companion) {
        return fs::exists(companion) && Dpp(companion).find("\"Exposure.Exposure\">1.000000") != std::string::npos;
    };
    EXPECT_TRUE(WaitFor([&] { return brighter(rawCompanion) && brighter(jpegCompanion); }, kProcessHangGuardMs))
        << "raw: " << (fs::exists(rawCompanion) ? Dpp(rawCompanion) : "none")
        << "; jpeg: " << (fs::exists(jpegCompanion) ? Dpp(jpegCompanion) : "none")
        << Capture("ls -la '" + Path("pics") + "' '" + Path("pics") + "/'*/");
    EXPECT_EQ(Sha256(raw), rawSum);
    EXPECT_EQ(Sha256(jpeg), jpegSum) << "a preset stores settings; the picture stays as it was";
}
} // namespace develop_program_test
