// The on-screen control window of a full-screen Direct3D show: a rounded,
// translucent pop-up over the lower part of the screen with play/pause
// between previous and next, the delay slider with its caption, the slide
// counter, the mute, repeat and random toggles and the close text. It fades
// in (alpha +10 every 10 ms up to 210) when the mouse moves over the show,
// fades out after the hide delay without movement, paints itself into a
// memory DC and turns every click into a call on its parent presenter.
//
//     CSlideshowControlWnd control;           // a member of the presenter
//     control.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, ControlWindowRect(screen), show, 0);
//     control.EnableDelaySlider(1);
//     control.ShowPlaying();                 // Play(1) on the show
//     control.FadeIn();                       // on every mouse movement over the show
//
// Window thread only; the parent is looked up at every call and skipped
// when it is gone.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/mfc/Wnd.h"

#include <array>

class CD3DSlideShow;

// Window timers of the control window.
inline constexpr UINT_PTR kTimerFadeIn = 9344;
inline constexpr UINT_PTR kTimerFadeOut = 9345;
inline constexpr UINT_PTR kTimerHideCheck = 9346;

// Commands it answers.
inline constexpr UINT kCommandToggleRepeat = 32753;
inline constexpr UINT kCommandToggleRandom = 32754;
inline constexpr UINT kCommandToggleMute = 32755;
inline constexpr UINT kCommandSlowSpeed = 32759;
inline constexpr UINT kCommandMediumSpeed = 32760;
inline constexpr UINT kCommandFastSpeed = 32761;

// Texts.
inline constexpr UINT kTextCloseShow = 32036;
inline constexpr UINT kTextRepeatOn = 32042;
inline constexpr UINT kTextRepeatOff = 32043;
inline constexpr UINT kTextRandomOn = 32044;
inline constexpr UINT kTextRandomOff = 32045;
inline constexpr UINT kTextMuteOff = 32046; // shown while not muted
inline constexpr UINT kTextMuteOn = 32047;
inline constexpr UINT kTextDelayCaption = 32048;

class CSlideshowControlWnd : public CWnd
{
public:
    // The buttons, in the order of their rectangles and states.
    enum Button : int
    {
        kPlayPause = 0,
        kPrevious = 1,
        kNext = 2,
        kMute = 3,
        kRepeat = 4,
        kRandom = 5,
        kCloseText = 6,
        kButtonCount = 7,
    };
    // Button states.
    enum State : int
    {
        kNormal = 0,
        kHover = 1,
        kPressed = 2,
    };
    static constexpr int kAlphaMost = 210;
    static constexpr int kAlphaStep = 10;
    static constexpr UINT kFadePeriodMs = 10;
    static constexpr int kSliderHalf = 65; // the thumb's offset runs -65..65 over the 130-pixel track
    static constexpr int kSliderMostSeconds = 30;

    CSlideshowControlWnd() = default;
    ~CSlideshowControlWnd() override = default;

    void EnableDelaySlider(int enable) { m_sliderEnabled = enable; }
    void ShowPlaying();
    void ShowPaused();
    void SetCounter(int current, int count);
    void SyncFromShow();
    void FadeIn();
    void FadeOut();
    void ReleaseBitmaps();
    void SetAutoHide(int hide) { m_autoHide = hide; }
    void SetHideDelay(int ms) { m_hideDelay = ms; }

    // The seconds a slider offset stands for, and the offset of a delay.
    static int SecondsOfOffset(int offset);
    static int OffsetOfDelay(unsigned delayMs);

    // State for tests.
    int Alpha() const { return m_alpha; }
    int SliderOffset() const { return m_sliderOffset; }
    int ButtonState(Button b) const { return m_states[b]; }
    RECT ButtonRect(Button b) const { return m_rects[b]; }
    RECT SliderTrack() const { return m_track; }
    bool IsPaused() const { return m_paused != 0; }
    bool IsMutedShown() const { return m_muted != 0; }
    bool IsRepeatShown() const { return m_repeat != 0; }
    bool IsRandomShown() const { return m_random != 0; }
    bool IsDragging() const { return m_dragging != 0; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CD3DSlideShow* Show() const;
    int OnCreate();
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnMouseMove(POINT p);
    void OnLButtonDown(POINT p);
    void OnLButtonUp(POINT p);
    void OnMouseLeave();
    void OnCommand(UINT id);
    void TrackMouse();
    void MoveThumb(int x);
    void InvalidateButton(int b);
    const CDIBPtr& Picture(int b) const;
    void DrawLabel(void* graphics, const std::u16string& text, const RECT& rect, COLORREF colour);

    int m_alpha = 0;
    int m_sliderEnabled = 0;
    std::array<RECT, kButtonCount> m_rects{};
    RECT m_track{}, m_thumb{}, m_sliderCaption{}, m_counter{};
    int m_autoHide = 1;
    int m_hideDelay = 1500;
    int m_tracking = 0;
    int m_dragging = 0;
    int m_paused = 0;
    int m_muted = 0, m_repeat = 0, m_random = 0;
    int m_current = 0, m_count = 0;
    int m_sliderOffset = 0;
    std::array<int, kButtonCount> m_states{};
    std::array<CDIBPtr, 31> m_pictures; // by bitmap id - 32000 (32012 is not used)
};
