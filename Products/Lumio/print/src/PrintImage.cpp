/*
 * Answers a print job's questions about one picture by handing them on to the Image it holds.
 * Without an Image the answers are zero, null or false, and -1 for the current page, so callers
 * need no test of their own before asking. The Image is deleted with this object only when
 * ownsPicture is set. The resolution alone is worked out here, from the EXIF tags of a page.
 */
#include "Products/Lumio/print/PrintImage.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/metadata/ExifMetadata.h"

namespace
{
constexpr uint16_t kExifXResolution = 282, kExifYResolution = 283;
constexpr int kUnitCentimetre = 3;
constexpr double kCentimetresPerInch = 2.54;
constexpr double kFallbackDpi = 72.0;
} // namespace

CPrintImage::CPrintImage() = default;

CPrintImage::~CPrintImage()
{
    // The guard ends with this body, before the members are destroyed, so the mutex is released
    // while it still exists.
    std::lock_guard<std::recursive_mutex> held(lock);
    if (ownsPicture)
        delete image;
    image = nullptr;
}

int CPrintImage::GetImageType() { return image ? image->GetImageType() : 0; }
int CPrintImage::GetFullWidth(int page) { return image ? image->GetOriginalWidth(page) : 0; }
int CPrintImage::GetFullHeight(int page) { return image ? image->GetOriginalHeight(page) : 0; }
int CPrintImage::GetWidth(int page) { return image ? image->GetWidth(page) : 0; }
int CPrintImage::GetHeight(int page) { return image ? image->GetHeight(page) : 0; }

bool CPrintImage::GetPageDIB(CDIBPtr& out, int page)
{
    // `out` is replaced in every case, so a bitmap left from an earlier call cannot be mistaken
    // for this page.
    out = image ? image->GetPageDIB(page) : CDIBPtr();
    return !out.IsNull();
}

HPALETTE CPrintImage::GetPagePalette(int page) { return image ? image->GetPagePalette(page) : nullptr; }
bool CPrintImage::IsPageDecoded(int page) { return image && image->IsPageDecoded(page); }
bool CPrintImage::Load(const ImageLoadOptions& options) { return image && image->Load(options); }
int CPrintImage::SetCurrentPage(int page) { return image ? image->SetCurrentPage(page) : 0; }
// Page numbers start at 0, so the missing picture needs -1 to be told apart from the first page.
int CPrintImage::GetCurrentPage() const { return image ? image->GetCurrentPage() : -1; }
int CPrintImage::GetPageCount() { return image ? image->GetPageCount() : 0; }
unsigned CPrintImage::GetPageFlags(int page) { return image ? image->GetPageInfoFlags(page) : 0; }
int CPrintImage::ReadAllPageInfo() { return image ? image->ReadAllPageInfo() : 0; }

void CPrintImage::Unload(int flag)
{
    if (image)
        image->Unload(flag != 0);
}

void CPrintImage::GetResolution(int page, double& dpiX, double& dpiY)
{
    dpiX = dpiY = kFallbackDpi;
    ExifMetadata* exif = image ? image->GetExifMetadata(page) : nullptr;
    if (!exif)
        return;
    double x = 0.0, y = 0.0;
    int unit = 2; // inches
    const ExifMetadataItem* xItem = exif->Find(kExifXResolution);
    const ExifMetadataItem* yItem = exif->Find(kExifYResolution);
    const ExifMetadataItem* unitItem = exif->Find(ExifTagResolutionUnit);
    // The horizontal value decides: if it is missing or not above 1, both results stay at 72, even
    // when the vertical one is good.
    if (!xItem || !xItem->GetDouble(&x) || x <= 1.0)
        return;
    // Square pixels are assumed when only the horizontal value is usable.
    if (!yItem || !yItem->GetDouble(&y) || y <= 1.0)
        y = x;
    if (unitItem)
        unitItem->GetInteger(&unit);
    // A file with 118.11 pixels per centimetre gives 118.11 * 2.54, about 300 dpi.
    const double perInch = unit == kUnitCentimetre ? kCentimetresPerInch : 1.0;
    dpiX = x * perInch;
    dpiY = y * perInch;
}
