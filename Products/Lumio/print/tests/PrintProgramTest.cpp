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

#include <algorithm>
#include <array>
#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace print_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
constexpr int kOutputEdit = 13452, kPrintButton = 13019, kPageIndicator = 13129;
// The settings pages' controls.
constexpr int kPaperCombo = 13122, kOrientationCombo = 13448, kCopiesEdit = 13111, kSettingsTabs = 13103;
constexpr int kLeftMarginEdit = 13134, kAddSizeButton = 13146, kRemoveSizeButton = 13145, kSizeList = 13144;
constexpr int kUnitCombo = 13165, kFirstSizeEdit = 13161, kSecondSizeEdit = 13162, kAcceptSizeButton = 13025;
constexpr int kTextTabs = 13104, kUseTextCheck = 13148, kTextEdit = 13152;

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
    // The dialog puts the focus on Print once its first pages show; what
    // the user types goes where they click only after that.
    ASSERT_TRUE(
        WaitFor([&] { return HasLineStarting("print settled") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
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
// The settings pages in the real program: on the printer page the paper
// (A5), its orientation (landscape) and two copies; on the page settings a
// left margin of two inches; on the sizes page a custom size of 2.5 x 3.5
// inches (64 x 89 mm for a metric user) added through its dialog and ticked; on the header page a header.
// The PDF the file printer writes has the A5 landscape sheets, each page
// twice, every picture inside 2.5 x 3.5 inches right of the margin, the
// turned camera pictures upright and the header's ink above them.
TEST_F(PrintProgram, takesASettingOfEachPageIntoThePrintedPdf)
{
    const std::string pdf = Path("out/settings.pdf");
    fs::create_directories(Path("out"));
    const pid_t pid = Launch(program, {"/p", Path("pics/cam1.jpg"), Path("pics/cam6.jpg"), Path("pics/cam8.jpg"),
                                       Path("pics/alpha.png")});
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("print pages") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    // The dialog puts the focus on Print once its first pages show; what
    // the user types goes where they click only after that.
    ASSERT_TRUE(
        WaitFor([&] { return HasLineStarting("print settled") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = ::FindWindowW(nullptr, u"Lumio - Print")) != nullptr; }, kHangGuardMs));
    auto shown = [&](int id) {
        return input::WaitForRemoteWindow(
            dialog, [id](const input::RemoteWindowInfo& w) { return w.id == id && w.visible; }, kHangGuardMs);
    };
    auto typeOver = [](HWND edit, const std::u16string& text) {
        return input::MouseClick(edit, POINT{5, 5}) && input::KeyClick(edit, 'A', input::kControl) &&
               input::TypeKeys(edit, text);
    };
    auto selection = [](HWND combo) { return int(::SendMessageW(combo, CB_GETCURSEL, 0, 0)); };

    // The printer page: A5 (the file printer's third paper), landscape, two copies.
    const auto paper = shown(kPaperCombo);
    ASSERT_NE(paper.hwnd, nullptr);
    ASSERT_EQ(selection(paper.hwnd), 0) << "A4 first";
    // A drop-down list: opened by a click, the keys move in it, Enter takes the item.
    auto chooseDown = [&](HWND combo, int steps) {
        if (!input::MouseClick(combo, POINT{10, 6}))
            return false;
        const auto list = input::WaitForRemoteWindow(
            dialog, [](const input::RemoteWindowInfo& w) { return w.className == u"ComboLBox" && w.visible; },
            kHangGuardMs);
        const HWND keys = list.hwnd ? list.hwnd : combo;
        for (int i = 0; i < steps; ++i)
            if (!input::KeyClick(keys, VK_DOWN))
                return false;
        return input::KeyClick(keys, VK_RETURN);
    };
    ASSERT_TRUE(chooseDown(paper.hwnd, 2));
    ASSERT_TRUE(WaitFor([&] { return selection(paper.hwnd) == 2; }, kHangGuardMs)) << selection(paper.hwnd);
    const auto orientation = shown(kOrientationCombo);
    ASSERT_TRUE(chooseDown(orientation.hwnd, 1));
    ASSERT_TRUE(WaitFor([&] { return selection(orientation.hwnd) == 1; }, kHangGuardMs));
    ASSERT_TRUE(typeOver(shown(kCopiesEdit).hwnd, u"2"));

    // The page settings tab: the left margin, two inches in the program's unit.
    const auto settingsTabs = shown(kSettingsTabs);
    ASSERT_NE(settingsTabs.hwnd, nullptr);
    input::RemoteWindowInfo left;
    for (int x = 60; x <= 120 && !left.hwnd; x += 15)
    {
        ASSERT_TRUE(input::MouseClick(settingsTabs.hwnd, POINT{x, 10}));
        left = input::WaitForRemoteWindow(
            dialog, [](const input::RemoteWindowInfo& w) { return w.id == kLeftMarginEdit && w.visible; }, 2000);
    }
    ASSERT_NE(left.hwnd, nullptr) << "the page settings page";
    WCHAR shownMargin[32] = {};
    ::GetWindowTextW(left.hwnd, shownMargin, 32);
    const bool metric = std::u16string(shownMargin) == u"25.40";
    ASSERT_TRUE(metric || std::u16string(shownMargin) == u"1.00") << win32::Utf16ToUtf8(shownMargin);
    ASSERT_TRUE(typeOver(left.hwnd, metric ? u"50.8" : u"2"));

    // The sizes page: Add..., 2.5 x 3.5 inches, OK; the new size ticked.
    ASSERT_TRUE(input::MouseClick(shown(kAddSizeButton).hwnd, POINT{10, 6}));
    const auto unit = input::WaitForRemoteWindow(
        dialog, [](const input::RemoteWindowInfo& w) { return w.id == kUnitCombo && w.visible; }, kHangGuardMs);
    ASSERT_NE(unit.hwnd, nullptr) << "the custom print size dialog";
    // In the program's unit: 64 x 89 mm (whole millimetres) or 2.5 x 3.5 in.
    ASSERT_EQ(selection(unit.hwnd), metric ? 1 : 0);
    ASSERT_TRUE(typeOver(shown(kFirstSizeEdit).hwnd, metric ? u"64" : u"2.5"));
    ASSERT_TRUE(typeOver(shown(kSecondSizeEdit).hwnd, metric ? u"89" : u"3.5"));
    ASSERT_TRUE(input::MouseClick(shown(kAcceptSizeButton).hwnd, POINT{10, 6}));
    ASSERT_TRUE(WaitFor([&] { return !input::WaitForRemoteWindow(
                                          dialog, [](const input::RemoteWindowInfo& w) { return w.id == kUnitCombo && w.visible; }, 200)
                                          .hwnd; },
                        kHangGuardMs));
    const auto sizes = shown(kSizeList);
    ASSERT_TRUE(input::MouseClick(sizes.hwnd, POINT{30, 5}));
    ASSERT_TRUE(input::KeyClick(sizes.hwnd, VK_END));
    const auto remove = input::WaitForRemoteWindow(
        dialog, [](const input::RemoteWindowInfo& w) { return w.id == kRemoveSizeButton && w.visible && w.enabled; },
        kHangGuardMs);
    ASSERT_NE(remove.hwnd, nullptr) << "the custom size ticked";

    // The header tab: a header printed on each page.
    const auto textTabs = shown(kTextTabs);
    input::RemoteWindowInfo use;
    for (int x = 50; x <= 140 && !use.hwnd; x += 15)
    {
        ASSERT_TRUE(input::MouseClick(textTabs.hwnd, POINT{x, 10}));
        use = input::WaitForRemoteWindow(
            dialog,
            [](const input::RemoteWindowInfo& w) {
                return w.id == kUseTextCheck && w.visible && w.text.find(u"header") != std::u16string::npos;
            },
            2000);
    }
    ASSERT_NE(use.hwnd, nullptr) << "the header page";
    ASSERT_TRUE(input::MouseClick(use.hwnd, POINT{5, 5}));
    const auto text = input::WaitForRemoteWindow(
        dialog, [](const input::RemoteWindowInfo& w) { return w.id == kTextEdit && w.visible && w.enabled; },
        kHangGuardMs);
    ASSERT_NE(text.hwnd, nullptr);
    ASSERT_TRUE(input::TypeKeys(text.hwnd, u"WWWWWWWWWWWWWWWWWWWW"));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog, Artifact("print-program-settings-dialog.png")));

    // Into the PDF file.
    const auto output = shown(kOutputEdit);
    if (!output.hwnd)
    {
        // Back to the printer tab for the file.
        for (int x = 20; x <= 40; x += 10)
            ASSERT_TRUE(input::MouseClick(settingsTabs.hwnd, POINT{x, 10}));
    }
    ASSERT_TRUE(typeOver(shown(kOutputEdit).hwnd, win32::Utf8ToUtf16(pdf)));
    ASSERT_TRUE(input::MouseClick(shown(kPrintButton).hwnd, POINT{10, 6}));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("print job ended") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(LastLineStarting("print job ended"), "print job ended 4 " + pdf);

    const std::string info = lumiotest::PeerOutput("pdfinfo " + Quote(pdf) + " 2>&1");
    EXPECT_NE(info.find("Pages:           8\n"), std::string::npos) << "four pages, two copies each\n" << info;
    EXPECT_NE(info.find("595 x 420 pts (A5)"), std::string::npos) << info;
    ASSERT_EQ(std::system(("pdftoppm -r 30 -png " + Quote(pdf) + " " + Quote(Path("out/settings"))).c_str()), 0);
    for (int page = 1; page <= 8; page += 2)
    {
        const std::string name = Path("out/settings-" + std::to_string(page) + ".png");
        fs::copy_file(name, Artifact("print-program-settings-page-" + std::to_string(page) + ".png"),
                      fs::copy_options::overwrite_existing);
        SCOPED_TRACE(name);
        // The ink's box (picture and header) at 30 pixels an inch.
        const std::string box = lumiotest::PeerOutput("/usr/bin/convert " + Quote(name) +
                                                      " -fuzz 4% -trim -format '%w %h %X %Y' info:");
        int w = 0, h = 0, x = 0, y = 0;
        ASSERT_EQ(std::sscanf(box.c_str(), "%d %d +%d +%d", &w, &h, &x, &y), 4) << box;
        EXPECT_GE(x, 58) << "right of the two-inch margin";
        EXPECT_LE(h, 140) << "3.5 in and the header";
        EXPECT_GT(y, 28) << "below the top margin";
        // Below the header: the picture alone, at most 2.5 x 3.5 in.
        const std::string picture = lumiotest::PeerOutput(
            "/usr/bin/convert " + Quote(name) + " -crop 1000x1000+0+" + std::to_string(y + 12) +
            " +repage -fuzz 4% -trim -format '%w %h' info:");
        int pw = 0, ph = 0;
        ASSERT_EQ(std::sscanf(picture.c_str(), "%d %d", &pw, &ph), 2) << picture;
        EXPECT_LE(pw, 76);
        EXPECT_LE(ph, 106);
        if (page < 7)
            EXPECT_GT(ph, pw) << "the camera pictures stand upright";
        EXPECT_TRUE(fs::exists(Path("out/settings-" + std::to_string(page + 1) + ".png"))) << "its copy";
    }
    Kill(pid);
}

