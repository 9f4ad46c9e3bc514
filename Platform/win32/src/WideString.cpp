/*
 * Provides the wide-character C runtime routines and a few user32 text functions for UTF-16
 * strings made of char16_t units. Comparison takes one of two routes: by code unit, with simple
 * lower-casing where case is ignored, or by language through ICU collators cached per thread.
 * Integer parsing has two stages: ParseInteger gathers magnitude, sign and overflow, then
 * SignedResult or UnsignedResult fits them to the target range and sets errno. Integer formatting
 * ends in FormatUnsigned, and case mapping is left to CaseMap.h. State kept between calls is the
 * collators, the per-thread position of the two-argument wcstok and the locale object in wcstod.
 */
#include "Platform/win32/WideString.h"

#include "Platform/win32/CaseMap.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <memory>
#include <string>

namespace
{
bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Lower-cases the code point starting at s[i] (limit: units available) and
// writes its UTF-16 form to out; returns the units consumed.
std::size_t LowerAt(const char16_t* s, std::size_t i, std::size_t limit, char16_t out[2], int& outLen)
{
    const char16_t c = s[i];
    // The limit check keeps a pair from being read across the end of the counted range. A high
    // surrogate cut off there is mapped as a single unit.
    if (IsHigh(c) && i + 1 < limit && IsLow(s[i + 1]))
    {
        // D801 DC00 gives 0x10000 + (1 << 10) + 0 = 0x10400. Its lower case is 0x10428, so m is
        // 0x428 and splits back into D801 DC28.
        const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        // The split into two units holds only while the mapping keeps such a code point at or
        // above 0x10000.
        const char32_t m = win32::SimpleLower(cp) - 0x10000;
        out[0] = static_cast<char16_t>(0xD800 + (m >> 10));
        out[1] = static_cast<char16_t>(0xDC00 + (m & 0x3FF));
        outLen = 2;
        return 2;
    }
    out[0] = win32::ToLower16(c);
    outLen = 1;
    return 1;
}

// Case-insensitive comparison of at most count units of each string.
int CompareNoCase(const char16_t* a, const char16_t* b, std::size_t count)
{
    // wcsnlen gives 0 for null, so a null string compares like an empty one.
    const std::size_t la = wcsnlen(a, count);
    const std::size_t lb = wcsnlen(b, count);
    std::size_t i = 0, j = 0;
    while (i < la && j < lb)
    {
        char16_t ca[2], cb[2];
        int na, nb;
        i += LowerAt(a, i, la, ca, na);
        j += LowerAt(b, j, lb, cb, nb);
        for (int k = 0; k < na && k < nb; ++k)
        {
            // The result is the difference of the units, not just -1 or 1: "a" against "D" gives
            // 97 - 100 = -3. Callers may rely on its sign alone.
            if (ca[k] != cb[k])
                return static_cast<int>(ca[k]) - static_cast<int>(cb[k]);
        }
        // Reached when a lone high surrogate meets a full pair that begins with the same unit; the
        // lone one sorts first.
        if (na != nb)
            return na < nb ? -1 : 1;
    }
    // Everything up to the shorter end was equal, so the string with units left is the greater.
    if (i < la)
        return 1;
    if (j < lb)
        return -1;
    return 0;
}

// ---- collation --------------------------------------------------------------
struct CollatorCloser
{
    void operator()(UCollator* c) const { ucol_close(c); }
};

// Read only when a thread opens a collator, so a later change of the environment does not reach
// collators already cached.
std::string CollationLocale()
{
    // The order is the POSIX precedence. The first variable that is set and not empty decides,
    // even if it names the plain C locale.
    const char* names[] = {"LC_ALL", "LC_COLLATE", "LANG"};
    for (const char* name : names)
    {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0')
        {
            std::string loc(v);
            if (loc == "C" || loc == "POSIX" || loc.rfind("C.", 0) == 0)
                return "root";
            // Cuts off the encoding and modifier: "de_DE.UTF-8" becomes "de_DE". With neither
            // present, dot is npos and substr keeps the whole name.
            const auto dot = loc.find_first_of(".@");
            return loc.substr(0, dot);
        }
    }
    return "root";
}

// Collators are used per thread: ICU allows one thread per collator.
UCollator* Collator(bool ignoreCase)
{
    // Two slots are needed because strength is a setting of the collator itself and is applied
    // once, at opening. The thread's exit closes both.
    thread_local std::unique_ptr<UCollator, CollatorCloser> sensitive, insensitive;
    auto& slot = ignoreCase ? insensitive : sensitive;
    // After a failed open the slot stays null, so the next call on this thread tries again.
    if (!slot)
    {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open(CollationLocale().c_str(), &status);
        if (U_FAILURE(status) || c == nullptr)
        {
            // ICU functions return at once when handed a failing status, so it must be cleared
            // before the second attempt.
            status = U_ZERO_ERROR;
            c = ucol_open("", &status);
        }
        // Secondary strength ignores case but still tells accents apart: "a" equals "A" but not
        // "á". Tertiary strength separates case too.
        if (c != nullptr)
            ucol_setStrength(c, ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
        slot.reset(c);
    }
    return slot.get();
}

// Takes explicit lengths, so a part of a longer string can be compared without a terminator after
// it, as StrCmpLogicalW does with its runs.
int Collate(const char16_t* a, std::size_t la, const char16_t* b, std::size_t lb, bool ignoreCase)
{
    UCollator* c = Collator(ignoreCase);
    // Without a collator the order falls back to code units, so the comparison still gives an
    // answer, though not a linguistic one.
    if (c == nullptr)
        return ignoreCase ? CompareNoCase(a, b, std::max(la, lb)) : wcsncmp(a, b, std::max(la, lb));
    switch (ucol_strcoll(c, reinterpret_cast<const UChar*>(a), static_cast<int32_t>(la),
                         reinterpret_cast<const UChar*>(b), static_cast<int32_t>(lb)))
    {
    case UCOL_LESS:
        return -1;
    case UCOL_GREATER:
        return 1;
    default:
        return 0;
    }
}

const char16_t kEmpty[] = u"";
const char16_t* OrEmpty(const char16_t* s) { return s != nullptr ? s : kEmpty; }

// ---- number parsing ---------------------------------------------------------
bool IsBlank(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }

// The value 99 is above the largest base, 36, so the terminator and other non-digits end the digit
// loop in ParseInteger for every base.
int DigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    return 99;
}

// Parses an integer as strtoull does: magnitude clamped to maxMagnitude
// (overflow flagged), sign reported separately. Returns false when no digits
// were found (end then points at s).
struct Parsed
{
    // Holds no meaningful number once overflow is set, so overflow must be tested first.
    UINT64 magnitude = 0;
    bool negative = false;
    bool overflow = false;
    // Tells a parsed zero from no number at all; SetEnd depends on it.
    bool any = false;
    const char16_t* end = nullptr;
};

Parsed ParseInteger(const char16_t* s, int base)
{
    Parsed r;
    r.end = s;
    // A bad argument yields a zero result with no digits, so the callers return 0 and report s
    // itself as the end. Base 0 is allowed and means the prefix decides.
    if (s == nullptr || base < 0 || base == 1 || base > 36)
    {
        errno = EINVAL;
        return r;
    }
    const char16_t* p = s;
    while (IsBlank(*p))
        ++p;
    if (*p == u'+' || *p == u'-')
    {
        r.negative = *p == u'-';
        ++p;
    }
    // The prefix counts only if a hex digit follows. "0x1F" gives 31, while "0xg" parses as 0 with
    // the end at the x. Left-to-right evaluation keeps p[2] from being read past the terminator.
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16)
    {
        p += 2;
        base = 16;
    }
    else if (base == 0)
    {
        // The leading 0 is not skipped but parsed as an octal digit, so plain "0" still counts as
        // a number.
        base = p[0] == u'0' ? 8 : 10;
    }
    const UINT64 max = std::numeric_limits<UINT64>::max();
    // The loop goes on after an overflow so that the end lands behind the whole run of digits.
    for (;; ++p)
    {
        const int d = DigitValue(*p);
        if (d >= base)
            break;
        r.any = true;
        // Tests before multiplying, since the product could wrap. In base 10 with magnitude
        // 1844674407370955161, digit 5 still fits and gives the 64-bit maximum, while digit 6
        // lowers the quotient to ...160 and sets overflow.
        if (r.magnitude > (max - static_cast<UINT64>(d)) / static_cast<UINT64>(base))
            r.overflow = true;
        else
            r.magnitude = r.magnitude * static_cast<UINT64>(base) + static_cast<UINT64>(d);
    }
    if (r.any)
        r.end = p;
    return r;
}

