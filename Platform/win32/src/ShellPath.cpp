// Path character classes (ShellPath.h).
#include "Platform/win32/ShellPath.h"

// Sorts a single character into its class; ordinary ones such as u'a' fall to the default and get
// both name flags, while control characters below 0x20 come out as GCT_INVALID.
UINT PathGetCharTypeW(WCHAR ch)
{
    switch (ch)
    {
    case u'\\':
    case u'/':
    case u':':
        return GCT_SEPARATOR;
    case u'*':
    case u'?':
        return GCT_WILD;
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return GCT_INVALID;
    // Valid in long names only.
    case u' ':
    case u'+':
    case u',':
    case u';':
    case u'=':
    case u'[':
    case u']':
        return GCT_LFNCHAR;
    default:
        return ch < 0x20 ? GCT_INVALID : GCT_LFNCHAR | GCT_SHORTCHAR;
    }
}
