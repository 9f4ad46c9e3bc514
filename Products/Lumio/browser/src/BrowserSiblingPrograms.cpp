/*
 * Answers three frame commands by handing the work to code outside the browser: a desktop slide
 * show program, a device watcher program and a video disc wizard in a library loaded on demand.
 * OnCmdMsg picks the command and passes other ids to the next handler. The slide show takes the
 * most steps: its window is found or its program started, the folder is written to a registry key
 * of the current user, and a window message then announces it, so the key must be filled before
 * the message goes. StartSyncTool starts a further program and is called directly, not through a
 * command.
 */
#include "Products/Lumio/browser/BrowserSiblingPrograms.h"
#include "CommandAnswer.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderFactory.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace sibling_programs
{
// std::to_string gives narrow characters; digits and the minus sign are ASCII, so widening them
// one by one is exact, as in -1 giving u"-1".
std::u16string SiblingNumber(long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Waits (without a message loop: the other program runs on its own) until
// `find` gives a window or the wait is over.
HWND WaitForWindow(const std::function<HWND()>& find, DWORD limitMs)
{
    constexpr auto kStep = std::chrono::milliseconds(25);
    // The steady clock keeps the wait at its length when the system time is changed meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;)
    {
        // The look comes before the time check, so `find` runs at least once even with a limit of
        // 0, and once more after the last sleep. The wait can therefore run over by about one
        // step.
        if (HWND found = find())
            return found;
        if (std::chrono::steady_clock::now() >= end)
            return nullptr;
        std::this_thread::sleep_for(kStep);
    }
}

// The process's video-disc wizard is idle (1) or running (0).
std::atomic<int> videoCdIdle{1};

// The wizard library's file list: pairs of texts, a null pair last.
struct VideoCdItem
{
    const char16_t* path;
    const char16_t* name;
};
using RunVideoCdWizardProc = int (*)(HWND owner, const VideoCdItem* items);

// Enable and run a frame command handled here.
BOOL AnswerSiblingCommand(int code, void* extra, void* handlerInfo, bool enabled, const std::function<void()>& run)
{
    return browser::AnswerCommand(code, extra, handlerInfo, enabled, run);
}
} // namespace sibling_programs

using namespace sibling_programs;

namespace siblings
{
// Builds a path in the folder of the running executable, so the sibling is found whatever the
// current directory is.
std::u16string BesideThisProgram(const std::u16string& name)
{
    WCHAR self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::u16string path = self;
    // The slash itself is kept: "/apps/lumio/browser" and the name "tool" give "/apps/lumio/tool".
    // Without a slash the name comes back alone.
    const size_t slash = path.find_last_of(u'/');
    return (slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1)) + name;
}

// The result is StartProgram's own; 0 means started, as StartDesktopSlideShow also reads it.
int StartSyncTool(const std::u16string& setName)
{
    // Two arguments whatever the name holds: blanks and quotes stay in it.
    const std::vector<std::string> argv = {win32::Utf16ToUtf8(BesideThisProgram(kSyncProgram)), kSyncGuardToken,
                                           win32::Utf16ToUtf8(setName) + ".ini"};
    const int started = win32::StartProgram(argv, "");
    NoteFrameJournal(u"browser sync tool " + SiblingNumber(started));
    return started;
}
} // namespace siblings

// The frame is dereferenced at once and so must be given. The next handler may be null, since
// OnCmdMsg tests it before passing a command on.
CBrowserSiblingPrograms::CBrowserSiblingPrograms(const BrowserSiblingProgramsOptions& options)
    : frame(*options.frame), next(options.next)
{
}

BOOL CBrowserSiblingPrograms::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    switch (id)
    {
    case kDesktopSlideShow:
        // The folder check asks the data manager, so it is made only when the command's state is
        // wanted. For other codes true is passed; StartDesktopSlideShow copes with having no
        // folder by handing over an empty text.
        return AnswerSiblingCommand(code, extra, handlerInfo, code == static_cast<int>(CN_UPDATE_COMMAND_UI) ? CanShowDesktopSlideShow() : true,
                      [this] { StartDesktopSlideShow(); });
    // This command and the wizard stay enabled. Whether their feature is available is looked up
    // when they run, and without it they return 0 and do nothing.
    case kDeviceWatcher: return AnswerSiblingCommand(code, extra, handlerInfo, true, [this] { StartDeviceWatcher(); });
    case kVideoCdWizard: return AnswerSiblingCommand(code, extra, handlerInfo, true, [this] { RunVideoCdWizard(); });
    default: return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    }
}

