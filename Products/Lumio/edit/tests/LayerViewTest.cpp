/*
 * Checks what the view paints against colours worked out by other means: the source pixels,
 * ImageMagick's enlargement, block means and a separate gamma table. The pixel tests call Show to
 * place a picture at a zoom, capture the client area and pass the shot to Differences with a
 * callback that says which colour belongs at a zoomed coordinate. The others ask for scroll
 * ranges, drawn rectangles and profile paths directly. ViewWidth and ViewHeight set the size of
 * the window, and a second fixture overrides them for very long rows. Painting is driven by
 * messages, so Show pumps the queue before a capture.
 */
#include "Products/Lumio/edit/view/LayerView.h"

#include "EditTestSupport.h"

#include "Common/imaging/Gamma.h"

#include <cmath>

namespace layer_view_test {
namespace
{
using edittest::PixelOf;

class ALayerView : public edittest::EditUiTest
{
protected:
    void SetUp() override
    {
        EditUiTest::SetUp();
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, ViewWidth(), ViewHeight()}, &host, 100));
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        view.DestroyWindow();
        EditUiTest::TearDown();
    }
    virtual int ViewWidth() const { return 300; }
    virtual int ViewHeight() const { return 200; }
    int HostWidth() const override { return ViewWidth() + 20; }
    int HostHeight() const override { return ViewHeight() + 20; }

    // The queue is drained once before centring, so that work the new picture or zoom has posted
    // cannot move the view afterwards, and once more so that the repaint is done before a capture.
    void Show(CDIBPtr picture, int num, int den, bool smooth = false)
    {
        view.SetSmoothZoomOut(smooth);
        view.ReplaceImage(picture, true);
        view.SetZoom(num, den, false);
        win::test::PumpUntilIdle();
        view.CentreImage();
        view.Invalidate(FALSE);
        win::test::PumpUntilIdle();
    }
    // Compares every client pixel that shows the picture with `expected` at
    // the zoomed coordinate; answers the count of differing pixels.
    template <class Expected> int Differences(const win::test::Image& shot, Expected expected, int* compared = nullptr)
    {
        // Scroll position plus client pixel gives the zoomed coordinate. It is negative where
        // background lies left of a small picture: with a scroll of -47, client column 47 is
        // picture column 0 and column 46 is -1.
        const POINT s = view.GetScrollPosition();
        int bad = 0, n = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
            {
                COLORREF want = 0;
                // A callback answering false drops the pixel from both counts, so a picture that
                // is not seen at all would give 0 differences. That is why the tests that expect 0
                // also demand a minimum in compared.
                if (!expected(x + s.x, y + s.y, &want))
                    continue;
                ++n;
                bad += shot.At(x, y) != want;
            }
        if (compared)
            *compared = n;
        return bad;
    }

    CLayerView view;
};

TEST_F(ALayerView, drawsAPictureAtFullSizeByteForByte)
{
    for (const std::string& file : {edittest::kFlowerSmall, edittest::kLensInfo})
    {
        CDIBPtr picture = edittest::LoadWithConvert(file, folder);
        ASSERT_FALSE(picture.IsNull()) << file;
        Show(picture, 1, 1);
        const win::test::Image shot = edittest::RenderClient(view.m_hWnd);
        int compared = 0;
        EXPECT_EQ(Differences(shot,
                              [&](int zx, int zy, COLORREF* want) {
                                  if (!picture->IsInside(zx, zy))
                                      return false;
                                  *want = PixelOf(picture, zx, zy);
                                  return true;
                              },
                              &compared),
                  0)
            << file;
        // At 205 x 102 the lens picture has 20910 pixels, so the bound holds only if nearly all of
        // it was compared.
        EXPECT_GT(compared, 20000) << file;
    }
}

TEST_F(ALayerView, drawsAtTwiceTheSizeAsImageMagicksSample)
{
    CDIBPtr picture = edittest::LoadWithConvert(edittest::kFlowerSmall, folder);
    CDIBPtr sampled = edittest::LoadWithConvert(edittest::kFlowerSmall, folder, "-sample 200%");
    ASSERT_FALSE(sampled.IsNull());
    ASSERT_EQ(sampled->GetWidth(), 2 * picture->GetWidth());
    Show(picture, 2, 1);
    const win::test::Image shot = edittest::RenderClient(view.m_hWnd);
    SavePng(shot, edittest::PicturePath("layer-view-200"));
    int compared = 0;
    EXPECT_EQ(Differences(shot,
                          [&](int zx, int zy, COLORREF* want) {
                              if (!sampled->IsInside(zx, zy))
                                  return false;
                              *want = PixelOf(sampled, zx, zy);
                              return true;
                          },
                          &compared),
              0);
    EXPECT_GT(compared, 20000);
}

