// Sound files made by ffmpeg's own generator (-f lavfi) in the formats a
// camera or a recorder leaves beside a picture, decoded by the player to the
// very samples `ffmpeg -f s16le` gives for them, and played through the
// silent sink on the test clock: the samples reaching the sink, the
// position, the end, a stop and a play over a play.
#include "Platform/media/AudioPlayer.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace audio_player_test
{
namespace
{
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }

// What a command writes, as 16-bit samples.
std::vector<std::int16_t> ReadSamples(const std::string& command)
{
    std::vector<std::int16_t> samples;
    FILE* f = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!f)
        return samples;
    std::int16_t chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, sizeof(std::int16_t), std::size(chunk), f)) > 0)
        samples.insert(samples.end(), chunk, chunk + n);
    ::pclose(f);
    return samples;
}

// ffmpeg's own decode of a file to interleaved 16-bit samples at its rate and channels.
std::vector<std::int16_t> PeerSamples(const std::string& file)
{
    return ReadSamples("ffmpeg -v error -i '" + file + "' -f s16le -acodec pcm_s16le -");
}

class ASound : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { win::test::InitGui(); }
    void SetUp() override { folder = lumiotest::MakeTempFolder("media"); }
    void TearDown() override { lumiotest::RemoveFolder(folder); }
    // A sound made by ffmpeg's generator; false when ffmpeg failed.
    bool Make(const std::string& name, const std::string& arguments)
    {
        return std::system(("ffmpeg -v error -y " + arguments + " '" + Path(name) + "'").c_str()) == 0;
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    std::string folder;
};
} // namespace

TEST_F(ASound, decodesToTheSamplesFfmpegGivesInEachFormat)
{
    struct Case
    {
        const char* name;
        const char* arguments; // ffmpeg's, the output's name after them
        int rate, channels;
    };
    const Case cases[] = {
        {"voice.wav", "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1.3 -acodec pcm_s16le", 8000, 1},
        {"stereo.wav",
         "-f lavfi -i sine=frequency=330:sample_rate=44100:duration=0.7 -f lavfi -i "
         "sine=frequency=550:sample_rate=44100:duration=0.7 -filter_complex amerge=inputs=2 -acodec pcm_s16le",
         44100, 2},
        {"bytes.wav", "-f lavfi -i sine=frequency=300:sample_rate=11025:duration=0.5 -acodec pcm_u8", 11025, 1},
        {"recorder.mp3", "-f lavfi -i sine=frequency=660:sample_rate=22050:duration=1.1 -acodec libmp3lame -b:a 64k",
         22050, 1},
        {"note.flac", "-f lavfi -i sine=frequency=500:sample_rate=16000:duration=0.9 -acodec flac", 16000, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Make(c.name, c.arguments));
        const std::vector<std::int16_t> expected = PeerSamples(Path(c.name));
        ASSERT_GT(expected.size(), 1000u);
        media::DecodedAudio sound;
        std::string error;
        ASSERT_TRUE(media::DecodeAudioFile(W(Path(c.name)), sound, &error)) << error;
        EXPECT_EQ(sound.format.sampleRate, c.rate);
        EXPECT_EQ(sound.format.channels, c.channels);
        EXPECT_EQ(sound.samples.size(), expected.size());
        EXPECT_TRUE(sound.samples == expected);
    }
}

