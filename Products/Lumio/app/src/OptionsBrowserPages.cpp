/*
 * Implements two option pages, one for general browser behaviour and one for the folder tree.
 * LoadOptions copies the stored options into the controls and remembers what it loaded;
 * SaveOptions reads the controls back and writes just the values that differ, calling SetModified
 * for each. SetDefaults changes the page alone, so its choices are stored by a later SaveOptions.
 * Groups from COptions are locked for short stretches, while the application-wide options are
 * saved by the browser page itself.
 */
#include "Products/Lumio/app/OptionsBrowserPages.h"

#include "Common/items/FolderBrowser.h"
#include "Common/items/KestrelShim.h"
#include "Common/items/ShellRoutines.h"
#include "Common/foundation/SysVersion.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "OptionsPageSupport.h"

namespace
{
// The version code of the desktop whose folder browser comes from the helper library.
constexpr int kHelperBrowserVersion = 9;
} // namespace

using optionspage::CheckState;

// ---- the browser page ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptionsNewBrowserDlg, COptionsDlgTemplate)
ON_BN_CLICKED(COptionsNewBrowserDlg::kBrowse, OnBrowseDefaultFolder)
ON_BN_CLICKED(COptionsNewBrowserDlg::kTrayIcon, OnTrayIconClicked)
ON_WM_DESTROY()
END_MESSAGE_MAP()

COptionsNewBrowserDlg::COptionsNewBrowserDlg(CWnd* parent, COptions* options)
    : COptionsDlgTemplate(IDD, parent, options, kTitle)
{
}

COptionsNewBrowserDlg::~COptionsNewBrowserDlg()
{
    // Covers a page closed without SaveOptions, which otherwise frees the lists.
    FreeFolders();
}

CGlobalOptions& COptionsNewBrowserDlg::Globals()
{
    return optionspage::AppGlobals(m_options, m_ownGlobals);
}

BOOL COptionsNewBrowserDlg::OnInitDialog()
{
    COptionsDlgTemplate::OnInitDialog();
    // Kept in a member because the button goes on using the icon until OnDestroy.
    m_browseIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBrowseIcon));
    if (CWnd* browse = GetDlgItem(kBrowse); browse && m_browseIcon)
        SetButtonIconThemed(browse->m_hWnd, m_browseIcon);
    FillSchemeList();
    return TRUE;
}

void COptionsNewBrowserDlg::OnDestroy()
{
    CDialog::OnDestroy();
    // WM_DESTROY reaches a window before its children are destroyed, so the button can still be
    // found. It lets go of the icon before the icon is destroyed.
    if (CWnd* browse = GetDlgItem(kBrowse))
        ReleaseButtonIconThemed(browse->m_hWnd);
    if (m_browseIcon)
        ::DestroyIcon(m_browseIcon);
    m_browseIcon = nullptr;
}

void COptionsNewBrowserDlg::FillSchemeList()
{
    // Both OnInitDialog and LoadOptions call this; whichever comes first fills the list, and the
    // other must not add the entries twice.
    if (SendDlgItemMessage(kScheme, CB_GETCOUNT) > 0)
        return;
    const std::pair<UINT, int> entries[] = {{kLightSchemeText, kColorSchemeLight}, {kDarkSchemeText, kColorSchemeDark}};
    for (const auto& [text, scheme] : entries)
    {
        const CString name = LoadAppString(text);
        const LRESULT index =
            SendDlgItemMessage(kScheme, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(name)));
        // The scheme's number travels with its entry, so nothing depends on the position: if the
        // box sorts its texts and puts the dark scheme first, index 0 still yields
        // kColorSchemeDark. A negative index means the entry was not added.
        if (index >= 0)
            SendDlgItemMessage(kScheme, CB_SETITEMDATA, WPARAM(index), LPARAM(scheme));
    }
}

int COptionsNewBrowserDlg::SchemeIndexOf(int scheme)
{
    const int count = int(SendDlgItemMessage(kScheme, CB_GETCOUNT));
    for (int i = 0; i < count; ++i)
        if (int(SendDlgItemMessage(kScheme, CB_GETITEMDATA, WPARAM(i))) == scheme)
            return i;
    // As a selection, -1 leaves the combo box with no entry chosen.
    return -1;
}

void COptionsNewBrowserDlg::EnableTrayChoices()
{
    // Changes whether the two boxes can be used, not whether they are checked; OnTrayIconClicked
    // does the clearing.
    const BOOL on = Checked(kTrayIcon);
    for (int id : {kRunInTray, kRunOnStartup})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
}

