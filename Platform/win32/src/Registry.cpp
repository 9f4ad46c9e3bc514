#include "Platform/win32/Registry.h"

#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Utf.h"
#include "RegistryHive.h"
#include "RegistryKey.h"

#include <algorithm>
#include <cstring>

using win32::reg::Hive;
using win32::reg::HiveKind;
using win32::reg::KeyId;
using win32::reg::RegistryKey;

namespace
{
constexpr DWORD kGenericRead = 0x80000000u;
constexpr DWORD kGenericWrite = 0x40000000u;
constexpr DWORD kGenericAll = 0x10000000u;
constexpr DWORD kWriteDac = 0x00040000u;
constexpr DWORD kWriteOwner = 0x00080000u;
// Rights that change the hive: refused on a hive opened read-only.
constexpr DWORD kWritingRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | kWriteDac | kWriteOwner;
constexpr std::size_t kMaxKeyName = 255;
constexpr std::size_t kMaxValueName = 16383;

// A key as the calls see it: predefined root or open handle.
struct KeyRef
{
    std::shared_ptr<Hive> hive;
    KeyId id = 0;
    REGSAM access = 0;
};

REGSAM Effective(REGSAM sam, bool readOnly)
{
    if (sam & MAXIMUM_ALLOWED)
        sam = (sam & ~MAXIMUM_ALLOWED) | (readOnly ? KEY_READ : KEY_ALL_ACCESS);
    if (sam & kGenericRead)
        sam = (sam & ~kGenericRead) | KEY_READ;
    if (sam & kGenericWrite)
        sam = (sam & ~kGenericWrite) | KEY_WRITE;
    if (sam & kGenericAll)
        sam = (sam & ~kGenericAll) | KEY_ALL_ACCESS;
    return sam & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
}

LONG Resolve(HKEY key, KeyRef* ref)
{
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
    {
        ref->hive = Hive::Get(key == HKEY_CURRENT_USER ? HiveKind::User : HiveKind::Machine);
        ref->id = win32::reg::kRootKey;
        ref->access = ref->hive->ReadOnly() ? KEY_READ : KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    if (key == HKEY_CLASSES_ROOT)
    {
        // The per-user classes are the only ones this system keeps.
        ref->hive = Hive::Get(HiveKind::User);
        ref->access = ref->hive->ReadOnly() ? KEY_READ : KEY_ALL_ACCESS;
        auto lock = ref->hive->Lock();
        bool created = false;
        return ref->hive->CreateKey(win32::reg::kRootKey, {u"Software", u"Classes"}, &ref->id, &created);
    }
    auto object = win32::LookupHandleAs<RegistryKey>(reinterpret_cast<HANDLE>(key));
    if (!object)
        return ERROR_INVALID_HANDLE;
    ref->hive = object->hive;
    ref->id = object->id;
    ref->access = object->access;
    return ERROR_SUCCESS;
}

// Splits a key path at '\', skipping empty names. False for a name that is
// too long.
bool SplitPath(LPCWSTR path, std::vector<std::u16string>* names)
{
    names->clear();
    if (!path)
        return true;
    std::u16string current;
    for (const WCHAR* p = path;; ++p)
    {
        if (*p == u'\\' || *p == u'\0')
        {
            if (!current.empty())
            {
                if (current.size() > kMaxKeyName)
                    return false;
                names->push_back(std::move(current));
                current.clear();
            }
            if (*p == u'\0')
                return true;
        }
        else
            current.push_back(*p);
    }
}

std::u16string_view ValueName(LPCWSTR name)
{
    return name ? std::u16string_view(name) : std::u16string_view();
}

LONG NewHandle(const KeyRef& ref, KeyId id, REGSAM access, PHKEY result)
{
    auto object = std::make_shared<RegistryKey>();
    object->hive = ref.hive;
    object->id = id;
    object->access = access;
    HANDLE h = win32::RegisterHandle(std::move(object));
    if (!h)
        return ERROR_NOT_ENOUGH_MEMORY;
    *result = reinterpret_cast<HKEY>(h);
    return ERROR_SUCCESS;
}

// Copies data into a caller's buffer under the registry's size rules.
LONG CopyOut(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD size)
{
    if (!size)
        return ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(data.size());
    if (!buffer)
    {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed)
    {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed)
        std::memcpy(buffer, data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Fits a name into a WCHAR buffer: ERROR_MORE_DATA when the name and its
// terminator do not fit.
LONG CopyName(const std::u16string& name, LPWSTR buffer, DWORD capacity, LPDWORD length)
{
    if (name.size() + 1 > capacity)
        return ERROR_MORE_DATA;
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = u'\0';
    if (length)
        *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}
} // namespace

// ---- keys -------------------------------------------------------------------------

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const void* lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    KeyRef ref;
    if (LONG r = Resolve(hKey, &ref); r != ERROR_SUCCESS)
        return r;
    std::vector<std::u16string> names;
    if (!SplitPath(lpSubKey, &names))
        return ERROR_INVALID_PARAMETER;
    REGSAM access = Effective(samDesired, ref.hive->ReadOnly());
    if (ref.hive->ReadOnly() && (access & kWritingRights))
        return ERROR_ACCESS_DENIED;
    KeyId id = 0;
    bool created = false;
    {
        auto lock = ref.hive->Lock();
        LONG r = ref.hive->FindKey(ref.id, names, &id);
        if (r == ERROR_FILE_NOT_FOUND)
        {
            if (!(ref.access & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            r = ref.hive->CreateKey(ref.id, names, &id, &created);
        }
        if (r != ERROR_SUCCESS)
            return r;
    }
    if (lpdwDisposition)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return NewHandle(ref, id, access, phkResult);
}

LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, nullptr,
                           phkResult, nullptr);
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    KeyRef ref;
    if (LONG r = Resolve(hKey, &ref); r != ERROR_SUCCESS)
        return r;
    std::vector<std::u16string> names;
    if (!SplitPath(lpSubKey, &names))
        return ERROR_INVALID_PARAMETER;
    REGSAM access = Effective(samDesired, ref.hive->ReadOnly());
    if (ref.hive->ReadOnly() && (access & kWritingRights))
        return ERROR_ACCESS_DENIED;
    KeyId id = 0;
    {
        auto lock = ref.hive->Lock();
        if (LONG r = ref.hive->FindKey(ref.id, names, &id); r != ERROR_SUCCESS)
            return r;
    }
    return NewHandle(ref, id, access, phkResult);
}

LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    return RegOpenKeyExW(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

LSTATUS RegCloseKey(HKEY hKey)
{
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CLASSES_ROOT)
        return ERROR_SUCCESS;
    if (!win32::LookupHandleAs<RegistryKey>(reinterpret_cast<HANDLE>(hKey)))
        return ERROR_INVALID_HANDLE;
    win32::reg::EndNotifications(hKey);
    return win32::UnregisterHandle(reinterpret_cast<HANDLE>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegFlushKey(HKEY hKey)
{
    // Every write is committed when its call returns.
    KeyRef ref;
    return Resolve(hKey, &ref);
}

// ---- values ----------------------------------------------------------------------

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData)
{
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG r = Resolve(hKey, &ref); r != ERROR_SUCCESS)
        return r;
    if (!(ref.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    DWORD type = 0;
    std::vector<BYTE> data;
    {
        auto lock = ref.hive->Lock();
        if (LONG r = ref.hive->GetValue(ref.id, ValueName(lpValueName), &type, &data); r != ERROR_SUCCESS)
            return r;
    }
    if (lpType)
        *lpType = type;
    return CopyOut(data, lpData, lpcbData);
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData)
{
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    auto name = ValueName(lpValueName);
    if (name.size() > kMaxValueName)
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG r = Resolve(hKey, &ref); r != ERROR_SUCCESS)
        return r;
    if (!(ref.access & KEY_SET_VALUE) || ref.hive->ReadOnly())
        return ERROR_ACCESS_DENIED;
    auto lock = ref.hive->Lock();
    return ref.hive->SetValue(ref.id, name, dwType, lpData, cbData);
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    KeyRef ref;
    if (LONG r = Resolve(hKey, &ref); r != ERROR_SUCCESS)
        return r;
    if (!(ref.access & KEY_SET_VALUE) || ref.hive->ReadOnly())
        return ERROR_ACCESS_DENIED;
    auto lock = ref.hive->Lock();
    return ref.hive->DeleteValue(ref.id, ValueName(lpValueName));
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData)
{
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG r = Resolve(hKey, &ref); r != ERROR_SUCCESS)
        return r;
    if (!(ref.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    std::u16string name = lpValueName ? win32::Utf8ToUtf16(lpValueName) : std::u16string();
    DWORD type = 0;
    std::vector<BYTE> data;
    {
        auto lock = ref.hive->Lock();
        if (LONG r = ref.hive->GetValue(ref.id, name, &type, &data); r != ERROR_SUCCESS)
            return r;
    }
    if (IsStringType(type))
    {
        std::u16string wide(data.size() / 2, u'\0');
        if (!wide.empty())
            std::memcpy(wide.data(), data.data(), wide.size() * 2);
        std::string narrow = win32::Utf16ToUtf8(std::u16string_view(wide));
        data.assign(narrow.begin(), narrow.end());
    }
    if (lpType)
        *lpType = type;
    return CopyOut(data, lpData, lpcbData);
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData)
{
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    std::u16string name = lpValueName ? win32::Utf8ToUtf16(lpValueName) : std::u16string();
    if (!IsStringType(dwType))
        return RegSetValueExW(hKey, name.c_str(), Reserved, dwType, lpData, cbData);
    std::u16string wide =
        win32::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0));
    return RegSetValueExW(hKey, name.c_str(), Reserved, dwType, reinterpret_cast<const BYTE*>(wide.data()),
                          static_cast<DWORD>(wide.size() * 2));
}

// ---- enumeration -----------------------------------------------------------------

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    if (!lpName || !lpcchName || lpReserved)
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG r = Resolve(hKey, &ref); r != ERROR_SUCCESS)
        return r;
    if (!(ref.access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    std::u16string name;
    std::int64_t written = 0;
    {
        auto lock = ref.hive->Lock();
        if (LONG r = ref.hive->EnumKey(ref.id, dwIndex, &name, &written); r != ERROR_SUCCESS)
            return r;
    }
    if (LONG r = CopyName(name, lpName, *lpcchName, lpcchName); r != ERROR_SUCCESS)
        return r;
    if (lpClass && lpcchClass && *lpcchClass > 0)
    {
        lpClass[0] = u'\0';
        *lpcchClass = 0;
    }
    if (lpftLastWriteTime)
    {
        lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(written & 0xFFFFFFFFu);
        lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(written) >> 32);
    }
    return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName)
{
    return RegEnumKeyExW(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG r = Resolve(hKey, &ref); r != ERROR_SUCCESS)
        return r;
    if (!(ref.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    win32::reg::Value value;
    {
        auto lock = ref.hive->Lock();
        if (LONG r = ref.hive->EnumValue(ref.id, dwIndex, &value); r != ERROR_SUCCESS)
            return r;
    }
    if (LONG r = CopyName(value.name, lpValueName, *lpcchValueName, lpcchValueName); r != ERROR_SUCCESS)
        return r;
    if (lpType)
        *lpType = value.type;
    return CopyOut(value.data, lpData, lpcbData);
}

// ---- deletion ----------------------------------------------------------------------

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey)
{
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG r = Resolve(hKey, &ref); r != ERROR_SUCCESS)
        return r;
    std::vector<std::u16string> names;
    if (!SplitPath(lpSubKey, &names))
        return ERROR_INVALID_PARAMETER;
    if (ref.hive->ReadOnly())
        return ERROR_ACCESS_DENIED;
    if (names.empty())
        return ERROR_ACCESS_DENIED; // a key cannot delete itself through its own handle
    std::u16string last = std::move(names.back());
    names.pop_back();
    auto lock = ref.hive->Lock();
    KeyId parent = 0;
    if (LONG r = ref.hive->FindKey(ref.id, names, &parent); r != ERROR_SUCCESS)
        return r;
    return ref.hive->DeleteKey(parent, last);
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey)
{
    KeyRef ref;
    if (LONG r = Resolve(hKey, &ref); r != ERROR_SUCCESS)
        return r;
    std::vector<std::u16string> names;
    if (!SplitPath(lpSubKey, &names))
        return ERROR_INVALID_PARAMETER;
    if (ref.hive->ReadOnly())
        return ERROR_ACCESS_DENIED;
    auto lock = ref.hive->Lock();
    KeyId key = 0;
    if (LONG r = ref.hive->FindKey(ref.id, names, &key); r != ERROR_SUCCESS)
        return r;
    return ref.hive->DeleteTree(key, !names.empty());
}

// ---- information -------------------------------------------------------------------

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime)
{
    if (lpReserved)
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG r = Resolve(hKey, &ref); r != ERROR_SUCCESS)
        return r;
    if (!(ref.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    win32::reg::KeyInfo info;
    {
        auto lock = ref.hive->Lock();
        if (LONG r = ref.hive->Info(ref.id, &info); r != ERROR_SUCCESS)
            return r;
    }
    if (lpClass && lpcchClass && *lpcchClass > 0)
        lpClass[0] = u'\0';
    if (lpcchClass)
        *lpcchClass = 0;
    if (lpcSubKeys)
        *lpcSubKeys = info.subKeys;
    if (lpcbMaxSubKeyLen)
        *lpcbMaxSubKeyLen = info.maxSubKeyLen;
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = 0;
    if (lpcValues)
        *lpcValues = info.values;
    if (lpcbMaxValueNameLen)
        *lpcbMaxValueNameLen = info.maxValueNameLen;
    if (lpcbMaxValueLen)
        *lpcbMaxValueLen = info.maxValueLen;
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime)
    {
        lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(info.written & 0xFFFFFFFFu);
        lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(info.written) >> 32);
    }
    return ERROR_SUCCESS;
}

