// Helpers the engine's sources share.
#pragma once

#include "Common/imaging/DIBFactory.h"

#include <cstring>

namespace editengine
{
// An 8-bit mask of the size with every pixel selected.
inline CDIBPtr AllSetMask(int width, int height)
{
    CDIBFactoryLock factory;
    CDIBPtr mask = factory->GetDIB(width, height, 8, 0, nullptr, nullptr, FALSE);
    if (!mask.IsNull())
        std::memset(mask->GetBits(), 0xFF, mask->GetImageSize());
    return mask;
}
} // namespace editengine
