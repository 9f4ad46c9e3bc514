// The real Lumio12, started offscreen on a folder of camera JPEGs with the
// select probe command plug-in in its plug-in folder: the probe's command,
// run from Tools > Plug-in Commands on the first picture, opens the item
// selection dialog (no taller than the work area)
// with the probe's title and that picture chosen; the
// pictures folder (the test's folder) is listed in it; Select All and Add
// choose its pictures, one more is dragged from the source list into the
// chosen list, and OK hands the probe the chosen paths in list order. The
// dialog's Categories tab lists the pictures of a category clicked in it.
#include "Products/Lumio/app/tests/CommandProbe.h"
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"

#include <fstream>
#include <map>

namespace select_items_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
// The browser's second cell (its first is the sub-folder).
constexpr POINT kSecondCell{56 + 118, 48};
// Inside the first thumbnail of the dialog's lists.
constexpr POINT kFirstDialogCell{50, 50};
constexpr int kSelectAll = 3109;
constexpr int kAdd = 3001;
constexpr int kSourceList = 3105;
constexpr int kChosenList = 3107;
constexpr int kTabs = 3103;
constexpr int kFolderTree = 4101;
constexpr int kCategoryTree = 4102;
// Inside the tab control's second tab ("Categories"), and on the category
// tree's second row (the first category, under the "Categories" heading;
// rows 18 pixels apart).
constexpr POINT kCategoriesTab{90, 10};
constexpr POINT kFirstCategoryRow{60, 26};

class SelectItemsProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fs::create_directories(Path("pics"));
        fs::copy_file(kSamples + "has-lens-info.jpg", Path("pics/a.jpg"));
        fs::copy_file(kSamples + "geodegrees_as_string.jpg", Path("pics/b.jpg"));
        fs::copy_file(kSamples + "2004-01-11-22-45-15-sep-2004-01-11-22-45-15a.jpg", Path("pics/c.jpg"));
        fs::create_directories(Path("pics/sub"));
        // The user's pictures folder is the test's folder: the dialog starts there.
        fs::create_directories(Path("../config"));
        std::ofstream(Path("../config/user-dirs.dirs")) << "XDG_PICTURES_DIR=\"" << Path("pics") << "\"\n";
        const std::string plugIns = program.substr(0, program.find_last_of('/')) + "/PlugIns";
        fs::copy_file(std::string(LUMIO_BROWSER_TEST_PLUGIN_DIR) + "/select_probe.lpx", plugIns + "/select_probe.lpx");
        Set("LUMIO_TEST_SELECT_REPORT", Path("report.txt"));
    }
    void TearDown() override
    {
        if (pid > 0)
            Kill(pid);
        ProgramTest::TearDown();
    }
    std::vector<input::RemoteWindowInfo> ShownMenus() const
    {
        return input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    }
    // A child of the dialog by its id, as the program shows it now.
    input::RemoteWindowInfo Child(HWND dialog, int id) const
    {
        for (const input::RemoteWindowInfo& w : input::ListRemoteWindows(window))
            if (w.parent == dialog && w.id == id)
                return w;
        return {};
    }
    static POINT Middle(const RECT& r) { return POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}; }
    bool Press(HWND dialog, int id)
    {
        const input::RemoteWindowInfo button = Child(dialog, id);
        return button.hwnd && input::MouseClick(button.hwnd, Middle(button.rect));
    }
    // Lumio12 on the folder, its first picture (a.jpg) selected in the list.
    HWND LaunchWithTheFirstPictureSelected()
    {
        pid = Launch(program, {Path("pics")});
        EXPECT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr ||
                                         !Running(pid); },
                            kProcessHangGuardMs));
        EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser panes 1997 2001 2002 2006") || !Running(pid); },
                            kProcessHangGuardMs));
        const HWND list = window ? win::GetRemoteChildOfClass(window, u"VorGroupingList") : nullptr;
        EXPECT_NE(list, nullptr) << JournalText();
        if (!list || !input::MouseClick(list, kSecondCell))
            return nullptr;
        return list;
    }
    // Tools > Plug-in Commands > Choose Pictures; the dialog it opens.
    input::RemoteWindowInfo OpenTheProbesDialog(HWND list)
    {
        if (!input::KeyClick(list, 'T', input::kAlt) || !WaitFor([&] { return ShownMenus().size() == 1; }, kHangGuardMs) ||
            !input::KeyClick(ShownMenus().front().hwnd, 'G') ||
            !WaitFor([&] { return ShownMenus().size() == 2; }, kHangGuardMs))
            return {};
        const HWND tools = ShownMenus().front().hwnd;
        HWND commands = nullptr;
        for (const auto& menu : ShownMenus())
            if (menu.hwnd != tools)
                commands = menu.hwnd;
        if (!commands || !input::KeyClick(commands, 'C'))
            return {};
        return input::WaitForRemoteWindow(
            window, [](const input::RemoteWindowInfo& w) { return w.text == u"Pictures for the Probe"; },
            kProcessHangGuardMs);
    }
    pid_t pid = 0;
    HWND window = nullptr;
};

