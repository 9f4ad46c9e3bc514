// The panels' compound controls built in place of a placeholder: the button
// group's rows by screen DPI, its exclusive and independent buttons, the
// colour picker enabled exactly while its check box is off, and the angle
// wrapper's dial, edit and spin kept in step, angles taken modulo 360.
#include "Products/Lumio/edit/panels/ControlWrappers.h"

#include "Common/ui/AngleControl.h"
#include "Common/ui/ColorPicker.h"

#include "Products/Lumio/edit/tests/EditTestSupport.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"

#include <filesystem>

namespace control_wrappers_test {

using namespace edittest;

namespace
{
// Checks three compound controls by building them on a host window and reading back what the real
// child windows report: rectangles, styles, ids, text and positions. Most are built by replacing a
// static placeholder, some directly through Create. The helpers supply the placeholder, give child
// rectangles in the host's coordinates so that they compare with the placeholder's, and save
// pictures for a person to look at. The tests that loop over cases destroy the controls at the end
// of each round, since the next round builds in the same place on the same host.
class ControlWrappers : public EditUiTest
{
protected:
    void TearDown() override
    {
        // The button group test changes the logical DPI for each case, and a failed ASSERT can
        // leave it at any of them, so it is reset here rather than at the end of that test.
        win::test::SetLogicalDpi(0);
        EditUiTest::TearDown();
    }
    // A static placeholder at `rect` of the host.
    HWND Placeholder(const RECT& rect)
    {
        return ::CreateWindowExW(0, u"static", u"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top, host.m_hWnd, nullptr, nullptr, nullptr);
    }
    // GetWindowRect answers in screen coordinates; mapping both corners from the screen to the
    // host makes the result independent of where the host stands.
    RECT ChildRect(HWND child)
    {
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, host.m_hWnd, reinterpret_cast<LPPOINT>(&r), 2);
        return r;
    }
    // Writes the host's rendering as a PNG. Only the writing is checked; the picture is not
    // compared with a reference.
    void SavePicture(const char* name)
    {
        const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(host.m_hWnd), dir + "/" + name));
    }
    std::u16string Text(HWND hwnd)
    {
        // Longer texts are cut to 63 characters and the terminator, which is ample for the
        // captions and numbers read here.
        WCHAR text[64] = {};
        ::GetWindowTextW(hwnd, text, 64);
        return text;
    }
};
} // namespace

