// The folder tree control over its model on folder trees made by the test:
// sibling order, deferred expansion, new folders, renaming in place with its
// warnings and limits, selections reached by select tasks, and items of
// nodes removed on a worker.
#include "BrowseTestSupport.h"
#include "HostBrowserFake.h"

#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/ShellFolder.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/CheckBoxFolderTreeCtrl.h"
#include "Products/Lumio/browse/FolderTreeCtrl.h"
#include "Products/Lumio/browse/FolderTreeState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace FolderTreeCtrlTest_test
{
using namespace browsetest;
namespace fs = std::filesystem;

// A host that tells its observers (the model) of added entries, as the
// program's frames do.
class RelayingHost : public HostBrowserFake
{
public:
    using HostBrowserFake::HostBrowserFake;
    void EntriesAdded(DirEntryRefCountPtr folder, CDirRefTable entries, int option) override
    {
        DirEntriesAddedUT added;
        added.kind = kUpdateEntriesAdded;
        added.folder = folder;
        added.entries = entries;
        added.option = option;
        Notify(&added);
    }
};

class FolderTreeControl : public ::testing::Test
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
        dm.Initialize();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        host = std::make_unique<RelayingHost>(store.get());
        host->dataManager = &dm;
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& request) {
            messages.push_back(request.text);
            return IDOK;
        });
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 320, 400, nullptr, nullptr));
    }
    void TearDown() override
    {
        if (control)
            control->DestroyWindow();
        control.reset();
        if (model)
        {
            host->Detach(model.get());
            model->StopWorkers();
        }
        model.reset();
        parent.DestroyWindow();
        win::test::PumpUntilIdle();
        win::SetMessageBoxAnswerer(previousAnswerer);
    }
    void MakeFolder(const std::string& relative) { fs::create_directories(folder.Path(relative)); }
    DirEntryRefCountPtr Entry(const std::string& relative)
    {
        return dm.GetDirEntry(W(relative.empty() ? folder.path : folder.Path(relative)).c_str());
    }
    using ControlMaker = std::function<std::unique_ptr<CBaseFolderTreeCtrl>(const CBaseFolderTreeCtrl::Options&)>;
    // The model over a root (the test's folder unless given) and the control over it.
    struct Shown
    {
        DirEntryRefCountPtr root;
        CDataManager* dataManager = nullptr; // the fixture's unless given
        DWORD styleFlags = 0;
        BOOL showHidden = FALSE;
        ControlMaker make;
    };
    void ShowTree(const Shown& shown)
    {
        CFolderTree::Options o;
        o.root = shown.root.IsNull() ? Entry("") : shown.root;
        o.showHidden = shown.showHidden;
        o.dataManager = shown.dataManager ? shown.dataManager : &dm;
        model = std::make_unique<CFolderTree>(o);
        host->Attach(model.get());
        CBaseFolderTreeCtrl::Options c;
        c.host = host.get();
        c.model = model.get();
        c.owner = &parent;
        c.styleFlags = shown.styleFlags;
        control = shown.make ? shown.make(c) : std::make_unique<CBaseFolderTreeCtrl>(c);
        ASSERT_TRUE(control->CreateTree(&parent, CRect(0, 0, 320, 400), 7));
        ASSERT_TRUE(WaitFor([&] { return control->GetRootItem() != nullptr; }));
    }
    // The control and its model gone before a data manager of the test's
    // own; the host back on the fixture's.
    void CloseTree()
    {
        control->DestroyWindow();
        control.reset();
        host->Detach(model.get());
        model->StopWorkers();
        model.reset();
        host->dataManager = &dm;
    }
    // The desktop the next data manager made finds: a folder of the test's.
    void PutDesktopAt(const std::string& relative)
    {
        const std::string config = std::getenv("XDG_CONFIG_HOME");
        fs::create_directories(config);
        std::ofstream(config + "/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << folder.Path(relative) << "\"\n";
    }
    // The tree over the root of all roots of a data manager of the test's
    // own, the desktop (kind 1) at its top: the desktop's item, null when it
    // never shows.
    HTREEITEM ShowDesktopTree(CDataManager& all)
    {
        host->dataManager = &all;
        ShowTree({.root = all.GetFixedRoot(CFolderFactory::RootOfAll),
                  .dataManager = &all,
                  .styleFlags = CBaseFolderTreeCtrl::kRootDesktop});
        HTREEITEM desktop = nullptr;
        if (HasFatalFailure())
            return nullptr;
        WaitFor([&] {
            return (desktop = control->GetRootItem()) != nullptr && !control->GetItemEntry(desktop).IsNull() &&
                   control->GetItemEntry(desktop)->GetKind() == 1;
        });
        return desktop && control->GetItemEntry(desktop)->GetKind() == 1 ? desktop : nullptr;
    }
    void Show(BOOL showHidden = FALSE, ControlMaker make = nullptr)
    {
        ShowTree({.showHidden = showHidden, .make = std::move(make)});
    }
    // Pumps the window thread until the condition holds (the model's
    // notices arrive as posted messages).
    static bool WaitFor(const std::function<bool()>& done) { return win::test::PumpUntil(done); }
    std::vector<std::string> Labels(HTREEITEM under)
    {
        std::vector<std::string> out;
        for (HTREEITEM i = under ? control->GetChildItem(under) : control->GetRootItem(); i;
             i = control->GetNextSiblingItem(i))
            out.push_back(N(CWideString(control->GetItemText(i).GetString())));
        return out;
    }
    HTREEITEM Item(const std::string& relative) { return control->FindItemOfEntry(Entry(relative)); }

    PrivateRegistry registry;
    ProgramTexts texts;
    ScratchFolder folder;
    CDataManager dm{u"", 0};
    std::unique_ptr<COptions> store;
    std::unique_ptr<RelayingHost> host;
    std::unique_ptr<CFolderTree> model;
    std::unique_ptr<CBaseFolderTreeCtrl> control;
    CWnd parent;
    std::vector<std::u16string> messages;
    win::MessageBoxAnswerer previousAnswerer;
};

