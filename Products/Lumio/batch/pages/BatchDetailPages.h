// The slider pages of three batch operations: sharpness (type 9, the
// settings object written at every move), noise reduction (type 8: five
// methods, the two sliders only for the hybrid one; the host stores them
// through StoreSettings) and sepia (type 5, nothing to set: its check box in
// the operation list switches it on).
//
//     CDialogBatchSharpness page;          // the main page makes it
//     page.AttachHost(&descriptor, host);  // through CreateBatchOperationPage
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"

#include "Common/ui/FancySlider.h"

class CBatchSharpness;

class CDialogBatchSharpness : public CTabFilterPageEx
{
public:
    static constexpr UINT kTemplate = 10583;
    static constexpr UINT kTitle = 10632;
    static constexpr int kHelpId = 1730;
    enum Control : int
    {
        kAmountSlider = 10584,    // 1-300, caption 10653
        kRadiusSlider = 10586,    // 1-30, caption 10654
        kThresholdSlider = 10585, // 1-250, caption 10655
        kSoftenThreshold = 10587,
        kReset = 10681,
    };
    static constexpr UINT kTextAmount = 10653, kTextRadius = 10654, kTextThreshold = 10655;
    static constexpr int kAmountMin = 1, kAmountMax = 300;
    static constexpr int kRadiusMin = 1, kRadiusMax = 30;
    static constexpr int kThresholdMin = 1, kThresholdMax = 250;
    static constexpr int kSliderStyle = 0;

    CDialogBatchSharpness();
    int GetHelpId() override { return kHelpId; }
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;

    CFancySlider& Slider(int control);

protected:
    BOOL OnInitDialog() override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    void OnSoftenClicked();
    void OnReset();
    DECLARE_MESSAGE_MAP()

private:
    CFancySlider amount, radius, threshold;
    CBatchSharpness* kept = nullptr; // the host's settings object, not owned
};

class CDialogBatchNoiseReduction : public CTabFilterPageEx
{
public:
    static constexpr UINT kTemplate = 10584;
    static constexpr UINT kTitle = 10633;
    static constexpr int kHelpId = 1700;
    enum Control : int
    {
        kAmountSlider = 10683,
        kColorSlider = 10591,
        kDespeckle = 10676, // Option 4
        kSquare = 10677,    // 3
        kX = 10678,         // 0
        kPlus = 10679,      // 1
        kHybrid = 10680,    // 2: the only one with sliders
        kReset = 10681,
    };
    static constexpr int kSliderMin = 0, kSliderMax = 100, kSliderStart = 25;

    // The method of a radio button, and the button of a method (any value
    // outside 0-4 gives despeckle's).
    static int OptionOfButton(int button);
    static int ButtonOfOption(int option);

    CDialogBatchNoiseReduction();
    int GetHelpId() override { return kHelpId; }
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;

    CFancySlider& Slider(int control) { return control == kAmountSlider ? amount : colour; }
    void ClickMethod(int button);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    void OnReset();
    DECLARE_MESSAGE_MAP()

private:
    void CheckMethod(int button);
    CFancySlider amount, colour;
};

class CDialogBatchSepia : public CTabFilterPageEx
{
public:
    static constexpr UINT kTemplate = 21274;
    static constexpr UINT kTitle = 21325;
    static constexpr int kHelpId = 1649;

    CDialogBatchSepia();
    int GetHelpId() override { return kHelpId; }
    void LoadSettings(CBatchPlusOperation*, BOOL) override {}
    // Nothing to store, and the operation stays as its check box left it.
    void StoreSettings(CBatchPlusOperation*) override {}

protected:
    LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
