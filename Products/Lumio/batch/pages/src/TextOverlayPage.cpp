// The text overlay page: its tabs, the text box on the preview, the text
// tool and the drawing record handed to it.
#include "Products/Lumio/batch/pages/TextOverlayPage.h"

#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/filters/BatchFilterTextOverlay.h"
#include "Products/Lumio/batch/settings/BatchTextOverlay.h"
#include "Products/Lumio/batch/wizard/BatchHostInterfaces.h"
#include "Products/Lumio/batch/pages/OverlayLocation.h"
#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/tools/BatchTextTool.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Lets the user describe a text overlay in three tabs and keeps the preview's text tool in step
// with them. A change arrives at ScheduleToolUpdate, which starts two timers: one hands a freshly
// built drawing record to the tool, the other asks the host for a new preview. The record comes
// from storing the tabs into a scratch operation, laying that out and copying the result into the
// tool's own structure. In the other direction, a box dragged on the preview returns through
// OnNotify and becomes edge positions for the general tab. While ready is 0 no preview is
// requested, and updateInProgress keeps a running tool update from scheduling another.
constexpr GUID kTextToolId = {0xB8AE2CE5, 0xC6A4, 0x4C09, {0x99, 0xA3, 0xB8, 0x78, 0xC5, 0x93, 0x0F, 0x4E}};
constexpr int kRelativeUnit = 1024;  // relative sizes are per this many pixels of the diagonal
constexpr int kTenthsPerPixel = 720; // tenths of a point per pixel, over the screen's 96 dots per inch
constexpr int kScreenDpi = 96;
} // namespace

CDialogBatchProcessTextOverlay::CDialogBatchProcessTextOverlay() : CTabFilterPageEx(kTemplate, kTitle)
{
    general.SetTextOverlayPage(this);
    boxEffect.SetTextOverlayPage(this);
    textEffect.SetTextOverlayPage(this);
}

CDialogBatchProcessTextOverlay::~CDialogBatchProcessTextOverlay()
{
    // The tab windows go first, while the tab objects and this page still exist to take their last
    // messages. A tab whose window was not made is skipped.
    for (CWnd* tab : {static_cast<CWnd*>(&textEffect), static_cast<CWnd*>(&boxEffect), static_cast<CWnd*>(&general)})
        if (tab->GetSafeHwnd())
            tab->DestroyWindow();
}

BOOL CDialogBatchProcessTextOverlay::CreatePage(CWnd* parent)
{
    return Create(kTemplate, parent);
}

void CDialogBatchProcessTextOverlay::SetBatchHost(IBatchProcessHostCB* hostCB)
{
    // The tabs keep their own host pointer, so a change of host has to reach all three.
    // OnInitDialog hands it over again just before each tab is created.
    CTabFilterPageEx::SetBatchHost(hostCB);
    general.SetBatchHost(hostCB);
    boxEffect.SetBatchHost(hostCB);
    textEffect.SetBatchHost(hostCB);
}

BOOL CDialogBatchProcessTextOverlay::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    // The tabs lay their text box out as they are made: not ready until then,
    // or that would ask for a preview later and switch the operation on.
    ready = 0;
    PageScroller::FitToOperationArea(GetSafeHwnd());
    textBox = kFirstTextBox;
    tabs.SubclassDlgItem(kTabs, this);
    // The order here fixes the tab indices: 0 general, 1 box effect, 2 text effect. SelectTab,
    // LoadSettings and StoreSettings rely on the same numbers.
    CTabFilterPageEx* children[3] = {&general, &boxEffect, &textEffect};
    for (CTabFilterPageEx* tab : children)
    {
        PageDescriptor descriptor;
        // Both hosts are in place before CreatePage, because creating the tab runs its
        // initialisation. The descriptor's title then names the tab item.
        tab->AttachHost(&descriptor, host);
        tab->SetBatchHost(batchHost);
        tab->CreatePage(this);
        tabs.InsertItem(tabs.GetItemCount(), descriptor.title);
    }
    CRect area;
    // Measured after the items are in, since the tab strip takes its height from them. AdjustRect
    // with FALSE turns the control's rectangle into the area left for a page, so area.top is the
    // height of the strip.
    tabs.GetClientRect(&area);
    tabs.AdjustRect(FALSE, &area);
    CRect own;
    general.GetClientRect(&own);
    // The tabs as tall as their pages and as wide as the page beside its
    // scroll bar; the page scrolls them within the operation area.
    const int contentHeight = area.top + own.Height() + kTabLeft;
    // Set up before the client width is read, so a scroll bar that appears is already taken off
    // the width given to the tabs.
    scroller.Setup(GetSafeHwnd(), contentHeight);
    CRect client;
    GetClientRect(&client);
    tabs.SetWindowPos(nullptr, 0, 0, client.Width(), contentHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The control has just been resized, so the display area is worked out again before the pages
    // are placed in it.
    tabs.GetClientRect(&area);
    tabs.AdjustRect(FALSE, &area);
    // The pages are children of this dialog and siblings of the tab control. They go to the top of
    // the z-order, or the control would cover them.
    for (CWnd* tab : children)
        ::SetWindowPos(tab->GetSafeHwnd(), HWND_TOP, kTabLeft, area.top, area.Width() - 2 * kTabLeft, own.Height(), SWP_NOACTIVATE);
    tabs.SetCurSel(0);
    general.ShowWindow(SW_SHOW);
    boxEffect.ShowWindow(SW_HIDE);
    textEffect.ShowWindow(SW_HIDE);
    ready = 1;
    return TRUE;
}

