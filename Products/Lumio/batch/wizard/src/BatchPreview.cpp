// The main page's preview: requests, the render thread and its routine, and
// the pictures it hands back to the page.
#include "Products/Lumio/batch/wizard/BatchMainPage.h"
#include "BatchPreviewResult.h"

#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/Levels.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/Scale.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/batch/engine/BatchEngine.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/profiles/BatchProfileManager.h"
#include "Products/Lumio/batch/wizard/BatchContext.h"
#include "Products/Lumio/batch/wizard/BatchFileList.h"
#include "Products/Lumio/batch/wizard/BatchPopupProgress.h"
#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"
#include "Products/Lumio/edit/ui/BatchViewTabManager.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// The request flags a job takes over from the page.
enum RenderFlag : int
{
    // Separate bits that add up: reload, input and current together make 7. The render clears a
    // bit in the result's `undone` once that part is finished, and ApplyResult turns the bits left
    // over into new requests.
    kFlagReload = 1,
    kFlagInput = 2,
    kFlagCurrent = 4,
    kFlagFinal = 8,
};

// The zoom in percent that fits W x H into a client area w x h (the view's
// client less 5 pixels each way), never above 100 %... nor below 1 %.
int FitZoom(SIZE client, int W, int H)
{
    // For a 3200 x 2400 picture in an 805 x 605 client, 800 / 3200 and 600 / 2400 both give 0.25,
    // so the result is 25. A 400 x 300 picture gives 200. The cast cuts the fraction off, so the
    // picture does not outgrow the area.
    if (W <= 0 || H <= 0)
        return 100;
    // The margin is left out for a client of 5 pixels or less, which would otherwise shrink to
    // nothing or below.
    const int aw = client.cx > 5 ? client.cx - 5 : client.cx, ah = client.cy > 5 ? client.cy - 5 : client.cy;
    const double ratio = std::min(static_cast<double>(aw) / W, static_cast<double>(ah) / H);
    return std::max(1, static_cast<int>(ratio * 100));
}

// The region's picture put back into a copy of `whole` at its place.
CDIBPtr PasteRegion(const CDIBPtr& whole, const CDIBPtr& part, const RECT& at)
{
    CDIBPtr copy = DuplicatePicture(whole);
    // Without a usable part in the same pixel format the copy comes back unpatched; it is null if
    // the duplication failed. Rows are copied as raw bytes, so the formats must match.
    if (copy.IsNull() || part.IsNull() || copy->GetPixelFormat() != part->GetPixelFormat())
        return copy;
    const int bytes = copy->GetBitCount() / 8;
    // Cut to what fits inside the copy: a part 300 wide placed at 800 in a picture 1000 wide gives
    // 200 columns.
    const int w = std::min<int>(part->GetWidth(), copy->GetWidth() - at.left);
    const int h = std::min<int>(part->GetHeight(), copy->GetHeight() - at.top);
    for (int y = 0; y < h && bytes > 0; ++y)
        std::memcpy(copy->GetScanLine(at.top + y) + at.left * bytes, part->GetScanLine(y),
                    static_cast<std::size_t>(w * bytes));
    return copy;
}
} // namespace

BatchPreviewPicture LoadBatchPreviewPicture(const WCHAR* path, const WCHAR* developSettings, SIZE area,
                                            IP_ProgressCallback progress, void* context)
{
    // Test `decoded` for success, not the sizes: once the header has been read, a failed load
    // returns with the full size filled in and no picture.
    BatchPreviewPicture out;
    if (!path || !*path)
        return out;
    CDIBPtr picture;
    // An exception from the loader ends here as a result without a picture; it would otherwise
    // leave the render thread's routine.
    try
    {
        Image image(path, u"BatchPreview");
        if (!image.ReadInfo())
            return out;
        // Set before the size is read and the pixels are loaded, so both run with the develop
        // settings in place.
        if (developSettings && *developSettings)
        {
            image.SetDevelopSettings(developSettings);
            image.SetUseDevelopSize(true);
        }
        out.fullWidth = image.GetWidth(-1);
        out.fullHeight = image.GetHeight(-1);
        ImageLoadOptions options;
        // Asks for no more than the decode limit and no more than the picture has, so a small
        // picture is not requested larger than it is.
        options.maxWidth = std::min(out.fullWidth, CBatchProcessMainPage::kDecodeLimit);
        options.maxHeight = std::min(out.fullHeight, CBatchProcessMainPage::kDecodeLimit);
        options.bitsPerPixel = 32;
        options.progress = progress;
        options.progressContext = context;
        if (!image.Load(options))
            return out;
        picture = image.GetBestPageDIB(-1);
    }
    catch (...)
    {
        return out;
    }
    if (picture.IsNull())
        return out;
    // A failed conversion keeps the picture in the format it was loaded in.
    if (picture->GetPixelFormat() != PF_RGB24)
        if (CDIBPtr converted = IP_ConvertDIB(picture, PF_RGB24, nullptr, nullptr, nullptr, 0); !converted.IsNull())
            picture = converted;
    out.decoded = picture;
    const SIZE fitted = BatchPreviewFittedSize(area.cx, area.cy, picture->GetWidth(), picture->GetHeight());
    // When the size already fits, both members refer to the same picture and no scaling is done.
    out.fitted = fitted.cx == picture->GetWidth() && fitted.cy == picture->GetHeight()
                     ? picture
                     : IP_ResizeDIB(picture, fitted.cx, fitted.cy);
    return out;
}

