// What the viewer's side panes and their strips share: the strip's solid
// background and its controls' colours, the text of a static, and F1 and the
// wheel over a pane (the help topic; the frame pages).
#pragma once

#include "Platform/windows/Gdi.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"

#include <string>

namespace viewer::panes
{
// WM_ERASEBKGND of a strip: its client in one colour; 1.
inline LRESULT FillClient(HWND window, HDC dc, COLORREF colour)
{
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH fill = CreateSolidBrush(colour);
    FillRect(dc, &client, fill);
    DeleteObject(fill);
    return 1;
}

// WM_CTLCOLOR* of a strip: the colours set on the control's DC and a brush
// of the background, kept in `brush` (the previous one deleted).
inline LRESULT ControlColour(HDC dc, HBRUSH& brush, COLORREF back, COLORREF text)
{
    SetBkColor(dc, back);
    SetTextColor(dc, text);
    if (brush)
        DeleteObject(brush);
    brush = CreateSolidBrush(back);
    return reinterpret_cast<LRESULT>(brush);
}

using win::WindowText;

// F1 opens the pane's help topic; the wheel goes on to the frame unchanged.
// True when the message was taken, its answer in `result`.
inline bool HelpKeyOrWheel(HWND pane, UINT message, WPARAM wParam, LPARAM lParam, const std::u16string& helpFile,
                           DWORD topic, HWND owner, LRESULT& result)
{
    if (message == WM_KEYUP && wParam == VK_F1 && !helpFile.empty())
    {
        HtmlHelpW(pane, helpFile.c_str(), HH_HELP_CONTEXT, topic);
        result = 0;
        return true;
    }
    if (message == WM_MOUSEWHEEL && owner)
    {
        result = SendMessageW(owner, message, wParam, lParam);
        return true;
    }
    return false;
}
} // namespace viewer::panes
