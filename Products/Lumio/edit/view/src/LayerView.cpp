// The layer view: its data, coordinates, scroll state, zoom and painting.
// Input, the brush cursor, the handle frame, the selection outline and the
// gestures are in LayerViewInput.cpp.

#include "Products/Lumio/edit/view/LayerView.h"
#include "Products/Lumio/edit/view/LayerModel.h"

#include "Common/foundation/WindowScrolling.h"
#include "Common/imaging/Draw.h"
#include "Common/imaging/PixelFormatConversion.h"

#include "Platform/icm/Icm.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cstring>

namespace
{
// Shared by the views of the process. ReplaceImage consults it when a picture is set, so switching
// it on does not by itself give a mask to a view that already shows one.
bool selectionMasksEnabled = false;

// One converted row of 4096 24-bit pixels; grown to the widest row drawn.
constexpr size_t kInitialRowBuffer = 12288;

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

int ClientWidth(const RECT& r) { return r.right - r.left; }
int ClientHeight(const RECT& r) { return r.bottom - r.top; }
} // namespace

void SetSelectionMasksEnabled(bool on) { selectionMasksEnabled = on; }
bool AreSelectionMasksEnabled() { return selectionMasksEnabled; }

CLayerView::CLayerView() : rowBuffer(kInitialRowBuffer) {}

CLayerView::~CLayerView()
{
    FreeBrushCursor();
    delete selection;
    // Messages sent by DestroyWindow below still reach this object, so the pointers must not
    // dangle.
    selection = nullptr;
    delete editSelection;
    editSelection = nullptr;
    // The record holds a copy made by SetViewColorManagement, which is why it is deleted here and
    // not by the caller.
    if (colourMgmt.colourSpace)
        DeleteColorSpace(colourMgmt.colourSpace);
    if (m_hWnd)
        DestroyWindow();
}

BOOL CLayerView::PreCreateWindow(CREATESTRUCTW& cs)
{
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~(WS_BORDER | WS_VSCROLL);
    // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, and the two redraw styles repaint
    // the whole window when its size changes.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    return TRUE;
}

BOOL CLayerView::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, u"LayerView", style, rect, parent, id);
}

// ---- coordinates -------------------------------------------------------------------------------------------

POINT CLayerView::ClientToImage(POINT client) const
{
    // The scroll position is in zoomed pixels, so it is added before dividing. At 2:1 with a
    // scroll of 100, client x 50 gives (50 + 100) * 1 / 2 = 75. The product is taken in 64 bits,
    // as coordinate times denominator could exceed 32.
    if (zoomNum == 0)
        return POINT{0, 0};
    return POINT{static_cast<LONG>((static_cast<long long>(client.x) + scrollPos.x) * zoomDen / zoomNum),
                 static_cast<LONG>((static_cast<long long>(client.y) + scrollPos.y) * zoomDen / zoomNum)};
}

POINT CLayerView::ImageToClient(POINT p) const
{
    // Reverses ClientToImage only up to truncation: at 2:1 with a scroll of 100, client x 50 and
    // 51 both map to image x 75, which comes back as 50.
    return POINT{static_cast<LONG>(static_cast<long long>(p.x) * zoomNum / zoomDen - scrollPos.x),
                 static_cast<LONG>(static_cast<long long>(p.y) * zoomNum / zoomDen - scrollPos.y)};
}

RECT CLayerView::ClientRectToImage(const RECT& r) const
{
    const POINT a = ClientToImage(POINT{r.left, r.top});
    const POINT b = ClientToImage(POINT{r.right, r.bottom});
    return RECT{a.x, a.y, b.x, b.y};
}

RECT CLayerView::ImageRectToClient(const RECT& r) const
{
    const POINT a = ImageToClient(POINT{r.left, r.top});
    const POINT b = ImageToClient(POINT{r.right, r.bottom});
    return RECT{a.x, a.y, b.x, b.y};
}

// Returns false and leaves the output untouched when there is no picture. The edges are limited to
// existing pixel indices, so right and bottom go no further than w - 1 and h - 1.
bool CLayerView::GetVisibleImageRect(RECT* out) const
{
    if (image.IsNull())
        return false;
    RECT client{};
    GetClientRect(&client);
    const POINT a = ClientToImage(POINT{client.left, client.top});
    const POINT b = ClientToImage(POINT{client.right, client.bottom});
    const int w = image->GetWidth(), h = image->GetHeight();
    *out = RECT{std::clamp<LONG>(a.x, 0, w - 1), std::clamp<LONG>(a.y, 0, h - 1), std::clamp<LONG>(b.x, 0, w - 1),
                std::clamp<LONG>(b.y, 0, h - 1)};
    return true;
}

void CLayerView::InvalidateImageRect(const RECT* imageRect, bool erase)
{
    if (!m_hWnd || !imageRect)
        return;
    RECT r = ImageRectToClient(*imageRect);
    ::InvalidateRect(m_hWnd, &r, erase);
}

