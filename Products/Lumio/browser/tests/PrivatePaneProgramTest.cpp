// The real Lumio12 offscreen with private folders allowed ("AllowPrivateFolders"
// 1, the zip plug-in beside it): the private-folder pane shows the locked
// root without children; Move to the Private Folders (21261) on a folder
// chosen in the list asks its question, then for the password, and the user
// starts over with new private folders (the password typed twice, its 39th
// character refused); the folder leaves for the store and the root opens
// on it; chosen there, the list shows its pictures; Restore (21260) on them
// proposes the folder they came from and moves them back there; Close
// (21257) leaves the root without children again. The same through the
// File menu by the keyboard: Move to the Private Folder (Alt+F, P) offered
// while Restore is not (the store locked), Restore from the Private Folder
// (Alt+F, D) once its pictures are chosen, which cannot move in again;
// Edit > Rename is offered for one of them, not for the two. Private
// pictures put in the image basket leave it as the private folders close.
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Platform/windows/Dialog.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

namespace private_pane_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
// Camera JPEGs that decode (the list shows them as pictures).
const char* const kPictures[] = {"f1-exif.jpg", "f2-exif.jpg"};
constexpr int kPrivatePane = 1998;
constexpr WPARAM kShowPrivateFolders = 1576;
constexpr WPARAM kSelectAllImages = 2039;
constexpr WPARAM kMoveIn = 21261;
constexpr WPARAM kRestore = 21260;
constexpr WPARAM kClose = 21257;
constexpr WPARAM kAddToImageBasket = 2144;
constexpr int kImageBasketPane = 2008;
constexpr int kStartOver = 12223;
constexpr int kPasswordEdit = 12078;
constexpr int kConfirmEdit = 12079;
constexpr int kRestorePathEdit = 4045;
// The middle of the list's first row.
constexpr POINT kFirstCell{56, 48};

class PrivatePaneProgram : public TreeProgramTest
{
protected:
    void SetUp() override
    {
        TreeProgramTest::SetUp();
        // "pics" on the desktop holds the folder "Trip" of two pictures.
        pics = root + "/home/Desktop/pics";
        trip = pics + "/Trip";
        fs::create_directories(trip);
        for (const char* picture : kPictures)
            fs::copy_file(std::string(kSamples) + picture, trip + "/" + picture);
        SetDword(HKEY_LOCAL_MACHINE, LUMIO_PRODUCT_KEY, u"AllowPrivateFolders", 1);
        win32::CloseRegistryHives();
    }
    HWND Dialog(const std::u16string& title) const
    {
        HWND dialog = nullptr;
        WaitFor([&] { return (dialog = FindWindowW(WC_DIALOG, title.c_str())) != nullptr; }, kProcessHangGuardMs);
        return dialog;
    }
    // Clicks into an edit of a dialog and types there once it has the focus.
    void TypeInto(HWND dialog, int id, const std::u16string& text)
    {
        HWND edit = win::GetRemoteDlgItem(dialog, id);
        ASSERT_NE(edit, nullptr) << id;
        ASSERT_TRUE(input::MouseClick(edit, POINT{10, 6}));
        ASSERT_TRUE(WaitFor([&] {
            HWND focus = nullptr, active = nullptr;
            return input::RemoteFocus(dialog, &focus, &active) && focus == edit;
        }));
        ASSERT_TRUE(input::TypeKeys(dialog, text));
        // Every key has arrived once the edit holds as many characters as it takes.
        ASSERT_TRUE(WaitFor([&] {
            return GetWindowTextLengthW(edit) == static_cast<int>(std::min<size_t>(text.size(), 38));
        })) << GetWindowTextLengthW(edit);
    }
    bool PicturesIn(const std::string& folder) const
    {
        for (const char* picture : kPictures)
            if (!fs::exists(folder + "/" + picture))
                return false;
        return true;
    }
    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string pics, trip;
};

