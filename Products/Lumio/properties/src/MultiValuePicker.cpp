#include "Products/Lumio/properties/MultiValuePicker.h"

#include "Common/foundation/HelpBridge.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/properties/MasterValueList.h"
#include "DialogPlacement.h"

#include <algorithm>

namespace
{
using dialog_placement::MoveControl;
using dialog_placement::RectIn;

struct Collected
{
    INT64 id;
    int holders;
    int partial;
};

} // namespace

CMultiValuePickerDialog::CMultiValuePickerDialog(Options options)
    : CDialog(kTemplate, options.parent), host(options.host),
      dataManager(options.dataManager ? options.dataManager : options.host ? options.host->GetDatabase() : nullptr),
      entries(options.entries), group(options.group), tag(options.tag), owner(options.owner),
      allowMasterEdit(options.allowMasterEdit ? 1 : 0), title(options.title)
{
}

BOOL CMultiValuePickerDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    availableList.SubclassDlgItem(kAvailable, this);
    assignedList.SubclassDlgItem(kAssigned, this);
    RECT client{};
    availableList.GetClientRect(&client);
    availableList.InsertColumn(0, u"MultiValue", LVCFMT_LEFT, client.right - client.left);
    if (allowMasterEdit)
    {
        ::ShowWindow(::GetDlgItem(GetSafeHwnd(), kNameText), SW_HIDE);
        ::ShowWindow(::GetDlgItem(GetSafeHwnd(), kHelp), SW_HIDE);
        const RECT help = RectIn(*this, kHelp), cancel = RectIn(*this, IDCANCEL);
        MoveControl(*this, IDCANCEL, help.left, help.top);
        MoveControl(*this, IDOK, cancel.left, cancel.top);
        if (images.Create(16, 16, ILC_COLOR32, 2, 0))
        {
            for (UINT icon : {kIconAll, kIconPartial})
                if (HICON h = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon)))
                    images.Add(h);
            assignedList.SetImageList(&images, LVSIL_SMALL);
        }
    }
    else
    {
        for (int id = kFirstHint; id <= kLastHint; ++id)
            ::ShowWindow(::GetDlgItem(GetSafeHwnd(), id), SW_HIDE);
        ::ShowWindow(::GetDlgItem(GetSafeHwnd(), kAssignToAll), SW_HIDE);
        const RECT ok = RectIn(*this, IDOK), name = RectIn(*this, kNameText);
        const int d = ok.top - name.bottom - 10;
        for (int id : {IDOK, IDCANCEL, kHelp})
        {
            const RECT r = RectIn(*this, id);
            MoveControl(*this, id, r.left, r.top - d);
        }
        RECT outer{};
        GetWindowRect(&outer);
        SetWindowPos(nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top - d,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The tag's name, in lower case, twice.
        CString format;
        GetDlgItemText(kNameText, format);
        CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
        const MetadataField* field = handler ? handler->GetTagField(METADATA_TAG(tag)) : nullptr;
        const WCHAR* display = field ? field->GetDisplayName().GetText() : nullptr;
        const std::u16string name16 = win32::Utf16Lower(display ? display : u"");
        CString text;
        text.Format(format.GetString(), name16.c_str(), name16.c_str());
        SetDlgItemText(kNameText, text.GetString());
    }
    assignedList.GetClientRect(&client);
    assignedList.InsertColumn(0, u"MultiValue", LVCFMT_LEFT, client.right - client.left);
    FillLists();
    CString caption;
    GetWindowText(caption);
    CString shown;
    shown.Format(caption.GetString(), title.GetString());
    SetWindowText(shown.GetString());
    UpdateButtons();
    return TRUE;
}

void CMultiValuePickerDialog::AddItem(CListCtrl& list, int at, const std::u16string& text, INT64 id, int image)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    item.iItem = at;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    item.lParam = LPARAM(id);
    item.iImage = image;
    list.InsertItem(&item);
}

int CMultiValuePickerDialog::ImageOf(int item) const
{
    LVITEMW read{};
    read.mask = LVIF_IMAGE;
    read.iItem = item;
    assignedList.GetItem(&read);
    return read.iImage;
}