void COptionsNewBrowserDlg::FreeFolders()
{
    ShellFree(m_defaultFolder);
    ShellFree(m_loadedDefaultFolder);
    // LoadOptions, SaveOptions and the destructor all come through here, so the pointers are
    // cleared to keep a list from being freed twice.
    m_defaultFolder = m_loadedDefaultFolder = nullptr;
}

void COptionsNewBrowserDlg::LoadOptions()
{
    FillSchemeList();
    int scheme = 0;
    {
        auto browser = m_options->GetBrowserOptions();
        auto guard = browser.Lock();
        m_loadedClearHistory = guard->clearHistoryOnExit;
        m_loadedFullPath = guard->showFullPathInTitle;
        m_loadedStartInLast = guard->startInLastDir;
        // The page may be loaded again, so lists from an earlier load go before the members are
        // overwritten.
        FreeFolders();
        // The page owns two lists: m_defaultFolder follows the user's choice, while the copy stays
        // as loaded for the comparison in SaveOptions.
        if (guard->GetDefaultFolder(&m_defaultFolder) && m_defaultFolder)
            m_loadedDefaultFolder = CopyPidl(m_defaultFolder);
    }
    {
        const CGlobalOptions& globals = Globals();
        m_loadedTrayIcon = globals.showTrayIcon;
        m_loadedRunInTray = globals.runInTray;
        m_loadedRunOnStartup = globals.runOnStartup;
        m_loadedExceptionFilter = globals.useExceptionFilter;
    }
    // The lock is a temporary and ends with this statement.
    scheme = m_options->GetGenericOptions().Lock()->colorScheme;
    // This is a position in the list, not a scheme number. A stored scheme that has no entry gives
    // -1 and an empty selection; if the user leaves it so, SaveOptions compares -1 with -1 and
    // keeps the stored number.
    m_loadedScheme = SchemeIndexOf(scheme);

    CheckDlgButton(kClearHistory, CheckState(m_loadedClearHistory));
    CheckDlgButton(kTrayIcon, CheckState(m_loadedTrayIcon));
    CheckDlgButton(kRunInTray, CheckState(m_loadedRunInTray));
    CheckDlgButton(kRunOnStartup, CheckState(m_loadedRunOnStartup));
    CheckDlgButton(kFullPath, CheckState(m_loadedFullPath));
    CheckDlgButton(kExceptionFilter, CheckState(m_loadedExceptionFilter));
    SendDlgItemMessage(kScheme, CB_SETCURSEL, WPARAM(m_loadedScheme));
    CheckDlgButton(kStartInLastFolder, CheckState(m_loadedStartInLast));
    // Setting a check from code sends no click message, so the dependent boxes are enabled or
    // disabled by hand.
    EnableTrayChoices();
    // Lets a long path be shortened in its middle, so its end stays readable.
    if (CWnd* label = GetDlgItem(kDefaultFolderLabel))
        label->ModifyStyle(0, SS_PATHELLIPSIS);
    ShowFolder(m_defaultFolder);
}

void COptionsNewBrowserDlg::ShowFolder(LPCITEMIDLIST list)
{
    if (!list)
        return;
    // Every list here is a path but the desktop's, which has no name of its
    // own: the label then keeps its text.
    WCHAR path[MAX_PATH] = {};
    if (SHGetPathFromIDListW(list, path))
        SetDlgItemText(kDefaultFolderLabel, path);
}

void COptionsNewBrowserDlg::OnTrayIconClicked()
{
    EnableTrayChoices();
    if (!Checked(kTrayIcon))
    {
        // Boxes that can no longer be reached must not stay checked, or SaveOptions would store
        // them. Checking the tray icon again does not bring them back: off and on leaves both
        // cleared.
        CheckDlgButton(kRunInTray, BST_UNCHECKED);
        CheckDlgButton(kRunOnStartup, BST_UNCHECKED);
    }
}

// Lets the user pick the default folder, trying the helper library first where the system version
// calls for it. The choice stays in the page until SaveOptions.
void COptionsNewBrowserDlg::OnBrowseDefaultFolder()
{
    const CString title = LoadAppString(kBrowseTitle).Left(MAX_PATH);
    LPITEMIDLIST chosen = nullptr;
    // Becomes true once the helper has given an answer, even a cancelled one, so that the user is
    // not shown a second browser.
    bool asked = false;
    if (IsWindowsVersionAtLeast(kHelperBrowserVersion))
    {
        KestrelShimPtr shim;
        KestrelShim::Acquire(shim);
        if (!shim.IsNull())
        {
            const HRESULT hr = shim->BrowseForFolder(m_hWnd, title, m_defaultFolder, &chosen);
            // A helper library without a folder browser answers E_FAIL: the
            // window system's browser stands in.
            asked = hr != E_FAIL;
            // Three outcomes: E_FAIL leaves asked false and goes on to the other browser; another
            // failure, or success without a list, ends here; success with a list skips the other
            // browser and is taken over below.
            if (asked && (hr < 0 || !chosen))
            {
                // The early return needs its own release, since it skips the one below.
                KestrelShim::Release(shim);
                return;
            }
        }
        KestrelShim::Release(shim);
    }
    if (!asked && !::BrowseForFolder(m_hWnd, title, m_defaultFolder, &chosen, /*newFolderButton=*/false))
        return;
    if (!chosen)
        return;
    // The old list served as the starting folder, so it is freed after the browser has closed. The
    // page keeps a copy of the choice and frees the one it was handed.
    ShellFree(m_defaultFolder);
    m_defaultFolder = CopyPidl(chosen);
    ShowFolder(m_defaultFolder);
    ShellFree(chosen);
}

