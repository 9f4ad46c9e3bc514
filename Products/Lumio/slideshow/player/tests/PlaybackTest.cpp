// The Direct3D presenter's playback on the test clock: display and
// transition timers as a table of shows, the end of the show, manual
// advance, random order, the music folder with each end starting the next
// file, audio annotations, audio groups by the rule of each order, muting,
// and the input table. Time moves in 10-ms steps with the messages handled
// after each step, as the window thread would see them.
#include "PlayerTestSupport.h"

#include "Platform/media/FilterGraph.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Input.h"
#include "Platform/present/PresentHarness.h"
#include "Platform/windows/TestHarness.h"

#include <filesystem>
#include <functional>
#include <set>

namespace playback_test {

using namespace player_test;

namespace
{
const char* const kPictures[] = {"f1-exif.jpg", "f2-exif.jpg", "f3-exif.jpg", "f4-exif.jpg",
                                 "f5-exif.jpg", "f6-exif.jpg", "f7-exif.jpg", "f8-exif.jpg"};

// The window that the shows get as their parent. Its class is registered once for the process,
// because a second registration under the same name fails, while the window itself is made anew
// for each test and is not shown.
HWND MakeFrame()
{
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"PlaybackTestFrame";
        RegisterClassW(&wc);
        registered = true;
    }
    return CreateWindowExW(0, u"PlaybackTestFrame", u"Frame", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                           nullptr);
}

// A sound made by ffmpeg: `seconds` of a tone, in the container of the extension.
void MakeSound(const std::string& path, double seconds)
{
    const std::string command = "ffmpeg -v error -y -f lavfi -i 'sine=frequency=660:sample_rate=22050:duration=" +
                                std::to_string(seconds) + "' -ac 1 '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}
} // namespace

class APlayback : public ::testing::Test
{
public: // the cases' lambdas drive the fixture
    // Made once for the suite, since each sound costs a run of ffmpeg. The lengths matter to the
    // tests: the 0.6-s pieces end within a 1-s wait, the 0.4-s one ends during a slide, and the
    // 4-s one outlasts the moves made while it plays.
    static void SetUpTestSuite()
    {
        win::test::InitGui();
        LoadProgram();
        sounds = lumiotest::MakeTempFolder("playback-sounds");
        std::filesystem::create_directories(sounds + "/music");
        MakeSound(sounds + "/music/a.wav", 0.6);
        MakeSound(sounds + "/music/b.mp3", 0.6);
        MakeSound(sounds + "/music/c.wma", 0.6);
        MakeSound(sounds + "/long.wav", 4.0);
        MakeSound(sounds + "/short.wav", 0.4);
        MakeTestVideos(sounds);
        FILE* junk = std::fopen((sounds + "/junk.avi").c_str(), "w");
        std::fputs("not a video", junk);
        std::fclose(junk);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(sounds); }

    // The test clock is in place before a window or show exists, so the timers of a show made
    // afterwards run on it.
    void SetUp() override
    {
        win::test::UseTestClock();
        frame = MakeFrame();
        frameObject = std::make_unique<CWnd>();
        frameObject->Attach(frame);
    }
    // The show goes first, while its parent window and the test clock still exist. Detaching takes
    // the handle away from the CWnd, so the window is destroyed here and not a second time by the
    // object.
    void TearDown() override
    {
        show.reset();
        frameObject->Detach();
        DestroyWindow(frame);
        win::test::UseRealClock();
    }

    // A show of `count` camera JPEGs in a 200 x 150 window; `setUp` runs
    // before the window is made.
    void MakeShow(int count, unsigned delay = 3000, unsigned transition = 750,
                  const std::function<void(CD3DSlideShow&)>& setUp = {})
    {
        show = std::make_unique<CD3DSlideShow>();
        for (int i = 0; i < count; ++i)
        {
            // The slides take the eight pictures in turn, starting again after the eighth. They
            // are handed to the show and not deleted by the test.
            auto* slide = new CD3DSlideShowItem(W(kGoexif + kPictures[i % 8]), 1);
            slide->SetTransition(1); // the list's second entry: fade
            ASSERT_TRUE(show->AddItem(slide));
        }
        show->SetDelay(delay);
        show->SetTransitionTime(transition);
        // Called with the slides, the delay and the transition time already set, so it may refer
        // to slides by index and override either time.
        if (setUp)
            setUp(*show);
        ASSERT_TRUE(show->CreatePreview(frameObject.get(), RECT{0, 0, 200, 150}, 320, /*child=*/0));
        // The handle is kept apart from the show, so that Closed can still ask about it once the
        // show has closed its window.
        window = show->m_hWnd;
    }
    // Shows the window: the first showing starts the show and plays it.
    void ShowIt()
    {
        show->ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
    }
    // Moves the clock in 10-ms steps, handling the messages after each.
    void Run(int ms)
    {
        for (int t = 0; t < ms; t += 10)
        {
            win::test::AdvanceClock(10);
            win::test::PumpUntilIdle();
            if (!IsWindow(window))
                return;
        }
    }
    // The milliseconds until the show enters its next transition (-1: none within `most`).
    int UntilTransition(int most)
    {
        for (int t = 0; t <= most; t += 10)
        {
            if (show->InTransition())
                return t;
            Run(10);
        }
        return -1;
    }
    bool Closed() const { return !IsWindow(window); }

