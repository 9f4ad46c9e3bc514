// The text forms a batch profile holds and the small text and file helpers
// the batch settings, their writers and readers, the profile folder and the
// engine share: numbers and booleans as profile attributes, plain checks and
// conversions of texts read back (they never fail; the XT table's
// conversions in XTable.h raise instead), trims and cuts by a set of
// characters, a whole percentage, writing a text file and its read-only
// switch, and the debug and trace hooks of the batch code.
//
//     CString line = Indent(12) + u"<Sepia Activated=\"" + BoolToText(0) + u"\" />\n";
//     WriteTextFile(u"/home/me/profile.xml", line.ToUtf8()); // "\n" written as CR LF
//
// The hooks write nothing; a test may listen to them. Everything here is
// free of state except the hooks, which may be set and called from any
// thread.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <functional>
#include <string>

// ---- values to text ----
CString IntToText(int value);       // "%d"
CString LongToText(LONG value);     // "%ld"
// "%f": six decimals, with a point whatever the user's locale (a profile
// written under a locale with a decimal comma reads back anywhere).
CString DoubleToText(double value);
CString BoolToText(int value);      // "true" for 1, "false" for every other value
CString Indent(int count);          // that many blanks; none for 0 or less
// Each byte as two lower-case hexadecimal digits, nothing between them.
CString BytesToHex(const BYTE* bytes, int count);

// ---- text to values ----
// Not empty and, after one optional '+' or '-', ASCII digits only ('+' is one).
bool IsIntegerText(const CString& text);
// Not empty and, after one optional sign, ASCII digits and at most one '.'
// ('-', '.' and '3.' are numbers).
bool IsNumberText(const CString& text);
// The number when the text is one (held to the int range), else 0.
int TextToInt(const CString& text);
double TextToDouble(const CString& text);
// ASCII digits with an optional sign and at most one point, read with a
// point whatever the user's locale; 0 for anything else.
double DecimalToDouble(const std::string& text);
// True only for "TRUE" in any case.
bool TextToBool(const CString& text);

// ---- cutting texts by a set of characters (the set's characters are its members) ----
CString TrimChars(const CString& text, const CString& set); // both ends; all members give ""
CString TrimSpaces(const CString& text);
// From the first character that is not a member; a text of members alone
// comes back unchanged.
CString TrimLeftChars(const CString& text, const CString& set);
// Up to the last character that is not a member; likewise.
CString TrimRightChars(const CString& text, const CString& set);
// After (before) the last member in the text; the whole text without one.
CString AfterLastOf(const CString& text, const CString& set);
CString BeforeLastOf(const CString& text, const CString& set);

// ---- other ----
// a / b held to 0..1, times 100, truncated; 0 when b is 0.
int Percent(int a, int b);
// Writes the text's bytes as they are, each line feed as CR LF, into a new
// file beside the target that replaces the target once complete (its
// permissions kept; a symbolic link's target is the file replaced). A target
// that cannot be opened for writing is refused. On any failure the file
// error is shown to the user (CFileException::ReportError), the target is
// left as it was, nothing half-written stays, and the answer is false.
bool WriteTextFile(const CString& path, const std::string& text);
// The read-only attribute (the owner's write bit) switched to the wanted
// state when it differs; the other bits stay. Nothing when the file's
// attributes cannot be read.
void SetFileReadOnly(const CString& path, int readOnly);

// ---- hooks ----
// Debug lines of the settings dumps and trace lines of the batch code:
// they go nowhere unless a hook listens.
void DebugLine(const CString& text);
void DebugValue(const CString& label, const CString& value); // heard as label + value
void BatchTrace(const WCHAR* format, ...);
using BatchTextHook = std::function<void(const CString& line)>;
// Both answer the hook they replace; an empty hook stops listening.
BatchTextHook SetBatchDebugHook(BatchTextHook hook);
BatchTextHook SetBatchTraceHook(BatchTextHook hook);
