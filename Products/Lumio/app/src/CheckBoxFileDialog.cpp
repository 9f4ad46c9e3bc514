// The check-box file dialog: the read-only box of the explorer form relabelled
// from its hook.
#include "Products/Lumio/app/CheckBoxFileDialog.h"

#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Dialog.h"

#include <algorithm>

namespace
{
constexpr int kCheckBoxId = chx1; // the file dialog's read-only box (1040)
constexpr int kRightMarginDlu = 7;
} // namespace

CCheckBoxFileDialog::CCheckBoxFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension, LPCWSTR fileName,
                                         DWORD flags, LPCWSTR filter, CWnd* parent)
    : CFileDialog(openFileDialog, defaultExtension, fileName, flags, filter, parent, /*dwSize=*/0,
                  /*bVistaStyle=*/TRUE)
{
}

INT_PTR CCheckBoxFileDialog::DoModal()
{
    // The box is the choice: it shows, and the hook relabels it.
    m_ofn.Flags = (m_ofn.Flags & ~static_cast<DWORD>(OFN_HIDEREADONLY)) | OFN_EXPLORER | OFN_ENABLEHOOK;
    m_ofn.lpfnHook = reinterpret_cast<void*>(&CCheckBoxFileDialog::Hook);
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    return CFileDialog::DoModal();
}

UINT_PTR CCheckBoxFileDialog::Hook(HWND child, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return 0;
    const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
    if (const auto* self = ofn ? reinterpret_cast<const CCheckBoxFileDialog*>(ofn->lCustData) : nullptr)
        self->Relabel(::GetParent(child));
    // The dialog keeps its own focus.
    return 0;
}

void CCheckBoxFileDialog::Relabel(HWND fileDialog) const
{
    const HWND box = fileDialog ? ::GetDlgItem(fileDialog, kCheckBoxId) : nullptr;
    if (!box)
        return; // a plain file dialog then
    ::SetWindowTextW(box, caption.c_str());
    // Twice as wide, as far as the dialog's right margin.
    RECT r{};
    ::GetWindowRect(box, &r);
    ::MapWindowPoints(nullptr, fileDialog, reinterpret_cast<POINT*>(&r), 2);
    RECT client{}, margin{0, 0, kRightMarginDlu, 0};
    ::GetClientRect(fileDialog, &client);
    ::MapDialogRect(fileDialog, &margin);
    const LONG right = std::max(r.right, std::min(2 * r.right - r.left, client.right - margin.right));
    ::MoveWindow(box, r.left, r.top, right - r.left, r.bottom - r.top, TRUE);
}
