// The browse frame's calendar and sound commands: the calendar pane's views
// chosen by the frame's commands and its date steps handed to the view
// shown (nothing in the events list, nothing without the pane); the focused
// camera JPEG's sound file beside it played, stopped and toggled on the
// silent sink, the samples it took those of the sound file (all of them,
// at its rate, as loud), its end told; a picture without a sound stops it;
// deleted after Yes only, the sound file gone; nothing while feature 20 is
// off. On a catalog of dated camera JPEGs made by the test, the steps of
// the year and day views go to the months and hours with pictures: from
// the end of the unit chosen forward, from its start back.
#include "FrameTestSupport.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/Records.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/foundation/FeatureFlags.h"
#include "Common/items/DataManagerHolder.h"
#include "Products/Lumio/app/HostCallbacks.h"
#include "Products/Lumio/browse/calendar/tests/CalendarTestSupport.h"
#include "Common/items/DirEntry.h"
#include "Products/Lumio/app/AppServices.h"
#include "Platform/media/AudioPlayer.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/browse/calendar/CalendarBaseCtrl.h"
#include "Products/Lumio/browse/calendar/CalendarView.h"
#include "Products/Lumio/browser/BrowserCalendarAudioCommands.h"

#include <atomic>

namespace browser_calendar_audio_test
{
using namespace shelltest;
using A = CBrowserCalendarAudioCommands;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

std::string NameOf(const DirEntryRefCountPtr& entry)
{
    const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
    const std::string full = N(path.GetText() ? path.GetText() : u"");
    return full.substr(full.find_last_of('/') + 1);
}

class BrowserCalendarAudio : public browsertest::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        InstallCalendarPane();
        pics = Path("pics");
        fs::create_directories(pics);
    }
    void TearDown() override
    {
        SetBrowserPaneMaker(CCalendarBar::kPaneId, nullptr);
        FrameTest::TearDown();
    }
    // The menu states of the commands as they would open in the frame: "id"
    // or "id-" (greyed).
    static std::string States(HWND frame, std::initializer_list<UINT> ids)
    {
        HMENU menu = CreatePopupMenu();
        for (const UINT id : ids)
            AppendMenuW(menu, MF_STRING, id, u"x");
        SendMessageW(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        std::string out;
        for (const UINT id : ids)
            out += (out.empty() ? "" : " ") + std::to_string(id) +
                   ((GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) ? "-" : "");
        DestroyMenu(menu);
        return out;
    }
    std::string pics;
};

TEST_F(BrowserCalendarAudio, chooseTheCalendarsViewsAndStepTheShownOneOnly)
{
    const auto made = Make();
    CBrowserFrame& frame = *made;
    const HWND window = frame.GetSafeHwnd();
    // Without the pane's view every calendar command does nothing.
    for (const UINT id : {A::ID_CALENDAR_YEAR_VIEW, A::ID_CAL_MOVETO_NEXT_DATE})
        SendMessageW(window, WM_COMMAND, id, 0);
    if (!frame.IsPaneVisible(CBrowserFrame::kCalendar))
        SendMessageW(window, WM_COMMAND, CBrowserFrame::kCalendar, 0);
    auto* bar = dynamic_cast<CCalendarBar*>(frame.GetPane(CBrowserFrame::kCalendar));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return bar->GetView() && bar->GetView()->GetSafeHwnd(); }));
    CCalendarView& view = *bar->GetView();
    struct Case
    {
        UINT command;
        int mode;
    };
    for (const Case& c : {Case{A::ID_CALENDAR_YEAR_VIEW, CCalendarView::kModeYear},
                          Case{A::ID_CALENDAR_DAY_VIEW, CCalendarView::kModeDay},
                          Case{A::ID_CALENDAR_EVENTS_VIEW, CCalendarView::kModeEvents},
                          Case{A::ID_CALENDAR_MONTHEXPANDED_VIEW, CCalendarView::kModeExpandedMonth},
                          Case{A::ID_CALENDAR_MONTH_VIEW, CCalendarView::kModeMonth}})
    {
        SendMessageW(window, WM_COMMAND, c.command, 0);
        EXPECT_EQ(view.GetMode(), c.mode) << c.command;
    }
    // A step goes to the view shown, which takes the focus to look from
    // there; the events list has none.
    // (The mode box above the views holds the focus before each step.)
    const HWND modes = ::GetDlgItem(view.GetSafeHwnd(), CCalendarView::kComboId);
    ASSERT_NE(modes, nullptr);
    for (const int mode : {int(CCalendarView::kModeYear), int(CCalendarView::kModeDay)})
        for (const UINT step : {A::ID_CAL_MOVETO_PREV_DATE, A::ID_CAL_MOVETO_NEXT_DATE})
        {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(step));
            view.SetMode(mode);
            ::SetFocus(modes);
            ASSERT_EQ(::GetFocus(), modes);
            SendMessageW(window, WM_COMMAND, step, 0);
            EXPECT_EQ(::GetFocus(), view.GetDateView(mode)->GetSafeHwnd());
        }
    view.SetMode(CCalendarView::kModeEvents);
    ::SetFocus(modes);
    SendMessageW(window, WM_COMMAND, A::ID_CAL_MOVETO_NEXT_DATE, 0);
    EXPECT_EQ(::GetFocus(), modes);
    DestroyWindow(window);
}

