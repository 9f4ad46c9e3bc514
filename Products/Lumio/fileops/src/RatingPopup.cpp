// The rating picker (see RatingPopup.h).
#include "Products/Lumio/fileops/RatingPopup.h"

#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

namespace
{
constexpr BYTE kOpaque = 255;
constexpr size_t kNoRatingSlot = 5; // the icons' slot of no rating
} // namespace

CRatingPopup::~CRatingPopup()
{
    if (GetSafeHwnd() && ::GetCapture() == GetSafeHwnd())
        ::ReleaseCapture();
    for (HBITMAP& icon : icons)
        if (icon)
        {
            DeleteObject(icon);
            icon = nullptr;
        }
}

UINT CRatingPopup::RatingChangedMessage()
{
    static const UINT message = RegisterWindowMessageW(u"RATING_CHANGED");
    return message;
}

int CRatingPopup::RatingAt(int x)
{
    if (x < 0)
        return 1;
    if (x >= kNoRatingX)
        return 0;
    return x / kIconStep + 1;
}

BOOL CRatingPopup::Create(const RatingPopupOptions& options)
{
    capture = options.capture;
    onChanged = options.onChanged;
    shown = chosen = 0;
    RatingChangedMessage();
    const RECT at{0, 0, kWidth, kHeight};
    if (!CWnd::Create(AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW)), u"Rating", WS_CHILD, at,
                      options.parent, kControlId))
        return FALSE;
    LoadIcons();
    return TRUE;
}

void CRatingPopup::LoadIcons()
{
    for (size_t i = 0; i < icons.size(); ++i)
    {
        const UINT id = i == kNoRatingSlot ? kNoRatingIcon : kFirstRatingIcon + UINT(i);
        icons[i] = LoadIconResourceBitmap(AfxGetResourceHandle(), id, kIconSize, kIconSize, /*premultiply=*/false);
    }
}

void CRatingPopup::SetRating(int rating)
{
    if (rating < 0 || rating > kHighestRating)
        rating = 0;
    shown = chosen = rating;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CRatingPopup::MoveTo(POINT point)
{
    if (GetSafeHwnd())
        SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CRatingPopup::Show(BOOL focus)
{
    if (!GetSafeHwnd())
        return;
    // Hovering waits for the first paint of this showing.
    painted = FALSE;
    ::SetWindowPos(GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    Invalidate(FALSE);
    if (focus)
        SetFocus();
    if (capture)
        ::SetCapture(GetSafeHwnd());
}

void CRatingPopup::Hide()
{
    if (!GetSafeHwnd())
        return;
    if (::GetCapture() == GetSafeHwnd())
        ::ReleaseCapture();
    ShowWindow(SW_HIDE);
}

void CRatingPopup::Report()
{
    if (CWnd* parent = GetParent())
        ::SendMessageW(parent->GetSafeHwnd(), RatingChangedMessage(), 0, 0);
    if (onChanged)
        onChanged();
}

void CRatingPopup::Paint()
{
    PAINTSTRUCT ps;
    HDC target = BeginPaint(GetSafeHwnd(), &ps);
    painted = TRUE;
    HDC dc = CreateCompatibleDC(target);
    HBITMAP canvas = CreateCompatibleBitmap(target, kWidth, kHeight);
    HGDIOBJ oldBitmap = SelectObject(dc, canvas);
    // The frame over the whole strip, filled with the dialogs' background.
    HPEN pen = CreatePen(PS_SOLID, 1, GetSchemeColor<kFrameColourEntry>());
    HBRUSH fill = CreateSolidBrush(GetSchemeColor<kBackgroundColourEntry>());
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    Rectangle(dc, 0, 0, kWidth, kHeight);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(fill);
    DeleteObject(pen);
    // Ratings 1 to 5, then no rating; the shown one in colour.
    for (size_t i = 0; i < icons.size(); ++i)
    {
        if (!icons[i])
            continue;
        const int rating = i == kNoRatingSlot ? 0 : int(i) + 1;
        const int look = rating == shown ? kAlphaLookAsIs : kAlphaLookGrey;
        DrawAlphaBitmap(dc, 0, 0, kIconSize, kIconSize, kFirstIconX + int(i) * kIconStep, kIconY, icons[i], look,
                        /*premultiplied=*/false, kOpaque);
    }
    BitBlt(target, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldBitmap);
    DeleteObject(canvas);
    DeleteDC(dc);
    EndPaint(GetSafeHwnd(), &ps);
}

LRESULT CRatingPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_MOUSEMOVE:
        if (painted)
        {
            const int under = RatingAt(GET_X_LPARAM(lParam));
            if (under != shown)
            {
                shown = under;
                Invalidate(FALSE);
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    {
        CWnd::WindowProc(message, wParam, lParam);
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const RECT client{0, 0, kWidth, kHeight};
        // A click on the strip picks what it shows; one outside (the mouse
        // held) leaves the rating as it was set. Once it painted, the strip
        // shows the icon under the press: an owner that set its rating again
        // while the mouse rested on an icon (the properties pane's page,
        // gathering the selection again) gets that icon, not its own value.
        picked = PtInRect(&client, at);
        if (picked && painted)
            shown = RatingAt(at.x);
        if (picked)
            chosen = shown;
        Report();
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
        {
            picked = FALSE;
            Report();
            return 0;
        }
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
