// The save-changes dialog.
#include "Products/Lumio/viewer/SaveChangesDialog.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"

namespace
{
// Puts the choice about unsaved changes to the user and returns the id of the button pressed as
// the dialog's result. OnInitDialog picks the message, hides two extra lines and pulls the buttons
// and the bottom edge up by the height of the second line. Outside edit mode it also turns a
// control into a link; a click on it reaches Unfold through OnCommand, which shows the lines and
// undoes the move. foldHeight carries that distance from one to the other, so OnInitDialog must
// have run first.
constexpr UINT kButtons[] = {CSaveChangesDlg::kSave, CSaveChangesDlg::kSaveAs, CSaveChangesDlg::kDoNotSave, IDCANCEL};
constexpr COLORREF kLinkColour = RGB(0, 0, 255);

// GetWindowRect answers in screen coordinates, while MoveWindow wants a child's place in its
// parent's client area, hence the mapping. A control that does not exist gives an empty rectangle.
RECT ChildRect(HWND dialog, UINT id)
{
    RECT r{};
    HWND child = ::GetDlgItem(dialog, int(id));
    if (child && ::GetWindowRect(child, &r))
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}
} // namespace

CSaveChangesDlg::CSaveChangesDlg(CWnd* parent, BOOL textChoice, bool editMode)
    : CDialog(IDD, parent), textChoice(textChoice), editMode(editMode)
{
}

BOOL CSaveChangesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Edit mode wins over textChoice, which only decides between the other two texts.
    const UINT text = editMode ? kTextEditMode : textChoice ? kTextChanged : kTextChangedOther;
    SetDlgItemTextW(m_hWnd, kMessage, LoadAppString(text).GetString());
    // Folded: the two lines hidden, the buttons up by the second's height.
    const RECT second = ChildRect(m_hWnd, kMoreSecond);
    foldHeight = second.bottom - second.top;
    for (UINT id : {UINT(kMoreFirst), UINT(kMoreSecond)})
        ::ShowWindow(::GetDlgItem(m_hWnd, int(id)), SW_HIDE);
    MoveButtons(-foldHeight);
    if (editMode)
    {
        // The message over the whole width, twice as high; no link.
        RECT message = ChildRect(m_hWnd, kMessage), client{};
        ::GetClientRect(m_hWnd, &client);
        ::MoveWindow(::GetDlgItem(m_hWnd, kMessage), message.left, message.top, client.right - message.left - message.left,
                     2 * (message.bottom - message.top), TRUE);
        ::ShowWindow(::GetDlgItem(m_hWnd, kLink), SW_HIDE);
        ::SetFocus(::GetDlgItem(m_hWnd, kSaveAs));
        // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move
        // the focus to its own choice.
        return FALSE;
    }
    WCHAR linkText[128] = {};
    GetDlgItemTextW(m_hWnd, kLink, linkText, 128);
    if (link.SubclassDlgItem(kLink, this))
    {
        CHyperlinkBtn::Look look;
        link.Setup(nullptr, /*iconId=*/0, linkText, look);
        const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
        link.SetBackgroundColors(face, face);
        link.SetLinkColor(kLinkColour);
        link.SetHoverColor(kLinkColour);
    }
    ::SetFocus(::GetDlgItem(m_hWnd, kSave));
    return FALSE;
}

// Shifts the buttons and changes the dialog's height by the same dy, negative for up. With a
// foldHeight of 20, OnInitDialog passes -20 and Unfold +20, which cancel out.
void CSaveChangesDlg::MoveButtons(int dy)
{
    for (UINT id : kButtons)
    {
        const RECT r = ChildRect(m_hWnd, id);
        ::MoveWindow(::GetDlgItem(m_hWnd, int(id)), r.left, r.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
    }
    RECT frame{};
    ::GetWindowRect(m_hWnd, &frame);
    ::MoveWindow(m_hWnd, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top + dy, TRUE);
}

void CSaveChangesDlg::Unfold()
{
    if (unfolded)
        return;
    // Set before the move, and never cleared here: a second pass would push the buttons down and
    // grow the dialog again.
    unfolded = true;
    ::ShowWindow(::GetDlgItem(m_hWnd, kLink), SW_HIDE);
    for (UINT id : {UINT(kMoreFirst), UINT(kMoreSecond)})
        ::ShowWindow(::GetDlgItem(m_hWnd, int(id)), SW_SHOW);
    // The buttons back below the second line, the dialog taller by its height.
    MoveButtons(foldHeight);
}

BOOL CSaveChangesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED)
    {
        if (id == kSave || id == kSaveAs || id == kDoNotSave)
        {
            EndDialog(int(id));
            return TRUE;
        }
        if (id == kLink)
        {
            Unfold();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}
