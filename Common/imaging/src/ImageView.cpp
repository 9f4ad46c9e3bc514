// The image view: the object, its window and messages, the image and its
// page, zoom and fitting, scrolling, the pointer modes and the selection with
// its handles, and the timers. Painting, progressive decoding and the display
// filter are in ImageViewRender.cpp; the survey and magnifier windows in
// SurveyWindows.cpp.

#include "Common/imaging/ImageView.h"

#include "Common/foundation/WindowScrolling.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/SurveyWindows.h"
#include "ImageViewState.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Both the lookup and the registration in RegisterViewClass use this name, and so does the
// constructor when it creates the window, so the three must agree.
constexpr WCHAR kClassName[] = u"ImageViewWndClass";
// Side of a handle square in pixels. HitTestHandle, DrawSelectionFrame and TakeFrameOffScreen all
// work with half of it, 4, so a change here moves the clickable, the painted and the repainted
// area together.
constexpr int kHandleSide = 8;
constexpr COLORREF kHandleFill = RGB(255, 200, 0);
constexpr int kAutoScrollSteps = 40; // an auto-scroll step is a fortieth of the client side

// Rounds to the nearest integer with halves going away from zero, so 2.5 gives 3 and -2.5 gives
// -3. A plain cast would cut towards zero and let sizes and edges come out a pixel short.
int Round(double v)
{
    return static_cast<int>(std::lround(v));
}

// Swaps the edges of a rectangle that was dragged leftwards or upwards. A drag from (50, 40) to
// (10, 20) arrives as left 50, right 10 and leaves as left 10, top 20, right 50, bottom 40.
RECT Normalised(RECT r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

// The centre of handle n (1-8) of a rectangle.
POINT HandleCentre(const RECT& r, int n)
{
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    switch (n)
    {
    case 1: return {r.left, r.top};
    case 2: return {cx, r.top};
    case 3: return {r.right, r.top};
    case 4: return {r.left, cy};
    case 5: return {r.right, cy};
    case 6: return {r.left, r.bottom};
    case 7: return {cx, r.bottom};
    default: return {r.right, r.bottom};
    }
}

// Which edges handle n moves: -1 left/top, 0 none, 1 right/bottom.
void HandleEdges(int n, int& horizontal, int& vertical)
{
    // Indexed by handle number, with slot 0 filling the place of "no handle". Handle 3, for
    // instance, reads 1 and -1: it moves the right and the top edge. An index outside 0-8 would
    // read past the tables.
    static const int h[9] = {0, -1, 0, 1, -1, 1, -1, 0, 1};
    static const int v[9] = {0, -1, -1, -1, 0, 0, 1, 1, 1};
    horizontal = h[n];
    vertical = v[n];
}

// Inverse of HandleEdges, found by trying all eight handles. DragHandle uses it after flipping a
// direction: (1, -1) gives 3. The pair (0, 0) belongs to no handle and gives 0.
int HandleFromEdges(int horizontal, int vertical)
{
    for (int n = 1; n <= 8; ++n)
    {
        int h = 0, v = 0;
        HandleEdges(n, h, v);
        if (h == horizontal && v == vertical)
            return n;
    }
    return 0;
}

// Opposite handles share a cursor, since they pull along the same line: 1 and 8, 3 and 6, 4 and 5.
// The default serves 2 and 7, the vertical ones.
LPCWSTR HandleCursor(int n)
{
    switch (n)
    {
    case 1:
    case 8: return IDC_SIZENWSE;
    case 3:
    case 6: return IDC_SIZENESW;
    case 4:
    case 5: return IDC_SIZEWE;
    default: return IDC_SIZENS;
    }
}

// The class is registered once per module. A second view finds it through GetClassInfoExW and
// reuses it, as registering the same name again would fail.
bool RegisterViewClass(HINSTANCE module)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(module, kClassName, &wc))
        return true;
    // The failed lookup may have written to the structure, so it is cleared and filled again from
    // nothing.
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    // Without CS_DBLCLKS the system would send a second button-down in place of WM_LBUTTONDBLCLK,
    // and the parent would get no NM_DBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ImageViewWindowProc;
    // Room for one pointer in each window, at offset 0. ImageViewWindowProc stores the view there
    // and reads it back for every message.
    wc.cbWndExtra = sizeof(ImageView*);
    wc.hInstance = module;
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0;
}
} // namespace

// ---- the window -------------------------------------------------------------------------------------------

LRESULT ImageViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE brings the pointer given to CreateWindowExW. Storing it and the handle here,
    // before CreateWindowExW returns, lets the messages sent during creation, such as WM_SIZE,
    // reach a view whose viewWindow is already set.
    if (message == WM_NCCREATE)
    {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* view = static_cast<ImageView*>(cs->lpCreateParams);
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(view));
        if (view)
            view->viewWindow = hwnd;
    }
    auto* view = reinterpret_cast<ImageView*>(GetWindowLongPtrW(hwnd, 0));
    // No view is attached before WM_NCCREATE, nor after the destructor has cleared the slot. Such
    // messages get the default handling.
    if (!view)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return view->WindowProc(hwnd, message, wParam, lParam);
}

// The decode state, cursors, brush, gamma table and filter are made before the window, because
// CreateWindowExW already calls WindowProc on this object. If the window cannot be created the
// object still exists, with viewWindow null, so its user has to check that.
ImageView::ImageView(HINSTANCE module, HWND parent) : parentWindow(parent), module_(module)
{
    decode = std::make_shared<DecodeState>();
    openHand = LoadCursorW(module, MAKEINTRESOURCEW(kCursorOpenHand));
    grabbingHand = LoadCursorW(module, MAKEINTRESOURCEW(kCursorGrabbingHand));
    cross = LoadCursorW(module, MAKEINTRESOURCEW(kCursorCross));
    zoomCursor = LoadCursorW(module, MAKEINTRESOURCEW(kCursorZoom));
    arrow = LoadCursorW(nullptr, IDC_ARROW);
    busyArrow = LoadCursorW(nullptr, IDC_APPSTARTING);
    backgroundBrush = CreateSolidBrush(RGB(0, 0, 0));
    colourTable = std::make_unique<GammaTable>();
    displayFilter = std::make_unique<CDisplayFilter>();
    // Stays 0 by 0 without a parent. Otherwise the view starts by covering the parent's whole
    // client area, and UpdateChildPosition later fits it to the picture.
    RECT client{0, 0, 0, 0};
    if (parent)
        GetClientRect(parent, &client);
    if (!RegisterViewClass(module) ||
        !CreateWindowExW(0, kClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, parent, nullptr,
                         module, this))
    {
        std::fputs("ImageView: failed to create window\n", stderr);
        viewWindow = nullptr;
    }
}

