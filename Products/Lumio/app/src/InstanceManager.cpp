/*
 * Lets one copy of the program run and passes the command lines of later copies to it. A named
 * mutex tells who is first; a later copy takes a semaphore token, writes its request as a value
 * under a registry key and is done. In the first copy a watcher reads and deletes the values,
 * gives the token back, and queues the requests until ReleaseQueue names the main window, after
 * which they are posted there. ExecuteRequest parses the bracketed text and runs it. Initialize
 * comes first, then ReleaseQueue, and Shutdown stops the watcher before closing the shared
 * handles.
 */
#include "Products/Lumio/app/InstanceManager.h"

#include "Common/foundation/PathUtil.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/Table.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/CommandLineRouter.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/ViewerOptions.h"

#include <vector>

namespace
{
constexpr DWORD kSemaphoreAllAccess = 0x1F0003;  // SEMAPHORE_ALL_ACCESS
constexpr DWORD kTokenLookMs = 20;               // a first copy still making the token
constexpr DWORD kWatcherReadyMs = 5000;          // the watcher's first look at the key
constexpr int32_t kStartupAddsToList = 2;        // "ViewerStartupMode": open requests add

// The watcher of the request key: tells when it has first looked at the key,
// so that no request written afterwards can slip by unseen, and takes the
// requests again each time its watch is back in place. The watch is renewed
// only after a call returns, and the call gives the next writer its turn: a
// request written in between raised no change of its own and would wait,
// unseen, for the next one.
class RequestKeyWatcher : public RegKeyMonitor
{
public:
    RequestKeyWatcher(Callback takeRequests, DWORD_PTR owner)
        : looked(CreateEventW(nullptr, TRUE, FALSE, nullptr)), takeRequests(takeRequests), owner(owner)
    {
    }
    ~RequestKeyWatcher() override
    {
        // Stopped here and not left to the base class, because OnKeyLooked uses this class's
        // members and the event closed below.
        Stop();
        if (looked)
            CloseHandle(looked);
    }
    // Manual-reset: once the first look has happened it stays set.
    HANDLE looked;

protected:
    void OnKeyLooked(bool watched) override
    {
        if (watched && takeRequests)
            takeRequests(owner);
        // Set even when the watch failed, so Initialize does not sit out its whole wait. Coming
        // after takeRequests, it also means the first sweep is done.
        SetEvent(looked);
    }

private:
    Callback takeRequests;
    DWORD_PTR owner;
};

// The value's text; empty when it is not a string.
std::u16string ReadText(HKEY key, const WCHAR* name)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
        return {};
    // One zeroed character more than the data needs, since registry text may lack its terminator:
    // 10 bytes give 6 characters, the last one zero. The result ends at the first zero.
    std::vector<WCHAR> data(size / sizeof(WCHAR) + 1, 0);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return {};
    return std::u16string(data.data());
}
} // namespace

CInstanceManager::~CInstanceManager() { Shutdown(); }

void CInstanceManager::Initialize(const std::u16string& productKey, const std::u16string& commandLine)
{
    requestKeyPath = productKey + u"\\XCH";
    instanceMutex = CreateMutexW(nullptr, FALSE, LUMIO_INSTANCE_MUTEX);
    // GetLastError must directly follow CreateMutexW. If the mutex cannot be made at all, this
    // copy counts as the first and starts normally.
    firstInstance = !(instanceMutex && GetLastError() == ERROR_ALREADY_EXISTS);
    if (!firstInstance)
    {
        HandOver(commandLine);
        return;
    }
    readyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Starts at 0, so a later copy can already find the token but has to wait to write. Otherwise
    // its request could be deleted with the old key below.
    writeToken = CreateSemaphoreW(nullptr, 0, 1, LUMIO_ALLOW_WRITE_SEMAPHORE);
    // Requests an earlier run left behind go unread.
    DeleteRegistryTree(HKEY_CURRENT_USER, requestKeyPath.c_str());
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, requestKeyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) == ERROR_SUCCESS)
            RegCloseKey(key);
    }
    auto* keyWatcher = new RequestKeyWatcher(OnRequestKeyChanged, reinterpret_cast<DWORD_PTR>(this));
    watcherObject.reset(keyWatcher);
    if (keyWatcher->Start(HKEY_CURRENT_USER, requestKeyPath.c_str(), OnRequestKeyChanged,
                          reinterpret_cast<DWORD_PTR>(this)))
    {
        watching = true;
        // The wait is bounded, so a slow watcher delays the start by at most 5 seconds.
        WaitForSingleObject(keyWatcher->looked, kWatcherReadyMs);
    }
    // One later start may write from now on.
    if (writeToken)
        ReleaseSemaphore(writeToken, 1, nullptr);
}

