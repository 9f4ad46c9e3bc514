/*
 * Reads and writes registry values through up to four handles: reads try readKey and then
 * fallbackReadKey, and writes go to writeKey with secondWriteKey as the substitute. A read and a
 * write field may hold the same handle, so closing and replacing handles must compare the two
 * first. Lists of strings are kept as binary blocks of zero-terminated strings with one more zero
 * at the end, and the combo box functions fill a list from such a block or build one from it. Two
 * free functions delete and copy whole key trees.
 */
#include "Common/foundation/SettingsKey.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;

// Copies exactly length characters and adds the terminator, so the source need not be terminated.
// The copy comes from new[] and belongs to the caller or to the table it is added to.
WCHAR* CopyWide(LPCWSTR text, std::size_t length)
{
    auto* copy = new WCHAR[length + 1];
    std::memcpy(copy, text, length * sizeof(WCHAR));
    copy[length] = u'\0';
    return copy;
}

WCHAR* CopyWide(LPCWSTR text) { return text ? CopyWide(text, wcslen(text)) : nullptr; }

// A null root is refused before the API is called, so a constructor can be given null for a root
// it does not want and just gets no handle there.
LONG OpenForReading(HKEY root, LPCWSTR path, HKEY* key)
{
    if (!root)
        return ERROR_INVALID_HANDLE;
    return RegOpenKeyExW(root, path, 0, KEY_READ, key);
}

// Opens the key or creates it when it does not exist, so asking for a write handle can leave a new
// empty key behind.
LONG CreateForWriting(HKEY root, LPCWSTR path, HKEY* key)
{
    if (!root)
        return ERROR_INVALID_HANDLE;
    return RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, kReadWrite, nullptr, key, nullptr);
}

// Stores a new handle in a field, closing the old one unless the partner
// field still holds it.
void Repoint(HKEY& field, HKEY partner, HKEY fresh)
{
    // The partner is compared because closing a shared handle would leave the other field with a
    // dead one.
    if (field && field != partner)
        RegCloseKey(field);
    field = fresh;
}

std::string Narrow(LPCWSTR name) { return name ? win32::Utf16ToUtf8(name) : std::string(); }

// Bytes of a list block: the strings with their terminators and one more.
template <class Table, class Char> std::vector<Char> ListBlock(const Table& table)
{
    // The strings "ab" and "c" give a b 0 c 0 0, six characters. A null entry is written like an
    // empty string, and an empty table gives a single zero.
    std::vector<Char> block;
    for (int i = 0; i < table.GetCount(); ++i)
    {
        const Char* s = table.GetAt(i);
        if (s)
            while (*s)
                block.push_back(*s++);
        block.push_back(Char(0));
    }
    block.push_back(Char(0));
    return block;
}
} // namespace

// The base table is given FreeString because the strings come from new char[] and need delete[].
NarrowStringTable::NarrowStringTable(int capacity) : Table<char, char*>(capacity, &NarrowStringTable::FreeString) {}

void NarrowStringTable::FreeString(char* string) { delete[] string; }

// ---- construction -----------------------------------------------------------------

CSettingsKey::CSettingsKey() = default;

// With a single root the write handle also serves for reading. When the key cannot be opened for
// writing, a read-only handle is tried, so the values stay readable and writes return
// ERROR_CANTWRITE.
CSettingsKey::CSettingsKey(HKEY root, LPCWSTR subKeyPath) : subKeyPath_(CopyWide(subKeyPath))
{
    if (CreateForWriting(root, subKeyPath, &writeKey) == ERROR_SUCCESS)
        readKey = writeKey;
    else
    {
        writeKey = nullptr;
        if (OpenForReading(root, subKeyPath, &readKey) != ERROR_SUCCESS)
            readKey = nullptr;
    }
}

// The four handles are opened independently. A failure is not reported; it leaves that one field
// null, and the reading and writing methods go on with the others.
CSettingsKey::CSettingsKey(HKEY readRoot, HKEY writeRoot, HKEY fallbackRoot, HKEY secondWriteRoot,
                           LPCWSTR subKeyPath)
    : subKeyPath_(CopyWide(subKeyPath))
{
    if (OpenForReading(readRoot, subKeyPath, &readKey) != ERROR_SUCCESS)
        readKey = nullptr;
    if (CreateForWriting(writeRoot, subKeyPath, &writeKey) != ERROR_SUCCESS)
        writeKey = nullptr;
    if (OpenForReading(fallbackRoot, subKeyPath, &fallbackReadKey) != ERROR_SUCCESS)
        fallbackReadKey = nullptr;
    if (CreateForWriting(secondWriteRoot, subKeyPath, &secondWriteKey) != ERROR_SUCCESS)
        secondWriteKey = nullptr;
}

