// Drawing helpers of the print code: a 24-bit bitmap to draw a page or a
// picture on, and text drawn in a settings font and colour.
#pragma once

#include "Products/Lumio/print/PrintDlg.h"

// A 24-bit bottom-up bitmap with a memory DC of `like`'s kind (the screen's
// when null) selecting it; GetPixel and SetPixel work on it as on any DC.
struct PrintBitmap
{
    PrintBitmap(HDC like, int width, int height)
    {
        HDC screen = like ? nullptr : ::GetDC(nullptr);
        dc = ::CreateCompatibleDC(like ? like : screen);
        if (screen)
            ::ReleaseDC(nullptr, screen);
        info.biSize = sizeof info;
        info.biWidth = width;
        info.biHeight = height;
        info.biPlanes = 1;
        info.biBitCount = 24;
        info.biCompression = BI_RGB;
        bitmap = ::CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
        old = ::SelectObject(dc, bitmap);
    }
    ~PrintBitmap()
    {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    PrintBitmap(const PrintBitmap&) = delete;
    PrintBitmap& operator=(const PrintBitmap&) = delete;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    BITMAPINFOHEADER info{};
    void* bits = nullptr;
};

// A crop fraction counts above this.
inline constexpr double kPrintCropEpsilon = 0.0001;
// Pixels each side of a layout's caption.
inline constexpr int kLayoutCaptionMargin = 30;

// Text in a settings font (its height in points), colour and drawing
// flags, on a transparent background; the DC's font, colour and mode stay.
// `dpi`: the resolution the points are counted at; 0, the DC's own.
inline void DrawPrintText(HDC dc, const WCHAR* text, const LOGFONTW& font, COLORREF colour, UINT format, RECT where,
                          int dpi = 0)
{
    HFONT made = dpi > 0 ? CPrintDlg::MakePrintFont(dpi, font) : CPrintDlg::MakePrintFont(dc, font);
    HGDIOBJ oldFont = ::SelectObject(dc, made);
    const COLORREF oldColour = ::SetTextColor(dc, colour);
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, text, -1, &where, format);
    ::SetBkMode(dc, oldMode);
    ::SetTextColor(dc, oldColour);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(made);
}
