#include "Products/Lumio/app/OptionsDatabaseDlg.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/MessageBoxes.h"
#include "Common/items/FolderBrowser.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/DateTimePick.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsExclusionListDlg.h"
#include "Products/Lumio/app/PropertiesOptions.h"
#include "OptionValues.h"
#include "OptionsPageSupport.h"

#include <algorithm>

using optionspage::CheckState;

namespace
{
constexpr int kPictureBuffer = 128;
} // namespace

BEGIN_MESSAGE_MAP(COptionsNewDatabaseDlg, COptionsDlgTemplate)
ON_BN_CLICKED(COptionsNewDatabaseDlg::kBrowse, OnBrowse)
ON_BN_CLICKED(COptionsNewDatabaseDlg::kBackupReminder, OnBackupReminder)
ON_BN_CLICKED(COptionsNewDatabaseDlg::kDateModeOn, UpdateDateControls)
ON_BN_CLICKED(COptionsNewDatabaseDlg::kExclusions, OnExcludedFolders)
ON_WM_DESTROY()
END_MESSAGE_MAP()

COptionsNewDatabaseDlg::COptionsNewDatabaseDlg(CWnd* parent, COptions* options, options_frame::IBrowser* browser)
    : COptionsDlgTemplate(IDD, parent, options, kTitle), m_browser(browser)
{
}

COptionsNewDatabaseDlg::~COptionsNewDatabaseDlg() = default;

CGlobalOptions& COptionsNewDatabaseDlg::Globals()
{
    return optionspage::AppGlobals(m_options, m_ownGlobals);
}

CString COptionsNewDatabaseDlg::DefaultCatalogFolder()
{
    return options::JoinFolder(options::LocalAppDataFolder(), u"Vor Systems\\Catalogs\\120\\Default");
}

BOOL COptionsNewDatabaseDlg::OnInitDialog()
{
    optionspage::FillComboFromText(this, kInterval, kIntervalNames);
    COptionsDlgTemplate::OnInitDialog();
    if (CWnd* label = GetDlgItem(kCatalogFolder))
        label->ModifyStyle(0, SS_PATHELLIPSIS);
    m_browseIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBrowseIcon));
    if (CWnd* browse = GetDlgItem(kBrowse); browse && m_browseIcon)
        SetButtonIconThemed(browse->m_hWnd, m_browseIcon);
    SetPickerFormat();
    OnBackupReminder();
    UpdateDateControls();
    return TRUE;
}

void COptionsNewDatabaseDlg::OnExcludedFolders()
{
    // The exclusions themselves reach the catalog from the dialog at once.
    COptionsExclusionListDlg dialog(nullptr, m_options, m_browser);
    dialog.DoModal();
    if (dialog.IsModified())
        SetModified();
}

void COptionsNewDatabaseDlg::OnDestroy()
{
    if (CWnd* browse = GetDlgItem(kBrowse))
        ReleaseButtonIconThemed(browse->m_hWnd);
    CDialog::OnDestroy();
    if (m_browseIcon)
        ::DestroyIcon(m_browseIcon);
    m_browseIcon = nullptr;
}

void COptionsNewDatabaseDlg::SetPickerFormat()
{
    WCHAR picture[kPictureBuffer] = {};
    GetLocalDateTimeFormat(picture, kPictureBuffer, TRUE, TRUE);
    SendDlgItemMessage(kDatePicker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(picture));
}

void COptionsNewDatabaseDlg::OnBackupReminder()
{
    const BOOL on = Checked(kBackupReminder);
    for (int id : {kIntervalLabel, kInterval})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
}

void COptionsNewDatabaseDlg::UpdateDateControls()
{
    const BOOL on = Checked(kDateModeOn);
    for (int id : {kFirstDateMode, kFirstDateMode + 1, kFirstDateMode + 2, kDatePicker})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
}

