#include "Common/ui/DlgLayout.h"

#include "Platform/mfc/Controls.h"

#include "Platform/mfc/Object.h"
#include "UiTestSupport.h"

namespace dlg_layout_test {

namespace
{
class DialogLayouts : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(dialog.CreateEx(0, nullptr, u"dialog", WS_POPUP | WS_VISIBLE, 40, 40, 300, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        for (auto& c : controls)
            c->DestroyWindow();
        dialog.DestroyWindow();
        UiTest::TearDown();
    }
    CStatic& Control(int id, const CRect& rect)
    {
        controls.push_back(std::make_unique<CStatic>());
        EXPECT_TRUE(controls.back()->Create(u"", WS_CHILD | WS_VISIBLE, rect, &dialog, static_cast<UINT>(id)));
        return *controls.back();
    }
    void SizeTo(int width, int height)
    {
        dialog.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        win::test::PumpUntilIdle();
    }
    static CRect Where(CWnd& control)
    {
        CRect r;
        control.GetWindowRect(&r);
        CWnd* parent = control.GetParent();
        parent->ScreenToClient(&r);
        return r;
    }
    CWnd dialog;
    std::vector<std::unique_ptr<CStatic>> controls;
};
} // namespace

TEST_F(DialogLayouts, panesDockAndScaleTheirControls)
{
    CDlgPaneLayout layout;
    layout.Init(&dialog, 300, 200);
    // 60 of 200 pixels: 300 per mille.
    const int top = layout.AddPane(0, 60, CDlgPaneLayout::kDockTop | CDlgPaneLayout::kPerMille);
    ASSERT_EQ(top, 1);
    EXPECT_EQ(layout.AddPane(0, 10, CDlgPaneLayout::kDockBottom), 0) << "the root has its child";
    EXPECT_EQ(layout.AddPane(9, 10, CDlgPaneLayout::kDockBottom), 0) << "no such parent";
    EXPECT_EQ(layout.GetPaneRect(top), CRect(0, 0, 300, 60));
    EXPECT_EQ(layout.GetPaneRect(0), CRect(0, 60, 300, 200)) << "the parent starts 60 lower";

    CStatic& scaled = Control(11, CRect(30, 74, 150, 130));    // in the root pane: 10%..50% wide, 10%..50% high
    CStatic& anchored = Control(12, CRect(200, 170, 280, 190)); // right and bottom kept, fixed size
    CStatic& banner = Control(13, CRect(0, 0, 300, 60));        // fills the top pane
    EXPECT_TRUE(layout.AddControl(11, 0, 0));
    EXPECT_TRUE(layout.AddControl(12, 0,
                                  CDlgPaneLayout::kAnchorRight | CDlgPaneLayout::kAnchorBottom |
                                      CDlgPaneLayout::kFixedWidth | CDlgPaneLayout::kFixedHeight));
    EXPECT_TRUE(layout.AddControl(13, top,
                                  CDlgPaneLayout::kAnchorLeft | CDlgPaneLayout::kAnchorRight |
                                      CDlgPaneLayout::kAnchorTop | CDlgPaneLayout::kAnchorBottom));
    EXPECT_FALSE(layout.AddControl(99, 0, 0)) << "no such control";
    EXPECT_FALSE(layout.AddControl(11, 7, 0)) << "no such pane";

    SizeTo(600, 400);
    layout.OnSize(600, 400);
    EXPECT_EQ(layout.GetPaneRect(top), CRect(0, 0, 600, 120));
    // The root pane is 600 x 280 from y 120: all four edges scale.
    EXPECT_EQ(Where(scaled), CRect(60, 120 + 28, 300, 120 + 140));
    EXPECT_EQ(Where(anchored), CRect(500, 370, 580, 390));
    EXPECT_EQ(Where(banner), CRect(0, 0, 600, 120));
}

TEST_F(DialogLayouts, aPaneOfNoSizeGivesPerMilleZero)
{
    CDlgPaneLayout layout;
    layout.Init(&dialog, 0, 0);
    Control(21, CRect(10, 10, 40, 30));
    EXPECT_TRUE(layout.AddControl(21, 0, 0));
    const int side = layout.AddPane(0, 50, CDlgPaneLayout::kDockLeft | CDlgPaneLayout::kPerMille);
    EXPECT_NE(side, 0);
    layout.OnSize(300, 200);
    EXPECT_EQ(layout.GetPaneRect(side).Width(), 0) << "per mille 0";
}

TEST_F(DialogLayouts, theParentKeepsItsSideWithTheKeepFlag)
{
    CDlgPaneLayout layout;
    layout.Init(&dialog, 300, 200);
    const int child = layout.AddPane(0, 50, CDlgPaneLayout::kDockRight | CDlgPaneLayout::kParentKeeps);
    EXPECT_EQ(layout.GetPaneRect(0), CRect(0, 0, 50, 200));
    EXPECT_EQ(layout.GetPaneRect(child), CRect(50, 0, 300, 200));
    const int grandchild = layout.AddPane(child, 40, CDlgPaneLayout::kDockBottom);
    EXPECT_EQ(layout.GetPaneRect(grandchild), CRect(50, 160, 300, 200));
    EXPECT_EQ(layout.GetPaneRect(child), CRect(50, 0, 300, 160));
}

TEST_F(DialogLayouts, theItemResizerSlidesStretchesAndHides)
{
    CStatic& slider = Control(31, CRect(200, 10, 260, 30));
    CStatic& stretch = Control(32, CRect(10, 40, 290, 60));
    CStatic& bottom = Control(33, CRect(10, 150, 100, 170));
    CStatic& still = Control(34, CRect(5, 5, 15, 15));
    CDlgItemResizer resizer;
    resizer.Add(&slider, CDlgItemResizer::kHideOutside | CDlgItemResizer::kRight);
    resizer.Add(&stretch, CDlgItemResizer::kLeft | CDlgItemResizer::kRight);
    resizer.AddById(&dialog, 33, CDlgItemResizer::kBottom);
    resizer.Add(&still, 0);
    EXPECT_EQ(resizer.GetItemRect(2), CRect(10, 150, 100, 170));
    bool threw = false;
    try
    {
        resizer.GetItemRect(3); // the flags-0 control was not recorded
    }
    catch (CException* e)
    {
        threw = true;
        e->Delete();
    }
    EXPECT_TRUE(threw);

    SizeTo(400, 250);
    resizer.Resize(&dialog);
    EXPECT_EQ(Where(slider), CRect(300, 10, 360, 30));
    EXPECT_EQ(Where(stretch), CRect(10, 40, 390, 60));
    EXPECT_EQ(Where(bottom), CRect(10, 200, 100, 220));
    EXPECT_EQ(Where(still), CRect(5, 5, 15, 15));

    // Narrower than its first width less its left position (300 - 200): gone.
    SizeTo(100, 250);
    resizer.Resize(&dialog);
    EXPECT_TRUE(slider.IsWindowVisible());
    EXPECT_EQ(Where(slider), CRect(0, 10, 60, 30));
    SizeTo(99, 250);
    resizer.Resize(&dialog);
    EXPECT_FALSE(slider.IsWindowVisible());
    SizeTo(300, 200);
    resizer.Resize(&dialog);
    EXPECT_TRUE(slider.IsWindowVisible());
    EXPECT_EQ(Where(slider), CRect(200, 10, 260, 30));
}

} // namespace dlg_layout_test
