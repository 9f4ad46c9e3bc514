// The page strip: its children, the worker that decodes a small picture of
// each page, the cells drawn by the thumbnail painter and the page choices.
#include "Products/Lumio/viewer/PageView.h"
#include "FrameSupport.h"

#include "Common/imaging/Image.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/win32/Sync.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/browse/Thumbnail.h"

#include <algorithm>
#include <cstdio>

namespace page_view
{
// The four characters "TIFF" read as one little-endian number: the type of
// a TIFF picture, decoded in bands so that a stop comes between them.
constexpr int kTiffType = int('T') | int('I') << 8 | int('F') << 16 | int('F') << 24;
// The page label's form when the text is missing.
constexpr const char* kLabelFallback = "Page %d";
// Name of the window property under which the number field keeps a pointer to its CPageView.
// NumberFieldProc finds its object by it, and the destructor compares it before touching the
// field.
const WCHAR* kFieldOwner = u"LumioPageViewField";

// Page numbers count from 0 inside and from 1 on screen, so page 0 with the form "Page %d" gives
// "Page 1". The loaded text is narrowed for snprintf, and a character of 128 or above turns into a
// question mark.
std::u16string Label(int page)
{
    const CString format = LoadAppString(CPageView::kTextPageLabel);
    std::string narrow;
    for (const WCHAR* p = format.GetString(); p && *p; ++p)
        narrow += char(*p < 128 ? *p : '?');
    // Covers an empty text as well as one without a place for the number; either would give all
    // pages the same label.
    if (narrow.find("%d") == std::string::npos)
        narrow = kLabelFallback;
    char text[64] = {};
    std::snprintf(text, sizeof text, narrow.c_str(), page + 1);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}
} // namespace page_view

CPageView::CPageView() : painter(std::make_unique<CThumbnail>())
{
    // Manual reset keeps the event signalled once set, so a worker that is busy decoding when the
    // stop comes still finds it at its next wait. StartWorker has to reset it.
    quitEvent = CreateEventW(nullptr, /*manualReset=*/TRUE, /*initialState=*/FALSE, nullptr);
}

CPageView::~CPageView()
{
    // The worker uses this object, its image, the list and the event, so it is joined before
    // anything is released. A std::thread that is still joinable when destroyed would also end the
    // process.
    StopWorker();
    // The bar's own destructor destroys the windows, when this object is no
    // longer a page view: the number field goes back to its own procedure.
    if (numberField && IsWindow(numberField) && previousFieldProc &&
        GetPropW(numberField, page_view::kFieldOwner) == reinterpret_cast<HANDLE>(this))
    {
        SetWindowLongPtrW(numberField, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousFieldProc));
        RemovePropW(numberField, page_view::kFieldOwner);
    }
    if (images)
        ImageList_Destroy(images);
    if (paneBrush)
        DeleteObject(paneBrush);
    if (fieldBrush)
        DeleteObject(fieldBrush);
    if (quitEvent)
        CloseHandle(quitEvent);
}

void CPageView::SetViewer(HWND window, COptions* store)
{
    // Both pointers are kept as they are and not released here, so they must stay valid while the
    // strip is in use.
    viewerWindow = window;
    options = store;
}

SIZE CPageView::CellSize() const
{
    // The size of the small picture alone, without its label; 100 by 75 holds until options are
    // set. The whole cell, label included, is in `cell`.
    int32_t w = 100, h = 75;
    if (options)
        options->GetThumbnailOptions().Lock()->GetThumbSize(w, h, /*small=*/false);
    return SIZE{w, h};
}

// Asked through the settings pointer that CreateContents puts into the painter's layout; 0 without
// options.
int CPageView::GetHighQualityScaling()
{
    return options ? options->GetThumbnailOptions().Lock()->GetHighQualityScaling() : 0;
}

// Wide enough for one column of cells beside the list's vertical scroll bar. It reads `cell`,
// which CreateContents fills, so the width means something only after that. A cell of 120 and a
// scroll bar of 17 give 137 plus the room and two spacings.
int CPageView::GetPaneWidth() const
{
    return int(cell.cx) + GetSystemMetrics(SM_CXVSCROLL) + kPaneRoom + 2 * kCellSpacing;
}

