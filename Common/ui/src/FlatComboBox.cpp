// The flat combo box.

#include "Common/ui/FlatComboBox.h"

#include "Common/ui/ColorScheme.h"
#include "Common/ui/VisualStyles.h"
#include "Platform/mfc/Dc.h"
#include "Platform/windows/SystemMetrics.h"

namespace
{
// Margins from the client edges to the edit area. All four at zero stands for not measured yet,
// which is what Measured() tests.
RECT editInsets{0, 0, 0, 0}; // shared by every flat combo box
constexpr int kGradientBands = 64;

bool Measured() { return editInsets.left || editInsets.top || editInsets.right || editInsets.bottom; }

// The right and bottom values are margins counted inwards, so one measurement serves boxes of
// other sizes. A client of 0,0,100,24 with an edit of 3,3,80,21 is kept as 3,3,20,3.
void Remember(const CRect& client, const CRect& edit)
{
    editInsets = RECT{edit.left - client.left, edit.top - client.top, client.right - edit.right,
                      client.bottom - edit.bottom};
}

// Null when the combo has no edit child, as with a drop-down list. OnPaint then draws the selected
// text itself.
HWND EditChild(HWND combo) { return ::GetDlgItem(combo, IDC_COMBOEDIT); }

// Entries are found by position through the kCombo indexes, so their order must follow those
// constants. Each literal is a grey with three equal bytes, so COLORREF's blue-green-red order
// makes no difference here.
const COLORREF kDefaults[kComboColorCount] = {kComboUseDefault, kComboUseDefault, kComboUseDefault, 0x6E6E6E,
                                              0xACACAC,         0xACACAC,         0x808080,         0xFFFFFF};
} // namespace

// A vertical ramp runs from a at the bottom to b at the top, a horizontal one from a at the left
// to b at the right. The start and end percentages reserve solid strips at the top or left and at
// the bottom or right, and the ramp fills what remains of r.
void DrawBandedGradient(HDC hdc, RECT r, COLORREF a, COLORREF b, bool vertical, int startPercent, int endPercent)
{
    auto fill = [&](const RECT& area, COLORREF c) {
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(hdc, &area, brush);
        DeleteObject(brush);
    };
    if (a == b)
    {
        fill(r, a);
        return;
    }
    const int extent = vertical ? r.bottom - r.top : r.right - r.left;
    if (startPercent > 0)
    {
        const int band = extent * startPercent / 100;
        RECT start = r;
        if (vertical)
        {
            start.bottom = start.top + band;
            r.top += band;
        }
        else
        {
            start.right = start.left + band;
            r.left += band;
        }
        // The top of a vertical ramp is its b end, so the strip there takes b, while a horizontal
        // ramp begins with a.
        fill(start, vertical ? b : a);
    }
    if (endPercent > 0)
    {
        const int band = extent * endPercent / 100;
        RECT end = r;
        if (vertical)
        {
            end.top = end.bottom - band;
            r.bottom -= band;
        }
        else
        {
            end.left = end.right - band;
            r.right -= band;
        }
        fill(end, vertical ? a : b);
    }
    // Past 100 percent the strips have used up r and it may be inverted. At exactly 100 rounding
    // can still leave pixels: an extent of 5 split 50/50 gives strips of 2 and 2, and the ramp
    // paints the last one.
    if (startPercent + endPercent > 100)
        return;
    const int rest = vertical ? r.bottom - r.top : r.right - r.left;
    for (int k = 0; k < kGradientBands; ++k)
    {
        // Both edges come from the same formula, so bands meet without gaps or overlap and the
        // last one ends exactly at rest. With 20 pixels, k = 0 to 2 give empty bands and are
        // skipped, and k = 3 paints the first pixel.
        const int from = k * rest / kGradientBands, to = (k + 1) * rest / kGradientBands;
        if (from == to)
            continue;
        // The weight of b stops at 63/64, so the ramp ends just short of b. Going from 0 to 255
        // gives 127 at k = 32 and 251 at k = 63.
        auto mix = [k](int ca, int cb) { return (ca * (kGradientBands - k) + cb * k) / kGradientBands; };
        const COLORREF c = RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
                               mix(GetBValue(a), GetBValue(b)));
        RECT band = r;
        if (vertical)
        {
            // From the bottom up.
            band.bottom = r.bottom - from;
            band.top = r.bottom - to;
        }
        else
        {
            band.left = r.left + from;
            band.right = r.left + to;
        }
        fill(band, c);
    }
}

