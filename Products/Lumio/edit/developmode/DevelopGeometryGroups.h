// The Geometry tab's groups: lens distortion (27316), rotate and straighten
// (27322), perspective (27318) and crop (27320).
//
// The rotate group holds the straighten angle as a count of 5-degree steps
// plus a fine slider in tenths (-5.0 to +5.0), so that one slider covers
// -45 to +45 degrees at 0.1; the edit view's straighten tool (a line drawn
// on the picture) and the crop tool's wheel change it too. The crop group
// chooses and keeps the width-to-height ratio (the picture's own, a named
// ratio under "...\Crop\Crop Ratios", or a custom one), switches the
// automatic crop (the largest rectangle of the ratio inside what the
// straightening, perspective and lens corrections leave covered) and stays
// on while one of those corrections needs cropping.
//
//     auto* crop = new CDevelopCropGroup;
//     crop->SetCallback(page);
//     crop->Create(&container);
//
// User-interface thread only.
#pragma once

#include "Common/ui/FancySlider.h"
#include "Common/ui/FlatComboBox.h"
#include "Platform/mfc/Controls.h"
#include "Products/Lumio/edit/developmode/DevelopGroup.h"

#include <vector>

class CGeometryCropTool;

// Whether a parameter set's lens, straightening or perspective correction
// leaves part of the output uncovered, so that the crop must stay on
// (`withLensAmount`: a lens correction counts only with a non-zero amount).
bool DevelopGeometryNeedsCrop(const CDevelopParams& p, bool withLensAmount);

