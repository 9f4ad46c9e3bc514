// The month and day tables of the events list.
#include "Products/Lumio/browse/calendar/CalendarCountTables.h"

#include <algorithm>

namespace
{
// The catalog's order of dates: to the millisecond, unsigned.
int CompareDates(const CDBDate& a, const CDBDate& b)
{
    // Values that differ by less than one unit after dividing by 10000 count as the same date:
    // 10000 and 19999 both become 1, while 20000 becomes 2. The result comes from comparisons,
    // since an unsigned 64-bit difference would not fit the int.
    const ULONGLONG x = a.value / 10000, y = b.value / 10000;
    return x < y ? -1 : x > y ? 1 : 0;
}
bool SameDate(const CDBDate& a, const CDBDate& b) { return CompareDates(a, b) == 0; }
} // namespace

void CYearMonthTable::YearMonthOf(const CDBDate& date, int& year, int& month)
{
    SYSTEMTIME st{};
    date.ToSystemTime(st);
    year = st.wYear;
    month = st.wMonth;
}

bool CYearMonthItem::IsSameMonth(const CDBDate& date) const
{
    int y1 = 0, m1 = 0, y2 = 0, m2 = 0;
    CYearMonthTable::YearMonthOf(date, y1, m1);
    CYearMonthTable::YearMonthOf(month, y2, m2);
    return y1 == y2 && m1 == m2;
}

// Takes ownership of the day in every case. When its date is already known, the known entry stays
// and gets the new count, and the passed object is dropped; a count replaces the old one and is
// not added to it. False comes back for a null day alone.
bool CYearMonthItem::AddOrUpdateDay(std::unique_ptr<CDateItem> day)
{
    if (!day)
        return false;
    for (auto& known : days)
    {
        if (!SameDate(known->date, day->date))
            continue;
        if (known->count != day->count)
        {
            // Only the difference goes into the total: with a total of 12, a day going from 5 to 3
            // leaves 10.
            total += day->count - known->count;
            countChanged = 1;
            known->changed = 1;
            known->count = day->count;
        }
        return true;
    }
    day->isNew = 1;
    total += day->count;
    countChanged = 1;
    days.push_back(std::move(day));
    // The new day sits at the end whatever its date, so SortAll has to run before the day indexes
    // follow the dates again.
    daysSorted = 0;
    return true;
}

void CYearMonthItem::RemoveDay(const CDBDate& date)
{
    auto it = std::find_if(days.begin(), days.end(), [&](const auto& d) { return SameDate(d->date, date); });
    if (it == days.end())
        return;
    // The count must be read before the erase, which destroys the item.
    total -= (*it)->count;
    days.erase(it);
}

void CYearMonthTable::AddDate(const CDBDate& date, int count)
{
    auto day = std::make_unique<CDateItem>(date, count);
    for (auto& month : months)
        if (month->IsSameMonth(date))
        {
            month->AddOrUpdateDay(std::move(day));
            return;
        }
    // The month keeps the full date of its first day added. Only the year and month of that date
    // are ever compared, so the day within it does not matter.
    auto month = std::make_unique<CYearMonthItem>(date);
    if (!month->AddOrUpdateDay(std::move(day)))
        return;
    month->changed = 1;
    months.push_back(std::move(month));
    sorted = 0;
}

void CYearMonthTable::RemoveDate(const CDBDate& date)
{
    for (auto it = months.begin(); it != months.end(); ++it)
    {
        if (!(*it)->IsSameMonth(date))
            continue;
        (*it)->RemoveDay(date);
        // Erasing invalidates the iterator, which is fine only because the method returns right
        // after. The order of the remaining months is unchanged, so the sorted flag stays as it
        // is.
        if ((*it)->days.empty())
            months.erase(it);
        else
            (*it)->countChanged = 1;
        return;
    }
}

void CYearMonthTable::SortAll()
{
    if (!sorted)
    {
        std::stable_sort(months.begin(), months.end(), [](const auto& a, const auto& b) {
            int ya = 0, ma = 0, yb = 0, mb = 0;
            YearMonthOf(a->month, ya, ma);
            YearMonthOf(b->month, yb, mb);
            return ya != yb ? ya < yb : ma < mb;
        });
        sorted = 1;
    }
    for (auto& month : months)
        if (!month->daysSorted)
        {
            std::stable_sort(month->days.begin(), month->days.end(),
                             [](const auto& a, const auto& b) { return CompareDates(a->date, b->date) < 0; });
            month->daysSorted = 1;
        }
}

void CYearMonthTable::RemoveAll()
{
    months.clear();
    sorted = 1;
}

// The index is a position in the table, not a month number. A negative or too large one gives
// null, and GetDay, GetMonthDate and the counts rely on that. The table keeps ownership of the
// item.
const CYearMonthItem* CYearMonthTable::GetMonth(int month) const
{
    return month >= 0 && month < int(months.size()) ? months[size_t(month)].get() : nullptr;
}

const CDateItem* CYearMonthTable::GetDay(int month, int day) const
{
    const CYearMonthItem* m = GetMonth(month);
    return m && day >= 0 && day < int(m->days.size()) ? m->days[size_t(day)].get() : nullptr;
}

int CYearMonthTable::GetMonthDayCount(int month) const
{
    const CYearMonthItem* m = GetMonth(month);
    return m ? m->GetDayTableCount() : 0;
}

bool CYearMonthTable::GetMonthDate(int month, CDBDate& out) const
{
    const CYearMonthItem* m = GetMonth(month);
    if (!m)
        return false;
    out = m->month;
    return true;
}

bool CYearMonthTable::GetDayDate(int month, int day, CDBDate& out) const
{
    const CDateItem* d = GetDay(month, day);
    if (!d)
        return false;
    out = d->date;
    return true;
}

int CYearMonthTable::GetDayCount(int month, int day) const
{
    const CDateItem* d = GetDay(month, day);
    return d ? d->count : 0;
}