    static std::string sounds;
    HWND frame = nullptr;
    HWND window = nullptr;
    std::unique_ptr<CWnd> frameObject;
    std::unique_ptr<CD3DSlideShow> show;
};
std::string APlayback::sounds;

TEST_F(APlayback, timesTheDisplayAndTransitionPhasesAsATable)
{
    struct Case
    {
        const char* what;
        unsigned delay;
        std::function<void(APlayback&)> play; // from a started, playing show
    };
    const Case cases[] = {
        {"a 6-s slide paused at 3 s changes 3 s after playing again", 6000,
         [](APlayback& t) {
             t.Run(3000);
             EXPECT_TRUE(t.show->Pause(1));
             EXPECT_EQ(t.show->PlayState(), kStatePaused);
             EXPECT_FALSE(t.show->DisplayTimerArmed());
             EXPECT_FALSE(t.show->RenderTimerArmed()) << "no frames while paused";
             t.Run(5000);
             EXPECT_FALSE(t.show->InTransition());
             EXPECT_TRUE(t.show->Play(1));
             const int after = t.UntilTransition(4000);
             // Of the 6 s, 3 s had passed before the pause; the 5 s spent paused do not count, so
             // 3 s remain, give or take one step.
             EXPECT_GE(after, 2990);
             EXPECT_LE(after, 3010);
         }},
        {"a pause near the end leaves at least 500 ms", 6000,
         [](APlayback& t) {
             t.Run(5900);
             t.show->Pause(1);
             t.show->Play(1);
             const int after = t.UntilTransition(1000);
             // Only 100 ms of the 6 s were left at the pause; the remaining time is raised to 500.
             EXPECT_GE(after, 490);
             EXPECT_LE(after, 510);
         }},
        {"a 300-ms slide shows 500 ms", 300,
         [](APlayback& t) {
             const int after = t.UntilTransition(1000);
             EXPECT_GE(after, 490);
             EXPECT_LE(after, 510);
         }},
        {"the transition ends after its time and the next slide shows its own time", 2000,
         [](APlayback& t) {
             // The current slide stays 0 during the transition and becomes 1 when it ends.
             EXPECT_EQ(t.UntilTransition(3000), 2000);
             EXPECT_EQ(t.show->CurrentSlide(), 0);
             // The transition takes the default 750 ms of MakeShow, so it still runs at 740 and is
             // over at 760.
             t.Run(740);
             EXPECT_TRUE(t.show->InTransition());
             t.Run(20);
             EXPECT_FALSE(t.show->InTransition());
             EXPECT_EQ(t.show->CurrentSlide(), 1);
             EXPECT_EQ(t.show->NextSlide(), 2);
             EXPECT_TRUE(t.show->DisplayTimerArmed());
             const int after = t.UntilTransition(3000);
             // The second slide began at 750 ms and the clock stands at 760, so about 1990 of its
             // 2000 ms are left.
             EXPECT_GE(after, 1980);
             EXPECT_LE(after, 2000);
         }},
    };
    // Each case gets its own show and releases it before the next one, so no timer of one case
    // reaches into another.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeShow(3, c.delay);
        ShowIt();
        ASSERT_EQ(show->PlayState(), kStatePlaying);
        ASSERT_TRUE(show->IsPlaying());
        c.play(*this);
        show.reset();
    }
}

TEST_F(APlayback, loopsWithRepeatThroughANormalTransition)
{
    // Repeat is not set here, so this also holds the default: after slide 2 the show goes on to
    // slide 0.
    MakeShow(3, 1000, 500);
    ShowIt();
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_GE(UntilTransition(2000), 0);
        EXPECT_FALSE(show->EndFade());
        // The 500-ms transition ends within this run, and 20 ms of the next slide's second have
        // then passed.
        Run(520);
        shown.push_back(show->CurrentSlide());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_FALSE(Closed());
}

