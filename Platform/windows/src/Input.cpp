// The input router: capture, focus, activation, key states, mouse tracking
// and cursors. All input runs on the GUI thread.

#include "Remote.h"
#include "Siblings.h"
#include "WindowSystem.h"

#include "Platform/windows/SystemMetrics.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <optional>

namespace win
{

namespace
{
// While this is set, RouteMouse uses each pointer event for the move alone, so no window gets
// mouse messages until the left button goes up or the window is gone.
HWND moving = nullptr; // a window the pointer moves (SC_MOVE)
POINT moveFrom{};      // the pointer, and the window's top left, when the move started
POINT windowFrom{};
// While this is set, PointerTarget returns it without looking at what lies under the pointer.
HWND capture = nullptr;
// Can be null while `active` is set; keys then go to the active window as system keys.
HWND focus = nullptr;
HWND active = nullptr;
// The pointer position, read by any thread that retrieves a posted message.
std::atomic<std::uint64_t> cursorBits{0};
POINT CursorNow()
{
    // One load gives both coordinates, so a reader on another thread cannot pair an old x with a
    // new y.
    std::uint64_t v = cursorBits;
    return POINT{static_cast<LONG>(static_cast<std::uint32_t>(v >> 32)), static_cast<LONG>(static_cast<std::uint32_t>(v))};
}
void SetCursorNow(POINT p)
{
    // x takes the high 32 bits and y the low. The casts through uint32_t keep a negative y from
    // sign-extending over x: (-1, 5) is stored as 0xFFFFFFFF00000005.
    cursorBits = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) | static_cast<std::uint32_t>(p.y);
}
// A key's state byte, as GetKeyboardState gives it, and GetKeyState's answer.
constexpr unsigned char kKeyDown = 0x80;    // held now
constexpr unsigned char kKeyToggled = 0x01; // pressed an odd number of times (Caps Lock on)
constexpr unsigned short kKeyStateDown = 0x8000;
constexpr std::size_t kKeyCodes = 256;
// Changed while an event is being routed, so it runs ahead of the messages still waiting in the
// queue.
std::array<std::atomic<unsigned char>, kKeyCodes> asyncKeys{};
// What GetKeyState and GetKeyboardState report. Routing does not touch it; it changes only through
// SetKeyStateSync.
std::array<std::atomic<unsigned char>, kKeyCodes> syncKeys{};
// Set while a mouse hook runs for a wheel turn as it arrives: keys routed
// before the turn may still wait in the queue, yet the hook must see them
// down, as a hook run at the turn's retrieval would.
thread_local bool hookAtArrival = false;

std::atomic<unsigned char>& KeyOf(std::array<std::atomic<unsigned char>, kKeyCodes>& keys, int vk)
{
    // The mask keeps any `vk` inside the array, as kKeyCodes is a power of two: 256 wraps to 0.
    return keys[static_cast<std::size_t>(vk) & (kKeyCodes - 1)];
}

// A press toggles the key; the down bit follows the key.
void SetKeyState(std::atomic<unsigned char>& k, bool down)
{
    unsigned char v = k;
    // An auto-repeated press finds the down bit already set and so does not toggle again. From
    // 0x00 a press gives 0x81, the release 0x01, the next press 0x80 and its release 0x00.
    if (down && !(v & kKeyDown))
        v ^= kKeyToggled;
    v = down ? static_cast<unsigned char>(v | kKeyDown) : static_cast<unsigned char>(v & ~kKeyDown);
    k = v;
}

// The window owed one WM_MOUSELEAVE; cleared when that message is posted, so a window must ask
// again for the next one.
HWND trackLeave = nullptr;
HWND trackHover = nullptr;
DWORD hoverTime = 400;
// The point that drift is measured from. RouteMouse restarts the hover once the pointer strays too
// far from it.
POINT hoverStart{0, 0};
const UINT_PTR HoverTimerId = 0x484F5652; // a layer timer, not seen as WM_TIMER

// The last single press, which the next press is compared with to find a double click. A default
// Click has a null window and so matches no target.
struct Click
{
    HWND hwnd = nullptr;
    MouseButton button = MouseButton::None;
    std::uint64_t time = 0;
    bool eventTime = false; // `time` is the event's own stamp, not the message clock
    POINT pt{0, 0};
};
Click lastClick;

// The text of a key press, kept from RouteKey until TranslateMessage asks for it. `vk` and `time`
// together tie an entry to its key message.
struct PendingChars
{
    HWND hwnd;
    int vk;
    DWORD time;
    std::u16string text;
};
std::deque<PendingChars> pendingChars;

HCURSOR currentCursor = nullptr;
int cursorShowCount = 0;
// Standard cursors are not real objects: their handle is this base plus the resource id, so id
// 32512 (0x7F00) becomes 0x7F007F00.
const std::uintptr_t StandardCursorBase = 0x7F000000;

// Returns 0 for no button; RouteMouse tests for that before it changes a key state.
int ButtonVk(MouseButton b)
{
    switch (b)
    {
    case MouseButton::Left: return VK_LBUTTON;
    case MouseButton::Right: return VK_RBUTTON;
    case MouseButton::Middle: return VK_MBUTTON;
    case MouseButton::X1: return VK_XBUTTON1;
    case MouseButton::X2: return VK_XBUTTON2;
    default: return 0;
    }
}

// Adding `kind` works because each button's down, up and double-click messages are consecutive, as
// in 0x201, 0x202, 0x203 for the left one. X1 and X2 share their messages, so the caller must tell
// them apart in the high word of wParam.
UINT ButtonMessage(MouseButton b, int kind) // kind 0 down, 1 up, 2 double
{
    switch (b)
    {
    case MouseButton::Left: return WM_LBUTTONDOWN + kind;
    case MouseButton::Right: return WM_RBUTTONDOWN + kind;
    case MouseButton::Middle: return WM_MBUTTONDOWN + kind;
    case MouseButton::X1:
    case MouseButton::X2: return WM_XBUTTONDOWN + kind;
    default: return 0;
    }
}

bool AsyncDown(int vk) { return (KeyOf(asyncKeys, vk) & kKeyDown) != 0; }

// Queues an input message stamped with `time`, or with the clock's time now.
// Keys are aimed at the focus of the moment they are read (`toFocus`).
void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, POINT pt, int keyVk, bool keyDown,
          std::optional<DWORD> time = std::nullopt, bool toFocus = false)
{
    auto w = FindWindowPtr(hwnd);
    if (!w)
        return;
    QueuedMessage m;
    // RouteKey passes its own `time` so that the queued key and its pending characters carry the
    // same stamp, even if the clock ticks between them.
    m.msg = MSG{hwnd, msg, wParam, lParam, time ? *time : static_cast<DWORD>(Now()), pt};
    m.keyVk = keyVk;
    m.keyDown = keyDown;
    m.toFocus = toFocus;
    PostInput(w, m);
}

