/*
 * Lays one picture over another in place, with a blend mode, an opacity and up to two masks.
 * IP_PasteBits checks sizes and depths, cuts the source rectangle to the destination and the clip,
 * and shares the rows among threads. Unless whole rows can be copied, masks and opacity give each
 * 8-, 24- or 64-bit pixel one weight, and zero leaves the destination pixel alone. The pixel
 * blenders then mix by that weight, 8-bit pixels borrowing the 24-bit one, while dissolve (mode
 * 15) is settled in the row loop. Other depths are copied wherever the masks select.
 */
#include "Common/imaging/PasteBlend.h"

#include "Common/imaging/HSLConversion.h"
#include "KernelSupport.h"
#include "ParallelRows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// Mode results of one sample; Full is 255 or 65535, Shift 8 or 16.
template <int Full, int Shift>
inline int Blend(int D, int S, int L, int mode)
{
    using I = long long;
    // Products are taken in 64 bits because 65535 * 65535 does not fit an int. For 8-bit samples,
    // S = D = 128 gives 256 - 64 = 192.
    auto screen = [&] { return static_cast<int>(S + D - (static_cast<I>(S) * D) / Full); };
    switch (mode)
    {
    case 1: return screen();
    case 2: return static_cast<int>((static_cast<I>(S) * D) >> Shift);
    // Brightens by the source scaled with L, the destination pixel's channel average: D = 50, S =
    // 100, L = 64 gives 50 + (6400 >> 7) = 100, capped at Full.
    case 3: return static_cast<int>(std::min<I>(Full, D + ((static_cast<I>(S) * L) >> (Shift - 1))));
    // Darkens by the inverted source and inverted L: D = 200, S = 55, L = 155 gives 200 - (20000
    // >> 8) = 122, held at 0 or above.
    case 4: return static_cast<int>(std::max<I>(0, D - ((static_cast<I>(Full - S) * (Full - L)) >> Shift)));
    case 5:
        // The destination chooses the arm here, whereas mode 9 lets the source choose. With S =
        // 128, D = 64 gives 2 * 32 = 64, and D = 192 gives 2 * 224 - 255 = 193.
        return D < (Full + 1) / 2 ? static_cast<int>(2 * ((static_cast<I>(S) * D) >> Shift)) : 2 * screen() - Full;
    case 6: return std::abs(D - S);
    case 7: return std::min(D, S);
    case 8: return std::max(D, S);
    case 9:
        return S < (Full + 1) / 2 ? static_cast<int>(2 * ((static_cast<I>(D) * S) >> Shift)) : 2 * screen() - Full;
    default: return S;
    }
}

// Dark sources subtract at most 63, as 255 * 255 >> 10 shows; bright ones average D with the
// source scaled by L. D = 100, S = 200, L = 128 gives (200 + 100) >> 1 = 150.
inline int SoftLight24(int D, int S, int L)
{
    if (S < 128)
        return std::max(0, D - (((255 - S) * (255 - L)) >> 10));
    return std::min(255, (((S * L) >> 7) + D) >> 1);
}

// One row's own generator for dissolve: the runtime generator's recurrence,
// seeded from the row so that rows can be shared out among threads.
struct RowRandom
{
    unsigned state;
    // Unsigned arithmetic wraps by definition, so any row number gives a repeatable seed.
    explicit RowRandom(int row) : state(1u + static_cast<unsigned>(row) * 2654435761u) {}
    int Next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};
} // namespace

