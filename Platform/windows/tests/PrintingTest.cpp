// Printer DCs: the page in printer pixels, drawing as on any DC, and the
// document each page goes to, read back with poppler's pdfinfo and
// pdftoppm.

#include "Platform/windows/Printing.h"

#include "Platform/win32/tests/TempFolder.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Printers.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace printing_test {

namespace
{
constexpr int kA4Width = 2480; // 210 mm at 300 pixels an inch
constexpr int kA4Height = 3508;

// An RGB picture as pdftoppm writes it (binary PPM).
struct Picture
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    COLORREF At(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
};

std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

Picture ReadPpm(const std::string& path)
{
    Picture p;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> p.width >> p.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255 || p.width <= 0 || p.height <= 0)
        return Picture{};
    p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
    in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
    return p;
}

// The value of a "Name:   value" line of pdfinfo.
std::string Field(const std::string& info, const std::string& name)
{
    const std::size_t at = info.find("\n" + name + ":");
    if (at == std::string::npos)
        return "<none>";
    std::size_t from = at + name.size() + 2;
    while (from < info.size() && info[from] == ' ')
        ++from;
    return info.substr(from, info.find('\n', from) - from);
}

bool Near(COLORREF a, COLORREF b, int tolerance = 24)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class Printing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::SetPrinters({{u"Office", u"HP LaserJet 4"}}, u"Office");
        dir = lumiotest::MakeTempFolder("printing");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        win::test::UseSystemPrinters();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::u16string Output(const std::string& name)
    {
        const std::string path = dir + "/" + name;
        return std::u16string(path.begin(), path.end());
    }
    static void Fill(HDC dc, RECT r, COLORREF colour)
    {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }

    std::string dir;
};
} // namespace

TEST_F(Printing, aPrinterIsKnownByNameAndMeasuredInItsOwnPixels)
{
    EXPECT_EQ(CreateDCW(u"WINSPOOL", u"No such printer", nullptr, nullptr), nullptr);
    HDC printer = CreateDCW(u"WINSPOOL", u"Office", nullptr, nullptr);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), win::kPrinterDpi);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSY), win::kPrinterDpi);
    EXPECT_EQ(GetDeviceCaps(printer, HORZRES), kA4Width);
    EXPECT_EQ(GetDeviceCaps(printer, VERTRES), kA4Height);
    EXPECT_EQ(GetDeviceCaps(printer, PHYSICALWIDTH), kA4Width);
    EXPECT_EQ(GetDeviceCaps(printer, PHYSICALOFFSETX), 0);
    EXPECT_EQ(GetDeviceCaps(printer, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(printer, VERTSIZE), 297);
    // The display stays a display.
    HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(display, TECHNOLOGY), DT_RASDISPLAY);
    DeleteDC(display);

    // Pages only inside a document.
    EXPECT_EQ(StartPage(printer), SP_ERROR);
    EXPECT_EQ(EndPage(printer), SP_ERROR);
    EXPECT_EQ(EndDoc(printer), SP_ERROR);
    EXPECT_EQ(StartDocW(display, nullptr), SP_ERROR) << "no printer";
    const std::u16string nowhere = Output("missing/folder/out.pdf");
    DOCINFOW doc{sizeof(DOCINFOW), u"Nowhere", nowhere.c_str(), nullptr, 0};
    EXPECT_EQ(StartDocW(printer, &doc), SP_ERROR) << "an output that cannot be written";
    DeleteDC(printer);
}

