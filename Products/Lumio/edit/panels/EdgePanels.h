// The edge panels of the "ARTISTIC" group: wind (CWindDlg, template 26033),
// furry edges (CFurryEdgesDlg, 26035) and coloured edges (CColoredEdgesDlg,
// 26032). Wind and furry edges share a page shape: sliders, an angle dial,
// an effect colour and a background colour (each may take the picture's own
// colours instead), the edge-detection kernel the filter uses (19 built-in
// kernels, stored in the parameter text by kernel number) and a random seed.
// Coloured edges has an intensity, a colour, an edge kernel and an optional
// blur kernel, stored by their positions in the two lists.
//
// Parameter texts: "Wind", "FurryEdges", "ColoredEdges"; a missing slider,
// angle, colour or kernel value counts 0, a missing "UseOriginal..." or
// "RandomSeed" (and coloured edges' "Use_Blur") keeps what the page shows.
//
// Adding a panel of this shape: derive from CEdgeKernelPage, give it its
// template in edit-artistic.lrc and its place in CArtisticGroup.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/ControlWrappers.h"
#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/SliderEffectPage.h"
#include "Products/Lumio/edit/panels/TabFilterSheet.h"

#include "Common/imaging/FilterParams.h"
#include "Common/imaging/FurryEdges.h"
#include "Common/ui/FancySlider.h"
#include "Common/ui/FlatComboBox.h"
#include "Common/ui/VorButtonST.h"
#include "Common/ui/VorRadioButton.h"

#include <array>
#include <initializer_list>
#include <string>

inline constexpr UINT kWindTemplate = 26033, kFurryEdgesTemplate = 26035, kColoredEdgesTemplate = 26032;
inline constexpr UINT kTextWindTitle = 26752, kTextFurryEdgesTitle = 26766, kTextColoredEdgesTitle = 26748,
                      kTextFurryEdgesPreset = 26767, kTextColoredEdgesPreset = 26747;
inline constexpr int kWindHelp = 12923, kFurryEdgesHelp = 12909, kColoredEdgesHelp = 12906;
inline constexpr UINT kEdgeResetButton = 26430;

enum WindControl : UINT
{
    kWindStrength = 26473,
    kWindThreshold = 26472,
    kWindChance = 26471,
    kWindAnglePlace = 26480,
    kWindKernelList = 26474,
    kWindColour = 26505,
    kWindOriginalColour = 26506,
    kWindBackground = 26302,
    kWindOriginalBackground = 26300,
    kWindSeedEdit = 26478,
    kWindSeedButton = 26476,
};
enum FurryEdgesControl : UINT
{
    kFurFrequency = 26475,
    kFurThreshold = 26489,
    kFurLength = 26477,
    kFurVariance = 26479,
    kFurAnglePlace = 26490,
    kFurKernelList = 26482,
    kFurColour = 26484,
    kFurOriginalColour = 26487,
    kFurBackground = 26483,
    kFurOriginalBackground = 26488,
    kFurSeedEdit = 26486,
    kFurSeedButton = 26485,
};
enum ColoredEdgesControl : UINT
{
    kEdgesIntensity = 26470,
    kEdgesColour = 26303,
    kEdgesUseBlur = 26306,
    kEdgesKernelList = 26304,
    kEdgesBlurList = 26305,
};

// The edge-detection kernels of the wind, furry-edges and coloured-edges
// lists, by kernel number, in list order.
inline constexpr int kEdgeKernelCount = 19;
inline constexpr int kEdgeKernelNumbers[kEdgeKernelCount] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                             13, 14, 15, 25, 26, 27, 28, 16, 17};
// Coloured edges' blur kernels, by kernel number, in list order.
inline constexpr int kBlurKernelCount = 6;
inline constexpr int kBlurKernelNumbers[kBlurKernelCount] = {0, 1, 2, 22, 23, 24};

// What the pages share: the kernel lists, the colour pickers, the seed.
class CEdgeKernelPage : public CTabFilterPage
{
public:
    explicit CEdgeKernelPage(UINT templateId);

    const ConvolutionKernel& GetEdgeKernel() const { return edgeKernel; }
    // The kernel list's selected item (-1: none).
    int GetKernelItem(UINT listId);
    void SelectKernelItem(UINT listId, int item);
    COLORREF GetPickerColour(UINT pickerId);
    bool IsPickerEnabled(UINT pickerId);
    bool IsChecked(UINT id);
    // As a click on the check box: its state and the page's reaction.
    void ClickCheck(UINT id, bool on);
    int GetSeed() const { return seed; }
    void SetSeedText(const std::u16string& text);
    std::u16string GetSeedText();
    void Reset() { OnReset(); }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The list filled with the kernels of `numbers`; `records` keeps them.
    void FillKernelList(CFlatComboBox& list, const int* numbers, int count, ConvolutionKernel* records);
    // Selects the item named as `kernel` (none when no item is).
    static void SelectByName(CFlatComboBox& list, const ConvolutionKernel& kernel);
    // `kernel` rebuilt from the list's selected kernel, else from its own number.
    static void ReadChoice(CFlatComboBox& list, const ConvolutionKernel* records, ConvolutionKernel& kernel);
    void SetPicker(UINT pickerId, COLORREF colour, bool enabled);
    void InitSlider(CFancySlider& slider, UINT id, int minimum, int maximum, int value, UINT captionText);
    void ShowSeed();
    void NewRandomSeed();
    void ApplyColours(std::initializer_list<CFlatComboBox*> lists);
    static int ReadInt(CEITCCXMLParser& doc, const WCHAR* name, int missing);

