// The texts of the edit-mode windows, by number, from the language library.
#pragma once

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

#include <string>

inline std::u16string PaneText(UINT id)
{
    WCHAR buffer[512] = {};
    const int n = LoadStringW(AfxGetResourceHandle(), id, buffer, 512);
    return std::u16string(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

#include "Common/ui/PanelColorSet.h"

// Colour N of the edit-mode colour set.
inline COLORREF EditColour(int n) { return GetEditColors().Color(n); }
