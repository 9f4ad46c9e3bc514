// The panel frame: a group in the placeholder, the 90-pixel growth and back,
// the undo tip at 79 and 80 characters, the preview bar's state per group
// read back with sqlite3, a cancel leaving the frame open, the engine's
// timers through its WM_TIMER.
#include "PanelsTestSupport.h"

#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/panels/FilterDlg.h"
#include "Products/Lumio/edit/tests/EditEngineSupport.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

namespace filter_frame_test {
namespace
{
using namespace panelstest;

// The smallest group the frame can hold: a single test page. Its name also names the registry key
// under which the frame keeps the group's preview bar state.
class COnePageGroup : public CTabFilterSheet
{
public:
    explicit COnePageGroup(const std::u16string& name, UINT flags = 71) : CTabFilterSheet(name), page(name, flags)
    {
        // The page is added in the constructor's body because members are built after the base
        // class; in the base's constructor it would not exist yet.
        AddPage(&page);
    }
    // Lets a test choose a default that differs from the stored state, so it can tell which of the
    // two was used.
    int GetDefaultPreviewBarState() override { return barDefault; }
    CTestPage page;
    int barDefault = 0;
};

// Puts a frame, an engine and a view into one host window, with a small picture loaded. Tests
// attach their own groups through Attach.
class ThePanelFrame : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{260, 0, 490, 200}, &host, 100));
        photo = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-resize 160x120!");
        ASSERT_FALSE(photo.IsNull());
        viewer.original = photo;
        ASSERT_TRUE(engine.Init({.host = &viewer, .view = &view}));
        engine.SetSource(photo, CDIBPtr());
        ASSERT_TRUE(frame.Create(kFrameTemplate, &host));
        frame.SetEngine(&engine);
        frame.ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        frame.DetachGroup();
        // The frame goes first because it was given the engine's address, then the engine is
        // closed, and last the view it was set up with.
        frame.DestroyWindow();
        engine.Close(false);
        view.DestroyWindow();
        PanelsTest::TearDown();
    }
    // Gives the control's rectangle in the frame's client coordinates, converting its two corners
    // as two points. Positions taken before and after a growth can then be compared even if the
    // frame itself has moved.
    RECT Control(UINT id)
    {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(frame.m_hWnd, int(id)), &r);
        ::ScreenToClient(frame.m_hWnd, reinterpret_cast<POINT*>(&r));
        ::ScreenToClient(frame.m_hWnd, reinterpret_cast<POINT*>(&r) + 1);
        return r;
    }
    // The group gets its filter host and the frame its grow request before AttachGroup, which is
    // where both are needed. Pumping afterwards lets the layout messages finish before a test
    // measures anything.
    void Attach(COnePageGroup& group, BOOL grow)
    {
        FilterInfo info;
        group.GetFilterInfo(&info, &filterHost);
        frame.SetGrowRequest(grow);
        frame.AttachGroup(&group, TRUE);
        win::test::PumpUntilIdle();
    }

    CEditDIBView view;
    edittest::CRecordingHost viewer;
    CEditMgr engine;
    CDIBPtr photo;
    CFilterDlg frame;
    CRecordingFilterHost filterHost;
};

TEST_F(ThePanelFrame, putsTheGroupOnThePlaceholderAndGrowsNinetyPixelsForAGroupThatAsks)
{
    // Measured before a group is attached; these are the positions that growing and shrinking are
    // compared with.
    const RECT apply = Control(kFrameApply), finish = Control(kFrameFinish);
    COnePageGroup first(u"First");
    Attach(first, TRUE);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(frame.m_hWnd, kFramePlaceholder)));
    EXPECT_TRUE(first.IsWindowVisible());
    EXPECT_EQ(frame.GetExtraHeight(), kFrameGrowth);
    EXPECT_EQ(Control(kFrameApply).top, apply.top + kFrameGrowth);
    EXPECT_EQ(Control(kFrameFinish).top, finish.top + kFrameGrowth);
    RECT group{};
    first.GetWindowRect(&group);
    const RECT placeholder = Control(kFramePlaceholder);
    EXPECT_EQ(group.bottom - group.top, placeholder.bottom - placeholder.top) << "the grown placeholder";
    frame.DetachGroup();
    // Detaching closes the window but leaves the object, which belongs to the test and is still
    // asked for its handle here.
    EXPECT_EQ(first.m_hWnd, nullptr) << "the group's window is gone";
    COnePageGroup second(u"Second");
    Attach(second, FALSE);
    // The growth belongs to the attached group: one that does not ask takes the frame back to its
    // first height and does not inherit the 90 pixels.
    EXPECT_EQ(frame.GetExtraHeight(), 0);
    EXPECT_EQ(Control(kFrameApply).top, apply.top) << "back up";
    frame.SetDevelopLayout(TRUE);
    frame.DetachGroup();
    COnePageGroup third(u"Third");
    // The group asks for growth just as the first one did, so the develop layout is the one thing
    // that can refuse it.
    Attach(third, TRUE);
    EXPECT_EQ(frame.GetExtraHeight(), 0) << "the develop layout never grows";
}

