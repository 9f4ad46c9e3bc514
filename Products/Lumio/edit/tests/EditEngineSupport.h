// What the engine's tests share: a viewer stand-in behind IHostAppCB that
// keeps an undo stack of whole pictures, and test groups behind IFilterBase
// whose render runs the levels filter (or a mirror, as a geometric group)
// and can take simulated time between its progress reports.
#pragma once

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Levels.h"
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Platform/windows/TestHarness.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace edittest
{
// The levels adjustment the test groups run: black point `value`, white 230.
inline CDIBPtr RunLevels(const CDIBPtr& input, int value, IP_ProgressCallback progress, void* data)
{
    // Only the two end points are set; the other fields keep the record's defaults. Tests call
    // this function directly to get the picture they expect from a group with the same value.
    IP_LevelsRecord record;
    record.black = value;
    record.white = 230;
    return IP_ApplyLevels(input, record, progress, data);
}

// A left-right mirror of an 8- or 24-bit picture.
inline CDIBPtr Mirrored(const CDIBPtr& input)
{
    // A null picture gives a null result, which a render then reports as failure.
    if (input.IsNull())
        return CDIBPtr();
    CDIBFactoryLock factory;
    // The duplicate supplies a picture of the same size and depth. Its rows are all overwritten
    // below from the untouched input; mirroring within one buffer would read pixels that had
    // already been replaced.
    CDIBPtr out = factory->DuplicateDIB(input);
    // Whole bytes per pixel: 24 bits give 3. In a row of 4 pixels, x = 0 then copies the 3 bytes
    // at offset 9, the last pixel. Depths below 8 bits would give 0 and copy nothing.
    const int bytes = input->GetBitCount() / 8, w = input->GetWidth();
    for (int y = 0; y < input->GetHeight(); ++y)
    {
        const BYTE* from = input->GetScanLine(y);
        BYTE* to = out->GetScanLine(y);
        for (int x = 0; x < w; ++x)
            std::memcpy(to + x * bytes, from + (w - 1 - x) * bytes, static_cast<size_t>(bytes));
    }
    return out;
}

// A filter group under the test's control. The engine drives it through the interface, while the
// test sets the public fields before or even during a render and afterwards reads the renders list
// to see what was asked for.
class CTestGroup : public IFilterBase
{
public:
    struct Render
    {
        int value, quality, width, height, isPreview;
    };
    // The engine learns both values through GetFilterInfo, so they have to be set before the
    // engine asks for them; a later change reaches it only if it asks again.
    UINT infoFlags = 6, renderFlags = 7;
    int value = 0;
    bool geometric = false;       // a mirror instead of the levels
    // Tells the mask from the picture by its 8-bit depth, so it has an effect only when geometric
    // is set as well.
    bool failMaskRender = false;  // the mask's render through a geometric group fails
    int slowSteps = 0;            // progress reports of a render, each 40 ms of the test clock apart
    std::function<void(int)> duringRender; // called at every slow step with its index
    std::vector<Render> renders;
    int kind = kGroupOther;
    BOOL ownUndo = FALSE;

    int GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override
    {
        // The filter host is kept for later use by the group, along with answering the flags.
        host = filterHost;
        info->infoFlags = infoFlags;
        info->renderFlags = renderFlags;
        return 1;
    }
    BOOL RenderFilteredImage(const CDIBPtr& input, CDIBPtr* output, const RECT& rect, int, int,
                             IP_ProgressCallback progress, void* context, const RenderOptions& options) override
    {
        (void)rect;
        // Recorded before the slow steps, so a render that is cancelled halfway still counts, and
        // its entry holds the value it started with even if duringRender changes the value
        // afterwards.
        renders.push_back({value, options.quality, input->GetWidth(), input->GetHeight(), options.isPreview});
        // With slowSteps at 0 the loop is skipped and the render takes no simulated time and
        // reports no progress.
        for (int i = 0; i < slowSteps; ++i)
        {
            // The clock moves before the hook and the report, so at step i a total of (i + 1) * 40
            // ms has passed: step 4 is reached at 200 ms.
            win::test::AdvanceClock(40);
            if (duringRender)
                duringRender(i);
            // A progress answer of 0 ends the render at once and leaves the output as it was. The
            // hook runs before this report, so a request made in the hook can already stop the
            // render in the same step.
            if (progress && !progress(context, i, slowSteps))
                return FALSE;
        }
        *output = geometric ? (failMaskRender && input->GetBitCount() == 8 ? CDIBPtr() : Mirrored(input))
                            : RunLevels(input, value, nullptr, nullptr);
        return output->IsNull() ? FALSE : TRUE;
    }
    int GetParameters(FilterRecord* record, int) override
    {
        // One digit is enough for the tests: the last decimal digit of the value is appended, so 5
        // gives "value=5" and 12 gives "value=2". Values to be told apart by this text must differ
        // in that digit.
        record->parameters = u"value=" + std::u16string(1, char16_t(u'0' + value % 10));
        record->name = u"Test levels";
        return 1;
    }
    int GetParameterString(FilterRecord* out, int) override { return GetParameters(out, 0); }
    BOOL UsesOwnUndo() override { return ownUndo; }
    int GetGroupKind() override { return kind; }
};

// The viewer as the engine sees it: an undo stack of whole pictures.
class CRecordingHost : public IHostAppCB
{
public:
    // Entries beyond depth are undone pictures that Redo can still reach.
    std::vector<CDIBPtr> history; // the committed pictures, the top last
    // Stays between 0 and the size of history: Undo stops at 0, Redo at the size, and a new
    // picture sets it to the size. At 0 the original is the current picture.
    int depth = 0;                // how many are in effect
    std::vector<std::u16string> descriptions;
    std::vector<int> notes;
    int nextPictures = 0, previousPictures = 0, cancelled = 0, progressReports = 0;
    CDIBPtr original;
    DrawingToolSettings toolSettings;
    std::function<int(int, int)> onProgress;

    CDIBPtr Current() const { return depth > 0 ? history[static_cast<size_t>(depth - 1)] : original; }

    int ReportProgress(int done, int total) override
    {
        // Counted before the hook is asked. Without a hook the answer is 1, so renders go on
        // unless a test decides otherwise.
        ++progressReports;
        return onProgress ? onProgress(done, total) : 1;
    }
    void BeginProgress(int, const WCHAR*) override {}
    void EndProgress(int) override {}
    void OnPanelApplied(CDIBPtr result, CDIBPtr, const WCHAR* description, int) override
    {
        // A null result is no commit: neither the history nor the depth changes.
        if (result.IsNull())
            return;
        // Cuts off the undone pictures before the new one is added, so a commit ends the chance to
        // redo. With three pictures and depth 1, two are dropped and the new one becomes the
        // second.
        history.resize(static_cast<size_t>(depth));
        history.push_back(result);
        descriptions.push_back(description ? description : u"");
        depth = static_cast<int>(history.size());
    }
    void OnPanelCancelled() override { ++cancelled; }
    void OnDoneDevelopMode(CDIBPtr, CDIBPtr, int, int, CDIBPtr, int) override {}
    int AlwaysOne() override { return 1; }
    void OnPanelClosed() override {}
    void Undo() override
    {
        if (depth > 0)
            --depth;
    }
    void Redo() override
    {
        if (depth < static_cast<int>(history.size()))
            ++depth;
    }
    int GetViewUndoCount() override { return depth; }
    int CanViewRedo() override { return depth < static_cast<int>(history.size()) ? 1 : 0; }
    std::u16string GetViewUndoDescription() override
    {
        return depth > 0 ? descriptions[static_cast<size_t>(depth - 1)] : u"";
    }
    std::u16string GetViewRedoDescription() override { return u""; }
    void UndoToLevel(int, int) override {}
    // The settings texts handed to the batch developing.
    std::vector<std::u16string> batchSettings;
    int OpenRawProcessingOptions(const WCHAR* settings) override
    {
        batchSettings.push_back(settings ? settings : u"");
        return 1;
    }
    int HasCurrentEntry() override { return 1; }
    void ShowPreviewBar(int) override {}
    void BeginToolStatus(const WCHAR*, int) override {}
    void SyncEditView() override {}
    void SelectToolTab() override {}
    void SelectEditTab() override {}
    int HandlePanelRequest(int kind, const void*) override { return kind - 1; }
    void SetToolStatus(const WCHAR*, int) override {}
    int ToolMouseMove(UINT, int, int) override { return 0; }
    int ToolButtonDown(UINT, int, int) override { return 0; }
    void SetViewCursor(UINT, int, int) override {}
    void NoEffect(int, int) override {}
    int SetToolActive(int) override { return 0; }
    int IsToolActive() override { return 0; }
    void SetToolCursorEnabled(int) override {}
    int GetPreviewScale() override { return 0; }
    void SetPreviewScale(int) override {}
    void FitWholePicture() override {}
    void RefitIfFitting() override {}
    void SetZoomOverride(int) override {}
    int IsUserZoomed() override { return 0; }
    void SelectTool(int, int, UINT) override {}
    // Hands out the address of a member, so the caller must not use it after this host is gone.
    DrawingToolSettings* GetToolSettings() override { return &toolSettings; }
    void UpdateToolCursor() override {}
    CViewTabManager* GetTabManager() override { return nullptr; }
    void RestoreHistogram() override {}
    void HideHistogram() override {}
    void SetHistogramMode(int) override {}
    void AllowHistogram(int) override {}
    int ToggleHistogram() override { return 0; }
    int IsHistogramShown() override { return 0; }
    void SetHistogramPicture(CDIBPtr, int) override {}
    void SetHistogramRange(int, int) override {}
    void* GetHistogramData() override { return nullptr; }
    void RepaintHistogram() override {}
    void EditorApply() override {}
    int GetCameraDefaults(CameraDefaults*) override { return 0; }
    // The saves asked for, and what the next one answers.
    struct SaveRequest
    {
        int silent = 0;
        std::u16string settings;
        CDIBPtr picture;
        int passThrough1 = 0;
    };
    std::vector<SaveRequest> saves;
    // Set by a test before it asks for a save; it stays in force for each save until it is
    // changed.
    int saveAnswer = 0;
    int SavePicture(int silent, const WCHAR* settings, int, CDIBPtr picture, int passThrough1, int, int) override
    {
        // The request is recorded whatever the answer is, so a test can check a save that the
        // viewer then declined. Null settings are stored as an empty text, because a string cannot
        // be built from a null pointer.
        saves.push_back({silent, settings ? settings : u"", picture, passThrough1});
        return saveAnswer;
    }
    void RefreshStatusBarLayout() override {}
    // Both outputs are written through unchecked, so the caller has to pass two valid pointers.
    void GetPictureSize(int* width, int* height, int) override { *width = *height = 0; }
    int BuildMetadataText(int, std::u16string&, int) override { return 0; }
    int ReturnsZero57() override { return 0; }
    void SetViewAnimation(int) override {}
    void SetRenderSetting3(int) override {}
    void EditorRefresh() override {}
    void ScheduleRender() override {}
    int ResetSelection(int) override { return 0; }
    void SetRenderSetting2(int) override {}
    void SetRenderSetting0(int) override {}
    void SetRenderSetting1(int) override {}
    int ReturnsZero66() override { return 0; }
    int ReturnsZero67() override { return 0; }
    void ShowNextPicture() override { ++nextPictures; }
    void ShowPreviousPicture() override { ++previousPictures; }
    int GoToPosition(int) override { return 1; }
    int ShowPicture(int) override { return 1; }
    void EditorFullScreenPreview() override {}
    void SwitchToDevelop() override {}
    void DeliverDevelopSource(CDIBPtr) override {}
    void EditorNotify(int a, int) override { notes.push_back(a); }
    int GetCurrentEntryNeedsSidecar(int*) override { return 0; }
    int IsForeground() override { return 1; }
    void SetBusy(int, int) override {}
};
} // namespace edittest
