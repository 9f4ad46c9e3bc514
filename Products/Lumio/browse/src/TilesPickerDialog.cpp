/*
 * Lets the user choose metadata fields for one of three lists by moving them between a check tree
 * and an ordered list, with a line count per field in two of them. A field is a TilesData owned by
 * made; tree items and rows hold plain pointers to it, so a move hands over the same object.
 * OnInitDialog reads the stored lines, builds the tree while staging the fields already chosen,
 * then fills the list from staging. Only OnOK writes to the options. The pickers at the end open
 * this dialog and forward other requests to the pickers installed before.
 */
#include "Products/Lumio/browse/TilesPickerDialog.h"
#include "Products/Lumio/browse/TilesPickers.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/metadata/ColumnInfo.h"
#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "ProgramText.h"

#include <algorithm>
#include <mutex>

using browse_text::LoadText;

namespace
{
// Titles of the three lists, the labels over the tree and the lines, and the
// column titles.
constexpr UINT kListTitles[] = {1485, 1486, 150};
constexpr UINT kTreeLabelText = 1384;
constexpr UINT kLinesLabelText = 1385;
constexpr UINT kFieldColumnTitle = 252;
constexpr UINT kCountColumnTitle = 253;
// Usage bits of each list's default fields.
constexpr DWORD kListUsage[] = {0x10, 0x08, 0x20};
// Fields the picker never offers; field 28 only with feature 3 (editing).
constexpr int kNeverOffered[] = {16, 23, 25, 29, 30, 32, 33, 34, 35, 36, 37, 38};
constexpr int kEditingOnlyTag = 28;
constexpr int kEditingFeature = 3;
// Groups created again under the picture group: its sub-groups.
constexpr int kPictureGroup = 4;
constexpr int kRootGroup = 0;
constexpr int kListCount = 3;

bool IsPictureSubgroup(int group)
{
    return CMetadataHandler::IsExifGroup(group) && group != kPictureGroup;
}

CString FieldName(const MetadataField* field)
{
    const CWideString& name = field->GetDisplayName();
    return CString(name.GetText() ? name.GetText() : u"");
}

CString CountText(int count)
{
    CString text;
    text.Format(u"%d", count);
    return text;
}
} // namespace

// ---- TilesData ------------------------------------------------------------------------------------

bool TilesData::IsLess(const TilesData& other) const
{
    // Entries without a field, which stand for groups, are neither less than nor equal to
    // anything.
    return field && other.field && field->GetOrder() < other.field->GetOrder();
}

bool TilesData::IsEqual(const TilesData& other) const
{
    return field && other.field && field->GetOrder() == other.field->GetOrder();
}

// ---- the lines' count editor --------------------------------------------------------------------

// Keeps to the cell it was given; Enter and Escape end the editing, as does
// the loss of the focus.
class CTilesPropertyListCtrl::CCountEdit : public CListViewEdit
{
public:
    explicit CCountEdit(CTilesPropertyListCtrl& owner) : owner(owner) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        // Without this the dialog would take Enter and Escape for its own default and cancel
        // buttons, and the editor would not see them.
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_ESCAPE)
            {
                // Enter keeps the typed count and Escape drops it. The call destroys the editor's
                // window, so the message must not go on to the base class.
                owner.EndCountEdit(wParam == VK_RETURN);
                return 0;
            }
            break;
        case WM_CHAR:
            // The same key also produces a character message, which is swallowed so that the edit
            // control does not act on it.
            if (wParam == VK_RETURN || wParam == VK_ESCAPE)
                return 0;
            break;
        case WM_KILLFOCUS:
        {
            // The base class handles the message first, because EndCountEdit destroys this window.
            // When EndCountEdit itself moved the focus, the edit is already marked as ended and
            // the second call returns at once.
            const LRESULT result = CListViewEdit::WindowProc(message, wParam, lParam);
            owner.EndCountEdit(TRUE);
            return result;
        }
        default: break;
        }
        return CListViewEdit::WindowProc(message, wParam, lParam);
    }

