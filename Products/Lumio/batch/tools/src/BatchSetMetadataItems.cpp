// The set-metadata tool's items (text, numeric, multi-value, category,
// date and choice), its sequence numbers and the write rules of one item on
// one file (CFileContext).
#include "Products/Lumio/batch/tools/BatchSetMetadata.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/items/Asset.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/MetadataUtility.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/mfc/DataExchange.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/DateTimePick.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/properties/MultiValueOwner.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace batchsetmetadata;

namespace setmetadataitems
{
// String ids that Text() loads. CheckSkip answers with the first four in place of a preview value,
// kTextReference starts the label of a referenced field, and kTextKeep and kTextClear are the two
// extra entries a choice item adds after its own.
enum ItemText : UINT
{
    kTextReadOnly = 4020,       // the entry may not be changed
    kTextOutsideCatalog = 4021, // no catalog rating or categories
    kTextNoExif = 4029,
    kTextNoIptc = 4030,
    kTextClear = 4048,
    kTextReference = 4219,
    kTextKeep = 4224,
};
// One menu resource serves two buttons: its pop-up 0 belongs to the text items, its pop-up 1 is
// the field-reference menu of PickReference.
constexpr UINT kMenuResource = 4646;
constexpr int kLoadDefault = 0, kFollowLinks = 1;
// Settings name under which an item keeps the tag of the field it refers to. -1 means the item
// uses its own value; it is stored as the DWORD 0xFFFFFFFF and comes back as -1 through the cast
// in Load.
constexpr const WCHAR* kFieldValue = u"FieldValue";
constexpr const WCHAR* kEnabled = u"Enabled";
constexpr const WCHAR* kValue = u"Value";

CString Text(UINT id) { return CString(batchtools::ToolText(id).c_str()); }

CMetadataHandler* HandlerOf(CDataManager* data) { return data ? data->GetMetadataHandler() : nullptr; }

// Reads a text from the raw bytes of a settings value and gives the fallback when there are none.
// The bytes belong to this function, so they are copied into the result before delete[].
CString StoredString(const CSettingsKey& key, const WCHAR* name, const CString& fallback)
{
    DWORD size = 0;
    BYTE* bytes = key.GetStringValue(name, &size);
    if (!bytes)
        return fallback;
    const auto* text = reinterpret_cast<const WCHAR*>(bytes);
    // The size is in bytes and the text may lack its terminator, so the scan is bounded by whole
    // characters as well as by a zero. Ten bytes holding "Date" and a terminator give 5 units and
    // a length of 4.
    const size_t units = size / sizeof(WCHAR);
    size_t length = 0;
    while (length < units && text[length])
        ++length;
    CString value;
    value.Append(text, static_cast<int>(length));
    delete[] bytes;
    return value;
}

// A value that cannot be read gives an empty list, and empty texts are dropped, so no menu entry
// is made from a blank.
std::vector<CString> StoredList(const CSettingsKey& key, const WCHAR* name)
{
    std::vector<CString> texts;
    StringTable table;
    if (key.GetStringList(name, table) == ERROR_SUCCESS)
        for (int i = 0; i < table.GetCount(); ++i)
            if (table.GetAt(i) && *table.GetAt(i))
                texts.emplace_back(table.GetAt(i));
    return texts;
}

// Stores the full texts of a menu list. The old value is deleted first so that an emptied list
// leaves nothing behind for StoredList to load next time.
void WriteList(CSettingsKey& key, const WCHAR* name, const std::list<CBatchSetMetadata::CItem::CPopUpMenuItem>& list)
{
    key.DeleteValue(name);
    if (list.empty())
        return;
    StringTable table;
    // The table is made the owner of the copies allocated below, which is why this function has no
    // delete[] for them.
    table.SetOwnsItems(1);
    for (const auto& entry : list)
    {
        const int length = entry.text.GetLength();
        // One character more than the text, for the terminator set after the copy; memcpy moves
        // only the characters themselves.
        auto* copy = new WCHAR[static_cast<size_t>(length) + 1];
        std::memcpy(copy, entry.text.GetString(), sizeof(WCHAR) * static_cast<size_t>(length));
        copy[length] = 0;
        table.Add(copy);
    }
    key.SetStringList(name, table);
}

// Keeps two forms of a text: the full one, which is inserted into the editor and saved, and a menu
// form cut to kMenuTextMax characters plus three dots. A text of exactly that length stays whole.
CBatchSetMetadata::CItem::CPopUpMenuItem MenuEntry(UINT id, const CString& text)
{
    CBatchSetMetadata::CItem::CPopUpMenuItem entry;
    entry.commandId = id;
    entry.text = text;
    entry.menuText = text.GetLength() <= kMenuTextMax ? text : text.Left(kMenuTextMax) + u"...";
    return entry;
}

// The display text of a value, empty when it cannot be formatted.
CString Formatted(MetadataValue& value)
{
    // A failed Format and a null text both end as an empty string, so callers need just one test
    // for "nothing to show".
    CWideString text;
    return value.Format(text) && text.GetText() ? CString(text.GetText()) : CString();
}

// _wtoi: leading blanks and a sign, then the leading digits; 0 without.
int LeadingInteger(const CString& text)
{
    // Parsing stops at the first character that is not a digit: "  -12abc" gives -12, "12.7" gives
    // 12 and "abc" gives 0.
    const WCHAR* p = text.GetString();
    while (*p == u' ' || *p == u'\t')
        ++p;
    bool negative = false;
    // Either sign is stepped over by the increment, but just the minus sets the flag.
    if (*p == u'-' || *p == u'+')
        negative = *p++ == u'-';
    long long n = 0;
    while (*p >= u'0' && *p <= u'9' && n < 0x7fffffff)
        n = n * 10 + (*p++ - u'0');
    return static_cast<int>(negative ? -n : n);
}

// A value that is nothing but a star means "leave the field as it is", and the items' Apply then
// succeeds without writing. A star inside a longer text is different: ExpandText replaces it with
// the field's current value.
bool IsStar(const CString& text) { return text.CompareNoCase(u"*") == 0; }

// The date as the user's short date and time, no zone conversion.
CString DateText(const FILETIME& date)
{
    SYSTEMTIME st{};
    // FileTimeToSystemTime fails on times outside its range; the empty text then shows a blank
    // preview instead of a made-up date.
    if (!::FileTimeToSystemTime(&date, &st))
        return CString();
    WCHAR day[128] = {}, time[128] = {};
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, day, 128);
    ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128);
    return CString(day) + u" " + CString(time);
}

// The tag of the field an item names (its MetadataField's).
int TagOf(const MetadataField* field) { return field ? field->GetTag() : -1; }

// The tag is checked against the field table before its name is asked for, so -1 or a stale tag
// from the settings gives an empty name.
CString FieldName(CDataManager* data, int tag)
{
    CMetadataHandler* handler = HandlerOf(data);
    CWideString name;
    if (handler && CMetadataHandler::IsTableTag(tag))
        handler->GetTagDisplayName(tag, name);
    return name.GetText() ? CString(name.GetText()) : CString();
}

