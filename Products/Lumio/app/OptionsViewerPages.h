// The viewer's two pages of the Options dialog: its behaviour
// (COptionsNewViewerDlg) and its window's zoom and background
// (COptionsNewViewerWndDlg).
#pragma once

#include "Common/ui/ColorBtn.h"
#include "Products/Lumio/app/OptionsDlgTemplate.h"

class COptionsNewViewerDlg : public COptionsDlgTemplate
{
public:
    enum
    {
        IDD = 129
    };
    static constexpr UINT kTitle = 1022;
    static constexpr int kViewAll = 3174, kCacheBehind = 3162, kReadAhead = 3161, kAlwaysOnTop = 3170,
                         kExitAfterDelete = 3173, kFullScreen = 3171, kBlankCursor = 3172, kFullPath = 3175,
                         kPlaceholder = 3372, kUseGlance = 3373, kSharpen = 21993;
    // Radio groups: the resampling level (0, 1, 2), the start-up mode (0, 1)
    // and what a dropped file does (1, 2).
    static constexpr int kResample0 = 3163, kResample1 = 3164, kResample2 = 3272, kStartup0 = 3167,
                         kStartup1 = 3165, kDrop1 = 3168, kDrop2 = 3169;

    COptionsNewViewerDlg(CWnd* parent, COptions* options);

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_VIEWER; }

    // The check boxes in the order they are written, with their loaded values.
    static constexpr int kBoxCount = 11;

protected:
    int Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; }

    int m_loaded[kBoxCount] = {};
    int m_loadedResample = 0, m_loadedStartup = 0, m_loadedDrop = 0;
};

class COptionsNewViewerWndDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 128
    };
    static constexpr UINT kTitle = 1023;
    static constexpr int kSchemeColour = 3182, kChosenColour = 3183, kColourButton = 3184, kPicture = 3185,
                         kBrowsePicture = 3186, kZoomMode = 3180, kShrinkEnlarge = 3181, kShrinkLabel = 3188,
                         kStickyZoom = 3393, kBackgroundFrame = 4101;
    // The combos' entries (texts of the language library, '|' between).
    static constexpr UINT kZoomModeNames = 3180, kShrinkEnlargeNames = 3181, kPictureTitle = 1024;
    // The entries of the shrink/enlarge combo.
    enum ShrinkEnlarge
    {
        kShrinkOnly = 0,
        kEnlargeOnly = 1,
        kShrinkAndEnlarge = 2
    };
    static constexpr int kDefaultZoomMode = 3;
    static constexpr int kPictureTitleLength = 80;

    COptionsNewViewerWndDlg(CWnd* parent, COptions* options);

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_VIEWER_WINDOW; }
    BOOL OnInitDialog() override;

    const CString& GetBackgroundPicture() const { return m_picture; }

protected:
    void ApplyLayout();
    void OnZoomMode();
    void OnShrinkEnlarge();
    void OnColourButton();
    void OnBrowsePicture();
    int Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; }

    CColorBtn m_colour;
    int m_autoShrink = 1, m_loadedAutoShrink = 1;
    int m_autoZoom = 0, m_loadedAutoZoom = 0;
    int m_zoomMode = kDefaultZoomMode, m_loadedZoomMode = kDefaultZoomMode;
    int m_loadedSticky = 0;
    COLORREF m_loadedColour = 0;
    int m_loadedStyle = 0;
    CString m_picture, m_loadedPicture;
    bool m_frameShrunk = false;
};
