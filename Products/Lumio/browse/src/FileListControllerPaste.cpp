// The browser's list's paste: files, else a picture, from the clipboard
// into the folder the host's view shows.

#include "Products/Lumio/browse/FileListController.h"

#include "Common/foundation/FileOps.h"
#include "Common/imaging/ClipboardPicture.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/GroupTable.h"
#include "Common/items/FileOperation.h"
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "Products/Lumio/fileops/DirEntriesDataObject.h"
#include "Products/Lumio/fileops/DropDataReader.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Options.h"
#include "WideText.h"

#include <cstring>
#include <string>
#include <vector>

int CFileListController::Paste()
{
    IBrowser* browser = GetHost();
    DirEntryRefCountPtr folder;
    if (!browser || !browser->GetSingleFilterFolder(&folder) || folder.IsNull() || !GetDataManager())
        return 0;
    // A paste begins: the frame ends its cut state (its cut marks, the
    // clipboard watch) before anything lands in the folder.
    browser->ClearStatusMessage(/*flag=*/kEndCutState, /*ignored=*/0);
    const std::u16string target = Text(folder->GetPath(/*followShortcut=*/TRUE));
    win::DragData data;
    if (target.empty() || !fileops::ReadClipboardData(GetListWindowHandle(), data))
        return 0;
    // The files first, as the drop reader finds them: one engine request,
    // a move when they were cut.
    CDropDataReader reader;
    reader.ReadDataObject(data);
    CDirRefTable sources;
    if (reader.HasAcceptableData() && reader.ResolveFiles(/*writeVirtualFiles=*/TRUE, /*acceptCategoryList=*/FALSE))
        for (const std::u16string& from : reader.GetFileNames())
            if (GetFileAttributesW(from.c_str()) != INVALID_FILE_ATTRIBUTES)
                if (DirEntryRefCountPtr entry = GetDataManager()->GetDirEntry(from.c_str()); !entry.IsNull())
                    sources.Add(entry);
    if (sources.GetCount() > 0)
    {
        DWORD effect = DROPEFFECT_COPY;
        const bool cut = reader.GetPreferredDropEffect(&effect) && (effect & DROPEFFECT_MOVE) &&
                         !(reader.GetFlags() & CDropDataReader::DropTempFiles);
        CDirRefTable added;
        // The view lists its folder again after a paste.
        RunFileOperationInto(cut ? CFileOperation::kMove : CFileOperation::kCopy, sources, folder, &added,
                             /*rescan=*/false);
        return added.GetCount();
    }
    WCHAR separator = u'_';
    if (COptions* store = GetOptionsStore())
        separator = store->GetFileOperationOptions().Lock()->renameSeparator;
    if (folder->GetKind() == kExcludedFolderKind)
        return 0;
    WCHAR name[MAX_PATH] = {};
    if (LoadStringW(AfxGetResourceHandle(), kPastedPictureText, name, MAX_PATH) <= 0)
        return 0;
    const std::u16string to = SaveClipboardPictureAsJpeg(GetListWindowHandle(), target, name, separator);
    if (to.empty())
        return 0;
    const DirEntryRefCountPtr entry = GetDataManager()->GetDirEntry(to.c_str(), folder);
    if (entry.IsNull())
        return 0;
    // An entry of that name the list still holds (names compare with case,
    // as the file systems here do) is refreshed; else the file is new.
    CDirRefTable listed;
    GetGroups().AppendAllEntries(listed);
    CDirRefTable one;
    one.Add(entry);
    for (int i = 0; i < listed.GetCount(); ++i)
        if (Text(listed.GetAt(i)->GetPath(FALSE)) == to)
        {
            browser->AnnounceEntriesChanged(one);
            return 1;
        }
    TellFramesAdded(folder, one);
    return 1;
}

