/*
 * Moves metadata fields between a tree of groups and an ordered list, and gives back the tags in
 * the list's order. Tree items and rows carry a pointer to an ItemDataStruct owned by records, and
 * a field that changes sides takes its record along. OnInitDialog builds the controls, lets
 * FillTree place the offered fields, and has PlaceNotedItems shift the chosen ones to the list;
 * the buttons and list events then work through AddTreeItemToList and RemoveListItem. Derived
 * dialogs replace steps such as MakeRecord, PlaceOfferedField and LoadList.
 */
#include "Products/Lumio/properties/GenericPropertyPickerDialog.h"

#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "PickerSupport.h"

#include <algorithm>


namespace
{
constexpr int kRootGroup = 0;
constexpr UINT kRowStates = LVIS_SELECTED | LVIS_FOCUSED;
} // namespace

// ---- ItemDataStruct ----------------------------------------------------------------------------------

bool ItemDataStruct::IsLess(const ItemDataStruct& other) const
{
    // A record without a field, as group nodes have, is neither less than nor equal to another.
    return field && other.field && field->GetOrder() < other.field->GetOrder();
}

bool ItemDataStruct::IsEqual(const ItemDataStruct& other) const
{
    return field && other.field && field->GetOrder() == other.field->GetOrder();
}

// ---- CPropertyPickerListCtrl ---------------------------------------------------------------------------

bool IsRowSelectionChange(const NMHDR* header)
{
    if (!header || header->code != LVN_ITEMCHANGED)
        return false;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    // A negative item is not a row. The XOR finds the bits that changed: going from selected and
    // focused (3) to focused (1) leaves 2, so it counts, while a change of the state image alone
    // does not.
    return change->iItem >= 0 && (change->uChanged & LVIF_STATE) &&
           ((change->uOldState ^ change->uNewState) & kRowStates) != 0;
}

LRESULT CPropertyPickerListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_KEYDOWN:
    {
        const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
        if (wParam == VK_DELETE && controller)
            controller->RemoveSelectedFromList();
        return result;
    }
    case WM_LBUTTONDBLCLK:
    {
        // The base call lets the click settle the selection first. With nothing selected,
        // GetNextItem gives -1, which RemoveListItem turns down.
        const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
        if (controller)
            controller->RemoveListItem(GetNextItem(-1, LVNI_SELECTED));
        return result;
    }
    default: return CListCtrl::WindowProc(message, wParam, lParam);
    }
}

BOOL CPropertyPickerListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == LVN_ITEMCHANGED)
    {
        if (IsRowSelectionChange(reinterpret_cast<const NMHDR*>(lParam)) && controller)
            controller->OnListSelectionChanged();
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CGenericPropertyPickerDialog ------------------------------------------------------------------

CGenericPropertyPickerDialog::CGenericPropertyPickerDialog(CDataManager* data, const GenericPropertyPickerOptions& how)
    : CGenericPropertyPickerDialog(IDD, data, how.parent, nullptr)
{
    chosen = how.chosen;
    defaults = how.defaults;
    showReset = how.showReset;
}

CGenericPropertyPickerDialog::CGenericPropertyPickerDialog(UINT templateId, CDataManager* data, CWnd* parent,
                                                           CListCtrl* ownList)
    : CDialog(templateId, parent), list(ownList), dataManager(data)
{
    // Without a list from a derived class the dialog makes and owns a plain one. A list passed in,
    // as by CCustomPropsPickerDlg, is a member of the derived dialog that is not constructed yet
    // at this point, so only its address may be kept.
    if (!list)
    {
        ownedList = std::make_unique<CPropertyPickerListCtrl>(this);
        list = ownedList.get();
    }
}

CGenericPropertyPickerDialog::~CGenericPropertyPickerDialog() = default;

void CGenericPropertyPickerDialog::SetTexts()
{
    SetWindowText(property_pickers::LoadText(kTitleText));
    SetDlgItemText(kTreeLabel, property_pickers::LoadText(kTreeLabelText));
    SetDlgItemText(kListLabel, property_pickers::LoadText(kListLabelText));
}

void CGenericPropertyPickerDialog::CreateList(const CRect& area)
{
    list->CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWW, u"",
                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER, area,
                   this, kList);
    CRect client;
    list->GetClientRect(&client);
    list->InsertColumn(0, ColumnTitle(), LVCFMT_LEFT, client.Width());
}