private:
    CTilesPropertyListCtrl& owner;
};

CTilesPropertyListCtrl::CTilesPropertyListCtrl() = default;

CTilesPropertyListCtrl::~CTilesPropertyListCtrl() = default;

HWND CTilesPropertyListCtrl::GetCountEditor() const
{
    return editor ? editor->GetSafeHwnd() : nullptr;
}

// Null for a row out of range, which lets callers pass an index that may have become stale. The
// line belongs to the dialog, not to the row.
TilesData* CTilesPropertyListCtrl::GetLine(int row) const
{
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<TilesData*>(GetItemData(row));
}

BOOL CTilesPropertyListCtrl::EditCount(int row)
{
    if (!countColumn || !GetLine(row))
        return FALSE;
    // One edit runs at a time; the open one is kept before the editor moves to another row.
    if (editedColumn != kNoColumn)
        EndCountEdit(TRUE);
    CRect cell;
    if (!GetSubItemRect(row, kCountColumn, LVIR_BOUNDS, cell))
        return FALSE;
    retired.reset();
    editedRow = row;
    editedColumn = kCountColumn;
    editor = std::make_unique<CCountEdit>(*this);
    // One pixel in from the cell's top and left (the editor adds 1 and 2 to
    // its target's left and top, and 2 to its height).
    editor->SetRect(RECT{cell.left, cell.top - 1, cell.right - 1, cell.bottom - 4});
    // A failed creation puts the edit state back to none, so that later clicks and EndCountEdit do
    // not take a row for being edited.
    if (!editor->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL, cell, this, 0))
    {
        editor.reset();
        editedRow = -1;
        editedColumn = kNoColumn;
        return FALSE;
    }
    editor->SetWindowPos(nullptr, cell.left, cell.top, cell.Width(), cell.Height(), SWP_NOZORDER);
    // EndCountEdit accepts exactly one character, so longer input is stopped here.
    editor->SetLimitText(1);
    editor->SetWindowText(GetItemText(row, kCountColumn));
    // With the old count selected, the first digit typed replaces it despite the limit of one.
    editor->SetSel(0, -1);
    editor->SetFocus();
    return TRUE;
}

void CTilesPropertyListCtrl::EndCountEdit(BOOL commit)
{
    // Stops the nested call: moving the focus or destroying the window below can send WM_KILLFOCUS
    // to the editor, which calls back into this method.
    if (editedColumn == kNoColumn || !editor)
        return;
    const int row = editedRow;
    CString typed;
    editor->GetWindowText(typed);
    editedRow = -1;
    editedColumn = kNoColumn;
    // The editor may lose the focus while it goes; the edit has ended by
    // then. Its object outlives the window until the next edit, since this
    // may run inside the editor's own messages.
    retired = std::move(editor);
    // The list takes the focus only if the editor still has it. After a click on another control
    // the focus stays there.
    if (::GetFocus() == retired->GetSafeHwnd())
        SetFocus();
    retired->DestroyWindow();
    // The row is looked up only now; if it no longer exists, the typed count is dropped.
    TilesData* line = GetLine(row);
    if (!commit || !line || typed.GetLength() != 1)
        return;
    // The character 3 has code 51 and 0 has 48, which gives 3. A value outside the allowed range
    // leaves the old count in place.
    const int value = typed[0] - u'0';
    if (value < kLeastCount || value > kMostCount)
        return;
    line->lineCount = value;
    SetItemText(row, kCountColumn, CountText(value));
}

LRESULT CTilesPropertyListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONUP && countColumn)
    {
        LVHITTESTINFO hit{};
        hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The hit test uses the point as it was before the base class handles the click, and the
        // editor opens only after that handling, so the list cannot take the focus back from it.
        SubItemHitTest(&hit);
        const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
        if (hit.iItem >= 0 && hit.iSubItem == kCountColumn &&
            !(editedRow == hit.iItem && editedColumn == kCountColumn))
            EditCount(hit.iItem);
        return result;
    }
    // The edit ends while its child window still exists, and without storing anything.
    if (message == WM_DESTROY)
        EndCountEdit(FALSE);
    return CListCtrl::WindowProc(message, wParam, lParam);
}

