/*
 * Derives Windows language and locale identifiers from the environment's POSIX locale name. The
 * name is cut down to language and territory, looked up first among the territories with an
 * identifier of their own, and then by language alone. Nothing found is cached, so a later change
 * of the environment shows in the next call. A locale set with SetThreadLocale takes precedence in
 * GetThreadLocale, on the calling thread only.
 */
#include "Platform/win32/Locale.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
struct Language
{
    const char* code;  // ISO 639 language
    WORD primary;      // the primary language identifier
};
// Primary languages by ISO 639 code.
constexpr Language kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14},
    {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C},
    {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F}, {"id", 0x21}, {"uk", 0x22}, {"sl", 0x24}, {"et", 0x25},
    {"lv", 0x26}, {"lt", 0x27}, {"vi", 0x2A}, {"hi", 0x39},
};
struct Region
{
    const char* name;  // language_TERRITORY
    LANGID id;
};
// Territories whose identifier is not the language's default.
constexpr Region kRegions[] = {
    {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409}, {"en_IE", 0x1809},
    {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C},
    {"fr_CH", 0x100C}, {"it_CH", 0x0810}, {"nl_BE", 0x0813}, {"pt_PT", 0x0816}, {"es_MX", 0x080A},
    {"es_ES", 0x0C0A}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"sv_FI", 0x081D},
    // Chinese's default sub-language (1) is Taiwan's: the mainland and Macau
    // need their own.
    {"zh_CN", 0x0804}, {"zh_MO", 0x1404},
};

// Kept apart from the value, so that a locale of 0 set on purpose is not taken for an unset one.
thread_local bool t_localeSet = false;
thread_local LCID t_locale = 0;

const char* UserLocaleName()
{
    // The first variable that is set and not empty decides, even if its language turns out to be
    // unknown; later ones are not tried then.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(variable); v && *v)
            return v;
    return "";
}
} // namespace

namespace win32
{
LANGID LangIdFromLocaleName(const char* name)
{
    if (!name)
        return 0;
    std::string n(name);
    // Drops encoding and modifier: "de_CH.UTF-8" becomes "de_CH". With neither present, the whole
    // name stays.
    n = n.substr(0, n.find_first_of(".@"));
    if (n.empty() || n == "C" || n == "POSIX")
        return MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
    // Territories go first, since the language alone would turn "de_CH" into 0x0407 instead of
    // 0x0807.
    for (const Region& r : kRegions)
        if (n == r.name)
            return r.id;
    const std::string language = n.substr(0, n.find('_'));
    for (const Language& l : kLanguages)
        if (language == l.code)
            return MAKELANGID(l.primary, SUBLANG_DEFAULT);
    return 0;
}
} // namespace win32

LANGID GetUserDefaultLangID()
{
    const LANGID id = win32::LangIdFromLocaleName(UserLocaleName());
    // An unknown language comes back as 0 and is replaced by English here.
    return id ? id : MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
}

LCID GetUserDefaultLCID()
{
    return MAKELCID(GetUserDefaultLangID(), SORT_DEFAULT);
}

LANGID GetSystemDefaultLangID()
{
    return GetUserDefaultLangID();
}

LCID GetThreadLocale()
{
    return t_localeSet ? t_locale : GetUserDefaultLCID();
}

BOOL SetThreadLocale(LCID locale)
{
    t_locale = locale;
    t_localeSet = true;
    return TRUE;
}
