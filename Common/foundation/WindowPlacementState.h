// The placement of a window kept between runs: as the 44-byte placement
// record in a value under HKEY_CURRENT_USER, or as a line of ten numbers in
// the "Window" section of an ini file.
#pragma once

#include "Platform/win32/Types.h"
#include "Platform/windows/Window.h"

// Writes the window's placement (REG_BINARY, 44 bytes) into the value of the
// sub-key, which is created when missing. A window shown normally is saved at
// its current window rectangle. False when the placement cannot be taken, the
// key cannot be created or the write fails.
bool SaveWindowPlacement(LPCWSTR subKey, LPCWSTR valueName, HWND hwnd);

// Applies a stored placement and returns the show command used. Without a
// stored placement the window is shown with showCmd, which is returned. A
// stored minimised state becomes maximised when the record says it returns
// to maximised, else normal; a showCmd other than SW_SHOWDEFAULT replaces the
// stored state. With showCmd 0 the window stays hidden: when the stored state
// is maximised it gets the maximised style and the size of the work area,
// and SW_SHOWMAXIMIZED is returned so the caller can show it so later.
int ApplyStoredWindowPlacement(LPCWSTR subKey, LPCWSTR valueName, HWND hwnd, int showCmd);

// Applies a stored placement as it is, a minimised state becoming
// SW_SHOWNORMAL; with showCmd 0 the window stays hidden. Returns the stored
// show command (after that change). Without a stored placement the window is
// shown with showCmd, which is returned.
int RestoreWindowPlacementPlain(LPCWSTR subKey, LPCWSTR valueName, HWND hwnd, int showCmd);

// Restores a frame's stored placement (RestoreWindowPlacementPlain; without
// one the window is shown, or kept hidden when `visible` is 0) and then
// makes the maximised state follow what was stored: a window stored
// maximised whose normal rectangle lies on another monitor than the one it
// was on is shown normal and then maximised, so that it is maximised on the
// monitor of its normal rectangle; a window maximised although it was not
// stored so is shown normal; one stored maximised but not maximised now is
// maximised. Otherwise a hidden request puts the window at the bottom of the
// z-order without activation (shown there with showAtBottom), and the window
// is painted and put on top without moving or sizing.
void RestoreWindowPlacement(LPCWSTR subKey, LPCWSTR valueName, HWND hwnd, BOOL showAtBottom, BOOL visible);

// Writes "flags showCmd minX minY maxX maxY left top right bottom" under the
// key in the "Window" section of the file.
bool SaveWindowPlacementToIni(HWND hwnd, LPCWSTR key, LPCWSTR fileName);

// Applies the placement stored by SaveWindowPlacementToIni (the minimised
// position is not taken back); a showCmd other than SW_SHOWDEFAULT replaces
// the stored state. Without a stored value the window is shown with showCmd.
// Returns showCmd.
int RestoreWindowPlacementFromIni(LPCWSTR key, LPCWSTR fileName, HWND hwnd, int showCmd);
