// The fallback presenter's frame worker: one thread that renders every
// frame of the coming transition ahead of time into the frame cache,
// steered by four events: go (start the job), quit (end the thread),
// cancel (abandon the job) and idle (set while it has no job).
//
//     CTransitionFrameWorker worker;
//     worker.Start(cache, surfaceFactory, window);
//     worker.Cancel();                          // before touching the transform or the surfaces
//     ... Setup the new transform ...
//     worker.Go(10, transform, effect, output); // 0x465 reaches the window after the tenth frame
//     worker.Quit();                            // from the cleanup
//
// Frame i of N is the effect at progress (i + 1) / (N + 1), copied from the
// output surface into cache frame i. The window thread calls every
// operation; the thread only renders and posts.
#pragma once

#include "Platform/present/DXTrans.h"

#include <thread>

// Posted to the window after the last frame of a job.
inline constexpr UINT kMessageFramesReady = 0x465; // WM_USER + 101

class CTransitionFrameWorker
{
public:
    CTransitionFrameWorker() = default;
    ~CTransitionFrameWorker() { Quit(); }
    CTransitionFrameWorker(const CTransitionFrameWorker&) = delete;
    CTransitionFrameWorker& operator=(const CTransitionFrameWorker&) = delete;

    // Makes the events and starts the thread; `cache` holds at least as
    // many surfaces as any job asks frames for.
    bool Start(IDXSurface* const* cache, IDXSurfaceFactory* factory, HWND window);
    // Tells a running job to stop before its next frame.
    void AskToCancel();
    // Abandons a running job (asking it) and returns once the thread is idle.
    void Cancel();
    // Starts a job of `frames` frames (none: 0x465 at once).
    void Go(int frames, IDXTransform* transform, IDXEffect* effect, IDXSurface* output);
    // Tells the thread to end: before its next frame, or at once when idle.
    void AskToQuit();
    // Ends the thread (asking it, then waiting for it) and closes the events.
    void Quit();
    bool IsIdle() const;
    bool IsRunning() const { return m_thread.joinable(); }

private:
    struct Job
    {
        int frames = 0;
        IDXTransform* transform = nullptr;
        IDXEffect* effect = nullptr;
        IDXSurface* output = nullptr;
    };
    void Loop();

    HANDLE m_go = nullptr, m_quit = nullptr, m_cancel = nullptr, m_idle = nullptr;
    IDXSurface* const* m_cache = nullptr;
    IDXSurfaceFactory* m_factory = nullptr;
    HWND m_window = nullptr;
    Job m_job;
    std::thread m_thread;
};
