/*
 * Builds a 24-bit picture in which each column has one hue at full saturation and half lightness,
 * the same in every row.
 */
#include "Products/Lumio/edit/panels/GradientBars.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/HSLConversion.h"

#include <cstring>
#include <vector>

CDIBPtr MakeHueStrip(int width, int height)
{
    if (width <= 0 || height <= 0)
        return CDIBPtr();
    CDIBPtr strip;
    {
        // The braces drop the factory lock before the pixels are filled.
        CDIBFactoryLock factory;
        strip = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    }
    if (strip.IsNull())
        return strip;
    // One row in blue, green, red order, copied into every row.
    std::vector<BYTE> row(static_cast<std::size_t>(width) * 3);
    for (int i = 0; i < width; ++i)
    {
        BYTE r = 0, g = 0, b = 0;
        // At width 4 the hues are 0, 0.25, 0.5 and 0.75; 1 is not reached.
        IP_HSLToRGB(static_cast<double>(i) / width, 1.0, 0.5, &r, &g, &b);
        row[static_cast<std::size_t>(i) * 3] = b;
        row[static_cast<std::size_t>(i) * 3 + 1] = g;
        row[static_cast<std::size_t>(i) * 3 + 2] = r;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(strip->GetScanLine(y), row.data(), row.size());
    return strip;
}
