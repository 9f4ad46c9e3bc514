// The start-up wizard: a modal dialog with a menu of pages at its left (a
// local web page, "startup/menu.html" beside the program), a panel at its
// right that shows either a further local page ("startup/<n>.html") or one of
// three preference panels (start folder, colour scheme, backup reminder), and
// Back, Next and Close under them.
//
//     CStartupWizardDlg wizard(parent, /*viewer=*/0, /*catalogFound=*/0, app.GetOptions());
//     wizard.AddPanel(std::make_unique<CStartupHTMLDlg>(&wizard), CStartupHTMLDlg::IDD);
//     ...
//     wizard.DoModal();
//
// Links of the pages use the scheme "startup://": the menu's name a page
// ("startup://3/", or "startup://8:pref1/" for page 8 with panel 1), the
// content pages' start two catalog tools of the browser
// ("/database_conversion/", "/catalog_files/"). The browser runs them while
// the wizard hides. Preferences go into the option groups at once; OK saves
// every group of the store when one changed.
//
// User-interface thread only.
#pragma once

#include "Common/items/ItemIDList.h"
#include "Common/ui/WebApp.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/GdiObject.h"

#include <memory>
#include <string>
#include <vector>

class COptions;
class CGlobalOptions;
class CStartupWizardDlg;

// Colours of the wizard and of its panels.
inline constexpr COLORREF kStartupWizardBack = 0xDEEBEF;
inline constexpr COLORREF kStartupPanelBack = 0x959595;
inline constexpr COLORREF kStartupPanelText = 0xFFFFFF;

// The browser commands the content pages start.
inline constexpr UINT kBrowserConvertCatalogCommand = 2059; // DATABASE_CONVERTDATABASE
inline constexpr UINT kBrowserCatalogFilesCommand = 2053;   // DATABASE_CATALOGFILES

// The web view of the wizard's pages: it refuses every "startup://" address
// (compared in lower case), which its kind then handles; other addresses load.
class CStartupBaseCtrl : public CWebApp
{
public:
    explicit CStartupBaseCtrl(CStartupWizardDlg* wizard);
    // Three of the browser's events are of no interest here.
    void OnStatusTextChange(LPCWSTR) override {}
    void OnTitleChange(LPCWSTR) override {}
    void OnPropertyChange(LPCWSTR) override {}
    HRESULT OnBeforeNavigate2(const std::u16string* url, long flags, LPCWSTR targetFrame, LPCWSTR headers,
                              VARIANT_BOOL* cancel) override;

    static bool IsStartupLink(const std::u16string& url);

protected:
    // A refused "startup://" address.
    virtual void OnStartupLink(const std::u16string& url) = 0;
    CStartupWizardDlg* wizard;
};

// The menu at the wizard's left: its links post the wizard a jump (21527).
class CStartupMenuBarCtrl : public CStartupBaseCtrl
{
public:
    using CStartupBaseCtrl::CStartupBaseCtrl;
    // The page and panel a menu link names, each the number its part starts
    // with; false when it names none.
    static bool ParseMenuLink(const std::u16string& url, int* page, int* panel);

protected:
    void OnStartupLink(const std::u16string& url) override;
};

// The content page: its links post the wizard the catalog commands.
class CStartupHTMLCtrl : public CStartupBaseCtrl
{
public:
    using CStartupBaseCtrl::CStartupBaseCtrl;

protected:
    void OnStartupLink(const std::u16string& url) override;
};

// The base of the four panels: a child dialog in the panel colours.
class CStartupPanelDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CStartupPanelDlg(UINT templateId, CStartupWizardDlg* wizard);
    ~CStartupPanelDlg() override;
    UINT GetTemplateId() const { return templateId; }
    BOOL OnInitDialog() override;
    // Enter and Escape do not end a panel.
    void OnOK() override {}
    void OnCancel() override {}

protected:
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    COptions* Options() const;
    void MarkChanged();

    UINT templateId;
    CStartupWizardDlg* wizard;
    HBRUSH back = nullptr;
};

// A check or radio button of a panel: the text on the panel's grey in white,
// the box painted by the standard button.
class CStartupRadioButton : public CButton
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int kBoxWidth = 16;

protected:
    void OnPaint();
};

class CStartupHTMLDlg : public CStartupPanelDlg
{
    DECLARE_MESSAGE_MAP()
public:
    enum : UINT
    {
        IDD = 21523
    };
    explicit CStartupHTMLDlg(CStartupWizardDlg* wizard);
    ~CStartupHTMLDlg() override;
    BOOL OnInitDialog() override;
    // Escape closes the wizard, Return is swallowed.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void LoadPage(int page);
    CStartupHTMLCtrl& GetHtml() { return html; }

protected:
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();

    CStartupHTMLCtrl html;
};

// Panel 1: the folder the browser starts in.
class CStartupPrefs1Dlg : public CStartupPanelDlg
{
    DECLARE_MESSAGE_MAP()
public:
    enum : UINT
    {
        IDD = 21524,
        kStartInLast = 3201,
        kFolderText = 21529,
        kChooseFolder = 21530,
        kBrowseTitle = 1015,
    };
    explicit CStartupPrefs1Dlg(CStartupWizardDlg* wizard);
    ~CStartupPrefs1Dlg() override;
    BOOL OnInitDialog() override;
    LPCITEMIDLIST GetFolder() const { return folder; }
    // Takes `chosen` as the start folder when it differs from the one shown.
    void TakeFolder(LPCITEMIDLIST chosen);

protected:
    void OnStartInLast();
    void OnChooseFolder();
    void ShowFolder();