void CPageView::OnFirstShow()
{
    if (!initialised)
        CreateContents();
}

// Runs once, and only when the window exists. `initialised` is set near the end, so a WM_SIZE that
// arrives during the work finds LayOut doing nothing; the call at the bottom then places the
// finished children.
void CPageView::CreateContents()
{
    if (initialised || !m_hWnd)
        return;
    const SIZE thumb = CellSize();
    // The painter gets its fonts and line heights before it is asked for the cell, whose size
    // becomes the unit for the list's icons, the drawing and the decode limits.
    painter->SetLayout(ThumbnailLayout{.settings = this,
                                       .lineHeight = 14,
                                       .textFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)),
                                       .labelFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)),
                                       .labelFontHeight = 13,
                                       .gamma = 1.0});
    const RECT whole = painter->GetCellWithLabel(thumb.cx, thumb.cy, CThumbnail::kModeThumbnails);
    cell = SIZE{whole.right - whole.left, whole.bottom - whole.top};
    // LVS_SHAREIMAGELISTS leaves the image list with this object, so the destructor destroys it
    // and the control does not. Single selection fits a strip that has one current page.
    list = CreateWindowExW(0, WC_LISTVIEWW, u"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_ICON | LVS_SHAREIMAGELISTS | LVS_SHOWSELALWAYS |
                               LVS_SINGLESEL,
                           0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr,
                           nullptr);
    // The image list starts empty and gets no pictures: it only tells the list how large an icon
    // is. The cells themselves are painted in OnNotify.
    images = ImageList_Create(cell.cx, cell.cy, ILC_COLORDDB, 0, 1);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    SendMessageW(list, LVM_SETICONSPACING, 0, MAKELPARAM(cell.cx + kCellSpacing, cell.cy + kCellSpacing));
    // The GUI font, and the row of the buttons and the box from its metrics.
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessageW(m_hWnd, WM_SETFONT, font, 0);
    HDC dc = ::GetDC(m_hWnd);
    // The text is measured with the font the controls will use, so it has to be selected first.
    // The old font goes back before the DC is released.
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE digits{};
    GetTextExtentPoint32W(dc, u"9999", 4, &digits);
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    arrowWidth = GetSystemMetrics(SM_CXHSCROLL);
    // Room for four digits, both borders and the drop-down arrow: digits 24 wide, edges of 2 and a
    // scroll bar of 17 give 24 + 4 + 17 = 45.
    boxWidth = digits.cx + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL);
    // The taller of the arrow buttons and a line of text with its edges: text of 16 with edges of
    // 2 needs 20, which wins over a scroll bar of 17.
    rowHeight = std::max<int>(GetSystemMetrics(SM_CYHSCROLL),
                              metrics.tmHeight + 2 * GetSystemMetrics(SM_CYEDGE));
    const DWORD buttonStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
    previousButton = CreateWindowExW(0, u"Button", u"", buttonStyle, 0, 0, 0, 0, m_hWnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPreviousButtonId)), nullptr,
                                     nullptr);
    nextButton = CreateWindowExW(0, u"Button", u"", buttonStyle, 0, 0, 0, 0, m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kNextButtonId)), nullptr, nullptr);
    // Made at its width: its field is laid out once, at creation.
    numberBox = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWN,
                                arrowWidth + 8, 1, boxWidth, rowHeight * 10, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kNumberBoxId)),
                                nullptr, nullptr);
    if (numberBox)
        SendMessageW(numberBox, WM_SETFONT, font, 0);
    // A CBS_DROPDOWN combo box holds an edit control as its child; that is where digits are typed
    // and Enter arrives.
    numberField = numberBox ? GetWindow(numberBox, GW_CHILD) : nullptr;
    if (numberField)
    {
        SetWindowLongW(numberField, GWL_STYLE, GetWindowLongW(numberField, GWL_STYLE) | ES_NUMBER);
        // The property is in place before the procedure is exchanged, because NumberFieldProc can
        // serve only a field whose owner it finds.
        SetPropW(numberField, page_view::kFieldOwner, reinterpret_cast<HANDLE>(this));
        previousFieldProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(numberField, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NumberFieldProc)));
    }
    // The list in the interface's list colour.
    const COLORREF back = GetSchemeColor<5>();
    SendMessageW(list, LVM_SETBKCOLOR, 0, LPARAM(back));
    // Both brushes live as long as the strip: WindowProc returns them for the WM_CTLCOLOR
    // messages, and the system paints with them after the call has returned.
    paneBrush = CreateSolidBrush(GetSchemeColor<125>());
    fieldBrush = CreateSolidBrush(GetSchemeColor<152>());
    ::EnableWindow(previousButton, FALSE);
    ::EnableWindow(nextButton, FALSE);
    initialised = 1;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    LayOut(client.right, client.bottom);
}

