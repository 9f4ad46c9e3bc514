// The Tune tab's tone and colour groups: the histogram above the column
// (27234), the curves (27233), the white balance (27231) and the output
// colour profile of a camera raw (27324).
//
// The histogram group edits nothing: the tab hands it the developed
// picture's histogram and clipped fractions after each render. The curves
// group edits the tone curves (and shows a camera raw's own camera curves,
// read-only) per channel with black point, white point and gamma. The white
// balance group chooses a light source, the automatic balance or the
// camera's, or a temperature (1850 to 50000 K on a slider of 201 positions,
// each anchor interval 20 positions traversed quadratically), a tint and a
// strength; every list item carries its row, so that a list without the
// as-shot row (no file information) still names rows rightly. The colour
// profile group offers the monitor-class profiles of the colour directory.
//
// User-interface thread only.
#pragma once

#include "Common/imaging/ImageHistogram.h"
#include "Common/imaging/develop/ColorTemperature.h"
#include "Common/ui/FancySlider.h"
#include "Common/ui/FlatComboBox.h"
#include "Common/ui/HistogramMarker.h"
#include "Common/ui/MaskedEdit.h"
#include "Platform/mfc/Controls.h"
#include "Products/Lumio/edit/developmode/DevelopGroup.h"

#include <memory>
#include <string>
#include <vector>

class HistogramDisplay;

class CDevelopHistogramGroup : public CDevelopGroup
{
public:
    enum : UINT
    {
        IDD = 27234,
        kPlaceholder = 27353,
        kTextShadows = 27351,
        kTextHighlights = 27352,
        kIconShadows = 27354,
        kIconHighlights = 27355,
        kHistogramWindow = 123,
    };
    CDevelopHistogramGroup();
    ~CDevelopHistogramGroup() override;
    BOOL Create(CWnd* parent) { return CDevelopGroup::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    void ControlsToParams(CDevelopParams*) override {}
    void ParamsToControls(const CDevelopParams*, const CDevelopSettingsFlags*) override {}
    BOOL HasEnableButton() override { return FALSE; }
    BOOL HasPresetButton() override { return FALSE; }
    void OnSettingsLoaded() override;
    void OnActivate() override {}

    void ShowHistogram(const CImageHistogram* histogram);
    void ShowClipFractions(double shadow, double highlight);
    // The read-out of one clipped fraction.
    static CString ClipText(double fraction);
    CString GetShadowText();
    CString GetHighlightText();
    BOOL IsShadowWarningShown() const;
    BOOL IsHighlightWarningShown() const;
    HistogramDisplay* GetDisplay() const { return m_display; }

private:
    void SetChannels();
    HistogramDisplay* m_display = nullptr;
    CImageHistogram m_empty;
};

class CDevelopCurvesGroup : public CDevelopGroup
{
public:
    enum : UINT
    {
        IDD = 27233,
        kListChannel = 27115,
        kListSet = 27124,
        kLabelSet = 26976,
        kLabelChannel = 26975,
        kCurve = 27175,
        kMarkerPlaceholder = 26389,
        kMarker = 26608,
        kEditBlack = 27128,
        kEditWhite = 27119,
        kEditGamma = 27129,
        kSpinBlack = 27116,
        kSpinWhite = 27118,
        kSpinGamma = 27117,
        kBtnAutomatic = 27304,
    };
    // Channel codes of the curve control (3 the combined channel), by list position.
    static constexpr int kChannelCodes[4] = {3, 0, 2, 1};

