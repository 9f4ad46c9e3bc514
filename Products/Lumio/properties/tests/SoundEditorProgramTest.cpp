// The built Lumio12 started offscreen on a camera JPEG with the media
// layer's test source (LUMIO_AUDIO_SOURCE, a ffmpeg-made WAV): Edit > Edit
// the Sound (2190) on the selected picture opens the sound editor, Record
// pressed twice records from the source, OK (its question answered Yes by
// the program's journal) leaves "x.wav" beside the picture holding the
// source's bytes as they stand, as ffmpeg and sox read them; View >
// Properties then shows the picture's sound page on the file tab, whose Play
// plays that sound through the program's silent sink to exactly its samples.
#include "ProgramFixture.h"

#include <cstdlib>

namespace sound_editor_program_test
{
namespace fs = std::filesystem;
namespace input = win::test::input;
using fileopstest::Bytes;
using fileopstest::N;
using fileopstest::W;
using fileopstest::WaitFor;

const char* const kCameraJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg";

class TheSoundEditorInTheProgram : public fileopstest::ProgramFixture
{
protected:
    static constexpr UINT kEditSound = 2190;
    static constexpr int kRecord = 4085;
    static constexpr UINT kPropertiesToggle = 2003;
    static constexpr int kSoundPagePlay = 3890;
    static constexpr DWORD kFileTab = 4;

    void TearDown() override
    {
        ::unsetenv("LUMIO_AUDIO_SOURCE");
        ::unsetenv("LUMIO_AUDIO_CAPTURE");
        ProgramFixture::TearDown();
    }
    std::string Journal() { return Bytes(root + "/journal.txt"); }
    // The largest count of a journal line "<prefix><count>".
    long Count(const std::string& prefix)
    {
        const std::string text = Journal();
        long most = -1;
        for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
            most = std::max(most, std::atol(text.c_str() + at + prefix.size()));
        return most;
    }
    static std::vector<char> Raw(const std::string& wav)
    {
        const std::string raw = wav + ".raw";
        std::system(("ffmpeg -v error -y -i '" + wav + "' -f s16le '" + raw + "'").c_str());
        std::ifstream in(raw, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        fs::remove(raw);
        return bytes;
    }
};

TEST_F(TheSoundEditorInTheProgram, recordsASoundFromTheInputAndLeavesItBesideThePictureOnOk)
{
    const std::string source = root + "/source.wav";
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=520:sample_rate=22050:duration=3 -acodec "
                           "pcm_s16le '" + source + "'")
                              .c_str()),
              0);
    ::setenv("LUMIO_AUDIO_SOURCE", source.c_str(), 1);
    const std::string heard = root + "/heard.raw";
    ::setenv("LUMIO_AUDIO_CAPTURE", heard.c_str(), 1);
    // The pane opens on its file tab.
    SetValue(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"DefaultPropertyTab", kFileTab);
    const std::string photos = root + "/photos";
    fs::create_directories(photos);
    fs::copy_file(kCameraJpeg, photos + "/x.jpg");
    HWND list = nullptr;
    HWND window = StartShowing(photos, list);
    ASSERT_NE(window, nullptr) << Bytes(root + "/output.txt");
    Command(window, kSelectAllImages);

    // Edit > Edit the Sound (posted: a send would wait for the dialog to end).
    ASSERT_TRUE(PostMessageW(window, WM_COMMAND, MAKEWPARAM(kEditSound, 0), 0));
    const auto editor =
        input::WaitForRemoteWindow(window, [](const input::RemoteWindowInfo& w) { return w.text == u"Sound of x.jpg"; });
    ASSERT_NE(editor.hwnd, nullptr) << Journal();
    const HWND record = win::GetRemoteDlgItem(editor.hwnd, kRecord);
    ASSERT_NE(record, nullptr);
    ASSERT_NO_FATAL_FAILURE(Click(record));
    // Half a second of the source, then stopped.
    ASSERT_TRUE(WaitFor([&] { return Count("audio editor recording ") >= 22050; })) << Journal();
    const std::string png = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/test-artifacts";
    fs::create_directories(png);
    EXPECT_TRUE(win::RenderRemoteWindow(editor.hwnd, png + "/lumio12-sound-editor-recording.png"));
    ASSERT_NO_FATAL_FAILURE(Click(record));
    ASSERT_TRUE(WaitFor([&] { return Count("audio editor recorded ") > 0; })) << Journal();
    const long recorded = Count("audio editor recorded ");
    ASSERT_NO_FATAL_FAILURE(Click(win::GetRemoteDlgItem(editor.hwnd, IDOK)));
    ASSERT_TRUE(WaitFor([&] { return Journal().find("browser sound edited ok " + photos + "/x.jpg") != std::string::npos; }))
        << Journal();
    EXPECT_NE(Journal().find("message The sound has changed. Save it with the picture?"), std::string::npos);

    // Beside the picture: the source's first bytes, exactly.
    const std::string beside = photos + "/x.wav";
    ASSERT_TRUE(fs::exists(beside));
    const std::vector<char> got = Raw(beside), all = Raw(source);
    EXPECT_EQ(long(got.size()), recorded);
    ASSERT_LE(got.size(), all.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin()));
    EXPECT_EQ(fileopstest::Output("sox --i -r '" + beside + "'"), "22050\n");

    // View > Properties: the file tab's sound page plays it.
    Command(window, kPropertiesToggle);
    const auto play = input::WaitForRemoteWindow(window, [](const input::RemoteWindowInfo& w) {
        return w.id == kSoundPagePlay && w.className == u"Button" && w.enabled;
    });
    ASSERT_NE(play.hwnd, nullptr) << Journal();
    ASSERT_NO_FATAL_FAILURE(Click(play.hwnd));
    ASSERT_TRUE(WaitFor([&] { return Journal().find("properties audio ends " + photos + "/x.jpg") != std::string::npos; }))
        << Journal();
    EXPECT_TRUE(win::RenderRemoteWindow(window, png + "/lumio12-sound-page.png"));
    const std::string played = Bytes(heard);
    EXPECT_EQ(played.size(), got.size());
    EXPECT_TRUE(played.size() == got.size() && std::equal(got.begin(), got.end(), played.begin()))
        << "the sound page played the picture's sound";
    Close(window);
    // No working file left behind.
    for (const auto& e : fs::recursive_directory_iterator(root + "/tmp"))
        EXPECT_FALSE(e.is_regular_file() && e.path().extension() == ".wav") << e.path();
}
} // namespace sound_editor_program_test
