/*
 * Compares, initialises and copies the parameter records of the filters. Equality covers the base
 * fields, constructors load kernel presets, and copying a convolution record keeps its kernel
 * pointer valid.
 */
#include "Common/imaging/FilterParams.h"

#include <cstring>
#include <typeinfo>

namespace
{
bool SameBits(double a, double b)
{
    // Comparing bits makes a NaN equal to an identical NaN, but 0.0 differ from -0.0.
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}
} // namespace

bool CFilterParams::IsEqual(const CFilterParams* other) const
{
    // The exact dynamic types must match; a base record never equals a derived one.
    if (!other || typeid(*this) != typeid(*other))
        return false;
    return allowBands == other->allowBands && allowConvert == other->allowConvert &&
           dest.GetSafeDIB() == other->dest.GetSafeDIB() && firstRow == other->firstRow &&
           lastRow == other->lastRow && progress == other->progress && progressData == other->progressData &&
           SameBits(progressStart, other->progressStart) && SameBits(progressEnd, other->progressEnd) &&
           extra1 == other->extra1 && extra2 == other->extra2;
}

CFurryEdgesParams::CFurryEdgesParams()
{
    IP_SetKernelPreset(&kernel, 8);
}

CColoredEdgesParams::CColoredEdgesParams()
{
    IP_SetKernelPreset(&Edge_Filters, 8);
    IP_SetKernelPreset(&Blur_Filters, 0);
}

CWindParams::CWindParams()
{
    IP_SetKernelPreset(&EdgeDetectFilter, 3);
}

CConvolveParams::CConvolveParams(const CConvolveParams& other) : CFilterParams(other)
{
    *this = other;
}

CConvolveParams& CConvolveParams::operator=(const CConvolveParams& other)
{
    if (this == &other)
        return *this;
    CFilterParams::operator=(other);
    kernelSize = other.kernelSize;
    divisor = other.divisor;
    offset = other.offset;
    copyEdges = other.copyEdges;
    std::memcpy(inlineKernel, other.inlineKernel, sizeof(inlineKernel));
    // A pointer to the other record's inline array must be turned to this one's, or it would
    // dangle once the other is gone. An external kernel is shared, so it must outlive both
    // records.
    kernel = other.kernel == other.inlineKernel ? inlineKernel : other.kernel;
    return *this;
}
