// The file list's pages of the Options dialog and its filters dialog:
//
// - COptionsNewFilelistDlg (page 135): how the browser's file list behaves
//   (archives grouped, new files selected, folder sort remembered,
//   animations, hot tracking, the shell's menu), its info tips and where its
//   thumbnails come from; it opens the filters dialog and the info tips'
//   field picker.
// - COptionsNewThumbnailDisplayDlg (page 124): the labels and the overlays
//   drawn on thumbnails (all but the geotag overlay), and the field pickers
//   of the tiles and thumbnails views. Overlays whose feature is off are
//   hidden, neither read nor written, and their frame shrinks.
// - CFiltersDlg (dialog 123): which kinds of items the file list shows. It
//   writes into the browser file list's group on its own OK, and answers
//   IDCANCEL when nothing changed so that callers neither flag nor rescan.
#pragma once

#include "Products/Lumio/app/FrameInterfaces.h"
#include "Products/Lumio/app/OptionsDlgTemplate.h"

#include <array>

class COptionsNewFilelistDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 135
    };
    static constexpr UINT kTitle = 1027;
    static constexpr int kGroupArchives = 3260, kHighlightFirst = 3307, kThumbOnFolder = 3244,
                         kAutoSelectNew = 3259, kUseEmbedded = 3243, kHighQuality = 3246, kShellContext = 3252,
                         kInfoTips = 3250, kPopupsWithShift = 3256, kRememberSort = 3245, kHotTracking = 3595,
                         kAnimations = 3596, kAutoHideTips = 3251, kTextTips = 3253, kTipThumbs = 3254,
                         kFilters = 3133, kTipFields = 10567;
    // The highlight styles, one radio each from kHighlightFirst.
    static constexpr int kHighlightStyles = 3;
    // The field picker's view modes.
    enum PickerMode
    {
        kThumbnailsMode = 0,
        kTilesMode = 1,
        kInfoTipsMode = 2
    };

    // The page's values in member order; every one an on/off box but the
    // highlight style, which is the index of its radio.
    enum Value
    {
        kGroupArchivesValue,
        kHighlightStyleValue,
        kThumbOnFolderValue,
        kAutoSelectNewValue,
        kUseEmbeddedValue,
        kHighQualityValue,
        kShellContextValue,
        kInfoTipsValue,
        kPopupsWithShiftValue,
        kRememberSortValue,
        kHotTrackingValue,
        kAnimationsValue,
        kAutoHideTipsValue,
        kTextTipsValue,
        kTipThumbsValue,
        kValueCount
    };

    COptionsNewFilelistDlg(CWnd* parent, COptions* options, IDataManager* dataManager);

    BOOL OnInitDialog() override;
    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override;

    int GetEmbeddedChanged() const { return m_embeddedChanged; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnUseEmbedded();
    void OnTextTips();
    void OnFilters();
    void OnTipFields();

    IDataManager* m_dataManager;
    std::array<int, kValueCount> m_value{};
    std::array<int, kValueCount> m_loaded{};
    int m_embeddedChanged = 0;
};

class COptionsNewThumbnailDisplayDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 124
    };
    static constexpr UINT kTitle = 1029;
    static constexpr int kLabels = 3229, kAudio = 3233, kMetadata = 3235, kRatings = 3234, kIcon = 3236,
                         kShortcut = 3237, kOffline = 3239, kExcluded = 3240, kCategory = 3246, kTagged = 3242,
                         kUnTagged = 3243, kAutoRotate = 10540, kDeveloped = 22021, kEdited = 22022,
                         kTilesFields = 3916, kThumbFields = 3670, kOverlayFrame = 4100;
    // The features that offer the audio, developed and edited overlays.
    static constexpr int kAudioFeature = 20, kDevelopedFeature = 3, kEditedFeature = 2;

    // The page's boxes in member order: the labels, then the overlays.
    struct Box
    {
        int control;
        int overlay; // CThumbnailOptions overlay index, -1 for the labels
        int feature; // the feature that offers it, -1 for always
        int pageDefault;
    };
    static const std::array<Box, 14> kBoxes;

    COptionsNewThumbnailDisplayDlg(CWnd* parent, COptions* options, IDataManager* dataManager);

    BOOL OnInitDialog() override;
    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_THUMBNAILS; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnTagged();
    void OnTilesFields();
    void OnThumbFields();
    void RunPicker(int mode);
    static bool Offered(const Box& box);

    IDataManager* m_dataManager;
    std::array<int, 14> m_value{};
    std::array<int, 14> m_loaded{};
};

class CFiltersDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 123
    };
    static constexpr int kShowAll = 3120, kShowChosen = 3121, kImages = 3095, kMedia = 3122, kArchives = 3124,
                         kFolders = 3123, kHidden = 3125, kThmFiles = 10540, kXmpFiles = 10541;

    CFiltersDlg(CWnd* parent, COptions* options);

    BOOL OnInitDialog() override;
    // Writes what differs; IDOK when something was written, else IDCANCEL.
    void OnOK() override;

protected:
    void ApplyEnableRule();
    int Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; }

    COptions* m_options;
    // As loaded: images, media, archives, folders, hidden, .thm, .xmp, then show-all.
    std::array<int, 8> m_loaded{};
};
