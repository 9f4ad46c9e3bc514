// The image overlay filter: placement, clamping and the paste.
#include "Products/Lumio/batch/filters/BatchFilterImageOverlay.h"

#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"
#include "Products/Lumio/batch/settings/BatchImageOverlay.h"
#include "Products/Lumio/edit/tools/WatermarkImage.h"

#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>

namespace
{
using Misc = CBatchImageOverlayMisc;

// `percent` of `extent`, rounded half up.
int PercentOf(int percent, int extent)
{
    // Working in double keeps a large extent from overflowing when multiplied. 33 percent of 50 is
    // 16.5 and gives 17.
    return static_cast<int>(std::floor(percent * static_cast<double>(extent) / 100.0 + 0.5));
}

// One axis: the start and end of a run of `size` placed by the option.
void PlaceAxis(int option, int value, int extent, int size, bool horizontal, LONG& start, LONG& end)
{
    // The two axes have separate option constants, so the flag selects the set to compare with. An
    // option that belongs to the other axis matches none of them.
    const int fromEndPixels = horizontal ? Misc::kPixelsFromRight : Misc::kPixelsFromBottom;
    const int fromEndPercent = horizontal ? Misc::kPercentFromRight : Misc::kPercentFromBottom;
    const int fromStartPercent = horizontal ? Misc::kPercentFromLeft : Misc::kPercentFromTop;
    if (option == fromEndPixels || option == fromEndPercent)
    {
        // Options measured from the far edge fix the end of the run, and the start follows from
        // the size. With extent 1000, size 200 and value 10, pixels give 790 to 990, while percent
        // gives 90 percent of 1000, so 700 to 900.
        const int at = option == fromEndPixels ? extent - value : PercentOf(100 - value, extent);
        end = at;
        start = at - size;
        return;
    }
    int at = value; // pixels from the start
    // Each half is cut to a whole number before the subtraction: extent 101 and size 50 give 50 -
    // 25 = 25, which leaves 25 pixels before the run and 26 after it. An unknown option falls
    // through as pixels from the start.
    if (option == Misc::kCentered)
        at = extent / 2 - size / 2;
    else if (option == fromStartPercent)
        at = PercentOf(value, extent);
    start = at;
    end = at + size;
}
} // namespace

// Fills the record from the settings, with F and G as the horizontal and vertical extents that the
// rectangle is placed in. Nothing is clamped here, so the rectangle may reach outside them;
// Process calls ClampRect next. An empty scaled picture gives a rectangle of no size.
void BuildWatermarkPlacement(CWatermarkParams& record, const CBatchImageOverlay& settings, const CDIBPtr& scaled,
                             const CDIBPtr& mask, int F, int G)
{
    const Misc& misc = settings.GetMisc();
    const CBatchImageOverlayImage& image = settings.GetImage();
    const int w = scaled.IsNull() ? 0 : scaled->GetWidth();
    const int h = scaled.IsNull() ? 0 : scaled->GetHeight();
    PlaceAxis(misc.GetHorizontalOption(), misc.GetHorizontalValue(), F, w, /*horizontal=*/true, record.rect.left,
              record.rect.right);
    PlaceAxis(misc.GetVerticalOption(), misc.GetVerticalValue(), G, h, /*horizontal=*/false, record.rect.top,
              record.rect.bottom);
    record.reserved = 0;
    record.progress = nullptr;
    record.progressData = nullptr;
    record.opacity = misc.GetOpacity();
    record.blendMode = misc.GetBlendMode();
    record.keyColour = static_cast<int>(RGB(static_cast<BYTE>(image.GetRed()), static_cast<BYTE>(image.GetGreen()),
                                            static_cast<BYTE>(image.GetBlue())));
    record.fileName = image.GetFilePath().GetString();
    record.applyKeyColour = image.GetApplyTransparency();
    record.picture = scaled;
    record.alpha = mask;
    record.keepAspect = image.GetMaintainAspectRatio();
    record.applyAlpha = image.GetApplyAlphaChannel();
    // Height over width, so 200 by 100 gives 0.5. The fallback of 1.0 avoids dividing by a zero
    // width.
    record.aspectRatio = w > 0 ? static_cast<double>(h) / w : 1.0;
}

// Shifts the rectangle inside W by H, keeping its size where it fits, and tells whether it
// changed. With W at 100, -10 to 40 becomes 0 to 50, and 80 to 130 becomes 50 to 100. One that is
// wider than W is cut to 0 to W, as the start can't go below 0.
bool ClampRect(int W, int H, RECT& rect)
{
    const RECT before = rect;
    if (rect.left < 0)
    {
        rect.right -= rect.left;
        rect.left = 0;
    }
    if (rect.right > W - 1)
    {
        rect.left = std::max<LONG>(0, rect.left + (W - rect.right));
        rect.right = W;
    }
    if (rect.top < 0)
    {
        rect.bottom -= rect.top;
        rect.top = 0;
    }
    if (rect.bottom > H - 1)
    {
        rect.top = std::max<LONG>(0, rect.top + (H - rect.bottom));
        rect.bottom = H;
    }
    return !EqualRect(&before, &rect);
}