// ---- the dialog ---------------------------------------------------------------------------------

CTilesPickerDialog::CTilesPickerDialog(CDataManager* dataManager, LockedRefCountPtr<CFileListOptions> options,
                                       CWnd* parent, int listNumber)
    : CDialog(kTemplate, parent), dataManager(dataManager), options(std::move(options)),
      listNumber(std::clamp(listNumber, 0, kListCount - 1)), countColumn(this->listNumber != kInfoTips)
{
    // The number was clamped to 0 to 2, since it indexes kListTitles and kListUsage: 7 becomes 2,
    // and -1 becomes 0. The info tips list has no counts, so its rows get neither the second
    // column nor an editor.
    lines.SetCountColumn(countColumn);
}

CTilesPickerDialog::~CTilesPickerDialog() = default;

DWORD CTilesPickerDialog::UsageBit() const
{
    return kListUsage[listNumber];
}

// The object lives until WM_NCDESTROY, even when its row or tree item goes earlier. Each one has
// its own allocation, so the plain pointers stay valid while made grows.
TilesData* CTilesPickerDialog::MakeData(int group, MetadataField* field)
{
    made.push_back(std::make_unique<TilesData>());
    TilesData* data = made.back().get();
    data->group = group;
    data->field = field;
    return data;
}

TilesData* CTilesPickerDialog::DataOf(HTREEITEM item)
{
    return item ? reinterpret_cast<TilesData*>(tree.GetItemData(item)) : nullptr;
}

BOOL CTilesPickerDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    ModifyStyleEx(WS_EX_CONTEXTHELP, 0);
    SetWindowText(LoadText(kListTitles[listNumber]));
    SetDlgItemText(kTreeLabel, LoadText(kTreeLabelText));
    SetDlgItemText(kLinesLabel, LoadText(kLinesLabelText));

    CRect area;
    if (CWnd* placeholder = GetDlgItem(kPlaceholder))
    {
        // The hidden placeholder only lends its area to the list; GetWindowRect gives screen
        // coordinates, while the child needs client ones.
        placeholder->GetWindowRect(&area);
        ScreenToClient(&area);
        placeholder->ShowWindow(SW_HIDE);
    }
    lines.CreateEx(WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT, WC_LISTVIEWW, u"",
                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS, area, this,
                   kLines);
    lines.SetExtendedStyle(lines.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CRect client;
    lines.GetClientRect(&client);
    lines.InsertColumn(CTilesPropertyListCtrl::kFieldColumn, LoadText(kFieldColumnTitle), LVCFMT_LEFT,
                       countColumn ? client.Width() - kCountColumnWidth : client.Width());
    if (countColumn)
        lines.InsertColumn(CTilesPropertyListCtrl::kCountColumn, LoadText(kCountColumnTitle), LVCFMT_LEFT,
                           kCountColumnWidth);

    // The tree has to be attached to its window before the controller is set and before BuildTree
    // inserts items.
    tree.SubclassWindow(::GetDlgItem(m_hWnd, kTree));
    handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    tree.AttachController(this);
    if (handler)
    {
        // The order matters: BuildTree needs the stored lines to decide between tree and staging,
        // and FillLines needs the staged fields. Without a handler the dialog opens with both
        // sides empty.
        ReadStoredLines();
        BuildTree(kRootGroup, nullptr);
        FillLines();
    }
    UpdateButtons();
    return TRUE;
}

