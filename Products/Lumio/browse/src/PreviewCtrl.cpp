/*
 * Previews one file at a time inside a control, in an ImageView for pictures or in a CPlugInView
 * for files whose decoder brings its own view. SchedulePreview notes the wanted path and entry and
 * starts a timer; when it fires, LoadPreview chooses the view and fills it. The wanted item is
 * kept apart from the picture last loaded, because the two can differ while a timer runs. A resize
 * rescales the picture at once and starts a second timer, which may load it again. Both views are
 * child windows, so they are released before the control's own window.
 */
#include "Products/Lumio/browse/PreviewCtrl.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"

#include <algorithm>

namespace
{
constexpr const WCHAR* kPreviewClass = u"LumioPreviewCtrl";
// "PreviewMode" 0 to 3: the zoom of each.
constexpr double kModeZoom[] = {1.0, 0.5, 0.25, 0.125};
constexpr int kDefaultMode = CPreviewCtrl::kFitted;
constexpr UINT kDefaultDelay = 10;

// The viewer background of the colour scheme, behind every preview.
COLORREF PreviewBackground() { return GetSchemeColor<151>(); }

void RegisterPreviewClass()
{
    // The class gets no background brush; WM_ERASEBKGND in WindowProc does the painting. A class
    // that is already registered is kept.
    WNDCLASSW wc{};
    if (::GetClassInfoW(AfxGetInstanceHandle(), kPreviewClass, &wc))
        return;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kPreviewClass;
    ::RegisterClassW(&wc);
}
} // namespace

// The owning pointer frees the view through its own DeleteThis instead of delete.
void CPreviewCtrl::ViewDeleter::operator()(ImageView* v) const
{
    if (v)
        v->DeleteThis();
}

CPreviewCtrl::CPreviewCtrl(const PreviewCtrlOptions& o) : options(o) {}