// Compares each control with the value remembered by LoadOptions, so an option that the user did
// not touch is not written back over a change made elsewhere in the meantime.
void COptionsNewBrowserDlg::SaveOptions()
{
    const int clearHistory = Checked(kClearHistory), runInTray = Checked(kRunInTray), fullPath = Checked(kFullPath),
              exceptionFilter = Checked(kExceptionFilter), startInLast = Checked(kStartInLastFolder),
              trayIcon = Checked(kTrayIcon), runOnStartup = Checked(kRunOnStartup);
    const int schemeIndex = int(SendDlgItemMessage(kScheme, CB_GETCURSEL));
    CGlobalOptions& globals = Globals();
    bool globalsChanged = false;
    {
        // The browser group is locked in short blocks and released before the application-wide
        // options are touched.
        auto browser = m_options->GetBrowserOptions();
        auto guard = browser.Lock();
        if (clearHistory != m_loadedClearHistory)
        {
            guard->clearHistoryOnExit = clearHistory;
            SetModified();
        }
    }
    if (runInTray != m_loadedRunInTray)
    {
        globals.runInTray = runInTray;
        globalsChanged = true;
        SetModified();
    }
    {
        auto browser = m_options->GetBrowserOptions();
        auto guard = browser.Lock();
        if (fullPath != m_loadedFullPath)
        {
            guard->showFullPathInTitle = fullPath;
            SetModified();
        }
    }
    if (exceptionFilter != m_loadedExceptionFilter)
    {
        globals.useExceptionFilter = exceptionFilter;
        globalsChanged = true;
        SetModified();
    }
    if (schemeIndex != m_loadedScheme)
    {
        // With nothing selected there is no entry to ask for its number, so -1 is stored.
        const int scheme = schemeIndex < 0 ? -1 : int(SendDlgItemMessage(kScheme, CB_GETITEMDATA, WPARAM(schemeIndex)));
        // The lock ends with this statement and is not held during the broadcast. The new scheme
        // is selected first, so windows that react to the broadcast can already use it.
        m_options->GetGenericOptions().Lock()->colorScheme = scheme;
        SelectColorScheme(scheme);
        if (CLumioApp* app = GetLumioApp())
            app->BroadcastSysColorChange();
        SetModified();
    }
    {
        auto browser = m_options->GetBrowserOptions();
        auto guard = browser.Lock();
        if (startInLast != m_loadedStartInLast)
        {
            guard->startInLastDir = startInLast;
            SetModified();
        }
    }
    if (trayIcon != m_loadedTrayIcon)
    {
        globals.showTrayIcon = trayIcon;
        globalsChanged = true;
        SetModified();
    }
    // The lists are separate copies, so their pointers differ even for an unchanged folder; the
    // contents have to be compared.
    if (!IsSamePIDL(m_defaultFolder, m_loadedDefaultFolder))
    {
        m_options->GetBrowserOptions().Lock()->SetDefaultFolder(m_defaultFolder);
        SetModified();
    }
    // Both lists are freed after SetDefaultFolder has received the new one; the next LoadOptions
    // fetches them again.
    FreeFolders();
    if (runOnStartup != m_loadedRunOnStartup)
    {
        globals.runOnStartup = runOnStartup; // the group keeps the autostart entry
        globalsChanged = true;
        SetModified();
    }
    // The application-wide group is no part of the store the host saves:
    // its changes are written here, the autostart entry with them.
    if (globalsChanged)
        globals.Save();
    // The icon follows its option at once.
    if (trayIcon != m_loadedTrayIcon)
        if (CLumioApp* app = GetLumioApp())
            app->UpdateTrayIcon();
}

