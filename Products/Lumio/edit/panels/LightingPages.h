// The lighting group's pages (section "LCE"): local contrast enhancement,
// which brightens pixels in dark neighbourhoods and darkens pixels in bright
// ones through two gain curves (CLocalContrastEnhancement with a
// CLCELightCurve model):
// - CLCESimple2Dlg (template 27358): Shadows, Midtones and Highlights
//   (-100..100); text "LCE" with floats "Shadows", "Midtones",
//   "Highlights" (slider / 100) and int "Warning";
// - CLCELightTuneDlg (template 26976): 2, 3, 5, 7 or 9 tone bands on each
//   side, shown as band sliders around a CLCELightTuneCurveCtl; text "LCE"
//   with ints "NumToneBands", "BrightenBand%d", "DarkenBand%d" (1..N, in
//   hundredths), "AutoBrigthening", "AutoDarkening", "Brightening",
//   "Darkening", "Contrast", "FillLight", "Warning";
// - CLCELightCurveDlg (template 26977): the two curves drawn and dragged on
//   a CLCELightCurveCtl, each side automatic (amount and strength) or
//   custom; text "Light Curves" with ints "Warning", "Scale", "Contrast",
//   "FillLight", "BrighteningCompression", "DarkeningCompression",
//   "BrighteningAmplitude", "DarkeningAmplitude", "CustomBrighteningCurve",
//   "CustomDarkeningCurve" and float arrays "BrighteningCurve",
//   "DarkeningCurve" (256 gains).
// Every page also works on the picture through the drag tool: the levels of
// the pixel under the mouse come from the full filter's local maps.
//
// Numbers read from a text are kept to what the pages hold: a band count
// outside 2..9 reads as absent (7 bands), a curve list of other than 256
// values is cut or filled with 1, gains below 1 read as 1.
//
// The filters read their tuning file (section "LCE" and the maps' sections)
// from "Lumio.ini" in $XDG_CONFIG_HOME/Vor Systems/ when it exists.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/LightCurveCtl.h"
#include "Products/Lumio/edit/panels/PresetControls.h"

#include "Common/imaging/FilterParams.h"
#include "Common/imaging/LocalContrastEnhancement.h"
#include "Common/ui/VorButtonST.h"
#include "Platform/mfc/Controls.h"

#include <array>
#include <string>

inline constexpr UINT kSimpleLightingTemplate = 27358, kLightTuneTemplate = 26976, kLightCurvesTemplate = 26977,
                      kLightCurveMenu = 27098;
enum LightingControl : UINT
{
    kShadowsSlider = 27299,
    kMidtonesSlider = 27302,
    kHighlightsSlider = 27301,
    kLightWarning = 27030,
    kLightAuto = 26455,
    kLightReset = 26430,
    kTuneBrighteningAmount = 27162,
    kTuneDarkeningAmount = 27163,
    kLightContrast = 27370,
    kLightFillLight = 27359,
    kTuneBandCount = 27281,
    kTuneBrighteningBand = 26977, // + i
    kTuneDarkeningBand = 26986,   // + i
    kCurveBrighteningAmount = 27166,
    kCurveBrighteningStrength = 27167,
    kCurveDarkeningAmount = 27168,
    kCurveDarkeningStrength = 27169,
    kCurveScale = 27027,
    kCurveBrighteningMenu = 26435,
    kCurveDarkeningMenu = 26431,
    kCurveRefresh = 27035,
};
// The curve menu's items.
enum LightCurveMenuItem : UINT
{
    kMenuInvertCtrl = 27099,
    kMenuAutomaticAmount = 27149,
    kMenuNoChange = 27153,
    kMenuAuxHistograms = 27157,
    kMenuHistograms = 27159,
    kMenuAutoScale = 27164,
};
inline constexpr UINT kTextSimpleTitle = 27198, kTextSimpleName = 26978, kTextTuneTitle = 27253,
                      kTextTuneName = 27222, kTextCurvesTitle = 27199, kTextCurvesName = 27221,
                      kTextLightCurvesPreset = 26926, kTextCustom = 27203, kTextBandCount = 27204,
                      kTextPresetShadows = 27170, kTextPresetHighlights = 27171, kTextPresetBoth = 27180;
