#include "Products/Lumio/edit/tools/WatermarkTool.h"

#include "LayerToolTestSupport.h"

#include <cstdlib>

namespace watermark_tool_test {
namespace
{
// A watermark file as a user makes one: a 60 x 40 PNG with transparency (a
// yellow disk on a transparent ground, a magenta bar across its bottom),
// drawn by ImageMagick; its colour part and its alpha read back apart.
struct WatermarkFile
{
    CDIBPtr colour, alpha;
};

WatermarkFile MakeWatermark(const std::string& folder)
{
    const std::string png = folder + "/watermark.png";
    // The circle is given by its centre (30, 18) and a point on its rim (30, 4), so its radius is
    // 14 and it ends at row 32, above the bar's rows 34 to 39. The tests probe (2, 2) for the
    // ground, (30, 18) for the disk and a point in column 10 for the bar.
    edittest::Run("convert -size 60x40 xc:none -fill 'rgb(250,240,0)' -draw 'circle 30,18 30,4' "
                  "-fill 'rgb(255,0,255)' -draw 'rectangle 0,34 59,39' PNG32:'" +
                  png + "'");
    // Flattening over black makes the transparent ground black in the colour part. The tests
    // without alpha count on that black.
    return {edittest::LoadWithConvert(png, folder, "-background 'rgb(0,0,0)' -alpha remove"),
            edittest::LoadWithConvert(png, folder, "-alpha extract")};
}

class TheWatermarkTool : public edittest::LayerToolViewTest
{
protected:
    void SetUp() override
    {
        LayerToolViewTest::SetUp();
        file = MakeWatermark(folder);
        ASSERT_FALSE(file.colour.IsNull());
        ASSERT_FALSE(file.alpha.IsNull());
        // The log is attached before the view gets the tool, because the first placement is
        // reported while the view takes it and a test reads that report as notes[0].
        tool.Attach(&log);
        view.SetTool(&tool);
        win::test::PumpUntilIdle();
    }
    // Builds a record with the file's alpha switched on and the key colour left at its default. It
    // comes from new and is passed to SetParameters; the tests change it only before that call and
    // neither use nor delete it afterwards.
    CWatermarkParams* Record(RECT rect) const
    {
        auto* record = new CWatermarkParams;
        record->picture = file.colour;
        record->alpha = file.alpha;
        record->applyAlpha = 1;
        record->rect = rect;
        record->fileName = u"/home/user/Pictures/watermark.png";
        // Height divided by width, not the other way round; the resize expectations rely on this
        // direction.
        record->aspectRatio = 40.0 / 60.0;
        return record;
    }
    static std::string Text(const RECT& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }

    CWatermarkTool tool;
    WatermarkFile file;
    edittest::CNoteLog log{sizeof(RECT)};
};

TEST_F(TheWatermarkTool, coversTheMiddleHalfOfAPictureSeenForTheFirstTime)
{
    ASSERT_NE(view.GetLayerManager(), nullptr) << "the engine built its stack";
    ASSERT_NE(tool.GetLayer(), nullptr);
    // A centred rectangle of half the size leaves a quarter on each side: 102 + 204 + 102 = 408
    // wide and 205 + 410 + 205 = 820 high, so these numbers hold only for a 408 x 820 photograph.
    const RECT expected{102, 205, 102 + 204, 205 + 410};
    const RECT r = tool.GetLayerRect();
    EXPECT_TRUE(EqualRect(&r, &expected)) << Text(r);
    ASSERT_GE(log.notes.size(), 1u);
    EXPECT_EQ(log.notes[0].code, kWatermarkPlaced);
    const RECT told = log.notes[0].As<RECT>();
    EXPECT_TRUE(EqualRect(&told, &expected)) << Text(told);
    EXPECT_FALSE(view.GetLayerManager()->GetLayer(0)->IsSelectable());
    EXPECT_TRUE(tool.GetLayer()->IsSelected());
    // Nothing is drawn over the picture before a record arrives.
    EXPECT_EQ(Composite(200, 400), edittest::PixelOf(photo, 200, 400));
}

// The record's rectangle places the layer; the file's alpha is its mask:
// the disk shows, the transparent ground shows the photograph.
TEST_F(TheWatermarkTool, placesTheWatermarkOnTheRecordsRectangleThroughItsAlpha)
{
    tool.SetParameters(Record(RECT{50, 60, 110, 100}));
    const RECT r = tool.GetLayerRect();
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_EQ(r.bottom - r.top, 40);
    // The rectangle is exactly 60 x 40, so the watermark is not scaled and its pixel (x, y) lands
    // on picture pixel (50 + x, 60 + y).
    EXPECT_EQ(Composite(50 + 30, 60 + 18), RGB(250, 240, 0)) << "the disk";
    EXPECT_EQ(Composite(50 + 2, 60 + 2), edittest::PixelOf(photo, 52, 62)) << "transparent ground";
    EXPECT_EQ(Composite(50 + 10, 60 + 36), RGB(255, 0, 255)) << "the bar";
    EXPECT_EQ(tool.GetLayer()->GetOpacity(), 100);
    win::test::SavePng(edittest::RenderClient(view.m_hWnd), edittest::PicturePath("watermark-tool"));
}

// A key colour cuts its pixels out (the file's alpha off); at half opacity
// the disk is half the photograph's pixel.
TEST_F(TheWatermarkTool, cutsTheKeyColourOutAndPastesAtTheOpacity)
{
    CWatermarkParams* record = Record(RECT{50, 60, 110, 100});
    record->applyAlpha = 0;
    record->applyKeyColour = 1;
    // A COLORREF keeps red in the low byte and blue in the third, so this is 0xFF00FF.
    record->keyColour = 255 | 0 << 8 | 255 << 16; // magenta
    record->opacity = 50;
    tool.SetParameters(record);
    EXPECT_EQ(Composite(50 + 10, 60 + 36), edittest::PixelOf(photo, 60, 96)) << "the magenta bar is cut out";
    // Only the key colour is cut out now, so the black ground is pasted too: at 50 percent, black
    // over a red of 100 gives 50. The tolerance of 2 allows for rounding.
    const COLORREF ground = edittest::PixelOf(photo, 52, 62), halfBlack = Composite(52, 62);
    EXPECT_NEAR(GetRValue(halfBlack), GetRValue(ground) / 2, 2) << "without alpha the ground is the file's black";
    EXPECT_NEAR(GetGValue(halfBlack), GetGValue(ground) / 2, 2);
    // Picture pixel (80, 78) is the disk's centre, (30, 18) in the watermark. Over a red of 100
    // the result is (250 + 100) / 2 = 175.
    const COLORREF under = edittest::PixelOf(photo, 80, 78), mixed = Composite(80, 78);
    EXPECT_NEAR(GetRValue(mixed), (250 + GetRValue(under)) / 2, 2);
    EXPECT_NEAR(GetGValue(mixed), (240 + GetGValue(under)) / 2, 2);
    EXPECT_NEAR(GetBValue(mixed), (0 + GetBValue(under)) / 2, 2);
}

// A new record of another size builds the overlay at that size; a record
// equal to the last one builds nothing again.
TEST_F(TheWatermarkTool, buildsTheOverlayAgainOnlyWhenTheSizeOrTheSettingsChange)
{
    tool.SetParameters(Record(RECT{20, 30, 140, 110}));
    CDIBPtr first = tool.GetWatermarkImage().GetImage();
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first->GetWidth(), 120);
    EXPECT_EQ(first->GetHeight(), 80);
    tool.SetParameters(Record(RECT{20, 30, 140, 110}));
    // Comparing the DIB pointers, not the pixels, is what shows a rebuild: a new overlay with the
    // same content would still fail here.
    EXPECT_EQ(tool.GetWatermarkImage().GetImage().GetDIB(), first.GetDIB()) << "the same settings: not built again";
    // Still 120 x 80, only 20 pixels further right. The whole rectangle counts as a setting, so a
    // change of position alone is enough for a new overlay.
    CWatermarkParams* moved = Record(RECT{40, 30, 160, 110});
    tool.SetParameters(moved);
    EXPECT_NE(tool.GetWatermarkImage().GetImage().GetDIB(), first.GetDIB()) << "another rectangle is another setting";
    EXPECT_EQ(tool.GetLayerRect().left, 40);
}

// Resizing with keepAspect follows the larger of the two movements at the
// record's height / width and never gives a negative size.
TEST_F(TheWatermarkTool, keepsTheAspectWhileResizingAndNeverGoesNegative)
{
    // The expected sizes add the movement to the starting size; they do not multiply the asked
    // width. In the first case the width grows by 30 and the height by 10, so width leads and the
    // height is 50 + 30 * 0.5 = 65. In the second, height leads by 40 and the width is 100 + 40 /
    // 0.5 = 180. The fourth case tells the two methods apart: 200 - 90 * 3 = -70 is raised to 1,
    // whereas 10 * 3 would give 30.
    struct Case
    {
        double aspect;
        SIZE from, asked, expected;
    } cases[] = {
        {0.5, {100, 50}, {130, 60}, {130, 65}},   // wider by more than higher: height follows
        {0.5, {100, 50}, {105, 90}, {180, 90}},   // higher by more: width follows
        {0.5, {100, 50}, {10, 45}, {10, 5}},      // narrower
        {3.0, {100, 200}, {10, 190}, {10, 1}},    // the height would be -70: none, kept at 1
        {2.0, {100, 200}, {0, 199}, {1, 1}},      // both to nothing: 1 x 1
    };
    for (const Case& c : cases)
    {
        CWatermarkParams* record = Record(RECT{20, 30, 20 + c.from.cx, 30 + c.from.cy});
        record->keepAspect = 1;
        record->aspectRatio = c.aspect;
        tool.SetParameters(record);
        // The calls keep a real gesture's order. The overlay's width is checked after OnResizeEnd,
        // when it must match the final size.
        tool.OnResizeStart(nullptr);
        tool.Resize(c.asked.cx, c.asked.cy);
        tool.OnResizeEnd(nullptr);
        const RECT r = tool.GetLayerRect();
        EXPECT_EQ(r.right - r.left, c.expected.cx) << c.asked.cx << " x " << c.asked.cy;
        EXPECT_EQ(r.bottom - r.top, c.expected.cy) << c.asked.cx << " x " << c.asked.cy;
        EXPECT_EQ(tool.GetWatermarkImage().GetImage()->GetWidth(), c.expected.cx) << "built at full quality";
    }
    // Without keepAspect the size is taken as asked.
    tool.SetParameters(Record(RECT{20, 30, 120, 80}));
    // The same gesture as the first case, 100 x 50 asked to become 130 x 60, but here the height
    // stays 60 where the kept aspect made it 65.
    tool.OnResizeStart(nullptr);
    tool.Resize(130, 60);
    tool.OnResizeEnd(nullptr);
    EXPECT_EQ(tool.GetLayerRect().bottom - tool.GetLayerRect().top, 60);
}

// The mouse: a drag inside moves the layer and reports where it ended; the
// bottom-right handle resizes it, reporting on the way, at the kept aspect.
TEST_F(TheWatermarkTool, reportsAMoveAtItsEndAndAResizeOnTheWay)
{
    CWatermarkParams* record = Record(RECT{50, 60, 110, 100});
    record->keepAspect = 1;
    tool.SetParameters(record);
    // Placing the record may already have logged notes, so they are cleared to leave only those of
    // the drag.
    log.notes.clear();
    // The drag goes 30 right and 20 down from a point inside the layer, so the corner moves from
    // (50, 60) to (80, 80).
    Drag(POINT{80, 80}, POINT{110, 100});
    ASSERT_GE(log.notes.size(), 1u);
    RECT told = log.notes.back().As<RECT>();
    EXPECT_EQ(told.left, 80) << Text(told);
    EXPECT_EQ(told.top, 80) << Text(told);
    EXPECT_EQ(tool.GetLayerRect().left, 80);

    log.notes.clear();
    const RECT before = tool.GetLayerRect();
    // The width moves by more than the height, so it leads: 60 + 60 = 120 wide and about 80 high,
    // although the pointer went down only 10.
    Drag(POINT{before.right, before.bottom}, POINT{before.right + 60, before.bottom + 10}, 10);
    // One note at the end would not be enough; at least one more has to come from the resize
    // itself.
    EXPECT_GE(log.Count(kWatermarkPlaced), 2) << "told during the resize";
    const RECT after = tool.GetLayerRect();
    EXPECT_GT(after.right - after.left, 100);
    EXPECT_NEAR(double(after.bottom - after.top) / (after.right - after.left), 40.0 / 60.0, 0.03);
    EXPECT_FALSE(tool.IsResizing());
    EXPECT_EQ(tool.GetWatermarkImage().GetImage()->GetWidth(), after.right - after.left);
}

TEST_F(TheWatermarkTool, showsTheMoveCursorOverTheLayerOnly)
{
    tool.SetParameters(Record(RECT{50, 60, 110, 100}));
    win::test::MouseMove(Screen(POINT{70, 70}));
    win::test::PumpUntilIdle();
    // OnSetCursor is given no position, so the mouse move has to be sent and pumped first. 1 means
    // the tool set the cursor itself, 0 that it left it alone.
    EXPECT_EQ(tool.OnSetCursor(&view, HTCLIENT, WM_MOUSEMOVE), 1);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEALL));
    win::test::MouseMove(Screen(POINT{200, 200}));
    win::test::PumpUntilIdle();
    EXPECT_EQ(tool.OnSetCursor(&view, HTCLIENT, WM_MOUSEMOVE), 0);
    EXPECT_EQ(tool.OnSetCursor(&view, HTCAPTION, WM_MOUSEMOVE), 0);
}