void CDialogBatchProcessTextOverlay::SelectTab(int index)
{
    // Setting the selection from code sends no TCN_SELCHANGE, so calling this from OnNotify does
    // not come round again. LoadSettings calls it with ready at 0, which changes the tab without
    // asking for a preview.
    if (!tabs.GetSafeHwnd())
        return;
    tabs.SetCurSel(index);
    general.ShowWindow(index == 0 ? SW_SHOW : SW_HIDE);
    boxEffect.ShowWindow(index == 1 ? SW_SHOW : SW_HIDE);
    textEffect.ShowWindow(index == 2 ? SW_SHOW : SW_HIDE);
    if (ready && host)
        host->RefreshPreview(FALSE);
}

BOOL CDialogBatchProcessTextOverlay::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Handles the window message; the overload taking a code and a data pointer handles reports
    // about the text box on the preview.
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kTabs && header->code == TCN_SELCHANGE)
    {
        SelectTab(tabs.GetCurSel());
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

SIZE CDialogBatchProcessTextOverlay::InputSize()
{
    // Stays 0 by 0 without a batch host. Callers have to cope with that: the conversions below
    // then return 1, and OnNotify gives up.
    int w = 0, h = 0;
    if (batchHost)
        batchHost->GetStageInputSize(&w, &h);
    return SIZE{w, h};
}

SIZE CDialogBatchProcessTextOverlay::PreviewSize()
{
    CDIBPtr preview;
    // Without a host, or before there is a working image, the size is 0 by 0, which callers take
    // to mean that no preview exists.
    if (host)
        host->GetWorkingImage(&preview, FALSE);
    return preview.IsNull() ? SIZE{0, 0} : SIZE{preview->GetWidth(), preview->GetHeight()};
}

int CDialogBatchProcessTextOverlay::RelativeToPixels(int s)
{
    // Scales by the picture's diagonal, so a setting looks alike on pictures of different sizes. A
    // 4000 by 3000 input has a diagonal of 5000, and a relative size of 20 becomes 20 * 5000 /
    // 1024, rounded to 98 pixels. The squares are taken in double because large sides would
    // overflow an int. The result is at least 1, also when the input size is unknown.
    const SIZE input = InputSize();
    const int d = static_cast<int>(std::sqrt(double(input.cx) * input.cx + double(input.cy) * input.cy) + 0.5);
    const int pixels = MulDiv(s, d, kRelativeUnit);
    return pixels > 0 ? pixels : 1;
}

int CDialogBatchProcessTextOverlay::PixelsToRelative(int p)
{
    // The inverse of RelativeToPixels: with the same diagonal of 5000, 98 pixels give 1024 * 98 /
    // 5000, rounded back to 20. A diagonal of 0 is caught before the division, and the result is
    // again at least 1.
    const SIZE input = InputSize();
    const int d = static_cast<int>(std::sqrt(double(input.cx) * input.cx + double(input.cy) * input.cy) + 0.5);
    const int relative = d > 0 ? MulDiv(kRelativeUnit, p, d) : 0;
    return relative > 0 ? relative : 1;
}

void CDialogBatchProcessTextOverlay::StoreAll(CBatchTextOverlay& settings)
{
    // Collects the overlay as the controls show it now. The box spacing belongs to the page and
    // not to a tab, so it is added here; the selected tab is left out because it does not affect
    // the drawing.
    general.StoreSettings(&settings);
    boxEffect.StoreSettings(&settings);
    textEffect.StoreSettings(&settings);
    settings.m_text.SetBoxSpreadAcross(boxSpacingX);
    settings.m_text.SetBoxSpreadDown(boxSpacingY);
}

void CDialogBatchProcessTextOverlay::LayOutFromControls(TextOverlayDrawParams& params, bool scaled)
{
    // Works on a scratch operation, so a layout can be made at any moment without touching the
    // stored settings.
    CBatchTextOverlay scratch;
    StoreAll(scratch);
    const SIZE input = InputSize();
    // The layout gets two sizes: the input the settings refer to and the target to draw on. With
    // scaled set the target is the preview, but without a usable preview it falls back to the
    // input size.
    SIZE target = input;
    if (scaled)
        if (const SIZE preview = PreviewSize(); preview.cx > 0 && preview.cy > 0)
            target = preview;
    // The two smart pointers are locals so that the entry and the options stay referenced until
    // the layout call has returned; options.Get() is a bare pointer.
    DirEntryRefCountPtr entry = batchHost ? batchHost->GetChosenEntry() : DirEntryRefCountPtr();
    LockedRefCountPtr<CBrowserOptions> options = batchHost ? batchHost->GetBrowserOptions()
                                                           : LockedRefCountPtr<CBrowserOptions>();
    LayoutTextOverlay(scratch, params, input.cx, input.cy, target.cx, target.cy, entry, options.Get());
}

void CDialogBatchProcessTextOverlay::BuildDrawParams(TextOverlayDrawParams& params, bool scaled)
{
    // For the preview, the box the layout computed is replaced by textBox, the rectangle last
    // given to SetTextBox in preview pixels. Unscaled parameters keep the computed box.
    LayOutFromControls(params, scaled);
    if (scaled)
        params.boxRect = textBox;
}

TextOverlaySettings CDialogBatchProcessTextOverlay::ToolSettings(const TextOverlayDrawParams& p)
{
    TextOverlaySettings s;
    s.rect = p.boxRect;
    s.boxFill = p.fillEnabled;
    s.boxBorder = p.borderEnabled;
    s.boxFillOpacity = p.fillOpacity;
    s.boxBorderOpacity = p.borderOpacity;
    s.boxBlendMode = p.boxBlendMode;
    s.boxFillColour = p.fillColor;
    s.boxBorderColour = p.borderColor;
    s.boxBorderWidth = p.borderThickness;
    s.boxShadow = TextOverlayShadow{p.boxShadow.enabled, p.boxShadow.offsetX, p.boxShadow.offsetY, p.boxShadow.opacity,
                                    p.boxShadow.blur};
    s.bevel.on = p.boxBevel.enabled;
    s.bevel.angle = p.boxBevel.angle;
    // The two structures name the bevel values differently: elevation goes to depth, strength to
    // amount and width to softness.
    s.bevel.depth = p.boxBevel.elevation;
    s.bevel.amount = p.boxBevel.strength;
    s.bevel.softness = p.boxBevel.width;
    // A negative index means no effect is chosen, so the edge stays off even when the effect is
    // enabled.
    s.edge.on = p.boxEffect.enabled && p.boxEffect.index >= 0;
    s.edge.kind = p.boxEffect.index;
    s.edge.param1 = p.boxEffect.first;
    s.edge.param2 = p.boxEffect.second;
    s.edge.angle = p.boxEffect.angle;
    s.edge.param3 = p.boxEffect.option;
    s.text = p.text;
    s.font.faceName = p.faceName;
    // Converts pixels to tenths of a point: a 32 pixel font gives 32 * 720 / 96 = 240, which is 24
    // points.
    s.font.tenthsOfPoint = MulDiv(p.fontSize, kTenthsPerPixel, kScreenDpi);
    s.font.bold = p.bold;
    s.font.italic = p.italic;
    s.font.underline = p.underline;
    s.font.charSet = static_cast<BYTE>(p.charSet);
    s.textColour = p.textColor;
    s.alignment = static_cast<UINT>(p.alignment);
    s.textOpacity = p.textOpacity;
    s.textBlendMode = p.textBlendMode;
    s.textShadow = TextOverlayShadow{p.textShadow.enabled, p.textShadow.offsetX, p.textShadow.offsetY,
                                     p.textShadow.opacity, p.textShadow.blur};
    s.boxMarginX = p.boxSpacingX;
    s.boxMarginY = p.boxSpacingY;
    return s;
}

void CDialogBatchProcessTextOverlay::StartTimer(UINT id)
{
    // A delay of 0 is raised by Windows to its minimum, and WM_TIMER comes only once the queue has
    // nothing more urgent. Starting the same id again replaces the timer, so a burst of changes
    // ends in one update.
    if (!GetSafeHwnd())
        return;
    SetTimer(id, 0, nullptr);
    (id == kTimerTool ? toolTimerStarted : renderTimerStarted) = true;
}

void CDialogBatchProcessTextOverlay::ScheduleToolUpdate()
{
    // While SendToolUpdate is handing settings over, a change that the tool reports back ends
    // here. Without that check the page and the tool could keep triggering each other.
    updatePending = 1;
    if (updateInProgress)
        return;
    // Without a tool there is nothing to hand over; the preview still follows.
    if (tool)
        StartTimer(kTimerTool);
    // Held back while controls are being filled, since loading settings is not a change by the
    // user.
    if (ready)
        StartTimer(kTimerRender);
}

void CDialogBatchProcessTextOverlay::SetTextBox(int left, int top, int right, int bottom)
{
    // In preview pixels. Without a tool the box is just remembered, and the next SendToolUpdate
    // picks it up through BuildDrawParams.
    textBox = RECT{left, top, right, bottom};
    if (tool)
        ScheduleToolUpdate();
}

void CDialogBatchProcessTextOverlay::SendToolUpdate()
{
    // Asks the host for its current tool instead of using the member, and does nothing when that
    // is missing or is not the text tool.
    auto* text = dynamic_cast<CBatchTextTool*>(host ? host->GetTool() : nullptr);
    if (!text)
        return;
    TextOverlayDrawParams params;
    BuildDrawParams(params, /*scaled=*/true);
    updatePending = 0;
    // The flag spans just the handover, during which ScheduleToolUpdate and the preview timer both
    // hold back.
    updateInProgress = 1;
    text->SetSettings(new TextOverlaySettings(ToolSettings(params)));
    updateInProgress = 0;
}

LRESULT CDialogBatchProcessTextOverlay::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The scroller sees each message first; what it handles goes no further.
    if (scroller.Handle(GetSafeHwnd(), message, wParam))
        return 0;
    if (message == WM_TIMER && wParam == kTimerTool)
    {
        // A window timer repeats until it is killed, so it is stopped before the work to make it
        // fire once. The tool may have been dropped since the timer was started, hence the test
        // that follows.
        KillTimer(kTimerTool);
        toolTimerStarted = false;
        if (tool)
            SendToolUpdate();
    }
    else if ((message == WM_TIMER && wParam == kTimerRender) || (message == WM_SHOWWINDOW && !wParam && renderTimerStarted))
    {
        // Also when the page is hidden with its request still due (the user chose
        // another row at once): the host stores the last change while it is ours.
        KillTimer(kTimerRender);
        renderTimerStarted = false;
        // A request that falls into a tool update or into loading is dropped here, with its timer
        // already stopped.
        if (!updateInProgress && ready && host)
            host->RefreshPreview(FALSE);
    }
    return CTabFilterPageEx::WindowProc(message, wParam, lParam);
}

