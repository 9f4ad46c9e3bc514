// The external editors dialog (template 242): the browser's editor list in
// a list control, the program's found editors first; the user adds, edits
// and removes editors of his own (a second dialog, template 235, asks one
// editor's name and program, with a browse button), ticks the ones that take
// several files at once (a click on the tick box of column 1) and chooses the
// default editor (drawn bold). The list is edited in place; OK writes it to
// the registry, Cancel leaves the edits in memory unwritten.
//
//     CConfigPhotoEditors dialog(CWnd::FromHandle(frame));
//     dialog.SetEditorList(&editors);
//     dialog.DoModal();
//
// User-interface thread.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/ListCtrl.h"

class CPhotoEditorList;
class PhotoEditor;

class CConfigPhotoEditors : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 242
    };
    static constexpr int kList = 3863, kAdd = 3888, kEdit = 3830, kRemove = 3831, kSetDefault = 3889;
    // Column titles, the refusal of a program listed already.
    static constexpr UINT kTextNameColumn = 1263, kTextSeveralColumn = 1374, kTextListedAlready = 1264;
    // Column 1's tick box: a click this far right of the column's left edge hits it.
    static constexpr int kTickWidth = 16;
    // The column widths once the list is emptied.
    static constexpr int kEmptyNameWidth = 130, kEmptySeveralWidth = 200;

    explicit CConfigPhotoEditors(CWnd* parent);
    void SetEditorList(CPhotoEditorList* list) { editors = list; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The dialog's actions (its buttons and the list's clicks).
    void OnAdd();
    void OnEditFocused();
    void OnRemove();
    void OnSetDefault();
    CListCtrl& GetList() { return list; }

private:
    void FillList();
    int InsertRow(PhotoEditor* editor);
    void UpdateButtons();
    int FocusedRow() const;
    PhotoEditor* EditorOfRow(int row) const;
    void FocusRow(int row);
    void OnItemChanged(NMHDR*, LRESULT* result);
    void OnDoubleClick(NMHDR*, LRESULT* result);
    void OnClick(NMHDR* header, LRESULT* result);
    void OnCustomDraw(NMHDR* header, LRESULT* result);
    void OnDestroy();

    CPhotoEditorList* editors = nullptr;
    CListCtrl list;
    HFONT boldFont = nullptr;
};

// The editor details dialog (template 235): the name (3805) and program
// (3866) of one editor, a browse button (3865) choosing the program in the
// open dialog (the name then follows the program). A new editor (no
// program yet) starts with the open dialog; cancelling it ends the dialog.
// IDOK when confirmed, the record then holding the texts.
class CEditorDetailsDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 235
    };
    static constexpr int kName = 3805, kPath = 3866, kIcon = 3864, kBrowse = 3865;
    // The open dialog's title and filter.
    static constexpr UINT kTextBrowseTitle = 1098, kTextBrowseFilter = 1099;

    CEditorDetailsDlg(CWnd* parent, PhotoEditor& editor);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The open dialog for the program: the path and the name fields follow
    // the choice; false when cancelled.
    bool Browse();

private:
    void OnBrowse() { Browse(); }

    PhotoEditor& editor;
};
