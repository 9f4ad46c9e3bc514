// CQuarantine: the persistent list of image files that crash decoders.
//
// Every decoder refuses a listed file (OpenImage returns -7 without loading
// the decoder). A file enters the list when a decoder faults on it and the
// user agrees (or, with autoQuarantine, without asking). The quarantine also
// remembers which file each open image handle belongs to, so that a fault in
// a call that takes a handle can name the file.
//
// Registry, below HKEY_CURRENT_USER "Software\Vor Systems\PlugIns\V2\Quarantine":
// "enable" (REG_DWORD, 1 when missing) and "quarantinedfiles" (REG_BINARY:
// the UTF-8 full paths, each NUL-terminated, then one more NUL).
//
// Every operation takes the object's lock. Close waits for operations still
// running on other threads; after it every operation does nothing.
#pragma once

#include "Common/foundation/SettingsKey.h"
#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Types.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class PlugIn;

#define QUARANTINE_KEY u"Software\\Vor Systems\\PlugIns\\V2\\Quarantine"

class CQuarantine
{
public:
    // Reads "enable" and "quarantinedfiles".
    CQuarantine();
    ~CQuarantine();
    CQuarantine(const CQuarantine&) = delete;
    CQuarantine& operator=(const CQuarantine&) = delete;

    // True when enabled, the path names a file (it has a folder) and the list
    // holds it, compared without regard to case.
    bool IsQuarantined(LPCWSTR path);
    void RememberHandle(LPX_HANDLE handle, LPCWSTR path);
    void ForgetHandle(LPX_HANDLE handle);
    bool AskAboutHandle(PlugIn* plugIn, LPX_HANDLE handle, bool noPrompt);
    // Asks the user (on the GUI thread) unless noPrompt; true when the file
    // was added to the list.
    bool AskAndAdd(PlugIn* plugIn, LPCWSTR path, bool noPrompt);
    void Close();

    bool IsEnabled();
    // Sets "enable" and the flag.
    void SetEnabled(bool on);
    // The list as it is now (UTF-8 paths).
    std::vector<std::string> Files();
    // Removes the entry at a position; takes effect at once.
    void RemoveAt(int index);
    // Writes the list and the flag back to the registry.
    void Save();
    // Number of handles remembered.
    int HandleCount();
    // Reloads the list and runs the quarantine dialog (resource 6700, in
    // PlugInDialogs.cpp) modally: IDOK, IDCANCEL, or -1 when it cannot be made.
    int ShowQuarantineDialog(HWND owner);

private:
    // Counts an operation; false after Close.
    bool Begin();
    void End();
    void ReloadFiles();
    void WriteFiles();

    std::recursive_mutex lock;
    std::mutex stateMutex;
    std::condition_variable idle;
    int running = 0;
    bool closed = false;
    DWORD enabled = 1;
    CSettingsKey key;
    std::vector<std::string> files;
    std::unordered_map<LPX_HANDLE, std::u16string> handles;
};

// The process-wide quarantine the decoders consult (null: none).
CQuarantine* GetPlugInQuarantine();
CQuarantine* SetPlugInQuarantine(CQuarantine* quarantine);
