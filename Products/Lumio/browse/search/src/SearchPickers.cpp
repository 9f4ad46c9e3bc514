// The fraction and date-range pickers of the criteria list (SearchPickers.h).
#include "Products/Lumio/browse/search/SearchPickers.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/SimpleDateTime.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/DateTimePick.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Window.h"

#include <cstdlib>
#include <string>

// ---- the fraction -------------------------------------------------------------------------

CSearchRationalDlg::CSearchRationalDlg(CWnd* parent, int num, int den, int neg)
    : CDialog(kTemplate, parent), numerator(std::abs(num)), denominator(den != 0 ? den : 1), negative(neg)
{
    // The edit copies start from the normalised members, not the raw arguments: num -3 and den 0
    // give fields of 3 and 1, and the sign travels only in negative.
    numeratorField = numerator;
    denominatorField = denominator;
}

BOOL CSearchRationalDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    Apply(numerator, denominator, negative);
    return TRUE;
}

// GetDlgItemInt returns 0 for empty or unreadable text as well as for a real 0, so the read flag
// decides, and each caller passes the fallback that suits it.
int CSearchRationalDlg::ReadField(int id, int fallback) const
{
    BOOL read = FALSE;
    const int value = static_cast<int>(::GetDlgItemInt(m_hWnd, id, &read, /*isSigned=*/TRUE));
    return read ? value : fallback;
}

// SetDlgItemInt raises EN_CHANGE while it is still running, so applying stays set for the whole
// method to keep OnCommand from entering it again. Both ways out have to clear the flag, or later
// typing would be ignored.
void CSearchRationalDlg::Apply(int num, int den, int neg)
{
    applying = true;
    numerator = numeratorField = num;
    negative = neg;
    // The fallback num - 1 can never match num, so an unreadable field is rewritten: for 5, an
    // empty field reads as 4 and gets 5. A field that already reads 5 is left alone, which keeps
    // the caret where the user is typing.
    if (ReadField(kNumerator, num - 1) != num)
        ::SetDlgItemInt(m_hWnd, kNumerator, static_cast<UINT>(num), /*isSigned=*/TRUE);
    ::CheckDlgButton(m_hWnd, kNegative, neg ? BST_CHECKED : BST_UNCHECKED);
    // By now the numerator and sign are taken over, but denominator keeps its last non-zero value
    // and the preview stays as it was.
    if (den == 0)
    {
        ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
        applying = false;
        return;
    }
    denominator = denominatorField = den;
    if (ReadField(kDenominator, den - 1) != den)
        ::SetDlgItemInt(m_hWnd, kDenominator, static_cast<UINT>(den), /*isSigned=*/TRUE);
    ::SetDlgItemTextW(m_hWnd, kPreview, win32::Format(neg ? u"-%d/%d" : u"%d/%d", num, den).c_str());
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), TRUE);
    applying = false;
}

