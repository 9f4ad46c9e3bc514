#include "Platform/dock/StatusBar.h"

#include "Platform/dock/VisualManager.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

namespace
{
constexpr int kPaneGap = 2;     // between two panes
constexpr int kTextIndent = 4;  // from an image to the text
constexpr int kBorderInsetX = 2; // a bordered pane's content inset
constexpr int kBorderInsetY = 1;
constexpr COLORREF kDefaultColor = static_cast<COLORREF>(-1);
} // namespace

CBCGPStatusBar::CBCGPStatusBar() = default;

CBCGPStatusBar::~CBCGPStatusBar()
{
    CBCGPVisualManager::RemoveKitWindow(m_hWnd);
    if (m_hWnd)
        DestroyWindow();
}

BOOL CBCGPStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    m_style = style & SBARS_SIZEGRIP;
    const RECT none{0, 0, 0, kHeight};
    if (!CWnd::Create(nullptr, u"", (style & ~SBARS_SIZEGRIP) | WS_CHILD, none, parent, id))
        return FALSE;
    CBCGPVisualManager::AddKitWindow(m_hWnd);
    return TRUE;
}

BOOL CBCGPStatusBar::SetIndicators(const UINT* ids, int count)
{
    m_panes.assign(static_cast<size_t>(std::max(count, 0)), CBCGStatusBarPaneInfo{});
    for (int i = 0; i < count; ++i)
        m_panes[static_cast<size_t>(i)].nID = ids[i];
    RecalcLayout();
    return TRUE;
}

int CBCGPStatusBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].nID == id)
            return static_cast<int>(i);
    return -1;
}

CBCGStatusBarPaneInfo* CBCGPStatusBar::GetPane(int index)
{
    return index >= 0 && index < GetCount() ? &m_panes[static_cast<size_t>(index)] : nullptr;
}

void CBCGPStatusBar::SetPaneWidth(int index, int width)
{
    if (CBCGStatusBarPaneInfo* pane = GetPane(index))
    {
        pane->cxText = std::max(width, 0);
        RecalcLayout();
    }
}

void CBCGPStatusBar::SetPaneStyle(int index, UINT style)
{
    if (CBCGStatusBarPaneInfo* pane = GetPane(index))
    {
        pane->nStyle = style;
        RecalcLayout();
    }
}

void CBCGPStatusBar::SetPaneText(int index, LPCWSTR text, BOOL update)
{
    if (CBCGStatusBarPaneInfo* pane = GetPane(index))
    {
        pane->strText = text ? text : u"";
        if (update && m_hWnd)
            InvalidateRect(&pane->rect, TRUE);
    }
}

CString CBCGPStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].strText : CString();
}

void CBCGPStatusBar::SetPaneImage(int index, HBITMAP image)
{
    if (CBCGStatusBarPaneInfo* pane = GetPane(index))
    {
        pane->hImage = image;
        if (m_hWnd)
            InvalidateRect(&pane->rect, TRUE);
    }
}

void CBCGPStatusBar::EnablePaneProgressBar(int index, long total, COLORREF barColor)
{
    if (CBCGStatusBarPaneInfo* pane = GetPane(index))
    {
        pane->nProgressTotal = total;
        pane->nProgressCurr = 0;
        pane->clrProgressBar = barColor;
        if (m_hWnd)
            InvalidateRect(&pane->rect, TRUE);
    }
}

void CBCGPStatusBar::SetPaneProgress(int index, long current)
{
    if (CBCGStatusBarPaneInfo* pane = GetPane(index))
    {
        pane->nProgressCurr = current;
        if (m_hWnd)
            InvalidateRect(&pane->rect, TRUE);
    }
}

void CBCGPStatusBar::GetItemRect(int index, LPRECT rect) const
{
    *rect = index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].rect : RECT{};
}

void CBCGPStatusBar::SetBarStyle(DWORD style)
{
    m_style = style;
    RecalcLayout();
}

void CBCGPStatusBar::RecalcLayout()
{
    RECT client{};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    const int right = client.right - ((m_style & SBARS_SIZEGRIP) ? kGripWidth : 0);
    int fixed = 0;
    int stretching = 0;
    for (const auto& pane : m_panes)
    {
        if (pane.nStyle & SBPS_STRETCH)
            ++stretching;
        else
            fixed += pane.cxText;
        fixed += kPaneGap;
    }
    const int spare = std::max(0, right - client.left - fixed);
    int x = client.left;
    for (auto& pane : m_panes)
    {
        const int width = (pane.nStyle & SBPS_STRETCH) ? spare / std::max(stretching, 1) : pane.cxText;
        pane.rect = RECT{x, client.top, std::min(x + width, right), client.bottom};
        if (pane.rect.right < pane.rect.left)
            pane.rect.right = pane.rect.left;
        x += width + kPaneGap;
    }
    if (m_hWnd)
        Invalidate();
}

