// The date and time picker: its time, its picture, no time, and the days
// the arrow keys move.

#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/DateTimePick.h"

#include "Support.h"

#include <cstdlib>

namespace date_time_pick_test {

using namespace support;
using namespace win::test;

namespace
{
// Drives the date and time picker by messages and keys, and checks the time it holds, the text it
// shows and what it tells its parent. SetUp makes the parent and hooks its notifications, so
// pickers can be created only after it. The changes reported by any picker on that parent collect
// in one list, which a test using several pickers has to clear between them. Press sends a key and
// reads the time back in one step.
class DateTimePick : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent = MakeControlParent(50, 50, 400, 300);
        OnNotify(parent, [this](NMHDR* hdr, LRESULT& result) {
            if (hdr->code != DTN_DATETIMECHANGE)
                return false;
            // NMDATETIMECHANGE begins with an NMHDR, which makes the cast valid once the code has
            // been checked. The time is copied because the structure is only lent for the length
            // of the notification.
            changes.push_back(reinterpret_cast<NMDATETIMECHANGE*>(hdr)->st);
            result = 0;
            return true;
        });
    }
    HWND Picker(DWORD style = 0)
    {
        return CreateWindowExW(0, DATETIMEPICK_CLASSW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, 200,
                               22, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(40)), nullptr, nullptr);
    }
    // A key pressed and released on the picker: its time after it, and
    // DTM_GETSYSTEMTIME's answer.
    static LRESULT Press(HWND picker, int key, SYSTEMTIME& shown)
    {
        // Keys go to the window with the focus, so the picker needs it before the key is sent.
        SetFocus(picker);
        KeyDown(key);
        KeyUp(key);
        // Lets the picker handle the key before its time is read; otherwise the old time could
        // come back.
        PumpUntilIdle();
        // Cleared so that a picker without a time cannot seem to return the one from an earlier
        // call.
        shown = SYSTEMTIME{};
        return SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown));
    }
    static std::u16string Text(HWND h)
    {
        WCHAR text[128] = {};
        GetWindowTextW(h, text, 128);
        return text;
    }
    HWND parent = nullptr;
    std::vector<SYSTEMTIME> changes;
};

TEST_F(DateTimePick, startsAtTheCurrentTimeAndKeepsTheTimeItIsGiven)
{
    // The clock read on both sides of the picker's start: a run across
    // midnight starts it on either day.
    SYSTEMTIME before, after, shown{};
    GetLocalTime(&before);
    HWND p = Picker();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(SendMessageW(p, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)), GDT_VALID);
    GetLocalTime(&after);
    const auto sameDay = [&](const SYSTEMTIME& t) { return shown.wYear == t.wYear && shown.wDay == t.wDay; };
    EXPECT_TRUE(sameDay(before) || sameDay(after))
        << shown.wYear << "-" << shown.wMonth << "-" << shown.wDay << ", now " << after.wYear << "-" << after.wMonth
        << "-" << after.wDay;

    // The fields run year, month, day of week, day, hour, minute, second, millisecond: Tuesday 17
    // March 2009, 15:07:09.
    SYSTEMTIME given{2009, 3, 2, 17, 15, 7, 9, 0};
    EXPECT_TRUE(SendMessageW(p, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&given)));
    ASSERT_EQ(SendMessageW(p, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)), GDT_VALID);
    EXPECT_EQ(shown.wYear, 2009);
    EXPECT_EQ(shown.wMonth, 3);
    EXPECT_EQ(shown.wHour, 15);
    // A day the calendar does not have is refused.
    SYSTEMTIME bad{2009, 2, 0, 30, 0, 0, 0, 0};
    EXPECT_FALSE(SendMessageW(p, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
    // No time only with DTS_SHOWNONE.
    EXPECT_FALSE(SendMessageW(p, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    HWND none = Picker(DTS_SHOWNONE);
    EXPECT_TRUE(SendMessageW(none, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    // The return value alone says that there is no time, so the structure is not looked at.
    EXPECT_EQ(SendMessageW(none, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)), GDT_NONE);
    EXPECT_EQ(Text(none), u"");
}

TEST_F(DateTimePick, showsItsTimeInThePictureItIsGiven)
{
    HWND p = Picker();
    SYSTEMTIME given{2009, 3, 2, 17, 15, 7, 9, 0};
    SendMessageW(p, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&given));
    struct Case
    {
        const char16_t* picture;
        const char16_t* text;
    };
    // Upper-case M is the month and lower-case m the minutes; HH counts 24 hours, while h with tt
    // turns 15 into 3 PM. Quoted text is taken literally, so the d in 'day' stays a letter and
    // only the d after it becomes 17.
    for (const Case& c : {Case{u"dd.MM.yyyy HH:mm:ss", u"17.03.2009 15:07:09"}, Case{u"d/M/yy h:mm tt", u"17/3/09 3:07 PM"},
                          Case{u"'day' d", u"day 17"}, Case{u"yyyy-MM-dd", u"2009-03-17"}})
    {
        SendMessageW(p, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(c.picture));
        EXPECT_EQ(Text(p), std::u16string(c.text)) ;
    }
    // The picture is kept for looking at; no pixel is compared.
    SavePng(RenderWindow(parent), lumiotest::ArtifactPath("date-time-pick.png"));
}

TEST_F(DateTimePick, theArrowKeysMoveTheDayAcrossMonthsAndTellTheParent)
{
    HWND p = Picker();
    // 2009 is no leap year, so one day after 28 February is 1 March and the step has to carry into
    // the month.
    SYSTEMTIME given{2009, 2, 6, 28, 10, 0, 0, 0};
    SendMessageW(p, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&given));
    SYSTEMTIME shown{};
    Press(p, VK_UP, shown);
    EXPECT_EQ(shown.wMonth, 3);
    EXPECT_EQ(shown.wDay, 1);
    // Exactly one change: the key was reported, and setting the time by message before it was not.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].wDay, 1);
    Press(p, VK_DOWN, shown);
    EXPECT_EQ(shown.wMonth, 2);
    EXPECT_EQ(shown.wDay, 28);
}

TEST_F(DateTimePick, spaceTakesTheTimeAwayFromAPickerThatMayShowNoneAndGivesItBack)
{
    struct Case
    {
        const char* what;
        DWORD style;
        int afterSpace; // DTM_GETSYSTEMTIME's answer
        // Notifications expected from the first press of Space. A picker that must have a time
        // ignores the key and reports nothing.
        size_t changes;
    } cases[] = {{"may show none", DTS_SHOWNONE, GDT_NONE, 1}, {"always a time", 0, GDT_VALID, 0}};
    for (const Case& c : cases)
    {
        // Both cases report to the same parent, so the first picker's changes would be counted for
        // the second.
        changes.clear();
        HWND p = Picker(c.style);
        SYSTEMTIME given{2021, 5, 0, 14, 9, 30, 0, 0};
        SendMessageW(p, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&given));
        SYSTEMTIME shown{};
        EXPECT_EQ(Press(p, VK_SPACE, shown), c.afterSpace) << c.what;
        EXPECT_EQ(changes.size(), c.changes) << c.what;
        if (c.afterSpace == GDT_NONE)
        {
            EXPECT_EQ(Text(p), u"") << c.what;
            ASSERT_EQ(Press(p, VK_SPACE, shown), GDT_VALID);
            // The day and minute set before the first Space return, so the picker kept its time
            // while showing none and did not start again from the clock.
            EXPECT_EQ(shown.wDay, 14);
            EXPECT_EQ(shown.wMinute, 30);
        }
        DestroyWindow(p);
    }
}
} // namespace

} // namespace date_time_pick_test
