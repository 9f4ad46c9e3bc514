// Path histories of combo boxes: the records in the registry, and the box.

#include "Common/items/PathHistory.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/Controls.h"

#include <cstring>
#include <vector>

namespace
{
void FreeRecord(StringOrPIDL* item) { delete item; }

// Writes the low byte first whatever the machine's own byte order, to match GetU32: 259 (0x0103)
// becomes 03 01 00 00.
void PutU32(std::vector<BYTE>& out, UINT v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// The top byte is widened to UINT before its shift, since 0x80 or more shifted by 24 as an int
// would reach the sign bit. The caller checks that four bytes are there.
UINT GetU32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<UINT>(p[3]) << 24); }

// The list stored in an item's data, or null for a text item.
LPITEMIDLIST ItemList(HWND combo, int index)
{
    // The pointer still belongs to the box: copy it with CopyPidl to keep it, and free it only
    // when the item goes or its data is cleared.
    LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    return data == CB_ERR ? nullptr : reinterpret_cast<LPITEMIDLIST>(data);
}

std::u16string ItemText(HWND combo, int index)
{
    LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR || length < 0)
        return {};
    // CB_GETLBTEXTLEN does not count the terminating zero that CB_GETLBTEXT writes, hence the
    // extra unit, which the resize cuts off again.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    LRESULT copied = SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == CB_ERR ? 0 : static_cast<size_t>(copied));
    return text;
}

using win::WindowText;

// Whether `bytes` bytes hold a whole item-ID list: items that stay inside
// them, ended by a 16-bit zero.
bool IsWholeList(const BYTE* p, size_t bytes)
{
    size_t at = 0;
    while (at + 2 <= bytes)
    {
        USHORT cb = static_cast<USHORT>(p[at] | (p[at + 1] << 8));
        // The zero must be the last two bytes. In 05 00 aa bb cc 00 00 the first item moves `at`
        // to 5, the zero is found there, and 5 + 2 == 7 accepts the list.
        if (cb == 0)
            return at + 2 == bytes;
        // A size counts its own two bytes, so 1 is impossible.
        if (cb < 2 || at + cb > bytes)
            return false;
        at += cb;
    }
    return false;
}

// A removable (2) or CD/DVD (5) drive counts only when the item is there.
bool IsOnMissingMedia(const DirEntryRefCountPtr& entry)
{
    CWideString path = entry->GetPath(FALSE);
    if (!path.GetText() || !*path.GetText())
        return false;
    WCHAR root[MAX_PATH] = {};
    if (!GetVolumePathNameW(path.GetText(), root, MAX_PATH))
        return false;
    UINT type = GetDriveTypeW(root);
    // Existence is asked for these two drive types alone; an entry on another drive stays in the
    // history even when its folder is gone.
    if (type != 2 && type != 5)
        return false;
    return !entry->Exists(TRUE, FALSE);
}
} // namespace

UINT StringOrPIDL::RecordSize() const
{
    // Seven bytes frame the body: one for the kind, four for the length, two closing zeros. Three
    // characters of text take 2 * 3 + 7 = 13. SavePathHistory must write exactly this layout.
    return list ? size + 7 : static_cast<UINT>(2 * text.size() + 7);
}

// Adds to what the box already holds and gives it the item lists, which FreePathHistoryLists
// releases later. False means that the value could not be read; skipped or damaged records still
// give true.
bool LoadPathHistory(HWND combo, LPCWSTR keyPath, LPCWSTR valueName, CDataManager* dataManager)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, bytes = 0;
    std::vector<BYTE> data;
    LSTATUS status = RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &bytes);
    if (status == ERROR_SUCCESS)
    {
        data.resize(bytes);
        status = RegQueryValueExW(key, valueName, nullptr, &type, data.data(), &bytes);
        data.resize(bytes);
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return false;

    const BYTE* p = data.data();
    const size_t size = data.size();
    size_t at = 0;
    while (at + 5 <= size)
    {
        if (p[at] == 0 && p[at + 1] == 0)
            break; // the end marker
        BYTE kind = p[at];
        if (kind != 1 && kind != 2)
            break;
        size_t n = GetU32(p + at + 1);
        size_t body = kind == 1 ? 2 * n : n;
        // On a 32-bit size_t, 2 * n can wrap round to a small body; comparing n itself with the
        // size catches that.
        if (n > size || at + 5 + body + 2 > size)
            break; // a record that runs past the value
        const BYTE* field = p + at + 5;
        // Moved on before the record is resolved, so that each `continue` below skips one record
        // instead of meeting it again.
        at += 5 + body + 2;

        DirEntryRefCountPtr entry;
        LPITEMIDLIST list = nullptr;
        if (kind == 1)
        {
            std::u16string text(n, u'\0');
            std::memcpy(text.data(), field, body);
            if (dataManager)
                entry = dataManager->GetDirEntry(text.c_str());
        }
        else
        {
            if (!IsWholeList(field, body))
                continue;
            list = CopyPidl(reinterpret_cast<LPCITEMIDLIST>(field));
            WCHAR path[MAX_PATH] = {};
            if (list && dataManager && SHGetPathFromIDListW(list, path))
                entry = dataManager->GetDirEntry(path);
        }
        // Without a data manager nothing resolves and no item is added. Until the box takes the
        // list, every way out has to free it.
        if (entry.IsNull() || IsOnMissingMedia(entry))
        {
            ShellFree(list);
            continue;
        }
        std::u16string shown = entry->GetDisplayPath().GetText() ? entry->GetDisplayPath().GetText() : u"";
        if (shown.size() > MAX_PATH)
            shown.resize(MAX_PATH);
        LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        if (index == CB_ERR || index == CB_ERRSPACE)
        {
            ShellFree(list);
            continue;
        }
        // The box owns the list from here. A text record stores null, which is how ItemList tells
        // the two kinds apart.
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(list));
    }
    return true;
}

