// The watermark page and its placement tab.
#include "Products/Lumio/batch/pages/WatermarkPage.h"

#include "OverlayPageSupport.h"

#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/settings/BatchImageOverlay.h"
#include "Products/Lumio/batch/wizard/BatchHostInterfaces.h"
#include "Products/Lumio/batch/pages/OverlayLocation.h"
#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/tools/WatermarkTool.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Theme.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr GUID kWatermarkToolId = {0xB8AE2CE5, 0xC6A4, 0x4C09, {0x99, 0xA3, 0xB8, 0x78, 0xC7, 0x90, 0x0F, 0x4E}};
// The blend modes' names, in list order (normal .. luminosity).

int Truncated(double v)
{
    // The cast drops the fraction toward zero, so a caller that wants rounding adds 0.5 first, as
    // CentreWatermark does for the left and top edges.
    return static_cast<int>(v);
}
using namespace overlaypages;
} // namespace


// ---- placement tab ---------------------------------------------------------------------------------------------

CDialogBatchProcessWaterMarkEffect::CDialogBatchProcessWaterMarkEffect() : CTabFilterPageEx(kTemplate, kTitle) {}

BOOL CDialogBatchProcessWaterMarkEffect::CreatePage(CWnd* parent)
{
    return Create(kTemplate, parent);
}

// Runs with ready at 0 throughout, because filling the spins changes their edits and OnCommand
// would otherwise take that for typing and move the watermark.
BOOL CDialogBatchProcessWaterMarkEffect::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    ready = 0;
    blend.SubclassDlgItem(kBlend, this);
    horizontalAnchor.SubclassDlgItem(kHorizontalAnchor, this);
    verticalAnchor.SubclassDlgItem(kVerticalAnchor, this);
    // The range keeps offsets between 0 and kMostOffset. A position set outside it is pulled to
    // the nearer limit by the spin control itself.
    for (UINT spin : {kHorizontalSpin, kVerticalSpin})
        if (CWnd* w = GetDlgItem(static_cast<int>(spin)))
            w->SendMessage(UDM_SETRANGE32, 0, kMostOffset);
    // The item data, not the list position, is what the getters return and the settings store. The
    // four location constants of an axis must therefore be consecutive and in the same order as
    // the texts.
    for (int i = 0; i < 4; ++i)
    {
        horizontalAnchor.SetItemData(horizontalAnchor.AddString(Text(kHorizontalTexts[i]).GetString()),
                                     static_cast<DWORD_PTR>(kLocationPixelsFromLeft + i));
        verticalAnchor.SetItemData(verticalAnchor.AddString(Text(kVerticalTexts[i]).GetString()),
                                   static_cast<DWORD_PTR>(kLocationPixelsFromTop + i));
    }
    FillBlendModeList(blend);
    opacity.SubclassDlgItem(kOpacity, this);
    opacity.SetWindowText(Text(kOpacityCaption).GetString());
    InitFancySlider(opacity, 1, 100, 100, kSliderStyle);
    ApplyDefaults();
    ready = 1;
    return TRUE;
}

// Selecting by list position ties these numbers to the order in which OnInitDialog added the
// texts. SetCurSel sends no selection notice, so no offset is recomputed here.
void CDialogBatchProcessWaterMarkEffect::ApplyDefaults()
{
    horizontalAnchor.SetCurSel(2); // percent from left
    verticalAnchor.SetCurSel(3);   // percent from bottom
    blend.SetCurSel(0);
    SetHorizontalValue(0);
    SetVerticalValue(0);
}

// The default anchors go in before centring, since CentreWatermark expresses the centred rectangle
// in whatever anchors are selected. If it can't centre, for want of a picture or a size, the
// offsets stay at the 0 that ApplyDefaults gave them.
void CDialogBatchProcessWaterMarkEffect::Reset()
{
    ready = 0;
    opacity.SetPos(100);
    ApplyDefaults();
    if (owner)
    {
        owner->CentreWatermark();
        owner->ScheduleWatermarkUpdate();
    }
    ready = 1;
}

int CDialogBatchProcessWaterMarkEffect::GetOpacity()
{
    // Before the control has a window there is no position to read, so full opacity stands in.
    return opacity.GetSafeHwnd() ? opacity.GetPos() : 100;
}

int CDialogBatchProcessWaterMarkEffect::GetBlendMode() const
{
    // An empty selection reads as -1 and is raised to 0, the first mode in the list.
    return std::max(0, blend.GetCurSel());
}