// Signed result clamped to [min, max]; errno = ERANGE when clamped.
template <typename T>
T SignedResult(const Parsed& r, INT64 min, INT64 max)
{
    // A negative number may be one larger in magnitude than a positive one. Adding 1 before
    // negating avoids overflow on INT64's minimum: for a 32-bit range it gives 2147483647 + 1 =
    // 2147483648.
    const UINT64 limit = r.negative ? static_cast<UINT64>(-(min + 1)) + 1 : static_cast<UINT64>(max);
    if (r.overflow || r.magnitude > limit)
    {
        errno = ERANGE;
        return static_cast<T>(r.negative ? min : max);
    }
    // Negates in two steps so that magnitude 2^63 reaches INT64's minimum without overflowing.
    // Zero is handled apart because magnitude - 1 would wrap.
    if (r.negative)
        return static_cast<T>(r.magnitude == 0 ? 0 : -static_cast<INT64>(r.magnitude - 1) - 1);
    return static_cast<T>(r.magnitude);
}

// A minus sign is accepted and negates modulo the type's range, so "-1" with a 32-bit max gives
// 4294967295. A magnitude that is too large gives max whatever the sign.
template <typename T>
T UnsignedResult(const Parsed& r, UINT64 max)
{
    if (r.overflow || r.magnitude > max)
    {
        errno = ERANGE;
        return static_cast<T>(max);
    }
    const UINT64 v = r.negative ? (0 - r.magnitude) & max : r.magnitude;
    return static_cast<T>(v);
}

