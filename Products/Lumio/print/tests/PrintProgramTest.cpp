// The real Lumio12, started offscreen as "Lumio12 /p" on three camera JPEGs
// (EXIF orientations 1, 6 and 8) and a PNG with transparency, with a
// registry and XDG folders of its own and no printer but the file printer:
// the print dialog opens in full-page format, builds four pages and shows
// the first; the output file is typed into the printer page and Print
// pressed. The PDF has four A4 pages (pdfinfo); pdftoppm's renders show
// each picture inside the white margins, the turned camera pictures
// upright (as ImageMagick's -auto-orient turns them), and the PNG's
// transparent corners white paper. The dialog is rendered for a look.
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

#include <array>
#include <cstdio>

namespace print_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
constexpr int kOutputEdit = 13452, kPrintButton = 13019, kPageIndicator = 13129;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

class PrintProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fs::create_directories(Path("pics"));
        fs::copy_file(kSamples + "f1-exif.jpg", Path("pics/cam1.jpg"));
        fs::copy_file(kSamples + "f6-exif.jpg", Path("pics/cam6.jpg"));
        fs::copy_file(kSamples + "f8-exif.jpg", Path("pics/cam8.jpg"));
        // A red disc on a transparent square: its corners are see-through.
        ASSERT_EQ(std::system(("/usr/bin/convert -size 120x120 xc:none -fill 'rgb(230,20,20)' -draw "
                               "'circle 60,60 60,20' " +
                               Quote(Path("pics/alpha.png")))
                                  .c_str()),
                  0);
    }
    // The box of the pixels darker than mid-grey, as width and height.
    static std::pair<int, int> DarkBox(const std::string& picture, const std::string& options = "")
    {
        const std::string box = lumiotest::PeerOutput("/usr/bin/convert " + Quote(picture) + " " + options +
                                                      " -colorspace gray -threshold 50% -negate -trim -format '%w %h' info:");
        const std::size_t blank = box.find(' ');
        if (blank == std::string::npos)
            return {0, 0};
        return {std::atoi(box.substr(0, blank).c_str()), std::atoi(box.substr(blank + 1).c_str())};
    }
    // The red, green and blue of a pixel.
    static std::array<int, 3> PixelAt(const std::string& picture, int x, int y)
    {
        const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
        const std::string text = lumiotest::PeerOutput("/usr/bin/convert " + Quote(picture) + " -format '%[fx:int(255*" +
                                                       at + ".r)] %[fx:int(255*" + at + ".g)] %[fx:int(255*" + at +
                                                       ".b)]' info:");
        std::array<int, 3> rgb{-1, -1, -1};
        std::sscanf(text.c_str(), "%d %d %d", &rgb[0], &rgb[1], &rgb[2]);
        return rgb;
    }
    // Paper: every channel near white (the PDF's pictures are compressed).
    static bool White(const std::array<int, 3>& rgb)
    {
        return rgb[0] >= 250 && rgb[1] >= 250 && rgb[2] >= 250;
    }
    static std::string Show(const std::array<int, 3>& rgb)
    {
        return std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2]);
    }
};

TEST_F(PrintProgram, printsTheCommandLinesPicturesAsFullPagesIntoAPdfFile)
{
    const std::string pdf = Path("out/pictures.pdf");
    fs::create_directories(Path("out"));
    const pid_t pid = Launch(program, {"/p", Path("pics/cam1.jpg"), Path("pics/cam6.jpg"), Path("pics/cam8.jpg"),
                                       Path("pics/alpha.png")});
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("print pages") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(LastLineStarting("print dialog"), "print dialog kind 0 format 1 pictures 4");
    EXPECT_EQ(LastLineStarting("print pages"), "print pages 4");
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = ::FindWindowW(nullptr, u"Lumio - Print")) != nullptr; }, kHangGuardMs));

    // The printer page shows the file printer's output file; the page indicator the first of four.
    const auto output = input::WaitForRemoteWindow(
        dialog, [](const input::RemoteWindowInfo& w) { return w.id == kOutputEdit && w.visible; }, kHangGuardMs);
    ASSERT_NE(output.hwnd, nullptr) << "the file printer is chosen";
    const auto indicator = input::WaitForRemoteWindow(
        dialog, [](const input::RemoteWindowInfo& w) { return w.id == kPageIndicator && w.text == u"Page 1 of 4"; },
        kHangGuardMs);
    EXPECT_NE(indicator.hwnd, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(dialog, Artifact("print-program-dialog.png")));

    ASSERT_TRUE(input::MouseClick(output.hwnd, POINT{5, 5}));
    ASSERT_TRUE(input::KeyClick(output.hwnd, 'A', input::kControl));
    ASSERT_TRUE(input::TypeKeys(output.hwnd, win32::Utf8ToUtf16(pdf)));
    const auto print = input::WaitForRemoteWindow(
        dialog, [](const input::RemoteWindowInfo& w) { return w.id == kPrintButton; }, kHangGuardMs);
    ASSERT_NE(print.hwnd, nullptr);
    ASSERT_TRUE(input::MouseClick(print.hwnd, POINT{10, 6}));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("print job ended") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(LastLineStarting("print job ended"), "print job ended 4 " + pdf);
    ASSERT_TRUE(WaitFor([&] { return ::FindWindowW(nullptr, u"Lumio - Print") == nullptr; }, kHangGuardMs))
        << "the dialog closes";

    // Four A4 pages.
    const std::string info = lumiotest::PeerOutput("pdfinfo " + Quote(pdf) + " 2>&1");
    EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
    ASSERT_EQ(std::system(("pdftoppm -r 30 -png " + Quote(pdf) + " " + Quote(Path("out/page"))).c_str()), 0);
    const std::string pages[4] = {Path("out/page-1.png"), Path("out/page-2.png"), Path("out/page-3.png"),
                                  Path("out/page-4.png")};
    for (int i = 0; i < 4; ++i)
        fs::copy_file(pages[i], Artifact("print-program-page-" + std::to_string(i + 1) + ".png"),
                      fs::copy_options::overwrite_existing);
    // At 30 pixels an inch the inch of margin is 30 pixels: paper there.
    for (const std::string& page : pages)
        for (const POINT at : {POINT{10, 10}, POINT{20, 150}, POINT{240, 340}})
            EXPECT_TRUE(White(PixelAt(page, at.x, at.y))) << page << " at " << at.x << "," << at.y;
    // The camera pictures stand as ImageMagick turns them: the F taller than wide on every page.
    const char* cameras[3] = {"pics/cam1.jpg", "pics/cam6.jpg", "pics/cam8.jpg"};
    for (int i = 0; i < 3; ++i)
    {
        const auto turned = DarkBox(Path(cameras[i]), "-auto-orient");
        ASSERT_GT(turned.second, turned.first) << cameras[i];
        const auto printed = DarkBox(pages[i]);
        EXPECT_GT(printed.second, printed.first * 3 / 2) << pages[i] << ": " << printed.first << " x " << printed.second;
    }
    // The PNG filling the printable width: its disc red in the middle, its
    // transparent corners the paper's white, not the samples' black.
    const auto disc = PixelAt(pages[3], 124, 124);
    EXPECT_TRUE(disc[0] > 200 && disc[1] < 60 && disc[2] < 60) << Show(disc);
    const auto corner = PixelAt(pages[3], 36, 36);
    EXPECT_TRUE(White(corner)) << "a transparent corner prints as paper: " << Show(corner);
    Kill(pid);
}
} // namespace print_program_test
