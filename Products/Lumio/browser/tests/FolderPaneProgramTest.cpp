// The real Lumio12, started offscreen on a folder of pictures on the user's
// desktop with a registry and XDG folders of its own: its folder pane shows
// the folder tree down to the folder shown, a click on a sub-folder makes the
// list show that folder, and a folder cut (Ctrl+X) and pasted (Ctrl+V) in
// the pane moves on disc; the tree follows that move and a folder deleted in
// the browser's list; a folder dragged onto another in the pane moves there
// after the question the folder-tree options ask for (with the right
// button, after the drop's menu), one renamed in the list is renamed in
// the pane, and one opened or closed in one browser's pane opens or closes
// in a second browser's.
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/AppServices.h"

#include <future>

namespace folder_pane_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kPictures[] = {"2006-08-03-16-29-38-sep-2006-08-03-16-29-38a.jpg",
                                 "2007-01-01-12-00-00-sep-2007-01-01-12-00-00a.jpg",
                                 "2008-06-02-10-03-57-sep-2008-06-02-10-03-57a.jpg"};
constexpr int kFolderPane = 2001;
constexpr int kFavouritesPane = 1997;
constexpr WPARAM kAddToFavourites = 2027;
// The pane-show commands of the folder and favourites panes.
constexpr WPARAM kShowFolders = 1568;
constexpr WPARAM kShowFavourites = 1577;
// The middle of the list's first row.
constexpr POINT kFirstCell{56, 48};

class FolderPaneProgram : public TreeProgramTest
{
protected:
    void SetUp() override
    {
        TreeProgramTest::SetUp();
        // The user's desktop folder (the tree's first root) holds "pics":
        // two pictures, the sub-folders "Archive" (empty) and "Holiday" (one
        // picture).
        pics = root + "/home/Desktop/pics";
        fs::create_directories(pics + "/Archive");
        fs::create_directories(pics + "/Holiday");
        fs::copy_file(std::string(kSamples) + kPictures[0], pics + "/" + kPictures[0]);
        fs::copy_file(std::string(kSamples) + kPictures[1], pics + "/" + kPictures[1]);
        fs::copy_file(std::string(kSamples) + kPictures[2], pics + "/Holiday/" + kPictures[2]);
    }
    // What a start on the pictures shows: the browser, its folder pane, and
    // the folder the pane shows opened on its two sub-folders.
    struct OpenedPane
    {
        pid_t pid = -1;
        HWND window = nullptr;
        HWND pane = nullptr;
        LRESULT shown = 0;
        std::vector<LRESULT> children;
    };
    // Starts the program on the pictures and opens the folder its pane shows.
    void OpenShownFolder(OpenedPane& opened)
    {
        const pid_t pid = opened.pid = Launch(program, {pics});
        opened.window = Browser(pics, pid);
        ASSERT_NE(opened.window, nullptr) << JournalText();
        ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser panes") || !Running(pid); }, kProcessHangGuardMs));
        opened.pane = win::GetRemoteDlgItem(opened.window, kFolderPane);
        ASSERT_NE(opened.pane, nullptr);
        ASSERT_TRUE(WaitFor([&] { return (tree = win::GetRemoteChildOfClass(opened.pane, u"SysTreeView32")) != nullptr; },
                            kProcessHangGuardMs));
        ASSERT_TRUE(WaitFor([&] { return (opened.shown = Next(0, TVGN_CARET)) != 0 && Row(opened.shown) >= 0; },
                            kProcessHangGuardMs));
        ASSERT_TRUE(win::test::input::MouseClick(tree, ButtonPoint(opened.shown)));
        ASSERT_TRUE(WaitFor(
            [&] { return (opened.children = Children(opened.shown)).size() == 2 && Row(opened.children[1]) >= 0; },
            kProcessHangGuardMs));
    }
    std::string pics;
};

