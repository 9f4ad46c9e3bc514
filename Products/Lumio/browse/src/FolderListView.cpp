#include "Products/Lumio/browse/FolderListView.h"

#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ShellRoutines.h"
#include "Platform/windows/DesktopOpen.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/WrapperWnd.h"

#include <algorithm>

namespace
{
constexpr int kReadWhenNeeded = 1;

std::u16string PathOf(const CWideString& path) { return path.GetText() ? path.GetText() : u""; }

// The folder view's list: Enter and a double click go into a folder, or
// open a picture with the desktop's program for it; the context menu is
// the desktop's for the selected files until the browser has a menu of its
// own.
class CFolderListController : public CFileListController
{
public:
    CFolderListController(const FileListControllerOptions& options, CBrowser& browser)
        : CFileListController(options), browser(browser)
    {
    }
    // The fetch thread calls this object's virtual functions: it ends before
    // the object starts to become its base.
    ~CFolderListController() override { StopThumbnailFetcher(kStopTimeoutMs); }

    void OpenFocusedItem() override
    {
        DirEntryRefCountPtr entry = GetFocusedEntry();
        if (entry.IsNull())
            return;
        const CWideString path = entry->GetPath(/*followShortcut=*/TRUE);
        if (!path.GetText() || !*path.GetText())
            return;
        if (entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/TRUE, /*resolve=*/FALSE))
            browser.Navigate(path.GetText()); // replaces this list's entries
        else
            win::OpenFileExternally(path.GetText());
    }
    void ShowContextMenu(POINT point) override
    {
        if (GetContextMenuId() != 0)
        {
            CFileListController::ShowContextMenu(point);
            return;
        }
        std::vector<std::u16string> paths;
        const HWND list = GetListWindowHandle();
        if (!list || !GetSelectedShellPaths(paths))
            return;
        ClientToScreen(list, &point);
        ShowShellContextMenu(list, paths, point.x, point.y);
    }

private:
    CBrowser& browser;
};

std::unique_ptr<IBrowserFolderView> MakeFolderListView(CBrowser& browser, HWND parent)
{
    return std::make_unique<CFolderListView>(browser, parent);
}
} // namespace

void InstallFolderListView()
{
    SetBrowserFolderViewMaker(&MakeFolderListView);
}

CFolderListView::CFolderListView(CBrowser& host, HWND parent) : browser(host)
{
    data = browser.GetDatabase();
    if (!data)
    {
        ownData = std::make_unique<CDataManager>(u"", 0);
        ownData->Initialize();
        data = ownData.get();
    }
    controller = std::make_unique<CFolderListController>(
        FileListControllerOptions{.host = &browser, .options = browser.GetOptions(), .dataManager = data}, browser);
    // The table of contents shows while the list is grouped.
    WrapperWndOptions family{.options = browser.GetOptions(), .frame = browser.GetSafeHwnd()};
    if (!controller->CreateWindows(CWnd::FromHandle(parent), RECT{0, 0, 0, 0}, family, kListId))
        return;
    CWrapperWnd* wrapper = controller->GetWrapper();
    wrapper->SetDlgCtrlID(kWrapperId);
    pathBar = std::make_unique<CViewFilterCtrl>(ViewFilterCtrlOptions{.viewFilter = this, .browser = &browser, .dataManager = data});
    if (pathBar->Create(wrapper))
        controller->SetViewFilterBar(pathBar.get());
    else
        pathBar.reset();
}

HWND CFolderListView::FindListWindow(HWND browser)
{
    HWND wrapper = ::GetDlgItem(browser, kWrapperId);
    return wrapper ? ::GetDlgItem(wrapper, kListId) : nullptr;
}

HWND CFolderListView::FindPathBar(HWND browser)
{
    HWND wrapper = ::GetDlgItem(browser, kWrapperId);
    return wrapper ? ::GetDlgItem(wrapper, CViewFilterCtrl::kBarId) : nullptr;
}

