// Rotation by right angles and by any angle, mirroring and cropping, each
// giving a new picture (empty on failure), and the size and point arithmetic
// of rotated pictures. Angles are in degrees; rectangles count rows from the
// top, right and bottom exclusive. Progress callbacks receive percentages
// between the two progress bounds (fractions of 1).
#pragma once

#include "Common/imaging/ImageFilter.h"

// Any multiple of 90 (normalised by adding 360 and taking the remainder).
CDIBPtr IP_RotateDIB(const CDIBPtr& source, int angle, IP_ProgressCallback progress, void* data,
                     double progressStart = 0.0, double progressEnd = 1.0);

// The bounding box of a width × height rectangle turned by `angle`.
SIZE* IP_RotatedSize(SIZE* out, int width, int height, double angle);

// Maps points of the unrotated picture into the rotated picture's bounding box.
void IP_RotatePoints(int width, int height, double angle, POINT* points, int count);

// Mirrored left-right and/or top-bottom.
CDIBPtr IP_TransformDIB(const CDIBPtr& source, int mirror, int flip, IP_ProgressCallback progress, void* data,
                        double progressStart = 0.0, double progressEnd = 1.0);

// The rectangle, which must lie inside the picture.
CDIBPtr IP_CropDIB(const CDIBPtr& source, const RECT& rect, IP_ProgressCallback progress, void* data,
                   double progressStart = 0.0, double progressEnd = 1.0);

// A new DIB section (created against the screen) holding `section` turned by
// 90 (clockwise), 180 or −90 degrees (270 is taken as −90); the colour table
// goes along. Sections of 1, 8, 16 and 24 bits turn by 180, of 8, 16 and 24
// bits by ±90. Null for 0 or any other angle, a handle that is not a DIB
// section, another depth, or a section that cannot be created. The palette,
// when given, only says the caller realised one; the table is copied as it is.
HBITMAP IP_RotateBitmap(HBITMAP section, HPALETTE palette, int angle);

// The record of a free rotation.
class CFreeAngleRotateParams : public CFilterParams
{
public:
    double angle = 0.0;        // degrees
    int method = 1;            // 0 nearest, 1 bilinear at quarter pixels, 2 bicubic
    BYTE background[3] = {0, 0, 0}; // red, green, blue
    int sampleBeyondEdge = 0;  // method 2: clamp at the edge instead of the background
    int useSourceSize = 0;     // compute the box from sourceWidth × sourceHeight
    int sourceWidth = 0;
    int sourceHeight = 0;
    int useSourceOffset = 0;   // shift source positions by sourceOffset's left and top
    RECT sourceOffset = {0, 0, 0, 0};
    int useCrop = 0;           // the output is the crop rectangle of the rotated box
    RECT crop = {0, 0, 0, 0};
    LUMIO_FILTER_PARAMS_CLONE(CFreeAngleRotateParams)
};

// Rotation by any angle with a background colour; formats 40 and 48.
class CFreeAngleRotate : public CImageFilter
{
public:
    CFreeAngleRotate();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 21; }
    int GetNameID() override { return 8146; }
    SIZE GetOutputSize(const CDIBPtr& input, CFilterParams& params) override;
};
