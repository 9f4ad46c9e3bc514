// CWnd: a C++ object attached to a window, with its message map.
//
// A CWnd attaches itself to its window before the first message (through a
// WH_CBT hook while Create runs) and replaces the window procedure with the
// framework's, which sends every message through WindowProc -> OnWndMsg ->
// the message map, and otherwise to the procedure it replaced. After
// WM_NCDESTROY the object is detached and PostNcDestroy runs (where objects
// that own themselves delete themselves).
#pragma once

#include "Platform/mfc/CmdTarget.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/String.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"

#include <memory>
#include <typeinfo>

class CDC;
class CFont;
class CDataExchange;
struct TTTOOLINFOW;

class CWnd : public CCmdTarget
{
    DECLARE_MESSAGE_MAP()
public:
    CWnd() = default;
    explicit CWnd(HWND hwnd) : m_hWnd(hwnd) {}
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    // Through a pointer that may be null, test the pointer first
    // (`pWnd ? pWnd->GetSafeHwnd() : nullptr`): a member called through null is undefined.
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The attached object of a window, or a temporary one that lives until
    // DeleteTempMap (never null for a window that exists).
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    // The same as an object of class T: the attached object when it is a T,
    // else a temporary T (a control's helpers read nothing but the handle).
    template <class T> static T* FromHandleAs(HWND hwnd)
    {
        if (!hwnd)
            return nullptr;
        if (T* attached = dynamic_cast<T*>(FromHandlePermanent(hwnd)))
            return attached;
        return static_cast<T*>(TemporaryOfClass(hwnd, typeid(T), [] { return std::unique_ptr<CWnd>(new T()); }));
    }
    static void DeleteTempMap();
    // The temporary of one class for a handle, made by `make` the first time.
    static CWnd* TemporaryOfClass(HWND hwnd, const std::type_info& kind, std::unique_ptr<CWnd> (*make)());
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Takes over an existing window's procedure (PreSubclassWindow first).
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // lpszClassName NULL: the framework's default class.
    virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x,
                          int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                          LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // ---- message handling --------------------------------------------------------------------
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A notification from a child passed back to the child's own object.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Offers a message to PreTranslateMessage of the target's object and its
    // parents up to hWndStop; TRUE when one of them took it.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
    virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();
    static const MSG* GetCurrentMessage();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // ---- the window ------------------------------------------------------------------------------
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hrgn = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void SetRedraw(BOOL bRedraw = TRUE);
    void SetWindowText(LPCWSTR lpszString);
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    CWnd* GetParent() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetOwner() const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    BOOL IsChild(const CWnd* pWnd) const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    static CWnd* WindowFromPoint(POINT point);
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer);
    BOOL KillTimer(UINT_PTR nIDEvent);
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    BOOL SetWindowPlacementTopMost();

    // ---- controls by id ----------------------------------------------------------------------------
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    // The id of the checked button of those from first to last, 0 when none is.
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemText(int nID, LPCWSTR lpszString);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    void CenterWindow(CWnd* pAlternateOwner = nullptr);

    // ---- dialog data exchange (DataExchange.h) -------------------------------------------------------
    // FALSE: members to controls; TRUE: controls to members, validated.
    // FALSE when a validation failed (the user has been told).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    // ---- handlers (the message map calls them; the defaults pass the message on) -----------------
    int OnCreate(LPCREATESTRUCTW lpCreateStruct);
    void OnDestroy();
    void OnNcDestroy();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnMove(int x, int y);
    void OnTimer(UINT_PTR nIDEvent);
    void OnClose();
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnEnable(BOOL bEnable);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnRButtonDblClk(UINT nFlags, CPoint point);
    void OnMButtonDown(UINT nFlags, CPoint point);
    void OnMButtonUp(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnMouseHover(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnCaptureChanged(CWnd* pWnd);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    UINT OnGetDlgCode();
    void OnContextMenu(CWnd* pWnd, CPoint pos);
    void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    // Scrolling by a bar or a control that scrolls as one (a track bar, a
    // spin): the bar's object is null for the window's own scroll bars.
    void OnHScroll(UINT nSBCode, UINT nPos, class CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, class CScrollBar* pScrollBar);
    // The default first offers the message to the control's own object
    // (ON_WM_CTLCOLOR_REFLECT), then to the default procedure.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnSysColorChange();
    void OnCancelMode();
    LRESULT OnNcHitTest(CPoint point);
    LRESULT OnMenuChar(UINT nChar, UINT nFlags, class CMenu* pMenu);
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    // Owner-drawn menu items go to their CMenu's DrawItem and MeasureItem
    // (Menu.h); a control's item to the control's own object (its DrawItem,
    // through OnChildNotify); anything else to the default.
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    LRESULT Default();

    // ---- tool tips -------------------------------------------------------------------------------
    // With tips on, every mouse message to the window asks OnToolHitTest for
    // the tool under the pointer; a new tool replaces the old one in the
    // window's tooltip control, which asks the tool's window for a callback
    // text with TTN_NEEDTEXT when it shows.
    BOOL EnableToolTips(BOOL bEnable = TRUE);
    // The tool's id and its description in *pTI, or -1 for none (the default).
    virtual INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const;
    // The window's tooltip control, null while tips are off.
    HWND GetToolTipWindow() const;
    void FilterToolTipMessage(MSG* pMsg);

protected:
    WNDPROC m_pfnSuper = nullptr; // the procedure this object took over
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT LumioCreateHook(int, WPARAM, LPARAM);
};

// The framework's window procedure.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Attaches `wnd` to the next window this thread creates, before its first
// message, for callers that do not create the window through CWnd::CreateEx
// (the dialog functions make the dialog window themselves). Every hook is
// ended by AfxUnhookWindowCreate, which answers TRUE when the object was
// attached.
void AfxHookWindowCreate(CWnd* wnd);
BOOL AfxUnhookWindowCreate();
// A class name for these settings, registered on first use.
// The object of the control that sent a scroll message (null for none).
class CScrollBar* AfxScrollBarFromHandle(HWND hWnd);
LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);

