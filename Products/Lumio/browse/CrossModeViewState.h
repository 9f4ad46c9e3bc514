// CrossModeViewState: the record of a frame group that carries what its
// browser showed across a switch of mode. The browser giving way to the
// viewer captures its parts (the folder, private-folder and favourites
// panes' snapshots, the list's selection by unique id, the view filter's
// mode and folders, the category pane's snapshot); the viewer giving way
// records the picture it showed last; the browser coming back applies the
// record, which is empty afterwards:
//
//     record.SetTarget(TRUE, {});            // the browser, before the viewer shows
//     record.CaptureBrowser(browser, 0);
//     record.SetTarget(FALSE, {});           // the viewer, handing back
//     record.RecordViewerEntry(viewer, 0, FALSE);
//     record.ApplyToBrowser(browser, 0);     // the browser, in front again
//
// Back in the mode it was captured in, the browser keeps its own category
// pane (it still shows it) and, when nothing moves it elsewhere, its panes'
// trees and view filter; it selects the viewer's last picture when its list
// shows it (unless the user had selected several), or goes to that
// picture's folder with the picture selected. The path box, calendar,
// search and image-basket parts have no owner in the browser yet: they are
// never captured, so never applied. A viewer's picture in a private folder
// is shown in the private-folder pane's snapshot as the folder itself.
//
// The program installs the maker (InstallCrossModeViewState); every group
// made afterwards owns one record. In memory only; user-interface thread only.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/items/DirRefTable.h"
#include "Products/Lumio/app/FrameRegistry.h"
#include "Products/Lumio/browse/CategoryTreeState.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CBrowser;
class CDataManager;
class FolderTreeStateBase;
class Viewer;

class BrowserViewState
{
public:
    // One bit per part.
    enum Part : DWORD
    {
        kTreeStatesPart = 0x01,
        kFileListPart = 0x02,
        kViewFilterPart = 0x04,
        kPathBoxPart = 0x08,
        kCategoryTreePart = 0x10,
        kCalendarPart = 0x20,
        kSearchPart = 0x40,
        kBasketPart = 0x80,
    };
    // The snapshots' keys, used as a mask (split in the order 1, 2, 4).
    enum TreeKey : int
    {
        kFolderTree = 1,        // the folder pane (2001)
        kPrivateFolderTree = 2, // the private-folder pane (1998)
        kFavoritesTree = 4,     // the favourites pane (1997)
        kAllTrees = 7,
    };
    struct FileListPart
    {
        BYTE holds = 0;
        BYTE empty = 1;
        int caretId = -1;
        std::set<LONG> selectedIds;
        // The paths of a selection set from another frame's entries (the
        // viewer's entry of a file is not the list's).
        std::set<std::u16string> selectedPaths;
        std::u16string caretPath;
        // 1 when SetFileListSelection filled the selection, 0 after clearing.
        int marker = 0;
    };
    struct ViewFilterPart
    {
        BYTE holds = 0;
        DWORD mode = 0;
        DWORD previousMode = 0;
        std::vector<std::u16string> folders;
    };

    BrowserViewState();
    ~BrowserViewState();
    BrowserViewState(const BrowserViewState&) = delete;
    BrowserViewState& operator=(const BrowserViewState&) = delete;

    void CaptureTreeStates(CBrowser& browser, int mask);
    void ApplyTreeStates(CBrowser& browser);
    // Each snapshot of the mask drops those parts (1 selection, 2 expansion).
    void ForgetTreeStates(int mask, int parts);
    bool AnyTreeStateValid() const;
    // Only for a mask naming exactly one key.
    void SetTreeExpandedEntries(int mask, const CDirRefTable& table);
    void SetTreeSelection(int mask, const CDirRefTable& selected, const DirEntryRefCountPtr& caret,
                          const CDirRefTable& marked);
    // Of the key the mask names when exactly one, else of key 1.
    const CDirRefTable& GetTreeExpandedEntries(int mask) const;
    const CDirRefTable& GetTreeMarkedEntries(int mask) const;
    FolderTreeStateBase* GetTreeState(int key) const;

    void SetFileListSelection(const CDirRefTable& entries, const DirEntryRefCountPtr& caret);
    void SetViewFilterMode(DWORD mode);
    void SetViewFilterFolders(const CDirRefTable& table);
    void ApplyParts(CBrowser& browser, bool navigated);
    // Every part emptied (`holds` as it is; the snapshots stay, cleared).
    void ClearParts();

