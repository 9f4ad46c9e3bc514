// The media conversion on ffmpeg-made files, every output read back by
// ffprobe: the refusals, each target's codecs, container, size, rates and
// span, MP2's channel modes in its frame headers, silence under a silent
// video, the Windows Media attributes, the progress call's preview and its
// cancel.
#include "Platform/media/Transcode.h"
#include "Platform/media/WMProfile.h"

#include "Platform/win32/Utf.h"
#include "MediaTestSupport.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Converts small ffmpeg-made clips with TranscodeMedia and checks the results through ffprobe,
// ffmpeg or the raw bytes. The tests share this folder: SetUpTestSuite creates and fills it, In
// turns a bare name into a path inside it, and TearDownTestSuite removes it. Convert turns names,
// format and span into a request, and Probe returns ffprobe's text for comparison with literals.
// Progress functions get their state through the context pointer, so each run keeps its own
// record. Output names share the one folder too, so a test that expects no file needs a name that
// nothing else writes.
std::string folder;

using mediatest::Shell;
using mediatest::W;
std::string In(const std::string& name) { return folder + "/" + name; }
// ffprobe's values of the entries asked for, one a line.
std::string Probe(const std::string& file, const std::string& entries, const std::string& select = "")
{
    // The writer options strip section wrappers and keys, so one entry compares directly with a
    // literal and width,height comes back as "320\n240". A stream kind the file lacks prints
    // nothing, which is why the tests expect an empty string for it.
    return Shell("ffprobe -v error " + select + " -show_entries " + entries + " -of default=nw=1:nk=1 '" + file +
                 "' 2>/dev/null");
}
// std::stod throws when ffprobe prints no number, so an unreadable output fails the test instead
// of counting as zero seconds.
double Seconds(const std::string& file) { return std::stod(Probe(file, "format=duration")); }

// Takes start and end in milliseconds. The tests expect 0 for a finished conversion and -1 for a
// refused or cancelled one. Without settings or a progress function the request carries nulls.
int Convert(const std::string& source, const std::string& target, uint32_t format, uint32_t start, uint32_t end,
            const TranscodeSettings* settings = nullptr, void* context = nullptr,
            TranscodeProgressProc progress = nullptr)
{
    // The request holds bare pointers into these two strings, so they must stay alive until
    // TranscodeMedia returns.
    const std::u16string s = W(source), t = W(target);
    TranscodeRequest request{.source = s.c_str(), .start = start, .end = end, .target = t.c_str(),
                             .format = format, .settings = settings};
    return TranscodeMedia(&request, context, progress);
}

class MediaConversion : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the tests must treat these sources as
    // read-only.
    static void SetUpTestSuite()
    {
        // The folder must be set before the commands below are built, because In reads it.
        folder = lumiotest::MakeTempFolder("transcode");
        // 3 s of red over blue at 25 fps with a tone; the same without
        // sound; a tone as MP3 with a cover picture.
        const std::string picture = "-f lavfi -i 'color=red:size=320x240:rate=25:duration=3,"
                                    "drawbox=y=120:h=120:color=blue:t=fill'";
        // The sine source gives mono sound at 44100 Hz unless told otherwise.
        const std::string tone = "-f lavfi -i 'sine=frequency=440:duration=3'";
        // The box fills rows 120 to 239, so the picture's top is red and its bottom blue, which
        // lets the preview test tell the row order. In the last command the attached_pic
        // disposition marks the PNG stream as a cover instead of a moving picture.
        for (const std::string& command :
             {"ffmpeg -v error -y " + picture + " " + tone + " -c:v mpeg4 -c:a aac -shortest '" + In("clip.mp4") + "'",
              "ffmpeg -v error -y " + picture + " -c:v mpeg4 '" + In("silent.mp4") + "'",
              "ffmpeg -v error -y -f lavfi -i color=green:size=64x64 -frames:v 1 '" + In("cover.png") + "'",
              "ffmpeg -v error -y " + tone + " -i '" + In("cover.png") +
                  "' -map 0 -map 1 -c:a libmp3lame -c:v png -disposition:v attached_pic '" + In("song.mp3") + "'"})
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() { lumiotest::RemoveFolder(folder); }
};

