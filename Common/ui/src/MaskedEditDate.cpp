/*
 * Keeps a date of two two-digit fields and a four-digit year valid while it is typed, stepped with
 * the arrow keys or set as a whole. No parsed date is stored: the getters read the window text
 * each time, and the field setters write back into it. The limits depend on each other from year
 * to month to day, so a change is followed by adjusting the fields below it. OnChar judges single
 * digits and repairs what they make invalid, GetValidText does so for a whole text, and
 * OnKillFocus deals with whatever is still incomplete.
 */
#include "Common/ui/MaskedEdit.h"
#include "MaskedEditSupport.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Sound.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

using namespace maskededit;

// ---- date -------------------------------------------------------------------------------------

CAMSEdit::DateBehavior::DateBehavior(CAMSEdit* edit)
    : Behavior(edit), m_dateMin(1900, 1, 1, 0, 0, 0), m_dateMax(9998, 12, 31, 23, 59, 59),
      m_cSep(LocaleCharacter(LOCALE_SDATE, u'/'))
{
    // Whichever of D and M comes first in the locale's short date decides the field order.
    // "dd.MM.yyyy" sets DayBeforeMonth, while "M/d/yyyy" and "yyyy-MM-dd" do not. The year's place
    // in the pattern has no effect, since the text always ends with the year.
    const CString shortDate = LocaleText(LOCALE_SSHORTDATE);
    for (char16_t c : shortDate.str())
    {
        const char16_t upper = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
        if (upper == u'M')
            break;
        if (upper == u'D')
        {
            m_uFlags |= DayBeforeMonth;
            break;
        }
    }
}

bool CAMSEdit::DateBehavior::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Any other number also gets 31, so callers must check the month themselves, as IsWithin does.
int CAMSEdit::DateBehavior::GetMaxDayOfMonth(int month, int year)
{
    switch (month)
    {
    case kFebruary: return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
    }
}

// Gives 0 until both places of the field exist, and callers take 0 as a missing field. In "12/3"
// the first field reads 12 and the second 0.
int CAMSEdit::DateBehavior::ReadField(int start) const
{
    const CString text = Text();
    return text.GetLength() < start + 2 ? 0 : TwoDigitValue(text.str(), static_cast<std::size_t>(start));
}

int CAMSEdit::DateBehavior::GetMonth() const { return ReadField(MonthStart()); }
int CAMSEdit::DateBehavior::GetDay() const { return ReadField(DayStart()); }

int CAMSEdit::DateBehavior::GetYear() const
{
    // Only the date's own characters: a time may follow with the same separator.
    const std::u16string text = Text().str().substr(0, kDateLength);
    // Reads what follows the last separator, so in a half-typed "12/3" the 3 is taken as the year.
    // ValidYear later replaces such a value, because it lies below the minimum.
    const std::size_t separator = text.rfind(m_cSep);
    if (separator == std::u16string::npos || separator == 0)
        return 0;
    int year = 0;
    for (std::size_t i = separator + 1; i < text.size() && i < separator + 1 + kYearDigits; ++i)
    {
        // FormatDate pads a year below 1000 with blanks, so leading blanks are skipped; a blank
        // after a digit ends the number.
        if (text[i] == u' ' && year == 0)
            continue;
        if (!IsDigit(text[i]))
            break;
        year = year * 10 + (text[i] - u'0');
    }
    return year;
}

COleDateTime CAMSEdit::DateBehavior::GetDate() const
{
    return COleDateTime(GetYear(), GetMonth(), GetDay(), 0, 0, 0);
}

// Sets the layout the other methods count on: two digits, separator, two digits, separator and a
// year padded to four places. For years of up to four digits that puts the separators at 2 and 5
// and the year at 6.
CString CAMSEdit::DateBehavior::FormatDate(int year, int month, int day) const
{
    const bool dayFirst = IsDayBeforeMonth();
    CString text;
    text.Format(u"%02d%c%02d%c%4d", dayFirst ? day : month, static_cast<int>(m_cSep), dayFirst ? month : day,
                static_cast<int>(m_cSep), year);
    return text;
}

