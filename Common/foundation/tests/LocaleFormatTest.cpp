#include "Common/foundation/LocaleFormat.h"

#include "Common/foundation/TextConvert.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "RegionalSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace locale_format_test {

namespace
{
std::string N(const WCHAR* s) { return s ? win32::Utf16ToUtf8(s) : std::string("<null>"); }

SYSTEMTIME Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return SYSTEMTIME{static_cast<WORD>(y), static_cast<WORD>(mo), 0, static_cast<WORD>(d),
                      static_cast<WORD>(h), static_cast<WORD>(mi), static_cast<WORD>(s), 0};
}

// Regional settings a test chooses, restored afterwards.
class WithSettings : public ::testing::Test
{
protected:
    void Use(const RegionalSettings& s) { SetRegionalSettingsForTests(&s); }
    void TearDown() override
    {
        SetRegionalSettingsForTests(nullptr);
        SetStringResourceLoader(nullptr);
    }
    static RegionalSettings Comma()
    {
        RegionalSettings s;
        s.thousands = u",";
        s.grouping = 3;
        s.decimal = u".";
        return s;
    }
};

int Units(HINSTANCE module, UINT id, LPWSTR buffer, int size)
{
    // Units only in the module the caller names.
    if (module != reinterpret_cast<HINSTANCE>(0x1000))
        return 0;
    const char16_t* names[] = {u"bytes", u"KB", u"MB", u"GB"};
    if (id < 3009 || id > 3012)
        return 0;
    wcscpy_s(buffer, static_cast<std::size_t>(size), names[id - 3009]);
    return static_cast<int>(wcslen(buffer));
}
} // namespace

TEST(TheExifDate, isWrittenWithColons)
{
    WCHAR out[50];
    EXPECT_EQ(FormatExifDateTime(Date(2010, 3, 5, 9, 4, 3), out), 1);
    EXPECT_EQ(N(out), "2010:03:05 09:04:03");
    FormatExifDateTime(Date(2009, 7, 14, 18, 5, 0), out);
    EXPECT_EQ(N(out), "2009:07:14 18:05:00");
}

TEST(SystemTimes, compareAsFileTimes)
{
    EXPECT_EQ(CompareSystemTimes(Date(2009, 1, 1), Date(2009, 1, 1)), 0);
    EXPECT_EQ(CompareSystemTimes(Date(2009, 1, 1), Date(2009, 1, 2)), -1);
    EXPECT_EQ(CompareSystemTimes(Date(2010, 1, 1), Date(2009, 12, 31, 23, 59, 59)), 1);
    SYSTEMTIME a = Date(2009, 1, 1), b = a;
    b.wDayOfWeek = 5; // not part of the time
    EXPECT_EQ(CompareSystemTimes(a, b), 0);
    EXPECT_EQ(CompareSystemTimes(Date(2009, 13, 1), Date(2009, 12, 1)), 1); // no file time: field by field
}

