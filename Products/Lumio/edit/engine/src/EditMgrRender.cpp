// The edit engine's preview renderer: render requests that coalesce on
// timer 1, the timer dispatcher, the pass sequence (basic, then high
// quality), one pass through the selection mask, the progress callback that
// pumps messages, and the feathered-mask cache.
#include "Products/Lumio/edit/engine/EditMgr.h"

#include "EngineSupport.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/Scale.h"
#include "Common/imaging/effects/MaskBlur.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/LayerView.h"
#include "Products/Lumio/edit/view/ViewHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// RenderPreview's option bits.
constexpr UINT kRecordKey = 0x1, kReuseLevelOne = 0x2;
// The notification the host hears after a preview was shown.
constexpr int kNotifyPreviewShown = 3;


// Turns a visible rectangle whose right and bottom edges are inclusive into a half-open one inside
// the picture. In a picture 800 wide, left 100 and right 300 become 100 and 301, while a right
// edge of 800 stays 800. Left and top are clamped first because they are the lower bounds for
// right and bottom, so the result may be empty but never inverted. The picture must not be null.
RECT Clamped(RECT r, const CDIBPtr& picture)
{
    const LONG w = picture->GetWidth(), h = picture->GetHeight();
    r.left = std::clamp<LONG>(r.left, 0, w);
    r.top = std::clamp<LONG>(r.top, 0, h);
    r.right = std::clamp<LONG>(r.right + 1, r.left, w);
    r.bottom = std::clamp<LONG>(r.bottom + 1, r.top, h);
    return r;
}

// The part of the preview's input a pass renders. Rows across the whole
// width of a bottom-up picture are one block of its memory: they are taken
// as a view of it, not copied (the groups read their input, never write it).
CDIBPtr CropForPass(const CDIBPtr& picture, const RECT& r)
{
    const CDIB* whole = picture.GetSafeDIB();
    // A view can only stand in for a crop when the band is one unbroken run of bytes: full width,
    // a non-empty row range inside the picture, positive biHeight (bottom-up rows) and at least
    // one byte per pixel.
    if (whole && r.left == 0 && r.right == whole->GetWidth() && r.top >= 0 && r.bottom > r.top &&
        r.bottom <= whole->GetHeight() && whole->GetInfoHeader()->biHeight > 0 && whole->GetBitCount() >= 8)
    {
        CDIBFactoryLock factory;
        // Bottom-up memory starts with the lowest row, so the offset counts the rows below the
        // band. With a height of 100 and rows 20 to 60, it skips 40 strides and the view spans the
        // next 40 rows.
        const SIZE_T offset = SIZE_T(whole->GetHeight() - r.bottom) * whole->GetStride();
        CDIBPtr band = factory->CreateBandView(whole->GetWidth(), r.bottom - r.top, whole->GetBitCount(),
                                               whole->GetNumColors(), whole->GetPalette(),
                                               whole->GetPixelFormat() == PF_GREY16 ? TRUE : FALSE, picture, offset);
        if (!band.IsNull())
            return band;
    }
    // Reached for partial widths, top-down pictures and low bit depths, and also when the factory
    // could not make the view.
    return IP_CropDIB(picture, r, nullptr, nullptr, 0.0, 1.0);
}
} // namespace

// ---- timers ---------------------------------------------------------------------------------------

void CEditMgr::ArmTimer(UINT id, UINT periodMs)
{
    // Setting a timer with an id already in use on the same window replaces it and restarts its
    // period; the coalescing of requests rests on this. Without a window nothing is armed.
    if (HWND window = GetTimerWindow())
        SetTimer(window, id, periodMs, nullptr);
}

void CEditMgr::KillTimer(UINT id)
{
    // Looks at the stored window handle instead of calling GetTimerWindow, and checks that the
    // window still exists. The global qualifier is needed because this member hides the Win32
    // function of the same name.
    if (timerWindow && IsWindow(timerWindow))
        ::KillTimer(timerWindow, id);
}

// Arms a timer for work that must wait until no render is running. The abort flag makes the
// running render stop at its next progress callback; FilterImage leaves the timer ticking while it
// is busy, so the work starts on the first tick after the render has unwound.
void CEditMgr::ArmDeferred(UINT id, UINT periodMs, bool alwaysAbort)
{
    // The flag is consumed by the next OnRenderProgress call, whichever render makes it.
    if (alwaysAbort || rendering)
        abortRender = TRUE;
    ArmTimer(id, periodMs);
}

// Puts Apply ahead of the preview: the pending render tick is dropped, a running render is told to
// stop, and the apply timer retries each period until the engine is idle.
void CEditMgr::RequestApply()
{
    KillTimer(kTimerRender);
    cancelRequested = TRUE;
    ArmTimer(kTimerApply, timerPeriod);
}

// ---- requests -------------------------------------------------------------------------------------