TEST_F(Printing, eachEndedPageIsAPageOfTheDocument)
{
    HDC printer = CreateDCW(u"WINSPOOL", u"Office", nullptr, nullptr);
    ASSERT_NE(printer, nullptr);
    const std::u16string output = Output("sheet.pdf");
    DOCINFOW doc{sizeof(DOCINFOW), u"Contact sheet", output.c_str(), nullptr, 0};
    const int job = StartDocW(printer, &doc);
    EXPECT_GT(job, 0);
    EXPECT_EQ(StartDocW(printer, &doc), SP_ERROR) << "one document at a time";

    // Page 1: a red block one to three inches in, two inches down the page.
    ASSERT_GT(StartPage(printer), 0);
    Fill(printer, RECT{300, 600, 900, 1200}, RGB(220, 30, 30));
    ASSERT_GT(EndPage(printer), 0);
    // Page 2 starts white again: a blue block lower right.
    ASSERT_GT(StartPage(printer), 0);
    Fill(printer, RECT{1500, 2400, 2100, 3000}, RGB(20, 40, 200));
    ASSERT_GT(EndPage(printer), 0);
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);

    const std::string pdf = dir + "/sheet.pdf";
    const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>&1");
    EXPECT_EQ(Field(info, "Pages"), "2") << info;
    EXPECT_EQ(Field("\n" + info, "Title"), "Contact sheet") << info;
    EXPECT_EQ(Field(info, "Page size"), "595 x 842 pts (A4)") << info;

    // At 30 pixels an inch the printer's 300 become 30.
    RunCommand("pdftoppm -r 30 '" + pdf + "' '" + dir + "/page' 2>&1");
    const Picture one = ReadPpm(dir + "/page-1.ppm");
    const Picture two = ReadPpm(dir + "/page-2.ppm");
    ASSERT_EQ(one.width, 248);
    ASSERT_EQ(two.height, 351);
    EXPECT_TRUE(Near(one.At(60, 90), RGB(220, 30, 30))) << std::hex << one.At(60, 90);
    EXPECT_TRUE(Near(one.At(20, 20), RGB(255, 255, 255))) << std::hex << one.At(20, 20);
    EXPECT_TRUE(Near(one.At(180, 270), RGB(255, 255, 255))) << "page 1 has no blue block";
    EXPECT_TRUE(Near(two.At(180, 270), RGB(20, 40, 200))) << std::hex << two.At(180, 270);
    EXPECT_TRUE(Near(two.At(60, 90), RGB(255, 255, 255))) << "page 2 starts white";
    // The block's edges land within a pixel of where they were drawn.
    EXPECT_TRUE(Near(one.At(31, 90), RGB(220, 30, 30)));
    EXPECT_TRUE(Near(one.At(28, 90), RGB(255, 255, 255)));
    EXPECT_TRUE(Near(one.At(88, 90), RGB(220, 30, 30)));
    EXPECT_TRUE(Near(one.At(92, 90), RGB(255, 255, 255)));
}

