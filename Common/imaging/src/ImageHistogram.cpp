#include "Common/imaging/ImageHistogram.h"

#include <algorithm>

CImageHistogram::CImageHistogram() = default;

void CImageHistogram::CopyFrom(const CImageHistogram& other)
{
    pixelCount = other.pixelCount;
    bins = other.bins;
    currentSlot = other.currentSlot;
    grey = other.grey;
    for (int i = 0; i < 3; ++i)
        slots[i].CopyFrom(other.slots[i]);
}

bool CImageHistogram::Equals(const CImageHistogram& other) const
{
    if (pixelCount != other.pixelCount || bins != other.bins || grey != other.grey)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!slots[i].Equals(other.slots[i]))
            return false;
    return true;
}

void CImageHistogram::SetCurrentSlot(int slot)
{
    if (slot >= 0 && slot < 3)
        currentSlot = slot;
}

CHistogramSlot* CImageHistogram::GetSlotData(int slot)
{
    if (slot == -1)
        slot = currentSlot;
    return (slot >= 0 && slot < 3) ? &slots[slot] : nullptr;
}

bool CImageHistogram::IsValid() const
{
    return Current().valid;
}

void CImageHistogram::SetSlotValid(int slot, bool valid)
{
    if (CHistogramSlot* data = GetSlotData(slot))
        data->SetValid(valid);
}

DWORD CImageHistogram::GetPeak(bool red, bool green, bool blue, bool luminance) const
{
    DWORD peak = 0;
    bool flags[4] = {red, green, blue, luminance};
    for (int k = 0; k < 4; ++k)
        if (flags[k])
            peak = std::max(peak, Current().maxima[k]);
    return peak;
}

int CImageHistogram::CalculateSlot(const CDIBPtr& picture, int slot)
{
    CHistogramSlot* data = GetSlotData(slot);
    if (!data)
        return 0;
    if (picture.IsNull() || !picture->GetBits() || !picture->GetInfoHeader())
    {
        data->SetValid(false);
        return 0;
    }
    const BITMAPINFOHEADER* header = picture->GetInfoHeader();
    int format = picture->GetPixelFormat();
    int depth = picture->GetBitCount();
    int result = 0;
    if (format == PF_GREY8)
    {
        data->Reset(256);
        result = IP_CalcLuminanceHistogram(header, picture->GetBits(), data->counts[3].data(), nullptr, nullptr);
    }
    else if (format == PF_GREY16)
    {
        data->Reset(256);
        result = IP_CalcHistogramGrey16(header, picture->GetBits(), data->counts[3].data(), nullptr, nullptr);
    }
    else if ((depth == 1 || depth == 4 || depth == 8 || depth == 24 || depth == 64) &&
             (header->biCompression == BI_RGB || header->biCompression == BI_RGB16))
    {
        data->Reset(depth == 64 ? 65536 : 256);
        result = IP_CalcHistogram(header, picture->GetBits(), data->counts[0].data(), data->counts[1].data(),
                                      data->counts[2].data(), data->counts[3].data(), nullptr, nullptr);
        data->ReduceTo256();
    }
    if (!result)
    {
        data->SetValid(false);
        return 0;
    }
    pixelCount = picture->GetWidth() * picture->GetHeight();
    bins = 256;
    data->valid = true;
    data->ComputeMaxima();
    grey = (data->maxima[0] == 0 && data->maxima[1] == 0) ? 1 : 0;
    return 1;
}

int CImageHistogram::Calculate(const CDIBPtr& picture)
{
    if (!picture.IsNull() && picture->GetBits() && picture->GetInfoHeader() && CalculateSlot(picture, 0))
    {
        currentSlot = 0;
        return 1;
    }
    for (auto& slot : slots)
        slot.SetValid(false);
    return 0;
}

int CImageHistogram::SetData(const DWORD* red, const DWORD* green, const DWORD* blue, const DWORD* luminance,
                             int levels, int pixels, int slot)
{
    CHistogramSlot* data = GetSlotData(slot);
    if (!data)
        return 0;
    pixelCount = pixels;
    if (levels != 256 && levels != 65536)
    {
        data->SetValid(false);
        return 0;
    }
    data->Reset(levels);
    const DWORD* arrays[4] = {red, green, blue, luminance};
    for (int k = 0; k < 4; ++k)
        if (arrays[k])
            std::copy(arrays[k], arrays[k] + levels, data->counts[k].begin());
    data->ReduceTo256();
    bins = 256;
    data->valid = true;
    data->ComputeMaxima();
    return 1;
}

const std::vector<DWORD>* CImageHistogram::Selected(int selector) const
{
    const CHistogramSlot& data = Current();
    int index = selector == 0 ? 0 : selector == 1 ? 2 : selector == 2 ? 1 : 3;
    const std::vector<DWORD>& array = data.counts[index];
    return array.size() >= static_cast<size_t>(bins) ? &array : nullptr;
}

void CImageHistogram::GetStatistics(int selector, int first, int last, double* percentBelow, int* countBelow,
                                    double* percentWithin, int* countWithin, double* percentAbove, int* countAbove,
                                    int* mean, int* median) const
{
    first = std::clamp(first, 0, bins - 1);
    last = std::clamp(last, first, bins - 1);
    const std::vector<DWORD>* array = Selected(selector);
    if (!array)
        return;
    long long below = 0, within = 0, above = 0, weighted = 0, running = 0;
    int medianLevel = 0;
    double half = pixelCount / 2.0;
    for (int i = 0; i < bins; ++i)
    {
        long long c = (*array)[i];
        if (i < first)
            below += c;
        else if (i > last)
            above += c;
        else
            within += c;
        weighted += static_cast<long long>(i) * c;
        running += c;
        if (running < half)
            medianLevel = i;
    }
    long long total = below + within + above;
    auto percent = [total](long long c) { return total ? static_cast<double>(c) / total * 100.0 : 0.0; };
    if (percentBelow) *percentBelow = percent(below);
    if (countBelow) *countBelow = total ? static_cast<int>(below) : 0;
    if (percentWithin) *percentWithin = percent(within);
    if (countWithin) *countWithin = total ? static_cast<int>(within) : 0;
    if (percentAbove) *percentAbove = percent(above);
    if (countAbove) *countAbove = total ? static_cast<int>(above) : 0;
    if (mean) *mean = total ? static_cast<int>(weighted / total) : 0;
    if (median) *median = medianLevel;
}

int CImageHistogram::GetLevelAtFraction(int selector, double fraction, bool fromDark) const
{
    const std::vector<DWORD>* array = Selected(selector);
    if (!array)
        return 0;
    long long target = static_cast<long long>(pixelCount * fraction);
    long long sum = 0;
    for (int k = 0; k < bins; ++k)
    {
        int i = fromDark ? k : bins - 1 - k;
        sum += (*array)[i];
        if (sum > target)
            return i;
    }
    return 0;
}
