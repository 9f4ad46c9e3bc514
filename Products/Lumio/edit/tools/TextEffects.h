// What the text box, the bubble and the batch text share to decorate text:
// one of the eleven edge effects run over a picture with the panel's two
// amounts, angle and option, and the embossed look (a blurred mask lit from
// an angle and added to the picture as a relief). Any thread.
#pragma once

#include "Common/imaging/DIB.h"

#include <string>

// The edge effects by number.
enum TextEdgeEffect : int
{
    kEdgeDauber = 0,
    kEdgeScatteredTiles = 1,
    kEdgeGaussianBlur = 2,
    kEdgeSpread = 3,
    kEdgeFurryEdges = 4,
    kEdgeRipple = 5,
    kEdgeShift = 6,
    kEdgeSwirl = 7,
    kEdgeBlinds = 8,
    kEdgePixelate = 9,
    kEdgeWeave = 10,
};
inline constexpr int kEdgeEffectCount = 11;

// The effect's output for a 24-bit picture: the amounts `a` and `b`, the
// panel's angle in degrees (the directional effects turn it into their own
// direction), the option (pixelate's square cells; furry edges: 0 keeps the
// picture's ground) and the fur's colour. Empty for an effect number outside
// 0-10 or a failed filter.
CDIBPtr RunTextEdgeEffect(const CDIBPtr& picture, int effect, int a, int b, int angle, int option, COLORREF colour);

// The light's angle as the emboss takes it: 180 - a below 180, 540 - a
// from 180 below 360, other values as they are.
int EmbossLightAngle(int angle);

// The relief (an 8-bit grey mask, blurred by the caller) lit from `angle`
// with the emboss's elevation and depth, added to the picture's channels as
// grey - 98 (IP_ApplyRelief). False, the picture unchanged, when a step fails.
bool EmbossWithRelief(const CDIBPtr& picture, const CDIBPtr& relief, int angle, int elevation, int depth);

// The mask blurred by the radius (an 8-bit grey copy for radius 0); empty on failure.
CDIBPtr BlurredMask(const CDIBPtr& mask, int radius);

// A font as the text tools give it.
struct TextFont
{
    std::u16string faceName;
    int tenthsOfPoint = 200;
    int bold = 0, italic = 0, underline = 0;
    BYTE charSet = 0;
};

// The text drawn antialiased in `colour` on black into a new 24-bit picture
// of w x h, with DrawText's `flags` over the whole picture; empty for an
// empty size.
CDIBPtr DrawTextPicture(int w, int h, const std::u16string& text, const TextFont& font, COLORREF colour, UINT flags);
// The font selected into a DC by DrawTextPicture (the caller deletes it).
HFONT CreateTextFont(const TextFont& font);