// The field-reference pop-up of the numeric, date and choice items:
// every field of an allowed type but the item's own and the one referenced.
// Answers the command (fieldValue changed through `tag`).
enum class ReferencePick
{
    // Also covers a menu that failed to load and a dismissed one; the calling item then keeps its
    // state.
    kNone,
    // The user goes back to the item's own value.
    kTyped,
    // A field was chosen, and `tag` holds it; in the other cases `tag` is not to be used.
    kField,
};
// Loads the menu, replaces the placeholder in its field sub-menu with the allowed fields, runs it
// modally and turns the chosen command back into a tag. The caller stores the answer in
// m_fieldValue and switches its controls; nothing of the item is changed here.
ReferencePick PickReference(CWnd* dialog, POINT point, CDataManager* data, int ownTag, int referenced,
                            const std::vector<int>& types, bool choice, int& tag)
{
    // Tags left out just for choice items, on top of those in kNeverOffered. `choice` switches
    // this list on.
    static const int kChoiceExcluded[] = {39,  40,  41,  42,  43,  44,  56,  59,  66,  71,  73,  86,  87,  88,
                                          96,  100, 105, 108, 109, 110, 113, 114, 115, 117, 118, 119, 120, 121,
                                          122, 124, 127, 129, 131, 135, 136, 138, 140, 142, 145, 147, 149, 151,
                                          157, 168, 169, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180};
    static const int kNeverOffered[] = {16, 25, 29, 30, 32, 33, 34, 35, 36, 37, 38};
    CMetadataHandler* handler = HandlerOf(data);
    HMENU resource = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMenuResource));
    if (!handler || !resource)
        return ReferencePick::kNone;
    // Sub-menu handles belong to the menu they came from. Destroying `resource` therefore destroys
    // `menu` and `fields` too, and it is the one handle to free on each way out from here.
    HMENU menu = ::GetSubMenu(resource, 1);
    HMENU fields = menu ? ::GetSubMenu(menu, 0) : nullptr;
    if (!fields)
    {
        ::DestroyMenu(resource);
        return ReferencePick::kNone;
    }
    ::DeleteMenu(fields, 0, MF_BYPOSITION);
    // `referenced` is -1 while the item uses its own value; the entry at position 1 is then
    // grayed.
    if (referenced < 0)
        ::EnableMenuItem(menu, 1, MF_BYPOSITION | MF_GRAYED);
    // Hands out one command id per offered field and finds the tag again from the id, since a menu
    // command cannot carry the tag itself.
    CBatchSetMetadata::CFieldMenuMap map;
    const CMetadataHandler::TagGroup* groups = nullptr;
    int groupCount = 0;
    handler->GetGroups(&groups, &groupCount);
    // Depth first from the top-level groups, the prefix growing with each level.
    map.Init(kFieldMenuFirstCommand);
    // A std::function rather than a plain lambda because the walk calls itself for child groups.
    // Field "C" in group "B" under the top group "A" is reached with the prefix "A" and reads "A :
    // B : C".
    std::function<void(int, const CString&)> walk = [&](int g, const CString& prefix) {
        CWideString groupName;
        handler->GetGroupName(g, groupName);
        const CString name = groupName.GetText() ? CString(groupName.GetText()) : CString();
        for (int t : groups[g].tags)
        {
            const MetadataField* field = handler->GetTagField(t);
            // A field that refers to itself or to the field already chosen would be pointless. The
            // type test keeps out fields whose value the item could not convert.
            if (!field || t == ownTag || t == referenced ||
                std::find(types.begin(), types.end(), field->GetDataType()) == types.end() ||
                std::find(std::begin(kNeverOffered), std::end(kNeverOffered), t) != std::end(kNeverOffered) ||
                (choice && std::find(std::begin(kChoiceExcluded), std::end(kChoiceExcluded), t) != std::end(kChoiceExcluded)))
                continue;
            const CString text = (prefix.IsEmpty() ? CString() : prefix + u" : ") + name + u" : " +
                                 CString(field->GetDisplayName().GetText() ? field->GetDisplayName().GetText() : u"");
            // Past the last command of the range the field is not appended, so the range test
            // after the menu closes holds for the fields that were offered.
            const UINT id = map.Add(t);
            if (id <= kFieldMenuLastCommand)
                ::AppendMenuW(fields, MF_STRING, id, text.GetString());
        }
        // Children come after the group's own fields, with this group's name added to their
        // prefix.
        for (int child : groups[g].children)
            walk(child, (prefix.IsEmpty() ? CString() : prefix + u" : ") + name);
    };
    // Starts only at groups without a parent. The others are reached through `children`, and
    // starting from them as well would list their fields twice.
    for (int g = 0; g < groupCount; ++g)
        if (groups[g].parent < 0)
            walk(g, CString());
    // TPM_RETURNCMD makes the call wait and return the chosen id instead of sending WM_COMMAND to
    // the dialog; a dismissed menu returns 0. The menu must live until this returns, so it is
    // destroyed afterwards.
    const UINT command = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y, 0,
                                          dialog ? dialog->GetSafeHwnd() : nullptr, nullptr);
    ::DestroyMenu(resource);
    if (command == kCommandTypedValue)
        return ReferencePick::kTyped;
    if (command >= kFieldMenuFirstCommand && command <= kFieldMenuLastCommand)
    {
        // A command the map does not know gives a negative tag and counts as no choice.
        tag = map.Lookup(command);
        return tag >= 0 ? ReferencePick::kField : ReferencePick::kNone;
    }
    return ReferencePick::kNone;
}
} // namespace setmetadataitems

using namespace setmetadataitems;

// ---- the editors' controls ------------------------------------------------------------------

void batchsetmetadata::ShowEditorValue(HWND dialog, int editorId, int labelId)
{
    // Editor and label share one place, and one of them is visible at a time. The label's
    // visibility is also read back as state by ReferenceLabelText, so the two must be switched
    // together. A labelId of 0 stands for an item without a label.
    if (HWND label = labelId ? ::GetDlgItem(dialog, labelId) : nullptr)
        ::ShowWindow(label, SW_HIDE);
    if (HWND editor = ::GetDlgItem(dialog, editorId))
        ::ShowWindow(editor, SW_SHOW);
}

// Without a label the editor is left visible, since hiding it would leave the user with nothing to
// see.
void batchsetmetadata::ShowEditorReference(HWND dialog, int editorId, int labelId, const CString& fieldName)
{
    HWND label = labelId ? ::GetDlgItem(dialog, labelId) : nullptr;
    if (!label)
        return;
    if (HWND editor = ::GetDlgItem(dialog, editorId))
        ::ShowWindow(editor, SW_HIDE);
    const CString text = Text(kTextReference) + u" : " + fieldName;
    ::SetWindowTextW(label, text.GetString());
    ::ShowWindow(label, SW_SHOW);
}

// Tells whether the dialog shows a referenced field: an empty answer lets the items' Exchange read
// the editor, other text makes it leave the typed value alone.
CString batchsetmetadata::ReferenceLabelText(HWND dialog, int labelId)
{
    HWND label = labelId ? ::GetDlgItem(dialog, labelId) : nullptr;
    // IsWindowVisible needs the parent windows to be visible as well, so on a hidden page the
    // answer is empty even when the label itself was shown.
    if (!label || !::IsWindowVisible(label))
        return CString();
    WCHAR text[512] = {};
    ::GetWindowTextW(label, text, 512);
    return CString(text);
}

// ---- sequence numbers ------------------------------------------------------------------------

bool CBatchSetMetadata::CSequenceHandler::Process(CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
    {
        if (text[i] == u'#')
        {
            // Counts the whole run first, because its length is the width; taking the characters
            // one at a time would insert the number several times.
            int n = 0;
            while (i + n < text.GetLength() && text[i + n] == u'#')
                ++n;
            text.Delete(i, n);
            text.Insert(i, Format(n).GetString());
        }
        else if (text[i] == u'\\' && i + 1 < text.GetLength() && text[i + 1] == u'#')
            text.Delete(i, 1);
    }
    return true;
}

CString CBatchSetMetadata::CNumberSequenceHandler::Format(int width)
{
    // The star takes the width from the argument. Width is a minimum: 7 at width 3 is "007", while
    // 123 at width 2 stays "123".
    return CString(win32::Format(u"%0*d", width, m_value).c_str());
}

// ---- the write rules -------------------------------------------------------------------------

CBatchSetMetadata::CFileContext::CFileContext(const DirEntryRefCountPtr& entry, int onlyEmpty, COptions* options,
                                              std::vector<int>* changedTags, int* categoriesCreated)
    : m_entry(entry), m_onlyEmpty(onlyEmpty), m_options(options), m_changedTags(changedTags),
      m_categoriesCreated(categoriesCreated)
{
}

// Null for an empty entry. HandlerOf passes that on, so the Set methods leave at their field test
// before m_entry is used.
CDataManager* CBatchSetMetadata::CFileContext::GetDataManager() const
{
    return m_entry.IsNull() ? nullptr : m_entry->GetDataManager();
}

// EXIF and IPTC fields take the delayed route in WriteTail; the rest are written and synchronized
// at once.
bool CBatchSetMetadata::CFileContext::IsEmbedded(int group)
{
    return CMetadataHandler::IsExifGroup(group) || group == kGroupIptc;
}

// The null test must stay first, as the later conditions use the entry. An entry without an asset
// also counts as outside.
bool CBatchSetMetadata::CFileContext::IsOutsideCatalog() const
{
    return m_entry.IsNull() || m_entry->IsExcludedFromCatalog(/*known=*/FALSE, /*useParent=*/TRUE) ||
           !m_entry->GetAsset() || m_entry->GetAsset()->IsCatalogVetoed();
}

// Accepts a null field, so callers can pass the result of GetTagField unchecked. False means there
// is nothing to compare with or to show.
bool CBatchSetMetadata::CFileContext::ReadValue(const MetadataField* field, MetadataValue& value)
{
    return field && !m_entry.IsNull() && m_entry->GetMetadataValue(field->GetTag(), value, kLoadDefault, kFollowLinks);
}

