// Folder change notifications: a waitable handle that becomes signalled when
// something in a folder (and, when asked, in every folder below it) changes.
//
//     HANDLE h = FindFirstChangeNotificationW(u"/photos", TRUE, FILE_NOTIFY_CHANGE_FILE_NAME);
//     while (WaitForSingleObject(h, INFINITE) == WAIT_OBJECT_0) {
//         ...look at the folder again...
//         if (!FindNextChangeNotification(h))
//             break;
//     }
//     FindCloseChangeNotification(h);
//
// Over inotify: one watch per folder, the folders below added as they
// appear. The process has one inotify instance and one thread that reads it
// for every handle (the user's limit of instances would otherwise cap the
// folders watched at once); a folder several handles watch has one kernel
// watch, and each handle counts only what its own filter asks for. The handle stays
// signalled until FindNextChangeNotification; changes that come after a wait
// was satisfied are kept, so the next wait ends at once. Events the kernel
// drops (queue overflow) count as a change. A folder tree beyond the user's
// inotify limit is watched as far as the limit allows.
#pragma once

#include "Platform/win32/Types.h"

#define FILE_NOTIFY_CHANGE_FILE_NAME 0x00000001
#define FILE_NOTIFY_CHANGE_DIR_NAME 0x00000002
#define FILE_NOTIFY_CHANGE_ATTRIBUTES 0x00000004
#define FILE_NOTIFY_CHANGE_SIZE 0x00000008
#define FILE_NOTIFY_CHANGE_LAST_WRITE 0x00000010
#define FILE_NOTIFY_CHANGE_LAST_ACCESS 0x00000020
#define FILE_NOTIFY_CHANGE_CREATION 0x00000040
#define FILE_NOTIFY_CHANGE_SECURITY 0x00000100
// This layer's own: a file written to was closed. Programs here write
// without share modes, so the end of a write is the one moment a reader
// knows a file is whole.
#define FILE_NOTIFY_CHANGE_CLOSE_WRITE 0x00010000

// INVALID_HANDLE_VALUE on failure: ERROR_PATH_NOT_FOUND (no such folder),
// ERROR_DIRECTORY (not a folder), ERROR_INVALID_PARAMETER (no filter bits),
// ERROR_TOO_MANY_OPEN_FILES (no watch could be made).
HANDLE FindFirstChangeNotificationW(LPCWSTR path, BOOL watchSubtree, DWORD filter);
// Re-arms the handle. FALSE with ERROR_PATH_NOT_FOUND once the watched
// folder itself is gone, ERROR_INVALID_HANDLE for another handle.
BOOL FindNextChangeNotification(HANDLE handle);
BOOL FindCloseChangeNotification(HANDLE handle);

namespace win32
{
// The changes a notification handle has counted so far (for tests: the
// kernel queues events in order, so once a wait ends on a later change every
// earlier event has been counted, or rightly not).
ULONGLONG ChangeNotificationCount(HANDLE handle);
} // namespace win32
