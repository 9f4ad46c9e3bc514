// The rename dialog's procedure.

#include "Common/foundation/RenameItemDialog.h"

#include "Common/foundation/AppWindowRoutines.h"
#include "Common/foundation/HelpBridge.h"
#include "Common/foundation/TemplateDialogs.h"
#include "Common/foundation/WindowRoutines.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"

#include <algorithm>
#include <string>

namespace
{
// Control id and help id pairs for control help, ended by two zeros.
const DWORD kRenameHelpIds[] = {IDC_RENAME_NAME, 10114, 0, 0};

// The dialog keeps the caller's buffer (the name it started with until OK)
// and the resource instance.
struct RenameState
{
    // The caller's buffer must hold MAX_PATH characters: OK writes up to MAX_PATH - 1 of them and
    // a terminator.
    LPWSTR name;
    HINSTANCE instance;
};

// max counts characters without the terminator, so the buffer gets one more for GetDlgItemTextW to
// end the text in. The string is then cut to the count returned, which drops the unused zeros.
std::u16string EditText(HWND dialog, int max)
{
    std::u16string text(static_cast<size_t>(max) + 1, u'\0');
    int n = static_cast<int>(GetDlgItemTextW(dialog, IDC_RENAME_NAME, text.data(), max + 1));
    text.resize(static_cast<size_t>(std::max(n, 0)));
    return text;
}

// OK is enabled only while the edit text differs from the caller's name. The comparison is exact,
// so a change of case alone counts as a rename.
void UpdateOk(HWND dialog, const RenameState* state)
{
    bool changed = EditText(dialog, MAX_PATH) != std::u16string(state->name);
    EnableWindow(GetDlgItem(dialog, IDOK), changed ? TRUE : FALSE);
}

INT_PTR RenameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG has stored the pointer; WM_COMMAND checks for that.
    auto* state = reinterpret_cast<RenameState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message)
    {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        state = reinterpret_cast<RenameState*>(lParam);
        CenterWindowOver(dialog, GetParent(dialog));
        SetDlgItemTextW(dialog, IDC_RENAME_NAME, state->name);
        // With this limit the text read back on OK, at most MAX_PATH - 1 characters, is the whole
        // of what was typed.
        SendDlgItemMessageW(dialog, IDC_RENAME_NAME, EM_LIMITTEXT, MAX_PATH - 1, 0);
        UpdateOk(dialog, state);
        return TRUE;
    case WM_COMMAND:
        if (!state)
            return FALSE;
        switch (LOWORD(wParam))
        {
        case IDC_RENAME_NAME:
            if (HIWORD(wParam) == EN_CHANGE)
                UpdateOk(dialog, state);
            return TRUE;
        case IDOK:
        {
            std::u16string text = EditText(dialog, MAX_PATH - 1);
            // A refused name leaves the dialog open and the caller's buffer as it was.
            if (ValidateFileNameDefault(state->instance, dialog, text.c_str()))
            {
                std::copy(text.begin(), text.end(), state->name);
                state->name[text.size()] = 0;
                EndDialog(dialog, IDOK);
            }
            return TRUE;
        }
        case IDCANCEL:
            // Cancel ends with 0 and never writes to the caller's buffer.
            EndDialog(dialog, 0);
            return TRUE;
        case IDHELP:
            return TRUE;
        }
        return FALSE;
    case WM_HELP:
    {
        auto* info = reinterpret_cast<LPHELPINFO>(lParam);
        if (info && info->iContextType == HELPINFO_WINDOW)
            HtmlHelpW(static_cast<HWND>(info->hItemHandle), HelpFilePath.c_str(), HH_TP_HELP_WM_HELP,
                      reinterpret_cast<DWORD_PTR>(kRenameHelpIds));
        return TRUE;
    }
    }
    return FALSE;
}
} // namespace

INT_PTR RenameItemDialog(HINSTANCE instance, HWND owner, LPWSTR name)
{
    if (!name)
        return -1;
    // The state lives on this stack frame and the dialog holds a bare pointer to it, so it must
    // not outlive this call.
    RenameState state{name, instance};
    return RunDialogFromTemplate(instance, MAKEINTRESOURCEW(114), owner, RenameProc,
                                 reinterpret_cast<LPARAM>(&state));
}
