#include "Products/Lumio/browse/Thumbnail.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Draw.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Gamma.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/browse/ThumbnailInterface.h"

#include "PaintSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Scheme entries the painters use.
enum SchemeEntry
{
    kCellEntry = 5,
    kBackgroundEntry = 6,
    kTextEntry = 7,
    kFrameEntry = 8,
    kSelectedFocusEntry = 10,
    kSelectedEntry = 11,
    kSelectedTextFocusEntry = 12,
    kSelectedTextEntry = 13,
    kThirdBackgroundEntry = 16,
    kFocusPatternEntry = 33,
    kFocusPatternBackEntry = 34,
};

COLORREF Scheme(int entry)
{
    switch (entry)
    {
    case kCellEntry: return GetSchemeColor<kCellEntry>();
    case kBackgroundEntry: return GetSchemeColor<kBackgroundEntry>();
    case kTextEntry: return GetSchemeColor<kTextEntry>();
    case kFrameEntry: return GetSchemeColor<kFrameEntry>();
    case kSelectedFocusEntry: return GetSchemeColor<kSelectedFocusEntry>();
    case kSelectedEntry: return GetSchemeColor<kSelectedEntry>();
    case kSelectedTextFocusEntry: return GetSchemeColor<kSelectedTextFocusEntry>();
    case kSelectedTextEntry: return GetSchemeColor<kSelectedTextEntry>();
    case kThirdBackgroundEntry: return GetSchemeColor<kThirdBackgroundEntry>();
    case kFocusPatternEntry: return GetSchemeColor<kFocusPatternEntry>();
    case kFocusPatternBackEntry: return GetSchemeColor<kFocusPatternBackEntry>();
    default: return 0;
    }
}

using browse_paint::Fill;
using browse_paint::Frame;

RECT Offset(RECT r, int dx, int dy)
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Blends a block of black pixels with per-pixel alpha onto the DC.
void BlendBlack(HDC dc, int x, int y, int width, int height, const std::vector<BYTE>& alpha)
{
    if (width <= 0 || height <= 0)
        return;
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* memory = nullptr;
    HBITMAP band = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!band)
        return;
    BYTE* px = static_cast<BYTE*>(memory);
    for (int i = 0; i < width * height; ++i)
    {
        px[4 * i] = px[4 * i + 1] = px[4 * i + 2] = 0; // black, premultiplied
        px[4 * i + 3] = alpha[i];
    }
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, band);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, width, height, source, 0, 0, width, height, blend);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(band);
}
} // namespace

// ---- CDropShadow ------------------------------------------------------------------

int CDropShadow::CornerAlpha(double distance, int size)
{
    if (size <= 0)
        return 0;
    return std::max(0, static_cast<int>(kAlpha - (double(kAlpha) / size) * distance));
}

void CDropShadow::DrawShadow(HDC dc, int left, int top, int right, int bottom, int s)
{
    if (s <= 0)
        return;
    if (cornerSize != s)
    {
        // The bottom-right corner, its inner point at its top-left.
        corner.assign(size_t(s) * s, 0);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x)
                corner[size_t(y) * s + x] = BYTE(CornerAlpha(std::hypot(double(x), double(y)), s));
        cornerSize = s;
    }
    // Bottom band: alpha falls from 128 at its top to 0 at its bottom.
    const int bandW = right - left - s;
    if (bandW > 0)
    {
        std::vector<BYTE> a(size_t(bandW) * s);
        for (int y = 0; y < s; ++y)
            std::fill_n(a.begin() + size_t(y) * bandW, bandW, BYTE(kAlpha * (s - y) / s));
        BlendBlack(dc, left + s, bottom, bandW, s, a);
    }
    // Right band: from 128 at its left to 0 at its right.
    const int bandH = bottom - top - s;
    if (bandH > 0)
    {
        std::vector<BYTE> a(size_t(s) * bandH);
        for (int y = 0; y < bandH; ++y)
            for (int x = 0; x < s; ++x)
                a[size_t(y) * s + x] = BYTE(kAlpha * (s - x) / s);
        BlendBlack(dc, right, top + s, s, bandH, a);
    }
    // Corners: bottom-right as made; bottom-left mirrored across x (inner
    // point top-right); top-right mirrored across y (inner point bottom-left).
    std::vector<BYTE> mirrored(corner.size());
    BlendBlack(dc, right, bottom, s, s, corner);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            mirrored[size_t(y) * s + x] = corner[size_t(y) * s + (s - 1 - x)];
    BlendBlack(dc, left, bottom, s, s, mirrored);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            mirrored[size_t(y) * s + x] = corner[size_t(s - 1 - y) * s + x];
    BlendBlack(dc, right, top, s, s, mirrored);
}

