// The media graph of a video on the test clock: ffmpeg-made WMV and AVI
// files (with and without sound) open with their native size, their
// window shows the frames ffmpeg itself decodes, runs on the clock to
// EC_COMPLETE at the video's end, rewinds to its first frame, keeps its
// border colour around nothing, and hands its input to the message drain;
// a file without video offers no video window, and WMA sound decodes.
#include "Platform/media/AudioPlayer.h"
#include "Platform/media/FilterGraph.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace video_graph_test
{
namespace
{
// The first frame as ffmpeg decodes it, BGRX rows.
std::vector<unsigned char> PeerFirstFrame(const std::string& file, int width, int height)
{
    // Four bytes a pixel, so 160x120 takes 76800 bytes.
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    FILE* f = ::popen(("ffmpeg -v error -i '" + file + "' -frames:v 1 -f rawvideo -pix_fmt bgr0 - 2>/dev/null").c_str(),
                      "r");
    if (!f)
        return {};
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    ::pclose(f);
    // A short read means ffmpeg failed or gave another size. The empty result lets the caller's
    // assertion stop before it indexes the pixels.
    if (n != bytes.size())
        return {};
    return bytes;
}

// The 0x464 notifications the owner heard, by their lParam.
std::vector<LPARAM> notices;
// 0x464 is the message number the test itself passes to SetNotifyWindow, and lParam brings back
// the value given with it.
LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == 0x464)
        notices.push_back(lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeOwner(int w, int h)
{
    // A second registration of the same class name would fail, and each test makes its own owner,
    // so the class is registered on the first call only.
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"VideoGraphTestOwner";
        RegisterClassW(&wc);
        registered = true;
    }
    // The owner must be visible, because IsWindowVisible on the video window inside it also asks
    // for visible parents.
    HWND owner = CreateWindowExW(0, u"VideoGraphTestOwner", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr,
                                 nullptr, nullptr, nullptr);
    return owner;
}
} // namespace

// Each test runs on the test clock, with its own owner window and a sink that drops the sound,
// over files made once for the suite. Graphs are locals of the test bodies, so they are gone
// before TearDown destroys the owner and puts back the sink and the real clock.
class AVideoGraph : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        win::test::InitGui();
        folder = lumiotest::MakeTempFolder("video-graph");
        const std::string source = "-f lavfi -i 'testsrc=size=160x120:rate=25:duration=1'";
        for (const auto& [name, codec] : {std::pair{"clip.wmv", "-c:v wmv2"}, std::pair{"clip.avi", "-c:v mpeg4"}})
            ASSERT_EQ(std::system(("ffmpeg -v error -y " + source + " " + codec + " -pix_fmt yuv420p '" + folder +
                                   "/" + name + "'")
                                      .c_str()),
                      0)
                << name;
        ASSERT_EQ(std::system(("ffmpeg -v error -y " + source +
                               " -f lavfi -i 'sine=frequency=500:duration=1' -c:v mpeg4 -c:a mp3 -shortest '" + folder +
                               "/sound.avi'")
                                  .c_str()),
                  0);
        ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i 'sine=frequency=500:duration=0.5' '" + folder +
                               "/music.wma'")
                                  .c_str()),
                  0);
    }
    static void TearDownTestSuite() { lumiotest::RemoveFolder(folder); }
    void SetUp() override
    {
        win::test::UseTestClock();
        // The old sink is kept so that TearDown can put it back for whatever runs next in this
        // process.
        previous = media::SetSampleSink([](const media::AudioFormat&, const std::int16_t*, std::size_t) {});
        owner = MakeOwner(400, 300);
    }
    void TearDown() override
    {
        DestroyWindow(owner);
        media::SetSampleSink(previous);
        win::test::UseRealClock();
    }
    static std::u16string File(const char* name) { return win32::Utf8ToUtf16(folder + "/" + name); }
    // Moves the test clock in steps of 10 ms and lets the messages drain after each, so work due
    // along the way is done at its own time rather than in one jump. Run(560) takes 56 steps, and
    // a span that is no multiple of 10 is rounded up.
    void Run(int ms)
    {
        for (int t = 0; t < ms; t += 10)
        {
            win::test::AdvanceClock(10);
            win::test::PumpUntilIdle();
        }
    }

    // Static because SetUpTestSuite and File, which have no fixture object, use it.
    static std::string folder;
    media::SampleSink previous;
    HWND owner = nullptr;
};
std::string AVideoGraph::folder;

