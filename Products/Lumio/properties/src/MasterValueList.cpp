/*
 * Shows the values of a multi-value tag in a list where the user can add, rename and delete them,
 * without changing anything until OK. Each edit changes the list control at once and is queued in
 * operations; OnOK replays the queue through the owner, while cancelling drops it. Rows and queued
 * operations share heap blocks holding a value's id, so an id assigned during the replay reaches
 * the later operations on that row. WindowProc routes the buttons, text changes and label edits to
 * the methods.
 */
#include "Products/Lumio/properties/MasterValueList.h"

#include "Common/foundation/HelpBridge.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/properties/MultiValueOwner.h"
#include "DialogPlacement.h"
#include "PickerSupport.h"

#include <algorithm>

namespace
{
using dialog_placement::MoveControl;
using dialog_placement::RectIn;
using property_pickers::LoadText;

// Blanks off both ends, as typed values are trimmed.
std::u16string TrimmedValue(const std::u16string& text)
{
    CString copy(text.c_str());
    copy.Trim();
    return copy.GetString();
}
} // namespace

CMasterMultiValuePickerDialog::CMasterMultiValuePickerDialog(Options options)
    : CDialog(kTemplate, options.parent), dataManager(options.dataManager), group(options.group), tag(options.tag),
      allowEdit(options.allowEdit ? 1 : 0), owner(options.owner), title(options.title)
{
}

CMasterMultiValuePickerDialog::~CMasterMultiValuePickerDialog() = default;

// Blocks are allocated one by one so that their addresses stay fixed when the vector grows; rows
// and operations keep raw pointers to them. They are not freed with a row, since a queued deletion
// still needs the id.
INT64* CMasterMultiValuePickerDialog::NewBlock(INT64 id)
{
    blocks.push_back(std::make_unique<INT64>(id));
    return blocks.back().get();
}

INT64* CMasterMultiValuePickerDialog::BlockOf(int item) const
{
    return reinterpret_cast<INT64*>(list.GetItemData(item));
}

void CMasterMultiValuePickerDialog::AppendItem(const std::u16string& value, INT64* block)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = list.GetItemCount();
    // The cast is needed because LVITEMW takes a writable pointer; on insertion the list view
    // copies the text, so value need not outlive the call.
    item.pszText = const_cast<LPWSTR>(value.c_str());
    item.lParam = LPARAM(block);
    list.InsertItem(&item);
}

BOOL CMasterMultiValuePickerDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    list.SubclassDlgItem(kList, this);
    text.SubclassDlgItem(kText, this);
    RECT client{};
    list.GetClientRect(&client);
    list.InsertColumn(0, u"MultiValue", LVCFMT_LEFT, client.right - client.left);
    if (owner)
        for (int i = 0; i < owner->GetCount(); ++i)
            AppendItem(owner->GetValueText(i), NewBlock(owner->GetValueId(i)));
    // A rich edit control sends EN_CHANGE only when asked to by this mask. Without it the Add
    // button, disabled below, would never be enabled.
    text.SetEventMask(ENM_CHANGE);
    if (allowEdit)
    {
        ::ShowWindow(::GetDlgItem(GetSafeHwnd(), kHelp), SW_HIDE);
        // Both rectangles are read before anything moves: Cancel goes to the place of the hidden
        // Help button and OK to the place Cancel had.
        const RECT help = RectIn(*this, kHelp), cancel = RectIn(*this, IDCANCEL);
        MoveControl(*this, IDCANCEL, help.left, help.top);
        MoveControl(*this, IDOK, cancel.left, cancel.top);
    }
    else
    {
        ::ShowWindow(::GetDlgItem(GetSafeHwnd(), kRename), SW_HIDE);
        ::ShowWindow(::GetDlgItem(GetSafeHwnd(), kDelete), SW_HIDE);
        // Dropping this style also stops renaming by a click on a row, which hiding the Rename
        // button alone would not.
        list.ModifyStyle(LVS_EDITLABELS, 0);
    }
    CString caption;
    GetWindowText(caption);
    CString shown;
    // The dialog's own caption serves as the format string, with title filled in.
    shown.Format(caption.GetString(), title.GetString());
    SetWindowText(shown.GetString());
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kAdd), FALSE);
    UpdateButtons();
    return TRUE;
}