// A printer that takes JPEG files says so (QUERYESCSUPPORT, CHECKJPEGFORMAT)
// and draws the bytes StretchDIBits hands it with BI_JPEG, a window of the
// file onto the page; the print system's printers take pages as pixels
// and refuse both. What such a printer took is the file's very bytes.
TEST_F(Printing, aPrinterThatTakesJpegFilesDrawsTheirBytesAsTheyAre)
{
    win::test::SetPrinters({{u"Office", u"HP LaserJet 4"}, {u"Photo", u"Photo JPEG", 0, {}, 0, /*takesJpeg=*/true}},
                           u"Office");
    // A JPEG red on its left half, blue on its right.
    const std::string jpeg = dir + "/halves.jpg";
    ASSERT_EQ(std::system(("/usr/bin/convert -size 200x100 xc:'rgb(220,30,30)' -fill 'rgb(20,40,200)' -draw "
                           "'rectangle 100,0 199,99' -quality 95 '" + jpeg + "'").c_str()),
              0);
    std::ifstream in(jpeg, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 100u);
    const DWORD check = CHECKJPEGFORMAT;
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = 200;
    header.bmiHeader.biHeight = -100;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biCompression = BI_JPEG;
    header.bmiHeader.biSizeImage = DWORD(bytes.size());

    HDC office = CreateDCW(u"WINSPOOL", u"Office", nullptr, nullptr);
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(ExtEscape(office, QUERYESCSUPPORT, sizeof check, reinterpret_cast<LPCSTR>(&check), 0, nullptr), 0);
    DWORD taken = 7;
    EXPECT_EQ(ExtEscape(office, CHECKJPEGFORMAT, int(bytes.size()), bytes.data(), sizeof taken,
                        reinterpret_cast<LPSTR>(&taken)),
              0);
    EXPECT_EQ(StretchDIBits(office, 0, 0, 600, 300, 0, 0, 200, 100, bytes.data(), &header, DIB_RGB_COLORS, SRCCOPY),
              int(GDI_ERROR));
    DeleteDC(office);

    HDC photo = CreateDCW(u"WINSPOOL", u"Photo", nullptr, nullptr);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(ExtEscape(photo, QUERYESCSUPPORT, sizeof check, reinterpret_cast<LPCSTR>(&check), 0, nullptr), 1);
    EXPECT_EQ(ExtEscape(photo, CHECKJPEGFORMAT, int(bytes.size()), bytes.data(), sizeof taken,
                        reinterpret_cast<LPSTR>(&taken)),
              1);
    EXPECT_EQ(taken, 1u);
    const std::string notJpeg = "not a picture at all";
    EXPECT_EQ(ExtEscape(photo, CHECKJPEGFORMAT, int(notJpeg.size()), notJpeg.data(), sizeof taken,
                        reinterpret_cast<LPSTR>(&taken)),
              1);
    EXPECT_EQ(taken, 0u) << "bytes it cannot take";
    const std::u16string output = Output("jpeg.pdf");
    DOCINFOW doc{sizeof(DOCINFOW), u"Jpeg", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(photo, &doc), 0);
    ASSERT_GT(StartPage(photo), 0);
    (void)win::test::TakePrintedJpegs();
    // The file's right half (its blue) two inches wide, one inch down.
    EXPECT_EQ(StretchDIBits(photo, 300, 300, 600, 600, 100, 0, 100, 100, bytes.data(), &header, DIB_RGB_COLORS, SRCCOPY),
              100);
    ASSERT_GT(EndPage(photo), 0);
    ASSERT_GT(EndDoc(photo), 0);
    DeleteDC(photo);
    const std::vector<std::string> printed = win::test::TakePrintedJpegs();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0] == bytes) << "the file's very bytes";
    RunCommand("pdftoppm -r 30 '" + dir + "/jpeg.pdf' '" + dir + "/jpeg' 2>&1");
    const Picture page = ReadPpm(dir + "/jpeg-1.ppm");
    ASSERT_GT(page.width, 0);
    EXPECT_TRUE(Near(page.At(60, 60), RGB(20, 40, 200))) << std::hex << page.At(60, 60);
    EXPECT_TRUE(Near(page.At(20, 20), RGB(255, 255, 255)));
}

// The print system's printers take pictures and stretch them; a test
// printer may say it cannot (RASTERCAPS), and a memory context's bitmap
// copied onto it still reaches the page.
TEST_F(Printing, aPrinterTellsWhatItCanDoWithPictures)
{
    win::test::SetPrinters({{u"Office", u""},
                            {u"Plotter", u"", 0, {}, 0, /*takesJpeg=*/false, /*rasterCaps=*/RC_BITBLT},
                            {u"Pen", u"", 0, {}, 0, /*takesJpeg=*/false, /*rasterCaps=*/0}},
                           u"Office");
    struct Case
    {
        const char16_t* printer;
        int bitmaps, stretches;
    };
    for (const Case c : {Case{u"Office", RC_BITBLT, RC_STRETCHDIB | RC_STRETCHBLT},
                         Case{u"Plotter", RC_BITBLT, 0}, Case{u"Pen", 0, 0}})
    {
        SCOPED_TRACE(win32::Utf16ToUtf8(c.printer));
        HDC printer = CreateDCW(u"WINSPOOL", c.printer, nullptr, nullptr);
        ASSERT_NE(printer, nullptr);
        const int caps = GetDeviceCaps(printer, RASTERCAPS);
        EXPECT_EQ(caps & RC_BITBLT, c.bitmaps);
        EXPECT_EQ(caps & (RC_STRETCHDIB | RC_STRETCHBLT), c.stretches);
        DeleteDC(printer);
    }
    HDC plotter = CreateDCW(u"WINSPOOL", u"Plotter", nullptr, nullptr);
    const std::u16string output = Output("blit.pdf");
    DOCINFOW doc{sizeof(DOCINFOW), u"Blit", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(plotter, &doc), 0);
    ASSERT_GT(StartPage(plotter), 0);
    HDC memory = CreateCompatibleDC(plotter);
    HBITMAP bitmap = CreateCompatibleBitmap(plotter, 300, 300);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH green = CreateSolidBrush(RGB(20, 160, 40));
    RECT all{0, 0, 300, 300};
    FillRect(memory, &all, green);
    DeleteObject(green);
    EXPECT_TRUE(BitBlt(plotter, 300, 300, 300, 300, memory, 0, 0, SRCCOPY));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ASSERT_GT(EndPage(plotter), 0);
    ASSERT_GT(EndDoc(plotter), 0);
    DeleteDC(plotter);
    RunCommand("pdftoppm -r 30 '" + dir + "/blit.pdf' '" + dir + "/blit' 2>&1");
    const Picture page = ReadPpm(dir + "/blit-1.ppm");
    ASSERT_GT(page.width, 0);
    EXPECT_TRUE(Near(page.At(45, 45), RGB(20, 160, 40))) << std::hex << page.At(45, 45);
    EXPECT_TRUE(Near(page.At(20, 20), RGB(255, 255, 255)));
    EXPECT_TRUE(Near(page.At(70, 70), RGB(255, 255, 255)));
}