void COptionsNewDatabaseDlg::LoadOptions()
{
    CString folder;
    Globals().GetDBPath(folder);
    SetDlgItemText(kCatalogFolder, folder);
    {
        auto display = m_options->GetDisplayOptions();
        auto guard = display.Lock();
        m_loadedBackupReminder = guard->showBackupReminder;
        m_loadedInterval = guard->backupTimeInterval;
    }
    int dateMode = 0;
    FILETIME specific{};
    {
        auto list = m_options->GetFileListOptions();
        auto guard = list.Lock();
        m_loadedImportExif = guard->importExifMetadata;
        dateMode = guard->dbDateMode;
        specific = guard->specificDateTime;
    }
    {
        auto properties = m_options->GetPropertiesOptions();
        auto guard = properties.Lock();
        m_loadedAskKeywords = !guard->GetConflictDontAsk(kKeywordsField);
        m_loadedAskCategories = !guard->GetConflictDontAsk(kCategoriesField);
    }
    m_loadedEmbedReminder = !m_options->GetBrowserOptions().Lock()->dontShowEmbedVorInfo;

    CheckDlgButton(kBackupReminder, CheckState(m_loadedBackupReminder));
    SendDlgItemMessage(kInterval, CB_SETCURSEL, WPARAM(m_loadedInterval));
    CheckDlgButton(kImportExif, CheckState(m_loadedImportExif));
    CheckDlgButton(kAskKeywords, CheckState(m_loadedAskKeywords));
    CheckDlgButton(kAskCategories, CheckState(m_loadedAskCategories));
    CheckDlgButton(kEmbedReminder, CheckState(m_loadedEmbedReminder));
    CheckDlgButton(kDateModeOn, CheckState(dateMode > 0));
    const int index = dateMode > 0 ? std::min(dateMode, kDateModes) - 1 : 0;
    for (int i = 0; i < kDateModes; ++i)
        CheckDlgButton(kFirstDateMode + i, CheckState(i == index));
    SYSTEMTIME time{};
    if (FileTimeToSystemTime(&specific, &time))
        SendDlgItemMessage(kDatePicker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}

void COptionsNewDatabaseDlg::SaveOptions()
{
    CString folder;
    GetDlgItemText(kCatalogFolder, folder);
    folder = folder.Left(MAX_PATH);
    CString stored;
    CGlobalOptions& globals = Globals();
    globals.GetDBPath(stored);
    // File names are case-sensitive here: only the same text is no change.
    if (folder != stored)
    {
        globals.SetDBPath(folder);
        globals.Save(); // no part of the store the host saves
        SetModified();
        ResourceMessageBox(AfxGetResourceHandle(), m_hWnd, kMovedText, kMovedCaption, MB_OK | MB_ICONINFORMATION);
    }
    const int backupReminder = Checked(kBackupReminder), importExif = Checked(kImportExif);
    const int interval = int(SendDlgItemMessage(kInterval, CB_GETCURSEL));
    {
        auto display = m_options->GetDisplayOptions();
        auto guard = display.Lock();
        if (backupReminder != m_loadedBackupReminder)
        {
            guard->showBackupReminder = backupReminder;
            SetModified();
        }
        if (interval != m_loadedInterval)
        {
            guard->backupTimeInterval = interval;
            SetModified();
        }
    }
    if (importExif != m_loadedImportExif)
    {
        m_options->GetFileListOptions().Lock()->importExifMetadata = importExif;
        SetModified();
        if (importExif)
            m_importExifSwitchedOn = TRUE;
    }
    const int askKeywords = Checked(kAskKeywords), askCategories = Checked(kAskCategories),
              embedReminder = Checked(kEmbedReminder);
    {
        auto properties = m_options->GetPropertiesOptions();
        auto guard = properties.Lock();
        if (askKeywords != m_loadedAskKeywords)
        {
            guard->SetConflictDontAsk(&kKeywordsField, !askKeywords);
            SetModified();
        }
        if (askCategories != m_loadedAskCategories)
        {
            guard->SetConflictDontAsk(&kCategoriesField, !askCategories);
            SetModified();
        }
    }
    if (embedReminder != m_loadedEmbedReminder)
    {
        m_options->GetBrowserOptions().Lock()->dontShowEmbedVorInfo = !embedReminder;
        SetModified();
    }

    // The catalog's date for new files, at every save.
    auto list = m_options->GetFileListOptions();
    auto guard = list.Lock();
    if (Checked(kDateModeOn))
    {
        int index = 0;
        for (int i = 0; i < kDateModes; ++i)
            if (Checked(kFirstDateMode + i))
                index = i;
        guard->dbDateMode = index + 1;
        SYSTEMTIME time{};
        if (index + 1 != kSpecificDateMode ||
            SendDlgItemMessage(kDatePicker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) != GDT_VALID)
            GetLocalTime(&time);
        FILETIME when{};
        if (SystemTimeToFileTime(&time, &when))
            guard->specificDateTime = when;
    }
    else
        guard->dbDateMode = 0;
}

void COptionsNewDatabaseDlg::SetDefaults()
{
    SetDlgItemText(kCatalogFolder, DefaultCatalogFolder());
    CheckDlgButton(kBackupReminder, BST_CHECKED);
    SendDlgItemMessage(kInterval, CB_SETCURSEL, kDefaultInterval);
    CheckDlgButton(kImportExif, BST_CHECKED);
    CheckDlgButton(kAskKeywords, BST_CHECKED);
    CheckDlgButton(kAskCategories, BST_CHECKED);
    CheckDlgButton(kEmbedReminder, BST_UNCHECKED);
    CheckDlgButton(kDateModeOn, BST_UNCHECKED);
    for (int i = 0; i < kDateModes; ++i)
        CheckDlgButton(kFirstDateMode + i, CheckState(i == 0));
    SetPickerFormat();
    SYSTEMTIME now;
    GetLocalTime(&now);
    SendDlgItemMessage(kDatePicker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&now));
    OnBackupReminder();
    UpdateDateControls();
}

void COptionsNewDatabaseDlg::OnBrowse()
{
    CString folder;
    GetDlgItemText(kCatalogFolder, folder);
    LPITEMIDLIST initial = PathToPidl(folder, nullptr);
    LPITEMIDLIST chosen = nullptr;
    if (::BrowseForFolder(m_hWnd, LoadAppString(kBrowseTitle), initial, &chosen, /*newFolderButton=*/true) && chosen)
    {
        WCHAR path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(chosen, path))
            SetDlgItemText(kCatalogFolder, path);
    }
    ShellFree(chosen);
    ShellFree(initial);
}
