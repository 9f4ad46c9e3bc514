// Names, icons and shortcut targets of directory entries.
#include "Platform/win32/WideString.h"
#include "Common/foundation/PathUtil.h"
#include "Common/foundation/TextConvert.h"
#include "Common/items/DataManager.h"
#include "Common/items/ItemsTexts.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirEntryURL.h"
#include "Common/items/FileTypes.h"
#include "Common/items/VirtualFolder.h"
#include "Common/foundation/ShortcutFile.h"

namespace
{
// The extension with its dot (".jpg"), empty without one.
CWideString ExtensionOf(const CWideString& path)
{
    std::u16string extension;
    if (!path.GetText() || !pathutil::ExtensionOf<char16_t>(path.GetText(), extension))
        return {};
    return CWideString((u"." + extension).c_str());
}

CWideString NamePart(const CWideString& path)
{
    const WCHAR* text = path.GetText();
    if (!text)
        return {};
    const WCHAR* slash = wcsrchr(text, u'/');
    if (slash && slash[1] == 0 && slash != text)
        return path;
    return CWideString(slash ? slash + 1 : text);
}

bool SameText(const CWideString& a, const CWideString& b)
{
    return wcscmp(a.GetText() ? a.GetText() : u"", b.GetText() ? b.GetText() : u"") == 0;
}
} // namespace

CWideString CDirEntry::GetDisplayName()
{
    win32::SectionLock lock(&nameLock);
    if (displayName.GetLength() > 0)
        return displayName;
    CWideString path = asset.IsNull() ? CWideString() : asset->GetPath();
    CWideString name;
    if (IsShortcut())
    {
        name = NamePart(path);
        // The file title: the name without the shortcut's own extension.
        const WCHAR* dot = name.GetText() ? wcsrchr(name.GetText(), u'.') : nullptr;
        if (dot && dot != name.GetText())
            name = CWideString(name.GetText(), static_cast<int>(dot - name.GetText()));
    }
    else if (IsPlainChildOfFileFolder())
    {
        // Its folder, made when something lists or probes it, will be a
        // file folder (or an archive's): named by the path's last part.
        name = NamePart(path);
        if (name.GetLength() == 0)
            name = path;
    }
    else if (EnsureFolder())
    {
        switch (folder->GetKind())
        {
        case 3:
            name = LoadItemsString(17106);
            break;
        case 5:
            break;
        case 6: {
            const WCHAR* slash = path.GetText() ? wcsrchr(path.GetText(), u'/') : nullptr;
            name = slash ? CWideString(slash + 1) : CWideString(u"?");
            break;
        }
        case 7:
            name = LoadItemsString(17222);
            break;
        default:
            name = NamePart(path);
            break;
        }
        if (name.GetLength() == 0)
            name = path;
    }
    else
    {
        CWideString ext = ExtensionOf(path);
        name = NamePart(path);
        CDataManager* dm = GetDataManager();
        if (ext.GetLength() > 0 && dm && dm->IsExtensionHidden(path.GetText()) && name.GetLength() > ext.GetLength())
            name = CWideString(name.GetText(), name.GetLength() - ext.GetLength());
    }
    displayName = name;
    return displayName;
}

// A plain entry (kind 0) that is a folder or an archive, lying in a file
// folder, with no folder of its own made yet: the folder factory gives such
// an entry a file or archive folder, none of the kinds named otherwise
// (offline media, the root of all roots, the computer, private folders).
// Naming it then needs no folder made: a large folder's listing names every
// child at once.
bool CDirEntry::IsPlainChildOfFileFolder()
{
    if (kind != 0 || asset.IsNull() || !HasNoFolder() || !asset->IsFolder(true))
        return false;
    DirEntryRefCountPtr p;
    GetParent(p, FALSE);
    return !p.IsNull() && !p->HasNoFolder() && p->GetFolderKind() == FOLDER_FILE;
}

void CDirEntry::SetDisplayName(const WCHAR* name)
{
    win32::SectionLock lock(&nameLock);
    displayName = name;
}

CWideString CDirEntry::GetDisplayPath()
{
    if (EnsureFolder() && IsContainerKind())
        return GetDisplayName();
    if (EnsureFolder() && IsLibrary())
    {
        DirEntryRefCountPtr p;
        GetParent(p, FALSE);
        if (!p.IsNull())
        {
            CWideString parentPath = p->GetDisplayPath();
            CWideString own = GetDisplayName();
            std::u16string joined = parentPath.GetText() ? parentPath.GetText() : u"";
            joined += u'/';
            joined += own.GetText() ? own.GetText() : u"";
            return CWideString(joined.c_str());
        }
    }
    return GetPath(FALSE);
}

void CDirEntry::SetPath(const WCHAR* newPath)
{
    win32::SectionLock lock(&nameLock);
    CWideString oldPath = asset.IsNull() ? CWideString() : asset->GetPath();
    if (!asset.IsNull())
        asset->SetPath(newPath);
    if (!folder.IsNull())
        folder->SetPath(newPath);
    if (!SameText(ExtensionOf(oldPath), ExtensionOf(CWideString(newPath))))
    {
        {
            win32::SectionLock indexLock(&iconIndexLock);
            iconIndex = -1;
        }
        win32::SectionLock icons(&iconLock);
        if (ownsIcons)
        {
            CDataManager::DestroyIconHandle(smallIcon);
            CDataManager::DestroyIconHandle(largeIcon);
        }
        smallIcon = largeIcon = nullptr;
        iconFlags = 0;
        ownsIcons = 0;
    }
    displayName = CWideString();
}

