// COptionsExclusionListDlg: the excluded-folders dialog (template 175). It
// lists the folders the catalog excludes under each of its folder roots,
// adds a folder chosen in the folder browser, takes a listed folder back in,
// resets the list to the default excluded folders, and holds the switches
// that always exclude removable and CD/DVD drives. Every change of the
// exclusions reaches the catalog at once through the frame (IBrowser);
// Cancel does not undo it. OK stores the two switches and reports, through
// the modified flag, whether anything changed.
//
//     COptionsExclusionListDlg dialog(nullptr, &options, browser);
//     dialog.DoModal();
//     if (dialog.IsModified()) ... repaint ...
//
// It is built on the Options page base but is no page of the Options tree:
// the browser's command and the catalog page's button run it.
#pragma once

#include "Common/ui/HScrollListBox.h"
#include "Products/Lumio/app/FrameInterfaces.h"
#include "Products/Lumio/app/OptionsDlgTemplate.h"

#include <vector>

class COptionsExclusionListDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 175
    };
    static constexpr UINT kTitle = 1065, kBrowseTitle = 911, kResetQuestion = 10368,
                          kRemovableQuestion = 21058, kCDQuestion = 21059;
    static constexpr int kList = 3575, kAdd = 3663, kRemove = 3671, kReset = 3672, kRemovable = 10540,
                         kCD = 11006;
    // The drive types of folder roots the two switches act on.
    static constexpr const WCHAR* kRemovableType = u"Removable";
    static constexpr const WCHAR* kCDType = u"CD/DVD";

    COptionsExclusionListDlg(CWnd* parent, COptions* options, options_frame::IBrowser* browser);

    BOOL OnInitDialog() override;
    void LoadOptions() override {}
    void SaveOptions() override;
    void SetDefaults() override {}
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_EXCLUSIONS; }

    // The program's data folder, which the list never shows.
    static CString ProgramDataFolder();
    // The lines of the list, top to bottom.
    std::vector<CString> GetLines() const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override { CDialog::OnCancel(); }
    void OnShowWindow(BOOL show, UINT status);
    void FillList();
    BOOL ExcludeEntry(const CString& folder, BOOL exclude);
    void OnAdd();
    void OnRemove();
    void OnReset();
    void OnAlwaysExcludeRemovable();
    void OnAlwaysExcludeCD();
    void OnAlwaysExclude(int& value, int control, UINT question, const WCHAR* type);
    void EnableRemove(BOOL on);
    IDataManager* DataManager() const { return m_browser ? m_browser->GetDataManager() : nullptr; }

    CHScrollListBox m_list;
    int m_filled = 0;
    int m_removable = 0, m_loadedRemovable = 0;
    int m_cd = 0, m_loadedCD = 0;
    options_frame::IBrowser* m_browser;
    std::vector<CString> m_listed;
};
