// CRepairToolDlg: the page of the "HEALING_BRUSH" group (template 26876).
// It renders nothing: the user paints on the edit view with the viewer's
// repair or clone brush. The page chooses the brush (healing or cloning),
// sets the brush width and the feathering (a percentage of the width) in the
// viewer's drawing-tool settings, shows a one-line instruction, and keeps
// the view's animated selection outline off while it is open.
//
// Parameter text "HealingBrush": int "Healing" (1 healing, 0 cloning),
// "NibWidth", "FeatheringRadius" (the sliders).
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PresetControls.h"

#include "Common/ui/VorButtonST.h"

inline constexpr UINT kRepairToolTemplate = 26876;
enum RepairToolControl : UINT
{
    kRepairNibWidth = 26914,
    kRepairFeathering = 26915,
    kRepairHealing = 26916,
    kRepairCloning = 26917,
    kRepairInstruction = 26965,
    kRepairReset = 26430,
};
// Texts: the title and preset key, the filter's name, the slider captions,
// the instruction, the reset button's tip.
inline constexpr UINT kTextRepairTitle = 26947, kTextRepairName = 26150, kTextNibWidth = 26956,
                      kTextFeathering = 26957, kTextRepairInstruction = 26966, kTextRepairResetTip = 26121;
inline constexpr UINT kRepairFlags = 8198, kRepairRenderFlags = 7;
inline constexpr int kRepairHelp = 13050;
// The sliders: both start (and reset) at 20; the width runs 1-100, the feathering 0-100 percent.
inline constexpr int kRepairSliderStart = 20, kNibLeast = 1, kNibMost = 100, kFeatherLeast = 0, kFeatherMost = 100;
// The viewer's brush tools the radios choose.
inline constexpr int kRepairBrushTool = 24, kCloneBrushTool = 19;

class CRepairToolDlg : public CTabFilterPage
{
public:
    CRepairToolDlg();
    ~CRepairToolDlg() override;

    // Pixel formats 40 and 48 (RGB at 8 and 16 bits a sample) only.
    static int SupportsPixelFormat(int format);

    BOOL CreatePage(CWnd* parent) override;
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    BOOL RenderFilteredImage(const CDIBPtr&, CDIBPtr*, const RECT&, int, int, IP_ProgressCallback, void*,
                             const RenderOptions&) override
    {
        return FALSE;
    }
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void GetPresetKeyName(WCHAR* buffer) override;
    void SetParameters(const CPreset* entry, int variant) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override { return (void)list, TRUE; }
    void GetXMLParameterString(std::u16string& out) override;
    void DeactivateTool() override;
    // The brush changes the picture itself: the frame's Apply stays off.
    BOOL CanApply(int) override { return FALSE; }
    int GetHelpContextId() override { return kRepairHelp; }
    void SetOptionString(CString text) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // ---- what the controls do ----
    // The width and the feather radius (truncate(feathering / 100 x width)) into the viewer's settings.
    void ApplyBrushSettings();
    void ChooseBrush();
    void Reset();
    bool IsHealing() const;
    int GetNibWidth() { return nibWidth.m_hWnd ? nibWidth.GetPos() : 0; }
    int GetFeathering() { return feathering.m_hWnd ? feathering.GetPos() : 0; }
    void SetSliders(int width, int feather);
    int GetSavedAnimation() const { return savedAnimation; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    IHostAppCB* App() const;
    void SetAnimation(bool restore);

    CSafeFancySlider nibWidth, feathering;
    CVorButtonST resetButton;
    int savedAnimation = 1;
    bool loading = false; // SetParameters runs: the sliders' changes ask for no preview
};
