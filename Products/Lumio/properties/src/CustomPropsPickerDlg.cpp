/*
 * Lets the user arrange properties in a list under section titles whose text can be edited in
 * place. The base dialog fills the tree and runs the buttons, and the overrides here steer it.
 * OnInitDialog reads the saved entries first, PlaceOfferedField then diverts the fields found
 * there into pending instead of the tree, and LoadList lays them out in saved order between the
 * titles. OnOK turns the rows back into a table for the options. Tree items and rows hold bare
 * pointers to records owned by the dialog, so a record may go only after what points to it.
 */
#include "Products/Lumio/properties/CustomPropsPickerDlg.h"

#include "Common/metadata/MetadataField.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "PickerSupport.h"

#include <algorithm>

namespace custom_props_picker
{
constexpr int kColumnMargin = 40;
constexpr int kTitleGroup = 0;
constexpr int kNoTag = -1;
// Section titles of the default arrangement.
constexpr UINT kCatalogTitle = 17063, kFileTitle = 17052, kExifTitle = 17204, kIptcTitle = 17206;

// A title entry has -1 for tag and group; MakeDefaultTable stores kNoTag and kTitleGroup for it
// instead.
struct DefaultEntry
{
    UINT title; // 0: a property
    int tag, group;
};
// The order here is the order of the rows: the catalog title comes first, then tags 19, 21 and 22
// of group 2, then the file title.
constexpr DefaultEntry kDefaultTable[] = {
    {kCatalogTitle, -1, -1}, {0, 19, 2},  {0, 21, 2},  {0, 22, 2},  {kFileTitle, -1, -1}, {0, 4, 1},
    {0, 7, 1},               {0, 11, 1},  {0, 10, 1},  {0, 9, 1},   {0, 48, 1},           {0, 39, 1},
    {kExifTitle, -1, -1},    {0, 55, 7},  {0, 61, 7},  {0, 80, 8},  {0, 81, 8},           {0, 73, 8},
    {0, 83, 8},              {0, 86, 8},  {0, 88, 8},  {0, 89, 8},  {0, 115, 8},          {kIptcTitle, -1, -1},
    {0, 376, 21},            {0, 377, 21}, {0, 372, 21}, {0, 358, 21}, {0, 375, 21},        {0, 364, 21},
};
} // namespace custom_props_picker

// ---- CCustomPropsPickerListCtrl ------------------------------------------------------------------

CCustomPropsPickerListCtrl::CCustomPropsPickerListCtrl()
{
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    font.lfQuality = PROOF_QUALITY;
    font.lfCharSet = DEFAULT_CHARSET;
    boldFont = CreateFontIndirectW(&font);
}

CCustomPropsPickerListCtrl::~CCustomPropsPickerListCtrl()
{
    if (boldFont)
        DeleteObject(boldFont);
}

LRESULT CCustomPropsPickerListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN)
    {
        // The list handles the key while its rows are still there; only then does the owner remove
        // the selected ones.
        const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
        if (wParam == VK_DELETE && owner)
            owner->Remove();
        return result;
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}

// Answers the list's own notifications, reflected back by the parent: the reply goes out through
// pResult, and TRUE means that the message is dealt with. Codes not listed go to the base.
BOOL CCustomPropsPickerListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_NOTIFY)
        return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    LRESULT answer = 0;
    switch (header->code)
    {
    case LVN_ITEMCHANGED:
        if (IsRowSelectionChange(header) && owner)
            owner->UpdateButtons();
        break;
    case LVN_BEGINLABELEDITW:
    {
        // Only a title's text is edited in place.
        const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(lParam);
        const CustomPropertyListData* record = GetRecord(info->item.iItem);
        // A nonzero reply makes the control cancel the edit, so property rows get 1.
        answer = record && record->isTitle ? 0 : 1;
        break;
    }
    case LVN_ENDLABELEDITW:
    {
        const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(lParam);
        CustomPropertyListData* record = GetRecord(info->item.iItem);
        // The text is null when the user cancels the edit. As the reply stays 0, the control does
        // not take the new text itself; SetItemText does that, and the record gets it too because
        // OnOK saves from the record.
        if (info->item.pszText && record && record->isTitle)
        {
            record->text = info->item.pszText;
            SetItemText(info->item.iItem, 0, info->item.pszText);
        }
        break;
    }
    case NM_CUSTOMDRAW:
    {
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
            answer = CDRF_NOTIFYITEMDRAW;
        else if (draw->nmcd.dwDrawStage & CDDS_ITEM)
        {
            const CustomPropertyListData* record = GetRecord(int(draw->nmcd.dwItemSpec));
            // Property rows select the normal font again, since the device context may still hold
            // the bold one from a title drawn before. CDRF_NEWFONT tells the control that the font
            // was changed.
            if (record && record->isTitle)
            {
                SelectObject(draw->nmcd.hdc, boldFont);
                draw->clrText = kTitleColour;
            }
            else
                SelectObject(draw->nmcd.hdc, GetStockObject(DEFAULT_GUI_FONT));
            answer = CDRF_NEWFONT;
        }
        break;
    }
    default: return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult)
        *pResult = answer;
    return TRUE;
}