void CLayerView::InvalidateImageRectPadded(const RECT* imageRect, bool erase)
{
    if (!m_hWnd || !imageRect)
        return;
    RECT r = ImageRectToClient(*imageRect);
    // Added after the conversion, so the margin is 8 window pixels at every zoom.
    InflateRect(&r, 8, 8);
    ::InvalidateRect(m_hWnd, &r, erase);
}

// ---- scroll state and zoom -------------------------------------------------------------------------------

void CLayerView::CentreOn(const POINT* imagePoint, bool repaint)
{
    // No point means the picture's top left corner, which the limits below then turn into the
    // nearest allowed position.
    const POINT p = imagePoint ? *imagePoint : POINT{0, 0};
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    const int cw = ClientWidth(client), ch = ClientHeight(client);
    const int W = image.IsNull() ? 0 : MulDiv(image->GetWidth(), zoomNum, zoomDen);
    const int H = image.IsNull() ? 0 : MulDiv(image->GetHeight(), zoomNum, zoomDen);
    // A picture smaller than the window gets a single fixed, negative position that centres it:
    // 300 in 500 gives -100. A larger one may scroll from 0 to the excess: 800 in 500 gives 0 to
    // 300.
    auto limits = [](int zoomed, int clientSize, LONG& lo, LONG& hi) {
        if (zoomed < clientSize)
            lo = hi = -((clientSize - zoomed) / 2);
        else
        {
            lo = 0;
            hi = zoomed - clientSize;
        }
    };
    limits(W, cw, scrollMin.x, scrollMax.x);
    limits(H, ch, scrollMin.y, scrollMax.y);
    const POINT old = scrollPos;
    // Puts the point in the middle of the window: at 2:1, image x 200 in a client 300 wide gives
    // 400 - 150 = 250, which is then kept within the limits.
    scrollPos.x = std::clamp<LONG>(MulDiv(p.x, zoomNum, zoomDen) - cw / 2, scrollMin.x, scrollMax.x);
    scrollPos.y = std::clamp<LONG>(MulDiv(p.y, zoomNum, zoomDen) - ch / 2, scrollMin.y, scrollMax.y);
    // Without a window the limits and position are still stored, worked out for a client size of
    // 0.
    if (!m_hWnd)
        return;
    if ((old.x != scrollPos.x || old.y != scrollPos.y) && repaint)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (!scrollBarsOn)
        return;
    // Windows lets the thumb go up to maximum - page + 1. With W = 800 and a client of 500 that is
    // 799 - 500 + 1 = 300, the same as scrollMax.x.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, W - 1),
                  static_cast<UINT>(std::max(0, cw)), scrollPos.x, 0};
    SetScrollInfo(m_hWnd, SB_HORZ, &si, repaint);
    RECT again{};
    GetClientRect(&again);
    if (!SameRect(again, client))
        return; // a bar came or went: the WM_SIZE it caused runs this again
    si = SCROLLINFO{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, H - 1),
                    static_cast<UINT>(std::max(0, ch)), scrollPos.y, 0};
    SetScrollInfo(m_hWnd, SB_VERT, &si, repaint);
}

// Takes the picture point in the middle of the shown part and passes it to CentreOn, which renews
// limits, position and bars. It serves both WM_SIZE and the message posted by ReplaceImage.
void CLayerView::FitScrollState()
{
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    const int W = image.IsNull() ? 0 : MulDiv(image->GetWidth(), zoomNum, zoomDen);
    const int H = image.IsNull() ? 0 : MulDiv(image->GetHeight(), zoomNum, zoomDen);
    // Where the picture is smaller than the window, half the picture counts and not half the
    // window.
    const int ex = std::min(ClientWidth(client), W), ey = std::min(ClientHeight(client), H);
    const POINT centre{MulDiv(ex / 2 + scrollPos.x, zoomDen, zoomNum), MulDiv(ey / 2 + scrollPos.y, zoomDen, zoomNum)};
    CentreOn(&centre, true);
}

void CLayerView::CentreImage()
{
    const POINT centre = image.IsNull() ? POINT{0, 0} : POINT{image->GetWidth() / 2, image->GetHeight() / 2};
    // No repaint is requested, so the caller has to see to it.
    CentreOn(&centre, false);
}