// Opens the same subkey below each of the parent's handles. The write keys come first: creating
// the subkey there makes it exist for a read handle that looks in the same place.
CSettingsKey::CSettingsKey(const CSettingsKey& parent, LPCWSTR subKeyPath) : subKeyPath_(CopyWide(subKeyPath))
{
    if (parent.writeKey && CreateForWriting(parent.writeKey, subKeyPath, &writeKey) != ERROR_SUCCESS)
        writeKey = nullptr;
    if (parent.secondWriteKey &&
        CreateForWriting(parent.secondWriteKey, subKeyPath, &secondWriteKey) != ERROR_SUCCESS)
        secondWriteKey = nullptr;
    // Where the parent reads and writes through one handle, so does the child. If the child could
    // not be opened for writing, it still gets a read handle of its own from the parent's.
    if (writeKey && parent.readKey == parent.writeKey)
        readKey = writeKey;
    else if (parent.readKey && OpenForReading(parent.readKey, subKeyPath, &readKey) != ERROR_SUCCESS)
        readKey = nullptr;
    if (secondWriteKey && parent.fallbackReadKey == parent.secondWriteKey)
        fallbackReadKey = secondWriteKey;
    else if (parent.fallbackReadKey &&
             OpenForReading(parent.fallbackReadKey, subKeyPath, &fallbackReadKey) != ERROR_SUCCESS)
        fallbackReadKey = nullptr;
}

// A handle held by both a read and a write field is closed once, through the read field.
CSettingsKey::~CSettingsKey()
{
    if (readKey)
        RegCloseKey(readKey);
    if (fallbackReadKey)
        RegCloseKey(fallbackReadKey);
    if (writeKey && writeKey != readKey)
        RegCloseKey(writeKey);
    if (secondWriteKey && secondWriteKey != fallbackReadKey)
        RegCloseKey(secondWriteKey);
    delete[] subKeyPath_;
}

// ---- re-pointing ----------------------------------------------------------------------

LONG CSettingsKey::OpenReadKey(HKEY root, LPCWSTR subKeyPath)
{
    // The new key is opened before the old handle is given up, so a failure leaves this object
    // reading where it did before.
    HKEY fresh = nullptr;
    LONG r = OpenForReading(root, subKeyPath, &fresh);
    if (r == ERROR_SUCCESS)
        Repoint(readKey, writeKey, fresh);
    return r;
}

LONG CSettingsKey::OpenFallbackReadKey(HKEY root, LPCWSTR subKeyPath)
{
    HKEY fresh = nullptr;
    LONG r = OpenForReading(root, subKeyPath, &fresh);
    if (r == ERROR_SUCCESS)
        Repoint(fallbackReadKey, secondWriteKey, fresh);
    return r;
}

LONG CSettingsKey::ReopenWriteKey(HKEY root, LPCWSTR subKeyPath)
{
    HKEY fresh = nullptr;
    // Only the write side moves. After the constructor with one root both fields hold the same
    // handle; Repoint then leaves it open, and readKey goes on reading the old key.
    LONG r = CreateForWriting(root, subKeyPath, &fresh);
    if (r == ERROR_SUCCESS)
        Repoint(writeKey, readKey, fresh);
    return r;
}

LONG CSettingsKey::ReopenSecondWriteKey(HKEY root, LPCWSTR subKeyPath)
{
    HKEY fresh = nullptr;
    LONG r = CreateForWriting(root, subKeyPath, &fresh);
    // Works like ReopenWriteKey, with fallbackReadKey as the field that may share the old handle.
    if (r == ERROR_SUCCESS)
        Repoint(secondWriteKey, fallbackReadKey, fresh);
    return r;
}

// ---- reading --------------------------------------------------------------------------