void CMultiValuePickerDialog::FillLists()
{
    std::vector<Collected> collected;
    bool anyRead = false;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        DirEntryRefCountPtr e = entries.GetAt(i);
        MetadataValue value;
        if (e.IsNull() || !e->GetMetadataValue(tag, value, AccessDefault, 1))
            continue;
        anyRead = true;
        MetadataItemList items;
        value.GetList(items);
        std::vector<INT64> own;
        for (const CMetaLookupItemRec& item : items.items)
            if (std::find(own.begin(), own.end(), item.itemId) == own.end())
                own.push_back(item.itemId);
        for (INT64 id : own)
        {
            auto found = std::find_if(collected.begin(), collected.end(), [&](const Collected& c) { return c.id == id; });
            if (found != collected.end())
                ++found->holders;
            else
                collected.push_back({id, 1, 0});
        }
    }
    for (Collected& c : collected)
        if (c.holders != entries.GetCount())
            c.partial = 1, partialPresent = 1;
    if (!owner)
        return;
    auto textOf = [&](INT64 id, std::u16string& text) {
        for (int i = 0; i < owner->GetCount(); ++i)
            if (owner->GetValueId(i) == id)
                return text = owner->GetValueText(i), true;
        return false;
    };
    int at = 0;
    if (anyRead)
        for (const Collected& c : collected)
        {
            std::u16string text;
            if (textOf(c.id, text))
                AddItem(assignedList, at++, text, c.id, c.partial ? kImagePartial : kImageAll);
        }
    for (int i = 0; i < owner->GetCount(); ++i)
    {
        const INT64 id = owner->GetValueId(i);
        if (std::none_of(collected.begin(), collected.end(), [&](const Collected& c) { return c.id == id; }))
            AddItem(availableList, availableList.GetItemCount(), owner->GetValueText(i), id, kImageAll);
    }
}

void CMultiValuePickerDialog::MoveSelected(CListCtrl& from, CListCtrl& to)
{
    int lastRemoved = -1, lastAdded = -1;
    for (int item = from.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = from.GetNextItem(-1, LVNI_SELECTED))
    {
        const CString text = from.GetItemText(item, 0);
        const INT64 id = INT64(from.GetItemData(item));
        lastAdded = to.GetItemCount();
        // The image is not carried over: a moved partial value is one for all.
        AddItem(to, lastAdded, text.GetString(), id, kImageAll);
        from.DeleteItem(item);
        lastRemoved = item;
    }
    if (lastRemoved < 0)
        return;
    const int keep = std::min(lastRemoved, from.GetItemCount() - 1);
    if (keep >= 0)
        from.SetItemState(keep, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    for (int i = 0; i < to.GetItemCount(); ++i)
        to.SetItemState(i, 0, LVIS_SELECTED);
    to.SetItemState(lastAdded, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    to.EnsureVisible(lastAdded, FALSE);
    UpdateButtons();
}

void CMultiValuePickerDialog::AssignToAll()
{
    for (int item = assignedList.GetNextItem(-1, LVNI_SELECTED); item >= 0;
         item = assignedList.GetNextItem(item, LVNI_SELECTED))
    {
        LVITEMW change{};
        change.mask = LVIF_IMAGE;
        change.iItem = item;
        change.iImage = kImageAll;
        assignedList.SetItem(&change);
    }
    UpdateButtons();
}

void CMultiValuePickerDialog::UpdateButtons()
{
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kRemove), assignedList.GetSelectedCount() > 0);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kAssign), availableList.GetSelectedCount() > 0);
    bool allAlready = false;
    for (int item = assignedList.GetNextItem(-1, LVNI_SELECTED); item >= 0 && !allAlready;
         item = assignedList.GetNextItem(item, LVNI_SELECTED))
        allAlready = ImageOf(item) == kImageAll;
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kAssignToAll), !allAlready);
}

