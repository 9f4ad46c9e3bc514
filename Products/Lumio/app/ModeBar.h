// CModeBar: the mode switch at the right end of a frame's menu bar: one
// glossy button per mode (organise and view always; editing, online and the
// online frame's special view where their features are on), the frame's
// current mode shown as current. A click on a mode's button sends its frame
// the mode's message (WM_MODE_ORGANISE ... WM_MODE_ONLINE); the editing
// button only while no other viewer of the program is editing (text 298
// otherwise).
//
//     modeBar.Create(&menuBar);                 // a child of the menu bar
//     modeBar.SetMode(CModeBar::kBrowse);
//     CSize size = modeBar.GetPreferredSize();
//
// User-interface thread only.
#pragma once

#include "Common/ui/ModeButtons.h"
#include "Platform/mfc/Wnd.h"

#include <array>
#include <memory>

// What a mode button sends its frame (wParam below, lParam 0).
constexpr UINT WM_MODE_ORGANISE = 0x6BC; // wParam 0
constexpr UINT WM_MODE_VIEW = 0x6BD;     // wParam 0
constexpr UINT WM_MODE_EDIT = 0x6BE;     // wParam 0
constexpr UINT WM_MODE_ONLINE = 0x6BF;   // wParam 1 the online frame, 2 its special view

class CModeBar : public CWnd
{
public:
    static constexpr UINT kControlId = 21755;
    enum Mode : int
    {
        kBrowse = 0,
        kView = 1,
        kEdit = 2,
        kOnline = 3,
        kOnlineSpecial = 4,
    };
    static constexpr int kModeCount = 5;
    // The buttons' control (and command) ids by mode.
    static constexpr UINT kButtonIds[kModeCount] = {21747, 21748, 21749, 21750, 22098};
    // The buttons' captions by mode; the editing button's is 21779 while
    // feature 3 (developing) is on.
    static constexpr UINT kButtonTexts[kModeCount] = {21751, 21752, 22113, 21753, 22099};
    static constexpr UINT kDevelopEditText = 21779;
    // The features that offer the editing, online and special online modes
    // (-1: always), and the developing feature that renames the editing one.
    static constexpr int kModeFeatures[kModeCount] = {-1, -1, 2, 0, 1};
    static constexpr int kDevelopFeature = 3;
    // The message and wParam each mode's click sends.
    static constexpr UINT kModeMessages[kModeCount] = {WM_MODE_ORGANISE, WM_MODE_VIEW, WM_MODE_EDIT, WM_MODE_ONLINE,
                                                       WM_MODE_ONLINE};
    static constexpr WPARAM kModeParams[kModeCount] = {0, 0, 0, 1, 2};

    CModeBar();
    ~CModeBar() override;

    // A child of `parent` (style child, visible, clip children; id kControlId).
    BOOL Create(CWnd* parent);
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // The width of the buttons side by side and their height.
    CSize GetPreferredSize();
    // The colours again from the scheme (entries 188 to 206).
    void RefreshColors();
    // The button of a mode, null when the mode is not offered.
    CModeSwitchingButton* GetButton(int mode) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();
    std::array<std::unique_ptr<CModeSwitchingButton>, kModeCount> m_buttons;
    int m_mode = kBrowse;
};
