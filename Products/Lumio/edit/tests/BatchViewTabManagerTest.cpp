/*
 * Runs the batch preview bar, with its before and after views behind two tabs, inside a host
 * window that counts the messages it watches for. SetUp builds the bar in a fixed order and leaves
 * tab 1 selected; the tests then drive it by direct calls or by messages sent to its windows. They
 * check that tab, view, zoom and zoom label stay in step.
 */
#include "Products/Lumio/edit/ui/BatchViewTabManager.h"

#include "EditTestSupport.h"

namespace batch_bar_test {
namespace
{
// Every byte gets the same level, which makes an even grey.
CDIBPtr Picture(int w, int h, BYTE level)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(w, h, 24, 0, nullptr, nullptr, FALSE);
    std::memset(p->GetBits(), level, p->GetImageSize());
    return p;
}

class TheBatchPreviewBar : public edittest::EditUiTest
{
protected:
    void SetUp() override
    {
        EditUiTest::SetUp();
        host.watched = {kNavigatorOpen, kNavigatorClose};
        ASSERT_TRUE(bar.Create(&host, RECT{0, 0, 560, 460}));
        bar.CreateChildren(BatchBarSetup{1, 2, 1000, 100});
        bar.SelectTab(1, FALSE);
        bar.ShowTab2(FALSE);
        bar.SetSmoothZoomOut(TRUE);
        bar.ShowTabs(TRUE);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The bar is a child of the host, so it goes before the base class takes its windows down.
        bar.DestroyWindow();
        EditUiTest::TearDown();
    }
    int HostWidth() const override { return 580; }
    int HostHeight() const override { return 480; }
    CBatchViewTabManager bar;
};

TEST_F(TheBatchPreviewBar, showsTheOtherTabWhileTheHoldButtonIsPressed)
{
    struct Case
    {
        int selected;
        int whileHeld;
    };
    for (const Case c : {Case{1, 0}, Case{0, 1}})
    {
        bar.SelectTab(c.selected, TRUE);
        CPushButtonEx& hold = bar.GetHoldButton();
        // The press goes straight to the button's window, without the real pointer. Tab 0 belongs
        // to the before view and tab 1 to the after view, so holding from either one must show the
        // other.
        hold.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        EXPECT_EQ(bar.GetCurrentTab(), c.whileHeld) << c.selected;
        EXPECT_EQ(bar.GetCurrentView(), c.whileHeld == 0 ? bar.GetBeforeView() : bar.GetAfterView());
        hold.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(bar.GetCurrentTab(), c.selected) << "released: back";
        // A capture left over from the press would draw later mouse input to the button.
        if (GetCapture())
            ReleaseCapture();
    }
}

TEST_F(TheBatchPreviewBar, fitsTwentyFivePercentAndRefitsOnASwitchInFitMode)
{
    bar.SetBeforeImage(Picture(2000, 1000, 80));
    bar.SetAfterImage(Picture(2000, 1000, 160));
    bar.SelectTab(0, TRUE);
    // A view of 505 x 405 client pixels without scroll bars: 25 %.
    bar.MoveWindow(0, 0, 539, 489); // views: 30 narrower, 80 lower, 4 for their frames
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(kBatchFit, BN_CLICKED), 0);
    win::test::PumpUntilIdle();
    CEditDIBView& before = *bar.GetBeforeView();
    RECT client{};
    before.GetClientRect(&client);
    ASSERT_EQ(client.right, 505);
    ASSERT_EQ(client.bottom, 405);
    const int expected = 25;
    // The tighter side decides: 505 / 2000 is 25.25 % and 405 / 1000 is 40.5 %, so the result is
    // 25. At that zoom the picture takes 500 x 250 and needs no scroll bars. A negative size falls
    // back to 100.
    EXPECT_EQ(bar.FitPercent(2000, 1000), expected);
    EXPECT_EQ(bar.FitPercent(-1, 10), 100);
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(kBatchFit, BN_CLICKED), 0);
    EXPECT_EQ(bar.GetZoomMode(), kBatchZoomFit);
    int num = 0, den = 0;
    before.GetZoom(&num, &den);
    EXPECT_EQ(num, expected);
    EXPECT_EQ(den, 100);
    // Set behind the bar's back, 300 % would remain if the switch of tabs did not fit the view
    // again.
    bar.GetAfterView()->SetZoom(3, 1, false);
    bar.SelectTab(1, TRUE);
    bar.GetAfterView()->GetZoom(&num, &den);
    EXPECT_EQ(num, expected) << "fit mode fits the new view again";
    win::test::PumpUntilIdle();
    CString label;
    bar.GetZoomLabel().GetWindowText(label);
    EXPECT_EQ(std::u16string(label.GetString()), u"Zoom: 25%");
    SavePng(win::test::RenderWindow(bar.m_hWnd), edittest::PicturePath("batch-bar"));
}

TEST_F(TheBatchPreviewBar, keepsOneTabOrTwoAsAsked)
{
    ASSERT_EQ(bar.GetTabs().GetItemCount(), 2);
    // SetUp left tab 1 selected, so removing it also has to move the selection and the view to tab
    // 0.
    bar.ShowOneTab();
    EXPECT_EQ(bar.GetTabs().GetItemCount(), 1) << "item 1 removed";
    EXPECT_EQ(bar.GetCurrentTab(), 0);
    EXPECT_EQ(bar.GetCurrentView(), bar.GetBeforeView());
    bar.ShowOneTab();
    EXPECT_EQ(bar.GetTabs().GetItemCount(), 1) << "nothing with one item";
    bar.ShowTwoTabs();
    EXPECT_EQ(bar.GetTabs().GetItemCount(), 2);
    EXPECT_EQ(bar.GetCurrentTab(), 1);
}

TEST_F(TheBatchPreviewBar, postsItsTwoButtonsMessagesToItsParent)
{
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(kBatchButton27089, BN_CLICKED), 0);
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(kBatchButton27088, BN_CLICKED), 0);
    // The bar posts these messages, so the host counts them only once the queue has run.
    win::test::PumpUntilIdle();
    EXPECT_EQ(host.Count(kNavigatorOpen), 1);
    EXPECT_EQ(host.Count(kNavigatorClose), 1);
}
} // namespace
} // namespace batch_bar_test
