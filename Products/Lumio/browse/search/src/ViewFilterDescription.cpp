// The view filter's scope in words: the folders, the catalog criteria and
// the date ranges as the browser's title and filter bar show them. The words
// come from the program's texts by number; numbers, punctuation, order and
// date formats are fixed here.
#include "Common/catalog/Category.h"
#include "Common/foundation/LocaleFormat.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browse/search/ViewFilterApply.h"

#include <algorithm>

namespace
{
enum : UINT
{
    kTextFolder = 785,
    kTextFolders = 815,
    kTextCategory = 786,
    kTextCategories = 814,
    kTextDateRange = 787,
    kTextDateRanges = 813,
    kTextRating = 797,
    kTextRatings = 829,
    // This pair stands before the count of several categories; the next pair stands between items
    // or pieces, as the "and" or "or" of the sentence.
    kTextMatchAll = 811,
    kTextMatchAny = 812,
    kTextAllMatch = 1320,
    kTextAnyMatch = 1321,
    kTextBetweenPieces = 1322,
    kTextUnrated = 1397,
    kTextImageWell = 1398,
    kTextEmbedPending = 21702,
    kTextUncategorized = 1399,
    kTextTagged = 155,
    kTextMorning = 1120,
    kTextAfternoon = 1121,
    kTextOneValue = 12109,
    kTextValues = 12110,
    kTextFieldIs = 12098,
    kTextCombined = 1254,
    kTextSearchResults = 1255,
    kTextNothingCombined = 816,
};
// Pieces name their items only up to this many.
constexpr int kMostItemsNamed = 3;

// A missing text gives an empty string, and one longer than 511 characters is cut to fit the
// buffer.
CString Text(UINT id)
{
    WCHAR buffer[512] = {};
    return LoadStringW(AfxGetResourceHandle(), id, buffer, 512) > 0 ? CString(buffer) : CString();
}

// A std::u16string must not be built from a null pointer, so null becomes the empty string.
std::u16string U(const CString& s) { return s.GetString() ? s.GetString() : u""; }
std::u16string T(UINT id) { return U(Text(id)); }

using win32::Format;

// "[n unit", then for at most three items ": a, b or c", then "]".
std::u16string ListPattern(const std::vector<std::u16string>& items, UINT one, UINT several, UINT conjunction)
{
    // Three items give "[3 units: a, b or c]", five give "[5 units]". An empty list would give "[0
    // units: ]", so callers that want no piece for it must check first.
    const int n = static_cast<int>(items.size());
    std::u16string out = Format(u"[%d %s", n, T(n == 1 ? one : several).c_str());
    if (n <= kMostItemsNamed)
    {
        out += u": ";
        for (int i = 0; i < n; ++i)
        {
            // The conjunction replaces the comma before the last item, so two items read "a or b".
            if (i > 0)
                out += i == n - 1 ? u" " + T(conjunction) + u" " : u", ";
            out += items[size_t(i)];
        }
    }
    return out + u"]";
}

// "0" before a value below 10.
const WCHAR* Pad(int value) { return value < 10 ? u"0" : u""; }

// The Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
// The month must be at least 1, as 0 would index before the table. FormatRange keeps to this by
// asking only when the end hour is 23, which the all-zero time of an unset end is not.
int DaysIn(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[(month - 1) % 12];
}

// A zero FILETIME stands for "not set" and stays all zeros; converted, it would read as 1 January
// 1601. No time zone is applied.
SYSTEMTIME ToSystem(const FILETIME& time)
{
    SYSTEMTIME out{};
    if (time.dwLowDateTime || time.dwHighDateTime)
        FileTimeToSystemTime(&time, &out);
    return out;
}

// The option can only force the 24-hour clock; when it is off, the user's locale decides.
// GetTimeFormatW counts the terminator, so 1 means an empty AM/PM marker and 0 a failure, and both
// are taken as 24-hour.
bool Uses24HourClock(IBrowser* browser, const SYSTEMTIME& start)
{
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
        if (options->GetCalendarViewOptions().Lock()->use24HourClock)
            return true;
    WCHAR marker[32] = {};
    return GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &start, u"tt", marker, 32) <= 1 || !marker[0];
}

