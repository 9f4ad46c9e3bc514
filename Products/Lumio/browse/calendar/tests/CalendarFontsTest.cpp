// The calendar's names and fonts in the user's language: the month and
// weekday tables and the year-month heading for users in the United
// States, France (two-letter weekdays, months ending before their period),
// Germany, Japan and Finland; the fonts made for each, and the character
// set, face and weights chosen for each language and calendar type.
#include "Products/Lumio/browse/calendar/CalendarFonts.h"
#include "Products/Lumio/browse/calendar/CalendarNames.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/src/RegionalSettings.h"
#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace calendar_fonts_test
{
// Turns UTF-16 text into UTF-8 so that it compares directly with the narrow literals in the tests
// and reads plainly in a failure message.
std::string N(const std::u16string& text) { return win32::Utf16ToUtf8(text); }
std::string Face(const LOGFONTW& font) { return N(std::u16string(font.lfFaceName)); }

// Runs its tests under locales chosen through LC_ALL, which belongs to the whole process. TearDown
// therefore drops the variable and builds the tables again; otherwise a later test in the same run
// would see the last locale used here.
class InLocale : public ::testing::Test
{
protected:
    void TearDown() override { Use(nullptr); }
    // The user's locale becomes this one, as a new session reads it.
    static void Use(const char* locale)
    {
        // The variable changes before anything is read again, and the name tables come last: they
        // keep their names until the next build, so built any earlier they would hold the former
        // locale's. A null locale removes LC_ALL.
        if (locale)
            ::setenv("LC_ALL", locale, 1);
        else
            ::unsetenv("LC_ALL");
        SetRegionalSettingsForTests(nullptr);
        ForgetYearMonthFormat();
        BuildNameTables();
    }
};

TEST_F(InLocale, nameMonthsAndWeekdaysAndHeadTheMonthInTheUsersLanguage)
{
    struct Case
    {
        const char* locale;
        const char *january, *shortFebruary, *shortMay, *sunday, *monday, *saturday, *heading;
        // Compared with the font set's own language flags, and used to steer the checks: french
        // for the two-letter weekdays, japanese for the small fonts' character set and face,
        // finnish for their weights.
        bool french, japanese, finnish;
    };
    // Abbreviations end before their first period; French weekdays have
    // two letters; the weekday table runs from Sunday.
    const Case cases[] = {
        {"en_US.UTF-8", "January", "Feb", "May", "Sun", "Mon", "Sat", "January 2004", false, false, false},
        {"fr_FR.UTF-8", "janvier", "f\u00E9vr", "mai", "di", "lu", "sa", "janvier 2004", true, false, false},
        {"de_DE.UTF-8", "Januar", "Feb", "Mai", "So", "Mo", "Sa", "Januar 2004", false, false, false},
        {"ja_JP.UTF-8", "1\u6708", " 2\u6708", " 5\u6708", "\u65E5", "\u6708", "\u571F", "1\u6708 2004", false, true,
         false},
        {"fi_FI.UTF-8", "tammikuu", "helmi", "touko", "su", "ma", "la", "tammikuu 2004", false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.locale);
        Use(c.locale);
        EXPECT_EQ(N(CalendarMonthName(1, /*abbreviated=*/false)), c.january);
        EXPECT_EQ(N(CalendarMonthName(2, /*abbreviated=*/true)), c.shortFebruary);
        EXPECT_EQ(N(CalendarMonthName(5, /*abbreviated=*/true)), c.shortMay);
        EXPECT_EQ(N(CalendarWeekdayName(0)), c.sunday);
        EXPECT_EQ(N(CalendarWeekdayName(1)), c.monday);
        EXPECT_EQ(N(CalendarWeekdayName(6)), c.saturday);
        // The table spells out two abbreviations; this searches all twelve, so a period left in
        // any other month shows as well.
        for (int m = 1; m <= 12; ++m)
            EXPECT_EQ(CalendarMonthName(m, true).find(u'.'), std::u16string::npos) << m;
        // The flag is part of the loop's condition, so the other locales make no pass: "Sun" has
        // three letters and the Japanese weekday one.
        for (int d = 0; d < 7 && c.french; ++d)
            EXPECT_EQ(CalendarWeekdayName(d).size(), 2u) << d;
        SYSTEMTIME january{};
        january.wYear = 2004, january.wMonth = 1, january.wDay = 1;
        EXPECT_EQ(N(FormatYearMonth(january)), c.heading);

        // The fonts the views draw with.
        const CCalendarFontSet fonts;
        // The set was made after Use, so it follows this locale. A failure ends the test here, as
        // the checks below need its fonts.
        ASSERT_TRUE(fonts.IsInitialised());
        EXPECT_EQ(fonts.GetLanguage().french, c.french);
        EXPECT_EQ(fonts.GetLanguage().japanese, c.japanese);
        EXPECT_EQ(fonts.GetLanguage().finnish, c.finnish);
        for (int f = 0; f < CCalendarFontSet::kFontCount; ++f)
        {
            const auto which = CCalendarFontSet::Font(f);
            ASSERT_NE(fonts.Get(which), nullptr) << f;
            EXPECT_EQ(fonts.Description(which).lfQuality, PROOF_QUALITY) << f;
            // What was made is what was described.
            LOGFONTW made{};
            // GetObjectW returns the number of bytes written, 0 on failure. Without this check the
            // comparisons below would run on the zeroed structure.
            ASSERT_GT(GetObjectW(fonts.Get(which), sizeof made, &made), 0);
            EXPECT_EQ(made.lfHeight, fonts.Description(which).lfHeight) << f;
            EXPECT_EQ(made.lfWeight, fonts.Description(which).lfWeight) << f;
            EXPECT_EQ(made.lfCharSet, fonts.Description(which).lfCharSet) << f;
            EXPECT_EQ(Face(made), Face(fonts.Description(which))) << f;
        }
        LOGFONTW gui{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
        // The normal pair keeps the GUI font's height, the default character set and the weights
        // 400 and 900 in all five locales. Language shows in the small and large fonts: in Finnish
        // kSmallHeavy drops to 500 while kNormalHeavy stays at 900.
        const LOGFONTW& normal = fonts.Description(CCalendarFontSet::kNormal);
        EXPECT_EQ(normal.lfHeight, gui.lfHeight);
        EXPECT_EQ(normal.lfWeight, FW_NORMAL);
        EXPECT_EQ(normal.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(fonts.Description(CCalendarFontSet::kNormalHeavy).lfWeight, FW_HEAVY);
        const LOGFONTW& small = fonts.Description(CCalendarFontSet::kSmallNormal);
        const LOGFONTW& largeHeavy = fonts.Description(CCalendarFontSet::kLargeHeavy);
        // A positive lfHeight asks for a cell height, a negative one for a character height, so
        // the sign matters as much as the number.
        EXPECT_EQ(small.lfHeight, 12);
        EXPECT_EQ(largeHeavy.lfHeight, 24);
        EXPECT_EQ(small.lfWeight, c.finnish ? FW_LIGHT : FW_NORMAL);
        EXPECT_EQ(fonts.Description(CCalendarFontSet::kSmallHeavy).lfWeight, c.finnish ? FW_MEDIUM : FW_HEAVY);
        EXPECT_EQ(small.lfCharSet, c.japanese ? kCalendarShiftJisCharset : DEFAULT_CHARSET);
        EXPECT_EQ(largeHeavy.lfCharSet, small.lfCharSet);
        EXPECT_EQ(Face(small), c.japanese ? "MS Gothic" : Face(gui));
    }
}

// Changes LC_ALL by hand after the first step instead of through Use, because Use would also
// forget the year-month picture and build the tables, the two things whose timing is tested here.
TEST_F(InLocale, keepTheYearMonthPictureFirstReadAndBuildTheTablesAnewOnAsking)
{
    SYSTEMTIME may{};
    may.wYear = 2010, may.wMonth = 5, may.wDay = 1;
    Use("de_DE.UTF-8");
    EXPECT_EQ(N(FormatYearMonth(may)), "Mai 2010");
    EXPECT_EQ(N(CalendarMonthName(3, false)), "M\u00E4rz");
    // The user switches to French: the names follow once the tables are
    // built again; the picture stays (its names are the locale's).
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    SetRegionalSettingsForTests(nullptr);
    // Still German although the settings were already reset: the name comes from the table, not
    // from the current locale.
    EXPECT_EQ(N(CalendarMonthName(3, false)), "M\u00E4rz");
    BuildNameTables();
    EXPECT_EQ(N(CalendarMonthName(3, false)), "mars");
    EXPECT_EQ(N(FormatYearMonth(may)), "mai 2010");
}

TEST_F(InLocale, giveAfternoonAndMorningDesignatorsOnlyWhereTheClockHasThem)
{
    Use("en_US.UTF-8");
    EXPECT_EQ(N(CalendarHalfDayName(false)), "AM");
    EXPECT_EQ(N(CalendarHalfDayName(true)), "PM");
    // The 2nd of March has a day and a month that could each pass for the other, so a wrong order
    // would show.
    EXPECT_EQ(N(CalendarShortDate(2009, 3, 2)), "03/02/2009");
    Use("de_DE.UTF-8");
    EXPECT_EQ(CalendarHalfDayName(false), u"");
    EXPECT_EQ(N(CalendarShortDate(2009, 3, 2)), "02.03.2009");
}

// Needs no fixture: language and calendar type are passed in as text, so the process's locale
// plays no part.
TEST(CalendarFontChoice, followsTheLanguageAndTheCalendarType)
{
    struct Case
    {
        const char16_t *language, *calendar;
        BYTE charset;
        const char* face; // "" the GUI font's
        LONG normal, heavy;
    };
    const Case cases[] = {
        {u"0411", u"1", kCalendarShiftJisCharset, "MS Gothic", FW_NORMAL, FW_HEAVY},
        {u"0411", u"2", DEFAULT_CHARSET, "", FW_NORMAL, FW_HEAVY}, // an English-style calendar
        {u"0404", u"1", kCalendarChineseBig5Charset, "", FW_NORMAL, FW_HEAVY},
        {u"1404", u"1", kCalendarChineseBig5Charset, "", FW_NORMAL, FW_HEAVY},
        {u"0804", u"1", kCalendarGb2312Charset, "", FW_NORMAL, FW_HEAVY},
        {u"1004", u"12", DEFAULT_CHARSET, "", FW_NORMAL, FW_HEAVY},
        {u"0412", u"1", kCalendarHangeulCharset, "", FW_NORMAL, FW_HEAVY},
        {u"0812", u"1", kCalendarJohabCharset, "", FW_NORMAL, FW_HEAVY},
        {u"0419", u"1", kCalendarRussianCharset, "", FW_NORMAL, FW_HEAVY},
        {u"0422", u"1", kCalendarRussianCharset, "", FW_NORMAL, FW_HEAVY},
        {u"0415", u"1", kCalendarEastEuropeCharset, "", FW_NORMAL, FW_HEAVY},
        {u"0405", u"1", kCalendarEastEuropeCharset, "", FW_NORMAL, FW_HEAVY},
        {u"040b", u"1", DEFAULT_CHARSET, "", FW_LIGHT, FW_MEDIUM},
        {u"040c", u"1", DEFAULT_CHARSET, "", FW_NORMAL, FW_HEAVY},
        {u"0409", u"1", DEFAULT_CHARSET, "", FW_NORMAL, FW_HEAVY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(N(c.language) + " " + N(c.calendar));
        // CalendarLanguageOf reduces the pair to a language description and ChooseCalendarFonts
        // picks from that. The calendar type counts too: "0411" with "1" gives Shift-JIS and MS
        // Gothic, with "2" the default character set and the GUI font's face.
        const CalendarFontChoice choice = ChooseCalendarFonts(CalendarLanguageOf(c.language, c.calendar));
        EXPECT_EQ(choice.charset, c.charset);
        EXPECT_EQ(N(choice.face), c.face);
        EXPECT_EQ(choice.normalWeight, c.normal);
        EXPECT_EQ(choice.heavyWeight, c.heavy);
    }
    // French in any of its territories; a Chinese calendar only where the
    // calendar type is not English-style.
    for (const char16_t* french : {u"040c", u"080c", u"0c0c", u"100c", u"140c", u"180c"})
        EXPECT_TRUE(CalendarLanguageOf(french, u"1").french) << N(french);
    // The six French codes above share the ending "0c"; this one ends differently.
    EXPECT_FALSE(CalendarLanguageOf(u"0410", u"1").french);
    EXPECT_TRUE(CalendarLanguageOf(u"0404", u"1").ChineseCalendar());
    // Same language as the line before, so the calendar type alone turns the answer.
    EXPECT_FALSE(CalendarLanguageOf(u"0404", u"9").ChineseCalendar());
    EXPECT_FALSE(CalendarLanguageOf(u"0411", u"1").ChineseCalendar());
}
} // namespace calendar_fonts_test
