#include "Common/ui/MemDC.h"

#include "Platform/windows/Printers.h"
#include "Platform/windows/Printing.h"
#include "UiTestSupport.h"
#include "Platform/win32/tests/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace mem_dc_test {

namespace
{
const COLORREF Red = RGB(220, 30, 40), Blue = RGB(30, 60, 220), White = RGB(255, 255, 255);

// The same drawing, straight onto a canvas or through an off-screen DC.
void Draw(HDC dc)
{
    RECT box{60, 40, 100, 80};
    HBRUSH red = CreateSolidBrush(Red);
    FillRect(dc, &box, red);
    DeleteObject(red);
    HPEN pen = CreatePen(PS_SOLID, 1, Blue);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 55, 35, nullptr);
    LineTo(dc, 140, 120);
    SelectObject(dc, old);
    DeleteObject(pen);
}

struct Mapping
{
    const char* name;
    int mode;
    SIZE window;
    SIZE viewport;
    POINT origin;
};

void Apply(HDC dc, const Mapping& m)
{
    SetMapMode(dc, m.mode);
    SetWindowExtEx(dc, m.window.cx, m.window.cy, nullptr);
    SetViewportExtEx(dc, m.viewport.cx, m.viewport.cy, nullptr);
    SetWindowOrgEx(dc, m.origin.x, m.origin.y, nullptr);
}

class OffscreenDCs : public uitest::UiTest
{
};
} // namespace

TEST_F(OffscreenDCs, drawLikeTheTargetUnderItsOriginAndMappingMode)
{
    const Mapping mappings[] = {
        {"text", MM_TEXT, {1, 1}, {1, 1}, {0, 0}},
        {"scrolled", MM_TEXT, {1, 1}, {1, 1}, {50, 30}},
        {"doubled", MM_ANISOTROPIC, {100, 100}, {200, 200}, {20, 10}},
        {"upward", MM_ANISOTROPIC, {100, 100}, {100, -100}, {0, 200}},
    };
    for (const auto& m : mappings)
    {
        uitest::Canvas direct(240, 240, White), buffered(240, 240, White), memory(240, 240, White);
        Apply(direct.dc, m);
        Draw(direct.dc);
        // The area: the whole canvas in the target's logical coordinates.
        CRect area(0, 0, 240, 240);
        DPtoLP(direct.dc, reinterpret_cast<LPPOINT>(&area), 2);
        area.NormalizeRect();

        Apply(buffered.dc, m);
        {
            CDC target;
            target.Attach(buffered.dc);
            {
                CBufferMemDC dc(&target, area, White);
                Draw(dc.m_hDC);
            }
            target.Detach();
        }
        Apply(memory.dc, m);
        SetBkColor(memory.dc, White);
        {
            CDC target;
            target.Attach(memory.dc);
            {
                CMemDC dc(&target, &area);
                Draw(dc.m_hDC);
            }
            target.Detach();
        }
        int differentBuffered = 0, differentMemory = 0, red = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 240; ++x)
            {
                differentBuffered += buffered.At(x, y) != direct.At(x, y);
                differentMemory += memory.At(x, y) != direct.At(x, y);
                red += direct.At(x, y) == Red;
            }
        EXPECT_GT(red, 100) << m.name;
        EXPECT_EQ(differentBuffered, 0) << m.name;
        EXPECT_EQ(differentMemory, 0) << m.name;
    }
}

TEST_F(OffscreenDCs, withoutARectangleCoverOnlyTheClipBox)
{
    uitest::Canvas canvas(120, 120, White);
    SetBkColor(canvas.dc, White);
    IntersectClipRect(canvas.dc, 20, 20, 60, 60);
    CDC target;
    target.Attach(canvas.dc);
    {
        CMemDC dc(&target);
        EXPECT_EQ(dc.GetArea(), CRect(20, 20, 60, 60));
        RECT all{0, 0, 120, 120};
        HBRUSH red = CreateSolidBrush(Red);
        FillRect(dc.m_hDC, &all, red);
        DeleteObject(red);
    }
    target.Detach();
    SelectClipRgn(canvas.dc, nullptr);
    EXPECT_EQ(canvas.At(30, 30), Red);
    EXPECT_EQ(canvas.At(10, 10), White);
    EXPECT_EQ(canvas.At(70, 70), White);
}

TEST_F(OffscreenDCs, anOriginMovedAfterConstructionMovesTheBlock)
{
    uitest::Canvas canvas(120, 120, White);
    CDC target;
    target.Attach(canvas.dc);
    {
        CBufferMemDC dc(&target, CRect(0, 0, 20, 20), Red);
        SetWindowOrgEx(canvas.dc, -30, -40, nullptr); // scrolled by the owner
    }
    target.Detach();
    EXPECT_EQ(canvas.At(35, 45), Red);
    EXPECT_EQ(canvas.At(5, 5), White);
}