void CMultiValuePickerDialog::OnContextMenu(POINT screen)
{
    POINT at = screen;
    assignedList.ScreenToClient(&at);
    const int item = assignedList.HitTest(CPoint(at.x, at.y));
    if (item < 0 || ImageOf(item) != kImagePartial)
        return;
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAssignMenu));
    if (!menu)
        return;
    const UINT command = TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD, screen.x, screen.y, 0, GetSafeHwnd(), nullptr);
    DestroyMenu(menu);
    if (command == kAssignToAllCommand)
    {
        LVITEMW change{};
        change.mask = LVIF_IMAGE;
        change.iItem = item;
        change.iImage = kImageAll;
        assignedList.SetItem(&change);
        UpdateButtons();
    }
}

void CMultiValuePickerDialog::EditMasterList()
{
    CMasterMultiValuePickerDialog master({.dataManager = dataManager,
                                          .parent = this,
                                          .group = group,
                                          .tag = tag,
                                          .allowEdit = allowMasterEdit != 0,
                                          .owner = owner,
                                          .title = title});
    if (master.DoModal() != IDOK || !owner)
        return;
    // The owner holds the catalog's values again: what was assigned stays
    // assigned (with its mark), the rest, new values among them, is available.
    std::vector<std::pair<INT64, int>> assigned;
    for (int i = 0; i < assignedList.GetItemCount(); ++i)
        assigned.emplace_back(INT64(assignedList.GetItemData(i)), ImageOf(i));
    assignedList.DeleteAllItems();
    availableList.DeleteAllItems();
    for (int i = 0; i < owner->GetCount(); ++i)
    {
        const INT64 id = owner->GetValueId(i);
        auto was = std::find_if(assigned.begin(), assigned.end(), [&](const auto& a) { return a.first == id; });
        if (was != assigned.end())
            AddItem(assignedList, assignedList.GetItemCount(), owner->GetValueText(i), id, was->second);
        else
            AddItem(availableList, availableList.GetItemCount(), owner->GetValueText(i), id, kImageAll);
    }
    UpdateButtons();
}

void CMultiValuePickerDialog::OnOK()
{
    std::vector<AssignedMultiValue> assignment;
    for (int i = 0; i < assignedList.GetItemCount(); ++i)
        assignment.push_back({INT64(assignedList.GetItemData(i)), 0, ImageOf(i) == kImagePartial ? 1 : 0});
    CDialog::OnOK();
    if (owner)
        owner->ApplyToEntries(partialPresent, entries, assignment, host, dataManager);
}

std::vector<std::u16string> CMultiValuePickerDialog::ListTexts(int list) const
{
    const CListCtrl& shown = list == kAssigned ? assignedList : availableList;
    std::vector<std::u16string> texts;
    for (int i = 0; i < shown.GetItemCount(); ++i)
        texts.push_back(std::u16string(shown.GetItemText(i, 0).GetString()) +
                        (list == kAssigned && ImageOf(i) == kImagePartial ? u"*" : u""));
    return texts;
}

LRESULT CMultiValuePickerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            switch (LOWORD(wParam))
            {
            case kAssign: MoveSelected(availableList, assignedList); return 0;
            case kRemove: MoveSelected(assignedList, availableList); return 0;
            case kAssignToAll: AssignToAll(); return 0;
            case kMasterList: EditMasterList(); return 0;
            case kHelp: ::HtmlHelpW(GetSafeHwnd(), HelpFilePath.c_str(), HH_HELP_CONTEXT, kHelpContext); return 0;
            default: break;
            }
        break;
    case WM_NOTIFY:
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || (header->idFrom != UINT_PTR(kAvailable) && header->idFrom != UINT_PTR(kAssigned)))
            break;
        const bool assigned = header->idFrom == UINT_PTR(kAssigned);
        if (header->code == UINT(NM_DBLCLK))
        {
            assigned ? MoveSelected(assignedList, availableList) : MoveSelected(availableList, assignedList);
            return 0;
        }
        if (header->code == UINT(LVN_KEYDOWN) && assigned &&
            reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == VK_DELETE)
        {
            MoveSelected(assignedList, availableList);
            return 0;
        }
        if (header->code == UINT(LVN_ITEMCHANGED) &&
            (reinterpret_cast<const NMLISTVIEW*>(lParam)->uChanged & LVIF_STATE))
            UpdateButtons();
        break;
    }
    case WM_CONTEXTMENU: OnContextMenu(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))}); return 0;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
