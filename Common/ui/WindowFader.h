// Fade transitions over other windows.
//
// CWindowFader covers a window (or its whole monitor) with a plain colour and
// animates the cover's opacity: fading away (the window emerges from the
// colour) or fading in (the window disappears into it). The target, the
// cover's owner, receives `notifyMessage` with wParam 1 once the cover is
// fully transparent and 0 once it is fully opaque.
//
// CWindowFader2 covers a window with a frozen picture of what the screen
// shows there and fades that picture out, so a change underneath reads as a
// cross-fade.
//
// Both step at 60 per second on the owner's thread through CAnimationTimer;
// the waits keep dispatching that thread's messages.
#pragma once

#include "Common/foundation/AnimationTimer.h"
#include "Platform/mfc/Wnd.h"

class CWindowFader : public CWnd
{
public:
    // Creates the cover and starts the animation at once. A zero duration
    // keeps the starting opacity and never finishes.
    CWindowFader(HWND target, BOOL coverMonitor, COLORREF color, BOOL fadeAway, double duration,
                 UINT notifyMessage);
    ~CWindowFader() override;

    BOOL IsDone() const { return done; }
    // Dispatches messages until the animation has ended; at once when none
    // runs. A WM_QUIT ends the wait and is posted again.
    void WaitUntilDone();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Step(int value);

    CAnimationTimer animation;
    HBRUSH coverBrush;
    UINT notifyMessage;
    bool done;
};

class CWindowFader2 : public CWnd
{
public:
    // Takes the picture of the cover rectangle and shows it without
    // activating it.
    CWindowFader2(HWND target, BOOL coverMonitor);
    ~CWindowFader2() override;

    // Makes the cover layered and fades it from opaque to transparent; FALSE
    // when the animation cannot start (a zero duration).
    BOOL FadeOut(double duration);
    BOOL IsDone() const { return done; }
    // Dispatches the messages it retrieves until done; at once when no
    // animation runs. A WM_QUIT is posted again and ends the wait.
    void WaitUntilDone();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CAnimationTimer animation;
    HGDIOBJ previousBitmap;
    HDC snapshotDC;
    HBITMAP snapshotBitmap;
    bool done;
};

// The cover rectangle of both faders, in screen coordinates: the monitor that
// holds the target (the primary one when none does) or the target's window
// rectangle.
RECT FaderCoverRect(HWND target, BOOL coverMonitor);
