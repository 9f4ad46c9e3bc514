// CSettingsKey: one settings location in the registry, kept in one or two
// places.
//
// A one-place key has a write key (created below one root) that is also its
// read key. A two-place key reads the per-user key first and the machine key
// second, and writes the machine key, or the per-user key when the machine
// key refuses the write:
//
//     CSettingsKey key(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
//                      u"Software\\Vor Systems\\PlugIns\\V2");
//     key.SetDWORD(u"Count", 3);        // machine-wide, or per user when HKLM is read-only
//     DWORD n = key.GetDWORD(u"Count", 0);
//
// The write rule, shared by every setter: the value goes to the write key
// (ERROR_CANTWRITE without one); when a second write key exists, a write that
// succeeded deletes the value of that name from it, and a write that failed is
// made there instead, whose status is returned. Reads ask the read key, then
// the fallback read key. String lists are stored as REG_BINARY: each string
// with its terminator, then one more terminator.
//
// The object owns the keys it holds and closes each exactly once (the read key
// may be the write key's very handle, the fallback read key the second write
// key's). It is used by one thread at a time.
#pragma once

#include "Common/foundation/Table.h"
#include "Platform/win32/Registry.h"

#include <vector>

// A table of narrow strings allocated as new char[]; owners that hand their
// strings over call SetOwnsItems(1).
class NarrowStringTable : public Table<char, char*>
{
public:
    explicit NarrowStringTable(int capacity = 32);
    static void FreeString(char* string);
};

class CSettingsKey
{
public:
    // All keys null: every read fails and every write is ERROR_CANTWRITE until
    // the key is pointed somewhere with the four open calls below.
    CSettingsKey();
    // One place: the sub-key is created below the root for reading and
    // writing (or, when that fails, opened for reading).
    CSettingsKey(HKEY root, LPCWSTR subKeyPath);
    // Two places, each key at the same sub-key path, opened or created in this
    // order: read key, write key, fallback read key, second write key.
    CSettingsKey(HKEY readRoot, HKEY writeRoot, HKEY fallbackRoot, HKEY secondWriteRoot, LPCWSTR subKeyPath);
    // A child of another settings key, with the parent's layout.
    CSettingsKey(const CSettingsKey& parent, LPCWSTR subKeyPath);
    ~CSettingsKey();
    CSettingsKey(const CSettingsKey&) = delete;
    CSettingsKey& operator=(const CSettingsKey&) = delete;

    // Re-pointing: on success the field's old handle is closed (unless its
    // partner field still holds it) and the new one kept; on failure the field
    // keeps its handle. Each returns the registry's status.
    LONG OpenReadKey(HKEY root, LPCWSTR subKeyPath);
    LONG OpenFallbackReadKey(HKEY root, LPCWSTR subKeyPath);
    LONG ReopenWriteKey(HKEY root, LPCWSTR subKeyPath);
    LONG ReopenSecondWriteKey(HKEY root, LPCWSTR subKeyPath);

    // ---- reading (read key, then fallback read key) ----
    // The first four bytes of the value whatever its type; the default when
    // neither key has it or it is longer than four bytes.
    DWORD GetDWORD(LPCWSTR valueName, DWORD defaultValue) const;
    // The raw query; with a null buffer a size query that succeeds.
    LONG QueryValue(LPCWSTR valueName, void* buffer, DWORD* size) const;
    LONG QueryValueEx(LPCWSTR valueName, DWORD* type, void* buffer, DWORD* size) const;
    // The same through the narrow calls: string data comes back as UTF-8.
    LONG QueryValueNarrow(LPCWSTR valueName, DWORD* type, void* buffer, DWORD* size) const;
    LONG QueryValueNarrow(LPCWSTR valueName, void* buffer, DWORD* size) const;
    // The stored bytes in a new buffer the caller frees with delete[], or null
    // when the value is missing; *size (optional) gets their number.
    BYTE* GetStringValue(LPCWSTR valueName, DWORD* size = nullptr) const;
    BYTE* GetString(LPCWSTR valueName, DWORD* size = nullptr) const { return GetStringValue(valueName, size); }
    // Empties the table, makes it own its strings and fills it from a list
    // value. 0, the query's status, or -1 for a value of odd length. Empty
    // strings inside the list are kept.
    LONG GetStringList(LPCWSTR valueName, StringTable& table) const;
    // The same for narrow strings; the list ends at its first empty string.
    LONG GetStringListNarrow(LPCWSTR valueName, NarrowStringTable& table) const;
    // Adds the strings of a list value to a combo box (CB_ADDSTRING, in
    // stored order) until the first empty one; 0 or the query's status. A
    // value cut inside a string ends with that string.
    LONG FillComboList(LPCWSTR valueName, HWND combo) const;

