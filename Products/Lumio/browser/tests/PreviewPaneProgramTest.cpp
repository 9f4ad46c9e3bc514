// The real Lumio12, started offscreen on a folder of everyday pictures (a
// camera JPEG under each EXIF orientation, a PNG with transparency, a large
// TIFF), shows in its preview pane the picture the user moves the list's
// focus to, fitted into the pane as ImageMagick scales it (upright by its
// orientation); a double click on the preview opens that picture in the viewer.
// A file whose decoder makes a view of its own shows in that view instead.
#include "Products/Lumio/app/tests/PictureCompare.h"
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

namespace preview_pane_program_test
{
using namespace shelltest;
using namespace picturecompare;
namespace input = win::test::input;

const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";
const std::string kFlowerAlpha = "/usr/share/libjxl-testdata/jxl/flower/flower_alpha.png";
constexpr int kPreviewPane = 2006;
constexpr int kPreviewControl = 101;
constexpr int kPreviewPicture = 1;
// The middle of the list's first cell (client coordinates of the list).
constexpr POINT kFirstCell{56, 48};
// The preview against ImageMagick's scaling of the same picture to its size,
// measured once the preview's decode of that picture has ended: the right
// picture the right way up, as sharp as ImageMagick's (measured about 37 dB
// for the camera JPEGs and the large TIFF, 38 for the PNG; the same picture
// turned or mirrored about 11 dB).
constexpr double kFitPsnr = 35.0;

class PreviewPaneProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("pics"));
        Set("LUMIO_TEST_HOOKS", "1");
    }
    std::string Artifact(const std::string& name) const
    {
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }
    bool ListShown() const
    {
        for (const std::string& line : FileJournal())
            if (line.rfind("browser list shown", 0) == 0)
                return true;
        return false;
    }
    std::string JournalText() const
    {
        std::string all;
        for (const std::string& line : FileJournal())
            all += line + "\n";
        return all;
    }
    HWND Start(pid_t& pid)
    {
        pid = Launch(program, {Path("pics")});
        HWND window = nullptr;
        EXPECT_TRUE(WaitFor(
            [&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid); },
            kProcessHangGuardMs));
        return window;
    }
    void Kill(pid_t first)
    {
        EXPECT_EQ(ExitFromTray(first), 0);
    }
    // The preview's picture window, once the pane made it.
    static HWND PreviewPicture(HWND window)
    {
        const HWND pane = win::GetRemoteDlgItem(window, kPreviewPane);
        const HWND control = pane ? win::GetRemoteDlgItem(pane, kPreviewControl) : nullptr;
        return control ? win::GetRemoteDlgItem(control, kPreviewPicture) : nullptr;
    }
    // How closely the preview shows `file` (ImageMagick's scaling to the
    // preview picture's size, turned upright, `flatten` laid over the
    // picture's own colours); also the picture window's size.
    double PreviewMatch(HWND window, const std::string& file, const std::string& png, SIZE& size) const
    {
        const HWND picture = PreviewPicture(window);
        RECT r{};
        if (!picture || !win::GetRemoteWindowRect(picture, &r) || r.right - r.left < 50 || r.bottom - r.top < 50 ||
            !win::RenderRemoteWindow(picture, png))
            return 0;
        size = SIZE{r.right - r.left, r.bottom - r.top};
        const Rgb shot = FromRender(win::test::LoadPng(png));
        const Rgb expected = ReadPpm("/usr/bin/convert '" + file + "' -auto-orient -alpha off -resize " +
                                     std::to_string(size.cx) + "x" + std::to_string(size.cy) + "! ppm:-");
        return Psnr(shot, expected);
    }
    std::string program;
};