    CDevelopCurvesGroup();
    BOOL Create(CWnd* parent) { return CDevelopGroup::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;
    void PrepareForImage() override;
    void OnSettingsLoaded() override;
    void OnActivate() override {}

    void ShowCurvesHistogram(const CImageHistogram* histogram);
    void RefreshCurves();

    // As the user's edits do them.
    void SelectChannel(int position);
    void SelectSet(int set);
    // The curve control's nodes set as the user's drag leaves them (pixels of the control).
    void SetCurvePoints(const std::vector<POINT>& points);
    BOOL TypeBlack(int value);  // EN_CHANGE's rule: FALSE when refused
    BOOL TypeWhite(int value);
    BOOL TypeGamma(double value);
    void BlackLostFocus();
    void WhiteLostFocus();
    void AutomaticLevels(BOOL black, BOOL white);

    const CDevelopCurveChannel& ShownChannel() const;
    int GetChannelCode() const { return m_channelCode; }
    CString GetEditText(UINT id);
    BOOL IsCameraSetShown() const;
    HWND GetCurve() const { return m_curve; }
    SIZE GetCurveSize() const { return SIZE{m_curveWidth, m_curveHeight}; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CDevelopCurveChannel& Shown();
    CDevelopCurveChannel* ShownSet();
    void LoadNodes();
    void ReadNodes(BOOL writeEdits);
    void MoveBlackPoint(int v);
    void MoveWhitePoint(int v);
    void WriteEdits();
    void UpdateMarker();
    void OnSetChanged(BOOL notify);
    void OnChannelChanged();
    void Refresh();
    void Edited();
    static void CopyCurves(const CDevelopParams& from, BOOL camera, CDevelopCurveChannel out[4]);

    CFlatComboBox m_channelList, m_setList;
    CHistogramMarker m_marker;
    CAMSNumericEdit m_black, m_white, m_gamma;
    CSpinButtonCtrl m_spinBlack, m_spinWhite, m_spinGamma;
    CButton m_btnAutomatic;
    HWND m_curve = nullptr;
    int m_curveWidth = 0, m_curveHeight = 0;
    CImageHistogram m_histogram;
    BOOL m_hasHistogram = FALSE;
    CDevelopCurveChannel m_tone[4], m_camera[4], m_defaultCamera[4];
    int m_channelCode = 3, m_autoChannelCode = 3;
    int m_updating = 0;
};

class CDevelopColorGroup : public CDevelopGroup
{
public:
    enum : UINT
    {
        IDD = 27231,
        kList = 27296,
        kSliderTemperature = 27292,
        kSliderTint = 27294,
        kSliderStrength = 27295,
        kSwatch = 27318,
    };
    // The light-source rows.
    enum Row : int
    {
        kRowAsShot = 0,
        kRowAutomatic = 1,
        kRowCustom = 8,
        kRowCount = 9,
    };
    struct LightSource
    {
        int temperature, tint;
        UINT text;
    };
    static constexpr LightSource kRows[kRowCount] = {{4990, 0, 27065}, {4990, 0, 27064}, {5500, 10, 26985},
                                                     {6500, 10, 27017}, {7500, 10, 27019}, {2850, 0, 26992},
                                                     {3800, 21, 26951}, {5500, 0, 27020},  {4990, 0, 26113}};
    static constexpr int kAnchors[11] = {1850, 2850, 3350, 3800, 4200, 4990, 5500, 6500, 7500, 9300, 50000};
    static constexpr UINT kTextTemperature = 26998;

    BOOL Create(CWnd* parent) { return CDevelopGroup::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;
    void PrepareForImage() override;
    void OnSettingsLoaded() override;
    CEditViewTool* ActivateTool(BOOL on) override;
    void OnNotify(int code, void* data) override;

    static int SliderToTemperature(int position);
    static int TemperatureToSlider(int kelvin);

    // The list: its rows in order, the selected row, a row chosen as the user does.
    std::vector<int> GetListRows();
    int GetSelectedRow();
    void ChooseRow(int row);
    void FillWhiteBalanceList();
    BOOL SelectAutoBalance();
    // A click on the picture's colour (blue, green, red) or a camera raw's sample.
    void PickImageColor(const BYTE bgr[3]);
    void PickCameraSample(const WORD sample[4]);
    CFancySlider& GetSlider(UINT id);
    CString GetTemperatureCaption() const { return m_caption; }
    int GetAsShotTemperature() const { return m_asShotTemperature; }
    int GetAsShotTint() const { return m_asShotTint; }
    int GetAutoComputations() const { return m_autoComputations; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int FindWhiteBalancePreset(const CDevelopParams& p);
    int PositionOfRow(int row);
    void SelectRow(int row);
    BOOL ComputeAutoBalance();
    void OnBalanceEdited(BOOL picked);
    void UpdateTemperatureCaption();
    void SetSliders(int temperature, int tint);
    void OnListChanged();

    CFlatComboBox m_list;
    CFancySlider m_temperature, m_tint, m_strength;
    CStatic m_swatch;
    CColorTemperature m_model;
    COLORREF m_pickedColor = RGB(127, 127, 127);
    BOOL m_picked = FALSE;
    int m_asShotTemperature = 4990, m_asShotTint = 0;
    int m_autoTemperature = -1, m_autoTint = -1;
    int m_customTemperature = 4990, m_customTint = 0;
    BOOL m_customPicked = FALSE;
    int m_presetRow = kRowCustom;
    COLORREF m_customPickedColor = 0;
    CString m_caption;
    int m_autoComputations = 0;
};

class CDevelopAdvancedColorGroup : public CDevelopGroup
{
public:
    enum : UINT
    {
        IDD = 27324,
        kCheck = 27349,
        kList = 27350,
    };
    static constexpr int kMaxProfileName = 260;

    CDevelopAdvancedColorGroup();
    BOOL Create(CWnd* parent) { return CDevelopGroup::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;

    // The monitor-class profiles of a folder and its sub-folders, by full path.
    static std::vector<std::u16string> CollectMonitorProfiles(const std::u16string& directory);
    const std::vector<std::u16string>& GetProfilePaths() const { return m_paths; }
    void SetProfilePaths(std::vector<std::u16string> paths) { m_paths = std::move(paths); }
    CFlatComboBox& GetList() { return m_list; }
    CButton& GetCheck() { return m_check; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillList();
    CButton m_check;
    CFlatComboBox m_list;
    std::vector<std::u16string> m_paths;
};
