/*
 * Exercises selecting with the mouse on a live layer view: bands, ellipses, freehand outlines,
 * moving the outline, scrolling at the edge, and the brush and handle cursors. Without
 * notification a finished gesture changes the view's own selection at once; with it, the view
 * posts a new mask to the host and leaves its own selection alone until the receiver installs the
 * mask. Those reports arrive through the message queue, so the tests pump before they count them.
 * Masks travel as raw pointers, and who has to free one depends on which of these ways it went.
 */
#include "Products/Lumio/edit/view/LayerView.h"

#include "EditTestSupport.h"

namespace selection_gestures_test {
namespace
{
// The picture, 400 x 300, is larger than the 300 x 200 view, so there is room to scroll both ways.
// At scroll position 0, 0 the tests can use the same numbers for mouse positions and image pixels.
class TheSelectionGestures : public edittest::EditUiTest
{
protected:
    void SetUp() override
    {
        EditUiTest::SetUp();
        host.watched = {kLayerViewOutlineMoving, kLayerViewOutlineMoveStart, kLayerViewOutlineMoveEnd,
                        kLayerViewNewSelection, kLayerViewScrolled, kLayerViewMouseLeftTool};
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &host, 100));
        CDIBFactoryLock factory;
        picture = factory->GetDIB(400, 300, 24, 0, nullptr, nullptr, FALSE);
        // One even grey of 90 on all three channels, row padding included.
        std::memset(picture->GetBits(), 90, picture->GetImageSize());
        view.ReplaceImage(picture, true);
        win::test::PumpUntilIdle();
        const POINT origin{0, 0};
        view.CentreOn(&origin, false); // scroll position 0, 0: client = image
        // The view takes the mask over; the tests do not delete a mask they have passed in here,
        // unless a taker hands it back.
        view.ReplaceSelection(new CSelectionMask(400, 300));
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        // A mask posted to the host belongs to the receiver. Those still listed here were not
        // installed by a test, so they are freed; one that was given to the view has to be off
        // this list first, or it would be deleted twice.
        for (const auto& p : host.posted)
            if (p.message == kLayerViewNewSelection)
                delete reinterpret_cast<CSelectionMask*>(p.wParam);
        view.DestroyWindow();
        EditUiTest::TearDown();
    }
    int HostWidth() const override { return 320; }
    int HostHeight() const override { return 220; }

    // Reads the options, changes the mouse mode alone and writes them back, so that the other
    // settings survive. The notify flag decides where a finished selection goes: to the host as a
    // message, or straight onto the view.
    void Mode(int mouseMode, bool notify = false)
    {
        ViewOptions o;
        view.GetViewOptions(&o);
        o.mouseMode = mouseMode;
        view.SetViewOptions(&o);
        view.SetNotifyParent(notify);
        view.SetNotifyWnd(notify ? &host : nullptr);
    }
    void Send(UINT message, UINT flags, int x, int y) { view.SendMessage(message, flags, MAKELPARAM(x, y)); }
    // Sends a whole gesture synchronously, with one move halfway. The release carries the modifier
    // keys without MK_LBUTTON, as Windows reports a button that is already up.
    void Drag(UINT keys, POINT from, POINT to)
    {
        Send(WM_LBUTTONDOWN, MK_LBUTTON | keys, from.x, from.y);
        Send(WM_MOUSEMOVE, MK_LBUTTON | keys, (from.x + to.x) / 2, (from.y + to.y) / 2);
        Send(WM_MOUSEMOVE, MK_LBUTTON | keys, to.x, to.y);
        Send(WM_LBUTTONUP, keys, to.x, to.y);
    }
    // Counts pixel by pixel over the whole mask rather than from its bounds, which may be larger
    // than what is selected.
    static int Count(const CSelectionMask& s)
    {
        int n = 0;
        for (int y = 0; y < s.GetHeight(); ++y)
            for (int x = 0; x < s.GetWidth(); ++x)
                n += s.Contains(x, y);
        return n;
    }

    CLayerView view;
    CDIBPtr picture;
};

