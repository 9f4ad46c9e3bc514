/*
 * Runs a dialog with an assigned and an available list for one multi-value field of the import
 * objects, and writes the outcome back to them. FillLists parses each object's formatted text into
 * item ids, counts the holders of each id and splits the lookup items between the two lists. OnOK
 * reads the ids back from the rows of the assigned list, BuildValue turns them into one metadata
 * value, and that value replaces the field on the objects. The item id kept in a row's lParam
 * links the two halves.
 */
#include "Products/Lumio/acquire/OfflineKeywordPicker.h"
#include "Products/Lumio/acquire/ImportFileMetadata.h"

#include "Common/foundation/CWideString.h"
#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/windows/ListView.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Browser.h"

#include <algorithm>

namespace
{
CDataManager* CatalogOf(IBrowser* host) { return host ? host->GetDatabase() : nullptr; }

void Insert(HWND list, int at, const std::u16string& text, INT64 id, int image)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    item.iItem = at;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    item.lParam = static_cast<LPARAM>(id);
    item.iImage = image;
    ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

// Returns -1 for an id the lookup list does not hold; both callers then leave that item out.
int IndexOfId(const CMultiValueOwner& owner, INT64 id)
{
    for (int i = 0; i < owner.GetCount(); ++i)
        if (owner.GetValueId(i) == id)
            return i;
    return -1;
}
} // namespace

COfflineKeywordPickerDialog::COfflineKeywordPickerDialog(OfflineKeywordPickerOptions options)
    : CMultiValuePickerDialog({.host = options.host,
                               .group = options.group,
                               .tag = options.field,
                               .parent = options.parent,
                               .owner = options.owner,
                               // The picker edits the import's objects: the
                               // base's layout with the partial marks.
                               .allowMasterEdit = true,
                               .title = LoadAppString(IDS_TITLE),
                               .dataManager = CatalogOf(options.host)}),
      objects(std::move(options.objects)), field(options.field), owner(options.owner), host(options.host)
{
}

void COfflineKeywordPickerDialog::FillLists()
{
    if (!owner)
        return;
    CDataManager* catalog = CatalogOf(host);
    owner->Reload(catalog);
    // Each object's names in the lookup list (new ones added), counted.
    std::vector<AssignedMultiValue> records;
    for (CImportFileMetadata* object : objects)
    {
        const int at = object->FindField(field);
        if (at < 0)
            continue;
        CWideString text;
        // Formatting works on a copy, so the value held by the object is not touched.
        MetadataValue value(*object->GetValues()[static_cast<size_t>(at)]);
        if (!value.Format(text) || text.GetLength() == 0)
            continue;
        std::vector<AssignedMultiValue> own;
        owner->ParseText(std::u16string(text.GetText()), nullptr, own, catalog, u",;");
        for (const AssignedMultiValue& one : own)
        {
            // With the texts "a,b", "b" and "b;c" on three objects this ends with one holder for
            // a, three for b and one for c.
            auto found = std::find_if(records.begin(), records.end(),
                                      [&](const AssignedMultiValue& r) { return r.valueId == one.valueId; });
            if (found == records.end())
                records.push_back({one.valueId, 1, 0});
            else
                ++found->holders;
        }
    }
    // Read a second time because the parsing may have added items, and IndexOfId below has to find
    // their ids too.
    owner->Reload(catalog);
    HWND assigned = ::GetDlgItem(GetSafeHwnd(), kAssigned);
    HWND available = ::GetDlgItem(GetSafeHwnd(), kAvailable);
    int row = 0;
    for (AssignedMultiValue& record : records)
    {
        // Objects without the field count in the total as well: with three objects, three holders
        // give 0 and two holders give 1, the partial mark.
        record.partial = record.holders != static_cast<int>(objects.size()) ? 1 : 0;
        const int index = IndexOfId(*owner, record.valueId);
        if (index >= 0)
            Insert(assigned, row++, owner->GetValueText(index), record.valueId,
                   record.partial ? kImagePartial : kImageAll);
    }
    row = 0;
    // The rest of the lookup list, the items no object holds, goes to the available side.
    for (int i = 0; i < owner->GetCount(); ++i)
        if (std::none_of(records.begin(), records.end(),
                         [&](const AssignedMultiValue& r) { return r.valueId == owner->GetValueId(i); }))
            Insert(available, row++, owner->GetValueText(i), owner->GetValueId(i), kImageAll);
}

bool COfflineKeywordPickerDialog::BuildValue(CMultiValueOwner& owner, int field, const std::vector<INT64>& assigned,
                                             IBrowser* host, MetadataValue& out)
{
    CDataManager* catalog = CatalogOf(host);
    CMetadataHandler* handler = catalog ? catalog->GetMetadataHandler() : nullptr;
    // Without a host, a database or a handler there is no descriptor; the method then returns
    // false and leaves out untouched.
    const MetadataField* descriptor = handler ? handler->GetTagField(METADATA_TAG(field)) : nullptr;
    if (!descriptor)
        return false;
    // Only items the lookup list still holds: an id gone from it would be an empty keyword.
    std::vector<AssignedMultiValue> known;
    for (INT64 id : assigned)
        if (IndexOfId(owner, id) >= 0)
            known.push_back({id, 0, 0});
    MetadataItemList items;
    items.items = owner.BuildRecordsFor(known);
    return out.SetList(descriptor, items);
}

void COfflineKeywordPickerDialog::OnOK()
{
    std::vector<INT64> assigned;
    HWND list = ::GetDlgItem(GetSafeHwnd(), kAssigned);
    const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // The rows are read before CDialog::OnOK ends the dialog, while the list control still exists
    // to answer.
    for (int i = 0; i < count; ++i)
    {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        assigned.push_back(static_cast<INT64>(item.lParam));
    }
    CDialog::OnOK();
    if (!owner)
        return;
    MetadataValue value;
    if (!BuildValue(*owner, field, assigned, host, value))
        return;
    // The same value goes to every object, so an item marked partial that stays in the assigned
    // list ends up on all of them. An empty assigned list takes the field away instead of storing
    // an empty one.
    for (CImportFileMetadata* object : objects)
    {
        if (assigned.empty())
            object->RemoveField(field);
        else
            object->SetValue(value);
    }
}