int CDialogBatchProcessWaterMarkEffect::GetHorizontalOption() const
{
    // A result of zero or less counts as no choice and falls back to the same anchor that
    // ApplyDefaults selects. The cast is needed because the helper takes a non-const combo box.
    const int option = GetSelectedComboItemData(const_cast<CComboBox&>(horizontalAnchor));
    return option > 0 ? option : kLocationPercentFromLeft;
}

int CDialogBatchProcessWaterMarkEffect::GetVerticalOption() const
{
    const int option = GetSelectedComboItemData(const_cast<CComboBox&>(verticalAnchor));
    return option > 0 ? option : kLocationPercentFromBottom;
}

// Reads the position from the spin rather than parsing the edit's text. A missing spin counts as
// 0.
int CDialogBatchProcessWaterMarkEffect::GetHorizontalValue() const
{
    CWnd* spin = GetDlgItem(static_cast<int>(kHorizontalSpin));
    return spin ? static_cast<int>(spin->SendMessage(UDM_GETPOS32)) : 0;
}

int CDialogBatchProcessWaterMarkEffect::GetVerticalValue() const
{
    CWnd* spin = GetDlgItem(static_cast<int>(kVerticalSpin));
    return spin ? static_cast<int>(spin->SendMessage(UDM_GETPOS32)) : 0;
}

void CDialogBatchProcessWaterMarkEffect::SetHorizontalValue(int v)
{
    // The earlier state is put back rather than a plain 1, because LoadSettings and Reset call
    // this while ready is already 0 and still have controls to fill.
    const int wasReady = ready;
    ready = 0; // the edit's change is ours, not typed
    if (CWnd* spin = GetDlgItem(static_cast<int>(kHorizontalSpin)))
        spin->SendMessage(UDM_SETPOS32, 0, v);
    ready = wasReady;
}

void CDialogBatchProcessWaterMarkEffect::SetVerticalValue(int v)
{
    const int wasReady = ready;
    ready = 0;
    if (CWnd* spin = GetDlgItem(static_cast<int>(kVerticalSpin)))
        spin->SendMessage(UDM_SETPOS32, 0, v);
    ready = wasReady;
}

// Fills the controls, then rebuilds two rectangles from the stored offsets and size: inputRect in
// image pixels and the owner's preview rectangle in preview pixels. It does nothing for another
// kind of record or before the window exists, and it schedules no update itself.
void CDialogBatchProcessWaterMarkEffect::LoadSettings(CBatchPlusOperation* settings, BOOL)
{
    auto* overlay = dynamic_cast<CBatchImageOverlay*>(settings);
    if (!overlay || !GetSafeHwnd())
        return;
    const CBatchImageOverlayMisc& misc = overlay->GetMisc();
    const int wasReady = ready;
    ready = 0;
    // The list has 15 modes, so a stored 20 selects the last one, 14, and a negative value selects
    // the first.
    blend.SetCurSel(std::clamp(misc.GetBlendMode(), 0, 14));
    SelectComboItemByData(horizontalAnchor, misc.GetHorizontalOption());
    SelectComboItemByData(verticalAnchor, misc.GetVerticalOption());
    SetHorizontalValue(misc.GetHorizontalValue());
    SetVerticalValue(misc.GetVerticalValue());
    opacity.SetPos(misc.GetOpacity());
    // The rectangles from the offsets and the stored size.
    const SIZE input = owner ? owner->InputSize() : SIZE{0, 0};
    const int width = misc.GetWidth(), height = misc.GetHeight();
    // Works out one axis. "at" is the anchored edge in image pixels from the left or top: with a
    // size of 200, a start anchor at 100 gives 100 to 300, while an end anchor at 900 gives 700 to
    // 900. Automatic placement centres, so an extent of 1000 gives 400 to 600. The preview edge
    // and the size are converted separately, which keeps the anchored edge exact and leaves any
    // rounding to the opposite one.
    auto axis = [&](int option, int value, int extent, int size, bool horizontal, LONG& start, LONG& end,
                    LONG& previewStart, LONG& previewEnd) {
        const int pixelsFromStart = horizontal ? kLocationPixelsFromLeft : kLocationPixelsFromTop;
        int at = option == kLocationAutomatic ? extent / 2 - size / 2
                                               : ConvertLocation(value, option, pixelsFromStart, extent);
        const bool fromStart = option == kLocationAutomatic || IsStartAnchored(option);
        if (fromStart)
        {
            start = at;
            end = at + size;
            previewStart = ImageToPreview(start);
            previewEnd = previewStart + ImageToPreview(size);
        }
        else
        {
            end = at;
            start = at - size;
            previewEnd = ImageToPreview(end);
            previewStart = previewEnd - ImageToPreview(size);
        }
    };
    // Without an owner there is neither an input size nor a preview rectangle, so both rectangles
    // keep their old values.
    if (owner)
    {
        RECT& preview = owner->PreviewRect();
        axis(misc.GetHorizontalOption(), misc.GetHorizontalValue(), input.cx, width, true, inputRect.left,
             inputRect.right, preview.left, preview.right);
        axis(misc.GetVerticalOption(), misc.GetVerticalValue(), input.cy, height, false, inputRect.top,
             inputRect.bottom, preview.top, preview.bottom);
    }
    ready = wasReady;
}

