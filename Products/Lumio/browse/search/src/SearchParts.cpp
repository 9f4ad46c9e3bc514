// The quick and basic searches' shares of a search.
#include "Products/Lumio/browse/search/SearchParts.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Common/metadata/MetadataField.h"
#include "Products/Lumio/browse/search/SearchCriteria.h"

#include <algorithm>
#include <cwctype>

namespace
{
constexpr WORD kTypeOperatorEquals = 1;
constexpr const char16_t* kAssetTypeColumn = u"AssetTypeID";

bool IsWordBreak(char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

std::u16string Lower(const std::u16string& text)
{
    // Each UTF-16 unit is folded by itself, so the result has the same length as the input. It
    // serves comparison only; the history keeps text as it was typed.
    std::u16string lower = text;
    for (char16_t& c : lower)
        c = char16_t(std::towlower(static_cast<wint_t>(c)));
    return lower;
}
} // namespace

// ---- the quick search ----------------------------------------------------------

std::vector<std::u16string> QuickSearchWords(const std::u16string& text)
{
    // Skips a run of whitespace, then takes a run of anything else, until the text ends. "  red
    // car " gives "red" and "car"; blank text gives an empty list.
    std::vector<std::u16string> words;
    size_t at = 0;
    while (at < text.size())
    {
        while (at < text.size() && IsWordBreak(text[at]))
            ++at;
        const size_t start = at;
        while (at < text.size() && !IsWordBreak(text[at]))
            ++at;
        // After trailing whitespace both loops stop at the end with start equal to at, and this
        // test keeps an empty word out.
        if (at > start)
            words.push_back(text.substr(start, at - start));
    }
    return words;
}

// Only the three field ids are looked up here. imageAssetType keeps its default unless the caller
// fills it, and BuildQuickSearch reads it when kQuickPictures is set.
QuickSearchIds QuickSearchIdsOf(CDataManager* data)
{
    constexpr int kTagGroupCaption = 19, kTagGroupNotes = 20, kTagGroupKeywords = 22;
    return QuickSearchIds{.group19 = CatalogFieldQueryId(data, kTagGroupCaption),
                          .group20 = CatalogFieldQueryId(data, kTagGroupNotes),
                          .group22 = CatalogFieldQueryId(data, kTagGroupKeywords)};
}

// Adds to the request instead of resetting it: option bits are ORed in and words, field ids and
// phrases are appended. Using one request twice would therefore pile up both searches, though
// fileName is overwritten each time.
void BuildQuickSearch(const QuickSearchInput& input, const QuickSearchIds& ids, SearchUpdatedUT& request)
{
    if (input.searchType == 0)
        request.optionBits |= SearchUpdatedUT::kNotRestricted;
    if (input.flags & kQuickEntry1)
        request.optionBits |= SearchUpdatedUT::kScopeEntry1;
    if (input.flags & kQuickEntry2)
        request.optionBits |= SearchUpdatedUT::kScopeEntry2;
    const std::vector<std::u16string> words = QuickSearchWords(input.text);
    // Without words the group, keyword and name flags have no effect, so a search by file name or
    // pictures alone sets no word options.
    if (!words.empty())
    {
        request.words.insert(request.words.end(), words.begin(), words.end());
        // Group 22 travels in singleFieldId while groups 19 and 20 are appended to fieldIds.
        // Clearing it first keeps an id from an earlier build from surviving when group 22 is not
        // chosen.
        request.singleFieldId = 0;
        if (input.flags & kQuickGroup19)
        {
            request.fieldIds.push_back(ids.group19);
            request.optionBits |= SearchUpdatedUT::kWordFields;
        }
        if (input.flags & kQuickGroup22)
        {
            request.singleFieldId = ids.group22;
            request.optionBits |= SearchUpdatedUT::kWordFields;
        }
        if (input.flags & kQuickGroup20)
        {
            request.fieldIds.push_back(ids.group20);
            request.optionBits |= SearchUpdatedUT::kWordFields;
        }
        if (input.flags & kQuickKeywords)
            request.optionBits |= SearchUpdatedUT::kWordsInKeywords;
        if (input.flags & kQuickNames)
            request.optionBits |= SearchUpdatedUT::kWordsInNames;
    }
    request.fileName = input.fileName.substr(0, MAX_PATH);
    if (input.flags & kQuickPictures)
    {
        // Only the low 32 bits of the id are written, as unsigned decimal: 0x100000005 becomes
        // "5", and -1 becomes "4294967295".
        const std::u16string type =
            win32::Format(u"%u", UINT(static_cast<UINT64>(ids.imageAssetType) & 0xFFFFFFFFu));
        request.phrases.emplace_back(kAssetTypeColumn, kTypeOperatorEquals, type.c_str(), nullptr, nullptr);
    }
}

// Scope and file name are replaced, but flags are ORed and words appended, so the saved search
// must start out empty to match the input exactly. The file name is stored at full length; the cut
// to MAX_PATH happens only in BuildQuickSearch.
void WriteQuickSearch(const QuickSearchInput& input, SavedSearch& saved)
{
    saved.scope = input.searchType;
    saved.quickFlags |= input.flags;
    const std::vector<std::u16string> words = QuickSearchWords(input.text);
    saved.words.insert(saved.words.end(), words.begin(), words.end());
    saved.fileName = input.fileName;
}

QuickSearchInput ReadQuickSearch(const SavedSearch& saved)
{
    QuickSearchInput input;
    // Words are rejoined with single spaces, so the original spacing is not restored: "red   car"
    // comes back as "red car". Splitting that text again gives the same words.
    for (const std::u16string& word : saved.words)
        if (!word.empty())
            input.text += (input.text.empty() ? u"" : u" ") + word;
    input.fileName = saved.fileName;
    input.flags = saved.quickFlags;
    input.searchType = saved.scope;
    return input;
}

// The value is a run of zero-terminated strings closed by an empty one, as WriteSearchHistory lays
// it out. A first query asks for the size, a second fetches the data, and a failure of either
// gives an empty list.
std::vector<std::u16string> ReadSearchHistory(const char16_t* valueName)
{
    std::vector<std::u16string> entries;
    CSettingsKey key(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY);
    DWORD type = 0, size = 0;
    if (key.QueryValueEx(valueName, &type, nullptr, &size) != ERROR_SUCCESS || size < 2)
        return entries;
    // Size counts bytes, so the extra unit covers an odd count: 7 bytes need 4 units, where 7 / 2
    // alone would give 3.
    std::vector<char16_t> units(size / 2 + 1, 0);
    if (key.QueryValueEx(valueName, &type, units.data(), &size) != ERROR_SUCCESS)
        return entries;
    // The second query sets size to the bytes really delivered. Trimming to it drops the spare
    // unit and any odd last byte.
    units.resize(size / 2);
    // An entry is stored only when its terminating zero is met, so trailing text without one is
    // not returned.
    std::u16string entry;
    for (const char16_t unit : units)
    {
        if (unit != 0)
        {
            entry.push_back(unit);
            continue;
        }
        if (entry.empty())
            break; // the list's end
        entries.push_back(entry);
        entry.clear();
    }
    return entries;
}

void WriteSearchHistory(const char16_t* valueName, const std::vector<std::u16string>& entries)
{
    std::u16string block;
    // The limit counts positions in the list, so a blank entry uses one up although it is not
    // written. Blanks must be left out because the reader takes an empty string as the end of the
    // list.
    for (size_t i = 0; i < entries.size() && i < kSearchHistoryLimit; ++i)
        if (!entries[i].empty())
        {
            block += entries[i];
            block.push_back(0);
        }
    // The closing zero ends the list: "ab" and "c" become a b 0 c 0 0, six units or 12 bytes. An
    // empty list is written as one zero, which reads back as no entries.
    block.push_back(0);
    CSettingsKey key(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY);
    key.SetBinary(valueName, block.data(), DWORD(block.size() * sizeof(char16_t)));
}

void PutFirstInHistory(std::vector<std::u16string>& entries, const std::u16string& text)
{
    if (text.empty())
        return;
    const std::u16string lower = Lower(text);
    // The old entry is sought before the new one goes in, or the search would find the new one.
    // Case is ignored and the latest spelling wins: "CAT" put into "dog", "Cat" gives "CAT",
    // "dog". The list is not shortened here; WriteSearchHistory applies the limit.
    const auto same = std::find_if(entries.begin(), entries.end(),
                                   [&](const std::u16string& entry) { return Lower(entry) == lower; });
    if (same != entries.end())
        entries.erase(same);
    entries.insert(entries.begin(), text);
}

// ---- the basic search ----------------------------------------------------------

namespace
{
// Shared by the category and folder lists. With warn false the refusal is silent, and the caller
// learns of it only from the -1 it gets back.
void Refuse(bool warn, CWnd* owner)
{
    if (warn)
        ResourceMessageBox(AfxGetResourceHandle(), owner ? owner->GetSafeHwnd() : nullptr,
                           CBasicSearchLists::kTextAlreadyListed, CBasicSearchLists::kCaption,
                           MB_OK | MB_ICONWARNING);
}
} // namespace

int CBasicSearchLists::AddCategory(const CCategory& category, bool warn, CWnd* owner)
{
    // The whole 64-bit id: two categories that share their low 32 bits are two.
    const INT64 id = category.GetID();
    if (std::find(categoryIds.begin(), categoryIds.end(), id) != categoryIds.end())
    {
        Refuse(warn, owner);
        return -1;
    }
    // categoryIds and categories run in parallel, row for row. Every change must touch both, or
    // the duplicate check and RemoveCategory would work on different rows.
    categoryIds.push_back(id);
    categories.push_back(category);
    return int(categories.size()) - 1;
}

int CBasicSearchLists::AddFolder(const DirEntryRefCountPtr& given, bool warn, CWnd* owner)
{
    if (given.IsNull())
        return -1;
    DirEntryRefCountPtr entry = given;
    // A shortcut is replaced by its target before the duplicate check, so a folder and a shortcut
    // to it count as one. If no target is found, the call returns -1 without a message, even with
    // warn set.
    if (entry->IsShortcut())
    {
        DirEntryRefCountPtr target;
        entry->GetShortcutTarget(target, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
        entry = target;
        if (entry.IsNull())
            return -1;
    }
    // Folders are compared by display path, exactly and with case. Entries without path text all
    // compare as the empty string, so only one of them can be listed.
    const CWideString shown = entry->GetDisplayPath();
    const std::u16string path = shown.GetText() ? shown.GetText() : u"";
    if (std::find(folderPaths.begin(), folderPaths.end(), path) != folderPaths.end())
    {
        Refuse(warn, owner);
        return -1;
    }
    folderPaths.push_back(path);
    folders.Add(entry);
    return folders.GetCount() - 1;
}

void CBasicSearchLists::RemoveCategory(int row)
{
    // A row of -1, such as a refused add returns, is ignored here and in RemoveFolder.
    if (row < 0 || row >= int(categories.size()))
        return;
    categories.erase(categories.begin() + row);
    categoryIds.erase(categoryIds.begin() + row);
}

void CBasicSearchLists::RemoveFolder(int row)
{
    if (row < 0 || row >= folders.GetCount())
        return;
    // folders and folderPaths are parallel too; a path left behind would make AddFolder refuse a
    // folder that is no longer listed.
    folders.RemoveAt(row);
    folderPaths.erase(folderPaths.begin() + row);
}

void CBasicSearchLists::Clear()
{
    categories.clear();
    categoryIds.clear();
    folders = CDirRefTable();
    folderPaths.clear();
}

// Copies the lists into the request after whatever it already holds. The option bits are set even
// when the lists are empty; the result tells the caller whether there was anything to search in.
bool CBasicSearchLists::BuildSearch(uint32_t flags, SearchUpdatedUT& request) const
{
    if (flags & kBasicFolderEntry)
        request.optionBits |= SearchUpdatedUT::kSubFolders;
    if (flags & kBasicCategoryEntry)
        request.optionBits |= SearchUpdatedUT::kSubCategories;
    request.categories.insert(request.categories.end(), categories.begin(), categories.end());
    for (int i = 0; i < folders.GetCount(); ++i)
        request.folders.Add(folders.GetAt(i));
    return !IsEmpty();
}

// ---- the advanced search ---------------------------------------------------------

CAdvancedSearchCriteria::CAdvancedSearchCriteria() = default;
CAdvancedSearchCriteria::~CAdvancedSearchCriteria() = default;

int CAdvancedSearchCriteria::Add(CDataManager* data, const MetadataField* field, bool warn, CWnd* owner)
{
    if (!field)
        return -1;
    // A field may have one row only, recognised by its query id. Find and the calendar criterion
    // rely on this, since they stop at the first match.
    for (const auto& row : rows)
        if (row->GetField()->GetQueryId() == field->GetQueryId())
        {
            if (warn)
                ResourceMessageBox(AfxGetResourceHandle(), owner ? owner->GetSafeHwnd() : nullptr, kTextAlreadyListed,
                                   kCaption, MB_OK | MB_ICONINFORMATION);
            return -1;
        }
    // When no property is made, the rows and the changed flag stay as they were and RowsChanged is
    // not called.
    std::unique_ptr<CSearchProperty> made = MakeSearchProperty(data, field, owner);
    if (!made)
        return -1;
    rows.push_back(std::move(made));
    changed = true;
    RowsChanged();
    return int(rows.size()) - 1;
}

int CAdvancedSearchCriteria::Find(INT64 queryId) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->GetField()->GetQueryId() == queryId)
            return int(i);
    return -1;
}