BOOL CGenericPropertyPickerDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTexts();
    if (!showReset)
        if (CWnd* reset = GetDlgItem(kResetButton))
            reset->ShowWindow(SW_HIDE);
    CRect area;
    if (CWnd* placeholder = GetDlgItem(kPlaceholder))
    {
        placeholder->GetWindowRect(&area);
        ScreenToClient(&area);
        placeholder->ShowWindow(SW_HIDE);
    }
    CreateList(area);
    handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    tree.SubclassWindow(::GetDlgItem(m_hWnd, kTree));
    tree.AttachController(this);
    if (handler)
    {
        // Chosen leaves move only after the whole tree is filled: AddTreeItemToList deletes
        // emptied groups, and FillTree could still be adding to such a node.
        noted.clear();
        FillTree(kRootGroup, nullptr);
        PlaceNotedItems();
        LoadList();
    }
    UpdateButtons();
    return TRUE;
}

bool CGenericPropertyPickerDialog::OffersTag(int tag) const
{
    return property_pickers::IsOfferedTag(tag, /*alsoSkip23=*/false);
}

ItemDataStruct* CGenericPropertyPickerDialog::MakeRecord(int group, MetadataField* field)
{
    // The records sit behind unique_ptr, so the pointers given to tree and list stay valid when
    // the vector grows.
    records.push_back(std::make_unique<ItemDataStruct>());
    records.back()->group = group;
    records.back()->field = field;
    return records.back().get();
}

CString CGenericPropertyPickerDialog::GroupName(int group) const
{
    const CMetadataHandler::TagGroup* groups = nullptr;
    int count = 0;
    if (!handler || !handler->GetGroups(&groups, &count) || group < 0 || group >= count)
        return CString();
    return CString(groups[group].name.GetText() ? groups[group].name.GetText() : u"");
}

CString CGenericPropertyPickerDialog::FieldName(const MetadataField* field) const
{
    const CWideString& name = field->GetDisplayName();
    return CString(name.GetText() ? name.GetText() : u"");
}

HTREEITEM CGenericPropertyPickerDialog::InsertLeaf(HTREEITEM groupNode, ItemDataStruct* record)
{
    return property_pickers::InsertSorted(tree, groupNode, FieldName(record->field), reinterpret_cast<LPARAM>(record), /*ticks=*/true);
}

void CGenericPropertyPickerDialog::PlaceOfferedField(ItemDataStruct* record, HTREEITEM groupNode)
{
    HTREEITEM leaf = InsertLeaf(groupNode, record);
    // Notes the leaf with its place in chosen: with chosen at 5, 9, 7, the field with tag 7 gets
    // position 2.
    const auto at = std::find(chosen.begin(), chosen.end(), record->field->GetTag());
    if (leaf && at != chosen.end())
        noted.emplace_back(leaf, int(at - chosen.begin()));
}

void CGenericPropertyPickerDialog::FillTree(int group, HTREEITEM parent)
{
    const CMetadataHandler::TagGroup* groups = nullptr;
    int count = 0;
    if (!handler->GetGroups(&groups, &count) || group < 0 || group >= count)
        return;
    const CMetadataHandler::TagGroup& g = groups[group];
    HTREEITEM node = parent;
    // Only the root and empty groups get no node here; the root's children then hang from the
    // parent passed in.
    if (group != kRootGroup && (!g.tags.empty() || !g.children.empty()))
    {
        // A null field marks the record of a group node; FindGroupNode and FindLeaf tell the two
        // kinds apart by it.
        node = property_pickers::InsertSorted(tree, parent, GroupName(group), reinterpret_cast<LPARAM>(MakeRecord(group, nullptr)),
                            /*ticks=*/false);
        for (int tag : g.tags)
        {
            if (!OffersTag(tag))
                continue;
            if (MetadataField* field = handler->GetTagField(tag))
                PlaceOfferedField(MakeRecord(group, field), node);
        }
    }
    for (int child : g.children)
        FillTree(child, node);
}

void CGenericPropertyPickerDialog::PlaceNotedItems()
{
    // Placing in ascending order keeps the sequence even with gaps: in an empty list, positions 0
    // and 2 become rows 0 and 1, because an index past the end appends.
    std::stable_sort(noted.begin(), noted.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [leaf, position] : noted)
        AddTreeItemToList(leaf, position);
    noted.clear();
}

ItemDataStruct* CGenericPropertyPickerDialog::RecordOf(HTREEITEM item) const
{
    return item ? reinterpret_cast<ItemDataStruct*>(tree.GetItemData(item)) : nullptr;
}

ItemDataStruct* CGenericPropertyPickerDialog::RowRecord(int row) const
{
    if (row < 0 || row >= list->GetItemCount())
        return nullptr;
    return reinterpret_cast<ItemDataStruct*>(list->GetItemData(row));
}

