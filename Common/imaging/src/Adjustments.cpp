/*
 * Changes, compares and converts pictures pixel by pixel. The table classes do colour conversion
 * in fixed point: their constructors store factors times 16384, and their Row methods add the
 * entries and shift right by 14. The functions that return a picture allocate the target while
 * holding the factory lock, then pass both buffers to a kernel working on headers and bytes. A
 * kernel result of 0, for unfit input or a stop through the progress callback, makes them drop the
 * target and return null.
 */
#include "Common/imaging/Adjustments.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/FlipCrop.h"
#include "Common/imaging/HSLConversion.h"
#include "Common/imaging/PixelFormatConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Shifts all three channels in place by the map value less 98, so 98 leaves a pixel alone and 108
// adds 10. Pictures that differ in size or have the wrong depth return 0 with nothing changed.
int IP_ApplyOffsetMap(const CDIBPtr& picture, const CDIBPtr& offsetMap)
{
    if (picture.IsNull() || offsetMap.IsNull() || !picture->GetBits() || !offsetMap->GetBits() ||
        picture->GetBitCount() != 24 || offsetMap->GetBitCount() != 8 ||
        picture->GetWidth() != offsetMap->GetWidth() || picture->GetHeight() != offsetMap->GetHeight())
        return 0;
    int width = picture->GetWidth(), height = picture->GetHeight();
    for (int y = 0; y < height; ++y)
    {
        BYTE* p = picture->GetScanLine(y);
        const BYTE* m = offsetMap->GetScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            int delta = m[x] - 98;
            for (int c = 0; c < 3; ++c)
                p[3 * x + c] = static_cast<BYTE>(std::clamp(p[3 * x + c] + delta, 0, 255));
        }
    }
    return 1;
}

int IP_AddEmbossShade(const CDIBPtr& picture, const CDIBPtr& emboss)
{
    // A null emboss takes this way too, because IP_ApplyOffsetMap refuses it before the pixel
    // format is read. A conversion that yields null is refused there as well.
    if (emboss.IsNull() || emboss->GetPixelFormat() == PF_GREY8)
        return IP_ApplyOffsetMap(picture, emboss);
    return IP_ApplyOffsetMap(picture, IP_ConvertDIB(emboss, PF_GREY8, nullptr, nullptr, nullptr, 0));
}

int IP_CompareToneCurve(const CDIBPtr& first, const CDIBPtr& second, IP_ProgressCallback progress, void* data,
                        const std::string& curvePath, std::vector<int>* curve)
{
    if (first.IsNull() || second.IsNull())
        return 0;
    // The curve has 255 entries, not 256, so an index of 255 lies past its end. The caller's
    // vector is replaced only on success.
    int values[255];
    int result = EstimateToneCurve(first->GetInfoHeader(), first->GetBits(), second->GetInfoHeader(),
                                   second->GetBits(), progress, data, curvePath, values);
    if (result && curve)
        curve->assign(values, values + 255);
    return result;
}

