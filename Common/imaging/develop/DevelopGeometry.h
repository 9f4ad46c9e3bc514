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

// The developed size of a width x height picture: turned by the quarter
// turns, then the bounding size of the straightened picture, then the crop
// (its fractions of the size, rounded). Perspective correction is not
// computed here: a caller finds it with IsPerspectiveEffective.
SIZE CalcDevelopOutputSize(int width, int height, int mode, const CDevelopParams& params);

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
