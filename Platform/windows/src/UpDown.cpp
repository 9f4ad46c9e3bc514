// The up-down control ("msctls_updown32"): a position in a range (which may
// run backwards, as the default 100..0 does), a buddy window that shows the
// position, accelerations while an arrow is held, and UDN_DELTAPOS before
// every change so the parent can refuse it.

#include "Platform/windows/CommonControls.h"

#include "ControlSupport.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace win::controls
{
namespace
{
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstDelay = 500;
constexpr UINT kRepeatDelay = 100;

struct UpDownState
{
    int low = 100, high = 0; // the default range runs backwards
    int pos = 0;
    HWND buddy = nullptr;
    UINT base = 10;
    std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
    int pressed = 0; // +1 the up (right) arrow, -1 the down (left) arrow
    UINT heldMs = 0;
};

bool Horizontal(HWND hwnd) { return (StyleOf(hwnd) & UDS_HORZ) != 0; }

std::u16string Format(HWND hwnd, const UpDownState& s, int value)
{
    std::string digits;
    if (s.base == 16)
    {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(value) & 0xFFFFFFFFu);
        digits = buffer;
    }
    else
    {
        std::string plain = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
        if (!(StyleOf(hwnd) & UDS_NOTHOUSANDS))
            for (int i = static_cast<int>(plain.size()) - 3; i > 0; i -= 3)
                plain.insert(static_cast<std::size_t>(i), ",");
        digits = (value < 0 ? "-" : "") + plain;
    }
    return std::u16string(digits.begin(), digits.end());
}

// The buddy's number, without thousands separators; false when it is not one.
bool ParseBuddy(const UpDownState& s, int& value)
{
    std::u16string text = TextOf(s.buddy);
    std::string digits;
    for (char16_t c : text)
        if (c != u',' && c != u' ')
            digits.push_back(static_cast<char>(c < 0x80 ? c : '?'));
    if (digits.empty())
        return false;
    try
    {
        std::size_t used = 0;
        long long v = std::stoll(digits, &used, s.base == 16 ? 16 : 10);
        if (used != digits.size())
            return false;
        value = static_cast<int>(v);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

int Clamp(const UpDownState& s, int v) { return std::clamp(v, std::min(s.low, s.high), std::max(s.low, s.high)); }

void ShowInBuddy(HWND hwnd, UpDownState& s)
{
    if (s.buddy && (StyleOf(hwnd) & UDS_SETBUDDYINT))
        SetWindowTextW(s.buddy, Format(hwnd, s, s.pos).c_str());
}

void ReadBuddy(HWND hwnd, UpDownState& s)
{
    int v = 0;
    if (s.buddy && (StyleOf(hwnd) & UDS_SETBUDDYINT) && ParseBuddy(s, v))
        s.pos = Clamp(s, v);
}

// One step towards the upper end (+1) or the lower end (-1).
void Step(HWND hwnd, UpDownState& s, int direction, int increment)
{
    ReadBuddy(hwnd, s);
    int delta = direction * increment * (s.high >= s.low ? 1 : -1);
    NMUPDOWN nm{};
    nm.hdr = NotifyHeader(hwnd, UDN_DELTAPOS);
    nm.iPos = s.pos;
    nm.iDelta = delta;
    if (SendNotify(hwnd, nm.hdr))
        return; // refused
    int lo = std::min(s.low, s.high), hi = std::max(s.low, s.high);
    long long next = static_cast<long long>(s.pos) + nm.iDelta;
    if (next > hi)
        next = (StyleOf(hwnd) & UDS_WRAP) ? lo : hi;
    else if (next < lo)
        next = (StyleOf(hwnd) & UDS_WRAP) ? hi : lo;
    if (next == s.pos)
        return;
    s.pos = static_cast<int>(next);
    ShowInBuddy(hwnd, s);
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s.pos)), reinterpret_cast<LPARAM>(hwnd));
}