// ---- handler entries: ON_WM_xxx() for a class that defines OnXxx --------------------------------------
#define LUMIO_POINT(l) CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))
#define ON_WM_CREATE()                                                                                      \
    LUMIO_MSG_ENTRY(WM_CREATE, 0, 0, 0, *r = self->OnCreate(reinterpret_cast<LPCREATESTRUCTW>(l)))
#define ON_WM_DESTROY() LUMIO_MSG_ENTRY(WM_DESTROY, 0, 0, 0, self->OnDestroy())
#define ON_WM_NCDESTROY() LUMIO_MSG_ENTRY(WM_NCDESTROY, 0, 0, 0, self->OnNcDestroy())
#define ON_WM_PAINT() LUMIO_MSG_ENTRY(WM_PAINT, 0, 0, 0, self->OnPaint())
#define ON_WM_ERASEBKGND()                                                                                  \
    LUMIO_MSG_ENTRY(WM_ERASEBKGND, 0, 0, 0, *r = self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(w))))
#define ON_WM_SIZE()                                                                                        \
    LUMIO_MSG_ENTRY(WM_SIZE, 0, 0, 0, self->OnSize(static_cast<UINT>(w), LOWORD(l), HIWORD(l)))
#define ON_WM_MOVE() LUMIO_MSG_ENTRY(WM_MOVE, 0, 0, 0, self->OnMove(GET_X_LPARAM(l), GET_Y_LPARAM(l)))
#define ON_WM_TIMER() LUMIO_MSG_ENTRY(WM_TIMER, 0, 0, 0, self->OnTimer(static_cast<UINT_PTR>(w)))
#define ON_WM_CLOSE() LUMIO_MSG_ENTRY(WM_CLOSE, 0, 0, 0, self->OnClose())
#define ON_WM_SHOWWINDOW()                                                                                  \
    LUMIO_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0, self->OnShowWindow(static_cast<BOOL>(w), static_cast<UINT>(l)))
#define ON_WM_ENABLE() LUMIO_MSG_ENTRY(WM_ENABLE, 0, 0, 0, self->OnEnable(static_cast<BOOL>(w)))
#define ON_WM_SETFOCUS()                                                                                    \
    LUMIO_MSG_ENTRY(WM_SETFOCUS, 0, 0, 0, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w))))
#define ON_WM_KILLFOCUS()                                                                                   \
    LUMIO_MSG_ENTRY(WM_KILLFOCUS, 0, 0, 0, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w))))
#define ON_WM_ACTIVATE()                                                                                    \
    LUMIO_MSG_ENTRY(WM_ACTIVATE, 0, 0, 0,                                                                   \
                    self->OnActivate(LOWORD(w), CWnd::FromHandle(reinterpret_cast<HWND>(l)), HIWORD(w) != 0))
#define LUMIO_MOUSE_ENTRY(message, fn)                                                                       \
    LUMIO_MSG_ENTRY(message, 0, 0, 0, self->fn(static_cast<UINT>(w), LUMIO_POINT(l)))
#define ON_WM_MOUSEMOVE() LUMIO_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() LUMIO_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() LUMIO_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() LUMIO_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() LUMIO_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() LUMIO_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() LUMIO_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() LUMIO_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() LUMIO_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEHOVER() LUMIO_MOUSE_ENTRY(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() LUMIO_MSG_ENTRY(WM_MOUSELEAVE, 0, 0, 0, self->OnMouseLeave())
#define ON_WM_HSCROLL()                                                                                     \
    LUMIO_MSG_ENTRY(WM_HSCROLL, 0, 0, 0,                                                                    \
                    self->OnHScroll(LOWORD(w), HIWORD(w), AfxScrollBarFromHandle(reinterpret_cast<HWND>(l))))
