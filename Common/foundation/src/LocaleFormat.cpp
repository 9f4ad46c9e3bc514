/*
 * Formats and parses dates, numbers and sizes by the user's regional settings, and answers the
 * Win32 locale calls from the same settings. Most functions fetch their separators and pictures
 * from UserRegionalSettings at each call, build the text as a string and copy it out at the end.
 * The copying follows two conventions: display helpers cut text that is too long, while the
 * Win32-style calls and the grouped numbers write all of it or report failure. The UTF-8
 * conversions at the end work without the settings.
 */
#include "Common/foundation/LocaleFormat.h"

#include "Common/foundation/TextConvert.h"
#include "Platform/win32/CodePage.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "RegionalSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// Copies what fits, always terminated.
void PutCut(const std::u16string& text, LPWSTR out, int outSize)
{
    if (!out || outSize <= 0)
        return;
    // One place is kept for the terminator: with outSize 5, "12:30:00" becomes "12:3".
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(outSize - 1));
    std::memcpy(out, text.data(), n * sizeof(WCHAR));
    out[n] = 0;
}

std::u16string Join(const std::u16string& date, const std::u16string& time, BOOL withDate, BOOL withTime)
{
    // The date comes first with one space between; with neither part wanted the text is empty.
    if (withDate && withTime)
        return date + u' ' + time;
    return withDate ? date : (withTime ? time : std::u16string());
}

// Four lower-case hex digits, as the language identifiers are written.
std::string Hex4(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value & 0xFFFFu);
    return text;
}

int PutNumber(const std::u16string& text, LPWSTR out, int outSize)
{
    // A cut number would read as a different number, so text that does not fit leaves an empty
    // string, sets the last error and returns 0. On success the count includes the terminator:
    // "1,234" gives 6.
    if (!out || outSize <= 0 || text.size() + 1 > static_cast<std::size_t>(outSize))
    {
        if (out && outSize > 0)
            out[0] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    PutCut(text, out, outSize);
    return static_cast<int>(text.size() + 1);
}
} // namespace

int FormatExifDateTime(const SYSTEMTIME& t, LPWSTR out)
{
    // The buffer must have room for 50 characters, as no size is passed in. An ordinary date fills
    // 20 of them with its terminator, as in "2024:03:09 14:05:00".
    swprintf_s(out, 50, u"%04hd:%02hd:%02hd %02hd:%02hd:%02hd", static_cast<int>(static_cast<short>(t.wYear)),
               static_cast<int>(static_cast<short>(t.wMonth)), static_cast<int>(static_cast<short>(t.wDay)),
               static_cast<int>(static_cast<short>(t.wHour)), static_cast<int>(static_cast<short>(t.wMinute)),
               static_cast<int>(static_cast<short>(t.wSecond)));
    return 1;
}

