// A camera file with develop settings in its companion, opened from the
// command line of the built Lumio12: the viewer shows it developed (cropped
// to the settings' frame, brighter by their exposure) above a strip whose
// thumbnail is cropped too. Rendered to test-artifacts/viewer-developed-*.png.
#include "ShellTestSupport.h"

#include "Common/imaging/DevelopParams.h"
#include "Common/imaging/develop/DevelopGeometry.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Platform/windows/RemoteWindows.h"

#include <fstream>

namespace developed_picture_test {

using namespace shelltest;

namespace
{
const char* const kCr2 = "/usr/share/doc/rawtran/IMG_5952.CR2";

// The box of the picture shown in the view: the pixels of the middle row and
// column that differ from the view's background (its top-left corner).
struct Shown
{
    int left = 0, top = 0, right = 0, bottom = 0;
    double luminance = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The view runs down the window's left edge in its background colour
// (taken at the middle of that edge) between the menu bar and the strip.
Shown FindPicture(const win::test::Image& png)
{
    Shown s;
    const int middle = png.height / 3;
    const DWORD background = png.At(2, middle);
    const auto differs = [&](int x, int y) {
        const DWORD p = png.At(x, y);
        return std::abs(int(GetRValue(p)) - int(GetRValue(background))) +
                   std::abs(int(GetGValue(p)) - int(GetGValue(background))) +
                   std::abs(int(GetBValue(p)) - int(GetBValue(background))) >
               24;
    };
    int viewTop = middle, viewBottom = middle;
    while (viewTop > 0 && !differs(2, viewTop - 1))
        --viewTop;
    while (viewBottom < png.height && !differs(2, viewBottom))
        ++viewBottom;
    const int cy = (viewTop + viewBottom) / 2, cx = png.width / 2;
    s.left = png.width, s.right = 0, s.top = viewBottom, s.bottom = 0;
    for (int x = 0; x < png.width; ++x)
        if (differs(x, cy))
            s.left = std::min(s.left, x), s.right = std::max(s.right, x + 1);
    for (int y = viewTop; y < viewBottom; ++y)
        if (differs(cx, y))
            s.top = std::min(s.top, y), s.bottom = std::max(s.bottom, y + 1);
    double sum = 0;
    long n = 0;
    for (int y = s.top; y < s.bottom; y += 2)
        for (int x = s.left; x < s.right; x += 2)
        {
            const DWORD p = png.At(x, y);
            sum += (306 * GetRValue(p) + 601 * GetGValue(p) + 117 * GetBValue(p)) >> 10;
            ++n;
        }
    s.luminance = n ? sum / n : 0;
    return s;
}

std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

class DevelopedPicture : public ShellTest
{
protected:
    std::string JournalText() const
    {
        std::string text;
        for (const auto& line : FileJournal())
            text += line + "\n";
        return text;
    }
    // The program beside its plug-ins, as an installation holds them.
    std::string Program()
    {
        const std::string program = ProgramFolder("program");
        const std::string folder = program.substr(0, program.find_last_of('/'));
        fs::create_directories(folder + "/PlugIns");
        for (const auto& file : fs::directory_iterator(std::string(LUMIO_BINARY_DIR) + "/bin/PlugIns"))
            if (file.is_regular_file())
                fs::create_hard_link(file.path(), folder + "/PlugIns/" + file.path().filename().string());
        return program;
    }
    // The develop settings written into the file's companion with exiftool,
    // in the program's own namespace.
    void WriteCompanion(const std::string& raw, const std::u16string& settings)
    {
        const std::string config = Path("lumio.config");
        {
            std::ofstream c(config);
            c << "%Image::ExifTool::UserDefined = ('Image::ExifTool::XMP::Main' => { lumio => { SubDirectory => "
                 "{ TagTable => 'Image::ExifTool::UserDefined::lumio' } } } );\n"
                 "%Image::ExifTool::UserDefined::lumio = ( GROUPS => { 0 => 'XMP', 1 => 'XMP-lumio', 2 => 'Image' },"
                 " NAMESPACE => { 'lumio' => 'http://ns.vorsystems.com/lumio/1.0/' }, WRITABLE => 'string',"
                 " dpp => { Writable => 'lang-alt' } );\n1;\n";
        }
        const std::string text = win32::Utf16ToUtf8(settings);
        const std::string file = Path("settings.txt");
        std::ofstream(file) << text;
        const std::string xmp = raw.substr(0, raw.find_last_of('.')) + ".xmp";
        ASSERT_EQ(std::system(("exiftool -config " + Quote(config) + " -q -o " + Quote(xmp) + " '-XMP-lumio:dpp<=" +
                               file + "' >/dev/null 2>&1")
                                  .c_str()),
                  0);
        ASSERT_TRUE(fs::exists(xmp));
    }
    // The viewer of `raw` started from the command line, rendered once the
    // picture shows; the picture's box.
    void ShowInViewer(const std::string& program, const std::string& raw, const std::string& png, Shown& picture)
    {
        const pid_t first = Launch(program, {raw});
        HWND window = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                return (window = FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + raw).c_str())) != nullptr ||
                       !Running(first);
            },
            kProcessHangGuardMs))
            << JournalText();
        ASSERT_NE(window, nullptr) << JournalText();
        fs::create_directories(fs::path(png).parent_path());
        EXPECT_TRUE(WaitFor(
            [&] {
                if (!win::RenderRemoteWindow(window, png))
                    return false;
                const auto image = win::test::LoadPng(png);
                if (image.width < 300 || image.height < 300)
                    return false;
                picture = FindPicture(image);
                return picture.Width() > 100 && picture.Height() > 100;
            },
            kProcessHangGuardMs));
        const pid_t killer = Launch(program, {"/kill"});
        EXPECT_EQ(Wait(killer), 0) << JournalText();
        EXPECT_NE(Wait(first), -1) << JournalText();
    }
};
} // namespace

