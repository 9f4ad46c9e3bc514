// The decoration layers of text placed on a picture: CBoxLayer, the box
// behind the text (fill, border, an edge effect on its outline, a bevel),
// and CDropShadowLayer, a soft black shadow from a mask its owner supplies.
// Each is a layer of the edit view's layer manager, its content and its
// handler (it ignores the layer's gestures). The owner (the batch text tool,
// the bubble tool) adds them to its view, places and sizes their layers and
// feeds the settings; settings and sizes only mark a layer dirty, Refresh
// renders. The layer manager deletes the layers when the engine's stack is
// dropped; the owner deletes these objects. User-interface thread only.
#pragma once

#include "Products/Lumio/edit/view/LayerModel.h"

class CEditDIBView;

// The box's settings: 20 values compared and copied as a whole.
struct BoxSettings
{
    int fillOn = 0;
    int borderOn = 0;
    int fillColour = RGB(128, 128, 128);
    int borderColour = 0;
    int fillOpacity = 50;    // percent
    int borderOpacity = 100; // percent
    int borderWidth = 1;     // pixels
    int bevelOn = 0;
    int bevelAngle = 315;    // the light's direction, degrees
    int bevelDepth = 20;     // the emboss's elevation
    int bevelAmount = 4;     // the emboss's depth
    int bevelSoftness = 10;  // blur radius before the emboss
    int edgeOn = 0;
    int edgeKind = 10;       // TextEdgeEffect
    int edgeParam1 = 27;
    int edgeParam2 = 99;
    int edgeAngle = 0;       // degrees
    int edgeParam3 = 0;
    int marginX = 10;        // fill and border inset from the left and right
    int marginY = 10;        // and from the top and bottom

    bool operator==(const BoxSettings& other) const;
    bool operator!=(const BoxSettings& other) const { return !(*this == other); }
};
static_assert(sizeof(BoxSettings) == 20 * sizeof(int));

inline constexpr int kTextLayerFirstSize = 100;

// What both decoration layers are: a layer of the view's manager whose
// content and handler they are, a size (never below 1 by 1), shown or
// hidden, and a dirty mark that a size or visibility change sets.
class CDecorationLayer : public CLayerHandler, public CLayerContent
{
public:
    CDecorationLayer() = default;
    // The engine's stack is dropped (with it the layer); without an engine
    // the layer leaves the view's layers itself.
    ~CDecorationLayer() override;
    CDecorationLayer(const CDecorationLayer&) = delete;
    CDecorationLayer& operator=(const CDecorationLayer&) = delete;

    // A layer on top of the view's layers, movable and resizable, at (0, 0),
    // not selectable; the picture below stops being selectable. The layer is
    // new: the next Refresh renders it.
    void AddToView(CEditDIBView* view);
    void SetVisible(int on);
    // A new size (0 becomes 1) marks it dirty; Refresh renders.
    void Resize(int width, int height) override;

    CLayer* GetLayer() const { return CLayerContent::layer; }
    SIZE GetSize() const { return SIZE{width, height}; }

protected:
    // Shows or hides the layer by `visible`; true when it is shown.
    bool ShowOrHide();

    CEditDIBView* view = nullptr;
    int width = kTextLayerFirstSize, height = kTextLayerFirstSize;
    int visible = 0;
    bool dirty = true; // the images must be rendered again
};

class CBoxLayer : public CDecorationLayer
{
public:
    // Marks the box dirty when a value changed, then renders.
    void SetSettings(const BoxSettings& settings);
    const BoxSettings& GetSettings() const { return settings; }
    void MarkDirty() { dirty = true; }
    void Refresh() override;

    bool IsDirty() const { return dirty; }
    int GetRenderCount() const { return renders; }

private:
    BoxSettings settings;
    int renders = 0;
};

class CDropShadowLayer : public CDecorationLayer
{
public:
    // A copy of the owner's 8-bit mask (255 full shadow); an empty one is ignored.
    void SetSource(const CDIBPtr& mask);
    void SetBlurAndOpacity(int radius, int opacity);
    void MarkImageDirty() { dirty = true; }
    void Refresh() override;

    bool IsImageDirty() const { return dirty; }
    int GetBlurRadius() const { return blurRadius; }

private:
    CDIBPtr source;
    int blurRadius = 0;
    int opacity = 100;
    bool opacityDirty = true;
};