// The text goes through the control's WM_SETTEXT handling, so a date outside the range is
// corrected there and not here.
void CAMSEdit::DateBehavior::SetDate(int year, int month, int day)
{
    m_pEdit->SetWindowText(FormatDate(year, month, day));
}

void CAMSEdit::DateBehavior::SetDate(const COleDateTime& date)
{
    const bool valid = date.GetStatus() == COleDateTime::valid;
    SetDate(valid ? date.GetYear() : -1, valid ? date.GetMonth() : -1, valid ? date.GetDay() : -1);
}

void CAMSEdit::DateBehavior::SetToToday() { SetDate(COleDateTime::GetCurrentTime()); }

CTime CAMSEdit::DateBehavior::GetDateAsCTime() const { return CTime(GetYear(), GetMonth(), GetDay(), 0, 0, 0); }

void CAMSEdit::DateBehavior::SetDate(const CTime& date) { SetDate(date.GetYear(), date.GetMonth(), date.GetDay()); }

void CAMSEdit::DateBehavior::SetRange(const CTime& minimum, const CTime& maximum)
{
    SetRange(COleDateTime(minimum.GetYear(), minimum.GetMonth(), minimum.GetDay(), 0, 0, 0),
             COleDateTime(maximum.GetYear(), maximum.GetMonth(), maximum.GetDay(), 0, 0, 0));
}

void CAMSEdit::DateBehavior::GetRange(CTime* minimum, CTime* maximum) const
{
    if (minimum)
        *minimum = CTime(m_dateMin.GetYear(), m_dateMin.GetMonth(), m_dateMin.GetDay(), 0, 0, 0);
    if (maximum)
        *maximum = CTime(m_dateMax.GetYear(), m_dateMax.GetMonth(), m_dateMax.GetDay(), 0, 0, 0);
}

// The minimum must not be later than the maximum, since months and days are clamped between limits
// taken from both. The present text is then brought into the new range.
void CAMSEdit::DateBehavior::SetRange(const COleDateTime& minimum, const COleDateTime& maximum)
{
    m_dateMin = minimum;
    m_dateMax = maximum;
    Redraw();
}

void CAMSEdit::DateBehavior::GetRange(COleDateTime* minimum, COleDateTime* maximum) const
{
    if (minimum)
        *minimum = m_dateMin;
    if (maximum)
        *maximum = m_dateMax;
}

void CAMSEdit::DateBehavior::SetSeparator(WCHAR separator)
{
    if (m_cSep == separator)
        return;
    m_cSep = separator;
    Redraw();
}

void CAMSEdit::DateBehavior::ShowDayBeforeMonth(bool dayFirst)
{
    SetFlag(DayBeforeMonth, dayFirst);
}

// ---- limits -----------------------------------------------------------------------------------

int CAMSEdit::DateBehavior::ValidYear(int year) const
{
    // A year below the minimum is most often an unfinished or missing one, so the current year
    // stands in for it, held within the range. With the default range 1900 to 9998, 20 gives the
    // current year and 9999 gives 9998.
    if (year < m_dateMin.GetYear())
    {
        year = COleDateTime::GetCurrentTime().GetYear();
        if (year < m_dateMin.GetYear())
            year = m_dateMin.GetYear();
    }
    return std::min(year, m_dateMax.GetYear());
}

// The range narrows the months only in its first and last year. With a minimum of 15 June 2020,
// MinMonth is 6 for 2020 and 1 for 2021; MinDay and MaxDay apply the same idea to the first and
// last month.
int CAMSEdit::DateBehavior::MinMonth(int year) const { return year == m_dateMin.GetYear() ? m_dateMin.GetMonth() : 1; }
int CAMSEdit::DateBehavior::MaxMonth(int year) const { return year == m_dateMax.GetYear() ? m_dateMax.GetMonth() : 12; }