CFolderListView::~CFolderListView()
{
    if (controller)
        controller->SetViewFilterBar(nullptr); // the wrapper lets go of the bar first
    pathBar.reset();
    controller.reset();
}

CString CFolderListView::GetDescription(int* iconIndex)
{
    if (iconIndex)
        *iconIndex = -1;
    return CString(folder.c_str());
}

CDirRefTable CFolderListView::GetFolders()
{
    CDirRefTable folders;
    if (!folder.empty())
        if (DirEntryRefCountPtr entry = data->GetDirEntry(folder.c_str()); !entry.IsNull())
            folders.Add(entry);
    return folders;
}

void CFolderListView::TakeFocus()
{
    CAdvancedFileListCtrl* list = controller->GetAdvancedList();
    if (list && list->GetSafeHwnd())
        list->SetFocus();
}

void CFolderListView::ShowFolder(const std::u16string& shown)
{
    CAdvancedFileListCtrl* list = controller->GetAdvancedList();
    // The same folder again (Refresh): listed afresh, the selection, the
    // focus and the scroll position kept by path.
    const bool again = shown == folder && list && list->GetSafeHwnd();
    std::vector<std::u16string> selectedPaths;
    std::u16string focusPath;
    const int topRow = again ? std::max(list->GetFirstVisibleRow(), 0) : 0;
    if (again)
    {
        for (int i = 0; i < list->GetShownItemCount(); ++i)
            if (list->IsItemSelected(i))
                selectedPaths.push_back(PathOf(controller->GetItemPath(i)));
        focusPath = PathOf(controller->GetItemPath(list->GetFocusIndex()));
    }
    folder = shown;
    if (pathBar)
        pathBar->UpdateFromViewFilter();
    CDirRefTable listed;
    if (!folder.empty())
        BrowseFolderWithMessage(data, folder.c_str(), listed, nullptr, /*foldersAndExtensionsOnly=*/0,
                                /*recurse=*/0, /*includeArchives=*/0, /*quiet=*/1, /*imagesOnly=*/0,
                                /*keepAll=*/0, /*keepShortcutImages=*/1, nullptr);
    // The sub-folders by name, then the pictures by name; hidden ones and
    // files without a decoder are left out.
    CDirRefTable folders, pictures;
    for (int i = 0; i < listed.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& entry = listed.GetAt(i);
        if (entry->IsHidden(kReadWhenNeeded))
            continue;
        if (entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
            folders.Add(entry);
        else if (entry->HasDecoderForExtension())
            pictures.Add(entry);
    }
    folders.SortByPath();
    pictures.SortByPath();
    for (int i = 0; i < pictures.GetCount(); ++i)
        folders.Add(pictures.GetAt(i));
    int32_t groupField = -1;
    if (COptions* options = browser.GetOptions())
        options->GetFileListOptions().Lock()->GetGroupingFieldTag(groupField);
    if (!again)
        controller->ClearPendingSelection();
    controller->SetGroupedEntries(folders, groupField, /*groupMode=*/-1);
    if (!list || !list->GetSafeHwnd())
        return;
    if (!again)
    {
        list->ScrollToRow(0, TRUE, FALSE);
        return;
    }
    list->ClearSelection();
    int focusIndex = -1;
    for (int i = 0; i < list->GetShownItemCount(); ++i)
    {
        const std::u16string path = PathOf(controller->GetItemPath(i));
        if (!focusPath.empty() && path == focusPath && focusIndex < 0)
            focusIndex = i;
        if (std::find(selectedPaths.begin(), selectedPaths.end(), path) != selectedPaths.end())
            list->SetItemSelected(i, true);
    }
    list->ScrollToRow(topRow, TRUE, FALSE);
    list->SetFocusIndex(focusIndex);
    list->SelectionChanged();
}

void CFolderListView::MoveTo(const RECT& area)
{
    // The wrapper fills the view area and lays its parts out.
    if (CWrapperWnd* wrapper = controller->GetWrapper(); wrapper && wrapper->GetSafeHwnd())
        wrapper->MoveWindow(area.left, area.top, area.right - area.left, area.bottom - area.top);
}