// Blends s into d in place with weight a, where 255 is full. Channels are stored blue, green, red,
// hence the reversed order around the HSL calls.
void IP_BlendPixel24(BYTE* d, const BYTE* s, int a, int mode)
{
    int r[3];
    // L is taken before any channel is written, so all three channels are blended against the same
    // value.
    int L = (d[0] + d[1] + d[2]) / 3;
    // These modes swap HSL parts: 11 takes the source's hue, 12 its saturation, 13 both, and 14
    // its lightness. The rest stays the destination's.
    if (mode >= 11 && mode <= 14)
    {
        float dh, ds, dl, sh, ss, sl;
        RGBToHSL(d[2], d[1], d[0], &dh, &ds, &dl);
        RGBToHSL(s[2], s[1], s[0], &sh, &ss, &sl);
        float h = dh, sat = ds, l = dl;
        if (mode == 11) h = sh;
        else if (mode == 12) sat = ss;
        else if (mode == 13) { h = sh; sat = ss; }
        else l = sl;
        BYTE rr, gg, bb;
        IP_HSLToRGB(h, sat, l, &rr, &gg, &bb);
        r[0] = bb; r[1] = gg; r[2] = rr;
    }
    else
        for (int k = 0; k < 3; ++k)
            r[k] = mode == 10 ? SoftLight24(d[k], s[k], L) : Blend<255, 8>(d[k], s[k], L, mode);
    // Full weight needs its own arm because the shift below divides by 256: going from 0 to 255
    // with a = 255 would stop at 254.
    if (a >= 255)
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<BYTE>(std::clamp(r[k], 0, 255));
    else
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<BYTE>(std::clamp(d[k] + (((r[k] - d[k]) * a) >> 8), 0, 255));
}

// The 16-bit counterpart, with channels in red, green, blue order and 65535 as full weight. Mixing
// touches only the first three words of d.
void IP_BlendPixel64(WORD* d, const WORD* s, int a, int mode)
{
    // Held in 64 bits so that the channel difference times the weight below cannot overflow.
    long long r[3];
    int L = (d[0] + d[1] + d[2]) / 3;
    if (mode >= 11 && mode <= 14)
    {
        float dh, ds, dl, sh, ss, sl;
        RGB16ToHSL(d[0], d[1], d[2], &dh, &ds, &dl);
        RGB16ToHSL(s[0], s[1], s[2], &sh, &ss, &sl);
        float h = dh, sat = ds, l = dl;
        if (mode == 11) h = sh;
        else if (mode == 12) sat = ss;
        else if (mode == 13) { h = sh; sat = ss; }
        else l = sl;
        WORD rr, gg, bb;
        IP_HSLToRGB16(h, sat, l, &rr, &gg, &bb);
        r[0] = rr; r[1] = gg; r[2] = bb;
    }
    else if (mode == 10)
    {
        // Soft light is worked out on a 0 to 1 scale here. With l = 0.5, a destination of 0.4 and
        // a source of 0.2 give 0.4 - 0.5 * 0.8 * 0.25 = 0.3.
        double l = (d[0] / 65535.0 + d[1] / 65535.0 + d[2] / 65535.0) * 0.3333333333333333;
        for (int k = 0; k < 3; ++k)
        {
            double dd = d[k] / 65535.0, ss = s[k] / 65535.0;
            double v = ss >= 0.5 ? std::min(1.0, (2 * l * ss + dd) * 0.5)
                                 : std::max(0.0, dd - (1 - l) * (1 - ss) * 0.25);
            r[k] = static_cast<long long>(v * 65535);
        }
    }
    else
        for (int k = 0; k < 3; ++k)
            r[k] = Blend<65535, 16>(d[k], s[k], L, mode);
    if (a >= 65535)
    {
        // Plain replacement at full weight also copies the fourth word, which the other paths
        // through this function leave as it was.
        if (mode == 0)
        {
            std::memcpy(d, s, 8);
            return;
        }
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<WORD>(std::clamp<long long>(r[k], 0, 65535));
    }
    else
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<WORD>(std::clamp<long long>(d[k] + (((r[k] - d[k]) * a) >> 16), 0, 65535));
}

