// The picture on the clipboard: taken as a bitmap, and saved to an image
// file in a format the user chooses among the encoders' formats.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/windows/Window.h"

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