void CLayerView::SetZoom(int num, int den, bool resizeCursor)
{
    if (num == zoomNum && den == zoomDen)
        return;
    if (image.IsNull())
    {
        zoomNum = num;
        zoomDen = den;
        CentreOn(nullptr, false);
    }
    else
    {
        RECT client{};
        if (m_hWnd)
            GetClientRect(&client);
        // Must be worked out with the old ratio, before the new one is stored. Going from 1:1 to
        // 2:1 with a client of 400 and a scroll of 100, the middle is image x 300; CentreOn then
        // scrolls to 600 - 200 = 400 and the same point stays in the middle, limits permitting.
        const POINT centre{MulDiv(ClientWidth(client) / 2 + scrollPos.x, zoomDen, zoomNum),
                           MulDiv(ClientHeight(client) / 2 + scrollPos.y, zoomDen, zoomNum)};
        zoomNum = num;
        zoomDen = den;
        CentreOn(&centre, true);
    }
    // The size itself does not change; it is set again under the new ratio, with a stored -1
    // passed as 1.
    if (resizeCursor)
        SetBrushSize(brushSize == -1 ? 1 : brushSize);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CLayerView::GetZoom(int* num, int* den) const
{
    if (num)
        *num = zoomNum;
    if (den)
        *den = zoomDen;
}

void CLayerView::ReplaceImage(CDIBPtr newImage, bool repaint)
{
    // Scales the position only when both width and height differ, so the same relative spot stays
    // in the middle. If the width goes from 1000 to 500 at 1:1 with a client of 400 and a scroll
    // of 300, the centre moves from 500 to 250 and the scroll to 50. A picture sharing either
    // dimension keeps the position.
    if (!image.IsNull() && !newImage.IsNull() && image->GetWidth() != newImage->GetWidth() &&
        image->GetHeight() != newImage->GetHeight())
    {
        RECT client{};
        if (m_hWnd)
            GetClientRect(&client);
        const int half[2] = {ClientWidth(client) / 2, ClientHeight(client) / 2};
        const int oldSize[2] = {image->GetWidth(), image->GetHeight()};
        const int newSize[2] = {newImage->GetWidth(), newImage->GetHeight()};
        LONG* pos[2] = {&scrollPos.x, &scrollPos.y};
        for (int a = 0; a < 2; ++a)
        {
            const int oldCentre = MulDiv(*pos[a] + half[a], zoomDen, zoomNum);
            const int newCentre = MulDiv(oldCentre, newSize[a], oldSize[a]);
            *pos[a] = MulDiv(newCentre, zoomNum, zoomDen) - half[a];
        }
    }
    image = newImage;
    if (repaint && m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    // Posted and not called, so limits and scroll bars are renewed once control is back in the
    // message loop. Until then the position set above has not been checked against the new limits.
    if (m_hWnd)
        PostMessage(kLayerViewRecentre, 0, 0);
    if (!image.IsNull() && !selection && selectionMasksEnabled)
        selection = new CSelectionMask(image->GetWidth(), image->GetHeight());
}

void CLayerView::ScrollBy(int dx, int dy)
{
    // OnPaint draws the outline when this option is set, so it is off while the window scrolls;
    // the two DrawSelectionOutline calls below look after the outline. The old value comes back at
    // the end.
    const int shown = options.showSelection;
    options.showSelection = 0;
    const POINT old = scrollPos;
    scrollPos.x = std::clamp<LONG>(scrollPos.x + dx, scrollMin.x, scrollMax.x);
    scrollPos.y = std::clamp<LONG>(scrollPos.y + dy, scrollMin.y, scrollMax.y);
    // The distance really moved, after the limits: at 290 with a maximum of 300, a dx of 50 moves
    // only 10. Everything below must use this and not dx.
    const int ex = scrollPos.x - old.x, ey = scrollPos.y - old.y;
    // Read once, so that the outline calls before and after the scroll stay paired.
    const bool moved = gestureMoved;
    if (moved)
    {
        DrawSelectionOutline(dragStart.x, dragStart.y, dragEnd.x, dragEnd.y);
        if (!bandAnchorFixed)
        {
            // The anchor is in client coordinates and has to move with the picture to stay on the
            // same image point, unless bandAnchorFixed holds it in place.
            dragStart.x -= ex;
            dragStart.y -= ey;
        }
    }
    if (m_hWnd)
    {
        if (scrollBarsOn)
        {
            SetScrollPos(m_hWnd, SB_HORZ, scrollPos.x, TRUE);
            SetScrollPos(m_hWnd, SB_VERT, scrollPos.y, TRUE);
        }
        if (ex != 0 || ey != 0)
        {
            RECT client{};
            GetClientRect(&client);
            const int W = image.IsNull() ? 0 : MulDiv(image->GetWidth(), zoomNum, zoomDen);
            const int H = image.IsNull() ? 0 : MulDiv(image->GetHeight(), zoomNum, zoomDen);
            RECT picture{};
            // Finds the part of the window that holds the picture, so the background beside it
            // stays out of the scroll. A picture 300 wide in a client of 500 gives 100 to 400; one
            // 800 wide gives the full 0 to 500.
            picture.left = std::max(0, (client.left + client.right) / 2 - W / 2);
            picture.right = std::min<LONG>(client.right, W + picture.left);
            picture.top = std::max(0, (client.top + client.bottom) / 2 - H / 2);
            picture.bottom = std::min<LONG>(client.bottom, H + picture.top);
            // The signs are reversed: raising the scroll position moves the pixels left and up.
            ScrollWindowAndInvalidate(m_hWnd, -ex, -ey, &picture);
        }
    }
    if (moved)
        DrawSelectionOutline(dragStart.x, dragStart.y, dragEnd.x, dragEnd.y);
    options.showSelection = shown;
}

namespace
{
// Turns a scroll bar code into a relative step for ScrollBy, which does the limiting. It serves
// both directions, because the SB_LINELEFT family has the same values as SB_LINEUP and its
// relatives.
void ScrollByCode(CLayerView& view, UINT code, UINT pos, bool horizontal, LONG current, LONG maximum, int clientSize)
{
    // A tenth of the window, but at least 1, or the arrows would do nothing in a window under 10
    // pixels.
    const int line = std::max(1, clientSize / 10);
    int delta = 0;
    switch (code)
    {
    case SB_LINELEFT: delta = -line; break;
    case SB_LINERIGHT: delta = line; break;
    case SB_PAGELEFT: delta = -clientSize; break;
    case SB_PAGERIGHT: delta = clientSize; break;
    case SB_THUMBPOSITION:
    // The thumb reports an absolute position, so the current one is taken off to get a step.
    case SB_THUMBTRACK: delta = static_cast<int>(pos) - current; break;
    case SB_LEFT: delta = -current; break;
    case SB_RIGHT: delta = maximum - current; break;
    default: delta = 0; break;
    }
    if (horizontal)
        view.ScrollBy(delta, 0);
    else
        view.ScrollBy(0, delta);
}
} // namespace

void CLayerView::OnHScroll(UINT code, UINT pos, CScrollBar*)
{
    RECT client{};
    GetClientRect(&client);
    // The end of a scroll repaints the whole window and moves nothing, so the main window is not
    // told either.
    if (code == SB_ENDSCROLL)
    {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return;
    }
    ScrollByCode(*this, code, pos, true, scrollPos.x, scrollMax.x, ClientWidth(client));
    // The last argument tells the direction: 0 here, 1 in OnVScroll.
    if (notifyParent)
        PostToMainWindow(kLayerViewScrolled, 0, 0);
}

void CLayerView::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    RECT client{};
    GetClientRect(&client);
    if (code == SB_ENDSCROLL)
    {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return;
    }
    ScrollByCode(*this, code, pos, false, scrollPos.y, scrollMax.y, ClientHeight(client));
    if (notifyParent)
        PostToMainWindow(kLayerViewScrolled, 0, 1);
}

// The arguments are ignored because FitScrollState reads the client rectangle itself.
void CLayerView::OnSize(UINT, int, int) { FitScrollState(); }

// Tries the main window, then notifyWnd, then this window's parent. The message is posted, so the
// receiver acts after the present handler has returned.
void CLayerView::PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) const
{
    HWND target = nullptr;
    if (CWnd* main = AfxGetMainWnd())
        target = main->m_hWnd;
    if (!target && notifyWnd)
        target = notifyWnd->m_hWnd;
    if (!target)
        target = ::GetParent(m_hWnd);
    if (target)
        ::PostMessageW(target, message, wParam, lParam);
}

