// CDevelopBackgroundProcessor: develop mode's full-size proof, made on a
// worker thread while the user works on the preview, so that saving, the
// full-screen preview and the engine's request for the developed picture find
// it finished.
//
//     CDevelopBackgroundProcessor proof;
//     proof.SetParams(params);              // refused (FALSE) while a worker runs
//     proof.SetState(state);                // state.source: the picture to develop
//     proof.Start();                        // cancels a running proof first
//     ...
//     proof.Wait(INFINITE);                 // raised above normal while waited for
//     CDIBPtr developed = proof.GetResult(); // empty when cancelled or failed
//
// The worker waits 50 ms on its cancel event before it develops, so a burst
// of changes costs only cancellations. It develops in the standard mode, so
// its picture is the one CDevelopProcessor gives for the same parameters and
// source. Cancellation is cooperative: the pipeline and the scaler poll
// IsNotCancelled.
//
// Threads: the owner (the user-interface thread) calls everything; the worker
// touches only the processor, the parameters, the source, the result and the
// running flag, and the owner changes those only while no worker runs
// (SetParams, SetState and Reset refuse while running; Start and Cancel join).
#pragma once

#include "Common/imaging/develop/DevelopProcessor.h"
#include "Platform/win32/Types.h"

#include <atomic>

class CDevelopBackgroundProcessor : public CDevelopProcessor
{
public:
    // The worker's wait before it starts work.
    static constexpr DWORD kStartDelayMs = 50;

    CDevelopBackgroundProcessor();
    ~CDevelopBackgroundProcessor() override;
    CDevelopBackgroundProcessor(const CDevelopBackgroundProcessor&) = delete;
    CDevelopBackgroundProcessor& operator=(const CDevelopBackgroundProcessor&) = delete;

    BOOL IsRunning() const { return m_running.load() ? TRUE : FALSE; }
    // The cancel test handed to the pipeline and the scaler (a progress
    // callback): 1 while the cancel event is not signalled.
    static int IsNotCancelled(void* context, int done, int total);

    // Refused (FALSE, nothing changed) while a worker runs.
    BOOL SetParams(const CDevelopParams& params);
    BOOL SetState(const CDevelopState& state);
    // The proof's reduction (at most 1): the source is scaled by it first.
    BOOL SetScale(double scale);
    void GetParams(CDevelopParams& out) const { out = m_params; }
    void GetProofState(CDevelopState& out) const { out = m_state; }
    double GetScale() const { return m_scale; }

    // Cancels a running proof, then starts a worker on the state's source:
    // FALSE without a source or when the thread cannot be made.
    BOOL Start();
    // Signals a running worker, joins it, drops source and result: FALSE when
    // idle (a proof that ended on its own keeps its result).
    BOOL Cancel();
    // Raises the worker above normal and waits up to ms: FALSE when idle or
    // on time-out.
    BOOL Wait(DWORD ms);
    // Drops the caches, source and result: FALSE while running.
    BOOL Reset();
    void DropResult() { m_result.Release(); }
    const CDIBPtr& GetResult() const { return m_result; }
    // A worker runs for these very parameters and state (pictures by identity).
    BOOL IsSameRequest(const CDevelopParams& params, const CDevelopState& state) const;

    // A finished proof is announced by calling `notify` with `context` on the
    // worker thread, as its last step (the owner posts itself a message).
    using FinishNotify = void (*)(void* context);
    void SetFinishNotify(FinishNotify notify, void* context)
    {
        m_notify = notify;
        m_notifyContext = context;
    }

    // How many workers reached the develop step (past the start delay), for tests.
    int GetDevelopRuns() const { return m_developRuns.load(); }
    // The start delay of the workers started from now on (tests make the
    // cancel-within-the-delay case certain with a long one).
    void SetStartDelay(DWORD ms) { m_startDelayMs = ms; }

private:
    static unsigned ProcessThread(void* self);
    void Process();
    void CloseThread();

    CDevelopParams m_params;
    HANDLE m_thread = nullptr;
    HANDLE m_cancelEvent = nullptr;
    std::atomic<int> m_running{0};
    CDIBPtr m_source;
    CDIBPtr m_result;
    CDevelopState m_state;
    double m_scale = 1.0;
    std::atomic<int> m_developRuns{0};
    DWORD m_startDelayMs = kStartDelayMs;
    FinishNotify m_notify = nullptr;
    void* m_notifyContext = nullptr;
};

// Whether two develop states ask for the same proof: every field, the
// pictures by identity, the decode record byte for byte.
bool SameDevelopState(const CDevelopState& a, const CDevelopState& b);
