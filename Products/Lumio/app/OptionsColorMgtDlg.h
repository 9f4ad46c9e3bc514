// The colour-management page: whether colour management is on, for
// previews too, whether embedded profiles count, basic or proofing mode,
// the input, monitor, printer and proof profiles (chosen among the ICC
// profile files of the colour directory and its sub-folders) and the two
// rendering intents. A page of the Options dialog, or a dialog of its own
// run by a frame's colour manager (stand-alone). The comparison variant is
// bound to one pane's settings and is only ever stand-alone.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"
#include "Products/Lumio/app/OptionsDlgTemplate.h"

#include <memory>

class CColorMgtOptions;

// Strings kept in case-insensitive order.
class CSortStringArray : public CStringArray
{
public:
    // Neighbour passes until one swaps nothing.
    void Sort();
};

// The descriptions of all profiles, in an edit box of their own.
class CColorProfileListDlg : public CDialog
{
public:
    enum
    {
        IDD = 154
    };
    static constexpr int kText = 3907;
    CColorProfileListDlg(const CString& text, CWnd* parent) : CDialog(IDD, parent), m_text(text) {}
    void DoDataExchange(CDataExchange* pDX) override;
    CString m_text;
};

class COptionsColorMgtDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 172
    };
    static constexpr UINT kTitle = 1032;
    // Controls.
    static constexpr int kEnable = 3901, kPreview = 3489, kUseEmbedded = 3908;
    static constexpr int kBasicMode = 3896, kProofMode = 3897;
    static constexpr int kInputList = 3890, kMonitorList = 3893, kPrinterList = 3894, kProofList = 3895;
    static constexpr int kBasicIntentList = 3891, kProofIntentList = 3892;
    static constexpr int kInputLabel = 3910, kMonitorLabel = 3902, kPrinterLabel = 3903, kBasicIntentLabel = 3904;
    static constexpr int kProofLabel = 3898, kProofIntentLabel = 3899;
    static constexpr int kProfileInfo = 3906, kResetProfiles = 3732, kHelp = 4034;
    static constexpr DWORD kHelpTopic = 111000;
    // The longest default printer name the printer label takes (the terminator included).
    static constexpr DWORD kPrinterNameCapacity = 262;
    // Texts: intents 892-895, device classes 896-902, "unknown" 903, the
    // information lines 904-908.
    static constexpr UINT kFirstIntentText = 892;

    COptionsColorMgtDlg(CWnd* parent, COptions* options, BOOL standAlone);
    ~COptionsColorMgtDlg() override;

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Runs the page as its own modal dialog (the stand-alone form of the template).
    INT_PTR RunStandAlone();

    // The information text of one profile file (empty when it cannot be opened).
    static void BuildProfileInfo(const CString& path, CString& text);
    // The text the information window shows for every profile found.
    CString ProfileListText();

    const CSortStringArray& GetProfilePaths() const { return m_profilePaths; }
    const CString& GetTooltipText(int list) const { return m_tooltipTexts[list]; }
    int GetSettingsApplied() const { return m_settingsApplied; }

protected:
    // The settings group this page edits; empty for a pane outside 0-3.
    virtual LockedRefCountPtr<CColorMgtOptions> Group();
    void LoadFrom(CColorMgtOptions* group);
    void SaveInto(CColorMgtOptions* group, bool hand);

    BOOL ReadColorDirectory();
    BOOL FindProfiles();
    BOOL FillProfileLists();
    void ClearLists();
    void ShowValues();
    void ReadControls();
    void DescribeDevices();
    void UpdateProfileTooltip(int list);
    // The name a list shows for a profile path: its path inside the colour directory.
    CString ListName(const CString& path) const;

    void OnBasicMode();
    void OnProofMode();
    void OnEnableClicked();
    void OnProfileInfo();
    void OnPreviewClicked();
    void OnHelpButton();
    void OnResetProfiles();
    void OnInputChanged() { UpdateProfileTooltip(0); }
    void OnMonitorChanged() { UpdateProfileTooltip(1); }
    void OnPrinterChanged() { UpdateProfileTooltip(2); }
    void OnProofChanged() { UpdateProfileTooltip(3); }
    void EnableProofControls(BOOL enable);
    void Enable(int id, BOOL enable);
    BOOL Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

    static constexpr int kProfileLists = 4;
    static const int kListIds[kProfileLists];

    CString m_inputProfile, m_monitorProfile, m_printerProfile, m_proofProfile;
    int m_basicIntent = 0, m_proofIntent = 1;
    int m_enabled = 0, m_proof = 0, m_useEmbedded = 0, m_enabledPreview = 0;
    CString m_loadedInput, m_loadedMonitor, m_loadedPrinter, m_loadedProof;
    int m_loadedBasicIntent = 0, m_loadedProofIntent = 1, m_loadedEnabled = 0, m_loadedProofMode = 0,
        m_loadedUseEmbedded = 0;
    BOOL m_standAlone;
    int m_loadedEnabledPreview = 0;
    CString m_colorDirectory;
    CSortStringArray m_profilePaths;
    std::unique_ptr<CToolTipCtrl> m_tooltip;
    CString m_tooltipTexts[kProfileLists];
    int m_settingsApplied = 0;
};

class COptionsCompareColorMgtDlg : public COptionsColorMgtDlg
{
public:
    COptionsCompareColorMgtDlg(CWnd* parent, COptions* options, int paneIndex, BOOL standAlone);
    void SaveOptions() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_COMPARE_COLOR; }

protected:
    LockedRefCountPtr<CColorMgtOptions> Group() override;
    int m_paneIndex;
};