DWORD CSettingsKey::GetDWORD(LPCWSTR valueName, DWORD defaultValue) const
{
    // The first key that gives a value wins. The value's type is not checked, but one longer than
    // four bytes fails the query and counts as missing, so the fallback key or the default answers
    // instead.
    for (HKEY key : {readKey, fallbackReadKey})
    {
        if (!key)
            continue;
        DWORD value = 0, size = 4;
        if (RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
            ERROR_SUCCESS)
            return value;
    }
    return defaultValue;
}

LONG CSettingsKey::QueryValueEx(LPCWSTR valueName, DWORD* type, void* buffer, DWORD* size) const
{
    // A failed query may have overwritten *size, so the caller's capacity is kept and put back
    // before the fallback key is asked. Any failure of the first key leads to the fallback, not
    // just a missing value.
    DWORD given = size ? *size : 0;
    LONG r = RegQueryValueExW(readKey, valueName, nullptr, type, static_cast<BYTE*>(buffer), size);
    if (r != ERROR_SUCCESS && fallbackReadKey)
    {
        if (size)
            *size = given;
        r = RegQueryValueExW(fallbackReadKey, valueName, nullptr, type, static_cast<BYTE*>(buffer), size);
    }
    // With a null buffer the caller only wants the size, so being told that there is more data is
    // a success.
    if (!buffer && r == ERROR_MORE_DATA)
        r = ERROR_SUCCESS;
    return r;
}

LONG CSettingsKey::QueryValue(LPCWSTR valueName, void* buffer, DWORD* size) const
{
    return QueryValueEx(valueName, nullptr, buffer, size);
}

LONG CSettingsKey::QueryValueNarrow(LPCWSTR valueName, DWORD* type, void* buffer, DWORD* size) const
{
    // Follows the same steps as QueryValueEx through the narrow API, with the value's name
    // converted to UTF-8.
    std::string name = Narrow(valueName);
    DWORD given = size ? *size : 0;
    LONG r = RegQueryValueExA(readKey, name.c_str(), nullptr, type, static_cast<BYTE*>(buffer), size);
    if (r != ERROR_SUCCESS && fallbackReadKey)
    {
        if (size)
            *size = given;
        r = RegQueryValueExA(fallbackReadKey, name.c_str(), nullptr, type, static_cast<BYTE*>(buffer), size);
    }
    if (!buffer && r == ERROR_MORE_DATA)
        r = ERROR_SUCCESS;
    return r;
}

LONG CSettingsKey::QueryValueNarrow(LPCWSTR valueName, void* buffer, DWORD* size) const
{
    return QueryValueNarrow(valueName, nullptr, buffer, size);
}

// Finds the key that has the value and its size with a first query, then reads the bytes with a
// second one on the same key. Null means that the value is missing or the second read failed, for
// instance because the value grew in between. No terminator is added: the caller has to go by
// *size.
BYTE* CSettingsKey::GetStringValue(LPCWSTR valueName, DWORD* size) const
{
    if (size)
        *size = 0;
    HKEY answered = nullptr;
    DWORD stored = 0;
    for (HKEY key : {readKey, fallbackReadKey})
    {
        // Reset for each key, so that a size from a failed query is not carried over.
        stored = 0;
        if (key && RegQueryValueExW(key, valueName, nullptr, nullptr, nullptr, &stored) == ERROR_SUCCESS)
        {
            answered = key;
            break;
        }
    }
    if (!answered)
        return nullptr;
    // An empty value gets a buffer of one byte and a size of 0, so the result is still not null
    // and differs from a missing value.
    std::unique_ptr<BYTE[]> buffer(new BYTE[stored ? stored : 1]);
    DWORD got = stored;
    if (RegQueryValueExW(answered, valueName, nullptr, nullptr, buffer.get(), &got) != ERROR_SUCCESS)
        return nullptr;
    if (size)
        *size = got;
    return buffer.release(); // the caller's, freed with delete[]
}

