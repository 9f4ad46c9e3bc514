// The resize operation's page (type 2): how the output size is chosen
// (megapixels, percent, pixels or a print size), whether pictures may shrink,
// grow or both, how the aspect ratio is treated (kept, padded with bars of a
// colour, given up), which sides the box constrains and the resampling. The
// page edits a working copy of the settings and hands it over whole; while it
// is current, the resize tool on the preview shows the output frame and the
// picture inside it.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusResize.h"
#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"

#include "Common/ui/Edits.h"
#include "Platform/mfc/CommonControls.h"

#include <functional>
#include <string>
#include <vector>

class CDialogBatchProcessResize : public CTabFilterPageEx
{
public:
    static constexpr UINT kTemplate = 10754;
    static constexpr UINT kTitle = 10629;
    static constexpr int kHelpId = 1620;
    enum Control : int
    {
        kMode = 10430,
        kPresets = 3729,
        kMegaPixels = 11183,
        kMegaPixelSpin = 11182,
        kMegaPixelLabel = 11184,
        kAspectLabel = 11044,
        kAspectOriginal = 11013,
        kAspectBars = 11014,
        kAspectStretch = 11015,
        kBarLabel = 11045,
        kBarColor = 11046,
        kWidthLabel = 11043,
        kHeightLabel = 11042,
        kWidth = 10780,
        kWidthSpin = 10775,
        kHeight = 10779,
        kHeightSpin = 10774,
        kSwap = 3736,
        kUnitLabel = 11041,
        kPrintUnit = 10772,
        kPrintUnitLabel = 11039,
        kDpiLabel = 11040,
        kDpi = 10776,
        kConstrainWidth = 10569,
        kConstrainHeight = 10541,
        kReduceEnlargeLabel = 11037,
        kReduceEnlarge = 10786,
        kResampling = 11036,
        kReset = 10763,
    };
    static constexpr UINT kTextPercentUnit = 11034, kTextPixelUnit = 11018, kTextPrintUnit = 11035;
    static constexpr UINT_PTR kTimer = 2300;
    static constexpr UINT kTimerMs = 10;
    static constexpr int kTextLimit = 8;
    // The limits of each mode.
    static constexpr double kMegaPixelStep = 0.1, kMegaPixelMax = 60.0;
    static constexpr double kPercentMax = 10000, kPixelMax = 32767;
    static constexpr int kPrintSteps = 32767;

    // The page's edit: on losing the focus its value is pulled within the
    // owner's limits and rewritten.
    class CMyNumericEdit : public CNumericEdit
    {
    public:
        CDialogBatchProcessResize* owner = nullptr;

    protected:
        void OnKillFocus(CWnd* newWnd);
        DECLARE_MESSAGE_MAP()
    };

    // A value's clamp against a spin's range in steps: below one step one
    // step, above step x upper step x upper; the spin's position follows.
    // True when the value changed.
    static bool ClampToSpin(double& value, double step, CSpinButtonCtrl& spin);
    // The step of a print unit (0.01 in, 1 mm, 0.1 cm) and a print size in another unit.
    static double UnitStep(int unit);
    static double ConvertUnit(double value, int from, int to);
    // A dpi text read as its leading digits (0 for none).
    static int DpiOfText(const CString& text);
    // The presets of a mode, in menu order.
    static std::vector<std::u16string> Presets(int mode);
    // A preset's values into the settings (item numbered from 1); false for none.
    static bool ApplyPreset(CBatchPlusResize& settings, int item);

    CDialogBatchProcessResize();
    int GetHelpId() override { return kHelpId; }
    int UsesPreviewTool() override { return 1; }
    int AllowsPreviewNavigation() override { return 0; }
    void ActivateTool() override;
    void DeactivateTool() override;
    void RefreshTool() override;
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;

    const CBatchPlusResize& GetWorking() const { return work; }
    // The last trace line written (empty: none yet).
    const std::u16string& GetLastTrace() const { return lastTrace; }
    // What the resize tool was given last.
    struct ToolLayout
    {
        int stageWidth = 0, stageHeight = 0, frameWidth = 0, frameHeight = 0, imageWidth = 0, imageHeight = 0;
        COLORREF bars = 0;
    };
    const ToolLayout& GetToolLayout() const { return layout; }
    // The preset menu's choice (item from 1, 0 for none); by default the menu below the button.
    std::function<int(const std::vector<std::u16string>& items)> choosePreset;
    // Clamps an edit's value on leaving it (the edit's own kill-focus).
    void ClampOnLeave(CMyNumericEdit& edit);

    // Whether a change waits in the page's timer for the host.
    bool IsChangeDue() const { return changeDue; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    using CTabFilterPage::OnNotify;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT OnColourPicked(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    void LayOut();
    void EnableEdits();
    void OriginalAspectRule();
    void OnModeChanged();
    void OnEditChanged(int id);
    void OnConstraintClicked(int id);
    void OnAspect(int id);
    void OnUnitChanged();
    void OnDpi(bool fromSelection);
    void OnPresetMenu();
    void OnSwap();
    void OnReset();
    bool SpinStep(int spinId, int delta);
    double StepOfMode() const;
    double MaxOfMode() const;
    void WriteEdit(CMyNumericEdit& edit, double value);
    void Changed();
    void RestartTimer();
    bool changeDue = false; // the timer holds a change the host has not had
    void Trace();
    void SyncTool();
    void Show(int id, bool on);

    CBatchPlusResize work;
    int changeGuard = 0, fromSpin = 0;
    CComboBox mode, printUnit, dpi, reduceEnlarge, resampling;
    CMyNumericEdit megaPixels, width, height;
    CSpinButtonCtrl megaPixelSpin, widthSpin, heightSpin;
    std::u16string lastTrace;
    ToolLayout layout;
};
