// Four pages of the Options dialog: the category tree
// (COptionsCategoriesDlg), the calendar pane (COptionsCalendarDlg), the
// details view of the file list (COptionsDetailsDlg) and the burn basket
// (COptionsBurnBasketDlg).
#pragma once

#include "Products/Lumio/app/FrameInterfaces.h"
#include "Products/Lumio/app/OptionsDlgTemplate.h"

class COptionsCategoriesDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 130
    };
    static constexpr UINT kTitle = 1013;
    static constexpr int kConfirmAssigned = 3158, kConfirmSubfolders = 3159, kConfirmRemoval = 3160,
                         kEasySelect = 3304, kEasySelectTooltip = 3455, kShowIcons = 22140;

    COptionsCategoriesDlg(CWnd* parent, COptions* options);

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_CATEGORIES; }

protected:
    void OnEasySelect();
    int Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; }

    int m_loaded[6] = {};
};

class COptionsCalendarDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 131
    };
    static constexpr UINT kTitle = 1012;
    static constexpr int kStartOfWeek = 3149, kDateTaken = 3150, kDateModified = 3151, kDateCreated = 3152,
                         kDateAccessed = 3153, kUseFilters = 3281, kAllFiles = 3282, kClock24 = 3157,
                         kClock12 = 3154;
    // The days a week may start on ('|' between).
    static constexpr UINT kStartOfWeekNames = 3149;
    // The metadata field each date radio stands for: group and tag.
    struct DateField
    {
        int control;
        int32_t group, tag;
    };
    static const DateField kDateFields[4];

    COptionsCalendarDlg(CWnd* parent, COptions* options);

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_CALENDAR; }
    BOOL OnInitDialog() override;

protected:
    void OnStartOfWeek();
    void OnDateField(UINT id);
    void OnFilters(UINT id);
    void ShowValues();

    int m_startOfWeek = 0, m_loadedStartOfWeek = 0;
    int32_t m_group = 8, m_tag = 76, m_loadedGroup = 8, m_loadedTag = 76;
    int m_useFilters = 0, m_loadedUseFilters = 0;
    int m_loadedClock24 = 0;
};

class COptionsDetailsDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 138
    };
    static constexpr UINT kTitle = 1031;
    static constexpr int kFullRowSelect = 3219, kShowGrid = 3284, kAutoWidth = 3222, kHighlightSort = 3224,
                         kColumns = 3137;

    COptionsDetailsDlg(CWnd* parent, COptions* options, IDataManager* dataManager);

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_DETAILS; }

protected:
    void OnColumns();
    int Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; }

    IDataManager* m_dataManager;
    int m_loaded[4] = {};
};

class COptionsBurnBasketDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 10532
    };
    static constexpr UINT kTitle = 103;
    static constexpr int kFirstMode = 10400, kShowWelcome = 10433, kTempFolder = 10434, kBrowse = 10435,
                         kWelcomeLabel = 10471, kTempLabel = 10470;
    static constexpr int kModeCount = 3;
    static constexpr UINT kBrowseTitle = 104;
    static constexpr int kWelcomeFeature = 32;
    static constexpr int kDefaultMode = 1;

    COptionsBurnBasketDlg(CWnd* parent, COptions* options);

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_BURN_BASKET; }
    BOOL OnInitDialog() override;

protected:
    void OnBrowse();
    void ShowMembers();
    int SelectedMode() const;

    int m_mode = kDefaultMode, m_loadedMode = kDefaultMode;
    int m_showWelcome = 1, m_loadedShowWelcome = 1;
    CString m_tempFolder, m_loadedTempFolder;
};
