// The watermark overlay: CWatermarkParams, one overlay's settings (the
// picture and its own alpha, where it goes and how it is pasted), and
// CWatermarkImage, the picture and 8-bit mask built from them at the
// rectangle's size, ready to paste. The watermark panel fills a record for
// every change and hands it to the watermark tool, which owns it; the batch
// watermark builds the same image. Any thread, one record per thread.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/Progress.h"

#include <string>

// The built-in watermark's file name.
inline constexpr const char16_t* kBuiltInWatermark = u"[Lumio]";
// At or above this width or height a draft scales the fast way.
inline constexpr int kWatermarkFastScaleSize = 1000;

struct CWatermarkParams
{
    int opacity = 100;        // percent, 1 … 100
    int blendMode = 0;        // IP_PasteDIB's blend mode
    int applyKeyColour = 0;   // pixels of keyColour are transparent
    CDIBPtr picture;          // the watermark, 24-bit
    CDIBPtr alpha;            // its own alpha channel, empty when it has none
    int keyColour = 0;        // red bits 0-7, green 8-15, blue 16-23
    IP_ProgressCallback progress = nullptr;
    void* progressData = nullptr;
    RECT rect{0, 0, 128, 128}; // place and size in picture pixels
    int reserved = 0;
    std::u16string fileName = kBuiltInWatermark;
    int applyAlpha = 0;       // the picture's alpha is its mask
    int keepAspect = 0;       // a resize keeps aspectRatio
    double aspectRatio = 1.0; // the picture's height / width

    // The settings compared (not the pictures, the progress or the ratio).
    bool operator==(const CWatermarkParams& other) const;
    bool operator!=(const CWatermarkParams& other) const { return !(*this == other); }
};

class CWatermarkImage
{
public:
    // Builds the picture and its mask from the record: the picture's own
    // alpha when applyAlpha and it has one, else opaque with the key colour
    // cut out when applyKeyColour; both scaled to the rectangle's size
    // (Lanczos, or fast with `draft` at 1000 pixels or more). False when the
    // record has no picture.
    bool SetImage(const CWatermarkParams* params, BOOL draft);
    CDIBPtr GetImage() const { return image; }
    CDIBPtr GetMask() const { return mask; }
    const CWatermarkParams& GetParams() const { return params; }

private:
    CDIBPtr image;
    CDIBPtr mask; // 8-bit grey
    CWatermarkParams params;
};