TEST_F(SelectItemsProgram, thePlugInsCommandHandsItThePicturesChosenInTheDialog)
{
    const HWND list = LaunchWithTheFirstPictureSelected();
    ASSERT_NE(list, nullptr);
    const input::RemoteWindowInfo dialog = OpenTheProbesDialog(list);
    ASSERT_NE(dialog.hwnd, nullptr) << JournalText();
    // Made short enough for the work area.
    RECT monitor{}, work{};
    ASSERT_TRUE(input::RemoteMonitor(dialog.hwnd, &monitor, &work));
    EXPECT_LE(dialog.rect.bottom, work.bottom);
    // The folder is listed once Select All leaves Add enabled.
    ASSERT_TRUE(WaitFor([&] {
        Press(dialog.hwnd, kSelectAll);
        const input::RemoteWindowInfo add = Child(dialog.hwnd, kAdd);
        return add.hwnd && !(add.style & WS_DISABLED);
    }, kProcessHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("select-items-program.png")));
    ASSERT_TRUE(Press(dialog.hwnd, kAdd));

    // The source list's first picture dragged to the chosen list's free end.
    const input::RemoteWindowInfo source = Child(dialog.hwnd, kSourceList);
    const input::RemoteWindowInfo chosen = Child(dialog.hwnd, kChosenList);
    ASSERT_NE(source.hwnd, nullptr);
    ASSERT_NE(chosen.hwnd, nullptr);
    const POINT over{chosen.rect.right - 20 - source.rect.left, chosen.rect.bottom - 20 - source.rect.top};
    ASSERT_TRUE(input::MouseClick(source.hwnd, kFirstDialogCell)); // it alone
    ASSERT_TRUE(input::MouseDrag(source.hwnd, kFirstDialogCell, over));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("select-items-program-chosen.png")));
    ASSERT_TRUE(Press(dialog.hwnd, IDOK));

    ASSERT_TRUE(WaitFor([&] { return ReadProbeReport(Path("report.txt"))["end"] == "1"; }, kProcessHangGuardMs))
        << JournalText();
    auto report = ReadProbeReport(Path("report.txt"));
    EXPECT_EQ(report["code"], "0");
    EXPECT_EQ(report["paths"], "5") << "the one chosen at the start, the three added, the one dragged";
    EXPECT_EQ(report["path0"], Path("pics/a.jpg"));
    std::multiset<std::string> added = {report["path1"], report["path2"], report["path3"]};
    EXPECT_EQ(added, (std::multiset<std::string>{Path("pics/a.jpg"), Path("pics/b.jpg"), Path("pics/c.jpg")}));
    EXPECT_EQ(report["path4"], report["path1"]) << "the source list's first picture, dragged";
}

// The dialog's Categories tab over the catalog the program keeps: a.jpg
// given the first category (Events) from Edit > Categories, that category
// chosen in the tab (a click on its row) lists it
// alone, and Select All, Add and OK hand the probe the picture chosen at the
// start and that one. Without the category's search the folder's three
// pictures would be added.
TEST_F(SelectItemsProgram, theCategoriesTabListsThePicturesOfTheChosenCategory)
{
    const HWND list = LaunchWithTheFirstPictureSelected();
    ASSERT_NE(list, nullptr);
    // Edit > Categories (g) > Events, its first item, lit as the menu opens.
    ASSERT_TRUE(input::KeyClick(list, 'E', input::kAlt));
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 1; }, kHangGuardMs));
    const HWND edit = ShownMenus().front().hwnd;
    ASSERT_TRUE(input::TypeKeys(edit, u"g"));
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().size() == 2; }, kHangGuardMs)) << JournalText();
    HWND categories = nullptr;
    for (const auto& menu : ShownMenus())
        if (menu.hwnd != edit)
            categories = menu.hwnd;
    ASSERT_NE(categories, nullptr);
    ASSERT_TRUE(input::KeyClick(categories, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return ShownMenus().empty(); }, kHangGuardMs));

    const input::RemoteWindowInfo dialog = OpenTheProbesDialog(list);
    ASSERT_NE(dialog.hwnd, nullptr) << JournalText();
    // The start folder is listed before the tab changes (Add enabled by Select All).
    ASSERT_TRUE(WaitFor([&] {
        Press(dialog.hwnd, kSelectAll);
        const input::RemoteWindowInfo add = Child(dialog.hwnd, kAdd);
        return add.hwnd && !(add.style & WS_DISABLED);
    }, kProcessHangGuardMs));
    // The second tab: the category tree in the folder tree's place.
    const input::RemoteWindowInfo tabs = Child(dialog.hwnd, kTabs);
    ASSERT_NE(tabs.hwnd, nullptr);
    ASSERT_TRUE(input::MouseClick(tabs.hwnd, kCategoriesTab));
    ASSERT_TRUE(WaitFor([&] { return Child(dialog.hwnd, kCategoryTree).visible && !Child(dialog.hwnd, kFolderTree).visible; },
                        kHangGuardMs));
    const input::RemoteWindowInfo tree = Child(dialog.hwnd, kCategoryTree);
    ASSERT_TRUE(input::MouseClick(tree.hwnd, kFirstCategoryRow));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("select-items-program-categories.png")));
    ASSERT_TRUE(Press(dialog.hwnd, kSelectAll));
    ASSERT_TRUE(Press(dialog.hwnd, kAdd));
    ASSERT_TRUE(Press(dialog.hwnd, IDOK));

    ASSERT_TRUE(WaitFor([&] { return ReadProbeReport(Path("report.txt"))["end"] == "1"; }, kProcessHangGuardMs))
        << JournalText();
    auto report = ReadProbeReport(Path("report.txt"));
    EXPECT_EQ(report["code"], "0");
    EXPECT_EQ(report["paths"], "2") << "the one chosen at the start and the category's one";
    EXPECT_EQ(report["path0"], Path("pics/a.jpg"));
    EXPECT_EQ(report["path1"], Path("pics/a.jpg"));
}
} // namespace select_items_program_test