// The size comes from inputRect, so it is stored in image pixels. It can be 0 when nothing has
// been placed yet; the page's own StoreSettings then fills in the picture's size.
void CDialogBatchProcessWaterMarkEffect::StoreSettings(CBatchPlusOperation* settings)
{
    auto* overlay = dynamic_cast<CBatchImageOverlay*>(settings);
    if (!overlay || !GetSafeHwnd())
        return;
    CBatchImageOverlayMisc& misc = overlay->GetMisc();
    misc.SetBlendMode(GetBlendMode());
    misc.SetHorizontalOption(GetHorizontalOption());
    misc.SetHorizontalValue(GetHorizontalValue());
    misc.SetVerticalOption(GetVerticalOption());
    misc.SetVerticalValue(GetVerticalValue());
    misc.SetOpacity(GetOpacity());
    misc.SetWidth(inputRect.right - inputRect.left);
    misc.SetHeight(inputRect.bottom - inputRect.top);
}

// Goes the opposite way to OffsetTyped: the preview rectangle is the source, and inputRect and the
// shown offset follow from it. It handles one axis per call, so callers that move the watermark
// freely call it twice. The setters hold ready at 0, which stops the new number from coming back
// as a typed one.
void CDialogBatchProcessWaterMarkEffect::UpdateOffsetsFromRectangle(bool horizontal)
{
    if (!owner || !GetSafeHwnd())
        return;
    const RECT& preview = owner->PreviewRect();
    const SIZE input = owner->InputSize();
    const int option = horizontal ? GetHorizontalOption() : GetVerticalOption();
    const int extent = horizontal ? input.cx : input.cy;
    const int fromStartKind = horizontal ? kLocationPixelsFromLeft : kLocationPixelsFromTop;
    const LONG previewStart = horizontal ? preview.left : preview.top;
    const LONG previewEnd = horizontal ? preview.right : preview.bottom;
    // The size is converted once from the difference, not from two rounded edges, so it doesn't
    // depend on where the watermark lies.
    const int size = PreviewToImage(previewEnd - previewStart);
    LONG& start = horizontal ? inputRect.left : inputRect.top;
    LONG& end = horizontal ? inputRect.right : inputRect.bottom;
    int value;
    // The edge named by the anchor is converted and the other is derived from it. If
    // PreviewToImage doubles its input, preview edges 50 and 150 give a size of 200; an end anchor
    // then sets the end to 300 and the start to 100.
    if (IsStartAnchored(option))
    {
        start = PreviewToImage(previewStart);
        end = start + size;
        value = ConvertLocation(start, fromStartKind, option, extent);
    }
    else
    {
        end = PreviewToImage(previewEnd);
        start = end - size;
        value = ConvertLocation(end, fromStartKind, option, extent);
    }
    if (horizontal)
        SetHorizontalValue(value);
    else
        SetVerticalValue(value);
}

// Moves both rectangles along one axis to a typed offset and keeps their sizes. Neither size is
// derived from the other, so repeated typing doesn't let rounding creep into the watermark's
// dimensions.
void CDialogBatchProcessWaterMarkEffect::OffsetTyped(bool horizontal)
{
    if (!owner)
        return;
    // The tool may report back the place it is about to be given. With notices off, OnNotify can
    // drop that echo instead of overwriting the typed number with one converted back from preview
    // pixels.
    owner->SetAcceptNotifications(false);
    const SIZE input = owner->InputSize();
    const int option = horizontal ? GetHorizontalOption() : GetVerticalOption();
    const int value = horizontal ? GetHorizontalValue() : GetVerticalValue();
    const int extent = horizontal ? input.cx : input.cy;
    const int pixels = ConvertLocation(value, option, horizontal ? kLocationPixelsFromLeft : kLocationPixelsFromTop,
                                       extent);
    const int p = ImageToPreview(pixels);
    RECT& preview = owner->PreviewRect();
    LONG& start = horizontal ? preview.left : preview.top;
    LONG& end = horizontal ? preview.right : preview.bottom;
    LONG& inStart = horizontal ? inputRect.left : inputRect.top;
    LONG& inEnd = horizontal ? inputRect.right : inputRect.bottom;
    const LONG inSize = inEnd - inStart;
    if (IsStartAnchored(option) && p >= 0)
    {
        // The far edge moves first because the shift needs the old start: with 40 to 100 and p at
        // 10, the end becomes 70, then the start 10. The branch below follows the same order from
        // the other side.
        end += p - start;
        start = p;
        inStart = pixels;
        inEnd = pixels + inSize;
    }
    else
    {
        start += p - end;
        end = p;
        inEnd = pixels;
        inStart = pixels - inSize;
    }
    owner->ScheduleWatermarkUpdate();
}