TEST_F(FolderTreeControl, ordersSiblingsByTheirNamesNumbersByValue)
{
    for (const char* name : {"img10", "img2", "Img3", "album", "img1"})
        MakeFolder(name);
    Show();
    ASSERT_TRUE(WaitFor([&] { return Labels(nullptr).size() == 5; }));
    EXPECT_EQ(Labels(nullptr), (std::vector<std::string>{"album", "img1", "img2", "Img3", "img10"}));
    // A folder added later goes to its place, not to the end.
    MakeFolder("img4");
    CDirRefTable added;
    added.Add(Entry("img4"));
    host->EntriesAdded(Entry(""), added, 1);
    ASSERT_TRUE(WaitFor([&] { return Labels(nullptr).size() == 6; }));
    EXPECT_EQ(Labels(nullptr), (std::vector<std::string>{"album", "img1", "img2", "Img3", "img4", "img10"}));
}

TEST_F(FolderTreeControl, expandingAnUnlistedFolderListsItFirstThenOpensIt)
{
    MakeFolder("trips/2024");
    MakeFolder("trips/2025");
    Show();
    ASSERT_TRUE(WaitFor([&] { return Item("trips") != nullptr; }));
    HTREEITEM trips = Item("trips");
    EXPECT_TRUE(control->ItemHasChildren(trips));
    // Refused for now: the listing opens it.
    EXPECT_FALSE(control->Expand(trips, TVE_EXPAND));
    EXPECT_EQ(control->GetBusyCount(), 1);
    ASSERT_TRUE(WaitFor([&] { return control->GetItemState(trips, TVIS_EXPANDED) & TVIS_EXPANDED; }));
    EXPECT_EQ(Labels(trips), (std::vector<std::string>{"2024", "2025"}));
    EXPECT_EQ(control->GetBusyCount(), 0);
}

TEST_F(FolderTreeControl, newFoldersTakeTheNextFreeNameAndOpenTheirLabel)
{
    MakeFolder("work");
    Show();
    ASSERT_TRUE(WaitFor([&] { return Item("work") != nullptr; }));
    // The model done with the folder first: the first new folder probes it
    // with a folder of its own that goes at once ("vor0"), which a listing
    // running meanwhile would take in, with no watcher here to take it out.
    model->WaitForRefreshIdle();
    model->WaitForChildChecks();
    win::test::PumpUntilIdle();
    control->SelectItem(Item("work"));
    win::test::UseTestClock();
    ASSERT_TRUE(control->CreateNewFolder());
    ASSERT_TRUE(WaitFor([&] { return Item("work/New Folder") != nullptr; }));
    win::test::AdvanceClock(100);
    ASSERT_TRUE(WaitFor([&] { return control->GetEditControl() != nullptr; }));
    control->EndEditLabelNow(TRUE);
    win::test::PumpUntilIdle();
    control->SelectItem(Item("work"));
    ASSERT_TRUE(control->CreateNewFolder());
    ASSERT_TRUE(WaitFor([&] { return Item("work/New Folder (2)") != nullptr; }));
    win::test::UseRealClock();
    EXPECT_TRUE(fs::is_directory(folder.Path("work/New Folder")));
    EXPECT_TRUE(fs::is_directory(folder.Path("work/New Folder (2)")));
    EXPECT_EQ(Labels(Item("work")), (std::vector<std::string>{"New Folder", "New Folder (2)"}));
}

TEST_F(FolderTreeControl, renamesInPlaceRefusesBadNamesAndLimitsTheLength)
{
    MakeFolder("Photos");
    Show();
    ASSERT_TRUE(WaitFor([&] { return Item("Photos") != nullptr; }));
    HTREEITEM photos = Item("Photos");
    control->SetFocus();
    // Escape keeps the name even after typing.
    HWND edit = control->EditLabel(photos);
    ASSERT_NE(edit, nullptr);
    const int limit = static_cast<int>(::SendMessageW(edit, EM_GETLIMITTEXT, 0, 0));
    EXPECT_EQ(limit, CBaseFolderTreeCtrl::kNameAndPathLimit - static_cast<int>(W(folder.path).size()));
    ::SetWindowTextW(edit, u"Renamed");
    win::test::KeyDown(VK_ESCAPE);
    win::test::KeyUp(VK_ESCAPE);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(fs::is_directory(folder.Path("Photos")));
    EXPECT_FALSE(fs::exists(folder.Path("Renamed")));
    // Names a folder cannot have are refused with their warning.
    for (const char16_t* bad : {u"   ", u"a/b", u"..", u"what?"})
    {
        messages.clear();
        EXPECT_FALSE(control->RenameItemTo(photos, CString(bad)));
        EXPECT_EQ(messages.size(), 1u) << N(CWideString(bad));
        EXPECT_TRUE(fs::is_directory(folder.Path("Photos")));
    }
    EXPECT_TRUE(control->RenameItemTo(photos, CString(u"Holiday")));
    EXPECT_TRUE(fs::is_directory(folder.Path("Holiday")));
    EXPECT_FALSE(fs::exists(folder.Path("Photos")));
    EXPECT_EQ(N(CWideString(control->GetItemText(photos).GetString())), "Holiday");
}

