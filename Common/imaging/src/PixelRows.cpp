#include "PixelRows.h"

#include <cstring>

namespace pixelrows
{

namespace
{
inline unsigned Load16(const BYTE* p)
{
    return p[0] | (static_cast<unsigned>(p[1]) << 8);
}
inline void Store16(BYTE* p, unsigned v)
{
    p[0] = static_cast<BYTE>(v & 0xFF);
    p[1] = static_cast<BYTE>(v >> 8);
}
} // namespace

void BGRToGrey(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = static_cast<BYTE>((601 * in[3 * x + 1] + 306 * in[3 * x + 2] + 117 * in[3 * x]) >> 10);
}

void Row555To24(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const unsigned w = Load16(in + 2 * x);
        out[3 * x] = static_cast<BYTE>((w & 31) << 3);
        out[3 * x + 1] = static_cast<BYTE>(((w >> 5) & 31) << 3);
        out[3 * x + 2] = static_cast<BYTE>(((w >> 10) & 31) << 3);
    }
}

namespace
{
inline int IndexAt(const BYTE* in, int bits, int x)
{
    switch (bits)
    {
    case 1:
        return (in[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? (in[x >> 1] & 15) : (in[x >> 1] >> 4);
    default:
        return in[x];
    }
}
} // namespace

void IndicesTo24(const BYTE* __restrict in, int bits, const BYTE (*table)[3], BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const BYTE* e = table[IndexAt(in, bits, x)];
        out[3 * x] = e[0];
        out[3 * x + 1] = e[1];
        out[3 * x + 2] = e[2];
    }
}

void IndicesToGrey(const BYTE* __restrict in, int bits, const BYTE* greyOfIndex, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = greyOfIndex[IndexAt(in, bits, x)];
}

void UnpackIndices(const BYTE* __restrict in, int bits, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = static_cast<BYTE>(IndexAt(in, bits, x));
}

void PackIndices(const BYTE* __restrict in, int bits, BYTE* __restrict out, int width, int rowBytes)
{
    std::memset(out, 0, static_cast<size_t>(rowBytes));
    if (bits == 1)
    {
        for (int x = 0; x < width; ++x)
            out[x >> 3] = static_cast<BYTE>(out[x >> 3] | ((in[x] & 1) << (7 - (x & 7))));
    }
    else
    {
        for (int x = 0; x < width; ++x)
            out[x >> 1] = static_cast<BYTE>(out[x >> 1] | ((in[x] & 15) << ((x & 1) ? 0 : 4)));
    }
}

void Row24To48(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        BYTE* o = out + 8 * x;
        o[0] = 0;
        o[1] = in[3 * x + 2]; // red
        o[2] = 0;
        o[3] = in[3 * x + 1]; // green
        o[4] = 0;
        o[5] = in[3 * x];     // blue
    }
}

void Row48To24(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const BYTE* p = in + 8 * x;
        out[3 * x] = p[5];
        out[3 * x + 1] = p[3];
        out[3 * x + 2] = p[1];
    }
}

void Row32To24(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        out[3 * x] = in[4 * x];
        out[3 * x + 1] = in[4 * x + 1];
        out[3 * x + 2] = in[4 * x + 2];
    }
}

void Grey8To16(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        out[2 * x] = 0;
        out[2 * x + 1] = in[x];
    }
}

void Grey16To24(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const BYTE v = in[2 * x + 1];
        out[3 * x] = v;
        out[3 * x + 1] = v;
        out[3 * x + 2] = v;
    }
}

void Grey16To8(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = in[2 * x + 1];
}

void Grey16ToRGB16(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const unsigned v = Load16(in + 2 * x);
        BYTE* o = out + 8 * x;
        Store16(o, v);
        Store16(o + 2, v);
        Store16(o + 4, v);
        Store16(o + 6, 65535);
    }
}

void RGB24ToGrey16(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const double grey = (0.11 * in[3 * x] + 0.59 * in[3 * x + 1] + 0.3 * in[3 * x + 2]) / 255.0 * 65535.0;
        unsigned v = static_cast<unsigned>(grey);
        Store16(out + 2 * x, v > 65535 ? 65535 : v);
    }
}

void RGB16ToGrey16(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const BYTE* p = in + 8 * x;
        const double grey = 0.11 * Load16(p + 4) + 0.59 * Load16(p + 2) + 0.3 * Load16(p);
        unsigned v = static_cast<unsigned>(grey);
        Store16(out + 2 * x, v > 65535 ? 65535 : v);
    }
}

} // namespace pixelrows
