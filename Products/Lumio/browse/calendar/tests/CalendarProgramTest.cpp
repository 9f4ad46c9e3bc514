// The real Lumio12, started offscreen on a folder of camera JPEGs dated by
// exiftool (two on 2 June 2012 and one on the 20th, one each in April and
// September 2014) and a catalog that knows them, with a registry and XDG
// folders of its own: View > Panes > Calendar docks the calendar pane,
// which counts the catalog's pictures by month and day; the mode box turns
// to the year view and its scroll bar back through the years; a double
// click on June 2012 shows that month in the month view and hands it to
// the browser as the date range, a click on its 2nd hands over that day
// alone and the file list shows that day's pictures, the ones sqlite3
// finds for the day. The arrow keys, N and P move the chosen day, the
// wheel the months shown; a double click shows the day in the day view,
// where a click on an hour lists the picture taken in it. After a restart
// the calendar comes back in the day view at the days it showed. Counts
// are those of a new user's options. Clicks land where the views draw the
// month, the day and the hour (the program writes each view's grid to its
// journal); the renders are kept.
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/Records.h"
#include "Common/catalog/DateInfoTable.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/foundation/SimpleDateTime.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include "CalendarTestSupport.h"
#include "Products/Lumio/browse/calendar/CalendarMonthExpandedCtrl.h"
#include "Products/Lumio/browse/calendar/CalendarNames.h"
#include "Products/Lumio/browse/search/SearchPane.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace calendar_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
// Camera JPEGs and the dates their EXIF is given by exiftool: two on 2 June
// 2012 and one on the 20th, one each in April and September 2014.
struct Picture
{
    const char* name;
    const char* sample;
    const char* taken; // exiftool's form
};
const Picture kPictures[] = {
    {"harbour.jpg", "geodegrees_as_string.jpg", "2012:06:02 10:03:57"},
    {"market.jpg", "has-lens-info.jpg", "2012:06:02 18:30:00"},
    {"pier.jpg", "has-lens-info.jpg", "2012:06:20 08:00:00"},
    {"hills.jpg", "geodegrees_as_string.jpg", "2014:04:26 19:09:19"},
    {"lake.jpg", "has-lens-info.jpg", "2014:09:01 15:03:47"},
};
constexpr int kCalendarPane = 2005;
constexpr int kViewId = 1, kYearId = 1, kMonthId = 2, kDayId = 3;
constexpr int kComboId = 142;
constexpr int kEventsId = 143;
// The mode box's items: the year view's place.
constexpr int kYearsItem = 1;
constexpr int kScrollBarId = 100;

// A view's grid as the program wrote it last.
struct Layout
{
    int kind = -1, rows = 0, columns = 0, cellWidth = 0, cellHeight = 0;
    CSimpleDateTime first;
};

class CalendarProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("pics"));
        for (const Picture& p : kPictures)
        {
            const std::string path = Path("pics/") + p.name;
            fs::copy_file(std::string(kSamples) + p.sample, path);
            ASSERT_EQ(std::system(("/usr/bin/exiftool -q -overwrite_original '-DateTimeOriginal=" + std::string(p.taken) +
                                   "' '" + path + "'").c_str()),
                      0);
        }
        // The catalog the program opens knows the folder and its pictures,
        // each dated as exiftool reads it back.
        const std::string catalog = CatalogPath();
        fs::create_directories(catalog);
        CDBConnectionCore core;
        const INT64 folder = cattest::MakeVolumeCatalog(W(catalog), {{W(Path("pics"))}}, core);
        ASSERT_GT(folder, 0);
        const INT64 jpeg = calendartest::AddPictureFileType(core.GetTableManager());
        ASSERT_GT(jpeg, 0);
        for (const Picture& p : kPictures)
        {
            const std::string taken = PeerText("/usr/bin/exiftool -s -s -s -DateTimeOriginal '" + Path("pics/") + p.name + "'");
            SYSTEMTIME when{};
            ASSERT_EQ(std::sscanf(taken.c_str(), "%hu:%hu:%hu %hu:%hu:%hu", &when.wYear, &when.wMonth, &when.wDay,
                                  &when.wHour, &when.wMinute, &when.wSecond),
                      6)
                << taken;
            CDBAssetRec record;
            record.FOLDER_ID = folder;
            record.FILE_TP_ID = jpeg;
            record.NAME = CString(W(p.name).c_str());
            record.EXIFDATE.FromSystemTime(when);
            record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME | ASSET_EXIFDATE;
            ASSERT_EQ(core.GetTableManager()->GetAssetTable()->AddRecord(record), DB_OK) << p.name;
            assetIds[p.name] = record.ASSET_ID;
        }
        // The calendar's options as a new user has them: the counts of
        // pictures and media, whatever the file list shows.
        Set("LUMIO_TEST_HOOKS", "1");
    }
    std::string Artifact(const std::string& name) const
    {
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }
    bool Has(const std::string& start) const
    {
        for (const std::string& line : FileJournal())
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }
    std::string Last(const std::string& start) const
    {
        std::string found;
        for (const std::string& line : FileJournal())
            if (line.rfind(start, 0) == 0)
                found = line;
        return found;
    }
    std::string JournalText() const
    {
        std::string all;
        for (const std::string& line : FileJournal())
            all += line + "\n";
        return all;
    }
    Layout LastLayout(int kind) const
    {
        Layout layout;
        const std::string line = Last("calendar layout " + std::to_string(kind) + " ");
        if (line.empty())
            return layout;
        std::istringstream in(line.substr(std::string("calendar layout ").size()));
        std::string first;
        in >> layout.kind >> layout.rows >> layout.columns >> layout.cellWidth >> layout.cellHeight >> first;
        layout.first.FromDigits(win32::Utf8ToUtf16(first).c_str());
        return layout;
    }
    // A cell's rectangle in the view's client area, as the views lay out.
    static RECT Cell(HWND view, const Layout& l, int column, int row)
    {
        RECT window{};
        win::GetRemoteWindowRect(view, &window);
        const int areaWidth = std::max<int>(window.right - window.left - (GetSystemMetrics(SM_CXVSCROLL) + 3), l.cellWidth);
        const int areaHeight = std::max<int>(window.bottom - window.top, l.cellHeight);
        RECT cell{};
        cell.left = column * l.cellWidth + (areaWidth - l.cellWidth * l.columns) / 2 + 1;
        cell.top = row * l.cellHeight + (areaHeight - l.rows * l.cellHeight) / 2;
        cell.right = cell.left + l.cellWidth - 2;
        cell.bottom = cell.top + l.cellHeight;
        InflateRect(&cell, -1, -1);
        return cell;
    }
    // The month view and the month page, which share their id: the page
    // is the one shown first (the mode a new user starts in).
    static bool MonthViews(HWND window, HWND view, HWND& months, HWND& page)
    {
        months = page = nullptr;
        for (const auto& w : input::ListRemoteWindows(window))
            if (w.parent == view && w.id == kMonthId)
                (w.visible ? page : months) = w.hwnd;
        return months && page;
    }
    // A peer's standard output, its last line break cut.
    static std::string PeerText(const std::string& command)
    {
        std::string text;
        if (FILE* out = popen(command.c_str(), "r"))
        {
            char buffer[512];
            while (fgets(buffer, sizeof buffer, out))
                text += buffer;
            pclose(out);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }
    // sqlite3's names of the pictures taken on the day ("YYYY-MM-DD"), sorted.
    std::string SqliteDay(const std::string& day) const
    {
        std::string sql = "CREATE TABLE a(name TEXT, d TEXT);";
        for (const Picture& p : kPictures)
        {
            std::string taken = p.taken;
            taken[4] = taken[7] = '-';
            sql += "INSERT INTO a VALUES('" + std::string(p.name) + "','" + taken + "');";
        }
        sql += "SELECT group_concat(name, ' ') FROM (SELECT name FROM a WHERE date(d) = '" + day + "' ORDER BY name);";
        const std::string script = Path("day.sql");
        std::ofstream(script) << sql;
        return PeerText("/usr/bin/sqlite3 :memory: < '" + script + "'");
    }
    // The journal lines from `from` on that start so.
    bool HasFrom(const std::string& start, size_t from) const
    {
        const auto lines = FileJournal();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0)
                return true;
        return false;
    }
    // The journal so far is kept aside and the file starts again.
    void Forget()
    {
        for (const std::string& line : FileJournal())
            kept.push_back(line);
        std::filesystem::remove(root + "/journal.txt");
    }
    // Every journal line that starts so, kept or not, in order.
    std::vector<std::string> EveryLine(const std::string& start) const
    {
        std::vector<std::string> lines;
        for (const auto* from : {&kept})
            for (const std::string& line : *from)
                if (line.rfind(start, 0) == 0)
                    lines.push_back(line);
        for (const std::string& line : FileJournal())
            if (line.rfind(start, 0) == 0)
                lines.push_back(line);
        return lines;
    }
    // The rows of the file list in its plain list style, top to bottom:
    // the middle of each band of rows the list drew ink in.
    std::vector<POINT> ListRows(HWND list, const std::string& png) const
    {
        std::vector<POINT> rows;
        if (!win::RenderRemoteWindow(list, png))
            return rows;
        const win::test::Image shot = win::test::LoadPng(png);
        if (shot.width <= 0)
            return rows;
        const uint32_t background = shot.argb[size_t(shot.height - 1) * shot.width + shot.width - 1];
        int start = -1;
        for (int y = 0; y <= shot.height; ++y)
        {
            bool ink = false;
            for (int x = 0; y < shot.height && x < shot.width / 2 && !ink; ++x)
                ink = shot.argb[size_t(y) * shot.width + x] != background;
            if (ink && start < 0)
                start = y;
            else if (!ink && start >= 0)
            {
                if (y - start >= 8)
                    rows.push_back(POINT{24, (start + y) / 2});
                start = -1;
            }
        }
        return rows;
    }
    // Shows the calendar pane of the frame and finds its views.
    void ShowCalendar(HWND window, HWND& view, HWND& years, HWND& months, HWND& page)
    {
        ASSERT_TRUE(WaitFor([&] { return Has("browser panes"); }, kProcessHangGuardMs));
        // View > Panes > Calendar.
        ASSERT_TRUE(input::KeyClick(window, 'V', input::kAlt));
        ASSERT_TRUE(input::KeyClick(window, 'P'));
        ASSERT_TRUE(input::KeyClick(window, 'L'));
        ASSERT_TRUE(WaitFor([&] { return Has("calendar range 20120101000000 20141231235959"); }, kProcessHangGuardMs))
            << JournalText();
        ASSERT_TRUE(WaitFor([&] {
            const HWND pane = win::GetRemoteDlgItem(window, kCalendarPane);
            view = pane ? win::GetRemoteDlgItem(pane, kViewId) : nullptr;
            years = view ? win::GetRemoteDlgItem(view, kYearId) : nullptr;
            return years && MonthViews(window, view, months, page);
        }, kProcessHangGuardMs));
    }
    // The mode box's first item, the events list, chosen with the keys.
    void ChooseEventsList(HWND view)
    {
        // The mode box offers the five modes; its first item is the events list.
        const HWND combo = win::GetRemoteDlgItem(view, kComboId);
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 5);
        RECT comboRect{};
        ASSERT_TRUE(win::GetRemoteWindowRect(combo, &comboRect));
        ASSERT_TRUE(input::MouseClick(combo, POINT{(comboRect.right - comboRect.left) / 2, 10}));
        ASSERT_TRUE(input::KeyClick(combo, VK_HOME));
        ASSERT_TRUE(input::KeyClick(combo, VK_RETURN));
        ASSERT_TRUE(WaitFor([&] { return Last("calendar mode") == "calendar mode 0"; }, kProcessHangGuardMs))
            << JournalText();
    }
    // The calendar pane shown (on the month page, no mode stored yet) and
    // turned to the events list of three months and four days.
    void ShowEventsList(HWND window, HWND& view, HWND& events)
    {
        HWND years = nullptr, months = nullptr, page = nullptr;
        ShowCalendar(window, view, years, months, page);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(WaitFor([&] { return Last("calendar mode") == "calendar mode 4"; }, kProcessHangGuardMs));
        ChooseEventsList(view);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(WaitFor([&] { return Has("calendar events rows 3 4"); }, kProcessHangGuardMs)) << JournalText();
        events = win::GetRemoteDlgItem(view, kEventsId);
        ASSERT_NE(events, nullptr);
    }
    std::string CatalogPath() const { return root + "/data/Vor Systems/Catalogs/120/Default"; }

    std::string program;
    std::vector<std::string> kept;
    std::map<std::string, INT64> assetIds;
};

