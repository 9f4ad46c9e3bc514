/*
 * Lets the user manage the list of photo editors in one dialog and the name and program of a
 * single editor in a second. The rows carry pointers to the editors in the shared list, so
 * commands go from the focused row to its editor and change the list directly; OK then saves it.
 * The details dialog works on its controls and writes to the editor only on OK. Bold type for the
 * default editor and the ticks in the second column are drawn by custom draw from the current
 * state, not stored in the rows.
 */
#include "Products/Lumio/app/ConfigPhotoEditors.h"

#include "Platform/win32/WideString.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/PhotoEditorList.h"

#include <algorithm>
#include <memory>
#include <string>

namespace
{
constexpr int kTextLength = MAX_PATH;
constexpr const WCHAR* kProgramsFolder = u"/usr/bin";

// Returns at most kTextLength characters; the extra element is for the terminator.
std::u16string ControlText(HWND dialog, int id)
{
    WCHAR text[kTextLength + 1] = {};
    GetDlgItemTextW(dialog, id, text, kTextLength + 1);
    return text;
}
} // namespace

// ---- the list dialog ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConfigPhotoEditors, CDialog)
ON_BN_CLICKED(CConfigPhotoEditors::kAdd, OnAdd)
ON_BN_CLICKED(CConfigPhotoEditors::kEdit, OnEditFocused)
ON_BN_CLICKED(CConfigPhotoEditors::kRemove, OnRemove)
ON_BN_CLICKED(CConfigPhotoEditors::kSetDefault, OnSetDefault)
ON_NOTIFY(LVN_ITEMCHANGED, CConfigPhotoEditors::kList, OnItemChanged)
ON_NOTIFY(NM_DBLCLK, CConfigPhotoEditors::kList, OnDoubleClick)
ON_NOTIFY(NM_CLICK, CConfigPhotoEditors::kList, OnClick)
ON_NOTIFY(NM_CUSTOMDRAW, CConfigPhotoEditors::kList, OnCustomDraw)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CConfigPhotoEditors::CConfigPhotoEditors(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CConfigPhotoEditors::OnInitDialog()
{
    // Must come first, as the base class sets up the dialog before its controls are used.
    CDialog::OnInitDialog();
    list.Attach(::GetDlgItem(m_hWnd, kList));
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    RECT client{};
    list.GetClientRect(&client);
    list.InsertColumn(0, LoadAppString(kTextNameColumn).Left(80).GetString(), LVCFMT_LEFT, client.right / 2);
    list.InsertColumn(1, LoadAppString(kTextSeveralColumn).GetString(), LVCFMT_LEFT, client.right);
    FillList();
    // Does nothing if the list is empty; UpdateButtons then finds no editor and disables the three
    // buttons.
    FocusRow(0);
    UpdateButtons();
    return TRUE;
}

void CConfigPhotoEditors::OnDestroy()
{
    // The control belongs to the dialog, so the wrapper only lets go of it and does not destroy
    // the window.
    if (list.m_hWnd)
        list.Detach();
    if (boldFont)
        ::DeleteObject(boldFont);
    boldFont = nullptr;
    CDialog::OnDestroy();
}

void CConfigPhotoEditors::FillList()
{
    // Redrawing is off while the rows are replaced, to avoid flicker; turning it on again needs
    // the Invalidate that follows.
    list.SetRedraw(FALSE);
    list.DeleteAllItems();
    for (int i = 0; editors && i < editors->GetCount(); ++i)
        InsertRow(editors->GetAt(i));
    list.SetRedraw(TRUE);
    list.Invalidate();
}

int CConfigPhotoEditors::InsertRow(PhotoEditor* editor)
{
    // Column 1's tick is drawn after the row (OnCustomDraw) from the editor's flag.
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = list.GetItemCount();
    // The control copies the text on insertion and does not write to it, which permits the cast.
    item.pszText = const_cast<LPWSTR>(editor->GetName().c_str());
    // The row refers to the editor by pointer, so a row must go when its editor is removed from
    // the list.
    item.lParam = reinterpret_cast<LPARAM>(editor);
    return list.InsertItem(&item);
}

int CConfigPhotoEditors::FocusedRow() const { return list.GetNextItem(-1, LVNI_FOCUSED); }

// Answers null for -1, which FocusedRow gives without a focused row, so callers need only test the
// pointer.
PhotoEditor* CConfigPhotoEditors::EditorOfRow(int row) const
{
    return row < 0 || row >= list.GetItemCount() ? nullptr : reinterpret_cast<PhotoEditor*>(list.GetItemData(row));
}

// Selection and focus are set together, because the commands act on the focused row while the user
// sees the selected one.
void CConfigPhotoEditors::FocusRow(int row)
{
    if (row < 0 || row >= list.GetItemCount())
        return;
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.EnsureVisible(row, FALSE);
}

void CConfigPhotoEditors::UpdateButtons()
{
    const PhotoEditor* editor = EditorOfRow(FocusedRow());
    // Detected editors can be made the default but not edited or removed.
    const BOOL own = editor && !editor->IsDetected();
    ::EnableWindow(::GetDlgItem(m_hWnd, kEdit), own);
    ::EnableWindow(::GetDlgItem(m_hWnd, kRemove), own);
    ::EnableWindow(::GetDlgItem(m_hWnd, kSetDefault), editor != nullptr);
}

void CConfigPhotoEditors::OnAdd()
{
    auto editor = std::make_unique<PhotoEditor>();
    CEditorDetailsDlg details(this, *editor);
    if (details.DoModal() != IDOK || !editors)
        return;
    // Taken before the move, after which the unique_ptr is empty. It is used only if the list
    // accepted the editor.
    PhotoEditor* added = editor.get();
    if (!editors->AddUnique(std::move(editor)))
    {
        MessageBoxW(m_hWnd, LoadAppString(kTextListedAlready).GetString(), nullptr, MB_OK);
        return;
    }
    FocusRow(InsertRow(added));
    UpdateButtons();
}

void CConfigPhotoEditors::OnEditFocused()
{
    const int row = FocusedRow();
    PhotoEditor* editor = EditorOfRow(row);
    if (!editor || editor->IsDetected())
        return;
    CEditorDetailsDlg details(this, *editor);
    if (details.DoModal() != IDOK)
        return;
    // The row holds a copy of the name, so it has to be set again after an edit. The tick needs no
    // update, being drawn from the editor.
    list.SetItemText(row, 0, editor->GetName().c_str());
    FocusRow(row);
}

void CConfigPhotoEditors::OnRemove()
{
    const int row = FocusedRow();
    PhotoEditor* editor = EditorOfRow(row);
    if (editor && editors && editors->Remove(editor))
    {
        // The row goes only after the list has removed the editor. Focus then stays at the same
        // index, which is now the next editor; after removing row 3 of rows 0 to 3, min(3, 2)
        // moves it to the new last row.
        list.DeleteItem(row);
        if (list.GetItemCount() == 0)
        {
            list.SetColumnWidth(0, kEmptyNameWidth);
            list.SetColumnWidth(1, kEmptySeveralWidth);
        }
        else
            FocusRow(std::min(row, list.GetItemCount() - 1));
    }
    UpdateButtons();
}

void CConfigPhotoEditors::OnSetDefault()
{
    const PhotoEditor* editor = EditorOfRow(FocusedRow());
    if (!editor || !editors)
        return;
    // The default is kept as an index. The whole list is repainted because the old default loses
    // its bold type and the new one gains it.
    editors->SetDefaultIndex(editors->IndexOf(editor));
    list.Invalidate();
}

// The changes are already in the list at this point; this writes them out.
void CConfigPhotoEditors::OnOK()
{
    if (editors)
        editors->Save();
    CDialog::OnOK();
}

void CConfigPhotoEditors::OnItemChanged(NMHDR*, LRESULT* result)
{
    UpdateButtons();
    *result = 0;
}

void CConfigPhotoEditors::OnDoubleClick(NMHDR*, LRESULT* result)
{
    OnEditFocused();
    *result = 0;
}

void CConfigPhotoEditors::OnClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // Where the click fell, in the list's coordinates.
    POINT at{};
    // The notification's own data is not used; the position is read from the cursor and converted
    // for the hit test.
    GetCursorPos(&at);
    list.ScreenToClient(&at);
    LVHITTESTINFO hit{};
    hit.pt = at;
    list.SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    PhotoEditor* editor = EditorOfRow(hit.iItem);
    // A click outside the rows yields no editor, and one on the name only moves the focus.
    if (!editor || hit.iSubItem != 1)
        return;
    RECT cell{};
    cell.top = 1; // the sub-item
    // The message reads its request from the rectangle, sub-item in top and kind of area in left,
    // and then overwrites it with the cell's bounds.
    cell.left = LVIR_BOUNDS;
    if (!list.SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(hit.iItem), reinterpret_cast<LPARAM>(&cell)) ||
        at.x > cell.left + kTickWidth)
        return;
    // Toggles the flag in the editor and repaints just this cell, where OnCustomDraw reads it.
    editor->SetTakesSeveralFiles(editor->TakesSeveralFiles() ? FALSE : TRUE);
    list.InvalidateRect(&cell, FALSE);
}

