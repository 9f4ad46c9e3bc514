// The text layer's settings groups and its renderer: speech and thought
// bubbles, plain text with its kept results, the edge effect and the emboss.
#include "Products/Lumio/edit/tools/BubbleText.h"

#include "Products/Lumio/edit/tools/TextEffects.h"
#include "Products/Lumio/edit/view/LayerModel.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelFormatConversion.h"

#include "Platform/windows/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{

constexpr double kQuarterTurnCos = 0.70710678118654752440; // cos(pi / 4)
constexpr double kTrailStart = 1.2;  // the thought trail's first ellipse, in main radii from the centre
constexpr double kTrailShrink = 1.5; // each next ellipse's radii divided by this

double Radians(int degrees) { return degrees / 180.0 * std::numbers::pi; }
int Cut(double v) { return static_cast<int>(v); } // toward zero

// The size is passed in separately because fontSize is in points or in tenths of a point,
// depending on sizeInTenths; the caller converts it.
TextFont FontOf(const BubbleTextParams& p, int tenths)
{
    return TextFont{p.faceName, tenths, p.bold, p.italic, p.underline, p.charSet};
}

// The text measured word-wrapped inside `room`, centred on (cx, cy), cut to
// `room` and drawn there, centred, in the text colour.
void DrawTextIn(HDC dc, const BubbleTextParams& p, RECT room, int cx, int cy)
{
    HFONT font = CreateTextFont(FontOf(p, p.fontSize * 10));
    HGDIOBJ old = SelectObject(dc, font);
    const UINT flags = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    RECT measured = room;
    // DT_CALCRECT draws nothing and sets the rectangle to the wrapped text's size.
    DrawTextW(dc, p.text.c_str(), -1, &measured, flags | DT_CALCRECT);
    const int mw = measured.right - measured.left, mh = measured.bottom - measured.top;
    // Right and bottom are counted from the left and top, so that halving an odd size loses no
    // pixel: 61 wide around 100 gives 70 to 131.
    RECT centred{cx - mw / 2, cy - mh / 2, cx - mw / 2 + mw, cy - mh / 2 + mh};
    RECT shown{};
    // A text taller than the room would start above it. With a room of 0 to 100, a text 140 high
    // and cy 50, the centred rectangle is -20 to 120 and the cut one 0 to 100, so the first line
    // stays visible and the end is lost.
    IntersectRect(&shown, &centred, &room);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, p.textColour);
    DrawTextW(dc, p.text.c_str(), -1, &shown, flags);
    SelectObject(dc, old);
    DeleteObject(font);
}

CDIBPtr Copy(const CDIBPtr& picture)
{
    if (picture.IsNull())
        return picture;
    CDIBFactoryLock factory;
    return factory->DuplicateDIB(picture);
}

CDIBPtr Grey(const CDIBPtr& picture)
{
    // A picture that is already grey is returned as the same object and not as a copy, so changing
    // the result would change the source.
    if (picture.IsNull() || picture->GetPixelFormat() == PF_GREY8)
        return picture;
    return IP_ConvertDIB(picture, PF_GREY8, nullptr, nullptr, nullptr, 0);
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
} // namespace

// ---- the settings' groups ----------------------------------------------------------------------------------

bool BubbleTextParams::SameFont(const BubbleTextParams& o) const
{
    // Colour and alignment count as part of the font, so changing either makes RenderText draw the
    // text again.
    return fontValue == o.fontValue && fontSize == o.fontSize && secondFontSize == o.secondFontSize &&
           alignment == o.alignment && bold == o.bold && italic == o.italic && underline == o.underline &&
           charSet == o.charSet && textColour == o.textColour && faceName == o.faceName;
}

bool BubbleTextParams::SameEdgeEffect(const BubbleTextParams& o) const
{
    return edgeOn == o.edgeOn && edgeEffect == o.edgeEffect && effectA == o.effectA && effectB == o.effectB &&
           effectAngle == o.effectAngle && effectOption == o.effectOption;
}

bool BubbleTextParams::SameEmboss(const BubbleTextParams& o) const
{
    return embossOn == o.embossOn && lightAngle == o.lightAngle && embossA == o.embossA && embossB == o.embossB &&
           embossBlur == o.embossBlur;
}

bool BubbleTextParams::SameBubble(const BubbleTextParams& o) const
{
    return bubbleVariant == o.bubbleVariant && borderColour == o.borderColour && fillColour == o.fillColour &&
           tail == o.tail && tailAngle == o.tailAngle && borderWidth == o.borderWidth && shape == o.shape;
}

