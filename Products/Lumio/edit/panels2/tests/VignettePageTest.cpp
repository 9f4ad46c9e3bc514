// The vignette page of the borders group through the engine on goexif's
// camera photograph: a click in the middle of the picture with the point
// tool centres the vignette (500, 500); the operation table's settings and
// the clouds' inverted setting; loading parameters keeps their setting and
// a Round of 0 leaves the rectangle's button alone; applied, the result
// equals CVignette run directly, and undone the original comes back; the
// XML round trip; the page as a picture.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/tools/PickerTools.h"

#include "Common/ui/ColorPicker.h"

namespace vignette_page_test
{
namespace
{
using namespace panels2test;

const std::string kCamera = kSamples + "has-lens-info.jpg";

// Every test starts from the same state: the camera photograph decoded, the engine running on it
// and the second page of the borders group open. The group pointer is borrowed from the engine's
// active filter and is not released here; page() goes through it, so it works only after SetUp has
// succeeded.
class TheVignettePage : public EnginePanelsTest
{
protected:
    // The steps depend on each other: the engine needs the photo, the page needs a started engine,
    // and the cast needs the opened filter. A fatal assertion here makes GoogleTest skip the test
    // body, so no test runs with a null group.
    void SetUp() override
    {
        EnginePanelsTest::SetUp();
        photo = FromPpmCommand("djpeg '" + kCamera + "'");
        ASSERT_FALSE(photo.IsNull());
        Start(photo);
        Open(u"BORDERS", 1);
        group = dynamic_cast<CFramesAndBordersDlgParent*>(engine.GetActiveFilter());
        ASSERT_NE(group, nullptr);
        ASSERT_NE(page().m_hWnd, nullptr);
    }
    CVignetteDlg& page() { return group->GetVignettePage(); }
    // CB_SETCURSEL does not notify the parent window, so the CBN_SELCHANGE a user's choice would
    // cause is sent by hand.
    void Choose(int operation)
    {
        page().GetOperationList().SetCurSel(operation);
        page().SendMessage(WM_COMMAND, MAKEWPARAM(kVignetteOperation, CBN_SELCHANGE),
                           LPARAM(page().GetOperationList().m_hWnd));
    }
    bool Checked(UINT id) { return ::IsDlgButtonChecked(page().m_hWnd, int(id)) == BST_CHECKED; }
    // IsWindowVisible also looks at the parents, so this is true only while the page itself is
    // visible.
    bool Shown(UINT id) { return ::IsWindowVisible(::GetDlgItem(page().m_hWnd, int(id))) != FALSE; }

