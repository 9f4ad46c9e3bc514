// A string resource of the user-interface module as a CString (empty for id 0
// or a missing text).
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

namespace uitext
{
inline CString ResourceText(UINT id)
{
    constexpr int kLongest = 1024;
    WCHAR text[kLongest] = {};
    if (id)
        LoadStringW(AfxGetResourceHandle(), id, text, kLongest);
    return CString(text);
}
} // namespace uitext
