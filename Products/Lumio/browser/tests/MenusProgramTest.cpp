// The real Lumio12, started offscreen on a folder of pictures with a
// registry and XDG folders of its own, its menus opened by the keyboard as a
// user opens them: the Help menu lists the plug-ins installed beside the
// program, one sub-menu per kind, each filled as it opens (rendered for a
// look); the list's Edit sub-menu runs Automatic Exposure, and discards the
// original a turn kept; View > Check for New Files; Tools > Rotate and Flip
// handing the batch tool the selection's JPEG. The bar's menus leave out
// the commands of switched-off features without separators side by side,
// and the Create menu offers what is installed: the contact sheet and the
// screen saver, not the desktop slide show without its program beside
// this one (rendered for a look).
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

namespace menus_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const std::string kPicture = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/geodegrees_as_string.jpg";
// The middle of the list's first cell (client coordinates of the list).
constexpr POINT kFirstCell{56, 48};

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MenusProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fs::create_directories(Path("pics"));
        fs::copy_file(kPicture, Path("pics/camera.jpg"));
    }
    void TearDown() override
    {
        if (pid > 0)
            Kill(pid);
        ProgramTest::TearDown();
    }
    // The last "browser menu" line whose first item is `first`.
    std::string MenuLine(const std::string& first) const
    {
        std::string found;
        for (const std::string& line : FileJournal())
            if (line.rfind("browser menu " + first, 0) == 0)
                found = line;
        return found;
    }
    // Whether a journal line after the first `from` starts with `start`.
    bool HasLineFrom(const std::string& start, size_t from) const
    {
        const std::vector<std::string> lines = FileJournal();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0)
                return true;
        return false;
    }
    // The last "browser popup shape" line whose first item is `first`.
    std::string ShapeLine(const std::string& first) const
    {
        std::string found;
        for (const std::string& line : FileJournal())
            if (line.rfind("browser popup shape " + first, 0) == 0)
                found = line;
        return found;
    }
    // Starts the program on the pictures; the list, once the panes show.
    HWND Start()
    {
        pid = Launch(program, {Path("pics")});
        EXPECT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr ||
                                         !Running(pid); },
                            kProcessHangGuardMs));
        EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser panes 1997 2001 2002 2006") || !Running(pid); },
                            kProcessHangGuardMs));
        return window ? win::GetRemoteChildOfClass(window, u"VorGroupingList") : nullptr;
    }
    // The menus shown now.
    std::vector<input::RemoteWindowInfo> ShownMenus() const
    {
        return input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    }
    // The menu shown other than `parent` (its open sub-menu), or null.
    HWND SubMenuOf(HWND parent) const
    {
        for (const auto& menu : ShownMenus())
            if (menu.hwnd != parent)
                return menu.hwnd;
        return nullptr;
    }
    pid_t pid = 0;
    HWND window = nullptr;
};

