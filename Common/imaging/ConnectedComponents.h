// Connected-component labelling of a mask: every foreground cell gets the
// label of its component (1, 2, ... in the order the scan meets them, row 0
// first, left to right) and each component its box, size, pixel count and
// centre. The red-eye correction labels its candidate pixels with it.
//
//     CConnectedComponents labels;
//     if (labels.SetMask(cells, width, height) && labels.Label(/*eightConnected=*/TRUE))
//         for (int k = 1; k <= labels.GetComponentCount(); ++k)
//             use(*labels.GetComponent(k));
//
// The grid costs 4 bytes a cell. Labelling joins runs of cells row by row
// (on the heap, without recursion, so a component as large as the grid needs
// no deep call stack) and gives the labels a fill from each component's
// first cell in the scan would give.
#pragma once

#include "Platform/win32/Types.h"

#include <memory>
#include <vector>

class CConnectedComponents
{
public:
    // Cell values of the grid.
    static constexpr INT32 kBackground = 0;
    static constexpr INT32 kUnlabelled = -1;

    struct Component
    {
        INT32 id;         // the label, from 1
        INT32 left;       // smallest column of a member cell
        INT32 right;      // largest column
        INT32 top;        // smallest row
        INT32 bottom;     // largest row
        INT32 width;      // right − left + 1
        INT32 height;     // bottom − top + 1
        INT32 centerX;    // mean column, truncated
        INT32 centerY;    // mean row, truncated
        INT32 pixelCount; // member cells
    };

    CConnectedComponents() = default;
    CConnectedComponents(const CConnectedComponents&) = delete;
    CConnectedComponents& operator=(const CConnectedComponents&) = delete;

    // Clears the object, then makes a grid of width × height cells, −1 where
    // `values` (row-major) is non-zero and 0 elsewhere. 0 for null values, a
    // size that is not positive, or one whose grid does not fit in 32 bits
    // of bytes or in memory (the object then stays empty); else 1.
    int SetMask(const INT32* values, int width, int height);
    // Labels the grid with 4- or 8-connectivity; 0 without a grid, else 1.
    int Label(BOOL eightConnected);
    int GetComponentCount() const { return static_cast<int>(components.size()); }
    // The component of that label (1-based), or null.
    const Component* GetComponent(int label) const;
    // The cell at column x, row y (inside the grid): 0 background, a label,
    // or −1 before labelling; −1 without a grid.
    INT32 GetLabel(int x, int y) const;
    // Frees the components, the pending cells and the grid.
    void Clear();
    // The grid (last row first, "*" unlabelled, "." background, "A" for
    // label 1 ...) and the components, through the debug trace.
    void Dump() const;

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

private:
    std::unique_ptr<INT32[]> m_pBits;
    int width = 0;
    int height = 0;
    std::vector<Component> components;
};