// The stored bytes of a list value followed by one zero character (two zero
// bytes), and the stored size. 0, the query's status, or -1 for an odd size
// (left to the wide reader to refuse).
LONG CSettingsKey::ReadBlock(LPCWSTR valueName, std::vector<BYTE>* block, DWORD* stored) const
{
    *stored = 0;
    LONG r = QueryValue(valueName, nullptr, stored);
    if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA)
        return r;
    // The extra zeros stop the string functions inside the block even when the stored value lacks
    // its terminators.
    block->assign(static_cast<std::size_t>(*stored) + 2, 0);
    DWORD size = *stored;
    r = QueryValue(valueName, block->data(), &size);
    if (r != ERROR_SUCCESS)
        return r;
    // The value may have changed between the two queries: never trust more
    // than the buffer holds.
    *stored = std::min(size, *stored);
    return ERROR_SUCCESS;
}

LONG CSettingsKey::GetStringList(LPCWSTR valueName, StringTable& table) const
{
    // The table is emptied before anything is read, so after a failure it holds no old strings. It
    // must own its items because each one added is a fresh copy.
    table.RemoveAll();
    table.SetOwnsItems(1);
    DWORD stored = 0;
    LONG r = QueryValue(valueName, nullptr, &stored);
    if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA)
        return r;
    // Wide characters take two bytes, so an odd size cannot be a wide list.
    if (stored % 2 != 0)
        return -1;
    std::vector<BYTE> block;
    if (LONG q = ReadBlock(valueName, &block, &stored); q != ERROR_SUCCESS)
        return q;
    std::size_t chars = stored / 2;
    // One zero more than the stored characters, so the last string ends even if the value was cut
    // short.
    std::vector<WCHAR> text(chars + 1, u'\0');
    std::memcpy(text.data(), block.data(), chars * 2);
    std::size_t pos = 0;
    // Only an empty string in the very last place ends the list; others are kept. The six
    // characters a 0 0 b 0 0 give "a", "" and "b": position 2 holds an empty string but is not the
    // last, position 5 is.
    while (pos < chars)
    {
        std::size_t len = wcslen(text.data() + pos);
        if (len == 0 && pos == chars - 1)
            break; // the list's closing terminator
        table.Add(CopyWide(text.data() + pos, len));
        pos += len + 1;
    }
    return ERROR_SUCCESS;
}

LONG CSettingsKey::GetStringListNarrow(LPCWSTR valueName, NarrowStringTable& table) const
{
    table.RemoveAll();
    table.SetOwnsItems(1);
    std::vector<BYTE> block;
    DWORD stored = 0;
    if (LONG r = ReadBlock(valueName, &block, &stored); r != ERROR_SUCCESS)
        return r;
    const char* text = reinterpret_cast<const char*>(block.data());
    std::size_t pos = 0;
    // Unlike the wide reader, this one stops at the first empty string: the bytes a 0 0 b 0 0 give
    // only "a".
    while (pos < stored)
    {
        std::size_t len = std::strlen(text + pos);
        if (len == 0)
            break;
        auto* copy = new char[len + 1];
        // Copying len + 1 bytes takes the terminator along; for an unterminated last string that
        // is one of the zeros ReadBlock added.
        std::memcpy(copy, text + pos, len + 1);
        table.Add(copy);
        pos += len + 1;
    }
    return ERROR_SUCCESS;
}

// The strings are added to what the combo box already holds; it is not emptied here. When the
// value cannot be read, the box is left alone.
LONG CSettingsKey::FillComboList(LPCWSTR valueName, HWND combo) const
{
    std::vector<BYTE> block;
    DWORD stored = 0;
    if (LONG r = ReadBlock(valueName, &block, &stored); r != ERROR_SUCCESS)
        return r;
    AddComboListBlock(combo, block.data(), stored);
    return ERROR_SUCCESS;
}

// Adds the strings of a block up to the first empty one and returns how many were sent. A size of
// 7 bytes is taken as three characters.
int AddComboListBlock(HWND combo, const BYTE* bytes, DWORD size)
{
    // Whole characters only, and a terminator of our own after them: a value
    // cut short or of odd length ends with its last whole string.
    std::vector<WCHAR> text(size / sizeof(WCHAR) + 1, u'\0');
    if (size >= sizeof(WCHAR))
        std::memcpy(text.data(), bytes, (size / sizeof(WCHAR)) * sizeof(WCHAR));
    int added = 0;
    for (std::size_t pos = 0; pos < text.size() && text[pos]; pos += wcslen(text.data() + pos) + 1)
    {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.data() + pos));
        ++added;
    }
    return added;
}

