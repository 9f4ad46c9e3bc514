// The edit engine's develop feed: the viewer's hand-overs in develop mode,
// the developed size, the geometry of the develop settings applied to what
// the views show (at a size that fits the edit view at once, at full size on
// a worker thread whose result timer 17 takes over) and the developed picture.
#include "Products/Lumio/edit/engine/EditMgr.h"

#include "GeometryJob.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"
#include "Common/imaging/develop/DevelopGeometry.h"
#include "Common/imaging/develop/DevelopProcessor.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/engine/DevelopPage.h"
#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/ui/FullScreenPreview.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "../../ui/src/PaneTexts.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// The geometry worker ran out of memory: its message (text, caption).
constexpr UINT kTextGeometryMemory = 26158, kCaptionGeometryMemory = 26164;
// The scaler of the display-size geometry.
constexpr int kScaleMethod = 5;
} // namespace


// Applies the geometry part of the settings and gives both outputs the same picture. It serves the
// display-size pass and the worker thread alike unless another renderer was set. FALSE stands for
// a null source, a failure or a cancel.
BOOL CEditMgr::RenderDevelopTabs(const CDevelopParams& params, const CDIBPtr& source, CDIBPtr* processed,
                                 CDIBPtr* unprocessed, IP_ProgressCallback progress, void* context)
{
    if (source.IsNull())
        return FALSE;
    CDevelopState state;
    CDevelopProcessor processor;
    processor.InvalidateCaches(state);
    // The settings are copied because the caller's are const and the progress callback has to be
    // written into them.
    auto geometry = std::make_unique<CDevelopParams>(params);
    geometry->progress = progress;
    geometry->progressData = context;
    if (IsGeometryNeeded(*geometry, state))
    {
        *processed = processor.ApplyGeometry(source, *geometry, /*inPlace=*/false);
        // The closing progress call doubles as a cancel test: a job cancelled late in the geometry
        // is reported as not succeeded, although a picture exists.
        if (processed->IsNull() || (progress && !progress(context, 1, 1)))
            return FALSE;
    }
    else
        *processed = source;
    *unprocessed = *processed;
    return !processed->IsNull() && !unprocessed->IsNull();
}

int CEditMgr::GeometryContinue(void* cancelWord, int, int)
{
    // The context is the job's cancel word, set by the user-interface thread and read by the
    // worker, hence the atomic. 1 means go on, 0 means stop.
    return static_cast<std::atomic<int>*>(cancelWord)->load() == 0 ? 1 : 0;
}

unsigned CEditMgr::ApplyGeometryThread(void* argument)
{
    auto* job = static_cast<GeometryJob*>(argument);
    // A full-size job brings a new source. The picture before its geometry is kept so that
    // StopGeometryJob or TakeGeometryResult can pass it on as developSourceBeforeTransform.
    if (job->fullSize)
        job->sourceBeforeTransform = job->source;
    CDIBPtr processed, unprocessed;
    job->succeeded = job->render(*job->params, job->source, &processed, &unprocessed, &GeometryContinue, &job->cancel)
                         ? 1
                         : 0;
    // Outputs are stored on success alone. A failure without a cancel is counted as a shortage of
    // memory, which OnGeometryEnded reports; a cancelled job ends silently.
    if (job->succeeded)
    {
        job->processedTabSrc = processed;
        job->unprocessedTab = unprocessed;
    }
    else if (!job->cancel.load())
        job->memoryShort = true;
    // One message: the user-interface thread arms timer 17 or shows the failure.
    if (!job->cancel.load() && job->reportTo)
        PostMessageW(job->reportTo, kGeometryEndedMessage, 0, 0);
    return 0;
}

// Setting an empty renderer brings RenderDevelopTabs back, since the places that render test for
// one first.
void CEditMgr::SetGeometryRenderer(GeometryRenderer renderer) { geometryRenderer = std::move(renderer); }

