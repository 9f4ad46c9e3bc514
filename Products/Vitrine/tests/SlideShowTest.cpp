// A frame's slide show offscreen with the test clock: the quick list and the
// worker's full list, the slide timer, the transition's steps, Previous,
// Next, Pause and Play, random order, and a scan replaced while it runs.

#include "VitrineTestSupport.h"

#include "Products/Vitrine/FrameWnd.h"
#include "Platform/windows/MessageBox.h"

#include <chrono>
#include <thread>

namespace slide_show_test {

using namespace vitrinetest;

namespace
{
constexpr int kSlideSeconds = 3;
constexpr UINT kSlideMs = kSlideSeconds * 1000;
constexpr int kTransitionTicks = kTransitionLastStep - kTransitionFirstStep;


std::string NameOf(const std::u16string& path)
{
    return fs::path(N(path)).filename().string();
}

std::vector<std::string> Names(const std::vector<std::u16string>& paths)
{
    std::vector<std::string> names;
    for (const auto& p : paths)
        names.push_back(NameOf(p));
    return names;
}

// The grey level of a picture's middle.
int GreyOf(const CDIBPtr& picture)
{
    if (picture.IsNull())
        return -1;
    const int bytes = picture->GetBitCount() / 8;
    const BYTE* row = picture->GetScanLine(picture->GetHeight() / 2);
    return row[(picture->GetWidth() / 2) * bytes];
}

class SlideShow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadDecoders();
        win::test::UseTestClock();
        win::test::MouseMove(POINT{5, 5});
    }
    void TearDown() override
    {
        frame.Destroy();
        win::test::PumpUntilIdle();
        win::test::UseRealClock();
    }
    void Create(const std::string& folder, int sequence = SEQUENCE_FOLDER, int transition = TRANSITION_NONE)
    {
        FrameWndOptions options;
        options.rect = RECT{200, 100, 400, 250};
        options.style = &style;
        options.slideSeconds = kSlideSeconds;
        options.sequence = sequence;
        options.transition = transition;
        options.folder = W(folder);
        options.includeSubFolders = true;
        ASSERT_TRUE(frame.Create(options));
    }
    void Advance(UINT ms)
    {
        win::test::AdvanceClock(ms);
        win::test::PumpUntilIdle();
    }
    std::string Shown() const
    {
        const auto& list = frame.CurrentList();
        const int i = frame.GetCurrentIndex();
        return i < 0 || i >= static_cast<int>(list.size()) ? "" : NameOf(list[static_cast<size_t>(i)]);
    }
    Scratch scratch;
    STYLERES style = ThemeWithButtons();
    CTFrameWnd frame;
};
} // namespace

TEST_F(SlideShow, exactlyTenPicturesNeedNoWorkerAndShowInNaturalOrder)
{
    ASSERT_TRUE(MakeGreyPictures(scratch.path, 1, 10));
    Create(scratch.path);
    EXPECT_FALSE(frame.ScanRunning());
    EXPECT_FALSE(frame.UsingFullList());
    EXPECT_EQ(Names(frame.CurrentList()), (std::vector<std::string>{"p1.png", "p2.png", "p3.png", "p4.png", "p5.png",
                                                                     "p6.png", "p7.png", "p8.png", "p9.png",
                                                                     "p10.png"}));
    EXPECT_EQ(Shown(), "p1.png");
    EXPECT_EQ(GreyOf(frame.GetCurrentPicture()), 10);
    win::test::PumpUntilIdle();
    // The picture fills the frame's area.
    const auto shown = win::test::LastLayeredUpdate(frame.GetSafeHwnd());
    ASSERT_EQ(shown.pixels.width, 200);
    EXPECT_EQ(shown.pixels.argb[75 * 200 + 100], 0xFF0A0A0Au);
    EXPECT_FALSE(frame.UsingFullList()) << "no worker posted a list";
}