TEST_F(APlayback, endsWithTheClosingFadeWithoutRepeat)
{
    struct Case
    {
        const char* what;
        bool next; // Next on the last slide, or let it run out
    };
    for (const Case& c : {Case{"Next on the last slide", true}, Case{"the last slide running out", false}})
    {
        SCOPED_TRACE(c.what);
        MakeShow(3, 1000, 600, [](CD3DSlideShow& s) { s.SetRepeat(0); });
        ShowIt();
        if (c.next)
        {
            ASSERT_TRUE(show->Next());
            // A run of 700 ms covers the 600-ms transition and leaves the slide standing for 100
            // ms, well short of its 1-s delay, so the next move comes from the test.
            Run(700);
            ASSERT_TRUE(show->Next());
            Run(700);
            ASSERT_EQ(show->CurrentSlide(), 2);
            ASSERT_TRUE(show->Next());
            EXPECT_TRUE(show->EndFade());
        }
        else
        {
            ASSERT_GE(UntilTransition(1100), 0);
            Run(700);
            // Some 100 ms of this slide have already passed in the run before, so its transition
            // comes after about 900 ms, inside the limit of 1100.
            ASSERT_GE(UntilTransition(1100), 0);
            Run(700);
            ASSERT_EQ(show->CurrentSlide(), 2);
            ASSERT_GE(UntilTransition(1100), 0);
            EXPECT_TRUE(show->EndFade());
        }
        EXPECT_TRUE(show->InTransition());
        EXPECT_FALSE(show->TransitionTimerArmed()) << "the fade ends with window timer 104";
        ASSERT_TRUE(dynamic_cast<CFadeTransition*>(show->TransitionAnimation()));
        // The fade takes the transition time of 600 ms: the window is still there at 580 and gone
        // at 620.
        Run(580);
        EXPECT_FALSE(Closed()) << "the fade runs its transition time";
        Run(40);
        EXPECT_TRUE(Closed());
        show.reset();
    }
}

TEST_F(APlayback, goesBackFromTheFirstSlideToItselfOrWithRepeatToTheLast)
{
    for (int repeat : {0, 1})
    {
        SCOPED_TRACE(repeat);
        // The 5-s delay keeps the display timer out of the test, so the move seen is the one
        // Previous made.
        MakeShow(4, 5000, 500, [&](CD3DSlideShow& s) { s.SetRepeat(repeat); });
        ShowIt();
        ASSERT_TRUE(show->Previous());
        EXPECT_TRUE(show->InTransition());
        // Without repeat the first slide is followed by itself, still through a full transition;
        // with repeat the last of the four, index 3, comes in.
        EXPECT_EQ(show->NextSlide(), repeat ? 3 : 0);
        Run(520);
        EXPECT_EQ(show->CurrentSlide(), repeat ? 3 : 0);
        EXPECT_FALSE(show->EndFade());
        EXPECT_FALSE(Closed());
        show.reset();
    }
}