void CEditMgr::StartGeometryJob(const CDIBPtr& source, BOOL fullSize)
{
    // There is one job at a time: an earlier one is cancelled and waited for before its place is
    // taken.
    StopGeometryJob();
    auto job = std::make_unique<GeometryJob>();
    job->fullSize = fullSize ? 1 : 0;
    job->source = source;
    job->reportTo = GetTimerWindow();
    job->render = geometryRenderer ? geometryRenderer : GeometryRenderer(&CEditMgr::RenderDevelopTabs);
    // The settings text is parsed here, on the calling thread, so the worker has its own
    // parameters and a later change of developSettingsXml does not reach it.
    DevelopParamsFromXML(developSettingsXml.c_str(), *job->params);
    unsigned id = 0;
    // The thread starts suspended so that its priority is set and geometryJob owns the job before
    // it runs. Moving the unique_ptr does not move the job, so the address given to the thread
    // stays valid. On failure the job is freed and none is pending.
    job->thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &CEditMgr::ApplyGeometryThread, job.get(), CREATE_SUSPENDED, &id));
    if (!job->thread)
        return;
    SetThreadPriority(job->thread, THREAD_PRIORITY_BELOW_NORMAL);
    geometryJob = std::move(job);
    ResumeThread(geometryJob->thread);
}

void CEditMgr::WaitForGeometryJob()
{
    // Blocks the calling thread until the worker ends. The worker posts its message instead of
    // sending it, so it does not wait for this thread in turn.
    if (geometryJob && geometryJob->thread)
        WaitForSingleObject(geometryJob->thread, INFINITE);
}

void CEditMgr::StopGeometryJob()
{
    if (!geometryJob)
        return;
    // The order is needed: the worker reads the job until it ends, so the job may be cancelled,
    // waited for and then freed, but not freed earlier.
    geometryJob->cancel.store(1);
    WaitForGeometryJob();
    if (geometryJob->thread)
        CloseHandle(geometryJob->thread);
    // Even a cancelled full-size job hands over its untransformed source, so that the new picture
    // is not lost with the job.
    if (!geometryJob->sourceBeforeTransform.IsNull())
        developSourceBeforeTransform = geometryJob->sourceBeforeTransform;
    geometryJob.reset();
    // Reached when there was a job. Without one the early return leaves reducedResult as it was,
    // which DevelopModeApplyGeometry relies on.
    reducedResult = 0;
}

void CEditMgr::OnGeometryEnded()
{
    // The message was posted and can arrive after the job was stopped and freed.
    if (!geometryJob)
        return;
    // Posting is the worker's last step, so for the job that sent the message this wait is short.
    WaitForGeometryJob();
    if (geometryJob->succeeded)
    {
        // The result is not taken here but by the timer, because TakeGeometryResult refuses while
        // a render or a proof is under way.
        ArmTimer(kTimerGeometry, kDeferredPeriodMs);
        return;
    }
    if (geometryJob->memoryShort)
    {
        // Two separate flags: memoryWarned is cleared for a new picture, so the zoom controls are
        // hidden again then, while memoryMessageShown is not cleared there and keeps the box from
        // coming back.
        if (!memoryWarned)
        {
            memoryWarned = 1;
            if (pane && pane->m_hWnd)
                pane->ShowZoomControls(FALSE);
        }
        if (!memoryMessageShown)
        {
            memoryMessageShown = 1;
            MessageBoxW(pane && pane->m_hWnd ? pane->m_hWnd : nullptr, PaneText(kTextGeometryMemory).c_str(),
                        PaneText(kCaptionGeometryMemory).c_str(), MB_OK | MB_ICONINFORMATION);
        }
    }
}

BOOL CEditMgr::TakeGeometryResult()
{
    // proofAllowed is 0 while GetDevelopedImage waits for the page's proof. Taking a result then,
    // or during a render, would swap the source under the work in progress; the timer is left
    // armed on this path.
    if (!proofAllowed || rendering)
        return FALSE;
    const BOOL suspended = suspendRender;
    suspendRender = TRUE;
    KillTimer(kTimerGeometry);
    if (geometryJob && geometryJob->succeeded)
    {
        WaitForGeometryJob();
        if (!geometryJob->sourceBeforeTransform.IsNull())
            developSourceBeforeTransform = geometryJob->sourceBeforeTransform;
        if (geometryJob->thread)
            CloseHandle(geometryJob->thread);
        // The pictures are held in locals so that the job can be freed before the source changes.
        // SetTransformedSourceImage then runs with no job pending.
        const CDIBPtr processed = geometryJob->processedTabSrc, unprocessed = geometryJob->unprocessedTab;
        geometryJob.reset();
        SetTransformedSourceImage(processed, unprocessed, TRUE);
        reducedResult = 0;
        suspendRender = suspended;
        // The new source's render: the one its reload asked for came while
        // rendering was held, so the views would keep showing the picture
        // without its geometry until something else rendered.
        RefreshPreview(FALSE);
        return TRUE;
    }
    suspendRender = suspended;
    return FALSE;
}

