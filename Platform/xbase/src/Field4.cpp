// Column reads and assignments on the record buffer, and date arithmetic.
#include "Internal.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace xbase;

namespace
{

// Turns the fixed-width bytes of the current record into numbers, text, truth values and dates,
// and writes such values back. Reads and assignments switch on the column's type letter and share
// one buffer, field->data->record, which they reach through Bytes. An assignment through any of
// the f4assign functions ends by marking the record as changed, directly or in the function it
// hands over to. Memo contents live apart, in field->memo: they are loaded at the first request,
// and an assignment leaves them there flagged as changed. Dates travel as Julian day numbers with
// milliseconds of the day, and the date4 functions convert these to and from calendar text.
constexpr long kMillisecondsPerDay = 86400000L;

// Points straight into the record buffer, so writes through it change the row at once. The field
// must not be null; callers test that first.
unsigned char* Bytes(FIELD4* field)
{
    return reinterpret_cast<unsigned char*>(field->data->record.data() + field->offset);
}
const unsigned char* Bytes(const FIELD4* field)
{
    return reinterpret_cast<const unsigned char*>(field->data->record.data() + field->offset);
}

// PutText and PutVaryingText leave this call to their callers, so a new assignment path has to
// make it itself.
void Touch(FIELD4* field) { field->data->changed = true; }

// A column can start at any offset, so the eight bytes are copied out rather than read through a
// double pointer, which would need alignment.
double GetDouble8(const unsigned char* p)
{
    double value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Exactly len bytes, padding and zero bytes included. Callers that go on through c_str() see the
// text up to the first zero byte.
std::string RawText(const FIELD4* field)
{
    return std::string(reinterpret_cast<const char*>(Bytes(field)), std::size_t(field->len));
}

// Blank text and text that does not begin with a number both give 0. Whatever follows the number
// is ignored, so "  12ab" gives 12.
double ParseNumber(const std::string& text)
{
    const char* p = text.c_str();
    while (*p == ' ')
        ++p;
    if (!*p)
        return 0;
    char* end = nullptr;
    double value = std::strtod(p, &end);
    return end == p ? 0 : value;
}

// A number as text of exactly width characters, right-aligned; asterisks when
// it does not fit.
std::string FormatNumber(double value, int width, int dec)
{
    char buffer[64];
    // With width 6 and dec 2, 3.14159 becomes "  3.14", while 12345.678 needs eight characters and
    // becomes six asterisks.
    std::snprintf(buffer, sizeof buffer, "%*.*f", width, dec, value);
    std::string text = buffer;
    if (int(text.size()) > width)
        return std::string(std::size_t(width), '*');
    return text;
}

// With dec above zero the decimals are fixed. Otherwise a whole number below 1e15 is written
// without a point, and anything else gets 17 significant digits, enough to read the same double
// back: 2.5 with dec 0 stays "2.5".
std::string NumberText(double value, int dec)
{
    char buffer[64];
    if (dec > 0)
        std::snprintf(buffer, sizeof buffer, "%.*f", dec, value);
    else if (std::fabs(value) < 1e15 && value == std::floor(value))
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    else
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Text longer than the column is cut and shorter text is padded with blanks: "abc" in a column of
// 5 is stored as "abc" and two blanks. A length of 0 blanks the column.
void PutText(FIELD4* field, const char* text, std::size_t length)
{
    unsigned char* p = Bytes(field);
    std::size_t n = std::min(length, std::size_t(field->len));
    std::memcpy(p, text, n);
    std::memset(p + n, ' ', std::size_t(field->len) - n);
}

// Zero bytes count as blank too, and a width of 0 is blank.
bool IsBlank(const unsigned char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != 0)
            return false;
    return true;
}

// The bit of _NullFlags that says a V or Q value is shorter than its width.
bool ShortValue(const FIELD4* field)
{
    const FIELD4* flags = field->data->nullFlags;
    // Without a flag bit, or with one beyond the flags column, the value is taken as full width. A
    // varBit of 10 means byte 1, bit 2.
    if (field->varBit < 0 || !flags || field->varBit / 8 >= flags->len)
        return false;
    return (Bytes(flags)[field->varBit / 8] >> (field->varBit % 8)) & 1;
}

// The flag byte is shared with other bits, so just the one under the mask is changed. A column
// without a usable bit is left alone without an error.
void SetShortValue(FIELD4* field, bool shortValue)
{
    FIELD4* flags = field->data->nullFlags;
    if (field->varBit < 0 || !flags || field->varBit / 8 >= flags->len)
        return;
    unsigned char& byte = Bytes(flags)[field->varBit / 8];
    unsigned char mask = static_cast<unsigned char>(1u << (field->varBit % 8));
    byte = shortValue ? static_cast<unsigned char>(byte | mask) : static_cast<unsigned char>(byte & ~mask);
}

// The bytes of a V or Q value: all of them, or as many as the last byte
// says when the value is shorter than the width.
std::string VaryingText(const FIELD4* field)
{
    std::string raw = RawText(field);
    if (!ShortValue(field) || raw.empty())
        return raw;
    std::size_t n = static_cast<unsigned char>(raw.back());
    // The last byte holds the length and is not part of the value, so the length is capped at
    // width - 1. In a column of 10 whose last byte is 3, the first 3 bytes are returned.
    return raw.substr(0, std::min(n, raw.size() - 1));
}

// Stores a V or Q value: the bytes, and when shorter than the width zero
// bytes after them, the length in the last byte and the bit set.
void PutVaryingText(FIELD4* field, const char* text, std::size_t length)
{
    unsigned char* p = Bytes(field);
    std::size_t width = std::size_t(field->len);
    std::size_t n = std::min(length, width);
    std::memcpy(p, text, n);
    // The fill comes before the length byte is set, since it covers that byte as well.
    std::memset(p + n, 0, width - n);
    // A value that fills the column leaves no room for a length byte. Its last byte is data, and
    // the cleared bit tells VaryingText so.
    bool shortValue = n < width;
    if (shortValue)
        p[width - 1] = static_cast<unsigned char>(n);
    SetShortValue(field, shortValue);
}

long DateTimePart(const unsigned char* p)
{
    // Zero or four blanks mean "no value".
    if (IsBlank(p, 4))
        return 0;
    // The step through a signed 32-bit type keeps negative values negative where long has 64 bits.
    return static_cast<long>(static_cast<std::int32_t>(GetLe32(p)));
}

} // namespace

// ---- dates ------------------------------------------------------------------

long date4julian(int year, int month, int day)
{
    long y = year, m = month, d = day;
    // Integer division makes this -1 for January and February and 0 for the other months, so those
    // two count as the end of the previous year and the leap day falls last. For 1970-01-01 the
    // terms are 2472377 + 336 - 51 + 1 - 32075 = 2440588.
    long a = (m - 14) / 12;
    return (1461 * (y + 4800 + a)) / 4 + (367 * (m - 2 - 12 * a)) / 12 - (3 * ((y + 4900 + a) / 100)) / 4 + d - 32075;
}

// Inverse of date4julian for the years 1 to 9999. The three outputs are written in either case, as
// zeros when the day is out of range.
bool date4parts(long julianDay, int* year, int* month, int* day)
{
    long j = julianDay;
    // These bounds are 0001-01-01 and 9999-12-31, which keeps the year within four digits for the
    // texts built from it.
    if (j < 1721426 || j > 5373484)
    {
        *year = *month = *day = 0;
        return false;
    }
    // For day 2440588, f is 2442002, e is 9768011, g is 306 and h is 1532. From these come day 1,
    // month 1 and year 6685 - 4716 + 1 = 1970.
    long f = j + 1401 + (((4 * j + 274277) / 146097) * 3) / 4 - 38;
    long e = 4 * f + 3;
    long g = (e % 1461) / 4;
    long h = 5 * g + 2;
    *day = int((h % 153) / 5 + 1);
    *month = int(((h / 153 + 2) % 12) + 1);
    *year = int(e / 1461 - 4716 + (12 + 2 - *month) / 12);
    return true;
}

// Writes the form that date4timeParse reads, with no separator between date and time: 36672345 ms
// on 5 March 2009 gives "2009030510:11:12.345". Day 0 or a day out of range gives eight zeros for
// the date.
std::string date4timeText(long julianDay, long milliseconds)
{
    int y = 0, m = 0, d = 0;
    if (julianDay != 0)
        date4parts(julianDay, &y, &m, &d);
    long ms = milliseconds;
    int hh = 0, mi = 0, ss = 0, mmm = 0;
    // Zero or negative milliseconds leave the time at 00:00:00.000.
    if (ms > 0)
    {
        hh = int(ms / 3600000);
        // The hour field has two digits, so a larger hour is written as 00, with minutes and
        // seconds kept.
        if (hh >= 100)
            hh = 0;
        mi = int(ms / 60000 % 60);
        ss = int(ms / 1000 % 60);
        mmm = int(ms % 1000);
    }
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d:%02d:%02d.%03d", y, m, d, hh, mi, ss, mmm);
    return buffer;
}

// Both outputs are zeroed before anything can fail, so a false result leaves no partial date
// behind. Null text is a failure, while blank text is a valid "no date".
bool date4timeParse(const char* text, long* julianDay, long* milliseconds)
{
    *julianDay = 0;
    *milliseconds = 0;
    if (!text)
        return false;
    const char* p = text;
    while (*p == ' ')
        ++p;
    if (!*p)
        return true; // blank text: no date
    // Reads exactly n digits and moves p on only when all are there. The terminating NUL is not a
    // digit, so short text fails without being read past its end.
    auto digits = [&](int n, int& out) {
        out = 0;
        for (int i = 0; i < n; ++i)
        {
            if (p[i] < '0' || p[i] > '9')
                return false;
            out = out * 10 + (p[i] - '0');
        }
        p += n;
        return true;
    };
    int y, m, d, hh = 0, mi = 0, ss = 0, ms = 0;
    if (!digits(4, y) || !digits(2, m) || !digits(2, d))
        return false;
    if (*p == ' ' || *p == 'T')
        ++p;
    // The time may be left out altogether, but once begun it needs hours, minutes and seconds. The
    // fraction is optional and must have exactly three digits.
    if (*p)
    {
        if (!digits(2, hh) || *p++ != ':' || !digits(2, mi) || *p++ != ':' || !digits(2, ss))
            return false;
        if (*p == '.')
        {
            ++p;
            if (!digits(3, ms))
                return false;
        }
        while (*p == ' ')
            ++p;
        if (*p)
            return false;
    }
    if (hh > 24 || mi > 60 || ss > 60 || ms > 999)
        return false;
    // An all-zero date means "no date" but keeps its time, which matches what date4timeText writes
    // for day 0.
    if (y == 0 && m == 0 && d == 0)
        *julianDay = 0;
    else
    {
        if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31)
            return false;
        *julianDay = date4julian(y, m, d);
    }
    *milliseconds = ((long(hh) * 60 + mi) * 60 + ss) * 1000L + ms;
    return true;
}

