// CTFrameWnd: a picture frame on the desktop, a frameless layered top-level
// window (no taskbar entry) that draws itself with ComposeFrame and shows
// the pixels through one UpdateLayeredWindow per drawing, at its opacity
// while the cursor is outside and fully opaque under it. Its skinned buttons
// show while the cursor is over it and fade out in six steps when it leaves
// (at once below opacity 95).
//
// Hover and leave: a mouse move inside sends WM_MOUSEHOVER to the window
// itself; a 200 ms timer (7766) sends WM_MOUSELEAVE once the cursor is
// neither over the window nor over one of its children.
#pragma once

#include "Products/Vitrine/FrameDrawing.h"
#include "Platform/windows/Window.h"

#include <string>

#define FRAME_WINDOW_CLASS u"TFrameWnd"

enum FrameTimer : UINT_PTR
{
    TIMER_HOVER = 7766,       // hover tracking, every 200 ms
    TIMER_BUTTON_FADE = 1121, // the buttons' fade, every 50 ms
};
constexpr UINT kHoverPeriodMs = 200;
constexpr UINT kButtonFadePeriodMs = 50;
constexpr int kButtonFadeStep = 50;
constexpr int kFadeOpacity = 95; // from this opacity the buttons fade on leave
constexpr int kOpaquePercent = 100;
constexpr int kAutomaticOpacity = -1;

struct FrameWndOptions
{
    RECT rect{};                    // screen rectangle
    const STYLERES* style = nullptr; // with its buttons (a style without takes `buttonStyle`'s)
    const STYLERES* buttonStyle = nullptr;
    int opacity = kOpaquePercent;   // percent, while the cursor is outside
    bool paused = false;            // Play shows in place of Pause
    std::u16string title;
};

class CTFrameWnd
{
public:
    CTFrameWnd() = default;
    ~CTFrameWnd();
    CTFrameWnd(const CTFrameWnd&) = delete;
    CTFrameWnd& operator=(const CTFrameWnd&) = delete;

    // Creates the window (hidden buttons, first drawing at its opacity).
    bool Create(FrameWndOptions options);
    void Destroy();
    HWND GetSafeHwnd() const { return hwnd; }

    void SetPicture(CDIBPtr picture);
    void SetOpacity(int percent) { opacity = percent; }
    int GetOpacity() const { return opacity; }
    // Draws the whole frame; -1: the opacity by where the cursor is.
    void Render(int opacityPercent, bool force = false);
    void ShowButtons(bool hide, bool fade);
    bool ButtonsShown() const { return buttonsShown; }
    int GetButtonAlpha() const { return buttonAlpha; }
    bool IsHovered() const { return hovered; }
    // Where a button stands (frame coordinates) and its picture's size.
    RECT GetButtonRect(int button) const;

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnMouseLeave();
    void OnTimer(UINT_PTR id);
    bool CursorInside() const;
    void LayOutButtons();

    HWND hwnd = nullptr;
    const STYLERES* style = nullptr;
    BUTTONRES buttonPictures[BUTTON_NAMED];
    POINT buttonAt[BUTTON_NAMED]{};
    CDIBPtr current;
    int opacity = kOpaquePercent;
    bool paused = false;
    bool hovered = false;
    bool buttonsShown = false;
    bool fadeRunning = false;
    int buttonAlpha = -1; // -1, or 255 down to 5 while fading
};
