// The calendar's fonts and the languages they are chosen for. The calendar
// view owns one CCalendarFontSet that its date views and the events list
// draw with: the default GUI font in normal and heavy weight, and small
// (12) and large (24) fonts in normal and heavy weight in the character
// set and face the user's language needs (a Japanese calendar's "MS
// Gothic", the Chinese, Korean, Cyrillic and Central European sets, light
// and medium weights for Finnish). `Refresh` reads the user's language
// (LOCALE_IDEFAULTLANGUAGE) and calendar type (LOCALE_ICALENDARTYPE)
// again and makes the fonts anew; the views call it on a settings change.
//
// User-interface thread only.
#pragma once

#include "Platform/windows/Gdi.h"

#include <string>

// The character sets of the languages whose scripts the GUI font lacks.
enum CalendarCharset : BYTE
{
    kCalendarShiftJisCharset = 128,
    kCalendarHangeulCharset = 129,
    kCalendarJohabCharset = 130,
    kCalendarGb2312Charset = 134,
    kCalendarChineseBig5Charset = 136,
    kCalendarRussianCharset = 204,
    kCalendarEastEuropeCharset = 238,
};

// What the calendar's fonts and names depend on in the user's language.
struct CalendarLanguage
{
    bool englishCalendar = false; // calendar type 2, 9, 11 or 12
    bool french = false;
    bool japanese = false;
    bool traditionalChinese = false;
    bool simplifiedChinese = false;
    bool finnish = false;
    bool korean = false;
    bool koreanJohab = false;
    bool russian = false;
    bool polish = false;
    bool czech = false;
    bool ukrainian = false;
    // A Chinese language on a calendar that is not English-style: its
    // month and weekday names are shortened, its headings "yyyy年M月".
    bool ChineseCalendar() const { return (traditionalChinese || simplifiedChinese) && !englishCalendar; }
};
// The flags of a language id ("040c") and a calendar type ("1").
CalendarLanguage CalendarLanguageOf(const std::u16string& language, const std::u16string& calendarType);
// The flags of the user's locale.
CalendarLanguage ReadCalendarLanguage();
// An item of the user's locale as text (empty when it has none).
std::u16string CalendarLocaleText(DWORD type);
// Calendar types that write dates the English way.
bool IsEnglishStyleCalendar(const std::u16string& type);

// The character set, face (empty: the GUI font's) and the weights of the
// normal and heavy small and large fonts for a language.
struct CalendarFontChoice
{
    BYTE charset = DEFAULT_CHARSET;
    std::u16string face;
    LONG normalWeight = FW_NORMAL;
    LONG heavyWeight = FW_HEAVY;
};
CalendarFontChoice ChooseCalendarFonts(const CalendarLanguage& language);

class CCalendarFontSet
{
public:
    enum Font : int
    {
        kNormal = 0,
        kNormalHeavy = 1,
        kSmallNormal = 2,
        kLargeNormal = 3,
        kSmallHeavy = 4,
        kLargeHeavy = 5,
        kFontCount = 6,
    };
    static constexpr LONG kSmallHeight = 12;
    static constexpr LONG kLargeHeight = 24;

    CCalendarFontSet();
    ~CCalendarFontSet();
    CCalendarFontSet(const CCalendarFontSet&) = delete;
    CCalendarFontSet& operator=(const CCalendarFontSet&) = delete;

    // Deletes the fonts made, reads the language again and makes them anew.
    void Refresh();
    void DeleteFonts();
    bool IsInitialised() const { return initialised; }

    HFONT Get(Font which) const { return fonts[which]; }
    HFONT Normal() const { return fonts[kNormal]; }
    HFONT NormalHeavy() const { return fonts[kNormalHeavy]; }
    HFONT SmallNormal() const { return fonts[kSmallNormal]; }
    HFONT LargeNormal() const { return fonts[kLargeNormal]; }
    HFONT SmallHeavy() const { return fonts[kSmallHeavy]; }
    HFONT LargeHeavy() const { return fonts[kLargeHeavy]; }
    // The description a font was made from.
    const LOGFONTW& Description(Font which) const { return descriptions[which]; }
    const CalendarLanguage& GetLanguage() const { return language; }

private:
    HFONT fonts[kFontCount] = {};
    LOGFONTW descriptions[kFontCount] = {};
    CalendarLanguage language;
    bool initialised = false;
};
