// Where picture frames go: their sizes, the first position, the cascade
// away from open frames, keeping a frame on the monitors' work areas, the
// snap to a work area's sides, and the taskbar strip of a monitor.
#pragma once

#include "Platform/win32/Types.h"

#include <optional>
#include <string>
#include <vector>

enum FrameSizeClass : int
{
    FRAME_SMALL = 0,  // 213 x 159
    FRAME_MEDIUM = 1, // 320 x 240
    FRAME_LARGE = 2,  // 640 x 480
};
constexpr int kReferenceWidth = 1280;     // the width the cascade starts a new row at
constexpr int kSnapDistance = 30;         // a side within this many pixels snaps
constexpr int kCascadeGap = 2;
constexpr int kFirstRunMargin = 35;       // the first run's frames: from the top right of the first work area
constexpr POINT kDefaultTopLeft{10, 10};  // a frame without a stored position

SIZE GetFrameSize(int sizeClass);

// "x,y" as stored; a text without a comma after its first character (or
// empty) does not parse and counts as "10,10".
POINT ParseTopLeft(const std::u16string& text);
std::u16string FormatTopLeft(POINT at);

// The first run's position: the top right of the first work area.
POINT FirstRunPosition(const std::vector<RECT>& workAreas, SIZE size);
// A frame at exactly (10, 10) with a corner on an open frame moves beside
// the last open frame (`frames` in creation order), or starts a new row.
POINT Cascade(POINT at, SIZE size, const std::vector<RECT>& frames);
// A new frame's place when the one it was given covers part of an open
// frame: the first place, from the top right of the first work area
// leftwards and then row by row down each work area (frames 2 pixels
// apart), where it lies wholly on the work area and covers no open frame;
// `at` itself when it covers none, or when no such place is left.
POINT PlaceApart(POINT at, SIZE size, const std::vector<RECT>& frames, const std::vector<RECT>& workAreas);
// Moves a rectangle whose corners lie on no work area, or on one only by a
// single corner, onto the work areas.
RECT KeepOnMonitors(RECT r, const std::vector<RECT>& workAreas);
// Where a frame lying wholly on one work area snaps to its sides; none
// when no side is near or it lies on no single work area.
std::optional<POINT> SnapToMonitorEdges(const RECT& r, const std::vector<RECT>& workAreas);

// The taskbar of a monitor: the widest strip between its rectangle and its
// work area; false when the two are the same.
bool GetTaskbarPosition(const RECT& monitor, const RECT& work, RECT* bar);