void CEditMgr::SetTransformedSourceImage(const CDIBPtr& processed, const CDIBPtr& unprocessed, BOOL keepView)
{
    if (processed.IsNull() || unprocessed.IsNull())
        return;
    // Filled when no earlier step has recorded the picture before its geometry; a source already
    // handed over by a job is kept.
    if (developSourceBeforeTransform.IsNull())
        developSourceBeforeTransform = GetWorkingImage(TRUE);
    auto params = std::make_unique<CDevelopParams>();
    DevelopParamsFromXML(developSettingsXml.c_str(), *params);
    const SIZE developed = CalcDevelopOutputSize(sourceWidth, sourceHeight, DevelopSizeStandard, *params);
    developedWidth = developed.cx;
    developedHeight = developed.cy;
    const BOOL suspended = suspendRender;
    suspendRender = TRUE;
    // Saved because setting the source below changes the recorded size to that of the transformed
    // picture. A 6000 x 4000 picture shown through a 1500 x 1000 version must go on counting as
    // 6000 x 4000.
    const int width = sourceWidth, height = sourceHeight;
    SetSourceImage({.image = processed, .keepView = keepView, .skipBar = TRUE,
                    .flags = (rawSource ? kSourceRaw : 0u) | (reducedResult ? kSourceReduced : 0u)});
    sourceWidth = width; // the picture's own size, not the transformed one's
    sourceHeight = height;
    if (pane && pane->m_hWnd)
        pane->SetMainImage(unprocessed, developedWidth);
    suspendRender = suspended;
}

BOOL CEditMgr::DevelopModeApplyGeometry()
{
    // A job still running works with older settings or an older source, so its result is no longer
    // wanted.
    StopGeometryJob();
    CDIBPtr display;
    GetDisplaySource(&display);
    if (display.IsNull())
        return FALSE;
    if (developPage && developPage->GetCurrentTab() == IDevelopPage::kGeometryTab)
    {
        // The Geometry tab edits the picture without its geometry (the page
        // renders the geometry it edits): the display source itself.
        SetTransformedSourceImage(display, display, FALSE);
        developSourceBeforeTransform = display;
        return TRUE;
    }
    auto params = std::make_unique<CDevelopParams>();
    DevelopParamsFromXML(developSettingsXml.c_str(), *params);
    // Noted before reducedResult may be raised below; it decides whether the view is kept when the
    // new source is set.
    const bool reducedBefore = reducedResult != 0;
    bool fullSizeFollows = false;
    CDIBPtr input = display;
    // The quick pass is worth making when there is geometry to apply and an edit view window to
    // fit. Otherwise the whole picture is rendered at once.
    if (!reducedResult && developPage && IsGeometryNeeded(*params, CDevelopState()) && view && view->m_hWnd)
    {
        RECT client{};
        view->GetClientRect(&client);
        const SIZE developed = developPage->GetDevelopedSize(SIZE{display->GetWidth(), display->GetHeight()});
        // The larger ratio wins so that both sides fit. A developed size of 6000 x 4000 in a 1500
        // x 1250 client area gives 4.0 and 3.2, so the display source is scaled by 4, to 1500 x
        // 1000. A ratio of 1 or less needs no reduction.
        const double ratio = std::max(double(developed.cx) / std::max<LONG>(1, client.right),
                                      double(developed.cy) / std::max<LONG>(1, client.bottom));
        if (ratio > 1.0)
        {
            input = IP_ScaleDIBCopy(display, std::max(1, int(std::lround(display->GetWidth() / ratio))),
                                    std::max(1, int(std::lround(display->GetHeight() / ratio))), kScaleMethod, nullptr,
                                    nullptr);
            reducedResult = 1;
            fullSizeFollows = true;
        }
    }
    CDIBPtr processed, unprocessed;
    const GeometryRenderer render = geometryRenderer ? geometryRenderer : GeometryRenderer(&CEditMgr::RenderDevelopTabs);
    if (!input.IsNull() && render(*params, input, &processed, &unprocessed, nullptr, nullptr))
        SetTransformedSourceImage(processed, unprocessed, reducedBefore ? FALSE : TRUE);
    // The full-size pass follows on the worker with the unscaled display source. FALSE because
    // this is not a new source: developSourceBeforeTransform stays. The job was already stopped
    // above, so starting this one does not reset reducedResult.
    if (fullSizeFollows)
        StartGeometryJob(display, FALSE);
    return TRUE;
}