// ---- painting ------------------------------------------------------------------------------------------------

BOOL CLayerView::OnEraseBkgnd(CDC*) { return FALSE; }

// Paints from back to front: the picture, the background around it, the message, the selection
// outline, the brush cursor, the handles and the overlay. A later step covers an earlier one, so
// the order matters.
void CLayerView::OnPaint()
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(m_hWnd, &ps);
    const RECT paint = ps.rcPaint;
    if (colourMgmt.enabled)
        ApplyColorManagement(dc);
    // BeginPaint and EndPaint run even when drawing is off, because they validate the window;
    // without them Windows would keep sending WM_PAINT.
    if (!drawEnabled)
    {
        EndPaint(m_hWnd, &ps);
        return;
    }
    // Stays empty when no picture is drawn, and FillAround then fills the whole paint area.
    RECT drawn{0, 0, 0, 0};
    if (!image.IsNull())
    {
        // Pictures with 16 bits per channel are converted for this paint only; the stored image
        // keeps its depth.
        CDIBPtr shown = image;
        if (image->GetPixelFormat() == PF_RGB48)
            shown = IP_ConvertRGB16To24(image, nullptr, nullptr);
        else if (image->GetPixelFormat() == PF_GREY16)
            shown = IP_ConvertGrey16To24(image, nullptr, nullptr);
        if (!shown.IsNull())
            DrawImage(shown, &paint, dc, &drawn);
    }
    // Colour matching is for the picture alone, so it goes off before the background and the marks
    // are drawn.
    SetICMMode(dc, ICM_OFF);
    FillAround(dc, paint, drawn);
    RECT client{};
    GetClientRect(&client);
    if (showMessage)
        DrawMessageBox(dc, client, messageText);
    if (options.showSelection)
        DrawOutlineOn(dc, dragStart.x, dragStart.y, dragEnd.x, dragEnd.y);
    if (options.showBrushCursor && cursorShown && cursorAllowed && cursorBitmap)
    {
        const POINT m = mousePos;
        if (m.x >= paint.left && m.x < paint.right && m.y >= paint.top && m.y < paint.bottom)
        {
            // The paint covered the old circle: draw it again where it was.
            const int side = cursorSize;
            BitBlt(dc, cursorPos.x - side / 2, cursorPos.y - side / 2, side, side, cursorDC, 0, 0, SRCINVERT);
        }
    }
    DrawHandleRect(dc);
    PaintOverlay(dc);
    EndPaint(m_hWnd, &ps);
}

