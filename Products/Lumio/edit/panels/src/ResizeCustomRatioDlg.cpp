/*
 * Asks for a custom ratio as two whole numbers. The caller sets the ratio and limits before
 * opening the dialog, since OnInitDialog copies them into the spin controls, and reads the ratio
 * back after OK. While the user types, HoldInLimits corrects each edit as it changes.
 */
#include "Products/Lumio/edit/panels/ResizeCustomRatioDlg.h"

#include "Platform/mfc/CommonControls.h"

namespace
{
// The edit's text as a whole number (0 for no digits), as the dialog reads it.
int EditNumber(HWND dialog, int edit)
{
    return static_cast<int>(::GetDlgItemInt(dialog, edit, nullptr, TRUE));
}
} // namespace

CResizeCustomRatioDlg::CResizeCustomRatioDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void CResizeCustomRatioDlg::SetRatio(int width, int height)
{
    ratioWidth = width;
    ratioHeight = height;
}

void CResizeCustomRatioDlg::GetRatio(int& width, int& height) const
{
    width = ratioWidth;
    height = ratioHeight;
}

// The minimum must not exceed the maximum, because HoldInLimits relies on some value satisfying
// both.
void CResizeCustomRatioDlg::SetLimits(int minimum, int maximum)
{
    minTerm = minimum;
    maxTerm = maximum;
}

BOOL CResizeCustomRatioDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const struct
    {
        int spin;
        int term;
    } spins[] = {{kWidthSpin, ratioWidth}, {kHeightSpin, ratioHeight}};
    // Range before position: a spin control forces a position into the range it has at that
    // moment.
    for (const auto& s : spins)
    {
        const HWND spin = ::GetDlgItem(m_hWnd, s.spin);
        ::SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(minTerm), static_cast<LPARAM>(maxTerm));
        ::SendMessageW(spin, UDM_SETPOS32, 0, static_cast<LPARAM>(s.term));
    }
    return TRUE;
}

// The members change only here, so cancelling leaves the earlier ratio in place.
void CResizeCustomRatioDlg::OnOK()
{
    ratioWidth = EditNumber(m_hWnd, kWidthEdit);
    ratioHeight = EditNumber(m_hWnd, kHeightEdit);
    EndDialog(IDOK);
}

BOOL CResizeCustomRatioDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == EN_CHANGE && (id == kWidthEdit || id == kHeightEdit))
    {
        HoldInLimits(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CResizeCustomRatioDlg::HoldInLimits(int edit)
{
    const HWND window = ::GetDlgItem(m_hWnd, edit);
    // Text set while the dialog is still hidden is left alone; only edits the user can see are
    // corrected.
    if (!window || !::IsWindowVisible(window))
        return;
    const int value = EditNumber(m_hWnd, edit);
    // With limits 1 and 50, typing 75 becomes 50, and an emptied edit reads as 0 and becomes 1.
    const int held = value > maxTerm ? maxTerm : value < minTerm ? minTerm : value;
    if (held == value)
        return;
    // Rewriting the text comes back here once, now inside the limits.
    ::SetDlgItemInt(m_hWnd, edit, static_cast<UINT>(held), /*isSigned=*/TRUE);
}
