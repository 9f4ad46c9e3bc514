/*
 * Paints one slideshow page into a device context: the background colour first, then the picture
 * scaled and centred in the target, then up to three text boxes on top. Draw does the whole job
 * under one lock and records where the picture and each text box landed in member rectangles. The
 * texts go through one shared routine that measures, places, optionally frames and then writes.
 * The header has to be drawn before the caption, because the caption moves down when it would
 * overlap the header's box.
 */
#include "Products/Lumio/slideshow/player/OldSlideShowItem.h"

#include "Platform/windows/Gdi.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace
{
constexpr int kCurrentTransitionSeed = 345;
constexpr int kHeaderInset = 10; // the header and caption are measured this far inside the sides
constexpr int kFooterInset = 5;

// (w, h) fitted into (W, H) by min(W / w, H / h) in single precision, each
// side rounded, at least one pixel; a side of 0 counts as the picture's own.
SIZE Fit(LONG w, LONG h, LONG W, LONG H)
{
    // A missing side gives that axis a ratio of 1, so the picture cannot grow: 800x400 into 0x200
    // takes min(1, 0.5) and becomes 400x200.
    if (W <= 0)
        W = w;
    if (H <= 0)
        H = h;
    // The smaller ratio keeps the whole picture inside: 800x400 into 1024x768 gives min(1.28,
    // 1.92), so 1024x512.
    const float scale = std::min(static_cast<float>(W) / static_cast<float>(w), static_cast<float>(H) / static_cast<float>(h));
    return SIZE{std::max<LONG>(1, static_cast<LONG>(std::floor(w * scale + 0.5f))),
                std::max<LONG>(1, static_cast<LONG>(std::floor(h * scale + 0.5f)))};
}
} // namespace

// The fixed seed repeats on each call, while the clock seed changes only once a second, so two
// calls within the same second get the same value.
unsigned COldSlideShowItem::TransitionSeed(bool next) const
{
    return next ? static_cast<unsigned>(std::time(nullptr)) : static_cast<unsigned>(kCurrentTransitionSeed);
}

int COldSlideShowItem::Draw(const RECT& target, HDC dc, int stretchImages, int clearBar, int effect)
{
    std::lock_guard lock(m_drawLock);
    // Cleared before the early returns, so a page without a picture leaves empty rectangles
    // instead of those from the previous draw.
    m_placed = m_headerBox = m_captionBox = m_footerBox = RECT{};
    HBRUSH background = CreateSolidBrush(GetBackgroundColor());
    FillRect(dc, &target, background);
    DeleteObject(background);
    if (!IsPicture())
        return 1;
    const CDIBPtr picture = GetPicture(target, effect);
    if (picture.IsNull())
        return 1; // an unreadable page: the plain background, no captions
    const LONG W = target.right - target.left, H = target.bottom - target.top;
    LONG w = picture->GetWidth(), h = picture->GetHeight();
    if (stretchImages)
    {
        const SIZE fitted = Fit(w, h, W, H);
        w = fitted.cx;
        h = fitted.cy;
    }
    // Without stretchImages this is the only scaling: a larger picture shrinks to fit and a
    // smaller one keeps its own size.
    if (w > W || h > H)
    {
        const SIZE fitted = Fit(w, h, W, H);
        w = fitted.cx;
        h = fitted.cy;
    }
    // Integer halving puts an odd spare pixel on the right or bottom.
    const LONG left = target.left + (W - w) / 2, top = target.top + (H - h) / 2;
    m_placed = RECT{left, top, left + w, top + h};
    const auto* info = reinterpret_cast<const BITMAPINFO*>(picture->GetInfoHeader());
    // An unscaled picture is copied pixel for pixel; only a changed size needs the stretch mode,
    // which is put back afterwards because the caller owns the DC.
    if (w == picture->GetWidth() && h == picture->GetHeight())
        SetDIBitsToDevice(dc, left, top, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                          static_cast<UINT>(h), picture->GetBits(), info, DIB_RGB_COLORS);
    else
    {
        const int old = SetStretchBltMode(dc, BLACKONWHITE);
        StretchDIBits(dc, left, top, w, h, 0, 0, picture->GetWidth(), picture->GetHeight(), picture->GetBits(), info,
                      DIB_RGB_COLORS, SRCCOPY);
        SetStretchBltMode(dc, old);
    }
    // The captions.
    const int top0 = target.top + (clearBar ? kTopBelowBar : kTopMargin);
    const RECT* header = nullptr;
    if (HasHeaderText())
    {
        m_headerBox = DrawCaption(dc, target, GetHeaderText(), GetHeaderProperties(), top0, false, nullptr);
        header = &m_headerBox;
    }
    // header is still null when there is no header text, and the caption then stays at top0.
    if (HasCaptionText())
        m_captionBox = DrawCaption(dc, target, GetCaptionText(), GetCaptionProperties(), top0, false, header);
    // The top of 0 is unused here, since a footer is placed upward from the bottom of the target.
    if (!GetFooterText().empty())
        m_footerBox = DrawCaption(dc, target, GetFooterText(), GetFooterProperties(), 0, true, nullptr);
    return 1;
}