void CLayerView::DrawImage(CDIBPtr picture, const RECT* paintRect, HDC dc, RECT* drawn)
{
    BlitImage(picture, paintRect, dc, drawn, scrollPos.x, scrollPos.y, zoomNum, zoomDen);
}

// Works out which source pixels lie under the paint rectangle, where they land in the window, and
// then picks a way of sending them by depth, zoom and gamma. It returns false with an empty drawn
// rectangle when nothing of the picture falls in the paint area.
bool CLayerView::BlitImage(CDIBPtr picture, const RECT* paintRect, HDC dc, RECT* drawn, int originX, int originY,
                           int num, int den)
{
    if (drawn)
        *drawn = RECT{0, 0, 0, 0};
    if (picture.IsNull() || !picture->GetBits() || !paintRect || num <= 0 || den <= 0)
        return false;
    const int W = picture->GetWidth(), H = picture->GetHeight();
    // One extra source pixel on each side makes up for MulDiv's rounding when not zoomed out. At
    // 3:1 client x 101 rounds to source 34, which starts at 102 and would leave column 101 bare;
    // source 33 starts at 99.
    const int m = num >= den ? 1 : 0;
    const RECT& R = *paintRect;
    const int left = std::max(0, MulDiv(R.left + originX, den, num) - m);
    const int top = std::max(0, MulDiv(R.top + originY, den, num) - m);
    const int right = std::min(W, MulDiv(R.right + originX, den, num) + m);
    const int bottom = std::min(H, MulDiv(R.bottom + originY, den, num) + m);
    // Taken as the difference of two rounded edges and not by rounding the width, so that parts
    // painted separately meet without a gap. At 3:2, source column 1 covers 2 to 3 and column 2
    // covers 3 to 5.
    const int dw = MulDiv(right, num, den) - MulDiv(left, num, den);
    const int dh = MulDiv(bottom, num, den) - MulDiv(top, num, den);
    const RECT covered{MulDiv(left, num, den) - originX, MulDiv(top, num, den) - originY,
                       MulDiv(left, num, den) - originX + dw, MulDiv(top, num, den) - originY + dh};
    if (left >= right || top >= bottom)
        return false;
    if (drawn)
        *drawn = covered;

    RECT client{};
    // Without a window there is no client area to clip to, so the target rectangle itself serves,
    // and the drawing can go to another DC.
    if (m_hWnd)
        GetClientRect(&client);
    else
        client = covered;
    RECT clip{};
    IntersectRect(&clip, &client, &covered);
    // Paired with RestoreDC at the end. There must be no return in between, or the clipping would
    // stay on the DC.
    SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);

    const BITMAPINFOHEADER* header = picture->GetInfoHeader();
    const BYTE* bits = picture->GetBits();
    const int depth = picture->GetBitCount();
    const bool gammaOn = gamma.GetGamma() != 1.0;
    const int sw = right - left;
    if (depth > 8)
    {
        // Smoothing applies only to zooming out; with it off, the row loop below picks the nearest
        // pixels.
        if (num < den && smoothZoomOut)
        {
            IP_DrawDownscaled(dc, covered.left, covered.top, dw, dh, header, bits, /*palette=*/FALSE, left, top, sw,
                              bottom - top, /*bottomUp=*/TRUE, 0, 0, 0, 0, gammaOn ? &gamma : nullptr, 0, 0);
        }
        else if (num == den && !gammaOn && (depth == 24 || depth == 32) && dw > 0)
        {
            // At 1:1 the picture's own rows are the rows to send: the whole
            // block goes at once (the same pixels as row by row).
            SetDIBitsToDevice(dc, covered.left, covered.top, static_cast<DWORD>(dw), static_cast<DWORD>(dh), left,
                              H - bottom, 0, static_cast<UINT>(H), bits, reinterpret_cast<const BITMAPINFO*>(header),
                              DIB_RGB_COLORS);
        }
        else if (dw > 0)
        {
            // One row buffer of the widest destination row (and of a whole
            // expanded source row at 1:1), sized once for the call.
            const size_t need = static_cast<size_t>(std::max(dw, sw)) * 3 + 4;
            if (rowBuffer.size() < need)
                rowBuffer.resize(need);
            // The 4 spare bytes allow for row padding: 5 pixels take 15 bytes, but GDI counts a
            // row as 16.
            const size_t need2 = static_cast<size_t>(dw) * 3 + 4;
            std::vector<BYTE>& out = rowBuffer;
            BITMAPINFO info{};
            // Describes a bitmap one row high, for which bottom-up or top-down order makes no
            // difference, so it fits every row of the loop.
            info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), dw, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
            // Source rows per target row: at 2:1 it is 0.5, so target rows 0 and 1 show source row
            // 0 and rows 2 and 3 show row 1.
            const float step = static_cast<float>(den) / static_cast<float>(num);
            const bool oneToOne = num == den;
            // The gamma pass writes into the second half of the buffer when
            // the row is already converted into the first.
            std::vector<BYTE> gammaRow;
            if (gammaOn)
                gammaRow.resize(need2);
            for (int i = 0; i < dh; ++i)
            {
                const int fromTop = top + static_cast<int>(static_cast<float>(i) * step);
                // Rows are stored bottom up, so the top one is H - 1. The lower limit of 0 catches
                // a last target row that rounding puts past the picture's end.
                const int stored = std::max(0, H - 1 - fromTop);
                const BYTE* src = picture->GetScanLine(stored);
                const BYTE* row = nullptr;
                if (oneToOne && depth == 24)
                    row = src + 3 * left;
                else if (oneToOne)
                {
                    BYTE* o = out.data();
                    for (int x = 0; x < dw; ++x, o += 3)
                    {
                        const int sx = left + x;
                        if (depth == 16)
                        {
                            // Takes the 16 bits as three fields of five, blue lowest, and scales
                            // each by 8: 0x7FFF gives 248 in all three channels. The top bit is
                            // dropped.
                            const WORD v = static_cast<WORD>(src[2 * sx] | (src[2 * sx + 1] << 8));
                            o[0] = static_cast<BYTE>((v & 0x1F) * 8);
                            o[1] = static_cast<BYTE>((v >> 2) & 0xF8);
                            o[2] = static_cast<BYTE>((v >> 7) & 0xF8);
                        }
                        else
                            std::memcpy(o, src + (depth / 8) * sx, 3);
                    }
                    row = out.data();
                }
                else
                {
                    // Nearest neighbour by an integer accumulator.
                    BYTE* o = out.data();
                    // Each target pixel adds sw, and every full dw moves on one source column.
                    // With sw = 2 and dw = 4 the columns are 0, 0, 1, 1; with sw = 4 and dw = 2
                    // they are 0, 2.
                    int s = left, acc = 0;
                    for (int x = 0; x < dw; ++x, o += 3)
                    {
                        if (depth == 16)
                        {
                            const WORD v = static_cast<WORD>(src[2 * s] | (src[2 * s + 1] << 8));
                            o[0] = static_cast<BYTE>((v & 0x1F) * 8);
                            o[1] = static_cast<BYTE>((v >> 2) & 0xF8);
                            o[2] = static_cast<BYTE>((v >> 7) & 0xF8);
                        }
                        else
                            std::memcpy(o, src + (depth / 8) * s, 3);
                        acc += sw;
                        // Stops at the last column of the part being drawn, so the reads stay
                        // inside the row.
                        while (acc >= dw && s < right - 1)
                        {
                            acc -= dw;
                            ++s;
                        }
                        // Once the column can go no further, this keeps the accumulator from
                        // growing without bound.
                        if (acc >= dw)
                            acc %= dw;
                    }
                    row = out.data();
                }
                if (gammaOn)
                {
                    // Goes into a separate buffer because row may point straight into the
                    // picture's own bits, which painting must not change.
                    gamma.ApplyRGB24(row, gammaRow.data(), dw);
                    row = gammaRow.data();
                }
                SetDIBitsToDevice(dc, covered.left, covered.top + i, static_cast<DWORD>(dw), 1, 0, 0, 0, 1, row, &info,
                                  DIB_RGB_COLORS);
            }
        }
    }
    else
    {
        // A copy of the header and colour table with the gamma on the table.
        struct
        {
            // Header and table must lie directly one after the other, as GDI reads them together
            // as a BITMAPINFO.
            BITMAPINFOHEADER header;
            RGBQUAD colours[256];
        } info{};
        info.header = *header;
        // GDI looks for the colour table biSize bytes from the start, so the size must be that of
        // the header in this struct, whatever the source header says.
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        const int colours = picture->GetNumColors();
        // Relies on GetNumColors staying within the 256 entries of the table.
        std::memcpy(info.colours, picture->GetPalette(), sizeof(RGBQUAD) * static_cast<size_t>(colours));
        // Correcting the table recolours every pixel that refers to it, so no pass over the rows
        // is needed.
        if (gammaOn)
            gamma.ApplyQuads(info.colours, colours);
        const int sh = bottom - top;
        // The source position is counted from the bottom row: with H = 100, top = 10 and bottom =
        // 30, sh is 20 and the start is 70.
        const int dibTop = H - sh - top; // rows counted from the bottom
        auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
        if (num == den)
            SetDIBitsToDevice(dc, covered.left, covered.top, static_cast<DWORD>(sw), static_cast<DWORD>(sh), left,
                              dibTop, 0, static_cast<UINT>(H), bits, bmi, DIB_RGB_COLORS);
        else
        {
            // Drops surplus rows and columns when shrinking. The default mode would combine them
            // with a bitwise AND and darken the picture.
            SetStretchBltMode(dc, COLORONCOLOR);
            StretchDIBits(dc, covered.left, covered.top, dw, dh, left, dibTop, sw, sh, bits, bmi, DIB_RGB_COLORS,
                          SRCCOPY);
        }
    }
    RestoreDC(dc, -1);
    return true;
}

