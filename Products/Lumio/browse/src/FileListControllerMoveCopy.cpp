// Copy to Folder and Move to Folder of a list's selection: the destination
// dialog, then one request of the file-operation engine.

#include "Products/Lumio/browse/FileListControllerBase.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileOperation.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/browse/MoveCopyExtractDlg.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Products/Lumio/fileops/ProgressWindow.h"

int CFileListControllerBase::CopyOrMoveSelectionToFolder(int dialogKind)
{
    CDirRefTable chosen;
    if (GetSelectedEntries(chosen) == 0)
        return 0;
    CDataManager* dm = GetDataManager() ? GetDataManager() : chosen.GetAt(0)->GetDataManager();
    if (!dm)
        return 0;
    CFileOperation request;
    request.kind = dialogKind == CMoveCopyExtractFilesToDlg::kMoveTo ? CFileOperation::kMove : CFileOperation::kCopy;
    request.includeWritable = 1;
    request.host.owner = GetListWindowHandle();
    request.SetEntries(chosen);
    IBrowser* browser = GetHost();
    HWND owner = browser && browser->GetHostWindow() ? browser->GetHostWindow() : GetListWindowHandle();
    CMoveCopyExtractFilesToDlg dialog({.parent = CWnd::FromHandle(owner),
                                       .kind = dialogKind,
                                       .request = &request,
                                       .host = browser,
                                       .dataManager = dm,
                                       .options = GetOptionsStore()});
    if (dialog.DoModal() != IDOK || dialog.GetDestination().empty())
        return 0;
    if (browser)
        browser->StopWatchingFolders();
    int result = 0;
    {
        win32::SectionLock noReader(fileGate);
        // The progress window answers the engine's questions (names already there, errors).
        result = fileops::RunWithProgress(request, dialog.GetDestination().c_str(),
                                          {.owner = owner, .dataManager = dm, .options = GetOptionsStore()});
    }
    if (browser)
        browser->StartWatchingFolders();
    // What the request did, it did, even when a later item failed.
    CDirRefTable created, removed;
    fileops::CollectFileOperationResults(request, false, &created, &removed, nullptr, nullptr);
    if (removed.GetCount() > 0)
    {
        RemoveEntries(removed);
        TellFramesRemoved(removed);
    }
    if (created.GetCount() > 0)
        TellFramesAdded(request.currentFolder, created);
    if (browser)
        browser->Rescan();
    return result;
}