// With no digits the end is the original start, before any blanks or sign that were skipped, so a
// caller can detect that nothing was parsed.
void SetEnd(char16_t** end, const char16_t* s, const Parsed& r)
{
    if (end != nullptr)
        *end = const_cast<char16_t*>(r.any ? r.end : s);
}

// ---- number formatting --------------------------------------------------------
errno_t FormatUnsigned(UINT64 value, bool negative, char16_t* buffer, std::size_t size, int radix)
{
    if (buffer == nullptr || size == 0)
        return EINVAL;
    // A failure after this point leaves an empty string in the buffer, not partial text.
    if (radix < 2 || radix > 36)
    {
        buffer[0] = 0;
        return EINVAL;
    }
    // The longest text is 64 binary digits and a sign, 65 units.
    char16_t digits[72];
    std::size_t n = 0;
    // The body runs once even for 0, which gives "0". Digits come out lowest first and are turned
    // round when copied.
    do
    {
        const int d = static_cast<int>(value % static_cast<UINT64>(radix));
        digits[n++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10);
        value /= static_cast<UINT64>(radix);
    } while (value != 0);
    if (negative)
        digits[n++] = u'-';
    // The extra unit is the terminator: "-12" needs a size of 4, and a size of 3 gives ERANGE.
    if (n + 1 > size)
    {
        buffer[0] = 0;
        return ERANGE;
    }
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] = digits[n - 1 - i];
    buffer[n] = 0;
    return 0;
}

