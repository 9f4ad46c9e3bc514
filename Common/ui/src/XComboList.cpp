// The report list's drop-down: keys, clicks, scrolling, hover and focus.

#include "Common/ui/XComboList.h"

#include "Platform/win32/CaseMap.h"
#include "Platform/windows/Input.h"

#include <algorithm>

namespace
{
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverMs = 80;
constexpr int kFocusLossesBeforeCancel = 3;
constexpr int kFrame = 1; // the list box sits one pixel in from the border

bool IsLetter(WPARAM key) { return key >= 'A' && key <= 'Z'; }
} // namespace

UINT XComboListReturnMessage()
{
    static const UINT message = RegisterWindowMessageW(u"WM_XCOMBOLIST_VK_RETURN");
    return message;
}

UINT XComboListEscapeMessage()
{
    static const UINT message = RegisterWindowMessageW(u"WM_XCOMBOLIST_VK_ESCAPE");
    return message;
}

UINT XComboListKeyDownMessage()
{
    static const UINT message = RegisterWindowMessageW(u"WM_XCOMBOLIST_KEYDOWN");
    return message;
}

UINT XComboListButtonUpMessage()
{
    static const UINT message = RegisterWindowMessageW(u"WM_XCOMBOLIST_LBUTTONUP");
    return message;
}

BEGIN_MESSAGE_MAP(CXComboList, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

CXComboList::CXComboList(CWnd* listControl) : m_listControl(listControl) {}

CXComboList::~CXComboList()
{
    if (m_hWnd)
        DestroyWindow();
}

void CXComboList::Tell(UINT message)
{
    if (m_listControl && m_listControl->m_hWnd)
        m_listControl->SendMessage(message, 0, 0);
}

int CXComboList::OnCreate(LPCREATESTRUCTW lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    const CRect none(0, 0, 0, 0);
    if (!m_ListBox.Create(WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, none, this, 0))
        return -1;
    if (!m_wndSBVert.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, none, this, 0))
        return -1;
    if (CWnd* parent = GetParent())
    {
        const WPARAM font = static_cast<WPARAM>(parent->SendMessage(WM_GETFONT));
        m_ListBox.SendMessage(WM_SETFONT, font, FALSE);
        m_wndSBVert.SendMessage(WM_SETFONT, font, FALSE);
    }
    return 0;
}

void CXComboList::OnDestroy()
{
    KillTimer(kHoverTimer);
    if (m_ListBox.m_hWnd)
        m_ListBox.DestroyWindow();
    CWnd::OnDestroy();
}

void CXComboList::SetFont(CFont* font, BOOL redraw)
{
    if (m_ListBox.m_hWnd)
        m_ListBox.SetFont(font, redraw);
}

int CXComboList::ScrollMaximum() const
{
    int low = 0, high = 0;
    m_wndSBVert.GetScrollRange(&low, &high);
    return high;
}

int CXComboList::ScrollPage() const
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_PAGE;
    m_wndSBVert.GetScrollInfo(&info, SIF_PAGE);
    return static_cast<int>(info.nPage);
}

void CXComboList::SetScrollPosition(int position)
{
    m_wndSBVert.SetScrollPos(std::clamp(position, 0, std::max(0, ScrollMaximum())), TRUE);
}

