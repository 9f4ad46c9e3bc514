// COptionsDlg: the Options dialog. A tree of pages on the left, the bold
// title of the selected page above the page area, and OK, Cancel, Defaults
// and Help. Each page is a COptionsDlgTemplate made when the dialog opens,
// whose window is made the first time it is selected (or by Defaults).
//
//     options.SaveAll();
//     COptionsDlg dialog(browser, &options, /*openedFromBrowser=*/1);
//     dialog.SetStartPage(130);                  // optional
//     if (dialog.DoModal() == IDOK)
//         ... react to dialog.GetChangeFlags(), announce, options.SaveAll() ...
//
// DoModal answers IDOK only when a page saved a change. The dialog writes
// nothing itself but "LastOptionPage" and "LastOptionPageName" in the
// product key (on OK and Cancel); saving the store and announcing the
// change are the host's. Runs on the user-interface thread.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/TreeCtrl.h"
#include "Products/Lumio/app/FrameInterfaces.h"
#include "Products/Lumio/app/OptionsDlgTemplate.h"

#include <functional>

class COptions;

class COptionsDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 137
    };
    // Controls and commands of the dialog.
    static constexpr int kPageTree = 3274;
    static constexpr int kPageTitle = 3275;
    static constexpr int kPagePlaceholder = 3276;
    static constexpr int kDefaultsCommand = 4035;
    static constexpr int kHelpCommand = 3000;
    static constexpr UINT kPageIcon = 305;
    static constexpr UINT kDefaultsQuestion = 1047;
    // Pages the dialog opens at when nothing else names one.
    static constexpr int kBrowserPage = 126;
    static constexpr int kViewerPage = 129;
    static constexpr DWORD kDefaultHelpTopic = 101000;

    COptionsDlg(options_frame::IBrowser* browser, COptions* options, int openedFromBrowser);
    ~COptionsDlg() override;

    void SetStartPage(int pageId) { m_startPage = pageId; }

    DWORD GetChangeFlags() const { return m_changeFlags; }
    int GetPickerChangeFlag() const { return m_pickerChanged; }
    void SetPickerChangeFlag() { m_pickerChanged = 1; }
    int GetFilterChangeFlag() const { return m_filterChanged; }
    void SetFilterChangeFlag() { m_filterChanged = 1; }
    COptions* GetOptionsStore() const { return m_options; }
    IDataManager* GetDataManager() const { return m_dataManager; }
    options_frame::IBrowser* GetBrowser() const { return m_browser; }

    // The help topic of a page id (kDefaultHelpTopic for ids not in the tree).
    static DWORD HelpTopicOf(UINT pageId);
    // The screen's colour depth as the page tree counts it: 15 as 16, more
    // than 24 as 24, 0 when there is no screen DC.
    static int ScreenColorDepth();

    // For tests and the host: the page of an id in the tree, or null; the
    // selected page.
    COptionsDlgTemplate* FindPage(UINT pageId);
    COptionsDlgTemplate* GetSelectedPage();
    // Selects the page of an id as a click would (the page being left may refuse).
    BOOL SelectPage(UINT pageId);
    CTreeCtrl& GetPageTree() { return m_pageTree; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The page table: one factory per page, in tree order. A factory that
    // is null stands for a page this build does not have.
    struct PageEntry
    {
        UINT pageId;
        UINT titleId;
        int parent; // index of the parent entry, -1 for a root page
        std::function<bool()> shown;
        DWORD helpTopic;
        std::function<COptionsDlgTemplate*(COptionsDlg&)> make;
    };
    static const std::vector<PageEntry>& PageTable();

protected:
    // The pages this dialog offers (the page table).
    virtual const std::vector<PageEntry>& Pages() const { return PageTable(); }
    void PrepareLayout();
    HTREEITEM AddPage(COptionsDlgTemplate* page, HTREEITEM parent);
    void LoadLastPage();
    BOOL SelectPageById(HTREEITEM first);
    BOOL ValidatePages();
    void SaveLastPage();
    void SavePages();
    void OnRestoreDefaults();
    void OnHelp();
    void OnDestroy();
    void OnSelChanging(NMHDR* header, LRESULT* result);
    void OnSelChanged(NMHDR* header, LRESULT* result);
    void OnContextMenu(CWnd*, CPoint) {}

    // Makes a page's window (hidden, placed at the page rectangle) when it has none.
    void CreatePageWindow(COptionsDlgTemplate* page);
    COptionsDlgTemplate* PageOf(HTREEITEM item) const;
    // Every item depth-first from the first root.
    std::vector<HTREEITEM> AllItems() const;

    CTreeCtrl m_pageTree;
    RECT m_pageRect{};
    int m_startPage = 0;
    CFont m_titleFont;
    COptions* m_options;
    IDataManager* m_dataManager;
    options_frame::IBrowser* m_browser;
    DWORD m_changeFlags = 0;
    int m_pickerChanged = 0;
    int m_openedFromBrowser;
    int m_filterChanged = 0;
    HIMAGELIST m_images = nullptr;
};
