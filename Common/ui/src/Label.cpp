// The label.

#include "Common/ui/Label.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/Dc.h"
#include "Platform/windows/DesktopOpen.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr UINT_PTR kBlinkTimer = 1;
constexpr UINT kBlinkMs = 500;
constexpr UINT_PTR kTipTool = 1001;
constexpr int kMaxGradientBands = 100;
constexpr int kDisabledLift = 100;
} // namespace

BEGIN_MESSAGE_MAP(CLabel, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CLabel::CLabel() : m_textColour(GetSysColor(COLOR_WINDOWTEXT))
{
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof m_logFont, &m_logFont);
    m_font.CreateFontIndirect(&m_logFont);
}

CLabel::~CLabel()
{
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
    if (m_toolTip.m_hWnd)
        m_toolTip.DestroyWindow();
}

void CLabel::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    GetWindowText(m_text);
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof m_logFont, &m_logFont);
    Rebuild();
}

BOOL CLabel::PreTranslateMessage(MSG* msg)
{
    if (m_toolTip.m_hWnd)
        m_toolTip.RelayEvent(msg);
    return CStatic::PreTranslateMessage(msg);
}

void CLabel::Rebuild()
{
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_logFont);
}

void CLabel::Repaint()
{
    if (m_hWnd)
        Invalidate(TRUE);
}

CLabel& CLabel::SetBackground(COLORREF colour, COLORREF colour2, BOOL gradient)
{
    m_backgroundColour = colour;
    m_gradientColour2 = colour2;
    m_gradient = gradient;
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
    m_backgroundBrush = gradient ? nullptr : CreateSolidBrush(colour);
    Repaint();
    return *this;
}

CLabel& CLabel::SetForeColor(COLORREF colour)
{
    m_textColour = colour;
    Repaint();
    return *this;
}

CLabel& CLabel::SetText(LPCWSTR text)
{
    if (m_hWnd)
    {
        m_text = text ? text : u"";
        Repaint();
    }
    return *this;
}

CLabel& CLabel::SetBold(BOOL bold)
{
    m_logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    Rebuild();
    Repaint();
    return *this;
}

CLabel& CLabel::SetFaceName(LPCWSTR name, BYTE charSet)
{
    m_logFont.lfCharSet = charSet;
    std::memset(m_logFont.lfFaceName, 0, sizeof m_logFont.lfFaceName);
    if (name)
        std::copy_n(name, std::min<std::size_t>(std::char_traits<char16_t>::length(name), LF_FACESIZE - 1),
                    m_logFont.lfFaceName);
    Rebuild();
    Repaint();
    return *this;
}

CLabel& CLabel::SetUnderline(BOOL underline)
{
    m_logFont.lfUnderline = underline ? 1 : 0;
    Rebuild();
    Repaint();
    return *this;
}

CLabel& CLabel::SetItalic(BOOL italic)
{
    m_logFont.lfItalic = italic ? 1 : 0;
    Rebuild();
    Repaint();
    return *this;
}

CLabel& CLabel::SetPointSize(int points)
{
    CFont sized;
    sized.CreatePointFont(points * 10, m_logFont.lfFaceName);
    LOGFONTW lf{};
    sized.GetLogFont(&lf);
    m_logFont.lfHeight = lf.lfHeight;
    m_logFont.lfWidth = lf.lfWidth;
    Rebuild();
    Repaint();
    return *this;
}

CLabel& CLabel::SetSunken(BOOL sunken)
{
    ModifyStyleEx(sunken ? 0 : WS_EX_STATICEDGE, sunken ? WS_EX_STATICEDGE : 0, SWP_DRAWFRAME);
    Repaint();
    return *this;
}

CLabel& CLabel::SetBorder(BOOL border)
{
    ModifyStyle(border ? 0 : WS_BORDER, border ? WS_BORDER : 0, SWP_DRAWFRAME);
    return *this;
}

CLabel& CLabel::SetTransparent(BOOL transparent)
{
    m_transparent = transparent;
    ModifyStyleEx(0, WS_EX_TRANSPARENT);
    Repaint();
    return *this;
}