// Only radix 10 shows a minus sign. Other radixes print the two's complement pattern, which the
// mask cuts to the width of the caller's type: -1 in radix 16 with a 32-bit mask gives "ffffffff",
// not sixteen digits.
errno_t FormatSigned(INT64 value, UINT64 twosComplementMask, char16_t* buffer, std::size_t size, int radix)
{
    // Subtracting in unsigned arithmetic gives the right magnitude even for INT64's minimum, which
    // has no positive counterpart.
    if (radix == 10 && value < 0)
        return FormatUnsigned(0 - static_cast<UINT64>(value), true, buffer, size, radix);
    return FormatUnsigned(static_cast<UINT64>(value) & twosComplementMask, false, buffer, size, radix);
}

// Map is not called; it only selects the upper or lower branch. The size is the capacity of the
// buffer, and the terminator must lie within it.
template <WCHAR (*Map)(WCHAR)>
errno_t MapInPlaceSafe(char16_t* str, std::size_t size)
{
    if (str == nullptr)
        return EINVAL;
    const std::size_t len = wcsnlen(str, size);
    // No terminator was found in the given size. A size of 0 also ends here, and then nothing is
    // written.
    if (len >= size)
    {
        if (size > 0)
            str[0] = 0;
        return EINVAL;
    }
    if (Map == win32::ToUpper16)
        win32::UpperInPlace(str, len);
    else
        win32::LowerInPlace(str, len);
    return 0;
}
} // namespace

// ---- lengths and duplicates (the secure copies are in SecureString.cpp) ----
std::size_t wcslen(const char16_t* s)
{
    // There is no null check: s must point to a terminated string.
    std::size_t n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

std::size_t wcsnlen(const char16_t* s, std::size_t maxCount)
{
    if (s == nullptr)
        return 0;
    std::size_t n = 0;
    // The count is tested first, so the unit at maxCount is not read.
    while (n < maxCount && s[n] != 0)
        ++n;
    return n;
}

// The copy comes from malloc and belongs to the caller, who must release it with free. Null means
// a null input or a failed allocation.
char16_t* _wcsdup(const char16_t* s)
{
    if (s == nullptr)
        return nullptr;
    const std::size_t len = wcslen(s);
    auto* copy = static_cast<char16_t*>(std::malloc((len + 1) * sizeof(char16_t)));
    if (copy != nullptr)
        std::memcpy(copy, s, (len + 1) * sizeof(char16_t));
    return copy;
}

// ---- comparison -----------------------------------------------------------
int wcscmp(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b)
    {
        // Orders by unit, not by code point: a surrogate pair starts at D800 or above and so sorts
        // before U+FF5E.
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (*a == 0)
            return 0;
    }
}

int wcsncmp(const char16_t* a, const char16_t* b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        // The units are equal here, so a zero ends both strings and nothing behind the terminators
        // is read.
        if (a[i] == 0)
            return 0;
    }
    return 0;
}

int _wcsicmp(const char16_t* a, const char16_t* b)
{
    return CompareNoCase(a, b, std::numeric_limits<std::size_t>::max());
}

int _wcsnicmp(const char16_t* a, const char16_t* b, std::size_t count) { return CompareNoCase(a, b, count); }

int wcscoll(const char16_t* a, const char16_t* b)
{
    a = OrEmpty(a);
    b = OrEmpty(b);
    return Collate(a, wcslen(a), b, wcslen(b), false);
}

int _wcsicoll(const char16_t* a, const char16_t* b)
{
    a = OrEmpty(a);
    b = OrEmpty(b);
    return Collate(a, wcslen(a), b, wcslen(b), true);
}

int _wcsnicoll(const char16_t* a, const char16_t* b, std::size_t count)
{
    a = OrEmpty(a);
    b = OrEmpty(b);
    // The count is in UTF-16 units and is applied before collation.
    return Collate(a, wcsnlen(a, count), b, wcsnlen(b, count), true);
}

// ---- searching --------------------------------------------------------------
const char16_t* wcschr(const char16_t* s, char16_t c)
{
    for (;; ++s)
    {
        // The match is tested before the terminator, so searching for 0 returns the end of the
        // string instead of null.
        if (*s == c)
            return s;
        if (*s == 0)
            return nullptr;
    }
}
char16_t* wcschr(char16_t* s, char16_t c) { return const_cast<char16_t*>(wcschr(static_cast<const char16_t*>(s), c)); }

