// The built LumioGL12 used as a person uses it, in a program folder, registry
// and XDG folders of the test's own: a background colour chosen in its
// options shows at once, and a picture turned and saved over its file is
// turned without decoding (as jpegtran turns it), keeps its EXIF and shows
// its new size. Everything is done by real key and mouse input (the input
// harness, through the program's test hooks): the menu bar's popups opened
// by Alt and their letters, items picked by theirs.
#include "GlanceTestSupport.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestChildProcess.h"
#include "Products/Glance/GlanceApp.h"
#include "Products/Glance/GlanceOptions.h"
#include "Products/Glance/PView.h"

#include <sys/stat.h>

#include <functional>

namespace in_use_test {

using namespace glancetest;
namespace input = win::test::input;

namespace
{
constexpr DWORD kHangGuardMs = 120000; // only a program that hangs meets it
constexpr int kShowedAPicture = 1; // the exit code of a viewer that showed its picture

class InUse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpProcess();
        root = std::string(LUMIO_BINARY_DIR) + "/glance-in-use-XXXXXX";
        ASSERT_NE(::mkdtemp(root.data()), nullptr);
        for (const char* folder : {"program/1033", "program/PlugIns", "inst", "reg", "config", "data", "pictures",
                                   "artifacts"})
            fs::create_directories(root + "/" + folder);
        const std::string bin = std::string(LUMIO_BINARY_DIR) + "/bin/";
        fs::create_hard_link(bin + "LumioGL12", root + "/program/LumioGL12");
        fs::copy_file(bin + "1033/LumioGL12.lrs", root + "/program/1033/LumioGL12.lrs");
        fs::create_symlink(bin + "PlugIns/IDE_VorStd.lpx", root + "/program/PlugIns/IDE_VorStd.lpx");
        for (const char* name : {"LUMIO_REGISTRY_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LUMIO_TEST_HOOKS"})
        {
            const char* old = std::getenv(name);
            saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        ::setenv("LUMIO_REGISTRY_DIR", (root + "/reg").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("LUMIO_TEST_HOOKS", "1", 1);
        win32::CloseRegistryHives();
        // The main program's folder: empty (nothing is handed over here).
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems\\Lumio\\120", 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::u16string inst = W(root + "/inst/");
        RegSetValueExW(key, u"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(inst.c_str()),
                       static_cast<DWORD>((inst.size() + 1) * 2));
        RegCloseKey(key);
        win32::CloseRegistryHives();
    }
    void TearDown() override
    {
        if (pid > 0 && win::test::ProgramRunning(pid))
            win::test::WaitForProgram(pid, 0);
        win32::CloseRegistryHives();
        for (const auto& [name, value] : saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        win32::CloseRegistryHives();
        std::error_code e;
        fs::remove_all(root, e);
    }
    // Starts the viewer on the picture and waits until it shows it.
    HWND Show(const std::string& picture)
    {
        pid = win::test::SpawnProgram(root + "/program/LumioGL12", {picture});
        EXPECT_GT(pid, 0);
        HWND frame = nullptr;
        const std::string name = picture.substr(picture.find_last_of('/') + 1);
        EXPECT_TRUE(win::test::PumpUntil(
            [&] {
                frame = FindWindowW(GLANCE_FRAME_CLASS, nullptr);
                return frame && Title(frame).rfind(name, 0) == 0;
            },
            kHangGuardMs))
            << "the viewer did not show " << picture;
        return frame;
    }
    static std::string Title(HWND window)
    {
        WCHAR text[512] = {};
        GetWindowTextW(window, text, 512);
        return N(text);
    }
    static void Click(HWND control)
    {
        RECT r{};
        ASSERT_TRUE(win::GetRemoteWindowRect(control, &r));
        ASSERT_TRUE(input::MouseClick(control, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    }
    // An item of the menu bar: Alt with the popup's letter, then the item's letter.
    static void MenuItem(HWND frame, int popupKey, char16_t itemLetter)
    {
        ASSERT_TRUE(input::KeyClick(frame, popupKey, input::kAlt));
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            frame, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        ASSERT_NE(menu.hwnd, nullptr) << "the menu opens";
        ASSERT_TRUE(input::TypeKeys(menu.hwnd, std::u16string(1, itemLetter)));
    }
    static LRESULT Ask(HWND window, UINT message)
    {
        DWORD_PTR result = 0;
        EXPECT_TRUE(SendMessageTimeoutW(window, message, 0, 0, SMTO_NORMAL, kHangGuardMs, &result));
        return static_cast<LRESULT>(result);
    }
    HWND Await(const char16_t* title)
    {
        HWND found = nullptr;
        EXPECT_TRUE(win::test::PumpUntil([&] { return (found = FindWindowW(nullptr, title)) != nullptr; }, kHangGuardMs))
            << N(title);
        return found;
    }
    // The frame as drawn now.
    win::test::Image Render(HWND frame)
    {
        const std::string png = root + "/artifacts/frame.png";
        EXPECT_TRUE(win::RenderRemoteWindow(frame, png));
        return win::test::LoadPng(png);
    }
    void Close(HWND frame)
    {
        PostMessageW(frame, WM_CLOSE, 0, 0);
        EXPECT_EQ(win::test::WaitForProgram(pid, kHangGuardMs), kShowedAPicture);
        pid = -1;
    }
    std::string root;
    pid_t pid = -1;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

std::string Exif(const std::string& file)
{
    return Capture("exiftool -s -s -EXIF:all -x ExifImageWidth -x ExifImageHeight '" + file + "'");
}
} // namespace

// The options' own colour, chosen in the dialog, fills the window's
// background as soon as OK is pressed.
TEST_F(InUse, aBackgroundColourChosenInTheOptionsShowsAtOnce)
{
    // A small picture, centred with background all round it.
    fs::copy_file(PngSuite("g04n2c08.png"), root + "/pictures/small.png");
    HWND frame = Show(root + "/pictures/small.png");
    ASSERT_NE(frame, nullptr);
    const win::test::Image before = Render(frame);
    ASSERT_GT(before.width, 40);
    const POINT ground{10, before.height / 2};
    const COLORREF themed = before.At(ground.x, ground.y);
    ASSERT_NE(themed, RGB(0, 0, 0)) << "the theme's colour first";

    // Tools > Options.
    MenuItem(frame, 'T', u'o');
    HWND dialog = Await(u"Quick Viewer Options");
    ASSERT_NE(dialog, nullptr);
    // "Use this colour": the options' own colour, black until one is chosen.
    HWND own = win::GetRemoteDlgItem(dialog, IDC_OPT_CUSTOM_COLOUR);
    ASSERT_NE(own, nullptr);
    Click(own);
    EXPECT_TRUE(win::test::PumpUntil([&] { return Ask(own, BM_GETCHECK) == BST_CHECKED; }, kHangGuardMs));
    Click(win::GetRemoteDlgItem(dialog, IDOK));
    EXPECT_TRUE(win::test::PumpUntil([&] { return !IsWindow(dialog); }, kHangGuardMs));
    // Drawn at once, without a restart.
    EXPECT_TRUE(win::test::PumpUntil([&] { return Render(frame).At(ground.x, ground.y) == RGB(0, 0, 0); },
                                     kHangGuardMs))
        << "the background stayed " << std::hex << Render(frame).At(ground.x, ground.y);
    fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    fs::copy_file(root + "/artifacts/frame.png", std::string(LUMIO_BINARY_DIR) + "/test-artifacts/glance-background.png",
                  fs::copy_options::overwrite_existing);
    Close(frame);
}

// A quarter turn saved over its file (OK in the question before the viewer
// reloads it): written in place without a name asked for, its pixels those
// of `jpegtran -rotate 90 -copy all`, its EXIF as it was (the pixel
// dimensions swapped), and the status bar shows the file's new size.
TEST_F(InUse, aTurnedJpegIsSavedInPlaceLosslesslyWithItsExifAndItsNewSize)
{
    fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    const std::string photo = root + "/pictures/photo.jpg", reference = root + "/artifacts/reference.jpg";
    // A camera's EXIF on a picture whose sides are whole blocks.
    ASSERT_EQ(std::system(("jpegtran -crop 2256x1504+0+0 -copy all '" + Flower("flower.png.im_q85_420.jpg") + "' > '" +
                           photo + "'")
                              .c_str()),
              0);
    ASSERT_EQ(lumiotest::PeerSystem("exiftool -q -n -overwrite_original -TagsFromFile /usr/share/doc/rawtran/IMG_5952.CR2 "
                           "-exif:all -Orientation=1 -ExifImageWidth=2256 -ExifImageHeight=1504 '" +
                           photo + "'", /*quiet=*/false),
              0);
    ASSERT_EQ(std::system(("jpegtran -rotate 90 -copy all '" + photo + "' > '" + reference + "'").c_str()), 0);
    const std::string exifBefore = Exif(photo);
    ASSERT_NE(exifBefore.find("Make"), std::string::npos) << exifBefore;
    struct stat st{};
    ASSERT_EQ(::stat(photo.c_str(), &st), 0);
    const off_t sizeBefore = st.st_size;

    HWND frame = Show(photo);
    ASSERT_NE(frame, nullptr);
    HWND status = win::GetRemoteChildOfClass(frame, u"msctls_statusbar32");
    ASSERT_NE(status, nullptr);
    auto statusText = [&] {
        WCHAR text[1024] = {};
        GetWindowTextW(status, text, 1024);
        return N(text);
    };
    auto sizeText = [](off_t bytes) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1024.0);
        return std::string(text);
    };
    EXPECT_TRUE(win::test::PumpUntil([&] { return statusText().find(sizeText(sizeBefore)) != std::string::npos; },
                                     kHangGuardMs))
        << statusText();

    // Ctrl+Alt+Right, then View > Reload: the question, answered OK (over the file).
    ASSERT_TRUE(input::KeyClick(frame, VK_RIGHT, input::kControl | input::kAlt));
    MenuItem(frame, 'V', u'r');
    HWND question = Await(u"Lumio Glance");
    ASSERT_NE(question, nullptr);
    Click(win::GetRemoteDlgItem(question, IDOK));
    ASSERT_TRUE(win::test::PumpUntil(
        [&] {
            struct stat now{};
            return ::stat(photo.c_str(), &now) == 0 && now.st_size != sizeBefore;
        },
        kHangGuardMs))
        << "the file was not written";
    EXPECT_EQ(FindWindowW(nullptr, u"Save As"), nullptr) << "no name asked for";

    // The pixels of the lossless turn, the EXIF kept.
    const PpmPicture ours = ReadPpm("djpeg -ppm '" + photo + "'");
    const PpmPicture theirs = ReadPpm("djpeg -ppm '" + reference + "'");
    ASSERT_FALSE(ours.rgb.empty());
    EXPECT_EQ(ours.width, 1504);
    EXPECT_EQ(ours.height, 2256);
    EXPECT_TRUE(ours.width == theirs.width && ours.height == theirs.height && ours.rgb == theirs.rgb)
        << "the pixels differ from jpegtran's";
    EXPECT_EQ(Exif(photo), Exif(reference));
    EXPECT_EQ(Capture("exiftool -s -s -s -n -ExifImageWidth -ExifImageHeight '" + photo + "'"), "1504\n2256\n");

    // The status bar tells the size the file has now.
    ASSERT_EQ(::stat(photo.c_str(), &st), 0);
    EXPECT_TRUE(win::test::PumpUntil([&] { return statusText().find(sizeText(st.st_size)) != std::string::npos; },
                                     kHangGuardMs))
        << statusText() << " (the file has " << st.st_size << " bytes)";
    Close(frame);
}

// F1, and Help > Help Topics, with no help file beside the program say so
// in a box over the viewer.
TEST_F(InUse, helpSaysWhenTheHelpFileIsNotInstalled)
{
    fs::copy_file(PngSuite("g04n2c08.png"), root + "/pictures/small.png");
    HWND frame = Show(root + "/pictures/small.png");
    ASSERT_NE(frame, nullptr);
    const std::function<void()> ways[] = {
        [&] { ASSERT_TRUE(input::KeyClick(frame, VK_F1)); },
        [&] { MenuItem(frame, 'H', u'h'); },
    };
    for (const auto& ask : ways)
    {
        ask();
        HWND box = nullptr;
        ASSERT_TRUE(win::test::PumpUntil([&] { return (box = FindWindowW(u"LumioMessageBox", u"Help")) != nullptr; },
                                         kHangGuardMs))
            << "nothing said the help file is missing";
        EXPECT_TRUE(
            win::RenderRemoteWindow(box, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/glance-no-help.png"));
        ASSERT_TRUE(input::KeyClick(box, VK_RETURN));
        ASSERT_TRUE(win::test::PumpUntil([&] { return !IsWindow(box); }, kHangGuardMs));
    }
    Close(frame);
}

} // namespace in_use_test
