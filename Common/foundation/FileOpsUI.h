// The file routines that talk to the user or the desktop: creating a folder
// and reporting the failure in a message box, writing a raw-data resource to
// a file, and opening a file or web address with the desktop's default
// program.
#pragma once

#include "Platform/windows/Window.h"

#include <functional>
#include <string>
#include <vector>

// The string shown by CreateFolderOrReportResource when a folder cannot be
// created.
#define IDS_NEW_FOLDER_FAILED 3001

#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif

// CreateFolderTree; when that fails and quiet is 0, the system's text for the
// last error in a box titled "New Folder Failed". The narrow twin takes UTF-8.
bool CreateFolderOrReport(LPCWSTR path, BOOL quiet);
bool CreateFolderOrReport(LPCSTR path, BOOL quiet);
// CreateFolderTree; when that fails, ShowErrorWithResource with string 3001.
bool CreateFolderOrReportResource(LPCWSTR path, HINSTANCE module, HWND owner);

// Creates (or truncates) the file and writes the whole raw-data resource of
// that number from the module into it. False when the file cannot be created
// or the resource is missing; the created file then stays empty.
bool WriteResourceToFile(LPCWSTR path, HMODULE module, UINT resourceId);

// Opens a file (which must exist) or an http, https or mailto address with
// the desktop's default program, showing the wait cursor meanwhile. Other
// kinds of address are refused (ERROR_ACCESS_DENIED). The target reaches the
// opener as one argument of its own, never through a command line. True when
// the opener's result is greater than 32.
bool OpenWithShell(HWND owner, LPCWSTR target);
// Loads the string (at most 256 characters) and opens it with OpenWithShell.
bool OpenResourceLink(HWND owner, UINT stringId, HINSTANCE module);

namespace fileops
{
// Starts the opener with the argument vector (argv[0] is the program, found
// on the search path) and answers in the shell's manner: greater than 32 when
// it started, an error number up to 32 otherwise. The default one starts
// "xdg-open" without waiting for it. Tests install their own; returns the
// previous one.
using ShellSpawner = std::function<INT_PTR(const std::vector<std::string>& argv)>;
ShellSpawner SetShellSpawner(ShellSpawner spawner);
} // namespace fileops
