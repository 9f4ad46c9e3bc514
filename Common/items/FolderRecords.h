// The catalog's folder and volume records, as the folder objects and the
// folder factory read and write them. The catalog fills and stores them; the
// data manager's catalog access (CDataManager) hands them over.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

// The name of a root's own folder record (its parent id is 0): a volume's
// root folder, a disc's.
constexpr const char16_t* kRootFolderRecordName = u"\\";

// One catalogued folder: identified by its root id, its parent folder's id
// and its name (kRootFolderRecordName for a root's own folder).
struct CEntryFolderRec
{
    INT64 folderId = 0;   // FOLDER_ID
    INT64 rootId = 0;     // FOLD_RT_ID
    INT64 parentId = 0;
    CWideString name;
    DWORD flags = 0;      // FOLDR_TYPE: bit 0 folder flag, bits 1-3 the sub-folder answer cache
    DWORD sortKey = 0;    // SORT
    signed char sortReverse = 0; // ISSORTREV
    BYTE exclusion = 0;   // IS_EXCLUDE: 0 undecided, 1 excluded, 255 not excluded
    FILETIME lastPlus{};  // LAST_PLUS: modification time when the sub-folder answer was stored
};

// One catalogued volume (a drive, a network server, the online storage, a
// shelf disc).
struct CEntryFolderRootRec
{
    INT64 rootId = 0;
    CWideString name;
    CWideString discId;
    CWideString rootType; // "Local", "Removable", "CD/DVD", "Remote", "ShelfDisc", "Unmarked"
    CWideString systemPath;
    CWideString volumeName;
    CWideString fileSystem;
    FILETIME timeStamp{};
};
