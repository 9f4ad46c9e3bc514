// The image window: its frame, tool bar and view.

#include "Common/imaging/ImageWindow.h"

#include "Common/foundation/SysVersion.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"
#include "Platform/win32/Threads.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace
{
// Compared with the platform id in NearestZoomStep: this value selects the full zoom table, any
// other the shorter one.
constexpr DWORD kPlatformNt = 2;
constexpr int kButtonMargin = 8;    // a button is its image and this much wider
constexpr WPARAM kIconBig = 1;      // WM_GETICON / WM_SETICON: the large icon
constexpr int kDoubleClick = -3;    // NM_DBLCLK from the picture view
constexpr int kFullScreenOrigin = -2; // the full-screen frame's left and top

// The tool bar button of each frame command, by index.
constexpr int kButtonPreviousFile = 0, kButtonNextFile = 1, kButtonPreviousPage = 3, kButtonNextPage = 4,
              kButtonZoomIn = 6, kButtonZoomOut = 7, kButtonActualSize = 8, kNoButton = -1;

// The primary monitor's desktop area without the task bar. If the query fails, the whole desktop
// rectangle stands in, so callers get a usable size to divide and clamp by.
RECT WorkArea()
{
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        GetWindowRect(GetDesktopWindow(), &work);
    return work;
}
} // namespace

int NearestZoomStep(int percent) { return NearestZoomStep(percent, GetPlatformId()); }

// Linear search for the table entry with the smallest distance to the percentage. The comparison
// is strict, so a tie keeps the earlier entry: between neighbouring steps of 50 and 100, a request
// for 75 gives the index of 50.
int NearestZoomStep(int percent, DWORD platformId)
{
    const int count = platformId == kPlatformNt ? kImageWindowZoomStepCount : kImageWindowZoomStepCountOld;
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (std::abs(kImageWindowZoomSteps[i] - percent) < std::abs(kImageWindowZoomSteps[best] - percent))
            best = i;
    return best;
}

// ---- the tool bar ---------------------------------------------------------------------------------------------

void imaging::CLumioToolBar::SetHeight(int h)
{
    // Takes the width from the current image size, so a 24 pixel wide image gives a button 32
    // wide. Images of another size need another call.
    height = h;
    // Buttons as high as the bar: their images sit in the middle.
    const CSize image = GetButtonImageSize();
    SetButtonSize(CSize(image.cx + kButtonMargin, h));
}

void imaging::CLumioToolBar::RefreshImages()
{
    // Images are reloaded only once a tool bar resource has been loaded; without one this is just
    // a repaint.
    if (GetResourceId())
        LoadImages();
    Invalidate(FALSE);
}

// ---- the view window -------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CImageViewWnd2, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CImageViewWnd2::CImageViewWnd2(bool deleteOnDestroy_) : deleteOnDestroy(deleteOnDestroy_)
{
    blackBrush = CreateSolidBrush(RGB(0, 0, 0));
    // Only a starting capacity; the list may grow past it.
    files.reserve(32);
}

CImageViewWnd2::~CImageViewWnd2()
{
    // The view is given up through its own DeleteThis, not with delete. It may still be null here,
    // when the window was never created.
    if (view)
        view->DeleteThis();
    view = nullptr;
    if (blackBrush)
        DeleteObject(blackBrush);
    if (menu)
        DestroyMenu(menu);
}

// Creation sends WM_CREATE before CreateEx returns, and OnCreate opens the first file at once. The
// file list and the gamma must therefore be complete before this call. The window starts with an
// empty rectangle because the frame's Layout gives it its place.
BOOL CImageViewWnd2::CreateView(CWnd* frame)
{
    const LPCWSTR className = AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW), blackBrush);
    return CreateEx(0, className, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), frame,
                    IDC_IMAGEWND_VIEW);
}

// A null path is stored as an empty one. It still takes an index in the list, but OpenCurrent does
// nothing for it.
void CImageViewWnd2::AddFile(const WCHAR* path) { files.emplace_back(path ? path : u""); }

void CImageViewWnd2::SetGamma(double g)
{
    // Kept even while there is no view, since OnCreate hands the stored value to the view it
    // makes.
    gamma = g;
    if (view)
        view->SetGamma(g);
}