TEST_F(ASound, thatIsNoSoundDoesNotDecodeAndSaysWhy)
{
    ASSERT_EQ(std::system(("/usr/bin/convert -size 40x30 xc:red '" + Path("picture.jpg") + "'").c_str()), 0);
    std::FILE* empty = std::fopen(Path("empty.wav").c_str(), "wb");
    ASSERT_NE(empty, nullptr);
    std::fclose(empty);
    std::FILE* text = std::fopen(Path("text.wav").c_str(), "wb");
    ASSERT_NE(text, nullptr);
    std::fputs("RIFF but not really a sound at all\n", text);
    std::fclose(text);
    for (const char* name : {"picture.jpg", "empty.wav", "text.wav", "missing.wav"})
    {
        SCOPED_TRACE(name);
        media::DecodedAudio sound;
        sound.samples.assign(10, 1);
        std::string error;
        EXPECT_FALSE(media::DecodeAudioFile(W(Path(name)), sound, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(sound.samples.empty());
        media::AudioPlayer player;
        EXPECT_FALSE(player.Play(W(Path(name))));
        EXPECT_FALSE(player.IsPlaying());
    }
}

namespace
{
// The player on the test clock, its samples caught as the device would get them.
class ThePlayer : public ASound
{
protected:
    void SetUp() override
    {
        ASound::SetUp();
        win::test::UseTestClock();
        previous = media::SetSampleSink([this](const media::AudioFormat& format, const std::int16_t* samples,
                                               std::size_t count) {
            formats.push_back(format);
            heard.insert(heard.end(), samples, samples + count);
            ++runs;
        });
    }
    void TearDown() override
    {
        media::SetSampleSink(previous);
        win::test::UseRealClock();
        ASound::TearDown();
    }
    // Moves the clock and lets the timers that came due run.
    void Advance(DWORD ms)
    {
        win::test::AdvanceClock(ms);
        win::test::PumpUntilIdle();
    }
    media::SampleSink previous;
    std::vector<media::AudioFormat> formats;
    std::vector<std::int16_t> heard;
    int runs = 0;
};
} // namespace

// A second of 8 kHz mono: 160 samples every 20 ms, the position following,
// the whole file by the end, which is told once.
TEST_F(ThePlayer, handsTheSinkTheSamplesAsTheClockMovesAndEndsWithTheSound)
{
    ASSERT_TRUE(Make("voice.wav", "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1 -acodec pcm_s16le"));
    const std::vector<std::int16_t> expected = PeerSamples(Path("voice.wav"));
    ASSERT_EQ(expected.size(), 8000u);
    std::vector<int> ends;
    media::AudioPlayer player({.finished = [&](int reason) { ends.push_back(reason); }});
    ASSERT_TRUE(player.Play(W(Path("voice.wav"))));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_TRUE(player.IsSilent());
    EXPECT_EQ(player.GetPath(), W(Path("voice.wav")));
    EXPECT_EQ(player.GetLength(), 1000u);
    EXPECT_EQ(player.GetPosition(), 0u);
    struct Step
    {
        DWORD advance;  // ms
        size_t heard;   // samples by then
        DWORD position; // ms
    };
    const Step steps[] = {{19, 0, 0}, {1, 160, 20}, {20, 320, 40}, {460, 4000, 500}, {499, 7992, 999}};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.position);
        Advance(s.advance);
        EXPECT_EQ(heard.size(), s.heard);
        EXPECT_EQ(player.GetPosition(), s.position);
        EXPECT_TRUE(player.IsPlaying());
        EXPECT_TRUE(ends.empty());
    }
    // The next tick comes 20 ms after the last: the rest, and the end.
    Advance(20);
    EXPECT_FALSE(player.IsPlaying());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], media::AudioPlayer::kEnded);
    EXPECT_TRUE(heard == expected);
    for (const media::AudioFormat& f : formats)
    {
        EXPECT_EQ(f.sampleRate, 8000);
        EXPECT_EQ(f.channels, 1);
    }
    EXPECT_EQ(player.GetPath(), u"");
    // Nothing more comes.
    const int before = runs;
    Advance(1000);
    EXPECT_EQ(runs, before);
    EXPECT_EQ(ends.size(), 1u);
}

