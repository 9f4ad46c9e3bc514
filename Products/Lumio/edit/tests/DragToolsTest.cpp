#include "Products/Lumio/edit/tools/DragTools.h"

#include "ToolTestSupport.h"

#include <cmath>

namespace drag_tools_test {
namespace
{
using edittest::CNoteLog;

class TheDragTool : public edittest::ToolViewTest
{
protected:
    DragToolEvent Event(size_t i) const { return log.notes.at(i).As<DragToolEvent>(); }
    CNoteLog log{sizeof(DragToolEvent)};
};

// Press, threshold, drag, release: with the threshold (1, 1) a one-pixel
// move with the button held starts the drag; inside a (5, 5) threshold a
// move sends nothing yet is claimed; a right release ends a drag the left
// button began; moves without a button are hovers; points come with their
// fractions of the picture.
TEST_F(TheDragTool, startsADragBeyondItsThresholdAndEndsItOnEitherButton)
{
    CDragTool tool;
    view.SetTool(&tool);
    tool.Attach(&log);
    tool.SetOptions(1, 1);
    const POINT a = ClientOf(20, 50);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, a.x, a.y);
    Send(WM_MOUSEMOVE, MK_LBUTTON, a.x + 1, a.y);
    Send(WM_MOUSEMOVE, MK_LBUTTON, a.x + 9, a.y + 4);
    Send(WM_RBUTTONUP, 0, a.x + 9, a.y + 4);
    Send(WM_MOUSEMOVE, 0, a.x + 10, a.y + 4);
    ASSERT_EQ(log.notes.size(), 5u);
    const int kinds[] = {kDragPress, kDragStart, kDragMove, kDragEnd, kDragHover};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(log.notes[i].code, kDragToolNotify);
        EXPECT_EQ(Event(i).kind, kinds[i]) << i;
        EXPECT_EQ(Event(i).pressX, a.x);
        EXPECT_EQ(Event(i).pressY, a.y);
    }
    EXPECT_DOUBLE_EQ(Event(2).u, 29.0 / photo->GetWidth());
    EXPECT_DOUBLE_EQ(Event(2).v, 54.0 / photo->GetHeight());
    EXPECT_DOUBLE_EQ(Event(2).pressU, 20.0 / photo->GetWidth());
    EXPECT_FALSE(tool.IsDragging());
    EXPECT_NE(GetCapture(), view.m_hWnd);

    // Inside the threshold: nothing sent, the move still claimed.
    tool.SetOptions(5, 5);
    log.notes.clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, a.x, a.y);
    EXPECT_EQ(tool.OnMouseMove(MK_LBUTTON, a.x + 4, a.y + 4), 1);
    ASSERT_EQ(log.notes.size(), 1u);
    EXPECT_EQ(Event(0).kind, kDragPress);
    EXPECT_EQ(tool.OnMouseMove(MK_LBUTTON, a.x + 5, a.y), 1);
    EXPECT_EQ(Event(1).kind, kDragStart);
    EXPECT_EQ(GetCapture(), view.m_hWnd);
    Send(WM_LBUTTONUP, 0, a.x + 5, a.y);
    EXPECT_EQ(Event(2).kind, kDragEnd);
    // A double click; the wheel with its delta and the pointer's place.
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, a.x, a.y);
    EXPECT_EQ(Event(3).kind, kDragDoubleClick);
    win::test::MouseMove(win::test::ScreenPoint(view.m_hWnd, a.x, a.y));
    EXPECT_EQ(tool.OnMouseWheel(MK_CONTROL, -120, 0, 0), 1);
    const DragToolEvent wheel = Event(log.notes.size() - 1);
    EXPECT_EQ(wheel.kind, kDragWheel);
    EXPECT_EQ(wheel.wheelDelta, -120);
    EXPECT_EQ(wheel.flags, int(MK_CONTROL));
    EXPECT_EQ(wheel.pressX, a.x);
    EXPECT_EQ(wheel.x, 0);
    // Without a picture nothing is sent.
    view.ReplaceImage(CDIBPtr(), true);
    const size_t before = log.notes.size();
    Send(WM_MOUSEMOVE, 0, 3, 3);
    EXPECT_EQ(log.notes.size(), before);
    EXPECT_EQ(tool.OnMouseWheel(0, 120, 0, 0), 0);
}

