/*
 * Softens or sharpens a picture by replacing each inner pixel with a weighted mean of itself and
 * its eight neighbours. The picture entry points go through RunOnPicture, which allocates the
 * result and hands 24-bit data to a BYTE kernel and 64-bit data to a WORD kernel. Sixteen-bit grey
 * takes a detour through RGB and is turned back at the end. The header-and-bits entry points lead
 * straight to Apply, where the filtering and the checks on shape and strength happen.
 */
#include "Common/imaging/SoftenSharpen.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelFormatConversion.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Weights of a 3 × 3 stencil: centre once, edge for the four direct neighbours, corner for the
// four diagonal ones. The divisor is the sum of all nine weights, so a flat area keeps its value.
struct Stencil
{
    int centre, edge, corner, divisor;
};

// A higher amount lowers the centre weight and so blurs more. Amount 0 gives centre 50 and divisor
// 62; amount 100 gives centre 0 and divisor 12, leaving just the neighbours.
Stencil SoftenStencil(int amount)
{
    int c = static_cast<int>((100 - amount) * 0.5);
    return {c, 2, 1, std::max(1, c + 12)};
}

// The neighbours are subtracted here. Amount 0 gives centre 70 and divisor 58, amount 100 gives
// centre 20 and divisor 8, so a smaller centre means stronger sharpening.
Stencil SharpenStencil(int amount)
{
    int c = static_cast<int>((140 - amount) * 0.5);
    return {c, -2, -1, std::max(1, c - 12)};
}

// Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which become 16 bytes.
int Stride(const BITMAPINFOHEADER* h)
{
    return ((h->biWidth * h->biBitCount + 31) / 32) * 4;
}

// T: BYTE (3 samples a pixel) or WORD (4 samples, the fourth copied).
template <typename T, int Samples>
int Apply(const BITMAPINFOHEADER* sh, const BYTE* sb, const BITMAPINFOHEADER* dh, BYTE* db, int amount, bool soften,
          IP_ProgressCallback progress, void* data)
{
    constexpr int bits = Samples == 3 ? 24 : 64;
    if (!sh || !sb || !dh || !db || amount < 0 || amount > 100 || sh->biBitCount != bits)
        return 0;
    if (bits == 24 && sh->biCompression != BI_RGB)
        return 0;
    // A negative biHeight marks a top-down picture. The stencil is symmetric, so rows are taken in
    // memory order whatever the sign.
    const int width = sh->biWidth, height = std::abs(sh->biHeight);
    // The destination must be the source's twin; another shape would be written past.
    if (dh->biBitCount != bits || dh->biWidth != width || std::abs(dh->biHeight) != height || width <= 0)
        return 0;
    const int stride = Stride(sh);
    if (height <= 3)
    {
        std::memcpy(db, sb, static_cast<size_t>(stride) * height);
        return 1;
    }
    const Stencil k = soften ? SoftenStencil(amount) : SharpenStencil(amount);
    constexpr int top = Samples == 3 ? 255 : 65535;
    // Rows r − 1, r, r + 1 in slots (r − 1) % 3, r % 3, (r + 1) % 3.
    std::vector<T> ring(static_cast<size_t>(3) * width * Samples);
    const size_t rowSamples = static_cast<size_t>(width) * Samples;
    // Loading row r + 1 overwrites row r − 2, which is no longer needed. The stencil reads its
    // samples from these copies, not from the picture buffers.
    auto slot = [&](int r) { return ring.data() + static_cast<size_t>(r % 3) * rowSamples; };
    auto load = [&](int r) { std::memcpy(slot(r), sb + static_cast<size_t>(stride) * r, rowSamples * sizeof(T)); };
    // The first and last rows lack a neighbour on one side and are copied unfiltered.
    std::memcpy(db, sb, stride);
    std::memcpy(db + static_cast<size_t>(stride) * (height - 1), sb + static_cast<size_t>(stride) * (height - 1), stride);
    load(0);
    load(1);
    for (int r = 1; r < height - 1; ++r)
    {
        // A zero from the callback cancels and leaves the destination partly written; RunOnPicture
        // then drops it.
        if (progress && !progress(data, r, height))
            return 0;
        load(r + 1);
        const T* below = slot(r - 1);
        const T* here = slot(r);
        const T* above = slot(r + 1);
        T* out = reinterpret_cast<T*>(db + static_cast<size_t>(stride) * r);
        std::memcpy(out, here, Samples * sizeof(T));
        std::memcpy(out + (width - 1) * Samples, here + (width - 1) * Samples, Samples * sizeof(T));
        for (int x = 1; x < width - 1; ++x)
        {
            for (int c = 0; c < 3; ++c)
            {
                const int i = x * Samples + c;
                const long long corners = static_cast<long long>(below[i - Samples]) + below[i + Samples] +
                                          above[i - Samples] + above[i + Samples];
                const long long edges = static_cast<long long>(below[i]) + above[i] + here[i - Samples] + here[i + Samples];
                const long long sum = k.corner * corners + k.edge * edges + static_cast<long long>(k.centre) * here[i];
                // Half the divisor is added to round. Sharpening at 100 with 200 amid neighbours
                // of 100 gives 4000 − 1200 = 2800, then 2804 / 8 = 350, clamped to 255 for bytes.
                const long long v = (sum + k.divisor / 2) / k.divisor;
                out[i] = static_cast<T>(std::clamp<long long>(v, 0, top));
            }
            if constexpr (Samples == 4)
                out[x * 4 + 3] = here[x * 4 + 3];
        }
    }
    return 1;
}

