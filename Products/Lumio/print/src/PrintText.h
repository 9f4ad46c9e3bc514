// Texts of the print code: a text of the dialog's resource module, and a
// CString's characters.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <string>

// The last part of the captions of printing's messages ("Print").
inline constexpr UINT kPrintCaptionText = 13354;
// The progress window's verbs for the picture being decoded and drawn.
inline constexpr UINT kReadingText = 13334;
inline constexpr UINT kPrintingText = 13331;

inline std::u16string LoadPrintText(HINSTANCE module, UINT id)
{
    WCHAR buffer[256] = {};
    const int length = ::LoadStringW(module, id, buffer, 256);
    return std::u16string(buffer, std::size_t(std::max(length, 0)));
}

inline std::u16string TextOf(const CString& text)
{
    return std::u16string(text.GetString(), std::size_t(text.GetLength()));
}
