// The text overlay: its layout from the settings (sizes, places, scales),
// the record's comparisons, and the renderer's pictures, looked at as PNGs.
#include "FilterTestSupport.h"

#include "Common/foundation/TextConvert.h"
#include "Common/imaging/Rotate.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/MetadataUtility.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/batch/filters/BatchFilterTextOverlay.h"
#include "Products/Lumio/batch/settings/BatchTextOverlay.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace text_overlay_test {

using namespace batchfilters;

namespace
{
// A record of white text in a box, as a page might fill it.
TextOverlayDrawParams Record(const char16_t* text, RECT box, int size = 40)
{
    TextOverlayDrawParams r;
    r.boxRect = box;
    r.text = text;
    r.faceName = u"Arial";
    r.fontSize = size;
    r.textOpacity = 100;
    r.boxSpacingX = r.boxSpacingY = 0;
    return r;
}

// The rows (from the top) between which a mask has lit pixels.
std::pair<int, int> LitRows(const CDIBPtr& mask)
{
    // Both stay at -1 for a mask with no lit row, so a blank mask gives {-1, -1} and a height
    // difference of 0. Callers therefore also check where the rows lie, not just how far apart
    // they are.
    int first = -1, last = -1;
    for (int y = 0; y < mask->GetHeight(); ++y)
    {
        BYTE v[3];
        bool lit = false;
        for (int x = 0; x < mask->GetWidth() && !lit; ++x)
        {
            // Only the first channel byte is looked at. It has to exceed 128, so the faint pixels
            // that smoothing leaves at letter edges do not count as lit.
            mask->GetPixelColor(x, y, v);
            lit = v[0] > 128;
        }
        if (lit)
        {
            if (first < 0)
                first = y;
            // Overwritten on each lit row, so the dark gap between two lines of text does not end
            // the range.
            last = y;
        }
    }
    return {first, last};
}

// Counts lit pixels by the same rule as LitRows, first channel above 128, so a test can tell a
// drawn text from a blank mask without knowing its shape.
int LitPixels(const CDIBPtr& mask)
{
    int n = 0;
    for (int y = 0; y < mask->GetHeight(); ++y)
        for (int x = 0; x < mask->GetWidth(); ++x)
        {
            BYTE v[3];
            mask->GetPixelColor(x, y, v);
            n += v[0] > 128;
        }
    return n;
}

// Makes all four edges automatic, which leaves the layout nothing but the measured text to build
// the box from. The face is fixed to Arial, while the font size keeps its default.
void SetAllAutomatic(CBatchTextOverlay& s, const char16_t* text)
{
    s.m_text.SetText(text);
    s.m_text.SetLeftOffset(CBatchTextOverlayText::kAutomatic);
    s.m_text.SetRightOffset(CBatchTextOverlayText::kAutomatic);
    s.m_text.SetTopOffset(CBatchTextOverlayText::kAutomatic);
    s.m_text.SetBottomOffset(CBatchTextOverlayText::kAutomatic);
    s.m_text.GetFont().SetFaceName(u"Arial");
}
} // namespace

// A relative size is a number of 1024ths of the picture's diagonal. 3000 by 4000 has a diagonal of
// 5000, so 32 gives 156.25, cut to 156. For 10 by 10 the result would be about 0.44, which is
// raised to 1.
TEST(TheTextOverlayLayout, takesRelativeSizesPerTwelveHundredthsOfTheDiagonal)
{
    CBatchTextOverlayText text;
    text.GetFont().SetSize(32);
    text.GetFont().SetSizeType(CBatchFont::kRelative);
    EXPECT_EQ(TextOverlayFontSize(text, 3000, 4000), 156); // 32 x 5000 / 1024
    EXPECT_EQ(TextOverlayFontSize(text, 10, 10), 1);       // never below 1
    text.GetFont().SetSizeType(CBatchFont::kPixels);
    // A size in pixels comes back unchanged, whatever the picture's dimensions.
    EXPECT_EQ(TextOverlayFontSize(text, 3000, 4000), 32);
}

