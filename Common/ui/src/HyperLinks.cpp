// The link static, the plain link window class and the silent message box.

#include "Common/ui/HyperLinks.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"

#include "OpenLink.h"
#include "ResourceText.h"

#include <algorithm>
#include <memory>

using uitext::ResourceText;

// ---- CMyHyperLink -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMyHyperLink, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_SETCURSOR()
ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CMyHyperLink::CMyHyperLink() = default;

CMyHyperLink::~CMyHyperLink()
{
    if (m_toolTip.m_hWnd)
        m_toolTip.DestroyWindow();
}

// Runs when the control is attached, so a static from a dialog template and a newly created one
// get the same setup.
void CMyHyperLink::PreSubclassWindow()
{
    // Without SS_NOTIFY a static lets the mouse through to its parent: no clicks, no hover and no
    // cursor messages.
    ModifyStyle(0, SS_NOTIFY);
    // The control's font, underlined.
    HFONT current = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    LOGFONTW lf{};
    ::GetObjectW(current ? current : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)), sizeof lf, &lf);
    lf.lfUnderline = TRUE;
    // Frees a font from an earlier attachment, as the member can hold just one handle.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), FALSE);
    m_handCursor = ::LoadCursorW(nullptr, IDC_HAND);
    CStatic::PreSubclassWindow();
    if (m_toolTip.Create(this, TTS_ALWAYSTIP))
    {
        CRect client;
        GetClientRect(&client);
        // The tool starts with an empty text. SetToolTipText later replaces it through the same
        // kToolId, so the two calls must agree on it.
        m_toolTip.AddTool(this, u"", &client, kToolId);
        m_toolTip.ShowWindow(SW_HIDE);
    }
}

LRESULT CMyHyperLink::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tool tip hears of everything first.
    if (m_toolTip.m_hWnd && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
    {
        MSG msg{m_hWnd, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {}};
        m_toolTip.RelayEvent(&msg);
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

// A null text counts as empty. Before the window exists only the member changes.
void CMyHyperLink::SetText(LPCWSTR text)
{
    m_text = text ? text : u"";
    if (m_hWnd)
        SetWindowText(m_text);
}

void CMyHyperLink::SetToolTipText(LPCWSTR text)
{
    if (m_toolTipOn && m_toolTip.m_hWnd)
        m_toolTip.UpdateTipText(text ? text : u"", this, kToolId);
}

// Reflected from the parent, so the link picks its own colour. The stock brush paints nothing,
// which keeps the parent's background, and being a stock object it must not be deleted.
HBRUSH CMyHyperLink::CtlColor(CDC* pDC, UINT)
{
    pDC->SetTextColor(m_hovering ? m_hoverColour : m_linkColour);
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CMyHyperLink::Redraw()
{
    // The erase is needed because text is drawn transparently; without it the new colour would be
    // laid over the edges of the old.
    Invalidate(TRUE);
    UpdateWindow();
}

void CMyHyperLink::OnMouseMove(UINT nFlags, CPoint point)
{
    CStatic::OnMouseMove(nFlags, point);
    CRect client;
    GetClientRect(&client);
    // Once hovering, further moves are ignored, so colour change and tracking request happen once
    // per entry.
    if (m_hovering || !client.PtInRect(point))
        return;
    m_hovering = true;
    Redraw();
    // Windows sends WM_MOUSELEAVE only on request and only once per request, so each entry has to
    // ask again.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
}

void CMyHyperLink::OnMouseLeave()
{
    m_hovering = false;
    Redraw();
}

BOOL CMyHyperLink::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(m_handCursor);
    // TRUE stops further processing, which would put the default arrow back.
    return TRUE;
}

bool CMyHyperLink::OpenURL(LPCWSTR url) { return uilink::OpenLinkTarget(url); }

// Either tells the parent, passing the control's identifier, or opens the address itself, never
// both. The link is marked as visited in both cases, whether or not the opening worked.
void CMyHyperLink::OnClicked()
{
    if (m_notifyParent)
    {
        if (CWnd* parent = GetParent())
            parent->SendMessage(kHyperLinkClicked, static_cast<WPARAM>(GetDlgCtrlID()), 0);
    }
    else
        OpenURL(m_url);
    m_visited = true;
    Invalidate();
}

// ---- "HyperLinkWndClass" -----------------------------------------------------------

namespace
{
constexpr int kLongestText = 256;
constexpr COLORREF kLinkBlue = RGB(0, 0, 255);
constexpr COLORREF kLinkHot = RGB(0, 153, 255);

// State of one link window, created in WM_CREATE, kept in the window's user data and deleted in
// WM_DESTROY. Until the first paint textRect is empty, so no point counts as being on the link.
struct LinkWindow
{
    RECT textRect{};
    bool pressed = false;
};

// Handles common to the link windows, filled by RegisterHyperLinkClass. The cursors are shared
// system ones and need no release; the font is created here and is freed by FreeHyperLinkFont.
struct SharedLinkParts
{
    HCURSOR hand = nullptr;
    HCURSOR arrow = nullptr;
    HFONT font = nullptr;
};

SharedLinkParts& Shared()
{
    static SharedLinkParts parts;
    return parts;
}

// Null before WM_CREATE and after WM_DESTROY, so the message handler tests the result before using
// it.
LinkWindow* LinkOf(HWND hwnd) { return reinterpret_cast<LinkWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// Asks for the pointer's present position, because a paint message brings no coordinates.
bool PointerInText(HWND hwnd, const LinkWindow& link)
{
    POINT p{};
    ::GetCursorPos(&p);
    ::ScreenToClient(hwnd, &p);
    return ::PtInRect(&link.textRect, p) != FALSE;
}

// Besides drawing, this records where the text lies; the mouse handling tests against that
// rectangle, so only the text acts as a link and not the empty space beside it.
void PaintLink(HWND hwnd, LinkWindow& link)
{
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    WCHAR text[kLongestText + 1] = {};
    ::GetWindowTextW(hwnd, text, kLongestText);
    // The font must be selected before measuring, or the width would belong to another font.
    HGDIOBJ oldFont = ::SelectObject(dc, Shared().font ? Shared().font : ::GetStockObject(DEFAULT_GUI_FONT));
    // Where the text lies: measured, then placed by the style.
    RECT measured = client;
    ::DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
    const int width = std::min(measured.right - measured.left, client.right - client.left);
    link.textRect = RECT{client.left, client.top, client.left + width, client.bottom};
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
    // For a client 200 wide and text 80 wide, centring shifts by 100 - 40 = 60, so the text covers
    // 60 to 140.
    if (style & kHyperLinkCentre)
        ::OffsetRect(&link.textRect, client.right / 2 - width / 2, 0);
    else if (style & kHyperLinkRight)
        ::OffsetRect(&link.textRect, client.right - link.textRect.right, 0);
    ::SetTextColor(dc, PointerInText(hwnd, link) ? kLinkHot : kLinkBlue);
    ::SetBkMode(dc, TRANSPARENT);
    RECT at = link.textRect;
    ::DrawTextW(dc, text, -1, &at, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
    ::SelectObject(dc, oldFont);
    ::EndPaint(hwnd, &ps);
}

// With the notify style the parent gets an ordinary WM_COMMAND and decides what to do. Otherwise
// the window text doubles as the target and is passed on, up to 255 characters.
void ClickLink(HWND hwnd)
{
    if (static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE)) & kHyperLinkNotify)
    {
        if (HWND parent = ::GetParent(hwnd))
            ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hwnd), 0), reinterpret_cast<LPARAM>(hwnd));
        return;
    }
    WCHAR text[kLongestText + 1] = {};
    ::GetWindowTextW(hwnd, text, kLongestText);
    uilink::OpenLinkTarget(text);
}

