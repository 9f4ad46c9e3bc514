/*
 * Keeps the process-wide plug-in host block and the replaceable hooks for tracing, GUI calls,
 * fault dialogs and cache saving. InitializePlugInHost fills the block from the caller's data and
 * the user's settings; the small setters change single fields afterwards, without a lock. Hooks
 * sit behind one mutex and are copied out before they run. A fault dialog passes through the GUI
 * caller, which can forward work to the thread that owns a message-only window.
 */
#include "Common/plugins/PlugInHost.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/plugins/PlugIn.h"
#include "Common/plugins/PlugInDialogs.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Platform/win32/Threads.h"

namespace
{
PlugInHostBlock MakeBlock()
{
    // The block starts zeroed, padding included, with handleExceptions on even before the settings
    // are read.
    PlugInHostBlock b;
    std::memset(&b, 0, sizeof b);
    b.handleExceptions = 1;
    return b;
}

PlugInHostBlock hostBlock = MakeBlock();
HINSTANCE resourceModule = nullptr;

// Copies UTF-8 text into a field of `size` bytes, cut before a character that
// would not fit with the NUL.
void CopyName(char* field, std::size_t size, LPCWSTR text)
{
    std::string utf8 = win32::Utf16ToUtf8(text);
    std::size_t n = utf8.size();
    if (n > size - 1)
    {
        // utf8[n] is the first byte left out; while it is a continuation byte the cut would split
        // a character, so n moves back to the lead byte. With size 4 and the bytes 61 62 C3 A9 63,
        // n goes from 3 to 2 and "ab" is kept. The size must be at least 1.
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
            --n;
    }
    // Clearing the whole field supplies the NUL and removes the rest of a longer earlier name.
    std::memset(field, 0, size);
    std::memcpy(field, utf8.data(), n);
}

std::mutex hookMutex;
pluginhooks::TraceSink traceSink;
pluginhooks::GuiCaller guiCaller;
pluginhooks::FaultDialog faultDialog;
pluginhooks::SaveAllCaches saveAllCaches;

// Hands back the former hook so that a caller can restore it later; an empty value brings back the
// default behaviour.
template <class T> T Exchange(T& slot, T value)
{
    std::lock_guard<std::mutex> g(hookMutex);
    T old = std::move(slot);
    slot = std::move(value);
    return old;
}

// The copy lets a hook run with the mutex free: it may set hooks itself without deadlock, and it
// stays alive if replaced meanwhile.
template <class T> T Copy(const T& slot)
{
    std::lock_guard<std::mutex> g(hookMutex);
    return slot;
}

int DefaultFaultDialog(PlugIn& plugIn, bool& stayDisabled)
{
    // The dialog of the language resources; a message box without them.
    int shown = RunPlugInFaultDialog(plugIn, stayDisabled);
    if (shown == IDOK || shown == IDCANCEL)
        return shown;
    std::u16string text = u"A plug-in has failed and may be unstable:\n\n";
    text += plugIn.path;
    text += u"\n\n";
    text += win32::Utf8ToUtf16(GetPlugInHostBlock().productName);
    text += u" can disable it. Yes disables it for good, No until the program ends, Cancel keeps it.";
    int answer = ::MessageBoxW(nullptr, text.c_str(), u"Plug-in Error", MB_YESNOCANCEL | MB_ICONERROR);
    stayDisabled = answer == IDYES;
    // Yes and No both give IDOK and differ only in stayDisabled; Cancel gives IDCANCEL with
    // stayDisabled false.
    return answer == IDCANCEL ? IDCANCEL : IDOK;
}
} // namespace

PlugInHostBlock& GetPlugInHostBlock()
{
    return hostBlock;
}

HINSTANCE GetPlugInResourceModule()
{
    return resourceModule;
}

