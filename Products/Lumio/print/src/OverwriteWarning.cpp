/*
 * Shows a modal question with three accepting buttons and returns the chosen button's id, turning
 * any other outcome into IDCANCEL.
 */
#include "Products/Lumio/print/OverwriteWarning.h"

int COverwriteWarning::Ask(const std::u16string& text)
{
    // Stored before DoModal, because OnInitDialog reads it while the dialog opens.
    question = text;
    const INT_PTR answer = DoModal();
    return answer == IDYES || answer == IDNO || answer == kYesToAll ? int(answer) : IDCANCEL;
}

BOOL COverwriteWarning::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kTextId, question.c_str());
    return TRUE;
}

BOOL COverwriteWarning::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (id == IDYES || id == IDNO || id == kYesToAll))
    {
        EndDialog(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
