// The text overlay filter and its layout.
#include "Products/Lumio/batch/filters/BatchFilterTextOverlay.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/MetadataUtility.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/batch/settings/BatchTextOverlay.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns the overlay settings into one draw record and has the renderer paint it on a picture.
// LayoutTextOverlay expands the text, fills in font and effects, and places the box in the full
// picture of F x G pixels; then it maps the box to the w x h picture at hand and scales the
// remaining distances. The order matters: measuring the text needs the font, margins and text
// already in the record, and scaling needs the final box. Process keeps its renderer for a single
// call.
constexpr int kRelativeUnit = 1024; // relative sizes are per this many pixels of the diagonal
constexpr int kBlendModeBase = 4;   // stored blend modes are the list position plus this

// Halves up, below zero too (-9.5 gives -9, -10 stays -10).
int Rounded(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

int AtLeastOne(int v)
{
    return std::max(1, v);
}

// An edge's coordinate along a side of `extent` pixels.
int EdgeAt(int kind, int value, int extent, bool horizontal)
{
    using T = CBatchTextOverlayText;
    const int pixelsFromStart = horizontal ? T::kPixelsFromLeft : T::kPixelsFromTop;
    const int pixelsFromEnd = horizontal ? T::kPixelsFromRight : T::kPixelsFromBottom;
    const int percentFromStart = horizontal ? T::kPercentFromLeft : T::kPercentFromTop;
    const int percentFromEnd = horizontal ? T::kPercentFromRight : T::kPercentFromBottom;
    if (kind == pixelsFromStart)
        return value;
    if (kind == pixelsFromEnd)
        return extent - value;
    // Percentages round to the nearest pixel: 25 percent from the start of 640 is 160, and 25
    // percent from the end is 480. A kind that matches none of the four falls through to the plain
    // value.
    if (kind == percentFromStart)
        return static_cast<int>(std::floor(value * extent / 100.0 + 0.5));
    if (kind == percentFromEnd)
        return static_cast<int>(std::floor((100 - value) * extent / 100.0 + 0.5));
    return value;
}

// One axis of the box around a text block of `size`: both edges automatic
// centre it, one follows the other.
void FitAutomaticEdges(LONG& start, LONG& end, bool autoStart, bool autoEnd, LONG size)
{
    // With edges 0 and 640 and a size of 100, centring gives 270 to 370. With one automatic edge
    // the other stays put as the anchor, and with none the axis is left untouched.
    if (autoStart && autoEnd)
    {
        start = (start + end) / 2 - size / 2;
        end = start + size;
    }
    else if (autoStart)
        start = end - size;
    else if (autoEnd)
        end = start + size;
}

void FillShadow(OverlayShadowParams& target, const CBatchOverlayShadow& shadow)
{
    target.enabled = shadow.GetEnabled();
    // The offset is still in the settings' relative units here, as is the blur; ScaleDrawParams
    // turns both into pixels later.
    const POINT offset = ShadowOffset(shadow.GetAngle(), shadow.GetDistance());
    target.offsetX = offset.x;
    target.offsetY = offset.y;
    target.opacity = shadow.GetOpacity();
    target.blur = shadow.GetBlur();
}

void FillBevel(OverlayBevelParams& target, const CBatchOverlayBevel& bevel)
{
    target.enabled = bevel.GetEnabled();
    target.angle = bevel.GetAngle();
    target.elevation = bevel.GetElevation();
    target.strength = bevel.GetStrength();
    target.width = bevel.GetBevel();
}

// Which values of an effect are distances: the first of dauber, blur and
// ripple (and of an unknown index), the second of ripple too.
void ScaleEffect(OverlayEffectParams& e, double s)
{
    const bool firstIsDistance = e.index == kOverlayDauber || e.index == kOverlayBlur ||
                                 e.index == kOverlayRipple || e.index < 1 || e.index > 10;
    // The floor of one keeps a small scale from rounding a distance away to nothing: 3 at a scale
    // of 0.1 stays 1 and not 0.
    if (firstIsDistance)
        e.first = AtLeastOne(Rounded(s * e.first));
    if (e.index == kOverlayRipple)
        e.second = AtLeastOne(Rounded(s * e.second));
}
} // namespace

