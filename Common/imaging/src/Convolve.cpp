#include "Common/imaging/Convolve.h"

#include "FilterSupport.h"
#include "KernelSupport.h"
#include "ParallelRows.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

using namespace filtersupport;

namespace
{
// One output row's interior, [half, width - half): every weight's product
// summed over the whole row at once (a loop the compiler vectorises), then
// divided, offset and clamped. Acc is the narrowest type the largest possible
// sum fits: uint16_t for weights of one sign below 258 in all, int32_t, else
// long long.
template <class Acc>
__attribute__((always_inline)) inline void ConvolveInterior(const BYTE* const* rows, const int* weights, int size,
                                                            int width, long long divisor, int offset, Acc* acc,
                                                            BYTE* out)
{
    const int half = size / 2;
    const int count = 3 * (width - 2 * half);
    std::fill(acc, acc + count, Acc(0));
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
        {
            const Acc w = static_cast<Acc>(weights[r * size + c]);
            if (w == 0)
                continue;
            const BYTE* p = rows[r] + 3 * c;
            for (int k = 0; k < count; ++k)
                acc[k] = static_cast<Acc>(acc[k] + w * static_cast<Acc>(p[k]));
        }
    BYTE* o = out + 3 * half;
    if constexpr (std::is_same_v<Acc, long long>)
    {
        for (int k = 0; k < count; ++k)
        {
            const long long v = acc[k] / divisor + offset;
            o[k] = static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
    else
    {
        // Sums and divisor are exact in the floating type (below 2^16 in a
        // float, 2^31 in a double), and a quotient that is not whole lies at
        // least 1/|sum| from the next whole number, far more than the type's
        // rounding: truncating it gives the integer quotient, in a loop that
        // vectorises where integer division does not.
        using Real = std::conditional_t<std::is_same_v<Acc, uint16_t>, float, double>;
        const Real d = static_cast<Real>(divisor), shift = static_cast<Real>(offset);
        for (int k = 0; k < count; ++k)
        {
            const Real v = static_cast<Real>(static_cast<int>(static_cast<Real>(acc[k]) / d)) + shift;
            o[k] = static_cast<BYTE>(static_cast<int>(v < 0 ? Real(0) : (v > 255 ? Real(255) : v)));
        }
    }
}

// The same loops built for processors with 256-bit vectors, chosen at run time.
template <class Acc>
void ConvolveInteriorPlain(const BYTE* const* rows, const int* weights, int size, int width, long long divisor,
                           int offset, Acc* acc, BYTE* out)
{
    ConvolveInterior(rows, weights, size, width, divisor, offset, acc, out);
}

template <class Acc>
__attribute__((target("avx2"))) void ConvolveInteriorAvx2(const BYTE* const* rows, const int* weights, int size,
                                                          int width, long long divisor, int offset, Acc* acc,
                                                          BYTE* out)
{
    ConvolveInterior(rows, weights, size, width, divisor, offset, acc, out);
}

template <class Acc>
void ConvolveRow(const BYTE* const* rows, const int* weights, int size, int width, long long divisor, int offset,
                 std::vector<Acc>& scratch, BYTE* out)
{
    scratch.resize(3 * static_cast<size_t>(width - 2 * (size / 2)));
    if (kernels::HasAvx2())
        ConvolveInteriorAvx2(rows, weights, size, width, divisor, offset, scratch.data(), out);
    else
        ConvolveInteriorPlain(rows, weights, size, width, divisor, offset, scratch.data(), out);
}

// Which accumulator a kernel's sums fit.
enum class Sums
{
    Small,  // uint16_t: weights of one sign (all 0 or more), 255 · their sum below 2^16
    Narrow, // int32_t
    Wide    // long long
};
} // namespace

CDIBPtr CConvolve::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* record = dynamic_cast<CConvolveParams*>(&params);
    if (!record || !record->kernel || !IsPlain24(input))
        return CDIBPtr();
    const int size = record->kernelSize;
    const int width = input->GetWidth(), height = input->GetHeight();
    if (size <= 0 || size % 2 == 0 || width < size || height < size)
        return CDIBPtr();
    CDIBPtr output = AllocateLike(input);
    if (output.IsNull())
        return output;
    const int* weights = record->kernel;
    long long sum = 0, magnitude = 0;
    bool noneNegative = true;
    for (int i = 0; i < size * size; ++i)
    {
        sum += weights[i];
        magnitude += std::llabs(weights[i]);
        noneNegative = noneNegative && weights[i] >= 0;
    }
    // The record's divisor when it has one, else the weights' sum, else none.
    const long long divisor = record->divisor != 0 && record->divisor != 1 ? record->divisor
                              : sum != 0 && sum != 1                       ? sum
                                                                           : 1;
    const int offset = record->offset;
    auto finish = [&](long long v) -> BYTE {
        v = v / divisor + offset;
        return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    const Sums sums = noneNegative && magnitude * 255 <= std::numeric_limits<uint16_t>::max() ? Sums::Small
                      : magnitude * 255 <= std::numeric_limits<int32_t>::max()                 ? Sums::Narrow
                                                                                                : Sums::Wide;
    const int half = size / 2;

    // Rows in parallel; only the calling thread reports, and a 0 answer stops
    // the rows not yet begun. The workers may take every row of a small
    // picture: the caller then still hears of the run once, after it.
    std::atomic<bool> going{true};
    bool reported = false; // written by the calling thread only
    const int threads = kernels::ThreadCountFor(width * height < 65536 ? 1 : 0, height);
    std::vector<std::vector<const BYTE*>> rowScratch(threads, std::vector<const BYTE*>(size));
    std::vector<std::vector<uint16_t>> smallScratch(threads);
    std::vector<std::vector<int32_t>> narrowScratch(threads);
    std::vector<std::vector<long long>> wideScratch(threads);
    constexpr int kRowsARun = 8;
    kernels::ParallelForDynamic(0, height, threads, kRowsARun, [&](int i, int slot) {
        if (!going.load(std::memory_order_relaxed))
            return;
        const BYTE* in = input->GetScanLine(i);
        BYTE* out = output->GetScanLine(i);
        const bool interiorRow = i >= half && i < height - half;
        // Pixels the kernel does not cover whole keep their own value times the sum.
        for (int j = 0; j < width; ++j)
        {
            if (interiorRow && j == half)
                j = width - half;
            if (j >= width)
                break;
            for (int ch = 0; ch < 3; ++ch)
                out[3 * j + ch] = finish(sum * in[3 * j + ch]);
        }
        if (interiorRow)
        {
            const BYTE** kernelRows = rowScratch[slot].data();
            for (int r = 0; r < size; ++r)
                kernelRows[r] = input->GetScanLine(i - half + r);
            if (sums == Sums::Small)
                ConvolveRow(kernelRows, weights, size, width, divisor, offset, smallScratch[slot], out);
            else if (sums == Sums::Narrow)
                ConvolveRow(kernelRows, weights, size, width, divisor, offset, narrowScratch[slot], out);
            else
                ConvolveRow(kernelRows, weights, size, width, divisor, offset, wideScratch[slot], out);
        }
        if (slot == 0)
        {
            reported = true;
            if (!Report(params, i, height))
                going.store(false, std::memory_order_relaxed);
        }
    });
    if (!going.load() || (!reported && !Report(params, height - 1, height)))
        return CDIBPtr();
    if (record->copyEdges)
    {
        for (int i = 0; i < height; ++i)
        {
            const BYTE* in = input->GetScanLine(i);
            BYTE* out = output->GetScanLine(i);
            if (i < half || i >= height - half)
                std::memcpy(out, in, 3 * static_cast<size_t>(width));
            else
            {
                std::memcpy(out, in, 3 * static_cast<size_t>(half));
                std::memcpy(out + 3 * (width - half), in + 3 * (width - half), 3 * static_cast<size_t>(half));
            }
            if (!Report(params, i, height))
                return CDIBPtr();
        }
    }
    return output;
}

CDIBPtr CConvolve::Run(const CDIBPtr& input)
{
    CConvolveParams params;
    return CImageFilter::Run(input, params);
}
