/*
 * Shows a small before-and-after preview of one filter inside a page's group box. CreateControls
 * has to come first, since it works out the preview rectangle and takes ownership of the filter.
 * SetSource then cuts a box-sized crop from the picture, and RenderPreview runs the filter on that
 * crop and repaints the page. PaintPreview draws either the crop or the result, depending on the
 * flag that PressAt sets and ReleasePress clears.
 */
#include "Products/Lumio/edit/panels2/FilterPreviewBox.h"

#include "Products/Lumio/edit/panels/PanelTheme.h"

#include "Common/imaging/Draw.h"
#include "Common/imaging/Rotate.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Window.h"

#include <algorithm>

CFilterPreviewBox::~CFilterPreviewBox()
{
    // Both labels are children of the page, so Windows may have destroyed them along with it;
    // IsWindow avoids destroying a stale handle.
    for (HWND label : {hint, prompt})
        if (label && ::IsWindow(label))
            ::DestroyWindow(label);
    filter.reset();
    source.Release();
    filtered.Release();
}

void CFilterPreviewBox::CreateControls(CWnd* pageWnd, CWnd* box, std::unique_ptr<CImageFilter> ownFilter)
{
    if (!pageWnd || !box || !pageWnd->m_hWnd || !box->m_hWnd)
        return;
    RECT r{};
    ::GetWindowRect(box->m_hWnd, &r);
    ::ScreenToClient(pageWnd->m_hWnd, reinterpret_cast<POINT*>(&r.left));
    ::ScreenToClient(pageWnd->m_hWnd, reinterpret_cast<POINT*>(&r.right));
    // Kept in the page's client coordinates, because the labels, the hit test and the painting all
    // work in that space. The sides and the bottom share one inset; the top has its own.
    preview = RECT{r.left + kPreviewInsetSide, r.top + kPreviewInsetTop, r.right - kPreviewInsetSide,
                   r.bottom - kPreviewInsetSide};
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    const std::u16string hintText = panelcolors::LoadPanelText(kTextPreviewHint);
    hint = ::CreateWindowExW(0, u"Static", hintText.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, preview.left,
                             preview.bottom + kHintGap, preview.right - preview.left, kHintHeight, pageWnd->m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kPreviewHintId)), nullptr, nullptr);
    if (hint)
    {
        ::SendMessageW(hint, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        ::ShowWindow(hint, SW_HIDE);
    }
    const std::u16string promptText = panelcolors::LoadPanelText(kTextPreviewPrompt);
    // The prompt covers the whole preview area until SetSource hides it and shows the hint
    // underneath instead.
    prompt = ::CreateWindowExW(0, u"Static", promptText.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER, preview.left,
                               preview.top, preview.right - preview.left, preview.bottom - preview.top,
                               pageWnd->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kPreviewPromptId)),
                               nullptr, nullptr);
    if (prompt)
        ::SendMessageW(prompt, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    unfilteredCaption = panelcolors::LoadPanelText(kTextPreviewUnfiltered);
    filteredCaption = panelcolors::LoadPanelText(kTextPreviewFiltered);
    groupBox = box->m_hWnd;
    page = pageWnd->m_hWnd;
    filter = std::move(ownFilter);
}

RECT CFilterPreviewBox::CropFor(int width, int height, int x, int y) const
{
    // Integer halves: a box 101 wide gives hw = 50 and so a crop 100 wide.
    const int hw = (preview.right - preview.left) / 2, hh = (preview.bottom - preview.top) / 2;
    RECT k{x - hw, y - hh, x + hw, y + hh};
    // The crop is shifted, not cut, at the picture's edges. With width 400, hw 50 and x = 380 it
    // starts as 330..430 and moves to 300..400.
    if (k.left < 0)
        OffsetRect(&k, -k.left, 0);
    if (k.top < 0)
        OffsetRect(&k, 0, -k.top);
    if (k.right >= width)
        OffsetRect(&k, width - k.right, 0);
    if (k.bottom >= height)
        OffsetRect(&k, 0, height - k.bottom);
    // A picture smaller than the box is taken whole in that direction.
    k.left = std::max<LONG>(k.left, 0);
    // For width 60, hw 50 and x = 30, the span -20..80 first becomes 0..100, then -40..60, and
    // this clamping leaves 0..60.
    k.top = std::max<LONG>(k.top, 0);
    k.right = std::min<LONG>(k.right, width);
    k.bottom = std::min<LONG>(k.bottom, height);
    return k;
}

void CFilterPreviewBox::SetSource(const CDIBPtr& picture, int x, int y)
{
    if (picture.IsNull())
        return;
    const RECT k = CropFor(picture->GetWidth(), picture->GetHeight(), x, y);
    // An empty crop leaves source null, which makes RenderPreview and PressAt return early.
    // Nothing is filtered here, so a call to RenderPreview has to follow.
    source = k.right > k.left && k.bottom > k.top ? IP_CropDIB(picture, k, nullptr, nullptr, 0.0, 1.0) : CDIBPtr();
    if (filter)
        filter->EnableCaching(0);
    if (prompt)
        ::ShowWindow(prompt, SW_HIDE);
    if (hint)
        ::ShowWindow(hint, SW_SHOW);
    SetCaption(filteredCaption);
}

void CFilterPreviewBox::RenderPreview(CFilterParams& params)
{
    if (source.IsNull() || !filter)
        return;
    filtered = filter->Run(source, params);
    RedrawNow();
}

void CFilterPreviewBox::PaintPreview(HDC dc)
{
    if (!dc)
        return;
    const CDIBPtr& shown = showUnfiltered ? source : filtered;
    // The image is stretched to the full rectangle, so a crop cut short by a small picture is
    // enlarged.
    if (!shown.IsNull())
        IP_StretchDrawDIB(shown, dc, preview, HALFTONE);
}

void CFilterPreviewBox::PressAt(int x, int y)
{
    const POINT at{x, y};
    if (source.IsNull() || !PtInRect(&preview, at))
        return;
    // Set before RedrawNow, which paints before it returns and would otherwise draw the old
    // choice.
    showUnfiltered = true;
    RedrawNow();
    SetCaption(unfilteredCaption);
}

void CFilterPreviewBox::ReleasePress()
{
    if (filtered.IsNull())
        return;
    showUnfiltered = false;
    RedrawNow();
    SetCaption(filteredCaption);
}

// UpdateWindow makes the page paint at once instead of when its message queue is empty. FALSE
// skips erasing the background, which would flicker under the image.
void CFilterPreviewBox::RedrawNow()
{
    if (!page)
        return;
    ::InvalidateRect(page, &preview, FALSE);
    ::UpdateWindow(page);
}

void CFilterPreviewBox::SetCaption(const std::u16string& text)
{
    if (groupBox)
        ::SetWindowTextW(groupBox, text.c_str());
}
