// The edge effects' settings and the embossed look of text decorations.
#include "Products/Lumio/edit/tools/TextEffects.h"

#include "Common/imaging/ArtisticFilters.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Emboss.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/FurryEdges.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Relief.h"
#include "Common/imaging/SwirlRipple.h"

#include "Products/Lumio/edit/view/LayerModel.h"

#include "Platform/windows/Gdi.h"

#include <algorithm>
#include <cstring>

namespace
{
// Degrees brought into 0 … 359.
int Turned(int degrees) { return ((degrees % 360) + 360) % 360; }

// The furry edges' edge detector.
constexpr int kFurKernelPreset = 3;
constexpr int kFurThreshold = 40;
constexpr int kFurVariance = 20;
// A fixed seed makes the random parts of an effect come out alike each time the same settings are
// used.
constexpr int kEffectSeed = 1;
constexpr int kTileAndShiftSeed = 10;
constexpr int kSwirlRadius = 600;
constexpr int kSwirlPower = 6;
constexpr int kCentre = 500; // thousandths: the middle
} // namespace

// What a and b mean depends on the effect: stroke length and density for the dauber, cell width
// and height for pixelate. The angle matters only to furry edges, shift and blinds, the option
// only to furry edges and pixelate, and the colour only to furry edges. A missing picture, a
// failed conversion or an unknown effect gives a null image.
CDIBPtr RunTextEdgeEffect(const CDIBPtr& picture, int effect, int a, int b, int angle, int option, COLORREF colour)
{
    if (picture.IsNull())
        return CDIBPtr();
    // The effects are run on 24-bit input; a picture already in that depth is passed on without
    // conversion.
    CDIBPtr input = picture->GetBitCount() == 24 ? picture : IP_ConvertDIB(picture, PF_RGB24, nullptr, nullptr, nullptr, 0);
    if (input.IsNull())
        return CDIBPtr();
    switch (effect)
    {
    case kEdgeDauber: {
        CDauberParams p;
        p.strokeLength = a, p.density = b, p.startFromPicture = 1, p.backgroundColour = 0, p.seed = kEffectSeed;
        return CDauber().Run(input, p);
    }
    case kEdgeScatteredTiles: {
        CScatteredTilesParams p;
        p.tileWidth = a, p.tileHeight = a, p.squareTiles = 1, p.scatter = b, p.gapColour = 0,
        p.seed = kTileAndShiftSeed;
        return CScatteredTiles().Run(input, p);
    }
    case kEdgeGaussianBlur: {
        CGaussianBlurParams p;
        p.radius = a;
        return CGaussianBlur().Run(input, p);
    }
    case kEdgeSpread: {
        CSpreadParams p;
        p.horizontalSpread = a, p.verticalSpread = a, p.seed = 1;
        return CSpread().Run(input, p);
    }
    case kEdgeFurryEdges: {
        CFurryEdgesParams p;
        p.frequency = a, p.threshold = kFurThreshold, p.furLength = b;
        IP_SetKernelPreset(&p.kernel, kFurKernelPreset);
        p.useOriginalFurColour = 0, p.furColour = static_cast<int>(colour);
        // Option 0 keeps the picture's own background, and any other value uses the fixed colour
        // on the same line.
        p.useOriginalBackground = option == 0 ? 1 : 0, p.backgroundColour = 0;
        // An angle of 30 becomes -60 and is brought round to 300.
        p.furAngle = Turned(angle - 90), p.variance = kFurVariance, p.randomSeed = kEffectSeed;
        return CFurryEdges().Run(input, p);
    }
    case kEdgeRipple: {
        CRippleParams p;
        p.centerX = kCentre, p.centerY = kCentre, p.amplitude = a, p.wavelength = b, p.shading = 1, p.moveX = 1,
        p.moveY = 1, p.keepInside = 0, p.outsideColour = 0;
        return CRipple().Run(input, p);
    }
    case kEdgeShift: {
        CShiftParams p;
        // An angle of 90 becomes -90 and is brought round to 270; the blinds below turn theirs the
        // same way.
        p.angle = Turned(angle - 180), p.shiftAmount = a, p.bandWidth = b, p.keepOwnColour = 1, p.fillColour = 0,
        p.seed = kTileAndShiftSeed;
        return CShift().Run(input, p);
    }
    case kEdgeSwirl: {
        CSwirlParams p;
        p.centerX = kCentre, p.centerY = kCentre, p.radius = kSwirlRadius, p.twist = a, p.power = kSwirlPower,
        p.moveX = 1, p.moveY = 1, p.keepInside = 0, p.outsideColour = 0;
        return CSwirl().Run(input, p);
    }
    case kEdgeBlinds: {
        CBlindsParams p;
        p.angle = Turned(angle - 180), p.slatWidth = a, p.opacity = b, p.colour = 0;
        return CBlinds().Run(input, p);
    }
    case kEdgePixelate: {
        CPixelateParams p;
        // Here the option goes through as it is and chooses square cells, unlike its part in the
        // furry edges.
        p.cellWidth = a, p.cellHeight = b, p.squareCells = option;
        return CPixelate().Run(input, p);
    }
    case kEdgeWeave: {
        CWeaveParams p;
        p.stripWidth = a, p.gapWidth = b, p.gapColour = 0;
        return CWeave().Run(input, p);
    }
    default: return CDIBPtr();
    }
}