bool BubbleTextParams::SameShadow(const BubbleTextParams& o) const
{
    return shadowX == o.shadowX && shadowY == o.shadowY && shadowBlur == o.shadowBlur &&
           shadowOpacity == o.shadowOpacity && shadowOn == o.shadowOn;
}

bool BubbleTextParams::Equals(const BubbleTextParams& o) const
{
    // Compares the box's position as well as its size, unlike RenderText's own size test.
    return opacity == o.opacity && blendMode == o.blendMode && EqualRect(&box, &o.box) && text == o.text &&
           sizeInTenths == o.sizeInTenths && SameFont(o) && SameEdgeEffect(o) && SameEmboss(o) && SameBubble(o) &&
           SameShadow(o);
}

// ---- bubbles -------------------------------------------------------------------------------------------------

CBubbleTextRenderer::SpeechGeometry CBubbleTextRenderer::SpeechBubbleGeometry(const BubbleTextParams& p)
{
    const int w = Width(p.box), h = Height(p.box);
    // The coordinates are relative to the box, with 0, 0 at its top left. A box of 160x80 gives an
    // ellipse of 20, 10, 140, 70, a centre of 80, 40 and the radii a 70 and b 35 for the tail and
    // the text.
    SpeechGeometry g{};
    g.ellipse = RECT{w / 8, h / 8, w - w / 8, h - h / 8};
    const int cx = w / 2, cy = h / 2;
    const int a = (w - w / 8) / 2, b = (h - h / 8) / 2;
    // The tail's length as a factor of the radii: tail 2 gives 1.0 and tail 4 gives 1.2.
    const double theta = Radians(p.tailAngle), k = (p.tail + 8) / 10.0;
    // The tail is a triangle. Its base points lie half a radius from the centre, at right angles
    // to its direction, so the base is hidden inside the ellipse. The sine is subtracted because y
    // grows downwards, so 90 degrees points up.
    g.tail[0] = POINT{Cut(cx + std::cos(theta + std::numbers::pi / 2) * a * 0.5), Cut(cy - std::sin(theta + std::numbers::pi / 2) * b * 0.5)};
    // The tip is kept inside the box: at angle 0 in the 160x80 box, tail 2 ends at x 150, while
    // tail 4 would reach 164 and is held at 159.
    g.tail[1] = POINT{std::clamp(Cut(cx + std::cos(theta) * a * k), 0, std::max(0, w - 1)),
                      std::clamp(Cut(cy - std::sin(theta) * b * k), 0, std::max(0, h - 1))};
    g.tail[2] = POINT{Cut(cx + std::cos(theta - std::numbers::pi / 2) * a * 0.5), Cut(cy - std::sin(theta - std::numbers::pi / 2) * b * 0.5)};
    // The rectangle whose corners lie at 45 degrees on an ellipse with radii a and b; in the
    // example 30, 15, 129, 64.
    g.textRect = RECT{Cut(cx - kQuarterTurnCos * a), Cut(cy - kQuarterTurnCos * b), Cut(cx + kQuarterTurnCos * a),
                      Cut(cy + kQuarterTurnCos * b)};
    return g;
}

CBubbleTextRenderer::ThoughtGeometry CBubbleTextRenderer::ThoughtBubbleGeometry(const BubbleTextParams& p)
{
    const int w = Width(p.box), h = Height(p.box);
    ThoughtGeometry g{};
    const int t = (w - w / 4) / 2, m = (h - h / 4) / 2;
    const double theta = Radians(p.tailAngle), c = std::cos(theta), s = std::sin(theta);
    // The ellipse is pushed away from the tail's direction until it touches the far side, which
    // leaves room for the trail. For a box of 160x80 and angle 0, t is 60, m is 30 and the centre
    // moves from 80 to 60, so the ellipse is 0, 10, 120, 70.
    const int x0 = Cut(w / 2 - (w / 2 - t) * c), y0 = Cut(h / 2 + (h / 2 - m) * s);
    g.ellipse = RECT{x0 - t, y0 - m, x0 + t, y0 + m};
    int rx = t / 6, ry = m / 6;
    int ex = Cut(x0 + t * c * kTrailStart), ey = Cut(y0 - m * s * kTrailStart);
    // Each step goes on by the diameter of the ellipse just added and then shrinks the radii. In
    // the example the first is centred at 132 with radii 10 and 5, the second at 152 with 6 and 3.
    // A tail of 0 gives no trail. Positions are not limited to the box, so a long trail is cut off
    // at the surface's edge.
    for (int i = 0; i < p.tail; ++i)
    {
        g.trail.push_back(RECT{ex - rx, ey - ry, ex + rx, ey + ry});
        ex = Cut(ex + 2 * rx * c);
        ey = Cut(ey - 2 * ry * s);
        rx = Cut(rx / kTrailShrink);
        ry = Cut(ry / kTrailShrink);
    }
    g.textRect = RECT{Cut(x0 - kQuarterTurnCos * t), Cut(y0 - kQuarterTurnCos * m), Cut(x0 + kQuarterTurnCos * t),
                      Cut(y0 + kQuarterTurnCos * m)};
    return g;
}

