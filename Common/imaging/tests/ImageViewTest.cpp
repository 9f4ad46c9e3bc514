// The image view over a real photograph: what it draws at each zoom, its
// geometry, the pointer and the selection, and what it tells its host.

#include "Common/imaging/Draw.h"
#include "ImageViewSupport.h"

#include <cmath>

namespace image_view_test {

using namespace viewtest;

namespace
{
class AnImageView : public ViewTest
{
protected:
    // Shows the full-size decode at `zoom`, scrolled to (x, y).
    void Show(double zoom, int x = 0, int y = 0)
    {
        if (!view)
        {
            MakeView();
            view->SetAnimate(false);
            view->SetImage(Decoded(kFlower), ImageView::kOwnsImage, 0);
        }
        view->SetZoom(zoom, true);
        view->UpdateChildPosition();
        int position[2] = {x, y};
        SendMessageW(view->GetWindow(), ImageView::kMsgSetScrollPos, 0, reinterpret_cast<LPARAM>(position));
        win::test::PumpUntilIdle();
    }
    CDIBPtr Page() { return view->GetImage()->GetPageDIB(0); }
    SIZE Client()
    {
        RECT r;
        GetClientRect(view->GetWindow(), &r);
        return SIZE{r.right, r.bottom};
    }
};
} // namespace

TEST_F(AnImageView, drawsEachZoomWithItsScalerOverAFullSizeDecode)
{
    Show(1.0, 400, 300);
    CDIBPtr page = Page();
    ASSERT_FALSE(page.IsNull());
    ASSERT_EQ(page->GetWidth(), kFlowerWidth);
    SIZE client = Client();
    EXPECT_EQ(client.cx, hostWidth);
    win::test::Image shot = win::test::RenderWindow(view->GetWindow());
    EXPECT_EQ(FirstDifference(shot, client.cx, client.cy,
                              [&](int x, int y) { return PictureColour(*page, x + 400, y + 300); }),
              "")
        << "100 % is the page itself";

    for (int denominator : {4, 2})
    {
        Show(1.0 / denominator, 0, 0);
        CDIBPtr scaled = IP_FastScaleDIBCopy(page, kFlowerWidth / denominator, kFlowerHeight / denominator);
        ASSERT_FALSE(scaled.IsNull());
        client = Client();
        EXPECT_EQ(client.cx, std::min(hostWidth, kFlowerWidth / denominator));
        shot = win::test::RenderWindow(view->GetWindow());
        EXPECT_EQ(FirstDifference(shot, client.cx, client.cy, [&](int x, int y) { return PictureColour(*scaled, x, y); }),
                  "")
            << "1/" << denominator << " is the fast scaler's picture";
        if (denominator == 4)
            win::test::SavePng(shot, ArtifactFolder() + "/imageview-25.png");
    }

    for (int factor : {2, 4})
    {
        Show(factor, 1000, 800);
        client = Client();
        shot = win::test::RenderWindow(view->GetWindow());
        const POINT at = view->GetScrollPosition();
        EXPECT_EQ(FirstDifference(shot, client.cx, client.cy,
                                  [&](int x, int y) {
                                      return PictureColour(*page, (x + at.x) / factor, (y + at.y) / factor);
                                  }),
                  "")
            << factor * 100 << " % replicates pixels into " << factor << " x " << factor << " blocks";
    }
}

TEST_F(AnImageView, copiesPlainlyADecodeAtTheZoomsSizeOrWithinHalfAPercent)
{
    MakeView();
    view->SetImage(Decoded(kFlower, kFlowerWidth / 2, kFlowerHeight / 2), ImageView::kOwnsImage, 0);
    CDIBPtr page = view->GetImage()->GetPageDIB(0);
    ASSERT_EQ(page->GetWidth(), kFlowerWidth / 2);
    for (double zoom : {0.5, 0.502, 0.498})
    {
        view->SetZoom(zoom, true);
        view->UpdateChildPosition();
        win::test::PumpUntilIdle();
        const SIZE client = Client();
        const POINT at = view->GetScrollPosition(); // zooming keeps the centre
        win::test::Image shot = win::test::RenderWindow(view->GetWindow());
        EXPECT_EQ(FirstDifference(shot, client.cx, client.cy,
                                  [&](int x, int y) { return PictureColour(*page, x + at.x, y + at.y); }),
                  "")
            << zoom;
    }
}

TEST_F(AnImageView, keepsTheCentreWhenZoomingAndClampsTheScroll)
{
    Show(1.0, 600, 400);
    const SIZE client = Client();
    const double centreX = (600 + client.cx / 2) / 1.0, centreY = (400 + client.cy / 2) / 1.0;
    view->SetZoom(1.5, false);
    POINT p = view->GetScrollPosition();
    EXPECT_NEAR((p.x + client.cx / 2) / 1.5, centreX, 1.0);
    EXPECT_NEAR((p.y + client.cy / 2) / 1.5, centreY, 1.0);
    EXPECT_EQ(view->GetZoomPercent(), 150);
    // Shrunk below the client size the position is 0.
    view->SetZoom(0.2, false);
    p = view->GetScrollPosition();
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_FALSE(view->HasScrollRange());
    // Zooms that cannot be are ignored.
    for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY)})
    {
        view->SetZoom(bad, true);
        EXPECT_EQ(view->GetZoom(), 0.2) << bad;
    }
}

TEST_F(AnImageView, fitsThePageIntoItsBoxAndCentresItsWindow)
{
    MakeView();
    view->SetAnimate(false);
    view->SetImage(Decoded(kFlower), ImageView::kOwnsImage, 0);
    view->SetFitSize(0, 0);
    EXPECT_EQ(view->GetZoom(), 1.0) << "the page's own size is the box";
    view->SetFitSize(567, 1000);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 0.25);
    view->UpdateChildPosition();
    RECT r;
    GetWindowRect(view->GetWindow(), &r);
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, (hostWidth - 567) / 2);
    EXPECT_EQ(r.top, (hostHeight - 378) / 2);
    EXPECT_EQ(r.right - r.left, 567);
    EXPECT_EQ(r.bottom - r.top, 378);
    // Without an image the window hides.
    view->SetImage(static_cast<Image*>(nullptr), 0, 0);
    view->UpdateChildPosition();
    EXPECT_FALSE(IsWindowVisible(view->GetWindow()));
}

TEST_F(AnImageView, tellsItsHostOfRightClicksBeforeTheContextMenu)
{
    Show(0.25);
    HWND w = view->GetWindow();
    const POINT at = win::test::ScreenPoint(w, 50, 40);
    win::test::MouseDown(at, win::test::Button::Right);
    win::test::MouseUp(at, win::test::Button::Right);
    win::test::PumpUntilIdle();
    ASSERT_EQ(Log().messages.size(), 2u);
    EXPECT_EQ(Log().messages[0], UINT(WM_NOTIFY));
    EXPECT_EQ(Log().notifyCodes[0], NM_RCLICK);
    EXPECT_EQ(Log().messages[1], UINT(WM_CONTEXTMENU));
    win::test::MouseDown(at, win::test::Button::Middle);
    win::test::MouseUp(at, win::test::Button::Middle);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Log().notifyCodes.back(), NM_CLICK);
}

} // namespace image_view_test