// Replaces CC, YY, MM and DD, in capitals, and copies other characters as they stand: "MM/DD/CCYY"
// for day 2440588 gives "01/01/1970". A null picture means CCYYMMDD.
std::string date4format(const char* picture, long julianDay)
{
    std::string p = picture ? picture : "CCYYMMDD";
    int y = 0, m = 0, d = 0;
    // No date gives blanks of the picture's length, so the result keeps its width.
    if (julianDay == 0 || !date4parts(julianDay, &y, &m, &d))
        return std::string(p.size(), ' ');
    std::string out;
    char buffer[16];
    for (std::size_t i = 0; i < p.size();)
    {
        // compare clips at the end of the picture, so a lone last letter matches no token and is
        // copied.
        auto at = [&](const char* token) { return p.compare(i, std::strlen(token), token) == 0; };
        if (at("CC"))
        {
            std::snprintf(buffer, sizeof buffer, "%02d", y / 100);
            out += buffer;
            i += 2;
        }
        else if (at("YY"))
        {
            std::snprintf(buffer, sizeof buffer, "%02d", y % 100);
            out += buffer;
            i += 2;
        }
        else if (at("MM"))
        {
            std::snprintf(buffer, sizeof buffer, "%02d", m);
            out += buffer;
            i += 2;
        }
        else if (at("DD"))
        {
            std::snprintf(buffer, sizeof buffer, "%02d", d);
            out += buffer;
            i += 2;
        }
        else
            out.push_back(p[i++]);
    }
    return out;
}

