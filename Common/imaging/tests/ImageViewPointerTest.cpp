// The image view's pointer: rubber-band selections with their handles, and
// the survey and magnifier windows that follow and steer the view.

#include "Common/imaging/Draw.h"
#include "Common/imaging/SurveyWindows.h"
#include "ImageViewSupport.h"

#include <cmath>

namespace image_view_pointer_test {

using namespace viewtest;

namespace
{
// A view that counts the selections finished and clicked.
class CountingView : public ImageView
{
public:
    using ImageView::ImageView;
    void OnSelectionFinished() override { ++finished; }
    void OnSelectionClicked() override { ++clicked; }
    int finished = 0, clicked = 0;
};

class APointer : public ViewTest
{
protected:
    void ShowAt(double zoom)
    {
        // Presses far apart in time: none of them makes a double click.
        win::test::UseTestClock();
        counting = new CountingView(nullptr, host);
        view = counting;
        view->SetAnimate(false);
        view->SetImage(Decoded(kFlower), ImageView::kOwnsImage, 0);
        view->SetZoom(zoom, true);
        view->UpdateChildPosition();
        win::test::PumpUntilIdle();
    }
    void Drag(std::initializer_list<POINT> points)
    {
        HWND w = view->GetWindow();
        auto it = points.begin();
        win::test::AdvanceClock(2000);
        win::test::MouseDown(win::test::ScreenPoint(w, it->x, it->y));
        POINT last = *it;
        for (++it; it != points.end(); ++it)
        {
            win::test::MouseMove(win::test::ScreenPoint(w, it->x, it->y));
            last = *it;
        }
        win::test::MouseUp(win::test::ScreenPoint(w, last.x, last.y));
        win::test::PumpUntilIdle();
    }
    CountingView* counting = nullptr;
};

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom)
{
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}
} // namespace

TEST_F(APointer, drawsASelectionInAViewThatFitsAndReportsItInImagePixels)
{
    ShowAt(0.25);
    view->SetSelectionEnabled(true);
    view->SetHandlesEnabled(true);
    Drag({{100, 100}, {150, 140}, {200, 180}});
    ExpectRect(view->GetSelectionRect(1), 400, 400, 800, 720);
    ExpectRect(view->GetSelectionRect(0), 100, 100, 200, 180);
    EXPECT_EQ(counting->finished, 1);
    win::test::Image shot = win::test::RenderWindow(view->GetWindow());
    win::test::SavePng(shot, ArtifactFolder() + "/imageview-25-selection.png");
    EXPECT_EQ(shot.At(200, 180), RGB(255, 200, 0)) << "the bottom-right handle";
    // A click inside the selection is reported as such.
    Drag({{150, 150}});
    EXPECT_EQ(counting->clicked, 1);
}

TEST_F(APointer, cancelsABandOfTwoPixelsOrLess)
{
    ShowAt(0.25);
    view->SetSelectionEnabled(true);
    Drag({{50, 50}, {90, 90}, {52, 52}});
    const RECT r = view->GetSelectionRect(1);
    EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0);
    EXPECT_EQ(counting->finished, 0);
    // Three pixels one way are a selection.
    Drag({{50, 50}, {90, 90}, {53, 51}});
    EXPECT_EQ(counting->finished, 1);
}