// Gives the change of the first picture against the second in percent: sums of 3 and 2 yield 50.
// One header describes both buffers, so they must share size and row layout; the equal pixel count
// is why sums can stand in for averages. Unfit input leaves the two results as they were.
void IP_CompareSaturationLightness(const BITMAPINFOHEADER* header, const BYTE* first, const BYTE* second,
                                   float* saturationDifference, float* lightnessDifference)
{
    if (!header || !first || !second || !saturationDifference || !lightnessDifference || header->biBitCount != 24)
        return;
    int width = header->biWidth, height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    int stride = ((24 * width + 31) / 32) * 4;
    double sums[2][2] = {{0, 0}, {0, 0}}; // [picture][saturation, lightness]
    const BYTE* pictures[2] = {first, second};
    for (int k = 0; k < 2; ++k)
        for (int y = 0; y < height; ++y)
        {
            const BYTE* row = pictures[k] + static_cast<ptrdiff_t>(stride) * y;
            for (int x = 0; x < width; ++x)
            {
                int mx = std::max({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
                int mn = std::min({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
                double l = (mx + mn) / 510.0;
                // Grey pixels are split off because black and white would divide 0 by 0. Elsewhere
                // the divisor depends on lightness: 200 and 50 give l = 0.49 and s = 150 / 250 =
                // 0.6, while 250 and 150 give l = 0.78 and s = 100 / 110 = 0.91.
                double s = mx == mn ? 0.0 : (l <= 0.5 ? double(mx - mn) / (mx + mn) : double(mx - mn) / (510 - mx - mn));
                sums[k][0] += s;
                sums[k][1] += l;
            }
        }
    // A second picture without saturation or light has no percentage to compare with.
    *saturationDifference = sums[1][0] != 0 ? static_cast<float>((sums[0][0] - sums[1][0]) / sums[1][0] * 100) : 0.0f;
    *lightnessDifference = sums[1][1] != 0 ? static_cast<float>((sums[0][1] - sums[1][1]) / sums[1][1] * 100) : 0.0f;
}

IP_YCbCrTables::IP_YCbCrTables()
{
    for (int i = 0; i < 256; ++i)
    {
        // Chroma is stored with 128 as its zero. A cr of 228 gives c = 100 and an entry of
        // 2297037, which Row rounds back to 140, the whole part of 1.402 * 100.
        int c = i - 128;
        crToRed[i] = static_cast<int>(std::lround(1.402 * 16384 * c));
        cbToBlue[i] = static_cast<int>(std::lround(1.772 * 16384 * c));
        crToGreen[i] = -static_cast<int>(std::lround(0.71414 * 16384 * c));
        cbToGreen[i] = -static_cast<int>(std::lround(0.34414 * 16384 * c));
    }
    // Index 384 stands for 0. Row produces values from -227 to 480, thus indices 157 to 864, so
    // the table needs no bounds check.
    for (int i = 0; i < 1024; ++i)
        clamp[i] = static_cast<BYTE>(std::clamp(i - 384, 0, 255));
}

void IP_YCbCrTables::Row(const BYTE* y, const BYTE* cb, const BYTE* cr, BYTE* bgr, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        int luma = y[i];
        // Adding 8192, half of 16384, makes the shift round to the nearest value. Green adds both
        // chroma parts first and so rounds once.
        int r = luma + ((crToRed[cr[i]] + 8192) >> 14);
        int g = luma + ((crToGreen[cr[i]] + cbToGreen[cb[i]] + 8192) >> 14);
        int b = luma + ((cbToBlue[cb[i]] + 8192) >> 14);
        bgr[3 * i] = clamp[b + 384];
        bgr[3 * i + 1] = clamp[g + 384];
        bgr[3 * i + 2] = clamp[r + 384];
    }
}

IP_RGBToYCbCrTables::IP_RGBToYCbCrTables()
{
    // Three tables per output, each for red, green and blue: 0 to 2 make luma, 3 to 5 cb, 6 to 8
    // cr. The chroma factors sum to 0, so greys land on 128.
    const double factors[9] = {0.299, 0.587, 0.114, -0.168736, -0.331264, 0.5, 0.5, -0.418688, -0.081312};
    for (int t = 0; t < 9; ++t)
        for (int i = 0; i < 256; ++i)
            tables[t][i] = static_cast<int>(std::lround(factors[t] * 16384 * i));
    // Rounding and the 128 offset of the chroma planes ride on the blue entries.
    for (int i = 0; i < 256; ++i)
    {
        tables[2][i] += 8192;
        tables[5][i] += 128 * 16384 + 8192;
        tables[8][i] += 128 * 16384 + 8192;
    }
}

void IP_RGBToYCbCrTables::Row(const BYTE* bgr, BYTE* y, BYTE* cb, BYTE* cr, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        int b = bgr[3 * i], g = bgr[3 * i + 1], r = bgr[3 * i + 2];
        y[i] = static_cast<BYTE>(std::clamp((tables[0][r] + tables[1][g] + tables[2][b]) >> 14, 0, 255));
        // The clamp is needed at the top: pure blue adds up to 4194304, which shifts to 256 and
        // would wrap to 0 as a byte. Pure red does the same in cr.
        cb[i] = static_cast<BYTE>(std::clamp((tables[3][r] + tables[4][g] + tables[5][b]) >> 14, 0, 255));
        cr[i] = static_cast<BYTE>(std::clamp((tables[6][r] + tables[7][g] + tables[8][b]) >> 14, 0, 255));
    }
}

// The same factors as for 8 bits, with chroma centred on 32768. The largest entry in size, 1.772 *
// 16384 * 32768, is about 951 million and still fits an int.
IP_YCbCrTables16::IP_YCbCrTables16()
    : crToRed(65536), cbToBlue(65536), crToGreen(65536), cbToGreen(65536)
{
    for (int i = 0; i < 65536; ++i)
    {
        int c = i - 32768;
        crToRed[i] = static_cast<int>(std::lround(1.402 * 16384 * c));
        cbToBlue[i] = static_cast<int>(std::lround(1.772 * 16384 * c));
        crToGreen[i] = -static_cast<int>(std::lround(0.71414 * 16384 * c));
        cbToGreen[i] = -static_cast<int>(std::lround(0.34414 * 16384 * c));
    }
}

void IP_YCbCrTables16::Row(const WORD* y, const WORD* cb, const WORD* cr, WORD* rgbx, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        long long luma = y[i];
        long long r = luma + ((static_cast<long long>(crToRed[cr[i]]) + 8192) >> 14);
        long long g = luma + ((static_cast<long long>(crToGreen[cr[i]]) + cbToGreen[cb[i]] + 8192) >> 14);
        long long b = luma + ((static_cast<long long>(cbToBlue[cb[i]]) + 8192) >> 14);
        // Words go out red first, unlike the blue-first bytes of the 8-bit tables, and the fourth
        // is set to 0.
        rgbx[4 * i] = static_cast<WORD>(std::clamp(r, 0LL, 65535LL));
        rgbx[4 * i + 1] = static_cast<WORD>(std::clamp(g, 0LL, 65535LL));
        rgbx[4 * i + 2] = static_cast<WORD>(std::clamp(b, 0LL, 65535LL));
        rgbx[4 * i + 3] = 0;
    }
}

IP_RGBToYCbCrTables16::IP_RGBToYCbCrTables16()
{
    const double factors[9] = {0.299, 0.587, 0.114, -0.168736, -0.331264, 0.5, 0.5, -0.418688, -0.081312};
    for (int t = 0; t < 9; ++t)
    {
        tables[t].resize(65536);
        for (int i = 0; i < 65536; ++i)
            tables[t][i] = static_cast<int>(std::lround(factors[t] * 16384 * i));
    }
    for (int i = 0; i < 65536; ++i)
    {
        tables[2][i] += 8192;
        // The centre is 32768 here. The top blue entry becomes exactly 1073741824, which fits an
        // int and shifts to 65536, one more than a word holds; Row clamps it.
        tables[5][i] += 32768 * 16384 + 8192;
        tables[8][i] += 32768 * 16384 + 8192;
    }
}

void IP_RGBToYCbCrTables16::Row(const WORD* rgbx, WORD* y, WORD* cb, WORD* cr, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        int r = rgbx[4 * i], g = rgbx[4 * i + 1], b = rgbx[4 * i + 2];
        long long vy = (static_cast<long long>(tables[0][r]) + tables[1][g] + tables[2][b]) >> 14;
        long long vb = (static_cast<long long>(tables[3][r]) + tables[4][g] + tables[5][b]) >> 14;
        long long vr = (static_cast<long long>(tables[6][r]) + tables[7][g] + tables[8][b]) >> 14;
        y[i] = static_cast<WORD>(std::clamp(vy, 0LL, 65535LL));
        cb[i] = static_cast<WORD>(std::clamp(vb, 0LL, 65535LL));
        cr[i] = static_cast<WORD>(std::clamp(vr, 0LL, 65535LL));
    }
}

