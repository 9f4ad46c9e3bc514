// The layer view's input: mouse and keys (to the layer controller or to
// panning), automatic scrolling at the edge, the XOR brush circle, the handle
// frame, the animated selection outline and the four selection gestures.

#include "Products/Lumio/edit/view/LayerModel.h"
#include "Products/Lumio/edit/view/LayerView.h"

#include "Common/foundation/Bitmaps.h"
#include "Common/foundation/SysVersion.h"

#include "Platform/win32/Time.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Half the side of a handle square. Drawing and hit testing both use it, so they cover the same 8
// pixels: a centre at 100 takes 96 to 103.
constexpr int kHandleHalf = 4;
// Smallest side of the cursor bitmap. Smaller circles are centred in it, which leaves room for the
// ticks around them.
constexpr int kMinCursorSide = 20;
constexpr int kTickedDiameter = 10;
constexpr COLORREF kHandleFill = RGB(255, 200, 0);

// Orders two corners so that a drag in either direction gives a proper rectangle: (50,40) to
// (10,70) becomes left 10, top 40, right 50, bottom 70.
RECT Normalised(int x1, int y1, int x2, int y2)
{
    return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The "no point" mark needs kNoPoint in both coordinates; a point that has it in only one still
// counts as real.
bool HasPoint(POINT p) { return p.x != kNoPoint || p.y != kNoPoint; }

// The eight handle centres of a client frame, numbered 1-8.
void HandleCentres(const RECT& f, POINT out[8])
{
    // The order runs row by row: 1 to 3 along the top, 4 and 5 at the sides, 6 to 8 along the
    // bottom. HitHandle returns index + 1 and CursorOfHandle depends on these numbers, so keep the
    // three in step.
    const int mx = (f.left + f.right) / 2, my = (f.top + f.bottom) / 2;
    out[0] = {f.left, f.top};
    out[1] = {mx, f.top};
    out[2] = {f.right, f.top};
    out[3] = {f.left, my};
    out[4] = {f.right, my};
    out[5] = {f.left, f.bottom};
    out[6] = {mx, f.bottom};
    out[7] = {f.right, f.bottom};
}

// Opposite handles share a cursor, and their numbers add up to 9. Handles 4 and 5 use the default,
// as would 0, so callers test for a hit first.
LPCWSTR CursorOfHandle(int handle)
{
    switch (handle)
    {
    case 1:
    case 8: return IDC_SIZENWSE;
    case 2:
    case 7: return IDC_SIZENS;
    case 3:
    case 6: return IDC_SIZENESW;
    default: return IDC_SIZEWE;
    }
}
} // namespace

// Shift is tested first and therefore wins when both keys are held.
int CLayerView::CombinationOf(UINT flags)
{
    if (flags & MK_SHIFT)
        return kSelectAdd;
    if (flags & MK_CONTROL)
        return kSelectSubtract;
    return kSelectReplace;
}

// ---- the brush cursor ------------------------------------------------------------------------------------

void CLayerView::FreeBrushCursor()
{
    // The old bitmap goes back into the DC first, because GDI does not delete a bitmap that is
    // still selected. Clearing both handles makes a second call harmless and lets the drawing
    // methods see that there is no cursor.
    if (cursorDC)
    {
        SelectObject(cursorDC, cursorOldBitmap);
        DeleteDC(cursorDC);
        cursorDC = nullptr;
    }
    if (cursorBitmap)
    {
        DeleteObject(cursorBitmap);
        cursorBitmap = nullptr;
    }
}

