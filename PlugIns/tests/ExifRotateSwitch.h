// The standard plug-in's "ExifRotate" switch set by a test: stored in the
// registry the test points at, then read again by the plug-in when its
// module is loaded ("ReloadOptions", as the general settings page has it
// read); a plug-in loaded later reads it as it starts.
#pragma once

#include "Platform/win32/Registry.h"

#include <cstdint>
#include <dlfcn.h>

namespace lumiotest
{
inline bool StoreExifRotate(DWORD value, void* module)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\IDE_VorStd", 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool stored = RegSetValueExW(key, u"ExifRotate", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                       sizeof value) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!stored)
        return false;
    if (!module)
        return true;
    auto reload = reinterpret_cast<int32_t (*)()>(::dlsym(module, "ReloadOptions"));
    return reload && reload() == 0;
}
} // namespace lumiotest