int CAMSEdit::DateBehavior::MinDay(int year, int month) const
{
    return year == m_dateMin.GetYear() && month == m_dateMin.GetMonth() ? m_dateMin.GetDay() : 1;
}

int CAMSEdit::DateBehavior::MaxDay(int year, int month) const
{
    return year == m_dateMax.GetYear() && month == m_dateMax.GetMonth() ? m_dateMax.GetDay()
                                                                        : GetMaxDayOfMonth(month, year);
}

// Checks that the day exists in the calendar before comparing it with the range, so 30 February
// fails even far from the limits. Both limits count as within.
bool CAMSEdit::DateBehavior::IsWithin(int year, int month, int day) const
{
    if (month < 1 || month > 12 || day < 1 || day > GetMaxDayOfMonth(month, year))
        return false;
    const long key = DateKey(year, month, day);
    return key >= DateKey(m_dateMin) && key <= DateKey(m_dateMax);
}

// Clamping turns a missing month, read as 0, into the first one allowed in that year. GetValidDay
// builds on this result, so the order year, month, day must be kept.
int CAMSEdit::DateBehavior::GetValidMonth() const
{
    const int year = GetValidYear();
    return std::clamp(GetMonth(), MinMonth(year), MaxMonth(year));
}

int CAMSEdit::DateBehavior::GetValidDay() const
{
    const int year = GetValidYear();
    const int month = GetValidMonth();
    return std::clamp(GetDay(), MinDay(year, month), MaxDay(year, month));
}

// Judges a month together with the text's year and its clamped day, not by its number alone; near
// a limit the day can therefore decide the result.
bool CAMSEdit::DateBehavior::IsValidMonth(int month) const
{
    return IsWithin(GetValidYear(), month, GetValidDay());
}

bool CAMSEdit::DateBehavior::IsValidDay(int day) const { return IsWithin(GetValidYear(), GetValidMonth(), day); }

// Only the calendar date is compared; the second argument has no effect.
bool CAMSEdit::DateBehavior::IsWithinRange(const COleDateTime& date, bool) const
{
    return date.GetStatus() == COleDateTime::valid && IsWithin(date.GetYear(), date.GetMonth(), date.GetDay());
}

bool CAMSEdit::DateBehavior::IsValid() const { return IsWithin(GetYear(), GetMonth(), GetDay()); }

void CAMSEdit::DateBehavior::ShowErrorMessage() const
{
    ShowRangeMessage(u"a date", FormatDate(m_dateMin.GetYear(), m_dateMin.GetMonth(), m_dateMin.GetDay()),
                     FormatDate(m_dateMax.GetYear(), m_dateMax.GetMonth(), m_dateMax.GetDay()));
}

bool CAMSEdit::DateBehavior::CheckIfValid(bool showErrorIfNotValid)
{
    return CheckValidity(IsValid(), showErrorIfNotValid, [this] { ShowErrorMessage(); });
}

// One field replaced in place, the selection kept.
void CAMSEdit::DateBehavior::SetDay(int day)
{
    SelectionSaver saver(m_pEdit);
    CString value;
    value.Format(u"%02d%c", day, static_cast<int>(m_cSep));
    // The value carries its separator, so three places are replaced; for a field at the end of the
    // text this also adds the missing separator. If the field is not there yet, nothing is
    // selected here and the value goes in at the caret.
    const int start = DayStart();
    if (Text().GetLength() >= start + 2)
        m_pEdit->SetSel(start, start + 3);
    m_pEdit->ReplaceSel(value, TRUE);
}

void CAMSEdit::DateBehavior::SetMonth(int month)
{
    {
        // The inner block restores the user's selection before AdjustDay runs, which may replace
        // the day under a saver of its own.
        SelectionSaver saver(m_pEdit);
        CString value;
        value.Format(u"%02d%c", month, static_cast<int>(m_cSep));
        const int start = MonthStart();
        if (Text().GetLength() >= start + 2)
            m_pEdit->SetSel(start, start + 3);
        m_pEdit->ReplaceSel(value, TRUE);
    }
    AdjustDay();
}

