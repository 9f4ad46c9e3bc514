// Layers: the manager's list and composition, a layer's geometry and hit
// test, the controller's drags, picture contents and the DIB-section context.

#include "Products/Lumio/edit/view/LayerModel.h"
#include "Products/Lumio/edit/view/LayerView.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// An empty or inverted rectangle fails here, and Compose then skips both the pixel work and the
// repaint.
bool Proper(const RECT& r) { return r.left < r.right && r.top < r.bottom; }
} // namespace

// ---- contents --------------------------------------------------------------------------------------------------

void CLayerContent::SetLayerImages(CDIBPtr image, CDIBPtr mask)
{
    // Until the CLayer constructor has set the back pointer there is nowhere to put the images,
    // and the call does nothing.
    if (layer)
        layer->StoreImages(image, mask);
}

// Goes back to the source's own size, which takes the copying branch of Resize instead of the
// scaling one.
void CImageLayerContent::Refresh()
{
    if (!source.IsNull())
        Resize(source->GetWidth(), source->GetHeight());
}

// Works from the kept source and not from the layer's current image, so repeated resizing during a
// drag does not add up resampling losses. If the new picture cannot be made, it returns before
// SetLayerImages and the layer keeps its previous images.
void CImageLayerContent::Resize(int width, int height)
{
    // A drag that brings two opposite edges together arrives here through ApplyRect with a width
    // or height of 0; the layer then keeps its old size.
    if (source.IsNull() || width <= 0 || height <= 0)
        return;
    CDIBFactoryLock factory;
    if (width == source->GetWidth() && height == source->GetHeight())
    {
        // The layer gets its own copy, so the source stays separate from what the layer holds. A
        // 48-bit source is reduced to 24 bits; other formats keep their depth and palette.
        CDIBPtr copy;
        if (source->GetPixelFormat() == PF_RGB48)
            copy = IP_ConvertRGB16To24(source, nullptr, nullptr);
        else
        {
            copy = factory->GetDIB(width, height, source->GetBitCount(), source->GetNumColors(), source->GetPalette(),
                                   nullptr, source->GetPixelFormat() == PF_GREY16);
            if (!copy.IsNull())
                std::memcpy(copy->GetBits(), source->GetBits(), source->GetImageSize());
        }
        if (copy.IsNull())
            return;
        CDIBPtr maskCopy;
        if (!sourceMask.IsNull())
        {
            // Sized from the mask itself, which need not match the picture; the byte count below
            // is the smaller of the two buffers.
            maskCopy = factory->GetGreyDIB(sourceMask->GetWidth(), sourceMask->GetHeight(), nullptr);
            if (!maskCopy.IsNull())
                std::memcpy(maskCopy->GetBits(), sourceMask->GetBits(),
                            std::min(maskCopy->GetImageSize(), sourceMask->GetImageSize()));
        }
        SetLayerImages(copy, maskCopy);
        return;
    }
    // A scaled picture is 24-bit whatever the depth of the source, so a palette picture changes
    // format as soon as its size differs from the original.
    CDIBPtr scaled = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    if (scaled.IsNull() || !IP_ResizeDIBInto(source, scaled, /*highQuality=*/TRUE))
        return;
    CDIBPtr scaledMask;
    if (!sourceMask.IsNull())
    {
        // Masks stay 8 bits per pixel: hit testing and pasting read them so.
        scaledMask = factory->GetGreyDIB(width, height, nullptr);
        // Leaving here drops the finished picture too, so that a new picture is not stored beside
        // a mask of the old size.
        if (scaledMask.IsNull() || !IP_ResizeDIBInto(sourceMask, scaledMask, TRUE))
            return;
    }
    SetLayerImages(scaled, scaledMask);
}

// ---- a layer ------------------------------------------------------------------------------------------------------

CLayer::CLayer(CLayerContent* c, CLayerManager* m, bool owns) : ownsContent(owns), manager(m), content(c)
{
    if (content)
    {
        // The back pointer has to be set before Refresh, because CImageLayerContent ends in
        // SetLayerImages, which needs it to deliver the images.
        content->layer = this;
        content->Refresh();
    }
}