std::u16string CBrowserSiblingPrograms::ShownFolder()
{
    // The view filter's folders (a search's or a category's results have none).
    const std::vector<std::u16string> folders = frame.GetShownFolders();
    // Several folders shown at once give an empty text just as none does, so callers need only
    // test for empty.
    return folders.size() == 1 ? folders.front() : std::u16string();
}

// Finds the entry of the single shown folder, then rules out the kinds that don't stand for an
// ordinary folder. No folder, no data manager or no entry also means no.
bool CBrowserSiblingPrograms::CanShowDesktopSlideShow()
{
    const std::u16string path = ShownFolder();
    if (path.empty())
        return false;
    // The folder's entry: the one the list shows, else the data manager's.
    IBrowserFolderView* view = frame.GetFolderView();
    DirEntryRefCountPtr folder = view ? view->GetShownFolder() : DirEntryRefCountPtr();
    CDataManager* data = frame.GetDatabase();
    if (!data && !folder.IsNull())
        data = folder->GetDataManager();
    // The view's entry counts only while its path is the shown folder's path. If the two differ,
    // or the view gave none, the entry is looked up by path, so the tests below never judge
    // another folder.
    if (data && (folder.IsNull() || path != std::u16string(folder->GetPath(/*followShortcut=*/FALSE).GetText())))
        folder = data->GetDirEntry(path.c_str());
    if (folder.IsNull() || !data)
        return false;
    for (int root : {CFolderFactory::RootOfAll, CFolderFactory::OnlineRoot, CFolderFactory::OfflineMedia,
                     CFolderFactory::PrivateFolders})
    {
        // A root the data manager doesn't have is skipped. The comparison is by object, not by
        // path.
        const DirEntryRefCountPtr special = data->GetFixedRoot(root);
        if (!special.IsNull() && special.Get() == folder.Get())
            return false;
    }
    constexpr int kPrivateFolderKind = 8;
    return !folder->IsArchiveFolder(/*followShortcut=*/FALSE) && !folder->IsShelfDiscFolder(/*followShortcut=*/FALSE) &&
           folder->GetKind() != kPrivateFolderKind && !folder->IsLibrariesEntry() && !folder->IsLibrary();
}

// Returns 0 when the program doesn't start, its window doesn't come in time or the key can't be
// opened. Otherwise it returns 1, which doesn't depend on the answers to the messages.
int CBrowserSiblingPrograms::StartDesktopSlideShow()
{
    using namespace siblings;
    // The same text serves as window class and as title, and both must match.
    HWND running = ::FindWindowW(kSlideShowWindow, kSlideShowWindow);
    bool startedNow = false;
    if (!running)
    {
        // The real folder isn't an argument. It follows through the registry, so a new program and
        // a running one get it the same way.
        const std::vector<std::string> argv = {win32::Utf16ToUtf8(BesideThisProgram(kSlideShowProgram)),
                                               win32::Utf16ToUtf8(kNoDefaultFolder)};
        if (win32::StartProgram(argv, "") != 0)
        {
            NoteFrameJournal(u"browser desktop slide show not started");
            return 0;
        }
        // StartProgram's success only says that the process was launched; its window comes later
        // and has to be waited for.
        running = WaitForWindow([] { return ::FindWindowW(kSlideShowWindow, kSlideShowWindow); }, kProgramWaitMs);
        if (!running)
        {
            NoteFrameJournal(u"browser desktop slide show not found");
            return 0;
        }
        startedNow = true;
    }
    // The folder goes in the hand-over key (empty when the browser shows none).
    HKEY exchange = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kExchangeKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &exchange,
                        nullptr) != ERROR_SUCCESS)
        return 0;
    const std::u16string folder = ShownFolder();
    // The size is in bytes and counts the closing null: a folder text of 4 characters is written
    // as (4 + 1) * 2 = 10 bytes. An empty folder still writes its null, which replaces the folder
    // of an earlier hand-over.
    RegSetValueExW(exchange, kExchangeFolder, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t)));
    if (startedNow)
    {
        // Its first frame waits for the folder.
        std::u16string title = LoadAppString(kTextSlideShowTitle).GetString();
        if (title.empty())
            title = u"Lumio Vitrine";
        // FindWindowW wants the whole title, so the frame's number has to be part of it: a title
        // "Show" is looked for as "Show 1".
        title += u" 1";
        if (HWND first = WaitForWindow([&] { return ::FindWindowW(kFirstFrameClass, title.c_str()); },
                                       kProgramWaitMs))
        {
            ::SendMessageTimeoutW(first, kSlideShowMessage, kSlideShowHandOver, 0, SMTO_ABORTIFHUNG, kProgramWaitMs,
                                  nullptr);
            ::SetForegroundWindow(first);
        }
    }
    else
    {
        // The running one opens a frame for the folder and names it in
        // "HWND" before its answer comes back.
        ::SendMessageTimeoutW(running, kSlideShowMessage, kSlideShowHandOver, 0, SMTO_ABORTIFHUNG, kProgramWaitMs,
                              nullptr);
        // The handle is stored as a 32-bit number, which is enough because window handles have 32
        // significant bits. It is widened through UINT_PTR before the cast to a pointer type.
        DWORD window = 0, size = sizeof window, type = 0;
        if (RegQueryValueExW(exchange, kExchangeWindow, nullptr, &type, reinterpret_cast<BYTE*>(&window), &size) ==
                ERROR_SUCCESS &&
            window != 0)
            ::SetForegroundWindow(reinterpret_cast<HWND>(static_cast<UINT_PTR>(window)));
        // Removed after use, so that a later hand-over can't bring forward a window named by this
        // one.
        RegDeleteValueW(exchange, kExchangeWindow);
    }
    RegCloseKey(exchange);
    NoteFrameJournal(std::u16string(u"browser desktop slide show ") + (startedNow ? u"started" : u"running") + u" " +
                     folder);
    return 1;
}

