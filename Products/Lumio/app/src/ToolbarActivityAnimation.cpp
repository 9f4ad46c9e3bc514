/*
 * Animates a picture on a toolbar button while transfers are queued or running. A worker thread
 * polls the transfer monitor, chooses the next frame and posts it to a message-only window, whose
 * thread does the drawing, so the worker never touches the toolbar. The lock guards the stop flag
 * and the picture's rectangle, which both threads use. Create must succeed before Start has any
 * effect, and Stop joins the worker before the window and the images are released.
 */
#include "Products/Lumio/app/ToolbarActivityAnimation.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <chrono>

namespace
{
constexpr UINT kDrawFrame = WM_APP + 1; // WPARAM: the picture
constexpr UINT kEraseFrame = WM_APP + 2;
constexpr int kHalfImage = CToolbarActivityAnimation::kImageSize / 2;
} // namespace

// The window on the user-interface thread that takes the thread's posts.
class CToolbarActivityAnimation::CPoster : public CWnd
{
public:
    explicit CPoster(CToolbarActivityAnimation& owner) : owner(owner) {}
    ~CPoster() override
    {
        if (m_hWnd)
            DestroyWindow();
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kDrawFrame || message == kEraseFrame)
        {
            owner.OnPosted(message, wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    CToolbarActivityAnimation& owner;
};

CToolbarActivityAnimation::CToolbarActivityAnimation() : CToolbarActivityAnimation(Options{}) {}

CToolbarActivityAnimation::CToolbarActivityAnimation(Options options) : options(options) {}

// The order matters: the worker uses the poster's window and the images, so it ends first. The
// poster goes next, as its messages draw from the images.
CToolbarActivityAnimation::~CToolbarActivityAnimation()
{
    Stop();
    poster.reset();
    if (images)
        ImageList_Destroy(images);
}

BOOL CToolbarActivityAnimation::Create(const ITransferMonitor* transfers, const RECT& buttonRect, CWnd* bar)
{
    HBITMAP strip = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBitmap));
    if (!strip)
        return FALSE;
    // The image list keeps its own copy of the pictures, so the strip can be deleted right after
    // the call.
    const BOOL made = Create(transfers, buttonRect, bar, strip);
    DeleteObject(strip);
    return made;
}

// The strip stays the caller's. The monitor is kept as a plain pointer and polled on the worker
// thread, so it must outlive the animation and allow calls from there. A second call after a
// success is refused.
BOOL CToolbarActivityAnimation::Create(const ITransferMonitor* transfers, const RECT& buttonRect, CWnd* bar,
                                       HBITMAP strip)
{
    if (!bar || !bar->m_hWnd || !strip || images)
        return FALSE;
    images = ImageList_Create(kImageSize, kImageSize, ILC_COLOR32 | ILC_MASK, 0, 1);
    if (!images || ImageList_AddMasked(images, strip, kTransparent) < 0)
        return FALSE;
    poster = std::make_unique<CPoster>(*this);
    if (!poster->CreateEx(0, nullptr, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr))
        return FALSE;
    // Set only once everything else has worked; until then Start sees a null monitor and does
    // nothing.
    monitor = transfers;
    toolBar = bar->m_hWnd;
    frame = 0;
    SetButtonRect(buttonRect);
    return TRUE;
}

// Centres the picture on the button: one from x 10 to 50 has its middle at 30, and the picture
// starts kHalfImage before that. Only the old place is invalidated; the next posted frame draws at
// the new one.
void CToolbarActivityAnimation::SetButtonRect(const RECT& button)
{
    RECT old{};
    {
        std::lock_guard guard(lock);
        old = imageRect;
        const int left = button.left + (button.right - button.left) / 2 - kHalfImage;
        const int top = button.top + (button.bottom - button.top) / 2 - kHalfImage;
        imageRect = RECT{left, top, left + kImageSize, top + kImageSize};
    }
    if (toolBar)
        ::InvalidateRect(toolBar, &old, TRUE);
}

RECT CToolbarActivityAnimation::GetImageRect() const
{
    std::lock_guard guard(lock);
    return imageRect;
}

int CToolbarActivityAnimation::GetImageCount() const
{
    return images ? ImageList_GetImageCount(images) : 0;
}

void CToolbarActivityAnimation::Start()
{
    // A thread that hasn't been joined still counts as running, so Stop must come between two
    // starts.
    if (thread.joinable() || !images || !monitor)
        return;
    {
        std::lock_guard guard(lock);
        stop = false;
    }
    thread = std::thread([this] { Run(); });
}

void CToolbarActivityAnimation::Stop()
{
    {
        // Set under the lock, so a worker that has just checked the flag and is about to sleep
        // can't miss the wake-up.
        std::lock_guard guard(lock);
        stop = true;
    }
    wake.notify_all();
    // The caller blocks here, often on the thread that owns the poster's window. That is why the
    // worker posts its messages: a sent one would wait for this thread and neither would go on.
    if (thread.joinable())
        thread.join();
}

// Sleeps for the given time and returns true, or returns false as soon as stop is set. The
// predicate also covers a stop set before the wait and wake-ups without cause.
bool CToolbarActivityAnimation::WaitFor(int ms)
{
    std::unique_lock guard(lock);
    return !wake.wait_for(guard, std::chrono::milliseconds(ms), [this] { return stop; });
}

void CToolbarActivityAnimation::Run()
{
    const int count = ImageList_GetImageCount(images);
    const HWND target = poster->m_hWnd;
    for (;;)
    {
        {
            std::lock_guard guard(lock);
            if (stop)
                return;
        }
        const bool busy = monitor->HasQueuedTransfers() || monitor->HasActiveTransfers();
        if (!busy)
        {
            // The erase is posted once, on the change from busy to idle, not at every idle poll.
            if (wasDrawing)
            {
                ::PostMessageW(target, kEraseFrame, 0, 0);
                wasDrawing = false;
            }
            ++idlePolls;
            if (!WaitFor(options.idlePollMs))
                return;
            continue;
        }
        // Advances before posting, so with four pictures the sequence after Create is 1, 2, 3, 0.
        // An empty list stays at 0 and avoids a division by zero.
        frame = count > 0 ? (frame + 1) % count : 0;
        ::PostMessageW(target, kDrawFrame, static_cast<WPARAM>(frame), 0);
        if (!WaitFor(options.frameDelayMs))
            return;
        wasDrawing = true;
    }
}

void CToolbarActivityAnimation::OnPosted(UINT message, WPARAM picture)
{
    // Posts can still be waiting when the toolbar has already been destroyed.
    if (!::IsWindow(toolBar))
        return;
    // Read on delivery, not when posted, so a frame already queued lands on the button's current
    // place.
    const RECT at = GetImageRect();
    if (message == kEraseFrame)
    {
        ::InvalidateRect(toolBar, &at, TRUE);
        ++eraseCount;
        return;
    }
    HDC dc = ::GetDC(toolBar);
    ImageList_Draw(images, static_cast<int>(picture), dc, at.left, at.top, ILD_TRANSPARENT);
    ::ReleaseDC(toolBar, dc);
    lastDrawn = static_cast<int>(picture);
    ++drawCount;
}
