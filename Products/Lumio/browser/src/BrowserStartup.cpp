/*
 * Makes the browser's start-up checks in the registry: whether this user runs the program for the
 * first time, and whether software updates are turned off for the machine. IsFirstRun remembers
 * its answer because ComputeFirstRun marks the user as having run while it looks. RunFirstRunWork
 * doesn't check for a first run itself; its caller has to.
 */
#include "Products/Lumio/browser/BrowserStartup.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Registry.h"
#include "Products/Lumio/app/LumioApp.h"

#include <iterator>
#include <optional>
#include <string>

namespace browserstartup
{
namespace
{
std::optional<bool>& FirstRunAnswer()
{
    static std::optional<bool> answer;
    return answer;
}

// The plug-in a newer one replaces, and the newer one.
const SupersededPlugIn kReplacedPlugIns[] = {{u"ID_Quill.lpx", u"ID_Sensor.lpx"}, {u"", nullptr}};
} // namespace

bool ComputeFirstRun()
{
    HKEY key = nullptr;
    // Creates the key if it is missing. If that fails the answer is "not the first run".
    if (RegCreateKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    WCHAR value[8] = {};
    // One character is held back, so the text ends in a null even if it was stored without one. A
    // value too long for the other seven makes the query fail and counts as not yet run.
    DWORD type = 0, size = sizeof value - sizeof(WCHAR);
    const bool ran = RegQueryValueExW(key, kUserRun, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                         ERROR_SUCCESS &&
                     type == REG_SZ && std::u16string(value) == u"1";
    if (!ran)
    {
        static const WCHAR one[] = u"1";
        RegSetValueExW(key, kUserRun, 0, REG_SZ, reinterpret_cast<const BYTE*>(one), sizeof one);
    }
    RegCloseKey(key);
    return !ran;
}

bool IsFirstRun()
{
    std::optional<bool>& answer = FirstRunAnswer();
    if (!answer)
        answer = ComputeFirstRun();
    return *answer;
}

// The next IsFirstRun reads the registry again, where the mark may by then be set.
void ForgetFirstRun() { FirstRunAnswer().reset(); }

bool MigrateBatchMetadata()
{
    // The first older key that opens is used and the rest are left alone, so their order is their
    // rank. True means that such a key was found.
    for (LPCWSTR older : kOlderBatchKeys)
    {
        HKEY source = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, older, 0, KEY_READ, &source) != ERROR_SUCCESS)
            continue;
        HKEY product = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, nullptr, 0, KEY_READ | KEY_WRITE | KEY_CREATE_SUB_KEY,
                            nullptr, &product, nullptr) == ERROR_SUCCESS)
        {
            // A failing copy leaves what it copied; no message.
            CopyRegistryTree(source, product, kBatchSetMetadata);
            RegCloseKey(product);
        }
        RegCloseKey(source);
        return true;
    }
    return false;
}

void RunFirstRunWork(CPlugInManager& plugIns)
{
    plugIns.DisableSupersededPlugIns(kReplacedPlugIns);
    MigrateBatchMetadata();
}

bool SoftwareUpdatesDisabled()
{
    DWORD disabled = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, LUMIO_PRODUCT_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = sizeof disabled;
    // A missing value or one of another type counts as updates allowed, and so does a missing key
    // above.
    if (RegQueryValueExW(key, kDisableSoftwareUpdates, nullptr, &type, reinterpret_cast<BYTE*>(&disabled), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        disabled = 0;
    RegCloseKey(key);
    return disabled != 0;
}
} // namespace browserstartup