int TextOverlayFontSize(const CBatchTextOverlayText& text, int F, int G)
{
    const CBatchFont& font = text.GetFont();
    if (font.GetSizeType() != CBatchFont::kRelative)
        return font.GetSize();
    // The diagonal makes a relative size independent of the picture's orientation. In 4000 x 3000
    // it is 5000, so a size of 20 gives 20 * 5000 / 1024, rounded to 98 pixels.
    const int diagonal = static_cast<int>(std::sqrt(double(F) * F + double(G) * G) + 0.5);
    return std::max(1, MulDiv(font.GetSize(), diagonal, kRelativeUnit));
}

POINT ShadowOffset(int angle, int distance)
{
    // Angle 0 puts the shadow to the right, 90 above, 180 to the left and 270 below, since y runs
    // down. Angle 45 at distance 10 gives (7, -7).
    const double a = (angle - 90) * 3.14159265358979323846 / 180;
    auto away = [](double v) { return static_cast<LONG>(v < 0 ? v - 0.5 : v + 0.5); };
    return POINT{away(-std::sin(a) * distance), away(-std::cos(a) * distance)};
}

void CopyEffectParams(OverlayEffectParams& target, const CBatchOverlayEffects& effects)
{
    target.enabled = effects.GetEnabled();
    const int option = effects.GetOption();
    // An option outside the list gets index -1 and leaves the values as they were. A known option
    // likewise writes just the fields its effect uses, so the rest of the target keeps its former
    // contents.
    if (option < CBatchOverlayEffects::kDauber || option > CBatchOverlayEffects::kWeave)
    {
        target.index = -1;
        return;
    }
    target.index = option - CBatchOverlayEffects::kDauber;
    switch (target.index)
    {
    case kOverlayDauber:
        target.first = effects.m_dauber.GetIntensity(), target.second = effects.m_dauber.GetFrequency();
        break;
    case kOverlayTiles: target.first = effects.m_tiles.GetSize(), target.second = effects.m_tiles.GetScatter(); break;
    case kOverlayBlur: target.first = effects.m_blur.GetStrength(); break;
    case kOverlaySpread: target.first = effects.m_spread.GetDistance(); break;
    case kOverlayFurryEdges:
        target.first = effects.m_furryEdges.GetFrequency(), target.second = effects.m_furryEdges.GetLength();
        target.angle = effects.m_furryEdges.GetAngle(), target.option = effects.m_furryEdges.GetOutline();
        break;
    case kOverlayRipple:
        target.first = effects.m_ripple.GetAmplitude(), target.second = effects.m_ripple.GetWavelength();
        break;
    case kOverlayShift:
        target.first = effects.m_shift.GetAmount(), target.second = effects.m_shift.GetWidth();
        target.angle = effects.m_shift.GetAngle();
        break;
    case kOverlaySwirl: target.first = effects.m_swirl.GetStrength(); break;
    case kOverlayStripes:
        target.first = effects.m_stripes.GetWidth(), target.second = effects.m_stripes.GetOpacity();
        target.angle = effects.m_stripes.GetAngle();
        break;
    case kOverlayPixelate:
        target.first = effects.m_pixelate.GetWidth(), target.second = effects.m_pixelate.GetHeight();
        target.option = effects.m_pixelate.GetSquare();
        break;
    case kOverlayWeave: target.first = effects.m_weave.GetStrip(), target.second = effects.m_weave.GetGap(); break;
    default: break;
    }
}

