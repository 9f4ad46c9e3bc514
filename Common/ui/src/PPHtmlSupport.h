// Helpers shared by the HTML renderer's sources: character tests, numbers
// and the named colours.
#pragma once

#include "Common/ui/PPHtmlDrawer.h"
#include "Common/foundation/LocaleFormat.h"
#include "OpenLink.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"
#include <algorithm>
#include <cstdlib>
#include <cwctype>

namespace pphtml
{
// Character sets that choose the body face of the default style sheet.
inline constexpr int kShiftJisCharset = 128;
inline constexpr int kGb2312Charset = 134;
inline constexpr int kChineseBig5Charset = 136;
// What a successful open returns (any value above 32 means started).
inline constexpr INT_PTR kShellOpened = 42;
// One less than the 32 characters of a LOGFONTW face name, which leaves room for the terminating
// null.
inline constexpr int kMaxFaceLength = 31;
inline constexpr int kRuleMargin = 8; // a rule's line is its thickness plus this high

// The values read red first, whereas a COLORREF keeps red in its low byte, so an entry needs its
// bytes swapped before GDI gets it: red is 0xFF0000 here, but RGB(255, 0, 0) is 0x0000FF.
const struct
{
    const char16_t* name;
    DWORD rgb; // 0xRRGGBB
} kCssColours[] = {
#include "PPHtmlColours.inc"
};

// Indexes are kept instead of colour values, so that GetSysColor can give the colour in force at
// the time of the lookup. Names may share an index, as buttonface and threedface do, and all are
// lower case, so an exact comparison needs a lowered key.
const struct
{
    const char16_t* name;
    int index;
} kSystemColours[] = {
    {u"activeborder", COLOR_ACTIVEBORDER},
    {u"activecaption", COLOR_ACTIVECAPTION},
    {u"appworkspace", COLOR_APPWORKSPACE},
    {u"background", COLOR_BACKGROUND},
    {u"buttonface", COLOR_BTNFACE},
    {u"buttonhighlight", COLOR_BTNHIGHLIGHT},
    {u"buttonshadow", COLOR_BTNSHADOW},
    {u"buttontext", COLOR_BTNTEXT},
    {u"captiontext", COLOR_CAPTIONTEXT},
    {u"graytext", COLOR_GRAYTEXT},
    {u"highlight", COLOR_HIGHLIGHT},
    {u"highlighttext", COLOR_HIGHLIGHTTEXT},
    {u"inactiveborder", COLOR_INACTIVEBORDER},
    {u"inactivecaption", COLOR_INACTIVECAPTION},
    {u"inactivecaptiontext", COLOR_INACTIVECAPTIONTEXT},
    {u"infobackground", COLOR_INFOBK},
    {u"infotext", COLOR_INFOTEXT},
    {u"menu", COLOR_MENU},
    {u"menutext", COLOR_MENUTEXT},
    {u"scrollbar", COLOR_SCROLLBAR},
    {u"threeddarkshadow", COLOR_3DDKSHADOW},
    {u"threedface", COLOR_BTNFACE},
    {u"threedhighlight", COLOR_BTNHIGHLIGHT},
    {u"threedlightshadow", COLOR_3DLIGHT},
    {u"threedshadow", COLOR_BTNSHADOW},
    {u"window", COLOR_WINDOW},
    {u"windowframe", COLOR_WINDOWFRAME},
    {u"windowtext", COLOR_WINDOWTEXT},
};

// The range test comes first because isalnum is defined only for unsigned char values and EOF.
inline bool IsAlnumOrDot(char16_t c) { return (c < 0x80 && std::isalnum(static_cast<int>(c))) || c == u'.'; }
inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Changes ASCII letters only, so the result does not depend on the locale and accented letters
// pass through as they are.
inline std::u16string Lower(std::u16string s)
{
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

inline std::u16string Upper(std::u16string s)
{
    for (auto& c : s)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return s;
}

// Removes U+0020 only, so a tab or line break ends the trimming. Text made of spaces alone becomes
// empty.
inline void TrimLeftSpaces(std::u16string& s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    s.erase(0, i);
}

inline void TrimRightSpaces(std::u16string& s)
{
    while (!s.empty() && s.back() == u' ')
        s.pop_back();
}

inline int CountSpaces(const std::u16string& s) { return static_cast<int>(std::count(s.begin(), s.end(), u' ')); }

// The leading (optionally signed) decimal integer of a text; 0 without one.
inline int LeadingInt(const std::u16string& s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    // The sum is kept in 64 bits and capped after each digit, so a long run of digits ends at
    // 2147483647 instead of overflowing. The sign is applied last, so the lowest result is
    // -2147483647. "-12px" gives -12.
    long long n = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i)
        n = std::min<long long>(n * 10 + (s[i] - u'0'), 0x7FFFFFFF);
    return static_cast<int>(negative ? -n : n);
}

// A weight keyword or number; a word that is not listed gives 0.
inline int WeightOf(const std::u16string& v)
{
    if (v.empty() || v == u"normal")
        return FW_NORMAL;
    if (v == u"bold")
        return FW_BOLD;
    if (v == u"bolder")
        return FW_HEAVY;
    if (v == u"lighter")
        return FW_THIN;
    // Numbers are not limited to the usual 100 to 900; "650" gives 650.
    return LeadingInt(v);
}

// An unsigned number: decimal, hexadecimal after "0x", octal after a leading 0.
inline unsigned long long ReadUnsigned(const std::u16string& s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    int base = 10;
    if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X'))
    {
        base = 16;
        i += 2;
    }
    else if (i < s.size() && s[i] == u'0')
        base = 8;
    // Reading stops at the first character that is no digit of the base: "0x1F" gives 31, "010"
    // gives 8, and "08" gives 0 because 8 is not octal. A value too large for the type wraps
    // around.
    unsigned long long n = 0;
    for (; i < s.size(); ++i)
    {
        int d;
        const char16_t c = s[i];
        if (IsDigit(c))
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            break;
        if (d >= base)
            break;
        n = n * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    return n;
}

// A screen-compatible DC for measuring when no pass runs.
class ScratchDc
{
public:
    // A DC passed in is borrowed and must outlive this object; only one created here is deleted in
    // the destructor.
    explicit ScratchDc(HDC given) : m_dc(given ? given : CreateCompatibleDC(nullptr)), m_own(!given) {}
    ~ScratchDc()
    {
        if (m_own)
            DeleteDC(m_dc);
    }
    // A copy would delete the same DC a second time.
    ScratchDc(const ScratchDc&) = delete;
    ScratchDc& operator=(const ScratchDc&) = delete;
    operator HDC() const { return m_dc; }

private:
    HDC m_dc;
    bool m_own;
};
} // namespace pphtml