TEST_F(FolderPaneProgram, showsTheFolderTreeBrowsesAClickedFolderAndMovesACutFolder)
{
    const pid_t pid = Launch(program, {pics});
    const HWND window = Browser(pics, pid);
    if (!window)
        ADD_FAILURE() << JournalText();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser panes") || !Running(pid); }, kProcessHangGuardMs));
    const HWND pane = win::GetRemoteDlgItem(window, kFolderPane);
    ASSERT_NE(pane, nullptr);
    // The pane makes its tree when it first shows.
    EXPECT_TRUE(WaitFor([&] { return (tree = win::GetRemoteChildOfClass(pane, u"SysTreeView32")) != nullptr; },
                        kProcessHangGuardMs));
    if (!tree)
        win::RenderRemoteWindow(window, Artifact("folder-pane-program-no-tree.png"));
    ASSERT_NE(tree, nullptr) << "the folder pane holds no tree";

    // The pane selects the folder shown, its ancestor open: the desktop, "pics".
    LRESULT shown = 0;
    ASSERT_TRUE(WaitFor([&] { return (shown = Next(0, TVGN_CARET)) != 0 && Row(shown) >= 0; }, kProcessHangGuardMs))
        << "no folder selected in the pane";
    EXPECT_EQ(Depth(shown), 1);
    // Its button opens it: "Archive" and "Holiday", in that order.
    ASSERT_TRUE(input::MouseClick(tree, ButtonPoint(shown)));
    std::vector<LRESULT> children;
    ASSERT_TRUE(WaitFor([&] { return (children = Children(shown)).size() == 2 && Row(children[1]) >= 0; },
                        kProcessHangGuardMs))
        << Children(shown).size() << " children";
    EXPECT_EQ(Row(children[0]), Row(shown) + 1);
    EXPECT_TRUE(win::RenderRemoteWindow(pane, Artifact("folder-pane-program.png")));

    // A click on "Holiday": the browser shows it, the tree's caret on it.
    ASSERT_TRUE(input::MouseClick(tree, LabelPoint(children[1])));
    EXPECT_NE(Browser(pics + "/Holiday", pid), nullptr) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser folder " + pics + "/Holiday"));
    EXPECT_EQ(Next(0, TVGN_CARET), children[1]);

    // Ctrl+X on it, a click on "Archive", Ctrl+V: "Holiday" moves into "Archive".
    ASSERT_TRUE(input::KeyClick(window, 'X', input::kControl));
    ASSERT_TRUE(input::MouseClick(tree, LabelPoint(children[0])));
    EXPECT_NE(Browser(pics + "/Archive", pid), nullptr);
    ASSERT_TRUE(input::KeyClick(window, 'V', input::kControl));
    EXPECT_TRUE(WaitFor(
        [&] { return fs::exists(pics + "/Archive/Holiday/" + kPictures[2]) && !fs::exists(pics + "/Holiday"); },
        kProcessHangGuardMs))
        << JournalText();
    // The tree follows: "pics" holds only "Archive", which holds "Holiday".
    EXPECT_TRUE(WaitFor(
        [&] { return Children(shown) == std::vector<LRESULT>{children[0]} && Children(children[0]).size() == 1; },
        kProcessHangGuardMs))
        << Children(shown).size() << " under pics, " << Children(children[0]).size() << " under Archive";
    EXPECT_TRUE(win::RenderRemoteWindow(pane, Artifact("folder-pane-program-moved.png")));

    // The list shows "Archive": its one row, "Holiday", clicked and deleted
    // there (Ctrl+Delete: to the trash without a question) leaves "Archive"
    // without children in the tree too.
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    // Listed again with the folder moved in: one row.
    EXPECT_TRUE(WaitFor([&] { return LastLineStarting("browser list shown").find(" of 1 ") != std::string::npos; },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, VK_DELETE, input::kControl));
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(pics + "/Archive/Holiday"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(fs::exists(root + "/data/Trash/files/Holiday/" + kPictures[2]));
    EXPECT_TRUE(WaitFor([&] { return Children(children[0]).empty(); }, kProcessHangGuardMs))
        << Children(children[0]).size() << " under Archive";
    EXPECT_EQ(Children(shown), std::vector<LRESULT>{children[0]});
    EXPECT_TRUE(win::RenderRemoteWindow(pane, Artifact("folder-pane-program-deleted.png")));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// A folder cut in the pane (Ctrl+X) keeps its cut look while the clipboard
// holds its path, a second's check after another; a picture copied in the
// list instead (its menu's Copy) ends the cut at the next check: the look
// goes.
TEST_F(FolderPaneProgram, endsAFoldersCutLookOnceAPictureIsCopiedInstead)
{
    OpenedPane opened;
    ASSERT_NO_FATAL_FAILURE(OpenShownFolder(opened));
    const pid_t pid = opened.pid;
    const HWND window = opened.window;
    std::vector<LRESULT> children = opened.children;
    const LRESULT holiday = children[1];
    const auto looksCut = [&] { return (SendMessageW(tree, TVM_GETITEMSTATE, holiday, TVIS_CUT) & TVIS_CUT) != 0; };
    ASSERT_TRUE(input::MouseClick(tree, LabelPoint(holiday)));
    ASSERT_NE(Browser(pics + "/Holiday", pid), nullptr) << JournalText();
    EXPECT_FALSE(looksCut());

    // The folder's icon as the pane draws it: the 16 pixels left of its label.
    const auto icon = [&](const std::string& name) {
        const std::string png = Artifact(name);
        std::vector<COLORREF> pixels;
        if (!win::RenderRemoteWindow(tree, png))
            return pixels;
        const win::test::Image image = win::test::LoadPng(png);
        const int height = static_cast<int>(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
        const POINT label = LabelPoint(holiday);
        for (int y = label.y - height / 2 + 1; y < label.y + height / 2 - 1; ++y)
            for (int x = label.x - 8 - 3 - 16; x < label.x - 8 - 3; ++x)
                if (x >= 0 && y >= 0 && x < image.width && y < image.height)
                    pixels.push_back(image.At(x, y));
        return pixels;
    };
    const std::vector<COLORREF> plain = icon("folder-pane-before-cut.png");
    ASSERT_FALSE(plain.empty());
    ASSERT_TRUE(input::KeyClick(window, 'X', input::kControl));
    ASSERT_TRUE(WaitFor(looksCut, kProcessHangGuardMs)) << JournalText();
    // The cut look: the icon mixed with the highlight.
    EXPECT_TRUE(WaitFor([&] { return icon("folder-pane-cut.png") != plain; }, kHangGuardMs));
    // Checked and still held: the clipboard has the folder's path.
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser cut holds"); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(looksCut());

    // The list's one picture copied instead.
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::MouseClick(list, kFirstCell, win::test::Button::Right));
    const auto popup = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(popup.hwnd, nullptr);
    ASSERT_TRUE(input::KeyClick(popup.hwnd, 'C')); // &Copy
    EXPECT_TRUE(WaitFor([&] { return !looksCut(); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser cut ends")) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return icon("folder-pane-cut-ended.png") == plain; }, kHangGuardMs));
    // Nothing moved.
    EXPECT_TRUE(fs::exists(pics + "/Holiday/" + kPictures[2]));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// File > Add to Favourites makes the folder chosen in the folder pane a
// favourite under the name its dialog proposes ("<name>.desktop" in the favourites folder, which the
// favourites pane shows as its one root); a click on the favourite there
// makes the browser show the folder it leads to.
TEST_F(FolderPaneProgram, addsTheChosenFolderToTheFavouritesAndBrowsesItFromThere)
{
    OpenedPane opened;
    ASSERT_NO_FATAL_FAILURE(OpenShownFolder(opened));
    const pid_t pid = opened.pid;
    const HWND window = opened.window, pane = opened.pane;
    std::vector<LRESULT> children = opened.children;
    // "Holiday" chosen, then File > Add to Favourites.
    ASSERT_TRUE(input::MouseClick(tree, LabelPoint(children[1])));
    ASSERT_NE(Browser(pics + "/Holiday", pid), nullptr) << JournalText();
    PostMessageW(window, WM_COMMAND, kAddToFavourites, 0);
    // The dialog proposes the folder's name; OK takes it.
    HWND named = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (named = FindWindowW(u"#32770", u"Add to Favourites")) != nullptr; },
                        kProcessHangGuardMs))
        << JournalText();
    HWND nameEdit = win::GetRemoteDlgItem(named, 3805);
    ASSERT_NE(nameEdit, nullptr);
    WCHAR proposed[MAX_PATH] = {};
    GetWindowTextW(nameEdit, proposed, MAX_PATH);
    EXPECT_EQ(std::u16string(proposed), u"Holiday");
    EXPECT_TRUE(win::RenderRemoteWindow(named, Artifact("add-to-favourites-233.png")));
    // Its icon (3804) is the folder's large icon: drawn, not blank.
    const HWND icon = win::GetRemoteDlgItem(named, 3804);
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(win::RenderRemoteWindow(icon, Artifact("add-to-favourites-233-icon.png")));
    const win::test::Image drawn = win::test::LoadPng(Artifact("add-to-favourites-233-icon.png"));
    ASSERT_GT(drawn.width, 0);
    int inked = 0;
    for (DWORD pixel : drawn.argb)
        inked += pixel != drawn.argb[0];
    EXPECT_GT(inked, drawn.width * drawn.height / 4) << "the icon is blank";
    PostMessageW(named, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const std::string favourites = root + "/data/Vor Systems/Lumio/Favorites";
    const std::string link = favourites + "/Holiday.desktop";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(link); }, kProcessHangGuardMs)) << JournalText();
    const std::string validated = "desktop-file-validate '" + link + "' 2>&1";
    EXPECT_EQ(std::system(validated.c_str()), 0);

    // The favourites pane: its one root, the favourites folder, holds it.
    const HWND favouritesPane = win::GetRemoteDlgItem(window, kFavouritesPane);
    ASSERT_NE(favouritesPane, nullptr);
    // It stands as a tab behind the folder pane: its pane-show command
    // brings it to the front.
    SendMessageW(window, WM_COMMAND, kShowFavourites, 0);
    ASSERT_TRUE(WaitFor([&] { return (tree = win::GetRemoteChildOfClass(favouritesPane, u"SysTreeView32")) != nullptr; },
                        kProcessHangGuardMs))
        << "the favourites pane holds no tree";
    LRESULT favouritesRoot = 0;
    std::vector<LRESULT> favouriteItems;
    EXPECT_TRUE(WaitFor(
        [&] {
            favouritesRoot = Next(0, TVGN_ROOT);
            favouriteItems = favouritesRoot ? Children(favouritesRoot) : std::vector<LRESULT>{};
            return favouritesRoot && Next(favouritesRoot, TVGN_NEXT) == 0 && favouriteItems.size() == 1;
        },
        kProcessHangGuardMs))
        << (favouritesRoot ? Children(favouritesRoot).size() : 0) << " favourites";
    ASSERT_EQ(favouriteItems.size(), 1u);
    // The folder was empty when the pane first showed: its button opens it.
    if (Row(favouriteItems[0]) < 0)
        ASSERT_TRUE(input::MouseClick(tree, ButtonPoint(favouritesRoot)));
    EXPECT_TRUE(WaitFor([&] { return Row(favouriteItems[0]) == Row(favouritesRoot) + 1; }, kProcessHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(favouritesPane, Artifact("favourites-pane-program.png")));

    // Elsewhere first ("Archive" in the folder pane), then the favourite.
    SendMessageW(window, WM_COMMAND, kShowFolders, 0);
    tree = win::GetRemoteChildOfClass(pane, u"SysTreeView32");
    ASSERT_TRUE(input::MouseClick(tree, LabelPoint(children[0])));
    ASSERT_NE(Browser(pics + "/Archive", pid), nullptr) << JournalText();
    SendMessageW(window, WM_COMMAND, kShowFavourites, 0);
    tree = win::GetRemoteChildOfClass(favouritesPane, u"SysTreeView32");
    ASSERT_TRUE(input::MouseClick(tree, LabelPoint(favouriteItems[0])));
    EXPECT_NE(Browser(pics + "/Holiday", pid), nullptr) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser folder " + pics + "/Holiday"));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
// A folder renamed in the browser's list is renamed in the pane: its item
// takes its place among its siblings by the new name, and a click on it makes
// the browser show the folder under that name.
TEST_F(FolderPaneProgram, followsAFolderRenamedInTheList)
{
    OpenedPane opened;
    ASSERT_NO_FATAL_FAILURE(OpenShownFolder(opened));
    const pid_t pid = opened.pid;
    const HWND window = opened.window, pane = opened.pane;
    LRESULT shown = opened.shown;
    std::vector<LRESULT> children = opened.children;
    // "Archive", the list's first row, renamed "Zoo" there (F2, the name typed, Enter).
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser list size"); }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(window, VK_F2));
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteChildOfClass(list, u"Edit") != nullptr; }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(input::TypeKeys(window, u"Zoo"));
    ASSERT_TRUE(input::KeyClick(window, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(pics + "/Zoo") && !fs::exists(pics + "/Archive"); },
                        kProcessHangGuardMs))
        << JournalText();
    // The same item, now after "Holiday".
    EXPECT_TRUE(WaitFor([&] { return Children(shown) == std::vector<LRESULT>{children[1], children[0]}; },
                        kProcessHangGuardMs))
        << Children(shown).size() << " children";
    EXPECT_TRUE(win::RenderRemoteWindow(pane, Artifact("folder-pane-program-renamed.png")));
    ASSERT_TRUE(input::MouseClick(tree, LabelPoint(children[0])));
    EXPECT_NE(Browser(pics + "/Zoo", pid), nullptr) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser folder " + pics + "/Zoo"));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// A right click on a folder in the pane opens its menu; New Folder ("w")
// makes "New Folder" in it, its label open; Enter keeps the name.
TEST_F(FolderPaneProgram, makesANewFolderFromTheMenuOfARightClickedFolder)
{
    OpenedPane opened;
    ASSERT_NO_FATAL_FAILURE(OpenShownFolder(opened));
    const pid_t pid = opened.pid;
    const HWND window = opened.window;
    std::vector<LRESULT> children = opened.children;
    auto menus = [&] {
        return input::ShownRemoteWindows(window,
                                         [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    };
    ASSERT_TRUE(input::MouseClick(tree, LabelPoint(children[0]), win::test::Button::Right));
    ASSERT_TRUE(WaitFor([&] { return !menus().empty(); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(menus().back().hwnd, Artifact("folder-pane-menu-401.png")));
    ASSERT_TRUE(input::TypeKeys(menus().back().hwnd, u"w"));
    ASSERT_TRUE(WaitFor([&] { return menus().empty(); }, kProcessHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(pics + "/Archive/New Folder"); }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { return win::GetRemoteChildOfClass(tree, u"Edit") != nullptr; }, kProcessHangGuardMs));
    ASSERT_TRUE(input::KeyClick(window, VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return win::GetRemoteChildOfClass(tree, u"Edit") == nullptr; }, kProcessHangGuardMs));
    EXPECT_TRUE(fs::is_directory(pics + "/Archive/New Folder"));
    // The tree shows it below "Archive".
    EXPECT_TRUE(WaitFor([&] { return Children(children[0]).size() == 1; }, kProcessHangGuardMs));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

// With "FolderTreeConfirmMove" set, a folder dragged onto another in the
// pane asks first (the program under test answers its questions with their
// default button, OK, and writes them in its journal), then moves there
// through the file-operation engine, pictures and all; the tree follows.
TEST_F(FolderPaneProgram, movesAFolderDraggedOntoAnotherAfterTheQuestion)
{
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"FolderTreeConfirmMove", 1);
    win32::CloseRegistryHives();
    OpenedPane opened;
    ASSERT_NO_FATAL_FAILURE(OpenShownFolder(opened));
    const pid_t pid = opened.pid;
    const HWND pane = opened.pane;
    LRESULT shown = opened.shown;
    std::vector<LRESULT> children = opened.children;
    // "Holiday" dragged onto "Archive".
    ASSERT_TRUE(input::MouseDrag(tree, LabelPoint(children[1]), LabelPoint(children[0]), win::test::Button::Left, 8));
    EXPECT_TRUE(WaitFor(
        [&] { return fs::exists(pics + "/Archive/Holiday/" + kPictures[2]) && !fs::exists(pics + "/Holiday"); },
        kProcessHangGuardMs))
        << JournalText();
    const std::string question = N(LoadAppString(1128).GetString());
    EXPECT_FALSE(question.empty());
    EXPECT_TRUE(FileJournalHas("message " + question)) << JournalText();
    EXPECT_EQ(std::system(("cmp -s '" + std::string(kSamples) + kPictures[2] + "' '" + pics + "/Archive/Holiday/" +
                           kPictures[2] + "'")
                              .c_str()),
              0);
    // The tree follows: "pics" holds only "Archive", which holds "Holiday".
    EXPECT_TRUE(WaitFor(
        [&] { return Children(shown) == std::vector<LRESULT>{children[0]} && Children(children[0]).size() == 1; },
        kProcessHangGuardMs))
        << Children(shown).size() << " under pics, " << Children(children[0]).size() << " under Archive";
    EXPECT_TRUE(win::RenderRemoteWindow(pane, Artifact("folder-pane-program-dragged.png")));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
// A folder dragged with the right button onto another in the pane asks
// through the drop's menu (408); Copy Here ("c") copies it there, pictures
// and all, and leaves it where it was.
TEST_F(FolderPaneProgram, copiesAFolderDroppedWithTheRightButtonFromTheDropMenu)
{
    OpenedPane opened;
    ASSERT_NO_FATAL_FAILURE(OpenShownFolder(opened));
    const pid_t pid = opened.pid;
    const HWND window = opened.window;
    std::vector<LRESULT> children = opened.children;
    auto menus = [&] {
        return input::ShownRemoteWindows(window,
                                         [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    };
    // "Holiday" dragged onto "Archive"; the drag ends once the menu is answered.
    const POINT from = LabelPoint(children[1]), to = LabelPoint(children[0]);
    std::future<bool> dragged = std::async(std::launch::async, [&] {
        return input::MouseDrag(tree, from, to, win::test::Button::Right, 8);
    });
    const bool menuShown = WaitFor([&] { return !menus().empty(); }, kProcessHangGuardMs);
    EXPECT_TRUE(menuShown) << JournalText();
    if (menuShown)
    {
        EXPECT_TRUE(win::RenderRemoteWindow(menus().back().hwnd, Artifact("folder-pane-drop-menu-408.png")));
        EXPECT_TRUE(input::TypeKeys(menus().back().hwnd, u"c"));
    }
    ASSERT_TRUE(dragged.get());
    const std::string copied = pics + "/Archive/Holiday/" + kPictures[2];
    ASSERT_TRUE(WaitFor([&] { return fs::exists(copied); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(std::system(("cmp -s '" + std::string(kSamples) + kPictures[2] + "' '" + copied + "'").c_str()), 0);
    EXPECT_TRUE(fs::exists(pics + "/Holiday/" + kPictures[2])) << "a copy leaves the folder";
    // The tree shows the copy below "Archive".
    EXPECT_TRUE(WaitFor([&] { return Children(children[0]).size() == 1; }, kProcessHangGuardMs));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
// File > New Window opens a second browser on the pictures: a folder the
// user opens or closes by its button in one browser's folder pane opens or
// closes in the other's.
TEST_F(FolderPaneProgram, opensAndClosesAFolderInTheOtherBrowsersPaneAsTheUserDoesInOne)
{
    fs::create_directories(pics + "/Holiday/Beach");
    OpenedPane opened;
    ASSERT_NO_FATAL_FAILURE(OpenShownFolder(opened));
    const pid_t pid = opened.pid;
    const HWND window = opened.window;
    const HWND firstTree = tree;
    const LRESULT firstPics = opened.shown, firstHoliday = opened.children[1];
    ASSERT_TRUE(input::KeyClick(firstTree, 'F', input::kAlt));
    ASSERT_TRUE(input::KeyClick(firstTree, 'N'));
    const input::RemoteWindowInfo second = input::WaitForRemoteWindow(window, [&](const input::RemoteWindowInfo& w) {
        return w.className == LUMIO_BROWSER_CLASS && w.hwnd != window && !w.parent;
    });
    ASSERT_NE(second.hwnd, nullptr) << "no second browser";
    HWND secondTree = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            HWND pane = win::GetRemoteDlgItem(second.hwnd, kFolderPane);
            secondTree = pane ? win::GetRemoteChildOfClass(pane, u"SysTreeView32") : nullptr;
            return secondTree != nullptr;
        },
        kProcessHangGuardMs))
        << "no folder tree in the second browser";
    // The second pane selects the folder it shows: "pics", closed.
    tree = secondTree;
    LRESULT secondPics = 0;
    ASSERT_TRUE(WaitFor([&] { return (secondPics = Next(0, TVGN_CARET)) != 0 && Row(secondPics) >= 0; },
                        kProcessHangGuardMs));
    const auto isOpen = [](HWND in, LRESULT item) {
        return (SendMessageW(in, TVM_GETITEMSTATE, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    };
    ASSERT_FALSE(isOpen(secondTree, secondPics));

    // Closed and opened again in the first (the second, standing over it,
    // minimised meanwhile): open in the second, its two sub-folders shown
    // there.
    tree = firstTree;
    ShowWindow(second.hwnd, SW_HIDE);
    ASSERT_TRUE(input::MouseClick(firstTree, ButtonPoint(firstPics)));
    ASSERT_TRUE(WaitFor([&] { return !isOpen(firstTree, firstPics); }, kProcessHangGuardMs));
    ASSERT_TRUE(input::MouseClick(firstTree, ButtonPoint(firstPics)));
    ShowWindow(second.hwnd, SW_SHOW);
    tree = secondTree;
    std::vector<LRESULT> secondChildren;
    EXPECT_TRUE(WaitFor(
        [&] {
            return isOpen(secondTree, secondPics) && (secondChildren = Children(secondPics)).size() == 2 &&
                   Row(secondChildren[1]) >= 0;
        },
        kProcessHangGuardMs))
        << JournalText();
    ASSERT_EQ(secondChildren.size(), 2u);
    EXPECT_TRUE(win::RenderRemoteWindow(secondTree, Artifact("folder-pane-second-browser-followed.png")));

    // "Holiday" opened in the second: the first shows "Beach" below it.
    ASSERT_TRUE(input::MouseClick(secondTree, ButtonPoint(secondChildren[1])));
    tree = firstTree;
    EXPECT_TRUE(WaitFor(
        [&] { return isOpen(firstTree, firstHoliday) && Children(firstHoliday).size() == 1; }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(firstTree, Artifact("folder-pane-first-browser-followed.png")));
    // Closed in the second: closed in the first.
    tree = secondTree;
    ASSERT_TRUE(input::MouseClick(secondTree, ButtonPoint(secondChildren[1])));
    EXPECT_TRUE(WaitFor([&] { return !isOpen(firstTree, firstHoliday); }, kProcessHangGuardMs));
    tree = firstTree;
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace folder_pane_program_test