void date4timeNow(long* julianDay, long* milliseconds)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The clock counts from 1970-01-01 UTC, Julian day 2440588, so both results are in UTC rather
    // than local time.
    long long ms = static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    *julianDay = static_cast<long>(2440588 + ms / kMillisecondsPerDay);
    *milliseconds = static_cast<long>(ms % kMillisecondsPerDay);
}

// ---- column description -------------------------------------------------------

const char* f4name(const FIELD4* field) { return field ? field->name.c_str() : ""; }
int f4type(const FIELD4* field) { return field ? field->type : 0; }
int f4len(const FIELD4* field) { return field ? field->len : 0; }
int f4decimals(const FIELD4* field) { return field ? field->dec : 0; }
int f4nulls(const FIELD4* field) { return field ? field->nulls : 0; }
DATA4* f4data(const FIELD4* field) { return field ? field->data : nullptr; }
// The column's bytes in the record buffer, with no terminator of their own: the next column may
// follow directly. Use it together with f4len.
const char* f4ptr(const FIELD4* field)
{
    return field ? field->data->record.data() + field->offset : "";
}

// ---- reads ----------------------------------------------------------------------

void f4dateTime(FIELD4* field, long* julianDay, long* milliseconds)
{
    *julianDay = 0;
    *milliseconds = 0;
    // The outputs are already zero here, so a null field or another type reads as "no value".
    if (!field || (field->type != 'T' && field->type != '7'))
        return;
    const unsigned char* p = Bytes(field);
    *julianDay = DateTimePart(p);
    *milliseconds = DateTimePart(p + 4);
}

