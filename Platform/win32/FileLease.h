// Whether another program still has a file open. Programs here take no
// share modes, so an open that refuses sharing says nothing; instead a
// write lease is asked for and dropped at once: the kernel grants it only
// while no one else has the file open. A lease is granted only on one's own
// files (or with the lease capability); for other owners' files a write
// watch on their folder tells what inotify saw: a file created or written
// to and not yet closed after writing.
//
//     win32::WriteWatch watch(u"/photos");          // before the files come
//     ...
//     if (win32::IsFileOpenElsewhere(path, &watch)) ... // leave it for now
//
// Threads: IsFileOpenElsewhere on any thread; a WriteWatch is read under its
// own lock, its events taken from the kernel as it is asked.
#pragma once

#include "Platform/win32/Types.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace win32
{
// The answer of the lease alone.
enum class LeaseAnswer
{
    Closed,   // the lease was granted: no one else has the file open
    Open,     // refused because the file is open elsewhere
    NotOwner, // leases cannot be taken on this file (another owner's, or its file system has none)
    Missing,  // the file cannot be opened at all
};
LeaseAnswer TryWriteLease(const std::u16string& path);

// The names of one folder that were created or written to and not yet
// closed after writing, as inotify reports them from the moment the watch
// is made.
class WriteWatch
{
public:
    explicit WriteWatch(const std::u16string& folder);
    ~WriteWatch();
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;
    // False when the folder could not be watched.
    bool IsWatching() const { return fd >= 0; }
    // Whether the name (a file of the folder, no path) is being written.
    bool IsBeingWritten(const std::u16string& name);

private:
    void Drain(); // under the lock
    int fd = -1;
    std::mutex lock;
    std::set<std::string> writing;
};

// Whether this process itself holds the file open (a descriptor other than `except`).
bool IsOpenInThisProcess(const std::u16string& path, int except);

// Open elsewhere: the lease is refused and this process does not hold the
// file itself; for a file whose lease cannot be taken, or one this process
// reads too, the watch (when one is given) saw it being written. A missing
// file is not open.
bool IsFileOpenElsewhere(const std::u16string& path, WriteWatch* watch);
} // namespace win32
