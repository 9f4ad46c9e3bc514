// The fault dialog and the quarantine dialog.

#include "Common/plugins/PlugInDialogs.h"

#include "Common/plugins/PlugIn.h"
#include "Common/plugins/PlugInHost.h"
#include "Common/plugins/Quarantine.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
std::u16string ControlText(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    int n = c ? GetWindowTextLengthW(c) : 0;
    // One extra unit makes room for the terminator that GetWindowTextW writes.
    std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
    n = c ? GetWindowTextW(c, s.data(), n + 1) : 0;
    // The length asked for first may exceed the real one, so the string is cut to the count
    // actually copied.
    s.resize(static_cast<std::size_t>(n));
    return s;
}

std::u16string ResourceString(UINT id)
{
    const WCHAR* text = nullptr;
    // With a buffer length of 0, LoadStringW stores a pointer to the resource text itself. That
    // text need not end in a null, so the returned count sets the length.
    int n = LoadStringW(GetPlugInResourceModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text ? std::u16string(text, static_cast<std::size_t>(n)) : std::u16string();
}

// ---- the fault dialog ------------------------------------------------------------------------------

struct FaultDialogState
{
    PlugIn* plugIn = nullptr;
    bool stayDisabled = false;
    // Set in WM_INITDIALOG and destroyed in WM_DESTROY or, failing that, in RunPlugInFaultDialog.
    HICON icon = nullptr;
};

// Replaces the template's one string argument; the template is ours, but a
// stray '%' must not reach the formatter with nothing to format.
std::u16string FillTemplate(const std::u16string& text, const std::u16string& argument)
{
    std::size_t at = text.find(u"%s");
    if (at == std::u16string::npos)
        return text;
    // The inserted text is not searched again, so a '%' in it stays as it is: "Error in %s." with
    // "Host" gives "Error in Host."
    return text.substr(0, at) + argument + text.substr(at + 2);
}

INT_PTR FaultDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that come before WM_INITDIALOG stores the state, hence the checks further
    // down.
    auto* s = reinterpret_cast<FaultDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (msg)
    {
    case WM_INITDIALOG:
    {
        s = reinterpret_cast<FaultDialogState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetDlgItemTextW(dialog, IDC_FAULT_PATH, s->plugIn->path);
        std::u16string product = win32::Utf8ToUtf16(GetPlugInHostBlock().productName);
        std::u16string text = FillTemplate(ControlText(dialog, IDC_FAULT_TEXT), product);
        SetDlgItemTextW(dialog, IDC_FAULT_TEXT, text.c_str());
        s->icon = s->plugIn->GetIcon(TRUE);
        if (s->icon)
            SendDlgItemMessageW(dialog, IDC_FAULT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(s->icon), 0);
        return TRUE;
    }
    case WM_COMMAND:
        if (!s)
            return FALSE;
        if (LOWORD(wParam) == IDOK)
        {
            s->stayDisabled = IsDlgButtonChecked(dialog, IDC_FAULT_STAY_DISABLED) == BST_CHECKED;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL)
        {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        // The icon is the dialog's: it goes with it.
        if (s && s->icon)
        {
            // The control lets go of the icon before it is destroyed, so it cannot draw with a
            // dead handle.
            SendDlgItemMessageW(dialog, IDC_FAULT_ICON, STM_SETICON, 0, 0);
            DestroyIcon(s->icon);
            // Null tells RunPlugInFaultDialog that the icon is gone, so it is not destroyed twice.
            s->icon = nullptr;
        }
        return FALSE;
    default: return FALSE;
    }
}

// ---- the quarantine dialog --------------------------------------------------------------------------

constexpr int kQuarantineColumnWidth = 100; // before the columns are sized to their texts

struct QuarantineDialogState
{
    // Borrowed: ShowQuarantineDialog passes the object it runs on.
    CQuarantine* quarantine = nullptr;
};

std::u16string NameOf(const std::u16string& path)
{
    std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// A file in the root keeps the slash as its folder: "/b.so" gives "/", "/a/b.so" gives "/a", and a
// bare "b.so" gives an empty string.
std::u16string FolderOf(const std::u16string& path)
{
    std::size_t slash = path.find_last_of(u'/');
    if (slash == std::u16string::npos)
        return std::u16string();
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

int SelectedRows(HWND dialog)
{
    return static_cast<int>(SendDlgItemMessageW(dialog, IDC_QUARANTINE_LIST, LVM_GETSELECTEDCOUNT, 0, 0));
}

// Called after the list is filled and on commands and notifications, so the button follows the
// selection however it changed.
void UpdateRemoveButton(HWND dialog)
{
    const int selected = SelectedRows(dialog);
    HWND remove = GetDlgItem(dialog, IDC_QUARANTINE_REMOVE);
    // A button that is turned off hands the keyboard to the list first.
    if (selected <= 0 && GetFocus() == remove)
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_QUARANTINE_LIST)), TRUE);
    EnableWindow(remove, selected > 0);
}