TEST_F(SlideShow, oneEntryMoreStartsAWorkerAndTheShowRestartsOnTheFullList)
{
    // Eleven pictures and a text file: whatever order the folder lists them
    // in, an entry follows the tenth picture.
    ASSERT_TRUE(MakeGreyPictures(scratch.path, 1, 11));
    WriteText(scratch.path + "/notes.txt", "not a picture");
    Create(scratch.path);
    // The quick list took ten in the order found; nothing shows until the worker ends.
    EXPECT_FALSE(frame.UsingFullList());
    EXPECT_EQ(frame.CurrentList().size(), 10u);
    EXPECT_EQ(frame.GetCurrentIndex(), -1);
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame.UsingFullList(); }));
    EXPECT_FALSE(frame.ScanRunning());
    EXPECT_EQ(frame.CurrentList().size(), 11u) << "the text file is no picture";
    EXPECT_EQ(Shown(), "p1.png");
    EXPECT_EQ(NameOf(frame.CurrentList().back()), "p11.png");
    EXPECT_EQ(GreyOf(frame.GetCurrentPicture()), 10);

    // Pictures in a sub-folder come into the full list, sorted by path.
    frame.Destroy();
    ASSERT_TRUE(MakeGreyPictures(scratch.path + "/sub", 12, 13));
    Create(scratch.path);
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame.UsingFullList(); }));
    EXPECT_EQ(frame.CurrentList().size(), 13u);
    EXPECT_EQ(NameOf(frame.CurrentList().back()), "p13.png");
}

TEST_F(SlideShow, theSlideTimerMovesOnAndWrapsWhileNextAtTheEndBeeps)
{
    ASSERT_TRUE(MakeGreyPictures(scratch.path, 1, 3));
    Create(scratch.path);
    ASSERT_EQ(Shown(), "p1.png");
    EXPECT_TRUE(frame.SlideTimerRunning());
    Advance(kSlideMs - 1);
    EXPECT_EQ(Shown(), "p1.png");
    Advance(1);
    EXPECT_EQ(Shown(), "p2.png");
    EXPECT_EQ(GreyOf(frame.GetCurrentPicture()), 20);
    EXPECT_EQ(GreyOf(frame.GetPreviousPicture()), 10);

    const int beeps = win::MessageBeepCount();
    frame.ShowNext();
    EXPECT_EQ(Shown(), "p3.png");
    EXPECT_EQ(win::MessageBeepCount(), beeps);
    frame.ShowNext();
    EXPECT_EQ(Shown(), "p3.png") << "no wrap-around by hand";
    EXPECT_EQ(win::MessageBeepCount(), beeps + 1);
    // A picture shown by hand stays a whole slide duration.
    Advance(kSlideMs - 1);
    EXPECT_EQ(Shown(), "p3.png");
    Advance(1);
    EXPECT_EQ(Shown(), "p1.png") << "the timer wraps";

    frame.ShowPrevious();
    EXPECT_EQ(Shown(), "p1.png");
    EXPECT_EQ(win::MessageBeepCount(), beeps + 2) << "Previous on the first beeps";
}

TEST_F(SlideShow, aTransitionRunsEightyStepsWithTheSlideTimerStopped)
{
    ASSERT_TRUE(MakeGreyPictures(scratch.path, 1, 2));
    Create(scratch.path, SEQUENCE_FOLDER, TRANSITION_FADE);
    Advance(kSlideMs);
    EXPECT_EQ(Shown(), "p2.png");
    EXPECT_TRUE(frame.InTransition());
    EXPECT_EQ(frame.GetTransitionStep(), kTransitionFirstStep);
    EXPECT_FALSE(frame.SlideTimerRunning());
    for (int tick = 1; tick < kTransitionTicks; ++tick)
        Advance(kTransitionPeriodMs);
    EXPECT_TRUE(frame.InTransition());
    EXPECT_EQ(frame.GetTransitionStep(), kTransitionLastStep - 1);
    Advance(kTransitionPeriodMs);
    EXPECT_FALSE(frame.InTransition());
    EXPECT_EQ(frame.GetTransitionStep(), kTransitionLastStep);
    EXPECT_TRUE(frame.SlideTimerRunning());
    // The next picture comes one slide duration after the transition.
    Advance(kSlideMs - 1);
    EXPECT_EQ(Shown(), "p2.png");
    Advance(1);
    EXPECT_EQ(Shown(), "p1.png");
}