TEST_F(ALayerView, drawsAtHalfTheSizeAsTheMeanOfEachTwoByTwoBlockWhenSmoothing)
{
    CDIBPtr picture = edittest::LoadWithConvert(edittest::kFlowerSmall, folder);
    Show(picture, 1, 2, /*smooth=*/true);
    const win::test::Image shot = edittest::RenderClient(view.m_hWnd);
    SavePng(shot, edittest::PicturePath("layer-view-50-smooth"));
    auto mean = [&](int zx, int zy, COLORREF* want) {
        // The block for zx covers source columns 2 zx and 2 zx + 1, so its far corner has to be
        // inside; an odd last column or row has no full block and is left out.
        if (!picture->IsInside(2 * zx + 1, 2 * zy + 1) || zx < 0 || zy < 0)
            return false;
        // Channel sums in blue, green, red order. Adding 2 before dividing by 4 rounds to nearest:
        // 10, 10, 11, 11 sum to 42 and give 11, where plain division gives 10.
        int sum[3] = {0, 0, 0};
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
            {
                BYTE bgr[3];
                picture->GetPixelColor(2 * zx + dx, 2 * zy + dy, bgr);
                for (int c = 0; c < 3; ++c)
                    sum[c] += bgr[c];
            }
        *want = RGB((sum[2] + 2) / 4, (sum[1] + 2) / 4, (sum[0] + 2) / 4);
        return true;
    };
    int compared = 0;
    EXPECT_EQ(Differences(shot, mean, &compared), 0);
    EXPECT_GT(compared, 40000);
    // Without smoothing every second pixel is taken as it is.
    Show(picture, 1, 2, /*smooth=*/false);
    // Show has just set the 1/2 zoom that was already in force, so going through 1/1 makes the
    // zoom really change with smoothing off.
    view.SetZoom(1, 1, false);
    view.SetZoom(1, 2, false);
    view.Invalidate(FALSE);
    win::test::PumpUntilIdle();
    const win::test::Image plain = edittest::RenderClient(view.m_hWnd);
    EXPECT_GT(Differences(plain, mean), 1000) << "the plain path does not average";
}

TEST_F(ALayerView, appliesTheDisplayGammaThroughTheGammaTable)
{
    CDIBPtr picture = edittest::LoadWithConvert(edittest::kFlowerSmall, folder);
    ViewOptions options;
    view.GetViewOptions(&options);
    options.gamma = 2.2;
    view.SetViewOptions(&options);
    IP_GammaTable table;
    table.SetGamma(2.2);
    for (const auto& [num, den] : {std::pair{1, 1}, std::pair{1, 2}})
    {
        Show(picture, num, den, /*smooth=*/num < den);
        const win::test::Image shot = edittest::RenderClient(view.m_hWnd);
        int compared = 0;
        const int bad = Differences(
            shot,
            [&](int zx, int zy, COLORREF* want) {
                // At half size this rejects every pixel, so bad and compared stay 0 and are not
                // tested; that zoom is checked at one point further down.
                if (num != den)
                    return false;
                if (!picture->IsInside(zx, zy))
                    return false;
                BYTE bgr[3];
                picture->GetPixelColor(zx, zy, bgr);
                *want = RGB(table.Map(bgr[2]), table.Map(bgr[1]), table.Map(bgr[0]));
                return true;
            },
            &compared);
        if (num == den)
        {
            EXPECT_EQ(bad, 0);
            EXPECT_GT(compared, 20000);
        }
        else
        {
            // Smoothed: brighter than the plain mean wherever the mean is mid-grey.
            const POINT s = view.GetScrollPosition();
            BYTE bgr[3];
            // Client point (100, 100) is turned into a zoomed coordinate by the scroll position
            // and doubled to reach the source pixel. Only green is checked, against half of its
            // mapped value with a margin of 4: a mapped 180 needs at least 86.
            picture->GetPixelColor(2 * (100 + s.x), 2 * (100 + s.y), bgr);
            EXPECT_GE(GetGValue(shot.At(100, 100)) + 4, table.Map(bgr[1]) / 2);
        }
    }
}