// The tab's own controls are answered with TRUE whatever their notification code, so the base
// class doesn't see them.
BOOL CDialogBatchProcessWaterMarkEffect::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id)
    {
    case kReset:
        if (code == BN_CLICKED)
            Reset();
        return TRUE;
    case kCentre:
        if (code == BN_CLICKED && owner)
        {
            owner->CentreWatermark();
            owner->ScheduleWatermarkUpdate();
        }
        return TRUE;
    case kBlend:
        if (code == CBN_SELCHANGE && owner)
            owner->ScheduleWatermarkUpdate();
        return TRUE;
    case kHorizontalAnchor:
    case kVerticalAnchor:
        if (code == CBN_SELCHANGE && owner)
        {
            // A new anchor leaves the watermark where it is and restates its offset in the new
            // terms. The picture doesn't change, so no update is scheduled.
            UpdateOffsetsFromRectangle(id == kHorizontalAnchor);
            owner->SetAcceptNotifications(true);
        }
        return TRUE;
    case kHorizontalEdit:
    case kVerticalEdit:
        // Changes made by code, with ready at 0, and changes while the tab is hidden are not
        // typing and must not move the rectangles.
        if (code == EN_CHANGE && ready && IsWindowVisible())
            OffsetTyped(id == kHorizontalEdit);
        return TRUE;
    default: break;
    }
    return CTabFilterPageEx::OnCommand(wParam, lParam);
}

// The slider's message is consumed once the tab is ready. While the controls are being filled it
// goes to the base class and schedules nothing.
LRESULT CDialogBatchProcessWaterMarkEffect::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFancySliderChanged && owner && ready)
    {
        owner->ScheduleWatermarkUpdate();
        return 0;
    }
    return CTabFilterPageEx::WindowProc(message, wParam, lParam);
}

// ---- the page --------------------------------------------------------------------------------------------------

CDialogBatchProcessWaterMarkMain::CDialogBatchProcessWaterMarkMain() : CTabFilterPageEx(kTemplate, kTitle)
{
    imageTab.SetWatermarkPage(this);
    placementTab.SetWatermarkPage(this);
}

// The tab windows are destroyed while both tab objects are still whole, so messages sent during
// destruction reach complete objects.
CDialogBatchProcessWaterMarkMain::~CDialogBatchProcessWaterMarkMain()
{
    if (placementTab.GetSafeHwnd())
        placementTab.DestroyWindow();
    if (imageTab.GetSafeHwnd())
        imageTab.DestroyWindow();
}

BOOL CDialogBatchProcessWaterMarkMain::CreatePage(CWnd* parent)
{
    return Create(kTemplate, parent);
}

void CDialogBatchProcessWaterMarkMain::SetBatchHost(IBatchProcessHostCB* hostCB)
{
    CTabFilterPageEx::SetBatchHost(hostCB);
    imageTab.SetBatchHost(hostCB);
    placementTab.SetBatchHost(hostCB);
}

