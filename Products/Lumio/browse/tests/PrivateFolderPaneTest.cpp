// The private-folder pane over a data manager of the test's own, its store in
// a data folder of the test's own and the zip plug-in beside the program:
// the locked root without children, a mouse selection asking for the
// password (cancelled: the browser shows nothing), a folder of pictures
// moved in and its pictures restored to the folder they came from, the root deleted with its store,
// the close that reaches every pane, and folders dropped on the root.
#include "BrowseTestSupport.h"
#include "HostBrowserFake.h"

#include "Common/foundation/SecretText.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/ItemsTexts.h"
#include "Common/items/PrivateFolders.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/browse/DropMenu.h"
#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/FolderTreeState.h"
#include "Products/Lumio/browse/CrossModeViewState.h"
#include "Products/Lumio/browse/PrivateFolderTreeBar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace PrivateFolderPaneTest_test
{
using namespace browsetest;
namespace fs = std::filesystem;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char16_t* const kPassword = u"open sesame";

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PrivateFolderPane : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        ASSERT_TRUE(GetPlugInManager().IsArchiveFile(u"x.zip")) << "AM_Zip.lpx";
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            previousData = data;
        ::setenv("XDG_DATA_HOME", home.path.c_str(), 1);
        // The user's temporary folder is this test's own too.
        if (const char* tmp = std::getenv("TMPDIR"))
            previousTmp = tmp;
        ::setenv("TMPDIR", temporary.path.c_str(), 1);
        dm.Initialize();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        host = std::make_unique<HostBrowserFake>(store.get());
        host->dataManager = &dm;
        previousPrompts = SetPrivateFolderPrompts(PrivateFolderPrompts{
            .askPassword =
                [this](CSecretText& password, bool& createNew, HWND) {
                    ++asked;
                    if (!typedInTurn.empty())
                    {
                        password.Assign(typedInTurn.front().c_str());
                        typedInTurn.erase(typedInTurn.begin());
                        return;
                    }
                    createNew = startOver;
                    if (!typed.empty() && !startOver)
                        password.Assign(typed.c_str());
                },
            .askNewPassword = [this](CSecretText& password, HWND) { ++askedNew; password.Assign(typed.c_str()); },
        });
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& request) {
            messages.push_back(request.text);
            if (!answersInTurn.empty())
            {
                const int next = answersInTurn.front();
                answersInTurn.erase(answersInTurn.begin());
                return next;
            }
            return answer;
        });
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 420, nullptr, nullptr));
        pane = std::make_unique<CPrivateFolderTreeBar>(host.get());
        ASSERT_TRUE(pane->Create(u"Private Folders", &parent, CRect(0, 0, 260, 400), CPrivateFolderTreeBar::kPrivatePaneId,
                                 WS_CHILD | WS_VISIBLE));
        pane->SendMessage(WM_SHOWWINDOW, TRUE, 0);
        ASSERT_TRUE(pane->HasContents() || pane->CreateContents());
        ASSERT_TRUE(win::test::PumpUntil([&] { return Tree()->GetRootItem() != nullptr; }));
    }
    void TearDown() override
    {
        if (pane)
            pane->DestroyWindow();
        pane.reset();
        parent.DestroyWindow();
        win::test::PumpUntilIdle();
        SetPrivateFolderPrompts(previousPrompts);
        win::SetMessageBoxAnswerer(previousAnswerer);
        previousData ? ::setenv("XDG_DATA_HOME", previousData->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
        previousTmp ? ::setenv("TMPDIR", previousTmp->c_str(), 1) : ::unsetenv("TMPDIR");
    }
    CPrivateFolderTreeCtrl* Tree() const { return pane->GetPrivateTree(); }
    HTREEITEM Root() const { return Tree()->GetRootItem(); }
    std::vector<std::string> ChildNames()
    {
        std::vector<std::string> names;
        for (HTREEITEM c = Tree()->GetChildItem(Root()); c; c = Tree()->GetNextSiblingItem(c))
            names.push_back(win32::Utf16ToUtf8(std::u16string(Tree()->GetItemText(c).GetString())));
        return names;
    }
    bool WaitForChildren(size_t count)
    {
        return win::test::PumpUntil([&] {
            Tree()->Expand(Root(), TVE_EXPAND);
            return ChildNames().size() == count;
        });
    }
    // A folder "Trip" with two camera JPEGs, its entry alone.
    CDirRefTable Trip()
    {
        trip = folder.Path("Trip");
        fs::create_directories(trip);
        for (const char* name : {"f1-exif.jpg", "f2-exif.jpg"})
            fs::copy_file(std::string(kSamples) + name, trip + "/" + name);
        CDirRefTable one;
        one.Add(dm.GetDirEntry(win32::Utf8ToUtf16(trip).c_str()));
        return one;
    }
    void Click(HTREEITEM item)
    {
        RECT label{};
        Tree()->GetItemRect(item, &label, TRUE);
        win::test::Click(win::test::ScreenPoint(Tree()->GetSafeHwnd(), label.left + 4, (label.top + label.bottom) / 2));
        win::test::PumpUntilIdle();
    }
    std::string Store() const { return home.path + "/Vor Systems/data/1"; }

    PrivateRegistry registry;
    ProgramTexts texts;
    ScratchFolder folder, home, temporary;
    std::optional<std::string> previousData, previousTmp;
    CDataManager dm{u"", 0};
    std::unique_ptr<COptions> store;
    std::unique_ptr<HostBrowserFake> host;
    CWnd parent;
    std::unique_ptr<CPrivateFolderTreeBar> pane;
    std::u16string typed;
    // Asked in turn before `typed` (the password prompt) and `answer` (the
    // message boxes).
    std::vector<std::u16string> typedInTurn;
    std::vector<int> answersInTurn;
    bool startOver = false;
    int asked = 0, askedNew = 0;
    int answer = IDYES;
    std::vector<std::u16string> messages;
    std::string trip;
    PrivateFolderPrompts previousPrompts;
    win::MessageBoxAnswerer previousAnswerer;
};

