// The colour group's advanced HSL page (CAdvancedHSLDlg, template 26037):
// saturation, brightness and hue changed by each pixel's own hue, and
// vibrance. Each of the three quantities (the tabs) has a curve over the
// hue axis in the curve control, eight band sliders (the colour bands of
// HueBands.h) and a master slider that moves the curve's nodes; one
// vibrance slider acts on the whole picture. A press and drag on the
// picture moves the two bands nearest the hue under the pointer. The page
// renders with CVibrance, given the three tables of per-hue adjustments.
//
// Slider positions are -100..100; the values written and rendered are those
// positions mapped onto -128..128 (HueBandSliderValue), read back with
// HueBandSliderPosition.
//
// Parameter text: command "Advanced HSL", int "NumBrightnessNodes",
// "NumHueNodes", "NumSaturationNodes", "VibranceStrength", the four
// protection values, "Saturation", "Brightness", "Hue" (masters),
// "Saturation0".."Hue7" (bands), "CurveControlWidth", "CurveControlHeight",
// then each node's x and y: "BlueNodesX0".. (brightness), "HueNodesX0"..,
// "SaturationNodesX0".. in curve-control pixels. A node count read is kept
// to the control's 256 nodes; a count below 2 or absent keeps that curve.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/CurvesPage.h" // kMaxCurveNodes
#include "Products/Lumio/edit/panels2/ColorPages.h"
#include "Products/Lumio/edit/ui/TabCtrlSetColors.h"

#include "Common/imaging/HueBands.h"
#include "Common/ui/FlatControls.h"

#include <array>
#include <memory>
#include <vector>

inline constexpr UINT kAdvancedHslTemplate = 26037;
enum AdvancedHslControl : UINT
{
    kAdvancedHslTabs = 27376,
    kAdvancedHslStatic = 27377,
    kAdvancedHslReset = 26495,
    kAdvancedHslCurve = 26491,
    kAdvancedHslFocusFirst = 26496,
    kAdvancedHslFocusSecond = 26497,
    kAdvancedHslMasterSaturation = 7560, // then brightness 7561, hue 7562
    kAdvancedHslVibrance = 7563,
    kAdvancedHslProtectionButton = 7567,
    kAdvancedHslProtectionFirst = 7568, // skin strength, lip strength, skin range, lip range
};
// The first band slider of each quantity: saturation 3650-3657, brightness 3660-, hue 3670-.
inline constexpr UINT kAdvancedHslFirstBand[3] = {3650, 3660, 3670};
// Its title, focus tip and brightness tab (the others: the saturation and hue captions).
inline constexpr UINT kTextAdvancedHslTitle = 26129, kTextAdvancedHslFocusTip = 26729, kTextAdvancedHslBrightness = 26737;
inline constexpr int kAdvancedHslHelp = 12220;
inline constexpr UINT kAdvancedHslFlags = 327, kAdvancedHslRenderFlags = 5;
inline constexpr UINT kAdvancedHslCursor = 27147;
// The four protection values' defaults: skin and lip strength, skin and lip range.
inline constexpr int kProtectionDefaults[4] = {85, 85, 50, 50};

class CAdvancedHSLDlg : public CColourPageBase
{
public:
    // The quantities, in tab order.
    enum Quantity
    {
        kSaturation = 0,
        kBrightness = 1,
        kHue = 2,
        kQuantityCount = 3
    };

    CAdvancedHSLDlg();
    ~CAdvancedHSLDlg() override;

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet*) override { return FALSE; }
    void ActivateTool() override;
    void OnUndoRedo() override;
    BOOL CanApply(int stayOpen) override;
    void OnSourceImageChanged() override { filter.EnableCaching(0); }
    int GetHelpContextId() override { return kAdvancedHslHelp; }
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The drag tool's events (kDragToolNotify).
    void OnNotify(int code, void* data) override;

    // ---- the controls and what they make ----
    int GetQuantity() const { return quantity; }
    // The quantity's tab chosen as the user chooses it.
    void SelectQuantity(int q);
    CFancySlider& GetBandSlider(int q, int band) { return bands[size_t(q)][size_t(band)]; }
    CFancySlider& GetMasterSlider(int q) { return masters[size_t(q)]; }
    CFancySlider& GetVibranceSlider() { return vibrance; }
    HWND GetCurveControl() const { return curve; }
    const std::vector<POINT>& GetNodes(int q) const { return nodes[size_t(q)]; }
    // A slider moved by the user: its position set and its change reported.
    void MoveSlider(CFancySlider& slider, int position);
    // The quantity's adjustment table (0: no change), from its final curve.
    std::array<int, kHueSamples> Adjustments(int q) const;
    int GetProtection(int index) const { return protection[size_t(index)]; }
    // The vibrance record a render fills (its tables the page's).
    CVibranceParams VibranceParams();
    // The protection pop-up (button 7567), at most one.
    void OpenProtectionPopup();
    CDlgPopupSliders* GetProtectionPopup() { return popup.get(); }
    void Reset();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LayOut();
    void Recompute(int q);
    void SendFinalCurve(int q);
    void ShowQuantity(int q);
    void LoadNodes(int q, const std::vector<POINT>& points);
    void OnSliderChanged(HWND slider);
    SIZE CurveSize() const;

    CTabCtrlSetGroupColors tabs;
    HWND curve = nullptr;
    std::array<CFancySlider, kQuantityCount> masters;
    std::array<std::array<CFancySlider, kHueBandCount>, kQuantityCount> bands;
    CFancySlider vibrance;
    std::array<std::vector<POINT>, kQuantityCount> nodes;
    std::array<std::array<int, kHueSamples>, kQuantityCount> samples{};
    std::array<std::array<float, kHueSamples>, kQuantityCount> finals{};
    std::array<std::array<int, kHueSamples>, kQuantityCount> tables{};
    std::array<int, 4> protection{kProtectionDefaults[0], kProtectionDefaults[1], kProtectionDefaults[2],
                                  kProtectionDefaults[3]};
    int quantity = kSaturation;
    HueBandPick pick;
    int pressPositions[2] = {0, 0};
    bool loading = false;
    CVibrance filter;
    HCURSOR cursor = nullptr;
    std::unique_ptr<CDlgPopupSliders> popup;
};
