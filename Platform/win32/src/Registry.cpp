/*
 * Implements the registry calls on top of Hive, which holds the keys and values. A call turns its
 * HKEY, a predefined root or an open handle, into a hive, a key id and access rights. It then
 * checks what the operation needs and runs it under the hive's lock. Queries collect their results
 * in local variables and fill the caller's buffers after the lock is released. Opening or creating
 * a key registers a RegistryKey object that remembers the granted rights, against which OnKey
 * tests later calls. The narrow calls convert between UTF-8 and UTF-16 and share the wide calls'
 * path.
 */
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
// Both limits count characters without a terminator, so a key name of exactly 255 is accepted.
constexpr std::size_t kMaxKeyName = 255;
constexpr std::size_t kMaxValueName = 16383;

// A key as the calls see it: predefined root or open handle.
struct KeyRef
{
    // Shared ownership keeps the hive alive for the length of a call, even if another thread
    // closes the handle meanwhile.
    std::shared_ptr<Hive> hive;
    KeyId id = 0;
    REGSAM access = 0;
};

// Turns the requested access into plain key rights. MAXIMUM_ALLOWED adapts to the hive and becomes
// KEY_READ on a read-only one, whereas the generic rights are expanded as asked, so that
// BeginSubKey can refuse those that write. The 32-bit and 64-bit view flags are dropped because
// there is one view here.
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

// Predefined roots have no handle object, so their rights are worked out from the hive on each
// call; an open handle carries the rights it was given when it was opened.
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
        // Released when this function returns, so callers such as OnKey take the lock again for
        // their own work.
        auto lock = ref->hive->Lock();
        bool created = false;
        // Creates Software\Classes if it is not there yet, so resolving this root can itself write
        // to the user's hive.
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

// Resolves a key and checks that its handle holds the rights a call needs.
LONG ResolveWith(HKEY key, REGSAM needed, KeyRef* ref)
{
    if (LONG r = Resolve(key, ref); r != ERROR_SUCCESS)
        return r;
    // All the needed bits must be present; holding some of them is not enough.
    return (ref->access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Whether a call reads the key or changes it (then the hive must take writes).
enum class Use
{
    Read,
    Change,
};

// The opening of the calls on an open key: the key resolved, the rights the
// call needs held (and a writable hive for a change), then `call(hive, id)`
// run under the hive's lock.
template <class Call> LONG OnKey(HKEY key, REGSAM needed, Use use, Call&& call)
{
    KeyRef ref;
    if (LONG r = ResolveWith(key, needed, &ref); r != ERROR_SUCCESS)
        return r;
    if (use == Use::Change && ref.hive->ReadOnly())
        return ERROR_ACCESS_DENIED;
    // Declared after ref, so it is destroyed first: the lock is let go while ref still keeps the
    // hive alive. The result of the call is worked out before that.
    auto lock = ref.hive->Lock();
    return call(*ref.hive, ref.id);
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
                // A moved-from string has no promised content, so it is cleared before the next
                // name is collected.
                current.clear();
            }
            if (*p == u'\0')
                return true;
        }
        else
            current.push_back(*p);
    }
}

// A call on a sub-key: the key it starts from, the path's names and, for
// the calls that hand out a handle, the rights the new handle gets.
struct SubKeyRequest
{
    KeyRef ref;
    std::vector<std::u16string> names;
    REGSAM access = 0;
};