TEST_F(APointer, turnsAHandleDraggedPastTheOppositeEdgesIntoItsMirror)
{
    ShowAt(0.25);
    view->SetSelectionEnabled(true);
    view->SetHandlesEnabled(true);
    Drag({{100, 100}, {150, 140}, {200, 180}});
    ASSERT_EQ(view->HitTestHandle(100, 100), 1);
    ASSERT_EQ(view->HitTestHandle(150, 100), 2);
    ASSERT_EQ(view->HitTestHandle(200, 180), 8);
    struct Case
    {
        POINT grab, to;
        int handleAfter;
        RECT clientAfter;
    } cases[] = {
        {{100, 100}, {250, 250}, 8, {200, 180, 250, 250}}, // top-left past both: bottom-right
        {{250, 250}, {150, 260}, 6, {150, 180, 200, 260}}, // bottom-right past the left edge: bottom-left
        {{150, 180}, {150, 300}, 6, {150, 260, 200, 300}}, // top-left past the bottom edge: bottom-left
    };
    for (const Case& c : cases)
    {
        HWND w = view->GetWindow();
        win::test::AdvanceClock(2000);
        win::test::MouseDown(win::test::ScreenPoint(w, c.grab.x, c.grab.y));
        win::test::MouseMove(win::test::ScreenPoint(w, (c.grab.x + c.to.x) / 2, (c.grab.y + c.to.y) / 2));
        win::test::MouseMove(win::test::ScreenPoint(w, c.to.x, c.to.y));
        win::test::PumpUntilIdle();
        EXPECT_EQ(view->GetActiveHandle(), c.handleAfter) << c.grab.x << "," << c.grab.y;
        win::test::MouseUp(win::test::ScreenPoint(w, c.to.x, c.to.y));
        win::test::PumpUntilIdle();
        const RECT r = view->GetSelectionRect(0);
        ExpectRect(r, c.clientAfter.left, c.clientAfter.top, c.clientAfter.right, c.clientAfter.bottom);
    }
}

TEST_F(APointer, pansAScrollableViewAndShowsHandlesAtFullSize)
{
    ShowAt(1.0);
    view->SetSelectionEnabled(true);
    view->SetHandlesEnabled(true);
    ASSERT_TRUE(view->HasScrollRange());
    Drag({{400, 300}, {380, 290}, {300, 250}});
    POINT p = view->GetScrollPosition();
    EXPECT_EQ(p.x, 100) << "a left drag pans a scrollable view";
    EXPECT_EQ(p.y, 50);
    // With Shift held the drag selects instead.
    win::test::KeyDown(VK_SHIFT);
    Drag({{100, 100}, {200, 160}, {300, 220}});
    win::test::KeyUp(VK_SHIFT);
    ExpectRect(view->GetSelectionRect(1), 200, 150, 400, 270);
    win::test::Image shot = win::test::RenderWindow(view->GetWindow());
    win::test::SavePng(shot, ArtifactFolder() + "/imageview-100-selection.png");
    EXPECT_EQ(shot.At(300, 220), RGB(255, 200, 0));
    CDIBPtr page = view->GetImage()->GetPageDIB(0);
    EXPECT_EQ(shot.At(150, 160), PictureColour(*page, 250, 210)) << "no frame of the drag is left behind";
}

TEST_F(APointer, steersTheViewFromTheSurveyAndStopsAtItsRange)
{
    ShowAt(1.0);
    view->SetSurveyHost(host);
    view->ShowSurvey(0);
    HWND survey = view->GetSurveyWindow();
    ASSERT_NE(survey, nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return !surveytest::ShownPicture(survey).IsNull(); }, 120000))
        << "the resampler hands its picture over";
    // Made wider than the picture, the survey narrows to its proportions and centres itself.
    SetWindowPos(survey, nullptr, 0, 0, 300, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(survey, &client);
    EXPECT_EQ(client.right, 225);
    EXPECT_EQ(client.bottom, 150);
    RECT placed;
    GetWindowRect(survey, &placed);
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, hostWidth / 2 - 225 / 2);
    const SIZE range = view->GetScrollRange();
    // A click in the middle centres the visible part on it.
    const POINT middle{client.right / 2, client.bottom / 2};
    win::test::AdvanceClock(2000);
    win::test::MouseDown(win::test::ScreenPoint(survey, middle.x, middle.y));
    win::test::MouseUp(win::test::ScreenPoint(survey, middle.x, middle.y));
    win::test::PumpUntilIdle();
    POINT p = view->GetScrollPosition();
    EXPECT_NEAR(p.x, range.cx / 2, 12);
    EXPECT_NEAR(p.y, range.cy / 2, 12);
    win::test::Image shot = win::test::RenderWindow(survey);
    win::test::SavePng(shot, ArtifactFolder() + "/imageview-survey.png");
    // A drag to the far corner stops at the view's range.
    win::test::AdvanceClock(2000);
    win::test::MouseDown(win::test::ScreenPoint(survey, middle.x, middle.y));
    win::test::MouseMove(win::test::ScreenPoint(survey, client.right - 1, client.bottom - 1));
    win::test::MouseMove(win::test::ScreenPoint(survey, client.right + 40, client.bottom + 40));
    win::test::MouseUp(win::test::ScreenPoint(survey, client.right + 40, client.bottom + 40));
    win::test::PumpUntilIdle();
    p = view->GetScrollPosition();
    EXPECT_EQ(p.x, range.cx);
    EXPECT_EQ(p.y, range.cy);
    // The steering never divides by a zero size.
    const POINT none = SurveySteerPosition(10, 10, 0, 0, 0, 0, 1, 1, 100, 100);
    EXPECT_EQ(none.x, 0);
}

