// The standard control classes: creation and the members that need more than one message.

#include "Platform/mfc/Controls.h"

#include "Platform/mfc/CommonControls.h"

#include <algorithm>

namespace
{
// Every Create in this document ends here, so the class name and the text are all that differs
// between the controls.
BOOL CreateControl(CWnd& wnd, LPCWSTR cls, LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Must come before the creation: a window can't be created from a class name that isn't
    // registered yet. It runs for each control made, so registering has to stand being repeated.
    win::RegisterStandardControls();
    // The qualified name calls the base Create directly, so a control's own Create can't be
    // entered again from here.
    return wnd.CWnd::Create(cls, text, style, rect, parent, id);
}
} // namespace

BOOL CStatic::Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(*this, u"Static", lpszText, dwStyle, rect, pParentWnd, nID);
}
BOOL CButton::Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(*this, u"Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
// Draws nothing; a derived class supplies the drawing for an owner-drawn button.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
// The owner-draw request goes to the button's parent, which hands it back through this call.
// Returning TRUE tells the parent that it has been dealt with; other messages keep the base
// class's answer.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // The caller may pass null when it has no use for the message's result.
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message)
    {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); break;
    // The structure works both ways: an override writes the item's size into it for the sender to
    // read, while the empty default leaves the sender's values as they were.
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); break;
    default: return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message)
    {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); break;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); break;
    // Sent as items leave the list, so an override can free what it had attached to them.
    case WM_DELETEITEM: DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); break;
    default: return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}
BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // No initial text: the edit control starts empty and is filled through later messages.
    return CreateControl(*this, u"Edit", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(*this, u"ListBox", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(*this, u"ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(*this, u"ScrollBar", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(*this, TRACKBAR_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(*this, UPDOWN_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(*this, PROGRESS_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(*this, WC_TABCONTROLW, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(*this, WC_HEADERW, nullptr, dwStyle, rect, pParentWnd, nID);
}

// The control takes 0 and -1 as the whole text, and a start of -1 as no selection.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
    // EM_SETSEL by itself doesn't bring the caret into view, hence the second message unless the
    // caller declines it.
    if (!bNoScroll)
        SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    // The positions come back through pointers to 32-bit values, because the message's packed
    // return value has just 16 bits for each.
    DWORD start = 0, end = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    int n = GetTextLen(nIndex);
    // A bad index gives LB_ERR, which is negative; the caller's string is then emptied instead of
    // keeping old text.
    if (n < 0)
    {
        rString.Empty();
        return;
    }
    // One unit more than the length, since the control also writes a terminator. For "abc", n is
    // 3, the buffer holds 4 and the resize cuts it back to 3.
    std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
    GetText(nIndex, s.data());
    s.resize(static_cast<std::size_t>(n));
    rString = CString(s);
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    DWORD r = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
    // The answer is packed: the low word is the nearest item, the high word is non-zero when the
    // point lies outside the client area. 0x00010003 means item 3, outside.
    bOutside = HIWORD(r) != 0;
    return LOWORD(r);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    int n = GetLBTextLen(nIndex);
    if (n < 0)
    {
        rString.Empty();
        return;
    }
    // Same scheme as CListBox::GetText: room for the terminator, which the resize then drops.
    std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
    GetLBText(nIndex, s.data());
    s.resize(static_cast<std::size_t>(n));
    rString = CString(s);
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) const
{
    if (!lpScrollInfo)
        return FALSE;
    // The size and mask are filled in here, so the caller needn't prepare the structure.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
}

int CScrollBar::GetScrollLimit() const
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!::GetScrollInfo(m_hWnd, SB_CTL, &info))
        return 0;
    // The last position a user can scroll to, with a full page still in view: range 0 to 99 and
    // page 10 give 99 - 9 = 90. nPage is unsigned, so it is cast before the subtraction; a page of
    // 0 then gives -1, which max turns into 0, and the limit is nMax.
    return info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0);
}