// Resolves a key and splits the path of a sub-key below it; a change needs
// a hive that may be written.
LONG ResolvePath(HKEY key, LPCWSTR subKey, Use use, SubKeyRequest* request)
{
    if (LONG r = Resolve(key, &request->ref); r != ERROR_SUCCESS)
        return r;
    if (!SplitPath(subKey, &request->names))
        return ERROR_INVALID_PARAMETER;
    return use == Use::Change && request->ref.hive->ReadOnly() ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

// The opening RegCreateKeyExW and RegOpenKeyExW share: the result cleared,
// the key resolved, the path split and the access asked for made effective,
// refused where it would write to a read-only hive.
LONG BeginSubKey(HKEY key, LPCWSTR subKey, REGSAM sam, PHKEY result, SubKeyRequest* request)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // Asks for reading even on behalf of RegCreateKeyExW, because an existing key in a read-only
    // hive may still be opened. The rights asked for are tested once they are known.
    if (LONG r = ResolvePath(key, subKey, Use::Read, request); r != ERROR_SUCCESS)
        return r;
    bool readOnly = request->ref.hive->ReadOnly();
    request->access = Effective(sam, readOnly);
    // On a read-only hive MAXIMUM_ALLOWED has become KEY_READ and passes, while a request for
    // KEY_WRITE still holds KEY_SET_VALUE and is refused.
    return readOnly && (request->access & kWritingRights) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

// A null name and an empty one mean the same, the key's default value. The view points into the
// caller's string and must not outlive it.
std::u16string_view ValueName(LPCWSTR name)
{
    return name ? std::u16string_view(name) : std::u16string_view();
}

// Wraps the found key in a new handle. The result is written only on success and otherwise stays
// the null that BeginSubKey stored.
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
    // Without a size there is nowhere to report to. The callers have already refused a buffer that
    // comes without one.
    if (!size)
        return ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(data.size());
    if (!buffer)
    {
        *size = needed;
        return ERROR_SUCCESS;
    }
    // A buffer that is too small is left untouched and the needed size reported: for 10 bytes of
    // data and a size of 4, the size becomes 10 and the caller can try again.
    if (*size < needed)
    {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (needed)
        std::memcpy(buffer, data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

// A key's last-write time (100-nanosecond ticks) as a FILETIME.
FILETIME FileTimeOf(std::int64_t ticks)
{
    auto bits = static_cast<std::uint64_t>(ticks);
    // The low 32 bits go first: 0x100000002 ticks become a low part of 2 and a high part of 1.
    return FILETIME{static_cast<DWORD>(bits & 0xFFFFFFFFu), static_cast<DWORD>(bits >> 32)};
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Fits a name into a WCHAR buffer: ERROR_MORE_DATA when the name and its
// terminator do not fit.
LONG CopyName(const std::u16string& name, LPWSTR buffer, DWORD capacity, LPDWORD length)
{
    // The capacity counts the terminator but the reported length does not: "abc" needs 4 places
    // and reports 3. When the name does not fit, neither the buffer nor the length is changed.
    if (name.size() + 1 > capacity)
        return ERROR_MORE_DATA;
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = u'\0';
    if (length)
        *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// RegQueryValueExW and RegQueryValueExA: reads a value of a key opened with
// KEY_QUERY_VALUE into the caller's buffer; `narrow` turns string data into UTF-8.
LONG QueryValue(HKEY key, std::u16string_view name, LPDWORD reserved, LPDWORD type, LPBYTE buffer,
                LPDWORD size, bool narrow)
{
    // A buffer without its size is refused, since there would be no limit for the copy.
    if (reserved || (buffer && !size))
        return ERROR_INVALID_PARAMETER;
    DWORD found = 0;
    std::vector<BYTE> data;
    if (LONG r = OnKey(key, KEY_QUERY_VALUE, Use::Read,
                       [&](Hive& hive, KeyId id) { return hive.GetValue(id, name, &found, &data); });
        r != ERROR_SUCCESS)
        return r;
    // Converted before the size is compared, so a narrow caller is told the UTF-8 byte count and
    // not the stored one. Other types pass through unchanged.
    if (narrow && IsStringType(found))
    {
        // The bytes are copied into a string of 16-bit characters, because a byte vector is not
        // typed as such; an odd last byte is left out.
        std::u16string wide(data.size() / 2, u'\0');
        if (!wide.empty())
            std::memcpy(wide.data(), data.data(), wide.size() * 2);
        std::string text = win32::Utf16ToUtf8(std::u16string_view(wide));
        data.assign(text.begin(), text.end());
    }
    // The type is stored before the copy, so the caller gets it even when the result is
    // ERROR_MORE_DATA or just the size was asked for.
    if (type)
        *type = found;
    return CopyOut(data, buffer, size);
}
} // namespace

// ---- keys -------------------------------------------------------------------------

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const void* lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition)
{
    SubKeyRequest q;
    if (LONG r = BeginSubKey(hKey, lpSubKey, samDesired, phkResult, &q); r != ERROR_SUCCESS)
        return r;
    KeyId id = 0;
    bool created = false;
    {
        // One lock covers both the search and the creation, so no other thread can create the key
        // between them and the disposition stays true.
        auto lock = q.ref.hive->Lock();
        LONG r = q.ref.hive->FindKey(q.ref.id, q.names, &id);
        if (r == ERROR_FILE_NOT_FOUND)
        {
            // Needed only if the key is missing; a handle without this right can still open an
            // existing key through this call. On a read-only hive a predefined root lacks it, so
            // creation ends here.
            if (!(q.ref.access & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            r = q.ref.hive->CreateKey(q.ref.id, q.names, &id, &created);
        }
        if (r != ERROR_SUCCESS)
            return r;
    }
    if (lpdwDisposition)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    // The new handle gets the rights asked for, not those of the handle the path started from.
    return NewHandle(q.ref, id, q.access, phkResult);
}

LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, nullptr,
                           phkResult, nullptr);
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    SubKeyRequest q;
    if (LONG r = BeginSubKey(hKey, lpSubKey, samDesired, phkResult, &q); r != ERROR_SUCCESS)
        return r;
    KeyId id = 0;
    {
        auto lock = q.ref.hive->Lock();
        if (LONG r = q.ref.hive->FindKey(q.ref.id, q.names, &id); r != ERROR_SUCCESS)
            return r;
    }
    return NewHandle(q.ref, id, q.access, phkResult);
}

LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    return RegOpenKeyExW(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

LSTATUS RegCloseKey(HKEY hKey)
{
    // Predefined roots are constants without a handle object, so closing one succeeds and does
    // nothing.
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CLASSES_ROOT)
        return ERROR_SUCCESS;
    // Looks the handle up as a registry key first, so that a handle of another kind, such as an
    // event, is not closed by mistake.
    if (!win32::LookupHandleAs<RegistryKey>(reinterpret_cast<HANDLE>(hKey)))
        return ERROR_INVALID_HANDLE;
    // Comes before the handle is unregistered, because the notification requests are filed under
    // its value.
    win32::reg::EndNotifications(hKey);
    return win32::UnregisterHandle(reinterpret_cast<HANDLE>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegFlushKey(HKEY hKey)
{
    // Every write is committed when its call returns.
    KeyRef ref;
    // All that is left to do is to check that the handle resolves.
    return Resolve(hKey, &ref);
}

// ---- values ----------------------------------------------------------------------

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData)
{
    return QueryValue(hKey, ValueName(lpValueName), lpReserved, lpType, lpData, lpcbData, false);
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData)
{
    // Null data with a length of zero is allowed and stores an empty value.
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    auto name = ValueName(lpValueName);
    if (name.size() > kMaxValueName)
        return ERROR_INVALID_PARAMETER;
    // The lambda runs before OnKey returns, so capturing the name view and the caller's data by
    // reference is sound.
    return OnKey(hKey, KEY_SET_VALUE, Use::Change,
                 [&](Hive& hive, KeyId id) { return hive.SetValue(id, name, dwType, lpData, cbData); });
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    return OnKey(hKey, KEY_SET_VALUE, Use::Change,
                 [&](Hive& hive, KeyId id) { return hive.DeleteValue(id, ValueName(lpValueName)); });
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData)
{
    std::u16string name = lpValueName ? win32::Utf8ToUtf16(lpValueName) : std::u16string();
    return QueryValue(hKey, name, lpReserved, lpType, lpData, lpcbData, true);
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData)
{
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    std::u16string name = lpValueName ? win32::Utf8ToUtf16(lpValueName) : std::u16string();
    // Only string types are converted; numbers and binary data must keep their exact bytes.
    if (!IsStringType(dwType))
        return RegSetValueExW(hKey, name.c_str(), Reserved, dwType, lpData, cbData);
    std::u16string wide =
        win32::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0));
    // The length is counted again in bytes of UTF-16: "abc" with its terminator comes in as 4
    // bytes and is stored as 8.
    return RegSetValueExW(hKey, name.c_str(), Reserved, dwType, reinterpret_cast<const BYTE*>(wide.data()),
                          static_cast<DWORD>(wide.size() * 2));
}

// ---- enumeration -----------------------------------------------------------------

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    if (!lpName || !lpcchName || lpReserved)
        return ERROR_INVALID_PARAMETER;
    std::u16string name;
    std::int64_t written = 0;
    if (LONG r = OnKey(hKey, KEY_ENUMERATE_SUB_KEYS, Use::Read,
                       [&](Hive& hive, KeyId id) { return hive.EnumKey(id, dwIndex, &name, &written); });
        r != ERROR_SUCCESS)
        return r;
    // The capacity is passed by value, so the same variable can receive the length. A name that
    // does not fit ends the call before the class and the time are written.
    if (LONG r = CopyName(name, lpName, *lpcchName, lpcchName); r != ERROR_SUCCESS)
        return r;
    // Keys have no class here, so an empty one is reported.
    if (lpClass && lpcchClass && *lpcchClass > 0)
    {
        lpClass[0] = u'\0';
        *lpcchClass = 0;
    }
    if (lpftLastWriteTime)
        *lpftLastWriteTime = FileTimeOf(written);
    return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName)
{
    // The length comes back into this function's own copy of cchName, so the caller learns of the
    // name only through the terminated buffer.
    return RegEnumKeyExW(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    win32::reg::Value value;
    if (LONG r = OnKey(hKey, KEY_QUERY_VALUE, Use::Read,
                       [&](Hive& hive, KeyId id) { return hive.EnumValue(id, dwIndex, &value); });
        r != ERROR_SUCCESS)
        return r;
    // The name is copied before the data, so if only the data buffer is too small, the caller
    // already has the name along with ERROR_MORE_DATA and the needed size.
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
    SubKeyRequest q;
    if (LONG r = ResolvePath(hKey, lpSubKey, Use::Change, &q); r != ERROR_SUCCESS)
        return r;
    if (q.names.empty())
        return ERROR_ACCESS_DENIED; // a key cannot delete itself through its own handle
    // The hive deletes a child by name, so the path is split into parent and last name: "A\B\C"
    // searches for "A\B" and then deletes "C" from it.
    std::u16string last = std::move(q.names.back());
    q.names.pop_back();
    // Held from finding the parent to the deletion, so the parent's id cannot go stale in between.
    auto lock = q.ref.hive->Lock();
    KeyId parent = 0;
    if (LONG r = q.ref.hive->FindKey(q.ref.id, q.names, &parent); r != ERROR_SUCCESS)
        return r;
    return q.ref.hive->DeleteKey(parent, last);
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey)
{
    SubKeyRequest q;
    if (LONG r = ResolvePath(hKey, lpSubKey, Use::Change, &q); r != ERROR_SUCCESS)
        return r;
    auto lock = q.ref.hive->Lock();
    KeyId key = 0;
    if (LONG r = q.ref.hive->FindKey(q.ref.id, q.names, &key); r != ERROR_SUCCESS)
        return r;
    // The second argument is true only if a sub-key was named, which tells the hive apart from a
    // call aimed at the open key itself.
    return q.ref.hive->DeleteTree(key, !q.names.empty());
}

// ---- information -------------------------------------------------------------------

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime)
{
    if (lpReserved)
        return ERROR_INVALID_PARAMETER;
    win32::reg::KeyInfo info;
    if (LONG r = OnKey(hKey, KEY_QUERY_VALUE, Use::Read,
                       [&](Hive& hive, KeyId id) { return hive.Info(id, &info); });
        r != ERROR_SUCCESS)
        return r;
    // Each output is optional and tested by itself. Class and security descriptor are not kept, so
    // their lengths are reported as 0.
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
        *lpftLastWriteTime = FileTimeOf(info.written);
    return ERROR_SUCCESS;
}

// ---- change notification -------------------------------------------------------------

LSTATUS RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter, HANDLE hEvent,
                                BOOL fAsynchronous)
{
    constexpr DWORD kFilters = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES | REG_NOTIFY_CHANGE_LAST_SET |
                               REG_NOTIFY_CHANGE_SECURITY;
    // At least one known filter and no unknown bit is required. An asynchronous request also needs
    // an event, as nothing else would tell the caller of the change.
    if (!(dwNotifyFilter & kFilters) || (dwNotifyFilter & ~kFilters) || (fAsynchronous && !hEvent))
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG r = ResolveWith(hKey, KEY_NOTIFY, &ref); r != ERROR_SUCCESS)
        return r;
    // Returns at once; the caller waits on its own event.
    if (fAsynchronous)
        return win32::reg::RequestNotification(ref.hive, ref.id, bWatchSubtree != FALSE, hEvent, hKey);
    // A synchronous request waits for its own event.
    HANDLE own = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!own)
        return ERROR_NOT_ENOUGH_MEMORY;
    LONG r = win32::reg::RequestNotification(ref.hive, ref.id, bWatchSubtree != FALSE, own, hKey);
    // Waits only if the request was accepted, as otherwise nothing would signal the event. The
    // hive's lock is not held here, so other threads can make the very change being waited for.
    if (r == ERROR_SUCCESS)
        WaitForSingleObject(own, INFINITE);
    CloseHandle(own);
    return r;
}

// ---- the hives ------------------------------------------------------------------------

namespace win32
{
namespace
{
// The hive of a predefined root key; the per-user classes live in the user's.
bool HiveOf(HKEY root, HiveKind* kind)
{
    // On false the kind is left unset, so callers must test the result before they use it, as the
    // two functions below do with an empty string for other keys.
    if (root == HKEY_CURRENT_USER || root == HKEY_CLASSES_ROOT)
        *kind = HiveKind::User;
    else if (root == HKEY_LOCAL_MACHINE)
        *kind = HiveKind::Machine;
    else
        return false;
    return true;
}
} // namespace

std::string RegistryHivePath(HKEY root)
{
    HiveKind kind;
    return HiveOf(root, &kind) ? Hive::PathFor(kind) : std::string();
}

void CloseRegistryHives() { Hive::CloseAll(); }

std::string RegistrySetAsideFile(HKEY root)
{
    HiveKind kind;
    return HiveOf(root, &kind) ? Hive::SetAsideFile(kind) : std::string();
}
} // namespace win32

// Lets go of the members only, among them this key's share of the hive; ending notifications is
// the task of RegCloseKey.
win32::reg::RegistryKey::~RegistryKey() = default;
