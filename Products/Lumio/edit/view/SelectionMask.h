// A selection of a picture: an 8-bit mask of the picture's size (255 selected,
// 0 not), the runs of selected pixels its animated outline is drawn from, and
// the points of a freehand outline being drawn. The layer view owns the
// current one and edits copies of it with its gestures; the viewer and the
// edit engine create, replace, invert, offset and test selections.
//
// Gestures combine with the selection in three ways (SelectionMode): replace,
// add, subtract; a gesture on an empty selection always replaces.
// Image coordinates: origin top-left, y downwards; rectangles exclude their
// right and bottom edges. User-interface thread only.
//
//     CSelectionMask sel(640, 480);
//     sel.SelectShape(10, 10, 20, 20, kSelectReplace, kShapeRectangle); // 10 x 10 pixels
//     sel.Offset(-5, 0);                                                 // moved left
#pragma once

#include "Common/imaging/DIB.h"

#include <vector>

enum SelectionMode : int
{
    kSelectReplace = 0,
    kSelectAdd = 1,
    kSelectSubtract = 2,
};

enum SelectionShape : int
{
    kShapeRectangle = 1,
    kShapeEllipse = 2,
};

// The outline threshold the operations rebuild with.
inline constexpr int kOutlineThreshold = 50;

class CSelectionMask
{
public:
    // An all-clear mask of the size (named "Selection Mask").
    CSelectionMask(int width, int height);
    // A mask at the image's size holding its pixels (an 8-bit mask), outlined.
    explicit CSelectionMask(const CDIBPtr& image);
    // The other's mask, runs and bounds; the outline animation starts afresh
    // and freehand points are not copied.
    CSelectionMask(const CSelectionMask& other);
    CSelectionMask& operator=(const CSelectionMask&) = delete;
    ~CSelectionMask();

    bool IsEmpty() const { return hRuns.empty() && vRuns.empty(); }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    CDIBPtr GetMask() const { return mask; }
    // A new picture of the mask's size, depth and palette with its pixels,
    // rows in reverse order when `flipRows` is set; FALSE without a mask.
    BOOL GetMaskCopy(CDIBPtr& out, BOOL flipRows) const;
    // Inside the mask and not 0.
    bool Contains(int x, int y) const;
    // The selection's bounds; empty when unset or without runs.
    RECT GetBounds() const;
    int GetMode() const { return mode; }

    // No points or runs, bounds unset, every pixel 0.
    void Clear();
    // Starts a freehand outline with the combination.
    void Begin(int mode);
    void AddPoint(int x, int y);
    // Fills the freehand polygon into the mask by the combination (alternate
    // filling: a part enclosed twice stays out).
    void ClosePolygon();
    // A rectangle or ellipse into the mask by the combination.
    void SelectShape(int left, int top, int right, int bottom, int mode, int shape);
    // The magic wand: the region the wand filter finds around (x, y) of the
    // picture (24-bit) for the reference colour (blue, green, red), the
    // tolerance, the distance mode (0 hue, 1 luminance, 2 channels) and
    // whether only the part connected to the click counts, combined by the
    // mode. A click outside the picture does nothing.
    void MagicWand(const CDIBPtr& picture, int x, int y, const BYTE colour[3], int tolerance, int mode,
                   int distanceMode, int contiguous);
    // Every value v becomes 255 - v; bounds the whole mask.
    void Invert();
    // Moves the selection: pixels shifted out are lost, the uncovered part is
    // cleared, and the outline is built again from the moved mask.
    void Offset(int dx, int dy);
    // Recomputes runs and bounds from the mask: runs of values above the
    // threshold (a second pass at 0 when either kind found none).
    void BuildOutline(int threshold);
    // Draws a share of the animated outline (at most 300 runs of each kind)
    // onto the DC at the zoom num / den, displaced by the offset.
    void DrawAnts(HDC dc, int num, int den, int offsetX, int offsetY);
    // The last DrawAnts started a new cycle (and advanced the dash phase).
    bool IsAntsCycleDone() const { return antsCycleDone; }
    int GetAntsPhase() const { return antsPhase; }
    // Frees the arrays and releases the mask.
    void Free();

    const std::vector<RECT>& GetHRuns() const { return hRuns; }
    const std::vector<RECT>& GetVRuns() const { return vRuns; }
    const std::vector<POINT>& GetPoints() const { return points; }
    // The mask value at (x, y) from the top (0 outside).
    BYTE ValueAt(int x, int y) const;

    static constexpr COLORREF kAntsColourA = 0x000000;
    static constexpr COLORREF kAntsColourB = 0xFFFFFF;

private:
    void Allocate();
    void UnsetBounds();
    // Draws into a DIB-section copy of the mask and reads the pixels back.
    template <class Draw> void DrawWithGdi(Draw draw);
    BYTE* Row(int y) const;

    int mode = kSelectReplace;
    int width = 0, height = 0;
    std::vector<POINT> points;
    std::vector<RECT> vRuns; // (x, top, x, bottom), bottom exclusive
    std::vector<RECT> hRuns; // (left, y, right, y), right exclusive
    CDIBPtr mask;
    RECT bounds{0xFFFF, 0xFFFF, 0, 0};
    COLORREF antsColourA = kAntsColourA, antsColourB = kAntsColourB;
    size_t hIndex = 0, vIndex = 0;
    int antsPhase = 0;
    int antsStep = 0;
    bool antsCycleDone = true;
};
