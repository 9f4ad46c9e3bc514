// The exposure operation's page (operation type 6): a tab frame over four
// pages, one per way of correcting exposure, of which the tab selected when
// the settings are stored is the one the exposure filter applies:
//
// - CDialogBatchProcessExposureBright (template 10762): exposure, contrast,
//   fill light, brightness and gamma sliders;
// - CDialogBatchProcessExposureLevels (template 10810): black, grey and white
//   points of the luminance or of each colour over the preview's histogram,
//   the three-marker strip, the pickers and the automatic commands;
// - CDialogBatchProcessExposureAuto (template 10606): automatic levels or
//   contrast with a strength;
// - CDialogBatchProcessExposureCurves (template 10811): a tone curve per
//   channel in the curve editor ("CurveControl").
//
//     auto page = std::make_unique<CDialogBatchProcessExposure>();
//     page->AttachHost(&descriptor, host);   // the children get the same host
//     page->CreatePage(mainPage);
//     page->LoadSettings(&profile->m_exposure, /*noPreview=*/TRUE);
//
// Every page writes into the one CBatchExposure; a change asks the host for
// a render (IFilterCB::RefreshPreview), which stores the frame's settings
// first. The warning boxes of the four pages always agree.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"

#include "Common/imaging/ImageHistogram.h"
#include "Common/ui/FancySlider.h"
#include "Common/ui/HistogramMarker.h"
#include "Common/ui/IconButton.h"
#include "Platform/mfc/CommonControls.h"

#include <array>
#include <vector>

class CBatchExposure;
class CDialogBatchProcessExposure;
class HistogramDisplay;

namespace batchexposure
{
// The automatic strength's clip percentage for a slider position -50 .. 50:
// 0.5 × 20^(p/50) above 0 (0.5 at 0, 10 at 50), 0.5 × (p/50 + 1) below.
double AutoStrengthFactor(int position);
// The brightness page's gamma for a position 0 .. 100: 10^(2p/100 − 1).
double GammaOfPosition(int position);
// The labels "%s = %.02lf" and "%s = %+.02f eV".
CString GammaLabel(const CString& caption, int position);
CString ExposureLabel(const CString& caption, int position);
// The levels page's grey pick: 10^(2 (v − b − 1) / d − 1) with d = w − b − 2,
// or 1 when d is 0.
double GreyPickGamma(int black, int value, int white);
} // namespace batchexposure

// What the four pages share: their frame (for the warning boxes) and the
// render request.
class CExposureChildPage : public CTabFilterPageEx
{
public:
    CExposureChildPage(UINT templateId, UINT titleId) : CTabFilterPageEx(templateId, titleId) {}
    void SetOwner(CDialogBatchProcessExposure* frame) { owner = frame; }
    int GetHelpId() override { return 12410; }
    virtual void SetWarningCheck(BOOL on) = 0;
    virtual void SourceImageChanged() {}

protected:
    // IFilterCB::RefreshPreview while the page is ready (or always).
    void RequestRender(bool evenIfBusy = false);
    // The warning box clicked: all four boxes alike, then a render.
    void WarningClicked(int box);
    HICON LoadWarningIcon(int box);

    CDialogBatchProcessExposure* owner = nullptr;
    HICON warningIcon = nullptr;
};

