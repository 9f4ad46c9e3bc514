// The shell's classification of path characters (PathGetCharTypeW), as
// the light-weight shell API gives it: what a character may be in a long
// file name, in a short (8.3) one, a wildcard or a separator. The
// forbidden characters are Windows' on purpose ("\ / : * ? " < > |" and the
// controls below 32), so names made with it stay valid on every disk.
//
//     if (!(PathGetCharTypeW(c) & GCT_LFNCHAR))
//         c = u'-';
//
// No state; any thread.
#pragma once

#include "Platform/win32/Types.h"

constexpr UINT GCT_INVALID = 0x0000;   // in no name
constexpr UINT GCT_LFNCHAR = 0x0001;   // in a long file name
constexpr UINT GCT_SHORTCHAR = 0x0002; // in a short file name
constexpr UINT GCT_WILD = 0x0004;      // "*" and "?"
constexpr UINT GCT_SEPARATOR = 0x0008; // "\", "/" and ":"

UINT PathGetCharTypeW(WCHAR ch);
