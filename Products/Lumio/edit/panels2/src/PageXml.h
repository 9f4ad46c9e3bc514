// What the pages of this folder share: the text of a command document, a
// built-in preset added under a text's name, a typed number, a stored number, the slider
// style of the pages and the encoder format their estimates fall back on.
#pragma once

#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/panels/Preset.h"

#include "Common/imaging/develop/ParameterDocument.h"

#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace panels2
{
inline constexpr int kSliderStyle = 33;
inline constexpr uint32_t kEncoderFormatJpeg = 0x47504A;

// "%d" of a value.
inline std::u16string IntText(int value) { return win32::Utf8ToUtf16(std::to_string(value)); }

// The number a typed text starts with (0 for none).
inline double NumberOf(const std::u16string& text)
{
    return std::strtod(win32::Utf16ToUtf8(text).c_str(), nullptr);
}

// A REG_DWORD value of an open key (null: none); `fallback` when it is
// missing or of another type.
inline DWORD ReadDword(HKEY key, const WCHAR* name, DWORD fallback)
{
    DWORD value = 0, type = 0, size = sizeof(value);
    if (!key || RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return fallback;
    return value;
}

inline std::u16string XmlOf(CEITCCXMLParser& doc)
{
    CWideString text;
    doc.GetXML(text, nullptr);
    return text.GetText() ? text.GetText() : u"";
}

inline void AddBuiltInPreset(IDefaultConfigListSet* list, UINT nameText, const std::u16string& xml)
{
    const std::u16string name = panelcolors::LoadPanelText(nameText);
    list->AddDefault(name.c_str(), unsigned((xml.size() + 1) * sizeof(WCHAR)), xml.c_str());
}
} // namespace panels2