// ---- CChooseGroupTitleDlg ---------------------------------------------------------------------------

void CChooseGroupTitleDlg::OnOK()
{
    // Copied while the edit control exists, because NewTitle reads it after DoModal has returned.
    GetDlgItemText(kTitleEdit, title);
    CDialog::OnOK();
}

// ---- CCustomPropsPickerDlg -------------------------------------------------------------------------

CCustomPropsPickerDlg::CCustomPropsPickerDlg(CDataManager* data, LockedRefCountPtr<CGenericOptions> group,
                                             CWnd* parent)
    : CGenericPropertyPickerDialog(IDD, data, parent, &rows), options(std::move(group))
{
    // Must be set before OnInitDialog runs, which hides the Reset button otherwise.
    showReset = TRUE;
    rows.SetOwner(this);
}

CCustomPropsPickerDlg::~CCustomPropsPickerDlg() = default;

// Fills out with fresh entries that the caller owns. Property entries carry no text, as LoadList
// takes the row text from the pending record.
void CCustomPropsPickerDlg::MakeDefaultTable(std::vector<std::unique_ptr<CCustomPropertyData>>& out)
{
    using namespace custom_props_picker;
    out.clear();
    for (const DefaultEntry& entry : kDefaultTable)
        out.push_back(entry.title ? std::make_unique<CCustomPropertyData>(kNoTag, kTitleGroup, /*isTitle=*/1,
                                                                          property_pickers::LoadText(entry.title),
                                                                          /*isCollapsed=*/0)
                                  : std::make_unique<CCustomPropertyData>(entry.tag, entry.group, /*isTitle=*/0,
                                                                          CString(), /*isCollapsed=*/0));
}

BOOL CCustomPropsPickerDlg::OnInitDialog()
{
    // Read ahead of the base call, which fills the tree and through PlaceOfferedField asks what is
    // saved. With null options nothing is saved, so the list starts empty.
    saved.clear();
    if (!options.IsNull())
    {
        CPropertyPaneInfoTable table;
        options.Lock()->GetPropertyPaneInfo(table);
        for (int i = 0; i < table.GetCount(); ++i)
            saved.push_back(table.GetAt(i));
    }
    return CGenericPropertyPickerDialog::OnInitDialog();
}

void CCustomPropsPickerDlg::SetTexts()
{
    // The window title is the template's.
    SetDlgItemText(kTreeLabel, property_pickers::LoadText(kTreeLabelText));
    SetDlgItemText(kListLabel, property_pickers::LoadText(kListLabelText));
}

CString CCustomPropsPickerDlg::ColumnTitle() const { return property_pickers::LoadText(kColumnTitleText); }

