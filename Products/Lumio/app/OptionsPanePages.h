// Three pages that set up panes of the browser: the preview pane
// (COptionsNewUIDlg), the custom page of the properties pane
// (COptionsPropertyPaneDlg) and what the quick search looks in
// (COptionsQuickSearchDlg).
#pragma once

#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"
#include "Products/Lumio/app/FrameInterfaces.h"
#include "Products/Lumio/app/OptionsDlgTemplate.h"

class COptionsNewUIDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 134
    };
    static constexpr UINT kTitle = 1030;
    static constexpr int kPreviewMode = 3247, kDelay = 3245, kPlayMedia = 3248, kPlaceholder = 3371,
                         kAutoPlay = 3254, kFields = 10680, kInfoNone = 21989, kInfoSmall = 21990,
                         kInfoLarge = 21991, kInfoLabel = 22126;
    // Delay slider steps: the stored delay is ten times the position.
    static constexpr int kDelayStep = 10, kDelaySteps = 99;
    static constexpr int kInfoImageFeature = 29;

    COptionsNewUIDlg(CWnd* parent, COptions* options, options_frame::IBrowser* browser);

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_USER_INTERFACE; }
    BOOL OnInitDialog() override;

protected:
    void OnInfoImage(UINT id);
    void OnFields();
    BOOL Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

    int m_loadedPreviewMode = 0, m_loadedDelay = 0;
    int m_playMedia = 0, m_loadedPlayMedia = 0;
    int m_placeholder = 0, m_loadedPlaceholder = 0;
    int m_autoPlay = 0, m_loadedAutoPlay = 0;
    options_frame::IBrowser* m_browser;
    int m_infoImage = 0, m_loadedInfoImage = 0;
};

class COptionsPropertyPaneDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 10546
    };
    static constexpr UINT kTitle = 1033;
    static constexpr int kShowPane = 10540, kPaneTitle = 10920, kFields = 3137;

    COptionsPropertyPaneDlg(CWnd* parent, COptions* options, IDataManager* dataManager);

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_PROPERTY_PANE; }
    BOOL OnInitDialog() override;

    // Set by the fields button when its picker changed the fields.
    BOOL PickerChanged() const { return m_pickerChanged; }

protected:
    void OnShowPane();
    void OnFields();
    void EnableEditing();

    IDataManager* m_dataManager;
    int m_loadedShowPane = 0;
    CString m_loadedTitle;
    BOOL m_pickerChanged = FALSE;
};

class COptionsQuickSearchDlg : public COptionsDlgTemplate
{
public:
    enum
    {
        IDD = 10543
    };
    static constexpr UINT kTitle = 143;
    // The boxes and the bits of "SimpleSearch" they stand for.
    static constexpr int kNameBox = 10556, kTextBox = 10558, kTagBox = 10559;
    static constexpr int32_t kNameBit = 1, kTextBit = 4, kTagBit = 8;

    COptionsQuickSearchDlg(CWnd* parent, COptions* options);

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override {}
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_BROWSER; }

protected:
    bool m_loaded[3] = {};
};
