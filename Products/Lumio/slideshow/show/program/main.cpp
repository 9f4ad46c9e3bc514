// LumioShow: the screen saver of the pictures the screen-saver creator chose.
#include "Products/Lumio/slideshow/show/ScreenSaverShow.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const lumioshow::ShowArguments arguments = lumioshow::ParseShowArguments(args, std::getenv("XSCREENSAVER_WINDOW"));
    if (!arguments.known)
        return lumioshow::kShowBadSwitch;
    return lumioshow::RunShow(arguments);
}