// Every type yields some number: a date its Julian day, a logical 1 or 0, a memo 0 without being
// loaded, and other text whatever ParseNumber finds.
double f4double(FIELD4* field)
{
    if (!field)
        return 0;
    const unsigned char* p = Bytes(field);
    switch (field->type)
    {
    case 'B': return GetDouble8(p);
    case 'I': return static_cast<double>(static_cast<std::int32_t>(GetLe32(p)));
    case 'Y': {
        // The stored integer counts ten-thousandths, so 123400 reads as 12.34.
        std::int64_t v;
        std::memcpy(&v, p, 8);
        return static_cast<double>(v) / 10000.0;
    }
    // f4true answers for type L from the byte itself and calls back here for other types, so the
    // two do not recurse endlessly.
    case 'L': return f4true(field);
    case 'D': {
        long day = 0, ms = 0;
        std::string t = RawText(field);
        return date4timeParse(t.c_str(), &day, &ms) ? double(day) : 0;
    }
    case 'T':
    case '7': {
        long day, ms;
        f4dateTime(field, &day, &ms);
        // The time becomes a fraction of the day: 43200000 ms adds 0.5.
        return double(day) + double(ms) / double(kMillisecondsPerDay);
    }
    case 'M':
    case 'X':
    case 'G':
    case 'W': return 0;
    default: return ParseNumber(RawText(field));
    }
}