void CAMSEdit::DateBehavior::SetYear(int year)
{
    {
        SelectionSaver saver(m_pEdit);
        CString value;
        value.Format(u"%4d", year);
        if (Text().GetLength() > kYearStart)
            m_pEdit->SetSel(kYearStart, kDateLength);
        m_pEdit->ReplaceSel(value, TRUE);
    }
    // A new year can make the day or the month invalid. Stepping 02/29/2024 up to 2025 leaves
    // month 2 valid, but AdjustDay then finds no 29th and sets 28.
    AdjustMonthAndDay();
}

// A missing day is left alone, so a date still being typed does not gain one. An invalid day
// becomes the last one allowed: 31 in a 30-day month turns into 30.
void CAMSEdit::DateBehavior::AdjustDay()
{
    const int day = GetDay();
    if (day && !IsValidDay(day))
        SetDay(MaxDay(GetValidYear(), GetValidMonth()));
}

void CAMSEdit::DateBehavior::AdjustMonthAndDay()
{
    const int month = GetMonth();
    // An invalid month falls back to the first one allowed in the year. With a maximum of 30 June
    // 2024, moving 08/15/2023 to 2024 gives 01/15/2024. SetMonth adjusts the day itself, hence the
    // early return.
    if (month && !IsValidMonth(month))
    {
        SetMonth(MinMonth(GetValidYear()));
        return;
    }
    AdjustDay();
}

// ---- digit rules ------------------------------------------------------------------------------

WCHAR CAMSEdit::DateBehavior::MinFirstDigit(bool month) const
{
    const int year = GetValidYear();
    if (month)
        return year == m_dateMin.GetYear() ? static_cast<WCHAR>(u'0' + m_dateMin.GetMonth() / 10) : u'0';
    return year == m_dateMin.GetYear() && GetValidMonth() == m_dateMin.GetMonth()
               ? static_cast<WCHAR>(u'0' + m_dateMin.GetDay() / 10)
               : u'0';
}

// In the last year the maximum month sets the bound: a maximum in June allows only 0 as its first
// digit. For days the bound comes from the length of the month, so February stops at 2.
WCHAR CAMSEdit::DateBehavior::MaxFirstDigit(bool month) const
{
    const int year = GetValidYear();
    if (month)
        return year == m_dateMax.GetYear() ? static_cast<WCHAR>(u'0' + m_dateMax.GetMonth() / 10) : u'1';
    return static_cast<WCHAR>(u'0' + MaxDay(year, GetValidMonth()) / 10);
}

bool CAMSEdit::DateBehavior::IsValidFirstDigit(bool month, WCHAR c) const
{
    return IsDigit(c) && c >= MinFirstDigit(month) && c <= MaxFirstDigit(month);
}