int CompareSystemTimes(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    FILETIME fa, fb;
    if (SystemTimeToFileTime(&a, &fa) && SystemTimeToFileTime(&b, &fb))
        return CompareFileTime(&fa, &fb);
    // Reached when either time has no FILETIME form, for example with month 0. The fields are then
    // compared from year down to milliseconds; the day of the week is left out because it follows
    // from the date.
    const WORD x[] = {a.wYear, a.wMonth, a.wDay, a.wHour, a.wMinute, a.wSecond, a.wMilliseconds};
    const WORD y[] = {b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute, b.wSecond, b.wMilliseconds};
    for (int i = 0; i < 7; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

bool IsPlausibleDate(const SYSTEMTIME& d)
{
    // Month 0 and day 0 pass, and the day is not checked against the month, so 31 February passes
    // as well.
    return d.wYear >= 1701 && d.wYear <= 2399 && d.wMonth <= 12 && d.wDay <= 31;
}

void GetLocalDateTimeFormat(LPWSTR out, int outSize, BOOL date, BOOL time)
{
    const RegionalSettings& s = UserRegionalSettings();
    // Writes the pictures themselves, such as "dd.MM.yyyy", not a formatted date.
    PutCut(Join(s.shortDate, s.time, date, time), out, outSize);
}

void FormatDateTimeLocal(const SYSTEMTIME& t, LPWSTR out, int outSize, BOOL date, BOOL time)
{
    const RegionalSettings& s = UserRegionalSettings();
    SYSTEMTIME withDay = t;
    // The day of the week as the calendar has it (names in pictures).
    FILETIME ft;
    SYSTEMTIME back;
    // A trip through FILETIME computes the weekday from the date, so callers need not fill in
    // wDayOfWeek. If the date cannot be converted, the caller's value stays.
    if (SystemTimeToFileTime(&t, &ft) && FileTimeToSystemTime(&ft, &back))
        withDay.wDayOfWeek = back.wDayOfWeek;
    PutCut(Join(FormatPicture(s.shortDate, withDay, s), FormatPicture(s.time, withDay, s), date, time), out, outSize);
}

namespace
{
// A picture's text into out, as the date and time formatting calls answer.
int PutPicture(const std::u16string& picture, const SYSTEMTIME& when, LPWSTR out, int size)
{
    const RegionalSettings& s = UserRegionalSettings();
    SYSTEMTIME withDay = when;
    FILETIME ft;
    SYSTEMTIME back;
    if (SystemTimeToFileTime(&when, &ft) && FileTimeToSystemTime(&ft, &back))
        withDay.wDayOfWeek = back.wDayOfWeek;
    const std::u16string text = FormatPicture(picture, withDay, s);
    const int needed = static_cast<int>(text.size()) + 1;
    // Size 0 only asks for the room needed, terminator included, and out may then be null.
    if (size == 0)
        return needed;
    // Text that does not fit writes nothing and returns 0.
    if (!out || needed > size)
        return 0;
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return needed;
}
} // namespace

int GetDateFormatW(LCID, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int size)
{
    if (!date || size < 0)
        return 0;
    const RegionalSettings& s = UserRegionalSettings();
    // An explicit format wins over the flags, and the long date wins over year and month when both
    // flags are set. With neither flag the short date is used.
    const std::u16string picture = format ? std::u16string(format)
                                   : (flags & DATE_LONGDATE)  ? s.longDate
                                   : (flags & DATE_YEARMONTH) ? s.yearMonth
                                                              : s.shortDate;
    return PutPicture(picture, *date, out, size);
}

int GetTimeFormatW(LCID, DWORD, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int size)
{
    if (!time || size < 0)
        return 0;
    // Without a format the user's time picture is used.
    return PutPicture(format ? std::u16string(format) : UserRegionalSettings().time, *time, out, size);
}

int GetLocaleInfoW(LCID, LCTYPE type, LPWSTR out, int size)
{
    // The answer comes from the user's settings whatever LCID is passed. As with the date call,
    // size 0 returns the length needed, and an unsupported type or a buffer that is too small
    // returns 0.
    const RegionalSettings& s = UserRegionalSettings();
    // A grouping is written as Windows writes it: "3;0" for groups of three.
    auto grouping = [](int digits) { return digits > 0 ? std::u16string(1, char16_t(u'0' + digits % 10)) + u";0" : u"0"; };
    std::u16string text;
    switch (type)
    {
    case LOCALE_SDECIMAL: text = s.decimal; break;
    case LOCALE_IMEASURE: text = s.metric ? u"0" : u"1"; break;
    case LOCALE_STHOUSAND: text = s.thousands; break;
    case LOCALE_SGROUPING: text = grouping(s.grouping); break;
    case LOCALE_SNEGATIVESIGN: text = s.negativeSign; break;
    case LOCALE_SCURRENCY: text = s.currency; break;
    case LOCALE_SMONDECIMALSEP: text = s.monetaryDecimal; break;
    case LOCALE_SMONTHOUSANDSEP: text = s.monetaryThousands; break;
    case LOCALE_SMONGROUPING: text = grouping(s.monetaryGrouping); break;
    // The remainder keeps the answer to one digit, since only a single character is built.
    case LOCALE_ICURRDIGITS: text = std::u16string(1, char16_t(u'0' + s.currencyDigits % 10)); break;
    case LOCALE_ICURRENCY: text = std::u16string(1, char16_t(u'0' + s.currencyPosition % 4)); break;
    case LOCALE_SSHORTDATE: text = s.shortDate; break;
    // For "dd.MM.yyyy" this gives ".". If the picture holds nothing but field letters and quotes,
    // the text stays empty and the call still succeeds.
    case LOCALE_SDATE:
        // The first character of the short date that is not a field letter.
        for (char16_t c : s.shortDate)
            if (c != u'd' && c != u'M' && c != u'y' && c != u'\'')
            {
                text = std::u16string(1, c);
                break;
            }
        break;
    case LOCALE_STIME:
        // The first character of the time picture that is not a field letter.
        for (char16_t c : s.time)
            if (c != u'h' && c != u'H' && c != u'm' && c != u's' && c != u't' && c != u'\'')
            {
                text = std::u16string(1, c);
                break;
            }
        break;
    // A capital H in the time picture marks the 24-hour clock, so "HH:mm" gives 1 and "h:mm tt"
    // gives 0.
    case LOCALE_ITIME: text = s.time.find(u'H') != std::u16string::npos ? u"1" : u"0"; break;
    case LOCALE_S1159: text = s.am; break;
    case LOCALE_S2359: text = s.pm; break;
    case LOCALE_IDEFAULTLANGUAGE: text = win32::Utf8ToUtf16(Hex4(s.languageId)); break;
    case LOCALE_ICALENDARTYPE: text = u"1"; break;
    case LOCALE_SYEARMONTH: text = s.yearMonth; break;
    case LOCALE_IFIRSTDAYOFWEEK: text = std::u16string(1, char16_t(u'0' + s.firstWeekday % 7)); break;
    default:
        // Adding one turns the Monday-first offset into the Sunday-first index: Monday's 0 becomes
        // 1, and Sunday's 6 becomes 7, which wraps to 0.
        if (type >= LOCALE_SDAYNAME1 && type < LOCALE_SDAYNAME1 + 7)
            text = s.days[(type - LOCALE_SDAYNAME1 + 1) % 7]; // Monday first; the settings keep Sunday first
        else if (type >= LOCALE_SABBREVDAYNAME1 && type < LOCALE_SABBREVDAYNAME1 + 7)
            text = s.shortDays[(type - LOCALE_SABBREVDAYNAME1 + 1) % 7];
        else if (type >= LOCALE_SMONTHNAME1 && type < LOCALE_SMONTHNAME1 + 12)
            text = s.months[type - LOCALE_SMONTHNAME1];
        else if (type >= LOCALE_SABBREVMONTHNAME1 && type < LOCALE_SABBREVMONTHNAME1 + 12)
            text = s.shortMonths[type - LOCALE_SABBREVMONTHNAME1];
        else
            return 0;
        break;
    }
    const int needed = static_cast<int>(text.size()) + 1;
    if (size == 0)
        return needed;
    if (!out || size < needed)
        return 0;
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return needed;
}

void FormatFileTimeLocal(const FILETIME& time, LPWSTR out, int outSize, BOOL date, BOOL withTime)
{
    FILETIME local;
    SYSTEMTIME st;
    // The time is shifted to local time before it is split into fields; if either step fails, the
    // output is an empty string.
    if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &st))
    {
        PutCut(u"", out, outSize);
        return;
    }
    FormatDateTimeLocal(st, out, outSize, date, withTime);
}

