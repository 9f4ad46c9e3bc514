// Compound controls the edit panels build at run time in place of a
// placeholder item of their dialog template:
// - CButtonGroupWrapper: a titled frame with up to three check boxes, or
//   radio buttons when exclusive;
// - CColorPickerWrapper: a titled frame (with a check box) or a label, and a
//   colour picker, enabled while the check box is off;
// - CAngleCtrlWrapper: a label, the round angle dial, a number edit and a
//   spin button kept in step.
// A wrapper owns no window of its own: its controls are the panel's children.
//
//     CAngleCtrlWrapper angle;
//     angle.Configure(u"Angle:", /*instance=*/nullptr, CAngleCtrlWrapper::kSideBySide);
//     angle.SetInitialAngle(45.0);
//     angle.ReplacePlaceholder(GetDlgItem(IDC_ANGLE)->m_hWnd, 0, nullptr);
//     ...
//     const int degrees = angle.GetAngle(/*modulo=*/true);
#pragma once

#include "Common/ui/FlatControls.h"
#include "Common/ui/VorRadioButton.h"

#include "Platform/windows/Window.h"

#include <string>

// The controls' identifiers.
inline constexpr int kWrapperButton1Id = 3363;
inline constexpr int kWrapperButton2Id = 3364;
inline constexpr int kWrapperButton3Id = 3365;
inline constexpr int kWrapperPickerCheckId = 3323;
inline constexpr int kWrapperAngleEditId = 3263;

namespace controlwrappers {
// Height of a check box or radio button: 14 pixels up to 100 logical pixels
// per inch of the screen, 16 above.
inline constexpr int kButtonHeightNormal = 14;
inline constexpr int kButtonHeightLarge = 16;
inline constexpr int kLargeDpiAbove = 100;
int ButtonHeight();
// Whether the screen is above 100 logical pixels per inch.
bool LargeDpi();
// The width of `text` in the GUI font on `dc`, or on the screen's when null.
int TextWidth(HWND measureOn, const std::u16string& text);
} // namespace controlwrappers

class CButtonGroupWrapper
{
public:
    // Geometry of the group (pixels of the parent's client area).
    static constexpr int kFirstRowOffset = 18;  // below the rectangle's top (+2 on large DPI)
    static constexpr int kRowGap = 8;           // between rows, beyond the button height
    static constexpr int kButtonLeft = 25;      // from the parent's left edge
    static constexpr int kButtonExtraWidth = 30;
    static constexpr int kFrameWidth = 200;

    CButtonGroupWrapper() = default;
    virtual ~CButtonGroupWrapper() = default;
    CButtonGroupWrapper(const CButtonGroupWrapper&) = delete;
    CButtonGroupWrapper& operator=(const CButtonGroupWrapper&) = delete;

    void Configure(bool hasTitle, bool hasButton1, bool hasButton2, bool hasButton3, const std::u16string& title,
                   const std::u16string& text1, const std::u16string& text2, const std::u16string& text3,
                   bool exclusive, HINSTANCE instance, int value);
    void SetInitialStates(bool state1, bool state2, bool state3);

    BOOL Create(HWND parent, const RECT& rect, int value);
    // Takes the placeholder's place (its rectangle in the parent's client
    // coordinates) and destroys it; the third argument is not used.
    BOOL ReplacePlaceholder(HWND placeholder, int value, HWND unused = nullptr);

    void SetCheck1(bool on) { SetCheck(0, on); }
    void SetCheck2(bool on) { SetCheck(1, on); }
    void SetCheck3(bool on) { SetCheck(2, on); }
    int GetCheck1() const { return GetCheck(0); }
    int GetCheck2() const { return GetCheck(1); }
    int GetCheck3() const { return GetCheck(2); }

    bool IsCreated() const { return created_; }
    HWND GetFrame() const { return frame_; }
    HWND GetButton(int index) const { return index >= 0 && index < 3 ? buttons_[index] : nullptr; }
    int GetConfigureValue() const { return configureValue_; }
    int GetCreateValue() const { return createValue_; }

private:
    void SetCheck(int index, bool on);
    int GetCheck(int index) const;

    CVorRadioButton buttonCtrls_[3];
    CVorGroupBox frameCtrl_;
    std::u16string title_;
    std::u16string texts_[3];
    HWND frame_ = nullptr;
    HWND buttons_[3] = {};
    HWND parent_ = nullptr;
    bool hasTitle_ = false;
    bool has_[3] = {};
    bool initial_[3] = {};
    bool exclusive_ = false;
    bool created_ = false;
    int configureValue_ = 0;
    int createValue_ = 0;
    HINSTANCE instance_ = nullptr;
};