// A pointer message: aimed again when it is read if the capture changed meanwhile.
void PostPointer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, POINT pt, int keyVk, bool keyDown, WPARAM keys)
{
    auto w = FindWindowPtr(hwnd);
    if (!w)
        return;
    QueuedMessage m;
    m.msg = MSG{hwnd, msg, wParam, lParam, static_cast<DWORD>(Now()), pt};
    m.keyVk = keyVk;
    m.keyDown = keyDown;
    m.pointer = true;
    // AimPointerMessage compares this with the capture at the time of reading to see whether the
    // target must be worked out again.
    m.aimedCapture = capture;
    // Kept apart from wParam because a non-client message holds its hit-test code there, and the
    // key flags are needed if it later turns into a client message.
    m.pointerKeys = keys;
    PostInput(w, m);
}

POINT ToClient(HWND hwnd, POINT screen)
{
    ScreenToClient(hwnd, &screen);
    return screen;
}

bool InClient(HWND hwnd, POINT screen)
{
    RECT r;
    if (!GetClientRect(hwnd, &r))
        return false;
    return PtInRect(&r, ToClient(hwnd, screen));
}

// Where pointer input at `screen` goes: the capture, else the window under
// the pointer (none: null). `hit` gets the window's hit-test answer, HTCLIENT
// for the capture and for a window of another thread.
HWND PointerTarget(POINT screen, int& hit)
{
    hit = HTCLIENT;
    if (capture)
        return capture;
    HWND target = WindowFromPoint(screen);
    auto tw = target ? FindWindowPtr(target) : nullptr;
    // Only a window of the calling thread is asked for its hit-test code; for the others `hit`
    // stays HTCLIENT.
    if (tw && tw->threadId == ThreadId())
        hit = static_cast<int>(SendMessageW(target, WM_NCHITTEST, 0,
                                            MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y))));
    return target;
}

void StopHover()
{
    trackHover = nullptr;
    SetInternalTimer(nullptr, HoverTimerId, 0, nullptr);
}

void HoverCheck()
{
    if (!trackHover || !IsWindow(trackHover))
    {
        StopHover();
        return;
    }
    // The handle is copied because StopHover clears trackHover. Stopping first makes the hover
    // one-shot: a single request gives a single WM_MOUSEHOVER.
    HWND h = trackHover;
    POINT c = ToClient(h, CursorNow());
    StopHover();
    Post(h, WM_MOUSEHOVER, MouseKeyFlags(), MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)), CursorNow(), 0,
         false);
}

void StartHover()
{
    // Starting again moves the reference point to the present position and begins the full
    // hoverTime anew.
    hoverStart = CursorNow();
    SetInternalTimer(nullptr, HoverTimerId, hoverTime, [] { HoverCheck(); });
}

void EndLeaveTracking()
{
    if (!trackLeave)
        return;
    HWND h = trackLeave;
    // Cleared before posting so that one request yields one leave. A pending hover ends with it,
    // since the pointer is no longer there.
    trackLeave = nullptr;
    StopHover();
    Post(h, WM_MOUSELEAVE, 0, 0, CursorNow(), 0, false);
}

