/*
 * Keeps import and organise presets as binary records, laid end to end in one registry value per
 * store. A record begins with its size and version; Load walks from one to the next by the size
 * that Deserialize reports, and Save runs Serialize twice, first to count bytes and then to write
 * them. The store base class handles order, lookup, selection and combo boxes for both kinds,
 * while the preset classes know their own layout. SetLocation has to come before Load or Save.
 * After an import, RememberImportSettings stores the settings used as the unnamed preset, which
 * the combo box lists as the last import.
 */
#include "Products/Lumio/acquire/ImportSettings.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Files.h"
#include "Platform/windows/Controls.h"
#include "Products/Lumio/acquire/src/ImportText.h"
#include "Products/Lumio/app/AppServices.h"

#include <algorithm>
#include <cstring>

namespace
{
// ---- little-endian fields, read and written without alignment -------------
uint32_t ReadU32(const BYTE* at)
{
    // The lowest byte comes first: 78 56 34 12 reads as 0x12345678. Going byte by byte lets a
    // field start at any address.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint16_t ReadU16(const BYTE* at) { return uint16_t(at[0] | at[1] << 8); }

// Appends to a record while it is written; with no buffer it only counts.
class RecordWriter
{
public:
    // The buffer is not owned and no write is checked against its end, so it must be as large as
    // an earlier counting pass reported.
    explicit RecordWriter(BYTE* out) : out(out) {}
    void U32(uint32_t v)
    {
        const BYTE bytes[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
        Bytes(bytes, 4);
    }
    void U16(uint16_t v)
    {
        const BYTE bytes[2] = {BYTE(v), BYTE(v >> 8)};
        Bytes(bytes, 2);
    }
    // Writes 16-bit units and a zero unit, so "ab" takes 6 bytes.
    void String(const std::u16string& text)
    {
        for (char16_t c : text)
            U16(c);
        U16(0);
    }
    void List(const ITEMIDLIST* list)
    {
        // A missing list is written as a lone terminator of 2 bytes, which ReadItemIdList turns
        // back into null.
        if (!list)
            U16(0);
        else
            Bytes(reinterpret_cast<const BYTE*>(list), GetPIDLSize(list));
    }
    void Bytes(const BYTE* bytes, size_t count)
    {
        if (out)
            std::memcpy(out + size, bytes, count);
        // Advances without a buffer too, so that counting and writing give the same offsets.
        size += count;
    }
    // Writes a 32-bit value at an earlier offset (a size known at the end).
    void PatchU32(size_t at, uint32_t v)
    {
        // Overwrites in place and leaves size alone, since the room was already counted when the
        // placeholder was written.
        if (out)
        {
            const BYTE bytes[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
            std::memcpy(out + at, bytes, 4);
        }
    }
    size_t size = 0;

private:
    BYTE* out;
};

ItemIdListPtr Copy(const ITEMIDLIST* list) { return ItemIdListPtr(list ? CopyPidl(list) : nullptr); }

std::u16string PathOfList(const ITEMIDLIST* list)
{
    // A null list, or one that has no file system path, gives an empty string.
    WCHAR path[MAX_PATH] = {};
    return list && SHGetPathFromIDListW(list, path) ? std::u16string(path) : std::u16string();
}

// An existing folder of the file system.
bool NamesFolder(const ITEMIDLIST* list)
{
    const std::u16string path = PathOfList(list);
    return !path.empty() && win32::IsDirectoryPath(path.c_str());
}

bool SameFolder(const ITEMIDLIST* a, const ITEMIDLIST* b)
{
    // Two missing folders are equal; a missing one and a present one are not.
    if (!a || !b)
        return !a && !b;
    return IsSamePIDL(a, b) != 0;
}

// The bytes a record may use: its size field when it lies within what is
// there, else all of it.
size_t RecordLength(const BYTE* record, size_t available)
{
    // Reads 4 bytes, so callers check the available length first. With 300 bytes left, a size
    // field of 500 gives 300 and one of 120 gives 120; a value below the header size is passed on
    // for the caller to reject.
    const uint32_t size = ReadU32(record);
    return size <= available ? size : available;
}


bool SameTextNoCase(const std::u16string& a, const std::u16string& b)
{
    return a.size() == b.size() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}
} // namespace

// ---- the base ---------------------------------------------------------------------------------------

std::u16string ImportSettingsBase::ReadString(const BYTE*& cursor, const BYTE* end)
{
    // The cursor does not move here, so a caller that loops needs its own way to stop on a last
    // odd byte.
    if (end - cursor < 2)
        return {};
    std::u16string text;
    while (end - cursor >= 2)
    {
        const char16_t c = ReadU16(cursor);
        cursor += 2;
        if (c == 0)
            return text;
        text += c;
    }
    cursor = end; // no terminator: the odd byte at the end goes too
    return text;
}

// Returns a copy of the list at the cursor, or null for an empty or damaged one. Damage moves the
// cursor to the end, so the fields after it read as empty rather than from a wrong offset.
ItemIdListPtr ImportSettingsBase::ReadItemIdList(const BYTE*& cursor, const BYTE* end)
{
    if (end - cursor < 2)
    {
        cursor = end;
        return nullptr;
    }
    // Measure item by item; every size is checked before the next is read.
    size_t length = 0;
    const size_t room = static_cast<size_t>(end - cursor);
    for (;;)
    {
        // The subtraction cannot wrap, because the item check below keeps length within room.
        if (room - length < 2)
        {
            cursor = end;
            return nullptr;
        }
        const uint16_t item = ReadU16(cursor + length);
        if (item == 0)
        {
            length += 2;
            break;
        }
        // An item's size includes its own 2-byte size field, so 1 is impossible, and a size past
        // the end would lead the next read out of the record.
        if (item < 2 || item > room - length)
        {
            cursor = end;
            return nullptr;
        }
        length += item;
    }
    // Only the terminator was there: an empty list, returned as null but with the cursor moved
    // past it, so the next field still reads correctly.
    if (length == 2)
    {
        cursor += 2;
        return nullptr;
    }
    // The record bytes may be unaligned, so the list is first moved to a block of its own.
    // CopyPidl then makes the copy that is returned, as in Copy.
    auto* list = static_cast<ITEMIDLIST*>(::operator new(length));
    std::memcpy(list, cursor, length);
    ItemIdListPtr copy(CopyPidl(list));
    ::operator delete(list);
    cursor += length;
    return copy;
}

// ---- import presets -----------------------------------------------------------------------------------

ImportSettings::ImportSettings(const ImportSettings& other) : ImportSettingsBase(other.version) { *this = other; }

// Folder lists are duplicated, so each preset owns its own. The copy constructor comes through
// here as well; a new field needs a line here and usually in Serialize, Deserialize and IsEqual.
ImportSettings& ImportSettings::operator=(const ImportSettings& other)
{
    if (this == &other)
        return *this;
    name = other.name;
    version = other.version;
    selected = other.selected;
    backupOn = other.backupOn;
    subfoldersOn = other.subfoldersOn;
    renameOn = other.renameOn;
    rotateOn = other.rotateOn;
    deleteOn = other.deleteOn;
    destination = Copy(other.destination.get());
    backupFolder = Copy(other.backupFolder.get());
    subfolderMode = other.subfolderMode;
    subfolderText = other.subfolderText;
    templateName = other.templateName;
    templateFlag = other.templateFlag;
    return *this;
}

// Returns the record's size in bytes and writes it only when out is given. The order of the fields
// is the stored format, and Deserialize must read them in the same order.
size_t ImportSettings::Serialize(BYTE* out) const
{
    RecordWriter w(out);
    w.U32(0); // the size, patched below
    w.U32(kImportPresetVersion);
    uint16_t flags = 0;
    flags |= backupOn ? kPresetBackupOn : 0;
    flags |= subfoldersOn ? kPresetSubfoldersOn : 0;
    flags |= renameOn ? kPresetRenameOn : 0;
    flags |= rotateOn ? kPresetRotateOn : 0;
    flags |= deleteOn ? kPresetDeleteOn : 0;
    flags |= templateFlag ? kPresetTemplateFlag : 0;
    flags |= selected ? kPresetSelected : 0;
    w.U16(flags);
    w.U16(static_cast<uint16_t>(subfolderMode));
    w.String(name);
    w.List(destination.get());
    w.List(backupFolder.get());
    w.String(subfolderText);
    w.String(templateName);
    // The total is known only now; it includes the size field itself.
    w.PatchU32(0, static_cast<uint32_t>(w.size));
    return w.size;
}

// Returns false for a record to be dropped, but sets consumed in every case so that Load can go on
// to the next one. Versions up to the current one are accepted.
bool ImportSettings::Deserialize(const BYTE* record, size_t available, size_t* consumed)
{
    if (available < kPresetHeaderSize)
    {
        *consumed = available;
        return false;
    }
    const size_t length = RecordLength(record, available);
    *consumed = length;
    if (length < kPresetHeaderSize || ReadU32(record + 4) > kImportPresetVersion)
        return false;
    const BYTE* cursor = record + kPresetHeaderSize;
    const BYTE* end = record + length;
    name = ReadString(cursor, end);
    destination = ReadItemIdList(cursor, end);
    backupFolder = ReadItemIdList(cursor, end);
    subfolderText = ReadString(cursor, end);
    templateName = ReadString(cursor, end);
    const uint16_t flags = ReadU16(record + 8);
    // An option stays on only when the data it needs was read: backup needs a folder, renaming a
    // template name, selection a preset name.
    backupOn = (flags & kPresetBackupOn) && backupFolder;
    subfoldersOn = flags & kPresetSubfoldersOn;
    renameOn = (flags & kPresetRenameOn) && !templateName.empty();
    rotateOn = flags & kPresetRotateOn;
    deleteOn = flags & kPresetDeleteOn;
    templateFlag = flags & kPresetTemplateFlag;
    selected = (flags & kPresetSelected) && !name.empty();
    // Passing through int16_t brings negative modes back: -1 is stored as 0xFFFF and read as -1.
    subfolderMode = static_cast<int16_t>(ReadU16(record + 10));
    // A preset whose destination is not an existing folder now is rejected, and Load leaves it
    // out. A missing backup folder, below, only switches the backup off.
    if (!NamesFolder(destination.get()))
        return false;
    if (backupFolder && !NamesFolder(backupFolder.get()))
    {
        backupFolder.reset();
        backupOn = false;
    }
    return true;
}

// The selected mark and the version are not compared, so a preset equals its settings whether or
// not it is the current choice.
bool ImportSettings::IsEqual(const ImportSettings& other, bool ignoreName) const
{
    return (ignoreName || name == other.name) && backupOn == other.backupOn && subfoldersOn == other.subfoldersOn &&
           renameOn == other.renameOn && rotateOn == other.rotateOn && deleteOn == other.deleteOn &&
           templateFlag == other.templateFlag && SameFolder(destination.get(), other.destination.get()) &&
           SameFolder(backupFolder.get(), other.backupFolder.get()) && subfolderMode == other.subfolderMode &&
           subfolderText == other.subfolderText && templateName == other.templateName;
}

std::u16string ImportSettings::DestinationPath() const { return PathOfList(destination.get()); }
std::u16string ImportSettings::BackupPath() const { return PathOfList(backupFolder.get()); }

// ---- organise presets -------------------------------------------------------------------------------

size_t ImportOrganizePreset::Serialize(BYTE* out) const
{
    RecordWriter w(out);
    w.U32(0);
    w.U32(kOrganizePresetVersion);
    w.U32(selected ? kPresetSelected : 0);
    // Wraps a payload in its own header of size, field and kind, then patches the size. The name
    // "ab" gives 12 bytes of header plus 6 of text, so 18.
    const auto entry = [&](int32_t field, int32_t kind, const auto& payload) {
        const size_t start = w.size;
        w.U32(0);
        w.U32(static_cast<uint32_t>(field));
        w.U32(static_cast<uint32_t>(kind));
        payload();
        w.PatchU32(start, static_cast<uint32_t>(w.size - start));
    };
    entry(kOrganizeNameField, kTagValuesStrings, [&] { w.String(name); });
    for (const BaseTagInfo& info : entries)
    {
        // Entries without values are not written and so do not come back on the next load.
        if (info.kind == kTagValuesNumbers && !info.numbers.empty())
            entry(info.field, info.kind, [&] {
                for (uint32_t v : info.numbers)
                    w.U32(v);
            });
        else if (info.kind == kTagValuesStrings && !info.strings.empty())
            entry(info.field, info.kind, [&] {
                for (const std::u16string& s : info.strings)
                    if (!s.empty())
                        w.String(s);
            });
    }
    w.PatchU32(0, static_cast<uint32_t>(w.size));
    return w.size;
}

bool ImportOrganizePreset::Deserialize(const BYTE* record, size_t available, size_t* consumed)
{
    if (available < kPresetHeaderSize)
    {
        *consumed = available;
        return false;
    }
    const size_t length = RecordLength(record, available);
    *consumed = length;
    // Only the exact version is accepted here, unlike import presets, which also take older ones.
    if (length < kPresetHeaderSize || ReadU32(record + 4) != kOrganizePresetVersion)
        return false;
    name.clear();
    entries.clear();
    bool named = false;
    size_t at = kPresetHeaderSize;
    // at never passes length, because each step below is limited to what remains; the subtraction
    // cannot wrap.
    while (length - at >= kPresetHeaderSize)
    {
        size_t size = ReadU32(record + at);
        // A size too small or too large makes this entry take the rest of the record. That also
        // guarantees progress, since every step is at least a header long.
        if (size < kPresetHeaderSize || size > length - at)
            size = length - at;
        const int32_t field = static_cast<int32_t>(ReadU32(record + at + 4));
        const int32_t kind = static_cast<int32_t>(ReadU32(record + at + 8));
        const BYTE* cursor = record + at + kPresetHeaderSize;
        const BYTE* end = record + at + size;
        if (field == kOrganizeNameField && kind == kTagValuesStrings)
        {
            // The first name that is not blank after trimming wins; later name entries are skipped
            // and do not become tag entries.
            if (!named)
            {
                name = importtext::Trim(ReadString(cursor, end));
                named = !name.empty();
            }
        }
        else if (kind == kTagValuesStrings)
        {
            BaseTagInfo info{.field = field, .kind = kTagValuesStrings};
            while (cursor < end)
            {
                std::u16string s = ReadString(cursor, end);
                if (!s.empty())
                    info.strings.push_back(std::move(s));
                // Ends the loop when one odd byte is left: ReadString would not move past it, and
                // the outer condition would stay true forever.
                if (end - cursor < 2)
                    break;
            }
            entries.push_back(std::move(info));
        }
        else if (kind == kTagValuesNumbers && end - cursor >= 4)
        {
            BaseTagInfo info{.field = field, .kind = kTagValuesNumbers};
            // Takes whole 4-byte values; 1 to 3 bytes left at the end are ignored.
            for (; end - cursor >= 4; cursor += 4)
                info.numbers.push_back(ReadU32(cursor));
            entries.push_back(std::move(info));
        }
        // Entries of an unknown kind fall through to here and are stepped over by their size.
        at += size;
    }
    selected = (ReadU32(record + 8) & kPresetSelected) && !name.empty();
    return true;
}

bool ImportOrganizePreset::IsEqual(const ImportOrganizePreset& other, bool ignoreName) const
{
    if (!ignoreName && name != other.name)
        return false;
    if (entries.size() != other.entries.size())
        return false;
    // The order of the entries does not matter: with equal counts, each entry here must have an
    // equal one in the other preset.
    return std::all_of(entries.begin(), entries.end(), [&](const BaseTagInfo& mine) {
        return std::any_of(other.entries.begin(), other.entries.end(),
                           [&](const BaseTagInfo& theirs) { return mine == theirs; });
    });
}

// ---- the stores -----------------------------------------------------------------------------------------

CImportSettingsBase::~CImportSettingsBase() = default;

void CImportSettings::SetLocation(HKEY rootKey, const std::u16string& path)
{
    root = rootKey;
    subKeyPath = path;
    valueName = kValueName;
}

void CImportOrganizeSettings::SetLocation(HKEY rootKey, const std::u16string& path)
{
    root = rootKey;
    subKeyPath = path;
    valueName = kValueName;
}

// Replaces the list in memory with what is stored, so unsaved changes are lost and pointers from
// GetAt become invalid. With no location, no value or a failed read the list ends up empty.
void CImportSettingsBase::Load()
{
    presets.clear();
    if (!root || valueName.empty())
        return;
    CSettingsKey key(root, subKeyPath.c_str());
    DWORD size = 0;
    if (key.QueryValue(valueName.c_str(), nullptr, &size) != ERROR_SUCCESS || size == 0)
        return;
    std::vector<BYTE> value(size);
    if (key.QueryValue(valueName.c_str(), value.data(), &size) != ERROR_SUCCESS)
        return;
    // The second query reports how much it really delivered, which may be less than the first one
    // announced.
    value.resize(size);
    bool unnamedTaken = false;
    for (size_t at = 0; at < value.size();)
    {
        std::unique_ptr<ImportSettingsBase> preset = NewPreset();
        size_t consumed = 0;
        const bool read = preset->Deserialize(value.data() + at, value.size() - at, &consumed);
        // At most one unnamed preset is kept, the first that reads well; other code treats it as
        // the single record of the last import.
        if (read && !(preset->name.empty() && unnamedTaken))
        {
            unnamedTaken = unnamedTaken || preset->name.empty();
            presets.push_back(std::move(preset));
        }
        // A record whose size field is 0 consumes nothing, and going on would read the same place
        // forever.
        if (consumed == 0)
            break;
        at += consumed;
    }
}

void CImportSettingsBase::Save() const
{
    if (!root || valueName.empty())
        return;
    size_t total = 0;
    // Counting pass; the writing pass below trusts this total, so Serialize must give the same
    // size both times.
    for (const auto& preset : presets)
        total += preset->Serialize(nullptr);
    std::vector<BYTE> value(total);
    size_t at = 0;
    for (const auto& preset : presets)
        at += preset->Serialize(value.data() + at);
    CSettingsKey key(root, subKeyPath.c_str());
    key.SetBinary(valueName.c_str(), value.data(), static_cast<DWORD>(value.size()));
}

// Takes ownership; null is ignored. A selected newcomer clears the mark on all others, and a
// position outside the list appends.
void CImportSettingsBase::Insert(std::unique_ptr<ImportSettingsBase> preset, int position)
{
    if (!preset)
        return;
    if (preset->selected)
        for (auto& p : presets)
            p->selected = false;
    if (position < 0 || position >= GetCount())
        presets.push_back(std::move(preset));
    else
        presets.insert(presets.begin() + position, std::move(preset));
}

// Ignores case and returns the first match, or -1.
int CImportSettingsBase::FindByName(const std::u16string& name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (SameTextNoCase(presets[size_t(i)]->name, name))
            return i;
    return -1;
}

int CImportSettingsBase::FindEqual(const ImportSettingsBase& preset) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (presets[size_t(i)]->Matches(preset))
            return i;
    return -1;
}

void CImportSettingsBase::RemoveAt(int index)
{
    if (index >= 0 && index < GetCount())
        presets.erase(presets.begin() + index);
}

ImportSettingsBase* CImportSettingsBase::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? presets[size_t(index)].get() : nullptr;
}

void CImportSettingsBase::Move(int from, int to)
{
    if (from < 0 || from >= GetCount() || to < 0 || to >= GetCount() || from == to)
        return;
    std::unique_ptr<ImportSettingsBase> preset = std::move(presets[size_t(from)]);
    presets.erase(presets.begin() + from);
    // The target is the final index. Moving 0 to 2 in A, B, C leaves B, C after the erase, and
    // index 2 now means the end: B, C, A.
    if (to >= GetCount())
        presets.push_back(std::move(preset));
    else
        presets.insert(presets.begin() + to, std::move(preset));
}

// Prefers the marked preset, then falls back to the unnamed one, and gives -1 when there is
// neither.
int CImportSettingsBase::FindSelected() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (presets[size_t(i)]->selected)
            return i;
    for (int i = 0; i < GetCount(); ++i)
        if (presets[size_t(i)]->name.empty())
            return i;
    return -1;
}

