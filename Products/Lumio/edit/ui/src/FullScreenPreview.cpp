// The full-screen preview: a black screen, the picture fitted and centred,
// the fades, the colour management.
#include "Products/Lumio/edit/ui/FullScreenPreview.h"

#include "Common/imaging/Draw.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/Window.h"

#include <algorithm>

// Shows one picture on a black topmost window that covers the owner's monitor, and fades it in and
// out through the layered window's alpha. ShowPicture and ShowModeless both prepare the picture
// first; OnInitDialog then sizes the window and starts the fade-in. A key or a click leads to
// Close, which starts the fade-out, and the window ends in OnFadeStep once a step brings zero. The
// monitor lookup falls back to the primary monitor without a window, and to an empty rectangle
// when the query fails.
RECT GetMonitorRect(CWnd* window)
{
    const HWND hwnd = window ? window->m_hWnd : nullptr;
    HMONITOR monitor = hwnd ? MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST) : MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return RECT{0, 0, 0, 0};
    return info.rcMonitor;
}

SIZE GetMonitorSize(CWnd* window)
{
    const RECT r = GetMonitorRect(window);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

CFullScreenPreview::CFullScreenPreview(CWnd* owner) : CDialog(kFullScreenTemplate, owner), parent(owner) {}

CFullScreenPreview::~CFullScreenPreview()
{
    // Stopped before the window goes, since the fade posts its steps to that window.
    fade.Stop();
    SetViewColorManagement(colourMgmt, false, nullptr, nullptr, nullptr, false);
    if (m_hWnd)
        DestroyWindow();
}

void CFullScreenPreview::SetColorManagement(BOOL enabled, HCOLORSPACE colorSpace, const WCHAR* displayProfile,
                                            const WCHAR* targetProfile, BOOL proof)
{
    SetViewColorManagement(colourMgmt, enabled != FALSE, colorSpace, displayProfile, targetProfile, proof != FALSE);
}

void CFullScreenPreview::Prepare(CDIBPtr shown)
{
    picture = shown;
    if (picture.IsNull())
        return;
    // Converted once here instead of at each paint; other formats stay as they are.
    if (picture->GetBitCount() == 64)
        picture = IP_ConvertRGB16To24(picture, nullptr, nullptr);
    else if (picture->GetPixelFormat() == 80)
        picture = IP_ConvertGrey16To24(picture, nullptr, nullptr);
}

INT_PTR CFullScreenPreview::ShowPicture(CDIBPtr shown)
{
    Prepare(shown);
    // Set before the window exists, because OnFadeStep reads it to choose between EndDialog and
    // DestroyWindow.
    modal = TRUE;
    return DoModal();
}

BOOL CFullScreenPreview::ShowModeless(CDIBPtr shown)
{
    Prepare(shown);
    modal = FALSE;
    return Create(kFullScreenTemplate, parent);
}

BOOL CFullScreenPreview::OnInitDialog()
{
    CDialog::OnInitDialog();
    ModifyStyleEx(0, WS_EX_LAYERED);
    // Alpha 0 before the window is shown keeps it from flashing up; the layered style has to be
    // set first for this call to work.
    SetLayeredWindowAttributes(m_hWnd, 0, 0, LWA_ALPHA);
    const RECT monitor = GetMonitorRect(parent);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, monitor.left, monitor.top, monitor.right - monitor.left,
                   monitor.bottom - monitor.top, SWP_SHOWWINDOW);
    // Paints while the window is still transparent, so that the fade reveals a finished picture.
    UpdateWindow();
    fade.Start(kPreviewFadeSeconds, kPreviewFadeStep, kPreviewFadeInFrom, kPreviewFadeInTo, m_hWnd, kPreviewFadeMessage);
    return TRUE;
}

void CFullScreenPreview::Close()
{
    // A second key or click during the fade-out must not start it again.
    if (closing || !m_hWnd)
        return;
    closing = TRUE;
    fade.Start(kPreviewFadeSeconds, kPreviewFadeStep, kPreviewFadeOutFrom, kPreviewFadeOutTo, m_hWnd,
               kPreviewFadeMessage);
}

void CFullScreenPreview::OnFadeStep(double value)
{
    SetLayeredWindowAttributes(m_hWnd, 0, BYTE(std::clamp(int(value), 0, 255)), LWA_ALPHA);
    // WindowProc passes a whole number, so the exact comparison holds. Ending the window here and
    // not in Close lets the fade-out run to its end.
    if (value == 0)
    {
        fade.Stop();
        if (modal)
            EndDialog(0);
        else
            DestroyWindow();
    }
}

// Shrinks a picture that is too large but leaves a smaller one at its own size. In a 1024 x 768
// client, 2048 x 1024 gives factors 0.5 and 0.75; the smaller one makes it 1024 x 512 at (0, 128).
// A 400 x 300 picture stays so, at (312, 234).
RECT CFullScreenPreview::PictureRect(const SIZE& client, const SIZE& size)
{
    int w = size.cx, h = size.cy;
    if (w > client.cx || h > client.cy)
    {
        const double scale = std::min(double(client.cx) / size.cx, double(client.cy) / size.cy);
        w = int(size.cx * scale);
        h = int(size.cy * scale);
    }
    const int x = (client.cx - w) / 2, y = (client.cy - h) / 2;
    return RECT{x, y, x + w, y + h};
}

void CFullScreenPreview::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (!picture.IsNull())
    {
        ApplyViewColorManagement(colourMgmt, dc);
        const RECT at = PictureRect(SIZE{client.right, client.bottom}, SIZE{picture->GetWidth(), picture->GetHeight()});
        IP_StretchDrawDIB(picture, dc, at, HALFTONE);
    }
    ::EndPaint(m_hWnd, &ps);
}

BOOL CFullScreenPreview::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)
    {
        // Bit 30 is set when the key was already down, so the auto-repeat of a held key is
        // swallowed without closing the preview.
        if (!(pMsg->lParam & (LPARAM(1) << 30)))
            Close();
        return TRUE;
    }
    if (pMsg->message == WM_LBUTTONDOWN)
    {
        Close();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CFullScreenPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case kPreviewFadeMessage: OnFadeStep(double(lParam)); return 0;
    case WM_ERASEBKGND: {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return 1;
    }
    case WM_PAINT: Paint(); return 0;
    case WM_LBUTTONDOWN: Close(); return 0;
    default: return CDialog::WindowProc(message, wParam, lParam);
    }
}