TEST(TheTextOverlayLayout, centresAWhollyAutomaticBoxAroundTheMeasuredText)
{
    CBatchTextOverlay s;
    SetAllAutomatic(s, u"Lumio overlay");
    TextOverlayDrawParams record;
    // The picture size and the size laid out for are the same here, so no preview scaling enters
    // the numbers.
    LayoutTextOverlay(s, record, 2000, 1000, 2000, 1000, DirEntryRefCountPtr(), nullptr);
    const RECT& box = record.boxRect;
    TextOverlayDrawParams full = record;
    full.fontSize = TextOverlayFontSize(s.m_text, 2000, 1000);
    const int s10 = full.fontSize;
    // The expected margins are worked out again from the font size instead of being read from the
    // record: two tenths at the sides, one tenth above and below. A size of 40 would give 8 and 4.
    full.margins = RECT{MulDiv(2, s10, 10), MulDiv(1, s10, 10), MulDiv(2, s10, 10), MulDiv(1, s10, 10)};
    TextOverlayRenderer renderer;
    const SIZE block = renderer.MeasureTextBlock(full, 2000, 1000);
    EXPECT_EQ(box.right - box.left, block.cx);
    EXPECT_EQ(box.bottom - box.top, block.cy);
    // The sum of left and right is twice the box's centre, so it is compared with the full width
    // of 2000 rather than 1000. A tolerance of 2 on the sum allows the centre to be one pixel off.
    EXPECT_LE(std::abs((box.left + box.right) - 2000), 2);
    EXPECT_LE(std::abs((box.top + box.bottom) - 1000), 2);
    // One line of this text is wider than tall. The check also rules out an empty 0 by 0
    // measurement, which could satisfy the size comparisons above.
    EXPECT_GT(block.cx, block.cy);
}

TEST(TheTextOverlayLayout, placesEachEdgeByItsKind)
{
    using T = CBatchTextOverlayText;
    // Each row sets the two horizontal edges and gives the expected pixels. In the first, 20
    // percent from the right is 1000 - 200 = 800, and 10 pixels from the right is 990. In the
    // last, the right edge would be 1000 - 900 = 100, left of 700, so it is moved to 701.
    struct Case
    {
        int leftKind, leftValue, rightKind, rightValue;
        int left, right; // on a 1000-pixel width
    } cases[] = {
        {T::kPercentFromRight, 20, T::kPixelsFromRight, 10, 800, 990},
        {T::kPixelsFromLeft, 100, T::kPercentFromLeft, 50, 100, 500},
        {T::kPercentFromLeft, 10, T::kPixelsFromLeft, 50, 100, 101}, // right left of left: one pixel wide
        {T::kPixelsFromRight, 300, T::kPercentFromRight, 90, 700, 701},
    };
    for (const Case& c : cases)
    {
        T text;
        text.SetLeftOffset(c.leftKind);
        text.SetLeftValue(c.leftValue);
        text.SetRightOffset(c.rightKind);
        text.SetRightValue(c.rightValue);
        text.SetTopOffset(T::kPixelsFromTop);
        text.SetTopValue(20);
        text.SetBottomOffset(T::kPercentFromBottom);
        text.SetBottomValue(10);
        // No edge is automatic in these cases, so a default record without text is enough to place
        // the box.
        const RECT box = PlaceTextBox(TextOverlayDrawParams(), text, 1000, 500);
        EXPECT_EQ(box.left, c.left) << c.leftKind << " " << c.leftValue;
        EXPECT_EQ(box.right, c.right) << c.rightKind << " " << c.rightValue;
        EXPECT_EQ(box.top, 20);
        // Percentages of vertical edges are taken from the height: 10 percent of 500 is 50,
        // counted up from the bottom.
        EXPECT_EQ(box.bottom, 450);
    }
}

// Angles run anticlockwise from the right, while y grows downwards, so the sine changes sign. An
// angle of 90 with distance 10 gives (0, -10), straight up; 315 gives 7.07 both ways, rounded to
// (7, 7), down and to the right.
TEST(TheTextOverlayLayout, turnsAShadowsAngleAndDistanceIntoOffsets)
{
    const struct
    {
        int angle, distance;
        LONG x, y;
    } cases[] = {{315, 10, 7, 7}, {90, 10, 0, -10}, {180, 6, -6, 0}, {0, 6, 6, 0}, {270, 4, 0, 4}};
    for (const auto& c : cases)
    {
        const POINT p = ShadowOffset(c.angle, c.distance);
        EXPECT_EQ(p.x, c.x) << c.angle;
        EXPECT_EQ(p.y, c.y) << c.angle;
    }
}

