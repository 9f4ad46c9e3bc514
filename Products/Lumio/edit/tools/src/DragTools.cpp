// The drag tool and the selection-outline tool.
#include "Products/Lumio/edit/tools/DragTools.h"

#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelKernels.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The right and bottom edges are exclusive: in a picture 100 wide, x = 99 is on it and x = 100 is
// not. A null picture contains no point.
bool OnPicture(const CDIBPtr& picture, POINT at)
{
    return !picture.IsNull() && at.x >= 0 && at.y >= 0 && at.x < picture->GetWidth() && at.y < picture->GetHeight();
}
} // namespace

// ---- the drag tool ---------------------------------------------------------------------------------------------

CDragTool::CDragTool()
    : cursor(LoadCursorW(nullptr, IDC_ARROW)),
      threshold{GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG)}
{
}

CDragTool::~CDragTool()
{
    // The first GetCapture() test matters when the view has no window: without it, a null capture
    // would equal a null m_hWnd. The view is read here, so it must still exist if a drag is open.
    if (dragging && GetCapture() && view && GetCapture() == view->m_hWnd)
        ReleaseCapture();
}

// Null selects the arrow. The new cursor appears at the next OnSetCursor, not at once.
void CDragTool::SetCursor(HCURSOR newCursor) { cursor = newCursor ? newCursor : LoadCursorW(nullptr, IDC_ARROW); }

void CDragTool::SetView(CEditDIBView* newView)
{
    view = newView;
    if (view)
        view->SetWheelHook(TRUE);
}

// Reports positions twice, in client pixels and as fractions of the picture, so a listener needs
// no zoom or scroll state. Image x = 50 in a picture 200 wide gives u = 0.25. Returns false, with
// nothing sent, when there is no view or no picture with a size; the size test also guards the
// divisions.
bool CDragTool::Send(int kind, UINT flags, POINT press, POINT at, int delta)
{
    if (!view)
        return false;
    const CDIBPtr picture = view->GetImage();
    if (picture.IsNull() || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return false;
    const double w = picture->GetWidth(), h = picture->GetHeight();
    DragToolEvent event{};
    event.kind = kind;
    event.pressX = press.x;
    event.pressY = press.y;
    const POINT pressImage = view->ClientToImage(press);
    event.pressU = pressImage.x / w;
    event.pressV = pressImage.y / h;
    // A wheel event leaves x, y, u and v at zero; its position is in the press fields.
    if (kind != kDragWheel)
    {
        event.x = at.x;
        event.y = at.y;
        const POINT image = view->ClientToImage(at);
        event.u = image.x / w;
        event.v = image.y / h;
    }
    event.flags = static_cast<int>(flags);
    event.wheelDelta = kind == kDragWheel ? delta : 0;
    Notify(kDragToolNotify, &event);
    return true;
}

// A second button pressed during a drag is still reported, but pressPoint stays where the drag
// began, so the distances a listener works out do not jump.
int CDragTool::Press(UINT flags, int x, int y)
{
    if (!dragging)
        pressPoint = POINT{x, y};
    Send(kDragPress, flags, pressPoint, POINT{x, y}, 0);
    return 0;
}

int CDragTool::OnLButtonDown(UINT flags, int x, int y) { return Press(flags, x, y); }
int CDragTool::OnRButtonDown(UINT flags, int x, int y) { return Press(flags, x, y); }

void CDragTool::EndDrag(UINT flags, int x, int y)
{
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once, and before the
    // notification, so code reached from either finds the drag already over.
    dragging = false;
    if (view && GetCapture() == view->m_hWnd)
        ReleaseCapture();
    Send(kDragEnd, flags, pressPoint, POINT{x, y}, 0);
}

// A release that ends no drag sends nothing, so a plain left click shows up as kDragPress alone.
int CDragTool::OnLButtonUp(UINT flags, int x, int y)
{
    if (dragging)
        EndDrag(flags, x, y);
    return 0;
}

// There is no test of dragging here, so a plain right click sends kDragPress and then kDragEnd.
int CDragTool::OnRButtonUp(UINT flags, int x, int y)
{
    // The right button ends any drag, also one the left button began.
    EndDrag(flags, x, y);
    return 0;
}

int CDragTool::OnLButtonDblClk(UINT flags, int x, int y)
{
    // pressPoint is still the one stored by the last Press; the double click does not move it.
    Send(kDragDoubleClick, flags, pressPoint, POINT{x, y}, 0);
    return 0;
}

int CDragTool::OnRButtonDblClk(UINT flags, int x, int y) { return OnLButtonDblClk(flags, x, y); }

// Three cases in order: an open drag sends moves, a held button waits for the threshold and then
// starts a drag, and a free mouse sends hovers.
int CDragTool::OnMouseMove(UINT flags, int x, int y)
{
    if (dragging)
    {
        Send(kDragMove, flags, pressPoint, POINT{x, y}, 0);
        return 1;
    }
    if (flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))
    {
        // The move is swallowed while both distances are under the threshold; reaching it on one
        // axis is enough. With a 4 by 4 threshold, (3,3) waits and (4,0) starts the drag.
        if (std::abs(x - pressPoint.x) < threshold.cx && std::abs(y - pressPoint.y) < threshold.cy)
            return 1;
        dragging = true;
        // With the capture, moves and the button release keep arriving when the mouse leaves the
        // window.
        if (view && view->m_hWnd)
            ::SetCapture(view->m_hWnd);
        Send(kDragStart, flags, pressPoint, POINT{x, y}, 0);
        return 1;
    }
    Send(kDragHover, flags, pressPoint, POINT{x, y}, 0);
    return 1;
}