void CAdvancedSearchCriteria::Remove(int row)
{
    if (row >= 0 && row < int(rows.size()))
    {
        rows.erase(rows.begin() + row);
        changed = true;
        RowsChanged();
    }
}

int CAdvancedSearchCriteria::TakeCalendarRange(CDataManager* data, const MetadataField* field, const COleDateTime& start,
                                               const COleDateTime& end, CWnd* owner)
{
    if (!field)
        return -1;
    // A row already listed for the field is reused and its range overwritten, so picking new dates
    // does not add a second row.
    int row = Find(field->GetQueryId());
    const bool made = row < 0;
    if (made)
    {
        std::unique_ptr<CSearchProperty> criterion = MakeSearchProperty(data, field, owner);
        // A field whose criterion is not a date is turned away before it joins the rows, leaving
        // the list untouched.
        if (!criterion || !dynamic_cast<CDateSearchProperty*>(criterion.get()))
            return -1;
        rows.push_back(std::move(criterion));
        row = int(rows.size()) - 1;
    }
    auto* date = dynamic_cast<CDateSearchProperty*>(rows[row].get());
    if (!date)
        return -1;
    // Remembered so that RemoveCalendarCriterion can find the row by its field; a stored row index
    // would go stale once other rows are removed.
    calendarKey = field->GetQueryId();
    date->low = start;
    date->high = end;
    date->SetOperator(QPO_BETWEEN);
    // Runs after both ends and the operator are in place, since it works on the range just stored.
    date->NormalizeRange();
    // Set only when a row was added; a new range in an existing row leaves the flag alone.
    if (made)
        changed = true;
    RowsChanged();
    return row;
}