void CDialogBatchProcessTextOverlay::LoadSettings(CBatchPlusOperation* settings, BOOL noPreview)
{
    // Filling the controls raises the same notifications as typing, and ready at 0 keeps them from
    // asking for previews. Each way out sets it back to 1.
    ready = 0;
    auto* overlay = dynamic_cast<CBatchTextOverlay*>(settings);
    if (!overlay || !GetSafeHwnd())
    {
        ready = 1;
        return;
    }
    const int tab = overlay->GetTab();
    // Translates the stored tab into the index order of OnInitDialog; a value that is neither text
    // nor box effect selects the text effect tab.
    SelectTab(tab == CBatchTextOverlay::kTabText ? 0 : tab == CBatchTextOverlay::kTabBoxEffect ? 1 : 2);
    // The spacing is set before the tabs load, so that a layout made while they fill already uses
    // the new values.
    boxSpacingX = overlay->m_text.GetBoxSpreadAcross();
    boxSpacingY = overlay->m_text.GetBoxSpreadDown();
    general.LoadSettings(overlay, noPreview);
    textEffect.LoadSettings(overlay, noPreview);
    boxEffect.LoadSettings(overlay, noPreview);
    // Starts the tool timer alone: the box on the preview has to follow the loaded settings, but
    // no new preview is requested.
    if (!noPreview && tool && !updateInProgress)
        StartTimer(kTimerTool);
    ready = 1;
}