TEST_F(PrivateFolderPane, aLockedRootHasNoChildrenAndACancelledPasswordShowsNothing)
{
    EXPECT_EQ(Tree()->GetNextSiblingItem(Root()), nullptr) << "one root";
    EXPECT_EQ(std::u16string(Tree()->GetItemText(Root()).GetString()), u"Private Folders");
    EXPECT_TRUE(ChildNames().empty());
    EXPECT_NE(pane->GetToolBar(), nullptr);
    // The tree sits below the tool bar.
    RECT bar{}, tree{};
    ::GetWindowRect(pane->GetToolBar()->GetSafeHwnd(), &bar);
    ::GetWindowRect(Tree()->GetSafeHwnd(), &tree);
    EXPECT_GE(tree.top, bar.bottom);
    // A click on the locked root asks; cancelled, the browser shows an empty list.
    Click(Root());
    EXPECT_EQ(asked, 1);
    ASSERT_FALSE(host->browsed.empty());
    EXPECT_EQ(host->browsed.back().GetCount(), 0);
    EXPECT_FALSE(Tree()->IsPrivateOpen());
}

TEST_F(PrivateFolderPane, picturesMovedInShowBelowTheRootAndGoBackWhereTheyCameFrom)
{
    const CDirRefTable tripFolder = Trip();
    typed = kPassword;
    startOver = true;
    // The first move asks for the password: new private folders instead.
    ASSERT_EQ(pane->MoveIn(tripFolder), 0) << (messages.empty() ? "" : win32::Utf16ToUtf8(messages.back()));
    EXPECT_TRUE(Tree()->IsPrivateOpen());
    EXPECT_TRUE(fs::exists(Store() + "/Restore.zip"));
    EXPECT_FALSE(fs::exists(trip));
    ASSERT_TRUE(WaitForChildren(1)) << ChildNames().size();
    EXPECT_EQ(ChildNames(), std::vector<std::string>{"Trip"});

    // The folder that came in holds the two pictures; they go back.
    HTREEITEM tripItem = Tree()->GetChildItem(Root());
    const DirEntryRefCountPtr privateTrip = Tree()->GetItemEntry(tripItem);
    ASSERT_FALSE(privateTrip.IsNull());
    CDirRefTable inside;
    privateTrip->GetFolder()->GetEntries(privateTrip, &inside, 0, TRUE, 0, nullptr, FALSE);
    ASSERT_EQ(inside.GetCount(), 2);
    EXPECT_EQ(win32::Utf16ToUtf8(pane->ProposeRestoreFolder(inside)), trip);
    ASSERT_EQ(pane->RestoreTo(inside, win32::Utf8ToUtf16(trip)), 0)
        << (messages.empty() ? "" : win32::Utf16ToUtf8(messages.back()));
    for (const char* name : {"f1-exif.jpg", "f2-exif.jpg"})
        EXPECT_EQ(Bytes(trip + "/" + name), Bytes(std::string(kSamples) + name)) << name;
    EXPECT_TRUE(messages.empty());
}

