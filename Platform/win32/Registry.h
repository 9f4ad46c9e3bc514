// The registry: hives, keys and values, as the system's code calls them.
//
// Two hives are stored, each in one SQLite database:
//   HKEY_CURRENT_USER   $XDG_CONFIG_HOME/Vor Systems/registry.db (per user)
//   HKEY_LOCAL_MACHINE  <program folder>/../etc/machine.db (per installation)
// LUMIO_REGISTRY_DIR, when set, holds both files instead ("registry.db" and
// "machine.db"). Beside each file SQLite keeps its "-wal" and "-shm" files,
// and every committed write touches a "-notify" file that change
// notification watches. HKEY_CLASSES_ROOT is HKEY_CURRENT_USER
// "Software\Classes".
//
// A hive whose file cannot be written is opened read-only: reads work, every
// write and every open or create asking for write access answers
// ERROR_ACCESS_DENIED, as a machine-wide key does for a user without rights.
// LUMIO_REGISTRY_READONLY (a list such as "HKLM" or "HKCU,HKLM") opens the
// named hives read-only on purpose.
//
// Every write call is one transaction (or part of a RegistryWriteGroup's);
// two processes writing the same hive wait for each other instead of
// failing: a call waits up to six times ten seconds for another program's
// write (LUMIO_REGISTRY_BUSY_MS sets the ten), then answers ERROR_BUSY with
// nothing changed. A committed write survives a crash of the program. A
// database file that SQLite finds damaged (not a database, corrupt, failing
// its quick check, or another program's database) is renamed to
// "<file>.damaged-<time>" (never deleted), the event is written to standard
// error, and a fresh, empty hive takes its place; a file that is only busy,
// or cannot be read for a passing reason (full disc, I/O error), stays where
// it is and opening is tried again by the next call.
//
// Key paths use '\' between names; empty names between separators are
// ignored. Key and value names compare case-insensitively and keep the case
// they were created with. Sub-keys enumerate in case-insensitive name order,
// values in the order they were first set.
//
// HKEYs are handles in the process-wide kernel-object table: RegCloseKey (or
// CloseHandle) releases them, a closed HKEY is ERROR_INVALID_HANDLE. A key
// deleted while a handle to it is open answers ERROR_KEY_DELETED through that
// handle. The predefined roots need no closing.
//
// To look at a hive: sqlite3 "<file>" 'SELECT * FROM registry' lists every
// value with its key path, name, type and data.
#pragma once

#include "Platform/win32/Types.h"

#include <memory>
#include <string>

using LSTATUS = LONG;

// ---- predefined roots (the Windows values, sign-extended) -------------------
#define LUMIO_PREDEFINED_HKEY(v) (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(v)))))
#define HKEY_CLASSES_ROOT LUMIO_PREDEFINED_HKEY(0x80000000u)
#define HKEY_CURRENT_USER LUMIO_PREDEFINED_HKEY(0x80000001u)
#define HKEY_LOCAL_MACHINE LUMIO_PREDEFINED_HKEY(0x80000002u)

// ---- access rights -----------------------------------------------------------
#ifndef DELETE
#define DELETE 0x00010000u
#endif
#ifndef READ_CONTROL
#define READ_CONTROL 0x00020000u
#endif
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000u
#endif
#ifndef MAXIMUM_ALLOWED
#define MAXIMUM_ALLOWED 0x02000000u
#endif
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_EXECUTE 0x20019u
#define KEY_ALL_ACCESS 0xF003Fu

// ---- options and dispositions ------------------------------------------------
#define REG_OPTION_NON_VOLATILE 0x0u
#define REG_OPTION_VOLATILE 0x1u
#define REG_CREATED_NEW_KEY 0x1u
#define REG_OPENED_EXISTING_KEY 0x2u

// ---- value types ---------------------------------------------------------------
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u
#define REG_QWORD_LITTLE_ENDIAN 11u

// ---- change notification filter ----------------------------------------------
#define REG_NOTIFY_CHANGE_NAME 0x1u
#define REG_NOTIFY_CHANGE_ATTRIBUTES 0x2u
#define REG_NOTIFY_CHANGE_LAST_SET 0x4u
#define REG_NOTIFY_CHANGE_SECURITY 0x8u

// Keys and their names. Name buffers count WCHARs; on input the size includes
// room for the terminator, on success it is set to the name's length without
// it. A name that does not fit gives ERROR_MORE_DATA. Data buffers count
// bytes; data that does not fit gives ERROR_MORE_DATA with the needed size in
// *lpcbData, a null data pointer asks for the size only.

