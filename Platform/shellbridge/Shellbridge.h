// The shell-association library: checks and makes a program the desktop's
// default application for the media types an association file lists.
//
// The association file ("Lumio12.sip" beside the programs) is XML:
//
//   <associations>
//     <application name="Lumio Glance" comment="Quick picture viewer"
//                  categories="Graphics;Viewer;"/>
//     <type mime="image/jpeg"/>
//     <type mime="image/png"/>
//   </associations>
//
// The program's desktop entry is named after its file: "LumioGL12.desktop"
// for ".../LumioGL12" (a final ".exe" is dropped). Perform writes it into
// $XDG_DATA_HOME/applications (its Exec line runs the program with the file,
// quoted by the desktop-entry rules) and makes it the default of each listed
// type in $XDG_CONFIG_HOME/mimeapps.list, keeping every other line of that
// file. Verify answers whether each type's default, as the mimeapps.list
// files give it (the user's first, then $XDG_CONFIG_DIRS, then the data
// folders'), is that entry and the entry exists. Neither shows anything:
// there are no dialogs, and *value is left as it is.
#pragma once

#include "Platform/win32/Types.h"

#include <string>
#include <string_view>
#include <vector>

#define BRX_OK 0
#define BRX_NOT_ASSOCIATED 1   // a listed type has another default, or none
#define BRX_BAD_FILE (-1)      // the association file cannot be read or lists no type
#define BRX_WRITE_FAILED (-2)  // the desktop entry or mimeapps.list cannot be written

// The state a caller keeps between registrations.
struct BRX_REGISTRATION_STATE
{
    DWORD writes;     // times the desktop entry was (re)written
    DWORD typeCount;  // types the last registration listed
};

extern "C" {
int Brx_VerifyAssociations_XMLFile(LPCWSTR associationFile, DWORD flags, LPCWSTR programPath, DWORD* value);
int Brx_PerformAssociations_XMLFile(LPCWSTR associationFile, DWORD flags, LPCWSTR programPath, DWORD* value);
// productPath ("Lumio\120"), reserved and helpPath are accepted and unused here.
int RegisterNewFileExtensions(BRX_REGISTRATION_STATE* state, BRX_REGISTRATION_STATE* previous, LPCWSTR associationFile,
                              LPCWSTR productPath, LPCWSTR programPath, LPCWSTR reserved, LPCWSTR helpPath);
}

namespace shellbridge
{
// Programs started at log-on: XDG autostart entries
// "$XDG_CONFIG_HOME/autostart/<name>.desktop" (default ~/.config), whose
// Exec line runs the program by its full path with the arguments, each
// quoted by the desktop-entry rules. Both answer whether the file system
// took the change (deleting an entry that does not exist succeeds).
struct AutostartEntry
{
    std::u16string name;                    // "Port Watcher": the file's name and the entry's Name
    std::u16string programPath;             // an absolute path
    std::vector<std::u16string> arguments;  // "-autorun"
    std::u16string comment;                 // may be empty
};
bool WriteAutostartEntry(const AutostartEntry& entry);
bool DeleteAutostartEntry(std::u16string_view name);
// Where the entry of that name lies.
std::string AutostartEntryPath(std::u16string_view name);
} // namespace shellbridge