void CCustomPropsPickerDlg::CreateList(const CRect& area)
{
    rows.CreateEx(WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT, WC_LISTVIEWW, u"",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS, area, this,
                  kList);
    rows.SetExtendedStyle(rows.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CRect client;
    rows.GetClientRect(&client);
    rows.InsertColumn(0, ColumnTitle(), LVCFMT_LEFT, client.Width() - custom_props_picker::kColumnMargin);
}

// Records made here must be of type CustomPropertyListData, because PlaceOfferedField casts to it
// without a check.
ItemDataStruct* CCustomPropsPickerDlg::MakeRecord(int group, MetadataField* field)
{
    records.push_back(std::make_unique<CustomPropertyListData>());
    records.back()->group = group;
    records.back()->field = field;
    return records.back().get();
}

bool CCustomPropsPickerDlg::IsInSavedTable(int group, int tag) const
{
    return std::any_of(saved.begin(), saved.end(), [&](const CCustomPropertyData* entry) {
        return entry && !entry->isTitle && entry->group == group && entry->tag == tag;
    });
}

void CCustomPropsPickerDlg::PlaceOfferedField(ItemDataStruct* record, HTREEITEM groupNode)
{
    if (IsInSavedTable(record->group, record->field->GetTag()))
    {
        // The field gets no leaf, so its text is built now, while the group node is at hand.
        record->text = property_pickers::GroupPath(tree, groupNode) + FieldName(record->field);
        pending.push_back(static_cast<CustomPropertyListData*>(record));
        return;
    }
    InsertLeaf(groupNode, record);
}

CString CCustomPropsPickerDlg::RowTextOf(HTREEITEM leaf, const ItemDataStruct& record) const
{
    return kPropertyIndent + CGenericPropertyPickerDialog::RowTextOf(leaf, record);
}

void CCustomPropsPickerDlg::LoadList()
{
    // Marks pending records that already have a row, so that each is used once. Entries match by
    // tag alone: if tag 19 is saved twice but pending once, the second entry finds nothing and
    // gets no row.
    std::vector<bool> shown(pending.size(), false);
    for (const CCustomPropertyData* entry : saved)
    {
        if (!entry)
            continue;
        if (entry->isTitle)
        {
            // InsertTitleRow puts the new row behind the given one and selects it, so the
            // selection is taken back here. With three rows the argument is 2 and the title
            // becomes row 3; with an empty list it is -1, which appends.
            InsertTitleRow(entry->title, rows.GetItemCount() - 1);
            rows.SetItemState(rows.GetItemCount() - 1, 0, LVIS_SELECTED);
            continue;
        }
        for (std::size_t i = 0; i < pending.size(); ++i)
            if (!shown[i] && pending[i]->field->GetTag() == entry->tag)
            {
                shown[i] = true;
                InsertRow(-1, kPropertyIndent + pending[i]->text, pending[i], /*selected=*/false);
                break;
            }
    }
    pending.clear();
}

void CCustomPropsPickerDlg::InsertTitleRow(const CString& text, int after)
{
    records.push_back(std::make_unique<CustomPropertyListData>());
    auto* record = static_cast<CustomPropertyListData*>(records.back().get());
    record->isTitle = TRUE;
    record->text = text;
    record->group = custom_props_picker::kTitleGroup;
    InsertRow(after < 0 ? -1 : after + 1, text, record, /*selected=*/true);
}

BOOL CCustomPropsPickerDlg::RemoveListItem(int row)
{
    CustomPropertyListData* record = RowData(row);
    if (!record)
        return FALSE;
    if (!record->isTitle)
        return CGenericPropertyPickerDialog::RemoveListItem(row);
    // A title has no place in the tree, so its record goes with it, but only once the row that
    // points to it is deleted.
    rows.DeleteItem(row);
    records.erase(std::remove_if(records.begin(), records.end(), [&](const auto& r) { return r.get() == record; }),
                  records.end());
    UpdateButtons();
    return TRUE;
}

void CCustomPropsPickerDlg::UpdateButtons()
{
    CGenericPropertyPickerDialog::UpdateButtons();
    if (m_hWnd)
        ::EnableWindow(::GetDlgItem(m_hWnd, kNewTitleButton), TRUE);
}

void CCustomPropsPickerDlg::NewTitle()
{
    CChooseGroupTitleDlg ask(this);
    if (ask.DoModal() != IDOK || ask.title.IsEmpty())
        return;
    const std::vector<int> selected = SelectedRows();
    // One selected row puts the title right below it; none or several put it at the end.
    InsertTitleRow(ask.title, selected.size() == 1 ? selected.front() : rows.GetItemCount() - 1);
    UpdateButtons();
}

void CCustomPropsPickerDlg::Reset()
{
    rows.DeleteAllItems();
    tree.DeleteAllItems();
    records.clear();
    pending.clear();
    // defaultTable owns the entries and saved only borrows them, so it has to live until LoadList
    // is done and saved is emptied again.
    std::vector<std::unique_ptr<CCustomPropertyData>> defaultTable;
    MakeDefaultTable(defaultTable);
    saved.clear();
    for (const auto& entry : defaultTable)
        saved.push_back(entry.get());
    if (handler)
    {
        FillTree(/*group=*/0, nullptr);
        LoadList();
    }
    // Every title starts expanded at the next OK.
    saved.clear();
    UpdateButtons();
}

void CCustomPropsPickerDlg::OnOK()
{
    CPropertyPaneInfoTable fresh;
    // The entries below come from new and are not deleted here; the table is made their owner.
    fresh.SetOwnsItems(1);
    for (int row = 0; row < rows.GetItemCount(); ++row)
    {
        const CustomPropertyListData* record = RowData(row);
        if (!record)
            continue;
        auto* entry = record->isTitle
                          ? new CCustomPropertyData(custom_props_picker::kNoTag, custom_props_picker::kTitleGroup,
                                                    /*isTitle=*/1, record->text, /*isCollapsed=*/0)
                          : new CCustomPropertyData(record->field ? record->field->GetTag() : custom_props_picker::kNoTag,
                                                    record->group, /*isTitle=*/0, record->text, /*isCollapsed=*/0);
        // Carries the collapsed state over by title, ignoring case; a title without a match in the
        // saved table stays at 0.
        for (const CCustomPropertyData* old : saved)
            if (old && old->isTitle && old->title.CompareNoCase(entry->title) == 0)
                entry->isCollapsed = old->isCollapsed;
        fresh.Add(entry);
    }
    saved.clear();
    if (!options.IsNull())
        options.Lock()->SetPropertyPaneInfo(fresh);
    // Calls CDialog directly, passing over the base picker's OnOK, which would gather a list of
    // tags instead.
    CDialog::OnOK();
}

LRESULT CCustomPropsPickerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kNewTitleButton)
    {
        NewTitle();
        return 0;
    }
    return CGenericPropertyPickerDialog::WindowProc(message, wParam, lParam);
}
