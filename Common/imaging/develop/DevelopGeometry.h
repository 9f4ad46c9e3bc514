// The frame a picture's develop settings give it: a develop-settings text
// read into a parameter set for its geometry (rotation, perspective, crop),
// the developed size they make of a picture, and the text's two
// developed-size items ("CroppedRotatedWidth", "CroppedRotatedHeight").
//
// A develop-settings text is a parameter document (ParameterDocument.h):
// "Develop" documents and flat ones alike (DevelopSettings.h). Plain
// functions; each call works on its own copy of the text.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/imaging/DevelopParams.h"
#include "Common/imaging/develop/DevelopState.h"
#include "Platform/win32/Types.h"

// Modes of CalcDevelopOutputSize: a full render, and the geometry pass; any
// other mode gives the size unchanged.
enum DevelopSizeMode : int
{
    DevelopSizeStandard = 0,
    DevelopSizeGeometry = 3,
};

// Reads the settings the text carries into params, as
// DevelopParamsFromXML does (items it lacks leave their fields alone; a flat
// document resets params first); false, params unchanged, when the text is
// no parameter document. The geometry steps that change the size are told
// by IsQuarterTurnEffective, IsStraightenEffective, IsPerspectiveEffective
// and IsCropEffective (DevelopState.h).
bool ReadDevelopGeometry(const WCHAR* text, CDevelopParams& params);

// The developed size of a width x height picture in standard or geometry
// mode: turned by the quarter turns (and a RAW source's orientation), then
// the bounding size of the perspective quadrilateral or of the
// straightened picture, then the crop (its fractions of the size, rounded).
SIZE CalcDevelopOutputSize(int width, int height, int mode, const CDevelopParams& params,
                           const CDevelopState& state = CDevelopState());
// The quarter turns in degrees (0, 90, 180, 270) of "Rotation.Rotate90" when
// the rotation is on, with a RAW source's orientation when asked.
int QuarterTurnAngle(const CDevelopParams& params, const CDevelopState& state, bool withOrientation);
// Whether any geometry step changes the picture (a RAW source's flip or
// orientation counts; chromatic aberration does not).
bool IsGeometryNeeded(const CDevelopParams& params, const CDevelopState& state);
// The perspective quadrilateral of a width x height picture (top-left,
// top-right, bottom-right, bottom-left; the straighten angle included when
// the rotation is on), rounded, shifted to start at (0, 0), and its
// bounding size.
void PerspectiveQuad(POINT out[4], int width, int height, const CDevelopParams& params, SIZE* size);
// The picture's corners moved by the four perspective amounts.
void ApplyPerspectiveAmounts(double xs[4], double ys[4], int width, int height, int horizontal, int vertical,
                             int trapezoidH, int trapezoidV);
void RotateQuadAboutCentre(double xs[4], double ys[4], double angle);
// A step's place in its caller's progress window: start + (end - start)
// done / total (start when total is 0), and after its weight (end when
// total is 0).
double ProgressAt(double start, double end, double done, double total);
double ProgressAfter(double start, double end, double done, double weight, double total);
// A region of a RAW picture grown for demosaicking (3 pixels where the
// picture allows, the bottom and left kept to the mosaic's cells); `inner`
// is the requested region within the grown one.
void AlignToMosaic(const CDevelopState& state, int width, int height, RECT* rect, RECT* inner);

// The two size items of the text; true when both are there and not 0.
bool GetCroppedRotatedSize(const WCHAR* text, int* width, int* height);
// Sets the two size items of the text, each replaced where it is and added
// to the parameters when missing; false (text unchanged) when the text is no
// parameter document.
bool SetCroppedRotatedSize(CWideString& text, int width, int height);
// Writes every item of `incoming`'s parameters over the item of the same
// type and id in `stored` (added at the end where `stored` lacks it); a
// `stored` that is empty or no parameter document becomes `incoming`.
// False, `stored` unchanged, when `incoming` is no parameter document.
bool MergeDevelopItems(CWideString& stored, const WCHAR* incoming);