// ---- CThumbnail geometry ----------------------------------------------------------

void CThumbnail::SetLayout(const ThumbnailLayout& layout)
{
    settings = layout.settings;
    lineHeight = layout.lineHeight;
    textFont = layout.textFont;
    labelFont = layout.labelFont;
    labelFontHeight = layout.labelFontHeight;
    gamma = layout.gamma;
    background = Scheme(kBackgroundEntry);
}

int CThumbnail::Margin(int w, int h) const
{
    return std::min(w, h) / 100 + 5;
}

int CThumbnail::Border(int w, int h) const
{
    return settings && settings->IsThumbBorderShown() ? std::max(std::min(w, h) / 35, 2) : 0;
}

int CThumbnail::Shadow() const
{
    return settings && settings->IsDropShadowShown() ? kShadowSize : 0;
}

int CThumbnail::OverlayStrip() const
{
    return settings && settings->AreOverlaysShown() ? kOverlayStrip : 0;
}

int CThumbnail::TextBlock() const
{
    if (!settings || !settings->AreTextLinesShown())
        return 0;
    const int lines = settings->GetTextLineTotal();
    return lines > 0 ? lines * lineHeight + 2 : 0;
}

int CThumbnail::GetMinimumTileHeight(int w, int h) const
{
    return lineHeight / 2 + 2 * lineHeight + Margin(w, h) + OverlayStrip();
}

SIZE CThumbnail::GetCellSize(int w, int h, int cellMode)
{
    const int m = Margin(w, h), g = Border(w, h), s = Shadow(), o = OverlayStrip();
    switch (cellMode)
    {
    case kModeTiles:
        return SIZE{w + std::max(w, kTileTextWidth) + 2 * g + 2 * m + s,
                    std::max(h + 2 * g + 2 * m + s, GetMinimumTileHeight(w, h))};
    case kModeDetailsRow:
        return SIZE{w + 2 * g + 2 * m + s, h + 2 * g + 2 * m + s + o};
    default:
    {
        int height = h + o + TextBlock() + 2 * g + 2 * m + s;
        if (settings && settings->AreLabelsShown())
            height += static_cast<int>(labelFontHeight * 1.5 + 0.5);
        return SIZE{w + 2 * g + 2 * m + s, height};
    }
    }
}

SIZE CAFLThumbnail::GetCellSize(int w, int h, int cellMode)
{
    if (cellMode != kModeThumbnails)
        return CThumbnail::GetCellSize(w, h, cellMode);
    const int m = Margin(w, h), g = Border(w, h), s = Shadow(), o = OverlayStrip();
    return SIZE{w + 2 * g + 2 * m + s, h + o + TextBlock() + 2 * g + 2 * m + s};
}

RECT CThumbnail::GetCellRect()
{
    const SIZE size = GetCellSize(imageWidth, imageHeight, mode);
    return RECT{offsetX, offsetY, offsetX + size.cx, offsetY + size.cy};
}

RECT CThumbnail::GetFrameRect(int w, int h, int cellMode)
{
    const int m = Margin(w, h), g = Border(w, h);
    const int top = m + (cellMode != kModeTiles ? OverlayStrip() : 0);
    return RECT{m, top, m + w + 2 * g, top + h + 2 * g};
}

RECT CThumbnail::GetPictureRect(int w, int h, int cellMode)
{
    const int g = Border(w, h);
    RECT f = GetFrameRect(w, h, cellMode);
    return RECT{f.left + g, f.top + g, f.right - g, f.bottom - g};
}

