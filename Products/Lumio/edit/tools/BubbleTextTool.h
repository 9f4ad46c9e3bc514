// CBubbleTextTool: a text bubble (plain text or a speech or thought bubble,
// with its edge effect, emboss and drop shadow) as a movable, resizable
// layer of the edit view. The text panel hands it each new version of the
// settings (the tool owns the record); the tool renders the bubble into its
// layer with CBubbleTextRenderer, keeps a drop-shadow layer under it in step
// (offset right and up by the settings' shadow values), lets the layer
// controller move and resize it and reports its rectangle.
//
// Notification 0 with the layer's RECT* (picture pixels) when the layer is
// made, moved, resized or placed from the settings. The view's engine drops
// and builds its layer stack when the tool is attached and drops it when the
// tool goes. User-interface thread only.
#pragma once

#include "Products/Lumio/edit/tools/BubbleText.h"
#include "Products/Lumio/edit/tools/TextLayers.h"
#include "Products/Lumio/edit/view/EditViewTool.h"
#include "Products/Lumio/edit/view/LayerModel.h"

#include <memory>

inline constexpr int kBubblePlaced = 0;      // RECT*
inline constexpr int kBubbleShadowPad = 50;  // repainted around the shadow as it follows

class CBubbleTextTool : public CEditViewTool, public CLayerHandler, public CLayerContent
{
public:
    CBubbleTextTool() = default;
    ~CBubbleTextTool() override;
    CBubbleTextTool(const CBubbleTextTool&) = delete;
    CBubbleTextTool& operator=(const CBubbleTextTool&) = delete;

    // ---- edit-view tool slots ----
    void SetView(CEditDIBView* newView) override;
    int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

    // ---- the text layer's content and handler ----
    void Resize(int width, int height) override;
    void Refresh() override;
    void OnMoving(const RECT* rect) override;
    void OnMoveEnd(const RECT* rect) override;
    void OnResizeStart(const RECT* rect) override;
    void OnResizing(const RECT* rect) override;
    void OnResizeEnd(const RECT* rect) override;

    // ---- for the text panel ----
    // Takes the record and places, renders and shadows the bubble by it.
    void SetParams(BubbleTextParams* params);
    const BubbleTextParams* GetParams() const { return params.get(); }
    void GetTextRect(RECT* r) const;
    // Each side outside the visible part of the picture brought to that part's side.
    void ClampToView(RECT* r) const;

    CLayer* GetTextLayer() const { return textLayer; }
    CDropShadowLayer* GetShadow() const { return shadow.get(); }
    SIZE GetSize() const { return SIZE{width, height}; }
    int GetRenderCount() const { return renders; }
    bool IsReady() const { return ready; }

private:
    using CLayerContent::layer;
    void Render(bool force, bool reset, bool finish);
    void UpdateShadow();

    std::unique_ptr<BubbleTextParams> params;
    BubbleTextParams rendered;
    SIZE renderedSize{0, 0};
    CBubbleTextRenderer renderer;
    CEditDIBView* view = nullptr;
    int width = kTextLayerFirstSize, height = kTextLayerFirstSize;
    bool fittedToSelection = false;
    bool adjusted = false;
    HCURSOR moveCursor = nullptr;
    CLayer* textLayer = nullptr;
    std::unique_ptr<CDropShadowLayer> shadow;
    bool resizing = false;
    bool ready = false;
    int renders = 0;
};