// Puts the current path on top if asked, then writes items from the top down until a limit is met.
// A limit of zero or less means no limit.
bool SavePathHistory(HWND combo, bool putCurrent, int maxItems, int maxBytes, LPCWSTR keyPath, LPCWSTR valueName)
{
    if (!IsWindow(combo))
        return false;
    if (putCurrent)
    {
        int selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
        std::u16string text = selected >= 1 ? ItemText(combo, selected) : WindowText(combo);
        LPITEMIDLIST list = selected >= 0 ? CopyPidl(ItemList(combo, selected)) : nullptr;
        if (!text.empty())
        {
            // Every item the exact search finds (it wraps round after the last).
            std::vector<int> found;
            int from = -1;
            for (;;)
            {
                LRESULT i = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(from),
                                         reinterpret_cast<LPARAM>(text.c_str()));
                // A hit at or before `from` means the search has wrapped: matches at 2 and 5 come
                // as 2, 5, 2, and the third ends the loop.
                if (i == CB_ERR || static_cast<int>(i) <= from)
                    break;
                found.push_back(static_cast<int>(i));
                from = static_cast<int>(i);
            }
            // From the last to the first: deleting 5 leaves 2 in place, while deleting 2 first
            // would turn 5 into 4.
            for (auto it = found.rbegin(); it != found.rend(); ++it)
            {
                LPITEMIDLIST held = ItemList(combo, *it);
                // Equal text is not enough: two items that look alike but hold different lists
                // both stay.
                bool same = (!held && !list) || (held && list && IsSamePIDL(held, list));
                if (!same)
                    continue;
                ShellFree(held);
                SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(*it), 0);
            }
            SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            SendMessageW(combo, CB_SETITEMDATA, 0, reinterpret_cast<LPARAM>(list));
            SendMessageW(combo, CB_SETCURSEL, 0, 0);
        }
        else
            ShellFree(list);
    }

    int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    if (count < 0)
        count = 0;
    int keep = (maxItems > 0 && maxItems < count) ? maxItems : count;

    StringOrPIDLTable records(&FreeRecord);
    records.SetOwnsItems(1);
    std::int64_t total = 0;
    for (int i = 0; i < keep; ++i)
    {
        auto* record = new StringOrPIDL;
        if (LPITEMIDLIST held = ItemList(combo, i))
        {
            record->list = CopyPidl(held);
            record->size = GetPIDLSize(held);
        }
        else
            record->text = ItemText(combo, i);
        // The first record that does not fit ends the list, even if a shorter one follows, so what
        // is saved is an unbroken run from the top.
        if (maxBytes > 0 && total + record->RecordSize() > static_cast<std::int64_t>(maxBytes))
        {
            delete record;
            break;
        }
        total += record->RecordSize();
        records.Add(record);
    }

    std::vector<BYTE> out;
    out.reserve(static_cast<size_t>(total) + 2);
    for (int i = 0; i < records.GetCount(); ++i)
    {
        const StringOrPIDL* r = records.GetAt(i);
        if (r->list)
        {
            out.push_back(2);
            PutU32(out, r->size);
            const auto* bytes = reinterpret_cast<const BYTE*>(r->list);
            out.insert(out.end(), bytes, bytes + r->size);
        }
        else
        {
            out.push_back(1);
            PutU32(out, static_cast<UINT>(r->text.size()));
            const auto* bytes = reinterpret_cast<const BYTE*>(r->text.data());
            out.insert(out.end(), bytes, bytes + 2 * r->text.size());
        }
        out.push_back(0);
        out.push_back(0);
    }
    // An empty box still writes these two zeros, which load as an empty history.
    out.push_back(0);
    out.push_back(0);

    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    LSTATUS status =
        RegSetValueExW(key, valueName, 0, REG_BINARY, out.data(), static_cast<DWORD>(out.size()));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

void FreePathHistoryLists(HWND combo)
{
    int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        ShellFree(ItemList(combo, i));
        // Cleared so that a second call, or a save after this one, does not meet a freed pointer.
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), 0);
    }
}
