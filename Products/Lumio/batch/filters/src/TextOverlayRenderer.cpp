// The text overlay renderer: GDI text and box into off-screen pictures,
// effects by the image filters, pasted with masks and blend modes.
#include "Products/Lumio/batch/filters/TextOverlayRenderer.h"

#include "Common/imaging/Adjustments.h"
#include "Common/imaging/ArtisticFilters.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Emboss.h"
#include "Common/imaging/FurryEdges.h"
#include "Common/imaging/GdiInterchange.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/SwirlRipple.h"
#include "Platform/windows/Gdi.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
// Paints a box and a text block on a copy of a picture, from a draw record whose distances are
// already pixels. Each layer is a pair: a colour picture and a grey mask that says how much of it
// shows. Effects reshape the mask, bevels shade the colour, and blurred masks over black make the
// shadows. The layers go down in the order box shadow, box, text shadow, text, so a later one
// covers an earlier one. Text pairs are kept between calls and drawn again when the text settings
// or the box size change.
constexpr int kFullGrey = 255;
constexpr int kBoldWeight = 700;
constexpr int kNormalWeight = 400;
constexpr UINT kTextFormat = DT_WORDBREAK | DT_NOPREFIX;
constexpr int kFurryThreshold = 40;
constexpr int kFurryShapePreset = 3; // the edge kernel the shape table is made from
constexpr int kFurryVariance = 20;
constexpr int kEffectCentre = 500;  // thousandths: the middle of the picture
constexpr int kSwirlRadius = 600;   // thousandths of the diagonal
constexpr int kSwirlPower = 6;
constexpr int kTilesSeed = 10;
constexpr int kShiftSeed = 10;

CDIBPtr ToGrey(const CDIBPtr& picture)
{
    // A picture already in the right format comes back as itself, not as a copy, so writing into
    // the result may change the argument's pixels. Null passes through for the caller to test.
    if (picture.IsNull() || picture->GetPixelFormat() == PF_GREY8)
        return picture;
    return IP_ConvertDIB(picture, PF_GREY8, nullptr, nullptr, nullptr, 0);
}

CDIBPtr ToColour(const CDIBPtr& picture)
{
    if (picture.IsNull() || picture->GetPixelFormat() == PF_RGB24)
        return picture;
    return IP_ConvertDIB(picture, PF_RGB24, nullptr, nullptr, nullptr, 0);
}

COLORREF Grey(int percent)
{
    // The division drops the fraction: 50 percent gives 127. The clamp keeps values outside 0 to
    // 100 from spilling over in RGB.
    const int level = std::clamp(percent * kFullGrey / 100, 0, kFullGrey);
    return RGB(level, level, level);
}