// Looking for the token and waiting for it share one time limit, kWriteWaitMs. When it runs out,
// the request is dropped and nothing is written.
void CInstanceManager::HandOver(const std::u16string& commandLine)
{
    // The first copy may still be making the token: look for it until the wait is over.
    const DWORD started = GetTickCount();
    HANDLE token = nullptr;
    for (;;)
    {
        token = OpenSemaphoreW(kSemaphoreAllAccess, FALSE, LUMIO_ALLOW_WRITE_SEMAPHORE);
        // Unsigned subtraction gives the right span even when the tick counter wraps: from
        // 0xFFFFFFF0 to 0x10 is 32 ms.
        if (token || GetTickCount() - started >= kWriteWaitMs)
            break;
        Sleep(kTokenLookMs);
    }
    if (!token)
        return;
    const DWORD spent = GetTickCount() - started;
    const DWORD left = spent >= kWriteWaitMs ? 0 : kWriteWaitMs - spent;
    if (WaitForSingleObject(token, left) != WAIT_OBJECT_0)
    {
        CloseHandle(token);
        return;
    }
    WCHAR name[16];
    // The tick count serves as the value's name. As an int it takes at most 11 characters, sign
    // included, which fits in 16 with the terminator.
    swprintf_s(name, 16, u"%d", static_cast<int>(GetTickCount()));
    const std::u16string text = u"[cmd-line(" + commandLine + u")]";
    bool written = false;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, requestKeyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS)
    {
        // The size is in bytes and includes the terminating zero.
        written = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    // The first copy gives the token back once it took the value; with no
    // value written that falls to the writer.
    if (!written)
        ReleaseSemaphore(token, 1, nullptr);
    CloseHandle(token);
}

void CInstanceManager::OnRequestKeyChanged(DWORD_PTR self) { reinterpret_cast<CInstanceManager*>(self)->TakeRequests(); }

// Reads, deletes and passes on the values found under the key. Called from the watcher, so it
// shares the queue and the window with ReleaseQueue through queueLock.
void CInstanceManager::TakeRequests()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, requestKeyPath.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    // Names are collected before anything is deleted, because deleting a value during the
    // enumeration would shift the indexes and skip others.
    std::vector<std::u16string> names;
    for (DWORD index = 0;; ++index)
    {
        WCHAR name[256];
        DWORD length = 256;
        const LSTATUS rc = RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc == ERROR_SUCCESS)
            names.emplace_back(name, length);
    }
    for (const std::u16string& name : names)
    {
        std::u16string text = ReadText(key, name.c_str());
        RegDeleteValueW(key, name.c_str());
        {
            // The test of ready and the push happen under one lock, so a request cannot land in
            // the queue after ReleaseQueue has emptied it.
            std::lock_guard<std::mutex> hold(queueLock);
            if (!ready)
                queue.push_back(std::move(text));
            else if (HWND window = mainWindow.load())
            {
                // The copy travels with the message and belongs to the receiver; it is freed here
                // only if posting fails.
                WCHAR* copy = DupStringW(text.c_str());
                if (!PostMessageW(window, WM_LUMIO_INSTANCEREQUEST, reinterpret_cast<WPARAM>(copy), 0))
                    delete[] copy;
            }
        }
        // The next writer may go ahead; a token already given back stays one.
        if (writeToken)
            ReleaseSemaphore(writeToken, 1, nullptr);
    }
    RegCloseKey(key);
}

void CInstanceManager::ReleaseQueue(HWND window)
{
    std::deque<std::u16string> waiting;
    {
        std::lock_guard<std::mutex> hold(queueLock);
        mainWindow = window;
        ready = true;
        if (readyEvent)
            SetEvent(readyEvent);
        // Taken out under the lock but run outside it: a request may show a message box or open a
        // viewer, and the watcher must be able to deliver new ones meanwhile.
        waiting.swap(queue);
    }
    for (const std::u16string& request : waiting)
        ExecuteRequest(request);
}

std::size_t CInstanceManager::QueuedCount()
{
    std::lock_guard<std::mutex> hold(queueLock);
    return queue.size();
}