CLayer::~CLayer()
{
    // Content that is not owned outlives the layer and remains the caller's to delete.
    if (ownsContent)
        delete content;
    content = nullptr;
    mask.Release();
    image.Release();
}

RECT CLayer::GetRect() const
{
    // Without an image the rectangle is empty at the layer's position, so HitTest misses at every
    // point.
    if (image.IsNull())
        return RECT{x, y, x, y};
    return RECT{x, y, x + image->GetWidth(), y + image->GetHeight()};
}

void CLayer::MarkDirty(const RECT& rect) const
{
    if (manager)
        manager->AddDirtyRect(rect);
}

// Marks the rectangle before and after the change because the size may differ: going from 100x100
// to 50x50 must also clear the strip that the smaller picture no longer covers.
void CLayer::StoreImages(CDIBPtr newImage, CDIBPtr newMask)
{
    MarkDirty(GetRect());
    image = newImage;
    mask = newMask;
    MarkDirty(GetRect());
}

void CLayer::SetHandler(CLayerHandler* h)
{
    handler = h;
    if (h)
        h->layer = this;
}

void CLayer::SetVisible(bool on)
{
    visible = on;
    MarkDirty(GetRect());
}

void CLayer::SetBlendMode(int mode)
{
    blendMode = mode;
    MarkDirty(GetRect());
}

// With markDirty false the value is stored, but it shows only when something else dirties the
// layer's area and Compose runs.
void CLayer::SetOpacity(int percent, bool markDirty)
{
    opacity = percent;
    if (markDirty)
        MarkDirty(GetRect());
}

void CLayer::SetPosition(int newX, int newY)
{
    MarkDirty(GetRect());
    x = newX;
    y = newY;
    // Comes after x and y are set, since UpdateHandles reads the current layer's rectangle to
    // place the frame.
    if (manager && manager->GetController())
        manager->GetController()->UpdateHandles();
    MarkDirty(GetRect());
}

void CLayer::Offset(int dx, int dy)
{
    x += dx;
    y += dy;
    RECT r = GetRect();
    // One rectangle covers the old and the new place. After a move by dx = 10, a layer now at 110
    // to 210 is marked from 90 to 230, which includes its former 100 to 200.
    InflateRect(&r, 2 * std::abs(dx), 2 * std::abs(dy));
    MarkDirty(r);
}

// Accepts crossed edges, as a drag past the opposite side produces them. FlipHandle must see them
// before the swaps below, because the crossing is how it learns that the grabbed handle has
// changed sides.
void CLayer::ApplyRect(RECT r)
{
    if (manager && manager->GetController())
        manager->GetController()->FlipHandle(r.left, r.top, r.right, r.bottom);
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    x = r.left;
    y = r.top;
    if (content)
        content->Resize(r.right - r.left, r.bottom - r.top);
    MarkDirty(GetRect());
}

// Moves each edge outward by its own amount, and inward for a negative one. With left at 10, dl =
// 5 puts it at 5 and dl = -5 puts it at 15, while the other edges stay.
void CLayer::ResizeBy(int dl, int dt, int dr, int db)
{
    const RECT old = GetRect();
    // ApplyRect changes x and y before the content stores new images, so the old area has to be
    // marked here or its pixels would stay on the composite.
    MarkDirty(old);
    RECT r{old.left - dl, old.top - dt, old.right + dr, old.bottom + db};
    int W = 0, H = 0;
    // Layer 0 sets the bounds: left and top stop at 0, right and bottom at its width and height
    // plus one. Without an image in layer 0 no limit applies.
    if (manager && manager->GetLayer(0) && !manager->GetLayer(0)->GetImage().IsNull())
    {
        W = manager->GetLayer(0)->GetImage()->GetWidth();
        H = manager->GetLayer(0)->GetImage()->GetHeight();
        r.left = std::max<LONG>(r.left, 0);
        r.top = std::max<LONG>(r.top, 0);
        r.right = std::min<LONG>(r.right, W + 1);
        r.bottom = std::min<LONG>(r.bottom, H + 1);
    }
    ApplyRect(r);
}

