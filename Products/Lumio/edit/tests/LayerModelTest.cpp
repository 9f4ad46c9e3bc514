/*
 * Exercises a layer stack against a live view: adding, composing, hit testing, dragging, resizing
 * and removing layers, and drawing with GDI into a memory bitmap. The fixture makes a view with a
 * manager whose bottom layer is a 200 x 150 blue picture, and tests add small solid pictures over
 * it. Mouse input goes in as window messages in client coordinates, so picture points are
 * converted first, while results are read from the composite or the layers themselves and not from
 * the screen. Composite pixels are read after a Compose or after a drag, which composes by itself.
 */
#include "Products/Lumio/edit/view/LayerModel.h"
#include "Products/Lumio/edit/view/LayerView.h"

#include "EditTestSupport.h"

namespace layer_model_test {
namespace
{
// Builds a 24-bit picture of one colour. COLORREF keeps red in the low byte while SetPixel24 is
// given blue there, so the channels are swapped: RGB(200, 100, 50) goes in as 0xC86432.
CDIBPtr Solid(int w, int h, COLORREF c)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(w, h, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->SetPixel24(x, y, (GetBValue(c)) | (GetGValue(c) << 8) | (GetRValue(c) << 16));
    return p;
}

CDIBPtr MaskOf(int w, int h, BYTE value)
{
    CDIBFactoryLock factory;
    CDIBPtr m = factory->GetGreyDIB(w, h, nullptr);
    std::memset(m->GetBits(), value, m->GetImageSize());
    return m;
}

// Records what a layer's handler hears.
class CRecorder : public CLayerHandler
{
public:
    std::vector<std::string> heard;
    RECT last{};
    void OnDoubleClick(int x, int y) override { heard.push_back("double " + std::to_string(x) + "," + std::to_string(y)); }
    void OnMoveStart(const RECT* r) override { Note("move start", r); }
    void OnMoving(const RECT* r) override { Note("moving", r); }
    void OnMoveEnd(const RECT* r) override { Note("move end", r); }
    void OnResizeStart(const RECT* r) override { Note("resize start", r); }
    void OnResizing(const RECT* r) override { Note("resizing", r); }
    void OnResizeEnd(const RECT* r) override { Note("resize end", r); }

private:
    void Note(const char* what, const RECT* r)
    {
        heard.push_back(what);
        last = *r;
    }
};

class TheLayers : public edittest::EditUiTest
{
protected:
    // The order matters: the base fixture comes first because the view is a child of host, and the
    // manager comes last because it is given the view. A failed assertion leaves SetUp early, with
    // manager still empty.
    void SetUp() override
    {
        EditUiTest::SetUp();
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 360, 260}, &host, 100));
        manager = std::make_unique<CLayerManager>(&view);
        manager->SetBaseImage(200, 150);
        base = manager->AddLayer(new CImageLayerContent(Solid(200, 150, RGB(0, 0, 200)), CDIBPtr()), nullptr, true);
        base->SetSelectable(false);
        manager->Compose();
        win::test::PumpUntilIdle();
    }
    // Runs SetUp backwards: the manager works on the view, so it is released while the window
    // still exists.
    void TearDown() override
    {
        manager.reset();
        view.DestroyWindow();
        EditUiTest::TearDown();
    }
    int HostWidth() const override { return 380; }
    int HostHeight() const override { return 280; }

    COLORREF At(int x, int y) { return edittest::PixelOf(manager->GetComposite(), x, y); }
    POINT Client(int ix, int iy) { return view.ImageToClient(POINT{ix, iy}); }
    void Send(UINT message, UINT flags, POINT client)
    {
        view.SendMessage(message, flags, MAKELPARAM(client.x, client.y));
    }

    CLayerView view;
    std::unique_ptr<CLayerManager> manager;
    CLayer* base = nullptr;
};

TEST_F(TheLayers, wireTheManagerAndControllerToTheViewWhichShowsTheComposite)
{
    EXPECT_EQ(view.GetLayerManager(), manager.get());
    EXPECT_EQ(view.GetLayerController(), manager->GetController());
    EXPECT_TRUE(view.GetImage() == manager->GetComposite());
    EXPECT_EQ(At(10, 10), RGB(0, 0, 200));
    EXPECT_EQ(manager->GetLayerCount(), 1);
    EXPECT_EQ(manager->GetLayer(1), nullptr);
    EXPECT_EQ(manager->GetLayer(-1), nullptr);
    // Releasing the manager must also unhook it from the view, or the view would keep a dangling
    // pointer and go on holding the composite.
    manager.reset();
    EXPECT_EQ(view.GetLayerManager(), nullptr);
    EXPECT_TRUE(view.GetImage().IsNull()) << "the view no longer shows the released composite";
}

