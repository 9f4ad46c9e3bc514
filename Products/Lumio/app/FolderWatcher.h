// The browser's folder watch: one thread per watched folder waits on the
// system's change notification for that folder alone (names of files and
// folders, attributes, sizes, write times) and posts WM_LUMIO_FOLDERCHANGED
// to the browser's window for each change, with a CFolderChange the
// receiver owns and frees.
//
// The browser's own file operations pause the folders they touch (Unwatch
// with pause, Watch with resume), so that their changes do not come back
// as reports; a folder watched or unwatched normally meanwhile is not
// started again by the resume.
//
//     watcher.Watch({folder}, window, /*resume=*/FALSE);
//     const int paused = watcher.Unwatch({folder}, /*pause=*/TRUE);
//     ...                                     // the operation's changes
//     watcher.Watch({folder}, window, /*resume=*/TRUE);
//
// Threads: the callers' (user-interface) thread and the watch threads share
// the two maps under the watcher's lock; the threads never call into the
// browser, they only post. A folder's notification is made by Watch itself,
// so every change after Watch returns is reported; a stopped thread ends
// without reporting the changes made after Unwatch returned, but may still
// post the one it was handing on. The destructor stops every thread and
// waits until each has ended.
#pragma once

#include "Platform/win32/Types.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Posted to the window: wParam 0, lParam a CFolderChange (the receiver's).
constexpr UINT WM_LUMIO_FOLDERCHANGED = 0x8004;

struct CFolderChange
{
    std::u16string path;
    int delay = 1; // the watch threads always ask for the merging delay
};

class CFolderWatch;

class CFolderWatcher
{
public:
    CFolderWatcher() = default;
    ~CFolderWatcher() { StopAll(); }
    CFolderWatcher(const CFolderWatcher&) = delete;
    CFolderWatcher& operator=(const CFolderWatcher&) = delete;

    // Starts watching each non-empty path for the window (a folder that
    // cannot be watched is left out silently). With `resume`, a path paused
    // by Unwatch is resumed, unless it was watched or unwatched normally
    // meanwhile: then nothing starts for it.
    void Watch(const std::vector<std::u16string>& paths, HWND window, BOOL resume);
    // Stops watching each path; with `pause`, 1 when a running watch was
    // stopped (and marked to be resumed), else 0.
    int Unwatch(const std::vector<std::u16string>& paths, BOOL pause);
    // Stops every watch and waits until every thread has ended.
    void StopAll();
    // Whether a watch of the path runs.
    bool IsWatching(const std::u16string& path);

private:
    friend class CFolderWatch;
    // A thread whose folder went takes itself out (when it is still the path's).
    void Forget(const std::u16string& path, const CFolderWatch* watch);
    // Signals the watch to stop and keeps it until its thread has ended.
    void StopLocked(const std::shared_ptr<CFolderWatch>& watch);

    enum PausedState
    {
        kResume = 0,    // paused by a file operation, to be resumed
        kNoResume = 1,  // watched or unwatched normally since
    };
    std::mutex lock;
    std::map<std::u16string, std::shared_ptr<CFolderWatch>> watches;
    std::map<std::u16string, int> paused;
    std::vector<std::shared_ptr<CFolderWatch>> stopping; // until their threads end
};
