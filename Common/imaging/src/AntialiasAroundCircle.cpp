/*
 * Paints the area outside a circle centred on a 24-bit picture in one colour and keeps the picture
 * inside it. RunBasic walks the rows that ChooseOutput assigns, measures how far each pixel lies
 * from the centre and blends across a rim one pixel wide. Run does the same with a default
 * parameter record.
 */
#include "Common/imaging/AntialiasAroundCircle.h"

#include "FilterSupport.h"

#include <cmath>
#include <cstdlib>

using namespace filtersupport;

CDIBPtr CAntialiasAroundCircle::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    // A record of another type makes the cast yield null, so the call returns an empty picture
    // instead of throwing.
    auto* record = dynamic_cast<CAntialiasAroundCircleParams*>(&params);
    if (!record || !IsPlain24(input))
        return CDIBPtr();
    SharedOutput target = ChooseOutput(input, params);
    if (target.picture.IsNull())
        return CDIBPtr();
    const int width = input->GetWidth(), height = input->GetHeight();
    const double cx = width * 0.5, cy = height * 0.5;
    const double R = std::min(width, height) * 0.47619047619047616;
    const int icx = static_cast<int>(cx), icy = static_cast<int>(cy), iR = static_cast<int>(R);
    // The record holds red in its low byte while pixels are stored blue, green, red, hence the
    // reversed order.
    const BYTE colour[3] = {static_cast<BYTE>((record->color >> 16) & 0xFF),
                            static_cast<BYTE>((record->color >> 8) & 0xFF), static_cast<BYTE>(record->color & 0xFF)};
    for (int i = target.first; i < target.last; ++i)
    {
        const BYTE* in = input->GetScanLine(i);
        BYTE* out = target.picture->GetScanLine(i);
        for (int k = 0; k < width; ++k)
        {
            BYTE* o = out + 3 * k;
            const BYTE* p = in + 3 * k;
            // Pixels at least iR from the centre on both axes are in the corners and skip the
            // square root.
            if (!(std::abs(k - icx) < iR || std::abs(i - icy) < iR))
            {
                o[0] = colour[0], o[1] = colour[1], o[2] = colour[2];
                continue;
            }
            double d = std::sqrt((i - cy) * (i - cy) + (k - cx) * (k - cx));
            if (d >= R + 1)
            {
                o[0] = colour[0], o[1] = colour[1], o[2] = colour[2];
                continue;
            }
            // a is the distance past the radius. At 0.25, a colour byte of 200 over a picture byte
            // of 100 gives 200 * 0.25 + 100 * 0.75 = 125.
            double a = d - R;
            if (a > 0 && a < 1)
                for (int c = 0; c < 3; ++c)
                    o[c] = static_cast<BYTE>(static_cast<int>(colour[c] * a + p[c] * (1 - a)));
            else
                o[0] = p[0], o[1] = p[1], o[2] = p[2];
        }
        if (!Report(params, i, height))
            return CDIBPtr();
    }
    return target.picture;
}

CDIBPtr CAntialiasAroundCircle::Run(const CDIBPtr& input)
{
    CAntialiasAroundCircleParams params;
    return CImageFilter::Run(input, params);
}