CString CGenericPropertyPickerDialog::RowTextOf(HTREEITEM leaf, const ItemDataStruct& record) const
{
    return property_pickers::GroupPath(tree, tree.GetParentItem(leaf)) + FieldName(record.field);
}

int CGenericPropertyPickerDialog::InsertRow(int index, const CString& text, ItemDataStruct* record, bool selected)
{
    LVITEMW row{};
    row.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    row.iItem = index < 0 || index > list->GetItemCount() ? list->GetItemCount() : index;
    row.pszText = const_cast<LPWSTR>(text.GetString());
    row.lParam = reinterpret_cast<LPARAM>(record);
    row.stateMask = LVIS_SELECTED;
    row.state = selected ? LVIS_SELECTED : 0;
    return list->InsertItem(&row);
}

void CGenericPropertyPickerDialog::AddTreeItemToList(HTREEITEM leaf, int index)
{
    ItemDataStruct* record = RecordOf(leaf);
    if (!record)
        return;
    // The row text comes from the leaf's ancestors, so it is read before the leaf is deleted; the
    // parent is fetched early for the same reason.
    InsertRow(index, RowTextOf(leaf, *record), record, /*selected=*/true);
    HTREEITEM parent = tree.GetParentItem(leaf);
    tree.DeleteItem(leaf);
    // Removes groups that have become empty, going upwards until one still has children. Their
    // records stay in records.
    while (parent && !tree.GetChildItem(parent))
    {
        HTREEITEM above = tree.GetParentItem(parent);
        tree.DeleteItem(parent);
        parent = above;
    }
    UpdateButtons();
}

HTREEITEM CGenericPropertyPickerDialog::FindGroupNode(int group) const
{
    if (group == kRootGroup)
        return nullptr;
    for (HTREEITEM item = tree.GetRootItem(); item; item = GetNextTreeItemPreorder(tree, item))
        if (const ItemDataStruct* record = RecordOf(item); record && !record->field && record->group == group)
            return item;
    return nullptr;
}

HTREEITEM CGenericPropertyPickerDialog::FindLeaf(int tag) const
{
    for (HTREEITEM item = tree.GetRootItem(); item; item = GetNextTreeItemPreorder(tree, item))
        if (const ItemDataStruct* record = RecordOf(item); record && record->field && record->field->GetTag() == tag)
            return item;
    return nullptr;
}

HTREEITEM CGenericPropertyPickerDialog::MakeGroupNode(int group)
{
    // Finds the group's node, or makes it again after AddTreeItemToList has removed it. Exif
    // groups other than kPictureGroup go under that group's node, which is made first if needed;
    // the recursion ends there because kPictureGroup does not ask for a parent.
    if (HTREEITEM node = FindGroupNode(group))
        return node;
    HTREEITEM parent = nullptr;
    if (CMetadataHandler::IsExifGroup(group) && group != kPictureGroup)
        parent = MakeGroupNode(kPictureGroup);
    return property_pickers::InsertSorted(tree, parent, GroupName(group), reinterpret_cast<LPARAM>(MakeRecord(group, nullptr)),
                        /*ticks=*/false);
}

BOOL CGenericPropertyPickerDialog::RemoveListItem(int row)
{
    ItemDataStruct* record = RowRecord(row);
    if (!record)
        return FALSE;
    // The record moves to a new leaf before the row goes, and is not freed; a record without a
    // field just loses its row.
    if (record->field)
        InsertLeaf(MakeGroupNode(record->group), record);
    list->DeleteItem(row);
    UpdateButtons();
    return TRUE;
}

std::vector<int> CGenericPropertyPickerDialog::SelectedRows() const
{
    std::vector<int> rows;
    for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list->GetNextItem(i, LVNI_SELECTED))
        rows.push_back(i);
    return rows;
}

bool CGenericPropertyPickerDialog::CanRemoveSelection() const
{
    return list->GetItemCount() > 0 && list->GetSelectedCount() > 0;
}

void CGenericPropertyPickerDialog::Add()
{
    const std::vector<int> selected = SelectedRows();
    // With row 2 as the only selected row and three ticked fields, the new rows are 3, 4 and 5;
    // with none or several selected they go to the end.
    const int start = selected.size() == 1 ? selected.front() + 1 : list->GetItemCount();
    std::vector<HTREEITEM> ticked;
    CollectCheckedItems(tree, ticked);
    // The old selection gives way only when something is added, leaving just the new rows
    // selected.
    if (!ticked.empty())
        for (int i = 0; i < list->GetItemCount(); ++i)
            list->SetItemState(i, 0, LVIS_SELECTED);
    for (std::size_t i = 0; i < ticked.size(); ++i)
        AddTreeItemToList(ticked[i], start + int(i));
    UpdateButtons();
}