inline constexpr UINT kLightingHelp = 12350, kLightPickCursor = 27035;
inline constexpr UINT kSimpleFlags = 263, kLightingFlags = 259, kLightingRenderFlags = 5;
// The message a light curve page posts itself after the first prepared analysis.
inline constexpr UINT kFirstAnalysisReady = 0x600; // 1536
// The drag tool's identifier.
inline constexpr GUID kDragToolId = {0x8917C64A, 0xC3F6, 0x46A5, {0xBB, 0xC2, 0x5E, 0x86, 0x2A, 0x85, 0x5B, 0xF3}};
// The light tune's band counts by combo entry, its registry value.
inline constexpr int kBandCounts[5] = {2, 3, 5, 7, 9};
inline constexpr int kMaxBands = 9, kDefaultBands = 5, kAbsentBands = 7;
inline constexpr const WCHAR* kLightTuneKey = u"Software\\Vor Systems\\Pixmend\\Version 1.0\\LCE";
inline constexpr const WCHAR* kLightTuneValue = u"LightTune-NumPoints";
// The panels' gains per unit band value and the clipping fractions of their curves.
inline constexpr double kPanelBrighteningFactor = 3.5, kPanelDarkeningFactor = 1.5;
inline constexpr double kBrighteningTolerance = 0.005, kDarkeningTolerance = 0.02;

// 100 × v rounded to the nearest integer, halves away from zero.
int SliderOf(double v);

// What the three pages share: the warning, auto and reset buttons, the two
// filters, the source size of the prepared analysis, the drag tool and the
// levels of a picture point.
class CLightingPageBase : public CTabFilterPage
{
public:
    explicit CLightingPageBase(UINT templateId);
    ~CLightingPageBase() override;
    BOOL SupportsOverlayKey() override { return TRUE; }
    int GetHelpContextId() override { return kLightingHelp; }
    void OnOK() override {}
    void OnCancel() override {}
    // The lighting group's test of the host's pixel format (40, 48, 72, 80; kept).
    BOOL AcceptsContext(int code);
    int GetContextCode() const { return contextCode; }
    // The brightening (local maximum) and darkening (local minimum) levels at
    // a point given as fractions of the picture; false without the analysis
    // or on or beyond the picture's border.
    bool LevelsAt(double u, double v, int* bright, int* dark) const;
    int HasWarning() const { return warning; }
    void SetWarning(int on);
    BOOL IsAutoEnabled();
    CLocalContrastEnhancement& GetFullFilter() { return fullFilter; }
    SIZE GetSourceSize() const { return sourceSize; }
    // The drag tool with the page as its observer.
    void StartDragTool(HCURSOR toolCursor);

protected:
    void SetUpButtons();
    void InitSlider(CSafeFancySlider& slider, UINT id, int minimum, int maximum, int value, int option);
    void EnableAuto(BOOL on);
    CLCEParams BaseParams(int radius, const RenderOptions& options);
    bool IsQuickPass(const RenderOptions& options) const { return options.fourth != 0; }

    CLocalContrastEnhancement fullFilter, quickFilter;
    SIZE sourceSize{0, 0};
    CVorButtonST warningButton, autoButton, resetButton;
    int warning = 0;
    int contextCode = 40;
};

class CLCESimple2Dlg : public CLightingPageBase
{
public:
    CLCESimple2Dlg();
    ~CLCESimple2Dlg() override;
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    BOOL CanApply(int stayOpen) override;
    void ActivateTool() override;
    void OnNotify(int code, void* data) override;
    BOOL OnInitDialog() override;

    void SetSliders(int shadows, int midtones, int highlights);
    std::array<int, 3> GetSliders();
    void Auto();
    void Reset();
    CLCELightCurve& GetModel() { return model; }
    bool IsAnalysisPending() const { return analysisPending; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Adjust(int darkLevel, int brightLevel);
    CSafeFancySlider shadows, midtones, highlights;
    CLCELightCurve model;
    bool analysisPending = true;
    HCURSOR cursor = nullptr;
};

class CLCELightTuneDlg : public CLightingPageBase
{
public:
    CLCELightTuneDlg();
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void ActivateTool() override;
    void OnNotify(int code, void* data) override;
    BOOL OnInitDialog() override;

