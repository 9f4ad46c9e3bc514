// Pictures the program tests compare: a window's render against what a peer
// tool (djpeg, ImageMagick) decodes, by peak signal-to-noise ratio.
#pragma once

#include "Platform/windows/TestHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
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

// The rectangles of what differs from the background colour (the most
// common one) in a part of a picture: connected runs of such pixels, each
// at least `least` pixels both ways.
inline std::vector<RECT> Blobs(const Rgb& p, const RECT& within, int least)
{
    std::map<uint32_t, int> counts;
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
        {
            const uint8_t* c = p.At(x, y);
            ++counts[uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]];
        }
    uint32_t background = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most)
            most = n, background = colour;
    const int w = within.right - within.left, h = within.bottom - within.top;
    std::vector<char> marked(size_t(w) * size_t(h), 0);
    auto differs = [&](int x, int y) {
        const uint8_t* c = p.At(x, y);
        return std::abs(int(c[0]) - int(background >> 16)) + std::abs(int(c[1]) - int((background >> 8) & 255)) +
                   std::abs(int(c[2]) - int(background & 255)) >
               24;
    };
    std::vector<RECT> out;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (marked[size_t(y) * size_t(w) + size_t(x)] || !differs(within.left + x, within.top + y))
                continue;
            RECT box{x, y, x + 1, y + 1};
            stack.push_back({x, y});
            marked[size_t(y) * size_t(w) + size_t(x)] = 1;
            while (!stack.empty())
            {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                box.left = std::min<LONG>(box.left, cx);
                box.top = std::min<LONG>(box.top, cy);
                box.right = std::max<LONG>(box.right, cx + 1);
                box.bottom = std::max<LONG>(box.bottom, cy + 1);
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                {
                    const int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || marked[size_t(ny) * size_t(w) + size_t(nx)] ||
                        !differs(within.left + nx, within.top + ny))
                        continue;
                    marked[size_t(ny) * size_t(w) + size_t(nx)] = 1;
                    stack.push_back({nx, ny});
                }
            }
            if (box.right - box.left >= least && box.bottom - box.top >= least)
                out.push_back(RECT{box.left + within.left, box.top + within.top, box.right + within.left,
                                   box.bottom + within.top});
        }
    return out;
}

// A picture resized by area averaging (the list's and the strip's scalers
// average too).
inline Rgb Resized(const Rgb& from, int width, int height)
{
    Rgb to;
    to.width = width;
    to.height = height;
    to.bytes.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int x0 = x * from.width / width, x1 = std::max(x0 + 1, (x + 1) * from.width / width);
            const int y0 = y * from.height / height, y1 = std::max(y0 + 1, (y + 1) * from.height / height);
            for (int c = 0; c < 3; ++c)
            {
                int sum = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx)
                        sum += from.At(sx, sy)[c];
                to.bytes[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
                    uint8_t(sum / ((x1 - x0) * (y1 - y0)));
            }
        }
    return to;
}
} // namespace picturecompare
