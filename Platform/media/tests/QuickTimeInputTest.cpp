// QuickTime movies made by ffmpeg's mov muxer: their probes, their AVI
// (read back by ffprobe: DIVX-tagged MPEG-4 video with every frame, PCM of
// the movie's sample size), the progress calls in their order, a cancel
// during the sound, and the conversion of a ".MOV" through its temporary
// "QTT" AVI, gone after success and after a cancel.
#include "Platform/media/QuickTimeInput.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "MediaTestSupport.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace quicktimetest
{
namespace fs = std::filesystem;
std::string folder;

using mediatest::Shell;
using mediatest::W;
std::string In(const std::string& name) { return folder + "/" + name; }
std::string Probe(const std::string& file, const std::string& select, const std::string& entries)
{
    return Shell("ffprobe -v error " + select + " -show_entries " + entries + " -of default=nw=1:nk=1 '" + file +
                 "' 2>/dev/null");
}
// Frames decoded, counted by ffprobe.
std::string Frames(const std::string& file)
{
    return Probe(file, "-count_frames -select_streams v:0", "stream=nb_read_frames");
}

// What the progress calls told.
struct Seen
{
    std::vector<int64_t> soundPositions, framePositions;
    int64_t soundTotal = 0, frameTotal = 0;
    bool frameAfterSound = true, bottomUp = true;
    int stopAt = 0, calls = 0;
};
int Record(void* context, int64_t position, int64_t total, const BITMAPINFOHEADER* frame, const void* pixels,
           uint32_t bytes)
{
    auto* seen = static_cast<Seen*>(context);
    ++seen->calls;
    if (frame)
    {
        seen->framePositions.push_back(position);
        seen->frameTotal = total;
        seen->bottomUp = seen->bottomUp && frame->biHeight > 0 && frame->biBitCount == 24 && pixels &&
                         bytes == frame->biSizeImage;
    }
    else
    {
        seen->soundPositions.push_back(position);
        seen->soundTotal = total;
        seen->frameAfterSound = seen->frameAfterSound && seen->framePositions.empty();
    }
    return seen->stopAt && seen->calls >= seen->stopAt ? 0 : 1;
}

std::vector<std::string> TemporaryAvis()
{
    std::vector<std::string> found;
    const fs::path temp = fs::path(folder) / "tmp";
    if (fs::exists(temp))
        for (const auto& entry : fs::recursive_directory_iterator(temp))
            if (entry.path().filename().string().rfind("QTT", 0) == 0)
                found.push_back(entry.path().string());
    return found;
}

class QuickTimeInput : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = lumiotest::MakeTempFolder("quicktime");
        fs::create_directories(In("tmp"));
        ::setenv("TMPDIR", In("tmp").c_str(), 1); // where the conversion keeps its temporary AVI
        // 2 s at 25 frames a second (a counter over moving colours) with a
        // 16-bit tone; the same with 8-bit sound; the same without sound.
        const std::string picture = "-f lavfi -i 'testsrc=size=320x240:rate=25:duration=2'";
        const std::string tone = "-f lavfi -i 'sine=frequency=440:duration=2:sample_rate=22050'";
        for (const std::string& command :
             {"ffmpeg -v error -y " + picture + " " + tone + " -c:v mpeg4 -c:a pcm_s16le -f mov '" + In("clip.MOV") + "'",
              "ffmpeg -v error -y " + picture + " " + tone + " -c:v mpeg4 -c:a pcm_u8 -f mov '" + In("eight.mov") + "'",
              "ffmpeg -v error -y " + picture + " -c:v mpeg4 -f mov '" + In("silent.qt") + "'"})
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() { lumiotest::RemoveFolder(folder); }
};

TEST_F(QuickTimeInput, probesAMoviesStreamsAndLength)
{
    EXPECT_EQ(GetQuickTimeStreams(W(In("clip.MOV")).c_str()), kMediaVideo | kMediaAudio);
    EXPECT_EQ(GetQuickTimeStreams(W(In("silent.qt")).c_str()), kMediaVideo);
    EXPECT_EQ(GetQuickTimeStreams(W(In("missing.mov")).c_str()), -1);
    EXPECT_NEAR(GetQuickTimeDuration(W(In("clip.MOV")).c_str()), 2000, 45);
    EXPECT_EQ(GetQuickTimeDuration(W(In("missing.mov")).c_str()), 0u);
    // The conversion's own probes take a movie through them.
    EXPECT_EQ(GetMediaStreams(W(In("silent.qt")).c_str()), kMediaVideo);
    EXPECT_EQ(GetMediaDuration(W(In("clip.MOV")).c_str()), GetQuickTimeDuration(W(In("clip.MOV")).c_str()));
}

