// The exposure group's pages built so far: brightness, contrast and fill
// light on one levels record (CExposureBrightnessDlg, template 26022), and
// the one-slider automatic correction in three modes (CExposureAutoDlg,
// template 26021): per-channel levels, contrast over all channels, the
// automatic colour filter.
//
// Parameter texts:
//     "ExposureBrightness": int "Brightness", "Contrast", "FillLight" (-100..100), "Warning" (0, 1)
//     "ExposureAuto":       int "Strength" (1..100), "Levels" (1 levels, 0 contrast, 2 colour), "Warning"
//
// Both share the exposure warning (the clipped highlights pure red, the
// clipped shadows pure green): HKCU "Software\Vor Systems\Pixmend\Version
// 1.0", REG_DWORD "ExposureWarningState"; holding E flips it while E is down.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PresetControls.h"

#include "Common/imaging/Levels.h"
#include "Common/ui/VorButtonST.h"
#include "Common/ui/VorRadioButton.h"

inline constexpr UINT kBrightnessTemplate = 26022, kAutoExposureTemplate = 26021;
// The pages' controls.
enum ExposureControl : UINT
{
    kBrightnessSlider = 26352,
    kContrastSlider = 26354,
    kFillLightSlider = 26356,
    kStrengthSlider = 26351,
    kAutoLevelsRadio = 26393,
    kAutoContrastRadio = 26394,
    kAutoColorRadio = 26395,
    kWarningToggle = 26496,
    kAutoButton = 26455,
    kResetButton = 26430,
    kExposureNote = 27022,
};
// Texts: the titles (and filter names), the preset keys, the built-in presets, captions and tips.
inline constexpr UINT kTextBrightnessPage = 26632, kTextAutoExposurePage = 26633, kTextBrightnessPresets = 26753,
                      kTextAutoExposurePresets = 26741, kTextPresetFillLight = 26671, kTextPresetContrast = 26674,
                      kTextWarningTip = 26729, kTextContrastCaption = 26799, kTextBrightnessCaption = 27018,
                      kTextAutoTip = 27215, kTextFillLightCaption = 27216, kTextStrengthCaption = 26746,
                      kTextResetTip = 26121;
inline constexpr UINT kIconWarningOn = 27428, kIconWarningOff = 27429, kIconReset = 26121;
inline constexpr UINT kBrightnessHelp = 12110, kAutoExposureHelp = 12100;
// The pages' flags (FilterInfo).
inline constexpr UINT kBrightnessFlags = 71, kAutoExposureFlags = 7, kExposureRenderFlags = 325;
// The slider look with scheme colours, and without.
inline constexpr int kSchemeSliderStyle = 33, kPlainSliderStyle = 0;
// The automatic page's modes as "Levels" stores them.
enum AutoExposureMode : int
{
    kAutoModeContrast = 0,
    kAutoModeLevels = 1,
    kAutoModeColor = 2,
};
inline constexpr int kDefaultStrength = 20;

// The shared warning state.
inline constexpr const WCHAR* kExposureWarningKey = u"Software\\Vor Systems\\Pixmend\\Version 1.0";
inline constexpr const WCHAR* kExposureWarningValue = u"ExposureWarningState";
int ReadExposureWarningState();
void WriteExposureWarningState(int on);
// Whether a render shows the warning: the overlay allowed and exactly one of
// the toggle and the held E key on.
bool ShowsExposureWarning(int toggle, const RenderOptions& options);
// The automatic page's clip percentage at each end for a strength of 1 to 100.
double AutoExposureClipPercent(int strength);

// What both pages share: the warning toggle, the reset button, the slider look.
class CExposurePageBase : public CTabFilterPage
{
public:
    explicit CExposurePageBase(UINT templateId) : CTabFilterPage(templateId) {}
    BOOL SupportsOverlayKey() override { return TRUE; }
    void ActivateTool() override { SetWarning(ReadExposureWarningState()); }
    BOOL HasWarning() const { return warning; }
    // The toggle's click: the state stored, a preview asked for.
    void ToggleWarning();
    // Whether the host's picture is grey.
    bool SourceIsGrey();

protected:
    void SetWarning(int on);
    void SetUpWarningAndReset();
    void InitSlider(CFancySlider& slider, UINT id, int minimum, int maximum, int value, UINT captionText);
    void OnSysColorChange();

    CVorButtonST warningToggle;
    CVorButtonST resetButton;
    int warning = 0;
};

class CExposureBrightnessDlg : public CExposurePageBase
{
public:
    CExposureBrightnessDlg();

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void GetPresetKeyName(WCHAR* buffer) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void OnUndoRedo() override { Reset(); }
    BOOL CanApply(int stayOpen) override;
    int GetHelpContextId() override { return kBrightnessHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // The sliders' positions (a position set here moves the slider and
    // updates the brightness caption, as a drag does) and the auto button's.
    void SetSliders(int brightness, int contrast, int fillLight);
    int GetBrightness() { return brightnessSlider.GetPos(); }
    int GetContrast() { return contrastSlider.GetPos(); }
    int GetFillLight() { return fillLightSlider.GetPos(); }
    // The brightness slider's caption: "<27018> = +0.99 eV".
    std::u16string BrightnessCaption();
    // The auto button: the computed values on the sliders (after the first render).
    void ApplyAutomatic();
    BOOL IsAutoEnabled();
    double GetAutoExposure() const { return autoExposure; }
    int GetAutoContrast() const { return autoContrast; }
    // The levels record of the sliders for a picture of that depth.
    IP_LevelsRecord LevelsRecord(int bitCount);
    // Sliders to 0 and a preview (the reset button, an undo).
    void Reset();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CSafeFancySlider brightnessSlider, contrastSlider, fillLightSlider;
    CVorButtonST autoButton;
    double autoExposure = 0.0;
    int autoContrast = -1; // -1: not computed yet
};

class CExposureAutoDlg : public CExposurePageBase
{
public:
    CExposureAutoDlg();

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void GetPresetKeyName(WCHAR* buffer) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void OnSourceImageChanged() override;
    int GetHelpContextId() override { return kAutoExposureHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    void SetStrength(int strength);
    int GetStrength() { return strengthSlider.GetPos(); }
    // One of AutoExposureMode; the radio buttons follow.
    void SetMode(int mode);
    int GetMode() const { return mode; }
    BOOL IsColorModeEnabled();
    // Strength 20, per-channel levels, a preview.
    void Reset();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CSafeFancySlider strengthSlider;
    CVorRadioButton modeButtons[3];
    int mode = kAutoModeLevels;
};
