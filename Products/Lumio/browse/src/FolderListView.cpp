#include "Products/Lumio/browse/FolderListView.h"

#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"

namespace
{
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
    controller = std::make_unique<CFileListControllerBase>(
        FileListControllerOptions{.host = &browser, .options = browser.GetOptions()});
    list = std::make_unique<CFileListCtrl>();
    list->Create(CWnd::FromHandle(parent), kListId, controller.get(), /*clientEdge=*/FALSE);
}

CFolderListView::~CFolderListView()
{
    list.reset();
    controller.reset();
}

void CFolderListView::ShowFolder(const std::u16string& shown)
{
    if (shown == folder)
        return;
    folder = shown;
    CDirRefTable listed;
    if (!folder.empty())
        BrowseFolderWithMessage(data, folder.c_str(), listed, nullptr, /*foldersAndExtensionsOnly=*/0,
                                /*recurse=*/0, /*includeArchives=*/0, /*quiet=*/1, /*imagesOnly=*/1,
                                /*keepAll=*/0, /*keepShortcutImages=*/1, nullptr);
    // Pictures by name; folders are reached through the folder tree.
    CDirRefTable pictures;
    for (int i = 0; i < listed.GetCount(); ++i)
        if (!listed.GetAt(i)->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
            pictures.Add(listed.GetAt(i));
    pictures.SortByPath();
    controller->ResetThumbnailRequests();
    controller->SetEntries(pictures);
    if (list->GetSafeHwnd())
    {
        list->ScrollToRow(0);
        list->ResetItemCount(0);
    }
}

void CFolderListView::MoveTo(const RECT& area)
{
    if (list->GetSafeHwnd())
        list->MoveWindow(area.left, area.top, area.right - area.left, area.bottom - area.top);
}