// The record's font, selected into the DC while the object lives.
class SelectedFont
{
public:
    SelectedFont(HDC dc, const TextOverlayDrawParams& r) : dc(dc)
    {
        LOGFONTW lf{};
        // A negative height asks GDI for the height of the characters themselves; a positive one
        // would include the internal leading and give smaller letters.
        lf.lfHeight = -std::max(1, r.fontSize);
        lf.lfWidth = r.fontWidth;
        lf.lfWeight = r.bold ? kBoldWeight : kNormalWeight;
        lf.lfItalic = static_cast<BYTE>(r.italic ? 1 : 0);
        lf.lfUnderline = static_cast<BYTE>(r.underline ? 1 : 0);
        lf.lfCharSet = static_cast<BYTE>(r.charSet);
        lf.lfQuality = ANTIALIASED_QUALITY;
        // Long names are cut to leave room for the final zero, which the cleared structure already
        // holds.
        const size_t n = std::min<size_t>(r.faceName.size(), LF_FACESIZE - 1);
        std::copy_n(r.faceName.data(), n, lf.lfFaceName);
        font = CreateFontIndirectW(&lf);
        before = font ? SelectObject(dc, font) : nullptr;
    }
    ~SelectedFont()
    {
        if (font)
        {
            // GDI objects must leave the DC before they are deleted, so the former font goes back
            // first. For the same reason this object has to end before its DC does.
            SelectObject(dc, before);
            DeleteObject(font);
        }
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    HDC dc;
    HFONT font = nullptr;
    HGDIOBJ before = nullptr;
};

// The alignment of text drawn across and turned afterwards: a positive
// angle turns the picture clockwise, so what was to be at the left ends at
// the bottom.
int TurnedAlignment(int alignment, double angle)
{
    if (angle == 0)
        return alignment;
    const bool centre = alignment & kAlignCentre, right = alignment & kAlignRight;
    const bool middle = alignment & kAlignVCentre, bottom = alignment & kAlignBottom;
    // No flag means left and top. Top-left text at a positive angle is therefore drawn at the
    // bottom left: the clockwise turn carries bottom to left and left to top. At a negative angle
    // it is drawn at the top right, which the other turn brings to the same corner. The two centre
    // flags simply change places.
    int turned = 0;
    if (centre)
        turned |= kAlignVCentre;
    if (middle)
        turned |= kAlignCentre;
    if (angle > 0)
    {
        if (!centre && !right)
            turned |= kAlignBottom; // left -> bottom
        if (!middle && bottom)
            turned |= kAlignRight; // bottom -> right
    }
    else
    {
        if (right)
            turned |= kAlignBottom; // right -> bottom
        if (!middle && !bottom)
            turned |= kAlignRight; // top -> right
    }
    return turned;
}

// Pastes picture and mask onto the output at (x, y); a 64-bit output takes
// the picture at its depth and the mask widened.
bool PasteOnto(CDIBPtr& output, const CDIBPtr& picture, const CDIBPtr& mask, int x, int y, int mode, int opacity)
{
    IP_PasteParams paste;
    paste.x = x;
    paste.y = y;
    paste.mode = mode;
    paste.opacity = opacity;
    // A 24-bit output is written in place. Other depths get a new picture that replaces the output
    // once the paste has succeeded, so callers must go on with the reference they passed in.
    if (output->GetBitCount() == 24)
        return IP_PasteDIB(output, CDIBPtr(), picture, mask, paste) == 1;
    CDIBPtr deep = IP_ConvertDIB(picture, output->GetPixelFormat(), nullptr, nullptr, nullptr, 0);
    if (deep.IsNull())
        return false;
    CDIBPtr pasted = IP_PasteDIBCopy(output, CDIBPtr(), deep, mask, paste, nullptr, nullptr);
    if (pasted.IsNull())
        return false;
    output = pasted;
    return true;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

CDIBPtr Blur(const CDIBPtr& picture, int radius)
{
    // A radius below one hands back the same picture, not a copy.
    if (radius < 1)
        return picture;
    CGaussianBlur blur;
    CGaussianBlurParams params;
    params.radius = radius;
    return blur.Run(picture, params);
}
} // namespace

// ---- the record -------------------------------------------------------------------------------

bool TextOverlayDrawParams::SameBox(const TextOverlayDrawParams& o) const
{
    // The position counts as well as the size, so a box that has merely moved is a different one.
    return SameRect(boxRect, o.boxRect) && fillEnabled == o.fillEnabled && borderEnabled == o.borderEnabled &&
           fillOpacity == o.fillOpacity && borderOpacity == o.borderOpacity && boxBlendMode == o.boxBlendMode &&
           fillColor == o.fillColor && borderColor == o.borderColor && borderThickness == o.borderThickness &&
           boxShadow == o.boxShadow && boxBevel == o.boxBevel && boxEffect == o.boxEffect;
}

bool TextOverlayDrawParams::SameTextLook(const TextOverlayDrawParams& o) const
{
    // Covers what shapes and colours the plain letters. Text opacity, shadow, bevel and effect are
    // added by SameText, and the box is in neither, which is why RenderText compares the box size
    // for itself.
    return faceName == o.faceName && fontSize == o.fontSize && fontWidth == o.fontWidth && textColor == o.textColor &&
           alignment == o.alignment && angle == o.angle && bold == o.bold && italic == o.italic &&
           underline == o.underline && charSet == o.charSet && text == o.text && textBlendMode == o.textBlendMode &&
           SameRect(margins, o.margins);
}

bool TextOverlayDrawParams::SameText(const TextOverlayDrawParams& o) const
{
    return SameTextLook(o) && textOpacity == o.textOpacity && textShadow == o.textShadow && textBevel == o.textBevel &&
           textEffect == o.textEffect;
}

// Copies each field that SameText compares and leaves the box as it is, so SameText holds
// afterwards. A new text field has to be added to both.
void TextOverlayDrawParams::CopyText(const TextOverlayDrawParams& o)
{
    faceName = o.faceName;
    fontSize = o.fontSize;
    fontWidth = o.fontWidth;
    textColor = o.textColor;
    alignment = o.alignment;
    angle = o.angle;
    bold = o.bold;
    italic = o.italic;
    underline = o.underline;
    charSet = o.charSet;
    text = o.text;
    textOpacity = o.textOpacity;
    textBlendMode = o.textBlendMode;
    margins = o.margins;
    textShadow = o.textShadow;
    textBevel = o.textBevel;
    textEffect = o.textEffect;
}

// ---- the renderer -----------------------------------------------------------------------------

int TextOverlayRenderer::DrawTextOverlay(const CDIBPtr& input, CDIBPtr& output, const TextOverlayDrawParams& r)
{
    if (input.IsNull())
        return 0;
    CDIBPtr out;
    // The layers are pasted into this picture, so a 24-bit or 64-bit input is duplicated to keep
    // the caller's pixels intact. Other depths get their own picture from the conversion to 24-bit
    // colour.
    if (input->GetBitCount() == 24 || input->GetBitCount() == 64)
    {
        CDIBFactoryLock factory;
        out = factory->DuplicateDIB(input);
    }
    else
        out = ToColour(input);
    if (out.IsNull())
        return 0;
    const RECT& box = r.boxRect;
    // A box without area is no failure: the caller gets the picture with nothing drawn on it.
    if (box.right - box.left < 1 || box.bottom - box.top < 1)
    {
        output = out;
        return 1;
    }
    if (r.fillEnabled || r.borderEnabled)
    {
        CDIBPtr colour, mask;
        if (!RenderBox(r, colour, mask))
            return 0;
        // The shadow goes down before the box so that the box covers it. The spacing is subtracted
        // because the rendered pictures have that much extra room on the left and top.
        if (r.boxShadow.enabled)
        {
            CDIBPtr black, blurred;
            if (!RenderShadow(mask, r.boxShadow.blur, black, blurred) ||
                !PasteOnto(out, black, blurred, box.left + r.boxShadow.offsetX - r.boxSpacingX,
                           box.top + r.boxShadow.offsetY - r.boxSpacingY, /*mode=*/0,
                           MulDiv(r.fillOpacity, r.boxShadow.opacity, 100)))
                return 0;
        }
        // The opacity is 100 here because the mask already carries the fill and border opacities
        // as grey levels.
        if (!PasteOnto(out, colour, mask, box.left - r.boxSpacingX, box.top - r.boxSpacingY, r.boxBlendMode, 100))
            return 0;
    }
    const CDIBPtr mask = RenderText(r, /*mask=*/true);
    const CDIBPtr colour = RenderText(r, /*mask=*/false);
    if (mask.IsNull() || colour.IsNull())
        return 0;
    if (r.textShadow.enabled)
    {
        // The text mask is drawn in full white, so the opacity enters at the paste. Text at 50
        // percent with a shadow at 60 percent gives a shadow of 30 percent.
        CDIBPtr black, blurred;
        if (!RenderShadow(mask, r.textShadow.blur, black, blurred) ||
            !PasteOnto(out, black, blurred, box.left + r.textShadow.offsetX, box.top + r.textShadow.offsetY,
                       /*mode=*/0, MulDiv(r.textOpacity, r.textShadow.opacity, 100)))
            return 0;
    }
    if (!PasteOnto(out, colour, mask, box.left, box.top, r.textBlendMode, r.textOpacity))
        return 0;
    output = out;
    return 1;
}

SIZE TextOverlayRenderer::MeasureTextBlock(const TextOverlayDrawParams& r, int width, int height) const
{
    // Turned text is drawn across and rotated later, so its lines wrap along the box's height. The
    // sides are exchanged for measuring and exchanged back at the end.
    if (r.angle != 0)
        std::swap(width, height);
    // The width inside the margins is where lines break; DT_CALCRECT then fits the rectangle to
    // the text without drawing. If no DC can be had, the rectangle stays as it is and the sum
    // below returns the whole size asked for.
    RECT rect{r.margins.left, r.margins.top, width - r.margins.right, height - r.margins.bottom};
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc)
    {
        // The inner block ends the font's life before DeleteDC, while the DC can still take its
        // former font back.
        SelectedFont font(dc, r);
        DrawTextW(dc, r.text.c_str(), -1, &rect, kTextFormat | DT_CALCRECT);
    }
    DeleteDC(dc);
    SIZE block{rect.right - rect.left + r.margins.left + r.margins.right,
               rect.bottom - rect.top + r.margins.top + r.margins.bottom};
    if (r.angle != 0)
        std::swap(block.cx, block.cy);
    return block;
}

