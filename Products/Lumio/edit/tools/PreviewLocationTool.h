// CSetPreviewLocationTool: which part of the full-size picture a small 1:1
// detail preview shows. The edit view shows the (reduced) picture; the tool
// outlines on it the area of the full picture the preview covers and moves
// that area to where the user clicks or drags, reporting the new centre
// (notification 20: two doubles, the centre as fractions of the full
// picture, after the area was kept inside it).
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/view/EditViewTool.h"

inline constexpr int kPreviewCentreSet = 20;
inline constexpr SIZE kDefaultPreviewSize{200, 200};
inline constexpr int kPreviewOutlineMargin = 2;

class CSetPreviewLocationTool : public CEditViewTool
{
public:
    CSetPreviewLocationTool() = default;
    ~CSetPreviewLocationTool() override;

    void SetPreviewSize(int width, int height);
    void ResetCentre() { centreU = centreV = 0.5; }
    // The centre as fractions; the area is kept inside the picture and the
    // centre rewritten from it; notification 20.
    void SetCentre(double u, double v);
    // The centre at a point of the full picture.
    void SetCentreAt(int x, int y);
    double GetCentreU() const { return centreU; }
    double GetCentreV() const { return centreV; }
    // The previewed area in full-picture pixels (the centre clamped to it);
    // empty without a picture in the view.
    RECT GetPreviewRect();
    RECT GetOutlineClientRect();

    void SetView(CEditDIBView* newView) override { view = newView; }
    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    int OnPaint() override;
    // The outline over whatever is drawn in the DC.
    void DrawOutline(HDC dc);
    bool IsDragging() const { return dragging; }

    int fullWidth = 0, fullHeight = 0; // written by the owner

private:
    POINT ClientToFull(POINT client) const;
    RECT FullToClient(const RECT& full) const;
    bool OnPicture(int x, int y) const;

    bool dragging = false;
    CEditDIBView* view = nullptr;
    int previewWidth = kDefaultPreviewSize.cx, previewHeight = kDefaultPreviewSize.cy;
    double centreU = 0.5, centreV = 0.5;
};