// File > Create a Contact Sheet on a folder shown in the browser: the
// output page set to 800 x 600 pixels, PNG and an image map; the two old
// sheets there are replaced after one "Yes to All". identify finds two
// 800 x 600 PNG sheets; Python's html.parser reads each map's areas, whose
// links lead to the folder's pictures and whose boxes lie on the sheet.
TEST_F(PrintProgram, writesTheContactSheetsOfAFolderAsPngOverOldOnesAfterOneReplaceAll)
{
    // 30 more pictures: 34 in all, two sheets of five by five.
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(std::system(("/usr/bin/convert -size 64x48 xc:'rgb(" + std::to_string(40 + 6 * i) + ",90,160)' " +
                               Quote(Path("pics/p" + std::to_string(10 + i) + ".jpg")))
                                  .c_str()),
                  0);
    // The sheets and maps go beside the pictures, which the maps link by name.
    const std::string sheet = Path("pics/sheet.png"), sheet2 = Path("pics/sheet2.png");
    const std::string map = Path("pics/map.htm"), map2 = Path("pics/map2.htm");

    const pid_t pid = Launch(program, {Path("pics")});
    const HWND browser = Browser(Path("pics"), pid);
    ASSERT_NE(browser, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser panes") || !Running(pid); }, kProcessHangGuardMs));
    const HWND list = win::GetRemoteChildOfClass(browser, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, POINT{56, 48}));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    // Old sheets of an earlier run appear after the pictures were chosen.
    for (const std::string& old : {sheet, sheet2})
        ASSERT_EQ(std::system(("/usr/bin/convert -size 20x20 xc:black " + Quote(old)).c_str()), 0);
    // File > Create a Contact Sheet, by the keyboard.
    ASSERT_TRUE(input::KeyClick(list, 'F', input::kAlt));
    const auto menu = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768" && w.visible; }, kHangGuardMs);
    ASSERT_NE(menu.hwnd, nullptr);
    ASSERT_TRUE(input::KeyClick(menu.hwnd, 'T'));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = ::FindWindowW(nullptr, u"Lumio - Create Contact Sheet")) != nullptr ||
                                     !Running(pid); },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(LastLineStarting("print dialog"), "print dialog kind 3 format 3 pictures 34");
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("print pages") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(LastLineStarting("print pages"), "print pages 2") << "five by five on the first sheet size";
    // The dialog puts the focus on Print once its first pages show; what
    // the user types goes where they click only after that.
    ASSERT_TRUE(
        WaitFor([&] { return HasLineStarting("print settled") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    auto shown = [&](int id) {
        return input::WaitForRemoteWindow(
                   dialog, [id](const input::RemoteWindowInfo& w) { return w.id == id && w.visible; }, kHangGuardMs)
            .hwnd;
    };
    auto typeOver = [](HWND edit, const std::u16string& text) {
        return input::MouseClick(edit, POINT{5, 5}) && input::KeyClick(edit, 'A', input::kControl) &&
               input::TypeKeys(edit, text);
    };
    constexpr int kWidthEdit = 13193, kHeightEdit = 13195, kFormatCombo = 13189, kSheetCombo = 13199;
    constexpr int kMapCheck = 13203, kMapCombo = 13205;
    ASSERT_TRUE(typeOver(shown(kWidthEdit), u"800"));
    ASSERT_TRUE(typeOver(shown(kHeightEdit), u"600"));
    // The sheets are laid out again at 800 x 600 (still two) half a second
    // after the last key; the next clicks wait for that, so that none comes
    // while the pages are being made again.
    const auto laidOutAgain = [&] {
        const std::vector<std::string> lines = FileJournal();
        return std::count(lines.begin(), lines.end(), std::string("print pages 2")) >= 2 || !Running(pid);
    };
    ASSERT_TRUE(WaitFor(laidOutAgain, kProcessHangGuardMs)) << "laid out again at 800 x 600, still two sheets\n"
                                                             << JournalText();
    // What a box holds, once it holds what was typed into it.
    const auto holds = [](HWND box, const std::string& typed) {
        std::string seen;
        const bool same = WaitFor([&] {
            WCHAR text[600] = {};
            ::GetWindowTextW(box, text, 600);
            seen = win32::Utf16ToUtf8(text);
            return seen == typed;
        }, kHangGuardMs);
        return same ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the box holds \"" << seen << "\"";
    };
    // PNG from the format list: opened by a click, its first letter typed
    // in the list, Enter takes the item.
    const HWND formats = shown(kFormatCombo);
    ASSERT_TRUE(input::MouseClick(formats, POINT{10, 6}));
    const auto dropped = input::WaitForRemoteWindow(
        dialog, [](const input::RemoteWindowInfo& w) { return w.className == u"ComboLBox" && w.visible; }, kHangGuardMs);
    const HWND keys = dropped.hwnd ? dropped.hwnd : formats;
    ASSERT_TRUE(input::TypeKeys(keys, u"P"));
    ASSERT_TRUE(input::KeyClick(keys, VK_RETURN));
    // The sheet's name follows the format: its extension in capitals.
    const HWND sheetCombo = shown(kSheetCombo);
    ASSERT_TRUE(WaitFor([&] {
        WCHAR text[600] = {};
        ::GetWindowTextW(sheetCombo, text, 600);
        return std::u16string(text).size() > 4 && std::u16string(text).substr(std::u16string(text).size() - 4) == u".PNG";
    }, kHangGuardMs)) << "PNG chosen";
    // The sheet's and the map's files beside the pictures.
    const HWND sheetEdit = win::GetRemoteChildOfClass(sheetCombo, u"Edit");
    ASSERT_TRUE(typeOver(sheetEdit ? sheetEdit : sheetCombo, win32::Utf8ToUtf16(sheet)));
    ASSERT_TRUE(holds(sheetCombo, sheet)) << JournalText();

    const HWND mapCheck = shown(kMapCheck);
    ASSERT_TRUE(input::MouseClick(mapCheck, POINT{5, 5}));
    ASSERT_TRUE(WaitFor([&] { return ::SendMessageW(mapCheck, BM_GETCHECK, 0, 0) == BST_CHECKED; }, kHangGuardMs));
    const auto mapCombo = input::WaitForRemoteWindow(
        dialog, [](const input::RemoteWindowInfo& w) { return w.id == kMapCombo && w.visible && w.enabled; },
        kHangGuardMs);
    ASSERT_NE(mapCombo.hwnd, nullptr);
    const HWND mapEdit = win::GetRemoteChildOfClass(mapCombo.hwnd, u"Edit");
    ASSERT_TRUE(typeOver(mapEdit ? mapEdit : mapCombo.hwnd, win32::Utf8ToUtf16(map)));
    ASSERT_TRUE(holds(mapCombo.hwnd, map)) << JournalText();
    EXPECT_TRUE(holds(sheetCombo, sheet)) << "the sheet's name kept";
    const auto create = input::WaitForRemoteWindow(
        dialog, [](const input::RemoteWindowInfo& w) { return w.id == kPrintButton && w.visible && w.enabled; },
        kHangGuardMs);
    ASSERT_NE(create.hwnd, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(dialog, Artifact("print-program-contact-sheet-files.png")));
    ASSERT_TRUE(input::MouseClick(create.hwnd, POINT{10, 6}));

    // One question, for the first old sheet: Yes to All.
    HWND question = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (question = ::FindWindowW(nullptr, u"Replace File")) != nullptr || !Running(pid); },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_NE(question, nullptr);
    WCHAR asked[512] = {};
    ::GetWindowTextW(win::GetRemoteDlgItem(question, 13206), asked, 512);
    EXPECT_NE(std::u16string(asked).find(u"sheet.png"), std::u16string::npos) << win32::Utf16ToUtf8(asked);
    EXPECT_TRUE(win::RenderRemoteWindow(question, Artifact("print-program-replace-file.png")));
    const HWND all = win::GetRemoteDlgItem(question, 13018);
    ASSERT_NE(all, nullptr);
    ASSERT_TRUE(input::MouseClick(all, POINT{10, 6}));
    ASSERT_TRUE(WaitFor([&] { return ::FindWindowW(nullptr, u"Lumio - Create Contact Sheet") == nullptr; },
                        kProcessHangGuardMs))
        << "the dialog closes without asking again";
    EXPECT_EQ(::FindWindowW(nullptr, u"Replace File"), nullptr);

    // Two 800 x 600 PNG sheets, and no third.
    for (const std::string& page : {sheet, sheet2})
        EXPECT_EQ(lumiotest::PeerOutput("identify -format '%m %w %h' " + Quote(page) + " 2>&1"), "PNG 800 600") << page;
    EXPECT_FALSE(fs::exists(Path("pics/sheet3.png")));
    fs::copy_file(sheet, Artifact("print-program-contact-sheet-1.png"), fs::copy_options::overwrite_existing);
    // Each map: its areas' links resolve to pictures of the folder, their boxes on the sheet.
    const std::string script = Path("areas.py");
    std::ofstream(script) << "import sys, os, urllib.parse\n"
                             "from html.parser import HTMLParser\n"
                             "class P(HTMLParser):\n"
                             "    def __init__(self):\n"
                             "        super().__init__(); self.areas = []; self.img = None\n"
                             "    def handle_starttag(self, tag, attrs):\n"
                             "        a = dict(attrs)\n"
                             "        if tag == 'area': self.areas.append((a.get('href'), a.get('coords')))\n"
                             "        if tag == 'img': self.img = a.get('src')\n"
                             "p = P(); path = sys.argv[1]; p.feed(open(path, encoding='utf-8').read())\n"
                             "base = os.path.dirname(path)\n"
                             "ok = 0\n"
                             "for href, coords in p.areas:\n"
                             "    target = os.path.normpath(os.path.join(base, urllib.parse.unquote(href)))\n"
                             "    x1, y1, x2, y2 = map(int, coords.split(','))\n"
                             "    if os.path.isfile(target) and 0 <= x1 < x2 <= 800 and 0 <= y1 < y2 <= 600: ok += 1\n"
                             "img = os.path.normpath(os.path.join(base, urllib.parse.unquote(p.img or '')))\n"
                             "print(len(p.areas), ok, os.path.basename(img) if os.path.isfile(img) else 'none')\n";
    EXPECT_EQ(lumiotest::PeerOutput("python3 " + Quote(script) + " " + Quote(map) + " 2>&1"), "25 25 sheet.png\n");
    EXPECT_EQ(lumiotest::PeerOutput("python3 " + Quote(script) + " " + Quote(map2) + " 2>&1"), "9 9 sheet2.png\n");
    Kill(pid);
}

} // namespace print_program_test
