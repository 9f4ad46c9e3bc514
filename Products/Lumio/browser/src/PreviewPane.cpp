/*
 * Shows a preview of the browser's current item in a docking pane, with an optional information
 * area of histogram and text lines. Browser updates reach Update, which picks the item;
 * SetCurrentItem passes its path to the picture control, and the control's decoded callback hands
 * the finished picture to the information area. Both child windows are created on first show, so
 * before that an item is only remembered. Feature 29 and the browser options decide which children
 * are visible and whether the information sits in a strip below the picture or in a column at its
 * right.
 */
#include "Products/Lumio/browser/PreviewPane.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MenuPruning.h"
#include "Common/imaging/Image.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Common/ui/HistogramDisplay.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/FileListControllerBase.h"
#include "Products/Lumio/browse/PreviewCtrl.h"

#include <algorithm>

namespace previewpane
{
constexpr const WCHAR* kInfoClass = u"LumioPreviewInfo";
// Zoom commands of the pane's menu, by "PreviewMode" (0 full size ... 4 fitted).
constexpr UINT kZoomCommands[] = {2121, 2122, 2123, 2124, 2120};
// Histogram display mode: the four curves of the channels asked for.
constexpr int kHistogramAllCurves = 3;
// The information strip's histogram: room for text beside it, at most 400 wide.
constexpr int kStripTextRoom = 80;
constexpr int kStripHistogramMin = 100;
constexpr int kStripHistogramMax = 400;
// The column's histogram: below it at least 100 pixels of text, at most 150 high.
constexpr int kColumnTextRoom = 100;
constexpr int kColumnHistogramMin = 40;
constexpr int kColumnHistogramMax = 150;
// Gap around the histogram and the text. In the column layout the text starts two margins below
// the histogram's height: one above the histogram, one under it.
constexpr int kMargin = 5;
// Smallest sizes of the pane: with information in a column, in a strip, none.
constexpr SIZE kMinimumColumn{330, 160}, kMinimumStrip{190, 160}, kMinimumPicture{110, 110};
// The scheme's information-area colours: the gradient's ends and the text.
COLORREF InfoBackTop() { return GetSchemeColor<174>(); }
COLORREF InfoBackBottom() { return GetSchemeColor<175>(); }
COLORREF InfoText() { return GetSchemeColor<176>(); }

// Registering a class name twice fails, so an earlier registration is looked up first; further
// panes in the same process then reuse it. No background brush is set because CPreviewInfoCtrl
// answers WM_ERASEBKGND itself and paints its whole client area.
void RegisterInfoClass()
{
    WNDCLASSW wc{};
    if (::GetClassInfoW(AfxGetInstanceHandle(), kInfoClass, &wc))
        return;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kInfoClass;
    ::RegisterClassW(&wc);
}

// Without feature 29 the items of the information area leave the menu
// (also from its sub-menus), with the separators they leave behind.
void PruneInformationItems(HMENU popup)
{
    if (IsFeatureAvailable(CBrowserOptions::kShowInfoImageFeature))
        return;
    // An item may sit in a sub-menu, so it is deleted from the menu that holds it, and the
    // separators are tidied there as well as in the top popup at the end.
    for (const UINT id : CPreviewBar::kInformationItems)
    {
        int position = -1;
        if (HMENU holder = FindMenuItemById(popup, id, &position))
        {
            ::DeleteMenu(holder, id, MF_BYCOMMAND);
            RemoveDuplicateSeparators(holder);
        }
    }
    RemoveDuplicateSeparators(popup);
}

// The pane id is ignored because this maker is installed for CPreviewBar::kPaneId alone.
std::unique_ptr<CLumioDockingControlBar> MakePreviewPane(CBrowser& browser, UINT /*paneId*/)
{
    return std::make_unique<CPreviewBar>(browser);
}

// A null entry or a path without text gives an empty string, so callers need no check of their
// own.
CString PathOf(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return CString();
    const CWideString path = entry->GetPath(FALSE);
    return CString(path.GetText() ? path.GetText() : u"");
}

// Two null references do not count as the same item, so an empty current item matches nothing in a
// list of deleted or changed entries.
bool SameItem(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b)
{
    return !a.IsNull() && !b.IsNull() && (a.Get() == b.Get() || a->IsSameEntry(b));
}

std::u16string TrimmedRight(const WCHAR* text)
{
    std::u16string value = text ? text : u"";
    while (!value.empty() && (value.back() == u' ' || value.back() == u'\t' || value.back() == u'\r' ||
                              value.back() == u'\n'))
        value.pop_back();
    return value;
}
} // namespace previewpane


