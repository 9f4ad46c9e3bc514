// CGeometryCropTool: the crop frame of develop mode. It paints the picture
// itself, fitted into the edit view and never enlarged, shades what lies
// outside the crop, draws a grid (or, while the button is held, the
// rule-of-thirds guides), the frame and eight handles, and lets the user
// draw, resize and move the rectangle. The crop is kept in fractions of the
// picture (NormalizedRect) so that it fits the preview and the full picture
// alike. When the develop geometry leaves only part of the output covered,
// the panel hands over that valid area as a convex polygon and every crop
// stays inside it (Common/imaging/CropRegion.h); a width-to-height ratio can
// be fixed.
//
// Notifications: 17 with the NormalizedRect* when a drag ends, 18 with an
// int* of wheel steps (x 10 with Shift or Ctrl), 19 with the POINT* of a
// double click on the frame. User-interface thread only (the crop preview's
// fade ticks arrive as timer messages on it).
#pragma once

#include "Products/Lumio/edit/view/EditViewTool.h"

#include "Common/foundation/AnimationTimer.h"
#include "Common/imaging/DIB.h"

#include <vector>

// A rectangle in fractions of the picture's width and height.
struct NormalizedRect
{
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;

    bool Differs(const NormalizedRect& other) const
    {
        return left != other.left || top != other.top || right != other.right || bottom != other.bottom;
    }
    // Each side not strictly between 0 and 1 becomes 0 (at most 0) or 1.
    void Clamp();
};

inline constexpr NormalizedRect kIdentityCrop{0.0, 0.0, 1.0, 1.0};

inline constexpr int kGeometryCropEnded = 17;       // NormalizedRect*
inline constexpr int kGeometryCropWheel = 18;       // int*: wheel steps
inline constexpr int kGeometryCropDoubleClick = 19; // POINT*: client point

// Zones of the frame (HitTest): 0 none, 1-4 corners (top-left, top-right,
// bottom-left, bottom-right), 5-8 edges (top, left, right, bottom), 9 inside.
inline constexpr int kGeometryZoneReach = 10;     // zones reach this far either side of the frame
inline constexpr int kGeometryHandleSize = 8;     // the drawn handles' squares
inline constexpr int kGeometryRepaintMargin = 4;  // the frame's repaint reaches this far beyond it
inline constexpr int kGeometryDefaultShade = -30; // outside shading (-50 opaque)
inline constexpr int kGeometryOpaqueShade = -50;
inline constexpr int kGeometryGridSize = 50;      // grid spacing in client pixels
inline constexpr int kGeometryLeastGridSize = 5;
inline constexpr COLORREF kGeometryHandleFill = RGB(255, 200, 0);
inline constexpr UINT kGeometryCropCursor = 27193; // over the picture, away from the frame
inline constexpr double kGeometryFadeSeconds = 0.1;
inline constexpr double kGeometryFadeStep = 1.0 / 60.0;

class CGeometryCropTool : public CEditViewTool
{
public:
    CGeometryCropTool();
    ~CGeometryCropTool() override;
    CGeometryCropTool(const CGeometryCropTool&) = delete;
    CGeometryCropTool& operator=(const CGeometryCropTool&) = delete;

    // ---- edit-view tool slots -------------------------------------------------------------------------
    void SetView(CEditDIBView* newView) override;
    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnLButtonDblClk(UINT flags, int x, int y) override;
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnMouseWheel(UINT flags, short delta, int screenX, int screenY) override;
    int OnPaint() override;
    int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

    // ---- for the develop crop group and the geometry tab --------------------------------------------
    // The picture drawn; the valid area's space becomes its size.
    void SetImage(CDIBPtr picture);
    // The valid area in a width x height space (negative coordinates become
    // 0); `centre` (may be null) is where the automatic fit places the crop.
    // A count of 0 removes it.
    void SetValidArea(const POINT* points, int count, const POINT* centre, int width, int height);
    void SetCropRect(const NormalizedRect* r, BOOL repaint);
    void ResetCrop();
    void RestoreLastCrop();
    // Width / height in pixels; 0 is free.
    void SetAspectRatio(double ratio, BOOL fit, BOOL repaint);
    // The largest crop inside the valid area (or the picture) at the ratio.
    void FitCrop(BOOL repaint);
    void SetCropPreview(BOOL on, BOOL repaint);
    void SetGridVisible(BOOL on);

    // ---- state ------------------------------------------------------------------------------------------
    NormalizedRect GetCropRect() const { return crop; }
    NormalizedRect GetLastCrop() const { return lastCrop; }
    bool IsCropShown() const { return cropShown; }
    bool IsDragging() const { return dragging; }
    int GetActiveHandle() const { return activeHandle; }
    double GetAspectRatio() const { return aspectRatio; }
    double GetOverlayOpacity() const { return overlayOpacity; }
    bool IsGridVisible() const { return gridVisible; }
    bool IsFading() const { return fadeTimer.IsRunning(); }
    SIZE GetAreaSize() const { return SIZE{areaWidth, areaHeight}; }
    // The picture's rectangle in the client area (P) and the crop's (F).
    RECT DisplayRect() const;
    RECT FrameRect() const;
    RECT ZoneRect(int zone) const;
    // 0 without a crop or outside zone 0, else the first of zones 1-9 holding the point.
    int HitTest(int x, int y) const;
    bool HitPicture(int x, int y) const;
    // The crop in valid-area pixels (inclusive sides, 0 … size - 1).
    RECT CropInAreaPixels() const;
    // Changes r to a valid crop (ratio, valid area, the picture); false when
    // nothing was changed.
    bool ConstrainCrop(NormalizedRect* r, const POINT* centre) const;
    // Paints the view into a DC of its client size.
    void PaintInto(HDC dc, const RECT& client);
    // The cursor over the picture away from the frame (resource 27193), made once.
    HCURSOR GetCropCursor();

private:
    POINT ToArea(int x, int y) const;
    void ToNormalized(int x, int y, double* u, double* v) const;
    bool PolygonMode() const { return validArea.size() > 2; }
    void DragTo(int x, int y);
    void UpdateCursor(int x, int y);
    void InvalidateFrame(const RECT& f, bool update);
    void OnFadeStep(double value);
    static void FadeCallback(DWORD key, double value);

    CEditDIBView* view = nullptr;
    double aspectRatio = 0.0;
    std::vector<POINT> validArea; // closed: the first point repeated at the end
    POINT validCentre{0, 0};
    int shadeAmount = kGeometryDefaultShade;
    bool cropPreview = false;
    bool gridVisible = true;
    int gridSize = kGeometryGridSize;
    CDIBPtr image;
    int areaWidth = 0, areaHeight = 0;
    bool dragging = false;
    POINT anchor{0, 0};
    int activeHandle = 0;
    bool buttonDown = false;
    bool cropShown = false;
    NormalizedRect crop = kIdentityCrop;
    NormalizedRect dragStartCrop = kIdentityCrop;
    NormalizedRect lastCrop = kIdentityCrop;
    CAnimationTimer fadeTimer;
    DWORD fadeKey = 0;
    double overlayOpacity = 1.0;
    HCURSOR cropCursor = nullptr;
};