// Entry 256 stands for 0. Row looks up values from 0 to 255, so its indices stay between 256 and
// 511.
IP_CmykRows::IP_CmykRows()
{
    for (int i = 0; i < 512; ++i)
        clamp[i] = static_cast<BYTE>(i < 256 ? 0 : i - 256);
}

void IP_CmykRows::Row(const BYTE* source, BYTE* target, int count, bool inverted, bool planar) const
{
    for (int i = 0; i < count; ++i)
    {
        int v[4];
        for (int k = 0; k < 4; ++k)
        {
            // Planar input holds count bytes of each component in turn, so component k starts at k
            // * count; otherwise the four lie side by side.
            int b = planar ? source[static_cast<ptrdiff_t>(k) * count + i] : source[4 * i + k];
            v[k] = inverted ? 255 - b : b;
        }
        int k = v[3];
        // Black takes its share first and the ink covers part of what is left: ink 100 with black
        // 55 gives 100 * 200 / 255 = 78, plus 55 is 133, so red is 122.
        int red = 255 - (v[0] * (255 - k) / 255 + k);
        int green = 255 - (v[1] * (255 - k) / 255 + k);
        int blue = 255 - (v[2] * (255 - k) / 255 + k);
        target[3 * i] = clamp[blue + 256];
        target[3 * i + 1] = clamp[green + 256];
        target[3 * i + 2] = clamp[red + 256];
    }
}

