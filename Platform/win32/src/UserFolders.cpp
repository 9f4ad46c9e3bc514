/*
 * Turns environment variables, with fixed fallbacks, into the folders for a user's data, settings
 * and temporary files, and finds the folder of the running program. The data, config, temp and
 * runtime calls settle on a path and pass it through Ensure, which creates it before returning it,
 * so asking for one of them changes the disk. UserHomeDir and ProgramDir only report a path.
 */
#include "Platform/win32/UserFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32
{
namespace
{
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    // The XDG rules ignore relative paths.
    if (v && v[0] == '/')
        return v;
    return fallback;
}

std::string Ensure(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    MakeFolders(path);
    return path;
}
} // namespace

bool MakeFolders(const std::string& path, unsigned mode)
{
    if (path.empty())
        return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        if (!MakeFolders(path.substr(0, slash), mode))
            return false;
    // Another process may create the folder between the stat and the mkdir, so EEXIST goes on to a
    // second stat, which still rejects a plain file of that name.
    if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST)
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return false;
}

std::string UserHomeDir()
{
    if (const char* h = std::getenv("HOME"); h && h[0] == '/')
        return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

std::string UserDataDir() { return Ensure(EnvOr("XDG_DATA_HOME", UserHomeDir() + "/.local/share")); }

std::string UserConfigDir() { return Ensure(EnvOr("XDG_CONFIG_HOME", UserHomeDir() + "/.config")); }

std::string UserTempDir()
{
    std::string base = EnvOr("TMPDIR", "/tmp");
    return Ensure(base + "/lumio-" + std::to_string(::getuid()));
}

std::string UserRuntimeDir()
{
    const char* v = std::getenv("XDG_RUNTIME_DIR");
    if (v && v[0] == '/')
    {
        struct stat st;
        if (::stat(v, &st) == 0 && S_ISDIR(st.st_mode))
            return Ensure(v);
    }
    return Ensure(UserTempDir() + "/runtime");
}

std::string ProgramDir()
{
    char buf[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    std::string p(buf, static_cast<std::size_t>(n));
    auto slash = p.find_last_of('/');
    return slash == 0 ? "/" : p.substr(0, slash);
}

} // namespace win32
