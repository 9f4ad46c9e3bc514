// ViewerFolderSync: the viewer following a folder. It asks for the folder
// (dialog 173: a history of folders, "HistSyncFolders", and three options),
// lists the folder's pictures at once and again after each burst of
// changes there, and hands every listing to the viewer's window with a sent
// message (kSyncMessage, lParam a CDirRefTable valid during the call).
//
//     ViewerFolderSync sync;
//     sync.window = viewerWindow; sync.folder = shownFolder; ...
//     if (sync.RunDialog() && sync.Start(dataManager)) ... // lists arrive
//     sync.Stop();
//
// Threads: the user-interface thread runs the dialog, Start and Stop; one
// watcher thread waits on the folder's change notification and the stop
// event, with its own copy of the folder, window and message. It looks at
// the stop event before each send, and Stop handles the messages sent to
// its thread while it waits, so a stop during a change returns at once. A
// watcher that still has not ended after kStopWaitMs (a listing of a slow
// folder) is waited for by the destructor: it never outlives its
// controller.
#pragma once

#include "Platform/win32/Types.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDataManager;
class CDirRefTable;
namespace win32
{
class WriteWatch;
}

class ViewerFolderSync
{
public:
    // The listing's message to the viewer (wParam 0, lParam the table).
    static constexpr UINT kSyncMessage = 0x401;
    static constexpr UINT IDD = 173;
    enum : UINT
    {
        kFolderBox = 3451,  // the history's combo box
        kShowNew = 3452,    // show what arrives at once
        kIgnoreOpen = 3454, // leave out files another program still writes
        kSort = 3467,       // sort the list after new files joined it
        kBrowse = 3191,
    };
    // "The folder does not exist.", its caption, the folder browser's title.
    static constexpr UINT kTextNoFolder = 646, kCaptionNoFolder = 647, kTextBrowseTitle = 648;
    static constexpr DWORD kHelpTopic = 11400;
    // The history value under the product key, and the most it holds.
    static constexpr const WCHAR* kHistoryValue = u"HistSyncFolders";
    static constexpr size_t kHistoryBytes = 1024;
    static constexpr DWORD kStopWaitMs = 3000;
    static constexpr size_t kMostFolderChars = 259; // 260 with its end

    ViewerFolderSync();
    ~ViewerFolderSync();
    ViewerFolderSync(const ViewerFolderSync&) = delete;
    ViewerFolderSync& operator=(const ViewerFolderSync&) = delete;

    // The modal dialog 173 over `window`; true when the user confirmed (the
    // folder exists then; it, the options and the history are stored).
    bool RunDialog();
    // Lists the folder once (false when that fails), then watches it.
    bool Start(CDataManager* dataManager);
    // Ends the watch; 1.
    int Stop();
    bool IsRunning() const { return watcher != nullptr; }

    // The history's lines, newest first, and the history with `folder` put
    // first (no line twice, at most kHistoryBytes as stored).
    static std::vector<std::u16string> ReadHistory(const std::u16string& productKey);
    static void StoreHistory(const std::u16string& productKey, const std::u16string& folder);

    // Whether a new file of the watched folder is still open in another
    // program (the watch's writers tell for other owners' files).
    bool IsOpenElsewhere(const std::u16string& path) const;

    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    UINT message = kSyncMessage;
    std::u16string folder;
    int showNewImmediately = 1;
    int ignoreOpen = 1;
    int sort = 0;
    std::u16string productKey; // where the history lives
    std::u16string helpFile;

    // Tests: run on the watcher thread before each send of a listing, and
    // when the watcher ends.
    std::function<void()> beforeSendHook;
    std::function<void()> watcherEndedHook;

private:
    struct Watch;
    static DWORD WatcherProc(LPVOID parameter);
    static INT_PTR DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
    // A listing of the folder sent to the window; false when it failed.
    static bool Scan(const Watch& watch);
    // The watcher's end, delivering what it sends meanwhile; true when it ended in time.
    bool WaitForWatcher(HANDLE thread, DWORD limit);

    HANDLE watcher = nullptr;
    HANDLE stopEvent = nullptr;
    CDataManager* dataManager = nullptr;
    std::shared_ptr<win32::WriteWatch> writers;
    // Watchers that outlived kStopWaitMs with their stop events, waited for at the end.
    std::vector<std::pair<HANDLE, HANDLE>> late;
};
