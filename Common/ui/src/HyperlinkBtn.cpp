// The link button and the caption close button.

#include "Common/ui/HyperlinkBtn.h"

#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/DrawingRoutines.h"
#include "Common/ui/VisualStyles.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"

#include "ResourceText.h"

#include <algorithm>

namespace
{
constexpr int kLeftMargin = 20;   // where icon or text start
constexpr int kTextAfterIcon = 25; // the text's left edge is the icon size plus this
constexpr int kHitSlack = 15;
constexpr int kEdgeBand = 10; // the first gradient's width
constexpr COLORREF kDefaultHover = RGB(0, 102, 204);

enum Look
{
    kGreyed = 0,
    kAsIs = 1,
    kDark = 2,
};

HFONT MakeFont(bool bold, bool underline)
{
    LOGFONTW lf{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline ? TRUE : FALSE;
    return ::CreateFontIndirectW(&lf);
}
} // namespace

BEGIN_MESSAGE_MAP(CHyperlinkBtn, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CHyperlinkBtn::CHyperlinkBtn()
    : m_backgroundColor1(::GetSysColor(COLOR_BTNFACE)), m_backgroundColor2(::GetSysColor(COLOR_BTNFACE)),
      m_linkColor(::GetSysColor(COLOR_HIGHLIGHT)), m_hoverColor(kDefaultHover)
{
}

CHyperlinkBtn::~CHyperlinkBtn() { FreeResources(); }

void CHyperlinkBtn::FreeResources()
{
    for (HFONT* font : {&m_normalFont, &m_hoverFont})
    {
        if (*font)
            ::DeleteObject(*font);
        *font = nullptr;
    }
    if (m_icon)
        ::DeleteObject(m_icon);
    m_icon = nullptr;
}

void CHyperlinkBtn::Setup(HMODULE module, UINT iconId, LPCWSTR text, const Look& look)
{
    FreeResources();
    m_text = text ? text : u"";
    m_iconSize = look.iconSize;
    m_bold = look.bold;
    if (iconId)
        m_icon = LoadIconResourceBitmap(module, iconId, m_iconSize, m_iconSize, /*premultiply=*/false);
    if (m_bold)
    {
        m_normalFont = MakeFont(true, look.underline);
        m_hoverFont = MakeFont(true, look.underline);
    }
    else
    {
        m_normalFont = MakeFont(false, look.underline);
        m_hoverFont = MakeFont(false, true);
    }
    MeasureHitWidth();
    if (m_hWnd)
        RedrawWindow();
}

void CHyperlinkBtn::SetupById(HMODULE module, UINT iconId, UINT textId, const Look& look)
{
    Setup(module, iconId, uitext::ResourceText(textId).GetString(), look);
}

void CHyperlinkBtn::SetText(LPCWSTR text)
{
    m_text = text ? text : u"";
    MeasureHitWidth();
    if (m_hWnd)
        RedrawWindow();
}

void CHyperlinkBtn::SetBackgroundColors(COLORREF first, COLORREF second)
{
    m_backgroundColor1 = first;
    m_backgroundColor2 = second;
}

void CHyperlinkBtn::MeasureHitWidth()
{
    int textWidth = 0;
    if (m_hWnd)
    {
        // On the control's DC as it comes, no font selected.
        HDC dc = ::GetDC(m_hWnd);
        RECT r{0, 0, 0, 0};
        ::DrawTextW(dc, m_text.GetString(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
        textWidth = r.right - r.left;
        ::ReleaseDC(m_hWnd, dc);
    }
    m_hitWidth = m_iconSize + textWidth + kHitSlack;
}

void CHyperlinkBtn::DrawItem(LPDRAWITEMSTRUCT dis)
{
    HDC dc = dis->hDC;
    const RECT& item = dis->rcItem;
    if (m_backgroundColor1 == m_backgroundColor2)
    {
        HBRUSH brush = ::CreateSolidBrush(m_backgroundColor1);
        ::FillRect(dc, &item, brush);
        ::DeleteObject(brush);
    }
    else
    {
        // Colour 1 at both ends, a solid band of colour 2 between.
        const int l = item.left, r = item.right;
        const RECT first{l, item.top, l + kEdgeBand, item.bottom};
        const RECT middle{l + kEdgeBand, item.top, l + (r - l) * 2 / 3, item.bottom};
        const RECT last{l + (r - l) * 2 / 3, item.top, r, item.bottom};
        DrawGradientRect(dc, &first, m_backgroundColor1, m_backgroundColor2, /*horizontal=*/true, false);
        HBRUSH band = ::CreateSolidBrush(m_backgroundColor2);
        ::FillRect(dc, &middle, band);
        ::DeleteObject(band);
        DrawGradientRect(dc, &last, m_backgroundColor2, m_backgroundColor1, /*horizontal=*/true, false);
    }
    const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
    const int state = disabled ? kGreyed : (m_hovered || m_pressed) ? kDark : kAsIs;
    const int shift = m_pressed ? 1 : 0;
    const int height = item.bottom - item.top;
    if (m_icon)
        DrawAlphaBitmap(dc, 0, 0, m_iconSize, m_iconSize, kLeftMargin + shift, (height - m_iconSize) / 2 + shift, m_icon,
                        state, /*premultiplied=*/false, 255);
    COLORREF colour = m_linkColor;
    HFONT font = m_normalFont;
    if (state == kGreyed)
        colour = ::GetSysColor(COLOR_GRAYTEXT);
    else if (state == kDark)
    {
        colour = m_hoverColor;
        font = m_hoverFont;
    }
    RECT text = item;
    text.left = m_icon ? m_iconSize + kTextAfterIcon + shift : kLeftMargin;
    text.top += shift;
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    ::SetTextColor(dc, colour);
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, m_text.GetString(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (oldFont)
        ::SelectObject(dc, oldFont);
}

void CHyperlinkBtn::Leave()
{
    m_hovered = false;
    ::ReleaseCapture();
    RedrawWindow();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    if (CWnd* parent = GetParent())
        parent->PostMessage(kHyperlinkBtnLeave, 0, reinterpret_cast<LPARAM>(m_hWnd));
}

void CHyperlinkBtn::OnMouseMove(UINT nFlags, CPoint point)
{
    CRect hot;
    GetClientRect(&hot);
    if (!m_bold)
    {
        hot.left = kLeftMargin;
        hot.right = m_hitWidth;
    }
    const bool inside = hot.PtInRect(point) != FALSE;
    if (inside && !m_hovered)
    {
        SetCapture();
        m_hovered = true;
        RedrawWindow();
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        if (CWnd* parent = GetParent())
            parent->PostMessage(kHyperlinkBtnEnter, 0, reinterpret_cast<LPARAM>(m_hWnd));
    }
    else if (!inside && m_hovered && !m_pressed)
        Leave();
    CButton::OnMouseMove(nFlags, point);
}

void CHyperlinkBtn::OnMouseLeave()
{
    if (m_hovered && !m_pressed)
        Leave();
}

void CHyperlinkBtn::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_hovered || m_pressed)
        return;
    m_pressed = true;
    RedrawWindow();
    CButton::OnLButtonDown(nFlags, point);
}

void CHyperlinkBtn::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    CButton::OnLButtonUp(nFlags, point);
}

BOOL CHyperlinkBtn::OnEraseBkgnd(CDC*) { return TRUE; }

void CHyperlinkBtn::OnDestroy()
{
    FreeResources();
    CButton::OnDestroy();
}

// ---- the caption close button --------------------------------------------------

void CTitleBarButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    constexpr int kClosePart = 18;
    enum
    {
        kNormal = 1,
        kHot = 2,
        kPushed = 3,
    };
    const bool pushed = (dis->itemState & ODS_SELECTED) != 0;
    const bool hot = (dis->itemState & ODS_HOTLIGHT) != 0;
    const int state = pushed ? kPushed : hot ? kHot : kNormal;
    RECT rect = dis->rcItem;
    CThemeData theme;
    if (UxTheme_IsAppThemed() && theme.Open(m_hWnd, u"WINDOW"))
    {
        if (theme.IsThemeBackgroundPartiallyTransparent(kClosePart, state))
            UxTheme_DrawThemeParentBackground(m_hWnd, dis->hDC, &rect);
        theme.DrawThemeBackground(dis->hDC, kClosePart, state, &rect, nullptr);
        return;
    }
    ::DrawFrameControl(dis->hDC, &rect, DFC_CAPTION,
                       DFCS_CAPTIONCLOSE | (pushed ? DFCS_PUSHED : 0u) | (hot ? DFCS_HOT : 0u));
}
