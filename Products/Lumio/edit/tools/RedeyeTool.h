// CRedeyeTool: the eye mark the red-eye panels correct. The mark is a layer
// of the edit view (invisible: the layer controller's frame and handles are
// what shows); the user moves or resizes it, drags a new mark open on the
// picture, or clicks an eye, and the tool fits the mark to the red pupil
// found around the click (IP_RedeyeRectFromPoint). Every click or drag that
// is not on the mark asks the engine to apply the open panel's correction.
//
// The view's engine drops and builds its layer stack when the tool is
// attached, and drops it when the tool goes. User-interface thread only.
#pragma once

#include "Products/Lumio/edit/view/EditViewTool.h"
#include "Products/Lumio/edit/view/LayerModel.h"

inline constexpr int kRedeyeMarkMargin = 8; // client pixels around the mark that count as on it
inline constexpr int kRedeyeDragStart = 4;  // client pixels before a press opens a new mark
inline constexpr POINT kNoPress{-1, -1};

class CRedeyeTool : public CEditViewTool, public CLayerHandler, public CLayerContent
{
public:
    CRedeyeTool() = default;
    ~CRedeyeTool() override;

    // ---- edit-view tool slots ----
    void SetView(CEditDIBView* newView) override;
    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

    // ---- the mark layer's handler and content ----
    void OnMoveStart(const RECT* rect) override;
    void OnMoveEnd(const RECT* rect) override;
    void OnResizeStart(const RECT* rect) override;
    void OnResizeEnd(const RECT* rect) override;
    void Resize(int width, int height) override;
    void Refresh() override;

    // ---- for the panels ----
    RECT GetMarkRect() const;
    void SetAmount(int amount);
    void SetColourIndex(int index);
    void SetCustomColour(COLORREF colour);
    void SetShowOutline(BOOL on);
    void SetAutoDetect(bool on) { autoDetect = on; }
    bool IsPressing() const { return pressing; }
    CLayer* GetMarkLayer() const { return layer; }
    // Puts the mark on a rectangle (image pixels), each edge outside the
    // visible part of the picture brought to that part's edge.
    void PlaceMark(RECT r);

private:
    // The mark layer: the one this tool is the content of.
    using CLayerContent::layer;
    void RebuildMark();
    void Recompose();

    POINT pressImage = kNoPress;
    POINT pressClient = kNoPress;
    CEditDIBView* view = nullptr;
    int markWidth = 100, markHeight = 100;
    bool pressing = false;
    bool autoDetect = true;
};
