/*
 * Checks the edit view, its tools and its tab pane by driving real windows with mouse and wheel
 * input and reading back scroll positions, counters and rendered pixels. The fixture builds one
 * scrollable view in a shown host; a recording tool and a counting view subclass stand in where a
 * test must know how often something was called. Input goes either through SendMessage, which
 * returns once the view has handled it, or through the simulated mouse, which needs PumpUntilIdle
 * before results are read. Two plain tests cover the tool base class without a window.
 */
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/EditViewTool.h"
#include "Products/Lumio/edit/view/LayerModel.h"

#include "EditFakes.h"
#include "EditTestSupport.h"

namespace edit_view_test {
namespace
{
// A tool that records what reaches it and answers as told.
class CRecordingTool : public CEditViewTool
{
public:
    int handled = 0; // what the button and move operations answer
    // Starts at the value the base class returns, so a test changes it just to state another mode.
    int pickMode = kToolEngaged;
    int wheels = 0, presses = 0, moves = 0, paints = 0, overlays = 0;
    CEditDIBView* view = nullptr;
    void SetView(CEditDIBView* v) override { view = v; }
    // The comma operator counts the call first and then returns handled: 0 lets the view go on
    // with its own panning, 1 ends the press here.
    int OnLButtonDown(UINT, int, int) override { return ++presses, handled; }
    int OnMouseMove(UINT, int, int) override { return ++moves, handled; }
    // Answers 1 whatever handled says, so a turn counts as consumed even in tests that leave
    // handled at 0.
    int OnMouseWheel(UINT, short, int, int) override { return ++wheels, 1; }
    int GetPickMode() override { return pickMode; }
    void DrawOverlay(CDC*) override { ++overlays; }
};

// Writes its calls as text into a log that several observers share, so one comparison checks both
// the order and the content of the notifications.
class CObserverLog : public IObserver
{
public:
    explicit CObserverLog(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
    void OnNotify(int code, void* data) override
    {
        // data must point to an int, since it is cast without a check. Code 4 with a value of 7
        // sent to the observer "first" gives "first 4 7".
        log.push_back(std::string(name) + " " + std::to_string(code) + " " + std::to_string(*static_cast<int*>(data)));
    }
    // A reference, so the vector must outlive the observer.
    std::vector<std::string>& log;
    // The pointer is kept without copying the text; string literals live long enough.
    const char* name;
};

// A view that counts its scrolls.
class CCountingView : public CEditDIBView
{
public:
    int scrolls = 0;
    using CEditDIBView::ScrollBy;
    // Counts, then lets the base do the scrolling. This override alone would hide the base's other
    // overloads, so the using declaration above is needed for calls such as ScrollBy(10, 0,
    // FALSE).
    void ScrollBy(int dx, int dy) override
    {
        ++scrolls;
        CEditDIBView::ScrollBy(dx, dy);
    }
};

// Neighbouring pixels differ, so a picture drawn one pixel off shows up in a comparison. Blue
// follows x, green y and red their sum, each wrapped at 256: the pixel at (300, 10) gets blue 44,
// green 10 and red 54.
CDIBPtr Gradient(int w, int h)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(w, h, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->SetPixel24(x, y, static_cast<DWORD>((x % 256) | ((y % 256) << 8) | (((x + y) % 256) << 16)));
    return p;
}

TEST(TheToolBase, fallsThroughEverywhereWhenItOverridesNothing)
{
    CEditViewTool plain;
    EXPECT_EQ(plain.OnLButtonDown(MK_LBUTTON, 1, 1), 0);
    EXPECT_EQ(plain.OnMouseMove(0, 1, 1), 0);
    EXPECT_EQ(plain.OnMouseWheel(0, 120, 1, 1), 0);
    EXPECT_EQ(plain.OnPaint(), 0);
    EXPECT_EQ(plain.OnSetCursor(nullptr, 0, 0), 0);
    EXPECT_EQ(plain.GetPickMode(), kToolEngaged);
    EXPECT_EQ(plain.GetSampleMode(), kSample8Bit);
    EXPECT_EQ(plain.ownerTag, 0);
}

TEST(TheToolBase, notifiesObserversInAttachOrderAndNobodyWithoutThem)
{
    std::vector<std::string> log;
    CEditViewTool tool;
    int value = 7;
    // With no observer attached this must simply return.
    tool.Notify(3, &value);
    EXPECT_TRUE(log.empty());
    CObserverLog first(log, "first"), second(log, "second");
    tool.Attach(&first);
    tool.Attach(&second);
    // Attaching the same observer again is not filtered out: it gets a second call, in the place
    // of its second attachment.
    tool.Attach(&first);
    tool.Notify(4, &value);
    EXPECT_EQ(log, (std::vector<std::string>{"first 4 7", "second 4 7", "first 4 7"}));
}

class AnEditView : public edittest::EditUiTest
{
protected:
    void SetUp() override
    {
        // Comes first because it creates the host that the children below need as their parent.
        EditUiTest::SetUp();
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &host, 100));
        edit.CreateEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, RECT{0, 210, 200, 230}, &host, 101);
        // Twice the view's 300 x 200 in both directions, which leaves room to scroll.
        view.ReplaceImage(Gradient(600, 400), true);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The tool is declared after the view and so is destroyed before it; detaching it first
        // keeps the view from holding a dead pointer. The child windows then go before the base
        // class destroys their host.
        view.SetTool(nullptr);
        view.DestroyWindow();
        other.DestroyWindow();
        edit.DestroyWindow();
        EditUiTest::TearDown();
    }
    // Wide enough for a second view that ends at x = 610, and high enough for the edit box that
    // ends at y = 230.
    int HostWidth() const override { return 640; }
    int HostHeight() const override { return 240; }