TEST_F(TheLayers, recomposeOnlyTheDirtyRectangle)
{
    // Paint a marker straight into the composite outside what will be dirty.
    manager->GetComposite()->SetPixel24(150, 120, 0x00FF00);
    CLayer* box = manager->AddLayer(new CImageLayerContent(Solid(20, 10, RGB(255, 0, 0)), CDIBPtr()), nullptr, true);
    box->SetPosition(30, 40);
    // A new layer starts at (0, 0), so the 20 x 10 box dirties columns 0 to 20 there and 30 to 50
    // after the move; the union spans 0 to 50.
    const RECT dirty = manager->GetDirtyRect();
    EXPECT_EQ(dirty.left, 0);
    EXPECT_EQ(dirty.right, 50) << "the old place (0, 0) and the new one";
    manager->Compose();
    EXPECT_FALSE(manager->IsDirty());
    EXPECT_EQ(At(35, 45), RGB(255, 0, 0));
    EXPECT_EQ(At(5, 5), RGB(0, 0, 200)) << "where the box was first";
    EXPECT_EQ(At(150, 120), RGB(0, 255, 0)) << "outside the dirty rectangle nothing is touched";
    // A layer whose mask is empty composes opaque; one with a mask blends through it.
    CLayer* masked = manager->AddLayer(new CImageLayerContent(Solid(10, 10, RGB(255, 255, 255)), MaskOf(10, 10, 0)),
                                       nullptr, true);
    masked->SetPosition(100, 100);
    manager->Compose();
    EXPECT_EQ(At(105, 105), RGB(0, 0, 200)) << "mask 0 is transparent";
}

TEST_F(TheLayers, hitTestThroughTheMaskAboveTwentyFive)
{
    CLayer* lower = manager->AddLayer(new CImageLayerContent(Solid(40, 40, RGB(9, 9, 9)), CDIBPtr()), nullptr, true);
    struct Case
    {
        BYTE maskValue;
        bool hitsUpper;
    };
    // The values 25 and 26 sit on the two sides of the threshold, 0 and 255 at the ends. Each
    // upper layer is removed after its pass, so lower is again the next one down for the following
    // case.
    for (const Case c : {Case{25, false}, Case{26, true}, Case{0, false}, Case{255, true}})
    {
        CLayer* upper = manager->AddLayer(new CImageLayerContent(Solid(40, 40, RGB(1, 1, 1)), MaskOf(40, 40, c.maskValue)),
                                          nullptr, true);
        EXPECT_EQ(manager->HitTest(10, 10), c.hitsUpper ? upper : lower) << int(c.maskValue);
        upper->SetMaskHitTest(false);
        EXPECT_EQ(manager->HitTest(10, 10), upper) << "without mask testing the rectangle holds";
        manager->RemoveLayer(upper);
    }
    // The base was made unselectable in SetUp and is still found: HitTest does not look at that
    // setting.
    EXPECT_EQ(manager->HitTest(100, 100), base) << "hidden or not, the base is under everything";
    EXPECT_EQ(manager->HitTest(500, 500), nullptr);
}

TEST_F(TheLayers, flipTheDraggedHandleWhenTheRectangleTurnsOver)
{
    CLayerController& c = *manager->GetController();
    struct Case
    {
        int from;
        RECT turned; // left, top, right, bottom after the drag
        int to;
    };
    // Handles run 1 2 3 along the top, 4 and 5 at the left and right middle, 6 7 8 along the
    // bottom. In {20, 0, 10, 10} left exceeds right, so the sides swap and 1 becomes 3; in {0, 20,
    // 10, 10} top exceeds bottom and 1 becomes 6; with both turned 1 becomes 8.
    const Case cases[] = {
        {1, {20, 0, 10, 10}, 3}, {1, {20, 20, 10, 10}, 8}, {1, {0, 20, 10, 10}, 6}, {3, {20, 0, 10, 10}, 1},
        {3, {20, 20, 10, 10}, 6}, {3, {0, 20, 10, 10}, 8}, {6, {20, 0, 10, 10}, 8}, {6, {20, 20, 10, 10}, 3},
        {6, {0, 20, 10, 10}, 1}, {8, {20, 0, 10, 10}, 6}, {8, {20, 20, 10, 10}, 1}, {8, {0, 20, 10, 10}, 3},
        {2, {0, 20, 10, 10}, 7}, {7, {0, 20, 10, 10}, 2}, {4, {20, 0, 10, 10}, 5}, {5, {20, 0, 10, 10}, 4},
        {4, {0, 0, 10, 10}, 4}, // not turned: unchanged
    };
    for (const Case& k : cases)
    {
        c.handle = k.from;
        c.FlipHandle(k.turned.left, k.turned.top, k.turned.right, k.turned.bottom);
        EXPECT_EQ(c.handle, k.to) << k.from;
    }
}