// ---- change notification -------------------------------------------------------------

LSTATUS RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter, HANDLE hEvent,
                                BOOL fAsynchronous)
{
    constexpr DWORD kFilters = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES | REG_NOTIFY_CHANGE_LAST_SET |
                               REG_NOTIFY_CHANGE_SECURITY;
    if (!(dwNotifyFilter & kFilters) || (dwNotifyFilter & ~kFilters) || (fAsynchronous && !hEvent))
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG r = Resolve(hKey, &ref); r != ERROR_SUCCESS)
        return r;
    if (!(ref.access & KEY_NOTIFY))
        return ERROR_ACCESS_DENIED;
    if (fAsynchronous)
        return win32::reg::RequestNotification(ref.hive, ref.id, bWatchSubtree != FALSE, hEvent, hKey);
    // A synchronous request waits for its own event.
    HANDLE own = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!own)
        return ERROR_NOT_ENOUGH_MEMORY;
    LONG r = win32::reg::RequestNotification(ref.hive, ref.id, bWatchSubtree != FALSE, own, hKey);
    if (r == ERROR_SUCCESS)
        WaitForSingleObject(own, INFINITE);
    CloseHandle(own);
    return r;
}

// ---- the hives ------------------------------------------------------------------------

namespace win32
{
std::string RegistryHivePath(HKEY root)
{
    if (root == HKEY_CURRENT_USER || root == HKEY_CLASSES_ROOT)
        return Hive::PathFor(HiveKind::User);
    if (root == HKEY_LOCAL_MACHINE)
        return Hive::PathFor(HiveKind::Machine);
    return {};
}

void CloseRegistryHives() { Hive::CloseAll(); }

std::string RegistrySetAsideFile(HKEY root)
{
    if (root == HKEY_CURRENT_USER || root == HKEY_CLASSES_ROOT)
        return Hive::SetAsideFile(HiveKind::User);
    if (root == HKEY_LOCAL_MACHINE)
        return Hive::SetAsideFile(HiveKind::Machine);
    return {};
}
} // namespace win32

win32::reg::RegistryKey::~RegistryKey() = default;