COLORREF CBCGPStatusBar::GetFaceColor() const
{
    return CBCGPVisualManager::GetInstance()->GetColors().statusBarFill;
}

COLORREF CBCGPStatusBar::GetPaneTextColor(const CBCGStatusBarPaneInfo& pane) const
{
    return GetSysColor((pane.nStyle & SBPS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
}

void CBCGPStatusBar::DrawPaneBorder(CDC* dc, const RECT& rect)
{
    const CBCGStatusBarPaneInfo* pane = nullptr;
    for (const auto& p : m_panes)
        if (EqualRect(&p.rect, &rect))
            pane = &p;
    CBCGPVisualManager::GetInstance()->OnDrawStatusBarPaneBorder(dc, this, rect, pane ? pane->nID : 0,
                                                                pane ? pane->nStyle : 0);
}

void CBCGPStatusBar::OnDrawPane(CDC* dc, CBCGStatusBarPaneInfo* pane)
{
    RECT r = pane->rect;
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    if (!(pane->nStyle & SBPS_NOBORDERS))
    {
        DrawPaneBorder(dc, r);
        InflateRect(&r, -kBorderInsetX, -kBorderInsetY);
    }
    int textLeft = r.left;
    if (pane->hImage)
    {
        HDC memory = CreateCompatibleDC(dc->m_hDC);
        HGDIOBJ old = ::SelectObject(memory, pane->hImage);
        const int top = r.top + (r.bottom - r.top - kImageSize) / 2;
        // An image with an alpha channel is blended over the pane's face.
        BITMAP info{};
        if (::GetObjectW(pane->hImage, sizeof info, &info) && info.bmBitsPixel == 32)
            ::AlphaBlend(dc->m_hDC, r.left, top, kImageSize, kImageSize, memory, 0, 0, kImageSize, kImageSize,
                         BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
        else
            ::BitBlt(dc->m_hDC, r.left, top, kImageSize, kImageSize, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        DeleteDC(memory);
        textLeft += kImageSize + kTextIndent;
    }
    RECT text{textLeft, r.top, r.right, r.bottom};
    if (pane->nProgressTotal >= 0)
    {
        const COLORREF bar = pane->clrProgressBar == kDefaultColor ? GetSysColor(COLOR_HIGHLIGHT) : pane->clrProgressBar;
        RECT filled = text;
        if (pane->nProgressTotal > 0)
            filled.right = text.left + static_cast<LONG>(static_cast<long long>(text.right - text.left) *
                                                          std::clamp(pane->nProgressCurr, 0L, pane->nProgressTotal) /
                                                          pane->nProgressTotal);
        else
            filled.right = text.left + (text.right - text.left) / 3; // indeterminate: a block
        dc->FillSolidRect(&filled, bar);
        return;
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetPaneTextColor(*pane));
    dc->DrawText(pane->strText, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void CBCGPStatusBar::Paint()
{
    CPaintDC dc(this);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    CBCGPVisualManager::GetInstance()->OnFillBarBackground(&dc, this, client, client);
    HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, GetStockObject(DEFAULT_GUI_FONT));
    for (auto& pane : m_panes)
        OnDrawPane(&dc, &pane);
    ::SelectObject(dc.m_hDC, oldFont);
}

LRESULT CBCGPStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        RecalcLayout();
        break;
    case WM_SETTEXT:
        // The window text is the first pane's.
        if (!m_panes.empty())
            SetPaneText(0, reinterpret_cast<LPCWSTR>(lParam));
        break;
    case SB_GETTEXTLENGTHW:
    case SB_GETTEXTW:
    {
        // A pane's text, as the common status bar answers for its parts
        // (readers of the screen and the tests ask so).
        const int index = int(wParam & 0xFF);
        if (index >= GetCount())
            return 0;
        const CString& text = m_panes[size_t(index)].strText;
        const int length = text.GetLength();
        if (message == SB_GETTEXTW && lParam)
        {
            std::copy_n(text.GetString(), length, reinterpret_cast<LPWSTR>(lParam));
            reinterpret_cast<LPWSTR>(lParam)[length] = 0;
        }
        return MAKELONG(WORD(length), 0);
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
