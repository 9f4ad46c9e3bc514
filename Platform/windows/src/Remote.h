// Between the window calls of this folder and the other processes' windows.
#pragma once

#include "Platform/windows/RemoteWindows.h"

#include "Platform/windows/Message.h"

namespace win::remote
{
// Starts answering other processes (once; on the GUI thread).
void Serve();
// A handle for another process's top-level window of that class and title
// (either may be null), or null.
HWND Find(LPCWSTR className, LPCWSTR windowName);
BOOL IsWindow(HWND hwnd);
BOOL Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// FALSE when the message could not be delivered; *result the answer.
BOOL Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT timeout, DWORD_PTR* result);
BOOL SetForeground(HWND hwnd);
BOOL Show(HWND hwnd, int command);
BOOL Flash(HWND hwnd, BOOL invert);
int GetText(HWND hwnd, LPWSTR text, int maxCount);
int GetClass(HWND hwnd, LPWSTR name, int maxCount);
DWORD ProcessOf(HWND hwnd);
} // namespace win::remote
