// DrawingToolSettings: the one record of the painting and selection tools'
// settings the viewer keeps (brush sizes, percentages, colours, text font).
// The edit panels fill it through the viewer; the drawing tools read it at
// every use. Fields are 32-bit words in this order, counted from 1 in the
// comments; the reserved words start at 0.
//
// User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"

#include <string>

struct DrawingToolSettings
{
    int brushSize = 5;        // 1: the brush of tool kinds 5, 16, 19, 22, 23 and 24, in image pixels
    int blendMode = 0;        // 2: the brushes' paste blend mode
    int wandTolerance = 20;   // 3: the magic wand's colour tolerance
    int value4 = 20;          // 4
    int opacity = 100;        // 5: the brushes' paste opacity in percent
    int secondBrushSize = 20; // 6: the brush of tool kind 11
    int percentage7 = 100;    // 7
    int value8 = 0;           // 8
    int wandAllSimilar = 0;   // 9: nonzero: every similar pixel; zero: only the connected region
    int thirdBrushSize = 50;  // 10: the brush of tool kinds 17 and 18
    int value11 = 75;         // 11
    int value12 = 2;          // 12
    int value13 = 1;          // 13
    int value14 = 0;          // 14
    int value15 = 0;          // 15
    COLORREF colour1 = 0xFFFFFF; // 16: white
    COLORREF colour2 = 0xFF0000; // 17: blue (COLORREF is 0x00BBGGRR)
    int value18 = 0;          // 18
    int feather = 15;         // 19: blur radius of the brush edge in pixels, 0 a hard edge
    int value20 = 130;        // 20
    int value21 = 0;          // 21
    int value22 = 0;          // 22
    int reserved23 = 0;       // 23-25: reserved; the magic wand keeps its distance mode in 25
    int reserved24 = 0;
    int wandDistanceMode = 0; // 25: 0 hue, 1 brightness, 2 each of red, green and blue
    std::u16string text;      // 26
    std::u16string faceName;  // 27: the system font's face name
    int fontSize = 0;         // 28: minus the system font's height in points
    int words[4] = {};        // 29-32

    // The defaults above, with the face name and size of the system font
    // (SYSTEM_FONT) at the screen's vertical resolution.
    DrawingToolSettings();
};

// The values the viewer changes right after making its record.
inline constexpr int kViewerBrushSize = 10, kViewerBlendMode = 0, kViewerOpacity = 80, kViewerFeather = 10;