void CTilesPickerDialog::ReadStoredLines()
{
    stored.RemoveAll();
    // Without options nothing counts as chosen, so the offered fields all land in the tree.
    if (options.IsNull())
        return;
    auto held = options.Lock();
    switch (listNumber)
    {
    case kThumbnails: held->GetThumbsLines(stored); break;
    case kTiles: held->GetTilesLines(stored); break;
    default: held->GetInfoTipsLines(stored); break;
    }
}

// Both tag and group have to match, so a tag listed under two groups is treated as two separate
// fields.
bool CTilesPickerDialog::HoldsStoredLine(int group, int tag) const
{
    for (int i = 0; i < stored.GetCount(); ++i)
        if (const CTilesInfo* line = stored.GetAt(i))
        {
            int32_t storedTag = 0, storedGroup = 0;
            line->GetTag(storedTag);
            line->GetGroup(storedGroup);
            if (storedTag == tag && storedGroup == group)
                return true;
        }
    return false;
}

HTREEITEM CTilesPickerDialog::InsertTreeItem(HTREEITEM parent, TilesData* data, bool pickable)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // A field shows its bare name here even if its text holds the full path used in the list;
    // groups have no field and show their text. The tree copies the string, so the local one may
    // go.
    const CString text = data->field ? FieldName(data->field) : data->text;
    insert.item.pszText = const_cast<LPWSTR>(text.GetString());
    insert.item.lParam = reinterpret_cast<LPARAM>(data);
    insert.item.iImage = insert.item.iSelectedImage = -1;
    HTREEITEM item = tree.InsertItem(&insert);
    // Only pickable items get a check state; groups are inserted without one.
    if (item && pickable)
        tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(CMultiplePropertyPickerDialogTree::kUnticked), TVIS_STATEIMAGEMASK);
    return item;
}

// The names are gathered from the item upwards and joined in reverse: item B below A gives "A: B:
// ". A null item gives an empty string.
CString CTilesPickerDialog::AncestorPath(HTREEITEM groupItem)
{
    std::vector<CString> names;
    for (HTREEITEM at = groupItem; at; at = tree.GetParentItem(at))
        names.push_back(tree.GetItemText(at));
    CString path;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
    {
        path += *name;
        path += u": ";
    }
    return path;
}

// The root group has no item of its own, so its fields and sub-groups stand at the top level.
// Other groups are skipped, with no item, when they have neither tags nor children. Sub-groups
// follow after the group's own fields.
void CTilesPickerDialog::BuildTree(int group, HTREEITEM parent)
{
    const CMetadataHandler::TagGroup* groups = nullptr;
    int groupCount = 0;
    if (!handler->GetGroups(&groups, &groupCount) || group < 0 || group >= groupCount)
        return;
    const CMetadataHandler::TagGroup& g = groups[group];
    HTREEITEM groupItem = parent;
    if (group != kRootGroup)
    {
        if (g.tags.empty() && g.children.empty())
            return;
        TilesData* data = MakeData(group, nullptr);
        data->text = CString(g.name.GetText() ? g.name.GetText() : u"");
        groupItem = InsertTreeItem(parent, data, /*pickable=*/false);
    }
    for (int tag : g.tags)
    {
        if (std::find(std::begin(kNeverOffered), std::end(kNeverOffered), tag) != std::end(kNeverOffered))
            continue;
        if (tag == kEditingOnlyTag && !IsFeatureAvailable(kEditingFeature))
            continue;
        MetadataField* field = handler->GetTagField(tag);
        if (!field)
            continue;
        TilesData* data = MakeData(group, field);
        // A field is either staged for the list or put in the tree, not both. Its path text is
        // built now because the group's item is at hand.
        if (HoldsStoredLine(group, tag))
        {
            data->text = AncestorPath(groupItem);
            data->text += FieldName(field);
            staging.push_back(data);
        }
        else
        {
            InsertTreeItem(groupItem, data, /*pickable=*/true);
        }
    }
    for (int child : g.children)
        BuildTree(child, groupItem);
}

