/*
 * Checks the selection mask apart from any view, first by shapes with known pixel counts and then
 * by comparing its magic wand with the wand filter run directly. The mask is an 8-bit grey
 * picture, and the horizontal and vertical runs and the bounds describe the outline of what it
 * selects, so the tests look at both sides after a change. Rows are counted from the top in the
 * mask's own calls but from the bottom in the stored scan lines, which is why expected values are
 * read at height - 1 - y.
 */
#include "Products/Lumio/edit/view/SelectionMask.h"

#include "Common/imaging/effects/MagicWandSelector.h"

#include "EditTestSupport.h"

namespace selection_mask_test {
namespace
{
class ASelectionMask : public ::testing::Test
{
protected:
    void SetUp() override { win::test::InitGui(); }

    // Counts full 255 only, so a pixel selected with a weaker value would be missing from the
    // total; Contains is the looser question.
    static int CountSelected(const CSelectionMask& s)
    {
        int n = 0;
        for (int y = 0; y < s.GetHeight(); ++y)
            for (int x = 0; x < s.GetWidth(); ++x)
                n += s.ValueAt(x, y) == 255;
        return n;
    }
    static bool Same(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

TEST_F(ASelectionMask, startsEmptyWithAGreyEightBitMaskOfThePicturesSize)
{
    CSelectionMask s(64, 48);
    EXPECT_TRUE(s.IsEmpty());
    ASSERT_FALSE(s.GetMask().IsNull());
    EXPECT_EQ(s.GetMask()->GetPixelFormat(), PF_GREY8);
    EXPECT_EQ(s.GetMask()->GetWidth(), 64);
    EXPECT_EQ(s.GetMask()->Label(), u"Selection Mask");
    EXPECT_EQ(CountSelected(s), 0);
    EXPECT_TRUE(IsRectEmpty(&static_cast<const RECT&>(s.GetBounds())));
}

TEST_F(ASelectionMask, selectsARectangleOfTenByTenAndGrowsItsBoundsByOneWhenAdding)
{
    CSelectionMask s(64, 48);
    s.SelectShape(10, 10, 20, 20, kSelectReplace, kShapeRectangle);
    EXPECT_EQ(CountSelected(s), 100);
    EXPECT_TRUE(s.Contains(10, 10));
    EXPECT_TRUE(s.Contains(19, 19));
    EXPECT_FALSE(s.Contains(20, 20));
    EXPECT_TRUE(Same(s.GetBounds(), RECT{10, 10, 20, 20}));
    // Adding widens the right and bottom bounds by one even when no pixel is new. After an add the
    // bounds enclose the selection but need not fit it tightly.
    s.SelectShape(10, 10, 20, 20, kSelectAdd, kShapeRectangle);
    EXPECT_EQ(s.GetBounds().right, 21);
    EXPECT_EQ(s.GetBounds().bottom, 21);
    EXPECT_EQ(CountSelected(s), 100) << "the same pixels";
}

TEST_F(ASelectionMask, replacesWhenAnAddOrSubtractGestureMeetsAnEmptySelection)
{
    // Bounds of exactly 15, not 16, show that the gesture was treated as a replacement and not as
    // an add to nothing.
    for (int mode : {kSelectAdd, kSelectSubtract})
    {
        CSelectionMask s(40, 40);
        s.SelectShape(5, 5, 15, 15, mode, kShapeRectangle);
        EXPECT_EQ(CountSelected(s), 100) << mode;
        EXPECT_TRUE(Same(s.GetBounds(), RECT{5, 5, 15, 15})) << mode;
    }
    // On a selection, subtract takes pixels away and add joins them.
    CSelectionMask s(40, 40);
    // 400 pixels, less the right half of 200, plus a separate square of 25.
    s.SelectShape(0, 0, 20, 20, kSelectReplace, kShapeRectangle);
    s.SelectShape(10, 0, 20, 20, kSelectSubtract, kShapeRectangle);
    EXPECT_EQ(CountSelected(s), 200);
    s.SelectShape(30, 30, 35, 35, kSelectAdd, kShapeRectangle);
    EXPECT_EQ(CountSelected(s), 225);
}

TEST_F(ASelectionMask, startsAnEllipseReachingPastTheLeftEdgeAtColumnOne)
{
    CSelectionMask s(50, 50);
    // The ellipse's centre is at column 5 and its half width is 25, so by its shape alone it would
    // cover column 0 as well. Cut off at the left edge, it starts at column 1, and the bounds
    // agree.
    s.SelectShape(-20, 10, 30, 40, kSelectReplace, kShapeEllipse);
    EXPECT_FALSE(s.IsEmpty());
    int leftmost = 50;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            if (s.Contains(x, y))
                leftmost = std::min(leftmost, x);
    EXPECT_EQ(leftmost, 1);
    EXPECT_EQ(s.GetBounds().left, 1);
}

TEST_F(ASelectionMask, outlinesPixelsThatAllLieBetweenOneAndFifty)
{
    CDIBFactoryLock factory;
    CDIBPtr faint = factory->GetGreyDIB(20, 20, nullptr);
    std::memset(faint->GetBits(), 0, faint->GetImageSize());
    for (int y = 4; y < 8; ++y)
        for (int x = 6; x < 12; ++x)
            faint->GetScanLine(19 - y)[x] = static_cast<BYTE>(1 + (x * y) % 50);
    CSelectionMask s(faint);
    EXPECT_FALSE(s.IsEmpty());
    // One run for each of the 4 rows and one for each of the 6 columns of the solid block.
    EXPECT_EQ(s.GetHRuns().size(), 4u);
    EXPECT_EQ(s.GetVRuns().size(), 6u);
    EXPECT_TRUE(Same(s.GetBounds(), RECT{6, 4, 12, 8}));
}

TEST_F(ASelectionMask, invertingAnEmptySelectionSelectsEverything)
{
    CSelectionMask s(30, 20);
    s.Invert();
    EXPECT_EQ(CountSelected(s), 600);
    EXPECT_TRUE(Same(s.GetBounds(), RECT{0, 0, 30, 20}));
    s.Invert();
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(ASelectionMask, offsetLeftLosesTheLeftColumnsAndClearsTheRightOnes)
{
    CSelectionMask s(30, 20);
    s.Invert();
    // The columns pushed out at the left do not come back in at the right: 0 to 4 are lost, and 25
    // to 29 are cleared.
    s.Offset(-5, 0);
    EXPECT_EQ(CountSelected(s), 25 * 20);
    for (int y = 0; y < 20; ++y)
    {
        EXPECT_TRUE(s.Contains(24, y));
        for (int x = 25; x < 30; ++x)
            EXPECT_FALSE(s.Contains(x, y)) << x << "," << y;
    }
    EXPECT_TRUE(Same(s.GetBounds(), RECT{0, 0, 25, 20}));
}

TEST_F(ASelectionMask, movedWhollyOutOfThePictureIsEmptyAndDrawsNothing)
{
    struct Case
    {
        int dx, dy;
    };
    // The square covers 10 to 29 both ways in a picture of 50 x 40, so each of these shifts takes
    // it wholly past an edge. The runs and bounds have to be cut to the picture too, or an outline
    // would remain around nothing.
    for (const Case c : {Case{100, 0}, Case{-100, 0}, Case{0, 60}, Case{0, -60}, Case{45, 45}})
    {
        CSelectionMask s(50, 40);
        s.SelectShape(10, 10, 30, 30, kSelectReplace, kShapeRectangle);
        s.Offset(c.dx, c.dy);
        EXPECT_TRUE(s.IsEmpty()) << c.dx << "," << c.dy;
        EXPECT_TRUE(IsRectEmpty(&static_cast<const RECT&>(s.GetBounds()))) << c.dx << "," << c.dy;
        EXPECT_EQ(CountSelected(s), 0);
    }
    // Partly out: every run lies inside the picture.
    CSelectionMask s(50, 40);
    s.SelectShape(10, 10, 30, 30, kSelectReplace, kShapeRectangle);
    s.Offset(35, 0);
    EXPECT_FALSE(s.IsEmpty());
    // The right end of a horizontal run is exclusive and may equal the width; the left of a
    // vertical run is a column and may not. Unclipped, the square would reach from 45 to 65.
    for (const RECT& r : s.GetHRuns())
        EXPECT_LE(r.right, 50);
    for (const RECT& r : s.GetVRuns())
        EXPECT_LT(r.left, 50);
    EXPECT_TRUE(Same(s.GetBounds(), RECT{45, 10, 50, 30}));
}

TEST_F(ASelectionMask, leavesTheDoublyEnclosedPartOfACrossingOutlineUnselected)
{
    CSelectionMask s(100, 100);
    // The order matters: Begin sets how the outline will be combined, the points follow in drawing
    // order, and ClosePolygon joins the last to the first and fills. The filling alternates at
    // each crossing of the line, so a place enclosed twice is outside again.
    s.Begin(kSelectReplace);
    // A five-pointed star drawn in one stroke: its centre is enclosed twice.
    const POINT star[] = {{50, 5}, {79, 95}, {2, 38}, {98, 38}, {21, 95}};
    for (const POINT& p : star)
        s.AddPoint(p.x, p.y);
    s.ClosePolygon();
    EXPECT_FALSE(s.Contains(50, 55)) << "the centre";
    EXPECT_TRUE(s.Contains(50, 20)) << "a point";
    EXPECT_TRUE(s.Contains(15, 42)) << "another point";
}

TEST_F(ASelectionMask, copiesMaskRunsAndBoundsButRestartsTheOutlineAnimation)
{
    CSelectionMask s(40, 40);
    s.SelectShape(5, 5, 25, 15, kSelectReplace, kShapeRectangle);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateCompatibleBitmap(dc, 40, 40);
    HGDIOBJ old = SelectObject(dc, canvas);
    // The phase moves on after 26 calls, so 30 calls leave it at 1 with four towards the next.
    // What is drawn does not matter here.
    for (int i = 0; i < 30; ++i)
        s.DrawAnts(dc, 1, 1, 0, 0);
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    EXPECT_EQ(s.GetAntsPhase(), 1) << "26 calls make one phase";
    CSelectionMask copy(s);
    EXPECT_EQ(copy.GetAntsPhase(), 0);
    EXPECT_EQ(CountSelected(copy), 200);
    EXPECT_TRUE(Same(copy.GetBounds(), s.GetBounds()));
    EXPECT_EQ(copy.GetHRuns().size(), s.GetHRuns().size());
    CDIBPtr flipped;
    ASSERT_TRUE(copy.GetMaskCopy(flipped, TRUE));
    EXPECT_EQ(flipped->GetScanLine(5)[5], 255) << "row 5 from the top is stored row 5 when flipped";
}

TEST_F(ASelectionMask, drawsItsOutlineInDashesOfBlackAndWhiteAlongTheBoundary)
{
    CSelectionMask s(40, 40);
    s.SelectShape(10, 10, 30, 20, kSelectReplace, kShapeRectangle);
    BITMAPINFO info{};
    // The negative height puts the top row first, so a pixel is found at y * 40 + x. With 32 bits
    // to a pixel the rows need no padding.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 40, -40, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP canvas = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    RECT all{0, 0, 40, 40};
    // Red is neither of the dash colours, so a pixel the outline missed can be told from one it
    // drew.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    s.DrawAnts(dc, 1, 1, 0, 0);
    auto at = [&](int x, int y) { return static_cast<const DWORD*>(bits)[y * 40 + x] & 0xFFFFFF; };
    // Left and right ends of every row's run, top and bottom of every column's.
    int black = 0, white = 0;
    // Ten rows with two ends each make the 20 pixels expected. The right end is drawn at column
    // 30, the exclusive edge, one past the last selected column.
    for (int y = 10; y < 20; ++y)
        for (int x : {10, 30})
        {
            black += at(x, y) == 0;
            white += at(x, y) == 0xFFFFFF;
        }
    EXPECT_EQ(black + white, 20);
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);
    EXPECT_EQ(at(20, 15), 0xFF0000u) << "inside stays";
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(canvas);
    DeleteObject(red);
}
} // namespace
} // namespace selection_mask_test

namespace selection_wand_test {
namespace
{
class TheMagicWand : public edittest::EditUiTest
{
};

TEST_F(TheMagicWand, givesTheWandFiltersMaskReplacedAddedOrTakenAway)
{
    CDIBPtr flower = edittest::LoadWithConvert(edittest::kFlowerSmall, folder, "-posterize 6");
    ASSERT_FALSE(flower.IsNull());
    const int w = flower->GetWidth(), h = flower->GetHeight();
    // Runs the filter without the mask, with the same seed colour, tolerance and channel mode as
    // click below, so that any difference comes from how the mask combines the result.
    auto wand = [&](int x, int y, int contiguous) {
        CMagicWandSelectorParams p;
        flower->GetPixelColor(x, y, p.seedColor);
        p.tolerance = 30;
        p.seedX = x;
        p.seedY = y;
        p.mode = MAGIC_WAND_CHANNELS;
        p.contiguous = contiguous;
        return CMagicWandSelector().Run(flower, p);
    };
    auto click = [&](CSelectionMask& s, int x, int y, int mode, int contiguous) {
        BYTE bgr[3];
        flower->GetPixelColor(x, y, bgr);
        s.MagicWand(flower, x, y, bgr, 30, mode, MAGIC_WAND_CHANNELS, contiguous);
    };
    const CDIBPtr first = wand(300, 300, 1), second = wand(60, 60, 0);
    CSelectionMask s(w, h);
    // Also checks that the wand follows the shapes in replacing an empty selection when asked to
    // add.
    click(s, 300, 300, kSelectAdd, 1); // on an empty selection: replaces
    int differ = 0, selected = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Compared by exact value this time; after adding and subtracting only selected or not
            // is compared.
            const BYTE want = first->GetScanLine(h - 1 - y)[x];
            differ += s.ValueAt(x, y) != want;
            selected += want == 255;
        }
    EXPECT_EQ(differ, 0) << "replace";
    // Guards against two empty masks agreeing with each other.
    EXPECT_GT(selected, 100);
    click(s, 60, 60, kSelectAdd, 0);
    differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool want = first->GetScanLine(h - 1 - y)[x] || second->GetScanLine(h - 1 - y)[x];
            differ += s.Contains(x, y) != want;
        }
    EXPECT_EQ(differ, 0) << "add";
    // The bounds end at the picture's width and not one past it, although this was an add.
    EXPECT_EQ(s.GetBounds().right, w);
    click(s, 300, 300, kSelectSubtract, 1);
    differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The selection was the union of both masks, so taking the first away leaves what only
            // the second had.
            const bool want = !first->GetScanLine(h - 1 - y)[x] && second->GetScanLine(h - 1 - y)[x];
            differ += s.Contains(x, y) != want;
        }
    EXPECT_EQ(differ, 0) << "subtract";
    // A click outside the picture changes nothing.
    const int before = static_cast<int>(s.GetHRuns().size());
    BYTE black[3] = {0, 0, 0};
    // Column w + 5 does not exist. Even in replace mode such a click must not clear the selection,
    // so the number of horizontal runs stays the same.
    s.MagicWand(flower, w + 5, 10, black, 30, kSelectReplace, MAGIC_WAND_CHANNELS, 1);
    EXPECT_EQ(static_cast<int>(s.GetHRuns().size()), before);
}
} // namespace
} // namespace selection_wand_test
