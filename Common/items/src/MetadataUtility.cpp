#include "Common/items/MetadataUtility.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/LocaleFormat.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/win32/Time.h"
#include "ItemSupport.h"

#include <algorithm>
#include <string>

namespace
{
enum : int
{
    kTagValue22 = 22,
    kTagFeatureGated = 28,
    kFeatureOfTag28 = 3,
};
constexpr int kFormatLimit = 260;
// What the value-by-field setter is told: a value the user set.
constexpr int kWriteFromUser = 0;

CAsset* AssetOf(const DirEntryRefCountPtr& entry)
{
    return entry.IsNull() ? nullptr : entry->GetAsset();
}

bool Vetoed(const DirEntryRefCountPtr& entry)
{
    CAsset* asset = AssetOf(entry);
    return !asset || asset->IsCatalogVetoed();
}

// Appends one piece: a value piece may carry its label.
void Append(std::u16string& out, const std::u16string& text, const std::u16string* label,
            const MetadataExpansion& how)
{
    if (how.withLabels && label)
    {
        out += *label;
        out += u':';
        out += Text(how.suffix);
    }
    out += text;
    out += Text(how.suffix);
}

// A date value as date, space, time (the space only between two texts).
std::u16string DateText(const FILETIME& time, const MetadataExpansion& how)
{
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&time, &st))
        return {};
    WCHAR date[kFormatLimit + 1] = {};
    WCHAR clock[kFormatLimit + 1] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, how.givenFormats ? 0 : DATE_SHORTDATE, &st,
                   how.givenFormats ? how.dateFormat : nullptr, date, kFormatLimit);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, how.givenFormats ? how.timeFormat : nullptr, clock, kFormatLimit);
    std::u16string text = date;
    if (!text.empty() && clock[0])
        text += u' ';
    text += clock;
    return text;
}
// The categories that hold the entry's file (none without a catalog row or
// when the catalog does not answer).
std::vector<INT64> CategoriesOf(const DirEntryRefCountPtr& entry)
{
    std::vector<INT64> ids;
    CAsset* asset = AssetOf(entry);
    CDataManager* manager = asset ? asset->GetDataManager() : nullptr;
    const INT64 assetId = asset ? asset->GetAssetID(/*mode=*/1) : 0;
    std::vector<CDataManager::CategoryStatus> status;
    if (!manager || assetId == 0 || !manager->GetCategoryStatusList(&assetId, 1, status))
        return ids;
    for (const CDataManager::CategoryStatus& s : status)
        ids.push_back(s.categoryId);
    return ids;
}
} // namespace

bool CMetadataUtility::GetCatalogInfo(const DirEntryRefCountPtr& entry, CatalogInfo& out)
{
    if (Vetoed(entry))
        return false;
    CAsset* asset = AssetOf(entry);
    asset->GetCaption(out.caption, AccessDefault);
    asset->GetRating(out.rating, AccessDefault);
    asset->GetNotes(out.notes, AccessDefault);
    asset->GetAuthor(out.author, AccessDefault);
    asset->GetVorDate(out.catalogDate, AccessDefault);
    entry->GetMetadataValue(kTagValue22, out.value22, AccessDefault, /*followMode=*/1);
    out.categories = CategoriesOf(entry);
    return true;
}

bool CMetadataUtility::SetCatalogInfo(const DirEntryRefCountPtr& entry, const CatalogInfo& info)
{
    if (Vetoed(entry))
        return false;
    CAsset* asset = AssetOf(entry);
    asset->SetCaption(info.caption.GetText(), AccessReload, false);
    asset->SetRating(info.rating, AccessReload, false);
    asset->SetNotes(info.notes.GetText(), AccessReload, false);
    asset->SetAuthor(info.author.GetText(), AccessReload, false);
    asset->SetVorDate(info.catalogDate, AccessReload, false);
    entry->SetMetadataValue(kTagValue22, info.value22, kWriteFromUser, /*ownKind=*/0);
    asset->Sync(/*addIfMissing=*/true, /*replaceMetadata=*/false);
    // The same categories, in whatever order, are left as they are.
    const std::vector<INT64> current = CategoriesOf(entry);
    const bool same = !info.categories.empty() && current.size() == info.categories.size() &&
                      std::all_of(current.begin(), current.end(), [&info](INT64 id) {
                          return std::find(info.categories.begin(), info.categories.end(), id) != info.categories.end();
                      });
    if (same)
        return true;
    CDataManager* manager = asset->GetDataManager();
    if (!manager)
        return true;
    bool removed = false;
    for (INT64 id : current)
        removed = manager->SetEntryCategory(entry, id, /*assign=*/FALSE) || removed;
    if (removed && info.categories.empty())
        asset->SetCatalogNewer(true);
    for (INT64 id : info.categories)
        manager->SetEntryCategory(entry, id, /*assign=*/TRUE);
    return true;
}

