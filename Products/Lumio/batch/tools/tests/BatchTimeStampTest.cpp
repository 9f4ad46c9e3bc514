// The batch time stamp tool on camera JPEGs and pictures ImageMagick
// makes, in the zone Europe/Berlin: the new times as a table (copied across
// the time bases at the instant they name, also across a change to summer
// time; shifted by exactly the units asked; the intervals kept; a missing
// date taken reported and nothing changed; the current time alike for all
// files), read-only files (their bit back afterwards, or nothing changed
// when the user declines), and the wizard's pages (the copy sources each
// kind offers, the controls of each way, the earliest button, the pickers
// showing the stored date). Results are read by exiftool and stat.
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/windows/DateTimePick.h"
#include "Products/Lumio/batch/tools/BatchTimeStamp.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

namespace batch_time_stamp_test
{
using namespace tooltest;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const std::u16string kCaption = u"Change Time Stamps";
constexpr ULONGLONG kUnitsPerHour = 36000000000ULL;
constexpr int kFinishEdit = 4310, kWayCombo = 4521, kSourceCombo = 4297, kDatePicker = 4304, kTimePicker = 4479,
              kEarliest = 4706, kKindRadio = 4311, kHoursEdit = 4318;

ULONGLONG Units(const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

class BatchTimeStamp : public ToolTest
{
protected:
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        hadZone = zone != nullptr;
        if (zone)
            oldZone = zone;
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
        ToolTest::SetUp();
    }
    void TearDown() override
    {
        ToolTest::TearDown();
        if (hadZone)
            ::setenv("TZ", oldZone.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    void Set(LPCWSTR name, DWORD value) { CSettingsKey(HKEY_CURRENT_USER, productKey.c_str()).SetDWORD(name, value); }
    std::string Copy(const std::string& sample, const std::string& name)
    {
        const std::string file = Path("pics/" + name);
        fs::copy_file(kSamples + sample, file, fs::copy_options::overwrite_existing);
        return file;
    }
    std::string Make(const std::string& name)
    {
        const std::string file = Path("pics/" + name);
        EXPECT_EQ(Shell("/usr/bin/convert -size 16x12 gradient:red-blue " + Quote(file)), 0);
        return file;
    }
    static void SetDateTaken(const std::string& file, const std::string& date)
    {
        ASSERT_EQ(Shell("exiftool -q -overwrite_original -DateTimeOriginal=" + Quote(date) + " " + Quote(file)), 0);
    }
    static std::string DateTaken(const std::string& file)
    {
        return PeerText("exiftool -s -s -s -DateTimeOriginal " + Quote(file));
    }
    // The file's times through the file layer (100-nanosecond units).
    static FILETIME Times(const std::string& file, bool created)
    {
        FILETIME c{}, w{};
        HANDLE h = CreateFileW(W(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << file;
        GetFileTime(h, &c, nullptr, &w);
        CloseHandle(h);
        return created ? c : w;
    }
    static void SetCreated(const std::string& file, const std::string& utc)
    {
        FILETIME t = UtcTime(utc);
        HANDLE h = CreateFileW(W(file).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetFileTime(h, &t, nullptr, nullptr));
        CloseHandle(h);
    }
    // "YYYY-MM-DD hh:mm:ss" in UTC as a file time.
    static FILETIME UtcTime(const std::string& text)
    {
        SYSTEMTIME st{};
        std::sscanf(text.c_str(), "%hu-%hu-%hu %hu:%hu:%hu", &st.wYear, &st.wMonth, &st.wDay, &st.wHour, &st.wMinute,
                    &st.wSecond);
        FILETIME t{};
        SystemTimeToFileTime(&st, &t);
        return t;
    }
    // The modification time stat gives, in seconds since 1970 (UTC).
    static long long StatSeconds(const std::string& file)
    {
        return std::stoll(PeerText("stat -c %Y " + Quote(file)));
    }
    static long long EpochOf(const std::string& utc)
    {
        return std::stoll(PeerText("date -u -d " + Quote(utc) + " +%s"));
    }
    // The whole run over the files with the tool's settings as given.
    void RunOver(CBatchTimeStamp& tool, const std::vector<std::string>& paths)
    {
        files = Entries(paths);
        tool.SetFiles(&files);
        tool.ChangeTimeStamps(nullptr, [](void*) { return 1; }, nullptr);
    }
    std::string Errors(CBatchTimeStamp& tool)
    {
        std::string all;
        for (const auto& line : tool.GetErrorList())
            all += N(line) + "|";
        return all;
    }
    static HWND Sheet() { return WizardScript::Dialog(kCaption); }
    static HWND PageWith(int control)
    {
        HWND page = WizardScript::Page(Sheet());
        return page && GetDlgItem(page, control) && IsWindowVisible(page) ? page : nullptr;
    }
    static std::vector<std::u16string> ComboTexts(HWND combo)
    {
        std::vector<std::u16string> texts;
        const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            WCHAR text[256] = {};
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            texts.emplace_back(text);
        }
        return texts;
    }
    static std::string PickerText(HWND page, int id)
    {
        SYSTEMTIME st{};
        if (SendMessageW(GetDlgItem(page, id), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID)
            return "none";
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
                      st.wMinute, st.wSecond);
        return text;
    }
    CDirRefTable files, changed, added, removed;
    std::string oldZone;
    bool hadZone = false;
};

// The new times, one row per way of making them; each row's files and
// what exiftool and stat read afterwards.
TEST_F(BatchTimeStamp, makesTheNewTimesOfEachWayInTheirTimeBase)
{
    // Created (UTC) copied into the date taken: local time at that instant,
    // before and after the change to summer time (01:00 UTC on 26 March 2023).
    {
        CBatchTimeStamp tool(&host, &changed, &added, &removed, u"Lumio.chm");
        const std::string winter = Copy("f6-exif.jpg", "winter.jpg"), summer = Make("summer.jpg");
        SetCreated(winter, "2023-03-26 00:30:00");
        SetCreated(summer, "2023-03-26 01:30:00");
        tool.m_kind = kStampDateTaken;
        tool.m_way = kWayCopy;
        tool.m_source = kFromCreated;
        RunOver(tool, {winter, summer});
        EXPECT_EQ(Errors(tool), "");
        EXPECT_EQ(DateTaken(winter), "2023:03:26 01:30:00\n");
        EXPECT_EQ(DateTaken(summer), "2023:03:26 03:30:00\n");
        EXPECT_EQ(PeerText("exiftool -n -s -s -s -Orientation " + Quote(winter)), "6\n") << "the rest of EXIF stays";
        EXPECT_EQ(Names(changed), "winter.jpg summer.jpg ");
    }
    // The date taken (local) copied into the modified time: UTC at that
    // instant, in summer and in winter time.
    {
        changed.RemoveAll();
        CBatchTimeStamp tool(&host, &changed, &added, &removed, u"Lumio.chm");
        const std::string july = Copy("has-lens-info.jpg", "july.jpg"), december = Make("december.jpg");
        SetDateTaken(july, "2024:07:01 12:00:00");
        SetDateTaken(december, "2024:12:01 12:00:00");
        tool.m_kind = kStampModified;
        tool.m_way = kWayCopy;
        tool.m_source = kFromDateTaken;
        RunOver(tool, {july, december});
        EXPECT_EQ(Errors(tool), "");
        EXPECT_EQ(StatSeconds(july), EpochOf("2024-07-01 10:00:00"));
        EXPECT_EQ(StatSeconds(december), EpochOf("2024-12-01 11:00:00"));
    }
    // A shift of one hour adds exactly 36,000,000,000 units, unconverted,
    // also over the night summer time begins.
    {
        changed.RemoveAll();
        CBatchTimeStamp tool(&host, &changed, &added, &removed, u"Lumio.chm");
        const std::string a = Copy("f3-exif.jpg", "shift.jpg");
        ASSERT_EQ(Shell("touch -d '2023-03-26 00:30:00.1234567 UTC' " + Quote(a)), 0);
        const FILETIME before = Times(a, false);
        tool.m_kind = kStampModified;
        tool.m_way = kWayShift;
        tool.m_direction = 0;
        tool.m_hours = 1;
        tool.m_minutes = tool.m_seconds = 0;
        RunOver(tool, {a});
        EXPECT_EQ(Units(Times(a, false)) - Units(before), kUnitsPerHour);
        EXPECT_EQ(StatSeconds(a), EpochOf("2023-03-26 01:30:00"));
        // Earlier by 1:02:03.
        tool.m_direction = 1;
        tool.m_minutes = 2;
        tool.m_seconds = 3;
        RunOver(tool, {a});
        EXPECT_EQ(Units(before) - Units(Times(a, false)), (2 * 60 + 3) * 10000000ULL);
    }
    // Way 2 on the date taken: 10:00, 10:05 and 11:00 with 12:00 give
    // 12:00, 12:05 and 13:00.
    {
        CBatchTimeStamp tool(&host, &changed, &added, &removed, u"Lumio.chm");
        std::vector<std::string> three;
        const char* taken[] = {"2024:05:04 10:05:00", "2024:05:04 10:00:00", "2024:05:04 11:00:00"};
        for (int i = 0; i < 3; ++i)
        {
            three.push_back(Copy("has-lens-info.jpg", "step" + std::to_string(i) + ".jpg"));
            SetDateTaken(three.back(), taken[i]);
        }
        SYSTEMTIME noon{2024, 5, 0, 4, 12, 0, 0, 0};
        SystemTimeToFileTime(&noon, &tool.m_fixedDate);
        tool.m_kind = kStampDateTaken;
        tool.m_way = kWayKeepSteps;
        RunOver(tool, three);
        EXPECT_EQ(Errors(tool), "");
        EXPECT_EQ(DateTaken(three[0]), "2024:05:04 12:05:00\n");
        EXPECT_EQ(DateTaken(three[1]), "2024:05:04 12:00:00\n");
        EXPECT_EQ(DateTaken(three[2]), "2024:05:04 13:00:00\n");
    }
    // No date taken where it is needed: the line with its text, the file
    // neither changed nor reported.
    {
        changed.RemoveAll();
        CBatchTimeStamp tool(&host, &changed, &added, &removed, u"Lumio.chm");
        const std::string none = Copy("f1-exif.jpg", "none.jpg"), dated = Copy("geodegrees_as_string.jpg", "dated.jpg");
        ASSERT_EQ(DateTaken(none), "");
        const FILETIME before = Times(none, false);
        tool.m_kind = kStampModified;
        tool.m_way = kWayCopy;
        tool.m_source = kFromDateTaken;
        RunOver(tool, {none, dated});
        EXPECT_EQ(Errors(tool), "none.jpg : The file has no date taken.|");
        EXPECT_EQ(Units(Times(none, false)), Units(before));
        EXPECT_EQ(Names(changed), "dated.jpg ");
        EXPECT_EQ(StatSeconds(dated), EpochOf("2014-04-26 17:09:19"));
    }
    // The current date and time: the same value for every file of the run,
    // taken while it ran.
    {
        CBatchTimeStamp tool(&host, &changed, &added, &removed, u"Lumio.chm");
        const std::vector<std::string> now = {Make("n1.png"), Make("n2.png"), Copy("f8-exif.jpg", "n3.jpg")};
        for (const std::string& f : now)
            ASSERT_EQ(Shell("touch -d '2001-01-01 00:00:00 UTC' " + Quote(f)), 0);
        FILETIME start{}, end{};
        GetSystemTimeAsFileTime(&start);
        tool.m_kind = kStampModified;
        tool.m_way = kWayCopy;
        tool.m_source = kFromNow;
        RunOver(tool, now);
        GetSystemTimeAsFileTime(&end);
        const ULONGLONG first = Units(Times(now[0], false));
        EXPECT_EQ(Units(Times(now[1], false)), first);
        EXPECT_EQ(Units(Times(now[2], false)), first);
        EXPECT_GE(first, Units(start) / 10000000 * 10000000);
        EXPECT_LE(first, Units(end));
    }
}

// A read-only file: the question is asked once; Yes changes it and gives
// it its read-only bit back.
TEST_F(BatchTimeStamp, givesAReadOnlyFileItsBitBackAfterTheChange)
{
    const std::string locked = Copy("f2-exif.jpg", "locked.jpg"), open = Make("open.png");
    ASSERT_EQ(Shell("touch -d '2020-02-02 12:00:00 UTC' " + Quote(locked) + " " + Quote(open)), 0);
    ::chmod(locked.c_str(), 0444);
    int asked = 0;
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        ++asked;
        EXPECT_EQ(box.text, u"Some of the files are read-only. Change them anyway?");
        return IDYES;
    });
    CBatchTimeStamp tool(&host, &changed, &added, &removed, u"Lumio.chm");
    tool.m_kind = kStampModified;
    tool.m_way = kWayShift;
    tool.m_hours = 2;
    RunOver(tool, {locked, open});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Errors(tool), "");
    EXPECT_EQ(StatSeconds(locked), EpochOf("2020-02-02 14:00:00"));
    EXPECT_EQ(StatSeconds(open), EpochOf("2020-02-02 14:00:00"));
    EXPECT_EQ(PeerText("stat -c %a " + Quote(locked)), "444\n");
    ::chmod(locked.c_str(), 0644);
}

// The wizard, skip options on, answered No at the read-only question: it
// ends as finished and nothing changed.
TEST_F(BatchTimeStamp, endsAsFinishedWithNothingChangedWhenTheReadOnlyQuestionIsDeclined)
{
    const std::string locked = Copy("f4-exif.jpg", "locked.jpg"), open = Make("open.png");
    ASSERT_EQ(Shell("touch -d '2020-02-02 12:00:00 UTC' " + Quote(locked) + " " + Quote(open)), 0);
    ::chmod(locked.c_str(), 0444);
    Set(u"BatchTimeStampSkipOptions", 1);
    Set(u"BatchTimeStampDestination", kWayShift);
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest&) { return IDNO; });
    CDirRefTable chosen = Entries({locked, open});
    CBatchTimeStamp tool(&host, &changed, &added, &removed, u"Lumio.chm");
    WizardScript script({[&] {
        if (!PageWith(4464))
            return false;
        WizardScript::Click(Sheet(), ID_WIZNEXT);
        return true;
    }});
    EXPECT_EQ(tool.Run(productKey, W(Path("out")), &chosen), ID_WIZFINISH);
    EXPECT_TRUE(script.Finished() && !script.GaveUp());
    EXPECT_EQ(tool.m_endedByQuestion, 1);
    EXPECT_EQ(StatSeconds(locked), EpochOf("2020-02-02 12:00:00"));
    EXPECT_EQ(StatSeconds(open), EpochOf("2020-02-02 12:00:00"));
    EXPECT_EQ(changed.GetCount(), 0);
    ::chmod(locked.c_str(), 0644);
}