void CTilesPickerDialog::FillLines()
{
    // Each stored line moves its staged line to its own place.
    for (int i = 0; i < stored.GetCount(); ++i)
    {
        const CTilesInfo* line = stored.GetAt(i);
        if (!line)
            continue;
        int32_t tag = 0, group = 0;
        line->GetTag(tag);
        line->GetGroup(group);
        auto found = std::find_if(staging.begin(), staging.end(),
                                  [&](const TilesData* d) { return d->field->GetTag() == tag && d->group == group; });
        if (found == staging.end())
            continue;
        TilesData* data = *found;
        data->lineCount = line->GetCount();
        staging.erase(found);
        // With staging A, B, C and stored C, B, A, the first step gives C, A, B and the second C,
        // B, A. The limit covers stored lines that matched nothing: they still advance i, which
        // can then lie past the end.
        staging.insert(staging.begin() + std::min<std::ptrdiff_t>(i, std::ptrdiff_t(staging.size())), data);
    }
    for (TilesData* data : staging)
        InsertLine(lines.GetItemCount(), data, /*select=*/false);
}

int CTilesPickerDialog::InsertLine(int at, TilesData* data, bool select)
{
    // A position out of range is moved to the nearest end, so callers may pass one past the last
    // row or a place that no longer exists.
    at = std::clamp(at, 0, lines.GetItemCount());
    const int row = lines.InsertItem(at, data->text.GetString());
    if (row < 0)
        return row;
    lines.SetItemData(row, reinterpret_cast<DWORD_PTR>(data));
    if (countColumn)
        lines.SetItemText(row, CTilesPropertyListCtrl::kCountColumn, CountText(data->lineCount));
    if (select)
        lines.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    return row;
}

// Group items are told from fields by their null field. MakeGroupItem relies on this to avoid a
// second item for the same group.
HTREEITEM CTilesPickerDialog::FindGroupItem(int group)
{
    for (HTREEITEM item = tree.GetRootItem(); item; item = GetNextTreeItemPreorder(tree, item))
        if (TilesData* data = DataOf(item); data && !data->field && data->group == group)
            return item;
    return nullptr;
}

HTREEITEM CTilesPickerDialog::FindFieldItem(int tag)
{
    for (HTREEITEM item = tree.GetRootItem(); item; item = GetNextTreeItemPreorder(tree, item))
        if (TilesData* data = DataOf(item); data && data->field && data->field->GetTag() == tag)
            return item;
    return nullptr;
}

void CTilesPickerDialog::AddTreeItem(HTREEITEM item, int at)
{
    TilesData* data = DataOf(item);
    if (!data)
        return;
    if (!data->field)
    {
        // A group's fields, each at the group's own insertion point.
        std::vector<HTREEITEM> fields;
        // The fields are collected first, because adding one deletes its item and may delete the
        // group itself. Sub-groups are left out. As each goes to the same row, X, Y, Z added at
        // row 2 end up as Z, Y, X.
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
            if (TilesData* d = DataOf(child); d && d->field)
                fields.push_back(child);
        for (HTREEITEM field : fields)
            AddTreeItem(field, at);
        return;
    }
    HTREEITEM parent = tree.GetParentItem(item);
    // The path has to be read before the deletions below, while the item still hangs under its
    // groups.
    data->text = AncestorPath(parent);
    data->text += FieldName(data->field);
    InsertLine(at, data, /*select=*/true);
    tree.DeleteItem(item);
    // Groups left empty go, innermost first.
    while (parent && !tree.GetChildItem(parent))
    {
        HTREEITEM above = tree.GetParentItem(parent);
        tree.DeleteItem(parent);
        parent = above;
    }
}

