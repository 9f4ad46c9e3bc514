/*
 * Drives the viewer pane as a real window between a fake host and a fake engine, and checks what
 * it shows and whom it tells. Three logs carry the evidence: calls made to the host, renders asked
 * of the engine, and messages posted to the parent window. Tests clear a log just before the step
 * they examine, because setting up a picture or a tab also writes to it. Posted messages and
 * timers take effect only when the message queue is pumped. The tab indexes outlive a single pane,
 * so the fixture restores them after each test.
 */
#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "EditFakes.h"
#include "EditTestSupport.h"

namespace view_tab_manager_test {
namespace
{
// Makes a flat grey 24-bit picture. Setting every byte of the image to one level fills the three
// channels alike and covers row padding too. The factory lock is held until the function returns.
CDIBPtr Picture(int w, int h, BYTE level = 120)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(w, h, 24, 0, nullptr, nullptr, FALSE);
    std::memset(p->GetBits(), level, p->GetImageSize());
    return p;
}

std::u16string TextOf(CWnd& w)
{
    CString t;
    w.GetWindowText(t);
    return std::u16string(t.GetString());
}

class TheViewerPane : public edittest::EditUiTest
{
protected:
    // The pane needs its window before its children, and the views need the engine before the
    // first tab is selected. Selecting the main tab with force gives each test the same start, and
    // the host's log is cleared last so that it holds nothing from this preparation.
    void SetUp() override
    {
        EditUiTest::SetUp();
        // Names the message whose arrivals the tests count in host.posted.
        host.watched = {kPaneZoomChanged};
        ASSERT_TRUE(pane.Create(&host, RECT{0, 0, PaneWidth(), PaneHeight()}));
        pane.CreateChildren();
        pane.SetOwnerWindow(host.m_hWnd);
        pane.SetHost(&fakeHost);
        fakeHost.pane = &pane;
        engine.host = &fakeHost;
        for (CEditDIBView* v : {pane.GetPreviewView(), pane.GetMainView(), pane.GetCompareView()})
            v->SetEditMgr(&engine);
        pane.SelectTab(CViewTabManager::MainTabIndex(), TRUE);
        win::test::PumpUntilIdle();
        fakeHost.calls.clear();
    }
    void TearDown() override
    {
        // Done while the window still exists, because showing the tab also puts its item back into
        // the tab control.
        pane.ShowCompareTab(TRUE); // the indexes are the process's
        pane.DestroyWindow();
        EditUiTest::TearDown();
    }
    virtual int PaneWidth() const { return 800; }
    virtual int PaneHeight() const { return 500; }
    int HostWidth() const override { return 820; }
    int HostHeight() const override { return 520; }
    void Zoom(int* num, int* den) { pane.GetCurrentView()->GetZoom(num, den); }