// The limit is on the whole tip, label included. At 80 characters the tip is dropped entirely, not
// shortened.
TEST_F(ThePanelFrame, showsTheUndoTipOnlyBelowEightyCharacters)
{
    // A step whose description makes "Undo " + it exactly 79, then 80 characters.
    const std::u16string undo = panelcolors::LoadPanelText(kTextUndoTip);
    ASSERT_FALSE(undo.empty());
    for (const auto& [length, shown] : {std::pair{79, true}, std::pair{80, false}})
    {
        viewer.history = {photo};
        viewer.depth = 1;
        // The 1 is the space after the label. With a label of 4 characters, a length of 79 needs
        // 74 letters: 4 + 1 + 74. Using the loaded label's size keeps this right in other
        // languages.
        viewer.descriptions = {std::u16string(size_t(length) - undo.size() - 1, u'x')};
        frame.UpdateUndoRedo();
        // The button must be enabled at both lengths; otherwise a missing tip at 80 could simply
        // mean a disabled button.
        ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(frame.m_hWnd, kFrameUndo)));
        const std::u16string tip = frame.TipFor(kFrameUndo);
        EXPECT_EQ(!tip.empty(), shown) << length;
        if (shown)
            EXPECT_EQ(int(tip.size()), length);
    }
    // The long description is still in place, so it is the depth of 0 alone that disables the
    // button.
    viewer.depth = 0;
    frame.UpdateUndoRedo();
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(frame.m_hWnd, kFrameUndo)));
    EXPECT_TRUE(frame.TipFor(kFrameUndo).empty()) << "disabled: no tip";
}

TEST_F(ThePanelFrame, keepsThePreviewBarStatePerGroup)
{
    COnePageGroup noise(u"Noise");
    // Differs from the 0 the class starts with, so the next check can tell the group's own answer
    // from a plain zero.
    noise.barDefault = 1;
    Attach(noise, FALSE);
    EXPECT_EQ(frame.RestorePreviewBarState(), 1) << "nothing stored: the group's default";
    EXPECT_TRUE(frame.IsPreviewBarOn());
    frame.SetPreviewBarToggle(FALSE, TRUE);
    frame.DetachGroup();
    COnePageGroup other(u"Other");
    Attach(other, FALSE);
    frame.SetPreviewBarToggle(TRUE, TRUE);
    // Each group has its own key, and the second one's state does not overwrite the first's. The
    // group whose bar was switched on has a zoom level beside it.
    EXPECT_EQ(Stored("Software\\Vor Systems\\Pixmend\\Version 1.0\\Noise"), "PreviewBarState|REG_DWORD|0\n");
    EXPECT_EQ(Stored("Software\\Vor Systems\\Pixmend\\Version 1.0\\Other"),
              "PreviewBarState|REG_DWORD|1\nPreviewBarZoomLevel|REG_DWORD|0\n");
    frame.DetachGroup();
    // A new object with the same name finds the stored state, so the key is the name and not the
    // object. The default is 1 again and the stored value 0, which makes the two distinguishable.
    COnePageGroup back(u"Noise");
    back.barDefault = 1;
    Attach(back, FALSE);
    EXPECT_EQ(frame.RestorePreviewBarState(), 0) << "the stored state, not the default";
}

TEST_F(ThePanelFrame, leavesTheFrameOpenOnCancelWithTheStateSaved)
{
    COnePageGroup group(u"Cancelled");
    Attach(group, FALSE);
    frame.SetPreviewBarToggle(TRUE, FALSE);
    // Sent as the button's own command message, so the cancel takes the same path as a click.
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(kFrameCancel, BN_CLICKED), 0);
    EXPECT_TRUE(frame.m_hWnd && frame.IsWindowVisible());
    EXPECT_EQ(frame.GetGroup(), nullptr);
    EXPECT_EQ(viewer.cancelled, 1) << "the engine cancelled";
    // rfind with position 0 can match at the very start and nowhere else, so this asks for a
    // beginning and lets further values follow.
    EXPECT_EQ(Stored("Software\\Vor Systems\\Pixmend\\Version 1.0\\Cancelled").rfind("PreviewBarState|REG_DWORD|1", 0),
              0u);
    // The frame has let go of the group by now, so the test closes the window itself before the
    // local object ends.
    group.DestroyWindow();
}
} // namespace
} // namespace filter_frame_test
