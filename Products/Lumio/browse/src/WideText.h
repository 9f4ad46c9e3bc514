// A wide text as a string, empty for none (inside the browser folder only).
#pragma once

#include "Common/foundation/CWideString.h"

#include <string>

// In a namespace of its own: other libraries keep helpers of this name.
namespace browsetext
{
inline std::u16string Text(const CWideString& s) { return s.GetText() ? std::u16string(s.GetText()) : std::u16string(); }
} // namespace browsetext

using namespace browsetext;