TEST_F(TheSelectionGestures, combineBandsByShiftAndCtrl)
{
    // The right and bottom edges of a band are exclusive, so (100, 100)-(140, 130) holds 40 x 30 =
    // 1200 pixels. It does not touch the starting square, so adding gives exactly 2800.
    struct Case
    {
        int mode;
        UINT keys;
        int expected; // selected pixels after the gesture over a 40 x 40 selection at (20, 20)
    };
    const Case cases[] = {
        {kMouseModeRectangle, 0, 40 * 30},                 // replaces with (100, 100)-(140, 130)
        {kMouseModeRectangle, MK_SHIFT, 1600 + 40 * 30},  // adds it
        {kMouseModeRectangle, MK_CONTROL, 1600},           // takes away what is not there
        {kMouseModeRectangle, MK_SHIFT | MK_CONTROL, 1600 + 40 * 30}, // Shift wins
    };
    for (const Case& c : cases)
    {
        CSelectionMask* start = new CSelectionMask(400, 300);
        start->SelectShape(20, 20, 60, 60, kSelectReplace, kShapeRectangle);
        view.ReplaceSelection(start);
        Mode(c.mode);
        Drag(c.keys, POINT{100, 100}, POINT{140, 130});
        EXPECT_EQ(Count(*view.GetSelection()), c.expected) << c.keys;
        EXPECT_TRUE(view.IsAntsTimerRunning()) << "the outline runs again after a gesture";
        EXPECT_FALSE(view.IsGestureActive());
    }
    // Subtracting a band that overlaps the selection.
    CSelectionMask* start = new CSelectionMask(400, 300);
    start->SelectShape(20, 20, 60, 60, kSelectReplace, kShapeRectangle);
    view.ReplaceSelection(start);
    // The band covers columns 40 to 59 of the square over its full height: 20 x 40 pixels go and
    // as many stay.
    Drag(MK_CONTROL, POINT{40, 0}, POINT{80, 80});
    EXPECT_EQ(Count(*view.GetSelection()), 20 * 40);
}

TEST_F(TheSelectionGestures, aClickKeepsTheSelectionAndADragHandsTheReplacedOneToTheTaker)
{
    CSelectionMask* start = new CSelectionMask(400, 300);
    start->SelectShape(20, 20, 60, 60, kSelectReplace, kShapeRectangle);
    view.ReplaceSelection(start);
    std::vector<CSelectionMask*> taken;
    // The taker only stores the pointer, so the old mask can still be read and compared after the
    // drag.
    view.SetReplacedSelectionTaker([&](CSelectionMask* old) { taken.push_back(old); });
    // A click (another tool's, on the picture) is no rectangle: nothing changes.
    Mode(kMouseModeRectangle);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 200, 150);
    Send(WM_LBUTTONUP, 0, 200, 150);
    win::test::PumpUntilIdle();
    EXPECT_EQ(view.GetSelection(), start);
    EXPECT_EQ(Count(*start), 1600);
    EXPECT_TRUE(taken.empty());
    // A drag puts its selection on the view and hands the old one over, not freed.
    Drag(0, POINT{100, 100}, POINT{140, 130});
    // Has to stop the test on a mismatch: the lines below read start and finally delete it, which
    // is right only if the view has given it up.
    ASSERT_EQ(taken, std::vector<CSelectionMask*>{start});
    EXPECT_EQ(Count(*start), 1600);
    EXPECT_EQ(Count(*view.GetSelection()), 40 * 30);
    // The lambda refers to the local vector, while the view lives on until TearDown, so it is
    // detached before the vector goes.
    view.SetReplacedSelectionTaker(nullptr);
    delete start;
}

TEST_F(TheSelectionGestures, handTheNewSelectionToTheNotifyWindowWithTheMode)
{
    struct Case
    {
        int mode;
        LPARAM told;
    };
    // The mode is told in the message's lParam: 3 for the rectangle and 8 for the ellipse; the
    // freehand test below expects 4.
    for (const Case c : {Case{kMouseModeRectangle, 3}, Case{kMouseModeEllipse, 8}})
    {
        host.posted.clear();
        Mode(c.mode, /*notify=*/true);
        Drag(0, POINT{50, 50}, POINT{150, 120});
        win::test::PumpUntilIdle();
        ASSERT_EQ(host.Count(kLayerViewNewSelection), 1) << c.mode;
        const auto& p = host.posted.back();
        EXPECT_EQ(p.lParam, c.told);
        auto* made = reinterpret_cast<CSelectionMask*>(p.wParam);
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, view.GetSelection()) << "a working copy, not the view's own";
        // The middle of the band. The pixel (51, 51) lies 49 of 50 columns and 34 of 35 rows away
        // from it; the squares of these ratios add up to about 1.9, well over the 1 that bounds an
        // ellipse.
        EXPECT_TRUE(made->Contains(100, 85));
        EXPECT_EQ(made->Contains(51, 51), c.mode == kMouseModeRectangle) << "an ellipse leaves the corner out";
        view.ReplaceSelection(made); // the receiver installs it
        // The view owns the mask now. Forgetting the message keeps TearDown from deleting it
        // again, and lets the next round count from zero.
        host.posted.clear();
    }
}