// Called first by the items' GetPreview. True means `text` already is the preview: either the
// reason why the field cannot be written or, when only empty fields are filled, the value that
// will be kept.
bool CBatchSetMetadata::CFileContext::CheckSkip(int group, int tag, CString& text)
{
    CAsset* asset = m_entry.IsNull() ? nullptr : m_entry->GetAsset();
    bool can = false;
    // Both the call's result and `can` must be true; a failed question counts as "not supported".
    if (CMetadataHandler::IsExifGroup(group) && (!asset || !asset->SupportsExif(can, kLoadDefault) || !can))
        return text = Text(kTextNoExif), true;
    if (group == kGroupIptc && (!asset || !asset->SupportsIptc(can, kLoadDefault) || !can))
        return text = Text(kTextNoIptc), true;
    if (group == kGroupCatalog)
    {
        if (m_entry.IsNull() || m_entry->IsReadOnly(kLoadDefault))
            return text = Text(kTextReadOnly), true;
        // Of the catalog group's fields, rating and categories are the two that need the file to
        // be in the catalog. The others go on to the next test.
        if (IsOutsideCatalog() && (tag == kTagRating || tag == kTagCategories))
            return text = Text(kTextOutsideCatalog), true;
    }
    if (!m_onlyEmpty)
        return false;
    MetadataValue current;
    CMetadataHandler* handler = HandlerOf(GetDataManager());
    // A held value that formats to an empty text counts as empty, and the caller goes on to show
    // the new value.
    if (handler && ReadValue(handler->GetTagField(tag), current))
        if (const CString shown = Formatted(current); !shown.IsEmpty())
            return text = shown, true;
    return false;
}

// Last step of the Set methods, which have already decided that the value differs and may be
// written. Embedded fields are set on the asset and their tags noted for a later write to the
// file; other fields are set and passed to the catalog by Sync, whose result is the answer.
bool CBatchSetMetadata::CFileContext::WriteTail(int group, int tag, const MetadataValue& value)
{
    CAsset* asset = m_entry.IsNull() ? nullptr : m_entry->GetAsset();
    if (!asset)
        return false;
    if (IsEmbedded(group))
    {
        // Held until the file's pass ends (WriteTagsToFile).
        if (!asset->SetMetadataValue(tag, value, AccessReload, /*noMark=*/false))
            return false;
        m_entry->GetAssetID(/*mode=*/2);
        // The list is optional. Tags are added without a check for repeats, so a reader has to
        // expect the same tag twice.
        if (m_changedTags)
            m_changedTags->push_back(tag);
        return true;
    }
    if (!asset->SetMetadataValue(tag, value, AccessDefault, /*noMark=*/false))
        return false;
    m_entry->GetAssetID(/*mode=*/2);
    return asset->Sync(/*addIfMissing=*/true, /*replaceMetadata=*/false);
}

// Writes a text field. True means "nothing went wrong" and not "written": an unchanged text and an
// occupied field in only-empty mode also give true.
bool CBatchSetMetadata::CFileContext::SetText(int group, int tag, const CString& text)
{
    CMetadataHandler* handler = HandlerOf(GetDataManager());
    const MetadataField* field = handler ? handler->GetTagField(tag) : nullptr;
    if (!field)
        return false;
    MetadataValue current;
    CWideString shown;
    // A current value that cannot be read or formatted does not block the write; the method goes
    // on as if the field were empty.
    if (ReadValue(field, current) && current.Format(shown))
    {
        const CString now = shown.GetText() ? CString(shown.GetText()) : CString();
        // The comparison respects case, so correcting "paris" to "Paris" is written.
        if ((m_onlyEmpty && !now.IsEmpty()) || now.Compare(text.GetString()) == 0)
            return true;
    }
    MetadataValue value;
    if (!value.SetString(field, text.GetString()))
        return false;
    // Comes after the comparison, so a read-only entry that already holds the text still succeeds.
    // m_entry cannot be null here, as a field was found through its data manager.
    if (!IsEmbedded(group) && m_entry->IsReadOnly(kLoadDefault))
        return false;
    return WriteTail(group, tag, value);
}

// Works like SetText, with 0 as the empty number. In only-empty mode a held 3 is kept when 5 is
// asked for, while a held 0 is replaced.
bool CBatchSetMetadata::CFileContext::SetNumber(int group, int tag, int number)
{
    CMetadataHandler* handler = HandlerOf(GetDataManager());
    const MetadataField* field = handler ? handler->GetTagField(tag) : nullptr;
    if (!field)
        return false;
    MetadataValue current;
    int now = 0;
    if (ReadValue(field, current) && current.GetInteger(&now) && ((now != 0 && m_onlyEmpty) || now == number))
        return true;
    MetadataValue value;
    if (!value.SetInteger(field, number))
        return false;
    // Only the rating depends on the catalog here. A rating that already equals the number has
    // returned true above, even outside the catalog.
    if (!IsEmbedded(group) && IsOutsideCatalog() && tag == kTagRating)
        return false;
    return WriteTail(group, tag, value);
}

// A FILETIME of zero counts as no date, so only-empty mode still fills it.
bool CBatchSetMetadata::CFileContext::SetDate(int group, int tag, const FILETIME& date)
{
    CMetadataHandler* handler = HandlerOf(GetDataManager());
    const MetadataField* field = handler ? handler->GetTagField(tag) : nullptr;
    if (!field)
        return false;
    MetadataValue current;
    FILETIME now{};
    if (ReadValue(field, current) && current.GetDateTime(&now))
    {
        const bool zero = now.dwLowDateTime == 0 && now.dwHighDateTime == 0;
        // FILETIME is two DWORDs without padding, so comparing the bytes compares the dates, to
        // the full 100-nanosecond step.
        if ((!zero && m_onlyEmpty) || std::memcmp(&now, &date, sizeof date) == 0)
            return true;
    }
    MetadataValue value;
    if (!value.SetDateTime(field, date))
        return false;
    return WriteTail(group, tag, value);
}

// Replaces the field's list; an empty `values` clears the field. The choice items call it with no
// record or with one, which is why comparing the first entry is enough for them.
bool CBatchSetMetadata::CFileContext::SetList(int group, int tag, const std::vector<CMetaLookupItemRec>& values)
{
    CMetadataHandler* handler = HandlerOf(GetDataManager());
    const MetadataField* field = handler ? handler->GetTagField(tag) : nullptr;
    if (!field)
        return false;
    MetadataValue current;
    MetadataItemList now;
    // A field the file does not hold (nothing to read) counts as a list
    // without entries (ID 0): clearing it again writes nothing. A value
    // held but not readable as a list never blocks the write.
    const bool held = ReadValue(field, current);
    const bool read = held && current.GetList(now);
    const INT64 first = now.items.empty() ? 0 : now.items.front().itemId;
    // Held item 4 and a new item 4 are the same, so nothing is written. For an empty `values`,
    // "nothing held" and "held without entries" both count as already cleared.
    const bool same = values.empty() ? first == 0 && (read || !held) : read && first == values.front().itemId;
    if ((first != 0 && m_onlyEmpty) || same)
        return true;
    MetadataItemList list;
    list.items = values;
    MetadataValue value;
    // Clearing goes through SetEmpty rather than an empty list. CComboItem relies on this to clear
    // number fields through SetList too.
    if (values.empty() ? !value.SetEmpty(field) : !value.SetList(field, list))
        return false;
    return WriteTail(group, tag, value);
}

// Replaces the whole list with the values found in the text. With `split` the text is cut at
// commas and semicolons; without it the whole text is one value, commas included. Unlike the other
// Set methods it does not compare with the current list, so an equal list is written again.
bool CBatchSetMetadata::CFileContext::SetMultiValue(int group, int tag, const CString& text, bool split)
{
    CDataManager* data = GetDataManager();
    CMetadataHandler* handler = HandlerOf(data);
    const MetadataField* field = handler ? handler->GetTagField(tag) : nullptr;
    if (!field)
        return false;
    MetadataValue current;
    MetadataItemList now;
    if (ReadValue(field, current) && current.GetList(now) && !now.items.empty() && m_onlyEmpty)
        return true;
    // The owner is loaded with the values known for this tag, so that the parsed names can be
    // turned into records.
    CMultiValueOwner owner(tag);
    owner.Reload(data);
    std::vector<AssignedMultiValue> assignment;
    owner.ParseText(text.GetString(), /*partialNames=*/nullptr, assignment, data, split ? u",;" : u"");
    MetadataItemList list;
    list.items = owner.BuildRecordsFor(assignment);
    // A value the catalog could not number (no catalog) goes by its text.
    if (list.items.size() < assignment.size() || assignment.empty())
    {
        list.items.clear();
        std::vector<std::u16string> pieces;
        std::u16string all = text.GetString();
        const std::u16string separators = split ? u",;" : u"";
        size_t at = 0;
        // `at` may equal the size after a trailing separator; substr then gives an empty piece,
        // which is dropped. "red, blue;red" gives the pieces "red", "blue" and "red", and the last
        // one is passed over as a repeat.
        while (at <= all.size())
        {
            const size_t end = separators.empty() ? std::u16string::npos : all.find_first_of(separators, at);
            std::u16string piece = all.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
            // Trims blanks at both ends. A piece made up of blanks has no first character to find
            // and is left out.
            const size_t first = piece.find_first_not_of(u' ');
            if (first != std::u16string::npos)
            {
                piece = piece.substr(first, piece.find_last_not_of(u' ') - first + 1);
                if (std::find(pieces.begin(), pieces.end(), piece) == pieces.end())
                    pieces.push_back(piece);
            }
            if (end == std::u16string::npos)
                break;
            at = end + 1;
        }
        for (const std::u16string& piece : pieces)
        {
            CMetaLookupItemRec item;
            // The catalog stores these texts as UTF-8, so the piece is converted from UTF-16; the
            // other members keep their initial values.
            item.key = win32::Utf16ToUtf8(piece);
            list.items.push_back(item);
        }
    }
    MetadataValue value;
    if (!value.SetList(field, list))
        return false;
    return WriteTail(group, tag, value);
}