TEST_F(ALayerView, drawsASixtyFourBitPictureByItsHighBytes)
{
    CDIBPtr deep = edittest::LoadPpm16(edittest::kFlower16);
    ASSERT_FALSE(deep.IsNull());
    ASSERT_EQ(deep->GetPixelFormat(), PF_RGB48);
    Show(deep, 1, 1);
    const win::test::Image shot = edittest::RenderClient(view.m_hWnd);
    int compared = 0;
    EXPECT_EQ(Differences(shot,
                          [&](int zx, int zy, COLORREF* want) {
                              if (!deep->IsInside(zx, zy))
                                  return false;
                              // Pixels are four words wide, with red first, unlike the 8-bit
                              // pixels read elsewhere as blue, green, red. Scan lines run from the
                              // bottom up, so row 0 of the picture is line height - 1. The shift
                              // cuts and does not round: 0x12FF becomes 0x12.
                              const WORD* p =
                                  reinterpret_cast<const WORD*>(deep->GetScanLine(deep->GetHeight() - 1 - zy)) + 4 * zx;
                              *want = RGB(p[0] >> 8, p[1] >> 8, p[2] >> 8);
                              return true;
                          },
                          &compared),
              0);
    EXPECT_GT(compared, 20000);
}

TEST_F(ALayerView, centresAPictureSmallerThanTheViewAndCannotScrollIt)
{
    CDIBPtr picture = edittest::LoadWithConvert(edittest::kLensInfo, folder); // 205 x 102
    struct Case
    {
        int num, den;
    };
    for (const Case c : {Case{1, 1}, Case{1, 2}, Case{1, 3}})
    {
        Show(picture, c.num, c.den);
        RECT client{};
        view.GetClientRect(&client);
        // MulDiv rounds to nearest, so 205 columns become 103 at 1/2 and 68 at 1/3. In a client
        // 300 wide the scroll minimum at 1/1 is -((300 - 205) / 2) = -47.
        const int zw = MulDiv(picture->GetWidth(), c.num, c.den), zh = MulDiv(picture->GetHeight(), c.num, c.den);
        EXPECT_EQ(view.GetScrollMin().x, -((client.right - zw) / 2)) << c.den;
        EXPECT_EQ(view.GetScrollMax().x, view.GetScrollMin().x) << c.den;
        EXPECT_EQ(view.GetScrollMin().y, -((client.bottom - zh) / 2)) << c.den;
        EXPECT_FALSE(view.CanScroll());
        const POINT before = view.GetScrollPosition();
        view.ScrollBy(50, -30);
        EXPECT_EQ(view.GetScrollPosition().x, before.x);
        EXPECT_EQ(view.GetScrollPosition().y, before.y);
    }
    // The background shows around it.
    const win::test::Image shot = edittest::RenderClient(view.m_hWnd);
    EXPECT_EQ(shot.At(1, 1), RGB(0, 0, 0));
}

TEST_F(ALayerView, reachesOneSourcePixelBeyondEachEdgeOnlyWhenMagnified)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(400, 300, 24, 0, nullptr, nullptr, FALSE);
    std::memset(picture->GetBits(), 128, picture->GetImageSize());
    HDC dc = ::GetDC(view.m_hWnd);
    struct Case
    {
        int num, den;
        // The origin is the scroll position, counted in zoomed pixels; paint is the client
        // rectangle asked for. Subtracting origin from a zoomed coordinate gives a client one, so
        // drawn can begin at -1.
        POINT origin;
        RECT paint;
        RECT drawn; // the covered client rectangle
    };
    const Case cases[] = {
        // 2/1: source columns 10 .. 62 (one beyond each side of 11 .. 61), drawn from 2 x 10 - 21.
        {2, 1, {21, 31}, {0, 0, 100, 60}, {-1, -1, 103, 63}},
        // 1/2: no margin; source 42 .. 242 at half size.
        {1, 2, {21, 31}, {0, 0, 100, 60}, {0, 0, 100, 60}},
        // 1/1 at the picture's left edge: clamped there.
        {1, 1, {-10, 0}, {0, 0, 50, 50}, {10, 0, 51, 51}},
    };
    for (const Case& c : cases)
    {
        RECT drawn{};
        EXPECT_TRUE(view.BlitImage(picture, &c.paint, dc, &drawn, c.origin.x, c.origin.y, c.num, c.den));
        EXPECT_EQ(drawn.left, c.drawn.left) << c.num << "/" << c.den;
        EXPECT_EQ(drawn.top, c.drawn.top) << c.num << "/" << c.den;
        EXPECT_EQ(drawn.right, c.drawn.right) << c.num << "/" << c.den;
        EXPECT_EQ(drawn.bottom, c.drawn.bottom) << c.num << "/" << c.den;
    }
    RECT beyond{0, 0, 10, 10}, drawn{};
    EXPECT_FALSE(view.BlitImage(picture, &beyond, dc, &drawn, 900, 900, 1, 1)) << "nothing of the picture there";
    ::ReleaseDC(view.m_hWnd, dc);
}

