/*
 * Counts how often each sample value occurs in a DIB, per channel or as luminance, keeps such
 * counts in CHistogramSlot, and adds two small helpers that tint a picture and interpolate a
 * number. The colour counter clears the caller's arrays and spreads the rows over threads. The
 * 8-bit luminance and 16-bit grey counters run on the calling thread and add to what the array
 * already holds, so a fresh count needs a cleared array. The counting functions return 0 for a
 * picture they do not take or when the progress callback returns 0, and 1 otherwise.
 */
#include "Common/imaging/Histogram.h"

#include "KernelSupport.h"
#include "ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{
// Calls back only when finishing this row moves the whole percentage. With 1000 rows, rows 0 to 8
// stay silent and row 9 reports 1. The product is formed in 64 bits so that tall pictures do not
// overflow. False means the callback asked to stop.
bool ReportPercent(IP_ProgressCallback progress, void* data, int row, int height)
{
    if (!progress)
        return true;
    int before = static_cast<int>(static_cast<long long>(row) * 100 / height);
    int after = static_cast<int>(static_cast<long long>(row + 1) * 100 / height);
    return after == before || progress(data, after, 100) != 0;
}

} // namespace

// Any of the four arrays may be null and is then left out of the result. The others need 256
// entries, or 65536 for a 64-bit picture. Because the totals are added only at the very end, a
// cancelled run leaves the arrays at zero rather than partly filled.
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
    DWORD* const wanted[4] = {red, green, blue, luminance};
    for (DWORD* array : wanted)
        if (array)
            std::fill(array, array + bins, 0u);
    // Rows shared among threads, each counting into its own four arrays, summed
    // at the end; only the calling thread reports, by the rows finished so far.
    const int threads =
        kernels::ThreadCountFor(static_cast<long long>(width) * height < 65536 ? 1 : 0, std::max(height, 1));
    // Two sets a thread for the 24-bit loop, neighbours counted into either: a
    // run of one colour then does not wait on its own last increment.
    const int sets = depth == 24 ? 2 : 1;
    // One block holds red, green, blue and luminance, in the order of wanted. A thread owns one or
    // two neighbouring blocks: at 24 bits, thread 1 starts at entry 1 * 2 * 4 * 256 = 2048. No two
    // threads write the same entry, so the counts need no atomics.
    std::vector<DWORD> counts(static_cast<size_t>(threads) * sets * 4 * bins, 0u);
    std::atomic<int> rowsDone{0};
    std::atomic<bool> going{true};
    kernels::ParallelFor(0, height, threads, [&](int y, int thread) {
        // The loop is not broken off from inside; after a cancel the remaining rows return at
        // once.
        if (!going.load(std::memory_order_relaxed))
            return;
        DWORD* r = counts.data() + static_cast<size_t>(thread) * sets * 4 * bins;
        DWORD *g = r + bins, *b = g + bins, *l = b + bins;
        const BYTE* row = kernels::Row(bits, stride, y);
        if (depth == 24)
        {
            DWORD *r2 = l + bins, *g2 = r2 + bins, *b2 = g2 + bins, *l2 = b2 + bins;
            int x = 0;
            for (; x + 1 < width; x += 2)
            {
                const BYTE* p = row + 3 * x;
                const int cb = p[0], cg = p[1], cr = p[2], db = p[3], dg = p[4], dr = p[5];
                // The weights add up to 1024, so the shift by 10 keeps the result within 0 to 255.
                // Pure red gives 306 * 255 = 78030, which lands in bin 76.
                ++r[cr], ++g[cg], ++b[cb], ++l[(306 * cr + 601 * cg + 117 * cb) >> 10];
                ++r2[dr], ++g2[dg], ++b2[db], ++l2[(306 * dr + 601 * dg + 117 * db) >> 10];
            }
            // The pair loop leaves the last pixel of an odd width over.
            if (x < width)
            {
                const int cb = row[3 * x], cg = row[3 * x + 1], cr = row[3 * x + 2];
                ++r[cr], ++g[cg], ++b[cb], ++l[(306 * cr + 601 * cg + 117 * cb) >> 10];
            }
        }
        else if (depth == 64)
            for (int x = 0; x < width; ++x)
            {
                WORD s[3];
                // The 64-bit samples lie red first, unlike the blue-first 24-bit ones. Only the
                // first three of the four words are copied, so the fourth is not counted.
                std::memcpy(s, row + 8 * x, 6);
                const int cr = s[0], cg = s[1], cb = s[2];
                ++r[cr], ++g[cg], ++b[cb], ++l[std::min((587 * cg + 299 * cr + 114 * cb) / 1000, 65535)];
            }
        else
            for (int x = 0; x < width; ++x)
            {
                int index = depth == 8 ? row[x] : kernels::GetPackedPixel(row, depth, x);
                // An index past the end of the colour table counts as black instead of reading
                // beyond the table.
                RGBQUAD q = index < entries ? table[index] : RGBQUAD{0, 0, 0, 0};
                ++r[q.rgbRed], ++g[q.rgbGreen], ++b[q.rgbBlue];
                ++l[(306 * q.rgbRed + 601 * q.rgbGreen + 117 * q.rgbBlue) >> 10];
            }
        // The shared counter gives each finished row its own number. A percentage step reached by
        // another thread goes unreported, so the callback may be called for fewer steps than in a
        // serial run.
        const int done = rowsDone.fetch_add(1, std::memory_order_relaxed) + 1;
        if (thread == 0 && !ReportPercent(progress, data, done - 1, height))
            going.store(false, std::memory_order_relaxed);
    });
    if (!going.load())
        return 0;
    for (int c = 0; c < 4; ++c)
        if (DWORD* array = wanted[c])
            for (int t = 0; t < threads * sets; ++t)
            {
                // Block t belongs to thread t / sets; the blocks are summed alike, whichever
                // thread or pixel parity filled them.
                const DWORD* part = counts.data() + (static_cast<size_t>(t) * 4 + c) * bins;
                for (size_t i = 0; i < bins; ++i)
                    array[i] += part[i];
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
    // The 8-bit path counts the stored byte itself and does not look it up in the colour table. A
    // cancel here leaves the counts of the rows done so far.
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
        // The sample is put together low byte first, then shifted down to its bin: bytes 0x34 and
        // 0x12 give 4660, which is bin 4660 with shift 0 and bin 18 with shift 8.
        for (int x = 0; x < width; ++x)
            ++counts[(row[2 * x] | (row[2 * x + 1] << 8)) >> shift];
        if (!ReportPercent(progress, data, y, height))
            return 0;
    }
    return 1;
}
} // namespace