namespace
{
constexpr int kComboTextChars = 260;

std::u16string ComboItemText(HWND combo, int index)
{
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // Covers an empty item as well as an error, which the combo box reports as a negative length.
    if (length <= 0)
        return {};
    std::vector<WCHAR> text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}
} // namespace

// Puts the current text at the top of the combo box when asked to, then packs the items into a
// list block. With addCurrent the box itself changes, not just the block. A maxItems or maxBytes
// of 0 or less sets no limit.
std::vector<WCHAR> PrepareComboList(HWND combo, int maxItems, BOOL addCurrent, int maxBytes)
{
    if (addCurrent)
    {
        const int selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
        std::u16string current;
        // For the first item, or with no selection (-1), the text comes from the combo box's own
        // window, which includes text that was typed in. That text is cut at 260 characters.
        if (selected > 0)
            current = ComboItemText(combo, selected);
        else
        {
            WCHAR text[kComboTextChars + 1] = {};
            GetWindowTextW(combo, text, kComboTextChars + 1);
            current = text;
        }
        if (!current.empty())
        {
            // The search from -1 covers the whole list. Deleting the match before inserting keeps
            // the list free of a second copy: with "b" current, a, b, c becomes b, a, c.
            const LRESULT found = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(current.c_str()));
            if (found >= 0)
                SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(found), 0);
            SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(current.c_str()));
            SendMessageW(combo, CB_SETCURSEL, 0, 0);
        }
    }
    int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    if (maxItems > 0 && maxItems < count)
        count = maxItems;
    std::vector<WCHAR> block;
    // Starting at 1 lets maxBytes cover the final terminator too. With 12 bytes and the items "ab"
    // and "cd", the first needs (1 + 3) * 2 = 8 and fits, the second would need (4 + 3) * 2 = 14
    // and ends the loop. Later, shorter items are not tried.
    std::size_t chars = 1; // the final terminator
    for (int i = 0; i < count; ++i)
    {
        const std::u16string item = ComboItemText(combo, i);
        if (maxBytes > 0 && (chars + item.size() + 1) * sizeof(WCHAR) > static_cast<std::size_t>(maxBytes))
            break;
        chars += item.size() + 1;
        block.insert(block.end(), item.begin(), item.end());
        block.push_back(u'\0');
    }
    block.push_back(u'\0');
    return block;
}

LONG CSettingsKey::SaveComboList(LPCWSTR valueName, int maxItems, HWND combo, BOOL addCurrent, int maxBytes)
{
    // The list is stored as binary data, its size given in bytes. FillComboList reads the same
    // form back.
    const std::vector<WCHAR> block = PrepareComboList(combo, maxItems, addCurrent, maxBytes);
    return SetBinary(valueName, block.data(), static_cast<DWORD>(block.size() * sizeof(WCHAR)));
}

// ---- enumerating ---------------------------------------------------------------------

namespace
{
// Adds a copy of each name to the table until the enumeration fails, for whatever reason, and
// returns how many were added. A null key adds none, which sends the callers on to the fallback
// key.
template <class Enum> int AppendNames(HKEY key, StringTable& table, DWORD capacity, Enum enumerate)
{
    if (!key)
        return 0;
    std::vector<WCHAR> name(capacity);
    int added = 0;
    for (DWORD i = 0;; ++i)
    {
        // The call replaces the capacity with the name's length, so it is set anew for each name.
        DWORD len = capacity;
        if (enumerate(key, i, name.data(), &len) != ERROR_SUCCESS)
            break;
        table.Add(CopyWide(name.data(), len));
        ++added;
    }
    return added;
}

LONG EnumKeyName(HKEY key, DWORD i, WCHAR* name, DWORD* len)
{
    return RegEnumKeyExW(key, i, name, len, nullptr, nullptr, nullptr, nullptr);
}

LONG EnumValueName(HKEY key, DWORD i, WCHAR* name, DWORD* len)
{
    return RegEnumValueW(key, i, name, len, nullptr, nullptr, nullptr, nullptr);
}
} // namespace

LONG CSettingsKey::EnumSubKeys(StringTable& table) const
{
    // The names are added to whatever the table already holds. The fallback key is asked only when
    // the first one gave no names; the two are never merged. The result is ERROR_SUCCESS even when
    // neither had any.
    table.SetOwnsItems(1);
    if (AppendNames(readKey, table, 256, EnumKeyName) == 0)
        AppendNames(fallbackReadKey, table, 256, EnumKeyName);
    return ERROR_SUCCESS;
}