BOOL CDialogBatchProcessWaterMarkMain::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    PageScroller::FitToOperationArea(GetSafeHwnd());
    tabs.SubclassDlgItem(kTabs, this);
    // Both hosts are attached before CreatePage, because creating the window runs the tab's
    // OnInitDialog. The insertion order fixes the indices used elsewhere: 0 is the image tab, 1
    // the placement tab.
    for (CTabFilterPageEx* tab : {static_cast<CTabFilterPageEx*>(&imageTab), static_cast<CTabFilterPageEx*>(&placementTab)})
    {
        PageDescriptor descriptor;
        tab->AttachHost(&descriptor, host);
        tab->SetBatchHost(batchHost);
        tab->CreatePage(this);
        tabs.InsertItem(tabs.GetItemCount(), descriptor.title);
    }
    CRect area;
    tabs.GetClientRect(&area);
    tabs.AdjustRect(FALSE, &area);
    CRect own;
    // Taken before any resizing: the image tab's own height becomes the height of both tabs. If
    // the label strip ends at 24, the tab is 300 high and kTabLeft is 4, the content height is
    // 328.
    imageTab.GetClientRect(&own);
    // The tabs as tall as their pages and as wide as the page beside its
    // scroll bar; the page scrolls them within the operation area.
    const int contentHeight = area.top + own.Height() + kTabLeft;
    scroller.Setup(GetSafeHwnd(), contentHeight);
    CRect client;
    // Measured after the scroller is set up, since a scroll bar narrows the client area.
    GetClientRect(&client);
    tabs.SetWindowPos(nullptr, 0, 0, client.Width(), contentHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The display area is worked out again because the tab control has just changed size. The tab
    // pages are siblings of that control, so they are put on top of it to stay visible.
    tabs.GetClientRect(&area);
    tabs.AdjustRect(FALSE, &area);
    for (CWnd* tab : {static_cast<CWnd*>(&imageTab), static_cast<CWnd*>(&placementTab)})
        ::SetWindowPos(tab->GetSafeHwnd(), HWND_TOP, kTabLeft, area.top, area.Width() - 2 * kTabLeft, own.Height(), SWP_NOACTIVATE);
    tabs.SetCurSel(0);
    imageTab.ShowWindow(SW_SHOW);
    placementTab.ShowWindow(SW_HIDE);
    return TRUE;
}

// Shared by user clicks and LoadSettings. Selecting a tab in code sends no change notice, so the
// pages are shown and hidden here. LoadSettings calls it with ready at 0, which suppresses the
// preview request.
void CDialogBatchProcessWaterMarkMain::SelectTab(int index)
{
    if (!tabs.GetSafeHwnd())
        return;
    tabs.SetCurSel(index);
    imageTab.ShowWindow(index == 0 ? SW_SHOW : SW_HIDE);
    placementTab.ShowWindow(index == 1 ? SW_SHOW : SW_HIDE);
    if (ready && host)
        host->RefreshPreview(FALSE);
}