TEST(TheTextOverlayLayout, halvesSizesMarginsAndShadowsOnAHalfSizePreview)
{
    CBatchTextOverlay s;
    s.m_text.SetText(u"Half");
    s.m_text.GetFont().SetSize(100);
    s.m_textEffects.m_shadow.SetDistance(20);
    TextOverlayDrawParams full, half;
    // The first pair of numbers is the size of the whole picture, the second the size being laid
    // out. Passing the same pair twice gives the unscaled reference for the half-size record
    // below.
    LayoutTextOverlay(s, full, 4000, 3000, 4000, 3000, DirEntryRefCountPtr(), nullptr);
    LayoutTextOverlay(s, half, 4000, 3000, 2000, 1500, DirEntryRefCountPtr(), nullptr);
    EXPECT_EQ(full.fontSize, 488); // 100 x 5000 / 1024
    EXPECT_EQ(half.fontSize, full.fontSize / 2);
    // Rounding allows a difference of one: an odd margin of 97 halves to 48 or 49, which doubles
    // to 96 or 98.
    EXPECT_LE(std::abs(2 * half.margins.left - full.margins.left), 1);
    EXPECT_LE(std::abs(2 * half.margins.top - full.margins.top), 1);
    // Without this, margins of zero in both records would pass the two checks above. The shadow's
    // offset is guarded in the same way below.
    EXPECT_GT(half.margins.top, 0);
    EXPECT_NE(full.textShadow.offsetX, 0);
    EXPECT_LE(std::abs(2 * half.textShadow.offsetX - full.textShadow.offsetX), 1);
    EXPECT_LE(std::abs(2 * half.textShadow.offsetY - full.textShadow.offsetY), 1);
    EXPECT_LE(std::abs(2 * half.boxRect.left - full.boxRect.left), 1);
    EXPECT_LE(std::abs(2 * half.boxRect.bottom - full.boxRect.bottom), 1);
}

// Pins which fields each comparison looks at. Equality leaves out the box spacing, SameTextLook
// also passes over the text's shadow blur and opacity, SameText includes both of those, and
// SameBox covers the box's own bevel.
TEST(TheTextOverlayRecord, comparesEqualWhenOnlyTheSpacingDiffers)
{
    TextOverlayDrawParams a = Record(u"x", RECT{1, 2, 30, 40}), b = a;
    b.boxSpacingX = 99;
    b.boxSpacingY = 3;
    EXPECT_TRUE(a == b);
    b.textShadow.blur = 9;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.SameTextLook(b));
    EXPECT_FALSE(a.SameText(b));
    // Starting again from a leaves opacity as the only difference, so the results below cannot
    // come from the blur changed before.
    b = a;
    b.textOpacity = 5;
    EXPECT_TRUE(a.SameTextLook(b));
    EXPECT_FALSE(a.SameText(b));
    b = a;
    b.boxBevel.width = 4;
    EXPECT_FALSE(a.SameBox(b));
    EXPECT_TRUE(a.SameText(b));
    TextOverlayDrawParams c;
    // Copies the text part only. The box of c keeps its default values, which is why SameBox still
    // fails against a.
    c.CopyText(a);
    EXPECT_TRUE(c.SameText(a));
    EXPECT_FALSE(c.SameBox(a));
}

TEST(TheTextOverlayRenderer, drawsNothingForAnEmptyBoxAndStillSucceeds)
{
    const CDIBPtr input = MakePicture(50, 40, 24);
    TextOverlayRenderer renderer;
    // The three boxes have no width, a bottom above the top, and a right edge left of the left
    // one. Each counts as empty.
    for (const RECT& box : {RECT{10, 10, 10, 30}, RECT{10, 10, 30, 10}, RECT{30, 10, 10, 20}})
    {
        CDIBPtr output;
        TextOverlayDrawParams r = Record(u"never", box);
        // With the fill on, a box drawn by mistake would change pixels even if no letter fitted
        // into it.
        r.fillEnabled = 1;
        ASSERT_EQ(renderer.DrawTextOverlay(input, output, r), 1);
        EXPECT_TRUE(SamePixels(output, input));
        // The output must be a picture of its own, not a second handle on the input, even though
        // nothing was drawn.
        EXPECT_NE(output.GetSafeDIB(), input.GetSafeDIB());
    }
}

