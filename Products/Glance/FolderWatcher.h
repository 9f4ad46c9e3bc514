// The folder watch of the quick viewer's frame: at most one watch thread,
// which posts GLM_FOLDERCHANGED (0x8004) to a window for every change of
// file or folder names, attributes, sizes or write times in a folder and
// every folder below it.
//
// Each watch owns its record: the folder, the stop event, the window, and
// the semaphore its thread releases when it ends. Stop waits up to 3000 ms
// for that; a thread that does not end in time is left to end on its own,
// holding only its own record, and cannot touch the next watch's.
#pragma once

#include "Platform/win32/Sync.h"

#include <memory>
#include <mutex>
#include <string>

#define GLM_FOLDERCHANGED 0x8004

// The main program's browser has a folder watcher of the same names
// (Products/Lumio/app), and this program links it: the viewer's own live in
// a namespace of their own.
namespace glance
{
class CFolderWatch;

class CFolderWatcher
{
public:
    CFolderWatcher();
    ~CFolderWatcher();
    CFolderWatcher(const CFolderWatcher&) = delete;
    CFolderWatcher& operator=(const CFolderWatcher&) = delete;

    // Watches the folder for the window, unless the folder is empty or a
    // watch already runs (whatever its folder).
    void Watch(LPCWSTR folder, HWND window);
    void Stop();
    bool IsWatching();

private:
    std::mutex lock;
    std::shared_ptr<CFolderWatch> running;
};
} // namespace glance