TEST_F(TheLayers, dragTheLeftHandlePastTheRightEdgeIntoARightHandleWithAPositiveWidth)
{
    CRecorder recorder;
    CLayer* box = manager->AddLayer(new CImageLayerContent(Solid(40, 20, RGB(255, 0, 0)), CDIBPtr()), &recorder, true);
    box->SetFlags(kLayerResizable | kLayerMovable, kLayerResizable | kLayerMovable);
    box->SetPosition(50, 50);
    manager->GetController()->Select(box);
    manager->GetController()->UpdateHandles();
    // Handle 4 is the middle of the left edge.
    const POINT grab = Client(50, 60);
    EXPECT_EQ(view.HitHandle(grab.x, grab.y), 4);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, grab);
    EXPECT_EQ(manager->GetController()->GetHandle(), 4);
    Send(WM_MOUSEMOVE, MK_LBUTTON, Client(110, 60)); // 60 to the right: past the right edge at 90
    Send(WM_LBUTTONUP, 0, Client(110, 60));
    EXPECT_EQ(manager->GetController()->GetHandle(), 5);
    const RECT r = box->GetRect();
    EXPECT_GT(r.right - r.left, 0);
    // The box covered columns 50 to 90. Moving its left edge by 60 puts it at 110, beyond the
    // right edge, so the two change places and the result is 90 to 110, 20 wide.
    EXPECT_EQ(r.left, 90);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(recorder.heard.front(), "resize start");
    EXPECT_EQ(recorder.heard.back(), "resize end");
    EXPECT_EQ(At(100, 60), RGB(255, 0, 0)) << "composed after the step";
}

TEST_F(TheLayers, stopAResizeOnePixelBeyondTheBasePicture)
{
    CLayer* box = manager->AddLayer(new CImageLayerContent(Solid(20, 20, RGB(255, 0, 0)), CDIBPtr()), nullptr, true);
    box->SetPosition(170, 120);
    // From right 190 and bottom 140, adding 500 would leave the 200 x 150 picture far behind; the
    // edges stop at 201 and 151, one past its size.
    box->ResizeBy(0, 0, 500, 500);
    const RECT r = box->GetRect();
    EXPECT_EQ(r.right, 201);
    EXPECT_EQ(r.bottom, 151);
    // Positive amounts for the first two sides push left and top outwards, and these stop at 0
    // with no extra pixel.
    box->ResizeBy(500, 500, 0, 0);
    EXPECT_EQ(box->GetRect().left, 0);
    EXPECT_EQ(box->GetRect().top, 0);
}