// The record of a mode switch maps the folder of a picture the viewer
// showed in the private folders to the private-folder root while they are
// open; a folder elsewhere, an empty one, and the private folder once they
// are locked stay as they are.
TEST_F(PrivateFolderPane, aPictureInAnOpenPrivateFolderIsShownFromThePrivateFolderRoot)
{
    const CDirRefTable tripFolder = Trip();
    typed = kPassword;
    startOver = true;
    ASSERT_EQ(pane->MoveIn(tripFolder), 0) << (messages.empty() ? "" : win32::Utf16ToUtf8(messages.back()));
    ASSERT_TRUE(WaitForChildren(1));
    const DirEntryRefCountPtr privateTrip = Tree()->GetItemEntry(Tree()->GetChildItem(Root()));
    ASSERT_FALSE(privateTrip.IsNull());
    CDirRefTable inside;
    privateTrip->GetFolder()->GetEntries(privateTrip, &inside, 0, TRUE, 0, nullptr, FALSE);
    ASSERT_EQ(inside.GetCount(), 2);
    // The viewer's folder: its picture's parent.
    DirEntryRefCountPtr pictureFolder;
    inside.GetAt(0)->GetParent(pictureFolder, /*followShortcut=*/FALSE);
    ASSERT_FALSE(pictureFolder.IsNull());
    ASSERT_EQ(pictureFolder->GetFolderKind(), CrossModeViewState::kPrivateFolderKind);
    const DirEntryRefCountPtr root = dm.GetFixedRoot(CFolderFactory::PrivateFolders);
    fs::create_directories(folder.Path("Elsewhere"));
    const DirEntryRefCountPtr elsewhere = dm.GetDirEntry(win32::Utf8ToUtf16(folder.Path("Elsewhere")).c_str());
    struct Case
    {
        const char* what;
        DirEntryRefCountPtr folder;
        bool toRoot;
    };
    const Case cases[] = {
        {"the private folder", pictureFolder, true},
        {"a folder elsewhere", elsewhere, false},
        {"no folder", DirEntryRefCountPtr(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DirEntryRefCountPtr mapped = c.folder;
        CrossModeViewState::MapPrivateFolderToRoot(&dm, mapped);
        if (c.toRoot)
            EXPECT_TRUE(!mapped.IsNull() && mapped->IsSameEntry(root));
        else
            EXPECT_EQ(mapped.IsNull() ? std::u16string() : std::u16string(mapped->GetPath(FALSE).GetText()),
                      c.folder.IsNull() ? std::u16string() : std::u16string(c.folder->GetPath(FALSE).GetText()));
    }
    // Locked: the folder stays.
    pane->SendMessage(WM_COMMAND, CPrivateFolderTreeBar::kCommandClose, 0);
    win::test::PumpUntilIdle();
    ASSERT_FALSE(Tree()->IsPrivateOpen());
    DirEntryRefCountPtr locked = pictureFolder;
    CrossModeViewState::MapPrivateFolderToRoot(&dm, locked);
    EXPECT_FALSE(locked->IsSameEntry(root)) << "mapped while locked";
}

TEST_F(PrivateFolderPane, closingLocksThePrivateFoldersInEveryPane)
{
    typed = kPassword;
    ASSERT_TRUE(pane->CreatePrivateFolder()) << (messages.empty() ? "" : win32::Utf16ToUtf8(messages.back()));
    ASSERT_EQ(pane->MoveIn(Trip()), 0);
    ASSERT_TRUE(WaitForChildren(1));
    pane->SendMessage(WM_COMMAND, CPrivateFolderTreeBar::kCommandClose, 0);
    EXPECT_FALSE(Tree()->IsPrivateOpen());
    EXPECT_TRUE(win::test::PumpUntil([&] { return Tree()->GetChildItem(Root()) == nullptr; }));
    // Open again with the password: the folder is back.
    startOver = false;
    pane->SendMessage(WM_COMMAND, CPrivateFolderTreeBar::kCommandOpen, 0);
    EXPECT_TRUE(Tree()->IsPrivateOpen());
    EXPECT_TRUE(WaitForChildren(1));
}

// A click on the locked root with a wrong password: the question whether to
// try again (17295), Yes asks again, as often as the user answers Yes; No
// leaves the private folders locked and the browser showing nothing.
TEST_F(PrivateFolderPane, aWrongPasswordAsksAgainUntilTheRightOneOrNo)
{
    typed = kPassword;
    ASSERT_TRUE(pane->CreatePrivateFolder());
    ASSERT_EQ(pane->MoveIn(Trip()), 0);
    const std::u16string question = LoadItemsString(17295).GetText();
    struct Case
    {
        const char* what;
        std::vector<std::u16string> typed;
        std::vector<int> answers;
        int asked;
        bool open;
    };
    const Case cases[] = {
        {"wrong, Yes, right", {u"open Sesame", kPassword}, {IDYES}, 2, true},
        {"wrong, No", {u"sesame"}, {IDNO}, 1, false},
        {"wrong twice, Yes twice, right", {u"x", u"open sesame ", kPassword}, {IDYES, IDYES}, 3, true},
        {"wrong, Yes, wrong, No", {u"a", u"b"}, {IDYES, IDNO}, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        pane->SendMessage(WM_COMMAND, CPrivateFolderTreeBar::kCommandClose, 0);
        ASSERT_FALSE(Tree()->IsPrivateOpen());
        ASSERT_TRUE(win::test::PumpUntil([&] { return Tree()->GetChildItem(Root()) == nullptr; }));
        Tree()->SelectItem(nullptr);
        win::test::PumpUntilIdle();
        asked = 0;
        messages.clear();
        host->browsed.clear();
        typedInTurn = c.typed;
        answersInTurn = c.answers;
        Click(Root());
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(messages, std::vector<std::u16string>(c.answers.size(), question));
        EXPECT_EQ(Tree()->IsPrivateOpen(), c.open);
        ASSERT_FALSE(host->browsed.empty());
        if (c.open)
        {
            // The browser shows the root, the tree its folder.
            ASSERT_EQ(host->browsed.back().GetCount(), 1);
            EXPECT_EQ(host->browsed.back().GetAt(0)->GetKind(), CPrivateFolderTreeCtrl::kPrivateRootKind);
            EXPECT_TRUE(WaitForChildren(1));
        }
        else
        {
            EXPECT_EQ(host->browsed.back().GetCount(), 0) << "the browser shows nothing";
            EXPECT_TRUE(ChildNames().empty());
        }
    }
}

// The pane's bar offers open while the private folders are locked and close
// while they are open; the root's menu (21255) open and new while locked,
// close while open, restore only for a folder below the root; its commands
// run from there.
TEST_F(PrivateFolderPane, itsBarAndMenuOfferOpenWhileLockedAndCloseWhileOpen)
{
    using Bar = CPrivateFolderTreeBar;
    const UINT kDelete = CFolderTreeCtrl::kCommandDelete;
    const auto barEnabled = [&](UINT id) {
        return pane->GetToolBar()->SendMessage(TB_ISBUTTONENABLED, id, 0) != 0;
    };
    // The menu of an item: its commands, the greyed ones, and the one chosen.
    struct Shown
    {
        std::vector<UINT> ids, greyed;
    };
    const auto menuOf = [&](HTREEITEM item, UINT choose) {
        Shown shown;
        const win::PopupMenuAnswerer previous = win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
            for (int i = 0; i < GetMenuItemCount(request.menu); ++i)
                if (const UINT id = GetMenuItemID(request.menu, i); id != 0 && id != MENU_ITEM_NONE)
                {
                    shown.ids.push_back(id);
                    if (GetMenuState(request.menu, id, MF_BYCOMMAND) & MF_GRAYED)
                        shown.greyed.push_back(id);
                }
            return static_cast<int>(choose);
        });
        RECT label{};
        Tree()->GetItemRect(item, &label, TRUE);
        win::test::Click(win::test::ScreenPoint(Tree()->GetSafeHwnd(), label.left + 4, (label.top + label.bottom) / 2),
                         win::test::Button::Right);
        win::test::PumpUntilIdle();
        win::SetPopupMenuAnswerer(previous);
        return shown;
    };

    // No store yet: locked.
    ASSERT_NE(pane->GetToolBar(), nullptr);
    EXPECT_TRUE(barEnabled(Bar::kCommandOpen));
    EXPECT_FALSE(barEnabled(Bar::kCommandClose));
    Shown shown = menuOf(Root(), 0);
    EXPECT_EQ(shown.ids, (std::vector<UINT>{Bar::kCommandOpen, Bar::kCommandCreate, Bar::kCommandRestore, kDelete}));
    EXPECT_EQ(shown.greyed, (std::vector<UINT>{Bar::kCommandRestore, kDelete}));

    // New private folders from the menu: open at once.
    typed = kPassword;
    menuOf(Root(), Bar::kCommandCreate);
    ASSERT_TRUE(Tree()->IsPrivateOpen()) << askedNew << " new passwords asked";
    EXPECT_FALSE(barEnabled(Bar::kCommandOpen));
    EXPECT_TRUE(barEnabled(Bar::kCommandClose));
    ASSERT_EQ(pane->MoveIn(Trip()), 0);
    ASSERT_TRUE(WaitForChildren(1));
    shown = menuOf(Root(), 0);
    EXPECT_EQ(shown.ids, (std::vector<UINT>{Bar::kCommandClose, Bar::kCommandRestore, kDelete}));
    EXPECT_EQ(shown.greyed, (std::vector<UINT>{Bar::kCommandRestore})) << "the root itself is not restored";
    shown = menuOf(Tree()->GetChildItem(Root()), 0);
    EXPECT_TRUE(shown.greyed.empty()) << "a folder below the root is restored and deleted";

    // Closed from the menu: locked in the tree and on the bar.
    menuOf(Root(), Bar::kCommandClose);
    EXPECT_FALSE(Tree()->IsPrivateOpen());
    EXPECT_TRUE(barEnabled(Bar::kCommandOpen));
    EXPECT_FALSE(barEnabled(Bar::kCommandClose));
    EXPECT_TRUE(win::test::PumpUntil([&] { return Tree()->GetChildItem(Root()) == nullptr; }));

    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    fs::create_directories(artifacts);
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(pane->GetSafeHwnd()), artifacts + "/private-pane-locked.png"));

    // Opened by a click on the root: the bar follows.
    Tree()->SelectItem(nullptr);
    win::test::PumpUntilIdle();
    Click(Root());
    ASSERT_TRUE(Tree()->IsPrivateOpen());
    EXPECT_FALSE(barEnabled(Bar::kCommandOpen));
    EXPECT_TRUE(barEnabled(Bar::kCommandClose));
    ASSERT_TRUE(WaitForChildren(1));
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(pane->GetSafeHwnd()), artifacts + "/private-pane-open.png"));
}