// The destination page: the copy sources each changed kind offers (in
// order, the stored one selected, else the first), the controls each way
// shows, the pickers on the stored fixed date, the earliest button.
TEST_F(BatchTimeStamp, offersTheSourcesOfEachKindAndShowsTheControlsOfEachWay)
{
    const std::string a = Copy("has-lens-info.jpg", "a.jpg"), b = Copy("geodegrees_as_string.jpg", "b.jpg");
    SetDateTaken(a, "2019:08:07 06:05:04");
    Set(u"BatchTimeStampSyncTo", kFromCatalog);
    // 2022-10-30 02:30:00 as stored, local time.
    SYSTEMTIME stored{2022, 10, 0, 30, 2, 30, 0, 0};
    FILETIME storedTime{};
    SystemTimeToFileTime(&stored, &storedTime);
    CSettingsKey(HKEY_CURRENT_USER, productKey.c_str()).SetBinary(u"BatchTimeStampSavedFileTime", &storedTime, 8);
    CDirRefTable chosen = Entries({a, b});
    CBatchTimeStamp tool(&host, &changed, &added, &removed, u"Lumio.chm");

    const std::vector<std::u16string> expected[4] = {
        {u"The created time", u"The modified time", u"The catalog date", u"The current date and time"},
        {u"The date taken", u"The created time", u"The catalog date", u"The current date and time"},
        {u"The date taken", u"The modified time", u"The catalog date", u"The current date and time"},
        {u"The date taken", u"The created time", u"The modified time", u"The current date and time"},
    };
    const int selectedIndex[4] = {2, 2, 2, 0}; // the catalog date, where offered
    std::vector<WizardScript::Step> steps;
    for (int kind = 0; kind < 4; ++kind)
    {
        steps.push_back([=] {
            HWND page = PageWith(4464);
            if (!page)
                return false;
            HWND tab = FindWindowExW(page, nullptr, WC_DIALOG, nullptr);
            for (; tab && !GetDlgItem(tab, kKindRadio); tab = FindWindowExW(page, tab, WC_DIALOG, nullptr))
            {
            }
            if (!tab)
                return false;
            CheckRadioButton(tab, kKindRadio, kKindRadio + 3, kKindRadio + kind);
            WizardScript::Click(Sheet(), ID_WIZNEXT);
            return true;
        });
        steps.push_back([=, &expected, &selectedIndex] {
            HWND page = PageWith(kSourceCombo);
            if (!page)
                return false;
            HWND combo = GetDlgItem(page, kSourceCombo);
            EXPECT_EQ(ComboTexts(combo), expected[kind]) << kind;
            EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), selectedIndex[kind]) << kind;
            if (kind == 0)
                EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(Sheet()), Artifact("batch-time-stamp-destination.png")));
            if (kind < 3)
                WizardScript::Click(Sheet(), ID_WIZBACK);
            return true;
        });
    }
    // The controls of each way (the combo's choice as the user makes it).
    steps.push_back([&] {
        HWND page = PageWith(kSourceCombo);
        if (!page)
            return false;
        struct Row
        {
            int way;
            bool source, pickers, earliest, shift;
        } rows[] = {{0, true, false, false, false},
                    {1, false, true, false, false},
                    {2, false, true, true, false},
                    {3, false, false, false, true}};
        for (const Row& row : rows)
        {
            SendMessageW(GetDlgItem(page, kWayCombo), CB_SETCURSEL, static_cast<WPARAM>(row.way), 0);
            SendMessageW(page, WM_COMMAND, MAKEWPARAM(kWayCombo, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(page, kWayCombo)));
            const auto shown = [&](int id) { return IsWindowVisible(GetDlgItem(page, id)) != FALSE; };
            EXPECT_EQ(shown(kSourceCombo), row.source) << row.way;
            for (int id : {4475, 4476, kDatePicker, kTimePicker})
                EXPECT_EQ(shown(id), row.pickers) << row.way << " " << id;
            EXPECT_EQ(shown(kEarliest), row.earliest) << row.way;
            for (int id : {4317, 4283, kHoursEdit, 4470, 4678, 4679, 4680, 4681, 4682, 4683, 4684})
                EXPECT_EQ(shown(id), row.shift) << row.way << " " << id;
            EXPECT_EQ(tool.m_way, row.way);
        }
        // Way 2: the pickers show the stored date; the earliest button puts
        // the earliest date taken into both and makes it the fixed date.
        SendMessageW(GetDlgItem(page, kWayCombo), CB_SETCURSEL, 2, 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kWayCombo, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, kWayCombo)));
        EXPECT_EQ(PickerText(page, kDatePicker).substr(0, 10), "2022-10-30");
        EXPECT_EQ(PickerText(page, kTimePicker).substr(11), "02:30:00");
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kEarliest, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, kEarliest)));
        EXPECT_EQ(PickerText(page, kDatePicker).substr(0, 10), "2014-04-26");
        EXPECT_EQ(PickerText(page, kTimePicker).substr(11), "19:09:19");
        SYSTEMTIME fixed{};
        FileTimeToSystemTime(&tool.m_fixedDate, &fixed);
        EXPECT_EQ(fixed.wYear * 10000 + fixed.wMonth * 100 + fixed.wDay, 20140426);
        WizardScript::Click(Sheet(), IDCANCEL);
        return true;
    });
    WizardScript script(steps);
    EXPECT_EQ(tool.Run(productKey, W(Path("out")), &chosen), IDCANCEL);
    EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
}