RECT CThumbnail::GetLabelRect(int w, int h, int cellMode)
{
    const SIZE cell = GetCellSize(w, h, cellMode);
    const bool labels = settings && settings->AreLabelsShown();
    if (cellMode == kModeThumbnails)
        return labels ? RECT{0, cell.cy, cell.cx, cell.cy + static_cast<int>(1.5 * labelFontHeight)} : RECT{};
    if (cellMode == kModeTiles)
    {
        const RECT f = GetFrameRect(w, h, cellMode);
        const int m = Margin(w, h), o = OverlayStrip();
        const int bottom = labels ? f.top + o + 1 + static_cast<int>(1.6 * labelFontHeight) : f.top + o;
        return RECT{f.right + Shadow() + m, f.top + o + m, cell.cx, bottom};
    }
    return RECT{};
}

RECT CThumbnail::GetCellWithLabel(int w, int h, int cellMode)
{
    const SIZE cell = GetCellSize(w, h, cellMode);
    RECT whole{0, 0, cell.cx, cell.cy};
    if (cellMode == kModeThumbnails && settings && settings->AreLabelsShown())
        whole.bottom = GetLabelRect(w, h, cellMode).bottom;
    return whole;
}

RECT CThumbnail::GetTextArea(int w, int h, int cellMode)
{
    const SIZE cell = GetCellSize(w, h, cellMode);
    const bool text = TextBlock() > 0;
    if (cellMode == kModeTiles)
    {
        const RECT label = GetLabelRect(w, h, cellMode);
        return RECT{label.left, label.bottom + 5, cell.cx, cell.cy - 5};
    }
    if (!text)
        return RECT{};
    if (cellMode == kModeThumbnails)
        return RECT{0, GetFrameRect(w, h, cellMode).bottom + Margin(w, h) + Shadow(), cell.cx, cell.cy};
    return RECT{0, 0, cell.cx, cell.cy};
}

int CThumbnail::HitTest(POINT point, POINT origin, int w, int h, int cellMode, RECT* part)
{
    const POINT p{point.x - origin.x, point.y - origin.y};
    auto inside = [&](const RECT& r) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; };
    const RECT label = GetLabelRect(w, h, cellMode);
    const RECT text = GetTextArea(w, h, cellMode);
    const RECT frame = GetFrameRect(w, h, cellMode);
    int hit = kHitNothing;
    RECT found{};
    if (inside(label))
        hit = kHitLabel, found = label;
    else if (inside(text))
        hit = kHitText, found = text;
    else if (inside(frame))
        hit = kHitPicture, found = frame;
    if (hit && part)
        *part = Offset(found, origin.x, origin.y);
    return hit;
}

RECT CThumbnail::PlacePicture(const RECT& area, int pictureW, int pictureH, int fullW, int fullH)
{
    const int areaW = area.right - area.left, areaH = area.bottom - area.top;
    if (pictureW <= 0 || pictureH <= 0)
        return RECT{};
    double scale = std::min(double(areaW) / pictureW, double(areaH) / pictureH);
    // Never enlarged beyond the picture's full size.
    if (scale > 1.0 && (fullW < areaW || fullH < areaH))
        scale = 1.0;
    const int w = static_cast<int>(pictureW * scale + 0.5);
    const int h = static_cast<int>(pictureH * scale + 0.5);
    const int left = (area.left + area.right) / 2 - w / 2 + 1;
    const int top = (area.top + area.bottom) / 2 - h / 2 + 1;
    return RECT{left, top, left + w, top + h};
}

// ---- painting ---------------------------------------------------------------------

CDIBPtr CThumbnail::GetPicture(int index)
{
    if (!settings)
        return CDIBPtr();
    return settings->GetListKind() ? settings->GetThumbnailPicture(index) : settings->GetThumbnailInfo(index);
}

CDIBPtr CThumbnail::WithGamma(const CDIBPtr& picture, bool always) const
{
    if (picture.IsNull() || (!always && !AppliesGamma(gamma)))
        return picture;
    CGamma filter;
    CGammaParams params;
    params.gamma = gamma;
    CDIBPtr corrected = filter.Run(picture, params);
    return corrected.IsNull() ? picture : corrected;
}