int IncrementAfter(const UpDownState& s, UINT heldMs)
{
    int inc = 1;
    for (const auto& a : s.accel)
        if (heldMs >= a.nSec * 1000u)
            inc = static_cast<int>(a.nInc);
    return inc;
}

// With UDS_ARROWKEYS the buddy's Up and Down keys step the control: the
// buddy's procedure is chained, the control named in a property.
const char16_t* kBuddyProc = u"LumioUpDownBuddyProc";
const char16_t* kBuddyOf = u"LumioUpDownOfBuddy";

LRESULT BuddyProc(HWND buddy, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto old = reinterpret_cast<WNDPROC>(GetPropW(buddy, kBuddyProc));
    if (!old)
        return DefWindowProcW(buddy, msg, wParam, lParam);
    const auto updown = static_cast<HWND>(GetPropW(buddy, kBuddyOf));
    if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(updown) &&
        (StyleOf(updown) & UDS_ARROWKEYS))
        return SendMessageW(updown, WM_KEYDOWN, wParam, lParam);
    if (msg == WM_GETDLGCODE)
        return CallWindowProcW(old, buddy, msg, wParam, lParam) | DLGC_WANTARROWS;
    if (msg == WM_NCDESTROY)
    {
        SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropW(buddy, kBuddyProc);
        RemovePropW(buddy, kBuddyOf);
    }
    return CallWindowProcW(old, buddy, msg, wParam, lParam);
}

void ChainBuddy(HWND hwnd, HWND buddy)
{
    if (!buddy || GetPropW(buddy, kBuddyProc))
    {
        if (buddy)
            SetPropW(buddy, kBuddyOf, hwnd);
        return;
    }
    if (LONG_PTR old = SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc)))
    {
        SetPropW(buddy, kBuddyProc, reinterpret_cast<HANDLE>(old));
        SetPropW(buddy, kBuddyOf, hwnd);
    }
}

