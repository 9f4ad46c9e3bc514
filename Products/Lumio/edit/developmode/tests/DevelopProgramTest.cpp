// Develop mode in the real Lumio12, started offscreen with a registry and
// XDG folders of its own, on the camera raw of rawtran-doc and two goexif
// camera JPEGs: command 10556 turns the viewer into the develop workspace
// with the develop page in its edit panel; exposure +1 EV is typed into the
// exposure slider's box; leaving stores the settings (the raw's in its XMP
// companion, read by exiftool; the JPEG's with its kept original) and
// writes the developed output, the originals untouched; coming back to the
// raw shows +1 EV, and the page's Revert brings a JPEG's starting settings back. The
// frame is rendered to test-artifacts/develop-program-*.png.
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Products/Lumio/app/ModeBar.h"
#include "Products/Lumio/edit/developmode/DevelopExposureGroup.h"
#include "Products/Lumio/edit/developmode/DevelopPage.h"

#include "Common/ui/FancySlider.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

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
        // Typed after the 0 the box shows at the defaults.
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
    std::string Dpp(const std::string& file) { return Capture("/usr/bin/exiftool -s3 -XMP-lumio:Dpp '" + file + "'"); }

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