#define ON_WM_VSCROLL()                                                                                     \
    LUMIO_MSG_ENTRY(WM_VSCROLL, 0, 0, 0,                                                                    \
                    self->OnVScroll(LOWORD(w), HIWORD(w), AfxScrollBarFromHandle(reinterpret_cast<HWND>(l))))
#define ON_WM_MOUSEWHEEL()                                                                                  \
    LUMIO_MSG_ENTRY(WM_MOUSEWHEEL, 0, 0, 0,                                                                 \
                    *r = self->OnMouseWheel(LOWORD(w), static_cast<short>(HIWORD(w)), LUMIO_POINT(l)))
#define ON_WM_CAPTURECHANGED()                                                                              \
    LUMIO_MSG_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(l))))
#define ON_WM_SETCURSOR()                                                                                   \
    LUMIO_MSG_ENTRY(WM_SETCURSOR, 0, 0, 0,                                                                  \
                    *r = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(w)), LOWORD(l), HIWORD(l)))
#define LUMIO_KEY_ENTRY(message, fn)                                                                         \
    LUMIO_MSG_ENTRY(message, 0, 0, 0,                                                                       \
                    self->fn(static_cast<UINT>(w), LOWORD(l), static_cast<UINT>(HIWORD(l))))
#define ON_WM_KEYDOWN() LUMIO_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() LUMIO_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() LUMIO_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() LUMIO_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_GETDLGCODE() LUMIO_MSG_ENTRY(WM_GETDLGCODE, 0, 0, 0, *r = self->OnGetDlgCode())
#define ON_WM_CONTEXTMENU()                                                                                 \
    LUMIO_MSG_ENTRY(WM_CONTEXTMENU, 0, 0, 0,                                                                \
                    self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(w)), LUMIO_POINT(l)))
#define ON_WM_WINDOWPOSCHANGED()                                                                            \
    LUMIO_MSG_ENTRY(WM_WINDOWPOSCHANGED, 0, 0, 0, self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(l)))
#define ON_WM_WINDOWPOSCHANGING()                                                                           \
    LUMIO_MSG_ENTRY(WM_WINDOWPOSCHANGING, 0, 0, 0, self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(l)))
#define ON_WM_DRAWITEM()                                                                                    \
    LUMIO_MSG_ENTRY(WM_DRAWITEM, 0, 0, 0,                                                                   \
                    (self->OnDrawItem(static_cast<int>(w), reinterpret_cast<LPDRAWITEMSTRUCT>(l)), *r = TRUE))
#define ON_WM_MEASUREITEM()                                                                                 \
    LUMIO_MSG_ENTRY(WM_MEASUREITEM, 0, 0, 0,                                                                \
                    (self->OnMeasureItem(static_cast<int>(w), reinterpret_cast<LPMEASUREITEMSTRUCT>(l)), *r = TRUE))
#define ON_WM_GETMINMAXINFO()                                                                               \
    LUMIO_MSG_ENTRY(WM_GETMINMAXINFO, 0, 0, 0, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(l)))
// WM_CTLCOLORMSGBOX .. WM_CTLCOLORSTATIC reach one handler with the kind of
// control (CTLCOLOR_*), as the framework does.
#define WM_CTLCOLOR 0x0019
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
struct AFX_CTLCOLOR
{
    HWND hWnd;
    HDC hDC;
    UINT nCtlType;
};
#define ON_WM_CTLCOLOR()                                                                                    \
    LUMIO_MSG_ENTRY(WM_CTLCOLOR, 0, 0, 0,                                                                   \
                    (*r = reinterpret_cast<LRESULT>(self->OnCtlColor(                                       \
                         CDC::FromHandle(reinterpret_cast<AFX_CTLCOLOR*>(l)->hDC),                          \
                         CWnd::FromHandle(reinterpret_cast<AFX_CTLCOLOR*>(l)->hWnd),                        \
                         reinterpret_cast<AFX_CTLCOLOR*>(l)->nCtlType))))
// The control answers its own colour message: HBRUSH CtlColor(CDC*, UINT);
// a null brush leaves the message to the parent.
#define ON_WM_CTLCOLOR_REFLECT()                                                                            \
    {WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM l, LRESULT* r) -> BOOL {  \
         auto* c = reinterpret_cast<AFX_CTLCOLOR*>(l);                                                      \
         HBRUSH brush = static_cast<ThisClass*>(target)->CtlColor(CDC::FromHandle(c->hDC), c->nCtlType);    \
         *r = reinterpret_cast<LRESULT>(brush);                                                             \
         return brush != nullptr;                                                                           \
     }},
#define ON_WM_SYSCOLORCHANGE() LUMIO_MSG_ENTRY(WM_SYSCOLORCHANGE, 0, 0, 0, self->OnSysColorChange())
#define ON_WM_CANCELMODE() LUMIO_MSG_ENTRY(WM_CANCELMODE, 0, 0, 0, self->OnCancelMode())
#define ON_WM_NCHITTEST() LUMIO_MSG_ENTRY(WM_NCHITTEST, 0, 0, 0, *r = self->OnNcHitTest(LUMIO_POINT(l)))
