// The two older kinds of parameter document that are still read (nothing
// writes them):
//
// - the flat develop settings, known by their int item
//   "ExposureCompensationAmount": curves in the pixels of the curve control
//   they were drawn in ("CurveControlWidth" by "CurveControlHeight", y
//   downward), the crop as a quadrangle of four corners ("Point0_X" …
//   "Point6_Y", fractions of the picture, y upward);
// - the camera-curve document that comes with a RAW file's decoder data:
//   the camera's own four tone curves ("NumRGBNodesEx", "RGBNodesExX0" …).
//
// A node (x, y) of a control w by h becomes (x / w, 1 − y / h); nodes of a
// control whose size is not above 0 are not read. Plain functions on the
// caller's thread.
#pragma once

#include "Common/imaging/DevelopParams.h"
#include "Common/imaging/develop/DevelopState.h"

class CEITCCXMLParser;

// The item that marks a flat document.
constexpr const WCHAR* kLegacyDocumentMark = u"ExposureCompensationAmount";

// A develop curve set: the shape of the "ToneCurves" group.
struct CDevelopCurveSet
{
    int active = 0;
    CDevelopCurveChannel curves[4]; // RGB, R, G, B
};

// Resets params to its defaults and fills it from a parsed flat document:
// 0 only when the document has no "ExposureCompensationAmount".
int ReadLegacyDevelopSettings(CDevelopParams& params, const CEITCCXMLParser& doc);

// Reads a camera-curve document into the camera curves of state and/or into
// curves (either may be null; the set's black and white points come from
// its first and last node). 1 on success; on any failure 0 with the curves
// switched off (the state's curves invalid, the set inactive).
int ReadCameraCurveDocument(const WCHAR* text, CDevelopState* state, CDevelopCurveSet* curves);

struct CropCorner
{
    double x; // fraction of the picture's width
    double y; // fraction of its height, upward from the bottom edge
};

// A crop quadrangle (corners 0, 2, 4, 6: top left, top right, bottom right,
// bottom left) as a straighten angle in degrees and a crop rectangle in
// fractions of the straightened picture (y downward): 1.
int CropQuadToStraightenAndCrop(const CropCorner (&corners)[4], double* angle, CropCorner* leftTop,
                                CropCorner* rightBottom);

// The bounding size of a width by height rectangle turned by the angle.
void RotatedExtent(double angle, double* height, double* width);
