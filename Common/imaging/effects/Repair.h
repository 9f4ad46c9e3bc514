// The repair tool's healing: a stroke over a blemish is replaced by a patch
// whose fine detail comes from a source area (the stroke moved by the
// user's offset) and whose colour comes from the picture round the stroke.
// CRepairBrush does it with three single-purpose filters:
// CExtractTexture (the detail layer of a picture, centred on 128), CRepair
// (a detail layer laid on a colour base) and COutsideIn (a stroke filled from
// outside inwards).
//
//     CRepairBrushParams heal;
//     heal.featherRadius = 4;
//     heal.fillRadius = 12;
//     heal.workPicture = picture;     // changed in place
//     heal.strokeMask = stroke;       // 8-bit, non-zero where painted
//     heal.destRect = &strokeBox;
//     heal.sourceOffset = offset;     // {dx, dy}
//     heal.path = strokePoints;       // y from the top
//     CDIBPtr healed = CRepairBrush().Run(picture, heal);
//
// Grey of a 24-bit pixel is (blue + green + red) / 3; sums are clamped to 0 … 255.
#pragma once

#include "Common/imaging/ImageFilter.h"

#include <vector>

class CExtractTextureParams : public CFilterParams
{
public:
    int meanGrey = 0; // the grey level that becomes 128
    LUMIO_FILTER_PARAMS_CLONE(CExtractTextureParams)
};

class CRepairParams : public CFilterParams
{
public:
    int mode = 0;           // the brush sets 1; the kernel does not read it
    CDIBPtr texturePicture; // detail centred on 128 (its first byte a pixel is read)
    CDIBPtr basePicture;    // the colours the detail is laid on
    LUMIO_FILTER_PARAMS_CLONE(CRepairParams)
};

// How COutsideIn fills.
enum OutsideInMode
{
    OUTSIDE_IN_DISC = 0, // the central disc takes the mean of what lies outside it
    OUTSIDE_IN_PATH = 1, // (any non-zero value) the band along the path takes the ring beyond it
};

class COutsideInParams : public CFilterParams
{
public:
    int radius = 0;
    int mode = OUTSIDE_IN_DISC;
    std::vector<POINT> path; // y from the top
    LUMIO_FILTER_PARAMS_CLONE(COutsideInParams)
};

class CRepairBrushParams : public CFilterParams
{
public:
    int featherRadius = 0;       // of the blur that softens the stroke mask; below 1 a hard edge
    int fillRadius = 0;          // of the outside-in fill that gives the colour
    CDIBPtr workPicture;         // the picture being repaired, 24- or 64-bit; changed in place
    CDIBPtr strokeMask;          // 8-bit, the work picture's size; non-zero where painted
    const RECT* destRect = nullptr;     // in the work picture, y from the top, right and bottom exclusive
    const int* sourceOffset = nullptr;  // dx, dy from the destination to the source
    std::vector<POINT> path;     // the stroke, y from the top
    LUMIO_FILTER_PARAMS_CLONE(CRepairBrushParams)
};

// Each grey level made relative to meanGrey, on all three channels. 24-bit.
class CExtractTexture : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
};

// basePicture plus (texture − 128), channel by channel. 24-bit; the texture
// and the base must have the input's size and depth (else an empty result).
class CRepair : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
};

// The disc fill or the path fill. 24-bit.
class COutsideIn : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
};

// The healing of one stroke application: writes the patch into the record's
// work picture and answers a copy of it (empty when a step fails, the work
// picture keeping what was pasted). The input is only checked to be a 24- or
// 64-bit picture.
class CRepairBrush : public CImageFilter
{
public:
    CRepairBrush();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
};