bool CMetadataUtility::ClearCatalogInfo(const DirEntryRefCountPtr& entry)
{
    if (Vetoed(entry))
        return false;
    CAsset* asset = AssetOf(entry);
    asset->SetCaption(u"", AccessDefault, false);
    asset->SetNotes(u"", AccessDefault, false);
    asset->SetAuthor(u"", AccessDefault, false);
    asset->SetRating(0, AccessDefault, false);
    asset->SetVorDate(FILETIME{}, AccessDefault, false);
    entry->ClearMetadataValue(kTagValue22);
    return true;
}

bool CMetadataUtility::CopyCatalogInfo(const DirEntryRefCountPtr& source, const DirEntryRefCountPtr& target)
{
    if (source.IsNull() || target.IsNull() || Vetoed(source) || Vetoed(target) ||
        source->HasSameAsset(target))
        return false;
    CatalogInfo info;
    return GetCatalogInfo(source, info) && SetCatalogInfo(target, info);
}

void CMetadataUtility::FormatFieldPlaceholder(CWideString& out, CMetadataHandler* handler, int group, int tag)
{
    CWideString groupName, fieldName;
    constexpr int kGroupCount = 22;
    if (handler && group >= 0 && group < kGroupCount && tag >= 0 && tag < MetadataTagCount)
    {
        handler->GetGroupName(group, groupName);
        handler->GetTagDisplayName(tag, fieldName);
    }
    std::u16string text = u"<";
    text += Text(groupName.GetText());
    text += u':';
    text += Text(fieldName.GetText());
    text += u'>';
    out = CWideString(text.c_str());
}

void CMetadataUtility::FormatFieldList(CWideString& out, CMetadataHandler* handler, const std::vector<int>& groups,
                                       const std::vector<int>& tags)
{
    std::u16string text;
    for (size_t i = 0; i < groups.size(); ++i)
    {
        CWideString one;
        if (i >= tags.size())
            break;
        FormatFieldPlaceholder(one, handler, groups[i], tags[i]);
        text += Text(one.GetText());
    }
    out = CWideString(text.c_str());
}

void CMetadataUtility::ExpandMetadataTags(CMetadataHandler* handler, const WCHAR* templateText, CWideString& out,
                                          const DirEntryRefCountPtr& entry, const MetadataExpansion& how)
{
    // "<" becomes "<|" and ">" becomes "|>": a token between the delimiters
    // that begins and ends with a bar was a placeholder.
    std::u16string marked;
    for (const WCHAR* c = templateText ? templateText : u""; *c; ++c)
    {
        if (*c == u'<')
            marked += u"<|";
        else if (*c == u'>')
            marked += u"|>";
        else
            marked += *c;
    }
    std::u16string result;
    size_t start = 0;
    while (start < marked.size())
    {
        const size_t end = marked.find_first_of(u"<>", start);
        const std::u16string token = marked.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        start = end == std::u16string::npos ? marked.size() : end + 1;
        if (token.empty())
            continue;
        if (token.size() >= 2 && token.front() == u'|' && token.back() == u'|')
        {
            const std::u16string inner = token.substr(1, token.size() - 2);
            const size_t colon = inner.rfind(u':');
            int tag = -1;
            if (colon != std::u16string::npos && colon > 0 && handler)
                tag = handler->FindTagByNames(inner.substr(0, colon).c_str(), inner.substr(colon + 1).c_str());
            if (tag == kTagFeatureGated && !IsFeatureAvailable(kFeatureOfTag28))
                tag = -1;
            if (tag < 0)
            {
                Append(result, u"<" + inner + u">", nullptr, how);
                continue;
            }
            const std::u16string label = inner.substr(colon + 1);
            if (entry.IsNull())
                continue;
            // A field the file has no value of reads as an empty piece.
            MetadataValue value;
            if (!entry->GetMetadataValue(tag, value, AccessDefault, /*followMode=*/1) || !value.IsValid())
            {
                Append(result, u"", &label, how);
                continue;
            }
            FILETIME time{};
            if (handler->GetTagDataType(tag) == MetadataDateTime && value.GetDateTime(&time))
            {
                if (!IsZeroDate(time))
                    Append(result, DateText(time, how), &label, how);
                continue;
            }
            CWideString shown;
            if (value.Format(shown) && shown.GetLength() > 0)
                Append(result, Text(shown.GetText()), &label, how);
            continue;
        }
        // A literal: the bar of a lone "<" or ">" goes.
        std::u16string literal = token;
        if (literal.front() == u'|')
            literal.erase(0, 1);
        else if (literal.size() >= 2 && literal.back() == u'|')
            literal.pop_back();
        if (!literal.empty())
            Append(result, literal, nullptr, how);
    }
    out = CWideString(result.c_str());
}
