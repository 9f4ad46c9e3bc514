#include "Common/foundation/FileOpsUI.h"

#include "Common/foundation/FileOps.h"
#include "Common/foundation/MessageBoxes.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
constexpr INT_PTR kShellNoAssociation = 31; // no program to open it with
constexpr INT_PTR kShellStarted = 33;

// Starts the opener without a shell and reaps it in the background.
INT_PTR SpawnDetached(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0)
        return rc == ENOENT ? kShellNoAssociation : ERROR_ACCESS_DENIED;
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return kShellStarted;
}

std::mutex g_spawnerLock;
fileops::ShellSpawner g_spawner = SpawnDetached;

INT_PTR Spawn(const std::vector<std::string>& argv)
{
    fileops::ShellSpawner spawner;
    {
        std::lock_guard<std::mutex> lock(g_spawnerLock);
        spawner = g_spawner;
    }
    return spawner ? spawner(argv) : kShellNoAssociation;
}

// The scheme of an address ("https" of "https://..."), empty when the text
// does not start with one.
std::string SchemeOf(const std::string& text)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i)
    {
        const char ch = text[i];
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        const bool other = (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.';
        if (!letter && !(i > 0 && other))
            return {};
        scheme += static_cast<char>(letter && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    }
    return scheme;
}

// The argument the opener is given for the target: the absolute path of an
// existing file, or an address of an allowed kind. Empty, with the last
// error set, when the target is refused.
std::string OpenerArgument(LPCWSTR target)
{
    if (!target || !*target)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return {};
    }
    const std::string text = win32::Utf16ToUtf8(target);
    if (win32::PathExists(target))
    {
        // Absolute, so that a name starting with '-' cannot pass for an option.
        std::error_code ec;
        auto full = std::filesystem::absolute(std::filesystem::path(text), ec);
        if (ec)
        {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return {};
        }
        return full.string();
    }
    const std::string scheme = SchemeOf(text);
    if (scheme.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return {};
    }
    if (scheme != "http" && scheme != "https" && scheme != "mailto")
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    for (unsigned char ch : text)
        if (ch < 0x20 || ch == 0x7f || ch == ' ')
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return {};
        }
    return text;
}
} // namespace

namespace fileops
{
ShellSpawner SetShellSpawner(ShellSpawner spawner)
{
    std::lock_guard<std::mutex> lock(g_spawnerLock);
    ShellSpawner previous = std::move(g_spawner);
    g_spawner = std::move(spawner);
    return previous;
}
} // namespace fileops

bool CreateFolderOrReport(LPCWSTR path, BOOL quiet)
{
    if (CreateFolderTree(path))
        return true;
    if (!quiet)
    {
        const DWORD error = GetLastError();
        ShowLastErrorMessage(nullptr, u"New Folder Failed");
        SetLastError(error);
    }
    return false;
}

bool CreateFolderOrReport(LPCSTR path, BOOL quiet)
{
    if (CreateFolderTree(path))
        return true;
    if (!quiet)
    {
        const DWORD error = GetLastError();
        ShowLastErrorMessage(nullptr, u"New Folder Failed");
        SetLastError(error);
    }
    return false;
}

bool CreateFolderOrReportResource(LPCWSTR path, HINSTANCE module, HWND owner)
{
    if (CreateFolderTree(path))
        return true;
    const DWORD error = GetLastError();
    ShowErrorWithResource(module, owner, IDS_NEW_FOLDER_FAILED);
    SetLastError(error);
    return false;
}

bool WriteResourceToFile(LPCWSTR path, HMODULE module, UINT resourceId)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = false;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), RT_RCDATA);
    if (found)
    {
        HGLOBAL loaded = LoadResource(module, found);
        const void* data = loaded ? LockResource(loaded) : nullptr;
        const DWORD size = SizeofResource(module, found);
        if (data || size == 0)
        {
            DWORD written = 0;
            ok = size == 0 || (WriteFile(file, data, size, &written, nullptr) && written == size);
        }
    }
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok)
        SetLastError(error ? error : ERROR_RESOURCE_DATA_NOT_FOUND);
    return ok;
}

bool OpenWithShell(HWND owner, LPCWSTR target)
{
    (void)owner;
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    INT_PTR result = 0;
    const std::string argument = OpenerArgument(target);
    if (!argument.empty())
        result = Spawn({"xdg-open", argument});
    else
        result = static_cast<INT_PTR>(GetLastError());
    const DWORD error = GetLastError();
    SetCursor(previous ? previous : LoadCursorW(nullptr, IDC_ARROW));
    if (result > 32)
        return true;
    if (!argument.empty())
        SetLastError(result == kShellNoAssociation ? ERROR_NO_ASSOCIATION : static_cast<DWORD>(result));
    else
        SetLastError(error);
    return false;
}

bool OpenResourceLink(HWND owner, UINT stringId, HINSTANCE module)
{
    WCHAR link[256] = {};
    if (LoadStringW(module, stringId, link, 256) <= 0)
    {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return OpenWithShell(owner, link);
}
