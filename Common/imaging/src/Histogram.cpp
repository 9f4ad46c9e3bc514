#include "Common/imaging/Histogram.h"

#include "KernelSupport.h"

#include <algorithm>
#include <cstring>

namespace
{
bool ReportPercent(IP_ProgressCallback progress, void* data, int row, int height)
{
    if (!progress)
        return true;
    int before = static_cast<int>(static_cast<long long>(row) * 100 / height);
    int after = static_cast<int>(static_cast<long long>(row + 1) * 100 / height);
    return after == before || progress(data, after, 100) != 0;
}

inline void Add(DWORD* array, int index)
{
    if (array)
        ++array[index];
}

} // namespace

int IP_CalcHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* red, DWORD* green, DWORD* blue,
                     DWORD* luminance, IP_ProgressCallback progress, void* data)
{
    if (!header || !bits)
        return 0;
    if (header->biCompression != BI_RGB && header->biCompression != BI_RGB16)
        return 0;
    int depth = header->biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 64)
        return 0;
    int width = header->biWidth, height = kernels::Height(header);
    int stride = kernels::RowBytes(width, depth);
    const RGBQUAD* table = DIBColorTable(header);
    int entries = DIBNumColors(header);
    const size_t bins = depth == 64 ? 65536 : 256;
    for (DWORD* array : {red, green, blue, luminance})
        if (array)
            std::fill(array, array + bins, 0u);
    for (int y = 0; y < height; ++y)
    {
        const BYTE* row = kernels::Row(bits, stride, y);
        for (int x = 0; x < width; ++x)
        {
            int r, g, b;
            if (depth == 24)
            {
                b = row[3 * x];
                g = row[3 * x + 1];
                r = row[3 * x + 2];
            }
            else if (depth == 64)
            {
                WORD s[3];
                std::memcpy(s, row + 8 * x, 6);
                r = s[0];
                g = s[1];
                b = s[2];
                Add(red, r);
                Add(green, g);
                Add(blue, b);
                Add(luminance, std::min((587 * g + 299 * r + 114 * b) / 1000, 65535));
                continue;
            }
            else
            {
                int index = depth == 8 ? row[x] : kernels::GetPackedPixel(row, depth, x);
                RGBQUAD q = index < entries ? table[index] : RGBQUAD{0, 0, 0, 0};
                b = q.rgbBlue;
                g = q.rgbGreen;
                r = q.rgbRed;
            }
            Add(red, r);
            Add(green, g);
            Add(blue, b);
            Add(luminance, (306 * r + 601 * g + 117 * b) >> 10);
        }
        if (!ReportPercent(progress, data, y, height))
            return 0;
    }
    return 1;
}

int IP_CalcLuminanceHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* luminance,
                              IP_ProgressCallback progress, void* data)
{
    if (!header || !bits || !luminance)
        return 0;
    if (header->biBitCount == 24)
        return IP_CalcHistogram(header, bits, nullptr, nullptr, nullptr, luminance, progress, data);
    if (header->biBitCount != 8 || header->biCompression != BI_RGB)
        return 0;
    int width = header->biWidth, height = kernels::Height(header), stride = kernels::RowBytes(width, 8);
    for (int y = 0; y < height; ++y)
    {
        const BYTE* row = kernels::Row(bits, stride, y);
        for (int x = 0; x < width; ++x)
            ++luminance[row[x]];
        if (!ReportPercent(progress, data, y, height))
            return 0;
    }
    return 1;
}

namespace
{
int CountGrey16(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* counts, int shift,
                IP_ProgressCallback progress, void* data)
{
    if (!header || !bits || !counts || header->biBitCount != 16 || header->biCompression != BI_GREY16)
        return 0;
    int width = header->biWidth, height = kernels::Height(header), stride = kernels::RowBytes(width, 16);
    for (int y = 0; y < height; ++y)
    {
        const BYTE* row = kernels::Row(bits, stride, y);
        for (int x = 0; x < width; ++x)
            ++counts[(row[2 * x] | (row[2 * x + 1] << 8)) >> shift];
        if (!ReportPercent(progress, data, y, height))
            return 0;
    }
    return 1;
}
} // namespace

int IP_HistogramGrey16Kernel(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* counts,
                             IP_ProgressCallback progress, void* data)
{
    return CountGrey16(header, bits, counts, 0, progress, data);
}

int IP_CalcHistogramGrey16(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* luminance,
                           IP_ProgressCallback progress, void* data)
{
    return CountGrey16(header, bits, luminance, 8, progress, data);
}

// ---- CHistogramSlot ------------------------------------------------------------------------

CHistogramSlot::CHistogramSlot(int n)
{
    bins = 0;
    Reset(n);
    valid = false; // nothing counted yet: a new histogram's slots are not usable
}

void CHistogramSlot::Reset(int n)
{
    if (n != bins || counts[0].size() != static_cast<size_t>(n))
    {
        bins = n;
        for (auto& c : counts)
            c.assign(n, 0);
    }
    else
        for (auto& c : counts)
            std::fill(c.begin(), c.end(), 0u);
    std::fill(std::begin(maxima), std::end(maxima), 0u);
    valid = true;
}

void CHistogramSlot::ReduceTo256()
{
    if (bins != 65536)
        return;
    for (auto& c : counts)
    {
        std::vector<DWORD> reduced(256, 0);
        for (int i = 0; i < 65536; ++i)
            reduced[i >> 8] += c[i];
        c.swap(reduced);
    }
    bins = 256;
}

void CHistogramSlot::ComputeMaxima()
{
    for (int k = 0; k < 4; ++k)
        maxima[k] = counts[k].empty() ? 0 : *std::max_element(counts[k].begin(), counts[k].end());
}

void CHistogramSlot::SetValid(bool v)
{
    if (!v)
        Reset(256);
    valid = v;
}

void CHistogramSlot::CopyFrom(const CHistogramSlot& other)
{
    // The whole of a source of another bin count, not its first 256 bins.
    bins = other.bins;
    valid = other.valid;
    for (int k = 0; k < 4; ++k)
    {
        counts[k] = other.counts[k];
        maxima[k] = other.maxima[k];
    }
}

bool CHistogramSlot::Equals(const CHistogramSlot& other) const
{
    if (bins != other.bins || valid != other.valid)
        return false;
    for (int k = 0; k < 4; ++k)
        if (counts[k] != other.counts[k])
            return false;
    return true;
}

// ---- small helpers of the filter base and the thumbnails ---------------------------------------

void IP_TintDIB(const CDIBPtr& picture, COLORREF colour)
{
    if (picture.IsNull() || !picture->GetBits())
        return;
    const int bits = picture->GetBitCount(), width = picture->GetWidth(), height = picture->GetHeight();
    const int red = GetRValue(colour), green = GetGValue(colour), blue = GetBValue(colour);
    if (bits != 24 && bits != 8)
        return;
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = picture->GetScanLine(y);
        if (bits == 8)
            for (int x = 0; x < width; ++x)
                row[x] = static_cast<BYTE>(row[x] / 2 + blue / 2);
        else
            for (int x = 0; x < width; ++x)
            {
                BYTE* px = row + 3 * x;
                px[0] = static_cast<BYTE>(px[0] / 2 + blue / 2);
                px[1] = static_cast<BYTE>(px[1] / 2 + green / 2);
                px[2] = static_cast<BYTE>(px[2] / 2 + red / 2);
            }
    }
}

long double IP_Lerp(long double a, long double b, long double t)
{
    return (1 - t) * a + t * b;
}
