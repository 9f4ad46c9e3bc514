// Shows that online transfers run: while the transfer monitor reports queued
// or active transfers, the pictures of bitmap 21761 (16 x 16 each, 0xFF00FF
// transparent) take turns on a tool bar button every 100 ms; when transfers
// end the picture is erased once and the monitor is asked once a second.
//
//     CToolbarActivityAnimation animation;
//     animation.Create(&transfers, buttonRect, &toolBar);
//     animation.Start();               // once; later calls do nothing
//     animation.SetButtonRect(moved);  // whenever the bar is laid out
//     animation.Stop();                // before the bar goes
//
// The animation's thread asks the monitor and picks the picture; it cannot
// paint a window here, so it posts each picture (or the erase) to a window of
// the animation on the user-interface thread, which draws it on the bar.
// Stop waits for the thread and must not be called from it.
#pragma once

#include "Platform/mfc/Wnd.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// What the animation asks of the online transfer manager (any monitor with
// these two answers serves). Called from the animation's thread.
class ITransferMonitor
{
public:
    virtual ~ITransferMonitor() = default;
    virtual bool HasQueuedTransfers() const = 0;
    virtual bool HasActiveTransfers() const = 0;
};

class CToolbarActivityAnimation
{
public:
    static constexpr UINT kBitmap = 21761;
    static constexpr COLORREF kTransparent = 0xFF00FF;
    static constexpr int kImageSize = 16;

    struct Options
    {
        int frameDelayMs = 100; // between two pictures
        int idlePollMs = 1000;  // between two questions while nothing transfers
    };

    CToolbarActivityAnimation();
    explicit CToolbarActivityAnimation(Options options);
    ~CToolbarActivityAnimation();
    CToolbarActivityAnimation(const CToolbarActivityAnimation&) = delete;
    CToolbarActivityAnimation& operator=(const CToolbarActivityAnimation&) = delete;

    // Loads bitmap 21761 into the animation's image list and places the
    // picture in the button; FALSE without the bitmap.
    BOOL Create(const ITransferMonitor* monitor, const RECT& buttonRect, CWnd* toolBar);
    // As Create, over a strip of 16-pixel pictures of the caller's.
    BOOL Create(const ITransferMonitor* monitor, const RECT& buttonRect, CWnd* toolBar, HBITMAP strip);
    // Erases the old picture area and centres the picture in the new button.
    void SetButtonRect(const RECT& buttonRect);
    // Starts the thread once.
    void Start();
    // Stops the thread and waits for its end.
    void Stop();

    RECT GetImageRect() const;
    int GetImageCount() const;
    // What the bar saw, for the curious: the pictures drawn, the last one,
    // the erasures, and the questions asked while nothing transferred.
    int GetDrawCount() const { return drawCount; }
    int GetLastDrawnFrame() const { return lastDrawn; }
    int GetEraseCount() const { return eraseCount; }
    int GetIdlePolls() const { return idlePolls; }
    bool IsRunning() const { return thread.joinable(); }

private:
    class CPoster;
    void Run();
    void OnPosted(UINT message, WPARAM frame);
    bool WaitFor(int ms);

    Options options;
    const ITransferMonitor* monitor = nullptr;
    HWND toolBar = nullptr;
    HIMAGELIST images = nullptr;
    std::unique_ptr<CPoster> poster;
    mutable std::mutex lock; // the image rectangle, the stop flag
    std::condition_variable wake;
    RECT imageRect{0, 0, 0, 0};
    bool stop = false;
    std::thread thread;
    // The thread's own.
    int frame = 0;
    bool wasDrawing = false;
    // The user-interface thread's, read by tests.
    std::atomic<int> drawCount{0};
    std::atomic<int> lastDrawn{-1};
    std::atomic<int> eraseCount{0};
    std::atomic<int> idlePolls{0};
};
