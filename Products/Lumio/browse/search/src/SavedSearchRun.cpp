// A saved search made into a search request again.
#include "Products/Lumio/browse/search/SavedSearchRun.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataField.h"
#include "Platform/win32/Files.h"
#include "Common/items/BrowseParams.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/search/SavedSearchFolder.h"
#include "Products/Lumio/browse/search/SearchCriteria.h"

#include <cwctype>
#include <mutex>

namespace
{
// Turns saved searches, together with what is marked in the category tree, into the parameter
// records a search runs on. BuildSearchParams is the outermost step: it loads the chosen names
// from the folder, has ToSearchRequest rebuild a request from the quick, place and criteria
// settings, and has ToSingleSearchParam copy that request into a record of its own. Category paths
// are resolved against the tree part by part, without regard to case, and CategoryPathOf goes the
// other way, from an id to a path. Places and criteria that no longer exist are dropped, until a
// search limited to places has none left.
bool SameNameIgnoringCase(const std::u16string& a, const CString& b)
{
    const std::u16string other = b.GetString() ? b.GetString() : u"";
    if (a.size() != other.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(other[i])))
            return false;
    return true;
}

// Metadata tag groups the tree's marks ask for.
constexpr int kTreeTagRating = 21;
constexpr int kTreeTagEmbedPending = 26;
constexpr int kTreeOperatorEquals = 1;
constexpr int kTreeOperatorInList = 8;

// "%u" of a 64-bit id: its low 32 bits.
std::u16string TreeFieldDigits(INT64 id) { return win32::Format(u"%u", UINT(static_cast<UINT64>(id) & 0xFFFFFFFFu)); }

// The tree's marks other than its categories, on a search: the ratings (one
// phrase, "in list"), the embed-pending item, the sub-categories and the
// tagged item.
void AddTreeMarks(const TreeSearchSelection& selection, const SavedSearchRunContext& context,
                  SearchUpdatedUT& request)
{
    const auto queryId = [&](int tag) {
        const MetadataField* field = context.fieldOf ? context.fieldOf(tag) : nullptr;
        return field ? field->GetQueryId() : INT64(0);
    };
    // A query id of 0 stands for a field that could not be looked up, and then no phrase is added.
    // Ratings 3 and 5 give one phrase whose value is 3, the separator, then 5.
    if (const INT64 rating = queryId(kTreeTagRating); rating != 0 && !selection.ratings.empty())
    {
        std::u16string values;
        for (const int value : selection.ratings)
            values += (values.empty() ? u"" : std::u16string(1, kPhraseValueSeparator)) + win32::Format(u"%d", value);
        request.phrases.emplace_back(TreeFieldDigits(rating).c_str(), kTreeOperatorInList, values.c_str(), nullptr, nullptr);
    }
    if (const INT64 embed = queryId(kTreeTagEmbedPending); embed != 0 && selection.embedPending)
        request.phrases.emplace_back(TreeFieldDigits(embed).c_str(), kTreeOperatorEquals, u"", nullptr, nullptr);
    if (selection.includeSubCategories)
        request.optionBits |= SearchUpdatedUT::kSubCategories;
    if (selection.tagged)
        request.optionBits |= SearchUpdatedUT::kTagged;
}
} // namespace

const CCategory* FindCategoryByPath(const CCategoryTree& tree, const std::u16string& path)
{
    const CCategoryTree::CCategoryTreeNode* node = tree.GetRootNode();
    bool anyPart = false;
    size_t at = 0;
    while (node && at < path.size())
    {
        while (at < path.size() && path[at] == u'\\')
            ++at;
        if (at >= path.size())
            break;
        const size_t end = path.find(u'\\', at);
        const std::u16string part = path.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
        // Left on the backslash itself, which the skipping loop of the next pass consumes.
        at = end == std::u16string::npos ? path.size() : end;
        anyPart = true;
        const CCategoryTree::CCategoryTreeNode* found = nullptr;
        for (auto* child = node->FirstChild(); child && !found; child = child->NextSibling())
            if (child->GetCategory() && SameNameIgnoringCase(part, child->GetCategory()->GetName()))
                found = child;
        // A miss makes node null, which ends the loop and gives null at the end.
        node = found;
    }
    return anyPart && node ? node->GetCategory() : nullptr;
}

// Climbs from the category's node to the root and puts each name before the text gathered so far:
// first Birds, then Animals\Birds. The root's own name is left out, and FindCategoryByPath starts
// below the root too, so both agree on the form of a path. An unknown id gives an empty path, as
// does a node on the way that has no category.
std::u16string CategoryPathOf(const CCategoryTree& tree, INT64 categoryId)
{
    const CCategoryTree::CCategoryTreeNode* root = tree.GetRootNode();
    const CCategoryTree::CCategoryTreeNode* node = tree.FindChildById(tree.GetRootNode(), categoryId, /*recurse=*/TRUE);
    std::u16string path;
    for (; node && node != root; node = node->Parent())
    {
        if (!node->GetCategory())
            return u"";
        const CString name = node->GetCategory()->GetName();
        path = std::u16string(name.GetString()) + (path.empty() ? u"" : u"\\") + path;
    }
    return path;
}

