/*
 * Draws a trackbar entirely by hand and replaces its mouse handling, so that the left button drags
 * the position and the right button marks a selection range. WindowProc turns mouse coordinates
 * into positions through PositionAt, stores the results in the underlying control with TBM_SETPOS
 * and TBM_SETSEL, and posts messages to the parent. Painting reads range, selection and geometry
 * back from the control, so the control holds the values while the class adds colours, pens and
 * gesture state. The colour setters rebuild the shared pens, which the paint routines pick by
 * index.
 */
#include "Products/Lumio/properties/RangeSlider.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Platform/windows/Input.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kCorner = 2;
// A thumb wider than this gets edge lines and grips; wider than kWideThumb four grips.
constexpr int kEdgedThumb = 5, kWideThumb = 9;

// A COLORREF holds red in the low byte, then green, then blue, so shifts of 0, 8 and 16 pick them
// in the order RGB() takes them.
int Channel(COLORREF c, int shift) { return (c >> shift) & 0xFF; }
COLORREF Midpoint(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}
} // namespace

CMyMacSliderCtrl::CMyMacSliderCtrl()
    : channelColor(::GetSysColor(COLOR_WINDOW)), faceColor(::GetSysColor(COLOR_BTNFACE)),
      selectionColor(::GetSysColor(COLOR_HIGHLIGHT))
{
    // MakePens frees the old pens first, so every entry of pens must already be null or a valid
    // handle here. There is no window yet, which is why MakePens tests m_hWnd before invalidating.
    MakePens();
}

CMyMacSliderCtrl::~CMyMacSliderCtrl() { FreePens(); }

COLORREF CMyMacSliderCtrl::Lighter(COLORREF c)
{
    // A channel that would pass 255 stays as it is instead of saturating, so it can't wrap round
    // to a dark value. Channels are judged separately, so a bright colour may shift in hue.
    const auto up = [](int v) { return v + kColorStep < 256 ? v + kColorStep : v; };
    return RGB(up(Channel(c, 0)), up(Channel(c, 8)), up(Channel(c, 16)));
}

COLORREF CMyMacSliderCtrl::Darker(COLORREF c)
{
    // Channels at 50 or below are left alone, so dark colours stop getting darker.
    const auto down = [](int v) { return v > 50 ? v - kColorStep : v; };
    return RGB(down(Channel(c, 0)), down(Channel(c, 8)), down(Channel(c, 16)));
}

void CMyMacSliderCtrl::SetChannelColor(COLORREF color)
{
    channelColor = color;
    // No pen depends on channelColor; what matters here is the repaint that MakePens requests at
    // its end. The same holds for selectionColor.
    MakePens();
}
void CMyMacSliderCtrl::SetFaceColor(COLORREF color)
{
    faceColor = color;
    MakePens();
}
void CMyMacSliderCtrl::SetSelectionColor(COLORREF color)
{
    selectionColor = color;
    MakePens();
}

void CMyMacSliderCtrl::FreePens()
{
    for (HPEN& pen : pens)
    {
        if (pen)
            ::DeleteObject(pen);
        // Clearing the handle lets MakePens and the destructor call this repeatedly without
        // deleting a pen twice.
        pen = nullptr;
    }
}

void CMyMacSliderCtrl::MakePens()
{
    FreePens();
    light1 = Lighter(faceColor);
    light2 = Lighter(light1);
    dark = Darker(faceColor);
    midShadow = Midpoint(::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_3DDKSHADOW));
    midFace = Midpoint(::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNSHADOW));
    highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // The order is a contract with the paint code, which uses bare indexes: 0 is light1, 3 is
    // dark, 5 is midShadow, 6 is midFace and 7 is highlight. Reordering this array recolours the
    // control.
    const COLORREF colors[8] = {light1, light2, faceColor, dark, dark, midShadow, midFace, highlight};
    for (int i = 0; i < 8; ++i)
        pens[i] = ::CreatePen(PS_SOLID, 1, colors[i]);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Maps a client x to a position in proportion to the client width, then clamps it to the range,
// since a captured mouse can report points outside the window.
int CMyMacSliderCtrl::PositionAt(int x, bool nearest) const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // At least 1, so an empty client area can't cause a division by zero.
    const int width = std::max<int>(1, client.right - client.left);
    const int low = GetRangeMin(), high = GetRangeMax();
    const double at = low + double(x - client.left) / width * (high - low);
    // Without nearest, the value is rounded to tenths and then truncated: 6.94 becomes 6.9 and
    // gives 6, while 6.96 becomes 7.0 and gives 7. With nearest, both give 7.
    const int pos = nearest ? int(std::lround(at)) : int(std::round(at * 10) / 10);
    return std::clamp(pos, low, high);
}