// Unlike ResizeBy, this does not limit the rectangle to layer 0. Crossed edges are still put in
// order by ApplyRect.
void CLayer::SetRect(const RECT& rect)
{
    MarkDirty(GetRect());
    ApplyRect(rect);
}

void CLayer::SetSelected(bool on)
{
    selected = on;
    if (manager && manager->GetController())
        manager->GetController()->NotifySelected(this, on);
}

bool CLayer::HitTest(int px, int py, int threshold) const
{
    const RECT r = GetRect();
    if (px < r.left || px >= r.right || py < r.top || py >= r.bottom)
        return false;
    // Without mask testing, or without mask bits, the whole rectangle counts as a hit.
    if (!maskHitTest || mask.IsNull() || !mask->GetBits())
        return true;
    const int mx = px - x, my = py - y;
    const int h = mask->GetHeight();
    // Mask rows are padded to 4 bytes and stored bottom up: a mask 10 pixels wide has a stride of
    // 12, and its top row, my = 0, is stored row h - 1.
    const DWORD stride = ((static_cast<DWORD>(mask->GetWidth()) * 8 + 31) / 32) * 4;
    // The mask can be smaller than the image; points beyond it miss, which also keeps the index
    // inside its bits.
    if (mx >= mask->GetWidth() || my >= h)
        return false;
    return mask->GetBits()[static_cast<size_t>(h - 1 - my) * stride + mx] > threshold;
}

// ---- the manager ------------------------------------------------------------------------------------------------

CLayerManager::CLayerManager(CLayerView* v) : view(v), controller(new CLayerController(v, this))
{
    layers.reserve(32);
    // Without a view the manager still keeps layers and composes them; only the repaint falls
    // away.
    if (view)
    {
        view->SetLayerController(controller);
        view->SetLayerManager(this);
    }
}

CLayerManager::~CLayerManager()
{
    // Must come first: RemoveLayer calls the controller, and the controller updates the handles in
    // the view, so both still have to be there.
    RemoveAllLayers();
    if (view)
    {
        view->SetLayerController(nullptr);
        view->SetLayerManager(nullptr);
        // The view is emptied only if it still shows the composite. A picture set in the meantime
        // stays.
        if (!composite.IsNull() && view->GetImage() == composite)
            view->ReplaceImage(CDIBPtr(), true);
    }
    delete controller;
    composite.Release();
}

// Has to run before layers are added: AddDirtyRect clips to the composite, so marks made without
// one come out empty and Compose would draw nothing for them.
void CLayerManager::SetBaseImage(int width, int height)
{
    // With the view emptied first, the second ReplaceImage finds no old picture and does not
    // rescale the scroll position.
    if (view)
        view->ReplaceImage(CDIBPtr(), true);
    CDIBFactoryLock factory;
    composite = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    if (!composite.IsNull())
        std::memset(composite->GetBits(), 0, composite->GetImageSize());
    if (view)
        view->ReplaceImage(composite, true);
}

// A new layer goes to the end of the list, which Compose draws last and HitTest asks first. The
// manager deletes the layer in RemoveLayer; the content goes with it only if ownsContent is set.
CLayer* CLayerManager::AddLayer(CLayerContent* content, CLayerHandler* handler, bool ownsContent)
{
    CLayer* layer = new CLayer(content, this, ownsContent);
    layer->visible = true;
    layer->SetHandler(handler);
    layers.push_back(layer);
    AddDirtyRect(layer->GetRect());
    return layer;
}

void CLayerManager::RemoveLayer(CLayer* layer)
{
    auto it = std::find(layers.begin(), layers.end(), layer);
    if (it == layers.end())
        return;
    AddDirtyRect(layer->GetRect());
    layers.erase(it);
    delete layer;
    controller->OnLayerRemoved(layer);
    // Runs after OnLayerRemoved, so a removed current layer is already forgotten and the frame is
    // cleared instead of being placed from it.
    controller->UpdateHandles();
}

