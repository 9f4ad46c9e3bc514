// Pictures the program tests compare: a window's render against what a peer
// tool (djpeg, ImageMagick) decodes, by peak signal-to-noise ratio.
#pragma once

#include "Platform/windows/TestHarness.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace picturecompare
{
// An RGB picture, top line first.
struct Rgb
{
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    const uint8_t* At(int x, int y) const { return bytes.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }
};

// What a command writes as a binary PPM of 8 bits; empty when it writes none.
inline Rgb ReadPpm(const std::string& command)
{
    Rgb p;
    FILE* f = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!f)
        return p;
    int maxval = 0;
    if (std::fscanf(f, "P6 %d %d %d", &p.width, &p.height, &maxval) == 3 && maxval == 255)
    {
        std::fgetc(f);
        p.bytes.resize(size_t(p.width) * size_t(p.height) * 3);
        if (std::fread(p.bytes.data(), 1, p.bytes.size(), f) != p.bytes.size())
            p = Rgb{};
    }
    else
        p = Rgb{};
    ::pclose(f);
    return p;
}

// A rendered window's pixels.
inline Rgb FromRender(const win::test::Image& image)
{
    Rgb p;
    p.width = image.width;
    p.height = image.height;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const COLORREF c = image.At(x, y);
            p.bytes.insert(p.bytes.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    return p;
}

// The part of a picture inside a rectangle; empty when the rectangle is
// empty or not all inside.
inline Rgb Crop(const Rgb& from, const RECT& r)
{
    Rgb p;
    if (r.left < 0 || r.top < 0 || r.right > from.width || r.bottom > from.height || r.right <= r.left ||
        r.bottom <= r.top)
        return p;
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
    for (int y = r.top; y < r.bottom; ++y)
        p.bytes.insert(p.bytes.end(), from.At(r.left, y), from.At(r.right - 1, y) + 3);
    return p;
}

// Two pictures of one size: their peak signal-to-noise ratio in dB (0 for
// pictures of different sizes).
inline double Psnr(const Rgb& a, const Rgb& b)
{
    if (a.width != b.width || a.height != b.height || a.bytes.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i)
        sum += (double(a.bytes[i]) - b.bytes[i]) * (double(a.bytes[i]) - b.bytes[i]);
    const double mse = sum / double(a.bytes.size());
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}
} // namespace picturecompare