// Returns the text box in DC coordinates, without the frame drawn around it. The DC's font,
// colours and background mode are restored before returning.
RECT COldSlideShowItem::DrawCaption(HDC dc, const RECT& target, const std::u16string& text,
                                    const CTextProperties& style, int top, bool footer, const RECT* header)
{
    const LONG W = target.right - target.left;
    HFONT font = CreateFontIndirectW(&style.font);
    HGDIOBJ oldFont = SelectObject(dc, font);
    const COLORREF oldText = SetTextColor(dc, style.fontColor);
    const COLORREF oldBack = SetBkColor(dc, style.backgroundColor);
    const int oldMode = SetBkMode(dc, style.drawBackground ? OPAQUE : TRANSPARENT);
    const UINT align = static_cast<UINT>(style.alignment); // DT_LEFT 0, DT_CENTER 1, DT_RIGHT 2
    const int inset = footer ? kFooterInset : kHeaderInset;
    RECT measured{target.left + inset, target.top, target.right - inset, target.bottom};
    UINT measure = DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | align;
    if (footer)
        measure |= DT_BOTTOM | DT_NOCLIP;
    // DT_CALCRECT draws nothing; it wraps the text at the inset width and resizes the rectangle to
    // fit. Only the resulting width and height are used.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, measure);
    const LONG w = measured.right - measured.left, h = measured.bottom - measured.top;
    RECT box{};
    switch (style.alignment)
    {
    // The halves are rounded down and a pixel is added on each side: W = 800 and w = 101 give 349
    // to 451, wide enough for the measured text.
    case 1: box.left = W / 2 - w / 2 - 1; box.right = W / 2 + w / 2 + 1; break;
    case 2: box.left = W - w - kSideMargin; box.right = W - kSideMargin; break;
    default: box.left = kSideMargin; box.right = w + kSideMargin; break;
    }
    // The horizontal positions were worked out from 0, so they are shifted to the target; the
    // vertical ones already include its offset.
    box.left += target.left;
    box.right += target.left;
    if (footer)
    {
        box.bottom = target.bottom - kBottomMargin;
        box.top = box.bottom - h;
    }
    else
    {
        box.top = top;
        box.bottom = top + h;
        RECT overlap{};
        // Both boxes start at the same top, so a left header and a right caption can share a row;
        // the caption drops below only if they really intersect.
        if (header && IntersectRect(&overlap, &box, header))
        {
            box.top = header->bottom + kCaptionGap;
            box.bottom = box.top + h;
        }
    }
    if (style.drawBackground)
    {
        HPEN pen = CreatePen(PS_SOLID, 1, style.fontColor);
        HBRUSH brush = CreateSolidBrush(style.backgroundColor);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        // Rectangle leaves out its right and bottom edges, hence the extra pixel on the right.
        Rectangle(dc, box.left - 2, box.top - 2, box.right + 3, box.bottom + 2);
        // The old pen and brush go back first, because a GDI object must not be deleted while
        // selected into a DC.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    UINT draw = DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX | align;
    if (footer)
        draw |= DT_BOTTOM;
    RECT into = box;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &into, draw);
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    return box;
}
