// The colour set of the edit panels: one instance for the process, built from
// the system colours and overwritten by the colour scheme (ColorScheme.h)
// whenever a scheme is selected. Panels read its slots and brushes when they
// paint and compare the change count to see whether to rebuild their own.
// User-interface thread only.
#pragma once

#include "Platform/windows/Gdi.h"

struct PanelColorSet
{
    static constexpr int kBrushes = 6;
    static constexpr int kSlots = 29;
    PanelColorSet();
    ~PanelColorSet();
    PanelColorSet(const PanelColorSet&) = delete;
    PanelColorSet& operator=(const PanelColorSet&) = delete;

    int changeCount = 0;
    // Brush k + 1 is a solid brush of slot 0, 1, 3, 4, 11 and 13 respectively.
    HBRUSH brushes[kBrushes] = {};
    COLORREF colors[kSlots] = {};
};

// The one colour set of the process.
PanelColorSet& GetPanelColorSet();

// Slot 0, 1, 3, 4, 11 or 13: a different colour is stored, its brush made
// anew and the change count raised; the same colour changes nothing.
void SetPanelBrushColor1(COLORREF color);
void SetPanelBrushColor2(COLORREF color);
void SetPanelBrushColor3(COLORREF color);
void SetPanelBrushColor4(COLORREF color);
void SetPanelBrushColor5(COLORREF color);
void SetPanelBrushColor6(COLORREF color);