LONG CSettingsKey::EnumValueNames(StringTable& table) const
{
    table.SetOwnsItems(1);
    if (AppendNames(readKey, table, 1024, EnumValueName) == 0)
        AppendNames(fallbackReadKey, table, 1024, EnumValueName);
    return ERROR_SUCCESS;
}

// ---- writing ---------------------------------------------------------------------------

template <class Write> LONG CSettingsKey::WriteRule(LPCWSTR valueName, Write write)
{
    // Keeps a value in one place. When the first key takes it, the copy in the second is deleted,
    // so no outdated value stays there for a later read to find. When the first key is null or
    // refuses, the second is written and its status is returned. The status of the deletion is
    // ignored, since a missing copy is the usual case.
    LONG status = writeKey ? write(writeKey) : ERROR_CANTWRITE;
    if (secondWriteKey)
    {
        if (status == ERROR_SUCCESS)
            RegDeleteValueW(secondWriteKey, valueName);
        else
            status = write(secondWriteKey);
    }
    return status;
}

LONG CSettingsKey::SetString(LPCWSTR valueName, LPCWSTR text)
{
    // Null is stored as an empty string, not as a missing value. The size counts bytes and
    // includes the terminator: "abc" gives 8.
    if (!text)
        text = u"";
    DWORD size = static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR));
    return WriteRule(valueName, [&](HKEY key) {
        return RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
    });
}

LONG CSettingsKey::SetStringNarrow(LPCWSTR valueName, LPCSTR text)
{
    if (!text)
        text = "";
    std::string name = Narrow(valueName);
    // Counts single bytes: "abc" gives 4, terminator included.
    DWORD size = static_cast<DWORD>(std::strlen(text) + 1);
    return WriteRule(valueName, [&](HKEY key) {
        return RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
    });
}

LONG CSettingsKey::SetDWORD(LPCWSTR valueName, DWORD value)
{
    return WriteRule(valueName, [&](HKEY key) {
        return RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    });
}

LONG CSettingsKey::SetBinary(LPCWSTR valueName, const void* data, DWORD size)
{
    return WriteRule(valueName, [&](HKEY key) {
        return RegSetValueExW(key, valueName, 0, REG_BINARY, static_cast<const BYTE*>(data), size);
    });
}

// Stores a block of strings as binary data, like the other list writers, so GetStringList can read
// it back.
LONG CSettingsKey::SetMultiString(LPCWSTR valueName, LPCWSTR block)
{
    // Counts the characters up to the empty string that ends the block: for a b 0 c 0 0 that is 1
    // + 3 + 2 = 6, stored as 12 bytes. A null block gives just the closing zero.
    std::size_t chars = 1;
    if (block)
        for (const WCHAR* p = block; *p; p += wcslen(p) + 1)
            chars += wcslen(p) + 1;
    std::vector<WCHAR> copy(chars, u'\0');
    // The closing zero is not copied; the vector already has it.
    if (block)
        std::memcpy(copy.data(), block, (chars - 1) * sizeof(WCHAR));
    return SetBinary(valueName, copy.data(), static_cast<DWORD>(chars * sizeof(WCHAR)));
}

LONG CSettingsKey::SetStringList(LPCWSTR valueName, const StringTable& table)
{
    // A null entry in the table is stored as an empty string, and GetStringList returns it as one.
    auto block = ListBlock<StringTable, WCHAR>(table);
    return SetBinary(valueName, block.data(), static_cast<DWORD>(block.size() * sizeof(WCHAR)));
}

LONG CSettingsKey::SetStringListNarrow(LPCWSTR valueName, const NarrowStringTable& table)
{
    auto block = ListBlock<NarrowStringTable, char>(table);
    // A narrow character is one byte, so the block's length is already its size in bytes.
    return SetBinary(valueName, block.data(), static_cast<DWORD>(block.size()));
}

// ---- deleting --------------------------------------------------------------------------

