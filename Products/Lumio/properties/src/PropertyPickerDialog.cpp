/*
 * Edits the set and display order of a file list's columns and writes the result back to
 * CFileListOptions. Each offered field goes through PlaceOfferedField, which stages it if it is
 * already a column and otherwise hangs it in the tree. LoadList then turns the staged records into
 * rows, so it has to run after the fields are placed. The options are only read until OnOK, which
 * rebuilds columns, order and widths from the rows. The anchor field always becomes column 0
 * there, though its row may stand anywhere.
 */
#include "Products/Lumio/properties/PropertyPickerDialog.h"

#include "Common/metadata/ColumnInfo.h"
#include "Common/metadata/MetadataField.h"
#include "Platform/windows/ListView.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "PickerSupport.h"

#include <algorithm>


namespace
{
constexpr int kNotSorted = -1;

// A column is identified by group and tag together; a match on the tag alone is not enough.
bool SameColumn(const ColumnInfo& column, int group, int tag)
{
    int32_t g = 0, t = 0;
    column.GetGroup(g);
    column.GetTag(t);
    return g == group && t == tag;
}
} // namespace

CPropertyPickerDialog::CPropertyPickerDialog(CDataManager* data, LockedRefCountPtr<CFileListOptions> group,
                                             CWnd* parent)
    : CGenericPropertyPickerDialog(IDD, data, parent, nullptr), options(std::move(group))
{
    showReset = TRUE;
}

CPropertyPickerDialog::~CPropertyPickerDialog() = default;

bool CPropertyPickerDialog::IsAnchor(const ItemDataStruct* record)
{
    return record && record->field && record->group == kAnchorGroup && record->field->GetTag() == kAnchorTag;
}

bool CPropertyPickerDialog::OffersTag(int tag) const
{
    return property_pickers::IsOfferedTag(tag, /*alsoSkip23=*/true);
}

CString CPropertyPickerDialog::ColumnTitle() const { return property_pickers::LoadText(kColumnTitleText); }

// Works on a copy of the columns, so the lock is held only for the CopyColumns statement. Without
// options no field counts as current, and every offered field goes to the tree.
bool CPropertyPickerDialog::IsCurrentColumn(int group, int tag) const
{
    if (options.IsNull())
        return false;
    ColumnInfoTable columns;
    options.Lock()->CopyColumns(columns);
    for (int i = 0; i < columns.GetCount(); ++i)
        if (SameColumn(*columns.GetAt(i), group, tag))
            return true;
    return false;
}

void CPropertyPickerDialog::PlaceOfferedField(ItemDataStruct* record, HTREEITEM groupNode)
{
    if (IsCurrentColumn(record->group, record->field->GetTag()))
    {
        // The row stands outside the tree, so its text carries the group path that the node's
        // position would otherwise show.
        record->text = property_pickers::GroupPath(tree, groupNode) + FieldName(record->field);
        staging.push_back(record);
        return;
    }
    InsertLeaf(groupNode, record);
}

// Matches staged records to columns, then inserts them in display order. With sort values 2, 0, 1
// the first row is column 2, followed by columns 0 and 1.
void CPropertyPickerDialog::LoadList()
{
    if (options.IsNull())
        return;
    ColumnInfoTable columns;
    std::vector<int32_t> order;
    {
        auto held = options.Lock();
        held->CopyColumns(columns);
        // The sort values are the columns' display order.
        if (const int32_t* values = held->GetSortValues())
            order.assign(values, values + columns.GetCount());
    }
    // Indexed by column; an entry stays null when no staged record matches, and such a column gets
    // no row.
    std::vector<ItemDataStruct*> byColumn(std::size_t(columns.GetCount()), nullptr);
    for (int i = 0; i < columns.GetCount(); ++i)
        for (ItemDataStruct* record : staging)
            if (SameColumn(*columns.GetAt(i), record->group, record->field->GetTag()))
            {
                byColumn[std::size_t(i)] = record;
                break;
            }
    // Without sort values the columns appear in their stored order.
    if (order.empty())
        for (int i = 0; i < columns.GetCount(); ++i)
            order.push_back(i);
    // Guards against an index that occurs twice in the sort values, which would give one record
    // two rows.
    std::vector<bool> shown(byColumn.size(), false);
    for (int32_t index : order)
        if (index >= 0 && std::size_t(index) < byColumn.size() && byColumn[std::size_t(index)] &&
            !shown[std::size_t(index)])
        {
            shown[std::size_t(index)] = true;
            InsertRow(-1, byColumn[std::size_t(index)]->text, byColumn[std::size_t(index)], /*selected=*/false);
        }
    staging.clear();
}

BOOL CPropertyPickerDialog::RemoveListItem(int row)
{
    if (IsAnchor(RowRecord(row)))
        return FALSE;
    return CGenericPropertyPickerDialog::RemoveListItem(row);
}