// Works out a key's text from the key states and a US layout, for keys that arrive with no text of
// their own.
std::u16string TextOfKey(int vk)
{
    bool shift = AsyncDown(VK_SHIFT);
    bool ctrl = AsyncDown(VK_CONTROL);
    // Caps Lock counts by its toggle bit, not by whether the key is held.
    bool caps = (asyncKeys[VK_CAPITAL] & kKeyToggled) != 0;
    if (vk >= 'A' && vk <= 'Z')
    {
        // Ctrl with a letter gives control codes 1 to 26: Ctrl+C is 'C' - 'A' + 1 = 3.
        if (ctrl)
            return std::u16string(1, static_cast<char16_t>(vk - 'A' + 1));
        // Shift and Caps Lock cancel each other, so a letter is upper case only when exactly one
        // of them is on. Adding 32 makes it lower case: 65 ('A') becomes 97 ('a').
        return std::u16string(1, static_cast<char16_t>((shift != caps) ? vk : vk + 32));
    }
    if (ctrl)
        return {};
    // The string is indexed by the digit, starting at 0: Shift+0 gives ')' and Shift+2 gives '@'.
    if (vk >= '0' && vk <= '9')
        return std::u16string(1, shift ? u")!@#$%^&*("[vk - '0'] : static_cast<char16_t>(vk));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return std::u16string(1, static_cast<char16_t>('0' + vk - VK_NUMPAD0));
    switch (vk)
    {
    case VK_SPACE: return u" ";
    case VK_RETURN: return u"\r";
    case VK_BACK: return u"\b";
    case VK_TAB: return u"\t";
    case VK_ESCAPE: return u"\x1b";
    case VK_OEM_PLUS: return shift ? u"+" : u"=";
    case VK_OEM_MINUS: return shift ? u"_" : u"-";
    case VK_OEM_COMMA: return shift ? u"<" : u",";
    case VK_OEM_PERIOD: return shift ? u">" : u".";
    case VK_OEM_1: return shift ? u":" : u";";
    case VK_OEM_2: return shift ? u"?" : u"/";
    case VK_OEM_3: return shift ? u"~" : u"`";
    case VK_MULTIPLY: return u"*";
    case VK_ADD: return u"+";
    case VK_SUBTRACT: return u"-";
    case VK_DECIMAL: return u".";
    case VK_DIVIDE: return u"/";
    default: return {};
    }
}

// The characters a key event types, translated as the design's platform
// translates keys: Ctrl (without Alt) with a letter types its control
// character, Backspace, Tab, Enter and Escape theirs; other control
// characters an event carries (Delete's DEL, Ctrl with a digit) type
// nothing. Printable text, whatever layout, dead key or compose made it,
// passes unchanged.
std::u16string TextOfEvent(int vk, const std::u16string& text)
{
    // Ctrl together with Alt does not count as Ctrl, because AltGr is commonly reported as both
    // and its characters must get through as text.
    const bool ctrl = AsyncDown(VK_CONTROL) && !AsyncDown(VK_MENU);
    if (ctrl)
    {
        if (vk >= 'A' && vk <= 'Z')
            return std::u16string(1, static_cast<char16_t>(vk - 'A' + 1));
        switch (vk)
        {
        case VK_OEM_4: return u"\x1b"; // Ctrl+[
        case VK_OEM_5: return u"\x1c"; // Ctrl+backslash
        case VK_OEM_6: return u"\x1d"; // Ctrl+]
        case VK_RETURN: return u"\n";
        case VK_BACK: return u"\x7f";
        default: break;
        }
    }
    switch (vk)
    {
    case VK_BACK: return u"\b";
    case VK_TAB: return u"\t";
    case VK_RETURN: return u"\r";
    case VK_ESCAPE: return u"\x1b";
    default: break;
    }
    // Checked only after the named keys, so Ctrl+Tab and Ctrl+Escape still type their control
    // character while Ctrl with other keys types nothing.
    if (ctrl)
        return {};
    std::u16string out;
    for (char16_t c : text)
        if (c >= u' ' && c != 0x7F)
            out += c;
    return out;
}

// Gives 0 for a key it does not know, which leaves bits 16-23 of the key message's lParam empty.
int ScanCode(int vk)
{
    // Set-1 scan codes of the common keys; enough for code that reads bits 16-23.
    static const std::pair<int, int> table[] = {
        {VK_ESCAPE, 0x01}, {VK_BACK, 0x0E}, {VK_TAB, 0x0F},  {VK_RETURN, 0x1C}, {VK_CONTROL, 0x1D},
        {VK_SHIFT, 0x2A},  {VK_MENU, 0x38}, {VK_SPACE, 0x39}, {VK_CAPITAL, 0x3A}, {VK_F1, 0x3B},
        {VK_HOME, 0x47},   {VK_UP, 0x48},   {VK_PRIOR, 0x49}, {VK_LEFT, 0x4B},  {VK_RIGHT, 0x4D},
        {VK_END, 0x4F},    {VK_DOWN, 0x50}, {VK_NEXT, 0x51},  {VK_INSERT, 0x52}, {VK_DELETE, 0x53}};
    for (auto& [v, s] : table)
        if (v == vk)
            return s;
    // The function keys have consecutive codes: F5 is 0x3B + 4 = 0x3F.
    if (vk >= VK_F1 && vk <= VK_F10)
        return 0x3B + (vk - VK_F1);
    return 0;
}

// Tells which keys get bit 24 in lParam. By that bit a program can tell the arrow and editing keys
// from the numeric pad keys that share their scan codes.
bool IsExtendedKey(int vk)
{
    return vk == VK_INSERT || vk == VK_DELETE || vk == VK_HOME || vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT ||
           (vk >= VK_LEFT && vk <= VK_DOWN) || vk == VK_DIVIDE || vk == VK_RCONTROL || vk == VK_RMENU;
}
} // namespace

