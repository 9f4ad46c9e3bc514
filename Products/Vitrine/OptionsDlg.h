// COptionsDlg: a frame's options (dialog 133, titled with text 126 so that a
// second start finds it): the folder with its two flags, the slide duration
// (positions 1 to 60 are seconds, 61 to 74 minutes), order and transition,
// the opacity (previewed on the frame at once), size, theme, keeping on top,
// starting with the desktop; OK applies to this frame or, ticked, the slide
// settings or the look to every frame; "Save as Default" stores them for
// new frames. While it is open its frame is disabled, paused and, when the
// dialog would hide it, moved up by half its height; closing in any way
// gives all that back. Help opens the help file's options topic; F1 over a
// control its pop-up help.
#pragma once

#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/windows/HtmlHelp.h"

#include <string>

class CTFrameWnd;
class CHideWnd;
class CPanoplyApp;

namespace vitrine
{
constexpr UINT IDD_VITRINE_OPTIONS = 133;
enum OptionsControl : int
{
    IDC_OPTIONS_HELP = 1001,
    IDC_OPTIONS_FOLDER = 1005,
    IDC_OPTIONS_BROWSE = 1006,
    IDC_OPTIONS_INCLUDE_SUB = 1007,
    IDC_OPTIONS_DURATION = 1008,
    IDC_OPTIONS_DURATION_TEXT = 1009,
    IDC_OPTIONS_SEQUENCE = 1010,
    IDC_OPTIONS_TRANSITION = 1011,
    IDC_OPTIONS_OPACITY = 1012,
    IDC_OPTIONS_OPACITY_TEXT = 1013,
    IDC_OPTIONS_SIZE = 1014,
    IDC_OPTIONS_STYLE = 1015,
    IDC_OPTIONS_ON_TOP = 1016,
    IDC_OPTIONS_STARTUP = 1017,
    IDC_OPTIONS_SAVE_DEFAULT = 1018,
    IDC_OPTIONS_SLIDE_TO_ALL = 1022,
    IDC_OPTIONS_LOOK_TO_ALL = 1023,
    IDC_OPTIONS_SKIP_HIDDEN = 1024,
};
enum OptionsText : UINT
{
    IDS_SECOND = 110,
    IDS_SECONDS = 111,
    IDS_MINUTE = 112,
    IDS_MINUTES = 113,
    IDS_SAVE_AS_DEFAULT = 114,
    IDS_SEQUENCE_FIRST = 160,   // 160, 161: the sequence list's entries
    IDS_TRANSITION_FIRST = 162, // 162 to 164
    IDS_SIZE_FIRST = 165,       // 165 to 167 (117 to 121 are the buttons' tips)
};
constexpr int kDurationFirstPosition = 1;
constexpr int kDurationLastPosition = 74; // 15 minutes
constexpr int kSecondsPositions = 60;     // positions up to here are seconds
constexpr int kOpacityLeast = 20;
constexpr int kOpacityMost = 100;

// Duration slider positions and seconds: 1..60 are seconds, p above 60 is
// p - 59 minutes; 61 to 119 seconds open at 60.
int SliderPosToSeconds(int position);

// The help file beside the program, and the options dialog's topic in it.
inline constexpr const char16_t* kOptionsHelpFile = u"Lumio12.chm";
inline constexpr DWORD kOptionsHelpTopic = 11980;
std::u16string OptionsHelpFile();
int SecondsToSliderPos(int seconds);

class COptionsDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    COptionsDlg(CTFrameWnd& frame, CHideWnd& controller, CPanoplyApp& app);
    ~COptionsDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;
    // The words beside the duration slider for a position ("2 minutes").
    void ShowDuration(int position);
    void OnSaveAsDefault();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnBrowse();
    // The help file's options topic; a control's pop-up help on F1.
    void OnHelpButton();
    BOOL OnHelpInfo(HELPINFO* info);
    LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);
    // Gives the frame back its pause state, place, enabled state and opacity (once).
    void Restore();

private:
    CTFrameWnd& frame;
    CHideWnd& controller;
    CPanoplyApp& app;
    RECT frameRect{};
    bool moved = false;
    bool wasPaused = false;
    bool restored = true;
    CSliderCtrl duration;
    CComboBox sequenceList;
    CComboBox transitionList;
    CSliderCtrl opacity;
    CComboBox sizeList;
    CComboBox styleList;
};
} // namespace vitrine
