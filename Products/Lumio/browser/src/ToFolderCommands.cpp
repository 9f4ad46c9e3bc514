// Copy, Move and Extract to Folder of the entries chosen in the pane in
// front: the destination asked, one request of the file-operation engine
// behind its progress window with the folder watch suspended, every frame
// told what it did.
#include "Products/Lumio/browser/BrowserEditCommands.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileOperation.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/browse/MoveCopyExtractDlg.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Products/Lumio/fileops/ProgressWindow.h"

namespace
{
// Results the progress window or the engine already told the user of, or
// that need no word: a cancel, a name already there, paths too long or
// unreachable (text 17094), a link's target too long.
bool ToldAlready(int result)
{
    return result == CFileOperation::kCancelled || result == CFileOperation::kTargetExists ||
           result == CFileOperation::kNoSourcePath || result == CFileOperation::kPathTooLong ||
           result == CFileOperation::kLinkTargetTooLong || result == CFileOperation::kSkipped;
}

std::u16string FolderPath(std::u16string path)
{
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    return path;
}
} // namespace

int CBrowserEditCommands::ToFolder(int kind)
{
    const CDirRefTable sources = ActiveEntries();
    if (sources.GetCount() == 0)
        return 0;
    CDataManager* dm = frame.GetDatabase() ? frame.GetDatabase() : sources.GetAt(0)->GetDataManager();
    if (!dm)
        return 0;
    CFileOperation request;
    request.kind = kind == CMoveCopyExtractFilesToDlg::kMoveTo      ? CFileOperation::kMove
                   : kind == CMoveCopyExtractFilesToDlg::kExtractTo ? CFileOperation::kExtract
                                                                    : CFileOperation::kCopy;
    request.includeWritable = 1;
    request.host.owner = frame.GetSafeHwnd();
    request.SetEntries(sources);
    CMoveCopyExtractFilesToDlg dialog({.parent = CWnd::FromHandle(frame.GetSafeHwnd()),
                                       .kind = kind,
                                       .request = &request,
                                       .host = &frame,
                                       .dataManager = dm,
                                       .options = frame.GetOptions()});
    if (dialog.DoModal() != IDOK || dialog.GetDestination().empty())
        return 0;
    const std::u16string destination = FolderPath(dialog.GetDestination());
    ::UpdateWindow(frame.GetSafeHwnd());
    int result = 0;
    {
        // The request's own changes are told below, not by the watch.
        frame.StopWatchingFolders();
        result = fileops::RunWithProgress(request, destination.c_str(),
                                          {.owner = frame.GetSafeHwnd(), .dataManager = dm, .options = frame.GetOptions()});
        frame.StartWatchingFolders();
    }
    // An extraction tells what it could not write out, once it is over;
    // another failure nobody told of is said with the destination.
    if (request.kind == CFileOperation::kExtract && result != CFileOperation::kCancelled && !request.messages.empty())
    {
        CExtractToFolderErrorDialog errors(CWnd::FromHandle(frame.GetSafeHwnd()), request.messages);
        errors.DoModal();
    }
    else if (result < 0 && !ToldAlready(result))
    {
        CString text;
        text.Format(LoadAppString(kTextToFolderFailed), destination.c_str());
        MessageBoxW(frame.GetSafeHwnd(), text.GetString(), LoadAppString(kTextProduct).GetString(),
                    MB_OK | MB_ICONERROR);
    }
    // What the request did, it did, even when a later item failed: every
    // frame hears what went and what is new in the destination (a copied
    // folder's contents come with it).
    CDirRefTable made, removed, replaced, created;
    fileops::CollectFileOperationResults(request, false, &made, &removed, &replaced, nullptr);
    for (int i = 0; i < made.GetCount(); ++i)
    {
        const CWideString path = made.GetAt(i)->GetPath(/*followShortcut=*/FALSE);
        const std::u16string p = path.GetText() ? path.GetText() : u"";
        const size_t slash = p.find_last_of(u'/');
        if (slash != std::u16string::npos && p.substr(0, slash == 0 ? 1 : slash) == destination)
            created.Add(made.GetAt(i));
    }
    CLumioApp* app = GetLumioApp();
    if (removed.GetCount() > 0)
    {
        if (app)
            app->BroadcastEntriesDeleted(removed);
        else
            frame.EntriesRemoved(removed);
    }
    if (created.GetCount() > 0 && !request.currentFolder.IsNull())
    {
        if (app)
            app->BroadcastEntriesAdded(request.currentFolder, created, /*flag=*/0);
        else
            frame.EntriesAdded(request.currentFolder, created, /*option=*/0);
    }
    if (replaced.GetCount() > 0 && app)
        app->BroadcastEntriesChanged(replaced);
    frame.Rescan();
    return result;
}

