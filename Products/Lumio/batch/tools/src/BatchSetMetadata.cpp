// The set-metadata tool: its items in their table, the settings, templates
// and text lists under "BatchSetMetadata", the run over the files and the
// preview list's cells.
#include "Products/Lumio/batch/tools/BatchSetMetadata.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/mfc/DataExchange.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Options.h"

#include <algorithm>

using namespace batchsetmetadata;
using namespace batchtools;

namespace setmetadatatool
{
enum SetMetadataText : UINT
{
    kTextTruncated = 4042,     // "%s%s was cut to %d characters."
    kTextReadOnlyQuestion = 4123,
    kTextReadOnlyCaption = 4136,
    kTextFailed = 4210,
};

// One row of the item table.
enum class Kind
{
    kText,
    kNumeric,
    kMulti,
    kCategory,
    kDate,
    kChoice,
};
// Describes one item for CreateItems. The tag does two jobs there: it looks up the metadata field,
// and for a kChoice row it also picks the entry count. CreateItems passes max on for kText rows
// and label for numeric, date and choice rows; the other kinds ignore both.
struct ItemRow
{
    const WCHAR* name;
    Kind kind;
    int group;
    int tag;
    int page;
    int control;
    int label; // the reference label (numeric, date, choice)
    int max;   // longest text written (-1 none)
};
// The order matters in two ways. The rows before kFirstIptcRow are the ones made when IPTC is off,
// and CreateItems pushes each item to the front, so the last row used here becomes the first item
// in the list.
constexpr ItemRow kItemTable[] = {
    {u"BatchSetMetadataCaption", Kind::kText, 2, 19, 4616, 4350, 0, -1},
    {u"BatchSetMetadataDBAuthor", Kind::kText, 2, 17, 4616, 4364, 0, -1},
    {u"BatchSetMetadataNotes", Kind::kText, 2, 20, 4616, 4438, 0, -1},
    {u"BatchSetMetadataKeywords", Kind::kMulti, 2, 22, 4616, 4430, 0, -1},
    {u"BatchSetMetadataDBRating", Kind::kChoice, 2, 21, 4616, 4369, 4371, 0},
    {u"BatchSetMetadataDBDateTime", Kind::kDate, 2, 18, 4616, 4366, 4368, 0},
    {u"BatchSetMetadataCategories", Kind::kCategory, 2, 23, 4616, 4432, 0, -1},
    {u"BatchSetMetadataImageDescription", Kind::kText, 4, 53, 4617, 4372, 0, -1},
    {u"BatchSetMetadataArtist", Kind::kText, 4, 62, 4617, 4348, 0, -1},
    {u"BatchSetMetadataCopyright", Kind::kText, 4, 68, 4617, 4353, 0, -1},
    {u"BatchSetMetadataUserComment", Kind::kText, 4, 91, 4617, 4457, 0, -1},
    {u"BatchSetMetadataMake", Kind::kText, 4, 54, 4617, 4434, 0, -1},
    {u"BatchSetMetadataModel", Kind::kText, 4, 55, 4617, 4436, 0, -1},
    {u"BatchSetMetadataPixelX", Kind::kNumeric, 4, 97, 4617, 4441, 4443, -1},
    {u"BatchSetMetadataPixelY", Kind::kNumeric, 4, 98, 4617, 4444, 4446, -1},
    {u"BatchSetMetadataDateTime", Kind::kDate, 4, 61, 4617, 4355, 4360, 0},
    {u"BatchSetMetadataDateTimeOriginal", Kind::kDate, 4, 76, 4617, 4361, 4363, 0},
    {u"BatchSetMetadataDateTimeDigitized", Kind::kDate, 4, 77, 4617, 4357, 4359, 0},
    {u"BatchSetMetadataIptcCaption", Kind::kText, 21, 376, 4619, 4378, 0, 2000},
    {u"BatchSetMetadataIptcWriter", Kind::kText, 21, 377, 4619, 4428, 0, 32},
    {u"BatchSetMetadataIptcHeadline", Kind::kText, 21, 372, 4619, 4399, 0, 256},
    {u"BatchSetMetadataIptcInstructions", Kind::kText, 21, 360, 4619, 4419, 0, 256},
    {u"BatchSetMetadataIptcKeywords", Kind::kMulti, 21, 358, 4634, 4401, 0, -1},
    {u"BatchSetMetadataIptcSupplementalCategories", Kind::kMulti, 21, 356, 4634, 4423, 0, -1},
    {u"BatchSetMetadataIptcCategory", Kind::kChoice, 21, 355, 4634, 4380, 4421, 0},
    {u"BatchSetMetadataIptcUrgency", Kind::kChoice, 21, 354, 4634, 4426, 4440, 0},
    {u"BatchSetMetadataIptcCopyrightNotice", Kind::kText, 21, 375, 4635, 4384, 0, 128},
    {u"BatchSetMetadataIptcByline", Kind::kText, 21, 364, 4635, 4374, 0, 32},
    {u"BatchSetMetadataIptcBylineTitle", Kind::kText, 21, 365, 4635, 4376, 0, 32},
    {u"BatchSetMetadataIptcCredit", Kind::kText, 21, 373, 4635, 4390, 0, 32},
    {u"BatchSetMetadataIptcSource", Kind::kText, 21, 374, 4635, 4417, 0, 32},
    {u"BatchSetMetadataIptcObjectName", Kind::kText, 21, 352, 4620, 4405, 0, 64},
    {u"BatchSetMetadataIptcCity", Kind::kText, 21, 366, 4620, 4382, 0, 32},
    {u"BatchSetMetadataIptcSublocation", Kind::kText, 21, 367, 4620, 4651, 0, 32},
    {u"BatchSetMetadataIptcProvinceState", Kind::kText, 21, 368, 4620, 4412, 0, 32},
    {u"BatchSetMetadataIptcCountryName", Kind::kText, 21, 370, 4620, 4388, 0, 64},
    {u"BatchSetMetadataIptcCountryCode", Kind::kText, 21, 369, 4620, 4386, 0, 3},
    {u"BatchSetMetadataIptcOriginalTransmission", Kind::kText, 21, 371, 4620, 4408, 0, 32},
    {u"BatchSetMetadataIptcEditStatus", Kind::kText, 21, 353, 4620, 4395, 0, 64},
    {u"BatchSetMetadataIptcFixtureIdentifier", Kind::kText, 21, 357, 4620, 4397, 0, 32},
    {u"BatchSetMetadataIptcOriginatingProgram", Kind::kText, 21, 362, 4620, 4410, 0, 32},
    {u"BatchSetMetadataIptcObjectCycle", Kind::kChoice, 21, 363, 4620, 4403, 4407, 0},
    {u"BatchSetMetadataIptcDateCreated", Kind::kDate, 21, 361, 4620, 4392, 4394, 0},
    {u"BatchSetMetadataIptcReleaseDate", Kind::kDate, 21, 359, 4620, 4414, 4416, 0},
};
// Index of the first IPTC row, which is also the number of rows before it: indexes 0 to 17 hold
// the general and EXIF items. Adding or removing a row above BatchSetMetadataIptcCaption means
// changing this number too.
constexpr int kFirstIptcRow = 18;

CString FileNamePart(const std::u16string& path) { return CString(FileNameOfPath(path).c_str()); }
} // namespace setmetadatatool

