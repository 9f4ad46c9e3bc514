// Develop mode's texts by number, from the language library.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Resource.h"

inline CString DevelopText(UINT id)
{
    WCHAR buffer[512] = {};
    const int n = LoadStringW(AfxGetResourceHandle(), id, buffer, 512);
    return CString(buffer, n > 0 ? n : 0);
}

// Text `id` with its one "%s" replaced by `name`.
inline CString FormatDevelopText(UINT id, const CString& name)
{
    CString text;
    text.Format(DevelopText(id).GetString(), name.GetString());
    return text;
}

// Every "&" doubled, so that a menu shows it instead of taking a mnemonic.
inline CString DoubleAmpersands(const CString& name)
{
    CString shown = name;
    shown.Replace(u"&", u"&&");
    return shown;
}