TEST_F(MediaConversion, probesTheSourcesAndRefusesWhatCannotBeConverted)
{
    // The result is a set of flags, so both kinds together are compared as one value. A file that
    // cannot be opened gives -1, which differs from any of these sets.
    EXPECT_EQ(GetMediaStreams(W(In("clip.mp4")).c_str()), kMediaVideo | kMediaAudio);
    EXPECT_EQ(GetMediaStreams(W(In("silent.mp4")).c_str()), kMediaVideo);
    EXPECT_EQ(GetMediaStreams(W(In("song.mp3")).c_str()), kMediaAudio); // the cover is no video
    EXPECT_EQ(GetMediaStreams(W(In("missing.mp4")).c_str()), -1);
    // Kept for the table below, where clip + 1 is the first end past the source. The 60 ms of
    // slack allow for sound and picture that do not end exactly at 3 s.
    const uint32_t clip = GetMediaDuration(W(In("clip.mp4")).c_str());
    EXPECT_NEAR(clip, 3000, 60);
    EXPECT_EQ(GetMediaDuration(W(In("missing.mp4")).c_str()), 0u);
    EXPECT_EQ(LoadWMVCore(), kWMVCoreLoaded); // FFmpeg here has wmv2, wmav2 and asf
    EXPECT_EQ(CanTranscode(W(In("song.mp3")).c_str(), kTargetWmv), 0);
    EXPECT_EQ(CanTranscode(W(In("song.mp3")).c_str(), kTargetWma), 1);
    EXPECT_EQ(CanTranscode(W(In("silent.mp4")).c_str(), kTargetMpa), 0);
    // The extension is matched without regard to case, and only the last one counts, so ".mov.avi"
    // is no QuickTime name.
    EXPECT_EQ(IsQuickTimeFile(u"/a/b.MOV"), 1);
    EXPECT_EQ(IsQuickTimeFile(u"/a/b.mov.avi"), 0);
    EXPECT_EQ(CreateDefaultTranscodeSettings(0x12345678), nullptr);

    // Used as the end of the last conversion here: an end equal to the duration must be accepted,
    // while one millisecond more is refused.
    const uint32_t song = GetMediaDuration(W(In("song.mp3")).c_str());
    struct Case
    {
        const char* what;
        std::string source;
        uint32_t format, start, end;
    } const refused[] = {
        {"end = start", In("clip.mp4"), kTargetWmv, 1000, 1000},
        {"end past the duration", In("clip.mp4"), kTargetWmv, 0, clip + 1},
        {"audio only to wmv", In("song.mp3"), kTargetWmv, 0, 1000},
        {"audio only to mpeg", In("song.mp3"), kTargetMpeg, 0, 1000},
        {"video only to wma", In("silent.mp4"), kTargetWma, 0, 1000},
        {"an unknown format", In("clip.mp4"), 0x20202020, 0, 1000},
        {"a missing source", In("missing.mp4"), kTargetWma, 0, 1000},
    };
    // All the cases use the same target name, so a file left behind by one would also fail the
    // ones after it.
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Convert(c.source, In("refused.out"), c.format, c.start, c.end), -1);
        EXPECT_FALSE(std::filesystem::exists(In("refused.out")));
    }
    // A refusal leaves a file already at the target as it was.
    std::ofstream(In("kept.wma")) << "mine";
    EXPECT_EQ(Convert(In("missing.mp4"), In("kept.wma"), kTargetWma, 0, 1000), -1);
    // The four bytes of "mine": the refused conversion neither truncated nor removed the file.
    EXPECT_EQ(std::filesystem::file_size(In("kept.wma")), 4u);
    EXPECT_EQ(Convert(In("song.mp3"), In("whole.wma"), kTargetWma, 0, song), 0);
}