SIZE BatchPreviewFittedSize(int w, int h, int W, int H)
{
    // A picture that already fits, or an empty area or picture, keeps its own size; nothing is
    // enlarged.
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0 || (w >= W && h >= H))
        return SIZE{W, H};
    // Compares the two aspect ratios. For an area of 800 x 600 and a picture of 4000 x 2000, x is
    // 1.333 / 2 = 0.667, so the width fills the area and the height becomes 600 * 0.667 = 400. For
    // 2000 x 4000, x is 2.667 and the result is 300 x 600.
    const double x = (static_cast<double>(w) / h) / (static_cast<double>(W) / H);
    if (x > 1)
        return SIZE{static_cast<int>(w / x + 0.5), h};
    if (x < 1)
        return SIZE{w, static_cast<int>(h * x + 0.5)};
    return SIZE{w, h};
}

// A snapshot taken on the user-interface thread, so the render does not read page members that
// change meanwhile. The filters are borrowed from the engine and `page` is a plain pointer, so
// both must outlive the thread. MakeJob fills it, and RenderThreadProc owns and frees it.
struct CBatchProcessMainPage::RenderJob
{
    CBatchProcessMainPage* page = nullptr;
    HWND window = nullptr;
    std::unique_ptr<CBatchProfile> profile; // the copy the render reads
    std::array<CBatchBaseFilter*, kBatchOperationCount> filters{};
    DirEntryRefCountPtr entry;
    int flags = 0;
    int currentType = -1, lastType = -2;
    int showSource = 0, showFinal = 0;
    CDIBPtr source, input, sizeReference;
    int decodedWidth = 0, decodedHeight = 0, fullWidth = 0, fullHeight = 0;
    SIZE client{0, 0};
    int viewZoom = 100;
    int stageWidth = 0, stageHeight = 0;
    int allowsNavigation = 1, usesPreviewTool = 0;
    RECT visible{0, 0, 0, 0}; // the shown view's visible part, in its picture's pixels
    bool visibleKnown = false;

    CBatchPlusOperation* Settings(int type) const { return BatchOperationSettings(profile.get(), type); }
    bool Active(int type) const
    {
        const CBatchPlusOperation* s = Settings(type);
        return s && s->IsActivated();
    }
    CBatchBaseFilter* Filter(int type) const
    {
        return type >= 0 && type < kBatchOperationCount ? filters[static_cast<std::size_t>(type)] : nullptr;
    }
    // Reads the page's live atomics, not the snapshot. MakeJob cleared renderPending, so a set
    // flag means that a newer request came or the preview was stopped.
    bool Pending() const { return page->renderPending.load() || page->previewStopped.load(); }
};

namespace
{
// The chain from `from` to `to` - 1 over the source at zoom n / d.
bool RenderChain(const CBatchProcessMainPage::RenderJob& job, const CDIBPtr& source, int n, int d, int from, int to,
                 bool scale, SIZE tracked, CDIBPtr& out, IP_ProgressCallback progress)
{
    // `out` is written just at the end, so a failed or cancelled chain leaves the caller's picture
    // as it was.
    if (source.IsNull())
        return false;
    CDIBPtr work = source;
    // Shrinking comes first so that the filters work on fewer pixels: at zoom 25 a 4000 x 3000
    // source becomes 1000 x 750. At 100 or above the source is used as it is, and the view does
    // the enlarging.
    if (scale && n < d)
    {
        const int w = std::max(1, MulDiv(source->GetWidth(), n, d)), h = std::max(1, MulDiv(source->GetHeight(), n, d));
        work = IP_ResizeDIB(source, w, h);
        if (work.IsNull())
            return false;
    }
    SIZE size = work->GetSize();
    // The scale the filters are told: 25 / 100 for a shrunk picture, but 1 / 1 at zoom 200,
    // because the pixels were not enlarged.
    const int sn = n < d ? n : 1, sd = n < d ? d : 1;
    for (int type = from; type < to && !job.Pending(); ++type)
    {
        CBatchBaseFilter* filter = job.Filter(type);
        CBatchPlusOperation* settings = job.Settings(type);
        if (!filter || !settings || !settings->IsActivated())
            continue;
        CDIBPtr output;
        // One failing filter, or one that gives no picture, gives up the whole chain; a result
        // with a step left out is not shown.
        if (!filter->Process(work, output, sn, sd, nullptr, tracked.cx, tracked.cy, &size, progress, job.page, settings,
                             job.entry, nullptr) ||
            output.IsNull())
            return false;
        // Two sizes are carried along: `size` for the working picture and `tracked` for the
        // picture the caller named. Both go through MapSize so that the next filter gets the sizes
        // after this operation.
        size = filter->MapSize(size.cx, size.cy, settings);
        tracked = filter->MapSize(tracked.cx, tracked.cy, settings);
        work = output;
    }
    // A cancelled loop ends without an error, so this check keeps a half-processed picture from
    // being taken for the finished one.
    if (job.Pending())
        return false;
    // If nothing was scaled and no operation ran, a copy is given instead of the source picture
    // itself.
    out = work == source ? DuplicatePicture(source) : work;
    return !out.IsNull();
}

} // namespace