CDIBPtr CBubbleTextRenderer::RenderSpeechBubble(const BubbleTextParams& p, bool mask)
{
    const int w = Width(p.box), h = Height(p.box);
    CDIBContext surface(w, h, /*grey=*/mask);
    if (surface.GetImage().IsNull())
        return CDIBPtr();
    HDC dc = surface.GetDC();
    const SpeechGeometry g = SpeechBubbleGeometry(p);
    HRGN shape = CreateEllipticRgn(g.ellipse.left, g.ellipse.top, g.ellipse.right, g.ellipse.bottom);
    HRGN tail = CreatePolygonRgn(g.tail, 3, WINDING);
    // Joined into one region, the ellipse and tail get a single outline, with no line across the
    // place where they meet.
    CombineRgn(shape, shape, tail, RGN_OR);
    // In the mask the fill and the border are both white, so the whole shape is opaque.
    HBRUSH inside = CreateSolidBrush(mask ? RGB(255, 255, 255) : p.fillColour);
    HBRUSH outline = CreateSolidBrush(mask ? RGB(255, 255, 255) : p.borderColour);
    FillRgn(dc, shape, inside);
    // FrameRgn paints inside the region's edge, so the border must come after the fill or it would
    // be covered.
    FrameRgn(dc, shape, outline, p.borderWidth, p.borderWidth);
    DeleteObject(inside);
    DeleteObject(outline);
    DeleteObject(tail);
    DeleteObject(shape);
    // The mask needs no letters, because the text lies on the filled bubble, which is already
    // white there.
    if (!mask)
        DrawTextIn(dc, p, g.textRect, w / 2, h / 2);
    // Pending GDI drawing must reach the pixels before they are copied, and the copy is needed
    // because the surface ends with this method.
    GdiFlush();
    return Copy(surface.GetImage());
}

