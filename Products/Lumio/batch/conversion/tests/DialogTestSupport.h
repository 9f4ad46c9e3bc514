// What the settings dialogs' tests read of a dialog: a control's text, a
// drop-down list's chosen entry, a text of the program.
#pragma once

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

#include <string>

namespace conversiontest
{
inline std::string ControlText(HWND dialog, int id)
{
    WCHAR buffer[512] = {};
    ::GetDlgItemTextW(dialog, id, buffer, 512);
    return win32::Utf16ToUtf8(buffer);
}
inline std::string Selection(HWND dialog, int id)
{
    const LRESULT at = ::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    WCHAR text[512] = {};
    ::SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, WPARAM(at), reinterpret_cast<LPARAM>(text));
    return win32::Utf16ToUtf8(text);
}
inline std::string Text(UINT id)
{
    WCHAR buffer[512] = {};
    LoadStringW(AfxGetResourceHandle(), id, buffer, 512);
    return win32::Utf16ToUtf8(buffer);
}
} // namespace conversiontest
