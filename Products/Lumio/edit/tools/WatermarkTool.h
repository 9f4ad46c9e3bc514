// CWatermarkTool: the watermark as a movable, resizable layer of the edit
// view. The watermark panel hands it a CWatermarkParams record on every
// change (the tool owns it); the tool moves the layer to the record's
// rectangle, builds the overlay again when the size or the settings changed
// (a draft while a handle is dragged, full quality at its release) and
// pastes it with the record's blend mode and opacity. With keepAspect a
// resize follows the larger of the two pointer movements at the record's
// ratio.
//
// Notification 0 with the layer's RECT* (picture pixels) when the tool is
// attached, at the end of a move and during a resize. The view's engine
// drops and builds its layer stack when the tool is attached, and drops it
// when the tool goes. User-interface thread only.
#pragma once

#include "Products/Lumio/edit/tools/WatermarkImage.h"
#include "Products/Lumio/edit/view/EditViewTool.h"
#include "Products/Lumio/edit/view/LayerModel.h"

#include <memory>

inline constexpr int kWatermarkPlaced = 0;     // RECT*
inline constexpr int kWatermarkAspectPad = 50; // repainted around the layer after a kept-aspect resize
inline constexpr int kWatermarkFirstSize = 100;

class CWatermarkTool : public CEditViewTool, public CLayerHandler, public CLayerContent
{
public:
    CWatermarkTool() = default;
    ~CWatermarkTool() override;
    CWatermarkTool(const CWatermarkTool&) = delete;
    CWatermarkTool& operator=(const CWatermarkTool&) = delete;

    // ---- edit-view tool slots ----
    void SetView(CEditDIBView* newView) override;
    int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

    // ---- the layer's content and handler ----
    void Resize(int width, int height) override;
    void Refresh() override;
    void OnMoveEnd(const RECT* rect) override;
    void OnResizeStart(const RECT* rect) override;
    void OnResizing(const RECT* rect) override;
    void OnResizeEnd(const RECT* rect) override;

    // ---- for the watermark panel ----
    // Takes the record (the previous one is freed) and places the layer on its rectangle.
    void SetParameters(CWatermarkParams* record);
    const CWatermarkParams* GetParameters() const { return params.get(); }
    // The layer's position and size in picture pixels.
    RECT GetLayerRect() const;
    CLayer* GetLayer() const { return layer; }
    const CWatermarkImage& GetWatermarkImage() const { return watermarkImage; }
    bool IsResizing() const { return resizing; }

private:
    using CLayerContent::layer;
    // Places the layer on the record's rectangle (place) or the rectangle
    // into the record, builds the overlay again when needed and composes.
    void Update(bool place, bool draft = false, bool force = false);
    // Without a record: an invisible picture of the layer's size, so that
    // the frame and handles show.
    void ShowEmpty();

    CEditDIBView* view = nullptr;
    bool attached = false;
    HCURSOR moveCursor = nullptr;
    std::unique_ptr<CWatermarkParams> params;
    CWatermarkParams previous;
    bool rendered = false;
    CWatermarkImage watermarkImage;
    int width = kWatermarkFirstSize, height = kWatermarkFirstSize;
    bool resizing = false;
};
