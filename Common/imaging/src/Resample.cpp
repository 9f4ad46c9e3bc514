/*
 * Scales a picture to the size asked for in its parameter record. Pictures that are tiny before or
 * after scaling take a nearest-neighbour route and come back with 24 bits; others go to the
 * detail-preserving scaler or to the filtered rescale passes, chosen by kernelKind. Those two keep
 * the input's bit depth and write into the caller's destination when one is given, otherwise into
 * a new picture. Refused input, a failure or a cancel gives a null pointer.
 */
#include "Common/imaging/Resample.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/DetailScaler.h"
#include "Common/imaging/FilteredRescale.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"

CResample::CResample()
{
    supportedFormats = {PF_GREY8, PF_RGB24, PF_RGB48};
    maxThreads = 2;
}

SIZE CResample::GetOutputSize(const CDIBPtr&, CFilterParams& params)
{
    // A parameter record of another type gives 0 × 0 here and a null picture in RunBasic.
    auto* record = dynamic_cast<CResampleParams*>(&params);
    return record ? SIZE{record->newWidth, record->newHeight} : SIZE{0, 0};
}

CDIBPtr CResample::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    CDIBFactoryLock factory;
    source = input;
    // Drops the reference held in the member on each way out, early returns included.
    struct Exit
    {
        CDIBPtr& s;
        ~Exit() { s.Release(); }
    } exit{source};
    auto* record = dynamic_cast<CResampleParams*>(&params);
    if (!record || input.IsNull() || !input->GetBits() || !factory.IsValid())
        return CDIBPtr();
    int width = record->newWidth, height = record->newHeight;
    if (width <= 0 || height <= 0)
        return CDIBPtr();
    // Pictures too small for any kernel: nearest neighbour on a 24-bit copy.
    if (input->GetWidth() < 3 || input->GetHeight() < 3 || width < 3 || height < 3)
    {
        CDIBPtr colour = IP_ConvertDIB(input, PF_RGB24, nullptr, nullptr, nullptr, 0);
        if (colour.IsNull())
            return colour;
        return IP_NearestScaleDIB(colour, width, height, nullptr, nullptr);
    }
    int bytes = input->GetBitCount() == 64                                   ? 8
                : input->GetInfoHeader()->biCompression == BI_GREY16           ? 2
                : (input->GetBitCount() <= 8 && IP_IsGreyPalette(input->GetInfoHeader())) ? 1
                                                                                : 3;
    // Widened to 64 bits before multiplying: 3 × 30000 × 30000 is 2.7 billion, which would
    // overflow an int and is over the limit of 2^31.
    if (static_cast<long long>(bytes) * width * height >= (1LL << 31))
        return CDIBPtr();
    if (!IsRescaleFilter(record->kernelKind) && record->kernelKind != kDetailScaleMethod)
        return CDIBPtr();
    int bits = input->GetBitCount();
    if (bits != 8 && bits != 16 && bits != 24 && bits != 64)
        return CDIBPtr(); // 1- and 4-bit outputs cannot be written by the passes
    CDIBPtr output = params.dest;
    if (output.IsNull())
        output = factory->GetDIB(width, height, bits, input->GetNumColors(), input->GetPalette(), nullptr,
                                 input->GetPixelFormat() == PF_GREY16);
    // Also checks a destination supplied by the caller, since the scalers write straight into its
    // pixels.
    if (output.IsNull() || output->GetWidth() != width || output->GetHeight() != height ||
        output->GetBitCount() != bits)
        return CDIBPtr();
    if (record->kernelKind == kDetailScaleMethod)
    {
        // The detail-preserving scaler writes the whole picture.
        DetailScaleProgress watch{params.progress, params.progressData};
        if (!IP_DetailPreservingScale(input->GetInfoHeader(), input->GetBits(), output->GetInfoHeader(),
                                      output->GetBits(), record->detailStrength, record->detailParam,
                                      DetailScaleProgress::Forward, &watch) ||
            watch.cancelled)
            return CDIBPtr();
        return output;
    }
    RescaleJob job;
    job.srcHeader = input->GetInfoHeader();
    job.srcBits = input->GetBits();
    job.dstHeader = output->GetInfoHeader();
    job.dstBits = output->GetBits();
    job.filter = static_cast<RescaleFilter>(record->kernelKind);
    // Rows 0 to 0 count as no range, and the job then keeps its default rows; a range is honoured
    // only for a caller's destination.
    if (!params.dest.IsNull() && (params.firstRow != 0 || params.lastRow != 0))
    {
        job.firstRow = params.firstRow;
        job.lastRow = params.lastRow;
    }
    job.progress = params.progress;
    job.data = params.progressData;
    if (RunFilteredRescale(job) != SWF_DONE)
        return CDIBPtr();
    return output;
}
