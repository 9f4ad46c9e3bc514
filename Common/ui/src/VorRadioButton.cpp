// The radio button painted on its parent's background.

#include "Common/ui/VorRadioButton.h"

#include "Common/ui/ColorScheme.h"
#include "Common/ui/DpiHelper.h"

namespace
{
constexpr double kDisabledBlend = 0.5;
} // namespace

BEGIN_MESSAGE_MAP(CVorRadioButton, CButton)
ON_WM_PAINT()
ON_MESSAGE(WM_UPDATEUISTATE, OnUpdateUIState)
END_MESSAGE_MAP()

void CVorRadioButton::EnableWithRepaint(BOOL enable)
{
    SendMessage(WM_SETREDRAW, FALSE);
    EnableWindow(enable);
    SendMessage(WM_SETREDRAW, TRUE);
    Invalidate(TRUE);
}

void CVorRadioButton::SetTextWithRepaint(LPCWSTR text)
{
    SendMessage(WM_SETREDRAW, FALSE);
    SetWindowText(text);
    SendMessage(WM_SETREDRAW, TRUE);
    Invalidate(TRUE);
}

LRESULT CVorRadioButton::OnUpdateUIState(WPARAM, LPARAM) { return 0; }

void CVorRadioButton::OnPaint()
{
    int textTop = 0;
    CRect client;
    GetClientRect(&client);
    const int glyph = CDpiHelper::ScaleX(kGlyphColumn);
    {
        CPaintDC dc(this);
        const int saved = dc.SaveDC();
        HBRUSH parentBrush = nullptr;
        if (CWnd* parent = GetParent())
            parentBrush = reinterpret_cast<HBRUSH>(
                parent->SendMessage(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(m_hWnd)));
        ::SelectObject(dc.m_hDC, ::GetStockObject(NULL_BRUSH));
        CRect text = client;
        text.left += glyph;
        // The whole control: the part of the circle's column above the text
        // is painted by nobody else, and a window here starts out black.
        if (parentBrush)
            ::FillRect(dc.m_hDC, &client, parentBrush);
        ::SelectObject(dc.m_hDC, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
        dc.SetBkMode(TRANSPARENT);
        if (!IsWindowEnabled())
            dc.SetTextColor(BlendColor(dc.GetTextColor(), dc.GetBkColor(), kDisabledBlend));
        CString label;
        GetWindowText(label);
        CRect measured = text;
        dc.DrawText(label, &measured, DT_CALCRECT | DT_WORDBREAK);
        // The block of lines is centred in the control's height.
        text.top = (text.bottom - measured.bottom) / 2;
        textTop = text.top;
        dc.DrawText(label, &text, DT_WORDBREAK | DT_VCENTER);
        dc.RestoreDC(saved);
    }
    // Only the circle comes from the standard painting.
    CRect column(0, textTop, glyph, client.bottom);
    InvalidateRect(&column, TRUE);
    Default();
}
