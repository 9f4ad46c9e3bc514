// What the two dialogs share: the program's texts by number and showing a
// control of a dialog.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

namespace rawexport::detail
{
inline CString Text(UINT id)
{
    WCHAR buffer[512] = {};
    return LoadStringW(AfxGetResourceHandle(), id, buffer, 512) > 0 ? CString(buffer) : CString();
}

inline void Show(HWND dialog, int id, bool show) { ::ShowWindow(::GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE); }
} // namespace rawexport::detail
