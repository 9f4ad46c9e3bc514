// The slider effect page (CSliderTabFilterPage, template 26031): one
// configurable page for the effects with sliders, an angle dial, a colour
// choice, up to three option groups, a random seed and the point or the
// perspective tool. The group dialog describes the effect (the catalogue in
// SliderEffectCatalogue.h), then the page lays its controls out top-down,
// exchanges their values as parameter XML and renders by filling the
// effect's record from them; and the busy note it shows on the picture
// while a slow effect renders.
//
//     {
//         CBusyMessage busy(kEffectBusyMessage, view, text, 1); // the note is shown
//         ... render ...
//     }                                                        // and fades out
//
// Parameter text: the title's command with an int per value: each slider
// under its caption without blanks, "Angle", "Button1".."Button3" of the
// first option group and "Button1Group1".. of the others, "Color",
// "ColorButton", "RandomSeed". A value missing from a text keeps the
// control's default.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/ControlWrappers.h"
#include "Products/Lumio/edit/panels/FilterPage.h"

#include "Common/imaging/ArtisticFilters.h"
#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/DistortionCorrection.h"
#include "Common/imaging/PerspectiveCorrection.h"
#include "Common/imaging/PointToneFilters.h"
#include "Common/imaging/OilPaint.h"
#include "Common/imaging/CloudEffects.h"
#include "Common/imaging/DistortionEffects.h"
#include "Common/imaging/Emboss.h"
#include "Common/imaging/StainedGlass.h"
#include "Common/imaging/SwirlRipple.h"
#include "Common/imaging/effects/ColorSwapSunspot.h"
#include "Common/imaging/effects/Displacement.h"
#include "Common/imaging/effects/EdgeContours.h"
#include "Common/imaging/effects/Rain.h"
#include "Common/imaging/effects/TextureEffects.h"
#include "Common/imaging/effects/WavesWaterDrops.h"
#include "Common/ui/FancySlider.h"
#include "Common/ui/MaskedEdit.h"
#include "Common/ui/VorButtonST.h"
#include "Platform/windows/Window.h"

#include <array>
#include <string>
#include <vector>

// The message identifier, text and mode of the busy note of a rendering effect.
inline constexpr int kEffectBusyMessage = 27493;
inline constexpr UINT kEffectBusyText = 26169;
inline constexpr int kEffectBusyMode = 1;

// Shows its message on construction; its release fades that message out
// unless another has taken its place.
class CBusyMessage
{
public:
    CBusyMessage(int messageId, HWND owner, const std::u16string& text, int mode);
    ~CBusyMessage();
    CBusyMessage(const CBusyMessage&) = delete;
    CBusyMessage& operator=(const CBusyMessage&) = delete;

    int GetMessageId() const { return messageId_; }

private:
    int messageId_;
};

// A group of the page's sliders: a display name and the sliders' indices.
class CSliderGroup
{
public:
    void SetName(std::u16string text) { name_ = std::move(text); }
    std::u16string GetName() const { return name_; }
    std::vector<int> sliders;

private:
    std::u16string name_;
};

inline constexpr UINT kSliderEffectTemplate = 26031;
enum SliderEffectControl : UINT
{
    kEffectRandomButton = 26461,
    kEffectSeedEdit = 26465,
    kEffectAnglePlace = 26468,
    kEffectColourPlace = 26467,
    kEffectGroupPlace1 = 26469,
    kEffectGroupPlace2 = 26470,
    kEffectGroupPlace3 = 26473,
    kEffectPerspectiveHint = 27021,
    kEffectPointHint = 26466,
    kEffectNoSettingsText = 27448,
    kEffectResetButton = 26430,
};
inline constexpr UINT kEffectSliderIds[10] = {26457, 26458, 26459, 26460, 26462, 26463, 26464, 26471, 26472, 26474};
inline constexpr UINT kEffectGroupPlaces[3] = {kEffectGroupPlace1, kEffectGroupPlace2, kEffectGroupPlace3};
inline constexpr UINT kTextEffectResetTip = 26121;
// The point and perspective tools.
inline constexpr GUID kEffectPointToolId = {0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x08}};
inline constexpr GUID kEffectPerspectiveToolId = {0xDD7B12CE, 0xBB80, 0x449C, {0x84, 0x16, 0x78, 0x0F, 0xFA, 0x7F, 0xCA, 0x6A}};
// The page's left margin and its first row with and without the preset strip.
inline constexpr int kEffectMargin = 14, kEffectTopWithPresets = 60, kEffectTop = 10;
// The random seed button's divisor: 32767 / 999.
inline constexpr double kSeedDivisor = 32.7997997997998;

// The effect the group dialog describes before the page window exists.
struct SliderEffectDescription
{
    int helpContext = 0;
    int flags = 0;  // FilterInfo's flags; bit 1 (2): the page has the preset strip
    int flags2 = 0; // FilterInfo's second flags
    UINT titleText = 0;
    int effect = -1;
    COLORREF defaultColour = 0;
    BOOL compactSpacing = FALSE;
    BOOL grid = FALSE;
    BOOL rendered = FALSE;
};

// One of the page's option groups: option 1 always, 2 and 3 optional;
// exclusive options are radio buttons (3363, 3364, 3365).
struct CSliderButtonGroup
{
    bool hasTitle = false;
    bool has[3] = {true, false, false};
    bool exclusive = false;
    std::u16string title;
    std::u16string captions[3];
    bool initial[3] = {};
    CButtonGroupWrapper wrapper;
};