int CBatchFilterImageOverlay::Process(const CDIBPtr& input, CDIBPtr& output, int, int, const void*, int fullWidth,
                                      int fullHeight, const SIZE*, IP_ProgressCallback, void*,
                                      CBatchPlusOperation* settings, DirEntryRefCountPtr, const CBrowserOptions*)
{
    if (input.IsNull())
        return 0;
    auto* overlay = dynamic_cast<CBatchImageOverlay*>(settings);
    if (!overlay)
        return 0;
    // The copy every success writes; 24 or 64 bits, which the paste takes.
    CDIBPtr copy;
    const int bits = input->GetBitCount();
    if (bits == 24 || bits == 64)
        copy = DuplicatePicture(input);
    else
        copy = IP_ConvertDIB(input, PF_RGB24, nullptr, nullptr, nullptr, 0);
    const CDIBPtr picture = overlay->GetImage().GetPicture();
    // Without a watermark the copy itself is the result. An empty copy also comes this way, and
    // TakeResult turns it into 0.
    if (picture.IsNull() || copy.IsNull())
        return TakeResult(copy, output);

    // The watermark at its stored size (its own size where none is stored).
    const Misc& misc = overlay->GetMisc();
    const int width = misc.GetWidth() > 0 ? misc.GetWidth() : picture->GetWidth();
    const int height = misc.GetHeight() > 0 ? misc.GetHeight() : picture->GetHeight();
    // The scaled pictures are members, so they are emptied first and nothing from an earlier run
    // can be taken for this one's.
    scaledPicture = CDIBPtr();
    if (!IP_StretchToSize(picture, scaledPicture, width, height) || scaledPicture.IsNull())
        return 0;
    scaledMask = CDIBPtr();
    // The mask is optional: if it can't be stretched it is dropped and the paste goes on, whereas
    // a failed stretch of the watermark ends the filter.
    if (const CDIBPtr mask = overlay->GetImage().GetMask(); !mask.IsNull())
        if (!IP_StretchToSize(mask, scaledMask, width, height))
            scaledMask = CDIBPtr();

    CWatermarkParams record;
    BuildWatermarkPlacement(record, *overlay, scaledPicture, scaledMask, fullWidth, fullHeight);
    // Placement and clamping use the full-size picture's coordinates, so they must come before the
    // mapping to the copy below.
    ClampRect(fullWidth, fullHeight, record.rect);
    // Maps the rectangle to the copy's real size, which may be smaller: left 2000 of 4000 becomes
    // 500 on a copy 1000 wide. MulDiv rounds and works in 64 bits between the two steps. The test
    // keeps a zero out of its divisor, where it would return -1.
    if (fullWidth > 0 && fullHeight > 0)
    {
        record.rect.left = MulDiv(record.rect.left, copy->GetWidth(), fullWidth);
        record.rect.right = MulDiv(record.rect.right, copy->GetWidth(), fullWidth);
        record.rect.top = MulDiv(record.rect.top, copy->GetHeight(), fullHeight);
        record.rect.bottom = MulDiv(record.rect.bottom, copy->GetHeight(), fullHeight);
    }

    CWatermarkImage watermark;
    // SetImage gets the rectangle after clamping and mapping. If it fails, the picture goes on
    // without a watermark and the filter still returns 1.
    if (!watermark.SetImage(&record, /*draft=*/FALSE))
        return TakeResult(copy, output);
    CDIBPtr image = watermark.GetImage();
    // The watermark must match the copy's sample depth before the paste.
    if (copy->GetBitCount() == 64)
        image = IP_ConvertRGB24ToRGB16(image, nullptr, nullptr);
    IP_PasteParams paste;
    paste.x = record.rect.left;
    paste.y = record.rect.top;
    paste.mode = record.blendMode;
    paste.opacity = record.opacity;
    if (copy->GetBitCount() == 64)
    {
        // The paste widens the 8-bit mask for 16-bit samples on its own copy.
        CDIBPtr pasted = IP_PasteDIBCopy(copy, CDIBPtr(), image, watermark.GetMask(), paste, nullptr, nullptr);
        // This paste returns a new picture, so if it fails the unmarked copy can still be handed
        // on.
        return TakeResult(pasted.IsNull() ? copy : pasted, output);
    }
    IP_PasteDIB(copy, CDIBPtr(), image, watermark.GetMask(), paste);
    return TakeResult(copy, output);
}
