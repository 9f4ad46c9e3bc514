/*
 * Renders a picture as a grey relief lit from a given azimuth and elevation. The input is
 * converted to 8-bit grey if needed, a grey output is allocated under the factory lock, and the
 * kernel shades each inner pixel from the slope of its 3x3 neighbourhood. The result stays grey
 * unless the record asks for the input's format back. A wrong record type, a failed conversion or
 * allocation, or a cancelled run gives null.
 */
#include "Common/imaging/Emboss.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "FilterSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr double kDegree = 0.017453292519943295;
constexpr int kEmbossOverlap = 3;

bool EmbossKernel(const CDIBPtr& grey, const CDIBPtr& output, const CEmbossParams& record,
                  const CFilterParams& params)
{
    // Keeps the division for nz below from meeting zero or a negative depth.
    if (record.depth < 1)
        return false;
    const double az = record.azimuth * kDegree, el = record.elevation * kDegree;
    // The light direction as an integer vector; 255.9 truncates to 255 for a light straight
    // overhead.
    const int lx = static_cast<int>(255.9 * std::cos(az) * std::cos(el));
    const int ly = static_cast<int>(255.9 * std::sin(az) * std::cos(el));
    const int lz = static_cast<int>(255.9 * std::sin(el));
    // The fixed height of the surface normal: depth 1 gives 1530, depth 10 gives 153. A smaller
    // height lets the slopes weigh more, so the relief is stronger.
    const int nz = 1530 / record.depth;
    const std::int64_t nz2 = std::int64_t(nz) * nz, lzNz = std::int64_t(lz) * nz;
    // On a flat area the formula reduces to lz * nz / nz, so lz is the shade for flat pixels and
    // for the border. The shortcut also avoids dividing by zero when nz is 0.
    const BYTE flat = filtersupport::ClampByte(lz);
    const int w = grey->GetWidth(), h = grey->GetHeight();
    for (int y = 0; y < h; ++y)
    {
        BYTE* d = output->GetScanLine(y);
        if (y == 0 || y == h - 1)
        {
            std::memset(d, flat, w);
            // Border rows skip the progress call, so the last count reported is h - 1.
            continue;
        }
        // Here "below" is row y - 1 and "above" is row y + 1; swapping them would flip the light
        // vertically.
        const BYTE* below = grey->GetScanLine(y - 1);
        const BYTE* row = grey->GetScanLine(y);
        const BYTE* above = grey->GetScanLine(y + 1);
        d[0] = flat;
        if (w > 1)
            d[w - 1] = flat;
        for (int x = 1; x < w - 1; ++x)
        {
            const int nx = (below[x - 1] + row[x - 1] + above[x - 1]) - (below[x + 1] + row[x + 1] + above[x + 1]);
            const int ny = (above[x - 1] + above[x] + above[x + 1]) - (below[x - 1] + below[x] + below[x + 1]);
            if (nx == 0 && ny == 0)
            {
                d[x] = flat;
                continue;
            }
            // Light times normal, divided by the normal's length; a negative value faces away and
            // turns black. With azimuth 0, elevation 30, depth 10, nx = 300 and ny = 0: (127 * 153
            // + 300 * 221) / sqrt(300² + 153²) gives 254.
            const std::int64_t t = lzNz + std::int64_t(ny) * ly + std::int64_t(nx) * lx;
            if (t < 0)
                d[x] = 0;
            else
                d[x] = filtersupport::ClampByte(
                    static_cast<int>(double(t) / std::sqrt(double(nx) * nx + double(ny) * ny + double(nz2))));
        }
        if (!filtersupport::Report(params, y + 1, h))
            return false;
    }
    return true;
}
} // namespace

CEmboss::CEmboss()
{
    supportedFormats = {PF_GREY1, PF_GREY4, PF_GREY8, PF_GREY16, PF_PAL1, PF_PAL4,
                        PF_PAL8,  PF_RGB555, PF_RGB24, PF_RGBA32, PF_RGB48};
}

int CEmboss::GetOverlapRows(int, CFilterParams&)
{
    return kEmbossOverlap;
}

CDIBPtr CEmboss::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto* record = dynamic_cast<CEmbossParams*>(&params);
    if (!record || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    const int format = input->GetPixelFormat();
    CDIBPtr grey = format == PF_GREY8 ? input : IP_ConvertDIB(input, PF_GREY8, nullptr, nullptr, nullptr, 0);
    if (grey.IsNull())
        return CDIBPtr();
    // The current source is the grey picture the kernel reads, not the original input.
    filtersupport::SourceScope scope(source, grey);
    CDIBPtr output;
    {
        CDIBFactoryLock factory;
        if (factory.IsValid())
            output = factory->GetGreyDIB(grey->GetWidth(), grey->GetHeight(), nullptr);
    }
    if (output.IsNull() || !EmbossKernel(grey, output, *record, params))
        return CDIBPtr();
    // The way back uses the input's own palette, so a palette picture returns with its original
    // colours.
    if (format != PF_GREY8 && record->restoreFormat == 1)
        return IP_ConvertDIB(output, format, nullptr, nullptr, input->GetPalette(), input->GetNumColors());
    return output;
}
