// The tool-information strip and its cross-fade.

#include "Products/Lumio/edit/ui/ViewToolInfo.h"

#include "Common/ui/PanelColorSet.h"
#include "Products/Lumio/edit/ui/src/PaneTexts.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Gdi.h"

namespace
{
// At these values one fade direction takes about eight steps (0.25 / 0.03).
constexpr double kFadeSeconds = 0.25;
constexpr double kFadeStepSeconds = 0.03;
constexpr int kIconSide = 16;
constexpr int kIconGap = 20;

} // namespace

// The fade holds this window's handle, so it is stopped before the window is destroyed.
CViewToolInfo::~CViewToolInfo()
{
    fade.Stop();
    if (bitmap)
        DeleteObject(bitmap);
    if (m_hWnd)
        DestroyWindow();
}

BOOL CViewToolInfo::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, u"Tool Info", style, rect, parent, id);
}

// Stores the new content at once, but the bitmap keeps the old picture until the fade-out reaches
// 0 and OnFadeStep calls Render. The icon handle is drawn again on later renders, so it must stay
// valid while it is set here.
void CViewToolInfo::SetInfo(HICON newIcon, const std::u16string& newTitle, const std::u16string& newText)
{
    if (newIcon == icon && newTitle == title)
        return;
    icon = newIcon;
    title = newTitle;
    text = newText;
    fade.Start(kFadeSeconds, kFadeStepSeconds, 255, 0, m_hWnd, kToolInfoFadeStep, 1);
}

void CViewToolInfo::Render()
{
    if (!m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    if (bitmap)
        DeleteObject(bitmap);
    HDC wdc = ::GetDC(m_hWnd);
    // Made from the window's DC, because a fresh memory DC holds a monochrome bitmap and would
    // give a monochrome one. An empty client area still gets a 1 x 1 bitmap.
    bitmap = CreateCompatibleBitmap(wdc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HDC dc = CreateCompatibleDC(wdc);
    ::ReleaseDC(m_hWnd, wdc);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, EditColour(7));
    SetBkMode(dc, TRANSPARENT);
    HBRUSH face = CreateSolidBrush(EditColour(14));
    FillRect(dc, &client, face);
    DeleteObject(face);
    RECT measure{0, 0, 0, 0};
    DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // With an icon and a title 100 wide, content is 120: a client 200 wide gives left 40 and the
    // title from 60 to 160; one 90 wide gives left 0 and the title from 20 to 90, cut with an
    // ellipsis.
    const int content = (measure.right - measure.left) + (icon ? kIconGap : 0);
    const int left = content <= client.right ? (client.right - content) / 2 : 0;
    if (icon)
        DrawIconEx(dc, left, 0, icon, kIconSide, kIconSide, 0, nullptr, DI_NORMAL);
    RECT titleRect{left + (icon ? kIconGap : 0), 0, 0, measure.bottom - measure.top};
    titleRect.right = std::min<LONG>(titleRect.left + (measure.right - measure.left), client.right);
    DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &titleRect,
              DT_SINGLELINE | DT_NOPREFIX | DT_WORD_ELLIPSIS);
    SelectObject(dc, oldFont);
    // OnPaint selects this bitmap into another DC, and a bitmap can be selected into only one DC
    // at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
}

void CViewToolInfo::OnFadeStep(int value)
{
    alpha = value;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    // Paints this step at once, so the empty strip is on screen before the bitmap changes.
    UpdateWindow();
    if (alpha == 0)
    {
        Render();
        // The fade-in starts at 1, since a step of 0 would enter this branch again and restart it.
        fade.Start(kFadeSeconds, kFadeStepSeconds, 1, 255, m_hWnd, kToolInfoFadeStep, 1);
    }
}

void CViewToolInfo::OnPaint()
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client{};
    GetClientRect(&client);
    // Background and blended content are composed off screen and copied in one go, which avoids
    // flicker.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP canvas = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HGDIOBJ old = SelectObject(mem, canvas);
    HBRUSH face = CreateSolidBrush(EditColour(14));
    FillRect(mem, &client, face);
    DeleteObject(face);
    if (bitmap && alpha > 0)
    {
        HDC content = CreateCompatibleDC(dc);
        HGDIOBJ oldContent = SelectObject(content, bitmap);
        // Only the constant alpha counts, no per-pixel alpha: 127 shows the content at about half
        // strength over the face colour.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
        AlphaBlend(mem, 0, 0, client.right, client.bottom, content, 0, 0, client.right, client.bottom, blend);
        SelectObject(content, oldContent);
        DeleteDC(content);
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(canvas);
    DeleteDC(mem);
    EndPaint(m_hWnd, &ps);
}

LRESULT CViewToolInfo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case kToolInfoFadeStep:
        // Matches the last argument given to fade.Start; other values go to the base class.
        if (wParam == 1)
        {
            OnFadeStep(static_cast<int>(lParam));
            return 0;
        }
        break;
    case WM_PAINT: OnPaint(); return 0;
    // OnPaint reads a client-sized area from the bitmap, so it must be rebuilt whenever the size
    // changes.
    case WM_SIZE: Render(); break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