void CXComboList::ActivateDropList(int scrollBarWidth)
{
    if (!m_ListBox.m_hWnd || !::IsWindow(m_ListBox.m_hWnd))
        return;
    m_ListBox.SetFocus();
    if (!m_firstActivation)
        return;
    m_firstActivation = FALSE;

    CRect window;
    GetWindowRect(&window);
    const int itemHeight = std::max(1, m_ListBox.GetItemHeight(0));
    const int rows = window.Height() / itemHeight;
    const int height = rows * itemHeight;
    // Whole rows only: left, top and width stay.
    SetWindowPos(nullptr, window.left, window.top, window.Width(), height + 4, SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client;
    GetClientRect(&client);
    const int listWidth = client.Width() - scrollBarWidth - kFrame;
    m_ListBox.SetWindowPos(nullptr, kFrame, kFrame, listWidth, height, SWP_NOACTIVATE);
    ::BringWindowToTop(m_ListBox.m_hWnd);
    m_wndSBVert.SetWindowPos(nullptr, kFrame + listWidth, kFrame, scrollBarWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);

    const int count = m_ListBox.GetCount();
    const int current = m_ListBox.GetCurSel();
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = count < 0 ? 1 : count;
    info.nPage = static_cast<UINT>(rows);
    info.nPos = current < 0 ? 0 : current;
    m_wndSBVert.SetScrollInfo(&info, TRUE);
    m_ListBox.SetTopIndex(std::max(current - 1, 0));
    SetTimer(kHoverTimer, kHoverMs, nullptr);
}

BOOL CXComboList::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg || (pMsg->hwnd != m_hWnd && pMsg->hwnd != m_ListBox.m_hWnd && pMsg->hwnd != m_wndSBVert.m_hWnd))
        return CWnd::PreTranslateMessage(pMsg);
    if (pMsg->message == WM_LBUTTONUP)
    {
        Tell(XComboListButtonUpMessage());
        return FALSE;
    }
    if (pMsg->message != WM_KEYDOWN)
        return CWnd::PreTranslateMessage(pMsg);

    const WPARAM key = pMsg->wParam;
    if (key == VK_RETURN)
    {
        Tell(XComboListReturnMessage());
        return FALSE;
    }
    if (key == VK_ESCAPE)
    {
        Tell(XComboListEscapeMessage());
        return FALSE;
    }
    const int position = m_wndSBVert.GetScrollPos();
    const int page = ScrollPage();
    int to = position;
    switch (key)
    {
    case VK_UP: to = position - 1; break;
    case VK_DOWN: to = position + 1; break;
    case VK_PRIOR: to = position - page + 1; break;
    case VK_NEXT: to = position + page - 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = ScrollMaximum(); break;
    default:
    {
        if (!IsLetter(key))
            return FALSE;
        // The next entry after the current one beginning with the letter.
        const int count = m_ListBox.GetCount();
        const int current = m_ListBox.GetCurSel();
        int found = -1;
        for (int i = current + 1; i < count && found < 0; ++i)
        {
            CString text;
            m_ListBox.GetText(i, text);
            if (text.GetLength() > 0 && win32::ToUpper16(text[0]) == static_cast<WCHAR>(key))
                found = i;
        }
        if (found < 0)
            return FALSE;
        to = found;
        break;
    }
    }
    Tell(XComboListKeyDownMessage());
    SetScrollPosition(to);
    return FALSE; // the list box moves its own selection
}

void CXComboList::OnLButtonDown(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonDown(nFlags, point);
    // A press on the frame, outside the list box, commits too.
    Tell(XComboListButtonUpMessage());
}

void CXComboList::OnLButtonUp(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonUp(nFlags, point);
    Tell(XComboListButtonUpMessage());
}

void CXComboList::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    m_ListBox.SendMessage(WM_VSCROLL, MAKEWPARAM(nSBCode, nPos), 0);
    int position = m_wndSBVert.GetScrollPos();
    switch (nSBCode)
    {
    case SB_LINEUP: --position; break;
    case SB_LINEDOWN: ++position; break;
    case SB_PAGEUP: position -= ScrollPage(); break;
    case SB_PAGEDOWN: position += ScrollPage(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = static_cast<int>(nPos); break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = ScrollMaximum(); break;
    default: return;
    }
    SetScrollPosition(position);
}

void CXComboList::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kHoverTimer || !m_ListBox.m_hWnd)
    {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    // Hovering picks the entry under the pointer.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    m_ListBox.ScreenToClient(&cursor);
    CRect box;
    m_ListBox.GetClientRect(&box);
    if (!box.PtInRect(cursor))
        return;
    BOOL outside = TRUE;
    const int entry = static_cast<int>(m_ListBox.ItemFromPoint(cursor, outside));
    if (!outside && entry >= 0 && entry != m_ListBox.GetCurSel())
        m_ListBox.SetCurSel(entry);
}

void CXComboList::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    // The first two losses come with opening; from the third on it is the user's.
    if (++m_lostFocus >= kFocusLossesBeforeCancel)
        Tell(XComboListEscapeMessage());
}