    CViewTabManager pane;
    edittest::FakeHost fakeHost;
    edittest::FakeEngine engine;
};

TEST_F(TheViewerPane, showsOneViewPerTabAndTellsTheHost)
{
    struct Case
    {
        int tab;
        CEditDIBView* view;
        int kind;
    };
    // The setup leaves the main tab shown, so starting with the compare tab makes each of the
    // three cases a real change. The order also ends on the main tab, which the checks after the
    // loop rely on.
    const Case cases[] = {{CViewTabManager::CompareTabIndex(), pane.GetCompareView(), kViewKindCompare},
                          {CViewTabManager::PreviewTabIndex(), pane.GetPreviewView(), kViewKindPreview},
                          {CViewTabManager::MainTabIndex(), pane.GetMainView(), kViewKindMain}};
    for (const Case& c : cases)
    {
        pane.SelectTab(c.tab, FALSE);
        EXPECT_EQ(pane.GetCurrentView(), c.view) << c.tab;
        EXPECT_TRUE(c.view->IsWindowVisible()) << c.tab;
        EXPECT_EQ(fakeHost.lastTabShown, c.kind);
        for (CEditDIBView* other : {pane.GetPreviewView(), pane.GetMainView(), pane.GetCompareView()})
            if (other != c.view)
                EXPECT_FALSE(other->IsWindowVisible());
    }
    // The tab already shown: nothing without force; forced it calls the host again.
    fakeHost.calls.clear();
    pane.SelectTab(CViewTabManager::MainTabIndex(), FALSE);
    EXPECT_TRUE(fakeHost.calls.empty());
    pane.SelectTab(CViewTabManager::MainTabIndex(), TRUE);
    EXPECT_EQ(fakeHost.Count("shown 1"), 1);
    // A forced selection of the tab already shown reports the same tab as both the old and the new
    // one.
    EXPECT_EQ(fakeHost.Count("changing 1>1"), 1);
    // An index that names no tab changes no view and reports -1.
    pane.SelectTab(7, TRUE);
    // The view shown before stays current, although the host is told that no kind of view is
    // shown.
    EXPECT_EQ(pane.GetCurrentView(), pane.GetMainView());
    EXPECT_EQ(fakeHost.lastTabShown, kViewKindNone);
}

TEST_F(TheViewerPane, keepsZoomAndScrollAcrossTabs)
{
    // The three views get pictures of equal size, so a scroll position valid in one is valid in
    // the others.
    for (CEditDIBView* v : {pane.GetPreviewView(), pane.GetMainView(), pane.GetCompareView()})
        v->ReplaceImage(Picture(2000, 1500), true);
    win::test::PumpUntilIdle();
    pane.GetMainView()->SetZoom(2, 1, false);
    pane.GetMainView()->ScrollBy(100, 50, FALSE);
    // The position is read back instead of assumed to be (100, 50), so the test does not depend on
    // how the view limits or rounds the scroll.
    const POINT at = pane.GetMainView()->GetScrollPosition();
    pane.SelectTab(CViewTabManager::CompareTabIndex(), FALSE);
    int num = 0, den = 0;
    pane.GetCompareView()->GetZoom(&num, &den);
    EXPECT_EQ(num, 2);
    EXPECT_EQ(pane.GetCompareView()->GetScrollPosition().x, at.x);
    EXPECT_EQ(pane.GetCompareView()->GetScrollPosition().y, at.y);
}

TEST_F(TheViewerPane, pressesTheModeButtonLookByTabAndEditMode)
{
    struct Case
    {
        BOOL editMode;
        int tab;
        int pressed;
    };
    // The button looks pressed on the compare tab in both modes and on the main tab only in edit
    // mode; on the preview tab it is never pressed.
    const Case cases[] = {
        {FALSE, CViewTabManager::CompareTabIndex(), 1}, {FALSE, CViewTabManager::MainTabIndex(), 0},
        {FALSE, CViewTabManager::PreviewTabIndex(), 0}, {TRUE, CViewTabManager::CompareTabIndex(), 1},
        {TRUE, CViewTabManager::MainTabIndex(), 1},     {TRUE, CViewTabManager::PreviewTabIndex(), 0},
    };
    for (const Case& c : cases)
    {
        pane.SetEditModeActive(c.editMode);
        // Selecting with force makes the pane work out the button's look even if the tab is
        // already the current one.
        pane.SelectTab(c.tab, TRUE);
        EXPECT_EQ(pane.GetModeButton().GetCheck(), c.pressed) << c.editMode << " " << c.tab;
    }
    // Clicking only asks the host.
    fakeHost.calls.clear();
    // The message carries the control's id and its new state: 1 asks for the comparison and 0 for
    // the plain view. The third message names another control and must add no call, which is why
    // the whole log is compared.
    pane.SendMessage(kModeButtonClicked, kPaneModeButton, 1);
    pane.SendMessage(kModeButtonClicked, kPaneModeButton, 0);
    pane.SendMessage(kModeButtonClicked, kPaneFit, 1);
    EXPECT_EQ(fakeHost.calls, (std::vector<std::string>{"compare", "view"}));
}

TEST_F(TheViewerPane, renumbersTheTabsWithoutTheCompareTab)
{
    EXPECT_EQ(TextOf(pane.GetModeButton()), u"Show Original / Edited") << "three tabs";
    pane.ShowCompareTab(FALSE);
    // A hidden compare tab has the index -1 and the others move down by one, so an index stored
    // earlier may name a different tab afterwards. Callers should ask for it each time.
    EXPECT_EQ(CViewTabManager::CompareTabIndex(), -1);
    EXPECT_EQ(CViewTabManager::MainTabIndex(), 0);
    EXPECT_EQ(CViewTabManager::PreviewTabIndex(), 1);
    EXPECT_EQ(pane.GetTabs().GetItemCount(), 2);
    EXPECT_EQ(TextOf(pane.GetModeButton()), u"Show Original") << "two tabs";
    // The same number now leads to another view: 0 is the main view here and the compare view
    // again once the third tab is back.
    pane.SelectTab(0, TRUE);
    EXPECT_EQ(pane.GetCurrentView(), pane.GetMainView());
    pane.SelectTab(1, TRUE);
    EXPECT_EQ(pane.GetCurrentView(), pane.GetPreviewView());
    pane.ShowCompareTab(TRUE);
    EXPECT_EQ(CViewTabManager::CompareTabIndex(), 0);
    EXPECT_EQ(pane.GetTabs().GetItemCount(), 3);
    pane.SelectTab(0, TRUE);
    EXPECT_EQ(pane.GetCurrentView(), pane.GetCompareView());
    pane.SetModeButtonVariant(TRUE);
    EXPECT_EQ(TextOf(pane.GetModeButton()), u"Compare");
    pane.SetModeButtonVariant(FALSE);
}

TEST_F(TheViewerPane, labelsItsTabsWithTheirDetails)
{
    // Reads the text back from the tab control itself, so the labels are checked as the user sees
    // them.
    auto label = [&](int index) {
        WCHAR buffer[128] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 128;
        pane.GetTabs().GetItem(index, &item);
        return std::u16string(buffer);
    };
    pane.SetCompareTabLabel(u"IMG_1.JPG");
    pane.SetMainTabLabel(u"Crop", FALSE);
    pane.SetPreviewTabLabel(u"Sharpen");
    EXPECT_EQ(label(CViewTabManager::CompareTabIndex()), u"Original (After IMG_1.JPG)");
    EXPECT_EQ(label(CViewTabManager::MainTabIndex()), u"Edited (After: Crop)");
    EXPECT_EQ(label(CViewTabManager::PreviewTabIndex()), u"Preview: Sharpen");
    // An empty detail removes the brackets as well and does not leave an empty pair behind.
    pane.SetMainTabLabel(u"", FALSE);
    EXPECT_EQ(label(CViewTabManager::MainTabIndex()), u"Edited");
    // With the flag set no detail text is needed: a null label is accepted and the fixed word
    // appears instead.
    pane.SetMainTabLabel(nullptr, TRUE);
    EXPECT_EQ(label(CViewTabManager::MainTabIndex()), u"Edited (develop)");
}

TEST_F(TheViewerPane, fitsByWidthHeightOrWholeWithoutEnlarging)
{
    CEditDIBView& view = *pane.GetMainView();
    RECT client{};
    // The scale is the picture's width over that of the full-size original. The last case has
    // scale 0.5, so its 1000 pixels stand for 1000 / 0.5 = 2000.
    struct Case
    {
        int w, h, kind;
        BOOL enlarge;
        double scale;
    };
    const Case cases[] = {
        {1000, 500, kFitWhole, FALSE, 1.0},  {1000, 500, kFitWidth, FALSE, 1.0}, {1000, 500, kFitHeight, FALSE, 1.0},
        {300, 200, kFitWhole, FALSE, 1.0},   {300, 200, kFitWhole, TRUE, 1.0},   {1000, 500, kFitWhole, FALSE, 0.5},
    };
    for (const Case& c : cases)
    {
        pane.SetMainImage(Picture(c.w, c.h), c.scale == 1.0 ? 0 : static_cast<int>(c.w / c.scale));
        win::test::PumpUntilIdle();
        view.GetClientRect(&client);
        // The expected zoom is worked out here separately. Five pixels are kept free in each
        // direction, and a scroll bar showing at the moment is added back, since the fit starts
        // from the area without bars.
        double aw = client.right - 5, ah = client.bottom - 5;
        if (view.GetStyle() & WS_VSCROLL)
            aw += GetSystemMetrics(SM_CXVSCROLL);
        if (view.GetStyle() & WS_HSCROLL)
            ah += GetSystemMetrics(SM_CYHSCROLL);
        const double fx = aw / c.w, fy = ah / c.h;
        double z = c.kind == kFitWidth ? fx : c.kind == kFitHeight ? fy : std::min(fx, fy);
        // From here z is in units of the full-size picture. A proxy of scale 0.5 that needs 0.8 to
        // fill the pane has z = 0.4.
        z *= c.scale;
        const bool fits = fx * c.scale > 1 && fy * c.scale > 1;
        // Unless enlarging is allowed, a picture that has room in both directions stops at 100 %
        // of its full size.
        if (!c.enlarge && fits)
            z = 1;
        // Fitting by height can leave the picture wider than the pane. That brings up a horizontal
        // scroll bar, so the height is fitted again to what remains above it.
        if (c.kind == kFitHeight && !fits && c.w * z > aw)
            z = c.scale * (ah - GetSystemMetrics(SM_CYHSCROLL)) / c.h;
        int before = 0, beforeDen = 0;
        view.GetZoom(&before, &beforeDen);
        // Setting the picture above may already have changed the zoom, so both logs are emptied to
        // count only what the fit causes.
        host.posted.clear();
        fakeHost.calls.clear();
        pane.FitZoom(c.kind, c.enlarge);
        win::test::PumpUntilIdle();
        int num = 0, den = 0;
        view.GetZoom(&num, &den);
        EXPECT_EQ(den, 10000) << c.w << " kind " << c.kind;
        // The view's zoom is relative to the proxy, so the full-size value is divided by the scale
        // after being cut to a whole number: z = 0.4 gives 4000 / 0.5 = 8000, over 10000.
        EXPECT_EQ(num, static_cast<int>(static_cast<int>(z * 10000) / c.scale)) << c.w << " kind " << c.kind;
        EXPECT_EQ(fakeHost.Count("fitted"), 1);
        // The slider moves in steps and cannot show every percentage, hence a tolerance of 2
        // points or 3 %, whichever is larger.
        EXPECT_NEAR(pane.SliderPercent(), z * 100, std::max(2.0, z * 100 * 0.03)) << "the slider follows";
        const bool changed = num != before || den != beforeDen;
        // The parent hears of a real change only; a fit that lands on the zoom already in use
        // posts nothing.
        EXPECT_EQ(host.Count(kPaneZoomChanged), changed ? 1 : 0) << "1214 after each change";
    }
    // The 300 x 200 picture fits at 100 % without enlarging.
    pane.SetMainImage(Picture(300, 200), 0);
    pane.FitZoom(kFitWhole, FALSE);
    EXPECT_EQ(pane.GetZoomPercent(), 100);
    // A picture of no size does nothing.
    pane.SetMainImage(CDIBPtr(), 0);
    host.posted.clear();
    pane.FitZoom(kFitWhole, FALSE);
    EXPECT_EQ(host.Count(kPaneZoomChanged), 0);
}

TEST_F(TheViewerPane, takesActualSizeInFullSizeUnitsOfAQuarterProxy)
{
    pane.SetMainImage(Picture(500, 400), 2000); // imageScale 0.25
    EXPECT_DOUBLE_EQ(pane.GetImageScale(), 0.25);
    win::test::PumpUntilIdle();
    host.posted.clear();
    pane.SendMessage(WM_COMMAND, MAKEWPARAM(kPaneActualSize, BN_CLICKED), 0);
    win::test::PumpUntilIdle();
    int num = 0, den = 0;
    Zoom(&num, &den);
    // The quarter proxy has to be enlarged four times to show the full picture's actual size: 100
    // / 0.25 = 400 over 100. The slider still reads 100, as it counts in full-size units.
    EXPECT_EQ(num, 400);
    EXPECT_EQ(den, 100);
    EXPECT_EQ(pane.SliderPercent(), 100);
    EXPECT_EQ(host.Count(kPaneZoomChanged), 1);
    // SetZoom in full-size units: 50 % of the full picture is 200 : 100 of the proxy.
    pane.SetZoom(50, 100, FALSE, FALSE, FALSE);
    Zoom(&num, &den);
    EXPECT_EQ(num, 200);
    // Zoom controls off: SetZoom does nothing unless forced.
    pane.ShowZoomControls(FALSE);
    EXPECT_FALSE(pane.AreZoomControlsVisible());
    pane.SetZoom(100, 100, FALSE, FALSE, FALSE);
    Zoom(&num, &den);
    EXPECT_EQ(num, 200);
    // The last argument is the force flag, and it is the only difference from the call that was
    // ignored just above.
    pane.SetZoom(100, 100, FALSE, FALSE, TRUE);
    Zoom(&num, &den);
    EXPECT_EQ(num, 400);
    pane.ShowZoomControls(TRUE);
    EXPECT_TRUE(pane.AreZoomControlsVisible());
}

TEST_F(TheViewerPane, defersThePreviewRenderUntilASecondAfterTheLastSliderMove)
{
    // Under the test clock time moves only through AdvanceClock, so the one-second wait is exact
    // and needs no sleeping.
    win::test::UseTestClock();
    for (CEditDIBView* v : {pane.GetPreviewView(), pane.GetMainView()})
        v->ReplaceImage(Picture(1600, 1200), true);
    pane.SelectTab(CViewTabManager::PreviewTabIndex(), TRUE);
    win::test::PumpUntilIdle();
    engine.renders.clear();
    host.posted.clear();
    CZoomSlider& slider = pane.GetZoomSlider();
    for (int percent : {60, 80, 120})
    {
        // Placing the thumb from code is followed by sending the slider's message by hand, which
        // is what makes the pane react.
        slider.SetPos(slider.PositionFromZoom(percent));
        pane.SendMessage(kSliderMoved, reinterpret_cast<WPARAM>(slider.m_hWnd), 0);
        win::test::PumpUntilIdle();
        EXPECT_TRUE(engine.renders.empty()) << "no render while zooming";
        EXPECT_EQ(pane.GetCurrentView(), pane.GetMainView()) << "the main view stands in";
        // Each move is followed by 600 ms, less than the wait. By the end of the loop 1800 ms have
        // passed since the first move, so a wait that did not restart would have rendered by now.
        win::test::AdvanceClock(600);
        win::test::PumpUntilIdle();
    }
    EXPECT_TRUE(engine.renders.empty()) << "each move restarts the wait";
    EXPECT_TRUE(engine.suspended);
    // Together with the 600 ms after the last move this makes 1000 ms, just enough for the wait to
    // run out.
    win::test::AdvanceClock(400);
    win::test::PumpUntilIdle();
    EXPECT_EQ(engine.renders, (std::vector<std::string>{"render 1001"})) << "one render, without the cache check";
    EXPECT_FALSE(engine.suspended);
    EXPECT_EQ(host.Count(kPaneZoomChanged), 3) << "1214 after each zoom change";
    EXPECT_TRUE(fakeHost.userZoomed);
    // With the selection-info flag the render comes at once.
    engine.selectionInfo = TRUE;
    // The preview tab is selected again so that the second part starts from it, and the renders
    // this causes are cleared before the slider moves.
    pane.SelectTab(CViewTabManager::PreviewTabIndex(), TRUE);
    win::test::PumpUntilIdle();
    engine.renders.clear();
    slider.SetPos(slider.PositionFromZoom(40));
    pane.SendMessage(kSliderMoved, reinterpret_cast<WPARAM>(slider.m_hWnd), 0);
    // Checked before the queue is pumped or the clock moved, so the render must have happened
    // while the message was being handled.
    ASSERT_FALSE(engine.renders.empty());
    EXPECT_EQ(engine.renders.back(), "render 1110") << "rendered at once";
    EXPECT_EQ(std::count(engine.renders.begin(), engine.renders.end(), "render 1110"), 1);
}

TEST_F(TheViewerPane, routesItsCommandsToTheHost)
{
    struct Case
    {
        UINT id;
        const char* call;
    };
    const Case cases[] = {{kPaneInvertSelection, "invert"}, {kPaneSelections, "selections"},
                          {kPaneFullScreen, "full screen"}, {kPaneNextImage, "next"},
                          {kPanePreviousImage, "previous"}, {kPaneSelectionOutline, "outline on"},
                          {kPaneUseSelection, "use on"}};
    for (const Case& c : cases)
    {
        // Clearing for each command makes sure a call cannot be left over from the one before.
        fakeHost.calls.clear();
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), 0);
        EXPECT_EQ(fakeHost.Count(c.call), 1) << c.call;
    }
    fakeHost.calls.clear();
    pane.SendMessage(WM_COMMAND, MAKEWPARAM(kPaneHistogram, BN_CLICKED), 0);
    // The whole log is compared because the order matters: both pictures reach the histogram
    // before it is told to repaint.
    EXPECT_EQ(fakeHost.calls,
              (std::vector<std::string>{"histogram", "histogram image 0", "histogram image 1", "repaint histogram"}));
    // The fake host still exists and keeps its log, so an empty log shows that the pane has let go
    // of it.
    pane.SetHost(nullptr);
    fakeHost.calls.clear();
    pane.SendMessage(WM_COMMAND, MAKEWPARAM(kPaneInvertSelection, BN_CLICKED), 0);
    EXPECT_TRUE(fakeHost.calls.empty()) << "ignored without a host";
}

