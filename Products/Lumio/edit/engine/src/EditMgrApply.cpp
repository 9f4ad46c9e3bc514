// The edit engine's panel visits: opening a group by name, applying it to
// the whole picture through the selection, and the ends of a visit (cancel,
// leave, close, the develop hand-over).
#include "Products/Lumio/edit/engine/EditMgr.h"

#include "EngineSupport.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/effects/MaskBlur.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/LayerView.h"
#include "Products/Lumio/edit/view/ViewHost.h"
#include "Products/Lumio/edit/view/SelectionMask.h"

#include <cstring>

namespace
{
// The text of the feathering's progress.
constexpr UINT kTextFeathering = 26089;

} // namespace

// ---- opening a group ------------------------------------------------------------------------------

void CEditMgr::ShowFilterGroup(const WCHAR* name, int page, int pageFlag, BOOL hideFrame)
{
    // Opening runs in a fixed order: the previous visit is ended, the group is created and wired
    // up, then its own name becomes the caption and the host enters edit mode.
    draftStats.Reset();
    if (pane && pane->m_hWnd)
        pane->ShowToolStrip(FALSE);
    // The previous visit goes first because there is a single activeFilter and a single
    // filterInfo; CloseFilter empties both, so closing after the creation would wipe what the new
    // group has just filled in.
    CloseFilterAndRestoreViews(TRUE);
    // Without a working picture the call stops here, with the previous visit already ended. A set
    // hideFrame lets a group open even then.
    if (GetWorkingImage(FALSE).IsNull() && !hideFrame)
        return;
    const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    CreateAndDisplayFilter(name, page, pageFlag, hideFrame);
    if (activeFilter)
    {
        // The caption is the name the group reports in its parameters, not the lookup name passed
        // in, which is a key such as CROP.
        FilterRecord record;
        activeFilter->GetParameters(&record, FALSE);
        caption = record.name;
        // The host shows the group's live preview, or the main view for a
        // group that paints into it.
        if (viewHost)
            viewHost->EnterEditMode(caption.c_str(), activeFilter->UsesOwnUndo());
        activeFilter->SetPageFlag(pageFlag);
    }
    SetCursor(before);
}

// Creates the group, or takes back the kept develop group, and wires it up. The order matters:
// host and pixel format are set before GetFilterInfo is asked, and filterInfo must be filled
// before AttachToFrame, which reads its flags to lay out the frame.
void CEditMgr::CreateAndDisplayFilter(const WCHAR* name, int page, int pageFlag, BOOL hideFrame)
{
    DeltaTimer scope(u"CEditMgr::CreateAndDisplayFilter");
    const std::u16string group = name ? name : u"";
    IFilterBase* dialog = nullptr;
    if (group == u"DEVELOP" && cachedDevelopFilter)
    {
        // CloseFilter hides the develop group and moves it into cachedDevelopFilter instead of
        // destroying it. Moving it back leaves the cache empty, so the group has one owner at a
        // time.
        activeFilterOwned = std::move(cachedDevelopFilter);
        dialog = activeFilterOwned.get();
        dialog->ShowGroup();
    }
    else
    {
        dialog = CreateFilterGroup(name, page);
        activeFilterOwned.reset(dialog);
    }
    if (!dialog)
        return;
    activeFilter = dialog;
    // A group with its own undo paints into the picture as it goes. The picture is kept here,
    // before the first stroke, because CancelFilter puts lastResult back to undo the visit.
    if (dialog->UsesOwnUndo())
        lastResult = pane && pane->m_hWnd ? pane->GetMainView()->GetImage() : sourceImage;
    dialog->host = this;
    dialog->SetPixelFormat(pixelFormat);
    filterInfo = FilterInfo();
    dialog->GetFilterInfo(&filterInfo, this);
    AttachToFrame(dialog);
    if (page != -1)
    {
        // A page of -1 leaves the group's page alone. Another page is honoured when pageFlag or
        // pendingGroup.flag is set, otherwise the first page opens: page 3 with both flags 0
        // selects page 0, page 3 with pageFlag 1 selects page 3.
        if (!pageFlag && !pendingGroup.flag)
            page = 0;
        dialog->SelectPage(page);
    }
    previewBarShown = (filterInfo.infoFlags & kInfoPreviewBar) ? 1 : 0;
    if (!previewBarShown && host)
        host->ShowPreviewBar(FALSE);
    (void)hideFrame;
    // An initial action takes precedence over the crop tool: a CROP group opened with
    // initialAction set runs StartInitialAction and does not start the tool here.
    if (initialAction)
    {
        dialog->StartInitialAction();
        if (!initialActionKeep && host)
            host->ShowPreviewBar(FALSE);
    }
    else if (group == u"CROP")
        dialog->StartCropTool();
    // The healing brush paints with the viewer's repair tool from the start.
    if (group == u"HEALING_BRUSH" && host)
        host->SelectTool(kHealingBrushTool, 0, 0);
}

