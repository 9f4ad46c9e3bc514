// System-wide parameters, the fonts installed, and changing the system colours.
//
// SPI_SETDESKWALLPAPER hands a picture file (pvParam: its wide path) to the
// desktop as its wallpaper through the XDG desktop portal's Wallpaper
// interface (org.freedesktop.portal.Wallpaper.SetWallpaperURI on the session
// bus, for the background, without a preview); it fails with
// ERROR_NOT_SUPPORTED when no portal answers. An empty path (no wallpaper)
// cannot be told through the portal and changes nothing. Tests install a
// setter of their own.
//
// The non-client metrics are those of a Windows 7 desktop at 96 dots per
// inch, with its "Segoe UI" fonts (the layer draws them with DejaVu Sans).
// EnumFontFamiliesW lists the families really installed here (fontconfig's,
// through Qt), so "Segoe UI" or "Tahoma" are found only where they are
// installed. SetSysColors changes the colours GetSysColor and the system
// brushes give, for every window of the process, and sends
// WM_SYSCOLORCHANGE to each top-level window.
#pragma once

#include "Platform/windows/Gdi.h"

#include <functional>
#include <string>

#define SPI_SETDESKWALLPAPER 0x0014
#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_SETNONCLIENTMETRICS 0x002A
#define SPI_GETWHEELSCROLLLINES 0x0068
#define SPI_GETWORKAREA 0x0030 // the primary screen less its panels, a RECT

struct NONCLIENTMETRICSW
{
    UINT cbSize; // 500, or 504 with iPaddedBorderWidth
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
    int iPaddedBorderWidth;
};
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW keeps its layout");
static_assert(sizeof(NONCLIENTMETRICSW) == 504, "NONCLIENTMETRICSW keeps its layout");

#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002

// SPI_GETNONCLIENTMETRICS fills a NONCLIENTMETRICSW whose cbSize (and
// uiParam) is 500 or 504; SPI_GETWHEELSCROLLLINES puts the lines one wheel
// notch scrolls (the desktop's setting, 3 by default) into a UINT;
// SPI_SETDESKWALLPAPER sets the wallpaper (above);
// other actions fail with ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);

namespace win
{
// What SPI_SETDESKWALLPAPER hands the path (a non-empty one) to: true when
// the desktop took it. Returns the previous setter; null restores the portal.
using WallpaperSetter = std::function<bool(const std::u16string& path)>;
WallpaperSetter SetWallpaperSetter(WallpaperSetter setter);
} // namespace win

struct FONTSIGNATURE
{
    DWORD fsUsb[4];
    DWORD fsCsb[2];
};
using LPFONTSIGNATURE = FONTSIGNATURE*;
// The character set of the DC's font (a font asking for DEFAULT_CHARSET has
// the user's, which is ANSI_CHARSET here); DEFAULT_CHARSET for a bad DC.
int GetTextCharsetInfo(HDC hdc, LPFONTSIGNATURE signature, DWORD flags);
int GetTextCharset(HDC hdc);

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM lParam);
// Calls the procedure once per installed family (family null) or once for
// the named family when it is installed (exact name, without regard to
// case); stops when it answers 0. Returns its last answer, 1 when it was
// never called.
int EnumFontFamiliesW(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam);
// The same for the face the filter names (an empty face: every family; any
// character set); scalable outline families are TRUETYPE_FONTTYPE, others
// RASTER_FONTTYPE. The flags must be 0.
int EnumFontFamiliesExW(HDC hdc, LPLOGFONTW filter, FONTENUMPROCW proc, LPARAM lParam, DWORD flags);

// Sets `count` system colours: elements[i] (a COLOR_ index) to values[i].
BOOL SetSysColors(int count, const INT* elements, const COLORREF* values);
