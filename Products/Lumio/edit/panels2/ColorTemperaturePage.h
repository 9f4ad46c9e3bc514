// CColorTemperatureDlg (template 26038): white balance as a light
// temperature in kelvin and a tint, turned into two cast colours by the
// colour-temperature model and removed with the colour-cast filter at a
// strength; a light-source list, a neutral pixel picked on the picture, or
// an estimate from the picture's light. The colour group offers it only
// while "EasterEgg1" exists.
//
// Parameter text: "ColorTemperature": int "Strength" (0..100), "Temperature"
// (1000..50000 K), "Color" (the temperature colour, 0x00BBGGRR), "Tint"
// (-150..150). Read back, the two slider values give both colours again; a
// stored temperature outside the slider's range keeps "Color" as it stands.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels2/ColorPages.h"

#include "Common/imaging/develop/ColorTemperature.h"
#include "Platform/mfc/Controls.h"

inline constexpr UINT kColorTemperatureTemplate = 26038;

enum ColorTemperatureControl : UINT
{
    kTemperatureStrengthSlider = 26351,
    kTemperatureSlider = 26918,
    kTintSlider = 26923,
    kTemperatureSwatch = 26390,
    kWorkingSpaceList = 26919,
    kReferenceWhiteList = 26920,
    kCompandingList = 26921,
    kLightSourceList = 26922,
    kTemperatureLabel = 26947,
    kTemperatureAutoButton = 27176,
};
inline constexpr UINT kTextColorTemperatureTitle = 26913, kTextColorTemperaturePreset = 26686;
inline constexpr int kColorTemperatureHelp = 12210;
inline constexpr int kLowestTemperature = 1000, kHighestTemperature = 50000, kStartTemperature = 3000;
inline constexpr int kLowestTint = -150, kHighestTint = 150;

// A light source of the list: temperature (K) and tint.
struct LightSource
{
    const char16_t* label;
    int temperature;
    int tint;
};
inline constexpr LightSource kLightSources[7] = {
    {u"Raw", 4920, 5},      {u"Daylight", 5500, 10},  {u"Cloudy", 6500, 10}, {u"Shade", 7500, 10},
    {u"Tungsten", 2850, 0}, {u"Florescent", 3800, 21}, {u"Flash", 5500, 0},
};

class CColorTemperatureDlg : public CColourPageBase
{
public:
    CColorTemperatureDlg();

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void ActivateTool() override;
    int GetHelpContextId() override { return kColorTemperatureHelp; }
    BOOL OnInitDialog() override;
    void OnNotify(int code, void* data) override;

    int GetStrength() { return strength.GetPos(); }
    int GetTemperature() { return temperature.GetPos(); }
    int GetTint() { return tint.GetPos(); }
    void SetStrength(int value) { strength.SetPos(value); }
    // Moves a slider as a drag does (its change handled).
    void SetTemperature(int kelvin);
    void SetTint(int value);
    // The cast colours as blue, green, red, and the temperature colour packed.
    const BYTE* GetTemperatureColour() const { return temperatureColour; }
    const BYTE* GetTintColour() const { return tintColour; }
    COLORREF GetTemperatureColorRef() const;
    // The light-source list's choice (as a CBN_SELCHANGE of the list).
    void ChooseLightSource(int row);
    void Automatic();
    void Reset();
    bool HasLightEstimate() const { return light[0] >= 0; }
    int GetRenders() const { return renders; }
    CComboBox& GetList(UINT id);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    void ValueChanged(HWND sender);
    void ApplyModelSettings();
    void FillLists();

    CFancySlider strength, temperature, tint;
    CComboBox workingSpace, referenceWhite, companding, lightSource;
    CColorTemperature model;
    CColorCast castFilter;
    BYTE temperatureColour[3] = {255, 255, 255};
    BYTE tintColour[3] = {255, 255, 255};
    float light[3] = {-1.0f, -1.0f, -1.0f};
    std::u16string labelText;
    bool quiet = false; // the sliders' own notifications ignored while the page moves them
    int renders = 0;
};
