// CVignetteDlg: the vignette page of the "BORDERS" group (template 26872).
// The area outside an oval or a rectangle around a centre the user places by
// dragging on the edit view (the point picker, CPointSelectTool) is filled
// with a colour or treated by one of thirteen effects (CVignette); the clear
// middle's size, the transition's width and a horizontal stretch are
// sliders, and most effects take one setting whose caption, range and start
// follow the chosen operation. The page keeps its filter for its life.
//
// Parameter text "Vignette": int "HPos", "VPos", "Clear", "Transition",
// "Round", "ShowOutline", "Operation", "Setting1", "Stretch", "Color".
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PresetControls.h"

#include "Common/imaging/Vignette.h"
#include "Common/ui/FlatComboBox.h"
#include "Common/ui/VorButtonST.h"

inline constexpr UINT kVignetteTemplate = 26872;
enum VignetteControl : UINT
{
    kVignetteHPos = 26892,
    kVignetteVPos = 26891,
    kVignetteClear = 26894,
    kVignetteTransition = 26895,
    kVignetteStretch = 26901,
    kVignetteSetting = 26900,
    kVignetteOperation = 26893,
    kVignetteRound = 26897,
    kVignetteRectangle = 26898,
    kVignetteOutline = 26896,
    kVignetteColour = 26913,
    kVignetteOperationFrame = 26899,
    kVignetteFrame = 27386,
    kVignetteReset = 26430,
};
// Texts: the title, the preset key, the slider captions, the first of the
// fourteen operation names.
inline constexpr UINT kTextVignettePage = 26891, kTextVignettePresets = 26167, kTextVignetteHPos = 26784,
                      kTextVignetteVPos = 26785, kTextVignetteClear = 27068, kTextVignetteTransition = 27069,
                      kTextVignetteStretch = 27254, kTextVignetteFirstOperation = 27530;
inline constexpr UINT kVignetteFlags = 263, kVignetteRenderFlags = 5;
inline constexpr int kVignetteHelp = 12936;
inline constexpr int kVignetteOperationCount = 14;
// Operation 3 hands the filter 150 - its setting.
inline constexpr int kVignetteCloudsOperation = 3, kVignetteCloudsBase = 150;

// One row of the operation table: the frame's caption (0: the frame is
// hidden), the setting's caption (0: no setting), its largest value and the
// value a change of operation gives it.
struct VignetteOperation
{
    UINT frameText;
    UINT settingText;
    int largest;
    int start;
};
const VignetteOperation& VignetteOperationOf(int index);

class CVignetteDlg : public CTabFilterPage
{
public:
    CVignetteDlg();
    ~CVignetteDlg() override;

    BOOL CreatePage(CWnd* parent) override;
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void GetPresetKeyName(WCHAR* buffer) override;
    void SetParameters(const CPreset* entry, int variant) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override { return (void)list, TRUE; }
    void GetXMLParameterString(std::u16string& out) override;
    void ActivateTool() override;
    int GetHelpContextId() override { return kVignetteHelp; }
    void OnNotify(int code, void* data) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // ---- what the controls do ----
    void OnOperationChosen();
    void Reset();
    // The record the next render hands the filter (`overlay`: the render allows overlays).
    CVignetteParams Params(bool overlay);
    int GetOperation() const;
    int GetSlider(UINT id);
    void SetSlider(UINT id, int value);
    CComboBox& GetOperationList() { return operationList; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnColourChanged(WPARAM wParam, LPARAM lParam);
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    CSafeFancySlider* SliderOf(UINT id);
    void LayOutOperation();
    void ApplySchemeColors();

    CVignette filter;
    CSafeFancySlider hPos, vPos, clear, transition, stretch, setting;
    CFlatComboBox operationList;
    CVorButtonST resetButton;
    CEditViewTool* attached = nullptr;
};
