// The browser's folder view: a dialog-style file list over the browser's
// view area, listing the pictures of the folder the browser shows through
// the browse-and-scan manager, thumbnails fetched on the list's own thread.
// The program installs it with InstallFolderListView at start-up.
//
// It lives on the user-interface thread, as long as its browser window.
#pragma once

#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/browse/FileListCtrl.h"

#include <memory>
#include <string>

class CDataManager;

class CFolderListView : public IBrowserFolderView
{
public:
    static constexpr UINT kListId = 1001;

    CFolderListView(CBrowser& browser, HWND parent);
    ~CFolderListView() override;
    CFolderListView(const CFolderListView&) = delete;
    CFolderListView& operator=(const CFolderListView&) = delete;

    void ShowFolder(const std::u16string& folder) override;
    void MoveTo(const RECT& area) override;

    CFileListCtrl& GetList() { return *list; }
    CFileListControllerBase& GetController() { return *controller; }
    const std::u16string& GetFolder() const { return folder; }

private:
    CBrowser& browser;
    std::unique_ptr<CDataManager> ownData; // when the browser has no data manager
    CDataManager* data = nullptr;
    std::unique_ptr<CFileListControllerBase> controller;
    std::unique_ptr<CFileListCtrl> list;
    std::u16string folder;
};

// Makes every browser created from now on show its folder in a file list.
void InstallFolderListView();