// Built from the async states, so the flags describe the moment an event is routed and not the
// moment its message is read.
WPARAM MouseKeyFlags()
{
    WPARAM f = 0;
    if (AsyncDown(VK_LBUTTON))
        f |= MK_LBUTTON;
    if (AsyncDown(VK_RBUTTON))
        f |= MK_RBUTTON;
    if (AsyncDown(VK_MBUTTON))
        f |= MK_MBUTTON;
    if (AsyncDown(VK_XBUTTON1))
        f |= MK_XBUTTON1;
    if (AsyncDown(VK_XBUTTON2))
        f |= MK_XBUTTON2;
    if (AsyncDown(VK_SHIFT))
        f |= MK_SHIFT;
    if (AsyncDown(VK_CONTROL))
        f |= MK_CONTROL;
    return f;
}

void SetKeyStateAsync(int vk, bool down) { SetKeyState(KeyOf(asyncKeys, vk), down); }

void SetKeyStateSync(int vk, bool down) { SetKeyState(KeyOf(syncKeys, vk), down); }

void StartWindowMove(HWND hwnd)
{
    // The left button must be held, because its release is what ends the move in RouteMouse.
    auto w = FindWindowPtr(hwnd);
    if (!w || !IsTopLevel(*w) || !AsyncDown(VK_LBUTTON))
        return;
    // When the system takes over the move, `moving` stays null and RouteMouse goes on as usual.
    if (StartSystemMove(*w))
        return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    moving = hwnd;
    moveFrom = CursorNow();
    windowFrom = POINT{r.left, r.top};
}