class CDevelopLensDistortionGroup : public CDevelopGroup
{
public:
    enum : UINT
    {
        IDD = 27316,
        kSliderCorrection = 27321,
    };
    static constexpr int kSliderLook = 33;
    BOOL Create(CWnd* parent) { return CDevelopGroup::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;
    void OnActivate() override {}
    CFancySlider& GetSlider() { return m_correction; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CFancySlider m_correction;
};

class CDevelopPerspectiveGroup : public CDevelopGroup
{
public:
    enum : UINT
    {
        IDD = 27318,
        kSliderVertical = 27325,
        kSliderHorizontal = 27323,
        kSliderTrapezoidH = 27324,
        kSliderTrapezoidV = 27326,
    };
    static constexpr int kSliderLook = 33;
    BOOL Create(CWnd* parent) { return CDevelopGroup::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;
    void OnActivate() override {}
    CFancySlider& GetSlider(UINT id);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CFancySlider m_vertical, m_horizontal, m_trapezoidH, m_trapezoidV;
};

class CDevelopRotateGroup : public CDevelopGroup
{
public:
    enum : UINT
    {
        IDD = 27322,
        kBtnRotateLeft = 27331,
        kBtnRotateRight = 27332,
        kBtnResetTurns = 27333,
        kBtnResetAngle = 27334,
        kBtnStraighten = 27335,
        kLabelTurns = 27336,
        kSliderFine = 27337,
        kBtnMinusFive = 27338,
        kBtnPlusFive = 27339,
        kMsgSelectTool = WM_USER + 1,
        kMsgDropTool = WM_USER + 2,
    };
    // The quarter-turn label's texts (0, 1, 2, -1 turns) and the angle texts
    // (level; with the angle: counter-clockwise, clockwise).
    static constexpr UINT kTextTurns0 = 26154, kTextTurns1 = 26153, kTextTurns2 = 26151, kTextTurnsMinus1 = 26152,
                          kTextLevel = 26155, kTextLeft = 26156, kTextRight = 26157;
    static constexpr int kSliderLook = 35, kFineRange = 50, kStepDegrees = 5, kMaxSteps = 8;
    // The straighten tool's notification (double: the drawn line's angle in degrees).
    static constexpr int kNotifyLineAngle = 6;

    BOOL Create(CWnd* parent) { return CDevelopGroup::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;
    void PrepareForImage() override;
    void AfterRender() override;
    void OnToolChanged(CEditViewTool* tool) override;
    void OnActivate() override {}
    void OnNotify(int code, void* data) override;

    // The buttons' and slider's steps, as a click or a move of the user's does them.
    void TurnLeft();
    void TurnRight();
    void StepDown();
    void StepUp();
    void ResetAngle();
    void OnFineSliderMoved();
    // The crop tool's wheel: `steps` tenths of a degree.
    void Nudge(int steps);
    // The angle the user drew a line at, as the straighten tool reports it.
    void OnLineDrawn(double degrees);
    // The angle shown, -45 to 45, and its parts.
    double GetAngle() const { return m_fine.m_hWnd ? m_fineValue / 10.0 + kStepDegrees * m_coarse : 0.0; }
    int GetCoarseSteps() const { return m_coarse; }
    int GetFinePosition() const { return m_fineValue; }
    int GetQuarterTurns() const { return m_turns; }
    CString GetAngleText() const;
    CString GetTurnsText() const;
    CFancySlider& GetFineSlider() { return m_fine; }
    BOOL IsStraightenEnabled() const { return m_btnStraighten.m_hWnd && m_btnStraighten.IsWindowEnabled(); }
    // Sets the steps and fine position from an angle in degrees, or as they are.
    void SetAngle(double degrees);
    void SetSteps(int coarse, int fine)
    {
        m_coarse = coarse;
        SetFine(fine);
        RefreshTexts();
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Changed();
    void RefreshTexts();
    void SetFine(int value);

    CButton m_btnLeft, m_btnRight, m_btnResetTurns, m_btnResetAngle, m_btnStraighten, m_btnMinus, m_btnPlus;
    CStatic m_turnsLabel;
    CFancySlider m_fine;
    int m_turns = 0;
    int m_coarse = 0;
    int m_fineValue = 0; // the fine slider's position, kept beside it
};

class CDevelopCropGroup : public CDevelopGroup
{
public:
    enum : UINT
    {
        IDD = 27320,
        kListRatios = 27327,
        kBtnMenu = 27267,
        kBtnSwap = 27268,
        kCheckConstrain = 27331,
        kBtnAutomatic = 27437,
        kMenuCrop = 27381,
        kCmdSetDefault = 27391,
        kCmdDeleteRatio = 27392,
    };
    // Texts: square, the picture's own proportion, the seeded 5 x 7 row's
    // name, custom, the delete question and its caption, the question
    // before an existing ratio is taken instead of a new one.
    static constexpr UINT kTextSquare = 27388, kTextOriginal = 26654, kTextSeeded5x7 = 26655, kTextCustom = 26657,
                          kTextDeleteRatio = 26600, kTextDeleteCaption = 26601, kTextRatioExists = 27447;
    // The crop tool's notifications: the rectangle dragged, a double click.
    static constexpr int kNotifyCropEnded = 17, kNotifyCropDoubleClick = 19;

    CDevelopCropGroup();
    BOOL Create(CWnd* parent) { return CDevelopGroup::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    void ControlsToParams(CDevelopParams* out) override;
    void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;
    void PrepareForImage() override;
    void OnSettingsLoaded() override;
    CEditViewTool* ActivateTool(BOOL on) override;
    void OnActivate() override {}
    void SetActive(BOOL active) override;
    void Reset() override;
    void OnNotify(int code, void* data) override;

    // Called by the Geometry tab before its preview is drawn, and with each
    // new rendered geometry picture.
    void UpdateCrop();
    void SetCropImage(const CDIBPtr& image);

    // The list's selection applied as the user's choice does (FALSE when a
    // custom ratio was declined); the swap and automatic buttons; the
    // constrain box ticked or cleared.
    BOOL ApplySelectedRatio();
    void Swap();
    void Automatic();
    void SetConstrained(BOOL on);
    // Selects the ratio a : b (either order), adding it to the list and
    // storing it under "Crop Ratios" as asked.
    BOOL SelectRatio(int a, int b, BOOL add, BOOL store);
    // The custom ratio's terms, as the custom ratio dialog hands them back.
    BOOL ApplyCustomRatio(int a, int b);
    void DeleteSelectedRatio();
    void SetDefaultRatio();

    // The rectangle the group holds (fractions), the ratio terms and flags.
    double GetRect(int i) const { return m_rect[i]; }
    int GetNum() const { return m_num; }
    int GetDen() const { return m_den; }
    int GetOrientation() const { return m_orientation; }
    BOOL UsesImageRatio() const { return m_useImageRatio; }
    BOOL IsAutomatic() const { return m_automatic; }
    BOOL IsSwapShown() const { return m_btnSwap.m_hWnd && (m_btnSwap.GetStyle() & WS_VISIBLE); }
    BOOL IsAutomaticEnabled() const { return m_btnAutomatic.m_hWnd && m_btnAutomatic.IsWindowEnabled(); }
    CFlatComboBox& GetList() { return m_list; }
    // The list's texts, first to last.
    std::vector<CString> GetListTexts();

    // The registry key of the named ratios and the seeded rows.
    static const WCHAR* RatioKey();
    static void SeedRatios();
    // The menu button's menu (27381): set the default ratio, delete the selected one.
    void ShowMenu();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillList();
    void UpdateOrientation();
    BOOL ApplyRatio(BOOL repaint);
    void UpdateSwapVisibility();
    void EnableByConstrain();
    // The automatic crop of the ratio inside the covered area, without a tool.
    void ComputeAutomaticRect(const CDevelopParams& p);
    // The covered outline (in the full picture's pixels, `size` its box)
    // handed to the crop tool in the pixels of the picture it was given.
    void GiveValidArea(CGeometryCropTool* tool, std::vector<POINT> outline, SIZE size);
    CGeometryCropTool* Tool();
    int FindText(const CString& text);

    CFlatComboBox m_list;
    CButton m_btnMenu, m_btnSwap, m_constrain, m_btnAutomatic;
    double m_rect[4] = {0, 0, 1, 1};
    double m_stored[4] = {0, 0, 1, 1};
    int m_num = 0, m_den = 0;
    BOOL m_useImageRatio = TRUE;
    int m_orientation = 2;
    int m_defaultNum = 0, m_defaultDen = 0;
    BOOL m_defaultConstrained = TRUE;
    BOOL m_automatic = TRUE;
    CDevelopParams m_last;
    BOOL m_outlineStale = TRUE;
    SIZE m_cropImageSize{0, 0}; // the picture the crop tool was given last
};