std::u16string CEditMgr::ParameterString(BOOL mainView)
{
    // Without an active filter the result is the parameter text of a default record. The text is
    // one part of the render key, so a change in it makes the preview count as out of date.
    FilterRecord record;
    if (activeFilter)
        activeFilter->GetParameterString(&record, mainView);
    return record.parameters;
}

// Clears the rectangle before anything can fail, because callers here ignore the return value and
// go on to use the rectangle. A missing target or one without a window therefore yields an
// all-zero rectangle.
bool CEditMgr::VisibleRect(CLayerView* target, RECT* rect) const
{
    *rect = RECT{0, 0, 0, 0};
    return target && target->m_hWnd && target->GetVisibleImageRect(rect);
}

void CEditMgr::ShowOutline(BOOL on)
{
    // The pane's main view and the current view may be the same object; the comparison below then
    // finds the option already set on the second turn.
    for (CLayerView* v : {MainViewOfPane(), static_cast<CLayerView*>(view)})
    {
        if (!v)
            continue;
        ViewOptions options;
        v->GetViewOptions(&options);
        // Both sides are reduced to true or false first, so differing non-zero values do not count
        // as a change and cause a needless repaint.
        if ((options.showSelection != 0) != (on != FALSE))
        {
            options.showSelection = on ? 1 : 0;
            v->SetViewOptions(&options);
            if (v->m_hWnd)
                v->Invalidate(FALSE);
        }
    }
}

void CEditMgr::SetRenderSetting(int index, int value, BOOL mainView)
{
    // Valid indices are 0 to 3; others are ignored without requesting a render.
    if (index < 0 || index >= 4)
        return;
    renderSettings[index] = value;
    // Setting 3 going to zero forgets what was last rendered for both views, so the request below
    // is not answered from an old key.
    if (index == 3 && value == 0)
    {
        mainRenderKey.Reset();
        barRenderKey.Reset();
    }
    RequestRenderPass(mainView, TRUE, FALSE, FALSE);
}

// Asks for a fresh preview and updates the frame's Apply button. It returns FALSE when rendering
// is suspended or no filter is active; TRUE does not promise that a render was scheduled, since
// RequestRenderPass may find the preview current.
BOOL CEditMgr::RefreshPreview(BOOL resetCancel)
{
    // Set before the early return on purpose of order: RunPassSequence reads this flag between its
    // passes to skip the remaining ones and start over, so a refresh arriving through the message
    // pump is not lost.
    rerenderPending = TRUE;
    if (suspendRender || !activeFilter)
        return FALSE;
    if (view)
    {
        ViewOptions options;
        view->GetViewOptions(&options);
        if (options.showSelection)
        {
            // The outline is taken off while settings are changing and the timer brings it back.
            // Each further refresh that finds it showing hides it again.
            ShowOutline(FALSE);
            ArmTimer(kTimerOutline, kOutlineAfterRefreshMs);
        }
    }
    if (viewHost)
        viewHost->SelectViewTab();
    if (!previewDisabled)
        RequestRenderPass(TRUE, TRUE, FALSE, resetCancel);
    if (IFilterFrame* frame = GetFilterFrame(); frame && activeFilter && !activeFilter->IsApplyPending())
        frame->EnableApply(activeFilter->CanApply(0));
    return TRUE;
}

// Decides whether either view is out of date and, if so, schedules one pass sequence. TRUE means a
// render was scheduled. FALSE means none was needed or possible, though a blend of the existing
// result may have been scheduled instead.
BOOL CEditMgr::RequestRenderPass(BOOL main, BOOL bar, BOOL clearViews, BOOL resetCancel)
{
    if (!renderEnabled || !activeFilter)
        return FALSE;
    main = bar = TRUE; // both views are considered in the engine's mode
    if (resetCancel)
        cancelRequested = FALSE;
    const BOOL clip = (filterInfo.renderFlags & kRenderVisibleOnly) ? TRUE : FALSE;
    const BOOL scale = (filterInfo.renderFlags & kRenderScaleToZoom) ? TRUE : FALSE;
    // With resetCancel set, the key comparisons for both views are skipped, which forces a render
    // even if the parameters match the recorded ones. RunPassSequence depends on that when it
    // restarts.
    if (main && !resetCancel && !sourceImage.IsNull())
    {
        const std::u16string params = ParameterString(TRUE);
        RECT visible{};
        VisibleRect(view, &visible);
        CheckFeatherCache(view);
        if (!previewDisabled &&
            !mainRenderKey.NeedsRender(params, clip, scale, view ? view->GetZoomFactor() : 1.0, visible))
        {
            main = FALSE;
            // The recorded picture already matches, so a basic pass still running is working on
            // outdated settings. A high-quality pass is left to finish here.
            if (rendering && !hqPass)
                cancelRequested = TRUE;
        }
    }
    if (bar && barView && barView->m_hWnd && !resetCancel)
    {
        RECT visible{};
        VisibleRect(barView, &visible);
        if (!barRenderKey.NeedsRender(ParameterString(FALSE), clip, scale, barView->GetZoomFactor(), visible))
            bar = FALSE;
    }
    if (!barView)
        bar = FALSE;
    if (clearViews)
    {
        if (main && view)
            view->SetImage(CDIBPtr(), 0, 0, 0);
    }
    // The preview bar only counts as dirty while its window is visible; RunPassSequence skips it
    // otherwise.
    previewBarDirty = bar && barView && barView->m_hWnd && IsWindowVisible(barView->m_hWnd) ? TRUE : FALSE;
    if (main || bar)
    {
        mainViewDirty = main;
        // Stops a render in progress so the new one can begin, and clears a leftover request when
        // nothing is rendering; otherwise RunPassSequence would return before the main view's
        // pass.
        cancelRequested = rendering;
        // Restarting the timer merges a burst of requests: five calls within one period lead to a
        // single tick, one period after the last call.
        KillTimer(kTimerRender);
        ArmTimer(kTimerRender, timerPeriod);
        return TRUE;
    }
    // Here the filter's own result is still current and only the way it is blended has changed.
    // The blend timer can reuse the cached output instead of running the filter again.
    if (maskSettings.HasChanged())
    {
        if (rendering)
            cancelRequested = TRUE;
        KillTimer(kTimerBlend);
        ArmTimer(kTimerBlend, timerPeriod);
    }
    return FALSE;
}