TEST_F(QuickTimeInput, writesEveryFrameAsDivxAndTheSoundAsPcmOfItsSampleSize)
{
    const std::string frames = Frames(In("clip.MOV"));
    ASSERT_EQ(frames, "50");
    struct Case
    {
        const char* movie;
        const char* sound;
    } const cases[] = {{"clip.MOV", "pcm_s16le"}, {"eight.mov", "pcm_u8"}, {"silent.qt", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.movie);
        const std::string avi = In(std::string(c.movie) + ".avi");
        Seen seen;
        ASSERT_EQ(ConvertQuickTimeToAVI(W(In(c.movie)).c_str(), W(avi).c_str(), &seen, &Record), 0);
        EXPECT_EQ(Probe(avi, "", "format=format_name"), "avi");
        EXPECT_EQ(Probe(avi, "-select_streams v:0", "stream=codec_name,codec_tag_string,width,height"),
                  "mpeg4\nDIVX\n320\n240");
        EXPECT_EQ(Frames(avi), frames);
        EXPECT_EQ(Probe(avi, "-select_streams a:0", "stream=codec_name"), c.sound);
        if (*c.sound)
            EXPECT_EQ(Probe(avi, "-select_streams a:0", "stream=sample_rate,channels"), "22050\n1");
        // The sound first, by sample numbers from 1; then each frame by its
        // index with a bottom-up picture.
        EXPECT_TRUE(seen.frameAfterSound);
        EXPECT_TRUE(seen.bottomUp);
        ASSERT_EQ(seen.framePositions.size(), 50u);
        EXPECT_EQ(seen.framePositions.front(), 0);
        EXPECT_EQ(seen.framePositions.back(), 49);
        EXPECT_EQ(seen.frameTotal, 50);
        if (*c.sound)
        {
            ASSERT_FALSE(seen.soundPositions.empty());
            EXPECT_EQ(seen.soundPositions.front(), 1);
            EXPECT_NEAR(double(seen.soundTotal), 44100, 1100);
            EXPECT_TRUE(std::is_sorted(seen.soundPositions.begin(), seen.soundPositions.end()));
        }
    }
    // The AVI's first and last pictures are the movie's: the counter of
    // testsrc reads the same in both (compared at a coarse size, as the
    // compression changes pixels a little).
    auto frame = [](const std::string& file, const std::string& which) {
        return Shell("ffmpeg -v error -i '" + file + "' -vf '" + which +
                     ",scale=16:12,format=gray' -frames:v 1 -f rawvideo - | od -An -tu1 -v");
    };
    for (const std::string& which : {std::string("select=eq(n\\,0)"), std::string("select=eq(n\\,49)")})
    {
        std::vector<int> a, b;
        std::istringstream one(frame(In("clip.MOV"), which)), two(frame(In("clip.MOV.avi"), which));
        for (int v; one >> v;)
            a.push_back(v);
        for (int v; two >> v;)
            b.push_back(v);
        ASSERT_EQ(a.size(), 192u) << which;
        ASSERT_EQ(b.size(), a.size()) << which;
        int far = 0;
        for (size_t i = 0; i < a.size(); ++i)
            far += std::abs(a[i] - b[i]) > 24;
        EXPECT_LE(far, 4) << which;
    }
}

TEST_F(QuickTimeInput, aCancelDuringTheSoundStopsBeforeAnyFrame)
{
    Seen seen;
    seen.stopAt = 1;
    EXPECT_EQ(ConvertQuickTimeToAVI(W(In("clip.MOV")).c_str(), W(In("stopped.avi")).c_str(), &seen, &Record), -1);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.soundPositions.size(), 1u);
    EXPECT_TRUE(seen.framePositions.empty());
    EXPECT_EQ(ConvertQuickTimeToAVI(W(In("missing.mov")).c_str(), W(In("missing.avi")).c_str(), nullptr, nullptr), -1);
}

TEST_F(QuickTimeInput, aMovConvertsThroughATemporaryAviThatGoesAfterwards)
{
    const std::u16string source = W(In("clip.MOV")), target = W(In("clip.wmv"));
    TranscodeRequest request{.source = source.c_str(), .start = 0, .end = 1800, .target = target.c_str(),
                             .format = kTargetWmv};
    Seen seen;
    ASSERT_EQ(TranscodeMedia(&request, &seen, &Record), 0);
    EXPECT_TRUE(TemporaryAvis().empty()) << TemporaryAvis().front();
    EXPECT_EQ(Probe(In("clip.wmv"), "-select_streams v:0", "stream=codec_name"), "wmv2");
    EXPECT_EQ(Probe(In("clip.wmv"), "-select_streams a:0", "stream=codec_name"), "wmav2");
    EXPECT_NEAR(std::stod(Probe(In("clip.wmv"), "", "format=duration")), 1.8, 0.1);
    EXPECT_FALSE(seen.soundPositions.empty()); // the pre-conversion told its progress too
    // Cancelled in the pre-conversion's sound: nothing is left, neither
    // the temporary AVI nor the target.
    const std::u16string stoppedTarget = W(In("stopped.wmv"));
    request.target = stoppedTarget.c_str();
    Seen stopping;
    stopping.stopAt = 1;
    EXPECT_EQ(TranscodeMedia(&request, &stopping, &Record), -1);
    EXPECT_TRUE(TemporaryAvis().empty()) << TemporaryAvis().front();
    EXPECT_FALSE(fs::exists(In("stopped.wmv")));
}
// A copy of the movie with the sample entry's code after the first "stsd"
// box holding `code` (the video's: the first track) or after the second
// (the sound's) replaced, so that FFmpeg knows no decoder for that track.
void WriteUndecodable(const std::string& from, const std::string& to, const std::string& code, int stsd)
{
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    for (int i = 0; i < stsd; ++i)
        at = bytes.find("stsd", at + 1);
    at = bytes.find(code, at);
    ASSERT_NE(at, std::string::npos) << code;
    bytes.replace(at, 4, "zzzz");
    std::ofstream(to, std::ios::binary) << bytes;
}