// A snapshot of the pane's tree (a private-folder snapshot) given to a pane
// made while the private folders were locked, after they opened elsewhere:
// its root is listed afresh, opened, and the caret comes back on the folder.
TEST_F(PrivateFolderPane, aSnapshotComesBackInAPaneMadeWhileTheFoldersWereLocked)
{
    typed = kPassword;
    ASSERT_TRUE(pane->CreatePrivateFolder());
    ASSERT_EQ(pane->MoveIn(Trip()), 0);
    ASSERT_TRUE(WaitForChildren(1));
    HTREEITEM tripItem = Tree()->GetChildItem(Root());
    Tree()->SelectItem(tripItem);
    Tree()->SetCaretItem(tripItem);
    win::test::PumpUntilIdle();
    const std::unique_ptr<FolderTreeStateBase> state = pane->SaveTreeState();
    ASSERT_NE(dynamic_cast<PrivateFolderTreeState*>(state.get()), nullptr);
    pane->SendMessage(WM_COMMAND, CPrivateFolderTreeBar::kCommandClose, 0);
    ASSERT_FALSE(Tree()->IsPrivateOpen());

    // The second pane lists the locked root: no children.
    CPrivateFolderTreeBar second(host.get());
    ASSERT_TRUE(second.Create(u"Private Folders", &parent, CRect(0, 0, 260, 400), CPrivateFolderTreeBar::kPrivatePaneId,
                              WS_CHILD | WS_VISIBLE));
    second.SendMessage(WM_SHOWWINDOW, TRUE, 0);
    ASSERT_TRUE(second.HasContents() || second.CreateContents());
    CPrivateFolderTreeCtrl* other = second.GetPrivateTree();
    ASSERT_TRUE(win::test::PumpUntil([&] { return other->GetRootItem() != nullptr; }));
    win::test::PumpUntilIdle();
    ASSERT_EQ(other->GetChildItem(other->GetRootItem()), nullptr);
    // Opened through the first pane, which alone fills again.
    ASSERT_TRUE(pane->OpenPrivateFolder());
    second.RestoreTreeState(*state);
    const auto caretName = [&] {
        HTREEITEM caret = other->GetCaretItem();
        return caret ? win32::Utf16ToUtf8(std::u16string(other->GetItemText(caret).GetString())) : std::string();
    };
    EXPECT_TRUE(win::test::PumpUntil([&] { return caretName() == "Trip"; })) << "caret on '" << caretName() << "'";
    EXPECT_TRUE(other->GetItemState(other->GetRootItem(), TVIS_EXPANDED) & TVIS_EXPANDED);
    second.DestroyWindow();
    win::test::PumpUntilIdle();
}