void CLayerManager::RemoveAllLayers()
{
    while (!layers.empty())
        RemoveLayer(layers.front());
}

void CLayerManager::SwapLayers(CLayer* a, CLayer* b)
{
    auto ia = std::find(layers.begin(), layers.end(), a);
    auto ib = std::find(layers.begin(), layers.end(), b);
    if (ia == layers.end() || ib == layers.end())
        return;
    std::iter_swap(ia, ib);
    AddDirtyRect(a->GetRect());
    AddDirtyRect(b->GetRect());
}

// Keeps a single bounding rectangle, not a list: marks at x 0 to 10 and 90 to 100 make Compose
// redraw 0 to 100.
void CLayerManager::AddDirtyRect(const RECT& rect)
{
    RECT r = rect;
    // The stored rectangle counts only while dirty is set, since Compose clears the flag and
    // leaves the old rectangle behind.
    if (dirty)
        UnionRect(&r, &dirtyRect, &rect);
    const RECT all = composite.IsNull() ? RECT{0, 0, 0, 0} : composite->GetRect();
    RECT clipped{};
    IntersectRect(&clipped, &r, &all);
    dirtyRect = clipped;
    dirty = true;
}

// Blanks the dirty area to black and pastes the visible layers over it in list order, each clipped
// to that area, so pixels outside it stay as they were composed before.
void CLayerManager::Compose()
{
    if (!dirty)
        return;
    if (!composite.IsNull() && Proper(dirtyRect))
    {
        const int H = composite->GetHeight();
        // The composite is stored bottom up at 3 bytes per pixel: image row 0 is scan line H - 1.
        for (int y = dirtyRect.top; y < dirtyRect.bottom; ++y)
            std::memset(composite->GetScanLine(H - 1 - y) + 3 * dirtyRect.left, 0,
                        3 * static_cast<size_t>(dirtyRect.right - dirtyRect.left));
        for (CLayer* layer : layers)
        {
            if (!layer->visible || layer->image.IsNull())
                continue;
            IP_PasteParams paste;
            paste.x = layer->x;
            paste.y = layer->y;
            paste.mode = layer->blendMode;
            paste.opacity = layer->opacity;
            paste.clip = &dirtyRect;
            IP_PasteDIB(composite, CDIBPtr(), layer->image, layer->mask, paste);
        }
        // SetBaseImage handed the view the composite itself, so nothing is copied. UpdateWindow
        // paints at once, which lets a drag show every step.
        if (view && view->m_hWnd)
        {
            view->InvalidateImageRect(&dirtyRect, false);
            view->UpdateWindow();
        }
    }
    dirty = false;
}

CLayer* CLayerManager::HitTest(int x, int y) const
{
    // Runs from the end of the list, so the topmost of several overlapping layers wins.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if ((*it)->HitTest(x, y, kLayerHitThreshold))
            return *it;
    return nullptr;
}

CLayer* CLayerManager::GetLayer(int index) const
{
    if (index < 0 || index >= static_cast<int>(layers.size()))
        return nullptr;
    return layers[static_cast<size_t>(index)];
}

// ---- the controller -------------------------------------------------------------------------------------------

void CLayerController::Select(CLayer* layer)
{
    // Set before the test below: null clears the current layer, and a layer that is not selectable
    // becomes current without changing the selection.
    current = layer;
    if (!layer || !layer->IsSelectable() || !manager)
        return;
    // The others are deselected first because NotifySelected places the frame for either change.
    // The last call, for the chosen layer, has to win.
    for (int i = 0; i < manager->GetLayerCount(); ++i)
    {
        CLayer* other = manager->GetLayer(i);
        if (other != layer && other->IsSelected())
            other->SetSelected(false);
    }
    layer->SetSelected(true);
}

void CLayerController::OnLayerRemoved(CLayer* layer)
{
    if (current == layer)
        current = nullptr;
}

