// The colour operation's page (operation type 3): a tab frame over the
// colour cast page (a white point as temperature and tint, with presets, a
// strength and a picker that derives them from a neutral area clicked in
// the preview) and the saturation page; the tab selected when the settings
// are stored is the correction the colour filter applies. All three write
// into the one CBatchColor.
//
//     auto page = std::make_unique<CDialogBatchColor>();
//     page->AttachHost(&descriptor, host);
//     page->CreatePage(mainPage);
//     page->LoadSettings(&profile->m_color, /*noPreview=*/TRUE);
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"

#include "Common/imaging/develop/ColorTemperature.h"
#include "Common/ui/FancySlider.h"
#include "Platform/mfc/CommonControls.h"

class CBatchColor;

namespace batchcolour
{
// The temperature slider's step at a temperature: 5000 from 40000 K, 2000
// from 30000, 1000 from 21000, 500 from 12000, else 50 below 1500 or above
// 7799 K and 10 between.
int TemperatureStep(int temperature);
// The swatch's colour: the white point times the tint colour's channel
// factors, each held to 0 .. 255 (bytes red, green, blue).
void SwatchColour(const BYTE white[3], int tint, BYTE out[3]);
// The colour text: the format applied to the swatch's red, green and blue,
// or, at the defaults (4920 K, tint 5), to 999, 999, 999 with every "9" a "-".
CString ColourText(const CString& format, int temperature, int tint, const BYTE swatch[3]);
} // namespace batchcolour

class CDialogBatchColorCast : public CTabFilterPageEx
{
public:
    enum
    {
        kTemplate = 10604,
        kTitle = 10630,
        kStrength = 10632,
        kTemperature = 10633,
        kTint = 10634,
        kColourText = 10685,
        kReset = 10686,
        kSwatch = 10687,
        kPresetCombo = 10999,
        kStrengthCaption = 10999,
        kTemperatureCaption = 10668,
        kTintCaption = 10667,
        kTextFormat = 11012,
    };
    struct Preset
    {
        UINT text;
        int temperature;
        int tint;
    };
    static constexpr int kPresetCount = 7;
    static const Preset kPresetTable[kPresetCount];

    CDialogBatchColorCast();
    int GetHelpId() override { return 1640; }
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;
    void ActivateTool() override;
    // A picked colour (code 1, blue, green, red bytes) from the picker tool.
    void OnNotify(int code, void* data) override;

    CFancySlider& GetSlider(int id) { return id == kStrength ? strengthSlider : id == kTint ? tintSlider : temperatureSlider; }
    int GetPresetPosition() const { return presetCombo.m_hWnd ? presetCombo.GetCurSel() : -1; }
    void ChoosePreset(int position);
    // The slider changes as the slider's own notification runs them.
    void SliderMoved(int id);
    int GetTemperatureStep() const { return temperatureStep; }
    CString GetColourText() const;
    COLORREF GetWhiteColour() const { return RGB(whiteColor[0], whiteColor[1], whiteColor[2]); }
    void Reset() { OnReset(); }

protected:
    BOOL OnInitDialog() override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM);
    void OnPresetChange();
    void OnReset();
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    void SetTemperatureStep();
    void WhiteFromTemperature();
    void RefreshSwatch();

    CFancySlider strengthSlider, temperatureSlider, tintSlider;
    CComboBox presetCombo;
    CColorTemperature colorModel;
    BYTE whiteColor[3] = {255, 255, 255}; // red, green, blue
    int temperatureStep = 10;
};

class CDialogBatchSaturation : public CTabFilterPageEx
{
public:
    enum
    {
        kTemplate = 21275,
        kTitle = 21328,
        kSaturation = 21288,
        kReset = 21289,
        kSaturationCaption = 10653,
    };
    CDialogBatchSaturation() : CTabFilterPageEx(kTemplate, kTitle) {}
    int GetHelpId() override { return 1730; }
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;
    CFancySlider& GetSlider() { return saturationSlider; }

protected:
    BOOL OnInitDialog() override;
    LRESULT OnSliderChanged(WPARAM, LPARAM);
    LRESULT OnHelp(WPARAM, LPARAM) { return TRUE; }
    void OnReset();
    DECLARE_MESSAGE_MAP()

private:
    CFancySlider saturationSlider;
};

class CDialogBatchColor : public CTabFilterPageEx
{
public:
    enum
    {
        kTemplate = 10761,
        kTitle = 21324,
        kTabs = 10814,
    };
    enum Tab
    {
        kTabCast = 0,
        kTabSaturation = 1,
    };
    CDialogBatchColor();
    ~CDialogBatchColor() override;
    int GetHelpId() override { return 1650; }
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;
    void ActivateTool() override;
    void DeactivateTool() override;

    int GetSelectedTab() const { return tabs.m_hWnd ? tabs.GetCurSel() : -1; }
    void SelectTab(int tab);
    CDialogBatchColorCast& GetCastPage() { return castPage; }
    CDialogBatchSaturation& GetSaturationPage() { return saturationPage; }

protected:
    BOOL OnInitDialog() override;
    void OnTabChange(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    CTabCtrl tabs;
    CDialogBatchColorCast castPage;
    CDialogBatchSaturation saturationPage;
};