TEST_F(PrivateFolderPane, deletingTheRootDeletesTheStoreOnlyAfterYes)
{
    typed = kPassword;
    ASSERT_TRUE(pane->CreatePrivateFolder()) << askedNew << " new passwords asked, " << messages.size() << " messages";
    ASSERT_EQ(pane->MoveIn(Trip()), 0);
    Tree()->SelectItem(Root());
    answer = IDNO;
    EXPECT_FALSE(Tree()->DeleteFolder());
    EXPECT_TRUE(fs::exists(Store() + "/Restore.zip"));
    ASSERT_EQ(messages.size(), 1u);
    answer = IDYES;
    EXPECT_TRUE(Tree()->DeleteFolder());
    EXPECT_FALSE(fs::exists(Store()));
    EXPECT_FALSE(Tree()->IsPrivateOpen());
}
} // namespace PrivateFolderPaneTest_test

namespace PrivateFolderPaneTest_test
{
// The drive table of the test: the disc at the root fixed, a memory card
// mounted on `card`; the real table again when it goes.
class CardMounted
{
public:
    CardMounted(const std::string& scratch, const std::string& card)
    {
        fs::create_directories(scratch + "/sys/block");
        win32::SetSysfsRootForTests(scratch + "/sys");
        std::ofstream(scratch + "/mountinfo") << "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                              << "41 21 179:1 / " << card << " rw - vfat /dev/mmcblk0p1 rw\n";
        win32::SetMountTableFileForTests(scratch + "/mountinfo");
    }
    ~CardMounted()
    {
        win32::SetMountTableFileForTests("");
        win32::SetSysfsRootForTests("");
    }
};

// Folders dropped on the private root go in: while locked only after the
// password (cancelled: nothing moves), from the fixed disc moved with a
// record of where they came from, from a memory card copied; a link is
// refused; the right button offers move and copy, move the default.
TEST_F(PrivateFolderPane, foldersDroppedOnTheRootMoveInAfterThePasswordAndAreCopiedFromAMemoryCard)
{
    const std::string card = fs::canonical(folder.path).string() + "/card";
    fs::create_directories(card + "/DCIM");
    fs::copy_file(std::string(kSamples) + "f1-exif.jpg", card + "/DCIM/f1-exif.jpg");
    const CardMounted mounted(temporary.path, card);
    dm.GetFolderFactory()->RefreshDrives();
    Trip();
    const win::DragData trip{.files = {win32::Utf8ToUtf16(this->trip)}};
    const win::DragData dcim{.files = {win32::Utf8ToUtf16(card + "/DCIM")}};
    constexpr DWORD kCopyMove = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    auto dropOnRoot = [&](const win::DragData& data, DWORD keys, DWORD allowed) {
        RECT label{};
        Tree()->GetItemRect(Root(), &label, TRUE);
        const POINT at{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
        return win::test::DropDataFromDesktop(Tree()->GetSafeHwnd(), at, data, keys, allowed);
    };
    {
        SCOPED_TRACE("locked, the password cancelled");
        RECT client{};
        Tree()->GetClientRect(&client);
        EXPECT_EQ(win::test::DragDataOverFromDesktop(Tree()->GetSafeHwnd(), POINT{4, client.bottom - 4}, trip,
                                                     MK_LBUTTON, kCopyMove),
                  DWORD(DROPEFFECT_NONE))
            << "off the items";
        win::test::DragLeaveFromDesktop(Tree()->GetSafeHwnd());
        EXPECT_EQ(dropOnRoot(trip, MK_LBUTTON, kCopyMove), DWORD(DROPEFFECT_NONE));
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(Tree()->IsPrivateOpen());
        EXPECT_TRUE(fs::exists(this->trip + "/f1-exif.jpg"));
    }
    {
        SCOPED_TRACE("locked, new private folders made at the question: moved in");
        typed = kPassword;
        startOver = true;
        EXPECT_EQ(dropOnRoot(trip, MK_LBUTTON | MK_CONTROL, kCopyMove), DWORD(DROPEFFECT_MOVE))
            << (messages.empty() ? "" : win32::Utf16ToUtf8(messages.back()));
        EXPECT_EQ(asked, 2);
        EXPECT_TRUE(Tree()->IsPrivateOpen());
        EXPECT_FALSE(fs::exists(this->trip)) << "no copy stays outside";
        ASSERT_TRUE(WaitForChildren(1));
        EXPECT_EQ(ChildNames(), std::vector<std::string>{"Trip"});
        // Where it came from is on record: a restore proposes it.
        const DirEntryRefCountPtr privateTrip = Tree()->GetItemEntry(Tree()->GetChildItem(Root()));
        ASSERT_FALSE(privateTrip.IsNull());
        CDirRefTable inside;
        privateTrip->GetFolder()->GetEntries(privateTrip, &inside, 0, TRUE, 0, nullptr, FALSE);
        ASSERT_EQ(inside.GetCount(), 2);
        EXPECT_EQ(win32::Utf16ToUtf8(pane->ProposeRestoreFolder(inside)), this->trip);
    }
    {
        SCOPED_TRACE("from the memory card: copied");
        EXPECT_EQ(dropOnRoot(dcim, MK_LBUTTON, kCopyMove | DROPEFFECT_LINK), DWORD(DROPEFFECT_COPY));
        EXPECT_EQ(Bytes(card + "/DCIM/f1-exif.jpg"), Bytes(std::string(kSamples) + "f1-exif.jpg"))
            << "the card stays as it was";
        ASSERT_TRUE(WaitForChildren(2));
        EXPECT_EQ(ChildNames(), (std::vector<std::string>{"DCIM", "Trip"}));
        EXPECT_EQ(asked, 2) << "open: no question";
    }
    {
        SCOPED_TRACE("a link, and the right button's menu");
        fs::create_directories(card + "/More");
        const win::DragData more{.files = {win32::Utf8ToUtf16(card + "/More")}};
        EXPECT_EQ(dropOnRoot(more, MK_LBUTTON | MK_CONTROL | MK_SHIFT, DROPEFFECT_LINK), DWORD(DROPEFFECT_NONE));
        std::vector<UINT> offered;
        UINT defaultCommand = 0;
        const win::PopupMenuAnswerer previous = win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
            for (int i = 0; i < GetMenuItemCount(request.menu); ++i)
                if (const UINT id = GetMenuItemID(request.menu, i); id != 0 && id != MENU_ITEM_NONE)
                {
                    offered.push_back(id);
                    MENUITEMINFOW info{};
                    info.cbSize = sizeof(info);
                    info.fMask = MIIM_STATE;
                    if (GetMenuItemInfoW(request.menu, static_cast<UINT>(i), /*byPosition=*/TRUE, &info) &&
                        (info.fState & MFS_DEFAULT))
                        defaultCommand = id;
                }
            return static_cast<int>(browse::kDropMenuCancel);
        });
        EXPECT_EQ(dropOnRoot(more, MK_RBUTTON, kCopyMove | DROPEFFECT_LINK), DWORD(DROPEFFECT_NONE));
        win::SetPopupMenuAnswerer(previous);
        EXPECT_EQ(offered, (std::vector<UINT>{browse::kDropMenuMove, browse::kDropMenuCopy, browse::kDropMenuCancel}));
        EXPECT_EQ(defaultCommand, static_cast<UINT>(browse::kDropMenuMove));
        EXPECT_TRUE(fs::is_directory(card + "/More"));
    }
}
} // namespace PrivateFolderPaneTest_test