TEST(TheTextOverlayRenderer, putsTheLastLineOfBottomAlignedTextOnTheBottomMargin)
{
    TextOverlayRenderer renderer;
    // The box is 300 high and its bottom margin 20, which puts the limit at row 280. No letter in
    // either line hangs below the baseline, so the last lit row stays a few rows short of that
    // limit.
    TextOverlayDrawParams r = Record(u"First line\nSecond", RECT{0, 0, 400, 300}, 30);
    r.margins = RECT{10, 10, 10, 20};
    r.alignment = kAlignBottom;
    const CDIBPtr bottom = renderer.RenderText(r, /*mask=*/true);
    // No alignment flag means the top, so the first line starts at the top margin of 10.
    r.alignment = 0;
    const CDIBPtr top = renderer.RenderText(r, /*mask=*/true);
    ASSERT_FALSE(bottom.IsNull());
    ASSERT_FALSE(top.IsNull());
    const auto [bFirst, bLast] = LitRows(bottom);
    const auto [tFirst, tLast] = LitRows(top);
    // The last line's letters end just above the bottom margin (row 280).
    EXPECT_LT(bLast, 280);
    EXPECT_GT(bLast, 280 - 12);
    EXPECT_GE(tFirst, 10);
    EXPECT_LT(tFirst, 10 + 12);
    // Two lines: the block is the same height either way.
    EXPECT_EQ(bLast - bFirst, tLast - tFirst);
}

TEST(TheTextOverlayRenderer, turnsTextByNinetyForAnyPositiveAngle)
{
    TextOverlayRenderer renderer;
    // Centred both ways, which turns into itself.
    const int centred = kAlignCentre | kAlignVCentre;
    // The box is tall and narrow, and the flat one used for comparison has the same sides swapped,
    // so a quarter turn of one has exactly the size of the other.
    TextOverlayDrawParams r = Record(u"Up", RECT{0, 0, 60, 200}, 36);
    r.alignment = centred;
    r.angle = 45;
    const CDIBPtr at45 = renderer.RenderText(r, true);
    r.angle = 90;
    const CDIBPtr at90 = renderer.RenderText(r, true);
    // A negative angle turns the text the other way, whatever its amount: -10 has to match the
    // flat picture turned by 270.
    r.angle = -10;
    const CDIBPtr negative = renderer.RenderText(r, true);
    // Across, in the box turned on its side, then turned.
    TextOverlayDrawParams across = Record(u"Up", RECT{0, 0, 200, 60}, 36);
    across.alignment = centred;
    const CDIBPtr flat = renderer.RenderText(across, true);
    ASSERT_FALSE(at45.IsNull());
    EXPECT_EQ(at45->GetWidth(), 60);
    EXPECT_EQ(at45->GetHeight(), 200);
    EXPECT_TRUE(SamePixels(at45, at90));
    // Two blank masks would be equal, so this also shows that letters were really drawn.
    EXPECT_FALSE(SamePixels(at45, negative));
    // The flat picture turned is the turned one.
    EXPECT_TRUE(SamePixels(at45, IP_RotateDIB(flat, 90, nullptr, nullptr)));
    EXPECT_TRUE(SamePixels(negative, IP_RotateDIB(flat, 270, nullptr, nullptr)));
}

TEST(TheTextOverlayRenderer, drawsTheSameForArialAndTheDefaultFaceAndSomethingForAnUnknownOne)
{
    TextOverlayRenderer renderer;
    TextOverlayDrawParams r = Record(u"Faces", RECT{0, 0, 300, 80}, 40);
    const CDIBPtr arial = renderer.RenderText(r, true);
    r.faceName.clear();
    const CDIBPtr standard = renderer.RenderText(r, true);
    r.faceName = u"No Such Face Anywhere";
    const CDIBPtr unknown = renderer.RenderText(r, true);
    EXPECT_TRUE(SamePixels(arial, standard));
    // The exact picture depends on which font is put in place of the missing one, so only a fair
    // number of lit pixels is asked for.
    EXPECT_GT(LitPixels(unknown), 100);
    // Another character set selects nothing.
    r.faceName = u"Arial";
    r.charSet = 128;
    EXPECT_TRUE(SamePixels(renderer.RenderText(r, true), arial));
}