using Kernel = int (*)(const BITMAPINFOHEADER*, const BYTE*, const BITMAPINFOHEADER*, BYTE*, int, IP_ProgressCallback,
                       void*);

CDIBPtr RunOnPicture(const CDIBPtr& source, int strength, Kernel narrow, Kernel wide, IP_ProgressCallback progress,
                     void* data)
{
    if (source.IsNull() || !source->GetBits())
        return CDIBPtr();
    CDIBPtr work = source;
    const int format = source->GetPixelFormat();
    const bool grey16 = format == PF_GREY16;
    if (grey16)
    {
        work = IP_ConvertGrey16ToRGB16(source, nullptr, nullptr);
        if (work.IsNull())
            return work;
    }
    const int bits = work->GetBitCount();
    if (bits != 24 && bits != 64)
        return CDIBPtr();
    CDIBPtr target;
    {
        // The factory lock ends with this block, so it is not held while the kernel runs.
        CDIBFactoryLock factory;
        if (!factory.IsValid())
            return CDIBPtr();
        target = factory->GetDIB(work->GetWidth(), work->GetHeight(), bits, 0, nullptr, nullptr, FALSE);
    }
    if (target.IsNull())
        return target;
    Kernel kernel = bits == 24 ? narrow : wide;
    if (!kernel(work->GetInfoHeader(), work->GetBits(), target->GetInfoHeader(), target->GetBits(), strength, progress,
                data))
        return CDIBPtr();
    return grey16 ? IP_ConvertRGB16ToGrey16(target, nullptr, nullptr) : target;
}
} // namespace

int IP_Soften24(const BITMAPINFOHEADER* sh, const BYTE* sb, const BITMAPINFOHEADER* dh, BYTE* db, int amount,
                IP_ProgressCallback progress, void* data)
{
    return Apply<BYTE, 3>(sh, sb, dh, db, amount, true, progress, data);
}

int IP_Sharpen24(const BITMAPINFOHEADER* sh, const BYTE* sb, const BITMAPINFOHEADER* dh, BYTE* db, int amount,
                 IP_ProgressCallback progress, void* data)
{
    return Apply<BYTE, 3>(sh, sb, dh, db, amount, false, progress, data);
}

int IP_Soften64(const BITMAPINFOHEADER* sh, const BYTE* sb, const BITMAPINFOHEADER* dh, BYTE* db, int amount,
                IP_ProgressCallback progress, void* data)
{
    return Apply<WORD, 4>(sh, sb, dh, db, amount, true, progress, data);
}

int IP_Sharpen64(const BITMAPINFOHEADER* sh, const BYTE* sb, const BITMAPINFOHEADER* dh, BYTE* db, int amount,
                 IP_ProgressCallback progress, void* data)
{
    return Apply<WORD, 4>(sh, sb, dh, db, amount, false, progress, data);
}

CDIBPtr IP_SoftenDIB(const CDIBPtr& source, int strength, IP_ProgressCallback progress, void* data)
{
    return RunOnPicture(source, strength, IP_Soften24, IP_Soften64, progress, data);
}

CDIBPtr IP_SharpnessDIB(const CDIBPtr& source, int strength, IP_ProgressCallback progress, void* data)
{
    return RunOnPicture(source, strength, IP_Sharpen24, IP_Sharpen64, progress, data);
}