// A label that hides its file's extension keeps the extension through a
// rename: in a favourites folder (every node in shortcut mode, files merged
// as they are added) a shortcut "Trips" (Trips.desktop) renamed Journeys
// becomes Journeys.desktop, a picture "Photo" (Photo.jpg, known extensions
// hidden) renamed Holiday becomes Holiday.jpg; a folder takes the name typed.
TEST_F(FolderTreeControl, aRenameKeepsTheExtensionItsLabelHides)
{
    WCHAR text[MAX_PATH] = {};
    ASSERT_GT(LoadStringW(AfxGetResourceHandle(), CBaseFolderTreeCtrl::kTextShortcutRoot, text, MAX_PATH), 0);
    const std::string favourites = N(std::u16string(text));
    MakeFolder("trips");
    MakeFolder(favourites + "/Photos.2019");
    ASSERT_EQ(CreateShellLinkToPath(W(folder.Path("trips")).c_str(), W(folder.Path(favourites + "/Trips.desktop")).c_str(),
                                    u""),
              S_OK);
    fs::copy_file("/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg",
                  folder.Path(favourites + "/Photo.jpg"));
    dm.SetHideKnownExtensions(true);
    ShowTree({.root = Entry(favourites)});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitFor([&] { return Item(favourites + "/Trips.desktop") && Item(favourites + "/Photos.2019"); }));
    // The picture comes as the program announces it.
    CDirRefTable added;
    added.Add(Entry(favourites + "/Photo.jpg"));
    host->EntriesAdded(Entry(favourites), added, 0);
    ASSERT_TRUE(WaitFor([&] { return Item(favourites + "/Photo.jpg") != nullptr; }));
    const struct
    {
        const char* file;
        const char* label;
        const char16_t* typed;
        const char* renamed;
    } cases[] = {
        {"Trips.desktop", "Trips", u"Journeys", "Journeys.desktop"},
        {"Photo.jpg", "Photo", u"Holiday", "Holiday.jpg"},
        {"Photos.2019", "Photos.2019", u"Holiday 2019", "Holiday 2019"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const HTREEITEM item = Item(favourites + "/" + c.file);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(N(CWideString(control->GetItemText(item).GetString())), c.label);
        EXPECT_TRUE(control->RenameItemTo(item, CString(c.typed)));
        EXPECT_TRUE(fs::exists(folder.Path(favourites + "/" + c.renamed)));
        EXPECT_FALSE(fs::exists(folder.Path(favourites + "/" + c.file)));
        EXPECT_EQ(N(CWideString(control->GetItemText(item).GetString())), N(std::u16string(c.typed)));
    }
    // The renamed shortcut still leads to its folder.
    const DirEntryRefCountPtr journeys = Entry(favourites + "/Journeys.desktop");
    ASSERT_FALSE(journeys.IsNull());
    EXPECT_EQ(N(CWideString(journeys->GetPath(/*followShortcut=*/TRUE))), folder.Path("trips"));
}

namespace
{
std::u16string dataFolder;
std::u16string DataFolderOfTheTest() { return dataFolder; }
} // namespace

