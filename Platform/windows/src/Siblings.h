// Between this copy of the window layer and the other copies in the same
// process (a shared library such as the online-service library links a copy
// of its own; see "Copies of this layer in one process" in the folder's README).
#pragma once

#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <cstdint>

class QImage;

namespace win
{
// This copy's first top-level window of that class and title, without
// asking other copies or processes.
HWND FindOwnTopLevel(LPCWSTR className, LPCWSTR windowName);
} // namespace win

namespace win::sibling
{
// The calls one copy answers for its windows. Every copy is built from this
// source, so the record has one layout; `size` refuses any other.
struct Calls
{
    std::uint32_t size = sizeof(Calls);
    int range = -1;
    BOOL (*isWindow)(HWND) = nullptr;
    BOOL (*post)(HWND, UINT, WPARAM, LPARAM) = nullptr;
    LRESULT (*sendTimeout)(HWND, UINT, WPARAM, LPARAM, UINT, UINT, PDWORD_PTR) = nullptr;
    BOOL (*enable)(HWND, BOOL) = nullptr;
    BOOL (*isEnabled)(HWND) = nullptr;
    BOOL (*isVisible)(HWND) = nullptr;
    BOOL (*windowRect)(HWND, LPRECT) = nullptr;
    BOOL (*clientRect)(HWND, LPRECT) = nullptr;
    BOOL (*show)(HWND, int) = nullptr;
    BOOL (*setForeground)(HWND) = nullptr;
    BOOL (*flash)(HWND, BOOL) = nullptr;
    int (*getText)(HWND, LPWSTR, int) = nullptr;
    int (*getClass)(HWND, LPWSTR, int) = nullptr;
    DWORD (*threadProcess)(HWND, LPDWORD) = nullptr;
    BOOL (*destroy)(HWND) = nullptr;
    HWND (*findTopLevel)(LPCWSTR, LPCWSTR) = nullptr; // the copy's own windows only
    HWND (*getParent)(HWND) = nullptr;
    HWND (*getAncestor)(HWND, UINT) = nullptr;
    HWND (*setActive)(HWND) = nullptr;
    bool (*render)(HWND, QImage*) = nullptr; // the window painted and composed with its children
};

// The first handle of this copy's range; decided once, at the copy's first
// handle (the window table calls it under its lock).
std::uintptr_t FirstHandle();
// The last handle of this copy's range.
std::uintptr_t LastHandle();
// Enters this copy in the process's list, kept on Qt's application object
// (once; on the GUI thread, when the application object exists).
void Register();
// The copy whose window `hwnd` is, when it is another copy's; else null.
const Calls* Owner(HWND hwnd);
// The first top-level window of another copy with that class name (not an
// atom) and title (either may be null), or null.
HWND Find(LPCWSTR className, LPCWSTR windowName);
// Whether this copy answers other processes' window calls: only the copy
// of the first range does, the one socket of the process being its.
bool AnswersOtherProcesses();
} // namespace win::sibling