bool CAMSEdit::DateBehavior::IsValidSecondDigit(bool month, WCHAR first, WCHAR c) const
{
    if (!IsDigit(c) || !IsDigit(first))
        return false;
    const int year = GetValidYear();
    const int f = first - u'0';
    // After a leading 0 the second digit starts at 1, because neither month 00 nor day 00 exists.
    int low = f == 0 ? 1 : 0;
    int high = 9;
    if (month)
    {
        // Months end at 12, so a leading 1 allows 0 to 2. The limits of the range narrow this only
        // if they share the same tens digit: with a maximum of June in that year, a leading 0
        // allows 1 to 6.
        high = f == 0 ? 9 : 2;
        if (year == m_dateMax.GetYear() && f == m_dateMax.GetMonth() / 10)
            high = std::min(high, m_dateMax.GetMonth() % 10);
        if (year == m_dateMin.GetYear() && f == m_dateMin.GetMonth() / 10)
            low = std::max(low, m_dateMin.GetMonth() % 10);
    }
    else
    {
        const int monthValue = GetValidMonth();
        const int days = GetMaxDayOfMonth(monthValue, year);
        // The tens digit of the month's last day caps the units: after 2 in February 8 or 9, after
        // 3 either 0 or 1. In February a leading 3 is refused altogether by the comparison with
        // days / 10 below.
        if (f == 2 && monthValue == kFebruary)
            high = IsLeapYear(year) ? 9 : 8;
        else if (f == 3)
            high = days % 10;
        if (year == m_dateMax.GetYear() && monthValue == m_dateMax.GetMonth() && f == m_dateMax.GetDay() / 10)
            high = std::min(high, m_dateMax.GetDay() % 10);
        if (year == m_dateMin.GetYear() && monthValue == m_dateMin.GetMonth() && f == m_dateMin.GetDay() / 10)
            low = std::max(low, m_dateMin.GetDay() % 10);
        if (f > days / 10)
            return false;
    }
    const int digit = c - u'0';
    return digit >= low && digit <= high;
}

CString CAMSEdit::DateBehavior::MinYearDigits() const
{
    CString text;
    text.Format(u"%4d", m_dateMin.GetYear());
    return text;
}

CString CAMSEdit::DateBehavior::MaxYearDigits() const
{
    CString text;
    text.Format(u"%4d", m_dateMax.GetYear());
    return text;
}

bool CAMSEdit::DateBehavior::IsValidYearDigit(WCHAR c, int place) const
{
    if (!IsDigit(c) || place < 0 || place >= kYearDigits)
        return false;
    const std::u16string text = Text().str();
    std::u16string before = text.size() > static_cast<std::size_t>(kYearStart)
                                ? text.substr(kYearStart, static_cast<std::size_t>(place))
                                : std::u16string();
    // Equal lengths make the string comparison below the same as a numeric one, so places not yet
    // typed are filled with 0.
    before.resize(static_cast<std::size_t>(place), u'0');
    const std::u16string minimum = MinYearDigits().str();
    const std::u16string maximum = MaxYearDigits().str();
    // A limit's digit counts only while the digits before it are still at that limit. With a
    // minimum of 1900, the second digit after 1 must be 9, while after 2 it may be any. The later
    // max with 0 covers a minimum year padded with blanks.
    const WCHAR high = before >= maximum.substr(0, static_cast<std::size_t>(place)) ? maximum[static_cast<std::size_t>(place)] : u'9';
    const WCHAR low = before <= minimum.substr(0, static_cast<std::size_t>(place)) ? minimum[static_cast<std::size_t>(place)] : u'0';
    return c >= std::max<WCHAR>(low, u'0') && c <= high;
}

// ---- text, keys and focus ---------------------------------------------------------------------

CString CAMSEdit::DateBehavior::GetValidText() const
{
    const CString text = Text();
    // Empty stays empty, so a field may be left without a date. Other text that yields no year,
    // month or day, such as a single blank, becomes today's date below.
    if (text.IsEmpty())
        return text;
    int year = GetYear();
    int month = GetMonth();
    int day = GetDay();
    if (IsWithin(year, month, day))
        return FormatDate(year, month, day);
    if (year == 0 && month == 0 && day == 0)
    {
        const COleDateTime today = COleDateTime::GetCurrentTime();
        year = today.GetYear();
        month = today.GetMonth();
        day = today.GetDay();
    }
    // The year is settled first because it decides the allowed months, and year and month together
    // decide the days. With the default range, 02/31/2023 keeps its year and month, and the day is
    // clamped from 31 to 28.
    year = ValidYear(year);
    month = std::clamp(month, MinMonth(year), MaxMonth(year));
    day = std::clamp(day, MinDay(year, month), MaxDay(year, month));
    if (!IsWithin(year, month, day))
    {
        month = MinMonth(year);
        if (!IsWithin(year, month, day))
            day = MaxDay(year, month);
    }
    return FormatDate(year, month, day);
}

