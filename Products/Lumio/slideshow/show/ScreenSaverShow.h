// LumioShow, the screen saver: the pictures of "nimbo.data" played with the
// "Nimbo" slide-show settings, ending at the first input (a key, a click, a
// mouse move past the first position), on the Direct3D presenter or, where
// no device can be made, the DirectDraw one. It is installed beside the main
// program as "D3DScreenSaver/Lumio.scr" and
// "DSScreenSaver/LumioScreensaver.scr" (one program under both names).
//
// Switches: "-s" plays full screen in a window of its own (also with no
// switch); "-root" plays inside the window XScreenSaver names in
// $XSCREENSAVER_WINDOW, or, without one, full screen; "-window-id <id>"
// plays inside that window. Each also with two dashes, as XScreenSaver
// writes them.
//
// The user-interface thread only; the presenters' timers and workers as
// theirs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumioshow
{
// The program's exit codes.
enum ShowResult : int
{
    kShowEnded = 0,      // the show ran and ended
    kShowTooFew = 2,     // fewer than two pictures to show
    kShowNoPresenter = 3, // neither presenter could show
    kShowBadSwitch = 4,  // a switch it does not know
};

struct ShowArguments
{
    bool known = true;           // false: a switch it does not know
    bool embedded = false;       // inside a window not its own
    std::uintptr_t window = 0;   // that window (0: full screen)
};

// The switches and $XSCREENSAVER_WINDOW (null when unset) as the show reads
// them; a window id is decimal or "0x" hexadecimal.
ShowArguments ParseShowArguments(const std::vector<std::string>& args, const char* screenSaverWindow);

// Plays the show until it ends; one of ShowResult.
int RunShow(const ShowArguments& arguments);
} // namespace lumioshow
