// CDevelopExposureGroup: the Tune tab's exposure group: exposure (-2.0 to
// +2.0 EV in hundredths), highlight recovery, fill light, contrast and
// vibrance on five sliders, with the saturation and the two as-shot switches
// kept from the parameters (no control shows them).
//
// A slider moved by the user switches the group on and commits a change; the
// contrast and vibrance sliders clear their as-shot switches. Loading
// parameters with flags sets only the flagged sliders, and always the
// group's switch. User-interface thread only.
#pragma once

#include "Common/ui/FancySlider.h"
#include "Products/Lumio/edit/developmode/DevelopGroup.h"

class CDevelopExposureGroup : public CDevelopGroup
{
public:
    enum : UINT
    {
        IDD = 27230,
        kSliderExposure = 27288,
        kSliderHighlights = 27293,
        kSliderContrast = 27289,
        kSliderFillLight = 27303,
        kSliderVibrance = 27382,
    };
    // The exposure caption's texts (one double: the value in EV), above and at or below 0.
    static constexpr UINT kTextExposurePlus = 27441, kTextExposureMinus = 27442;
    // The sliders' look, and the exposure slider's page step.
    static constexpr int kSliderLook = 33, kExposurePageStep = 10;

    CDevelopExposureGroup() = default;

    BOOL Create(CWnd* parent) { return CDevelopGroup::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;
    void OnSettingsLoaded() override;
    void Reset() override;
    // The exposure group's part of a reset: both as-shot switches on, and the
    // group off when contrast and vibrance are 0.
    void AfterReset();

    CFancySlider& GetSlider(UINT id);
    int GetSaturation() const { return m_saturation; }
    int GetVibranceAsShot() const { return m_vibranceAsShot; }
    int GetContrastAsShot() const { return m_contrastAsShot; }
    // The caption the exposure slider shows now.
    CString GetExposureCaption() const;

    // The exposure position of a value: hundredths, toward zero.
    static int ExposurePosition(double value) { return int(value * 100.0); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnSliderMoved(HWND slider);
    void UpdateExposureCaption();

    CFancySlider m_exposure, m_highlights, m_contrast, m_fillLight, m_vibrance;
    int m_saturation = 0;
    int m_vibranceAsShot = 1;
    int m_contrastAsShot = 1;
    CString m_exposureCaption;
};