// Puts the field's current value in place of each '*', then expands '<' placeholders from the
// file's metadata. With the value "Dawn", "* (copy)" becomes "Dawn (copy)"; "\*" gives a plain
// star.
bool CBatchSetMetadata::CFileContext::ExpandText(int tag, CString& text)
{
    bool read = false;
    CString currentText;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        if (text[i] == u'\\' && i + 1 < text.GetLength() && text[i + 1] == u'*')
        {
            text.Delete(i, 1); // the star stays, passed over
            continue;
        }
        if (text[i] != u'*')
            continue;
        // The value is read at the first star and kept for the later ones. A separate flag is
        // needed because an empty value is a valid result and must not cause another read.
        if (!read)
        {
            read = true;
            CMetadataHandler* handler = HandlerOf(GetDataManager());
            MetadataValue current;
            if (handler && ReadValue(handler->GetTagField(tag), current))
                currentText = Formatted(current);
        }
        text.Delete(i, 1);
        text.Insert(i, currentText.GetString());
        // Moves to the last inserted character, so stars inside the inserted value are not
        // expanded again. For an empty value i goes back by one, and the loop's increment returns
        // it to the character that moved up.
        i += currentText.GetLength() - 1;
    }
    CDataManager* data = GetDataManager();
    // Expansion runs on the text after the stars were replaced, so a '<' that came in with the
    // current value counts too.
    if (data && !m_entry.IsNull() && text.Find(u'<') >= 0)
    {
        MetadataExpansion how;
        CString dateFormat, timeFormat;
        if (m_options)
        {
            auto browser = m_options->GetBrowserOptions();
            // The formats are copied out while the options are locked. `how` points into these
            // copies, which outlive the guard and must last until the expansion is done.
            auto guard = browser.Lock();
            how.givenFormats = guard->outputCustomFormatSelected != 0;
            dateFormat = guard->GetOutputDateFormat();
            timeFormat = guard->GetOutputTimeFormat();
        }
        // A null pointer tells the expansion that no format is given, which differs from passing
        // an empty one.
        how.dateFormat = dateFormat.IsEmpty() ? nullptr : dateFormat.GetString();
        how.timeFormat = timeFormat.IsEmpty() ? nullptr : timeFormat.GetString();
        CWideString expanded;
        CMetadataUtility::ExpandMetadataTags(data->GetMetadataHandler(), text.GetString(), expanded, m_entry, how);
        text = expanded.GetText() ? CString(expanded.GetText()) : CString();
    }
    return true;
}

// Adds the file to the named categories and creates those that do not exist. Nothing here takes
// the file out of a category, so names missing from the list are left as they are.
bool CBatchSetMetadata::CFileContext::AssignCategories(const std::vector<CString>& names)
{
    if (IsOutsideCatalog())
        return false;
    CDataManager* data = GetDataManager();
    CLumioApp* app = GetLumioApp();
    // Uses the application's tree when there is one, without asking for a rebuild. Otherwise a
    // tree is built for this call and freed by `own`; `tree` is a plain pointer that is valid as
    // long as these two.
    std::shared_ptr<CCategoryTree> shared = app ? app->FindCategory(data, /*rebuild=*/FALSE) : nullptr;
    std::unique_ptr<CCategoryTree> own;
    CCategoryTree* tree = shared.get();
    if (!tree)
    {
        own = CCategoryTree::Build(data);
        tree = own.get();
    }
    if (!tree)
        return false;
    CDirRefTable one;
    one.Add(m_entry);
    for (const CString& name : names)
    {
        // The search covers the whole tree, so a name that exists further down is used there
        // instead of being created again.
        CCategoryTree::CCategoryTreeNode* node = tree->FindByName(tree->GetRootNode(), name, /*recurse=*/TRUE);
        if (!node)
        {
            node = tree->AddCategory(nullptr, name, CCategoryTree::kDefaultRootIcon);
            // One category that cannot be created does not stop the others, and the method still
            // answers true.
            if (!node)
                continue;
            // A flag and not a count: it is set to 1 however many categories are added.
            if (m_categoriesCreated)
                *m_categoriesCreated = 1;
        }
        tree->AssignFiles(node, one);
    }
    return true;
}

// ---- the item base ------------------------------------------------------------------------------

CBatchSetMetadata::CItem::CItem(int group, MetadataField* field, int dialogId, int controlId, const WCHAR* name,
                                CDataManager* data)
    : m_group(group), m_field(field), m_dialogId(dialogId), m_controlId(controlId), m_name(name), m_dataManager(data)
{
}

int CBatchSetMetadata::CItem::GetTag() const { return TagOf(m_field); }

// Does nothing for items without recent and stored texts; the text items override it.
void CBatchSetMetadata::CItem::UpdateTextLists(CSettingsKey&, CSettingsKey&, bool) {}

// Builds "group : field". A missing handler or field leaves its part empty, but the separator
// stays.
void CBatchSetMetadata::CItem::GetDisplayName(CString& out) const
{
    CWideString group;
    if (CMetadataHandler* handler = HandlerOf(m_dataManager))
        handler->GetGroupName(m_group, group);
    out = CString(group.GetText() ? group.GetText() : u"") + u" : " +
          CString(m_field && m_field->GetDisplayName().GetText() ? m_field->GetDisplayName().GetText() : u"");
}

// False tells the caller that the item was not changed by the menu.
bool CBatchSetMetadata::CItem::OnPopupButton(CWnd*, POINT) { return false; }

// ---- text items --------------------------------------------------------------------------------

CBatchSetMetadata::CStringItem::CStringItem(const CSettingsKey& recent, const CSettingsKey& stored, int group,
                                            MetadataField* field, int dialogId, int controlId, const WCHAR* name,
                                            const WCHAR* defaultText, CDataManager* data, int maxLength)
    : CItem(group, field, dialogId, controlId, name, data), m_maxLength(maxLength), m_defaultValue(defaultText)
{
    // The two lists get command ids from separate ranges, so one menu can hold both and
    // OnPopupButton can find the entry by its id.
    UINT id = kRecentFirstCommand;
    for (const CString& text : StoredList(recent, name))
        m_recentList.push_back(MenuEntry(id++, text));
    id = kStoredFirstCommand;
    for (const CString& text : StoredList(stored, name))
        m_storedList.push_back(MenuEntry(id++, text));
}

// The one place where the typed text becomes the text for a file, shared by preview and write.
// Numbering runs before expansion, so a '#' that comes from metadata is left alone.
CString CBatchSetMetadata::CStringItem::Evaluate(CFileContext& file, CSequenceHandler& sequence) const
{
    CString t = m_value;
    sequence.Process(t);
    file.ExpandText(GetTag(), t);
    return t;
}

// Star, then evaluation, then length limit, then write. The limit applies to the evaluated text,
// as placeholders can make it longer than what was typed.
bool CBatchSetMetadata::CStringItem::Apply(CFileContext& file, CSequenceHandler& sequence, bool& truncated)
{
    if (IsStar(m_value))
        return true;
    CString t = Evaluate(file, sequence);
    // A negative m_maxLength means no limit. `truncated` is set but not cleared here, so one flag
    // can collect the result over many files.
    if (m_maxLength >= 0 && t.GetLength() > m_maxLength)
    {
        t.Truncate(m_maxLength);
        truncated = true;
    }
    // A list field edited as plain text gets the whole text as a single value, so "Smith, John" is
    // not cut at the comma.
    if (m_field && m_field->GetDataType() == MetadataMultiStringList)
        return file.SetMultiValue(m_group, GetTag(), t, /*split=*/false);
    return file.SetText(m_group, GetTag(), t);
}

// Shows the evaluated text with line breaks turned into blanks, so that it fits on one line. The
// length limit is not applied here.
void CBatchSetMetadata::CStringItem::GetPreview(CString& out, CFileContext& file, CSequenceHandler& sequence)
{
    if (file.CheckSkip(m_group, GetTag(), out))
        return;
    out = Evaluate(file, sequence);
    out.Replace(u"\r\n", u" ");
}

void CBatchSetMetadata::CStringItem::Load(const CSettingsKey& key) { m_value = StoredString(key, m_name.GetString(), m_defaultValue); }

void CBatchSetMetadata::CStringItem::Save(CSettingsKey& key) { key.SetString(m_name.GetString(), m_value.GetString()); }

