/*
 * Hands out the option groups of the program, creating each one on first request and keeping it
 * until COptions is destroyed. The accessors all go through Get, which fills a slot with the owned
 * group and a lockable handle to it. SaveAll writes the groups that exist so far, and the
 * destructor deletes them one by one. A group that was not requested is neither loaded nor saved.
 */
#include "Products/Lumio/app/Options.h"

#include "Products/Lumio/app/AcquireOptions.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/BurnBasketOptions.h"
#include "Products/Lumio/app/CompareOptions.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/OnlineFileListOptions.h"
#include "Products/Lumio/app/OnlineOptions.h"
#include "Products/Lumio/app/PropertiesOptions.h"
#include "Products/Lumio/app/ScannerOptions.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/app/ViewerOptions.h"

COptions::COptions(const CString& keyPath) : keyPath(keyPath) {}

// Returns the slot's handle, calling make on the first request alone. The creating mutex covers
// both the test and the construction, so two threads asking at once get the same group. The two
// online accessors call in here with that mutex already held, so it has to be one that its owning
// thread can lock again.
template <class G, class Make> LockedRefCountPtr<G> COptions::Get(Slot<G>& slot, Make make)
{
    std::lock_guard guard(creating);
    if (slot.handle.IsNull())
    {
        slot.group = make(); // loads itself
        // The handle is set last: if make throws, it stays null and the next request tries again.
        // The slot keeps ownership; the handle is given the plain pointer.
        slot.handle.Reset(slot.group.get());
    }
    return slot.handle;
}

template <class G> void COptions::SaveSlot(Slot<G>& slot)
{
    // A null handle means nobody asked for the group, so there are no changes to write.
    if (slot.handle.IsNull())
        return;
    // Held during Save, so users of the handle who lock it cannot change the fields halfway
    // through.
    auto guard = slot.handle.Lock();
    guard->Save();
}

template <class G> void COptions::DeleteSlot(Slot<G>& slot)
{
    // Does nothing for a slot that was not filled.
    slot.group.reset(); // the group's destructor saves where it does
}

// Defines an accessor for a group built from the product key path alone. The lambda delays the
// construction, so Get can skip it when the slot is filled.
#define LUMIO_SIMPLE_ACCESSOR(Type, Name, slot)                                                                      \
    LockedRefCountPtr<Type> COptions::Name()                                                                         \
    {                                                                                                                \
        return Get(slot, [&] { return std::make_unique<Type>(keyPath); });                                           \
    }

LUMIO_SIMPLE_ACCESSOR(CFileListOptions, GetFileListOptions, fileList)
LUMIO_SIMPLE_ACCESSOR(CViewerOptions, GetViewerOptions, viewer)
LUMIO_SIMPLE_ACCESSOR(CProcessModeOptions, GetProcessModeOptions, processMode)
LUMIO_SIMPLE_ACCESSOR(CGenericOptions, GetGenericOptions, generic)
LUMIO_SIMPLE_ACCESSOR(CDisplayOptions, GetDisplayOptions, display)
LUMIO_SIMPLE_ACCESSOR(CFolderTreeOptions, GetFolderTreeOptions, folderTree)
LUMIO_SIMPLE_ACCESSOR(CCategoryTreeOptions, GetCategoryTreeOptions, categoryTree)
LUMIO_SIMPLE_ACCESSOR(CCalendarViewOptions, GetCalendarViewOptions, calendar)
LUMIO_SIMPLE_ACCESSOR(CMoveCopyOptions, GetMoveCopyOptions, moveCopy)
LUMIO_SIMPLE_ACCESSOR(CFileOperationOptions, GetFileOperationOptions, fileOperations)
LUMIO_SIMPLE_ACCESSOR(CBrowserOptions, GetBrowserOptions, browser)
LUMIO_SIMPLE_ACCESSOR(CThumbnailOptions, GetThumbnailOptions, thumbnails)
LUMIO_SIMPLE_ACCESSOR(CScannerOptions, GetScannerOptions, scanner)
LUMIO_SIMPLE_ACCESSOR(CSearchOptions, GetSearchOptions, search)
LUMIO_SIMPLE_ACCESSOR(CAcquireOptions, GetAcquireOptions, acquire)
LUMIO_SIMPLE_ACCESSOR(CFileCacheOptions, GetFileCacheOptions, fileCache)
LUMIO_SIMPLE_ACCESSOR(CColorMgtOptions, GetColorMgtOptions, colorMgt)
LUMIO_SIMPLE_ACCESSOR(CPropertiesOptions, GetPropertiesOptions, properties)
LUMIO_SIMPLE_ACCESSOR(CCompareOptions, GetCompareOptions, compare)
LUMIO_SIMPLE_ACCESSOR(COnlineOptions, GetOnlineOptions, online)
#undef LUMIO_SIMPLE_ACCESSOR