void CTilesPickerDialog::AddPicked()
{
    std::vector<HTREEITEM> picked;
    CollectCheckedItems(tree, picked);
    if (picked.empty())
        return;
    // New lines go to the end, or right behind the selected line if exactly one is selected: with
    // row 3 selected they start at row 4.
    int start = lines.GetItemCount();
    if (lines.GetSelectedCount() == 1)
        start = lines.GetNextItem(-1, LVNI_SELECTED) + 1;
    // Clearing the old selection leaves just the added lines selected, since AddTreeItem selects
    // what it inserts.
    for (int i = 0; i < lines.GetItemCount(); ++i)
        lines.SetItemState(i, 0, LVIS_SELECTED);
    // Raising the position by one per item keeps the order of the tree: three fields from row 4
    // take rows 4, 5 and 6.
    for (std::size_t i = 0; i < picked.size(); ++i)
        AddTreeItem(picked[i], start + int(i));
    UpdateButtons();
}

// Returns the existing item or builds a new one, as AddTreeItem deletes groups that became empty.
// Null, for an unknown group or a missing handler, makes RemoveListItem put the field at the top
// level.
HTREEITEM CTilesPickerDialog::MakeGroupItem(int group)
{
    if (HTREEITEM item = FindGroupItem(group))
        return item;
    const CMetadataHandler::TagGroup* groups = nullptr;
    int groupCount = 0;
    if (!handler || !handler->GetGroups(&groups, &groupCount) || group < 0 || group >= groupCount)
        return nullptr;
    HTREEITEM parent = nullptr;
    // The recursion ends after one step, because the picture group does not count as its own
    // sub-group.
    if (IsPictureSubgroup(group))
        parent = MakeGroupItem(kPictureGroup);
    TilesData* data = MakeData(group, nullptr);
    data->text = CString(groups[group].name.GetText() ? groups[group].name.GetText() : u"");
    return InsertTreeItem(parent, data, /*pickable=*/false);
}

BOOL CTilesPickerDialog::RemoveListItem(int index)
{
    TilesData* data = lines.GetLine(index);
    if (!data || !data->field)
        return FALSE;
    // The row is about to go, so an open edit on it is dropped instead of stored.
    if (lines.GetEditedRow() == index)
        lines.EndCountEdit(FALSE);
    HTREEITEM groupItem = MakeGroupItem(data->group);
    // The same object returns to the tree with its count unchanged, so adding the field again
    // restores that count.
    HTREEITEM item = InsertTreeItem(groupItem, data, /*pickable=*/true);
    // The check tree keeps its selection where it is; the request stands
    // for the caret the returned field would take.
    if (item)
        tree.SelectItem(item);
    lines.DeleteItem(index);
    return TRUE;
}