// ---- apply ----------------------------------------------------------------------------------------

void CEditMgr::ApplyFilter(BOOL stayOpen)
{
    // Counted before the history is emptied, because the count decides further down whether a
    // group that reports nothing to apply still has strokes to keep.
    const int strokes = undoHistory.GetUndoCount();
    undoHistory.ClearAll();
    hostUndoDepth = 0;
    if (host)
        host->SelectTool(0, 0, 0);
    if (!activeFilter)
        return;
    // Emptied for the other kinds of group so that the end of this method reopens a group after a
    // selection visit and not after an ordinary apply.
    if (!IsGroupKind(kGroupSelections))
        pendingGroup = GroupState{u"", 0, 0};
    activeFilter->StoreLastUsedPreset();
    activeFilter->FinishInteraction();
    // A group with nothing to apply and no strokes is closed as a cancel, without CancelChanges.
    // With 3 strokes counted the apply goes on whatever CanApply says.
    if (!activeFilter->CanApply(stayOpen) && strokes == 0)
    {
        CancelFilter(FALSE);
        return;
    }
    CDIBFactoryLock factory;
    // The visit can end or change while the render reports progress. This copy is compared with
    // activeFilter afterwards, and a difference means the result belongs to a visit that is over.
    IFilterBase* const filter = activeFilter;
    FilterRecord record;
    filter->GetParameters(&record, TRUE);
    const std::u16string description = record.name;
    CDIBPtr result;
    if (filter->UsesOwnUndo())
        result = sourceImage; // the strokes are painted already
    else
    {
        if (host)
            host->BeginProgress((filterInfo.infoFlags & kInfoStatusProgress) ? FALSE : TRUE, description.c_str());
        filter->SetPageImage(sourceImage);
        // A null source gives an empty rectangle, which is harmless because the null test below
        // comes before the render call.
        const RECT whole{0, 0, sourceImage.IsNull() ? 0 : sourceImage->GetWidth(),
                         sourceImage.IsNull() ? 0 : sourceImage->GetHeight()};
        const RenderOptions options{.quality = kQualityApply};
        stopwatch.Restart();
        lastPumpMs = 0;
        // RequestApply cancelled the preview it found; the apply itself is not to be cancelled by that.
        cancelRequested = FALSE;
        BOOL ok = !sourceImage.IsNull() &&
                  filter->RenderFilteredImage(sourceImage, &result, whole, 1, 1, &ProgressThunk, this, options) &&
                  !result.IsNull();
        if (ok && !selectionMask.IsNull() && (filterInfo.renderFlags & kRenderGeometric))
        {
            // The selection turns with the picture; a mask that cannot be
            // turned would select the old place: nothing is applied then.
            CDIBPtr turned;
            filter->SetPageImage(selectionMask);
            ok = filter->RenderFilteredImage(selectionMask, &turned, whole, 1, 1, &ProgressThunk, this, options) &&
                 !turned.IsNull();
            if (ok)
            {
                // From here on the turned mask is the selection, so ApplyMaskToResult further down
                // works with a mask that matches the turned result.
                selectionMask = turned;
                featherCache.reset();
                // The message is posted, not sent, so the window handles it later; it carries its
                // own newly allocated selection object, to which this method keeps no pointer.
                if (selectionOwner && selectionOwner->m_hWnd)
                    PostMessageW(selectionOwner->m_hWnd, kLayerViewNewSelection,
                                 reinterpret_cast<WPARAM>(new CSelectionMask(turned)), 0);
            }
        }
        if (host)
            host->EndProgress(TRUE);
        // A render that failed, was cancelled or was overtaken by another visit commits no
        // picture. The cancel flag is lowered so that it does not stop the next render.
        if (!ok || activeFilter != filter)
        {
            cancelRequested = FALSE;
            return;
        }
        // Must run while sourceImage still holds the old picture, since the result is blended over
        // it. FALSE means the blend failed and the apply ends before anything is committed.
        if (!ApplyMaskToResult(result))
            return;
        if (!sourceAlpha.IsNull())
        {
            // Comes after the mask, so that the stored colour is worked out from the final pixels.
            // It may render again for the alpha and the colour, hence the second test for a cancel
            // or a changed visit.
            TransparencyAfter(filter, result, whole, options);
            if (cancelRequested || activeFilter != filter)
            {
                cancelRequested = FALSE;
                return;
            }
        }
    }
    // The result becomes the source before CommitEditResult, which reads sourceImage to build what
    // the host receives. The histograms belong to the old pixels and are freed with them.
    sourceImage = result;
    sourceHistogram.Free();
    histogramA.Free();
    histogramB.Free();
    CommitEditResult(description);
    if (!rendering)
    {
        if (!stayOpen && !initialAction && !closeReason)
        {
            if (pane && pane->m_hWnd)
                pane->ShowToolStrip(FALSE);
            // The earlier value is saved and put back, not simply cleared, so that a caller that
            // had already suspended rendering finds it still suspended.
            const BOOL suspended = suspendRender;
            suspendRender = TRUE;
            CloseFilterAndRestoreViews(TRUE);
            suspendRender = suspended;
        }
        // kSourceKeepAlpha goes with the picture because sourceAlpha and sourceStraight were
        // brought into line with it above.
        SetSourceImage({.image = sourceImage, .mask = selectionMask, .keepView = TRUE, .flags = kSourceKeepAlpha});
        if (stayOpen && activeFilter)
        {
            // The picture now contains the group's effect, so a group that stays open is reset and
            // reloaded to start afresh on the new source.
            activeFilter->Reset();
            activeFilter->Reload();
        }
        if (!pendingGroup.name.empty())
            ShowFilterGroup(pendingGroup.name.c_str(), pendingGroup.page, 0, FALSE);
    }
    TellPanelUndoChanged();
}

