#include "Common/imaging/FilterParams.h"

#include <cstring>
#include <typeinfo>

namespace
{
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

struct BuiltInKernel
{
    int preset;
    const char* name;
    int weights[9];
};

// The built-in 3 × 3 presets the parameter records load (size 3, divisor 1, offset 0).
const BuiltInKernel kBuiltInKernels[] = {
    {0, "Blur 3X3", {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {3, "Edge Detect 3x3", {-1, -1, -1, -1, 8, -1, -1, -1, -1}},
    {8, "Sobel North 3x3", {-1, -2, -1, 0, 0, 0, 1, 2, 1}},
};
} // namespace

bool CFilterParams::IsEqual(const CFilterParams* other) const
{
    if (!other || typeid(*this) != typeid(*other))
        return false;
    return allowBands == other->allowBands && allowConvert == other->allowConvert &&
           dest.GetSafeDIB() == other->dest.GetSafeDIB() && firstRow == other->firstRow &&
           lastRow == other->lastRow && progress == other->progress && progressData == other->progressData &&
           SameBits(progressStart, other->progressStart) && SameBits(progressEnd, other->progressEnd) &&
           extra1 == other->extra1 && extra2 == other->extra2;
}

bool LoadBuiltInKernelPreset(int preset, ConvolutionKernel* kernel)
{
    for (const BuiltInKernel& k : kBuiltInKernels)
    {
        if (k.preset != preset)
            continue;
        *kernel = ConvolutionKernel{};
        for (size_t i = 0; k.name[i] && i + 1 < std::size(kernel->name); ++i)
            kernel->name[i] = static_cast<WCHAR>(k.name[i]);
        std::memcpy(kernel->kernel, k.weights, sizeof(k.weights));
        kernel->size = 3;
        kernel->divisor = 1;
        kernel->offset = 0;
        kernel->preset = preset;
        return true;
    }
    return false;
}

CFurryEdgesParams::CFurryEdgesParams()
{
    LoadBuiltInKernelPreset(8, &kernel);
}

CColoredEdgesParams::CColoredEdgesParams()
{
    LoadBuiltInKernelPreset(8, &edgeKernel);
    LoadBuiltInKernelPreset(0, &blurKernel);
}

CWindParams::CWindParams()
{
    LoadBuiltInKernelPreset(3, &kernel);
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
    kernel = other.kernel == other.inlineKernel ? inlineKernel : other.kernel;
    return *this;
}
