// Ini files ("profiles"): sections of key=value lines, read and written with
// the rules the system's callers rely on.
//
// - Files are UTF-8 on disk (a UTF-8 or UTF-16 byte-order mark is honoured on
//   reading); a file that used "\r\n" keeps it, others get "\n". A file name
//   without a leading '/' is taken in $XDG_CONFIG_HOME/Vor Systems.
// - Section and key names compare case-insensitively, with blanks around them
//   ignored; the first section and the first key of a name win. Lines that
//   begin with ';' are comments; they and every line the calls do not touch
//   are kept as they are when the file is written.
// - Values come back without surrounding blanks and without one pair of
//   matching quotes ('...' or "...") around them.
// - Every write replaces the file in one step (a new file renamed over the
//   old), so a reader never sees half a file.
//
// Lists (section names, key names, section lines) are NUL-separated and end
// with a second NUL. When a list does not fit, it is cut, ended with two NULs
// and nSize - 2 is returned; a single value that does not fit is cut to
// nSize - 1 characters and nSize - 1 is returned.
#pragma once

#include "Platform/win32/Types.h"

// With lpAppName null: the section names. With lpKeyName null: the key names
// of the section. Otherwise the value, or lpDefault (null: "") with its
// trailing blanks removed when the key is missing. Returns the number of
// characters copied without the final terminator.
DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName);
// The value read as a decimal number (or hexadecimal after "0x"), with an
// optional sign; a value without digits is 0; a missing key gives nDefault.
// A negative number comes back as its two's complement.
UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName);
// Sets a value (creating file, section and key as needed). A null lpString
// deletes the key, a null lpKeyName the whole section. All three null only
// flushes (nothing is cached). FALSE with the last error set on failure.
BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName);
DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName);
// The section's "key=value" lines (comments and blank lines left out).
DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
// Replaces the section's lines by the NUL-separated list lpString (null
// deletes the section); the section is added at the end when it is missing.
BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName);

#define GetPrivateProfileString GetPrivateProfileStringW
#define GetPrivateProfileInt GetPrivateProfileIntW
#define WritePrivateProfileString WritePrivateProfileStringW
#define GetPrivateProfileSectionNames GetPrivateProfileSectionNamesW
#define GetPrivateProfileSection GetPrivateProfileSectionW
#define WritePrivateProfileSection WritePrivateProfileSectionW