TEST(APlausibleDate, liesBetween1701And2399)
{
    struct Case
    {
        SYSTEMTIME d;
        bool ok;
    } cases[] = {{Date(1700, 1, 1), false}, {Date(2400, 1, 1), false}, {Date(1701, 1, 1), true},
                 {Date(2399, 12, 31), true}, {Date(2009, 0, 0), true},  {Date(2009, 13, 1), false},
                 {Date(2009, 1, 32), false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsPlausibleDate(c.d), c.ok) << c.d.wYear << "-" << c.d.wMonth << "-" << c.d.wDay;
}

TEST(StrftimeFormats, becomePictures)
{
    struct Case
    {
        const char* format;
        const char* picture;
    } cases[] = {
        {"%d.%m.%Y", "dd.MM.yyyy"}, {"%m/%d/%y", "MM/dd/yy"}, {"%r", "hh:mm:ss tt"}, {"%T", "HH:mm:ss"},
        {"%Y-%m-%d", "yyyy-MM-dd"}, {"%e %B %Y", "d MMMM yyyy"}, {"%H h %M", "HH' h 'mm"}, {"%I:%M %p", "hh:mm tt"},
        {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "yyyy\xE5\xB9\xB4MM\xE6\x9C\x88" "dd\xE6\x97\xA5"},
        {"%-d.%-m.%Y", "d.M.yyyy"}, {"it's %H", "'it''s 'HH"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::Utf16ToUtf8(PictureFromStrftime(c.format)), c.picture) << c.format;
}

TEST(LongDates, keepTheDateOfTheLocalesDateAndTime)
{
    struct Case
    {
        const char* format;
        const char* picture;
    } cases[] = {
        {"%a %b %e %H:%M:%S %Y", "dddd MMMM d yyyy"}, // the C locale's
        {"%a %d %b %Y %r %Z", "dddd dd MMMM yyyy"},   // en_US
        {"%a %d %b %Y %T %Z", "dddd dd MMMM yyyy"},   // de_DE
        {"%A %e. %B %Y %H.%M.%S", "dddd d. MMMM yyyy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::Utf16ToUtf8(LongDateFromStrftime(c.format)), c.picture) << c.format;
}

TEST(Pictures, showDatesAndTimes)
{
    RegionalSettings s;
    ReadRegionalSettings("C", s);
    const SYSTEMTIME t{2009, 7, 6, 4, 15, 6, 7, 0}; // a Saturday afternoon
    struct Case
    {
        const char16_t* picture;
        const char* text;
    } cases[] = {
        {u"dd.MM.yyyy", "04.07.2009"}, {u"d/M/yy", "4/7/09"},    {u"ddd d MMM", "Sat 4 Jul"},
        {u"dddd MMMM", "Saturday July"}, {u"h:mm:ss tt", "3:06:07 PM"}, {u"HH:mm t", "15:06 P"},
        {u"'d' dd ''", "d 04 '"},      {u"y", "9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::Utf16ToUtf8(FormatPicture(c.picture, t, s)), c.text) << N(c.picture);
    const SYSTEMTIME midnight{2009, 1, 4, 1, 0, 5, 0, 0};
    EXPECT_EQ(win32::Utf16ToUtf8(FormatPicture(u"h:mm tt", midnight, s)), "12:05 AM");
}

TEST(RealLocales, giveTheirSeparatorsAndPictures)
{
    RegionalSettings de, us;
    ASSERT_TRUE(ReadRegionalSettings("de_DE.UTF-8", de)) << "locales-all needed";
    ASSERT_TRUE(ReadRegionalSettings("en_US.UTF-8", us));
    EXPECT_EQ(win32::Utf16ToUtf8(de.decimal), ",");
    EXPECT_EQ(win32::Utf16ToUtf8(de.thousands), ".");
    EXPECT_EQ(de.grouping, 3);
    EXPECT_EQ(win32::Utf16ToUtf8(de.shortDate), "dd.MM.yyyy");
    EXPECT_EQ(win32::Utf16ToUtf8(de.time), "HH:mm:ss");
    EXPECT_EQ(win32::Utf16ToUtf8(de.months[2]), "M\xC3\xA4rz");
    EXPECT_EQ(win32::Utf16ToUtf8(us.shortDate), "MM/dd/yyyy");
    EXPECT_EQ(win32::Utf16ToUtf8(us.time), "hh:mm:ss tt");
    EXPECT_EQ(win32::Utf16ToUtf8(us.thousands), ",");
    // The measurement system: metric in Germany, US measures in the US.
    EXPECT_TRUE(de.metric);
    EXPECT_FALSE(us.metric);
    RegionalSettings none;
    EXPECT_FALSE(ReadRegionalSettings("xx_NOWHERE.UTF-8", none));
}

// LOCALE_IMEASURE answers as Windows does: "0" metric, "1" US.
TEST_F(WithSettings, theMeasurementSystemFollowsTheLocalesMeasurement)
{
    for (const auto& [locale, answer] : {std::pair{"de_DE.UTF-8", "0"}, {"en_US.UTF-8", "1"}, {"en_GB.UTF-8", "0"}})
    {
        ::setenv("LC_ALL", locale, 1);
        SetRegionalSettingsForTests(nullptr);
        WCHAR out[4] = {};
        EXPECT_EQ(GetLocaleInfoW(0, LOCALE_IMEASURE, out, 4), 2) << locale;
        EXPECT_EQ(N(out), answer) << locale;
    }
    ::unsetenv("LC_ALL");
    SetRegionalSettingsForTests(nullptr);
}

TEST_F(WithSettings, theUsersLocaleIsReadFromTheEnvironment)
{
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    SetRegionalSettingsForTests(nullptr);
    WCHAR out[64];
    EXPECT_EQ(FormatInt64Grouped(98765432101LL, out, 64), 15);
    EXPECT_EQ(N(out), "98.765.432.101");
    FormatDateTimeLocal(Date(2010, 3, 5, 9, 4, 3), out, 64, TRUE, TRUE);
    EXPECT_EQ(N(out), "05.03.2010 09:04:03");
    GetLocalDateTimeFormat(out, 64, TRUE, FALSE);
    EXPECT_EQ(N(out), "dd.MM.yyyy");
    ::unsetenv("LC_ALL");
}

TEST_F(WithSettings, numbersAreGroupedAndSigned)
{
    RegionalSettings s = Comma();
    Use(s);
    WCHAR out[64];
    EXPECT_EQ(FormatInt64Grouped(98765432101LL, out, 64), 15);
    EXPECT_EQ(N(out), "98,765,432,101");
    EXPECT_EQ(FormatNumberGrouped(-1234, out, 64), 7);
    EXPECT_EQ(N(out), "-1,234");
    EXPECT_EQ(FormatNumberGrouped(0, out, 64), 2);
    EXPECT_EQ(N(out), "0");
    EXPECT_EQ(FormatInt64Grouped(INT64_MIN, out, 64), 27);
    EXPECT_EQ(N(out), "-9,223,372,036,854,775,808");
    EXPECT_EQ(FormatNumberGrouped(123456, out, 7), 0); // "123,456" needs 8
    EXPECT_EQ(out[0], 0);
    struct Case
    {
        int order;
        const char* text;
    } orders[] = {{0, "(1,234)"}, {1, "-1,234"}, {2, "- 1,234"}, {3, "1,234-"}, {4, "1,234 -"}};
    for (const auto& c : orders)
    {
        s.negativeOrder = c.order;
        Use(s);
        FormatNumberGrouped(-1234, out, 64);
        EXPECT_EQ(N(out), c.text);
    }
    s.grouping = 0;
    Use(s);
    FormatNumberGrouped(1234567, out, 64);
    EXPECT_EQ(N(out), "1234567");
}

TEST_F(WithSettings, byteSizesChooseTheirUnit)
{
    Use(Comma());
    SetStringResourceLoader(&Units);
    struct Case
    {
        LONGLONG count;
        const char* text;
    } cases[] = {
        {999, "999 bytes"},           {-5, "-5 bytes"},           {1000, "1.0 KB"},
        {1023999, "1000.0 KB"},       {1024000, "1.0 MB"},        {1048575999, "1000.0 MB"},
        {1048576000, "1.0 GB"},       {4294967296LL, "4.0 GB"},   {0, "0 bytes"},
    };
    WCHAR out[64];
    for (const auto& c : cases)
    {
        FormatByteSize(reinterpret_cast<HINSTANCE>(0x1000), c.count, out, 64);
        EXPECT_EQ(N(out), c.text) << c.count;
    }
    RegionalSettings de = Comma();
    de.decimal = u",";
    Use(de);
    FormatByteSize(reinterpret_cast<HINSTANCE>(0x1000), 1536, out, 64);
    EXPECT_EQ(N(out), "1,5 KB");
    FormatByteSize(nullptr, 1536, out, 64); // a module without the unit strings
    EXPECT_EQ(N(out), "1,5");
    SetStringResourceLoader(nullptr);
    FormatByteSize(nullptr, 1536, out, 64);
    EXPECT_EQ(N(out), "1,5");
}

TEST_F(WithSettings, doublesUseTheUsersDecimalSeparator)
{
    RegionalSettings s = Comma();
    s.decimal = u",";
    Use(s);
    WCHAR out[32];
    EXPECT_EQ(FormatDoubleLocale(out, 32, 4, 3.14159), out);
    EXPECT_EQ(N(out), "3,142");
    EXPECT_EQ(FormatDoubleLocale(out, 32, 4, 42.0), nullptr);
    EXPECT_EQ(N(out), "42");
    WCHAR text[] = u"2,75";
    EXPECT_FLOAT_EQ(ParseDoubleLocale(text), 2.75f);
    EXPECT_EQ(N(text), "2.75");
    EXPECT_EQ(ParseDoubleLocale(nullptr), 0.0f);
}

TEST(IntegerRoots, areTheLargestWholeRoots)
{
    EXPECT_EQ(IntegerSquareRoot(15), 3u);
    EXPECT_EQ(IntegerSquareRoot(16), 4u);
    EXPECT_EQ(IntegerSquareRoot(0), 0u);
    EXPECT_EQ(IntegerSquareRoot(0xFFFFFFFFu), 65535u);
    for (UINT v = 0; v < 70000; v += 7)
    {
        const UINT r = IntegerSquareRoot(v);
        ASSERT_LE(static_cast<ULONGLONG>(r) * r, v);
        ASSERT_GT(static_cast<ULONGLONG>(r + 1) * (r + 1), v);
    }
    EXPECT_TRUE(IsNonZero64(1LL << 40));
    EXPECT_FALSE(IsNonZero64(0));
    EXPECT_EQ(GetUserDefaultCharset(), 0);
}

TEST(AllocatedConversions, sizeTheirBufferOrUseTheCallers)
{
    WCHAR* wide = nullptr;
    EXPECT_EQ(Utf8ToWideAlloc("\xE2\x82\xAC" "5", &wide, -1), 3);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), u"\u20AC5");
    delete[] wide;
    WCHAR small[2];
    WCHAR* mine = small;
    EXPECT_EQ(Utf8ToWideAlloc("abc", &mine, 2), 0);
    char* narrow = nullptr;
    EXPECT_EQ(WideToUtf8Alloc(u"\u00E9t\u00E9", &narrow, -1), 6);
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "\xC3\xA9t\xC3\xA9");
    delete[] narrow;
    char buf[8];
    char* given = buf;
    EXPECT_EQ(WideToUtf8Alloc(u"ab", &given, 8), 3);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(WideToUtf8Alloc(nullptr, &given, 8), 0);
}

TEST_F(WithSettings, fileTimesAreShownInLocalTime)
{
    ::setenv("TZ", "Europe/Berlin", 1);
    RegionalSettings s;
    ReadRegionalSettings("C", s);
    s.shortDate = u"yyyy-MM-dd";
    s.time = u"HH:mm";
    Use(s);
    SYSTEMTIME utc = Date(2009, 7, 4, 22, 30, 0);
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
    WCHAR out[64];
    FormatFileTimeLocal(ft, out, 64, TRUE, TRUE);
    EXPECT_EQ(N(out), "2009-07-05 00:30"); // summer time, two hours ahead
    FormatFileTimeLocal(ft, out, 64, FALSE, TRUE);
    EXPECT_EQ(N(out), "00:30");
    FormatFileTimeLocal(ft, out, 8, TRUE, TRUE);
    EXPECT_EQ(N(out), "2009-07"); // cut to the buffer
    ::unsetenv("TZ");
}

TEST_F(WithSettings, datesArePicturedOrWrittenInTheLocalesLongDate)
{
    struct Case
    {
        const char* locale;
        const char16_t* picture;
        DWORD flags;
        std::string text;
    } cases[] = {
        {"en_US.UTF-8", u"MMMM, yyyy", 0, "March, 2009"},
        {"de_DE.UTF-8", u"MMMM, yyyy", 0, "März, 2009"},
        {"en_US.UTF-8", u"yyyy", 0, "2009"},
        {"en_US.UTF-8", nullptr, DATE_LONGDATE, "Tuesday 17 March 2009"},
        {"de_DE.UTF-8", nullptr, DATE_LONGDATE, "Dienstag 17 März 2009"},
        {"de_DE.UTF-8", nullptr, DATE_SHORTDATE, "17.03.2009"},
    };
    const SYSTEMTIME day = Date(2009, 3, 17, 15, 30);
    for (const Case& c : cases)
    {
        RegionalSettings s;
        ASSERT_TRUE(ReadRegionalSettings(c.locale, s)) << c.locale;
        Use(s);
        WCHAR out[80];
        const int written = GetDateFormatW(LOCALE_USER_DEFAULT, c.flags, &day, c.picture, out, 80);
        EXPECT_EQ(N(out), c.text) << c.locale;
        EXPECT_EQ(written, static_cast<int>(win32::Utf8ToUtf16(c.text).size()) + 1);
        EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, c.flags, &day, c.picture, nullptr, 0), written)
            << "size 0 asks for the room needed";
        WCHAR small[4];
        EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, c.flags, &day, c.picture, small, 4), c.text.size() < 4 ? written : 0);
    }
}