void CLayerView::FillAround(HDC dc, const RECT& paint, const RECT& drawn)
{
    RECT inner{};
    // Also taken for an empty drawn rectangle, that is, when no picture was painted.
    if (!IntersectRect(&inner, &paint, &drawn))
    {
        FillBackground(dc, paint);
        return;
    }
    // At most four bands, each filled inside its own rectangle: a clip
    // region with a hole would make the fill cover (and allocate) the whole
    // paint rectangle for a strip beside the picture.
    const RECT bands[4] = {{paint.left, paint.top, paint.right, inner.top},
                           {paint.left, inner.bottom, paint.right, paint.bottom},
                           {paint.left, inner.top, inner.left, inner.bottom},
                           {inner.right, inner.top, paint.right, inner.bottom}};
    // With a paint area of 500x400 and the picture at 100,100 to 400,300, the top and bottom bands
    // are 500 wide and 100 high, and the side bands fill the 200 rows between them. Where the
    // picture covers the whole paint area, all four are empty.
    for (const RECT& band : bands)
    {
        if (band.right <= band.left || band.bottom <= band.top)
            continue;
        // Pattern tiles are drawn whole and run over the band's edges, so without the clip they
        // would paint over the picture.
        SaveDC(dc);
        IntersectClipRect(dc, band.left, band.top, band.right, band.bottom);
        FillBackground(dc, band);
        RestoreDC(dc, -1);
    }
}