BOOL CEditMgr::ApplyDevelopGeometry()
{
    // applyingSettings is set while DevelopModePrepareForNewImage gives the page its text; a
    // change reported by the page in that time must not run the geometry on the previous picture.
    if (!developPage || applyingSettings)
        return FALSE;
    developSettingsXml = developPage->GetSettingsXml();
    return DevelopModeApplyGeometry();
}

// ---- the viewer's hand-overs ----------------------------------------------------------------------

void CEditMgr::DevelopModePrepareForNewImage(bool raw, const WCHAR* text, int width, int height)
{
    DeltaTimer scope(u"CEditMgr::DevelopModePrepareForNewImage");
    // The previous picture's job and geometry result go before the new size and settings are
    // recorded, so that they cannot be taken for the new picture.
    StopGeometryJob();
    ClearGeometryResult();
    developing = true;
    isRaw = raw ? 1 : 0;
    sourceWidth = width;
    sourceHeight = height;
    developSettingsXml = text ? text : u"";
    startSettings = developSettingsXml;
    reducedResult = proxyShown = 0;
    memoryWarned = 0;
    auto params = std::make_unique<CDevelopParams>();
    DevelopParamsFromXML(developSettingsXml.c_str(), *params);
    // The developed size is known from the dimensions and settings alone, before any pixels
    // arrive.
    const SIZE developed = CalcDevelopOutputSize(width, height, DevelopSizeStandard, *params);
    developedWidth = developed.cx;
    developedHeight = developed.cy;
    if (developPage)
    {
        // The page tells the engine its settings as they change: the
        // picture's own text is handed over from a copy.
        const std::u16string stored = developSettingsXml;
        developPage->Reset();
        applyingSettings = 1;
        developPage->SetSettingsXml(stored);
        applyingSettings = 0;
        if (pane && pane->m_hWnd)
            pane->ShowZoomControls(developPage->GetCurrentTab() == IDevelopPage::kGeometryTab ? FALSE : TRUE);
    }
}

void CEditMgr::SetDevelopViewProfile(int on, HCOLORSPACE cs, const WCHAR* monitorProfile, const WCHAR* targetProfile,
                                     int intent, BOOL applyNow)
{
    if (developPage)
        developPage->SetViewProfile(on, cs, monitorProfile, targetProfile, intent, applyNow);
}

void CEditMgr::DevelopModeSetSourceDIB(CDIBPtr picture, BOOL reduced)
{
    if (!developPage)
    {
        // Without develop mode's page the picture is shown as it is.
        SetSource(picture, CDIBPtr());
        return;
    }
    DeltaTimer scope(reduced ? u"CEditMgr::DevelopModeSetSourceDIB(Reduced Size)"
                             : u"CEditMgr::DevelopModeSetSourceDIB(Full Size)");
    if (picture.IsNull())
        return;
    StopGeometryJob();
    const bool geometryTab = developPage->GetCurrentTab() == IDevelopPage::kGeometryTab;
    if (sourceImage.IsNull() || reduced || proxyShown || geometryTab)
    {
        const BOOL suspended = suspendRender;
        // Rendering is held across both steps, so that the picture is not shown first without its
        // geometry and then again with it.
        suspendRender = TRUE;
        ClearGeometryResult();
        SetSourceImage({.image = picture, .keepView = FALSE, .skipBar = TRUE,
                        .flags = (reduced ? kSourceReduced : 0u) | (isRaw ? kSourceRaw : 0u)});
        // The recorded size is raised to the picture's where that is larger, and not lowered for a
        // smaller one.
        sourceWidth = std::max(sourceWidth, picture->GetWidth());
        sourceHeight = std::max(sourceHeight, picture->GetHeight());
        DevelopModeApplyGeometry();
        suspendRender = suspended;
    }
    else
        StartGeometryJob(picture, TRUE);
}

