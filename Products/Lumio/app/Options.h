// COptions: the options store of one frame. It creates each option group the
// first time it is asked for (the group loads itself), hands out handles
// whose guards hold the group's own lock, saves every created group on
// request and deletes them when it ends. Two stores hold separate copies of
// a group: a change made through one reaches another only through the
// registry, when that store creates the group after the first has saved it.
//
//     COptions store(kProductKeyPath);
//     auto viewer = store.GetViewerOptions();
//     viewer.Lock()->zoomMode = 3;   // under the viewer group's lock
//     store.SaveAll();
//
// Accessors may be called from any thread: a store-wide lock makes sure a
// group is created once. SaveAll holds one group lock at a time.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Platform/mfc/String.h"

#include <memory>
#include <mutex>

class CFileListOptions;
class CBurnBasketOptions;
class CViewerOptions;
class CProcessModeOptions;
class CGenericOptions;
class CDisplayOptions;
class CFolderTreeOptions;
class CCategoryTreeOptions;
class CCalendarViewOptions;
class CMoveCopyOptions;
class CFileOperationOptions;
class CBrowserOptions;
class CThumbnailOptions;
class CScannerOptions;
class CSearchOptions;
class CAcquireOptions;
class CFileCacheOptions;
class CColorMgtOptions;
class CPropertiesOptions;
class CCompareOptions;
class COnlineFileListOptions;
class COnlineThumbnailOptions;
class COnlineOptions;

class COptions
{
public:
    static constexpr int kCompareColorEntries = 4;

    explicit COptions(const CString& keyPath);
    virtual ~COptions();
    COptions(const COptions&) = delete;
    COptions& operator=(const COptions&) = delete;

    LockedRefCountPtr<CFileListOptions> GetFileListOptions();
    LockedRefCountPtr<CBurnBasketOptions> GetBurnBasketOptions();
    LockedRefCountPtr<CViewerOptions> GetViewerOptions();
    LockedRefCountPtr<CProcessModeOptions> GetProcessModeOptions();
    LockedRefCountPtr<CGenericOptions> GetGenericOptions();
    LockedRefCountPtr<CDisplayOptions> GetDisplayOptions();
    LockedRefCountPtr<CFolderTreeOptions> GetFolderTreeOptions();
    LockedRefCountPtr<CCategoryTreeOptions> GetCategoryTreeOptions();
    LockedRefCountPtr<CCalendarViewOptions> GetCalendarViewOptions();
    LockedRefCountPtr<CMoveCopyOptions> GetMoveCopyOptions();
    LockedRefCountPtr<CFileOperationOptions> GetFileOperationOptions();
    LockedRefCountPtr<CBrowserOptions> GetBrowserOptions();
    LockedRefCountPtr<CThumbnailOptions> GetThumbnailOptions();
    LockedRefCountPtr<CScannerOptions> GetScannerOptions();
    LockedRefCountPtr<CSearchOptions> GetSearchOptions();
    LockedRefCountPtr<CAcquireOptions> GetAcquireOptions();
    LockedRefCountPtr<CFileCacheOptions> GetFileCacheOptions();
    LockedRefCountPtr<CColorMgtOptions> GetColorMgtOptions();
    // index 0 to 3: the panes of the comparison window.
    LockedRefCountPtr<CColorMgtOptions> GetCompareColorMgtOptions(int index);
    LockedRefCountPtr<CPropertiesOptions> GetPropertiesOptions();
    LockedRefCountPtr<CCompareOptions> GetCompareOptions();
    LockedRefCountPtr<CFileListOptions> GetRawProcessFileListOptions();
    LockedRefCountPtr<COnlineFileListOptions> GetOnlineFileListOptions();
    LockedRefCountPtr<COnlineThumbnailOptions> GetOnlineThumbnailOptions();
    LockedRefCountPtr<COnlineOptions> GetOnlineOptions();

    // Saves every created group, each under its own lock; creates nothing.
    void SaveAll();

    const CString& GetKeyPath() const { return keyPath; }

private:
    template <class G> struct Slot
    {
        LockedRefCountPtr<G> handle;
        std::unique_ptr<G> group;
    };
    template <class G, class Make> LockedRefCountPtr<G> Get(Slot<G>& slot, Make make);
    template <class G> static void SaveSlot(Slot<G>& slot);
    template <class G> static void DeleteSlot(Slot<G>& slot);

    CString keyPath;
    std::recursive_mutex creating; // first requests from any thread

    Slot<CFileListOptions> fileList;
    Slot<CBurnBasketOptions> burnBasket;
    Slot<CViewerOptions> viewer;
    Slot<CProcessModeOptions> processMode;
    Slot<CGenericOptions> generic;
    Slot<CDisplayOptions> display;
    Slot<CFolderTreeOptions> folderTree;
    Slot<CCategoryTreeOptions> categoryTree;
    Slot<CCalendarViewOptions> calendar;
    Slot<CMoveCopyOptions> moveCopy;
    Slot<CFileOperationOptions> fileOperations;
    Slot<CBrowserOptions> browser;
    Slot<CThumbnailOptions> thumbnails;
    Slot<CScannerOptions> scanner;
    Slot<CSearchOptions> search;
    Slot<CAcquireOptions> acquire;
    Slot<CFileCacheOptions> fileCache;
    Slot<CColorMgtOptions> colorMgt;
    Slot<CColorMgtOptions> compareColorMgt[kCompareColorEntries];
    Slot<CPropertiesOptions> properties;
    Slot<CCompareOptions> compare;
    Slot<CFileListOptions> rawProcessFileList;
    Slot<COnlineFileListOptions> onlineFileList;
    Slot<COnlineThumbnailOptions> onlineThumbnails;
    Slot<COnlineOptions> online;
};
