/*
 * Reads number, currency, date and time conventions from a glibc locale into a RegionalSettings
 * record, and formats dates and whole numbers by such a record. ReadRegionalSettings turns the
 * locale's strftime formats into pictures such as dd/MM/yy, which FormatPicture fills in from a
 * SYSTEMTIME, so both sides must agree on letters and quoting. UserRegionalSettings reads the
 * user's locale on first use and keeps the record behind a mutex. The formatting functions work on
 * the record they are given and do not touch the kept one.
 */
#include "RegionalSettings.h"

#include "Platform/win32/Locale.h"
#include "Platform/win32/Utf.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <clocale>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <mutex>

namespace
{
// Held while g_settings is filled or replaced, not while a caller uses the reference it was given.
std::mutex g_mutex;
std::unique_ptr<RegionalSettings> g_settings;

std::u16string W(const char* s) { return win32::Utf8ToUtf16(s ? s : ""); }

// The name of the locale whose dates the user reads: the one given, or
// the one the environment names for times.
std::string TimeLocaleName(const char* given)
{
    if (given && *given)
        return given;
    // The order is that of POSIX: LC_ALL overrides LC_TIME, which overrides LANG. A variable set
    // to an empty text counts as unset.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return "C";
}

// glibc numbers the first weekday from the day its week list starts on
// (a date such as 19971130, a Sunday); the regional settings from Monday.
int FirstWeekdayOf(locale_t loc)
{
    // The date is a word in the pointer's place: its low 32 bits.
    const auto start = static_cast<long>(
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(::nl_langinfo_l(_NL_TIME_WEEK_1STDAY, loc))));
    const char* first = ::nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, loc);
    // Without usable data the answer is 6, which is Sunday when Monday is 0.
    if (start <= 0 || !first || first[0] < 1 || first[0] > 7)
        return 6;
    // Zeller's congruence: the weekday of the list's start, 0 Sunday.
    int y = int(start / 10000), m = int(start / 100 % 100);
    const int d = int(start % 100);
    // The congruence counts January and February as months 13 and 14 of the year before.
    if (m < 3)
        m += 12, --y;
    // Here 0 is Saturday. For 19971130 the sum is 30 + 31 + 97 + 24 + 4 + 95 = 281, and 281 % 7 =
    // 1, a Sunday; the next line shifts that to 0.
    const int saturdayBased = (d + 13 * (m + 1) / 5 + y % 100 + y % 100 / 4 + y / 100 / 4 + 5 * (y / 100)) % 7;
    const int sundayBased = (saturdayBased + 6) % 7;
    // first[0] counts from 1: with a list that starts on Sunday, 2 gives 0 + 2 - 1 = 1, Monday,
    // which the return turns into 0.
    const int firstSundayBased = (sundayBased + first[0] - 1) % 7;
    return (firstSundayBased + 6) % 7;
}

// A run of one letter in a picture, for the letters that mean something.
bool IsPictureLetter(char16_t c)
{
    switch (c)
    {
    case u'd':
    case u'M':
    case u'y':
    case u'g':
    case u'h':
    case u'H':
    case u'm':
    case u's':
    case u't':
        return true;
    default:
        return false;
    }
}

// The sign is added after the padding and is not counted in `width`: -5 at width 2 gives -05.
std::u16string Pad(int value, int width)
{
    std::u16string s = win32::Utf8ToUtf16(std::to_string(value < 0 ? -value : value));
    while (static_cast<int>(s.size()) < width)
        s.insert(s.begin(), u'0');
    return value < 0 ? u"-" + s : s;
}
} // namespace

