// The recorder on the test source and the test clock: WAV files made by
// ffmpeg's generator (16-bit mono, 8-bit stereo) hand over their data bytes,
// exactly as `ffmpeg -f s16le` / `-f u8` gives them, at the byte rate of the
// format asked for, one arrived call per whole chunk; once the file's bytes
// are all taken nothing more comes; the test source is the one input listed.
#include "Platform/media/AudioRecorder.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace audio_recorder_test
{
namespace
{
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }

std::vector<std::uint8_t> CommandBytes(const std::string& command)
{
    std::vector<std::uint8_t> bytes;
    FILE* f = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!f)
        return bytes;
    std::uint8_t chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    ::pclose(f);
    return bytes;
}

class ARecorder : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { win::test::InitGui(); }
    void SetUp() override
    {
        folder = lumiotest::MakeTempFolder("media");
        win::test::UseTestClock();
    }
    void TearDown() override
    {
        media::SetCaptureSourceFile(u"");
        win::test::UseRealClock();
        lumiotest::RemoveFolder(folder);
    }
    std::string folder;
};
} // namespace

TEST_F(ARecorder, takesTheTestSourcesBytesAtTheRateOfItsFormatChunkByChunk)
{
    struct Case
    {
        const char* name;
        const char* codec; // ffmpeg's output codec and raw format
        const char* raw;
        media::PcmFormat format;
    };
    const Case cases[] = {
        {"voice.wav", "pcm_s16le -ac 1 -ar 8000", "s16le", {8000, 16, 1}},
        {"stereo.wav", "pcm_u8 -ac 2 -ar 11025", "u8", {11025, 8, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string wav = folder + "/" + c.name;
        ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=0.4 -acodec " +
                               std::string(c.codec) + " '" + wav + "'")
                                  .c_str()),
                  0);
        const std::vector<std::uint8_t> expected =
            CommandBytes("ffmpeg -v error -i '" + wav + "' -f " + std::string(c.raw) + " -");
        ASSERT_EQ(expected.size(), std::size_t(c.format.BytesPerSecond() * 2 / 5));
        media::SetCaptureSourceFile(W(wav));
        const std::vector<media::CaptureDevice> devices = media::ListCaptureDevices();
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_TRUE(devices[0].id.empty());
        EXPECT_TRUE(media::AudioRecorder::IsFormatSupported(u"", c.format));
        EXPECT_FALSE(media::AudioRecorder::IsFormatSupported(u"", {8000, 24, 1}));
        EXPECT_FALSE(media::AudioRecorder::IsFormatSupported(u"", {44100, 16, 2})) << "the file's own format alone";

        const std::size_t chunk = std::size_t(c.format.BytesPerSecond() / 8);
        int arrived = 0;
        media::AudioRecorder recorder({.format = c.format, .chunkBytes = chunk, .arrived = [&] { ++arrived; }});
        ASSERT_TRUE(recorder.Start());
        EXPECT_TRUE(recorder.IsRecording());
        win::test::PumpUntilIdle();
        EXPECT_EQ(recorder.Available(), 0u) << "nothing before the clock moves";
        // A fifth of a second: that many bytes, one call per whole chunk.
        win::test::AdvanceClock(200);
        win::test::PumpUntilIdle();
        const std::size_t fifth = std::size_t(c.format.BytesPerSecond() / 5);
        EXPECT_EQ(recorder.Available(), fifth);
        EXPECT_EQ(arrived, int(fifth / chunk));
        std::vector<std::uint8_t> got;
        EXPECT_EQ(recorder.Take(got, chunk), chunk);
        EXPECT_EQ(recorder.Available(), fifth - chunk);
        // Past the file's end: its bytes and no more.
        win::test::AdvanceClock(1000);
        win::test::PumpUntilIdle();
        EXPECT_EQ(recorder.Take(got, 1u << 20), expected.size() - chunk);
        EXPECT_TRUE(got == expected) << "the file's data bytes as they stand";
        EXPECT_EQ(arrived, int(expected.size() / chunk));
        recorder.Stop();
        EXPECT_FALSE(recorder.IsRecording());
        win::test::AdvanceClock(200);
        win::test::PumpUntilIdle();
        EXPECT_EQ(recorder.Available(), 0u);
    }
}
} // namespace audio_recorder_test
