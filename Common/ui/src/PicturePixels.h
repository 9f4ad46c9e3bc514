// Bitmaps and the imaging library's 24-bit pictures, both ways, for the
// controls that run filters over what they drew.
#pragma once

#include "Common/imaging/DIBFactory.h"

#include "BitmapPixels.h"

namespace uipixels
{
// The bitmap's pixels as a 24-bit picture; empty when it cannot be read.
inline CDIBPtr PictureOf(HBITMAP bitmap)
{
    Pixels p;
    if (!ReadPixels(bitmap, p))
        return CDIBPtr();
    CDIBPtr picture;
    {
        CDIBFactoryLock factory;
        if (factory.IsValid())
            picture = factory->GetDIB(p.width, p.height, 24, 0, nullptr, nullptr, FALSE);
    }
    if (picture.IsNull() || !picture->GetBits())
        return CDIBPtr();
    for (int y = 0; y < p.height; ++y)
    {
        BYTE* row = picture->GetScanLine(p.height - 1 - y);
        for (int x = 0; x < p.width; ++x)
        {
            const DWORD v = p.values[static_cast<std::size_t>(y) * p.width + x];
            row[3 * x] = static_cast<BYTE>(v);
            row[3 * x + 1] = static_cast<BYTE>(v >> 8);
            row[3 * x + 2] = static_cast<BYTE>(v >> 16);
        }
    }
    return picture;
}

// A 24-bit picture as a 32-bit section.
inline HBITMAP SectionOfPicture(const CDIBPtr& picture)
{
    Pixels p;
    p.width = picture->GetWidth();
    p.height = picture->GetHeight();
    p.values.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
    {
        const BYTE* row = picture->GetScanLine(p.height - 1 - y);
        for (int x = 0; x < p.width; ++x)
            p.values[static_cast<std::size_t>(y) * p.width + x] =
                0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
    }
    return SectionOf(p);
}

} // namespace uipixels
