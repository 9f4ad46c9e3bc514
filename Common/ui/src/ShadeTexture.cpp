// The shaded textures.

#include "Common/ui/ShadeTexture.h"

#include "Platform/win32/Random.h"

#include <algorithm>

namespace
{
// Generates shaded textures in an 8-bit picture in two independent halves. One half writes a
// brightness index into each pixel by the chosen pattern, with random grain added; the other fills
// the palette with a dark-to-light ramp that turns those indices into colours. A texture can
// therefore be recoloured without painting it again. The picture must have been created before
// either half runs.
constexpr int kMetalScratches = 200;
constexpr int kMetalShadeRoom = 40;
constexpr int kMaxHardBumpEdge = 16;
constexpr int kColourIndexDivisor = 819; // 0 .. 32767 to 0 .. 40
constexpr int kMaxColouring = 100;

// The divisor that spreads 0 .. 32767 over 0 .. n; never 0, also for a
// side over 32,767 pixels.
int Step(int n) { return std::max(win32::kRandMax / n, 1); }

// Bends a linear ramp of about -128 .. 128 so that its middle is flat and its ends are steep,
// keeping the sign: 64 gives 16, while 127 gives 125.
int Cube(int t) { return ((t * t * t) / 128) / 128; }

// The grain of the patterns, -g .. g (0 without granularity).
struct Grain
{
    int g;
    int R;
    int Noise() const
    {
        // With g = 10 and R = 20 the divisor is 1638, so the quotient is 0 .. 20 and the result
        // -10 .. 10. The clamp catches the overshoot of the integer division: g = 0 with the
        // largest random number would otherwise give 1.
        const int n = win32::Rand() / (win32::kRandMax / R) - g;
        return std::clamp(n, -g, g);
    }
    int Raw() const { return win32::Rand() / (win32::kRandMax / R); }
};
} // namespace

void SetShadePalette(CCeXDib& dib, COLORREF low, COLORREF middle, COLORREF high, DWORD colouring, COLORREF tint)
{
    // The weights must add up to 128, which makes a weight of 128 return that colour unchanged.
    auto mix = [](COLORREF a, COLORREF b, int wa, int wb) {
        return RGB((GetRValue(a) * wa + GetRValue(b) * wb) / 128, (GetGValue(a) * wa + GetGValue(b) * wb) / 128,
                   (GetBValue(a) * wa + GetBValue(b) * wb) / 128);
    };
    for (int i = 0; i <= 128; ++i)
    {
        const COLORREF c = mix(middle, low, i, 128 - i);
        dib.SetPaletteIndex(static_cast<BYTE>(i), GetRValue(c), GetGValue(c), GetBValue(c));
    }
    // Starts at index 128, so the middle entry written above is replaced by one 1/128 of the way
    // to the highlight; v = 128 lands on index 255, the pure highlight.
    for (int v = 1; v <= 128; ++v)
    {
        const COLORREF c = mix(high, middle, v, 128 - v);
        dib.SetPaletteIndex(static_cast<BYTE>(127 + v), GetRValue(c), GetGValue(c), GetBValue(c));
    }
    // The tint comes last so that it acts on the finished ramp.
    dib.BlendPalette(tint, std::min<DWORD>(colouring, kMaxColouring));
}

