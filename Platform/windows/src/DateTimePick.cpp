// The date and time picker ("SysDateTimePick32"): one date and time (or
// none, with DTS_SHOWNONE), shown in a picture the owner sets
// (DTM_SETFORMATW) or in the short date of the user's locale. The up and
// down arrow keys move the day; each change is told to the parent
// (DTN_DATETIMECHANGE).

#include "Platform/windows/DateTimePick.h"

#include "ControlSupport.h"
#include "Platform/win32/Time.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace win::controls
{
namespace
{
// The state of one picker. `none` hides `time` without clearing it, so the earlier moment is still
// there when `none` goes false again. Code that shows or returns the time has to test `none`
// first.
struct PickState
{
    SYSTEMTIME time{};
    bool none = false;
    std::u16string picture; // empty: the locale's short date
    HFONT font = nullptr;
    bool focused = false;
};

// Builds the digits from the right, then pads with zeros on the left: 7 with two digits gives
// "07", while 2024 with two digits stays "2024". The text.empty() test makes the loop run once for
// 0, so that gives "0" and not an empty text.
std::u16string Number(int value, size_t digits)
{
    std::u16string text;
    for (int v = value; v > 0 || text.empty(); v /= 10)
        text.insert(text.begin(), char16_t(u'0' + v % 10));
    while (text.size() < digits)
        text.insert(text.begin(), u'0');
    return text;
}

std::u16string FromQt(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

std::u16string ShortDatePicture()
{
    // Qt's letters for the fields used here are the picture's own.
    return FromQt(QLocale::system().dateFormat(QLocale::ShortFormat));
}

// Walks the picture run by run. A run of one field letter is one field and its length picks the
// form: for the 5th, "d" gives 5, "dd" gives 05, "ddd" the short day name and "dddd" the long one.
// Other characters are copied as they stand.
std::u16string FormatDateTimePicture(const std::u16string& picture, const SYSTEMTIME& t)
{
    const QLocale locale = QLocale::system();
    std::u16string out;
    for (size_t i = 0; i < picture.size();)
    {
        const char16_t c = picture[i];
        if (c == u'\'')
        {
            // Quoted text; two quotes stand for one.
            size_t j = i + 1;
            while (j < picture.size())
            {
                // The doubled quote has to be tested before the closing one; otherwise 'o''clock'
                // would end after the o instead of giving o'clock.
                if (picture[j] == u'\'' && j + 1 < picture.size() && picture[j + 1] == u'\'')
                {
                    out += u'\'';
                    j += 2;
                    continue;
                }
                if (picture[j] == u'\'')
                    break;
                out += picture[j++];
            }
            // Steps past the closing quote. If there is none, j equals the picture's size, so i
            // lands beyond the end and the outer loop stops.
            i = j + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
        // dayOfWeek() is 0 for a date that does not exist; the day name below then falls back to
        // Monday.
        const int weekday = QDate(t.wYear, t.wMonth, t.wDay).dayOfWeek(); // Monday 1
        switch (c)
        {
        case u'd':
            if (run <= 2)
                out += Number(t.wDay, run);
            else
                out += FromQt(locale.dayName(weekday > 0 ? weekday : 1,
                                             run == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
            break;
        case u'M':
            if (run <= 2)
                out += Number(t.wMonth, run);
            else
                out += FromQt(locale.monthName(t.wMonth >= 1 && t.wMonth <= 12 ? t.wMonth : 1,
                                               run == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
            break;
        case u'y':
            // 2005 gives "5" for y, "05" for yy and "2005" for longer runs.
            out += run <= 2 ? Number(t.wYear % 100, run) : Number(t.wYear, 4);
            break;
        case u'h': out += Number(hour12, std::min<size_t>(run, 2)); break;
        case u'H': out += Number(t.wHour, std::min<size_t>(run, 2)); break;
        case u'm': out += Number(t.wMinute, std::min<size_t>(run, 2)); break;
        case u's': out += Number(t.wSecond, std::min<size_t>(run, 2)); break;
        case u't':
        {
            const std::u16string mark = FromQt(t.wHour < 12 ? locale.amText() : locale.pmText());
            out += run == 1 ? mark.substr(0, 1) : mark;
            break;
        }
        default: out.append(run, c); break;
        }
        i += run;
    }
    return out;
}

void PaintPicker(HWND hwnd, HDC hdc, PickState* s)
{
    RECT r;
    GetClientRect(hwnd, &r);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    HBRUSH back = CreateSolidBrush(GetSysColor(enabled ? COLOR_WINDOW : COLOR_3DFACE));
    FillRect(hdc, &r, back);
    DeleteObject(back);
    RECT inner = r;
    // BF_ADJUST shrinks `inner` to the space within the edge, so the text is placed clear of the
    // border.
    DrawEdge(hdc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (s->none)
        return;
    const std::u16string text =
        FormatDateTimePicture(s->picture.empty() ? ShortDatePicture() : s->picture, s->time);
    HGDIOBJ old = SelectObject(hdc, FontOr(s->font));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    inner.left += 2;
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The font must not stay selected: DeleteObject refuses an object that a DC still holds.
    SelectObject(hdc, old);
}

// Repaints and tells the parent. Only key presses come here; DTM_SETSYSTEMTIME just repaints, so a
// program that sets the time gets no notification of its own change.
void Changed(HWND hwnd, PickState* s)
{
    InvalidateRect(hwnd, nullptr, TRUE);
    NMDATETIMECHANGE change{};
    change.nmhdr = NotifyHeader(hwnd, DTN_DATETIMECHANGE);
    change.dwFlags = s->none ? GDT_NONE : GDT_VALID;
    change.st = s->time;
    // The header opens NMDATETIMECHANGE, so a parent that has its address can read the flags and
    // the time behind it.
    SendNotify(hwnd, change.nmhdr);
}

// Moves the day by `days`, through the calendar.
void StepDay(PickState* s, int days)
{
    QDate date(s->time.wYear, s->time.wMonth, s->time.wDay);
    if (!date.isValid())
        return;
    date = date.addDays(days);
    s->time.wYear = WORD(date.year());
    s->time.wMonth = WORD(date.month());
    s->time.wDay = WORD(date.day());
    // Qt counts Monday 1 to Sunday 7, SYSTEMTIME counts Sunday 0 to Saturday 6. The remainder
    // turns 7 into 0 and keeps the rest.
    s->time.wDayOfWeek = WORD(date.dayOfWeek() % 7);
}

// Leap years count: 29 February passes for 2024 and fails for 2023. wDayOfWeek and wMilliseconds
// are not looked at.
bool ValidTime(const SYSTEMTIME& t)
{
    return QDate::isValid(t.wYear, t.wMonth, t.wDay) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60;
}

LRESULT PickMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, PickState* s)
{
    switch (msg)
    {
    case WM_CREATE: GetLocalTime(&s->time); return 0;
    case DTM_GETSYSTEMTIME:
        // Without a time the caller's structure is left untouched, and a null pointer is an error
        // only when there is a time to copy.
        if (s->none)
            return GDT_NONE;
        if (!lParam)
            return GDT_ERROR;
        *reinterpret_cast<SYSTEMTIME*>(lParam) = s->time;
        return GDT_VALID;
    case DTM_SETSYSTEMTIME:
        if (wParam == GDT_NONE)
        {
            // A picker without DTS_SHOWNONE has to keep a time, so the request is refused and
            // nothing changes.
            if (!(StyleOf(hwnd) & DTS_SHOWNONE))
                return FALSE;
            s->none = true;
        }
        else
        {
            if (!lParam || !ValidTime(*reinterpret_cast<const SYSTEMTIME*>(lParam)))
                return FALSE;
            s->time = *reinterpret_cast<const SYSTEMTIME*>(lParam);
            s->none = false;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case DTM_SETFORMATW:
        s->picture = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXT:
    {
        const std::u16string text =
            s->none ? std::u16string() : FormatDateTimePicture(s->picture.empty() ? ShortDatePicture() : s->picture, s->time);
        return static_cast<LRESULT>(CopyTextOut(text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam)));
    }
    // Must pick the picture the same way as WM_GETTEXT, or callers would size their buffers
    // wrongly. The closing zero is not counted.
    case WM_GETTEXTLENGTH:
        return s->none ? 0
                       : static_cast<LRESULT>(
                             FormatDateTimePicture(s->picture.empty() ? ShortDatePicture() : s->picture, s->time).size());
    case WM_SETFONT: return SetControlFont(hwnd, s->font, wParam, LOWORD(lParam) != 0);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    // Without this answer a dialog uses the arrow keys to move the focus, and StepDay would not be
    // reached.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return FocusChanged(hwnd, msg, s->focused);
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_KEYDOWN:
        // A picker that may show no time: Space takes the time away and gives it back.
        if (wParam == VK_SPACE && (StyleOf(hwnd) & DTS_SHOWNONE))
        {
            s->none = !s->none;
            InvalidateRect(hwnd, nullptr, TRUE);
            Changed(hwnd, s);
            return 0;
        }
        // With no time shown the arrows go to DefWindowProcW, so the hidden time cannot move
        // unseen.
        if ((wParam == VK_UP || wParam == VK_DOWN) && !s->none)
        {
            StepDay(s, wParam == VK_UP ? 1 : -1);
            Changed(hwnd, s);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterDateTimePick()
{
    // The two class styles repaint the whole control when its width or height changes, which the
    // edge along its border needs.
    RegisterControlClass(DATETIMEPICK_CLASSW, ControlWindowProc<StatesOf<PickState>, PaintPicker, PickMessage>, CS_HREDRAW | CS_VREDRAW);
}
} // namespace win::controls
