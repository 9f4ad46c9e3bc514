#include "Products/Lumio/browse/ThumbSizeCtrl.h"

#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailOptions.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int kSliderTop = 0;
constexpr int kSliderHeightSpare = 4;
constexpr int kBackgroundLeftSpill = 5;
constexpr BYTE kOpaque = 255;
constexpr int kAlphaLook = 1;
} // namespace

CBaseThumbSizeCtrl::CBaseThumbSizeCtrl() = default;

CBaseThumbSizeCtrl::~CBaseThumbSizeCtrl()
{
    if (larger)
        DeleteObject(larger);
    if (smaller)
        DeleteObject(smaller);
}

BOOL CBaseThumbSizeCtrl::Create(CWnd* parent, const RECT& rect, UINT id)
{
    if (!CWnd::Create(AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW)), u"ThumbSizeCtrl",
                      WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, rect, parent, id))
        return FALSE;
    if (!slider.Create(this, CRect(0, 0, 100, 15), kSliderId))
        return FALSE;
    slider.SetRange(GetMinimum(), GetMaximum());
    const bool dark = GetCurrentColorScheme() == kColorSchemeDark;
    larger = LoadIconResourceBitmap(AfxGetResourceHandle(), dark ? kLargerIconScheme2 : kLargerIcon, kButtonSize,
                                    kButtonSize, /*premultiply=*/true);
    smaller = LoadIconResourceBitmap(AfxGetResourceHandle(), dark ? kSmallerIconScheme2 : kSmallerIcon, kButtonSize,
                                     kButtonSize, /*premultiply=*/true);
    slider.SetBkColor(customBackground ? background : GetSchemeColor<6>());
    CRect client;
    GetClientRect(&client);
    Layout(client.Width(), client.Height());
    RefreshFromOptions();
    return TRUE;
}