TEST_F(TheSelectionGestures, drawAFreehandOutlineAndIgnoreARepeatedMove)
{
    Mode(kMouseModeFreehand, /*notify=*/true);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 20);
    // With the press these are four events, yet two points are expected: one for each different
    // position moved to.
    const POINT path[] = {{180, 150}, {180, 150}, {20, 150}};
    for (const POINT& p : path)
        Send(WM_MOUSEMOVE, MK_LBUTTON, p.x, p.y);
    ASSERT_NE(view.GetEditSelection(), nullptr);
    EXPECT_EQ(view.GetEditSelection()->GetPoints().size(), 2u) << "the repeated move added nothing";
    Send(WM_MOUSEMOVE, MK_LBUTTON, 100, 20);
    Send(WM_LBUTTONUP, 0, 100, 20);
    win::test::PumpUntilIdle();
    ASSERT_EQ(host.Count(kLayerViewNewSelection), 1);
    EXPECT_EQ(host.posted.back().lParam, 4);
    auto* made = reinterpret_cast<CSelectionMask*>(host.posted.back().wParam);
    // At row 120 the triangle reaches from about column 38 to 161. At row 30 it is only some
    // twelve columns wide around column 100, far from column 30.
    EXPECT_TRUE(made->Contains(100, 120)) << "inside the triangle";
    EXPECT_FALSE(made->Contains(30, 30));
}

TEST_F(TheSelectionGestures, applyASmallRectangleFromABandTooShortToDraw)
{
    Mode(kMouseModeRectangle);
    // The system's drag width decides when a band is drawn, so the distances are derived from it
    // instead of being fixed. With a width of 4, half is 2 and the move goes one pixel to the
    // right.
    const int half = GetSystemMetrics(SM_CXDRAG) / 2;
    ASSERT_GE(half, 1);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 100 + half - 1, 100);
    const RECT band = view.GetBandRect();
    EXPECT_EQ(band.right - band.left, 0) << "not drawn";
    Send(WM_LBUTTONUP, 0, 100 + half - 1 + 0, 102);
    const CSelectionMask* s = view.GetSelection();
    EXPECT_FALSE(s->IsEmpty()) << "the release still selects";
    EXPECT_TRUE(s->Contains(100, 100));
    // For a half of 2 the release at (101, 102) leaves one column by two rows, 2 pixels. The
    // threshold holds back the drawing, not the selecting.
    EXPECT_EQ(Count(*s), (half - 1) * 2);
}

TEST_F(TheSelectionGestures, moveTheOutlineFromAPressInsideTheSelection)
{
    CSelectionMask* start = new CSelectionMask(400, 300);
    start->SelectShape(20, 20, 60, 60, kSelectReplace, kShapeRectangle);
    view.ReplaceSelection(start);
    // Moving the outline needs all of this: a shown selection, permission to move it, and a press
    // inside it without Shift. The host is told of the stages because the view itself only keeps
    // the offset.
    ViewOptions o;
    view.GetViewOptions(&o);
    o.mouseMode = kMouseModeRectangle;
    o.showSelection = 1;
    o.allowMoveSelection = 1;
    view.SetViewOptions(&o);
    view.SetNotifyParent(true);
    view.SetNotifyWnd(&host);
    // With Shift the press starts a band as usual.
    Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 30, 30);
    EXPECT_EQ(view.GetViewOptions().mouseMode, kMouseModeRectangle);
    Send(WM_LBUTTONUP, MK_SHIFT, 30, 30);
    win::test::PumpUntilIdle();
    host.posted.clear();
    // Without keys it moves the outline.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 30, 30);
    // The press switches the mode in the view's own options, so while the button is down they no
    // longer say rectangle.
    EXPECT_EQ(view.GetViewOptions().mouseMode, kMouseModeMoveOutline);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 45, 40);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 60, 50);
    Send(WM_LBUTTONUP, 0, 60, 50);
    win::test::PumpUntilIdle();
    EXPECT_EQ(host.Count(kLayerViewOutlineMoveStart), 1);
    // One report for each of the two moves; the press and the release have messages of their own.
    EXPECT_EQ(host.Count(kLayerViewOutlineMoving), 2);
    EXPECT_EQ(host.Count(kLayerViewOutlineMoveEnd), 1);
    // Measured from the press, not from the previous move: (60, 50) less (30, 30), whereas the
    // last step alone was (15, 10).
    EXPECT_EQ(view.GetMoveOffset().x, 30);
    EXPECT_EQ(view.GetMoveOffset().y, 20);
    EXPECT_EQ(view.GetViewOptions().showSelection, 1);
    // The receiver of the end applies the offset.
    view.GetSelection()->Offset(view.GetMoveOffset().x, view.GetMoveOffset().y);
    // The square moves from 20-60 both ways to columns 50-90 and rows 40-80. It was still in its
    // old place until this offset was applied.
    EXPECT_TRUE(view.GetSelection()->Contains(85, 75));
    EXPECT_FALSE(view.GetSelection()->Contains(25, 25));
}