void CAMSEdit::DateBehavior::OnChar(UINT code, UINT repeat, UINT flags)
{
    if (m_pEdit->IsReadOnly())
        return;
    const auto c = static_cast<WCHAR>(code);
    int start = 0, end = 0;
    GetSel(start, end);
    const std::u16string text = Text().str();
    const int length = static_cast<int>(text.size());
    const auto one = [](WCHAR w) { return CString(std::u16string(1, w).c_str()); };
    const auto overwrite = [&](int at, const CString& entered) { Overwrite(at, length, entered); };

    if (OnControlCharacter(c, end, length))
        return;
    if (start >= kDateLength || !ShouldEnter(c))
        return;

    switch (start)
    {
    case 0:
    case 3:
    {
        // Which field starts at 0 and which at 3 depends on the day-before-month flag, so the same
        // code serves both and asks which one it has.
        const bool month = start == MonthStart();
        if (IsValidFirstDigit(month, c))
        {
            overwrite(start, one(c));
            if (start + 1 < length)
            {
                // The new first digit may not go with the old second one. In 08/15/2024, typing 1
                // at the start gives 18, so the smallest fitting second digit makes it 10. That
                // digit is left selected so that the next key replaces it.
                const int value = ReadField(start);
                if (month ? !IsValidMonth(value) : !IsValidDay(value))
                {
                    const WCHAR first = c;
                    WCHAR second = u'0';
                    while (second <= u'9' && !IsValidSecondDigit(month, first, second))
                        ++second;
                    m_pEdit->SetSel(start + 1, start + 2);
                    m_pEdit->ReplaceSel(one(second), TRUE);
                    m_pEdit->SetSel(start + 1, start + 2);
                }
            }
            if (month)
                AdjustDay();
        }
        else if (start == length && MinFirstDigit(month) == u'0' && IsValidSecondDigit(month, u'0', c))
            m_pEdit->ReplaceSel(CString((std::u16string(u"0") + c).c_str()), TRUE);
        return;
    }
    case 1:
    case 4:
    {
        const bool month = start - 1 == MonthStart();
        // Safe to index because the caret stands behind at least one character.
        const WCHAR first = text[static_cast<std::size_t>(start - 1)];
        if (IsValidSecondDigit(month, first, c))
        {
            overwrite(start, one(c));
            if (month)
            {
                // A shorter month can pull the day down: in 01/31/2023, typing 2 as the second
                // digit gives 02/28/2023. The changed day is selected, which shows the user the
                // correction and lets it be overtyped.
                const int before = GetDay();
                AdjustDay();
                if (before && GetDay() != before)
                    m_pEdit->SetSel(DayStart(), DayStart() + 2);
            }
        }
        else if (c == m_cSep && start == length && MinFirstDigit(month) == u'0' &&
                 IsValidSecondDigit(month, u'0', first))
        {
            // A separator typed after a single digit completes the field: "1" followed by the
            // separator becomes "01" plus the separator. This happens only at the end of the text,
            // where no later place can shift.
            m_pEdit->SetSel(start - 1, start);
            m_pEdit->ReplaceSel(CString((std::u16string(u"0") + first + m_cSep).c_str()), TRUE);
        }
        return;
    }
    case kFirstSeparator:
    case kSecondSeparator:
    {
        if (c == m_cSep)
        {
            overwrite(start, one(c));
            return;
        }
        // A digit typed on a separator's place may belong to the next field. It is tested by that
        // field's rules first, so that no separator goes in for a digit that would then be
        // refused. After "12", a 3 that fits the next field gives "12/3": the separator is entered
        // and OnChar runs once more one place further on.
        bool lands = false;
        if (start == kFirstSeparator)
        {
            const bool month = kFirstSeparator + 1 == MonthStart();
            lands = IsValidFirstDigit(month, c) ||
                    (start == length && MinFirstDigit(month) == u'0' && IsValidSecondDigit(month, u'0', c));
        }
        else
            lands = IsValidYearDigit(c, 0);
        if (lands)
        {
            overwrite(start, one(m_cSep));
            OnChar(code, repeat, flags);
        }
        return;
    }
    default:
    {
        const int place = start - kYearStart;
        if (!IsValidYearDigit(c, place))
            return;
        overwrite(start, one(c));
        const std::u16string now = Text().str();
        const int yearEnd = std::min(static_cast<int>(now.size()), kDateLength);
        // Later digits may clash with the new one. With a minimum of 1900, typing 1 over the 2 of
        // 2024 gives 1024; the 0 cannot follow the 1, so the rest is taken from the minimum,
        // giving 1900 with "900" selected for overtyping.
        for (int j = place + 1; kYearStart + j < yearEnd; ++j)
            if (!IsValidYearDigit(now[static_cast<std::size_t>(kYearStart + j)], j))
            {
                const CString minimum = MinYearDigits().Mid(j, yearEnd - kYearStart - j);
                m_pEdit->SetSel(kYearStart + j, yearEnd);
                m_pEdit->ReplaceSel(minimum, TRUE);
                m_pEdit->SetSel(kYearStart + j, yearEnd);
                break;
            }
        const int year = GetYear();
        // Month and day are touched only once the year lies within the range; the first digits of
        // an unfinished year would otherwise change fields the user has already entered.
        if (year >= m_dateMin.GetYear() && year <= m_dateMax.GetYear())
        {
            // Keeps the caret, or the digits selected just above, in place while the other fields
            // are rewritten.
            SelectionSaver saver(m_pEdit);
            AdjustDay();
            AdjustMonthAndDay();
        }
        return;
    }
    }
}

