// COptionsNewDatabaseDlg: the catalog page of the Options dialog: where the
// catalog lives, the backup reminder, importing EXIF metadata, the two IPTC
// conflict questions, the reminder about embedding catalog information, and
// the date the catalog gives newly catalogued files; its button runs the
// excluded-folders dialog.
#pragma once

#include "Products/Lumio/app/FrameInterfaces.h"
#include "Products/Lumio/app/OptionsDlgTemplate.h"

#include <memory>

class CGlobalOptions;

class COptionsNewDatabaseDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 127
    };
    static constexpr UINT kTitle = 1053, kBrowseIcon = 306, kMovedText = 1054, kMovedCaption = 1055,
                          kBrowseTitle = 1057, kIntervalNames = 3433;
    static constexpr int kCatalogFolder = 3190, kBrowse = 3191, kBackupReminder = 3460, kIntervalLabel = 10328,
                         kInterval = 3433, kImportExif = 3728, kAskKeywords = 10540, kAskCategories = 10541,
                         kEmbedReminder = 3729, kDateModeOn = 3727, kFirstDateMode = 10081, kDatePicker = 10084,
                         kExclusions = 3719;
    static constexpr int kDateModes = 3, kSpecificDateMode = 3;
    // The metadata fields of the two IPTC questions.
    static constexpr int kKeywordsField = 358, kCategoriesField = 356;
    static constexpr int kDefaultInterval = 3;

    COptionsNewDatabaseDlg(CWnd* parent, COptions* options, options_frame::IBrowser* browser);
    ~COptionsNewDatabaseDlg() override;

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= m_importExifSwitchedOn ? OCF_DATABASE_MOVED : OCF_DATABASE; }
    BOOL OnInitDialog() override;

    // The catalog folder the defaults name.
    static CString DefaultCatalogFolder();
    CGlobalOptions& Globals();

protected:
    void OnBrowse();
    void OnBackupReminder();
    // Runs the excluded-folders dialog; a change there marks this page.
    void OnExcludedFolders();
    void UpdateDateControls();
    void OnDestroy();
    void SetPickerFormat();
    int Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; }

    HICON m_browseIcon = nullptr;
    int m_loadedBackupReminder = 0, m_loadedInterval = 0, m_loadedImportExif = 0, m_loadedAskKeywords = 0,
        m_loadedAskCategories = 0, m_loadedEmbedReminder = 0;
    BOOL m_importExifSwitchedOn = FALSE;
    options_frame::IBrowser* m_browser;
    std::unique_ptr<CGlobalOptions> m_ownGlobals;
};
