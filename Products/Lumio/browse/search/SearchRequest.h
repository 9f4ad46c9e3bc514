// A search the search pane runs (SearchUpdatedUT, kind 30): the quick,
// basic and advanced searches each add their share, then the browser hands
// it to its observers and the view filter carries it out as a catalog
// search. The request owns copies of everything it lists.
//
// The quick and basic searches' shares (SearchParts.h) and the advanced
// search's phrases (SearchCriteria.h) are made into one such request.
#pragma once

#include "Common/catalog/Category.h"
#include "Common/catalog/QueryPhrase.h"
#include "Common/foundation/Observer.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DirRefTable.h"

#include <memory>
#include <string>
#include <vector>

class CDataManager;

// The catalog's query id of a metadata tag's field (the searches name their
// fields by it); 0 when the catalog does not know the field.
INT64 CatalogFieldQueryId(CDataManager* data, int tag);

// The search phrases as the folder layer's requests carry them (a field by
// its number, its operator, value and time bounds); a phrase over a named
// column ("AssetTypeID") does not travel that way and is left out.
void AddBrowsePhrases(const std::vector<CDBQueryPhraseRec>& phrases, RecordTable<CBrowsePhraseRec>& out);

struct SearchUpdatedUT : UpdateType
{
    // ---- option bits (the search parameter's flags) ----
    static constexpr WORD kSubFolders = 0x1;
    static constexpr WORD kSubCategories = 0x2;
    static constexpr WORD kMatchAllCategories = 0x4;
    static constexpr WORD kWordFields = 0x10;      // the words in the fields listed
    static constexpr WORD kWordsInKeywords = 0x30; // ... and in the keywords
    static constexpr WORD kScopeEntry1 = 0x40;
    static constexpr WORD kScopeEntry2 = 0x80;
    static constexpr WORD kNotRestricted = 0x200;
    static constexpr WORD kLeaveOutFolderEntries = 0x400; // the catalog's entries for sub-folders
    static constexpr WORD kWordsInNames = 0x810;
    static constexpr WORD kTagged = 0x1000;

    SearchUpdatedUT() { kind = 30; }

    std::u16string fileName;
    CDirRefTable folders;
    std::vector<CCategory> categories;
    std::vector<CCalendarDateRange> dateRanges;
    std::vector<CDBQueryPhraseRec> phrases;
    std::vector<std::u16string> words;
    std::vector<INT64> fieldIds;
    INT64 singleFieldId = 0;
    WORD optionBits = 0;
};