using namespace setmetadatatool;

// No items exist until Initialize has run. The categoriesCreated pointer is kept as it is and
// handed on for each item and file in Process, so its target must outlive the run.
CBatchSetMetadata::CBatchSetMetadata(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                                     int* categoriesCreated, LPCWSTR helpFile, BOOL withIptc)
    : CBatchOperation(host, changed, added, removed, helpFile), m_categoriesCreated(categoriesCreated),
      m_withIptc(withIptc)
{
}

CBatchSetMetadata::~CBatchSetMetadata() = default;

COptions* CBatchSetMetadata::Options() const
{
    // Options set on the tool itself win over the host's. With neither, the result is null and
    // goes into CFileContext as null.
    if (m_options)
        return m_options;
    return m_host ? m_host->GetOptions() : nullptr;
}

// The base of every registry path used here. It depends on m_productKey, so it gives the right
// path only after Initialize has stored that key.
std::u16string CBatchSetMetadata::ToolKeyPath() const { return m_productKey + u"\\" + kToolKey; }

// Must run before the other settings and item calls. The product key is stored first because
// ToolKeyPath builds on it, and the items are made before the last used values are loaded, since
// LoadSettings fills only items already in m_items.
void CBatchSetMetadata::Initialize(const std::u16string& productKey)
{
    m_productKey = productKey;
    CSettingsKey tool(HKEY_CURRENT_USER, ToolKeyPath().c_str());
    DWORD size = 0;
    // The buffer belongs to the caller and is freed with delete[] below. A version already stored
    // is read but not overwritten; the current one is written only when there is none.
    if (BYTE* bytes = tool.GetStringValue(kVersion, &size))
    {
        // The size is in bytes, so it is divided by the two bytes of a WCHAR. A three-letter text
        // stored with its terminator takes 8 bytes and gives 4 characters, which the next line
        // cuts back to 3.
        m_storedVersion = CString(reinterpret_cast<const WCHAR*>(bytes), static_cast<int>(size / sizeof(WCHAR)));
        m_storedVersion = CString(m_storedVersion.GetString()); // up to its terminator
        delete[] bytes;
    }
    else
        tool.SetString(kVersion, kVersionText);
    CreateItems();
    LoadLastUsed();
}

