// The text overlay of a picture: one record (TextOverlayDrawParams) of a
// box (fill, border, shadow, bevel, effect) and a text (font, colour,
// alignment, margins, shadow, bevel, effect), all in pixels of the picture
// it is drawn on, and the renderer that draws a record into a copy of a
// picture: box and text painted by the window layer's text drawing into
// off-screen pictures, the effects made by image filters, and shadow, box
// and text pasted with their masks and blend modes.
//
//     TextOverlayDrawParams record;
//     record.boxRect = {100, 100, 400, 160};
//     record.text = u"Lumio";
//     TextOverlayRenderer renderer;
//     CDIBPtr out;
//     renderer.DrawTextOverlay(picture, out, record); // 1: `out` holds the copy with the text
//
// Fonts: the face name goes to the window layer, which maps the usual
// Windows faces to installed families and lets fontconfig give the default
// face for one it does not have; the character set selects nothing.
// A renderer keeps its last text pictures and the record they were made
// from; the same record draws from them (caching never changes the
// result). One thread at a time per renderer; no locks.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"

#include <string>

struct OverlayShadowParams
{
    int enabled = 0;
    int offsetX = 1, offsetY = 1; // pixels
    int opacity = 255;            // percent (the settings give 0 to 100)
    int blur = 5;                 // radius, pixels
    bool operator==(const OverlayShadowParams&) const = default;
};

struct OverlayBevelParams
{
    int enabled = 0;
    int angle = 0; // of the light, degrees
    int elevation = 40;
    int strength = 15;
    int width = 0; // pixels
    bool operator==(const OverlayBevelParams&) const = default;
};

// The special effects of a text or a box, by index.
enum OverlayEffect : int
{
    kOverlayDauber = 0,
    kOverlayTiles = 1,
    kOverlayBlur = 2,
    kOverlaySpread = 3,
    kOverlayFurryEdges = 4,
    kOverlayRipple = 5,
    kOverlayShift = 6,
    kOverlaySwirl = 7,
    kOverlayStripes = 8,
    kOverlayPixelate = 9,
    kOverlayWeave = 10,
    kOverlayEffectCount = 11,
};

struct OverlayEffectParams
{
    int enabled = 0;
    int index = kOverlaySpread; // OverlayEffect, -1 none
    int first = 0, second = 0;  // the effect's two values (see the renderer's table)
    int angle = 315;            // degrees
    int option = 0;
    bool operator==(const OverlayEffectParams&) const = default;
};

// Text drawing alignment flags of `alignment`.
enum TextOverlayAlign : int
{
    kAlignCentre = 1,  // else left
    kAlignRight = 2,
    kAlignVCentre = 4, // else top
    kAlignBottom = 8,
};

struct TextOverlayDrawParams
{
    // ---- the box ----
    RECT boxRect = {0, 0, 0, 0};
    int fillEnabled = 0;
    int borderEnabled = 0;
    int fillOpacity = 128;   // percent
    int borderOpacity = 128; // percent
    int boxBlendMode = 0;    // 0 normal .. 14 luminosity
    COLORREF fillColor = RGB(255, 255, 255);
    COLORREF borderColor = 0;
    int borderThickness = 1; // pixels
    OverlayShadowParams boxShadow;
    OverlayBevelParams boxBevel;
    OverlayEffectParams boxEffect;

    // ---- the text ----
    std::u16string faceName;
    int fontSize = 20;  // character height, pixels
    int fontWidth = 0;  // 0: the font's own
    COLORREF textColor = RGB(255, 255, 255);
    int alignment = kAlignCentre;
    double angle = 0.0; // 0 across; above 0 turned by 90 degrees, below by 270
    int bold = 0, italic = 0, underline = 0;
    int charSet = 1;
    std::u16string text; // placeholders already expanded
    int textOpacity = 255; // percent
    int textBlendMode = 0;
    RECT margins = {0, 0, 0, 0}; // left, top, right, bottom inside the box, pixels
    OverlayShadowParams textShadow;
    OverlayBevelParams textBevel;
    OverlayEffectParams textEffect;

    // Between the box's edge and the text area, pixels.
    int boxSpacingX = 30, boxSpacingY = 30;

    // The box part: rectangle and every box field.
    bool SameBox(const TextOverlayDrawParams& other) const;
    // What the drawn text looks like: font, colour, alignment, angle, text,
    // blend mode and margins (not the opacity, not the effects).
    bool SameTextLook(const TextOverlayDrawParams& other) const;
    // The text look, the opacity and the text's effects.
    bool SameText(const TextOverlayDrawParams& other) const;
    // Box and text; the spacing is not compared.
    bool operator==(const TextOverlayDrawParams& other) const { return SameBox(other) && SameText(other); }
    // Every text field taken from the other record.
    void CopyText(const TextOverlayDrawParams& other);
};

class TextOverlayRenderer
{
public:
    // `output` becomes a copy of `input` with box, shadows and text pasted
    // on; 1 done (also for a box under one pixel: nothing drawn), 0 when a
    // picture could not be made. 24- and 64-bit pictures keep their depth;
    // others come back as 24-bit.
    int DrawTextOverlay(const CDIBPtr& input, CDIBPtr& output, const TextOverlayDrawParams& record);
    // The wrapped text block's size plus the margins for a box of width x height.
    SIZE MeasureTextBlock(const TextOverlayDrawParams& record, int width, int height) const;
    // The box's colour picture and its 8-bit mask, spacing included; false
    // when it has no size or the bevel failed.
    bool RenderBox(const TextOverlayDrawParams& record, CDIBPtr& colour, CDIBPtr& mask);
    // The text in its colour (24-bit) or, with `mask`, white as an 8-bit
    // mask, with the text's effect and (for the colour) bevel.
    CDIBPtr RenderText(const TextOverlayDrawParams& record, bool mask);
    // A black picture of the mask's size and the mask blurred by `blur`.
    bool RenderShadow(const CDIBPtr& mask, int blur, CDIBPtr& black, CDIBPtr& blurred);
    // The emboss of the blurred mask added to the colour picture.
    static bool ApplyBevel(const CDIBPtr& colour, const CDIBPtr& mask, const OverlayBevelParams& bevel,
                           const CDIBPtr& blurredMask = CDIBPtr());
    // The effect of `effect.index` on a mask (8-bit masks come back 8-bit);
    // empty for an unknown index.
    static CDIBPtr ApplyOverlayEffect(const CDIBPtr& mask, const OverlayEffectParams& effect, COLORREF colour);

    // How many times the text pictures were drawn rather than reused.
    int GetTextRenders() const { return textRenders; }

private:
    CDIBPtr RenderTextPicture(const TextOverlayDrawParams& record, bool mask);

    CDIBPtr textMask, colouredText, bevelledText;
    TextOverlayDrawParams cachedRecord;
    int cachedEffect = -1;
    bool haveCache = false;
    int textRenders = 0;
};