CLabel& CLabel::BlinkText(BOOL blink)
{
    if (m_timerRunning)
    {
        KillTimer(kBlinkTimer);
        m_timerRunning = FALSE;
    }
    if (blink)
    {
        m_blinkState = FALSE;
        SetTimer(kBlinkTimer, kBlinkMs, nullptr);
        m_timerRunning = TRUE;
        m_blinkType = kBlinkText;
    }
    else
        m_blinkType = kNoBlink;
    return *this;
}

CLabel& CLabel::BlinkBackground(BOOL blink)
{
    if (m_timerRunning)
    {
        KillTimer(kBlinkTimer);
        m_timerRunning = FALSE;
    }
    if (blink)
    {
        m_blinkState = FALSE;
        SetTimer(kBlinkTimer, kBlinkMs, nullptr);
        m_timerRunning = TRUE;
        m_blinkType = kBlinkBackground;
    }
    Repaint();
    return *this;
}

CLabel& CLabel::SetLink(BOOL link, BOOL notifyParent)
{
    m_linkType = link ? kWebLink : kNoLink;
    m_notifyParent = notifyParent;
    ModifyStyle(link ? 0 : SS_NOTIFY, link ? SS_NOTIFY : 0);
    return *this;
}

CLabel& CLabel::SetLinkCursor(HCURSOR cursor)
{
    m_linkCursor = cursor;
    return *this;
}

CLabel& CLabel::SetShadow(BOOL shadow, BOOL downRight)
{
    m_shadow = shadow;
    m_shadowDownRight = downRight;
    Repaint();
    return *this;
}

CLabel& CLabel::SetAngle(int degrees, BOOL rotate)
{
    m_logFont.lfEscapement = m_logFont.lfOrientation = degrees * 10;
    m_rotate = rotate;
    Rebuild();
    Repaint();
    return *this;
}

CLabel& CLabel::SetShadowColor(COLORREF colour)
{
    m_shadowColour = colour;
    Repaint();
    return *this;
}

CLabel& CLabel::SetLogFont(LOGFONTW logFont)
{
    m_logFont = logFont;
    Rebuild();
    Repaint();
    return *this;
}

CLabel& CLabel::SetMailLink(BOOL link, BOOL notifyParent)
{
    m_linkType = link ? kMailLink : kNoLink;
    m_notifyParent = notifyParent;
    ModifyStyle(link ? 0 : SS_NOTIFY, link ? SS_NOTIFY : 0);
    return *this;
}

CLabel& CLabel::SetLinkTarget(LPCWSTR target)
{
    m_linkTarget = target ? target : u"";
    return *this;
}

CLabel& CLabel::SetPathEllipsis(BOOL pathEllipsis)
{
    m_pathEllipsis = pathEllipsis;
    return *this;
}

CLabel& CLabel::SetToolTip(LPCWSTR text)
{
    if (!m_toolTip.m_hWnd)
    {
        m_toolTip.Create(this, TTS_ALWAYSTIP);
        CRect client;
        GetClientRect(&client);
        m_toolTip.AddTool(this, u"", &client, kTipTool);
        m_toolTip.ShowWindow(SW_HIDE);
    }
    m_toolTip.UpdateTipText(text ? text : u"", this, kTipTool);
    return *this;
}

void CLabel::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_notifyParent)
    {
        NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), kLabelClickedNotify};
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&hdr));
    }
    else if (m_linkType == kWebLink)
    {
        CString target = m_linkTarget;
        if (target.IsEmpty())
            GetWindowText(target);
        if (win::IsOpenableUrl(target.GetString()))
            win::OpenUrlExternally(target.GetString());
        else
            win::OpenFileExternally(target.GetString());
    }
    else if (m_linkType == kMailLink)
    {
        CString text;
        GetWindowText(text);
        win::OpenUrlExternally((std::u16string(u"mailto:") + text.GetString()).c_str());
    }
    CStatic::OnLButtonDown(nFlags, point);
}

