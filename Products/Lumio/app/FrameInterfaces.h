// What the Options dialog and its pages ask of the frame that opens them:
// the frame's window and its data manager. The browser and viewer frames
// implement IBrowser; until they exist, tests and callers give their own.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <vector>

class CFileListOptions;
class CGenericOptions;
class CWnd;

// The frame's data manager as the pages use it: the property pickers'
// context, and what a page hands to it when the user changed a setting it
// caches. Until the frames hand a real one over, a page may get none.
class IDataManager
{
public:
    virtual ~IDataManager() = default;
    // Whether thumbnails are made in high quality (the file list page).
    virtual void SetHighQualityThumbnails(int on) = 0;

    // ---- what the excluded-folders dialog reads of the catalog ----
    // A folder root of the catalog: its id and its drive type text
    // ("Fixed", "Removable", "CD/DVD", "Network").
    struct FolderRoot
    {
        int64_t id = 0;
        CString type;
    };
    // A folder as the data manager knows it.
    struct Folder
    {
        CString path;                 // its full path, as the entry gives it
        bool archive = false;         // an archive file an archive plug-in opens
        bool catalogued = false;      // the catalog knows the folder
        bool originals = false;       // an originals folder of edited pictures
        bool developed = false;       // a folder of developed pictures
        bool parentExcluded = false;  // it has a parent and that (or an ancestor) is excluded
    };
    // The catalog's folder roots; FALSE when the catalog cannot tell.
    virtual BOOL GetFolderRoots(std::vector<FolderRoot>& roots) = 0;
    // The excluded folders of a root, as paths relative to it, each ending
    // with a separator ("" for the root itself).
    virtual BOOL GetExclusionPaths(int64_t rootId, std::vector<CString>& paths) = 0;
    // The folder of a root and a relative path ("" the root folder); FALSE when there is none.
    virtual BOOL GetFolderForRootPath(int64_t rootId, const CString& relative, Folder& folder) = 0;
    // The folder of a full path; FALSE when there is none.
    virtual BOOL GetFolder(const CString& path, Folder& folder) = 0;
    // The folders the catalog excludes by default (the system's own and its temporary folders).
    virtual std::vector<Folder> CollectDefaultExcludedFolders() = 0;
};

// In a namespace of its own, and named with it: the browser's full
// interface (Browser.h) has the same name, and two classes of one name in
// one program would share one vtable and one type_info (nor can both be
// seen by one name in one translation unit).
namespace options_frame
{
class IBrowser
{
public:
    virtual ~IBrowser() = default;
    // The frame's main window: the parent of the Options dialog.
    virtual CWnd* GetMainWnd() = 0;
    virtual IDataManager* GetDataManager() = 0;
    // Excludes from the catalog (or takes back in) one folder or several,
    // through catalog maintenance: with `showMessages` the user is told why
    // a folder cannot be, and asked before a folder with catalogued files is;
    // `skipChecks` leaves out the checks of a user's own choice. TRUE when
    // it was done. A frame without a catalog refuses.
    virtual BOOL ExcludeFolder(CWnd* /*parent*/, BOOL /*exclude*/, const CString& /*folder*/, BOOL /*showMessages*/,
                               BOOL /*skipChecks*/)
    {
        return FALSE;
    }
    virtual BOOL ExcludeFolders(CWnd* /*parent*/, BOOL /*exclude*/, const std::vector<CString>& /*folders*/,
                                BOOL /*showMessages*/, BOOL /*skipChecks*/)
    {
        return FALSE;
    }
};
} // namespace options_frame

// The property pickers of the properties pane, which pages open. Until the
// properties pane installs its pickers, none is offered and a picker button
// does nothing.
class IPropertyPickers
{
public:
    virtual ~IPropertyPickers() = default;
    // The fields shown with the preview (the generic picker in its mode 1):
    // IDOK with the chosen tags in `chosen`.
    virtual INT_PTR PickPreviewFields(IDataManager* context, CWnd* parent, const std::vector<int32_t>& current,
                                      const std::vector<int32_t>& defaults, std::vector<int32_t>& chosen) = 0;
    // The fields of the custom properties page, written into the general
    // group by the picker itself: IDOK when it changed them.
    virtual INT_PTR PickCustomProperties(IDataManager* context, LockedRefCountPtr<CGenericOptions> group) = 0;
    // The columns of the browser's details view, written into its file-list
    // group by the picker itself: IDOK when it changed them.
    virtual INT_PTR PickColumns(IDataManager* context, LockedRefCountPtr<CFileListOptions> group) = 0;
    // The fields of a view of the file list, written into its file-list
    // group by the picker itself: `mode` 0 the thumbnails, 1 the tiles, 2 the
    // text info tips. IDOK when it changed them.
    virtual INT_PTR PickTileFields(IDataManager* context, LockedRefCountPtr<CFileListOptions> group, int mode) = 0;
};
void SetPropertyPickers(IPropertyPickers* pickers);
IPropertyPickers* GetPropertyPickers();
