// The slider of the settings dialogs and edit panels: a bitmap slider and,
// by its style, a masked numeric edit and a spin button beside or below it,
// kept in step. Dragging rewrites the edit, typing moves the slider, the spin
// and the wheel move both, a right click returns to the default value. Each
// new value is reported to the parent with kFancySliderChanged (wParam the
// slider's window); the parent reads it with GetPos.
//
// The window is the dialog's custom control of class "CFancySlider":
//
//     FancySliderParams p{u"Amount", 0, 100, 50, 0};
//     m_amount.SetParams(p);              // before the window exists
//     m_amount.SubclassDlgItem(IDC_AMOUNT, this);
//     m_amount.Create(33);                // builds the parts inside it
//
// A style number picks one of forty looks (GetSliderStyle); an unknown
// number gives style 0.
#pragma once

#include "Common/ui/BitmapSlider.h"
#include "Common/ui/MaskedEdit.h"

#include "Platform/mfc/CommonControls.h"

#include <memory>

inline constexpr UINT kFancySliderChanged = WM_USER + 50;
inline constexpr UINT kFancySliderHover = WM_USER + 51;
inline constexpr UINT kFancySliderPartId = 3455; // the bitmap slider and the edit
inline constexpr UINT kFancySliderSpinId = 3456;
inline constexpr float kKeepSliderValue = -999999.0f;

struct SliderStyle
{
    int number;
    int channel, activeChannel, thumb, activeThumb;
    int vertical, showValue;
    int width, height;
    int spin, edit, frame;
};

// The style of that number; entry 0 for a number not in the table.
const SliderStyle& GetSliderStyle(int number);

struct FancySliderParams
{
    CString caption;
    float minimum = 0;
    float maximum = 0;
    float value = kKeepSliderValue; // kKeepSliderValue leaves the current value
    int floatMode = 0;              // non-zero: decimals in the edit
};

// The flat spin button of the newer styles: two chevrons on 0xF6F6F6.
class CFancySpinButtonCtrl : public CSpinButtonCtrl
{
protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

class CFancySlider : public CWnd
{
public:
    CFancySlider();
    ~CFancySlider() override;

    void SetParams(const FancySliderParams& params);
    BOOL Create(int styleNumber, const SliderCacheStyle* cacheStyle = nullptr);
    // Range, default value and caption (null keeps it); answers the reported value.
    int SetRange(float minimum, float maximum, float value, LPCWSTR caption = nullptr);
    virtual int GetPos();
    virtual void SetPos(int value);
    CBitmapSlider& GetSlider() { return m_slider; }
    void ReloadChannel(const SliderCacheStyle& cacheStyle);
    void SetStep(int step, BOOL logarithmic, BOOL apply);
    void SetValueDivisor(int divisor) { m_slider.SetValueDivisor(divisor); }
    void SetLabel(LPCWSTR text) { m_slider.SetCaption(text); }
    CString GetCaption() const { return m_slider.GetCaption(); }
    CSize GetTotalSize() const;

    void SetNotifyParent(BOOL notify) { m_notifyParent = notify; }
    void SetResetOnRightClick(BOOL reset) { m_resetOnRightClick = reset; }
    void SetHoverNotify(BOOL notify, int param) { m_hoverNotify = notify, m_hoverParam = param; }
    const SliderStyle& GetStyle() const { return m_style; }
    CAMSEdit* GetEdit() const { return m_edit.get(); }
    CSpinButtonCtrl* GetSpin() const { return m_spin.get(); }
    BOOL HasFlatLook() const { return m_flatLook; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnEnable(BOOL bEnable);
    void OnSetFocus(CWnd* pOldWnd);
    LRESULT OnSliderMoved(WPARAM wParam, LPARAM lParam);
    void OnSpinDelta(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEditChange();
    DECLARE_MESSAGE_MAP()

private:
    // Step 1 of every change: spin and edit follow, then the parent hears of a new value.
    void Follow(bool rewriteEdit);
    void Report(bool always);
    void WriteEdit(int value);
    int PageSize() const;
    void ResetToDefault();

    CBitmapSlider m_slider;
    std::unique_ptr<CSpinButtonCtrl> m_spin;
    std::unique_ptr<CAMSEdit> m_edit;
    BOOL m_flatLook = FALSE;
    HCURSOR m_arrowCursor = nullptr;
    HCURSOR m_gripCursor = nullptr;
    float m_minimum = 0, m_maximum = 0;
    float m_value = 10.0f;
    float m_outMinimum = 0, m_outMaximum = 0;
    int m_floatMode = 0;
    BOOL m_notifyParent = TRUE;
    BOOL m_logarithmic = FALSE;
    BOOL m_trackingMouse = FALSE;
    BOOL m_resetOnRightClick = TRUE;
    BOOL m_hoverNotify = FALSE;
    int m_hoverParam = 0;
    SliderStyle m_style;
    COLORREF m_backgroundColour = 0;
    int m_step = 1;
    int m_lastReported = -1;
};
