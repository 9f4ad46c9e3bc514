// Plug-in icons: PNG bytes from the plug-in become an icon of the window
// system. Qt reads the PNG; it stays inside this file.
#include "Common/plugins/PlugIn.h"

#include "Platform/windows/Gdi.h"

#include <QImage>

#include <dlfcn.h>
#include <vector>

namespace
{
HICON IconFromPng(const uint8_t* png, uint32_t size, int side)
{
    QImage image;
    if (!png || !size || !image.loadFromData(png, static_cast<int>(size), "PNG"))
        return nullptr;
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.width() != side || image.height() != side)
        image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Rows top-down, blue, green, red, alpha: the layout of a 32-bit bitmap.
    std::vector<uint8_t> colour(static_cast<std::size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y)
        std::memcpy(colour.data() + static_cast<std::size_t>(y) * side * 4, image.constScanLine(y),
                    static_cast<std::size_t>(side) * 4);
    std::vector<uint8_t> mask(static_cast<std::size_t>((side + 15) / 16 * 2) * side, 0);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = CreateBitmap(side, side, 1, 32, colour.data());
    info.hbmMask = CreateBitmap(side, side, 1, 1, mask.data());
    HICON icon = info.hbmColor && info.hbmMask ? CreateIconIndirect(&info) : nullptr;
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return icon;
}
} // namespace

HICON PlugIn::GetIcon(BOOL large)
{
    if (!HasInfo() || !IsUsable() || !Enter())
        return nullptr;
    auto entry = module ? reinterpret_cast<LPX_GetIconPngProc>(::dlsym(module, "LPX_GetIconPng")) : nullptr;
    if (!entry)
    {
        Leave();
        return nullptr;
    }
    const uint8_t* png = nullptr;
    uint32_t size = 0;
    int index = InfoIconIndex();
    int32_t result = CallEntered([&] { return entry(index, large ? 1 : 0, &png, &size); }, FaultFile{});
    if (result != 0)
        return nullptr;
    // The bytes stay the plug-in's: read them while it is loaded.
    return IconFromPng(png, size, large ? 32 : 16);
}