void CConfigPhotoEditors::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    *result = CDRF_DODEFAULT;
    HFONT listFont = reinterpret_cast<HFONT>(list.SendMessage(WM_GETFONT));
    if (!listFont)
        listFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    switch (draw->nmcd.dwDrawStage)
    {
    // Asks for the two later stages handled below; without these flags neither the fonts nor the
    // ticks would be drawn.
    case CDDS_PREPAINT: *result = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT; break;
    case CDDS_ITEMPREPAINT:
    {
        // The default editor's row in bold, the others in the list's font.
        const int row = static_cast<int>(draw->nmcd.dwItemSpec);
        const bool isDefault =
            editors && row >= 0 && editors->IndexOf(EditorOfRow(row)) == editors->GetDefaultIndex();
        // Made on first use from the list's font with only the weight changed, then kept until
        // OnDestroy deletes it.
        if (isDefault && !boldFont)
        {
            LOGFONTW font{};
            ::GetObjectW(listFont, sizeof font, &font);
            font.lfWeight = FW_BOLD;
            boldFont = ::CreateFontIndirectW(&font);
        }
        ::SelectObject(draw->nmcd.hdc, isDefault && boldFont ? boldFont : listFont);
        *result = CDRF_NEWFONT;
        break;
    }
    case CDDS_POSTPAINT:
        // Column 1 of every row: ticked for an editor of several files.
        for (int row = 0; row < list.GetItemCount(); ++row)
        {
            const PhotoEditor* editor = EditorOfRow(row);
            RECT cell{};
            // Filled anew for every row, since the message replaces the request with its answer.
            cell.top = 1;
            cell.left = LVIR_BOUNDS;
            if (!editor ||
                !list.SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)))
                continue;
            // Centres the tick in the cell's height. For a cell from 20 to 40 and a kTickWidth of
            // 16, top is 20 + (20 - 16) / 2 = 22, and the box runs from 23 to 37.
            const int top = cell.top + (cell.bottom - cell.top - kTickWidth) / 2;
            RECT box{cell.left + 1, top + 1, cell.left + kTickWidth - 1, top + kTickWidth - 1};
            ::DrawFrameControl(draw->nmcd.hdc, &box, DFC_BUTTON,
                               DFCS_BUTTONCHECK | (editor->TakesSeveralFiles() ? DFCS_CHECKED : 0));
        }
        break;
    default: break;
    }
}

