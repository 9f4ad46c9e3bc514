// The comparison's panes in the test's process: one dropped file shown in
// its pane and joining the comparison, two dropped files changing nothing; the focus band only on
// the active pane of several; the pan lock moving the other panes along by
// the same pixels and only while it is on; the visible centre kept across
// a picture change; a pane's button bar enabling its commands for its own
// pane and making it active; the exposure warning command turning each
// warning to the other's state; the resample cycle waiting while a warning
// is on; one re-fit asked for per layout of the panes, and no repaint for a
// re-fit that keeps the zoom.
#include "ComparatorTestSupport.h"

#include "Platform/windows/Clipboard.h"
#include "Products/Lumio/compare/CompareButtonBar.h"

namespace comparator_panes_test
{
using namespace comparetest;
using ComparatorPanes = ComparatorTest;

TEST_F(ComparatorPanes, showsOneDroppedFileInItsPaneAndLeavesTwoAlone)
{
    const std::vector<std::string> six = SixPictures();
    CImageComparator& w = Open({six[0], six[1]});
    HWND pane1 = w.GetImageBar().GetPaneWindow(1).m_hWnd;
    EXPECT_TRUE(GetWindowLongPtrW(pane1, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // Two files: nothing changes.
    HGLOBAL two = win::MakeFileListBlock({W(six[2]), W(six[3])});
    ::SendMessageW(pane1, WM_DROPFILES, WPARAM(two), 0);
    EXPECT_EQ(w.GetPictureCount(), 2);
    EXPECT_EQ(PictureOf(1), 1);
    // One file: it joins the comparison and pane 1 shows it.
    HGLOBAL one = win::MakeFileListBlock({W(six[4])});
    ::SendMessageW(pane1, WM_DROPFILES, WPARAM(one), 0);
    win::test::PumpUntilIdle();
    ASSERT_EQ(w.GetPictureCount(), 3);
    EXPECT_EQ(w.GetPicturePath(PictureOf(1)), W(six[4]));
    EXPECT_EQ(PictureOf(0), 0);
    ASSERT_NE(w.GetImageBar().GetPanePicture(1), nullptr);
    EXPECT_EQ(w.GetImageBar().GetPanePicture(1)->GetWidth(0), 300);
}

TEST_F(ComparatorPanes, drawTheFocusBandOnlyOnTheActivePaneOfSeveral)
{
    const std::vector<std::string> six = SixPictures();
    CImageComparator& w = Open({six[4], six[5]});
    CImageBar& bar = w.GetImageBar();
    bar.SetActivePane(1, FALSE);
    EXPECT_TRUE(bar.GetPaneWindow(1).DrawsFocusBand());
    EXPECT_FALSE(bar.GetPaneWindow(0).DrawsFocusBand());
    // The band's pixels: the highlight colour at the active pane's corner.
    const win::test::Image active = win::test::RenderWindow(bar.GetPaneWindow(1).m_hWnd);
    const win::test::Image other = win::test::RenderWindow(bar.GetPaneWindow(0).m_hWnd);
    EXPECT_EQ(active.At(1, 1), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(other.At(1, 1), GetSysColor(COLOR_BTNFACE));
    w.RunCommand(C::kOneUp);
    EXPECT_FALSE(bar.GetPaneWindow(0).DrawsFocusBand());
}

TEST_F(ComparatorPanes, moveTheOtherPanesAlongWhileThePanLockIsOn)
{
    const std::string big1 = Magick("big1.jpg", "-size 3000x2000 gradient:red-blue");
    const std::string big2 = Magick("big2.jpg", "-size 3000x2000 gradient:green-white");
    CImageComparator& w = Open({big1, big2});
    w.RunCommand(C::kZoom100);
    CImageBar& bar = w.GetImageBar();
    bar.SetActivePane(0, FALSE);
    ASSERT_EQ(w.IsPanLocked(), 1); // on by default
    const POINT before0 = bar.GetPaneWindow(0).GetView()->GetScrollPosition();
    const POINT before1 = bar.GetPaneWindow(1).GetView()->GetScrollPosition();
    // The user's drag of 30 pixels in the active pane (a scroll told on).
    bar.GetPaneWindow(0).ScrollViewBy(30, 20, TRUE);
    const POINT after0 = bar.GetPaneWindow(0).GetView()->GetScrollPosition();
    const POINT after1 = bar.GetPaneWindow(1).GetView()->GetScrollPosition();
    EXPECT_EQ(after0.x - before0.x, 30);
    EXPECT_EQ(after1.x - before1.x, 30);
    EXPECT_EQ(after1.y - before1.y, 20);
    // Each pane keeps its centre as a fraction of its picture.
    EXPECT_GT(bar.GetPaneWindow(1).GetCentreX(), 0.0);
    // Off: only the active pane moves.
    w.RunCommand(C::kPanLock);
    bar.GetPaneWindow(0).ScrollViewBy(30, 0, TRUE);
    EXPECT_EQ(bar.GetPaneWindow(1).GetView()->GetScrollPosition().x, after1.x);
    EXPECT_EQ(bar.GetPaneWindow(0).GetView()->GetScrollPosition().x, after0.x + 30);
}

TEST_F(ComparatorPanes, keepTheVisibleCentreWhenAPictureChangesUnderThePanLock)
{
    const std::string a = Magick("a.jpg", "-size 3000x2000 gradient:red-blue");
    const std::string b = Magick("b.jpg", "-size 3000x2000 gradient:green-white");
    const std::string c = Magick("c.jpg", "-size 3000x2000 gradient:black-yellow");
    CImageComparator& w = Open({a, b, c});
    w.RunCommand(C::kTwoUp);
    w.RunCommand(C::kZoom100);
    CImageBar& bar = w.GetImageBar();
    bar.SetActivePane(0, FALSE);
    bar.GetPaneWindow(0).ScrollViewBy(400, 300, TRUE);
    const double x = bar.GetPaneWindow(0).GetCentreX(), y = bar.GetPaneWindow(0).GetCentreY();
    w.RunCommand(C::kNextImage); // pane 0 now shows picture 2
    EXPECT_EQ(PictureOf(0), 2);
    bar.GetPaneWindow(0).RememberCentre();
    EXPECT_NEAR(bar.GetPaneWindow(0).GetCentreX(), x, 0.002);
    EXPECT_NEAR(bar.GetPaneWindow(0).GetCentreY(), y, 0.002);
}

TEST_F(ComparatorPanes, haveButtonBarsThatActForTheirOwnPane)
{
    const std::vector<std::string> six = SixPictures();
    CImageComparator& w = Open({six[0], six[1], six[2]});
    w.RunCommand(C::kTwoUp); // panes 0 and 1 show pictures 0 and 1; 2 is free
    CImageBar& bar = w.GetImageBar();
    bar.SetActivePane(0, FALSE);
    CCompareButtonBar* buttons = bar.GetButtonBar(1);
    ASSERT_NE(buttons, nullptr);
    using B = CCompareButtonBar;
    struct Case
    {
        UINT id;
        BOOL enabled;
    } cases[] = {
        {B::kPrevious, FALSE}, // 0 is shown in pane 0
        {B::kNext, TRUE},      // 2 is free
        {B::kSaveAs, TRUE},    {B::kDelete, TRUE}, {B::kZoomIn, TRUE}, {B::kZoomOut, TRUE},
        {B::kTagged, TRUE},    {B::kClose, TRUE},  {B::kColourManagement, TRUE},
    };
    for (const Case& c : cases)
    {
        CCmdUI ui;
        ui.m_nID = c.id;
        ASSERT_TRUE(buttons->OnCmdMsg(c.id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << c.id;
        EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.id;
    }
    // Its Next: pane 1 becomes the active one and shows picture 2.
    ASSERT_TRUE(buttons->OnCmdMsg(B::kNext, int(CN_COMMAND), nullptr, nullptr));
    EXPECT_EQ(bar.GetActivePane(), 1);
    EXPECT_EQ(PictureOf(1), 2);
    // Its tag box: the strip's tick of pane 1's picture.
    CAddFileView* strip = w.GetStripPane()->GetView();
    const bool ticked = strip->IsTicked(2) != FALSE;
    buttons->OnCmdMsg(B::kTagged, int(CN_COMMAND), nullptr, nullptr);
    EXPECT_NE(strip->IsTicked(2) != FALSE, ticked);
    EXPECT_GT(buttons->GetToolBar().GetButtonCount(), 0);
}

TEST_F(ComparatorPanes, turnEachExposureWarningToTheOthersStateAndHoldTheResampleCycle)
{
    {
        auto o = store.GetCompareOptions().Lock();
        o->oeWarning = 1;
        o->ueWarning = 0;
    }
    const std::vector<std::string> six = SixPictures();
    CImageComparator& w = Open({six[4], six[5]});
    EXPECT_EQ(Checked(C::kExposureWarning), 1);
    w.RunCommand(C::kCycleResample);
    EXPECT_EQ(w.GetResampleLevel(), 0); // a warning is on: nothing
    w.RunCommand(C::kExposureWarning);
    {
        auto o = store.GetCompareOptions().Lock();
        EXPECT_EQ(o->oeWarning, 0);
        EXPECT_EQ(o->ueWarning, 1);
    }
    EXPECT_EQ(Checked(C::kExposureWarning), 1); // now by the under-exposure warning
    w.RunCommand(C::kCycleResample);
    EXPECT_EQ(w.GetResampleLevel(), 0);
    // Both off: 0 becomes 2, 2 becomes 1, 1 becomes 0.
    {
        auto o = store.GetCompareOptions().Lock();
        o->oeWarning = o->ueWarning = 0;
    }
    EXPECT_EQ(Checked(C::kExposureWarning), 0);
    for (const int level : {2, 1, 0})
    {
        w.RunCommand(C::kCycleResample);
        EXPECT_EQ(w.GetResampleLevel(), level);
    }
}
} // namespace comparator_panes_test

namespace comparator_panes_test
{
// A window size change resizes every pane; the panes ask for one re-fit
// between them, not one each (each re-fit repaints every pane), and a re-fit
// that comes to the zoom a pane has leaves the pane unpainted.
TEST_F(ComparatorPanes, askForOneRefitPerLayoutAndRepaintOnlyForANewZoom)
{
    const std::vector<std::string> six = SixPictures();
    CImageComparator& w = Open({six[0], six[1], six[2], six[4]});
    CImageBar& bar = w.GetImageBar();
    RECT r{};
    ::GetWindowRect(w.m_hWnd, &r);
    ::SetWindowPos(w.m_hWnd, nullptr, 0, 0, r.right - r.left - 120, r.bottom - r.top - 80,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    int refits = 0;
    MSG msg;
    while (::PeekMessageW(&msg, w.m_hWnd, CImageComparator::kRefit, CImageComparator::kRefit, PM_REMOVE))
    {
        ++refits;
        ::DispatchMessageW(&msg);
    }
    EXPECT_EQ(refits, 1);
    win::test::PumpUntilIdle();
    // Fitted to the new pane size.
    CCImageView* view = bar.GetPaneWindow(0).GetView();
    EXPECT_NEAR(view->GetZoom(), bar.FitFactor(0), 1e-9);
    HWND shown = view->GetWindow();
    ::ValidateRect(shown, nullptr);
    // The re-fit's own arithmetic: the fit factor as a percentage.
    bar.SetPaneZoom(bar.FitFactor(0) * 100.0, 0);
    EXPECT_FALSE(::GetUpdateRect(shown, nullptr, FALSE));
    bar.SetPaneZoom(bar.FitFactor(0) * 50.0, 0);
    EXPECT_TRUE(::GetUpdateRect(shown, nullptr, FALSE));
}
} // namespace comparator_panes_test
