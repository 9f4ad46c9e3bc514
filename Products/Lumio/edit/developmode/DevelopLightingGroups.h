// The Tune tab's lighting group (27232) and its three interchangeable
// subgroups: Simple (27239: shadows, midtones, highlights), LightTune
// (27329: a two-sided tone equaliser of 2, 3, 5, 7 or 9 bands per side,
// each side automatic from its amount or set by hand) and Advanced (27330:
// compression and amplification per side). The mode list chooses which one
// is shown and in effect; the mode last chosen is kept as "Lighting.Mode"
// under "...\Develop" and applies when a parameter set carries none.
//
// A subgroup is a borderless child dialog of the group; it reaches the page
// only through its group (SetParentActive, NotifyParent). Each keeps a light
// curve (Common/imaging/LightCurve.h) for its automatic values, fed with the
// page's local histograms after each render.
//
// User-interface thread only.
#pragma once

#include "Common/imaging/LightCurve.h"
#include "Common/ui/FancySlider.h"
#include "Common/ui/FlatComboBox.h"
#include "Platform/mfc/Controls.h"
#include "Products/Lumio/edit/developmode/DevelopGroup.h"

class CDevelopLightingGroup;

// The hint the edit view shows while a subgroup's tool is active.
struct SubgroupToolHint
{
    UINT title, text, icon;
};

class CDevelopSubgroup : public CDialog, public IObserver
{
public:
    virtual BOOL Create(CWnd* parent) = 0;
    virtual void ControlsToParams(CDevelopParams* out) = 0;
    virtual void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) = 0;
    virtual void UpdateHistograms();
    virtual CEditViewTool* ActivateTool(BOOL on);
    virtual void OnToolChanged(CEditViewTool* tool) { (void)tool; }
    virtual void ResetCurves() {}

    void SetParentGroup(CDevelopGroup* parent) { m_parent = parent; }
    void SetParentActive();
    void NotifyParent();
    void OnOK() override {}
    void OnCancel() override {}
    void OnNotify(int code, void* data) override { (void)code, (void)data; }
    CLCELightCurve& GetCurve() { return m_curve; }

    // The drag tool's owner tag, by which a subgroup knows its tool.
    static constexpr int kToolTag = 27327;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    IDevelopCallback* Callback() const;
    // The tool's hint: title, text, icon.
    virtual SubgroupToolHint GetToolHint() const = 0;

    CDevelopGroup* m_parent = nullptr;
    CLCELightCurve m_curve;
};

class CDevelopLightingSubgroupSimple : public CDevelopSubgroup
{
public:
    enum : UINT
    {
        IDD = 27239,
        kBtnAutomatic = 27304,
        kBtnTool = 27327,
        kSliderShadows = 27299,
        kSliderMidtones = 27302,
        kSliderHighlights = 27301,
    };
    static constexpr int kSliderLook = 33;
    CDevelopLightingSubgroupSimple() { m_curve.SetPerceptual(1); }
    BOOL Create(CWnd* parent) override { return CDialog::Create(IDD, parent); }
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void Automatic();
    CFancySlider& GetSlider(UINT id);

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    SubgroupToolHint GetToolHint() const override { return {27390, 27391, 27241}; }

private:
    CFancySlider m_shadows, m_midtones, m_highlights;
};

class CDevelopLightingSubgroupLightTune : public CDevelopSubgroup
{
public:
    enum : UINT
    {
        IDD = 27329,
        kFirstBrightening = 26977, // 26977 .. 26985
        kFirstDarkening = 26986,   // 26986 .. 26994
        kSliderBrightening = 27299,
        kSliderDarkening = 27301,
        kCurve = 27096,
        kListPoints = 27281,
        kBtnAutomatic = 27304,
        kTextManual = 27203,
    };
    static constexpr int kMaxPoints = 9, kDefaultPoints = 5, kAmountLook = 33, kBandLook = 9;
    static constexpr int kPointCounts[5] = {2, 3, 5, 7, 9};
    static constexpr double kBrighteningTolerance = 0.005, kDarkeningTolerance = 0.02;

    BOOL Create(CWnd* parent) override { return CDialog::Create(IDD, parent); }
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void OnToolChanged(CEditViewTool*) override { LayoutBands(); }
    void ResetCurves() override { m_curve.Reset(); }