void CLayerController::UpdateHandles()
{
    if (!view)
        return;
    // Called before and after SetHandleRect, because the frame changes place in between.
    view->InvalidateHandleRect(false);
    if (current)
    {
        const RECT r = current->GetRect();
        view->SetHandleRect(&r, (current->GetFlags() & kLayerResizable) != 0);
    }
    else
        view->SetHandleRect(nullptr, false);
    view->InvalidateHandleRect(false);
}

void CLayerController::NotifySelected(CLayer* layer, bool)
{
    if (!view || !layer)
        return;
    const RECT r = layer->GetRect();
    view->SetHandleRect(&r, (layer->GetFlags() & kLayerResizable) != 0);
}

void CLayerController::StartDrag(int imageX, int imageY, bool resize)
{
    if (!current)
        return;
    // Only moving needs the movable flag; a resize is let through without it.
    if (!resize && !(current->GetFlags() & kLayerMovable))
        return;
    dragX = imageX;
    dragY = imageY;
    dragging = true;
    resizing = resize;
    const RECT r = current->GetRect();
    if (CLayerHandler* h = current->GetHandler())
    {
        if (resize)
            h->OnResizeStart(&r);
        else
            h->OnMoveStart(&r);
    }
    // With the capture, mouse moves keep arriving when the pointer leaves the window; OnLButtonUp
    // gives it back.
    if (view && view->m_hWnd)
        ::SetCapture(view->m_hWnd);
}

void CLayerController::StartResizeWithHandle(int h, int imageX, int imageY)
{
    handle = h;
    StartDrag(imageX, imageY, true);
}

void CLayerController::OnLButtonDown(UINT, int x, int y)
{
    if (!view || !manager)
        return;
    const POINT p = view->ClientToImage(POINT{x, y});
    // Handles are tested before layers and in client coordinates, so a handle lying over another
    // layer starts a resize and does not select that layer.
    if (const int h = view->HitHandle(x, y))
    {
        handle = h;
        StartDrag(p.x, p.y, true);
        return;
    }
    CLayer* hit = manager->HitTest(p.x, p.y);
    // A click beside the layers, or on one that is not selectable, leaves the current layer as it
    // is.
    if (hit && hit->IsSelectable())
    {
        Select(hit);
        if (hit->GetFlags() & kLayerMovable)
            StartDrag(p.x, p.y, false);
    }
    if (view->m_hWnd)
        ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
}

void CLayerController::OnMouseMove(UINT, int x, int y)
{
    if (!dragging || !current || !view || !manager)
        return;
    const POINT p = view->ClientToImage(POINT{x, y});
    // Image pixels since the last move, not since the start of the drag, because ResizeBy and
    // Offset both add to the present rectangle.
    const int dx = p.x - dragX, dy = p.y - dragY;
    const bool handles = (current->GetFlags() & kLayerResizable) != 0;
    if (dx != 0 || dy != 0)
    {
        if (resizing)
        {
            view->SetHandleRect(nullptr, true);
            // Handles 1 to 3 run along the top from left to right, 4 and 5 are the left and right
            // sides, 6 to 8 run along the bottom. ResizeBy counts outward, so left and top take
            // the negated delta: dx = -5 on handle 4 widens the layer by 5.
            switch (handle)
            {
            case 1: current->ResizeBy(-dx, -dy, 0, 0); break;
            case 2: current->ResizeBy(0, -dy, 0, 0); break;
            case 3: current->ResizeBy(0, -dy, dx, 0); break;
            case 4: current->ResizeBy(-dx, 0, 0, 0); break;
            case 5: current->ResizeBy(0, 0, dx, 0); break;
            case 6: current->ResizeBy(-dx, 0, 0, dy); break;
            case 7: current->ResizeBy(0, 0, 0, dy); break;
            case 8: current->ResizeBy(0, 0, dx, dy); break;
            default: break;
            }
            // Read again because ResizeBy may have limited the edges or swapped them.
            const RECT r = current->GetRect();
            view->SetHandleRect(&r, handles);
            manager->Compose();
            if (CLayerHandler* h = current->GetHandler())
                h->OnResizing(&r);
        }
        else
        {
            RECT moved = current->GetRect();
            OffsetRect(&moved, dx, dy);
            view->SetHandleRect(&moved, handles);
            current->Offset(dx, dy);
            manager->Compose();
            const RECT r = current->GetRect();
            if (CLayerHandler* h = current->GetHandler())
                h->OnMoving(&r);
        }
    }
    // Growing the new rectangle by the size of the step also covers the place the layer has just
    // left.
    RECT grown = current->GetRect();
    InflateRect(&grown, std::abs(dx), std::abs(dy));
    view->InvalidateImageRectPadded(&grown, false);
    dragX = p.x;
    dragY = p.y;
}

