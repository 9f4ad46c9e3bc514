// Shortcut files: where a shortcut points, and writing one.
//
// Shortcuts written here are ".desktop" files of type Link (WriteDesktopLink).
//
// Four forms are read:
//  - symbolic links (the link's target, relative targets against the link's
//    folder);
//  - ".desktop" files of type Link (their URL key; "file://" URLs give a
//    path);
//  - ".url" Internet shortcuts (the URL key of the [InternetShortcut]
//    section);
//  - ".lnk" Shell Link files: the local base path and common path suffix of
//    the link information, else the relative path of the string data taken
//    against the link's folder. Every size and offset read from the file is
//    checked against the file's length before use.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

#include <cstddef>
#include <string>
#include <vector>

struct ShortcutTarget
{
    CWideString path; // a file-system path, or the URL when isUrl
    bool isUrl = false;
};

// True when the text starts with a URL scheme ("http:", "mailto:" ...): at
// least two letters, digits, '+', '-' or '.' before a ':'.
bool PathIsURLW(const WCHAR* text);

// Reads the shortcut at path; false when it is no shortcut, cannot be read
// or names no target.
bool ResolveShortcut(const WCHAR* path, ShortcutTarget& target);

// Writes a shortcut to `target` (a path, or a URL when it starts with a URL
// scheme) as a ".desktop" file of type Link at linkFile: Name the target's
// last component, Comment the description when there is one, URL the target
// as a "file://" URL (percent-encoded) or the URL as it is. The file is
// written beside its place and renamed over it, so a reader never sees half
// of it. False when the file cannot be written.
bool WriteDesktopLink(const WCHAR* linkFile, const WCHAR* target, const WCHAR* description);
// The "file://" URL of a path (its bytes outside the unreserved characters
// and '/' percent-encoded).
std::string FileUrlOfPath(const std::string& path);

// The parts of a Shell Link file.
bool ReadShellLink(const std::vector<unsigned char>& bytes, CWideString& localPath, CWideString& relativePath);