const char16_t* wcsrchr(const char16_t* s, char16_t c)
{
    const char16_t* found = nullptr;
    for (;; ++s)
    {
        // As in wcschr, a search for 0 finds the terminator.
        if (*s == c)
            found = s;
        if (*s == 0)
            return found;
    }
}
char16_t* wcsrchr(char16_t* s, char16_t c)
{
    return const_cast<char16_t*>(wcsrchr(static_cast<const char16_t*>(s), c));
}

const char16_t* wcsstr(const char16_t* s, const char16_t* sub)
{
    if (*sub == 0)
        return s;
    const std::size_t n = wcslen(sub);
    for (; *s != 0; ++s)
    {
        // The first-unit test spares a call at most positions. Near the end of s, wcsncmp stops at
        // the terminator, so a longer sub is not read past it.
        if (*s == *sub && wcsncmp(s, sub, n) == 0)
            return s;
    }
    return nullptr;
}
char16_t* wcsstr(char16_t* s, const char16_t* sub)
{
    return const_cast<char16_t*>(wcsstr(static_cast<const char16_t*>(s), sub));
}

const char16_t* wcspbrk(const char16_t* s, const char16_t* set)
{
    for (; *s != 0; ++s)
    {
        if (wcschr(set, *s) != nullptr)
            return s;
    }
    return nullptr;
}
char16_t* wcspbrk(char16_t* s, const char16_t* set)
{
    return const_cast<char16_t*>(wcspbrk(static_cast<const char16_t*>(s), set));
}

std::size_t wcsspn(const char16_t* s, const char16_t* set)
{
    std::size_t n = 0;
    // The zero test is essential: wcschr would find 0 at the end of the set, and the count would
    // run past the string.
    while (s[n] != 0 && wcschr(set, s[n]) != nullptr)
        ++n;
    return n;
}

std::size_t wcscspn(const char16_t* s, const char16_t* set)
{
    std::size_t n = 0;
    while (s[n] != 0 && wcschr(set, s[n]) == nullptr)
        ++n;
    return n;
}

// Cuts the string in place. For "a,,b" with "," the calls return "a", then "b", then null; the
// first passes the string, the later ones null with the same context.
char16_t* wcstok_s(char16_t* str, const char16_t* delimiters, char16_t** context)
{
    if (context == nullptr || delimiters == nullptr)
        return nullptr;
    char16_t* p = str != nullptr ? str : *context;
    if (p == nullptr)
        return nullptr;
    // Skips delimiters in front of the token, so empty tokens are not returned.
    p += wcsspn(p, delimiters);
    if (*p == 0)
    {
        *context = p;
        return nullptr;
    }
    char16_t* token = p;
    p += wcscspn(p, delimiters);
    // At the end of the string p stays on the terminator, so the next call finds nothing and
    // returns null.
    if (*p != 0)
        *p++ = 0;
    *context = p;
    return token;
}

char16_t* wcstok(char16_t* str, const char16_t* delimiters, char16_t** context)
{
    return wcstok_s(str, delimiters, context);
}

char16_t* wcstok(char16_t* str, const char16_t* delimiters)
{
    // One position per thread: starting on another string before the first is finished loses the
    // first one's place.
    thread_local char16_t* context = nullptr;
    return wcstok_s(str, delimiters, &context);
}

// ---- case -------------------------------------------------------------------
errno_t _wcslwr_s(char16_t* str, std::size_t size) { return MapInPlaceSafe<win32::ToLower16>(str, size); }
errno_t _wcsupr_s(char16_t* str, std::size_t size) { return MapInPlaceSafe<win32::ToUpper16>(str, size); }

char16_t* _wcslwr(char16_t* str)
{
    // The length comes from the terminator alone, so the string must have one.
    if (str != nullptr)
        win32::LowerInPlace(str, wcslen(str));
    return str;
}