CDIBPtr CEditMgr::GetDevelopedImage(int limit, int secondLimit, int* outputFlag, int requestFlags)
{
    DeltaTimer scope(u"CEditMgr::GetDevelopedImage");
    if (outputFlag)
        *outputFlag = 0;
    if (developPage && geometryJob)
    {
        // With 0x8 the caller does not want to wait and the job is dropped. Otherwise the job is
        // waited for and its result taken, so that the picture returned includes the full-size
        // geometry.
        if (requestFlags & 0x8)
            StopGeometryJob();
        else
        {
            WaitForGeometryJob();
            TakeGeometryResult();
        }
    }
    CDIBPtr candidate = sourceImage;
    if (developPage)
    {
        int status = 0;
        // Holds off TakeGeometryResult while the page renders its proof, so the source does not
        // change in the middle of it.
        proofAllowed = 0;
        const CDIBPtr proof = developPage->GetDevelopedImageProof(&status, UINT(requestFlags));
        proofAllowed = 1;
        // Without a page, or when the proof fails, the source picture serves as the answer.
        if (!proof.IsNull())
            candidate = proof;
    }
    if (candidate.IsNull())
        return CDIBPtr();
    // The smaller positive limit holds for both sides, and a limit of 0 turns scaling off even if
    // secondLimit is set. With 1000 and 800 a 4000 x 3000 picture is scaled by 0.2 to 800 x 600; a
    // picture that already fits is returned as it is.
    const int most = std::max(1, secondLimit > 0 ? std::min(limit, secondLimit) : limit);
    const int width = candidate->GetWidth(), height = candidate->GetHeight();
    if (limit <= 0 || (width <= most && height <= most))
        return candidate;
    const double scale = std::min(double(most) / width, double(most) / height);
    return IP_ScaleDIBCopy(candidate, std::max(1, int(width * scale + 0.5)), std::max(1, int(height * scale + 0.5)), kScaleMethod,
                           nullptr, nullptr);
}

void CEditMgr::FinishDevelopMode(bool leave, bool save)
{
    (void)save;
    if (host)
        host->OnDoneDevelopMode(GetDevelopedImage(0, 0, nullptr, 0), sourceImage, 0, leave ? 1 : 0, CDIBPtr(), 0);
}

void CEditMgr::EndDevelopSession()
{
    StopGeometryJob();
    developing = false;
    // The settings as they stand become the new starting point, as they do when a picture is
    // prepared.
    startSettings = developSettingsXml;
}

// ---- the developed picture copied and shown full screen ----

namespace
{
enum : UINT
{
    kTextPreparingFullScreen = 26132,
    kTextDevelopingForSave = 26165,
    kTextCopyingPicture = 27269,
    kTextPictureCopied = 27270,
    kTextPictureSaved = 27416,
    kTextCannotDevelopForSave = 26989,
    kCaptionCannotDevelopForSave = 26999,
};
// The develop page's proof without the output colour profile.
constexpr int kDevelopedWithoutProfile = 0x1;
// The develop page's proof for saving: at full size (0x2) with its output profile (0x4).
constexpr int kDevelopedForSave = 0x2 | 0x4;
constexpr double kConfirmationSeconds = 2.0;

// One sink shared by the whole process, built on first use. It is empty until SetMessageSink is
// called, so callers test it before calling it.
EngineMessageSink& MessageSink()
{
    static EngineMessageSink sink;
    return sink;
}
// Shared in the same way; while it is empty, ShowFullScreenPreview shows the window itself.
FullScreenPresenter& Presenter()
{
    static FullScreenPresenter presenter;
    return presenter;
}

// The wait cursor while it lives.
struct WaitCursor
{
    // Setting the cursor returns the one before it, which the destructor puts back, so an early
    // return restores it too.
    HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    ~WaitCursor() { SetCursor(before); }
};
} // namespace

