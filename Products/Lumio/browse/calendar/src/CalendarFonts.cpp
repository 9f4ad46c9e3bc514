/*
 * Turns the user's Windows locale into a set of GDI fonts for the calendar. The locale's language
 * id and calendar type become language flags, the flags select a charset, a face and a pair of
 * weights, and Refresh builds the font handles from those. The font set owns the handles: Refresh
 * deletes the old ones before making new ones, so a handle fetched earlier is invalid afterwards.
 */
#include "Products/Lumio/browse/calendar/CalendarFonts.h"

#include "Common/foundation/LocaleFormat.h"

#include <algorithm>
#include <initializer_list>

namespace calendar_fonts
{
bool OneOf(const std::u16string& value, std::initializer_list<const char16_t*> values)
{
    return std::any_of(values.begin(), values.end(), [&](const char16_t* v) { return value == v; });
}
} // namespace calendar_fonts

using namespace calendar_fonts;

std::u16string CalendarLocaleText(DWORD type)
{
    // The 16 units include the terminating zero. A failed call gives an empty string, which
    // matches none of the ids tested below and so ends in the default fonts.
    WCHAR text[16] = {};
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 16) > 0 ? std::u16string(text) : std::u16string();
}

bool IsEnglishStyleCalendar(const std::u16string& type) { return OneOf(type, {u"2", u"9", u"11", u"12"}); }

CalendarLanguage CalendarLanguageOf(const std::u16string& id, const std::u16string& calendarType)
{
    CalendarLanguage l;
    l.englishCalendar = IsEnglishStyleCalendar(calendarType);
    // Ids are four hex digits compared exactly, so the letters must be lower case. No id stands in
    // two tests, so at most one language flag is set.
    l.french = OneOf(id, {u"040c", u"080c", u"0c0c", u"100c", u"140c", u"180c"});
    l.japanese = id == u"0411";
    l.traditionalChinese = OneOf(id, {u"0404", u"1404"});
    l.simplifiedChinese = OneOf(id, {u"0804", u"1004"});
    l.finnish = id == u"040b";
    l.korean = id == u"0412";
    l.koreanJohab = id == u"0812";
    l.russian = id == u"0419";
    l.polish = id == u"0415";
    l.czech = id == u"0405";
    l.ukrainian = id == u"0422";
    return l;
}

CalendarLanguage ReadCalendarLanguage()
{
    return CalendarLanguageOf(CalendarLocaleText(LOCALE_IDEFAULTLANGUAGE), CalendarLocaleText(LOCALE_ICALENDARTYPE));
}

CalendarFontChoice ChooseCalendarFonts(const CalendarLanguage& l)
{
    CalendarFontChoice c;
    // The first three branches need a non-English calendar type; Korean and the later ones ignore
    // it. Id 0411 with calendar type 2 therefore falls through to the defaults of
    // CalendarFontChoice.
    if (l.japanese && !l.englishCalendar)
        c.charset = kCalendarShiftJisCharset, c.face = u"MS Gothic";
    else if (l.traditionalChinese && !l.englishCalendar)
        c.charset = kCalendarChineseBig5Charset;
    else if (l.simplifiedChinese && !l.englishCalendar)
        c.charset = kCalendarGb2312Charset;
    else if (l.korean)
        c.charset = kCalendarHangeulCharset;
    else if (l.koreanJohab)
        c.charset = kCalendarJohabCharset;
    else if (l.russian || l.ukrainian)
        c.charset = kCalendarRussianCharset;
    else if (l.polish || l.czech)
        c.charset = kCalendarEastEuropeCharset;
    else if (l.finnish)
        c.normalWeight = FW_LIGHT, c.heavyWeight = FW_MEDIUM;
    return c;
}

CCalendarFontSet::CCalendarFontSet() { Refresh(); }

CCalendarFontSet::~CCalendarFontSet() { DeleteFonts(); }

void CCalendarFontSet::DeleteFonts()
{
    for (HFONT& font : fonts)
    {
        if (font)
            DeleteObject(font);
        font = nullptr;
    }
    initialised = false;
}

void CCalendarFontSet::Refresh()
{
    if (initialised)
        DeleteFonts();
    language = ReadCalendarLanguage();
    LOGFONTW gui{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    gui.lfQuality = PROOF_QUALITY;
    gui.lfCharSet = DEFAULT_CHARSET;
    // These two are copied before the language choice is applied, so they keep the stock face,
    // height and DEFAULT_CHARSET.
    descriptions[kNormal] = gui;
    descriptions[kNormal].lfWeight = FW_NORMAL;
    descriptions[kNormalHeavy] = gui;
    descriptions[kNormalHeavy].lfWeight = FW_HEAVY;
    const CalendarFontChoice choice = ChooseCalendarFonts(language);
    LOGFONTW sized = gui;
    sized.lfCharSet = choice.charset;
    if (!choice.face.empty())
    {
        // Zeroing first removes the tail of a longer stock name, and copying at most LF_FACESIZE -
        // 1 units leaves the terminator in place.
        std::fill(std::begin(sized.lfFaceName), std::end(sized.lfFaceName), u'\0');
        std::copy_n(choice.face.begin(), std::min<size_t>(choice.face.size(), LF_FACESIZE - 1), sized.lfFaceName);
    }
    const auto make = [&](Font which, LONG height, LONG weight) {
        descriptions[which] = sized;
        descriptions[which].lfHeight = height;
        descriptions[which].lfWeight = weight;
    };
    make(kSmallNormal, kSmallHeight, choice.normalWeight);
    make(kLargeNormal, kLargeHeight, choice.normalWeight);
    make(kSmallHeavy, kSmallHeight, choice.heavyWeight);
    make(kLargeHeavy, kLargeHeight, choice.heavyWeight);
    for (int i = 0; i < kFontCount; ++i)
        fonts[i] = CreateFontIndirectW(&descriptions[i]);
    initialised = true;
}
