// The shell's file operation, for deleting: `SHFileOperationW` with FO_DELETE
// moves the items to the desktop's trash (Platform/win32/Trash.h) when
// FOF_ALLOWUNDO is set, else removes them for good (folders with what they
// hold; links themselves, never what they point at). Unless
// FOF_NOCONFIRMATION is set the user is asked first by a message box
// (Yes/No); No sets `fAnyOperationsAborted` and gives ERROR_CANCELLED. The
// items are taken in order and the first failure ends the operation (its
// error is returned, and shown in a message box unless FOF_NOERRORUI or
// FOF_SILENT is set). FO_RENAME renames the one item of pFrom to the path of
// pTo, never over a taken name (ERROR_ALREADY_EXISTS; with
// FOF_RENAMEONCOLLISION the name is numbered "name (2).ext", "name (3).ext"
// ... instead); paths longer than MAX_PATH give ERROR_FILENAME_EXCED_RANGE.
// Other operations (move, copy) are not offered and give
// ERROR_CALL_NOT_IMPLEMENTED.
#pragma once

#include "Platform/win32/Types.h"

#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004

#define FOF_MULTIDESTFILES 0x0001
#define FOF_SILENT 0x0004
#define FOF_RENAMEONCOLLISION 0x0008
#define FOF_NOCONFIRMATION 0x0010
#define FOF_ALLOWUNDO 0x0040
#define FOF_FILESONLY 0x0080
#define FOF_SIMPLEPROGRESS 0x0100
#define FOF_NOCONFIRMMKDIR 0x0200
#define FOF_NOERRORUI 0x0400

typedef WORD FILEOP_FLAGS;

struct SHFILEOPSTRUCTW
{
    HWND hwnd;
    UINT wFunc;
    LPCWSTR pFrom; // the items, each NUL-terminated, the list ended by a second NUL
    LPCWSTR pTo;
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCWSTR lpszProgressTitle;
};
typedef SHFILEOPSTRUCTW* LPSHFILEOPSTRUCTW;

// 0 when every item was dealt with; else an error code.
int SHFileOperationW(LPSHFILEOPSTRUCTW operation);
