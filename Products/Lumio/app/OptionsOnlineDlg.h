// COptionsLumioOnlineDlg: the online storage page of the Options dialog:
// the folder of the service's temporary files, how many uploads and
// downloads run at once (handed to the running transfers at once), pausing
// and resuming transfers, and how ratings are converted. Its Defaults reset
// the online group itself.
#pragma once

#include "Products/Lumio/app/OptionsDlgTemplate.h"

class COptionsLumioOnlineDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 21908
    };
    static constexpr UINT kTitle = 21905, kBrowseTitle = 21906, kBrowseIcon = 306;
    static constexpr int kTempFolder = 4045, kBrowse = 10403, kSecondIconButton = 22068, kPause = 21956,
                         kResume = 21957, kUploads = 10430, kDownloads = 22073, kRatingsKept = 21960,
                         kRatingsConverted = 21961;
    static constexpr int kMostTransfers = 10;

    COptionsLumioOnlineDlg(CWnd* parent, COptions* options);
    ~COptionsLumioOnlineDlg() override;

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_ONLINE; }
    BOOL OnInitDialog() override;

    const CString& GetTempFolder() const { return m_tempFolder; }

protected:
    void OnBrowse();
    void OnRating() {}
    void OnDestroy();
    void FillCounts(int combo);
    int SelectedCount(int combo) const;

    HICON m_icon = nullptr;
    CString m_tempFolder;
};
