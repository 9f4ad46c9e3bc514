#include "Common/imaging/Skeletonize.h"

#include "Common/imaging/DIBFactory.h"

#include <cstring>

namespace
{

// The counters one pass gathers round a pixel and its two row neighbours.
struct SkeletonCounts
{
    int n = 0;      // foreground neighbours
    int t = 0;      // steps round the ring from background to foreground
    bool a = false; // next-row centre, right and left all background
    bool b = false; // next-row centre, right and previous-row centre all background
};

class SkeletonRows
{
public:
    SkeletonRows(CDIB& picture) : bits_(picture.GetBits()), stride_(picture.GetStride()) {}

    int Sum(int x, int row) const
    {
        const BYTE* p = bits_ + size_t(row) * stride_ + 3 * size_t(x);
        return p[0] + p[1] + p[2];
    }
    bool Foreground(int x, int row) const { return Sum(x, row) > kSkeletonBright; }
    void Clear(int x, int row) { std::memset(bits_ + size_t(row) * stride_ + 3 * size_t(x), 0, 3); }

    // Adds the pixel's ring to the counters. The ring runs next-row left,
    // next-row centre, next-row right, right, previous-row right,
    // previous-row centre, previous-row left, left, and back.
    void Evaluate(int x, int row, SkeletonCounts& c) const
    {
        const bool ring[8] = {Foreground(x - 1, row + 1), Foreground(x, row + 1), Foreground(x + 1, row + 1),
                              Foreground(x + 1, row),     Foreground(x + 1, row - 1), Foreground(x, row - 1),
                              Foreground(x - 1, row - 1), Foreground(x - 1, row)};
        for (int k = 0; k < 8; ++k)
        {
            c.n += ring[k];
            c.t += !ring[k] && ring[(k + 1) % 8];
        }
        if (!ring[1] && !ring[3] && !ring[7])
            c.a = true;
        if (!ring[1] && !ring[3] && !ring[5])
            c.b = true;
    }

private:
    BYTE* bits_;
    DWORD stride_;
};

} // namespace

int IP_Skeletonize(const CDIB& input, CDIB& output, IP_ProgressCallback progress, void* data)
{
    if (!input.GetBits() || !output.GetBits() || input.GetBitCount() != 24 || output.GetBitCount() != 24 ||
        input.GetWidth() != output.GetWidth() || input.GetHeight() != output.GetHeight())
        return 0;
    std::memcpy(output.GetBits(), input.GetBits(), input.GetImageSize());
    const int width = input.GetWidth(), height = input.GetHeight();
    if (height <= 4)
        return 1;
    SkeletonRows rows(output);
    for (bool changed = true; changed;)
    {
        changed = false;
        for (int row = 2; row <= height - 3; ++row)
        {
            for (int x = 2; x <= width - 3; ++x)
            {
                if (rows.Sum(x, row) < kSkeletonBright)
                    continue;
                SkeletonCounts c;
                rows.Evaluate(x, row, c);
                if (c.n < 2 || c.n > 6 || c.t != 1)
                    continue;
                rows.Evaluate(x - 1, row, c);
                if (!(c.a || c.t != 1))
                    continue;
                rows.Evaluate(x + 1, row, c);
                if (c.b || c.t != 1)
                {
                    // Deleted at once: the rest of the pass sees it gone.
                    rows.Clear(x, row);
                    changed = true;
                }
            }
            if (progress && !progress(data, row, height))
                return 0;
        }
    }
    return 1;
}

CDIBPtr CSkeletonize::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    if (input.IsNull() || !input->GetBits() || input->GetBitCount() != 24)
        return CDIBPtr();
    source = input;
    CDIBPtr output;
    {
        CDIBFactoryLock factory;
        if (factory.IsValid())
            output = factory->GetDIB(input->GetWidth(), input->GetHeight(), 24, 0, nullptr, nullptr, FALSE);
    }
    if (!output.IsNull() && !IP_Skeletonize(*input, *output, params.progress, params.progressData))
        output.Release();
    source.Release();
    return output;
}