TEST_F(SlideShow, pausingDuringATransitionLetsItFinishWithTheSlideTimerStopped)
{
    ASSERT_TRUE(MakeGreyPictures(scratch.path, 1, 3));
    Create(scratch.path, SEQUENCE_FOLDER, TRANSITION_SLIDE);
    Advance(kSlideMs);
    ASSERT_TRUE(frame.InTransition());
    for (int tick = 0; tick < 10; ++tick)
        Advance(kTransitionPeriodMs);
    frame.SetPaused(/*pause=*/true, /*redraw=*/true);
    EXPECT_TRUE(frame.IsPaused());
    EXPECT_TRUE(frame.InTransition()) << "the transition goes on";
    for (int tick = 10; tick < kTransitionTicks; ++tick)
        Advance(kTransitionPeriodMs);
    EXPECT_FALSE(frame.InTransition());
    EXPECT_FALSE(frame.SlideTimerRunning());
    Advance(kSlideMs * 3);
    EXPECT_EQ(Shown(), "p2.png");

    frame.SetPaused(/*pause=*/false, /*redraw=*/true);
    EXPECT_TRUE(frame.SlideTimerRunning());
    Advance(kSlideMs);
    EXPECT_EQ(Shown(), "p3.png");
}

TEST_F(SlideShow, nextDuringATransitionEndsItAndShowsTheNewPictureAtOnce)
{
    ASSERT_TRUE(MakeGreyPictures(scratch.path, 1, 3));
    Create(scratch.path, SEQUENCE_FOLDER, TRANSITION_FADE);
    Advance(kSlideMs);
    ASSERT_TRUE(frame.InTransition());
    const int beeps = win::MessageBeepCount();
    frame.ShowNext();
    EXPECT_FALSE(frame.InTransition());
    EXPECT_EQ(Shown(), "p2.png") << "the transition's picture, not one more";
    EXPECT_TRUE(frame.SlideTimerRunning());
    EXPECT_EQ(win::MessageBeepCount(), beeps);
}

TEST_F(SlideShow, randomOrderWithOnePictureLoadsItAgainOnEveryExpiry)
{
    ASSERT_TRUE(MakeGreyPictures(scratch.path, 5, 5));
    Create(scratch.path, SEQUENCE_RANDOM, TRANSITION_FADE);
    ASSERT_EQ(Shown(), "p5.png");
    EXPECT_TRUE(frame.GetPreviousPicture().IsNull());
    Advance(kSlideMs);
    EXPECT_EQ(Shown(), "p5.png");
    EXPECT_EQ(GreyOf(frame.GetPreviousPicture()), 50) << "loaded again";
    EXPECT_TRUE(frame.InTransition()) << "with the transition";
}

TEST_F(SlideShow, anEmptyOrMissingFolderShowsNothingAndBeepsOnNavigation)
{
    for (const std::string& folder : {scratch.path, scratch.path + "/missing"})
    {
        SCOPED_TRACE(folder);
        Create(folder);
        EXPECT_EQ(frame.GetCurrentIndex(), -1);
        Advance(kSlideMs);
        EXPECT_EQ(frame.GetCurrentIndex(), -1);
        EXPECT_TRUE(frame.GetCurrentPicture().IsNull());
        const int beeps = win::MessageBeepCount();
        frame.ShowNext();
        frame.ShowPrevious();
        EXPECT_EQ(win::MessageBeepCount(), beeps + 2);
        frame.Destroy();
    }
}