// Rebuilds the list from the table. Old items are destroyed here, so a combo filled by
// FillItemCombo, or a pointer from FindItem, must not be used across this call.
void CBatchSetMetadata::CreateItems()
{
    m_items.clear();
    // Without a host, the files' own data manager.
    if (!m_data && GetFileCount() > 0 && !GetFile(0).IsNull())
        m_data = GetFile(0)->GetDataManager();
    // Without a data manager there is no handler and each field is null, but the items are still
    // created.
    CMetadataHandler* handler = m_data ? m_data->GetMetadataHandler() : nullptr;
    const CSettingsKey tool(HKEY_CURRENT_USER, ToolKeyPath().c_str());
    const CSettingsKey recent(tool, kRecentlyUsed), stored(tool, kStoredText);
    // Every date item's default: the local time the items were made.
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    // The time is taken once, before the loop, so the date items share the same default to the
    // tick.
    FILETIME utc{};
    ::SystemTimeToFileTime(&now, &utc);
    ::FileTimeToLocalFileTime(&utc, &m_createdAt);
    // With IPTC this is the whole table, 44 rows; without it the loop stops after the first 18.
    const int rows = m_withIptc ? static_cast<int>(std::size(kItemTable)) : kFirstIptcRow;
    for (int i = 0; i < rows; ++i)
    {
        const ItemRow& row = kItemTable[i];
        MetadataField* field = handler ? handler->GetTagField(row.tag) : nullptr;
        std::unique_ptr<CItem> item;
        switch (row.kind)
        {
        case Kind::kText:
            item = std::make_unique<CStringItem>(recent, stored, row.group, field, row.page, row.control, row.name,
                                                 u"*", m_data, row.max);
            break;
        case Kind::kNumeric:
            item = std::make_unique<CNumericStringItem>(recent, stored, row.group, field, row.page, row.control,
                                                        row.label, row.name, u"*", m_data);
            break;
        case Kind::kMulti:
            item = std::make_unique<CMultiValueStringItem>(recent, stored, row.group, field, row.page, row.control,
                                                           row.name, u"*", m_data);
            break;
        case Kind::kCategory:
            item = std::make_unique<CCategoryItem>(recent, stored, row.group, field, row.page, row.control, row.name,
                                                   u"*", m_data);
            break;
        case Kind::kDate:
            item = std::make_unique<CDateItem>(row.group, field, row.page, row.control, row.label, row.name,
                                               m_createdAt, m_data);
            break;
        case Kind::kChoice:
            item = std::make_unique<CComboItem>(row.group, field, row.page, row.control, row.label, row.name,
                                                CComboItem::EntryCount(row.tag), m_data);
            break;
        }
        item->Reset();
        // Each new item goes to the head: the list runs in reverse table order.
        m_items.push_front(std::move(item));
    }
}