void CDialogBatchProcessTextOverlay::StoreSettings(CBatchPlusOperation* settings)
{
    CTabFilterPageEx::StoreSettings(settings);
    auto* overlay = dynamic_cast<CBatchTextOverlay*>(settings);
    if (!overlay || !GetSafeHwnd())
        return;
    // The reverse of the mapping in LoadSettings; with no tab selected the text tab is stored.
    const int tab = tabs.GetCurSel();
    overlay->SetTab(tab == 1 ? CBatchTextOverlay::kTabBoxEffect
                    : tab == 2 ? CBatchTextOverlay::kTabTextEffect
                               : CBatchTextOverlay::kTabText);
    general.StoreSettings(overlay);
    textEffect.StoreSettings(overlay);
    boxEffect.StoreSettings(overlay);
    overlay->m_text.SetBoxSpreadAcross(boxSpacingX);
    overlay->m_text.SetBoxSpreadDown(boxSpacingY);
}

void CDialogBatchProcessTextOverlay::ActivateTool()
{
    if (!host)
        return;
    // The tool is created by the host and then fetched from it, so a failed creation shows up as a
    // null tool and leaves the page without one.
    host->CreateTool(kTextToolId, nullptr);
    tool = host->GetTool();
    if (!tool)
        return;
    // The tool draws on layers over the preview: the host builds them, the tool joins them.
    if (auto* layering = dynamic_cast<IBatchProcessLayering*>(host))
    {
        // The layer has to exist before the tool is given its view, and both come before the tool
        // is attached and gets its first settings.
        layering->BeginToolLayer();
        tool->SetView(nullptr);
    }
    tool->Attach(this);
    // Sent directly and not through the timer, so the tool has its settings as soon as it is
    // active.
    SendToolUpdate();
}

