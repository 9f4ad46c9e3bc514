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

// The page counts as initialized only after Refill has put its values into the controls.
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
    // Room for the terminator, which GetDlgItemTextW writes as well; the resize to the copied
    // length then drops it. A missing or empty control gives an empty string.
    std::u16string text(std::size_t(std::max(length, 0)) + 1, u'\0');
    text.resize(std::size_t(::GetDlgItemTextW(GetSafeHwnd(), id, text.data(), length + 1)));
    return text;
}

// ---- contact sheets ----------------------------------------------------------------------------

LRESULT CContactSheetFormatDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Sizes can arrive before OnInitDialog has created the detail page, hence the test of its
    // window.
    if (message == WM_SIZE && detail.GetSafeHwnd())
    {
        HWND group = ::GetDlgItem(GetSafeHwnd(), kGroupBox);
        const int w = LOWORD(lParam), h = HIWORD(lParam);
        if (group)
            ::MoveWindow(group, 0, 0, w, h, TRUE);
        // The detail page sits inside the group box, lower at the top to clear its title: 200 by
        // 100 leaves 186 by 78. Tiny sizes stop at 0.
        constexpr int kInset = 7, kTop = 15;
        ::MoveWindow(detail.GetSafeHwnd(), kInset, kTop, std::max(w - 2 * kInset, 0), std::max(h - kTop - kInset, 0), TRUE);
    }
    return CPrintSettingsPage::WindowProc(message, wParam, lParam);
}

BOOL CContactSheetFormatDlg::OnInitDialog()
{
    // Calls CDialog directly, so the shared page's Refill isn't run from here.
    CDialog::OnInitDialog();
    detail.Create(CContactSheetFormatDetailDlg::kTemplate, this);
    detail.ShowWindow(SW_SHOW);
    initialized = true;
    return TRUE;
}