    virtual void OnReset() = 0;
    virtual void OnCheckClicked(UINT id) { (void)id; }
    virtual void OnPickerChanged() {}

    ConvolutionKernel edgeKernel;
    std::array<ConvolutionKernel, kEdgeKernelCount> edgeKernels{};
    CVorButtonST resetButton, seedButton;
    UINT seedEditId = 0, seedButtonId = 0;
    int seed = 0;
    bool seedGuard = false;
    DECLARE_MESSAGE_MAP()

private:
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnColourChanged(WPARAM wParam, LPARAM lParam);
};

// The wind and furry-edges shape: an angle dial over the sliders.
class CAngledEdgePage : public CEdgeKernelPage
{
public:
    explicit CAngledEdgePage(UINT templateId) : CEdgeKernelPage(templateId) {}
    int GetAngle() const { return angle.IsCreated() ? angle.GetAngle(false) : 0; }
    void SetAngle(int degrees);
    // The angle typed into its box as the user types it.
    void TypeAngle(const std::u16string& text);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void CreateAngle(UINT placeId, int degrees);
    LRESULT OnAngleMoved(WPARAM wParam, LPARAM lParam);
    CAngleCtrlWrapper angle;
    bool angleGuard = true;
    DECLARE_MESSAGE_MAP()
};

class CWindDlg : public CAngledEdgePage
{
public:
    CWindDlg();

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    int GetHelpContextId() override { return kWindHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // The record the next render runs with.
    CWindParams CollectParams();
    CFancySlider strength, threshold, chance;
    CFlatComboBox kernelList;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnReset() override;
    void OnCheckClicked(UINT id) override;
    void OnPickerChanged() override;

private:
    void ShowColours();
    COLORREF windColour = RGB(255, 255, 255), background = 0;
    int originalWind = 0, originalBackground = 1;
};

class CFurryEdgesDlg : public CAngledEdgePage
{
public:
    CFurryEdgesDlg();

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    int GetHelpContextId() override { return kFurryEdgesHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    CFurryEdgesParams CollectParams();
    // The filter's direction for a dial angle: the angle less 90, in 0..359.
    static int DirectionOf(int angle);
    // Whether the last render kept the filter's cache.
    bool LastRenderReusedCache() const { return reusedCache; }
    CFancySlider frequency, threshold, length, variance;
    CFlatComboBox kernelList;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnReset() override;
    void OnCheckClicked(UINT id) override;
    void OnPickerChanged() override;

private:
    void ShowColours();
    CFurryEdges filter;
    COLORREF furColour = 0, background = RGB(255, 255, 255);
    int originalFur = 0, originalBackground = 1;
    bool reusedCache = false;
};

class CColoredEdgesDlg : public CEdgeKernelPage
{
public:
    CColoredEdgesDlg();

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    int GetHelpContextId() override { return kColoredEdgesHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    CColoredEdgesParams CollectParams();
    const ConvolutionKernel& GetBlurKernel() const { return blurKernel; }
    CFancySlider intensity;
    CFlatComboBox kernelList, blurList;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnReset() override;
    void OnCheckClicked(UINT id) override;
    void OnPickerChanged() override;

private:
    void SyncKernelLists();
    ConvolutionKernel blurKernel;
    std::array<ConvolutionKernel, kBlurKernelCount> blurKernels{};
    COLORREF colour = 0;
    int useBlur = 1;
};

// The "ARTISTIC" group, in its tab order: blinds, contours, coloured edges,
// emboss, furry edges, pixel explosion, scattered tiles, sheet metal,
// topography, wind, weave, stained glass, glowing edges, threshold,
// crosshatch (the slider effects of SliderEffectCatalogue.h and the three
// dialog pages); with a host, each only when its catalogue offers the
// effect by title.
class CArtisticGroup : public CTabFilterSheet
{
public:
    explicit CArtisticGroup(IFilterCB* host = nullptr);
    ~CArtisticGroup() override;
    void GetTitle(WCHAR* buffer) override;
    // `index` is the page's tab in the whole artistic group (coloured edges
    // 2, furry edges 4, wind 9 ..., as the effects browser asks for them);
    // the tab of a page left out selects the first.
    void SelectPage(int index) override;
    CColoredEdgesDlg& GetColoredEdgesPage() { return coloredEdges; }
    CFurryEdgesDlg& GetFurryEdgesPage() { return furryEdges; }
    CWindDlg& GetWindPage() { return wind; }
    // The slider page of an effect number; null when it was left out.
    CSliderTabFilterPage* GetEffectPage(int effect);

private:
    CColoredEdgesDlg coloredEdges;
    CFurryEdgesDlg furryEdges;
    CWindDlg wind;
    std::vector<std::unique_ptr<CSliderTabFilterPage>> effects;
    std::vector<CTabFilterPage*> wholeGroup; // every tab of the group in order; null where left out
};