void CEditMgr::CommitEditResult(const std::u16string& description)
{
    if (!host)
        return;
    // A selection group changes no pixels, so the host is given a null picture and a null mask,
    // with just the description.
    if (IsGroupKind(kGroupSelections))
        host->OnPanelApplied(CDIBPtr(), CDIBPtr(), description.c_str(), 1);
    else
        host->OnPanelApplied(SourceWithAlpha(), selectionMask, description.c_str(), 1);
}

CDIBPtr CEditMgr::SourceWithAlpha() const
{
    // Without an alpha the source goes out as it is, and the same picture is the fallback when the
    // join fails, so a missing alpha does not lose the edit.
    if (sourceAlpha.IsNull() || sourceImage.IsNull())
        return sourceImage;
    // Where the edit left a pixel as it showed, its stored colour is kept.
    const CDIBPtr straight = IP_StraightAfterMatteEdit(sourceImage, sourceStraight, sourceAlpha, kTransparentMatte);
    const CDIBPtr joined = IP_JoinAlphaDIB(straight, sourceAlpha);
    return joined.IsNull() ? sourceImage : joined;
}

// Keeps sourceAlpha and sourceStraight as a pair: on return both are set or both are null. The
// caller must pass a valid result and have an alpha, since their sizes are compared without a null
// test.
void CEditMgr::TransparencyAfter(IFilterBase* filter, const CDIBPtr& result, const RECT& whole,
                                 const RenderOptions& options)
{
    // A group that keeps every pixel in its place leaves the alpha as it is;
    // one that moves them (turns, flips, crops, resizes) is run on the alpha
    // and on the stored colour too, as on the selection. What does not come
    // back in the result's size is dropped: the picture is then opaque.
    const bool moves = (filterInfo.renderFlags & kRenderGeometric) || result->GetWidth() != sourceAlpha->GetWidth() ||
                       result->GetHeight() != sourceAlpha->GetHeight();
    // A quarter turn of a 400 x 300 picture gives 300 x 400, so the sizes alone show that pixels
    // moved. A flip keeps the size and is recognised by kRenderGeometric.
    if (!moves)
    {
        sourceStraight = IP_StraightAfterMatteEdit(result, sourceStraight, sourceAlpha, kTransparentMatte);
        if (sourceStraight.IsNull())
            sourceAlpha = CDIBPtr();
        return;
    }
    // Runs one plane through the group with the picture's own rectangle and options, so it moves
    // exactly as the picture did. A failed render, a failed conversion or a different size gives
    // null.
    const auto through = [&](const CDIBPtr& plane, int format) {
        CDIBPtr moved;
        filter->SetPageImage(plane);
        const BOOL ok = filter->RenderFilteredImage(plane, &moved, whole, 1, 1, &ProgressThunk, this, options);
        if (!ok || moved.IsNull())
            return CDIBPtr();
        if (moved->GetPixelFormat() != format)
            moved = IP_ConvertDIB(moved, format, nullptr, nullptr, nullptr, 0);
        if (moved.IsNull() || moved->GetWidth() != result->GetWidth() || moved->GetHeight() != result->GetHeight())
            return CDIBPtr();
        return moved;
    };
    // The alpha goes first: if it is lost, the colour is not rendered at all. The planes are
    // brought to PF_GREY8 and PF_RGB24 whatever format the render returned.
    sourceAlpha = through(sourceAlpha, PF_GREY8);
    sourceStraight = sourceAlpha.IsNull() ? CDIBPtr() : through(sourceStraight, PF_RGB24);
    if (sourceStraight.IsNull())
        sourceAlpha = CDIBPtr();
    // The lambda left the group's page image on a plane, so the picture is set again.
    filter->SetPageImage(sourceImage);
}