// Returns 1 when the request was run and 0 when it was refused, malformed or unknown. In
// [open-add("/a.jpg")] the bracket is at 0 and the parenthesis at 9, so the name is open-add and
// the argument is the quoted path.
int CInstanceManager::ExecuteRequest(const std::u16string& request)
{
    // The request is dropped after the message, not kept for later.
    if (busy)
    {
        CLumioApp* app = GetLumioApp();
        MessageBoxW(app ? app->GetTrayWindow() : nullptr, LoadAppString(kTextBusy).GetString(), LUMIO_PRODUCT_NAME,
                    MB_OK);
        return 0;
    }
    const std::size_t open = request.find(u'[');
    const std::size_t paren = request.find(u'(');
    if (open == std::u16string::npos || paren == std::u16string::npos || open > paren)
        return 0;
    const std::u16string name = request.substr(open + 1, paren - open - 1);
    if (name.size() > kMostNameChars)
        return 0;
    // The last closing parenthesis counts, so a path such as "/a (1).jpg" keeps its own.
    const std::size_t close = request.rfind(u')');
    if (close == std::u16string::npos || close < paren)
        return 0;
    const std::u16string argument = request.substr(paren + 1, close - paren - 1);
    if (_wcsicmp(name.c_str(), u"cmd-line") == 0)
    {
        CCommandLineRouter router;
        router.Run(argument);
        return 1;
    }
    if (_wcsicmp(name.c_str(), u"edit") == 0)
        return 0;
    // A prefix test, as options follow the word: open-add-viewall is an open request too. Unlike
    // the comparisons above, it is case-sensitive.
    if (name.compare(0, 4, u"open") == 0)
        return RunOpenRequest(name, argument);
    return 0;
}

int CInstanceManager::RunOpenRequest(const std::u16string& name, const std::u16string& argument)
{
    StringTable paths;
    paths.SetOwnsItems(1);
    // Takes the text between pairs of quotes: "/a.jpg" "" "/b.jpg" gives two paths, the empty pair
    // being skipped. An unclosed quote ends the scan.
    for (std::size_t at = argument.find(u'"'); at != std::u16string::npos;)
    {
        const std::size_t end = argument.find(u'"', at + 1);
        if (end == std::u16string::npos)
            break;
        if (end > at + 1)
            paths.Add(DupStringW(argument.substr(at + 1, end - at - 1).c_str()));
        at = argument.find(u'"', end + 1);
    }
    if (paths.GetCount() == 0)
        return 0;
    CLumioApp* app = GetLumioApp();
    Viewer* viewer = app ? app->OpenViewer(FALSE) : nullptr;
    if (!viewer)
        return 0;
    bool add = false, viewAll = false;
    if (COptions* options = viewer->GetOptions())
    {
        auto viewerOptions = options->GetViewerOptions();
        // Held for this block, not while SendMessageW runs the viewer's handler.
        auto locked = viewerOptions.Lock();
        add = locked->startupMode == kStartupAddsToList;
        viewAll = locked->viewAll != 0;
    }
    // The request's switches override the viewer's options. "-add" does not occur inside "-noadd",
    // nor "-viewall" inside "-noviewall"; if both forms are given, the later test makes the "no"
    // form win.
    if (name.find(u"-add") != std::u16string::npos)
        add = true;
    if (name.find(u"-noadd") != std::u16string::npos)
        add = false;
    if (name.find(u"-viewall") != std::u16string::npos)
        viewAll = true;
    if (name.find(u"-noviewall") != std::u16string::npos)
        viewAll = false;
    OpenFilesRequest record;
    record.paths = &paths;
    record.mode = add ? kOpenAppend : kOpenReplace;
    record.flags = kOpenFromRequest | (viewAll ? kOpenViewAll : 0);
    // Sent, not posted: record and paths live on this stack frame, so the handler has to finish
    // before the return.
    SendMessageW(viewer->GetSafeHwnd(), WM_LUMIO_OPENFILES, 0, reinterpret_cast<LPARAM>(&record));
    SetForegroundWindow(viewer->GetSafeHwnd());
    return 1;
}

// Also run by the destructor. Handles are set to null as they are closed, so a second call does
// not close them again.
void CInstanceManager::Shutdown()
{
    if (watching)
    {
        // Comes before the handles are closed, because TakeRequests releases writeToken from the
        // watcher.
        watcherObject->Stop();
        watching = false;
    }
    watcherObject.reset();
    for (HANDLE* handle : {&instanceMutex, &writeToken, &readyEvent})
        if (*handle)
        {
            CloseHandle(*handle);
            *handle = nullptr;
        }
    // A program that never got its main window does not run what it queued.
    std::lock_guard<std::mutex> hold(queueLock);
    queue.clear();
    mainWindow = nullptr;
}
