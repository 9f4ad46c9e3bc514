// COptionsDlgTemplate: the base of every page of the Options dialog. A page
// is a child dialog over the frame's options store: it loads its values when
// its window is made (and keeps them, to compare), writes back only what the
// user changed when the dialog closes with OK, can put its defaults into its
// controls, can refuse to be left while its input is invalid, and reports
// the change bits that tell the frame what to refresh.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/String.h"

class COptions;

// The change-flag word: one bit per kind of change a page saved.
enum OptionsChange : DWORD
{
    OCF_GENERAL_DISPLAY = 1u << 0,  // with bits 8 and 10
    OCF_CALENDAR = 1u << 1,
    OCF_CATEGORIES = 1u << 2,
    OCF_DETAILS = 1u << 3,
    OCF_DITHER = 1u << 4,
    OCF_FOLDERS = 1u << 5,
    OCF_BROWSER = 1u << 6,          // browser page, quick search page
    OCF_BURN_BASKET = 1u << 7,
    OCF_GENERAL_DISPLAY_2 = 1u << 8,
    OCF_DATABASE = 1u << 9,
    OCF_GENERAL_DISPLAY_3 = 1u << 10,
    OCF_FILE_MANAGEMENT = 1u << 11,
    OCF_FILE_LIST = 1u << 12,
    OCF_THUMBNAILS = 1u << 13,      // thumbnail display and appearance pages
    OCF_USER_INTERFACE = 1u << 14,
    OCF_VIEWER = 1u << 15,
    OCF_VIEWER_WINDOW = 1u << 16,
    OCF_COLOR_MANAGEMENT = 1u << 17,
    OCF_EXCLUSIONS = 1u << 18,
    OCF_FILE_LIST_FILTERS = 1u << 19,
    OCF_DATABASE_MOVED = 1u << 20,  // instead of bit 9
    OCF_COMPARE_COLOR = 1u << 21,
    OCF_LIST_AGAIN = 1u << 22,      // general display page, conditional
    OCF_COLOR_PROFILES = 1u << 23,  // colour management page, conditional
    OCF_GENERAL_DISPLAY_4 = 1u << 24,
    OCF_PROPERTY_PANE = 1u << 25,
    OCF_ONLINE = 1u << 27,
    OCF_PROCESS_MODE = 1u << 28,
};

class COptionsDlgTemplate : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    // `titleId` 0 loads no title.
    COptionsDlgTemplate(UINT pageId, CWnd* parent, COptions* options, UINT titleId);
    ~COptionsDlgTemplate() override;

    // Reads the page's values from the store into its members and controls,
    // keeping them to compare.
    virtual void LoadOptions() = 0;
    // Writes each value whose control differs from the loaded one and sets
    // the modified flag; unchanged values are not written.
    virtual void SaveOptions() = 0;
    // Puts the defaults into the controls (the store only on OK, unless the
    // page says otherwise).
    virtual void SetDefaults() = 0;
    // TRUE when the page may be left or saved; a page that refuses tells the
    // user why first.
    virtual BOOL ValidateOptions() { return TRUE; }
    // ORs the page's change bits into *flags (only asked when modified).
    virtual void AddChangeFlags(DWORD* flags) = 0;

    // Base: CDialog's, then LoadOptions and UpdateData(FALSE); TRUE.
    BOOL OnInitDialog() override;

    UINT GetPageId() const { return m_pageId; }
    const CString& GetTitle() const { return m_title; }
    int IsModified() const { return m_modified; }
    COptions* GetOptionsStore() const { return m_options; }

protected:
    // A page is a child of the Options dialog: Enter and Escape are the dialog's.
    void OnOK() override {}
    void OnCancel() override {}
    void OnContextMenu(CWnd*, CPoint) {}
    void SetModified() { m_modified = 1; }

    UINT m_pageId;
    CString m_title;
    COptions* m_options;
    int m_modified = 0;
};
