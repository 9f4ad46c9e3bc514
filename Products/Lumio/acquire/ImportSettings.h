// Import presets and their stores. The import dialog offers two lists of
// named presets: import presets (`ImportSettings`: destination and backup
// folders, subfolder scheme, renaming, rotation, deleting the sources) and
// organise presets (`ImportOrganizePreset`: the metadata and categories
// assigned to imported pictures). Each list is a store (`CImportSettings`,
// `CImportOrganizeSettings`) kept as one REG_BINARY value under the acquire
// options' key, "ImportSettingsPresets" and "ImportOrganizePresets". Besides
// the named presets a store holds at most one unnamed preset: the settings
// of the last import.
//
// The stored value is the records of the store's presets one after another,
// no header, no padding, little-endian integers, UTF-16LE strings with a
// terminating zero:
//
//   import preset     size(4) version 0x00010000(4) flags(2) mode(2)
//                     name  destination-list  backup-list  subfolder-text
//                     template-name            (a missing list: 2 zero bytes)
//   organise preset   size(4) version 0x00010001(4) flags(4), then entries
//                     of size(4) field(4) kind(4) payload; the first entry is
//                     the name (field -1, kind 2)
//
// The folders are item-ID lists as Common/items/ItemIDList.h makes them; a
// list "names a file-system folder" when its path is an existing folder.
// Every number read from a stored value is checked against the record
// before it is used: a damaged record is skipped, never read past.
//
//     CImportSettings store;
//     store.SetLocation(acquire.GetRootKey(), acquire.GetKeyPath());
//     store.Load();
//     const int chosen = store.FindSelected();
//
// User-interface thread only.
#pragma once

#include "Common/items/ItemIDList.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An owned item-ID list (task allocator, freed with ShellFree).
struct ItemIdListFree
{
    void operator()(ITEMIDLIST* list) const { ShellFree(list); }
};
using ItemIdListPtr = std::unique_ptr<ITEMIDLIST, ItemIdListFree>;

// The record versions and flags of the stored form.
enum : uint32_t
{
    kImportPresetVersion = 0x00010000,   // import presets
    kOrganizePresetVersion = 0x00010001, // organise presets
};
enum : uint16_t
{
    kPresetBackupOn = 0x0001,
    kPresetSubfoldersOn = 0x0002,
    kPresetRenameOn = 0x0004,
    kPresetRotateOn = 0x0008,
    kPresetDeleteOn = 0x0010,
    kPresetTemplateFlag = 0x0020,
    kPresetSelected = 0x4000,
};
// The name entry of an organise preset record.
constexpr int32_t kOrganizeNameField = -1;
// The kinds of a BaseTagInfo.
enum BaseTagKind : int32_t
{
    kTagValuesNumbers = 1, // 32-bit integers
    kTagValuesStrings = 2, // wide strings
};
// A record's header: its size, its version and its flags begin at these offsets.
constexpr size_t kPresetHeaderSize = 12;

// The texts of the preset combo boxes.
enum : UINT
{
    IDS_PRESET_NONE = 21455,        // the first item, "no preset" (item data -1)
    IDS_PRESET_LAST_IMPORT = 21558, // the unnamed preset of the last import
};

class ImportSettingsBase
{
public:
    ImportSettingsBase(uint32_t version) : version(version) {}
    virtual ~ImportSettingsBase() = default;
    // Never matches (FindEqual asks it).
    virtual bool Matches(const ImportSettingsBase&) const { return false; }
    // The record into out (null: only its size); returns its size in bytes.
    virtual size_t Serialize(BYTE* out) const = 0;
    // Reads one record of at most `available` bytes; *consumed gets the bytes
    // to move past (0 for a size field of 0, which ends a walk).
    virtual bool Deserialize(const BYTE* record, size_t available, size_t* consumed) = 0;
    // The characters up to the first zero (or the end); the cursor moves past
    // the zero. With no room for a character, "" and the cursor stays.
    static std::u16string ReadString(const BYTE*& cursor, const BYTE* end);
    // A copy of the list at the cursor, which moves past it; null for a lone
    // terminator (cursor + 2) or a list that does not end before `end`
    // (cursor to the end).
    static ItemIdListPtr ReadItemIdList(const BYTE*& cursor, const BYTE* end);

    std::u16string name; // empty: the unnamed preset of the last import
    uint32_t version;
    bool selected = false;
};

class ImportSettings : public ImportSettingsBase
{
public:
    ImportSettings() : ImportSettingsBase(kImportPresetVersion) {}
    // Copies every field; the folders are copied too, so that each preset
    // owns its own lists.
    ImportSettings(const ImportSettings& other);
    ImportSettings& operator=(const ImportSettings& other);

    size_t Serialize(BYTE* out) const override;
    bool Deserialize(const BYTE* record, size_t available, size_t* consumed) override;
    // Names (case-sensitive, unless ignored), the six flags, the two folders
    // (two absent lists are equal, absent and present differ), the mode and
    // both texts.
    virtual bool IsEqual(const ImportSettings& other, bool ignoreName) const;

