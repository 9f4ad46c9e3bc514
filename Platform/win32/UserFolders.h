// The per-user folders of the XDG base-directory rules, and the folder of the
// running program.
//
// Application data goes under UserDataDir() ($XDG_DATA_HOME, default
// ~/.local/share), settings under UserConfigDir() ($XDG_CONFIG_HOME, default
// ~/.config), named objects and sockets under UserRuntimeDir()
// ($XDG_RUNTIME_DIR, else a private folder under the temporary folder), and
// temporary files under UserTempDir() (a per-user folder under $TMPDIR).
// Every function returns a UTF-8 path without a trailing '/', and creates the
// folder (mode 0700) when it is missing.
#pragma once

#include <string>

namespace win32
{
std::string UserDataDir();
std::string UserConfigDir();
std::string UserRuntimeDir();
std::string UserTempDir();
std::string UserHomeDir();
// Folder holding the running executable ("/proc/self/exe").
std::string ProgramDir();
// Creates a folder and its missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& path, unsigned mode = 0700);
} // namespace win32