// Mirrors the angle left to right, as 180 minus the angle, adding a full turn from 180 upwards: 30
// gives 150 and 200 gives 340. Values of 360 and more come back unchanged.
int EmbossLightAngle(int angle)
{
    if (angle < 180)
        return 180 - angle;
    if (angle < 360)
        return 540 - angle;
    return angle;
}

// A radius of zero or less still returns a duplicate rather than the mask itself, so the result is
// a separate image with or without a blur.
CDIBPtr BlurredMask(const CDIBPtr& mask, int radius)
{
    if (mask.IsNull())
        return CDIBPtr();
    CDIBPtr grey = mask->GetPixelFormat() == PF_GREY8 ? mask : IP_ConvertDIB(mask, PF_GREY8, nullptr, nullptr, nullptr, 0);
    if (grey.IsNull() || radius <= 0)
    {
        CDIBFactoryLock factory;
        return grey.IsNull() ? grey : factory->DuplicateDIB(grey);
    }
    CGaussianBlurParams p;
    p.radius = radius;
    return CGaussianBlur().Run(grey, p);
}

// The light is worked out on the relief, and the result is then applied to the picture that was
// passed in. False means that an input was missing or that one of the two steps failed.
bool EmbossWithRelief(const CDIBPtr& picture, const CDIBPtr& relief, int angle, int elevation, int depth)
{
    if (picture.IsNull() || relief.IsNull())
        return false;
    CEmbossParams p;
    p.azimuth = EmbossLightAngle(angle);
    p.elevation = elevation;
    p.depth = depth;
    p.restoreFormat = 1;
    const CDIBPtr lit = CEmboss().Run(relief, p);
    return !lit.IsNull() && IP_ApplyRelief(picture, lit) != 0;
}

namespace
{
constexpr int kScreenDpi = 96;
} // namespace

// The caller owns the font and has to delete it, as DrawTextPicture does.
HFONT CreateTextFont(const TextFont& f)
{
    LOGFONTW font{};
    // The divisor 720 is 72 points to the inch times ten, for tenths. A 12 point font is 120 * 96
    // / 720 = 16 pixels, and the minus sign asks for character height rather than cell height.
    font.lfHeight = -MulDiv(f.tenthsOfPoint, kScreenDpi, 720);
    font.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
    font.lfItalic = f.italic ? 1 : 0;
    font.lfUnderline = f.underline ? 1 : 0;
    font.lfCharSet = f.charSet;
    font.lfQuality = ANTIALIASED_QUALITY;
    // Longer names are cut so that the last element keeps the zero from the initialisation and
    // ends the string.
    const size_t n = std::min(f.faceName.size(), size_t(LF_FACESIZE - 1));
    std::memcpy(font.lfFaceName, f.faceName.data(), n * sizeof(char16_t));
    return CreateFontIndirectW(&font);
}

CDIBPtr DrawTextPicture(int w, int h, const std::u16string& text, const TextFont& f, COLORREF colour, UINT flags)
{
    CDIBContext surface(w, h, /*grey=*/false);
    if (surface.GetImage().IsNull())
        return CDIBPtr();
    HDC dc = surface.GetDC();
    HFONT font = CreateTextFont(f);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT whole{0, 0, w, h};
    // The length of -1 makes the text end at its first zero character.
    DrawTextW(dc, text.c_str(), -1, &whole, flags);
    // The font must leave the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    // GDI may hold drawing calls back in a batch, so they are flushed before the pixels are
    // copied.
    GdiFlush();
    CDIBFactoryLock factory;
    // The surface goes away with this function, so the caller receives a duplicate of its image.
    return factory->DuplicateDIB(surface.GetImage());
}
