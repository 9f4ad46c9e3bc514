// CFileDialog: the open and save-as dialogs with their OPENFILENAMEW record.
//
//     CFileDialog dlg(TRUE, u"jpg", nullptr, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT,
//                     u"Pictures (*.jpg)|*.jpg|All files|*.*||", this);
//     WCHAR names[4096] = u"";
//     dlg.m_ofn.lpstrFile = names;          // room for several names
//     dlg.m_ofn.nMaxFile = 4096;
//     if (dlg.DoModal() == IDOK)
//         for (POSITION pos = dlg.GetStartPosition(); pos;)
//             Open(dlg.GetNextPathName(pos));
//
// The filter is written with "|" between the parts and "||" at the end. The
// caller may change m_ofn (size, flags, initial folder, buffer) between
// construction and DoModal.
#pragma once

#include "Platform/mfc/CommonDialog.h"
#include "Platform/mfc/Collections.h"
#include "Platform/windows/CommonDialogs.h"

class CFileDialog : public CCommonDialog
{
public:
    // dwSize 0: the full OPENFILENAMEW. bVistaStyle is accepted and has no
    // effect: the platform has one style of file dialog.
    explicit CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);

    // IDOK when a file was chosen, IDCANCEL when cancelled or refused
    // (CommDlgExtendedError says why).
    INT_PTR DoModal() override;

    // The chosen path; with several files chosen, their folder.
    CString GetPathName() const;
    // The name (with extension), the extension without its dot, the name
    // without extension, of the chosen file (the first one of several).
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

    // The chosen files one after the other: null when nothing was chosen.
    POSITION GetStartPosition() const;
    // The full path at pos; pos moves to the next file, null after the last.
    CString GetNextPathName(POSITION& pos) const;

    OPENFILENAMEW m_ofn{};

protected:
    BOOL m_bOpenFileDialog;
    WCHAR m_szFileName[MAX_PATH] = {};
    WCHAR m_szFileTitle[64] = {};
    std::u16string m_strFilter; // the filter with NULs in place of "|"
    std::u16string m_strDefExt;
};