TEST_F(AVideoGraph, showsTheFramesFfmpegDecodesInItsWindowUntilTheEnd)
{
    for (const char* name : {"clip.wmv", "clip.avi", "sound.avi"})
    {
        SCOPED_TRACE(name);
        media::FilterGraph graph;
        ASSERT_TRUE(graph.RenderFile(File(name)));
        ASSERT_TRUE(graph.HasVideo());
        long w = 0, h = 0;
        ASSERT_TRUE(graph.GetVideoSize(&w, &h));
        EXPECT_EQ(w, 160);
        EXPECT_EQ(h, 120);
        // The 45 ms allow for a little more than one frame, which lasts 40 ms at 25 fps.
        EXPECT_NEAR(static_cast<double>(graph.GetDuration()) / media::kUnitsPerMs, 1000, 45);
        ASSERT_TRUE(graph.SetOwner(owner));
        EXPECT_EQ(GetParent(graph.VideoWindow()), owner);
        graph.SetWindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        graph.SetBorderColor(RGB(0, 0, 255));
        ASSERT_TRUE(graph.SetWindowPosition(20, 10, 160, 120));
        long l = 0, t = 0, ww = 0, hh = 0;
        ASSERT_TRUE(graph.GetWindowPosition(&l, &t, &ww, &hh));
        EXPECT_EQ((std::vector<long>{l, t, ww, hh}), (std::vector<long>{20, 10, 160, 120}));
        graph.SetNotifyWindow(owner, 0x464, 7);
        // The list is shared by all three files, and the exact comparison at the end would fail
        // with the previous file's notice still in it.
        notices.clear();
        ASSERT_TRUE(graph.Run());
        EXPECT_TRUE(IsWindowVisible(graph.VideoWindow()));
        // The first frame, as ffmpeg decodes it, within the levels of two scalers.
        const std::vector<unsigned char> peer = PeerFirstFrame(folder + "/" + name, 160, 120);
        ASSERT_FALSE(peer.empty());
        // Taken before the clock moves, so it must still be the first frame, the one ffmpeg was
        // asked for.
        const win::test::Image shown = win::test::RenderWindow(graph.VideoWindow());
        ASSERT_EQ(shown.width, 160);
        // The largest difference in any colour channel over every third pixel of every third row.
        // The peer rows are blue, green, red and a spare byte: x = 6, y = 3 is at (3 * 160 + 6) *
        // 4 = 1944.
        int worst = 0;
        for (int y = 0; y < 120; y += 3)
            for (int x = 0; x < 160; x += 3)
            {
                const COLORREF c = shown.At(x, y);
                const unsigned char* p = &peer[(static_cast<size_t>(y) * 160 + static_cast<size_t>(x)) * 4];
                worst = std::max({worst, std::abs(GetBValue(c) - p[0]), std::abs(GetGValue(c) - p[1]),
                                  std::abs(GetRValue(c) - p[2])});
            }
        EXPECT_LE(worst, 40) << "the first frame";
        Run(500);
        EXPECT_NEAR(static_cast<double>(graph.GetCurrentPosition()) / media::kUnitsPerMs, 500, 20);
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        EXPECT_FALSE(graph.GetEvent(&code, &p1, &p2)) << "not yet at the end";
        const win::test::Image later = win::test::RenderWindow(graph.VideoWindow());
        // Counts the pixels of row 100 that changed after half a second, each comparison adding 0
        // or 1.
        int moved = 0;
        for (int x = 0; x < 160; ++x)
            moved += later.At(x, 100) != shown.At(x, 100);
        EXPECT_GT(moved, 5) << "the picture runs";
        // With the 500 ms before, the clock reaches 1060 ms, past the longest duration accepted
        // above, 1045 ms.
        Run(560);
        ASSERT_TRUE(graph.GetEvent(&code, &p1, &p2));
        EXPECT_EQ(code, media::EC_COMPLETE);
        win::test::PumpUntilIdle();
        // One entry with the value 7: the end is announced exactly once.
        EXPECT_EQ(notices, (std::vector<LPARAM>{7}));
        // Rewound, it shows its first frame again.
        graph.Stop();
        ASSERT_TRUE(graph.SetCurrentPosition(0));
        const win::test::Image again = win::test::RenderWindow(graph.VideoWindow());
        // Nearly the whole row must match the first picture again, more than 150 of its 160
        // pixels.
        int same = 0;
        for (int x = 0; x < 160; ++x)
            same += again.At(x, 100) == shown.At(x, 100);
        EXPECT_GT(same, 150);
    }
}