// ---- cast neutralising and difference maps ---------------------------------------------

int IP_NeutraliseCastKernel(const BITMAPINFOHEADER* sh, const BYTE* sb, const BITMAPINFOHEADER* dh, BYTE* db,
                            int percent, const BYTE reference[3], IP_ProgressCallback progress, void* data)
{
    // Divides each channel by how far the reference departs from grey. Both buffers are walked in
    // stored order whatever the sign of the heights, so source and target need the same row
    // direction.
    if (!sh || !sb || !dh || !db || !reference)
        return 0;
    const int bits = sh->biBitCount;
    if (bits != 24 && bits != 64)
        return 0;
    const int width = sh->biWidth, height = std::abs(sh->biHeight);
    if (height == 0)
        return 1;
    if (dh->biBitCount != bits || dh->biWidth != width || std::abs(dh->biHeight) != height || width <= 0)
        return 0;
    // The weights add up to 1024, hence the shift by 10. A reference of blue 100, green 150, red
    // 200 gives grey 159; at 100 percent the red factor is 200 / 159, which brings the reference
    // red to about 159. At 0 percent the factors are 1.
    int grey = (601 * reference[1] + 306 * reference[2] + 117 * reference[0]) >> 10;
    if (grey == 0)
        grey = 1;
    // Factors for blue, green, red.
    double k[3];
    for (int c = 0; c < 3; ++c)
        k[c] = 1 + percent / 100.0 * (static_cast<double>(reference[c]) / grey - 1);
    const int stride = ((width * bits + 31) / 32) * 4;
    for (int y = 0; y < height; ++y)
    {
        const BYTE* in = sb + static_cast<size_t>(stride) * y;
        BYTE* out = db + static_cast<size_t>(stride) * y;
        for (int x = 0; x < width; ++x)
        {
            if (bits == 24)
                for (int c = 0; c < 3; ++c)
                {
                    // A reference channel of 0 at 100 percent makes the factor 0; the channel then
                    // goes to full instead of being divided. Negative factors end at 0 through the
                    // clamp.
                    double v = k[c] != 0 ? in[3 * x + c] / k[c] : 255.0;
                    out[3 * x + c] = static_cast<BYTE>(std::clamp(v, 0.0, 255.0));
                }
            else
            {
                WORD s[4];
                // Copying the pixel out and back avoids word access through a byte pointer, and
                // carries the fourth word over unchanged.
                std::memcpy(s, in + 8 * x, 8);
                // Words red, green, blue: the factors in the other order.
                for (int c = 0; c < 3; ++c)
                {
                    double f = k[2 - c];
                    double v = f != 0 ? s[c] / f : 65535.0;
                    s[c] = static_cast<WORD>(std::clamp(v, 0.0, 65535.0));
                }
                std::memcpy(out + 8 * x, s, 8);
            }
        }
        if (progress && !progress(data, y, height))
            return 0;
    }
    return 1;
}

