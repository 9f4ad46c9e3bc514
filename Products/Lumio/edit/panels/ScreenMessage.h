// CScreenMessageThingee: the one on-image message of the process, a short
// text in a rounded, black, anti-aliased box with white letters over the
// lower part of a window (the edit view, the viewer's pane): it fades in
// over 0.25 s (or shows at once), stays for its time or until dismissed, and
// fades out over 0.25 s, after which the window is gone. Showing a message
// replaces the one shown before at once. Edit and develop mode show their
// "working" notices and short confirmations with it.
//
//     ShowScreenMessage(27416, view, /*textId=*/27416, /*seconds=*/2.0, /*noFadeIn=*/FALSE);
//     ...
//     CScreenMessageThingee::Dismiss(-1, /*immediately=*/TRUE, /*quickFade=*/FALSE);
//
// A layered pop-up with per-pixel alpha (UpdateLayeredWindow), painted with
// GDI+. User-interface thread only: the window's timer and its fade run
// through the message loop.
#pragma once

#include "Platform/windows/Window.h"

#include <string>

class CScreenMessageThingee
{
public:
    static constexpr int kAnyMessage = -1;
    static constexpr UINT kFadeMs = 250;
    static constexpr UINT kFadeStepMs = 1000 / 60;
    // The box's height over its corner radius, and its centre's place at 0.9 of the window's height.
    static constexpr int kCornerDivisor = 3;
    static constexpr double kVerticalPlace = 0.9;
    static constexpr int kFontPoints = 13;

    struct MessageRecord
    {
        int id = 0;
        HWND parent = nullptr;
        std::u16string text;
        double seconds = 0.0; // 0 or less: until dismissed
        BOOL noFadeIn = FALSE;
    };

    // Replaces the message on show by this one.
    static void Show(const MessageRecord& record);
    // The edit panels' form: `mode` non-zero shows the message at once.
    static void Show(int messageId, HWND owner, const std::u16string& text, int mode);
    // 0 with nothing shown. Without `immediately`: the message of `id` (-1:
    // any) fades out (`quickFade`: in one step) and `id` is answered; another
    // message stays. With it the message goes at once.
    static int Dismiss(int id, BOOL immediately, BOOL quickFade);

    // What is shown: its identifier (0 when nothing), window, text, place
    // on the screen, opacity, and whether it is fading out.
    static int CurrentId();
    static HWND CurrentWindow();
    static std::u16string CurrentText();
    static RECT CurrentRect();
    static int CurrentAlpha();
    static bool IsFading();
};

// The message with its text from the language library.
void ShowScreenMessage(int id, HWND parent, UINT textId, double seconds, BOOL noFadeIn);
BOOL IsScreenMessageShown(int id);