    CCountingView view;
    CCountingView other;
    CWnd edit;
    CRecordingTool tool;
};

TEST_F(AnEditView, givesTheToolEveryPressFirstAndStopsWhenItHandlesIt)
{
    view.SetTool(&tool);
    EXPECT_EQ(tool.view, &view);
    tool.handled = 1;
    const POINT before = view.GetScrollPosition();
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 60));
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 60));
    EXPECT_EQ(tool.presses, 1);
    EXPECT_FALSE(view.IsPanning());
    EXPECT_EQ(view.GetScrollPosition().x, before.x) << "no panning";
    // Not handled: the layer view pans.
    tool.handled = 0;
    // The drag goes from (100, 100) to (60, 70). Pulling the picture left and up raises the scroll
    // position by the distance moved, 40 and 30.
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 70));
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 70));
    EXPECT_EQ(view.GetScrollPosition().x, before.x + 40);
    EXPECT_EQ(view.GetScrollPosition().y, before.y + 30);
}

TEST_F(AnEditView, bringsAWheelTurnToTheToolOnceWhileAnEditBoxHasTheFocus)
{
    view.SetTool(&tool);
    // Must be set before the mouse moves in, because entering the view is what installs the hook.
    view.SetWheelHook(TRUE);
    const POINT over = win::test::ScreenPoint(view.m_hWnd, 150, 100);
    win::test::MouseMove(over);
    win::test::PumpUntilIdle();
    ASSERT_EQ(CEditDIBView::HookedView(), &view) << "entering installs the hook";
    ::SetFocus(edit.m_hWnd);
    win::test::PumpUntilIdle();
    ASSERT_EQ(::GetFocus(), edit.m_hWnd);
    win::test::Wheel(over, 120);
    win::test::PumpUntilIdle();
    // Exactly one: the turn must not arrive both through the hook and as a window message.
    EXPECT_EQ(tool.wheels, 1);
    // Leaving removes the hook; the view's own window message then reaches it once too.
    view.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(CEditDIBView::HookedView(), nullptr);
    // The high word holds the turn, 120 being one notch, and the position is in screen
    // coordinates, as WM_MOUSEWHEEL has it.
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(over.x, over.y));
    EXPECT_EQ(tool.wheels, 2);
}

