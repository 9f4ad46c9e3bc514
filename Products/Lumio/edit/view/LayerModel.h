// The layers of one layer view: objects over the picture (text boxes,
// watermarks, frames, drop shadows, red-eye markers, batch preview frames),
// each a CLayer in stacking order, composed by CLayerManager into the one
// 24-bit picture the view shows; CLayerController turns mouse input on the
// view into selecting, moving and resizing layers; CDIBContext is a memory DC
// over a fresh DIB section that contents and tools draw layer pictures into.
//
// Set-up (the edit engine for its view, the batch wizard for its preview):
//
//     CLayerManager layers(&view);                 // wires itself and its controller to the view
//     layers.SetBaseImage(w, h);                   // the composite the view shows
//     CLayer* base = layers.AddLayer(new CImageLayerContent(picture, CDIBPtr()), nullptr, true);
//     layers.Compose();                            // only the dirty rectangle is recomposed
//
// Layer 0 is the base picture; resizing keeps layers within its size.
// Rectangles are image coordinates, handles numbered 1-8 as in LayerView.h.
// User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"

#include "Platform/windows/Gdi.h"

#include <string>
#include <vector>

class CLayerView;
class CLayerManager;
class CLayerController;
class CLayer;

// Layer flags.
enum LayerFlags : int
{
    kLayerResizable = 1 << 0, // the handle frame shows handles
    kLayerMovable = 1 << 1,
};

// The mask value a layer hit test must exceed.
inline constexpr int kLayerHitThreshold = 25;

// What renders a layer's picture and mask at a size.
class CLayerContent
{
public:
    virtual ~CLayerContent() = default;
    // Renders at that size and hands picture and mask to the layer.
    virtual void Resize(int width, int height) {}
    // Renders at the natural size.
    virtual void Refresh() {}
    // Marks the layer's rectangle dirty, stores the two handles, marks the
    // new rectangle dirty.
    void SetLayerImages(CDIBPtr image, CDIBPtr mask);

    CLayer* layer = nullptr;
};

// A fixed picture (and optional 8-bit mask), copied or resampled.
class CImageLayerContent : public CLayerContent
{
public:
    CImageLayerContent(CDIBPtr source, CDIBPtr sourceMask) : source(source), sourceMask(sourceMask) {}
    void Resize(int width, int height) override;
    void Refresh() override;

    CDIBPtr source;
    CDIBPtr sourceMask;
};

// What is told when the user double-clicks, moves or resizes a layer.
class CLayerHandler
{
public:
    virtual ~CLayerHandler() = default;
    virtual void OnDoubleClick(int x, int y) {}
    virtual void OnMoveStart(const RECT* rect) {}
    virtual void OnMoving(const RECT* rect) {}
    virtual void OnMoveEnd(const RECT* rect) {}
    virtual void OnResizeStart(const RECT* rect) {}
    virtual void OnResizing(const RECT* rect) {}
    virtual void OnResizeEnd(const RECT* rect) {}

    CLayer* layer = nullptr;
};

class CLayer
{
public:
    // The content's layer becomes this one and it renders at once.
    CLayer(CLayerContent* content, CLayerManager* manager, bool ownsContent);
    virtual ~CLayer();
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;

    POINT GetPosition() const { return POINT{x, y}; }
    RECT GetRect() const;
    CDIBPtr GetImage() const { return image; }
    CDIBPtr GetMask() const { return mask; }
    bool HasMask() const { return !mask.IsNull(); }
    bool IsVisible() const { return visible; }
    int GetBlendMode() const { return blendMode; }
    int GetOpacity() const { return opacity; }
    bool IsSelected() const { return selected; }
    bool IsSelectable() const { return selectable; }
    int GetFlags() const { return flags; }
    CLayerHandler* GetHandler() const { return handler; }
    CLayerContent* GetContent() const { return content; }

    void SetHandler(CLayerHandler* h);
    void SetSelectable(bool on) { selectable = on; }
    void SetMaskHitTest(bool on) { maskHitTest = on; }
    void SetFlags(int maskBits, int value) { flags = (value & maskBits) | (flags & ~maskBits); }
    void AddFlags(int bits) { flags |= bits; }
    void SetVisible(bool on);
    void SetBlendMode(int mode);
    void SetOpacity(int percent, bool markDirty);
    void SetPosition(int newX, int newY);
    void Offset(int dx, int dy);
    void ResizeBy(int dl, int dt, int dr, int db);
    void SetRect(const RECT& rect);
    void SetSelected(bool on);
    bool HitTest(int px, int py, int threshold) const;

