// The edit-mode colour set (EditColors): one record for the process, built
// from the system colours and overwritten by the colour scheme (ColorScheme.h)
// whenever a scheme is selected. Edit and develop windows read its colours and
// brushes each time they paint and compare the change count to see whether to
// rebuild their own. User-interface thread only.
//
// Colour N of the design is colors[N - 1]:
//   1 panel background (brush 1)     2 shade 40 (brush 2)   3 selected tab fill
//   4 shade 70 (brush 3)             5 shade 30 (brush 4)   6 shadow / lines
//   7 text                           8 hot light            11 face
//   12 desktop (brush 5)             13 desktop text        14 face (brush 6)
//   15 the dark-scheme flag          16-29 the zoom bars' and lists' colours
#pragma once

#include "Platform/windows/Gdi.h"

struct PanelColorSet
{
    static constexpr int kBrushes = 6;
    static constexpr int kSlots = 29;
    // Before any scheme: colour 2 is BlendColor(face, text, 0.4), 4 and 5
    // take 0.7 and 0.3, 3, 9, 10, 15 and 26-29 are 0, 16-25 fixed greys and
    // "all bits set" (see the table in PanelColorSet.cpp).
    PanelColorSet();
    ~PanelColorSet();
    PanelColorSet(const PanelColorSet&) = delete;
    PanelColorSet& operator=(const PanelColorSet&) = delete;

    // A different value is stored, its brush made anew and the change count
    // raised; the value it already has changes nothing (same brush, same count).
    void SetPanelBackground(COLORREF color); // colour 1
    void SetShade40(COLORREF color);         // colour 2
    void SetShade70(COLORREF color);         // colour 4
    void SetShade30(COLORREF color);         // colour 5
    void SetDesktop(COLORREF color);         // colour 12
    void SetFace(COLORREF color);            // colour 14

    // Colour N (1-29) and the brush of brushed colour N (1, 2, 4, 5, 12, 14;
    // null for another).
    COLORREF Color(int n) const { return colors[n - 1]; }
    HBRUSH BrushOf(int n) const;

    int changeCount = 0;
    // Brush k + 1 is a solid brush of colour 1, 2, 4, 5, 12 and 14 respectively.
    HBRUSH brushes[kBrushes] = {};
    COLORREF colors[kSlots] = {};

private:
    void SetBrushed(int brush, COLORREF color);
};

// The name the edit-mode windows know it by.
using EditColors = PanelColorSet;

// The one colour set of the process.
PanelColorSet& GetPanelColorSet();
inline EditColors& GetEditColors() { return GetPanelColorSet(); }
