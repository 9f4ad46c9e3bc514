// CXComboList: the pop-up list the editable report list (XListCtrl.h) opens
// under a drop-down cell: a bordered pop-up holding a list box and its own
// vertical scroll bar. It tells the list control about the user's keys and
// clicks with four registered messages (wParam and lParam 0); the list
// control decides what they mean:
//   "WM_XCOMBOLIST_VK_RETURN"   Enter: commit
//   "WM_XCOMBOLIST_VK_ESCAPE"   Escape, or the third loss of focus: cancel
//   "WM_XCOMBOLIST_KEYDOWN"     a navigation key moved the choice
//   "WM_XCOMBOLIST_LBUTTONUP"   a mouse button went up in the list: commit
#pragma once

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Wnd.h"

UINT XComboListReturnMessage();
UINT XComboListEscapeMessage();
UINT XComboListKeyDownMessage();
UINT XComboListButtonUpMessage();

class CXComboList : public CWnd
{
public:
    explicit CXComboList(CWnd* listControl);
    ~CXComboList() override;

    // Focus to the list box; the first time also sizes the window to whole
    // rows and places the list box and the scroll bar (scrollBarWidth wide).
    void ActivateDropList(int scrollBarWidth);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CListBox m_ListBox;
    CScrollBar m_wndSBVert;

protected:
    int OnCreate(LPCREATESTRUCTW lpCreateStruct);
    void OnDestroy();
    void OnTimer(UINT_PTR nIDEvent);
    void OnKillFocus(CWnd* pNewWnd);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

private:
    void Tell(UINT message);
    void SetScrollPosition(int position);
    int ScrollMaximum() const;
    int ScrollPage() const;

    CWnd* m_listControl;
    int m_lostFocus = 0;
    BOOL m_firstActivation = TRUE;
};