// Fills request in the order quick settings, places, criteria. It returns false only for a search
// of scope 1 that ends up with neither a category nor a folder; request is then partly filled and
// has lost the places it was limited to, so callers must drop it.
bool ToSearchRequest(const SavedSearch& saved, const SavedSearchRunContext& context, SearchUpdatedUT& request)
{
    BuildQuickSearch(ReadQuickSearch(saved), context.ids, request);
    if (saved.scope == 1)
    {
        if (saved.basicOptions & kBasicCategoryEntry)
            request.optionBits |= SearchUpdatedUT::kSubCategories;
        if (saved.basicOptions & kBasicFolderEntry)
            request.optionBits |= SearchUpdatedUT::kSubFolders;
        if (context.categories)
            for (const std::u16string& path : saved.categories)
                if (const CCategory* category = FindCategoryByPath(*context.categories, path))
                    request.categories.push_back(*category);
        if (context.data)
            for (const std::u16string& path : saved.folders)
            {
                // Only a folder that is still there.
                const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
                // A missing path is reported as INVALID_FILE_ATTRIBUTES, which has every bit set,
                // so it has to be ruled out before the directory bit means anything.
                if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                    continue;
                if (DirEntryRefCountPtr entry = context.data->GetDirEntry(path.c_str()); !entry.IsNull())
                    request.folders.Add(entry);
            }
        if (request.categories.empty() && request.folders.GetCount() == 0)
            return false;
    }
    for (const auto& form : saved.criteria)
    {
        const MetadataField* field = context.fieldOf ? context.fieldOf(form->fieldId) : nullptr;
        std::unique_ptr<CSearchProperty> criterion = MakeSearchProperty(context.data, field, nullptr);
        if (!criterion || !criterion->LoadSavedCriterion(*form))
            continue; // a field gone, or a form that does not fit it
        CDBQueryPhraseRec phrase;
        if (criterion->BuildQueryPhrase(phrase))
            request.phrases.push_back(phrase);
    }
    return true;
}

// Prefers the tree the application already keeps for this database and shares it. Without one, a
// new tree is built that belongs to the returned pointer.
std::shared_ptr<CCategoryTree> CategoryTreeOf(CDataManager* data)
{
    if (!data)
        return nullptr;
    if (CLumioApp* app = GetLumioApp())
        if (std::shared_ptr<CCategoryTree> kept = app->FindCategory(data, /*rebuild=*/FALSE))
            return kept;
    return std::shared_ptr<CCategoryTree>(CCategoryTree::Build(data));
}

void ToSingleSearchParam(const SearchUpdatedUT& request, int required, CSingleSearchParam& param)
{
    param.text = CWideString(request.fileName.c_str());
    // The lists are made owners before anything is added, so they delete the items that are
    // allocated here and handed over as plain pointers.
    param.keywords.SetOwnsItems(1);
    for (const std::u16string& word : request.words)
        param.keywords.Add(new CWideString(word.c_str()));
    param.assetIds.SetOwnsItems(1);
    for (const INT64 field : request.fieldIds)
        param.assetIds.Add(new INT64(field));
    param.value = request.singleFieldId;
    // The option to leave out folder entries is set on every record, whatever the request holds.
    // The cast keeps the low 16 bits.
    param.flags = WORD(request.optionBits | SearchUpdatedUT::kLeaveOutFolderEntries);
    param.scope = request.folders;
    param.categories.SetOwnsItems(1);
    for (const CCategory& category : request.categories)
        param.categories.Add(new CBrowseCategory{category.GetID(), CWideString(category.GetName())});
    AddBrowsePhrases(request.phrases, param.phrases);
    param.required = required;
}

// Without a chosen name nothing is produced, even when categories are marked. Marked categories
// become one required record of their own, which also carries the other tree marks; without it the
// marks go on each saved search instead. Two names and a marked category therefore give up to
// three records, the category one first. A search that cannot be loaded or has lost its places is
// skipped without a message.
void BuildSearchParams(const CSavedSearchFolder& folder, const TreeSearchSelection& selection,
                       const SavedSearchRunContext& context, RecordTable<CSingleSearchParam>& out,
                       std::vector<SavedSearchPreScan>* preScans)
{
    if (selection.names.empty())
        return;
    out.SetOwnsItems(1);
    bool ownSearch = false;
    if (!selection.categories.empty())
    {
        SearchUpdatedUT tree;
        tree.categories = selection.categories;
        if (selection.matchAll)
            tree.optionBits |= SearchUpdatedUT::kMatchAllCategories;
        AddTreeMarks(selection, context, tree);
        auto param = std::make_unique<CSingleSearchParam>();
        ToSingleSearchParam(tree, /*required=*/1, *param);
        out.Add(param.release());
        ownSearch = true;
    }
    for (const std::u16string& name : selection.names)
    {
        SavedSearch saved;
        if (!folder.Load(name, saved))
            continue;
        SearchUpdatedUT request;
        if (!ToSearchRequest(saved, context, request))
            continue; // its folders and categories are all gone
        if (preScans && saved.scope == 1 && !(saved.basicOptions & SavedSearch::kBasicFastSearch) &&
            request.folders.GetCount() > 0)
        {
            // The scan copies folders and options before AddTreeMarks changes request, so it
            // carries none of the tree's option bits.
            auto scan = std::make_unique<SearchUpdatedUT>();
            scan->folders = request.folders;
            scan->optionBits = request.optionBits;
            preScans->push_back({std::move(scan), int(saved.quickFlags & kQuickPictures)});
        }
        if (!ownSearch)
            AddTreeMarks(selection, context, request);
        auto param = std::make_unique<CSingleSearchParam>();
        ToSingleSearchParam(request, selection.savedSearchesMatchAll ? 1 : 0, *param);
        out.Add(param.release());
    }
}