TEST_F(CalendarProgram, countsTheCatalogsPicturesAndHandsTheMonthAndTheDayChosenToTheBrowser)
{
    const pid_t pid = Launch(program, {Path("pics")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr; },
                        kProcessHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return Has("browser panes"); }, kProcessHangGuardMs));
    // View > Panes > Calendar.
    ASSERT_TRUE(input::KeyClick(window, 'V', input::kAlt));
    ASSERT_TRUE(input::KeyClick(window, 'P'));
    ASSERT_TRUE(input::KeyClick(window, 'L'));
    // The catalog learns the pictures' dates as the folder is read: the
    // calendar's range follows.
    ASSERT_TRUE(WaitFor([&] { return Has("calendar range 20120101000000 20141231235959"); }, kProcessHangGuardMs))
        << JournalText();
    HWND pane = nullptr, view = nullptr, years = nullptr, months = nullptr, page = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        pane = win::GetRemoteDlgItem(window, kCalendarPane);
        view = pane ? win::GetRemoteDlgItem(pane, kViewId) : nullptr;
        years = view ? win::GetRemoteDlgItem(view, kYearId) : nullptr;
        return years && MonthViews(window, view, months, page);
    }, kProcessHangGuardMs));
    // The month page first (no mode stored): counts of days arrive.
    ASSERT_TRUE(WaitFor([&] { return Last("calendar mode") == "calendar mode 4"; }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { return Has("calendar counts 24 "); }, kProcessHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return LastLayout(3).rows > 0; }, kProcessHangGuardMs));

    // The mode box: Years.
    const HWND combo = win::GetRemoteDlgItem(view, kComboId);
    ASSERT_NE(combo, nullptr);
    RECT comboRect{};
    ASSERT_TRUE(win::GetRemoteWindowRect(combo, &comboRect));
    ASSERT_TRUE(input::MouseClick(combo, POINT{(comboRect.right - comboRect.left) / 2, 10}));
    ASSERT_TRUE(input::KeyClick(combo, VK_HOME));
    for (int i = 0; i < kYearsItem; ++i)
        ASSERT_TRUE(input::KeyClick(combo, VK_DOWN));
    ASSERT_TRUE(input::KeyClick(combo, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { RECT r{}; return win::GetRemoteWindowRect(years, &r) && r.bottom > r.top; },
                        kProcessHangGuardMs));
    // The last year shown first.
    ASSERT_TRUE(WaitFor([&] { return Has("calendar counts 23 "); }, kProcessHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return LastLayout(0).rows > 0; }, kProcessHangGuardMs));
    ASSERT_TRUE(win::RenderRemoteWindow(view, Artifact("calendar-year-2014.png")));
    // The wheel up, a year a turn, until 2012 shows: its June's three pictures.
    for (int turn = 0; turn < 4 && LastLayout(0).first.year > 2012; ++turn)
    {
        const int before = LastLayout(0).first.year;
        // The scroll bar's up arrow.
        const HWND bar = win::GetRemoteDlgItem(years, kScrollBarId);
        ASSERT_NE(bar, nullptr);
        RECT barRect{};
        ASSERT_TRUE(win::GetRemoteWindowRect(bar, &barRect));
        ASSERT_TRUE(input::MouseClick(bar, POINT{(barRect.right - barRect.left) / 2, 4}));
        ASSERT_TRUE(WaitFor([&] { return LastLayout(0).first.year < before; }, kProcessHangGuardMs));
    }
    const Layout yearLayout = LastLayout(0);
    // The months with pictures and the pictures of the years shown.
    std::set<std::string> shownMonths;
    int shownPictures = 0;
    for (const Picture& p : kPictures)
        if (const int y = std::atoi(p.taken); y >= yearLayout.first.year &&
                                               y < yearLayout.first.year + yearLayout.rows * yearLayout.columns)
        {
            shownMonths.insert(std::string(p.taken).substr(0, 7));
            ++shownPictures;
        }
    const std::string expected =
        "calendar counts 23 " + std::to_string(shownMonths.size()) + " " + std::to_string(shownPictures);
    ASSERT_TRUE(WaitFor([&] { return Last("calendar counts 23 ") == expected; }, kProcessHangGuardMs))
        << Last("calendar counts 23 ") << " instead of " << expected;
    ASSERT_TRUE(win::RenderRemoteWindow(view, Artifact("calendar-year-view.png")));

    // June 2012: its year's cell, the second of the middle row of months.
    const int yearIndex = 2012 - yearLayout.first.year;
    ASSERT_GE(yearIndex, 0);
    ASSERT_LT(yearIndex, yearLayout.rows * yearLayout.columns) << "2012 is shown";
    const RECT cell = Cell(years, yearLayout, yearIndex % yearLayout.columns, yearIndex / yearLayout.columns);
    const int e = (cell.bottom - cell.top) / 8, f = (cell.right - cell.left) / 4;
    const POINT june{cell.left + f + f / 2, cell.top + 5 * e};
    Forget();
    ASSERT_TRUE(input::MouseDoubleClick(years, june));
    // June chosen whole, shown in the month view: its two days with pictures, three pictures.
    ASSERT_TRUE(WaitFor([&] { return Has("calendar hand-over 20120601000000-20120630235959"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(Last("calendar hand-over"), "calendar hand-over 20120601000000-20120630235959");
    ASSERT_TRUE(WaitFor([&] { return Last("calendar counts 24 ") == "calendar counts 24 2 3"; }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { return LastLayout(1).rows > 0 && Has("calendar counts 24 "); }, kProcessHangGuardMs));
    const Layout monthLayout = LastLayout(1);
    ASSERT_TRUE(win::RenderRemoteWindow(view, Artifact("calendar-month-view.png")));

    // The 2nd of June 2012 in the month view: its month's cell, the week row and column of the day.
    const int monthIndex = 12 * (2012 - monthLayout.first.year) + 6 - monthLayout.first.month;
    ASSERT_GE(monthIndex, 0);
    ASSERT_LT(monthIndex, monthLayout.rows * monthLayout.columns) << "June 2012 is shown";
    const RECT monthCell = Cell(months, monthLayout, monthIndex % monthLayout.columns, monthIndex / monthLayout.columns);
    const int cw = (monthCell.right - monthCell.left) / 7, rh = (monthCell.bottom - monthCell.top) / 8;
    int d0 = 0 - DayOfWeekOfFirst(2012, 6) + 1; // weeks start on Sunday
    if (d0 > 1)
        d0 -= 7;
    const int offset = 2 - d0;
    const POINT second{monthCell.left + (offset % 7) * cw + cw / 2, monthCell.top + (2 + offset / 7) * rh + rh / 2};
    Forget();
    ASSERT_TRUE(input::MouseClick(months, second));
    ASSERT_TRUE(WaitFor([&] { return Has("calendar hand-over 20120602000000-20120602235959"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(Last("calendar hand-over"), "calendar hand-over 20120602000000-20120602235959") << "the day alone";
    // The file list shows that day's pictures, the ones sqlite3 finds for it.
    const std::string june2 = SqliteDay("2012-06-02");
    ASSERT_EQ(june2, "harbour.jpg market.jpg");
    ASSERT_TRUE(WaitFor([&] { return Last("browser catalog list") == "browser catalog list " + june2; },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(win::RenderRemoteWindow(window, Artifact("calendar-day-listed.png")));
    ASSERT_TRUE(win::RenderRemoteWindow(view, Artifact("calendar-month-day.png")));

    // The keys: right moves the day on, N to the next day with pictures
    // (the 20th), P back to the 2nd; each lists its day's pictures.
    struct Key
    {
        int key;
        const char* handedOver;
        const char* day;
    };
    const Key keys[] = {{VK_RIGHT, "20120603000000-20120603235959", "2012-06-03"},
                        {'N', "20120620000000-20120620235959", "2012-06-20"},
                        {'P', "20120602000000-20120602235959", "2012-06-02"},
                        {VK_LEFT, "20120601000000-20120601235959", "2012-06-01"}};
    for (const Key& k : keys)
    {
        SCOPED_TRACE(k.handedOver);
        const size_t from = FileJournal().size();
        ASSERT_TRUE(input::KeyClick(months, k.key));
        ASSERT_TRUE(WaitFor([&] { return HasFrom(std::string("calendar hand-over ") + k.handedOver, from); },
                            kProcessHangGuardMs))
            << JournalText();
        const std::string names = SqliteDay(k.day);
        if (names.empty())
            continue; // a day without pictures lists the catalog's nothing
        ASSERT_TRUE(WaitFor([&] { return HasFrom("browser catalog list " + names, from); }, kProcessHangGuardMs))
            << JournalText();
    }

    // The wheel turns the months shown a month a notch.
    {
        const Layout before = LastLayout(1);
        RECT r{};
        ASSERT_TRUE(win::GetRemoteWindowRect(months, &r));
        const POINT middle{(r.right - r.left) / 3, (r.bottom - r.top) / 2};
        ASSERT_TRUE(input::WheelAt(months, middle, 120));
        ASSERT_TRUE(WaitFor([&] { return LastLayout(1).first.month != before.first.month ||
                                         LastLayout(1).first.year != before.first.year; },
                            kProcessHangGuardMs))
            << JournalText();
        const Layout up = LastLayout(1);
        EXPECT_EQ(12 * up.first.year + up.first.month, 12 * before.first.year + before.first.month - 1);
        ASSERT_TRUE(input::WheelAt(months, middle, -120));
        ASSERT_TRUE(WaitFor([&] { const Layout l = LastLayout(1);
                                  return l.first.month == before.first.month && l.first.year == before.first.year; },
                            kProcessHangGuardMs))
            << JournalText();
        // With Ctrl held (pressed first, as a person holds it) the wheel
        // turns to the next view, the day view, and back.
        ASSERT_TRUE(input::KeyPress(months, VK_CONTROL));
        ASSERT_TRUE(input::MouseMoveTo(months, middle));
        ASSERT_TRUE(input::WheelAt(months, middle, 120, input::kControl));
        ASSERT_TRUE(WaitFor([&] { return Last("calendar mode") == "calendar mode 3"; }, kProcessHangGuardMs))
            << JournalText();
        const HWND days = win::GetRemoteDlgItem(view, kDayId);
        ASSERT_NE(days, nullptr);
        ASSERT_TRUE(input::WheelAt(days, middle, -120, input::kControl));
        ASSERT_TRUE(WaitFor([&] { return Last("calendar mode") == "calendar mode 2"; }, kProcessHangGuardMs))
            << JournalText();
        ASSERT_TRUE(input::KeyRelease(months, VK_CONTROL));
    }

    // A drag over the weekday names from June's Friday column to August's
    // Monday column: June's Fridays and Saturdays, all of July, August's
    // Sundays and Mondays; the list shows the Saturday 2 June's pictures.
    {
        const auto weekdayName = [&](int monthOffset, int column) {
            const RECT c = Cell(months, monthLayout, monthOffset % monthLayout.columns, monthOffset / monthLayout.columns);
            const int w = (c.right - c.left) / 7, h = (c.bottom - c.top) / 8;
            return POINT{c.left + column * w + w / 2, c.top + h + h / 2};
        };
        ASSERT_GE(monthLayout.rows * monthLayout.columns, monthIndex + 3) << "June to August shown";
        Forget();
        ASSERT_TRUE(input::MouseDrag(months, weekdayName(monthIndex, 5), weekdayName(monthIndex + 2, 1)));
        const std::string covered =
            "calendar hand-over 20120601000000-20120602235959 20120608000000-20120609235959 "
            "20120615000000-20120616235959 20120622000000-20120623235959 20120629000000-20120731235959 "
            "20120805000000-20120806235959 20120812000000-20120813235959 20120819000000-20120820235959 "
            "20120826000000-20120827235959";
        ASSERT_TRUE(WaitFor([&] { return Last("calendar hand-over ") == covered; }, kProcessHangGuardMs))
            << JournalText();
        ASSERT_TRUE(WaitFor([&] { return Last("browser catalog list") == "browser catalog list " + june2; },
                            kProcessHangGuardMs))
            << JournalText();
        ASSERT_TRUE(win::RenderRemoteWindow(view, Artifact("calendar-weekday-drag.png")));
    }

    // A double click on the 2nd shows it in the day view; a click on its
    // 10 o'clock hour lists the picture taken then.
    Forget();
    ASSERT_TRUE(input::MouseDoubleClick(months, second));
    ASSERT_TRUE(WaitFor([&] { return Last("calendar mode") == "calendar mode 3"; }, kProcessHangGuardMs))
        << JournalText();
    const HWND days = win::GetRemoteDlgItem(view, kDayId);
    ASSERT_NE(days, nullptr);
    ASSERT_TRUE(WaitFor([&] { return LastLayout(2).rows > 0 && Has("calendar counts 25 "); }, kProcessHangGuardMs))
        << JournalText();
    const Layout dayLayout = LastLayout(2);
    const long dayIndex = JulianDay(CalendarTime(2012, 6, 2, 0, 0, 0)) - JulianDay(dayLayout.first);
    ASSERT_GE(dayIndex, 0) << JournalText();
    ASSERT_LT(dayIndex, dayLayout.rows * dayLayout.columns) << "2 June 2012 is shown";
    const RECT dayCell = Cell(days, dayLayout, int(dayIndex % dayLayout.columns), int(dayIndex / dayLayout.columns));
    const int hu = (dayCell.right - dayCell.left) / 4, hr = (dayCell.bottom - dayCell.top) / 8;
    // 10:00: the second column of hours (06-11), its fifth row.
    const POINT ten{dayCell.left + hu + hu / 2, dayCell.top + (2 + 4) * hr + hr / 2};
    ASSERT_TRUE(win::RenderRemoteWindow(view, Artifact("calendar-day-view.png")));
    Forget();
    ASSERT_TRUE(input::MouseClick(days, ten));
    ASSERT_TRUE(WaitFor([&] { return Last("calendar hand-over ") == "calendar hand-over 20120602100000-20120602105959"; },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { return Last("browser catalog list") == "browser catalog list harbour.jpg"; },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(win::RenderRemoteWindow(view, Artifact("calendar-day-hour.png")));
    // Resting on the 18:00 hour (the fourth column's first row): its tip
    // names the day and the hour as the locale writes them.
    const POINT six{dayCell.left + 3 * hu + hu / 2, dayCell.top + 2 * hr + hr / 2};
    const std::string sixTip = "calendar tip " + win32::Utf16ToUtf8(CalendarShortDate(2012, 6, 2)) +
                               (CalendarHalfDayName(false).empty() ? std::string(" 18:00")
                                                                   : " 6:00 " + win32::Utf16ToUtf8(CalendarHalfDayName(true)));
    ASSERT_TRUE(input::MouseMoveTo(days, six));
    ASSERT_TRUE(WaitFor([&] { return Has(sixTip); }, kProcessHangGuardMs)) << sixTip << "\n" << JournalText();

    // Back: the file list shows the dates handed over before the hour, and
    // the calendar chooses them again.
    {
        const std::vector<std::string> handedOver = EveryLine("calendar hand-over ");
        ASSERT_GE(handedOver.size(), 2u);
        const std::string before = handedOver[handedOver.size() - 2];
        const std::string chosen = "calendar selection " + before.substr(std::string("calendar hand-over ").size());
        ASSERT_TRUE(input::KeyClick(window, VK_LEFT, input::kAlt));
        ASSERT_TRUE(WaitFor([&] { return Last("calendar selection ") == chosen; }, kProcessHangGuardMs))
            << chosen << "\n" << JournalText();
        ASSERT_TRUE(win::RenderRemoteWindow(view, Artifact("calendar-day-back.png")));
    }

    // A restart: the calendar comes back in the day view at the days it showed.
    const Layout shown = dayLayout;
    const pid_t killer = Launch(program, {"/kill"});
    EXPECT_EQ(Wait(killer), 0);
    EXPECT_EQ(Wait(pid), 0);
    Forget();
    const pid_t again = Launch(program, {Path("pics")});
    // Its title names the dates the file list showed last.
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, nullptr)) != nullptr; },
                        kProcessHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return Has("browser panes"); }, kProcessHangGuardMs));
    if ((Last("browser panes") + " ").find(" " + std::to_string(kCalendarPane) + " ") == std::string::npos)
    {
        ASSERT_TRUE(input::KeyClick(window, 'V', input::kAlt));
        ASSERT_TRUE(input::KeyClick(window, 'P'));
        ASSERT_TRUE(input::KeyClick(window, 'L'));
    }
    ASSERT_TRUE(WaitFor([&] { return Has("calendar mode "); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(Last("calendar mode "), "calendar mode 3");
    ASSERT_TRUE(WaitFor([&] { return LastLayout(2).rows > 0; }, kProcessHangGuardMs)) << JournalText();
    const Layout back = LastLayout(2);
    EXPECT_EQ(std::string(win32::Utf16ToUtf8(back.first.ToDigits())), std::string(win32::Utf16ToUtf8(shown.first.ToDigits())))
        << JournalText();

    const pid_t killer2 = Launch(program, {"/kill"});
    EXPECT_EQ(Wait(killer2), 0);
    EXPECT_EQ(Wait(again), 0);
}

// Days chosen on the month page are steps of the browser's history: back
// and forward list each day's pictures again. Edit > Search with the
// calendar holding the focus opens the advanced search with the day chosen
// as its date criterion, and the search lists that day's pictures.
TEST_F(CalendarProgram, daysChosenAreStepsBackAndForwardAndTheEditMenusSearchTakesTheDayAsItsDateRange)
{
    const pid_t pid = Launch(program, {Path("pics")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr; },
                        kProcessHangGuardMs));
    HWND view = nullptr, years = nullptr, months = nullptr, page = nullptr;
    ShowCalendar(window, view, years, months, page);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitFor([&] { return Last("calendar mode") == "calendar mode 4"; }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { return LastLayout(3).rows > 0; }, kProcessHangGuardMs)) << JournalText();
    RECT pageRect{};
    ASSERT_TRUE(win::GetRemoteWindowRect(page, &pageRect));
    const int strip = GetSystemMetrics(SM_CXVSCROLL) + 3;
    const ExpandedMonthLayout l = LayOutExpandedMonth(pageRect.right - pageRect.left - strip,
                                                      pageRect.bottom - pageRect.top, LastLayout(3).cellWidth);
    ASSERT_GT(l.rows, 0);
    // The title chooses the month shown; P back through the days with
    // pictures to 20 June 2012 (pier.jpg), then to the 2nd.
    ASSERT_TRUE(input::MouseClick(page, POINT{l.left + 12, (l.top + l.weekdayTop) / 2}));
    ASSERT_TRUE(WaitFor([&] { return Has("calendar hand-over "); }, kProcessHangGuardMs)) << JournalText();
    const std::string june20 = SqliteDay("2012-06-20"), june2 = SqliteDay("2012-06-02");
    ASSERT_EQ(june20, "pier.jpg");
    ASSERT_EQ(june2, "harbour.jpg market.jpg");
    for (const char* day : {"20140901000000-20140901235959", "20140426000000-20140426235959", "20120620000000-20120620235959",
                            "20120602000000-20120602235959"})
    {
        const size_t from = FileJournal().size();
        ASSERT_TRUE(input::KeyClick(page, 'P'));
        ASSERT_TRUE(WaitFor([&] { return HasFrom(std::string("calendar hand-over ") + day, from); },
                            kProcessHangGuardMs))
            << day << "\n" << JournalText();
        if (std::string(day) == "20120620000000-20120620235959")
            ASSERT_TRUE(WaitFor([&] { return HasFrom("browser catalog list " + june20, from); }, kProcessHangGuardMs))
                << JournalText();
    }
    ASSERT_TRUE(WaitFor([&] { return Last("browser catalog list") == "browser catalog list " + june2; },
                        kProcessHangGuardMs))
        << JournalText();

    // Back (Alt+Left): the 20th's picture and the 20th chosen again;
    // forward (Alt+Right): the 2nd's.
    const struct
    {
        UINT key;
        std::string listed, chosen;
    } steps[] = {{VK_LEFT, june20, "calendar selection 20120620000000-20120620235959"},
                 {VK_RIGHT, june2, "calendar selection 20120602000000-20120602235959"}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.chosen);
        const size_t from = FileJournal().size();
        ASSERT_TRUE(input::KeyClick(window, step.key, input::kAlt));
        ASSERT_TRUE(WaitFor([&] { return HasFrom("browser catalog step", from); }, kProcessHangGuardMs)) << JournalText();
        ASSERT_TRUE(WaitFor([&] { return HasFrom("browser catalog list " + step.listed, from); }, kProcessHangGuardMs))
            << JournalText();
        ASSERT_TRUE(WaitFor([&] { return Last("calendar selection ") == step.chosen; }, kProcessHangGuardMs))
            << JournalText();
    }
    ASSERT_TRUE(win::RenderRemoteWindow(window, Artifact("calendar-forward-listed.png")));

    // The page takes the focus back (a click on its title would choose the
    // month: a click on the 2nd chooses the day again).
    int d0 = 0 - DayOfWeekOfFirst(2012, 6) + 1; // weeks start on Sunday
    if (d0 > 1)
        d0 -= 7;
    const int offset = 2 - d0;
    const POINT second{l.left + (offset % 7) * l.columnWidth + l.columnWidth / 2,
                       l.top + (l.firstWeekRow + offset / 7) * l.rowHeight + l.rowHeight / 2};
    ASSERT_TRUE(WaitFor(
        [&] {
            HWND focus = nullptr, active = nullptr;
            if (input::RemoteFocus(window, &focus, &active) && focus == page)
                return true;
            input::MouseClick(page, second);
            return false;
        },
        kProcessHangGuardMs))
        << "the month page takes the focus";
    ASSERT_EQ(Last("calendar hand-over "), "calendar hand-over 20120602000000-20120602235959");

    // Edit > Search, by the keys: the advanced search, its date criterion the day.
    size_t from = FileJournal().size();
    ASSERT_TRUE(input::KeyClick(window, 'E', input::kAlt));
    const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(menu.hwnd, nullptr) << "the Edit menu opens";
    ASSERT_TRUE(input::TypeKeys(menu.hwnd, u"h"));
    ASSERT_TRUE(WaitFor([&] { return HasFrom("search pane prepared 3", from); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(HasFrom("search pane calendar range 20120602000000 20120602235959", from)) << JournalText();
    HWND search = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (search = win::GetRemoteDlgItem(window, CSearchControlButtonsDlg::kSearch)) != nullptr; },
                        kProcessHangGuardMs));
    ASSERT_TRUE(win::RenderRemoteWindow(window, Artifact("calendar-search-range.png")));

    // Search: the catalog's pictures of that day.
    from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(search, POINT{10, 8}));
    ASSERT_TRUE(WaitFor([&] { return HasFrom("search pane search", from); }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return HasFrom("browser catalog list", from); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(Last("browser catalog list"), "browser catalog list " + june2) << JournalText();
    ASSERT_TRUE(win::RenderRemoteWindow(window, Artifact("calendar-search-listed.png")));

    const pid_t killer = Launch(program, {"/kill"});
    EXPECT_EQ(Wait(killer), 0);
    EXPECT_EQ(Wait(pid), 0);
}

// The month page (the mode a new user starts in): P goes back through the
// days with pictures to 2 June 2012, whose pictures the file list shows;
// market.jpg dragged from the list onto the 2nd becomes the day's picture,
// kept in the catalog's date information, and the page draws it.
TEST_F(CalendarProgram, takesAPictureDraggedFromTheFileListOntoADayOfTheMonthPageAsTheDaysPicture)
{
    const pid_t pid = Launch(program, {Path("pics")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr; },
                        kProcessHangGuardMs));
    HWND view = nullptr, years = nullptr, months = nullptr, page = nullptr;
    ShowCalendar(window, view, years, months, page);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitFor([&] { return Last("calendar mode") == "calendar mode 4"; }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { return LastLayout(3).rows > 0; }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(win::RenderRemoteWindow(view, Artifact("calendar-month-page.png")));

    // A click on the title chooses the month shown; P four times: 1
    // September 2014, 26 April 2014, 20 June 2012, 2 June 2012.
    RECT pageRect{};
    ASSERT_TRUE(win::GetRemoteWindowRect(page, &pageRect));
    const int strip = GetSystemMetrics(SM_CXVSCROLL) + 3;
    const int areaWidth = pageRect.right - pageRect.left - strip, areaHeight = pageRect.bottom - pageRect.top;
    const ExpandedMonthLayout l = LayOutExpandedMonth(areaWidth, areaHeight, LastLayout(3).cellWidth);
    ASSERT_GT(l.rows, 0);
    ASSERT_TRUE(input::MouseClick(page, POINT{l.left + 12, (l.top + l.weekdayTop) / 2}));
    ASSERT_TRUE(WaitFor([&] { return Has("calendar hand-over "); }, kProcessHangGuardMs)) << JournalText();
    for (const char* day : {"20140901000000-20140901235959", "20140426000000-20140426235959", "20120620000000-20120620235959",
                            "20120602000000-20120602235959"})
    {
        const size_t from = FileJournal().size();
        ASSERT_TRUE(input::KeyClick(page, 'P'));
        ASSERT_TRUE(WaitFor([&] { return HasFrom(std::string("calendar hand-over ") + day, from); },
                            kProcessHangGuardMs))
            << day << "\n" << JournalText();
    }
    ASSERT_TRUE(WaitFor([&] { return LastLayout(3).first.year == 2012 && LastLayout(3).first.month == 6; },
                        kProcessHangGuardMs))
        << JournalText();
    const std::string june2 = SqliteDay("2012-06-02");
    ASSERT_EQ(june2, "harbour.jpg market.jpg");
    ASSERT_TRUE(WaitFor([&] { return Last("browser catalog list") == "browser catalog list " + june2; },
                        kProcessHangGuardMs))
        << JournalText();

    // The file list as a plain list: harbour.jpg, then market.jpg.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(2011, 0), 0);
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    std::vector<POINT> rows;
    ASSERT_TRUE(WaitFor([&] { return (rows = ListRows(list, Artifact("calendar-page-list.png"))).size() == 2; },
                        kProcessHangGuardMs))
        << rows.size() << " rows";
    // 2 June's cell on the page (weeks start on Sunday).
    int d0 = 0 - DayOfWeekOfFirst(2012, 6) + 1;
    if (d0 > 1)
        d0 -= 7;
    const int offset = 2 - d0;
    const POINT second{l.left + (offset % 7) * l.columnWidth + l.columnWidth / 2,
                       l.top + (l.firstWeekRow + offset / 7) * l.rowHeight + l.rowHeight / 2};
    RECT listRect{};
    ASSERT_TRUE(win::GetRemoteWindowRect(list, &listRect));
    const POINT onPage{pageRect.left + second.x - listRect.left, pageRect.top + second.y - listRect.top};
    // market.jpg chosen, then dragged.
    ASSERT_TRUE(input::MouseClick(list, rows[1]));
    ASSERT_TRUE(WaitFor([&] { return Has("browser preview decoded 1 " + Path("pics/market.jpg")); },
                        kProcessHangGuardMs))
        << JournalText();
    // Refused: a file that is no picture, two pictures at once, a picture
    // on a day without pictures (the 3rd).
    const std::string notes = Path("notes.txt");
    std::ofstream(notes) << "harbour fair\n";
    const POINT third{l.left + ((offset + 1) % 7) * l.columnWidth + l.columnWidth / 2,
                      l.top + (l.firstWeekRow + (offset + 1) / 7) * l.rowHeight + l.rowHeight / 2};
    const std::u16string harbour = W(Path("pics/harbour.jpg")), market = W(Path("pics/market.jpg"));
    struct Refused
    {
        const char* what;
        std::vector<std::u16string> files;
        POINT at;
    };
    const Refused refused[] = {
        {"a text file", {W(notes)}, second},
        {"two pictures", {harbour, market}, second},
        {"a day without pictures", {market}, third},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(win::test::DropFromDesktop(page, r.at, r.files, DROPEFFECT_NONE,
                                             DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK),
                  DWORD(DROPEFFECT_NONE))
            << r.what;
    EXPECT_FALSE(Has("calendar day picture ")) << JournalText();
    Forget();
    // Small steps: the drag starts while the pointer is still over the list.
    ASSERT_TRUE(input::MouseDrag(list, rows[1], onPage, win::test::Button::Left, 60));
    const std::string stored = "calendar day picture 20120602 " + std::to_string(assetIds["market.jpg"]);
    ASSERT_TRUE(WaitFor([&] { return Has(stored); }, kProcessHangGuardMs)) << stored << "\n" << JournalText();
    // Drawn once its thumbnail is at hand (each render paints the page).
    const std::string shown = "calendar day shown 20120602 " + std::to_string(assetIds["market.jpg"]);
    ASSERT_TRUE(WaitFor([&] {
        return win::RenderRemoteWindow(view, Artifact("calendar-month-page-picture.png")) && Has(shown);
    }, kProcessHangGuardMs))
        << JournalText();
    // The catalog keeps the day's picture (read through a connection of the test's own).
    CDBDate day;
    day.FromSystemTime(SYSTEMTIME{2012, 6, 0, 2, 0, 0, 0, 0});
    {
        CDBConnectionCore core;
        ASSERT_EQ(core.Connect(W(CatalogPath()).c_str(), /*accessMode=*/0), DB_OK);
        CDBDateInfoRec record;
        ASSERT_EQ(core.GetTableManager()->GetDateInfoTable()->GetRecordByDate(day, record, DateInfoFillOptions{}),
                  DB_OK);
        EXPECT_EQ(record.ASSET_ID, assetIds["market.jpg"]);
    }

    // The day's menu removes it again: "Remove the Day's Picture" by its letter.
    Forget();
    ASSERT_TRUE(input::MouseClick(page, second, win::test::Button::Right));
    const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    ASSERT_NE(menu.hwnd, nullptr) << JournalText();
    ASSERT_TRUE(win::RenderRemoteWindow(menu.hwnd, Artifact("calendar-day-menu.png")));
    ASSERT_TRUE(input::TypeKeys(menu.hwnd, u"r"));
    ASSERT_TRUE(WaitFor([&] { return Has("calendar day picture 20120602 0"); }, kProcessHangGuardMs))
        << JournalText();

    const pid_t killer = Launch(program, {"/kill"});
    EXPECT_EQ(Wait(killer), 0);
    EXPECT_EQ(Wait(pid), 0);
    // Neither picture nor description: the day's record is gone.
    CDBConnectionCore core;
    ASSERT_EQ(core.Connect(W(CatalogPath()).c_str(), /*accessMode=*/0), DB_OK);
    CDBDateInfoRec record;
    EXPECT_NE(core.GetTableManager()->GetDateInfoTable()->GetRecordByDate(day, record, DateInfoFillOptions{}), DB_OK);
}

// The events list: the mode box's first item shows the days with pictures
// under their months, newest first; a click on 2 June 2012 hands that day
// to the browser, whose file list shows its pictures (sqlite3's for the
// day); a click on the chosen card's description line opens the editor,
// and the text typed is kept in the catalog's date information.
TEST_F(CalendarProgram, listsTheDaysWithPicturesAsEventsAndKeepsADescriptionTypedOnOne)
{
    const pid_t pid = Launch(program, {Path("pics")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr; },
                        kProcessHangGuardMs));
    HWND view = nullptr, events = nullptr;
    ShowEventsList(window, view, events);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitFor([&] { return Has("calendar events day 20120602 "); }, kProcessHangGuardMs)) << JournalText();
    // Where the 2nd's card and its description line are now (the list is
    // laid out again when the catalog's scan brings new counts).
    POINT card{}, description{};
    const auto place = [&] {
        std::istringstream where(Last("calendar events day 20120602 ").substr(std::string("calendar events day 20120602 ").size()));
        where >> card.x >> card.y >> description.x >> description.y;
    };
    place();
    ASSERT_GT(card.y, 0) << JournalText();
    // Newest first: 1 September 2014 above 26 April 2014 above June 2012's 20th and 2nd.
    std::vector<std::string> order;
    for (const std::string& line : FileJournal())
        if (line.rfind("calendar events day ", 0) == 0)
            order.push_back(line.substr(20, 8));
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(order.end() - 4, order.end()),
              (std::vector<std::string>{"20140901", "20140426", "20120620", "20120602"}));
    ASSERT_TRUE(win::RenderRemoteWindow(view, Artifact("calendar-events-first.png")));

    // The 2nd chosen: the file list shows its pictures. A rebuild that
    // comes between the click and its hand-over chooses the calendar's
    // dates again (none yet): the click is made until the day is handed over.
    const std::string handedOver = "calendar hand-over 20120602000000-20120602235959";
    ASSERT_TRUE(WaitFor([&] {
        if (Has(handedOver))
            return true;
        place();
        input::MouseClick(events, card);
        return Has(handedOver);
    }, kProcessHangGuardMs))
        << card.x << "," << card.y << "\n" << JournalText();
    const std::string june2 = SqliteDay("2012-06-02");
    ASSERT_EQ(june2, "harbour.jpg market.jpg");
    ASSERT_TRUE(WaitFor([&] { return Last("browser catalog list") == "browser catalog list " + june2; },
                        kProcessHangGuardMs))
        << JournalText();

    // Its description typed on the card.
    ASSERT_TRUE(input::MouseClick(events, description));
    ASSERT_TRUE(WaitFor([&] { return Has("calendar events editing"); }, kProcessHangGuardMs)) << JournalText();
    const HWND editor = win::GetRemoteDlgItem(events, 1);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(input::TypeKeys(editor, u"Harbour fair"));
    ASSERT_TRUE(input::KeyClick(editor, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return Has("calendar description 20120602 Harbour fair"); }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { return win::RenderRemoteWindow(view, Artifact("calendar-events.png")); },
                        kProcessHangGuardMs));

    // The 20th chosen and described, then its description cleared.
    POINT card20{}, description20{};
    const auto place20 = [&] {
        const std::vector<std::string> lines = EveryLine("calendar events day 20120620 ");
        if (lines.empty())
            return;
        std::istringstream where(lines.back().substr(std::string("calendar events day 20120620 ").size()));
        where >> card20.x >> card20.y >> description20.x >> description20.y;
    };
    const std::string handedOver20 = "calendar hand-over 20120620000000-20120620235959";
    ASSERT_TRUE(WaitFor([&] {
        if (Has(handedOver20))
            return true;
        place20();
        input::MouseClick(events, card20);
        return Has(handedOver20);
    }, kProcessHangGuardMs))
        << JournalText();
    const auto describe = [&](const std::function<void(HWND)>& type) {
        Forget();
        place20();
        ASSERT_TRUE(input::MouseClick(events, description20));
        ASSERT_TRUE(WaitFor([&] { return Has("calendar events editing"); }, kProcessHangGuardMs)) << JournalText();
        const HWND edit = win::GetRemoteDlgItem(events, 1);
        ASSERT_NE(edit, nullptr);
        type(edit);
        ASSERT_TRUE(input::KeyClick(edit, VK_RETURN));
        ASSERT_TRUE(WaitFor([&] { return Has("calendar description 20120620"); }, kProcessHangGuardMs))
            << JournalText();
    };
    describe([](HWND edit) { ASSERT_TRUE(input::TypeKeys(edit, u"Pier")); });
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Last("calendar description 20120620"), "calendar description 20120620 Pier");
    describe([](HWND edit) {
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(input::KeyClick(edit, VK_BACK));
    });
    if (HasFatalFailure())
        return;
    const std::string cleared = Last("calendar description 20120620");
    EXPECT_EQ(cleared.find_first_not_of(' ', std::string("calendar description 20120620").size()), std::string::npos)
        << cleared;

    const pid_t killer = Launch(program, {"/kill"});
    EXPECT_EQ(Wait(killer), 0);
    EXPECT_EQ(Wait(pid), 0);
    CDBConnectionCore core;
    ASSERT_EQ(core.Connect(W(CatalogPath()).c_str(), /*accessMode=*/0), DB_OK);
    CDBDate day;
    day.FromSystemTime(SYSTEMTIME{2012, 6, 0, 2, 0, 0, 0, 0});
    CDBDateInfoRec record;
    ASSERT_EQ(core.GetTableManager()->GetDateInfoTable()->GetRecordByDate(day, record, DateInfoFillOptions{}), DB_OK);
    EXPECT_EQ(std::u16string(record.DESC.GetString()), u"Harbour fair");
    // The cleared description took the 20th's record with it.
    CDBDate twentieth;
    twentieth.FromSystemTime(SYSTEMTIME{2012, 6, 0, 20, 0, 0, 0, 0});
    EXPECT_NE(core.GetTableManager()->GetDateInfoTable()->GetRecordByDate(twentieth, record, DateInfoFillOptions{}),
              DB_OK);
}

// Two frames of the catalog, both with the calendar's events list: a
// description typed on a day in the second frame (File > New Window)
// shows in the first frame's list, without the first writing it again; the
// catalog keeps it once. The first frame's render is kept.
TEST_F(CalendarProgram, showsADescriptionTypedInOneFrameInTheOthersEventsList)
{
    const pid_t pid = Launch(program, {Path("pics")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr; },
                        kProcessHangGuardMs));
    HWND view = nullptr, events = nullptr;
    ShowEventsList(window, view, events);
    if (HasFatalFailure())
        return;

    // File > New Window: a second frame of the folder, over the first.
    ASSERT_TRUE(input::KeyClick(window, 'N', input::kControl));
    HWND second = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (HWND w = FindWindowExW(nullptr, nullptr, LUMIO_BROWSER_CLASS, u"pics - Lumio"); w;
             w = FindWindowExW(nullptr, w, LUMIO_BROWSER_CLASS, u"pics - Lumio"))
            if (w != window)
                second = w;
        return second != nullptr;
    }, kProcessHangGuardMs));
    // Its calendar pane (shown as in the first frame, or by View > Panes >
    // Calendar), turned to the events list.
    HWND secondView = nullptr;
    const auto findSecondView = [&] {
        const HWND pane = win::GetRemoteDlgItem(second, kCalendarPane);
        secondView = pane ? win::GetRemoteDlgItem(pane, kViewId) : nullptr;
        return secondView && win::GetRemoteDlgItem(secondView, kEventsId);
    };
    if (!WaitFor(findSecondView, 5000))
    {
        ASSERT_TRUE(input::KeyClick(second, 'V', input::kAlt));
        ASSERT_TRUE(input::KeyClick(second, 'P'));
        ASSERT_TRUE(input::KeyClick(second, 'L'));
        ASSERT_TRUE(WaitFor(findSecondView, kProcessHangGuardMs)) << JournalText();
    }
    Forget();
    ChooseEventsList(secondView);
    if (HasFatalFailure())
        return;
    const HWND secondEvents = win::GetRemoteDlgItem(secondView, kEventsId);
    ASSERT_NE(secondEvents, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Has("calendar events day 20120602 "); }, kProcessHangGuardMs)) << JournalText();

    // The 2nd chosen in the second frame and its description typed there.
    POINT card{}, description{};
    const auto place = [&] {
        std::istringstream where(
            Last("calendar events day 20120602 ").substr(std::string("calendar events day 20120602 ").size()));
        where >> card.x >> card.y >> description.x >> description.y;
    };
    place();
    ASSERT_GT(card.y, 0) << JournalText();
    const std::string handedOver = "calendar hand-over 20120602000000-20120602235959";
    ASSERT_TRUE(WaitFor([&] {
        if (Has(handedOver))
            return true;
        place();
        input::MouseClick(secondEvents, card);
        return Has(handedOver);
    }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(input::MouseClick(secondEvents, description));
    ASSERT_TRUE(WaitFor([&] { return Has("calendar events editing"); }, kProcessHangGuardMs)) << JournalText();
    const HWND editor = win::GetRemoteDlgItem(secondEvents, 1);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(input::TypeKeys(editor, u"Harbour fair"));
    ASSERT_TRUE(input::KeyClick(editor, VK_RETURN));
    // Stored by the second frame; the first hears it and only shows it.
    ASSERT_TRUE(WaitFor([&] { return Has("calendar description received 20120602 Harbour fair"); },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(EveryLine("calendar description 20120602").size(), 1u) << JournalText();
    EXPECT_EQ(EveryLine("calendar description received 20120602").size(), 1u) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return win::RenderRemoteWindow(events, Artifact("calendar-events-other-frame.png")); },
                        kProcessHangGuardMs));

    const pid_t killer = Launch(program, {"/kill"});
    EXPECT_EQ(Wait(killer), 0);
    EXPECT_EQ(Wait(pid), 0);
    CDBConnectionCore core;
    ASSERT_EQ(core.Connect(W(CatalogPath()).c_str(), /*accessMode=*/0), DB_OK);
    CDBDate day;
    day.FromSystemTime(SYSTEMTIME{2012, 6, 0, 2, 0, 0, 0, 0});
    CDBDateInfoRec record;
    ASSERT_EQ(core.GetTableManager()->GetDateInfoTable()->GetRecordByDate(day, record, DateInfoFillOptions{}), DB_OK);
    EXPECT_EQ(std::u16string(record.DESC.GetString()), u"Harbour fair");
}

