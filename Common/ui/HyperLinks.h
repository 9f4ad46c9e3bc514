// Links and small boxes that look like parts of web pages:
// - CMyHyperLink: a dialog's static text made a link (underlined, link and
//   hover colours, hand cursor, optional tool tip); a click opens its URL or,
//   with notify-parent, sends kHyperLinkClicked to the parent.
// - the window class "HyperLinkWndClass": a plain link that templates name
//   by class; its window text is opened on a click, or with style bit
//   kHyperLinkNotify the parent gets WM_COMMAND.
// - CNoBeepMessageBox (template 7800): a message box of the program's own
//   with one or two buttons that plays no sound.
#pragma once

#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/GdiObject.h"

inline constexpr UINT kHyperLinkClicked = WM_USER + 101; // 1125, to the parent: wParam the control id

class CMyHyperLink : public CStatic
{
public:
    CMyHyperLink();
    ~CMyHyperLink() override;

    void SetText(LPCWSTR text);
    CString GetText() const { return m_text; }
    void SetURL(LPCWSTR url) { m_url = url ? url : u""; }
    CString GetURL() const { return m_url; }
    COLORREF SetLinkColor(COLORREF colour) { return m_linkColour = colour; }
    COLORREF SetHoverColor(COLORREF colour) { return m_hoverColour = colour; }
    bool EnableToolTip(bool enable) { return m_toolTipOn = enable; }
    void SetToolTipText(LPCWSTR text);
    bool SetNotifyParent(bool notify) { return m_notifyParent = notify; }
    bool IsHovering() const { return m_hovering; }
    bool IsVisited() const { return m_visited; }
    // Through the desktop: true when it took the address.
    static bool OpenURL(LPCWSTR url);

    static constexpr UINT kToolId = 1001;

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnClicked();
    DECLARE_MESSAGE_MAP()

private:
    void Redraw();

    bool m_notifyParent = false;
    HCURSOR m_handCursor = nullptr;
    bool m_toolTipOn = false;
    bool m_hovering = false;
    bool m_visited = false;
    CFont m_font;
    CToolTipCtrl m_toolTip;
    CString m_text;
    CString m_url;
    COLORREF m_hoverColour = RGB(255, 0, 0);
    COLORREF m_linkColour = RGB(0, 0, 255);
};

// "HyperLinkWndClass": style bits of its windows.
inline constexpr LPCWSTR kHyperLinkClass = u"HyperLinkWndClass";
inline constexpr DWORD kHyperLinkCentre = 0x1;
inline constexpr DWORD kHyperLinkRight = 0x2;
inline constexpr DWORD kHyperLinkNotify = 0x4;

// Registers the class once for the module, with the shared cursors and font; always true.
BOOL RegisterHyperLinkClass(HINSTANCE module);
// Deletes the shared underlined font (made again on the next registration).
void FreeHyperLinkFont();
// The shared font, null when freed (for tests).
HFONT GetHyperLinkFont();

class CNoBeepMessageBox : public CDialog
{
public:
    enum
    {
        IDD = 7800
    };
    enum Mode
    {
        kOkOnly = 0,     // Cancel hidden
        kCancelOnly = 1, // OK hidden
        kOkCancel = 2,   // any other value: both
    };
    CNoBeepMessageBox(CWnd* parent, LPCWSTR text, LPCWSTR title, UINT icon, int mode);

    // Modal; the button pressed is not reported.
    static void ShowMessage(CWnd* parent, LPCWSTR text, LPCWSTR title, UINT icon, int mode);
    static void ShowMessageById(CWnd* parent, UINT textId, UINT titleId, UINT icon, int mode);
    static void ShowMessageWithAppTitle(CWnd* parent, LPCWSTR text, UINT icon, int mode);
    static void ShowMessageByIdWithAppTitle(CWnd* parent, UINT textId, UINT icon, int mode);

protected:
    BOOL OnInitDialog() override;

private:
    CString m_text;
    CString m_title;
    UINT m_icon;
    int m_mode;
};