// ---- requests (user-interface thread) ----------------------------------------------------------

void CBatchProcessMainPage::RequestPreview(int reload, int input, int current, int final)
{
    // Each argument has three meanings: positive sets the flag, negative clears it, and zero
    // leaves an earlier request standing. So (0, 1, 1, -1) asks for input and current, drops final
    // and keeps a pending reload.
    if (reload)
        reloadSource = reload > 0;
    if (input)
        renderInput = input > 0;
    if (current)
        renderCurrent = current > 0;
    if (final)
        renderFinal = final > 0;
    if (GetSafeHwnd())
        KillTimer(kTimerToolRefresh);
    pageRefreshDue = 0;
    if (CTabFilterPageEx* page = GetPage(currentType); page && page->UsesPreviewTool())
        page->DeactivateTool();
    // Makes a running render give up at its next check. The timer then starts the new one once the
    // old one has ended; requests made before that merge in the flags.
    renderPending = 1;
    if (GetSafeHwnd() && fileList && fileList->GetFileCount() > 0)
        SetTimer(kTimerRender, kRenderPeriodMs, nullptr);
}

// Makes the entry the preview's picture and requests a full reload, with the parts that fit the
// display mode.
void CBatchProcessMainPage::ShowPicture(const DirEntryRefCountPtr& entry)
{
    chosenEntry = entry;
    reloadSource = 1;
    if (showSource)
    {
        lastType = 0;
        RequestPreview(1, 1, 0, 0);
    }
    else
    {
        // MakeJob falls back on lastType when no operation is open, so it has to name a usable
        // type.
        lastType = currentType >= 0 ? currentType : 0;
        if (showFinal)
            RequestPreview(1, 1, 0, 1);
        else
            RequestPreview(1, 1, 1, 0);
    }
}

// Empties the views and drops outstanding requests. ApplyResult also calls it when the chosen file
// gave no picture.
void CBatchProcessMainPage::ClearPreview()
{
    reloadSource = renderInput = renderCurrent = renderFinal = 0;
    // Stops a render that is under way; no timer is started here, so this asks for no new one.
    renderPending = 1;
    if (previewTabs)
    {
        previewTabs->GetBeforeView()->SetImage(CDIBPtr(), 0, 0, 0);
        previewTabs->GetAfterView()->SetImage(CDIBPtr(), 0, 0, 0);
        previewTabs->SetBeforeImage(CDIBPtr());
        previewTabs->SetAfterImage(CDIBPtr());
    }
    histogram.reset();
    sizeReference = CDIBPtr();
}

// Works once; later calls return at the exchange. It does not wait for a running render: that one
// sees the flag and stops, and OnPreviewDone drops its result.
void CBatchProcessMainPage::StopPreview()
{
    if (previewStopped.exchange(1))
        return;
    renderPending = 1;
    if (GetSafeHwnd())
        KillTimer(kTimerRender);
    histogram.reset();
    ActivatePage(-1);
}

// Cancels the running render and blocks the user-interface thread until it has ended. This cannot
// lock up on the thread's messages, because the thread posts them and does not send them.
void CBatchProcessMainPage::WaitForRender(bool showWaitText)
{
    if (showWaitText && popupProgress && popupProgress->GetSafeHwnd() && popupProgress->IsWindowVisible())
    {
        WCHAR text[256] = {};
        ::LoadStringW(AfxGetResourceHandle(), kTextWaitForPreview, text, 256);
        popupProgress->SetText(text);
    }
    // Must be set before the count is read. The thread lowers the count before it reads this flag,
    // so either the count is seen as 0 here or the thread sees the waiter and releases the
    // semaphore.
    cancelWaiting = 1;
    // The running render sees the pending flag within one progress report.
    renderPending = 1;
    if (renderThreadCount.load() > 0)
        cancelSemaphore.Lock();
    // A release that came while nothing waited is not kept for the next wait.
    cancelSemaphore.Lock(0);
    cancelWaiting = 0;
}

// ---- the preview bar -----------------------------------------------------------------------------

void CBatchProcessMainPage::CreatePreview()
{
    // The two dialog controls just mark places: their rectangles are taken over in the page's
    // client coordinates and the controls are hidden.
    CWnd* area = GetDlgItem(kPageArea);
    if (area)
    {
        area->GetWindowRect(&pageArea);
        ScreenToClient(&pageArea);
        area->ShowWindow(SW_HIDE);
    }
    CWnd* place = GetDlgItem(kPreviewArea);
    if (!place)
        return;
    CRect r;
    place->GetWindowRect(&r);
    ScreenToClient(&r);
    place->ShowWindow(SW_HIDE);
    auto bar = std::make_unique<CBatchViewTabManager>();
    if (!bar->Create(this, r, CBatchViewTabManager::kViewTabManagerIdOfBatch))
        return;
    BatchBarSetup setup;
    setup.withZoomBar = 1;
    setup.sliderMin = 2;
    setup.sliderMax = 1000;
    setup.sliderValue = 100;
    bar->CreateChildren(setup);
    bar->ShowTab2(FALSE);
    bar->ShowTwoTabs();
    bar->SelectTab(CBatchViewTabManager::Tab1(), TRUE);
    bar->ShowWindow(SW_SHOW);
    // Stored after the bar is fully set up. Until then, or if Create failed, previewTabs stays
    // empty and code that tests it skips the views.
    previewTabs = std::move(bar);
    previewTabs->SetBeforeImage(CDIBPtr());
    previewTabs->SetAfterImage(CDIBPtr());
}

