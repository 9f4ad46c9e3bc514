// The main page as the operation pages' host: IFilterCB as the batch host
// answers it, IBatchProcessHostCB, the tool layer and the file list's
// notifications.
#include "Products/Lumio/batch/wizard/BatchMainPage.h"

#include "Common/imaging/Levels.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/batch/engine/BatchEngine.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/wizard/BatchContext.h"
#include "Products/Lumio/batch/wizard/BatchFileList.h"
#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"
#include "Products/Lumio/browse/SelectItemsDialog.h"
#include "Products/Lumio/edit/tools/BatchPreviewTools.h"
#include "Products/Lumio/edit/tools/BatchTextTool.h"
#include "Products/Lumio/edit/tools/PickerTools.h"
#include "Products/Lumio/edit/tools/RotateAngleTool.h"
#include "Products/Lumio/edit/tools/WatermarkTool.h"
#include "Products/Lumio/edit/ui/BatchViewTabManager.h"
#include "Products/Lumio/edit/view/LayerModel.h"

namespace
{
// The tools a page asks for by kind.
constexpr GUID kColorSelectTool = {0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x07}};
constexpr GUID kCropTool = {0xF3CD01D5, 0x9B5B, 0x4E68, {0x95, 0xCE, 0x92, 0x24, 0xBD, 0x8D, 0xDD, 0xC0}};
constexpr GUID kResizeTool = {0x113E2898, 0x7DB3, 0x48A9, {0xAD, 0x4D, 0x83, 0x78, 0xE8, 0xB1, 0xFE, 0x13}};
constexpr GUID kPointSelectTool = {0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x08}};
constexpr GUID kTextTool = {0xB8AE2CE5, 0xC6A4, 0x4C09, {0x99, 0xA3, 0xB8, 0x78, 0xC5, 0x93, 0x0F, 0x4E}};
constexpr GUID kRotateTool = {0x42FAE5C0, 0xEED8, 0x46D7, {0xBB, 0xE7, 0x69, 0x27, 0x87, 0xBC, 0x2F, 0xB1}};
constexpr GUID kWatermarkTool = {0xB8AE2CE5, 0xC6A4, 0x4C09, {0x99, 0xA3, 0xB8, 0x78, 0xC7, 0x90, 0x0F, 0x4E}};

// Picks the tool class for a kind and gives it to the caller, which has to delete it. Some ids
// differ from each other in just one or two bytes, so the whole GUID is compared. An unknown kind
// gives null.
CEditViewTool* MakeTool(const GUID& kind)
{
    if (kind == kColorSelectTool)
        return new CColorSelectTool();
    if (kind == kCropTool)
        return new CBatchCropTool();
    if (kind == kResizeTool)
        return new CBatchResizeTool();
    if (kind == kPointSelectTool)
        return new CPointSelectTool();
    if (kind == kTextTool)
        return new CBatchTextTool();
    if (kind == kRotateTool)
        return new CRotateAngleTool();
    if (kind == kWatermarkTool)
        return new CWatermarkTool();
    return nullptr;
}
} // namespace

// Stores the open page's values into the operation's live settings, ticks or clears its row to
// match, then asks for a render of the current operation. Nothing is stored or requested while
// makingPage is set. The BOOL is ignored.
BOOL CBatchProcessMainPage::RefreshPreview(BOOL)
{
    if (makingPage)
        return TRUE;
    CBatchPlusOperation* settings = GetOperationSettings(currentType);
    const int row = SelectedRow();
    // Read before SetCellCheck below changes the tick, because the early return further down
    // depends on the state before this call.
    const bool wasChecked = row >= 0 && operationList.GetCellCheck(row, 0) == 1;
    CTabFilterPageEx* page = GetPage(currentType);
    bool inputToo = false;
    if (settings && page)
    {
        page->StoreSettings(settings);
        settings->SetSetByDialog(1);
        operationList.SetCellCheck(RowOfType(currentType), 0, settings->IsActivated() ? 1 : 0);
        NoteFrameJournalFile(win32::Format(u"batch operation %d %d", currentType, settings->IsActivated() ? 1 : 0));
        // An activated page that does not allow navigation locks the view controls. The render
        // then fits the zoom to the stage size instead of the view's zoom, so the input picture
        // has to be rendered again too.
        const bool locked = settings->IsActivated() && !page->AllowsPreviewNavigation();
        SetViewControls(!locked);
        inputToo = locked;
    }
    // With a preview tool in use, just the step from unticked to ticked asks for a render. On a
    // row that was ticked already, the new settings are stored and the tool stays as it is.
    if (page && page->UsesPreviewTool() && wasChecked)
        return TRUE;
    if (fileList && fileList->GetFileCount() > 0)
    {
        if (previewTabs && previewTabs->GetCurrentTab() == CBatchViewTabManager::Tab0() && !showSource && !showFinal)
            previewTabs->SelectTab(CBatchViewTabManager::Tab1(), TRUE);
        KillTimer(kTimerToolRefresh);
        pageRefreshDue = 0;
        if (page && page->UsesPreviewTool())
            page->DeactivateTool();
        RequestPreview(0, inputToo ? 1 : 0, 1, 0);
    }
    return TRUE;
}