void CTilesPickerDialog::RemoveSelectedFromList()
{
    std::vector<int> selected;
    for (int i = lines.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = lines.GetNextItem(i, LVNI_SELECTED))
        selected.push_back(i);
    if (selected.empty())
        return;
    int last = -1;
    for (std::size_t i = 0; i < selected.size(); ++i)
    {
        // Each removal moves the rows behind it up by one: of rows 2 and 5, the second is at 4
        // when its turn comes.
        last = selected[i] - int(i);
        RemoveListItem(last);
    }
    // The selection stays where the last removed line was, or moves to the new last row, so that
    // Delete can be pressed repeatedly.
    if (last >= lines.GetItemCount())
        last = lines.GetItemCount() - 1;
    if (last >= 0)
        lines.SetItemState(last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateButtons();
}

void CTilesPickerDialog::ApplyDefaults()
{
    const DWORD bit = UsageBit();
    std::vector<HTREEITEM> fields;
    // The items are collected before any of them moves, since AddTreeItem deletes items and would
    // break the walk through the tree.
    for (HTREEITEM item = tree.GetRootItem(); item; item = GetNextTreeItemPreorder(tree, item))
        if (TilesData* data = DataOf(item); data && data->field && (data->field->GetUsageFlags() & bit))
            fields.push_back(item);
    for (HTREEITEM item : fields)
        AddTreeItem(item, lines.GetItemCount());
    // Going backwards keeps the lower row numbers valid while rows are removed.
    for (int i = lines.GetItemCount() - 1; i >= 0; --i)
        if (TilesData* data = lines.GetLine(i); data && !(data->field->GetUsageFlags() & bit))
            RemoveListItem(i);
    std::vector<TilesData*> kept;
    for (int i = 0; i < lines.GetItemCount(); ++i)
        if (TilesData* data = lines.GetLine(i))
        {
            data->lineCount = 1;
            kept.push_back(data);
        }
    std::stable_sort(kept.begin(), kept.end(), [](const TilesData* a, const TilesData* b) { return a->IsLess(*b); });
    // Deleting the rows does not touch the objects in made, so the sorted pointers can be inserted
    // again. Each count is back at 1, and fields of equal order keep their previous sequence.
    lines.DeleteAllItems();
    for (TilesData* data : kept)
        InsertLine(lines.GetItemCount(), data, /*select=*/false);
    UpdateButtons();
}

void CTilesPickerDialog::MoveSelected(bool up)
{
    if (lines.GetSelectedCount() != 1)
        return;
    const int row = lines.GetNextItem(-1, LVNI_SELECTED);
    const int to = up ? row - 1 : row + 1;
    TilesData* data = lines.GetLine(row);
    if (!data || to < 0 || to >= lines.GetItemCount())
        return;
    // An open edit is tied to a row number that the move would make wrong. Storing it first also
    // lets InsertLine show the new count.
    if (lines.GetEditedRow() >= 0)
        lines.EndCountEdit(TRUE);
    // The target counts after the deletion: moving row 2 down deletes it, the old row 3 becomes 2,
    // and inserting at 3 puts the line behind it.
    lines.DeleteItem(row);
    const int at = InsertLine(to, data, /*select=*/true);
    lines.SetItemState(at, LVIS_FOCUSED, LVIS_FOCUSED);
    lines.EnsureVisible(at, FALSE);
    UpdateButtons();
}

void CTilesPickerDialog::UpdateButtons()
{
    // Notifications can arrive while the dialog has no window; there is nothing to update then.
    if (!m_hWnd)
        return;
    // Up and Down need exactly one selected line that is not already at that end, Remove needs at
    // least one selected line, and Add at least one ticked tree item.
    const int count = lines.GetItemCount();
    const UINT selectedCount = lines.GetSelectedCount();
    const int selected = lines.GetNextItem(-1, LVNI_SELECTED);
    std::vector<HTREEITEM> picked;
    CollectCheckedItems(tree, picked);
    ::EnableWindow(::GetDlgItem(m_hWnd, kRemoveButton), selectedCount > 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, kUpButton), selectedCount == 1 && selected > 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, kDownButton), selectedCount == 1 && selected < count - 1);
    ::EnableWindow(::GetDlgItem(m_hWnd, kAddButton), !picked.empty());
}

void CTilesPickerDialog::OnOK()
{
    // A digit still in the editor is taken over first, because the loop below reads the counts
    // from the lines and not from the cells.
    if (lines.GetEditedRow() >= 0)
        lines.EndCountEdit(TRUE);
    CTilesInfoTable chosen;
    // The order of the rows becomes the stored order, which FillLines restores at the next
    // opening.
    for (int i = 0; i < lines.GetItemCount(); ++i)
        if (TilesData* data = lines.GetLine(i))
            chosen.Add(new CTilesInfo(data->group, data->field->GetTag(), data->lineCount));
    // Without options the choice is dropped, yet the dialog still closes with OK. The lock is held
    // only while the lines are handed over.
    if (!options.IsNull())
    {
        auto held = options.Lock();
        switch (listNumber)
        {
        case kThumbnails: held->SetThumbsLines(chosen); break;
        case kTiles: held->SetTilesLines(chosen); break;
        default: held->SetInfoTipsLines(chosen); break;
        }
    }
    CDialog::OnOK();
}

// ---- IMultiplePropertyPickerController ----

void CTilesPickerDialog::OnTreeSelectionChanged(HTREEITEM) { UpdateButtons(); }