// The answer says whether the item belongs to this dialog, not whether a value was moved: a
// missing control leaves m_value as it is and still gives true.
bool CBatchSetMetadata::CStringItem::Exchange(int dialogId, CDataExchange* dx)
{
    if (dialogId != m_dialogId)
        return false;
    if (dx->m_pDlgWnd && ::GetDlgItem(dx->m_pDlgWnd->GetSafeHwnd(), m_controlId))
        DDX_Text(dx, m_controlId, m_value);
    return true;
}

// Puts a text at the front of the recent list, which is held to kRecentMax entries. A text that is
// still in the list is not added a second time.
void CBatchSetMetadata::CStringItem::AddRecent(const CString& text)
{
    if (static_cast<int>(m_recentList.size()) >= kRecentMax)
        m_recentList.pop_back();
    for (const auto& entry : m_recentList)
        if (entry.text.Compare(text.GetString()) == 0)
            return;
    m_recentList.push_front(MenuEntry(kRecentFirstCommand + static_cast<UINT>(m_recentList.size()), text));
}

// Cancelling keeps the value out of the recent texts, but both lists are written either way, so
// changes to the stored texts survive a cancel. The text is remembered as typed, with its '#' and
// '*' unexpanded.
void CBatchSetMetadata::CStringItem::UpdateTextLists(CSettingsKey& recent, CSettingsKey& stored, bool cancelled)
{
    if (!cancelled && !IsStar(m_value))
        AddRecent(m_value);
    WriteList(recent, m_name.GetString(), m_recentList);
    WriteList(stored, m_name.GetString(), m_storedList);
}

void CBatchSetMetadata::CStringItem::GetTexts(std::vector<CString>& out) const
{
    for (const auto& entry : m_storedList)
        out.push_back(entry.text);
}

// Refuses a text once the list is full. Equal texts are not looked for, and the caller has to
// check the result.
bool CBatchSetMetadata::CStringItem::AddText(const CString& text)
{
    if (static_cast<int>(m_storedList.size()) >= GetMaxCount())
        return false;
    m_storedList.push_back(MenuEntry(kStoredFirstCommand + static_cast<UINT>(m_storedList.size()), text));
    return true;
}

// Takes out each entry that equals the text, case included.
void CBatchSetMetadata::CStringItem::RemoveText(const CString& text)
{
    m_storedList.remove_if([&](const CPopUpMenuItem& entry) { return entry.text.Compare(text.GetString()) == 0; });
}

// The menu shows the shortened text while the id leads back to the full one. False means that
// nothing was added, and the caller then grays the sub-menu.
bool CBatchSetMetadata::CStringItem::FillRecentMenu(HMENU menu)
{
    for (const auto& entry : m_recentList)
        ::AppendMenuW(menu, MF_STRING, entry.commandId, entry.menuText.GetString());
    return !m_recentList.empty();
}

bool CBatchSetMetadata::CStringItem::FillStoredTextMenu(HMENU menu)
{
    for (const auto& entry : m_storedList)
        ::AppendMenuW(menu, MF_STRING, entry.commandId, entry.text.GetString());
    return !m_storedList.empty();
}

// Position 5 is deleted twice because the following entry moves up into the gap. The multi-value
// item overrides this to fill the sub-menu instead.
void CBatchSetMetadata::CStringItem::AdjustMenu(HMENU menu)
{
    // The keyword sub-menu and the item after it.
    ::DeleteMenu(menu, 5, MF_BYPOSITION);
    ::DeleteMenu(menu, 5, MF_BYPOSITION);
}

bool CBatchSetMetadata::CStringItem::OnMenuCommand(UINT, HWND) { return false; }

namespace
{
// The text at the caret of an edit, replacing its selection.
void InsertAtCaret(HWND edit, const CString& text)
{
    // Goes into the edit control and not into m_value, which picks it up at the next saving
    // Exchange. TRUE lets the user undo the insertion.
    if (edit)
        ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.GetString()));
}
} // namespace

// Builds the text menu, runs it and puts the chosen text at the caret. True means that the editor
// was given new text; a dismissed menu, a cancelled picker and the stored-text editor give false.
bool CBatchSetMetadata::CStringItem::OnPopupButton(CWnd* dialog, POINT point)
{
    HMENU resource = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMenuResource));
    HMENU menu = resource ? ::GetSubMenu(resource, 0) : nullptr;
    if (!menu)
    {
        if (resource)
            ::DestroyMenu(resource);
        return false;
    }
    // Runs before the lists are filled. It works at position 5, so the sub-menus at positions 0
    // and 2 used below do not move.
    AdjustMenu(menu);
    // The resource has a placeholder in this sub-menu, which is removed before the real entries
    // are added. An empty list grays the sub-menu.
    if (HMENU recent = ::GetSubMenu(menu, 0))
    {
        ::DeleteMenu(recent, 0, MF_BYPOSITION);
        if (!FillRecentMenu(recent))
            ::EnableMenuItem(menu, 0, MF_BYPOSITION | MF_GRAYED);
    }
    if (HMENU stored = ::GetSubMenu(menu, 2))
    {
        ::DeleteMenu(stored, 0, MF_BYPOSITION);
        if (!FillStoredTextMenu(stored))
            ::EnableMenuItem(menu, 2, MF_BYPOSITION | MF_GRAYED);
    }
    HWND owner = dialog ? dialog->GetSafeHwnd() : nullptr;
    const UINT command = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y, 0, owner, nullptr);
    ::DestroyMenu(resource);
    HWND edit = owner ? ::GetDlgItem(owner, m_controlId) : nullptr;
    if (command == kCommandProperties)
    {
        CMultiplePropertyPickerDialog picker(m_dataManager, dialog);
        if (picker.DoModal() != IDOK)
            return false;
        CWideString placeholders;
        // The picked fields are written as placeholders, which Evaluate later replaces with each
        // file's own values.
        CMetadataUtility::FormatFieldList(placeholders, HandlerOf(m_dataManager), picker.groups, picker.tags);
        InsertAtCaret(edit, CString(placeholders.GetText() ? placeholders.GetText() : u""));
        return true;
    }
    for (const auto& entry : m_recentList)
        if (entry.commandId == command)
            return InsertAtCaret(edit, entry.text), true;
    for (const auto& entry : m_storedList)
        if (entry.commandId == command)
            return InsertAtCaret(edit, entry.text), true;
    // The stored-text editor works on this item itself, and the edit control is left untouched,
    // hence false.
    if (command == kCommandStoredTexts)
    {
        OpenStoredTextEditor(*this, dialog);
        return false;
    }
    // 0 is a dismissed menu. Other commands go to the derived item, which may have added entries
    // in AdjustMenu.
    return command != 0 && OnMenuCommand(command, edit);
}

// ---- numeric items ------------------------------------------------------------------------------

CBatchSetMetadata::CNumericStringItem::CNumericStringItem(const CSettingsKey& recent, const CSettingsKey& stored,
                                                          int group, MetadataField* field, int dialogId, int controlId,
                                                          int referenceLabelId, const WCHAR* name,
                                                          const WCHAR* defaultText, CDataManager* data)
    : CStringItem(recent, stored, group, field, dialogId, controlId, name, defaultText, data, -1),
      m_referenceLabelId(referenceLabelId)
{
}

// Editor and label take turns in one place, so both ids count as this item's control.
bool CBatchSetMetadata::CNumericStringItem::OwnsControl(int controlId) const
{
    return controlId == m_controlId || controlId == m_referenceLabelId;
}

// Shows the evaluated own text when m_fieldValue is -1, and otherwise the referenced field's value
// in this file, left empty when that cannot be read.
void CBatchSetMetadata::CNumericStringItem::GetPreview(CString& out, CFileContext& file, CSequenceHandler& sequence)
{
    if (file.CheckSkip(m_group, GetTag(), out))
        return;
    if (m_fieldValue == -1)
    {
        out = Evaluate(file, sequence);
        return;
    }
    out.Empty();
    CMetadataHandler* handler = HandlerOf(m_dataManager);
    MetadataValue referenced;
    if (handler && file.ReadValue(handler->GetTagField(m_fieldValue), referenced))
        out = Formatted(referenced);
}

bool CBatchSetMetadata::CNumericStringItem::Apply(CFileContext& file, CSequenceHandler& sequence, bool&)
{
    // The star counts just for the typed value. With a referenced field m_value is not in use and
    // may still hold a star from before.
    if (m_fieldValue == -1 && IsStar(m_value))
        return true;
    CString text;
    GetPreview(text, file, sequence);
    // The number comes from the same text the preview builds, so "0012" is written as 12. A text
    // without leading digits counts as 0.
    return file.SetNumber(m_group, GetTag(), LeadingInteger(text));
}

// Unlike the plain text item, this one keeps its text and its reference together in a child key
// that bears the item's name. Save must use the same layout.
void CBatchSetMetadata::CNumericStringItem::Load(const CSettingsKey& key)
{
    const CSettingsKey child(key, m_name.GetString());
    m_value = StoredString(child, m_name.GetString(), m_defaultValue);
    m_fieldValue = static_cast<int>(child.GetDWORD(kFieldValue, static_cast<DWORD>(-1)));
}

