// The on-image message of edit mode: one small window over the picture's
// view showing a line of text (a busy note while a slow effect renders).
// Showing a message replaces the one shown before; dismissing it by its
// identifier (-1: whichever is shown) fades it out over 0.25 s, after which
// the window is gone. A message of another identifier stays.
//
//     CScreenMessageThingee::Show(27493, view, text, 1);
//     ...
//     CScreenMessageThingee::Dismiss(27493, 0, 0);
//
// Everything runs on the user-interface thread.
#pragma once

#include "Platform/windows/Window.h"

#include <string>

class CScreenMessageThingee
{
public:
    static constexpr int kAnyMessage = -1;
    static constexpr UINT kFadeMs = 250;
    static constexpr UINT kFadeStepMs = 25;

    // Replaces the message window by a new one over `owner` with `text`.
    static void Show(int messageId, HWND owner, const std::u16string& text, int mode);
    // Starts the fade-out when the shown message's identifier is `messageId`
    // (or `messageId` is -1); otherwise nothing.
    static void Dismiss(int messageId, int, int);

    // What is shown: its identifier (0 when nothing), window, text and
    // whether it is fading out.
    static int CurrentId();
    static HWND CurrentWindow();
    static std::u16string CurrentText();
    static bool IsFading();
};