int CDragTool::OnMouseWheel(UINT flags, short delta, int screenX, int screenY)
{
    (void)screenX, (void)screenY;
    if (!view || view->GetImage().IsNull())
        return 0;
    // The position is taken from the cursor itself, and the screen coordinates passed in are
    // ignored. It goes to Send as both press and current point, since a wheel event carries just
    // the press fields.
    POINT at{};
    GetCursorPos(&at);
    if (view->m_hWnd)
        view->ScreenToClient(&at);
    return Send(kDragWheel, flags, at, at, delta) ? 1 : 0;
}

int CDragTool::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd, (void)message;
    if (hitTest != HTCLIENT || !view || !view->m_hWnd)
        return 0;
    POINT at{};
    GetCursorPos(&at);
    view->ScreenToClient(&at);
    // Outside the picture the tool sets no cursor and returns 0, leaving the choice to the caller.
    if (!OnPicture(view->GetImage(), view->ClientToImage(at)))
        return 0;
    ::SetCursor(cursor);
    return 1;
}

// ---- the selection-outline tool --------------------------------------------------------------------------------

CSelectionTool::~CSelectionTool() { ::SetCursor(LoadCursorW(nullptr, IDC_ARROW)); }

// Drops the path but leaves mask alone, so a mask already reported stays in place until
// BeginOutline replaces it.
void CSelectionTool::Abandon()
{
    pathOpen = false;
    points.clear();
    imagePoints.clear();
}

void CSelectionTool::SetView(CEditDIBView* newView)
{
    view = newView;
    // The points are client positions in the former view and mean nothing in the new one.
    Abandon();
    if (view && view->m_hWnd)
        view->Invalidate(TRUE);
}

// For kOptionOutlineMode, value must point to an int. The open path is dropped for other ids and
// for a null value too.
void CSelectionTool::SetOption(int id, const void* value)
{
    if (id == kOptionOutlineMode && value)
        mode = *static_cast<const int*>(value);
    Abandon();
}

// The test is a square, limits included: both axes may be off by kCloseDistance at the same time.
bool CSelectionTool::ClosesAt(POINT start, int x, int y)
{
    return std::abs(x - start.x) <= kCloseDistance && std::abs(y - start.y) <= kCloseDistance;
}