// The day view in a 24-hour locale (de_DE): its title is the two-row one
// without morning and afternoon labels, and an hour's tip names it on the
// 24-hour clock. The render is kept.
TEST_F(CalendarProgram, showsTheDayViewOnTheTwentyFourHourClockOfAGermanUser)
{
    Set("LC_ALL", "de_DE.UTF-8");
    const pid_t pid = Launch(program, {Path("pics")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, nullptr)) != nullptr; },
                        kProcessHangGuardMs));
    HWND view = nullptr, years = nullptr, months = nullptr, page = nullptr;
    ShowCalendar(window, view, years, months, page);
    if (HasFatalFailure())
        return;
    const HWND combo = win::GetRemoteDlgItem(view, kComboId);
    ASSERT_NE(combo, nullptr);
    RECT comboRect{};
    ASSERT_TRUE(win::GetRemoteWindowRect(combo, &comboRect));
    ASSERT_TRUE(input::MouseClick(combo, POINT{(comboRect.right - comboRect.left) / 2, 10}));
    // From the month page (the last item) up one: Days.
    ASSERT_TRUE(WaitFor([&] { return Last("calendar mode") == "calendar mode 4"; }, kProcessHangGuardMs));
    ASSERT_TRUE(input::KeyClick(combo, VK_UP));
    ASSERT_TRUE(input::KeyClick(combo, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return Last("calendar mode") == "calendar mode 3"; }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { return LastLayout(2).rows > 0 && Has("calendar counts 25 "); }, kProcessHangGuardMs))
        << JournalText();
    const HWND days = win::GetRemoteDlgItem(view, kDayId);
    ASSERT_NE(days, nullptr);
    const Layout dayLayout = LastLayout(2);
    const RECT dayCell = Cell(days, dayLayout, 0, 0);
    const int hu = (dayCell.right - dayCell.left) / 4, hr = (dayCell.bottom - dayCell.top) / 8;
    ASSERT_TRUE(win::RenderRemoteWindow(view, Artifact("calendar-day-view-24h.png")));
    // Resting on 18:00 (the fourth column's first row): "<date> 18:00".
    Forget();
    ASSERT_TRUE(input::MouseMoveTo(days, POINT{dayCell.left + 3 * hu + hu / 2, dayCell.top + 2 * hr + hr / 2}));
    ASSERT_TRUE(WaitFor([&] { return Has("calendar tip "); }, kProcessHangGuardMs)) << JournalText();
    const std::string tip = Last("calendar tip ");
    EXPECT_EQ(tip.substr(tip.size() - 6), " 18:00") << tip;

    const pid_t killer = Launch(program, {"/kill"});
    EXPECT_EQ(Wait(killer), 0);
    EXPECT_EQ(Wait(pid), 0);
}