TEST(TheTextOverlayRenderer, reusesItsTextPicturesForTheSameRecord)
{
    TextOverlayRenderer renderer;
    const CDIBPtr input = MakeUniform(200, 100, 24, {40, 40, 40});
    TextOverlayDrawParams r = Record(u"Again", RECT{10, 10, 190, 90}, 30);
    CDIBPtr first, second;
    ASSERT_EQ(renderer.DrawTextOverlay(input, first, r), 1);
    // The count is read after the first draw and not compared with a fixed number, so the test
    // does not depend on how many pictures one draw needs.
    const int renders = renderer.GetTextRenders();
    ASSERT_EQ(renderer.DrawTextOverlay(input, second, r), 1);
    EXPECT_EQ(renderer.GetTextRenders(), renders);
    EXPECT_TRUE(SamePixels(first, second));
    // A fresh renderer draws the same.
    TextOverlayRenderer fresh;
    CDIBPtr third;
    ASSERT_EQ(fresh.DrawTextOverlay(input, third, r), 1);
    EXPECT_TRUE(SamePixels(first, third));
    // A changed text must not be served from the kept pictures, so the count has to rise.
    r.text = u"Other";
    ASSERT_EQ(renderer.DrawTextOverlay(input, second, r), 1);
    EXPECT_GT(renderer.GetTextRenders(), renders);
}

TEST(TheTextOverlayRenderer, givesAPictureForEveryEffectAndNoneForAnUnknownOne)
{
    TextOverlayRenderer renderer;
    const CDIBPtr mask = renderer.RenderText(Record(u"Effects", RECT{0, 0, 240, 80}, 40), true);
    ASSERT_FALSE(mask.IsNull());
    ASSERT_EQ(mask->GetBitCount(), 8);
    CBatchOverlayEffects defaults;
    // Walks the options as consecutive integers. Options count from 1 and the effect's index from
    // 0, hence the option - 1 expected below.
    for (int option = CBatchOverlayEffects::kDauber; option <= CBatchOverlayEffects::kWeave; ++option)
    {
        defaults.SetOption(option);
        OverlayEffectParams e;
        CopyEffectParams(e, defaults);
        ASSERT_EQ(e.index, option - 1);
        // The effect is given a colour, yet the result must stay an 8-bit picture of the mask's
        // width.
        const CDIBPtr out = TextOverlayRenderer::ApplyOverlayEffect(mask, e, RGB(255, 0, 0));
        ASSERT_FALSE(out.IsNull()) << e.index;
        EXPECT_EQ(out->GetBitCount(), 8) << e.index;
        EXPECT_EQ(out->GetWidth(), 240) << e.index;
    }
    // An option outside the known run is turned into index -1, and for that ApplyOverlayEffect
    // gives a null picture instead of a copy of the mask.
    defaults.SetOption(12);
    OverlayEffectParams unknown;
    CopyEffectParams(unknown, defaults);
    EXPECT_EQ(unknown.index, -1);
    EXPECT_TRUE(TextOverlayRenderer::ApplyOverlayEffect(mask, unknown, 0).IsNull());
}