// Takes one pointer event through fixed stages: a running window move, position and button state,
// scroll bar tracking, leave and hover, cursor, activation, then the wheel or the move and button
// messages. Many stages can end the event. Several send messages whose handlers may destroy
// windows, so handles are tested again afterwards.
void RouteMouse(POINT screen, MouseAction action, MouseButton button, int wheelDelta,
                std::optional<std::uint64_t> eventTime)
{
    if (moving)
    {
        SetCursorNow(screen);
        if (!IsWindow(moving) || (action == MouseAction::Release && button == MouseButton::Left))
        {
            // This release never reaches the ordinary path below, so the button state has to be
            // cleared here or it would stay down.
            SetKeyStateAsync(VK_LBUTTON, false);
            moving = nullptr;
            return;
        }
        // The place comes from the total distance since the start, so rounding or skipped events
        // cannot add up. With the window at (100, 50), the pointer first at (120, 60) and now at
        // (150, 55), it goes to (130, 45).
        if (action == MouseAction::Move)
            SetWindowPos(moving, nullptr, windowFrom.x + screen.x - moveFrom.x, windowFrom.y + screen.y - moveFrom.y, 0,
                         0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    POINT before = CursorNow();
    bool moved = screen.x != before.x || screen.y != before.y;
    SetCursorNow(screen);
    int vk = ButtonVk(button);
    // The state changes before any message is built, so a press carries its own button in
    // MouseKeyFlags and a release does not.
    if (vk && action == MouseAction::Press)
        SetKeyStateAsync(vk, true);
    if (vk && action == MouseAction::Release)
        SetKeyStateAsync(vk, false);
    // A press on a window's scroll bar takes the pointer until the button goes up.
    if (FollowWindowScrollTrack(screen, action, button))
        return;

    int hit = HTCLIENT;
    HWND target = PointerTarget(screen, hit);
    // Leave tracking ends when the pointer is no longer in the tracked client area.
    if (trackLeave && (trackLeave != target || hit != HTCLIENT) && !(capture == trackLeave && InClient(trackLeave, screen)))
        EndLeaveTracking();
    if (trackHover && moved)
    {
        // Small drift within half the double-click size leaves the timer running; only a larger
        // one starts the wait again.
        int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        if (std::abs(screen.x - hoverStart.x) > cx || std::abs(screen.y - hoverStart.y) > cy)
            StartHover();
    }
    if (!target)
        return;
    if (IsWindow(target) && !capture)
    {
        // With a capture the holder decides on the cursor, so neither this nor WM_SETCURSOR
        // happens then.
        SetCursorWindow(target);
        if (action == MouseAction::Move)
            SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, WM_MOUSEMOVE));
    }
    // Tested again because the WM_SETCURSOR handler just run may have destroyed the target.
    if (!IsWindow(target))
        return;
    HWND top = GetAncestor(target, GA_ROOT);
    if (!IsWindowEnabled(top) || !IsWindowEnabled(target))
        return; // a disabled window (under a modal box) gets no pointer input
    if (action == MouseAction::Press && !capture && top != active)
    {
        UINT msg = ButtonMessage(button, 0);
        // The window under the pointer decides whether the press activates its top-level window.
        // An answer of 0 counts as MA_ACTIVATE; with MA_NOACTIVATE the press goes on without
        // activation.
        LRESULT r = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, msg));
        if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT || r == 0)
            SetActiveWindow(top);
        // The "eat" answers drop the press message, though the button is already recorded as down.
        if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT)
            return;
    }
    if (action == MouseAction::Wheel || action == MouseAction::HWheel)
    {
        // Wheel turns follow the keyboard focus, then the active window; the window under the
        // pointer gets them only when there is neither.
        HWND to = focus ? focus : active;
        if (!to)
            to = target;
        MOUSEHOOKSTRUCTEX info{};
        info.pt = screen;
        info.hwnd = to;
        info.wHitTestCode = static_cast<UINT>(hit);
        // The signed turn goes in the high word. A delta of -120 becomes 0xFF88 and then
        // 0xFF880000; the cast to WORD keeps the sign bits from spreading.
        info.mouseData = static_cast<DWORD>(static_cast<WORD>(static_cast<short>(wheelDelta))) << 16;
        hookAtArrival = true;
        const bool swallowed = MouseHookSwallows(action == MouseAction::Wheel ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL, info);
        hookAtArrival = false;
        if (swallowed)
            return;
        Post(to, action == MouseAction::Wheel ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL,
             MAKEWPARAM(MouseKeyFlags(), static_cast<WORD>(static_cast<short>(wheelDelta))),
             MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)), screen, 0, false);
        return;
    }
    // A capture gets client messages wherever the pointer is, so its coordinates may be negative
    // or beyond the window's size.
    bool client = hit == HTCLIENT || capture;
    POINT c = ToClient(target, screen);
    LPARAM clientPos = MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y));
    LPARAM screenPos = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
    UINT msg = 0;
    WPARAM wParam = MouseKeyFlags();
    if (action == MouseAction::Move)
        msg = WM_MOUSEMOVE;
    else
    {
        int kind = action == MouseAction::Press ? 0 : 1;
        if (action == MouseAction::Press)
        {
            auto tw = FindWindowPtr(target);
            // Two presses are timed by one clock: the events' own stamps, or
            // the message clock for presses that carry none.
            const bool sameClock = eventTime.has_value() == lastClick.eventTime;
            std::uint64_t now = eventTime ? *eventTime : Now();
            // A double click needs a class with CS_DBLCLKS, the same window and button, and a
            // second press near the first in time and place. The test `now >= lastClick.time`
            // comes before the subtraction because the times are unsigned, and an earlier stamp
            // would wrap to a huge difference.
            bool dbl = tw && (tw->cls->style & CS_DBLCLKS) && lastClick.hwnd == target && lastClick.button == button &&
                       sameClock && now >= lastClick.time && now - lastClick.time <= GetDoubleClickTime() &&
                       std::abs(screen.x - lastClick.pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                       std::abs(screen.y - lastClick.pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
            if (dbl)
            {
                kind = 2;
                // Forgetting the click makes a third quick press a single one again instead of a
                // second double click.
                lastClick = Click{};
            }
            else
                lastClick = Click{target, button, now, eventTime.has_value(), screen};
        }
        msg = ButtonMessage(button, kind);
        // The low word keeps the key flags and the high word names the button, 1 for X1 and 2 for
        // X2.
        if (button == MouseButton::X1 || button == MouseButton::X2)
            wParam = MAKEWPARAM(wParam, button == MouseButton::X1 ? 1 : 2);
    }
    // A press or release without a known button has no message and ends here.
    if (!msg)
        return;
    MOUSEHOOKSTRUCTEX info{};
    info.pt = screen;
    info.hwnd = target;
    info.wHitTestCode = static_cast<UINT>(hit);
    // Client and non-client mouse messages run in the same order, so one offset converts them:
    // WM_LBUTTONDOWN 0x201 - 0x200 + 0xA0 gives 0xA1, WM_NCLBUTTONDOWN.
    if (MouseHookSwallows(client ? msg : msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, info))
        return;
    // A client message carries key flags and client coordinates, a non-client one the hit-test
    // code and screen coordinates. Both also hand over the flags for a later change of aim.
    if (client)
        PostPointer(target, msg, wParam, clientPos, screen, vk, action == MouseAction::Press, wParam);
    else
        PostPointer(target, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), screenPos, screen, vk,
                    action == MouseAction::Press, wParam);
}

// Works out anew where a queued pointer message belongs when the capture has changed since it was
// posted, rewriting it in place. Returns false if there is no window to take it, or if without a
// capture that window or its root is disabled.
bool AimPointerMessage(QueuedMessage& m)
{
    if (m.aimedCapture == capture)
        return true;
    const POINT screen = m.msg.pt;
    const bool nonClient =
        m.msg.message >= WM_NCMOUSEMOVE && m.msg.message <= WM_NCMOUSEMOVE + (WM_XBUTTONDBLCLK - WM_MOUSEMOVE);
    // Brought to the client form first, so that the double-click test and both branches below deal
    // with one set of numbers.
    UINT clientMsg = nonClient ? m.msg.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE : m.msg.message;
    int hit = HTCLIENT;
    HWND target = PointerTarget(screen, hit);
    if (!target || !IsWindow(target))
        return false;
    if (!capture && (!IsWindowEnabled(GetAncestor(target, GA_ROOT)) || !IsWindowEnabled(target)))
        return false;
    const bool client = hit == HTCLIENT || capture;
    // Recorded so that another look at this message changes nothing unless the capture changes
    // again.
    m.aimedCapture = capture;
    // The same window in the same form keeps the message as it was aimed: its
    // point stays where the window was when the pointer was there.
    if (target == m.msg.hwnd && client == !nonClient)
        return true;
    // A double click is one only for the window that had the first click.
    const bool dbl = clientMsg == WM_LBUTTONDBLCLK || clientMsg == WM_RBUTTONDBLCLK || clientMsg == WM_MBUTTONDBLCLK ||
                     clientMsg == WM_XBUTTONDBLCLK;
    // The difference is 2 for all buttons, so the double click becomes a plain press: 0x203 to
    // 0x201, or 0x20D to 0x20B for the X buttons.
    if (dbl && target != m.msg.hwnd)
        clientMsg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    m.msg.hwnd = target;
    if (client)
    {
        const POINT c = ToClient(target, screen);
        m.msg.message = clientMsg;
        m.msg.wParam = m.pointerKeys;
        m.msg.lParam = MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y));
    }
    else
    {
        m.msg.message = clientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        m.msg.wParam = static_cast<WPARAM>(hit);
        m.msg.lParam = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
    }
    return true;
}