TEST_F(ControlWrappers, layTheButtonGroupsRowsByTheScreensDpi)
{
    struct Case
    {
        int dpi;
        bool title;
        bool exclusive;
        bool has[3];
        int height; // of a button
        // Distance from the top of the placeholder to the first button.
        int firstRow;
    };
    // The expected sizes step up between 100 and 120 DPI and do not scale in between. The cases
    // also leave out each of the three buttons once, and mix titled with untitled groups and radio
    // buttons with check boxes.
    const Case cases[] = {
        {96, true, true, {true, true, true}, 14, 18},
        {96, false, false, {true, false, true}, 14, 18},
        {100, true, false, {false, true, true}, 14, 18},
        {120, true, true, {true, true, true}, 16, 20},
        {144, false, true, {true, true, false}, 16, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dpi);
        win::test::SetLogicalDpi(c.dpi);
        const RECT place{10, 30, 260, 130};
        HWND placeholder = Placeholder(place);
        CButtonGroupWrapper group;
        // The configure value 7 and the create value 9 differ, so a mix-up of the two would show
        // below.
        group.Configure(c.title, c.has[0], c.has[1], c.has[2], u"Direction", u"Left", u"A much longer choice", u"Up",
                        c.exclusive, nullptr, 7);
        group.SetInitialStates(false, true, false);
        ASSERT_TRUE(group.ReplacePlaceholder(placeholder, 9));
        EXPECT_FALSE(IsWindow(placeholder)) << "the placeholder goes";
        EXPECT_TRUE(group.IsCreated());
        EXPECT_EQ(group.GetConfigureValue(), 7);
        EXPECT_EQ(group.GetCreateValue(), 9);
        // The longest caption sets the width of every button, even in the second case, where the
        // button that bears it is not built.
        const int widest = controlwrappers::TextWidth(group.GetFrame(), u"A much longer choice");
        // Counts only the buttons that are built, so a left-out button leaves no gap in the
        // expected rows.
        int row = 0;
        static constexpr int kIds[3] = {kWrapperButton1Id, kWrapperButton2Id, kWrapperButton3Id};
        for (int i = 0; i < 3; ++i)
        {
            HWND button = group.GetButton(i);
            if (!c.has[i])
            {
                EXPECT_EQ(button, nullptr);
                continue;
            }
            ASSERT_TRUE(IsWindow(button));
            EXPECT_EQ(GetDlgCtrlID(button), kIds[i]);
            const RECT r = ChildRect(button);
            EXPECT_EQ(r.left, 25);
            // In the second case the third button stands in row 1: 30 + 18 + (14 + 8) * 1 = 70.
            EXPECT_EQ(r.top, place.top + c.firstRow + (c.height + 8) * row) << "row " << row;
            EXPECT_EQ(r.bottom - r.top, c.height);
            EXPECT_EQ(r.right - r.left, widest + 30);
            const LONG style = LONG(GetWindowLongPtrW(button, GWL_STYLE));
            // The low four bits of a button's style hold its type, so they are compared as a
            // number and not tested as flags.
            EXPECT_EQ(style & 0xF, c.exclusive ? BS_AUTORADIOBUTTON : BS_AUTOCHECKBOX);
            // WS_GROUP on the first radio button starts the group within which the automatic
            // buttons clear one another.
            EXPECT_EQ((style & WS_GROUP) != 0, c.exclusive && i == 0);
            ++row;
        }
        if (c.title)
        {
            ASSERT_TRUE(IsWindow(group.GetFrame()));
            const RECT frame = ChildRect(group.GetFrame());
            EXPECT_EQ(frame.left, place.left);
            EXPECT_EQ(frame.top, place.top);
            // The frame is 200 wide although the placeholder is 250: only its position and height
            // come from the placeholder.
            EXPECT_EQ(frame.right - frame.left, 200);
            EXPECT_EQ(frame.bottom - frame.top, place.bottom - place.top);
            EXPECT_EQ(Text(group.GetFrame()), u"Direction");
        }
        else
            EXPECT_EQ(group.GetFrame(), nullptr) << "no title, no frame";
        // The initial state asks for the second button; where that button is not built, the getter
        // must answer unchecked.
        EXPECT_EQ(group.GetCheck2(), c.has[1] ? BST_CHECKED : BST_UNCHECKED) << "initial states applied";
        if (c.dpi == 96 && c.title)
            SavePicture("edit-wrapper-button-group.png");
        // Left-out buttons have no window, hence the test before each DestroyWindow.
        for (int i = 0; i < 3; ++i)
            if (group.GetButton(i))
                ::DestroyWindow(group.GetButton(i));
        if (group.GetFrame())
            ::DestroyWindow(group.GetFrame());
    }
}

