// A folder's ".hidden" list read once and kept while an inotify watch on the
// folder reports no change of it: attribute calls answer "hidden" without
// opening the file each time.
#include "HiddenLists.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sys/inotify.h>
#include <unistd.h>
#include <unordered_map>

namespace win32
{
namespace
{
constexpr char kHiddenName[] = ".hidden";
// Folders kept at most; past it every kept list goes and the count starts again.
constexpr size_t kMostFolders = 256;
// What may change a folder's list: its ".hidden" made, written, replaced or
// removed, or the folder itself gone.
constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                   IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr int kNotMade = -2, kUnavailable = -1;

class Kept
{
public:
    std::vector<std::string> Of(const std::string& folder)
    {
        std::lock_guard<std::mutex> held(lock);
        std::vector<std::string> read;
        return *Names(folder, read);
    }

    bool Has(const std::string& folder, const std::string& name)
    {
        std::lock_guard<std::mutex> held(lock);
        std::vector<std::string> read;
        const std::vector<std::string>& names = *Names(folder, read);
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    void Forget(const std::string& folder)
    {
        std::lock_guard<std::mutex> held(lock);
        const auto it = folders.find(folder);
        if (it != folders.end())
            ForgetWatch(it->second.wd, /*remove=*/true);
    }

private:
    struct Folder
    {
        int wd = -1;
        std::vector<std::string> names;
    };

    // The kept list, else the file read into `read` (and kept when it can
    // be watched).
    const std::vector<std::string>* Names(const std::string& folder, std::vector<std::string>& read)
    {
        if (fd == kNotMade)
        {
            const int made = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            fd = made >= 0 ? made : kUnavailable;
        }
        if (fd >= 0)
        {
            Drain();
            if (const auto it = folders.find(folder); it != folders.end())
                return &it->second.names;
            if (folders.size() >= kMostFolders)
                ForgetAll();
        }
        // Watched before it is read: a change right after the read is seen.
        const int wd = fd >= 0 ? ::inotify_add_watch(fd, folder.c_str(), kFolderEvents) : -1;
        read = ReadHiddenList(folder);
        if (wd < 0)
            return &read;
        Folder& kept = folders[folder];
        kept.wd = wd;
        kept.names = std::move(read);
        byWatch[wd].push_back(folder);
        return &kept.names;
    }

    // The events queued since the last answer; a change drops its folders.
    void Drain()
    {
        alignas(inotify_event) char buffer[8192];
        for (;;)
        {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;)
            {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->mask & IN_Q_OVERFLOW)
                    ForgetAll();
                else if (e->mask & IN_IGNORED)
                    ForgetWatch(e->wd, /*remove=*/false);
                else if ((e->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) ||
                         (e->len > 0 && std::strcmp(e->name, kHiddenName) == 0))
                    ForgetWatch(e->wd, /*remove=*/true);
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }

    void ForgetWatch(int wd, bool remove)
    {
        const auto it = byWatch.find(wd);
        if (it == byWatch.end())
            return;
        for (const std::string& folder : it->second)
            folders.erase(folder);
        byWatch.erase(it);
        if (remove)
            ::inotify_rm_watch(fd, wd);
    }

    void ForgetAll()
    {
        for (const auto& [wd, names] : byWatch)
            ::inotify_rm_watch(fd, wd);
        byWatch.clear();
        folders.clear();
    }

    std::mutex lock;
    int fd = kNotMade;
    std::unordered_map<std::string, Folder> folders;
    std::unordered_map<int, std::vector<std::string>> byWatch; // one watch per folder inode, maybe several spellings
};

// Never destroyed: threads may ask while the process ends.
Kept& TheKept()
{
    static Kept* kept = new Kept;
    return *kept;
}
} // namespace

std::vector<std::string> ReadHiddenList(const std::string& folder)
{
    std::vector<std::string> names;
    std::ifstream in(folder + "/" + kHiddenName);
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            names.push_back(line);
    }
    return names;
}

std::vector<std::string> HiddenListOf(const std::string& folder) { return TheKept().Of(folder); }

bool HiddenListHas(const std::string& folder, const std::string& name) { return TheKept().Has(folder, name); }

void ForgetHiddenList(const std::string& folder) { TheKept().Forget(folder); }
} // namespace win32