BOOL CDialogBatchProcessWaterMarkMain::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kTabs && header->code == TCN_SELCHANGE)
    {
        SelectTab(tabs.GetCurSel());
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

// Prefers the record the host holds now and falls back to the last one loaded. The result is null
// when neither is an image overlay, so callers must check it.
CBatchImageOverlay* CDialogBatchProcessWaterMarkMain::Settings()
{
    if (batchHost)
        if (auto* overlay = dynamic_cast<CBatchImageOverlay*>(batchHost->GetOperationSettings(kBatchImageOverlay)))
            return overlay;
    return dynamic_cast<CBatchImageOverlay*>(lastSettings);
}

SIZE CDialogBatchProcessWaterMarkMain::InputSize()
{
    int w = 0, h = 0;
    if (batchHost)
        batchHost->GetStageInputSize(&w, &h);
    return SIZE{w, h};
}

// The working image gives the real preview size. Without one the input size is used, which is 0 by
// 0 when there is no batch host.
SIZE CDialogBatchProcessWaterMarkMain::PreviewSize()
{
    CDIBPtr preview;
    if (host)
        host->GetWorkingImage(&preview, FALSE);
    if (!preview.IsNull())
        return SIZE{preview->GetWidth(), preview->GetHeight()};
    return InputSize();
}

// Loads a record with ready at 0, so that filling the controls isn't taken for a user's change.
// With noPreview, or for a fresh record, both tabs are loaded; otherwise just the selected one is.
void CDialogBatchProcessWaterMarkMain::LoadSettings(CBatchPlusOperation* settings, BOOL noPreview)
{
    ready = 0;
    lastSettings = settings;
    auto* overlay = dynamic_cast<CBatchImageOverlay*>(settings);
    if (!overlay || !GetSafeHwnd())
    {
        ready = 1;
        return;
    }
    SelectTab(overlay->GetTab() == CBatchImageOverlay::kTabMisc ? 1 : 0);
    CBatchImageOverlayMisc& misc = overlay->GetMisc();
    // A record never placed (or reset): both tabs start over.
    const bool fresh = misc.GetHorizontalValue() < 0 && misc.GetVerticalValue() < 0;
    if (fresh)
    {
        // The picture comes first because the Reset that follows centres the watermark, and
        // CentreWatermark gives up without a picture.
        imageTab.UseBuiltInPicture();
        placementTab.Reset();
    }
    if (noPreview || fresh)
    {
        imageTab.LoadSettings(overlay, /*loadPicture=*/TRUE);
        if (fresh)
        {
            // The place chosen by Reset is written into the record before the placement tab loads
            // from it. Otherwise that load would read the negative offsets back over the new ones.
            misc.SetHorizontalOption(placementTab.GetHorizontalOption());
            misc.SetHorizontalValue(placementTab.GetHorizontalValue());
            misc.SetVerticalOption(placementTab.GetVerticalOption());
            misc.SetVerticalValue(placementTab.GetVerticalValue());
            const RECT& r = placementTab.InputRect();
            misc.SetWidth(r.right - r.left);
            misc.SetHeight(r.bottom - r.top);
        }
        placementTab.LoadSettings(overlay, noPreview);
        if (noPreview)
        {
            ready = 1;
            return;
        }
    }
    else if (tabs.GetCurSel() == 0)
        imageTab.LoadSettings(overlay, /*loadPicture=*/FALSE);
    else
        placementTab.LoadSettings(overlay, noPreview);
    // The timer lets this call finish before the tool is updated. It is skipped while the tool is
    // taking parameters, which would otherwise start another round.
    if (tool && !updateInProgress)
        SetTimer(kTimerTool, 0, nullptr);
    ready = 1;
}

void CDialogBatchProcessWaterMarkMain::StoreSettings(CBatchPlusOperation* settings)
{
    CTabFilterPageEx::StoreSettings(settings);
    auto* overlay = dynamic_cast<CBatchImageOverlay*>(settings);
    if (!overlay || !GetSafeHwnd())
        return;
    overlay->SetModified(1);
    overlay->SetTab(tabs.GetCurSel() == 1 ? CBatchImageOverlay::kTabMisc : CBatchImageOverlay::kTabImage);
    imageTab.StoreSettings(overlay);
    placementTab.StoreSettings(overlay);
    CBatchImageOverlayMisc& misc = overlay->GetMisc();
    const CDIBPtr picture = imageTab.GetPicture();
    // Width and height are filled in separately: with a 640 by 480 picture, a width of 0 becomes
    // 640 while a height already set stays as it is.
    if (misc.GetWidth() == 0 && !picture.IsNull())
        misc.SetWidth(picture->GetWidth());
    if (misc.GetHeight() == 0 && !picture.IsNull())
        misc.SetHeight(picture->GetHeight());
}

void CDialogBatchProcessWaterMarkMain::ActivateTool()
{
    if (!host)
        return;
    host->CreateTool(kWatermarkToolId, nullptr);
    tool = host->GetTool();
    if (!tool)
        return;
    // The tool draws on layers over the preview: the host builds them, the tool joins them.
    if (auto* layering = dynamic_cast<IBatchProcessLayering*>(host))
    {
        layering->BeginToolLayer();
        tool->SetView(nullptr);
    }
    tool->Attach(this);
    // Sent directly rather than through the timer, so the new tool has its picture and place by
    // the time this returns.
    SendToolUpdate();
}

// Lines the page up with the tool the host holds now. A missing tool is created, and one that
// differs from the remembered pointer must be attached again before its notices can reach this
// page.
void CDialogBatchProcessWaterMarkMain::RefreshTool()
{
    CEditViewTool* current = host ? host->GetTool() : nullptr;
    if (!current)
    {
        ActivateTool();
        return;
    }
    if (current != tool)
    {
        tool = current;
        tool->Attach(this);
    }
    current->SetView(nullptr);
    ScheduleWatermarkUpdate();
}

void CDialogBatchProcessWaterMarkMain::DeactivateTool()
{
    // Asked before the base class deactivates the tool, because afterwards the host may no longer
    // have one and the tool layer would not be ended.
    const bool had = host && host->GetTool();
    CTabFilterPageEx::DeactivateTool();
    tool = nullptr;
    if (had)
        if (auto* layering = dynamic_cast<IBatchProcessLayering*>(host))
            layering->EndToolLayer();
}

// Changes from both tabs and from dragging meet here and go out by two timers: one leads to
// SendToolUpdate, the other to the host's RefreshPreview. Starting a running timer again restarts
// its delay, so a burst of changes ends in one update. Calls made while the tool is taking
// parameters start no timer.
void CDialogBatchProcessWaterMarkMain::ScheduleWatermarkUpdate()
{
    if (ready)
        updatePending = 1;
    if (updateInProgress || !GetSafeHwnd())
        return;
    if (tool)
        SetTimer(kTimerTool, kToolDelayMs, nullptr);
    // A change reaches the preview also before the tool is there (it switches the operation on).
    if (tool || ready)
    {
        SetTimer(kTimerRender, kRenderDelayMs, nullptr);
        renderDue = true;
    }
}

// Collects what the tool needs from both tabs and previewRect. A pending reset in the settings
// overrides opacity, path, key colour and blend mode, while the remaining fields still come from
// the image tab.
void CDialogBatchProcessWaterMarkMain::FillToolRecord(CWatermarkParams& record)
{
    CBatchImageOverlay* overlay = Settings();
    if (overlay && overlay->GetReset())
    {
        // Centring must come before previewRect is copied into the record below. The reset mark is
        // then cleared, so the next update uses the controls again.
        CentreWatermark();
        overlay->ClearReset();
        record.opacity = 100;
        record.fileName = CBatchImageOverlayImage::kBuiltInPath;
        record.keyColour = 0;
        record.blendMode = 0;
    }
    else
    {
        record.opacity = placementTab.GetOpacity();
        record.fileName = imageTab.GetPath();
        record.keyColour = static_cast<int>(imageTab.GetKeyColour());
        record.blendMode = placementTab.GetBlendMode();
    }
    record.applyKeyColour = imageTab.TransparencyApplied() ? 1 : 0;
    record.picture = imageTab.GetPicture();
    record.alpha = imageTab.GetMask();
    record.reserved = 0;
    record.progress = nullptr;
    record.progressData = nullptr;
    record.rect = previewRect;
    record.applyAlpha = imageTab.AlphaApplied() ? 1 : 0;
    record.keepAspect = imageTab.KeepsAspect() ? 1 : 0;
    // The ratio is height over width, so an 800 by 600 picture gives 0.75; the cast avoids integer
    // division. Without a picture of positive width the record keeps its initial ratio.
    if (const CDIBPtr p = imageTab.GetPicture(); !p.IsNull() && p->GetWidth() > 0)
        record.aspectRatio = static_cast<double>(p->GetHeight()) / p->GetWidth();
}

void CDialogBatchProcessWaterMarkMain::SendToolUpdate()
{
    auto* watermark = dynamic_cast<CWatermarkTool*>(host ? host->GetTool() : nullptr);
    if (!watermark)
        return;
    auto record = std::make_unique<CWatermarkParams>();
    FillToolRecord(*record);
    // Cleared before the call, so a change that arrives while the tool is working marks the update
    // as pending again.
    updatePending = 0;
    updateInProgress = 1;
    // Ownership of the record passes to the tool here; nothing on this side deletes it. The flag
    // around the call keeps notices sent from inside it from scheduling further updates.
    watermark->SetParameters(record.release());
    updateInProgress = 0;
    // Notices are off after a typed offset, so the tool now holds that typed place. OnNotify uses
    // this to tell an echo from a drag.
    if (!acceptNotifications)
        typedPlaceSent = true;
}

LRESULT CDialogBatchProcessWaterMarkMain::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (scroller.Handle(GetSafeHwnd(), message, wParam))
        return 0;
    if (message == WM_TIMER && wParam == kTimerTool)
    {
        // Windows timers repeat until killed, so each is stopped on its first tick.
        KillTimer(kTimerTool);
        SendToolUpdate();
        return 0;
    }
    // Also when the page is hidden with its request still due (the user chose
    // another row at once): the host stores the last change while it is ours.
    const bool hiddenWhileDue = message == WM_SHOWWINDOW && !wParam && renderDue;
    if ((message == WM_TIMER && wParam == kTimerRender) || hiddenWhileDue)
    {
        KillTimer(kTimerRender);
        renderDue = false;
        if (!updateInProgress && ready && host)
            host->RefreshPreview(FALSE);
        // A timer tick ends here, but the hide message must still reach the base class.
        if (!hiddenWhileDue)
            return 0;
    }
    return CTabFilterPageEx::WindowProc(message, wParam, lParam);
}

