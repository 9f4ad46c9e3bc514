// The fault dialog and the quarantine dialog.

#include "Common/plugins/PlugInDialogs.h"

#include "Common/plugins/PlugIn.h"
#include "Common/plugins/PlugInHost.h"
#include "Common/plugins/Quarantine.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Dialog.h"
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
    std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
    n = c ? GetWindowTextW(c, s.data(), n + 1) : 0;
    s.resize(static_cast<std::size_t>(n));
    return s;
}

std::u16string ResourceString(UINT id)
{
    const WCHAR* text = nullptr;
    int n = LoadStringW(GetPlugInResourceModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text ? std::u16string(text, static_cast<std::size_t>(n)) : std::u16string();
}

// ---- the fault dialog ------------------------------------------------------------------------------

struct FaultDialogState
{
    PlugIn* plugIn = nullptr;
    bool stayDisabled = false;
    HICON icon = nullptr;
};

// Replaces the template's one string argument; the template is ours, but a
// stray '%' must not reach the formatter with nothing to format.
std::u16string FillTemplate(const std::u16string& text, const std::u16string& argument)
{
    std::size_t at = text.find(u"%s");
    if (at == std::u16string::npos)
        return text;
    return text.substr(0, at) + argument + text.substr(at + 2);
}

INT_PTR FaultDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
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
            SendDlgItemMessageW(dialog, IDC_FAULT_ICON, STM_SETICON, 0, 0);
            DestroyIcon(s->icon);
            s->icon = nullptr;
        }
        return FALSE;
    default: return FALSE;
    }
}

// ---- the quarantine dialog --------------------------------------------------------------------------

struct QuarantineDialogState
{
    CQuarantine* quarantine = nullptr;
};

std::u16string NameOf(const std::u16string& path)
{
    std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string FolderOf(const std::u16string& path)
{
    std::size_t slash = path.find_last_of(u'/');
    if (slash == std::u16string::npos)
        return std::u16string();
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::u16string RowText(HWND list, int row)
{
    LRESULT n = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (n < 0)
        return std::u16string();
    std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<std::size_t>(n));
    return s;
}

void UpdateRemoveButton(HWND dialog)
{
    LRESULT selected = SendDlgItemMessageW(dialog, IDC_QUARANTINE_LIST, LB_GETSELCOUNT, 0, 0);
    HWND remove = GetDlgItem(dialog, IDC_QUARANTINE_REMOVE);
    // A button that is turned off hands the keyboard to the list first.
    if (selected <= 0 && GetFocus() == remove)
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_QUARANTINE_LIST)), TRUE);
    EnableWindow(remove, selected > 0);
}

void AddColumn(HWND header, int at, const std::u16string& text, int width)
{
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    item.cxy = width;
    SendMessageW(header, HDM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
}

// Both columns as wide as their widest text (heading included).
void SizeColumnsToContents(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_QUARANTINE_LIST);
    HWND header = GetDlgItem(dialog, IDC_QUARANTINE_HEADER);
    HDC hdc = GetDC(list);
    HGDIOBJ old = SelectObject(hdc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    auto width = [&](const std::u16string& s) {
        SIZE size{};
        GetTextExtentPoint32W(hdc, s.c_str(), static_cast<int>(s.size()), &size);
        return static_cast<int>(size.cx) + 12;
    };
    int name = width(ResourceString(IDS_QUARANTINE_NAME)), folder = width(ResourceString(IDS_QUARANTINE_FOLDER));
    int rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < rows; ++i)
    {
        std::u16string path = RowText(list, i);
        name = std::max(name, width(NameOf(path)));
        folder = std::max(folder, width(FolderOf(path)));
    }
    SelectObject(hdc, old);
    ReleaseDC(list, hdc);
    const int widths[2] = {name, folder};
    for (int i = 0; i < 2; ++i)
    {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = widths[i];
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
}

void DrawRow(HWND dialog, const DRAWITEMSTRUCT& dis)
{
    if (dis.itemID == static_cast<UINT>(-1))
        return;
    bool selected = (dis.itemState & ODS_SELECTED) != 0;
    FillRect(dis.hDC, &dis.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dis.hDC, TRANSPARENT);
    SetTextColor(dis.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    std::u16string path = RowText(dis.hwndItem, static_cast<int>(dis.itemID));
    const std::u16string cells[2] = {NameOf(path), FolderOf(path)};
    HWND header = GetDlgItem(dialog, IDC_QUARANTINE_HEADER);
    for (int column = 0; column < 2; ++column)
    {
        RECT cell{};
        SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&cell));
        RECT r{cell.left + 4, dis.rcItem.top, cell.right - 2, dis.rcItem.bottom};
        DrawTextW(dis.hDC, cells[column].c_str(), -1, &r,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (dis.itemState & ODS_FOCUS)
    {
        RECT f = dis.rcItem;
        DrawFocusRect(dis.hDC, &f);
    }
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
        HWND header = GetDlgItem(dialog, IDC_QUARANTINE_HEADER);
        AddColumn(header, 0, ResourceString(IDS_QUARANTINE_NAME), 100);
        AddColumn(header, 1, ResourceString(IDS_QUARANTINE_FOLDER), 100);
        HWND list = GetDlgItem(dialog, IDC_QUARANTINE_LIST);
        for (const std::string& file : s->quarantine->Files())
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::Utf8ToUtf16(file).c_str()));
        if (SendMessageW(list, LB_GETCOUNT, 0, 0) > 0)
            SizeColumnsToContents(dialog);
        CheckDlgButton(dialog, IDC_QUARANTINE_ENABLE, s->quarantine->IsEnabled() ? BST_CHECKED : BST_UNCHECKED);
        UpdateRemoveButton(dialog);
        return TRUE;
    }
    case WM_DRAWITEM:
        if (wParam == IDC_QUARANTINE_LIST && lParam)
        {
            DrawRow(dialog, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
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
            int row = 0;
            while (SendMessageW(list, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&row)) > 0)
            {
                SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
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
        UpdateRemoveButton(dialog);
        return TRUE;
    }
    case WM_NOTIFY: UpdateRemoveButton(dialog); return FALSE;
    default: return FALSE;
    }
}
} // namespace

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
    if (!Begin())
        return -1;
    {
        std::lock_guard<std::recursive_mutex> g(lock);
        ReloadFiles();
    }
    End();
    QuarantineDialogState state;
    state.quarantine = this;
    return static_cast<int>(DialogBoxParamW(GetPlugInResourceModule(), MAKEINTRESOURCEW(IDD_PLUGIN_QUARANTINE),
                                            owner, QuarantineDialogProc, reinterpret_cast<LPARAM>(&state)));
}