TEST_F(WithSettings, timesArePicturedOrWrittenInTheLocalesTime)
{
    struct Case
    {
        const char* locale;
        const char16_t* picture;
        std::string text;
    } cases[] = {
        {"en_US.UTF-8", u"h:mm:ss tt", "3:07:09 PM"},
        {"en_US.UTF-8", u"HH:mm", "15:07"},
        {"en_US.UTF-8", u"'at' hh", "at 03"},
        {"de_DE.UTF-8", u"tt", ""}, // no designator in German
        {"de_DE.UTF-8", nullptr, "15:07:09"},
    };
    const SYSTEMTIME when = Date(2009, 3, 17, 15, 7, 9);
    for (const Case& c : cases)
    {
        RegionalSettings s;
        ASSERT_TRUE(ReadRegionalSettings(c.locale, s)) << c.locale;
        Use(s);
        WCHAR out[80];
        const int written = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &when, c.picture, out, 80);
        EXPECT_EQ(N(out), c.text) << c.locale;
        EXPECT_EQ(written, static_cast<int>(win32::Utf8ToUtf16(c.text).size()) + 1);
        EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &when, c.picture, nullptr, 0), written);
        WCHAR small[2];
        EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &when, c.picture, small, 2), c.text.size() < 2 ? written : 0);
    }
}

