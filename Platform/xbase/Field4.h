// Column access on a table's record buffer.
//
// Reads answer the value of the current buffer; assignments change the buffer
// (written by d4write, d4append or the next move). Text is UTF-8.
#pragma once

#include "Platform/xbase/Data4.h"
#include "Platform/xbase/MemoBytes.h"

#include <cstdint>
#include <string>
#include <string_view>

const char* f4name(const FIELD4* field);
int f4type(const FIELD4* field); // the type letter: 'C', 'B', 'I', 'D', '7', 'T', 'M', 'X', 'L', 'N', 'F'
int f4len(const FIELD4* field);
int f4decimals(const FIELD4* field);
int f4nulls(const FIELD4* field); // r4autoIncrement, r4autoTimestamp or 0
DATA4* f4data(const FIELD4* field);

// The value as text, NUL-terminated, valid until the next call on the table:
// C, N, F, D and L as stored (blank-padded); B, I as decimal numbers; "7" and
// T as "CCYYMMDDhh:mm:ss.mmm" (empty for a blank date-time); M and X the memo.
const char* f4str(FIELD4* field);
// The value as text with trailing blanks removed.
std::string f4strTrim(FIELD4* field);
// For C, N, F, D and L columns: f4strTrim's text as a view into the record
// buffer (valid until the buffer changes), without a copy; false for the
// other types.
bool f4strTrimView(FIELD4* field, std::string_view& text);
// The column's raw bytes in the record buffer (f4len of them).
const char* f4ptr(const FIELD4* field);

double f4double(FIELD4* field);
int f4int(FIELD4* field);
long f4long(FIELD4* field);
// The value as a double rounded half away from zero to 64 bits.
std::int64_t f4int64(FIELD4* field);
int f4true(FIELD4* field); // L: 1 for T/Y; numbers: non-zero
// "7" and T columns: the Julian day and milliseconds of the day (0 when blank).
void f4dateTime(FIELD4* field, long* julianDay, long* milliseconds);

// Assigns text: cut to the width (C), converted for the other types (B, I,
// N, F from a number text, D from "CCYYMMDD", "7" and T from
// "CCYYMMDDhh:mm:ss.mmm" or "CCYYMMDD", L from T/F/Y/N). M and X take the
// text as the memo.
void f4assign(FIELD4* field, const char* text);
void f4assignN(FIELD4* field, const char* text, unsigned length);
void f4assignDouble(FIELD4* field, double value);
void f4assignInt(FIELD4* field, int value);
void f4assignLong(FIELD4* field, long value);
void f4assignDateTime(FIELD4* field, long julianDay, long milliseconds);
// Blank value: blanks for text, zero for binary numbers and date-times, no memo.
void f4blank(FIELD4* field);

// ---- memo columns (M and X) ------------------------------------------------
// The memo bytes (NUL-terminated for convenience) and their count; "" when
// none. A memo pointer outside the memo file reads as empty and raises e4memo.
const char* f4memoStr(FIELD4* field);
const char* f4memoPtr(FIELD4* field);
unsigned f4memoLen(FIELD4* field);
// The memo bytes into out, as f4memoPtr and f4memoLen give them (and with
// the same error), without keeping a copy in the column: a memo not yet
// loaded is read from the file straight into out, over the bytes out held
// (a caller reading many rows keeps one buffer and has nothing zeroed or
// copied twice). r4success, or the error code.
int f4memoRead(FIELD4* field, MemoBytes& out);
int f4memoAssign(FIELD4* field, const char* text);
int f4memoAssignN(FIELD4* field, const char* bytes, unsigned length);

// ---- dates ----------------------------------------------------------------
// Julian day number of a proleptic Gregorian date (1 January 1 is 1721426),
// and back (false for a day outside years 1..9999).
long date4julian(int year, int month, int day);
bool date4parts(long julianDay, int* year, int* month, int* day);
// "CCYYMMDDhh:mm:ss.mmm" of a Julian day and milliseconds.
std::string date4timeText(long julianDay, long milliseconds);
// Parses "CCYYMMDD" optionally followed by "hh:mm:ss.mmm" (or "hh:mm:ss");
// false for malformed text or impossible values.
bool date4timeParse(const char* text, long* julianDay, long* milliseconds);
// A date as text after a picture: CCYY (or CC and YY) the year, MM the
// month, DD the day, other characters as they are; blanks for day 0.
std::string date4format(const char* picture, long julianDay);
// The current UTC time as a Julian day and milliseconds of the day.
void date4timeNow(long* julianDay, long* milliseconds);
