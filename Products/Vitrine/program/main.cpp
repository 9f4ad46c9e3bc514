// LumioVT12: the desktop slide show, picture frames on the desktop run from a
// tray icon ("/kill" ends a running copy, "/nodefaultfolder" waits for the
// folder the main program hands over).
#include "Products/Vitrine/PanoplyApp.h"

int main(int argc, char** argv)
{
    CPanoplyApp app;
    app.m_lpCmdLine = CPanoplyApp::CommandLineOf(argc, argv).c_str();
    return AfxWinMain();
}