char16_t* _wcsupr(char16_t* str)
{
    if (str != nullptr)
        win32::UpperInPlace(str, wcslen(str));
    return str;
}

// ---- character classes ----------------------------------------------------------
int iswspace(char16_t c) { return !IsSurrogate(c) && u_isspace(c) ? 1 : 0; }
// Accepts ASCII digits only, unlike the ICU-based tests around it.
int iswdigit(char16_t c) { return c >= u'0' && c <= u'9' ? 1 : 0; }
int iswxdigit(char16_t c) { return DigitValue(c) < 16 ? 1 : 0; }
// One unit is all it sees, so a character outside the basic plane cannot be classified: each half
// of its pair gives 0.
int iswalpha(char16_t c) { return !IsSurrogate(c) && u_isalpha(c) ? 1 : 0; }
int iswalnum(char16_t c) { return !IsSurrogate(c) && u_isalnum(c) ? 1 : 0; }
int iswupper(char16_t c) { return !IsSurrogate(c) && u_isupper(c) ? 1 : 0; }
int iswlower(char16_t c) { return !IsSurrogate(c) && u_islower(c) ? 1 : 0; }
int iswpunct(char16_t c) { return !IsSurrogate(c) && u_ispunct(c) ? 1 : 0; }
int iswcntrl(char16_t c) { return !IsSurrogate(c) && u_iscntrl(c) ? 1 : 0; }
char16_t towupper(char16_t c) { return win32::ToUpper16(c); }
char16_t towlower(char16_t c) { return win32::ToLower16(c); }