TEST_F(TheSelectionGestures, scrollAtTheEdgeOnTheTestClockWhileTheButtonIsHeld)
{
    // With the test clock, timer steps depend only on AdvanceClock and not on the machine's speed.
    // The pump after each advance lets the view handle a timer that has come due.
    win::test::UseTestClock();
    Mode(kMouseModeRectangle);
    RECT client{};
    view.GetClientRect(&client);
    ASSERT_TRUE(view.CanScroll());
    win::test::MouseDown(win::test::ScreenPoint(view.m_hWnd, 100, 100));
    win::test::PumpUntilIdle();
    win::test::MouseMove(win::test::ScreenPoint(view.m_hWnd, 150, 120));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(view.IsAutoScrollTimerRunning());
    // The last column inside the client area is enough to start the timer; the mouse need not
    // leave the view.
    win::test::MouseMove(win::test::ScreenPoint(view.m_hWnd, client.right - 1, 120));
    win::test::PumpUntilIdle();
    ASSERT_TRUE(view.IsAutoScrollTimerRunning());
    const LONG before = view.GetScrollPosition().x;
    win::test::AdvanceClock(29);
    win::test::PumpUntilIdle();
    EXPECT_EQ(view.GetScrollPosition().x, before) << "not before 30 ms";
    win::test::AdvanceClock(1);
    win::test::PumpUntilIdle();
    // A step is a fortieth of the client width in whole pixels: 300 / 40 gives 7. The division is
    // done before doubling below, since each step is cut to whole pixels by itself.
    EXPECT_EQ(view.GetScrollPosition().x, before + client.right / 40);
    win::test::AdvanceClock(30);
    win::test::PumpUntilIdle();
    EXPECT_EQ(view.GetScrollPosition().x, before + 2 * (client.right / 40));
    const POINT start = view.GetDragStart();
    // The start is kept in client coordinates, so it has to move against the scrolling: two steps
    // of 7 take it from 100 to 86. Left at 100, the band would begin at another image pixel.
    EXPECT_EQ(start.x, 100 - 2 * (client.right / 40)) << "the band keeps its image point";
    win::test::MouseUp(win::test::ScreenPoint(view.m_hWnd, client.right - 1, 120));
    win::test::PumpUntilIdle();
    win::test::AdvanceClock(30);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(view.IsAutoScrollTimerRunning());
}

TEST_F(TheSelectionGestures, drawAnXorBrushCircleThatErasesWithoutATrace)
{
    const win::test::Image before = edittest::RenderClient(view.m_hWnd);
    view.SetBrushSize(30);
    EXPECT_EQ(view.GetBrushCursorSide(), 30);
    view.DrawBrushCursor(100, 80, false);
    EXPECT_TRUE(view.IsBrushCursorShown());
    const win::test::Image drawn = edittest::RenderClient(view.m_hWnd);
    // A circle 30 across has a circumference of about 94 pixels, so 50 leaves room for pixels
    // where the drawing makes no difference.
    int changed = 0;
    for (size_t i = 0; i < before.argb.size(); ++i)
        changed += before.argb[i] != drawn.argb[i];
    EXPECT_GT(changed, 50) << "the circle shows";
    // A second XOR with the same bitmap at the same place restores the pixels, hence the demand
    // for no difference at all.
    view.HideBrushCursor();
    const win::test::Image after = edittest::RenderClient(view.m_hWnd);
    int left = 0;
    for (size_t i = 0; i < before.argb.size(); ++i)
        left += before.argb[i] != after.argb[i];
    EXPECT_EQ(left, 0);
}