// A sheet of the box, shadow, bevel and effect renders, saved for a look.
TEST(TheTextOverlayFilter, drawsBoxShadowBevelAndEffectOntoAPhotograph)
{
    TempFolder folder;
    const CDIBPtr photo = LoadPhotograph(folder, 340, 230);
    ASSERT_FALSE(photo.IsNull());
    // One filter serves all the looks, so it also has to follow settings that change from one run
    // to the next.
    CBatchFilterTextOverlay filter;
    // The setters are plain function pointers, which the lambdas can become only because they
    // capture nothing.
    struct Look
    {
        const char* name;
        void (*set)(CBatchTextOverlay&);
    } looks[] = {
        {"plain", [](CBatchTextOverlay&) {}},
        {"box", [](CBatchTextOverlay& s) {
             s.m_text.SetFillEnabled(1);
             s.m_text.SetBorderEnabled(1);
             s.m_text.SetBorderThickness(3);
             s.m_text.SetBorderRed(255);
             s.m_text.SetBorderGreen(220);
         }},
        {"box shadow", [](CBatchTextOverlay& s) {
             s.m_text.SetFillEnabled(1);
             s.m_boxEffects.m_shadow.SetEnabled(1);
             s.m_boxEffects.m_shadow.SetDistance(8);
         }},
        {"bevel", [](CBatchTextOverlay& s) {
             s.m_textEffects.m_bevel.SetEnabled(1);
             s.m_textEffects.m_bevel.SetBevel(8);
             s.m_text.GetFont().SetRed(230);
             s.m_text.GetFont().SetGreen(160);
             s.m_text.GetFont().SetBlue(40);
         }},
        {"ripple", [](CBatchTextOverlay& s) {
             s.m_textEffects.m_effects.SetEnabled(1);
             s.m_textEffects.m_effects.SetOption(CBatchOverlayEffects::kRipple);
         }},
    };
    const int w = photo->GetWidth(), h = photo->GetHeight();
    // Three bytes a pixel without row padding, the looks stacked from top to bottom. A photo of
    // 340 by 230 takes 234600 bytes for each look.
    std::vector<BYTE> sheet(static_cast<size_t>(w) * 3 * h * std::size(looks));
    int row = 0;
    for (const Look& look : looks)
    {
        // Fresh settings for each look keep one look's effects out of the next. The look's own
        // setter runs last, so it can override the common values.
        CBatchTextOverlay settings;
        settings.m_text.SetText(u"Lumio 12");
        settings.m_text.GetFont().SetFaceName(u"Arial");
        settings.m_text.GetFont().SetBold(1);
        settings.m_text.GetFont().SetSize(150);
        look.set(settings);
        CDIBPtr output;
        ASSERT_EQ(Apply(filter, photo, output, &settings), 1) << look.name;
        // Only shows that something was drawn; whether it looks right is judged by eye on the
        // saved sheet.
        EXPECT_FALSE(SamePixels(output, photo)) << look.name;
        const std::vector<BYTE> rgb = TopDownRGB(output);
        // The cast comes first so that the whole offset is computed in the wide type. Each look
        // moves on by w * 3 * h bytes, which relies on the output keeping the photo's size.
        std::copy(rgb.begin(), rgb.end(), sheet.begin() + static_cast<ptrdiff_t>(row++) * w * 3 * h);
    }
    const std::string png = SaveArtifact("text-overlay-looks.png", w, h * static_cast<int>(std::size(looks)), sheet);
    EXPECT_FALSE(png.empty());
    std::printf("renders: %s\n", png.c_str());
}

// The overlay's text with a placeholder of the file's caption, expanded
// only when the filter is given the file's entry.
TEST(TheTextOverlayLayout, expandsTheFilesMetadataPlaceholdersWhenGivenItsEntry)
{
    constexpr int kCaption = 19;
    TempFolder folder;
    const std::string file = folder.File("sunset.jpg");
    ASSERT_EQ(RunPeer("/usr/bin/convert -size 8x8 xc:orange " + file), 0);
    CDataManager dm{u"", 0};
    dm.Initialize();
    HINSTANCE texts = win::LoadResourceModule(LUMIO_METADATA_RESOURCES);
    ASSERT_NE(texts, nullptr);
    // Kept so that the process-wide default can be put back at the end for the tests that run
    // afterwards.
    HINSTANCE previous = win::GetDefaultResourceModule();
    win::SetDefaultResourceModule(texts);
    SetStringResourceLoader(&LoadStringW);
    CMetadataHandler* handler = dm.GetMetadataHandler();
    ASSERT_NE(handler, nullptr);
    DirEntryRefCountPtr entry = dm.GetDirEntry(win32::Utf8ToUtf16(file).c_str());
    ASSERT_FALSE(entry.IsNull());
    MetadataValue caption;
    ASSERT_TRUE(caption.SetString(handler->GetTagField(kCaption), u"Sunset"));
    entry->SetMetadataValue(kCaption, caption, 0, 0);
    CWideString placeholder;
    // The placeholder is built by the library instead of being spelled out, so the test does not
    // depend on its exact form.
    CMetadataUtility::FormatFieldPlaceholder(placeholder, handler, handler->GetTagGroup(kCaption), kCaption);
    CBatchTextOverlay settings;
    settings.m_text.SetText(CString(u"At ") + CString(placeholder.GetText()));
    TextOverlayDrawParams with, without;
    LayoutTextOverlay(settings, with, 800, 600, 800, 600, entry, nullptr);
    LayoutTextOverlay(settings, without, 800, 600, 800, 600, DirEntryRefCountPtr(), nullptr);
    EXPECT_EQ(win32::Utf16ToUtf8(with.text), "At Sunset");
    // Without an entry there is nothing to look the caption up in, and the placeholder stays in
    // the text as written.
    EXPECT_EQ(without.text, std::u16string(u"At ") + placeholder.GetText());
    // The loader and the default module are reset before the module is freed, so neither refers to
    // it once it is gone.
    SetStringResourceLoader(nullptr);
    win::SetDefaultResourceModule(previous);
    win::FreeResourceModule(texts);
}

} // namespace text_overlay_test