BOOL CTilesPickerDialog::CanCheckItem(HTREEITEM item)
{
    // An item with children cannot be ticked; its fields are ticked one by one.
    return item && !tree.GetChildItem(item);
}

void CTilesPickerDialog::OnCheckedCountChanged(BOOL) { UpdateButtons(); }

void CTilesPickerDialog::OnListSelectionChanged() { UpdateButtons(); }

LRESULT CTilesPickerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
        {
            switch (LOWORD(wParam))
            {
            case kAddButton: AddPicked(); return 0;
            case kRemoveButton: RemoveSelectedFromList(); return 0;
            case kDefaultsButton: ApplyDefaults(); return 0;
            case kUpButton: MoveSelected(/*up=*/true); return 0;
            case kDownButton: MoveSelected(/*up=*/false); return 0;
            default: break;
            }
        }
        break;
    case WM_NOTIFY:
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == UINT_PTR(kLines))
        {
            if (header->code == LVN_ITEMCHANGED)
                UpdateButtons();
            else if (header->code == LVN_KEYDOWN &&
                     reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == VK_DELETE)
                RemoveSelectedFromList();
        }
        break;
    }
    case WM_DESTROY:
        // staging holds plain pointers into made, so it is emptied before the objects are freed.
        staging.clear();
        break;
    case WM_NCDESTROY:
    {
        // The rows and tree items are gone with their windows; their lines go now.
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        // The members can still be used after the base class has handled the message, since
        // PickTileFields keeps the dialog on its stack until DoModal returns.
        made.clear();
        return result;
    }
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---- the pickers the Options pages reach --------------------------------------------------------

INT_PTR CTilesPickers::PickPreviewFields(IDataManager* context, CWnd* parent, const std::vector<int32_t>& current,
                                         const std::vector<int32_t>& defaults, std::vector<int32_t>& chosen)
{
    // With no earlier pickers installed, the answer is the same as if the user had cancelled, and
    // chosen is left untouched.
    return options.others ? options.others->PickPreviewFields(context, parent, current, defaults, chosen)
                          : INT_PTR(IDCANCEL);
}

INT_PTR CTilesPickers::PickCustomProperties(IDataManager* context, LockedRefCountPtr<CGenericOptions> group)
{
    return options.others ? options.others->PickCustomProperties(context, std::move(group)) : INT_PTR(IDCANCEL);
}

INT_PTR CTilesPickers::PickColumns(IDataManager* context, LockedRefCountPtr<CFileListOptions> group)
{
    return options.others ? options.others->PickColumns(context, std::move(group)) : INT_PTR(IDCANCEL);
}

CTilesPickers::CTilesPickers(const TilesPickersOptions& options) : options(options) {}

CTilesPickers::~CTilesPickers() = default;

INT_PTR CTilesPickers::PickTileFields(IDataManager*, LockedRefCountPtr<CFileListOptions> group, int mode)
{
    CDataManager* fields = options.dataManager;
    if (!fields)
    {
        // The own data manager is created at the first call that needs it and kept for later ones,
        // so its setup runs once.
        if (!ownFields)
        {
            ownFields = std::make_unique<CDataManager>(u"", 0);
            ownFields->Initialize();
        }
        fields = ownFields.get();
    }
    CTilesPickerDialog picker(fields, std::move(group), CWnd::FromHandle(GetActiveWindow()), mode);
    return picker.DoModal();
}

void InstallTilesPicker()
{
    static std::once_flag once;
    static std::unique_ptr<CTilesPickers> pickers;
    // A second run would make the new object forward to the pickers already installed here;
    // call_once rules that out.
    std::call_once(once, [] {
        // The pickers installed so far are fetched before they are replaced; otherwise the
        // forwarding methods would end up calling themselves. The static pointer keeps the object
        // alive after this function returns.
        pickers = std::make_unique<CTilesPickers>(TilesPickersOptions{.others = GetPropertyPickers()});
        SetPropertyPickers(pickers.get());
    });
}
