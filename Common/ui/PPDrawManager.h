// The draw manager of the HTML renderer and the HTML message box: fills of
// sixteen kinds (solid, gradients, textures), frames and lines in five pen
// kinds, and bitmaps and icons drawn scaled, with a transparent colour,
// colour effects, a hard or blurred drop shadow and per-pixel alpha. It has
// no window: every call takes the DC and coordinates.
//
//     CPPDrawManager draw;
//     draw.FillArea(hdc, CPPDrawManager::kFillVGradient, rect, RGB(255, 255, 255), 0, RGB(0, 0, 128));
//     draw.DrawFrame(hdc, rect, RGB(0, 0, 0), RGB(0, 0, 0), CPPDrawManager::kPenDouble, 1);
//     draw.DrawBitmapImage(hdc, x, y, 16, 16, bitmap, true, RGB(255, 0, 255), CPPDrawManager::kEffectGray);
//
// Pixels of the 32-bit copies it works on are 0xAARRGGBB (memory order
// blue, green, red, alpha); colours are COLORREFs. User-interface thread.
#pragma once

#include "Common/foundation/CeXDib.h"
#include "Platform/windows/Gdi.h"

#include <vector>

class CPPDrawManager
{
public:
    // Fill kinds; any other number fills solid.
    enum FillKind : int
    {
        kFillSolid = 0,
        kFillHGradient = 1,
        kFillVGradient = 2,
        kFillHCGradient = 3, // to the centre and back
        kFillVCGradient = 4,
        kFill3HGradient = 5, // begin, middle, end
        kFill3VGradient = 6,
        kFillNoise = 7,
        kFillDiagShade = 8,
        kFillHShade = 9,
        kFillVShade = 10,
        kFillHBump = 11,
        kFillVBump = 12,
        kFillSoftBump = 13,
        kFillHardBump = 14,
        kFillMetal = 15,
    };
    // Pen kinds of frames and lines; any other number draws solid.
    enum PenKind : int
    {
        kPenNull = 0,
        kPenSolid = 1,
        kPenDash = 2,
        kPenDot = 3,
        kPenDashDot = 4,
        kPenDashDotDot = 5,
        kPenDouble = 6,
    };
    // Effect flags of images.
    enum Effect : DWORD
    {
        kEffectGray = 0x0001,
        kEffectDarker = 0x0002,
        kEffectLighter = 0x0004,
        kEffectMono = 0x0008, // every image pixel the one fill colour
        kEffectHardShadow = 0x0100,
        kEffectSoftShadow = 0x0200,
        kEffectInverse = 0x8000,
    };

    CPPDrawManager();
    virtual ~CPPDrawManager();
    CPPDrawManager(const CPPDrawManager&) = delete;
    CPPDrawManager& operator=(const CPPDrawManager&) = delete;

    void FillArea(HDC hdc, int kind, const RECT& rect, COLORREF begin, COLORREF middle, COLORREF end,
                  BYTE granularity = 0, BYTE colouring = 0);
    // 64 bands from start towards end, left to right or top to bottom.
    void FillGradientBands(HDC hdc, const RECT& rect, COLORREF start, COLORREF end, bool horizontal);
    // Builds a texture (kinds 7 to 15) of the size in the manager's picture.
    void FillTexture(int width, int height, int kind, BYTE granularity, BYTE colouring, COLORREF begin,
                     COLORREF middle, COLORREF end);

    // First colour: left and top edges; second: right and bottom.
    void DrawFrame(HDC hdc, int left, int top, int right, int bottom, COLORREF first, COLORREF second, int penKind,
                   int width);
    void DrawFrame(HDC hdc, const RECT& rect, COLORREF first, COLORREF second, int penKind, int width);
    void DrawStyledLine(HDC hdc, int x1, int y1, int x2, int y2, COLORREF colour, int penKind, int width);
    // Tiles copied from the source origin, columns from the left, rows from
    // the top, cut at the right and bottom edges.
    void TileBitmap(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int tileWidth,
                    int tileHeight);

    // Twice the hotspot; (0, 0) for none.
    static void GetIconSize(HICON icon, SIZE* size);
    static void GetBitmapSize(HBITMAP bitmap, SIZE* size);
    // A new icon of the size (the caller destroys it); null when it cannot be made.
    static HICON ScaleIcon(HICON icon, int width, int height);

    // A new 32-bit DIB section of the bitmap's top-left area with the
    // effects applied (the caller deletes it); null when it cannot be made.
    HBITMAP MakeEffectBitmap(HBITMAP bitmap, int width, int height, DWORD effect, bool useMask, COLORREF mask,
                             COLORREF fill);
    void BlendByPercent(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int percent);
    // Weighted by the source's alpha (not premultiplied).
    void BlendByAlpha(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY);
    void DrawImageShadow(HDC hdc, int x, int y, int width, int height, HBITMAP shadow, bool blurred, int blurWidth,
                         int blurHeight);
    void DrawBitmapImage(HDC hdc, int x, int y, int width, int height, HBITMAP bitmap, bool useMask, COLORREF mask,
                         DWORD effect = 0, bool withShadow = false, int dx = 0, int dy = 0, int blurWidth = 0,
                         int blurHeight = 0, COLORREF imageColour = 0);
    void DrawIconImage(HDC hdc, int x, int y, int width, int height, HICON icon, DWORD effect = 0,
                       bool withShadow = false, int dx = 0, int dy = 0, int blurWidth = 0, int blurHeight = 0,
                       COLORREF imageColour = 0);
    void DrawStripImage(HDC hdc, int x, int y, int width, int height, HBITMAP strip, int index, int frameWidth,
                        int frameHeight, bool useMask, COLORREF mask, DWORD effect = 0, bool withShadow = false,
                        int dx = 0, int dy = 0, int blurWidth = 0, int blurHeight = 0, COLORREF imageColour = 0);
    // Scales each pixel of the area by its own factor (row by row from the top).
    void DarkenByValues(HDC hdc, int x, int y, int width, int height, const std::vector<double>& factors);
    // The factors DrawImageShadow applies for a shadow bitmap.
    void ShadowValues(HDC hdc, int width, int height, HBITMAP shadow, std::vector<double>& factors, bool blurred,
                      int blurWidth, int blurHeight);

    // Whether the last effect bitmap's source had any alpha.
    bool HasAlpha() const { return m_hasAlpha; }

    // The pixel operations (0xAARRGGBB in, alpha 0 out).
    static DWORD PixelGrey(DWORD p);
    static DWORD PixelInvert(DWORD p);
    static DWORD PixelScale(DWORD p, double f);
    static DWORD PixelBrighten(DWORD p, double f);
    static DWORD PixelMix(DWORD a, double wa, DWORD b, double wb);

private:
    void DrawEffectImage(HDC hdc, int x, int y, int width, int height, HBITMAP image, HBITMAP mask, HBITMAP shadow,
                         DWORD effect, bool withShadow, int dx, int dy, int blurWidth, int blurHeight);

    CCeXDib m_dib;
    bool m_hasAlpha = false;
};