std::u16string FormatRange(IBrowser* browser, const CCalendarDateRange& range)
{
    // The forms are tried from coarse to fine, whole years, months, days, then hours, and the
    // first that fits wins. The order matters: a whole year also passes the month and day tests
    // and would come out longer there.
    FILETIME startTime{}, endTime{};
    range.GetStart(startTime);
    range.GetEnd(endTime);
    const SYSTEMTIME s = ToSystem(startTime), e = ToSystem(endTime);
    const bool sameYear = s.wYear == e.wYear;
    const bool sameMonth = sameYear && s.wMonth == e.wMonth;
    const bool sameDay = sameMonth && s.wDay == e.wDay;
    // Only the hours are looked at, so an end at 23:00 closes a day just as 23:59 does.
    const bool startsDay = s.wHour == 0, endsDay = e.wHour == 23;
    // 1 January 2021 to 31 December 2023 gives "2021 - 2023"; a single year gives "2021".
    if (startsDay && endsDay && s.wMonth == 1 && s.wDay == 1 && e.wMonth == 12 && e.wDay == 31)
        return sameYear ? Format(u"%d", s.wYear) : Format(u"%d - %d", s.wYear, e.wYear);
    // 1 to 29 February 2024 gives "2024/02", while 1 to 28 February 2024 is no whole month and
    // falls through to the day form. Pad supplies the leading zero, as the format itself has none.
    if (startsDay && endsDay && s.wDay == 1 && e.wDay == DaysIn(e.wYear, e.wMonth))
        return sameMonth ? Format(u"%d/%s%d", s.wYear, Pad(s.wMonth), s.wMonth)
                         : Format(u"%d/%s%d - %d/%s%d", s.wYear, Pad(s.wMonth), s.wMonth, e.wYear, Pad(e.wMonth),
                                  e.wMonth);
    if (startsDay && endsDay)
        return sameDay ? Format(u"%d/%s%d/%s%d", s.wYear, Pad(s.wMonth), s.wMonth, Pad(s.wDay), s.wDay)
                       : Format(u"%d/%s%d/%s%d - %d/%s%d/%s%d", s.wYear, Pad(s.wMonth), s.wMonth, Pad(s.wDay), s.wDay,
                                e.wYear, Pad(e.wMonth), e.wMonth, Pad(e.wDay), e.wDay);
    // Start and end in the same hour print as one time: 14 to 14 gives "2024/03/05 14:00", while
    // 14 to 16 ends in "16:59".
    const bool sameHour = sameDay && s.wHour == e.wHour;
    if (Uses24HourClock(browser, s))
        return sameHour ? Format(u"%d/%s%d/%s%d %s%d:00", s.wYear, Pad(s.wMonth), s.wMonth, Pad(s.wDay), s.wDay,
                                 Pad(s.wHour), s.wHour)
                        : Format(u"%d/%s%d/%s%d %s%d:00 - %d/%s%d/%s%d %s%d:59", s.wYear, Pad(s.wMonth), s.wMonth,
                                 Pad(s.wDay), s.wDay, Pad(s.wHour), s.wHour, e.wYear, Pad(e.wMonth), e.wMonth,
                                 Pad(e.wDay), e.wDay, Pad(e.wHour), e.wHour);
    // Hours 0 and 12 both show as 12, and 15 shows as 3.
    const auto hour12 = [](int hour) { return hour % 12 == 0 ? 12 : hour % 12; };
    // The marker's words come from the program's texts; the locale's marker merely decided which
    // clock is used.
    const std::u16string startMarker = T(s.wHour < 12 ? kTextMorning : kTextAfternoon);
    if (sameHour)
        return Format(u"%d/%s%d/%s%d %d:00 %s", s.wYear, Pad(s.wMonth), s.wMonth, Pad(s.wDay), s.wDay, hour12(s.wHour),
                      startMarker.c_str());
    const std::u16string endMarker = T(e.wHour < 12 ? kTextMorning : kTextAfternoon);
    // The end hour has no minutes in this form.
    return Format(u"%d/%s%d/%s%d %d:00 %s - %d/%s%d/%s%d %d %s", s.wYear, Pad(s.wMonth), s.wMonth, Pad(s.wDay), s.wDay,
                  hour12(s.wHour), startMarker.c_str(), e.wYear, Pad(e.wMonth), e.wMonth, Pad(e.wDay), e.wDay,
                  hour12(e.wHour), endMarker.c_str());
}