TEST_F(ControlWrappers, keepExclusiveButtonsToOneAndIndependentOnesApart)
{
    CButtonGroupWrapper radios;
    radios.Configure(true, true, true, true, u"Mode", u"One", u"Two", u"Three", true, nullptr, 0);
    // Asks for the first and the third at once, which radio buttons can't both hold.
    radios.SetInitialStates(true, false, true);
    ASSERT_TRUE(radios.Create(host.m_hWnd, RECT{0, 0, 200, 100}, 0));
    EXPECT_EQ(radios.GetCheck1(), BST_UNCHECKED) << "the later initial state wins among radios";
    EXPECT_EQ(radios.GetCheck3(), BST_CHECKED);
    radios.SetCheck2(true);
    EXPECT_EQ(radios.GetCheck1(), BST_UNCHECKED);
    EXPECT_EQ(radios.GetCheck2(), BST_CHECKED);
    EXPECT_EQ(radios.GetCheck3(), BST_UNCHECKED);
    // A click on a radio button moves the choice too.
    ::SendMessageW(radios.GetButton(0), BM_CLICK, 0, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(radios.GetCheck1(), BST_CHECKED);
    EXPECT_EQ(radios.GetCheck2(), BST_UNCHECKED);

    CButtonGroupWrapper boxes;
    // The second box is left out on purpose, so that setting its check below has no button to act
    // on.
    boxes.Configure(false, true, false, true, u"", u"Red", u"Green", u"Blue", false, nullptr, 0);
    ASSERT_TRUE(boxes.Create(host.m_hWnd, RECT{0, 120, 200, 220}, 0));
    boxes.SetCheck1(true);
    boxes.SetCheck3(true);
    EXPECT_EQ(boxes.GetCheck1(), BST_CHECKED);
    EXPECT_EQ(boxes.GetCheck3(), BST_CHECKED) << "check boxes are independent";
    boxes.SetCheck2(true);
    EXPECT_EQ(boxes.GetCheck2(), BST_UNCHECKED) << "a button not configured stays unchecked";
    boxes.SetCheck1(false);
    EXPECT_EQ(boxes.GetCheck1(), BST_UNCHECKED);
    EXPECT_EQ(boxes.GetCheck3(), BST_CHECKED);
}

TEST_F(ControlWrappers, enableThePickerExactlyWhileItsBoxIsOff)
{
    // Reads the enabled state from the picker's WS_TABSTOP style, so these checks rest on the
    // wrapper switching that bit together with the check box.
    const auto pickerEnabled = [](HWND picker) { return (GetWindowLongPtrW(picker, GWL_STYLE) & WS_TABSTOP) != 0; };
    // Both initial states are run, since the picker must be right straight after creation and not
    // only after a SetCheck.
    for (bool initial : {false, true})
    {
        SCOPED_TRACE(initial);
        CColorPickerWrapper colour;
        colour.Configure(true, u"Background", u"Transparent", nullptr, 3);
        colour.SetInitialCheck(initial);
        HWND placeholder = Placeholder(RECT{10, 10, 260, 60});
        ASSERT_TRUE(colour.ReplacePlaceholder(placeholder, 4, nullptr));
        EXPECT_FALSE(IsWindow(placeholder));
        ASSERT_TRUE(IsWindow(colour.GetPicker()));
        EXPECT_EQ(GetDlgCtrlID(colour.GetCheckBox()), kWrapperPickerCheckId);
        EXPECT_EQ(colour.GetCheck(), initial ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(pickerEnabled(colour.GetPicker()), !initial);
        colour.SetCheck(!initial);
        EXPECT_EQ(pickerEnabled(colour.GetPicker()), initial);
        // Starting from checked, the box is already off here, so this also covers setting the
        // state it has.
        colour.SetCheck(false);
        EXPECT_TRUE(pickerEnabled(colour.GetPicker()));

        // Geometry: check box at x 25, picker 10 right of it, 60 × 20, on the row.
        const RECT check = ChildRect(colour.GetCheckBox());
        const RECT picker = ChildRect(colour.GetPicker());
        EXPECT_EQ(check.left, 25);
        // The placeholder's top is 10 and the row starts 16 below it.
        EXPECT_EQ(check.top, 10 + 16);
        EXPECT_EQ(check.right - check.left, controlwrappers::TextWidth(colour.GetFrame(), u"Transparent") + 30);
        EXPECT_EQ(picker.left, check.right + 10);
        EXPECT_EQ(picker.top, check.top);
        EXPECT_EQ(picker.right - picker.left, 60);
        EXPECT_EQ(picker.bottom - picker.top, 20);

        colour.SetColor(RGB(12, 200, 34));
        EXPECT_EQ(colour.GetColor(), RGB(12, 200, 34));
        // Saved in the first round only, so the second doesn't overwrite the picture.
        if (!initial)
            SavePicture("edit-wrapper-colour.png");
        for (HWND w : {colour.GetCheckBox(), colour.GetPicker(), colour.GetFrame()})
            ::DestroyWindow(w);
    }

    // Without a check box: a label, the picker after the title, SetCheck ignored.
    CColorPickerWrapper plain;
    plain.Configure(false, u"Colour:", u"", nullptr, 0);
    ASSERT_TRUE(plain.Create(host.m_hWnd, RECT{0, 100, 250, 140}, 0, nullptr));
    EXPECT_EQ(plain.GetCheckBox(), nullptr);
    // The rectangle starts at x 0, so the picker's left edge is just the title's width plus 20.
    EXPECT_EQ(ChildRect(plain.GetPicker()).left, controlwrappers::TextWidth(plain.GetFrame(), u"Colour:") + 20);
    plain.SetCheck(true);
    EXPECT_EQ(plain.GetCheck(), BST_UNCHECKED);
    EXPECT_TRUE(pickerEnabled(plain.GetPicker()));
    WCHAR className[32] = {};
    ::GetClassNameW(plain.GetFrame(), className, 32);
    // Without a check box the frame is a plain label rather than a group box. Window class names
    // ignore case, so the comparison does too.
    EXPECT_EQ(_wcsicmp(className, u"static"), 0);
}

TEST_F(ControlWrappers, keepTheAnglesDialEditAndSpinInStep)
{
    struct Case
    {
        int layout;
        double initial;
        int shown;
    };
    // Each layout gets its own initial angle: 44.6 shows the rounding to 45, and 0.0 shows that
    // zero is still written into the edit as text.
    for (const Case c : {Case{CAngleCtrlWrapper::kSideBySide, 44.6, 45}, Case{CAngleCtrlWrapper::kStacked, 0.0, 0}})
    {
        SCOPED_TRACE(c.layout);
        CAngleCtrlWrapper angle;
        angle.Configure(u"Angle:", nullptr, c.layout);
        angle.SetInitialAngle(c.initial);
        const RECT place{20, 20, 180, 100};
        HWND placeholder = Placeholder(place);
        ASSERT_TRUE(angle.ReplacePlaceholder(placeholder, 5, nullptr));
        EXPECT_FALSE(IsWindow(placeholder));
        EXPECT_EQ(angle.GetAngle(false), c.shown) << "the initial angle rounded";
        EXPECT_EQ(Text(angle.GetEdit()), c.shown ? u"45" : u"0");
        EXPECT_EQ(GetDlgCtrlID(angle.GetEdit()), kWrapperAngleEditId);
        // The dial, the edit and the spin each lead back to their wrapper, while the label,
        // checked next, leads to none.
        for (HWND control : {angle.GetDial(), angle.GetEdit(), angle.GetSpin()})
            EXPECT_EQ(CAngleCtrlWrapper::FromControl(control), &angle);
        EXPECT_EQ(CAngleCtrlWrapper::FromControl(angle.GetLabel()), nullptr);

        const int w = controlwrappers::TextWidth(angle.GetLabel(), u"Angle:");
        const RECT dial = ChildRect(angle.GetDial());
        const RECT edit = ChildRect(angle.GetEdit());
        EXPECT_EQ(dial.left, place.left + w + 10);
        EXPECT_EQ(dial.top, place.top);
        // The placeholder is 80 high and the edit 20. Stacked, the edit sits at the bottom from y
        // 80 and leaves the dial 60; side by side, the dial takes all 80 and the edit is centred
        // at y 50.
        if (c.layout == CAngleCtrlWrapper::kStacked)
        {
            EXPECT_EQ(dial.bottom - dial.top, 80 - 20);
            EXPECT_EQ(edit.top, place.bottom - 20);
        }
        else
        {
            EXPECT_EQ(dial.right - dial.left, 80);
            EXPECT_EQ(dial.bottom - dial.top, 80);
            EXPECT_EQ(edit.top, place.top + (80 - 20) / 2);
        }
        EXPECT_EQ(ChildRect(angle.GetLabel()).top, edit.top);

        angle.SetAngle(90, true, true);
        // The busy state must have ended by the time SetAngle returns, although setting the angle
        // also updates the edit, the spin and the dial.
        EXPECT_FALSE(angle.IsBusy());
        EXPECT_EQ(SendMessageW(angle.GetDial(), kAngleGetDegrees, 0, 0), 90);
        EXPECT_EQ(Text(angle.GetEdit()), u"90");
        EXPECT_EQ(SendMessageW(angle.GetSpin(), UDM_GETPOS32, 0, 0), 90);

        // Without the dial: it keeps its needle (the spin, the edit's buddy, moves).
        angle.SetAngle(135, true, false);
        EXPECT_EQ(SendMessageW(angle.GetDial(), kAngleGetDegrees, 0, 0), 90);
        EXPECT_EQ(Text(angle.GetEdit()), u"135");

        // 360 points the dial east (0) and stays 360 without the modulo.
        angle.SetAngle(360, true, true);
        // Taken modulo 360, so a dial that reports either 0 or 360 passes.
        EXPECT_EQ(SendMessageW(angle.GetDial(), kAngleGetDegrees, 0, 0) % 360, 0);
        EXPECT_EQ(angle.GetAngle(false), 360);
        EXPECT_EQ(angle.GetAngle(true), 0);
        // Neither the edit nor the dial is updated here; only the stored angle is tested: 725 - 2
        // * 360 = 5.
        angle.SetAngle(725, false, false);
        EXPECT_EQ(angle.GetAngle(true), 5);
        // The % operator of C++ would leave -30 negative, so the modulo has to bring it round to
        // 330.
        angle.SetAngle(-30, false, false);
        EXPECT_EQ(angle.GetAngle(true), 330);

        angle.Show(false);
        for (HWND control : {angle.GetDial(), angle.GetEdit(), angle.GetSpin(), angle.GetLabel()})
            EXPECT_FALSE(IsWindowVisible(control));
        angle.Show(true);
        // IsWindowVisible also needs every ancestor to be visible, so this relies on the host
        // being shown.
        EXPECT_TRUE(IsWindowVisible(angle.GetDial()));
        if (c.layout == CAngleCtrlWrapper::kSideBySide)
        {
            angle.SetAngle(45, true, true);
            SavePicture("edit-wrapper-angle.png");
        }
        for (HWND control : {angle.GetDial(), angle.GetEdit(), angle.GetSpin(), angle.GetLabel()})
            ::DestroyWindow(control);
    }
}

} // namespace control_wrappers_test
