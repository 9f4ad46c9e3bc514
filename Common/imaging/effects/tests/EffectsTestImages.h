// Pictures of the effect tests: cuts of libjxl-testdata's flower through
// ImageMagick, small synthetic masks, and pictures handed to libvips as files.
#pragma once

#include "Common/imaging/tests/FilterTestImages.h"

#include <string>
#include <vector>

namespace effectsimages
{

using namespace testimages;

inline constexpr const char* kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png";

// A width × height cut of the flower at (x, y), after the ImageMagick
// operations `extra` (say "-posterize 4"), as a 24-bit picture.
inline CDIBPtr Flower(const TempFolder& folder, int width, int height, int x, int y, const std::string& extra = "")
{
    const std::string ppm = folder.File("flower.ppm");
    const std::string command = "/usr/bin/convert " + std::string(kFlower) + " -crop " + std::to_string(width) + "x" +
                                std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                                " +repage " + extra + " -depth 8 " + ppm;
    int w = 0, h = 0;
    std::vector<BYTE> rgb;
    if (RunPeer(command) != 0 || !ReadPpm(ppm, w, h, rgb) || w != width || h != height)
        return CDIBPtr();
    return FromTopDownRGB(w, h, rgb);
}

// An 8-bit grey picture from top-down bytes.
inline CDIBPtr GreyFromTopDown(int width, int height, const std::vector<BYTE>& bytes)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetGreyDIB(width, height, nullptr);
    for (int y = 0; y < height; ++y)
        std::memcpy(picture->GetScanLine(height - 1 - y), bytes.data() + size_t(y) * width, width);
    return picture;
}

// The top-down bytes of an 8-bit picture.
inline std::vector<BYTE> GreyTopDown(const CDIBPtr& picture)
{
    const int width = picture->GetWidth(), height = picture->GetHeight();
    std::vector<BYTE> out(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + size_t(y) * width, picture->GetScanLine(height - 1 - y), width);
    return out;
}

// Pixel (x, y from the top) of a 24-bit picture as bytes blue, green, red.
inline const BYTE* Pixel24(const CDIBPtr& picture, int x, int y)
{
    return picture->GetScanLine(picture->GetHeight() - 1 - y) + 3 * size_t(x);
}

} // namespace effectsimages