// Moves the rectangle inside the preview and tells whether anything changed. In a preview 100
// wide, 90 to 120 becomes 70 to 99, and one 150 wide is cut to 0 to 99. The left edge is handled
// before the right because shifting right can push the far side out.
bool CDialogBatchProcessWaterMarkMain::ClampToPreview(RECT& r)
{
    const SIZE preview = PreviewSize();
    const RECT before = r;
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    if (r.left < 0)
    {
        r.right -= r.left;
        r.left = 0;
    }
    if (r.right > preview.cx - 1)
    {
        r.left = std::max<LONG>(0, preview.cx - width);
        r.right = preview.cx - 1;
    }
    if (r.top < 0)
    {
        r.bottom -= r.top;
        r.top = 0;
    }
    if (r.bottom > preview.cy - 1)
    {
        r.top = std::max<LONG>(0, preview.cy - height);
        r.bottom = preview.cy - 1;
    }
    return before.left != r.left || before.top != r.top || before.right != r.right || before.bottom != r.bottom;
}

// Centres the watermark at its image size scaled to the preview. With a preview 400 wide, a scale
// of 0.5 and a width of 200, the left edge is 150.5 cut to 150 and the right edge is 250. Without
// a picture, a size or a preview it changes nothing. The caller schedules the update.
void CDialogBatchProcessWaterMarkMain::CentreWatermark()
{
    const RECT& input = placementTab.InputRect();
    const int w = input.right - input.left, h = input.bottom - input.top;
    if (imageTab.GetPicture().IsNull() || w <= 0 || h <= 0)
        return;
    const SIZE preview = PreviewSize();
    if (preview.cx <= 0 || preview.cy <= 0)
        return;
    const double r = GetPreviewScale();
    previewRect.left = Truncated((preview.cx - r * w) / 2 + 0.5);
    previewRect.top = Truncated((preview.cy - r * h) / 2 + 0.5);
    previewRect.right = previewRect.left + Truncated(r * w);
    previewRect.bottom = previewRect.top + Truncated(r * h);
    placementTab.UpdateOffsetsFromRectangle(true);
    placementTab.UpdateOffsetsFromRectangle(false);
    acceptNotifications = true;
}