void CEditMgr::RequestRenderIfNotMainView(BOOL mainView, BOOL barView)
{
    if (previewDisabled || !pane)
        return;
    // Asks for a render only while another view than the main one is in front, and has the old
    // image cleared first.
    if (pane->GetCurrentView() != pane->GetMainView())
        RequestRenderPass(mainView, barView, TRUE, FALSE);
}

// ---- the dispatcher -------------------------------------------------------------------------------

void CEditMgr::FilterImage(UINT timerId)
{
    // Timer ticks can arrive through PumpMessages in the middle of a render, so this method can be
    // entered while RenderPreview is still on the stack. The cases that render or apply must not
    // start then.
    const BOOL busy = rendering;
    switch (timerId)
    {
    case kTimerRender:
        if (previewDisabled || (filterInfo.renderFlags & kRenderNoPreview))
        {
            KillTimer(kTimerRender);
            return;
        }
        if (busy)
        {
            // The timer is deliberately not killed here: it keeps ticking, and the first tick
            // after the cancelled render has returned starts the new sequence.
            cancelRequested = TRUE;
            return;
        }
        if (pumping && inFilterImage)
        {
            // A tick inside the pump between two passes: again once the sequence is done.
            ArmTimer(kTimerRender, timerPeriod);
            return;
        }
        RunPassSequence();
        return;
    case kTimerApply:
        if (busy)
        {
            // As with the render timer, the tick is repeated until the render has stopped; only
            // then is the timer killed and the edit applied.
            cancelRequested = TRUE;
            return;
        }
        KillTimer(kTimerApply);
        if (developPage)
        {
            // Develop mode's Apply saves what was developed.
            SaveDevelopedImage();
            if (activeFilter)
                RefreshPreview(FALSE);
            return;
        }
        ApplyFilter(FALSE);
        return;
    case kTimerBlend:
        if (busy)
        {
            cancelRequested = TRUE;
            return;
        }
        KillTimer(kTimerBlend);
        if ((filterInfo.infoFlags & kInfoPreviewBar) && barView && barView->m_hWnd && IsWindowVisible(barView->m_hWnd))
        {
            // The bar's render reports progress to the host only if the filter asks for it. The
            // flag is shared by all renders, so it is put back to TRUE straight afterwards.
            reportProgress = (filterInfo.infoFlags & kInfoBarProgress) ? TRUE : FALSE;
            RenderPreview(barView, TRUE, TRUE, kRecordKey);
            reportProgress = TRUE;
        }
        // Tries to blend from the cached output. RenderPreview itself runs the filter if the cache
        // does not fit, and a failure there leads to a full refresh.
        if (!RenderPreview(GetPreviewTarget(), TRUE, TRUE, kReuseLevelOne))
            RefreshPreview(FALSE);
        return;
    case kTimerGeometry: TakeGeometryResult(); return;
    case kTimerOutline:
        KillTimer(kTimerOutline);
        ShowOutline(TRUE);
        return;
    default:
        if (busy)
            return; // deferred: the timer fires again after its period
        KillTimer(timerId);
        // The timer was killed just before, so each deferred action runs once per arming, even if
        // it pumps messages itself.
        RunDeferred(timerId);
        return;
    }
}