// The buttons and the box stand in one row at the top and the list takes the rest. With a row of
// 20 and a client height of 300 the list starts at 23 and is 277 high; a client lower than the row
// gives it height 0, not a negative one.
void CPageView::LayOut(int cx, int cy)
{
    if (!initialised)
        return;
    ::MoveWindow(previousButton, kCellSpacing, 1, arrowWidth, rowHeight, TRUE);
    // The box keeps its field's height; its list drops below it.
    RECT box{};
    ::GetWindowRect(numberBox, &box);
    ::MoveWindow(numberBox, arrowWidth + 8, 1, boxWidth, box.bottom - box.top, TRUE);
    ::MoveWindow(nextButton, arrowWidth + 8 + boxWidth + 3, 1, arrowWidth, rowHeight, TRUE);
    ::MoveWindow(list, 0, rowHeight + 3, cx, std::max(0, cy - rowHeight - 3), TRUE);
    ::InvalidateRect(list, nullptr, TRUE);
}

// Entries are compared by path, so two different objects for the same file count as the same. A
// null entry on either side matches nothing, not even another null.
bool CPageView::IsShowingEntry(const DirEntryRefCountPtr& other) const
{
    return !entry.IsNull() && !other.IsNull() && viewer::frame::PathOf(entry) == viewer::frame::PathOf(other);
}