// A later piece is joined by " <text 1322> ".
void Join(std::u16string& out, const std::u16string& piece)
{
    // An empty piece must leave no separator behind.
    if (piece.empty())
        return;
    if (!out.empty())
        out += u" " + T(kTextBetweenPieces) + u" ";
    out += piece;
}
} // namespace

// Uses the name of the folder entry itself, even for a shortcut, whereas GetDescription shows the
// target's name for a single folder.
CString CViewFilter::FormatFolderText() const
{
    std::vector<std::u16string> names;
    for (int i = 0; i < folders.GetCount(); ++i)
        names.push_back(U(CString(folders.GetAt(i)->GetDisplayName().GetText())));
    return CString(ListPattern(names, kTextFolder, kTextFolders, kTextAnyMatch).c_str());
}

CString CViewFilter::FormatDateRangeText() const
{
    // Without this check the list would read as a count of 0.
    if (dateRanges.empty())
        return CString();
    std::vector<std::u16string> items;
    for (const CCalendarDateRange& range : dateRanges)
        items.push_back(FormatRange(browser, range));
    return CString(ListPattern(items, kTextDateRange, kTextDateRanges, kTextAnyMatch).c_str());
}

// Puts up to four pieces in a fixed order: the special collection, ratings, categories, metadata
// values. The ratings are tied to the special piece with text 1320, the later pieces through Join
// with text 1322.
CString CViewFilter::FormatOrganizeText() const
{
    std::u16string special;
    // Only one special collection is named; if several bits are set, the first in this order wins.
    if (catBrowsingType & kCatImageWell)
        special = u"[" + T(kTextImageWell) + u"]";
    else if (catBrowsingType & kCatEmbedPending)
        special = u"[" + T(kTextEmbedPending) + u"]";
    else if (catBrowsingType & kCatUncategorized)
        special = u"[" + T(kTextUncategorized) + u"]";
    else if (catBrowsingType & kCatTagged)
        special = u"[" + T(kTextTagged) + u"]";
    std::u16string out = special;

    if (catBrowsingType & kCatRatings)
    {
        std::u16string piece;
        const int total = static_cast<int>(ratings.size());
        int done = 0;
        // Going by value sorts the output whatever the order of `ratings`. Ratings {5, 0, 3} give
        // "[unrated, 3 or 5]" and {4, 2} give "[ratings: 2 or 4]". A value outside 0 to 5 is not
        // printed but still counts in `total`.
        for (int value = 0; value <= 5; ++value)
            for (int rating : ratings)
            {
                if (rating != value)
                    continue;
                ++done;
                // Zero comes first, so it opens the piece with its own word; the ratings label is
                // then left out, since `piece` is no longer empty.
                if (value == 0)
                    piece = u"[" + T(kTextUnrated);
                else if (piece.empty())
                    piece = Format(u"[%s: %d", T(total == 1 ? kTextRating : kTextRatings).c_str(), value);
                else
                    piece += (done == total ? u" " + T(kTextAnyMatch) + u" " : u", ") + Format(u"%d", value);
            }
        // Closes the bracket just when a rating opened it.
        if (done > 0)
            piece += u"]";
        if (!piece.empty())
            out = out.empty() ? piece : out + u" " + T(kTextAllMatch) + u" " + piece;
    }

    if (!categories.empty())
    {
        // Without options, any match is assumed. The flag picks both the word before the count and
        // the conjunction between the names, so the two agree.
        bool matchAll = false;
        if (COptions* options = browser ? browser->GetOptions() : nullptr)
            matchAll = options->GetCategoryTreeOptions().Lock()->matchAll != 0;
        const int n = static_cast<int>(categories.size());
        std::u16string piece = n > 1 ? Format(u"[%s %d %s", T(matchAll ? kTextMatchAll : kTextMatchAny).c_str(), n,
                                              T(kTextCategories).c_str())
                                     : Format(u"[%d %s", 1, T(kTextCategory).c_str());
        // Five categories read "[match-any 5 categories]" without names; a single one reads "[1
        // category: name]".
        if (n <= kMostItemsNamed)
        {
            piece += u": ";
            for (int i = 0; i < n; ++i)
            {
                if (i > 0)
                    piece += i == n - 1 ? u" " + T(matchAll ? kTextAllMatch : kTextAnyMatch) + u" " : u", ";
                piece += U(categories[size_t(i)]->GetName());
            }
        }
        Join(out, piece + u"]");
    }

    // The list must not be empty, because front() is used below. Several values show just their
    // number; a single one shows its field and its value.
    if ((catBrowsingType & kCatMetadata) && !metadataValues.empty())
    {
        const int n = static_cast<int>(metadataValues.size());
        std::u16string piece;
        if (n > 1)
            piece = Format(u"[%d %s", n, T(kTextValues).c_str());
        else
        {
            const CMetadataValueNode& value = *metadataValues.front();
            piece = Format(u"[%s: ", T(kTextOneValue).c_str()) + U(value.GetFieldName()) + u" " + T(kTextFieldIs) +
                    u" " + U(value.GetDisplayText());
        }
        Join(out, piece + u"]");
    }
    return CString(out.c_str());
}