BOOL CEditMgr::ApplyMaskToResult(CDIBPtr& result)
{
    // TRUE with the result untouched means that no mask applies. FALSE is kept for a feather or a
    // paste that failed, and callers drop the result then.
    if ((filterInfo.infoFlags & kInfoIgnoresSelection) || result.IsNull())
        return TRUE;
    CDIBPtr mask = selectionMask;
    // With no selection but a blend set, an all-set mask is made so that blend mode and opacity
    // act on the whole picture through the same paste.
    const bool made = mask.IsNull() && maskSettings.HasBlend();
    if (made)
        mask = editengine::AllSetMask(result->GetWidth(), result->GetHeight());
    if (mask.IsNull() || maskFollowsGeometry)
        return TRUE;
    const PasteParams paste{.x = 0, .y = 0, .mode = maskSettings.current.blendMode,
                            .opacity = maskSettings.current.opacity};
    CDIBPtr through = mask;
    if (maskSettings.current.useSelection)
    {
        // Feathering is for a real selection with a radius of at least 1; a radius of 0 pastes
        // through the hard mask, and an all-set mask has no edge to soften. A selection with
        // useSelection off is replaced by an all-set mask below.
        if (!made && maskSettings.current.featherRadius >= 1)
        {
            CMaskBlur blur;
            CMaskBlurParams params;
            params.radius = maskSettings.current.featherRadius;
            params.progress = &ProgressThunk;
            params.progressData = this;
            if (host)
                host->BeginProgress((filterInfo.infoFlags & kInfoStatusProgress) ? FALSE : TRUE, nullptr);
            (void)kTextFeathering;
            stopwatch.Restart();
            lastPumpMs = 0;
            through = blur.Run(mask, params);
            if (host)
                host->EndProgress(TRUE);
            // A feather that failed or was cancelled would put the group on
            // the whole picture: the apply ends with nothing changed.
            if (through.IsNull())
            {
                cancelRequested = FALSE;
                return FALSE;
            }
        }
    }
    else if (!made)
        through = editengine::AllSetMask(result->GetWidth(), result->GetHeight());
    // The paste works on a copy, so sourceImage stays intact, and the result is replaced after the
    // paste has succeeded.
    const CDIBPtr pasted = IP_PasteDIBCopy(sourceImage, CDIBPtr(), result, through, paste, nullptr, nullptr);
    if (pasted.IsNull())
        return FALSE;
    result = pasted;
    return TRUE;
}