// Sets the rendered pictures the views paint. The size they are laid out by is set separately,
// through SetBeforeImage and SetAfterImage. Null pictures take the old render away without
// changing that size.
void CBatchProcessMainPage::SetViewsPicture(const CDIBPtr& input, const CDIBPtr& result)
{
    if (!previewTabs)
        return;
    previewTabs->GetBeforeView()->SetImage(input, 0, 0, 0);
    previewTabs->GetAfterView()->SetImage(result, 0, 0, 0);
}

// ---- timers --------------------------------------------------------------------------------------

void CBatchProcessMainPage::OnTimer(UINT_PTR id)
{
    switch (id)
    {
    // Returning without stopping the timer makes it try again at the next period.
    case kTimerRender:
        // One render at a time, and none while the last one's pictures are on their way.
        if (renderThreadCount.load() > 0 || resultsWaiting.load() > 0)
            return;
        // Stopped before the start, so a job that cannot be made is not tried over and over; the
        // next request sets the timer again.
        KillTimer(kTimerRender);
        StartRenderThread();
        return;
    case kTimerPopup:
        KillTimer(kTimerPopup);
        // A render that ended within the delay shows no window, which spares quick renders a
        // flicker.
        if (renderThreadCount.load() > 0)
        {
            CWnd* sheet = GetParent();
            // Made at the first slow render and kept for later ones. If the window cannot be made,
            // the render goes on without it.
            if (!popupProgress && sheet)
            {
                popupProgress = std::make_unique<CBatchProcessPopupProgress>();
                if (!popupProgress->Make(sheet))
                    popupProgress.reset();
            }
            if (popupProgress)
            {
                popupProgress->SetRange(0, 100);
                popupProgress->PostPosition(0);
                CRect client, own;
                sheet->GetClientRect(&client);
                popupProgress->GetWindowRect(&own);
                // Sits in the sheet's lower left corner: in a client 500 high, a window 40 high
                // starts at y = 460. Neither this call nor SW_SHOWNA takes the focus from the
                // page.
                popupProgress->SetWindowPos(nullptr, client.left, client.bottom - own.Height(), 0, 0,
                                            SWP_NOSIZE | SWP_NOACTIVATE);
                popupProgress->ShowWindow(SW_SHOWNA);
                // The handle is stored before popupShown is set, because the render thread tests
                // popupShown first and then reads the handle.
                popupBar = ::GetDlgItem(popupProgress->GetSafeHwnd(), CBatchProcessPopupProgress::kBar);
                popupShown = 1;
            }
        }
        return;
    case kTimerToolRefresh:
        KillTimer(kTimerToolRefresh);
        // KillTimer does not remove a timer message already in the queue, so the flag decides
        // whether a refresh is still wanted.
        if (pageRefreshDue)
        {
            pageRefreshDue = 0;
            if (CTabFilterPageEx* page = GetPage(currentType))
                page->RefreshTool();
        }
        return;
    default: CPropertyPage::OnTimer(id);
    }
}

// Runs on the user-interface thread and gathers what the render needs. Gives null when nothing is
// pending, when the engine, the profile or the needed filter is absent, or when the profile cannot
// be copied.
std::unique_ptr<CBatchProcessMainPage::RenderJob> CBatchProcessMainPage::MakeJob()
{
    CBatchEngine* engine = context ? context->GetEngine() : nullptr;
    CBatchProfile* live = context ? context->GetProfile() : nullptr;
    const int type = currentType >= 0 ? currentType : lastType;
    if (!engine || !live || !renderPending.load())
        return nullptr;
    // Cleared before the snapshot is taken; from here on, a set flag means a newer request, and
    // the job counts as cancelled.
    renderPending = 0;
    if (!showSource && !engine->GetFilter(std::max(0, type)))
        return nullptr;
    auto job = std::make_unique<RenderJob>();
    job->page = this;
    job->window = GetSafeHwnd();
    // The render reads its own copy: the pages go on writing the live one.
    job->profile = BatchProfileManager::CopyProfile(*live);
    if (!job->profile)
        return nullptr;
    for (int t = 0; t < kBatchOperationCount; ++t)
        job->filters[static_cast<std::size_t>(t)] = engine->GetFilter(t);
    job->entry = chosenEntry;
    job->flags = (reloadSource ? kFlagReload : 0) | (renderInput ? kFlagInput : 0) |
                 (renderCurrent ? kFlagCurrent : 0) | (renderFinal ? kFlagFinal : 0);
    // The requests now belong to the job. What it does not finish comes back through `undone`.
    reloadSource = renderInput = renderCurrent = renderFinal = 0;
    job->currentType = currentType;
    job->lastType = lastType;
    job->showSource = showSource;
    job->showFinal = showFinal;
    job->source = sourcePicture;
    job->input = inputPicture;
    job->sizeReference = sizeReference;
    job->decodedWidth = decodedWidth;
    job->decodedHeight = decodedHeight;
    job->fullWidth = fullWidth;
    job->fullHeight = fullHeight;
    if (previewTabs)
    {
        CEditDIBView* view = previewTabs->GetBeforeView();
        CRect client;
        view->GetClientRect(&client);
        job->client = SIZE{client.Width(), client.Height()};
        job->viewZoom = previewTabs->GetZoomPercent();
        // Taken from the view on show, whichever it is, while the client size above is the before
        // view's.
        if (CEditDIBView* shown = previewTabs->GetCurrentView())
            job->visibleKnown = shown->GetVisibleImageRect(&job->visible);
    }
    GetStageInputSize(&job->stageWidth, &job->stageHeight);
    // Asked here so that the render thread does not have to call into the page window.
    if (CTabFilterPageEx* page = GetPage(currentType))
    {
        job->allowsNavigation = page->AllowsPreviewNavigation();
        job->usesPreviewTool = page->UsesPreviewTool();
    }
    return job;
}

