/*
 * Deals with a catalogued entry whose file can't be found. HandleOrphan first rules out entries
 * that need no action, then either reports the loss, asks for the missing media, or offers to
 * remove the entry from the catalog. The order matters: a file on a card or disc that is merely
 * not inserted must not reach the removal question. The result code tells the caller which way it
 * ended.
 */
#include "Products/Lumio/app/OrphanHandler.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderRecords.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"

namespace
{
constexpr int kArchiveFolderKind = 1; // a folder object's kinds: archive,
constexpr int kShelfDiscKind = 4;     // the offline-disc catalogue,
constexpr int kPrivateArchiveKind = 8; // a private folder's archive

// Turns a null text into an empty one, so that the results can go into Format as string arguments.
const WCHAR* Text(const CWideString& text) { return text.GetText() ? text.GetText() : u""; }

// The folder lies on a drive whose media can go (a card, a disc).
bool OnRemovableMedia(const DirEntryRefCountPtr& folder)
{
    CVirtualFolderPtr object = folder->GetFolder();
    if (object.IsNull())
        return false;
    const UINT type = object->GetDriveType(Text(folder->GetPath(FALSE)));
    return type == DRIVE_REMOVABLE || type == DRIVE_CDROM;
}

// The catalog's record of the volume the folder is on.
bool VolumeRecordOf(const DirEntryRefCountPtr& folder, CDataManager* catalog, CEntryFolderRootRec& record)
{
    CVirtualFolderPtr object = folder->GetFolder();
    if (object.IsNull() || !catalog)
        return false;
    // Asks without creating, so a mere lookup adds no root to the catalog; an id of 0 is taken as
    // no record.
    const INT64 rootId = object->GetRootID(Text(folder->GetAssetFolderPath()), Text(folder->GetAssetName()),
                                           folder->GetItemIDList(FALSE), /*create=*/FALSE);
    return rootId != 0 && catalog->GetCatalogRootByID(rootId, record);
}

// Rechecks on each call, since the answer may change while a message box is open and the user
// inserts a disc.
bool FileThere(const DirEntryRefCountPtr& entry) { return entry->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE); }
} // namespace

int HandleOrphan(HWND owner, DirEntryRefCountPtr entry, BOOL reportOnly, BOOL askForDisc)
{
    if (entry.IsNull())
        return kOrphanNothingToDo;
    DirEntryRefCountPtr parent;
    entry->GetParent(parent, FALSE);
    if (parent.IsNull())
        return kOrphanNothingToDo;
    // Members of archives and of offline discs are not files of their own here.
    const int kind = parent->GetFolderKind();
    // Tested before the file check, because a member inside a container would otherwise look like
    // a missing file.
    if (kind == kArchiveFolderKind || kind == kPrivateArchiveKind || kind == kShelfDiscKind)
        return kOrphanNothingToDo;
    if (FileThere(entry))
        return kOrphanNothingToDo;

    // This mode stops before the media and removal questions, so it never changes the catalog.
    if (reportOnly)
    {
        MessageBoxW(owner, LoadAppString(kTextOrphanMissing).GetString(),
                    LoadAppString(kTextOrphanCaption).GetString(), MB_OK | MB_ICONSTOP);
        return kOrphanToldUser;
    }

    CDataManager* catalog = entry->GetDataManager();
    // Asks again after each OK until the file turns up or the user cancels. As long as the folder
    // counts as being on removable media, the removal question below is not reached: a wrong disc
    // leads to another prompt, not to a lost catalog entry.
    while (OnRemovableMedia(parent))
    {
        // The caller wants no prompt, so the absence is only reported through the result.
        if (!askForDisc)
            return kOrphanMediaAbsent;
        CEntryFolderRootRec volume;
        if (!VolumeRecordOf(parent, catalog, volume))
            return kOrphanToldUser;
        CString question;
        question.Format(LoadAppString(kTextInsertMedia).GetString(), Text(volume.name), Text(volume.volumeName));
        if (MessageBoxW(owner, question.GetString(), LoadAppString(kTextInsertMediaCaption).GetString(),
                        MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return kOrphanMediaAbsent;
        // The right disc is in and the file is back, so the entry is no orphan any more.
        if (FileThere(entry))
            return kOrphanNothingToDo;
    }

    CString question;
    question.Format(LoadAppString(kTextOrphanRemove).GetString(), Text(entry->GetFileName()));
    // No is the default button, so pressing Enter by reflex keeps the entry.
    if (MessageBoxW(owner, question.GetString(), LoadAppString(kTextOrphanCaption).GetString(),
                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return kOrphanToldUser;
    // A removal that failed is not reported as done.
    if (!catalog || !catalog->RemoveFromCatalog(entry, CDataManager::CatalogRemoval{}))
        return kOrphanToldUser;
    return kOrphanRemoved;
}