// Counts every 16-bit value separately, so the array needs 65536 entries.
int IP_HistogramGrey16Kernel(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* counts,
                             IP_ProgressCallback progress, void* data)
{
    return CountGrey16(header, bits, counts, 0, progress, data);
}

// Keeps only the high byte of a sample, so 256 entries are enough.
int IP_CalcHistogramGrey16(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* luminance,
                           IP_ProgressCallback progress, void* data)
{
    return CountGrey16(header, bits, luminance, 8, progress, data);
}

// ---- CHistogramSlot ------------------------------------------------------------------------

CHistogramSlot::CHistogramSlot(int n)
{
    // Reset compares bins with the new size, so it needs a defined value first.
    bins = 0;
    Reset(n);
    valid = false; // nothing counted yet: a new histogram's slots are not usable
}

// Keeps the storage when the size is unchanged and only zeroes it; otherwise the four arrays are
// allocated anew. Either way the slot is marked valid, which callers wanting the opposite must
// undo afterwards.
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

// Folds 256 neighbouring bins into one, so the totals stay the same. The maxima still describe the
// wide bins until ComputeMaxima runs again. Slots of another size are left alone.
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
    // Must follow the Reset, which sets valid to true. Invalidating therefore also discards the
    // counts and returns the slot to 256 bins.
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

// Compares size, validity and counts. The maxima are left out.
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
                // Both halves are taken before adding, so the sum is at most 127 + 127 = 254 and
                // fits a byte. An 8-bit row has one sample a pixel and is mixed with the blue part
                // of the colour alone.
                px[0] = static_cast<BYTE>(px[0] / 2 + blue / 2);
                px[1] = static_cast<BYTE>(px[1] / 2 + green / 2);
                px[2] = static_cast<BYTE>(px[2] / 2 + red / 2);
            }
    }
}

// This form returns exactly a at t = 0 and b at t = 1 for finite values; t outside that range
// extrapolates.
long double IP_Lerp(long double a, long double b, long double t)
{
    return (1 - t) * a + t * b;
}
