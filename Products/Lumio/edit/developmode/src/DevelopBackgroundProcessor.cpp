// Develop mode's background proof.
#include "Products/Lumio/edit/developmode/DevelopBackgroundProcessor.h"

#include "Common/foundation/Timing.h"
#include "Common/imaging/Scale.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <cstring>

namespace
{
// The scaler of a reduced proof.
constexpr int kScaleMethod = 5;

bool SameCurves(const CCameraCurve& a, const CCameraCurve& b)
{
    // The node count is compared first, so the loop can use one count for both curves. Entries
    // past it are ignored: two curves of 3 nodes are equal even if their fourth array entries
    // differ. The second loop bound keeps a count above kCameraCurveNodes from reading past the
    // arrays.
    if (a.nodeCount != b.nodeCount)
        return false;
    for (int i = 0; i < a.nodeCount && i < kCameraCurveNodes; ++i)
        if (a.nodesX[i] != b.nodesX[i] || a.nodesY[i] != b.nodesY[i])
            return false;
    return true;
}
} // namespace

// Field-by-field equality, which IsSameRequest uses to tell whether the running worker already
// does the wanted job. A field added to CDevelopState has to be added here as well, or two states
// differing only in it pass as the same.
bool SameDevelopState(const CDevelopState& a, const CDevelopState& b)
{
    if (a.mode != b.mode || a.finalQuality != b.finalQuality || a.renderPass != b.renderPass ||
        !(a.source == b.source) || !(a.lightingSource == b.lightingSource) || !(a.viewSource == b.viewSource) ||
        !(a.cachedFullRes == b.cachedFullRes) || a.showClipping != b.showClipping ||
        std::memcmp(&a.region, &b.region, sizeof a.region) != 0 || a.regionScale != b.regionScale ||
        a.viewScale != b.viewScale || a.collectStatistics != b.collectStatistics ||
        a.wantLocalHistograms != b.wantLocalHistograms || a.correctorOption != b.correctorOption ||
        a.output8Bit != b.output8Bit || a.isRaw != b.isRaw || a.rawReady != b.rawReady ||
        a.rawMosaic != b.rawMosaic || a.mosaicVariant != b.mosaicVariant ||
        a.statisticsBeforeCurve != b.statisticsBeforeCurve || a.keepFullRes != b.keepFullRes ||
        a.cameraCurvesValid != b.cameraCurvesValid)
        return false;
    if (std::memcmp(a.cameraMultipliers, b.cameraMultipliers, sizeof a.cameraMultipliers) != 0 ||
        a.rawShotLevels.contrast != b.rawShotLevels.contrast || a.rawShotLevels.vibrance != b.rawShotLevels.vibrance ||
        a.rawShotLevels.sharpening != b.rawShotLevels.sharpening || a.rawShotLevels.noise != b.rawShotLevels.noise)
        return false;
    // The decode record field by field, its decoder name by text.
    const DecoderRawInfo &ra = a.rawDecodeRecord, &rb = b.rawDecodeRecord;
    // The last memcmp takes g1 through mWords as one block, so it depends on their declaration
    // order, and any member placed between them is compared too.
    if (ra.flags != rb.flags || std::memcmp(ra.cameraValues, rb.cameraValues, sizeof ra.cameraValues) != 0 ||
        std::memcmp(ra.matrix, rb.matrix, sizeof ra.matrix) != 0 ||
        std::memcmp(ra.cameraMatrix, rb.cameraMatrix, sizeof ra.cameraMatrix) != 0 ||
        std::memcmp(&ra.g1, &rb.g1, offsetof(DecoderRawInfo, mWords) + sizeof ra.mWords - offsetof(DecoderRawInfo, g1)) != 0)
        return false;
    const LPX_WCHAR *na = ra.decoderName, *nb = rb.decoderName;
    // Two missing names count as equal, one missing name as a difference. After this test,
    // checking na alone is enough before both texts are read.
    if ((na == nullptr) != (nb == nullptr))
        return false;
    if (na && std::u16string_view(reinterpret_cast<const char16_t*>(na)) != std::u16string_view(reinterpret_cast<const char16_t*>(nb)))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!SameCurves(a.cameraCurves[i], b.cameraCurves[i]))
            return false;
    return true;
}

