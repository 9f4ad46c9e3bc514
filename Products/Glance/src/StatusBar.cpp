/*
 * Turns the system's status bar control into one that draws itself. Create makes the control, puts
 * StaticWindowProc in place of its window procedure and keeps the old one in controlProc. From
 * then on WndProc paints the panes and answers text requests from paneText and paneCount, and
 * hands the messages it has no case for to the old procedure. That procedure goes back into the
 * window at WM_DESTROY, or in the destructor if the window is still there.
 */
#include "Products/Glance/Bars.h"

#include "Products/Glance/PopupMenu.h"

#include "Platform/windows/StatusBar.h"

#include <algorithm>

namespace
{
// Style 0x56000143: WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS, WS_CLIPCHILDREN,
// SBARS_SIZEGRIP, CCS_NODIVIDER, CCS_BOTTOM.
constexpr DWORD kStatusBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | SBARS_SIZEGRIP |
                                  CCS_NODIVIDER | CCS_BOTTOM;
// Step 3 starts at (right - 3, bottom - 1) and heads for (right, bottom - 4), a diagonal of three
// pixels because LineTo leaves out its end point.
constexpr int kGripSteps[] = {3, 6, 9}; // the grip's three lines
constexpr int kGripWidth = 10;
constexpr int kSideInset = 3;
constexpr int kPaneExtra = 10;  // a pane is its text's width and 10
constexpr int kPaneGap = 4;     // between one pane's end and the next one's start
constexpr int kTextInset = 2;
constexpr int kSeparatorInset = 4;

// Bar palette entries of the status bar.
enum StatusColour
{
    kStatusGround = 26,
    kSeparatorLight = 27,
    kSeparatorDark = 28,
    kStatusText = 29,
    kGripLines = 30,
};

// The old pen is selected back before the delete, since GDI does not free a pen that is still
// selected into a device context.
void Line(HDC dc, POINT from, POINT to, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Measures with whatever font is selected into dc, so Paint selects BarFont before its first call.
int TextWidth(HDC dc, const WCHAR* text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
    return size.cx;
}
} // namespace

CStatusBar::~CStatusBar()
{
    if (controlProc && IsWindow(GetHwnd()))
        SetWindowLongPtrW(GetHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(controlProc));
    controlProc = nullptr;
}

// A CWinException does not leave this method, so the caller has to judge success by the returned
// handle. The window is made with no size; WM_SIZE, as sent by ApplyFont, lets the control place
// itself.
HWND CStatusBar::Create(HWND parent)
{
    try
    {
        if (!CreateEx(0, STATUSCLASSNAMEW, nullptr, kStatusBarStyle, 0, 0, 0, 0, parent, nullptr, nullptr))
            throw CWinException(u"Failed to Create Status Bar");
        controlProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(GetHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CWin::StaticWindowProc)));
        int whole = -1; // one part reaching the right edge
        SendMessageW(GetHwnd(), SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&whole));
        for (auto& text : paneText)
            text[0] = 0;
    }
    catch (const CWinException&)
    {
    }
    return GetHwnd();
}

void CStatusBar::ApplyFont()
{
    SendMessageW(GetHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(BarFont()), FALSE);
    // The control works out its height and position from its font and parent when it gets WM_SIZE,
    // so this has to follow WM_SETFONT.
    SendMessageW(GetHwnd(), WM_SIZE, SIZE_RESTORED, 0);
}

void CStatusBar::SetPaneCount(int count)
{
    // The clamp keeps the loops in GetText and Paint inside paneText: -1 becomes 0, and kPanes + 1
    // becomes kPanes.
    paneCount = std::clamp(count, 0, kPanes);
    InvalidateRect(GetHwnd(), nullptr, TRUE);
}

