/*
 * Shows a right-aligned progress text next to a cycling icon, both drawn by the control itself.
 * The setters only change state and invalidate the window; Paint later builds the whole picture
 * off screen from that state. composedWidth links them: -1 marks the text as out of date, and the
 * next Paint composes it again. Start resets the progress and sets the timer whose ticks advance
 * the frame, and Stop hides the window and ends the timer. The window must exist before Start, or
 * the control counts as running without a timer.
 */
#include "Common/ui/AnimateControl.h"

#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"

#include <utility>

namespace
{
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
constexpr BYTE kOpaque = 255;
constexpr int kStatusTextEntry = 123; // the scheme's text colour, as the status bar's texts
} // namespace

CAnimateControl::CAnimateControl(Options options) : options(std::move(options)) {}

// LoadIconResourceBitmap hands its bitmaps to the caller, so they are freed here; frames that
// never loaded are null and skipped.
CAnimateControl::~CAnimateControl()
{
    for (HBITMAP picture : frames)
        if (picture)
            ::DeleteObject(picture);
}

// Created hidden and with no size: the owner has to place it, and Start makes it visible.
BOOL CAnimateControl::Create(CWnd* parent)
{
    return CWnd::Create(nullptr, u"", WS_CHILD, CRect(0, 0, 0, 0), parent, kControlId);
}

void CAnimateControl::Start(BOOL show)
{
    percent = 0;
    frame = 0;
    composedWidth = -1;
    if (m_hWnd)
    {
        // SW_SHOWNA shows the control without activating it, so the user's focus stays where it
        // was.
        ShowWindow(show ? SW_SHOWNA : SW_HIDE);
        ::SetTimer(m_hWnd, kFrameTimer, kFramePeriod, nullptr);
    }
    running = TRUE;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CAnimateControl::Stop()
{
    if (m_hWnd)
    {
        ShowWindow(SW_HIDE);
        ::KillTimer(m_hWnd, kFrameTimer);
    }
    running = FALSE;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CAnimateControl::SetProgress(int done, int total)
{
    // With a total of 0 there is no percentage to compute, and the last one stays.
    if (total == 0)
        return;
    // Cut off, not rounded: 2 of 3 gives 66. The result is not limited, so done above total shows
    // more than 100.
    const int now = static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * 100.0);
    // Frequent calls within the same whole percent cost no repaint.
    if (now == percent)
        return;
    percent = now;
    composedWidth = -1;
    if (running && m_hWnd)
        Invalidate(FALSE);
}

void CAnimateControl::SetText(const CString& newText, BOOL repaint)
{
    if (newText == text)
        return;
    text = newText;
    composedWidth = -1;
    // The text is kept even if nothing is repainted, and appears when Paint next runs while the
    // control is running.
    if (m_hWnd && (running || repaint))
        Invalidate(FALSE);
}

CString CAnimateControl::GetDisplayText() const
{
    CString shown;
    if (text.IsEmpty())
        shown.Format(u"%d%%", percent);
    else
        shown.Format(u"%s  %d%%", text.GetString(), percent);
    return shown;
}

// Measures the widest usual percentage plus the icon, without the owner's text. The result is
// kept, so the measuring is done once.
int CAnimateControl::GetPreferredWidth()
{
    if (preferredWidth >= 0)
        return preferredWidth;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    RECT measured{0, 0, 0, 0};
    ::DrawTextW(dc, u"100%", -1, &measured, kTextFormat | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    preferredWidth = static_cast<int>(measured.right - measured.left) + kIconSize;
    return preferredWidth;
}

void CAnimateControl::LoadFrames()
{
    // Set before loading, so a frame that fails to load is not tried again on each paint; Paint
    // skips it.
    framesLoaded = true;
    HMODULE module = options.resources ? options.resources : AfxGetResourceHandle();
    for (int i = 0; i < kFrameCount; ++i)
        frames[static_cast<size_t>(i)] =
            LoadIconResourceBitmap(module, kFrameIcons[i], kIconSize, kIconSize, /*premultiply=*/true);
}

void CAnimateControl::Paint(HDC target)
{
    if (!framesLoaded)
        LoadFrames();
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int width = static_cast<int>(client.right - client.left), height = static_cast<int>(client.bottom - client.top);
    if (width <= 0 || height <= 0)
        return;
    // Drawn off screen, then put on the window at once.
    HDC dc = ::CreateCompatibleDC(target);
    HBITMAP canvas = ::CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldCanvas = ::SelectObject(dc, canvas);
    HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    ::FillRect(dc, &client, face);
    ::DeleteObject(face);
    if (running)
    {
        HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
        RECT room = client;
        // Keeps the icon's square at the right edge free, so the right-aligned text ends beside
        // it.
        room.right -= kIconSize;
        // The text is composed again when the room changed (or the text).
        if (static_cast<int>(room.right - room.left) != composedWidth)
        {
            composed = GetDisplayText();
            RECT measured = room;
            ::DrawTextW(dc, composed.GetString(), -1, &measured, kTextFormat | DT_CALCRECT);
            composedWidth = static_cast<int>(room.right - room.left);
        }
        const COLORREF oldColour = ::SetTextColor(dc, scheme_detail::Entry(kStatusTextEntry));
        const int oldMode = ::SetBkMode(dc, TRANSPARENT);
        ::DrawTextW(dc, composed.GetString(), -1, &room, kTextFormat);
        if (HBITMAP picture = frames[static_cast<size_t>(frame)])
            DrawAlphaBitmap(dc, 0, 0, kIconSize, kIconSize, static_cast<int>(client.right) - kIconSize, 0, picture,
                            /*look=*/1, /*premultiplied=*/true, kOpaque);
        ::SetBkMode(dc, oldMode);
        ::SetTextColor(dc, oldColour);
        ::SelectObject(dc, oldFont);
    }
    ::BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    ::SelectObject(dc, oldCanvas);
    ::DeleteObject(canvas);
    ::DeleteDC(dc);
}

LRESULT CAnimateControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT paint{};
        HDC dc = ::BeginPaint(m_hWnd, &paint);
        Paint(dc);
        ::EndPaint(m_hWnd, &paint);
        return 0;
    }
    case WM_TIMER:
        // Timers with other ids go on to the base class.
        if (wParam == kFrameTimer)
        {
            frame = (frame + 1) % kFrameCount;
            Invalidate(FALSE);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        // The owner stops its scans, and this control with them.
        if (options.stopScans)
            options.stopScans();
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
