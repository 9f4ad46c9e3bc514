// Portwatch: the device watcher, a tray program started at log-on
// ("-autorun"), by the main program, or by the user ("uninstall" removes it).
#include "Products/Portwatch/PortwatchApp.h"

int main(int argc, char** argv)
{
    CPortwatchApp app;
    app.m_lpCmdLine = PortwatchCommandLine(argc, argv).c_str();
    return AfxWinMain();
}