// ---- the ends of a visit --------------------------------------------------------------------------

void CEditMgr::CancelFilter(BOOL cancelPanel)
{
    if (activeFilter)
    {
        KillTimer(kTimerRender);
        // Tells a running render to stop. The flag is lowered again below when no render is
        // running; otherwise it has to stay up until the render sees it.
        cancelRequested = TRUE;
        if (cancelPanel)
            activeFilter->CancelChanges();
    }
    if (host)
        host->SelectTool(0, 0, 0);
    if (activeFilter && activeFilter->UsesOwnUndo() && !lastResult.IsNull())
    {
        undoHistory.ClearAll();
        hostUndoDepth = 0;
        SetSourceImage({.image = lastResult, .mask = CDIBPtr(), .keepView = TRUE, .flags = kSourceKeepAlpha});
        if (pane && pane->m_hWnd)
            pane->SetMainImage(lastResult, 0);
    }
    // Asked before the close, which may destroy the group and clear activeFilter.
    const BOOL reopen = activeFilter && activeFilter->WantsEffectsBrowser();
    if (!IsGroupKind(kGroupSelections))
        pendingGroup = GroupState{u"", 0, 0};
    CloseFilterAndRestoreViews(TRUE);
    ClearView();
    if (!rendering)
        cancelRequested = FALSE;
    if (host)
        host->OnPanelCancelled();
    if (reopen)
    {
        // During a render the close itself is put off to kTimerClose, so the wish to open the
        // effects browser is noted instead of opening it over a group that is still there.
        if (rendering)
            reopenEffects = TRUE;
        else
            ShowFilterGroup(u"EFFECTS", -1, 0, FALSE);
    }
}

void CEditMgr::CancelDevelop()
{
    if (activeFilter)
    {
        KillTimer(kTimerRender);
        cancelRequested = TRUE;
    }
    if (host)
        host->SelectTool(0, 0, 0);
    // Unlike CancelFilter this puts no earlier picture back, reports OnPanelClosed instead of
    // OnPanelCancelled, and finally drops the selection.
    CloseFilterAndRestoreViews(TRUE);
    ClearView();
    if (!rendering)
        cancelRequested = FALSE;
    if (host)
        host->OnPanelClosed();
    selectionMask = CDIBPtr();
}

BOOL CEditMgr::LeaveFilter()
{
    // A group whose CommitCheck is not kCommitFree can still be left when the host has a current
    // entry.
    if ((!activeFilter || activeFilter->CommitCheck() != kCommitFree) && !(host && host->HasCurrentEntry()))
        return FALSE;
    undoHistory.ClearAll();
    hostUndoDepth = 0;
    if (host)
        host->SelectTool(0, 0, 0);
    // Reached without a group when the host has a current entry: the undo history is cleared, yet
    // the answer is FALSE because there was no visit to leave.
    if (!activeFilter)
        return FALSE;
    activeFilter->FinishInteraction();
    cancelRequested = FALSE;
    KillTimer(kTimerRender);
    CloseFilterAndRestoreViews(TRUE);
    ClearView();
    if (!rendering)
        cancelRequested = FALSE;
    selectionMask = CDIBPtr();
    return TRUE;
}

