// CCalendarMenu: the date picker a right click on a calendar cell's title
// opens. A modal pop-up list of nine rows centred on the click point:
// years, months or days, the given date in the middle row as far as the
// limits allow. The user keeps the button down, moves over a row and lets
// go; holding the mouse above or below the list scrolls it, a step every
// 200 ms less the distance in pixels (at least every 10 ms). A release
// outside the list, a row outside the limits or Escape keep the date.
//
//     CCalendarMenu picker;
//     const CalendarTime chosen = picker.PickDate(screen.x, screen.y, hit, CCalendarMenu::kMonths,
//                                                 CCalendarMenu::kRightButton, firstCatalog, lastCatalog);
//     if (!(chosen == hit)) ...
//
// The surface is painted by the class (dialog template 223 only gives the
// window); the font follows the user's language: Japanese, Traditional and
// Simplified Chinese take their own character sets. User-interface thread.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/browse/calendar/CalendarRange.h"

#include <string>

class CCalendarMenu : public CDialog
{
public:
    enum Mode : int
    {
        kYears = 0,
        kMonths = 1,
        kDays = 2,
    };
    enum ButtonMask : int
    {
        kLeftButton = 0x1,  // a left-button release picks
        kRightButton = 0x2, // a right-button release picks
    };
    enum : int
    {
        kPicked = 1, // the dialog's result when a row was picked
        kNotPicked = 0,
    };
    static constexpr UINT kTemplate = 223;
    static constexpr int kRows = 9;
    static constexpr int kMiddleRow = 4;
    static constexpr UINT_PTR kScrollTimer = 1;
    static constexpr int kScrollMs = 200;       // the first step, and the step level with the list
    static constexpr int kFastestScrollMs = 10; // 190 pixels away or more
    static constexpr int kMargin = 32;          // added to the widest text

    // Without an owner the program's main window is disabled while the
    // picker runs; the calendar gives the frame it lies in.
    explicit CCalendarMenu(CWnd* owner = nullptr);
    ~CCalendarMenu() override;
    CCalendarMenu(const CCalendarMenu&) = delete;
    CCalendarMenu& operator=(const CCalendarMenu&) = delete;

    // Shows the picker centred on the screen point and answers the picked
    // date, or `current` when nothing was picked.
    virtual CalendarTime PickDate(int x, int y, const CalendarTime& current, int mode, int buttons,
                                  const CalendarTime& lowest, const CalendarTime& highest);

    // The first row and the limits PickDate starts from.
    struct Start
    {
        CalendarTime firstRow, lower, upper;
    };
    static Start StartOf(const CalendarTime& current, int mode, const CalendarTime& lowest,
                         const CalendarTime& highest);
    // The date `units` rows after `first` (before when negative): years,
    // months (each the length of the month the date is in) or days.
    static CalendarTime Advance(const CalendarTime& first, int mode, int units);
    // One row up, as the scroll above the list moves (months: to the 1st of
    // the previous month).
    static CalendarTime Back(const CalendarTime& first, int mode);
    // The scroll timer's period with the mouse `distance` pixels away.
    static UINT ScrollPeriod(int distance);
    // A row's text: the year, the locale's month heading or long date.
    static std::u16string RowText(const CalendarTime& date, int mode);
    // Whether the date may be shown and picked.
    bool WithinLimits(const CalendarTime& date) const;

    const CalendarTime& GetFirstRow() const { return firstRow; }
    int GetWidth() const { return width; }
    int GetRowHeight() const { return rowHeight; }
    bool IsScrolling() const { return timerRunning != 0; }
    HFONT GetPickerFont() const { return static_cast<HFONT>(font.GetSafeHandle()); }
    // The row under a client point, -1 outside the rows.
    int RowAt(int y) const;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void MakeFont();
    void Measure();
    void Paint();
    void OnMouseMove(POINT client);
    // A button's release: false when the button is not one that picks.
    bool OnRelease(POINT client, int button);
    void OnScrollTimer();

    CFont font;
    int width = 0;
    int rowHeight = 0;
    int x = 0;
    int y = 0;
    CalendarTime firstRow;
    int mode = kDays;
    int timerRunning = 0;
    int buttonMask = kRightButton;
    CalendarTime lowerLimit;
    CalendarTime upperLimit;
};
