// CTrayWnd: the main program's hidden main window. It exists from the end of
// start-up to the end of the program, receives the requests of later starts
// (message 0x464, run through the single-instance manager), and ends the
// program when it closes.
#pragma once

#include "Platform/windows/Window.h"

#define LUMIO_TRAY_CLASS u"LumioTrayWnd12"

class CTrayWnd
{
public:
    CTrayWnd() = default;
    ~CTrayWnd();
    CTrayWnd(const CTrayWnd&) = delete;
    CTrayWnd& operator=(const CTrayWnd&) = delete;

    // Creates the hidden window; false when it cannot.
    bool Create();
    HWND GetSafeHwnd() const { return hwnd; }

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd = nullptr;
};