void CAdvancedSearchCriteria::RemoveCalendarCriterion()
{
    // A calendarKey of 0 means no calendar range was taken. The key is not reset, but a second
    // call finds no row and removes nothing.
    if (const int row = calendarKey != 0 ? Find(calendarKey) : -1; row >= 0)
        rows.erase(rows.begin() + row);
    changed = edited = false;
    RowsChanged();
}

void CAdvancedSearchCriteria::RemoveAll()
{
    rows.clear();
    // An emptied list counts as unmodified, unlike Remove, which sets changed.
    changed = edited = false;
    RowsChanged();
}

bool CAdvancedSearchCriteria::BuildQueryPhrases(SearchUpdatedUT& request, CWnd* owner)
{
    const size_t before = request.phrases.size();
    // Runs from the last row to the first, so erasing row i does not shift the rows still to come.
    // With three rows i is 2, 1, 0, and the phrases are appended in that reverse order.
    for (size_t i = rows.size(); i-- > 0;)
    {
        CSearchProperty& criterion = *rows[i];
        const auto* text = dynamic_cast<const CStringSearchProperty*>(&criterion);
        const auto* list = dynamic_cast<const CListSearchProperty*>(&criterion);
        // Only text and list criteria can prompt the question. Answering Yes falls through, and
        // BuildQueryPhrase then decides whether the empty criterion yields a phrase.
        if ((text && text->text.IsEmpty()) || (list && list->items.empty()))
        {
            WCHAR question[1024] = {};
            LoadAndFormatStringN(question, 1024, AfxGetResourceHandle(), kTextEmptyCriterion,
                                 criterion.GetDisplayName().GetString());
            const int answer = MessageBoxWithResourceCaption(AfxGetResourceHandle(),
                                                             owner ? owner->GetSafeHwnd() : nullptr, question, kCaption,
                                                             MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
            {
                // Drops the phrases this call added and keeps those the request already had. Rows
                // removed by an earlier No stay removed; they all lay above i, so i is still the
                // right row to open.
                request.phrases.resize(before);
                if (onOpenValue)
                    onOpenValue(int(i)); // the user is taken to the value
                return false;
            }
            if (answer == IDNO)
            {
                // This destroys the object criterion refers to, so the loop must move on without
                // touching it again.
                rows.erase(rows.begin() + std::ptrdiff_t(i));
                RowsChanged();
                continue;
            }
        }
        CDBQueryPhraseRec phrase;
        if (criterion.BuildQueryPhrase(phrase))
            request.phrases.push_back(phrase);
    }
    return true;
}

void CAdvancedSearchCriteria::WriteCriteria(SavedSearch& saved) const
{
    // Forms are appended to whatever saved.criteria holds, and a row that gives no form is passed
    // over.
    for (const auto& row : rows)
        if (std::unique_ptr<SavedSearchAdvBase> form = row->CreateSavedCriterion())
            saved.criteria.push_back(std::move(form));
    // Once written, the criteria count as unmodified; the flags can be cleared even though the
    // method is const.
    changed = edited = false;
}

void CAdvancedSearchCriteria::ReadCriteria(const SavedSearch& saved, CDataManager* data, const FieldOf& fieldOf)
{
    rows.clear();
    changed = edited = false;
    for (const auto& form : saved.criteria)
    {
        // Without a lookup function, or when it does not know the field id, the criterion is
        // skipped and the rest still load.
        const MetadataField* field = fieldOf ? fieldOf(form->fieldId) : nullptr;
        if (!field)
            continue;
        // Keeps one row per field, as Add does; the first criterion that loads wins.
        const bool listed = std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
            return row->GetField()->GetQueryId() == field->GetQueryId();
        });
        if (listed)
            continue;
        std::unique_ptr<CSearchProperty> made = MakeSearchProperty(data, field, nullptr);
        // A property that cannot take the saved form is discarded, so no half-loaded row is
        // listed.
        if (made && made->LoadSavedCriterion(*form))
            rows.push_back(std::move(made));
    }
    // Called once after the whole load, and also when nothing was loaded, because the old rows are
    // gone by then.
    RowsChanged();
}