CDevelopBackgroundProcessor::CDevelopBackgroundProcessor()
{
    // Auto-reset: the wait that sees the signal also clears it, so one SetEvent is seen by one
    // wait only.
    m_cancelEvent = CreateEventW(nullptr, /*manualReset=*/FALSE, /*initialState=*/FALSE, nullptr);
}

CDevelopBackgroundProcessor::~CDevelopBackgroundProcessor()
{
    // The worker holds a bare pointer to this object, so it has to be joined before the event and
    // the members go.
    Cancel();
    if (m_cancelEvent)
        CloseHandle(m_cancelEvent);
}

// Progress callback of the scaler and the develop run, also polled directly by Process: 1 means go
// on, 0 means stop. The zero timeout makes it a poll that never blocks.
int CDevelopBackgroundProcessor::IsNotCancelled(void* context, int, int)
{
    auto* self = static_cast<CDevelopBackgroundProcessor*>(context);
    return WaitForSingleObject(self->m_cancelEvent, 0) == WAIT_OBJECT_0 ? 0 : 1;
}

BOOL CDevelopBackgroundProcessor::SetParams(const CDevelopParams& params)
{
    // The worker reads m_params without a lock, so the setters refuse while it runs instead of
    // changing its input midway.
    if (IsRunning())
        return FALSE;
    m_params = params;
    return TRUE;
}

BOOL CDevelopBackgroundProcessor::SetState(const CDevelopState& state)
{
    if (IsRunning())
        return FALSE;
    m_state = state;
    return TRUE;
}

BOOL CDevelopBackgroundProcessor::SetScale(double scale)
{
    if (IsRunning())
        return FALSE;
    // Scales outside (0, 1] fall back to full size: 0.25 is kept, while 0, -1 and 1.5 all become
    // 1.0.
    m_scale = scale > 1.0 || scale <= 0.0 ? 1.0 : scale;
    return TRUE;
}

void CDevelopBackgroundProcessor::CloseThread()
{
    // Closing the handle neither stops nor joins the thread; callers wait for its end first, or
    // know it never ran.
    if (m_thread)
        CloseHandle(m_thread);
    m_thread = nullptr;
}

// Starts a proof of the stored parameters and state. Any earlier worker is joined and any earlier
// proof dropped, even when FALSE is returned for want of a source.
BOOL CDevelopBackgroundProcessor::Start()
{
    Cancel();
    // Set at each start, because SetParams overwrites the whole of m_params, these two fields
    // included.
    m_params.progress = &CDevelopBackgroundProcessor::IsNotCancelled;
    m_params.progressData = this;
    m_source = m_state.mode == DevelopModeStandard && !m_state.source.IsNull() ? m_state.source : m_state.viewSource;
    m_result.Release();
    if (m_source.IsNull())
        return FALSE;
    // A cancel left over from a worker that ended on its own must not stop this one.
    WaitForSingleObject(m_cancelEvent, 0);
    unsigned id = 0;
    // Created suspended so that m_thread, m_running and the priority are all set before the
    // worker's first instruction. Storing 1 after the resume could overwrite the 0 of a worker
    // that had already finished.
    m_thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &CDevelopBackgroundProcessor::ProcessThread, this, CREATE_SUSPENDED, &id));
    if (!m_thread)
    {
        m_source.Release();
        return FALSE;
    }
    m_running.store(1);
    SetThreadPriority(m_thread, THREAD_PRIORITY_BELOW_NORMAL);
    if (ResumeThread(m_thread) == DWORD(-1))
    {
        // Never started: nothing runs, nothing to join.
        m_running.store(0);
        CloseThread();
        m_source.Release();
        return FALSE;
    }
    return TRUE;
}

