// The unsharp mask on 8-bit samples.

#include "Common/imaging/UnsharpMask.h"

#include "Common/imaging/Adjustments.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/GaussianBlur.h"
#include "FilterSupport.h"
#include "ParallelRows.h"

#include <atomic>
#include <cstdlib>
#include <vector>

using namespace filtersupport;

namespace
{
constexpr int kRampWidth = 64;         // 8-bit levels over which the soft ramp falls to nothing
constexpr int kReportEvery = 10;       // rows between progress reports

int ThreadsFor(int width, int height)
{
    return static_cast<long long>(width) * height < 65536 ? 1 : 0;
}

// progress(context, trunc(fraction x 100), 100); true when the run goes on.
bool ReportFraction(const CFilterParams& p, double fraction)
{
    return !p.progress || p.progress(p.progressData, static_cast<int>(fraction * 100), 100) != 0;
}
} // namespace

CUnsharpMask::CUnsharpMask()
{
    supportedFormats = {PF_GREY8, PF_GREY16, PF_RGB24, PF_RGB48};
}

CUnsharpMask::~CUnsharpMask() = default;

void CUnsharpMask::EnableCaching(int enable)
{
    CImageFilter::EnableCaching(enable);
    if (!enable)
        ReleasePlanes();
}

void CUnsharpMask::ReleasePlanes()
{
    lumaPlane.Release();
    cbPlane.Release();
    crPlane.Release();
    blurred.Release();
    blurRadius = -1;
}

int CUnsharpMask::Sharpen(int o, int s, int amount, int threshold, int softThreshold)
{
    const int d = s - o, n = std::abs(d);
    int result = o;
    if (!softThreshold)
    {
        const int k = MulDiv(amount, 512, 100);
        if (n > threshold)
            result = o - ((d * k + 256) >> 9);
    }
    else if (d != 0 && amount > 0) // an amount of 0 changes nothing
    {
        const int d1 = MulDiv(threshold, 51200, amount), d2 = MulDiv(kRampWidth, 51200, amount);
        if (n <= threshold)
            result = o - MulDiv(d * 512, n, d1);
        else if (n < threshold + kRampWidth)
            result = o - MulDiv(d * 512, threshold + kRampWidth - n, d2);
    }
    return result < 0 ? 0 : (result > 255 ? 255 : result);
}

bool CUnsharpMask::BlurredLuminance(const CDIBPtr& input, const CUnsharpMaskParams& p)
{
    if (!blurred.IsNull() && blurRadius == p.radius)
        return true; // the planes of the run that blurred are used again
    ReleasePlanes();
    CGaussianBlurParams blur;
    blur.radius = p.radius;
    blur.progress = p.progress;
    blur.progressData = p.progressData;
    blur.progressStart = splitEnd;
    blur.progressEnd = blurEnd;
    CGaussianBlur filter;
    if (input->GetBitCount() == 8)
    {
        blurred = filter.Run(input, blur);
        blurRadius = blurred.IsNull() ? -1 : p.radius;
        return !blurred.IsNull();
    }
    const int width = input->GetWidth(), height = input->GetHeight();
    {
        CDIBFactoryLock factory;
        lumaPlane = factory->GetGreyDIB(width, height, nullptr);
        cbPlane = factory->GetGreyDIB(width, height, nullptr);
        crPlane = factory->GetGreyDIB(width, height, nullptr);
    }
    if (lumaPlane.IsNull() || cbPlane.IsNull() || crPlane.IsNull())
        return false;
    static const IP_RGBToYCbCrTables toPlanes;
    std::atomic<int> goOn{1};
    kernels::ParallelFor(0, height, ThreadsFor(width, height), [&](int y, int thread) {
        if (!goOn.load(std::memory_order_relaxed))
            return;
        toPlanes.Row(input->GetScanLine(y), lumaPlane->GetScanLine(y), cbPlane->GetScanLine(y),
                     crPlane->GetScanLine(y), width);
        if (thread == 0 && y % kReportEvery == 0 &&
            !ReportFraction(p, startMark + double(y) / height * (splitEnd - startMark)))
            goOn = 0;
    });
    if (!goOn)
        return false;
    blurred = filter.Run(lumaPlane, blur);
    blurRadius = blurred.IsNull() ? -1 : p.radius;
    return !blurred.IsNull();
}

CDIBPtr CUnsharpMask::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* p = dynamic_cast<CUnsharpMaskParams*>(&params);
    if (!p || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    startMark = p->progressStart;
    endMark = p->progressEnd;
    splitEnd = startMark + 0.2 * (endMark - startMark);
    blurEnd = startMark + 0.8 * (endMark - startMark);
    const int bits = input->GetBitCount();
    if (!(bits == 24 || (bits == 8 && input->GetPixelFormat() == PF_GREY8)))
        return CDIBPtr();
    CDIBPtr output = p->inPlace ? input : AllocateLike(input);
    if (output.IsNull())
        return output;
    bool done = BlurredLuminance(input, *p);
    if (done)
    {
        static const IP_YCbCrTables fromPlanes;
        const int width = input->GetWidth(), height = input->GetHeight();
        std::atomic<int> goOn{1};
        kernels::ParallelFor(0, height, ThreadsFor(width, height), [&](int y, int thread) {
            if (!goOn.load(std::memory_order_relaxed))
                return;
            const BYTE* soft = blurred->GetScanLine(y);
            if (bits == 8)
            {
                const BYTE* in = input->GetScanLine(y);
                BYTE* out = output->GetScanLine(y);
                for (int x = 0; x < width; ++x)
                    out[x] = static_cast<BYTE>(Sharpen(in[x], soft[x], p->amount, p->threshold, p->softThreshold));
            }
            else
            {
                const BYTE* luma = lumaPlane->GetScanLine(y);
                std::vector<BYTE> sharp(static_cast<size_t>(width));
                for (int x = 0; x < width; ++x)
                    sharp[static_cast<size_t>(x)] =
                        static_cast<BYTE>(Sharpen(luma[x], soft[x], p->amount, p->threshold, p->softThreshold));
                fromPlanes.Row(sharp.data(), cbPlane->GetScanLine(y), crPlane->GetScanLine(y),
                               output->GetScanLine(y), width);
            }
            if (thread == 0 && y % kReportEvery == 0 &&
                !ReportFraction(*p, blurEnd + double(y) / height * (endMark - blurEnd)))
                goOn = 0;
        });
        done = goOn != 0;
    }
    if (!done || !cachingEnabled)
        ReleasePlanes();
    if (!cachingEnabled)
        EmptyCaches();
    if (!done)
        return CDIBPtr();
    return output;
}