void CEditMgr::CloseFilterAndRestoreViews(BOOL showOutline)
{
    if (host)
        host->SelectTool(0, 0, 0);
    if (activeFilter)
    {
        // A running render still uses the group, so it cannot be destroyed here. The render is
        // told to abort and kTimerClose ends the visit later; activeFilter may therefore still be
        // set when this method returns.
        if (rendering)
        {
            abortRender = TRUE;
            ArmTimer(kTimerClose, kCloseDelayMs);
        }
        else
            CloseFilter();
    }
    if (showOutline && pane && pane->m_hWnd)
        ShowOutline(TRUE);
}

void CEditMgr::CloseFilter()
{
    if (!activeFilter)
        return;
    if (view)
        view->SetImage(CDIBPtr(), 0, 0, 0);
    // The group is told and its presets are saved while it is alive. DetachFromFrame also needs
    // activeFilter, which it compares with the frame's group, so these calls precede the release
    // below.
    activeFilter->OnClosing();
    activeFilter->SavePresets();
    DetachFromFrame();
    KillTimer(kTimerRender);
    KillTimer(kTimerApply);
    KillTimer(kTimerBlend);
    if (activeFilter->GetGroupKind() == kGroupDevelop)
    {
        activeFilter->HideGroup();
        // The move leaves activeFilterOwned empty, and the hidden group waits here for
        // CreateAndDisplayFilter.
        cachedDevelopFilter = std::move(activeFilterOwned);
    }
    else
        activeFilterOwned.reset();
    activeFilter = nullptr;
    filterInfo = FilterInfo();
    cachedLevelOneOutput = CDIBPtr();
    if (panelHost)
    {
        panelHost->ShowPanel(1);
        panelHost->RefreshUndoRedo();
    }
}

// ---- the edit panel -------------------------------------------------------------------------------

void CEditMgr::SetPanelHost(IEditPanelHost* panel)
{
    panelHost = panel;
    if (!panelHost)
        return;
    if (IFilterFrame* frame = panelHost->GetFilterFrame())
        frame->SetEngine(this);
    panelHost->SetImageFormat(pixelFormat);
    // Panel 0 goes with an open group and panel 1 with none, the same values AttachToFrame and
    // CloseFilter use.
    panelHost->ShowPanel(activeFilter ? 0 : 1);
}

void CEditMgr::AttachToFrame(IFilterBase* dialog)
{
    IFilterFrame* frame = GetFilterFrame();
    if (!frame)
        return;
    const bool develop = dialog->GetGroupKind() == kGroupDevelop;
    frame->SetDevelopLayout(develop ? TRUE : FALSE);
    frame->SetEffectsBrowserLayout(dialog->GetGroupKind() == kGroupEffectsBrowser ? TRUE : FALSE);
    frame->SetCancelAllowed((filterInfo.infoFlags & kInfoSelectionInfo) ? FALSE : TRUE);
    frame->SetGrowRequest((filterInfo.infoFlags & kInfoFrameOption1) ? TRUE : FALSE);
    frame->ShowFinishButton(frameButtonShow[0]);
    frame->ShowCancelButton(frameButtonShow[1]);
    frame->ShowApplyButton(frameButtonShow[2]);
    frame->AttachGroup(dialog, TRUE);
    // Has to follow AttachGroup: it returns early unless the frame's group is activeFilter. It
    // narrows the button states set just above by the group's own flags.
    ApplyFrameFlags();
    frame->UpdateUndoRedo();
    if (panelHost)
        panelHost->ShowPanel(0);
    frame->RestorePreviewBarState();
}

void CEditMgr::ApplyFrameFlags()
{
    IFilterFrame* frame = GetFilterFrame();
    if (!frame || !activeFilter || frame->GetGroup() != activeFilter)
        return;
    frame->SetGrowRequest((filterInfo.infoFlags & kInfoFrameOption1) ? TRUE : FALSE);
    frame->ShowPreviewBarToggle((filterInfo.infoFlags & kInfoPreviewBar) ? TRUE : FALSE);
    frame->ShowApplyButton((filterInfo.infoFlags & kInfoFrameControl3) && frameButtonShow[2] ? TRUE : FALSE);
    frame->ShowCancelButton((filterInfo.infoFlags & kInfoSelectionInfo) ? FALSE : frameButtonShow[1]);
}

