#include "Common/metadata/StandardFieldCatalog.h"

#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataTypes.h"
#include "Platform/win32/Format.h"

namespace
{
// IDs of the definitions this catalog makes up: groups, fields and lists
// take their number plus a base, so each is told apart at a glance.
constexpr INT64 kGroupIdBase = 1000;
constexpr INT64 kFieldIdBase = 100000;
constexpr INT64 kListIdBase = 200000;
// Status of a request about something that is not there.
constexpr int kNotFound = 1017;

// Field numbers with their data type, as a new catalog defines them.
struct Standard
{
    int first, last;
    int type;
};
const Standard kStandardFields[] = {
    {1, 1, MetadataID},
    {2, 3, MetadataInteger},
    {8, 8, MetadataDouble},
    {10, 12, MetadataDateTime},
    {13, 16, MetadataBoolean},
    {17, 17, MetadataMemo},
    {18, 18, MetadataDateTime},
    {19, 20, MetadataMemo},
    {21, 21, MetadataInteger},
    {22, 22, MetadataMultiStringList},
    {24, 24, MetadataBoolean},
    {25, 25, MetadataMemo},
    {26, 28, MetadataBoolean},
    {29, 29, MetadataDateTime},
    {30, 34, MetadataBoolean},
    {35, 35, MetadataMemo},
    {36, 42, MetadataInteger},
    {43, 43, MetadataSingleLookupList},
    {44, 44, MetadataInteger},
    {49, 55, MetadataMemo},
    {56, 56, MetadataSingleLookupList},
    {57, 58, MetadataRational},
    {59, 59, MetadataSingleLookupList},
    {60, 60, MetadataMemo},
    {61, 61, MetadataDateTime},
    {62, 65, MetadataMemo},
    {66, 66, MetadataSingleLookupList},
    {67, 68, MetadataMemo},
    {69, 70, MetadataRational},
    {71, 71, MetadataSingleLookupList},
    {72, 72, MetadataMemo},
    {73, 73, MetadataInteger},
    {74, 75, MetadataMemo},
    {76, 77, MetadataDateTime},
    {78, 78, MetadataString},
    {79, 85, MetadataRational},
    {86, 88, MetadataSingleLookupList},
    {89, 89, MetadataRational},
    {90, 95, MetadataMemo},
    {96, 96, MetadataSingleLookupList},
    {97, 98, MetadataInteger},
    {99, 99, MetadataMemo},
    {100, 100, MetadataInteger},
    {101, 101, MetadataRational},
    {102, 102, MetadataMemo},
    {103, 104, MetadataRational},
    {105, 105, MetadataSingleLookupList},
    {106, 106, MetadataMemo},
    {107, 107, MetadataRational},
    {108, 110, MetadataSingleLookupList},
    {111, 112, MetadataMemo},
    {113, 115, MetadataSingleLookupList},
    {116, 116, MetadataRational},
    {117, 117, MetadataInteger},
    {118, 122, MetadataSingleLookupList},
    {123, 123, MetadataMemo},
    {124, 124, MetadataSingleLookupList},
    {125, 126, MetadataMemo},
    {127, 127, MetadataSingleLookupList},
    {128, 128, MetadataMemo},
    {129, 129, MetadataSingleLookupList},
    {130, 130, MetadataMemo},
    {131, 131, MetadataSingleLookupList},
    {132, 132, MetadataRational},
    {133, 134, MetadataMemo},
    {135, 136, MetadataSingleLookupList},
    {137, 137, MetadataRational},
    {138, 138, MetadataSingleLookupList},
    {139, 139, MetadataRational},
    {140, 140, MetadataSingleLookupList},
    {141, 141, MetadataRational},
    {142, 142, MetadataSingleLookupList},
    {143, 143, MetadataRational},
    {144, 144, MetadataMemo},
    {145, 145, MetadataSingleLookupList},
    {146, 146, MetadataMemo},
    {147, 147, MetadataSingleLookupList},
    {148, 148, MetadataMemo},
    {149, 149, MetadataSingleLookupList},
    {150, 150, MetadataRational},
    {151, 151, MetadataSingleLookupList},
    {152, 152, MetadataRational},
    {153, 156, MetadataMemo},
    {157, 157, MetadataSingleLookupList},
    {158, 167, MetadataMemo},
    {168, 169, MetadataInteger},
    {170, 170, MetadataMemo},
    {171, 180, MetadataInteger},
    {181, 349, MetadataMemo},
    {352, 352, MetadataMemo},
    {353, 353, MetadataString},
    {354, 355, MetadataSingleLookupList},
    {356, 356, MetadataMultiStringList},
    {357, 357, MetadataString},
    {358, 358, MetadataMultiStringList},
    {359, 359, MetadataDateTime},
    {360, 360, MetadataMemo},
    {361, 361, MetadataDateTime},
    {362, 362, MetadataString},
    {363, 363, MetadataSingleLookupList},
    {364, 365, MetadataMultiStringList},
    {366, 366, MetadataMemo},
    {367, 367, MetadataString},
    {368, 368, MetadataMemo},
    {369, 369, MetadataString},
    {370, 376, MetadataMemo},
    {377, 377, MetadataMultiStringList},
};
} // namespace

