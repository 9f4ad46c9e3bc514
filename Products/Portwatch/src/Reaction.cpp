#include "Products/Portwatch/Reaction.h"

#include "Platform/win32/Registry.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"
#include "Common/foundation/FileVersionInfo.h"
#include "Products/Portwatch/DeviceInstance.h"
#include "Products/Portwatch/Language.h"
#include "Products/Portwatch/NotifyWnd.h"
#include "Products/Portwatch/Prompts.h"
#include "Products/Portwatch/WatcherSettings.h"

#include <chrono>

namespace
{
constexpr int64_t kDebounceMs = 5000;
constexpr UINT kBusyWindowTitles[] = {115, 119, 149, 150, 151}; // the main program's wizards and disc windows
constexpr UINT kCannotStartString = 118;
constexpr UINT kAppNameString = 57344;
constexpr const WCHAR* kAppPathsKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
constexpr DWORD kMaxKeyName = 260;

int64_t g_stamp = 0;
bool g_stamped = false;

ReactionClock& Clock()
{
    static ReactionClock clock;
    return clock;
}

int64_t Now()
{
    if (Clock())
        return Clock()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::u16string LowerText(std::u16string text)
{
    for (auto& c : text)
    {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

// Major, minor, build and revision as 16-bit fields, major highest.
uint64_t VersionOf(HKEY appPaths, const std::u16string& name)
{
    constexpr uint64_t kDefault = uint64_t{1} << 48; // 1.0.0.0
    HKEY key = nullptr;
    if (RegOpenKeyExW(appPaths, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return kDefault;
    WCHAR path[MAX_PATH + 1] = {};
    DWORD type = 0;
    DWORD size = sizeof path - sizeof(WCHAR);
    const LSTATUS read = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(path), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_SZ)
        return kDefault;
    CFileVersionInfo info(static_cast<LPCWSTR>(path));
    int v[4] = {};
    if (info.GetFixedFileInfo(v) != 0)
        return kDefault;
    return (uint64_t(uint16_t(v[0])) << 48) | (uint64_t(uint16_t(v[1])) << 32) | (uint64_t(uint16_t(v[2])) << 16) |
           uint64_t(uint16_t(v[3]));
}

int RankOf(const std::u16string& lowerName)
{
    if (lowerName.find(u"lumioplus") != std::u16string::npos)
        return 1;
    if (lowerName.find(u"plus.") != std::u16string::npos)
        return 2;
    return 3;
}

HWND OwnerWindow(CNotifyWnd* tray)
{
    return tray ? tray->GetSafeHwnd() : nullptr;
}
} // namespace

ReactionClock SetReactionClock(ReactionClock clock)
{
    ReactionClock previous = std::move(Clock());
    Clock() = std::move(clock);
    return previous;
}

void ResetReactionStamp()
{
    g_stamp = 0;
    g_stamped = false;
}

void OnNewMedia(DeviceInstance* thing, bool debounce, bool disc, CNotifyWnd* tray)
{
    if (!thing)
        return;
    if (debounce)
    {
        const int64_t now = Now();
        if (g_stamped && now - g_stamp < kDebounceMs)
            return;
        // Taken before the tests below: a reaction that then does nothing
        // still holds others back.
        g_stamp = now;
        g_stamped = true;
    }
    for (UINT id : kBusyWindowTitles)
    {
        const std::u16string title = LoadWatcherString(id);
        if (!title.empty() && FindWindowW(nullptr, title.c_str()))
            return;
    }
    if (!thing->HasMediaFiles())
        return;
    const WatcherSettings& settings = GetWatcherSettings();
    const DWORD action = disc ? settings.GetCDROMAction() : settings.GetAutoAcquire();
    if (action == ActionAsk)
    {
        OpenPrompt(PromptRecord{thing, ActionNothing, false, disc, tray});
        return;
    }
    LaunchForAction(action, thing);
}

void ApplyPromptChoice(const PromptRecord& record)
{
    if (record.save)
    {
        if (record.choice == ActionNothing)
        {
            if (record.tray)
                record.tray->ExitWithoutAsking();
            return;
        }
        WatcherSettings& settings = GetWatcherSettings();
        if (record.disc)
            settings.SetCDROMAction(record.choice);
        else
            settings.SetAutoAcquire(record.choice);
        settings.Save();
    }
    if (record.choice != ActionNothing)
        LaunchForAction(record.choice, record.thing);
}

std::u16string ArgumentForAction(DWORD action, const std::u16string& launchId)
{
    // A root may hold blanks; quoting keeps it one argument. A camera's id does not need it.
    const bool isRoot = !launchId.empty() && launchId.front() == u'/';
    const std::u16string id = isRoot ? u"\"" + launchId + u"\"" : launchId;
    switch (action)
    {
    case ActionShelfDisc:
        return u"/createshelfdisc:" + id;
    case ActionImport:
        return u"/detect:" + id;
    case ActionViewFiles:
        return id;
    default:
        return {};
    }
}

void LaunchForAction(DWORD action, DeviceInstance* thing)
{
    switch (action)
    {
    case ActionShelfDisc:
    case ActionImport:
    case ActionViewFiles:
        if (thing)
            LaunchMainProgram(ArgumentForAction(action, thing->GetLaunchId()).c_str());
        return;
    case ActionStartMainProgram:
        LaunchMainProgram(u"");
        return;
    default:
        return;
    }
}

std::u16string ChooseMainProgramEntry()
{
    HKEY appPaths = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAppPathsKey, 0, KEY_READ, &appPaths) != ERROR_SUCCESS)
        return {};
    std::u16string chosen;
    int chosenRank = 4;
    uint64_t chosenVersion = 0;
    for (DWORD index = 0;; ++index)
    {
        WCHAR name[kMaxKeyName + 1] = {};
        DWORD length = kMaxKeyName + 1;
        if (RegEnumKeyExW(appPaths, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const std::u16string original(name, length);
        if (LowerText(original.substr(0, 5)) != u"lumio")
            continue;
        const uint64_t version = VersionOf(appPaths, original);
        const std::u16string lower = LowerText(original);
        if (lower.find(u"pe.") != std::u16string::npos)
            continue;
        const int rank = RankOf(lower);
        if (rank < chosenRank || (rank == chosenRank && version > chosenVersion))
        {
            chosen = lower;
            chosenRank = rank;
            chosenVersion = version;
        }
    }
    RegCloseKey(appPaths);
    return chosen;
}

bool LaunchMainProgram(LPCWSTR argument)
{
    const std::u16string entry = ChooseMainProgramEntry();
    if (entry.empty())
    {
        const std::u16string text = LoadWatcherString(kCannotStartString);
        const std::u16string title = LoadWatcherString(kAppNameString);
        MessageBoxW(OwnerWindow(GetWatcherSettings().trayWindow), text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    ShellExecuteW(nullptr, nullptr, entry.c_str(), argument, nullptr, SW_SHOWNORMAL);
    return true;
}