TEST_F(WithSettings, itemsOfTheUsersLocaleIncludeItsMoney)
{
    struct Case
    {
        const char* locale;
        LCTYPE type;
        const char* text;
    };
    const Case cases[] = {
        {"en_US.UTF-8", LOCALE_SDECIMAL, "."},        {"en_US.UTF-8", LOCALE_STHOUSAND, ","},
        {"en_US.UTF-8", LOCALE_SNEGATIVESIGN, "-"},   {"en_US.UTF-8", LOCALE_SCURRENCY, "$"},
        {"en_US.UTF-8", LOCALE_ICURRENCY, "0"},       {"en_US.UTF-8", LOCALE_ICURRDIGITS, "2"},
        {"en_US.UTF-8", LOCALE_SMONGROUPING, "3;0"},  {"en_US.UTF-8", LOCALE_SMONDECIMALSEP, "."},
        {"de_DE.UTF-8", LOCALE_SDECIMAL, ","},        {"de_DE.UTF-8", LOCALE_STHOUSAND, "."},
        {"de_DE.UTF-8", LOCALE_SCURRENCY, "\u20AC"},  {"de_DE.UTF-8", LOCALE_ICURRENCY, "3"},
        {"de_DE.UTF-8", LOCALE_SMONDECIMALSEP, ","}, {"de_DE.UTF-8", LOCALE_SMONTHOUSANDSEP, "."},
        {"en_US.UTF-8", LOCALE_SSHORTDATE, "MM/dd/yyyy"}, {"en_US.UTF-8", LOCALE_SDATE, "/"},
        {"de_DE.UTF-8", LOCALE_SSHORTDATE, "dd.MM.yyyy"}, {"de_DE.UTF-8", LOCALE_SDATE, "."},
        {"en_US.UTF-8", LOCALE_STIME, ":"},           {"en_US.UTF-8", LOCALE_ITIME, "0"},
        {"en_US.UTF-8", LOCALE_S1159, "AM"},          {"en_US.UTF-8", LOCALE_S2359, "PM"},
        {"de_DE.UTF-8", LOCALE_STIME, ":"},           {"de_DE.UTF-8", LOCALE_ITIME, "1"},
    };
    for (const Case& c : cases)
    {
        ::setenv("LC_ALL", c.locale, 1);
        SetRegionalSettingsForTests(nullptr);
        WCHAR out[16] = {};
        const int needed = GetLocaleInfoW(LOCALE_USER_DEFAULT, c.type, nullptr, 0);
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, c.type, out, 16), needed) << c.locale << " " << c.type;
        EXPECT_EQ(N(out), c.text) << c.locale << " " << c.type;
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, c.type, out, needed - 1), 0);
    }
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x7777, nullptr, 0), 0);
    ::unsetenv("LC_ALL");
    SetRegionalSettingsForTests(nullptr);
}

