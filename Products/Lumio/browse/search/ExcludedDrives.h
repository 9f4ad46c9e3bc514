// The warnings shown when the user browses to a drive the catalog leaves out
// by default: a CD/DVD drive (dialog 11007) or a removable drive (11012).
//
// `CheckExcludedDrives` looks at the folders new to a selection, in order,
// and stops at the first one on such a drive (drive types 5 and 2 of the
// folder's volume). It answers 1 when the user cancels the selection (only
// the CD/DVD warning offers that), else 0. With the browser option
// "InformAboutShelfDiscs" off neither warning shows. Choosing to include a
// kind of drive from now on clears its "AlwaysExclude..." option and hands
// the catalog's roots of that kind ("CD/DVD", "Removable") to the browser's
// exclusion change.
//
// User-interface thread; the dialogs are modal over the browser frame.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/Dialog.h"

#include <string>

class IBrowser;

struct ExcludedDriveCheck
{
    IBrowser* browser = nullptr; // its options, data manager, frame and exclusion change
};

// 1: the selection is cancelled; 0: it goes ahead.
int CheckExcludedDrives(const ExcludedDriveCheck& check, const CDirRefTable& newFolders,
                        const CDirRefTable& currentFolders);

// The catalog's roots whose drive type text is `rootType` (case-insensitive)
// taken out of the excluded folders through the browser (mode 0, flags 0, 1);
// a root without an entry is skipped.
void IncludeCatalogRootsOfType(IBrowser* browser, HWND parent, const std::u16string& rootType);

class CExcludedCDDriveWarningDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 11007;
    static constexpr int kBrowseOnce = 11008;   // radio 0: browse the drive this time
    static constexpr int kCancelChoice = 11009; // radio 1: cancel the selection
    static constexpr int kIncludeAlways = 11010; // radio 2: include CD/DVD drives from now on
    static constexpr int kDoNotAsk = 11011;     // with radio 0 only

    CExcludedCDDriveWarningDlg(IBrowser* browser, CWnd* parent);
    // After OK: 1 when the selection is to be cancelled.
    int result = 0;
    int choice = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    IBrowser* browser;
};

class CExcludedRemoveableDriveWarningDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 11012;
    static constexpr int kInclude = 11012;      // include removable drives from now on
    static constexpr int kKeepExcluded = 11014;
    static constexpr int kDoNotShow = 3479;

    CExcludedRemoveableDriveWarningDlg(IBrowser* browser, CWnd* parent);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    bool DoNotShowChecked() const;
    IBrowser* browser;
};