void CEditMgr::RunDeferred(UINT id)
{
    switch (id)
    {
    case kTimerClose:
        CloseFilter();
        if (reopenEffects)
        {
            // Cleared before the group is shown, so the reopening happens once and a new request
            // made meanwhile is kept.
            reopenEffects = FALSE;
            ShowFilterGroup(u"EFFECTS", -1, 0, FALSE);
        }
        return;
    case kTimerShowNext:
        if (host)
            host->ShowNextPicture();
        return;
    case kTimerShowPrevious:
        if (host)
            host->ShowPreviousPicture();
        return;
    case kTimerShowImageAt:
        if (host)
            host->ShowPicture(pendingImageIndex);
        return;
    case kTimerOpenImage:
        if (host)
            host->GoToPosition(pendingOpenArg);
        return;
    case kTimerSaveDeveloped: SaveDevelopedImage(); return;
    case kTimerSendDevelopSettings: SendDevelopSettingsToHost(); return;
    case kTimerDeferredCommand: RunHostDeferredCommand(); return;
    case kTimerOpenSelections: OpenSelections(); return;
    case kTimerOpenGroup:
    {
        // The request is copied and reset before it is carried out. A request that arrives while
        // the group is being shown then stays in the field instead of being wiped afterwards.
        const GroupState requested = requestedGroup;
        requestedGroup = GroupState{u"", -1, 0};
        if (!requested.name.empty())
            ShowFilterGroup(requested.name.c_str(), requested.page, requested.flag, FALSE);
        return;
    }
    case kTimerNotify8:
        if (host)
            host->EditorNotify(8, 0);
        return;
    default:
        // Consecutive timer ids map to consecutive notification codes: the id two above
        // kTimerNotify4 sends 6, and the id one above kTimerNotify10 sends 11.
        if (id >= kTimerNotify4 && id <= kTimerNotify7 && host)
            host->EditorNotify(4 + int(id - kTimerNotify4), 0);
        else if (id >= kTimerNotify10 && id <= kTimerNotify12 && host)
            host->EditorNotify(10 + int(id - kTimerNotify10), 0);
        return;
    }
}

// ---- the pass sequence ----------------------------------------------------------------------------

void CEditMgr::RunPassSequence()
{
    // Marks the whole sequence, including the gaps between passes when rendering is FALSE.
    // FilterImage uses it to postpone render ticks arriving in those gaps, so every exit has to
    // clear it.
    inFilterImage = TRUE;
    KillTimer(kTimerRender);
    if (!activeFilter)
    {
        inFilterImage = FALSE;
        return;
    }
    // Kept only for comparison. Messages pumped during or between passes can close or replace the
    // filter, so this pointer must not be dereferenced later.
    IFilterBase* const filter = activeFilter;
    if ((filterInfo.infoFlags & kInfoPreviewBar) && previewBarDirty && barView)
    {
        reportProgress = (filterInfo.infoFlags & kInfoBarProgress) ? TRUE : FALSE;
        RenderPreview(barView, TRUE, TRUE, kRecordKey);
        reportProgress = TRUE;
    }
    // Leaves before BeginProgress, which keeps the host's begin and end calls paired.
    if (cancelRequested || !mainViewDirty)
    {
        inFilterImage = FALSE;
        return;
    }
    if (host)
        host->BeginProgress(FALSE, nullptr);
    const bool twoPass = (filterInfo.renderFlags & kRenderTwoPass) != 0;
    // Reduced-size drafts are not used with a blend, the same condition RenderPreview applies.
    const bool adaptive = (filterInfo.renderFlags & kRenderAdaptive) && !maskSettings.HasBlend();
    const bool demosaic = (filterInfo.renderFlags & kRenderDemosaic) != 0;
    if (!twoPass && !adaptive)
    {
        // A filter that needs neither two passes nor drafts is rendered once, directly in high
        // quality.
        RenderPreview(GetPreviewTarget(), TRUE, TRUE, kRecordKey);
    }
    else if (pumping)
        ArmTimer(kTimerRender, timerPeriod);
    else
    {
        DeltaTimer scope(u"CEditMgr::FilterImage");
        // Cleared here so that a TRUE seen further down means a refresh was requested while this
        // sequence was running.
        rerenderPending = FALSE;
        const BOOL basic = RenderPreview(GetPreviewTarget(), TRUE, FALSE, kRecordKey);
        // The filter is read again because the basic pass may have pumped messages and lost it.
        const int status = activeFilter ? activeFilter->GetRenderMode() : kRenderStatusNoPage;
        bool pumpBefore = false;
        bool ended = false;
        if (basic || status == kRenderStatusProduced || status == kRenderStatusNone)
        {
            pumpBefore = status != kRenderStatusNone;
            // A two-pass filter always wants the second pass. An adaptive one wants it only if the
            // draft was reduced: at level 1 the basic pass already had the full size for this
            // zoom.
            if ((twoPass || (adaptive && draftStats.level > 1)) && !rerenderPending)
            {
                if (pumpBefore)
                {
                    // Lets waiting input in before the slow pass. A changed setting sets
                    // rerenderPending and an Apply sets cancelRequested, and either one skips the
                    // pass below.
                    PumpMessages();
                    if (activeFilter != filter)
                        ended = true; // the group was closed meanwhile: touch it no more
                }
                if (!ended && !cancelRequested && !rerenderPending)
                {
                    // While this is set, OnRenderProgress pumps without the initial grace time.
                    // Options of 0 leave the key recorded by the basic pass in place.
                    hqPass = TRUE;
                    RenderPreview(GetPreviewTarget(), TRUE, TRUE, 0);
                    pumpBefore = status != kRenderStatusNone;
                }
            }
            hqPass = FALSE;
        }
        if (!ended && demosaic && (status == kRenderStatusProduced || status == kRenderStatusNone))
        {
            if (!rerenderPending && pumpBefore)
            {
                PumpMessages();
                ended = activeFilter != filter;
            }
            if (!ended && !cancelRequested && !rerenderPending)
            {
                if (host)
                    host->ReportProgress(0, 0);
                // The demosaic pass runs without progress reports. All three flags are engine-wide
                // and are restored right after the call, as later renders read them.
                reportProgress = FALSE;
                demosaicPass = 1;
                hqPass = TRUE;
                RenderPreview(GetPreviewTarget(), TRUE, TRUE, 0);
                demosaicPass = 0;
                reportProgress = TRUE;
                hqPass = FALSE;
            }
        }
        // Starts over with resetCancel set, so the new request is not dropped because the key
        // recorded by the interrupted sequence happens to match.
        if (!ended && rerenderPending)
            RefreshPreview(TRUE);
    }
    if (host)
        host->EndProgress(FALSE);
    inFilterImage = FALSE;
}

