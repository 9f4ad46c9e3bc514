// How a picture frame is composed: the picture area inside the theme's
// corners, the fitted picture and the transitions between two pictures, the
// skinned buttons blended in, the skin laid around, and the premultiplied
// 32-bit pixels a layered window shows.
#pragma once

#include "Products/Vitrine/Themes.h"
#include "Platform/win32/Types.h"

#include <vector>

// Transition kinds of a frame.
enum FrameTransition : int
{
    TRANSITION_NONE = 0,
    TRANSITION_SLIDE = 1,
    TRANSITION_FADE = 2,
};
constexpr int kTransitionFirstStep = -40; // a transition runs from -40 to 40
constexpr int kTransitionLastStep = 40;
constexpr int kSlideSettledStep = 39;      // from here the incoming picture stands in its place

// 32-bit pixels, rows from the top, each 0xAARRGGBB (blue in the lowest byte).
struct FramePixels
{
    int width = 0;
    int height = 0;
    std::vector<DWORD> argb;
    DWORD At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

// The picture area of a frame of this size (window coordinates): inside the
// top-left and bottom-right corners, less their offsets.
RECT GetPictureArea(const FRAMERES& frame, int width, int height);
// Where a w x h picture goes in the area: the whole area for 4:3 pictures
// (w/h within 0.002 of 4/3) and empty sizes, else fitted and centred.
RECT FitPicture(const RECT& area, int w, int h);
// The constant alpha of the fade at a step: the outgoing picture for s < 0
// (255 + 255/s), the incoming one for s >= 1 (255 - 255/s); -1 at 0 (nothing drawn).
int FadeAlpha(int step);

// A button as the frame shows it: its current picture at its place.
struct ButtonInFrame
{
    CDIBPtr picture;
    POINT at{};
    bool visible = false;
};

// What one drawing of a frame is made of.
struct FrameScene
{
    int width = 0;
    int height = 0;
    const STYLERES* style = nullptr;
    DWORD areaColour = 0x00FFFFFF; // 0x00RRGGBB of the picture area where there is no texture
    CDIBPtr current;
    CDIBPtr previous;
    bool inTransition = false;
    int transition = TRANSITION_NONE;
    int step = 0;
    ButtonInFrame buttons[BUTTON_NAMED];
    int buttonStrength = 255; // the button fade's alpha
};

// Draws the scene (picture area, buttons, the area made opaque, skin) and
// premultiplies the result. Empty pixels when the size is empty.
FramePixels ComposeFrame(const FrameScene& scene);

// The steps of ComposeFrame, each on its own for tests and the options' preview.
void BlendPicture(FramePixels& target, const CDIB& picture, int x, int y, int strength);
void MakeAreaOpaque(FramePixels& target, const RECT& area);
void LaySkinPart(FramePixels& target, const CDIB& part, int x, int y, const RECT& area);
void ComposeSkin(FramePixels& target, const FRAMERES& frame, const RECT& area);
void Premultiply(FramePixels& target);