int CBrowserSiblingPrograms::StartDeviceWatcher()
{
    if (!IsFeatureAvailable(siblings::kDeviceWatcherFeature))
        return 0;
    // ShellExecuteW's result isn't a real handle: above 32 it means success, otherwise it is an
    // error code. That is why it can be narrowed to int and returned as it is.
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(frame.GetSafeHwnd(), u"open",
                                                                   siblings::kDeviceWatcherProgram, nullptr, nullptr,
                                                                   SW_SHOWNORMAL));
    NoteFrameJournal(u"browser device watcher " + SiblingNumber(static_cast<long>(result)));
    return static_cast<int>(result);
}

// Returns 1 when the wizard was called, 0 when its feature, library or entry point isn't there,
// and -1 when it is already running.
int CBrowserSiblingPrograms::RunVideoCdWizard()
{
    if (!IsFeatureAvailable(siblings::kVideoCdFeature))
        return 0;
    int idle = 1;
    // Test and change are one atomic step, so of two overlapping calls just one goes on. The one
    // that finds 0 tells the user and leaves the flag to the call that set it.
    if (!videoCdIdle.compare_exchange_strong(idle, 0))
    {
        ::MessageBoxW(frame.GetSafeHwnd(), LoadAppString(siblings::kTextWizardRunning).GetString(), u"",
                      MB_OK | MB_ICONINFORMATION);
        return -1;
    }
    int ran = 0;
    const std::string library = win32::Utf16ToUtf8(siblings::BesideThisProgram(siblings::kVideoCdLibrary));
    if (void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        // A library without the entry point leaves `ran` at 0 and is still closed below.
        if (auto run = reinterpret_cast<RunVideoCdWizardProc>(::dlsym(handle, siblings::kVideoCdEntry)))
        {
            const CDirRefTable entries = frame.ActiveListSelection();
            // The wizard gets bare pointers, so these strings own the text for it. They are all
            // gathered before the first pointer is taken, because a growing vector could move
            // them.
            std::vector<std::u16string> paths;
            for (int i = 0; i < entries.GetCount(); ++i)
                paths.push_back(entries.GetAt(i)->GetPath(/*followShortcut=*/FALSE).GetText()
                                    ? std::u16string(entries.GetAt(i)->GetPath(FALSE).GetText())
                                    : std::u16string());
            std::vector<VideoCdItem> items;
            for (const std::u16string& path : paths)
                items.push_back({path.empty() ? nullptr : path.c_str(), nullptr});
            // The wizard gets no count and needs this end mark: two selected files make three
            // items.
            items.push_back({nullptr, nullptr});
            // The wizard's own result is not used; `ran` says only that it was called.
            run(frame.GetSafeHwnd(), items.data());
            ran = 1;
        }
        ::dlclose(handle);
    }
    // There is no return between the successful swap and this line, so a library that fails to
    // load also frees the flag. Otherwise the wizard would count as running until the process
    // ends.
    videoCdIdle.store(1);
    NoteFrameJournal(u"browser video disc wizard " + SiblingNumber(ran));
    return ran;
}