TEST_F(SlideShow, anUnreadablePictureKeepsWhatIsShown)
{
    ASSERT_TRUE(MakeGreyPictures(scratch.path, 1, 1));
    WriteText(scratch.path + "/p2.png", "not really a PNG");
    ASSERT_TRUE(MakeGreyPictures(scratch.path, 3, 3));
    Create(scratch.path);
    ASSERT_EQ(Shown(), "p1.png");
    Advance(kSlideMs);
    EXPECT_EQ(Shown(), "p2.png") << "the index moves on";
    EXPECT_EQ(GreyOf(frame.GetCurrentPicture()), 10) << "the picture stays";
    EXPECT_FALSE(frame.LoadPicture(W(scratch.path + "/p2.png")));
    Advance(kSlideMs);
    EXPECT_EQ(GreyOf(frame.GetCurrentPicture()), 30);
}

TEST_F(SlideShow, aListFromAReplacedScanIsDropped)
{
    const std::string big = scratch.path + "/big", small = scratch.path + "/small";
    ASSERT_TRUE(MakeGreyPictures(big, 1, 11));
    ASSERT_TRUE(MakeGreyPictures(small, 21, 22));
    Create(big);
    // Let the worker finish and post its list without handling the post.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (frame.ScanRunning() && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    ASSERT_FALSE(frame.ScanRunning());
    EXPECT_TRUE(frame.SetFolderOptions(W(small), /*includeSubFolders=*/true, /*skipHidden=*/true));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(frame.UsingFullList());
    EXPECT_EQ(Names(frame.CurrentList()), (std::vector<std::string>{"p21.png", "p22.png"}));
    EXPECT_EQ(GreyOf(frame.GetCurrentPicture()), 210);

    // The same folder and flags start no scan; another flag does.
    EXPECT_FALSE(frame.SetFolderOptions(W(small), true, true));
    EXPECT_TRUE(frame.SetFolderOptions(W(small), true, false));
}

TEST_F(SlideShow, aDurationOfZeroBecomesOneSecond)
{
    ASSERT_TRUE(MakeGreyPictures(scratch.path, 1, 2));
    Create(scratch.path);
    frame.SetSlideOptions(0, 7, TRANSITION_NONE);
    EXPECT_EQ(frame.GetSlideSeconds(), 1);
    EXPECT_EQ(frame.GetSequence(), SEQUENCE_FOLDER) << "only 1 is random";
    Advance(999);
    EXPECT_EQ(Shown(), "p1.png");
    Advance(1);
    EXPECT_EQ(Shown(), "p2.png");
}

TEST_F(SlideShow, theButtonsPauseResumeAndMove)
{
    ASSERT_TRUE(MakeGreyPictures(scratch.path, 1, 3));
    Create(scratch.path);
    win::test::MouseMove(POINT{300, 180});
    win::test::PumpUntilIdle();
    ASSERT_TRUE(frame.ButtonsShown());
    auto click = [&](int button) {
        const RECT r = frame.GetButtonRect(button);
        win::test::Click(win::test::ScreenPoint(frame.GetSafeHwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2));
        win::test::PumpUntilIdle();
    };
    click(BUTTON_NEXT);
    EXPECT_EQ(Shown(), "p2.png");
    click(BUTTON_PAUSE);
    EXPECT_TRUE(frame.IsPaused());
    EXPECT_FALSE(frame.SlideTimerRunning());
    click(BUTTON_PREVIOUS);
    EXPECT_EQ(Shown(), "p1.png");
    click(BUTTON_PLAY);
    EXPECT_FALSE(frame.IsPaused());
    EXPECT_TRUE(frame.SlideTimerRunning());
}

TEST_F(SlideShow, aPictureWithAlphaShowsToo)
{
    ASSERT_TRUE(MakePng(scratch.path + "/a.png", 40, 30, "#406080"));
    Create(scratch.path);
    ASSERT_FALSE(frame.GetCurrentPicture().IsNull());
    win::test::PumpUntilIdle();
    const auto shown = win::test::LastLayeredUpdate(frame.GetSafeHwnd());
    ASSERT_EQ(shown.pixels.width, 200);
    EXPECT_EQ(shown.pixels.argb[75 * 200 + 100], 0xFF406080u);
}

} // namespace slide_show_test