// The destination page with nothing stored: the pickers show the present;
// an hour count out of range keeps the page with the framework's message.
TEST_F(BatchTimeStamp, showsNowWithoutAStoredDateAndKeepsThePageOnAnHourCountOutOfRange)
{
    const std::string a = Make("a.png");
    Set(u"BatchTimeStampDestination", kWayFixed);
    CDirRefTable chosen = Entries({a});
    CBatchTimeStamp tool(&host, &changed, &added, &removed, u"Lumio.chm");
    SYSTEMTIME today{};
    GetLocalTime(&today);
    char day[16];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", today.wYear, today.wMonth, today.wDay);
    WizardScript script({
        [&] {
            if (!PageWith(4464))
                return false;
            EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(Sheet()), Artifact("batch-time-stamp-source.png")));
            WizardScript::Click(Sheet(), ID_WIZNEXT);
            return true;
        },
        [&] {
            HWND page = PageWith(kSourceCombo);
            if (!page)
                return false;
            EXPECT_EQ(PickerText(page, kDatePicker).substr(0, 10), day);
            SendMessageW(GetDlgItem(page, kWayCombo), CB_SETCURSEL, kWayShift, 0);
            SendMessageW(page, WM_COMMAND, MAKEWPARAM(kWayCombo, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(page, kWayCombo)));
            SetDlgItemTextW(page, kHoursEdit, u"32768");
            boxes.clear();
            WizardScript::Click(Sheet(), ID_WIZNEXT);
            return true;
        },
        [&] {
            if (boxes.empty())
                return false;
            EXPECT_TRUE(PageWith(kSourceCombo)) << "the page stays";
            WizardScript::Click(Sheet(), IDCANCEL);
            return true;
        },
    });
    EXPECT_EQ(tool.Run(productKey, W(Path("out")), &chosen), IDCANCEL);
    EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
    EXPECT_EQ(tool.m_hours, 1);
}