    CStartupRadioButton startInLast;
    LPITEMIDLIST folder = nullptr;
    int loadedStartInLast = 0;
};

// Panel 2: the colour scheme, with a preview of each.
class CStartupPrefs2Dlg : public CStartupPanelDlg
{
    DECLARE_MESSAGE_MAP()
public:
    enum : UINT
    {
        IDD = 21602,
        kLightScheme = 21605,
        kDarkScheme = 21606,
        kLightPreview = 21609,
        kDarkPreview = 21610,
        kLightPicture = 21612,
        kDarkPicture = 21613,
    };
    explicit CStartupPrefs2Dlg(CStartupWizardDlg* wizard);
    ~CStartupPrefs2Dlg() override;
    BOOL OnInitDialog() override;
    // The scheme the panel shows as chosen (1 or 2).
    int GetScheme() const { return scheme; }

protected:
    void OnScheme(UINT id);
    void OnDestroy();

    CStartupRadioButton lightButton;
    CStartupRadioButton darkButton;
    HBITMAP pictures[2] = {};
    int scheme = 2;
};

// Panel 3: the backup reminder.
class CStartupPrefs3Dlg : public CStartupPanelDlg
{
    DECLARE_MESSAGE_MAP()
public:
    enum : UINT
    {
        IDD = 21603,
        kReminder = 21520,
        kReminderNames = 21520, // the combo's entries, '|' between them
        kNoOptionsItem = 4,
    };
    explicit CStartupPrefs3Dlg(CStartupWizardDlg* wizard);
    BOOL OnInitDialog() override;

protected:
    void OnReminderChosen();
};

class CStartupWizardDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    enum : UINT
    {
        IDD = 21522,
        kBack = 21515,
        kNext = 21517,
        kShowAtStart = 21521,
        kConvertCatalog = 21525,
        kCatalogFiles = 21526,
        kJump = 21527, // wParam page, lParam panel index
        kMenuWidthText = 21533,
        kFinishText = 22070,
    };
    // The panels by index; pages 8, 9 and 10 show the preference panels.
    enum Panel : int
    {
        kHtmlPanel = 0,
        kFolderPanel = 1,
        kSchemePanel = 2,
        kReminderPanel = 3,
    };
    static constexpr int kButtonStripHeight = 45;
    static constexpr int kFirstPrefPage = 8;
    static constexpr int kLastPrefPage = 10;

    CStartupWizardDlg(CWnd* parent, int viewer, int catalogFound, COptions* options);
    ~CStartupWizardDlg() override;

    // Owns the panel; made when the dialog opens.
    void AddPanel(std::unique_ptr<CStartupPanelDlg> panel, UINT templateId);
    // Where the "startup" folder lies (with its final '/'): the program's
    // folder unless set.
    void SetProgramFolder(const std::u16string& folder) { programFolder = folder; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The page's file "startup/<page>.html", and the menu's address.
    std::u16string PagePath(int page) const;
    std::u16string MenuAddress() const;
    static int PanelForPage(int page);
    // Shows `page` with panel `panel`.
    void ShowPage(int page, int panel);

    int GetCurrentPage() const { return currentPage; }
    int GetLastPage() const { return lastPage; }
    int GetVisiblePanel() const { return visiblePanel; }
    int GetFirstPage() const { return catalogFound ? 0 : 1; }
    bool IsFromViewer() const { return viewer != 0; }
    bool IsChanged() const { return changed != 0; }
    void SetChanged() { changed = 1; }
    COptions* GetOptionsStore() const { return options; }
    CStartupPanelDlg* GetPanel(int index) const;
    CStartupMenuBarCtrl& GetMenu() { return menu; }
    const RECT& GetMenuRect() const { return menuRect; }
    const RECT& GetPanelRect() const { return panelRect; }
    const RECT& GetButtonRect() const { return buttonRect; }
    // The application's global options; null when no application runs.
    static CGlobalOptions* AppGlobalOptions();
    // Makes the scheme current and has the frames repaint in it.
    void ApplyColorScheme(int scheme);

protected:
    void OnBack();
    void OnNext();
    void OnShowAtStart();
    void OnConvertCatalog() { RunBrowserCommand(kBrowserConvertCatalogCommand); }
    void OnCatalogFiles() { RunBrowserCommand(kBrowserCatalogFilesCommand); }
    void RunBrowserCommand(UINT command);
    LRESULT OnJump(WPARAM page, LPARAM panel);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnDestroy();
    int CountPages() const;
    void SetLastPageButtons(bool last);

    struct PanelInfo
    {
        std::unique_ptr<CStartupPanelDlg> panel;
        UINT templateId = 0;
    };

    CStartupMenuBarCtrl menu;
    std::vector<PanelInfo> panels;
    CString nextText;
    int viewer;
    int catalogFound;
    COptions* options;
    int changed = 0;
    RECT menuRect{};
    RECT panelRect{};
    RECT buttonRect{};
    int lastPage = 0;
    int currentPage = 0;
    int visiblePanel = 0;
    std::u16string programFolder;
    HBRUSH back = nullptr;
};
