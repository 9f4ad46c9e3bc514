// What the thumbnail cache asks of an entry: its exclusion from the catalog,
// whether the catalog may keep its thumbnail, and the image a thumbnail is
// decoded from.
#include "Common/items/DirEntry.h"

#include "Common/imaging/Image.h"
#include "Common/items/DataManager.h"
#include "Platform/win32/Files.h"

// A shortcut gives its target's answer, with both arguments passed on as they came. A shortcut
// whose target cannot be had goes on below and is judged as an entry of its own.
BOOL CDirEntry::IsExcludedFromCatalog(BOOL known, BOOL useParent)
{
    if (IsShortcut())
    {
        DirEntryRefCountPtr target;
        if (ShortcutTargetFor(target))
            return target->IsExcludedFromCatalog(known, useParent);
    }
    if (IsComputerEntry() || IsNetworkEntry() || IsLibrariesEntry())
        return FALSE;
    if (IsFolder(TRUE, FALSE, FALSE))
        return IsExcluded(known, useParent);
    // A file is excluded with the folder that holds it.
    DirEntryRefCountPtr holder;
    GetParent(holder, FALSE);
    // An entry without a parent counts as not excluded. useParent plays no part here; it reaches
    // only the folder test above.
    return !holder.IsNull() && holder->IsExcludedFolder(known);
}

BOOL CDirEntry::CanCatalogThumbnail()
{
    DirEntryRefCountPtr target;
    if (IsShortcut() && ShortcutTargetFor(target))
        return target->CanCatalogThumbnail();
    // Asked before the catalog flag, so an excluded entry is refused even when there is no manager
    // or its flag is not 0.
    if (IsExcludedFromCatalog(FALSE, TRUE))
        return FALSE;
    CDataManager* manager = GetDataManager();
    // Without a manager, or with a flag other than 0, everything left is allowed, folders
    // included. The folder and parent tests below count only for flag 0.
    if (!manager || manager->GetCatalogFlag() != 0)
        return TRUE;
    if (IsFolder(TRUE, FALSE, FALSE))
        return FALSE;
    // Only a real folder (not the placeholder or the root above everything)
    // keeps catalog records for its items.
    DirEntryRefCountPtr holder;
    GetParent(holder, FALSE);
    CVirtualFolderPtr holderFolder = holder.IsNull() ? CVirtualFolderPtr() : holder->GetFolder();
    return !holderFolder.IsNull() && holderFolder->IsRealFolder();
}

BOOL CDirEntry::IsImage()
{
    DirEntryRefCountPtr target;
    if (IsShortcut() && ShortcutTargetFor(target))
        return target->IsImage();
    return !asset.IsNull() && !IsFolder(TRUE, FALSE, FALSE) && asset->IsImage();
}

// Tries the parent folder first and the disk second. The disk branch returns an object made with
// new that nothing here keeps, so the caller has to take charge of it.
Image* CDirEntry::OpenImage(DWORD flags)
{
    DirEntryRefCountPtr target;
    if (IsShortcut() && ShortcutTargetFor(target))
        return target->OpenImage(flags);
    const CWideString path = GetPath(FALSE);
    if (path.GetLength() == 0)
        return nullptr;
    DirEntryRefCountPtr holder;
    GetParent(holder, FALSE);
    if (!holder.IsNull())
    {
        CVirtualFolderPtr holderFolder = holder->GetFolder();
        if (!holderFolder.IsNull())
            if (Image* image = holderFolder->OpenPathImage(path.GetText(), flags))
                return image;
    }
    // The parent gave no image, so the path must name an existing file: a path without attributes
    // and a directory both end in null, before an Image is made.
    const DWORD attributes = GetFileAttributesW(path.GetText());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    return new Image(path.GetText(), u"CDirEntry");
}

BOOL CDirEntry::HasOwnRendition()
{
    DirEntryRefCountPtr target;
    if (IsShortcut() && ShortcutTargetFor(target))
        return target->HasOwnRendition();
    return HasDecoderForExtension();
}

BOOL CDirEntry::HasDevelopedImage() { return HasDevelopedOutput(HasDecoderForExtension()); }

Image* CDirEntry::GetDevelopedImage() { return OpenDevelopedImage(HasDecoderForExtension()); }

CWideString CDirEntry::GetDevelopSettings() { return GetDevelopText(AccessDefault); }

void CDirEntry::SetNeedsRotation(BOOL value)
{
    DirEntryRefCountPtr target;
    if (IsShortcut() && ShortcutTargetFor(target))
    {
        target->SetNeedsRotation(value);
        return;
    }
    // Kept as exactly TRUE or FALSE: a value of 5 is stored as TRUE.
    needsRotation = value ? TRUE : FALSE;
}
