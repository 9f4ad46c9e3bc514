// The watermark record's comparison and the overlay built from it.
#include "Products/Lumio/edit/tools/WatermarkImage.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/FilteredRescale.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"
#include "Platform/windows/Window.h"

#include <cstring>

bool CWatermarkParams::operator==(const CWatermarkParams& other) const
{
    return opacity == other.opacity && blendMode == other.blendMode && EqualRect(&rect, &other.rect) &&
           applyKeyColour == other.applyKeyColour && keyColour == other.keyColour && fileName == other.fileName &&
           applyAlpha == other.applyAlpha && keepAspect == other.keepAspect;
}

namespace
{
// An opaque mask of the picture's size and depth, 0 where the picture has
// exactly the key colour's bytes when `cut`.
CDIBPtr OpaqueMask(const CDIBPtr& picture, bool cut, int key)
{
    CDIBPtr mask;
    {
        CDIBFactoryLock factory;
        mask = factory->DuplicateDIB(picture);
    }
    if (mask.IsNull())
        return mask;
    std::memset(mask->GetBits(), 255, mask->GetImageSize());
    if (!cut || picture->GetBitCount() != 24)
        return mask;
    const BYTE blue = BYTE(key >> 16), green = BYTE(key >> 8), red = BYTE(key);
    const int width = picture->GetWidth(), height = picture->GetHeight();
    for (int y = 0; y < height; ++y)
    {
        const BYTE* from = picture->GetBits() + size_t(y) * picture->GetStride();
        BYTE* to = mask->GetBits() + size_t(y) * mask->GetStride();
        for (int x = 0; x < width; ++x)
            if (from[3 * x] == blue && from[3 * x + 1] == green && from[3 * x + 2] == red)
                to[3 * x] = to[3 * x + 1] = to[3 * x + 2] = 0;
    }
    return mask;
}
} // namespace

bool CWatermarkImage::SetImage(const CWatermarkParams* record, BOOL draft)
{
    image = CDIBPtr();
    mask = CDIBPtr();
    if (!record || record->picture.IsNull())
        return false;
    {
        CDIBFactoryLock factory;
        image = factory->DuplicateDIB(record->picture);
    }
    if (image.IsNull())
        return false;
    if (record->applyAlpha && !record->alpha.IsNull())
        mask = IP_ConvertDIB(record->alpha, PF_GREY8, nullptr, nullptr, nullptr, 0);
    else
        mask = IP_ConvertDIB(OpaqueMask(image, record->applyKeyColour != 0, record->keyColour), PF_GREY8, nullptr,
                             nullptr, nullptr, 0);
    const int width = record->rect.right - record->rect.left, height = record->rect.bottom - record->rect.top;
    if (width > 0 && height > 0 && (width != image->GetWidth() || height != image->GetHeight()))
    {
        const bool fast = draft && (width >= kWatermarkFastScaleSize || height >= kWatermarkFastScaleSize);
        const int method = static_cast<int>(fast ? RescaleFilter::Box : RescaleFilter::Lanczos3);
        image = IP_ScaleDIBCopy(image, width, height, method, nullptr, nullptr);
        if (!mask.IsNull())
            mask = IP_ScaleDIBCopy(mask, width, height, method, nullptr, nullptr);
    }
    params = *record;
    return !image.IsNull() && !mask.IsNull();
}
