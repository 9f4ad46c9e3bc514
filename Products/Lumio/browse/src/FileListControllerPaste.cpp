// The browser's list's paste: files, else a picture, from the clipboard
// into the folder the host's view shows.

#include "Products/Lumio/browse/FileListController.h"

#include "Common/foundation/FileOps.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/GroupTable.h"
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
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

namespace
{
constexpr uint32_t kJpegFormat = 0x47504Au; // "JPG"

std::u16string NameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// What the clipboard holds for a paste: its files and a copy of its
// picture (ours to free).
struct ClipboardContents
{
    std::vector<std::u16string> files;
    HGLOBAL picture = nullptr;
    ~ClipboardContents()
    {
        if (picture)
            GlobalFree(picture);
    }
};

bool ReadClipboard(HWND owner, ClipboardContents& out)
{
    if (!OpenClipboard(owner))
        return false;
    if (HANDLE drop = GetClipboardData(CF_HDROP))
    {
        const UINT count = DragQueryFileW(static_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i)
        {
            const UINT length = DragQueryFileW(static_cast<HDROP>(drop), i, nullptr, 0);
            std::u16string path(length + 1, u'\0');
            DragQueryFileW(static_cast<HDROP>(drop), i, path.data(), length + 1);
            path.resize(length);
            out.files.push_back(path);
        }
    }
    // The picture too: it is pasted when the files give nothing.
    if (HANDLE dib = GetClipboardData(CF_DIB))
    {
        const SIZE_T bytes = GlobalSize(dib);
        const void* from = GlobalLock(dib);
        if (bytes > 0 && from)
            if ((out.picture = GlobalAlloc(GMEM_MOVEABLE, bytes)))
            {
                std::memcpy(GlobalLock(out.picture), from, bytes);
                GlobalUnlock(out.picture);
            }
        if (from)
            GlobalUnlock(dib);
    }
    CloseClipboard();
    return true;
}

// A 32-bit picture as a 24-bit one (JPEG keeps no alpha); others as they are.
void DropAlpha(HGLOBAL& picture)
{
    const auto* from = static_cast<const BITMAPINFOHEADER*>(GlobalLock(picture));
    if (!from || from->biBitCount != 32 || from->biCompression != BI_RGB || from->biSize != sizeof(BITMAPINFOHEADER))
    {
        if (from)
            GlobalUnlock(picture);
        return;
    }
    const int width = from->biWidth, rows = from->biHeight < 0 ? -from->biHeight : from->biHeight;
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    HGLOBAL made = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + stride * size_t(rows));
    if (auto* to = made ? static_cast<BITMAPINFOHEADER*>(GlobalLock(made)) : nullptr)
    {
        *to = *from;
        to->biBitCount = 24;
        to->biSizeImage = DWORD(stride * size_t(rows));
        const BYTE* in = reinterpret_cast<const BYTE*>(from + 1);
        BYTE* out = reinterpret_cast<BYTE*>(to + 1);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(out + size_t(y) * stride + size_t(x) * 3, in + (size_t(y) * width + x) * 4, 3);
        GlobalUnlock(made);
        GlobalUnlock(picture);
        GlobalFree(picture);
        picture = made;
        return;
    }
    GlobalUnlock(picture);
}

// A free name for `path`: itself, or made unique with the separator.
std::u16string FreeName(const std::u16string& path, WCHAR separator)
{
    WCHAR unique[MAX_PATH] = {};
    return MakeUniqueFileName(path.c_str(), unique, MAX_PATH, separator, /*prefixMode=*/0) ? std::u16string(unique)
                                                                                          : std::u16string();
}
} // namespace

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
    ClipboardContents clip;
    if (target.empty() || !ReadClipboard(GetListWindowHandle(), clip))
        return 0;
    WCHAR separator = u'_';
    if (COptions* store = GetOptionsStore())
        separator = store->GetFileOperationOptions().Lock()->renameSeparator;
    // The files first: each copied under its own name, or a free one.
    CDirRefTable added;
    for (const std::u16string& from : clip.files)
    {
        const DWORD attributes = GetFileAttributesW(from.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        const std::u16string to = FreeName(target + u"/" + NameOf(from), separator);
        if (to.empty() || !CopyFileW(from.c_str(), to.c_str(), /*bFailIfExists=*/TRUE))
            continue;
        if (DirEntryRefCountPtr entry = GetDataManager()->GetDirEntry(to.c_str(), folder); !entry.IsNull())
            added.Add(entry);
    }
    if (added.GetCount() > 0)
    {
        TellFramesAdded(folder, added);
        return added.GetCount();
    }
    if (!clip.picture || folder->GetKind() == kExcludedFolderKind)
        return 0;
    WCHAR name[MAX_PATH] = {};
    if (LoadStringW(AfxGetResourceHandle(), kPastedPictureText, name, MAX_PATH) <= 0)
        return 0;
    const std::u16string to = FreeName(target + u"/" + name, separator);
    DropAlpha(clip.picture);
    std::unique_ptr<BYTE[]> params(GetDefaultEncoderParams(kJpegFormat));
    if (to.empty() || WritePackedDIBImage(clip.picture, kJpegFormat, params.get(), to.c_str(), nullptr, nullptr) !=
                          kImageWriteOk)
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
    if (folder.IsNull() && !GetDropFolder(folder))
        return 0;
    const std::u16string target = Text(folder->GetPath(/*followShortcut=*/TRUE));
    if (target.empty())
        return 0;
    WCHAR separator = u'_';
    if (COptions* store = GetOptionsStore())
        separator = store->GetFileOperationOptions().Lock()->renameSeparator;
    const bool move = effect == kDropMove;
    int done = 0;
    CDirRefTable added, moved;
    // The host's own watch would list the folders again under the copy.
    IBrowser* host = GetHost();
    if (host)
        host->StopWatchingFolders();
    for (const std::u16string& from : paths)
    {
        const DWORD attributes = GetFileAttributesW(from.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (from.substr(0, from.find_last_of(u'/')) == target)
            continue; // already there
        // The entry the frames know the file by, taken before it leaves.
        const DirEntryRefCountPtr before = move ? GetDataManager()->GetDirEntry(from.c_str()) : DirEntryRefCountPtr();
        const std::u16string to = FreeName(target + u"/" + NameOf(from), separator);
        const BOOL ok = move ? MoveFileW(from.c_str(), to.c_str())
                             : CopyFileW(from.c_str(), to.c_str(), /*bFailIfExists=*/TRUE);
        if (to.empty() || !ok)
            continue;
        ++done;
        if (!before.IsNull() && GetFileAttributesW(from.c_str()) == INVALID_FILE_ATTRIBUTES)
            moved.Add(before);
        if (DirEntryRefCountPtr entry = GetDataManager()->GetDirEntry(to.c_str(), folder); !entry.IsNull())
            added.Add(entry);
    }
    if (host)
        host->StartWatchingFolders();
    if (done == 0)
        return 0;
    DropFeedback(kDropFeedbackFiles);
    // Every frame hears what the drop did: the moved files gone from where
    // they were, the new ones in the target folder (a free name never
    // replaces a file, so no entry is replaced), the new ones posted as
    // changed; then the host lists its folders again.
    TellFramesRemoved(moved);
    TellFramesAdded(folder, added);
    PostChangedToFrames(added);
    if (host)
        host->Rescan();
    return done;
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
         !entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/TRUE, /*resolve=*/FALSE)))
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