void AttachBuddy(HWND hwnd, UpDownState& s, HWND buddy)
{
    s.buddy = buddy;
    if (!buddy)
        return;
    if (StyleOf(hwnd) & UDS_ARROWKEYS)
        ChainBuddy(hwnd, buddy);
    DWORD style = StyleOf(hwnd);
    if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))
    {
        // The arrows sit on the buddy's edge, which gives up their width.
        RECT b, me;
        GetWindowRect(buddy, &b);
        GetWindowRect(hwnd, &me);
        HWND parent = GetParent(hwnd);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
        int w = me.right - me.left;
        int h = b.bottom - b.top;
        if (style & UDS_ALIGNRIGHT)
        {
            SetWindowPos(buddy, nullptr, b.left, b.top, b.right - b.left - w, h, SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowPos(hwnd, nullptr, b.right - w, b.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        else
        {
            SetWindowPos(buddy, nullptr, b.left + w, b.top, b.right - b.left - w, h, SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowPos(hwnd, nullptr, b.left, b.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    ShowInBuddy(hwnd, s);
}

// The sibling made just before this control (window handles only grow).
HWND PreviousSibling(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    HWND best = nullptr;
    for (HWND c = parent ? GetWindow(parent, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT))
        if (c < hwnd && (!best || c > best))
            best = c;
    return best;
}

void PaintUpDown(HWND hwnd, HDC hdc, UpDownState* s)
{
    RECT c;
    GetClientRect(hwnd, &c);
    RECT up = c, down = c;
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    if (Horizontal(hwnd))
    {
        down.right = up.left = c.right / 2;
        DrawFrameControl(hdc, &down, DFC_SCROLL, DFCS_SCROLLLEFT | (s->pressed < 0 ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
        DrawFrameControl(hdc, &up, DFC_SCROLL, DFCS_SCROLLRIGHT | (s->pressed > 0 ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    }
    else
    {
        up.bottom = down.top = c.bottom / 2;
        DrawFrameControl(hdc, &up, DFC_SCROLL, DFCS_SCROLLUP | (s->pressed > 0 ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
        DrawFrameControl(hdc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | (s->pressed < 0 ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    }
}

LRESULT UpDownMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UpDownState* s)
{
    switch (msg)
    {
    case WM_CREATE:
        if (StyleOf(hwnd) & UDS_AUTOBUDDY)
            AttachBuddy(hwnd, *s, PreviousSibling(hwnd));
        return 0;
    case WM_LBUTTONDOWN:
    {
        if (!IsWindowEnabled(hwnd))
            return 0;
        RECT c;
        GetClientRect(hwnd, &c);
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        s->pressed = Horizontal(hwnd) ? (x >= c.right / 2 ? 1 : -1) : (y < c.bottom / 2 ? 1 : -1);
        s->heldMs = 0;
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        Step(hwnd, *s, s->pressed, IncrementAfter(*s, 0));
        SetTimer(hwnd, kRepeatTimer, kFirstDelay, nullptr);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kRepeatTimer && s->pressed)
        {
            s->heldMs += s->heldMs == 0 ? kFirstDelay : kRepeatDelay;
            if (s->heldMs == kFirstDelay)
                SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
            Step(hwnd, *s, s->pressed, IncrementAfter(*s, s->heldMs));
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (s->pressed)
        {
            s->pressed = 0;
            KillTimer(hwnd, kRepeatTimer);
            if (msg == WM_LBUTTONUP)
                ReleaseCapture();
            InvalidateRect(hwnd, nullptr, TRUE);
            if (HWND parent = GetParent(hwnd))
                SendMessageW(parent, Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL,
                             MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s->pos)), reinterpret_cast<LPARAM>(hwnd));
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN)
        {
            Step(hwnd, *s, wParam == VK_UP ? 1 : -1, IncrementAfter(*s, 0));
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case UDM_SETRANGE:
        s->low = static_cast<short>(HIWORD(lParam));
        s->high = static_cast<short>(LOWORD(lParam));
        s->pos = Clamp(*s, s->pos);
        return 0;
    case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(s->high), static_cast<WORD>(s->low));
    case UDM_SETRANGE32:
        s->low = static_cast<int>(wParam);
        s->high = static_cast<int>(lParam);
        s->pos = Clamp(*s, s->pos);
        return 0;
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = s->low;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = s->high;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32:
    {
        int old = s->pos;
        s->pos = Clamp(*s, msg == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam));
        ShowInBuddy(hwnd, *s);
        return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32:
    {
        bool error = false;
        if (s->buddy && (StyleOf(hwnd) & UDS_SETBUDDYINT))
        {
            int v = 0;
            if (ParseBuddy(*s, v))
                s->pos = Clamp(*s, v);
            else
                error = true;
        }
        if (msg == UDM_GETPOS32)
        {
            if (lParam)
                *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
            return s->pos;
        }
        return MAKELONG(static_cast<WORD>(s->pos), error ? 1 : 0);
    }
    case UDM_SETBUDDY:
    {
        HWND old = s->buddy;
        AttachBuddy(hwnd, *s, reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETACCEL:
    {
        if (!lParam || wParam == 0)
            return FALSE;
        auto* a = reinterpret_cast<const UDACCEL*>(lParam);
        s->accel.assign(a, a + wParam);
        return TRUE;
    }
    case UDM_GETACCEL:
    {
        auto* out = reinterpret_cast<UDACCEL*>(lParam);
        std::size_t n = std::min<std::size_t>(wParam, s->accel.size());
        if (out)
            std::copy_n(s->accel.begin(), n, out);
        return static_cast<LRESULT>(s->accel.size());
    }
    case UDM_SETBASE:
    {
        if (wParam != 10 && wParam != 16)
            return 0;
        UINT old = s->base;
        s->base = static_cast<UINT>(wParam);
        ShowInBuddy(hwnd, *s);
        return old;
    }
    case UDM_GETBASE: return s->base;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterUpDown()
{
    RegisterControlClass(UPDOWN_CLASSW, ControlWindowProc<StatesOf<UpDownState>, PaintUpDown, UpDownMessage>,
                         CS_HREDRAW | CS_VREDRAW);
}
} // namespace win::controls
