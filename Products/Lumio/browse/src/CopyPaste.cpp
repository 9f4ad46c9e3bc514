#include "Products/Lumio/browse/CopyPaste.h"

#include "Common/foundation/FileOps.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Options.h"
#include "ProgramText.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{
constexpr WCHAR kPasteSeparator = u'_';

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

// A free place for `name` in `folder`: itself, or made unique.
std::u16string FreePastePath(const std::u16string& folder, const std::u16string& name)
{
    const std::u16string path = folder + (folder.empty() || folder.back() != u'/' ? u"/" : u"") + name;
    WCHAR unique[MAX_PATH] = {};
    return MakeUniqueFileName(path.c_str(), unique, MAX_PATH, kPasteSeparator, /*prefixMode=*/0) ? std::u16string(unique)
                                                                                               : std::u16string();
}

bool CopyOrMove(const std::u16string& from, const std::u16string& to, bool move)
{
    namespace fs = std::filesystem;
    const fs::path a(win32::Utf16ToUtf8(from)), b(win32::Utf16ToUtf8(to));
    std::error_code error;
    if (move)
    {
        fs::rename(a, b, error);
        if (!error)
            return true;
        // Another volume: copy, then remove the original.
        error.clear();
        fs::copy(a, b, fs::copy_options::recursive, error);
        if (error)
            return false;
        fs::remove_all(a, error);
        return true;
    }
    fs::copy(a, b, fs::copy_options::recursive, error);
    return !error;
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
    std::vector<std::u16string> paths;
    DWORD effect = kEffectCopy;
    if (!OpenClipboard(messageParent))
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
            paths.push_back(path);
        }
    }
    if (HANDLE preferred = GetClipboardData(RegisterClipboardFormatW(kPreferredDropEffect)))
    {
        if (GlobalSize(preferred) >= sizeof(DWORD))
        {
            DWORD value = 0;
            std::memcpy(&value, GlobalLock(preferred), sizeof value);
            GlobalUnlock(preferred);
            if (value == kEffectMove)
                effect = kEffectMove;
        }
    }
    CloseClipboard();
    if (paths.empty())
        return false;
    const bool move = effect == kEffectMove;
    const std::u16string target = PastedText(targetFolder->GetPath(TRUE));
    // Entries of the pasted paths; a path without one is skipped.
    CDirRefTable entries;
    std::vector<std::u16string> sources;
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
        sources.push_back(path);
    }
    if (sources.empty())
        return false;
    int flags = 0;
    for (int i = 0; i < entries.GetCount() && flags != (kPastedFile | kPastedFolder); ++i)
        flags |= entries.GetAt(i)->IsFile() ? kPastedFile : kPastedFolder;
    if (outFlags)
        *outFlags = flags;
    if (hostBrowser)
        hostBrowser->StopWatchingFolders();
    CDirRefTable added, removed;
    bool allDone = true;
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const std::u16string& from = sources[i];
        const std::u16string name = from.substr(from.find_last_of(u'/') + 1);
        if (move && from.substr(0, from.find_last_of(u'/')) == target)
            continue; // already there
        const std::u16string to = FreePastePath(target, name);
        if (to.empty() || !CopyOrMove(from, to, move))
        {
            allDone = false;
            continue;
        }
        if (move)
            removed.Add(entries.GetAt(static_cast<int>(i)));
        if (DirEntryRefCountPtr entry = dataManager->GetDirEntry(to.c_str(), targetFolder); !entry.IsNull())
            added.Add(entry);
    }
    if (hostBrowser)
        hostBrowser->StartWatchingFolders();
    if (move && OpenClipboard(messageParent))
    {
        // The cutting side learns the outcome; a cut is pasted once.
        const DWORD outcome = allDone ? kEffectMove : 0;
        SetClipboardData(RegisterClipboardFormatW(kPasteSucceeded), DwordBlock(outcome));
        SetClipboardData(RegisterClipboardFormatW(kPerformedDropEffect), DwordBlock(outcome));
        EmptyClipboard();
        CloseClipboard();
    }
    if (hostBrowser)
    {
        if (removed.GetCount() > 0)
            hostBrowser->EntriesRemoved(removed);
        if (added.GetCount() > 0)
            hostBrowser->EntriesAdded(targetFolder, added, /*option=*/1);
        DirEntryRefCountPtr shown;
        if (refreshView && (added.GetCount() > 0 || removed.GetCount() > 0) &&
            hostBrowser->GetSingleFilterFolder(&shown) && !shown.IsNull() &&
            shown->GetUniqueID() == targetFolder->GetUniqueID())
            hostBrowser->Rescan();
    }
    return allDone && added.GetCount() > 0;
}