ImageView::~ImageView()
{
    // The decode thread works on the image, so it is stopped before anything it may use is
    // released.
    StopRenderThread();
    displayFilter.reset();
    if (openHand)
        DestroyCursor(openHand);
    if (grabbingHand)
        DestroyCursor(grabbingHand);
    if (viewWindow && IsWindow(viewWindow))
    {
        // The window outlives the object only by its last messages: they go to the default procedure.
        SetWindowLongPtrW(viewWindow, 0, 0);
        DestroyWindow(viewWindow);
    }
    viewWindow = nullptr;
    if (backgroundBrush)
        DeleteObject(backgroundBrush);
    if (image)
    {
        // Pixels are unloaded even when the image belongs to someone else; the object itself is
        // deleted only when ownsImage is set.
        image->Unload(false);
        if (ownsImage)
            DeleteOwnedImage(image);
    }
    image = nullptr;
    colourTable.reset();
    preview.Release();
}

// Handles the window's messages by passing them to the methods below. Several button messages are
// sent on as WM_MOUSEMOVE, so that OnMouseMove brings the cursor and the last pointer position up
// to date at the moment a button changes, without waiting for a real move.
LRESULT ImageView::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
        {
            // The range depends on the client size, so it comes first: the repaint and the report
            // to the survey window must use the clamped position.
            UpdateScrollRange();
            if (image)
            {
                InvalidateRect(hwnd, nullptr, FALSE);
                ReportViewChange();
            }
        }
        return 0;
    case WM_PAINT: return OnPaintMessage();
    // Answering 1 tells the system that the background is dealt with. Nothing is erased ahead of
    // WM_PAINT, which avoids a flash of background before the picture.
    case WM_ERASEBKGND: return 1;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_MOUSEMOVE:
        if (magnifierOn)
            FollowPointer(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), static_cast<UINT>(wParam));
        return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), static_cast<UINT>(wParam)); return 0;
    case WM_LBUTTONUP: OnLButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), static_cast<UINT>(wParam)); return 0;
    case WM_LBUTTONDBLCLK: NotifyParent(NM_DBLCLK); return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_RBUTTONDOWN:
        NotifyParent(NM_RCLICK);
        SendMessageW(hwnd, WM_MOUSEMOVE, wParam, lParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_RBUTTONUP: return OnRightButtonUp(wParam, lParam);
    case WM_MBUTTONDOWN:
        SendMessageW(hwnd, WM_MOUSEMOVE, wParam, lParam);
        NotifyParent(NM_CLICK);
        return 0;
    case WM_MBUTTONUP: SendMessageW(hwnd, WM_MOUSEMOVE, wParam, lParam); return 0;
    case WM_MOUSELEAVE: ShowCursor(TRUE); return DefWindowProcW(hwnd, message, wParam, lParam);
    case kMsgDecodeProgress: OnDecodeProgress(); return 0;
    case kMsgDecodeEnded: return OnDecodeEnded(wParam, lParam);
    // The lParam points to two ints, x then y, in the sender's memory. The message must therefore
    // be sent and not posted, or the pointer could be stale on arrival. The same goes for
    // kMsgGetScrollPos, which writes through it.
    case kMsgSetScrollPos: return OnSetScrollPosition(reinterpret_cast<const int*>(lParam));
    case kMsgGetScrollPos:
        if (auto* out = reinterpret_cast<int*>(lParam))
        {
            out[0] = scrollX;
            out[1] = scrollY;
        }
        return 0;
    case kMsgRedrawNow: RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); return 0;
    case kMsgRowsDecoded: return OnRowsDecoded(wParam, lParam);
    case kMsgDecodeStarted: StartProgressiveDecode(true, false); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The header lives on the stack, which is enough because SendMessageW returns after the parent has
