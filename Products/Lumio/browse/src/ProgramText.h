// The program's texts by number, from the language library the program
// installed; empty when the library lacks the number.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

namespace browse_text
{
inline CString LoadText(UINT id)
{
    WCHAR buffer[256] = {};
    return LoadStringW(AfxGetResourceHandle(), id, buffer, 256) > 0 ? CString(buffer) : CString();
}
} // namespace browse_text
