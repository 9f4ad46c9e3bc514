// The survey and magnifier windows, the survey resampler, and the image
// view's operations that drive them.

#include "Common/imaging/SurveyWindows.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Draw.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/imaging/Resample.h"
#include "ImageViewState.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

namespace
{
constexpr WCHAR kSurveyClass[] = u"SurveyWindow";
constexpr WCHAR kSurveyTitle[] = u"Vor Survey Window";
constexpr WCHAR kMagnifierClass[] = u"MagnifyWindow";
constexpr WCHAR kMagnifierTitle[] = u"Vor Magnify Window";
// Window property holding a survey window's SurveyState. The magnifier keeps its state in
// GWLP_USERDATA instead.
constexpr WCHAR kStateProperty[] = u"data";
constexpr int kInitialSide = 200;
constexpr int kResampleMode = 5;
// At or below this factor the magnifier skips bilinear and bicubic drawing.
constexpr double kInterpolateAbove = 1.2;

// ---- the survey window's state ----

struct SurveyState
{
    HWND viewWindow = nullptr;
    // Cache of the picture stretched to the client area. The first paint that needs it builds it,
    // and ReleaseMemory must drop it whenever the picture or the window size changes.
    HDC memory = nullptr;
    HBITMAP cached = nullptr;
    HGDIOBJ previous = nullptr;
    double top = 0, left = 0, right = 0, bottom = 0; // the visible part, fractions of the display
    // The resampled picture. It takes precedence over the direct one when painting, so showing a
    // direct picture means releasing this first.
    CDIBPtr shown;
    int dragging = 0;
    int pictureWidth = 0, pictureHeight = 0;
    CDIBPtr source;
    double zoom = 0;
    // Scroll position and range are in the view's display pixels. Client size plus range is taken
    // as the full size of the display.
    int scrollX = 0, scrollY = 0;
    int rangeX = 0, rangeY = 0;
    CDIBPtr direct;
    // When zero, dragging moves the frame here without sending the view anything.
    int steerView = 1;
    int bottomMargin = 0;
    HCURSOR hand = nullptr, arrow = nullptr, sizeAll = nullptr;
    COLORREF gradientTop = 0, gradientBottom = 0;
    // Remembers that the button press suspended the view's filter, so the release resumes it just
    // in that case.
    int filterSuspended = 0;
};

// Null before WM_CREATE has stored the state and again after WM_DESTROY has removed it.
SurveyState* SurveyOf(HWND hwnd)
{
    return static_cast<SurveyState*>(GetPropW(hwnd, kStateProperty));
}

// The DC's first bitmap must go back in before the cached one is deleted, because GDI does not
// delete a bitmap that is still selected. With no cache this does nothing, so it may be called
// repeatedly.
void ReleaseMemory(SurveyState& s)
{
    if (!s.memory)
        return;
    SelectObject(s.memory, s.previous);
    DeleteObject(s.cached);
    DeleteDC(s.memory);
    s.memory = nullptr;
    s.cached = nullptr;
}

// GradientFill takes 16-bit colour channels, hence the shift by 8: a channel of 255 becomes 65280.
void FillGradient(HDC hdc, const RECT& r, COLORREF top, COLORREF bottom)
{
    TRIVERTEX v[2] = {{r.left, r.top, static_cast<COLOR16>(GetRValue(top) << 8), static_cast<COLOR16>(GetGValue(top) << 8),
                       static_cast<COLOR16>(GetBValue(top) << 8), 0},
                      {r.right, r.bottom, static_cast<COLOR16>(GetRValue(bottom) << 8),
                       static_cast<COLOR16>(GetGValue(bottom) << 8), static_cast<COLOR16>(GetBValue(bottom) << 8), 0}};
    GRADIENT_RECT g{0, 1};
    GradientFill(hdc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
}

// ---- the survey resampler (one per process) ----

struct Resampler
{
    std::mutex lock; // guards the fields below against the user-interface thread
    HWND target = nullptr;
    int width = 0, height = 0;
    CDIBPtr source, result;
    // Owned by the user-interface side: StartResampler sets it and StopResampler waits for it and
    // closes it. Neither takes the lock for it, so both belong on one thread.
    HANDLE thread = nullptr;
    // The worker's filter polls this through its progress callback; zero asks it to give up.
    std::atomic<int> goOn{0};
    std::atomic<int> running{0};
    // Signalled at the end of a run and left so until the next StartResampler resets it.
    HANDLE done = nullptr; // manual reset
};

Resampler& TheResampler()
{
    static Resampler r;
    return r;
}

// Worker body. It copies the job under the lock and filters without it, so the window thread can
// take the lock during a long run. The result is stored first and announced afterwards, so the
// message finds it in place.
unsigned ResampleThread(void*)
{
    Resampler& r = TheResampler();
    CDIBPtr source;
    HWND target;
    int width, height;
    {
        std::lock_guard<std::mutex> g(r.lock);
        source = r.source;
        target = r.target;
        width = r.width;
        height = r.height;
    }
    CResample filter;
    CResampleParams p;
    p.newWidth = width;
    p.newHeight = height;
    p.kernelKind = kResampleMode;
    p.progress = [](void* data, int, int) { return static_cast<Resampler*>(data)->goOn.load(); };
    p.progressData = &r;
    CDIBPtr result = filter.Run(source, p);
    // The flag is tested again because a cancel may arrive after the last progress call; such a
    // result is dropped.
    if (!result.IsNull() && r.goOn)
    {
        {
            std::lock_guard<std::mutex> g(r.lock);
            r.result = result;
        }
        // A timer cannot be set on another thread's window: the hand-over is posted.
        PostMessageW(target, WM_TIMER, kSurveyResampledTimer, 0);
    }
    {
        // Lets go of the picture as soon as the work ends instead of holding it until the next
        // job.
        std::lock_guard<std::mutex> g(r.lock);
        r.source.Release();
    }
    r.running = 0;
    SetEvent(r.done);
    return 0;
}

// Cancels the run in progress and blocks until the worker has ended. The wait lasts until the
// filter next polls goOn. The caller must not hold the resampler's lock, since the worker takes it
// on its way out.
void StopResampler()
{
    Resampler& r = TheResampler();
    if (r.running)
    {
        r.goOn = 0;
        WaitForSingleObject(r.done, INFINITE);
    }
    // A run that finished by itself also leaves a handle behind, so this part does not depend on
    // the running flag.
    if (r.thread)
    {
        WaitForSingleObject(r.thread, INFINITE);
        CloseHandle(r.thread);
        r.thread = nullptr;
    }
}

// Starts a background run for one window, ending any earlier run first so that there is at most
// one worker. An empty target size still cancels the old run but starts none.
void StartResampler(HWND target, const CDIBPtr& source, int width, int height)
{
    StopResampler();
    if (width <= 0 || height <= 0)
        return;
    Resampler& r = TheResampler();
    {
        std::lock_guard<std::mutex> g(r.lock);
        r.source = source;
        r.target = target;
        r.width = width;
        r.height = height;
        // A message left over from the previous run then finds no outdated picture to show.
        r.result.Release();
    }
    // Both flags are set before the thread exists. Setting running afterwards could overwrite the
    // zero of a worker that had already finished.
    r.goOn = 1;
    r.running = 1;
    if (!r.done)
        r.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(r.done);
    r.thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ResampleThread, nullptr, 0, nullptr));
    // Without a worker nobody would signal the event, so the flags are put back here; otherwise
    // the next StopResampler would wait for ever.
    if (!r.thread)
    {
        r.running = 0;
        SetEvent(r.done);
    }
}