// Over the root of all roots the style flags choose which roots stand at
// the tree's root: the desktop (kind 1) first, the offline media (5) last,
// the favourites folder (6) and the private folders (8) only where asked.
TEST_F(FolderTreeControl, showsAtItsRootTheRootsItsStyleFlagsName)
{
    // The desktop is a folder of the test's own (its user-dirs file).
    MakeFolder("Desktop");
    PutDesktopAt("Desktop");
    dataFolder = W(folder.Path("Favorites"));
    CFolderFactory::SetDefaultDataFolder(&DataFolderOfTheTest);
    CDataManager all{u"", 0};
    all.Initialize();
    CFolderFactory::SetDefaultDataFolder(nullptr);
    ASSERT_FALSE(all.GetFixedRoot(CFolderFactory::DataFolder).IsNull()) << "the favourites folder is a root";
    EXPECT_TRUE(fs::is_directory(folder.Path("Favorites")));
    EXPECT_EQ(all.GetFixedRoot(CFolderFactory::DataFolder)->GetKind(), 6);
    ASSERT_FALSE(all.GetFixedRoot(CFolderFactory::Desktop).IsNull());
    EXPECT_EQ(N(CWideString(all.GetFixedRoot(CFolderFactory::Desktop)->GetPath(FALSE))), folder.Path("Desktop"));
    auto withDesktop = [](std::vector<int> kinds) {
        kinds.insert(kinds.begin(), 1);
        return kinds;
    };
    using F = CBaseFolderTreeCtrl::StyleFlags;
    const struct
    {
        DWORD flags;
        std::vector<int> kinds;
    } cases[] = {
        {F::kRootDesktop | F::kRootOffline | F::kSchemeColours, withDesktop({5})}, // the folder pane
        {F::kRootFavourites | F::kSchemeColours, {6}},                             // the favourites pane
        {F::kRootPrivate | F::kSchemeColours, {8}},                                // the private-folder pane
        {F::kRootDesktop | F::kRootFavourites | F::kRootOffline, withDesktop({6, 5})}, // the chooser
    };
    host->dataManager = &all;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        CFolderTree::Options o;
        o.root = all.GetFixedRoot(CFolderFactory::RootOfAll);
        o.dataManager = &all;
        auto tree = std::make_unique<CFolderTree>(o);
        host->Attach(tree.get());
        CBaseFolderTreeCtrl::Options co;
        co.host = host.get();
        co.model = tree.get();
        co.owner = &parent;
        co.styleFlags = c.flags;
        auto shown = std::make_unique<CBaseFolderTreeCtrl>(co);
        ASSERT_TRUE(shown->CreateTree(&parent, CRect(0, 0, 320, 400), 8));
        auto rootKinds = [&] {
            std::vector<int> kinds;
            for (HTREEITEM i = shown->GetRootItem(); i; i = shown->GetNextSiblingItem(i))
                kinds.push_back(shown->GetItemEntry(i).IsNull() ? -1 : shown->GetItemEntry(i)->GetKind());
            return kinds;
        };
        EXPECT_TRUE(WaitFor([&] { return rootKinds() == c.kinds; }));
        EXPECT_EQ(rootKinds(), c.kinds);
        shown->DestroyWindow();
        shown.reset();
        host->Detach(tree.get());
        tree->StopWorkers();
    }
    host->dataManager = &dm;
}

// A new account's home has no desktop folder yet: the home folder stands as
// the desktop (kind 1, first at the root, the user's folders below it), and
// the Pictures folder in it is reached from there and becomes the caret.
TEST_F(FolderTreeControl, aHomeWithoutADesktopFolderStandsAsTheDesktopWithItsPicturesFolder)
{
    MakeFolder("home/Pictures/Trips");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    fs::create_directories(config);
    std::ofstream(config + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
    const char* const home = std::getenv("HOME");
    const std::string homeBefore = home ? home : "";
    ::setenv("HOME", folder.Path("home").c_str(), 1);
    CDataManager all{u"", 0};
    all.Initialize();
    if (home)
        ::setenv("HOME", homeBefore.c_str(), 1);
    else
        ::unsetenv("HOME");
    fs::remove(config + "/user-dirs.dirs");
    InitSpecialFolders();
    ASSERT_FALSE(all.GetFixedRoot(CFolderFactory::Desktop).IsNull());
    EXPECT_EQ(N(CWideString(all.GetFixedRoot(CFolderFactory::Desktop)->GetPath(FALSE))), folder.Path("home"));
    host->dataManager = &all;
    ShowTree({.root = all.GetFixedRoot(CFolderFactory::RootOfAll),
              .dataManager = &all,
              .styleFlags = CBaseFolderTreeCtrl::kRootDesktop | CBaseFolderTreeCtrl::kRootOffline});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitFor([&] {
        const HTREEITEM first = control->GetRootItem();
        return first && !control->GetItemEntry(first).IsNull() && control->GetItemEntry(first)->GetKind() == 1;
    }));
    const DirEntryRefCountPtr pictures = all.GetDirEntry(W(folder.Path("home/Pictures")).c_str());
    ASSERT_FALSE(pictures.IsNull());
    model->SelectEntry(pictures, 0);
    EXPECT_TRUE(WaitFor([&] {
        const HTREEITEM item = control->FindItemOfEntry(pictures);
        return item && control->GetCaretItem() == item;
    }));
    control->DestroyWindow();
    control.reset();
    host->Detach(model.get());
    model->StopWorkers();
    model.reset();
    host->dataManager = &dm;
}

// Over the root of all roots, below the desktop (kind 1): its folders by
// name (numbers by value), the first of them the anchor the next ones are
// placed from; folders made afterwards, some before the anchor, go where
// their names say.
TEST_F(FolderTreeControl, placesTheDesktopsFoldersFromTheirAnchor)
{
    MakeFolder("Desktop/img10");
    MakeFolder("Desktop/img2");
    PutDesktopAt("Desktop");
    CDataManager all{u"", 0};
    all.Initialize();
    const HTREEITEM desktop = ShowDesktopTree(all);
    ASSERT_NE(desktop, nullptr);
    control->Expand(desktop, TVE_EXPAND);
    const std::vector<std::string> listed{"img2", "img10"};
    ASSERT_TRUE(WaitFor([&] { return Labels(desktop) == listed; })) << ::testing::PrintToString(Labels(desktop));
    // Folders made on the desktop, each announced as the program does.
    const struct
    {
        const char* made;
        std::vector<std::string> after;
    } steps[] = {
        {"img3", {"img2", "img3", "img10"}},
        {"img1", {"img1", "img2", "img3", "img10"}},
        {"img11", {"img1", "img2", "img3", "img10", "img11"}},
        {"Alpha", {"Alpha", "img1", "img2", "img3", "img10", "img11"}},
        {"img0", {"Alpha", "img0", "img1", "img2", "img3", "img10", "img11"}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.made);
        MakeFolder(std::string("Desktop/") + step.made);
        CDirRefTable added;
        added.Add(all.GetDirEntry(W(folder.Path(std::string("Desktop/") + step.made)).c_str()));
        host->EntriesAdded(control->GetItemEntry(desktop), added, 0);
        EXPECT_TRUE(WaitFor([&] { return Labels(desktop).size() == step.after.size(); }));
        EXPECT_EQ(Labels(desktop), step.after);
    }
    CloseTree();
}