TEST_F(AnEditView, scrollsItsLinkedViewOnceAndNeverBack)
{
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, RECT{310, 0, 610, 200}, &host, 102));
    other.ReplaceImage(Gradient(600, 400), true);
    win::test::PumpUntilIdle();
    view.SetLinkedView(&other);
    other.SetLinkedView(&view);
    // Cleared after creation and linking, so that just the calls below are counted.
    view.scrolls = other.scrolls = 0;
    const POINT before = other.GetScrollPosition();
    // The two views are linked to each other, so without a stop the scroll would bounce between
    // them; one count on either side shows that it does not.
    view.ScrollBy(10, 5);
    EXPECT_EQ(view.scrolls, 1);
    EXPECT_EQ(other.scrolls, 1);
    EXPECT_EQ(other.GetScrollPosition().x, before.x + 10);
    EXPECT_EQ(other.GetLinkedView(), &view) << "the link is back after the call";
    view.ScrollBy(10, 0, FALSE);
    EXPECT_EQ(other.scrolls, 1) << "without syncing the partner stays";
}

TEST_F(AnEditView, paintsTheEditImageFromTheFirstVisibleColumnAndGivesPaintingBackWhenEmpty)
{
    // A rendered picture that starts at the first visible pixel at 1:1.
    const POINT s = view.GetScrollPosition();
    // The same pattern that SetUp gave the view, so a part cut out at the scroll position must
    // match what the view draws by itself.
    CDIBPtr rendered = Gradient(600, 400);
    CDIBFactoryLock factory;
    CDIBPtr part = factory->GetDIB(300, 200, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
        {
            const COLORREF c = edittest::PixelOf(rendered, x + s.x, y + s.y);
            // COLORREF keeps red in its low byte while SetPixel24 takes blue there, so the
            // channels are repacked.
            part->SetPixel24(x, y, GetBValue(c) | (GetGValue(c) << 8) | (GetRValue(c) << 16));
        }
    view.SetTool(&tool);
    EXPECT_EQ(view.SetImage(part, 0, 0, 1), 1);
    EXPECT_TRUE(view.HasImage());
    win::test::PumpUntilIdle();
    const win::test::Image withEdit = edittest::RenderClient(view.m_hWnd);
    EXPECT_GT(tool.overlays, 0) << "the tool draws its overlay over the edit image";
    // An empty picture ends the edit image, and the layer view paints its own again.
    view.SetImage(CDIBPtr(), 0, 0, 0);
    win::test::PumpUntilIdle();
    const win::test::Image own = edittest::RenderClient(view.m_hWnd);
    int differ = 0;
    for (size_t i = 0; i < own.argb.size(); ++i)
        differ += own.argb[i] != withEdit.argb[i];
    EXPECT_EQ(differ, 0) << "the rendered part and the layer view's own picture look the same";
    EXPECT_FALSE(view.HasImage());
}

// Previews one after another: each shows whole where the last one was, the
// background beside it as it was; a preview of another size, or one with a
// message over the view, shows with the view painted anew.
TEST_F(AnEditView, showsEachPreviewWholeAndTheViewAnewWhenTheLayoutChanges)
{
    const auto solid = [](int w, int h, COLORREF c) {
        CDIBFactoryLock factory;
        CDIBPtr p = factory->GetDIB(w, h, 24, 0, nullptr, nullptr, FALSE);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p->SetPixel24(x, y, GetBValue(c) | (GetGValue(c) << 8) | (GetRValue(c) << 16));
        return p;
    };
    // Sets the preview, lets the painting finish and returns the rendered client area; without the
    // pump the render could come before the paint.
    const auto shown = [&](const CDIBPtr& picture, int w, int h) {
        view.SetImage(picture, w, h, 1);
        win::test::PumpUntilIdle();
        return edittest::RenderClient(view.m_hWnd);
    };
    const auto count = [](const win::test::Image& image, COLORREF c) {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                n += image.At(x, y) == c;
        return n;
    };
    const COLORREF red = RGB(250, 20, 20), blue = RGB(20, 20, 250), green = RGB(20, 250, 20);
    const win::test::Image first = shown(solid(120, 80, red), 120, 80);
    // Measured from the render, so later checks compare like with like. The assertion after it
    // matters: with an area of 0 the comparisons would pass without a preview on screen.
    const int area = count(first, red);
    ASSERT_GT(area, 0);
    const win::test::Image second = shown(solid(120, 80, blue), 120, 80);
    EXPECT_EQ(count(second, red), 0) << "nothing of the last preview left";
    EXPECT_EQ(count(second, blue), area);
    int changedBeside = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x)
            changedBeside += first.At(x, y) != red && second.At(x, y) != first.At(x, y);
    EXPECT_EQ(changedBeside, 0) << "the background beside it as it was";
    const win::test::Image smaller = shown(solid(60, 40, green), 60, 40);
    EXPECT_EQ(count(smaller, blue), 0) << "the larger preview's place painted anew";
    EXPECT_GT(count(smaller, green), 0);
    EXPECT_LT(count(smaller, green), area);
    // A message over the view shows with the next preview, and goes with it.
    view.SetCaption(u"A message over the view");
    view.ShowCaption(TRUE);
    // Same size and colour as the preview before, so a differing pixel can come from the message
    // alone.
    const win::test::Image captioned = shown(solid(60, 40, green), 60, 40);
    int differ = 0;
    for (size_t i = 0; i < captioned.argb.size(); ++i)
        differ += captioned.argb[i] != smaller.argb[i];
    EXPECT_GT(differ, 0) << "the message drawn";
    view.ShowCaption(FALSE);
    const win::test::Image plain = shown(solid(60, 40, green), 60, 40);
    EXPECT_TRUE(plain.argb == smaller.argb) << "the message gone";
}

