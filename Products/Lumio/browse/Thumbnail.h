// The thumbnail painters: CThumbnail paints one list item as a thumbnail
// cell (background, picture, frame, drop shadow, text lines, label, outer
// border and focus mark) and computes the cell geometry the list windows
// lay their cells out with; CDropShadow draws the soft shadow under a
// picture. Every setting comes from the list's IThumbnailInterface, every
// colour from the colour scheme; the display gamma runs through CGamma.
//
// Geometry, for a picture area w x h:
//   margin m = min(w, h) / 100 + 5, border g = max(min(w, h) / 35, 2) with
//   borders on, shadow s = 4 with shadows on, overlay strip o = 10 with any
//   overlay on, text block t = lines x line height + 2 with text lines.
//
// Painters run on the user-interface thread; the pictures they draw come
// from the thumbnail cache at cell size, so only the gamma and the stretch
// run while painting.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"
#include "Platform/windows/Gdi.h"

#include <vector>

class IThumbnailInterface;

// A soft black shadow right of and below a rectangle.
class CDropShadow
{
public:
    static constexpr int kAlpha = 128;

    CDropShadow() = default;
    virtual ~CDropShadow() = default;
    // The bottom band, the right band and three corners around the
    // rectangle (left, top, right, bottom), each `size` pixels deep.
    void DrawShadow(HDC dc, int left, int top, int right, int bottom, int size);
    // Alpha of a corner pixel at distance d from the corner's inner point.
    static int CornerAlpha(double distance, int size);

private:
    // The bottom-right corner's alpha values, made at the first size.
    std::vector<BYTE> corner;
    int cornerSize = 0;
};

// What one call sets before painting.
struct ThumbnailLayout
{
    IThumbnailInterface* settings = nullptr;
    int lineHeight = 14;
    HFONT textFont = nullptr;
    HFONT labelFont = nullptr;
    int labelFontHeight = 13;
    double gamma = 1.0;
};

class CThumbnail
{
public:
    enum Mode
    {
        kModeThumbnails = 0,
        kModeTiles = 1,
        kModeDetailsRow = 2,
    };
    // State flags of DrawItem.
    enum State : UINT
    {
        kSelected = 0x01,
        kFocused = 0x02,
        kListHasFocus = 0x04,
        kGhosted = 0x08,
        kFolderPicture = 0x10,
        kDropHighlighted = 0x20,
        kAlternateFolder = 0x40,
        kThirdBackground = 0x80,
    };
    // Parts answered by HitTest.
    enum HitPart
    {
        kHitNothing = 0,
        kHitLabel = 1,
        kHitText = 16,
        kHitPicture = 256,
    };
    static constexpr int kShadowSize = 4;
    static constexpr int kOverlayStrip = 10;
    static constexpr int kTileTextWidth = 200;
    // Gammas this close to 1 leave standard pictures alone.
    static constexpr double kGammaThreshold = 0.001;

    CThumbnail() = default;
    virtual ~CThumbnail() = default;

    void SetLayout(const ThumbnailLayout& layout);

    // The quantities above.
    int Margin(int w, int h) const;
    int Border(int w, int h) const;
    int Shadow() const;
    int OverlayStrip() const;
    int TextBlock() const;

    // Relative to the cell.
    virtual RECT GetLabelRect(int w, int h, int mode);
    virtual SIZE GetCellSize(int w, int h, int mode);
    // The current item's cell in the device context.
    virtual RECT GetCellRect();
    RECT GetFrameRect(int w, int h, int mode);
    RECT GetPictureRect(int w, int h, int mode);
    RECT GetTextArea(int w, int h, int mode);
    // The whole cell, the label included.
    RECT GetCellWithLabel(int w, int h, int mode);
    int GetMinimumTileHeight(int w, int h) const;
    // The part of the cell at `origin` under the point; its rectangle (at
    // the origin) in `part`.
    int HitTest(POINT point, POINT origin, int w, int h, int mode, RECT* part);

    // Where a picture of pictureW x pictureH (full size fullW x fullH, 0
    // when unknown) goes in `area`: scaled to fit, never enlarged beyond
    // its full size, centred.
    static RECT PlacePicture(const RECT& area, int pictureW, int pictureH, int fullW, int fullH);
    static bool AppliesGamma(double gamma) { return gamma - 1.0 > kGammaThreshold || 1.0 - gamma > kGammaThreshold; }

    void DrawItem(HDC dc, int mode, int item, int subItem, int w, int h, const RECT& cell, UINT state,
                  int overlayIcon, const WCHAR* label);
    // Whether the last DrawItem drew the item's own picture (not its type
    // icon while the picture is still being made).
    bool DrewPicture() const { return drewPicture; }

protected:
    virtual CDIBPtr GetPicture(int item);
    void DrawStandardPicture(HDC dc, UINT state);
    void DrawFolderPicture(HDC dc, UINT state);
    void DrawLabel(HDC dc, UINT state, const WCHAR* label);
    // The picture with the display gamma applied (always for folders).
    CDIBPtr WithGamma(const CDIBPtr& picture, bool always) const;

    IThumbnailInterface* settings = nullptr;
    int lineHeight = 14;
    HFONT textFont = nullptr;
    HFONT labelFont = nullptr;
    int labelFontHeight = 13;
    int item = -1;
    int subItem = 0;
    int mode = kModeThumbnails;
    int imageWidth = 0;
    int imageHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
    COLORREF background = 0;
    double gamma = 1.0;
    bool drewPicture = false;
    CDropShadow shadow;
};

// The painter of the advanced (grouped) file list: its thumbnail cells carry
// no label allowance, the label goes below the cell.
class CAFLThumbnail : public CThumbnail
{
public:
    SIZE GetCellSize(int w, int h, int mode) override;
};

// A copy of an 8- or 24-bit picture with every pixel whose row and column
// have the same parity turned white; other depths come back unchanged.
CDIBPtr GhostPicture(const CDIBPtr& picture);