int CImageViewWnd2::OnCreate(LPCREATESTRUCTW create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    // Decode depth, scroll mode and gamma are set before the first file opens, so that its first
    // rows are already decoded with them.
    view = new ImageView(AfxGetResourceHandle(), m_hWnd);
    view->SetScreenDepthDecode(true);
    view->SetScrollMode();
    view->SetGamma(gamma);
    ShowFirstFile();
    return 0;
}

void CImageViewWnd2::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // WM_SIZE can arrive while the window is still being created, before OnCreate has made the
    // view.
    if (view)
    {
        ::MoveWindow(view->GetWindow(), 0, 0, cx, cy, TRUE);
        view->UpdateChildPosition();
    }
}

void CImageViewWnd2::OnClose()
{
    if (CWnd* parent = GetParent())
    {
        // The parent is enabled before it gets the focus, because a disabled window cannot take
        // keyboard input.
        parent->EnableWindow(TRUE);
        parent->SetFocus();
    }
    CWnd::OnClose();
}

// Zoom and page commands arrive here as WM_COMMAND messages sent by the frame. Handled ones return
// TRUE; ID_IMAGEWND_NOTHING is swallowed on purpose, and the rest go to the base class.
BOOL CImageViewWnd2::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT command = LOWORD(wParam);
    switch (command)
    {
    case ID_IMAGEWND_ZOOM_IN: ZoomIn(); return TRUE;
    case ID_IMAGEWND_ZOOM_OUT: ZoomOut(); return TRUE;
    case ID_IMAGEWND_ACTUAL_SIZE: ActualSize(); return TRUE;
    case ID_IMAGEWND_FIT_TO_SCREEN: FitToScreenCommand(); return TRUE;
    case ID_IMAGEWND_NOTHING: return TRUE;
    case ID_IMAGEWND_VIEW_PREVIOUS_PAGE:
    case ID_IMAGEWND_VIEW_NEXT_PAGE:
    case ID_IMAGEWND_VIEW_FIRST_PAGE:
    case ID_IMAGEWND_VIEW_LAST_PAGE: GoToPage(command); return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
    }
}