void CBatchSetMetadata::CNumericStringItem::Save(CSettingsKey& key)
{
    CSettingsKey child(key, m_name.GetString());
    child.SetString(m_name.GetString(), m_value.GetString());
    child.SetDWORD(kFieldValue, static_cast<DWORD>(m_fieldValue));
}

// Drops the reference as well; otherwise the default text would be restored but not used.
void CBatchSetMetadata::CNumericStringItem::Reset()
{
    m_value = m_defaultValue;
    m_fieldValue = -1;
}

// Moves the text between dialog and item. m_fieldValue is not read from the dialog, because
// OnPopupButton has already set it when the field was chosen.
bool CBatchSetMetadata::CNumericStringItem::Exchange(int dialogId, CDataExchange* dx)
{
    if (dialogId != m_dialogId)
        return false;
    HWND dialog = dx->m_pDlgWnd ? dx->m_pDlgWnd->GetSafeHwnd() : nullptr;
    if (!dialog || !::GetDlgItem(dialog, m_controlId))
        return true;
    if (dx->m_bSaveAndValidate)
    {
        // A visible label means that a field is referenced. The hidden editor is then not read,
        // and m_value keeps the last typed text for a return to it.
        if (ReferenceLabelText(dialog, m_referenceLabelId).IsEmpty())
            DDX_Text(dx, m_controlId, m_value);
    }
    else if (m_fieldValue == -1)
    {
        ShowEditorValue(dialog, m_controlId, m_referenceLabelId);
        DDX_Text(dx, m_controlId, m_value);
    }
    else
        ShowEditorReference(dialog, m_controlId, m_referenceLabelId, FieldName(m_dataManager, m_fieldValue));
    return true;
}

bool CBatchSetMetadata::CNumericStringItem::OnPopupButton(CWnd* dialog, POINT point)
{
    int tag = -1;
    // Offers integer fields only, since Apply writes a number.
    switch (PickReference(dialog, point, m_dataManager, GetTag(), m_fieldValue, {MetadataInteger}, false, tag))
    {
    case ReferencePick::kTyped:
        // The reference is dropped before the controls are switched, so the next Exchange agrees
        // with what is shown. The editor is refilled with the last text held in m_value.
        m_fieldValue = -1;
        if (HWND d = dialog ? dialog->GetSafeHwnd() : nullptr)
        {
            ShowEditorValue(d, m_controlId, m_referenceLabelId);
            ::SetDlgItemTextW(d, m_controlId, m_value.GetString());
            ::SetFocus(::GetDlgItem(d, m_controlId));
        }
        return true;
    case ReferencePick::kField:
        m_fieldValue = tag;
        if (HWND d = dialog ? dialog->GetSafeHwnd() : nullptr)
            ShowEditorReference(d, m_controlId, m_referenceLabelId, FieldName(m_dataManager, tag));
        return true;
    default: return false;
    }
}

// ---- multi-value and category items -------------------------------------------------------------

CBatchSetMetadata::CMultiValueStringItem::CMultiValueStringItem(const CSettingsKey& recent, const CSettingsKey& stored,
                                                                int group, MetadataField* field, int dialogId,
                                                                int controlId, const WCHAR* name,
                                                                const WCHAR* defaultText, CDataManager* data)
    : CStringItem(recent, stored, group, field, dialogId, controlId, name, defaultText, data, -1)
{
}

// Passes the text uncut and lets SetMultiValue split it, so "sun; sea" becomes two values there.
bool CBatchSetMetadata::CMultiValueStringItem::Apply(CFileContext& file, CSequenceHandler& sequence, bool&)
{
    if (IsStar(m_value))
        return true;
    return file.SetMultiValue(m_group, GetTag(), Evaluate(file, sequence), /*split=*/true);
}

// Shows the text as a list with one separator style, without repeats, as the written list will
// have none either.
void CBatchSetMetadata::CMultiValueStringItem::GetPreview(CString& out, CFileContext& file, CSequenceHandler& sequence)
{
    if (file.CheckSkip(m_group, GetTag(), out))
        return;
    NormalizeList(out, Evaluate(file, sequence), CString(u",;"));
}

// Splits at the given separators, drops empty pieces and exact repeats, and joins the rest with ",
// ". "a,b;;a" becomes "a, b"; the order of first appearance is kept.
void CBatchSetMetadata::CMultiValueStringItem::NormalizeList(CString& out, const CString& text,
                                                             const CString& separators) const
{
    std::vector<CString> kept;
    CString piece;
    // Called at each separator and once after the loop. It empties `piece` even when the piece was
    // not kept, so that the next one starts fresh.
    const auto keep = [&] {
        if (!piece.IsEmpty() && std::none_of(kept.begin(), kept.end(),
                                             [&](const CString& k) { return k.Compare(piece.GetString()) == 0; }))
            kept.push_back(piece);
        piece.Empty();
    };
    for (int i = 0; i < text.GetLength(); ++i)
        if (separators.Find(text[i]) >= 0)
            keep();
        else
            piece.AppendChar(text[i]);
    // The last piece has no separator after it and would be lost without this call.
    keep();
    out.Empty();
    for (size_t i = 0; i < kept.size(); ++i)
        out += (i ? CString(u", ") : CString()) + kept[i];
}

// Fills the sub-menu at position 5 with the values known for the field. They are also kept in
// m_knownValues in menu order, because OnMenuCommand finds a value by its distance from the first
// command.
void CBatchSetMetadata::CMultiValueStringItem::AdjustMenu(HMENU menu)
{
    HMENU known = ::GetSubMenu(menu, 5);
    if (!known)
        return;
    // Removing entry 0 until none is left avoids counting positions that move with each removal.
    while (::GetMenuItemCount(known) > 0)
        ::DeleteMenu(known, 0, MF_BYPOSITION);
    CMultiValueOwner owner(GetTag());
    owner.Reload(m_dataManager);
    // The menu is rebuilt at each opening, so values of the last one must go or the positions
    // would no longer match the commands.
    m_knownValues.clear();
    for (int i = 0; i < owner.GetCount(); ++i)
    {
        m_knownValues.emplace_back(owner.GetValueText(i).c_str());
        ::AppendMenuW(known, MF_STRING, kKnownValueFirstCommand + static_cast<UINT>(i), m_knownValues.back().GetString());
    }
    if (m_knownValues.empty())
        ::EnableMenuItem(menu, 5, MF_BYPOSITION | MF_GRAYED);
}

// Handles the commands that AdjustMenu added, in a range of 400 ids. The index is checked against
// the list again, since the range can be wider than what was filled in.
bool CBatchSetMetadata::CMultiValueStringItem::OnMenuCommand(UINT command, HWND edit)
{
    if (command < kKnownValueFirstCommand || command >= kKnownValueFirstCommand + 400)
        return false;
    const size_t index = command - kKnownValueFirstCommand;
    if (index >= m_knownValues.size() || !edit)
        return false;
    WCHAR buffer[4096] = {};
    ::GetWindowTextW(edit, buffer, 4096);
    const CString old(buffer);
    // A known value is added at the end of the list and not at the caret: "sun" and the value
    // "sea" give "sun, sea", while an empty editor gets the value alone.
    const CString text = old.IsEmpty() ? m_knownValues[index] : old + u", " + m_knownValues[index];
    ::SetWindowTextW(edit, text.GetString());
    return true;
}

// Categories are assigned through the category tree and not written as a field value, so this goes
// to AssignCategories and not to SetMultiValue.
bool CBatchSetMetadata::CCategoryItem::Apply(CFileContext& file, CSequenceHandler& sequence, bool&)
{
    if (IsStar(m_value))
        return true;
    const CString t = Evaluate(file, sequence);
    std::vector<CString> raw, names;
    CString piece;
    const auto collect = [&] {
        // A piece equal (before trimming) to one collected before is passed over.
        if (std::none_of(names.begin(), names.end(), [&](const CString& n) { return n.Compare(piece.GetString()) == 0; }))
        {
            CString trimmed = piece;
            trimmed.Trim(u' ');
            if (!trimmed.IsEmpty())
                names.push_back(trimmed);
        }
        piece.Empty();
    };
    for (int i = 0; i < t.GetLength(); ++i)
        if (t[i] == u',' || t[i] == u';')
            collect();
        else
            piece.AppendChar(t[i]);
    // Collects the piece after the last separator, or the whole text when there is none.
    collect();
    return file.AssignCategories(names);
}

// Takes the plain text item's version, which removes the sub-menu at position 5 together with the
// entry after it.
void CBatchSetMetadata::CCategoryItem::AdjustMenu(HMENU menu) { CStringItem::AdjustMenu(menu); }

// ---- date items --------------------------------------------------------------------------------