TEST_F(WithSettings, itemsOfTheUsersLocaleNameItsLanguageMonthsAndDays)
{
    struct Case
    {
        const char* locale;
        const char *language, *firstDay, *january, *february, *monday, *sunday, *heading;
    };
    // Days by name from Monday (LOCALE_SDAYNAME1) and abbreviated Sunday
    // (LOCALE_SABBREVDAYNAME7); the first day of the week 0 Monday, 6
    // Sunday; the heading of January 2004 in the month heading picture.
    const Case cases[] = {
        {"en_US.UTF-8", "0409", "6", "January", "Feb", "Monday", "Sun", "January 2004"},
        {"fr_FR.UTF-8", "040c", "0", "janvier", "f\u00E9vr.", "lundi", "dim.", "janvier 2004"},
        {"de_DE.UTF-8", "0407", "0", "Januar", "Feb", "Montag", "So", "Januar 2004"},
        {"ja_JP.UTF-8", "0411", "6", "1\u6708", " 2\u6708", "\u6708\u66DC\u65E5", "\u65E5", "1\u6708 2004"},
        {"fi_FI.UTF-8", "040b", "0", "tammikuu", "helmi", "maanantai", "su", "tammikuu 2004"},
        {"C", "0409", "6", "January", "Feb", "Monday", "Sun", "January 2004"},
    };
    const auto item = [](LCTYPE type) {
        WCHAR out[64] = {};
        const int needed = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, nullptr, 0);
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, type, out, 64), needed) << type;
        return N(out);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.locale);
        ::setenv("LC_ALL", c.locale, 1);
        SetRegionalSettingsForTests(nullptr);
        EXPECT_EQ(item(LOCALE_IDEFAULTLANGUAGE), c.language);
        EXPECT_EQ(item(LOCALE_ICALENDARTYPE), "1");
        EXPECT_EQ(item(LOCALE_IFIRSTDAYOFWEEK), c.firstDay);
        EXPECT_EQ(item(LOCALE_SMONTHNAME1), c.january);
        EXPECT_EQ(item(LOCALE_SABBREVMONTHNAME1 + 1), c.february);
        EXPECT_EQ(item(LOCALE_SDAYNAME1), c.monday);
        EXPECT_EQ(item(LOCALE_SABBREVDAYNAME1 + 6), c.sunday);
        EXPECT_EQ(item(LOCALE_SYEARMONTH), "MMMM yyyy");
        SYSTEMTIME january{};
        january.wYear = 2004, january.wMonth = 1, january.wDay = 1;
        WCHAR heading[64] = {};
        ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_YEARMONTH, &january, nullptr, heading, 64), 0);
        EXPECT_EQ(N(heading), c.heading);
    }
    ::unsetenv("LC_ALL");
    SetRegionalSettingsForTests(nullptr);
}

} // namespace locale_format_test
