// Screen capture over QScreen::grabWindow: the request kept until its time
// (a timer of the user-interface thread), the picture taken, turned into a
// packed DIB and handed on.
#include "Platform/capture/ScreenCapture.h"
#include "HotKey.h"

#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{
// The one request waiting for its delay or its key. StartScreenCapture fills it; OnCaptureTimer
// copies it out and empties it before the picture is taken.
std::optional<ScreenCaptureRequest> g_pending;
// 0 while no timer runs, which includes the time a hot key is armed but not yet pressed.
UINT_PTR g_timer = 0;

QScreen* Primary() { return QGuiApplication::primaryScreen(); }

// The screen rectangle the request takes.
RECT AreaOf(const ScreenCaptureRequest& r)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    const QRect screen = Primary() ? Primary()->geometry() : QRect();
    // Left plus width, not QRect::right(), which is one less: a RECT's right and bottom edges lie
    // outside the area.
    RECT area{screen.left(), screen.top(), screen.left() + screen.width(), screen.top() + screen.height()};
    switch (r.source)
    {
    case kCaptureActiveWindow:
    case kCaptureActiveClient:
    {
        HWND window = GetForegroundWindow();
        if (!window)
            window = r.mainWindow;
        // The empty rectangle makes CaptureNow give up and return null.
        if (!window || !IsWindow(window))
            return RECT{};
        if (r.source == kCaptureActiveClient)
        {
            RECT client{};
            GetClientRect(window, &client);
            POINT origin{0, 0};
            // The client rectangle starts at 0,0, so its right and bottom are its size; only the
            // origin has to be turned into screen coordinates.
            ClientToScreen(window, &origin);
            return RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
        }
        GetWindowRect(window, &area);
        return area;
    }
    case kCaptureWindowUnderCursor:
    case kCaptureControlUnderCursor:
    {
        HWND window = WindowFromPoint(cursor);
        // The window under the pointer may be a child control; the whole-window source climbs to
        // its top-level ancestor, the control source keeps it.
        if (window && r.source == kCaptureWindowUnderCursor)
            window = GetAncestor(window, GA_ROOT);
        if (!window)
            return RECT{};
        GetWindowRect(window, &area);
        return area;
    }
    case kCaptureFixedRegion:
    {
        const int w = std::max(0, int(r.fixedWidth)), h = std::max(0, int(r.fixedHeight));
        // The far edge is the near edge plus the full size, so an odd size is not cut by the
        // halving: width 5 at x 10 gives 8 to 13.
        RECT region{cursor.x - w / 2, cursor.y - h / 2, cursor.x - w / 2 + w, cursor.y - h / 2 + h};
        // Kept on the screen.
        const int dx = std::max(0, int(area.left - region.left)) - std::max(0, int(region.right - area.right));
        // The part sticking out above pushes the region down, the part sticking out below pushes
        // it up. On a screen starting at 0, a region from -20 to 40 gets dy 20 and becomes 0 to
        // 60. Here area still holds the primary screen.
        const int dy = std::max(0, int(area.top - region.top)) - std::max(0, int(region.bottom - area.bottom));
        OffsetRect(&region, dx, dy);
        return region;
    }
    case kCaptureMonitorUnderCursor:
        if (QScreen* under = QGuiApplication::screenAt(QPoint(cursor.x, cursor.y)))
        {
            const QRect g = under->geometry();
            return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        }
        // A pointer on no screen falls back to the primary one.
        return area;
    case kCaptureDesktop:
    {
        // The rectangle around all screens of the desktop; its left or top can be negative when a
        // screen lies left of or above the primary one.
        const QRect all = Primary() ? Primary()->virtualGeometry() : QRect();
        return RECT{all.left(), all.top(), all.left() + all.width(), all.top() + all.height()};
    }
    default: return area;
    }
}

// The pointer, an arrow drawn where it is.
void DrawCursor(QImage& picture, const RECT& area)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    // From screen to picture coordinates; an arrow outside the captured area is simply clipped by
    // the painter.
    const QPointF at(cursor.x - area.left, cursor.y - area.top);
    QPainterPath arrow;
    arrow.moveTo(at);
    arrow.lineTo(at + QPointF(0, 16));
    arrow.lineTo(at + QPointF(4, 12));
    arrow.lineTo(at + QPointF(8, 19));
    arrow.lineTo(at + QPointF(10, 18));
    arrow.lineTo(at + QPointF(6, 11));
    arrow.lineTo(at + QPointF(11, 11));
    arrow.closeSubpath();
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
}

