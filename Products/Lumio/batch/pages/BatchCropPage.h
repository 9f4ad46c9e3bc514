// The crop operation's page (type 1): the proportion of the centred
// rectangle the batch cuts out of each picture (print and screen formats or
// a custom ratio) and its orientation, shown on the preview as a crop frame.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"

#include <functional>

class CBatchCrop;

class CDialogBatchCrop : public CTabFilterPageEx
{
public:
    static constexpr UINT kTemplate = 10605;
    static constexpr UINT kTitle = 10628;
    static constexpr int kHelpId = 1600;
    enum Control : int
    {
        kProportion = 10719,
        kAutomatic = 11019, // orientation 14
        kLandscape = 11021, // 15
        kPortrait = 11022,  // 16
        kReset = 10712,
    };
    static constexpr int kCustom = 13;
    static constexpr UINT kTextCustom = 26657;
    static constexpr const WCHAR* kCustomFormat = u"%s (%d x %d)";
    static constexpr UINT_PTR kTimer = 2300;
    static constexpr UINT kTimerMs = 10;
    // The frame on the preview: shade opacity (of 255), line and shade colours.
    static constexpr int kShadeOpacity = 150;

    CDialogBatchCrop();
    int GetHelpId() override { return kHelpId; }
    int UsesPreviewTool() override { return 1; }
    int AllowsPreviewNavigation() override { return 0; }
    void ActivateTool() override;
    void DeactivateTool() override;
    void RefreshTool() override;
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;

    CComboBox& ProportionCombo() { return proportion; }
    int GetCustomNum() const { return customNum; }
    int GetCustomDen() const { return customDen; }
    // The custom-ratio question: OK with the two terms (by default the
    // custom-ratio dialog of the edit panels).
    std::function<bool(int& num, int& den)> askRatio;
    // The frame a crop of the settings gives on a preview of w x h showing a
    // stage of stageW x stageH (false: none).
    static bool FrameOf(const CBatchCrop& settings, int stageW, int stageH, int previewW, int previewH, RECT* frame);

    // Whether a change waits in the page's timer for the host.
    bool IsChangeDue() const { return changeDue; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnProportionChosen();
    void OnOrientation();
    void OnReset();
    void OnTimer(UINT_PTR id);
    void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    void SetCustomText();
    void RestartTimer();
    bool changeDue = false; // the timer holds a change the host has not had
    void SyncTool();
    CComboBox proportion;
    int customNum = 1, customDen = 1;
};