// Returns 1 when the strip has pages to show, and 0 for a null entry, a file that does not open or
// a picture of a single page; in those cases `entry` ends up null or untouched. Items are added to
// the list and the box without emptying them, so Clear must come before another picture is loaded.
int CPageView::LoadPages(const DirEntryRefCountPtr& shown)
{
    if (!initialised || shown.IsNull())
        return 0;
    entry = shown;
    image.reset(viewer::frame::OpenEntryFile(shown, u"PageView"));
    if (!image)
    {
        entry = DirEntryRefCountPtr();
        return 0;
    }
    // A negative answer means the pages could not all be read; the plain information is read
    // instead, and the page count is taken from whatever that gave.
    if (image->ReadAllPageInfo() < 0)
        image->ReadInfo();
    const int count = image->GetPageCount();
    if (count <= 1)
    {
        image.reset();
        entry = DirEntryRefCountPtr();
        return 0;
    }
    pageCount = count;
    labels.clear();
    for (int i = 0; i < count; ++i)
        labels.push_back(page_view::Label(i));
    {
        std::lock_guard<std::mutex> hold(picturesLock);
        // One empty place for each page, made before the worker starts: DecodePage stores only
        // into places that exist.
        pagePictures.assign(size_t(count), CDIBPtr());
    }
    for (int i = 0; i < count; ++i)
    {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(labels[size_t(i)].c_str());
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // The worker copies the page count at its start and posts redraws to the list, so count,
    // picture places and list items are all ready before this.
    StartWorker();
    for (int i = 0; i < count; ++i)
    {
        char number[16] = {};
        std::snprintf(number, sizeof number, "%d", i + 1);
        const std::u16string text(number, number + std::char_traits<char>::length(number));
        SendMessageW(numberBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return 1;
}

void CPageView::Clear()
{
    if (!initialised)
        return;
    entry = DirEntryRefCountPtr();
    // The worker is stopped before the image, the pictures and the page count go, since it works
    // on them without asking again whether they are there.
    StopWorker();
    // Removing items can raise change notifications; the guard keeps OnNotify from taking them for
    // the user's choice of a page.
    selectionGuard = true;
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    selectionGuard = false;
    {
        std::lock_guard<std::mutex> hold(picturesLock);
        pagePictures.clear();
    }
    labels.clear();
    image.reset();
    pageCount = 0;
    SendMessageW(numberBox, CB_RESETCONTENT, 0, 0);
    ::EnableWindow(previousButton, FALSE);
    ::EnableWindow(nextButton, FALSE);
}

// Brings the list, the box and the buttons in line with a page without telling the viewer. A page
// out of range changes nothing. Of five pages, page 0 turns the previous button off and page 4 the
// next button.
void CPageView::SelectPage(int page)
{
    if (!initialised || page < 0 || page >= pageCount)
        return;
    // Setting the focused state sends LVN_ITEMCHANGED back before the call returns. Unguarded,
    // that would go to ChoosePage, which tells the viewer and comes here again.
    selectionGuard = true;
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, WPARAM(page), reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, LVM_ENSUREVISIBLE, WPARAM(page), FALSE);
    selectionGuard = false;
    SendMessageW(numberBox, CB_SETCURSEL, WPARAM(page), 0);
    ::EnableWindow(previousButton, page > 0);
    ::EnableWindow(nextButton, page + 1 != pageCount);
}

// Tells the worker which page to turn to next and returns whether it has been started and not yet
// stopped. The page is the item under a point just inside the list's corner.
bool CPageView::UpdateRequestedPage()
{
    if (!initialised)
        return running;
    LVHITTESTINFO hit{};
    hit.pt = POINT{5, 5};
    const LRESULT item = SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // The point may fall between cells, where the hit test gives -1; the list's top index serves
    // then.
    requestedPage = item >= 0 ? int(item) : int(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    if (requestedPage < 0)
        requestedPage = 0;
    return running;
}

void CPageView::FocusList()
{
    if (initialised)
        ::SetFocus(list);
}

bool CPageView::ListHasFocus() const { return list && ::GetFocus() == list; }

bool CPageView::NumberBoxHasFocus() const
{
    const HWND focus = ::GetFocus();
    // While the user types, the focus is on the field inside the box and not on the box, so the
    // parent is checked too.
    return numberBox && focus && (focus == numberBox || ::GetParent(focus) == numberBox);
}

// A page whose decode failed stays false, just like one whose turn has not come.
bool CPageView::IsPageDecoded(int page) const { return !GetPagePicture(page).IsNull(); }

CDIBPtr CPageView::GetPagePicture(int page) const
{
    // The worker stores under this lock; a copy of the handle keeps the picture.
    std::lock_guard<std::mutex> hold(picturesLock);
    return page >= 0 && size_t(page) < pagePictures.size() ? pagePictures[size_t(page)] : CDIBPtr();
}

std::u16string CPageView::GetPageLabel(int page) const
{
    return page >= 0 && size_t(page) < labels.size() ? labels[size_t(page)] : std::u16string();
}

// ---- the worker ----------------------------------------------------------------------------------

void CPageView::StartWorker()
{
    // A worker that has finished its pass stays joinable until StopWorker, so a second start
    // without a stop does nothing.
    if (pageCount <= 0 || worker.joinable())
        return;
    quit = false;
    // The event is still signalled after an earlier stop and would cut each of the new worker's
    // pauses short.
    ResetEvent(quitEvent);
    running = true;
    requestedPage = 0;
    // Set before the thread exists, so that a short pass cannot clear it first and have it set
    // again afterwards.
    workerActive = true;
    worker = std::thread([this] { WorkerPass(); });
}

// Returns only when the thread has ended, with the wait cursor shown meanwhile. `running` stays
// true after a finished pass until this is called; `workerActive` is the flag that falls when the
// pass ends. Pictures already decoded are kept.
void CPageView::StopWorker()
{
    if (worker.joinable() && running)
    {
        // The flag first: the worker woken by the event must see it.
        quit = true;
        SetEvent(quitEvent);
        HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        worker.join();
        SetCursor(before ? before : LoadCursorW(nullptr, IDC_ARROW));
    }
    else if (worker.joinable())
        worker.join();
    running = false;
}

// 0 asks the decoder to give up, 1 to go on. The context is the page view that DecodePage put into
// the load options.
int CPageView::ProgressCallback(void* context, int, int)
{
    return static_cast<CPageView*>(context)->quit.load() ? 0 : 1;
}

// Decodes each page at most once, in order from the page last asked for and round past the end.
// With five pages and page 3 requested after page 0, the order is 0, 3, 4, 1, 2. The pass ends
// when each page has had its turn or a stop is asked.
void CPageView::WorkerPass()
{
    const int count = pageCount;
    std::vector<char> done(size_t(count), 0);
    DWORD lastPause = GetTickCount();
    int lastSeen = -1, lastDecoded = -1;
    while (!quit)
    {
        int candidate = (lastDecoded + 1) % count;
        // A request counts only when it differs from the last one seen; otherwise the worker would
        // return to the same page on each round and never move on.
        if (const int wanted = requestedPage.load(); wanted != lastSeen && wanted >= 0 && wanted < count)
        {
            candidate = wanted;
            lastSeen = wanted;
        }
        if (!done[size_t(candidate)])
        {
            // Marked before the decode and whatever its outcome, so a page that fails is not tried
            // again and cannot keep the pass from ending.
            done[size_t(candidate)] = 1;
            // A short pause now and then keeps the interface's thread going;
            // a stop wakes it at once.
            if (GetTickCount() - lastPause > kRunBeforePauseMs)
            {
                WaitForSingleObject(quitEvent, kPauseMs);
                lastPause = GetTickCount();
            }
            if (beforeDecode && !quit)
                beforeDecode(candidate, quitEvent);
            DecodePage(candidate);
        }
        if (std::all_of(done.begin(), done.end(), [](char d) { return d != 0; }))
            break;
        // Moves on even when the candidate was done already, which is how the search steps over
        // finished pages.
        lastDecoded = candidate;
    }
    workerActive = false;
}

void CPageView::DecodePage(int page)
{
    std::lock_guard<std::mutex> hold(pageLock);
    // Looked at only once the lock is held, because a stop may have come during the wait for it or
    // during the pause before.
    if (quit || !image)
        return;
    image->SetCurrentPage(page);
    ImageLoadOptions load;
    // The picture is limited to the cell's size, as no more of it is shown in the strip.
    load.maxWidth = cell.cx;
    load.maxHeight = cell.cy;
    load.bitsPerPixel = 24;
    load.progress = &ProgressCallback;
    load.progressContext = this;
    bool decoded = false;
    // A TIFF goes band by band with a look at `quit` between bands. When such a decode does not
    // start, or for other types, Load does it in one call and the progress callback carries the
    // stop.
    if (image->GetImageType() == page_view::kTiffType && image->StartDecode(load))
    {
        while (!quit && !image->IsComplete())
            if (!image->DecodeStep(/*bands=*/1, nullptr, nullptr))
                break;
        decoded = image->IsComplete();
        image->EndDecode(/*markIncomplete=*/true);
    }
    else if (!quit)
        decoded = image->Load(load);
    // A stopped or failed page stores nothing and gives its pixels back; its place stays empty.
    if (quit || !decoded)
    {
        image->FreePagePixels(page);
        return;
    }
    {
        std::lock_guard<std::mutex> store(picturesLock);
        if (size_t(page) < pagePictures.size())
            pagePictures[size_t(page)] = image->GetPageDIB(page);
    }
    image->FreePagePixels(page);
    // Posted and not sent: the interface's thread may be waiting in StopWorker for this one to
    // end, and a sent message would leave both waiting for each other.
    PostMessageW(list, LVM_REDRAWITEMS, WPARAM(page), LPARAM(page));
}

// ---- messages --------------------------------------------------------------------------------

void CPageView::ChoosePage(int page)
{
    if (page < 0 || page >= pageCount || !viewerWindow)
        return;
    // SendMessage returns once the viewer has dealt with the page; the strip follows after that.
    // SelectPage checks the range again, so a strip emptied in the meantime is left alone.
    SendMessageW(viewerWindow, kShowPageMessage, WPARAM(page), 0);
    SelectPage(page);
}

void CPageView::OnNumberEnter()
{
    WCHAR text[16] = {};
    GetWindowTextW(numberField, text, 16);
    int typed = 0;
    // Reads the leading digits: "12" gives 1, then 1 * 10 + 2 = 12, which is page index 11. An
    // empty field gives 0 and so counts as no page.
    for (const WCHAR* p = text; *p >= u'0' && *p <= u'9'; ++p)
        typed = typed * 10 + (*p - u'0');
    const int lines = int(SendMessageW(numberBox, CB_GETCOUNT, 0, 0));
    if (typed < 1 || typed > lines)
    {
        // A number past the pages: nothing chosen, the page stays.
        SendMessageW(numberBox, CB_SETCURSEL, WPARAM(-1), 0);
        return;
    }
    ChoosePage(typed - 1);
}

// Stands in front of the edit control's own procedure to take Enter as the choice of a page; other
// messages go on to that procedure.
LRESULT CPageView::NumberFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CPageView*>(GetPropW(field, page_view::kFieldOwner));
    if (!self || !self->previousFieldProc)
        return DefWindowProcW(field, message, wParam, lParam);
    // Asks for all keys, so that dialog-style key handling leaves Enter to the field.
    if (message == WM_GETDLGCODE)
        return DLGC_WANTALLKEYS;
    if (message == WM_KEYDOWN && wParam == VK_RETURN)
    {
        self->OnNumberEnter();
        return 0;
    }
    // The character that follows the Enter key; a single-line edit control would answer it with a
    // beep.
    if (message == WM_CHAR && wParam == u'\r')
        return 0;
    const WNDPROC previous = self->previousFieldProc;
    // The field's last message: the procedure and the property are put back here when the window
    // goes before the page view. The destructor does the same for the opposite order.
    if (message == WM_NCDESTROY)
    {
        SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(field, page_view::kFieldOwner);
    }
    return CallWindowProcW(previous, field, message, wParam, lParam);
}

LRESULT CPageView::OnNotify(NMHDR* header)
{
    if (!header || header->idFrom != kListId)
        return 0;
    switch (header->code)
    {
    case NM_CUSTOMDRAW: {
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
        {
            // Scrolled or not, the worker goes on from the first cell in sight.
            UpdateRequestedPage();
            // Without this answer the list sends no CDDS_ITEMPREPAINT, and the cells would not be
            // drawn here.
            return CDRF_NOTIFYITEMDRAW;
        }
        if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
            return CDRF_DODEFAULT;
        const int item = int(draw->nmcd.dwItemSpec);
        if (item < 0 || item >= pageCount)
            return CDRF_SKIPDEFAULT;
        const bool selected = (SendMessageW(list, LVM_GETITEMSTATE, WPARAM(item), LVIS_SELECTED) & LVIS_SELECTED) != 0;
        // The cell in the middle of the item's place.
        const RECT place = draw->nmcd.rc;
        // A place 140 wide starting at 10 puts a cell of 120 at 10 + 10 = 20. A cell wider than
        // its place starts at the left edge, since the offset is never below 0.
        const int left = place.left + std::max<int>(0, (place.right - place.left - cell.cx) / 2);
        const int top = place.top + std::max<int>(0, (place.bottom - place.top - cell.cy) / 2);
        const RECT at{left, top, left + cell.cx, top + cell.cy};
        const SIZE thumb = CellSize();
        // A selected cell is given the focus flag too, so it is drawn the same when the focus is
        // elsewhere.
        painter->DrawItem(draw->nmcd.hdc, CThumbnail::kModeThumbnails, item, 0, thumb.cx, thumb.cy, at,
                          selected ? CThumbnail::kSelected | CThumbnail::kListHasFocus : 0, -1,
                          GetPageLabel(item).c_str());
        // The cell is complete; the list would otherwise draw its own icon and text over it.
        return CDRF_SKIPDEFAULT;
    }
    case LVN_ITEMCHANGED: {
        const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
        // Only the change that brings the focus to an item counts. One click can raise several
        // state changes, and this lets a single one through.
        if (!selectionGuard && change->iItem >= 0 && (change->uNewState & LVIS_FOCUSED) &&
            !(change->uOldState & LVIS_FOCUSED))
        {
            // Held while the viewer handles the page, so that focus changes made within that call
            // are not taken for new choices.
            selectionGuard = true;
            ChoosePage(change->iItem);
            selectionGuard = false;
        }
        return 0;
    }
    default: return 0;
    }
}

void CPageView::OnDrawButton(const DRAWITEMSTRUCT* item)
{
    RECT r = item->rcItem;
    UINT state = item->CtlID == kNextButtonId ? DFCS_SCROLLRIGHT : DFCS_SCROLLLEFT;
    if (item->itemState & ODS_SELECTED)
        state |= DFCS_PUSHED;
    if (item->itemState & (ODS_DISABLED | ODS_GRAYED))
        state |= DFCS_INACTIVE;
    DrawFrameControl(item->hDC, &r, DFC_SCROLL, state);
}

LRESULT CPageView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        // The docking bar handles the new size first, then the children are placed in the client
        // area.
        CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        LayOut(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_NOTIFY: return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_DRAWITEM:
        if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            item && (item->CtlID == kNextButtonId || item->CtlID == kPreviousButtonId))
        {
            OnDrawButton(item);
            return TRUE;
        }
        break;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kPreviousButtonId && code == BN_CLICKED)
        {
            // The buttons only pass a command to the viewer; the strip's own selection is not
            // changed here.
            SendMessageW(viewerWindow, WM_COMMAND, kPagePrevious, 0);
            return 0;
        }
        if (id == kNextButtonId && code == BN_CLICKED)
        {
            SendMessageW(viewerWindow, WM_COMMAND, kPageNext, 0);
            return 0;
        }
        if (id == kNumberBoxId && (code == CBN_SELENDOK || code == CBN_SELCHANGE))
        {
            // The line's index is the page's index. -1 means that nothing is chosen and is passed
            // over.
            if (const int chosen = int(SendMessageW(numberBox, CB_GETCURSEL, 0, 0)); chosen >= 0)
                ChoosePage(chosen);
            return 0;
        }
        break;
    }
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: break;
    case WM_KEYDOWN:
        if (wParam == VK_PRIOR || wParam == VK_NEXT)
        {
            // Page Up and Page Down go between images; with Shift they go between the pages of
            // this one.
            const bool shift = GetKeyState(VK_SHIFT) < 0;
            const UINT command = wParam == VK_PRIOR ? (shift ? kPagePrevious : kPreviousImage)
                                                    : (shift ? kPageNext : kNextImage);
            SendMessageW(viewerWindow, WM_COMMAND, command, 0);
            return 0;
        }
        break;
    case WM_ERASEBKGND: {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, paneBrush ? paneBrush : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        // Only the box and its field take the field's colours; any other child gets those of the
        // pane. The text background matches the returned brush, so no differing patch shows behind
        // the letters.
        if (const HWND child = reinterpret_cast<HWND>(lParam); child == numberField || child == numberBox)
        {
            SetTextColor(dc, GetSchemeColor<153>());
            SetBkColor(dc, GetSchemeColor<152>());
            return reinterpret_cast<LRESULT>(fieldBrush);
        }
        SetTextColor(dc, GetSchemeColor<123>());
        SetBkColor(dc, GetSchemeColor<125>());
        return reinterpret_cast<LRESULT>(paneBrush);
    }
    case WM_SHOWWINDOW:
        // A zero wParam means the strip is being hidden, so decoding stops. What is decoded
        // already stays.
        if (!wParam)
            StopWorker();
        break;
    case WM_CLOSE:
        // Its close button: the next pictures show no strip.
        if (options)
            options->GetViewerOptions().Lock()->showPageView = 0;
        break;
    case WM_DESTROY: StopWorker(); break;
    default: break;
    }
    return CLumioDockingControlBar::WindowProc(message, wParam, lParam);
}
