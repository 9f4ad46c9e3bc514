// COptionsDisplayDitherDlg: how pictures are dithered on screens of few
// colours, for the viewer, the preview and the thumbnails. Which three of
// the display group's six values it shows follows the screen's depth when
// it loads (8 or 16 bits per pixel; any other depth shows disabled lists).
#pragma once

#include "Platform/mfc/Controls.h"
#include "Products/Lumio/app/OptionsDlgTemplate.h"

class COptionsDisplayDitherDlg : public COptionsDlgTemplate
{
public:
    enum
    {
        IDD = 132
    };
    static constexpr UINT kTitle = 1021;
    static constexpr int kViewerCombo = 3146;
    static constexpr int kPreviewCombo = 3147;
    static constexpr int kThumbnailCombo = 3148;

    explicit COptionsDisplayDitherDlg(COptions* options);

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_DITHER; }
    BOOL OnInitDialog() override;

protected:
    static constexpr int kCombos = 3;
    // The value of a selection at a depth.
    static int32_t ValueOf(int depth, int item);
    CComboBox& Combo(int i) { return m_combos[i]; }

    CComboBox m_combos[kCombos];
    int m_depth = 0;
    int32_t m_loaded8[kCombos] = {};
    int32_t m_loaded16[kCombos] = {};
};