void AddColumn(HWND list, int at, const std::u16string& text, int width)
{
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<LPWSTR>(text.c_str());
    column.cx = width;
    column.iSubItem = at;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&column));
}

// One row: the file's name, then its folder.
void AddRow(HWND list, int at, const std::u16string& path)
{
    const std::u16string name = NameOf(path), folder = FolderOf(path);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = at;
    item.pszText = const_cast<LPWSTR>(name.c_str());
    // The list view may place the row elsewhere than asked, so the folder is set on the index it
    // returns. Insertion takes the first column's text alone, which is why the folder needs a
    // second message.
    const int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    item.iSubItem = 1;
    item.pszText = const_cast<LPWSTR>(folder.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

INT_PTR QuarantineDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = reinterpret_cast<QuarantineDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (msg)
    {
    case WM_INITDIALOG:
    {
        s = reinterpret_cast<QuarantineDialogState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        HWND list = GetDlgItem(dialog, IDC_QUARANTINE_LIST);
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
        AddColumn(list, 0, ResourceString(IDS_QUARANTINE_NAME), kQuarantineColumnWidth);
        AddColumn(list, 1, ResourceString(IDS_QUARANTINE_FOLDER), kQuarantineColumnWidth);
        int row = 0;
        // Rows are added in the order of Files(), so row 2 shows entry 2. Removal relies on this,
        // and sorting the list would break it.
        for (const std::string& file : s->quarantine->Files())
            AddRow(list, row++, win32::Utf8ToUtf16(file));
        // Sized to their contents, the headings kept readable.
        if (row > 0)
            for (int column = 0; column < 2; ++column)
                SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                             MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
        CheckDlgButton(dialog, IDC_QUARANTINE_ENABLE, s->quarantine->IsEnabled() ? BST_CHECKED : BST_UNCHECKED);
        UpdateRemoveButton(dialog);
        return TRUE;
    }
    case WM_COMMAND:
    {
        if (!s)
            return FALSE;
        switch (LOWORD(wParam))
        {
        case IDC_QUARANTINE_REMOVE:
        {
            // Rows and list entries share their positions: delete the first
            // selected row and its entry until no row is selected.
            HWND list = GetDlgItem(dialog, IDC_QUARANTINE_LIST);
            for (;;)
            {
                // The search starts afresh from -1 on each round, because a deletion moves later
                // rows up. With rows 1 and 3 selected, row 1 goes first, old row 3 becomes row 2
                // and is found next.
                const int row = static_cast<int>(
                    SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
                if (row < 0)
                    break;
                SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
                // Must go with each row deletion to keep the positions in step. RemoveAt is called
                // at once for each row, but Save for IDOK alone.
                s->quarantine->RemoveAt(row);
            }
            break;
        }
        case IDOK:
            s->quarantine->SetEnabled(IsDlgButtonChecked(dialog, IDC_QUARANTINE_ENABLE) == BST_CHECKED);
            s->quarantine->Save();
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: break;
        }
        // Reached after a removal too, when no row is selected any more and the button has to be
        // turned off.
        UpdateRemoveButton(dialog);
        return TRUE;
    }
    // Selection changes arrive as notifications; FALSE leaves them to the default handling.
    case WM_NOTIFY: UpdateRemoveButton(dialog); return FALSE;
    default: return FALSE;
    }
}
} // namespace

// The state lives on this stack frame, which works because DialogBoxParamW returns only after the
// dialog has ended. stayDisabled is written for IDOK alone and otherwise keeps the caller's value.
int RunPlugInFaultDialog(PlugIn& plugIn, bool& stayDisabled)
{
    FaultDialogState state;
    state.plugIn = &plugIn;
    INT_PTR result = DialogBoxParamW(GetPlugInResourceModule(), MAKEINTRESOURCEW(IDD_PLUGIN_FAULT), nullptr,
                                     FaultDialogProc, reinterpret_cast<LPARAM>(&state));
    if (state.icon)
        DestroyIcon(state.icon);
    if (result == IDOK)
        stayDisabled = state.stayDisabled;
    return static_cast<int>(result);
}

int CQuarantine::ShowQuarantineDialog(HWND owner)
{
    // The -1 is the same value that DialogBoxParamW gives when the dialog cannot be created.
    if (!Begin())
        return -1;
    {
        // The inner block releases the mutex before End is called, and the reload comes before
        // WM_INITDIALOG reads the file list.
        std::lock_guard<std::recursive_mutex> g(lock);
        ReloadFiles();
    }
    End();
    QuarantineDialogState state;
    state.quarantine = this;
    return static_cast<int>(DialogBoxParamW(GetPlugInResourceModule(), MAKEINTRESOURCEW(IDD_PLUGIN_QUARANTINE),
                                            owner, QuarantineDialogProc, reinterpret_cast<LPARAM>(&state)));
}