bool TextOverlayRenderer::RenderBox(const TextOverlayDrawParams& r, CDIBPtr& colour, CDIBPtr& mask)
{
    // The pictures extend past the box by the spacing on both sides, which gives effects room to
    // spread. A box 100 wide with a spacing of 10 is rendered 120 wide, with its edges at 10 and
    // 110.
    const int W = r.boxRect.right - r.boxRect.left + 2 * r.boxSpacingX;
    const int H = r.boxRect.bottom - r.boxRect.top + 2 * r.boxSpacingY;
    if (W <= 0 || H <= 0)
        return false;
    const RECT whole{0, 0, W, H};
    const RECT inner{r.boxSpacingX, r.boxSpacingY, W - r.boxSpacingX, H - r.boxSpacingY};
    auto outline = [&](HDC dc, COLORREF penColour) {
        HPEN pen = CreatePen(PS_SOLID, std::max(1, r.borderThickness), penColour);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        // The empty brush keeps the rectangle from painting over the fill that was drawn before
        // it.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, inner.left, inner.top, inner.right, inner.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    };
    // The fill colour covers the spacing too, even when the fill is off. Where an effect pushes
    // the mask outwards it then finds the box's colour, and the mask alone decides what shows.
    colour = IP_DrawOffscreen24(W, H, [&](HDC dc) {
        HBRUSH fill = CreateSolidBrush(r.fillColor);
        FillRect(dc, &whole, fill);
        DeleteObject(fill);
        if (r.borderEnabled)
            outline(dc, r.borderColor);
    });
    mask = IP_DrawOffscreen24(W, H, [&](HDC dc) {
        if (r.fillEnabled)
        {
            HBRUSH fill = CreateSolidBrush(Grey(r.fillOpacity));
            FillRect(dc, &inner, fill);
            DeleteObject(fill);
        }
        // The border is drawn over the fill, so its pixels take the border's own grey level and
        // not a blend with the fill's opacity.
        if (r.borderEnabled)
            outline(dc, Grey(r.borderOpacity));
    });
    if (colour.IsNull() || mask.IsNull())
        return false;
    // The effect changes the box's shape only, so it runs on the mask and not on the colour. It
    // comes before the bevel because the relief has to follow the reshaped edges. A failed effect
    // gives null, which ToGrey passes on to the test below.
    if (r.boxEffect.enabled)
        mask = ApplyOverlayEffect(mask, r.boxEffect, r.fillColor);
    mask = ToGrey(mask);
    if (mask.IsNull())
        return false;
    if (r.boxBevel.enabled && !ApplyBevel(colour, mask, r.boxBevel))
        return false;
    return true;
}

CDIBPtr TextOverlayRenderer::RenderTextPicture(const TextOverlayDrawParams& r, bool mask)
{
    int w = r.boxRect.right - r.boxRect.left, h = r.boxRect.bottom - r.boxRect.top;
    // Any angle other than zero is drawn with the sides exchanged and then given a quarter turn;
    // its sign picks the direction and its amount plays no part.
    if (r.angle != 0)
        std::swap(w, h);
    if (w < 1 || h < 1)
        return CDIBPtr();
    ++textRenders;
    const int alignment = TurnedAlignment(r.alignment, r.angle);
    CDIBPtr picture = IP_DrawOffscreen24(w, h, [&](HDC dc) {
        const COLORREF ink = mask ? RGB(255, 255, 255) : r.textColor;
        if (!mask)
        {
            // The colour everywhere: the mask alone gives the letters' shape
            // and their smoothed edges, with no dark fringe.
            const RECT all{0, 0, w, h};
            HBRUSH fill = CreateSolidBrush(ink);
            FillRect(dc, &all, fill);
            DeleteObject(fill);
        }
        SelectedFont font(dc, r);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ink);
        RECT rect{r.margins.left, r.margins.top, w - r.margins.right, h - r.margins.bottom};
        // DrawText can place a block at the middle or bottom for single lines only, so wrapped
        // text is measured first and its top moved. In a space from 0 to 100, a block 31 high
        // starts at 69 for the bottom and at 50 - 16 = 34 for the middle.
        if (alignment & (kAlignVCentre | kAlignBottom))
        {
            // A copy is measured because DT_CALCRECT overwrites the rectangle, and the right and
            // bottom edges are needed afterwards.
            RECT measured = rect;
            DrawTextW(dc, r.text.c_str(), -1, &measured, kTextFormat | DT_CALCRECT);
            const int block = measured.bottom - measured.top;
            if (alignment & kAlignBottom)
                rect.top = rect.bottom - block;
            else
                rect.top = (rect.top + rect.bottom) / 2 - (block + 1) / 2;
        }
        const UINT horizontal = (alignment & kAlignCentre) ? DT_CENTER : (alignment & kAlignRight) ? DT_RIGHT : DT_LEFT;
        DrawTextW(dc, r.text.c_str(), -1, &rect, kTextFormat | horizontal);
    });
    if (picture.IsNull() || r.angle == 0)
        return picture;
    return IP_RotateDIB(picture, r.angle > 0 ? 90 : 270, nullptr, nullptr);
}