class CDialogBatchProcessExposureAuto : public CExposureChildPage
{
public:
    enum
    {
        kTemplate = 10606,
        kTitle = 26633,
        kStrength = 10862,
        kOptionColor = 10863,
        kOptionContrast = 10864,
        kReset = 10865,
        kWarning = 10868,
        kStrengthCaption = 26746,
    };
    CDialogBatchProcessExposureAuto() : CExposureChildPage(kTemplate, kTitle) {}
    ~CDialogBatchProcessExposureAuto() override;
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;
    void SetWarningCheck(BOOL on) override;
    CFancySlider& GetStrengthSlider() { return strengthSlider; }

protected:
    BOOL OnInitDialog() override;
    void OnOption();
    void OnWarning() { WarningClicked(kWarning); }
    void OnReset();
    LRESULT OnSliderChanged(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CFancySlider strengthSlider;
};

class CDialogBatchProcessExposureBright : public CExposureChildPage
{
public:
    enum
    {
        kTemplate = 10762,
        kTitle = 26632,
        kBrightness = 10871,
        kContrast = 10872,
        kGamma = 10873,
        kReset = 10874,
        kExposure = 10875,
        kFillLight = 10876,
        kWarning = 10869,
        kExposureCaption = 27018,
        kContrastCaption = 26799,
        kFillLightCaption = 27216,
        kBrightnessCaption = 26737,
        kGammaCaption = 26800,
    };
    static constexpr int kDefaultGamma = 50;
    CDialogBatchProcessExposureBright() : CExposureChildPage(kTemplate, kTitle) {}
    ~CDialogBatchProcessExposureBright() override;
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;
    void SetWarningCheck(BOOL on) override;
    CFancySlider& GetSlider(int id);

protected:
    BOOL OnInitDialog() override;
    void OnWarning() { WarningClicked(kWarning); }
    void OnReset();
    LRESULT OnSliderChanged(WPARAM, LPARAM);
    void RefreshLabels();
    DECLARE_MESSAGE_MAP()

private:
    CFancySlider exposureSlider, contrastSlider, fillLightSlider, brightnessSlider, gammaSlider;
};

class CDialogBatchProcessExposureLevels : public CExposureChildPage
{
public:
    enum
    {
        kTemplate = 10810,
        kTitle = 26631,
        kBlackEdit = 10881,
        kGammaEdit = 10882,
        kWhiteEdit = 10883,
        kShadowEdit = 10884,
        kHighlightEdit = 10885,
        kBlackSpin = 10886,
        kGammaSpin = 10887,
        kWhiteSpin = 10888,
        kShadowSpin = 10889,
        kHighlightSpin = 10890,
        kHistogram = 10891,
        kChannelCombo = 10892,
        kBlackPicker = 10893,
        kGreyPicker = 10894,
        kWhitePicker = 10895,
        kMenuButton = 10896,
        kMarkerPlace = 10897,
        kColourSample = 10903,
        kReset = 10875,
        kWarning = 10877,
        kMarker = 26608,
        kMenu = 26205,
        kCommandAverage = 26250,
        kCommandChannels = 26251,
        kCommandLuminance = 26252,
        kCommandTolerance = 26253,
    };
    // The channels: the combo's item data and the arrays' index.
    enum Channel
    {
        kRed = 0,
        kBlue = 1,
        kGreen = 2,
        kLuminance = 3,
    };
    CDialogBatchProcessExposureLevels() : CExposureChildPage(kTemplate, kTitle) {}
    ~CDialogBatchProcessExposureLevels() override;
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;
    void SetWarningCheck(BOOL on) override;
    void SourceImageChanged() override;
    void ActivateTool() override;
    void RefreshTool() override;
    // A picked colour (code 1, blue, green, red bytes) from the picker tool.
    void OnNotify(int code, void* data) override;

    int GetCurrentChannel() const { return currentChannel; }
    void SelectChannel(int channel);
    int GetBlack(int channel) const { return blackPoints[channel]; }
    int GetWhite(int channel) const { return whitePoints[channel]; }
    double GetGamma(int channel) const { return gammas[channel]; }
    int GetActivePicker() const { return activePicker; }
    int GetArmedPicker() const { return armedPicker; }
    void PressPicker(int picker); // 1 black, 2 grey, 3 white
    void RunCommand(UINT id) { OnAutoCommand(id); }
    double GetClipPercent() const { return clipPercent; }
    void SetClipPercent(double percent) { clipPercent = percent; }
    COLORREF GetPickedColour() const { return RGB(pickedColor[0], pickedColor[1], pickedColor[2]); }
    CHistogramMarker& GetMarker() { return marker; }
    const CImageHistogram* GetViewHistogram() const;

protected:
    BOOL OnInitDialog() override;
    void OnAutoCommand(UINT id);
    void OnDestroy();
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    LRESULT OnMarkerMoved(WPARAM, LPARAM);
    void OnSpin(UINT id, NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void OnChannelChange();
    void OnPickerButton(UINT id) { PressPicker(id == kBlackPicker ? 1 : id == kGreyPicker ? 2 : 3); }
    void OnWarning() { WarningClicked(kWarning); }
    void OnBlackText();
    void OnWhiteText();
    void OnGammaText();
    void OnShadowText();
    void OnHighlightText();
    void OnKillFocus(UINT id);
    void OnReset();
    void OnMenuButton();
    void ApplyAutomatic(UINT command);
    void AskTolerance();
    void RefreshFields();
    void RefreshView();
    void SetMarkerFromChannel();
    CString ItemText(int id) const;
    void SetItemTextOf(int id, const CString& text);
    double PercentBelow(int level) const;
    double PercentAbove(int level) const;

    std::array<int, 4> blackPoints{0, 0, 0, 0};
    std::array<int, 4> whitePoints{255, 255, 255, 255};
    std::array<double, 4> gammas{1.0, 1.0, 1.0, 1.0};
    double clipPercent = 0.5;
    int currentChannel = -1;
    CHistogramMarker marker;
    HistogramDisplay* histogramView = nullptr;
    CComboBox channelCombo;
    BYTE pickedColor[3] = {240, 240, 240}; // red, green, blue
    int activePicker = 0;
    int armedPicker = 0;
    HICON pickerIcons[3] = {};
    CIconButton pickerButtons[3]; // black, grey, white: icon and tooltip
    int editsLive = 1;
    int blackFromText = 1;
    int whiteFromText = 1;
    CString lastBlackText, lastShadowText, lastHighlightText, lastWhiteText;
};

class CDialogBatchProcessExposureCurves : public CExposureChildPage
{
public:
    enum
    {
        kTemplate = 10811,
        kTitle = 26790,
        kChannelCombo = 10899,
        kEditor = 10898,
        kOutputGradient = 10900,
        kInputGradient = 10901,
        kShowHistogram = 10902,
        kWarning = 10878,
        kReset = 10880,
        kAxisCaption = 26815,
    };
    // The editor's channels: 0 red, 1 blue, 2 green, 3 RGB.
    enum Channel
    {
        kRed = 0,
        kBlue = 1,
        kGreen = 2,
        kRGB = 3,
    };
    static constexpr int kMaxPoints = 256;
    static constexpr int kTableLength = 65536;