void CEditMgr::SetMessageSink(EngineMessageSink sink) { MessageSink() = std::move(sink); }
void CEditMgr::SetFullScreenPresenter(FullScreenPresenter presenter) { Presenter() = std::move(presenter); }

BOOL CEditMgr::CopyDevelopedImage()
{
    const HWND parent = GetViewWindow();
    if (MessageSink())
        MessageSink()(parent, PaneText(kTextCopyingPicture), 0.0);
    CDIBPtr picture;
    {
        // The inner block ends the wait cursor before the clipboard work starts.
        WaitCursor wait;
        picture = GetDevelopedImage(0, 0, nullptr, kDevelopedWithoutProfile);
        if (picture.IsNull())
            picture = sourceImage;
    }
    if (MessageSink())
        MessageSink()(parent, u"", 0.0);
    if (picture.IsNull())
        return FALSE;
    HGLOBAL block = picture->CreateGlobalCopy();
    BOOL copied = FALSE;
    if (block && OpenClipboard(parent))
    {
        EmptyClipboard();
        // After a successful SetClipboardData the system owns the block and it must not be freed
        // here. It is released below when the clipboard could not be opened or refused it.
        copied = SetClipboardData(CF_DIB, block) != nullptr ? TRUE : FALSE;
        CloseClipboard();
    }
    if (!copied)
    {
        if (block)
            GlobalFree(block);
        return FALSE;
    }
    if (MessageSink())
        MessageSink()(parent, PaneText(kTextPictureCopied), kConfirmationSeconds);
    return TRUE;
}

BOOL CEditMgr::SaveDevelopedImage()
{
    return SaveDeveloped(/*askName=*/false);
}

