// CCropTool: the crop frame of edit mode and of the batch crop options. It
// paints the picture into the edit view itself, shades what lies outside the
// crop rectangle, draws rule-of-thirds guides, the frame and eight handles,
// and lets the user draw a new rectangle, resize it by a handle (a handle
// dragged past the opposite edge becomes the mirrored one) or move it,
// optionally at a fixed height-to-width ratio; the rectangle stays inside
// the picture and the view scrolls when the pointer nears its edge.
//
// Notifications: 2 with the RECT* (image coordinates) when a rectangle is
// begun and after every drag step that changed it; 3 on a double click
// inside it (apply). User-interface thread only.
#pragma once

#include "Products/Lumio/edit/view/EditViewTool.h"

#include "Common/imaging/DIB.h"

inline constexpr int kCropChanged = 2;
inline constexpr int kCropApply = 3;

// The zones of the frame (HitTest): 1-4 corners (top-left, top-right,
// bottom-left, bottom-right), 5-8 edges (top, left, right, bottom), 9 inside.
enum CropZone : int
{
    kCropNone = 0,
    kCropTopLeft = 1,
    kCropTopRight = 2,
    kCropBottomLeft = 3,
    kCropBottomRight = 4,
    kCropTop = 5,
    kCropLeft = 6,
    kCropRight = 7,
    kCropBottom = 8,
    kCropInside = 9,
};

inline constexpr RECT kDefaultCropRect{300, 300, 600, 600};
inline constexpr int kCropZoneReach = 10;   // zones reach this far either side of the frame
inline constexpr int kCropAutoScrollMargin = 30;
inline constexpr int kCropInvalidateMargin = 4;
inline constexpr int kCropDefaultShade = -30; // 0 none, -50 opaque
inline constexpr int kCropOpaqueShade = -50;
inline constexpr int kCropHandleHalf = 4;
inline constexpr COLORREF kCropHandleFill = RGB(255, 200, 0);

class CCropTool : public CEditViewTool
{
public:
    CCropTool() = default;
    ~CCropTool() override;

    // ---- edit-view tool slots -------------------------------------------------------------------------
    void SetView(CEditDIBView* newView) override;
    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnLButtonDblClk(UINT flags, int x, int y) override;
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnPaint() override;
    int OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

    // ---- for the crop panel -----------------------------------------------------------------------------
    RECT GetCropRect() const { return cropRect; }
    POINT GetCropOrigin() const { return POINT{cropRect.left, cropRect.top}; }
    SIZE GetCropSize() const { return SIZE{cropRect.right - cropRect.left, cropRect.bottom - cropRect.top}; }
    // Clamped to the picture; no notification.
    void SetCropRect(int left, int top, int right, int bottom);
    bool IsOutsidePicture(int left, int top, int right, int bottom) const;
    void SetRatio(double newRatio) { ratio = newRatio; }
    double GetRatio() const { return ratio; }
    // The rectangle at that size around its centre; FALSE (no change) when
    // the size does not fit into the picture.
    BOOL ResizeAroundCentre(int width, int height);
    // The ratio applied (to the whole picture first with fromWholePicture);
    // the ratio kept only with keepRatio. The rectangle's new size.
    SIZE ApplyRatio(double newRatio, BOOL fromWholePicture, BOOL keepRatio);
    void SetShadeAmount(int amount);
    int GetShadeAmount() const { return shadeAmount; }

    // ---- state --------------------------------------------------------------------------------------------
    int GetActiveHandle() const { return activeHandle; }
    bool IsDragging() const { return dragging; }
    RECT GetLimitRect() const { return limitRect; }
    CDIBPtr GetImage() const { return image; }
    CDIBPtr GetScaledImage() const { return scaledImage; }
    // 0 outside zone 0, else the first of zones 1-9 holding the client point.
    int HitTest(int x, int y) const;
    RECT ZoneRect(int zone) const;
    // The client rectangle the pointer stays in while the handle is dragged
    // from the press point.
    RECT HandleLimits(int x, int y, int handle) const;
    // The rectangle made to the ratio by moving the handle's edges.
    RECT AdjustToRatio(RECT r, int handle) const;
    // Paints the view into a DC of its client size.
    void PaintInto(HDC dc, const RECT& client);

private:
    RECT PictureClientRect() const;
    RECT FrameClientRect() const;
    RECT DefaultRect() const;
    SIZE PictureSize() const;
    void StartHandleDrag(int x, int y);
    void DragStep(int x, int y);
    void InvalidateFrames(const RECT& oldRect, const RECT& newRect);
    RECT Cut(RECT r) const;

    CEditDIBView* view = nullptr;
    CDIBPtr image;
    CDIBPtr scaledImage;
    RECT cropRect = kDefaultCropRect;
    RECT limitRect{0, 0, 0, 0};
    int activeHandle = kCropNone;
    double ratio = 0.0;
    int shadeAmount = kCropDefaultShade;
    int lastX = 0, lastY = 0;
    bool dragging = false;
};
