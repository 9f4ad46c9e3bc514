// The red-eye mark: its layer, the press that opens a new mark, the click
// that finds the pupil, and the panels' settings.
#include "Products/Lumio/edit/tools/RedeyeTool.h"

#include "Products/Lumio/edit/tools/ToolPaint.h"

#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/EditEngine.h"
#include "Products/Lumio/edit/view/SelectionMask.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/RedEye.h"

#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The right and bottom edges are outside, so rectangles that meet share no point and an empty one
// contains none.
bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
} // namespace

CRedeyeTool::~CRedeyeTool()
{
    // The engine's stack goes, and with it the mark layer; without an engine
    // the mark leaves the view's layers itself.
    LeaveLayerStack(view, layer);
    layer = nullptr;
}

// Starts a fresh layer stack and adds the tool itself as the content of the mark layer. A
// selection with an area supplies the mark's place and size; otherwise the mark starts at (0, 0)
// with no size.
void CRedeyeTool::SetView(CEditDIBView* newView)
{
    if (!newView)
        return;
    view = newView;
    IEditEngine* engine = view->GetEditMgr();
    if (engine)
    {
        engine->DropLayerStack();
        engine->BuildLayerStack();
    }
    // Dropping the stack takes the former mark layer with it, so the old pointer must not be used
    // again.
    layer = nullptr;
    markWidth = markHeight = 0;
    POINT at{0, 0};
    if (CSelectionMask* selection = view->GetSelection())
    {
        const RECT bounds = selection->GetBounds();
        if (bounds.right > bounds.left && bounds.bottom > bounds.top)
        {
            selection->Clear();
            at = POINT{bounds.left, bounds.top};
            markWidth = bounds.right - bounds.left;
            markHeight = bounds.bottom - bounds.top;
        }
    }
    CLayerManager* manager = view->GetLayerManager();
    if (!manager)
        return;
    // The tool is the layer's content and lives on its own, so the layer is told not to own it.
    CLayer* mark = manager->AddLayer(this, this, /*ownsContent=*/false);
    mark->AddFlags(kLayerResizable | kLayerMovable);
    mark->SetPosition(at.x, at.y);
    mark->SetMaskHitTest(false);
    if (CLayerController* controller = manager->GetController())
    {
        controller->Select(mark);
        controller->UpdateHandles();
    }
    // The picture underneath is made unselectable so that a click cannot pick it in place of the
    // mark. The comparison covers the case where the mark itself is layer 0.
    if (CLayer* base = manager->GetLayer(0); base && base != mark)
        base->SetSelectable(false);
    manager->Compose();
}

// The position comes from the layer and the size from the tool's own fields, so both have to be
// kept in step when a mark is placed.
RECT CRedeyeTool::GetMarkRect() const
{
    const POINT at = layer ? layer->GetPosition() : POINT{0, 0};
    return RECT{at.x, at.y, at.x + markWidth, at.y + markHeight};
}

// Makes new images at the current size and asks the engine for a render. With no size yet, or when
// the images cannot be made, the layer keeps those it has.
void CRedeyeTool::RebuildMark()
{
    if (markWidth <= 0 || markHeight <= 0)
        return;
    CDIBPtr image, mask;
    if (!MakeInvisibleLayerImages(markWidth, markHeight, &image, &mask))
        return;
    SetLayerImages(image, mask);
    if (view)
        if (IEditEngine* engine = view->GetEditMgr())
            engine->RequestRender(FALSE, FALSE, FALSE, FALSE);
}

void CRedeyeTool::Recompose()
{
    if (view && view->GetLayerManager())
        view->GetLayerManager()->Compose();
}

// Sizes below 1 are raised to 1, because RebuildMark does nothing for an empty mark.
void CRedeyeTool::Resize(int width, int height)
{
    markWidth = width > 0 ? width : 1;
    markHeight = height > 0 ? height : 1;
    RebuildMark();
}

void CRedeyeTool::Refresh() { RebuildMark(); }

// The images are renewed before composing, so that the composition takes in the new ones.
void CRedeyeTool::OnMoveStart(const RECT*) { RebuildMark(), Recompose(); }
void CRedeyeTool::OnMoveEnd(const RECT*) { RebuildMark(), Recompose(); }
void CRedeyeTool::OnResizeStart(const RECT*) { RebuildMark(), Recompose(); }
void CRedeyeTool::OnResizeEnd(const RECT*) { RebuildMark(), Recompose(); }

// Returning 0 leaves the press to the layer controller, while 1 claims it for a new mark or a
// pupil search.
int CRedeyeTool::OnLButtonDown(UINT flags, int x, int y)
{
    (void)flags;
    if (!view)
        return 0;
    pressImage = view->ClientToImage(POINT{x, y});
    // The client position measures how far the pointer has travelled in screen pixels; the image
    // position says where the mark begins.
    pressClient = POINT{x, y};
    if (layer)
    {
        // The margin is added in client pixels, which keeps the border for grabbing the mark
        // equally wide on screen at every zoom.
        RECT around = view->ImageRectToClient(layer->GetRect());
        InflateRect(&around, kRedeyeMarkMargin, kRedeyeMarkMargin);
        if (InRect(view->ClientRectToImage(around), pressImage))
        {
            // On the mark: the layer controller moves or resizes it.
            pressImage = kNoPress;
            // With pressImage set to kNoPress, OnLButtonUp returns early and does not apply the
            // filter.
            return 0;
        }
    }
    // The mark keeps its size until a drag opens a new one (a click that
    // finds no pupil leaves it as it was).
    pressing = true;
    return 1;
}

