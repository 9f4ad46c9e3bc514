// Application-wide routines for windows: the wait cursor, checks of numbers
// and file names with the system's messages, retried posting and raising a
// window.
#pragma once

#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"

// Shows the wait cursor while it lives and then the cursor it replaced (the
// arrow when there was none).
class ScopedWaitCursor
{
public:
    ScopedWaitCursor();
    ~ScopedWaitCursor();
    ScopedWaitCursor(const ScopedWaitCursor&) = delete;
    ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;
    void Restore();
    // Non-zero: the wait cursor; 0: the kept cursor.
    void Set(int wait);

private:
    HCURSOR previous = nullptr;
};

// 1 for a plain decimal number: an optional leading "+" or "-", then digits
// and at most one "."; the empty text and a lone sign pass. Otherwise 0, and
// with an owner text 1110 of `instance` is shown under `caption`.
int ValidateNumber(HINSTANCE instance, HWND owner, LPCWSTR caption, LPCWSTR text);
// 1 when the name can name a file or folder. Refused, in this order: empty
// or blank (text 1118), one of \ / : * ? " < > | (text 1119), "." or ".."
// once trimmed (text 604); each shown under `caption` when there is an owner.
int ValidateFileName(HINSTANCE instance, HWND owner, LPCWSTR name, LPCWSTR caption);
// ValidateFileName with text 1109 as the caption.
int ValidateFileNameDefault(HINSTANCE instance, HWND owner, LPCWSTR name);

// Posts up to `attempts` times, pausing 25 ms after each failed post; the
// last PostMessageW result. attempts <= 0 returns attempts without posting.
BOOL PostMessageRetry(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int attempts);
// Shows the window at the bottom of the z-order without activating it,
// paints it, then puts it on top (no move or size).
void RaiseWindow(HWND hwnd);