TEST_F(MenusProgram, theHelpMenuListsThePlugInsInstalledBesideTheProgram)
{
    const HWND list = Start();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'H', input::kAlt));
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 1; }, kHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return !MenuLine("2211").empty(); }, kHangGuardMs)) << JournalText();
    const HWND help = ShownMenus().front().hwnd;
    EXPECT_TRUE(win::RenderRemoteWindow(help, Artifact("menus-help.png")));

    // The decoders: the standard plug-in and the raw one, by their descriptions.
    ASSERT_TRUE(input::KeyClick(help, 'D'));
    ASSERT_TRUE(WaitFor([&] { return !MenuLine("2679").empty(); }, kHangGuardMs)) << JournalText();
    EXPECT_EQ(MenuLine("2679"), "browser menu 2679 2680");
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 2; }, kHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(SubMenuOf(help), Artifact("menus-help-decoders.png")));
    // Escape goes back to the Help menu; the encoders offered for saving
    // (the standard one: not the DNG encoder) and the archives (zip) follow.
    ASSERT_TRUE(input::KeyClick(SubMenuOf(help), VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 1; }, kHangGuardMs));
    ASSERT_TRUE(input::KeyClick(help, 'E'));
    ASSERT_TRUE(WaitFor([&] { return !MenuLine("2711").empty(); }, kHangGuardMs)) << JournalText();
    EXPECT_EQ(MenuLine("2711"), "browser menu 2711");
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 2; }, kHangGuardMs));
    ASSERT_TRUE(input::KeyClick(SubMenuOf(help), VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 1; }, kHangGuardMs));
    ASSERT_TRUE(input::KeyClick(help, 'R'));
    ASSERT_TRUE(WaitFor([&] { return !MenuLine("2821").empty(); }, kHangGuardMs)) << JournalText();
    EXPECT_EQ(MenuLine("2821"), "browser menu 2821");
    ASSERT_TRUE(input::KeyClick(SubMenuOf(help), VK_ESCAPE));
    ASSERT_TRUE(input::KeyClick(help, VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().empty(); }, kHangGuardMs));
}
// The list's Edit sub-menu by the keyboard: a right click on the picture, E
// opens the sub-menu, X chooses Automatic Exposure; the question is asked
// (the program's journal answers message boxes with their default button,
// Yes) and the picture is written in place with its tones stretched.
TEST_F(MenusProgram, theListsEditSubMenuRunsAutomaticExposureAfterTheQuestion)
{
    const std::string file = Path("pics/camera.jpg");
    const std::string original = Bytes(file);
    const HWND list = Start();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::MouseClick(list, kFirstCell, win::test::Button::Right));
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 1; }, kHangGuardMs));
    const HWND items = ShownMenus().front().hwnd;
    ASSERT_TRUE(input::KeyClick(items, 'E'));
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 2; }, kHangGuardMs)) << JournalText();
    const HWND edit = SubMenuOf(items);
    ASSERT_TRUE(WaitFor([&] { return !MenuLine("21902").empty(); }, kHangGuardMs)) << JournalText();
    EXPECT_NE((MenuLine("21902") + " ").find(" 2163 "), std::string::npos) << "enabled: " << MenuLine("21902");
    EXPECT_TRUE(win::RenderRemoteWindow(edit, Artifact("menus-list-edit.png")));
    ASSERT_TRUE(input::KeyClick(edit, 'X'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("message This is going to replace your original.  Are you sure?"); },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { return Bytes(file) != original; }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(lumiotest::PeerOutput("/usr/bin/identify -format '%w %h' '" + file + "'"),
              lumiotest::PeerOutput("/usr/bin/identify -format '%w %h' '" + kPicture + "'"));
    // ImageMagick's stretch of each channel with the same clip points, as the in-process case compares.
    const std::string peer = Path("peer.png");
    ASSERT_EQ(lumiotest::PeerSystem("/usr/bin/convert '" + kPicture + "' -auto-orient -channel RGB -contrast-stretch 0x0.5% '" + peer + "'",
                                    /*quiet=*/false),
              0);
    const std::string psnr = lumiotest::PeerOutput("( /usr/bin/compare -metric PSNR '" + file + "' '" + peer + "' null: 2>&1 )");
    EXPECT_GT(std::stod(psnr.empty() ? "0" : psnr), 30.0) << psnr;
}
// A PNG (a camera picture a quarter of its size) turned by the list's Rotate
// Right (G): the program develops nothing (feature 3 is off), so the picture
// is written turned and its original kept. The list's Edit sub-menu then
// offers Discard Originals but not Restore Developed (nothing developed);
// Discard Originals (E, C, the question answered by the program's journal)
// deletes the kept original and leaves the turned picture.
TEST_F(MenusProgram, theListsEditSubMenuDiscardsTheOriginalATurnKept)
{
    fs::remove(Path("pics/camera.jpg"));
    const std::string file = Path("pics/b.png"), kept = Path("pics/[Originals]/b.png");
    ASSERT_EQ(lumiotest::PeerSystem("/usr/bin/convert '" + kPicture + "' -auto-orient -resize 25% -depth 8 '" + file + "'",
                                    /*quiet=*/false),
              0);
    const auto pixels = [](const std::string& path) {
        return lumiotest::PeerOutput("/usr/bin/convert '" + path + "' -depth 8 rgb:- | sha256sum");
    };
    const std::string before = pixels(file);
    const std::string turned = Path("turned.png");
    ASSERT_EQ(lumiotest::PeerSystem("/usr/bin/convert '" + file + "' -rotate 90 '" + turned + "'", /*quiet=*/false), 0);
    const std::string turnedPixels = pixels(turned);
    const HWND list = Start();
    ASSERT_NE(list, nullptr);
    const auto openMenu = [&] {
        EXPECT_TRUE(input::MouseClick(list, kFirstCell));
        EXPECT_TRUE(input::MouseClick(list, kFirstCell, win::test::Button::Right));
        EXPECT_TRUE(WaitFor([&] { return ShownMenus().size() == 1; }, kHangGuardMs));
        return ShownMenus().empty() ? HWND(nullptr) : ShownMenus().front().hwnd;
    };
    HWND items = openMenu();
    ASSERT_NE(items, nullptr);
    ASSERT_TRUE(input::KeyClick(items, 'G'));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(kept) && pixels(file) == turnedPixels; }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(pixels(kept), before);

    items = openMenu();
    ASSERT_NE(items, nullptr);
    ASSERT_TRUE(input::KeyClick(items, 'E'));
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 2; }, kHangGuardMs)) << JournalText();
    const HWND edit = SubMenuOf(items);
    ASSERT_TRUE(WaitFor([&] { return !MenuLine("21902").empty(); }, kHangGuardMs)) << JournalText();
    const std::string line = MenuLine("21902") + " ";
    EXPECT_NE(line.find(" 22121 "), std::string::npos) << "enabled: " << line;
    EXPECT_NE(line.find(" 21901- "), std::string::npos) << "disabled: " << line;
    EXPECT_TRUE(win::RenderRemoteWindow(edit, Artifact("menus-list-edit-discard.png")));
    ASSERT_TRUE(input::KeyClick(edit, 'C'));
    ASSERT_TRUE(WaitFor([&] { return !fs::exists(kept); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(pixels(file), turnedPixels);
}
// View > Check for New Files by the keyboard (Alt+V, N) with the folder's
// watch switched off first (Alt+V, W): a copy of the picture whose name
// differs from it only in letter case is a file of its own and takes the
// selection; a further picture beside a kept-originals folder shows too, but
// the selection stays.
TEST_F(MenusProgram, theViewMenuChecksTheFolderForNewFilesByTheKeyboard)
{
    const HWND list = Start();
    ASSERT_NE(list, nullptr);
    const std::string pics = Path("pics");
    const auto viewMenu = [&](int key) {
        ASSERT_TRUE(input::MouseClick(list, kFirstCell));
        ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
        ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 1; }, kHangGuardMs));
        ASSERT_TRUE(input::KeyClick(ShownMenus().front().hwnd, key));
        ASSERT_TRUE(WaitFor([&] { return ShownMenus().empty(); }, kHangGuardMs));
    };
    viewMenu('W');
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser watch off"); }, kProcessHangGuardMs)) << JournalText();
    fs::copy_file(kPicture, pics + "/Camera.jpg");
    viewMenu('N');
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser checked " + pics + ": 1 new, 0 gone, selected"); },
                        kProcessHangGuardMs))
        << JournalText();
    fs::create_directories(pics + "/[Originals]");
    fs::copy_file(kPicture, pics + "/[Originals]/camera.jpg");
    fs::copy_file(kPicture, pics + "/more.jpg");
    viewMenu('N');
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser checked " + pics + ": 2 new, 0 gone"); },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("menus-check-for-new-files.png")));
}
// Tools > Rotate and Flip by the keyboard (Alt+T, R) on the list's whole
// selection (Ctrl+A) of a camera JPEG and a camera RAW file: the tool is
// handed the JPEG alone (the program's journal writes the hand-over), and
// its wizard, cancelled, changes nothing. The Tools menu offers the tools
// the selection allows (rendered).
TEST_F(MenusProgram, theToolsMenuHandsTheBatchRotationTheSelectedJpegAlone)
{
    fs::copy_file("/usr/share/doc/rawtran/IMG_5952.CR2", Path("pics/raw.CR2"));
    const HWND list = Start();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(input::KeyClick(list, 'T', input::kAlt));
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 1; }, kHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return !MenuLine("2050").empty(); }, kHangGuardMs)) << JournalText();
    // Enabled for the two: converting, turning, resizing, the time stamp, renaming.
    const std::string line = MenuLine("2050") + " ";
    for (const char* enabled : {" 2043 ", " 2044 ", " 2045 ", " 2047 ", " 2220 "})
        EXPECT_NE(line.find(enabled), std::string::npos) << enabled << " in " << line;
    const HWND tools = ShownMenus().front().hwnd;
    EXPECT_TRUE(win::RenderRemoteWindow(tools, Artifact("menus-tools.png")));
    ASSERT_TRUE(input::KeyClick(tools, 'R'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser batch 2044 1: " + Path("pics/camera.jpg")); },
                        kProcessHangGuardMs))
        << JournalText();
    const std::string before = Bytes(Path("pics/camera.jpg"));
    const HWND wizard = input::WaitForRemoteWindow(
                            window,
                            [](const input::RemoteWindowInfo& w) {
                                return w.className == u"#32770" && w.text == u"Rotate and Flip Pictures";
                            },
                            kProcessHangGuardMs)
                            .hwnd;
    ASSERT_NE(wizard, nullptr);
    PostMessageW(wizard, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("batch rotate 2: 0 changed, 0 added"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(Bytes(Path("pics/camera.jpg")), before);
}
// File, Catalog and Tools opened from the bar by the keyboard: the commands
// of the features this program leaves off are not there (private folders
// not allowed: the file menu's two; 25: the develop-settings files; 37, 38,
// 39: RAW export, batch processing, colour-profile conversion), nor are two
// separators side by side where they were. The Create menu holds the
// contact sheet and the screen saver; C opens the contact-sheet dialog on
// the folder's picture.
TEST_F(MenusProgram, theBarsMenusLeaveOutSwitchedOffCommandsAndCreateOffersWhatIsInstalled)
{
    const HWND list = Start();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    const struct
    {
        char key;
        std::string first;
        std::vector<std::string> absent;
    } menus[] = {{'F', "2102", {"21261", "21260"}},
                 {'C', "2053", {"11024", "11026"}},
                 {'T', "2050", {"10576", "11060", "11169"}}};
    for (const auto& m : menus)
    {
        SCOPED_TRACE(std::string(1, m.key));
        const size_t from = FileJournal().size();
        ASSERT_TRUE(input::KeyClick(list, m.key, input::kAlt));
        ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 1; }, kHangGuardMs));
        ASSERT_TRUE(WaitFor([&] { return HasLineFrom("browser popup shape " + m.first, from); }, kHangGuardMs))
            << JournalText();
        const std::string shape = ShapeLine(m.first) + " ";
        for (const std::string& command : m.absent)
            EXPECT_EQ(shape.find(" " + command + " "), std::string::npos) << command << " in " << shape;
        EXPECT_EQ(shape.find(" | | "), std::string::npos) << shape;
        EXPECT_NE(shape.substr(shape.size() - 3), " | ") << shape;
        ASSERT_TRUE(input::KeyClick(ShownMenus().front().hwnd, VK_ESCAPE));
        ASSERT_TRUE(WaitFor([&] { return ShownMenus().empty(); }, kHangGuardMs));
    }

    const size_t from = FileJournal().size();
    ASSERT_TRUE(input::KeyClick(list, 'R', input::kAlt));
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 1; }, kHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return HasLineFrom("browser popup shape 2068", from); }, kHangGuardMs)) << JournalText();
    EXPECT_EQ(ShapeLine("2068"), "browser popup shape 2068 2049");
    EXPECT_EQ(MenuLine("2068"), "browser menu 2068 2049");
    const HWND create = ShownMenus().front().hwnd;
    EXPECT_TRUE(win::RenderRemoteWindow(create, Artifact("menus-create.png")));
    ASSERT_TRUE(input::KeyClick(create, 'C'));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = ::FindWindowW(nullptr, u"Lumio - Create Contact Sheet")) != nullptr; },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(WaitFor([&] { return HasLineStarting("print dialog kind 3 "); }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(input::KeyClick(dialog, VK_ESCAPE));
    EXPECT_TRUE(WaitFor([&] { return ::FindWindowW(nullptr, u"Lumio - Create Contact Sheet") == nullptr; },
                        kProcessHangGuardMs));
}
} // namespace menus_program_test