CPreviewCtrl::~CPreviewCtrl()
{
    view.reset(); // its window is a child of this one, destroyed first
    plugInView.reset();
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

BOOL CPreviewCtrl::Create(CWnd* parent, LPCWSTR name, UINT id)
{
    RegisterPreviewClass();
    if (!CreateEx(0, kPreviewClass, name, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                  parent ? parent->GetSafeHwnd() : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    // The view of files whose decoder makes its own: hidden, id 0.
    plugInView.reset(new CPlugInView({.options = options.options, .preview = true}));
    // Without this host the control still shows pictures, which is why plugInView is tested
    // wherever it is used.
    if (!plugInView->Create(m_hWnd, /*id=*/0))
        plugInView.reset();
    return TRUE;
}

// IsWindowVisible also needs each parent to be visible, so this is false while the control itself
// is hidden.
bool CPreviewCtrl::IsPlugInViewShown() const
{
    return plugInView && plugInView->GetPlugInWindow() && plugInView->IsWindowVisible();
}

int CPreviewCtrl::PreviewMode() const
{
    return options.options ? options.options->GetBrowserOptions().Lock()->previewMode : kDefaultMode;
}

UINT CPreviewCtrl::PreviewDelay() const
{
    const int delay = options.options ? options.options->GetBrowserOptions().Lock()->previewDelay : kDefaultDelay;
    // A negative setting becomes 0, as -5 cast to UINT would be a huge delay. SetTimer raises 0 to
    // its own minimum.
    return static_cast<UINT>(std::max(delay, 0));
}

// Returns TRUE only when a load was put on the timer. Setting the same timer again restarts it, so
// quick steps through a list load just the last item: with a delay of 10, calls at 0 and 6 ms give
// one load at about 16 ms.
BOOL CPreviewCtrl::SchedulePreview(const CString& path, BOOL force, const DirEntryRefCountPtr& item)
{
    if (!force && path == shown)
    {
        // The same item: loaded again only when its picture (or its view)
        // is gone.
        if (path.IsEmpty() || hasPicture)
            return FALSE;
        // A plug-in view sets no hasPicture, so it is recognised by its entry being the very one
        // asked for.
        if (!item.IsNull() && plugInView && plugInView->CanShowEntry(item) &&
            plugInView->GetEntry().GetSafe() == item.GetSafe())
            return FALSE;
    }
    shown = path;
    shownItem = path.IsEmpty() ? DirEntryRefCountPtr() : item;
    // Without a window the path and entry are remembered, but no load starts.
    if (!m_hWnd)
        return FALSE;
    SetTimer(kLoadTimer, PreviewDelay(), nullptr);
    return TRUE;
}

HWND CPreviewCtrl::GetImageWindow() const { return view ? view->GetWindow() : nullptr; }

// The view outlives its picture, so hasPicture decides whether there is one to hand out.
Image* CPreviewCtrl::GetPicture() const { return view && hasPicture ? view->GetImage() : nullptr; }

int CPreviewCtrl::GetPage() const { return view ? view->GetCurrentPage() : -1; }

void CPreviewCtrl::Refresh()
{
    SchedulePreview(shown, TRUE);
    if (m_hWnd)
        Invalidate();
}

double CPreviewCtrl::GetZoom() const { return view && hasPicture ? view->GetZoom() : 0.0; }

// Empties both views and stops both timers but leaves shown alone, so the same item can be loaded
// again. With hide FALSE the ImageView's window stays up for the picture that follows.
void CPreviewCtrl::ClearPreview(BOOL hide)
{
    if (plugInView)
    {
        plugInView->Close();
        plugInView->ShowWindow(SW_HIDE);
    }
    if (view)
    {
        view->SetImage(static_cast<Image*>(nullptr), 0, -1);
        if (hide && view->GetWindow())
            ::ShowWindow(view->GetWindow(), SW_HIDE);
    }
    hasPicture = false;
    if (m_hWnd)
    {
        KillTimer(kLoadTimer);
        KillTimer(kResizeTimer);
    }
}

void CPreviewCtrl::LoadPreview()
{
    // A hidden control loads nothing; WM_SHOWWINDOW schedules the item again.
    if (!m_hWnd || !IsWindowVisible())
        return;
    if (shown.IsEmpty())
    {
        ClearPreview(TRUE);
        return;
    }
    // A file with a view of its own shows in it, over the whole control.
    if (!shownItem.IsNull() && plugInView && plugInView->CanShowEntry(shownItem))
    {
        ClearPreview(TRUE);
        // With the picture just cleared, this sizes only the plug-in's host. It has to come before
        // ShowEntry, which lays the plug-in's window out in that size.
        CentreImageView();
        // If the plug-in fails, its host stays hidden and the file is not tried as a picture.
        if (plugInView->ShowEntry(shownItem) == CPlugInView::kShown)
            plugInView->ShowWindow(SW_SHOW);
        return;
    }
    auto image = std::make_unique<Image>(shown.GetString(), nullptr);
    if (!image->ReadInfo())
    {
        // Not a picture: nothing shows.
        ClearPreview(TRUE);
        return;
    }
    ClearPreview(FALSE);
    if (!view)
    {
        // Made for the first picture and reused for later ones.
        view.reset(new ImageView(AfxGetResourceHandle(), m_hWnd));
        view->SetBackgroundColor(PreviewBackground());
        // The end of a decode comes back to this window as kDecodedMessage. The id set next is how
        // WM_NOTIFY recognises double clicks on the view.
        view->SetNotifyTarget(m_hWnd, kDecodedMessage);
        ::SetWindowLongPtrW(view->GetWindow(), GWLP_ID, LONG_PTR(kViewId));
    }
    // Ownership passes to the view with kOwnsImage, so the smart pointer must let go first.
    Image* picture = image.release();
    view->SetImage(picture, ImageView::kOwnsImage, -1);
    // Kept for the decode message: by then shown may already name the next item.
    loaded = shown;
    hasPicture = true;
    ++loads;
    // The zoom comes before the placing, which computes the window's size from it. Rendering
    // starts last, once zoom, place and visibility are set.
    ApplyZoomMode();
    CentreImageView();
    ::ShowWindow(view->GetWindow(), SW_SHOW);
    view->StartRenderThread(THREAD_PRIORITY_NORMAL, ImageView::kRowsTimed);
}

void CPreviewCtrl::ApplyZoomMode()
{
    if (!view || !hasPicture)
        return;
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&client);
    // If either side is empty, both fall back: a client of 0 by 300 is fitted as kFallbackSize
    // squared.
    const int width = client.Width() > 0 && client.Height() > 0 ? client.Width() : kFallbackSize;
    const int height = client.Width() > 0 && client.Height() > 0 ? client.Height() : kFallbackSize;
    const int mode = PreviewMode();
    // The range check keeps the table index valid; mode 2 gives 0.25. A value that is neither in
    // the range nor kFitted leaves the zoom as it is.
    if (mode >= kFullSize && mode <= kEighthSize)
    {
        if (view->GetZoom() != kModeZoom[mode])
            view->SetZoom(kModeZoom[mode], true);
    }
    else if (mode == kFitted)
        view->SetFitSize(width, height);
}

void CPreviewCtrl::CentreImageView()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    // The plug-in's host fills the whole client area, even while it is hidden.
    if (plugInView)
        plugInView->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (!view || !hasPicture)
        return;
    Image* image = view->GetImage();
    if (!image)
        return;
    const double zoom = view->GetZoom();
    const int page = view->GetCurrentPage();
    // Rounded to the nearest pixel and cut to the client: 1000 pixels at 0.25 give 250, centred at
    // 75 in a client 400 wide, or cut to 200 in one 200 wide.
    const int width = std::min(static_cast<int>(image->GetOriginalWidth(page) * zoom + 0.5), client.Width());
    int height = std::min(static_cast<int>(image->GetOriginalHeight(page) * zoom + 0.5), client.Height());
    // Rounding can ask for one row more than the image has: 101 rows at 0.5 give 51, and if
    // GetHeight says 50 the window drops the extra row.
    if (height == image->GetHeight(page) + 1)
        --height;
    ::MoveWindow(view->GetWindow(), (client.Width() - width) / 2, (client.Height() - height) / 2, width, height, TRUE);
    view->UpdateChildPosition();
}

void CPreviewCtrl::OnResizeTimer()
{
    // A resize by dragging loads once the button is let go.
    if (::GetKeyState(VK_LBUTTON) < 0)
        return;
    // Killed only now, so that while the button is held the timer keeps ticking and asks again.
    KillTimer(kResizeTimer);
    // A fitted picture decoded at full size needs only the new scale WM_SIZE already gave it. The
    // other modes, and pictures decoded smaller, are loaded again.
    if (PreviewMode() == kFitted && view && hasPicture && view->GetImage() &&
        view->GetImage()->IsFullSizeDecoded(-1))
        return;
    LoadPreview();
}

LRESULT CPreviewCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND:
    {
        CRect client;
        GetClientRect(&client);
        HBRUSH brush = ::CreateSolidBrush(PreviewBackground());
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        ::DeleteObject(brush);
        return 1;
    }
    case WM_SIZE:
        CWnd::WindowProc(message, wParam, lParam);
        ApplyZoomMode();
        CentreImageView();
        // Each size change restarts the timer, so the reload waits for a pause of kResizeDelay.
        SetTimer(kResizeTimer, kResizeDelay, nullptr);
        return 0;
    case WM_SHOWWINDOW:
        // Not forced, so a picture that is still there is kept and only a missing one is loaded.
        if (wParam)
            SchedulePreview(shown, FALSE);
        break;
    case WM_TIMER:
        if (wParam == kLoadTimer)
        {
            // Windows timers repeat, so this one is stopped before the load or it would load again
            // and again.
            KillTimer(kLoadTimer);
            LoadPreview();
            return 0;
        }
        if (wParam == kResizeTimer)
        {
            OnResizeTimer();
            return 0;
        }
        break;
    case kDecodedMessage:
        ++decodes;
        // The program's journal (kept only when tests ask for it): the end of
        // the picture's decode, 1 when its page was finished.
        NoteFrameJournalFile(u"browser preview decoded " + std::u16string(wParam == 1 ? u"1 " : u"0 ") +
                             loaded.GetString());
        if (options.onDecoded)
            options.onDecoded();
        return 0;
    case WM_LBUTTONDBLCLK:
        // The plug-in view's double click (1230).
        if (IsPlugInViewShown() && options.onDoubleClick)
        {
            options.onDoubleClick();
            return 0;
        }
        break;
    case WM_NOTIFY:
        if (const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            header && header->idFrom == kViewId && header->code == UINT(NM_DBLCLK) && options.onDoubleClick)
        {
            options.onDoubleClick();
            return 0;
        }
        break;
    // Clears while the child windows still exist, and stops the timers with them.
    case WM_DESTROY: ClearPreview(TRUE); break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