// ---- numbers from text ------------------------------------------------------
int _wtoi(const char16_t* s)
{
    // Text without digits gives 0, and "99999999999" gives 2147483647 with errno set to ERANGE.
    return SignedResult<int>(ParseInteger(s, 10), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

long _wtol(const char16_t* s)
{
    // The limits are those of LONG, not long, because long is 64 bits wide on LP64 platforms.
    return SignedResult<long>(ParseInteger(s, 10), std::numeric_limits<LONG>::min(),
                              std::numeric_limits<LONG>::max());
}

INT64 _wtoi64(const char16_t* s)
{
    return SignedResult<INT64>(ParseInteger(s, 10), std::numeric_limits<INT64>::min(),
                               std::numeric_limits<INT64>::max());
}

long wcstol(const char16_t* s, char16_t** end, int base)
{
    const Parsed r = ParseInteger(s, base);
    SetEnd(end, s, r);
    return SignedResult<long>(r, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max());
}

unsigned long wcstoul(const char16_t* s, char16_t** end, int base)
{
    const Parsed r = ParseInteger(s, base);
    SetEnd(end, s, r);
    // Uses ULONG's maximum for the same reason that wcstol uses LONG's limits; it also serves as
    // the mask for negated values.
    return UnsignedResult<unsigned long>(r, std::numeric_limits<ULONG>::max());
}

INT64 _wcstoi64(const char16_t* s, char16_t** end, int base)
{
    const Parsed r = ParseInteger(s, base);
    SetEnd(end, s, r);
    return SignedResult<INT64>(r, std::numeric_limits<INT64>::min(), std::numeric_limits<INT64>::max());
}

UINT64 _wcstoui64(const char16_t* s, char16_t** end, int base)
{
    const Parsed r = ParseInteger(s, base);
    SetEnd(end, s, r);
    return UnsignedResult<UINT64>(r, std::numeric_limits<UINT64>::max());
}

double wcstod(const char16_t* s, char16_t** end)
{
    if (s == nullptr)
    {
        if (end != nullptr)
            *end = nullptr;
        return 0.0;
    }
    // The number is ASCII: copy the ASCII run (one byte per unit, so offsets
    // carry over) and let the C library parse it in the "C" locale.
    std::string narrow;
    for (const char16_t* p = s; *p != 0 && *p < 0x80; ++p)
        narrow.push_back(static_cast<char>(*p));
    // Created once, on the first call, and kept for the process. It makes the point the decimal
    // separator whatever locale the program has set.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* narrowEnd = nullptr;
    const double v = strtod_l(narrow.c_str(), &narrowEnd, cLocale);
    // For "2.5kg" the parser stops at offset 3, so the end is s + 3. If nothing was converted, the
    // offset is 0 and the end is s.
    if (end != nullptr)
        *end = const_cast<char16_t*>(s + (narrowEnd - narrow.c_str()));
    return v;
}

double _wtof(const char16_t* s) { return wcstod(s, nullptr); }

// ---- numbers to text ----------------------------------------------------------
errno_t _itow_s(int value, char16_t* buffer, std::size_t size, int radix)
{
    return FormatSigned(value, 0xFFFFFFFFull, buffer, size, radix);
}

errno_t _ltow_s(long value, char16_t* buffer, std::size_t size, int radix)
{
    // The cast drops anything above LONG's width before the sign is looked at.
    return FormatSigned(static_cast<LONG>(value), 0xFFFFFFFFull, buffer, size, radix);
}

errno_t _i64tow_s(INT64 value, char16_t* buffer, std::size_t size, int radix)
{
    return FormatSigned(value, ~0ull, buffer, size, radix);
}

errno_t _ui64tow_s(UINT64 value, char16_t* buffer, std::size_t size, int radix)
{
    return FormatUnsigned(value, false, buffer, size, radix);
}

errno_t _ultow_s(unsigned long value, char16_t* buffer, std::size_t size, int radix)
{
    return FormatUnsigned(static_cast<ULONG>(value), false, buffer, size, radix);
}

// ---- user32 text routines ------------------------------------------------------
namespace
{
// A value with nothing above its low 16 bits carries a character instead of an address. Null falls
// in this group too, so the callers do not follow it.
bool IsSingleCharacter(LPCWSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }
} // namespace

LPWSTR CharUpperW(LPWSTR text)
{
    if (IsSingleCharacter(text))
    {
        // The mapped character goes back in the same form: 0x61 passed as the pointer returns
        // 0x41.
        const auto c = static_cast<WCHAR>(reinterpret_cast<std::uintptr_t>(text) & 0xFFFF);
        return reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(win32::ToUpper16(c)));
    }
    win32::UpperInPlace(text, wcslen(text));
    return text;
}

LPWSTR CharLowerW(LPWSTR text)
{
    if (IsSingleCharacter(text))
    {
        const auto c = static_cast<WCHAR>(reinterpret_cast<std::uintptr_t>(text) & 0xFFFF);
        return reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(win32::ToLower16(c)));
    }
    win32::LowerInPlace(text, wcslen(text));
    return text;
}

DWORD CharUpperBuffW(LPWSTR text, DWORD length)
{
    if (text == nullptr)
        return 0;
    // The length is used as given; no terminator is looked for.
    win32::UpperInPlace(text, length);
    return length;
}

DWORD CharLowerBuffW(LPWSTR text, DWORD length)
{
    if (text == nullptr)
        return 0;
    win32::LowerInPlace(text, length);
    return length;
}

namespace
{
bool IsCombining(char32_t cp)
{
    const auto t = u_charType(static_cast<UChar32>(cp));
    return t == U_NON_SPACING_MARK || t == U_ENCLOSING_MARK || t == U_COMBINING_SPACING_MARK;
}

// Code point at p, and its length in units (a lone surrogate is one unit).
char32_t CodePointAt(const WCHAR* p, int& units)
{
    // p[1] is read only after a high surrogate, which is not the terminator, so the read stays
    // inside the string.
    if (IsHigh(p[0]) && IsLow(p[1]))
    {
        units = 2;
        return 0x10000 + ((static_cast<char32_t>(p[0]) - 0xD800) << 10) + (p[1] - 0xDC00);
    }
    units = 1;
    return p[0];
}
} // namespace