// Serves the last used settings and the templates alike; only the subkey differs. Flags with no
// stored value become 0 and the start number becomes 1, the same values ResetToDefaults sets.
void CBatchSetMetadata::LoadSettings(const std::u16string& subKey)
{
    const CSettingsKey set(HKEY_CURRENT_USER, (ToolKeyPath() + u"\\" + subKey).c_str());
    for (const auto& item : m_items)
        item->Load(set);
    m_onlyEmpty = static_cast<int>(set.GetDWORD(kOnlyEmpty, 0));
    m_autoClose = static_cast<int>(set.GetDWORD(kAutoClose, 0));
    m_saveAsDefault = static_cast<int>(set.GetDWORD(kSaveAsDefault, 0));
    m_startNumber = static_cast<int>(set.GetDWORD(kStartAtNumbers, 1));
}

// With optionsOnly, the items, the other flags and the start number keep their stored values, and
// only the save-as-default flag is written.
void CBatchSetMetadata::SaveSettings(const std::u16string& subKey, bool optionsOnly)
{
    CSettingsKey set(HKEY_CURRENT_USER, (ToolKeyPath() + u"\\" + subKey).c_str());
    if (!optionsOnly)
    {
        for (const auto& item : m_items)
            item->Save(set);
        set.SetDWORD(kOnlyEmpty, static_cast<DWORD>(m_onlyEmpty));
        set.SetDWORD(kAutoClose, static_cast<DWORD>(m_autoClose));
        set.SetDWORD(kStartAtNumbers, static_cast<DWORD>(m_startNumber));
    }
    // Written in both modes, so a change to this flag is kept even when the rest of the settings
    // is not.
    set.SetDWORD(kSaveAsDefault, static_cast<DWORD>(m_saveAsDefault));
}

// The text lists are updated even with optionsOnly. The cancelled flag is passed to the items,
// which decide what it means for their lists.
void CBatchSetMetadata::SaveLastUsed(bool optionsOnly, bool cancelled)
{
    SaveSettings(kLastUsed, optionsOnly);
    CSettingsKey tool(HKEY_CURRENT_USER, ToolKeyPath().c_str());
    CSettingsKey recent(tool, kRecentlyUsed), stored(tool, kStoredText);
    for (const auto& item : m_items)
        item->UpdateTextLists(recent, stored, cancelled);
}

// Appends to out without clearing it, so a caller that wants only the template names passes an
// empty vector.
void CBatchSetMetadata::GetTemplateNames(std::vector<CString>& out) const
{
    const CSettingsKey templates(HKEY_CURRENT_USER, (ToolKeyPath() + u"\\" + kTemplates).c_str());
    StringTable names;
    templates.EnumSubKeys(names);
    for (int i = 0; i < names.GetCount(); ++i)
        out.emplace_back(names.GetAt(i));
}

// Letter case is ignored, as it is in registry key names: "Press" and "press" count as one
// template.
bool CBatchSetMetadata::TemplateExists(const CString& name) const
{
    std::vector<CString> names;
    GetTemplateNames(names);
    return std::any_of(names.begin(), names.end(), [&](const CString& n) { return n.CompareNoCase(name.GetString()) == 0; });
}

// Returns false, with nothing written, only when the name is taken and overwrite is not set. The
// caller can then ask the user and call again with overwrite.
bool CBatchSetMetadata::SaveTemplate(const CString& name, bool overwrite)
{
    if (TemplateExists(name) && !overwrite)
        return false;
    // A name in other letter case writes over the template listed.
    CString stored = name;
    std::vector<CString> names;
    GetTemplateNames(names);
    for (const CString& n : names)
        if (n.CompareNoCase(name.GetString()) == 0)
            stored = n;
    SaveSettings(std::u16string(kTemplates) + u"\\" + stored.GetString(), /*optionsOnly=*/false);
    return true;
}

// The result is true whether or not the template exists; TemplateExists is the call that tells.
bool CBatchSetMetadata::LoadTemplate(const CString& name)
{
    LoadSettings(std::u16string(kTemplates) + u"\\" + name.GetString());
    return true;
}

bool CBatchSetMetadata::DeleteTemplate(const CString& name)
{
    HKEY templates = nullptr;
    const std::u16string path = ToolKeyPath() + u"\\" + kTemplates;
    // Opened only to find out whether the templates key is there and can be changed; if not, there
    // is nothing to delete and the call still returns true. The deletion itself goes by the full
    // path, so the handle is closed first.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE,
                        &templates) != ERROR_SUCCESS)
        return true;
    ::RegCloseKey(templates);
    DeleteRegistryTree(HKEY_CURRENT_USER, (path + u"\\" + name.GetString()).c_str());
    return true;
}