// One anchor row in the selection blocks removal of the whole selection, and a list with a single
// row gives up nothing.
bool CPropertyPickerDialog::CanRemoveSelection() const
{
    if (list->GetItemCount() < 2 || list->GetSelectedCount() == 0)
        return false;
    for (int row : SelectedRows())
        if (IsAnchor(RowRecord(row)))
            return false;
    return true;
}

// Brings the list back to the fields flagged kColumnUsage, sorted by IsLess. It changes only the
// dialog; the options stay as they are until OnOK.
void CPropertyPickerDialog::Reset()
{
    // Leaves are collected before the first is moved, so the preorder walk does not run over a
    // tree that is changing.
    std::vector<HTREEITEM> leaves;
    for (HTREEITEM item = tree.GetRootItem(); item; item = GetNextTreeItemPreorder(tree, item))
        if (const ItemDataStruct* record = RecordOf(item);
            record && record->field && (record->field->GetUsageFlags() & kColumnUsage))
            leaves.push_back(item);
    for (HTREEITEM leaf : leaves)
        AddTreeItemToList(leaf, -1);
    // Goes from the bottom up so that a removal does not shift rows still to be visited.
    // RemoveListItem refuses the anchor, which therefore stays even without the usage flag.
    for (int row = list->GetItemCount() - 1; row >= 0; --row)
        if (const ItemDataStruct* record = RowRecord(row);
            record && record->field && !(record->field->GetUsageFlags() & kColumnUsage))
            RemoveListItem(row);
    std::vector<ItemDataStruct*> kept;
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (ItemDataStruct* record = RowRecord(row))
        {
            // The text is saved in the record because DeleteAllItems discards the rows and
            // InsertRow needs it again.
            record->text = list->GetItemText(row, 0);
            kept.push_back(record);
        }
    list->DeleteAllItems();
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ItemDataStruct* a, const ItemDataStruct* b) { return a->IsLess(*b); });
    for (ItemDataStruct* record : kept)
        InsertRow(-1, record->text, record, /*selected=*/false);
    UpdateButtons();
}

// With no rows or no options nothing is written, but the dialog still closes with OK.
void CPropertyPickerDialog::OnOK()
{
    const int n = list->GetItemCount();
    // k is the anchor's row; without an anchor, row 0 takes its place as column 0.
    int k = 0;
    for (int row = 0; row < n; ++row)
        if (IsAnchor(RowRecord(row)))
        {
            k = row;
            break;
        }
    if (n > 0 && !options.IsNull())
    {
        std::vector<int32_t> order(std::size_t(n), 0), widths(std::size_t(n), kNewColumnWidth);
        ColumnInfoTable old;
        std::vector<int32_t> oldWidths;
        {
            auto held = options.Lock();
            held->CopyColumns(old);
            for (int i = 0; i < old.GetCount(); ++i)
                oldWidths.push_back(held->GetColumnWidth(i));
        }
        // A field that was already a column keeps its width; a new one gets kNewColumnWidth. The
        // cast gives both returns the same type, as the lambda's deduced return type requires.
        auto widthOf = [&](int group, int tag) {
            for (int i = 0; i < old.GetCount(); ++i)
                if (SameColumn(*old.GetAt(i), group, tag))
                    return oldWidths[std::size_t(i)];
            return int32_t(kNewColumnWidth);
        };
        ColumnInfoTable fresh;
        const ItemDataStruct* first = RowRecord(k);
        fresh.Add(new ColumnInfo(first->group, first->field->GetTag(), kNotSorted));
        // Column 0 inherits the width of the old column 0, whichever field that was.
        widths[0] = oldWidths.empty() ? kNewColumnWidth : oldWidths[0];
        order[std::size_t(k)] = 0;
        for (int j = 0; j < n; ++j)
        {
            if (j == k)
                continue;
            const ItemDataStruct* record = RowRecord(j);
            fresh.Add(new ColumnInfo(record->group, record->field->GetTag(), kNotSorted));
            // Row j becomes column t: rows above the anchor move up by one, rows below keep their
            // number. With four rows and k = 2 the order is 1, 2, 0, 3. The order is indexed by
            // row, the widths by column.
            const int t = j < k ? j + 1 : j;
            order[std::size_t(j)] = t;
            widths[std::size_t(t)] = widthOf(record->group, record->field->GetTag());
        }
        // Columns, order and widths are written under one lock, columns first because the other
        // two refer to the new indexes.
        auto held = options.Lock();
        held->SetColumns(fresh);
        held->SetSortValues(order.data());
        for (int j = 0; j < n; ++j)
            held->SetColumnWidth(j, widths[std::size_t(j)]);
    }
    CDialog::OnOK();
}