// Stop ends it at once and nothing more reaches the sink; a play over a play
// stops the first and starts the second from its beginning; a play that
// fails leaves nothing playing; the player going while it plays stops it
// without telling its owner.
TEST_F(ThePlayer, stopsAtOnceAndStartsTheNextSoundFromItsBeginning)
{
    ASSERT_TRUE(Make("a.wav", "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1 -acodec pcm_s16le"));
    ASSERT_TRUE(Make("b.wav", "-f lavfi -i sine=frequency=880:sample_rate=16000:duration=0.5 -ac 2 -acodec pcm_s16le"));
    const std::vector<std::int16_t> a = PeerSamples(Path("a.wav")), b = PeerSamples(Path("b.wav"));
    std::vector<int> ends;
    media::AudioPlayer player({.finished = [&](int reason) { ends.push_back(reason); }});
    ASSERT_TRUE(player.Play(W(Path("a.wav"))));
    Advance(100);
    ASSERT_EQ(heard.size(), 800u);
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(ends, std::vector<int>{media::AudioPlayer::kStopped});
    Advance(500);
    EXPECT_EQ(heard.size(), 800u);
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), a.begin()));

    // a again, then b over it: a stops (told), b plays whole.
    heard.clear();
    ends.clear();
    ASSERT_TRUE(player.Play(W(Path("a.wav"))));
    Advance(40);
    ASSERT_EQ(heard.size(), 320u);
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), a.begin()));
    ASSERT_TRUE(player.Play(W(Path("b.wav"))));
    EXPECT_EQ(ends, std::vector<int>{media::AudioPlayer::kStopped});
    EXPECT_EQ(player.GetFormat().sampleRate, 16000);
    EXPECT_EQ(player.GetFormat().channels, 2);
    EXPECT_EQ(player.GetLength(), 500u);
    heard.clear();
    for (int i = 0; i < 26 && player.IsPlaying(); ++i)
        Advance(20);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(ends, (std::vector<int>{media::AudioPlayer::kStopped, media::AudioPlayer::kEnded}));
    EXPECT_TRUE(heard == b);

    // A file that is no sound: false, and what played stops.
    ASSERT_TRUE(player.Play(W(Path("a.wav"))));
    EXPECT_FALSE(player.Play(W(Path("none.wav"))));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(ends.back(), media::AudioPlayer::kStopped);

    // Gone while playing: its owner hears nothing and the sink no more.
    bool told = false;
    {
        media::AudioPlayer going({.finished = [&](int) { told = true; }});
        ASSERT_TRUE(going.Play(W(Path("a.wav"))));
        Advance(20);
    }
    const size_t count = heard.size();
    Advance(200);
    EXPECT_FALSE(told);
    EXPECT_EQ(heard.size(), count);
}
} // namespace audio_player_test

namespace audio_player_test
{
// A start into the sound: the samples from there on (a stereo file's
// frames whole), the position counted from the start; a start past the end
// plays nothing and ends.
TEST_F(ThePlayer, startsAtThePlaceAskedForIntoTheSound)
{
    ASSERT_TRUE(Make("stereo.wav", "-f lavfi -i sine=frequency=330:sample_rate=8000:duration=1 -ac 2 -acodec pcm_s16le"));
    const std::vector<std::int16_t> expected = PeerSamples(Path("stereo.wav"));
    ASSERT_EQ(expected.size(), 16000u);
    std::vector<int> ends;
    media::AudioPlayer player({.finished = [&](int reason) { ends.push_back(reason); }});
    ASSERT_TRUE(player.Play(W(Path("stereo.wav")), /*startMs=*/250));
    EXPECT_EQ(player.GetLength(), 750u);
    Advance(1000);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), expected.begin() + 2 * 2000, expected.end()));
    EXPECT_EQ(heard.size(), expected.size() - 2 * 2000);
    heard.clear();
    ASSERT_TRUE(player.Play(W(Path("stereo.wav")), /*startMs=*/5000));
    Advance(20);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(ends, (std::vector<int>{media::AudioPlayer::kEnded, media::AudioPlayer::kEnded}));
}
} // namespace audio_player_test