void RouteMouseLeftAll()
{
    // The capture holder goes on receiving the pointer outside its area, so for it the pointer has
    // not left.
    if (capture)
        return;
    EndLeaveTracking();
}

// A key went down while Alt was held (Alt's own press clears it).
thread_local bool keyDuringAlt = false;

bool KeyPressedDuringAlt() { return keyDuringAlt; }

void RouteKey(int vk, bool down, const std::u16string& text, bool autoRepeat, KeyText from)
{
    // Read before the state changes, since lParam bit 30 and the Alt test below need the state
    // before this event.
    bool wasDown = AsyncDown(vk);
    // Only Alt's first press clears the flag; its auto-repeats must not wipe out a key already
    // noted.
    if (down && vk == VK_MENU && !wasDown)
        keyDuringAlt = false;
    else if (down && vk != VK_MENU && AsyncDown(VK_MENU))
        keyDuringAlt = true;
    SetKeyStateAsync(vk, down);
    HWND target = focus;
    // Ctrl with Alt is not treated as Alt alone, so AltGr combinations arrive as ordinary keys.
    // When Alt itself goes up this is already false, and the VK_MENU test in the next line keeps
    // that release a system key.
    bool alt = AsyncDown(VK_MENU) && !AsyncDown(VK_CONTROL);
    bool sys = alt || vk == VK_F10 || vk == VK_MENU || !focus;
    if (!target)
        target = active;
    if (!target || !IsWindow(target))
        return;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Holds the repeat count 1, the scan code from bit 16, extended at 24, Alt at 29 and "was
    // down" at 30; a release adds bit 31. A first press of the left arrow gives 0x014B0001 and its
    // release 0xC14B0001.
    LPARAM lParam = 1 | (ScanCode(vk) << 16) | (IsExtendedKey(vk) ? (1 << 24) : 0) | (alt ? (1 << 29) : 0) |
                    ((down ? (wasDown || autoRepeat) : true) ? (1 << 30) : 0);
    if (!down)
        lParam |= static_cast<LPARAM>(1u << 31);
    // Runs before the characters are stored, so a swallowed key leaves none behind. Its async
    // state has changed all the same.
    if (KeyboardHookSwallows(static_cast<WPARAM>(vk), lParam))
        return;
    DWORD time = static_cast<DWORD>(Now());
    if (down)
    {
        // With KeyText::FromEvent an empty result means that the key types nothing. Otherwise
        // empty text means that it is unknown and is taken from the key.
        std::u16string chars = from == KeyText::FromEvent ? TextOfEvent(vk, text) : text.empty() ? TextOfKey(vk) : text;
        if (!chars.empty())
        {
            // Keys nobody translates leave their characters behind: only so many are kept.
            constexpr std::size_t kMostPendingKeys = 4096;
            // The oldest entry goes first; if its key is translated later after all, it yields no
            // character.
            if (pendingChars.size() >= kMostPendingKeys)
                pendingChars.pop_front();
            pendingChars.push_back(PendingChars{target, vk, time, chars});
        }
    }
    // The key's characters are found again by this time: one reading of the clock.
    Post(target, msg, static_cast<WPARAM>(vk), lParam, CursorNow(), vk, down, time, /*toFocus=*/true);
}

void RouteComposedText(const std::u16string& text)
{
    HWND target = focus ? focus : active;
    if (!target || !IsWindow(target))
        return;
    const DWORD time = static_cast<DWORD>(Now());
    // One WM_CHAR for each UTF-16 unit, so a character outside the basic plane arrives as two
    // messages. No key message comes before them and TranslateMessage plays no part.
    for (char16_t c : text)
        Post(target, WM_CHAR, c, 1, CursorNow(), 0, false, time, /*toFocus=*/true);
}

HWND KeyboardTarget() { return focus ? focus : active; }

// Records a position without routing a move: no WM_MOUSEMOVE follows, but leave tracking ends
// unless there is a capture.
void PlacePointer(POINT screen)
{
    SetCursorNow(screen);
    RouteMouseLeftAll();
}

bool TakesComposedText(HWND top)
{
    return focus && IsWindow(focus) && GetAncestor(focus, GA_ROOT) == top && IsWindowEnabled(focus);
}

