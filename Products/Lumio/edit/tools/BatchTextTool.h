// The batch text overlay's preview on the wizard's sample view:
// TextOverlaySettings (what the operation's page hands over: where the text
// goes, its box with border, fill, shadow, bevel and edge effect, the text
// with its font, opacity, blend mode and shadow, the box's margins),
// CBatchTextRenderer (the text's picture and 8-bit mask at the rectangle's
// size) and CBatchTextTool, the text as a movable, resizable layer with the
// box, the box's shadow and the text's shadow under it (TextLayers.h) moving
// with it. Notification 0 with eight ints (the layer's new rectangle, then
// the one it had when the gesture began) once a move or resize ends.
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/tools/TextEffects.h"
#include "Products/Lumio/edit/tools/TextLayers.h"
#include "Products/Lumio/edit/view/EditViewTool.h"
#include "Products/Lumio/edit/view/LayerModel.h"

#include <memory>
#include <string>

struct TextOverlayShadow
{
    int on = 0;
    int offsetX = 4, offsetY = 4; // right and down
    int opacity = 50;             // percent
    int blur = 4;                 // pixels
    bool operator==(const TextOverlayShadow& o) const = default;
};

struct TextOverlaySettings
{
    RECT rect{0, 0, 200, 60}; // where the text goes, picture pixels
    // The box.
    int boxFill = 0, boxBorder = 0;
    int boxFillOpacity = 75, boxBorderOpacity = 100;
    int boxBlendMode = 0;
    COLORREF boxFillColour = RGB(64, 0, 128), boxBorderColour = RGB(0, 0, 0);
    int boxBorderWidth = 1;
    TextOverlayShadow boxShadow;
    struct
    {
        int on = 0, angle = 315, depth = 20, amount = 4, softness = 10;
    } bevel;
    struct
    {
        int on = 0, kind = 10, param1 = 27, param2 = 99, angle = 0, param3 = 0;
    } edge;
    // The text.
    std::u16string text;
    TextFont font;
    COLORREF textColour = RGB(255, 255, 255);
    UINT alignment = 1; // DT_CENTER
    int textOpacity = 100;
    int textBlendMode = 0;
    TextOverlayShadow textShadow;
    int boxMarginX = 10, boxMarginY = 10;

    // The box part: the rectangle, the eight box values, its shadow, bevel and edge.
    bool SameBox(const TextOverlaySettings& o) const;
    bool SameText(const TextOverlaySettings& o) const { return text == o.text; }
    bool SameTextSettings(const TextOverlaySettings& o) const;
    bool SameTextShadow(const TextOverlaySettings& o) const { return textShadow == o.textShadow; }
    // The text, its font and settings, opacity, blend mode and shadow taken from `o`.
    void CopyTextPart(const TextOverlaySettings& o);
};

class CBatchTextRenderer
{
public:
    // The text's 8-bit mask (white text) or its 24-bit picture at the
    // settings' rectangle's size; `draft` is accepted for the wizard's fast
    // previews and draws the same.
    CDIBPtr Render(const TextOverlaySettings& settings, BOOL mask, BOOL draft);
};

inline constexpr int kBatchTextMoved = 0;    // int[8]
inline constexpr int kBatchTextNear = 5;     // the pointer counts as near the text this far out
inline constexpr int kBatchTextPad = 8;      // repainted around the old rectangle

class CBatchTextTool : public CEditViewTool, public CLayerHandler, public CLayerContent
{
public:
    CBatchTextTool() = default;
    ~CBatchTextTool() override;
    CBatchTextTool(const CBatchTextTool&) = delete;
    CBatchTextTool& operator=(const CBatchTextTool&) = delete;

    void SetView(CEditDIBView* newView) override;
    int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void Resize(int width, int height) override;
    void Refresh() override;
    void OnMoveStart(const RECT* rect) override;
    void OnMoving(const RECT* rect) override;
    void OnMoveEnd(const RECT* rect) override;
    void OnResizeStart(const RECT* rect) override;
    void OnResizing(const RECT* rect) override;
    void OnResizeEnd(const RECT* rect) override;

    // Takes the record over and places the text by it.
    void SetSettings(TextOverlaySettings* settings);
    RECT GetTextRect() const;
    CLayer* GetTextLayer() const { return textLayer; }
    CBoxLayer* GetBox() const { return box.get(); }
    CDropShadowLayer* GetBoxShadow() const { return boxShadow.get(); }
    CDropShadowLayer* GetTextShadow() const { return textShadow.get(); }

private:
    void Update(bool placeFromSettings, bool draft = false);
    // The box and the two shadows placed by the text layer.
    void PlaceDecorations();
    void ShowFrame(bool show, bool handles);

    CEditDIBView* view = nullptr;
    bool attached = false;
    CLayer* textLayer = nullptr;
    std::unique_ptr<CDropShadowLayer> boxShadow, textShadow;
    std::unique_ptr<CBoxLayer> box;
    std::unique_ptr<TextOverlaySettings> settings;
    TextOverlaySettings previous;
    bool rendered = false;
    CBatchTextRenderer renderer;
    int width = kTextLayerFirstSize, height = kTextLayerFirstSize;
    bool resizing = false;
    RECT savedRect{0, 0, 0, 0};
    HCURSOR moveCursor = nullptr;
    bool frameShown = false, frameHandles = false, pointerNearText = false;
};
