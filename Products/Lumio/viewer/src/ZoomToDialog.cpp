// The zoom-to dialog.
#include "Products/Lumio/viewer/ZoomToDialog.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/viewer/ViewerZoom.h"

#include <cstdlib>
#include <string>

namespace
{
// The typed text as a number; text that is none gives 0.
double NumberOf(const std::u16string& text)
{
    // strtod needs narrow text. A character outside ASCII becomes '?', which ends the number
    // there, so digits in front of it still count.
    std::string narrow;
    for (char16_t c : text)
        narrow.push_back(c < 0x80 ? char(c) : '?');
    char* end = nullptr;
    const double value = std::strtod(narrow.c_str(), &end);
    // An end that never moved means no number was read. Trailing text is accepted: "150%" gives
    // 150.
    return end == narrow.c_str() ? 0.0 : value;
}

// The message's two "%s" in turn.
std::u16string Fill(std::u16string format, const std::u16string& first, const std::u16string& second)
{
    // Each round replaces the first "%s" still present, so the second value lands in the second
    // place. This relies on the first value holding no "%s" itself, which is true of the digits
    // passed here. A format with fewer places is left without the surplus values.
    for (const std::u16string* value : {&first, &second})
        if (const size_t at = format.find(u"%s"); at != std::u16string::npos)
            format.replace(at, 2, *value);
    return format;
}

std::u16string Digits(int n)
{
    // Digits and a minus sign are ASCII, so widening byte by byte is enough.
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}
} // namespace

BOOL CZoomToDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND box = ::GetDlgItem(m_hWnd, kZoomBox);
    SendMessageW(box, CB_LIMITTEXT, kMostChars, 0);
    for (int step : viewer::kZoomSteps)
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Digits(step).c_str()));
    // Set after the list is filled, so the field shows the caller's text, which need not be one of
    // the steps.
    SetWindowTextW(box, text.c_str());
    CheckDlgButton(kLock, lock ? BST_CHECKED : BST_UNCHECKED);
    switch (choice)
    {
    case kChoiceFitWhole: CheckDlgButton(kFitWhole, BST_CHECKED); break;
    case kChoiceFitWidth: CheckDlgButton(kFitWidth, BST_CHECKED); break;
    case kChoiceFitHeight: CheckDlgButton(kFitHeight, BST_CHECKED); break;
    case kChoiceCustom:
        CheckDlgButton(kCustom, BST_CHECKED);
        // Only digits are typed into the box's field.
        if (HWND field = ::GetWindow(box, GW_CHILD))
            SetWindowLongW(field, GWL_STYLE, GetWindowLongW(field, GWL_STYLE) | ES_NUMBER);
        ::SetFocus(box);
        // FALSE tells the dialog manager that the focus was set here; with TRUE it would move it
        // to its default control.
        return FALSE;
    default: break;
    }
    return TRUE;
}

void CZoomToDlg::OnOK()
{
    HWND box = ::GetDlgItem(m_hWnd, kZoomBox);
    WCHAR typed[kMostChars + 2] = {};
    // The count includes the terminating zero, so at most kMostChars characters arrive, the same
    // limit the box was given.
    GetWindowTextW(box, typed, kMostChars + 1);
    // The text and the lock are stored before the range is checked, so they change even when the
    // dialog stays open.
    text = typed;
    lock = IsDlgButtonChecked(kLock) == BST_CHECKED ? 1 : 0;
    const double value = NumberOf(text);
    // Both limits are themselves accepted.
    if (value >= viewer::kLeastZoomPercent && value <= viewer::kMostZoomPercent)
    {
        // The last checked button wins.
        const std::pair<UINT, int> buttons[] = {{kFitWhole, kChoiceFitWhole},
                                                {kFitWidth, kChoiceFitWidth},
                                                {kFitHeight, kChoiceFitHeight},
                                                {kCustom, kChoiceCustom}};
        // With no button checked, choice keeps the value it came in with.
        for (const auto& [id, chosen] : buttons)
            if (IsDlgButtonChecked(id) == BST_CHECKED)
                choice = chosen;
        EndDialog(IDOK);
        return;
    }
    // The message box borrows the dialog's own title.
    WCHAR title[128] = {};
    GetWindowTextW(m_hWnd, title, 128);
    const std::u16string message = Fill(LoadAppString(kTextOutOfRange).GetString(), Digits(viewer::kLeastZoomPercent),
                                        Digits(viewer::kMostZoomPercent));
    MessageBoxW(m_hWnd, message.c_str(), title, MB_OK | MB_ICONERROR);
    ::SetFocus(box);
    // Selecting an entry also replaces the typed text: too small a value becomes the first step,
    // too large a one the last. Text that is no number counts as 0 and so is treated as too small.
    SendMessageW(box, CB_SETCURSEL, value < viewer::kLeastZoomPercent ? 0 : int(viewer::kZoomSteps.size()) - 1, 0);
}
