// What the settings pages share, and the contact-sheet, output and text pages.
#include "Products/Lumio/print/PrintDialogPages.h"

#include "PrintText.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Printers.h"
#include "Platform/windows/Printing.h"
#include "Products/Lumio/print/PrintDlg.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr UINT kGridText = 13181; // "%d columns, %d rows"

HINSTANCE Texts(CPrintDlg& dialog) { return dialog.GetRequest().resources; }
} // namespace

BOOL CPrintSettingsPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    Refill();
    initialized = true;
    return TRUE;
}

std::u16string CPrintSettingsPage::ItemText(int id) const
{
    const int length = ::GetWindowTextLengthW(::GetDlgItem(GetSafeHwnd(), id));
    std::u16string text(std::size_t(std::max(length, 0)) + 1, u'\0');
    text.resize(std::size_t(::GetDlgItemTextW(GetSafeHwnd(), id, text.data(), length + 1)));
    return text;
}

// ---- contact sheets ----------------------------------------------------------------------------

BOOL CContactSheetFormatDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    detail.Create(CContactSheetFormatDetailDlg::kTemplate, this);
    detail.ShowWindow(SW_SHOW);
    initialized = true;
    return TRUE;
}

void CContactSheetFormatDetailDlg::Refill()
{
    const ContactSheetSettings& s = dialog.GetContactSheetSettings();
    SetDlgItemText(kSummary,
                   win32::Format(LoadPrintText(Texts(dialog), kGridText).c_str(), int(s.iThumbColumns),
                                 int(s.iThumbRows))
                       .c_str());
}

void CContactSheetFormatDetailDlg::SetColumnRange(int, int maximum, int) { maxColumns = maximum; }

void CContactSheetFormatDetailDlg::SetRowRange(int, int maximum, int) { maxRows = maximum; }

void CContactSheetFormatDetailDlg::LoadDefaultPreset()
{
    ContactSheetSettings& s = dialog.GetContactSheetSettings();
    const std::u16string key = dialog.GetRequest().settingsKey;
    const std::u16string path = ContactSheetPresetToLoad(key, dialog.GetLaunchKind(), s);
    const CSettingsKey preset(HKEY_CURRENT_USER, path.c_str());
    ReadContactSheetSettings(preset, s, dialog.GetLaunchKind() == kLaunchContactSheetFiles);
    Refill();
}

void CContactSheetFormatDetailDlg::SavePreset()
{
    const ContactSheetSettings& s = dialog.GetContactSheetSettings();
    const std::u16string key = dialog.GetRequest().settingsKey;
    if (key.empty())
        return;
    CSettingsKey preset(HKEY_CURRENT_USER,
                        ContactSheetPresetToSave(key, dialog.GetLaunchKind(), s, /*asDefault=*/false).c_str());
    WriteContactSheetSettings(preset, s);
}

int CContactSheetFormatDetailDlg::SavePresets()
{
    const ContactSheetSettings& s = dialog.GetContactSheetSettings();
    const std::u16string key = dialog.GetRequest().settingsKey;
    if (key.empty())
        return 0;
    CSettingsKey preset(HKEY_CURRENT_USER,
                        ContactSheetPresetToSave(key, dialog.GetLaunchKind(), s, /*asDefault=*/true).c_str());
    WriteContactSheetSettings(preset, s);
    return 1;
}