int CRedeyeTool::OnMouseMove(UINT flags, int x, int y)
{
    if (!(flags & MK_LBUTTON))
    {
        pressing = false;
        return 0;
    }
    if (!pressing || !view || !layer)
        return 0;
    // The drag begins as soon as either direction reaches the threshold; until then the press
    // still counts as a click.
    if (std::abs(x - pressClient.x) < kRedeyeDragStart && std::abs(y - pressClient.y) < kRedeyeDragStart)
        return 0;
    // Far enough: a new mark, dragged open by its top-left handle.
    markWidth = markHeight = 1;
    // The mark needs its 1 by 1 images and its place at the press point before the controller
    // starts resizing it from there.
    RebuildMark();
    layer->SetPosition(pressImage.x, pressImage.y);
    if (CLayerManager* manager = view->GetLayerManager())
        if (CLayerController* controller = manager->GetController())
            controller->StartResizeWithHandle(1, pressImage.x, pressImage.y);
    // The controller carries the resize from here on, so later moves return early above.
    pressing = false;
    return 0;
}

// After a press away from the mark, the filter is applied whether or not a pupil was found; a
// click first tries to put the mark on one.
int CRedeyeTool::OnLButtonUp(UINT flags, int x, int y)
{
    (void)flags;
    pressing = false;
    if (!view || (pressImage.x == kNoPress.x && pressImage.y == kNoPress.y))
        return 0;
    const POINT release = view->ClientToImage(POINT{x, y});
    RECT visible{};
    const bool click = std::abs(x - pressClient.x) < kRedeyeDragStart && std::abs(y - pressClient.y) < kRedeyeDragStart;
    if (click && autoDetect && view->GetVisibleImageRect(&visible) && InRect(visible, release))
    {
        CLayerManager* manager = view->GetLayerManager();
        CLayer* base = manager ? manager->GetLayer(0) : nullptr;
        // The search needs the real picture, so layer 0 is used only if it is not the mark itself;
        // otherwise the view's image serves.
        const CDIBPtr picture = base && base != layer ? base->GetImage() : view->GetImage();
        RECT pupil{};
        if (!picture.IsNull() && IP_RedeyeRectFromPoint(picture->GetInfoHeader(), picture->GetBits(), pressImage.x,
                                                        pressImage.y, &pupil, nullptr, nullptr))
            PlaceMark(pupil);
    }
    if (IEditEngine* engine = view->GetEditMgr())
        engine->ApplyFilter(/*stayOpen=*/TRUE);
    return 0;
}

// A side that lies outside the visible area is set to the visible edge of the same name. With 0 to
// 100 visible, a left of -5 becomes 0 and a right of 130 becomes 100.
void CRedeyeTool::PlaceMark(RECT r)
{
    if (!view || !layer)
        return;
    RECT v{};
    if (!view->GetVisibleImageRect(&v))
        return;
    if (r.left < v.left || r.left > v.right)
        r.left = v.left;
    if (r.top < v.top || r.top > v.bottom)
        r.top = v.top;
    if (r.right > v.right || r.right < v.left)
        r.right = v.right;
    if (r.bottom > v.bottom || r.bottom < v.top)
        r.bottom = v.bottom;
    // The old handles and area are dealt with before SetRect, because afterwards the layer knows
    // only its new place.
    view->SetHandleRect(nullptr, true);
    RECT old = layer->GetRect();
    view->InvalidateImageRectPadded(&old, false);
    layer->SetRect(r);
    const RECT now = layer->GetRect();
    view->SetHandleRect(&now, (layer->GetFlags() & kLayerResizable) != 0);
    view->InvalidateImageRectPadded(&now, false);
    Recompose();
}

// Returning 0 away from the mark leaves the choice of cursor to the caller.
int CRedeyeTool::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd, (void)message;
    if (hitTest != HTCLIENT || !view || !view->m_hWnd || !layer)
        return 0;
    POINT at{};
    GetCursorPos(&at);
    view->ScreenToClient(&at);
    if (!InRect(layer->GetRect(), view->ClientToImage(at)))
        return 0;
    SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
    return 1;
}

// The mark's images depend on its size alone, so these four setters use no value and just renew
// and compose it.
void CRedeyeTool::SetAmount(int) { RebuildMark(), Recompose(); }
void CRedeyeTool::SetColourIndex(int) { RebuildMark(), Recompose(); }
void CRedeyeTool::SetCustomColour(COLORREF) { RebuildMark(), Recompose(); }
void CRedeyeTool::SetShowOutline(BOOL) { RebuildMark(), Recompose(); }
