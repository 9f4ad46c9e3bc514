// The built Lumio12 started offscreen on a folder of everyday files, with a
// registry and desktop folders of its own: the file list's Delete puts a
// picture with its XMP sidecar into the desktop's trash (trash-list reads
// both back), Shift+Delete removes both for good, and Rename takes a movie's
// camera thumbnail along.
#include "ProgramFixture.h"

namespace program_test {

using namespace fileopstest;

namespace
{
using TheProgram = ProgramFixture;

TEST_F(TheProgram, deletesAPictureWithItsSidecarToTheTrashAndWithShiftForGood)
{
    struct Case
    {
        const char* folder;
        bool shift;
    };
    for (const Case& c : {Case{"trashed", false}, Case{"gone", true}})
    {
        const std::string folder = root + "/" + c.folder;
        fs::create_directories(folder);
        const std::string picture = Picture(folder + "/a.jpg");
        std::ofstream(picture + ".xmp") << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
        HWND window = Start(folder);
        ASSERT_NE(window, nullptr) << Bytes(root + "/output.txt");
        // The list may still be filling: the command is given until the picture goes.
        EXPECT_TRUE(WaitFor([&] {
            // A click into the list gives it the focus; the keys as a user presses them.
            HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
            if (!list)
                return false;
            win::test::input::MouseClick(list, POINT{8, 8});
            Command(window, kSelectAllImages);
            win::test::input::KeyClick(list, VK_DELETE, c.shift ? win::test::input::kShift
                                                                : win::test::input::kNoModifier);
            return !fs::exists(picture);
        }));
        // The sidecar goes after the picture, within the same command.
        EXPECT_TRUE(WaitFor([&] { return !fs::exists(picture + ".xmp"); })) << c.folder;
        const std::string listed = TrashList();
        for (const std::string& path : {picture, picture + ".xmp"})
            EXPECT_EQ(listed.find(" " + path + "\n") != std::string::npos, !c.shift) << path << "\n" << listed;
        for (pid_t pid : started)
            ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
        started.clear();
    }
}
// (The list shows pictures: a camera's raw file carries the thumbnail here.)
TEST_F(TheProgram, renamesACameraRawInTheListAndItsThumbnailAndSidecarFollow)
{
    const std::string folder = root + "/camera";
    fs::create_directories(folder);
    fs::copy_file(kCameraRaw, folder + "/a.crw");
    std::ofstream(folder + "/a.thm") << "the camera's thumbnail";
    std::ofstream(folder + "/a.xmp") << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    HWND window = Start(folder);
    ASSERT_NE(window, nullptr) << Bytes(root + "/output.txt");
    HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    // The panes stand and the list shows its items: only then is the list's rectangle its last.
    const auto journal = [&] { return Bytes(root + "/journal.txt"); };
    ASSERT_TRUE(WaitFor([&] {
        const std::string text = journal();
        return text.find("browser panes") != std::string::npos && text.find("browser list size") != std::string::npos &&
               text.find("browser list size 0 bytes") == std::string::npos;
    })) << journal();
    // A click on the list's empty part gives it the focus; Home selects the
    // raw file (the only picture), F2 edits its name, the new name is typed over it.
    RECT area{};
    ASSERT_TRUE(win::GetRemoteWindowRect(list, &area));
    ASSERT_TRUE(win::test::input::MouseClick(list, POINT{area.right - area.left - 20, area.bottom - area.top - 20}));
    ASSERT_TRUE(WaitFor([&] {
        HWND focus = nullptr, active = nullptr;
        return win::test::input::RemoteFocus(window, &focus, &active) && focus == list;
    }));
    ASSERT_TRUE(win::test::input::KeyClick(list, VK_HOME));
    ASSERT_TRUE(win::test::input::KeyClick(window, VK_F2));
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteChildOfClass(list, u"Edit") != nullptr; })) << journal();
    ASSERT_TRUE(win::test::input::TypeKeys(window, u"b.crw"));
    ASSERT_TRUE(win::test::input::KeyClick(window, VK_RETURN));
    // The side files are renamed after the picture, within the same command.
    EXPECT_TRUE(WaitFor([&] {
        return fs::exists(folder + "/b.crw") && fs::exists(folder + "/b.thm") && fs::exists(folder + "/b.xmp");
    })) << journal();
    EXPECT_EQ(Bytes(folder + "/b.thm"), "the camera's thumbnail");
    EXPECT_TRUE(fs::exists(folder + "/b.xmp")) << [&] {
        std::string names;
        for (const auto& file : fs::directory_iterator(folder))
            names += file.path().filename().string() + " ";
        return names;
    }();
    for (const char* gone : {"a.crw", "a.thm", "a.xmp"})
        EXPECT_FALSE(fs::exists(folder + "/" + gone)) << gone;
}
} // namespace

} // namespace program_test