TEST_F(TheViewerPane, swapsTheStripSlidersToTheirNarrowLooksWhenTheSlackRunsOut)
{
    // Each strip slider exists twice, as a wide and a narrow window, and the flag passed to the
    // getter picks the narrow one. Only one of the pair is visible at a time.
    pane.ShowToolStrip(TRUE);
    pane.ShowStripOptions(TRUE);
    RECT r{0, 0, 800, 500};
    pane.Layout(r);
    EXPECT_EQ(pane.GetMetrics().wide, 1);
    EXPECT_TRUE(pane.GetOpacitySlider(false)->IsWindowVisible());
    EXPECT_FALSE(pane.GetOpacitySlider(true)->IsWindowVisible());
    pane.MoveWindow(0, 0, 420, 500);
    win::test::PumpUntilIdle();
    EXPECT_EQ(pane.GetMetrics().wide, 0);
    EXPECT_FALSE(pane.GetOpacitySlider(false)->IsWindowVisible());
    EXPECT_TRUE(pane.GetOpacitySlider(true)->IsWindowVisible());
    EXPECT_TRUE(pane.GetFeatherSlider(true)->IsWindowVisible());
    pane.MoveWindow(0, 0, 800, 500);
    win::test::PumpUntilIdle();
    EXPECT_EQ(pane.GetMetrics().wide, 1);
    EXPECT_TRUE(pane.GetFeatherSlider(false)->IsWindowVisible());
    // The opacity slider tells the host and the other look follows.
    CFancySlider* wide = pane.GetOpacitySlider(false);
    wide->SetPos(40);
    pane.SendMessage(kSliderMoved, reinterpret_cast<WPARAM>(wide->m_hWnd), 0);
    EXPECT_EQ(fakeHost.lastOpacity, 40);
    // The hidden look takes the value too, so changing the pane's width later does not make the
    // setting appear to jump.
    EXPECT_EQ(pane.GetOpacitySlider(true)->GetPos(), 40);
}