// Drops the fraction towards zero, so -2.7 gives -2, unlike f4int64, which rounds. Values outside
// the range stop at its ends, because converting them would be undefined. NaN is tested first
// since it fails both comparisons.
int f4int(FIELD4* field)
{
    double v = f4double(field);
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Goes through f4int, so the result stays in the range of int even where long is wider.
long f4long(FIELD4* field) { return f4int(field); }

std::int64_t f4int64(FIELD4* field)
{
    double v = f4double(field);
    if (std::isnan(v))
        return 0;
    // The literal is 2 to the 63rd, one more than the largest result, so equality has to be caught
    // here as well.
    if (v >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    // A whole number, as IDs are, needs no rounding.
    if (const auto whole = static_cast<std::int64_t>(v); static_cast<double>(whole) == v)
        return whole;
    return static_cast<std::int64_t>(std::llround(v)); // halves away from zero
}

// A logical is true for T or Y in either case; a blank one is false. For other types a nonzero
// number is true, which makes a memo false whatever it holds.
int f4true(FIELD4* field)
{
    if (!field)
        return 0;
    if (field->type == 'L')
    {
        char c = static_cast<char>(Bytes(field)[0]);
        return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    return f4double(field) != 0;
}

// The text is kept in the field, so the pointer holds until the next f4str on the same field
// replaces it. Character columns come back with their padding; f4strTrim removes it.
const char* f4str(FIELD4* field)
{
    if (!field)
        return "";
    switch (field->type)
    {
    case 'B': field->text = NumberText(f4double(field), field->dec); break;
    // Written from the integer itself, without the detour through double.
    case 'I': field->text = std::to_string(static_cast<std::int32_t>(GetLe32(Bytes(field)))); break;
    case 'Y': field->text = NumberText(f4double(field), 4); break;
    case 'T':
    case '7': {
        long day, ms;
        f4dateTime(field, &day, &ms);
        // A value with both halves zero is empty text, not a row of zeros.
        field->text = (day == 0 && ms == 0) ? std::string() : date4timeText(day, ms);
        break;
    }
    case 'M':
    case 'X':
    case 'G':
    case 'W': return f4memoStr(field);
    case 'V':
    case 'Q': field->text = VaryingText(field); break;
    default: field->text = RawText(field); break;
    }
    return field->text.c_str();
}

// Saves the copy that f4strTrim would make. The view points into the record buffer and changes
// with it. For other types the answer is false and text is left untouched.
bool f4strTrimView(FIELD4* field, std::string_view& text)
{
    if (!field)
        return false;
    switch (field->type)
    {
    case 'C':
    case 'N':
    case 'F':
    case 'D':
    case 'L': break;
    default: return false;
    }
    // Text stored as it stands is trimmed in the record buffer: up to its
    // first NUL, then back over the blanks. The blanks go first, many bytes
    // at a time (wide columns are mostly blanks); what they leave holds the
    // first NUL if the column has one, since only blanks were cut.
    const char* p = reinterpret_cast<const char*>(Bytes(field));
    std::size_t n = std::size_t(field->len);
#if defined(__SSE2__)
    const __m128i blanks = _mm_set1_epi8(' ');
    const auto blankMask = [&](std::size_t at) {
        return unsigned(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), blanks)));
    };
    constexpr unsigned kAllBlank = 0xFFFF;
    // The four masks are ANDed, so the result is all ones only if all 64 bytes are blanks. The
    // bound on n keeps the loads from starting before the column.
    while (n >= 64 && (blankMask(n - 64) & blankMask(n - 48) & blankMask(n - 32) & blankMask(n - 16)) == kAllBlank)
        n -= 64;
    while (n >= 16)
    {
        // Bit i says whether byte n - 16 + i is a blank.
        const unsigned others = ~blankMask(n - 16) & kAllBlank;
        if (others)
        {
            // bit_width gives the place of the highest non-blank byte plus one: with others =
            // 0x0005 it is 3, so three bytes of this block stay.
            n = n - 16 + std::size_t(std::bit_width(others));
            break;
        }
        n -= 16;
    }
#else
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    // The copy into w runs before the comparison, and only while eight bytes remain.
    for (std::uint64_t w; n >= 8 && (std::memcpy(&w, p + n - 8, 8), w == kBlanks);)
        n -= 8;
#endif
    // Handles the tail that is too short for a whole block.
    while (n > 0 && p[n - 1] == ' ')
        --n;
    if (const void* nul = std::memchr(p, '\0', n))
    {
        // Text ends at the NUL, and blanks just before it then count as trailing: "ab", a blank, a
        // NUL and more blanks shrink to "ab".
        n = std::size_t(static_cast<const char*>(nul) - p);
        while (n > 0 && p[n - 1] == ' ')
            --n;
    }
    text = std::string_view(p, n);
    return true;
}

