/*
 * Shifts each pixel of a 24-bit picture by how far an 8-bit relief map of the same size departs
 * from its neutral level.
 */
#include "Common/imaging/Relief.h"

#include <algorithm>

int IP_ApplyRelief(const CDIBPtr& picture, const CDIBPtr& relief)
{
    if (picture.IsNull() || relief.IsNull() || picture->GetBitCount() != 24 || relief->GetBitCount() != 8 ||
        picture->GetWidth() != relief->GetWidth() || picture->GetHeight() != relief->GetHeight())
        return 0;
    const int width = picture->GetWidth(), height = picture->GetHeight();
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = picture->GetScanLine(y);
        const BYTE* grey = relief->GetScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            // Grey above kReliefLevel brightens and grey below it darkens; the sum is clamped
            // because a wrapped byte could turn white into black.
            const int add = grey[x] - kReliefLevel;
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = static_cast<BYTE>(std::clamp(row[3 * x + c] + add, 0, 255));
        }
    }
    return 1;
}
