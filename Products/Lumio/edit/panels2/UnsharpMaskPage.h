// The sharpness group's unsharp-mask page, CSharpnessUnsharpMaskDlg
// (template 26019): CUnsharpMask with amount, radius (scaled to the render),
// threshold and the soft threshold, and beside the preview a detail of the
// edit view's picture at one picture pixel a screen pixel (CFilterPreviewBox,
// with its own CUnsharpMask and the unscaled radius): a click on the picture
// (the point tool) chooses the detail, the mouse held on the box shows it
// unsharpened.
//
// Parameter text "Unsharp": int "Amount", "Radius", "Threshold", "SoftThreshold".
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PresetControls.h"
#include "Products/Lumio/edit/panels2/FilterPreviewBox.h"

#include "Common/ui/VorButtonST.h"

#include <memory>

class CUnsharpMask;
class CUnsharpMaskParams;

inline constexpr UINT kUnsharpTemplate = 26019;
enum UnsharpControl : UINT
{
    kUnsharpAmount = 26363,
    kUnsharpRadius = 26364,
    kUnsharpThreshold = 26365,
    kUnsharpSoft = 27034,
    kUnsharpPreviewFrame = 27282,
    kUnsharpReset = 26430,
};
inline constexpr UINT kTextUnsharpTitle = 26638, kTextUnsharpName = 26640, kTextUnsharpPresetKey = 26975,
                      kTextUnsharpAmount = 26723, kTextUnsharpRadius = 26724, kTextUnsharpThreshold = 26725,
                      kTextUnsharpStrong = 26680, kTextUnsharpGentle = 26681;
inline constexpr UINT kUnsharpFlags = 0x107, kUnsharpRenderFlags = 7;
inline constexpr int kUnsharpHelp = 12410;
struct UnsharpRange
{
    int least, most, start;
};
inline constexpr UnsharpRange kUnsharpAmountRange{1, 300, 100}, kUnsharpRadiusRange{1, 30, 5},
    kUnsharpThresholdRange{1, 250, 10};

// The detail's frame: it paints itself, then the detail over its inside.
class CDetailFrame : public CWnd
{
public:
    CFilterPreviewBox* box = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CSharpnessUnsharpMaskDlg : public CTabFilterPage
{
public:
    CSharpnessUnsharpMaskDlg();
    ~CSharpnessUnsharpMaskDlg() override;

    struct Settings
    {
        int amount = 100, radius = 5, threshold = 10, softThreshold = 1;
    };
    // The record a render at scaleNum / scaleDen runs with (the radius scaled).
    static CUnsharpMaskParams ParamsFor(const Settings& s, int scaleNum, int scaleDen);

    BOOL CreatePage(CWnd* parent) override;
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void GetPresetKeyName(WCHAR* buffer) override;
    void SetParameters(const CPreset* entry, int variant) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void GetXMLParameterString(std::u16string& out) override;
    void ActivateTool() override;
    int GetHelpContextId() override { return kUnsharpHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    // The point tool's report: the detail round the clicked point.
    void OnNotify(int code, void* data) override;

    Settings GetSettings() const;
    void SetSettings(const Settings& s);
    void Reset();
    CFilterPreviewBox& GetDetail() { return detail; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The detail sharpened again with the settings as they stand.
    void RefreshDetail();

    CSafeFancySlider amount, radius, threshold;
    CVorButtonST resetButton;
    std::unique_ptr<CUnsharpMask> filter;
    CFilterPreviewBox detail;
    CDetailFrame detailFrame;
    CEditViewTool* attached = nullptr;
};