TEST_F(Printing, anAbortedOrUnendedDocumentLeavesNoHalfFile)
{
    const std::u16string output = Output("dropped.pdf");
    {
        HDC printer = CreateDCW(nullptr, u"Office", nullptr, nullptr);
        ASSERT_NE(printer, nullptr);
        DOCINFOW doc{sizeof(DOCINFOW), u"Dropped", output.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(printer, &doc), 0);
        ASSERT_GT(StartPage(printer), 0);
        ASSERT_GT(EndPage(printer), 0);
        EXPECT_GT(AbortDoc(printer), 0);
        EXPECT_FALSE(std::filesystem::exists(dir + "/dropped.pdf"));
        EXPECT_EQ(EndDoc(printer), SP_ERROR) << "nothing left to end";
        DeleteDC(printer);
    }
    {
        HDC printer = CreateDCW(nullptr, u"Office", nullptr, nullptr);
        DOCINFOW doc{sizeof(DOCINFOW), u"Forgotten", output.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(printer, &doc), 0);
        ASSERT_GT(StartPage(printer), 0);
        DeleteDC(printer);
        EXPECT_FALSE(std::filesystem::exists(dir + "/dropped.pdf")) << "a DC deleted mid-document drops it";
    }
    // A page drawn but not ended is ended by EndDoc.
    HDC printer = CreateDCW(nullptr, u"Office", nullptr, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Kept", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(printer, &doc), 0);
    ASSERT_GT(StartPage(printer), 0);
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);
    const std::string info = RunCommand("pdfinfo '" + dir + "/dropped.pdf' 2>&1");
    EXPECT_EQ(Field(info, "Pages"), "1") << info;
}

// The file printer is there among the print system's printers (and known by
// name even beside test printers); its documents need a file. The abort
// procedure is asked at every StartPage and EndPage, and its FALSE fails
// that call alone: the document still ends with the pages that went.
TEST_F(Printing, theFilePrinterWritesPdfFilesAndTheAbortProcedureCanStopAPage)
{
    win::test::UseSystemPrinters();
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count));
    ASSERT_GE(count, 1u);
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(printers[count - 1].pPrinterName), win::kFilePrinterName) << "last, after the system's";
    EXPECT_FALSE(printers[count - 1].Attributes & PRINTER_ATTRIBUTE_DEFAULT);
    win::test::SetPrinters({{u"Office", u"HP LaserJet 4"}}, u"Office");

    HDC printer = CreateDCW(u"WINSPOOL", win::kFilePrinterName, nullptr, nullptr);
    ASSERT_NE(printer, nullptr);
    DOCINFOW noFile{sizeof(DOCINFOW), u"Nowhere", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocW(printer, &noFile), SP_ERROR) << "the file printer needs a file";
    HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(SetAbortProc(display, nullptr), SP_ERROR) << "no printer";
    DeleteDC(display);

    static int asked = 0;
    static int refuseAt = 0;
    asked = 0;
    refuseAt = 3; // the second page's StartPage
    ASSERT_GT(SetAbortProc(printer, [](HDC, int code) -> BOOL { return code == 0 && ++asked != refuseAt; }), 0);
    const std::u16string output = Output("file-printer.pdf");
    DOCINFOW doc{sizeof(DOCINFOW), u"To a file", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(printer, &doc), 0);
    EXPECT_GT(StartPage(printer), 0);
    Fill(printer, RECT{300, 600, 900, 1200}, RGB(220, 30, 30));
    EXPECT_GT(EndPage(printer), 0);
    EXPECT_EQ(StartPage(printer), SP_ERROR) << "the procedure said no";
    EXPECT_GT(StartPage(printer), 0);
    EXPECT_GT(EndPage(printer), 0);
    EXPECT_EQ(asked, 5);
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);
    const std::string info = RunCommand("pdfinfo '" + dir + "/file-printer.pdf' 2>&1");
    EXPECT_EQ(Field(info, "Pages"), "2") << info;
}

} // namespace printing_test