TEST_F(APointer, magnifiesRelativeToTheZoomWithTheChosenQuality)
{
    ShowAt(1.0);
    MagnifierSettings settings;
    settings.magnification = 1.1;
    settings.smooth = 1;
    settings.anchored = 1;
    settings.size = 100;
    view->SetMagnifierHost(host);
    view->SetMagnifierSettings(settings);
    view->EnableMagnifier(true);
    HWND magnifier = view->GetMagnifierWindow();
    ASSERT_NE(magnifier, nullptr);
    CDIBPtr page = view->GetImage()->GetPageDIB(0);
    HBITMAP section = page->GetBitmapHandle();
    ASSERT_NE(section, nullptr);
    struct Case
    {
        double zoom;
        bool interpolated;
    } cases[] = {{2.0, true}, {1.0, false}};
    for (const Case& c : cases)
    {
        view->SetZoom(c.zoom, true);
        win::test::MouseMove(win::test::ScreenPoint(view->GetWindow(), 300, 200));
        win::test::PumpUntilIdle();
        const POINT at = view->GetScrollPosition();
        const int cx = int(at.x / c.zoom + 300 / c.zoom), cy = int(at.y / c.zoom + 200 / c.zoom);
        int w = int(100 / 1.1), h = w;
        w = int(w / c.zoom);
        h = int(h / c.zoom);
        // What the magnifier should show, drawn by the routine its quality and factor choose.
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 100, -100, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP canvas = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, canvas);
        if (c.interpolated)
            IP_DrawDIBBicubic(dc, 0, 0, 100, 100, cx - w / 2, cy - h / 2, w, h, TRUE, section, nullptr);
        else
            IP_DrawDIBReplicate(dc, 0, 0, 100, 100, cx - w / 2, cy - h / 2, w, h, TRUE, section, 0, 0, 1, 254,
                                nullptr);
        SelectObject(dc, old);
        DeleteDC(dc);
        win::test::Image expected = win::test::ReadBitmap(canvas);
        DeleteObject(canvas);
        RedrawWindow(magnifier, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        win::test::Image shot = win::test::RenderWindow(magnifier);
        ASSERT_EQ(shot.width, 100);
        // Inside the outline the pixels are the routine's.
        int different = 0;
        for (int y = 1; y < 98; ++y)
            for (int x = 1; x < 98; ++x)
                different += shot.At(x, y) != expected.At(x, y);
        EXPECT_EQ(different, 0) << "zoom " << c.zoom;
        EXPECT_EQ(MagnifierFactor(1.1, c.zoom, 1) > 1.2, c.interpolated);
        if (c.interpolated)
            win::test::SavePng(shot, ArtifactFolder() + "/imageview-magnifier.png");
    }
}

} // namespace image_view_pointer_test
