// Temporary folders of the tests: each test makes its own, below one base
// folder per test process. The base lies on the memory file system where it
// has room, so that a test's small files, databases and sockets are neither
// flushed to a disk nor discarded from it (on a busy machine those waits
// stalled tests for seconds), else in $TMPDIR or /tmp.
//
// Only folders made here go there: a test whose files must lie on a volume
// the layer counts as a drive (a catalog's pictures, a trash) keeps them in
// $TMPDIR (std::filesystem::temp_directory_path()).
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace lumiotest
{
// The memory file system, and the room it must have left for the tests' base
// to go there (the largest suite keeps some 140 MB of pictures).
inline constexpr const char* kMemoryFolder = "/dev/shm";
inline constexpr unsigned long long kMemoryRoomBytes = 2ull << 30;

namespace tempfolder
{
inline bool HasRoom(const char* folder)
{
    struct statvfs fs;
    return ::access(folder, W_OK | X_OK) == 0 && ::statvfs(folder, &fs) == 0 &&
           static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize >= kMemoryRoomBytes;
}

// "<memory folder>/lumio-tests-<uid>", this user's: others may pass through
// it to what a test opens to them (a folder another user's child writes in)
// but neither list nor change it; empty when the memory file system is
// missing or full, or the name is another user's or no folder.
inline std::string MemoryBase()
{
    if (!HasRoom(kMemoryFolder))
        return {};
    const std::string base = std::string(kMemoryFolder) + "/lumio-tests-" + std::to_string(::getuid());
    if (::mkdir(base.c_str(), 0711) != 0 && errno != EEXIST)
        return {};
    struct stat st;
    if (::lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 0066) != 0)
        return {};
    return base;
}

inline std::string ChooseBase()
{
    if (const char* set = std::getenv("TMPDIR"); set && set[0] == '/')
        return set;
    std::string memory = MemoryBase();
    return memory.empty() ? std::string("/tmp") : memory;
}
} // namespace tempfolder

// The base of this process's temporary folders, chosen once: at the start of
// main, before any test changes TMPDIR for the programs it runs.
inline const std::string& TempBase()
{
    static const std::string base = tempfolder::ChooseBase();
    return base;
}

// A new folder "<base>/lumio-<tag>-XXXXXX" of this user alone; empty on failure.
inline std::string MakeTempFolder(const char* tag)
{
    std::string pattern = TempBase() + "/lumio-" + tag + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    return made ? made : "";
}

// A new folder "<base>/lumio-<tag>-XXXXXX" on another file system than
// `other`'s, for a test that moves between two: the first of the tests' base,
// /var/tmp and /tmp that is not on it; empty when all are.
inline std::string MakeTempFolderApartFrom(const std::string& other, const char* tag)
{
    struct stat there;
    if (::stat(other.c_str(), &there) != 0)
        return {};
    for (const std::string& base : {TempBase(), std::string("/var/tmp"), std::string("/tmp")})
    {
        struct stat st;
        if (::stat(base.c_str(), &st) != 0 || st.st_dev == there.st_dev)
            continue;
        std::string pattern = base + "/lumio-" + tag + "-XXXXXX";
        if (::mkdtemp(pattern.data()))
            return pattern;
    }
    return {};
}

// Removes a folder MakeTempFolder or MakeTempFolderApartFrom made, with all
// it holds (read-only parts too); any other path is left alone.
inline void RemoveFolder(const std::string& path)
{
    bool ours = false;
    for (const std::string& base : {TempBase(), std::string("/var/tmp"), std::string("/tmp")})
    {
        const std::string prefix = base + "/lumio-";
        ours = ours || (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                        path.find('/', prefix.size()) == std::string::npos);
    }
    if (!ours)
        return;
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

// A test's own temporary folder, removed with its owner.
class TempFolder
{
public:
    explicit TempFolder(const char* tag) : path(MakeTempFolder(tag)) {}
    ~TempFolder() { RemoveFolder(path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // "<folder>/<name>".
    std::string Path(const std::string& name) const { return path + "/" + name; }

    const std::string path;
};

#ifdef LUMIO_BINARY_DIR
// "<build>/test-artifacts/<name>", the folder made when missing: where a test
// saves a render to be looked at, kept after the run and out of the
// temporary folders.
inline std::string ArtifactPath(const std::string& name)
{
    const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder + "/" + name;
}
#endif

// The runtime folder of a test process (named objects, the windows' sockets
// between programs): one of its own, made in main where the environment names
// none, so that test programs running side by side never see each other's
// (a lookup asked every other test program's windows and waited for the busy
// ones), and removed as main ends. The programs a test starts inherit it.
class ProcessRuntimeFolder
{
public:
    ProcessRuntimeFolder()
    {
        if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && set[0] == '/')
            return;
        path = MakeTempFolder("runtime");
        if (!path.empty())
            ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~ProcessRuntimeFolder()
    {
        // Only the process that made it (a forked child ending leaves it alone).
        if (!path.empty() && ::getpid() == maker)
            RemoveFolder(path);
    }
    ProcessRuntimeFolder(const ProcessRuntimeFolder&) = delete;
    ProcessRuntimeFolder& operator=(const ProcessRuntimeFolder&) = delete;

private:
    std::string path;
    const pid_t maker = ::getpid();
};
// The settings folder of a test process ($XDG_CONFIG_HOME: the user's
// registry, task-pane states, file associations): one of its own, made in
// main whatever the environment names, so that no test reads or writes the
// user's settings (a frame closing saved every option into the user's
// registry, and the next list test read "show no files" from it), and
// removed as main ends. Its data folder ($XDG_DATA_HOME: colour-profile
// caches, desktop entries, the trash, catalogs) is one of its own too, so
// that no test leaves files in the user's. A test that needs a particular one
// sets its own; the programs a test starts inherit them.
class ProcessConfigFolder
{
public:
    ProcessConfigFolder() : path(MakeTempFolder("config")), data(MakeTempFolder("data"))
    {
        if (!path.empty())
            ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        if (!data.empty())
            ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    ~ProcessConfigFolder()
    {
        if (::getpid() != maker)
            return;
        if (!path.empty())
            RemoveFolder(path);
        if (!data.empty())
            RemoveFolder(data);
    }
    ProcessConfigFolder(const ProcessConfigFolder&) = delete;
    ProcessConfigFolder& operator=(const ProcessConfigFolder&) = delete;

private:
    const std::string path;
    const std::string data;
    const pid_t maker = ::getpid();
};
} // namespace lumiotest
