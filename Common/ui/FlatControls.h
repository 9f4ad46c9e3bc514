// Small flat-look controls of the edit panels and search dialogs:
// - CNumEdit: an edit that takes digits, at most one sign (first) and at most
//   one decimal point, each as its flags allow;
// - CVorGroupBox: a group box drawn with a faint one-pixel frame;
// - CVorSpinButtonCtrl: a spin drawn flat in the dialog's colours, the half
//   under the pointer highlighted;
// - CVorListCtrl: a list with a flat border and a tight selection highlight
//   behind the text;
// - CDlgPopupSliders (template 7028): a borderless pop-up of up to ten
//   labelled sliders that reports each change to its parent and closes, as
//   OK, when it loses activation.
#pragma once

#include "Common/ui/Edits.h"
#include "Common/ui/FancySlider.h"

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/ListCtrl.h"

#include <array>
#include <memory>

class CNumEdit : public CVorEdit
{
public:
    enum Flags
    {
        kAllowDecimal = 0x1,
        kAllowNegative = 0x2,
    };
    explicit CNumEdit(int flags = 0) { SetFlags(flags); }
    void SetFlags(int flags)
    {
        m_allowDecimal = (flags & kAllowDecimal) != 0;
        m_allowNegative = (flags & kAllowNegative) != 0;
    }

protected:
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()

private:
    bool m_allowDecimal = false;
    bool m_allowNegative = false;
};

class CVorGroupBox : public CButton
{
public:
    // Without flicker: redrawing off while the text changes.
    virtual void SetCaption(LPCWSTR caption);

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

class CVorSpinButtonCtrl : public CSpinButtonCtrl
{
public:
    ~CVorSpinButtonCtrl() override = default;
    // Off: the standard control paints.
    void SetFlat(bool flat);
    // The half last found under the pointer (empty for none).
    CRect GetHotRect() const { return m_hot; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

private:
    void Halves(CRect& first, CRect& second) const;

    int m_horizontal = 0;
    int m_tracking = 0;
    CRect m_hot;
    int m_flat = 1;
};

class CVorListCtrl : public CListCtrl
{
public:
    CVorListCtrl();
    void SetSelectionColors(COLORREF back, COLORREF text);
    // -1: automatic (the dialog's text and background mixed).
    void SetBorderColor(COLORREF colour) { m_borderColor = colour; }
    void SetFlatBorder(bool flat) { m_flatBorder = flat; }
    void SetShowIcons(bool show) { m_showIcons = show; }
    bool GetShowIcons() const { return m_showIcons; }

protected:
    void OnNcPaint();
    void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    bool m_flatBorder = true;
    bool m_showIcons = false;
    COLORREF m_selectedTextColor;
    COLORREF m_selectedBackColor;
    COLORREF m_borderColor = static_cast<COLORREF>(-1);
};

inline constexpr UINT kPopupSliderChanged = WM_USER + 51; // 1075, to the parent: wParam the slider's id, lParam its position
inline constexpr UINT kPopupSlidersClosed = WM_USER + 52; // 1076, to the parent: wParam the panel value, lParam 1 OK, 2 cancelled

class CDlgPopupSliders : public CDialog
{
public:
    enum
    {
        IDD = 7028,
        kMaxSliders = 10,
        kFirstSliderId = 19003,
        kDefaultStyle = 33,
    };
    enum Closed
    {
        kClosedOk = 1,
        kClosedCancelled = 2,
    };
    struct Slider
    {
        CString label;
        int id = 0;
        int minimum = 0;
        int maximum = 100;
        int value = 0;
        int style = kDefaultStyle;
    };
    // The count is kept to 1..10; sliders beyond the given ones keep the defaults.
    CDlgPopupSliders(CWnd* parent, int panelValue, int count, const Slider* sliders);

    // Modeless over the parent, its top-left corner at (x, y) in screen coordinates.
    void ShowAt(int x, int y);
    int GetCount() const { return m_count; }
    CFancySlider& GetSlider(int index) { return *m_sliders[static_cast<std::size_t>(index)]; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void Close(int how);

    CWnd* m_parent;
    int m_panelValue;
    int m_count;
    std::array<std::unique_ptr<CFancySlider>, kMaxSliders> m_sliders;
    std::array<Slider, kMaxSliders> m_params;
    bool m_closed = false;
};
