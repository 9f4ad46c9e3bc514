/*
 * Gives a URL entry its icons: the theme's folder icon is made on the first request, kept per size
 * under the icon lock and handed out from there, while the icon index is the generic file's.
 */
#include "Platform/win32/WideString.h"
#include "Common/items/DirEntryURL.h"

#include "Common/items/DataManager.h"
#include "Common/items/FileTypes.h"

CDirEntryURL::CDirEntryURL(const WCHAR* url) : url(url) {}

HICON CDirEntryURL::GetIcon(BOOL large, BOOL cachedOnly)
{
    HICON& slot = large ? largeIcon : smallIcon;
    EnterCriticalSection(&iconLock);
    HICON icon = slot;
    // With cachedOnly an empty slot gives null. A failed make leaves the slot empty, so the next
    // call tries again.
    if (!icon && !cachedOnly)
    {
        int size = large ? 32 : 16;
        CWideString file = FindThemeIconFile(u"folder", size);
        if (file.GetLength() > 0)
            icon = CDataManager::MakeIcon(file.GetText(), size);
        if (icon)
        {
            slot = icon;
            ownsIcons = 1; // destroyed with the entry
        }
    }
    LeaveCriticalSection(&iconLock);
    return icon;
}

int CDirEntryURL::GetIconIndex(BOOL, BOOL) { return GetGenericFileIconIndex(); }