void CAMSEdit::DateBehavior::OnKeyDown(UINT key, UINT, UINT)
{
    if (m_pEdit->IsReadOnly())
        return;
    int start = 0, end = 0;
    GetSel(start, end);
    switch (key)
    {
    case VK_UP:
    case VK_DOWN:
    {
        const int step = key == VK_UP ? 1 : -1;
        // Steps only from a value already inside the limits to another one inside them. Month 12
        // does not go up or wrap to 1, and a missing field, read as 0, stays as it is.
        const auto within = [&](int value, int low, int high) {
            return step > 0 ? value >= low && value < high : value > low && value <= high;
        };
        // The field is chosen by the start of the selection; a caret on the separator behind a
        // field still belongs to that field.
        if (start >= kYearStart && start <= kDateLength)
        {
            const int year = GetYear();
            if (within(year, m_dateMin.GetYear(), m_dateMax.GetYear()))
                SetYear(year + step);
        }
        else if (start >= MonthStart() && start <= MonthStart() + 2)
        {
            const int month = GetMonth();
            const int year = GetValidYear();
            if (within(month, MinMonth(year), MaxMonth(year)))
                SetMonth(month + step);
        }
        else if (start >= DayStart() && start <= DayStart() + 2)
        {
            const int day = GetDay();
            const int year = GetValidYear();
            const int month = GetValidMonth();
            if (within(day, MinDay(year, month), MaxDay(year, month)))
                SetDay(day + step);
        }
        return;
    }
    case VK_DELETE: DeleteAtEndOnly(); return;
    default: CallDefault();
    }
}

void CAMSEdit::DateBehavior::OnKillFocus(CWnd*)
{
    // The default handling comes first, so the control has finished losing the focus before
    // anything below may ask for it back. The blank used for an empty text matters: GetValidText
    // returns an empty text unchanged, but turns a blank into a date.
    CallDefault();
    // An empty text set to a space becomes today's date within the range.
    ApplyFocusLossFlags(
        IsValid(), [this] { m_pEdit->SetWindowText(u" "); }, [this] { Redraw(); }, [this] { ShowErrorMessage(); });
}
