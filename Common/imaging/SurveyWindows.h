// The two companion windows of an ImageView, each in a host window the
// view's owner gives it:
//
// - the survey window (class "SurveyWindow") shows the whole page reduced to
//   the window with a frame around the part the view shows; dragging in it
//   scrolls the view (messages 1046 and 1050 to the view);
// - the magnifier (class "MagnifyWindow") shows, enlarged, the part of the
//   page around an image point, as an ellipse or a rectangle.
//
// The view creates them, feeds them through the messages below and keeps
// them in step with its zoom, scroll position and pointer. Neither window
// owns the image or the pictures it is handed.
//
// Threads: both windows live on the user-interface thread. Pictures sent
// with kSurveyShowResampled are resampled to the window on the one survey
// resampler of the process (a worker thread); the worker posts its hand-over
// to the window (a timer message), so starting a resample for one survey
// window stops a run for another, and no thread ever waits for the
// user-interface thread.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/windows/Window.h"

class Image;

// ---- survey window messages (lParam points to the record named) ----
constexpr UINT kSurveyMetafile = 0x410;        // 1040: a page metafile (never drawn here: there are none)
constexpr UINT kSurveyPictureSize = 0x411;     // 1041: two ints, width and height
constexpr UINT kSurveyShowNow = 0x412;         // 1042: a CDIBPtr, resampled at once
constexpr UINT kSurveyViewWindow = 0x413;      // 1043: the view window (lParam)
constexpr UINT kSurveyZoom = 0x417;            // 1047: a double
constexpr UINT kSurveyScrollPosition = 0x418;  // 1048: two ints
constexpr UINT kSurveyScrollRange = 0x419;     // 1049: two ints
constexpr UINT kSurveyShowDirect = 0x41B;      // 1051: a CDIBPtr drawn without resampling
constexpr UINT kSurveySteerView = 0x41C;       // 1052: lParam 0 or 1
constexpr UINT kSurveyBottomMargin = 0x41D;    // 1053: lParam pixels
constexpr UINT kSurveyStopResampling = 0x41F;  // 1055
constexpr UINT kSurveyShowResampled = 0x420;   // 1056: a CDIBPtr resampled in the background (null: nothing)
constexpr UINT kSurveyGradient = 0x421;        // 1057: wParam top colour, lParam bottom colour
constexpr UINT_PTR kSurveyResampledTimer = 53236; // the resampler's hand-over

// ---- magnifier messages ----
constexpr UINT kMagnifierZoom = 0x40C;          // 1036: a double
constexpr UINT kMagnifierCentre = 0x40D;        // 1037: two ints, the image point at the centre
constexpr UINT kMagnifierQuality = 0x40E;       // 1038: 2 bicubic, 1 bilinear, other replication
constexpr UINT kMagnifierElliptic = 0x410;      // 1040
constexpr UINT kMagnifierImage = 0x411;         // 1041: Image*
constexpr UINT kMagnifierSize = 0x413;          // 1043: two ints
constexpr UINT kMagnifierMagnification = 0x414; // 1044: a double
constexpr UINT kMagnifierAnchored = 0x415;      // 1045
constexpr UINT kMagnifierRelative = 0x416;      // 1046
constexpr UINT kMagnifierGradient = 0x417;      // 1047: wParam top, lParam bottom
constexpr UINT kMagnifierFrameColour = 0x418;   // 1048: wParam

// The magnifier's drawing quality values.
constexpr int kMagnifierBicubic = 2;
constexpr int kMagnifierBilinear = 1;

// The survey window in `host` (a child, or a top-level window with `popup`), 200 x 200 at (0, 0).
HWND CreateSurveyWindow(HINSTANCE module, HWND host, bool popup);
// The magnifier in `host`, 0 x 0.
HWND CreateMagnifierWindow(HINSTANCE module, HWND host);

// The survey window's steering: the scroll position that centres the visible
// part (fractions left, top, right, bottom of the window) on the client
// point (x, y) of a window of cw x ch, for a view of totals tw x th.
POINT SurveySteerPosition(int x, int y, int cw, int ch, double left, double top, double right, double bottom,
                          int tw, int th);
// The magnifier's effective magnification and whether it interpolates:
// relative settings multiply by the view's zoom; at 1.2 or less it replicates.
double MagnifierFactor(double magnification, double zoom, int relative);

namespace surveytest
{
// The shown picture of a survey window (empty while there is none) and the
// visible part it frames, for tests.
CDIBPtr ShownPicture(HWND survey);
bool IsResampling();
} // namespace surveytest