// Goes through the format one conversion at a time and gathers plain text in `literal` until a
// field has to be written. "%d de %B" gives dd' de 'MMMM. The other two formats are what %x and %X
// expand to.
std::u16string PictureFromStrftime(const std::string& format, const std::string& dateFormat,
                                   const std::string& timeFormat)
{
    std::u16string out;
    std::u16string literal;
    auto flush = [&] {
        if (literal.empty())
            return;
        // ASCII letters need quotes because FormatPicture reads some of them as fields. Other
        // text, such as a slash or a letter outside ASCII, can stand as it is.
        bool needsQuotes = false;
        for (char16_t c : literal)
            needsQuotes = needsQuotes || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'\'';
        if (needsQuotes)
        {
            out += u'\'';
            for (char16_t c : literal)
            {
                if (c == u'\'')
                    out += u"''";
                else
                    out += c;
            }
            out += u'\'';
        }
        else
            out += literal;
        literal.clear();
    };
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%' || i + 1 >= format.size())
        {
            // Copy one UTF-8 character as literal text.
            std::size_t n = 1;
            // The lead byte gives the length, so the conversion gets a whole character and not a
            // piece of one. A lone % at the end of the format also comes here and is kept as text.
            const unsigned char c = static_cast<unsigned char>(format[i]);
            if (c >= 0xF0)
                n = 4;
            else if (c >= 0xE0)
                n = 3;
            else if (c >= 0xC0)
                n = 2;
            literal += win32::Utf8ToUtf16(format.substr(i, n));
            i += n - 1;
            continue;
        }
        char spec = format[++i];
        // The GNU flags: '-' drops the padding (%-d is d); the others (%_m,
        // %0e, %Ey, %Od ...) change nothing a picture can show.
        bool noPadding = false;
        while ((spec == '-' || spec == '_' || spec == '0' || spec == '^' || spec == '#' || spec == 'E' ||
                spec == 'O') &&
               i + 1 < format.size())
        {
            noPadding = noPadding || spec == '-';
            spec = format[++i];
        }

        const char16_t* piece = nullptr;
        switch (spec)
        {
        case 'd': piece = noPadding ? u"d" : u"dd"; break;
        // strftime pads %e, %k and %l with a blank; pictures have no such padding, so these become
        // one-letter fields.
        case 'e': piece = u"d"; break;
        case 'm': piece = noPadding ? u"M" : u"MM"; break;
        case 'y': piece = u"yy"; break;
        case 'Y':
        case 'G': piece = u"yyyy"; break;
        case 'b':
        case 'h': piece = u"MMM"; break;
        case 'B': piece = u"MMMM"; break;
        case 'a': piece = u"ddd"; break;
        case 'A': piece = u"dddd"; break;
        case 'H': piece = noPadding ? u"H" : u"HH"; break;
        case 'k': piece = u"H"; break;
        case 'I': piece = noPadding ? u"h" : u"hh"; break;
        case 'l': piece = u"h"; break;
        case 'M': piece = noPadding ? u"m" : u"mm"; break;
        case 'S': piece = noPadding ? u"s" : u"ss"; break;
        case 'p':
        case 'P': piece = u"tt"; break;
        case 'T': piece = u"HH:mm:ss"; break;
        case 'R': piece = u"HH:mm"; break;
        case 'D': piece = u"MM/dd/yy"; break;
        case 'F': piece = u"yyyy-MM-dd"; break;
        case 'r': piece = u"hh:mm:ss tt"; break;
        // Goes into `literal` and not `piece`, so that it joins the text around it and is quoted
        // along with it where needed.
        case 'n':
        case 't': literal += u' '; break;
        case '%': literal += u'%'; break;
        case 'x':
            // A date format that contains %x would refer to itself, so it is not expanded.
            // Otherwise the flush puts the text gathered so far ahead of the expansion.
            if (!dateFormat.empty() && dateFormat.find("%x") == std::string::npos)
            {
                flush();
                out += PictureFromStrftime(dateFormat);
            }
            break;
        case 'X':
            if (!timeFormat.empty() && timeFormat.find("%X") == std::string::npos)
            {
                flush();
                out += PictureFromStrftime(timeFormat);
            }
            break;
        default: break; // a field the pictures cannot show
        }
        if (piece)
        {
            flush();
            out += piece;
        }
    }
    flush();
    return out;
}

// Takes the long date out of a combined date and time format: "%a %d %b %Y %r %Z" is cut to "%A %d
// %B %Y", which gives dddd dd MMMM yyyy.
std::u16string LongDateFromStrftime(const std::string& dateTimeFormat)
{
    // Keep the date conversions and the text between them; drop the time and
    // zone conversions with the blanks before them.
    std::string kept;
    // After a dropped time conversion its separators go too ("%H:%M:%S").
    bool afterDropped = false;
    for (std::size_t i = 0; i < dateTimeFormat.size(); ++i)
    {
        if (dateTimeFormat[i] != '%' || i + 1 >= dateTimeFormat.size())
        {
            if (afterDropped && (dateTimeFormat[i] == ':' || dateTimeFormat[i] == '.'))
                continue;
            afterDropped = false;
            kept += dateTimeFormat[i];
            continue;
        }
        std::size_t j = i + 1;
        while (j < dateTimeFormat.size() && std::strchr("-_0^#EO", dateTimeFormat[j]))
            ++j;
        if (j >= dateTimeFormat.size())
            break;
        const char spec = dateTimeFormat[j];
        if (std::strchr("aAbBhdeFmyYGDxCgjuw", spec))
        {
            // A long date spells names out, so the short weekday and month conversions become the
            // full ones.
            const char full = spec == 'a' ? 'A' : (spec == 'b' || spec == 'h') ? 'B' : spec;
            kept += '%';
            kept += full;
            afterDropped = false;
        }
        else
        {
            while (!kept.empty() && kept.back() == ' ')
                kept.pop_back();
            afterDropped = true;
        }
        i = j;
    }
    // A comma ahead of the dropped time is still there: "%d %B %Y, %H:%M" leaves "%d %B %Y," at
    // this point.
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == ','))
        kept.pop_back();
    return PictureFromStrftime(kept);
}