void CImportSettingsBase::ClearSelectionAndUnnamed()
{
    // Runs backwards, so an erase shifts only items already visited.
    for (int i = GetCount() - 1; i >= 0; --i)
    {
        presets[size_t(i)]->selected = false;
        if (presets[size_t(i)]->name.empty())
            presets.erase(presets.begin() + i);
    }
}

// Reloads the store and rebuilds the box: the "none" item first, then the last import, then the
// named presets. Each item carries its preset's index as data, because positions in the box differ
// from those in the list.
void CImportSettingsBase::FillCombo(HWND combo)
{
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    Load();
    const auto setData = [&](LRESULT item, int data) {
        // A negative result means the item was not added, so there is nothing to attach the index
        // to.
        if (item >= 0)
            ::SendMessageW(combo, CB_SETITEMDATA, WPARAM(item), LPARAM(data));
    };
    for (int i = 0; i < GetCount(); ++i)
    {
        const ImportSettingsBase& preset = *presets[size_t(i)];
        if (preset.name.empty())
            setData(::SendMessageW(combo, CB_INSERTSTRING, 0, LPARAM(LoadAppString(IDS_PRESET_LAST_IMPORT).GetString())),
                    i);
        else
            setData(::SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(preset.name.c_str())), i);
    }
    // Inserted last at position 0, so it lands above the last import. Its data of -1 is what
    // GetComboSelection turns into null.
    setData(::SendMessageW(combo, CB_INSERTSTRING, 0, LPARAM(LoadAppString(IDS_PRESET_NONE).GetString())), -1);
    ::SendMessageW(combo, CB_SETCURSEL, WPARAM(GetCount() == 0 ? 0 : -1), 0);
}