// ---- the details dialog ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditorDetailsDlg, CDialog)
ON_BN_CLICKED(CEditorDetailsDlg::kBrowse, OnBrowse)
END_MESSAGE_MAP()

CEditorDetailsDlg::CEditorDetailsDlg(CWnd* parent, PhotoEditor& editor) : CDialog(IDD, parent), editor(editor) {}

// An editor without a path is taken as new. Cancelling the file choice then cancels the whole
// dialog, and OnAdd drops its editor.
BOOL CEditorDetailsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemTextW(m_hWnd, kName, editor.GetName().c_str());
    SetDlgItemTextW(m_hWnd, kPath, editor.GetPath().c_str());
    // A new editor starts with choosing its program.
    if (editor.GetPath().empty() && !Browse())
        EndDialog(IDCANCEL);
    return TRUE;
}

// Returns false if no file was chosen and leaves both controls as they were.
bool CEditorDetailsDlg::Browse()
{
    WCHAR file[MAX_PATH + 1] = {};
    // The current name serves as the initial file name, cut to fit the buffer.
    lstrcpynW(file, ControlText(m_hWnd, kName).c_str(), MAX_PATH);
    // The filter's text holds its pairs separated by '|'.
    std::u16string filter = LoadAppString(kTextBrowseFilter).GetString();
    for (char16_t& c : filter)
        if (c == u'|')
            c = 0;
    // The filter must end with two zeros: this one and the terminator of c_str(). "A|*.a" becomes
    // "A", zero, "*.a", zero, zero.
    filter.push_back(0);
    const CString title = LoadAppString(kTextBrowseTitle);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    // Without a name to start from, the programs' own folder.
    if (!file[0])
        ofn.lpstrInitialDir = kProgramsFolder;
    ofn.lpstrTitle = title.GetString();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_DONTADDTORECENT | OFN_EXPLORER;
    if (!GetOpenFileNameW(&ofn))
        return false;
    SetDlgItemTextW(m_hWnd, kPath, file);
    // The name the program gives itself.
    PhotoEditor chosen;
    // A temporary editor derives the name, so the one being edited stays untouched until OK.
    chosen.SetPath(file);
    chosen.BuildDisplayName();
    SetDlgItemTextW(m_hWnd, kName, chosen.GetName().c_str());
    if (HWND name = ::GetDlgItem(m_hWnd, kName))
    {
        ::SetFocus(name);
        ::SendMessageW(name, EM_SETSEL, 0, -1);
    }
    return true;
}

// The only place where this dialog changes the editor; after Cancel it keeps its old name and
// path.
void CEditorDetailsDlg::OnOK()
{
    editor.SetName(ControlText(m_hWnd, kName));
    editor.SetPath(ControlText(m_hWnd, kPath));
    CDialog::OnOK();
}