void CEditMgr::DetachFromFrame()
{
    IFilterFrame* frame = GetFilterFrame();
    // A frame that shows some other group is left alone.
    if (!frame || !activeFilter || frame->GetGroup() != activeFilter)
        return;
    if (activeFilter->GetGroupKind() == kGroupDevelop)
        frame->AttachGroup(nullptr, FALSE); // the develop group is kept, hidden
    else
        frame->DetachGroup();
}

void CEditMgr::SetGroupStatusText(const WCHAR* text)
{
    groupStatusText = text ? text : u"";
    if (host)
        host->SetToolStatus(groupStatusText.c_str(), 0);
}

void CEditMgr::TellPanelUndoChanged()
{
    if (IFilterFrame* frame = GetFilterFrame())
        frame->UpdateUndoRedo();
    if (panelHost)
        panelHost->RefreshUndoRedo();
}

BOOL CEditMgr::ClearViews()
{
    if (view)
        view->SetImage(CDIBPtr(), 0, 0, 0);
    if (previewOnMainView && pane)
        pane->GetMainView()->SetImage(CDIBPtr(), 0, 0, 0);
    previewOnMainView = false;
    CloseFilterAndRestoreViews(FALSE);
    return TRUE;
}

void CEditMgr::DoneDevelopMode(BOOL confirm, int value)
{
    // A confirmed end is refused while the group is not free to commit and the host has no current
    // entry. An unconfirmed one goes on regardless.
    if (confirm && activeFilter && activeFilter->CommitCheck() != kCommitFree && !(host && host->HasCurrentEntry()))
        return;
    SuspendPreview(TRUE);
    undoHistory.ClearAll();
    hostUndoDepth = 0;
    if (host)
        host->SelectTool(0, 0, 0);
    if (!activeFilter)
    {
        SuspendPreview(FALSE);
        return;
    }
    activeFilter->FinishInteraction();
    cancelRequested = FALSE;
    FilterRecord record;
    activeFilter->GetParameters(&record, TRUE);
    KillTimer(kTimerRender);
    const CDIBPtr shown = view ? view->GetEditImage() : CDIBPtr();
    // The host receives the edit view's picture, or null without a view. The group itself stays
    // open here.
    if (host)
        host->OnDoneDevelopMode(shown, selectionMask, 0, confirm ? 1 : 0, shown, value);
    SuspendPreview(FALSE);
}

int CEditMgr::CloseWithoutResult()
{
    // Returns 0 when the visit may not end yet and 1 otherwise. The group is left open in both
    // cases.
    if (activeFilter && activeFilter->CommitCheck() != kCommitFree && !(host && host->HasCurrentEntry()))
        return 0;
    undoHistory.ClearAll();
    hostUndoDepth = 0;
    if (host)
        host->SelectTool(0, 0, 0);
    if (activeFilter)
    {
        activeFilter->FinishInteraction();
        cancelRequested = FALSE;
        FilterRecord record;
        activeFilter->GetParameters(&record, TRUE);
        KillTimer(kTimerRender);
    }
    return 1;
}

// Applies a ready-made group in one go, without a frame or a page. Returns whether the source
// picture changed, so an apply that was refused, failed or cancelled gives false.
bool CEditMgr::ApplyOneStep(std::unique_ptr<IFilterBase> group)
{
    if (!group || sourceImage.IsNull())
        return false;
    CloseFilterAndRestoreViews(TRUE);
    if (activeFilter)
        return false; // a group whose visit ends after a running render
    activeFilterOwned = std::move(group);
    activeFilter = activeFilterOwned.get();
    activeFilter->host = this;
    activeFilter->SetPixelFormat(pixelFormat);
    filterInfo = FilterInfo();
    activeFilter->GetFilterInfo(&filterInfo, this);
    const CDIBPtr before = sourceImage;
    ApplyFilter(FALSE);
    // ApplyFilter normally closes the group itself after a success but leaves it open when it
    // fails, so it is closed here unless a render still uses it.
    if (activeFilter && !rendering)
        CloseFilter();
    return !(sourceImage == before);
}