// Needs a view; the callers check it first. Without a usable picture the mapped point is returned
// as it is.
POINT CSelectionTool::ImagePointOf(int x, int y) const
{
    const POINT at = view->ClientToImage(POINT{x, y});
    const CDIBPtr picture = view->GetImage();
    if (picture.IsNull() || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return at;
    // Through the fractions of the picture and back, truncated.
    const double w = picture->GetWidth(), h = picture->GetHeight();
    return POINT{static_cast<LONG>(at.x / w * w), static_cast<LONG>(at.y / h * h)};
}

void CSelectionTool::BeginOutline(int x, int y)
{
    startPoint = POINT{x, y};
    const CDIBPtr picture = view ? view->GetImage() : CDIBPtr();
    if (picture.IsNull())
        return;
    // A duplicate gives the mask the picture's size and format; filling the copy black leaves the
    // picture untouched.
    CDIBPtr copy;
    {
        CDIBFactoryLock factory;
        copy = factory->DuplicateDIB(picture);
    }
    if (copy.IsNull())
        return;
    mask = copy;
    IP_FillDIB(mask, RGB(0, 0, 0), 0);
    // Must come before the first push_back, or it would clear the new start point too. The start
    // goes into imagePoints alone, so OnPaint has no line to draw until AddPoint runs.
    Abandon();
    imagePoints.push_back(ImagePointOf(x, y));
    pathOpen = true;
}

// Keeps two lists: client points for the line on screen, image points for the polygon in the mask.
// imagePoints has one entry more, the start.
void CSelectionTool::AddPoint(int x, int y)
{
    points.push_back(POINT{x, y});
    imagePoints.push_back(ImagePointOf(x, y));
}

void CSelectionTool::CloseOutline(int x, int y)
{
    // Away from the start the path stays open with its points, so a freehand outline goes on with
    // the next drag.
    if (!ClosesAt(startPoint, x, y) || mask.IsNull())
        return;
    // The closed outline filled white into a DIB section over the mask's pixels.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = mask->CreateHBITMAP(FALSE);
    if (dc && section)
    {
        HGDIOBJ oldBitmap = SelectObject(dc, section);
        // No border is drawn, so the fill alone marks the mask.
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        // Even-odd filling: where the outline crosses itself, an area enclosed twice stays black.
        SetPolyFillMode(dc, ALTERNATE);
        // With fewer than three points the mask stays black, but the outline still closes and is
        // reported.
        if (imagePoints.size() >= 3)
            Polygon(dc, imagePoints.data(), static_cast<int>(imagePoints.size()));
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        // GetDIBits requires that the bitmap is not selected into a device context, so it is taken
        // out first.
        SelectObject(dc, oldBitmap);
        BITMAPINFO info{};
        info.bmiHeader = *mask->GetInfoHeader();
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        // Palette pictures keep their table: only their indices come back.
        std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        // The header goes into a buffer with room for 256 colours because GetDIBits also writes a
        // colour table for palette bitmaps.
        std::memcpy(header.data(), mask->GetInfoHeader(),
                    sizeof(BITMAPINFOHEADER) + static_cast<size_t>(mask->GetNumColors()) * sizeof(RGBQUAD));
        reinterpret_cast<BITMAPINFOHEADER*>(header.data())->biSize = sizeof(BITMAPINFOHEADER);
        GetDIBits(dc, section, 0, static_cast<UINT>(mask->GetHeight()), mask->GetBits(),
                  reinterpret_cast<BITMAPINFO*>(header.data()), DIB_RGB_COLORS);
    }
    if (section)
        DeleteObject(section);
    if (dc)
        DeleteDC(dc);
    pathOpen = false;
    Notify(kSelectionClosed, mask.GetSafeDIB());
}

void CSelectionTool::PickColour(const CEditDIBView& view, int x, int y, BYTE bgr[3])
{
    bgr[0] = bgr[1] = bgr[2] = 0;
    const CDIBPtr picture = view.GetImage();
    const POINT at = view.ClientToImage(POINT{x, y});
    if (!OnPicture(picture, at))
        return;
    int num = 1, den = 1;
    view.GetZoom(&num, &den);
    // Below double size the colour is the mean of up to 3 by 3 pixels, since one pixel is hard to
    // aim at. Zoom 1/1 gives 1 and 3/2 gives 0.67, both averaged; 2/1 gives exactly 0.5 and reads
    // the single pixel.
    if (num > 0 && static_cast<double>(den) / num > 0.5)
    {
        int sums[3] = {}, count = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                if (picture->IsInside(at.x + i, at.y + j))
                {
                    BYTE c[3];
                    picture->GetPixelColor(at.x + i, at.y + j, c);
                    for (int k = 0; k < 3; ++k)
                        sums[k] += c[k];
                    ++count;
                }
        // count is at least 1 because the centre passed OnPicture; in a corner of a larger picture
        // it is 4. The division truncates: a sum of 1000 over 9 pixels gives 111.
        for (int k = 0; k < 3; ++k)
            bgr[k] = static_cast<BYTE>(sums[k] / count);
        return;
    }
    picture->GetPixelColor(at.x, at.y, bgr);
}

int CSelectionTool::OnLButtonDown(UINT flags, int x, int y)
{
    (void)flags;
    if (!view)
        return 1;
    if (mode == kOutlineColourPick)
    {
        BYTE bgr[3];
        PickColour(*view, x, y, bgr);
        // bgr is a local array, so the pointer is good only during the notification.
        Notify(kSelectionColourPicked, bgr);
    }
    else if (!pathOpen)
        BeginOutline(x, y);
    else if (mode == kOutlinePointByPoint)
    {
        AddPoint(x, y);
        mousePoint = POINT{x, y};
        view->Invalidate(FALSE);
    }
    return 1;
}

int CSelectionTool::OnMouseMove(UINT flags, int x, int y)
{
    if (!view)
        return 1;
    if (flags & MK_LBUTTON)
    {
        mousePoint = POINT{x, y};
        view->Invalidate(FALSE);
        if (mode == kOutlineFreehand && pathOpen)
            AddPoint(x, y);
    }
    else if (mode == kOutlinePointByPoint && pathOpen)
    {
        mousePoint = POINT{x, y};
        view->Invalidate(FALSE);
    }
    return 1;
}

int CSelectionTool::OnLButtonUp(UINT flags, int x, int y)
{
    (void)flags;
    if (mode == kOutlineFreehand && pathOpen)
        CloseOutline(x, y);
    return 1;
}

// The first click of the pair has already added its point through OnLButtonDown; this closes the
// path if the pointer is near the start.
int CSelectionTool::OnLButtonDblClk(UINT flags, int x, int y)
{
    (void)flags;
    if (mode == kOutlinePointByPoint && pathOpen)
        CloseOutline(x, y);
    return 1;
}

int CSelectionTool::OnPaint()
{
    // Returning before BeginPaint leaves the update region as it is, so the normal painting can
    // still handle it.
    if (!pathOpen || !view || !view->m_hWnd)
        return 0;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(view->m_hWnd, &ps);
    RECT drawn{};
    // The picture goes down first, since the outline is drawn over it straight from client points.
    view->DrawImage(view->GetImage(), &ps.rcPaint, dc, &drawn);
    if (!points.empty())
    {
        HPEN pen = CreatePen(PS_SOLID, kOutlinePenWidth, kOutlinePen);
        HGDIOBJ old = SelectObject(dc, pen);
        Polyline(dc, points.data(), static_cast<int>(points.size()));
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    EndPaint(view->m_hWnd, &ps);
    return 1;
}

int CSelectionTool::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd, (void)message;
    if (hitTest != HTCLIENT)
        return 0;
    ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return 1;
}