CStandardFieldCatalog::CStandardFieldCatalog() = default;

int CStandardFieldCatalog::StandardDataType(int tag)
{
    for (const Standard& s : kStandardFields)
        if (tag >= s.first && tag <= s.last)
            return s.type;
    return -1;
}

int CStandardFieldCatalog::GetFieldSetDefnIDsOrderByClientID(std::map<int, INT64>& out)
{
    for (int group = 1; group < MetadataGroupCount; ++group)
        out[group] = kGroupIdBase + group;
    return CatalogRequestDone;
}

int CStandardFieldCatalog::GetFieldSetFieldIDsOrderByClientID(std::map<int, CatalogFieldBinding>& fields,
                                                              std::vector<CatalogLookupBinding>& lookups)
{
    for (const Standard& s : kStandardFields)
        for (int tag = s.first; tag <= s.last; ++tag)
        {
            fields[tag] = {kFieldIdBase + tag, s.type};
            if (IsLookupListType(s.type))
                lookups.push_back({tag, kListIdBase + tag});
        }
    return CatalogRequestDone;
}

int CStandardFieldCatalog::GetFieldSetFieldList(INT64, std::vector<CatalogFieldRecord>& out)
{
    out.clear();
    return CatalogRequestDone;
}

int CStandardFieldCatalog::UpdateClientID(INT64, int)
{
    return kNotFound;
}

int CStandardFieldCatalog::GetLookupListItemList(INT64 listId, std::vector<CMetaLookupItemRec>& out)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = lists.find(listId);
    out = it == lists.end() ? std::vector<CMetaLookupItemRec>() : it->second;
    return CatalogRequestDone;
}

int CStandardFieldCatalog::AddLookupListItem(CMetaLookupItemRec& item)
{
    if (item.listId <= kListIdBase || item.listId >= kListIdBase + MetadataTagCount)
        return kNotFound;
    std::lock_guard<std::mutex> guard(lock);
    item.itemId = nextItemId++;
    lists[item.listId].push_back(item);
    return CatalogRequestDone;
}

int CStandardFieldCatalog::GetLookupListItemInfo(INT64 itemId, CMetaLookupItemRec& out)
{
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& [listId, items] : lists)
        for (const CMetaLookupItemRec& item : items)
            if (item.itemId == itemId)
            {
                out = item;
                return CatalogRequestDone;
            }
    return kNotFound;
}

int CStandardFieldCatalog::EditLookupListItem(const CMetaLookupItemRec& edited)
{
    std::lock_guard<std::mutex> guard(lock);
    for (auto& [listId, items] : lists)
        for (CMetaLookupItemRec& item : items)
            if (item.itemId == edited.itemId)
            {
                item.key = edited.key;
                item.value = edited.value;
                return CatalogRequestDone;
            }
    return kNotFound;
}

int CStandardFieldCatalog::DeleteLookupListItem(INT64 itemId)
{
    std::lock_guard<std::mutex> guard(lock);
    for (auto& [listId, items] : lists)
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->itemId == itemId)
            {
                items.erase(it);
                return CatalogRequestDone;
            }
    return kNotFound;
}

int CStandardFieldCatalog::UpdateFileAndImageTypes(const CMetadataHandler& handler)
{
    std::lock_guard<std::mutex> guard(lock);
    auto& types = lists[kListIdBase + TagImageType];
    for (DWORD format : handler.GetSupportedFormats())
    {
        const std::u16string text = win32::Format(u"%d", static_cast<int>(format));
        bool known = false;
        for (const CMetaLookupItemRec& item : types)
            known = known || item.value == text.c_str();
        if (known)
            continue;
        CMetaLookupItemRec item;
        item.itemId = nextItemId++;
        item.listId = kListIdBase + TagImageType;
        item.key = std::string(text.begin(), text.end());
        item.value = CWideString(text.c_str());
        types.push_back(item);
    }
    return CatalogRequestDone;
}

int CStandardFieldCatalog::GetCategoryInfo(INT64, CatalogCategoryRecord&)
{
    return kNotFound;
}