CDIBPtr CBubbleTextRenderer::RenderThoughtBubble(const BubbleTextParams& p, bool mask)
{
    const int w = Width(p.box), h = Height(p.box);
    CDIBContext surface(w, h, /*grey=*/mask);
    if (surface.GetImage().IsNull())
        return CDIBPtr();
    HDC dc = surface.GetDC();
    const ThoughtGeometry g = ThoughtBubbleGeometry(p);
    HPEN pen = CreatePen(PS_SOLID, p.borderWidth, mask ? RGB(255, 255, 255) : p.borderColour);
    HBRUSH brush = CreateSolidBrush(mask ? RGB(255, 255, 255) : p.fillColour);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    Ellipse(dc, g.ellipse.left, g.ellipse.top, g.ellipse.right, g.ellipse.bottom);
    for (const RECT& e : g.trail)
        Ellipse(dc, e.left, e.top, e.right, e.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    // The text is centred on the shifted ellipse and not on the box.
    if (!mask)
        DrawTextIn(dc, p, g.textRect, (g.ellipse.left + g.ellipse.right) / 2, (g.ellipse.top + g.ellipse.bottom) / 2);
    GdiFlush();
    return Copy(surface.GetImage());
}

// ---- plain text ------------------------------------------------------------------------------------------------

CDIBPtr CBubbleTextRenderer::DrawTextLayer(const BubbleTextParams& p, bool mask)
{
    ++textDraws;
    // With sizeInTenths the text is centred and p.alignment is ignored; without it the alignment
    // applies and the size in points is multiplied by 10.
    const UINT flags = p.sizeInTenths ? DT_CENTER | DT_WORDBREAK | DT_NOPREFIX
                                      : p.alignment | DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX;
    return DrawTextPicture(Width(p.box), Height(p.box), p.text,
                           FontOf(p, p.sizeInTenths ? p.fontSize : p.fontSize * 10),
                           mask ? RGB(255, 255, 255) : p.textColour, flags);
}

// Works on the picture in place, with the settings in last, so RenderText must store them first.
// It also needs the mask of the same text: if no mask has been rendered yet, the colour picture
// stays without emboss.
void CBubbleTextRenderer::ApplyEmboss(const CDIBPtr& colour)
{
    if (maskResult.IsNull() || colour.IsNull())
        return;
    const CDIBPtr greyMask = Grey(maskResult);
    // The blurred mask is kept and made again for a new blur radius or size. A change of the light
    // angle or strength reuses it.
    if (relief.IsNull() || reliefRadius != last.embossBlur || relief->GetWidth() != colour->GetWidth() ||
        relief->GetHeight() != colour->GetHeight())
    {
        relief = BlurredMask(greyMask, last.embossBlur);
        // -1 marks a missing relief.
        reliefRadius = relief.IsNull() ? -1 : last.embossBlur;
    }
    EmbossWithRelief(colour, relief, last.lightAngle, last.embossA, last.embossB);
}

// Keeps the last colour picture and the last mask, both before the emboss, and draws again when
// the size, text, font or edge effect has changed. A change of place, opacity or shadow is served
// from the kept results.
CDIBPtr CBubbleTextRenderer::RenderText(const BubbleTextParams& p, bool mask, bool reset)
{
    CDIBFactoryLock factory;
    if (reset)
    {
        colourResult = maskResult = relief = CDIBPtr();
        reliefRadius = -1;
        // Render refuses empty boxes, so an empty last box differs from every size that gets here
        // and forces a new drawing.
        last.box = RECT{0, 0, 0, 0};
    }
    bool textNeeded = true, effectsNeeded = true;
    CDIBPtr result;
    bool fresh = true;
    if (Width(p.box) != Width(last.box) || Height(p.box) != Height(last.box))
        colourResult = maskResult = CDIBPtr();
    else
    {
        if (p.Equals(last))
            textNeeded = effectsNeeded = false;
        bool textChanged = false;
        if (p.SameFont(last) && p.text == last.text)
            textNeeded = false;
        else
            textChanged = true;
        // The relief is a blur of the mask, edge effect included, so a new text or a new effect
        // makes it out of date.
        if (p.SameEdgeEffect(last))
        {
            effectsNeeded = false;
            if (textChanged)
                relief = CDIBPtr(), reliefRadius = -1;
        }
        else
            relief = CDIBPtr(), reliefRadius = -1;
        // Both results are dropped together. A mask call then stores the new settings in last, and
        // the colour call after it finds equal settings but no kept picture, so it draws its own.
        if (textNeeded || effectsNeeded)
            colourResult = maskResult = CDIBPtr();
        else if (const CDIBPtr& kept = mask ? maskResult : colourResult; !kept.IsNull())
        {
            // A copy, because the emboss below writes into the result and must not build up in the
            // kept picture.
            result = factory->DuplicateDIB(kept);
            fresh = false;
        }
    }
    if (fresh)
    {
        CDIBPtr drawn = DrawTextLayer(p, mask);
        if (mask)
            drawn = Grey(drawn);
        result = drawn;
        // If the edge effect returns nothing, the plain text is used and kept instead.
        if (p.edgeOn && !drawn.IsNull())
            if (CDIBPtr edged = RunTextEdgeEffect(drawn, p.edgeEffect, p.effectA, p.effectB, p.effectAngle,
                                                  p.effectOption, p.textColour);
                !edged.IsNull())
                result = edged;
        (mask ? maskResult : colourResult) = result.IsNull() ? result : factory->DuplicateDIB(result);
    }
    if (!result.IsNull())
    {
        // Stored after a success and not after a failure, so the next call compares with the last
        // settings that worked. ApplyEmboss reads it on the next line.
        last = p;
        if (!mask && p.embossOn)
            ApplyEmboss(result);
        // The mask is kept as the effect returned it, so the conversion to grey is done on the way
        // out, for kept and new masks alike.
        if (mask && p.edgeOn)
            result = Grey(result);
    }
    return result;
}

CDIBPtr CBubbleTextRenderer::Render(const BubbleTextParams& params, BOOL mask, BOOL reset)
{
    // An empty or inverted box gives no picture, and the kept results are left as they are.
    if (Width(params.box) <= 0 || Height(params.box) <= 0)
        return CDIBPtr();
    if (params.shape == kShapeThoughtBubble)
        return RenderThoughtBubble(params, mask != FALSE);
    // Every shape other than the thought bubble and plain text is drawn as a speech bubble.
    // Bubbles are drawn afresh on each call, so reset matters for plain text alone.
    if (params.shape != kShapePlainText)
        return RenderSpeechBubble(params, mask != FALSE);
    return RenderText(params, mask != FALSE, reset != FALSE);
}