namespace printing_test {
// The device settings reach the document: each row a paper and orientation
// (and copies) given to CreateDCW, the sheet in printer pixels, the page
// size pdfinfo reads and the pages two drawn pages become.
TEST_F(Printing, theDeviceSettingsGiveTheSheetItsPaperOrientationAndCopies)
{
    struct Case
    {
        short paper;
        short orientation;
        short copies;
        int width, height; // printer pixels
        const char* pageSize;
        const char* pages;
    };
    const Case cases[] = {
        {DMPAPER_A5, DMORIENT_LANDSCAPE, 1, 2480, 1748, "595 x 420 pts (A5)", "2"},
        {DMPAPER_A5, DMORIENT_PORTRAIT, 1, 1748, 2480, "420 x 595 pts (A5)", "2"},
        {DMPAPER_LETTER, DMORIENT_PORTRAIT, 3, 2550, 3300, "612 x 792 pts (letter)", "6"},
        {DMPAPER_A4, DMORIENT_LANDSCAPE, 2, 3508, 2480, "842 x 595 pts (A4)", "4"},
    };
    int row = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(row);
        DEVMODEW mode{};
        ASSERT_EQ(DocumentPropertiesW(nullptr, nullptr, u"Office", nullptr, nullptr, 0), -1) << "no handle";
        HANDLE handle = nullptr;
        ASSERT_TRUE(OpenPrinterW(u"Office", &handle, nullptr));
        ASSERT_EQ(DocumentPropertiesW(nullptr, handle, u"Office", nullptr, nullptr, 0), LONG(sizeof(DEVMODEW)));
        ASSERT_EQ(DocumentPropertiesW(nullptr, handle, u"Office", &mode, nullptr, DM_OUT_BUFFER), IDOK);
        mode.dmPaperSize = c.paper;
        mode.dmOrientation = c.orientation;
        mode.dmCopies = c.copies;
        ASSERT_EQ(DocumentPropertiesW(nullptr, handle, u"Office", &mode, &mode, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
        ASSERT_TRUE(ClosePrinter(handle));
        HDC printer = CreateDCW(u"WINSPOOL", u"Office", nullptr, &mode);
        ASSERT_NE(printer, nullptr);
        EXPECT_EQ(GetDeviceCaps(printer, PHYSICALWIDTH), c.width);
        EXPECT_EQ(GetDeviceCaps(printer, PHYSICALHEIGHT), c.height);
        const std::string name = "settings" + std::to_string(row++) + ".pdf";
        const std::u16string output = Output(name);
        DOCINFOW doc{sizeof(DOCINFOW), u"Settings", output.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(printer, &doc), 0);
        for (int page = 0; page < 2; ++page)
        {
            ASSERT_GT(StartPage(printer), 0);
            Fill(printer, RECT{100, 100, 400, 400}, RGB(220, 30, 30));
            ASSERT_GT(EndPage(printer), 0);
        }
        ASSERT_GT(EndDoc(printer), 0);
        DeleteDC(printer);
        const std::string info = RunCommand("pdfinfo '" + dir + "/" + name + "' 2>&1");
        EXPECT_EQ(Field(info, "Page size"), c.pageSize) << info;
        EXPECT_EQ(Field(info, "Pages"), c.pages) << info;
    }
}
} // namespace printing_test
