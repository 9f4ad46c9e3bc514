// The desktop wallpaper command: makes a picture the desktop's wallpaper, or
// puts back the wallpaper that was there before the program first changed it.
//
// The picture is decoded at the size the screen needs, turned, cut to the
// crop rectangle and fitted or stretched to the screen as the flags ask,
// written as "<data>/Vor Systems/Lumio/<text 3700, or "Vor Wallpaper.bmp">"
// (first to "<name>.tmp", then renamed), and handed to the desktop with
// SystemParametersInfoW(SPI_SETDESKWALLPAPER). HKCU "Control Panel\desktop"
// keeps "Wallpaper", "TileWallpaper" and "WallpaperStyle", and the user's own
// values from before as "PrevWallpaper", "PrevTileWallpaper" and
// "PrevWallpaperStyle" (saved only while the current wallpaper is not the
// program's file). A progress window with Cancel goes with the work. Texts
// 3700-3706 come from `resources`. Runs on the user-interface thread.
#pragma once

#include "Platform/win32/Types.h"

// The flags of SetDesktopWallpaper.
enum WallpaperFlag : UINT
{
    kWallpaperTile = 0x01,
    kWallpaperRotateLeft = 0x02,  // by -90 degrees
    kWallpaperRotateRight = 0x04, // by +90 degrees
    kWallpaperRotate180 = 0x08,
    kWallpaperFit = 0x10,         // to the screen, keeping the proportions
    kWallpaperStretch = 0x20,     // to exactly the screen's size (not with kWallpaperFit)
};

// Texts of the resources.
#define IDS_WALLPAPER_FILE 3700
#define IDS_WALLPAPER_TITLE 3701
#define IDS_WALLPAPER_LOADING 3702
#define IDS_WALLPAPER_RESIZING 3703
#define IDS_WALLPAPER_SAVING 3704
#define IDS_WALLPAPER_APPLYING 3705
#define IDS_WALLPAPER_FAILED 3706

// `source` null puts back the previous wallpaper. `crop` (full-size picture
// coordinates, right and bottom inclusive; null or empty: none) is rescaled
// in place to the decoded picture. 1 when the wallpaper was set or put back;
// 0 on failure (the user was told why) or cancel.
int SetDesktopWallpaper(HINSTANCE resources, HWND owner, LPCWSTR source, LPCWSTR developSettings, UINT flags,
                        double scale, RECT* crop);
