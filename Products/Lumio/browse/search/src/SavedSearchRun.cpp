// A saved search made into a search request again.
#include "Products/Lumio/browse/search/SavedSearchRun.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataField.h"
#include "Platform/win32/Files.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/search/SearchCriteria.h"

#include <cwctype>

namespace
{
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
        at = end == std::u16string::npos ? path.size() : end;
        anyPart = true;
        const CCategoryTree::CCategoryTreeNode* found = nullptr;
        for (auto* child = node->FirstChild(); child && !found; child = child->NextSibling())
            if (child->GetCategory() && SameNameIgnoringCase(part, child->GetCategory()->GetName()))
                found = child;
        node = found;
    }
    return anyPart && node ? node->GetCategory() : nullptr;
}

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