    CDialogBatchProcessExposureCurves();
    ~CDialogBatchProcessExposureCurves() override;
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;
    void SetWarningCheck(BOOL on) override;
    void SourceImageChanged() override;

    int GetCurrentChannel() const { return currentChannel; }
    int GetLevelCount() const { return levelCount; }
    const std::vector<POINT>& GetPoints(int channel) const { return points[channel]; }
    const int* GetTable(int channel) const { return tables[channel].data(); }
    HWND GetEditor() const { return ::GetDlgItem(m_hWnd, kEditor); }
    void SelectChannelAt(int position);

protected:
    BOOL OnInitDialog() override;
    void OnPaint();
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    LRESULT OnCurveChanged(WPARAM, LPARAM);
    void OnChannelChange();
    void OnShowHistogram();
    void OnWarning() { WarningClicked(kWarning); }
    void OnReset();
    DECLARE_MESSAGE_MAP()

private:
    // 1038 then 1040 for a channel: its table and its points from the editor.
    void Fetch(int channel);
    void SendPoints(int channel);
    RECT EditorClient() const;

    CImageHistogram histogram;
    CComboBox channelCombo;
    std::array<std::vector<int>, 4> tables;
    std::array<std::vector<POINT>, 4> points;
    int levelCount = 256;
    int currentChannel = -1;
};

class CDialogBatchProcessExposure : public CTabFilterPageEx
{
public:
    enum
    {
        kTemplate = 10761,
        kTitle = 10631,
        kTabs = 10814,
    };
    // The tabs in order: brightness, levels, automatic, curves.
    enum Tab
    {
        kTabBrightness = 0,
        kTabLevels = 1,
        kTabAuto = 2,
        kTabCurves = 3,
    };
    CDialogBatchProcessExposure();
    ~CDialogBatchProcessExposure() override;

    int AttachHost(PageDescriptor* descriptor, IFilterCB* host) override;
    int GetHelpId() override { return 1650; }
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;
    void ActivateTool() override;
    void DeactivateTool() override;
    void OnSourceImageChanged() override;
    void SetWarningChecks(BOOL on);

    int GetSelectedTab() const;
    void SelectTab(int tab);
    CDialogBatchProcessExposureAuto& GetAutoPage() { return autoPage; }
    CDialogBatchProcessExposureBright& GetBrightPage() { return brightPage; }
    CDialogBatchProcessExposureLevels& GetLevelsPage() { return levelsPage; }
    CDialogBatchProcessExposureCurves& GetCurvesPage() { return curvesPage; }
    CExposureChildPage* GetChild(int tab);

protected:
    BOOL OnInitDialog() override;
    void OnTabChange(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void ShowTab(int tab);

    CTabCtrl tabs;
    CDialogBatchProcessExposureAuto autoPage;
    CDialogBatchProcessExposureBright brightPage;
    CDialogBatchProcessExposureLevels levelsPage;
    CDialogBatchProcessExposureCurves curvesPage;
};
