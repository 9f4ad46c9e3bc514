// Calling the batch filters as the engine does, with the settings of each
// operation, over the imaging tests' pictures and peers.
#pragma once

#include "FilterTestImages.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace batchfilters
{
using namespace testimages;

struct Scale
{
    int numerator = 100, denominator = 100;
};

// Process as a run calls it: the picture's own size as the full size.
inline int Apply(CBatchBaseFilter& filter, const CDIBPtr& input, CDIBPtr& output, CBatchPlusOperation* settings,
               Scale scale = {}, const SIZE* maxSize = nullptr, IP_ProgressCallback progress = nullptr,
               void* context = nullptr, int fullWidth = -1, int fullHeight = -1)
{
    const int w = fullWidth >= 0 ? fullWidth : (input.IsNull() ? 0 : input->GetWidth());
    const int h = fullHeight >= 0 ? fullHeight : (input.IsNull() ? 0 : input->GetHeight());
    return filter.Process(input, output, scale.numerator, scale.denominator, /*region=*/nullptr, w, h, maxSize,
                          progress, context, settings, DirEntryRefCountPtr(), /*optionsGroup=*/nullptr);
}

// The trace lines of the batch code while the object lives.
class TraceLines
{
public:
    TraceLines()
    {
        previous = SetBatchTraceHook([this](const CString& line) { lines.push_back(line); });
    }
    ~TraceLines() { SetBatchTraceHook(previous); }
    bool Heard(const WCHAR* text) const
    {
        for (const CString& line : lines)
            if (line.Find(text) >= 0)
                return true;
        return false;
    }
    std::vector<CString> lines;

private:
    BatchTextHook previous;
};

// A copy of every pixel byte, to see that an input stayed as it was.
inline std::vector<BYTE> Bytes(const CDIBPtr& p)
{
    std::vector<BYTE> out;
    if (p.IsNull())
        return out;
    const size_t used = (static_cast<size_t>(p->GetWidth()) * p->GetBitCount() + 7) / 8;
    for (int row = 0; row < p->GetHeight(); ++row)
        out.insert(out.end(), p->GetScanLine(row), p->GetScanLine(row) + used);
    return out;
}

// The mean absolute difference of two byte runs of one length, and the largest.
inline double MeanDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return a.empty() ? 0.0 : sum / double(a.size());
}
inline int LargestDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// A progress callback that cancels at once.
inline int CancelAtOnce(void*, int, int)
{
    return 0;
}
} // namespace batchfilters
