/*
 * Adds random noise to a 24-bit picture and returns a new one, or null for a wrong record or
 * format, a failed allocation or a stopped run. After one seeding, a draw per pixel decides
 * whether it is copied or changed, and further draws set the change. The order and number of draws
 * therefore fix the result for a given seed.
 */
#include "Common/imaging/AddNoise.h"

#include "FilterSupport.h"
#include "Platform/win32/Random.h"

#include <cstdlib>

using namespace filtersupport;

CDIBPtr CAddNoise::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* record = dynamic_cast<CAddNoiseParams*>(&params);
    if (!record || !IsPlain24(input))
        return CDIBPtr();
    CDIBPtr output = AllocateLike(input);
    if (output.IsNull())
        return output;
    int seed = record->seed <= 0 ? 1 : (record->seed >= 1000 ? 999 : record->seed);
    int density = record->density <= 0 ? 1 : std::min(record->density, 1000);
    int amplitude = record->amplitude <= 0 ? 1 : (record->amplitude >= 256 ? 255 : record->amplitude);
    // The tints become divisors below, so 0 is raised to 1.
    const int tr = record->tintRed ? record->tintRed : 1;
    const int tg = record->tintGreen ? record->tintGreen : 1;
    const int tb = record->tintBlue ? record->tintBlue : 1;
    // Spreads draws of 0 to 32767 around 0: amplitude 10 gives a step of 32767 / 20 = 1638, and so
    // noise from -10 to 10.
    const int noiseStep = 32767 / (2 * amplitude);
    win32::Srand(static_cast<unsigned>(seed));
    auto draw = [&] { return win32::Rand() / noiseStep - amplitude; };
    const int width = input->GetWidth(), height = input->GetHeight();
    for (int i = 0; i < height; ++i)
    {
        const BYTE* in = input->GetScanLine(i);
        BYTE* out = output->GetScanLine(i);
        for (int k = 0; k < width; ++k, in += 3, out += 3)
        {
            const int B = in[0], G = in[1], R = in[2];
            int t = 0;
            // Distance from the reference colour raises t, so unlike pixels are copied more often:
            // 40 off in total adds 120.
            if (record->nearColor)
                t = 3 * (std::abs(record->refGreen - G) + std::abs(record->refRed - R) + std::abs(record->refBlue - B));
            t += win32::Rand() / 32;
            if (t > density)
            {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                continue;
            }
            // Starts from red alone; a changed pixel loses its colour.
            if (record->monochrome)
            {
                int v = R + draw();
                BYTE grey = v < 0 ? 0 : static_cast<BYTE>(std::min(v, 255));
                out[0] = out[1] = out[2] = grey;
                continue;
            }
            int r = R + draw();
            int g = G + draw();
            int b = B + draw();
            if (record->tint)
            {
                r += win32::Rand() / (32767 / tr);
                g += win32::Rand() / (32767 / tg);
                b += win32::Rand() / (32767 / tb);
            }
            out[0] = ClampByte(b);
            out[1] = ClampByte(g);
            out[2] = ClampByte(r);
        }
        if (!Report(params, i, height))
            return CDIBPtr();
    }
    return output;
}

CDIBPtr CAddNoise::Run(const CDIBPtr& input)
{
    CAddNoiseParams params;
    return CImageFilter::Run(input, params);
}