CBatchSetMetadata::CDateItem::CDateItem(int group, MetadataField* field, int dialogId, int controlId,
                                        int referenceLabelId, const WCHAR* name, const FILETIME& defaultValue,
                                        CDataManager* data)
    : CItem(group, field, dialogId, controlId, name, data), m_referenceLabelId(referenceLabelId),
      m_value(defaultValue), m_defaultValue(defaultValue)
{
}

// A missing Enabled value loads as 0, so a date is not written until the user has switched it on.
void CBatchSetMetadata::CDateItem::Load(const CSettingsKey& key)
{
    const CSettingsKey child(key, m_name.GetString());
    m_enabled = static_cast<int>(child.GetDWORD(kEnabled, 0));
    // The default goes in first, so a date that is missing, too short or unreadable in the
    // settings leaves it standing.
    m_value = m_defaultValue;
    FILETIME stored{};
    DWORD size = sizeof stored;
    if (child.QueryValue(kValue, &stored, &size) == ERROR_SUCCESS && size >= sizeof stored)
        m_value = stored;
    m_fieldValue = static_cast<int>(child.GetDWORD(kFieldValue, static_cast<DWORD>(-1)));
}

void CBatchSetMetadata::CDateItem::Save(CSettingsKey& key)
{
    CSettingsKey child(key, m_name.GetString());
    child.SetDWORD(kEnabled, static_cast<DWORD>(m_enabled));
    child.SetBinary(kValue, &m_value, sizeof m_value);
    child.SetDWORD(kFieldValue, static_cast<DWORD>(m_fieldValue));
}

// Switches the date off, too; the default date is then shown but not written.
void CBatchSetMetadata::CDateItem::Reset()
{
    m_enabled = 0;
    m_value = m_defaultValue;
    m_fieldValue = -1;
}

// Moves the date and its check box between picker and item. Times are converted without a zone
// shift in both directions, the same as in DateText, so the picker and the preview agree.
bool CBatchSetMetadata::CDateItem::Exchange(int dialogId, CDataExchange* dx)
{
    if (dialogId != m_dialogId)
        return false;
    HWND dialog = dx->m_pDlgWnd ? dx->m_pDlgWnd->GetSafeHwnd() : nullptr;
    HWND picker = dialog ? ::GetDlgItem(dialog, m_controlId) : nullptr;
    if (!picker)
        return true;
    if (dx->m_bSaveAndValidate)
    {
        // While a field is referenced the hidden picker is not read, so both the own date and its
        // switch keep their state.
        if (!ReferenceLabelText(dialog, m_referenceLabelId).IsEmpty())
            return true;
        SYSTEMTIME st{};
        const LRESULT state = ::SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
        FILETIME ft{};
        // GDT_VALID means that the box is ticked. In the other case only the switch is cleared,
        // and m_value keeps the last date.
        if (state == GDT_VALID && ::SystemTimeToFileTime(&st, &ft))
            m_value = ft, m_enabled = 1;
        else
            m_enabled = 0;
    }
    else if (m_fieldValue == -1)
    {
        ShowEditorValue(dialog, m_controlId, m_referenceLabelId);
        SYSTEMTIME st{};
        ::FileTimeToSystemTime(&m_value, &st);
        ::SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
        // Setting a valid date ticks the box, so the "no date" state has to be sent after the date
        // and not before it.
        if (!m_enabled)
            ::SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0);
    }
    else
        ShowEditorReference(dialog, m_controlId, m_referenceLabelId, FieldName(m_dataManager, m_fieldValue));
    return true;
}

// Finds the date for one file, with three outcomes: false when the referenced date cannot be read,
// true with `write` false when the item is off, and true with `write` true when `date` is to be
// written.
bool CBatchSetMetadata::CDateItem::DateFor(CFileContext& file, FILETIME& date, bool& write) const
{
    write = false;
    // A reference counts without regard to m_enabled, which belongs to the item's own date.
    if (m_fieldValue != -1)
    {
        CMetadataHandler* handler = HandlerOf(m_dataManager);
        MetadataValue referenced;
        if (!handler || !file.ReadValue(handler->GetTagField(m_fieldValue), referenced) ||
            !referenced.GetDateTime(&date))
            return false;
        write = true;
        return true;
    }
    if (!m_enabled)
        return true;
    date = m_value;
    write = true;
    return true;
}

bool CBatchSetMetadata::CDateItem::Apply(CFileContext& file, CSequenceHandler&, bool&)
{
    FILETIME date{};
    bool write = false;
    if (!DateFor(file, date, write))
        return false;
    // An item that is off succeeds without writing; a failed reference was already reported as
    // false above.
    return !write || file.SetDate(m_group, GetTag(), date);
}

void CBatchSetMetadata::CDateItem::GetPreview(CString& out, CFileContext& file, CSequenceHandler&)
{
    if (file.CheckSkip(m_group, GetTag(), out))
        return;
    FILETIME date{};
    bool write = false;
    // An item that is off and a reference that cannot be read both show an empty preview.
    out = DateFor(file, date, write) && write ? DateText(date) : CString();
}

bool CBatchSetMetadata::CDateItem::OnPopupButton(CWnd* dialog, POINT point)
{
    int tag = -1;
    HWND d = dialog ? dialog->GetSafeHwnd() : nullptr;
    // Offers date fields only, because DateFor needs a value that GetDateTime can read.
    switch (PickReference(dialog, point, m_dataManager, GetTag(), m_fieldValue, {MetadataDateTime}, false, tag))
    {
    case ReferencePick::kTyped:
        m_fieldValue = -1;
        if (d)
        {
            ShowEditorValue(d, m_controlId, m_referenceLabelId);
            ::SetFocus(::GetDlgItem(d, m_controlId));
        }
        return true;
    case ReferencePick::kField:
        m_fieldValue = tag;
        if (d)
            ShowEditorReference(d, m_controlId, m_referenceLabelId, FieldName(m_dataManager, tag));
        return true;
    default: return false;
    }
}

// ---- choice items ----------------------------------------------------------------------------------

CBatchSetMetadata::CComboItem::CComboItem(int group, MetadataField* field, int dialogId, int controlId,
                                          int referenceLabelId, const WCHAR* name, int defaultIndex,
                                          CDataManager* data)
    : CItem(group, field, dialogId, controlId, name, data), m_value(defaultIndex), m_defaultValue(defaultIndex),
      m_referenceLabelId(referenceLabelId)
{
}

// The number of real entries in the drop-down, from which the two extra ones are found: index n is
// "keep" and n + 1 is "clear". For the rating n is 6 (0 to 5), so 6 keeps and 7 clears. These
// counts must match what Exchange puts into the list.
int CBatchSetMetadata::CComboItem::EntryCount(int tag)
{
    switch (tag)
    {
    case kTagRating: return 6;
    case kTagIptcUrgency: return 8;
    case kTagIptcCategory: return 17;
    case kTagIptcObjectCycle: return 3;
    default: return -1;
    }
}

// Reads the field's lookup list, leaving out entries that cannot be read. True promises at least
// one entry, which callers need because they clamp an index to 0 through count - 1.
bool CBatchSetMetadata::CComboItem::ReadOwnList(std::vector<CMetaLookupItemRec>& out) const
{
    out.clear();
    CLookupList* list = m_field ? m_field->GetLookupList() : nullptr;
    if (!list)
        return false;
    for (int i = 0; i < list->GetCount(); ++i)
    {
        CMetaLookupItemRec item;
        if (list->GetAt(i, item))
            out.push_back(item);
    }
    return !out.empty();
}

// The chosen index lies directly in the given key under the item's name, and the reference in a
// child key of the same name. Save writes the same two places.
void CBatchSetMetadata::CComboItem::Load(const CSettingsKey& key)
{
    m_value = static_cast<int>(key.GetDWORD(m_name.GetString(), static_cast<DWORD>(m_defaultValue)));
    const CSettingsKey child(key, m_name.GetString());
    m_fieldValue = static_cast<int>(child.GetDWORD(kFieldValue, static_cast<DWORD>(-1)));
}

void CBatchSetMetadata::CComboItem::Save(CSettingsKey& key)
{
    key.SetDWORD(m_name.GetString(), static_cast<DWORD>(m_value));
    CSettingsKey child(key, m_name.GetString());
    child.SetDWORD(kFieldValue, static_cast<DWORD>(m_fieldValue));
}

void CBatchSetMetadata::CComboItem::Reset()
{
    m_value = m_defaultValue;
    m_fieldValue = -1;
}