// Rebuilds the bitmap that DrawBrushCursor XORs onto the window. The diameter is in image pixels
// and is scaled with the zoom in force now, so the bitmap fits only that zoom.
void CLayerView::SetBrushSize(int diameter)
{
    brushSize = diameter;
    // The product is formed in 64 bits so that a large brush at a high zoom cannot overflow before
    // the division.
    int d = static_cast<int>(static_cast<long long>(diameter) * zoomNum / zoomDen);
    if (!options.showBrushCursor)
        HideBrushCursor();
    FreeBrushCursor();
    if (d <= 1)
        d = 2;
    const int side = d >= kMinCursorSide ? d : kMinCursorSide;
    // The bitmap is made compatible with the screen DC; a fresh memory DC holds a monochrome
    // bitmap and would give a monochrome one.
    HDC screen = ::GetDC(nullptr);
    cursorDC = CreateCompatibleDC(screen);
    cursorBitmap = CreateCompatibleBitmap(screen, side, side);
    ::ReleaseDC(nullptr, screen);
    cursorSize = side;
    cursorOldBitmap = SelectObject(cursorDC, cursorBitmap);
    RECT all{0, 0, side, side};
    // Black is zero, so under XOR the background leaves the window unchanged and only the white
    // pixels invert it.
    FillRect(cursorDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HGDIOBJ oldBrush = SelectObject(cursorDC, GetStockObject(HOLLOW_BRUSH));
    HGDIOBJ oldPen = SelectObject(cursorDC, GetStockObject(WHITE_PEN));
    // Centres a small circle: a brush of 30 at zoom 1/2 gives d = 15 in a bitmap of 20, so the
    // offset is 2.
    const int offset = d < side ? (side - d) / 2 : 0;
    Ellipse(cursorDC, offset, offset, offset + d, offset + d);
    // A tiny circle is hard to find, so four single pixels at the middle of the bitmap's edges
    // mark it. With side 20 they lie at (0,10), (19,10), (9,0) and (9,19).
    if (d <= kTickedDiameter)
    {
        const COLORREF white = RGB(255, 255, 255);
        SetPixelV(cursorDC, 0, side / 2, white);
        SetPixelV(cursorDC, side - 1, side / 2, white);
        SetPixelV(cursorDC, side / 2 - 1, 0, white);
        SetPixelV(cursorDC, side / 2 - 1, side - 1, white);
    }
    // Only pen and brush are put back. The bitmap stays selected, ready for BitBlt, until
    // FreeBrushCursor.
    SelectObject(cursorDC, oldPen);
    SelectObject(cursorDC, oldBrush);
}

// Centres the circle on a client point and remembers that point for HideBrushCursor. Without
// eraseFirst, the position of a circle still on the window is overwritten and can no longer be
// erased by XOR.
void CLayerView::DrawBrushCursor(int x, int y, bool eraseFirst)
{
    if (!m_hWnd || !cursorDC)
        return;
    if (eraseFirst)
        HideBrushCursor();
    HDC dc = ::GetDC(m_hWnd);
    BitBlt(dc, x - cursorSize / 2, y - cursorSize / 2, cursorSize, cursorSize, cursorDC, 0, 0, SRCINVERT);
    ::ReleaseDC(m_hWnd, dc);
    cursorPos = POINT{x, y};
    cursorShown = true;
}

// Erases by drawing the same bitmap at the remembered place again, since two XORs cancel out. This
// works only while the bitmap and the pixels beneath are the same as when the circle was drawn.
void CLayerView::HideBrushCursor()
{
    if (!cursorShown || !m_hWnd || !cursorDC)
    {
        cursorShown = false;
        return;
    }
    HDC dc = ::GetDC(m_hWnd);
    BitBlt(dc, cursorPos.x - cursorSize / 2, cursorPos.y - cursorSize / 2, cursorSize, cursorSize, cursorDC, 0, 0,
           SRCINVERT);
    ::ReleaseDC(m_hWnd, dc);
    cursorShown = false;
}

// ---- the handle frame ---------------------------------------------------------------------------------------

void CLayerView::SetHandleRect(const RECT* imageRect, bool show)
{
    // A null rectangle is stored as an empty one, which makes DrawHandleRect and
    // InvalidateHandleRect do nothing. Nothing is repainted here; to clear the old frame, call
    // InvalidateHandleRect before the change, as it works from the stored rectangle.
    handleRect = imageRect ? *imageRect : RECT{0, 0, 0, 0};
    showHandles = show;
}

void CLayerView::InvalidateHandleRect(bool erase)
{
    if (!m_hWnd || IsRectEmpty(&handleRect))
        return;
    RECT r = ImageRectToClient(handleRect);
    // Handles reach 4 pixels beyond the frame, so the repaint area is widened by more than that.
    InflateRect(&r, 8, 8);
    ::InvalidateRect(m_hWnd, &r, erase);
}

// Returns 1 to 8, or 0 for no hit. On a frame so small that handles overlap, the lowest number
// wins.
int CLayerView::HitHandle(int x, int y) const
{
    const RECT frame = ImageRectToClient(handleRect);
    POINT centres[8];
    HandleCentres(frame, centres);
    for (int h = 0; h < 8; ++h)
    {
        const POINT c = centres[h];
        if (x >= c.x - kHandleHalf && x < c.x + kHandleHalf && y >= c.y - kHandleHalf && y < c.y + kHandleHalf)
            return h + 1;
    }
    return 0;
}

void CLayerView::DrawHandleRect(HDC dc)
{
    if (IsRectEmpty(&handleRect))
        return;
    const RECT frame = ImageRectToClient(handleRect);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
    // DrawFocusRect XORs a dotted pattern over the black line, so the frame shows on dark and on
    // bright pictures.
    DrawFocusRect(dc, &frame);
    if (showHandles)
    {
        HBRUSH fill = CreateSolidBrush(kHandleFill);
        SelectObject(dc, fill);
        POINT centres[8];
        HandleCentres(frame, centres);
        for (const POINT& c : centres)
            Rectangle(dc, c.x - kHandleHalf, c.y - kHandleHalf, c.x + kHandleHalf, c.y + kHandleHalf);
        // The fill brush must leave the DC before it is deleted, so a stock brush takes its place
        // for the moment.
        SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
        DeleteObject(fill);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// ---- the selection outline ----------------------------------------------------------------------------------

void CLayerView::ReplaceSelection(CSelectionMask* mask)
{
    // The view owns the mask it is given and frees the previous one. Passing the current mask
    // again is allowed, hence the comparison; null clears the selection.
    if (selection != mask)
        delete selection;
    selection = mask;
}

void CLayerView::PutNewSelection(CSelectionMask* mask)
{
    CSelectionMask* old = selection;
    // The new mask is in place before the old one is given away, so a selectionTaker that looks at
    // the view already finds the new selection.
    selection = mask;
    if (old == mask)
        return;
    // With a selectionTaker the old mask becomes its responsibility, and it may be called with
    // null if there was no selection. Otherwise the view frees the mask.
    if (selectionTaker)
        selectionTaker(old);
    else
        delete old;
}

// Starts the timer only on the change from off to on. Switching off just clears the flag, after
// which DrawOutlineOn skips the ants; StopAntsTimer is what ends the ticks.
void CLayerView::StartAntsTimer(bool on)
{
    const bool wasOn = options.showSelection != 0;
    options.showSelection = on ? 1 : 0;
    if (on && !wasOn && m_hWnd)
        antsTimer = SetTimer(kAntsTimerId, kAntsTimerMs, nullptr);
}

void CLayerView::StopAntsTimer()
{
    if (m_hWnd)
        KillTimer(kAntsTimerId);
    antsTimer = 0;
}

// Draws straight onto the window, outside painting. The coordinates are two corners of the band in
// client pixels.
void CLayerView::DrawSelectionOutline(int x1, int y1, int x2, int y2)
{
    if (!m_hWnd)
        return;
    HDC dc = ::GetDC(m_hWnd);
    DrawOutlineOn(dc, x1, y1, x2, y2);
    ::ReleaseDC(m_hWnd, dc);
}

// Draws two independent things: the ants of the current selection and the rubber band. The band is
// an XOR, so a second call with the same corners removes it; callers use this to move it.
void CLayerView::DrawOutlineOn(HDC dc, int x1, int y1, int x2, int y2)
{
    const RECT band = Normalised(x1, y1, x2, y2);
    if (options.showSelection && selection)
    {
        const RECT b = selection->GetBounds();
        // A selection at most one pixel wide or high gets no ants.
        if (b.right - b.left > 1 && b.bottom - b.top > 1)
        {
            const double f = static_cast<double>(zoomNum) / zoomDen;
            // The move offset is in image pixels, the scroll position in client pixels. At zoom
            // 2/1, an offset of 15 and a scroll of 10 give 30 - 10 = 20.
            const int ox = static_cast<int>(f * moveOffset.x) - scrollPos.x;
            const int oy = static_cast<int>(f * moveOffset.y) - scrollPos.y;
            const DWORD start = GetTickCount();
            // Draws at least one step, then goes on until the cycle is done or the time budget is
            // spent, so a complex outline cannot hold up the message loop for long. The unsigned
            // difference stays right when the tick count wraps.
            do
                selection->DrawAnts(dc, zoomNum, zoomDen, ox, oy);
            while (!selection->IsAntsCycleDone() && GetTickCount() - start < kAntsTickBudgetMs);
        }
    }
    if (options.showBand)
        DrawFocusRect(dc, &band);
    bandRect = band;
}

// ---- options ----------------------------------------------------------------------------------------------------

void CLayerView::SetViewOptions(const ViewOptions* in)
{
    if (!in)
        return;
    const int depth = GetScreenBitDepth();
    // The 8-bit and 16-bit options call for a repaint only if the screen has that depth now.
    if (in->option8BitScreen != options.option8BitScreen && depth == 8 && m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (in->option16BitScreen != options.option16BitScreen && depth == 16 && m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (in->gamma != options.gamma)
    {
        gamma.SetGamma(in->gamma);
        if (m_hWnd)
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    if (in->showSelection && !options.showSelection && m_hWnd)
        antsTimer = SetTimer(kAntsTimerId, kAntsTimerMs, nullptr);
    // The reset must run before the new options are copied: it redraws the band to erase it, and
    // that depends on the old showBand.
    if (in->mouseMode != options.mouseMode)
        ResetGesture();
    if (in->showBrushCursor != options.showBrushCursor && m_hWnd)
    {
        POINT m{};
        GetCursorPos(&m);
        ::ScreenToClient(m_hWnd, &m);
        RECT client{};
        GetClientRect(&client);
        if (PtInRect(&client, m))
        {
            if (options.showBrushCursor)
            {
                DrawBrushCursor(m.x, m.y, true);
                ::InvalidateRect(m_hWnd, nullptr, FALSE);
            }
            else
                HideBrushCursor();
        }
        cursorShown = false;
    }
    // The copy comes last because the tests above compare the incoming values with the old ones.
    options = *in;
}

// ---- gestures ------------------------------------------------------------------------------------------------------

void CLayerView::ResetGesture()
{
    if (gestureMoved)
    {
        if (!IsWindowsVersionAtLeast(8))
        {
            POINT p{};
            GetCursorPos(&p);
            SetCursorPos(p.x, p.y);
        }
        // Removes the band by XOR and therefore needs the old corners, which are wiped a few lines
        // below.
        DrawSelectionOutline(dragStart.x, dragStart.y, dragEnd.x, dragEnd.y);
        gestureMoved = false;
    }
    if (m_hWnd)
        UpdateWindow();
    // With dragStart unset, the step and end methods of the gestures return at once, so a late
    // move or button release does nothing.
    dragStart = dragEnd = mousePos = prevMousePos = POINT{kNoPoint, kNoPoint};
    bandRect = RECT{0, 0, 0, 0};
    bandAnchorFixed = false;
    // Capture is released only if this window holds it, so that another window's capture is not
    // taken away.
    if (m_hWnd && ::GetCapture() == m_hWnd)
        ReleaseCapture();
}

void CLayerView::EndPanning()
{
    cursorAllowed = true;
    if (panning)
    {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        panning = false;
    }
    if (m_hWnd && ::GetCapture() == m_hWnd)
        ReleaseCapture();
    gestureActive = false;
}

// Starts a rectangle or ellipse drag. BandStep moves the band and EndBand turns it into a
// selection.
void CLayerView::StartBand(int x, int y)
{
    StopAntsTimer();
    delete editSelection;
    // The gesture works on a copy, so the shown selection stays untouched until the end and add or
    // subtract has something to build on. Without a selection it starts from a new mask of the
    // image's size; without an image there is no mask, and EndBand then delivers nothing.
    editSelection = selection ? new CSelectionMask(*selection)
                              : (image.IsNull() ? nullptr : new CSelectionMask(image->GetWidth(), image->GetHeight()));
    dragStart = dragEnd = POINT{x, y};
    options.showBand = 1;
    ::SetCapture(m_hWnd);
    gestureActive = true;
}

void CLayerView::BandStep(int x, int y)
{
    if (!gestureActive || !HasPoint(dragStart))
        return;
    const int halfX = GetSystemMetrics(SM_CXDRAG) / 2, halfY = GetSystemMetrics(SM_CYDRAG) / 2;
    // Moves below half the system drag size on both axes do not count as a drag. With a drag size
    // of 4, a move of 1 pixel is ignored, while 2 pixels on either axis start the band.
    if (std::abs(x - dragStart.x) < halfX && std::abs(y - dragStart.y) < halfY)
        return;
    // The first call erases the band at its old end, the second draws it at the new one. Dropping
    // either would leave traces.
    DrawSelectionOutline(dragStart.x, dragStart.y, dragEnd.x, dragEnd.y);
    dragEnd = POINT{x, y};
    DrawSelectionOutline(dragStart.x, dragStart.y, dragEnd.x, dragEnd.y);
}

// Converts the band to image pixels, applies it to the working mask and hands that on.
void CLayerView::EndBand(UINT flags, int x, int y)
{
    if (!HasPoint(dragStart))
        return;
    const float f = static_cast<float>(zoomDen) / static_cast<float>(zoomNum);
    // Adds the scroll position, undoes the zoom and rounds. At zoom 2/1, client 31 with scroll 10
    // gives 20.5 + 0.5 = 21.
    auto toImage = [&](int v, LONG scroll) { return static_cast<int>(f * static_cast<float>(v + scroll) + 0.5f); };
    const int left = toImage(dragStart.x, scrollPos.x), top = toImage(dragStart.y, scrollPos.y);
    const int right = toImage(x, scrollPos.x), bottom = toImage(y, scrollPos.y);
    options.showBand = 0;
    if (editSelection)
        editSelection->SelectShape(left, top, right, bottom, CombinationOf(flags),
                                   options.mouseMode == kMouseModeEllipse ? kShapeEllipse : kShapeRectangle);
    bandRect = RECT{0, 0, 0, 0};
    const int modeSent = options.mouseMode;
    CSelectionMask* made = editSelection;
    // The mask leaves the member here, so that the next gesture, which deletes editSelection,
    // cannot free a mask that someone else now holds.
    editSelection = nullptr;
    // A click that never became a drag (another tool's click on the
    // picture, a vignette's centre) selects nothing and keeps the selection.
    if (std::abs(x - dragStart.x) < GetSystemMetrics(SM_CXDRAG) / 2 &&
        std::abs(y - dragStart.y) < GetSystemMetrics(SM_CYDRAG) / 2 && dragEnd.x == dragStart.x &&
        dragEnd.y == dragStart.y)
    {
        delete made;
        made = nullptr;
    }
    if (made)
    {
        if (notifyParent)
        {
            // The message carries the bare pointer and the view keeps none, so the receiver has to
            // take over the mask.
            HWND target = notifyWnd ? notifyWnd->m_hWnd : nullptr;
            if (target)
                ::PostMessageW(target, kLayerViewNewSelection, reinterpret_cast<WPARAM>(made), modeSent);
            else
                PostToMainWindow(kLayerViewNewSelection, reinterpret_cast<WPARAM>(made), modeSent);
        }
        else
            PutNewSelection(made); // nobody takes it over: the view shows it itself
    }
    // StartBand stopped the ants; they resume here even when the click selected nothing.
    antsTimer = SetTimer(kAntsTimerId, kAntsTimerMs, nullptr);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    dragStart = POINT{kNoPoint, kNoPoint};
}

void CLayerView::StartFreehand(UINT flags, int x, int y)
{
    // Going to image coordinates and back puts the point where its image pixel appears, so at high
    // zoom the drawn line follows the pixels that are selected.
    const POINT snapped = ImageToClient(ClientToImage(POINT{x, y}));
    dragStart = dragEnd = snapped;
    delete editSelection;
    editSelection = selection ? new CSelectionMask(*selection)
                              : (image.IsNull() ? nullptr : new CSelectionMask(image->GetWidth(), image->GetHeight()));
    // The combination is fixed by the keys held at the start, whereas EndBand reads them when the
    // button is released.
    if (editSelection)
        editSelection->Begin(CombinationOf(flags));
    StopAntsTimer();
    ::SetCapture(m_hWnd);
    gestureActive = true;
}

// Adds the point to the mask in image pixels and draws the matching piece of line in client
// pixels.
void CLayerView::FreehandStep(int x, int y)
{
    if (!gestureActive || !HasPoint(dragStart) || !editSelection)
        return;
    const POINT imagePoint = ClientToImage(POINT{x, y});
    editSelection->AddPoint(imagePoint.x, imagePoint.y);
    const POINT snapped = ImageToClient(imagePoint);
    HDC dc = ::GetDC(m_hWnd);
    // The XOR pen inverts what lies beneath, so the line is visible on any colour. LineTo leaves
    // out its last pixel, so the point where two pieces join is not inverted twice. The line stays
    // until EndFreehand repaints the window.
    const int oldRop = SetROP2(dc, R2_XORPEN);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveToEx(dc, dragEnd.x, dragEnd.y, nullptr);
    LineTo(dc, snapped.x, snapped.y);
    SelectObject(dc, oldPen);
    SetROP2(dc, oldRop);
    ::ReleaseDC(m_hWnd, dc);
    dragEnd = snapped;
}

void CLayerView::EndFreehand()
{
    if (!HasPoint(dragStart))
        return;
    CSelectionMask* made = editSelection;
    editSelection = nullptr;
    if (made)
    {
        // The outline need not end where it began; the mask is closed before it is handed over,
        // with the same ownership rule as in EndBand.
        made->ClosePolygon();
        if (notifyParent)
        {
            HWND target = notifyWnd ? notifyWnd->m_hWnd : nullptr;
            if (target)
                ::PostMessageW(target, kLayerViewNewSelection, reinterpret_cast<WPARAM>(made), kMouseModeFreehand);
            else
                PostToMainWindow(kLayerViewNewSelection, reinterpret_cast<WPARAM>(made), kMouseModeFreehand);
        }
        else
            PutNewSelection(made);
    }
    bandRect = RECT{0, 0, 0, 0};
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    antsTimer = SetTimer(kAntsTimerId, kAntsTimerMs, nullptr);
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    dragStart = POINT{kNoPoint, kNoPoint};
}

void CLayerView::StartOutlineMove(UINT flags, int x, int y)
{
    // The offset at the start is kept because later steps are computed from it and dragStart, not
    // added up from move to move.
    moveBase = moveOffset;
    dragStart = POINT{x, y};
    if (notifyParent)
        PostToMainWindow(kLayerViewOutlineMoveStart, flags, reinterpret_cast<LPARAM>(&dragStart));
    // Keeps DrawOutlineOn from drawing ants during the drag; EndOutlineMove turns them on again.
    options.showSelection = 0;
    StopAntsTimer();
    ::SetCapture(m_hWnd);
    gestureActive = true;
}

void CLayerView::MoveOutlineTo(int x, int y)
{
    const POINT now = ClientToImage(POINT{x, y});
    const POINT start = ClientToImage(dragStart);
    prevMoveOffset = moveOffset;
    // With a base of (5,0), a drag from image point (10,10) to (13,8) gives (8,-2).
    moveOffset = POINT{now.x - start.x + moveBase.x, now.y - start.y + moveBase.y};
}

void CLayerView::OutlineMoveStep(UINT flags, int x, int y)
{
    if (!gestureActive || !HasPoint(dragStart))
        return;
    MoveOutlineTo(x, y);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    // Paints at once instead of waiting for the queue to empty, so the picture keeps up with the
    // mouse.
    UpdateWindow();
    // In this gesture dragEnd holds an offset in image pixels, not a client point as in the band
    // and freehand gestures.
    dragEnd = moveOffset;
    gestureMoved = true;
    bandAnchorFixed = true;
    if (notifyParent)
        PostToMainWindow(kLayerViewOutlineMoving, flags, 0);
}

void CLayerView::EndOutlineMove(UINT flags)
{
    if (!HasPoint(dragStart))
        return;
    antsTimer = SetTimer(kAntsTimerId, kAntsTimerMs, nullptr);
    if (notifyParent)
        PostToMainWindow(kLayerViewOutlineMoveEnd, flags, reinterpret_cast<LPARAM>(&mousePos));
    bandRect = RECT{0, 0, 0, 0};
    options.showSelection = 1;
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
}

// ---- mouse and keys -----------------------------------------------------------------------------------------

void CLayerView::OnLButtonDown(UINT flags, int x, int y)
{
    SetFocus();
    cursorAllowed = false;
    if (layerController && controllerInput)
        layerController->OnLButtonDown(flags, x, y);
    else
    {
        panning = true;
        panAnchor = POINT{x, y};
        ::SetCapture(m_hWnd);
    }
    UpdateWindow();
    mousePos = POINT{x, y};
    gestureMoved = false;
    // A plain press inside the shown selection moves its outline. With Shift or Control the press
    // must stay a selection gesture, because those keys mean add and subtract.
    if (options.showSelection && !(flags & (MK_SHIFT | MK_CONTROL)) && selection && options.allowMoveSelection)
    {
        const POINT p = ClientToImage(POINT{x, y});
        if (selection->Contains(p.x, p.y))
            options.mouseMode = kMouseModeMoveOutline;
    }
    switch (options.mouseMode)
    {
    case kMouseModeRectangle:
    case kMouseModeEllipse: StartBand(x, y); break;
    case kMouseModeFreehand: StartFreehand(flags, x, y); break;
    case kMouseModeMoveOutline: StartOutlineMove(flags, x, y); break;
    default: ::SetCapture(m_hWnd); break;
    }
    gestureActive = true;
}

void CLayerView::OnMouseMove(UINT flags, int x, int y)
{
    // Windows also sends move messages when nothing has moved; repeats with the same position and
    // keys are dropped.
    if (flags == lastMoveFlags && x == lastMoveX && y == lastMoveY)
        return;
    // A leave request is good for one message only, so OnMouseLeave clears the flag and the next
    // move asks again.
    if (!mouseTracked)
    {
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
        if (TrackMouseEvent(&tme))
            mouseTracked = true;
    }
    if (const int h = HitHandle(x, y))
        SetCursor(LoadCursorW(nullptr, CursorOfHandle(h)));
    // With a mouse mode on, a drag belongs to the gesture. The flag then keeps the panning branch
    // below from scrolling with the pointer and leaves only scrolling at the edge.
    if (options.mouseMode != kMouseModeNone)
        gestureMoved = true;
    if (layerController && controllerInput)
        layerController->OnMouseMove(flags, x, y);
    else if (panning)
    {
        if (!gestureMoved)
        {
            // Anchor minus position makes the picture follow the pointer: 5 pixels to the left
            // gives dx = 5. The anchor moves along below, so each step counts once.
            const int dx = panAnchor.x - x, dy = panAnchor.y - y;
            if (dx != 0 || dy != 0)
                ScrollBy(dx, dy);
        }
        else if (CanScroll() && options.mouseMode != kMouseModeFreehand)
        {
            RECT client{};
            GetClientRect(&client);
            // The edge zone is the outermost two pixels, for a width of 200 x <= 1 or x >= 198.
            // Under capture, positions outside the window count too.
            const bool nearEdge = x <= client.left + 1 || y <= client.top + 1 || x >= client.right - 2 ||
                                  y >= client.bottom - 2;
            if (nearEdge && !autoScrollTimer)
                autoScrollTimer = SetTimer(kAutoScrollTimerId, kAutoScrollTimerMs, nullptr);
        }
        panAnchor = POINT{x, y};
    }
    prevMousePos = mousePos;
    mousePos = POINT{x, y};
    bandAnchorFixed = false;
    switch (options.mouseMode)
    {
    case kMouseModeRectangle:
    case kMouseModeEllipse: BandStep(x, y); break;
    case kMouseModeFreehand: FreehandStep(x, y); break;
    case kMouseModeMoveOutline: OutlineMoveStep(flags, x, y); break;
    default: break;
    }
    lastMoveFlags = flags;
    lastMoveX = x;
    lastMoveY = y;
}

void CLayerView::OnLButtonUp(UINT flags, int x, int y)
{
    cursorAllowed = true;
    if (layerController && controllerInput)
        layerController->OnLButtonUp(flags, x, y);
    else
    {
        if (panning)
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        panning = false;
        if (::GetCapture() == m_hWnd)
            ReleaseCapture();
    }
    if (options.showBrushCursor)
    {
        DrawBrushCursor(x, y, true);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    mousePos = POINT{x, y};
    switch (options.mouseMode)
    {
    case kMouseModeRectangle:
    case kMouseModeEllipse: EndBand(flags, x, y); break;
    case kMouseModeFreehand: EndFreehand(); break;
    case kMouseModeMoveOutline: EndOutlineMove(flags); break;
    default: break;
    }
    // Cleared after the end methods, which go by dragStart; from here on the step methods ignore
    // moves.
    gestureActive = false;
}

// The right button pans even when the layer controller takes the left one.
void CLayerView::OnRButtonDown(UINT, int x, int y)
{
    cursorAllowed = false;
    SetFocus();
    panning = true;
    panAnchor = POINT{x, y};
    ::SetCapture(m_hWnd);
    gestureActive = true;
}

void CLayerView::OnRButtonUp(UINT, int x, int y)
{
    cursorAllowed = true;
    if (panning)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    panning = false;
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    if (options.showBrushCursor)
    {
        DrawBrushCursor(x, y, true);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    gestureActive = false;
}

void CLayerView::OnLButtonDblClk(UINT flags, int x, int y)
{
    SetFocus();
    if (layerController && controllerInput)
        layerController->OnLButtonDblClk(flags, x, y);
}

void CLayerView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (layerController && controllerInput)
        layerController->OnKeyDown(key, repeat, flags);
}

LRESULT CLayerView::OnMouseLeave()
{
    mouseTracked = false;
    if (options.showBrushCursor)
    {
        HideBrushCursor();
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    if (options.toolKind == kToolKindTellsLeave)
        PostToMainWindow(kLayerViewMouseLeftTool, 0, 0);
    return 0;
}

BOOL CLayerView::OnSetCursor(CWnd*, UINT, UINT)
{
    if (options.keepCursor)
        return FALSE;
    POINT p{};
    // The message brings no client position, so the pointer is asked for it. TRUE tells Windows
    // that the cursor is set; otherwise its own choice would replace the handle cursor.
    GetCursorPos(&p);
    ::ScreenToClient(m_hWnd, &p);
    if (const int h = HitHandle(p.x, p.y))
    {
        SetCursor(LoadCursorW(nullptr, CursorOfHandle(h)));
        return TRUE;
    }
    return FALSE;
}

// ---- timers -------------------------------------------------------------------------------------------------------

void CLayerView::OnTimer(UINT_PTR id)
{
    if (id == kAntsTimerId)
    {
        // The timer is stopped while drawing and set anew afterwards, so the pause counts from the
        // end of the drawing, however long that took.
        KillTimer(kAntsTimerId);
        DrawSelectionOutline(0, 0, 0, 0);
        antsTimer = SetTimer(kAntsTimerId, kAntsTimerMs, nullptr);
        return;
    }
    if (id == kAutoScrollTimerId)
        AutoScrollTick();
}

void CLayerView::AutoScrollTick()
{
    POINT p{};
    GetCursorPos(&p);
    ::ScreenToClient(m_hWnd, &p);
    RECT client{};
    GetClientRect(&client);
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    // One tick scrolls a fortieth of the client size: 800 pixels wide gives 20. Below 40 pixels
    // the division gives 0, which counts as not scrolling.
    int sx = 0, sy = 0;
    if (p.x <= client.left + 1)
        sx = -cw / 40;
    else if (p.x >= client.right - 2)
        sx = cw / 40;
    if (p.y <= client.top + 1)
        sy = -ch / 40;
    else if (p.y >= client.bottom - 2)
        sy = ch / 40;
    // GetAsyncKeyState is negative while the button is down. Scrolling ends when it is released or
    // the pointer leaves the edge zone.
    if ((sx == 0 && sy == 0) || GetAsyncKeyState(VK_LBUTTON) >= 0)
    {
        KillTimer(kAutoScrollTimerId);
        // Zero allows OnMouseMove to start the timer again at the next touch of the edge.
        autoScrollTimer = 0;
        if (options.mouseMode == kMouseModeMoveOutline && HasPoint(dragStart))
        {
            MoveOutlineTo(p.x, p.y);
            if (notifyParent)
                PostToMainWindow(kLayerViewOutlineMoving, 1, 0);
        }
        return;
    }
    ScrollBy(sx, sy);
    // The pointer may be at rest while the picture moves beneath it, so a move message is sent to
    // let the gesture follow the scroll.
    SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    if (options.mouseMode == kMouseModeMoveOutline && HasPoint(dragStart))
    {
        MoveOutlineTo(p.x, p.y);
        if (notifyParent)
            PostToMainWindow(kLayerViewOutlineMoving, 1, 0);
    }
}