RECT PlaceTextBox(const TextOverlayDrawParams& record, const CBatchTextOverlayText& text, int F, int G)
{
    using T = CBatchTextOverlayText;
    RECT box{0, 0, F, G};
    const bool autoLeft = text.GetLeftOffset() == T::kAutomatic, autoRight = text.GetRightOffset() == T::kAutomatic;
    const bool autoTop = text.GetTopOffset() == T::kAutomatic, autoBottom = text.GetBottomOffset() == T::kAutomatic;
    if (!autoLeft)
        box.left = EdgeAt(text.GetLeftOffset(), text.GetLeftValue(), F, true);
    if (!autoRight)
        box.right = EdgeAt(text.GetRightOffset(), text.GetRightValue(), F, true);
    if (!autoTop)
        box.top = EdgeAt(text.GetTopOffset(), text.GetTopValue(), G, false);
    if (!autoBottom)
        box.bottom = EdgeAt(text.GetBottomOffset(), text.GetBottomValue(), G, false);
    // Edges that have crossed give a box one pixel wide or high, starting at the left or top edge.
    // Edges that coincide are not changed here.
    if (box.right < box.left)
        box.right = box.left + 1;
    if (box.bottom < box.top)
        box.bottom = box.top + 1;
    if (autoLeft || autoRight || autoTop || autoBottom)
    {
        // An automatic edge still lies on the picture's border at this point, so the text is
        // measured in all the room it could have. The size found then moves the automatic edges.
        // Both axes come from one measurement, because the wrapping width decides the height.
        TextOverlayRenderer renderer;
        const SIZE block = renderer.MeasureTextBlock(record, box.right - box.left, box.bottom - box.top);
        FitAutomaticEdges(box.left, box.right, autoLeft, autoRight, block.cx);
        FitAutomaticEdges(box.top, box.bottom, autoTop, autoBottom, block.cy);
    }
    return box;
}

void ScaleDrawParams(TextOverlayDrawParams& r, double v)
{
    // Distances of the box are percentages of its shorter side, so boxRect must already hold its
    // final pixels. A 400 x 200 box gives a factor of 2, and a shadow offset of 5 becomes 10. The
    // values are replaced in place, so a second call on the same record would scale them again.
    const double e = std::min(r.boxRect.right - r.boxRect.left, r.boxRect.bottom - r.boxRect.top) / 100.0;
    r.boxShadow.offsetX = Rounded(e * r.boxShadow.offsetX);
    r.boxShadow.offsetY = Rounded(e * r.boxShadow.offsetY);
    r.boxShadow.blur = AtLeastOne(Rounded(e * r.boxShadow.blur));
    r.boxBevel.width = AtLeastOne(Rounded(e * r.boxBevel.width));
    r.boxSpacingX = Rounded(e * r.boxSpacingX);
    r.boxSpacingY = Rounded(e * r.boxSpacingY);
    ScaleEffect(r.boxEffect, e);
    // Distances of the text are percentages of the scaled font size. This must be taken before
    // fontSize is overwritten below, or v would count twice. Size 50 at v = 0.5 gives 0.25, so an
    // offset of 8 becomes 2.
    const double a = r.fontSize * v / 100.0;
    r.textShadow.offsetX = Rounded(a * r.textShadow.offsetX);
    r.textShadow.offsetY = Rounded(a * r.textShadow.offsetY);
    r.textShadow.blur = AtLeastOne(Rounded(a * r.textShadow.blur));
    r.textBevel.width = AtLeastOne(Rounded(a * r.textBevel.width));
    ScaleEffect(r.textEffect, a);
    // Zero asks GDI to choose the width that suits the height, so it must not be raised to one.
    if (r.fontWidth != 0)
        r.fontWidth = AtLeastOne(Rounded(v * r.fontWidth));
    r.fontSize = AtLeastOne(Rounded(r.fontSize * v));
    r.margins.left = Rounded(v * r.margins.left);
    r.margins.top = Rounded(v * r.margins.top);
    r.margins.right = Rounded(v * r.margins.right);
    r.margins.bottom = Rounded(v * r.margins.bottom);
}