// Every picture the focus moves to (Right from the first) shows fitted in the
// preview as ImageMagick scales it; the camera JPEG upright whatever its
// orientation says (taller than wide for 5 to 8).
TEST_F(PreviewPaneProgram, showsThePictureTheFocusMovesToFittedAndUpright)
{
    struct Case
    {
        std::string name;
        int orientation; // 0: not a camera JPEG
    };
    std::vector<Case> cases;
    for (int orientation = 1; orientation <= 8; ++orientation)
        cases.push_back({"camera " + std::to_string(orientation) + ".jpg", orientation});
    cases.push_back({"flower with transparency.png", 0});
    cases.push_back({"large flower.tif", 0});
    for (const Case& c : cases)
    {
        const std::string to = Path("pics/") + c.name;
        if (c.orientation)
        {
            fs::copy_file(kFlower, to);
            ASSERT_EQ(std::system(("exiftool -q -overwrite_original -n -Orientation=" + std::to_string(c.orientation) +
                                   " '" + to + "'")
                                      .c_str()),
                      0);
        }
        else if (c.name.ends_with(".png"))
            fs::copy_file(kFlowerAlpha, to);
        else
            ASSERT_EQ(std::system(("/usr/bin/convert '" + kFlower + "' -resize 200% -compress lzw '" + to + "'").c_str()),
                      0);
    }
    pid_t pid = -1;
    const HWND window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = win::GetRemoteChildOfClass(window, u"VorGroupingList")) != nullptr; },
                        kProcessHangGuardMs));
    // The list's first screen painted with its pictures, before any click.
    EXPECT_TRUE(WaitFor([&] { return ListShown(); }, kProcessHangGuardMs)) << JournalText();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // The focus moved (a click on the first cell, then Right), the
        // preview's decode of that picture ends with its page finished (the
        // first, focused from the start, may have shown before the click).
        const std::string file = Path("pics/") + cases[i].name;
        const size_t before = i == 0 ? 0 : FileJournal().size();
        if (i == 0)
            ASSERT_TRUE(input::MouseClick(list, kFirstCell));
        else
            ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
        EXPECT_TRUE(WaitFor(
            [&] {
                const std::vector<std::string> lines = FileJournal();
                return std::find(lines.begin() + long(std::min(before, lines.size())), lines.end(),
                                 "browser preview decoded 1 " + file) != lines.end();
            },
            kProcessHangGuardMs))
            << cases[i].name << "\n" << JournalText();
        // Read back from the test's own folder (copies of the test may run side by side), kept to be looked at.
        const std::string png = Path("preview-" + std::to_string(i) + ".png");
        SIZE size{};
        const double psnr = PreviewMatch(window, file, png, size);
        std::error_code kept;
        fs::copy_file(png, Artifact("browser-preview-program-" + std::to_string(i) + ".png"),
                      fs::copy_options::overwrite_existing, kept);
        std::printf("%s: %.1f dB at %ld x %ld\n", cases[i].name.c_str(), psnr, long(size.cx), long(size.cy));
        EXPECT_GE(psnr, kFitPsnr) << cases[i].name << " at " << size.cx << " x " << size.cy;
        if (cases[i].orientation >= 5)
            EXPECT_GT(size.cy, size.cx) << cases[i].name;
        else
            EXPECT_GT(size.cx, size.cy) << cases[i].name;
    }
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-preview-program-frame.png")));

    // A double click on the preview: the viewer shows that picture.
    const HWND picture = PreviewPicture(window);
    RECT r{};
    ASSERT_TRUE(picture && win::GetRemoteWindowRect(picture, &r));
    ASSERT_TRUE(input::MouseDoubleClick(picture, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    HWND viewer = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
            return (viewer = FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + Path("pics/") + cases.back().name).c_str())) !=
                   nullptr;
        },
        kProcessHangGuardMs))
        << JournalText();
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// A clip (the tests' clip decoder, "ID_Clip.lpx", beside the program's
// plug-ins) shows in the preview in its decoder's own view, which fills the
// preview control and paints green; the picture after it (Right) shows as a
// picture again and the clip's view goes.
TEST_F(PreviewPaneProgram, showsAClipInItsDecodersOwnViewInPlaceOfThePicture)
{
    fs::copy_file(LUMIO_CLIP_PLUGIN, program.substr(0, program.find_last_of('/')) + "/PlugIns/ID_Clip.lpx");
    std::ofstream(Path("pics/a clip.tclip"), std::ios::binary) << "LCLP-a clip of the tests";
    const std::string picture = Path("pics/b flower.jpg");
    fs::copy_file(kFlower, picture);
    pid_t pid = -1;
    const HWND window = Start(pid);
    ASSERT_NE(window, nullptr) << JournalText();
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = win::GetRemoteChildOfClass(window, u"VorGroupingList")) != nullptr; },
                        kProcessHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return ListShown(); }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    HWND control = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            const HWND pane = win::GetRemoteDlgItem(window, kPreviewPane);
            return (control = pane ? win::GetRemoteDlgItem(pane, kPreviewControl) : nullptr) != nullptr;
        },
        kProcessHangGuardMs));
    HWND view = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (view = win::GetRemoteChildOfClass(control, u"ClipViewWindow")) != nullptr; },
                        kProcessHangGuardMs))
        << JournalText();
    RECT shown{}, room{};
    ASSERT_TRUE(win::GetRemoteWindowRect(view, &shown));
    ASSERT_TRUE(win::GetRemoteWindowRect(control, &room));
    EXPECT_TRUE(EqualRect(&shown, &room)) << "the clip's view fills the preview";
    const std::string png = Artifact("browser-preview-program-clip.png");
    EXPECT_TRUE(WaitFor([&] {
        if (!win::RenderRemoteWindow(control, png))
            return false;
        const Rgb frame = FromRender(win::test::LoadPng(png));
        const int x = (room.right - room.left) / 2, y = (room.bottom - room.top) / 2;
        if (frame.width <= x || frame.height <= y)
            return false;
        const uint8_t* at = frame.At(x, y);
        return at[0] == 20 && at[1] == 180 && at[2] == 60;
    }, kProcessHangGuardMs)) << "the clip's view painted in the preview";
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-preview-program-clip-frame.png")));

    const size_t before = FileJournal().size();
    ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::vector<std::string> lines = FileJournal();
            return std::find(lines.begin() + long(std::min(before, lines.size())), lines.end(),
                             "browser preview decoded 1 " + picture) != lines.end();
        },
        kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(WaitFor([&] { return win::GetRemoteChildOfClass(control, u"ClipViewWindow") == nullptr; },
                        kProcessHangGuardMs));
    SIZE size{};
    EXPECT_GE(PreviewMatch(window, picture, Path("preview-after-clip.png"), size), kFitPsnr);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace preview_pane_program_test