// Below the computer (kind 2) each drive announced (as a drive added is)
// goes after the last drive whose mount point's path orders before its own,
// numbers by value ("/", always a drive, first); what is no mount root there
// goes last, in the order it came. The computer itself, a special of the
// desktop, goes before the desktop's folders.
TEST_F(FolderTreeControl, placesTheComputersMountRootsByTheirPaths)
{
    MakeFolder("Desktop/pics");
    for (const char* mount : {"mnt/disk10", "mnt/disk2", "mnt/Card", "mnt/disk1", "plain"})
        MakeFolder(mount);
    PutDesktopAt("Desktop");
    {
        std::ofstream table(folder.Path("mountinfo"));
        table << "21 1 253:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n";
        int minor = 0;
        for (const char* mount : {"mnt/disk10", "mnt/disk2", "mnt/Card", "mnt/disk1"})
        {
            ++minor;
            table << 40 + minor << " 21 8:" << minor << " / " << folder.Path(mount)
                  << " rw shared:9 - ext4 /dev/sdq" << minor << " rw\n";
        }
    }
    win32::SetMountTableFileForTests(folder.Path("mountinfo"));
    struct Restore
    {
        ~Restore() { win32::SetMountTableFileForTests(""); }
    } restore;
    CDataManager all{u"", 0};
    all.Initialize();
    const HTREEITEM desktop = ShowDesktopTree(all);
    ASSERT_NE(desktop, nullptr);
    control->Expand(desktop, TVE_EXPAND);
    ASSERT_TRUE(WaitFor([&] { return Labels(desktop) == std::vector<std::string>{"pics"}; }));
    const DirEntryRefCountPtr computer = all.GetFixedRoot(CFolderFactory::Computer);
    ASSERT_FALSE(computer.IsNull());
    ASSERT_EQ(computer->GetKind(), 2);
    {
        CDirRefTable added;
        added.Add(computer);
        host->EntriesAdded(control->GetItemEntry(desktop), added, 0);
    }
    HTREEITEM computerItem = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (computerItem = control->FindItemOfEntry(computer)) != nullptr; }));
    EXPECT_EQ(control->GetChildItem(desktop), computerItem) << "the computer before the desktop's folders";
    auto paths = [&] {
        std::vector<std::string> out;
        for (HTREEITEM i = control->GetChildItem(computerItem); i; i = control->GetNextSiblingItem(i))
            out.push_back(N(control->GetItemEntry(i)->GetPath(FALSE)));
        return out;
    };
    const std::string m = folder.Path("mnt/");
    const struct
    {
        const char* announced;
        std::vector<std::string> after;
    } steps[] = {
        // The first announcement lists the computer, then takes the drive in.
        {"", {"/"}},
        {"mnt/disk10", {"/", m + "disk10"}},
        {"plain", {"/", m + "disk10", folder.Path("plain")}},
        {"mnt/disk2", {"/", m + "disk2", m + "disk10", folder.Path("plain")}},
        {"mnt/disk1", {"/", m + "disk1", m + "disk2", m + "disk10", folder.Path("plain")}},
        {"mnt/Card", {"/", m + "Card", m + "disk1", m + "disk2", m + "disk10", folder.Path("plain")}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.announced);
        const std::string path = *step.announced ? folder.Path(step.announced) : "/";
        const DirEntryRefCountPtr drive = all.GetDirEntry(W(path).c_str(), computer);
        ASSERT_FALSE(drive.IsNull());
        EXPECT_EQ(drive->IsRootPath() != FALSE, std::string(step.announced) != "plain");
        CDirRefTable added;
        added.Add(drive);
        host->EntriesAdded(computer, added, 0);
        EXPECT_TRUE(WaitFor([&] { return paths().size() == step.after.size(); }));
        EXPECT_EQ(paths(), step.after);
    }
    CloseTree();
}

TEST_F(FolderTreeControl, aFolderFarBelowIsReachedAndBecomesTheCaret)
{
    MakeFolder("a/b/c/d");
    Show();
    ASSERT_TRUE(WaitFor([&] { return Item("a") != nullptr; }));
    model->SelectEntry(Entry("a/b/c/d"), 0);
    ASSERT_TRUE(WaitFor([&] { return control->GetSelectedItem() && control->GetSelectedItem() == Item("a/b/c/d"); }));
    EXPECT_TRUE(control->IsItemSelected(Item("a/b/c/d")));
    EXPECT_EQ(control->GetCaretItem(), Item("a/b/c/d"));
}