TEST_F(TheLayers, selectOneLayerAtATimeAndLeaveTheSelectionOnAClickIntoEmptySpace)
{
    CRecorder recorder;
    CLayer* a = manager->AddLayer(new CImageLayerContent(Solid(20, 20, RGB(255, 0, 0)), CDIBPtr()), &recorder, true);
    CLayer* b = manager->AddLayer(new CImageLayerContent(Solid(20, 20, RGB(0, 255, 0)), CDIBPtr()), nullptr, true);
    a->SetPosition(10, 10);
    b->SetPosition(100, 10);
    a->SetFlags(kLayerMovable, kLayerMovable);
    manager->Compose();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Client(15, 15));
    Send(WM_LBUTTONUP, 0, Client(15, 15));
    EXPECT_TRUE(a->IsSelected());
    EXPECT_EQ(recorder.heard.back(), "move end") << "a plain click ends as a move";
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Client(105, 15));
    Send(WM_LBUTTONUP, 0, Client(105, 15));
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected()) << "selecting one deselects the others";
    base->SetSelectable(false);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Client(60, 100)); // only the base there
    Send(WM_LBUTTONUP, 0, Client(60, 100));
    EXPECT_TRUE(b->IsSelected()) << "empty space changes nothing";
    // Moving a movable layer by dragging it.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Client(15, 15));
    // The drag goes 10 right and 20 down, which takes the layer from (10, 10) to (20, 30) whatever
    // point of it was grabbed.
    Send(WM_MOUSEMOVE, MK_LBUTTON, Client(25, 35));
    Send(WM_LBUTTONUP, 0, Client(25, 35));
    EXPECT_EQ(a->GetPosition().x, 20);
    EXPECT_EQ(a->GetPosition().y, 30);
    EXPECT_EQ(At(22, 32), RGB(255, 0, 0));
    EXPECT_EQ(At(12, 12), RGB(0, 0, 200)) << "the place it left is recomposed";
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, Client(25, 35));
    // The handler gets layer coordinates: picture point (25, 35) less the position (20, 30) is (5,
    // 5).
    EXPECT_EQ(recorder.heard.back(), "double 5,5");
}

TEST_F(TheLayers, forgetTheRemovedCurrentLayerAndEmptyTheHandleFrame)
{
    CLayer* box = manager->AddLayer(new CImageLayerContent(Solid(20, 20, RGB(255, 0, 0)), CDIBPtr()), nullptr, true);
    box->SetFlags(kLayerResizable, kLayerResizable);
    manager->GetController()->Select(box);
    manager->GetController()->UpdateHandles();
    EXPECT_FALSE(IsRectEmpty(&static_cast<const RECT&>(view.GetHandleRect())));
    EXPECT_TRUE(view.AreHandlesShown());
    manager->RemoveLayer(box);
    EXPECT_EQ(manager->GetController()->GetCurrent(), nullptr);
    EXPECT_TRUE(IsRectEmpty(&static_cast<const RECT&>(view.GetHandleRect())));
}

TEST_F(TheLayers, resampleAPictureContentAndItsMaskToANewSize)
{
    CLayer* box =
        manager->AddLayer(new CImageLayerContent(Solid(40, 40, RGB(200, 100, 50)), MaskOf(40, 40, 200)), nullptr, true);
    // Doubles the width to 80 and keeps the height at 40. Picture and mask are each one flat
    // value, so resampling has to give that value back; the tolerance of 1 allows for rounding.
    box->SetRect(RECT{10, 10, 90, 50});
    EXPECT_EQ(box->GetImage()->GetWidth(), 80);
    EXPECT_EQ(box->GetImage()->GetBitCount(), 24);
    ASSERT_TRUE(box->HasMask());
    EXPECT_EQ(box->GetMask()->GetPixelFormat(), PF_GREY8) << "masks stay 8 bits";
    EXPECT_EQ(box->GetMask()->GetWidth(), 80);
    EXPECT_NEAR(box->GetMask()->GetScanLine(20)[40], 200, 1);
    EXPECT_NEAR(GetRValue(edittest::PixelOf(box->GetImage(), 40, 20)), 200, 1);
}

TEST_F(TheLayers, drawWithGdiIntoAClearedDibSectionContext)
{
    CDIBContext none(0, 10, false);
    EXPECT_EQ(none.GetDC(), nullptr);
    EXPECT_TRUE(none.GetImage().IsNull());
    for (bool grey : {false, true})
    {
        CDIBContext ctx(30, 20, grey);
        ASSERT_NE(ctx.GetDC(), nullptr);
        // Taken before anything is drawn: the image shares its pixels with the device context, so
        // the FillRect below shows up in it.
        CDIBPtr picture = ctx.GetImage();
        EXPECT_EQ(picture->GetBitCount(), grey ? 8 : 24);
        EXPECT_EQ(picture->GetScanLine(0)[0], 0) << "cleared to black";
        // FillRect leaves out the right and bottom edges, so columns 5 to 9 turn white: 6 is
        // inside, 12 outside.
        RECT r{5, 5, 10, 10};
        FillRect(ctx.GetDC(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        BYTE bgr[3];
        picture->GetPixelColor(6, 6, bgr);
        EXPECT_EQ(bgr[0], 255) << grey;
        picture->GetPixelColor(12, 6, bgr);
        EXPECT_EQ(bgr[0], 0) << grey;
    }
}
} // namespace
} // namespace layer_model_test