LRESULT CStatusBar::WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Paint(dc);
        EndPaint(window, &ps);
        return 0;
    }
    // Paint fills the whole client area first, so erasing beforehand would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(GetText().size());
    case WM_GETTEXT:
    {
        const std::u16string text = GetText();
        auto* out = reinterpret_cast<WCHAR*>(lParam);
        const size_t room = static_cast<size_t>(wParam);
        if (!out || room == 0)
            return 0;
        // One place is kept for the terminator: with room for 5 and a text of 8 characters, 4 are
        // copied and out[4] is set to zero.
        const size_t n = std::min(text.size(), room - 1);
        std::copy_n(text.c_str(), n, out);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_NCPAINT:
    {
        HDC dc = GetWindowDC(window);
        RECT whole{};
        GetWindowRect(window, &whole);
        // A window DC has its origin at the window's own corner, so the screen rectangle is moved
        // to (0, 0).
        OffsetRect(&whole, -whole.left, -whole.top);
        HBRUSH brush = CreateSolidBrush(BarColor(kStatusGround));
        // A wParam of 1 means the whole frame and is not a region handle.
        if (wParam > 1)
            FillRgn(dc, reinterpret_cast<HRGN>(wParam), brush);
        else
            FillRect(dc, &whole, brush);
        DeleteObject(brush);
        ReleaseDC(window, dc);
        return 0;
    }
    case WM_DESTROY:
    {
        // controlProc is cleared before the message goes on, so the destructor will not touch the
        // window again. Messages after this one go straight to the control's own procedure.
        const WNDPROC own = controlProc;
        controlProc = nullptr;
        if (!own)
            return DefWindowProcW(window, msg, wParam, lParam);
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
        return CallWindowProcW(own, window, msg, wParam, lParam);
    }
    default:
        return controlProc ? CallWindowProcW(controlProc, window, msg, wParam, lParam)
                           : DefWindowProcW(window, msg, wParam, lParam);
    }
}

// Joins the panes with tabs: "A", "" and "C" give "A", two tabs and "C". No panes give an empty
// string.
std::u16string CStatusBar::GetText() const
{
    std::u16string text;
    for (int i = 0; i < paneCount; ++i)
    {
        if (i)
            text += u'\t';
        text += paneText[i];
    }
    return text;
}

void CStatusBar::Paint(HDC dc)
{
    RECT r{};
    GetClientRect(GetHwnd(), &r);
    HBRUSH ground = CreateSolidBrush(BarColor(kStatusGround));
    FillRect(dc, &r, ground);
    DeleteObject(ground);
    // Without panes the bar is bare ground, with no grip either.
    if (paneCount == 0)
        return;
    HWND frame = GetParent(GetHwnd());
    if (!IsZoomed(frame) && !IsIconic(frame))
    {
        for (int d : kGripSteps)
            Line(dc, POINT{r.right - d, r.bottom - 1}, POINT{r.right, r.bottom - d - 1}, BarColor(kGripLines));
        r.right -= kGripWidth;
    }
    r.left += kSideInset;
    r.right -= kSideInset;
    HGDIOBJ oldFont = SelectObject(dc, BarFont());
    SetTextColor(dc, BarColor(kStatusText));
    SetBkMode(dc, TRANSPARENT);
    int start = r.left;
    // A single pane is the last one: it reaches the right edge.
    int width = paneCount == 1 ? r.right - start : TextWidth(dc, paneText[0]) + kPaneExtra;
    for (int i = 0; i < paneCount && r.right >= start; ++i)
    {
        // A text 50 wide in a pane starting at 3 gives a width of 60 and an end of 63. Its
        // separator lines stand at 61 and 62, its text runs from 5 to 61, and the next pane starts
        // at 67.
        const int end = std::min(start + width, static_cast<int>(r.right));
        if (i != paneCount - 1)
        {
            Line(dc, POINT{end - 2, r.top + kSeparatorInset}, POINT{end - 2, r.bottom - kSeparatorInset},
                 BarColor(kSeparatorDark));
            Line(dc, POINT{end - 1, r.top + kSeparatorInset}, POINT{end - 1, r.bottom - kSeparatorInset},
                 BarColor(kSeparatorLight));
        }
        RECT text{start + kTextInset, r.top, end - kTextInset, r.bottom};
        DrawTextW(dc, paneText[i], -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        start = end + kPaneGap;
        // When the next pane is the last one, it gets all the room left instead of its text's
        // width.
        if (i + 1 < paneCount)
            width = i + 2 == paneCount ? r.right - start : TextWidth(dc, paneText[i + 1]) + kPaneExtra;
    }
    SelectObject(dc, oldFont);
}
