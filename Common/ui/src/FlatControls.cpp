// The numeric-key edit, the flat group box and the pop-up sliders.

#include "Common/ui/FlatControls.h"
#include "Common/ui/ControlsResources.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/DataExchange.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <string_view>

namespace
{
// Letters and punctuation an amount never holds.
constexpr std::u16string_view kRejected =
    u"`~!@#$%^&*()_+|=\\qwertyuiop[]asdfghjkl;'zxcvbnm,/QWERTYUIOP{}ASDFGHJKL:/ZXCVBNM<>?/";
constexpr int kCaptionIndent = 10;
constexpr double kFrameBlend = 0.2;

// The colours the parent gives its dialog background: text and background.
void DialogColours(CWnd& control, HDC dc, COLORREF* text, COLORREF* back)
{
    *text = ::GetSysColor(COLOR_WINDOWTEXT);
    *back = ::GetSysColor(COLOR_BTNFACE);
    // Without a parent the system colours set above stand.
    CWnd* parent = control.GetParent();
    if (!parent)
        return;
    auto brush = reinterpret_cast<HBRUSH>(
        parent->SendMessage(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(parent->m_hWnd)));
    LOGBRUSH lb{};
    // Only a solid brush has a single colour to report; with any other the button face colour
    // stays. The text colour is read from the DC afterwards, because the parent sets it there
    // while answering the message.
    if (brush && ::GetObjectW(brush, sizeof lb, &lb) == sizeof lb && lb.lbStyle == BS_SOLID)
        *back = lb.lbColor;
    *text = ::GetTextColor(dc);
}
} // namespace

// ---- CNumEdit -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNumEdit, CVorEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

void CNumEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const auto ch = static_cast<char16_t>(nChar);
    // Returning without the base call drops the key. Backspace and other control characters are
    // not in the list and pass through.
    if (kRejected.find(ch) != std::u16string_view::npos)
        return;
    if ((ch == u'.' && !m_allowDecimal) || (ch == u'-' && !m_allowNegative))
        return;
    if (ch == u'-' || ch == u'+' || ch == u'.')
    {
        // The selection is about to be replaced, so its characters are left out of the check. With
        // "-12" fully selected a new minus is accepted; with the caret at 0 and nothing selected
        // it is refused, because the old sign stays.
        int start = 0, end = 0;
        GetSel(start, end);
        CString text;
        GetWindowText(text);
        bool sign = false, point = false;
        // What the typed character replaces does not count.
        for (int i = 0; i < text.GetLength(); ++i)
        {
            if (i >= start && i < end)
                continue;
            sign = sign || text[i] == u'+' || text[i] == u'-';
            point = point || text[i] == u'.';
        }
        // One point may stand anywhere, but a sign must be the only one and go in at position 0.
        if (ch == u'.' ? point : (sign || start != 0))
            return;
    }
    CVorEdit::OnChar(nChar, nRepCnt, nFlags);
}

// ---- CVorGroupBox -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVorGroupBox, CButton)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CVorGroupBox::SetCaption(LPCWSTR caption)
{
    // With redraw off the button can't paint the new text by itself during SetWindowText. The
    // caption then appears only through OnPaint.
    SetRedraw(FALSE);
    SetWindowText(caption);
    SetRedraw(TRUE);
    Invalidate(TRUE);
}

BOOL CVorGroupBox::OnEraseBkgnd(CDC*) { return TRUE; }

void CVorGroupBox::OnPaint()
{
    CPaintDC dc(this);
    COLORREF text = 0, back = 0;
    DialogColours(*this, dc.m_hDC, &text, &back);
    CRect client;
    GetClientRect(&client);
    // Nothing erases behind the box: its face is the dialog's.
    dc.FillSolidRect(&client, back);
    HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc.m_hDC, &tm);
    // The frame's top line lies at half the text height, so it runs through the middle of the
    // caption row: a height of 16 puts it 8 pixels down.
    const int h = tm.tmHeight;
    CString caption;
    GetWindowText(caption);
    CPen pen(PS_SOLID, 1, BlendColor(text, back, kFrameBlend));
    // The pen object is destroyed before dc, so the old pen has to be selected back before the
    // method ends.
    HGDIOBJ oldPen = ::SelectObject(dc.m_hDC, pen);
    // Rectangle fills its inside with the current brush; the null brush limits it to the outline.
    HGDIOBJ oldBrush = ::SelectObject(dc.m_hDC, ::GetStockObject(NULL_BRUSH));
    if (!caption.IsEmpty())
    {
        CRect row(client.left + kCaptionIndent, client.top, client.right, client.top + h);
        dc.FillSolidRect(&row, back);
    }
    ::Rectangle(dc.m_hDC, client.left, client.top + h / 2, client.right, client.bottom);
    if (!caption.IsEmpty())
    {
        // Opaque: the frame line breaks under the caption.
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(back);
        dc.SetTextColor(text);
        // Only the text's own background covers the line, so the frame resumes right after the
        // last letter. DT_NOPREFIX prints an ampersand as it is.
        CRect at(client.left + kCaptionIndent, client.top, client.right, client.top + h);
        ::DrawTextW(dc.m_hDC, caption.GetString(), -1, &at, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX);
    }
    ::SelectObject(dc.m_hDC, oldBrush);
    ::SelectObject(dc.m_hDC, oldPen);
    ::SelectObject(dc.m_hDC, oldFont);
}

