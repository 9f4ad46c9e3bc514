/*
 * Reads, checks and edits a time of day, alone or behind a date, in the text of an edit control.
 * The text is the stored value: getters parse it at fixed offsets from m_nHourStart, and setters
 * replace the characters there or write a whole text built by FormatTime. OnChar judges a key by
 * the caret's offset from that start and hands what the place cannot take to OnAMPMChar. The
 * combined date and time behaviour reuses this code with a later m_nHourStart, so that field must
 * match the mode before the text is read.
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

// ---- time -------------------------------------------------------------------------------------

CAMSEdit::TimeBehavior::TimeBehavior(CAMSEdit* edit)
    : Behavior(edit), m_timeMin(1899, 12, 30, 0, 0, 0), m_timeMax(1899, 12, 30, kLastHour, kLastMinute, kLastMinute),
      m_cSep(LocaleCharacter(LOCALE_STIME, u':')), m_strAM(u"AM"), m_strPM(u"PM")
{
    // GetLocaleInfoW counts the terminating zero, so a result above 1 means at least one
    // character. A designator of more than two characters does not fit, the call returns 0, and AM
    // and PM from the initialiser list stay.
    WCHAR am[kDesignatorRoom] = {};
    WCHAR pm[kDesignatorRoom] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, am, kDesignatorRoom) > 1 &&
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, pm, kDesignatorRoom) > 1 &&
        std::u16string(am).size() == std::u16string(pm).size())
    {
        // Both designators are taken or neither. They must be equally long because m_nAMPMLength
        // is read from the AM text and then stands for both.
        m_strAM = am;
        m_strPM = pm;
    }
    m_nAMPMLength = m_strAM.GetLength();
    // LOCALE_ITIME yields "1" for a 24-hour clock and "0" for a 12-hour one; if the call fails,
    // the 12-hour form stays.
    WCHAR form[4] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, form, 4) > 1 && form[0] == u'1')
        m_uFlags |= TwentyFourHourFormat;
}

// Drops the date, so times can be compared whatever day they carry: 13:05:09 gives 46800 + 300 + 9
// = 47109. The largest result is 86399.
int CAMSEdit::TimeBehavior::SecondsOfDay(const COleDateTime& t)
{
    return t.GetHour() * kSecondsPerHour + t.GetMinute() * kSecondsPerMinute + t.GetSecond();
}

// 1 to 11 PM gain 12 and 12 AM becomes 0, while 12 PM stays 12. Hours outside 1 to 12 pass
// unchanged, so 15 with PM is still 15 and the caller must check the range.
int CAMSEdit::TimeBehavior::ConvertTo24Hour(int hour, bool am)
{
    if (!am && hour >= 1 && hour < kNoon)
        return hour + kNoon;
    if (am && hour == kNoon)
        return 0;
    return hour;
}

// The designator decides how the hour is read. With a valid one the hour is on the 12-hour clock:
// it is printed as given in 12-hour form and converted in 24-hour form, so 3 with PM prints 15.
// Without one the hour is on the 24-hour clock, and 12-hour form works out the designator itself.
CString CAMSEdit::TimeBehavior::FormatTime(int hour, int minute, int second, const CString& ampm) const
{
    CString designator = ampm;
    if (Is24HourFormat())
    {
        if (IsValidAMPM(designator))
            hour = ConvertTo24Hour(hour, designator == m_strAM);
    }
    else if (!IsValidAMPM(designator))
    {
        // The designator must be chosen before the hour is reduced. 15 becomes 03 PM, 12 becomes 0
        // and then 12 PM, and 0 becomes 12 AM.
        designator = hour > kNoon - 1 ? m_strPM : m_strAM;
        if (hour > kNoon - 1)
            hour -= kNoon;
        if (hour == 0)
            hour = kNoon;
    }
    const int sep = static_cast<int>(m_cSep);
    CString text;
    if (IsShowingSeconds())
    {
        if (Is24HourFormat())
            text.Format(u"%02d%c%02d%c%02d", hour, sep, minute, sep, second);
        else
            text.Format(u"%02d%c%02d%c%02d %s", hour, sep, minute, sep, second, designator.GetString());
    }
    else if (Is24HourFormat())
        text.Format(u"%02d%c%02d", hour, sep, minute);
    else
        text.Format(u"%02d%c%02d %s", hour, sep, minute, designator.GetString());
    return text;
}

// Returns -1 when the text ends before two hour characters, which callers use as "no hour".
// Reading stops at the first character that is not a digit, so "1:" gives 1 and two blanks give 0.
int CAMSEdit::TimeBehavior::GetHourFromText() const
{
    const std::u16string text = Text().str();
    const auto h = static_cast<std::size_t>(m_nHourStart);
    return text.size() < h + 2 ? -1 : TwoDigitValue(text, h);
}

// The minute stands three places after the hour start, behind two digits and a separator, so a
// text of fewer than five characters from there gives -1.
int CAMSEdit::TimeBehavior::GetMinuteFromText() const
{
    const std::u16string text = Text().str();
    const auto h = static_cast<std::size_t>(m_nHourStart);
    return text.size() < h + 5 ? -1 : TwoDigitValue(text, h + 3);
}

// Stricter than the hour and minute readers: both characters must be digits. In "10:30 AM" the
// place of the seconds holds "AM", which has to count as no seconds rather than as 0.
int CAMSEdit::TimeBehavior::GetSecondFromText() const
{
    const std::u16string text = Text().str();
    const auto at = static_cast<std::size_t>(m_nHourStart) + 6;
    if (text.size() < at + 2 || !IsDigit(text[at]) || !IsDigit(text[at + 1]))
        return -1;
    return TwoDigitValue(text, at);
}

// A missing hour, read as -1, becomes the lowest one of the range: 0 on the 24-hour range, 1 on
// the 12-hour range. Code that must tell a missing hour from a real one has to ask
// GetHourFromText.
int CAMSEdit::TimeBehavior::GetHour(bool range24) const
{
    const int hour = GetHourFromText();
    if (Is24HourFormat() || range24)
        return std::clamp(hour, 0, kLastHour);
    return std::clamp(hour, 1, kNoon);
}

int CAMSEdit::TimeBehavior::GetMinute() const { return std::clamp(GetMinuteFromText(), 0, kLastMinute); }

int CAMSEdit::TimeBehavior::GetSecond() const { return std::clamp(GetSecondFromText(), 0, kLastMinute); }

// Returns everything from the designator to the end of the text, so "10:30 AMx" gives "AMx", which
// differs from the AM symbol. The leading space is part of the search but not of the result; with
// neither symbol found the result is empty.
CString CAMSEdit::TimeBehavior::GetAMPMText() const
{
    const std::u16string text = Text().str();
    std::size_t at = text.find(u' ' + m_strAM.str());
    if (at == std::u16string::npos)
        at = text.find(u' ' + m_strPM.str());
    return at == std::u16string::npos ? CString() : CString(text.substr(at + 1).c_str());
}

CString CAMSEdit::TimeBehavior::GetValidAMPM() const
{
    const CString designator = GetAMPMText();
    return IsValidAMPM(designator) ? designator : m_strAM;
}

// The date is 30 December 1899, day zero of the OLE date type, so the value is purely a time of
// day. Missing parts have been clamped, which means a result comes back even for an incomplete
// text; IsValid tells whether it was really there.
COleDateTime CAMSEdit::TimeBehavior::GetTime() const
{
    int hour = GetHour(true);
    if (!Is24HourFormat())
        hour = ConvertTo24Hour(hour, IsAM());
    return COleDateTime(1899, 12, 30, hour, GetMinute(), GetSecond());
}

// Takes the hour on the 24-hour clock and replaces the whole text. The range limits are not
// consulted here.
void CAMSEdit::TimeBehavior::SetTime(int hour, int minute, int second)
{
    m_pEdit->SetWindowText(FormatTime(hour, minute, second));
}

void CAMSEdit::TimeBehavior::SetTime(const COleDateTime& time)
{
    SetTime(time.GetHour(), time.GetMinute(), time.GetSecond());
}

void CAMSEdit::TimeBehavior::SetToNow() { SetTime(COleDateTime::GetCurrentTime()); }

CTime CAMSEdit::TimeBehavior::GetTimeAsCTime() const
{
    const COleDateTime time = GetTime();
    return CTime(1970, 1, 1, time.GetHour(), time.GetMinute(), time.GetSecond());
}

void CAMSEdit::TimeBehavior::SetTime(const CTime& time) { SetTime(time.GetHour(), time.GetMinute(), time.GetSecond()); }

// Accepts an hour of either clock in 12-hour form: 15 is written as 03 and noted as PM. 12 is not
// reduced and leaves the designator alone, so a caller that crosses noon must also call SetAMPM.
void CAMSEdit::TimeBehavior::SetHour(int hour)
{
    bool noted = false;
    bool am = true;
    {
        SelectionSaver saver(m_pEdit);
        if (!Is24HourFormat() && hour > kNoon)
        {
            hour -= kNoon;
            noted = true;
            am = false;
        }
        CString value;
        value.Format(u"%02d%c", hour, static_cast<int>(m_cSep));
        // An hour already there is replaced together with its separator, three characters in all.
        // Otherwise the new text goes in at the current selection.
        if (GetHourFromText() >= 0)
            m_pEdit->SetSel(m_nHourStart, m_nHourStart + 3);
        m_pEdit->ReplaceSel(value, TRUE);
    }
    // Runs after the inner block so that its SelectionSaver is gone before SetAMPM creates
    // another. The designator is changed where a valid one is present, not added.
    if (noted && IsValidAMPM(GetAMPMText()))
        SetAMPM(am);
}

// With seconds shown, the separator behind the minute is rewritten too, so three characters are
// replaced instead of two. Without seconds the minute ends the time, and a 12-hour text then gets
// its designator if it lacks one.
void CAMSEdit::TimeBehavior::SetMinute(int minute)
{
    {
        SelectionSaver saver(m_pEdit);
        CString value;
        if (IsShowingSeconds())
            value.Format(u"%02d%c", minute, static_cast<int>(m_cSep));
        else
            value.Format(u"%02d", minute);
        if (GetMinuteFromText() >= 0)
            m_pEdit->SetSel(m_nHourStart + 3, m_nHourStart + (IsShowingSeconds() ? 6 : 5));
        m_pEdit->ReplaceSel(value, TRUE);
    }
    if (!IsShowingSeconds())
        AdjustAMPM();
}

// Does nothing while seconds are hidden, as their place may then hold the designator.
void CAMSEdit::TimeBehavior::SetSecond(int second)
{
    if (!IsShowingSeconds())
        return;
    {
        SelectionSaver saver(m_pEdit);
        CString value;
        value.Format(u"%02d", second);
        if (GetSecondFromText() >= 0)
            m_pEdit->SetSel(m_nHourStart + 6, m_nHourStart + 8);
        m_pEdit->ReplaceSel(value, TRUE);
    }
    AdjustAMPM();
}

// Replaces from the space before the designator to the end of the text, so a partly typed or wrong
// designator, and whatever follows it, goes as well. A 24-hour text is left alone.
void CAMSEdit::TimeBehavior::SetAMPM(bool am)
{
    if (Is24HourFormat())
        return;
    SelectionSaver saver(m_pEdit);
    m_pEdit->SetSel(AMPMStart() - 1, Text().GetLength());
    m_pEdit->ReplaceSel(CString(u" ") + (am ? m_strAM : m_strPM), TRUE);
}

// Supplies AM to a 12-hour time that has just been completed. A valid designator is kept, so
// retyping the minutes of a PM time does not turn it into AM.
void CAMSEdit::TimeBehavior::AdjustAMPM()
{
    if (!Is24HourFormat() && !IsValidAMPM(GetAMPMText()))
        SetAMPM(true);
}

// Keeps just the times of day. The minimum must not be later than the maximum: a range from 22:00
// to 06:00 does not wrap past midnight and would admit no time.
void CAMSEdit::TimeBehavior::SetRange(const COleDateTime& minimum, const COleDateTime& maximum)
{
    m_timeMin = COleDateTime(1899, 12, 30, minimum.GetHour(), minimum.GetMinute(), minimum.GetSecond());
    m_timeMax = COleDateTime(1899, 12, 30, maximum.GetHour(), maximum.GetMinute(), maximum.GetSecond());
    Redraw();
}

// Changes the time of the caller's values and keeps their dates, so the dates passed in matter. A
// null pointer skips that limit.
void CAMSEdit::TimeBehavior::GetRange(COleDateTime* minimum, COleDateTime* maximum) const
{
    const auto withTime = [](COleDateTime* value, const COleDateTime& limit) {
        if (value)
            value->SetDateTime(value->GetYear(), value->GetMonth(), value->GetDay(), limit.GetHour(),
                               limit.GetMinute(), limit.GetSecond());
    };
    withTime(minimum, m_timeMin);
    withTime(maximum, m_timeMax);
}

void CAMSEdit::TimeBehavior::SetRange(const CTime& minimum, const CTime& maximum)
{
    SetRange(COleDateTime(1899, 12, 30, minimum.GetHour(), minimum.GetMinute(), minimum.GetSecond()),
             COleDateTime(1899, 12, 30, maximum.GetHour(), maximum.GetMinute(), maximum.GetSecond()));
}

void CAMSEdit::TimeBehavior::GetRange(CTime* minimum, CTime* maximum) const
{
    const auto withTime = [](CTime* value, const COleDateTime& limit) {
        if (value)
            *value = CTime(value->GetYear(), value->GetMonth(), value->GetDay(), limit.GetHour(), limit.GetMinute(),
                           limit.GetSecond());
    };
    withTime(minimum, m_timeMin);
    withTime(maximum, m_timeMax);
}

void CAMSEdit::TimeBehavior::SetSeparator(WCHAR separator)
{
    if (m_cSep == separator)
        return;
    m_cSep = separator;
    Redraw();
}

void CAMSEdit::TimeBehavior::Set24HourFormat(bool set)
{
    SetFlag(TwentyFourHourFormat, set);
}

void CAMSEdit::TimeBehavior::ShowSeconds(bool show)
{
    SetFlag(WithSeconds, show);
}

// An empty symbol is replaced by the default because OnAMPMChar reads the first character of both.
// The AM symbol alone sets the stored length, so the two should be equally long, as the
// constructor requires of the regional ones.
void CAMSEdit::TimeBehavior::SetAMPMSymbols(const CString& am, const CString& pm)
{
    m_strAM = am.IsEmpty() ? CString(u"AM") : am;
    m_strPM = pm.IsEmpty() ? CString(u"PM") : pm;
    m_nAMPMLength = m_strAM.GetLength();
    Redraw();
}

void CAMSEdit::TimeBehavior::GetAMPMSymbols(CString* am, CString* pm) const
{
    if (am)
        *am = m_strAM;
    if (pm)
        *pm = m_strPM;
}

// Checks the form of the text first and the limits last, on request. Seconds must be present
// exactly when they are shown, a 12-hour time needs a valid designator, and a 24-hour time must
// end after its last digit.
bool CAMSEdit::TimeBehavior::IsValid(bool checkRangeAlso) const
{
    int hour = GetHourFromText();
    const int minute = GetMinuteFromText();
    if (hour < 0 || minute < 0)
        return false;
    int second = GetSecondFromText();
    if (IsShowingSeconds() != (second >= 0))
        return false;
    if (!Is24HourFormat())
    {
        const CString designator = GetAMPMText();
        if (!IsValidAMPM(designator))
            return false;
        hour = ConvertTo24Hour(hour, designator == m_strAM);
    }
    else if (Text().GetLength() > m_nHourStart + (IsShowingSeconds() ? 8 : 5))
        return false; // nothing may follow a 24-hour time
    // Hidden seconds take those of the minimum, so the minimum's own minute stays acceptable: with
    // a minimum of 08:00:30, "08:00" is tested as 08:00:30 and passes.
    if (!IsShowingSeconds())
        second = m_timeMin.GetSecond();
    // Two digits can spell up to 99, so the parts are checked before a time is built from them.
    if (hour > kLastHour || minute > kLastMinute || second > kLastMinute)
        return false;
    // The qualified name keeps this to the time of day even when the object is the combined
    // behaviour, which has its own IsWithinRange.
    return !checkRangeAlso || TimeBehavior::IsWithinRange(COleDateTime(1899, 12, 30, hour, minute, second));
}

// Both limits belong to the range, and the date of the value is ignored.
bool CAMSEdit::TimeBehavior::IsWithinRange(const COleDateTime& time, bool) const
{
    if (time.GetStatus() != COleDateTime::valid)
        return false;
    const int at = SecondsOfDay(time);
    return SecondsOfDay(m_timeMin) <= at && at <= SecondsOfDay(m_timeMax);
}

void CAMSEdit::TimeBehavior::ShowErrorMessage() const
{
    ShowRangeMessage(u"a time", FormatTime(m_timeMin.GetHour(), m_timeMin.GetMinute(), m_timeMin.GetSecond()),
                     FormatTime(m_timeMax.GetHour(), m_timeMax.GetMinute(), m_timeMax.GetSecond()));
}

bool CAMSEdit::TimeBehavior::CheckIfValid(bool showErrorIfNotValid)
{
    return CheckValidity(IsValid(), showErrorIfNotValid, [this] { ShowErrorMessage(); });
}

// A text that is already valid and in range is left untouched. Otherwise the parts are read
// through GetTime, which fills gaps, and a time outside the range moves to the nearer limit.
void CAMSEdit::TimeBehavior::AdjustWithinRange()
{
    if (IsValid(true))
        return;
    // An empty text and a single space differ for GetValidText: it returns the empty one as it is
    // but answers the space with the current time.
    if (Text().IsEmpty())
        m_pEdit->SetWindowText(u" ");
    else
        Redraw();
    const int at = SecondsOfDay(GetTime());
    if (at < SecondsOfDay(m_timeMin))
        SetTime(m_timeMin);
    else if (at > SecondsOfDay(m_timeMax))
        SetTime(m_timeMax);
}

// Leaves an empty text empty and otherwise builds a complete time in the current form. This also
// carries a text over from one form to the other: "03:20 PM" under the 24-hour form fails IsValid,
// yet its hour, minute and designator are still read and give 15:20.
CString CAMSEdit::TimeBehavior::GetValidText() const
{
    const CString text = Text();
    if (text.IsEmpty())
        return text;
    if (IsValid(false))
        return FormatTime(GetHourFromText(), GetMinuteFromText(), IsShowingSeconds() ? GetSecondFromText() : 0,
                          GetAMPMText());
    int hour = GetHourFromText();
    int minute = GetMinuteFromText();
    int second = GetSecondFromText();
    // With no part readable the current time is used. If at least one is there, the missing ones
    // become 0, so "09" turns into nine o'clock.
    if (hour < 0 && minute < 0 && second < 0)
    {
        const COleDateTime now = COleDateTime::GetCurrentTime();
        return FormatTime(now.GetHour(), now.GetMinute(), now.GetSecond());
    }
    hour = std::clamp(hour, 0, kLastHour);
    minute = std::clamp(minute, 0, kLastMinute);
    second = std::clamp(second, 0, kLastMinute);
    return FormatTime(hour, minute, second, GetAMPMText());
}

// Keeps the two hour digits within 01 to 12 or 00 to 23. The tens digit is judged alone; the units
// digit depends on the tens passed as first: up to 3 after 2 on the 24-hour clock, and on the
// 12-hour clock up to 2 after 1 and not 0 after 0.
bool CAMSEdit::TimeBehavior::IsValidHourDigit(WCHAR c, int place, WCHAR first) const
{
    if (!IsDigit(c))
        return false;
    const bool twelve = !Is24HourFormat();
    if (place == 0)
        return c <= (twelve ? u'1' : u'2');
    if (first == u'2' && !twelve)
        return c <= u'3';
    if (first == u'1' && twelve)
        return c <= u'2';
    if (first == u'0' && twelve)
        return c >= u'1';
    return true;
}

// Works by the caret's offset from the hour start: 0 and 1 are the hour, 3 and 4 the minute, 6 and
// 7 the seconds, with separators at 2 and 5. The space before the designator is at 5 or, with
// seconds, at 8. The text and its length are read once, before the edit, so branches that enter
// two characters by calling OnChar again rely on that call to read them afresh.
void CAMSEdit::TimeBehavior::OnChar(UINT code, UINT repeat, UINT flags)
{
    if (m_pEdit->IsReadOnly())
        return;
    const auto c = static_cast<WCHAR>(code);
    int start = 0, end = 0;
    GetSel(start, end);
    const std::u16string text = Text().str();
    const int length = static_cast<int>(text.size());
    const int h = m_nHourStart;
    const bool seconds = IsShowingSeconds();
    const bool twelve = !Is24HourFormat();
    const auto overwrite = [&](int at, const CString& entered) { Overwrite(at, length, entered); };
    // Overwrites, or inserts before a space (the designator's).
    const auto enter = [&](int at, const CString& entered) {
        if (at < length && text[static_cast<std::size_t>(at)] == u' ')
        {
            m_pEdit->SetSel(at, at);
            m_pEdit->ReplaceSel(entered, TRUE);
        }
        else
            overwrite(at, entered);
    };
    const auto isMinuteTens = [](WCHAR w) { return w >= u'0' && w <= u'5'; };

    if (OnControlCharacter(c, end, length))
        return;
    if (!ShouldEnter(c))
        return;

    // A place that cannot take the character clears this, and the character is then tried as a
    // designator key below.
    bool entered = true;
    switch (start - h)
    {
    // A digit too large for the tens is taken as the units when typed at the end of the text: 7
    // becomes "07".
    case 0:
        if (IsValidHourDigit(c, 0))
        {
            overwrite(start, OneCharacter(c));
            if (start + 1 < length)
            {
                // The new tens digit may clash with the units digit already there. On the 24-hour
                // clock, typing 2 over "19" gives "29", so the units are reset to 0 for "20" and
                // left selected, ready to be typed over.
                const int hour = GetHourFromText();
                if (twelve ? hour < 1 || hour > kNoon : hour > kLastHour)
                {
                    // After a leading 0 the 12-hour clock has no hour 00, so the lowest units
                    // digit is 1: typing 0 over "10" ends as "01".
                    const WCHAR lowest = twelve && c == u'0' ? u'1' : u'0';
                    m_pEdit->SetSel(start + 1, start + 2);
                    m_pEdit->ReplaceSel(OneCharacter(lowest), TRUE);
                    m_pEdit->SetSel(start + 1, start + 2);
                }
            }
        }
        else if (start == length && IsValidHourDigit(c, 1, u'0'))
            m_pEdit->ReplaceSel(CString((std::u16string(u"0") + c).c_str()), TRUE);
        else
            entered = false;
        break;
    case 1:
    {
        const WCHAR first = text[static_cast<std::size_t>(start - 1)];
        if (IsValidHourDigit(c, 1, first))
            overwrite(start, OneCharacter(c));
        else if (c == m_cSep && start == length && IsValidHourDigit(first, 1, u'0'))
        {
            // A separator typed after a single digit completes the hour: the digit is selected and
            // replaced, so "9" becomes "09:". A lone 0 on the 12-hour clock is refused by the test
            // above.
            m_pEdit->SetSel(start - 1, start);
            m_pEdit->ReplaceSel(CString((std::u16string(u"0") + first + m_cSep).c_str()), TRUE);
        }
        else
            entered = false;
        break;
    }
    case 2:
        if (c == m_cSep)
            overwrite(start, OneCharacter(c));
        else if (isMinuteTens(c))
        {
            // A minute digit typed where the separator belongs brings the separator with it. The
            // same key is then handled again from the new caret position, so 4 after "10" gives
            // "10:4".
            overwrite(start, OneCharacter(m_cSep));
            OnChar(code, repeat, flags);
        }
        else
            entered = false;
        break;
    case 3:
        if (isMinuteTens(c))
            overwrite(start, OneCharacter(c));
        else
            entered = false;
        break;
    // Without seconds this digit completes the time, so the designator is filled in here; with
    // seconds that waits for the last seconds digit.
    case 4:
        if (IsDigit(c))
        {
            overwrite(start, OneCharacter(c));
            if (!seconds)
                AdjustAMPM();
        }
        else
            entered = false;
        break;
    // Seconds are entered with enter rather than overwrite because a designator may already follow
    // the minute. In "10:30 AM" the separator goes in before the space, and " AM" moves along
    // instead of losing its space.
    case 5:
        if (seconds && c == m_cSep)
            enter(start, OneCharacter(c));
        else if (seconds && isMinuteTens(c))
        {
            enter(start, OneCharacter(m_cSep));
            OnChar(code, repeat, flags);
        }
        else if (!seconds && twelve && c == u' ')
        {
            overwrite(start, OneCharacter(c));
            AdjustAMPM();
        }
        else
            entered = false;
        break;
    case 6:
        if (seconds && isMinuteTens(c))
            enter(start, OneCharacter(c));
        else
            entered = false;
        break;
    case 7:
        if (seconds && IsDigit(c))
        {
            enter(start, OneCharacter(c));
            AdjustAMPM();
        }
        else
            entered = false;
        break;
    case 8:
        if (seconds && twelve && c == u' ')
        {
            overwrite(start, OneCharacter(c));
            AdjustAMPM();
        }
        else
            entered = false;
        break;
    default: entered = false;
    }
    if (!entered)
        OnAMPMChar(c, start, end);
}

// Handles keys for the designator of a 12-hour time. A and P choose one from wherever the caret
// is, whatever the symbols look like; other characters can complete a partly typed symbol or step
// over a character that already matches.
void CAMSEdit::TimeBehavior::OnAMPMChar(WCHAR c, int start, int end)
{
    if (Is24HourFormat() || !IsPrintable(c))
        return;
    const std::u16string text = Text().str();
    const int length = static_cast<int>(text.size());
    const int ampmStart = AMPMStart();
    if (length < ampmStart)
        return; // no designator in the text
    const WCHAR upper = UpperAscii(c);
    if (upper == u'A' || upper == u'P')
    {
        SetAMPM(upper == u'A');
        if (UpperAscii(m_strAM[0]) == u'A' && UpperAscii(m_strPM[0]) == u'P')
        {
            // The caret moves when the symbols start with A and P, as the typed letter is then the
            // one now in the text. From the space before the designator it must pass two
            // characters, from the designator's start one.
            if (start == ampmStart)
                m_pEdit->SetSel(start + 1, start + 1);
            else if (start == ampmStart - 1)
                m_pEdit->SetSel(start + 2, start + 2);
        }
        return;
    }
    // Completing a designator of which only the start is there.
    const int place = start - ampmStart;
    // Applies when the caret is behind at least one designator character at the end of the text.
    // With the symbols "am" and "pm", typing m after "10:30 p" matches the second character of
    // "pm".
    const int typedLength = length - ampmStart;
    if (place >= 1 && end == length && typedLength < m_nAMPMLength)
    {
        const WCHAR first = UpperAscii(text[static_cast<std::size_t>(ampmStart)]);
        for (const CString* designator : {&m_strAM, &m_strPM})
            if (UpperAscii((*designator)[0]) == first && place < designator->GetLength() &&
                UpperAscii((*designator)[place]) == upper)
            {
                // SetAMPM writes the whole symbol but the caret still has to pass the typed
                // character. The second call does that: the designator is now complete, so it
                // reaches the step at the end of this method.
                SetAMPM(designator == &m_strAM);
                OnAMPMChar(c, start, start);
                return;
            }
    }
    if (start == end && start >= ampmStart && start < length && UpperAscii(text[static_cast<std::size_t>(start)]) == upper)
        m_pEdit->SetSel(start + 1, start + 1);
}

// Up and Down change the part at the caret, where the position just behind a part still belongs to
// it. Parts are read from the text first, so a missing one is not invented by an arrow key.
void CAMSEdit::TimeBehavior::OnKeyDown(UINT key, UINT, UINT)
{
    if (m_pEdit->IsReadOnly())
        return;
    int start = 0, end = 0;
    GetSel(start, end);
    const int h = m_nHourStart;
    switch (key)
    {
    case VK_UP:
    case VK_DOWN:
    {
        const bool up = key == VK_UP;
        if (start >= h && start <= h + 2)
        {
            if (GetHourFromText() < 0)
                return;
            const int hour = GetHour();
            const CString designator = GetAMPMText();
            if (!Is24HourFormat() && IsValidAMPM(designator))
            {
                // The 12-hour clock runs 12, 1, 2 to 11, so the designator changes between 11 and
                // 12: Up from 11 AM gives 12 PM and Down from 12 PM gives 11 AM. Up at 11 PM and
                // Down at 12 AM do nothing, which stops the hour at the ends of the day.
                const bool am = designator == m_strAM;
                if (up && hour == kNoon - 1)
                {
                    if (am)
                    {
                        SetHour(kNoon);
                        SetAMPM(false);
                    }
                }
                else if (!up && hour == kNoon)
                {
                    if (!am)
                    {
                        SetHour(kNoon - 1);
                        SetAMPM(true);
                    }
                }
                else if (up && hour == kNoon)
                    SetHour(1);
                else if (!up && hour == 1)
                    SetHour(kNoon);
                else
                    SetHour(hour + (up ? 1 : -1));
            }
            else
            {
                // With no valid designator the half of the day is unknown, so the hour just moves
                // between its bounds and stops there.
                const int low = Is24HourFormat() ? 0 : 1;
                const int high = Is24HourFormat() ? kLastHour : kNoon;
                if (up ? hour < high : hour > low)
                    SetHour(hour + (up ? 1 : -1));
            }
        }
        else if (start >= h + 3 && start <= h + 5)
        {
            // Minutes stop at 0 and 59 and do not carry into the hour. GetMinute reports a missing
            // minute as 0, hence the separate test on the text.
            const int minute = GetMinute();
            if (GetMinuteFromText() >= 0 && (up ? minute < kLastMinute : minute > 0))
                SetMinute(minute + (up ? 1 : -1));
        }
        else if (IsShowingSeconds() && start >= h + 6 && start <= h + 8)
        {
            const int second = GetSecond();
            if (GetSecondFromText() >= 0 && (up ? second < kLastMinute : second > 0))
                SetSecond(second + (up ? 1 : -1));
        }
        else if (!Is24HourFormat() && start >= AMPMStart())
        {
            // Up and Down both switch to the other designator; one that is missing or incomplete
            // becomes AM.
            const CString designator = GetAMPMText();
            SetAMPM(IsValidAMPM(designator) ? designator != m_strAM : true);
        }
        return;
    }
    case VK_DELETE: DeleteAtEndOnly(); return;
    default: CallDefault();
    }
}

// Validity is judged after the default handling and passed on with the actions. Two of those
// actions are the same adjustment here, which both completes the text and moves it into the range.
void CAMSEdit::TimeBehavior::OnKillFocus(CWnd*)
{
    CallDefault();
    ApplyFocusLossFlags(
        IsValid(), [this] { AdjustWithinRange(); }, [this] { AdjustWithinRange(); }, [this] { ShowErrorMessage(); });
}

// ---- date and time ----------------------------------------------------------------------------

namespace
{
// The place of the space between date and time: a date takes ten characters, two digits, a
// separator, two digits, a separator and four digits, at 0 to 9.
constexpr int kDateTimeSpace = 10;

// A date and time of day as a number that orders as they do.
long long DateTimeKey(int year, int month, int day, int secondsOfDay)
{
    // The factor exceeds 86399, the most seconds a day can have, so a time cannot spill into the
    // date. 15 January 2024, 01:00 gives 2024011503600, which is why the product is formed as long
    // long.
    return static_cast<long long>(DateKey(year, month, day)) * 100000 + secondsOfDay;
}
} // namespace

// Behavior is a base shared by the date and time parts, so it is constructed here and both work on
// the same flags and edit control. The hour start moves behind the date, since the combined form
// is the starting one.
CAMSEdit::DateTimeBehavior::DateTimeBehavior(CAMSEdit* edit)
    : Behavior(edit), DateBehavior(edit), TimeBehavior(edit)
{
    m_nHourStart = kTimeStart;
}

// Works out the flags as they will be, with an added flag winning over a removed one. The hour
// start is set before the base call so that code reading the time from there on looks in the right
// place.
bool CAMSEdit::DateTimeBehavior::ModifyFlags(UINT add, UINT remove)
{
    const UINT flags = (m_uFlags & ~remove) | add;
    m_nHourStart = (flags & TimeOnly) ? 0 : kTimeStart;
    return Behavior::ModifyFlags(add, remove);
}

CString CAMSEdit::DateTimeBehavior::FormatDateTime(const COleDateTime& when) const
{
    return FormatDate(when.GetYear(), when.GetMonth(), when.GetDay()) + u" " +
           FormatTime(when.GetHour(), when.GetMinute(), when.GetSecond());
}

// The part that the mode does not show is dropped. In the combined form date and time go in with
// one write, so the text does not pass through a state with the new date and the old time.
void CAMSEdit::DateTimeBehavior::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    if (IsDateOnly())
        SetDate(year, month, day);
    else if (IsTimeOnly())
        SetTime(hour, minute, second);
    else
        m_pEdit->SetWindowText(FormatDate(year, month, day) + u" " + FormatTime(hour, minute, second));
}

void CAMSEdit::DateTimeBehavior::SetDateTime(const COleDateTime& when)
{
    SetDateTime(when.GetYear(), when.GetMonth(), when.GetDay(), when.GetHour(), when.GetMinute(), when.GetSecond());
}

void CAMSEdit::DateTimeBehavior::SetDateTime(const CTime& when)
{
    SetDateTime(when.GetYear(), when.GetMonth(), when.GetDay(), when.GetHour(), when.GetMinute(), when.GetSecond());
}

void CAMSEdit::DateTimeBehavior::SetToNow() { SetDateTime(COleDateTime::GetCurrentTime()); }

CTime CAMSEdit::DateTimeBehavior::GetDateTimeAsCTime() const
{
    if (IsDateOnly())
        return GetDateAsCTime();
    if (IsTimeOnly())
        return GetTimeAsCTime();
    // GetTime supplies the hour with the designator already applied, on the 24-hour clock that
    // CTime expects.
    const COleDateTime time = GetTime();
    return CTime(GetYear(), GetMonth(), GetDay(), time.GetHour(), time.GetMinute(), time.GetSecond());
}

void CAMSEdit::DateTimeBehavior::SetRange(const CTime& minimum, const CTime& maximum)
{
    SetRange(COleDateTime(minimum.GetYear(), minimum.GetMonth(), minimum.GetDay(), minimum.GetHour(),
                          minimum.GetMinute(), minimum.GetSecond()),
             COleDateTime(maximum.GetYear(), maximum.GetMonth(), maximum.GetDay(), maximum.GetHour(),
                          maximum.GetMinute(), maximum.GetSecond()));
}

// Unlike the time behaviour's version, this replaces the caller's whole values, dates included.
// Null pointers are passed on as null, so that limit is not fetched.
void CAMSEdit::DateTimeBehavior::GetRange(CTime* minimum, CTime* maximum) const
{
    COleDateTime low, high;
    GetRange(minimum ? &low : nullptr, maximum ? &high : nullptr);
    if (minimum)
        *minimum = CTime(low.GetYear(), low.GetMonth(), low.GetDay(), low.GetHour(), low.GetMinute(), low.GetSecond());
    if (maximum)
        *maximum =
            CTime(high.GetYear(), high.GetMonth(), high.GetDay(), high.GetHour(), high.GetMinute(), high.GetSecond());
}

COleDateTime CAMSEdit::DateTimeBehavior::GetDateTime() const
{
    if (IsDateOnly())
        return GetDate();
    if (IsTimeOnly())
        return GetTime();
    const COleDateTime time = GetTime();
    return COleDateTime(GetYear(), GetMonth(), GetDay(), time.GetHour(), time.GetMinute(), time.GetSecond());
}

// The limits are stored twice because the date and time parts read their own fields when the
// control shows just one of them. The combined check takes the day from the date fields and the
// time from the time fields, so both pairs must be set together.
void CAMSEdit::DateTimeBehavior::SetRange(const COleDateTime& minimum, const COleDateTime& maximum)
{
    m_dateMin = minimum;
    m_dateMax = maximum;
    m_timeMin = COleDateTime(1899, 12, 30, minimum.GetHour(), minimum.GetMinute(), minimum.GetSecond());
    m_timeMax = COleDateTime(1899, 12, 30, maximum.GetHour(), maximum.GetMinute(), maximum.GetSecond());
    Redraw();
}

void CAMSEdit::DateTimeBehavior::GetRange(COleDateTime* minimum, COleDateTime* maximum) const
{
    if (minimum)
        *minimum = COleDateTime(m_dateMin.GetYear(), m_dateMin.GetMonth(), m_dateMin.GetDay(), m_timeMin.GetHour(),
                                m_timeMin.GetMinute(), m_timeMin.GetSecond());
    if (maximum)
        *maximum = COleDateTime(m_dateMax.GetYear(), m_dateMax.GetMonth(), m_dateMax.GetDay(), m_timeMax.GetHour(),
                                m_timeMax.GetMinute(), m_timeMax.GetSecond());
}

void CAMSEdit::DateTimeBehavior::SetSeparator(WCHAR separator, bool dateSeparator)
{
    if (dateSeparator)
        DateBehavior::SetSeparator(separator);
    else
        TimeBehavior::SetSeparator(separator);
}

WCHAR CAMSEdit::DateTimeBehavior::GetSeparator(bool dateSeparator) const
{
    return dateSeparator ? DateBehavior::GetSeparator() : TimeBehavior::GetSeparator();
}

// In the combined form the range is one unbroken stretch, not a daily window. From 1 March 22:00
// to 2 March 06:00, 2 March 05:00 lies inside, although 05:00 alone is earlier than 22:00;
// comparing the joined keys gets this right.
bool CAMSEdit::DateTimeBehavior::IsWithinRange(const COleDateTime& when, bool dateOnly) const
{
    if (IsDateOnly())
        return DateBehavior::IsWithinRange(when, dateOnly);
    if (IsTimeOnly())
        return TimeBehavior::IsWithinRange(when, dateOnly);
    if (when.GetStatus() != COleDateTime::valid || !DateBehavior::IsWithinRange(when))
        return false;
    const long long at = DateTimeKey(when.GetYear(), when.GetMonth(), when.GetDay(), SecondsOfDay(when));
    return DateTimeKey(m_dateMin.GetYear(), m_dateMin.GetMonth(), m_dateMin.GetDay(), SecondsOfDay(m_timeMin)) <= at &&
           at <= DateTimeKey(m_dateMax.GetYear(), m_dateMax.GetMonth(), m_dateMax.GetDay(), SecondsOfDay(m_timeMax));
}

// In the combined form the time is checked for its form alone, as its limits apply just to the
// first and last day. The joined value is compared with the range once both texts have passed,
// because GetDateTime fills in missing time parts.
bool CAMSEdit::DateTimeBehavior::IsValid() const
{
    if (IsDateOnly())
        return DateBehavior::IsValid();
    if (IsTimeOnly())
        return TimeBehavior::IsValid(true);
    if (!DateBehavior::IsValid() || !TimeBehavior::IsValid(false))
        return false;
    return IsWithinRange(GetDateTime());
}

void CAMSEdit::DateTimeBehavior::ShowErrorMessage() const
{
    if (IsDateOnly())
    {
        DateBehavior::ShowErrorMessage();
        return;
    }
    if (IsTimeOnly())
    {
        TimeBehavior::ShowErrorMessage();
        return;
    }
    COleDateTime minimum, maximum;
    GetRange(&minimum, &maximum);
    ShowRangeMessage(u"a date and time", FormatDateTime(minimum), FormatDateTime(maximum));
}

bool CAMSEdit::DateTimeBehavior::CheckIfValid(bool showErrorIfNotValid)
{
    return DateBehavior::CheckIfValid(showErrorIfNotValid);
}

// Both parts read the same text, the time from the hour start on, and the space is added when
// neither result is empty.
CString CAMSEdit::DateTimeBehavior::GetValidText() const
{
    if (IsDateOnly())
        return DateBehavior::GetValidText();
    if (IsTimeOnly())
        return TimeBehavior::GetValidText();
    const CString date = DateBehavior::GetValidText();
    const CString time = TimeBehavior::GetValidText();
    return date + (!date.IsEmpty() && !time.IsEmpty() ? u" " : u"") + time;
}

// In the combined form the caret decides: before the space the date part gets the key, behind it
// the time part. Keys typed in the date also go to OnAMPMChar, so A and P can switch the
// designator from there.
void CAMSEdit::DateTimeBehavior::OnChar(UINT code, UINT repeat, UINT flags)
{
    if (IsDateOnly())
    {
        DateBehavior::OnChar(code, repeat, flags);
        return;
    }
    if (IsTimeOnly())
    {
        TimeBehavior::OnChar(code, repeat, flags);
        return;
    }
    if (m_pEdit->IsReadOnly())
        return;
    int start = 0, end = 0;
    GetSel(start, end);
    const auto c = static_cast<WCHAR>(code);
    if (start < kDateTimeSpace)
    {
        DateBehavior::OnChar(code, repeat, flags);
        OnAMPMChar(c, start, end);
        return;
    }
    if (start > kDateTimeSpace)
    {
        TimeBehavior::OnChar(code, repeat, flags);
        return;
    }
    const int length = Text().GetLength();
    // A digit that cannot start an hour is accepted while no hour has been entered, because the
    // time part will pad it: 7 becomes "07".
    const bool hourDigit =
        IsValidHourDigit(c, 0) || (length <= kTimeStart && IsValidHourDigit(c, 1, u'0'));
    if (c == u' ' || hourDigit)
    {
        if (ShouldEnter(u' '))
        {
            // Writes over the character at this place, or appends at the end of the text. An hour
            // digit is then handled again with the caret behind the space, where it reaches the
            // time part.
            m_pEdit->SetSel(start, start < length ? start + 1 : start);
            m_pEdit->SendMessage(EM_SCROLLCARET);
            m_pEdit->ReplaceSel(u" ", TRUE);
            if (c != u' ')
                OnChar(code, repeat, flags);
        }
        return;
    }
    OnAMPMChar(c, start, end);
}

// Up and Down go to both parts, and the time part acts on them by caret position. Other keys stop
// at the date part, as the time part would answer them with its own delete or default handling a
// second time.
void CAMSEdit::DateTimeBehavior::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (IsTimeOnly())
    {
        TimeBehavior::OnKeyDown(key, repeat, flags);
        return;
    }
    DateBehavior::OnKeyDown(key, repeat, flags);
    if (!IsDateOnly() && (key == VK_UP || key == VK_DOWN))
        TimeBehavior::OnKeyDown(key, repeat, flags);
}

void CAMSEdit::DateTimeBehavior::OnKillFocus(CWnd* newWnd) { DateBehavior::OnKillFocus(newWnd); }
