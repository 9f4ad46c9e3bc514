// The colour group's pages and the group that holds them (section "COLOR"):
// - CColorHSLDlg (26016): vibrance, hue, saturation and lightness shifts and
//   red, green and blue shifts, over CVibrance then CRGB, with a hue strip
//   before and after;
// - CColorCastDlg (26017): the cast of a colour picked on the picture
//   removed at a strength, a swatch of the colour and its result;
// - CColorAutoDlg (26015): automatic colour from the host's histogram;
// - CChannelMixerDlg (27182): a grey picture mixed from weighted channels,
//   the channel under the pointer shown alone in a preview, a hue strip
//   before and after.
//
// Parameter texts:
//     "Hue":          int "Vibrance", "Hue", "Saturation", "Lightness", "Red", "Green", "Blue" (-100..100)
//     "ColorCast":    int "Strength" (0..100), "Color" (0x00BBGGRR)
//     "ColorAuto":    int "Strength" (0..400)
//     "ChannelMixer": int "Red", "Green", "Blue" (0..100), "Brightness" (-100..100)
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/GroupDialogs.h"

#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/PointToneFilters.h"
#include "Common/imaging/Vibrance.h"
#include "Common/ui/FancySlider.h"
#include "Common/ui/FlatControls.h"
#include "Common/ui/VorButtonST.h"

#include <array>
#include <memory>

class CEditDIBView;

inline constexpr UINT kHslTemplate = 26016, kColorAutoTemplate = 26015, kColorCastTemplate = 26017,
                      kChannelMixerTemplate = 27182;

enum ColourPageControl : UINT
{
    kHslVibranceSlider = 27410,
    kHslHueSlider = 26352,
    kHslSaturationSlider = 26354,
    kHslLightnessSlider = 26356,
    kColourRedSlider = 26308,   // the HSL page's shift, the mixer's weight
    kColourGreenSlider = 26309,
    kColourBlueSlider = 26310,
    kMixerBrightnessSlider = 26311,
    kSpectrumBeforeView = 26357,
    kSpectrumAfterView = 26358,
    kColourStrengthSlider = 26351,
    kCastSwatch = 26390,
    kMixerPreviewFrame = 27191,
    kColourResetButton = 26430,
};

// Titles, preset keys, captions and preset names.
inline constexpr UINT kTextHslTitle = 27412, kTextHslPresets = 27411, kTextVibranceCaption = 26135,
                      kTextHueCaption = 26795, kTextSaturationCaption = 26796, kTextLightnessCaption = 26797,
                      kTextRedShiftCaption = 26697, kTextGreenShiftCaption = 26698, kTextBlueShiftCaption = 26699,
                      kTextHslPresetSaturate = 26675, kTextHslPresetDesaturate = 26684, kTextHslPresetHue = 26685;
inline constexpr UINT kTextColorAutoTitle = 26637, kTextColorCastTitle = 26636, kTextColorAutoPresetStrong = 26676,
                      kTextColorAutoPresetLight = 26677, kTextColorCastPreset = 26686;
inline constexpr UINT kTextMixerTitle = 27197, kTextMixerRed = 27211, kTextMixerGreen = 27212, kTextMixerBlue = 27213,
                      kTextMixerBrightness = 27214, kTextMixerPreset = 26696, kTextMixerRedChannel = 27194,
                      kTextMixerGreenChannel = 27196, kTextMixerBlueChannel = 27195;
inline constexpr UINT kColourResetIcon = 26121, kTextColourResetTip = 26121;
inline constexpr int kHslHelp = 12230, kColorAutoHelp = 12200, kColorCastHelp = 12210, kMixerHelp = 12160;
inline constexpr UINT kHslFlags = 327, kColourPageFlags = 263, kColourRenderFlags = 7, kColorAutoRenderFlags = 261;

// The HSL page's tables: a slider value times 1.28, toward zero.
int HslTableValue(int slider);
// The mixer's preview rectangle inside the frame (page client pixels) for a picture of that size.
RECT ChannelPreviewRect(const RECT& frame, int width, int height);
// What removing the cast of `picked` (blue, green, red) at `strength` makes of it (blue, green, red).
void CastResultColour(const BYTE picked[3], int strength, BYTE result[3]);

// What the four pages share: a reset button, a slider set-up and the views
// the templates' placeholders become.
class CColourPageBase : public CTabFilterPage
{
public:
    explicit CColourPageBase(UINT templateId) : CTabFilterPage(templateId) {}
    void OnOK() override {}
    void OnCancel() override {}

protected:
    void InitSlider(CFancySlider& slider, UINT id, int minimum, int maximum, int value, UINT captionText, int option);
    void PrepareResetButton();
    std::unique_ptr<CEditDIBView> MakeView(UINT placeholder);
    void OnSysColorChange();

    CVorButtonST resetButton;
};

class CColorHSLDlg : public CColourPageBase
{
public:
    CColorHSLDlg();
    ~CColorHSLDlg() override;

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void GetPresetKeyName(WCHAR* buffer) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void OnUndoRedo() override;
    BOOL CanApply(int stayOpen) override;
    void OnSourceImageChanged() override { pictureFilter.EnableCaching(0); }
    int GetHelpContextId() override { return kHslHelp; }
    BOOL OnInitDialog() override;