void PaintShadePattern(CCeXDib& dib, int pattern, BYTE granularity)
{
    const int W = static_cast<int>(dib.GetWidth()), H = static_cast<int>(dib.GetHeight());
    BYTE* bits = dib.GetBits();
    if (!bits)
        return;
    // Rows are stepped by the line width and not by W, because the rows of a DIB are padded to
    // four bytes.
    const int line = dib.GetLineWidth();
    // Row i counts from the bottom, as the picture's memory does.
    auto px = [&](int x, int i) -> BYTE& { return bits[static_cast<std::size_t>(i) * line + x]; };
    const int g = granularity;
    // R is 1 without granularity, as the grain divides by it.
    const Grain grain{g, g ? 2 * g : 1};
    // The ranges leave room for the grain at both ends. With g = 10, F is 235: a ramp from 0 to
    // 235, plus 10, plus a grain of -10 .. 10, stays within 0 .. 255.
    const int F = 255 - 2 * g, D = 128 - g, T = 255 - g;

    if (W < 2 || H < 2)
    {
        dib.Clear(128); // too small for a pattern: plain
        return;
    }
    switch (pattern)
    {
    case kShadeDiagonal:
        // Brightest at the top left and darkest at the bottom right; each direction supplies half
        // of the range.
        for (int i = 0; i < H; ++i)
            for (int x = 0; x < W; ++x)
                px(x, i) = static_cast<BYTE>((F / 2) * (W - x) / W + ((F / 2) * i) / H + g + grain.Noise());
        break;
    case kShadeHorizontal:
        for (int i = 0; i < H; ++i)
            for (int x = 0; x < W; ++x)
                px(x, i) = static_cast<BYTE>((F * i) / H + g + grain.Noise());
        break;
    case kShadeVertical:
        for (int i = 0; i < H; ++i)
            for (int x = 0; x < W; ++x)
                px(x, i) = static_cast<BYTE>((F * (W - x)) / W + g + grain.Noise());
        break;
    case kShadeHorizontalBump:
        for (int i = 0; i < H; ++i)
        {
            // Runs from -127 in the bottom row to at most 127 in the top row; the cube then leaves
            // a broad middle band near 128.
            const int s = (255 * i) / H - 127;
            for (int x = 0; x < W; ++x)
                px(x, i) = static_cast<BYTE>((Cube(s) * D) / 128 + 128 + grain.Noise());
        }
        break;
    case kShadeVerticalBump:
        for (int i = 0; i < H; ++i)
            for (int x = 0; x < W; ++x)
            {
                const int t = (255 * (W - x)) / W - 127;
                px(x, i) = static_cast<BYTE>((Cube(t) * D) / 128 + 128 + grain.Noise());
            }
        break;
    case kShadeSoftBump:
        for (int i = 0; i < H; ++i)
        {
            const int s = (255 * i) / H - 127;
            for (int x = 0; x < W; ++x)
            {
                const int t = (255 * (W - x)) / W - 127;
                // Both cubes together can exceed the range, so the sum is held g away from either
                // end before the grain is added; with g = 10 that is 10 .. 245.
                const int v = std::clamp(((Cube(t) + Cube(s)) * D) / 128 + 128, g, T);
                px(x, i) = static_cast<BYTE>(v + grain.Noise());
            }
        }
        break;
    case kShadeHardBump:
    {
        // The slope is scaled by 128 - 2g here, not 128 - g, since the second pass below adds
        // grain to the same pixels again.
        for (int i = 0; i < H; ++i)
        {
            const int s = (255 * i) / H - 127;
            for (int x = 0; x < W; ++x)
                px(x, i) = static_cast<BYTE>((Cube(s) * (64 - g) * 2) / 128 + 128 + grain.Noise());
        }
        // The raised edges; a picture narrower than 6 pixels has none (the
        // edge width would be 0).
        const int e = std::min(W / 6, kMaxHardBumpEdge);
        // H is at least 2 here, so Q is at least 1 and can be divided by.
        const int Q = (H * H) / 4;
        for (int i = 0; i < H; ++i)
        {
            const int a = i - H / 2;
            // The edge's inner limit is a parabola over the rows. With W = 60 and H = 40, e is 10
            // and Q is 400: in the middle row k is 20, an edge of about 10 pixels, and in the
            // bottom row k is 30, no edge at all.
            const int k = e ? (a * e * a) / Q + W / 2 - e : 0;
            for (int x = 0; x < W; ++x)
            {
                const int j = x - W / 2;
                int v = px(x, i);
                // The right edge darkens towards the border; the left one below is brightest at x
                // = 0.
                if (e && k < j)
                    v = (128 * (W - x)) / e + g;
                if (e && j + k < 0)
                    v = T - (128 * x) / e;
                px(x, i) = static_cast<BYTE>(v + grain.Noise());
            }
        }
        break;
    }
    case kShadeMetal:
    {
        dib.Clear(0);
        const int side = std::min(W, H);
        for (int scratch = 0; scratch < kMetalScratches; ++scratch)
        {
            const int x0 = win32::Rand() / Step(W);
            const int y0 = win32::Rand() / Step(H);
            const int len = (win32::Rand() / Step(side)) / 2;
            const BYTE c = static_cast<BYTE>(win32::Rand() / kColourIndexDivisor);
            for (int t = 0; t < len; ++t)
            {
                // Points outside the picture are passed over.
                if (x0 - t > 0 && y0 + t < H)
                    dib.SetPixelIndex(static_cast<DWORD>(x0 - t), static_cast<DWORD>(y0 + t), c);
                if (x0 + t < W && y0 - t > 0)
                    dib.SetPixelIndex(static_cast<DWORD>(W - x0 + t), static_cast<DWORD>(y0 - t), c);
            }
        }
        // Two ramps of u each, the scratches' 0 .. 40 and the raw grain must fit into one byte.
        // With g = 10, u is 97, and 2 * 97 + 40 + 20 = 254.
        const int u = (T - g - kMetalShadeRoom) / 2;
        for (int i = 0; i < H; ++i)
            for (int x = 0; x < W; ++x)
                px(x, i) = static_cast<BYTE>(px(x, i) + (u * (W - x)) / W + (u * i) / H + grain.Raw());
        break;
    }
    default:
        for (int i = 0; i < H; ++i)
            for (int x = 0; x < W; ++x)
                px(x, i) = static_cast<BYTE>(128 + grain.Noise());
        break;
    }
}