    // ---- enumerating: the read key's names, or the fallback's when the read
    // key is missing or has none; returns 0 ----
    LONG EnumSubKeys(StringTable& table) const;
    LONG EnumValueNames(StringTable& table) const;

    // ---- writing (the write rule) ----
    LONG SetString(LPCWSTR valueName, LPCWSTR text);
    LONG SetStringNarrow(LPCWSTR valueName, LPCSTR text);
    LONG SetDWORD(LPCWSTR valueName, DWORD value);
    LONG SetBinary(LPCWSTR valueName, const void* data, DWORD size);
    // A block of terminated strings ended by an empty one, as REG_BINARY.
    LONG SetMultiString(LPCWSTR valueName, LPCWSTR block);
    LONG SetStringList(LPCWSTR valueName, const StringTable& table);
    LONG SetStringListNarrow(LPCWSTR valueName, const NarrowStringTable& table);
    // Stores a combo box's items as a list value (PrepareComboList: the
    // current text first with addCurrent, at most maxItems items and
    // maxBytes bytes, each limit ignored when 0).
    LONG SaveComboList(LPCWSTR valueName, int maxItems, HWND combo, BOOL addCurrent, int maxBytes);

    // ---- deleting ----
    // From the second write key, then the write key; the write key's status.
    LONG DeleteValue(LPCWSTR valueName);
    // Below both write keys; a sub-key with sub-keys of its own stays.
    void DeleteSubKey(LPCWSTR subKeyName);

    // ---- writing a group ----
    // Writes through the key while a WriteGroup of it lives share one
    // transaction per hive (see win32::RegistryWriteGroup), so a dialog
    // saving dozens of options pays for one commit; other programs see them
    // when the group commits. Each write still answers for itself:
    //     CSettingsKey::WriteGroup group(key);
    //     key.SetDWORD(u"Width", 640);
    //     key.SetDWORD(u"Height", 480);
    //     LONG saved = group.Commit(); // also done by the destructor
    class WriteGroup
    {
    public:
        explicit WriteGroup(const CSettingsKey& key) : group(key.writeKey, key.secondWriteKey) {}
        LONG Commit() { return group.Commit(); }

    private:
        win32::RegistryWriteGroup group;
    };

    HKEY GetReadKey() const { return readKey; }
    HKEY GetFallbackReadKey() const { return fallbackReadKey; }
    HKEY GetWriteKey() const { return writeKey; }
    HKEY GetSecondWriteKey() const { return secondWriteKey; }
    LPCWSTR GetSubKeyPath() const { return subKeyPath_; }

private:
    template <class Write> LONG WriteRule(LPCWSTR valueName, Write write);
    LONG ReadBlock(LPCWSTR valueName, std::vector<BYTE>* block, DWORD* stored) const;

    HKEY readKey = nullptr;
    HKEY fallbackReadKey = nullptr;
    HKEY writeKey = nullptr;
    HKEY secondWriteKey = nullptr;
    WCHAR* subKeyPath_ = nullptr;
};

// The list block of a combo box's items, as SaveComboList stores it: the
// strings with their terminators and one more terminator. With addCurrent
// the current text (the selected item's when the selection is above 0, else
// the edit text, at most 260 characters), when not empty, first replaces an
// item of the same text (CB_FINDSTRINGEXACT, no case) and becomes item 0,
// selected. At most maxItems items (0: all); the list ends before the first
// item that would take it over maxBytes bytes (0: no limit).
std::vector<WCHAR> PrepareComboList(HWND combo, int maxItems, BOOL addCurrent, int maxBytes);
// Adds the strings of a stored list block to a combo box until the first
// empty one; the bytes need not end in a terminator. Returns the count added.
int AddComboListBlock(HWND combo, const BYTE* bytes, DWORD size);

// Deletes the sub-key below the root with every key below it. The status of
// the final deletion, or of opening the sub-key when that fails.
LONG DeleteRegistryTree(HKEY root, LPCWSTR subKeyPath);

// Copies the source key's values and sub-keys (all levels) into the
// destination sub-key below the destination parent, which is created when
// missing. A key copied into one of its own children skips that child (and
// every sub-key whose name begins the child's name). 0 or the failure status;
// what was copied before a failure stays.
LONG CopyRegistryTree(HKEY source, HKEY destinationParent, LPCWSTR destinationSubKey);
