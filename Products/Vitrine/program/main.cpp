// LumioVT12: the desktop slide show, picture frames on the desktop run from a
// tray icon ("/kill" ends a running copy, "/nodefaultfolder" waits for the
// folder the main program hands over).
#include "Products/Vitrine/PanoplyApp.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    // Frames are placed at global positions: on Wayland through XWayland.
    const std::string platform = CPanoplyApp::ChooseQtPlatform(
        std::getenv("QT_QPA_PLATFORM"), std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"),
        std::getenv("DISPLAY"));
    if (!platform.empty())
        ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    CPanoplyApp app;
    app.m_lpCmdLine = CPanoplyApp::CommandLineOf(argc, argv).c_str();
    return AfxWinMain();
}
