// Description import: the one-line descriptions other programs kept in
// "descript.ion" files (DescriptionFile.h) become the catalog captions of
// the files they describe.
//
// CImportDescriptionDlg imports one folder (ImportFolder), a folder with every
// folder below it (ImportTree: each sub-folder from its own description file
// of the chosen file's name, the deepest folders first, the chosen folder
// last), or, without showing itself, a list of folders reporting through a
// caller's progress window (ImportFolderList). The two visible imports show
// the modeless dialog 17116 of "Items.lrs" (progress bar 17130, status text
// 17131, Cancel) over a disabled parent and return once the user closed it.
//
// Applying a description file to a folder: every entry the folder lists is
// looked up by its file name (without regard to case); a found description
// goes to the entry, or for a shortcut to the entry it points to, as its
// caption (GetAssetID(2), which brings the file's folder into the catalog,
// then SetCaption). Names and descriptions are UTF-8 (the ANSI code page).
//
// Threads: everything runs on the thread of the parent window, which the
// imports keep responsive by handling its messages between entries. Cancel
// (or closing the dialog) is seen at the next entry or folder; the captions
// written until then stay.
//
//     CImportDescriptionDlg dialog(parent);
//     dialog.ImportTree(parent, dataManager, u"/photos/descript.ion");
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/mfc/Dialog.h"

#include <string>
#include <vector>

class CDataManager;
class CProgressWindow;
class DescriptionFile;
class CDirRefTable;

// Dialog template, controls and texts in "Items.lrs".
#define IDD_IMPORT_DESCRIPTIONS 17116
#define IDC_IMPORT_DESCRIPTIONS_PROGRESS 17130
#define IDC_IMPORT_DESCRIPTIONS_STATUS 17131
#define IDS_IMPORT_DESCRIPTIONS_CLOSE 17207  // the Cancel button's caption once done
#define IDS_IMPORT_DESCRIPTIONS_FOLDERS 17208 // "%d folders" at the end of a tree import
#define IDS_IMPORT_DESCRIPTIONS_LIST 17209   // the progress window's text of a list import

class CImportDescriptionDlg : public CDialog
{
public:
    explicit CImportDescriptionDlg(CWnd* parent = nullptr);
    ~CImportDescriptionDlg() override;

    // For the list import, which never makes the dialog's window.
    void SetDataManager(CDataManager* manager) { dataManager = manager; }
    void SetParentWindow(HWND window) { parentWindow = window; }

    // The folder of the chosen description file; the count of descriptions
    // applied is shown in the status text (its own text is the format).
    void ImportFolder(HWND parent, CDataManager* manager, const WCHAR* descriptionPath);
    // The folder of the chosen file and every folder below it.
    void ImportTree(HWND parent, CDataManager* manager, const WCHAR* descriptionPath);
    // Each folder of the list (a name below folderBase, or an absolute path)
    // from "descript.ion" in its description folder (the name below
    // descriptionBase, or the absolute path), else the first "*.ion" file
    // there; a folder with neither is passed over.
    void ImportFolderList(const std::vector<CWideString>& folders, const WCHAR* folderBase,
                          const WCHAR* descriptionBase, CProgressWindow* progress);

    BOOL IsCancelled() const { return cancelFlag != 0; }
    int GetProgressCounter() const { return progressCounter; }

protected:
    void OnCancel() override;
    void DoDataExchange(CDataExchange*) override {}

private:
    // Applies one description file to the entries of one folder listing;
    // with pumping, the dialog's messages are handled between entries and a
    // cancel ends the import (false). The number applied goes to *applied.
    bool ApplyDescriptions(const CDirRefTable& entries, const WCHAR* descriptionPath, bool pump, int* applied,
                           bool moveBarByEntry);
    // Handles the messages waiting; false (with the parent enabled) once
    // the user cancelled.
    bool PumpMessages();
    bool ListFolder(const WCHAR* folder, CDirRefTable& out);
    bool ShowDialog(HWND parent);
    void SetProgressRange(int count);
    void SetProgressPos(int position);
    void ShowStatus(const CWideString& text);
    void HideStatus();
    // Runs the dialog's messages until the user closes it.
    void WaitForClose();
    void EnableParent();
    // The folders below one (not itself), each one's own below it first.
    void WalkTree(const std::u16string& folder, bool import, int* count);
    void ImportOneFolder(const std::u16string& folder);

    CWideString descriptionFileName; // "/descript.ion" in a tree import
    HWND parentWindow = nullptr;
    CDataManager* dataManager = nullptr;
    int cancelFlag = 0;
    int progressCounter = 0;
};
