// The processing error log of the browser's quick operations: an empty log
// shows nothing; entries keep their order, stamped by a fixed clock (two in
// one second carry one stamp), the path in the file column; Show hands the
// caption and the entries to the installed viewer, or lists them in one
// warning box without one; the stamp's form in local time.
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/browser/BrowserFileCommands.h"

#include <cstdlib>

namespace processing_error_log_test
{
using namespace shelltest;

constexpr UINT kKindText = 3137, kCaptionText = 22023;

struct Shown
{
    HWND owner = nullptr;
    std::u16string caption;
    std::vector<CImageProcessingErrorLog::Entry> entries;
    int times = 0;
};
Shown& LastShown()
{
    static Shown shown;
    return shown;
}
void RecordingViewer(HWND owner, const std::u16string& caption, const std::vector<CImageProcessingErrorLog::Entry>& e)
{
    Shown& shown = LastShown();
    shown.owner = owner;
    shown.caption = caption;
    shown.entries = e;
    ++shown.times;
}
long long clockNow = 0;
long long FixedClock() { return clockNow; }

class ProcessingErrorLog : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        LastShown() = Shown{};
        CImageProcessingErrorLog::SetClockForTests(&FixedClock);
        Set("TZ", "Europe/Berlin");
        tzset();
    }
    void TearDown() override
    {
        CImageProcessingErrorLog::SetClockForTests(nullptr);
        CImageProcessingErrorLog::SetViewer(nullptr);
        ShellTest::TearDown();
        tzset();
    }
    static std::u16string Text(UINT id) { return LoadAppString(id).GetString(); }
};

TEST_F(ProcessingErrorLog, showsNothingWhileEmpty)
{
    CImageProcessingErrorLog::SetViewer(&RecordingViewer);
    CImageProcessingErrorLog log(reinterpret_cast<HWND>(0x1234));
    log.Show(nullptr, kCaptionText);
    EXPECT_EQ(LastShown().times, 0);
    CImageProcessingErrorLog::SetViewer(nullptr);
    CImageProcessingErrorLog unowned;
    unowned.Show(nullptr, kCaptionText);
    EXPECT_TRUE(boxes.empty());
}

// Two entries in one second: one stamp, their order kept, the path in the
// file column (the fourth argument), the viewer given caption and owner.
TEST_F(ProcessingErrorLog, keepsTheOrderAndStampOfEntriesAndHandsThemToTheViewer)
{
    CImageProcessingErrorLog::SetViewer(&RecordingViewer);
    HWND owner = reinterpret_cast<HWND>(0x1234);
    CImageProcessingErrorLog log(owner);
    clockNow = 1293840000; // 2011-01-01 01:00:00 in Berlin
    log.Add(u"Not changed", u"read-only", u"rotate", u"/pics/a.jpg");
    log.Add(kKindText, kCaptionText, kKindText, u"/pics/b.jpg");
    log.Show(nullptr, kCaptionText);
    const Shown& shown = LastShown();
    ASSERT_EQ(shown.times, 1);
    EXPECT_EQ(shown.owner, owner);
    EXPECT_EQ(shown.caption, Text(kCaptionText));
    ASSERT_EQ(shown.entries.size(), 2u);
    EXPECT_EQ(shown.entries[0].Columns(),
              (std::vector<std::u16string>{u"2011-01-01 01:00:00", u"Not changed", u"/pics/a.jpg", u"rotate", u"read-only"}));
    EXPECT_EQ(shown.entries[1].Columns(), (std::vector<std::u16string>{u"2011-01-01 01:00:00", Text(kKindText),
                                                                      u"/pics/b.jpg", Text(kKindText), Text(kCaptionText)}));
    // Without a viewer, one warning box lists both.
    CImageProcessingErrorLog::SetViewer(nullptr);
    CImageProcessingErrorLog unowned;
    unowned.Add(u"Not changed", u"read-only", u"rotate", u"/pics/a.jpg");
    unowned.Add(u"Not changed", u"gone", u"rotate", u"/pics/b.jpg");
    unowned.Show(nullptr, kCaptionText);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_LT(boxes[0].text.find(u"/pics/a.jpg"), boxes[0].text.find(u"/pics/b.jpg"));
}

TEST_F(ProcessingErrorLog, stampsInLocalTime)
{
    const struct
    {
        long long moment;
        const char16_t* stamp;
    } rows[] = {
        {0, u"1970-01-01 01:00:00"},
        {1301187599, u"2011-03-27 01:59:59"}, // the last second of winter time
        {1301187600, u"2011-03-27 03:00:00"},
        {1325372399, u"2011-12-31 23:59:59"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CImageProcessingErrorLog::TimeStamp(row.moment), row.stamp) << row.moment;
}
} // namespace processing_error_log_test
