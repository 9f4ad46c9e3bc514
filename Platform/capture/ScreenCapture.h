// Screen capture: the screen, a window or a region of it taken as a
// picture, after a delay or at once, handed to the caller as a packed DIB
// in global memory (or put on the clipboard). It stands in for the maker's
// capture library: StartScreenCapture takes a request record, copies what
// it needs and returns; the capture runs later on the user-interface
// thread's timer, then calls the request's callback.
//
//     ScreenCaptureRequest request{};
//     request.source = kCaptureActiveWindow; request.startKind = kStartAtOnce;
//     request.destination = kDestinationCallback; request.resultCallback = &SaveCapture;
//     StartScreenCapture(&request);      // SaveCapture(dib, 0) comes later
//
// The pictures come from QScreen::grabWindow (the X11 and offscreen
// platforms; the desktop portal's screenshot on Wayland is not used here).
// The hot-key start grabs the key on the X11 server (whichever program has
// the focus, the key starts the capture); on any other platform there is
// no such grab, a request that waits for the hot key is refused
// (StartScreenCapture answers 0) and the dialog says the hot key needs X11.
//
// User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"

#include <cstddef>
#include <cstdint>

// The callback of destinations 1 and 2: the picture (a packed DIB the
// callee owns) and 0; its answer is not used. Destination 0's: after the
// picture went to the clipboard; 1.
using ScreenCaptureResultCallback = int (*)(HGLOBAL dib, int value);
using ScreenCaptureRestoreCallback = int (*)();

// What is captured.
enum ScreenCaptureSource : int32_t
{
    kCaptureScreen = 0,            // the primary screen
    kCaptureActiveWindow = 1,      // the active window with its frame
    kCaptureWindowUnderCursor = 2, // the top-level window under the pointer
    kCaptureFixedRegion = 3,       // a region of the fixed size, centred on the pointer
    kCaptureActiveClient = 4,      // the active window's client area
    kCaptureMonitorUnderCursor = 5, // the screen the pointer is on
    kCaptureDesktop = 6,           // every screen together
    kCaptureControlUnderCursor = 7, // the window (a control too) under the pointer
};
// When.
enum ScreenCaptureStart : int32_t
{
    kStartHotKey = 0,  // at the hot key (on an X11 server)
    kStartDelayed = 1, // after the delay in seconds
    kStartAtOnce = 2,
};
// Where to.
enum ScreenCaptureDestination : int32_t
{
    kDestinationClipboard = 0,
    kDestinationFile = 1,   // the result callback saves it
    kDestinationEditor = 2, // the result callback opens it in an editor
};

// The request, its 32-bit fields at the offsets the library has always read
// them; the window handle and the callbacks are pointer-sized here.
struct ScreenCaptureRequest
{
    int32_t source;          // 0
    int32_t startKind;       // 4
    int32_t destination;     // 8
    int32_t unused12;        // 12
    int32_t includeCursor;   // 16
    int32_t showTips;        // 20
    int32_t delaySeconds;    // 24, 0..60
    int32_t fixedWidth;      // 28
    int32_t fixedHeight;     // 32
    uint16_t hotKeyModifiers; // 36: Alt 1, Control 2, Shift 4
    uint16_t hotKeyCode;     // 38: the virtual key
    int32_t unused40;        // 40
    HWND mainWindow;         // 44 on the old layout
    int32_t unused48;
    ScreenCaptureResultCallback resultCallback;
    ScreenCaptureRestoreCallback restoreCallback;
};
static_assert(offsetof(ScreenCaptureRequest, delaySeconds) == 24);
static_assert(offsetof(ScreenCaptureRequest, hotKeyModifiers) == 36);
static_assert(offsetof(ScreenCaptureRequest, hotKeyCode) == 38);
static_assert(offsetof(ScreenCaptureRequest, unused40) == 40);

// Takes the request (copied); 1 when a capture is on its way, 0 when the
// request cannot be served (a hot key that cannot be grabbed, a bad source,
// no callback for its destination). A later request replaces one still
// waiting (its key let go).
int StartScreenCapture(const ScreenCaptureRequest* request);

namespace capture
{
// Whether a capture is waiting for its time.
bool IsCapturePending();
// The capture of a request now, as a packed 24-bit DIB (bottom-up, a
// 40-byte header) in global memory the caller frees; null when there is
// nothing to take (no window, an empty region).
HGLOBAL CaptureNow(const ScreenCaptureRequest& request);
// The screen's size in pixels (the primary screen's).
SIZE ScreenSize();
} // namespace capture