int FormatInt64Grouped(LONGLONG value, LPWSTR out, int outSize)
{
    return PutNumber(GroupDigits(value, UserRegionalSettings()), out, outSize);
}

int FormatNumberGrouped(LONG value, LPWSTR out, int outSize)
{
    return PutNumber(GroupDigits(value, UserRegionalSettings()), out, outSize);
}

void FormatByteSize(HMODULE module, LONGLONG count, LPWSTR out, int outSize)
{
    // The unit strings come from the language library's string loader.
    UINT unit;
    std::u16string number;
    // Each unit takes over at 1000 of the one below, not 1024, which keeps the number short: 999
    // stays "999", 1000 becomes "1.0" and 1536000 becomes "1.5". The divisors are still powers of
    // 1024.
    if (count > 4294967295LL || count >= 1048576000LL)
    {
        number = win32::Format(u"%.1f", static_cast<double>(count) / 1073741824.0);
        unit = 3012;
    }
    else if (count < 1000)
    {
        number = win32::Format(u"%I64d", count);
        unit = 3009;
    }
    else if (count < 1024000)
    {
        number = win32::Format(u"%.1f", static_cast<double>(count) / 1024.0);
        unit = 3010;
    }
    else
    {
        number = win32::Format(u"%.1f", static_cast<double>(count) / 1048576.0);
        unit = 3011;
    }
    const std::u16string& decimal = UserRegionalSettings().decimal;
    // The number is formatted with a point, which is exchanged here for the first character of the
    // user's separator.
    if (!decimal.empty() && decimal[0] != u'.')
        for (auto& c : number)
            if (c == u'.')
                c = decimal[0];
    const CWideString name = LoadResourceString(module, unit);
    // If the module has no string for the unit, the number is written alone.
    if (name.GetLength() > 0)
    {
        number += u' ';
        number += name.GetText();
    }
    PutCut(number, out, outSize);
}