// ---- one pass -------------------------------------------------------------------------------------

BOOL CEditMgr::RenderPreview(CLayerView* target, BOOL clipToView, BOOL finalQuality, UINT options)
{
    // Nothing has been changed yet at this point, so a FALSE from here needs no cleanup.
    if (suspendRender || !target || !activeFilter || sourceImage.IsNull())
        return FALSE;
    bool hidOutline = false;
    if (view)
    {
        ViewOptions viewOptions;
        view->GetViewOptions(&viewOptions);
        if (viewOptions.showSelection)
        {
            ShowOutline(FALSE);
            hidOutline = true;
        }
    }
    // From here to the end there is no early return: failures fall through, so that rendering is
    // cleared, the selection restored and the outline timer armed.
    rendering = TRUE;
    cancelRequested = FALSE;
    if (target->m_hWnd)
        CheckFeatherCache(target);

    // The selection for this pass.
    const bool respects = !(filterInfo.infoFlags & kInfoIgnoresSelection);
    CDIBPtr asideMask;
    // When the selection is not to be used, it is moved out of the member for the length of the
    // pass. The code below then sees no selection and needs no separate test.
    if (!selectionMask.IsNull() && (!maskSettings.current.useSelection || !respects))
    {
        asideMask = selectionMask;
        selectionMask = CDIBPtr();
    }
    // Blending needs a mask. Without a selection, one that is fully set is made later, once the
    // output's size is known.
    const bool makeFullMask = respects && selectionMask.IsNull() && maskSettings.HasBlend();

    int zoomNum = 1, zoomDen = 1;
    target->GetZoom(&zoomNum, &zoomDen);
    const double zoom = double(zoomNum) / double(zoomDen);
    const bool cropInput = !(filterInfo.renderFlags & kRenderWholeInput);
    const bool useVisible = (filterInfo.renderFlags & kRenderVisibleOnly) && clipToView;
    const bool scaleToZoom = (filterInfo.renderFlags & kRenderScaleToZoom) && clipToView;
    const BOOL allowConvert = (filterInfo.renderFlags & kRenderDeep) ? FALSE : TRUE;
    const bool adaptive = (filterInfo.renderFlags & kRenderAdaptive) && !finalQuality && !maskSettings.HasBlend() &&
                          selectionMask.IsNull();
    // Draft timings measured at one zoom say nothing about another, so they start afresh.
    if (draftStats.ZoomChanged(zoomNum, zoomDen))
        draftStats.Reset();
    RECT rect{};
    if (clipToView && target->m_hWnd)
        target->GetVisibleImageRect(&rect);

    CDIBPtr input, reference, mask;
    bool inputUnscaled = true, wasCropped = false;
    if (zoom < 1.0 && scaleToZoom)
    {
        const int level = adaptive ? std::max(1, draftStats.level) : 1;
        // The filter gets a picture at display size, reduced further by the draft level. A source
        // 4000 wide at zoom 1/4 gives 1000, and at level 2 gives 500. The lower bound of 1 keeps
        // thin pictures from vanishing.
        const int w = std::max(1, MulDiv(sourceImage->GetWidth(), zoomNum, zoomDen) / level);
        const int h = std::max(1, MulDiv(sourceImage->GetHeight(), zoomNum, zoomDen) / level);
        input = scaledImageFactory ? scaledImageFactory->GetScaledImage(w, h, allowConvert) : CDIBPtr();
        reference = input;
        // The mask is brought to the same size as the input, so one rectangle crops both alike.
        if (!selectionMask.IsNull())
            mask = IP_ResampleDIB(selectionMask, w, h, /*mode=*/0, nullptr, nullptr);
        const double fx = double(w) / sourceImage->GetWidth(), fy = double(h) / sourceImage->GetHeight();
        // Moves the visible rectangle into the scaled picture, rounding outwards so partly visible
        // pixels are included. At a factor of 0.125, left 101 becomes 12 and right 901 becomes
        // 113.
        rect = RECT{LONG(rect.left * fx), LONG(rect.top * fy), LONG(std::ceil(rect.right * fx)),
                    LONG(std::ceil(rect.bottom * fy))};
        inputUnscaled = false;
        wasCropped = useVisible;
    }
    else
    {
        input = GetWorkingImage(allowConvert);
        reference = input;
        mask = selectionMask;
    }
    BOOL result = FALSE;
    CDIBPtr output;
    bool coversWidth = true, coversHeight = true;
    if (!input.IsNull())
    {
        rect = Clamped(rect, input);
        // One pixel of tolerance: in an input 800 wide, a rectangle of 799 still counts as
        // covering the width.
        coversWidth = input->GetWidth() - 1 <= rect.right - rect.left;
        coversHeight = input->GetHeight() - 1 <= rect.bottom - rect.top;
        bool failed = false;
        if (useVisible)
        {
            if (cropInput && (rect.right - rect.left < input->GetWidth() || rect.bottom - rect.top < input->GetHeight()))
            {
                input = CropForPass(input, rect);
                reference = input;
                failed = input.IsNull();
                // Cropped by the same rectangle as the input; otherwise the selection would be
                // shifted against the picture.
                if (!mask.IsNull() && !failed)
                    mask = CropForPass(mask, rect);
            }
        }
        else
        {
            rect = RECT{0, 0, input->GetWidth(), input->GetHeight()};
            coversWidth = coversHeight = true;
        }
        if (!failed)
        {
            // Above 100% the view does the enlarging, so the filter is told 1:1.
            const int scaleNum = zoom > 1.0 ? 1 : zoomNum, scaleDen = zoom > 1.0 ? 1 : zoomDen;
            // OnRenderProgress measures its grace time and pump interval from this restart, so
            // lastPumpMs has to go back to zero with it.
            stopwatch.Restart();
            stopwatch.StartLap();
            lastPumpMs = 0;
            activeFilter->SetPageImage(reference);
            RenderOptions renderOptions{.isPreview = 1, .renderOption = renderOption, .demosaicPass = demosaicPass,
                                        .quality = finalQuality ? kQualityHigh : kQualityBasic};
            IFilterBase* const filter = activeFilter;
            // The cached output is taken only if it has the input's size. After a different crop
            // or zoom the sizes usually differ and the filter runs again.
            if ((options & kReuseLevelOne) && !cachedLevelOneOutput.IsNull() &&
                cachedLevelOneOutput->GetWidth() == input->GetWidth() &&
                cachedLevelOneOutput->GetHeight() == input->GetHeight())
            {
                output = cachedLevelOneOutput;
                result = TRUE;
            }
            else
            {
                // A cropped input is rendered whole, since its origin has already moved to the
                // rectangle's corner. A filter that needs the whole input gets the rectangle
                // itself.
                const RECT renderRect = cropInput && useVisible ? RECT{0, 0, input->GetWidth(), input->GetHeight()} : rect;
                result = filter->RenderFilteredImage(input, &output, renderRect, scaleNum, scaleDen, &ProgressThunk, this,
                                                     renderOptions);
                if (result && !output.IsNull() && respects && draftStats.level == 1)
                    cachedLevelOneOutput = output;
            }
            const int elapsed = stopwatch.TotalMilliseconds();
            // The progress callback pumps messages, so the filter may be gone even though the
            // render succeeded; its output is then discarded.
            if (!result || output.IsNull() || activeFilter != filter)
            {
                result = FALSE;
                if (adaptive)
                    draftStats.Update(elapsed, zoomNum, zoomDen, TRUE);
                cancelRequested = FALSE;
            }
            else
            {
                if (adaptive && draftStats.level == 1)
                    draftStats.Update(elapsed, zoomNum, zoomDen, FALSE);
                // Output size relative to input size, for filters that change the dimensions. An
                // input 800 wide with an output of 600 gives 0.75.
                const double sx = double(output->GetWidth()) / input->GetWidth();
                const double sy = double(output->GetHeight()) / input->GetHeight();
                if ((options & kRecordKey) && !(filterInfo.renderFlags & kRenderNeverRecord))
                {
                    RECT visible{};
                    VisibleRect(target, &visible);
                    RenderKey& key = target == barView ? barRenderKey : mainRenderKey;
                    // Records what this picture was made from, for the comparison in
                    // RequestRenderPass. The bar has its own key and its own parameter text.
                    key.Store(ParameterString(target != barView), useVisible, scaleToZoom, zoom, visible,
                              inputUnscaled && coversWidth && coversHeight ? TRUE : FALSE, wasCropped);
                }
                CDIBPtr fullMask;
                if (makeFullMask)
                {
                    fullMask = editengine::AllSetMask(output->GetWidth(), output->GetHeight());
                    mask = fullMask;
                }
                // Null for a target of another view class. The image calls below are then skipped,
                // but the host is still notified.
                auto* editView = dynamic_cast<CEditDIBView*>(target);
                // Under a tool on the main view only a render of the picture's
                // own frame is shown (the tool works in its coordinates; a
                // crop's smaller result would misplace it).
                const bool onMain = pane && editView == pane->GetMainView();
                if (onMain && (output->GetWidth() != input->GetWidth() || output->GetHeight() != input->GetHeight()))
                    editView = nullptr;
                if (onMain && editView)
                    previewOnMainView = true;
                if (mask.IsNull())
                {
                    const int level = adaptive ? draftStats.level : 1;
                    if (editView && !IsGroupKind(kGroupSelections))
                    {
                        // A draft is smaller by its level, so the zoom's denominator grows by the
                        // same factor: 1/4 at level 2 is shown as 1/8.
                        editView->SetRenderZoom(scaleNum, scaleDen * level);
                        editView->SetImageScale(sx, sy);
                    }
                    CDIBPtr shown = output;
                    if (output == cachedLevelOneOutput)
                    {
                        CDIBFactoryLock factory;
                        // The view gets its own copy, so the cached output stays a separate
                        // picture for later blends.
                        shown = factory->DuplicateDIB(output);
                    }
                    if (editView)
                        editView->SetImage(shown, coversWidth, coversHeight, inputUnscaled);
                    if (host)
                        host->EditorNotify(kNotifyPreviewShown, 0);
                }
                else
                {
                    bool show = true;
                    CDIBPtr through = mask;
                    if (maskFollowsGeometry && (filterInfo.renderFlags & kRenderGeometric))
                    {
                        CDIBPtr turned;
                        // The selection is sent through the same filter, so that it turns or bends
                        // exactly as the picture did.
                        activeFilter->SetPageImage(mask);
                        RenderOptions maskOptions{.isPreview = 1, .quality = finalQuality ? 1 : 0};
                        if (!activeFilter->RenderFilteredImage(mask, &turned, rect, scaleNum, scaleDen, &ProgressThunk,
                                                               this, maskOptions) ||
                            turned.IsNull())
                        {
                            cancelRequested = FALSE;
                            show = false;
                        }
                        else
                        {
                            through = turned;
                            CDIBFactoryLock factory;
                            // The unfiltered input no longer lines up with the transformed output,
                            // so a zero-filled picture of the output's size takes its place as the
                            // background.
                            input = factory->GetDIB(output->GetWidth(), output->GetHeight(), output->GetBitCount(), 0,
                                                    nullptr, nullptr, FALSE);
                            if (!input.IsNull())
                                std::memset(input->GetBits(), 0, input->GetImageSize());
                        }
                    }
                    else if (!makeFullMask && maskSettings.current.useSelection &&
                             maskSettings.current.featherRadius > 0)
                    {
                        // CheckFeatherCache has already dropped a mask made for another view or
                        // size at the start of the pass for targets with a window; only a missing
                        // cache or a changed radius is left to handle.
                        if (!featherCache || featherCache->GetRadius() != maskSettings.current.featherRadius)
                        {
                            if (!BuildFeatheredMask(mask, zoom))
                                show = false;
                        }
                        if (show && featherCache && !featherCache->GetMask().IsNull())
                            through = featherCache->GetMask();
                    }
                    if (show)
                    {
                        PasteParams paste{.mode = maskSettings.current.blendMode,
                                          .opacity = maskSettings.current.opacity};
                        // Lays the filtered output over the unfiltered input through the mask,
                        // with the chosen blend mode and opacity. It makes a new picture, so the
                        // cached output can be blended again with other settings.
                        const CDIBPtr blended = IP_PasteDIBCopy(input, CDIBPtr(), output, through, paste, nullptr, nullptr);
                        maskSettings.Commit();
                        if (!blended.IsNull() && editView)
                        {
                            editView->SetRenderZoom(scaleNum, scaleDen);
                            editView->SetImageScale(sx, sy);
                            editView->SetImage(blended, coversWidth, coversHeight, inputUnscaled);
                        }
                        if (host)
                            host->EditorNotify(kNotifyPreviewShown, 0);
                    }
                }
            }
        }
    }
    // Gives back the selection that was set aside, on success and failure alike.
    if (!asideMask.IsNull())
        selectionMask = asideMask;
    rendering = FALSE;
    if (hidOutline)
        ArmTimer(kTimerOutline, kOutlineAfterPassMs);
    return result;
}

