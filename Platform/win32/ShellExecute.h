// Starting programs the way the shell does, without a shell.
//
// ShellExecuteW finds the program, splits the parameters into arguments by
// the Windows rules (CommandLine.h) and starts it in the given folder with
// the process's environment; nothing passes through a shell, so no character
// of a parameter is ever interpreted. Results are the shell's: above 32 when
// the program started (42), else ERROR_FILE_NOT_FOUND (2), ERROR_PATH_NOT_FOUND
// (3, the working folder is missing), SE_ERR_ACCESSDENIED (5, not allowed to
// run), ERROR_BAD_FORMAT (11, not a program), SE_ERR_OOM (8) or
// SE_ERR_NOASSOC (31, a document or verb the layer does not open: documents
// go to the desktop through Platform/windows/DesktopOpen.h).
//
// Finding the program: a path (anything holding '/') is taken as it is,
// relative ones against the current folder; a bare name is looked up under
// HKLM "SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\<name>" (the
// key's default value is the program's path), then in the calling program's
// own folder. A name ending in ".exe" that names no file runs the file of
// the same name without the extension ("Lumio12.exe" runs "Lumio12").
//
// Tests replace the starter, which receives the program's path and its
// arguments, and the working folder.
#pragma once

#include "Platform/win32/Types.h"

#include <functional>
#include <string>
#include <vector>

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT showCommand);

namespace win32
{
// Starts argv[0] (a path, or a name looked up on the PATH) with the
// arguments in `folder` ("" the current one), not waiting for it; 0 when it
// started, else the errno of the failure. The default spawns without a shell
// and collects the program's exit on a thread of its own.
using ProgramStarter = std::function<int(const std::vector<std::string>& argv, const std::string& folder)>;
// Replaces the starter (tests); returns the previous one. Null restores the default.
ProgramStarter SetProgramStarter(ProgramStarter starter);
// Starts through the current starter.
int StartProgram(const std::vector<std::string>& argv, const std::string& folder);
// Runs argv[0] (a path, or a name looked up on the PATH) with the arguments
// as they are (no shell), its output discarded, and waits for its end: its
// exit status, or -1 when it could not be started or did not exit normally.
int RunProgramAndWait(const std::vector<std::string>& argv);
// The value ShellExecuteW returns for a starter's errno.
INT_PTR ShellResultFromErrno(int error);
} // namespace win32
