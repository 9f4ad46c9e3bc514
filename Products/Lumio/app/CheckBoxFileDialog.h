// A file dialog that offers one yes-or-no choice beside the chosen file: the
// dialog's own read-only check box (control 1040) carries the caller's
// caption, and the choice comes back as the read-only flag.
//
//     CCheckBoxFileDialog dialog(TRUE, u"ion", u"*.ion", flags, filter, parent);
//     dialog.SetCheckBoxText(u"Include the subfolders");
//     if (dialog.DoModal() == IDOK) Import(dialog.GetPathName(), dialog.IsChecked());
//
// It runs as the explorer form with a hook (the platform's own open dialog),
// so the check box shows whatever flags the caller gave.
#pragma once

#include "Platform/mfc/FileDialog.h"

#include <string>

class CCheckBoxFileDialog : public CFileDialog
{
public:
    CCheckBoxFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags,
                        LPCWSTR filter, CWnd* parent);

    // The check box's caption; call before DoModal (empty until set).
    void SetCheckBoxText(const WCHAR* text) { caption = text ? text : u""; }
    INT_PTR DoModal() override;
    // Whether the user left the box ticked (after IDOK).
    BOOL IsChecked() const { return GetReadOnlyPref(); }

private:
    static UINT_PTR Hook(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
    // Gives the file dialog's check box the caption, widened to show it.
    void Relabel(HWND fileDialog) const;

    std::u16string caption;
};