void CBatchProcessMainPage::StartRenderThread()
{
    std::unique_ptr<RenderJob> job = MakeJob();
    if (!job)
        return;
    completionSemaphore.Unlock();
    {
        std::lock_guard lock(renderLock);
        // Counted before the thread exists, and taken back below if it cannot be created, so a
        // waiter on renderEnded does not miss it.
        ++threadsAlive;
    }
    // The thread owns the job from here on. If creating it fails, nobody else frees the job, so it
    // is deleted below.
    RenderJob* handed = job.release();
    const DWORD id = ThreadLib::CreateThread(&CBatchProcessMainPage::RenderThreadProc, handed);
    if (!id)
    {
        delete handed;
        std::lock_guard lock(renderLock);
        --threadsAlive;
        renderEnded.notify_all();
        return;
    }
    renderThread = id;
    ThreadLib::SetThreadName(id, u"RenderThread");
    // Raised while the thread is still suspended; otherwise a quick render could lower the count
    // before it was raised. The thread id is stored early for the same reason, since the thread
    // sets it to 0 at its end.
    ++renderThreadCount;
    ++rendersStarted;
    ThreadLib::ResumeThread(id);
    completionSemaphore.Lock();
    SetTimer(kTimerPopup, kPopupDelayMs, nullptr);
}

// Called on the render thread. Returning 0 asks the running operation to stop and 1 lets it go on,
// so the time to cancel depends on how often filters report.
int CBatchProcessMainPage::ProgressCallback(void* data, int position, int total)
{
    auto* page = static_cast<CBatchProcessMainPage*>(data);
    if (!page)
        return 1;
    if (page->renderPending.load() || page->previewStopped.load())
        return 0;
    // Posted, because the window's thread may be blocked in WaitForRender and a sent message would
    // wait for it. Position 30 of 120 becomes 25; a total of 0 gives 0.
    if (page->popupShown.load())
        if (HWND bar = page->popupBar.load())
            ::PostMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(total > 0 ? MulDiv(100, position, total) : 0), 0);
    return 1;
}

// ---- the render thread -------------------------------------------------------------------------

