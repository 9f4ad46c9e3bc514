// Two pages of the Options dialog: the program's general behaviour
// (COptionsNewBrowserDlg: tray icon, running in the tray, starting with the
// session, history, title bar, crash filter, colour scheme, the folder the
// browser starts in) and the folder tree (COptionsFolderDlg).
#pragma once

#include "Common/items/ItemIDList.h"
#include "Products/Lumio/app/OptionsDlgTemplate.h"

#include <memory>

class CGlobalOptions;

class COptionsNewBrowserDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 126
    };
    static constexpr UINT kTitle = 1014;
    static constexpr int kDefaultFolderLabel = 3203, kBrowse = 3204, kTrayIcon = 3205, kRunInTray = 3206,
                         kRunOnStartup = 3208, kClearHistory = 3211, kFullPath = 3266, kScheme = 3311,
                         kExceptionFilter = 3727, kStartInLastFolder = 21888;
    static constexpr UINT kBrowseIcon = 306, kBrowseTitle = 1015;
    // The scheme list's texts; each entry carries its scheme number.
    static constexpr UINT kLightSchemeText = 22128, kDarkSchemeText = 22129;

    COptionsNewBrowserDlg(CWnd* parent, COptions* options);
    ~COptionsNewBrowserDlg() override;

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_BROWSER; }
    BOOL OnInitDialog() override;

    // The application-wide group the page edits: the application's, or one
    // of the page's own over the store's key when no application runs.
    CGlobalOptions& Globals();

protected:
    void FillSchemeList();
    void ShowFolder(LPCITEMIDLIST list);
    void OnBrowseDefaultFolder();
    void OnTrayIconClicked();
    void OnDestroy();
    void EnableTrayChoices();
    void FreeFolders();
    int SchemeIndexOf(int scheme);
    int Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; }

    int m_loadedClearHistory = 0, m_loadedRunInTray = 0, m_loadedFullPath = 0, m_loadedScheme = 0,
        m_loadedStartInLast = 0, m_loadedTrayIcon = 0, m_loadedRunOnStartup = 0, m_loadedExceptionFilter = 0;
    LPITEMIDLIST m_defaultFolder = nullptr;
    LPITEMIDLIST m_loadedDefaultFolder = nullptr;
    HICON m_browseIcon = nullptr;
    std::unique_ptr<CGlobalOptions> m_ownGlobals;
};

class COptionsFolderDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 151
    };
    static constexpr UINT kTitle = 984;
    static constexpr int kArchives = 3209, kConfirmMove = 3210, kExcludedOverlay = 3213, kEasySelect = 3304,
                         kEasySelectTooltip = 3455;

    COptionsFolderDlg(CWnd* parent, COptions* options);

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_FOLDERS; }

protected:
    void OnEasySelect();
    int Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; }

    int m_loadedEasySelect = 0, m_loadedTooltip = 0, m_loadedConfirmMove = 0, m_loadedArchives = 0,
        m_loadedOverlay = 1;
};