void CBatchProcessMainPage::GetWorkingImage(CDIBPtr* out, BOOL)
{
    if (out)
        *out = inputPicture;
}

// Any earlier tool goes first, even when no new one follows. While a reload is due, inputPicture
// still belongs to the previous file, so no tool is placed on it.
void CBatchProcessMainPage::CreateTool(const GUID& kind, const ToolInfoRecord*)
{
    DestroyTool();
    if (!fileList || fileList->GetFileCount() == 0 || reloadSource || !previewTabs)
        return;
    CEditViewTool* tool = MakeTool(kind);
    // The crop frame is a layer over the picture: the layer comes first.
    if (tool && currentType == kBatchCrop)
    {
        BeginToolLayer();
        // The view paints its layers, not the last render's picture.
        previewTabs->GetAfterView()->SetImage(CDIBPtr(), 0, 0, 0);
    }
    // An unknown kind arrives here as null and leaves the view without a tool.
    previewTabs->GetAfterView()->SetTool(tool);
    if (tool)
        NoteFrameJournalFile(win32::Format(u"batch tool %d", currentType));
    // Resize runs in the opposite order to crop: its tool is already in the view when the layers
    // are built and the page hears the zoom through OnPreviewZoom.
    if (tool && currentType == kBatchResize)
        BeginToolLayer();
}

CEditViewTool* CBatchProcessMainPage::GetTool()
{
    return previewTabs ? previewTabs->GetAfterView()->GetTool() : nullptr;
}

// Takes the tool out of the view before deleting it, so the view keeps no pointer to freed memory.
// The layer is ended by currentType, so call this before currentType moves on from the page that
// made the tool.
void CBatchProcessMainPage::DestroyTool()
{
    if (!previewTabs)
        return;
    CEditViewTool* tool = previewTabs->GetAfterView()->GetTool();
    previewTabs->GetAfterView()->SetTool(nullptr);
    // The crop frame leaves its layer before the layer goes.
    delete tool;
    if (currentType == kBatchResize || currentType == kBatchCrop)
        EndToolLayer();
}

// Works on the page's input picture and ignores the argument. The page keeps the histogram and
// computes it again when the size no longer matches. The returned pointer stays the page's and
// dies when the histogram is reset, as ClearPreview, StopPreview and a newly loaded picture do.
IP_Histogram* CBatchProcessMainPage::GetHistogram(CDIBPtr)
{
    CDIBPtr shown = inputPicture;
    if (shown.IsNull())
        return nullptr;
    if (!histogram)
        histogram = std::make_unique<IP_Histogram>();
    if (!histogram->IsValidFor(shown->GetWidth(), shown->GetHeight(), false))
        if (!histogram->Calculate(shown, nullptr, nullptr))
        {
            histogram.reset();
            return nullptr;
        }
    return histogram.get();
}

// Follows the full picture's size through the activated geometry operations ahead of the current
// one. With resize open, 6000 x 4000 passes through rotate's and crop's MapSize and stops before
// resize.
void CBatchProcessMainPage::GetStageInputSize(int* width, int* height)
{
    SIZE size{fullWidth, fullHeight};
    CBatchEngine* engine = context ? context->GetEngine() : nullptr;
    // With no operation open the limit lies past the last type, so all three can count.
    const int before = currentType >= 0 ? currentType : kBatchOperationCount;
    // Rotate, crop and resize, as far as they come before the current operation.
    for (int type : {static_cast<int>(kBatchRotate), static_cast<int>(kBatchCrop), static_cast<int>(kBatchResize)})
    {
        // Leaving the loop here relies on the three types being listed in ascending order. Without
        // an engine the full size is returned unchanged.
        if (type >= before || !engine)
            break;
        CBatchPlusOperation* settings = GetOperationSettings(type);
        CBatchBaseFilter* filter = engine->GetFilter(type);
        if (settings && filter && settings->IsActivated())
            size = filter->MapSize(size.cx, size.cy, settings);
    }
    if (width)
        *width = size.cx;
    if (height)
        *height = size.cy;
}