class TheSelectionTool : public edittest::ToolViewTest
{
protected:
    // Larger than the view: 408 x 820, shown from its top left.
    std::string Enlarge() const override { return "-resize 400%"; }
    void SetUp() override
    {
        ToolViewTest::SetUp();
        const POINT origin{0, 0};
        view.CentreOn(&origin, false);
        win::test::PumpUntilIdle();
        view.SetTool(&tool);
        tool.Attach(&log);
    }
    CSelectionTool tool;
    CNoteLog log{0};
    std::vector<CDIBPtr> masks;
};

class CMaskKeeper : public IObserver
{
public:
    void OnNotify(int code, void* data) override
    {
        if (code == kSelectionClosed)
        {
            const CDIB* mask = static_cast<const CDIB*>(data);
            CDIBFactoryLock factory;
            kept = factory->GetDIB(mask->GetWidth(), mask->GetHeight(), mask->GetBitCount(), mask->GetNumColors(),
                                   mask->GetPalette(), mask->GetBits(), FALSE);
        }
    }
    CDIBPtr kept;
};

// A freehand outline closed near its start fills a mask of the picture's
// size: on every pixel off the outline it agrees with ImageMagick's
// +antialias -draw polygon of the same points.
TEST_F(TheSelectionTool, fillsAClosedFreehandOutlineAsImageMagickFillsThePolygon)
{
    CMaskKeeper keeper;
    tool.Attach(&keeper);
    const POINT outline[] = {{40, 30}, {200, 40}, {260, 150}, {150, 230}, {90, 160}, {30, 190}, {50, 60}};
    Send(WM_LBUTTONDOWN, MK_LBUTTON, outline[0].x, outline[0].y);
    for (size_t i = 1; i < std::size(outline); ++i)
        Send(WM_MOUSEMOVE, MK_LBUTTON, outline[i].x, outline[i].y);
    EXPECT_TRUE(tool.IsOutlineOpen());
    win::test::PumpUntilIdle();
    win::test::SavePng(edittest::RenderClient(view.m_hWnd), edittest::PicturePath("selection-tool-outline"));
    Send(WM_LBUTTONUP, 0, 50, 60); // within 54 pixels of the start
    ASSERT_EQ(log.Count(kSelectionClosed), 1);
    EXPECT_FALSE(tool.IsOutlineOpen());
    ASSERT_FALSE(keeper.kept.IsNull());
    ASSERT_EQ(keeper.kept->GetWidth(), photo->GetWidth());
    ASSERT_EQ(keeper.kept->GetHeight(), photo->GetHeight());
    EXPECT_EQ(keeper.kept->GetBitCount(), photo->GetBitCount());

    std::string points;
    std::vector<POINT> image;
    for (const POINT& p : outline)
    {
        image.push_back(view.ClientToImage(p));
        points += std::to_string(image.back().x) + "," + std::to_string(image.back().y) + " ";
    }
    const std::string bmp = folder + "/polygon.bmp";
    ASSERT_EQ(edittest::Run("convert -size " + std::to_string(photo->GetWidth()) + "x" +
                            std::to_string(photo->GetHeight()) + " xc:black -fill white +antialias -draw 'polygon " +
                            points + "' -type TrueColor BMP3:'" + bmp + "'"),
              0);
    const CDIBPtr expected = edittest::ReadBmp24(bmp);
    ASSERT_FALSE(expected.IsNull());
    // Off the outline: more than 1.5 pixels from every edge.
    auto nearOutline = [&](int x, int y) {
        for (size_t i = 0; i < image.size(); ++i)
        {
            const POINT a = image[i], b = image[(i + 1) % image.size()];
            const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0);
            if (std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)) <= 1.5)
                return true;
        }
        return false;
    };
    int compared = 0, inside = 0, differing = 0;
    for (int y = 0; y < photo->GetHeight(); ++y)
        for (int x = 0; x < photo->GetWidth(); ++x)
        {
            if (nearOutline(x, y))
                continue;
            BYTE a[3], b[3];
            keeper.kept->GetPixelColor(x, y, a);
            expected->GetPixelColor(x, y, b);
            differing += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
            inside += b[0] == 255;
            ++compared;
        }
    EXPECT_EQ(differing, 0) << "of " << compared << " pixels";
    EXPECT_GT(inside, 10000);
}

