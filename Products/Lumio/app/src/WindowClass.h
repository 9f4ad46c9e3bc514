// The shell's own window classes: registered once, on first use.
#pragma once

#include "Platform/windows/Window.h"
#include "Platform/windows/SystemMetrics.h"

// True when the class exists (registered now or before).
inline bool EnsureWindowClass(const WCHAR* name, WNDPROC proc, HBRUSH background = nullptr)
{
    WNDCLASSW wc{};
    if (GetClassInfoW(nullptr, name, &wc))
        return true;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hbrBackground = background;
    return RegisterClassW(&wc) != 0;
}