std::string f4strTrim(FIELD4* field)
{
    if (std::string_view view; f4strTrimView(field, view))
        return std::string(view);
    std::string text = f4str(field);
    // A memo may contain zero bytes, at which the copy from f4str stops, so it is taken again by
    // its length.
    if (field && IsMemoType(field->type))
        text.assign(f4memoPtr(field), f4memoLen(field));
    auto end = text.find_last_not_of(' ');
    // Text of nothing but blanks has no last non-blank, and is erased whole.
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// ---- assignments -----------------------------------------------------------------

void f4assignDateTime(FIELD4* field, long julianDay, long milliseconds)
{
    // Other column types are ignored without an error.
    if (!field || (field->type != 'T' && field->type != '7'))
        return;
    unsigned char* p = Bytes(field);
    // The day goes in the first four bytes and the milliseconds in the next four, the order
    // f4dateTime reads.
    PutLe32(p, static_cast<std::uint32_t>(julianDay));
    PutLe32(p + 4, static_cast<std::uint32_t>(milliseconds));
    Touch(field);
}

// The converse of f4double: the number is stored in the form of the column's type, and what does
// not fit is clamped, starred, blanked or cut according to that type.
void f4assignDouble(FIELD4* field, double value)
{
    if (!field)
        return;
    unsigned char* p = Bytes(field);
    switch (field->type)
    {
    case 'B': std::memcpy(p, &value, 8); break;
    case 'I': {
        // In the default rounding mode halves go to the even neighbour, so 2.5 is stored as 2 and
        // 3.5 as 4. The clamp comes before the conversion, which is undefined out of range.
        double r = std::nearbyint(value);
        std::int32_t v = r >= 2147483647.0 ? 2147483647 : r <= -2147483648.0 ? std::int32_t(-2147483647 - 1)
                                                                             : std::int32_t(r);
        PutLe32(p, static_cast<std::uint32_t>(v));
        break;
    }
    case 'Y': {
        std::int64_t v = std::llround(value * 10000.0);
        std::memcpy(p, &v, 8);
        break;
    }
    case 'N':
    case 'F': {
        std::string text = FormatNumber(value, field->len, field->dec);
        std::memcpy(p, text.data(), std::size_t(field->len));
        break;
    }
    case 'L': p[0] = value != 0 ? 'T' : 'F'; break;
    case 'D': {
        int y, m, d;
        // The value is a Julian day and its fraction is dropped. A day outside the range of
        // date4parts, 0 included, blanks the column.
        if (date4parts(static_cast<long>(value), &y, &m, &d))
        {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", y, m, d);
            PutText(field, buffer, 8);
        }
        else
            PutText(field, "", 0);
        break;
    }
    case 'T':
    case '7': {
        // 2440588.5 splits into day 2440588 and 43200000 ms. Because of floor the remainder is not
        // negative, even for a negative value.
        long day = static_cast<long>(std::floor(value));
        long ms = static_cast<long>(std::llround((value - double(day)) * double(kMillisecondsPerDay)));
        f4assignDateTime(field, day, ms);
        return;
    }
    case 'M':
    case 'X': {
        std::string text = NumberText(value, field->dec);
        // The number becomes the memo's text; f4memoAssignN marks the record, so the Touch below
        // is skipped.
        f4memoAssignN(field, text.data(), unsigned(text.size()));
        return;
    }
    default: {
        std::string text = NumberText(value, field->dec);
        PutText(field, text.data(), text.size());
        break;
    }
    }
    Touch(field);
}

void f4assignInt(FIELD4* field, int value) { f4assignDouble(field, double(value)); }
void f4assignLong(FIELD4* field, long value) { f4assignDouble(field, double(value)); }

// Reads the text according to the column's type. Text that cannot be understood stores an empty or
// zero value rather than reporting an error.
void f4assignN(FIELD4* field, const char* text, unsigned length)
{
    if (!field)
        return;
    if (!text)
        length = 0;
    // The copy lets text point into the record buffer itself, as f4ptr returns it, without
    // overlapping the bytes about to be written.
    std::string value(text ? text : "", length);
    unsigned char* p = Bytes(field);
    switch (field->type)
    {
    case 'C':
    case 'D': PutText(field, value.data(), value.size()); break;
    case 'V':
    case 'Q': PutVaryingText(field, value.data(), value.size()); break;
    case 'L': {
        // The first non-blank character decides, so "  yes" stores T.
        char c = value.empty() ? ' ' : value.find_first_not_of(' ') == std::string::npos
                                           ? ' '
                                           : value[value.find_first_not_of(' ')];
        // Accepts the dotted forms: for ".F." the letter after the first dot decides.
        if (c == '.' && value.size() > 1)
            c = value[value.find('.') + 1];
        // strchr also finds the terminating NUL of the list, so a zero character must be excluded
        // separately.
        p[0] = std::strchr("TtYy1", c) && c ? 'T' : std::strchr("FfNn0", c) && c ? 'F' : ' ';
        break;
    }
    case 'T':
    case '7': {
        long day = 0, ms = 0;
        if (!date4timeParse(value.c_str(), &day, &ms))
            day = ms = 0;
        f4assignDateTime(field, day, ms);
        return;
    }
    case 'M':
    case 'X':
    case 'G':
    case 'W': f4memoAssignN(field, value.data(), unsigned(value.size())); return;
    default: f4assignDouble(field, ParseNumber(value)); return;
    }
    Touch(field);
}

void f4assign(FIELD4* field, const char* text) { f4assignN(field, text, text ? unsigned(std::strlen(text)) : 0); }

// What blank means depends on the type: zeros for the binary types, an empty short value for V and
// Q, no memo for the memo types, and blanks for the rest.
void f4blank(FIELD4* field)
{
    if (!field)
        return;
    unsigned char* p = Bytes(field);
    switch (field->type)
    {
    case 'B':
    case 'I':
    case 'T':
    case '7':
    case 'Y':
    case '0': std::memset(p, 0, std::size_t(field->len)); break;
    case 'V':
    case 'Q': PutVaryingText(field, "", 0); break;
    case 'M':
    case 'X':
    case 'G':
    case 'W':
        // Block 0 stands for no memo. Marking the empty text as loaded keeps f4memoPtr from
        // reading the file, and clearing memoChanged drops an assignment not yet written.
        SetMemoBlock(field, 0);
        field->memo.clear();
        field->memoLoaded = true;
        field->memoChanged = false;
        field->data->memoHeld = true;
        break;
    default: std::memset(p, ' ', std::size_t(field->len)); break;
    }
    Touch(field);
}

// ---- memos -----------------------------------------------------------------------------

namespace
{
// The change number the table's rows are trusted at now, as a row read
// would take it (kAnySeq while nobody else writes; odd: read the file).
std::uint32_t MemoSeq(const DATA4* data)
{
    if (Alone(data) || data->lockedAll)
        return DATA4::kAnySeq;
    return data->index ? data->index->ChangeNumber() : 1;
}

// Uses the same condition as MemoSeq, so ReadNear gets no index exactly when it gets kAnySeq.
const Index4Hooks* MemoIndex(const DATA4* data)
{
    return Alone(data) || data->lockedAll ? nullptr : data->index.get();
}
} // namespace

// Loads the memo at the first call and answers later ones from field->memo. The pointer holds
// until that text is changed or replaced.
const char* f4memoPtr(FIELD4* field)
{
    if (!field || !IsMemoType(field->type))
        return "";
    if (!field->memoLoaded)
    {
        // Set before the read, so a failed read is reported once and the memo then counts as empty
        // instead of being tried again.
        field->memoLoaded = true;
        DATA4* data = field->data;
        data->memoHeld = true;
        int rc = data->memo.ReadNear(MemoBlock(field), field->memo, MemoSeq(data), MemoIndex(data));
        if (rc != r4success)
        {
            field->memo.clear();
            Fail(field->data, rc, "row " + std::to_string(field->data->recNo) + " column " + field->name +
                                      ": the memo pointer lies outside the memo file");
        }
    }
    return field->memo.c_str();
}

const char* f4memoStr(FIELD4* field) { return f4memoPtr(field); }

// Reads into the caller's buffer without keeping the memo in the field, so a later call reads
// again. A memo already held, including one assigned but not yet written, is copied from there. A
// column that is no memo gives empty output and success.
int f4memoRead(FIELD4* field, MemoBytes& out)
{
    if (!field || !IsMemoType(field->type))
    {
        out.clear();
        return field ? r4success : e4parmNull;
    }
    if (field->memoLoaded)
    {
        out.resize(field->memo.size());
        if (!out.empty()) // an empty buffer may have no memory at all
            std::memcpy(out.data(), field->memo.data(), out.size());
        return r4success;
    }
    DATA4* data = field->data;
    const int rc = data->memo.ReadNear(MemoBlock(field), out, MemoSeq(data), MemoIndex(data));
    if (rc != r4success)
        Fail(field->data, rc, "row " + std::to_string(field->data->recNo) + " column " + field->name +
                                  ": the memo pointer lies outside the memo file");
    return rc;
}

unsigned f4memoLen(FIELD4* field)
{
    // Called for its loading; the size below would otherwise be that of a memo not yet read.
    f4memoPtr(field);
    return field && IsMemoType(field->type) ? unsigned(field->memo.size()) : 0;
}

// Keeps the new text in the field, where reads find it at once; the memo file is not written here.
// Null bytes make the memo empty whatever the length says.
int f4memoAssignN(FIELD4* field, const char* bytes, unsigned length)
{
    if (!field)
        return e4parmNull;
    if (!IsMemoType(field->type))
        return Fail(field->data, e4parm, "column " + field->name + " is not a memo");
    field->memo.assign(bytes ? bytes : "", bytes ? length : 0);
    field->memoLoaded = true;
    field->memoChanged = true;
    field->data->memoHeld = true;
    Touch(field);
    return r4success;
}

int f4memoAssign(FIELD4* field, const char* text)
{
    return f4memoAssignN(field, text, text ? unsigned(std::strlen(text)) : 0);
}
