// The slider effect page's pieces: the busy note on the picture (shown,
// replaced, faded out on the test clock, and left alone when a newer message
// took its place), the slider groups' names, the button-group record and
// the page's class information.
#include "Products/Lumio/edit/panels/ScreenMessage.h"
#include "Products/Lumio/edit/panels/SliderEffectPage.h"

#include "Products/Lumio/edit/tests/EditTestSupport.h"

#include <filesystem>

namespace slider_effect_page_test {

using namespace edittest;

namespace
{
class TheBusyMessage : public EditUiTest
{
protected:
    // Lets the message clock run `ms` in its steps, the timers firing as they fall due.
    static void Run(int ms)
    {
        // The clock moves in whole fade steps, so a time that is not a multiple of the step runs
        // on to the next one. Pumping after each step lets every timer fire at its own moment; one
        // big jump would skip the stages in between.
        for (int t = 0; t < ms; t += int(CScreenMessageThingee::kFadeStepMs))
        {
            win::test::AdvanceClock(CScreenMessageThingee::kFadeStepMs);
            win::test::PumpUntilIdle();
        }
    }
};
} // namespace

TEST_F(TheBusyMessage, showsItsTextOnThePictureAndFadesOutWhenReleased)
{
    // Switched on before the message is made, so that its fade is timed by the clock the test
    // moves.
    win::test::UseTestClock();
    // Kept outside the inner block so the window can still be examined after the busy object is
    // gone.
    HWND shown = nullptr;
    WCHAR text[260] = {};
    ASSERT_GT(LoadStringW(AfxGetResourceHandle(), kEffectBusyText, text, 260), 0);
    {
        // The inner block stands for the work being done: the note appears with this object, and
        // its destructor starts the fade at the closing brace.
        CBusyMessage busy(kEffectBusyMessage, host.m_hWnd, text, kEffectBusyMode);
        win::test::PumpUntilIdle();
        shown = CScreenMessageThingee::CurrentWindow();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(IsWindowVisible(shown));
        EXPECT_EQ(CScreenMessageThingee::CurrentId(), kEffectBusyMessage);
        EXPECT_EQ(CScreenMessageThingee::CurrentText(), u"Applying the effect...");
        // Light text on the dark note.
        const win::test::Image image = win::test::RenderWindow(shown);
        ASSERT_GT(image.width, 0);
        int light = 0;
        // Counts pixels whose green part is above 160. More than 20 means that letters were drawn,
        // and fewer than half of the area means that the background stayed dark.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                light += GetGValue(image.At(x, y)) > 160;
        EXPECT_GT(light, 20) << "the text is drawn";
        EXPECT_LT(light, image.width * image.height / 2);
        const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(win::test::SavePng(image, dir + "/edit-busy-message.png"));
    }
    EXPECT_TRUE(CScreenMessageThingee::IsFading());
    Run(100);
    EXPECT_TRUE(IsWindow(shown)) << "still fading at 100 ms";
    // Together with the 100 ms already run, this passes the full fade time, so the window must be
    // destroyed and the identifier back at 0.
    Run(int(CScreenMessageThingee::kFadeMs));
    EXPECT_FALSE(IsWindow(shown)) << "gone after 0.25 s";
    EXPECT_EQ(CScreenMessageThingee::CurrentId(), 0);
}

TEST_F(TheBusyMessage, leavesANewerMessageOnTheWindowWhenReleased)
{
    win::test::UseTestClock();
    HWND newer = nullptr;
    {
        CBusyMessage busy(kEffectBusyMessage, host.m_hWnd, u"Applying the effect...", kEffectBusyMode);
        HWND first = CScreenMessageThingee::CurrentWindow();
        // A message with another identifier takes the place of the busy note while the busy object
        // still lives, so its destructor later finds a message that is not its own.
        CScreenMessageThingee::Show(4711, host.m_hWnd, u"Saved", 0);
        newer = CScreenMessageThingee::CurrentWindow();
        EXPECT_FALSE(IsWindow(first)) << "one message at a time";
    }
    // Twice the fade time is enough for a fade started by mistake to finish, so a window that
    // still exists was really left alone.
    Run(2 * int(CScreenMessageThingee::kFadeMs));
    EXPECT_TRUE(IsWindow(newer));
    EXPECT_EQ(CScreenMessageThingee::CurrentId(), 4711);
    EXPECT_EQ(CScreenMessageThingee::CurrentText(), u"Saved");
    EXPECT_FALSE(CScreenMessageThingee::IsFading());
    // Any identifier fades whatever is shown.
    CScreenMessageThingee::Dismiss(CScreenMessageThingee::kAnyMessage, 0, 0);
    Run(2 * int(CScreenMessageThingee::kFadeMs));
    EXPECT_FALSE(IsWindow(newer));
}

TEST(TheSliderPage, namesItsGroupsAndDescribesItsClass)
{
    CSliderGroup group;
    group.SetName(u"Light");
    EXPECT_EQ(group.GetName(), u"Light");
    // Changing the returned string must not reach the group, which would happen if a reference
    // were handed out and changed in place.
    std::u16string copy = group.GetName();
    copy += u"!";
    EXPECT_EQ(group.GetName(), u"Light") << "a copy, not the name itself";
    CSliderButtonGroup buttons;
    EXPECT_TRUE(buttons.has[0]) << "a group always has its first option";
    EXPECT_FALSE(buttons.has[1] || buttons.has[2] || buttons.hasTitle || buttons.exclusive);
    EXPECT_FALSE(buttons.wrapper.IsCreated());
    const CRuntimeClass* page = RUNTIME_CLASS(CSliderTabFilterPage);
    EXPECT_STREQ(page->m_lpszClassName, "CSliderTabFilterPage");
    EXPECT_EQ(page->m_nObjectSize, int(sizeof(CSliderTabFilterPage)));
    // Comparing the pointers proves that the page names CTabFilterPage as its direct base;
    // IsDerivedFrom walks the whole chain and would also accept a class in between.
    EXPECT_EQ(page->m_pBaseClass, RUNTIME_CLASS(CTabFilterPage));
    EXPECT_TRUE(page->IsDerivedFrom(RUNTIME_CLASS(CTabFilterPage)));
}

} // namespace slider_effect_page_test