TEST_F(TheWatermarkTool, dropsTheEnginesLayersWhenItGoes)
{
    // The fixture's tool leaves first, so the layer stack checked below belongs to the second
    // tool. That one is taken off the view before its scope ends, so the view does not keep a
    // pointer to a destroyed object.
    view.SetTool(nullptr);
    {
        CWatermarkTool other;
        view.SetTool(&other);
        ASSERT_NE(view.GetLayerManager(), nullptr);
        view.SetTool(nullptr);
    }
    EXPECT_EQ(view.GetLayerManager(), nullptr);
    EXPECT_EQ(engine.renders.back(), "drop layers");
}

// ---- the overlay alone ------------------------------------------------------------------------------------------

class TheWatermarkImage : public edittest::EditUiTest
{
};

TEST_F(TheWatermarkImage, buildsItsMaskFromTheAlphaOrTheKeyColourAtTheRectanglesSize)
{
    const WatermarkFile file = MakeWatermark(folder);
    ASSERT_FALSE(file.colour.IsNull());
    struct Case
    {
        const char* what;
        int applyAlpha, applyKey;
        bool withAlpha;
        RECT rect;
        // In the mask 0 hides a pixel and 255 shows it in full. When both switches are on the
        // alpha wins, so the magenta bar stays at 255; with the key colour alone the bar drops to
        // 0 and the black ground stays opaque.
        BYTE groundMask, barMask, diskMask;
    } cases[] = {
        {"alpha", 1, 0, true, {0, 0, 60, 40}, 0, 255, 255},
        {"alpha over the key colour", 1, 1, true, {0, 0, 60, 40}, 0, 255, 255},
        {"key colour", 0, 1, true, {0, 0, 60, 40}, 255, 0, 255},
        {"asked alpha, none there: opaque", 1, 0, false, {0, 0, 60, 40}, 255, 255, 255},
        {"neither", 0, 0, true, {0, 0, 60, 40}, 255, 255, 255},
        {"alpha, twice the size", 1, 0, true, {10, 10, 130, 90}, 0, 255, 255},
    };
    for (const Case& c : cases)
    {
        CWatermarkParams p;
        p.picture = file.colour;
        p.alpha = c.withAlpha ? file.alpha : CDIBPtr();
        p.applyAlpha = c.applyAlpha;
        p.applyKeyColour = c.applyKey;
        p.keyColour = 255 | 255 << 16;
        p.rect = c.rect;
        CWatermarkImage built;
        ASSERT_TRUE(built.SetImage(&p, FALSE)) << c.what;
        const CDIBPtr mask = built.GetMask();
        ASSERT_EQ(mask->GetPixelFormat(), PF_GREY8) << c.what;
        const int w = c.rect.right - c.rect.left, h = c.rect.bottom - c.rect.top;
        EXPECT_EQ(built.GetImage()->GetWidth(), w) << c.what;
        EXPECT_EQ(mask->GetHeight(), h) << c.what;
        // Probe points are given in the file's own 60 x 40 pixels and scaled by whole factors, 2
        // for the 120 x 80 case, so the case rectangles must be whole multiples of that size.
        const int sx = w / 60, sy = h / 40;
        // The rows are stored bottom-up, hence the flip. At twice the size, bar point (10, 37)
        // reads row 80 - 1 - 74 = 5, column 20.
        auto maskAt = [&](int x, int y) { return mask->GetBits()[size_t(mask->GetHeight() - 1 - y * sy) * mask->GetStride() + x * sx]; };
        EXPECT_EQ(maskAt(2, 2), c.groundMask) << c.what;
        EXPECT_EQ(maskAt(10, 37), c.barMask) << c.what;
        EXPECT_EQ(maskAt(30, 18), c.diskMask) << c.what;
        EXPECT_TRUE(built.GetParams() == p) << c.what;
    }
    CWatermarkImage none;
    CWatermarkParams empty;
    // A record without a picture is refused, and SetImage reports that by returning false.
    EXPECT_FALSE(none.SetImage(&empty, FALSE));
}