class CColorPickerWrapper
{
public:
    static constexpr int kCheckRowOffset = 16;   // below the rectangle's top (+2 on large DPI)
    static constexpr int kCheckLeft = 25;
    static constexpr int kCheckExtraWidth = 30;
    static constexpr int kPickerGapAfterCheck = 10;
    static constexpr int kPickerGapAfterTitle = 20;
    static constexpr int kPickerWidth = 60;
    static constexpr int kPickerHeight = 20;
    static constexpr int kFrameWidth = 200;

    CColorPickerWrapper() = default;
    virtual ~CColorPickerWrapper() = default;
    CColorPickerWrapper(const CColorPickerWrapper&) = delete;
    CColorPickerWrapper& operator=(const CColorPickerWrapper&) = delete;

    void Configure(bool hasCheck, const std::u16string& title, const std::u16string& checkText, HINSTANCE instance,
                   int value);
    void SetInitialCheck(bool on) { initialCheck_ = on; }

    BOOL Create(HWND parent, const RECT& rect, int value, HWND insertAfter);
    BOOL ReplacePlaceholder(HWND placeholder, int value, HWND insertAfter);

    void SetColor(COLORREF color);
    COLORREF GetColor() const;
    // The picker is enabled exactly while the check box is off.
    void SetCheck(bool on);
    int GetCheck() const;
    // Sends the picker its enable message with `state` as it stands.
    void SetPickerState(LPARAM state);

    bool IsCreated() const { return created_; }
    HWND GetFrame() const { return frame_; }
    HWND GetCheckBox() const { return check_; }
    HWND GetPicker() const { return picker_; }
    int GetConfigureValue() const { return configureValue_; }
    int GetCreateValue() const { return createValue_; }

private:
    CVorGroupBox frameCtrl_;
    CVorRadioButton checkCtrl_;
    std::u16string title_;
    std::u16string checkText_;
    bool hasCheck_ = false;
    bool initialCheck_ = false;
    HWND frame_ = nullptr;
    HWND check_ = nullptr;
    HWND picker_ = nullptr;
    HWND parent_ = nullptr;
    bool created_ = false;
    int configureValue_ = 0;
    int createValue_ = 0;
    HINSTANCE instance_ = nullptr;
};

class CAngleCtrlWrapper
{
public:
    enum Layout
    {
        kSideBySide = 0,
        kStacked = 1,
    };
    static constexpr int kEditWidth = 60;
    static constexpr int kEditHeight = 20;
    static constexpr int kSpinWidth = 16; // taken from the edit's right edge by its auto buddy
    static constexpr int kDialGap = 10;   // between the label and the dial, the dial and the edit
    static constexpr int kMaxAngle = 359; // the spin button's range is 0..359, wrapping
    static constexpr int kEditTextMax = 10;

    CAngleCtrlWrapper() = default;
    virtual ~CAngleCtrlWrapper() = default;
    CAngleCtrlWrapper(const CAngleCtrlWrapper&) = delete;
    CAngleCtrlWrapper& operator=(const CAngleCtrlWrapper&) = delete;

    // Also registers the "AngleControl" class.
    void Configure(const std::u16string& label, HINSTANCE instance, int layout);
    void SetInitialAngle(double degrees) { initialAngle_ = degrees; }

    BOOL Create(HWND parent, const RECT& rect, int value, HWND insertAfter);
    BOOL ReplacePlaceholder(HWND placeholder, int value, HWND insertAfter);

    // Sets the angle, and the spin button always; the edit and the dial as asked.
    void SetAngle(int degrees, bool updateEdit, bool updateDial);
    int GetAngle(bool modulo) const { return modulo ? ((angle_ % 360) + 360) % 360 : angle_; }
    // Shows or hides the label, the dial, the edit and the spin together.
    void Show(bool on);

    // True while the wrapper itself changes its controls (their
    // notifications are then its own echo).
    bool IsBusy() const { return busy_; }
    bool IsCreated() const { return created_; }
    HWND GetDial() const { return dial_; }
    HWND GetEdit() const { return edit_; }
    HWND GetSpin() const { return spin_; }
    HWND GetLabel() const { return label_; }
    int GetCreateValue() const { return createValue_; }
    // The wrapper a dial, edit or spin button of one belongs to (their user data).
    static CAngleCtrlWrapper* FromControl(HWND control);

private:
    CNumEdit editCtrl_;
    CVorSpinButtonCtrl spinCtrl_;
    std::u16string label_text_;
    HWND dial_ = nullptr;
    HWND edit_ = nullptr;
    HWND spin_ = nullptr;
    HWND parent_ = nullptr;
    HWND label_ = nullptr;
    int angle_ = 0;
    double initialAngle_ = 0.0;
    bool busy_ = false;
    bool created_ = false;
    int layout_ = kSideBySide;
    int createValue_ = 0;
    HINSTANCE instance_ = nullptr;
};