// A folder outside the desktop is reached from the root of all roots though
// no listing on its way holds the first steps: the desktop's folders hold
// no computer, the computer lists no drive. They are put in on the way, the
// computer below the desktop and "/" below the computer, and the folder
// becomes the caret; a second folder there finds them in place.
TEST_F(FolderTreeControl, aFolderOutsideTheDesktopIsReachedThroughTheComputer)
{
    MakeFolder("Desktop/pics");
    MakeFolder("outside/trips/2025");
    MakeFolder("outside/cards");
    PutDesktopAt("Desktop");
    CDataManager all{u"", 0};
    all.Initialize();
    const HTREEITEM desktop = ShowDesktopTree(all);
    ASSERT_NE(desktop, nullptr);
    const DirEntryRefCountPtr computer = all.GetFixedRoot(CFolderFactory::Computer);
    ASSERT_FALSE(computer.IsNull());
    for (const char* wanted : {"outside/trips/2025", "outside/cards"})
    {
        SCOPED_TRACE(wanted);
        const DirEntryRefCountPtr entry = all.GetDirEntry(W(folder.Path(wanted)).c_str());
        ASSERT_FALSE(entry.IsNull());
        model->SelectEntry(entry, 0);
        HTREEITEM item = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            item = control->FindItemOfEntry(entry);
            return item && control->GetCaretItem() == item;
        }));
        ASSERT_NE(item, nullptr);
        // Up from the folder: its folders on disk, "/", the computer, the desktop.
        std::vector<std::string> up;
        for (HTREEITEM at = control->GetParentItem(item); at; at = control->GetParentItem(at))
            up.push_back(N(control->GetItemEntry(at)->GetPath(FALSE)));
        ASSERT_GE(up.size(), 3u);
        EXPECT_EQ(up[0], fs::path(folder.Path(wanted)).parent_path().string());
        EXPECT_EQ(up[up.size() - 3], "/");
        EXPECT_EQ(up[up.size() - 2], N(computer->GetPath(FALSE)));
        EXPECT_EQ(control->GetParentItem(control->FindItemOfEntry(computer)), desktop);
    }
    // The computer went in once.
    int computers = 0;
    for (HTREEITEM i = control->GetChildItem(desktop); i; i = control->GetNextSiblingItem(i))
        computers += control->GetItemEntry(i) == computer ? 1 : 0;
    EXPECT_EQ(computers, 1);
    CloseTree();
}

TEST_F(FolderTreeControl, aNodeRemovedOnTheRefreshThreadNeverWaitsForTheWindowThread)
{
    MakeFolder("a/b");
    MakeFolder("a/.hidden");
    Show(/*showHidden=*/TRUE);
    ASSERT_TRUE(WaitFor([&] { return Item("a") != nullptr; }));
    control->SelectItem(Item("a"));
    control->Expand(Item("a"), TVE_EXPAND);
    ASSERT_TRUE(WaitFor([&] { return Item("a/.hidden") != nullptr; }));
    HTREEITEM hidden = Item("a/.hidden");
    // The window thread waits for the pass without reading its messages: a
    // removal that waited for it would never end.
    model->StartRefresh(FALSE, FALSE);
    model->WaitForRefreshIdle();
    EXPECT_EQ(control->NodeOfItem(hidden), nullptr);
    // The item is still shown until its removal is read; painting it asks
    // nothing of the gone node.
    control->UpdateWindow();
    ASSERT_TRUE(WaitFor([&] { return Labels(Item("a")) == std::vector<std::string>{"b"}; }));
}
TEST_F(FolderTreeControl, aSnapshotRestoresExpansionAndACaretBelowAFolderNeverOpened)
{
    MakeFolder("a/b/c/d");
    MakeFolder("x/y");
    Show();
    ASSERT_TRUE(WaitFor([&] { return Item("x") != nullptr; }));
    // Nothing expanded, no caret: valid, empty.
    FolderTreeState empty;
    empty.Capture(*control, *model, FolderTreeStateBase::kBoth);
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.GetExpandedEntries().GetCount(), 0);
    EXPECT_TRUE(empty.GetCaretEntry().IsNull());

    control->Expand(Item("x"), TVE_EXPAND);
    ASSERT_TRUE(WaitFor([&] { return control->GetItemState(Item("x"), TVIS_EXPANDED) & TVIS_EXPANDED; }));
    model->SelectEntry(Entry("a/b/c/d"), 0);
    ASSERT_TRUE(WaitFor([&] { return control->GetSelectedItem() && control->GetSelectedItem() == Item("a/b/c/d"); }));
    FolderTreeState state;
    state.Capture(*control, *model, FolderTreeStateBase::kBoth);
    EXPECT_EQ(state.GetCaretEntry()->GetUniqueID(), Entry("a/b/c/d")->GetUniqueID());
    auto kept = state.Clone();
    EXPECT_TRUE(state.Forget(FolderTreeStateBase::kSelection));
    EXPECT_FALSE(state.Forget(FolderTreeStateBase::kExpansion));

    // A new tree over the same folders: only its first level is listed.
    control->DestroyWindow();
    control.reset();
    host->Detach(model.get());
    model->StopWorkers();
    model.reset();
    Show();
    ASSERT_TRUE(WaitFor([&] { return Item("x") != nullptr && Item("a") != nullptr; }));
    EXPECT_EQ(Item("a/b/c/d"), nullptr);
    kept->Restore(*control, *model, &dm);
    ASSERT_TRUE(WaitFor([&] { return control->GetSelectedItem() && control->GetSelectedItem() == Item("a/b/c/d"); }));
    ASSERT_TRUE(WaitFor([&] { return control->GetItemState(Item("x"), TVIS_EXPANDED) & TVIS_EXPANDED; }));
    EXPECT_TRUE(control->GetItemState(Item("a"), TVIS_EXPANDED) & TVIS_EXPANDED);
}
class TickTree : public CCheckBoxFolderTreeCtrl
{
public:
    static constexpr int kTicked = 2, kClear = 3;
    explicit TickTree(const Options& o) : CCheckBoxFolderTreeCtrl(o, kTicked, kClear) {}
    std::unique_ptr<CStateStorage> CreateStorage(HTREEITEM, const DirEntryRefCountPtr&) override
    {
        auto storage = std::make_unique<CStateStorage>();
        storage->SetState(kClear << kStateShift);
        return storage;
    }
};

