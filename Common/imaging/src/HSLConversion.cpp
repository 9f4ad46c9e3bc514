/*
 * Converts colours between RGB samples and hue, saturation and lightness. One pair of templates
 * serves 8-bit and 16-bit samples, told apart by the full-scale value 255 or 65535. Saturation and
 * lightness run from 0 to 1, hue is a fraction of the colour circle, and greys carry the hue -1,
 * which the way back accepts.
 */
#include "Common/imaging/HSLConversion.h"

#include <algorithm>

namespace
{
template <typename T>
void ToHSL(T red, T green, T blue, double full, float* hue, float* saturation, float* lightness)
{
    double r = red, g = green, b = blue;
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double l = (mx + mn) / (2.0 * full);
    *lightness = static_cast<float>(l);
    if (mx == mn)
    {
        *hue = -1.0f;
        *saturation = 0.0f;
        return;
    }
    double d = mx - mn;
    *saturation = static_cast<float>(l <= 0.5 ? d / (mx + mn) : d / (2.0 * full - mx - mn));
    // Counted in sixths of the circle from the strongest channel: pure blue gives 4, hence 0.667.
    // Red 255, green 0, blue 128 gives -0.50, then -0.084 after the division, and wraps to 0.916.
    double h;
    if (mx == r)
        h = (g - b) / d;
    else if (mx == g)
        h = 2.0 + (b - r) / d;
    else
        h = 4.0 + (r - g) / d;
    h /= 6.0;
    if (h < 0.0)
        h += 1.0;
    if (h >= 1.0)
        h -= 1.0;
    *hue = static_cast<float>(h);
}

template <typename T>
void FromHSL(double h, double s, double l, double full, T* r, T* g, T* b)
{
    double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    if (s == 0.0 || h == -1.0)
    {
        T v = static_cast<T>(l * full + 0.5);
        *r = *g = *b = v;
        return;
    }
    // m2 is the strongest channel and m1 the weakest. With h 0.25, s 1 and l 0.5 they are 1 and 0,
    // the sextant is 1 and f is 0.5, which gives 128, 255, 0 in bytes.
    double m1 = 2.0 * l - m2;
    int sextant = static_cast<int>(6.0 * h);
    double f = 6.0 * h - sextant;
    double rise = m1 + f * (m2 - m1), fall = m2 - f * (m2 - m1);
    double rv, gv, bv;
    switch (sextant)
    {
    case 1: rv = fall; gv = m2; bv = m1; break;
    case 2: rv = m1; gv = m2; bv = rise; break;
    case 3: rv = m1; gv = fall; bv = m2; break;
    case 4: rv = rise; gv = m1; bv = m2; break;
    case 5: rv = m2; gv = m1; bv = fall; break;
    case 0:
    default:
        if (sextant != 0) // h = 1 converts like 0
            rise = m1;
        rv = m2; gv = rise; bv = m1; break;
    }
    auto conv = [full](double v) {
        // Adding a half rounds to nearest, so 1.0 gives 255.5. The clamp cuts that to 255 and
        // keeps values from a saturation above 1 inside the range of T before the cast.
        double t = v * full + 0.5;
        t = std::clamp(t, 0.0, full);
        return static_cast<T>(t);
    };
    *r = conv(rv);
    *g = conv(gv);
    *b = conv(bv);
}
} // namespace

void RGBToHSL(BYTE red, BYTE green, BYTE blue, float* hue, float* saturation, float* lightness)
{
    ToHSL<BYTE>(red, green, blue, 255.0, hue, saturation, lightness);
}

void RGB16ToHSL(WORD red, WORD green, WORD blue, float* hue, float* saturation, float* lightness)
{
    ToHSL<WORD>(red, green, blue, 65535.0, hue, saturation, lightness);
}

void IP_HSLToRGB(double h, double s, double l, BYTE* r, BYTE* g, BYTE* b)
{
    FromHSL<BYTE>(h, s, l, 255.0, r, g, b);
}

void IP_HSLToRGB16(double h, double s, double l, WORD* r, WORD* g, WORD* b)
{
    FromHSL<WORD>(h, s, l, 65535.0, r, g, b);
}
