// The Windows Media profiles: the system table, profile XML, and what a
// profile resource does to a conversion (read back by ffprobe): 13837 720
// pixels wide, an absent one the writer's own, XML that does not read the
// 1400 kbit/s NTSC profile, a system profile's sound rates.
#include "Platform/media/WMProfile.h"

#include "MediaTestSupport.h"
#include "Platform/media/Transcode.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace wmprofiletest
{
using mediatest::Shell;
using mediatest::W;
std::string folder;
std::string In(const std::string& name) { return folder + "/" + name; }
std::string Probe(const std::string& file, const std::string& select, const std::string& entries)
{
    return Shell("ffprobe -v error " + select + " -show_entries " + entries + " -of default=nw=1:nk=1 '" + file +
                 "' 2>/dev/null");
}

// A profile of one sound and one video stream of that size and rate.
std::u16string ProfileXml(int width, int height, long long frameTime, int audioRate = 44100)
{
    const std::string text =
        "<?xml version=\"1.0\"?><profile version=\"589824\" name=\"Test profile\" description=\"For the tests\">"
        "<streamconfig majortype=\"{73647561-0000-0010-8000-00AA00389B71}\" streamnumber=\"1\" bitrate=\"96000\">"
        "<wmmediatype subtype=\"{00000161-0000-0010-8000-00AA00389B71}\"><waveformatex wFormatTag=\"353\" nChannels=\"2\" "
        "nSamplesPerSec=\"" + std::to_string(audioRate) + "\" wBitsPerSample=\"16\"/></wmmediatype></streamconfig>"
        "<streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" streamnumber=\"2\" bitrate=\"500000\">"
        "<wmmediatype subtype=\"{32564D57-0000-0010-8000-00AA00389B71}\"><videoinfoheader avgtimeperframe=\"" +
        std::to_string(frameTime) + "\"><bitmapinfoheader biwidth=\"" + std::to_string(width) + "\" biheight=\"" +
        std::to_string(height) + "\"/></videoinfoheader></wmmediatype></streamconfig></profile>";
    return W(text);
}

class WindowsMediaProfiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = lumiotest::MakeTempFolder("wmprofile");
        const std::string command = "ffmpeg -v error -y -f lavfi -i 'testsrc=size=320x240:rate=25:duration=2' -f lavfi -i "
                                    "'sine=frequency=440:duration=2' -c:v mpeg4 -c:a aac -shortest '" + In("clip.mp4") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() { lumiotest::RemoveFolder(folder); }
    void TearDown() override { SetProfileResourceLoader(nullptr); }
    int Convert(const std::string& target, const TranscodeSettings& settings, uint32_t format = kTargetWmv)
    {
        const std::u16string s = W(In("clip.mp4")), t = W(In(target));
        TranscodeRequest request{.source = s.c_str(), .start = 0, .end = 1000, .target = t.c_str(), .format = format,
                                 .settings = &settings};
        return TranscodeMedia(&request, nullptr, nullptr);
    }
};

TEST_F(WindowsMediaProfiles, readSystemProfilesAndProfileXml)
{
    WMProfileData profile;
    ASSERT_TRUE(GetSystemWMProfile(kWMProfile1400NTSCVideo, profile));
    ASSERT_NE(profile.First(kWMStreamVideo), nullptr);
    EXPECT_EQ(profile.First(kWMStreamVideo)->width, 640);
    EXPECT_EQ(std::string(WMEncoderOfSubtype(profile.First(kWMStreamVideo)->subtype)), "wmv2");
    ASSERT_TRUE(GetSystemWMProfile(kWMProfile128StereoAudio, profile));
    EXPECT_EQ(profile.First(kWMStreamVideo), nullptr);
    EXPECT_EQ(profile.First(kWMStreamAudio)->bitRate, 128000);
    EXPECT_FALSE(GetSystemWMProfile(GUID{0x12345678, 0, 0, {}}, profile));

    ASSERT_TRUE(ParseWMProfileXML(ProfileXml(720, 480, 333667), profile));
    EXPECT_EQ(win32::Utf16ToUtf8(profile.name), "Test profile");
    ASSERT_EQ(profile.streams.size(), 2u);
    const WMStreamProfile* video = profile.First(kWMStreamVideo);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->width, 720);
    EXPECT_EQ(video->height, 480);
    EXPECT_NEAR(video->frameRate, 29.97, 0.01);
    EXPECT_EQ(video->bitRate, 500000);
    EXPECT_EQ(profile.First(kWMStreamAudio)->sampleRate, 44100);
    EXPECT_EQ(profile.First(kWMStreamAudio)->channels, 2);
    for (const char16_t* bad : {u"", u"<profile", u"<profile name=\"x\"/>", u"<other><streamconfig/></other>"})
        EXPECT_FALSE(ParseWMProfileXML(bad, profile)) << win32::Utf16ToUtf8(bad);
    // FFmpeg here writes both Windows Media video and sound codecs.
    EXPECT_EQ(ListWMCodecSubtypes(kWMStreamVideo).size(), 2u);
    EXPECT_EQ(ListWMCodecSubtypes(kWMStreamAudio).size(), 2u);
}

TEST_F(WindowsMediaProfiles, giveAConversionThePictureAndRatesTheirResourceAsks)
{
    const std::map<int, std::u16string> resources = {{13837, ProfileXml(640, 480, 400000)},
                                                     {13832, ProfileXml(640, 480, 400000)},
                                                     {13826, u"<profile><streamconfig"},
                                                     {13828, ProfileXml(352, 288, 400000, 32000)}};
    SetProfileResourceLoader([&](int number) {
        const auto it = resources.find(number);
        return it == resources.end() ? std::u16string() : it->second;
    });
    WMVSettings settings;
    settings.width = 160, settings.height = 120, settings.frameRate = 15.0;
    struct Case
    {
        const char* what;
        int resource;
        std::string size, rate, sampleRate;
    } const cases[] = {
        {"13837: 720 wide, the settings' height", 13837, "720\n120", "25/1", "44100"},
        {"13832: the settings' size, the profile's rate", 13832, "160\n120", "25/1", "44100"},
        {"an absent resource: the writer's own", 13999, "160\n120", "15/1", "44100"},
        {"XML that does not read: 1400 kbit/s NTSC", 13826, "640\n480", "30000/1001", "44100"},
        {"a dialog profile of its own size, rate and sound", 13828, "352\n288", "25/1", "32000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        settings.profileResource = c.resource;
        const std::string target = "profile-" + std::to_string(c.resource) + ".wmv";
        ASSERT_EQ(Convert(target, settings), 0);
        EXPECT_EQ(Probe(In(target), "-select_streams v:0", "stream=width,height"), c.size);
        EXPECT_EQ(Probe(In(target), "-select_streams v:0", "stream=r_frame_rate"), c.rate);
        EXPECT_EQ(Probe(In(target), "-select_streams a:0", "stream=sample_rate"), c.sampleRate);
    }
    // A sound profile by identifier: its rate and channels.
    WMASettings sound;
    sound.profile = GUID{0x7EA3126D, 0xE1BA, 0x4716, {0x89, 0xAF, 0xF6, 0x5C, 0xEE, 0x0C, 0x0C, 0x67}}; // 20 kbit/s mono
    ASSERT_EQ(Convert("mono.wma", sound, kTargetWma), 0);
    EXPECT_EQ(Probe(In("mono.wma"), "-select_streams a:0", "stream=codec_name,sample_rate,channels"), "wmav2\n22050\n1");
}
} // namespace wmprofiletest
