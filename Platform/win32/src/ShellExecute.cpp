#include "Platform/win32/ShellExecute.h"

#include "Platform/win32/CommandLine.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr INT_PTR kStarted = 42; // what the shell answers for a started program
const WCHAR kAppPaths[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

std::mutex g_lock;
win32::ProgramStarter g_starter;

int Spawn(const std::vector<std::string>& args, const std::string& folder)
{
    if (args.empty())
        return ENOENT;
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0)
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach(); // no zombie is left behind
    return rc;
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWithExe(const std::u16string& name)
{
    return name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, u".exe") == 0;
}

// The program's folder, with its final '/'.
std::string OwnFolder()
{
    WCHAR path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string own = n ? win32::Utf16ToUtf8(path) : std::string();
    const auto slash = own.find_last_of('/');
    return slash == std::string::npos ? std::string() : own.substr(0, slash + 1);
}

std::u16string AppPath(const std::u16string& name)
{
    HKEY key = nullptr;
    const std::u16string sub = kAppPaths + name;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR value[MAX_PATH + 1] = {};
    DWORD size = sizeof value - sizeof(WCHAR);
    DWORD type = 0;
    const LONG rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) ? std::u16string(value) : std::u16string();
}

// The file a path names, or the same path without ".exe" when only that exists.
std::string Existing(const std::u16string& path)
{
    const std::string as = win32::Utf16ToUtf8(path);
    if (IsFile(as) || !EndsWithExe(path))
        return as;
    const std::string bare = as.substr(0, as.size() - 4);
    return IsFile(bare) ? bare : as;
}

std::string FindProgram(const std::u16string& file)
{
    if (file.find(u'/') != std::u16string::npos)
        return Existing(file);
    std::u16string registered = AppPath(file);
    if (registered.empty() && file.find(u'.') == std::u16string::npos)
        registered = AppPath(file + u".exe");
    if (!registered.empty())
        return Existing(registered);
    return Existing(win32::Utf8ToUtf16(OwnFolder()) + file);
}
} // namespace

namespace win32
{
ProgramStarter SetProgramStarter(ProgramStarter starter)
{
    std::lock_guard guard(g_lock);
    ProgramStarter old = std::move(g_starter);
    g_starter = std::move(starter);
    return old;
}

int StartProgram(const std::vector<std::string>& argv, const std::string& folder)
{
    ProgramStarter starter;
    {
        std::lock_guard guard(g_lock);
        starter = g_starter;
    }
    return starter ? starter(argv, folder) : Spawn(argv, folder);
}

int RunProgramAndWait(const std::vector<std::string>& args)
{
    if (args.empty())
        return -1;
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

INT_PTR ShellResultFromErrno(int error)
{
    switch (error)
    {
    case 0: return kStarted;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOEXEC: return ERROR_BAD_FORMAT;
    case ENOMEM:
    case EAGAIN: return SE_ERR_OOM;
    default: return ERROR_FILE_NOT_FOUND;
    }
}
} // namespace win32

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT)
{
    auto result = [](INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); };
    if (!file || !*file)
        return result(ERROR_FILE_NOT_FOUND);
    const bool runs = !verb || !*verb || _wcsicmp(verb, u"open") == 0 || _wcsicmp(verb, u"runas") == 0;
    std::error_code error;
    const std::string program = std::filesystem::absolute(FindProgram(file), error).string();
    struct stat st;
    if (::stat(program.c_str(), &st) != 0)
        return result(ERROR_FILE_NOT_FOUND);
    if (!S_ISREG(st.st_mode) || !runs)
        return result(SE_ERR_NOASSOC);
    if (::access(program.c_str(), X_OK) != 0)
        return result((st.st_mode & 0111) ? SE_ERR_ACCESSDENIED : SE_ERR_NOASSOC); // a document has no run bits
    std::string folder;
    if (directory && *directory)
    {
        folder = win32::Utf16ToUtf8(directory);
        struct stat dir;
        if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode))
            return result(ERROR_PATH_NOT_FOUND);
    }
    std::vector<std::string> argv{program};
    if (parameters)
        for (const auto& a : win32::SplitCommandLine(parameters))
            argv.push_back(win32::Utf16ToUtf8(a));
    return result(win32::ShellResultFromErrno(win32::StartProgram(argv, folder)));
}
