// The develop step of picture decoding: the page decoder develops a RAW
// page (or a page with develop settings) and the synchronous load asks how
// large a page to decode for a developed target. The develop library
// supplies the two routines (InstallDevelopProcessing); without them pages
// are delivered as their decoder gives them.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/Progress.h"

struct DevelopStepRoutines
{
    // The developed picture (empty on failure); see ApplyDevelopProcessing.
    CDIBPtr (*develop)(const CDIBPtr& picture, bool isRaw, const float cameraValues[4], const ImageLoadParams& record,
                       const WCHAR* decoderName, const WCHAR* developText, double scale, IP_ProgressCallback progress,
                       void* context, int inPlace, bool output8Bit) = nullptr;
    // The decode size a developed target of targetWidth x targetHeight
    // needs of a fullWidth x fullHeight page; false when the settings move
    // no geometry (the target is then decoded as it is).
    bool (*inputSize)(const WCHAR* developText, int targetWidth, int targetHeight, int fullWidth, int fullHeight,
                      int* width, int* height) = nullptr;
};

void IP_SetDevelopStep(const DevelopStepRoutines& routines);
DevelopStepRoutines IP_GetDevelopStep();