// Drops all references to a window without sending it any message. `moving` is not cleared here;
// RouteMouse tests it with IsWindow at the next event.
void ForgetWindowInput(HWND hwnd)
{
    if (capture == hwnd)
        capture = nullptr;
    if (focus == hwnd)
        focus = nullptr;
    if (active == hwnd)
        active = nullptr;
    if (trackLeave == hwnd)
        trackLeave = nullptr;
    if (trackHover == hwnd)
        StopHover();
    if (lastClick.hwnd == hwnd)
        lastClick = Click{};
}

// Undoes the handle scheme of LoadCursorW; 0 means that the handle is not a standard cursor.
int StandardCursorId(HCURSOR cursor)
{
    auto v = reinterpret_cast<std::uintptr_t>(cursor);
    if (v > StandardCursorBase && v < StandardCursorBase + 0x10000)
        return static_cast<int>(v - StandardCursorBase);
    return 0;
}

} // namespace win

using namespace win;

HWND SetCapture(HWND hwnd)
{
    HWND old = capture;
    // A handle that is not a window leaves the present capture in place; ReleaseCapture is the way
    // to end it.
    if (!IsWindow(hwnd))
        return old;
    // Set before the message goes out, so a WM_CAPTURECHANGED handler that calls GetCapture sees
    // the new holder.
    capture = hwnd;
    if (old && old != hwnd && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = capture;
    // Cleared first, so the handler finds no capture and may take a new one without losing it on
    // return.
    capture = nullptr;
    if (old && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return capture; }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme)
{
    if (!tme || tme->cbSize < sizeof(TRACKMOUSEEVENT))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A query comes before the window test because hwndTrack is an output here. Leave and hover
    // can belong to different windows; the leave window is then the one reported.
    if (tme->dwFlags & TME_QUERY)
    {
        tme->dwFlags = 0;
        tme->hwndTrack = trackLeave ? trackLeave : trackHover;
        if (trackLeave)
            tme->dwFlags |= TME_LEAVE;
        if (trackHover)
        {
            tme->dwFlags |= TME_HOVER;
            tme->dwHoverTime = hoverTime;
        }
        return TRUE;
    }
    if (!IsWindow(tme->hwndTrack))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (tme->dwFlags & TME_CANCEL)
    {
        if ((tme->dwFlags & TME_LEAVE) && trackLeave == tme->hwndTrack)
            trackLeave = nullptr;
        if ((tme->dwFlags & TME_HOVER) && trackHover == tme->hwndTrack)
            StopHover();
        return TRUE;
    }
    // The window must be the one found under the pointer, so a child or another window covering
    // that point counts as outside.
    bool inside = WindowFromPoint(CursorNow()) == tme->hwndTrack && InClient(tme->hwndTrack, CursorNow());
    if (tme->dwFlags & TME_LEAVE)
    {
        if (!inside)
        {
            // Asked while the pointer is already elsewhere: the leave comes at once.
            Post(tme->hwndTrack, WM_MOUSELEAVE, 0, 0, CursorNow(), 0, false);
            return TRUE;
        }
        trackLeave = tme->hwndTrack;
    }
    if ((tme->dwFlags & TME_HOVER) && inside)
    {
        trackHover = tme->hwndTrack;
        // The time is shared by all windows, as only one hover runs at once.
        hoverTime = tme->dwHoverTime == HOVER_DEFAULT ? 400 : tme->dwHoverTime;
        StartHover();
    }
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    *point = CursorNow();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // On the GUI thread a set position acts like a real move, with its messages and tracking.
    // Other threads store the position alone, because the rest of the routing state is not guarded
    // against them.
    if (IsGuiThread())
        RouteMouse(POINT{x, y}, MouseAction::Move, MouseButton::None, 0);
    else
        SetCursorNow(POINT{x, y});
    return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

SHORT GetKeyState(int vk)
{
    // During a wheel hook run at arrival the async states answer instead, as the queued keys have
    // not reached the sync ones yet.
    unsigned char v = KeyOf(hookAtArrival ? asyncKeys : syncKeys, vk);
    // The high bit says held and the low bit toggled: Caps Lock switched on and still held gives
    // 0x8001.
    return static_cast<SHORT>(((v & kKeyDown) ? kKeyStateDown : 0) | (v & kKeyToggled));
}

SHORT GetAsyncKeyState(int vk)
{
    unsigned char v = KeyOf(asyncKeys, vk);
    // Only the held bit is reported, without the toggle state.
    return static_cast<SHORT>((v & kKeyDown) ? kKeyStateDown : 0);
}

BOOL GetKeyboardState(PBYTE keyState)
{
    if (!keyState)
        return FALSE;
    for (std::size_t i = 0; i < kKeyCodes; ++i)
        keyState[i] = syncKeys[i];
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg)
        return FALSE;
    // No characters come from a key release, but it still counts as a key message and returns
    // TRUE.
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    for (auto it = pendingChars.begin(); it != pendingChars.end(); ++it)
    {
        // The key may have gone to another window than it was aimed at (the focus moved).
        if (it->vk != static_cast<int>(msg->wParam) || it->time != msg->time)
            continue;
        std::u16string text = std::move(it->text);
        // Entries before the match go too: they belong to earlier keys whose messages were never
        // translated.
        pendingChars.erase(pendingChars.begin(), it + 1);
        UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
        auto w = FindWindowPtr(msg->hwnd);
        if (!w)
            return TRUE;
        auto q = w->queue;
        std::lock_guard lock(q->mutex);
        // The characters come next, before anything posted later.
        auto pos = q->posted.begin();
        for (char16_t c : text)
        {
            QueuedMessage m;
            m.msg = MSG{msg->hwnd, charMsg, c, msg->lParam, msg->time, msg->pt};
            // insert returns the new element's position, so stepping past it keeps the characters
            // in order: "ab" put before X gives a, b, X. The iterator is taken afresh each time
            // because an insertion may invalidate the old one.
            pos = q->posted.insert(pos, m) + 1;
        }
        return TRUE;
    }
    return TRUE;
}

HWND SetFocus(HWND hwnd)
{
    HWND old = focus;
    if (hwnd && !IsWindow(hwnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (hwnd == old)
        return old;
    // A hook may refuse the change, and at this point nothing has been altered yet.
    if (CbtRefuses(HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(old)))
        return nullptr;
    if (hwnd)
    {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        // Activation comes first because it takes the focus away from the old active window; done
        // later, it could undo the new focus.
        if (top != active)
            SetActiveWindow(top);
        // Activation ran message handlers, which may have destroyed the window or moved the focus.
        // Hence this test and the fresh reading of `focus` below.
        if (!IsWindow(hwnd))
            return old;
        old = focus;
        if (hwnd == old)
            return old;
    }
    // Stored before any message, so that GetFocus inside the handlers already gives the new
    // window.
    focus = hwnd;
    FocusChangedForInputMethod();
    if (old && IsWindow(old))
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have set the focus elsewhere; this window then gets no
    // WM_SETFOCUS.
    if (hwnd && focus == hwnd && IsWindow(hwnd))
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return focus; }

HWND SetActiveWindow(HWND hwnd)
{
    // Each copy of the layer keeps its own active window.
    if (auto* other = sibling::Owner(hwnd))
        return other->setActive(hwnd);
    if (hwnd)
    {
        if (!IsWindow(hwnd))
            return nullptr;
        // Only top-level windows become active, so a child handle stands for its root.
        hwnd = GetAncestor(hwnd, GA_ROOT);
    }
    HWND old = active;
    if (old == hwnd)
        return old;
    CBTACTIVATESTRUCT cas{FALSE, old};
    // The hook is asked before any state changes, and not at all when the call merely deactivates
    // with null.
    if (hwnd && CbtRefuses(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cas)))
        return nullptr;
    active = hwnd;
    if (old && IsWindow(old))
    {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
        // Focus inside the window being deactivated is dropped, cleared before WM_KILLFOCUS goes
        // out. No new focus is chosen here.
        if (focus && (focus == old || IsChild(old, focus)))
        {
            HWND f = focus;
            focus = nullptr;
            if (IsWindow(f))
                SendMessageW(f, WM_KILLFOCUS, 0, 0);
        }
    }
    // Skipped if a handler above activated another window or destroyed this one.
    if (hwnd && active == hwnd && IsWindow(hwnd))
    {
        SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
    }
    return old;
}

HWND GetActiveWindow() { return active; }

HWND GetLastActivePopup(HWND owner)
{
    if (!IsWindow(owner))
        return owner;
    // The active window when it belongs to `owner` through the owner chain.
    for (HWND h = active; h && IsWindow(h); h = GetWindow(h, GW_OWNER))
        if (h == owner)
            return IsWindowVisible(active) && IsWindowEnabled(active) ? active : owner;
    return owner;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    // Remote windows are handled first, then those of another copy of the layer, and only then
    // local ones.
    if (IsRemoteWindow(hwnd))
        return remote::SetForeground(hwnd);
    if (auto* other = sibling::Owner(hwnd))
        return other->setForeground(hwnd);
    if (!IsWindow(hwnd))
        return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND GetForegroundWindow() { return active; }

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    // A small integer in place of a name is a resource id; a real string gives 0 and so fails the
    // range test for standard cursors.
    auto id = IS_INTRESOURCE(name) ? reinterpret_cast<std::uintptr_t>(name) : 0;
    if (!instance && id >= 32512 && id <= 32651)
        return reinterpret_cast<HCURSOR>(StandardCursorBase + id);
    return LoadIconFromModule(instance, name, true);
}

BOOL DestroyCursor(HCURSOR cursor)
{
    // A standard handle is only a number with no object behind it, so there is nothing to free.
    if (win::StandardCursorId(cursor))
        return TRUE;
    return DestroyIcon(cursor);
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = currentCursor;
    currentCursor = cursor;
    // While the cursor is hidden the new one is only remembered; ShowCursor applies it when the
    // count is back at 0 or more.
    if (cursor != old)
        ApplyCursor(cursorShowCount >= 0 ? cursor : nullptr);
    return old;
}

HCURSOR GetCursor() { return currentCursor; }

int ShowCursor(BOOL show)
{
    // Calls add up: after two hides the count is -2, and only the second show brings it to 0 and
    // the cursor back.
    cursorShowCount += show ? 1 : -1;
    ApplyCursor(cursorShowCount >= 0 ? currentCursor : nullptr);
    return cursorShowCount;
}