// The values the page's controls hold at a render.
struct SliderEffectValues
{
    int sliders[10] = {};
    int angle = 0;
    int options[3][3] = {}; // group, option: 1 on
    COLORREF colour = 0;
    int keep = 0; // the colour check box
    int seed = 0;
    int quality = 0;
};

class CSliderTabFilterPage : public CTabFilterPage
{
    DECLARE_DYNAMIC(CSliderTabFilterPage)

public:
    static constexpr int kMaxSliders = 10, kMaxGroups = 3;

    CSliderTabFilterPage();
    ~CSliderTabFilterPage() override;

    // ---- the group dialog's description, before CreatePage ----
    void AddSlider(UINT captionText, int minimum, int maximum, int value);
    void AddSlider(const std::u16string& caption, int minimum, int maximum, int value);
    void SetAngleControl(const std::u16string& caption, int degrees);
    void SetColorChoice(const std::u16string& caption, const std::u16string& checkCaption, bool hasCheck,
                        bool checked, COLORREF colour);
    // A null caption leaves that element out (the title too).
    void AddOptionGroup(const WCHAR* title, const WCHAR* first, const WCHAR* second, bool exclusive, bool firstOn,
                        bool secondOn, const WCHAR* third = nullptr, bool thirdOn = false);
    void EnableRandomSeed() { randomSeed = TRUE; }
    void EnablePointTool(int xSlider, int ySlider);
    void EnablePerspectiveTool() { perspectiveTool = TRUE; }
    void EnableGrid() { description.grid = TRUE; }
    void SetCompactSpacing(BOOL on) { description.compactSpacing = on; }
    void SetNoSettingsPage(BOOL on) { noSettings = on; }
    SliderEffectDescription description;

    // ---- the page ----
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override { return (void)list, TRUE; }
    void ActivateTool() override;
    BOOL HasPresetControls() override { return (description.flags & 2) != 0; }
    void OnSourceImageChanged() override;
    int GetHelpContextId() override { return description.helpContext; }
    BOOL OnInitDialog() override;
    void OnNotify(int code, void* data) override;
    void OnOK() override {}
    void OnCancel() override {}

    // ---- the controls' values ----
    int GetSliderCount() const { return sliderCount; }
    int GetGroupCount() const { return groupCount; }
    int GetSlider(int index);
    void SetSlider(int index, int value);
    std::u16string GetSliderName(int index) const;
    int GetAngle() const;
    void SetAngle(int degrees);
    int GetOption(int group, int option);
    void SetOption(int group, int option, bool on);
    COLORREF GetColour() const;
    void SetColour(COLORREF colour);
    int GetColourCheck() const;
    void SetColourCheck(bool on);
    int GetRandomSeed();
    void SetRandomSeed(int seed);
    void NewRandomSeed();
    void Reset();
    SliderEffectValues CollectValues(const RenderOptions& options);
    // The vertical gap between controls for the screen's DPI and the spacing.
    int ControlGap() const;
    const CAngleCtrlWrapper& GetAngleWrapper() const { return angleControl; }
    const CColorPickerWrapper& GetColourWrapper() const { return colourChoice; }
    CSliderButtonGroup& GetOptionGroup(int group) { return buttonGroups[group]; }
    CFancySlider& GetSliderControl(int index) { return sliders[size_t(index)]; }

    CSliderButtonGroup buttonGroups[3];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnColourChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnAngleMoved(WPARAM wParam, LPARAM lParam);
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

private:
    struct SliderSetting
    {
        std::u16string caption;
        int minimum = 0, maximum = 100, value = 0;
    };
    void LayOut();
    CDIBPtr RunEffect(const CDIBPtr& source, const SliderEffectValues& v, const RECT& region, int scaleNum,
                      int scaleDen, IP_ProgressCallback progress, void* context);

    std::array<CFancySlider, kMaxSliders> sliders;
    std::array<SliderSetting, kMaxSliders> settings;
    CVorButtonST randomButton, resetButton;
    CAMSIntegerEdit seedEdit{9};
    CAngleCtrlWrapper angleControl;
    CColorPickerWrapper colourChoice;
    std::u16string angleCaption, colourCaption, colourCheckCaption;
    int defaultAngle = 0;
    bool colourHasCheck = false, colourChecked = false;
    int sliderCount = 0, groupCount = 0;
    BOOL randomSeed = FALSE, pointTool = FALSE, perspectiveTool = FALSE, angle = FALSE, noSettings = FALSE,
         colour = FALSE;
    int pointX = -1, pointY = -1;
    bool angleGuard = true;
    std::array<int, 8> corners{};
    // The filters that keep what they computed between renders.
    CPosterize posterize;
    CSolarize solarize;
    CSunspot sunspot;
    CPerspectiveCorrection perspective;
    CDistortionCorrection distortion;
    COutline outline;
    CDauber dauber;
    COilPaint oilPaint;
    CMirror mirror;
    CBulge bulge;
    CBathroomWindow bathroomWindow;
    CPixelate pixelate;
    CRipple ripple;
    CShift shift;
    CSwirl swirl;
    CWaves waves;
    CRadialWaves radialWaves;
    CShear shear;
    CWater water;
    CWaterDrops waterDrops;
    CRain rain;
    CGranite granite;
    COld old;
    CBlinds blinds;
    CContours contours;
    CEmboss emboss;
    CPixelExplosion pixelExplosion;
    CScatteredTiles scatteredTiles;
    CSheetMetal sheetMetal;
    CWeave weave;
    CStainedGlass stainedGlass;
    CGlowingEdges glowingEdges;
    CThreshold threshold;
    // The filters above that keep intermediate results while the render key stays.
    std::vector<CImageFilter*> CachingFilters();
};
