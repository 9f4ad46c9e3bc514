// COptionsThumbnailAppearance: how the cells of the thumbnail view look
// (aspect ratio, free or standard style, border, background, shadow, outer
// border, spacing, high-quality scaling), with a live preview of one cell
// and the ratio as a width:height text.
//
// The aspect value x runs from 0.5 to 1.5: up to 1 a landscape cell whose
// height is x times its width, above 1 a portrait cell whose width is
// (2 - x) times its height (0.75 is 4:3, 1.25 is 3:4).
#pragma once

#include "Products/Lumio/app/OptionsDlgTemplate.h"

#include <utility>

class COptionsThumbnailAppearance : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 176
    };
    static constexpr UINT kTitle = 1434;
    static constexpr int kFreeStyle = 12265, kStandardStyle = 12266, kAspectSlider = 3468, kFreeRatio = 3475,
                         kPortraitPreset = 3476, kLandscapePreset = 3474, kRatioText = 3477, kPreviewFrame = 3472,
                         kBorder = 3484, kBackground = 3934, kDropShadow = 3461, kOuterBorder = 3917,
                         kHighQuality = 3241, kSpacingSlider = 3298;
    static constexpr float kLandscape = 0.75f, kPortrait = 1.25f;
    static constexpr int kAspectMin = 50, kAspectMax = 150, kAspectScale = 100;
    static constexpr int kSpacingMin = 1, kSpacingMax = 18, kSpacingPage = 3, kDefaultSpacing = 2;
    // Preset indices of the ratio radios.
    enum Preset
    {
        kPresetFree = 0,
        kPresetPortrait = 1,
        kPresetLandscape = 2
    };

    COptionsThumbnailAppearance(CWnd* parent, COptions* options);

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    void AddChangeFlags(DWORD* flags) override { *flags |= OCF_THUMBNAILS; }
    BOOL OnInitDialog() override;

    // The fraction p/q of x (a continued-fraction walk, within 0.005).
    static std::pair<int, int> ApproximateRatio(float x);
    // The width:height text of an aspect value.
    static CString RatioText(float aspect);
    // The preview cell inside the frame rectangle.
    static RECT PreviewCell(const RECT& frame, float aspect);

    float GetAspect() const { return m_aspect; }
    int GetStyle() const { return m_style; }
    int GetPreset() const { return m_preset; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    LRESULT OnPrintClient(WPARAM dc, LPARAM);
    void OnHScroll(UINT code, UINT position, class CScrollBar* bar);
    void OnPortraitPreset();
    void OnLandscapePreset();
    void OnFreeStyle();
    void OnStandardStyle();
    void OnBox(UINT id);

    void ChoosePreset(float aspect, int position);
    void UpdateRatioText();
    void InvalidatePreview();
    void DrawPreview(HDC dc);
    void ApplyStandardStyle();
    void SetSpacingSlider(int position);
    void ShowPreset();
    void Enable(int id, BOOL on);
    int Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; }

    int m_style = 0, m_loadedStyle = 0;
    float m_aspect = kLandscape, m_loadedAspect = kLandscape;
    int m_border = 0, m_loadedBorder = 0;
    int m_background = 1, m_loadedBackground = 1;
    int m_dropShadow = 1, m_loadedDropShadow = 1;
    int m_outerBorder = 0, m_loadedOuterBorder = 0;
    int m_highQuality = 0, m_loadedHighQuality = 0;
    int m_spacingX = kDefaultSpacing, m_spacingY = kDefaultSpacing;
    int m_loadedSpacingX = kDefaultSpacing, m_loadedSpacingY = kDefaultSpacing;
    int m_preset = kPresetFree;
};
