#include "Products/Lumio/browse/CopyPaste.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileOperation.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/fileops/DropDataReader.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Products/Lumio/fileops/ProgressWindow.h"
#include "ProgramText.h"

#include <cstring>

namespace
{
std::u16string PastedText(const CWideString& s) { return s.GetText() ? std::u16string(s.GetText()) : std::u16string(); }

HGLOBAL DwordBlock(DWORD value)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
    if (!block)
        return nullptr;
    std::memcpy(GlobalLock(block), &value, sizeof value);
    GlobalUnlock(block);
    return block;
}

HGLOBAL TextBlock(const std::u16string& text)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (!block)
        return nullptr;
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(char16_t));
    GlobalUnlock(block);
    return block;
}

} // namespace

bool CCopyPaste::IsSameOrBelow(const std::u16string& source, const std::u16string& target)
{
    if (source.empty() || target.empty())
        return false;
    std::u16string s = source;
    while (s.size() > 1 && s.back() == u'/')
        s.pop_back();
    if (target.compare(0, s.size(), s) != 0)
        return false;
    // The source's last component must end where the target's does.
    return target.size() == s.size() || target[s.size()] == u'/' || s == u"/";
}

BOOL CCopyPaste::CutOrCopy(HWND owner, const DirEntryRefCountPtr& entry, DWORD effect)
{
    if (entry.IsNull())
        return FALSE;
    const std::u16string path = PastedText(entry->GetPath(TRUE));
    if (path.empty() || !OpenClipboard(owner))
        return FALSE;
    EmptyClipboard();
    SetClipboardData(CF_HDROP, win::MakeFileListBlock({path}));
    SetClipboardData(CF_UNICODETEXT, TextBlock(path));
    SetClipboardData(RegisterClipboardFormatW(kFilesToCategory),
                     win::MakeFileListBlock({PastedText(entry->GetPath(FALSE))}));
    SetClipboardData(RegisterClipboardFormatW(kPreferredDropEffect), DwordBlock(effect));
    CloseClipboard();
    return TRUE;
}

bool CCopyPaste::PasteFiles(CDataManager* dataManager, IBrowser* hostBrowser, HWND messageParent,
                            const DirEntryRefCountPtr& targetFolder, int* outFlags, bool refreshView)
{
    if (outFlags)
        *outFlags = 0;
    if (!dataManager || targetFolder.IsNull())
        return false;
    // The clipboard read as a drop is: the files, virtual files written out.
    win::DragData clip;
    if (!fileops::ReadClipboardData(messageParent, clip))
        return false;
    CDropDataReader reader;
    reader.ReadDataObject(clip);
    reader.ResolveFiles(/*writeVirtualFiles=*/TRUE, /*acceptCategoryList=*/FALSE);
    const std::vector<std::u16string> paths = reader.GetFileNames();
    if (paths.empty())
        return false;
    DWORD effect = kEffectCopy;
    if (DWORD preferred = 0; reader.GetPreferredDropEffect(&preferred) && preferred == kEffectMove)
        effect = kEffectMove;
    const bool move = effect == kEffectMove;
    const std::u16string target = PastedText(targetFolder->GetPath(TRUE));
    // Entries of the pasted paths; a path without one is skipped.
    CDirRefTable entries;
    for (const std::u16string& path : paths)
    {
        DirEntryRefCountPtr entry = dataManager->GetDirEntry(path.c_str());
        if (entry.IsNull() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        if (IsSameOrBelow(PastedText(entry->GetPath(FALSE)), target))
        {
            const CString text = browse_text::LoadText(kTextIntoItself);
            const CWinApp* app = AfxGetApp();
            MessageBoxW(messageParent, text.GetString(), app && app->m_pszAppName ? app->m_pszAppName : u"Lumio",
                        MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        entries.Add(entry);
    }
    if (entries.GetCount() == 0)
        return false;
    int flags = 0;
    for (int i = 0; i < entries.GetCount() && flags != (kPastedFile | kPastedFolder); ++i)
        flags |= entries.GetAt(i)->IsFile() ? kPastedFile : kPastedFolder;
    if (outFlags)
        *outFlags = flags;
    // One request through the file-operation engine behind its progress
    // window: side files follow, the catalog's records too unless the
    // options keep them for copies (RunWithProgress reads them).
    COptions* options = hostBrowser ? hostBrowser->GetOptions() : nullptr;
    CFileOperation request;
    request.kind = move ? CFileOperation::kMove : CFileOperation::kCopy;
    request.includeWritable = 1;
    request.host.owner = messageParent;
    request.SetEntries(entries);
    if (hostBrowser)
        hostBrowser->StopWatchingFolders();
    const int result = fileops::RunWithProgress(request, target.c_str(),
                                                {.owner = messageParent, .dataManager = dataManager, .options = options});
    if (hostBrowser)
        hostBrowser->StartWatchingFolders();
    const bool allDone = result == CFileOperation::kDone;
    if (move && OpenClipboard(messageParent))
    {
        // The cutting side learns the outcome; a cut is pasted once.
        const DWORD outcome = allDone ? kEffectMove : 0;
        SetClipboardData(RegisterClipboardFormatW(kPasteSucceeded), DwordBlock(outcome));
        SetClipboardData(RegisterClipboardFormatW(kPerformedDropEffect), DwordBlock(outcome));
        EmptyClipboard();
        CloseClipboard();
    }
    // What the request did, it did, even when a later item failed: every
    // frame hears of it (without the application object, the host alone).
    CDirRefTable made, removed, added;
    fileops::CollectFileOperationResults(request, false, &made, &removed, nullptr, nullptr);
    for (int i = 0; i < made.GetCount(); ++i)
    {
        const std::u16string path = PastedText(made.GetAt(i)->GetPath(FALSE));
        const size_t slash = path.find_last_of(u'/');
        if (slash != std::u16string::npos && path.substr(0, slash == 0 ? 1 : slash) == target)
            added.Add(made.GetAt(i));
    }
    CLumioApp* app = GetLumioApp();
    if (removed.GetCount() > 0)
    {
        if (app)
            app->BroadcastEntriesDeleted(removed);
        else if (hostBrowser)
            hostBrowser->EntriesRemoved(removed);
    }
    if (added.GetCount() > 0)
    {
        if (app)
            app->BroadcastEntriesAdded(targetFolder, added, /*flag=*/1);
        else if (hostBrowser)
            hostBrowser->EntriesAdded(targetFolder, added, /*option=*/1);
    }
    DirEntryRefCountPtr shown;
    if (hostBrowser && refreshView && (added.GetCount() > 0 || removed.GetCount() > 0) &&
        hostBrowser->GetSingleFilterFolder(&shown) && !shown.IsNull() &&
        shown->GetUniqueID() == targetFolder->GetUniqueID())
        hostBrowser->Rescan();
    return allDone && added.GetCount() > 0;
}