// Steps over one code point and the combining marks after it: an e followed by U+0301 is passed as
// one character of two units. At the terminator it stays put.
LPWSTR CharNextW(LPCWSTR text)
{
    if (text == nullptr || *text == 0)
        return const_cast<LPWSTR>(text);
    int units = 0;
    CodePointAt(text, units);
    text += units;
    while (*text != 0)
    {
        const char32_t cp = CodePointAt(text, units);
        if (!IsCombining(cp))
            break;
        text += units;
    }
    return const_cast<LPWSTR>(text);
}

LPWSTR CharPrevW(LPCWSTR start, LPCWSTR text)
{
    // A position at or before the start gives the start.
    if (start == nullptr || text == nullptr || text <= start)
        return const_cast<LPWSTR>(start);
    // Walk forward from the start: characters are only known left to right.
    LPCWSTR prev = start;
    // For a, e, U+0301, b with text at the b, p goes 0, 1, 3 and prev ends at 1, the e. The cost
    // grows with the distance from the start.
    for (LPCWSTR p = start; p < text && *p != 0;)
    {
        prev = p;
        p = CharNextW(p);
    }
    return const_cast<LPWSTR>(prev);
}

int lstrlenW(LPCWSTR s) { return s == nullptr ? 0 : static_cast<int>(wcslen(s)); }

// Compares by language, not by unit value, and takes null as empty, both through wcscoll.
int lstrcmpW(LPCWSTR a, LPCWSTR b) { return wcscoll(a, b); }

int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return _wcsicoll(a, b); }

LPWSTR lstrcpynW(LPWSTR dest, LPCWSTR src, int maxLength)
{
    if (dest == nullptr || src == nullptr)
        return nullptr;
    // With no room even for a terminator, the destination is left untouched.
    if (maxLength <= 0)
        return dest;
    int i = 0;
    // Keeps one unit for the terminator: maxLength 5 copies "abcd" from "abcdef".
    for (; i < maxLength - 1 && src[i] != 0; ++i)
        dest[i] = src[i];
    dest[i] = 0;
    return dest;
}

// Compares alternating runs of digits and other text, digits by numeric value. "file10" sorts
// after "file9": the text runs are equal, then two digits beat one.
int StrCmpLogicalW(LPCWSTR a, LPCWSTR b)
{
    a = OrEmpty(a);
    b = OrEmpty(b);
    const auto isDigit = [](WCHAR c) { return c >= u'0' && c <= u'9'; };
    while (*a != 0 && *b != 0)
    {
        if (isDigit(*a) && isDigit(*b))
        {
            // Drops leading zeros but keeps the last digit, so 0 stays a number. As a result "a01"
            // and "a1" compare equal.
            while (*a == u'0' && isDigit(a[1]))
                ++a;
            while (*b == u'0' && isDigit(b[1]))
                ++b;
            std::size_t la = 0, lb = 0;
            while (isDigit(a[la]))
                ++la;
            while (isDigit(b[lb]))
                ++lb;
            // Without leading zeros the longer run is the larger number, and at equal length unit
            // order is numeric order. No conversion takes place, so long runs cannot overflow.
            if (la != lb)
                return la < lb ? -1 : 1;
            const int c = wcsncmp(a, b, la);
            if (c != 0)
                return c < 0 ? -1 : 1;
            a += la;
            b += lb;
            continue;
        }
        // The runs up to the next digit (or the end) on each side.
        std::size_t la = 0, lb = 0;
        while (a[la] != 0 && !isDigit(a[la]))
            ++la;
        while (b[lb] != 0 && !isDigit(b[lb]))
            ++lb;
        // Both strings have units left, so a zero length means that side stands at a digit while
        // the other does not.
        if (la == 0 || lb == 0)
            return la == 0 ? -1 : 1; // digits before other characters
        const int c = Collate(a, la, b, lb, true);
        if (c != 0)
            return c;
        a += la;
        b += lb;
    }
    if (*a == 0 && *b == 0)
        return 0;
    // One string ran out with everything before equal; the shorter one sorts first.
    return *a == 0 ? -1 : 1;
}