TEST_F(FolderTreeControl, checkBoxesSwitchASubtreeAndLaterFoldersTakeTheirAncestorsState)
{
    MakeFolder("p/q");
    MakeFolder("p/r/s");
    MakeFolder("other");
    Show(FALSE, [](const CBaseFolderTreeCtrl::Options& o) { return std::make_unique<TickTree>(o); });
    auto* tree = static_cast<TickTree*>(control.get());
    ASSERT_NE(tree->CreateStateImages(), reinterpret_cast<HIMAGELIST>(-1));
    ASSERT_TRUE(WaitFor([&] { return Item("p") != nullptr && Item("other") != nullptr; }));
    auto state = [&](const char* name) {
        return static_cast<int>(tree->GetItemState(Item(name), TVIS_STATEIMAGEMASK) >> CCheckBoxFolderTreeCtrl::kStateShift);
    };
    EXPECT_EQ(state("p"), TickTree::kClear);
    // A click on the check image, by the mouse.
    auto clickCheck = [&](const char* name) {
        RECT label{};
        tree->GetItemRect(Item(name), &label, TRUE);
        const int x = label.left - 19 - 8, y = (label.top + label.bottom) / 2;
        UINT flags = 0;
        tree->HitTest(CPoint(x, y), &flags);
        EXPECT_TRUE(flags & TVHT_ONITEMSTATEICON) << name;
        win::test::Click(win::test::ScreenPoint(tree->GetSafeHwnd(), x, y));
        win::test::PumpUntilIdle();
        // The next click is a click of its own, not the second of a double click.
        win::test::AdvanceClock(GetDoubleClickTime() + 1);
    };
    win::test::UseTestClock();
    clickCheck("p");
    EXPECT_EQ(state("p"), TickTree::kTicked);
    EXPECT_EQ(state("other"), TickTree::kClear);
    // Its sub-folders were never shown: they take its state when they come.
    tree->Expand(Item("p"), TVE_EXPAND);
    ASSERT_TRUE(WaitFor([&] { return Item("p/q") != nullptr && Item("p/r") != nullptr; }));
    EXPECT_EQ(state("p/q"), TickTree::kTicked);
    EXPECT_EQ(state("p/r"), TickTree::kTicked);
    clickCheck("p/q");
    EXPECT_EQ(state("p/q"), TickTree::kClear);
    EXPECT_EQ(state("p"), TickTree::kTicked); // parents never change
    // Twice on the parent: back to the first state, its shown children too.
    clickCheck("p");
    clickCheck("p");
    EXPECT_EQ(state("p"), TickTree::kTicked);
    EXPECT_EQ(state("p/q"), TickTree::kTicked);
    // A click on a label selects nothing.
    RECT label{};
    tree->GetItemRect(Item("other"), &label, TRUE);
    win::test::Click(win::test::ScreenPoint(tree->GetSafeHwnd(), label.left + 4, (label.top + label.bottom) / 2));
    win::test::PumpUntilIdle();
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);
    EXPECT_EQ(state("other"), TickTree::kClear);
    const win::test::Image image = win::test::RenderWindow(tree->GetSafeHwnd());
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        win::test::SavePng(image, std::string(keep) + "/checkbox-tree.png");
    win::test::UseRealClock();
}
} // namespace FolderTreeCtrlTest_test

namespace FolderTreeCtrlTest_test
{
// Below the desktop (kind 1) its special folders go first in their own
// order (documents 7, computer 2, profile 9, network 3), then the other
// entries by name, numbers by value; below the computer (2) and the network
// (3) the comparison leaves the order to where the items are put.
TEST(ASiblingOrder, putsTheDesktopsSpecialsFirstAndLeavesTheComputersAlone)
{
    CDataManager dm{u"", 0};
    auto make = [&](const char16_t* path, int kind, const DirEntryRefCountPtr& parent = {})
    {
        return DirEntryRefCountPtr(new CDirEntry(CAssetPtr(new CAsset(path, &dm)), nullptr, parent, &dm,
                                                 /*rootTag=*/7, kind, nullptr));
    };
    struct Child
    {
        const char16_t* path;
        int kind;
    };
    const Child children[] = {{u"/d/b10", 0}, {u"/net", 3},      {u"/d/Network", 0}, {u"/computer", 2},
                              {u"/d/a", 0},   {u"/home/ann", 9}, {u"/d/B2", 0},      {u"/docs", 7}};
    const struct
    {
        int parentKind;
        std::vector<std::u16string> expected;
    } cases[] = {
        {1, {u"/docs", u"/computer", u"/home/ann", u"/net", u"/d/a", u"/d/B2", u"/d/b10", u"/d/Network"}},
        // An ordinary folder: every child by its name.
        {0, {u"/d/a", u"/home/ann", u"/d/B2", u"/d/b10", u"/computer", u"/docs", u"/net", u"/d/Network"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.parentKind);
        const DirEntryRefCountPtr parent = make(u"/d", c.parentKind);
        std::vector<DirEntryRefCountPtr> entries;
        for (const Child& child : children)
            entries.push_back(make(child.path, child.kind, parent));
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b)
                         { return CBaseFolderTreeCtrl::CompareSiblings(parent, a, b) < 0; });
        std::vector<std::u16string> order;
        for (const DirEntryRefCountPtr& e : entries)
            order.push_back(e->GetPath(FALSE).GetText());
        EXPECT_EQ(order, c.expected);
    }
    // Below the computer and the network no two compare apart.
    for (const int kind : {2, 3})
    {
        const DirEntryRefCountPtr parent = make(u"/", kind);
        EXPECT_EQ(CBaseFolderTreeCtrl::CompareSiblings(parent, make(u"/mnt/b", 0, parent),
                                                       make(u"/mnt/a", 0, parent)),
                  0)
            << kind;
    }
}
} // namespace FolderTreeCtrlTest_test

