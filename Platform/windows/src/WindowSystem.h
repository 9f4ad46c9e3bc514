// Inside the window system: the window and class tables, message queues, the
// bridge to Qt's event loop and the input router. Shared by the sources of
// this folder only.
#pragma once

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <atomic>
#include <QImage>
#include <QPointer>
#include <QRegion>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace win
{

class WindowWidget;
class MessageQueue;
class Surface;

struct WindowClass
{
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSm = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::u16string menuName;
    ULONG_PTR menuId = 0;
    std::vector<BYTE> extra;
    std::atomic<int> windows{0}; // live windows of the class, made and destroyed on any thread
};

struct Property
{
    std::u16string name; // empty for an atom
    ATOM atom = 0;
    HANDLE data = nullptr;
};

struct Window
{
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr; // the real parent: a window, the desktop or the message root
    HWND owner = nullptr;
    // Z-order, topmost first. The desktop's and the message root's lists are
    // changed by every thread that makes, destroys or moves a top-level or
    // message-only window: read them through ChildrenOf.
    std::vector<HWND> children;
    RECT rect{};                // in the parent's client coordinates
    RECT client{};              // the client area relative to the window's top-left
    std::u16string text;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extra;
    std::vector<Property> props;
    std::shared_ptr<MessageQueue> queue;
    DWORD threadId = 0;
    WindowWidget* widget = nullptr;
    std::shared_ptr<Surface> backing; // the whole window, drawn by WM_NCPAINT/WM_PAINT and GetDC
    QRegion update; // client coordinates
    bool erase = false;
    bool ncUpdate = false;
    // Read by other threads posting to the window while it is destroyed.
    std::atomic<bool> destroying{false};
    bool special = false; // the desktop and the message root
    bool redraw = true;   // WM_SETREDRAW
    // Placement: the rectangle the window returns to from a minimised or
    // maximised state, where it sits minimised and maximised, and whether a
    // minimised window comes back maximised.
    RECT normalRect{};
    bool hasNormalRect = false;
    POINT minPosition{-1, -1};
    POINT maxPosition{-1, -1};
    bool restoreToMaximized = false;
    // SetWindowRgn: the part of the window that shows (window coordinates).
    bool shaped = false;
    QRegion shape;
    // SetLayeredWindowAttributes: with WS_EX_LAYERED, the window and its
    // children show at `layeredAlpha` (LWA_ALPHA) and without the pixels of
    // `layeredKey` (LWA_COLORKEY) when composed on the screen.
    DWORD layeredFlags = 0;
    BYTE layeredAlpha = 255;
    COLORREF layeredKey = 0;
    // UpdateLayeredWindow: from the first update on the window shows these
    // premultiplied pixels (window-sized) at `updateAlpha`, not its backing;
    // where their alpha is 0 the mouse passes through.
    bool hasLayeredUpdate = false;
    QImage layeredPixels;
    BYTE updateAlpha = 255;
    int layeredUpdates = 0;
    // A layer's own widget covering the client area (SetHostedWidget).
    QPointer<QWidget> hosted;
};
// Whether the window's last layered update shows nothing at a point (window coordinates).
bool LayeredUpdateIsClearAt(const Window& w, POINT windowPoint);
// The layered window's last update composed over `target` at `at`.
void ComposeLayeredUpdate(QImage& target, const Window& w, QPoint at, const QRect& clip);
using WindowPtr = std::shared_ptr<Window>;

// ---- classes ----------------------------------------------------------------------
// Class and property names compare without regard to the case of ASCII letters.
bool NameEquals(const std::u16string& a, LPCWSTR b);
// The class of a name (compared without regard to ASCII case) or atom; null for none.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name);
// Whether a class is the one a name or atom names, as FindClass compares.
bool ClassIs(const WindowClass& c, LPCWSTR name);

// ---- table ------------------------------------------------------------------------
WindowPtr FindWindowPtr(HWND hwnd); // null for a bad or destroyed handle (sets no error)
// How many windows have left the handle table since the process started.
std::uint64_t WindowsGoneCount();
WindowPtr CheckWindow(HWND hwnd);   // as FindWindowPtr, setting ERROR_INVALID_WINDOW_HANDLE
HWND DesktopHandle();
HWND MessageRootHandle();
bool IsTopLevel(const Window& w); // parent is the desktop
bool IsDescendant(HWND ancestor, HWND hwnd);
// A window's children in z-order, topmost first: a copy, taken under the lock
// of the shared child lists where the window is the desktop or the message root.
std::vector<HWND> ChildrenOf(const Window& w);
std::vector<WindowPtr> WindowsOfThread(DWORD threadId);
// Window rectangle in screen coordinates.
RECT ScreenRect(const Window& w);
// Screen position of the client area's top-left.
POINT ClientOrigin(const Window& w);
// Sends WM_NCCALCSIZE and stores the client area.
void RecalcClient(Window& w);
// Non-client margins the layer draws itself for these styles.
RECT FrameMargins(DWORD style, DWORD exStyle, bool topLevel);

// An icon or cursor of a resource module (NULL: the default module).
HICON LoadIconFromModule(HINSTANCE module, LPCWSTR name, bool cursor);

// Runs the WH_CBT hooks of the calling thread; true when one of them refuses.
bool CbtRefuses(int code, WPARAM wParam, LPARAM lParam);
// Runs the WH_MOUSE hooks of the calling thread; true when one swallows the message.
bool MouseHookSwallows(UINT msg, const MOUSEHOOKSTRUCTEX& info);
// The thread's WH_KEYBOARD hooks on a key about to be posted; true when one swallowed it.
bool KeyboardHookSwallows(WPARAM vk, LPARAM flags);

// ---- messages ---------------------------------------------------------------------------
LRESULT CallProc(const WindowPtr& w, UINT msg, WPARAM wParam, LPARAM lParam);
DWORD ThreadId();
bool IsGuiThread();
void EnsureGui();
std::shared_ptr<MessageQueue> CurrentQueue(); // creates the thread's queue
std::shared_ptr<MessageQueue> QueueOfThread(DWORD threadId);

struct QueuedMessage
{
    MSG msg{};
    PayloadDeleter deleter = nullptr;
    bool payloadInWParam = false; // the deleter's object is wParam, not lParam
    int keyVk = 0;      // input: key state change applied when retrieved
    bool keyDown = false;
    bool toFocus = false; // a key: goes to the focus window of the moment it is read
    // A pointer message of the router: it goes to the capture of the moment
    // it is read (`aimedCapture` is the capture it was aimed with), or, with
    // none, to the window under its point (msg.pt); `pointerKeys` is its
    // client form's wParam.
    bool pointer = false;
    HWND aimedCapture = nullptr;
    WPARAM pointerKeys = 0;
    std::uint64_t serial = 0; // set by PostInput
};

struct SentMessage
{
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    bool replyWanted = true;
    std::shared_ptr<MessageQueue> sender;
};

struct Timer
{
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t due = 0;
    std::function<void()> internal; // layer timers (hover) run this instead of WM_TIMER
};

class MessageQueue
{
public:
    explicit MessageQueue(DWORD thread, bool gui);
    ~MessageQueue();
    const DWORD threadId;
    const bool gui;

    std::mutex mutex;
    std::condition_variable cv;
    std::deque<QueuedMessage> posted;
    std::deque<QueuedMessage> input;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextTimerId = 1;
    // WindowsGoneCount() when the posted messages were last checked for
    // windows that went (the check walks them all).
    std::uint64_t windowsGoneSeen = ~std::uint64_t{0};
    // Wakes the owner: its condition variable and, on the GUI thread, Qt's loop.
    void Wake();
};

void PostInput(const WindowPtr& w, const QueuedMessage& m);
// Drops queued messages of a window (releasing payloads), its timers and
// sends waiting for it.
void PurgeWindow(HWND hwnd);
// Handles messages other threads sent to this one.
bool ProcessSentMessages(MessageQueue& q);
// Runs due layer timers and dispatches everything queued when no message loop
// of ours is running (Qt's own modal loops).
void DeliverOutsideLoop();

// Milliseconds of the message clock (steady; the test harness may drive it).
std::uint64_t Now();
void SetTestClock(bool on, std::uint64_t now);
std::uint64_t NextTimerDue(MessageQueue& q); // UINT64_MAX when none
UINT_PTR SetInternalTimer(HWND hwnd, UINT_PTR id, UINT elapse, std::function<void()> fn);

// ---- input --------------------------------------------------------------------------------
enum class MouseAction { Move, Press, Release, Wheel, HWheel };
enum class MouseButton { None, Left, Right, Middle, X1, X2 };
// Routes pointer input at a screen position (capture, hit test, WM_SETCURSOR,
// leave and hover tracking, double clicks).
// `eventTime`: the event's own time stamp (ms), which tells double clicks
// apart when given; otherwise the message clock does.
void RouteMouse(POINT screen, MouseAction action, MouseButton button, int wheelDelta,
                std::optional<std::uint64_t> eventTime = std::nullopt);
// The pointer left every window of the program.
void RouteMouseLeftAll();
// Where a key's characters come from: the keyboard event's own text (what
// the keyboard layout, dead keys and compose typed), or, for keys a test
// presses by code alone, the characters of the US layout.
enum class KeyText { FromEvent, FromKeyCode };
// Routes a key to the focus window (or the active one); text is what the key
// types. Text from an event is translated as the design's platform does: a
// control character only for Backspace, Tab, Enter, Escape and Ctrl with a
// letter (Delete, arrows and function keys type nothing).
void RouteKey(int vk, bool down, const std::u16string& text, bool autoRepeat, KeyText from = KeyText::FromKeyCode);
// Characters an input method composed (dead keys, compose sequences, CJK):
// WM_CHAR for each UTF-16 unit to the focus window.
void RouteComposedText(const std::u16string& text);
// The window keys go to now: the focus window, else the active one.
HWND KeyboardTarget();
// A queued pointer message aimed anew as it is read, when the capture changed
// since it was aimed (a press handled after it was queued took or released
// it): at the capture window now, or with none at the window under its point
// as the router aims a press. False when no window takes it now (gone or
// disabled): it is dropped.
bool AimPointerMessage(QueuedMessage& m);
// Takes the pointer messages queued for the calling thread, in order, and
// hands each to `handle` (its point is the screen point) until `handle`
// answers false; the modal tracking of a press reads what was queued before
// it started this way.
void TakeQueuedPointerInput(const std::function<bool(const MSG&)>& handle);
// The pointer is at a point outside the program's windows (a click on the
// notification area): GetCursorPos answers it.
void PlacePointer(POINT screen);
// Whether the focus window is in the top-level window `top` and takes
// characters there (the input method is then on for it).
bool TakesComposedText(HWND top);
// The focus moved: the input method asks again what it may do.
void FocusChangedForInputMethod();
void ForgetWindowInput(HWND hwnd); // focus, capture, tracking of a dying window
// The system's move of a top-level window (SC_MOVE): the window system's own
// on a real display, else the window follows the pointer until the left
// button is released; the pointer's messages meanwhile go nowhere.
void StartWindowMove(HWND hwnd);
bool StartSystemMove(Window& w); // the window system's move; false when there is none
void SetKeyStateSync(int vk, bool down);
void SetKeyStateAsync(int vk, bool down);
// Whether a key other than Alt went down since Alt last went down (on the
// keyboard, whether or not a message of it reached DefWindowProc: a shortcut
// takes its key's message before): Alt's release then asks for no menu.
bool KeyPressedDuringAlt();
WPARAM MouseKeyFlags();

// ---- where windows open (src/Placement.cpp) ---------------------------------------------
// A top-level window with a title bar (WS_CAPTION).
bool HasTitleBar(const Window& w);
// The monitor's work area; the whole screen when there is no such monitor.
RECT WorkAreaOf(HMONITOR monitor);
// The top left that centres a window of `size` on `owner` (when it is shown
// and not minimised), else on the work area of its monitor or the primary one.
POINT CentredOn(HWND owner, SIZE size);
// `r` moved onto the work area of the monitor it is most on (or the nearest),
// its frame outside it (`frame`: the margins on each side) included; a
// window larger than the work area keeps its top left corner there.
RECT KeptOnWorkArea(const RECT& r, const RECT& frame);
// `r` moved the least that brings its title bar (the top of its frame) onto
// the work area, far enough to be taken with the pointer.
RECT TitleBarOnWorkArea(const RECT& r, const RECT& frame);
// Moves a top-level window (a dialog, a message box) wholly onto the work
// area, as the dialog manager places dialogs.
void KeepWholeOnWorkArea(HWND hwnd);
// The desktop's frame around a top-level window with a title bar: what the
// window system reports for it, or for the windows shown before it (nothing
// offscreen, where there are no frames).
RECT SystemFrameOf(const Window& w);

// ---- a window's own scroll bars (src/ScrollBar.cpp) -----------------------------------
// Draws the bars (and the corner between them) into the window's DC.
void PaintWindowScrollBars(HWND hwnd, HDC windowDc);
// A press on a bar (WM_NCLBUTTONDOWN with HTVSCROLL / HTHSCROLL): its first
// scroll code is sent, and the router then hands the pointer to
// FollowWindowScrollTrack until the button goes up.
void StartWindowScrollTrack(HWND hwnd, int hit, POINT screen);
// True when a press on a bar is being followed and took the pointer input.
bool FollowWindowScrollTrack(POINT screen, MouseAction action, MouseButton button);
void ForgetWindowScrollBars(HWND hwnd);

// The screen's logical dots per inch (GetDeviceCaps LOGPIXELSX/Y): Qt's, or
// what a test set (0 gives Qt's back).
int LogicalDpi();
void SetLogicalDpiOverride(int dpi);
void SetScreenBitsOverride(int bits);

// ---- painting ---------------------------------------------------------------------------------
// Sends WM_NCPAINT and WM_PAINT as due; true when something was painted.
bool PaintNow(const WindowPtr& w);
// A window of this thread that waits for WM_PAINT (within the hwnd filter), or null.
WindowPtr WindowNeedingPaint(HWND filter);
void InvalidateWhole(const WindowPtr& w, bool erase, bool frame);
// Makes the backing image match the window size (keeping its pixels).
void SizeBacking(Window& w);
// Shows the backing pixels of a window area on screen (window coordinates).
void Present(Window& w, const QRect& area);
HBRUSH BrushFromParam(HBRUSH brush); // (HBRUSH)(COLOR_x + 1) -> system brush
// Copies a window and its visible children (their backing pixels) into
// `target` with the window's top-left at `at`, inside `clip`.
void ComposeWindow(QImage& target, const WindowPtr& w, QPoint at, const QRect& clip);
// Paints what is due in a window of this copy and its children, then
// composes them into `out` (the window's size); false for no such window.
bool RenderTree(HWND hwnd, QImage* out);

// ---- Qt side -------------------------------------------------------------------------------------
void CreateWidget(const WindowPtr& w);
void DestroyWidget(Window& w);
// Moves the widget under the new parent's (creating it when missing).
void ReparentWidget(const WindowPtr& w);
void SetDesktopRect(const RECT& r);
void SyncWidgetGeometry(Window& w);
void SyncWidgetVisible(Window& w);
void SyncWidgetShape(Window& w);
void SyncWidgetOpacity(Window& w);
// Shows the last layered update: translucent, the mouse passing where alpha is 0.
void SyncWidgetLayeredUpdate(Window& w);
void SyncWidgetZOrder(Window& parent);
void SyncWidgetTitle(Window& w);
void ReapWidgets();
void ApplyCursor(HCURSOR cursor);
void SetCursorWindow(HWND hwnd);
// Depth of our message loops on the GUI thread (GetMessageW/PeekMessageW).
extern thread_local int loopDepth;
// Processes Qt events once; waits for one when `wait` (up to `timeoutMs`).
void PumpQt(bool wait, std::uint64_t timeoutMs);
// Wakes Qt's loop on the GUI thread from any thread.
void WakeGuiLoop();

} // namespace win