TEST_F(OffscreenDCs, copyBitmapMakesAnEqualCopy)
{
    uitest::Canvas source(30, 20, Blue);
    SetPixel(source.dc, 3, 4, Red);
    CBitmap from, to;
    from.Attach(CreateCompatibleBitmap(source.dc, 30, 20));
    HDC mem = CreateCompatibleDC(source.dc);
    HGDIOBJ old = SelectObject(mem, from.m_hObject);
    BitBlt(mem, 0, 0, 30, 20, source.dc, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    EXPECT_EQ(CopyBitmap(from, to), 1);
    const win::test::Image copy = win::test::ReadBitmap(static_cast<HBITMAP>(to.m_hObject));
    ASSERT_EQ(copy.width, 30);
    ASSERT_EQ(copy.height, 20);
    EXPECT_EQ(copy.At(3, 4), Red);
    EXPECT_EQ(copy.At(10, 10), Blue);
}

// A printer is drawn on directly: the PDF the page goes to shows the same
// pixels as the drawing made straight onto a canvas, for each mapping.
TEST_F(OffscreenDCs, onAPrinterDrawStraightOntoThePage)
{
    win::test::SetPrinters({{u"Office", u"HP LaserJet 4"}}, u"Office");
    const std::string pattern = lumiotest::MakeTempFolder("memdc-print");
    ASSERT_FALSE(pattern.empty());
    const std::string dir = pattern;
    struct Cleanup
    {
        std::string dir;
        ~Cleanup()
        {
            win::test::UseSystemPrinters();
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    } cleanup{dir};

    const Mapping mappings[] = {
        {"text", MM_TEXT, {1, 1}, {1, 1}, {0, 0}},
        {"doubled", MM_ANISOTROPIC, {100, 100}, {200, 200}, {20, 10}},
    };
    const std::string pdf = dir + "/page.pdf";
    const std::u16string output(pdf.begin(), pdf.end());
    HDC printer = CreateDCW(u"WINSPOOL", u"Office", nullptr, nullptr);
    ASSERT_NE(printer, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Off-screen", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(printer, &doc), 0);
    for (const Mapping& m : mappings)
    {
        ASSERT_GT(StartPage(printer), 0);
        SetMapMode(printer, MM_TEXT);
        SetWindowOrgEx(printer, 0, 0, nullptr);
        Apply(printer, m);
        CRect area(0, 0, 240, 240);
        DPtoLP(printer, reinterpret_cast<LPPOINT>(&area), 2);
        area.NormalizeRect();
        CDC target;
        target.Attach(printer);
        {
            CBufferMemDC dc(&target, area, White);
            EXPECT_EQ(dc.m_hDC, printer) << m.name << ": the printer's own handle";
            Draw(dc.m_hDC);
        }
        EXPECT_EQ(target.Detach(), printer);
        EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER) << m.name << ": the target keeps its handle";
        ASSERT_GT(EndPage(printer), 0);
    }
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);

    // The top-left 240 pixels of each page at the printer's resolution.
    const std::string command = "pdftoppm -r " + std::to_string(win::kPrinterDpi) +
                                " -x 0 -y 0 -W 240 -H 240 -png '" + pdf + "' '" + dir + "/page' 2>&1";
    if (FILE* pipe = ::popen(command.c_str(), "r"))
        ::pclose(pipe);
    for (std::size_t i = 0; i < std::size(mappings); ++i)
    {
        const Mapping& m = mappings[i];
        const win::test::Image page = win::test::LoadPng(dir + "/page-" + std::to_string(i + 1) + ".png");
        ASSERT_EQ(page.width, 240) << m.name;
        win::test::SavePng(page, uitest::PngPath(std::string("memdc-printed-") + m.name));
        uitest::Canvas direct(240, 240, White);
        Apply(direct.dc, m);
        Draw(direct.dc);
        // The thin line's edges are smoothed by the PDF renderer: pixels
        // within two of it are left out.
        const auto nearLine = [&](int x, int y) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < 240 && ny < 240 && direct.At(nx, ny) == Blue)
                        return true;
                }
            return false;
        };
        int different = 0, red = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 240; ++x)
            {
                if (nearLine(x, y))
                    continue;
                const COLORREF a = page.At(x, y), b = direct.At(x, y);
                constexpr int kTolerance = 40; // the page's picture is compressed in the PDF
                different += std::abs(GetRValue(a) - GetRValue(b)) > kTolerance ||
                             std::abs(GetGValue(a) - GetGValue(b)) > kTolerance ||
                             std::abs(GetBValue(a) - GetBValue(b)) > kTolerance;
                red += b == Red;
            }
        EXPECT_GT(red, 1000) << m.name;
        EXPECT_LT(different, 24) << m.name;
    }
}

} // namespace mem_dc_test