BOOL CImageViewWnd2::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && view && header->hwndFrom == view->GetWindow() && int(header->code) == kDoubleClick)
    {
        // Posted, not sent: the notification comes from the picture view, which would otherwise be
        // destroyed while its own call is still running.
        if (CWnd* frame = GetParent())
            frame->PostMessage(WM_CLOSE);
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

void CImageViewWnd2::PostNcDestroy()
{
    // The last call a window object gets, so deleting here is possible, but only for an object
    // made with new. No member may be touched afterwards, and the frame must not delete the view
    // window once it has been created.
    if (deleteOnDestroy)
        delete this;
}

void CImageViewWnd2::ShowFirstFile()
{
    fileIndex = 0;
    currentPath = files.empty() ? std::u16string() : files.front();
    OpenCurrent();
}

// Shows the file in currentPath at the zoom already in use, so stepping through files keeps the
// percentage. Without a view or a path it returns early and leaves the previous picture and title
// as they are.
void CImageViewWnd2::OpenCurrent()
{
    if (!view || currentPath.empty())
        return;
    auto* opened = new Image(currentPath.c_str(), nullptr);
    opened->ReadInfo();
    // A borrowed pointer: the view receives the image with kOwnsImage, and nothing in this class
    // deletes it. It must be replaced whenever the view is given another image.
    image = opened;
    view->SetZoom(zoomPercent / 100.0, true);
    view->SetImage(opened, ImageView::kOwnsImage, opened->GetCurrentPage());
    // A first batch of rows is decoded on this thread before the render thread starts and takes
    // over the rest.
    view->DecodeRows(kFirstDecodeRows, true);
    view->StartRenderThread(THREAD_PRIORITY_NORMAL, ImageView::kRowsTimed);
    FitWindow();
    UpdateTitle();
}

// Returns the index now shown, which the frame keeps for enabling its file buttons. At the last
// file without wrap nothing is reopened. With wrap the list starts again at 0, so a list of one
// file reopens that same file.
int CImageViewWnd2::NextFile(bool wrap)
{
    const int count = int(files.size());
    if (count == 0)
        return fileIndex;
    if (fileIndex < count - 1)
        ++fileIndex;
    else if (wrap)
        fileIndex = 0;
    else
        return fileIndex;
    currentPath = files[size_t(fileIndex)];
    OpenCurrent();
    return fileIndex;
}

// Mirror of NextFile: with three files and wrap, going back from index 0 opens index 2; without
// wrap the index stays 0 and nothing is reopened.
int CImageViewWnd2::PreviousFile(bool wrap)
{
    const int count = int(files.size());
    if (count == 0)
        return fileIndex;
    if (fileIndex > 0)
        --fileIndex;
    else if (wrap)
        fileIndex = count - 1;
    else
        return fileIndex;
    currentPath = files[size_t(fileIndex)];
    OpenCurrent();
    return fileIndex;
}

// Zero-based; 0 also when there is no view.
int CImageViewWnd2::GetCurrentPage() const { return view ? view->GetCurrentPage() : 0; }

int CImageViewWnd2::GetPageCount() const
{
    // The render thread may be working on the image, so even simple queries take the image lock.
    const ImageView::ImageLock held(view);
    return image ? image->GetPageCount() : 0;
}

// Decides for the page buttons, GoToPage and the page part of the title alike. An image for which
// IsMultiPage answers true is not navigable, however many pages it has.
bool CImageViewWnd2::HasNavigablePages() const
{
    const ImageView::ImageLock held(view);
    return image && image->GetPageCount() >= 2 && !image->IsMultiPage();
}

SIZE CImageViewWnd2::FullSize() const
{
    // An empty size tells FitToScreen that there is nothing to fit.
    if (!image)
        return SIZE{0, 0};
    const int page = GetCurrentPage();
    const ImageView::ImageLock held(view);
    return SIZE{image->GetOriginalWidth(page), image->GetOriginalHeight(page)};
}

// ---- zoom ---------------------------------------------------------------------------------------------------

void CImageViewWnd2::SetZoomPercent(int percent)
{
    // The exact percentage is kept beside the nearest table step, because fitting can give values
    // that lie between steps, such as 37.
    zoomPercent = percent;
    zoomStep = NearestZoomStep(percent);
    if (view)
        view->SetZoom(percent / 100.0, true);
    UpdateTitle();
}

void CImageViewWnd2::ZoomIn()
{
    // The view's real zoom is rounded to a whole percent, so a factor of 0.9999 counts as 100 and
    // the next step is sought above 100, not at it.
    const int current = view ? int(std::lround(view->GetZoom() * 100)) : zoomPercent;
    int next = kImageWindowZoomSteps[kImageWindowZoomStepCount - 1];
    // Relies on the table rising: the first step above the current zoom is the nearest one. With
    // steps 100 and 150 next to each other, 120 goes to 150. If none is larger, the last step is
    // used.
    for (int step : kImageWindowZoomSteps)
        if (step > current)
        {
            next = step;
            break;
        }
    SetZoomPercent(next);
    UpdateTitle();
    FitWindow();
}

void CImageViewWnd2::ZoomOut()
{
    const int current = view ? int(std::lround(view->GetZoom() * 100)) : zoomPercent;
    int next = kImageWindowZoomSteps[0];
    // No break here: in a rising table the last smaller step seen is the nearest below. From 120,
    // with steps 50, 100 and 150, next becomes 50, then stays at 100. If none is smaller, the
    // first step is used.
    for (int step : kImageWindowZoomSteps)
        if (step < current)
            next = step;
    SetZoomPercent(next);
    UpdateTitle();
    FitWindow();
}

void CImageViewWnd2::ActualSize()
{
    SetZoomPercent(100);
    UpdateTitle();
    FitWindow();
}

void CImageViewWnd2::FitToScreenCommand()
{
    FitToScreen(true, true);
    FitWindow();
}

// Computes the percentage at which the current page fits the work area, then limits it by the two
// flags. It only sets the zoom; callers follow it with FitWindow to resize the frame.
void CImageViewWnd2::FitToScreen(bool allowShrinking, bool allowEnlarging)
{
    const SIZE full = FullSize();
    if (full.cx <= 0 || full.cy <= 0)
        return;
    const RECT work = WorkArea();
    const long long width = work.right - work.left, height = work.bottom - work.top;
    const int bx = GetSystemMetrics(SM_CXSIZEFRAME), by = GetSystemMetrics(SM_CYSIZEFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    // The tighter direction wins, and integer division rounds down. For a work area of 1920 by
    // 1040, borders of 4, a caption of 23 and a picture of 3000 by 2000, the width gives 190400 /
    // 3000 = 63 and the height 100100 / 2000 = 50, so the zoom is 50. The 64-bit type keeps the
    // products from overflowing.
    long long z = std::min((width - 4 * bx) * 100 / full.cx, (height - 4 * by - caption) * 100 / full.cy);
    z = std::clamp<long long>(z, kLeastZoom, kMostZoom);
    // With both flags false, these two tests turn every result into exactly 100; GoToPage uses
    // this to return to actual size.
    if (!allowShrinking && z < 100)
        z = 100;
    if (!allowEnlarging && z > 100)
        z = 100;
    SetZoomPercent(int(z));
}

void CImageViewWnd2::FitWindow()
{
    // The cast is unchecked: the parent of this window must be a CImageViewFrame.
    auto* frame = static_cast<CImageViewFrame*>(GetParent());
    // A maximized or full-screen frame keeps its size, and only the zoom changes inside it.
    if (!frame || !frame->GetSafeHwnd() || IsZoomed(frame->GetSafeHwnd()) || frame->IsFullScreen())
        return;
    const SIZE shown = GetFittedPictureSize();
    // The client area wanted is the zoomed picture plus the tool bar; AdjustWindowRectEx then adds
    // borders and caption for the frame's current styles.
    RECT outer{0, 0, shown.cx, shown.cy + kToolBarHeight};
    AdjustWindowRectEx(&outer, frame->GetStyle(), FALSE, frame->GetExStyle());
    const RECT work = WorkArea();
    const LONG workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    // The minimum width is applied before the work area's limit, so on a very narrow screen the
    // work area wins.
    const LONG width = std::min(workWidth, std::max<LONG>(outer.right - outer.left, kSmallestWidth));
    const LONG height = std::min(workHeight, outer.bottom - outer.top);
    RECT now{};
    frame->GetWindowRect(&now);
    // The window grows and shrinks around its present centre: one reaching from 300 to 700 that
    // becomes 600 wide moves its left edge to 200.
    const LONG centreX = (now.left + now.right) / 2, centreY = (now.top + now.bottom) / 2;
    LONG x = centreX - width / 2, y = centreY - height / 2;
    // Inside the work area: pushed left or up, never past its top-left corner.
    x = std::max(work.left, std::min(x, work.right - width));
    y = std::max(work.top, std::min(y, work.bottom - height));
    ::SetWindowPos(frame->GetSafeHwnd(), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOCOPYBITS);
    if (view)
        view->UpdateChildPosition();
}

SIZE CImageViewWnd2::GetFittedPictureSize() const
{
    const SIZE full = FullSize();
    const double zoom = zoomPercent / 100.0;
    // Rounded to the nearest pixel, so 1001 at 50% gives 501, and capped while still 64 bits wide,
    // before the conversion to LONG.
    return SIZE{LONG(std::min<long long>(std::llround(full.cx * zoom), kLargestSide)),
                LONG(std::min<long long>(std::llround(full.cy * zoom), kLargestSide))};
}

// ---- pages ---------------------------------------------------------------------------------------------------

void CImageViewWnd2::GoToPage(UINT command)
{
    // Pages are stepped only in navigable images. Previous on the first page and Next on the last
    // fall out of the range test below and leave everything untouched, decode thread included.
    if (!HasNavigablePages() || !view)
        return;
    const int count = GetPageCount();
    const int current = view->GetCurrentPage();
    int target = current;
    switch (command)
    {
    case ID_IMAGEWND_VIEW_PREVIOUS_PAGE: target = current - 1; break;
    case ID_IMAGEWND_VIEW_NEXT_PAGE: target = current + 1; break;
    case ID_IMAGEWND_VIEW_FIRST_PAGE: target = 0; break;
    case ID_IMAGEWND_VIEW_LAST_PAGE: target = count - 1; break;
    default: return;
    }
    if (target == current || target < 0 || target >= count)
        return;
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // The render thread is stopped first because it works on the image whose page pixels are freed
    // next. Only after the page and the scroll position are set is it started again, for the new
    // page.
    view->StopRenderThread();
    image->FreePagePixels(target);
    view->SetPage(target);
    // The message is sent, not posted, so this local array is still valid when the view reads it.
    const int origin[2] = {0, 0};
    ::SendMessageW(view->GetWindow(), ImageView::kMsgSetScrollPos, 0, reinterpret_cast<LPARAM>(origin));
    view->StartRenderThread(THREAD_PRIORITY_NORMAL, ImageView::kRowsTimed);
    // Neither shrinking nor enlarging is allowed, so each page change sets the zoom to 100%.
    FitToScreen(false, false);
    FitWindow();
    UpdateTitle();
    SetCursor(old);
}

void CImageViewWnd2::UpdateTitle()
{
    std::u16string title = appTitle + u" - ";
    if (image)
    {
        // One character more than the formatter is told of, and zeroed, so the text ends in a null
        // even when all kTitleLength characters are used.
        WCHAR caption[kTitleLength + 1] = {};
        Image::InfoTextSwitches switches;
        switches.parentheses = true;
        switches.withFormat = true;
        const int page = GetCurrentPage();
        // Held over all the image queries below. HasNavigablePages and its own lock are nested
        // inside it, so the lock must stay recursive.
        const ImageView::ImageLock held(view);
        Image::FormatInfoText(caption, kTitleLength, currentPath.c_str(), image->GetImageType(),
                              image->GetOriginalWidth(page), image->GetOriginalHeight(page), image->GetBitDepth(page),
                              /*pageCount=*/1, switches);
        title += caption;
        // The formatter is given a page count of 1, and the position is appended here, counted
        // from one: page index 0 of 3 shows as [1/3].
        if (HasNavigablePages())
            title += win32::Format(u" [%d/%d]", page + 1, image->GetPageCount());
        title += win32::Format(u" @ %d%%", zoomPercent);
    }
    if (title.size() > size_t(kTitleLength))
        title.resize(kTitleLength);
    if (CWnd* frame = GetParent())
        frame->SetWindowText(title.c_str());
}

// ---- the frame ------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CImageViewFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_KEYDOWN()
    ON_COMMAND(ID_IMAGEWND_PREVIOUS_FILE, OnPreviousFile)
    ON_COMMAND(ID_IMAGEWND_NEXT_FILE, OnNextFile)
    ON_COMMAND(ID_IMAGEWND_PREVIOUS_PAGE, OnPreviousPage)
    ON_COMMAND(ID_IMAGEWND_NEXT_PAGE, OnNextPage)
    ON_COMMAND(ID_IMAGEWND_ZOOM_IN, OnZoomIn)
    ON_COMMAND(ID_IMAGEWND_ZOOM_OUT, OnZoomOut)
    ON_COMMAND(ID_IMAGEWND_ACTUAL_SIZE, OnActualSize)
    ON_COMMAND(ID_IMAGEWND_FULL_SCREEN, OnFullScreen)
    ON_UPDATE_COMMAND_UI(ID_IMAGEWND_PREVIOUS_FILE, OnUpdatePreviousFile)
    ON_UPDATE_COMMAND_UI(ID_IMAGEWND_NEXT_FILE, OnUpdateNextFile)
    ON_UPDATE_COMMAND_UI(ID_IMAGEWND_PREVIOUS_PAGE, OnUpdatePreviousPage)
    ON_UPDATE_COMMAND_UI(ID_IMAGEWND_NEXT_PAGE, OnUpdateNextPage)
END_MESSAGE_MAP()

CImageViewFrame::CImageViewFrame() : viewWnd(new CImageViewWnd2(true)) { constructed = true; }

CImageViewFrame::~CImageViewFrame()
{
    // A view whose window was made deleted itself with it; one never made is still this frame's.
    if (!viewCreated)
        delete viewWnd;
}

BOOL CImageViewFrame::Create(CWnd* ownerWnd)
{
    // Kept as a plain handle for OnClose, which has to enable this window again.
    owner = ownerWnd ? ownerWnd->GetSafeHwnd() : nullptr;
    const LPCWSTR className = AfxRegisterWndClass(0);
    if (!CFrameWnd::Create(className, u"", WS_VISIBLE | WS_OVERLAPPEDWINDOW, rectDefault, ownerWnd))
        return FALSE;
    // The frame borrows the owner's large icon; if the owner returns none, the frame keeps its
    // default.
    if (owner)
        if (HICON icon = reinterpret_cast<HICON>(::SendMessageW(owner, WM_GETICON, kIconBig, 0)))
            SendMessage(WM_SETICON, kIconBig, reinterpret_cast<LPARAM>(icon));
    return TRUE;
}

// A return of -1 makes the window creation fail, and with it Create. The view window comes last
// because creating it already opens the first file and may resize this frame.
int CImageViewFrame::OnCreate(LPCREATESTRUCTW create)
{
    if (CFrameWnd::OnCreate(create) == -1)
        return -1;
    ModifyStyle(WS_MINIMIZEBOX, 0);
    if (!toolBar.CreateEx(this, TBSTYLE_FLAT,
                          WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !toolBar.LoadToolBar(IDR_IMAGEWND_TOOLBAR))
        return -1;
    toolBar.SetHeight(CImageViewWnd2::kToolBarHeight);
    toolBar.RefreshImages();
    if (!viewWnd->CreateView(this))
        return -1;
    // From here on the view window deletes itself with its window, and the destructor leaves it
    // alone.
    viewCreated = true;
    // Counted once: a file added to the view window later would not be known to the Next File
    // button.
    fileCount = viewWnd->GetFileCount();
    UpdateButtons();
    return 0;
}

void CImageViewFrame::Layout(int cx, int cy)
{
    const int bar = CImageViewWnd2::kToolBarHeight;
    // Both handles are tested because sizes can arrive before the children exist. The view's
    // height stops at 0 when the client area is lower than the bar.
    if (toolBar.GetSafeHwnd())
        ::SetWindowPos(toolBar.GetSafeHwnd(), nullptr, 0, 0, cx, bar, SWP_NOZORDER | SWP_SHOWWINDOW);
    if (viewWnd && viewWnd->GetSafeHwnd())
        ::SetWindowPos(viewWnd->GetSafeHwnd(), nullptr, 0, bar, cx, std::max(0, cy - bar),
                       SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CImageViewFrame::OnSize(UINT type, int cx, int cy)
{
    CFrameWnd::OnSize(type, cx, cy);
    // In full screen the tool bar is hidden and OnFullScreen places the view itself; a normal
    // layout would bring the bar back.
    if (!fullScreen)
        Layout(cx, cy);
}

void CImageViewFrame::OnClose()
{
    // The owner must be enabled before this window goes away; otherwise Windows would activate
    // some other window in its place.
    if (owner)
        ::EnableWindow(owner, TRUE);
    CFrameWnd::OnClose();
}

void CImageViewFrame::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Keeps AfterCommand from moving the mouse pointer for keyboard commands. This works because
    // SendMessage returns only after the command has run; posted commands would run with the flag
    // already set back.
    mouseFollows = false;
    switch (key)
    {
    // Backspace and Space wrap around the list, unlike the arrow keys, and call the view window
    // directly, so they bypass AfterCommand and leave resizedByCommand as it was.
    case VK_BACK: fileIndex = viewWnd->PreviousFile(true); UpdateButtons(); break;
    case VK_SPACE: fileIndex = viewWnd->NextFile(true); UpdateButtons(); break;
    case VK_LEFT: SendMessage(WM_COMMAND, ID_IMAGEWND_PREVIOUS_FILE); break;
    case VK_RIGHT: SendMessage(WM_COMMAND, ID_IMAGEWND_NEXT_FILE); break;
    case VK_PRIOR: SendMessage(WM_COMMAND, ID_IMAGEWND_PREVIOUS_PAGE); break;
    case VK_NEXT: SendMessage(WM_COMMAND, ID_IMAGEWND_NEXT_PAGE); break;
    // Posted, so that the frame is still alive when mouseFollows is written at the end of this
    // method.
    case VK_ESCAPE: PostMessage(WM_CLOSE); break;
    case '8':
    case VK_MULTIPLY: SendMessage(WM_COMMAND, ID_IMAGEWND_ACTUAL_SIZE); break;
    case 'F': SendMessage(WM_COMMAND, ID_IMAGEWND_FULL_SCREEN); break;
    case VK_ADD:
    case VK_OEM_PLUS: SendMessage(WM_COMMAND, ID_IMAGEWND_ZOOM_IN); break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS: SendMessage(WM_COMMAND, ID_IMAGEWND_ZOOM_OUT); break;
    default: CFrameWnd::OnKeyDown(key, repeat, flags); break;
    }
    mouseFollows = true;
}

BOOL CImageViewFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == TTN_GETDISPINFOW)
    {
        // The tip of a button is the language library's string of its command.
        auto* tip = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        // For a tool bar button, idFrom is its command id, which is also the string's id. The text
        // is cut to the fixed buffer inside the structure.
        LoadStringW(AfxGetResourceHandle(), UINT(header->idFrom), tip->szText, int(std::size(tip->szText)));
        return TRUE;
    }
    return CFrameWnd::OnNotify(wParam, lParam, result);
}

void CImageViewFrame::UpdateButtons()
{
    if (toolBar.GetSafeHwnd())
        toolBar.UpdateButtons(this);
}

void CImageViewFrame::AfterCommand(int buttonIndex)
{
    // Read when full screen ends: it tells OnFullScreen that the saved window rectangles no longer
    // suit the picture.
    resizedByCommand = true;
    if (mouseFollows && buttonIndex != kNoButton && toolBar.GetSafeHwnd())
    {
        // The window was fitted to the new picture: the button has moved.
        RECT r{};
        if (toolBar.GetItemRect(buttonIndex, &r))
        {
            // The pointer goes to the button's centre, so repeated clicks hit the same button
            // although the window has moved.
            POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ::ClientToScreen(toolBar.GetSafeHwnd(), &centre);
            SetCursorPos(centre.x, centre.y);
        }
    }
    UpdateButtons();
}

void CImageViewFrame::OnPreviousFile()
{
    fileIndex = viewWnd->PreviousFile(false);
    AfterCommand(kButtonPreviousFile);
}

void CImageViewFrame::OnNextFile()
{
    fileIndex = viewWnd->NextFile(false);
    AfterCommand(kButtonNextFile);
}

void CImageViewFrame::OnPreviousPage()
{
    // Sent, so the page has changed and the window has its new size before AfterCommand asks where
    // the button is.
    viewWnd->SendMessage(WM_COMMAND, ID_IMAGEWND_VIEW_PREVIOUS_PAGE);
    AfterCommand(kButtonPreviousPage);
}

void CImageViewFrame::OnNextPage()
{
    viewWnd->SendMessage(WM_COMMAND, ID_IMAGEWND_VIEW_NEXT_PAGE);
    AfterCommand(kButtonNextPage);
}

void CImageViewFrame::OnZoomIn()
{
    viewWnd->SendMessage(WM_COMMAND, ID_IMAGEWND_ZOOM_IN);
    AfterCommand(kButtonZoomIn);
}

void CImageViewFrame::OnZoomOut()
{
    viewWnd->SendMessage(WM_COMMAND, ID_IMAGEWND_ZOOM_OUT);
    AfterCommand(kButtonZoomOut);
}

void CImageViewFrame::OnActualSize()
{
    viewWnd->SendMessage(WM_COMMAND, ID_IMAGEWND_ACTUAL_SIZE);
    AfterCommand(kButtonActualSize);
}

// Switches full screen on or off. Going in saves the window rectangles; coming out restores them,
// or fits the window anew if a command ran in between.
void CImageViewFrame::OnFullScreen()
{
    constexpr DWORD kFramed = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    if (!fullScreen)
    {
        GetWindowRect(&savedFrame);
        toolBar.GetWindowRect(&savedToolBar);
        viewWnd->GetWindowRect(&savedView);
        // The child rectangles are turned into client coordinates, which SetWindowPos expects for
        // child windows. The frame's own stays in screen coordinates.
        ScreenToClient(&savedToolBar);
        ScreenToClient(&savedView);
        // Set before the style changes, since these and the resizing send WM_SIZE, and OnSize must
        // already skip the normal layout.
        fullScreen = true;
        ModifyStyle(kFramed, 0, SWP_FRAMECHANGED);
        toolBar.ShowWindow(SW_HIDE);
        const int bx = GetSystemMetrics(SM_CXSIZEFRAME), by = GetSystemMetrics(SM_CYSIZEFRAME);
        // Larger than the screen by two borders each way. With 1920 by 1080 and borders of 4 the
        // frame is 1928 by 1088 and, starting at -2, reaches to 1926 and 1086, so it covers every
        // edge.
        const int width = GetSystemMetrics(SM_CXSCREEN) + 2 * bx, height = GetSystemMetrics(SM_CYSCREEN) + 2 * by;
        ::SetWindowPos(m_hWnd, nullptr, kFullScreenOrigin, kFullScreenOrigin, width, height,
                       SWP_NOZORDER | SWP_FRAMECHANGED);
        ::SetWindowPos(viewWnd->GetSafeHwnd(), nullptr, 0, 0, width, height, SWP_NOZORDER);
        // Cleared on entry so that only commands run during full screen count on the way out.
        resizedByCommand = false;
        return;
    }
    // Cleared first, because OnSize and FitWindow both do nothing while it is set.
    fullScreen = false;
    ModifyStyle(0, kFramed, SWP_FRAMECHANGED);
    if (resizedByCommand)
    {
        toolBar.ShowWindow(SW_SHOW);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
        RECT client{};
        GetClientRect(&client);
        // The children are laid out for the restored frame style before FitWindow chooses the
        // final size around the current picture.
        Layout(client.right, client.bottom);
        viewWnd->FitWindow();
    }
    else
    {
        ::SetWindowPos(m_hWnd, nullptr, savedFrame.left, savedFrame.top, savedFrame.right - savedFrame.left,
                       savedFrame.bottom - savedFrame.top, SWP_NOZORDER | SWP_FRAMECHANGED);
        ::SetWindowPos(viewWnd->GetSafeHwnd(), nullptr, savedView.left, savedView.top,
                       savedView.right - savedView.left, savedView.bottom - savedView.top, SWP_NOZORDER);
        toolBar.ShowWindow(SW_SHOW);
    }
    resizedByCommand = false;
}

void CImageViewFrame::OnUpdatePreviousFile(CCmdUI* ui) { ui->Enable(fileIndex > 0); }

// With three files the button is enabled at index 0 and 1. The index is the frame's copy,
// refreshed from the return value of each file step.
void CImageViewFrame::OnUpdateNextFile(CCmdUI* ui) { ui->Enable(fileIndex < fileCount - 1); }

void CImageViewFrame::OnUpdatePreviousPage(CCmdUI* ui)
{
    ui->Enable(viewWnd->HasNavigablePages() && viewWnd->GetCurrentPage() > 0);
}

void CImageViewFrame::OnUpdateNextPage(CCmdUI* ui)
{
    ui->Enable(viewWnd->HasNavigablePages() && viewWnd->GetCurrentPage() < viewWnd->GetPageCount() - 1);
}

// Opens a frame on the given files and disables the owner until it closes. The result is null if
// no path is usable or creation fails. Otherwise the frame belongs to its window and deletes
// itself with it, so the caller must not delete it or use it after closing.
CImageViewFrame* OpenImageWindow(CWnd* owner, double gamma, const std::vector<std::u16string>& paths)
{
    auto frame = std::make_unique<CImageViewFrame>();
    // Gamma and files go in before Create, which already decodes the first file.
    frame->GetViewWnd()->SetGamma(gamma);
    int added = 0;
    for (const std::u16string& path : paths)
    {
        std::error_code e;
        // The error_code form does not throw: a path that cannot be examined counts as no
        // directory and is still added. Only empty paths and directories are left out.
        if (path.empty() || std::filesystem::is_directory(std::filesystem::path(path), e))
            continue;
        frame->GetViewWnd()->AddFile(path.c_str());
        ++added;
    }
    // Returns before the owner is disabled. The unique_ptr destroys the frame, whose destructor
    // also frees the view window that was never created.
    if (added == 0)
        return nullptr;
    HWND ownerWindow = owner ? owner->GetSafeHwnd() : nullptr;
    if (ownerWindow)
        ::EnableWindow(ownerWindow, FALSE);
    if (!frame->Create(owner))
    {
        // A frame refused during creation has already deleted itself.
        frame.release();
        if (ownerWindow)
            ::EnableWindow(ownerWindow, TRUE);
        return nullptr;
    }
    return frame.release();
}