// Creates the sub-key (and missing keys above it) or opens it when it exists;
// *lpdwDisposition tells which. lpClass and lpSecurityAttributes are ignored.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const void* lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition);
LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
// Opens an existing key; a null or empty sub-key opens hKey itself again.
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
LSTATUS RegCloseKey(HKEY hKey);
LSTATUS RegFlushKey(HKEY hKey);

// Values. A null or empty name is the key's default value.
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData);
LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// The narrow forms take names and string data in the ANSI code page (UTF-8).
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData);

// Enumeration by index from 0; past the end ERROR_NO_MORE_ITEMS.
LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
LSTATUS RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName);
LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                      LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);

// Deletes a key without sub-keys (ERROR_ACCESS_DENIED when it has some).
LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
// Deletes the sub-key with everything below it; with a null sub-key, deletes
// everything below hKey (its values and sub-keys) and keeps hKey.
LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);

// Counts and longest lengths (names in WCHARs without terminator, data in
// bytes) and the last time the key or its values were written.
LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime);

// Signals hEvent once when the key (or, with bWatchSubtree, anything below it)
// changes: keys added or deleted, values set or deleted, in this process or in
// any other. The request ends with that signal, or with RegCloseKey of hKey,
// which signals it too. With fAsynchronous FALSE the call itself waits for
// the change (hEvent is then ignored). The key needs KEY_NOTIFY access. Every
// filter bit is answered by any change of the key: a caller watching only
// values may also be woken by a sub-key added, and reads what it needs.
LSTATUS RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter, HANDLE hEvent,
                                BOOL fAsynchronous);

#define RegCreateKeyEx RegCreateKeyExW
#define RegCreateKey RegCreateKeyW
#define RegOpenKeyEx RegOpenKeyExW
#define RegOpenKey RegOpenKeyW
#define RegQueryValueEx RegQueryValueExW
#define RegSetValueEx RegSetValueExW
#define RegDeleteValue RegDeleteValueW
#define RegEnumKeyEx RegEnumKeyExW
#define RegEnumKey RegEnumKeyW
#define RegEnumValue RegEnumValueW
#define RegDeleteKey RegDeleteKeyW
#define RegDeleteTree RegDeleteTreeW
#define RegQueryInfoKey RegQueryInfoKeyW

namespace win32
{
// The database file behind a predefined root (HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE), as it would be opened now; empty for other keys.
std::string RegistryHivePath(HKEY root);

// Closes the open hives so that the next call opens them again from the
// current environment (tests point LUMIO_REGISTRY_DIR at a fresh folder and
// call this). Keys opened before stay usable on the hive they were opened on.
void CloseRegistryHives();

// The name the damaged database file of a root was renamed to, when the last
// opening of that hive found it damaged; else empty.
std::string RegistrySetAsideFile(HKEY root);

namespace reg
{
class Hive;
}

// A write group: while it lives, this thread's writes to the hives of the
// given keys (one or two; a null key is skipped) share one transaction per
// hive, so a program saving dozens of values pays for one commit. Each call
// still answers for itself; others see the writes, and change notification
// reports them, when the group commits. Other threads' calls on those hives
// wait for its end. Groups nest; the outermost commits. The destructor
// commits what Commit() did not:
//
//     win32::RegistryWriteGroup group(key);
//     RegSetValueExW(key, u"Width", 0, REG_DWORD, ...);
//     RegSetValueExW(key, u"Height", 0, REG_DWORD, ...);
//     LONG saved = group.Commit();   // ERROR_SUCCESS: both are stored
class RegistryWriteGroup
{
public:
    explicit RegistryWriteGroup(HKEY key, HKEY other = nullptr);
    ~RegistryWriteGroup();
    RegistryWriteGroup(const RegistryWriteGroup&) = delete;
    RegistryWriteGroup& operator=(const RegistryWriteGroup&) = delete;

    // ERROR_SUCCESS, or why the group could not begin (ERROR_INVALID_HANDLE,
    // ERROR_ACCESS_DENIED for a read-only hive, ERROR_BUSY ...); the writes
    // are then made one by one as without a group.
    LONG Status() const { return status_; }
    // Commits the writes; the first failure's status. Later calls do nothing.
    LONG Commit();

private:
    std::shared_ptr<reg::Hive> hives_[2];
    LONG status_ = ERROR_SUCCESS;
};
} // namespace win32