void CGenericPropertyPickerDialog::Remove()
{
    if (list->GetItemCount() == 0 || !CanRemoveSelection())
        return;
    const std::vector<int> selected = SelectedRows();
    int removed = 0, last = -1;
    for (int row : selected)
    {
        // Rows move up as others go: for 1, 3 and 4 the calls are for 1, 2 and 2. A refused row is
        // not counted, as it still takes up its place.
        last = row - removed;
        if (RemoveListItem(last))
            ++removed;
    }
    const int count = list->GetItemCount();
    // The selection goes to the row that took the last one's place, or to the new last row; an
    // emptied list gives -1 and selects nothing.
    if (last >= count)
        last = count - 1;
    if (last >= 0)
        list->SetItemState(last, kRowStates, kRowStates);
    UpdateButtons();
}

void CGenericPropertyPickerDialog::MoveSelected(int step)
{
    const int row = list->GetNextItem(-1, LVNI_SELECTED);
    const int to = row + step;
    // Nothing selected gives row -1 and hence no record, so the move is refused like one beyond
    // either end.
    ItemDataStruct* record = RowRecord(row);
    if (!record || to < 0 || to >= list->GetItemCount())
        return;
    const CString text = list->GetItemText(row, 0);
    // Deleting first makes the target index right in both directions: when row 2 moves to 3, the
    // old row 3 shifts up to 2 and the insert lands behind it.
    list->DeleteItem(row);
    const int at = InsertRow(to, text, record, /*selected=*/true);
    list->SetItemState(at, LVIS_FOCUSED, LVIS_FOCUSED);
    list->EnsureVisible(at, FALSE);
    UpdateButtons();
}

void CGenericPropertyPickerDialog::Reset()
{
    // The count is taken once, so the loop ends even if a row refuses to go. The fields return to
    // the tree, where FindLeaf can find the defaults.
    for (int rows = list->GetItemCount(); rows > 0; --rows)
        RemoveListItem(0);
    if (!defaults)
        return;
    noted.clear();
    // Defaults without a leaf are skipped. The leaves are noted first and moved later, in the
    // order of the defaults.
    for (std::size_t i = 0; i < defaults->size(); ++i)
        if (HTREEITEM leaf = FindLeaf((*defaults)[i]))
            noted.emplace_back(leaf, int(i));
    PlaceNotedItems();
    UpdateButtons();
}

void CGenericPropertyPickerDialog::UpdateButtons()
{
    if (!m_hWnd || !list->GetSafeHwnd())
        return;
    const int count = list->GetItemCount();
    const UINT selectedCount = list->GetSelectedCount();
    // Up and Down need a single selected row: of four rows, row 0 allows only Down, row 3 only Up,
    // and two selected rows neither.
    const int selected = list->GetNextItem(-1, LVNI_SELECTED);
    std::vector<HTREEITEM> ticked;
    CollectCheckedItems(tree, ticked);
    ::EnableWindow(::GetDlgItem(m_hWnd, kRemoveButton), CanRemoveSelection());
    ::EnableWindow(::GetDlgItem(m_hWnd, kUpButton), selectedCount == 1 && selected > 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, kDownButton), selectedCount == 1 && selected < count - 1);
    ::EnableWindow(::GetDlgItem(m_hWnd, kAddButton), !ticked.empty());
}

void CGenericPropertyPickerDialog::OnOK()
{
    // Collected while the rows still exist, since their order is the result; rows without a field
    // add nothing.
    chosen.clear();
    for (int i = 0; i < list->GetItemCount(); ++i)
        if (const ItemDataStruct* record = RowRecord(i); record && record->field)
            chosen.push_back(record->field->GetTag());
    CDialog::OnOK();
}

void CGenericPropertyPickerDialog::FreeRecords() { records.clear(); }

LRESULT CGenericPropertyPickerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        // Clicks on the five buttons end here with 0; other notifications and ids go on to
        // CDialog.
        if (HIWORD(wParam) == BN_CLICKED)
            switch (LOWORD(wParam))
            {
            case kAddButton: Add(); return 0;
            case kRemoveButton: Remove(); return 0;
            case kResetButton: Reset(); return 0;
            case kUpButton: MoveUp(); return 0;
            case kDownButton: MoveDown(); return 0;
            default: break;
            }
        break;
    case WM_NCDESTROY:
    {
        // The nodes and rows are gone with their windows; their records go now.
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        FreeRecords();
        return result;
    }
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