TEST_F(MediaConversion, writesEachTargetWithItsCodecsContainerSizeAndSpan)
{
    // The size and rate differ from the 320x240 source at 25 fps in size alone here, and in both
    // for the WMV settings below, so a converter that ignored the settings would be caught.
    MPEGSettings mpeg;
    mpeg.videoType = 3; // 25 frames a second
    mpeg.width = 352, mpeg.height = 288;
    WMVSettings wmv;
    wmv.width = 160, wmv.height = 120, wmv.frameRate = 15.0;
    struct Case
    {
        const char* name;
        uint32_t format;
        const TranscodeSettings* settings;
        // What ffprobe should print. An empty video means the output must have no video stream,
        // and then size and rate are not looked at. The container is only searched for within the
        // format name, since ffprobe may list several names for one format.
        std::string container, video, size, rate, audio, sampleRate;
    } const cases[] = {
        {"out.wmv", kTargetWmv, nullptr, "asf", "wmv2", "320\n240", "30/1", "wmav2", "44100"},
        {"small.wmv", kTargetWmv, &wmv, "asf", "wmv2", "160\n120", "15/1", "wmav2", "44100"},
        {"out.wma", kTargetWma, nullptr, "asf", "", "", "", "wmav2", "44100"},
        {"out.mpg", kTargetMpeg, &mpeg, "mpeg", "mpeg2video", "352\n288", "25/1", "mp2", "44100"},
        {"out.mp2", kTargetMpa, nullptr, "mp3", "", "", "", "mp2", "44100"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string out = In(c.name);
        // The span starts inside the clip, so a converter that ignored start or end would miss the
        // two-second checks below. The assertion stops the test here because the probes would have
        // no output to read.
        ASSERT_EQ(Convert(In("clip.mp4"), out, c.format, 500, 2500, c.settings), 0);
        const std::string format = Probe(out, "format=format_name");
        EXPECT_NE(format.find(c.container), std::string::npos) << format;
        EXPECT_EQ(Probe(out, "stream=codec_name", "-select_streams v"), c.video);
        if (!c.video.empty())
        {
            EXPECT_EQ(Probe(out, "stream=width,height", "-select_streams v"), c.size);
            EXPECT_EQ(Probe(out, "stream=r_frame_rate", "-select_streams v"), c.rate);
            // Two seconds, within a frame.
            const std::string frames = Shell("ffprobe -v error -count_frames -select_streams v -show_entries "
                                             "stream=nb_read_frames -of default=nw=1:nk=1 '" + out + "'");
            // std::stoi stops at the slash, so "15/1" gives 15 and the two seconds must hold 30
            // frames, give or take one. In the same way 25 gives 50 and 30 gives 60.
            const int rate = std::stoi(c.rate);
            EXPECT_NEAR(std::stoi(frames), 2 * rate, 1) << frames;
        }
        EXPECT_EQ(Probe(out, "stream=codec_name", "-select_streams a"), c.audio);
        EXPECT_EQ(Probe(out, "stream=sample_rate", "-select_streams a"), c.sampleRate);
        // Sound is stored in whole frames, so the length cannot match the span exactly. An MP2
        // frame of 1152 samples at 44100 Hz alone lasts about 26 ms.
        EXPECT_NEAR(Seconds(out), 2.0, 0.1);
    }
    // The MP2 stream's default bit rate.
    EXPECT_EQ(Probe(In("out.mp2"), "stream=bit_rate", "-select_streams a"), "192000");
}

// The first frame header of an MPEG audio file: its bit-rate index (bits
// 7-4 of the third byte) and channel mode (bits 7-6 of the fourth: 0
// stereo, 1 joint, 2 dual channel, 3 mono).
struct FrameHeader
{
    // No header field can hold -1, so a file without a frame header fails both comparisons.
    int bitRateIndex = -1, mode = -1;
};
FrameHeader FirstFrameHeader(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // A frame starts with eleven set bits: 0xFF and then the top three bits of the next byte. The
    // bound keeps all four header bytes in range, also for files shorter than four bytes. A third
    // byte of 0xC4 gives index 12, and a fourth of 0xC0 gives mode 3.
    for (size_t i = 0; i + 3 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && (bytes[i + 1] & 0xE0) == 0xE0)
            return FrameHeader{bytes[i + 2] >> 4, bytes[i + 3] >> 6};
    return {};
}

TEST_F(MediaConversion, writesMp2InTheChannelModeAsked)
{
    struct Case
    {
        const char* name;
        // The mode asked for is a settings value, while headerMode below is the number stored in
        // the file, so the two are listed apart.
        int channels, mode;
        std::string probedChannels;
        int headerMode, bitRateIndex; // MPEG-1 Layer II: 12 is 256 kbit/s, 8 is 128
    } const cases[] = {
        {"stereo.mp2", 2, MPASettings::kStereo, "2", 0, 12},
        {"dual.mp2", 2, MPASettings::kDualChannel, "2", 2, 12},
        {"mono.mp2", 1, MPASettings::kMono, "1", 3, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MPASettings s;
        // The settings count in kbit/s, while ffprobe reports bit/s, hence the factor of 1000
        // below: 128 must read back as 128000.
        s.channels = c.channels, s.mode = c.mode, s.bitRate = c.channels == 1 ? 128 : 256;
        ASSERT_EQ(Convert(In("song.mp3"), In(c.name), kTargetMpa, 0, 1000, &s), 0);
        EXPECT_EQ(Probe(In(c.name), "stream=channels"), c.probedChannels);
        EXPECT_EQ(Probe(In(c.name), "stream=bit_rate"), std::to_string(s.bitRate * 1000));
        // Stereo and dual channel both probe as two channels, so only the mode bits in the header
        // can tell them apart.
        const FrameHeader header = FirstFrameHeader(In(c.name));
        EXPECT_EQ(header.mode, c.headerMode);
        EXPECT_EQ(header.bitRateIndex, c.bitRateIndex);
    }
}

TEST_F(MediaConversion, givesASilentVideoSilentSoundAndWritesTheNamedAttributes)
{
    ASSERT_EQ(Convert(In("silent.mp4"), In("silent.wmv"), kTargetWmv, 0, 2000), 0);
    EXPECT_EQ(Probe(In("silent.wmv"), "stream=codec_name", "-select_streams a"), "wmav2");
    // volumedetect reports on the error stream at info level, so the log level must stay at info
    // and 2>&1 must come before grep. The null output makes ffmpeg decode everything without
    // writing a file.
    const std::string volume = Shell("ffmpeg -v info -i '" + In("silent.wmv") +
                                     "' -af volumedetect -f null - 2>&1 | grep max_volume");
    EXPECT_NE(volume.find("-91"), std::string::npos) << volume; // nothing but silence

    WMAttribute title, author, album, binary, none, beyond;
    title.number = 1, title.value.text = u"Harbour";
    author.number = 2, author.value.text = u"Ana Ruiz";
    album.number = 12, album.value.text = u"Summer 2026";
    binary.number = 3, binary.type = 7; // no such type: passed over
    none.number = 0, none.value.text = u"nameless";
    beyond.number = 36, beyond.value.text = u"beyond";
    // The album comes last on purpose: its tag can only appear if the walk carries on past the
    // three entries that are passed over.
    title.next = &author, author.next = &binary, binary.next = &none, none.next = &beyond, beyond.next = &album;
    WMASettings wma;
    // The settings only point at the list, so the attributes on the stack must outlive the
    // conversion.
    wma.attributes = &title;
    ASSERT_EQ(Convert(In("song.mp3"), In("tagged.wma"), kTargetWma, 0, 1000, &wma), 0);
    EXPECT_EQ(Probe(In("tagged.wma"), "format_tags=title"), "Harbour");
    EXPECT_EQ(Probe(In("tagged.wma"), "format_tags=artist"), "Ana Ruiz");
    EXPECT_EQ(Probe(In("tagged.wma"), "format_tags=album"), "Summer 2026");
    EXPECT_EQ(Probe(In("tagged.wma"), "format_tags=comment"), "");
}

struct Seen
{
    // The call count starts at 1, so a stopAt of -1 is never reached and the conversion runs to
    // its end.
    int calls = 0, stopAt = -1;
    int64_t lastPosition = 0, total = 0;
    bool bottomUp = false;
    std::array<int, 3> firstRow{}; // B, G, R of the first stored row's first pixel
};
// Progress function that counts its calls and keeps the latest position and preview. It returns 1
// to go on and 0 to cancel.
int Record(void* context, int64_t position, int64_t total, const BITMAPINFOHEADER* frame, const void* pixels,
           uint32_t bytes)
{
    auto* seen = static_cast<Seen*>(context);
    ++seen->calls;
    seen->lastPosition = position, seen->total = total;
    // A call without a preview leaves the values of the last one in place. The size check covers
    // the three bytes read below.
    if (frame && pixels && bytes >= 3)
    {
        // A positive biHeight in a bitmap header means the rows are stored from the bottom up.
        seen->bottomUp = frame->biHeight > 0 && frame->biBitCount == 24;
        const auto* p = static_cast<const unsigned char*>(pixels);
        seen->firstRow = {p[0], p[1], p[2]};
    }
    return seen->calls == seen->stopAt ? 0 : 1;
}

TEST_F(MediaConversion, reportsProgressWithABottomUpPreviewAndStopsWhenTold)
{
    Seen seen;
    ASSERT_EQ(Convert(In("clip.mp4"), In("watched.wmv"), kTargetWmv, 0, 2000, nullptr, &seen, &Record), 0);
    EXPECT_GT(seen.calls, 10);
    // Positions count units of 100 ns: 2000 ms times 10000 is 20000000.
    EXPECT_EQ(seen.total, 20000000);
    EXPECT_EQ(seen.lastPosition, seen.total);
    EXPECT_TRUE(seen.bottomUp);
    // The first stored row is the picture's bottom: blue.
    EXPECT_GT(seen.firstRow[0], 200);
    // Index 2 is red. Rows stored from the top down would put the red half first and turn both
    // comparisons round. The limits leave room for the change lossy coding makes to the colours.
    EXPECT_LT(seen.firstRow[2], 60);

    Seen stopping;
    stopping.stopAt = 5;
    EXPECT_EQ(Convert(In("clip.mp4"), In("stopped.wmv"), kTargetWmv, 0, 2000, nullptr, &stopping, &Record), -1);
    // Exactly five calls show that the function is not called again once it has returned 0.
    EXPECT_EQ(stopping.calls, 5);
    EXPECT_FALSE(std::filesystem::exists(In("stopped.wmv")));
}
// The positions the progress function was told, in order.
int Positions(void* context, int64_t position, int64_t, const BITMAPINFOHEADER*, const void*, uint32_t)
{
    static_cast<std::vector<int64_t>*>(context)->push_back(position);
    return 1;
}
// The bits a second of a file's video packets hold, and the rate its header names.
double VideoBitsPerSecond(const std::string& file)
{
    // Adds up the packet payloads in bytes, so the container's own overhead is left out.
    const std::string sizes = Shell("ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 '" + file +
                                    "' | awk '{ s += $1 } END { print s }'");
    // Bytes to bits over the file's length: 300000 bytes in 3 s would be 800000 bit/s.
    return std::stod(sizes) * 8 / Seconds(file);
}

TEST_F(MediaConversion, encodesWindowsMediaVideoInTwoPassesWhenAskedAndHoldsItsRate)
{
    // A noisy moving picture, more than one pass holds to the profile's rate.
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i 'testsrc2=size=320x240:rate=25:duration=3,noise=alls=12:allf=t' "
                           "-c:v mpeg4 -q:v 3 '" + In("noisy.mp4") + "'").c_str()),
              0);
    std::unique_ptr<TranscodeSettings> settings = CreateDefaultTranscodeSettings(kTargetWmv);
    // The factory returns the base type, and twoPass belongs to the WMV settings. This pointer
    // looks into the object that settings owns and is valid only as long as settings is.
    auto* video = dynamic_cast<WMVSettings*>(settings.get());
    ASSERT_NE(video, nullptr);
    // The times the progress went back to the start: once a pass after the first.
    const auto restarts = [](const std::vector<int64_t>& positions) {
        int back = 0;
        // Counts strict drops only, so a repeated position is no restart: 0, 10, 20, 0, 10 gives
        // 1. An empty or single-entry list gives 0.
        for (size_t i = 1; i < positions.size(); ++i)
            back += positions[i] < positions[i - 1];
        return back;
    };
    std::vector<int64_t> once, twice;
    ASSERT_EQ(Convert(In("noisy.mp4"), In("one.wmv"), kTargetWmv, 0, 3000, settings.get(), &once, &Positions), 0);
    // Changes the object behind settings, so the next conversion and the cancelled one at the end
    // both run in two passes.
    video->twoPass = 1;
    ASSERT_EQ(Convert(In("noisy.mp4"), In("two.wmv"), kTargetWmv, 0, 3000, settings.get(), &twice, &Positions), 0);
    EXPECT_EQ(restarts(once), 0);
    EXPECT_EQ(restarts(twice), 1);
    // back() on an empty vector is undefined, and the expectations above do not stop the test.
    ASSERT_FALSE(twice.empty());
    EXPECT_EQ(twice.back(), 30000000); // the second pass ends at the span's end
    for (const char* file : {"one.wmv", "two.wmv"})
    {
        SCOPED_TRACE(file);
        EXPECT_EQ(Probe(In(file), "stream=codec_name", "-select_streams v:0"), "wmv2");
        EXPECT_EQ(Probe(In(file), "stream=codec_name", "-select_streams a:0"), "wmav2");
        // Three seconds at 30 frames a second, although the source has only 75 frames at 25. Both
        // ways of encoding must keep the full count, so bits are not saved by dropping frames.
        EXPECT_EQ(Probe(In(file), "stream=nb_read_frames", "-count_frames -select_streams v:0"), "90");
    }
    // The second pass spends the bits the rate allows, where one pass overspends.
    WMProfileData profile;
    ASSERT_TRUE(GetSystemWMProfile(kWMProfile768Video, profile)); // the default settings' profile
    ASSERT_NE(profile.First(kWMStreamVideo), nullptr);
    // Held as a double so that two / rate below is not cut to a whole number. The check for a
    // positive rate guards that division.
    const double rate = profile.First(kWMStreamVideo)->bitRate;
    ASSERT_GT(rate, 0);
    const double one = VideoBitsPerSecond(In("one.wmv")), two = VideoBitsPerSecond(In("two.wmv"));
    RecordProperty("profileBitRate", std::to_string(rate));
    RecordProperty("onePassBitRate", std::to_string(one));
    RecordProperty("twoPassBitRate", std::to_string(two));
    EXPECT_NEAR(two / rate, 1.0, 0.1) << two << " bit/s for " << rate;
    // Two passes must also land strictly closer to the profile's rate than one pass does, on
    // whichever side each falls.
    EXPECT_LT(std::abs(two - rate), std::abs(one - rate)) << one << " in one pass";

    // A cancel in the first pass ends the conversion with nothing written.
    std::vector<int64_t> stopped;
    // Captures nothing, so it converts to the plain function pointer that Convert takes, and the
    // list travels through context instead.
    const auto stopAtTen = [](void* context, int64_t position, int64_t, const BITMAPINFOHEADER*, const void*, uint32_t) {
        auto* seen = static_cast<std::vector<int64_t>*>(context);
        seen->push_back(position);
        // The position is stored before the test, so calls one to nine return 1 and the tenth
        // returns 0, which leaves exactly ten entries.
        return seen->size() < 10 ? 1 : 0;
    };
    EXPECT_EQ(Convert(In("noisy.mp4"), In("stopped-two.wmv"), kTargetWmv, 0, 3000, settings.get(), &stopped, stopAtTen), -1);
    EXPECT_EQ(stopped.size(), 10u);
    EXPECT_FALSE(std::filesystem::exists(In("stopped-two.wmv")));
}
} // namespace