LONG CSettingsKey::DeleteValue(LPCWSTR valueName)
{
    // The value is removed from both keys, because a copy left in the second could still be found
    // through the fallback handle. Only the first key's status is returned.
    if (secondWriteKey)
        RegDeleteValueW(secondWriteKey, valueName);
    return writeKey ? RegDeleteValueW(writeKey, valueName) : ERROR_CANTWRITE;
}

// RegDeleteKeyW does not remove a key that has subkeys, so this works for a subkey without
// children; DeleteRegistryTree takes a whole branch. No status is reported.
void CSettingsKey::DeleteSubKey(LPCWSTR subKeyName)
{
    if (secondWriteKey)
        RegDeleteKeyW(secondWriteKey, subKeyName);
    if (writeKey)
        RegDeleteKeyW(writeKey, subKeyName);
}

// ---- whole trees -------------------------------------------------------------------------

LONG DeleteRegistryTree(HKEY root, LPCWSTR subKeyPath)
{
    // Deletes the children by recursion before the key itself, since a key with subkeys cannot be
    // deleted. The children's results are ignored: if one could not be removed, the final deletion
    // fails and returns the status.
    HKEY key = nullptr;
    if (LONG r = RegOpenKeyW(root, subKeyPath, &key); r != ERROR_SUCCESS)
        return r;
    // Names first, deletions after: the indices never shift under the loop.
    StringTable names(32);
    names.SetOwnsItems(1);
    WCHAR name[256];
    for (DWORD i = 0; RegEnumKeyW(key, i, name, 256) == ERROR_SUCCESS; ++i)
        names.Add(CopyWide(name));
    for (int i = 0; i < names.GetCount(); ++i)
        DeleteRegistryTree(key, names.GetAt(i));
    // Closed before the deletion, because a deleted key does not disappear while a handle to it is
    // open.
    RegCloseKey(key);
    return RegDeleteKeyW(root, subKeyPath);
}

LONG CopyRegistryTree(HKEY source, HKEY destinationParent, LPCWSTR destinationSubKey)
{
    // Creates the destination key, or uses an existing one and overwrites values of the same name,
    // then copies the values and after them the subkeys. The first failure ends the copy and
    // leaves what was already written. The source handle stays the caller's.
    HKEY destination = nullptr;
    if (LONG r = RegCreateKeyExW(destinationParent, destinationSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &destination, nullptr);
        r != ERROR_SUCCESS)
        return r;
    // Every error exit after this point goes through here, so the destination handle is closed.
    auto fail = [&](LONG status) {
        RegCloseKey(destination);
        return status;
    };

    std::vector<BYTE> data(1024);
    WCHAR name[261];
    // The index moves on only after a value has been written. A value of 3000 bytes first fails
    // with the 1024-byte buffer, which then grows to 3000, and the next round reads the same index
    // again.
    for (DWORD i = 0;;)
    {
        // The call overwrites both lengths, so they are set back to the full capacity for each
        // value.
        DWORD nameLen = 261, type = 0, size = static_cast<DWORD>(data.size());
        LONG r = RegEnumValueW(source, i, name, &nameLen, nullptr, &type, data.data(), &size);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r == ERROR_MORE_DATA && size > data.size())
        {
            data.resize(size); // read the same value again, whole
            continue;
        }
        if (r != ERROR_SUCCESS)
            return fail(r);
        if (LONG w = RegSetValueExW(destination, name, 0, type, data.data(), size); w != ERROR_SUCCESS)
            return fail(w);
        ++i;
    }

    for (DWORD i = 0;; ++i)
    {
        DWORD nameLen = 261;
        LONG r = RegEnumKeyExW(source, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS)
            return fail(r);
        // A key copied into one of its own children leaves that child out.
        if (source == destinationParent && destinationSubKey && _wcsnicmp(name, destinationSubKey, nameLen) == 0)
            continue;
        HKEY child = nullptr;
        if (LONG o = RegOpenKeyExW(source, name, 0, KEY_ALL_ACCESS, &child); o != ERROR_SUCCESS)
            return fail(o);
        // The child becomes a subkey of the same name below the new key. Its handle is closed
        // before the status is looked at, so a failure does not leave it open.
        LONG c = CopyRegistryTree(child, destination, name);
        RegCloseKey(child);
        if (c != ERROR_SUCCESS)
            return fail(c);
    }
    RegCloseKey(destination);
    return ERROR_SUCCESS;
}