// Handles a mode of exactly one kind in the switch; a mode that combines bits matches no case and
// is put together below.
CString CViewFilter::GetDescription(int* iconIndex) const
{
    switch (mode)
    {
    case kModeFolders:
        if (folders.GetCount() == 1)
        {
            const DirEntryRefCountPtr& folder = folders.GetAt(0);
            // The icon comes from the folder entry itself, the name from the shortcut's target.
            // `iconIndex` is written in this case alone, so callers must set it beforehand.
            if (iconIndex)
                *iconIndex = folder->GetIconIndex(/*openState=*/FALSE, /*skipShortcut=*/TRUE);
            return CString(ResolveShortcut(folder)->GetDisplayName().GetText());
        }
        return FormatFolderText();
    case kModeOrganize:
        return FormatOrganizeText();
    case kModeCalendar:
        return FormatDateRangeText();
    case kModeSearch:
        return Text(kTextSearchResults);
    default:
        break;
    }
    // Combined browsing: each chosen piece, the first after text 1254.
    std::u16string out;
    // The opening text gets no space after it here, so a gap before the first piece has to be part
    // of that text; later separators bring their own spaces.
    const auto add = [&](const CString& piece) {
        if (piece.IsEmpty())
            return;
        out += out.empty() ? T(kTextCombined) : u" " + T(kTextBetweenPieces) + u" ";
        out += U(piece);
    };
    // The mode bit alone is not enough: with no folders chosen, FormatFolderText would still
    // return a piece with a count of 0.
    if ((mode & kModeFolders) && HasFolders())
        add(FormatFolderText());
    if ((mode & kModeOrganize) && HasOrganizeCriteria())
        add(FormatOrganizeText());
    if ((mode & kModeCalendar) && HasDateRanges())
        add(FormatDateRangeText());
    return out.empty() ? Text(kTextNothingCombined) : CString(out.c_str());
}
