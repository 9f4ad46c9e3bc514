// Real input for tests: Qt's own key, mouse, wheel and input-method events
// (QTest's, through Qt's window-system queue) given to the widget behind a
// window, offscreen, so that the layer's translation (Qt event -> the input
// router -> WM_KEYDOWN, WM_CHAR, WM_*BUTTON* ... -> the control) is part of
// every test that uses it. A person's keyboard and mouse take this path.
//
// Keys go to the top-level window of `window` (a keyboard types into the
// active window; the layer hands the key to its focus window); the pointer
// goes to the top-level window under the point, as a mouse does (a drop-down
// list or a menu over the window takes the click). Points are client
// coordinates of `window`.
//
// A window of another process that runs with LUMIO_TEST_HOOKS=1 in its
// environment (a program a test started; its handle from FindWindowW or
// ListRemoteWindows) takes the same calls: the events are made there, and
// the call returns once that process has handled them.
//
// The calls return false when the window is gone or has no widget. They do
// not dispatch the messages the events queue: pump (PumpUntilIdle) to see
// their effect in this process.
#pragma once

#include "Platform/windows/ShellIcon.h"
#include "Platform/windows/TestHarness.h"

#include <functional>
#include <string>
#include <vector>

namespace win::test::input
{
// Modifier keys held around a key or a click.
enum Modifier : unsigned
{
    kNoModifier = 0,
    kShift = 0x1,
    kControl = 0x2,
    kAlt = 0x4,
};

// A key by its Windows key code (VK_F2, 'A', VK_OEM_MINUS ...), pressed and
// released with the modifiers pressed before it and released after it. The
// event carries the text a US keyboard gives the key at that shift level
// (Shift+VK_OEM_MINUS types "_", Ctrl+'A' the control character 1).
bool KeyClick(HWND window, int vk, unsigned modifiers = kNoModifier);
bool KeyPress(HWND window, int vk, unsigned modifiers = kNoModifier);
bool KeyRelease(HWND window, int vk, unsigned modifiers = kNoModifier);
// Types each character as the key event a keyboard sends for it: its key, the
// shift level a US keyboard needs for it held, and the character as the
// event's text; a character no US key types (é, ß, 中, an emoji) comes as a
// key of its own carrying the character, as a keyboard layout with that
// character gives it.
bool TypeKeys(HWND window, const std::u16string& text);
// An input method commits `text` (QInputMethodEvent): what a dead key and
// its letter, a compose sequence or a Chinese input method produce.
// `preedit`, when given, is shown as the composition in progress first.
bool Compose(HWND window, const std::u16string& text, const std::u16string& preedit = {});

// The pointer.
bool MouseMoveTo(HWND window, POINT client);
bool MousePress(HWND window, POINT client, Button button = Button::Left, unsigned modifiers = kNoModifier);
bool MouseRelease(HWND window, POINT client, Button button = Button::Left, unsigned modifiers = kNoModifier);
// A move to the point, a press and a release; two clicks are never taken
// for a double click.
bool MouseClick(HWND window, POINT client, Button button = Button::Left, unsigned modifiers = kNoModifier);
bool MouseDoubleClick(HWND window, POINT client, Button button = Button::Left);
// Pressed at `from`, moved in `steps` steps to `to` with the button held, released there.
// A drag the program starts on the way (DoDragDrop) is dropped on the window under `to`
// as the desktop would hand it over, unless the test answers drags itself (SetDragAnswerer).
bool MouseDrag(HWND window, POINT from, POINT to, Button button = Button::Left, int steps = 4);
// The wheel turned by `delta` (120 a notch; positive away from the user) with the pointer at the point.
bool WheelAt(HWND window, POINT client, int delta, unsigned modifiers = kNoModifier);
// The horizontal wheel (tilt): positive to the right.
bool HorizontalWheelAt(HWND window, POINT client, int delta);

// A click on the notification-area icon `id` of `owner`, as the desktop
// reports it (win::ClickNotifyIcon; in another process, made there).
bool ClickNotifyIcon(HWND owner, UINT id, win::NotifyClick click);

// ---- another process's windows --------------------------------------------------------

// One window of another process as it lists them.
struct RemoteWindowInfo
{
    HWND hwnd = nullptr; // this process's handle for it
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::u16string className;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;       // the control id of a child
    RECT rect{};      // the window rectangle in screen coordinates
    RECT client{};    // the client area in screen coordinates
    bool visible = false;
    bool enabled = false;
};
// Every window of the process that owns `anyWindow` (top-level ones first in
// their z-order, each followed by its children in theirs); empty when it
// does not answer (no test hooks there).
std::vector<RemoteWindowInfo> ListRemoteWindows(HWND anyWindow);
// The windows of that list that show and pass `pick`.
std::vector<RemoteWindowInfo> ShownRemoteWindows(HWND anyWindow,
                                                 const std::function<bool(const RemoteWindowInfo&)>& pick);
// The first shown window that passes `pick`, once there is one (this thread
// pumps meanwhile); an empty record when none comes within `limitMs`.
RemoteWindowInfo WaitForRemoteWindow(HWND anyWindow, const std::function<bool(const RemoteWindowInfo&)>& pick,
                                     DWORD limitMs = 60000);
// Whether the window lies wholly on the work area of its monitor.
bool LiesOnWorkArea(const RemoteWindowInfo& window);
// The other process's focus and active windows; false when it does not answer.
bool RemoteFocus(HWND anyWindow, HWND* focus, HWND* active);
// The monitor of `window` in its process: its rectangle and work area.
bool RemoteMonitor(HWND window, RECT* monitor, RECT* work);
} // namespace win::test::input
