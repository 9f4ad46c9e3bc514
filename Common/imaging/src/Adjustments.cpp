#include "Common/imaging/Adjustments.h"

#include "Common/imaging/FlipCrop.h"

#include <algorithm>
#include <cmath>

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

int IP_CompareToneCurve(const CDIBPtr& first, const CDIBPtr& second, IP_ProgressCallback progress, void* data,
                        const std::string& curvePath, std::vector<int>* curve)
{
    if (first.IsNull() || second.IsNull())
        return 0;
    int values[255];
    int result = EstimateToneCurve(first->GetInfoHeader(), first->GetBits(), second->GetInfoHeader(),
                                   second->GetBits(), progress, data, curvePath, values);
    if (result && curve)
        curve->assign(values, values + 255);
    return result;
}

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
        int c = i - 128;
        crToRed[i] = static_cast<int>(std::lround(1.402 * 16384 * c));
        cbToBlue[i] = static_cast<int>(std::lround(1.772 * 16384 * c));
        crToGreen[i] = -static_cast<int>(std::lround(0.71414 * 16384 * c));
        cbToGreen[i] = -static_cast<int>(std::lround(0.34414 * 16384 * c));
    }
    for (int i = 0; i < 1024; ++i)
        clamp[i] = static_cast<BYTE>(std::clamp(i - 384, 0, 255));
}

void IP_YCbCrTables::Row(const BYTE* y, const BYTE* cb, const BYTE* cr, BYTE* bgr, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        int luma = y[i];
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
        cb[i] = static_cast<BYTE>(std::clamp((tables[3][r] + tables[4][g] + tables[5][b]) >> 14, 0, 255));
        cr[i] = static_cast<BYTE>(std::clamp((tables[6][r] + tables[7][g] + tables[8][b]) >> 14, 0, 255));
    }
}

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
            int b = planar ? source[static_cast<ptrdiff_t>(k) * count + i] : source[4 * i + k];
            v[k] = inverted ? 255 - b : b;
        }
        int k = v[3];
        int red = 255 - (v[0] * (255 - k) / 255 + k);
        int green = 255 - (v[1] * (255 - k) / 255 + k);
        int blue = 255 - (v[2] * (255 - k) / 255 + k);
        target[3 * i] = clamp[blue + 256];
        target[3 * i + 1] = clamp[green + 256];
        target[3 * i + 2] = clamp[red + 256];
    }
}
