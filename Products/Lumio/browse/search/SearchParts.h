// The quick and basic searches' shares of a search, apart from their
// dialogs: what the quick search adds to a request and to a saved search
// from its text, file name, scope choices and scope, with its two history
// lists; and the basic search's two lists (categories, folders) that refuse
// a second row of the same category (its whole 64-bit id) or folder.
//
//     SearchUpdatedUT request;
//     BuildQuickSearch(QuickSearchInput{.text = u"harbour dawn", .flags = 0x5D}, ids, request);
//
// User-interface thread (the registry's histories; message 1236).
#pragma once

#include "Platform/mfc/DateTime.h"
#include "Products/Lumio/browse/search/SavedSearch.h"
#include "Products/Lumio/browse/search/SearchRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDataManager;
class CWnd;

// ---- the quick search ----------------------------------------------------------

// The scope choices and the picture choice (the quick flags).
enum QuickFlag : uint32_t
{
    kQuickEntry1 = 0x01,
    kQuickEntry2 = 0x02,
    kQuickGroup19 = 0x04,   // the words in tag group 19
    kQuickGroup22 = 0x08,   // ... group 22 (the single field)
    kQuickGroup20 = 0x10,   // ... group 20
    kQuickKeywords = 0x20,
    kQuickPictures = 0x40,  // pictures only
    kQuickNames = 0x80,
    kQuickDefault = 93,     // "SearchQuickFlags" at first
    kQuickReset = 125,      // after Reset
};

// The 64-bit ids the request names: the tag groups' fields and the
// catalog's asset type of pictures.
struct QuickSearchIds
{
    INT64 group19 = 0;
    INT64 group20 = 0;
    INT64 group22 = 0;
    INT64 imageAssetType = 0;
};

// The ids of the tag groups the words are looked in (19 caption, 20 notes,
// 22 keywords) as the browser's catalog knows them (0 for one it does not).
QuickSearchIds QuickSearchIdsOf(CDataManager* data);

struct QuickSearchInput
{
    std::u16string text;     // the words, as typed
    std::u16string fileName; // at most 260 characters
    uint32_t flags = kQuickDefault;
    uint32_t searchType = 0; // "SearchType": 0 anywhere, 1 the basic search's scope
};

// The quick search's share: 0x200 with search type 0, the choices' bits,
// the words (the text trimmed and cut at blanks) and their fields, the file
// name, and with the picture choice the phrase AssetTypeID = "%u" of the
// picture type's low 32 bits. Without words no word field or bit is set.
void BuildQuickSearch(const QuickSearchInput& input, const QuickSearchIds& ids, SearchUpdatedUT& request);
// The text trimmed and cut at blanks (runs of blanks; no empty words).
std::vector<std::u16string> QuickSearchWords(const std::u16string& text);
// The quick part of a saved search, and back (the non-empty words joined by blanks).
void WriteQuickSearch(const QuickSearchInput& input, SavedSearch& saved);
QuickSearchInput ReadQuickSearch(const SavedSearch& saved);

// A history list ("HistSearchQuickText", "HistSearchFileName"): REG_BINARY
// in the product key, each entry with its 0 unit and one more 0 unit at the
// end, most recent first, at most 100 kept.
constexpr size_t kSearchHistoryLimit = 100;
std::vector<std::u16string> ReadSearchHistory(const char16_t* valueName);
void WriteSearchHistory(const char16_t* valueName, const std::vector<std::u16string>& entries);
// The text to the top (the entry equal to it ignoring case taken out first);
// nothing for an empty text.
void PutFirstInHistory(std::vector<std::u16string>& entries, const std::u16string& text);

// ---- the basic search ----------------------------------------------------------

// The basic flags (also the saved search's basic options).
enum BasicFlag : uint32_t
{
    kBasicCategoryEntry = 0x1,     // sub-categories
    kBasicFolderEntry = 0x2,       // sub-folders
    kBasicFastSearch = 0x80000000u, // no pre-scan of the folders
};

class CBasicSearchLists
{
public:
    static constexpr UINT kTextAlreadyListed = 1236;
    static constexpr UINT kCaption = 1034;

