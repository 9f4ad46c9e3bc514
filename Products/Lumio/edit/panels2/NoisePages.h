// The noise group ("NOISE", CNoiseDlg) and its noise removal page,
// CNoiseRemoveDlg (template 26004): despeckle, three median modes, or the
// pyramid noise removal with a luminance and a colour strength (the colour
// strength hidden for grey pictures). RegisterNoisePanels gives the engine
// the group's maker.
//
// Parameter text "NoiseRemove": int "Type" (0 despeckle, 1-3 median modes
// 0-2, 4 pyramid), "Luma" (read as "Threshold" first), "Color".
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PresetControls.h"
#include "Products/Lumio/edit/panels/TabFilterSheet.h"

#include "Common/ui/VorButtonST.h"

inline constexpr UINT kNoiseRemoveTemplate = 26004;
enum NoiseRemoveControl : UINT
{
    kNoiseDespeckle = 26370,
    kNoiseMedian0 = 26371,
    kNoiseMedian2 = 26372,
    kNoiseMedian1 = 26373,
    kNoisePyramid = 26374,
    kNoiseLuma = 27031,
    kNoiseColour = 27036,
    kNoiseHiddenNote = 26963,
    kNoiseFrame = 26964,
    kNoiseReset = 26430,
};
// The methods ("Type").
enum NoiseMethod : int
{
    kNoiseTypeDespeckle = 0,
    kNoiseTypeMedian0 = 1,
    kNoiseTypeMedian1 = 2,
    kNoiseTypeMedian2 = 3,
    kNoiseTypePyramid = 4,
};
inline constexpr UINT kTextNoiseRemoveTitle = 26650, kTextDespeckle = 26641;
inline constexpr UINT kNoiseRemoveFlags = 519, kNoiseRemoveRenderFlags = 7;
inline constexpr int kNoiseRemoveHelp = 12500;
inline constexpr int kNoiseStrengthStart = 25, kNoiseStrengthMost = 100;
inline constexpr int kNoisePresetLuma = 20, kNoisePresetColour = 50;
// The pixel-format codes of grey pictures carry this kind flag.
inline constexpr int kGreyKindFlag = 0x40;

class CNoiseRemoveDlg : public CTabFilterPage
{
public:
    CNoiseRemoveDlg();
    ~CNoiseRemoveDlg() override;

    // The group's picture format; always taken (1).
    int SetPixelFormat(int format)
    {
        pixelFormat = format;
        return 1;
    }
    // The method's filter run on the source for the scale and strengths.
    static CDIBPtr Render(const CDIBPtr& source, int type, double scale, int luma, int colour,
                          IP_ProgressCallback progress, void* context);

    BOOL CreatePage(CWnd* parent) override;
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void SetParameters(const CPreset* entry, int variant) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void GetXMLParameterString(std::u16string& out) override;
    int GetHelpContextId() override { return kNoiseRemoveHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // The checked method, -1 for none.
    int GetMethod() const;
    void CheckMethod(int type);
    int GetLuma() { return luma.m_hWnd ? luma.GetPos() : 0; }
    int GetColour() { return colour.m_hWnd ? colour.GetPos() : 0; }
    void SetStrengths(int l, int c);
    void Reset();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    void EnableSliders(bool on);

    int pixelFormat = 0;
    CSafeFancySlider luma, colour;
    CVorButtonST resetButton;
};

inline constexpr UINT kNoiseAddTemplate = 26005;
enum NoiseAddControl : UINT
{
    kAddIntensity = 26374,
    kAddProximity = 26375,
    kAddPlain = 26376,
    kAddMonochrome = 26377,
    kAddColoured = 26378,
    kAddNearArea = 26379,
    kAddAreaColour = 26380,
    kAddNoiseColour = 26381,
    kAddNewSeed = 26382,
    kAddSeed = 26314,
    kAddReset = 26430,
};
inline constexpr UINT kTextAddNoiseTitle = 26629, kTextIntensity = 26831, kTextProximity = 26801,
                      kTextAddNoisePreset1 = 26678, kTextAddNoisePreset2 = 26679;
inline constexpr UINT kAddNoiseFlags = 7, kAddNoiseRenderFlags = 1;
inline constexpr int kAddNoiseHelp = 12510;
inline constexpr int kIntensityStart = 100, kIntensityMost = 1000, kProximityStart = 200, kProximityMost = 255;
inline constexpr int kSeedStart = 97, kSeedMost = 999, kSeedDigits = 3;
// The seed button's scale of the generator's 0..32767 onto 0..999.
inline constexpr double kSeedScale = 32.7997997997998;

// The add-noise page (template 26005): CAddNoise with intensity, proximity,
// grey or single-colour noise, noise only near an area colour, and a seed.
// Parameter text "NoiseAdd": int "Intensity", "Proximity", "AdjustColor",
// "AdjustArea", "Monochrome", "NoiseColor", "AreaColor", "RandomSeed".
class CNoiseAddDlg : public CTabFilterPage
{
public:
    struct Values
    {
        int intensity = kIntensityStart, proximity = kProximityStart;
        int adjustColor = 0, adjustArea = 0, monochrome = 1;
        COLORREF noiseColor = 0, areaColor = 0;
        int seed = kSeedStart;
    };
    CNoiseAddDlg();
    ~CNoiseAddDlg() override;
    static CDIBPtr Render(const CDIBPtr& source, const Values& v, IP_ProgressCallback progress, void* context);

    BOOL CreatePage(CWnd* parent) override;
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void SetParameters(const CPreset* entry, int variant) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void GetXMLParameterString(std::u16string& out) override;
    int GetHelpContextId() override { return kAddNoiseHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    Values GetValues();
    void ReadChoices();
    void NewSeed();
    void Reset();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnColourPicked(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void ShowSeed();
    CSafeFancySlider intensity, proximity;
    CVorButtonST resetButton, seedButton;
    int monochrome = 1, adjustColor = 0, adjustArea = 0, seed = kSeedStart;
    COLORREF noiseColor = 0, areaColor = 0;
    bool showingSeed = false;
};

class CNoiseDlg : public CTabFilterSheet
{
public:
    CNoiseDlg(int pixelFormat, int pageType);
    ~CNoiseDlg() override;
    int GetDefaultPreviewZoom() override;
    int GetDefaultPreviewBarState() override { return 1; }
    CNoiseRemoveDlg& GetRemovePage() { return remove; }
    CNoiseAddDlg& GetAddPage() { return add; }
    bool HasRemovePage() const { return removeAdded; }
    bool HasAddPage() const { return addAdded; }

private:
    CNoiseRemoveDlg remove;
    CNoiseAddDlg add;
    bool removeAdded = false, addAdded = false;
};

void RegisterNoisePanels();
