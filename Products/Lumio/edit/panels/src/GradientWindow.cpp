// The channel gradient bar, the hue strip and the pixel readers.
#include "Products/Lumio/edit/panels/GradientWindow.h"

#include "Platform/mfc/WinApp.h"

#include "Common/ui/DrawingRoutines.h"
#include "Common/ui/MemDC.h"
#include "Platform/mfc/Dc.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CGradientWindow, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CGradientWindow::CGradientWindow()
{
    WNDCLASSW existing{};
    // The first window constructed registers the class and later ones return here, since
    // registering the same name again would fail.
    if (GetClassInfoW(AfxGetInstanceHandle(), kGradientWindowClass, &existing))
        return;
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // No brush, and OnEraseBkgnd reports the job done, so nothing is painted ahead of the gradient
    // and the bar does not flicker.
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kGradientWindowClass;
    if (!RegisterClassW(&wc))
        AfxThrowResourceException();
}

void CGradientWindow::SetChannel(int newChannel)
{
    channel = newChannel;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

COLORREF CGradientWindow::ChannelColor(int code)
{
    switch (code)
    {
    case kChannelRed: return RGB(255, 0, 0);
    case kChannelBlue: return RGB(0, 0, 255);
    case kChannelGreen: return RGB(0, 255, 0);
    default: return RGB(255, 255, 255);
    }
}

// One end is black and the other the channel's colour. The vertical setting swaps the ends, so the
// colour comes first.
void CGradientWindow::GetColors(COLORREF* first, COLORREF* second) const
{
    const COLORREF colour = ChannelColor(channel);
    *first = vertical ? colour : RGB(0, 0, 0);
    *second = vertical ? RGB(0, 0, 0) : colour;
}

BOOL CGradientWindow::OnEraseBkgnd(CDC*) { return TRUE; }

void CGradientWindow::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CMemDC dc(&paint, &client);
    COLORREF first = 0, second = 0;
    GetColors(&first, &second);
    DrawGradientRect(dc.m_hDC, &client, first, second, /*horizontal=*/horizontal != 0, /*mirrored=*/false);
}

// Fills bgr in blue, green, red order. It is left as it was for a null picture, a null row, a
// depth not listed or an index outside the palette, so the caller should preset it. x is not
// checked against the width.
void ReadPixelRGB(const CDIBPtr& image, int x, int y, BYTE bgr[3])
{
    if (image.IsNull())
        return;
    const CDIB& dib = *image;
    const BYTE* row = dib.GetScanLine(dib.GetHeight() - 1 - y);
    if (!row)
        return;
    const RGBQUAD* palette = dib.GetPalette();
    const auto fromPalette = [&](int index) {
        if (!palette || index >= dib.GetNumColors())
            return;
        bgr[0] = palette[index].rgbBlue, bgr[1] = palette[index].rgbGreen, bgr[2] = palette[index].rgbRed;
    };
    switch (dib.GetBitCount())
    {
    // The leftmost pixel is the top bit: x 10 is bit 5 of byte 1.
    case 1: fromPalette((row[x / 8] >> (7 - x % 8)) & 1); break;
    case 4: fromPalette(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F); break;
    case 8: fromPalette(row[x]); break;
    case 15:
    case 16:
    {
        // Both depths are read as five bits a colour with blue lowest. The bits land at the top of
        // each byte, so 0x7FFF gives 248 three times, not 255.
        WORD w = 0;
        std::memcpy(&w, row + x * 2, 2);
        bgr[0] = BYTE(w << 3);
        bgr[1] = BYTE((w >> 2) & 0xF8);
        bgr[2] = BYTE((w >> 7) & 0xF8);
        break;
    }
    case 24: std::memcpy(bgr, row + x * 3, 3); break;
    case 64:
    {
        WORD v[4];
        std::memcpy(v, row + x * 8, 8);
        // The 64-bit words start with red, the reverse of bgr, and only their high bytes are kept.
        bgr[2] = BYTE(v[0] >> 8), bgr[1] = BYTE(v[1] >> 8), bgr[0] = BYTE(v[2] >> 8);
        break;
    }
    default: break;
    }
}

// Copies the four words in stored order at full precision. For other depths values is not touched.
void ReadPixel64(const CDIBPtr& image, int x, int y, WORD values[4])
{
    if (image.IsNull() || image->GetBitCount() != 64)
        return;
    const BYTE* row = image->GetScanLine(image->GetHeight() - 1 - y);
    if (row)
        std::memcpy(values, row + size_t(x) * 8, 8);
}
