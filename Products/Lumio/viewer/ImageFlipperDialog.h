// The image flipper's settings (template 122): the order the viewer flips
// in (forward, reverse, random), whether it wraps at the end of the list,
// the delay (a slider of 37 steps from 0 to ten days, tied to a number field
// in milliseconds and a short text), and whether a picture's sound plays.
// The values live in the viewer group ("ViewerSSSequenceMode",
// "ViewerSSWrap", "ViewerSSFlipDelay", "ViewerSSPlayAudio"); OK writes them
// and the viewer then flips with them; Cancel writes nothing.
//
//     CImageFlipperDlg dialog(options.GetViewerOptions(), parent);
//     if (dialog.DoModal() == IDOK) ... StartSlideShow();
//
// User-interface thread; one run on the stack.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Dialog.h"

#include <array>
#include <string>

class CViewerOptions;

class CImageFlipperDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 122,
        kWrap = 3128,
        kDelayText = 3131,
        kForward = 3138,
        kReverse = 3139,
        kRandom = 3140,
        kPlaySound = 3142,
        kSlider = 3143,
        kDelayField = 3144,
    };
    // The unit names (second, seconds, minute, minutes, hour, hours, day,
    // days) and the text of no delay.
    static constexpr UINT kTextFirstUnit = 1002, kTextNoDelay = 1097;
    static constexpr DWORD kHelpTopic = 11100;
    static constexpr int kLastStep = 36;
    static constexpr int kTickFrequency = 3, kPageSize = 3;
    // The slider's delays in milliseconds, one a position.
    static constexpr std::array<int, kLastStep + 1> kDelaySteps = {
        0,       30,      100,     500,     1000,    2000,     3000,     4000,     5000,     6000,
        7000,    8000,    9000,    10000,   15000,   20000,    30000,    45000,    60000,    120000,
        180000,  240000,  300000,  360000,  420000,  480000,   540000,   600000,   1200000,  1800000,
        2400000, 3600000, 7200000, 14400000, 28800000, 86400000, 864000000};
    // The order as the dialog shows it: a stored 3 (random backward) is the third button.
    static constexpr int kOrderForward = 0, kOrderReverse = 1, kOrderRandom = 2, kOrderRandomBackward = 3;

    CImageFlipperDlg(LockedRefCountPtr<CViewerOptions> options, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The slider position of a delay: the first step strictly nearer to it
    // than the next one (a delay halfway between two takes the higher), 36 past them.
    static int NearestDelayStep(int delay);
    // "(n unit)" with n rounded in the largest unit below the delay; empty
    // below a second, text 1097 for none.
    static std::u16string FormatDelayText(int delay);

    int order = kOrderForward;
    int wrap = 1;
    int delay = 5000;
    int playSound = 1;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CSliderCtrl slider;
    LockedRefCountPtr<CViewerOptions> options;
    bool settingField = false; // the field is being written from the slider
};