unsigned CBatchProcessMainPage::RenderThreadProc(void* param)
{
    // Owns the job on each way out of the routine.
    std::unique_ptr<RenderJob> job(static_cast<RenderJob*>(param));
    if (!job)
        return 0;
    CBatchProcessMainPage* page = job->page;
    auto result = std::make_unique<RenderResult>();
    // Starts with everything requested; each finished part clears its own bit.
    result->undone = job->flags;
    const IP_ProgressCallback progress = &CBatchProcessMainPage::ProgressCallback;

    // Loading the source.
    CDIBPtr source = job->source;
    int zoom = job->viewZoom;
    bool usable = !job->Pending();
    if (usable && (job->flags & kFlagReload))
    {
        const CWideString path = job->entry.IsNull() ? CWideString() : job->entry->GetPath(/*followShortcut=*/FALSE);
        // Develop settings are read for raw pictures; others load with an empty string, which the
        // loader skips.
        const CWideString develop =
            !job->entry.IsNull() && job->entry->IsRaw() ? job->entry->GetDevelopSettings() : CWideString();
        BatchPreviewPicture loaded = LoadBatchPreviewPicture(path.GetText(), develop.GetText(), job->client, progress, page);
        CDIBPtr decoded = loaded.decoded;
        const int fw = loaded.fullWidth, fh = loaded.fullHeight;
        // Tested before the null check: a cancelled load gives no picture either, and taking it
        // for an unreadable file would clear the preview.
        if (job->Pending())
            usable = false;
        else if (decoded.IsNull())
        {
            // Nothing is left to do for a file that gives no picture, so it is not tried again
            // until it is requested anew.
            result->cleared = 1;
            result->undone = 0;
            usable = false;
        }
        else
        {
            source = decoded;
            result->loaded = 1;
            result->source = decoded;
            result->decodedWidth = job->decodedWidth = decoded->GetWidth();
            result->decodedHeight = job->decodedHeight = decoded->GetHeight();
            result->fullWidth = job->fullWidth = fw;
            result->fullHeight = job->fullHeight = fh;
            // A new picture starts fitted to the view, not at the zoom left from the previous one.
            zoom = FitZoom(job->client, decoded->GetWidth(), decoded->GetHeight());
            // The fitted picture serves as the input until the chain below has rendered one, and
            // stays if that chain fails.
            job->input = loaded.fitted;
            result->input = job->input;
            result->sizeReference = decoded;
            job->sizeReference = decoded;
            result->undone &= ~kFlagReload;
            // The stage size in the job was worked out for the previous picture, so the new full
            // size takes its place.
            job->stageWidth = fw;
            job->stageHeight = fh;
        }
    }
    if (usable && !source.IsNull())
    {
        result->zoom = zoom;
        // Showing the source needs no operations, so the remaining requests count as done.
        if (job->showSource)
        {
            result->sourceMode = 1;
            result->undone = 0;
        }
        else
        {
            // The zoom of the render.
            int n = zoom;
            const int d = 100;
            // A page without navigation shows its whole stage picture, so the zoom is fitted to
            // the stage size. `result->zoom` keeps the view's zoom.
            if (!job->allowsNavigation && job->Active(job->currentType) && job->stageWidth > 0)
                n = FitZoom(job->client, job->stageWidth, job->stageHeight);
            // Where the chain splits.
            int h = job->currentType >= 0 ? job->currentType : job->lastType;
            bool geometric = false;
            if (job->showFinal)
            {
                // Finds the last active geometry operation and splits behind it, so both views
                // show the same geometry. With rotate and crop active but resize off, the split is
                // at crop + 1: both go into the input picture, and the final picture adds the
                // rest.
                for (int t = kBatchResize; t >= kBatchRotate; --t)
                    if (job->Active(t))
                    {
                        h = t + 1;
                        geometric = true;
                        break;
                    }
                if (h <= 0)
                    h = 1;
            }
            // lastType can be negative, so the split is brought into the range of the operations.
            h = std::clamp(h, 0, static_cast<int>(kBatchOperationCount));
            const SIZE decodedSize{job->decodedWidth, job->decodedHeight};
            bool ok = true;
            if (job->flags & kFlagInput || result->loaded)
            {
                CDIBPtr rendered;
                // Runs the operations before the split on the decoded source, shrinking it to the
                // render's zoom first.
                ok = RenderChain(*job, source, n, d, 0, h, /*scale=*/true, decodedSize, rendered, progress);
                if (ok)
                {
                    job->input = rendered;
                    result->input = rendered;
                    result->inputDone = 1;
                    result->undone &= ~kFlagInput;
                }
            }
            if (ok && job->Pending())
                ok = false;
            // Goes on from the input picture, which already has the render's zoom, so it is not
            // scaled again. Without a new input in this job, the page's last one is used.
            if (ok && job->showFinal && (job->flags & kFlagFinal))
            {
                CDIBPtr rendered;
                if (RenderChain(*job, job->input, 1, 1, h, kBatchOperationCount, /*scale=*/false,
                                SIZE{job->stageWidth, job->stageHeight}, rendered, progress))
                {
                    result->final = rendered;
                    result->finalDone = 1;
                    result->redraw = geometric;
                    result->undone &= ~kFlagFinal;
                }
            }
            else if (ok && !job->showFinal && (job->flags & kFlagCurrent) && !job->input.IsNull())
            {
                const int t = job->currentType >= 0 ? job->currentType : h;
                CBatchBaseFilter* filter = job->Filter(t);
                CBatchPlusOperation* settings = job->Settings(t);
                // An operation that is off changes nothing, so both views get the input picture
                // and the request is done.
                if (!settings || !settings->IsActivated() || !filter)
                {
                    result->showInputBoth = 1;
                    result->currentDone = 1;
                    result->undone &= ~kFlagCurrent;
                }
                else if (job->usesPreviewTool)
                {
                    result->toolRefresh = 1;
                    result->currentDone = 1;
                    result->undone &= ~kFlagCurrent;
                }
                else
                {
                    // A filter of real pixels sees only the visible part at 1:1.
                    CDIBPtr in = job->input;
                    RECT part = in->GetRect();
                    // Cutting pays off at 100 % or above, where the view may show just a part. An
                    // active resize rules it out, as does an unknown visible part.
                    const bool cut = filter->IsViewDependent() && n >= d && job->visibleKnown &&
                                     !job->Active(kBatchResize);
                    if (cut)
                    {
                        part.left = std::clamp<LONG>(job->visible.left, 0, in->GetWidth());
                        part.top = std::clamp<LONG>(job->visible.top, 0, in->GetHeight());
                        // The visible right and bottom edges are inclusive, so 1 is added: pixels
                        // 0 to 799 give a right edge of 800. The lower limit keeps the width from
                        // going negative.
                        part.right = std::clamp<LONG>(job->visible.right + 1, part.left, in->GetWidth());
                        part.bottom = std::clamp<LONG>(job->visible.bottom + 1, part.top, in->GetHeight());
                        if (part.right > part.left && part.bottom > part.top &&
                            (part.right - part.left < in->GetWidth() || part.bottom - part.top < in->GetHeight()))
                        {
                            CDIBPtr region = IP_CropDIB(in, part, progress, page);
                            if (!region.IsNull())
                                in = region;
                            else
                                part = job->input->GetRect();
                        }
                        else
                            part = in->GetRect();
                    }
                    CDIBPtr output;
                    SIZE size = in->GetSize();
                    const int sn = n < d ? n : 1, sd = n < d ? d : 1;
                    if (filter->Process(in, output, sn, sd, &part, job->decodedWidth, job->decodedHeight, nullptr,
                                        progress, page, settings, job->entry, nullptr) &&
                        !output.IsNull() && !job->Pending())
                    {
                        (void)size;
                        // Puts the processed region back in its place, so the result has the
                        // input's size. Outside the region the input's pixels stay.
                        if (in != job->input)
                            output = PasteRegion(job->input, output, part);
                        result->result = output;
                        result->currentDone = 1;
                        // Geometry changes the picture's extent, so the views are repainted at
                        // once.
                        result->redraw = job->Active(kBatchRotate) || job->Active(kBatchCrop) ||
                                         job->Active(kBatchResize);
                        result->undone &= ~kFlagCurrent;
                    }
                }
            }
        }
    }
    // After a cancel, the parts rendered from the input onwards are asked for again even if they
    // were finished, since they belong to the older request. A finished load is kept. After
    // StopPreview nothing is added.
    if (job->Pending() && !page->previewStopped.load())
        result->undone |= job->flags & (kFlagInput | kFlagCurrent | kFlagFinal);

    // The pictures to the page, then the thread's end.
    const HWND window = job->window;
    // The profile copy and the picture references are released before the page learns that the
    // thread has ended; the window handle was copied out first.
    job.reset();
    {
        std::lock_guard lock(page->renderLock);
        // One slot is enough, because OnTimer starts no render until the last result has been
        // fetched.
        page->mailbox = std::move(result);
    }
    // Raised before the thread count falls. Otherwise OnTimer could see both at 0 and start a
    // render that overwrites the result still in the mailbox.
    ++page->resultsWaiting;
    ::PostMessageW(window, kPreviewDoneMessage, 0, 0);
    page->renderThread = 0;
    --page->renderThreadCount;
    ++page->rendersEnded;
    page->completionSemaphore.Unlock();
    // The count is already lowered here, which is what WaitForRender relies on.
    if (page->cancelWaiting.load() && page->renderThreadCount.load() == 0)
        page->cancelSemaphore.Unlock();
    // Comes last and under the lock, so a waiter that sees threadsAlive at 0 knows that the thread
    // has done with the page.
    std::lock_guard lock(page->renderLock);
    --page->threadsAlive;
    page->renderEnded.notify_all();
    return 1;
}