// handled the notification.
void ImageView::NotifyParent(int code)
{
    NMHDR header{viewWindow, static_cast<UINT_PTR>(GetDlgCtrlID(viewWindow)), static_cast<UINT>(code)};
    SendMessageW(parentWindow, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT ImageView::OnRightButtonUp(WPARAM wParam, LPARAM lParam)
{
    // WM_CONTEXTMENU carries screen coordinates while the button message has client ones, hence
    // the conversion. DefWindowProcW would create a WM_CONTEXTMENU of its own from WM_RBUTTONUP,
    // so the message is not passed to it and the parent is asked once.
    POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(viewWindow, &screen);
    SendMessageW(parentWindow, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(viewWindow), MAKELPARAM(screen.x, screen.y));
    SendMessageW(viewWindow, WM_MOUSEMOVE, wParam, lParam);
    return 0;
}

LRESULT ImageView::OnDecodeEnded(WPARAM wParam, LPARAM lParam)
{
    // The end of a decode a newer one replaced says nothing of the picture,
    // and the newer decode's thread may be changing the page while the owner
    // would look at it: only the newest decode's end is passed on (its thread
    // posts it after its last change to the image).
    if (notifyWindow && notifyMessage && static_cast<unsigned>(lParam) == decode->generation)
        SendMessageW(notifyWindow, notifyMessage, wParam, 0);
    // The survey window is refreshed after the end of an outdated decode too, as this only reports
    // scroll position, range and zoom.
    ReportViewChange();
    return 0;
}

// Jumps to an absolute position in display pixels, limited to the scroll range. Unlike ScrollBy,
// it neither carries a selection frame along nor reports to the survey window.
LRESULT ImageView::OnSetScrollPosition(const int* position)
{
    if (!position)
        return 0;
    // The upper bound is kept at 0 or more because std::clamp requires its lower bound not to
    // exceed the upper one.
    const int x = std::clamp(position[0], 0, std::max(rangeX, 0));
    const int y = std::clamp(position[1], 0, std::max(rangeY, 0));
    const int dx = x - scrollX, dy = y - scrollY;
    if (dx || dy)
    {
        StopDisplayFilter();
        scrollX = x;
        scrollY = y;
        // The content moves against the scroll position: going from 100 to 130 shifts the pixels
        // 30 to the left and leaves a strip to paint on the right.
        ScrollWindowAndInvalidate(viewWindow, -dx, -dy, nullptr);
    }
    return 0;
}

// ---- the image and its page ----------------------------------------------------------------------------------

int ImageView::SetImage(IImage* picture, int flags, int page)
{
    return SetImage(picture ? picture->GetImage() : nullptr, flags, page);
}

// Replaces the shown image. The filter and the decode thread are stopped first, then the view's
// state is reset and the new image installed, and after that the old one is unloaded and, if
// owned, deleted. A null image empties the view. The flags choose whether to unload the new image
// first, own it, keep the old one loaded and skip the redraw. The return value is 1 on each path.
int ImageView::SetImage(Image* newImage, int flags, int page)
{
    StopDisplayFilter();
    StopRenderThread();
    if (newImage && (flags & kUnloadFirst))
    {
        newImage->Unload(false);
        if (newImage->GetPageCount() > 1)
            newImage->SetCurrentPage(0);
    }
    // The same image again changes nothing but ownership. Going on would unload, and perhaps
    // delete, the very image that is being shown.
    if (newImage && newImage == image)
    {
        ownsImage = (flags & kOwnsImage) ? 1 : 0;
        return 1;
    }
    Image* old = image;
    // Ownership of the old image is noted now, because ownsImage is overwritten for the new one
    // further down.
    const int oldOwned = ownsImage;
    image = newImage;
    selection = RECT{0, 0, 0, 0};
    selectPending = panning = selecting = animationStopped = 0;
    decode->animationWaiting = 0;
    currentPage = 0;
    anchorX = anchorY = kNoPoint;
    if (image)
    {
        // A negative page leaves the image on the page it already has, and currentPage is then
        // read back from the image.
        if (page >= 0)
            image->SetCurrentPage(page);
        currentPage = image->GetCurrentPage();
    }
    // The decode state keeps its own copy of the page number. SetPage, SetZoom and the animation
    // methods update both in the same way, and they must stay equal.
    decode->viewPage = currentPage;
    // GetCapture returns null when no window has the capture, which would equal a null viewWindow;
    // the second test rules that out.
    if (GetCapture() == viewWindow && viewWindow)
        ReleaseCapture();
    // KillTimer succeeds if the timer existed, so its result tells whether an animation was
    // running. An old image that was animated is put back to its first page for whoever uses it
    // next.
    const bool animating = KillTimer(viewWindow, kAnimationTimer) != FALSE;
    if (animating && old)
        old->SetCurrentPage(0);
    if (!(flags & kNoRedraw) && viewWindow)
        InvalidateRect(viewWindow, nullptr, TRUE);
    // Until the page is decoded or being decoded the range is left as it was; a later resize or
    // zoom works it out again.
    if (!image || image->IsDecoding() || image->IsPageDecoded(currentPage))
        UpdateScrollRange();
    // By now `image` points to the new picture, so a repaint can no longer reach the old one while
    // it is unloaded and deleted.
    if (old && !(flags & kKeepOldLoaded))
        old->Unload(false);
    if (old && oldOwned)
        DeleteOwnedImage(old);
    ownsImage = (flags & kOwnsImage) ? 1 : 0;
    RefreshPointer();
    if (!(flags & kNoRedraw) && viewWindow)
        UpdateWindow(viewWindow);
    if (animate && image)
        StartAnimation();
    if (surveyWindow && !image)
        SendMessageW(surveyWindow, kSurveyShowResampled, 0, 0);
    // The magnifier has its own pointer to the image and must be given the new one, null included.
    if (magnifierOn && magnifierWindow)
        SendMessageW(magnifierWindow, kMagnifierImage, 0, reinterpret_cast<LPARAM>(image));
    return 1;
}

// A page outside 0 to count - 1, or the one already shown, is ignored without stopping the decode.
// Otherwise the thread must stop before the image's page moves, since moving it closes the decoder
// the thread reads from.
void ImageView::SetPage(int page)
{
    if (!image || page == currentPage || page < 0 || page >= image->GetPageCount())
        return;
    StopRenderThread();
    image->SetCurrentPage(page);
    currentPage = page;
    decode->viewPage = page;
    InvalidateRect(viewWindow, nullptr, TRUE);
    ReportViewChange();
}

void ImageView::RefreshPointer()
{
    // Only systems before 6.0 need the pointer set again; this one answers 6.1.
}

// ---- settings ----------------------------------------------------------------------------------------------

void ImageView::SetGamma(double gamma)
{
    gamma_ = gamma;
    colourTable->SetGamma(gamma);
}

// The old brush is deleted first, so that repeated calls do not pile up GDI objects. The window is
// not invalidated here; the colour shows with the next paint.
void ImageView::SetBackgroundColor(COLORREF colour)
{
    if (backgroundBrush)
        DeleteObject(backgroundBrush);
    backgroundBrush = CreateSolidBrush(colour);
}

// The view keeps the bare pointer and its destructor does not delete it. The image must outlive
// its use by EraseBackground, or be replaced with null before it goes.
void ImageView::SetBackgroundImage(Image* background)
{
    backgroundImage = background;
}

void ImageView::SetNotifyTarget(HWND window, UINT message)
{
    notifyWindow = window;
    notifyMessage = message;
}

void ImageView::SetDecodeSources(int kind, Image* first, Image* second)
{
    developKind = kind;
    developFirst = first;
    developSecond = second;
}

void ImageView::SetResampleLevel(int level)
{
    // Levels outside 0-2 are pulled to the nearest end, so 5 becomes 2.
    resampleLevel = std::clamp(level, 0, 2);
    ReportViewChange();
}

void ImageView::SetProgressiveTiming(int first, int later, int step)
{
    decode->firstSlice = first;
    decode->laterSlice = later;
    decode->stepTarget = step;
}

// Scrolling is the mode in force when both flags are 0. The three setters keep selectMode and
// zoomMode from being set together.
void ImageView::SetScrollMode()
{
    selectMode = zoomMode = 0;
}

void ImageView::SetSelectMode()
{
    selectMode = 1;
    zoomMode = 0;
}

void ImageView::SetZoomMode()
{
    selectMode = 0;
    zoomMode = 1;
    // A selection that was asked for but not yet begun is dropped, because OnMouseMove would
    // otherwise still see it as pending.
    selectPending = 0;
}

void ImageView::SetExposureWarnings(int first, int second)
{
    exposureWarning1 = first;
    exposureWarning2 = second;
}

void ImageView::SetDither(int for8Bit, int for16Bit)
{
    dither8 = for8Bit;
    dither16 = for16Bit;
}

// ---- geometry ----------------------------------------------------------------------------------------------

// The decode thread opens the image's decoder again when it starts, so the
// sizes are read under its lock.
int ImageView::FullWidth()
{
    const ImageLock held(this);
    return image ? image->GetOriginalWidth(currentPage) : 0;
}

int ImageView::FullHeight()
{
    const ImageLock held(this);
    return image ? image->GetOriginalHeight(currentPage) : 0;
}

// Gives the zoom relative to the decode scale: a zoom of 0.5 on an image whose mean decode scale
// is 0.5 reads as 100. A scale of 0 or less counts as 1, which avoids dividing by zero.
int ImageView::GetZoomPercent()
{
    if (!image)
        return Round(zoom * 100);
    const double scale = DecodeScaleMean();
    return Round(zoom * 100 / (scale > 0 ? scale : 1.0));
}

// Size of the whole picture in display pixels, after zoom and rotation. At zoom 0.5 a 4000 by 3000
// image gives 2000 by 1500, and 1500 by 2000 when rotated by 90 or 270 degrees.
SIZE ImageView::GetDisplaySize()
{
    if (!image)
        return SIZE{0, 0};
    // The decode thread replaces the page's picture when it starts again.
    const ImageLock held(this);
    // FullWidth and FullHeight take the lock again while it is held here, so it has to stay
    // re-entrant.
    SIZE s{Round(FullWidth() * zoom), Round(FullHeight() * zoom)};
    const int rotation = image->GetPageRotation();
    if (rotation == 90 || rotation == 270)
        std::swap(s.cx, s.cy);
    return s;
}

// The fraction is of the display size and not of the scroll range, so the far end stays below 1
// whenever the client has a width: a 1000 pixel picture in a 400 pixel client scrolls to 600 at
// most, which gives 0.6.
void ImageView::GetScrollFraction(double& x, double& y)
{
    const SIZE d = GetDisplaySize();
    x = d.cx > 0 ? double(scrollX) / d.cx : 0.0;
    y = d.cy > 0 ? double(scrollY) / d.cy : 0.0;
}

// Sets how far the view can scroll and pulls the position back inside. A 1000 pixel wide picture
// in a 400 pixel client gives a range of 600; a picture narrower than the client gives 0 and moves
// scrollX to 0. It must run after every change of zoom or client size, as the other methods trust
// the range.
void ImageView::UpdateScrollRange()
{
    if (!image)
    {
        rangeX = rangeY = scrollX = scrollY = 0;
        return;
    }
    RECT client{0, 0, 0, 0};
    if (viewWindow)
        GetClientRect(viewWindow, &client);
    const SIZE d = GetDisplaySize();
    rangeX = std::max(0, static_cast<int>(d.cx - client.right));
    rangeY = std::max(0, static_cast<int>(d.cy - client.bottom));
    scrollX = std::clamp(scrollX, 0, rangeX);
    scrollY = std::clamp(scrollY, 0, rangeY);
}

// Sizes the view's window to the picture and centres it in the parent. In an 800 by 600 client a
// 400 by 300 picture gets a window of that size at (200, 150); a larger one fills the client from
// (0, 0) and is scrolled. The window is hidden while there is no image or its width is not known.
void ImageView::UpdateChildPosition()
{
    if (!viewWindow)
        return;
    bool sized = false;
    {
        // The decode thread may be opening the picture's decoder meanwhile.
        const ImageLock held(this);
        sized = image && image->GetWidth(currentPage) > 0;
    }
    if (!sized)
    {
        ShowWindow(viewWindow, SW_HIDE);
        return;
    }
    RECT parent{0, 0, 0, 0};
    GetClientRect(parentWindow, &parent);
    const int cw = parent.right, ch = parent.bottom;
    const int dw = static_cast<int>(FullWidth() * zoom + 0.5), dh = static_cast<int>(FullHeight() * zoom + 0.5);
    const int x = std::max((cw - dw) / 2, 0), y = std::max((ch - dh) / 2, 0);
    // A change of size sends WM_SIZE, through which the scroll range follows.
    SetWindowPos(viewWindow, nullptr, x, y, std::min(cw, dw), std::min(ch, dh),
                 SWP_NOZORDER | SWP_SHOWWINDOW | (paintingEnabled ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

// Keeps the survey window in step after a scroll, zoom or page change. The messages carry pointers
// to local arrays and to the zoom member, so they have to be sent, not posted.
void ImageView::ReportViewChange()
{
    if (!surveyWindow)
        return;
    int position[2] = {scrollX, scrollY}, range[2] = {rangeX, rangeY};
    SendMessageW(surveyWindow, kSurveyScrollPosition, 0, reinterpret_cast<LPARAM>(position));
    SendMessageW(surveyWindow, kSurveyScrollRange, 0, reinterpret_cast<LPARAM>(range));
    SendMessageW(surveyWindow, kSurveyZoom, 0, reinterpret_cast<LPARAM>(&zoom));
    InvalidateRect(surveyWindow, nullptr, FALSE);
    UpdateWindow(surveyWindow);
}

// ---- zoom -----------------------------------------------------------------------------------------------------

void ImageView::SetFitSize(int width, int height)
{
    // The wanted size is stored even without an image, when no zoom can be worked out yet.
    fitWidth = width;
    fitHeight = height;
    if (!image)
        return;
    const int fullW = FullWidth(), fullH = FullHeight();
    if (fullW <= 0 || fullH <= 0)
        return;
    int w = fullW, h = fullH;
    // A width or height of 0 means no limit on that side, so the image's full size stands in for
    // it.
    FitSizeInto(width ? width : fullW, height ? height : fullH, w, h);
    // The fitted sides are whole pixels, so their ratios can differ slightly and the mean is
    // taken. If 3000 by 2000 were fitted to 1000 by 667, the ratios 0.33333 and 0.3335 would give
    // about 0.3334.
    const double fitted = (double(w) / fullW + double(h) / fullH) / 2;
    zoomSetExplicitly = 0;
    if (fitted != zoom)
        SetZoom(fitted, true);
}

// Changes the zoom while keeping the centre of the view in place, and decodes the image again when
// its pixels are too coarse. An unchanged zoom is skipped unless force is set. Without an image
// the value is just stored for the next one.
void ImageView::SetZoom(double newZoom, bool force)
{
    // Centring divides by the old zoom: a zoom that cannot be one is refused.
    if (!(newZoom > 0) || !std::isfinite(newZoom))
        return;
    if (!force && newZoom == zoom)
        return;
    StopDisplayFilter();
    const double old = zoom;
    zoom = newZoom;
    zoomSetExplicitly = 1;
    if (!image || FullWidth() == 0)
        return;
    // Held at 0 while position and zoom do not match yet, and set again at the end together with
    // the timer that brings the filter back.
    displayFilterActive = 0;
    IImage::Page* page = image->GetPage(currentPage);
    const int decodedW = page ? page->decodedWidth : 0, decodedH = page ? page->decodedHeight : 0;
    // A new decode needs a source to read from, a page decoded below full size, and a zoom above
    // the decoded scale by more than 0.01. With a page decoded at 0.5, zoom 0.505 keeps the pixels
    // and 0.6 decodes again.
    if (image->GetSource() && (decodedW < FullWidth() || decodedH < FullHeight()) &&
        zoom > image->GetDecodedScale(currentPage) + 0.01)
    {
        // Decoded too small for the new zoom: decode again at the zoom's size
        // and show the old pixels stretched meanwhile.
        if (image->IsPageDecoded(currentPage) && preview.IsNull())
        {
            // The page's pixels must be taken as the preview before Unload below. An existing
            // preview is kept, since it already stands in for the picture.
            preview = image->GetPageDIB(currentPage);
            previewMode = 2;
            InvalidateRect(viewWindow, nullptr, TRUE);
        }
        // The thread has to stop before Unload, which would otherwise take the image's data away
        // while it is decoding.
        StopRenderThread();
        image->Unload(false);
        if (image->GetPageCount() > 1)
        {
            image->SetCurrentPage(0);
            currentPage = 0;
            decode->viewPage = 0;
        }
        UpdateWindow(viewWindow);
        if (image->CanDecodeProgressively())
            DecodeRows(0, false);
        StartRenderThread(0, kRowsTimed);
    }
    RECT client{0, 0, 0, 0};
    GetClientRect(viewWindow, &client);
    const int halfW = client.right / 2, halfH = client.bottom / 2;
    // The point at the client's centre is scaled and half a client taken off again. With an 800
    // pixel client, scrollX 100 and a zoom from 0.5 to 1, this is (100 + 400) * 2 - 400 = 600. The
    // result can lie outside the picture, so UpdateScrollRange clamps it straight afterwards.
    scrollX = static_cast<int>(std::trunc((scrollX + halfW) * zoom / old)) - halfW;
    scrollY = static_cast<int>(std::trunc((scrollY + halfH) * zoom / old)) - halfH;
    UpdateScrollRange();
    InvalidateRect(viewWindow, nullptr, TRUE);
    ReportViewChange();
    if (magnifierOn && magnifierWindow)
    {
        POINT p{0, 0};
        GetCursorPos(&p);
        ScreenToClient(viewWindow, &p);
        SendMessageW(magnifierWindow, kMagnifierZoom, 0, reinterpret_cast<LPARAM>(&zoom));
        // Position under the pointer in image pixels: the scroll position plus the client
        // position, divided by the zoom. With scrollX 600, pointer x 200 and zoom 2 it is 400.
        int centre[2] = {static_cast<int>(scrollX / zoom + p.x / zoom), static_cast<int>(scrollY / zoom + p.y / zoom)};
        SendMessageW(magnifierWindow, kMagnifierCentre, 0, reinterpret_cast<LPARAM>(centre));
        InvalidateRect(magnifierWindow, nullptr, TRUE);
        UpdateWindow(magnifierWindow);
    }
    displayFilterActive = 1;
    // Setting a timer that already runs starts its period afresh, so in a quick series of zoom
    // steps the filter waits for the last one.
    SetTimer(viewWindow, kDisplayFilterTimer, kDisplayFilterPeriod, nullptr);
}

// ---- scrolling ------------------------------------------------------------------------------------------------

SIZE ImageView::ScrollBy(int dx, int dy)
{
    if (dx || dy)
        StopDisplayFilter();
    const int x = std::clamp(std::max(scrollX + dx, 0), 0, std::max(rangeX, 0));
    const int y = std::clamp(std::max(scrollY + dy, 0), 0, std::max(rangeY, 0));
    const int mx = x - scrollX, my = y - scrollY;
    if (!mx && !my)
    {
        // Nothing moved, so no repaint follows. The filter may have been stopped above, and the
        // timer is what brings it back.
        SetTimer(viewWindow, kDisplayFilterTimer, kDisplayFilterPeriod, nullptr);
        return SIZE{0, 0};
    }
    if (selectMode || zoomMode)
        movedInMode = 1;
    if (selecting)
    {
        // The frame is removed before the scroll, as its pixels would otherwise be shifted along
        // with the picture. The anchor and the frame are in client coordinates, so they move by
        // the same distance to stay on the same spot of the image.
        TakeFrameOffScreen(trackingRect);
        anchorX -= mx;
        anchorY -= my;
        OffsetRect(&trackingRect, -mx, -my);
    }
    scrollX = x;
    scrollY = y;
    const int wasSelecting = selecting;
    // Cleared for the duration of the scroll, so that a paint caused by it does not see a
    // selection in progress. The flag must be put back before the frame is drawn again below.
    selecting = 0;
    ScrollWindowAndInvalidate(viewWindow, -mx, -my, nullptr);
    selecting = wasSelecting;
    if (selecting)
    {
        // The frame grows on the side the view moved towards.
        if (mx > 0)
            trackingRect.right += mx;
        else
            trackingRect.left += mx;
        if (my > 0)
            trackingRect.bottom += my;
        else
            trackingRect.top += my;
        HDC dc = GetDC(viewWindow);
        DrawSelectionFrame(dc, trackingRect);
        ReleaseDC(viewWindow, dc);
    }
    ReportViewChange();
    return SIZE{mx, my};
}

// ---- selection --------------------------------------------------------------------------------------------------

RECT ImageView::GetSelectionRect(int mode)
{
    if (mode != 0 && mode != 2)
        return selection;
    RECT r{Round(selection.left * zoom), Round(selection.top * zoom), Round(selection.right * zoom),
           Round(selection.bottom * zoom)};
    if (mode == 0)
        OffsetRect(&r, -scrollX, -scrollY);
    return r;
}

// The rectangle between the anchor and the last pointer position, limited to the picture. Clamping
// is done in display pixels, before the result is turned into client pixels (mode 0) or image
// pixels (mode 1); other modes return it as it is.
RECT ImageView::GetTrackingRect(int mode)
{
    RECT r = Normalised(RECT{anchorX + scrollX, anchorY + scrollY, lastX + scrollX, lastY + scrollY});
    const SIZE d = GetDisplaySize();
    r.left = std::clamp(static_cast<int>(r.left), 0, static_cast<int>(d.cx));
    r.right = std::clamp(static_cast<int>(r.right), 0, static_cast<int>(d.cx));
    r.top = std::clamp(static_cast<int>(r.top), 0, static_cast<int>(d.cy));
    r.bottom = std::clamp(static_cast<int>(r.bottom), 0, static_cast<int>(d.cy));
    if (mode == 0)
        OffsetRect(&r, -scrollX, -scrollY);
    else if (mode == 1 && zoom > 0)
        r = RECT{Round(r.left / zoom), Round(r.top / zoom), Round(r.right / zoom), Round(r.bottom / zoom)};
    return r;
}

// Left and top edges count as inside, right and bottom as outside. The emptiness test uses the
// stored selection, since an empty one still converts to a position.
bool ImageView::IsInSelection(int x, int y)
{
    const RECT r = GetSelectionRect(0);
    return !IsRectEmpty(&selection) && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

int ImageView::HitTestHandle(int x, int y)
{
    if (IsRectEmpty(&selection) && !selecting)
        return 0;
    // During a handle drag the stored selection is out of date, so the handles are looked for on
    // the frame being dragged.
    const RECT r = selecting && activeHandle ? trackingRect : GetSelectionRect(0);
    for (int n = 1; n <= 8; ++n)
    {
        const POINT c = HandleCentre(r, n);
        // The area matches the painted square: around a centre at 100 it covers 96 to 103. Where
        // the squares of a very small selection overlap, the lowest number wins.
        if (x >= c.x - kHandleSide / 2 && x < c.x + kHandleSide / 2 && y >= c.y - kHandleSide / 2 &&
            y < c.y + kHandleSide / 2)
            return n;
    }
    return 0;
}

// Draws the dotted outline and, if enabled, the eight handles. The frame is then remembered in
// trackingRect, because TakeFrameOffScreen needs to know later where it was drawn.
void ImageView::DrawSelectionFrame(HDC hdc, const RECT& frame)
{
    const RECT r = Normalised(frame);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    const COLORREF oldBack = SetBkColor(hdc, RGB(0, 0, 0));
    // With an opaque black background the gaps of the dotted white pen are filled in, which keeps
    // the line visible on both light and dark pictures.
    const int oldMode = SetBkMode(hdc, OPAQUE);
    Rectangle(hdc, r.left, r.top, r.right, r.bottom);
    DrawFocusRect(hdc, &r);
    SetBkMode(hdc, oldMode);
    SetBkColor(hdc, oldBack);
    // The former objects go back into the device context before the pen is deleted, since GDI must
    // not delete a pen that is still selected.
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
    if (handlesEnabled)
    {
        HBRUSH fill = CreateSolidBrush(kHandleFill);
        HBRUSH border = CreateSolidBrush(RGB(0, 0, 0));
        for (int n = 1; n <= 8; ++n)
        {
            const POINT c = HandleCentre(r, n);
            RECT square{c.x - kHandleSide / 2, c.y - kHandleSide / 2, c.x + kHandleSide / 2, c.y + kHandleSide / 2};
            FillRect(hdc, &square, fill);
            FrameRect(hdc, &square, border);
        }
        DeleteObject(fill);
        DeleteObject(border);
    }
    trackingRect = frame;
}

// Erases a frame by repainting the picture beneath it. Only four strips along the edges are
// invalidated, so a large selection does not cost a repaint of its whole inside.
void ImageView::TakeFrameOffScreen(const RECT& frame)
{
    if (!viewWindow || IsRectEmpty(&frame))
        return;
    const RECT r = Normalised(frame);
    // Handles reach half their side, 4 pixels, beyond the edge, and one more pixel is added: an
    // edge at 100 repaints 95 to 105. Without handles one pixel on either side is enough.
    const int w = handlesEnabled ? 1 + kHandleSide / 2 : 1;
    const RECT strips[4] = {{r.left - w, r.top - w, r.right + w, r.top + w},
                            {r.left - w, r.bottom - w, r.right + w, r.bottom + w},
                            {r.left - w, r.top - w, r.left + w, r.bottom + w},
                            {r.right - w, r.top - w, r.right + w, r.bottom + w}};
    for (RECT s : strips)
    {
        s.left = std::max<LONG>(s.left, 0);
        s.top = std::max<LONG>(s.top, 0);
        InvalidateRect(viewWindow, &s, FALSE);
    }
    // The strips are painted without any frame: whoever takes a frame off draws the next one.
    frameHidden = 1;
    // The paint must happen now, while frameHidden is set. Left until later, it would run after
    // the flag is cleared.
    UpdateWindow(viewWindow);
    frameHidden = 0;
}

void ImageView::CancelSelection()
{
    if (selecting || selectPending)
    {
        RefreshPointer();
        selecting = selectPending = 0;
    }
    // The frame on screen and the stored selection can differ in the middle of a drag, so both
    // places are repainted. This has to come before the rectangles are cleared, which would lose
    // the positions.
    TakeFrameOffScreen(IsRectEmpty(&trackingRect) ? GetSelectionRect(0) : trackingRect);
    TakeFrameOffScreen(GetSelectionRect(0));
    UpdateWindow(viewWindow);
    selection = RECT{0, 0, 0, 0};
    trackingRect = RECT{0, 0, 0, 0};
    anchorX = anchorY = kNoPoint;
    if (GetCapture() == viewWindow && viewWindow)
        ReleaseCapture();
}

// Moves the edges of the active handle by the distance since the last pointer position. The
// callers make sure that lastX is not kNoPoint, as the difference would otherwise be meaningless.
void ImageView::DragHandle(int x, int y)
{
    const int dx = x - lastX, dy = y - lastY;
    int horizontal = 0, vertical = 0;
    HandleEdges(activeHandle, horizontal, vertical);
    RECT r = trackingRect;
    if (horizontal < 0)
        r.left += dx;
    else if (horizontal > 0)
        r.right += dx;
    if (vertical < 0)
        r.top += dy;
    else if (vertical > 0)
        r.bottom += dy;
    // An edge carried past the opposite one turns the handle into its mirror.
    if (r.left > r.right)
    {
        std::swap(r.left, r.right);
        horizontal = -horizontal;
    }
    if (r.top > r.bottom)
    {
        std::swap(r.top, r.bottom);
        vertical = -vertical;
    }
    // Dragging handle 1 past the right edge flips its horizontal direction from -1 to 1 and leaves
    // the vertical at -1, so the drag goes on as handle 3 and the edges stay in order.
    activeHandle = HandleFromEdges(horizontal, vertical);
    trackingRect = r;
}

// ---- the pointer ----------------------------------------------------------------------------------------------

void ImageView::OnLButtonDown(int x, int y, UINT keys)
{
    anchorX = x;
    anchorY = y;
    if (handlesEnabled)
        activeHandle = HitTestHandle(x, y);
    if (IsScrollable() && !selectPending && !(keys & MK_SHIFT) && !zoomMode)
    {
        panning = 1;
        lastX = x;
        lastY = y;
        // With the capture, moves and the button release still arrive when the pointer leaves the
        // window.
        SetCapture(viewWindow);
    }
    SendMessageW(viewWindow, WM_MOUSEMOVE, keys | MK_LBUTTON, MAKELPARAM(x, y));
}

// Turns pointer movement into a selection, a handle drag or a pan, then starts auto-scrolling near
// the edge and sets the cursor. lastX and lastY are updated at the very end, as dragging and
// panning measure from the previous position.
void ImageView::OnMouseMove(int x, int y, UINT keys)
{
    const bool shift = (keys & MK_SHIFT) != 0;
    // A drag counts from twice the system's drag distance in either direction; with a setting of 4
    // that is 8 pixels. Smaller movements remain a click, which OnLButtonUp treats separately.
    if (selectionEnabled && image && (keys & MK_LBUTTON) && anchorX != kNoPoint &&
        (std::abs(x - anchorX) >= 2 * GetSystemMetrics(SM_CXDRAG) ||
         std::abs(y - anchorY) >= 2 * GetSystemMetrics(SM_CYDRAG)))
    {
        // Zoom mode needs Shift to select. Otherwise a selection starts if one is pending, the
        // picture cannot scroll, Shift is held or select mode is on; in the remaining case the
        // drag pans.
        if (!selecting && (!zoomMode || shift) && (selectPending || !IsScrollable() || shift || selectMode))
        {
            if (!activeHandle)
            {
                TakeFrameOffScreen(GetSelectionRect(0));
                // Marks that no frame has been drawn for this drag. The first pass then has
                // nothing to take off screen, and a pan further down cannot measure from an old
                // position.
                lastX = lastY = kNoPoint;
                selection = RECT{0, 0, 0, 0};
                trackingRect = RECT{0, 0, 0, 0};
            }
            else
                trackingRect = GetSelectionRect(0);
            // Panning ends as selecting begins, so that one drag does not do both.
            selectPending = panning = 0;
            selecting = 1;
            SetCapture(viewWindow);
        }
        if (selecting)
        {
            if (lastX != kNoPoint)
                TakeFrameOffScreen(trackingRect);
            if (activeHandle && lastX != kNoPoint)
                DragHandle(x, y);
            else if (!activeHandle)
                trackingRect = RECT{anchorX, anchorY, x, y};
            HDC dc = GetDC(viewWindow);
            DrawSelectionFrame(dc, trackingRect);
            ReleaseDC(viewWindow, dc);
        }
    }
    const bool rightPan = (keys & MK_RBUTTON) && (selectMode || zoomMode);
    if (((panning && !selectMode) || rightPan) && lastX != kNoPoint && (x != lastX || y != lastY))
        ScrollBy(lastX - x, lastY - y);
    if (IsScrollable() && selecting && !autoScrollTimer)
    {
        RECT client;
        GetClientRect(viewWindow, &client);
        // Two pixels along each side count as the edge, so it can also be reached where the window
        // touches the border of the screen. The autoScrollTimer flag keeps further moves from
        // restarting the timer.
        if (x <= 1 || y <= 1 || x >= client.right - 2 || y >= client.bottom - 2)
        {
            autoScrollTimer = 1;
            SetTimer(viewWindow, kAutoScrollTimer, kAutoScrollPeriod, nullptr);
        }
    }
    UpdateCursor(x, y, keys);
    lastX = x;
    lastY = y;
}

void ImageView::UpdateCursor(int x, int y, UINT keys)
{
    RECT client;
    GetClientRect(viewWindow, &client);
    // During a capture, moves also arrive from outside the window, where the cursor is left alone.
    if (x < 0 || y < 0 || x >= client.right || y >= client.bottom)
        return;
    HCURSOR shape = decode->decoding ? busyArrow : arrow;
    // The first matching case wins: selecting with its cross or handle arrows, then the zoom
    // cursor inside a selection or in zoom mode, then the hands for a scrollable picture, and
    // finally the arrow, or its busy form while decoding.
    if (selecting || selectPending || (selectionEnabled && ((keys & MK_SHIFT) || selectMode)))
    {
        shape = cross;
        const int handle = selecting && activeHandle ? activeHandle : (handlesEnabled ? HitTestHandle(x, y) : 0);
        if (handlesEnabled && handle)
            shape = LoadCursorW(nullptr, HandleCursor(handle));
    }
    else if (IsInSelection(x, y) || zoomMode)
        shape = zoomCursor;
    else if (IsScrollable())
        shape = panning ? grabbingHand : openHand;
    if (shape)
        SetCursor(shape);
}

// Ends a pan, a click or a selection. A click inside the selection reports it. A click outside
// cancels it with Shift, in select mode or when the picture cannot scroll; in other cases it
// stays, so panning does not lose it.
void ImageView::OnLButtonUp(int x, int y, UINT keys)
{
    if (!image)
        return;
    if (panning)
    {
        panning = 0;
        ReleaseCapture();
        // Sent after panning is cleared, so that the closed hand changes back to the open one at
        // once.
        SendMessageW(viewWindow, WM_MOUSEMOVE, keys, MAKELPARAM(x, y));
    }
    if (!selecting)
    {
        if (IsRectEmpty(&selection))
            return;
        if (IsInSelection(x, y))
            OnSelectionClicked();
        else if ((keys & MK_SHIFT) || !IsScrollable() || selectMode)
            CancelSelection();
        return;
    }
    ReleaseCapture();
    selecting = 0;
    RefreshPointer();
    if (activeHandle && lastX != kNoPoint && (x != lastX || y != lastY))
        DragHandle(x, y);
    else if (!activeHandle)
        trackingRect = RECT{anchorX, anchorY, x, y};
    RECT r = Normalised(trackingRect);
    // Taken off while the rectangle is still in client coordinates; the next line changes it to
    // display coordinates.
    TakeFrameOffScreen(r);
    OffsetRect(&r, scrollX, scrollY);
    const SIZE d = GetDisplaySize();
    r.left = std::clamp<LONG>(r.left, 0, d.cx);
    r.right = std::clamp<LONG>(r.right, 0, d.cx);
    r.top = std::clamp<LONG>(r.top, 0, d.cy);
    r.bottom = std::clamp<LONG>(r.bottom, 0, d.cy);
    // More than 2 display pixels in one direction are enough; a smaller frame is treated as no
    // selection.
    if (r.right - r.left > 2 || r.bottom - r.top > 2)
    {
        // From client to image pixels: a left edge at 20 with scrollX 30 is 50 in the display, and
        // at zoom 0.5 becomes 100 in the image.
        selection = RECT{Round(r.left / zoom), Round(r.top / zoom), Round(r.right / zoom), Round(r.bottom / zoom)};
        HDC dc = GetDC(viewWindow);
        DrawSelectionFrame(dc, GetSelectionRect(0));
        ReleaseDC(viewWindow, dc);
        OnSelectionFinished();
    }
    else
        CancelSelection();
    anchorX = anchorY = kNoPoint;
    activeHandle = 0;
}

// ---- timers and animation ------------------------------------------------------------------------------------------

void ImageView::OnTimer(UINT_PTR id)
{
    switch (id)
    {
    case kAnimationTimer: OnAnimationTimer(); break;
    case kAutoScrollTimer: OnAutoScrollTimer(); break;
    case kDisplayFilterTimer:
        // SetTimer repeats until it is stopped, so killing it here makes the display filter timer
        // fire once for each request.
        KillTimer(viewWindow, kDisplayFilterTimer);
        // The redraw lets the display filter take the picture; without the
        // filter it would only paint the same pixels again.
        if (IsDisplayFilterOn())
            RedrawWindow(viewWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        break;
    default: break; // other timers are the owner's business
    }
}

void ImageView::OnAnimationTimer()
{
    const int count = image ? image->GetPageCount() : 0;
    if (count < 1)
    {
        KillTimer(viewWindow, kAnimationTimer);
        return;
    }
    // Wraps to the first page after the last: with 4 pages, 3 is followed by 0. The check for an
    // empty image above has to come first, as it rules out a division by zero.
    const int next = (currentPage + 1) % count;
    if (count == 1)
    {
        KillTimer(viewWindow, kAnimationTimer);
        return;
    }
    if (!image->IsPageDecoded(next))
    {
        // The decode thread starts the animation again when the page arrives.
        KillTimer(viewWindow, kAnimationTimer);
        animationStopped = 1;
        decode->animationWaiting = 1;
        return;
    }
    SetTimer(viewWindow, kAnimationTimer, kDefaultFrameDelay, nullptr);
    animationStopped = 0;
    decode->animationWaiting = 0;
    ShowAnimationPage(next);
    // The view moves on even if ShowAnimationPage left the image's own page alone, so painting
    // goes by currentPage.
    currentPage = next;
    decode->viewPage = next;
    InvalidateRect(viewWindow, nullptr, FALSE);
    UpdateWindow(viewWindow);
}

// Starts from the first page and returns false, changing nothing, unless the image is a multi-page
// one with at least two pages and its first page is there. The timer then moves it on through
// OnAnimationTimer.
bool ImageView::StartAnimation()
{
    if (!image || !image->IsMultiPage() || image->GetPageCount() < 2 || !image->GetPage(0))
        return false;
    ShowAnimationPage(0);
    currentPage = 0;
    decode->viewPage = 0;
    animationStopped = 0;
    decode->animationWaiting = 0;
    SetTimer(viewWindow, kAnimationTimer, kDefaultFrameDelay, nullptr);
    return true;
}

void ImageView::ShowAnimationPage(int page)
{
    // While the decode thread reads the later pages, the image's page is the
    // one it decodes: moving it would close the decoder under the thread and
    // file the next page's pixels under the shown one. Only the view moves then.
    std::lock_guard<std::recursive_mutex> g(decode->lock);
    if (decode->decoding || image->IsDecoding())
        return;
    image->SetCurrentPage(page);
}

void ImageView::StopAnimation()
{
    animationStopped = 0;
    // Cleared along with the timer, so that no request to resume the animation is left behind.
    decode->animationWaiting = 0;
    KillTimer(viewWindow, kAnimationTimer);
}

// Scrolls on while the pointer rests at the edge, when no mouse messages come in. The position is
// therefore read from the system. Each tick moves a fortieth of the client: 20 pixels in a client
// 800 wide.
void ImageView::OnAutoScrollTimer()
{
    RECT client;
    GetClientRect(viewWindow, &client);
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(viewWindow, &p);
    int dx = 0, dy = 0;
    if (p.x >= client.right - 2)
        dx = client.right / kAutoScrollSteps;
    else if (p.x <= client.left + 1)
        dx = -client.right / kAutoScrollSteps;
    if (p.y >= client.bottom - 2)
        dy = client.bottom / kAutoScrollSteps;
    else if (p.y <= client.top + 1)
        dy = -client.bottom / kAutoScrollSteps;
    // Reached when the pointer has left the edge, or when the client is under 40 pixels and the
    // step comes out as 0. Clearing the flag lets OnMouseMove start the timer again.
    if (!dx && !dy)
    {
        KillTimer(viewWindow, kAutoScrollTimer);
        autoScrollTimer = 0;
        return;
    }
    ScrollBy(dx, dy);
    SendMessageW(viewWindow, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
}

// ---- background -----------------------------------------------------------------------------------------------

void ImageView::EraseBackground(HDC hdc, const RECT& rect)
{
    RECT window{0, 0, 0, 0};
    GetWindowRect(viewWindow, &window);
    MapWindowPoints(nullptr, parentWindow, reinterpret_cast<POINT*>(&window), 2);
    // The pattern is counted from the parent's origin plus the scroll position, so tiles line up
    // with the parent's area and move with the picture instead of staying fixed to the window.
    const int ox = scrollX + window.left, oy = scrollY + window.top;
    if (backgroundImage)
    {
        Image& tile = *backgroundImage;
        // The tile is loaded on first use, at the depth of the target device but no more than 24
        // bits.
        if (!tile.IsPageDecoded(-1))
        {
            ImageLoadOptions options;
            options.bitsPerPixel = std::min(24, GetDeviceCaps(hdc, BITSPIXEL));
            options.ditherMode = options.bitsPerPixel == 8 ? 2 : 1;
            options.forcePalette = true;
            tile.Load(options);
        }
        CDIBPtr picture = tile.GetPageDIB(-1);
        HBITMAP bitmap = picture.IsNull() ? nullptr : picture->GetBitmapHandle();
        if (bitmap)
        {
            const int w = picture->GetWidth(), h = picture->GetHeight();
            HDC memory = CreateCompatibleDC(hdc);
            HGDIOBJ old = SelectObject(memory, bitmap);
            // Destination (x, y) shows the tile's ((x + ox) mod w, (y + oy) mod h).
            const int startX = rect.left - ((rect.left + ox) % w + w) % w;
            const int startY = rect.top - ((rect.top + oy) % h + h) % h;
            for (int y = startY; y < rect.bottom; y += h)
                for (int x = startX; x < rect.right; x += w)
                    BitBlt(hdc, x, y, w, h, memory, 0, 0, SRCCOPY);
            // The bitmap belongs to the picture, so it is taken out of the memory context before
            // that is deleted.
            SelectObject(memory, old);
            DeleteDC(memory);
            return;
        }
    }
    SetBrushOrgEx(hdc, ox, oy, nullptr);
    FillRect(hdc, &rect, backgroundBrush);
}

// Whichever side does the deleting, the caller has given the image up and must not use the pointer
// afterwards.
void ImageView::DeleteOwnedImage(Image* old)
{
    // An image the decode thread still holds (after a stop that timed out) is
    // deleted by the thread when it ends.
    if (!HandImageToThread(old))
        delete old;
}