TEST_F(QuickTimeInput, aMovieWithATrackNothingDecodesIsNotConverted)
{
    // Motion-JPEG video ("jpeg") and 16-bit sound ("sowt"); one copy with
    // each track's code made unknown.
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i 'testsrc=size=160x120:rate=25:duration=1' -f lavfi -i "
                           "'sine=frequency=440:duration=1:sample_rate=22050' -c:v mjpeg -c:a pcm_s16le -f mov '" +
                           In("jpeg.mov") + "'")
                              .c_str()),
              0);
    WriteUndecodable(In("jpeg.mov"), In("novideo.mov"), "jpeg", 1);
    WriteUndecodable(In("jpeg.mov"), In("nosound.mov"), "sowt", 2);
    ASSERT_EQ(GetQuickTimeStreams(W(In("novideo.mov")).c_str()), kMediaVideo | kMediaAudio);
    ASSERT_EQ(ConvertQuickTimeToAVI(W(In("jpeg.mov")).c_str(), W(In("jpeg.avi")).c_str(), nullptr, nullptr), 0);
    struct Case
    {
        const char* movie;
        const char* line;
    } const cases[] = {{"novideo.mov", "no decoder for the video"}, {"nosound.mov", "no decoder for the sound"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.movie);
        testing::internal::CaptureStderr();
        const int converted = ConvertQuickTimeToAVI(W(In(c.movie)).c_str(), W(In("undecodable.avi")).c_str(), nullptr,
                                                    nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(converted, -1);
        EXPECT_NE(said.find(c.line), std::string::npos) << said;
        EXPECT_NE(said.find(c.movie), std::string::npos) << said;
        // Through the conversion: refused, no target, no temporary AVI.
        const std::u16string source = W(In(c.movie)), target = W(In("undecodable.wmv"));
        TranscodeRequest request{.source = source.c_str(), .start = 0, .end = 900, .target = target.c_str(),
                                 .format = kTargetWmv};
        testing::internal::CaptureStderr();
        EXPECT_EQ(TranscodeMedia(&request, nullptr, nullptr), -1);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(fs::exists(In("undecodable.wmv")));
        EXPECT_TRUE(TemporaryAvis().empty()) << TemporaryAvis().front();
    }
}

TEST_F(QuickTimeInput, theTemporaryAviIsNeverAFileOrLinkAlreadyThere)
{
    // Every name the conversion could take ("QTT<n>.tmp.avi") already a
    // link to someone's file: no name is ours, so the conversion is refused
    // and the file behind the links keeps its bytes.
    const std::string temp = In("taken"), victim = In("victim.txt");
    fs::create_directories(temp);
    std::ofstream(victim) << "keep me";
    const char* before = std::getenv("TMPDIR");
    const std::string restore = before ? before : "";
    ::setenv("TMPDIR", temp.c_str(), 1);
    WCHAR tempPath[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, tempPath), 0u);
    const fs::path userTemp = win32::Utf16ToUtf8(tempPath);
    for (unsigned n = 1; n <= 0xFFFF; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof name, "QTT%X.tmp.avi", n);
        fs::create_symlink(victim, userTemp / name);
    }
    const std::u16string source = W(In("clip.MOV")), target = W(In("taken.wmv"));
    TranscodeRequest request{.source = source.c_str(), .start = 0, .end = 900, .target = target.c_str(),
                             .format = kTargetWmv};
    EXPECT_EQ(TranscodeMedia(&request, nullptr, nullptr), -1);
    ::setenv("TMPDIR", restore.c_str(), 1);
    std::ifstream in(victim);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "keep me");
    EXPECT_FALSE(fs::exists(In("taken.wmv")));
    size_t links = 0, others = 0;
    for (const auto& entry : fs::directory_iterator(userTemp))
        (entry.is_symlink() ? links : others) += 1;
    EXPECT_EQ(links, 0xFFFFu); // the conversion removed none of them
    EXPECT_EQ(others, 0u);     // nor left a ".tmp" of its own
    fs::remove_all(temp);
}
} // namespace quicktimetest