// Fills the drop-down on first use, then moves the selection. The stored value is a position in
// the drop-down, so the order of the entries must not change.
bool CBatchSetMetadata::CComboItem::Exchange(int dialogId, CDataExchange* dx)
{
    if (dialogId != m_dialogId)
        return false;
    HWND dialog = dx->m_pDlgWnd ? dx->m_pDlgWnd->GetSafeHwnd() : nullptr;
    HWND combo = dialog ? ::GetDlgItem(dialog, m_controlId) : nullptr;
    if (!combo)
        return true;
    // An already filled drop-down is left alone; filling it at each exchange would repeat the
    // entries.
    if (::SendMessageW(combo, CB_GETCOUNT, 0, 0) <= 0)
    {
        // The field's list, then keep and clear; the drop-down shows them all.
        std::vector<CMetaLookupItemRec> items;
        // Six blank records just set the number of entries. For the rating their positions 0 to 5
        // become the texts; for another field ReadOwnList clears them and reads the real list.
        if (m_field && m_field->GetDataType() == MetadataInteger)
            for (int r = 0; r <= 5; ++r)
                items.push_back({});
        const bool rating = GetTag() == kTagRating;
        if (rating || ReadOwnList(items))
        {
            for (size_t i = 0; i < items.size(); ++i)
            {
                const CString text = rating ? CString(win32::Format(u"%d", static_cast<int>(i)).c_str())
                                            : CString(MetadataItemList::TextOf(items[i]).GetText()
                                                          ? MetadataItemList::TextOf(items[i]).GetText()
                                                          : u"");
                ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
            }
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(kTextKeep).GetString()));
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(kTextClear).GetString()));
            // Every entry in the drop-down at once.
            ::SendMessageW(combo, CB_SETMINVISIBLE, static_cast<WPARAM>(items.size() + 2), 0);
        }
    }
    if (dx->m_bSaveAndValidate)
    {
        if (ReferenceLabelText(dialog, m_referenceLabelId).IsEmpty())
        {
            const LRESULT selection = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
            // No selection is reported as a negative number, which must not replace the value
            // held.
            if (selection >= 0)
                m_value = static_cast<int>(selection);
        }
    }
    else if (m_fieldValue == -1)
    {
        ShowEditorValue(dialog, m_controlId, m_referenceLabelId);
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(m_value), 0);
    }
    else
        ShowEditorReference(dialog, m_controlId, m_referenceLabelId, FieldName(m_dataManager, m_fieldValue));
    return true;
}

// Turns the referenced field's value into an index. A number is used as it stands, without a range
// check, so callers clamp it; for a list it is the position of the first held item in the field's
// lookup list. `ok` is false when nothing usable was found, since 0 is also a valid index.
int CBatchSetMetadata::CComboItem::ReferencedIndex(CFileContext& file, bool& ok) const
{
    ok = false;
    CMetadataHandler* handler = HandlerOf(m_dataManager);
    const MetadataField* reference = handler ? handler->GetTagField(m_fieldValue) : nullptr;
    if (!reference)
        return 0;
    MetadataValue value;
    if (reference->GetDataType() == MetadataInteger)
    {
        int n = 0;
        if (file.ReadValue(reference, value) && value.GetInteger(&n))
            return ok = true, n;
        return 0;
    }
    MetadataItemList held;
    if (!file.ReadValue(reference, value) || !value.GetList(held) || held.items.empty())
        return 0;
    CLookupList* list = reference->GetLookupList();
    for (int i = 0; list && i < list->GetCount(); ++i)
    {
        CMetaLookupItemRec item;
        // Compared by item ID and not by text. An ID that is missing from the lookup list leaves
        // `ok` false.
        if (list->GetAt(i, item) && item.itemId == held.items.front().itemId)
            return ok = true, i;
    }
    return 0;
}

// Finds the index from the own selection or the referenced field, then writes it as a lookup entry
// or as a number, according to the field's type. GetPreview repeats these conversions, so a change
// here must be made there too.
bool CBatchSetMetadata::CComboItem::Apply(CFileContext& file, CSequenceHandler&, bool&)
{
    const int n = EntryCount(GetTag());
    int idx = 0;
    bool ok = true;
    int referenceTag = -1;
    if (m_fieldValue == -1)
    {
        // "Keep" returns before the index is used; it lies past the real entries and would
        // otherwise be clamped to the last one.
        if (m_value == n)
            return true;
        if (m_value == n + 1)
            return file.SetList(m_group, GetTag(), {});
        idx = m_value;
    }
    else
    {
        referenceTag = m_fieldValue;
        idx = ReferencedIndex(file, ok);
    }
    CMetadataHandler* handler = HandlerOf(m_dataManager);
    const MetadataField* reference = handler && referenceTag >= 0 ? handler->GetTagField(referenceTag) : nullptr;
    if (m_field && m_field->GetDataType() == MetadataSingleLookupList)
    {
        std::vector<CMetaLookupItemRec> own;
        if (!ReadOwnList(own))
            return false;
        const int count = static_cast<int>(own.size());
        // A referenced number can lie outside this list. The list was checked to be non-empty, so
        // the upper bound is at least 0.
        idx = std::clamp(idx, 0, count - 1);
        // A reference with no usable value clears the field instead of writing entry 0.
        if (!ok)
            return file.SetList(m_group, GetTag(), {});
        // A rating starts at 0 for "none", a lookup list at its first entry. So rating 0 clears
        // the field, and with 8 entries rating 3 becomes index 2, the third entry. The last index
        // is not lowered.
        if (referenceTag == kTagRating)
        {
            if (idx == 0)
                return file.SetList(m_group, GetTag(), {});
            if (idx < count - 1)
                --idx;
        }
        return file.SetList(m_group, GetTag(), {own[static_cast<size_t>(idx)]});
    }
    idx = std::clamp(idx, 0, 5);
    if (!ok)
        return file.SetList(m_group, GetTag(), {});
    // The opposite shift: the first entry of a referenced list becomes rating 1, index 4 becomes
    // 5, and 5 stays at the top. A referenced number is already on the rating's scale and is not
    // shifted.
    if (reference && GetTag() == kTagRating && reference->GetDataType() != MetadataInteger && idx < 5)
        ++idx;
    return file.SetNumber(m_group, GetTag(), idx);
}

// Follows Apply without writing: the result is the text of the value that would be stored, or
// empty when the field would be cleared.
void CBatchSetMetadata::CComboItem::GetPreview(CString& out, CFileContext& file, CSequenceHandler&)
{
    if (file.CheckSkip(m_group, GetTag(), out))
        return;
    out.Empty();
    const int n = EntryCount(GetTag());
    int idx = m_value;
    bool ok = true;
    if (m_fieldValue == -1)
    {
        // With "keep" the file's current value is shown, as it will still be there afterwards.
        if (m_value == n)
        {
            MetadataValue current;
            if (file.ReadValue(m_field, current))
                out = Formatted(current);
            return;
        }
        if (m_value == n + 1)
            return;
    }
    else
        idx = ReferencedIndex(file, ok);
    if (!ok)
        return;
    CMetadataHandler* handler = HandlerOf(m_dataManager);
    const MetadataField* reference = handler && m_fieldValue >= 0 ? handler->GetTagField(m_fieldValue) : nullptr;
    if (GetTag() == kTagRating)
    {
        idx = std::clamp(idx, 0, 5);
        // The same shift as in Apply, so the number shown is the number written.
        if (reference && reference->GetDataType() != MetadataInteger && idx < 5)
            ++idx;
        out = CString(win32::Format(u"%d", idx).c_str());
        return;
    }
    std::vector<CMetaLookupItemRec> own;
    if (!ReadOwnList(own))
        return;
    const int count = static_cast<int>(own.size());
    idx = std::clamp(idx, 0, count - 1);
    // The same step from rating to list entry as in Apply; an empty preview for rating 0 stands
    // for the cleared field.
    if (m_fieldValue == kTagRating)
    {
        if (idx == 0)
            return;
        if (idx < count - 1)
            --idx;
    }
    const CWideString text = MetadataItemList::TextOf(own[static_cast<size_t>(idx)]);
    out = text.GetText() ? CString(text.GetText()) : CString();
}

bool CBatchSetMetadata::CComboItem::OnPopupButton(CWnd* dialog, POINT point)
{
    int tag = -1;
    HWND d = dialog ? dialog->GetSafeHwnd() : nullptr;
    // Accepts numbers and single-choice lists, the two types ReferencedIndex can turn into an
    // index. `true` adds the exclusions for choice items.
    switch (PickReference(dialog, point, m_dataManager, GetTag(), m_fieldValue,
                         {MetadataInteger, MetadataSingleLookupList}, true, tag))
    {
    case ReferencePick::kTyped:
        // The drop-down gets back the selection held in m_value, which stayed untouched while a
        // field was referenced.
        m_fieldValue = -1;
        if (d)
        {
            ShowEditorValue(d, m_controlId, m_referenceLabelId);
            ::SendDlgItemMessageW(d, m_controlId, CB_SETCURSEL, static_cast<WPARAM>(m_value), 0);
            ::SetFocus(::GetDlgItem(d, m_controlId));
        }
        return true;
    case ReferencePick::kField:
        m_fieldValue = tag;
        if (d)
            ShowEditorReference(d, m_controlId, m_referenceLabelId, FieldName(m_dataManager, tag));
        return true;
    default: return false;
    }
}
