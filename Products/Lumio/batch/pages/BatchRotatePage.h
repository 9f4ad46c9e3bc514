// The rotate operation's page (type 0): one of four fixed rotations or a
// custom angle (typed, stepped, dialled, or measured on the preview by a
// line drawn along what should be horizontal or vertical), the colour of
// the corners a free rotation uncovers, and the automatic cropping.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"

#include "Common/ui/MaskedEdit.h"
#include "Platform/mfc/CommonControls.h"

class CRotateAngleTool;

class CDialogBatchRotate : public CTabFilterPageEx
{
public:
    static constexpr UINT kTemplate = 10663;
    static constexpr UINT kTitle = 10627;
    static constexpr int kHelpId = 1550;
    enum Control : int
    {
        kNoRotation = 10694, // choice 0
        kLeft90 = 10688,     // 1
        kHalfTurn = 10689,   // 2
        kRight90 = 10690,    // 3
        kCustom = 10691,     // 4
        kAngleEdit = 10696,
        kAngleSpin = 10698,
        kDial = 10692,
        kLevelVertical = 10699,
        kLevelHorizontal = 10700,
        kColorPicker = 10693,
        kAutoCrop = 10702,
        kReset = 10695,
    };
    enum Choice : int
    {
        kChoiceNone = 0,
        kChoiceLeft = 1,
        kChoiceHalf = 2,
        kChoiceRight = 3,
        kChoiceCustom = 4,
    };
    static constexpr UINT kIconVertical = 26130, kIconHorizontal = 26110;
    static constexpr int kSpinMin = -180, kSpinMax = 179;
    static constexpr double kAngleLimit = 359.99;
    // The rotate tool's modes: measuring along a vertical or a horizontal line, idle.
    static constexpr int kToolVertical = 0, kToolHorizontal = 1, kToolIdle = 3;

    // The settings' option of a choice and back (an unknown option: none).
    static int OptionOfChoice(int choice);
    static int ChoiceOfOption(int option);
    // The angle a typed text stands for: its whole part modulo 360, then
    // within -180 to 179.99.
    static double TypedAngle(const CString& text);
    // The dial's angle of the page's and back.
    static double DialOfAngle(double angle);
    static double AngleOfDial(double dial);
    // The angle a line's slope (degrees) measures, by a vertical or a horizontal line.
    static double MeasuredAngle(double slope, bool vertical);

    CDialogBatchRotate();
    ~CDialogBatchRotate() override;
    int GetHelpId() override { return kHelpId; }
    void ActivateTool() override;
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;
    // The rotate tool's line: event 6 with the slope in degrees.
    void OnNotify(int code, void* data) override;

    double GetAngle() const { return angle; }
    int GetChoice() const { return choice; }
    CAMSNumericEdit& AngleEdit() { return angleEdit; }
    // The dial turned to a dial angle, as a drag reports it.
    void DialMoved(double dialAngle);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnDialChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnColourPicked(WPARAM wParam, LPARAM lParam);
    void OnAngleTyped();
    void OnSpinDelta(NMHDR* header, LRESULT* result);
    void OnAutoCrop();
    void OnReset();
    void OnLevel(int button);
    DECLARE_MESSAGE_MAP()

private:
    CRotateAngleTool* RotateTool();
    void ShowChoice();
    void StopLevelling();
    void WriteAngleBack();
    void SetDial();
    void AskPreview();
    void SetLevelButtons(int vertical, int horizontal);

    CAMSNumericEdit angleEdit{3, 2};
    CSpinButtonCtrl angleSpin;
    int choice = kChoiceNone;
    double angle = 0.0;
    COLORREF colour = RGB(255, 255, 255);
    int levelVertical = 1;
    int levelling = 0, updating = 0;
    HICON icons[2] = {};
};
