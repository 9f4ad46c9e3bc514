// The shadow and highlight page (CDialogBatchLCE, operation type 7, local
// contrast enhancement): the brightening and darkening curves, each with an
// enable switch, a level and a compression, a colour boost, the clipping
// warning and the automatic switch. With automatic on the sliders show the
// values the filter computed for the preview picture (once per preview
// source) and a run computes them for each picture; moving any slider
// leaves automatic.
//
//     auto page = std::make_unique<CDialogBatchLCE>();
//     page->AttachHost(&descriptor, host);
//     page->SetBatchHost(batchHost);             // its settings come from there
//     page->CreatePage(mainPage);
//     page->OnPreviewData(filter->GetAutoSettings()); // after each preview render
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"

#include "Common/ui/FancySlider.h"

class CBatchLCE;

class CDialogBatchLCE : public CTabFilterPageEx
{
public:
    enum
    {
        kTemplate = 21264,
        kTitle = 21239,
        kBrighteningLevel = 21225,
        kDarkeningCompression = 21226,
        kBrighteningCompression = 21227,
        kDarkeningLevel = 21228,
        kColorBoost = 21233,
        kWarning = 21234,
        kReset = 21235,
        kBrighteningCheck = 21243,
        kDarkeningCheck = 21244,
        kAutoCheck = 10540,
    };
    CDialogBatchLCE() : CTabFilterPageEx(kTemplate, kTitle) {}
    ~CDialogBatchLCE() override;
    int GetHelpId() override { return 1680; }
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;
    void OnPreviewData(CBatchPlusOperation* autoSettings) override;
    void OnPreviewSourceChanged() override;

    CFancySlider& GetSlider(int id);
    BOOL IsAutoChecked() const;
    int IsAutoApplied() const { return autoApplied; }
    const CBatchLCE* GetAutoValues() const { return autoValues; }
    // The handlers as a click or a slider's notification runs them.
    void Click(int id);
    void SliderMoved() { OnSliderChanged(0, 0); }

protected:
    BOOL OnInitDialog() override;
    LRESULT OnSliderChanged(WPARAM, LPARAM);
    LRESULT OnHelp(WPARAM, LPARAM) { return TRUE; }
    void OnBrightening();
    void OnDarkening();
    void OnAuto();
    void OnWarning();
    void OnReset();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateEnabling();
    void ApplyAutoValues();
    void RequestRender();

    CFancySlider brighteningLevelSlider, brighteningCompressionSlider, darkeningLevelSlider,
        darkeningCompressionSlider, colorBoostSlider;
    HICON warningIcon = nullptr;
    CBatchLCE* settings = nullptr;
    const CBatchLCE* autoValues = nullptr;
    int autoApplied = 0;
};