void LayoutTextOverlay(const CBatchTextOverlay& settings, TextOverlayDrawParams& r, int F, int G, int w, int h,
                       const DirEntryRefCountPtr& entry, const CBrowserOptions* options)
{
    const CBatchTextOverlayText& text = settings.m_text;
    const CBatchFont& font = text.GetFont();
    const int s = TextOverlayFontSize(text, F, G);
    CString textValue = text.GetText();
    std::u16string expanded(textValue.GetString() ? textValue.GetString() : u"");
    if (!entry.IsNull())
    {
        CDataManager* data = entry->GetDataManager();
        CMetadataHandler* handler = data ? data->GetMetadataHandler() : nullptr;
        if (handler)
        {
            const CString date = options ? options->GetOutputDateFormat() : CString();
            const CString time = options ? options->GetOutputTimeFormat() : CString();
            MetadataExpansion how;
            how.givenFormats = options && options->outputCustomFormatSelected != 0;
            how.dateFormat = date.GetString();
            how.timeFormat = time.GetString();
            CWideString out;
            CMetadataUtility::ExpandMetadataTags(handler, expanded.c_str(), out, entry, how);
            // When the expansion returns no text at all, the overlay keeps the text as typed, tags
            // included.
            if (out.GetText())
                expanded = out.GetText();
        }
    }
    r.fontSize = s;
    r.fontWidth = 0;
    const CString face = font.GetFaceName();
    r.faceName = face.GetString() ? face.GetString() : u"";
    r.textColor = font.GetColor();
    const int flags = font.GetDrawTextFormat();
    // A negative format stands for no stored choice of flags and falls back to centred text.
    r.alignment = flags < 0 ? kAlignCentre : flags;
    r.angle = text.GetAngle();
    r.bold = font.GetBold();
    r.italic = font.GetItalic();
    r.underline = font.GetUnderline();
    r.charSet = font.GetCharSet();
    r.text = expanded;
    r.textOpacity = font.GetOpacity();
    r.textBlendMode = settings.m_textEffects.GetBlendMode() - kBlendModeBase;
    // Margins are tenths of the font size: 5 at a size of 40 gives 20 pixels. They belong to the
    // full picture until ScaleDrawParams brings them down.
    r.margins = RECT{MulDiv(text.GetMarginLeft(), s, 10), MulDiv(text.GetMarginTop(), s, 10),
                     MulDiv(text.GetMarginRight(), s, 10), MulDiv(text.GetMarginBottom(), s, 10)};
    CopyEffectParams(r.textEffect, settings.m_textEffects.m_effects);
    FillShadow(r.textShadow, settings.m_textEffects.m_shadow);
    FillBevel(r.textBevel, settings.m_textEffects.m_bevel);

    r.fillEnabled = text.GetFillEnabled();
    r.borderEnabled = text.GetBorderEnabled();
    r.fillOpacity = text.GetFillOpacity();
    r.borderOpacity = text.GetBorderOpacity();
    r.fillColor = text.GetFillColor();
    r.borderColor = text.GetBorderColor();
    r.borderThickness = text.GetBorderThickness();
    r.boxBlendMode = settings.m_boxEffects.GetBlendMode() - kBlendModeBase;
    CopyEffectParams(r.boxEffect, settings.m_boxEffects.m_effects);
    FillShadow(r.boxShadow, settings.m_boxEffects.m_shadow);
    FillBevel(r.boxBevel, settings.m_boxEffects.m_bevel);
    r.boxSpacingX = text.GetBoxSpreadAcross();
    r.boxSpacingY = text.GetBoxSpreadDown();

    // Placing happens in full-picture pixels, with the font size for that picture, so that lines
    // wrap there and the finished box is scaled as a whole. Measuring at the smaller size could
    // break the lines differently. Without a full size the box is left unscaled.
    RECT box = PlaceTextBox(r, text, F, G);
    if (F > 0 && G > 0)
        box = RECT{MulDiv(box.left, w, F), MulDiv(box.top, h, G), MulDiv(box.right, w, F), MulDiv(box.bottom, h, G)};
    r.boxRect = box;
    // The longer side sets the scale. For a full picture of 4000 x 3000 drawn at 1000 x 750, v is
    // 0.25 and a font of 98 becomes 25.
    const double v = G < F ? double(w) / F : double(h) / G;
    ScaleDrawParams(r, v);
}

int CBatchFilterTextOverlay::Process(const CDIBPtr& input, CDIBPtr& output, int, int, const void*, int fullWidth,
                                     int fullHeight, const SIZE*, IP_ProgressCallback, void*,
                                     CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                                     const CBrowserOptions* optionsGroup)
{
    const auto* overlay = dynamic_cast<const CBatchTextOverlay*>(settings);
    if (input.IsNull() || !overlay)
        return 0;
    TextOverlayDrawParams record;
    // The full size decides the layout and the input's own size the final pixels, so a reduced
    // copy gets the same overlay in proportion.
    LayoutTextOverlay(*overlay, record, fullWidth, fullHeight, input->GetWidth(), input->GetHeight(), entry,
                      optionsGroup);
    TextOverlayRenderer renderer;
    CDIBPtr result;
    // The result goes into a local picture first, so a failed drawing leaves the caller's output
    // as it was.
    if (!renderer.DrawTextOverlay(input, result, record))
        return 0;
    output = result;
    return 1;
}
