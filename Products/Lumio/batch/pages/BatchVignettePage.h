// The vignette operation's page (type 10): where the clear area lies and how
// large it is, its shape, the effect outside it (one of fourteen, most with a
// strength, one with a colour) and whether its outline shows on the preview.
// Its values reach the settings only through StoreSettings, which the host
// runs at every render request; storing also raises the settings' preview
// flag, which lets the filter draw the outline on the preview alone.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"

#include "Common/ui/FancySlider.h"

class CBatchVignette;

class CDialogBatchProcessVignette : public CTabFilterPageEx
{
public:
    static constexpr UINT kTemplate = 10725;
    static constexpr UINT kTitle = 10634;
    static constexpr int kHelpId = 1750;
    enum Control : int
    {
        kHorizontalSlider = 10738, // caption 26784, 0-1000
        kVerticalSlider = 10737,   // 26785
        kClearSlider = 10740,      // 27068
        kTransitionSlider = 10741, // 27069
        kRound = 10743,
        kNotRound = 10744,
        kOperation = 10739,
        kEffectSlider = 10746,
        kColorPicker = 10747,
        kShowOutline = 10742,
        kEffectLabel = 10745,
        kReset = 10736,
    };
    static constexpr UINT kTextHorizontal = 26784, kTextVertical = 26785, kTextClear = 27068, kTextTransition = 27069;
    // The effect slider's look before an operation gives it one.
    static constexpr int kEffectStartMax = 1000, kEffectStart = 200;
    static constexpr int kAreaMax = 1000;
    // The picker's place below the label.
    static constexpr int kPickerLeft = 5, kPickerTop = 20, kPickerWidth = 80, kPickerHeight = 20;
    static constexpr int kSliderStyle = 0;
    static constexpr int kCloudsOperation = 3, kCloudsInverse = 150;

    // What an operation's effect control is: a slider with its caption,
    // maximum and starting value (caption 0: no slider).
    struct Effect
    {
        UINT caption;
        int maximum, start;
    };
    static constexpr int kOperationCount = 14;
    static Effect EffectOf(int operation);
    // The slider position of a stored Setting, and back (inverted for clouds).
    static int SliderOfSetting(int operation, int setting);
    static int SettingOfSlider(int operation, int position);

    CDialogBatchProcessVignette();
    int GetHelpId() override { return kHelpId; }
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;

    CFancySlider& Slider(int control);
    CComboBox& OperationCombo() { return operation; }
    void SetPickerColour(COLORREF colour);
    COLORREF GetPickerColour() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnColourPicked(WPARAM wParam, LPARAM lParam);
    void OnShapeOrOutline();
    void OnOperationChanged();
    void OnReset();
    DECLARE_MESSAGE_MAP()

private:
    void LayOutEffect(int op, const CBatchVignette* settings);
    void AskPreview();
    CFancySlider horizontal, vertical, clear, transition, effect;
    CComboBox operation;
};
