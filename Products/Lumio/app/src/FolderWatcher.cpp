/*
 * Watches folders and posts a message to a window when one changes. Each watch has its own thread,
 * which waits on a stop event and a change handle. Thread and watcher share the watch object, so
 * its handles close only when the last of them lets go. A stopped watch moves from watches to
 * stopping, where StopAll can still wait for its thread. The mutex guards these lists, as threads
 * also come in through Forget.
 */
#include "Products/Lumio/app/FolderWatcher.h"

#include "Common/foundation/ThreadLib.h"
#include "Platform/win32/ChangeNotify.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Sync.h"
#include "Platform/windows/Message.h"

#include <algorithm>

namespace
{
// Names of files and folders, attributes, sizes and write times, of the folder alone.
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES |
                           FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;
constexpr BOOL kFolderAlone = FALSE;
} // namespace

// One running watch, shared by the watcher and its thread.
class CFolderWatch
{
public:
    // The change handle is opened here rather than in the thread, so Watch learns at once whether
    // the folder can be watched, and a change before the thread's first wait still counts.
    CFolderWatch(const std::u16string& path, HWND window, CFolderWatcher* owner)
        : path(path), window(window), owner(owner), stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          doneEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          change(FindFirstChangeNotificationW(path.c_str(), kFolderAlone, kChanges))
    {
    }
    ~CFolderWatch()
    {
        if (change != INVALID_HANDLE_VALUE)
            FindCloseChangeNotification(change);
        for (HANDLE event : {stopEvent, doneEvent})
            if (event)
                CloseHandle(event);
    }
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;

    bool IsUsable() const { return stopEvent && doneEvent && change != INVALID_HANDLE_VALUE; }

    static unsigned Run(void* userData)
    {
        // Takes over the heap-made pointer from Watch and frees it on return. The copy below keeps
        // the watch alive even after Forget has dropped it from the map.
        std::unique_ptr<std::shared_ptr<CFolderWatch>> holder(static_cast<std::shared_ptr<CFolderWatch>*>(userData));
        const std::shared_ptr<CFolderWatch> watch = *holder;
        // The stop event first: once it is set, a change that comes with it
        // is never reported.
        const HANDLE both[2] = {watch->stopEvent, watch->change};
        // Only the change handle, index 1, keeps the loop going; the stop event, index 0, and a
        // failed wait both end it.
        while (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        {
            // After a failed post the record stays with the unique_ptr, which frees it. The 1 is
            // its delay, which makes a browser wait and handle a burst once.
            auto report = std::make_unique<CFolderChange>(CFolderChange{watch->path, 1});
            if (PostMessageW(watch->window, WM_LUMIO_FOLDERCHANGED, 0, reinterpret_cast<LPARAM>(report.get())))
                report.release(); // the window's now
            // Checked after the post, so the window also hears of the folder's own removal.
            if (GetFileAttributesW(watch->path.c_str()) == INVALID_FILE_ATTRIBUTES)
            {
                watch->owner->Forget(watch->path, watch.get());
                break;
            }
            if (!FindNextChangeNotification(watch->change))
                break;
        }
        SetEvent(watch->doneEvent);
        return 0;
    }

    const std::u16string path;
    const HWND window;
    CFolderWatcher* const owner;
    const HANDLE stopEvent; // manual reset
    const HANDLE doneEvent; // manual reset, set as the thread ends
    const HANDLE change;
    DWORD threadId = 0;
};

void CFolderWatcher::Watch(const std::vector<std::u16string>& paths, HWND window, BOOL resume)
{
    std::lock_guard<std::mutex> hold(lock);
    for (const std::u16string& path : paths)
    {
        if (path.empty())
            continue;
        // A resuming call starts a paused folder again unless its state became kNoResume. Example:
        // a pause sets kResume, a plain Watch then starts the folder and sets kNoResume, and the
        // later resume only erases the entry instead of starting a second watch.
        if (const auto found = paused.find(path); found != paused.end())
        {
            if (resume)
            {
                const int state = found->second;
                paused.erase(found);
                if (state == kNoResume)
                    continue;
            }
            else
                found->second = kNoResume;
        }
        auto watch = std::make_shared<CFolderWatch>(path, window, this);
        if (!watch->IsUsable())
            continue; // no such folder, or none the system can watch
        auto* holder = new std::shared_ptr<CFolderWatch>(watch);
        const DWORD id = ThreadLib::CreateThread(CFolderWatch::Run, holder);
        // A failure here or above leaves an earlier watch of the same folder running, as it is
        // replaced only further down.
        if (!id)
        {
            delete holder;
            continue;
        }
        watch->threadId = id;
        // A second watch of the same folder replaces the first, which stops.
        if (const auto earlier = watches.find(path); earlier != watches.end())
            StopLocked(earlier->second);
        watches[path] = watch;
        ThreadLib::SetThreadPriority(id, ThreadLib::PriorityBelowNormal);
        ThreadLib::ResumeThread(id);
    }
}

int CFolderWatcher::Unwatch(const std::vector<std::u16string>& paths, BOOL pause)
{
    int result = 0;
    std::lock_guard<std::mutex> hold(lock);
    for (const std::u16string& path : paths)
    {
        bool stopped = false;
        if (const auto found = watches.find(path); found != watches.end())
        {
            StopLocked(found->second);
            watches.erase(found);
            stopped = true;
        }
        // Only a folder that had a watch is marked for resuming, and only that makes the result 1.
        // Without pause, a pending resume is cancelled.
        if (pause && stopped)
        {
            result = 1;
            paused[path] = kResume;
        }
        else if (!pause)
            if (const auto found = paused.find(path); found != paused.end() && found->second == kResume)
                found->second = kNoResume;
    }
    return result;
}

// The caller holds lock. This signals the thread but does not wait for it, because the thread may
// itself be waiting for lock in Forget.
void CFolderWatcher::StopLocked(const std::shared_ptr<CFolderWatch>& watch)
{
    ThreadLib::SetThreadPriority(watch->threadId, ThreadLib::PriorityAboveNormal);
    SetEvent(watch->stopEvent);
    // The ones whose threads have ended are let go.
    stopping.erase(std::remove_if(stopping.begin(), stopping.end(),
                                  [](const std::shared_ptr<CFolderWatch>& w) {
                                      return WaitForSingleObject(w->doneEvent, 0) == WAIT_OBJECT_0;
                                  }),
                   stopping.end());
    stopping.push_back(watch);
}

void CFolderWatcher::StopAll()
{
    std::vector<std::shared_ptr<CFolderWatch>> ending;
    {
        std::lock_guard<std::mutex> hold(lock);
        for (auto& [path, watch] : watches)
            StopLocked(watch);
        watches.clear();
        paused.clear();
        ending.swap(stopping);
    }
    // Without the lock: a thread whose folder went takes it to forget itself.
    for (const auto& watch : ending)
        WaitForSingleObject(watch->doneEvent, INFINITE);
}

bool CFolderWatcher::IsWatching(const std::u16string& path)
{
    std::lock_guard<std::mutex> hold(lock);
    return watches.count(path) != 0;
}

// Called on the watch's own thread. Comparing the pointers keeps an old thread from removing a
// newer watch that Watch has put under the same path.
void CFolderWatcher::Forget(const std::u16string& path, const CFolderWatch* watch)
{
    std::lock_guard<std::mutex> hold(lock);
    if (const auto found = watches.find(path); found != watches.end() && found->second.get() == watch)
        watches.erase(found);
}