TEST_F(PrivatePaneProgram, movesPicturesInWithANewPasswordRestoresThemAndClosesThePrivateFolders)
{
    const pid_t pid = Launch(program, {pics});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid); },
        kProcessHangGuardMs));
    ASSERT_NE(window, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return (HasLineStarting("browser panes") && HasLineStarting("browser list shown")) ||
                                     !Running(pid); },
                        kProcessHangGuardMs))
        << JournalText();

    // The pane, shown: its tool bar above a tree whose one root, locked, has no children.
    const HWND pane = win::GetRemoteDlgItem(window, kPrivatePane);
    ASSERT_NE(pane, nullptr) << "no private-folder pane";
    SendMessageW(window, WM_COMMAND, kShowPrivateFolders, 0);
    ASSERT_TRUE(WaitFor([&] { return (tree = win::GetRemoteChildOfClass(pane, u"SysTreeView32")) != nullptr; },
                        kProcessHangGuardMs));
    EXPECT_NE(win::GetRemoteChildOfClass(pane, u"ToolbarWindow32"), nullptr) << "the pane's tool bar";
    LRESULT privateRoot = 0;
    ASSERT_TRUE(WaitFor([&] { return (privateRoot = Next(0, TVGN_ROOT)) != 0 && Row(privateRoot) == 0; },
                        kProcessHangGuardMs));
    EXPECT_EQ(Next(privateRoot, TVGN_NEXT), 0) << "one root";
    EXPECT_TRUE(Children(privateRoot).empty());
    EXPECT_TRUE(win::RenderRemoteWindow(pane, Artifact("private-pane-locked.png")));

    // "Trip" chosen in the list, then Move to the Private Folders.
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    RECT area{};
    ASSERT_TRUE(win::GetRemoteWindowRect(list, &area));
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(WaitFor([&] {
        HWND focus = nullptr, active = nullptr;
        return input::RemoteFocus(window, &focus, &active) && focus == list;
    }));
    PostMessageW(window, WM_COMMAND, kMoveIn, 0);
    // The question first (OK), then the password: the user starts over.
    HWND question = Dialog(u"Move to the Private Folders");
    ASSERT_NE(question, nullptr) << JournalText();
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    HWND open = Dialog(u"Open Private Folders");
    ASSERT_NE(open, nullptr) << JournalText();
    PostMessageW(open, WM_COMMAND, MAKEWPARAM(kStartOver, BN_CLICKED), 0);
    // A new password twice: 39 characters typed into the first edit, of which it keeps 38, the
    // same 38 in the second: they match, so the dialog closes without a warning.
    HWND create = Dialog(u"New Private Folders");
    ASSERT_NE(create, nullptr) << JournalText();
    const std::u16string password(38, u'p');
    TypeInto(create, kPasswordEdit, password + u"q");
    TypeInto(create, kConfirmEdit, password);
    EXPECT_TRUE(win::RenderRemoteWindow(create, Artifact("private-new-password-12221.png")));
    PostMessageW(create, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);

    // "Trip" leaves the folder for the new store.
    const std::string store = root + "/data/Vor Systems/data/1";
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(trip) && fs::exists(store + "/Restore.zip"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_FALSE(HasLineStarting("message ")) << JournalText();
    // The root shows what came in.
    std::vector<LRESULT> moved;
    ASSERT_TRUE(WaitFor([&] { return !(moved = Children(privateRoot)).empty() && Row(moved[0]) == 1; },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(moved.size(), 1u);
    EXPECT_TRUE(win::RenderRemoteWindow(pane, Artifact("private-pane-open.png")));

    // The folder that came in, chosen in the tree: the list shows the pictures in it.
    ASSERT_TRUE(input::MouseClick(tree, LabelPoint(moved[0])));
    ASSERT_TRUE(WaitFor([&] { return Next(0, TVGN_CARET) == moved[0]; }, kProcessHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return LastLineStarting("browser list shown").find(" of 2 ") != std::string::npos; },
                        kProcessHangGuardMs))
        << JournalText();
    // Restore them: the dialog proposes the folder they came from.
    ASSERT_TRUE(input::MouseClick(list, POINT{area.right - area.left - 20, area.bottom - area.top - 20}));
    ASSERT_TRUE(WaitFor([&] {
        HWND focus = nullptr, active = nullptr;
        return input::RemoteFocus(window, &focus, &active) && focus == list;
    }));
    SendMessageW(window, WM_COMMAND, kSelectAllImages, 0);
    PostMessageW(window, WM_COMMAND, kRestore, 0);
    HWND restore = Dialog(u"Restore from the Private Folders");
    ASSERT_NE(restore, nullptr) << JournalText();
    HWND path = win::GetRemoteDlgItem(restore, kRestorePathEdit);
    ASSERT_NE(path, nullptr);
    WCHAR proposed[MAX_PATH] = {};
    GetWindowTextW(path, proposed, MAX_PATH);
    EXPECT_EQ(N(proposed), trip);
    EXPECT_TRUE(win::RenderRemoteWindow(restore, Artifact("private-restore-12228.png")));
    PostMessageW(restore, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(WaitFor([&] { return PicturesIn(trip); }, kProcessHangGuardMs)) << JournalText();
    for (const char* picture : kPictures)
        EXPECT_EQ(Contents(trip + "/" + picture), Contents(std::string(kSamples) + picture)) << picture;

    // Close: the root has no children any more.
    PostMessageW(window, WM_COMMAND, kClose, 0);
    EXPECT_TRUE(WaitFor([&] { return Next(privateRoot, TVGN_CHILD) == 0; }, kProcessHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(pane, Artifact("private-pane-closed.png")));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
TEST_F(PrivatePaneProgram, theFileMenuMovesAFolderInAndRestoresItsPicturesByTheKeyboard)
{
    const pid_t pid = Launch(program, {pics});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid); },
        kProcessHangGuardMs));
    ASSERT_NE(window, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return (HasLineStarting("browser panes") && HasLineStarting("browser list shown")) ||
                                     !Running(pid); },
                        kProcessHangGuardMs))
        << JournalText();
    const HWND pane = win::GetRemoteDlgItem(window, kPrivatePane);
    ASSERT_NE(pane, nullptr);
    SendMessageW(window, WM_COMMAND, kShowPrivateFolders, 0);
    ASSERT_TRUE(WaitFor([&] { return (tree = win::GetRemoteChildOfClass(pane, u"SysTreeView32")) != nullptr; },
                        kProcessHangGuardMs));
    LRESULT privateRoot = 0;
    ASSERT_TRUE(WaitFor([&] { return (privateRoot = Next(0, TVGN_ROOT)) != 0 && Row(privateRoot) == 0; },
                        kProcessHangGuardMs));
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    const auto listFocused = [&] {
        return WaitFor([&] {
            HWND focus = nullptr, active = nullptr;
            return input::RemoteFocus(window, &focus, &active) && focus == list;
        });
    };
    const auto shownMenus = [&] {
        return input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    };
    // A menu of the bar by Alt and its key: its items as the journal lists
    // them from its first item on (a "-" after a disabled one).
    const auto openMenu = [&](char key, const std::string& first, size_t linesBefore) {
        EXPECT_TRUE(input::KeyClick(list, key, input::kAlt));
        EXPECT_TRUE(WaitFor([&] { return shownMenus().size() == 1; }, kHangGuardMs));
        EXPECT_TRUE(WaitFor([&] {
            const std::vector<std::string> journal = FileJournal();
            for (size_t i = linesBefore; i < journal.size(); ++i)
                if (journal[i].rfind("browser menu " + first, 0) == 0)
                    return true;
            return false;
        }, kHangGuardMs));
        return shownMenus().empty() ? HWND(nullptr) : shownMenus().front().hwnd;
    };
    const auto openFileMenu = [&](size_t linesBefore) { return openMenu('F', "2102", linesBefore); };
    // Edit > Rename (2032) as the Edit menu offers it, the menu closed again.
    const auto renameOffered = [&] {
        HWND edit = openMenu('E', "2103", FileJournal().size());
        const std::string offered = LastLineStarting("browser menu 2103") + " ";
        if (edit)
            EXPECT_TRUE(input::KeyClick(edit, VK_ESCAPE));
        EXPECT_TRUE(WaitFor([&] { return shownMenus().empty(); }, kHangGuardMs));
        EXPECT_TRUE(offered.find(" 2032 ") != std::string::npos || offered.find(" 2032- ") != std::string::npos)
            << offered;
        return offered.find(" 2032 ") != std::string::npos;
    };

    // "Trip" chosen in the list: it may move in, nothing may be restored.
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(listFocused());
    HWND menu = openFileMenu(0);
    ASSERT_NE(menu, nullptr);
    std::string items = LastLineStarting("browser menu 2102") + " ";
    EXPECT_NE(items.find(" 21261 "), std::string::npos) << items;
    EXPECT_NE(items.find(" 21260- "), std::string::npos) << items;
    EXPECT_TRUE(win::RenderRemoteWindow(menu, Artifact("private-file-menu-locked.png")));
    ASSERT_TRUE(input::KeyClick(menu, 'P'));
    // The question answered by Enter (OK), then a new store with its password.
    HWND question = Dialog(u"Move to the Private Folders");
    ASSERT_NE(question, nullptr) << JournalText();
    ASSERT_TRUE(input::KeyClick(question, VK_RETURN));
    HWND open = Dialog(u"Open Private Folders");
    ASSERT_NE(open, nullptr) << JournalText();
    PostMessageW(open, WM_COMMAND, MAKEWPARAM(kStartOver, BN_CLICKED), 0);
    HWND create = Dialog(u"New Private Folders");
    ASSERT_NE(create, nullptr) << JournalText();
    TypeInto(create, kPasswordEdit, u"holiday");
    TypeInto(create, kConfirmEdit, u"holiday");
    ASSERT_TRUE(input::KeyClick(create, VK_RETURN));
    const std::string store = root + "/data/Vor Systems/data/1";
    ASSERT_TRUE(WaitFor([&] { return !fs::exists(trip) && fs::exists(store + "/Restore.zip"); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_FALSE(HasLineStarting("message ")) << JournalText();

    // The folder chosen in the tree, its pictures selected in the list (Ctrl+A).
    std::vector<LRESULT> moved;
    ASSERT_TRUE(WaitFor([&] { return !(moved = Children(privateRoot)).empty() && Row(moved[0]) == 1; },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(input::MouseClick(tree, LabelPoint(moved[0])));
    ASSERT_TRUE(WaitFor([&] { return Next(0, TVGN_CARET) == moved[0]; }, kProcessHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return LastLineStarting("browser list shown").find(" of 2 ") != std::string::npos; },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(listFocused());
    // One picture of a private folder is renamed in place; two are not
    // renamed at all (elsewhere two go to the batch rename).
    EXPECT_TRUE(renameOffered()) << "one private picture";
    // The keys arrive in order: the menu opens on the whole selection.
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    EXPECT_FALSE(renameOffered()) << "two private pictures";
    const size_t lines = FileJournal().size();
    menu = openFileMenu(lines);
    ASSERT_NE(menu, nullptr);
    items = LastLineStarting("browser menu 2102") + " ";
    EXPECT_NE(items.find(" 21261- "), std::string::npos) << items;
    EXPECT_NE(items.find(" 21260 "), std::string::npos) << items;
    EXPECT_TRUE(win::RenderRemoteWindow(menu, Artifact("private-file-menu-open.png")));
    ASSERT_TRUE(input::KeyClick(menu, 'D'));
    HWND restore = Dialog(u"Restore from the Private Folders");
    ASSERT_NE(restore, nullptr) << JournalText();
    HWND path = win::GetRemoteDlgItem(restore, kRestorePathEdit);
    ASSERT_NE(path, nullptr);
    WCHAR proposed[MAX_PATH] = {};
    GetWindowTextW(path, proposed, MAX_PATH);
    EXPECT_EQ(N(proposed), trip);
    ASSERT_TRUE(input::KeyClick(restore, VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return PicturesIn(trip); }, kProcessHangGuardMs)) << JournalText();
    for (const char* picture : kPictures)
        EXPECT_EQ(Contents(trip + "/" + picture), Contents(std::string(kSamples) + picture)) << picture;
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}

TEST_F(PrivatePaneProgram, closingThePrivateFoldersEmptiesTheBrowserShowingOneAndTheImageBasket)
{
    const pid_t pid = Launch(program, {pics});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid); },
        kProcessHangGuardMs));
    ASSERT_NE(window, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return (HasLineStarting("browser panes") && HasLineStarting("browser list shown")) ||
                                     !Running(pid); },
                        kProcessHangGuardMs))
        << JournalText();
    const HWND pane = win::GetRemoteDlgItem(window, kPrivatePane);
    ASSERT_NE(pane, nullptr);
    SendMessageW(window, WM_COMMAND, kShowPrivateFolders, 0);
    ASSERT_TRUE(WaitFor([&] { return (tree = win::GetRemoteChildOfClass(pane, u"SysTreeView32")) != nullptr; },
                        kProcessHangGuardMs));
    LRESULT privateRoot = 0;
    ASSERT_TRUE(WaitFor([&] { return (privateRoot = Next(0, TVGN_ROOT)) != 0 && Row(privateRoot) == 0; },
                        kProcessHangGuardMs));
    const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    const auto listFocused = [&] {
        return WaitFor([&] {
            HWND focus = nullptr, active = nullptr;
            return input::RemoteFocus(window, &focus, &active) && focus == list;
        });
    };

    // "Trip" moved into new private folders.
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(listFocused());
    PostMessageW(window, WM_COMMAND, kMoveIn, 0);
    HWND question = Dialog(u"Move to the Private Folders");
    ASSERT_NE(question, nullptr) << JournalText();
    ASSERT_TRUE(input::KeyClick(question, VK_RETURN));
    HWND open = Dialog(u"Open Private Folders");
    ASSERT_NE(open, nullptr) << JournalText();
    PostMessageW(open, WM_COMMAND, MAKEWPARAM(kStartOver, BN_CLICKED), 0);
    HWND create = Dialog(u"New Private Folders");
    ASSERT_NE(create, nullptr) << JournalText();
    TypeInto(create, kPasswordEdit, u"holiday");
    TypeInto(create, kConfirmEdit, u"holiday");
    ASSERT_TRUE(input::KeyClick(create, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return !fs::exists(trip); }, kProcessHangGuardMs)) << JournalText();

    // Its pictures, chosen in the private tree and selected in the list, go
    // into the image basket.
    std::vector<LRESULT> moved;
    ASSERT_TRUE(WaitFor([&] { return !(moved = Children(privateRoot)).empty() && Row(moved[0]) == 1; },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(input::MouseClick(tree, LabelPoint(moved[0])));
    ASSERT_TRUE(WaitFor([&] { return LastLineStarting("browser list shown").find(" of 2 ") != std::string::npos; },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(listFocused());
    SendMessageW(window, WM_COMMAND, kSelectAllImages, 0);
    SendMessageW(window, WM_COMMAND, kAddToImageBasket, 0);
    ASSERT_TRUE(WaitFor([&] { return LastLineStarting("browser basket ") == "browser basket 2"; }, kProcessHangGuardMs))
        << JournalText();

    // Close: the browser that shows the private folder shows nothing, the
    // basket lets them go, the private root has no children again.
    PostMessageW(window, WM_COMMAND, kClose, 0);
    EXPECT_TRUE(WaitFor([&] { return LastLineStarting("browser basket ") == "browser basket 0"; }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(WaitFor([&] { return LastLineStarting("browser folder") == "browser folder none"; }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("private-closed-browser.png")));
    EXPECT_TRUE(WaitFor([&] { return Next(privateRoot, TVGN_CHILD) == 0; }, kProcessHangGuardMs));
    const HWND basket = win::GetRemoteDlgItem(window, kImageBasketPane);
    ASSERT_NE(basket, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(basket, Artifact("private-closed-image-basket.png")));
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace private_pane_program_test