TEST_F(BrowserCalendarAudio, playStopAndToggleTheFocusedPicturesSoundAndDeleteItAfterYes)
{
    fs::copy_file(kSamples + "f1-exif.jpg", pics + "/a.jpg");
    fs::copy_file(kSamples + "f2-exif.jpg", pics + "/b.jpg");
    // Two seconds of a 440 Hz tone beside b.jpg, written by Python's wave module.
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import wave, math, struct; w = wave.open('" + pics +
                           "/b.wav', 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000); "
                           "w.writeframes(b''.join(struct.pack('<h', int(8000 * math.sin(i * 440 * 2 * math.pi / "
                           "8000))) for i in range(16000))); w.close()\"")
                              .c_str()),
              0);
    std::atomic<size_t> samples{0};
    std::int16_t loudest = 0;
    const media::SampleSink previousSink =
        media::SetSampleSink([&](const media::AudioFormat& format, const std::int16_t* data, std::size_t count) {
            EXPECT_EQ(format.sampleRate, 8000);
            EXPECT_EQ(format.channels, 1);
            samples += count;
            for (std::size_t i = 0; i < count; ++i)
                loudest = std::max<std::int16_t>(loudest, data[i]);
        });
    std::vector<std::u16string> questions;
    int answer = IDNO;
    const auto previousBoxes = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        questions.push_back(box.text);
        return answer;
    });
    const auto made = Make();
    CBrowserFrame& frame = *made;
    const HWND window = frame.GetSafeHwnd();
    frame.Navigate(W(pics));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame.GetFolderView()->GetShownEntries().GetCount() >= 2; }));
    A& sound = *frame.GetCalendarAudioCommands();
    const auto focus = [&](const std::string& name) {
        frame.GetFolderView()->SelectPath(W(pics + "/" + name));
        return win::test::PumpUntil([&] { return !frame.ActiveFocus().IsNull() && NameOf(frame.ActiveFocus()) == name; });
    };
    const auto states = [&] {
        return States(window, {A::ID_IMAGEAUDIO_PLAY, A::ID_IMAGEAUDIO_STOP, A::ID_IMAGEAUDIO_TOGGLE,
                               A::ID_IMAGEAUDIO_DELETE});
    };
    ASSERT_TRUE(focus("a.jpg"));
    EXPECT_EQ(states(), "2491- 2189- 2171- 2191-") << "a.jpg has no sound";
    ASSERT_TRUE(focus("b.jpg"));
    EXPECT_EQ(states(), "2491 2189- 2171 2191");

    SendMessageW(window, WM_COMMAND, A::ID_IMAGEAUDIO_PLAY, 0);
    ASSERT_TRUE(sound.IsPlaying());
    EXPECT_EQ(N(sound.GetPlayingPath()), pics + "/b.jpg");
    EXPECT_NE(sound.GetPlayingEntryId(), 0);
    EXPECT_EQ(states(), "2491 2189 2171 2191");
    ASSERT_TRUE(win::test::PumpUntil([&] { return samples > 0; }));
    // Toggled off, on again, stopped.
    SendMessageW(window, WM_COMMAND, A::ID_IMAGEAUDIO_TOGGLE, 0);
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(sound.GetPlayingEntryId(), 0) << "the end told";
    SendMessageW(window, WM_COMMAND, A::ID_IMAGEAUDIO_TOGGLE, 0);
    EXPECT_TRUE(sound.IsPlaying());
    SendMessageW(window, WM_COMMAND, A::ID_IMAGEAUDIO_STOP, 0);
    EXPECT_FALSE(sound.IsPlaying());
    // Played to its end: all two seconds of it, as loud as it was written.
    samples = 0;
    SendMessageW(window, WM_COMMAND, A::ID_IMAGEAUDIO_PLAY, 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return !sound.IsPlaying(); }, 20000));
    EXPECT_EQ(samples.load(), 16000u);
    EXPECT_GE(loudest, 7990);
    EXPECT_EQ(sound.GetPlayingEntryId(), 0);
    const std::vector<std::string> journal = FileJournal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "browser audio ends " + pics + "/b.jpg"), journal.end());
    // The focus on a picture without a sound stops whatever plays.
    SendMessageW(window, WM_COMMAND, A::ID_IMAGEAUDIO_PLAY, 0);
    ASSERT_TRUE(sound.IsPlaying());
    ASSERT_TRUE(focus("a.jpg"));
    SendMessageW(window, WM_COMMAND, A::ID_IMAGEAUDIO_TOGGLE, 0);
    EXPECT_FALSE(sound.IsPlaying());

    // Without feature 20 nothing is offered or done.
    ASSERT_TRUE(focus("b.jpg"));
    SetFeatureAvailable(A::kAudioFeature, 0);
    EXPECT_EQ(states(), "2491- 2189- 2171- 2191-");
    SendMessageW(window, WM_COMMAND, A::ID_IMAGEAUDIO_PLAY, 0);
    EXPECT_FALSE(sound.IsPlaying());
    SetFeatureAvailable(A::kAudioFeature, 1);

    // Deleted only after Yes.
    SendMessageW(window, WM_COMMAND, A::ID_IMAGEAUDIO_DELETE, 0);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], LoadAppString(A::kTextDeleteAudio).GetString());
    EXPECT_TRUE(fs::exists(pics + "/b.wav"));
    answer = IDYES;
    SendMessageW(window, WM_COMMAND, A::ID_IMAGEAUDIO_DELETE, 0);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_FALSE(fs::exists(pics + "/b.wav"));
    EXPECT_EQ(states(), "2491- 2189- 2171- 2191-");
    EXPECT_TRUE(fs::exists(pics + "/b.jpg"));

    win::SetMessageBoxAnswerer(previousBoxes);
    media::SetSampleSink(previousSink);
    DestroyWindow(window);
}
TEST_F(BrowserCalendarAudio, stepTheYearAndDayViewsToTheMonthsAndHoursWithPicturesOfTheCatalog)
{
    // Camera JPEGs catalogued with the dates they were taken: February,
    // March twice on one day (14:20 and 16:05), May 2009.
    const struct
    {
        const char* name;
        CalendarTime taken;
    } pictures[] = {{"feb.jpg", calendartest::At(2009, 2, 10, 9, 30)},
                    {"early.jpg", calendartest::At(2009, 3, 15, 14, 20)},
                    {"late.jpg", calendartest::At(2009, 3, 15, 16, 5)},
                    {"may.jpg", calendartest::At(2009, 5, 1, 8, 0)}};
    const std::string catalog = Path("catalog");
    fs::create_directories(catalog);
    {
        CDBConnectionCore core;
        const INT64 folder = cattest::MakeVolumeCatalog(W(catalog), {{W(pics)}}, core);
        ASSERT_GT(folder, 0);
        const INT64 jpeg = calendartest::AddPictureFileType(core.GetTableManager());
        ASSERT_GT(jpeg, 0);
        for (const auto& p : pictures)
        {
            fs::copy_file(kSamples + "geodegrees_as_string.jpg", pics + "/" + p.name);
            CDBAssetRec record;
            record.FOLDER_ID = folder;
            record.FILE_TP_ID = jpeg;
            record.NAME = CString(W(p.name).c_str());
            record.EXIFDATE.FromSystemTime(SYSTEMTIME{WORD(p.taken.year), WORD(p.taken.month), 0, WORD(p.taken.day),
                                                      WORD(p.taken.hour), WORD(p.taken.minute), 0, 0});
            record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME | ASSET_EXIFDATE;
            ASSERT_EQ(core.GetTableManager()->GetAssetTable()->AddRecord(record), DB_OK) << p.name;
        }
    }
    // The program's catalog, as the program opens it.
    InstallHostCallbacks();
    struct Uninstall
    {
        ~Uninstall()
        {
            SetDataManagerFactory(nullptr);
            CCatalogDataManager::SetCatalogFailureReporter(nullptr);
            CCatalogDataManager::SetFileOperationNotice(nullptr);
        }
    } uninstall;
    ASSERT_NE(dynamic_cast<CCatalogDataManager*>(App().OpenDataManager(W(catalog), 0)), nullptr);

    const auto made = Make();
    CBrowserFrame& frame = *made;
    const HWND window = frame.GetSafeHwnd();
    if (!frame.IsPaneVisible(CBrowserFrame::kCalendar))
        SendMessageW(window, WM_COMMAND, CBrowserFrame::kCalendar, 0);
    auto* bar = dynamic_cast<CCalendarBar*>(frame.GetPane(CBrowserFrame::kCalendar));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return bar->GetView() && bar->GetView()->GetSafeHwnd(); }));
    CCalendarView& view = *bar->GetView();
    // The one unit chosen, as "start - end".
    const auto chosen = [&] {
        const CalendarRangeList& selection = view.GetSelection();
        return selection.GetCount() == 1 ? calendartest::Text(selection.GetAt(0)) : std::to_string(selection.GetCount());
    };
    struct Step
    {
        UINT command;
        std::string chosen;
    };
    // The year view, March 2009 chosen: forward looks past 31 March
    // 23:59:59 (May), back before the month chosen (March, then February,
    // the first: it stays).
    SendMessageW(window, WM_COMMAND, A::ID_CALENDAR_YEAR_VIEW, 0);
    ASSERT_EQ(view.GetMode(), int(CCalendarView::kModeYear));
    CCalendarBaseCtrl* years = view.GetDateView(CCalendarView::kModeYear);
    ASSERT_NE(years, nullptr);
    years->SelectUnit(calendartest::At(2009, 3, 1));
    ASSERT_EQ(chosen(), "2009-03-01 00:00:00 - 2009-03-31 23:59:59");
    for (const Step& step : {Step{A::ID_CAL_MOVETO_NEXT_DATE, "2009-05-01 00:00:00 - 2009-05-31 23:59:59"},
                             Step{A::ID_CAL_MOVETO_PREV_DATE, "2009-03-01 00:00:00 - 2009-03-31 23:59:59"},
                             Step{A::ID_CAL_MOVETO_PREV_DATE, "2009-02-01 00:00:00 - 2009-02-28 23:59:59"},
                             Step{A::ID_CAL_MOVETO_PREV_DATE, "2009-02-01 00:00:00 - 2009-02-28 23:59:59"}})
    {
        SendMessageW(window, WM_COMMAND, step.command, 0);
        EXPECT_EQ(chosen(), step.chosen) << step.command;
    }
    // The day view, 15 March 14:00 chosen: forward looks past 14:59:59, so
    // the picture of 14:20 is passed over for 16:00; back to 14:00, then to
    // the day before with pictures, 10 February at 9:00.
    SendMessageW(window, WM_COMMAND, A::ID_CALENDAR_DAY_VIEW, 0);
    ASSERT_EQ(view.GetMode(), int(CCalendarView::kModeDay));
    CCalendarBaseCtrl* days = view.GetDateView(CCalendarView::kModeDay);
    ASSERT_NE(days, nullptr);
    days->SelectUnit(calendartest::At(2009, 3, 15, 14));
    ASSERT_EQ(chosen(), "2009-03-15 14:00:00 - 2009-03-15 14:59:59");
    for (const Step& step : {Step{A::ID_CAL_MOVETO_NEXT_DATE, "2009-03-15 16:00:00 - 2009-03-15 16:59:59"},
                             Step{A::ID_CAL_MOVETO_PREV_DATE, "2009-03-15 14:00:00 - 2009-03-15 14:59:59"},
                             Step{A::ID_CAL_MOVETO_PREV_DATE, "2009-02-10 09:00:00 - 2009-02-10 09:59:59"},
                             Step{A::ID_CAL_MOVETO_NEXT_DATE, "2009-03-15 14:00:00 - 2009-03-15 14:59:59"}})
    {
        SendMessageW(window, WM_COMMAND, step.command, 0);
        EXPECT_EQ(chosen(), step.chosen) << step.command;
    }
    DestroyWindow(window);
}
} // namespace browser_calendar_audio_test
