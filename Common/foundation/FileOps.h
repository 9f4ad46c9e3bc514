// File and folder operations on behalf of every feature: folder trees,
// unique file names, replacing a file while keeping a backup, long and short
// path forms, drive and volume queries, a writable-folder test and the shared
// application-data folder.
//
// Paths are native ('/' separates; see PathUtil.h). Each routine reports
// success as a boolean (true = success) unless said otherwise and leaves the
// reason in the thread's last error (GetLastError).
//
// Drives are numbered in the order GetLogicalDriveStringsW lists their roots
// ("/" first), so drive number 0 is the file-system root.
#pragma once

#include "Platform/win32/Files.h"
#include "Platform/win32/Types.h"

// A new empty file with a unique name (the prefix, then hexadecimal digits,
// ".tmp") in the user's temporary folder; its path goes to out (MAX_PATH
// characters).
bool GetTempFilePath(LPWSTR out, LPCWSTR prefix);

// Creates and deletes a uniquely named file with the prefix "vor" in the
// folder: true when the creation succeeded.
bool IsFolderWritable(LPCWSTR folder);

// Creates every level of the path from the first to the last, ignoring the
// failures of intermediate levels; the result is that of creating the last
// level, so it is false for a folder that already existed.
bool CreateDirectoryPath(LPCWSTR path, LPSECURITY_ATTRIBUTES security);

// Creates each missing level in order; false at the first level that cannot
// be created. The server and share of a network path ("//server/share/...")
// are never created. The narrow twin takes UTF-8 within MAX_PATH bytes.
bool CreateFolderTree(LPCWSTR path);
bool CreateFolderTree(LPCSTR path);

// True when the folder does not exist; otherwise deletes every file and,
// recursively, every sub-folder in it and answers whether the folder itself
// could be removed. A symbolic link inside the tree is removed as a link:
// nothing outside the tree is ever followed into or deleted.
bool DeleteFolderTree(LPCWSTR folder);

// A name for path that is not taken yet, written to out (outSize
// characters): "photo.jpg" becomes "photo_2.jpg", then "photo_3.jpg"; a name
// already ending in the separator and a number counts on from it. separator
// 0 means '_'. In prefix mode a candidate is taken when any file name in its
// folder begins with it. Returns out, or null when the name does not fit.
LPWSTR MakeUniqueFileName(LPCWSTR path, LPWSTR out, int outSize, WCHAR separator, int prefixMode);

// Puts newFile in the place of target, the target's name never empty: the
// old file is first hard-linked as target".bak" (".bak1" ... ".bak1000" when
// that is taken), the new file is renamed over the target and synced with its
// folder, then the backup link goes. The new file takes the old one's mode,
// its owner where the process may give it, and its extended attributes
// (among them the creation time). A target that is a symbolic link has the
// file it points to replaced; the link stays. A missing target is simply
// the new file renamed (copied across file systems). On failure the target
// is as it was and newFile stays where it is.
bool ReplaceFileWithBackup(LPCWSTR target, LPCWSTR newFile);

// Puts the temporary file, written beside the target, in the target's place
// with one rename, so that the target's name always holds either the old or
// the new file, never nothing. An existing target's mode, owner (where the
// process may give it) and extended attributes (the creation time among
// them) go over to the new file first; a symbolic link has the file it
// points to replaced. False on failure (ERROR_NOT_SAME_DEVICE for a
// temporary file on another file system: nothing is copied), the target
// then as it was and the temporary file where it is.
bool ReplaceFileFromTemp(LPCWSTR target, LPCWSTR temporary);

// A new empty file "VorXXXXXX" (six random characters) in the folder of
// path, made with exclusive creation, for writing a file that replaces path;
// its name goes to out. False (ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED ...)
// when none can be made or the name does not fit.
bool MakeTempFileBeside(LPCWSTR path, LPWSTR out, int outSize);

// Replaces the components of a path that may hold abbreviated names ('~')
// by the names the file system reports; a path without '~' is copied as it
// is. A wildcard file name is kept and only its folder expanded. False when a
// component does not exist or the result does not fit.
bool ExpandLongPath(LPCWSTR path, LPWSTR out, int outSize);

// A new narrow (ANSI code page) copy of the path's short form, or of the
// path itself when it has none; free with delete[]. Null for a null path.
LPSTR GetShortPathNarrow(LPCWSTR path);

// The last-write time and size of a file opened for reading (sharing reads
// and writes); either output may be null.
bool GetFileTimeAndSize(LPCWSTR path, FILETIME* lastWrite, ULONGLONG* size);

// A file's creation time, read before the file is replaced by a new one and
// given back to it after; false when the file cannot be opened.
bool GetFileCreationTime(LPCWSTR path, FILETIME* created);
bool SetFileCreationTime(LPCWSTR path, const FILETIME& created);

// Free space for the caller and total size of the volume holding path (or
// of the current folder's volume for an empty path); outputs may be null.
bool GetDiskFreeSpace(LPCWSTR path, ULONGLONG* availableToCaller, ULONGLONG* total);

// Drive number n (0 = the first root listed): its volume information can be
// read / it is an optical drive.
bool IsDriveReady(int drive);
bool IsCDROMDrive(int drive);

// The volume label of a root into out (12 characters, cut to fit).
bool GetVolumeLabel(LPCWSTR root, LPWSTR out);

// "<Common AppData>/<first>/<second>" when the machine's "Common AppData"
// shell folder is set (and, with create, the folder could be made);
// otherwise the folder of the module's own file.
bool GetCommonAppDataFolder(HMODULE module, LPCWSTR firstFolder, LPCWSTR secondFolder, LPWSTR out, int outSize,
                            BOOL create);

// The version a library reports through its exported "DllGetVersion":
// E_INVALIDARG when an output is missing, E_FAIL when the library cannot be
// loaded or the call fails, 4.0 with status 0 for a library without the
// export, else the call's status with its major and minor version. The
// library is unloaded again.
struct DLLVERSIONINFO
{
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
using DLLGETVERSIONPROC = HRESULT (*)(DLLVERSIONINFO*);
HRESULT GetDllVersion(LPCWSTR library, DWORD* major, DWORD* minor);