// The width and height held in previewRect are copied unscaled as image pixels, and
// CentreWatermark then scales them. A previewRect 200 wide at a scale of 0.5 thus ends up 100 wide
// in the preview.
void CDialogBatchProcessWaterMarkMain::CentreAtPictureSize()
{
    RECT& input = placementTab.InputRect();
    input.right = input.left + (previewRect.right - previewRect.left);
    input.bottom = input.top + (previewRect.bottom - previewRect.top);
    CentreWatermark();
}

// Rebuilds previewRect from inputRect at the current scale, so repeated zooming doesn't add up
// rounding errors. Image edges 100 and 300 at 0.25 become 25 and 75. The anchored edge is scaled
// and the other follows from the size.
void CDialogBatchProcessWaterMarkMain::OnPreviewZoom(int, int)
{
    const RECT& input = placementTab.InputRect();
    const double r = GetPreviewScale();
    const LONG width = Truncated(r * (input.right - input.left)), height = Truncated(r * (input.bottom - input.top));
    if (IsStartAnchored(placementTab.GetHorizontalOption()))
    {
        previewRect.left = Truncated(r * input.left);
        previewRect.right = previewRect.left + width;
    }
    else
    {
        previewRect.right = Truncated(r * input.right);
        previewRect.left = previewRect.right - width;
    }
    if (IsStartAnchored(placementTab.GetVerticalOption()))
    {
        previewRect.top = Truncated(r * input.top);
        previewRect.bottom = previewRect.top + height;
    }
    else
    {
        previewRect.bottom = Truncated(r * input.bottom);
        previewRect.top = previewRect.bottom - height;
    }
    // The offsets are rewritten only if clamping moved something; otherwise the user's exact
    // numbers survive a zoom.
    if (ClampToPreview(previewRect))
    {
        placementTab.UpdateOffsetsFromRectangle(true);
        placementTab.UpdateOffsetsFromRectangle(false);
    }
    acceptNotifications = true;
}

// Takes a place reported by the tool, in preview pixels, and carries it through to the offsets and
// a new update. Other codes and empty data are ignored.
void CDialogBatchProcessWaterMarkMain::OnNotify(int code, void* data)
{
    if (code != kWatermarkPlaced || !data)
        return;
    const RECT& told = *static_cast<const RECT*>(data);
    if (!acceptNotifications)
    {
        // The tool tells nothing when it takes a place from the page, so once
        // it holds the typed place a notice of another place is the user's
        // drag, not an echo: dropping it would lose that drag.
        const bool echo = !typedPlaceSent || EqualRect(&told, &previewRect);
        // Listening resumes whether or not this notice is an echo, so at most one is dropped for a
        // typed offset.
        SetAcceptNotifications(true);
        if (echo)
            return;
    }
    previewRect = told;
    // Clamped before the offsets are derived, so the edits show the place the watermark really
    // gets.
    ClampToPreview(previewRect);
    placementTab.UpdateOffsetsFromRectangle(true);
    placementTab.UpdateOffsetsFromRectangle(false);
    ScheduleWatermarkUpdate();
}
