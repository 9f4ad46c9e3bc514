// The expression language of index tags, filters and queries.
//
// An expression is parsed against a table: bare names are its columns (or
// their long names in the table's database container), ALIAS->NAME a
// column of another open table of the same context, NAME() a registered
// calculation. Values are text (C), numbers (N), logicals (L), dates (D)
// and date-times (T). Operators, loosest first: .OR., .AND., .NOT.,
// comparisons (= <> # < <= > >= $), +, unary -. Functions:
//   text       UPPER(c), LOWER(c), LEFT(c,n), RIGHT(c,n), SUBSTR(c,start[,n]),
//              PADL(c,n[,fill]), PADR(c,n[,fill]), LTRIM(c), RTRIM(c), TRIM(c),
//              ALLTRIM(c)
//   numbers    STR(n[,width[,decimals]]) (width 10), STRZERO(n,width[,decimals]),
//              VAL(c), BINTOC(n[,1|2|4]) (sortable big-endian bytes, sign
//              bit flipped)
//   dates      DTOS(d), DTOC(d[,1]), TTOC(t[,1]), DATETIME(y,m,d[,h,mi,s,ms]);
//              DTOC and TTOC without 1 follow CODE4::dateFormat, TTOC adds
//              " hh:mm:ss"; with 1 they give CCYYMMDD and CCYYMMDDhhmmss
//   others     IIF(l,a,b), DELETED()
// A text result has a fixed length (expr4len) where its arguments fix it: a
// column, a literal width.
//
// Text "=" is not exact: the left text is compared up to the length of the
// right one (a shorter left text is padded with blanks), so "ABC" = "AB" holds.
// UPPER and LOWER follow the table's code page: UTF-8 by the system's one
// simple case mapping for our own tables, the code page's own case for a
// table another program wrote in one. Text compares by bytes.
#pragma once

#include "Platform/xbase/Data4.h"

#include <string>
#include <string_view>

struct EXPR4;

// Parses an expression for a table. On failure answers null with e4expr (or
// e4exprType for mixed types) raised on the table's context; the byte offset
// of the fault is in code->exprErrorPos.
EXPR4* expr4parse(DATA4* data, const char* expression);
void expr4free(EXPR4* expr);

// The result type: 'C', 'N', 'L', 'D' or 'T'.
int expr4type(const EXPR4* expr);
// The byte length of a text result when it is fixed (columns, PADR, LEFT,
// STRZERO and their concatenations); -1 for a text of varying length; 8 for
// the other types.
int expr4len(const EXPR4* expr);
const char* expr4source(const EXPR4* expr);
DATA4* expr4data(const EXPR4* expr);

// Evaluates on the current rows. Text results go to text; numbers, dates
// (Julian day) and date-times (milliseconds since Julian day 0) to number;
// logicals to truth. r4success or a negative error.
int expr4vary(EXPR4* expr, std::string& text);
double expr4double(EXPR4* expr);
// A logical result: 1 true, 0 false; a negative error for another type.
int expr4true(EXPR4* expr);

// Registers a calculation NAME() evaluated as the expression over the table;
// replaces one of the same name. r4success or the parse error.
int expr4calcCreate(CODE4* code, DATA4* data, const char* name, const char* expression);
void expr4calcDelete(CODE4* code, const char* name);
void expr4calcReset(CODE4* code);

// The one routine that turns outside text into a string literal: the text in
// double quotes, each double quote in it written as " + '"' + " so that the
// literal ends, adds a one-character literal and goes on.
std::string expr4quote(std::string_view text);