BOOL CLabel::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_linkCursor)
    {
        ::SetCursor(m_linkCursor);
        return TRUE;
    }
    return CStatic::OnSetCursor(pWnd, nHitTest, message);
}

void CLabel::OnTimer(UINT_PTR id)
{
    if (id != kBlinkTimer)
        return;
    m_blinkState = !m_blinkState;
    Repaint();
}

void CLabel::OnSysColorChange() { Repaint(); }

BOOL CLabel::OnEraseBkgnd(CDC*) { return TRUE; }

void CLabel::Draw(CDC& dc, const CRect& client)
{
    if (!m_transparent)
    {
        if (m_gradient)
        {
            // Up to 100 bands in 8.8 fixed point, each one pixel wider than itself.
            const int width = client.Width();
            const int bands = std::max(1, std::min(kMaxGradientBands, width));
            const int bandWidth = width / bands;
            int r = GetRValue(m_backgroundColour) << 8, g = GetGValue(m_backgroundColour) << 8,
                b = GetBValue(m_backgroundColour) << 8;
            const int dr = (GetRValue(m_gradientColour2) - GetRValue(m_backgroundColour)) * 256 / bands;
            const int dg = (GetGValue(m_gradientColour2) - GetGValue(m_backgroundColour)) * 256 / bands;
            const int db = (GetBValue(m_gradientColour2) - GetBValue(m_backgroundColour)) * 256 / bands;
            for (int i = 0; i < bands; ++i, r += dr, g += dg, b += db)
            {
                const int left = client.left + i * bandWidth;
                const int right = i == bands - 1 ? client.right : left + bandWidth;
                CBrush band(RGB(r >> 8, g >> 8, b >> 8));
                CRect rect(left, client.top, right + 1, client.bottom);
                dc.FillRect(&rect, &band);
            }
        }
        else
        {
            HBRUSH brush = m_backgroundBrush ? m_backgroundBrush : GetSysColorBrush(COLOR_BTNFACE);
            ::FillRect(dc.m_hDC, &client, brush);
        }
    }
    COLORREF text = m_textColour;
    if (m_blinkType == kBlinkText && !m_blinkState && m_backgroundBrush)
        text = m_backgroundColour; // hides the text for this half-second
    if (!IsWindowEnabled())
        text = AdjustColorBrightness(text, kDisabledLift);
    const COLORREF oldText = dc.SetTextColor(text);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    CFont* oldFont = dc.SelectObject(&m_font);

    const DWORD style = GetStyle();
    UINT format = 0;
    switch (style & SS_TYPEMASK)
    {
    case SS_CENTER: format = DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format = DT_RIGHT | DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP: format = DT_LEFT; break;
    default: format = DT_WORDBREAK; break;
    }
    const std::u16string t(m_text.GetString());
    if (t.find(u'\t') != std::u16string::npos)
        format |= DT_EXPANDTABS;
    if (style & SS_CENTERIMAGE)
        format = t.find(u"\r\n") != std::u16string::npos ? DT_CENTER : DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (m_pathEllipsis)
        format |= DT_PATH_ELLIPSIS;

    CRect area = client;
    if (m_rotate)
    {
        const UINT oldAlign = dc.SetTextAlign(TA_BASELINE);
        const CPoint oldOrigin = dc.SetViewportOrg(client.CenterPoint());
        dc.TextOut(0, 0, m_text);
        dc.SetViewportOrg(oldOrigin);
        dc.SetTextAlign(oldAlign);
    }
    else
    {
        dc.DrawText(m_text, &area, format);
        if (m_shadow)
        {
            const int d = m_shadowDownRight ? 1 : -1;
            area.OffsetRect(d, d);
            dc.SetTextColor(m_shadowColour);
            dc.DrawText(m_text, &area, format);
        }
    }
    dc.SelectObject(oldFont);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
}

void CLabel::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    if (m_transparent)
    {
        Draw(paint, client);
        return;
    }
    // Drawn off-screen and copied in one go.
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* old = memory.SelectObject(&bitmap);
    Draw(memory, client);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}