// Closing: within 54 client pixels of the start in both directions; a
// point 60 pixels left of, right of, above or below the start leaves the
// outline open (the next drag continues it).
TEST_F(TheSelectionTool, closesOnlyNearItsStartInEveryDirection)
{
    struct Case
    {
        int dx, dy;
        bool closes;
    };
    const Case cases[] = {{0, 0, true},   {54, 54, true},   {-54, -54, true}, {-60, 0, false},
                          {60, 0, false}, {0, -60, false},  {0, 60, false},   {-55, 10, false}};
    const POINT start{150, 120};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        EXPECT_EQ(CSelectionTool::ClosesAt(start, start.x + c.dx, start.y + c.dy), c.closes);
    }
    // Through the view: released 60 pixels left of the start, then continued and closed.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, start.x, start.y);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 250, 130);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 200, 220);
    Send(WM_MOUSEMOVE, MK_LBUTTON, start.x - 60, start.y);
    Send(WM_LBUTTONUP, 0, start.x - 60, start.y);
    EXPECT_TRUE(tool.IsOutlineOpen());
    EXPECT_EQ(log.Count(kSelectionClosed), 0);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, start.x - 60, start.y);
    Send(WM_MOUSEMOVE, MK_LBUTTON, start.x - 10, start.y - 5);
    Send(WM_LBUTTONUP, 0, start.x - 10, start.y - 5);
    EXPECT_FALSE(tool.IsOutlineOpen());
    EXPECT_EQ(log.Count(kSelectionClosed), 1);
    // Point by point: clicks add points, a double click near the start closes.
    const int pointByPoint = kOutlinePointByPoint;
    tool.SetOption(kOptionOutlineMode, &pointByPoint);
    for (POINT p : {POINT{40, 40}, POINT{160, 50}, POINT{120, 160}})
    {
        Send(WM_LBUTTONDOWN, MK_LBUTTON, p.x, p.y);
        Send(WM_LBUTTONUP, 0, p.x, p.y);
    }
    EXPECT_EQ(tool.GetPoints().size(), 2u) << "the start is not one of the painted points";
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 45, 45);
    EXPECT_EQ(log.Count(kSelectionClosed), 2);
}

// Mode 3: a click reports the colour under it, the 3 x 3 mean at 100 %, one
// pixel zoomed in four times, black off the picture.
TEST_F(TheSelectionTool, picksTheColourUnderAClickInModeThree)
{
    const int pick = kOutlineColourPick;
    tool.SetOption(kOptionOutlineMode, &pick);
    CNoteLog colours(3);
    tool.Attach(&colours);
    const POINT at = ClientOf(100, 100);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
    ASSERT_EQ(colours.notes.size(), 1u);
    EXPECT_EQ(colours.notes[0].code, kSelectionColourPicked);
    int sums[3] = {};
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
        {
            BYTE c[3];
            photo->GetPixelColor(100 + i, 100 + j, c);
            for (int k = 0; k < 3; ++k)
                sums[k] += c[k];
        }
    EXPECT_EQ(colours.notes[0].As<edittest::Bgr>(),
              (edittest::Bgr{BYTE(sums[0] / 9), BYTE(sums[1] / 9), BYTE(sums[2] / 9)}));
    view.SetZoom(4, 1, false);
    const POINT centre{100, 100};
    view.CentreOn(&centre, false);
    const POINT zoomed = ClientOf(100, 100);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, zoomed.x + 1, zoomed.y + 1);
    edittest::Bgr one{};
    photo->GetPixelColor(100, 100, one.data());
    EXPECT_EQ(colours.notes[1].As<edittest::Bgr>(), one);
    view.SetZoom(1, 1, false);
    const POINT origin{0, 0};
    view.CentreOn(&origin, false);
    BYTE off[3] = {1, 1, 1};
    CSelectionTool::PickColour(view, -5, -5, off);
    EXPECT_EQ(off[0] + off[1] + off[2], 0);
}
} // namespace
} // namespace drag_tools_test
