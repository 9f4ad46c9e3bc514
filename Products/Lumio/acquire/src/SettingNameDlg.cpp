/*
 * Asks for one name in a dialog. Each change of the edit field is read into name and decides
 * whether OK is enabled. OK then runs the caller's check, if there is one, and the dialog closes
 * only when the name is accepted.
 */
#include "Products/Lumio/acquire/SettingNameDlg.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

// Cuts spaces at both ends and keeps inner ones: " Trip 1 " has first 1 and last 6, giving the six
// characters "Trip 1". Tabs stay, and a text of spaces gives an empty string.
std::u16string TrimSpaces(const std::u16string& text)
{
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

CSettingNameDlg::CSettingNameDlg(SettingNameOptions o)
    : CDialog(kTemplate, o.parent), title(std::move(o.title)), check(o.check), userData(o.userData)
{
}

std::u16string CSettingNameDlg::ReadName() const
{
    HWND edit = ::GetDlgItem(GetSafeHwnd(), kName);
    const int length = ::GetWindowTextLengthW(edit);
    std::u16string text(size_t(length) + 1, u'\0');
    ::GetWindowTextW(edit, text.data(), length + 1);
    text.resize(size_t(length));
    return text;
}

BOOL CSettingNameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const HWND self = GetSafeHwnd();
    if (HWND shown = ::GetDlgItem(self, kDescription))
    {
        ::SetWindowTextW(shown, description.c_str());
        if (!showDescription)
        {
            // The label and the edit move up into half of the description's place.
            RECT gap{};
            ::GetWindowRect(shown, &gap);
            const int up = (gap.bottom - gap.top) / 2;
            ::ShowWindow(shown, SW_HIDE);
            for (HWND child = ::GetWindow(self, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            {
                const int id = ::GetDlgCtrlID(child);
                // Static labels carry the id -1, which can also read as 0xFFFF. Other controls,
                // such as the buttons, stay in place.
                if (id != kName && id != -1 && id != 0xFFFF)
                    continue;
                RECT r{};
                ::GetWindowRect(child, &r);
                // GetWindowRect answers in screen coordinates, while SetWindowPos places a child
                // in its parent's client area.
                POINT corner{r.left, r.top};
                ::ScreenToClient(self, &corner);
                ::SetWindowPos(child, nullptr, corner.x, corner.y - up, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            }
        }
    }
    ::SetWindowTextW(self, title.c_str());
    ::SetWindowTextW(::GetDlgItem(self, kName), name.c_str());
    // Sets the first state of OK from the proposed name.
    CheckName();
    return TRUE;
}

void CSettingNameDlg::CheckName()
{
    name = ReadName();
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), IDOK), !TrimSpaces(name).empty());
    ::SetFocus(::GetDlgItem(GetSafeHwnd(), kName));
}

void CSettingNameDlg::OnOK()
{
    name = ReadName();
    // A check refuses an empty name with its own message; without one an
    // empty name is not taken (OK stays disabled for it).
    if (check)
    {
        // The check sees the trimmed name, and that is also what GetName's caller receives.
        name = TrimSpaces(name);
        if (!check(name, this, userData))
            return;
    }
    else if (TrimSpaces(name).empty())
        return;
    EndDialog(IDOK);
}

LRESULT CSettingNameDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kName && HIWORD(wParam) == EN_CHANGE)
        CheckName();
    return CDialog::WindowProc(message, wParam, lParam);
}