// Reads the rows as they stand now, so values added or renamed but not yet replayed are included.
std::vector<std::u16string> CMasterMultiValuePickerDialog::ListTexts() const
{
    std::vector<std::u16string> texts;
    for (int i = 0; i < list.GetItemCount(); ++i)
        texts.push_back(list.GetItemText(i, 0).GetString());
    return texts;
}

// Compares exactly, so "Lake" and "lake" are different values. Pass -1 as except to check every
// row, or a row's index so that it does not clash with itself.
bool CMasterMultiValuePickerDialog::ContainsText(const std::u16string& value, int except) const
{
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (i != except && list.GetItemText(i, 0).GetString() == value)
            return true;
    return false;
}

bool CMasterMultiValuePickerDialog::IsFree(INT64 id)
{
    // A value added here is in no catalogued file yet.
    return id == 0 || (owner && owner->IsValueUnused(dataManager, id));
}

void CMasterMultiValuePickerDialog::Tell(UINT id, const std::u16string& value)
{
    CString message = LoadText(id);
    if (!value.empty())
    {
        // The loaded text is copied first because Format overwrites message while it would still
        // be reading its pattern from there.
        CString format = message;
        message.Format(format.GetString(), value.c_str());
    }
    MessageBoxW(GetSafeHwnd(), message.GetString(), LoadText(kTextCaption).GetString(), MB_OK);
}

void CMasterMultiValuePickerDialog::AddValue()
{
    const std::u16string value = TrimmedValue(text.GetTextEx().GetString());
    if (value.empty())
        return;
    if (ContainsText(value, -1))
        Tell(kTextAlreadyListed);
    else if (value.find_first_of(u",;") != std::u16string::npos)
        Tell(kTextSeparator);
    else
    {
        // Id 0 marks the value as not yet stored; the replay in OnOK fills in the real one.
        INT64* block = NewBlock(0);
        operations.push_back({CUpdateOperation::kAddValue, block, value});
        AppendItem(value, block);
        // Earlier selections are cleared so that a following rename or delete acts on the new row
        // alone.
        if (list.GetSelectedCount() > 0)
            for (int i = 0; i < list.GetItemCount(); ++i)
                list.SetItemState(i, 0, LVIS_SELECTED);
        const int added = list.GetItemCount() - 1;
        list.SetItemState(added, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.EnsureVisible(added, FALSE);
    }
    // The box is emptied after a refusal too, so a rejected value has to be typed again.
    text.SetWindowText(u"");
    text.SetFocus();
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kAdd), FALSE);
}

void CMasterMultiValuePickerDialog::RenameValue()
{
    // With several rows selected, the first one is renamed.
    const int item = list.GetNextItem(-1, LVNI_SELECTED);
    if (item < 0)
        return;
    // The list view starts label editing only while it has the focus. The message below leads to
    // OnBeginLabelEdit, which may still refuse.
    list.SetFocus();
    list.SendMessage(LVM_EDITLABELW, WPARAM(item), 0);
}

LRESULT CMasterMultiValuePickerDialog::OnBeginLabelEdit(int item)
{
    const INT64* block = item >= 0 ? BlockOf(item) : nullptr;
    if (block && IsFree(*block))
        return FALSE;
    // The notice is posted, not shown here, so that the message box opens after the list view has
    // finished this notification. Returning TRUE stops the edit.
    PostMessage(kShowInUse);
    return TRUE;
}

LRESULT CMasterMultiValuePickerDialog::OnEndLabelEdit(int item, const WCHAR* typed)
{
    // The text is null when the user cancelled the edit. FALSE makes the list view keep the old
    // label, TRUE accept the typed one.
    if (!typed || item < 0)
        return FALSE;
    const std::u16string value = TrimmedValue(typed);
    if (value.empty())
    {
        Tell(kTextNameEmpty);
        return FALSE;
    }
    if (value == list.GetItemText(item, 0).GetString())
        return FALSE;
    // The row itself is excluded, as it still shows its old text at this point.
    if (ContainsText(value, item))
    {
        Tell(kTextNameTaken);
        return FALSE;
    }
    // Typed text splits at these, so such a value would become two at the
    // next edit: refused as adding refuses it.
    if (value.find_first_of(u",;") != std::u16string::npos)
    {
        Tell(kTextSeparator);
        return FALSE;
    }
    operations.push_back({CUpdateOperation::kRenameValue, BlockOf(item), value});
    return TRUE;
}

