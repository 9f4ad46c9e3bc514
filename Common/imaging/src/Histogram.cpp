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

int CountColour(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* red, DWORD* green, DWORD* blue,
                DWORD* luminance, IP_ProgressCallback progress, void* data, bool deepLumaPerMille)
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
                int l = deepLumaPerMille ? (587 * g + 299 * r + 114 * b) / 1000
                                         : static_cast<int>((306LL * r + 601LL * g + 117LL * b) >> 10);
                Add(luminance, std::min(l, 65535));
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
} // namespace

int IP_HistogramKernel(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* red, DWORD* green, DWORD* blue,
                       DWORD* luminance, IP_ProgressCallback progress, void* data)
{
    return CountColour(header, bits, red, green, blue, luminance, progress, data, false);
}

int CountColourHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* red, DWORD* green, DWORD* blue,
                         DWORD* luminance, IP_ProgressCallback progress, void* data)
{
    if (!red || !green || !blue || !luminance)
        return 0;
    return CountColour(header, bits, red, green, blue, luminance, progress, data, true);
}

int IP_HistogramGrey8Kernel(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* luminance,
                            IP_ProgressCallback progress, void* data)
{
    if (!header || !bits || !luminance)
        return 0;
    if (header->biBitCount == 24)
        return IP_HistogramKernel(header, bits, nullptr, nullptr, nullptr, luminance, progress, data);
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

int CountGrey8Histogram(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* luminance,
                        IP_ProgressCallback progress, void* data)
{
    return IP_HistogramGrey8Kernel(header, bits, luminance, progress, data);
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

int CountGrey16Histogram(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* luminance,
                         IP_ProgressCallback progress, void* data)
{
    return CountGrey16(header, bits, luminance, 8, progress, data);
}

// ---- CHistogramData ------------------------------------------------------------------------

CHistogramData::CHistogramData(int n)
{
    Resize(n);
    valid = false;
}

void CHistogramData::Resize(int n)
{
    levels = n;
    for (auto& c : counts)
        c.assign(n, 0);
    std::fill(std::begin(peaks), std::end(peaks), 0u);
    valid = true;
}

void CHistogramData::Fold()
{
    if (levels != 65536)
        return;
    for (auto& c : counts)
    {
        std::vector<DWORD> folded(256, 0);
        for (int i = 0; i < 65536; ++i)
            folded[i >> 8] += c[i];
        c.swap(folded);
    }
    levels = 256;
}

void CHistogramData::ComputePeaks()
{
    for (int k = 0; k < 4; ++k)
        peaks[k] = counts[k].empty() ? 0 : *std::max_element(counts[k].begin(), counts[k].end());
}

void CHistogramData::SetValid(bool v)
{
    if (!v)
        Resize(256);
    valid = v;
}

void CHistogramData::CopyFrom(const CHistogramData& other)
{
    levels = other.levels;
    valid = other.valid;
    for (int k = 0; k < 4; ++k)
    {
        counts[k] = other.counts[k];
        peaks[k] = other.peaks[k];
    }
    picture = other.picture;
}

bool CHistogramData::Equals(const CHistogramData& other) const
{
    if (levels != other.levels || valid != other.valid)
        return false;
    for (int k = 0; k < 4; ++k)
        if (counts[k] != other.counts[k])
            return false;
    return true;
}
