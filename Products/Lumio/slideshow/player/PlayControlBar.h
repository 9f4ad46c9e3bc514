// The fallback presenter's play control bar: a child strip 34 pixels high
// across the top of the show with play (or pause, in the same place), stop,
// previous, go-to and next buttons showing 24 x 24 icons with their alpha,
// a close button at the right end, an optional volume slider with a label
// at each end, and tooltips. It shows itself when the pointer moves (more
// than 3 pixels) and hides after the hide delay when the pointer is not
// over it, telling the show through SetBarVisible. Its commands drive the
// show through the slide-show operations.
//
//     bar.Create(show, RECT{0, 0, width, 34}); // a member of the presenter
//     bar.ResumeAction(true);                  // Play(1), pause shown, stop enabled
//
// Window thread only.
#pragma once

#include "Common/ui/HyperlinkBtn.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Wnd.h"

#include <cstdint>
#include <vector>

class COldSlideShow;

// Commands of the bar.
inline constexpr UINT kCommandBarPlay = 32131;
inline constexpr UINT kCommandBarStop = 32132;
inline constexpr UINT kCommandBarNext = 32133;
inline constexpr UINT kCommandBarGoTo = 32134;
inline constexpr UINT kCommandBarPrevious = 32135;
inline constexpr UINT kCommandBarPause = 32136;
inline constexpr UINT kCommandBarClose = 32137;
inline constexpr UINT kCommandBarVolume = 32138;
inline constexpr UINT_PTR kTimerBarHide = 200;

// An owner-drawn button showing a 24 x 24 icon with alpha over the bar.
class CCustomDrawButton : public CButton
{
public:
    static constexpr int kIconSize = 24;
    ~CCustomDrawButton() override;
    // The icon of that id from the program's resources (none: no picture).
    void LoadIcon(UINT id);
    bool HasIcon() const { return !m_icon.empty(); }
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // The icon's pixels as they are blended: grey for a disabled button
    // (255 sqrt((0.587 G + 0.299 R + 0.114 B) / 255)), then each colour
    // scaled by the alpha; top-down BGRA.
    static std::vector<std::uint32_t> Prepared(const std::vector<std::uint32_t>& icon, bool grey);

private:
    std::vector<std::uint32_t> m_icon; // top-down BGRA, straight alpha
    int m_bAlphaBlend = 1;
};

class CPlayControlBar : public CWnd
{
public:
    static constexpr int kHeight = 34;
    static constexpr int kJitter = 3; // pointer moves up to this many pixels do not count

    CPlayControlBar();
    BOOL CreateBar(CWnd* show, const RECT& rect);

    void ResumeAction(bool restartAutoHide);
    void PauseAction(bool restartAutoHide);
    void StopAction(bool restartShow);
    void ShowSlider(int show);
    void PointerMoved(int x, int y);
    void RestartAutoHide();
    void SetAutoHide(int hide) { m_bAutoHide = hide; }
    void SetHideDelay(int ms) { m_nHideDelay = ms; }
    void SetVolumePosition(int volume);

    // For tests.
    CCustomDrawButton& PlayButton() { return m_btnPlay; }
    CCustomDrawButton& PauseButton() { return m_btnPause; }
    CCustomDrawButton& StopButton() { return m_btnStop; }
    CCustomDrawButton& GoToButton() { return m_btnGoTo; }
    CSliderCtrl& Slider() { return m_slider; }
    CTitleBarButton& CloseButton() { return m_btnClose; }
    // The menu the go-to button opened last: its texts and where it opened.
    const std::vector<std::u16string>& LastMenu() const { return m_lastMenu; }
    POINT LastMenuPoint() const { return m_lastMenuPoint; }
    UINT LastMenuFlags() const { return m_lastMenuFlags; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* message) override;

private:
    COldSlideShow* Show() const;
    void OnCreateControls();
    void OnPaint();
    void OnSize(int width);
    void OnCommand(UINT id);
    void GoToMenu();
    void Moved(POINT screen);

    CCustomDrawButton m_btnPlay, m_btnPause, m_btnStop, m_btnNext, m_btnPrevious, m_btnGoTo;
    CTitleBarButton m_btnClose;
    CSliderCtrl m_slider;
    int m_bShowSlider = 0;
    int m_bAutoHide = 1;
    int m_nHideDelay = 2000;
    POINT m_ptLast{-1, -1};
    int m_cxClose = 0, m_cyClose = 0;
    CToolTipCtrl m_tooltip;
    std::vector<std::u16string> m_lastMenu;
    POINT m_lastMenuPoint{};
    UINT m_lastMenuFlags = 0;
};
