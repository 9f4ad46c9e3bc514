// The picture on the clipboard: taken as a bitmap, and saved to an image
// file in a format the user chooses among the encoders' formats.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/windows/Window.h"

#include <string>

// The clipboard's device-independent bitmap as GetClipboardImage reads it
// (GdiInterchange.h); an empty handle when there is none or it is not a picture.
void GetClipboardDIB(CDIBPtr& out);

// Saves the clipboard's picture: asks for the file in the save dialog (title
// text 644, the encoders' formats with the one chosen last time selected,
// starting in `initialFolder` with `initialFileName` when given) and writes
// it with that format's encoder. The chosen format is remembered as
// "SaveClipFormatID" under "ClipboardSaveOptions" of `keyPath` (empty: the
// program's key) in HKEY_CURRENT_USER. `outPath` (MAX_PATH characters)
// receives the file's path. Non-zero when the picture was saved; 0 without a
// picture, when cancelled, or when the file could not be written.
int SaveClipboardPicture(HWND owner, LPCWSTR keyPath, LPCWSTR initialFolder, LPCWSTR initialFileName,
                         LPWSTR outPath);

// The clipboard's picture (CF_DIB) saved as a JPEG file named `name` in
// `folder`, or under that name made unique with `separator` ("Pasted
// picture.jpg", then "Pasted picture_2.jpg"); a 32-bit picture loses its
// alpha (JPEG keeps none). The path written; empty without a picture on the
// clipboard or when it could not be written.
std::u16string SaveClipboardPictureAsJpeg(HWND owner, const std::u16string& folder, const WCHAR* name,
                                          WCHAR separator);

class Image;
struct ImageLoadOptions;

// Flags of CopyImageToClipboard: the picture is turned first (the first bit
// set wins: 180 degrees, then -90, then 90); either quarter turn swaps the
// size the crop is checked against.
#define COPY_IMAGE_ROTATE_LEFT 0x2  // -90 degrees
#define COPY_IMAGE_ROTATE_RIGHT 0x4 // 90 degrees
#define COPY_IMAGE_ROTATE_180 0x8
// Texts of the copy (strings of `module`): the progress window's caption and
// message, and the error text formatted with the image's error code.
#define IDS_COPY_IMAGE_CAPTION 3208
#define IDS_COPY_IMAGE_MESSAGE 3209
#define IDS_COPY_IMAGE_ERROR 3210

// Puts a page of an image on the clipboard, decoded at full size (or within
// `size`'s box) under a progress window: a device-independent bitmap (the
// inclusive rectangle `crop` of the turned picture when given), the file as
// a file list when the image has a file name, and "Preferred DropEffect" 1
// (copy). An image over a named source is read afresh from that name;
// `developSettings` (may be null) are attached first. 1 when the last
// format placed succeeded, or when the user cancelled the decode; 0 without
// owner or image, for a crop outside the picture (touching its right or
// bottom edge included), after a failed decode (shown in a message box) or
// when the clipboard refused.
int CopyImageToClipboard(Image* image, int page, const RECT* crop, const ImageLoadOptions* size, HINSTANCE module,
                         HWND owner, int flags, LPCWSTR developSettings);

// Puts a picture in memory on the clipboard as a device-independent bitmap:
// 16 bits per sample become 24-bit pixels, `crop` (may be null) is cut out
// and a picture larger than `maximum` (may be null) is scaled down to fit.
// True when the clipboard took it.
bool CopyDIBToClipboard(CDIBPtr picture, const RECT* crop, const SIZE* maximum);
