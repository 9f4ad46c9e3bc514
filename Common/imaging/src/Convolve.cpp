#include "Common/imaging/Convolve.h"

#include "FilterSupport.h"

#include <cstring>
#include <vector>

using namespace filtersupport;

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
    int sum = 0;
    for (int i = 0; i < size * size; ++i)
        sum += weights[i];
    const int divisor = record->divisor;
    const int offset = record->offset;
    auto finish = [&](long long v) -> BYTE {
        if (divisor != 0 && divisor != 1)
            v /= divisor;
        else if (sum != 0 && sum != 1)
            v /= sum;
        v += offset;
        return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    const int half = size / 2;
    std::vector<const BYTE*> rows(size);
    for (int i = 0; i < height; ++i)
    {
        const BYTE* in = input->GetScanLine(i);
        BYTE* out = output->GetScanLine(i);
        bool interiorRow = i >= half && i < height - half;
        if (interiorRow)
            for (int r = 0; r < size; ++r)
                rows[r] = input->GetScanLine(i - half + r);
        for (int j = 0; j < width; ++j)
        {
            for (int ch = 0; ch < 3; ++ch)
            {
                long long v;
                if (interiorRow && j >= half && j < width - half)
                {
                    v = 0;
                    for (int r = 0; r < size; ++r)
                    {
                        const BYTE* p = rows[r] + 3 * (j - half) + ch;
                        const int* w = weights + r * size;
                        for (int c = 0; c < size; ++c)
                            v += static_cast<long long>(w[c]) * p[3 * c];
                    }
                }
                else
                    v = static_cast<long long>(sum) * in[3 * j + ch];
                out[3 * j + ch] = finish(v);
            }
        }
        if (!Report(params, i, height))
            return CDIBPtr();
    }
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
