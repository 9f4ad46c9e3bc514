// The events list's model of the days that hold items: a table of months,
// each with a table of its days, the number of items on each day and the
// month's total, and flags that tell what was added or changed since the
// tables were made. Adding never sorts; SortAll puts months and days in
// date order before the list reads them by index.
//
// Dates are the catalog's (100-nanosecond units); two dates are the same
// when they agree to the millisecond. A zero date is a month of its own
// (year 0, month 0) that sorts first.
//
// No locking of its own: the events list guards every use with its table
// lock.
//
//     CYearMonthTable months;
//     months.AddDate(day, 3);   // adds the day, or gives it the new count
//     months.RemoveDate(other); // a month left without days goes
//     months.SortAll();
//     months.GetDayCount(0, 0); // the earliest month's earliest day
#pragma once

#include "Common/catalog/Records.h"

#include <memory>
#include <vector>

// One day and its count.
struct CDateItem
{
    CDateItem(const CDBDate& date, int count) : date(date), count(count) {}
    int isNew = 0;   // 1 once added to a month
    int changed = 0; // 1 once its count was replaced
    CDBDate date;
    int count = 0;
};

// One month: its days, flags and the sum of its days' counts.
struct CYearMonthItem
{
    explicit CYearMonthItem(const CDBDate& month) : month(month) {}
    std::vector<std::unique_ptr<CDateItem>> days;
    int daysSorted = 1;
    int changed = 0;      // 1 once added to the month table
    int countChanged = 0; // 1 once a day was added, recounted or removed while days remain
    CDBDate month;        // only its year and month count
    int total = 0;

    bool IsSameMonth(const CDBDate& date) const;
    // Takes the day: a new one is appended, a known one takes its count.
    bool AddOrUpdateDay(std::unique_ptr<CDateItem> day);
    // The first day of the date removed, its count off the total.
    void RemoveDay(const CDBDate& date);
    int GetDayTableCount() const { return int(days.size()); }
};

class CYearMonthTable
{
public:
    void AddDate(const CDBDate& date, int count);
    void RemoveDate(const CDBDate& date);
    void SortAll();
    void RemoveAll();

    int GetMonthCount() const { return int(months.size()); }
    int GetMonthDayCount(int month) const;
    bool GetMonthDate(int month, CDBDate& out) const;
    bool GetDayDate(int month, int day, CDBDate& out) const;
    int GetDayCount(int month, int day) const;
    // The month and day items themselves (null outside the tables).
    const CYearMonthItem* GetMonth(int month) const;
    const CDateItem* GetDay(int month, int day) const;
    bool IsSorted() const { return sorted != 0; }

    // Year and month of a date (0 and 0 for the zero date).
    static void YearMonthOf(const CDBDate& date, int& year, int& month);

private:
    std::vector<std::unique_ptr<CYearMonthItem>> months;
    int sorted = 1;
};