TEST_F(APlayback, neverMovesAloneInManualAdvanceAndWrapsAtTheEnd)
{
    MakeShow(3, 1000, 500, [](CD3DSlideShow& s) { s.SetManualAdvance(1); });
    ShowIt();
    // IsPlaying is false in manual advance although the play state is kStatePlaying: the two
    // answer different questions, and callers cannot use one for the other.
    EXPECT_FALSE(show->IsPlaying());
    EXPECT_EQ(show->PlayState(), kStatePlaying);
    // Five times the 1-s delay passes without a change.
    Run(5000);
    EXPECT_EQ(show->CurrentSlide(), 0);
    EXPECT_FALSE(show->InTransition());
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(show->Next());
        Run(520);
        shown.push_back(show->CurrentSlide());
        Run(3000);
        EXPECT_EQ(show->CurrentSlide(), shown.back()) << "stays until asked";
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(APlayback, reshufflesARandomOrderAtEveryStart)
{
    MakeShow(8, 3000, 500, [](CD3DSlideShow& s) { s.SetDirection(kPlayRandom); });
    std::set<std::vector<unsigned>> orders;
    for (int i = 0; i < 5; ++i)
    {
        win::test::AdvanceClock(37); // the generator is seeded from the counter
        ASSERT_TRUE(show->Start());
        // A copy, since the next Start shuffles the show's own list. The list holds slide indices
        // by position, so its first entry is the slide the show begins with.
        std::vector<unsigned> order = show->PlayOrder();
        EXPECT_EQ(show->CurrentSlide(), static_cast<int>(order[0]));
        std::vector<unsigned> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        // Sorted, the order must be 0 to 7 again: a shuffle may neither lose a slide nor show one
        // twice.
        EXPECT_EQ(sorted, (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7}));
        orders.insert(order);
    }
    // Eight slides have 40320 orders, so a repeat among five is unlikely; one is still allowed.
    EXPECT_GE(orders.size(), 4u);
    // Random off sorts it back; on shuffles the present order.
    show->SetRandom(0);
    EXPECT_EQ(show->PlayOrder(), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(show->GetDirection(), kPlayForward);
    show->SetRandom(1);
    EXPECT_EQ(show->GetDirection(), kPlayRandom);
}

TEST_F(APlayback, playsTheMusicFolderInTurnAndAppendsASecondFolder)
{
    const std::u16string folder = W(sounds + "/music");
    // The delay of 60 s outlasts the test, so a change of slide could only come from the music.
    MakeShow(3, 60000, 500, [&](CD3DSlideShow& s) { s.SetMusicFolder(folder); });
    // The folder's music files in the order the folder lists them.
    std::vector<std::u16string> listed;
    WIN32_FIND_DATAW found{};
    // The expected order is read from the folder itself, because it depends on the file system.
    // The first entry comes with the opening call, hence the do loop; directories, including the
    // two dot entries, are left out.
    HANDLE find = FindFirstFileW((folder + u"/*").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            listed.push_back(found.cFileName);
    while (FindNextFileW(find, &found));
    FindClose(find);
    ASSERT_EQ(show->MusicFiles(), listed);
    EXPECT_EQ(show->MusicPath(), folder + u"/" + listed[0]);
    ShowIt();
    ASSERT_NE(show->GraphB(), nullptr);
    EXPECT_EQ(show->GraphB()->GetState(), media::FilterGraph::State::Running);
    EXPECT_EQ(show->GraphB()->GetVolume(), VolumeToDecibels(50));
    std::vector<int> playing{show->MusicFileIndex()};
    for (int i = 0; i < 3; ++i)
    {
        // The next file shows itself as a different graph object. Each sound lasts 0.6 s, so
        // waiting at most 1 s is enough, and the loop stops at the step in which the graph
        // changes.
        const media::FilterGraph* before = show->GraphB();
        for (int t = 0; t < 1000 && show->GraphB() == before; t += 10)
            Run(10);
        playing.push_back(show->MusicFileIndex());
        ASSERT_NE(show->GraphB(), nullptr);
        EXPECT_EQ(show->GraphB()->GetState(), media::FilterGraph::State::Running) << "each end starts the next";
    }
    // The fourth entry is 0 again: after the last of the three files the music starts over.
    EXPECT_EQ(playing, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(show->CurrentSlide(), 0) << "the music does not move the slides";
    show->SetMusicFolder(folder);
    // Setting a folder adds to the list instead of replacing it, so the same folder given twice
    // makes six entries.
    EXPECT_EQ(show->MusicFiles().size(), 2 * listed.size());
}

TEST_F(APlayback, pausesTheMusicForAnAnnotationThatEndsWithItsCompletion)
{
    // The second slide is a copy with a ".wav" beside it.
    const std::string folder = lumiotest::MakeTempFolder("playback-annotation");
    // The picture is copied so that a sound of the same name can be put beside it without touching
    // the shared test pictures.
    std::filesystem::copy_file(kGoexif + kPictures[1], folder + "/spoken.jpg");
    std::filesystem::copy_file(sounds + "/short.wav", folder + "/spoken.wav");
    show = std::make_unique<CD3DSlideShow>();
    for (const std::string& path : {kGoexif + kPictures[0], folder + "/spoken.jpg", kGoexif + kPictures[2]})
    {
        auto* slide = new CD3DSlideShowItem(W(path), 1);
        slide->SetTransition(1);
        show->AddItem(slide);
    }
    show->SetDelay(20000);
    show->SetTransitionTime(500);
    show->SetPlayAudioAnnotations(1);
    show->SetMusic(kMusicFolder, W(sounds + "/long.wav"));
    ASSERT_TRUE(show->CreatePreview(frameObject.get(), RECT{0, 0, 200, 150}, 320, /*child=*/0));
    window = show->m_hWnd;
    ShowIt();
    ASSERT_NE(show->GraphB(), nullptr);
    EXPECT_EQ(show->GraphB()->GetState(), media::FilterGraph::State::Running);
    ASSERT_TRUE(show->Next());
    // This run ends 20 ms after the 500-ms transition, so the annotation has only just begun.
    Run(520);
    ASSERT_EQ(show->CurrentSlide(), 1);
    ASSERT_NE(show->GraphA(), nullptr) << "the annotation plays in graph A";
    EXPECT_EQ(show->GraphA()->GetState(), media::FilterGraph::State::Running);
    EXPECT_EQ(show->GraphB()->GetState(), media::FilterGraph::State::Paused) << "the music waits for it";
    Run(300);
    EXPECT_FALSE(show->InTransition());
    // By now the slide has stood for 20 + 300 + 200 = 520 ms. The annotation ended at about 400,
    // so the transition it started has run for some 120 of its 500 ms and is still visible.
    Run(200); // the 0.4-s annotation has ended
    EXPECT_EQ(show->GraphA(), nullptr);
    EXPECT_EQ(show->GraphB()->GetState(), media::FilterGraph::State::Running);
    EXPECT_TRUE(show->InTransition()) << "its end moves the show on, long before the 20-s delay";
    // The show is released before the folder that its slides and annotation came from.
    show.reset();
    std::filesystem::remove_all(folder);
}

TEST_F(APlayback, stopsGroupAudioByTheRuleOfEachOrder)
{
    // Slides 0 and 1 share one clip, headed by 0; slide 2 is alone.
    struct Case
    {
        const char* what;
        int direction;
        std::vector<char> moves;   // 'n' Next, 'p' Previous, each run to its end
        std::vector<int> stopped;  // after each move: the clip stopped and rewound (-1: not in the group yet)
    };
    // The clip must run on while a move stays inside the group and stop when it leaves. Forward, 0
    // to 1 keeps it and 1 to 2 stops it; Previous from 0 wraps to slide 2 and stops it too.
    // Reverse starts at slide 2, so the first move only enters the group at 1. In random order a
    // move stops the clip even if the next slide belongs to the group.
    const Case cases[] = {
        {"forward: leaving the tail by Next", kPlayForward, {'n', 'n'}, {0, 1}},
        {"forward: leaving the head by Previous", kPlayForward, {'n', 'p', 'p'}, {0, 0, 1}},
        {"reverse: leaving the head by Next", kPlayReverse, {'n', 'n', 'n'}, {-1, 0, 1}},
        {"reverse: leaving the tail by Previous", kPlayReverse, {'n', 'p'}, {-1, 1}},
        {"random: every move", kPlayRandom, {'n'}, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeShow(3, 30000, 500, [&](CD3DSlideShow& s) {
            s.SetDirection(c.direction);
            const unsigned short group[] = {0, 1};
            s.LinkAudioGroup(2, group);
            // The clip is given to slide 0, the head of the group, and its graph is later read
            // from that slide whichever of the two is showing.
            s.SlideForTests(0)->SetGroupAudio(W(sounds + "/long.wav"), /*temporary=*/0);
        });
        ShowIt();
        if (c.direction == kPlayRandom)
        {
            // Begin on a slide of the group.
            const auto& order = show->PlayOrder();
            // GoTo is given the position in the play order, not the slide's index, so slide 0 is
            // first looked up in the shuffled list.
            const int at = static_cast<int>(std::find(order.begin(), order.end(), 0u) - order.begin());
            if (at != 0)
            {
                show->GoTo(at);
                Run(520);
            }
        }
        for (size_t i = 0; i < c.moves.size(); ++i)
        {
            const int before = show->CurrentSlide();
            // The show still stands on slide 2, outside the group, so there is no clip to examine;
            // the move is made and the rest of the round skipped.
            if (c.stopped[i] < 0)
            {
                ASSERT_EQ(before, 2);
                show->Next();
                Run(520);
                continue;
            }
            const media::FilterGraph* clip = nullptr;
            if (auto* slide = dynamic_cast<CD3DSlideShowItem*>(show->SlideForTests(0)))
                clip = slide->GroupAudioGraph();
            ASSERT_NE(clip, nullptr) << "move " << i;
            ASSERT_EQ(clip->GetState(), media::FilterGraph::State::Running) << "move " << i << " from " << before;
            Run(100); // the clip plays on
            // The clip must have left its start, or the rewind checked below would prove nothing.
            ASSERT_GT(clip->GetCurrentPosition(), 0);
            if (c.moves[i] == 'n')
                show->Next();
            else
                show->Previous();
            // Read directly after the call, before the clock moves: the clip stops as the move
            // begins and not at the end of the transition.
            const bool stopped = clip->GetState() != media::FilterGraph::State::Running;
            EXPECT_EQ(stopped, c.stopped[i] == 1) << "move " << i << " from slide " << before;
            if (stopped)
            {
                EXPECT_EQ(clip->GetCurrentPosition(), 0) << "rewound";
            }
            Run(520);
            // Slide 2 is outside the group, so there is no clip left to follow.
            if (show->CurrentSlide() == 2)
                break;
        }
        show.reset();
    }
}

TEST_F(APlayback, mutesBothGraphsAndGivesTheMusicVolumeBack)
{
    MakeShow(3, 20000, 500, [&](CD3DSlideShow& s) { s.SetMusic(kMusicFolder, W(sounds + "/long.wav")); });
    ShowIt();
    ASSERT_NE(show->GraphB(), nullptr);
    EXPECT_EQ(show->GraphB()->GetVolume(), -601);
    show->SetMute(1);
    EXPECT_EQ(show->GraphB()->GetVolume(), media::kVolumeSilent);
    show->SetMute(0);
    EXPECT_EQ(show->GraphB()->GetVolume(), -601);
    EXPECT_EQ(show->AnnotationVolume(), show->MusicVolume());
    // The volume counts hundredths of a decibel: 10 to the power of -601 / 2000 is about 0.5006,
    // half the amplitude, which is the setting of 50.
    EXPECT_NEAR(media::FilterGraph::GainOfVolume(show->GraphB()->GetVolume()), 0.5, 0.001);
}

TEST_F(APlayback, answersTheInputTable)
{
    // One message and what it must lead to. For a case that closes the show, only the closing is
    // checked; its next slide and state are not compared.
    struct Case
    {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        int next;     // the slide coming in afterwards (-1: no change begun)
        int state;    // the play state afterwards
        bool closes;
        bool exitOnInput;
    };
    const LPARAM at = MAKELPARAM(20, 20), elsewhere = MAKELPARAM(40, 30);
    // The wheel's distance is the signed upper half of wParam: -120, one notch towards the user,
    // is stored as 0xFF88 and means the next slide, +120 the previous one.
    const WPARAM wheelTowards = MAKEWPARAM(0, static_cast<WORD>(-120)), wheelAway = MAKEWPARAM(0, 120);
    // Each case starts on slide 0 of four, so 1 is the next slide and 3 the previous one, reached
    // by wrapping round.
    const Case cases[] = {
        {"space", WM_CHAR, u' ', 0, 1, kStatePlaying, false, false},
        {"backspace", WM_CHAR, u'\b', 0, 3, kStatePlaying, false, false},
        {"escape", WM_CHAR, VK_ESCAPE, 0, -1, kStatePlaying, true, false},
        {"p", WM_CHAR, u'p', 0, -1, kStatePaused, false, false},
        {"P", WM_CHAR, u'P', 0, -1, kStatePaused, false, false},
        {"pause key", WM_KEYDOWN, VK_PAUSE, 0, -1, kStatePaused, false, false},
        {"right", WM_KEYDOWN, VK_RIGHT, 0, 1, kStatePlaying, false, false},
        {"page down", WM_KEYDOWN, VK_NEXT, 0, 1, kStatePlaying, false, false},
        {"left", WM_KEYDOWN, VK_LEFT, 0, 3, kStatePlaying, false, false},
        {"page up", WM_KEYDOWN, VK_PRIOR, 0, 3, kStatePlaying, false, false},
        {"wheel towards", WM_MOUSEWHEEL, wheelTowards, at, 1, kStatePlaying, false, false},
        {"wheel away", WM_MOUSEWHEEL, wheelAway, at, 3, kStatePlaying, false, false},
        {"left button up", WM_LBUTTONUP, 0, at, 1, kStatePlaying, false, false},
        {"right button up", WM_RBUTTONUP, 0, at, 3, kStatePlaying, false, false},
        {"middle button down", WM_MBUTTONDOWN, 0, at, -1, kStatePaused, false, false},
        {"other character", WM_CHAR, u'x', 0, -1, kStatePlaying, false, false},
        // Exit on input: characters, buttons and the wheel close; the arrows keep their meaning.
        {"exit: character", WM_CHAR, u'x', 0, -1, kStatePlaying, true, true},
        {"exit: left button", WM_LBUTTONDOWN, 0, at, -1, kStatePlaying, true, true},
        {"exit: wheel", WM_MOUSEWHEEL, wheelTowards, at, -1, kStatePlaying, true, true},
        {"exit: right arrow", WM_KEYDOWN, VK_RIGHT, 0, 1, kStatePlaying, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeShow(4, 20000, 500, [&](CD3DSlideShow& s) { s.SetExitOnInput(c.exitOnInput); });
        ShowIt();
        ::SendMessageW(window, c.message, c.wParam, c.lParam);
        // Handles whatever messages the input has posted before the outcome is read; the clock
        // does not move, so no timer can add a change of its own.
        win::test::PumpUntilIdle();
        EXPECT_EQ(Closed(), c.closes);
        if (!c.closes)
        {
            // The transition must have begun already, or not at all where -1 is expected.
            EXPECT_EQ(show->InTransition(), c.next >= 0);
            if (c.next >= 0)
            {
                EXPECT_EQ(show->NextSlide(), c.next);
            }
            EXPECT_EQ(show->PlayState(), c.state);
        }
        show.reset();
    }
    // Exit on input: the first mouse position is kept, a move away closes.
    MakeShow(4, 20000, 500, [](CD3DSlideShow& s) { s.SetExitOnInput(1); });
    ShowIt();
    ::SendMessageW(window, WM_MOUSEMOVE, 0, at);
    ::SendMessageW(window, WM_MOUSEMOVE, 0, at);
    // The first message only sets the position to compare with and the second repeats it, so
    // neither counts as a movement.
    EXPECT_FALSE(Closed());
    ::SendMessageW(window, WM_MOUSEMOVE, 0, elsewhere);
    EXPECT_TRUE(Closed());
}

TEST_F(APlayback, placesAVideoSlideByItsSizeAndMovesOnAtItsEnd)
{
    for (const VideoPlacement& c : kVideoPlacements)
    {
        SCOPED_TRACE(c.file);
        show = std::make_unique<CD3DSlideShow>();
        auto* video = new CD3DSlideShowItem(W(sounds + "/" + c.file), 1);
        // With the picture flag off the file plays in graph A instead of being decoded as a still.
        video->SetIsPicture(0);
        video->SetTransition(1);
        video->SetBackgroundColor(RGB(0, 0, 128));
        show->AddItem(video);
        for (int i = 0; i < 2; ++i)
        {
            auto* slide = new CD3DSlideShowItem(W(kGoexif + kPictures[i]), 1);
            slide->SetTransition(1);
            show->AddItem(slide);
        }
        show->SetDelay(20000);
        show->SetTransitionTime(500);
        show->SetStretchVideo(c.stretch);
        ASSERT_TRUE(show->CreatePreview(frameObject.get(), RECT{0, 0, 200, 150}, 320, /*child=*/0));
        window = show->m_hWnd;
        ShowIt();
        const media::FilterGraph* graph = show->GraphA();
        ASSERT_NE(graph, nullptr);
        ASSERT_TRUE(graph->HasVideo());
        EXPECT_EQ(graph->GetState(), media::FilterGraph::State::Running);
        EXPECT_EQ(GetParent(graph->VideoWindow()), window);
        EXPECT_EQ(graph->BorderColor(), RGB(0, 0, 128));
        // Mouse and keyboard messages of the video's window are passed on to the show's window, so
        // the input table holds over the video too.
        EXPECT_EQ(graph->MessageDrain(), window);
        long l = 0, t = 0, w = 0, h = 0;
        ASSERT_TRUE(graph->GetWindowPosition(&l, &t, &w, &h));
        // The graph gives left, top, width and height while the table holds edges, so the size is
        // added to the corner before comparing.
        EXPECT_EQ((std::vector<long>{l, t, l + w, t + h}),
                  (std::vector<long>{c.placed.left, c.placed.top, c.placed.right, c.placed.bottom}));
        EXPECT_FALSE(show->DisplayTimerArmed()) << "the video's end moves the show on";
        // The videos last about a second: still playing at 900 ms, over at 1100. The 20-s delay
        // has no part in it, and the graph is released as the transition begins.
        Run(900);
        EXPECT_FALSE(show->InTransition());
        Run(200);
        EXPECT_TRUE(show->InTransition()) << "at the video's end";
        EXPECT_EQ(show->GraphA(), nullptr);
        show.reset();
    }
}

TEST_F(APlayback, placesAVideoAgainWhenTheWindowIsResized)
{
    show = std::make_unique<CD3DSlideShow>();
    auto* video = new CD3DSlideShowItem(W(sounds + "/small.wmv"), 1);
    video->SetIsPicture(0);
    show->AddItem(video);
    show->AddItem(new CD3DSlideShowItem(W(kGoexif + kPictures[0]), 1));
    ASSERT_TRUE(show->CreatePreview(frameObject.get(), RECT{0, 0, 200, 150}, 320, /*child=*/0));
    window = show->m_hWnd;
    ShowIt();
    ASSERT_NE(show->GraphA(), nullptr);
    ::SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    // The client area is read back instead of assumed. At a full 300 x 200 the 120 x 90 video
    // would stand at (300 - 120) / 2 = 90 and (200 - 90) / 2 = 55.
    RECT client{};
    ::GetClientRect(window, &client);
    win::test::PumpUntilIdle();
    long l = 0, t = 0, w = 0, h = 0;
    ASSERT_TRUE(show->GraphA()->GetWindowPosition(&l, &t, &w, &h));
    EXPECT_EQ(l, (client.right - 120) / 2);
    EXPECT_EQ(t, (client.bottom - 90) / 2);
    EXPECT_EQ(w, 120);
}

TEST_F(APlayback, leavesTheBackgroundForAnUnreadableVideo)
{
    show = std::make_unique<CD3DSlideShow>();
    auto* video = new CD3DSlideShowItem(W(sounds + "/junk.avi"), 1);
    video->SetIsPicture(0);
    video->SetBackgroundColor(RGB(0, 128, 0));
    show->AddItem(video);
    show->AddItem(new CD3DSlideShowItem(W(kGoexif + kPictures[0]), 1));
    show->SetDelay(1000);
    ASSERT_TRUE(show->CreatePreview(frameObject.get(), RECT{0, 0, 200, 150}, 320, /*child=*/0));
    window = show->m_hWnd;
    ShowIt();
    // Five times the 1-s delay: a video that cannot be opened has no end to move the show on, and
    // the display timer does not do it in its place.
    Run(5000);
    EXPECT_EQ(show->CurrentSlide(), 0) << "until the user moves on";
    EXPECT_FALSE(show->InTransition());
    const present::test::Frame f = present::test::LastPresented(show->Device());
    ASSERT_EQ(f.width, 200);
    // The frame's pixels are 0xAARRGGBB, so RGB(0, 128, 0) reads 0xFF008000. Steps of 7 give 22
    // rows of 29 points over the window.
    for (int y = 0; y < 150; y += 7)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ(f.At(x, y), 0xFF008000u) << x << "," << y;
    ASSERT_TRUE(show->Next());
    Run(800);
    EXPECT_EQ(show->CurrentSlide(), 1);
}

TEST_F(APlayback, navigatesWhileItsTimersRunOnTheQueuesThread)
{
    // Real threads: each transition is begun by the display timer's callback
    // on the queue's thread while the frames draw there too; navigation on
    // the window thread waits for them (run under ThreadSanitizer too).
    win::test::UseRealClock();
    // The show is made after the change to the real clock, so its timers run in real time from the
    // start.
    MakeShow(4, 500, 500);
    ShowIt();
    for (int round = 0; round < 6; ++round)
    {
        // Waits for the display timer to begin the transition, so that the navigation below meets
        // one in progress. The 20-s limit is far above the 500-ms delay and leaves room for slow
        // runs under a checking tool.
        ASSERT_TRUE(win::test::PumpUntil([&] { return show->InTransition(); }, 20000)) << round;
        // Six rounds modulo 3 make each of the three actions happen twice.
        switch (round % 3)
        {
        case 0: EXPECT_TRUE(show->Next()); break;
        case 1: EXPECT_TRUE(show->Previous()); break;
        default:
            EXPECT_TRUE(show->Pause(1));
            // Must hold as soon as Pause returns, while the queue's thread is still there.
            EXPECT_FALSE(show->RenderTimerArmed());
            EXPECT_TRUE(show->Play(1));
            break;
        }
        ASSERT_TRUE(win::test::PumpUntil([&] { return !show->InTransition(); }, 20000)) << round;
    }
    // Closed explicitly while the timers are live, so that the clean-up can be checked before the
    // fixture releases the show.
    show->Close();
    EXPECT_TRUE(show->CleanedUp());
    EXPECT_TRUE(Closed());
}

} // namespace playback_test