CDIBPtr TextOverlayRenderer::RenderText(const TextOverlayDrawParams& r, bool mask)
{
    // Only the size is compared: text is drawn relative to its box, so moving the box can reuse
    // the cached pictures.
    const bool sameBox = haveCache && cachedRecord.boxRect.right - cachedRecord.boxRect.left ==
                                          r.boxRect.right - r.boxRect.left &&
                         cachedRecord.boxRect.bottom - cachedRecord.boxRect.top == r.boxRect.bottom - r.boxRect.top;
    if (!sameBox || !cachedRecord.SameText(r))
    {
        // The three pictures are dropped together, because the bevelled one is made from the other
        // two. A stale mask would no longer fit the letters it is pasted with.
        textMask = colouredText = bevelledText = CDIBPtr();
        cachedEffect = -1;
    }
    cachedRecord = r;
    haveCache = true;
    if (mask && !textMask.IsNull())
        return textMask;
    if (!mask && !bevelledText.IsNull())
        return bevelledText;

    // The mask is made even when the colour was asked for, since the bevel below needs it. A
    // failed render leaves null in the cache, so the next call tries again.
    if (textMask.IsNull())
    {
        CDIBPtr picture = ToGrey(RenderTextPicture(r, /*mask=*/true));
        if (!picture.IsNull() && r.textEffect.enabled)
            picture = ApplyOverlayEffect(picture, r.textEffect, r.textColor);
        textMask = picture;
        cachedEffect = r.textEffect.enabled ? r.textEffect.index : -1;
    }
    if (mask)
        return textMask;
    if (colouredText.IsNull())
    {
        CDIBPtr picture = RenderTextPicture(r, /*mask=*/false);
        if (!picture.IsNull() && r.textEffect.enabled)
            picture = ApplyOverlayEffect(ToColour(picture), r.textEffect, r.textColor);
        colouredText = picture;
    }
    if (colouredText.IsNull())
        return colouredText;
    CDIBPtr result;
    {
        // ApplyBevel shades the picture it is given, so it works on a duplicate and colouredText
        // stays unshaded.
        CDIBFactoryLock factory;
        result = factory->DuplicateDIB(colouredText);
    }
    if (!result.IsNull() && r.textBevel.enabled && !ApplyBevel(result, textMask, r.textBevel))
        result = CDIBPtr();
    bevelledText = result;
    return bevelledText;
}