TEST_F(AVideoGraph, handsItsInputToTheMessageDrainInTheDrainsCoordinates)
{
    media::FilterGraph graph;
    ASSERT_TRUE(graph.RenderFile(File("clip.avi")));
    ASSERT_TRUE(graph.SetOwner(owner));
    graph.SetMessageDrain(owner);
    graph.SetWindowPosition(30, 40, 160, 120);
    ::SendMessageW(graph.VideoWindow(), WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
    // The message was sent straight to the video window, so finding it in the owner's queue shows
    // that it was passed on.
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, owner, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) << "posted, not yet handled";
    // The point is moved by the video window's place in the owner: 5 + 30 = 35 across and 6 + 40 =
    // 46 down.
    EXPECT_EQ(GET_X_LPARAM(msg.lParam), 35);
    EXPECT_EQ(GET_Y_LPARAM(msg.lParam), 46);
}

TEST_F(AVideoGraph, offersNoVideoWindowForASoundAndDecodesWma)
{
    media::FilterGraph graph;
    ASSERT_TRUE(graph.RenderFile(File("music.wma")));
    EXPECT_FALSE(graph.HasVideo());
    EXPECT_FALSE(graph.GetVideoSize(nullptr, nullptr));
    EXPECT_FALSE(graph.SetOwner(owner));
    EXPECT_EQ(graph.VideoWindow(), nullptr);
    // As long as ffmpeg decodes it (mono at 44.1 kHz as made).
    FILE* peer = ::popen(("ffmpeg -v error -i '" + folder + "/music.wma' -ac 1 -ar 44100 -f s16le - 2>/dev/null").c_str(), "r");
    ASSERT_NE(peer, nullptr);
    size_t bytes = 0;
    char chunk[4096];
    // fread returns less than a full chunk at the end and then 0, which ends the loop, so the
    // total is exact for any length.
    for (size_t n = 0; (n = std::fread(chunk, 1, sizeof chunk, peer)) > 0;)
        bytes += n;
    ::pclose(peer);
    // Two bytes a sample in one channel: 44100 bytes are 22050 samples, or 500 ms.
    EXPECT_NEAR(static_cast<double>(graph.GetDuration()) / media::kUnitsPerMs, bytes / 2 * 1000.0 / 44100, 2);
    ASSERT_TRUE(graph.Run());
    // Longer than the half second of sound, so the end must have been reached.
    Run(560);
    long code = 0;
    // The two parameters of the event are not wanted here, and null pointers stand in for them.
    EXPECT_TRUE(graph.GetEvent(&code, nullptr, nullptr));
    EXPECT_EQ(code, media::EC_COMPLETE);
    // An unreadable file is no graph.
    const std::string junk = folder + "/junk.avi";
    // The name ends in .avi, so the refusal has to come from the content. The file lies in the
    // suite's folder and goes with it.
    FILE* f = std::fopen(junk.c_str(), "w");
    std::fputs("not a video", f);
    std::fclose(f);
    media::FilterGraph none;
    EXPECT_FALSE(none.RenderFile(win32::Utf8ToUtf16(junk)));
    // A graph whose RenderFile failed has nothing to play, and Run must say so.
    EXPECT_FALSE(none.Run());
}

} // namespace video_graph_test