// Null means no selection or the "none" item. The preset returned still belongs to the store.
ImportSettingsBase* CImportSettingsBase::GetComboSelection(HWND combo) const
{
    const LRESULT item = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (item < 0)
        return nullptr;
    const int data = static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, WPARAM(item), 0));
    return data < 0 ? nullptr : GetAt(data);
}

// Searches by item data, so -1 picks the "none" item; an index that is not found clears the
// selection.
void CImportSettingsBase::SelectComboItem(HWND combo, int presetIndex) const
{
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int item = 0; item < count; ++item)
        if (static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, WPARAM(item), 0)) == presetIndex)
        {
            ::SendMessageW(combo, CB_SETCURSEL, WPARAM(item), 0);
            return;
        }
    ::SendMessageW(combo, CB_SETCURSEL, WPARAM(-1), 0);
}

// Takes the settings just used and saves them as the unnamed preset. They must be of the same
// preset type as the store's, because the casts below check only the chosen one.
void RememberImportSettings(CImportSettingsBase& store, std::unique_ptr<ImportSettingsBase> used, int chosen)
{
    if (!used)
        return;
    used->name.clear();
    used->selected = false;
    // The chosen preset is named, so it outlives the clearing below (the
    // unnamed one goes and indices move).
    ImportSettingsBase* named = store.GetAt(chosen);
    // An unnamed choice is about to be erased, so its pointer must not be kept. A named one keeps
    // its address, as the list holds pointers and only those move.
    if (named && named->name.empty())
        named = nullptr;
    store.ClearSelectionAndUnnamed();
    if (named)
    {
        bool equal = false;
        if (auto* a = dynamic_cast<ImportSettings*>(named))
            equal = a->IsEqual(static_cast<const ImportSettings&>(*used), /*ignoreName=*/true);
        else if (auto* b = dynamic_cast<ImportOrganizePreset*>(named))
            equal = b->IsEqual(static_cast<const ImportOrganizePreset&>(*used), /*ignoreName=*/true);
        // The named preset stays the current choice, and moves to the front, only if the user
        // changed nothing in it. Otherwise nothing is marked and FindSelected falls back to the
        // unnamed one.
        if (equal)
        {
            named->selected = true;
            for (int i = 0; i < store.GetCount(); ++i)
                if (store.GetAt(i) == named)
                    store.Move(i, 0);
        }
    }
    // Goes to the end unmarked, so Insert leaves the mark on the named preset alone.
    store.Insert(std::move(used), -1);
    store.Save();
}