    int GetBandCount() const { return bands; }
    double GetBrighteningBand(int i) const { return b[i]; }
    double GetDarkeningBand(int i) const { return d[i]; }
    int IsAutoBrightening() const { return autoBrightening; }
    int IsAutoDarkening() const { return autoDarkening; }
    CLCELightTuneCurveCtl& GetCurves() { return curves; }
    CSafeFancySlider& GetBandSlider(bool darkening, int i) { return (darkening ? darkSliders : brightSliders)[i]; }
    CSafeFancySlider& GetAmountSlider(bool darkening) { return darkening ? darkeningAmount : brighteningAmount; }
    CSafeFancySlider& GetContrastSlider() { return contrast; }
    CSafeFancySlider& GetFillLightSlider() { return fillLight; }
    // The band count chosen in the combo's entry (as the user does).
    void ChooseBandEntry(int entry);
    // One curve edit record (as from the control or the drag tool).
    void HandleCurveEdit(const LCECurveEdit& edit);
    void Auto();
    void Reset();
    // The amount slider's label as the next render shows it.
    std::u16string AmountLabel(bool darkening);
    void UpdateAmountLabels();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnCurveEdit(WPARAM wParam, LPARAM lParam);
    LRESULT OnPickBrightening(WPARAM wParam, LPARAM lParam);
    LRESULT OnPickDarkening(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void LayoutBandSliders();
    void ApplyAutoBands(bool brightening, bool darkening);
    void ClearBands();
    void WriteBandCount();

    int bands = kDefaultBands;
    double b[kMaxBands] = {}, d[kMaxBands] = {}, b0[kMaxBands] = {}, d0[kMaxBands] = {};
    int autoBrightening = 1, autoDarkening = 1;
    int updating = 0;
    std::u16string labels[2];
    CLCELightTuneCurveCtl curves;
    CSafeFancySlider brighteningAmount, darkeningAmount, contrast, fillLight;
    CSafeFancySlider brightSliders[kMaxBands], darkSliders[kMaxBands];
    CComboBox bandCombo;
    int lastY = 0;
};

class CLCELightCurveDlg : public CLightingPageBase
{
public:
    CLCELightCurveDlg();
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void ActivateTool() override;
    void OnNotify(int code, void* data) override;
    BOOL OnInitDialog() override;

    // The strengths the sliders stand for, and back.
    static double BrighteningStrength(int position);
    static double DarkeningStrength(int position);
    static int BrighteningStrengthPosition(double strength);
    static int DarkeningStrengthPosition(double strength);
    // The neighbourhood radius for a picture at a Scale.
    static int Radius(int scale, int width, int height);
    int IsAutoBrightening() const { return autoBrightening; }
    int IsAutoDarkening() const { return autoDarkening; }
    CLCELightCurveCtl& GetCurves() { return curves; }
    CSafeFancySlider& GetSlider(UINT id);
    // A slider moved to a position, as the user does.
    void MoveSlider(UINT id, int position);
    void RunMenuItem(UINT item, bool darkening);
    void Auto();
    void Reset();
    int MapBuilds() const { return fullFilter.MapBuildCount(); }
    bool IsFirstRenderPending() const { return firstRenderPending; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnCurveEdit(WPARAM wParam, LPARAM lParam);
    LRESULT OnPickBrightening(WPARAM wParam, LPARAM lParam);
    LRESULT OnPickDarkening(WPARAM wParam, LPARAM lParam);
    LRESULT OnFirstAnalysis(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    double Amount(bool darkening);
    void SetAmountSlider(bool darkening, double amount);
    bool BuildAutomatic(bool darkening);
    void SyncStrengthSliders();
    void UpdateAmountLabels();
    LRESULT Pick(bool darkening, int level);

    int autoBrightening = 1, autoDarkening = 1;
    int invertCtrl = 0, auxFlag = 0, histogramsFlag = 0, autoScaleFlag = 0;
    bool firstRenderPending = false;
    int lastScale = 10;
    std::u16string labels[2];
    CLCELightCurveCtl curves;
    CSafeFancySlider brighteningAmount, brighteningStrength, darkeningAmount, darkeningStrength, scale, contrast,
        fillLight;
    int lastEventY = 0;
};