CDIBPtr IP_NeutraliseCastDIB(const CDIBPtr& source, int percent, const BYTE reference[3],
                             IP_ProgressCallback progress, void* data)
{
    if (source.IsNull() || !source->GetBits())
        return CDIBPtr();
    CDIBPtr target;
    {
        // The block ends the factory lock before the kernel and its progress callback run.
        CDIBFactoryLock factory;
        if (!factory.IsValid())
            return CDIBPtr();
        target = factory->GetDIB(source->GetWidth(), source->GetHeight(), source->GetBitCount(),
                                 source->GetNumColors(), source->GetPalette(), nullptr, FALSE);
    }
    if (target.IsNull())
        return target;
    if (!IP_NeutraliseCastKernel(source->GetInfoHeader(), source->GetBits(), target->GetInfoHeader(),
                                 target->GetBits(), percent, reference, progress, data))
        return CDIBPtr();
    return target;
}

int IP_DifferenceMap24(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* ah, const BYTE* ab,
                       const BITMAPINFOHEADER* bh, const BYTE* bb, int factor, int mode, IP_ProgressCallback progress,
                       void* data)
{
    if (!dh || !db || !ah || !ab || !bh || !bb || ah->biBitCount != 24)
        return 0;
    const int width = ah->biWidth, height = std::abs(ah->biHeight);
    // B and the destination are read and written at A's positions: they must be 24-bit twins of A.
    auto twin = [&](const BITMAPINFOHEADER* h) {
        return h->biBitCount == 24 && h->biWidth == width && std::abs(h->biHeight) == height;
    };
    if (!twin(bh) || !twin(dh) || width <= 0)
        return 0;
    const int stride = ((width * 24 + 31) / 32) * 4;
    for (int y = 0; y < height; ++y)
    {
        const BYTE* a = ab + static_cast<size_t>(stride) * y;
        const BYTE* b = bb + static_cast<size_t>(stride) * y;
        BYTE* d = db + static_cast<size_t>(stride) * y;
        for (int x = 0; x < width; ++x, a += 3, b += 3, d += 3)
        {
            // Modes 0, 1 and 2 compare hue, saturation and lightness, and the channel shows the
            // sign: red where A is greater, green where B is. Saturations of 0.25 and 0.75 give
            // green 127, equal ones give black.
            if (mode >= 0 && mode <= 2)
            {
                float ha, sa, la, hb, sbv, lb;
                RGBToHSL(a[2], a[1], a[0], &ha, &sa, &la);
                RGBToHSL(b[2], b[1], b[0], &hb, &sbv, &lb);
                const float va = mode == 0 ? ha : (mode == 1 ? sa : la);
                const float vb = mode == 0 ? hb : (mode == 1 ? sbv : lb);
                const BYTE v = static_cast<BYTE>(std::min(255.0f, std::abs(va - vb) * 255));
                d[0] = 0;
                d[1] = va <= vb ? v : 0;
                d[2] = va <= vb ? 0 : v;
            }
            else if (mode == 3)
                for (int c = 0; c < 3; ++c)
                {
                    // Multiplied as long long, since a large factor would overflow an int. A
                    // difference of 30 with factor 4 gives 120, with factor 10 it stops at 255; a
                    // negative factor gives 0.
                    long long v = static_cast<long long>(std::abs(a[c] - b[c])) * factor;
                    d[c] = static_cast<BYTE>(v >= 256 ? 255 : (v < 0 ? 0 : v));
                }
        }
        if (progress && !progress(data, y, height))
            return 0;
    }
    return 1;
}

// The target takes size, depth and palette from the first picture. A second one of another size or
// depth is refused by the kernel, which gives null; amount counts in mode 3 only.
CDIBPtr IP_DifferenceDIB(const CDIBPtr& first, const CDIBPtr& second, int amount, int mode,
                         IP_ProgressCallback progress, void* data)
{
    if (first.IsNull() || second.IsNull() || !first->GetBits() || !second->GetBits())
        return CDIBPtr();
    CDIBPtr target;
    {
        CDIBFactoryLock factory;
        if (!factory.IsValid())
            return CDIBPtr();
        target = factory->GetDIB(first->GetWidth(), first->GetHeight(), first->GetBitCount(), first->GetNumColors(),
                                 first->GetPalette(), nullptr, FALSE);
    }
    if (target.IsNull())
        return target;
    if (!IP_DifferenceMap24(target->GetInfoHeader(), target->GetBits(), first->GetInfoHeader(), first->GetBits(),
                            second->GetInfoHeader(), second->GetBits(), amount, mode, progress, data))
        return CDIBPtr();
    return target;
}