// A packed 24-bit bottom-up DIB of the picture, in global memory.
HGLOBAL PackedDib(const QImage& source)
{
    // Gives three bytes per pixel in the order red, green, blue, which the copy loop relies on.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int width = image.width(), height = image.height();
    if (width <= 0 || height <= 0)
        return nullptr;
    // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16.
    const SIZE_T stride = (SIZE_T(width) * 3 + 3) & ~SIZE_T(3);
    const SIZE_T bytes = sizeof(BITMAPINFOHEADER) + stride * SIZE_T(height);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block)
        return nullptr;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    // Clears the whole block, so the padding at the row ends is zero too.
    std::memset(header, 0, bytes);
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    // A positive height marks the rows as bottom-up.
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    header->biSizeImage = DWORD(stride * SIZE_T(height));
    BYTE* bits = reinterpret_cast<BYTE*>(header + 1);
    for (int y = 0; y < height; ++y)
    {
        const uchar* from = image.constScanLine(y);
        BYTE* to = bits + stride * SIZE_T(height - 1 - y); // bottom-up
        for (int x = 0; x < width; ++x)
        {
            // A 24-bit DIB holds blue first, so red and blue change places.
            to[x * 3 + 0] = from[x * 3 + 2];
            to[x * 3 + 1] = from[x * 3 + 1];
            to[x * 3 + 2] = from[x * 3 + 0];
        }
    }
    GlobalUnlock(block);
    return block;
}

// Takes the picture and passes the block to one owner: the clipboard, the result callback, or
// GlobalFree when neither takes it. The callbacks run even when no picture could be taken; the
// result callback then gets null.
void Deliver(const ScreenCaptureRequest& request)
{
    HGLOBAL dib = capture::CaptureNow(request);
    if (request.destination == kDestinationClipboard)
    {
        if (dib && OpenClipboard(request.mainWindow))
        {
            EmptyClipboard();
            // Once set, the block belongs to the clipboard; it is freed here only when that
            // failed.
            if (!SetClipboardData(CF_DIB, dib))
                GlobalFree(dib);
            CloseClipboard();
        }
        else if (dib)
            GlobalFree(dib);
        if (request.restoreCallback)
            request.restoreCallback();
        return;
    }
    if (request.resultCallback)
        request.resultCallback(dib, 0);
    else if (dib)
        GlobalFree(dib);
}

void OnCaptureTimer(HWND, UINT, UINT_PTR, DWORD)
{
    // The timer would fire again and again; killing it makes the capture happen once.
    KillTimer(nullptr, g_timer);
    g_timer = 0;
    if (!g_pending)
        return;
    // Copied and cleared before delivery, so that a callback which starts another capture does not
    // have its new request wiped afterwards.
    const ScreenCaptureRequest request = *g_pending;
    g_pending.reset();
    Deliver(request);
}
} // namespace

namespace capture
{
bool IsCapturePending() { return g_pending.has_value(); }

SIZE ScreenSize()
{
    QScreen* screen = Primary();
    return screen ? SIZE{screen->geometry().width(), screen->geometry().height()} : SIZE{0, 0};
}

// Returns a block the caller must free or hand on, or null when there is no screen, the area is
// empty or the grab failed.
HGLOBAL CaptureNow(const ScreenCaptureRequest& request)
{
    QScreen* screen = Primary();
    const RECT area = AreaOf(request);
    if (!screen || area.right <= area.left || area.bottom <= area.top)
        return nullptr;
    // The screen as it shows there: every window over the area, as composed.
    QImage picture = screen->grabWindow(0, area.left, area.top, area.right - area.left, area.bottom - area.top)
                         .toImage();
    if (picture.isNull())
        return nullptr;
    if (request.includeCursor)
        DrawCursor(picture, area);
    return PackedDib(picture);
}
} // namespace capture

// Returns 1 when the request is accepted and 0 when it is refused. The two checks at the top come
// before anything is cancelled, so a request they refuse leaves an earlier one waiting.
int StartScreenCapture(const ScreenCaptureRequest* request)
{
    if (!request || request->source < kCaptureScreen || request->source > kCaptureControlUnderCursor)
        return 0;
    if (request->destination != kDestinationClipboard && !request->resultCallback)
        return 0;
    // A later request replaces one still waiting, for its time or its key.
    capture::hotkey::Disarm();
    if (g_timer)
        KillTimer(nullptr, g_timer);
    g_timer = 0;
    g_pending.reset();
    if (request->startKind == kStartHotKey)
    {
        // The key grabbed on the X11 server; pressed, the capture is taken
        // once the key's own event is done with. No grab, no capture.
        if (!capture::hotkey::Arm(request->hotKeyModifiers, request->hotKeyCode,
                                  [] { g_timer = SetTimer(nullptr, 0, 0, &OnCaptureTimer); }))
            return 0;
        // Stored only after the grab succeeded, so a refused key leaves nothing pending.
        g_pending = *request;
        return 1;
    }
    // A delay of 90 becomes 60 and a negative one 0; other start kinds do not wait.
    const int seconds = request->startKind == kStartDelayed ? std::clamp(int(request->delaySeconds), 0, 60) : 0;
    g_pending = *request;
    // Even without a delay the capture goes through the timer, so the caller gets its return value
    // before any callback runs.
    g_timer = SetTimer(nullptr, 0, UINT(seconds) * 1000, &OnCaptureTimer);
    return g_timer ? 1 : 0;
}
