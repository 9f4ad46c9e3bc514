// The expanded month view (mode 4): one month filling the pane as a large
// calendar page. A title with the month and year (on a large pane with
// arrows to the month before and after, and the month's item count in
// its corner), the weekday names, grid lines and, on every day with items,
// the day's picture from the day-picture cache (a placeholder until its
// thumbnail is at hand) under the day's number on a translucent plate.
// Months, weekday columns and days are chosen as in the month view. One
// picture file dropped on a day with items becomes that day's picture
// (kept in the catalog); the day's menu (11188) removes it again (11187).
//
// The layout is made afresh at each paint from the drawing area (the
// client area less the scroll bar's strip); the hit test uses the last.
// The day-picture cache's notice (kind 29, on its worker) is posted to the
// window as a repaint (1091). A watched program writes "calendar day
// picture <yyyymmdd> <asset id>" when a drop or the remove command
// changes a day's picture.
#pragma once

#include "Platform/windows/DragDrop.h"

#include <map>
#include "Products/Lumio/browse/calendar/CalendarMonthCtrl.h"

class CCalendarDateInfoCache;
class CDirEntry;

// The grid of the page for a drawing area of w × h.
struct ExpandedMonthLayout
{
    bool large = false;
    int rows = 0;          // 8 normal (title, weekdays, six weeks), 7 large
    int columnWidth = 0;   // cw
    int rowHeight = 0;     // rh
    int left = 0, top = 0; // x0, y0
    int weekdayTop = 0;
    int firstWeekTop = 0;
    int firstWeekRow = 0;
    int inset = 0; // a day cell's left and top edge from the grid lines
    int GridWidth() const { return 7 * columnWidth; }
    int GridBottom() const { return top + rows * rowHeight; }
};
// The normal layout fits a square of the shorter side less 10 (at least
// `leastSide`), the large one (a drawing area above 360 × 270) a 4:3 page.
ExpandedMonthLayout LayOutExpandedMonth(int width, int height, int leastSide);

class CCalendarMonthExpandedCtrl : public CCalendarMonthCtrl, public win::DragTarget
{
public:
    enum : int
    {
        kHitPreviousMonth = 7,
        kHitNextMonth = 8,
        kHitCountSquare = 9,
    };
    enum : UINT
    {
        kCommandRemovePicture = 11187,
        kDayMenu = 11188,
        // The tips of the arrows and the count square.
        kTextPreviousMonth = 21335,
        kTextNextMonth = 21336,
        kTextCountSquare = 21337,
    };
    static constexpr int kArrowSize = 24;

    CCalendarMonthExpandedCtrl(CCalendarView& host, CCalendarCache& cache, CCalendarDateInfoCache* days);
    ~CCalendarMonthExpandedCtrl() override;

    // The month after (before) the one shown, unless past the catalog's dates.
    void ShowNextMonth();
    void ShowPreviousMonth();
    const ExpandedMonthLayout& GetLayout() const { return layout; }
    // The squares of the arrows in the title of the last paint (empty
    // outside the large layout).
    RECT GetArrowRect(bool next) const;
    // The day's picture as the drop takes it: the file must be a picture
    // the catalog knows and the day one with items; false when refused.
    bool DropPicture(const std::u16string& path, const CalendarTime& day);
    // The context day's picture removed (command 11187).
    bool RemoveDayPicture(const CalendarTime& day);
    bool CanRemoveDayPicture(const CalendarTime& day) const;

    int Update(Observable* from, UpdateType* what) override;
    CalendarTime HitTest(int x, int y, int& kind, RECT* rect) override;
    std::u16string HitTipText(int kind) const;
    // The arrows and the count square name themselves (21335-21337); the
    // rest as the month view's.
    std::u16string TipText(const CalendarTime& date, int kind) const override;

    // win::DragTarget: one picture file over a day with items, linked.
    DWORD DragOver(const win::DragData& data, DWORD keyState, POINT client, DWORD allowed) override;
    void DragLeave() override {}
    DWORD Drop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD allowed) override;

protected:
    void DrawCell(HDC dc, const RECT& cell, const CalendarTime& unit) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawDay(HDC dc, const RECT& cell, const CalendarTime& day, bool selected, bool focused);
    // The single picture file of a drag and the day with items under the
    // point; false when either is missing.
    bool DropTargetOf(const win::DragData& data, POINT client, std::u16string& path, CalendarTime& day,
                      bool writeVirtualFiles);
    void OnContextMenu(POINT screen);
    void NoteDayShown(const CalendarTime& day);

    CCalendarDateInfoCache* days;
    ExpandedMonthLayout layout;
    // The widest title's width in the large font, measured once (0: not yet).
    int widestTitle = 0;
    CalendarTime lastHit;
    // The picture each day was last drawn with (yyyymmdd: its entry).
    std::map<long long, const CDirEntry*> shownPictures;
};