// Returns false and leaves `s` untouched when the locale cannot be opened. A null or empty name
// selects the locale of the environment.
bool ReadRegionalSettings(const char* localeName, RegionalSettings& s)
{
    // A separate locale object leaves the process-wide locale alone. The strings nl_langinfo_l
    // returns belong to it, so they are copied or read out before freelocale.
    locale_t loc = ::newlocale(LC_ALL_MASK, localeName ? localeName : "", static_cast<locale_t>(nullptr));
    if (!loc)
        return false;
    s = RegionalSettings();
    s.decimal = W(::nl_langinfo_l(RADIXCHAR, loc));
    if (s.decimal.empty())
        s.decimal = u".";
    s.thousands = W(::nl_langinfo_l(THOUSEP, loc));
    const char* grouping = ::nl_langinfo_l(GROUPING, loc);
    // GROUPING is a list of sizes held as raw bytes, with CHAR_MAX for no further grouping. Just
    // the first size is kept, so a locale that groups by 3 and then by 2 is grouped by 3
    // throughout.
    s.grouping = grouping && grouping[0] > 0 && grouping[0] != CHAR_MAX ? grouping[0] : 0;
    if (s.thousands.empty())
        s.grouping = 0;
    s.negativeOrder = 1;
    s.leadingZero = 1;
    if (const std::u16string sign = W(::nl_langinfo_l(NEGATIVE_SIGN, loc)); !sign.empty())
        s.negativeSign = sign;
    // The C locale has no money: the defaults stay.
    if (const std::u16string symbol = W(::nl_langinfo_l(CURRENCY_SYMBOL, loc)); !symbol.empty())
    {
        s.currency = symbol;
        const bool before = ::nl_langinfo_l(P_CS_PRECEDES, loc)[0] == 1;
        const bool spaced = ::nl_langinfo_l(P_SEP_BY_SPACE, loc)[0] == 1;
        // 0 and 1 put the symbol before and after the amount with no space; 2 and 3 do the same
        // with a space. So $1 is 0 and 1 € is 3.
        s.currencyPosition = before ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
        const char digits = ::nl_langinfo_l(FRAC_DIGITS, loc)[0];
        // CHAR_MAX means that the locale names no number of digits; 2 is used then.
        s.currencyDigits = digits >= 0 && digits != CHAR_MAX ? digits : 2;
        s.monetaryDecimal = W(::nl_langinfo_l(MON_DECIMAL_POINT, loc));
        s.monetaryThousands = W(::nl_langinfo_l(MON_THOUSANDS_SEP, loc));
        const char* money = ::nl_langinfo_l(MON_GROUPING, loc);
        s.monetaryGrouping = money && money[0] > 0 && money[0] != CHAR_MAX ? money[0] : 0;
    }
    const std::string dateFormat = ::nl_langinfo_l(D_FMT, loc);
    const std::string timeFormat = ::nl_langinfo_l(T_FMT, loc);
    s.shortDate = PictureFromStrftime(dateFormat);
    s.longDate = LongDateFromStrftime(::nl_langinfo_l(D_T_FMT, loc));
    if (s.longDate.empty())
        s.longDate = s.shortDate;
    s.time = PictureFromStrftime(timeFormat, dateFormat, "");
    // A format without any conversion or text that a picture can show comes back empty.
    if (s.time.empty())
        s.time = u"HH:mm:ss";
    s.am = W(::nl_langinfo_l(AM_STR, loc));
    s.pm = W(::nl_langinfo_l(PM_STR, loc));
    for (int i = 0; i < 12; ++i)
    {
        s.months[i] = W(::nl_langinfo_l(static_cast<nl_item>(MON_1 + i), loc));
        s.shortMonths[i] = W(::nl_langinfo_l(static_cast<nl_item>(ABMON_1 + i), loc));
    }
    for (int i = 0; i < 7; ++i)
    {
        // DAY_1 is Sunday, so index 0 is Sunday, as in wDayOfWeek of SYSTEMTIME. firstWeekday
        // counts from Monday instead and cannot index these arrays directly.
        s.days[i] = W(::nl_langinfo_l(static_cast<nl_item>(DAY_1 + i), loc));
        s.shortDays[i] = W(::nl_langinfo_l(static_cast<nl_item>(ABDAY_1 + i), loc));
    }
    s.firstWeekday = FirstWeekdayOf(loc);
    const LANGID language = win32::LangIdFromLocaleName(TimeLocaleName(localeName).c_str());
    s.languageId = language ? language : LANGID(0x0409);
    // glibc answers 1 for metric and 2 for US measures.
    s.metric = ::nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc)[0] == 1;
    ::freelocale(loc);
    return true;
}

