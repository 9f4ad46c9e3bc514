// The clipboard: data blocks (HGLOBAL) by format, one opener at a time.
//
//     if (OpenClipboard(hwnd)) {
//         EmptyClipboard();
//         SetClipboardData(CF_UNICODETEXT, block);   // the clipboard owns block now
//         CloseClipboard();
//     }
//
// The contents live in the process; Unicode text is also handed to the
// desktop's clipboard (through Qt) when the clipboard closes, and text copied
// by another program is read back when the clipboard opens. Formats from
// RegisterClipboardFormatW are numbered from 0xC000; the same name (ignoring
// case) gives the same number.
#pragma once

#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/Window.h"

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
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