    bool CaptureFileListPart(CBrowser& browser);
    void ApplyFileListPart(CBrowser& browser, bool immediate);
    void ForgetFileListPart();
    bool CaptureViewFilterPart(CBrowser& browser);
    void ApplyViewFilterPart(CBrowser& browser);
    void ForgetViewFilterPart();
    bool CaptureCategoryTreePart(CBrowser& browser);
    void ApplyCategoryTreePart(CBrowser& browser);
    void ForgetCategoryTreePart();
    void ForgetPathBoxPart() { Forget(kPathBoxPart); }
    void ForgetCalendarPart() { Forget(kCalendarPart); }
    void ForgetSearchPart() { Forget(kSearchPart); }
    void ForgetBasketPart() { Forget(kBasketPart); }

    bool Holds() const { return holds != 0; }
    DWORD GetPartFlags() const { return partFlags; }
    const FileListPart& GetFileListPart() const { return fileList; }
    const ViewFilterPart& GetViewFilterPart() const { return viewFilter; }
    const CategoryTreeState& GetCategoryTreePart() const { return categoryTree; }

private:
    // Sets a part's bit (and `holds`).
    void Took(DWORD bit);
    // Clears a part's bit; `holds` tells whether any is left.
    void Forget(DWORD bit);
    static int SingleKey(int mask);

    BYTE holds = 0;
    DWORD partFlags = 0;
    std::map<int, std::unique_ptr<FolderTreeStateBase>> treeStates;
    FileListPart fileList;
    CategoryTreeState categoryTree;
    ViewFilterPart viewFilter;
};

class CrossModeViewState : public ICrossModeViewState
{
public:
    enum Flag : DWORD
    {
        kTargetSet = 0x1,
        kBrowserState = 0x2,
        kViewerEntry = 0x4,
    };
    // The capture mode of the online frame's browser.
    static constexpr int kOnlineCapture = 3;
    static constexpr DWORD kFolderBrowsingMode = 1;
    static constexpr int kPrivateFolderKind = 8;

    CrossModeViewState() = default;
    CrossModeViewState(const CrossModeViewState&) = delete;
    CrossModeViewState& operator=(const CrossModeViewState&) = delete;

    void SetTarget(BOOL selectTarget, const DirEntryRefCountPtr& folder) override;
    void CaptureBrowser(CBrowser* browser, int captureMode) override;
    void RecordViewerEntry(Viewer* viewer, int mode, BOOL rebase) override;
    void ApplyToBrowser(CBrowser* browser, int mode) override;
    void Reset() override;
    // Writes the capture mode; whether a browser was captured.
    bool GetCaptureMode(int& mode) const;
    bool HasCapturedBrowser() const { return capturedBrowser != nullptr; }
    // Whether the captured browser's list shows an item of the entry's unique id (or path).
    bool IsEntryShown(const DirEntryRefCountPtr& entry) const;
    void SelectFolderInTrees(int mask, const CDirRefTable& folders);
    // A folder of the private folders (kind 8) standing right below the open
    // private folders' store, or in one of its archives (each private folder
    // is an archive of its own), becomes the private-folder root, which the
    // private-folder pane's snapshot selects; any other folder, and every
    // folder while the private folders are locked, stays as it is.
    static void MapPrivateFolderToRoot(CDataManager* dataManager, DirEntryRefCountPtr& folder);

    DWORD GetFlags() const { return flags; }
    BrowserViewState& GetParts() { return parts; }
    const DirEntryRefCountPtr& GetViewerEntry() const { return viewerEntry; }
    const DirEntryRefCountPtr& GetViewerFolder() const { return viewerFolder; }
    const DirEntryRefCountPtr& GetTarget() const { return target; }

private:
    DWORD flags = 0;
    CBrowser* capturedBrowser = nullptr;
    int captureMode = 0;
    BrowserViewState parts;
    DirEntryRefCountPtr viewerEntry;
    DirEntryRefCountPtr viewerFolder;
    BYTE selectTarget = 0;
    DirEntryRefCountPtr target;
};

// Installs the maker of the groups' records (the program calls this at start-up).
void InstallCrossModeViewState();