void InitializePlugInHost(const PlugInHostInfo& info)
{
    resourceModule = info.resourceModule;
    hostBlock.hostFlag = info.hostFlag ? 1 : 0;
    CopyName(hostBlock.makerName, sizeof hostBlock.makerName, info.makerName ? info.makerName : u"");
    CopyName(hostBlock.productName, sizeof hostBlock.productName, info.productName ? info.productName : u"");
    hostBlock.silent = info.silent ? 1 : 0;
    hostBlock.loadingWindow = nullptr;
    hostBlock.loadingWindowParent = nullptr;
    CSettingsKey key(HKEY_CURRENT_USER, PLUGIN_SETTINGS_KEY);
    // Replaces whatever SetHandleExceptions set before this call.
    hostBlock.handleExceptions = key.GetDWORD(u"HandleExceptions", 1) ? 1 : 0;
    hostBlock.ignoreFileExtension = key.GetDWORD(u"IgnoreFileExtension", 0) ? 1 : 0;
}

void SetAutoQuarantine() { hostBlock.autoQuarantine = 1; }
void ClearAutoQuarantine() { hostBlock.autoQuarantine = 0; }
void SetHandleExceptions(bool on) { hostBlock.handleExceptions = on ? 1 : 0; }
void SetIgnoreFileExtension(bool on) { hostBlock.ignoreFileExtension = on ? 1 : 0; }
void SetLoadingWindowParent(HWND parent) { hostBlock.loadingWindowParent = parent; }

namespace pluginhooks
{
TraceSink SetTraceSink(TraceSink sink) { return Exchange(traceSink, std::move(sink)); }

void Trace(const std::string& line)
{
    TraceSink sink = Copy(traceSink);
    if (sink)
        sink(line);
    else if (std::getenv("LUMIO_TRACE"))
        std::fputs(line.c_str(), stderr);
}

GuiCaller SetGuiCaller(GuiCaller caller) { return Exchange(guiCaller, std::move(caller)); }

int CallOnGuiThread(const std::function<int()>& call)
{
    GuiCaller caller = Copy(guiCaller);
    return caller ? caller(call) : call();
}

namespace
{
constexpr UINT WM_PLUGIN_CALL = WM_APP + 0x2E0;
HWND callerWindow = nullptr;

LRESULT CallerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // lParam points to the sender's function object, which stays valid because SendMessageW waits
    // for this result.
    if (msg == WM_PLUGIN_CALL && lParam)
        return (*reinterpret_cast<const std::function<int()>*>(lParam))();
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
} // namespace

// Call this on the thread that is to run the calls: the window belongs to its creator, which must
// keep processing messages.
HWND InstallWindowGuiCaller()
{
    static const WCHAR className[] = u"LumioPlugInCall";
    WNDCLASSW wc{};
    wc.lpfnWndProc = CallerProc;
    wc.lpszClassName = className;
    RegisterClassW(&wc); // already registered by an earlier install: fine
    HWND window = CreateWindowExW(0, className, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window)
        return nullptr;
    DWORD guiThread = GetWindowThreadProcessId(window, nullptr);
    callerWindow = window;
    SetGuiCaller([window, guiThread](const std::function<int()>& call) -> int {
        if (GetCurrentThreadId() == guiThread)
            return call();
        return static_cast<int>(SendMessageW(window, WM_PLUGIN_CALL, 0, reinterpret_cast<LPARAM>(&call)));
    });
    return window;
}

void RemoveWindowGuiCaller()
{
    // The hook goes first, so later calls run directly instead of being sent to a destroyed
    // window.
    SetGuiCaller(nullptr);
    if (callerWindow)
        DestroyWindow(callerWindow);
    callerWindow = nullptr;
}

FaultDialog SetFaultDialog(FaultDialog dialog) { return Exchange(faultDialog, std::move(dialog)); }

int ShowFaultDialog(PlugIn& plugIn, bool& stayDisabled)
{
    FaultDialog dialog = Copy(faultDialog);
    return CallOnGuiThread([&] { return dialog ? dialog(plugIn, stayDisabled) : DefaultFaultDialog(plugIn, stayDisabled); });
}

SaveAllCaches SetSaveAllCaches(SaveAllCaches save) { return Exchange(saveAllCaches, std::move(save)); }

void SaveAllPlugInCaches()
{
    SaveAllCaches save = Copy(saveAllCaches);
    if (save)
        save();
}
} // namespace pluginhooks