    // A row index, or -1 when the category (by its whole id) or the folder
    // (by its display path) is listed already: with warn, message 1236
    // owned by the window.
    int AddCategory(const CCategory& category, bool warn, CWnd* owner);
    int AddFolder(const DirEntryRefCountPtr& entry, bool warn, CWnd* owner);
    void RemoveCategory(int row);
    void RemoveFolder(int row);
    void Clear();
    const std::vector<CCategory>& GetCategories() const { return categories; }
    const CDirRefTable& GetFolders() const { return folders; }
    bool IsEmpty() const { return categories.empty() && folders.GetCount() == 0; }
    // The basic share of a request: 0x1 with the folder entry, 0x2 with the
    // category entry, the categories and the folders; whether any is listed.
    bool BuildSearch(uint32_t flags, SearchUpdatedUT& request) const;

private:
    std::vector<CCategory> categories;
    std::vector<INT64> categoryIds;
    CDirRefTable folders;
    std::vector<std::u16string> folderPaths;
};

// ---- the advanced search ---------------------------------------------------------

class MetadataField;
class CSearchProperty;

// The advanced search's criteria in list order, one per field (by the
// field's whole 64-bit query id).
class CAdvancedSearchCriteria
{
public:
    static constexpr UINT kTextAlreadyListed = 1236;
    static constexpr UINT kTextEmptyCriterion = 1337; // "%s" the field's name; Yes, No, Cancel
    static constexpr UINT kCaption = 1034;
    using FieldOf = std::function<const MetadataField*(int tag)>;

    CAdvancedSearchCriteria();
    ~CAdvancedSearchCriteria();
    // A criterion of the class the field's data type selects, appended; -1
    // when that field has one (message 1236 with warn) or its type has none.
    int Add(CDataManager* data, const MetadataField* field, bool warn, CWnd* owner);
    void Remove(int row);
    void RemoveAll();
    size_t GetCount() const { return rows.size(); }
    CSearchProperty* GetAt(size_t row) const { return rows[row].get(); }
    // The phrases, last criterion first. An empty text or a list without
    // items asks 1337: Yes sends it as it is, No drops the criterion,
    // Cancel takes every phrase added back out and answers false.
    bool BuildQueryPhrases(SearchUpdatedUT& request, CWnd* owner);
    // The saved forms in list order; the criteria of saved forms (the first
    // of a field wins; a field gone or a form that does not fit is dropped).
    // Both leave the criteria without changes.
    void WriteCriteria(SavedSearch& saved) const;
    void ReadCriteria(const SavedSearch& saved, CDataManager* data, const FieldOf& fieldOf);
    // A criterion added or removed since they were last saved, loaded or
    // all removed, or one edited in the criteria list.
    bool HasChanges() const { return changed || edited; }
    // Set by the criteria list when an operator or a value was changed in place.
    bool IsEdited() const { return edited; }
    void SetEdited(bool value) { edited = value; }
    // The row of the criterion of a field (its whole query id), or -1.
    int Find(INT64 queryId) const;
    // The calendar's range (local times, to the second) as the criterion of
    // the calendar's date field, operator 7: the criterion that field has
    // (taken last or added by hand) moves its bounds, otherwise a new one
    // is appended. Its row; -1 when the field takes no date criterion.
    int TakeCalendarRange(CDataManager* data, const MetadataField* field, const COleDateTime& start,
                          const COleDateTime& end, CWnd* owner);
    // The criterion of the field the calendar range went into last removed,
    // when there is one; both flags cleared either way.
    void RemoveCalendarCriterion();
    // Told whenever rows come or go (the criteria list shows them again).
    void SetOnChanged(std::function<void()> changedRows) { onChanged = std::move(changedRows); }
    // Told the row whose empty value the user cancelled a search over.
    void SetOnOpenValue(std::function<void(int row)> open) { onOpenValue = std::move(open); }

private:
    void RowsChanged() const
    {
        if (onChanged)
            onChanged();
    }
    std::vector<std::unique_ptr<CSearchProperty>> rows;
    mutable bool changed = false;
    mutable bool edited = false;
    INT64 calendarKey = 0; // the query id of the field the calendar range went into
    std::function<void()> onChanged;
    std::function<void(int)> onOpenValue;
};