TEST_F(AnEditView, swapsToTheMainViewForADevelopPanAndBack)
{
    // Declared before the pane, so both outlive it; the pane and its views are handed their
    // addresses.
    edittest::FakeHost fakeHost;
    edittest::FakeEngine engine;
    engine.host = &fakeHost;
    engine.develop = TRUE;
    // The pane covers the same part of the host, so the fixture's own windows are hidden to leave
    // it the screen and the mouse.
    view.ShowWindow(SW_HIDE);
    edit.ShowWindow(SW_HIDE);
    CViewTabManager pane;
    ASSERT_TRUE(pane.Create(&host, RECT{0, 0, 600, 230}));
    pane.CreateChildren();
    pane.SetHost(&fakeHost);
    fakeHost.pane = &pane;
    CDIBPtr picture = Gradient(1200, 900);
    // Both views get the same picture, so a scroll position reached in one fits the other.
    for (CEditDIBView* v : {pane.GetPreviewView(), pane.GetMainView()})
    {
        v->ReplaceImage(picture, true);
        v->SetEditMgr(&engine);
    }
    pane.SelectTab(CViewTabManager::PreviewTabIndex(), TRUE);
    win::test::PumpUntilIdle();
    CEditDIBView* preview = pane.GetPreviewView();
    ASSERT_TRUE(preview->CanScroll());
    const POINT before = preview->GetScrollPosition();
    win::test::MouseDown(win::test::ScreenPoint(preview->m_hWnd, 200, 100));
    win::test::PumpUntilIdle();
    EXPECT_EQ(pane.GetCurrentView(), pane.GetMainView());
    EXPECT_TRUE(pane.GetMainView()->IsNavigating());
    // From (200, 100) to (150, 80), which is the 50 and 20 expected of the preview's scroll
    // position after release. The points are still taken from the preview's window, though the
    // main view is the current one by now.
    win::test::MouseMove(win::test::ScreenPoint(preview->m_hWnd, 150, 80));
    win::test::PumpUntilIdle();
    win::test::MouseUp(win::test::ScreenPoint(preview->m_hWnd, 150, 80));
    win::test::PumpUntilIdle();
    EXPECT_EQ(pane.GetCurrentView(), preview) << "the preview comes back";
    EXPECT_FALSE(pane.GetMainView()->IsNavigating());
    EXPECT_EQ(preview->GetScrollPosition().x, before.x + 50) << "with the new scroll position";
    EXPECT_EQ(preview->GetScrollPosition().y, before.y + 20);
    // A tool that is engaged keeps the press; a picture that fits gives no swap.
    preview->SetTool(&tool);
    tool.pickMode = kToolEngaged;
    tool.handled = 1;
    preview->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    preview->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_EQ(pane.GetCurrentView(), preview);
    // The tool belongs to the fixture and the preview to the local pane, so they are parted before
    // the pane's window goes.
    preview->SetTool(nullptr);
    pane.DestroyWindow();
}
} // namespace
} // namespace edit_view_test