BOOL CEditMgr::SaveDeveloped(bool askName)
{
    if (!developPage)
        return FALSE;
    // Read from the page first, so that the text stored with the file matches the picture
    // developed from it.
    developSettingsXml = developPage->GetSettingsXml();
    const HWND parent = GetViewWindow();
    // The full-size source a geometry job is still making is waited for;
    // with only a reduced source there is no whole picture to save, and the
    // file is never written with its undeveloped pixels.
    if (!IsGeometryIdle() && geometryJob)
    {
        WaitForGeometryJob();
        TakeGeometryResult();
    }
    CDIBPtr developed;
    // Asked again after the wait, because TakeGeometryResult can refuse, for instance during a
    // render. The save is then turned down with a message.
    if (IsGeometryIdle())
    {
        if (MessageSink())
            MessageSink()(parent, PaneText(kTextDevelopingForSave), 0.0);
        WaitCursor wait;
        developed = GetDevelopedImage(0, 0, nullptr, kDevelopedForSave);
        if (MessageSink())
            MessageSink()(parent, u"", 0.0);
        if (developed.IsNull())
        {
            // Seen here: the next picture made is not refused for this failure.
            CDIBFactoryLock()->ClearFailure();
            MessageBoxW(parent, PaneText(kTextCannotDevelopForSave).c_str(), PaneText(kCaptionCannotDevelopForSave).c_str(),
                        MB_OK | MB_ICONSTOP);
            return FALSE;
        }
    }
    else
    {
        MessageBoxW(parent, PaneText(kTextCannotDevelopForSave).c_str(), PaneText(kCaptionCannotDevelopForSave).c_str(),
                    MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    // Save writes over the file without asking (the original kept), asking
    // only where the file's own format cannot be written; Save As asks
    // where, leaving the file itself alone.
    if (!host || !host->SavePicture(/*silent=*/askName ? FALSE : TRUE, developSettingsXml.c_str(), /*ignoredFlag=*/TRUE, developed,
                                    /*passThrough1=*/TRUE, /*passThrough2=*/0, /*insertAsCurrent=*/0))
        return FALSE;
    if (MessageSink())
        MessageSink()(parent, PaneText(kTextPictureSaved), kConfirmationSeconds);
    if (activeFilter)
        activeFilter->Reload();
    return TRUE;
}

void CEditMgr::SendDevelopSettingsToHost()
{
    if (!developPage || !host)
        return;
    const std::u16string settings = developPage->GetSettingsXml();
    host->OpenRawProcessingOptions(settings.c_str());
}

void CEditMgr::StoreDevelopSettings()
{
    // The page keeps the engine's settings text as they change.
    if (developPage && storeHandler)
        storeHandler();
}

BOOL CEditMgr::SaveImageAs()
{
    // With the develop page the developed picture and its settings are saved. Without it the host
    // is given a null picture and an empty settings text.
    if (developPage)
        return SaveDeveloped(/*askName=*/true);
    if (!host || !host->SavePicture(/*silent=*/FALSE, u"", /*ignoredFlag=*/TRUE, CDIBPtr(), /*passThrough1=*/FALSE,
                                    /*passThrough2=*/0, /*insertAsCurrent=*/0))
        return FALSE;
    if (MessageSink())
        MessageSink()(GetViewWindow(), PaneText(kTextPictureSaved), kConfirmationSeconds);
    if (activeFilter)
        activeFilter->Reload();
    return TRUE;
}

// Renders the open group at apply quality without applying it: the source, the undo history and
// the host are left as they are. Null when there is no group or picture, or when the render fails
// or is cancelled.
CDIBPtr CEditMgr::RenderGroupOnSource()
{
    IFilterBase* const filter = activeFilter;
    if (!filter || sourceImage.IsNull())
        return CDIBPtr();
    if (filter->UsesOwnUndo())
        return sourceImage; // the strokes are painted on it already
    filter->SetPageImage(sourceImage);
    const RECT whole{0, 0, sourceImage->GetWidth(), sourceImage->GetHeight()};
    const RenderOptions options{.quality = kQualityApply};
    stopwatch.Restart();
    lastPumpMs = 0;
    // A cancel left over from an earlier preview would otherwise stop this render at its first
    // progress call.
    cancelRequested = FALSE;
    CDIBPtr result;
    // The tests run from left to right: the mask is applied once the result exists and the group
    // is still the same, because ApplyMaskToResult reads the current group's filterInfo.
    if (!filter->RenderFilteredImage(sourceImage, &result, whole, 1, 1, &ProgressThunk, this, options) ||
        result.IsNull() || activeFilter != filter || !ApplyMaskToResult(result))
    {
        cancelRequested = FALSE;
        return CDIBPtr();
    }
    return result;
}

BOOL CEditMgr::ShowFullScreenPreview()
{
    const HWND parent = GetViewWindow();
    if (MessageSink())
        MessageSink()(parent, PaneText(kTextPreparingFullScreen), 0.0);
    CDIBPtr picture;
    {
        WaitCursor wait;
        // The best picture is tried first: the developed one, then the open group rendered on the
        // source, or the edit view's picture when no group is open. Whatever fails falls back to
        // the image the view holds.
        if (developPage)
            picture = GetDevelopedImage(0, 0, nullptr, 0);
        if (picture.IsNull() && activeFilter && !sourceImage.IsNull())
            picture = RenderGroupOnSource();
        else if (picture.IsNull() && !activeFilter && view)
            picture = view->GetEditImage();
        if (picture.IsNull() && view)
            picture = view->GetImage();
    }
    if (MessageSink())
        MessageSink()(parent, u"", 0.0);
    if (picture.IsNull())
        return FALSE;
    CFullScreenPreview preview(parent ? CWnd::FromHandle(parent) : nullptr);
    // The develop page's colour space takes precedence. Without one the window copies the edit
    // view's colour management, so that the picture looks the same in both.
    if (HCOLORSPACE space = developPage ? developPage->GetViewColorSpace() : nullptr)
        preview.SetColorManagement(TRUE, space, u"", u"", FALSE);
    else if (view)
    {
        ViewColorManagement record;
        view->GetColorManagement(&record);
        preview.SetColorManagement(record.enabled, record.colourSpace, record.monitorProfile.c_str(),
                                   record.targetProfile.c_str(), record.proof);
    }
    // Previews stay off while the full-screen window is up. The earlier value is put back, since
    // they may have been off already.
    const BOOL wasDisabled = previewDisabled;
    previewDisabled = TRUE;
    if (Presenter())
        Presenter()(preview, picture);
    else
        preview.ShowPicture(picture);
    previewDisabled = wasDisabled;
    return TRUE;
}
