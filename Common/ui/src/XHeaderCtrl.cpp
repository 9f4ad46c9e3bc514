// The report list's header: its own painting of every item.

#include "Common/ui/XHeaderCtrl.h"

#include "Common/ui/MemDC.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int kCaptionLength = 80;
constexpr COLORREF kCaptionColour = RGB(0, 0, 255);
constexpr int kSeparatorInset = 2;
} // namespace

BEGIN_MESSAGE_MAP(CXHeaderCtrl, CHeaderCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SYSCOLORCHANGE()
ON_MESSAGE(HDM_SETIMAGELIST, OnSetImageList)
END_MESSAGE_MAP()

CXHeaderCtrl::CXHeaderCtrl() { LoadColours(); }

void CXHeaderCtrl::LoadColours()
{
    m_highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    m_shadow = ::GetSysColor(COLOR_BTNSHADOW);
    m_face = ::GetSysColor(COLOR_BTNFACE);
    m_text = ::GetSysColor(COLOR_BTNTEXT);
}

void CXHeaderCtrl::OnSysColorChange()
{
    CHeaderCtrl::OnSysColorChange();
    LoadColours();
}

LRESULT CXHeaderCtrl::OnSetImageList(WPARAM wParam, LPARAM lParam)
{
    auto list = reinterpret_cast<HIMAGELIST>(lParam);
    int cx = 0, cy = 0;
    if (list && ImageList_GetImageCount(list) > 0 && ImageList_GetIconSize(list, &cx, &cy))
    {
        m_imageWidth = cx;
        m_imageHeight = cy;
    }
    return DefWindowProc(HDM_SETIMAGELIST, wParam, lParam);
}

BOOL CXHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CXHeaderCtrl::OnPaint()
{
    CPaintDC paint(this);
    if (m_doubleBuffer)
    {
        CMemDC buffer(&paint);
        Paint(&buffer);
    }
    else
        Paint(&paint);
}

void CXHeaderCtrl::Paint(CDC* dc)
{
    CRect clip;
    dc->GetClipBox(&clip);
    dc->FillSolidRect(&clip, m_face);
    HGDIOBJ oldFont = ::SelectObject(dc->m_hDC, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    dc->SetBkColor(m_face);
    dc->SetTextColor(m_text);

    const int count = GetItemCount();
    std::vector<int> order(static_cast<std::size_t>(std::max(count, 0)));
    if (count > 0)
        GetOrderArray(order.data(), count);
    int totalWidth = 0;
    for (int position = 0; position < count; ++position)
    {
        const int index = order[static_cast<std::size_t>(position)];
        WCHAR caption[kCaptionLength + 1] = {};
        HDITEMW hdi{};
        hdi.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE | HDI_LPARAM;
        hdi.pszText = caption;
        hdi.cchTextMax = kCaptionLength;
        GetItem(index, &hdi);
        totalWidth += hdi.cxy;
        CRect rect;
        GetItemRect(index, &rect);
        if (hdi.fmt & HDF_OWNERDRAW)
        {
            DRAWITEMSTRUCT dis{ODT_HEADER, static_cast<UINT>(GetDlgCtrlID()), static_cast<UINT>(index), ODA_DRAWENTIRE,
                               0, m_hWnd, dc->m_hDC, rect, static_cast<ULONG_PTR>(hdi.lParam)};
            DrawItem(&dis);
        }
        else
        {
            CRect inner = rect;
            inner.DeflateRect(m_spacing, 0);
            DrawItem(dc, inner, &hdi);
        }
        if (position < count - 1)
        {
            CPen shadow(PS_SOLID, 1, m_shadow), highlight(PS_SOLID, 1, m_highlight);
            CPen* old = dc->SelectObject(&shadow);
            dc->MoveTo(rect.right - 1, rect.top + kSeparatorInset);
            dc->LineTo(rect.right - 1, rect.bottom - kSeparatorInset);
            dc->SelectObject(&highlight);
            dc->MoveTo(rect.right, rect.top + kSeparatorInset);
            dc->LineTo(rect.right, rect.bottom - kSeparatorInset);
            dc->SelectObject(old);
        }
    }
    if (totalWidth > 0)
    {
        CRect client;
        GetClientRect(&client);
        client.right = client.left + totalWidth;
        dc->Draw3dRect(&client, m_highlight, m_shadow);
    }
    ::SelectObject(dc->m_hDC, oldFont);
}

void CXHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

void CXHeaderCtrl::DrawItem(CDC* pDC, CRect rect, LPHDITEMW lphdi)
{
    if (!pDC || !lphdi)
        return;
    CRect text = rect;
    auto images = reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST));
    if (lphdi->iImage != 0 && images && m_imageWidth > 0)
    {
        const int width = std::min(m_imageWidth, rect.Width());
        const int y = rect.top + (rect.Height() - m_imageHeight) / 2;
        const COLORREF previous = ImageList_SetBkColor(images, pDC->GetBkColor());
        ImageList_DrawEx(images, lphdi->iImage, pDC->m_hDC, rect.left, y, width, m_imageHeight, CLR_DEFAULT,
                         CLR_DEFAULT, ILD_NORMAL);
        ImageList_SetBkColor(images, previous);
        text.left += m_imageWidth + m_spacing;
    }
    if (lphdi->hbm)
    {
        BITMAP bm{};
        if (::GetObjectW(lphdi->hbm, sizeof bm, &bm) == sizeof bm && bm.bmWidth <= text.Width())
        {
            CDC memory;
            memory.CreateCompatibleDC(pDC);
            HGDIOBJ old = ::SelectObject(memory.m_hDC, lphdi->hbm);
            pDC->BitBlt(rect.right - bm.bmWidth, rect.top + (rect.Height() - bm.bmHeight) / 2, bm.bmWidth,
                        bm.bmHeight, &memory, 0, 0, SRCCOPY);
            ::SelectObject(memory.m_hDC, old);
            text.right -= bm.bmWidth + m_spacing;
        }
    }
    if (lphdi->pszText && lphdi->pszText[0] && text.Width() > 0)
    {
        const COLORREF oldColour = pDC->SetTextColor(kCaptionColour);
        const int oldMode = pDC->SetBkMode(TRANSPARENT);
        pDC->DrawText(lphdi->pszText, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        pDC->SetBkMode(oldMode);
        pDC->SetTextColor(oldColour);
    }
}