// ---- the survey window ----

void ResizeToProportions(HWND hwnd, SurveyState& s)
{
    // Fits the window to the picture's shape, keeping the longer client side. An 800 × 400 picture
    // in a 200 × 150 client gets side 200 and ratio 2, so the height becomes 100. The system's
    // frame and caption sizes are then added to form the outer size.
    if (s.pictureWidth <= 0 || s.pictureHeight <= 0)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    const int side = std::max(client.right, client.bottom);
    const double ratio = double(s.pictureWidth) / s.pictureHeight;
    int w = side, h = side;
    if (ratio > 1.0)
        h = static_cast<int>(side / ratio);
    else
        w = static_cast<int>(ratio * side);
    w += 2 * GetSystemMetrics(SM_CXFRAME);
    h += 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
    SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The visible part from the view's client size and the state's scroll range.
void RecomputeVisiblePart(SurveyState& s)
{
    // With nothing to measure, the old fractions stay. Otherwise a 400-pixel view with range 1200
    // shows a display of 1600; at scroll position 400 the visible part runs from 0.25 to 0.5.
    if (s.pictureWidth <= 0 || s.pictureHeight <= 0 || !s.viewWindow)
        return;
    RECT view;
    GetClientRect(s.viewWindow, &view);
    const int tw = view.right + s.rangeX, th = view.bottom + s.rangeY;
    if (tw <= 0 || th <= 0)
        return;
    s.left = double(s.scrollX) / tw;
    s.top = double(s.scrollY) / th;
    s.right = s.left + double(view.right) / tw;
    s.bottom = s.top + double(view.bottom) / th;
}

// Fills the cache if it is empty and otherwise does nothing. The given DC serves as the model for
// the compatible DC and bitmap; the caller copies the cache to the screen.
void DrawPictureInto(HWND hwnd, SurveyState& s, HDC hdc, const CDIBPtr& picture)
{
    RECT client;
    GetClientRect(hwnd, &client);
    if (!s.memory)
    {
        s.memory = CreateCompatibleDC(hdc);
        // An empty client area still gets a bitmap of one pixel.
        s.cached = CreateCompatibleBitmap(hdc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
        s.previous = SelectObject(s.memory, s.cached);
        IP_StretchDrawDIB(picture, s.memory, client, COLORONCOLOR);
    }
}

// Paints the cached picture, then the frame of the visible part on top. The frame goes to the
// window and not into the cache, so moving it needs no new stretch of the picture.
void SurveyPaint(HWND hwnd, SurveyState& s)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    RecomputeVisiblePart(s);
    const CDIBPtr& picture = !s.shown.IsNull() ? s.shown : s.direct;
    if (picture.IsNull())
    {
        FillGradient(hdc, client, s.gradientTop, s.gradientBottom);
        // This early exit needs its own EndPaint, since each BeginPaint must be paired with one.
        EndPaint(hwnd, &ps);
        return;
    }
    DrawPictureInto(hwnd, s, hdc, picture);
    BitBlt(hdc, 0, 0, client.right, client.bottom, s.memory, 0, 0, SRCCOPY);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    // A white pen in XOR mode inverts the pixels under it, so the frame shows on dark and light
    // areas alike. The null brush leaves the inside untouched.
    const int oldRop = SetROP2(hdc, R2_XORPEN);
    Rectangle(hdc, static_cast<int>(client.right * s.left), static_cast<int>(client.bottom * s.top),
              static_cast<int>(client.right * s.right), static_cast<int>(client.bottom * s.bottom));
    SetROP2(hdc, oldRop);
    SelectObject(hdc, oldBrush);
    // The old pen goes back before the new one is deleted, as a pen must not be deleted while
    // selected.
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
    EndPaint(hwnd, &ps);
}

// Moves the visible part so that it centres on a pointer position, repaints at once and then
// scrolls the view. UpdateWindow comes before the messages so that the frame does not wait for the
// view's own redraw.
void Steer(HWND hwnd, SurveyState& s, int x, int y)
{
    RECT client;
    GetClientRect(hwnd, &client);
    RECT view{0, 0, 0, 0};
    if (s.viewWindow)
        GetClientRect(s.viewWindow, &view);
    const int tw = view.right + s.rangeX, th = view.bottom + s.rangeY;
    if (client.right <= 0 || client.bottom <= 0 || tw <= 0 || th <= 0)
        return; // nothing to divide by
    const POINT p = SurveySteerPosition(x, y, client.right, client.bottom, s.left, s.top, s.right, s.bottom, tw, th);
    s.scrollX = p.x;
    s.scrollY = p.y;
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    if (s.steerView && s.viewWindow)
    {
        int position[2] = {p.x, p.y};
        SendMessageW(s.viewWindow, ImageView::kMsgSetScrollPos, 0, reinterpret_cast<LPARAM>(position));
        // The position is read back because the view decides where it ends up; the state follows
        // its answer rather than the request.
        SendMessageW(s.viewWindow, ImageView::kMsgGetScrollPos, 0, reinterpret_cast<LPARAM>(position));
        s.scrollX = position[0];
        s.scrollY = position[1];
    }
}

// The frame's edges count as inside. The fractions are those of the last recomputation, normally
// made while painting.
bool InsideFrame(HWND hwnd, const SurveyState& s, int x, int y)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return x >= client.right * s.left && x <= client.right * s.right && y >= client.bottom * s.top &&
           y <= client.bottom * s.bottom;
}

