// The excluded-drive warnings (ExcludedDrives.h).
#include "Products/Lumio/browse/search/ExcludedDrives.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderRecords.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/Controls.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"

namespace
{
// Warns when a newly chosen folder lies on a CD or removable drive while the file list is set to
// exclude that kind, and applies the user's answer. CheckExcludedDrives reads the switches, looks
// for the first new folder on such a drive and shows one of two dialogs. The dialogs write the
// answers straight into the browser's options and, for a lasting inclusion, call
// IncludeCatalogRootsOfType to bring back the drives the catalog knows. Only the CD dialog hands a
// value to the caller, through its result field.
constexpr const char16_t* kRootTypeCD = u"CD/DVD";
constexpr const char16_t* kRootTypeRemovable = u"Removable";
// The browser's exclusion change: include (mode 0), no messages, checks skipped.
constexpr int kExclusionInclude = 0;
constexpr int kExclusionQuiet = 0;
constexpr int kExclusionSkipChecks = 1;

COptions* OptionsOf(IBrowser* browser) { return browser ? browser->GetOptions() : nullptr; }

bool Checked(HWND dialog, int id) { return ::SendMessageW(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
} // namespace

// Asks the catalog for its roots of one type, turns each path into an entry and gives the batch to
// the browser in one call. Past the database test browser is known to be non-null, so the last
// call needs no check of its own.
void IncludeCatalogRootsOfType(IBrowser* browser, HWND parent, const std::u16string& rootType)
{
    CDataManager* data = browser ? browser->GetDatabase() : nullptr;
    if (!data)
        return;
    std::vector<CEntryFolderRootRec> roots;
    data->GetCatalogRootsOfType(rootType.c_str(), roots);
    CDirRefTable drives;
    for (const CEntryFolderRootRec& root : roots)
    {
        const WCHAR* type = root.rootType.GetText();
        const WCHAR* path = root.systemPath.GetText();
        if (!type || _wcsicmp(type, rootType.c_str()) != 0 || !path || !*path)
            continue;
        // A root whose path yields no entry is left out, so the table holds no null entries.
        if (DirEntryRefCountPtr entry = data->GetDirEntry(path); !entry.IsNull())
            drives.Add(entry);
    }
    browser->ExcludeFolders(parent, kExclusionInclude, &drives, kExclusionQuiet, kExclusionSkipChecks);
}

// Answers 1 only when the CD dialog is left with OK on its cancel choice; otherwise 0, also
// without a browser or options.
int CheckExcludedDrives(const ExcludedDriveCheck& check, const CDirRefTable& newFolders,
                        const CDirRefTable& currentFolders)
{
    COptions* options = OptionsOf(check.browser);
    if (!options)
        return 0;
    int informShelfDiscs = 0, informRemovable = 0;
    {
        // The block ends the hold on this group before the next is taken and before the dialogs
        // run, whose handlers lock the same groups again.
        auto held = options->GetBrowserOptions().Lock();
        informShelfDiscs = held->informAboutShelfDiscs;
        informRemovable = held->informAboutRemoveableDrives;
    }
    // Off also silences the removable-drive warning.
    if (!informShelfDiscs)
        return 0;
    int excludeCD = 0, excludeRemovable = 0;
    {
        auto held = options->GetFileListOptions().Lock();
        excludeCD = held->alwaysExcludeCDDrives;
        excludeRemovable = held->alwaysExcludeRemovableDrives;
    }
    bool cdChosen = false, removableDue = false;
    // The first new folder on a CD or removable drive ends the search, so at most one of the two
    // warnings follows. With new folders on a hard disk, a CD and a removable drive, in that
    // order, only the CD counts.
    for (int i = 0; i < newFolders.GetCount(); ++i)
    {
        const DirEntryRefCountPtr folder = newFolders.GetAt(i);
        if (folder.IsNull())
            continue;
        // A folder already among the current ones is not new and raises no warning.
        bool known = false;
        for (int j = 0; j < currentFolders.GetCount() && !known; ++j)
            known = !currentFolders.GetAt(j).IsNull() && currentFolders.GetAt(j)->IsSameEntry(folder);
        if (known)
            continue;
        const UINT kind = folder->GetDriveType();
        if (kind == DRIVE_CDROM)
        {
            cdChosen = true;
            break;
        }
        if (kind == DRIVE_REMOVABLE)
        {
            removableDue = excludeRemovable && informRemovable;
            break;
        }
    }
    CWnd* parent = CWnd::FromHandle(check.browser->GetHostWindow());
    if (removableDue)
    {
        CExcludedRemoveableDriveWarningDlg dialog(check.browser, parent);
        dialog.DoModal();
    }
    if (cdChosen && excludeCD)
    {
        CExcludedCDDriveWarningDlg dialog(check.browser, parent);
        if (dialog.DoModal() == IDOK)
            return dialog.result;
    }
    return 0;
}

// ---- the CD/DVD warning ------------------------------------------------------------------

CExcludedCDDriveWarningDlg::CExcludedCDDriveWarningDlg(IBrowser* browser, CWnd* parent)
    : CDialog(kTemplate, parent), browser(browser)
{
}

// The choice (0, 1 or 2) is added to kBrowseOnce, so the radio ids must stay consecutive in the
// order browse once, cancel, include always.
BOOL CExcludedCDDriveWarningDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::CheckRadioButton(m_hWnd, kBrowseOnce, kIncludeAlways, kBrowseOnce + choice);
    ::EnableWindow(::GetDlgItem(m_hWnd, kDoNotAsk), choice == 0);
    return TRUE;
}

// Keeps the do-not-ask box usable only with the browse-once choice, the one case in which OnOK
// reads it.
BOOL CExcludedCDDriveWarningDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id >= kBrowseOnce && id <= kIncludeAlways)
    {
        ::CheckRadioButton(m_hWnd, kBrowseOnce, kIncludeAlways, id);
        ::EnableWindow(::GetDlgItem(m_hWnd, kDoNotAsk), id == kBrowseOnce);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CExcludedCDDriveWarningDlg::OnOK()
{
    choice = Checked(m_hWnd, kCancelChoice) ? 1 : Checked(m_hWnd, kIncludeAlways) ? 2 : 0;
    COptions* options = OptionsOf(browser);
    switch (choice)
    {
    case 0:
        if (options)
            options->GetBrowserOptions().Lock()->informAboutShelfDiscs = Checked(m_hWnd, kDoNotAsk) ? 0 : 1;
        result = 0;
        break;
    case 1:
        result = 1;
        break;
    // Include always: the lasting exclusion is switched off, then the CD drives the catalog knows
    // are included. The result is 0, so the caller does not see a cancel.
    default:
        if (options)
            options->GetFileListOptions().Lock()->alwaysExcludeCDDrives = 0;
        IncludeCatalogRootsOfType(browser, m_hWnd, kRootTypeCD);
        result = 0;
        break;
    }
    CDialog::OnOK();
}

// ---- the removable-drive warning --------------------------------------------------------

CExcludedRemoveableDriveWarningDlg::CExcludedRemoveableDriveWarningDlg(IBrowser* browser, CWnd* parent)
    : CDialog(kTemplate, parent), browser(browser)
{
}

bool CExcludedRemoveableDriveWarningDlg::DoNotShowChecked() const { return Checked(m_hWnd, kDoNotShow); }

// Both buttons store the do-not-show box; only kInclude also lifts the exclusion and brings the
// drives back. Everything else goes to the base class.
BOOL CExcludedRemoveableDriveWarningDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED || (id != kInclude && id != kKeepExcluded))
        return CDialog::OnCommand(wParam, lParam);
    COptions* options = OptionsOf(browser);
    if (options)
        options->GetBrowserOptions().Lock()->informAboutRemoveableDrives = DoNotShowChecked() ? 0 : 1;
    if (id == kInclude)
    {
        if (options)
            options->GetFileListOptions().Lock()->alwaysExcludeRemovableDrives = 0;
        IncludeCatalogRootsOfType(browser, m_hWnd, kRootTypeRemovable);
        EndDialog(IDOK);
    }
    else
        EndDialog(IDCANCEL);
    return TRUE;
}