CDIBPtr GhostPicture(const CDIBPtr& picture)
{
    if (picture.IsNull())
        return picture;
    const int bits = picture->GetBitCount();
    if (bits != 8 && bits != 24)
        return picture;
    CDIBFactoryLock factory;
    CDIBPtr copy = factory->DuplicateDIB(picture);
    if (copy.IsNull())
        return picture;
    const int bytes = bits / 8;
    for (int y = 0; y < copy->GetHeight(); ++y)
    {
        BYTE* row = copy->GetScanLine(y);
        for (int x = y % 2; x < copy->GetWidth(); x += 2)
            std::fill_n(row + size_t(x) * bytes, bytes, BYTE(255));
    }
    return copy;
}

void CThumbnail::DrawStandardPicture(HDC dc, UINT state)
{
    CDIBPtr picture = GetPicture(item);
    drewPicture = !picture.IsNull();
    const RECT area = Offset(GetPictureRect(imageWidth, imageHeight, mode), offsetX, offsetY);
    if (picture.IsNull())
    {
        // No picture (yet, or ever): the entry's type icon, centred.
        const int icon = settings->GetIconIndex(item);
        HIMAGELIST icons = win::SystemImageList(/*small=*/false);
        int cx = 0, cy = 0;
        if (icon >= 0 && ImageList_GetIconSize(icons, &cx, &cy))
            ImageList_Draw(icons, icon, dc, area.left + (area.right - area.left - cx) / 2,
                           area.top + (area.bottom - area.top - cy) / 2,
                           (state & (kSelected | kDropHighlighted)) ? ILD_BLEND50 : ILD_NORMAL);
        return;
    }
    int fullW = 0, fullH = 0;
    settings->GetPictureSize(item, fullW, fullH);
    const RECT placed = PlacePicture(area, picture->GetWidth(), picture->GetHeight(), fullW, fullH);
    picture = WithGamma(picture, /*always=*/false);
    const int g = Border(imageWidth, imageHeight);
    const RECT frame{placed.left - g, placed.top - g, placed.right + g, placed.bottom + g};
    if (settings->IsDropShadowShown())
        shadow.DrawShadow(dc, frame.left, frame.top, frame.right, frame.bottom, kShadowSize);
    if (settings->IsThumbBorderShown())
    {
        Frame(dc, frame, Scheme(kFrameEntry));
        const RECT inside{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
        Fill(dc, inside, GetSysColor(COLOR_WINDOW));
    }
    if (state & kGhosted)
        picture = GhostPicture(picture);
    if (settings->GetHighQualityScaling())
        IP_DrawDIB(picture, dc, placed);
    else
        IP_StretchDrawDIB(picture, dc, placed, COLORONCOLOR);
}

void CThumbnail::DrawFolderPicture(HDC dc, UINT state)
{
    const RECT f = Offset(GetFrameRect(imageWidth, imageHeight, mode), offsetX, offsetY);
    const int x = f.left, y = f.top, right = f.right, bottom = f.bottom;
    const int c = right - 1, d = x + (c - x) / 4;
    const bool alternate = (state & kAlternateFolder) != 0;
    const COLORREF a = alternate ? RGB(255, 100, 76) : RGB(250, 208, 102);
    const COLORREF b = alternate ? RGB(255, 189, 173) : RGB(255, 251, 158);
    auto gradientPolygon = [&](const POINT* points, int count, COLORREF from, COLORREF to, bool horizontal) {
        HRGN region = CreatePolygonRgn(points, count, WINDING);
        const int saved = SaveDC(dc);
        SelectClipRgn(dc, region);
        const RECT box{x, y, right, bottom};
        DrawGradientRect(dc, &box, from, to, horizontal, false);
        RestoreDC(dc, saved);
        DeleteObject(region);
    };
    const POINT back[] = {{x + 5, y}, {d, y}, {d + 3, y + 3}, {right - 4, y + 3}, {c, y + 6}, {c, bottom - 1},
                          {x, bottom - 1}, {x, y + 6}};
    gradientPolygon(back, 8, a, b, /*horizontal=*/true);
    const POINT front[] = {{x, y + 8}, {x + 3, y + 6}, {right - 4, y + 6}, {c, y + 8}, {c, bottom - 1}, {x, bottom - 1}};
    gradientPolygon(front, 6, b, a, /*horizontal=*/false);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(197, 140, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const POINT backOutline[] = {{x + 5, y}, {d, y}, {d + 3, y + 3}, {right - 4, y + 3}, {c, y + 6}};
    Polyline(dc, backOutline, 5);
    const POINT frontTop[] = {{x, y + 9}, {x + 3, y + 6}, {right - 4, y + 6}, {c, y + 9}};
    Polyline(dc, frontTop, 4);
    SelectObject(dc, oldPen);
    DeleteObject(pen);

    CDIBPtr picture = GetPicture(item);
    if (picture.IsNull())
        return;
    picture = WithGamma(picture, /*always=*/true);
    const int s = Shadow();
    shadow.DrawShadow(dc, x, y + Margin(imageWidth, imageHeight), right, bottom, s);
    const RECT inner{x + 3, y + 10, right - 3, bottom - 3};
    if (settings->GetHighQualityScaling())
        IP_DrawDIB(picture, dc, inner);
    else
        IP_StretchDrawDIB(picture, dc, inner, COLORONCOLOR);
}

void CThumbnail::DrawLabel(HDC dc, UINT state, const WCHAR* label)
{
    if (!label)
        return;
    RECT r = Offset(GetLabelRect(imageWidth, imageHeight, mode), offsetX, offsetY);
    if (mode == kModeThumbnails)
        Fill(dc, r, background);
    HGDIOBJ oldFont = labelFont ? SelectObject(dc, labelFont) : nullptr;
    const bool selected = (state & (kSelected | kDropHighlighted)) != 0;
    SetTextColor(dc, selected ? Scheme((state & kListHasFocus) ? kSelectedTextFocusEntry : kSelectedTextEntry)
                              : Scheme(kTextEntry));
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    if (mode != kModeTiles)
        format |= DT_CENTER;
    DrawTextW(dc, label, -1, &r, format);
    if (oldFont)
        SelectObject(dc, oldFont);
}

void CThumbnail::DrawItem(HDC target, int cellMode, int index, int sub, int w, int h, const RECT& cell, UINT state,
                          int overlayIcon, const WCHAR* label)
{
    (void)overlayIcon;
    if (!settings)
        return;
    const int saved = SaveDC(target);
    drewPicture = false;
    item = index;
    subItem = sub;
    mode = cellMode;
    imageWidth = w;
    imageHeight = h;
    const int cellW = cell.right - cell.left, cellH = cell.bottom - cell.top;

    // Folders are painted off screen and copied once.
    HDC dc = target;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    if (state & kFolderPicture)
    {
        memory = CreateCompatibleDC(target);
        bitmap = CreateCompatibleBitmap(target, cellW, cellH);
        oldBitmap = SelectObject(memory, bitmap);
        dc = memory;
        offsetX = offsetY = 0;
    }
    else
    {
        offsetX = cell.left;
        offsetY = cell.top;
    }
    const RECT local{offsetX, offsetY, offsetX + cellW, offsetY + cellH};

    int backEntry = settings->IsThumbBackgroundShown() || mode == kModeTiles ? kBackgroundEntry : kCellEntry;
    if (state & (kSelected | kDropHighlighted))
        backEntry = (state & kListHasFocus) ? kSelectedFocusEntry : kSelectedEntry;
    else if (state & kThirdBackground)
        backEntry = kThirdBackgroundEntry;
    background = Scheme(backEntry);
    Fill(dc, local, background);

    if (state & kFolderPicture)
        DrawFolderPicture(dc, state);
    else
        DrawStandardPicture(dc, state);

    SetBkMode(dc, TRANSPARENT);
    if (state & kFocused)
        DrawPatternFrame(dc, &local, Scheme(kFocusPatternEntry), Scheme(kFocusPatternBackEntry));
    else if (settings->IsOuterBorderShown() || mode == kModeTiles)
        Frame(dc, local, Scheme(kFrameEntry));

    if (settings->AreLabelsShown())
        DrawLabel(dc, state, label);

    if (memory)
    {
        BitBlt(target, cell.left, cell.top, cellW, cellH, memory, 0, 0, SRCCOPY);
        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    RestoreDC(target, saved);
}