// Returns 0 for missing pixels, mismatched mask sizes or differing depths, and 1 otherwise, even
// when nothing overlaps.
int IP_PasteBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* dstMaskHeader,
                 const BYTE* dstMaskBits, const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits,
                 const BITMAPINFOHEADER* srcMaskHeader, const BYTE* srcMaskBits, const PasteParams& params)
{
    if (!dstHeader || !srcHeader || !dstBits || !srcBits)
        return 0;
    int W = dstHeader->biWidth, H = kernels::Height(dstHeader);
    int w = srcHeader->biWidth, h = kernels::Height(srcHeader);
    if (dstMaskHeader && (dstMaskHeader->biWidth != W || kernels::Height(dstMaskHeader) != H || !dstMaskBits))
        return 0;
    if (srcMaskHeader && (srcMaskHeader->biWidth != w || kernels::Height(srcMaskHeader) != h || !srcMaskBits))
        return 0;
    int bits = dstHeader->biBitCount;
    if (srcHeader->biBitCount != bits)
        return 0; // pixels of different sizes cannot be laid over one another
    bool haveDM = dstMaskHeader != nullptr, haveSM = srcMaskHeader != nullptr;
    const int full = bits == 64 ? 65535 : 255;
    // Opacity is a percentage scaled to the sample range: 50 becomes 127 for 8-bit samples and
    // 32767 for 16-bit ones.
    const int weight = params.opacity * (srcHeader->biBitCount == 64 ? 65535 : 255) / 100;
    const int mode = params.mode;

    // The source's rectangle in stored rows, cut to the destination and the clip.
    int rowBase = H - params.y - h; // destination stored row of source stored row 0
    int x0 = std::max(0, params.x), x1 = std::min(W, params.x + w);
    // Stored rows count from the bottom. With H = 100, h = 20 and params.y = 10, rowBase is 70,
    // and the source covers stored rows 70 to 89.
    int r0 = std::max(0, rowBase), r1 = std::min(H, rowBase + h);
    if (params.clip)
    {
        x0 = std::max<int>(x0, params.clip->left);
        x1 = std::min<int>(x1, params.clip->right);
        // The clip counts rows from the top and excludes its bottom edge, so the two edges swap
        // roles: with H = 100, top 10 and bottom 30 become stored rows 70 to 89.
        r0 = std::max<int>(r0, H - params.clip->bottom);
        r1 = std::min<int>(r1, H - params.clip->top);
    }
    if (x0 >= x1 || r0 >= r1)
        return 1;

    int dstStride = kernels::RowBytes(W, bits), srcStride = kernels::RowBytes(w, bits);
    // Masks are read at this depth, so callers must supply 16-bit masks with 64-bit pictures and
    // 8-bit masks with the others.
    int maskBits = bits == 64 ? 16 : 8;
    int dmStride = kernels::RowBytes(W, maskBits), smStride = kernels::RowBytes(w, maskBits);

    // With no mask, mode 0 and full opacity, the result is the source itself, so whole row spans
    // can be copied.
    bool plainCopy = !haveDM && !haveSM && mode == 0 && weight >= full && (bits == 8 || bits == 24 || bits == 64);

    // Small pastes stay on the calling thread.
    int threads = static_cast<long long>(r1 - r0) * (x1 - x0) < 65536 ? 1 : 0;
    kernels::ParallelFor(r0, r1, threads, [&](int R, int) {
        BYTE* drow = kernels::Row(dstBits, dstStride, R);
        const BYTE* srow = kernels::Row(srcBits, srcStride, R - rowBase);
        if (plainCopy)
        {
            int bpp = bits / 8;
            std::memcpy(drow + static_cast<ptrdiff_t>(bpp) * x0,
                        srow + static_cast<ptrdiff_t>(bpp) * (x0 - params.x), static_cast<size_t>(bpp) * (x1 - x0));
            return;
        }
        const BYTE* dm = haveDM ? kernels::Row(dstMaskBits, dmStride, R) : nullptr;
        const BYTE* sm = haveSM ? kernels::Row(srcMaskBits, smStride, R - rowBase) : nullptr;
        // Numbers are drawn only for pixels with a non-zero weight, starting at x0, so a changed
        // mask or clip also shifts the dissolve pattern further along the row.
        RowRandom random(R);
        for (int X = x0; X < x1; ++X)
        {
            int sx = X - params.x;
            if (bits == 64)
            {
                WORD dmv = 0, smv = 0;
                if (dm)
                    std::memcpy(&dmv, dm + 2 * X, 2);
                if (sm)
                    std::memcpy(&smv, sm + 2 * sx, 2);
                // Two masks multiply, one alone is used as is, and none counts as full: 32768 with
                // 32768 gives 16384.
                long long m = (dm && sm) ? (static_cast<long long>(dmv) * smv) >> 16 : dm ? dmv : sm ? smv : 65535;
                int a = static_cast<int>((m * weight) / 65535);
                if (a == 0)
                    continue;
                WORD dp[4], sp[4];
                std::memcpy(dp, drow + 8 * static_cast<ptrdiff_t>(X), 8);
                std::memcpy(sp, srow + 8 * static_cast<ptrdiff_t>(sx), 8);
                if (mode == 15)
                {
                    // The draw is 0 to 99. Full weight makes the limit 99, which always replaces;
                    // a = 32768 makes it 49, so 50 of the 100 values replace; below one percent it
                    // is -1, which never does.
                    if (random.Next() % 100 <= (a * 100) / 65535 - 1)
                        std::memcpy(dp, sp, 8);
                }
                else
                    IP_BlendPixel64(dp, sp, a, mode);
                std::memcpy(drow + 8 * static_cast<ptrdiff_t>(X), dp, 8);
            }
            else if (bits == 24 || bits == 8)
            {
                int m = (dm && sm) ? (dm[X] * sm[sx]) >> 8 : dm ? dm[X] : sm ? sm[sx] : 255;
                int a = bits == 24 ? (m * weight) / 255 : static_cast<int>(m * static_cast<double>(weight) / 255.0);
                if (a == 0)
                    continue;
                if (bits == 24)
                {
                    BYTE* dp = drow + 3 * static_cast<ptrdiff_t>(X);
                    const BYTE* sp = srow + 3 * static_cast<ptrdiff_t>(sx);
                    if (mode == 15)
                    {
                        if (random.Next() % 100 <= (a * 100) / 255 - 1)
                            std::memcpy(dp, sp, 3);
                    }
                    else
                        IP_BlendPixel24(dp, sp, a, mode);
                }
                else
                {
                    if (mode == 15)
                    {
                        if (random.Next() % 100 <= (a * 100) / 255 - 1)
                            drow[X] = srow[sx];
                        continue;
                    }
                    // The sample is blended as a grey with three equal channels, which makes L the
                    // sample itself, and one channel is kept. Values are treated as brightness,
                    // not as palette indices.
                    BYTE dp[3] = {drow[X], drow[X], drow[X]}, sp[3] = {srow[sx], srow[sx], srow[sx]};
                    IP_BlendPixel24(dp, sp, a, mode);
                    drow[X] = dp[0];
                }
            }
            else
            {
                // At the remaining depths a mask only selects: any non-zero value copies the pixel
                // whole, and neither mode nor opacity is applied.
                bool selected = (dm && sm) ? (dm[X] && sm[sx]) : dm ? dm[X] != 0 : sm ? sm[sx] != 0 : true;
                if (!selected)
                    continue;
                if (bits == 16)
                    std::memcpy(drow + 2 * static_cast<ptrdiff_t>(X), srow + 2 * static_cast<ptrdiff_t>(sx), 2);
                else if (bits == 1 || bits == 4)
                {
                    int v = kernels::GetPackedPixel(srow, bits, sx);
                    if (bits == 1)
                    {
                        // Changes X's bit alone. Pixels sharing a byte are in the same row and so
                        // on the same thread, which keeps this read and write back from colliding
                        // with another block.
                        BYTE bit = static_cast<BYTE>(0x80 >> (X & 7));
                        drow[X >> 3] = v ? (drow[X >> 3] | bit) : (drow[X >> 3] & ~bit);
                    }
                    else if (X & 1)
                        drow[X >> 1] = static_cast<BYTE>((drow[X >> 1] & 0xF0) | v);
                    else
                        drow[X >> 1] = static_cast<BYTE>((drow[X >> 1] & 0x0F) | (v << 4));
                }
                else if (bits == 32)
                    std::memcpy(drow + 4 * static_cast<ptrdiff_t>(X), srow + 4 * static_cast<ptrdiff_t>(sx), 4);
            }
        }
    });
    return 1;
}
