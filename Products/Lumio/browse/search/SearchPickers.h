// The two small pickers the advanced search's criteria list opens on a
// value: a fraction (CSearchRationalDlg, template 208: numerator,
// denominator, a negative box and a preview) and a date range
// (CSelectTimeRangeDlg, template 216: today, the last seven days, one month
// back, one year back or two dates of the user's own, each date optional).
// Neither touches a criterion: the caller takes the result.
//
//     CSearchRationalDlg fraction(this, -3, 0, TRUE);
//     if (fraction.DoModal() == IDOK) criterion.SetFraction(fraction.Signed(), fraction.denominator, FALSE);
//
//     int kind = QPO_BETWEEN;
//     CSelectTimeRangeDlg range(&kind, &low, &high, this);
//     if (range.DoModal() == IDOK) ...   // kind 4: high written, 6: low, 7: both
//
// User-interface thread.
#pragma once

#include "Platform/mfc/DateTime.h"
#include "Platform/mfc/Dialog.h"

#include <functional>

class CSearchRationalDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 208;
    static constexpr int kPreview = 3695;
    static constexpr int kNumerator = 3696;
    static constexpr int kNegative = 3697;
    static constexpr int kDenominator = 3540;

    // The numerator's sign is the negative flag's: the given numerator's
    // absolute value is shown; a denominator of 0 becomes 1.
    CSearchRationalDlg(CWnd* parent, int numerator, int denominator, int negative);
    // The fraction's numerator with its sign.
    int Signed() const { return negative ? -numerator : numerator; }

    int numerator = 0;
    int denominator = 1; // never 0
    int negative = 0;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The accepted value: the fields, the box, the preview; a denominator
    // of 0 only disables OK.
    void Apply(int num, int den, int neg);
    int ReadField(int id, int fallback) const;
    int numeratorField = 0;
    int denominatorField = 1;
    bool applying = false; // the edits' own change notices while they are written
};

class CSelectTimeRangeDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 216;
    static constexpr int kToday = 3610;
    static constexpr int kLastSevenDays = 3812;
    static constexpr int kOneMonthBack = 3813;
    static constexpr int kOneYearBack = 3815;
    static constexpr int kCustom = 3811;
    static constexpr int kStart = 3809;
    static constexpr int kEnd = 3810;
    // The range kinds (the date criteria's operators).
    static constexpr int kUpTo = 4;    // up to the end date
    static constexpr int kFrom = 6;    // from the start date
    static constexpr int kBetween = 7; // between the two

    // rangeKind, start and end are the caller's: read at opening, written on OK.
    CSelectTimeRangeDlg(int* rangeKind, COleDateTime* start, COleDateTime* end, CWnd* parent);
    // The clock the ready-made ranges count from (the local time by default).
    void SetClock(std::function<COleDateTime()> now) { clock = std::move(now); }
    int GetKind() const { return kind; }

    // Seven days before the given time, same time of day (across a month's
    // start by the length of the month before, February 29 days in leap years).
    static COleDateTime SevenDaysBefore(const COleDateTime& time);
    // The same day and time a month (a year) earlier; a day that month lacks
    // takes that month's last day.
    static COleDateTime OneMonthBefore(const COleDateTime& time);
    static COleDateTime OneYearBefore(const COleDateTime& time);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override;

private:
    void Choose(int id);
    // The kind from which dates are set; OK follows.
    void Validate();
    void SetPicker(int id, const COleDateTime* time); // null: no date
    bool ReadPicker(int id, COleDateTime& time, bool& set) const;

    int* kindOut;
    COleDateTime* startOut;
    COleDateTime* endOut;
    int kind;
    std::function<COleDateTime()> clock;
};
