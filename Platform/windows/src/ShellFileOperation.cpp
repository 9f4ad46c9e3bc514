#include "Platform/windows/ShellFileOperation.h"

#include "Platform/win32/Format.h"
#include "Platform/win32/Trash.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{
std::vector<std::u16string> SplitList(LPCWSTR list)
{
    std::vector<std::u16string> items;
    for (const char16_t* p = list; p && *p;)
    {
        std::u16string item(p);
        p += item.size() + 1;
        items.push_back(std::move(item));
    }
    return items;
}

bool Confirm(HWND owner, const std::vector<std::u16string>& items, bool toTrash)
{
    std::u16string text;
    if (items.size() == 1)
    {
        const std::u16string name = items[0].substr(items[0].find_last_of(u'/') + 1);
        text = toTrash ? win32::Format(u"Do you want to move \"%s\" to the trash?", name.c_str())
                       : win32::Format(u"Do you want to delete \"%s\" for good?", name.c_str());
    }
    else
        text = toTrash ? win32::Format(u"Do you want to move these %d items to the trash?", int(items.size()))
                       : win32::Format(u"Do you want to delete these %d items for good?", int(items.size()));
    const std::u16string caption = items.size() == 1 ? u"Delete File" : u"Delete Multiple Items";
    return MessageBoxW(owner, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// FO_RENAME of one item: never over a taken name, which with
// FOF_RENAMEONCOLLISION is numbered "%s (%d)%s" instead.
int RenameItem(LPSHFILEOPSTRUCTW operation)
{
    const std::vector<std::u16string> from = SplitList(operation->pFrom), to = SplitList(operation->pTo);
    if (from.size() != 1 || to.size() != 1)
        return ERROR_INVALID_PARAMETER;
    if (from[0].size() > MAX_PATH || to[0].size() > MAX_PATH)
        return ERROR_FILENAME_EXCED_RANGE;
    const std::string source = win32::Utf16ToUtf8(from[0]);
    std::u16string target = to[0];
    const size_t slash = target.find_last_of(u'/');
    const std::u16string folder = slash == std::u16string::npos ? u"" : target.substr(0, slash + 1);
    const std::u16string name = target.substr(folder.size());
    const size_t dot = name.find_last_of(u'.');
    const std::u16string stem = dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::u16string extension = name.substr(stem.size());
    for (int n = 2;; ++n)
    {
        if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, win32::Utf16ToUtf8(target).c_str(), RENAME_NOREPLACE) ==
            0)
            return 0;
        const int error = errno;
        if (error != EEXIST || !(operation->fFlags & FOF_RENAMEONCOLLISION))
        {
            const DWORD code = error == EEXIST ? DWORD(ERROR_ALREADY_EXISTS) : ::Win32ErrorFromErrno(error);
            if (!(operation->fFlags & (FOF_NOERRORUI | FOF_SILENT)))
            {
                const std::u16string text = win32::Format(u"\"%s\" cannot be renamed: %s", from[0].c_str(),
                                                          win32::SystemErrorText(code).c_str());
                MessageBoxW(operation->hwnd, text.c_str(), u"Error Renaming File", MB_OK | MB_ICONERROR);
            }
            return int(code);
        }
        target = folder + win32::Format(u"%s (%d)%s", stem.c_str(), n, extension.c_str());
        if (target.size() > MAX_PATH)
            return ERROR_FILENAME_EXCED_RANGE;
    }
}

DWORD RemoveForGood(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return error ? ::Win32ErrorFromErrno(error.value()) : 0;
}
} // namespace

int SHFileOperationW(LPSHFILEOPSTRUCTW operation)
{
    if (!operation)
        return ERROR_INVALID_PARAMETER;
    operation->fAnyOperationsAborted = FALSE;
    if (operation->wFunc == FO_RENAME)
        return RenameItem(operation);
    if (operation->wFunc != FO_DELETE)
        return ERROR_CALL_NOT_IMPLEMENTED;
    const std::vector<std::u16string> items = SplitList(operation->pFrom);
    if (items.empty())
        return ERROR_INVALID_PARAMETER;
    const bool toTrash = (operation->fFlags & FOF_ALLOWUNDO) != 0;
    if (!(operation->fFlags & FOF_NOCONFIRMATION) && !Confirm(operation->hwnd, items, toTrash))
    {
        operation->fAnyOperationsAborted = TRUE;
        return ERROR_CANCELLED;
    }
    for (const std::u16string& item : items)
    {
        const std::string path = win32::Utf16ToUtf8(item);
        const DWORD error = toTrash ? win32::MoveToTrash(path) : RemoveForGood(path);
        if (error == 0)
            continue;
        if (!(operation->fFlags & (FOF_NOERRORUI | FOF_SILENT)))
        {
            const std::u16string text = win32::Format(u"\"%s\" cannot be deleted: %s", item.c_str(),
                                                      win32::SystemErrorText(error).c_str());
            MessageBoxW(operation->hwnd, text.c_str(), u"Error Deleting File", MB_OK | MB_ICONERROR);
        }
        return int(error);
    }
    return 0;
}