// Crop Left 0 / Right 0.5 and +1 EV in the companion: the viewer shows the
// left half of the picture (1761 x 2348, portrait) where the plain file
// shows at 3522 x 2348, and brighter than the same crop at 0 EV.
TEST_F(DevelopedPicture, aCameraFileShowsInTheViewerCroppedAndBrighterByItsSettings)
{
    const std::string program = Program();
    Set("LUMIO_TEST_HOOKS", "1");
    struct Run
    {
        const char* folder;
        double exposure; // no settings when below 0
        Shown shown;
    } runs[] = {{"plain", -1, {}}, {"cropped", 0.0, {}}, {"brighter", 1.0, {}}};
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    for (Run& run : runs)
    {
        fs::create_directories(Path(run.folder));
        const std::string raw = Path(std::string(run.folder) + "/c.CR2");
        fs::copy_file(kCr2, raw);
        if (run.exposure >= 0)
        {
            auto params = std::make_unique<CDevelopParams>();
            params->cropActive = 1;
            params->cropLeft = 0, params->cropTop = 0, params->cropRight = 0.5, params->cropBottom = 1;
            params->exposureActive = 1;
            params->exposureExposure = run.exposure;
            CWideString text;
            DevelopParamsToXML(*params, text);
            // As the program stores settings: with the developed size stamped.
            ASSERT_TRUE(SetCroppedRotatedSize(text, 1761, 2348));
            WriteCompanion(raw, text.GetText());
        }
        ShowInViewer(program, raw, artifacts + "viewer-developed-" + run.folder + ".png", run.shown);
    }
    const Shown& plain = runs[0].shown;
    const Shown& cropped = runs[1].shown;
    const Shown& brighter = runs[2].shown;
    EXPECT_NEAR(double(plain.Width()) / plain.Height(), 3522.0 / 2348.0, 0.03);
    EXPECT_NEAR(double(cropped.Width()) / cropped.Height(), 1761.0 / 2348.0, 0.03);
    EXPECT_NEAR(double(brighter.Width()) / brighter.Height(), 1761.0 / 2348.0, 0.03);
    // +1 EV: twice the light, about 1.37 times the encoded level.
    EXPECT_GT(brighter.luminance, cropped.luminance * 1.2) << brighter.luminance << " against " << cropped.luminance;
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace developed_picture_test