// ---- progress and the pump ------------------------------------------------------------------------

int CEditMgr::ProgressThunk(void* engine, int done, int total)
{
    // The callback's user pointer is the engine that RenderPreview or BuildFeatheredMask passed
    // in. A result of 1 lets the work continue and 0 stops it.
    return static_cast<CEditMgr*>(engine)->OnRenderProgress(done, total) ? 1 : 0;
}

BOOL CEditMgr::OnRenderProgress(int done, int total)
{
    // An abort works once: it is cleared as it is obeyed, so the next render is not stopped by it
    // too.
    if (abortRender)
    {
        abortRender = FALSE;
        return FALSE;
    }
    const int elapsed = stopwatch.TotalMilliseconds();
    // Short renders finish without pumping, and longer ones pump only when more than
    // kPumpIntervalMs has passed since the last time. A cancel request is still honoured on the
    // calls in between.
    if ((elapsed < kProgressGraceMs && !hqPass) || elapsed - lastPumpMs <= kPumpIntervalMs)
        return !cancelRequested;
    lastPumpMs = elapsed;
    if (reportProgress && host && !host->ReportProgress(done, total))
        cancelRequested = TRUE;
    if (!cancelRequested)
        PumpMessages();
    // Read again after the pump, because a dispatched timer or input message may just have asked
    // for a cancel.
    return !cancelRequested;
}

