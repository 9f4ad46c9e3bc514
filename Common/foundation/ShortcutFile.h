// Reading shortcut files: where a shortcut points.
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

// The parts of a Shell Link file.
bool ReadShellLink(const std::vector<unsigned char>& bytes, CWideString& localPath, CWideString& relativePath);
