#include "Common/foundation/AppWindowRoutines.h"

#include "Common/foundation/MessageBoxes.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"

#include <cwctype>
#include <string>

ScopedWaitCursor::ScopedWaitCursor() : previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}

ScopedWaitCursor::~ScopedWaitCursor() { Restore(); }

void ScopedWaitCursor::Restore() { SetCursor(previous ? previous : LoadCursorW(nullptr, IDC_ARROW)); }

void ScopedWaitCursor::Set(int wait)
{
    if (wait)
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    else
        SetCursor(previous);
}

namespace
{
int Refuse(HINSTANCE instance, HWND owner, UINT textId, LPCWSTR caption)
{
    if (owner)
        ResourceMessageBoxText(instance, owner, textId, caption, MB_ICONEXCLAMATION);
    return 0;
}

std::u16string Trimmed(const std::u16string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(static_cast<wint_t>(s[b])))
        ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}
} // namespace

int ValidateNumber(HINSTANCE instance, HWND owner, LPCWSTR caption, LPCWSTR text)
{
    std::u16string t = text ? text : u"";
    size_t i = 0;
    if (!t.empty() && (t[0] == u'+' || t[0] == u'-'))
        ++i;
    int points = 0;
    for (; i < t.size(); ++i)
    {
        if (t[i] == u'.' && ++points <= 1)
            continue;
        if (!std::iswdigit(static_cast<wint_t>(t[i])))
            return Refuse(instance, owner, 1110, caption);
    }
    return 1;
}

int ValidateFileName(HINSTANCE instance, HWND owner, LPCWSTR name, LPCWSTR caption)
{
    std::u16string n = name ? name : u"";
    std::u16string trimmed = Trimmed(n);
    if (trimmed.empty())
        return Refuse(instance, owner, 1118, caption);
    if (n.find_first_of(u"\\/:*?\"<>|") != std::u16string::npos)
        return Refuse(instance, owner, 1119, caption);
    if (trimmed == u"." || trimmed == u"..")
        return Refuse(instance, owner, 604, caption);
    return 1;
}

int ValidateFileNameDefault(HINSTANCE instance, HWND owner, LPCWSTR name)
{
    WCHAR caption[256] = {};
    LoadStringW(instance, 1109, caption, 256);
    return ValidateFileName(instance, owner, name, caption);
}

BOOL PostMessageRetry(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int attempts)
{
    if (attempts <= 0)
        return attempts;
    BOOL posted = FALSE;
    while (attempts-- > 0)
    {
        posted = PostMessageW(hwnd, message, wParam, lParam);
        if (posted)
            break;
        Sleep(25);
    }
    return posted;
}

void RaiseWindow(HWND hwnd)
{
    SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(hwnd);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