BOOL CSearchRationalDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (!applying && code == EN_CHANGE && id == kNumerator)
    {
        // An emptied field reads as the last numerator, which Apply then writes back into it.
        numeratorField = ReadField(kNumerator, numeratorField);
        Apply(numeratorField, denominator, ::IsDlgButtonChecked(m_hWnd, kNegative) == BST_CHECKED);
        return TRUE;
    }
    if (!applying && code == EN_CHANGE && id == kDenominator)
    {
        // The fallback 0 sends an emptied field down the same path as a typed 0.
        denominatorField = ReadField(kDenominator, 0);
        if (denominatorField != 0)
            Apply(numerator, denominatorField, ::IsDlgButtonChecked(m_hWnd, kNegative) == BST_CHECKED);
        else
        {
            // A 0 never stays: the last accepted denominator comes back.
            denominatorField = denominator;
            applying = true;
            ::SetDlgItemInt(m_hWnd, kDenominator, static_cast<UINT>(denominator), /*isSigned=*/TRUE);
            applying = false;
        }
        return TRUE;
    }
    // This branch needs no applying test, because the CheckDlgButton call in Apply sends no
    // BN_CLICKED.
    if (code == BN_CLICKED && id == kNegative)
    {
        Apply(numeratorField, denominator, ::IsDlgButtonChecked(m_hWnd, kNegative) == BST_CHECKED);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---- the date range -----------------------------------------------------------------------

namespace
{
COleDateTime Dated(int year, int month, int day, const COleDateTime& timeOf)
{
    return COleDateTime(year, month, day, timeOf.GetHour(), timeOf.GetMinute(), timeOf.GetSecond());
}

// The picture both pickers show: the user's short date, a blank, the time.
std::u16string PickerPicture()
{
    // Built on first use and kept for the life of the process, so a later change of the user's
    // regional settings does not show here.
    static const std::u16string picture = [] {
        char16_t date[80] = {};
        // Eleven characters are the ten of the fallback picture and its terminator.
        if (GetLocaleInfoW(0, LOCALE_SSHORTDATE, date, 80) <= 0)
            std::char_traits<char16_t>::copy(date, u"dd/MM/yyyy", 11);
        char16_t hours[4] = {};
        // LOCALE_ITIME gives "0" for the 12-hour clock; a failed query falls to the 24-hour form.
        const bool twelve = GetLocaleInfoW(0, LOCALE_ITIME, hours, 4) > 0 && hours[0] == u'0';
        return std::u16string(date) + (twelve ? u" h:mm:ss tt" : u" HH:mm:ss");
    }();
    return picture;
}
} // namespace

// Day 7 must already borrow from the month before, since 7 - 7 is no day. 3 March 2024 gives 3 +
// 29 - 7 = 25 February, and a January date goes to December of the previous year.
COleDateTime CSelectTimeRangeDlg::SevenDaysBefore(const COleDateTime& time)
{
    const int year = time.GetYear(), month = time.GetMonth(), day = time.GetDay();
    if (day > 7)
        return Dated(year, month, day - 7, time);
    const int earlierYear = month == 1 ? year - 1 : year;
    const int earlierMonth = month == 1 ? 12 : month - 1;
    return Dated(earlierYear, earlierMonth, day + DaysInMonth(earlierYear, earlierMonth) - 7, time);
}

// The day is cut to the length of the earlier month, so 31 March 2023 becomes 28 February 2023 and
// not an invalid date.
COleDateTime CSelectTimeRangeDlg::OneMonthBefore(const COleDateTime& time)
{
    const int year = time.GetMonth() == 1 ? time.GetYear() - 1 : time.GetYear();
    const int month = time.GetMonth() == 1 ? 12 : time.GetMonth() - 1;
    return Dated(year, month, std::min(time.GetDay(), DaysInMonth(year, month)), time);
}

// Only 29 February is affected by the cut: 29 February 2024 becomes 28 February 2023.
COleDateTime CSelectTimeRangeDlg::OneYearBefore(const COleDateTime& time)
{
    const int year = time.GetYear() - 1;
    return Dated(year, time.GetMonth(), std::min(time.GetDay(), DaysInMonth(year, time.GetMonth())), time);
}

// The three pointers are kept and written in OnOK, so what they point to must outlive the dialog;
// each may be null. Without a rangeKind the dialog starts as kBetween.
CSelectTimeRangeDlg::CSelectTimeRangeDlg(int* rangeKind, COleDateTime* start, COleDateTime* end, CWnd* parent)
    : CDialog(kTemplate, parent), kindOut(rangeKind), startOut(start), endOut(end), kind(rangeKind ? *rangeKind : kBetween),
      clock([] { return COleDateTime::GetCurrentTime(); })
{
}

void CSelectTimeRangeDlg::SetPicker(int id, const COleDateTime* time)
{
    HWND picker = ::GetDlgItem(m_hWnd, id);
    SYSTEMTIME st{};
    if (time && time->GetStatus() == COleDateTime::valid && time->GetAsSystemTime(st))
        ::SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    else
        ::SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0);
}