TEST_F(ALayerView, keepsTheRelativeCentreWhenBothSidesOfThePictureChange)
{
    CDIBFactoryLock factory;
    auto make = [&](int w, int h) {
        CDIBPtr p = factory->GetDIB(w, h, 24, 0, nullptr, nullptr, FALSE);
        std::memset(p->GetBits(), 60, p->GetImageSize());
        return p;
    };
    Show(make(1000, 500), 1, 1);
    const POINT centre{700, 300};
    view.CentreOn(&centre, false);
    const POINT before = view.GetScrollPosition();
    view.ReplaceImage(make(1000, 800), false); // only one side differs
    EXPECT_EQ(view.GetScrollPosition().x, before.x);
    EXPECT_EQ(view.GetScrollPosition().y, before.y);
    // Going back to 500 rows first makes the next change an exact doubling on both sides; this
    // step again alters only the height.
    view.ReplaceImage(make(1000, 500), false);
    view.ReplaceImage(make(2000, 1000), false); // both differ
    RECT client{};
    view.GetClientRect(&client);
    const int cx = client.right / 2, cy = client.bottom / 2;
    const int oldCentreX = before.x + cx, oldCentreY = before.y + cy;
    // With a 300 x 200 client the centre (700, 300) means a scroll of (550, 200). Doubling moves
    // the centre to (1400, 600) and the scroll to (1250, 500).
    EXPECT_EQ(view.GetScrollPosition().x, 2 * oldCentreX - cx);
    EXPECT_EQ(view.GetScrollPosition().y, 2 * oldCentreY - cy);
    win::test::PumpUntilIdle(); // the posted recentring keeps the point in view
    EXPECT_NEAR(view.GetScrollPosition().x + cx, 2 * oldCentreX, 1);
}

TEST_F(ALayerView, refusesAProfilePathLongerThanItsBufferAndStaysUnmanaged)
{
    // 259 characters and the terminator fill a buffer of 260; one more character no longer fits.
    const std::u16string ok(259, u'a');
    const std::u16string tooLong(260, u'b');
    struct Case
    {
        const std::u16string* monitor;
        const std::u16string* target;
        bool managed;
    };
    // The accepted pair comes first, so the refused ones also show that paths stored earlier are
    // dropped; one path too long is enough to reject both.
    const Case cases[] = {{&ok, &ok, true}, {&tooLong, &ok, false}, {&ok, &tooLong, false}};
    for (const Case& c : cases)
    {
        view.SetColorManagement(true, nullptr, c.monitor->c_str(), c.target->c_str(), true);
        EXPECT_EQ(view.IsColorManaged(), c.managed);
        ViewColorManagement cm;
        view.GetColorManagement(&cm);
        if (c.managed)
        {
            EXPECT_EQ(cm.monitorProfile, *c.monitor);
            EXPECT_EQ(cm.targetProfile, *c.target);
        }
        else
            EXPECT_TRUE(cm.monitorProfile.empty() && cm.targetProfile.empty());
    }
    view.SetColorManagement(false, nullptr, nullptr, nullptr, false);
}

// A view wider than the 4096 pixels of the row buffer the design started with.
class AWideLayerView : public ALayerView
{
protected:
    int ViewWidth() const override { return 5000; }
    int ViewHeight() const override { return 120; }
};

TEST_F(AWideLayerView, drawsRowsWiderThanFourThousandPixelsWhole)
{
    CDIBPtr picture = edittest::LoadWithConvert(edittest::kFlowerLarge, folder); // 2268 wide
    ASSERT_FALSE(picture.IsNull());
    Show(picture, 2, 1);
    RECT client{};
    view.GetClientRect(&client);
    // The picture is 4536 wide at 2/1, so a client beyond 4600 shows its rows whole; a narrower
    // window would cut them and weaken the test.
    ASSERT_GT(client.right, 4600);
    const win::test::Image shot = edittest::RenderClient(view.m_hWnd);
    int compared = 0;
    EXPECT_EQ(Differences(shot,
                          [&](int zx, int zy, COLORREF* want) {
                              // Negative coordinates need their own test because integer division
                              // cuts towards zero: -1 / 2 is 0, which would pass a background
                              // pixel off as the first column.
                              if (zx < 0 || zy < 0 || !picture->IsInside(zx / 2, zy / 2))
                                  return false;
                              *want = PixelOf(picture, zx / 2, zy / 2);
                              return true;
                          },
                          &compared),
              0);
    EXPECT_GT(compared, 4500 * 100);
}
} // namespace
} // namespace layer_view_test
