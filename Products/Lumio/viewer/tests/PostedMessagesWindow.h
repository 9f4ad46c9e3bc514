// A top-level window of the test's own class whose procedure records what
// the viewer's threads post to it (the loader's and the background
// decoder's tests).
#pragma once

#include "Platform/windows/Window.h"

namespace viewertest
{
inline HWND MakePostedMessagesWindow(const WCHAR* className, WNDPROC procedure)
{
    WNDCLASSW cls{};
    cls.lpfnWndProc = procedure;
    cls.lpszClassName = className;
    RegisterClassW(&cls);
    return CreateWindowExW(0, className, u"frame", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
}
} // namespace viewertest
