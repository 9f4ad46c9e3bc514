// Whether an encoder plug-in writes the format of a file's extension (kept
// apart: the plug-in manager's headers and the thread store's do not mix).
#pragma once

#include <string>

bool HasEncoderForPath(const std::u16string& path);