// Puts the controls back to their defaults without touching the stored options or the remembered
// values, so SaveOptions later sees just the real differences.
void COptionsNewBrowserDlg::SetDefaults()
{
    for (int id : {kClearHistory, kTrayIcon, kRunInTray, kRunOnStartup, kFullPath, kExceptionFilter, kStartInLastFolder})
        CheckDlgButton(id, BST_UNCHECKED);
    SendDlgItemMessage(kScheme, CB_SETCURSEL, WPARAM(SchemeIndexOf(kColorSchemeLight)));
    // The tray box was cleared from code, which sends no click, so the two dependent boxes are
    // disabled here.
    EnableTrayChoices();
    if (CWnd* label = GetDlgItem(kDefaultFolderLabel))
        label->ModifyStyle(0, SS_PATHELLIPSIS);
    LPITEMIDLIST pictures = nullptr;
    // If the pictures folder cannot be found, the current choice stays.
    if (GetMyPicturesPIDL(&pictures) && pictures)
    {
        ShellFree(m_defaultFolder);
        // The page takes over this list without copying it, so it is not freed here.
        m_defaultFolder = pictures;
        ShowFolder(m_defaultFolder);
    }
}

// ---- the folders page ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptionsFolderDlg, COptionsDlgTemplate)
ON_BN_CLICKED(COptionsFolderDlg::kEasySelect, OnEasySelect)
END_MESSAGE_MAP()

COptionsFolderDlg::COptionsFolderDlg(CWnd* parent, COptions* options)
    : COptionsDlgTemplate(IDD, parent, options, kTitle)
{
}

void COptionsFolderDlg::LoadOptions()
{
    {
        // The block releases the tree group before the browser group is locked.
        auto tree = m_options->GetFolderTreeOptions();
        auto guard = tree.Lock();
        m_loadedEasySelect = guard->showEasySelect;
        m_loadedConfirmMove = guard->confirmMove;
        m_loadedOverlay = guard->showExcludedOverlay;
        m_loadedTooltip = guard->enableEasySelectTooltip;
    }
    m_loadedArchives = m_options->GetBrowserOptions().Lock()->showArchivesInTree;
    CheckDlgButton(kEasySelect, CheckState(m_loadedEasySelect));
    CheckDlgButton(kConfirmMove, CheckState(m_loadedConfirmMove));
    CheckDlgButton(kArchives, CheckState(m_loadedArchives));
    CheckDlgButton(kExcludedOverlay, CheckState(m_loadedOverlay));
    CheckDlgButton(kEasySelectTooltip, CheckState(m_loadedTooltip));
    // Reuses the click handler to bring the tooltip box in line with the value just loaded.
    OnEasySelect();
}

void COptionsFolderDlg::OnEasySelect()
{
    // The tooltip box is disabled but keeps its check, so turning easy select off and on again
    // restores the earlier choice.
    if (CWnd* tooltip = GetDlgItem(kEasySelectTooltip))
        tooltip->EnableWindow(Checked(kEasySelect));
}

void COptionsFolderDlg::SaveOptions()
{
    const int easySelect = Checked(kEasySelect), tooltip = Checked(kEasySelectTooltip),
              confirmMove = Checked(kConfirmMove), archives = Checked(kArchives), overlay = Checked(kExcludedOverlay);
    {
        // One lock covers three options of the tree group. With easy select cleared and the
        // tooltip still checked, the first is stored as off and the second stays on.
        auto tree = m_options->GetFolderTreeOptions();
        auto guard = tree.Lock();
        if (easySelect != m_loadedEasySelect)
        {
            guard->showEasySelect = easySelect;
            SetModified();
        }
        if (tooltip != m_loadedTooltip)
        {
            guard->enableEasySelectTooltip = tooltip; // kept while easy select is off
            SetModified();
        }
        if (confirmMove != m_loadedConfirmMove)
        {
            guard->confirmMove = confirmMove;
            SetModified();
        }
    }
    if (archives != m_loadedArchives)
    {
        m_options->GetBrowserOptions().Lock()->showArchivesInTree = archives;
        SetModified();
    }
    if (overlay != m_loadedOverlay)
    {
        // The tree group was released above, so it is fetched and locked once more for this one
        // field.
        m_options->GetFolderTreeOptions().Lock()->showExcludedOverlay = overlay;
        SetModified();
    }
}

void COptionsFolderDlg::SetDefaults()
{
    CheckDlgButton(kEasySelect, BST_CHECKED);
    CheckDlgButton(kEasySelectTooltip, BST_CHECKED);
    CheckDlgButton(kConfirmMove, BST_CHECKED);
    CheckDlgButton(kArchives, BST_UNCHECKED);
    CheckDlgButton(kExcludedOverlay, BST_CHECKED);
    // Easy select was checked from code, so the tooltip box is enabled through the handler.
    OnEasySelect();
}
