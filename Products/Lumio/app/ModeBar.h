// CModeBar: the mode switch at the right end of a frame's menu bar: one
// glossy button per mode (organise, view, and edit and online where their
// features are on), the frame's current mode shown as current. A click on a
// mode's button sends the frame WM_COMMAND with the bar's id (21755) and
// the mode as the notification code.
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
    };
    static constexpr int kModeCount = 4;
    // The buttons' captions, by mode.
    static constexpr UINT kFirstModeText = 22157;
    // The features that offer the edit and the online mode.
    static constexpr int kEditFeature = 2;
    static constexpr int kOnlineFeature = 1;

    CModeBar();
    ~CModeBar() override;

    // A child of `parent` (style child, visible, clip children).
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
