#include "Common/ui/MemDC.h"

#include "UiTestSupport.h"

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