// The settings: saved before they were loaded nothing is written (not even
// at the top of the registry); a missing saved moment stays zero; what was
// loaded is written back under the key.
TEST_F(BatchTimeStamp, writesItsSettingsOnlyOnceLoadedAndLeavesAMissingMomentAtZero)
{
    const auto stored = [](const std::u16string& key, LPCWSTR name) {
        DWORD type = 0, size = 0;
        return CSettingsKey(HKEY_CURRENT_USER, key.c_str()).QueryValueEx(name, &type, nullptr, &size) == ERROR_SUCCESS;
    };
    {
        CBatchTimeStamp tool(&host, &changed, &added, &removed, u"Lumio.chm");
        tool.SaveSettings();
    }
    for (const std::u16string& key : {productKey, std::u16string()})
        for (LPCWSTR name : {u"BatchTimeStampSource", u"BatchTimeStampSavedFileTime", u"BatchTimeStampHours"})
            EXPECT_FALSE(stored(key, name)) << N(key) << " " << N(name);
    Set(u"BatchTimeStampHours", 5);
    CBatchTimeStamp tool(&host, &changed, &added, &removed, u"Lumio.chm");
    tool.m_fixedDate = FILETIME{1, 2};
    tool.LoadSettings(productKey, u"", &files);
    EXPECT_EQ(Units(tool.m_fixedDate), 0u);
    EXPECT_EQ(tool.m_hours, 5);
    EXPECT_EQ(tool.m_kind, kStampModified);
    EXPECT_EQ(tool.m_way, kWayCopy);
    EXPECT_EQ(tool.m_source, kFromCreated);
    tool.m_fixedDate = UtcTime("2021-06-01 08:30:00");
    tool.SaveSettings();
    CBatchTimeStamp again(&host, &changed, &added, &removed, u"Lumio.chm");
    again.LoadSettings(productKey, u"", &files);
    EXPECT_EQ(Units(again.m_fixedDate), Units(UtcTime("2021-06-01 08:30:00")));
    EXPECT_EQ(again.m_hours, 5);
}