void CMasterMultiValuePickerDialog::DeleteValues()
{
    int last = -1;
    // After a deletion the next row moves up into the same index, so the search restarts just
    // before it. With rows 1 and 2 selected, deleting 1 turns 2 into 1, which a search after 0
    // finds.
    for (int item = list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = list.GetNextItem(item - 1, LVNI_SELECTED))
    {
        last = item;
        INT64* block = BlockOf(item);
        if (!block || !IsFree(*block))
        {
            Tell(kTextDeleteInUse, list.GetItemText(item, 0).GetString());
            // The first value in use ends the run; rows deleted before it stay deleted and queued.
            break;
        }
        operations.push_back({CUpdateOperation::kDeleteValue, block, {}});
        list.DeleteItem(item);
    }
    if (last < 0)
        return;
    // Selects the row that moved into the place, or the new last one: after deleting row 4 of
    // five, min(4, 3) gives 3. An emptied list gives -1 and nothing is selected.
    const int keep = std::min(last, list.GetItemCount() - 1);
    if (keep >= 0)
        list.SetItemState(keep, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateButtons();
}

void CMasterMultiValuePickerDialog::UpdateButtons()
{
    const BOOL any = list.GetSelectedCount() > 0;
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kRename), any);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kDelete), any);
}

void CMasterMultiValuePickerDialog::OnOK()
{
    // This only ends the modal loop with IDOK; the replay below works on the queue and the blocks,
    // not on the controls.
    CDialog::OnOK();
    if (!owner)
        return;
    // In the order the user acted: a value added and then changed is
    // changed by the id its addition gave it.
    for (const CUpdateOperation& operation : operations)
    {
        switch (operation.kind)
        {
        // Writing through the block passes the new id on. If "Lake" is added and then renamed
        // "Sea", the block goes from 0 to, say, 17, and the rename runs on 17. A value added and
        // then deleted is likewise created and removed again.
        case CUpdateOperation::kAddValue: *operation.idBlock = owner->AddValue(operation.text, dataManager); break;
        case CUpdateOperation::kDeleteValue: owner->DeleteValue(*operation.idBlock, dataManager); break;
        case CUpdateOperation::kRenameValue:
            owner->RenameValue(*operation.idBlock, operation.text, dataManager);
            break;
        default: break;
        }
        owner->Reload(dataManager);
    }
}

LRESULT CMasterMultiValuePickerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            switch (LOWORD(wParam))
            {
            case kAdd: AddValue(); return 0;
            case kRename: RenameValue(); return 0;
            case kDelete: DeleteValues(); return 0;
            case kHelp: ::HtmlHelpW(GetSafeHwnd(), HelpFilePath.c_str(), HH_HELP_CONTEXT, kHelpContext); return 0;
            default: break;
            }
        if (LOWORD(wParam) == kText && HIWORD(wParam) == EN_CHANGE)
        {
            ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kAdd), !TrimmedValue(text.GetTextEx().GetString()).empty());
            return 0;
        }
        break;
    case WM_NOTIFY:
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Notifications from other controls go to the base class.
        if (!header || header->idFrom != UINT_PTR(kList))
            break;
        const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(lParam);
        if (header->code == UINT(LVN_BEGINLABELEDITW))
            return OnBeginLabelEdit(info->item.iItem);
        if (header->code == UINT(LVN_ENDLABELEDITW))
            return OnEndLabelEdit(info->item.iItem, info->item.pszText);
        // Selection changes arrive as state changes, so Rename and Delete follow the selection
        // however it was made.
        if (header->code == UINT(LVN_ITEMCHANGED) &&
            (reinterpret_cast<const NMLISTVIEW*>(lParam)->uChanged & LVIF_STATE))
            UpdateButtons();
        break;
    }
    // Posted by OnBeginLabelEdit when the value may not be renamed.
    case kShowInUse: Tell(kTextRenameInUse); return 0;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