BEGIN_MESSAGE_MAP(CFlatComboBox, CComboBox)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_CONTROL_REFLECT_EX(CBN_SELCHANGE, OnSelectionOrFocus)
ON_CONTROL_REFLECT_EX(CBN_SETFOCUS, OnSelectionOrFocus)
ON_CONTROL_REFLECT_EX(CBN_KILLFOCUS, OnSelectionOrFocus)
END_MESSAGE_MAP()

CFlatComboBox::CFlatComboBox()
{
    std::copy(std::begin(kDefaults), std::end(kDefaults), m_colors);
    // The brush is made even when the background is kComboUseDefault. OnCtlColor hands it out only
    // for a real colour.
    m_backgroundBrush = CreateSolidBrush(m_colors[kComboBackground]);
}

CFlatComboBox::~CFlatComboBox()
{
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
}

RECT CFlatComboBox::GetEditInsets() { return editInsets; }
void CFlatComboBox::ResetEditInsetsForTests() { editInsets = RECT{0, 0, 0, 0}; }

// The caller must supply kComboColorCount entries, since the array parameter is only a pointer. No
// repaint is requested here, so the new colours show at the next paint.
void CFlatComboBox::SetColors(const COLORREF colors[kComboColorCount])
{
    std::copy(colors, colors + kComboColorCount, m_colors);
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
    m_backgroundBrush = CreateSolidBrush(m_colors[kComboBackground]);
}

// SetFlat may be called before the window exists. It then has no effect on the theme, and OnSize
// applies the rule once the window gets its size.
void CFlatComboBox::ApplyThemeRule()
{
    if (!m_hWnd)
        return;
    if (m_flat)
        UxTheme_SetWindowTheme(m_hWnd, u"", u"");
    else if (UxTheme_Load())
        UxTheme_SetWindowTheme(m_hWnd, u"", u"ComboBox");
}

void CFlatComboBox::SetFlat(BOOL flat)
{
    m_flat = flat;
    ApplyThemeRule();
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CFlatComboBox::OnSize(UINT nType, int cx, int cy)
{
    CComboBox::OnSize(nType, cx, cy);
    ApplyThemeRule();
}

// TRUE tells Windows the background is dealt with, so no erase shows between two paints.
BOOL CFlatComboBox::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CFlatComboBox::OnSelectionOrFocus()
{
    // The selected text and its focus highlight are drawn in OnPaint, so a change of either needs
    // a fresh paint.
    Invalidate(TRUE);
    return FALSE; // the parent hears of it too
}

HBRUSH CFlatComboBox::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (!m_flat)
        return CComboBox::OnCtlColor(pDC, pWnd, nCtlColor);
    // The question is passed on to the parent with the child's own DC, so text colours the parent
    // sets there take effect, and its brush is returned unchanged.
    if (m_colors[kComboBackground] == kComboUseDefault)
    {
        CWnd* parent = GetParent();
        return parent ? reinterpret_cast<HBRUSH>(parent->SendMessage(WM_CTLCOLOREDIT,
                                                                     reinterpret_cast<WPARAM>(pDC->m_hDC),
                                                                     reinterpret_cast<LPARAM>(pWnd->m_hWnd)))
                      : nullptr;
    }
    pDC->SetTextColor(m_colors[kComboText]);
    pDC->SetBkColor(m_colors[kComboBackground]);
    // The combo keeps ownership of this brush and frees it in SetColors or the destructor.
    return m_backgroundBrush;
}

// Tries the remembered margins, then this combo's own edit child, then a hidden probe, and last
// fixed margins. With margins 3,3,20,3 a client of 150 by 24 gives 3,3,130,21. The first
// successful measurement serves all flat combo boxes from then on.
CRect CFlatComboBox::EditRect(const CRect& client)
{
    if (Measured())
        return CRect(client.left + editInsets.left, client.top + editInsets.top, client.right - editInsets.right,
                     client.bottom - editInsets.bottom);
    if (HWND edit = EditChild(m_hWnd))
    {
        CRect e;
        ::GetWindowRect(edit, &e);
        ScreenToClient(&e);
        Remember(client, e);
        return e;
    }
    // A hidden drop-down combo box of this size shows where an edit area lies.
    CComboBox probe;
    if (probe.Create(WS_CHILD | CBS_DROPDOWN, client, this, 0xFFFF))
    {
        CRect e;
        if (HWND edit = EditChild(probe.m_hWnd))
        {
            ::GetWindowRect(edit, &e);
            ::MapWindowPoints(nullptr, probe.m_hWnd, reinterpret_cast<POINT*>(&e), 2);
            // Text is drawn bottom-aligned to this edge, so the trim lifts it by three pixels. It
            // becomes part of the shared margins.
            e.bottom -= 3;
            Remember(client, e);
        }
        probe.DestroyWindow();
        // Without an edit child in the probe nothing was remembered and e holds no measurement, so
        // the fixed margins below are used and the next paint tries again.
        if (Measured())
            return e;
    }
    return CRect(client.left + 3, client.top + 3, client.right - 20, client.bottom - 3);
}