// The date picker: a right press on the month page's title opens nine
// months around the one shown; the button let go over the third row
// shows the month two before it. In the month view the same on the first
// month's title moves the shown months back two with it.
TEST_F(CalendarProgram, showsTheMonthPickedFromTheDatePickerOnTheMonthPageAndInTheMonthView)
{
    const pid_t pid = Launch(program, {Path("pics")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr; },
                        kProcessHangGuardMs));
    HWND view = nullptr, years = nullptr, months = nullptr, page = nullptr;
    ShowCalendar(window, view, years, months, page);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitFor([&] { return Last("calendar mode") == "calendar mode 4"; }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { return LastLayout(3).rows > 0; }, kProcessHangGuardMs)) << JournalText();
    const Layout shownPage = LastLayout(3);
    ASSERT_EQ(shownPage.first.year * 100 + shownPage.first.month, 201412) << "the catalog's last month";

    // The picker over the page's title, its rows the months around December 2014.
    const auto pick = [&](HWND target, POINT title, int row, const std::string& png) {
        Forget();
        ASSERT_TRUE(input::MousePress(target, title, win::test::Button::Right));
        const input::RemoteWindowInfo picker = input::WaitForRemoteWindow(window, [](const input::RemoteWindowInfo& w) {
            return w.className == u"#32770" && w.parent == nullptr && w.rect.bottom > w.rect.top;
        });
        ASSERT_NE(picker.hwnd, nullptr) << JournalText();
        const int height = picker.rect.bottom - picker.rect.top, rowHeight = height / 9;
        ASSERT_EQ(height % 9, 0) << "nine rows";
        // Centred on the press.
        POINT pressed = title;
        RECT targetRect{};
        ASSERT_TRUE(win::GetRemoteWindowRect(target, &targetRect));
        pressed.x += targetRect.left, pressed.y += targetRect.top;
        EXPECT_EQ(picker.rect.top, pressed.y - height / 2);
        EXPECT_NEAR((picker.rect.left + picker.rect.right) / 2.0, pressed.x, 1.0);
        const POINT over{(picker.rect.right - picker.rect.left) / 2, row * rowHeight + rowHeight / 2};
        ASSERT_TRUE(input::MouseMoveTo(picker.hwnd, over));
        ASSERT_TRUE(win::RenderRemoteWindow(picker.hwnd, Artifact(png)));
        ASSERT_TRUE(input::MouseRelease(picker.hwnd, over, win::test::Button::Right));
        ASSERT_TRUE(WaitFor([&] { return Has("calendar picked 1 "); }, kProcessHangGuardMs)) << JournalText();
    };
    RECT pageRect{};
    ASSERT_TRUE(win::GetRemoteWindowRect(page, &pageRect));
    const int strip = GetSystemMetrics(SM_CXVSCROLL) + 3;
    const ExpandedMonthLayout l =
        LayOutExpandedMonth(pageRect.right - pageRect.left - strip, pageRect.bottom - pageRect.top, shownPage.cellWidth);
    ASSERT_GT(l.rows, 0);
    pick(page, POINT{l.left + l.GridWidth() / 2, (l.top + l.weekdayTop) / 2}, 2, "calendar-page-picker.png");
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Last("calendar picked 1 "), "calendar picked 1 20141001000000");
    ASSERT_TRUE(WaitFor([&] { return LastLayout(3).first.month == 10; }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(LastLayout(3).first.year, 2014);

    // The month view: the mode box two items up from the month page, an
    // item a turn (a key on the closed box changes the mode at once). The
    // frame is active again once the picker has gone.
    ASSERT_TRUE(WaitFor([&] { return Has("browser focus "); }, kProcessHangGuardMs)) << JournalText();
    const HWND combo = win::GetRemoteDlgItem(view, kComboId);
    ASSERT_NE(combo, nullptr);
    RECT comboRect{};
    ASSERT_TRUE(win::GetRemoteWindowRect(combo, &comboRect));
    for (const char* mode : {"calendar mode 3", "calendar mode 2"})
    {
        ASSERT_TRUE(input::MouseClick(combo, POINT{(comboRect.right - comboRect.left) / 2, 10}));
        ASSERT_TRUE(WaitFor([&] {
            HWND focus = nullptr, active = nullptr;
            return input::RemoteFocus(window, &focus, &active) && focus == combo;
        }, kProcessHangGuardMs));
        ASSERT_TRUE(input::KeyClick(combo, VK_UP));
        ASSERT_TRUE(WaitFor([&] { return Last("calendar mode") == mode; }, kProcessHangGuardMs)) << JournalText();
    }
    ASSERT_TRUE(WaitFor([&] { return Last("calendar mode") == "calendar mode 2"; }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { RECT r{}; return win::GetRemoteWindowRect(months, &r) && r.bottom > r.top; },
                        kProcessHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return LastLayout(1).rows > 0; }, kProcessHangGuardMs)) << JournalText();
    const Layout monthLayout = LastLayout(1);
    const int shownFirst = monthLayout.first.year * 12 + monthLayout.first.month - 1;
    ASSERT_GE(shownFirst, 2012 * 12 + 2) << "two months to go back to";
    const RECT first = Cell(months, monthLayout, 0, 0);
    pick(months, POINT{(first.left + first.right) / 2, first.top + (first.bottom - first.top) / 16}, 2,
         "calendar-month-picker.png");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitFor([&] {
        const Layout now = LastLayout(1);
        return now.first.year * 12 + now.first.month - 1 == shownFirst - 2;
    }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(win::RenderRemoteWindow(view, Artifact("calendar-month-view-picked.png")));

    const pid_t killer = Launch(program, {"/kill"});
    EXPECT_EQ(Wait(killer), 0);
    EXPECT_EQ(Wait(pid), 0);
}
} // namespace calendar_program_test
