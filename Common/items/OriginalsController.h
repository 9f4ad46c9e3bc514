// Where an edited picture's original is kept: the originals sub-folder
// beside the picture ("[Originals]", text 17116 of the item library; none
// while originals are switched off, feature 2), the kept original's path and
// its XMP companion, the tests of those paths, and the originals controller
// that keeps, restores and discards originals. A picture whose format the
// encoders write is edited in place and its original keeps, in an XMP
// companion of its own, the develop settings and the edited flag of the
// picture.
//
// The controller is an interface: the data manager makes it on first
// request through the maker the program installs
// (SetOriginalsControllerMaker); without a maker there is none (null).
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Types.h"

#include <memory>

class CDataCache;
class CDataManager;
class CDirRefTable;

// The originals sub-folder name; empty while originals are switched off.
// Read once (text 17116, "[Originals]" when the text is empty).
CWideString GetOriginalsFolderName();
// The originals sub-folder of the folder of a file's path; empty without a
// name or a folder, or when it does not fit a path.
CWideString GetOriginalsFolderPath(const WCHAR* path);
// The kept original of a file: its folder, the originals sub-folder, the
// file name; empty as above.
CWideString GetOriginalPath(const WCHAR* path);
// The XMP companion of a kept original (its path with ".xmp" appended);
// empty when that does not fit a path.
CWideString GetOriginalCompanionPath(const WCHAR* path);
// The originals sub-folder of the file's folder; false when there is none
// on the disk.
bool FindOriginalsFolder(const WCHAR* path, CWideString& folder);
// A folder entry whose last path component is the originals name (any
// letter case; a trailing slash does not count).
bool IsOriginalsFolder(const DirEntryRefCountPtr& entry);
// Whether the file has a kept original: through the data manager's entry of
// the original's path when one is given, else the file system.
bool OriginalExists(const WCHAR* path, CDataManager* dataManager);
// Whether any entry of a format the encoders write has a kept original (or,
// with countOthers, any entry is of another format). Without `missing` it
// stops at the first hit; with it, it walks all and adds each writable
// entry without an original to it.
bool AnyOriginalExists(const CDirRefTable& entries, CDataManager* dataManager, bool countOthers,
                       CDirRefTable* missing);

// The save routine's finaliser (CClientFinalize) is the controller: before
// a picture is replaced, BeforeReplace(path, force, discardExisting,
// keepNew) keeps an original of a file that has none (keepNew, as
// SaveOriginal with force) or discards the one it has (discardExisting);
// 1, or SaveOriginal's answer (0 refuses the replacement). After it,
// AfterReplace(path, value) has the data manager's entry read its
// kept-original mark again (nothing without a value).
class COriginalsController : public CClientFinalize
{
public:
    // Keeps the file as it is now as its original, before it is changed in
    // place: once (an original is never replaced), read-only. 1 kept (or
    // nothing to keep: originals not wanted, a read-only file, or the user
    // chose to go on without one), 0 the change must not go ahead.
    virtual int SaveOriginal(const WCHAR* path, HWND owner, BOOL force) = 0;
    // The originals sub-folder of a folder, made (hidden, excluded from the
    // catalog) when missing; nonzero when it exists afterwards.
    virtual BOOL CreateOriginalsFolder(const WCHAR* folder, CWideString& out, BOOL* created) = 0;
    // The same for the folder of a file's path.
    virtual BOOL MakeOriginalsFolder(const WCHAR* path, CWideString& out) = 0;
    // Puts the kept original back in place of the changed file, with the
    // file's current metadata (its orientation and pixel size the
    // original's); the changed file goes to the trash, the original and its
    // companion are removed. 1 restored or nothing to restore, 0 failed
    // (the changed file stays and the original is kept).
    virtual int RestoreOriginal(const DirEntryRefCountPtr& entry, CDataCache* cache) = 0;
    // Deletes the kept original and its companion (for good) and the
    // originals folder once empty. 1 discarded, 0 not applicable or failed.
    virtual int DiscardOriginal(const DirEntryRefCountPtr& entry) = 0;
    virtual void RemoveOriginalsFolderIfEmpty(const DirEntryRefCountPtr& entry) = 0;
    // Restores the entries' originals behind the host's progress dialog;
    // the AND of the restores, 0 when cancelled or without a data manager.
    virtual int RestoreOriginals(const CDirRefTable& entries, CDataCache* cache) = 0;
    // The host's question before a restore (confirmRestoreOriginal).
    virtual BOOL InvokeHook(HWND owner) = 0;
};

// The maker the data manager asks for its originals controller.
using OriginalsControllerMaker = std::unique_ptr<COriginalsController> (*)(CDataManager* dataManager);
void SetOriginalsControllerMaker(OriginalsControllerMaker maker);
OriginalsControllerMaker GetOriginalsControllerMaker();
