// The real Lumio12, started offscreen on a folder holding one camera JPEG
// with a registry and XDG folders of its own: the list's menu of the
// focused picture offers Rotate Right, and choosing it by the keyboard
// turns the file on disk as jpegtran turns it (partial edge blocks trimmed)
// with orientation 1 and the new size in its EXIF block, and the list's
// thumbnail turns with it (rendered before and after for a look).
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

namespace rotate_program_test
{
using namespace shelltest;

const std::string kPicture = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/geodegrees_as_string.jpg";
// The middle of the list's first cell (client coordinates of the list).
constexpr POINT kFirstCell{56, 48};

std::string Quote(const std::string& s) { return "'" + s + "'"; }
std::string PeerText(const std::string& command) { return lumiotest::PeerOutput(command); }
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RotateProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fs::create_directories(Path("pics"));
        fs::copy_file(kPicture, Path("pics/camera.jpg"));
    }
    // The last "browser menu" line that holds the command, with its state.
    std::string MenuState(const std::string& id) const
    {
        std::string state;
        for (const std::string& line : FileJournal())
            if (line.rfind("browser menu", 0) == 0)
            {
                const size_t at = line.find(" " + id);
                if (at == std::string::npos)
                    continue;
                const size_t end = line.find(' ', at + 1);
                state = line.substr(at + 1, end == std::string::npos ? end : end - at - 1);
            }
        return state;
    }
    // The width and height of what the list's first cell shows that is not
    // its background, in a rendering of the list.
    static std::string ThumbnailBox(const std::string& png)
    {
        return PeerText("/usr/bin/convert " + Quote(png) +
                        " -crop 104x88+4+4 +repage -fuzz 8% -trim -format '%w %h' info:");
    }
};

TEST_F(RotateProgram, turnsTheFocusedPictureFromTheListsMenuAsJpegtranDoes)
{
    const std::string file = Path("pics/camera.jpg"), peer = Path("peer.jpg");
    ASSERT_EQ(lumiotest::PeerSystem("jpegtran -rotate 90 -trim -copy all -outfile " + Quote(peer) + " " +
                                        Quote(kPicture),
                                    /*quiet=*/false),
              0);
    const std::string original = Bytes(file);
    const pid_t pid = Launch(program, {Path("pics")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid); },
                        kProcessHangGuardMs));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser panes 1997 2001 2002 2006") || !Running(pid); },
                        kProcessHangGuardMs));
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    namespace input = win::test::input;
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(win::RenderRemoteWindow(list, Artifact("rotate-list-before.png")));
    const std::string before = ThumbnailBox(Artifact("rotate-list-before.png"));

    // The list's menu: Rotate Right and Left offered for the picture.
    ASSERT_TRUE(input::MouseClick(list, kFirstCell, win::test::Button::Right));
    const auto popup = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(popup.hwnd, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !MenuState("2155").empty(); }, kHangGuardMs)) << JournalText();
    EXPECT_EQ(MenuState("2155"), "2155");
    EXPECT_EQ(MenuState("2156"), "2156");
    EXPECT_TRUE(win::RenderRemoteWindow(popup.hwnd, Artifact("rotate-menu.png")));
    ASSERT_TRUE(input::KeyClick(popup.hwnd, 'G')); // Rotate Ri&ght

    // The file is turned once the progress window went.
    ASSERT_TRUE(WaitFor([&] { return Bytes(file) != original && HasLineStarting("browser rescan "); },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(PeerText("djpeg -ppm " + Quote(file) + " | sha256sum"), PeerText("djpeg -ppm " + Quote(peer) + " | sha256sum"));
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(file)), "96 205");
    EXPECT_EQ(PeerText("exiftool -n -s -s -s -Software " + Quote(file)), "Lumio\n");
    EXPECT_FALSE(fs::exists(Path("pics/camera.jpg.bak")));

    // The thumbnail turned too: its box's sides swapped.
    std::string after;
    ASSERT_TRUE(WaitFor(
        [&] {
            win::RenderRemoteWindow(list, Artifact("rotate-list-after.png"));
            after = ThumbnailBox(Artifact("rotate-list-after.png"));
            return after != before;
        },
        kProcessHangGuardMs));
    const auto sides = [](const std::string& box) {
        const size_t gap = box.find(' ');
        return std::pair{std::stoi(box.substr(0, gap)), std::stoi(box.substr(gap + 1))};
    };
    EXPECT_GT(sides(before).first, sides(before).second) << before;
    EXPECT_LT(sides(after).first, sides(after).second) << after;

    Kill(pid);
}
} // namespace rotate_program_test