    // The content's handles (SetLayerImages).
    void StoreImages(CDIBPtr newImage, CDIBPtr newMask);
    void MarkDirty(const RECT& rect) const;

    int x = 0, y = 0;
    std::u16string name;
    bool visible = false;
    int blendMode = 0;
    int opacity = 100;
    bool selected = false;
    int flags = 0;
    int userData = 0;
    bool ownsContent = false;
    bool selectable = true;
    bool maskHitTest = true;
    bool highlightSelected = false;
    CDIBPtr image;
    CDIBPtr mask;
    CLayerManager* manager = nullptr;
    CLayerContent* content = nullptr;
    CLayerHandler* handler = nullptr;

private:
    void ApplyRect(RECT r);
};

class CLayerController
{
public:
    explicit CLayerController(CLayerView* view = nullptr, CLayerManager* manager = nullptr)
        : view(view), manager(manager)
    {
    }
    virtual ~CLayerController() = default;

    void Select(CLayer* layer);
    void OnLayerRemoved(CLayer* layer);
    void UpdateHandles();
    void NotifySelected(CLayer* layer, bool on);
    void OnLButtonDown(UINT flags, int x, int y);
    void OnLButtonUp(UINT flags, int x, int y);
    void OnMouseMove(UINT flags, int x, int y);
    void OnLButtonDblClk(UINT flags, int x, int y);
    void OnKeyDown(UINT key, UINT repeat, UINT flags) {}
    void StartResizeWithHandle(int handle, int x, int y);
    // Swaps the dragged handle when the rectangle turned over.
    void FlipHandle(int left, int top, int right, int bottom);

    CLayer* GetCurrent() const { return current; }
    int GetHandle() const { return handle; }
    bool IsDragging() const { return dragging; }
    bool IsResizing() const { return resizing; }

    CLayerView* view = nullptr;
    CLayerManager* manager = nullptr;
    int dragX = 0, dragY = 0;
    bool dragging = false;
    bool resizing = false;
    CLayer* current = nullptr;
    int handle = 0;
    int unread = 1;
    void* observer = nullptr;

private:
    void StartDrag(int imageX, int imageY, bool resize);
};

class CLayerManager
{
public:
    explicit CLayerManager(CLayerView* view);
    virtual ~CLayerManager();
    CLayerManager(const CLayerManager&) = delete;
    CLayerManager& operator=(const CLayerManager&) = delete;

    void SetBaseImage(int width, int height);
    CDIBPtr GetComposite() const { return composite; }
    CLayer* AddLayer(CLayerContent* content, CLayerHandler* handler, bool ownsContent);
    void RemoveLayer(CLayer* layer);
    void RemoveAllLayers();
    void SwapLayers(CLayer* a, CLayer* b);
    void AddDirtyRect(const RECT& rect);
    bool IsDirty() const { return dirty; }
    RECT GetDirtyRect() const { return dirtyRect; }
    // Recomposes the dirty part: cleared to black, every visible layer
    // pasted clipped to it, then shown.
    void Compose();
    CLayer* HitTest(int x, int y) const;
    CLayer* GetLayer(int index) const;
    int GetLayerCount() const { return static_cast<int>(layers.size()); }
    CLayerController* GetController() const { return controller; }
    CLayerView* GetView() const { return view; }

private:
    CDIBPtr composite;
    std::vector<CLayer*> layers;
    CLayerView* view = nullptr;
    CLayerController* controller = nullptr;
    RECT dirtyRect{0, 0, 0, 0};
    bool dirty = false;
};

// A memory DC over a new DIB section (24-bit, or 8-bit grey), cleared to
// black; empty (no DC, no picture) unless both sizes are positive.
class CDIBContext
{
public:
    CDIBContext(int width, int height, bool grey);
    virtual ~CDIBContext();
    CDIBContext(const CDIBContext&) = delete;
    CDIBContext& operator=(const CDIBContext&) = delete;

    HDC GetDC() const { return dc; }
    CDIBPtr GetImage() const { return image; }

private:
    HDC dc = nullptr;
    CDIBPtr image;
    HGDIOBJ oldObject = nullptr;
};