void CLayerController::OnLButtonUp(UINT, int, int)
{
    const bool wasResizing = resizing;
    dragging = false;
    // Releases the capture only while this view holds it, so that another window's capture is left
    // alone.
    if (view && view->m_hWnd && ::GetCapture() == view->m_hWnd)
        ReleaseCapture();
    if (current && current->GetHandler())
    {
        const RECT r = current->GetRect();
        if (wasResizing)
            current->GetHandler()->OnResizeEnd(&r);
        else
            current->GetHandler()->OnMoveEnd(&r);
    }
    resizing = false;
}

void CLayerController::OnLButtonDblClk(UINT, int x, int y)
{
    if (!current || !current->GetHandler() || !view)
        return;
    const POINT p = view->ClientToImage(POINT{x, y});
    // The handler gets the point relative to the layer's top left corner.
    current->GetHandler()->OnDoubleClick(p.x - current->x, p.y - current->y);
}

// Exchanges the grabbed handle for its mirror image when edges cross, so that the next move pulls
// the edge now under the mouse. Top left (1) becomes 3 if only left and right cross, 6 if only top
// and bottom do, and 8 if both do. Equal edges count as crossed.
void CLayerController::FlipHandle(int left, int top, int right, int bottom)
{
    if (left < right && top < bottom)
        return;
    const bool H = left >= right, V = top >= bottom;
    auto pick = [&](int onlyH, int both, int onlyV) { return H && V ? both : (H ? onlyH : onlyV); };
    switch (handle)
    {
    case 1: handle = pick(3, 8, 6); break;
    case 3: handle = pick(1, 6, 8); break;
    case 6: handle = pick(8, 3, 1); break;
    case 8: handle = pick(6, 1, 3); break;
    case 2: handle = 7; break;
    case 7: handle = 2; break;
    case 4: handle = 5; break;
    case 5: handle = 4; break;
    default: break;
    }
}

// ---- the drawing surface --------------------------------------------------------------------------------------

CDIBContext::CDIBContext(int width, int height, bool grey)
{
    // Leaves the object without image or DC, a state the destructor copes with.
    if (width <= 0 || height <= 0)
        return;
    struct
    {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(grey ? 8 : 24),
                                   BI_RGB, 0, 0, 0, grey ? 256u : 0u, 0};
    // Makes palette index i the grey level i, so 8-bit pixel values can be used directly as
    // brightness.
    for (int i = 0; i < 256; ++i)
        info.colours[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    HDC screen = ::GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section)
    {
        CDIBFactoryLock factory;
        image = factory->CreateFromBitmap(section);
        // The section is deleted here only when no image was made from it; otherwise it stays with
        // the image.
        if (image.IsNull())
        {
            DeleteObject(section);
            section = nullptr;
        }
    }
    if (!image.IsNull())
    {
        std::memset(image->GetBits(), 0, image->GetImageSize());
        dc = CreateCompatibleDC(screen);
        oldObject = SelectObject(dc, section);
    }
    ::ReleaseDC(nullptr, screen);
}

CDIBContext::~CDIBContext()
{
    if (dc)
    {
        // The old object goes back in first, since GDI does not delete a bitmap that is still
        // selected into a DC.
        SelectObject(dc, oldObject);
        DeleteDC(dc);
    }
    image.Release();
}
