// The media graph of one sound on the test clock: its length from an
// ffmpeg-made WAV, EC_COMPLETE once the sound has played out (not before),
// a stop rewound to 0, pause and run going on where it stood, and the
// volume in hundredths of a decibel scaling the samples.
#include "Platform/media/AudioPlayer.h"
#include "Platform/media/FilterGraph.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace filter_graph_test
{
namespace
{
// The reference the graph's output is held against: ffmpeg decodes the file to raw 16-bit samples
// on a pipe. An empty vector comes back when the pipe cannot be opened.
std::vector<std::int16_t> PeerSamples(const std::string& file)
{
    std::vector<std::int16_t> samples;
    FILE* f = ::popen(("ffmpeg -v error -i '" + file + "' -f s16le -acodec pcm_s16le - 2>/dev/null").c_str(), "r");
    if (!f)
        return samples;
    std::int16_t chunk[4096];
    size_t n = 0;
    // With the sample size as its unit, fread returns a count of samples, not bytes, so chunk + n
    // is the true end of what was read.
    while ((n = std::fread(chunk, sizeof(std::int16_t), std::size(chunk), f)) > 0)
        samples.insert(samples.end(), chunk, chunk + n);
    ::pclose(f);
    return samples;
}
} // namespace

class AGraph : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { win::test::InitGui(); }
    void SetUp() override
    {
        folder = lumiotest::MakeTempFolder("graph");
        wav = folder + "/group.wav";
        // Half a second of 1 kHz at 8 kHz mono, at a quarter of full scale.
        ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i 'sine=frequency=1000:sample_rate=8000:duration=0.5' "
                               "-af volume=0.25 -ac 1 '" + wav + "'")
                                  .c_str()),
                  0);
        win::test::UseTestClock();
        // The sink is shared by the whole process and this one captures the fixture, so the one
        // before it is kept and put back in TearDown, before the fixture goes.
        previous = media::SetSampleSink(
            [this](const media::AudioFormat&, const std::int16_t* samples, std::size_t count) {
                heard.insert(heard.end(), samples, samples + count);
            });
    }
    void TearDown() override
    {
        media::SetSampleSink(previous);
        win::test::UseRealClock();
        lumiotest::RemoveFolder(folder);
    }
    // Steps of 20 ms with the messages pumped after each, so due timers run along the way and not
    // all after one jump. The time is rounded up to whole steps: 480 makes 24 of them, and 30
    // would move the clock by 40.
    void Advance(DWORD ms)
    {
        for (DWORD step = 0; step < ms; step += 20)
        {
            win::test::AdvanceClock(20);
            win::test::PumpUntilIdle();
        }
    }
    // Reads the queue until it is empty, dropping other events, so a completion is reported by one
    // call and a second call sees only what arrived since.
    bool Complete(media::FilterGraph& graph)
    {
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        bool complete = false;
        while (graph.GetEvent(&code, &p1, &p2))
            complete |= code == media::EC_COMPLETE;
        return complete;
    }

    std::string folder, wav;
    media::SampleSink previous;
    std::vector<std::int16_t> heard;
};

TEST_F(AGraph, completesAtTheSoundsLengthAndNotBefore)
{
    media::FilterGraph graph;
    ASSERT_TRUE(graph.RenderFile(win32::Utf8ToUtf16(wav)));
    EXPECT_EQ(graph.GetDuration(), 500 * media::kUnitsPerMs);
    ASSERT_TRUE(graph.Run());
    Advance(480);
    EXPECT_FALSE(Complete(graph));
    EXPECT_EQ(graph.GetCurrentPosition(), 480 * media::kUnitsPerMs);
    // 520 ms in all, past the sound's 500, yet the position must stay at the duration.
    Advance(40);
    EXPECT_TRUE(Complete(graph));
    EXPECT_EQ(graph.GetCurrentPosition(), graph.GetDuration());
    EXPECT_EQ(heard, PeerSamples(wav));
    EXPECT_FALSE(Complete(graph)) << "once";
}

TEST_F(AGraph, stopsRewoundToTheStartAndPausesWhereItStood)
{
    media::FilterGraph graph;
    ASSERT_TRUE(graph.RenderFile(win32::Utf8ToUtf16(wav)));
    graph.Run();
    Advance(200);
    graph.Pause();
    EXPECT_EQ(graph.GetState(), media::FilterGraph::State::Paused);
    EXPECT_EQ(graph.GetCurrentPosition(), 200 * media::kUnitsPerMs);
    Advance(100);
    EXPECT_EQ(graph.GetCurrentPosition(), 200 * media::kUnitsPerMs) << "paused: the clock moves, the sound does not";
    graph.Run();
    // The 100 ms spent paused do not count: 200 before the pause and 100 after it make 300.
    Advance(100);
    EXPECT_EQ(graph.GetCurrentPosition(), 300 * media::kUnitsPerMs);
    // As a slide stops its group's sound: stop, back to 0, pause.
    graph.Stop();
    ASSERT_TRUE(graph.SetCurrentPosition(0));
    graph.Pause();
    EXPECT_EQ(graph.GetCurrentPosition(), 0);
    EXPECT_EQ(graph.GetState(), media::FilterGraph::State::Paused);
}

TEST_F(AGraph, scalesTheSamplesByTheVolumesDecibels)
{
    struct Case
    {
        long volume;
        double gain;
    };
    const std::vector<std::int16_t> peer = PeerSamples(wav);
    // A gain is 10^(volume / 2000): -601 is -6.01 dB, or about 0.5006. -10000 is -100 dB, or
    // 0.00001, which the 1e-4 tolerance takes as 0.
    for (const Case c : {Case{-601, 0.5006}, Case{0, 1.0}, Case{-10000, 0.0}})
    {
        SCOPED_TRACE(c.volume);
        // The fixture's sink keeps adding to one vector, so each volume needs it emptied first.
        heard.clear();
        media::FilterGraph graph;
        ASSERT_TRUE(graph.RenderFile(win32::Utf8ToUtf16(wav)));
        ASSERT_TRUE(graph.SetVolume(c.volume));
        EXPECT_NEAR(media::FilterGraph::GainOfVolume(c.volume), c.gain, 1e-4);
        graph.Run();
        Advance(520);
        // Stops here on a length mismatch, since the loop below indexes both vectors by the same
        // i.
        ASSERT_EQ(heard.size(), peer.size());
        for (size_t i = 0; i < peer.size(); ++i)
            ASSERT_NEAR(heard[i], peer[i] * c.gain, 1.0) << i;
    }
    // The volume's range is checked even with no file rendered: 1 and -10001 lie just outside the
    // accepted ends, 0 and -10000.
    media::FilterGraph graph;
    EXPECT_FALSE(graph.SetVolume(1)) << "above full";
    EXPECT_FALSE(graph.SetVolume(-10001));
    EXPECT_FALSE(graph.RenderFile(u"/nonexistent.wav"));
}
} // namespace filter_graph_test