LockedRefCountPtr<CBrowserOptions> CBatchProcessMainPage::GetBrowserOptions()
{
    COptions* store = host ? host->GetOptions() : nullptr;
    return store ? store->GetBrowserOptions() : LockedRefCountPtr<CBrowserOptions>();
}

// Swaps the rendered picture for a layer stack built on the input picture, and remembers the zoom
// for EndToolLayer.
void CBatchProcessMainPage::BeginToolLayer()
{
    if (inputPicture.IsNull() || !previewTabs)
        return;
    CEditDIBView* view = previewTabs->GetAfterView();
    int num = 100, den = 100;
    view->GetZoom(&num, &den);
    // Kept as a percentage: a zoom of 3 / 4 is saved as 75 / 100.
    savedZoomNum = MulDiv(num, 100, den);
    savedZoomDen = 100;
    restoreZoom = 1;
    // At 100 % or less the input picture was already shrunk to the zoom, so it is shown 1:1;
    // keeping the zoom would shrink it twice. Above 100 % it was not scaled, and the zoom stays.
    if (savedZoomNum <= 100)
        previewTabs->ApplyZoom(100, 100, FALSE);
    // Both views take the preview picture's size, the layers' size: with the
    // full picture's size kept the result view showed black beside the
    // layers, scrolled to the middle of the full picture.
    previewTabs->SetBeforeImage(inputPicture);
    previewTabs->SetAfterImage(inputPicture);
    // The layers' composite is what the result view shows now, not the last rendered picture over it.
    view->SetImage(CDIBPtr(), 0, 0, 0);
    layerManager = std::make_unique<CLayerManager>(view);
    layerManager->SetBaseImage(inputPicture->GetWidth(), inputPicture->GetHeight());
    layerManager->AddLayer(new CImageLayerContent(inputPicture, CDIBPtr()), nullptr, true);
    layerManager->Compose();
    // The page is told the saved zoom, since the view itself may now stand at 100 %.
    if (CTabFilterPageEx* page = GetPage(currentType); page && page->AllowsPreviewNavigation())
        page->OnPreviewZoom(savedZoomNum, 100);
}

void CBatchProcessMainPage::EndToolLayer()
{
    // The flag keeps a nested call out while the zoom and images are being put back. Without a
    // layer manager there is nothing to undo.
    if (endingToolLayer || !layerManager)
        return;
    endingToolLayer = 1;
    if (restoreZoom && previewTabs)
    {
        restoreZoom = 0;
        previewTabs->ApplyZoom(savedZoomNum, savedZoomDen, FALSE);
    }
    // Gives both views back the decoded picture's size, which BeginToolLayer had replaced with
    // that of the smaller preview picture.
    if (!sizeReference.IsNull() && previewTabs)
    {
        previewTabs->SetBeforeImage(sizeReference);
        previewTabs->SetAfterImage(sizeReference);
    }
    layerManager.reset();
    endingToolLayer = 0;
}

// Every notification brings the two buttons in line with the list's focus, but just a
// BPThumbnailUT changes the picture. Returns 1 for that type and 0 for others, a null update
// included.
int CBatchProcessMainPage::Update(Observable*, UpdateType* what)
{
    if (previewTabs && fileList && fileList->GetList())
    {
        CSelectItemsFileList* list = fileList->GetList();
        previewTabs->EnableButton27089(!list->IsFocusOnFirstRow());
        previewTabs->EnableButton27088(!list->IsFocusOnLastRow());
    }
    auto* update = dynamic_cast<BPThumbnailUT*>(what);
    if (!update)
        return 0;
    if (!update->entry.IsNull())
        ShowPicture(update->entry);
    else
    {
        // Without an entry there is nothing to step from, so this overrides the button states set
        // above.
        if (previewTabs)
        {
            previewTabs->EnableButton27089(FALSE);
            previewTabs->EnableButton27088(FALSE);
        }
        ClearPreview();
    }
    return 1;
}