// Resamples on the calling thread with no progress callback, so it returns with the finished
// picture in place. ShowResampled is the variant that works in the background.
void ShowPictureNow(HWND hwnd, SurveyState& s, const CDIBPtr* picture)
{
    if (!picture || picture->IsNull())
        return;
    s.source = *picture;
    s.pictureWidth = (*picture)->GetWidth();
    s.pictureHeight = (*picture)->GetHeight();
    s.shown.Release();
    // The window takes the picture's proportions first, because the client size read next is the
    // size resampled to.
    ResizeToProportions(hwnd, s);
    RECT client;
    GetClientRect(hwnd, &client);
    if (client.right > 0 && client.bottom > 0)
    {
        CResample filter;
        CResampleParams p;
        p.newWidth = client.right;
        p.newHeight = client.bottom;
        p.kernelKind = kResampleMode;
        s.shown = filter.Run(s.source, p);
    }
    ReleaseMemory(s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Shows a picture without resampling it; the paint stretches it into the cache. A null picture
// clears the sizes, which makes the window fall back to its gradient and stops the frame's
// recomputation.
void ShowDirect(HWND hwnd, SurveyState& s, const CDIBPtr* picture)
{
    s.shown.Release();
    ReleaseMemory(s);
    s.direct = picture ? *picture : CDIBPtr();
    if (s.direct.IsNull())
    {
        s.pictureWidth = s.pictureHeight = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    s.pictureWidth = s.direct->GetWidth();
    s.pictureHeight = s.direct->GetHeight();
    ResizeToProportions(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Hands the picture to the background worker, which announces the result with
// kSurveyResampledTimer. Until then the window paints the direct picture if it has one, or else
// the gradient. A null picture cancels any run and clears the resampled one.
void ShowResampled(HWND hwnd, SurveyState& s, const CDIBPtr* picture)
{
    if (!picture || picture->IsNull())
    {
        StopResampler();
        s.shown.Release();
    }
    else
    {
        s.pictureWidth = (*picture)->GetWidth();
        s.pictureHeight = (*picture)->GetHeight();
        s.shown.Release();
        RECT client;
        GetClientRect(hwnd, &client);
        StartResampler(hwnd, *picture, client.right, client.bottom);
    }
    ReleaseMemory(s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Corrects a proposed size to the picture's proportions before Windows applies it. The cache is
// dropped even for a plain move; the next paint rebuilds it.
void OnSurveyPositionChanging(HWND hwnd, SurveyState& s, WINDOWPOS* pos)
{
    ReleaseMemory(s);
    if (!pos || (pos->flags & SWP_NOSIZE) || s.pictureHeight <= 0 || pos->cy <= 0)
        return;
    const double ratio = double(s.pictureWidth) / s.pictureHeight;
    RECT host{0, 0, 0, 0};
    GetClientRect(GetParent(hwnd), &host);
    // The proposal is too wide, so the width gives way: 300 × 100 at ratio 2 becomes 200 × 100. In
    // a host 800 wide, x then grows by 400 − 100 = 300, which centres a window proposed at x = 0.
    if (double(pos->cx) / pos->cy > ratio)
    {
        pos->cx = static_cast<int>(ratio * pos->cy);
        pos->x += host.right / 2 - pos->cx / 2;
    }
    else
    {
        // The height gives way instead: 200 × 200 at ratio 2 becomes 200 × 100. The bottom margin
        // is left out of the host's height before centring.
        pos->cy = static_cast<int>(pos->cx / ratio);
        pos->y += (host.bottom - s.bottomMargin) / 2 - pos->cy / 2;
    }
}

// Window procedure and owner of the SurveyState, which lives from WM_CREATE to WM_DESTROY.
// Messages outside that span go to the default procedure. Pictures, sizes and positions arrive as
// pointers in lParam that are read during the call, so they must be sent and not posted.
LRESULT SurveyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    SurveyState* s = SurveyOf(hwnd);
    if (message == WM_CREATE)
    {
        s = new SurveyState;
        s->hand = LoadCursorW(nullptr, IDC_HAND);
        s->arrow = LoadCursorW(nullptr, IDC_ARROW);
        s->sizeAll = LoadCursorW(nullptr, IDC_SIZEALL);
        s->gradientTop = s->gradientBottom = GetSysColor(COLOR_GRAYTEXT);
        SetPropW(hwnd, kStateProperty, s);
        SetWindowTextW(hwnd, kSurveyTitle);
        return 0;
    }
    if (!s)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message)
    {
    case WM_DESTROY:
        // A worker that would post to this window is stopped before the state goes away. A run for
        // another window is left alone.
        if (TheResampler().target == hwnd)
            StopResampler();
        ReleaseMemory(*s);
        // The property goes before the state is deleted, so messages that follow, such as
        // WM_NCDESTROY, find no dangling pointer.
        RemovePropW(hwnd, kStateProperty);
        delete s;
        return 0;
    case WM_PAINT: SurveyPaint(hwnd, *s); return 0;
    // Claims the background as erased. The paint covers the whole client area, and erasing first
    // would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_WINDOWPOSCHANGING: OnSurveyPositionChanging(hwnd, *s, reinterpret_cast<WINDOWPOS*>(lParam)); return 0;
    case WM_TIMER:
        // Posted by the worker when its result is ready. The picture is taken over if it was meant
        // for this window, and the shared reference is dropped either way. The cache still holds
        // the older picture and must go too.
        if (wParam == kSurveyResampledTimer)
        {
            Resampler& r = TheResampler();
            {
                std::lock_guard<std::mutex> g(r.lock);
                if (r.target == hwnd)
                    s->shown = r.result;
                r.result.Release();
            }
            ReleaseMemory(*s);
            InvalidateRect(hwnd, nullptr, FALSE);
            KillTimer(hwnd, kSurveyResampledTimer);
        }
        return 0;
    case WM_MOUSEMOVE: {
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        // Inside the frame the cursor shows a hand while dragging and the sizing cross otherwise.
        // Outside, it is set to the arrow just while this window holds the capture.
        if (InsideFrame(hwnd, *s, x, y))
            SetCursor(s->dragging ? s->hand : s->sizeAll);
        else if (GetCapture() == hwnd)
            SetCursor(s->arrow);
        if (s->dragging)
            Steer(hwnd, *s, x, y);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // With the capture, moves and the button release still arrive when the pointer leaves the
        // window during a drag.
        SetCapture(hwnd);
        s->dragging = 1;
        // The view's filter is suspended for the length of the drag, so that it need not run for
        // each scroll step.
        if (s->viewWindow && SendMessageW(s->viewWindow, ImageView::kMsgIsFilterOn, 0, 0))
        {
            s->filterSuspended = 1;
            SendMessageW(s->viewWindow, ImageView::kMsgSuspendFilter, 0, 0);
        }
        // The press itself already steers, so a plain click jumps to that place.
        Steer(hwnd, *s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONUP:
        if (s->filterSuspended)
        {
            SendMessageW(s->viewWindow, ImageView::kMsgResumeFilter, 0, 0);
            s->filterSuspended = 0;
        }
        ReleaseCapture();
        s->dragging = 0;
        return 0;
    case WM_MOUSEWHEEL: SendMessageW(GetParent(hwnd), message, wParam, lParam); return 0;
    // The survey does not keep the keyboard: the first key moves the focus to the parent, and that
    // key press is consumed here.
    case WM_KEYDOWN: SetFocus(GetParent(hwnd)); return 0;
    case kSurveyMetafile:
        // Pages of this platform have no metafiles: nothing to show.
        s->source.Release();
        return 0;
    case kSurveyPictureSize:
        if (const int* size = reinterpret_cast<const int*>(lParam))
        {
            s->pictureWidth = size[0];
            s->pictureHeight = size[1];
        }
        return 0;
    case kSurveyShowNow: ShowPictureNow(hwnd, *s, reinterpret_cast<const CDIBPtr*>(lParam)); return 0;
    case kSurveyViewWindow: s->viewWindow = reinterpret_cast<HWND>(lParam); return 0;
    case kSurveyZoom:
        if (lParam)
            s->zoom = *reinterpret_cast<const double*>(lParam);
        return 0;
    case kSurveyScrollPosition:
        // Stored without a repaint, as is the scroll range; the frame moves with the next paint.
        if (const int* p = reinterpret_cast<const int*>(lParam))
        {
            s->scrollX = p[0];
            s->scrollY = p[1];
        }
        return 0;
    case kSurveyScrollRange:
        if (const int* p = reinterpret_cast<const int*>(lParam))
        {
            s->rangeX = p[0];
            s->rangeY = p[1];
        }
        return 0;
    case kSurveyShowDirect: ShowDirect(hwnd, *s, reinterpret_cast<const CDIBPtr*>(lParam)); return 0;
    case kSurveySteerView: s->steerView = static_cast<int>(lParam); return 0;
    case kSurveyBottomMargin: s->bottomMargin = static_cast<int>(lParam); return 0;
    case kSurveyStopResampling:
        KillTimer(hwnd, kSurveyResampledTimer);
        StopResampler();
        return 0;
    case kSurveyShowResampled: ShowResampled(hwnd, *s, reinterpret_cast<const CDIBPtr*>(lParam)); return 0;
    case kSurveyGradient:
        s->gradientTop = static_cast<COLORREF>(wParam);
        s->gradientBottom = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// ---- the magnifier ----

struct MagnifierState
{
    // The point being looked at, in page pixels and not in view pixels.
    int centreX = 0, centreY = 0;
    // Size of the window; divided by the magnification it gives the part of the page to show.
    int width = 200, height = 200;
    int elliptic = 1;
    // An anchored magnifier is rectangular and receives mouse input itself; otherwise it floats
    // and lets the mouse through.
    int anchored = 0;
    double magnification = 1.0;
    double zoom = 1.0;
    // Non-zero means that the magnification is applied on top of the view's zoom.
    int relative = 1;
    int quality = 0;
    // Borrowed and not deleted here. The sender must replace it through kMagnifierImage before the
    // image goes away.
    Image* image = nullptr;
    COLORREF gradientTop = 0, gradientBottom = 0;
    COLORREF frame = 0;
};

MagnifierState* MagnifierOf(HWND hwnd)
{
    return reinterpret_cast<MagnifierState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Clips the window to an ellipse or rectangle of its current size, so it has to run again after
// each resize. The region is not deleted here because SetWindowRgn passes its ownership to the
// system. The extra pixel makes up for the excluded right and bottom edges.
void ApplyShape(HWND hwnd, MagnifierState& m)
{
    RECT r;
    GetClientRect(hwnd, &r);
    HRGN region = m.elliptic ? CreateEllipticRgn(r.left, r.top, r.right + 1, r.bottom + 1)
                             : CreateRectRgn(r.left, r.top, r.right + 1, r.bottom + 1);
    SetWindowRgn(hwnd, region, TRUE);
}

// Draws the page around the centre point into the memory DC.
void DrawMagnified(HDC memory, const RECT& client, MagnifierState& m)
{
    Image* image = m.image;
    // Returning early leaves the gradient that MagnifierPaint has already drawn.
    if (!image || !image->IsPageDecoded(-1) || !image->IsFullSizeDecoded(-1))
        return;
    CDIBPtr page = image->GetPageDIB(-1);
    HBITMAP section = page.IsNull() ? nullptr : page->GetBitmapHandle();
    if (!section)
        return;
    const int pageW = page->GetWidth(), pageH = page->GetHeight();
    const double factor = MagnifierFactor(m.magnification, m.zoom, m.relative);
    // Page pixels that fit in the window. A width of 200 at magnification 2 needs 100; with a
    // relative zoom of 0.5 it needs 200, which matches a factor of 1.
    int w = static_cast<int>(m.width / m.magnification), h = static_cast<int>(m.height / m.magnification);
    if (m.relative && m.zoom > 0)
    {
        w = static_cast<int>(w / m.zoom);
        h = static_cast<int>(h / m.zoom);
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    // Centres the part on the point, then keeps it inside the page. With 100 of 1000 pixels shown,
    // centre 990 gives 940, pulled back to 900; centre 30 gives −20, raised to 0.
    int x = std::max(m.centreX - w / 2, 0), y = std::max(m.centreY - h / 2, 0);
    x = std::max(std::min(x, pageW - w), 0);
    y = std::max(std::min(y, pageH - h), 0);
    RECT dst = client;
    // A page narrower than the part is shown whole and centred, with the gradient on both sides. A
    // page 50 wide at factor 2 takes 100 pixels, so in a client of 200 it runs from 50 to 150. The
    // height is treated likewise.
    if (w > pageW)
    {
        w = pageW;
        const int side = static_cast<int>(pageW * factor + 0.5);
        dst.left = (client.right - side) / 2;
        dst.right = dst.left + side;
    }
    if (h > pageH)
    {
        h = pageH;
        const int side = static_cast<int>(pageH * factor + 0.5);
        dst.top = (client.bottom - side) / 2;
        dst.bottom = dst.top + side;
    }
    const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    // More page pixels than window pixels means shrinking, which a plain StretchBlt does by
    // dropping pixels. The section belongs to the page, so it is deselected and not deleted.
    if (w > client.right || h > client.bottom)
    {
        HDC source = CreateCompatibleDC(memory);
        HGDIOBJ old = SelectObject(source, section);
        SetStretchBltMode(memory, COLORONCOLOR);
        StretchBlt(memory, dst.left, dst.top, dw, dh, source, x, y, w, h, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    }
    else if (factor > kInterpolateAbove && m.quality == kMagnifierBicubic)
        IP_DrawDIBBicubic(memory, dst.left, dst.top, dw, dh, x, y, w, h, TRUE, section, nullptr);
    else if (factor > kInterpolateAbove && m.quality == kMagnifierBilinear)
        IP_DrawDIBBilinear(memory, dst.left, dst.top, dw, dh, x, y, w, h, TRUE, section, nullptr);
    else
    {
        // Reached for small factors and for qualities other than bicubic and bilinear.
        SetStretchBltMode(memory, HALFTONE);
        IP_DrawDIBReplicate(memory, dst.left, dst.top, dw, dh, x, y, w, h, TRUE, section, 0, 0, kWarningsOffLow,
                            kWarningsOffHigh, nullptr);
    }
}

// Composes gradient, page and frame line in a memory bitmap, in that order, and copies it to the
// window in one step, so the stages never show as flicker.
void MagnifierPaint(HWND hwnd, MagnifierState& m)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HDC memory = CreateCompatibleDC(hdc);
    HBITMAP bitmap = CreateCompatibleBitmap(hdc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
    HGDIOBJ old = SelectObject(memory, bitmap);
    FillGradient(memory, client, m.gradientTop, m.gradientBottom);
    DrawMagnified(memory, client, m);
    HPEN pen = CreatePen(PS_SOLID, 1, m.frame);
    HGDIOBJ oldPen = SelectObject(memory, pen);
    // An arc whose start and end points are the same is drawn as the full ellipse.
    if (m.elliptic)
        Arc(memory, client.left, client.top, client.right, client.bottom, client.left, client.top, client.left,
            client.top);
    else
    {
        MoveToEx(memory, client.left, client.top, nullptr);
        // The client's right and bottom lie one pixel outside the area, hence the − 1. LineTo
        // leaves out its end point, which the next line then starts from.
        LineTo(memory, client.right - 1, client.top);
        LineTo(memory, client.right - 1, client.bottom - 1);
        LineTo(memory, client.left, client.bottom - 1);
        LineTo(memory, client.left, client.top);
    }
    SelectObject(memory, oldPen);
    DeleteObject(pen);
    BitBlt(hdc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(hwnd, &ps);
}

// Window procedure and owner of the MagnifierState, from WM_CREATE to WM_DESTROY. Pointer
// arguments are read during the call, as in the survey window. Some settings are stored without a
// repaint and show when the next message invalidates the window.
LRESULT MagnifierProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MagnifierState* m = MagnifierOf(hwnd);
    if (message == WM_CREATE)
    {
        m = new MagnifierState;
        m->gradientTop = m->gradientBottom = GetSysColor(COLOR_GRAYTEXT);
        m->frame = GetSysColor(COLOR_WINDOWFRAME);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m));
        SetWindowTextW(hwnd, kMagnifierTitle);
        return 0;
    }
    if (!m)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message)
    {
    case WM_DESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete m;
        return 0;
    case WM_PAINT: MagnifierPaint(hwnd, *m); return 0;
    case WM_ERASEBKGND: return 1;
    // Transparent to hit tests while floating, so the view underneath goes on receiving the mouse
    // moves that drive the magnifier.
    case WM_NCHITTEST: return m->anchored ? DefWindowProcW(hwnd, message, wParam, lParam) : HTTRANSPARENT;
    case kMagnifierZoom:
        if (lParam)
            m->zoom = *reinterpret_cast<const double*>(lParam);
        return 0;
    case kMagnifierCentre:
        if (const int* p = reinterpret_cast<const int*>(lParam))
        {
            m->centreX = p[0];
            m->centreY = p[1];
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case kMagnifierQuality: m->quality = static_cast<int>(lParam); return 0;
    case kMagnifierElliptic:
        // Anchoring wins over the elliptic setting, so the two messages lead to a rectangle in
        // either order.
        m->elliptic = m->anchored ? 0 : static_cast<int>(lParam);
        ApplyShape(hwnd, *m);
        return 0;
    case kMagnifierImage:
        m->image = reinterpret_cast<Image*>(lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case kMagnifierSize:
        if (const int* size = reinterpret_cast<const int*>(lParam))
        {
            m->width = size[0];
            m->height = size[1];
            // The new size must be in force before the shape is made, because ApplyShape reads the
            // client rectangle.
            SetWindowPos(hwnd, nullptr, 0, 0, size[0], size[1], SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ApplyShape(hwnd, *m);
        }
        return 0;
    case kMagnifierMagnification:
        if (lParam)
            m->magnification = *reinterpret_cast<const double*>(lParam);
        return 0;
    case kMagnifierAnchored:
        m->anchored = static_cast<int>(lParam);
        if (m->anchored)
        {
            m->elliptic = 0;
            ApplyShape(hwnd, *m);
        }
        return 0;
    case kMagnifierRelative: m->relative = static_cast<int>(lParam); return 0;
    case kMagnifierGradient:
        m->gradientTop = static_cast<COLORREF>(wParam);
        m->gradientBottom = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case kMagnifierFrameColour:
        m->frame = static_cast<COLORREF>(wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Registers the class unless this module already has it, so each window creation may call it. The
// structure is cleared again after the lookup, and registration starts from known values.
bool RegisterOnce(HINSTANCE module, LPCWSTR name, WNDPROC procedure)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(module, name, &wc))
        return true;
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = procedure;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}
} // namespace

// ---- public ------------------------------------------------------------------------------------------------

HWND CreateSurveyWindow(HINSTANCE module, HWND host, bool popup)
{
    if (!RegisterOnce(module, kSurveyClass, SurveyProc))
        return nullptr;
    // Created without WS_VISIBLE, so the caller shows it. WM_CREATE runs inside this call, which
    // means the state exists when the handle is returned.
    return CreateWindowExW(0, kSurveyClass, u"", popup ? (WS_POPUP | WS_THICKFRAME) : WS_CHILD, 0, 0, kInitialSide,
                           kInitialSide, host, nullptr, module, nullptr);
}

HWND CreateMagnifierWindow(HINSTANCE module, HWND host)
{
    if (!RegisterOnce(module, kMagnifierClass, MagnifierProc))
        return nullptr;
    // Starts with no size at all; kMagnifierSize gives it one.
    return CreateWindowExW(0, kMagnifierClass, u"", WS_CHILD, 0, 0, 0, 0, host, nullptr, module, nullptr);
}

// Turns a pointer position in the survey into a scroll position of the display, placing the
// visible part's centre under the pointer. With client 200, part 0.25 to 0.5, display 1600 and x =
// 100, half the frame is 25, which leaves 75, and 75 / 200 × 1600 = 600. Results below zero become
// 0; the far end is not limited here.
POINT SurveySteerPosition(int x, int y, int cw, int ch, double left, double top, double right, double bottom,
                          int tw, int th)
{
    if (cw <= 0 || ch <= 0)
        return POINT{0, 0};
    const short fx = static_cast<short>(std::max(x + static_cast<int>((right - left) * cw * -0.5), 0));
    const short fy = static_cast<short>(std::max(y + static_cast<int>((bottom - top) * ch * -0.5), 0));
    return POINT{static_cast<LONG>(double(fx) / cw * tw), static_cast<LONG>(double(fy) / ch * th)};
}

// Screen pixels per page pixel: magnification 3 at zoom 0.5 is 1.5 when relative and 3 when not.
double MagnifierFactor(double magnification, double zoom, int relative)
{
    return relative ? magnification * zoom : magnification;
}

namespace surveytest
{
CDIBPtr ShownPicture(HWND survey)
{
    SurveyState* s = SurveyOf(survey);
    return s ? s->shown : CDIBPtr();
}

bool IsResampling()
{
    return TheResampler().running != 0;
}
} // namespace surveytest

// ---- the image view's side ----------------------------------------------------------------------------------

void ImageView::ShowSurvey(int bottomMargin)
{
    // The window may have been destroyed along with its host, so the handle is checked as well as
    // its presence.
    if (!surveyWindow || !IsWindow(surveyWindow))
        surveyWindow = CreateSurveyWindow(module_, surveyHost, false);
    if (!surveyWindow)
        return;
    SendMessageW(surveyWindow, kSurveyBottomMargin, 0, bottomMargin);
    CDIBPtr page;
    {
        // The decode lock covers just the fetching of the page. It is released before the messages
        // are sent, since showing the page may wait for an earlier resampling run.
        std::lock_guard<std::recursive_mutex> g(decode->lock);
        if (image)
            page = image->GetPageDIB(currentPage);
    }
    if (!page.IsNull())
        SendMessageW(surveyWindow, kSurveyShowResampled, 0, reinterpret_cast<LPARAM>(&page));
    SendMessageW(surveyWindow, kSurveyViewWindow, 0, reinterpret_cast<LPARAM>(viewWindow));
    ShowWindow(surveyWindow, SW_SHOW);
    ReportViewChange();
}

void ImageView::EnableMagnifier(bool on)
{
    if (on)
    {
        magnifierOn = 1;
        ShowMagnifier();
    }
    else
    {
        magnifierOn = 0;
        // ShowCursor keeps a count, so this answers the hiding call that ShowMagnifier makes for a
        // floating magnifier.
        if (!magnifierAnchored)
            ShowCursor(TRUE);
        if (magnifierWindow && IsWindow(magnifierWindow))
            DestroyWindow(magnifierWindow);
        magnifierWindow = nullptr;
    }
    InvalidateRect(viewWindow, nullptr, FALSE);
}

// Stores the values and nothing more; the window receives them the next time ShowMagnifier runs.
void ImageView::SetMagnifierSettings(const MagnifierSettings& settings)
{
    magnifierElliptic = settings.elliptic;
    magnifierSmooth = settings.smooth;
    magnifierAnchored = settings.anchored;
    magnification = settings.magnification;
    magnifierSize = settings.size;
}

// Creates the window if needed and sends it all current settings. TrackMouseEvent asks for one
// WM_MOUSELEAVE on the view and has to be repeated for another.
void ImageView::ShowMagnifier()
{
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, viewWindow, 0};
    TrackMouseEvent(&tme);
    if (!magnifierWindow || !IsWindow(magnifierWindow))
        magnifierWindow = CreateMagnifierWindow(module_, magnifierHost ? magnifierHost : parentWindow);
    if (!magnifierWindow)
        return;
    int size[2] = {magnifierSize, magnifierSize};
    SendMessageW(magnifierWindow, kMagnifierSize, 0, reinterpret_cast<LPARAM>(size));
    SendMessageW(magnifierWindow, kMagnifierElliptic, 0, magnifierElliptic);
    SendMessageW(magnifierWindow, kMagnifierMagnification, 0, reinterpret_cast<LPARAM>(&magnification));
    SendMessageW(magnifierWindow, kMagnifierAnchored, 0, magnifierAnchored);
    SendMessageW(magnifierWindow, kMagnifierQuality, 0, magnifierSmooth ? kMagnifierBicubic : 0);
    SendMessageW(magnifierWindow, kMagnifierImage, 0, reinterpret_cast<LPARAM>(image));
    if (!magnifierAnchored)
        ShowCursor(FALSE);
    // Shown without activation, so the focus stays where it was.
    ShowWindow(magnifierWindow, SW_SHOWNA);
}

void ImageView::FollowPointer(int x, int y)
{
    if (!magnifierWindow || !IsWindow(magnifierWindow))
        ShowMagnifier();
    // Zoom is a divisor below, so zero or less ends the call here.
    if (!magnifierWindow || zoom <= 0)
        return;
    // Zoom goes first because it does not repaint; the centre message that follows does, and then
    // uses both new values.
    SendMessageW(magnifierWindow, kMagnifierZoom, 0, reinterpret_cast<LPARAM>(&zoom));
    // From view to page pixels: scroll position 300 and pointer 100 at zoom 2 give 150 + 50 = 200.
    int centre[2] = {static_cast<int>(scrollX / zoom + x / zoom), static_cast<int>(scrollY / zoom + y / zoom)};
    SendMessageW(magnifierWindow, kMagnifierCentre, 0, reinterpret_cast<LPARAM>(centre));
    if (!magnifierAnchored && lastX != kNoPoint)
    {
        // The window follows the pointer's last position, in its host's coordinates.
        POINT at{lastX - magnifierSize / 2, lastY - magnifierSize / 2};
        // A child window is placed in its parent's coordinates, while the pointer position is in
        // the view's.
        MapWindowPoints(viewWindow, GetParent(magnifierWindow), &at, 1);
        SetWindowPos(magnifierWindow, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
