// The Tune tab's colour-by-hue group (27380): saturation, brightness and hue
// changed as a function of each pixel's hue ("AdvancedHSL"). Three channels
// on a tab strip (saturation, brightness, hue); for each, eight colour
// sliders raise or lower the channel's curve around their hue bands (red
// also at the end of the hue circle, which closes there), a free-form curve
// in the curve control adds to them, and a vertical slider shifts the
// free-form curve. A picker on the picture moves the two bands nearest the
// hue under the pointer.
//
// User-interface thread only.
#pragma once

#include "Common/imaging/HueBands.h"
#include "Common/ui/FancySlider.h"
#include "Platform/mfc/Controls.h"
#include "Products/Lumio/edit/developmode/DevelopGroup.h"

#include <vector>

class CDevelopHSLColorGroup : public CDevelopGroup
{
public:
    enum : UINT
    {
        IDD = 27380,
        kTabs = 27383,
        kCurve = 27381,
        kVerticalSaturation = 7560,
        kVerticalBrightness = 7561,
        kVerticalHue = 7562,
        kFirstSaturation = 3650,
        kFirstBrightness = 3660,
        kFirstHue = 3670,
    };
    enum Channel : int
    {
        kSaturation = 0,
        kBrightness = 1,
        kHue = 2,
    };
    static constexpr const HueBand (&kBands)[kHueBandCount] = kHueBands;
    static constexpr int kSamples = kHueSamples;
    static constexpr int kToolTag = 27379;

    BOOL Create(CWnd* parent) { return CDevelopGroup::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;
    CEditViewTool* ActivateTool(BOOL on) override;
    void OnNotify(int code, void* data) override;
    void Reset() override;

    // A slider's value (-128 to 128) from its position, and back.
    static int SliderValue(int position) { return HueBandSliderValue(position); }
    static int SliderPosition(int value);
    // The curve of one channel: its sliders' bumps added to the free-form
    // curve's samples (0 .. 256 from the top; 128 is flat).
    static void ChannelCurve(const int sliders[8], const int freeForm[256], float out[256]);

    void SelectChannel(int channel);
    int GetChannel() const { return m_tab; }
    CFancySlider& GetColorSlider(int channel, int band) { return m_colors[channel][band]; }
    CFancySlider& GetVertical(int channel) { return m_vertical[channel]; }
    // A colour slider moved as the user moves it.
    void MoveColorSlider(int channel, int band, int position);
    const float* GetCurve(int channel) const { return m_curves[channel]; }
    // The picker: the two bands nearest a hue (0 .. 1, -1 for grey) and
    // their weights; a drag of `dy` pixels up moves them.
    void ChooseBands(float hue);
    void DragBands(int dy);
    int GetNearestBand() const { return m_nearest; }
    int GetSecondBand() const { return m_second; }
    double GetNearestWeight() const { return m_weights[0]; }
    double GetSecondWeight() const { return m_weights[1]; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Rebuild(int channel);
    void ResetCurves();
    void ShowChannel(int channel);

    CTabCtrl m_tabs;
    HWND m_curve = nullptr;
    SIZE m_curveSize{0, 0};
    CFancySlider m_vertical[3];
    CFancySlider m_colors[3][8];
    std::vector<POINT> m_nodes[3];
    int m_samples[3][kSamples] = {};
    float m_curves[3][kSamples] = {};
    int m_tab = kSaturation;
    int m_nearest = -1, m_second = -1;
    int m_pressPositions[2] = {0, 0};
    double m_weights[2] = {0, 0};
};