    CDIBPtr photo;
    CFramesAndBordersDlgParent* group = nullptr;
};

TEST_F(TheVignettePage, isCentredByAClickInTheMiddleOfThePicture)
{
    ASSERT_NE(dynamic_cast<CPointSelectTool*>(engine.GetTool()), nullptr) << "the point tool on the edit view";
    // Both sliders start far from 500, so the checks below cannot pass unless the click really
    // moves them.
    page().SetSlider(kVignetteHPos, 100);
    page().SetSlider(kVignetteVPos, 900);
    const POINT middle = ClientOf(photo->GetWidth() / 2, photo->GetHeight() / 2);
    Send(WM_MOUSEMOVE, 0, middle);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, middle);
    Send(WM_LBUTTONUP, 0, middle);
    win::test::PumpUntilIdle();
    EXPECT_NEAR(page().GetSlider(kVignetteHPos), 500, 5);
    EXPECT_NEAR(page().GetSlider(kVignetteVPos), 500, 10);
    // Near the left edge and the top.
    const POINT corner = ClientOf(photo->GetWidth() / 10, photo->GetHeight() / 10);
    // Nothing is pumped after this click, so the sliders must hold their new values as soon as the
    // messages are sent.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, corner);
    Send(WM_LBUTTONUP, 0, corner);
    EXPECT_NEAR(page().GetSlider(kVignetteHPos), 100, 10);
    EXPECT_NEAR(page().GetSlider(kVignetteVPos), 900, 15) << "the picture's height counts from the bottom";
}

TEST_F(TheVignettePage, laysOutEachOperationAndHandsTheCloudsTheirSettingInverted)
{
    // Start and largest are read only for rows with a slider; the zeros elsewhere are fillers. The
    // frame shows whenever the picker or the slider does, and operations 1, 4 and 8 have neither.
    struct Case
    {
        int operation;
        bool frame, picker, slider;
        int start, largest;
    } cases[] = {
        {0, true, true, false, 0, 0},    {1, false, false, false, 0, 0}, {2, true, false, true, 10, 50},
        {3, true, false, true, 50, 150}, {4, false, false, false, 0, 0}, {5, true, false, true, 300, 1000},
        {6, true, false, true, 9, 75},   {7, true, false, true, 40, 100}, {8, false, false, false, 0, 0},
        {9, true, false, true, 40, 100}, {10, true, false, true, 10, 100}, {11, true, false, true, 180, 200},
        {12, true, false, true, 180, 1000}, {13, true, false, true, 21, 200},
    };
    for (const Case& c : cases)
    {
        Choose(c.operation);
        EXPECT_EQ(Shown(kVignetteOperationFrame), c.frame) << c.operation;
        EXPECT_EQ(Shown(kVignetteColour), c.picker) << c.operation;
        EXPECT_EQ(Shown(kVignetteSetting), c.slider) << c.operation;
        if (!c.slider)
            continue;
        EXPECT_EQ(page().GetSlider(kVignetteSetting), c.start) << c.operation;
        // The slider's range: past it the value is held.
        page().SetSlider(kVignetteSetting, 100000);
        EXPECT_EQ(page().GetSlider(kVignetteSetting), c.largest) << c.operation;
        // The lower end is 1 for each operation with a slider, so the table has no column for it.
        page().SetSlider(kVignetteSetting, -5);
        EXPECT_EQ(page().GetSlider(kVignetteSetting), 1) << c.operation;
    }
    // Operation 3 hands over 150 minus the slider: 150 gives 0 and 1 gives 149.
    Choose(3);
    page().SetSlider(kVignetteSetting, 150);
    EXPECT_EQ(page().Params(true).setting, 0);
    page().SetSlider(kVignetteSetting, 1);
    EXPECT_EQ(page().Params(true).setting, 149);
    // The loop left this slider at 1, so reading 300 shows that choosing an operation restores its
    // start, and that this one is not inverted.
    Choose(5);
    EXPECT_EQ(page().Params(true).setting, 300);
    // The outline only where the render allows overlays.
    ::CheckDlgButton(page().m_hWnd, kVignetteOutline, BST_CHECKED);
    EXPECT_EQ(page().Params(true).showOutline, 1);
    EXPECT_EQ(page().Params(false).showOutline, 0);
}

TEST_F(TheVignettePage, roundTripsItsParametersKeepingTheStoredSetting)
{
    Choose(7);
    // 77 lies within operation 7's range but differs from its start of 40, so a load that fell
    // back to the start would be noticed.
    page().SetSlider(kVignetteSetting, 77);
    page().SetSlider(kVignetteStretch, -300);
    ::SendDlgItemMessageW(page().m_hWnd, kVignetteColour, kColorPickerSetColor, 0, LPARAM(0x123456));
    const std::u16string xml = Xml(page());
    EXPECT_TRUE(PassesXmllint(xml));
    // Without the reset, the checks after loading would pass even if the load did nothing.
    page().Reset();
    EXPECT_EQ(page().GetOperation(), 0);
    Load(page(), xml);
    EXPECT_EQ(page().GetOperation(), 7);
    EXPECT_EQ(page().GetSlider(kVignetteSetting), 77) << "the stored setting, not the operation's start";
    // Comparing the whole text also covers recorded values that have no check of their own.
    EXPECT_EQ(Xml(page()), xml);
    // Round 0 clears the oval and leaves the rectangle unchecked.
    ::CheckDlgButton(page().m_hWnd, kVignetteRectangle, BST_UNCHECKED);
    Load(page(), u"<command><name>Vignette</name><parameters><int id=\"Round\">0</int></parameters></command>");
    EXPECT_FALSE(Checked(kVignetteRound));
    EXPECT_FALSE(Checked(kVignetteRectangle));
    EXPECT_EQ(page().Params(true).round, 0);
}

TEST_F(TheVignettePage, appliesAsTheVignetteFilterRunDirectlyAndUndoesToTheOriginal)
{
    // Operation 0 uses the colour picker, 2 and 10 the slider.
    for (int operation : {0, 2, 10})
    {
        Choose(operation);
        ::SendDlgItemMessageW(page().m_hWnd, kVignetteColour, kColorPickerSetColor, 0, LPARAM(0x2040C0));
        page().SetSlider(kVignetteClear, 400);
        page().SetSlider(kVignetteHPos, 300);
        // Taken before applying, with false so that the outline overlay stays out of the expected
        // picture.
        CVignetteParams params = page().Params(false);
        engine.ApplyFilter(TRUE);
        win::test::PumpUntilIdle();
        // Exactly one undo step per round; the undo below must take it back, or the next round
        // would not find 1 here.
        ASSERT_EQ(viewer.depth, 1) << operation;
        CVignette direct;
        const CDIBPtr expected = direct.Run(photo, params);
        std::string why;
        EXPECT_TRUE(SamePixels(viewer.Current(), expected, &why)) << operation << ": " << why;
        // Guards against a filter that does nothing, where both pictures would match the photo and
        // the comparison above would still pass.
        EXPECT_FALSE(SamePixels(viewer.Current(), photo, &why)) << operation << ": the vignette changed the picture";
        viewer.Undo();
        EXPECT_TRUE(SamePixels(viewer.Current(), photo, &why)) << "undone: " << why;
        // Hands the engine the original again, so the next operation does not build on this one's
        // result.
        engine.SetSource(photo, CDIBPtr());
        win::test::PumpUntilIdle();
    }
}

// Only the saving is checked; the picture is left for a person to look at and is compared with
// nothing.
TEST_F(TheVignettePage, rendersThePageToAPicture)
{
    Choose(2);
    win::test::PumpUntilIdle();
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    edittest::Run("mkdir -p '" + dir + "'");
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(host.m_hWnd), dir + "/panels2-vignette.png"));
}
} // namespace
} // namespace vignette_page_test