// The environment is read when no record is kept yet; later changes to it are not seen while the
// record stays.
const RegionalSettings& UserRegionalSettings()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_settings)
    {
        auto s = std::make_unique<RegionalSettings>();
        // A locale named in the environment but not installed falls back to C.
        if (!ReadRegionalSettings("", *s))
            ReadRegionalSettings("C", *s);
        g_settings = std::move(s);
    }
    return *g_settings;
}

// Keeps a copy of the given record, or with null drops the kept one so that the next
// UserRegionalSettings reads the locale again. References handed out earlier refer to the old
// record, which is destroyed here, so they must not be used afterwards.
void SetRegionalSettingsForTests(const RegionalSettings* settings)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_settings = settings ? std::make_unique<RegionalSettings>(*settings) : nullptr;
}

std::u16string FormatPicture(const std::u16string& picture, const SYSTEMTIME& t, const RegionalSettings& s)
{
    std::u16string out;
    for (std::size_t i = 0; i < picture.size();)
    {
        const char16_t c = picture[i];
        // Tested ahead of the opening quote below, which would take the pair for empty quoted
        // text.
        if (c == u'\'' && i + 1 < picture.size() && picture[i + 1] == u'\'')
        {
            out += u'\'';
            i += 2;
            continue;
        }
        if (c == u'\'')
        {
            // Quoted text; '' inside quotes is one quote.
            ++i;
            // A quote that is never closed runs to the end of the picture.
            while (i < picture.size())
            {
                if (picture[i] == u'\'')
                {
                    if (i + 1 < picture.size() && picture[i + 1] == u'\'')
                    {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += picture[i++];
            }
            continue;
        }
        if (!IsPictureLetter(c))
        {
            out += c;
            ++i;
            continue;
        }
        // The length of the run picks the form: on the 5th, d gives 5, dd gives 05, ddd the short
        // weekday name, and four or more the full one.
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        i += run;
        const int n = static_cast<int>(run);
        // Hours 0 and 12 both read 12 on a 12-hour clock, and 13 reads 1.
        const int hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
        switch (c)
        {
        case u'd':
            if (n <= 2)
                out += Pad(t.wDay, n);
            else if (t.wDayOfWeek < 7)
                out += n == 3 ? s.shortDays[t.wDayOfWeek] : s.days[t.wDayOfWeek];
            break;
        case u'M':
            // A month outside 1 to 12 has no name and adds nothing, which keeps the index within
            // the arrays.
            if (n <= 2)
                out += Pad(t.wMonth, n);
            else if (t.wMonth >= 1 && t.wMonth <= 12)
                out += n == 3 ? s.shortMonths[t.wMonth - 1] : s.months[t.wMonth - 1];
            break;
        case u'y':
            // For 2005, y gives 5, yy gives 05, and three or more give 2005.
            if (n == 1)
                out += Pad(t.wYear % 100, 1);
            else if (n == 2)
                out += Pad(t.wYear % 100, 2);
            else
                out += Pad(t.wYear, 4);
            break;
        case u'h': out += Pad(hour12, n >= 2 ? 2 : 1); break;
        case u'H': out += Pad(t.wHour, n >= 2 ? 2 : 1); break;
        case u'm': out += Pad(t.wMinute, n >= 2 ? 2 : 1); break;
        case u's': out += Pad(t.wSecond, n >= 2 ? 2 : 1); break;
        case u't':
        {
            const std::u16string& mark = t.wHour < 12 ? s.am : s.pm;
            out += n == 1 ? mark.substr(0, 1) : mark;
            break;
        }
        default: break; // 'g': no eras here
        }
    }
    return out;
}

std::u16string GroupDigits(LONGLONG value, const RegionalSettings& s)
{
    const bool negative = value < 0;
    // Negated as an unsigned number, because the lowest LONGLONG has no positive counterpart and
    // negating it as signed would overflow.
    const unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const std::u16string digits = win32::Utf8ToUtf16(std::to_string(magnitude));
    std::u16string grouped;
    const std::size_t g = s.grouping > 0 ? static_cast<std::size_t>(s.grouping) : 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
    {
        // Tests the number of digits still to come, so that groups line up from the right: 1234567
        // by 3 gets a separator where 6 and then 3 digits remain, giving 1,234,567 with a comma.
        if (g && i > 0 && (digits.size() - i) % g == 0)
            grouped += s.thousands;
        grouped += digits[i];
    }
    if (!negative)
        return grouped;
    // The order 1, which ReadRegionalSettings sets, takes the default branch, as does a value not
    // listed here.
    switch (s.negativeOrder)
    {
    case 0: return u"(" + grouped + u")";
    case 2: return u"- " + grouped;
    case 3: return grouped + u"-";
    case 4: return grouped + u" -";
    default: return u"-" + grouped;
    }
}
