// The prompt dialogs 140 (device or removable drive) and 145 (disc).

#include "Products/Portwatch/Prompts.h"

#include "Platform/mfc/Dialog.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Portwatch/DeviceInstance.h"
#include "Products/Portwatch/Language.h"
#include "Products/Portwatch/NotifyWnd.h"
#include "Products/Portwatch/Reaction.h"
#include "Products/Portwatch/WatcherSettings.h"

#include <algorithm>

namespace
{
constexpr UINT kClosingString = 116; // "because you chose to do nothing ..."

class CPromptDlg;
std::vector<CPromptDlg*>& Prompts()
{
    static std::vector<CPromptDlg*> prompts;
    return prompts;
}

class CPromptDlg : public CDialog
{
public:
    explicit CPromptDlg(const PromptRecord& r) : record(r) {}
    PromptRecord record;
    HICON icon = nullptr;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetDlgItemText(IDC_PROMPT_NAME, record.thing ? record.thing->GetName().c_str() : u"");
        icon = record.thing ? record.thing->GetIcon() : nullptr;
        if (icon)
            SendDlgItemMessage(IDC_PROMPT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        CheckDlgButton(record.disc ? IDC_PROMPT_VIEW : IDC_PROMPT_IMPORT, BST_CHECKED);
        // Browsing the device is offered by nobody: the choice stays hidden and is never read.
        if (CWnd* browse = GetDlgItem(IDC_PROMPT_BROWSE))
            browse->ShowWindow(SW_HIDE);
        ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return TRUE;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) != 0)
            return TRUE; // only a plain command is the OK
        return CDialog::OnCommand(wParam, lParam);
    }

    void OnOK() override
    {
        if (IsDlgButtonChecked(IDC_PROMPT_IMPORT) == BST_CHECKED)
            record.choice = ActionImport;
        else if (IsDlgButtonChecked(IDC_PROMPT_NOTHING) == BST_CHECKED)
            record.choice = ActionNothing;
        else if (record.disc && IsDlgButtonChecked(IDC_PROMPT_SHELF) == BST_CHECKED)
            record.choice = ActionShelfDisc;
        else if (record.disc && IsDlgButtonChecked(IDC_PROMPT_VIEW) == BST_CHECKED)
            record.choice = ActionViewFiles;
        record.save = IsDlgButtonChecked(IDC_PROMPT_SAVE) == BST_CHECKED;
        if (record.save && record.choice == ActionNothing)
        {
            const std::u16string text = LoadWatcherString(kClosingString);
            const std::u16string title = LoadWatcherString(IDS_APP_NAME);
            ::MessageBoxW(GetSafeHwnd(), text.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
        }
        const PromptRecord chosen = record;
        DestroyWindow();
        // The window is gone; the choice may end the program.
        ApplyPromptChoice(chosen);
    }

    void OnCancel() override { DestroyWindow(); }

    void PostNcDestroy() override
    {
        if (icon)
            DestroyIcon(icon);
        auto& prompts = Prompts();
        prompts.erase(std::remove(prompts.begin(), prompts.end(), this), prompts.end());
        delete this;
    }
};
} // namespace

HWND OpenPrompt(const PromptRecord& record)
{
    auto* dialog = new CPromptDlg(record);
    Prompts().push_back(dialog);
    if (!dialog->Create(record.disc ? IDD_PROMPT_DISC : IDD_PROMPT_DEVICE, nullptr))
    {
        auto& prompts = Prompts();
        prompts.erase(std::remove(prompts.begin(), prompts.end(), dialog), prompts.end());
        delete dialog;
        return nullptr;
    }
    dialog->ShowWindow(SW_SHOW);
    return dialog->GetSafeHwnd();
}

void ClosePromptsOf(DeviceInstance* thing)
{
    const std::vector<CPromptDlg*> open = Prompts();
    for (CPromptDlg* prompt : open)
    {
        if (prompt->record.thing == thing)
            prompt->DestroyWindow();
    }
}

void CloseAllPrompts()
{
    const std::vector<CPromptDlg*> open = Prompts();
    for (CPromptDlg* prompt : open)
        prompt->DestroyWindow();
}

std::vector<HWND> GetOpenPrompts()
{
    std::vector<HWND> windows;
    for (CPromptDlg* prompt : Prompts())
        windows.push_back(prompt->GetSafeHwnd());
    return windows;
}

const PromptRecord* GetPromptRecord(HWND window)
{
    for (CPromptDlg* prompt : Prompts())
    {
        if (prompt->GetSafeHwnd() == window)
            return &prompt->record;
    }
    return nullptr;
}
