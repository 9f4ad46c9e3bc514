// How the system shows numbers, byte sizes, dates and times to the user (in
// the user's regional settings), the EXIF date form, and UTF-8 conversions
// into allocated buffers.
//
// The regional settings come from the user's locale (LC_ALL, LC_NUMERIC,
// LC_TIME, LANG) and are read once per process: the short-date and time
// pictures are built from the locale's date and time formats ("%d.%m.%Y"
// gives "dd.MM.yyyy"), the separators and digit grouping from its numeric
// conventions. Pictures use the letters d, dd, ddd, dddd, M, MM, MMM, MMMM,
// y, yy, yyyy, h, hh, H, HH, m, mm, s, ss, t, tt; text in single quotes is
// copied.
#pragma once

#include "Platform/win32/Locale.h"
#include "Platform/win32/Types.h"

#include <string>

// ---- dates and times ----------------------------------------------------------
// "YYYY:MM:DD hh:mm:ss" into out (at least 50 characters); 1.
int FormatExifDateTime(const SYSTEMTIME& time, LPWSTR out);
// -1, 0 or 1 as a is earlier, equal or later (as file times; a time that has
// no file time compares field by field).
int CompareSystemTimes(const SYSTEMTIME& a, const SYSTEMTIME& b);
// Year 1701 to 2399, month at most 12, day at most 31.
bool IsPlausibleDate(const SYSTEMTIME& date);
// The user's short-date picture and/or time picture, one space between.
void GetLocalDateTimeFormat(LPWSTR out, int outSize, BOOL withDate, BOOL withTime);
// The date and/or time in the user's pictures, one space between.
void FormatDateTimeLocal(const SYSTEMTIME& time, LPWSTR out, int outSize, BOOL withDate, BOOL withTime);
// The date in a picture ("MMMM, yyyy"), or with a null picture in the
// user's short date (DATE_SHORTDATE), long date (DATE_LONGDATE) or month
// heading (DATE_YEARMONTH, the LOCALE_SYEARMONTH picture); only the
// user's own locale is known, whatever locale is asked for. The characters
// written with the terminator; 0 when out is too small (with size 0: the
// characters needed).
#define DATE_SHORTDATE 0x00000001u
#define DATE_LONGDATE 0x00000002u
#define DATE_YEARMONTH 0x00000008u
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int size);
// The time in a picture ("h:mm tt"), or with a null picture in the user's
// time picture; flags are not looked at. Results as GetDateFormatW's.
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int size);
// A UTC file time shown in local time.
void FormatFileTimeLocal(const FILETIME& time, LPWSTR out, int outSize, BOOL withDate, BOOL withTime);

// The user's regional settings by item, as text; only the user's own
// locale is known. The language (LOCALE_IDEFAULTLANGUAGE) is the language
// identifier of the locale's language and territory in four hex digits
// ("040c"), the calendar type always "1" (Gregorian); names of days run
// from Monday (LOCALE_SDAYNAME1) as the first day of the week does (0
// Monday to 6 Sunday). The characters written with the terminator; 0 for an
// unknown item or when out is too small (with size 0: the characters needed).
using LCTYPE = DWORD;
#define LOCALE_IMEASURE 0x0000000Du // "0" metric, "1" US (LC_MEASUREMENT)
#define LOCALE_SDECIMAL 0x0000000Eu
#define LOCALE_STHOUSAND 0x0000000Fu
#define LOCALE_SGROUPING 0x00000010u
#define LOCALE_SCURRENCY 0x00000014u
#define LOCALE_SMONDECIMALSEP 0x00000016u
#define LOCALE_SMONTHOUSANDSEP 0x00000017u
#define LOCALE_SMONGROUPING 0x00000018u
#define LOCALE_ICURRDIGITS 0x00000019u
#define LOCALE_ICURRENCY 0x0000001Bu
#define LOCALE_SDATE 0x0000001Du
#define LOCALE_STIME 0x0000001Eu
#define LOCALE_SSHORTDATE 0x0000001Fu
#define LOCALE_ITIME 0x00000023u
#define LOCALE_S1159 0x00000028u
#define LOCALE_S2359 0x00000029u
#define LOCALE_SNEGATIVESIGN 0x00000051u
#define LOCALE_IDEFAULTLANGUAGE 0x00000009u
#define LOCALE_SDAYNAME1 0x0000002Au // to LOCALE_SDAYNAME7 0x30
#define LOCALE_SABBREVDAYNAME1 0x00000031u // to 0x37
#define LOCALE_SMONTHNAME1 0x00000038u // to LOCALE_SMONTHNAME12 0x43
#define LOCALE_SABBREVMONTHNAME1 0x00000044u // to 0x4F
#define LOCALE_SYEARMONTH 0x00001006u
#define LOCALE_ICALENDARTYPE 0x00001009u
#define LOCALE_IFIRSTDAYOFWEEK 0x0000100Cu
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR out, int size);

// ---- numbers --------------------------------------------------------------------
// The decimal digits grouped by the user's settings, no decimals; the
// characters written with the terminator, 0 when they do not fit.
int FormatInt64Grouped(LONGLONG value, LPWSTR out, int outSize);
int FormatNumberGrouped(LONG value, LPWSTR out, int outSize);
// The count in bytes (string 3009), kilobytes (3010), megabytes (3011) or
// gigabytes (3012) with one decimal in the user's decimal separator, then
// a space and the unit when the unit string is not empty.
void FormatByteSize(HMODULE module, LONGLONG count, LPWSTR out, int outSize);
// The value with at most digits significant digits and the user's decimal
// separator; null (out still written) when the text has no decimal point.
LPWSTR FormatDoubleLocale(LPWSTR out, int outSize, int digits, double value);
// Replaces the first occurrence of the first character of the user's
// decimal separator by a point, in place, then reads the number.
float ParseDoubleLocale(LPWSTR text);
// The user's decimal separator (LOCALE_SDECIMAL), whatever its length.
std::u16string GetUserDecimalSeparator();
// The user's digit-group separator (LOCALE_STHOUSAND), whatever its length.
std::u16string GetUserGroupSeparator();
// Forgets the regional settings read so far: the next call reads the
// user's locale again (after the environment's locale changed).
void ReloadUserRegionalSettings();
// The GDI character set of the user's ANSI code page; UTF-8 has none: 0.
int GetUserDefaultCharset();
bool IsNonZero64(LONGLONG value);
// The largest integer whose square does not exceed the value.
UINT IntegerSquareRoot(UINT value);

// ---- text ---------------------------------------------------------------------------
// UTF-8 to UTF-16: the characters written with the terminator, 0 on failure.
// With size -1 a buffer of the needed size is allocated (new WCHAR[]) and
// returned through buffer (null on failure); otherwise *buffer is used.
int Utf8ToWideAlloc(const char* text, WCHAR** buffer, int size);
// UTF-16 to UTF-8 likewise (new char[]).
int WideToUtf8Alloc(LPCWSTR text, char** buffer, int size);