// The accessors: a file without date taken reads code 1 and one without a
// catalog date code 2, the time left zero; the modified and created times
// set through an open file read back, by the tool, stat and the file layer.
TEST_F(BatchTimeStamp, readsAndWritesTheFilesTimesAndReportsTheMissingDates)
{
    const std::string plain = Make("plain.png");
    CDirRefTable table = Entries({plain});
    const DirEntryRefCountPtr entry = table.GetAt(0);
    CBatchTimeStamp tool(&host, &changed, &added, &removed, u"Lumio.chm");
    HANDLE file = CreateFileW(W(plain).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    struct Missing
    {
        int kind, code;
    };
    for (const Missing& m : {Missing{kStampDateTaken, kStampNoDateTaken}, Missing{kStampCatalog, kStampNoCatalogDate}})
    {
        FILETIME read{};
        EXPECT_EQ(tool.ReadTimeStamp(file, entry, &read, m.kind), m.code) << m.kind;
        EXPECT_EQ(Units(read), 0u) << m.kind;
    }
    const FILETIME modified = UtcTime("2019-03-30 23:15:00"), created = UtcTime("2018-07-04 05:06:07");
    EXPECT_EQ(tool.SetModifiedTime(entry, modified, file), 1);
    EXPECT_EQ(tool.SetCreatedTime(entry, created, file), 1);
    FILETIME readModified{}, readCreated{};
    EXPECT_EQ(tool.ReadTimeStamp(file, entry, &readModified, kStampModified), kStampRead);
    EXPECT_EQ(tool.ReadTimeStamp(file, entry, &readCreated, kStampCreated), kStampRead);
    CloseHandle(file);
    EXPECT_EQ(Units(readModified), Units(modified));
    EXPECT_EQ(Units(readCreated), Units(created));
    EXPECT_EQ(StatSeconds(plain), EpochOf("2019-03-30 23:15:00"));
    EXPECT_EQ(Units(Times(plain, /*created=*/true)), Units(created));
}
} // namespace batch_time_stamp_test
