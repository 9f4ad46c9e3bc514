// The edit panels' colour set and its brush setters.

#include "Common/ui/PanelColorSet.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/SystemMetrics.h"

namespace
{
// The slot behind each brush.
constexpr int kBrushSlot[PanelColorSet::kBrushes] = {0, 1, 3, 4, 11, 13};

void SetBrushColor(int brush, COLORREF color)
{
    PanelColorSet& set = GetPanelColorSet();
    COLORREF& slot = set.colors[kBrushSlot[brush]];
    if (slot == color)
        return;
    slot = color;
    if (set.brushes[brush])
        DeleteObject(set.brushes[brush]);
    set.brushes[brush] = CreateSolidBrush(color);
    ++set.changeCount;
}
} // namespace

PanelColorSet::PanelColorSet()
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    for (COLORREF& c : colors)
        c = face;
    colors[1] = BlendColor(face, text, 0.9);
    colors[3] = BlendColor(face, text, 0.8);
    colors[4] = BlendColor(face, text, 0.7);
    for (int b = 0; b < kBrushes; ++b)
        brushes[b] = CreateSolidBrush(colors[kBrushSlot[b]]);
}

PanelColorSet::~PanelColorSet()
{
    for (HBRUSH b : brushes)
        if (b)
            DeleteObject(b);
}

PanelColorSet& GetPanelColorSet()
{
    static PanelColorSet set;
    return set;
}

void SetPanelBrushColor1(COLORREF color) { SetBrushColor(0, color); }
void SetPanelBrushColor2(COLORREF color) { SetBrushColor(1, color); }
void SetPanelBrushColor3(COLORREF color) { SetBrushColor(2, color); }
void SetPanelBrushColor4(COLORREF color) { SetBrushColor(3, color); }
void SetPanelBrushColor5(COLORREF color) { SetBrushColor(4, color); }
void SetPanelBrushColor6(COLORREF color) { SetBrushColor(5, color); }