LPWSTR FormatDoubleLocale(LPWSTR out, int outSize, int digits, double value)
{
    if (!out || outSize <= 0)
        return nullptr;
    // The precision counts significant digits, not decimals: 3.14159 with 3 digits gives "3.14".
    std::u16string text = win32::Format(u"%.*g", digits, value);
    const std::size_t point = text.find(u'.');
    const std::u16string& decimal = UserRegionalSettings().decimal;
    // The whole separator is put in, so it may be longer than one character.
    if (point != std::u16string::npos)
        text.replace(point, 1, decimal);
    PutCut(text, out, outSize);
    // The result tells whether a separator was written: 3.5 returns out and 3 returns null, though
    // out is filled in both cases.
    return point == std::u16string::npos ? nullptr : out;
}

float ParseDoubleLocale(LPWSTR text)
{
    if (!text)
        return 0.0f;
    const std::u16string& decimal = UserRegionalSettings().decimal;
    if (!decimal.empty())
        if (WCHAR* at = wcschr(text, decimal[0]))
            *at = u'.';
    return static_cast<float>(wcstod(text, nullptr));
}

int GetUserDefaultCharset() { return 0; }

bool IsNonZero64(LONGLONG value) { return value != 0; }

UINT IntegerSquareRoot(UINT value)
{
    // Works out the root one binary digit at a time, without division, and rounds down. bit runs
    // through powers of four, starting from the largest that fits in 32 bits.
    UINT rest = value, root = 0, bit = 1u << 30;
    // Skips powers above the value; for 0 this brings bit to 0 and the result is 0.
    while (bit > rest)
        bit >>= 2;
    while (bit != 0)
    {
        // For 10, bit 4 leaves rest 6 and root 4; bit 1 then fits as 6 >= 5, leaving rest 1 and
        // root 3, the answer.
        if (rest >= root + bit)
        {
            rest -= root + bit;
            root = (root >> 1) + bit;
        }
        else
            root >>= 1;
        bit >>= 2;
    }
    return root;
}

int Utf8ToWideAlloc(const char* text, WCHAR** buffer, int size)
{
    if (!text || !buffer)
        return 0;
    // Size -1 asks for a new buffer of the right length; any other size describes the buffer the
    // caller already has in *buffer. Both ways return the count with the terminator, or 0 on
    // failure.
    if (size == -1)
    {
        *buffer = nullptr;
        const int needed = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
        if (needed <= 0)
            return 0;
        // The smart pointer frees the block if the second conversion fails, and *buffer then stays
        // null.
        std::unique_ptr<WCHAR[]> made(new WCHAR[static_cast<std::size_t>(needed)]);
        const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, made.get(), needed);
        if (n <= 0)
            return 0;
        *buffer = made.release(); // the caller's, freed with delete[]
        return n;
    }
    if (!*buffer || size <= 0)
        return 0;
    return MultiByteToWideChar(CP_UTF8, 0, text, -1, *buffer, size);
}

int WideToUtf8Alloc(LPCWSTR text, char** buffer, int size)
{
    if (!text || !buffer)
        return 0;
    // Follows the same contract as Utf8ToWideAlloc, with sizes and results counted in bytes: a
    // two-byte character such as é needs 3 with its terminator.
    if (size == -1)
    {
        *buffer = nullptr;
        const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        if (needed <= 0)
            return 0;
        std::unique_ptr<char[]> made(new char[static_cast<std::size_t>(needed)]);
        const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, made.get(), needed, nullptr, nullptr);
        if (n <= 0)
            return 0;
        *buffer = made.release(); // the caller's, freed with delete[]
        return n;
    }
    if (!*buffer || size <= 0)
        return 0;
    return WideCharToMultiByte(CP_UTF8, 0, text, -1, *buffer, size, nullptr, nullptr);
}

std::u16string GetUserDecimalSeparator()
{
    return UserRegionalSettings().decimal;
}

std::u16string GetUserGroupSeparator() { return UserRegionalSettings().thousands; }

void ReloadUserRegionalSettings()
{
    SetRegionalSettingsForTests(nullptr);
}
