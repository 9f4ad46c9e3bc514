// The on-image message window: its place over the window it sits on, its
// fades on the test clock, its display time, dismissing by identifier, the
// one-message rule and texts shown without prefix processing. The box of
// one message is rendered to edit-pictures/screen-message.png.
#include "Products/Lumio/edit/panels/ScreenMessage.h"

#include "Platform/mfc/GdiObject.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Products/Lumio/edit/tests/EditTestSupport.h"

namespace screen_message_test {
namespace
{
using namespace edittest;

class TheScreenMessage : public EditUiTest
{
protected:
    void SetUp() override
    {
        EditUiTest::SetUp();
        win::test::UseTestClock();
    }
    void TearDown() override
    {
        CScreenMessageThingee::Dismiss(CScreenMessageThingee::kAnyMessage, TRUE, FALSE);
        EditUiTest::TearDown();
    }
    // The clock runs `ms` in small steps, the timers firing as they fall due.
    static void Run(int ms)
    {
        for (int t = 0; t < ms; t += 4)
        {
            win::test::AdvanceClock(4);
            win::test::PumpUntilIdle();
        }
    }
    static CScreenMessageThingee::MessageRecord Record(int id, HWND parent, const char16_t* text, double seconds,
                                                       BOOL noFadeIn)
    {
        return {.id = id, .parent = parent, .text = text, .seconds = seconds, .noFadeIn = noFadeIn};
    }
};

TEST_F(TheScreenMessage, answersNothingShownAndLeavesAnotherIdentifiersMessage)
{
    EXPECT_EQ(CScreenMessageThingee::Dismiss(-1, TRUE, FALSE), 0);
    EXPECT_FALSE(IsScreenMessageShown(-1));
    CScreenMessageThingee::Show(Record(26165, host.m_hWnd, u"Developing", 0, TRUE));
    Run(5000); // no display time: it stays
    EXPECT_TRUE(IsScreenMessageShown(26165));
    EXPECT_FALSE(IsScreenMessageShown(27416));
    EXPECT_EQ(CScreenMessageThingee::Dismiss(27416, FALSE, FALSE), 27416);
    Run(400);
    EXPECT_TRUE(IsScreenMessageShown(26165));
    EXPECT_FALSE(CScreenMessageThingee::IsFading());
    EXPECT_EQ(CScreenMessageThingee::Dismiss(26165, TRUE, FALSE), 26165);
    EXPECT_FALSE(IsScreenMessageShown(-1));
}

TEST_F(TheScreenMessage, fadesInStaysItsTimeAndFadesOut)
{
    CScreenMessageThingee::Show(Record(27416, host.m_hWnd, u"The picture was saved.", 2.0, FALSE));
    const HWND window = CScreenMessageThingee::CurrentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_LE(CScreenMessageThingee::CurrentAlpha(), 1);
    Run(120);
    const int halfway = CScreenMessageThingee::CurrentAlpha();
    EXPECT_GT(halfway, 60);
    EXPECT_LT(halfway, 200);
    Run(200);
    EXPECT_EQ(CScreenMessageThingee::CurrentAlpha(), 255);
    Run(1600); // 2 s after the start: still shown
    EXPECT_FALSE(CScreenMessageThingee::IsFading());
    Run(200);
    EXPECT_TRUE(CScreenMessageThingee::IsFading());
    Run(300);
    EXPECT_FALSE(IsScreenMessageShown(-1));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(TheScreenMessage, replacesAFadingMessageAtOnce)
{
    CScreenMessageThingee::Show(Record(1, host.m_hWnd, u"First", 0, TRUE));
    const HWND first = CScreenMessageThingee::CurrentWindow();
    CScreenMessageThingee::Dismiss(1, FALSE, FALSE);
    Run(60);
    ASSERT_TRUE(CScreenMessageThingee::IsFading());
    CScreenMessageThingee::Show(Record(2, host.m_hWnd, u"Second", 0, FALSE));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(CScreenMessageThingee::CurrentId(), 2);
    EXPECT_FALSE(CScreenMessageThingee::IsFading());
    Run(300);
    EXPECT_EQ(CScreenMessageThingee::CurrentAlpha(), 255);
    // A quick fade goes in one step of 0.25 s.
    CScreenMessageThingee::Dismiss(-1, FALSE, TRUE);
    Run(300);
    EXPECT_FALSE(IsScreenMessageShown(-1));
}

TEST_F(TheScreenMessage, sitsAtNineTenthsOfTheWindowAroundItsTextWithTheAmpersandShown)
{
    const std::u16string text = u"Saved & copied";
    CScreenMessageThingee::Show(Record(3, host.m_hWnd, text.c_str(), 0, TRUE));
    // The text measured as the box measures it: no prefix processing, so the ampersand counts.
    CFont font;
    CreateDialogFont(font, CScreenMessageThingee::kFontPoints, FALSE);
    HDC dc = GetDC(host.m_hWnd);
    HGDIOBJ old = SelectObject(dc, font.GetSafeHandle());
    RECT client{};
    GetClientRect(host.m_hWnd, &client);
    RECT plain = client, prefixed = client;
    DrawTextW(dc, text.c_str(), int(text.size()), &plain, DT_CALCRECT | DT_NOPREFIX);
    DrawTextW(dc, text.c_str(), int(text.size()), &prefixed, DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(host.m_hWnd, dc);
    EXPECT_NE(plain.right - plain.left, prefixed.right - prefixed.left);
    const RECT box = CScreenMessageThingee::CurrentRect();
    EXPECT_EQ(box.right - box.left, 2 * ((plain.right - plain.left) / 2 + 16));
    EXPECT_EQ(box.bottom - box.top, 2 * ((plain.bottom - plain.top) / 2 + 8));
    POINT middle{(client.left + client.right) / 2, LONG(0.9 * client.bottom)};
    ClientToScreen(host.m_hWnd, &middle);
    EXPECT_LE(std::abs((box.left + box.right) / 2 - middle.x), 1);
    EXPECT_LE(std::abs((box.top + box.bottom) / 2 - middle.y), 1);
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(CScreenMessageThingee::CurrentWindow()),
                                   PicturePath("screen-message")));
}
} // namespace
} // namespace screen_message_test
