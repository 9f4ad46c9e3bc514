// The viewer's folder synchronisation: its dialog, the history, the
// listing and the watcher thread.
#include "Products/Lumio/viewer/ViewerFolderSync.h"

#include "Common/foundation/HelpBridge.h"
#include "Common/foundation/TemplateDialogs.h"
#include "Common/foundation/WindowRoutines.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/ScanControl.h"
#include "Platform/win32/ChangeNotify.h"
#include "Platform/win32/FileLease.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/MessageWait.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"

// What the watcher thread works with: its own copies, never the controller's fields.
struct ViewerFolderSync::Watch
{
    std::u16string folder;
    HWND window = nullptr;
    UINT message = kSyncMessage;
    CDataManager* dataManager = nullptr;
    HANDLE change = INVALID_HANDLE_VALUE; // the folder's notification, made before the first listing
    HANDLE stopEvent = nullptr; // this watch's own, manual-reset; closed by the controller after the thread ended
    std::function<void()> beforeSend;
    std::function<void()> ended;
};

namespace
{
// The changes a listing follows: names, attributes, sizes and write times of
// the folder alone, and a write ending: a file another program wrote and held
// open when it was last listed joins once it is closed.
constexpr DWORD kWatchedChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES |
                                  FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                  FILE_NOTIFY_CHANGE_CLOSE_WRITE;

bool IsStopped(HANDLE stop) { return WaitForSingleObject(stop, 0) == WAIT_OBJECT_0; }

bool FolderExists(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The combo box's text as the dialog takes it: the selected line when a line
// past the first is selected, else the edit field's text.
std::u16string ChosenFolder(HWND dialog)
{
    HWND box = GetDlgItem(dialog, ViewerFolderSync::kFolderBox);
    const LRESULT selected = SendMessageW(box, CB_GETCURSEL, 0, 0);
    WCHAR text[MAX_PATH + 1] = {};
    if (selected > 0)
        SendMessageW(box, CB_GETLBTEXT, WPARAM(selected), reinterpret_cast<LPARAM>(text));
    else
        GetWindowTextW(box, text, MAX_PATH);
    return text;
}

// Selects the line that is exactly the folder (letter case counts), else puts it into the edit field.
void ShowFolder(HWND dialog, const std::u16string& folder)
{
    HWND box = GetDlgItem(dialog, ViewerFolderSync::kFolderBox);
    const LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
    {
        WCHAR line[MAX_PATH + 1] = {};
        SendMessageW(box, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
        if (folder == line)
        {
            SendMessageW(box, CB_SETCURSEL, WPARAM(i), 0);
            return;
        }
    }
    SendMessageW(box, CB_SETCURSEL, WPARAM(-1), 0);
    SetWindowTextW(box, folder.c_str());
}
} // namespace

ViewerFolderSync::ViewerFolderSync() = default;

ViewerFolderSync::~ViewerFolderSync()
{
    Stop();
    // A watcher that outlived the stop's wait is still waited for: it may
    // still send to the window, and it uses its stop event.
    for (const auto& [thread, event] : late)
    {
        WaitForWatcher(thread, INFINITE);
        CloseHandle(thread);
        CloseHandle(event);
    }
}

// ---- the history ----------------------------------------------------------------------------------------------

std::vector<std::u16string> ViewerFolderSync::ReadHistory(const std::u16string& productKey)
{
    std::vector<std::u16string> lines;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, productKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return lines;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, kHistoryValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY &&
        size >= sizeof(WCHAR))
    {
        std::u16string data(size / sizeof(WCHAR), u'\0');
        if (RegQueryValueExW(key, kHistoryValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
            ERROR_SUCCESS)
        {
            data.resize(size / sizeof(WCHAR));
            // Lines end in a zero; an empty line ends the list.
            for (size_t at = 0; at < data.size();)
            {
                const size_t end = data.find(u'\0', at);
                const std::u16string line = data.substr(at, end == std::u16string::npos ? end : end - at);
                if (line.empty())
                    break;
                lines.push_back(line);
                if (end == std::u16string::npos)
                    break;
                at = end + 1;
            }
        }
    }
    RegCloseKey(key);
    return lines;
}

void ViewerFolderSync::StoreHistory(const std::u16string& productKey, const std::u16string& folder)
{
    std::vector<std::u16string> lines{folder};
    for (const std::u16string& line : ReadHistory(productKey))
        if (line != folder)
            lines.push_back(line);
    // Each line with its zero, one more zero at the end, at most kHistoryBytes.
    std::u16string data;
    for (const std::u16string& line : lines)
    {
        if ((data.size() + line.size() + 2) * sizeof(WCHAR) > kHistoryBytes)
            break;
        data += line;
        data += u'\0';
    }
    data += u'\0';
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, productKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, kHistoryValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(data.data()),
                   DWORD(data.size() * sizeof(WCHAR)));
    RegCloseKey(key);
}

// ---- the dialog -----------------------------------------------------------------------------------------------

bool ViewerFolderSync::RunDialog()
{
    return RunDialogFromTemplate(instance, MAKEINTRESOURCEW(IDD), window, &ViewerFolderSync::DialogProc,
                                 reinterpret_cast<LPARAM>(this)) == IDOK;
}

INT_PTR ViewerFolderSync::DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<ViewerFolderSync*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (msg)
    {
    case WM_INITDIALOG:
    {
        self = reinterpret_cast<ViewerFolderSync*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        CenterWindowOver(dialog, self->window);
        CheckDlgButton(dialog, kShowNew, self->showNewImmediately ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kIgnoreOpen, self->ignoreOpen ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kSort, self->sort ? BST_CHECKED : BST_UNCHECKED);
        HWND box = GetDlgItem(dialog, kFolderBox);
        for (const std::u16string& line : ReadHistory(self->productKey))
            SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        if (!self->folder.empty())
            ShowFolder(dialog, self->folder);
        else
            SendMessageW(box, CB_SETCURSEL, 0, 0);
        return TRUE;
    }
    case WM_COMMAND:
        if (!self)
            return FALSE;
        switch (LOWORD(wParam))
        {
        case kBrowse:
        {
            WCHAR path[MAX_PATH] = {};
            const std::u16string start = ChosenFolder(dialog);
            wcsncpy_s(path, MAX_PATH, start.c_str(), _TRUNCATE);
            if (BrowseForFolderPath(dialog, path, LoadAppString(kTextBrowseTitle).GetString(),
                                    /*newFolderButton=*/false))
                ShowFolder(dialog, path);
            return TRUE;
        }
        case IDOK:
        {
            const std::u16string chosen = ChosenFolder(dialog);
            if (!FolderExists(chosen))
            {
                MessageBoxW(dialog, LoadAppString(kTextNoFolder).GetString(),
                            LoadAppString(kCaptionNoFolder).GetString(), MB_OK);
                HWND box = GetDlgItem(dialog, kFolderBox);
                SetFocus(box);
                SendMessageW(box, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
                return TRUE;
            }
            self->folder = chosen.substr(0, kMostFolderChars);
            self->showNewImmediately = IsDlgButtonChecked(dialog, kShowNew) == BST_CHECKED ? 1 : 0;
            self->ignoreOpen = IsDlgButtonChecked(dialog, kIgnoreOpen) == BST_CHECKED ? 1 : 0;
            self->sort = IsDlgButtonChecked(dialog, kSort) == BST_CHECKED ? 1 : 0;
            StoreHistory(self->productKey, self->folder);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDHELP: HtmlHelpW(dialog, self->helpFile.c_str(), HH_HELP_CONTEXT, kHelpTopic); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// ---- listing and watching -------------------------------------------------------------------------------------

bool ViewerFolderSync::Scan(const Watch& watch)
{
    CDirRefTable listed;
    if (!BrowseFolderWithMessage(watch.dataManager, watch.folder.c_str(), listed, nullptr,
                                 /*foldersAndExtensionsOnly=*/0, /*recurse=*/0, /*includeArchives=*/0, /*quiet=*/1,
                                 /*imagesOnly=*/1, /*keepAll=*/0, /*keepShortcutImages=*/0, nullptr))
        return false;
    // Only pictures a decoder opens, from the last down.
    for (int i = listed.GetCount() - 1; i >= 0; --i)
    {
        const DirEntryRefCountPtr entry = listed.GetAt(i);
        if (entry.IsNull() || entry->IsFolder(FALSE, FALSE, FALSE) || !entry->IsImage())
            listed.RemoveAtChecked(i);
    }
    // In the order of their names, as the desktop lists a folder.
    listed.SortByPath();
    if (watch.beforeSend)
        watch.beforeSend();
    // A stop asked for meanwhile: nothing more goes to the window.
    if (watch.stopEvent && IsStopped(watch.stopEvent))
        return true;
    SendMessageW(watch.window, watch.message, 0, reinterpret_cast<LPARAM>(&listed));
    return true;
}

bool ViewerFolderSync::Start(CDataManager* manager)
{
    dataManager = manager;
    Watch first{.folder = folder, .window = window, .message = message, .dataManager = manager};
    // The folder's notification and the writers are watched before the
    // first listing, so that no change after it is missed. A folder whose
    // notification cannot be made still gets its first listing.
    HANDLE change = FindFirstChangeNotificationW(folder.c_str(), /*watchSubtree=*/FALSE, kWatchedChanges);
    auto watchWriters = std::make_shared<win32::WriteWatch>(folder);
    if (!Scan(first))
    {
        if (change != INVALID_HANDLE_VALUE)
            FindCloseChangeNotification(change);
        return false;
    }
    Stop();
    if (change == INVALID_HANDLE_VALUE)
        return true;
    writers = std::move(watchWriters);
    // Each watch has its own stop event, which stays signalled once set: a
    // late watcher of an earlier watch still sees its own stop.
    stopEvent = CreateEventW(nullptr, /*manualReset=*/TRUE, /*initialState=*/FALSE, nullptr);
    if (!stopEvent)
    {
        FindCloseChangeNotification(change);
        return true;
    }
    auto* watch = new Watch{.folder = folder,
                            .window = window,
                            .message = message,
                            .dataManager = manager,
                            .change = change,
                            .stopEvent = stopEvent,
                            .beforeSend = beforeSendHook,
                            .ended = watcherEndedHook};
    watcher = CreateThread(nullptr, 0, &ViewerFolderSync::WatcherProc, watch, 0, nullptr);
    if (!watcher)
    {
        delete watch;
        FindCloseChangeNotification(change);
        CloseHandle(stopEvent);
        stopEvent = nullptr;
        return false;
    }
    return true;
}

DWORD ViewerFolderSync::WatcherProc(LPVOID parameter)
{
    std::unique_ptr<Watch> watch(static_cast<Watch*>(parameter));
    HANDLE change = watch->change;
    {
        const HANDLE waits[2] = {change, watch->stopEvent};
        for (;;)
        {
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
                break;
            // One listing for the whole burst: the notification is re-armed
            // before the listing, so changes made during it bring another.
            if (!FindNextChangeNotification(change))
                break;
            if (IsStopped(watch->stopEvent))
                break;
            Scan(*watch);
        }
        FindCloseChangeNotification(change);
    }
    if (watch->ended)
        watch->ended();
    return 0;
}

bool ViewerFolderSync::WaitForWatcher(HANDLE thread, DWORD limit)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        DWORD left = INFINITE;
        if (limit != INFINITE)
        {
            const DWORD spent = GetTickCount() - start;
            left = spent >= limit ? 0 : limit - spent;
        }
        const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, left, QS_SENDMESSAGE);
        if (woke == WAIT_OBJECT_0)
            return true;
        if (woke != WAIT_OBJECT_0 + 1)
            return false;
        // The watcher's listing sent meanwhile is handled here, so that it can end.
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
}

int ViewerFolderSync::Stop()
{
    if (watcher)
    {
        SetEvent(stopEvent);
        if (WaitForWatcher(watcher, kStopWaitMs))
        {
            CloseHandle(watcher);
            CloseHandle(stopEvent);
        }
        else
        {
            MessageBeep(MB_ICONASTERISK);
            late.emplace_back(watcher, stopEvent);
        }
        watcher = nullptr;
        stopEvent = nullptr;
    }
    writers.reset();
    return 1;
}

bool ViewerFolderSync::IsOpenElsewhere(const std::u16string& path) const
{
    return win32::IsFileOpenElsewhere(path, writers.get());
}