TEST_F(TheViewerPane, liftsTheNavigatorAboveTheWorkAreaAndSteersTheView)
{
    // At 1:1 this picture is larger than the 800 x 500 pane, so the view can scroll and the
    // navigator has something to steer.
    pane.SetMainImage(Picture(3000, 2000, 90), 0);
    pane.GetMainView()->SetZoom(1, 1, false);
    win::test::PumpUntilIdle();
    pane.Layout(RECT{0, 0, 800, 500});
    ASSERT_TRUE(pane.GetMainView()->CanScroll());
    // The work area ends at 400, above the pane's own lower edge, so a navigator opened at the
    // button would not fit below it.
    const RECT work{0, 0, 1280, 400};
    win::test::SetMonitorWorkArea(0, &work);
    // Press the navigator button near the bottom of the work area.
    CSurveyButton& button = pane.GetNavigatorButton();
    ASSERT_TRUE(button.IsWindowVisible());
    const POINT press = win::test::ScreenPoint(button.m_hWnd, 5, 5);
    win::test::MouseMove(press);
    win::test::MouseDown(press);
    win::test::PumpUntilIdle();
    HWND navigator = pane.GetNavigatorWindow();
    ASSERT_NE(navigator, nullptr);
    RECT nr{};
    GetClientRect(navigator, &nr);
    // The bottom edge is converted to screen coordinates because the work area is given in them.
    POINT bottom{0, nr.bottom};
    ClientToScreen(navigator, &bottom);
    EXPECT_LE(bottom.y, work.bottom) << "lifted above the work area's bottom";
    // The pane moves the cursor when it lifts the navigator, so the drag below is measured from
    // where the cursor is now and not from the press point.
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_LT(cursor.y, press.y) << "the cursor moves with it";
    // Dragging steers the view.
    const POINT before = pane.GetMainView()->GetScrollPosition();
    win::test::MouseMove(POINT{cursor.x + 15, cursor.y + 10});
    win::test::PumpUntilIdle();
    win::test::MouseMove(POINT{cursor.x + 30, cursor.y + 20});
    win::test::PumpUntilIdle();
    const POINT after = pane.GetMainView()->GetScrollPosition();
    EXPECT_TRUE(after.x != before.x || after.y != before.y);
    SavePng(win::test::RenderWindow(navigator), edittest::PicturePath("pane-navigator"));
    win::test::MouseUp(POINT{cursor.x + 30, cursor.y + 20});
    win::test::PumpUntilIdle();
    EXPECT_EQ(pane.GetNavigatorWindow(), nullptr) << "released: closed";
    // The changed work area belongs to the test environment and not to the pane, so it is put back
    // for the tests that follow.
    win::test::SetMonitorWorkArea(0, nullptr);
}