#include "Products/Lumio/browse/FolderTreeChooserDlg.h"
#include "ScriptedDialog.h"

namespace FolderTreeCtrlTest_test
{
// The folder chooser (226) over the root of all roots: the desktop first and
// the offline media last at its root, the tree between the prompt and the
// buttons 15 pixels in from the sides; OK off until a folder is selected;
// OK hands back the folder selected, Cancel nothing.
TEST_F(FolderTreeControl, theFolderChooserHandsBackTheFolderSelectedInItsTree)
{
    MakeFolder("Desktop/pics/Holiday");
    MakeFolder("Desktop/pics/Archive");
    PutDesktopAt("Desktop");
    CDataManager all{u"", 0};
    all.Initialize();
    host->dataManager = &all;
    const DirEntryRefCountPtr holiday = all.GetDirEntry(W(folder.Path("Desktop/pics/Holiday")).c_str());
    ASSERT_FALSE(holiday.IsNull());
    for (const bool ok : {true, false})
    {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        struct Seen
        {
            bool okAtFirst = true, okOnceSelected = false;
            std::vector<int> rootKinds;
            RECT tree{}, client{};
            UINT id = 0;
        } seen;
        Scripted<CFolderTreeChooserDlg> dialog(
            [&](auto& d)
            {
                CBaseFolderTreeCtrl* tree = d.GetTree();
                if (!tree)
                {
                    d.EndDialog(IDCANCEL);
                    return;
                }
                seen.okAtFirst = ::IsWindowEnabled(d.Item(IDOK)) != FALSE;
                seen.id = static_cast<UINT>(::GetDlgCtrlID(tree->GetSafeHwnd()));
                ::GetWindowRect(tree->GetSafeHwnd(), &seen.tree);
                ::MapWindowPoints(nullptr, d.GetSafeHwnd(), reinterpret_cast<POINT*>(&seen.tree), 2);
                ::GetClientRect(d.GetSafeHwnd(), &seen.client);
                // The folder shown by the model's own selection, as a click does it.
                d.GetModel()->SelectEntry(holiday, /*keepSelection=*/0);
                win::test::PumpUntil([&] {
                    HTREEITEM caret = tree->GetCaretItem();
                    return caret && tree->GetItemEntry(caret) == holiday && ::IsWindowEnabled(d.Item(IDOK));
                });
                seen.okOnceSelected = ::IsWindowEnabled(d.Item(IDOK)) != FALSE;
                for (HTREEITEM i = tree->GetRootItem(); i; i = tree->GetNextSiblingItem(i))
                    seen.rootKinds.push_back(tree->GetItemEntry(i).IsNull() ? -1 : tree->GetItemEntry(i)->GetKind());
                if (ok)
                {
                    const win::test::Image image = win::test::RenderWindow(d.GetSafeHwnd());
                    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
                        win::test::SavePng(image, std::string(keep) + "/folder-chooser.png");
                }
                d.Press(ok ? IDOK : IDCANCEL);
            },
            host.get());
        EXPECT_EQ(dialog.DoModal(), ok ? IDOK : IDCANCEL);
        EXPECT_FALSE(seen.okAtFirst) << "OK waits for a folder";
        EXPECT_TRUE(seen.okOnceSelected);
        EXPECT_EQ(seen.id, static_cast<UINT>(CFolderTreeChooserDlg::kTree));
        EXPECT_EQ(seen.tree.left, seen.client.left + CFolderTreeChooserDlg::kSideMargin);
        EXPECT_EQ(seen.tree.right, seen.client.right - CFolderTreeChooserDlg::kSideMargin);
        ASSERT_FALSE(seen.rootKinds.empty());
        EXPECT_EQ(seen.rootKinds.front(), 1) << "the desktop first";
        EXPECT_EQ(seen.rootKinds.back(), 5) << "the offline media last";
        EXPECT_EQ(dialog.GetChosenEntry() == holiday, ok);
        EXPECT_EQ(dialog.GetTree(), nullptr) << "the tree goes with the dialog";
    }
    host->dataManager = &dm;
}
} // namespace FolderTreeCtrlTest_test