    // The sliders in parameter order: vibrance, hue, saturation, lightness, red, green, blue.
    enum Slider
    {
        kVibrance,
        kHue,
        kSaturation,
        kLightness,
        kRed,
        kGreen,
        kBlue,
        kSliderCount
    };
    int GetSlider(int which) { return sliders[which].GetPos(); }
    void SetSlider(int which, int value);
    // The vibrance record the sliders make (its tables the page's).
    const CVibranceParams& VibranceParams();
    CRGBParams RgbParams();
    // The two filters in a row, as a render runs them.
    CDIBPtr Apply(const CDIBPtr& source, CVibrance& vibrance, IP_ProgressCallback progress, void* context);
    CDIBPtr GetBeforeStrip() const { return before; }
    CDIBPtr GetAfterStrip() const { return after; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void RefreshAfterStrip();

    std::array<CFancySlider, kSliderCount> sliders;
    std::unique_ptr<CEditDIBView> beforeView, afterView;
    CVibrance pictureFilter, stripFilter;
    std::unique_ptr<CVibranceParams> vibrance;
    std::array<int, 256> saturationTable{}, hueTable{}, lightnessTable{};
    CDIBPtr before, after;
};

class CColorCastDlg : public CColourPageBase
{
public:
    CColorCastDlg();

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void ActivateTool() override;
    int GetHelpContextId() override { return kColorCastHelp; }
    BOOL OnInitDialog() override;
    void OnNotify(int code, void* data) override;

    int GetStrength() { return strength.GetPos(); }
    void SetStrength(int value) { strength.SetPos(value); }
    // The picked colour, blue, green, red.
    const BYTE* GetPicked() const { return picked; }
    COLORREF GetPickedColour() const { return RGB(picked[2], picked[1], picked[0]); }
    void SetPickedColour(COLORREF colour);
    void Reset();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    CFancySlider strength;
    BYTE picked[3] = {255, 255, 255};
};

class CColorAutoDlg : public CColourPageBase
{
public:
    CColorAutoDlg();

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    int GetHelpContextId() override { return kColorAutoHelp; }
    BOOL OnInitDialog() override;

    int GetStrength() { return strength.GetPos(); }
    void SetStrength(int value) { strength.SetPos(value); }
    // The automatic colour record for a strength: each end clips strength / 100 percent.
    static CAutoColorParams ParamsFor(int strength, const IP_Histogram* histogram);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CFancySlider strength;
};

// The mixer's channel preview: the frame, and inside it the channel picture
// the page hands it (in the frame's own pixels), stretched smoothly.
class CChannelPreviewFrame : public CVorGroupBox
{
public:
    void Show(CDIBPtr picture, const RECT& inFrame);
    int GetPaints() const { return paints; }

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CDIBPtr shown;
    RECT place{};
    int paints = 0;
};

class CChannelMixerDlg : public CColourPageBase
{
public:
    enum Channel
    {
        kNoChannel = 0,
        kRedChannel = 1,
        kGreenChannel = 2,
        kBlueChannel = 3,
    };
    CChannelMixerDlg();
    ~CChannelMixerDlg() override;

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void OnUndoRedo() override;
    BOOL CanApply(int) override { return TRUE; }
    void OnSourceImageChanged() override;
    int GetHelpContextId() override { return kMixerHelp; }
    BOOL OnInitDialog() override;

    void SetSliders(int red, int green, int blue, int brightness);
    int GetRed() { return red.GetPos(); }
    int GetGreen() { return green.GetPos(); }
    int GetBlue() { return blue.GetPos(); }
    int GetBrightness() { return brightness.GetPos(); }
    CChannelMixerParams Params();
    void Reset();
    // The hover of a weight slider (channel 1 red, 2 green, 3 blue).
    void ShowChannel(int channel);
    int GetShownChannel() const { return lastDrawn; }
    int GetPreviewPaints() const { return previewFrame.GetPaints(); }
    CDIBPtr GetChannelPicture(int channel) const;
    RECT GetPreviewRect() const { return previewRect; }
    CDIBPtr GetAfterStrip() const { return after; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnSliderHover(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void BuildChannelPictures(const CDIBPtr& source);
    void RefreshAfterStrip();

    CFancySlider red, green, blue, brightness;
    CChannelPreviewFrame previewFrame;
    std::unique_ptr<CEditDIBView> beforeView, afterView;
    CDIBPtr channels[3];
    CDIBPtr before, after;
    RECT previewRect{};
    int current = kNoChannel;
    int lastDrawn = kNoChannel;
};

class CColorTemperatureDlg;
class CAdvancedHSLDlg;
inline constexpr int kAdvancedHslTab = 6;

// The colour group with its pages, in tab order: HSL (tab 0; formats 40,
// 48), colour cast (2; 40, 48), auto colour (3; 40), colour temperature (4;
// 40, 48; made only while "EasterEgg1" exists), channel mixer (5; 40, 48),
// advanced HSL (6; 40, 48).
class CColorGroupDlg : public CColorDlg
{
public:
    CColorGroupDlg(int pixelFormat, int pageType);
    ~CColorGroupDlg() override;
    CColorHSLDlg& GetHslPage() { return hsl; }
    CColorCastDlg& GetCastPage() { return cast; }
    CColorAutoDlg& GetAutoPage() { return automatic; }
    CChannelMixerDlg& GetMixerPage() { return mixer; }
    // Null without the "EasterEgg1" switch.
    CColorTemperatureDlg* GetTemperaturePage() { return temperature.get(); }
    // Null when the format or the tab asked for leaves it out.
    CAdvancedHSLDlg* GetAdvancedHslPage() { return advancedHsl.get(); }

private:
    CColorHSLDlg hsl;
    CColorCastDlg cast;
    CColorAutoDlg automatic;
    CChannelMixerDlg mixer;
    std::unique_ptr<CColorTemperatureDlg> temperature;
    std::unique_ptr<CAdvancedHSLDlg> advancedHsl;
};

// Gives the engine the colour group's maker (after RegisterEditPanels).
void RegisterColourPanels();
