// Between the window calls of this folder and the other processes' windows.
#pragma once

#include "Platform/windows/RemoteWindows.h"

#include "Platform/windows/Message.h"

#include <cstdint>
#include <string>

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

// Texts on the wire: hexadecimal UTF-8, "-" for none.
std::string Hex(const std::u16string& text);
std::u16string Unhex(const std::string& hex);

// Test hooks (LUMIO_TEST_HOOKS=1 in the answering process): a request of the
// input harness about a window there, answered on its GUI thread
// (src/InputHarness.cpp), and the asking side of it. False when the other
// process does not answer or has no test hooks.
std::string AnswerTestHook(HWND hwnd, const std::string& request);
bool AskTestHook(HWND hwnd, const std::string& request, std::string& reply);
// The handle that stands for window `raw` of the process that owns the
// other process's window `anyWindow`.
HWND ProxyInProcessOf(HWND anyWindow, std::uintptr_t raw);
} // namespace win::remote