void CFlatComboBox::OnPaint()
{
    if (!m_flat)
    {
        Default();
        return;
    }
    CRect client;
    GetClientRect(&client);
    const CRect edit = EditRect(client);
    const HWND editWindow = EditChild(m_hWnd);
    {
        // Creating and destroying this object validates the update region; otherwise WM_PAINT
        // would keep coming. The drawing itself goes through a client DC, which is not clipped to
        // that region, so the whole face is redrawn each time.
        CPaintDC validate(this);
    }
    if (editWindow)
        ::InvalidateRect(editWindow, nullptr, TRUE);

    CClientDC dc(this);
    HBRUSH brush = nullptr;
    bool ownBrush = false;
    // The parent may also set text colours in this DC, and the text below uses them. Its brush and
    // the system brush are not ours to delete, which ownBrush keeps track of.
    if (m_colors[kComboBackground] == kComboUseDefault)
    {
        CWnd* parent = GetParent();
        brush = parent ? reinterpret_cast<HBRUSH>(parent->SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.m_hDC),
                                                                      reinterpret_cast<LPARAM>(m_hWnd)))
                       : nullptr;
        if (!brush)
            brush = GetSysColorBrush(COLOR_WINDOW);
    }
    else
    {
        brush = CreateSolidBrush(m_colors[kComboBackground]);
        ownBrush = true;
    }
    if (m_colors[kComboText] != kComboUseDefault)
    {
        dc.SetTextColor(m_colors[kComboText]);
        dc.SetBkColor(m_colors[kComboBackground]);
    }
    {
        // The edit child's area is cut out for this fill only. The text colours were set before
        // SaveDC, so RestoreDC keeps them.
        const int saved = dc.SaveDC();
        if (editWindow)
            dc.ExcludeClipRect(&edit);
        CRect inside = client;
        inside.DeflateRect(1, 1);
        // The fill stops exactly where the button rectangle begins, at edit.right + 1.
        inside.right = edit.right + 1;
        ::FillRect(dc.m_hDC, &inside, brush);
        dc.RestoreDC(saved);
    }
    if (!editWindow)
    {
        if (::GetFocus() == m_hWnd && !GetDroppedState())
        {
            dc.FillSolidRect(&edit, GetSysColor(COLOR_HIGHLIGHT));
            dc.DrawFocusRect(&edit);
            // The selection on the highlight reads in the highlight's own text colour, whatever the scheme's.
            dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        const int selected = GetCurSel();
        if (selected >= 0)
        {
            CString text;
            GetLBText(selected, text);
            CFont* old = dc.SelectObject(GetFont());
            // Without a colour of its own, disabled text is blended half and half from the DC's
            // current text and background colours.
            if (!IsWindowEnabled())
                dc.SetTextColor(m_colors[kComboDisabledText] != kComboUseDefault
                                    ? m_colors[kComboDisabledText]
                                    : BlendColor(dc.GetTextColor(), dc.GetBkColor(), 0.5));
            CRect textRect(edit.left + 1, edit.top, edit.right, edit.bottom - 1);
            dc.DrawText(text, &textRect, DT_SINGLELINE | DT_BOTTOM);
            if (old)
                dc.SelectObject(old);
        }
    }
    if (ownBrush)
        DeleteObject(brush);
    CBrush frame(m_colors[kComboFrame]);
    dc.FrameRect(&client, &frame);
    const CRect button(edit.right + 1, client.top + 1, client.right - 1, client.bottom - 1);
    // The bottom colour goes first because a vertical ramp starts at the bottom.
    DrawBandedGradient(dc.m_hDC, button, m_colors[kComboButtonBottom], m_colors[kComboButtonTop], true, 0, 0);
    dc.Draw3dRect(&button, m_colors[kComboButtonFrame], m_colors[kComboButtonFrame]);
    CPen pen(PS_SOLID, 1, m_colors[kComboArrow]);
    CPen* oldPen = dc.SelectObject(&pen);
    // LineTo leaves out its end point, so the three strokes are 5, 3 and 1 pixels wide and form a
    // triangle pointing down.
    const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    dc.MoveTo(cx - 2, cy - 1);
    dc.LineTo(cx + 3, cy - 1);
    dc.MoveTo(cx - 1, cy);
    dc.LineTo(cx + 2, cy);
    dc.MoveTo(cx, cy + 1);
    dc.LineTo(cx + 1, cy + 1);
    dc.SelectObject(oldPen);
}