    // The folder's path ("" without one).
    std::u16string DestinationPath() const;
    std::u16string BackupPath() const;

    bool backupOn = false;
    bool subfoldersOn = false;
    bool renameOn = false;
    bool rotateOn = false;
    bool deleteOn = false;
    ItemIdListPtr destination;
    ItemIdListPtr backupFolder;
    int16_t subfolderMode = 0;
    std::u16string subfolderText;
    std::u16string templateName;
    bool templateFlag = false; // the rename template's skip-video flag
};

// One assigned metadata field of an organise preset.
struct BaseTagInfo
{
    int32_t field = 0;
    int32_t kind = kTagValuesStrings;
    std::vector<uint32_t> numbers;        // kind 1
    std::vector<std::u16string> strings;  // kind 2
    bool operator==(const BaseTagInfo&) const = default;
};

class ImportOrganizePreset : public ImportSettingsBase
{
public:
    ImportOrganizePreset() : ImportSettingsBase(kOrganizePresetVersion) {}

    size_t Serialize(BYTE* out) const override;
    bool Deserialize(const BYTE* record, size_t available, size_t* consumed) override;
    // Names (case-sensitive, unless ignored); for each entry one of the other
    // of the same field and kind with the same values in the same order.
    virtual bool IsEqual(const ImportOrganizePreset& other, bool ignoreName) const;

    std::vector<BaseTagInfo> entries;
};

// A store of presets of one kind.
class CImportSettingsBase
{
public:
    virtual ~CImportSettingsBase();
    // The key the value lives under; sets the subclass's value name.
    virtual void SetLocation(HKEY root, const std::u16string& subKeyPath) = 0;
    virtual std::unique_ptr<ImportSettingsBase> NewPreset() const = 0;
    // Replaces the presets by the stored value's (none without it): damaged
    // and newer records skipped, a second unnamed preset dropped.
    void Load();
    void Save() const;

    // A selected preset clears the others' flags; appended for a position
    // outside 0..count-1.
    void Insert(std::unique_ptr<ImportSettingsBase> preset, int position);
    // Ignoring case; -1 when none.
    int FindByName(const std::u16string& name) const;
    int FindEqual(const ImportSettingsBase& preset) const;
    void RemoveByName(const std::u16string& name) { RemoveAt(FindByName(name)); }
    void RemoveAt(int index);
    ImportSettingsBase* GetAt(int index) const;
    ImportSettingsBase* GetByName(const std::u16string& name) const { return GetAt(FindByName(name)); }
    void Move(int from, int to);
    // The first selected preset, else the first unnamed one, else -1.
    int FindSelected() const;
    // From the last to the first: every flag cleared, unnamed ones removed.
    void ClearSelectionAndUnnamed();
    int GetCount() const { return static_cast<int>(presets.size()); }

    // Loads and fills the combo box: text 21455 first (data -1), the unnamed
    // preset as text 21558 below it, the named ones by the combo's sorting;
    // each item's data its preset's index. Nothing is selected unless the
    // store is empty (then 21455 is).
    void FillCombo(HWND combo);
    // The preset of the combo's selection; null for none or the first item.
    ImportSettingsBase* GetComboSelection(HWND combo) const;
    void SelectComboItem(HWND combo, int presetIndex) const;

    const std::u16string& GetValueName() const { return valueName; }

protected:
    std::vector<std::unique_ptr<ImportSettingsBase>> presets;
    std::u16string subKeyPath;
    HKEY root = nullptr;
    std::u16string valueName;
};

class CImportSettings : public CImportSettingsBase
{
public:
    static constexpr const WCHAR* kValueName = u"ImportSettingsPresets";
    void SetLocation(HKEY root, const std::u16string& subKeyPath) override;
    std::unique_ptr<ImportSettingsBase> NewPreset() const override { return std::make_unique<ImportSettings>(); }
    ImportSettings* Get(int index) const { return static_cast<ImportSettings*>(GetAt(index)); }
};

class CImportOrganizeSettings : public CImportSettingsBase
{
public:
    static constexpr const WCHAR* kValueName = u"ImportOrganizePresets";
    void SetLocation(HKEY root, const std::u16string& subKeyPath) override;
    std::unique_ptr<ImportSettingsBase> NewPreset() const override
    {
        return std::make_unique<ImportOrganizePreset>();
    }
    ImportOrganizePreset* Get(int index) const { return static_cast<ImportOrganizePreset*>(GetAt(index)); }
};

// What an import started with, kept for the next one: the chosen named
// preset (index, -1 for none) becomes the selected one and moves to the top
// when it equals `used` apart from the name; the other flags and the old
// unnamed preset go; `used` becomes the unnamed preset at the end; saved.
void RememberImportSettings(CImportSettingsBase& store, std::unique_ptr<ImportSettingsBase> used, int chosen);
