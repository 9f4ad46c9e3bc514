// The operation pages' base.
#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"

#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/settings/BatchPlusOperation.h"
#include "Products/Lumio/batch/wizard/BatchHostInterfaces.h"
#include "Products/Lumio/edit/engine/FilterBase.h"

#include "Platform/mfc/WinApp.h"
#include "Common/ui/VisualStyles.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Theme.h"

#include <algorithm>

CTabFilterPageEx::CTabFilterPageEx(UINT templateId, UINT titleId, CWnd* parent)
    : CTabFilterPage(templateId, parent), titleId(titleId)
{
    // The dialog's own colours, not the edit panels' scheme.
    SetSchemeColors(FALSE);
}

CTabFilterPageEx::~CTabFilterPageEx() = default;

// Remembers the host even when no descriptor is asked for; the answer is 1 in either case.
int CTabFilterPageEx::AttachHost(PageDescriptor* descriptor, IFilterCB* filterHost)
{
    host = filterHost;
    if (descriptor)
    {
        descriptor->kind = kDescriptorKind;
        descriptor->flags = kDescriptorFlags;
        GetPageTitle(descriptor->title, /*flag=*/0);
    }
    return 1;
}

BOOL CTabFilterPageEx::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    if (info)
        GetPageTitle(info->title, 0);
    return TRUE;
}

// The buffer must have room for kTitleLength characters. It is emptied first, so a page without a
// title id leaves an empty string and returns 0.
int CTabFilterPageEx::GetPageTitle(WCHAR* buffer, int)
{
    if (!buffer)
        return 0;
    buffer[0] = 0;
    return titleId ? ::LoadStringW(AfxGetResourceHandle(), titleId, buffer, kTitleLength) : 0;
}

// The base page has no effect of its own: it hands back a duplicate of the source and ignores the
// area, the progress callback and the options.
BOOL CTabFilterPageEx::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                           IP_ProgressCallback, void*, const RenderOptions&)
{
    if (!destination)
        return FALSE;
    *destination = DuplicatePicture(source);
    return TRUE;
}

void CTabFilterPageEx::DeactivateTool()
{
    CTabFilterPage::DeactivateTool();
    tool = nullptr;
}

// Storing switches the operation on, but just when ready is 1. A store that happens while a page
// is still loading its settings, with ready at 0, leaves the activation alone.
void CTabFilterPageEx::StoreSettings(CBatchPlusOperation* settings)
{
    if (settings && ready == 1)
        settings->SetActivated(1);
}

// Preview pixels per pixel of the stage's full-size input, measured on the longer side: a
// 4000x3000 input with a preview 800 wide gives 0.2. Whatever is missing or empty gives 1.0, so
// the conversions below then change nothing.
double CTabFilterPageEx::GetPreviewScale()
{
    if (!batchHost || !host)
        return 1.0;
    CDIBPtr preview;
    host->GetWorkingImage(&preview, FALSE);
    if (preview.IsNull())
        return 1.0;
    int w = 0, h = 0;
    batchHost->GetStageInputSize(&w, &h);
    if (w <= 0 || h <= 0)
        return 1.0;
    return w > h ? static_cast<double>(preview->GetWidth()) / w : static_cast<double>(preview->GetHeight()) / h;
}

// Adding 0.5 before the cut rounds sizes and positions from 0 up to the nearest pixel. Going there
// and back can lose a little: at scale 0.2, 103 becomes 21, and 21 becomes 105.
int CTabFilterPageEx::ImageToPreview(int v) { return static_cast<int>(v * GetPreviewScale() + 0.5); }
int CTabFilterPageEx::PreviewToImage(int v) { return static_cast<int>(v / GetPreviewScale() + 0.5); }

// Selects the first item with this data. Without a match the combo keeps its selection and FALSE
// is returned.
BOOL CTabFilterPageEx::SelectComboItemByData(CComboBox& combo, int value)
{
    for (int i = 0; i < combo.GetCount(); ++i)
        if (static_cast<int>(combo.GetItemData(i)) == value)
        {
            combo.SetCurSel(i);
            return TRUE;
        }
    return FALSE;
}

// No selection gives -1, which a caller cannot tell from an item whose data is -1.
int CTabFilterPageEx::GetSelectedComboItemData(CComboBox& combo)
{
    const int selected = combo.GetCurSel();
    return selected < 0 ? -1 : static_cast<int>(combo.GetItemData(selected));
}

BOOL CTabFilterPageEx::OnInitDialog()
{
    const BOOL answer = CTabFilterPage::OnInitDialog();
    UxTheme_EnableThemeDialogTexture(GetSafeHwnd(), ETDT_ENABLETAB);
    return answer;
}

void CTabFilterPageEx::FitToHeight(int height)
{
    if (!GetSafeHwnd())
        return;
    CRect own;
    GetWindowRect(&own);
    // Taken at the first call alone, because afterwards the window may already be shortened or
    // widened by the bar.
    if (fullSize.cx == 0 && fullSize.cy == 0)
        fullSize = own.Size();
    // With a full height of 400, a room of 300 shows 300 and scrolls, while a room of 500 shows
    // 400 and does not. The inner max keeps the clamp's bounds in order.
    const int shown = std::clamp(height, 1, std::max(1, static_cast<int>(fullSize.cy)));
    // The former state matters: a page that scrolled before and fits now must still go on, to
    // regain its size and lose its bar.
    const bool scrolled = scrolls;
    scrolls = shown < fullSize.cy;
    // A page that fits keeps its own size and its own scroll bar, if any
    // (the overlay pages scroll their tabs themselves).
    if (!scrolls && !scrolled)
        return;
    // The bar takes its width beside the content, which keeps its own.
    const int width = fullSize.cx + (scrolls ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
    // Setup goes back to the top, so the position is saved here and restored afterwards, cut to
    // the new range.
    const int position = scroller.Position();
    if (own.Width() != width || own.Height() != shown)
        SetWindowPos(nullptr, 0, 0, width, shown, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    scroller.Setup(GetSafeHwnd(), fullSize.cy);
    scroller.ScrollTo(GetSafeHwnd(), position);
}

// A message the scroller takes ends here with 0. A wheel turn it declines, as with nothing to
// scroll, goes on to the base class.
LRESULT CTabFilterPageEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The page's own bar (a slider's or a child bar's notice names its window).
    if (scrolls && ((message == WM_VSCROLL && lParam == 0) || message == WM_MOUSEWHEEL) &&
        scroller.Handle(GetSafeHwnd(), message, wParam))
        return 0;
    return CTabFilterPage::WindowProc(message, wParam, lParam);
}

BOOL CTabFilterPageEx::PreTranslateMessage(MSG* msg)
{
    // The parent translates the page's keys; the page itself none.
    CWnd* parent = GetParent();
    return parent ? parent->PreTranslateMessage(msg) : FALSE;
}
