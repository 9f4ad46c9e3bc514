// The batch wizard's preview tools on its sample picture's view: the crop
// (everything outside the crop rectangle tinted, the rectangle outlined, as
// a layer over the picture), the resize (the view painted with the size
// before and after side by side, their pixel sizes under them) and the text
// overlay (CBatchTextTool, BatchTextTool.h). The wizard's page creates them
// by GUID and feeds them its settings; none handles mouse buttons itself.
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/view/EditViewTool.h"
#include "Products/Lumio/edit/view/LayerModel.h"

#include "Common/imaging/DIB.h"

// The comparison's captions (left: before, right: after).
inline constexpr UINT kTextResizeBefore = 26814;
inline constexpr UINT kTextResizeAfter = 26713;
inline constexpr int kResizeLabelMargin = 16;
inline constexpr int kResizeLanczos = 5; // the after picture's resampling method
inline constexpr int kDarkBackgroundGreen = 100; // labels are white below this green

class CBatchCropTool : public CEditViewTool, public CLayerHandler, public CLayerContent
{
public:
    CBatchCropTool() = default;
    ~CBatchCropTool() override;
    CBatchCropTool(const CBatchCropTool&) = delete;
    CBatchCropTool& operator=(const CBatchCropTool&) = delete;

    void SetView(CEditDIBView* newView) override;
    // The crop rectangle (picture pixels), the tint's opacity (0-255), the
    // outline's and the tint's colours; renders and composes.
    void SetCropParameters(int left, int top, int right, int bottom, int tintOpacity, COLORREF outlineColour,
                           COLORREF tintColour);
    void Refresh() override;
    CLayer* GetLayer() const { return CLayerContent::layer; }
    // What SetCropParameters gave last.
    RECT GetCropRect() const { return cropRect; }
    int GetTintOpacity() const { return tintOpacity; }
    COLORREF GetOutlineColour() const { return outlineColour; }
    COLORREF GetTintColour() const { return tintColour; }

private:
    void Render();

    CEditDIBView* view = nullptr;
    bool attached = false;
    RECT cropRect{0, 0, 0, 0};
    int tintOpacity = 128;
    COLORREF outlineColour = RGB(255, 255, 255);
    COLORREF tintColour = RGB(0, 0, 0);
};

class CBatchResizeTool : public CEditViewTool
{
public:
    void SetView(CEditDIBView* newView) override;
    // The sample (empty: the view's picture), the sizes before and after, the
    // picture's size inside a backdrop of the new size, the backdrop's and the
    // view's colours; repaints.
    void SetResizeParameters(CDIBPtr sample, int sourceWidth, int sourceHeight, int newWidth, int newHeight,
                             int fittedWidth, int fittedHeight, COLORREF backdropColour, COLORREF backgroundColour);
    int OnPaint() override;

    // The comparison drawn into a DC of the client size.
    void PaintInto(HDC dc, const RECT& client);
    // The two boxes of the last painting (client pixels).
    RECT GetBeforeBox() const { return beforeBox; }
    RECT GetAfterBox() const { return afterBox; }
    // The six sizes scaled to the view (at least 1): source, new, fitted.
    SIZE GetScaled(int which) const { return scaled[which]; }

private:
    CDIBPtr sample;
    int sourceWidth = 0, sourceHeight = 0, newWidth = 0, newHeight = 0, fittedWidth = 0, fittedHeight = 0;
    COLORREF backdropColour = RGB(255, 255, 255);
    COLORREF backgroundColour = RGB(0, 0, 0);
    CEditDIBView* view = nullptr;
    COLORREF frameColour = RGB(128, 128, 128);
    int labelMargin = kResizeLabelMargin;
    RECT beforeBox{}, afterBox{};
    SIZE scaled[3]{};
};