void CLayerView::FillBackground(HDC dc, const RECT& rect)
{
    BITMAP bm{};
    // A missing or unreadable pattern falls through to the plain colour at the end.
    if (options.backgroundPattern && GetObjectW(options.backgroundPattern, sizeof bm, &bm) && bm.bmWidth > 0 &&
        bm.bmHeight > 0)
    {
        RECT win{};
        ::GetWindowRect(m_hWnd, &win);
        // The window's place in its parent shifts the tiles, so the pattern is anchored to the
        // parent's corner and not to this window's.
        POINT origin{win.left, win.top};
        if (HWND parent = ::GetParent(m_hWnd))
            ::ScreenToClient(parent, &origin);
        // Adding one tile width keeps the remainder from going negative for a window slightly left
        // of its parent's edge.
        const int ox = (origin.x + bm.bmWidth) % bm.bmWidth;
        const int oy = (origin.y + bm.bmHeight) % bm.bmHeight;
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, options.backgroundPattern);
        // Starts on the tile boundary at or before the edge: with top 50, oy 10 and a tile height
        // of 32, 60 % 32 is 28, so the first tile starts at 22. Partial repaints therefore line up
        // with what is already there.
        for (int y = rect.top - (rect.top + oy) % bm.bmHeight; y < rect.bottom; y += bm.bmHeight)
            for (int x = rect.left - (rect.left + ox) % bm.bmWidth; x < rect.right; x += bm.bmWidth)
                BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        return;
    }
    HBRUSH brush = CreateSolidBrush(options.backgroundColour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void CLayerView::DrawMessageBox(HDC dc, const RECT& rect, const std::u16string& text)
{
    if (text.empty())
        return;
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const COLORREF ink = GetSysColor(COLOR_INFOTEXT);
    SetTextColor(dc, ink);
    RECT box = rect;
    InflateRect(&box, -4, -4);
    constexpr UINT kFormat = DT_END_ELLIPSIS | DT_NOPREFIX;
    // DT_CALCRECT only measures: it fits box to the text and draws nothing.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, kFormat | DT_CALCRECT);
    InflateRect(&box, 4, 4);
    // Centres the box across the window and leaves it at the top. Text 92 wide in a window of 400
    // gives a box of 0 to 100, which moves by 150 to 150 to 250.
    OffsetRect(&box, (rect.right - box.right) / 2, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, GetSysColor(COLOR_INFOBK));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    RECT inner = box;
    InflateRect(&inner, -4, -4);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inner, kFormat | DT_CENTER);
    // The DC gets its former objects back before the pen and brush are deleted, as they must not
    // be selected at that moment.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(brush);
    DeleteObject(pen);
}

