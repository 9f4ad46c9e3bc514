#include "Common/plugins/Quarantine.h"

#include "Common/plugins/PlugInHost.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/MessageBox.h"

#include <atomic>

namespace
{
std::atomic<CQuarantine*> processQuarantine{nullptr};

bool HasFolder(LPCWSTR path)
{
    if (!path)
        return false;
    for (const WCHAR* p = path; *p; ++p)
        if (*p == u'/')
            return true;
    return false;
}

std::u16string LastComponent(const std::u16string& path)
{
    std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Bucket count of the handle map, as the first prime of the table's list.
constexpr std::size_t handleBuckets = 2729;
} // namespace

CQuarantine* GetPlugInQuarantine() { return processQuarantine.load(); }
CQuarantine* SetPlugInQuarantine(CQuarantine* q) { return processQuarantine.exchange(q); }

CQuarantine::CQuarantine() : key(HKEY_CURRENT_USER, QUARANTINE_KEY)
{
    handles.reserve(handleBuckets);
    enabled = key.GetDWORD(u"enable", 1);
    ReloadFiles();
}

CQuarantine::~CQuarantine()
{
    Close();
    if (processQuarantine.load() == this)
        processQuarantine = nullptr;
}

bool CQuarantine::Begin()
{
    std::lock_guard<std::mutex> g(stateMutex);
    if (closed)
        return false;
    ++running;
    return true;
}

void CQuarantine::End()
{
    std::lock_guard<std::mutex> g(stateMutex);
    if (--running == 0)
        idle.notify_all();
}

void CQuarantine::Close()
{
    std::unique_lock<std::mutex> g(stateMutex);
    if (closed)
        return;
    closed = true;
    idle.wait(g, [&] { return running == 0; });
    handles.clear();
}

void CQuarantine::ReloadFiles()
{
    // A list whose last byte is not a terminator is damaged and read as empty.
    files.clear();
    DWORD size = 0;
    if (key.QueryValue(u"quarantinedfiles", nullptr, &size) != 0 || size == 0)
        return;
    std::string block(size, '\0');
    if (key.QueryValue(u"quarantinedfiles", block.data(), &size) != 0 || size == 0 || block[size - 1] != '\0')
        return;
    std::size_t at = 0;
    while (at < size && block[at] != '\0')
    {
        std::size_t end = block.find('\0', at);
        files.emplace_back(block, at, end - at);
        at = end + 1;
    }
}

void CQuarantine::WriteFiles()
{
    std::string block;
    for (const std::string& f : files)
    {
        block += f;
        block += '\0';
    }
    block += '\0';
    key.SetBinary(u"quarantinedfiles", block.data(), static_cast<DWORD>(block.size()));
}

bool CQuarantine::IsQuarantined(LPCWSTR path)
{
    if (!Begin())
        return false;
    bool found = false;
    {
        std::lock_guard<std::recursive_mutex> g(lock);
        if (enabled && HasFolder(path))
            for (const std::string& f : files)
                if (_wcsicmp(win32::Utf8ToUtf16(f).c_str(), path) == 0)
                {
                    found = true;
                    break;
                }
    }
    End();
    return found;
}

void CQuarantine::RememberHandle(LPX_HANDLE handle, LPCWSTR path)
{
    if (!handle || !HasFolder(path) || !Begin())
        return;
    {
        std::lock_guard<std::recursive_mutex> g(lock);
        handles.emplace(handle, std::u16string(path));
    }
    End();
}

void CQuarantine::ForgetHandle(LPX_HANDLE handle)
{
    if (!Begin())
        return;
    {
        std::lock_guard<std::recursive_mutex> g(lock);
        handles.erase(handle);
    }
    End();
}

int CQuarantine::HandleCount()
{
    if (!Begin())
        return 0;
    int n;
    {
        std::lock_guard<std::recursive_mutex> g(lock);
        n = static_cast<int>(handles.size());
    }
    End();
    return n;
}

bool CQuarantine::AskAboutHandle(PlugIn* plugIn, LPX_HANDLE handle, bool noPrompt)
{
    if (!handle || !Begin())
        return false;
    std::u16string file;
    {
        std::lock_guard<std::recursive_mutex> g(lock);
        auto it = handles.find(handle);
        if (enabled && it != handles.end())
            file = it->second;
    }
    bool added = !file.empty() && AskAndAdd(plugIn, file.c_str(), noPrompt);
    End();
    return added;
}

bool CQuarantine::AskAndAdd(PlugIn*, LPCWSTR path, bool noPrompt)
{
    if (!path || !*path || !Begin())
        return false;
    bool on;
    {
        std::lock_guard<std::recursive_mutex> g(lock);
        on = enabled != 0;
    }
    bool added = false;
    if (on)
    {
        // The question is asked without the lock: the GUI thread may consult
        // the quarantine while the box is up.
        std::u16string name = LastComponent(path).substr(0, 1024);
        std::u16string question = u"The file " + name +
                                  u" is corrupt and causing plug-in errors. Should this file be added to the "
                                  u"quarantine?";
        bool yes = noPrompt || pluginhooks::CallOnGuiThread([&] {
                       return ::MessageBoxW(nullptr, question.c_str(), u"Unrecoverable Plug-in Error",
                                            MB_ICONERROR | MB_YESNO);
                   }) == IDYES;
        if (yes)
        {
            std::lock_guard<std::recursive_mutex> g(lock);
            ReloadFiles();
            files.push_back(win32::Utf16ToUtf8(path));
            WriteFiles();
            added = true;
        }
    }
    End();
    return added;
}

bool CQuarantine::IsEnabled()
{
    std::lock_guard<std::recursive_mutex> g(lock);
    return enabled != 0;
}

void CQuarantine::SetEnabled(bool on)
{
    std::lock_guard<std::recursive_mutex> g(lock);
    enabled = on ? 1 : 0;
}

std::vector<std::string> CQuarantine::Files()
{
    std::lock_guard<std::recursive_mutex> g(lock);
    return files;
}

void CQuarantine::RemoveAt(int index)
{
    std::lock_guard<std::recursive_mutex> g(lock);
    if (index >= 0 && index < static_cast<int>(files.size()))
        files.erase(files.begin() + index);
}

void CQuarantine::Save()
{
    std::lock_guard<std::recursive_mutex> g(lock);
    WriteFiles();
    key.SetDWORD(u"enable", enabled);
}
