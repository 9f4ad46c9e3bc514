/*
 * Puts a date on the clipboard and takes one back. Copying offers two forms, the raw SYSTEMTIME
 * under a registered format and readable text for other programs. Pasting prefers the raw record
 * and otherwise parses the text by the user's regional date and time pictures. ReadPicture does
 * that parsing field by field, moving a shared position through the text, and ParseLocalDateTime
 * runs it once for the date and once for the time that may follow.
 */
#include "Common/foundation/DateClipboard.h"

#include "Common/foundation/LocaleFormat.h"
#include "Platform/windows/Clipboard.h"
#include "RegionalSettings.h"

#include <cstring>
#include <cwctype>
#include <string>

namespace
{
// Registering the same name again returns the same format number, so copy and paste agree without
// storing it.
UINT DateFormat() { return RegisterClipboardFormatW(u"LumioSYSTEMTIME"); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool SameLetters(const std::u16string& text, size_t at, const std::u16string& word)
{
    // An empty word never matches, so a locale without am/pm names cannot satisfy a t field with
    // nothing.
    if (word.empty() || at + word.size() > text.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::towlower(static_cast<wint_t>(text[at + i])) != std::towlower(static_cast<wint_t>(word[i])))
            return false;
    return true;
}

// Reads `text` from `pos` by one picture. Fields of the picture take
// numbers (or names for MMM/MMMM, ddd/dddd, tt); whatever stands between
// fields is passed over up to the next letter or digit.
bool ReadPicture(const std::u16string& picture, const std::u16string& text, size_t& pos, SYSTEMTIME& out,
                 const RegionalSettings& s, bool& sawDate, int& pm)
{
    size_t i = 0;
    while (i < picture.size())
    {
        char16_t c = picture[i];
        if (c == u'\'')
        {
            // Quoted text in the picture is not a field; a quote left open ends the picture.
            size_t end = picture.find(u'\'', i + 1);
            i = end == std::u16string::npos ? picture.size() : end + 1;
            continue;
        }
        if (!std::wcschr(L"dMyhHmst", static_cast<wchar_t>(c)))
        {
            ++i;
            continue;
        }
        size_t n = 1;
        while (i + n < picture.size() && picture[i + n] == c)
            ++n;
        i += n;
        while (pos < text.size() && !IsDigit(text[pos]) && !std::iswalpha(static_cast<wint_t>(text[pos])))
            ++pos;
        if (pos >= text.size())
            return false;
        if ((c == u'M' && n >= 3) || (c == u'd' && n >= 3) || c == u't')
        {
            const std::u16string* names = c == u'M' ? (n == 3 ? s.shortMonths : s.months)
                                                    : (c == u'd' ? (n == 3 ? s.shortDays : s.days) : nullptr);
            int count = c == u'M' ? 12 : 7;
            bool found = false;
            if (c == u't')
            {
                for (int k = 0; k < 2 && !found; ++k)
                {
                    const std::u16string& word = k == 0 ? s.am : s.pm;
                    if (SameLetters(text, pos, word))
                    {
                        pos += word.size();
                        pm = k;
                        found = true;
                    }
                }
            }
            else
            {
                // The longest name that matches, so "June" is not read as "Jun".
                size_t best = 0;
                int which = -1;
                for (int k = 0; k < count; ++k)
                    if (SameLetters(text, pos, names[k]) && names[k].size() > best)
                    {
                        best = names[k].size();
                        which = k;
                    }
                if (which >= 0)
                {
                    pos += best;
                    found = true;
                    // The index is stored as it is for days, so the day names must begin with
                    // Sunday, which SYSTEMTIME counts as 0; months count from 1.
                    if (c == u'M')
                        out.wMonth = static_cast<WORD>(which + 1);
                    else
                        out.wDayOfWeek = static_cast<WORD>(which);
                }
            }
            if (!found)
                return false;
            continue;
        }
        size_t start = pos;
        unsigned value = 0;
        // At most four digits are taken, so the value stays within 9999 and fits a WORD.
        while (pos < text.size() && IsDigit(text[pos]) && pos - start < 4)
            value = value * 10 + static_cast<unsigned>(text[pos++] - u'0');
        if (pos == start)
            return false;
        switch (c)
        {
        case u'd':
            out.wDay = static_cast<WORD>(value);
            break;
        case u'M':
            out.wMonth = static_cast<WORD>(value);
            break;
        // The number of digits read decides, not the picture: "24" under yyyy becomes 2024, and
        // "29" and "30" become 2029 and 1930.
        case u'y':
            // Two digits: 00-29 are this century, 30-99 the last.
            if (pos - start <= 2)
                value += value < 30 ? 2000 : 1900;
            out.wYear = static_cast<WORD>(value);
            sawDate = true;
            break;
        case u'h':
        case u'H':
            out.wHour = static_cast<WORD>(value);
            break;
        case u'm':
            out.wMinute = static_cast<WORD>(value);
            break;
        case u's':
            out.wSecond = static_cast<WORD>(value);
            break;
        default:
            break;
        }
    }
    return true;
}
} // namespace

// The date part is required, with a year and a nonzero day and month; the time is optional and
// stays at midnight when it does not match. Upper limits are not checked here. On failure the
// caller's date is left as it was.
bool ParseLocalDateTime(const std::u16string& text, SYSTEMTIME& date)
{
    const RegionalSettings& s = UserRegionalSettings();
    SYSTEMTIME out{};
    size_t pos = 0;
    bool sawDate = false;
    int pm = -1;
    if (!ReadPicture(s.shortDate, text, pos, out, s, sawDate, pm) || !out.wDay || !out.wMonth || !sawDate)
        return false;
    // The time is read into copies, because ReadPicture may fill some fields before it fails and
    // those must not leak into the result.
    SYSTEMTIME withTime = out;
    size_t timePos = pos;
    if (ReadPicture(s.time, text, timePos, withTime, s, sawDate, pm))
    {
        // Turns a 12-hour reading into 24 hours: 3 pm becomes 15, 12 pm stays 12 and 12 am becomes
        // 0. Without an am/pm field pm is still -1 and the hour stands.
        if (pm == 1 && withTime.wHour < 12)
            withTime.wHour = static_cast<WORD>(withTime.wHour + 12);
        else if (pm == 0 && withTime.wHour == 12)
            withTime.wHour = 0;
        out = withTime;
    }
    date = out;
    return true;
}

bool CopyDateToClipboard(HWND owner, const SYSTEMTIME& date)
{
    if (!IsPlausibleDate(date))
        return false;
    WCHAR text[128];
    FormatDateTimeLocal(date, text, 128, TRUE, TRUE);
    std::u16string shown(text);
    HGLOBAL record = GlobalAlloc(GMEM_MOVEABLE, sizeof(SYSTEMTIME));
    HGLOBAL textBlock = GlobalAlloc(GMEM_MOVEABLE, (shown.size() + 1) * sizeof(WCHAR));
    // Both blocks must exist before the clipboard is opened, and it is emptied only after that, so
    // a failure up to here leaves its old contents in place.
    if (!record || !textBlock || !OpenClipboard(owner))
    {
        if (record)
            GlobalFree(record);
        if (textBlock)
            GlobalFree(textBlock);
        return false;
    }
    std::memcpy(GlobalLock(record), &date, sizeof(SYSTEMTIME));
    GlobalUnlock(record);
    std::memcpy(GlobalLock(textBlock), shown.c_str(), (shown.size() + 1) * sizeof(WCHAR));
    GlobalUnlock(textBlock);
    EmptyClipboard();
    // A successful SetClipboardData hands the block to the system, which must then not be freed
    // here; a refused block still belongs to this function. The result is true only when both
    // forms were accepted.
    bool ok = SetClipboardData(DateFormat(), record) != nullptr;
    if (!ok)
        GlobalFree(record);
    if (!SetClipboardData(CF_UNICODETEXT, textBlock))
    {
        GlobalFree(textBlock);
        ok = false;
    }
    CloseClipboard();
    return ok;
}

bool PasteDateFromClipboard(HWND owner, SYSTEMTIME* date)
{
    if (!date)
        return false;
    *date = SYSTEMTIME{};
    if (!OpenClipboard(owner))
        return false;
    // The text is looked at only when there is no record. Handles from GetClipboardData stay the
    // clipboard's own, so they are unlocked but not freed.
    if (HANDLE record = GetClipboardData(DateFormat()))
    {
        // A record shorter than SYSTEMTIME is not read past its end.
        if (GlobalSize(record) >= sizeof(SYSTEMTIME))
        {
            std::memcpy(date, GlobalLock(record), sizeof(SYSTEMTIME));
            GlobalUnlock(record);
        }
    }
    else if (HANDLE block = GetClipboardData(CF_UNICODETEXT))
    {
        auto* p = static_cast<const WCHAR*>(GlobalLock(block));
        size_t max = GlobalSize(block) / sizeof(WCHAR), n = 0;
        // The block's size bounds the search, since another program may have left out the
        // terminating zero.
        while (p && n < max && p[n])
            ++n;
        std::u16string text = p ? std::u16string(p, n) : std::u16string();
        GlobalUnlock(block);
        SYSTEMTIME parsed{};
        if (ParseLocalDateTime(text, parsed))
            *date = parsed;
    }
    CloseClipboard();
    return IsPlausibleDate(*date);
}