TEST(TheWatermarkRecord, comparesItsSettingsAndNotItsPictures)
{
    CWatermarkParams a, b;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.fileName, u"[Lumio]");
    EXPECT_EQ(a.aspectRatio, 1.0);
    b.aspectRatio = 2.0;
    // Records that differ only in aspectRatio count as equal.
    EXPECT_TRUE(a == b) << "the ratio follows the picture";
    struct Change
    {
        const char* what;
        // Each lambda changes one field to something other than its default; a value equal to the
        // default would make the check fail.
        void (*apply)(CWatermarkParams&);
    } changes[] = {
        {"opacity", [](CWatermarkParams& p) { p.opacity = 40; }},
        {"blend", [](CWatermarkParams& p) { p.blendMode = 3; }},
        {"rect", [](CWatermarkParams& p) { p.rect.right = 129; }},
        {"key on", [](CWatermarkParams& p) { p.applyKeyColour = 1; }},
        {"key", [](CWatermarkParams& p) { p.keyColour = 7; }},
        {"file", [](CWatermarkParams& p) { p.fileName = u"/tmp/w.png"; }},
        {"alpha on", [](CWatermarkParams& p) { p.applyAlpha = 1; }},
        {"keep aspect", [](CWatermarkParams& p) { p.keepAspect = 1; }},
    };
    for (const Change& c : changes)
    {
        // A fresh record for each case keeps the changes from adding up, so an inequality can come
        // only from the field under test.
        CWatermarkParams changed;
        c.apply(changed);
        EXPECT_TRUE(changed != a) << c.what;
    }
}
} // namespace
} // namespace watermark_tool_test