// An empty picker is a good answer: the result is true with set false. False is returned only when
// the control reports an error, and time is then untouched, as it is for an empty picker.
bool CSelectTimeRangeDlg::ReadPicker(int id, COleDateTime& time, bool& set) const
{
    SYSTEMTIME st{};
    const LRESULT state = ::SendMessageW(::GetDlgItem(m_hWnd, id), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    if (state == GDT_VALID)
    {
        time = COleDateTime(st);
        set = true;
        return true;
    }
    set = false;
    return state == GDT_NONE;
}

BOOL CSelectTimeRangeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const std::u16string picture = PickerPicture();
    for (int id : {kStart, kEnd})
        ::SendDlgItemMessageW(m_hWnd, id, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(picture.c_str()));
    SetPicker(kStart, startOut);
    SetPicker(kEnd, endOut);
    // Choosing kCustom keeps the dates just placed, empties the side that the caller's kind does
    // not use, and sets the OK button through Validate.
    Choose(kCustom);
    return TRUE;
}

void CSelectTimeRangeDlg::Choose(int id)
{
    for (int each : {kToday, kLastSevenDays, kOneMonthBack, kOneYearBack, kCustom})
        ::CheckDlgButton(m_hWnd, each, each == id ? BST_CHECKED : BST_UNCHECKED);
    const COleDateTime now = clock();
    COleDateTime start, end = now;
    switch (id)
    {
    case kToday:
        start = COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
        // Today runs to the last second of the day, while the other presets end at the current
        // time.
        end = COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 23, 59, 59);
        break;
    case kLastSevenDays:
        start = SevenDaysBefore(now);
        break;
    case kOneMonthBack:
        start = OneMonthBefore(now);
        break;
    case kOneYearBack:
        start = OneYearBefore(now);
        break;
    default:
    {
        // The pickers keep their dates; which of them holds one follows the kind.
        COleDateTime first, second;
        bool firstSet = false, secondSet = false;
        ReadPicker(kStart, first, firstSet);
        ReadPicker(kEnd, second, secondSet);
        // A side that was empty falls back to the caller's date, so it has something to show if
        // the kind calls for it.
        if (!firstSet && startOut)
            first = *startOut;
        if (!secondSet && endOut)
            second = *endOut;
        if (kind == kUpTo || kind == kFrom || kind == kBetween)
        {
            SetPicker(kStart, kind == kUpTo ? nullptr : &first);
            SetPicker(kEnd, kind == kFrom ? nullptr : &second);
        }
        Validate();
        return;
    }
    }
    SetPicker(kStart, &start);
    SetPicker(kEnd, &end);
    Validate();
}

// The kind follows from which pickers hold a date: both give kBetween, start alone kFrom, end
// alone kUpTo. With neither, or after a read error, kind keeps its old value and OK is disabled.
void CSelectTimeRangeDlg::Validate()
{
    COleDateTime start, end;
    bool startSet = false, endSet = false;
    bool usable = ReadPicker(kStart, start, startSet) && ReadPicker(kEnd, end, endSet);
    if (usable && startSet && endSet)
        kind = kBetween;
    else if (usable && startSet)
        kind = kFrom;
    else if (usable && endSet)
        kind = kUpTo;
    else
        usable = false;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), usable);
}

BOOL CSelectTimeRangeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED &&
        (id == kToday || id == kLastSevenDays || id == kOneMonthBack || id == kOneYearBack || id == kCustom))
    {
        Choose(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CSelectTimeRangeDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == DTN_DATETIMECHANGE && (header->idFrom == UINT_PTR(kStart) || header->idFrom == UINT_PTR(kEnd)))
    {
        Validate();
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CSelectTimeRangeDlg::OnOK()
{
    Validate();
    COleDateTime start, end;
    bool startSet = false, endSet = false;
    ReadPicker(kStart, start, startSet);
    ReadPicker(kEnd, end, endSet);
    if (kindOut)
        *kindOut = kind;
    // Only the dates that the kind uses are written; for kUpTo the caller's start stays as it was.
    if ((kind == kFrom || kind == kBetween) && startOut)
        *startOut = start;
    if ((kind == kUpTo || kind == kBetween) && endOut)
        *endOut = end;
    CDialog::OnOK();
}
