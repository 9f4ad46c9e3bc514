#include "Platform/windows/ShellFileOperation.h"

#include "Platform/win32/Format.h"
#include "Platform/win32/Trash.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"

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