// ---- CVorSpinButtonCtrl -------------------------------------------------------------

namespace
{
constexpr UINT kSpinHoverMs = 250;
// Applied by Halves only to a vertical spin button that has a buddy window.
constexpr int kBuddyGap = 2;
constexpr double kSpinFrameBlend = 0.75, kSpinArrowBlend = 0.5;

// A two-stroke chevron of two-pixel lines in the middle of a half.
void Chevron(HDC dc, const CRect& half, bool horizontal, bool firstHalf, COLORREF colour)
{
    HPEN pen = ::CreatePen(PS_SOLID, 2, colour);
    HGDIOBJ old = ::SelectObject(dc, pen);
    const CPoint c = half.CenterPoint();
    if (!horizontal)
    {
        // The tip's sign turns the chevron. Around a centre of 10,10 the first half runs 7,11 to
        // 10,8 to 13,11 and points up; the second mirrors it and points down. Horizontal halves
        // point left and right in the same way.
        const int tip = firstHalf ? -1 : 1;
        ::MoveToEx(dc, c.x - 3, c.y - tip, nullptr);
        ::LineTo(dc, c.x, c.y + 2 * tip);
        ::LineTo(dc, c.x + 3, c.y - tip);
    }
    else
    {
        const int tip = firstHalf ? -1 : 1;
        ::MoveToEx(dc, c.x - tip, c.y - 3, nullptr);
        ::LineTo(dc, c.x + 2 * tip, c.y);
        ::LineTo(dc, c.x - tip, c.y + 3);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}
} // namespace

BEGIN_MESSAGE_MAP(CVorSpinButtonCtrl, CSpinButtonCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

void CVorSpinButtonCtrl::SetFlat(bool flat)
{
    m_flat = flat ? 1 : 0;
    if (m_hWnd)
        Invalidate();
}

// One pixel between the halves is left for the dividing line. A client 20 high gives rows 0 to 9
// and 11 to 19, and OnPaint draws the divider on row 10, which is first.bottom. The direction
// comes from m_horizontal, so that must be up to date before the call.
void CVorSpinButtonCtrl::Halves(CRect& first, CRect& second) const
{
    CRect client;
    GetClientRect(&client);
    first = second = client;
    if (m_horizontal)
    {
        const int middle = client.left + client.Width() / 2;
        first.right = middle;
        second.left = middle + 1;
    }
    else
    {
        const int middle = client.top + client.Height() / 2;
        first.bottom = middle;
        second.top = middle + 1;
        if (SendMessage(UDM_GETBUDDY))
        {
            first.left += kBuddyGap;
            second.left += kBuddyGap;
        }
    }
}

BOOL CVorSpinButtonCtrl::OnEraseBkgnd(CDC* pDC)
{
    // OnPaint fills the whole client area in flat mode, so erasing first would only flicker.
    return m_flat ? TRUE : CSpinButtonCtrl::OnEraseBkgnd(pDC);
}

void CVorSpinButtonCtrl::OnPaint()
{
    if (!m_flat)
    {
        Default();
        return;
    }
    // Read again at each paint, before Halves relies on it.
    m_horizontal = (GetStyle() & UDS_HORZ) ? 1 : 0;
    CPaintDC dc(this);
    COLORREF text = 0, back = 0;
    DialogColours(*this, dc.m_hDC, &text, &back);
    const COLORREF frame = BlendColor(text, back, kSpinFrameBlend), arrow = BlendColor(text, back, kSpinArrowBlend);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    CBrush frameBrush(frame);
    dc.FrameRect(&client, &frameBrush);
    CRect first, second;
    Halves(first, second);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // The lit half is worked out from the real cursor position at paint time, not from the last
    // mouse message. m_hot records it for OnMouseMove to compare against, and stays empty when the
    // cursor is outside both halves.
    m_hot.SetRectEmpty();
    for (int i = 0; i < 2; ++i)
    {
        const CRect& half = i == 0 ? first : second;
        const bool hot = half.PtInRect(cursor) != FALSE;
        if (hot)
            m_hot = half;
        CRect inner = half;
        inner.DeflateRect(1, 1);
        CBrush edge(hot ? RGB(0, 0, 0) : arrow);
        dc.FrameRect(&inner, &edge);
        Chevron(dc.m_hDC, half, m_horizontal != 0, i == 0, hot ? RGB(0, 0, 0) : arrow);
    }
    // The dividing line between the halves.
    CPen divider(PS_SOLID, 1, frame);
    CPen* old = dc.SelectObject(&divider);
    if (m_horizontal)
    {
        dc.MoveTo(first.right, client.top);
        dc.LineTo(first.right, client.bottom);
    }
    else
    {
        dc.MoveTo(client.left, first.bottom);
        dc.LineTo(client.right, first.bottom);
    }
    dc.SelectObject(old);
}

void CVorSpinButtonCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_flat)
    {
        if (!m_tracking)
        {
            // A leave request is used up by the one WM_MOUSELEAVE it produces. m_tracking prevents
            // asking again at each move, and OnMouseLeave clears it so that the next entry asks
            // anew.
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, kSpinHoverMs};
            m_tracking = ::TrackMouseEvent(&track) ? 1 : 0;
        }
        // Moves inside the half already lit change nothing and cause no repaint. On the dividing
        // line m_hot is empty, so a move there does repaint.
        if (m_hot.IsRectEmpty() || !m_hot.PtInRect(point))
            Invalidate(FALSE);
    }
    CSpinButtonCtrl::OnMouseMove(nFlags, point);
}