    void SetSlidersAutomatically(BOOL brightening, BOOL darkening);
    void ChoosePoints(int listPosition);
    void Automatic();
    int GetNumPoints() const { return m_numPoints; }
    int GetAutoBrighten() const { return m_autoBrighten; }
    int GetAutoDarken() const { return m_autoDarken; }
    double GetBrightening(int i) const { return m_brightening[i]; }
    double GetDarkening(int i) const { return m_darkening[i]; }
    CFancySlider& GetBand(BOOL brightening, int i) { return brightening ? m_bandsUp[i] : m_bandsDown[i]; }
    CFancySlider& GetAmount(BOOL brightening) { return brightening ? m_amountUp : m_amountDown; }
    // The number of points a stored value or a document gives: 2 to 9, else 5.
    static int ValidPoints(int n) { return n >= 2 && n <= kMaxPoints ? n : kDefaultPoints; }

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    SubgroupToolHint GetToolHint() const override { return {27392, 27393, 27383}; }

private:
    void LayoutBands();
    void UpdateCaptions();
    void Finish();
    void ApplyBands(BOOL brightening);

    CFancySlider m_bandsUp[kMaxPoints], m_bandsDown[kMaxPoints];
    CFancySlider m_amountUp, m_amountDown;
    CFlatComboBox m_points;
    int m_busy = 0;
    int m_numPoints = kDefaultPoints;
    double m_brightening[kMaxPoints] = {}, m_darkening[kMaxPoints] = {};
    int m_autoBrighten = 1, m_autoDarken = 1;
    CString m_captionUp, m_captionDown;
};

class CDevelopLightingSubgroupAdvanced : public CDevelopSubgroup
{
public:
    enum : UINT
    {
        IDD = 27330,
        kBtnAutomatic = 27304,
        kSliderBrighteningComp = 27166,
        kSliderDarkeningComp = 27168,
        kSliderBrighteningAmp = 27167,
        kSliderDarkeningAmp = 27169,
        kCurve = 27096,
        kTextManual = 27203,
    };
    static constexpr int kSliderLook = 34, kPoints = 9;
    static constexpr double kBrighteningTolerance = 0.005, kDarkeningTolerance = 0.02;

    BOOL Create(CWnd* parent) override { return CDialog::Create(IDD, parent); }
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void ResetCurves() override { m_curve.Reset(); }
    void Automatic();
    CFancySlider& GetSlider(UINT id);

    // The amplification mappings of the two sides (slider position / 100 in).
    static double BrighteningAmp(double x) { return x <= 1.0 ? x : (x - 1.0) * 4.0 + 1.0; }
    static double DarkeningAmp(double x) { return x <= 1.0 ? x : (x - 1.0) * (x - 1.0) * (x - 1.0) * 5.0 + 1.0; }
    static int BrighteningAmpPosition(double a);
    static int DarkeningAmpPosition(double a);

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    SubgroupToolHint GetToolHint() const override { return {27394, 27395, 27383}; }

private:
    void AutoBrighten();
    void AutoDarken();
    void UpdateCaptions();
    void Finish();

    CFancySlider m_brighteningComp, m_darkeningComp, m_brighteningAmp, m_darkeningAmp;
    CString m_captionBrightening, m_captionDarkening;
    int m_autoBrighten = 1, m_autoDarken = 1;
};

class CDevelopLightingGroup : public CDevelopGroup
{
public:
    enum : UINT
    {
        IDD = 27232,
        kListMode = 27326,
    };
    enum Mode : int
    {
        kModeSimple = 0,
        kModeLightTune = 1,
        kModeAdvanced = 2,
    };

    BOOL Create(CWnd* parent);
    BOOL OnInitDialog() override;
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void PrepareForImage() override;
    CEditViewTool* ActivateTool(BOOL on) override;
    void OnToolChanged(CEditViewTool* tool) override;
    void AfterRender() override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;

    // Shows and puts in effect the subgroup of `mode` (outside 0..2: the stored mode).
    int SelectLightingMode(int mode);
    // The mode list's choice, as the user makes it.
    void ChooseMode(int mode);
    int GetMode() const { return m_mode; }
    static int StoredMode();
    CDevelopSubgroup* GetSubgroup(int mode);
    CDevelopLightingSubgroupSimple& GetSimple() { return m_simple; }
    CDevelopLightingSubgroupLightTune& GetLightTune() { return m_lightTune; }
    CDevelopLightingSubgroupAdvanced& GetAdvanced() { return m_advanced; }
    IDevelopCallback* GetCallback() const { return m_pCallback; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CFlatComboBox m_list;
    CDevelopLightingSubgroupSimple m_simple;
    CDevelopLightingSubgroupLightTune m_lightTune;
    CDevelopLightingSubgroupAdvanced m_advanced;
    CDevelopSubgroup* m_subgroups[3] = {&m_simple, &m_lightTune, &m_advanced};
    int m_mode = -1;
};
