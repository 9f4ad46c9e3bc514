// Copy to Folder, Move to Folder and Extract to Folder of a list's
// selection: the destination dialog, then one request of the file-operation
// engine.

#include "Products/Lumio/browse/FileListControllerBase.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileOperation.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/browse/MoveCopyExtractDlg.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Products/Lumio/fileops/ProgressWindow.h"

// Runs copy, move and extract requests for a list and brings the list and the frames up to date
// afterwards. The selection path asks for the destination in a dialog, while RunFileOperationInto
// takes a folder the caller already has; both fill a request and pass it to RunRequest. That
// method stops folder watching, runs the engine under fileGate, restarts the watching and only
// then reports removed and new entries from the request's results. The request must therefore stay
// alive until the results have been read, and the selection path reads its messages even later.
int CFileListControllerBase::CopyOrMoveSelectionToFolder(int dialogKind)
{
    CDirRefTable chosen;
    if (GetSelectedEntries(chosen) == 0)
        return 0;
    CDataManager* dm = GetDataManager() ? GetDataManager() : chosen.GetAt(0)->GetDataManager();
    if (!dm)
        return 0;
    CFileOperation request;
    request.kind = dialogKind == CMoveCopyExtractFilesToDlg::kMoveTo      ? CFileOperation::kMove
                   : dialogKind == CMoveCopyExtractFilesToDlg::kExtractTo ? CFileOperation::kExtract
                                                                          : CFileOperation::kCopy;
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
    const int result = RunRequest(request, dialog.GetDestination(), dm, nullptr, /*rescan=*/true);
    // An extraction tells what it could not write out, once it is over.
    if (request.kind == CFileOperation::kExtract && result != CFileOperation::kCancelled && !request.messages.empty())
    {
        CExtractToFolderErrorDialog errors(CWnd::FromHandle(owner), request.messages);
        errors.DoModal();
    }
    return result;
}

// Works without a destination dialog. A null folder, an empty source table or a list without a
// data manager gives kNotSupported, and a folder without a path gives kNoTarget. In these cases
// nothing runs, and created and carried are left untouched.
int CFileListControllerBase::RunFileOperationInto(int kind, const CDirRefTable& sources,
                                                  const DirEntryRefCountPtr& folder, CDirRefTable* created,
                                                  bool rescan, int* carried)
{
    CDataManager* dm = GetDataManager();
    if (folder.IsNull() || sources.GetCount() == 0 || !dm)
        return CFileOperation::kNotSupported;
    // A folder that is a shortcut is followed, so the files go to the place it points to.
    const CWideString target = folder->GetPath(/*followShortcut=*/TRUE);
    if (!target.GetText() || !*target.GetText())
        return CFileOperation::kNoTarget;
    CFileOperation request;
    request.kind = kind;
    request.includeWritable = 1;
    request.host.owner = GetListWindowHandle();
    request.SetEntries(sources);
    return RunRequest(request, target.GetText(), dm, created, rescan, carried);
}

// Shared last step of both callers. The result is the engine's own and is returned unchanged,
// whatever the updates after the run do. Both out parameters may be null.
int CFileListControllerBase::RunRequest(CFileOperation& request, const std::u16string& target, CDataManager* dm,
                                        CDirRefTable* createdOut, bool rescan, int* carried)
{
    IBrowser* browser = GetHost();
    HWND owner = browser && browser->GetHostWindow() ? browser->GetHostWindow() : GetListWindowHandle();
    // Watching is off for the whole run, and the list learns of the changes from the request's
    // results instead. Each stop needs the start below, whatever the result.
    if (browser)
        browser->StopWatchingFolders();
    int result = 0;
    {
        // The gate is held only for the run. The inner block releases it before watching restarts
        // and before the list and the frames are changed.
        win32::SectionLock noReader(fileGate);
        // The progress window answers the engine's questions (names already there, errors).
        result = fileops::RunWithProgress(request, target.c_str(),
                                          {.owner = owner, .dataManager = dm, .options = GetOptionsStore()});
    }
    if (browser)
        browser->StartWatchingFolders();
    // What the request did, it did, even when a later item failed.
    CDirRefTable made, removed, created;
    fileops::CollectFileOperationResults(request, false, &made, &removed, nullptr, nullptr);
    // The frames hear of what is new in the target folder (a copied folder's
    // contents come with it).
    std::u16string folder = target;
    // Trailing slashes would spoil the comparison with parent paths: "/a/b//" becomes "/a/b". The
    // size test keeps the root as "/".
    while (folder.size() > 1 && folder.back() == u'/')
        folder.pop_back();
    for (int i = 0; i < made.GetCount(); ++i)
    {
        const CWideString path = made.GetAt(i)->GetPath(/*followShortcut=*/FALSE);
        const std::u16string p = path.GetText() ? path.GetText() : u"";
        const size_t slash = p.find_last_of(u'/');
        // Keeps only direct children: for "/a/b", "/a/b/x.jpg" is added and "/a/b/c/y.jpg" is not.
        // A file at the root has its slash at 0, and taking one character then gives "/" instead
        // of an empty parent.
        if (slash != std::u16string::npos && p.substr(0, slash == 0 ? 1 : slash) == folder)
            created.Add(made.GetAt(i));
    }
    if (removed.GetCount() > 0)
    {
        RemoveEntries(removed);
        TellFramesRemoved(removed);
    }
    if (created.GetCount() > 0)
        TellFramesAdded(request.currentFolder, created);
    // The caller's table is overwritten even when nothing new was made, so it does not keep older
    // entries.
    if (createdOut)
        *createdOut = created;
    // The sources it carried out, whether or not they show in the folder itself.
    if (carried)
    {
        *carried = 0;
        for (int i = 0; i < request.GetItemCount(); ++i)
            for (int h = 0; h < request.handled.GetCount(); ++h)
                if (request.handled.GetAt(h).Get() == request.GetItem(i).Get())
                {
                    // Sources are matched by object identity, and the break counts each item once:
                    // items A, B, C with handled A, C, C give 2.
                    ++*carried;
                    break;
                }
    }
    // The rescan comes last, after the known changes have been reported.
    if (browser && rescan)
        browser->Rescan();
    return result;
}