void CVorSpinButtonCtrl::OnMouseLeave()
{
    if (!m_flat)
        return;
    // This only queues the paint, so the state below is cleared before OnPaint looks at the cursor
    // again.
    Invalidate(FALSE);
    m_tracking = 0;
    m_hot.SetRectEmpty();
}

// ---- CVorListCtrl ----------------------------------------------------------------------

namespace
{
constexpr int kCellPadding = 5;
// A fixed step, whatever the width of the icons in the image list.
constexpr int kIconStep = 21;
constexpr int kSelectionSlack = 2;
} // namespace

BEGIN_MESSAGE_MAP(CVorListCtrl, CListCtrl)
LUMIO_MSG_ENTRY(WM_NCPAINT, 0, 0, 0, self->OnNcPaint())
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

CVorListCtrl::CVorListCtrl()
    : m_selectedTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT)), m_selectedBackColor(::GetSysColor(COLOR_HIGHLIGHT))
{
}

// The colours are read while a row is drawn. No repaint is requested here, so rows already on
// screen keep the old ones until they are drawn again.
void CVorListCtrl::SetSelectionColors(COLORREF back, COLORREF text)
{
    m_selectedBackColor = back;
    m_selectedTextColor = text;
}

void CVorListCtrl::OnNcPaint()
{
    // The native frame and scroll bars are drawn first; the two rings below then paint over the
    // edge.
    Default();
    if (!(GetExStyle() & WS_EX_CLIENTEDGE) || !m_flatBorder)
        return;
    CWindowDC dc(this);
    CRect window;
    GetWindowRect(&window);
    // A window DC has its origin at the window's top left corner, so the screen rectangle is moved
    // to 0,0.
    window.OffsetRect(-window.left, -window.top);
    COLORREF border = m_borderColor;
    // The value -1 stands for no border colour set. One is then blended from the dialog's colours
    // with the same weight as the spin button's frame.
    if (border == static_cast<COLORREF>(-1))
    {
        COLORREF text = 0, back = 0;
        DialogColours(*this, dc.m_hDC, &text, &back);
        border = BlendColor(text, back, kSpinFrameBlend);
    }
    CBrush outer(border);
    dc.FrameRect(&window, &outer);
    window.DeflateRect(1, 1);
    CBrush inner(GetBkColor());
    dc.FrameRect(&window, &inner); // hides the sunken edge
}

void CVorListCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    // Each answer asks the control for the next finer stage: whole list, then row, then cell. The
    // cell work below therefore runs only in report view, and other views are drawn natively.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
    {
        if ((GetStyle() & LVS_TYPEMASK) == LVS_REPORT)
            *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
    {
        *pResult = CDRF_NOTIFYSUBITEMDRAW;
        return;
    }
    if (cd->nmcd.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
        return;
    const int row = static_cast<int>(cd->nmcd.dwItemSpec), column = cd->iSubItem;
    HDC dc = cd->nmcd.hdc;
    CRect cell;
    // Returning here leaves CDRF_DODEFAULT in place, so the control draws the cell itself.
    if (!GetSubItemRect(row, column, LVIR_BOUNDS, cell))
        return;
    // For column 0 the control reports the bounds of the whole row, so the cell is cut off where
    // column 1 starts. In a list with one column the second query fails and the full row is kept.
    if (column == 0)
    {
        CRect next;
        if (GetSubItemRect(row, 1, LVIR_BOUNDS, next))
            cell.right = next.left;
    }
    // CDRF_SKIPDEFAULT at the end suppresses the native drawing, background included, so the cell
    // must be filled here.
    HBRUSH back = ::CreateSolidBrush(GetBkColor());
    ::FillRect(dc, &cell, back);
    ::DeleteObject(back);
    CRect text = cell;
    text.DeflateRect(kCellPadding, 0);
    if (column == 0 && m_showIcons)
    {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL));
        // A row without an image draws no icon, but the text is still moved by kIconStep below, so
        // labels stay aligned.
        if (GetItem(&item) && images && item.iImage >= 0)
        {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(images, &cx, &cy);
            ImageList_Draw(images, item.iImage, dc, text.left, text.top + (text.Height() - cy) / 2, ILD_NORMAL);
        }
        text.left += kIconStep;
    }
    const CString label = GetItemText(row, column);
    // The state belongs to the row, so each column's label in a selected row gets its own band.
    const bool selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    ::SetBkMode(dc, TRANSPARENT);
    if (selected)
    {
        RECT measured = text;
        ::DrawTextW(dc, label.GetString(), -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
        // The band is as wide as the label but no wider than the cell's text area, plus the slack
        // on both sides. A label 40 wide starting at 5 gets a band from 3 to 47.
        const int width = std::min(static_cast<int>(measured.right - measured.left), text.Width());
        CRect band(text.left - kSelectionSlack, cell.top, text.left + width + kSelectionSlack, cell.bottom);
        HBRUSH highlight = ::CreateSolidBrush(m_selectedBackColor);
        ::FillRect(dc, &band, highlight);
        ::DeleteObject(highlight);
        ::SetTextColor(dc, m_selectedTextColor);
    }
    else
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::DrawTextW(dc, label.GetString(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    *pResult = CDRF_SKIPDEFAULT;
}

// ---- CDlgPopupSliders -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgPopupSliders, CDialog)
ON_WM_ACTIVATE()
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
END_MESSAGE_MAP()

CDlgPopupSliders::CDlgPopupSliders(CWnd* parent, int panelValue, int count, const Slider* sliders)
    : CDialog(IDD, parent), m_parent(parent), m_panelValue(panelValue), m_count(std::clamp(count, 1, +kMaxSliders))
{
    // Slider objects are made for all kMaxSliders places, though only the first m_count are bound
    // and created later.
    for (int i = 0; i < kMaxSliders; ++i)
    {
        m_sliders[static_cast<std::size_t>(i)] = std::make_unique<CFancySlider>();
        // This tests the count as passed, not the clamped one. A count of 0 gives m_count 1 but
        // copies nothing, so that slider keeps its default parameters; the same holds for a null
        // array.
        if (sliders && i < count)
            m_params[static_cast<std::size_t>(i)] = sliders[i];
    }
}

void CDlgPopupSliders::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The dialog template must number its slider controls consecutively from kFirstSliderId.
    for (int i = 0; i < m_count; ++i)
        DDX_Control(pDX, kFirstSliderId + i, *m_sliders[static_cast<std::size_t>(i)]);
}

BOOL CDlgPopupSliders::OnInitDialog()
{
    // The parameters go in before the sliders are bound and built.
    for (int i = 0; i < m_count; ++i)
    {
        const Slider& s = m_params[static_cast<std::size_t>(i)];
        FancySliderParams params;
        params.caption = s.label;
        params.minimum = static_cast<float>(s.minimum);
        params.maximum = static_cast<float>(s.maximum);
        params.value = static_cast<float>(s.value);
        m_sliders[static_cast<std::size_t>(i)]->SetParams(params);
    }
    // The base call runs DoDataExchange, which attaches the slider objects to their windows.
    // Create must therefore come after it.
    CDialog::OnInitDialog();
    for (int i = 0; i < m_count; ++i)
        m_sliders[static_cast<std::size_t>(i)]->Create(m_params[static_cast<std::size_t>(i)].style);
    // Placeholders past the count stay out of sight.
    for (int i = m_count; i < kMaxSliders; ++i)
        if (CWnd* unused = GetDlgItem(kFirstSliderId + i))
            unused->ShowWindow(SW_HIDE);
    return TRUE;
}

// The window is created at the first call and only placed and shown at later ones while it still
// exists.
void CDlgPopupSliders::ShowAt(int x, int y)
{
    if (!m_hWnd)
    {
        // The template is the controls' own, not the program's.
        const HINSTANCE program = AfxGetResourceHandle();
        AfxSetResourceHandle(ControlsResources());
        const BOOL made = Create(IDD, m_parent);
        // Put back before the result is tested, so a failed creation doesn't leave the program
        // loading from the wrong module.
        AfxSetResourceHandle(program);
        if (!made)
            return;
    }
    CWnd* first = GetDlgItem(kFirstSliderId);
    if (!first)
        return;
    CRect one;
    first->GetWindowRect(&one);
    ScreenToClient(&one);
    int gap = 0;
    if (m_count > 1)
        if (CWnd* second = GetDlgItem(kFirstSliderId + 1))
        {
            CRect two;
            second->GetWindowRect(&two);
            ScreenToClient(&two);
            // The space between the first two sliders is taken to hold for all the rest.
            gap = two.top - one.bottom;
        }
    // The first slider's left and top offsets are repeated as right and bottom margins. Three
    // sliders of 100 by 30 at 8,8 with a gap of 4 need 116 by 114.
    const int width = one.Width() + 2 * one.left;
    const int height = m_count * one.Height() + (m_count - 1) * gap + 2 * one.top;
    // SetWindowPos takes the outer size, so the dialog frame is added on both sides.
    SetWindowPos(nullptr, x, y, width + 2 * ::GetSystemMetrics(SM_CXDLGFRAME),
                 height + 2 * ::GetSystemMetrics(SM_CYDLGFRAME), SWP_NOZORDER);
    ShowWindow(SW_SHOW);
}

// wParam carries the window handle of the slider that changed. The matching entry's id and current
// position go to the parent, so it never has to know the slider windows.
LRESULT CDlgPopupSliders::OnSliderChanged(WPARAM wParam, LPARAM)
{
    for (int i = 0; i < m_count; ++i)
    {
        CFancySlider& slider = *m_sliders[static_cast<std::size_t>(i)];
        if (slider.m_hWnd && reinterpret_cast<WPARAM>(slider.m_hWnd) == wParam && m_parent)
            m_parent->SendMessage(kPopupSliderChanged, static_cast<WPARAM>(m_params[static_cast<std::size_t>(i)].id),
                                  slider.GetPos());
    }
    return 0;
}

void CDlgPopupSliders::Close(int how)
{
    if (m_closed)
        return;
    // Set before EndDialog, because hiding the panel deactivates it and OnActivate calls Close
    // again. The flag stops that second call, so the parent gets one closing message and a cancel
    // isn't followed by an OK.
    m_closed = true;
    EndDialog(how == kClosedOk ? IDOK : IDCANCEL);
    if (m_parent)
        m_parent->SendMessage(kPopupSlidersClosed, static_cast<WPARAM>(m_panelValue), how);
}

void CDlgPopupSliders::OnOK() { Close(kClosedOk); }

void CDlgPopupSliders::OnCancel() { Close(kClosedCancelled); }

void CDlgPopupSliders::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CDialog::OnActivate(nState, pWndOther, bMinimized);
    if (nState == WA_INACTIVE)
        Close(kClosedOk); // a click elsewhere takes the values
}

// Forwarded keys skip CDialog altogether, and the parent's result is returned as the panel's own.
// This covers only messages sent to the panel's window, not those that go straight to a slider.
LRESULT CDlgPopupSliders::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Keys reaching the panel belong to the parent.
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && m_parent && m_parent->m_hWnd)
        return m_parent->SendMessage(message, wParam, lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}
