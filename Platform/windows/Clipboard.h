// The clipboard: data blocks (HGLOBAL) by format, one opener at a time.
//
//     if (OpenClipboard(hwnd)) {
//         EmptyClipboard();
//         SetClipboardData(CF_UNICODETEXT, block);   // the clipboard owns block now
//         CloseClipboard();
//     }
//
// The contents live in the process; Unicode text, file lists (CF_HDROP,
// as "text/uri-list", and as "x-special/gnome-copied-files" with "cut" when
// the "Preferred DropEffect" block says 2, else "copy", so that file managers
// paste them) and bitmaps (CF_DIB, as an image) are also handed to
// the desktop's clipboard (through Qt), and text, files or a picture copied
// by another program are read back when the clipboard opens (a picture as
// a 24-bit CF_DIB, or 32-bit when it has alpha; a file manager's cut adds a
// "Preferred DropEffect" of 2). Formats from
// RegisterClipboardFormatW are numbered from 0xC000; the same name (ignoring
// case) gives the same number.
#pragma once

#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/Window.h"

#include <string>
#include <utility>
#include <vector>

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_DIB 8
#define CF_UNICODETEXT 13
#define CF_HDROP 15
#define CF_DIBV5 17

#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif

// Fails while another window has the clipboard open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees the contents and makes the opener the owner; fails when not open.
BOOL EmptyClipboard();
// Takes the block for `format` (replacing and freeing an earlier one) and
// returns it; null when the clipboard is not open or the block is not a
// live global block.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's block for `format` (still the clipboard's), or null; the
// clipboard must be open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
// 0 for a null or empty name.
UINT RegisterClipboardFormatW(LPCWSTR name);
// The name a registered format was first registered under, cut to `size` - 1
// characters and NUL-ended: its length, 0 for a format not registered.
int GetClipboardFormatNameW(UINT format, LPWSTR name, int size);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

// ---- file lists ------------------------------------------------------------------------------
// A CF_HDROP block: this header, then the paths from pFiles on, each ended by
// a NUL and the list by a second NUL; wide (UTF-16) paths when fWide is set,
// otherwise narrow ones in the ANSI code page (UTF-8 here).
struct DROPFILES
{
    DWORD pFiles; // offset of the first path from the start of the block
    POINT pt;     // where the files were dropped (client coordinates)
    BOOL fNC;     // pt is in the non-client area
    BOOL fWide;
};
using LPDROPFILES = DROPFILES*;

// With index 0xFFFFFFFF: the number of files. With a null buffer: the length
// of file `index` in characters, without its NUL. Otherwise copies file
// `index` into the buffer, cut to `size` - 1 characters and NUL-ended, and
// returns the characters copied. 0 for an index past the last file or a
// block that is not a file list.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size);
// The drop point; TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
// Frees a file list handed to a WM_DROPFILES handler.
void DragFinish(HDROP drop);

namespace win
{
// A new CF_HDROP block (wide paths) for SetClipboardData or WM_DROPFILES;
// null when memory cannot be had.
HGLOBAL MakeFileListBlock(const std::vector<std::u16string>& paths, POINT point = {0, 0}, BOOL nonClient = FALSE);
} // namespace win

namespace win::test
{
struct Image; // TestHarness.h
// The picture on the desktop's clipboard (empty when there is none), and
// putting one there as another program would; both on the GUI thread.
Image DesktopClipboardImage();
void PutDesktopClipboardImage(const Image& picture);
// The desktop's clipboard as another program sees it: the bytes under a MIME
// type ("text/uri-list", "text/plain"), and putting bytes there (replacing
// what it held). Both on the GUI thread.
std::string DesktopClipboardData(const char* mimeType);
void PutDesktopClipboardData(const char* mimeType, const std::string& bytes);
// Several MIME types at once (type, bytes), as one copy of another program.
void PutDesktopClipboardItems(const std::vector<std::pair<std::string, std::string>>& items);
} // namespace win::test