void CBaseThumbSizeCtrl::SetBackgroundColor(COLORREF colour)
{
    customBackground = TRUE;
    background = colour;
    if (slider.GetSafeHwnd())
        slider.SetBkColor(colour);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CBaseThumbSizeCtrl::RefreshFromOptions()
{
    int width = 0, height = 0;
    GetDisplaySize(width, height);
    slider.SetPos(width, /*notify=*/FALSE);
    UpdateSizeText();
}

void CBaseThumbSizeCtrl::UpdateSizeText()
{
    int width = 0, height = 0;
    GetDisplaySize(width, height);
    sizeText.Format(u"%dx%d", width, height);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CBaseThumbSizeCtrl::StepLarger(int step)
{
    if (slider.GetPos() >= slider.GetRangeMax())
        return;
    KillTimer(kCommitTimer);
    slider.SetPos(std::min(slider.GetPos() + step, slider.GetRangeMax()), /*notify=*/TRUE);
}

void CBaseThumbSizeCtrl::StepSmaller(int step)
{
    if (slider.GetPos() <= slider.GetRangeMin())
        return;
    KillTimer(kCommitTimer);
    slider.SetPos(std::max(slider.GetPos() - step, slider.GetRangeMin()), /*notify=*/TRUE);
}

void CBaseThumbSizeCtrl::OnSliderChanged(UINT code, int position)
{
    KillTimer(kCommitTimer);
    SetSizeLive(position);
    UpdateSizeText();
    if (code == SB_ENDSCROLL)
        SetTimer(kCommitTimer, kCommitMs, nullptr);
}

void CBaseThumbSizeCtrl::Layout(int cx, int cy)
{
    textArea.SetRect(0, 0, kTextAreaWidth, cy);
    const int top = (cy - kButtonSize) / 2 + 1;
    smallerButton.SetRect(kTextAreaWidth, top, kSmallerButtonRight, top + kButtonSize);
    largerButton.SetRect(cx - kLargerButtonInset, top, cx - 2, top + kButtonSize);
    if (slider.GetSafeHwnd())
    {
        const int height = std::max(0, cy - kSliderHeightSpare);
        slider.MoveWindow(kSmallerButtonRight, std::max(kSliderTop, (cy - height) / 2),
                          std::max(0, cx - kSliderSpare), height);
    }
}

void CBaseThumbSizeCtrl::DrawBackground(HDC dc, const RECT& r)
{
    HBRUSH brush = CreateSolidBrush(customBackground ? background : GetSchemeColor<6>());
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void CBaseThumbSizeCtrl::Paint()
{
    PAINTSTRUCT ps;
    HDC target = BeginPaint(m_hWnd, &ps);
    CRect client;
    GetClientRect(&client);
    HDC dc = CreateCompatibleDC(target);
    HBITMAP canvas = CreateCompatibleBitmap(target, std::max(1, client.Width()), std::max(1, client.Height()));
    HGDIOBJ oldBitmap = SelectObject(dc, canvas);
    CRect back = client;
    back.left -= kBackgroundLeftSpill;
    DrawBackground(dc, back);
    if (hover)
    {
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSchemeColor<123>());
        CRect text = textArea;
        DrawTextW(dc, sizeText.GetString(), sizeText.GetLength(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, oldFont);
    }
    const std::pair<HBITMAP, CRect> buttons[] = {{smaller, smallerButton}, {larger, largerButton}};
    for (const auto& [bitmap, at] : buttons)
    {
        if (bitmap)
        {
            DrawAlphaBitmap(dc, 0, 0, kButtonSize, kButtonSize, at.left, at.top, bitmap, kAlphaLook,
                            /*premultiplied=*/true, kOpaque);
            continue;
        }
        // Without the language library's icons: a minus and a plus.
        constexpr int kGlyphInset = 4, kStroke = 2;
        HBRUSH ink = CreateSolidBrush(GetSchemeColor<123>());
        const CPoint c = at.CenterPoint();
        const RECT across{at.left + kGlyphInset, c.y - kStroke / 2, at.right - kGlyphInset, c.y + kStroke / 2};
        FillRect(dc, &across, ink);
        if (&at == &buttons[1].second)
        {
            const RECT down{c.x - kStroke / 2, at.top + kGlyphInset, c.x + kStroke / 2, at.bottom - kGlyphInset};
            FillRect(dc, &down, ink);
        }
        DeleteObject(ink);
    }
    BitBlt(target, 0, 0, client.Width(), client.Height(), dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldBitmap);
    DeleteObject(canvas);
    DeleteDC(dc);
    EndPaint(m_hWnd, &ps);
}

LRESULT CBaseThumbSizeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_SIZE: Layout(LOWORD(lParam), HIWORD(lParam)); break;
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lParam) == slider.GetSafeHwnd())
        {
            OnSliderChanged(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kCommitTimer)
        {
            KillTimer(kCommitTimer);
            CommitSize();
            return 0;
        }
        if (wParam == kHoverTimer)
        {
            KillTimer(kHoverTimer);
            hover = FALSE;
            Invalidate(FALSE);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        SetTimer(kHoverTimer, kHoverMs, nullptr);
        if (!hover)
        {
            hover = TRUE;
            Invalidate(FALSE);
        }
        break;
    case WM_LBUTTONDOWN:
    {
        const CPoint at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (largerButton.PtInRect(at))
            StepLarger(kButtonStep);
        else if (smallerButton.PtInRect(at))
            StepSmaller(kButtonStep);
        return 0;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the browser's strip ----------------------------------------------------------------------

CThumbSizeCtrl::CThumbSizeCtrl(ThumbSizeCtrlOptions options) : settings(std::move(options)) {}

void CThumbSizeCtrl::SetSizeLive(int width)
{
    StoreSize(width);
    if (settings.onSizeChanged)
        settings.onSizeChanged(FALSE);
}

void CThumbSizeCtrl::CommitSize()
{
    if (settings.onSizeChanged)
        settings.onSizeChanged(TRUE);
}

int CThumbSizeCtrl::GetMaximum()
{
    constexpr int kDefaultMaximum = 320;
    return settings.options ? settings.options->GetThumbnailOptions().Lock()->maxDisplayThumbSize : kDefaultMaximum;
}

void CThumbSizeCtrl::ReadThumbSize(int& width, int& height)
{
    width = height = 0;
    if (!settings.options)
        return;
    int32_t w = 0, h = 0;
    settings.options->GetThumbnailOptions().Lock()->GetThumbSize(w, h, /*small=*/false);
    width = w;
    height = h;
}

void CThumbSizeCtrl::StoreSize(int width)
{
    if (settings.options)
        settings.options->GetThumbnailOptions().Lock()->width = width;
}