TEST_F(TheSelectionGestures, buildTheBrushBitmapBySizeAndZoom)
{
    struct Case
    {
        int diameter, num, den;
        int side;
        bool ticks;
    };
    // The side is the diameter times the zoom, but at least 20: 15 at 2:1 gives 30, while 8 at 1:1
    // is raised to 20. A circle smaller than its bitmap is accompanied by ticks at the edges.
    const Case cases[] = {{1, 1, 1, 20, true}, {30, 1, 1, 30, false}, {15, 2, 1, 30, false}, {8, 1, 1, 20, true}};
    for (const Case& c : cases)
    {
        view.SetZoom(c.num, c.den, false);
        view.SetBrushSize(c.diameter);
        EXPECT_EQ(view.GetBrushCursorSide(), c.side) << c.diameter;
        const win::test::Image bits = win::test::ReadBitmap(view.GetBrushCursorBitmap());
        ASSERT_EQ(bits.width, c.side);
        // White is expected here in all four cases, for one of two reasons: a tick sits at the
        // middle of the left edge, or the circle fills the bitmap and touches it.
        EXPECT_EQ(bits.At(0, c.side / 2) == RGB(255, 255, 255), c.ticks || c.side == c.diameter * c.num)
            << c.diameter;
        // Black leaves the screen unchanged under XOR, so the square around the circle does not
        // show.
        EXPECT_EQ(bits.At(0, 0), RGB(0, 0, 0)) << "the corner stays black";
        if (c.ticks)
        {
            EXPECT_EQ(bits.At(c.side / 2 - 1, 0), RGB(255, 255, 255));
            EXPECT_EQ(bits.At(c.side - 1, c.side / 2), RGB(255, 255, 255));
        }
    }
}

TEST_F(TheSelectionGestures, leaveTheCursorAloneWithKeepCursorButStillShowHandleCursors)
{
    const RECT frame{50, 50, 150, 120};
    view.SetHandleRect(&frame, true);
    const POINT corner = view.ImageToClient(POINT{50, 50});
    // A hit gives the handle's number, 1 for the top left corner and 7 for the middle of the
    // bottom edge, and 0 means none. The positions go through ImageToClient because the frame is
    // in image pixels.
    EXPECT_EQ(view.HitHandle(corner.x, corner.y), 1);
    EXPECT_EQ(view.HitHandle(corner.x + 20, corner.y + 20), 0);
    const POINT middle = view.ImageToClient(POINT{100, 120});
    EXPECT_EQ(view.HitHandle(middle.x, middle.y), 7);
    ViewOptions o;
    view.GetViewOptions(&o);
    o.keepCursor = 1;
    view.SetViewOptions(&o);
    // OnSetCursor is given no position, so the mouse itself has to be on the handle first. FALSE
    // then means that the view left the cursor alone, and the same place gives TRUE once
    // keepCursor is off.
    win::test::MouseMove(win::test::ScreenPoint(view.m_hWnd, corner.x, corner.y));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(view.OnSetCursor(&view, HTCLIENT, WM_MOUSEMOVE));
    o.keepCursor = 0;
    view.SetViewOptions(&o);
    EXPECT_TRUE(view.OnSetCursor(&view, HTCLIENT, WM_MOUSEMOVE)) << "over a handle the view sets the sizing cursor";
}

TEST_F(TheSelectionGestures, tellTheScrollBarsAndTheLeaveOfATool)
{
    view.SetNotifyParent(true);
    view.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    view.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    RECT client{};
    view.GetClientRect(&client);
    EXPECT_EQ(view.GetScrollPosition().x, client.right / 10);
    // A page is a whole client height, more than the picture leaves to scroll: 300 rows in a view
    // of 200 leave 100, so the position stops at the maximum.
    EXPECT_EQ(view.GetScrollPosition().y, std::min<LONG>(client.bottom, view.GetScrollMax().y));
    view.SendMessage(WM_HSCROLL, 99, 0); // an unknown code scrolls by nothing
    EXPECT_EQ(view.GetScrollPosition().x, client.right / 10);
    ViewOptions o;
    view.GetViewOptions(&o);
    o.toolKind = kToolKindTellsLeave;
    view.SetViewOptions(&o);
    view.SendMessage(WM_MOUSELEAVE, 0, 0);
    win::test::PumpUntilIdle();
    // The unknown code is reported as well, although the position stayed the same: three scroll
    // messages, three reports.
    EXPECT_EQ(host.Count(kLayerViewScrolled), 3);
    EXPECT_EQ(host.Count(kLayerViewMouseLeftTool), 1);
}
} // namespace
} // namespace selection_gestures_test
