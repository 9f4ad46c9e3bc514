// A text of the dialog's resource module.
#pragma once

#include "Platform/windows/Resource.h"

#include <algorithm>
#include <string>

inline std::u16string LoadPrintText(HINSTANCE module, UINT id)
{
    WCHAR buffer[256] = {};
    const int length = ::LoadStringW(module, id, buffer, 256);
    return std::u16string(buffer, std::size_t(std::max(length, 0)));
}