void CEditMgr::PumpMessages()
{
    // Tells code reached through a dispatched message that it is running inside the pump.
    // FilterImage and RunPassSequence then postpone a new sequence instead of nesting it.
    pumping = TRUE;
    MSG msg{};
    CWinApp* app = AfxGetApp();
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            // The program is ending: the render stops, and the outer loop still sees the quit.
            cancelRequested = TRUE;
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!app || !app->PreTranslateMessage(&msg))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (app)
    {
        // The outer message loop does not get to its idle work while a render holds the thread, so
        // the first two idle steps are run here.
        app->OnIdle(0);
        app->OnIdle(1);
    }
    pumping = FALSE;
}

// ---- the feathered mask ---------------------------------------------------------------------------

void CEditMgr::CheckFeatherCache(CLayerView* target)
{
    if (!featherCache)
        return;
    RECT visible{};
    VisibleRect(target, &visible);
    const CDIBPtr cached = featherCache->GetMask();
    // The main view's last recorded render stands for the view the mask was made for: the same
    // visible rectangle and the same zoom are required.
    const bool sameView = mainRenderKey.valid && std::memcmp(&mainRenderKey.rect, &visible, sizeof visible) == 0 &&
                          target && mainRenderKey.zoom == target->GetZoomFactor();
    // A cached mask may cover either the whole source picture or just the visible part, so both
    // sizes are accepted.
    const bool sameSize = !cached.IsNull() && !sourceImage.IsNull() &&
                          ((cached->GetWidth() == sourceImage->GetWidth() && cached->GetHeight() == sourceImage->GetHeight()) ||
                           (cached->GetWidth() == visible.right - visible.left &&
                            cached->GetHeight() == visible.bottom - visible.top));
    if (!sameView || featherCache->GetRadius() != maskSettings.current.featherRadius || !sameSize)
        featherCache.reset();
}