// ---- colour management -----------------------------------------------------------------------------------

void SetViewColorManagement(ViewColorManagement& record, bool enabled, HCOLORSPACE space, const WCHAR* monitorProfile,
                            const WCHAR* targetProfile, bool proof)
{
    // The record owns its colour space, so the old one has to go before the reset below loses the
    // handle.
    if (record.colourSpace)
        DeleteColorSpace(record.colourSpace);
    // Reset ahead of the length check, so a refused call leaves colour management off and does not
    // keep the former settings.
    record = ViewColorManagement{};
    const std::u16string monitor = monitorProfile ? monitorProfile : u"";
    const std::u16string target = targetProfile ? targetProfile : u"";
    // A path longer than the buffer the profiles are applied from is refused
    // whole, never cut into the name of another file.
    if (monitor.size() > kMaxProfilePath || target.size() > kMaxProfilePath)
        return;
    record.enabled = enabled ? 1 : 0;
    if (enabled && space)
    {
        // Makes the record's own copy from the description of the given space; the caller's handle
        // is neither kept nor deleted.
        LOGCOLORSPACEW logical{};
        if (GetLogColorSpaceW(space, &logical, sizeof logical))
            record.colourSpace = CreateColorSpaceW(&logical);
    }
    record.monitorProfile = monitor;
    record.targetProfile = target;
    record.proof = proof ? 1 : 0;
}

void ApplyViewColorManagement(const ViewColorManagement& record, HDC dc)
{
    if (!record.enabled)
    {
        SetICMMode(dc, ICM_OFF);
        return;
    }
    SetICMMode(dc, ICM_ON);
    // Zero filled and one longer than the longest path SetViewColorManagement accepts, so the
    // copies below always end in a zero.
    WCHAR monitor[kMaxProfilePath + 1] = {};
    WCHAR target[kMaxProfilePath + 1] = {};
    std::copy(record.monitorProfile.begin(), record.monitorProfile.end(), monitor);
    std::copy(record.targetProfile.begin(), record.targetProfile.end(), target);
    if (record.proof)
    {
        SetICMProfileW(dc, monitor);
        // The temporary DC stands for the target device: it carries the colour space and target
        // profile, and ColorMatchToTarget makes dc preview how that device would show the colours.
        HDC proofDC = CreateCompatibleDC(dc);
        SetICMMode(proofDC, ICM_ON);
        if (record.colourSpace)
            SetColorSpace(proofDC, record.colourSpace);
        SetICMProfileW(proofDC, target);
        ColorMatchToTarget(dc, proofDC, CS_ENABLE);
        DeleteDC(proofDC);
    }
    else
    {
        // Without proofing, the target profile is not used at all.
        if (record.colourSpace)
            SetColorSpace(dc, record.colourSpace);
        SetICMProfileW(dc, monitor);
    }
}

void CLayerView::SetColorManagement(bool enabled, HCOLORSPACE space, const WCHAR* monitorProfile,
                                    const WCHAR* targetProfile, bool proof)
{
    SetViewColorManagement(colourMgmt, enabled, space, monitorProfile, targetProfile, proof);
}

void CLayerView::ApplyColorManagement(HDC dc) { ApplyViewColorManagement(colourMgmt, dc); }

// ---- messages -------------------------------------------------------------------------------------------------

LRESULT CLayerView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The macros keep the sign, which matters while the mouse is captured: positions left of or
    // above the window are negative.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const UINT flags = static_cast<UINT>(wParam);
    switch (message)
    {
    case WM_HSCROLL: OnHScroll(LOWORD(wParam), HIWORD(wParam), nullptr); return 0;
    case WM_VSCROLL: OnVScroll(LOWORD(wParam), HIWORD(wParam), nullptr); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, x, y); return 0;
    case WM_LBUTTONUP: OnLButtonUp(flags, x, y); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, x, y); return 0;
    case WM_RBUTTONUP: OnRButtonUp(flags, x, y); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, x, y); return 0;
    case WM_MOUSEMOVE: OnMouseMove(flags, x, y); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return OnEraseBkgnd(nullptr);
    case WM_SETCURSOR:
        // If the handler declines, the message goes on to the base class, which picks the cursor.
        if (OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam)))
            return TRUE;
        break;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); return 0;
    case WM_MOUSELEAVE: return OnMouseLeave();
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        // Breaks instead of returning, so the base class sees the key as well.
        break;
    case WM_NCMOUSEMOVE: SetCursor(LoadCursorW(nullptr, IDC_ARROW)); break;
    case kLayerViewHideCursor:
        cursorAllowed = true;
        HideBrushCursor();
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    case kLayerViewRecentre: FitScrollState(); return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