bool TextOverlayRenderer::RenderShadow(const CDIBPtr& mask, int blur, CDIBPtr& black, CDIBPtr& blurred)
{
    if (mask.IsNull())
        return false;
    {
        CDIBFactoryLock factory;
        black = factory->GetDIB(mask->GetWidth(), mask->GetHeight(), 24, 0, nullptr, nullptr, FALSE);
    }
    if (black.IsNull())
        return false;
    // The shadow is plain black throughout; the blurred mask gives it its shape and soft edge.
    std::memset(black->GetBits(), 0, black->GetImageSize());
    blurred = ToGrey(Blur(mask, blur));
    return !blurred.IsNull();
}

bool TextOverlayRenderer::ApplyBevel(const CDIBPtr& colour, const CDIBPtr& mask, const OverlayBevelParams& bevel,
                                     const CDIBPtr& blurredMask)
{
    if (colour.IsNull() || mask.IsNull())
        return false;
    // A caller that already has a blurred mask can pass it in; otherwise the bevel width is the
    // blur radius, and a wider blur gives a broader slope at the edges.
    const CDIBPtr blurred = blurredMask.IsNull() ? Blur(mask, bevel.width) : blurredMask;
    if (blurred.IsNull())
        return false;
    // Mirrors the direction left to right: 30 becomes 150 and 200 becomes 340, while 90 and 270
    // stay. Angles of 360 and above are passed on unchanged.
    int angle = bevel.angle;
    if (angle < 180)
        angle = 180 - angle;
    else if (angle < 360)
        angle = 540 - angle;
    CEmboss emboss;
    CEmbossParams params;
    params.azimuth = angle;
    params.elevation = bevel.elevation;
    params.depth = std::max(1, bevel.strength);
    params.restoreFormat = 1;
    const CDIBPtr relief = emboss.Run(ToGrey(blurred), params);
    // The shade is added to the picture behind colour, although the reference is const, so callers
    // must pass one they own.
    return !relief.IsNull() && IP_AddEmbossShade(colour, relief) == 1;
}