void CMyMacSliderCtrl::Track(int x, bool release)
{
    const int pos = PositionAt(x, /*nearest=*/false);
    // The position is set before anything is posted, so a parent that reads it while handling the
    // message finds the new value.
    SendMessage(TBM_SETPOS, TRUE, pos);
    const HWND parent = ::GetParent(m_hWnd);
    ::PostMessageW(parent, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, pos), reinterpret_cast<LPARAM>(m_hWnd));
    // On release the parent gets TB_THUMBTRACK first and then TB_THUMBPOSITION, both with the same
    // position.
    if (release)
        ::PostMessageW(parent, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CMyMacSliderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The cast to short keeps the sign: with the mouse captured, a point left of the window
    // arrives as, say, 0xFFF6 and must be read as -10. The value is meaningful only for the mouse
    // messages below.
    const int x = short(LOWORD(lParam));
    switch (message)
    {
    case WM_LBUTTONDOWN:
        if (!dragging)
        {
            dragging = true;
            ::SetCapture(m_hWnd);
            ::SetFocus(m_hWnd);
            Track(x, /*release=*/false);
        }
        // Returning here keeps the message from the base class, whose own thumb tracking would
        // otherwise start as well.
        return 0;
    case WM_LBUTTONUP:
        if (dragging)
        {
            // Cleared before the final Track, because PaintThumb uses this flag to choose the
            // darker pressed colour.
            dragging = false;
            ::ReleaseCapture();
            Track(x, /*release=*/true);
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        return 0;
    case WM_RBUTTONDOWN:
        if (!marking)
        {
            marking = true;
            markMoved = false;
            ::SetCapture(m_hWnd);
            anchor = PositionAt(x, /*nearest=*/false);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (dragging)
            Track(x, /*release=*/false);
        else if (marking)
        {
            end = PositionAt(x, /*nearest=*/true);
            markMoved = true;
            // The ends are ordered in the message only. The anchor itself must stay put during the
            // drag, so that the pointer can cross it and come back.
            SendMessage(TBM_SETSEL, FALSE, MAKELPARAM(std::min(anchor, end), std::max(anchor, end)));
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        return 0;
    case WM_RBUTTONUP:
        if (marking)
        {
            marking = false;
            ::ReleaseCapture();
            // A click without movement rounds the same way as the anchor. At 6.7 both ends become
            // 6, giving an empty selection; rounding to nearest would have marked 6 to 7.
            if (!markMoved)
                end = PositionAt(x, /*nearest=*/false);
            // Swapping the members is fine now that the gesture is over.
            if (anchor > end)
                std::swap(anchor, end);
            SendMessage(TBM_SETSEL, TRUE, MAKELPARAM(anchor, end));
            ::PostMessageW(::GetParent(m_hWnd), kRangeMarked, WPARAM(::GetDlgCtrlID(m_hWnd)),
                           reinterpret_cast<LPARAM>(m_hWnd));
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MOUSEWHEEL: return 0;
    // Reports the background as erased, since Paint fills the whole client area itself; a separate
    // erase would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        Paint(dc);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    default: break;
    }
    // Whatever isn't handled above, keyboard input included, keeps the standard trackbar
    // behaviour.
    return CSliderCtrl::WindowProc(message, wParam, lParam);
}

// Paints back to front: background, ticks, channel, then the thumb, which must come last to cover
// the channel.
void CMyMacSliderCtrl::Paint(HDC dc)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    ::FillRect(dc, &client, face);
    ::DeleteObject(face);
    // Tick marks under the channel, one every tic frequency of the range.
    RECT channel{};
    GetChannelRect(&channel);
    const int low = GetRangeMin(), high = GetRangeMax();
    // An empty range is skipped because its length is the divisor below.
    if (!(GetStyle() & TBS_NOTICKS) && high > low)
    {
        HGDIOBJ old = ::SelectObject(dc, pens[5]);
        const int y = client.bottom - 3;
        for (int v = low; v <= high; v += 5)
        {
            // Multiplying before dividing keeps integer precision. With a channel from 10 to 110
            // and a range of 0 to 20, the value 5 lands at 10 + 100 * 5 / 20 = 35.
            const int tx = channel.left + (channel.right - channel.left) * (v - low) / (high - low);
            ::MoveToEx(dc, tx, y - 3, nullptr);
            ::LineTo(dc, tx, y);
        }
        ::SelectObject(dc, old);
    }
    PaintChannel(dc);
    PaintThumb(dc);
}

void CMyMacSliderCtrl::PaintChannel(HDC dc)
{
    RECT c{};
    GetChannelRect(&c);
    // A disabled control shows plain face colour in place of the channel, with no border and no
    // selection.
    if (!::IsWindowEnabled(m_hWnd))
    {
        HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
        ::FillRect(dc, &c, face);
        ::DeleteObject(face);
        return;
    }
    // One pixel in across its thickness.
    ::InflateRect(&c, 0, -1);
    if (c.right - c.left > 3)
    {
        HBRUSH fill = ::CreateSolidBrush(channelColor);
        // The original pen is saved at this first selection only; later pen changes ignore the
        // return value. Both originals go back before fill is deleted, as a GDI object must not be
        // deleted while selected.
        HGDIOBJ oldPen = ::SelectObject(dc, pens[5]);
        HGDIOBJ oldBrush = ::SelectObject(dc, fill);
        ::RoundRect(dc, c.left, c.top, c.right, c.bottom, kCorner, kCorner);
        ::SelectObject(dc, pens[6]);
        ::MoveToEx(dc, c.left + 1, c.bottom - 2, nullptr);
        ::LineTo(dc, c.left + 1, c.top + 1);
        ::LineTo(dc, c.right - 1, c.top + 1);
        ::SelectObject(dc, pens[7]);
        ::MoveToEx(dc, c.left + 1, c.bottom - 1, nullptr);
        ::LineTo(dc, c.right - 1, c.bottom - 1);
        ::LineTo(dc, c.right - 1, c.top);
        ::SelectObject(dc, oldBrush);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(fill);
    }
    int selStart = 0, selEnd = 0;
    GetSelection(selStart, selEnd);
    const int low = GetRangeMin(), high = GetRangeMax();
    if (selStart < selEnd && high > low)
    {
        // Leaves two pixels free at each end. For a channel from 10 to 114 the length is 100, so a
        // selection of 20 to 50 in a range of 0 to 100 fills x from 32 to 62.
        const int length = c.right - c.left - 4;
        RECT sel{c.left + 2 + length * (selStart - low) / (high - low), c.top + 2,
                 c.left + 2 + length * (selEnd - low) / (high - low), c.bottom - 2};
        HBRUSH fill = ::CreateSolidBrush(selectionColor);
        ::FillRect(dc, &sel, fill);
        ::DeleteObject(fill);
    }
}

void CMyMacSliderCtrl::PaintThumb(HDC dc)
{
    RECT t{};
    GetThumbRect(&t);
    const COLORREF fillColor = dragging ? Darker(faceColor) : faceColor;
    HBRUSH fill = ::CreateSolidBrush(fillColor);
    HPEN frame = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWFRAME));
    HGDIOBJ oldPen = ::SelectObject(dc, frame);
    HGDIOBJ oldBrush = ::SelectObject(dc, fill);
    const int w = t.right - t.left, h = t.bottom - t.top;
    const DWORD style = GetStyle();
    if (style & TBS_BOTH)
    {
        ::RoundRect(dc, t.left, t.top, t.right, t.bottom, kCorner, kCorner);
        ::SelectObject(dc, pens[0]);
        ::MoveToEx(dc, t.left + 1, t.bottom - 2, nullptr);
        ::LineTo(dc, t.left + 1, t.top + 1);
        ::LineTo(dc, t.right - 2, t.top + 1);
        ::SelectObject(dc, pens[3]);
        ::LineTo(dc, t.right - 2, t.bottom - 2);
        ::LineTo(dc, t.left + 1, t.bottom - 2);
    }
    else
    {
        // A shape pointing down (up with TBS_TOP) to the channel.
        const bool up = (style & TBS_TOP) != 0;
        // Making the point as tall as half the width gives slopes of about 45 degrees. A thumb 11
        // wide and 20 high at the origin, pointing down, has its shoulders at y 14 and its tip at
        // (5, 19).
        const int tip = std::max(2, w / 2);
        POINT shape[5];
        if (up)
            shape[0] = {t.left + w / 2, t.top}, shape[1] = {t.right - 1, t.top + tip}, shape[2] = {t.right - 1, t.bottom - 1},
            shape[3] = {t.left, t.bottom - 1}, shape[4] = {t.left, t.top + tip};
        else
            shape[0] = {t.left, t.top}, shape[1] = {t.right - 1, t.top}, shape[2] = {t.right - 1, t.bottom - 1 - tip},
            shape[3] = {t.left + w / 2, t.bottom - 1}, shape[4] = {t.left, t.bottom - 1 - tip};
        ::Polygon(dc, shape, 5);
        if (w > kEdgedThumb)
        {
            ::SelectObject(dc, pens[7]);
            ::MoveToEx(dc, t.left + 1, up ? t.bottom - 2 : t.bottom - 1 - tip, nullptr);
            ::LineTo(dc, t.left + 1, t.top + 1);
            ::LineTo(dc, t.right - 2, t.top + 1);
            ::SelectObject(dc, pens[5]);
            ::LineTo(dc, t.right - 2, up ? t.bottom - 2 : t.bottom - 1 - tip);
        }
    }
    // Grips on an enabled thumb.
    if (::IsWindowEnabled(m_hWnd) && w > kEdgedThumb)
    {
        const int grips = w > kWideThumb ? 4 : 2;
        const int top = t.top + 3, bottom = t.top + std::max(4, h / 2);
        for (int i = 0; i < grips; ++i)
        {
            // This reduces to t.left + w / 2 - grips + 2 * i, placing grips two pixels apart: a
            // width of 11 gives offsets 1, 3, 5 and 7, a width of 8 gives 2 and 4. Even ones are
            // light and odd ones dark, which makes them look raised.
            const int gx = t.left + w / 2 - grips + 1 + i * 2 - 1;
            ::SelectObject(dc, pens[i % 2 == 0 ? 0 : 5]);
            ::MoveToEx(dc, gx, top + 1, nullptr);
            ::LineTo(dc, gx, bottom - 1);
            ::SetPixel(dc, gx, top, light2);
            ::SetPixel(dc, gx, bottom - 1, light2);
        }
    }
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(fill);
    ::DeleteObject(frame);
}