void CBatchSetMetadata::ResetToDefaults()
{
    for (const auto& item : m_items)
        item->Reset();
    m_onlyEmpty = m_autoClose = m_saveAsDefault = 0;
    m_startNumber = 1;
}

// Every item gets the call for every page. The page id goes along so that an item can tell whether
// its control is on that page.
void CBatchSetMetadata::ExchangeItems(int pageId, CDataExchange* dx)
{
    for (const auto& item : m_items)
        item->Exchange(pageId, dx);
}

// Lists the items in m_items order and selects the first entry. Entries already in the combo are
// not removed here.
void CBatchSetMetadata::FillItemCombo(HWND combo) const
{
    if (!combo)
        return;
    for (const auto& item : m_items)
    {
        CString name;
        item->GetDisplayName(name);
        // The returned index is used for the item data, not a counter, because a sorted combo may
        // insert the name anywhere. The data is a plain pointer; m_items keeps ownership.
        const LRESULT index = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
        ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item.get()));
    }
    // The drop-down shows every name. (The window layer's combo keeps the
    // height it was made with as its drop-down's: a taller window would be
    // a taller field, so the list is asked for its rows instead.)
    ::SendMessageW(combo, CB_SETMINVISIBLE, static_cast<WPARAM>(m_items.size()), 0);
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

// Returns null when no item owns the control. The pointer stays owned by m_items.
CBatchSetMetadata::CItem* CBatchSetMetadata::FindItemForControl(int controlId) const
{
    for (const auto& item : m_items)
        if (item->OwnsControl(controlId))
            return item.get();
    return nullptr;
}

// The match is exact, including letter case, unlike the lookup of template names.
CBatchSetMetadata::CItem* CBatchSetMetadata::FindItem(const WCHAR* name) const
{
    for (const auto& item : m_items)
        if (item->GetName().Compare(name) == 0)
            return item.get();
    return nullptr;
}