void CDirEntry::Rename(const WCHAR* newName, const WCHAR* newPath, ItemIDListHolder* newItemIDList)
{
    (void)newName; // the catalog record of a folder is renamed by its folder object
    win32::SectionLock lock(&nameLock);
    SetPath(newPath);
    itemIDList.Clear();
    if (newItemIDList && !newItemIDList->IsEmpty())
    {
        itemIDList = *newItemIDList;
        *newItemIDList = ItemIDListHolder{};
        itemIDListState = -1;
    }
    else
    {
        itemIDListState = 1;
    }
}

CWideString CDirEntry::GetIconName()
{
    if (IsShortcut())
    {
        DirEntryRefCountPtr target;
        if (ShortcutTargetFor(target))
            return target->GetIconName();
        return CWideString(u"application-x-generic");
    }
    if (!asset.IsNull() && asset->IsFolder(false))
        return CWideString(u"folder");
    return GetMimeTypeIconName(GetMimeTypeForName(GetFileName().GetText()).GetText());
}

HICON CDirEntry::GetIcon(BOOL large, BOOL skipShortcut)
{
    {
        win32::SectionLock icons(&iconLock);
        HICON cached = large ? largeIcon : smallIcon;
        if (cached || (skipShortcut && IsShortcut()))
            return cached;
    }
    win32::SectionLock icons(&iconLock);
    CWideString path = GetPath(TRUE);
    CWideString ext = ExtensionOf(path);
    bool own = _wcsicmp(ext.GetText() ? ext.GetText() : u"", u".exe") == 0 ||
               _wcsicmp(ext.GetText() ? ext.GetText() : u"", u".ico") == 0 || ext.GetLength() == 0 ||
               IsShortcut() || (!asset.IsNull() && asset->IsFolder(false));
    CDataManager* dm = GetDataManager();
    HICON icon = nullptr;
    if (!own && dm)
        icon = dm->LookupIcon(ext.GetText(), large);
    if (!icon)
    {
        int size = large ? 32 : 16;
        CWideString file = FindThemeIconFile(GetIconName().GetText(), size);
        if (file.GetLength() > 0)
            icon = CDataManager::MakeIcon(file.GetText(), size);
        if (icon && !own && dm)
            icon = dm->StoreIcon(ext.GetText(), large, icon);
    }
    ownsIcons = own ? 1 : 0;
    (large ? largeIcon : smallIcon) = icon;
    return icon;
}

int CDirEntry::GetIconIndex(BOOL openState, BOOL skipShortcut)
{
    (void)openState; // the theme has no open-state variants of type icons
    {
        win32::SectionLock lock(&iconIndexLock);
        if (iconIndex >= 0)
            return iconIndex;
        if (iconIndex == -2)
            return -1;
    }
    if (skipShortcut && IsShortcut())
        return GetGenericFileIconIndex();
    win32::SectionLock lock(&iconIndexLock);
    CWideString path = GetPath(TRUE);
    CWideString ext = ExtensionOf(path);
    const WCHAR* e = ext.GetText() ? ext.GetText() : u"";
    bool shared = !(asset.IsNull() || asset->IsFolder(false) || ext.GetLength() == 0 || _wcsicmp(e, u".exe") == 0 ||
                    _wcsicmp(e, u".ico") == 0);
    CDataManager* dm = GetDataManager();
    if (shared && dm)
        iconIndex = dm->LookupIconIndex(e);
    if (iconIndex < 0)
    {
        iconIndex = GetIconNameIndex(GetIconName().GetText());
        if (shared && dm)
            dm->StoreIconIndex(e, iconIndex);
    }
    return iconIndex;
}

BOOL CDirEntry::ShortcutTargetFor(DirEntryRefCountPtr& target)
{
    GetShortcutTarget(target, FALSE, FALSE);
    return !target.IsNull();
}

void CDirEntry::GetShortcutTarget(DirEntryRefCountPtr& out, BOOL reResolve, BOOL cachedOnly)
{
    if (cachedOnly)
    {
        win32::SectionLock lock(&nameLock);
        out = shortcutTarget;
        return;
    }
    bool resolve = false;
    {
        win32::SectionLock lock(&nameLock);
        if ((shortcutState == 1 || reResolve) && IsShortcut())
        {
            if (reResolve)
                shortcutTarget.Release();
            resolve = shortcutTarget.IsNull();
        }
    }
    if (resolve)
    {
        // Read outside nameLock: the file may sit on a slow disk.
        DirEntryRefCountPtr found;
        ShortcutTarget target;
        CWideString path = GetPath(FALSE);
        if (ResolveShortcut(path.GetText(), target))
        {
            if (target.isUrl)
                found = new CDirEntryURL(target.path.GetText());
            else if (GetFileAttributesW(target.path.GetText()) != INVALID_FILE_ATTRIBUTES)
            {
                CDataManager* dm = GetDataManager();
                if (dm)
                    found = dm->GetDirEntry(target.path.GetText());
            }
        }
        win32::SectionLock lock(&nameLock);
        if (!found.IsNull() && shortcutTarget.IsNull())
            shortcutTarget = found;
        shortcutState = -1;
    }
    win32::SectionLock lock(&nameLock);
    out = shortcutTarget;
}