LRESULT HyperLinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new LinkWindow));
        return 0;
    case WM_DESTROY:
        // The pointer is cleared right after the delete, so messages that still arrive during
        // destruction find null and skip the state.
        delete LinkOf(hwnd);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    case WM_PAINT:
        if (LinkWindow* link = LinkOf(hwnd))
        {
            PaintLink(hwnd, *link);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
    {
        // The class has no brush of its own: the parent's static colour shows.
        HDC dc = reinterpret_cast<HDC>(wParam);
        HWND parent = ::GetParent(hwnd);
        // The brush belongs to the parent and must not be deleted here; the system face colour
        // stands in when there is no parent or no answer.
        HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(::SendMessageW(parent, WM_CTLCOLORSTATIC,
                                                                        wParam, reinterpret_cast<LPARAM>(hwnd)))
                              : nullptr;
        RECT r;
        ::GetClientRect(hwnd, &r);
        ::FillRect(dc, &r, brush ? brush : ::GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    case WM_MOUSEMOVE:
        if (LinkWindow* link = LinkOf(hwnd))
        {
            ::InvalidateRect(hwnd, nullptr, FALSE);
            // Asked for on each move, since a request ends once WM_MOUSELEAVE is delivered; the
            // leave message then repaints the link in its resting colour.
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
            ::TrackMouseEvent(&track);
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const bool inside = ::PtInRect(&link->textRect, p) != FALSE;
            ::SetCursor(inside ? Shared().hand : Shared().arrow);
            // Leaving the text cancels the press, so dragging off the link and back does not count
            // as a click.
            if (!inside)
                link->pressed = false;
        }
        break;
    case WM_LBUTTONDOWN:
        if (LinkWindow* link = LinkOf(hwnd))
            link->pressed = true;
        break;
    case WM_LBUTTONUP:
        if (LinkWindow* link = LinkOf(hwnd))
        {
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const bool click = link->pressed && ::PtInRect(&link->textRect, p);
            // Cleared before ClickLink runs, because the click may lead to this window's
            // destruction and the state must not be touched afterwards.
            link->pressed = false;
            if (click)
                ClickLink(hwnd);
        }
        break;
    case WM_MOUSELEAVE: ::InvalidateRect(hwnd, nullptr, FALSE); break;
    default: break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}
} // namespace

// May be called repeatedly: handles already present are kept, and a class already registered for
// the module is left alone. A call after FreeHyperLinkFont creates the font anew.
BOOL RegisterHyperLinkClass(HINSTANCE module)
{
    SharedLinkParts& parts = Shared();
    if (!parts.hand)
        parts.hand = ::LoadCursorW(nullptr, IDC_HAND);
    if (!parts.arrow)
        parts.arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    if (!parts.font)
    {
        LOGFONTW lf{};
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        lf.lfUnderline = TRUE;
        parts.font = ::CreateFontIndirectW(&lf);
    }
    WNDCLASSW existing{};
    if (::GetClassInfoW(module, kHyperLinkClass, &existing))
        return TRUE;
    WNDCLASSW wc{};
    // With this style the second press of a double click arrives as a different message, which
    // does not set pressed, so a double click opens the link once.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = HyperLinkProc;
    wc.cbWndExtra = sizeof(LONG);
    wc.hInstance = module;
    wc.lpszClassName = kHyperLinkClass;
    ::RegisterClassW(&wc);
    return TRUE;
}

// Clearing the handle makes PaintLink fall back to the default font instead of using a deleted
// one.
void FreeHyperLinkFont()
{
    if (Shared().font)
        ::DeleteObject(Shared().font);
    Shared().font = nullptr;
}

// Null before registration and after the font is freed. The caller must not delete it, as the link
// windows share it.
HFONT GetHyperLinkFont() { return Shared().font; }

// ---- CNoBeepMessageBox -------------------------------------------------------------

namespace
{
constexpr int kBoxText = 7801, kBoxIcon = 7802;
constexpr UINT kFirstSystemIcon = 32512, kLastSystemIcon = 32516;

CString AppTitle()
{
    CWinApp* app = AfxGetApp();
    return app && app->m_pszAppName ? CString(app->m_pszAppName) : CString();
}
} // namespace

CNoBeepMessageBox::CNoBeepMessageBox(CWnd* parent, LPCWSTR text, LPCWSTR title, UINT icon, int mode)
    : CDialog(IDD, parent), m_text(text ? text : u""), m_title(title ? title : u""), m_icon(icon), m_mode(mode)
{
}

BOOL CNoBeepMessageBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The unwanted button is hidden, not removed; a mode other than these two shows both.
    if (m_mode == kOkOnly)
    {
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->ShowWindow(SW_HIDE);
    }
    else if (m_mode == kCancelOnly)
    {
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->ShowWindow(SW_HIDE);
    }
    // Identifiers in this range are loaded without a module, which is how Windows finds its own
    // icons; others come from the program's resources.
    const bool system = m_icon >= kFirstSystemIcon && m_icon <= kLastSystemIcon;
    HICON icon = ::LoadIconW(system ? nullptr : AfxGetResourceHandle(), MAKEINTRESOURCEW(m_icon));
    if (CWnd* iconControl = GetDlgItem(kBoxIcon))
        iconControl->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    SetDlgItemText(kBoxText, m_text);
    SetWindowText(m_title);
    return TRUE;
}

void CNoBeepMessageBox::ShowMessage(CWnd* parent, LPCWSTR text, LPCWSTR title, UINT icon, int mode)
{
    CNoBeepMessageBox box(parent, text, title, icon, mode);
    // Returns only once the box is closed. Which button closed it is not passed on, so this suits
    // notices and not questions.
    box.DoModal();
}

void CNoBeepMessageBox::ShowMessageById(CWnd* parent, UINT textId, UINT titleId, UINT icon, int mode)
{
    ShowMessage(parent, ResourceText(textId).GetString(), ResourceText(titleId).GetString(), icon, mode);
}

void CNoBeepMessageBox::ShowMessageWithAppTitle(CWnd* parent, LPCWSTR text, UINT icon, int mode)
{
    // The temporary title string lives until the whole call expression ends, and so through the
    // modal loop that reads it.
    ShowMessage(parent, text, AppTitle().GetString(), icon, mode);
}

void CNoBeepMessageBox::ShowMessageByIdWithAppTitle(CWnd* parent, UINT textId, UINT icon, int mode)
{
    ShowMessage(parent, ResourceText(textId).GetString(), AppTitle().GetString(), icon, mode);
}
