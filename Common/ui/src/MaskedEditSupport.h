// Helpers shared by the masked edit's behaviours (one file each).
#pragma once

#include "Common/foundation/LocaleFormat.h"
#include "Platform/mfc/DateTime.h"
#include "Platform/mfc/String.h"

#include <charconv>
#include <string>

namespace maskededit
{
inline constexpr UINT kTextColorSet = 0x1; // internal flag: the stored text colour is valid
inline constexpr int kBrightenDisabled = 100;
inline constexpr WCHAR kBackspace = 0x08;
inline constexpr int kLongestMessage = 512;

inline bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
inline bool IsPrintable(WCHAR c) { return c >= u' ' && c != 0x7F; }
inline int IsDecimalDigit(WCHAR c) { return IsDigit(c) ? 1 : 0; }

// The first character of a regional setting, or the fallback.
inline WCHAR LocaleCharacter(LCTYPE type, WCHAR fallback)
{
    WCHAR text[16] = {};
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 16) > 1 ? text[0] : fallback;
}

inline CString LocaleText(LCTYPE type)
{
    WCHAR text[32] = {};
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 32) > 0 ? CString(text) : CString();
}

// A number of the standard form ('.' and '-'); 0 when there is none.
inline double ParseStandard(const std::u16string& text)
{
    std::string ascii;
    for (char16_t c : text)
        ascii += c < 0x80 ? static_cast<char>(c) : '?';
    double value = 0;
    const char* first = ascii.c_str();
    if (*first == '+')
        ++first;
    std::from_chars(first, ascii.c_str() + ascii.size(), value);
    return value;
}

inline constexpr int kYearStart = 6;
inline constexpr int kFirstSeparator = 2;
inline constexpr int kSecondSeparator = 5;
inline constexpr int kYearDigits = 4;
inline constexpr int kFebruary = 2;

inline int TwoDigitValue(const std::u16string& text, std::size_t at)
{
    int value = 0;
    for (std::size_t i = at; i < at + 2 && i < text.size() && IsDigit(text[i]); ++i)
        value = value * 10 + (text[i] - u'0');
    return value;
}

// A date of the year, month and day as a number that orders as dates do.
inline long DateKey(int year, int month, int day) { return (static_cast<long>(year) * 100 + month) * 100 + day; }
inline long DateKey(const COleDateTime& d) { return DateKey(d.GetYear(), d.GetMonth(), d.GetDay()); }

inline constexpr int kSecondsPerHour = 3600;
inline constexpr int kSecondsPerMinute = 60;
inline constexpr int kLastHour = 23;
inline constexpr int kLastMinute = 59;
inline constexpr int kNoon = 12;
// The designators are read with room for two characters each.
inline constexpr int kDesignatorRoom = 3;

inline WCHAR UpperAscii(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

inline CString OneCharacter(WCHAR c) { return CString(std::u16string(1, c).c_str()); }
} // namespace maskededit