// Returns TRUE only if a running worker was told to stop. The call blocks until the thread has
// ended, in either case.
BOOL CDevelopBackgroundProcessor::Cancel()
{
    if (!m_thread)
        return FALSE;
    if (!IsRunning())
    {
        // Ended on its own: nothing to cancel, and its finished proof stays
        // (every preview render cancels first; a render of the same settings
        // must not throw away the proof the 1:1 preview and saving take).
        WaitForSingleObject(m_thread, INFINITE);
        CloseThread();
        return FALSE;
    }
    SetEvent(m_cancelEvent);
    WaitForSingleObject(m_thread, INFINITE);
    CloseThread();
    m_source.Release();
    // The worker may have completed its proof just before the signal; it is dropped too, so TRUE
    // always leaves no result behind.
    m_result.Release();
    // The worker may have ended before it saw the signal.
    WaitForSingleObject(m_cancelEvent, 0);
    return TRUE;
}

// Lets the worker finish instead of cancelling it. TRUE means that the thread ended, not that it
// produced a proof. After a timeout the handle stays, so the call can be repeated.
BOOL CDevelopBackgroundProcessor::Wait(DWORD ms)
{
    if (!m_thread)
        return FALSE;
    // The caller is now blocked on the proof, so the worker's below-normal start priority is
    // raised.
    SetThreadPriority(m_thread, THREAD_PRIORITY_ABOVE_NORMAL);
    if (WaitForSingleObject(m_thread, ms) != WAIT_OBJECT_0)
        return FALSE;
    CloseThread();
    return TRUE;
}

BOOL CDevelopBackgroundProcessor::Reset()
{
    // Refuses instead of cancelling: the worker uses the caches and pictures cleared below.
    if (IsRunning())
        return FALSE;
    if (m_thread)
        Wait(INFINITE); // ended on its own: only the handle is left
    ClearCaches();
    m_source.Release();
    m_result.Release();
    return TRUE;
}

BOOL CDevelopBackgroundProcessor::IsSameRequest(const CDevelopParams& params, const CDevelopState& state) const
{
    // FALSE once the worker has ended, even if its finished proof matches the request.
    return IsRunning() && m_params.IsSameDevelop(params) && SameDevelopState(m_state, state) ? TRUE : FALSE;
}

unsigned CDevelopBackgroundProcessor::ProcessThread(void* self)
{
    static_cast<CDevelopBackgroundProcessor*>(self)->Process();
    return 0;
}

void CDevelopBackgroundProcessor::Process()
{
    DeltaTimer scope(u"CDevelopBackgroundProcessor::ProcessThread");
    m_result.Release();
    // The start delay doubles as a cancel point: a signal during it ends the wait at once, before
    // any scaling or developing.
    if (WaitForSingleObject(m_cancelEvent, m_startDelayMs) != WAIT_OBJECT_0)
    {
        CDIBPtr source = m_source;
        // The scaled picture goes into a copy, so m_state stays as requested and IsSameRequest can
        // still match it.
        CDevelopState state = m_state;
        if (m_scale < 1.0 && !source.IsNull())
        {
            // A width of 3001 at scale 0.5 gives 1500.5, rounded to 1501. The lower bound of 1
            // keeps a very thin picture from rounding to 0.
            const int width = std::max(1, int(std::lround(source->GetWidth() * m_scale)));
            const int height = std::max(1, int(std::lround(source->GetHeight() * m_scale)));
            source = IP_ScaleDIBCopy(source, width, height, kScaleMethod, &IsNotCancelled, this);
            if (state.mode == DevelopModeStandard)
                state.source = source;
            else
                state.viewSource = source;
        }
        m_source.Release();
        if (!source.IsNull())
        {
            m_developRuns.fetch_add(1);
            InvalidateCaches(state);
            CDIBPtr developed = Run(source, m_params);
            if (!developed.IsNull() && IsNotCancelled(this, 0, 0))
            {
                developed->Label() = u"BG Proof Image";
                m_result = developed;
            }
            else
                DebugTrace(u"CDevelopBackgroundProcessor cancelled/failed!!!\n");
        }
    }
    // Clean-up: the processor's pictures of this source go with the worker.
    ClearCaches();
    m_source.Release();
    const bool finished = !m_result.IsNull();
    // Stored after the result and the clean-up are complete, since other methods take it as leave
    // to touch the members.
    m_running.store(0);
    if (finished && m_notify)
        m_notify(m_notifyContext);
}