CDIBPtr TextOverlayRenderer::ApplyOverlayEffect(const CDIBPtr& mask, const OverlayEffectParams& e, COLORREF colour)
{
    if (mask.IsNull())
        return CDIBPtr();
    // The effects run on 24-bit colour. A grey mask is widened first and made grey again at the
    // end, so the result can serve as a mask like the argument did.
    const bool grey = mask->GetBitCount() == 8;
    const CDIBPtr input = ToColour(mask);
    if (input.IsNull())
        return input;
    int r = e.angle - 90;
    // The remainder of a negative number is negative in C++, so 360 is added before the second
    // one. An effect angle of 45 makes r - 90 equal to -135, which becomes 225.
    auto degrees = [](int a) { return ((a % 360) + 360) % 360; };
    CDIBPtr result;
    switch (e.index)
    {
    case kOverlayDauber:
    {
        CDauber f;
        CDauberParams p;
        // The seed is a constant here, as in the other seeded effects, so the mask and the colour
        // of one text are processed with equal settings.
        p.strokeLength = e.first, p.density = e.second, p.startFromPicture = 1, p.backgroundColour = 0, p.seed = 1;
        result = f.Run(input, p);
        break;
    }
    case kOverlayTiles:
    {
        CScatteredTiles f;
        CScatteredTilesParams p;
        p.tileWidth = p.tileHeight = e.first, p.squareTiles = 1, p.scatter = e.second, p.gapColour = 0;
        p.seed = kTilesSeed;
        result = f.Run(input, p);
        break;
    }
    case kOverlayBlur: result = Blur(input, e.first); break;
    case kOverlaySpread:
    {
        CSpread f;
        CSpreadParams p;
        p.horizontalSpread = p.verticalSpread = e.first, p.seed = 1;
        result = f.Run(input, p);
        break;
    }
    case kOverlayFurryEdges:
    {
        CFurryEdges f;
        CFurryEdgesParams p;
        p.frequency = e.first, p.threshold = kFurryThreshold, p.furLength = e.second;
        IP_SetKernelPreset(&p.kernel, kFurryShapePreset);
        // The only effect that uses the colour argument: the fur is drawn in it and not in the
        // colours of the picture.
        p.useOriginalFurColour = 0, p.furColour = static_cast<int>(colour);
        // The option is turned round: when it is set, the original background is given up for
        // colour 0, which a mask reads as nothing to show.
        p.useOriginalBackground = e.option ? 0 : 1, p.backgroundColour = 0;
        p.furAngle = r < 0 ? r + 360 : r, p.variance = kFurryVariance, p.randomSeed = 1;
        result = f.Run(input, p);
        break;
    }
    case kOverlayRipple:
    {
        CRipple f;
        CRippleParams p;
        p.centerX = p.centerY = kEffectCentre, p.amplitude = e.first, p.wavelength = e.second;
        p.shading = 1, p.moveX = 1, p.moveY = 1, p.keepInside = 0, p.outsideColour = 0;
        result = f.Run(input, p);
        break;
    }
    case kOverlayShift:
    {
        CShift f;
        CShiftParams p;
        p.angle = degrees(r - 90), p.shiftAmount = e.first, p.bandWidth = e.second, p.keepOwnColour = 1;
        p.fillColour = 0, p.seed = kShiftSeed;
        result = f.Run(input, p);
        break;
    }
    case kOverlaySwirl:
    {
        CSwirl f;
        CSwirlParams p;
        // The centre is 500 thousandths both ways, so the swirl turns about the middle whatever
        // the size of the picture.
        p.centerX = p.centerY = kEffectCentre, p.radius = kSwirlRadius, p.twist = e.first, p.power = kSwirlPower;
        p.moveX = 1, p.moveY = 1, p.keepInside = 0, p.outsideColour = 0;
        result = f.Run(input, p);
        break;
    }
    case kOverlayStripes:
    {
        CBlinds f;
        CBlindsParams p;
        p.angle = degrees(r - 90), p.slatWidth = e.first, p.opacity = e.second, p.colour = 0;
        result = f.Run(input, p);
        break;
    }
    case kOverlayPixelate:
    {
        CPixelate f;
        CPixelateParams p;
        p.cellWidth = e.first, p.cellHeight = e.second, p.squareCells = e.option;
        result = f.Run(input, p);
        break;
    }
    case kOverlayWeave:
    {
        CWeave f;
        CWeaveParams p;
        p.stripWidth = e.first, p.gapWidth = e.second, p.gapColour = 0;
        result = f.Run(input, p);
        break;
    }
    // An index without an effect yields null, which RenderBox and RenderText treat like any other
    // failed render.
    default: return CDIBPtr();
    }
    return grey ? ToGrey(result) : result;
}