// ---- the pictures on the user-interface thread -------------------------------------------------

LRESULT CBatchProcessMainPage::OnPreviewDone(WPARAM, LPARAM)
{
    // The result is moved out under the lock and applied outside it, so the lock is held just
    // briefly.
    std::unique_ptr<RenderResult> result;
    {
        std::lock_guard lock(renderLock);
        result = std::move(mailbox);
    }
    if (resultsWaiting.load() > 0)
        --resultsWaiting;
    if (result && !previewStopped.load())
        ApplyResult(*result);
    if (popupProgress && popupProgress->GetSafeHwnd() && renderThreadCount.load() == 0)
    {
        EnableWindow(TRUE);
        // While WaitForRender is waiting, the window stays up with its text.
        if (!cancelWaiting)
        {
            popupProgress->ShowWindow(SW_HIDE);
            popupShown = 0;
        }
    }
    return 0;
}

// Puts unfinished requests back first, then takes over the pictures in the order loaded, source
// mode, input, final and current, so later parts can build on the earlier ones.
void CBatchProcessMainPage::ApplyResult(RenderResult& r)
{
    if (r.undone & kFlagReload)
        reloadSource = 1;
    if (r.undone & kFlagInput)
        renderInput = 1;
    if (r.undone & kFlagCurrent)
        renderCurrent = 1;
    if (r.undone & kFlagFinal)
        renderFinal = 1;
    if (r.undone)
    {
        // Makes the leftover requests count as pending; MakeJob gives no job without this.
        renderPending = 1;
        if (fileList && fileList->GetFileCount() > 0)
            SetTimer(kTimerRender, kRenderPeriodMs, nullptr);
    }
    if (r.cleared)
    {
        ClearPreview();
        return;
    }
    if (!previewTabs)
        return;
    CEditDIBView* before = previewTabs->GetBeforeView();
    CEditDIBView* after = previewTabs->GetAfterView();
    if (r.loaded)
    {
        // The histogram belongs to the previous picture, even if the new one has the same size.
        histogram.reset();
        sourcePicture = r.source;
        sizeReference = r.sizeReference;
        decodedWidth = r.decodedWidth;
        decodedHeight = r.decodedHeight;
        fullWidth = r.fullWidth;
        fullHeight = r.fullHeight;
        previewTabs->SetBeforeImage(sizeReference);
        previewTabs->SetAfterImage(sizeReference);
        previewTabs->ApplyZoom(r.zoom, 100, FALSE);
        inputPicture = r.input;
        // Result and final start as copies of the input, so they hold the new picture even if
        // their own render has not finished.
        resultPicture = DuplicatePicture(inputPicture);
        finalPicture = DuplicatePicture(inputPicture);
        // Recorded so that OnViewChanged does not take this fitted zoom for a change and ask for
        // another render.
        previewZoomNum = r.zoom;
        previewZoomDen = 100;
        if (!inputPicture.IsNull())
            NoteFrameJournal(win32::Format(u"batch preview %d %d of %d %d", inputPicture->GetWidth(),
                                           inputPicture->GetHeight(), fullWidth, fullHeight));
        if (CTabFilterPageEx* exposure = GetPage(kBatchExposure))
            exposure->OnSourceImageChanged();
        channelMixerNeedsInput = 1;
        if (CTabFilterPageEx* lce = GetPage(kBatchLCE))
            lce->OnPreviewSourceChanged();
    }
    // The rendered pictures are not enlarged: at zoom 200 they are at 100 % and the view scales
    // them up.
    const int renderZoom = std::min(r.zoom, 100);
    before->SetRenderZoom(renderZoom, 100);
    after->SetRenderZoom(renderZoom, 100);
    // The views fall back on the source picture itself, with no rendered picture over it.
    if (r.sourceMode)
    {
        previewTabs->SetBeforeImage(sourcePicture);
        previewTabs->SetAfterImage(sourcePicture);
        SetViewsPicture(CDIBPtr(), CDIBPtr());
        sizeReference = sourcePicture;
        return;
    }
    // After a load this also covers a failed chain: r.input is then the fitted picture.
    if (r.inputDone || r.loaded)
    {
        inputPicture = r.input;
        SetViewsPicture(inputPicture, inputPicture);
    }
    if (r.finalDone)
    {
        finalPicture = r.final;
        if (CEditDIBView* shown = previewTabs->GetCurrentView())
            shown->SetImage(finalPicture, 0, 0, 0);
    }
    if (r.currentDone)
    {
        if (r.showInputBoth)
            SetViewsPicture(inputPicture, inputPicture);
        else if (r.toolRefresh)
        {
            // The page's tool is refreshed later from OnTimer, and a new request before that
            // cancels it.
            SetTimer(kTimerToolRefresh, kToolRefreshMs, nullptr);
            pageRefreshDue = 1;
        }
        else
        {
            resultPicture = r.result;
            SetViewsPicture(inputPicture, resultPicture);
        }
    }
    if (r.redraw)
    {
        before->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        after->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    else
    {
        before->Invalidate(FALSE);
        after->Invalidate(FALSE);
    }
    // Sent once per loaded picture, when the mixer page is open. If it is not, the flag stays set
    // until a result arrives with that page open. The message carries the address of the page's
    // own member.
    if (currentType == kBatchChannelMixer && channelMixerNeedsInput)
        if (CTabFilterPageEx* mixer = GetPage(kBatchChannelMixer))
        {
            mixer->SendMessage(kChannelMixerInputMessage, reinterpret_cast<WPARAM>(&inputPicture), 0);
            channelMixerNeedsInput = 0;
        }
    // The local contrast page shows the automatic values its filter found for this picture.
    if (r.currentDone && currentType == kBatchLCE && IsOperationActivated(kBatchLCE))
        if (CTabFilterPageEx* lce = GetPage(kBatchLCE))
            if (CBatchEngine* engine = context ? context->GetEngine() : nullptr)
                if (CBatchBaseFilter* filter = engine->GetFilter(kBatchLCE))
                    lce->OnPreviewData(filter->GetAutoSettings());
}

// Compares the view's zoom and scroll position with the last ones recorded and requests just the
// parts that the change makes stale.
void CBatchProcessMainPage::OnViewChanged()
{
    if (!initialised || !previewTabs)
        return;
    const int zoom = previewTabs->GetZoomPercent();
    POINT scroll{0, 0};
    if (CEditDIBView* shown = previewTabs->GetCurrentView())
        scroll = shown->GetScrollPosition();
    const bool zoomChanged = zoom != previewZoomNum || previewZoomDen != 100;
    const bool scrollChanged = scroll.x != previewScroll.x || scroll.y != previewScroll.y;
    if (!zoomChanged && !scrollChanged)
        return;
    previewScroll = scroll;
    if (zoomChanged)
    {
        previewZoomNum = zoom;
        previewZoomDen = 100;
        // The pictures shown were rendered for the old zoom, so they are removed until the new
        // ones arrive.
        SetViewsPicture(CDIBPtr(), CDIBPtr());
        if (CTabFilterPageEx* page = GetPage(currentType); page && page->UsesPreviewTool() && page->AllowsPreviewNavigation())
            page->DeactivateTool();
        // The -1 drops the part that the present display mode does not show.
        if (showFinal)
            RequestPreview(0, 1, -1, 1);
        else
            RequestPreview(0, 1, 1, -1);
        return;
    }
    CBatchEngine* engine = context ? context->GetEngine() : nullptr;
    // Scrolling alone matters for a filter that depends on the view, because the render may have
    // processed just the part that was visible. The input picture stays valid.
    if (CBatchBaseFilter* filter = engine ? engine->GetFilter(currentType) : nullptr; filter && filter->IsViewDependent())
        RequestPreview(0, 0, 1, -1);
}