LockedRefCountPtr<CBurnBasketOptions> COptions::GetBurnBasketOptions()
{
    return Get(burnBasket, [&] { return std::make_unique<CBurnBasketOptions>(keyPath + u"\\BurnBasket"); });
}

LockedRefCountPtr<CFileListOptions> COptions::GetRawProcessFileListOptions()
{
    // The same class as the main file list, but built on a deeper key path and kept in a slot of
    // its own, so the two are separate objects.
    return Get(rawProcessFileList, [&] { return std::make_unique<CFileListOptions>(keyPath + u"\\RawProcess"); });
}

LockedRefCountPtr<CColorMgtOptions> COptions::GetCompareColorMgtOptions(int index)
{
    // Indexes 0 and 1 give two separate objects, both built from the same key path as the main
    // colour group. The index must lie within compareColorMgt.
    return Get(compareColorMgt[index], [&] { return std::make_unique<CColorMgtOptions>(keyPath); });
}

LockedRefCountPtr<COnlineFileListOptions> COptions::GetOnlineFileListOptions()
{
    // Taken before the local group is fetched, so both steps run as one; the nested calls lock it
    // again. The local group comes first because the online group's constructor needs its handle.
    std::lock_guard guard(creating);
    auto local = GetFileListOptions();
    return Get(onlineFileList, [&] { return std::make_unique<COnlineFileListOptions>(keyPath, local); });
}

LockedRefCountPtr<COnlineThumbnailOptions> COptions::GetOnlineThumbnailOptions()
{
    // Same nesting as in GetOnlineFileListOptions: the local thumbnails exist before the online
    // group is built on them.
    std::lock_guard guard(creating);
    auto local = GetThumbnailOptions();
    return Get(onlineThumbnails, [&] { return std::make_unique<COnlineThumbnailOptions>(keyPath, local); });
}

void COptions::SaveAll()
{
    // Each group is locked for its own Save and released before the next, so this is no snapshot
    // across groups: another thread can change a later group while an earlier one is being
    // written.
    SaveSlot(viewer);
    SaveSlot(processMode);
    SaveSlot(generic);
    SaveSlot(folderTree);
    SaveSlot(categoryTree);
    SaveSlot(calendar);
    SaveSlot(moveCopy);
    SaveSlot(fileList);
    SaveSlot(burnBasket);
    SaveSlot(fileOperations);
    SaveSlot(browser);
    SaveSlot(thumbnails);
    SaveSlot(scanner);
    SaveSlot(search);
    SaveSlot(acquire);
    SaveSlot(display);
    SaveSlot(fileCache);
    SaveSlot(colorMgt);
    for (auto& slot : compareColorMgt)
        SaveSlot(slot);
    SaveSlot(properties);
    SaveSlot(compare);
    SaveSlot(rawProcessFileList);
    SaveSlot(onlineFileList);
    SaveSlot(onlineThumbnails);
    SaveSlot(online);
}

COptions::~COptions()
{
    // Deleting by hand fixes the order in which the groups' destructors run. That matters for
    // their stored values, since COnlineOptions, for one, saves itself when destroyed. Handles
    // given out earlier must not be used to reach a group after this.
    DeleteSlot(viewer);
    DeleteSlot(processMode);
    DeleteSlot(generic);
    DeleteSlot(display);
    DeleteSlot(folderTree);
    DeleteSlot(categoryTree);
    DeleteSlot(calendar);
    DeleteSlot(moveCopy);
    DeleteSlot(fileList);
    DeleteSlot(burnBasket);
    DeleteSlot(fileOperations);
    DeleteSlot(browser);
    DeleteSlot(thumbnails);
    DeleteSlot(scanner);
    DeleteSlot(search);
    DeleteSlot(acquire);
    DeleteSlot(fileCache);
    DeleteSlot(colorMgt);
    for (auto& slot : compareColorMgt)
        DeleteSlot(slot);
    DeleteSlot(properties);
    DeleteSlot(compare);
    DeleteSlot(rawProcessFileList);
    DeleteSlot(onlineFileList);
    DeleteSlot(onlineThumbnails);
    DeleteSlot(online);
    // The handles are released with the members, in reverse member order.
}