// Only registers the maker; no pane is created here.
void InstallPreviewPane() { SetBrowserPaneMaker(CPreviewBar::kPaneId, &previewpane::MakePreviewPane); }

// ---- the information area ------------------------------------------------------------------------

CPreviewInfoCtrl::CPreviewInfoCtrl(CPreviewBar& owner) : owner(owner) {}

// The histogram is given up with Release, not delete, and before this window, its parent, is
// destroyed.
CPreviewInfoCtrl::~CPreviewInfoCtrl()
{
    if (histogram)
        histogram->Release();
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

// Creates the window with no size; CPreviewBar::LayoutChildren gives it one later. If the
// histogram can't be created, the window is destroyed again and the pointer is null, so FALSE
// leaves nothing half built.
BOOL CPreviewInfoCtrl::Create(CWnd* parent, UINT id)
{
    previewpane::RegisterInfoClass();
    if (!CreateEx(0, previewpane::kInfoClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                  parent ? parent->GetSafeHwnd() : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    histogram = new HistogramDisplay;
    if (!histogram->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, kHistogramId))
    {
        histogram->Release();
        histogram = nullptr;
        DestroyWindow();
        return FALSE;
    }
    histogram->EnableSelection(false);
    histogram->SetMargins(RECT{previewpane::kMargin, previewpane::kMargin, 0, previewpane::kMargin});
    histogram->SetBackColors(previewpane::InfoBackTop(), previewpane::InfoBackBottom());
    // Hidden until SetPicture has real curves to show; an empty histogram would otherwise cover
    // the gradient.
    histogram->SetTextColor(previewpane::InfoText());
    ::ShowWindow(histogram->GetSafeHwnd(), SW_HIDE);
    return TRUE;
}

// Reads the channel choice from the options at each call, so a change must be stored before this
// is called. Without options the three colours are on and grey is off.
void CPreviewInfoCtrl::ApplyChannels()
{
    if (!histogram)
        return;
    COptions* store = owner.GetBrowser().GetOptions();
    int red = 1, green = 1, blue = 1, grey = 0;
    if (store)
    {
        auto held = store->GetBrowserOptions().Lock();
        red = held->previewHistRed, green = held->previewHistGreen, blue = held->previewHistBlue,
        grey = held->previewHistGrey;
    }
    histogram->SetDisplay(previewpane::kHistogramAllCurves, red, green, blue, grey, nullptr, 0);
}

// Takes a new picture, or null to drop the old curves. A histogram without valid data is hidden at
// once, but a valid one is shown by the timer. Each call restarts that timer, so when items change
// in quick succession only the last call's delay runs out. Invalidate also redraws the text, which
// Lines takes from the owner's current item.
void CPreviewInfoCtrl::SetPicture(Image* picture, int page)
{
    if (!m_hWnd)
        return;
    KillTimer(kShowHistogramTimer);
    valid = FALSE;
    if (picture && histogram)
    {
        // A missing page or a picture the histogram refuses leaves valid at FALSE, which keeps the
        // histogram hidden in OnSize and in the timer as well.
        if (const CDIBPtr pixels = picture->GetPageDIB(page); !pixels.IsNull() && histogram->SetImage(pixels))
        {
            ApplyChannels();
            valid = TRUE;
        }
    }
    if (!valid && histogram)
        ::ShowWindow(histogram->GetSafeHwnd(), SW_HIDE);
    SetTimer(kShowHistogramTimer, kShowHistogramDelay, nullptr);
    Invalidate();
}

// Divides the area between histogram and text and records the result in fits, textWidth and
// histogramHeight, which Paint, Lines and the timer rely on. WM_SIZE can arrive while the window
// is still being created, before there is a histogram, hence the first check.
void CPreviewInfoCtrl::OnSize(int cx, int cy)
{
    if (!histogram)
        return;
    const HWND h = histogram->GetSafeHwnd();
    if (stripLayout)
    {
        histogramHeight = 0;
        // Too narrow for both, the text gets the full width. At cx 179 only 99 pixels would be
        // left for the histogram, so it is hidden; at 180 it gets exactly 100.
        if (cx - previewpane::kStripTextRoom < previewpane::kStripHistogramMin)
        {
            fits = FALSE;
            ::ShowWindow(h, SW_HIDE);
            textWidth = cx;
            return;
        }
        // At cx 300 the histogram is 220 wide and the text gets 80; from cx 480 on the histogram
        // stays at 400 and the text takes the rest.
        const int width = std::min(cx - previewpane::kStripTextRoom, previewpane::kStripHistogramMax);
        ::MoveWindow(h, previewpane::kMargin, 0, width, cy, TRUE);
        fits = TRUE;
        ::ShowWindow(h, valid ? SW_SHOW : SW_HIDE);
        textWidth = cx - width;
        return;
    }
    // At cy 139 only 39 pixels would remain, so the histogram is hidden and its height set to 0,
    // which moves the text up to the top. At cy 200 it is 100 high, and from 250 on it stays at
    // 150.
    if (cy - previewpane::kColumnTextRoom < previewpane::kColumnHistogramMin)
    {
        fits = FALSE;
        ::ShowWindow(h, SW_HIDE);
        histogramHeight = 0;
        textWidth = cx;
        return;
    }
    histogramHeight = std::min(cy - previewpane::kColumnTextRoom, previewpane::kColumnHistogramMax);
    ::MoveWindow(h, previewpane::kMargin, previewpane::kMargin, cx - 2 * previewpane::kMargin, histogramHeight, TRUE);
    fits = TRUE;
    ::ShowWindow(h, valid ? SW_SHOW : SW_HIDE);
    textWidth = cx;
}

// Formats the tags in their given order. The limit counts lines kept, not tags tried: a tag that
// has no value for this entry, or only blanks, takes up no line and the next one moves up.
std::vector<std::u16string> CPreviewInfoCtrl::LinesOf(const DirEntryRefCountPtr& entry, const std::vector<int>& tags,
                                                      size_t limit)
{
    std::vector<std::u16string> lines;
    if (entry.IsNull())
        return lines;
    for (const int tag : tags)
    {
        if (lines.size() >= limit)
            break;
        CWideString text;
        if (!CFileListControllerBase::FormatEntryField(entry, tag, text))
            continue;
        std::u16string value = previewpane::TrimmedRight(text.GetText());
        if (value.empty())
            continue;
        // The value of kMarkedTag is set apart as "*(value)"; the others appear as formatted.
        lines.push_back(tag == kMarkedTag ? u"*(" + value + u")" : value);
    }
    return lines;
}

// Nothing is listed for items that aren't images. The tags come from the options, or from the
// default set when there are no options.
std::vector<std::u16string> CPreviewInfoCtrl::Lines() const
{
    const DirEntryRefCountPtr& item = owner.GetCurrentItem();
    if (item.IsNull() || !item->IsImage())
        return {};
    std::vector<int32_t> stored;
    if (COptions* store = owner.GetBrowser().GetOptions())
        store->GetBrowserOptions().Lock()->GetPreviewPhotoInfo(stored);
    else
        stored = CBrowserOptions::DefaultPhotoInfoTags();
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&client);
    // Must match the top used in Paint, or the number of lines would no longer fit the space. With
    // a client height of 200 and a histogram of 100, the text starts at 110 and 90 pixels are
    // divided by kLineHeight.
    const int top = stripLayout ? previewpane::kMargin : histogramHeight + 2 * previewpane::kMargin;
    // The lower bound of 0 matters: a negative count turned into size_t would become a huge limit.
    const size_t limit =
        stripLayout ? size_t(kStripLineLimit) : size_t(std::max(0, (client.Height() - top) / kLineHeight));
    return LinesOf(item, std::vector<int>(stored.begin(), stored.end()), limit);
}

void CPreviewInfoCtrl::Paint(HDC screen)
{
    CRect client;
    GetClientRect(&client);
    const int width = client.Width(), height = client.Height();
    if (width <= 0 || height <= 0)
        return;
    // Drawn off the screen in one 24-bit picture, then copied at once.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, with its first row at the top.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP picture = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Either object may have been created without the other, so each is freed on its own before
    // giving up.
    if (!dc || !picture)
    {
        if (picture)
            ::DeleteObject(picture);
        if (dc)
            ::DeleteDC(dc);
        return;
    }
    HGDIOBJ oldBitmap = ::SelectObject(dc, picture);
    const RECT all{0, 0, width, height};
    DrawGradientRect(dc, &all, previewpane::InfoBackTop(), previewpane::InfoBackBottom(), /*horizontal=*/!stripLayout, /*mirrored=*/false);
    ::SetTextColor(dc, previewpane::InfoText());
    ::SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    const int top = stripLayout ? previewpane::kMargin : histogramHeight + 2 * previewpane::kMargin;
    // The text column is the rightmost textWidth pixels, inset by two margins at the left and one
    // at the right. With a strip 300 wide and textWidth 80 it runs from 230 to 295, clear of the
    // histogram, which ends at 225.
    RECT line{width - textWidth + 2 * previewpane::kMargin, top, width - previewpane::kMargin, top + kLineHeight};
    // DT_NOPREFIX keeps an ampersand in a value from being drawn as an underline; values too long
    // for the column end in an ellipsis. GDI objects are deselected afterwards, since a bitmap
    // can't be deleted while a device context holds it.
    for (const std::u16string& text : Lines())
    {
        ::DrawTextW(dc, text.c_str(), int(text.size()), &line, DT_RIGHT | DT_SINGLELINE | DT_WORD_ELLIPSIS | DT_NOPREFIX);
        line.top += kLineHeight;
        line.bottom += kLineHeight;
    }
    ::BitBlt(screen, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    ::SelectObject(dc, oldFont);
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(picture);
    ::DeleteDC(dc);
}

// Lets the user choose the histogram's channels. A mixed choice, such as red alone, matches none
// of the three entries and so leaves them all unchecked.
void CPreviewInfoCtrl::ShowContextMenu(POINT screen)
{
    COptions* store = owner.GetBrowser().GetOptions();
    if (!store)
        return;
    int red, green, blue, grey;
    {
        // The lock lasts only for this block. TrackPopupMenu runs its own message loop, in which a
        // repaint may lock the same options through Lines.
        auto held = store->GetBrowserOptions().Lock();
        red = held->previewHistRed, green = held->previewHistGreen, blue = held->previewHistBlue,
        grey = held->previewHistGrey;
    }
    HMENU popup = ::CreatePopupMenu();
    const auto check = [](bool on) { return UINT(MF_STRING | (on ? MF_CHECKED : MF_UNCHECKED)); };
    const bool colours = red && green && blue;
    const bool none = !red && !green && !blue;
    ::AppendMenuW(popup, check(none && grey), kGreyOnly, u"&Luminance");
    ::AppendMenuW(popup, check(colours && !grey), kColoursOnly, u"&Colours");
    ::AppendMenuW(popup, check(colours && grey), kAllChannels, u"&All");
    // With TPM_RETURNCMD the chosen id is returned instead of being sent as a command. A dismissed
    // menu returns 0, which falls to the default case and keeps the channels as read.
    const UINT chosen = UINT(::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x,
                                              screen.y, 0, m_hWnd, nullptr));
    ::DestroyMenu(popup);
    switch (chosen)
    {
    case kGreyOnly: red = green = blue = 0, grey = 1; break;
    case kColoursOnly: red = green = blue = 1, grey = 0; break;
    case kAllChannels: red = green = blue = grey = 1; break;
    default: break;
    }
    {
        auto held = store->GetBrowserOptions().Lock();
        held->previewHistRed = red, held->previewHistGreen = green, held->previewHistBlue = blue,
        held->previewHistGrey = grey;
    }
    // Comes after the store, because ApplyChannels reads the channels back from the options.
    ApplyChannels();
}

LRESULT CPreviewInfoCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
    // Reports the background as erased. Paint covers every pixel from its off-screen picture, so
    // erasing first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        Paint(dc);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kShowHistogramTimer)
        {
            // Window timers repeat, so it is stopped here to fire once per SetPicture. The size
            // may have changed during the delay, which is why fits is tested along with valid.
            KillTimer(kShowHistogramTimer);
            if (histogram)
                ::ShowWindow(histogram->GetSafeHwnd(), valid && fits ? SW_SHOW : SW_HIDE);
            return 0;
        }
        break;
    case WM_CONTEXTMENU: ShowContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the pane ------------------------------------------------------------------------------------

CPreviewBar::CPreviewBar(CBrowser& browser) : browser(browser) { browser.Attach(this); }

// Detaches first so that no update reaches a bar being taken apart. The children go next, while
// the bar's members still exist: the information area refers to its owner and the control's
// callbacks capture this.
CPreviewBar::~CPreviewBar()
{
    browser.Detach(this);
    info.reset();
    control.reset();
}

// Uses the layout last set by CreateInfoCtrl, not a fresh reading of the options. Position 0 is
// the column, which needs more width; without options the strip is assumed.
void CPreviewBar::GetMinSize(SIZE& size) const
{
    int position = 1;
    if (COptions* store = browser.GetOptions())
        position = store->GetBrowserOptions().Lock()->previewInfoPosition;
    if (layout == kInformationOnly || layout == kPictureAndInformation)
        size = position == 0 ? previewpane::kMinimumColumn : previewpane::kMinimumStrip;
    else
        size = previewpane::kMinimumPicture;
}

// Drops both entry references along with the preview, so the bar no longer keeps entries alive
// once its frame closes.
void CPreviewBar::OnFrameClosing()
{
    if (control)
        control->ClearPreview(TRUE);
    current = DirEntryRefCountPtr();
    remembered = DirEntryRefCountPtr();
}

int CPreviewBar::ShowInfoImage() const
{
    // Read only while feature 29 is on; otherwise the picture alone.
    if (!IsFeatureAvailable(CBrowserOptions::kShowInfoImageFeature))
        return kPictureOnly;
    COptions* store = browser.GetOptions();
    return store ? store->GetBrowserOptions().Lock()->previewShowInfoImage : kPictureAndInformation;
}

// Creates the children on the first call; later calls only preview the focused item again. If the
// control can't be created its pointer is reset, so the next call tries once more.
void CPreviewBar::OnFirstShow()
{
    if (!control)
    {
        PreviewCtrlOptions options{.options = browser.GetOptions()};
        options.onDecoded = [this] { OnPictureDecoded(); };
        options.onDoubleClick = [this] { OpenInViewer(); };
        control = std::make_unique<CPreviewCtrl>(options);
        if (!control->Create(this, u"PreviewCtrl", kControlId))
            control.reset();
        CreateInfoCtrl();
        LayoutChildren();
    }
    PreviewFocusedItem();
}

// Re-reads the layout and creates the information area when it is first needed. An existing area
// is kept even if the layout no longer uses it; LayoutChildren then hides it.
void CPreviewBar::CreateInfoCtrl()
{
    layout = ShowInfoImage();
    if ((layout == kInformationOnly || layout == kPictureAndInformation) && !info)
    {
        info = std::make_unique<CPreviewInfoCtrl>(*this);
        if (!info->Create(this, kInfoId))
            info.reset();
    }
}

// Places both children by layout and position. It needs the control, so sizes that arrive before
// OnFirstShow do nothing here. The strip or column choice is passed on before the area is moved,
// because the move's WM_SIZE makes the area divide its own space by it.
void CPreviewBar::LayoutChildren()
{
    if (!control || !GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    int position = 1;
    if (COptions* store = browser.GetOptions())
        position = store->GetBrowserOptions().Lock()->previewInfoPosition;
    const bool strip = position == 1;
    if (info)
        info->SetStripLayout(strip);
    const HWND picture = control->GetSafeHwnd();
    const HWND area = info ? info->GetSafeHwnd() : nullptr;
    switch (layout)
    {
    // The picture control shrinks to nothing but stays in use, since the histogram takes its
    // picture from it.
    case kInformationOnly:
        ::MoveWindow(picture, 0, 0, 0, 0, TRUE);
        ::ShowWindow(picture, SW_SHOW);
        if (area)
        {
            ::MoveWindow(area, 0, 0, w, h, TRUE);
            ::ShowWindow(area, SW_SHOW);
        }
        return;
    case kPictureAndInformation:
        if (strip)
        {
            // The strip has priority: a pane no taller than kStripHeight leaves the picture no
            // height, and the strip takes what there is. With 50 pixels more, the picture gets
            // those 50. The column below treats the width the same way.
            const int pictureHeight = h <= kStripHeight ? 0 : h - kStripHeight;
            ::MoveWindow(picture, 0, 0, w, pictureHeight, TRUE);
            if (area)
                ::MoveWindow(area, 0, pictureHeight, w, std::min(h, kStripHeight), TRUE);
        }
        else
        {
            const int pictureWidth = w <= kColumnWidth ? 0 : w - kColumnWidth;
            ::MoveWindow(picture, 0, 0, pictureWidth, h, TRUE);
            if (area)
                ::MoveWindow(area, pictureWidth, 0, std::min(w, kColumnWidth), h, TRUE);
        }
        ::ShowWindow(picture, SW_SHOW);
        if (area)
            ::ShowWindow(area, SW_SHOW);
        return;
    default:
        ::MoveWindow(picture, 0, 0, w, h, TRUE);
        ::ShowWindow(picture, SW_SHOW);
        if (area)
            ::ShowWindow(area, SW_HIDE);
        return;
    }
}

// The item is stored before anything else, so it is known even without a control and the
// information area repaints with the new item's text. Null items and folders are scheduled with an
// empty path. When the control returns true, the old histogram is dropped until OnPictureDecoded
// delivers the next one.
void CPreviewBar::SetCurrentItem(const DirEntryRefCountPtr& item, BOOL force)
{
    current = item;
    if (!control)
        return;
    // A folder shows nothing.
    const bool shows = !item.IsNull() && !item->IsFolder(FALSE, FALSE, FALSE);
    if (control->SchedulePreview(shows ? previewpane::PathOf(item) : CString(), force, item) && info)
        info->SetPicture(nullptr);
}

void CPreviewBar::PreviewFocusedItem()
{
    IBrowserFolderView* view = browser.GetFolderView();
    SetCurrentItem(view ? view->GetFocusedEntry() : DirEntryRefCountPtr(), FALSE);
}

// Acts only if the current item or its parent is a folder of kind 8; the preview then follows
// whatever the view has focused now.
void CPreviewBar::RecheckCurrentItem()
{
    if (current.IsNull())
        return;
    constexpr int kPrivateFolderKind = 8;
    DirEntryRefCountPtr parent;
    current->GetParent(parent, FALSE);
    const bool privateParent = !parent.IsNull() && parent->GetFolderKind() == kPrivateFolderKind;
    const bool privateFolder = current->GetFolderKind() == kPrivateFolderKind;
    if (privateParent || privateFolder)
        PreviewFocusedItem();
}

// CreateInfoCtrl must run before LayoutChildren, as it sets the layout and may create the area to
// be placed.
void CPreviewBar::OnOptionsChanged()
{
    if (!control)
        return;
    control->Refresh();
    CreateInfoCtrl();
    LayoutChildren();
}

void CPreviewBar::OnPictureDecoded()
{
    if (info && control)
        info->SetPicture(control->GetPicture(), control->GetPage());
}

// Only images are opened. The request holds a single entry, so the focus is index 0.
void CPreviewBar::OpenInViewer()
{
    if (current.IsNull() || !current->IsImage())
        return;
    ViewEntriesRequest request;
    request.entries.Add(current);
    request.focus = 0;
    request.showOnly = 1;
    browser.ViewEntries(request);
}

// Follows the browser's notifications; what->kind decides which type the update is cast to, so
// each case must use the type sent with that kind. A null update is ignored.
int CPreviewBar::Update(Observable*, UpdateType* what)
{
    if (!what)
        return 0;
    switch (what->kind)
    {
    case kUpdateFolderChanged:
    {
        const DirEntryRefCountPtr carried = static_cast<FolderChangedUT*>(what)->folder;
        // Kept as the fallback for a later kUpdateCurrentEntrySet that carries no entry: the pane
        // then returns to this folder and so shows no picture.
        remembered = carried;
        SetCurrentItem(carried, FALSE);
        break;
    }
    case kUpdateCurrentEntrySet:
    {
        const DirEntryRefCountPtr carried = static_cast<FolderChangedUT*>(what)->folder;
        SetCurrentItem(carried.IsNull() ? remembered : carried, FALSE);
        break;
    }
    case kUpdateEntriesDeleted:
    {
        const CDirRefTable& gone = static_cast<DirEntriesDeletedUT*>(what)->entries;
        for (int i = 0; i < gone.GetCount(); ++i)
            if (previewpane::SameItem(current, gone.GetAt(i)))
            {
                // The current item is replaced here, so the search stops at the first match.
                PreviewFocusedItem();
                break;
            }
        break;
    }
    case kUpdateEntriesChanged:
    {
        const CDirRefTable& changed = static_cast<DirEntriesChangedUT*>(what)->entries;
        // The preview is forced because a changed entry can keep the same path. SetCurrentItem
        // replaces current, so the null test is repeated on each round.
        for (int i = 0; i < changed.GetCount() && !current.IsNull(); ++i)
            if (previewpane::SameItem(current, changed.GetAt(i)))
                SetCurrentItem(changed.GetAt(i), TRUE);
        break;
    }
    case kUpdateOptions:
        if (static_cast<OptionsUpdatedUT*>(what)->changeFlags & kFollowedOptions)
            OnOptionsChanged();
        break;
    // Clears only the preview; current keeps its item.
    case kUpdateBeforeFileCommand:
        if (control)
            control->ClearPreview(FALSE);
        break;
    default: break;
    }
    return 0;
}

// Lists the ids of the menu as ShowContextMenu would display it, in order, with UINT(-1) for an
// entry that opens a sub-menu. The value behind checked is written only when the stored mode has a
// zoom command, so the caller must set it beforehand.
std::vector<UINT> CPreviewBar::ContextMenuItems(UINT* checked) const
{
    std::vector<UINT> items;
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kContextMenu));
    if (!menu)
        return items;
    HMENU popup = ::GetSubMenu(menu, 0);
    previewpane::PruneInformationItems(popup);
    int mode = CPreviewCtrl::kFitted;
    if (COptions* store = browser.GetOptions())
        mode = store->GetBrowserOptions().Lock()->previewMode;
    // The mode comes from stored options and is used as an index, so it is checked against the
    // table first. Mode 2 gives command 2123 and mode 4 gives 2120.
    if (mode >= 0 && mode < int(std::size(previewpane::kZoomCommands)))
    {
        ::CheckMenuItem(popup, previewpane::kZoomCommands[mode], MF_BYCOMMAND | MF_CHECKED);
        if (checked)
            *checked = previewpane::kZoomCommands[mode];
    }
    for (int i = 0; i < ::GetMenuItemCount(popup); ++i)
        items.push_back(::GetMenuItemID(popup, i) == UINT(-1) && ::GetSubMenu(popup, i) ? UINT(-1)
                                                                                        : ::GetMenuItemID(popup, i));
    ::DestroyMenu(menu);
    return items;
}

// Without TPM_RETURNCMD the choice goes as WM_COMMAND to the browser window, the menu's owner, so
// the commands are handled there and not in this pane. Destroying the loaded menu also destroys
// its popup.
void CPreviewBar::ShowContextMenu(POINT screen)
{
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kContextMenu));
    if (!menu)
        return;
    HMENU popup = ::GetSubMenu(menu, 0);
    previewpane::PruneInformationItems(popup);
    int mode = CPreviewCtrl::kFitted;
    if (COptions* store = browser.GetOptions())
        mode = store->GetBrowserOptions().Lock()->previewMode;
    if (mode >= 0 && mode < int(std::size(previewpane::kZoomCommands)))
        ::CheckMenuItem(popup, previewpane::kZoomCommands[mode], MF_BYCOMMAND | MF_CHECKED);
    ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, browser.GetSafeHwnd(), nullptr);
    ::DestroyMenu(menu);
}

LRESULT CPreviewBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
    {
        // The base class handles the new size first; the children are then placed in the resulting
        // client area.
        const LRESULT r = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        LayoutChildren();
        return r;
    }
    case WM_CONTEXTMENU: ShowContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    default: break;
    }
    return CLumioDockingControlBar::WindowProc(message, wParam, lParam);
}