TEST_F(TheViewerPane, rendersWithASelectionAndTheStrip)
{
    CDIBPtr flower = edittest::LoadWithConvert(edittest::kFlowerSmall, folder);
    ASSERT_FALSE(flower.IsNull());
    pane.SetMainImage(flower, 0);
    pane.SetEditModeActive(TRUE);
    pane.ShowToolStrip(TRUE);
    pane.ShowStripOptions(TRUE);
    pane.ShowOutlineButton(TRUE);
    pane.FitZoom(kFitWhole, FALSE);
    CEditDIBView& view = *pane.GetMainView();
    // The selection is handed to the view, yet the pointer is used again further down for its
    // bounds, so the view has to keep this very object.
    CSelectionMask* selection = new CSelectionMask(flower->GetWidth(), flower->GetHeight());
    selection->SelectShape(100, 120, 380, 400, kSelectReplace, kShapeEllipse);
    view.ReplaceSelection(selection);
    view.StartAntsTimer(true);
    pane.SetToolInfo(&kBuiltInToolInfo);
    win::test::PumpUntilIdle();
    // The outline is drawn directly before the picture is taken, after the queue has settled, so a
    // later repaint cannot cover it.
    view.DrawSelectionOutline(0, 0, 0, 0);
    const win::test::Image shot = win::test::RenderWindow(pane.m_hWnd);
    SavePng(shot, edittest::PicturePath("pane-selection"));
    // Setting this environment variable prints the class, id, visibility and place of each child
    // window, which helps when a layout changes.
    if (getenv("EDIT_DEBUG_LAYOUT"))
        for (HWND c = GetWindow(pane.m_hWnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        {
            RECT r{};
            GetWindowRect(c, &r);
            WCHAR name[64] = {};
            GetClassNameW(c, name, 64);
            std::string n;
            for (WCHAR* q = name; *q; ++q)
                n += static_cast<char>(*q);
            printf("%s id %d vis %d %ld,%ld %ldx%ld\n", n.c_str(), GetDlgCtrlID(c), IsWindowVisible(c), r.left, r.top,
                   r.right - r.left, r.bottom - r.top);
        }
    // The outline's black and white dashes lie on the ellipse's edge.
    RECT b = selection->GetBounds();
    // The middle of the upper bound is the one point certain to lie on the ellipse's edge; the
    // corners of the bounds lie outside it.
    const POINT top = view.ImageToClient(POINT{(b.left + b.right) / 2, b.top});
    RECT vr{}, pr{};
    view.GetWindowRect(&vr);
    pane.GetWindowRect(&pr);
    int dashes = 0;
    // The picture shows the whole pane, so the view's offset within the pane is added. Five rows
    // around the edge are searched, which allows for rounding between image and screen pixels.
    for (int dy = -2; dy <= 2; ++dy)
    {
        const COLORREF c = shot.At(top.x + vr.left - pr.left + 1, top.y + vr.top - pr.top + dy + 1);
        dashes += c == RGB(0, 0, 0) || c == RGB(255, 255, 255);
    }
    EXPECT_GT(dashes, 0);
}
} // namespace
} // namespace view_tab_manager_test
