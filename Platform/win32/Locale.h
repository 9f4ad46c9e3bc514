// Language identifiers of the user and of the calling thread.
//
// The user's language comes from the locale the environment names (LC_ALL,
// then LC_MESSAGES, then LANG: "de_DE.UTF-8" is German (Germany), 0x0407);
// a language the table below does not know keeps its primary language with
// the default sub-language, and "C", "POSIX" or nothing answer English
// (United States), 0x0409. The thread locale is only kept for the thread:
// nothing in the layers formats by it.
#pragma once

#include "Platform/win32/Types.h"

#define MAKELANGID(primary, sub) (static_cast<LANGID>((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary)))
#define PRIMARYLANGID(lang) (static_cast<WORD>(lang) & 0x3FF)
#define SUBLANGID(lang) (static_cast<WORD>(lang) >> 10)
#define MAKELCID(lang, sort) (static_cast<LCID>((static_cast<DWORD>(sort) << 16) | static_cast<WORD>(lang)))
#define LANGIDFROMLCID(lcid) (static_cast<LANGID>(lcid))
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_GERMAN 0x07
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SORT_DEFAULT 0x0
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800

LANGID GetUserDefaultLangID();
LCID GetUserDefaultLCID();
LANGID GetSystemDefaultLangID();
// The calling thread's locale: the user's until SetThreadLocale changes it.
LCID GetThreadLocale();
BOOL SetThreadLocale(LCID locale);

namespace win32
{
// The identifier of a locale name such as "de_DE.UTF-8" or "fr"; 0 when the
// language is unknown.
LANGID LangIdFromLocaleName(const char* name);
} // namespace win32