BOOL CEditMgr::BuildFeatheredMask(const CDIBPtr& mask, double zoom)
{
    // The radius is given in full-size pixels and shrinks with the zoom: 10 at 0.25 becomes 2, and
    // 3 at 0.25 becomes 0, which the next branch handles without a blur.
    const int radius = zoom < 1.0 ? int(maskSettings.current.featherRadius * zoom) : maskSettings.current.featherRadius;
    if (radius <= 0)
    {
        featherCache = std::make_unique<FeatherCache>(mask);
        // The cache stores the radius from the settings, not the scaled one, because that is what
        // later lookups compare with. Storing the scaled value would rebuild the mask on every
        // pass.
        featherCache->SetRadius(maskSettings.current.featherRadius);
        return TRUE;
    }
    CMaskBlur blur;
    CMaskBlurParams params;
    params.radius = radius;
    // The blur shares the render's progress callback, so it keeps the program responsive and can
    // be cancelled. A null result leaves the existing cache untouched, and the caller then shows
    // nothing.
    params.progress = &ProgressThunk;
    params.progressData = this;
    const CDIBPtr blurred = blur.Run(mask, params);
    if (blurred.IsNull())
        return FALSE;
    featherCache = std::make_unique<FeatherCache>(blurred);
    featherCache->SetRadius(maskSettings.current.featherRadius);
    return TRUE;
}