BOOL CFileListController::CopySelectionToClipboard(BOOL cut)
{
    CDirRefTable chosen;
    if (GetSelectedEntries(chosen) == 0)
        return FALSE;
    auto* object = new DirEntriesDataObject;
    const bool filled = object->SetDirEntries(&chosen, /*allowShellObject=*/TRUE) && SUCCEEDED(OleSetClipboard(object));
    object->Release();
    if (!filled || !OpenClipboard(GetListWindowHandle()))
        return FALSE;
    const DWORD effect = cut ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof effect))
    {
        std::memcpy(GlobalLock(block), &effect, sizeof effect);
        GlobalUnlock(block);
        if (!SetClipboardData(RegisterClipboardFormatW(CDropDataReader::kPreferredDropEffectFormat), block))
            GlobalFree(block);
    }
    CloseClipboard();
    return TRUE;
}

BOOL CFileListController::GetDropFolder(DirEntryRefCountPtr& folder)
{
    IBrowser* browser = GetHost();
    return browser && browser->GetSingleFilterFolder(&folder) && !folder.IsNull();
}

int CFileListController::DropFiles(const std::vector<std::u16string>& paths, POINT client, DWORD effect)
{
    if (!GetDataManager())
        return 0;
    // A folder under the point takes the files, else the folder shown.
    int row = -1;
    DirEntryRefCountPtr folder = DropItemAt(client, kDropWhatFiles, row);
    // Onto a program: started once per file, with that file.
    if (CMyDropTargetHandler::IsProgramTarget(folder))
        return CMyDropTargetHandler::StartProgramWithFiles(Text(folder->GetPath(/*followShortcut=*/TRUE)), paths);
    if (folder.IsNull() && !GetDropFolder(folder))
        return 0;
    const std::u16string target = Text(folder->GetPath(/*followShortcut=*/TRUE));
    if (target.empty())
        return 0;
    CDirRefTable sources;
    for (const std::u16string& from : paths)
    {
        if (GetFileAttributesW(from.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        if (from.substr(0, from.find_last_of(u'/')) == target)
            continue; // already there
        if (DirEntryRefCountPtr entry = GetDataManager()->GetDirEntry(from.c_str()); !entry.IsNull())
            sources.Add(entry);
    }
    if (sources.GetCount() == 0)
        return 0;
    CDirRefTable added;
    const int kind = effect == kDropMove   ? CFileOperation::kMove
                     : effect == kDropLink ? CFileOperation::kShortcut
                                           : CFileOperation::kCopy;
    // The drop took effect when a source was carried out, also a folder
    // merged into one there already (nothing new shows in the list then).
    int carried = 0;
    RunFileOperationInto(kind, sources, folder, &added, /*rescan=*/true, &carried);
    if (carried == 0)
        return 0;
    DropFeedback(kDropFeedbackFiles);
    if (added.GetCount() > 0)
        PostChangedToFrames(added);
    return carried;
}

DirEntryRefCountPtr CFileListController::DropItemAt(POINT client, int what, int& row)
{
    row = -1;
    if (!list || !list->GetSafeHwnd())
        return {};
    CPoint at(client);
    int hit = -1, kind = 0, part = 0, group = -1, item = -1;
    list->CGroupingListCtrl::HitTest(at, hit, kind, part, FALSE);
    if (hit < 0 || kind != kRowItem || !list->GetRowItem(hit, group, item))
        return {};
    DirEntryRefCountPtr entry = GetEntryAt(group, item);
    if (entry.IsNull() ||
        (what == kDropWhatFiles &&
         !entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/TRUE, /*resolve=*/FALSE) &&
         !CMyDropTargetHandler::IsProgramTarget(entry)))
        return {};
    row = hit;
    return entry;
}

DirEntryRefCountPtr CFileListController::GetDropTarget(POINT client, BOOL highlight, int what)
{
    int row = -1;
    DirEntryRefCountPtr target = DropItemAt(client, what, row);
    if (list && list->GetSafeHwnd() && (row < 0 || highlight))
    {
        list->SetHotItem(row);
        list->InvalidateChangedRows();
    }
    if (target.IsNull() && what == kDropWhatFiles)
        GetDropFolder(target);
    return target;
}

void CFileListController::FilesDragLeft()
{
    if (list && list->GetSafeHwnd())
    {
        list->SetHotItem(-1);
        list->InvalidateChangedRows();
    }
}
