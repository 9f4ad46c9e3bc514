// The special folders of the folder tree's top level, resolved once at start.
//
// Nine rows: Desktop, Computer, Network, Documents, Pictures, Profile, Public
// desktop, Public documents, Libraries. Each holds an item-ID list, a display
// name and a parsing name (empty when the folder was not resolved).
//
// Here the folders come from the XDG user folders ($XDG_CONFIG_HOME/
// user-dirs.dirs, as xdg-user-dir reads them): Desktop, Documents and
// Pictures are XDG_DESKTOP_DIR, XDG_DOCUMENTS_DIR and XDG_PICTURES_DIR, the
// profile is $HOME, Public documents XDG_PUBLICSHARE_DIR (kept empty, as on
// the newest systems the root hangs its folders below the profile), Public
// desktop stays empty. Computer and Network are virtual containers with the
// parsing names "computer:///" and "network:///". Libraries come from the
// helper library (KestrelShim); without it the row stays empty.
// Display names are the folders' own names (Computer, Network, Libraries
// for the virtual ones; the user's name for the profile).
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

#include <string>

struct ItemIDListHolder;

enum SpecialFolderRow
{
    SF_Desktop = 0,
    SF_Computer,
    SF_Network,
    SF_Documents,
    SF_Pictures,
    SF_Profile,
    SF_PublicDesktop,
    SF_PublicDocuments,
    SF_Libraries,
    SF_RowCount
};

// Fills the table (again, when called again: tests change $HOME).
void InitSpecialFolders();

void GetDesktopFolderInfo(CWideString& displayName, CWideString& parsingName, ItemIDListHolder* list = nullptr);
void GetComputerFolderInfo(CWideString& displayName, CWideString& parsingName, ItemIDListHolder* list = nullptr);
void GetNetworkFolderInfo(CWideString& displayName, CWideString& parsingName, ItemIDListHolder* list = nullptr);
void GetDefaultFolderInfo(CWideString& displayName, CWideString& parsingName, ItemIDListHolder* list = nullptr);
void GetPicturesFolderInfo(CWideString& displayName, CWideString& parsingName, ItemIDListHolder* list = nullptr);
void GetProfileFolderInfo(CWideString& displayName, CWideString& parsingName, ItemIDListHolder* list = nullptr);
void GetPublicDesktopFolderInfo(CWideString& displayName, CWideString& parsingName,
                                ItemIDListHolder* list = nullptr);
void GetPublicDocumentsFolderInfo(CWideString& displayName, CWideString& parsingName,
                                  ItemIDListHolder* list = nullptr);
void GetLibrariesFolderInfo(CWideString& displayName, CWideString& parsingName, ItemIDListHolder* list = nullptr);

// Matches name case-insensitively against the display names in the order
// Documents, Desktop, Computer, Network, Pictures, Profile, Public desktop,
// Public documents, Libraries; copies the first match's parsing name (at most
// 259 characters and the terminator) and item-ID list.
BOOL FindSpecialFolder(const WCHAR* name, WCHAR* parsingName, ItemIDListHolder* list);
CWideString FindSpecialFolder(const WCHAR* name);

// Finds a library of the Libraries folder by its display name: fileName gets
// the library file's name, list its item-ID list.
BOOL FindLibraryByName(const WCHAR* name, CWideString& fileName, ItemIDListHolder* list);

// The XDG user folder of a name ("DESKTOP", "PICTURES" ...) as xdg-user-dir
// gives it: from user-dirs.dirs, $HOME for an unset one ("DESKTOP" defaults
// to $HOME/Desktop). UTF-8, no final '/'.
std::string ReadXdgUserDir(const char* name);
