// The file management page (deleting, copying and renaming: confirmations,
// the trash, name conflicts, rename by click, catalog information on copy,
// originals, the separator of appended numbers) and the process mode page
// (two switches of the develop mode).
#pragma once

#include "Products/Lumio/app/OptionsDlgTemplate.h"

class COptionsNewFileMgmtDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 125
    };
    static constexpr UINT kTitle = 1026;
    static constexpr int kSeparator = 3227, kClickToRename = 3218, kConfirmDelete = 3216,
                         kConfirmFolderDelete = 3215, kConfirmReadOnly = 3217, kRecycleBin = 3220,
                         kCollideFirst = 3221, kCollideLast = 3223, kKeepCatalogInfo = 10540, kSaveOriginals = 21480,
                         kOriginalsBand = 22105, kBelowOriginals = 22106;
    static constexpr UINT kBadSeparator = 1025, kWarningCaption = 2;
    static constexpr int kOriginalsFeature = 2;

    COptionsNewFileMgmtDlg(CWnd* parent, COptions* options);

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    // Refuses while the separator is no character a file name may hold
    // (message 1025): it goes into the names of renamed files.
    BOOL ValidateOptions() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_FILE_MANAGEMENT; }
    BOOL OnInitDialog() override;

    // A separator a file name may take: present, no letter or digit, none of \ / : * ? " < > |.
    static bool IsAcceptableSeparator(WCHAR c);

protected:
    void OnSeparatorChanged();
    // The edit's first character, 0 when it is empty.
    WCHAR SeparatorOfEdit() const;
    void WarnAboutSeparator();
    void ShowValues();
    void ReadValues();

    WCHAR m_loadedSeparator[2] = {};
    int m_clickToRename = 0, m_loadedClickToRename = 0;
    int m_confirmDelete = 0, m_loadedConfirmDelete = 0;
    int m_confirmFolderDelete = 0, m_loadedConfirmFolderDelete = 0;
    int m_confirmReadOnly = 0, m_loadedConfirmReadOnly = 0;
    int m_recycleBin = 0, m_loadedRecycleBin = 0;
    int m_collide = 0, m_loadedCollide = 0;
    int m_keepCatalogInfo = 0, m_loadedKeepCatalogInfo = 0;
    int m_saveOriginals = 0, m_loadedSaveOriginals = 0;
};

class COptionsProcessModeDlg : public COptionsDlgTemplate
{
public:
    enum
    {
        IDD = 21276
    };
    static constexpr UINT kTitleWithDevelop = 22136, kTitleWithoutDevelop = 22139;
    static constexpr int kGeneratePreviews = 22135, kPreviewsLabel = 22138, kEditModeIcons = 22134;
    static constexpr int kDevelopFeature = 3;

    COptionsProcessModeDlg(CWnd* parent, COptions* options);

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_PROCESS_MODE; }
    BOOL OnInitDialog() override;

protected:
    int m_generatePreviews = 1, m_loadedGeneratePreviews = 0;
    int m_editModeIcons, m_loadedEditModeIcons = 0;
};