void CDialogBatchProcessTextOverlay::RefreshTool()
{
    // The host's tool decides: with none there, a new one is made; if it differs from the
    // remembered one, the page adopts it and attaches again.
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
    ScheduleToolUpdate();
}

void CDialogBatchProcessTextOverlay::DeactivateTool()
{
    // Noted before the base class runs, because afterwards the host may no longer have a tool to
    // ask about.
    const bool had = host && host->GetTool();
    CTabFilterPageEx::DeactivateTool();
    // Cleared so that a tool timer still due finds nothing to update.
    tool = nullptr;
    if (had)
        if (auto* layering = dynamic_cast<IBatchProcessLayering*>(host))
            layering->EndToolLayer();
}

void CDialogBatchProcessTextOverlay::OnPreviewZoom(int, int)
{
    // The text box is kept in preview pixels, so another zoom means it has to be laid out afresh.
    general.LayoutTextBox();
}

void CDialogBatchProcessTextOverlay::OnNotify(int code, void* data)
{
    if (code != kBatchTextMoved || !data)
        return;
    // The data is eight ints: the box as it is now, then as it was before, each as left, top,
    // right, bottom. Equal sizes mean the box was moved, a different width or height that it was
    // resized.
    const int* v = static_cast<const int*>(data);
    const RECT now{v[0], v[1], v[2], v[3]}, before{v[4], v[5], v[6], v[7]};
    const bool widthChanged = now.right - now.left != before.right - before.left;
    const bool heightChanged = now.bottom - now.top != before.bottom - before.top;
    const SIZE input = InputSize(), preview = PreviewSize();
    // Both sizes are needed for the scaling below, which divides by the preview's.
    if (preview.cx <= 0 || preview.cy <= 0 || input.cx <= 0 || input.cy <= 0)
        return;
    const int W = input.cx, H = input.cy;
    // From preview to input pixels: with a 4000 wide input on an 800 wide preview, a left edge at
    // 100 becomes 500.
    RECT r{MulDiv(now.left, W, preview.cx), MulDiv(now.top, H, preview.cy), MulDiv(now.right, W, preview.cx),
           MulDiv(now.bottom, H, preview.cy)};
    if (!widthChanged && !heightChanged)
    {
        // A moved box is pushed back inside the picture with its size kept. With W at 4000, a
        // right edge at 4010 shifts the box by 11, to 3999. A resized box is not shifted.
        if (r.left < 0)
            OffsetRect(&r, -r.left, 0);
        if (r.right >= W)
            OffsetRect(&r, -(r.right - W + 1), 0);
        if (r.top < 0)
            OffsetRect(&r, 0, -r.top);
        if (r.bottom >= H)
            OffsetRect(&r, 0, -(r.bottom - H + 1));
    }
    // Four edges in the order left, right, top, bottom, which the indices below depend on.
    int kinds[4], values[4];
    general.GetEdges(kinds, values);
    // Picks how the edges of a resized axis are expressed. Each edge keeps its unit, pixels or
    // percent, and is measured from the side whose half it lies in. An automatic edge borrows the
    // unit of the other one; if both are automatic, percent is used. With W at 4000, a pixel edge
    // at 500 counts from the left and one at 3200 from the right. Both units are read before start
    // and end are overwritten.
    auto newKinds = [](int& start, int& end, LONG a, LONG b, int half, int pixelsStart, int pixelsEnd,
                       int percentStart, int percentEnd) {
        const auto pixels = [&](int k) { return k == pixelsStart || k == pixelsEnd; };
        const bool startPixels = pixels(start) || (start == kLocationAutomatic && pixels(end));
        const bool endPixels = pixels(end) || (end == kLocationAutomatic && startPixels);
        start = a < half ? (startPixels ? pixelsStart : percentStart) : (startPixels ? pixelsEnd : percentEnd);
        end = b < half ? (endPixels ? pixelsStart : percentStart) : (endPixels ? pixelsEnd : percentEnd);
    };
    if (widthChanged)
        newKinds(kinds[0], kinds[1], r.left, r.right, W / 2, kLocationPixelsFromLeft, kLocationPixelsFromRight,
                 kLocationPercentFromLeft, kLocationPercentFromRight);
    if (heightChanged)
        newKinds(kinds[2], kinds[3], r.top, r.bottom, H / 2, kLocationPixelsFromTop, kLocationPixelsFromBottom,
                 kLocationPercentFromTop, kLocationPercentFromBottom);
    // After a resize neither edge is automatic, so this concerns a width that did not change. The
    // edge nearer its side of the picture is pinned in percent and the other stays automatic. For
    // a box from 3000 to 3800 in a width of 4000, the gap of 200 on the right is less than 3000,
    // so the right edge is pinned. A tie pins the left.
    if (kinds[0] == kLocationAutomatic || kinds[1] == kLocationAutomatic)
    {
        if (W - r.right < r.left)
            kinds[1] = kLocationPercentFromRight, kinds[0] = kLocationAutomatic;
        else
            kinds[0] = kLocationPercentFromLeft, kinds[1] = kLocationAutomatic;
    }
    // The same choice for the height, where a tie pins the top.
    if (kinds[2] == kLocationAutomatic || kinds[3] == kLocationAutomatic)
    {
        if (H - r.bottom < r.top)
            kinds[3] = kLocationPercentFromBottom, kinds[2] = kLocationAutomatic;
        else
            kinds[2] = kLocationPercentFromTop, kinds[3] = kLocationAutomatic;
    }
    const LONG at[4] = {r.left, r.right, r.top, r.bottom};
    // Converts each pinned edge from pixels off the left or top into its chosen kind. An automatic
    // edge keeps the value the general tab had for it.
    for (int edge = 0; edge < 4; ++edge)
        if (kinds[edge] != kLocationAutomatic)
            values[edge] = ConvertLocation(at[edge], edge < 2 ? kLocationPixelsFromLeft : kLocationPixelsFromTop,
                                           kinds[edge], edge < 2 ? W : H);
    // The edges go into the controls first, because the layout that follows is meant to start from
    // them.
    general.SetEdges(kinds, values);
    general.LayoutTextBox();
}
