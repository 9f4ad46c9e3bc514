// The caption style slides hand to the animations: font, box and text
// colours, alignment, and whether a box is drawn behind the text.
#pragma once

#include "Platform/windows/Gdi.h"

// Caption alignments.
enum CaptionAlignment : int
{
    kCaptionLeft = 0,
    kCaptionCentred = 1,
    kCaptionRight = 2,
};

class CTextProperties
{
public:
    virtual ~CTextProperties() = default;

    LOGFONTW font{};
    COLORREF backgroundColor = 0;
    COLORREF fontColor = 0;
    int alignment = kCaptionLeft;
    int drawBackground = 0;
};
static_assert(sizeof(LOGFONTW) == 92);