// Makes the combo follow the control in use. If no entry owns the control, the selection stays as
// it was. A null combo counts as empty, and an error count of -1 also skips the loop.
void CBatchSetMetadata::SelectItemForControl(HWND combo, int controlId) const
{
    const LRESULT count = combo ? ::SendMessageW(combo, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i)
    {
        // The item data is read back as an item pointer, so the combo must be one that
        // FillItemCombo filled from the current items.
        const auto* item = reinterpret_cast<const CItem*>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        if (item && item->OwnsControl(controlId))
        {
            ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

bool CBatchSetMetadata::OnPopupButton(int controlId, CWnd* dialog, POINT screenPoint)
{
    CItem* item = FindItemForControl(controlId);
    return item && item->OnPopupButton(dialog, screenPoint);
}

// Column 0 shows the file's name; the other columns show what the given item would produce for
// that file. An empty text comes back for a null entry or, past column 0, a null item.
CString CBatchSetMetadata::GetPreviewText(int row, int column, const CItem* item)
{
    const DirEntryRefCountPtr entry = GetFile(row);
    if (entry.IsNull())
        return CString();
    if (column == 0)
    {
        // Kept in a local so that the pointer from GetText stays valid while the name is cut out.
        // An entry with no display path falls back to its real path.
        const CWideString shown = entry->GetDisplayPath();
        return FileNamePart(shown.GetText() ? shown.GetText() : EntryPathOf(entry));
    }
    if (!item)
        return CString();
    // Uses the same sum as Process, so the preview shows the number the run will use: with a start
    // number of 5, row 2 gets 7.
    CNumberSequenceHandler sequence(m_startNumber + row);
    // Unlike in Process, the last two arguments are null, so a preview has nowhere to record
    // changed tags or count created categories.
    CFileContext file(entry, m_onlyEmpty, Options(), /*changedTags=*/nullptr, /*categoriesCreated=*/nullptr);
    CString text;
    const_cast<CItem*>(item)->GetPreview(text, file, sequence);
    return text;
}

// Works in two passes. The first only looks for read-only files, so that declining leaves every
// file untouched; the second applies the items file by file. A stop in the second pass leaves the
// files already done as they are, with their changes kept.
int CBatchSetMetadata::Process(HWND parent, ProgressCallback callback, void* context)
{
    // True means go on. A missing callback never stops the run; one that returns 0 does. The step
    // is 1 when a file is finished and 0 for the other calls.
    const auto call = [&](const CString& text, int step) { return !callback || callback(context, text, step) != 0; };
    // One question for every read-only file of the run.
    for (int i = 0; i < GetFileCount(); ++i)
    {
        const DWORD attributes = ::GetFileAttributesW(EntryPathOf(GetFile(i)).c_str());
        // The check against INVALID_FILE_ATTRIBUTES is needed because that value has all bits set
        // and would otherwise look like a read-only file.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        {
            if (ResourceMessageBox(AfxGetResourceHandle(), parent, kTextReadOnlyQuestion, kTextReadOnlyCaption,
                                   MB_YESNO | MB_ICONQUESTION) == IDNO)
                return kProcessReadOnlyDeclined;
            break;
        }
        if (!call(CString(), 0))
            return kProcessStopped;
    }
    bool problems = false;
    COptions* options = Options();
    for (int i = 0; i < GetFileCount(); ++i)
    {
        const DirEntryRefCountPtr entry = GetFile(i);
        // A skipped entry still uses up its index, so the numbers of later files stay in step with
        // the preview rows.
        if (entry.IsNull())
            continue;
        const std::u16string path = EntryPathOf(entry);
        const CString prefix = FileNamePart(path) + u" : ";
        if (!call(FileNamePart(path), 0))
            return kProcessStopped;
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
        // Only the read-only bit is cleared for the write; hidden, archive and other bits stay.
        // The full value is kept in attributes so it can be put back below.
        if (readOnly)
            ::SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        // Collected per file over all its items, so the file is written once at the end and not
        // once per item.
        std::vector<int> changedTags;
        bool failureLine = false;
        // Adds at most one failure line per file: if two items and the final write fail, problems
        // is set each time but m_errors grows by one.
        const auto fail = [&] {
            problems = true;
            if (!failureLine)
                m_errors.push_back((prefix + CString(batchtools::ToolText(kTextFailed).c_str())).GetString());
            failureLine = true;
        };
        for (const auto& item : m_items)
        {
            // Made anew for each item, so all items of a file start from the same number. With a
            // start number of 10, the third file gives 12 to each of them.
            CNumberSequenceHandler sequence(m_startNumber + i);
            CFileContext file(entry, m_onlyEmpty, options, &changedTags, m_categoriesCreated);
            bool truncated = false;
            // A failed item does not end the file: the remaining items still run, and the tags
            // already collected are still written.
            if (!item->Apply(file, sequence, truncated))
                fail();
            else if (truncated)
            {
                CString name;
                item->GetDisplayName(name);
                // Unlike failures, each shortened text gets its own line. The arguments must keep
                // the order of the resource text: file prefix, item name, limit. For the country
                // code item the limit is 3.
                m_errors.push_back(win32::Format(batchtools::ToolText(kTextTruncated).c_str(), prefix.GetString(),
                                                 name.GetString(), item->GetMaxLength()));
                problems = true;
            }
        }
        // Skipped when no item reported a changed tag, so such a file is not rewritten.
        if (!changedTags.empty() && !entry->WriteTagsToFile(changedTags.data(), static_cast<int>(changedTags.size())))
            fail();
        if (m_changed)
            m_changed->Add(entry);
        // Put back even when an item or the write failed. No return lies between clearing the bit
        // and this line, so a stop from the callback cannot leave the file writable.
        if (readOnly)
            ::SetFileAttributesW(path.c_str(), attributes);
        // Comes after the write and the restored attributes, so the entry is read again from the
        // file in its final state.
        RescanFile(entry, /*dropFromCache=*/TRUE, /*scan=*/TRUE);
        if (!call(CString(), 1))
            return kProcessStopped;
    }
    // Shortened texts count as problems too, so this result does not mean that a write failed;
    // m_errors holds the details.
    return problems ? kProcessProblems : kProcessDone;
}
