// The edit-mode colour set and its brush setters.

#include "Common/ui/PanelColorSet.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/SystemMetrics.h"

namespace
{
// The colour (slot) behind each brush: colours 1, 2, 4, 5, 12 and 14.
constexpr int kBrushSlot[PanelColorSet::kBrushes] = {0, 1, 3, 4, 11, 13};
constexpr COLORREF kAllBits = 0xFFFFFFFFu;
} // namespace

// Copies the colours first and only then creates the brushes, because each brush is built from the
// slot that kBrushSlot gives it.
PanelColorSet::PanelColorSet()
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    // The numbers at the side count from one while the array counts from zero: the entry marked 12
    // sits at index 11, which is where brush 4 finds its colour.
    const COLORREF defaults[kSlots] = {
        face,                         // 1 panel background
        BlendColor(face, text, 0.4),  // 2
        0,                            // 3
        BlendColor(face, text, 0.7),  // 4
        BlendColor(face, text, 0.3),  // 5
        GetSysColor(COLOR_BTNSHADOW), // 6
        text,                         // 7 text
        GetSysColor(COLOR_HOTLIGHT),  // 8
        0,                            // 9
        0,                            // 10
        face,                         // 11
        GetSysColor(COLOR_BACKGROUND), // 12
        text,                         // 13
        face,                         // 14
        0,                            // 15 the dark-scheme flag
        RGB(34, 34, 34),              // 16
        RGB(128, 128, 128),           // 17
        kAllBits,                     // 18
        RGB(110, 110, 110),           // 19
        kAllBits,                     // 20
        kAllBits,                     // 21
        RGB(128, 128, 128),           // 22
        RGB(172, 172, 172),           // 23
        RGB(172, 172, 172),           // 24
        RGB(255, 255, 255),           // 25
        0, 0, 0, 0,                   // 26-29
    };
    for (int i = 0; i < kSlots; ++i)
        colors[i] = defaults[i];
    for (int b = 0; b < kBrushes; ++b)
        brushes[b] = CreateSolidBrush(colors[kBrushSlot[b]]);
}

PanelColorSet::~PanelColorSet()
{
    for (int b = kBrushes - 1; b >= 0; --b)
        if (brushes[b])
            DeleteObject(brushes[b]);
}

// Keeps a slot, its brush and changeCount in step. The brush index isn't checked, so it must lie
// between 0 and kBrushes - 1.
void PanelColorSet::SetBrushed(int brush, COLORREF color)
{
    COLORREF& slot = colors[kBrushSlot[brush]];
    // An unchanged colour keeps the existing brush handle and leaves changeCount alone.
    if (slot == color)
        return;
    slot = color;
    // The old brush is destroyed here, so a handle fetched earlier through BrushOf must be fetched
    // again after a change.
    if (brushes[brush])
        DeleteObject(brushes[brush]);
    brushes[brush] = CreateSolidBrush(color);
    ++changeCount;
}

// These setters pass a brush index, not a colour number: SetDesktop passes 4, kBrushSlot[4] is 11,
// and so colour 12 changes.
void PanelColorSet::SetPanelBackground(COLORREF color) { SetBrushed(0, color); }
void PanelColorSet::SetShade40(COLORREF color) { SetBrushed(1, color); }
void PanelColorSet::SetShade70(COLORREF color) { SetBrushed(2, color); }
void PanelColorSet::SetShade30(COLORREF color) { SetBrushed(3, color); }
void PanelColorSet::SetDesktop(COLORREF color) { SetBrushed(4, color); }
void PanelColorSet::SetFace(COLORREF color) { SetBrushed(5, color); }

// Takes a colour number counted from one. BrushOf(12) looks for slot 11 and returns brush 4;
// BrushOf(3) finds no entry for slot 2 and returns null. The set still owns the brush, so callers
// must not delete it.
HBRUSH PanelColorSet::BrushOf(int n) const
{
    for (int b = 0; b < kBrushes; ++b)
        if (kBrushSlot[b] == n - 1)
            return brushes[b];
    return nullptr;
}

// The set is built on the first call, which is when the system colours are read; later calls
// return the same object.
PanelColorSet& GetPanelColorSet()
{
    static PanelColorSet set;
    return set;
}
