#include "Products/Glance/FolderWatcher.h"

#include "Common/foundation/Semaphore.h"
#include "Common/foundation/ThreadLib.h"
#include "Platform/win32/ChangeNotify.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Message.h"

#include <atomic>
#include <sys/stat.h>

namespace
{
constexpr DWORD kStopWaitMs = 3000;
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                           FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

bool FolderExists(const std::u16string& folder)
{
    struct stat st;
    return ::stat(win32::Utf16ToUtf8(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

namespace glance
{
// One running watch, shared by the watcher and its thread.
class CFolderWatch
{
public:
    CFolderWatch(const std::u16string& folder, HWND window)
        : folder(folder), window(window), stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~CFolderWatch()
    {
        if (change != INVALID_HANDLE_VALUE && !closed)
            FindCloseChangeNotification(change);
        if (stopEvent)
            CloseHandle(stopEvent);
        ended.Close();
    }
    const std::u16string folder;
    const HWND window;
    HANDLE stopEvent;
    DWORD threadId = 0;
    // Made before the thread starts, so that no change after Watch returns is missed.
    HANDLE change = FindFirstChangeNotificationW(folder.c_str(), TRUE, kChanges);
    CSemaphore ended{0, 1};
    std::atomic<bool> done{false};
    bool closed = false; // the thread closed the change handle // the thread has ended (the folder went, or it was stopped)

    static unsigned Run(void* userData)
    {
        std::unique_ptr<std::shared_ptr<CFolderWatch>> holder(static_cast<std::shared_ptr<CFolderWatch>*>(userData));
        const std::shared_ptr<CFolderWatch> watch = *holder;
        HANDLE change = watch->change;
        if (change != INVALID_HANDLE_VALUE)
        {
            HANDLE both[2] = {change, watch->stopEvent};
            while (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0)
            {
                PostMessageW(watch->window, GLM_FOLDERCHANGED, 0, 0);
                if (!FolderExists(watch->folder) || !FindNextChangeNotification(change))
                    break;
            }
            FindCloseChangeNotification(change);
            watch->closed = true;
        }
        watch->done = true;
        watch->ended.Unlock();
        return 0;
    }
};

CFolderWatcher::CFolderWatcher() = default;

CFolderWatcher::~CFolderWatcher() { Stop(); }

bool CFolderWatcher::IsWatching()
{
    std::lock_guard guard(lock);
    return running && !running->done;
}

void CFolderWatcher::Watch(LPCWSTR folder, HWND window)
{
    if (!folder || !*folder)
        return;
    std::lock_guard guard(lock);
    if (running && !running->done)
        return; // one watch at a time
    running.reset();
    auto watch = std::make_shared<CFolderWatch>(folder, window);
    auto* holder = new std::shared_ptr<CFolderWatch>(watch);
    const DWORD id = ThreadLib::CreateThread(CFolderWatch::Run, holder);
    if (!id)
    {
        delete holder;
        return;
    }
    watch->threadId = id;
    running = watch;
    ThreadLib::SetThreadPriority(id, ThreadLib::PriorityNormal);
    ThreadLib::ResumeThread(id);
}

void CFolderWatcher::Stop()
{
    std::shared_ptr<CFolderWatch> watch;
    {
        std::lock_guard guard(lock);
        watch = std::move(running);
    }
    if (!watch)
        return;
    ThreadLib::SetThreadPriority(watch->threadId, ThreadLib::PriorityAboveNormal);
    SetEvent(watch->stopEvent);
    // A thread that does not end in time keeps its own record until it does.
    watch->ended.Lock(kStopWaitMs);
}
} // namespace glance
