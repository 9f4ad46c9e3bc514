#include "Products/Portwatch/WatcherSettings.h"

#include "Platform/win32/Registry.h"
#include "Products/Portwatch/NotifyWnd.h"

namespace
{
constexpr DWORD kDwordSize = sizeof(DWORD);

bool ReadDword(HKEY key, LPCWSTR name, DWORD& out)
{
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = kDwordSize;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != kDwordSize)
        return false;
    out = value;
    return true;
}

void WriteDword(HKEY key, LPCWSTR name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), kDwordSize);
}
} // namespace

void WatcherSettings::Load()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    DWORD value = 0;
    if (ReadDword(key, u"DetectCDs", value))
        detectCDs = value ? 1 : 0;
    ReadDword(key, u"AutoAcquire", autoAcquire);
    ReadDword(key, u"CDROMAction", cdromAction);
    RegCloseKey(key);
}

void WatcherSettings::Save() const
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    WriteDword(key, u"DetectCDs", detectCDs);
    WriteDword(key, u"AutoAcquire", autoAcquire);
    WriteDword(key, u"CDROMAction", cdromAction);
    RegCloseKey(key);
}

void WatcherSettings::SetDetectCDs(bool on)
{
    detectCDs = on ? 1 : 0;
    if (trayWindow)
        trayWindow->UpdateIcon();
}

WatcherSettings& GetWatcherSettings()
{
    static WatcherSettings settings;
    return settings;
}
