/*
 * Runs one worker thread that renders a transition's in-between frames into a surface cache and
 * posts a message to a window when they are done. Start makes the events and the thread, Go hands
 * over one job, Cancel stops a job and keeps the thread, and Quit ends both. Callers and Loop meet
 * only through four events and the copied job. Cancel must come before each Go.
 */
#include "Products/Lumio/slideshow/player/TransitionWorker.h"

#include "Platform/win32/Sync.h"
#include "Platform/windows/Message.h"

bool CTransitionFrameWorker::Start(IDXSurface* const* cache, IDXSurfaceFactory* factory, HWND window)
{
    if (m_thread.joinable())
        return false;
    // Go, cancel and quit reset themselves when a wait takes them, so one signal acts once. Idle
    // is manual-reset and starts set, so polling it in IsIdle leaves it set for Cancel and Quit.
    m_cancel = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_quit = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_idle = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (!m_cancel || !m_quit || !m_go || !m_idle)
    {
        Quit();
        return false;
    }
    // Set before the thread exists, because Loop reads them without a lock. The cache array must
    // outlive the thread and hold at least as many entries as a job has frames.
    m_cache = cache;
    m_factory = factory;
    m_window = window;
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void CTransitionFrameWorker::AskToCancel()
{
    if (m_thread.joinable())
        SetEvent(m_cancel);
}

void CTransitionFrameWorker::Cancel()
{
    if (!m_thread.joinable())
        return;
    AskToCancel();
    WaitForSingleObject(m_idle, INFINITE);
    // A job that ended by itself never took the signal, and a leftover one would abandon the next
    // job at its first frame.
    ResetEvent(m_cancel);
}

void CTransitionFrameWorker::Go(int frames, IDXTransform* transform, IDXEffect* effect, IDXSurface* output)
{
    if (!m_thread.joinable())
        return;
    // The thread is idle here (Cancel came first): the job is copied before
    // it wakes, and idle is cleared now, so a Cancel right after this never
    // takes the idle of before the job for the end of it.
    m_job = Job{frames, transform, effect, output};
    ResetEvent(m_idle);
    SetEvent(m_go);
}

void CTransitionFrameWorker::AskToQuit()
{
    if (m_thread.joinable())
        SetEvent(m_quit);
}

void CTransitionFrameWorker::Quit()
{
    if (m_thread.joinable())
    {
        AskToQuit();
        WaitForSingleObject(m_idle, INFINITE);
        m_thread.join();
    }
    for (HANDLE* event : {&m_go, &m_quit, &m_cancel, &m_idle})
        if (*event)
        {
            CloseHandle(*event);
            *event = nullptr;
        }
}

bool CTransitionFrameWorker::IsIdle() const { return m_idle && WaitForSingleObject(m_idle, 0) == WAIT_OBJECT_0; }

void CTransitionFrameWorker::Loop()
{
    for (;;)
    {
        SetEvent(m_idle);
        const HANDLE wake[] = {m_go, m_quit};
        const DWORD woke = WaitForMultipleObjects(2, wake, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0 || WaitForSingleObject(m_quit, 0) == WAIT_OBJECT_0)
        {
            // Quit waits for idle: a job given just before the quit (whose
            // Go cleared idle) is never started.
            SetEvent(m_idle);
            return;
        }
        ResetEvent(m_idle);
        const Job job = m_job;
        // Progress stays strictly between the ends: 4 frames give a step of 0.2 and the values
        // 0.2, 0.4, 0.6 and 0.8.
        const float step = 1.0f / static_cast<float>(job.frames + 1);
        if (job.frames <= 0)
        {
            PostMessageW(m_window, kMessageFramesReady, 0, 0);
            continue;
        }
        bool ended = false;
        for (int i = 0; i < job.frames; ++i)
        {
            if (WaitForSingleObject(m_quit, 0) == WAIT_OBJECT_0)
            {
                SetEvent(m_idle);
                return;
            }
            if (WaitForSingleObject(m_cancel, 0) == WAIT_OBJECT_0)
            {
                ended = true; // abandoned
                break;
            }
            if (job.effect)
                job.effect->put_Progress(step + static_cast<float>(i) * step);
            if (job.transform)
                job.transform->Execute(nullptr, nullptr, nullptr);
            if (m_factory && m_cache && m_cache[i])
                m_factory->BitBlt(m_cache[i], nullptr, job.output, nullptr, 0);
        }
        if (!ended)
            PostMessageW(m_window, kMessageFramesReady, 0, 0);
    }
}
