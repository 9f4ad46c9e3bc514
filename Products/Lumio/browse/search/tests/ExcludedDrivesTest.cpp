// The warnings for drives the catalog leaves out, over test volumes (a
// mount table naming an optical drive and a memory card among the scratch
// folders): which dialog a folder selection shows, what each answer does
// to the options, to the selection and to the catalog's exclusions; and an
// entry turned hidden leaving a listing made by the browse-and-scan manager.
#include "BrowseTestSupport.h"
#include "ScriptedDialog.h"
#include "TestCatalog.h"

#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderRecords.h"
#include "Common/items/GroupTable.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/search/ExcludedDrives.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browse/search/ViewFilterApply.h"
#include "Products/Lumio/browse/tests/HostBrowserFake.h"

#include <filesystem>
#include <fstream>

namespace excludeddrivestest
{
using browsetest::N;
using browsetest::W;

// The browser's side: its exclusion changes, and whether its folder tree
// goes back after a cancelled selection.
class Host : public browsetest::HostBrowserFake
{
public:
    using HostBrowserFake::HostBrowserFake;
    // One recorded call of ExcludeFolders, with the folders turned into paths so that a case can
    // compare them with plain strings.
    struct Exclusion
    {
        int mode, b, c;
        std::vector<std::string> folders;
    };
    // Changes no catalog, only records the call and reports 1. A null folder table is recorded as
    // an empty list.
    int ExcludeFolders(HWND, int mode, CDirRefTable* folders, int b, int c) override
    {
        Exclusion e{mode, b, c, {}};
        for (int i = 0; folders && i < folders->GetCount(); ++i)
            e.folders.push_back(N(folders->GetAt(i)->GetPath(FALSE)));
        exclusions.push_back(e);
        return 1;
    }
    // The answer the filter gets after a cancelled choice. With 1 the selection is dropped; with 0
    // the test expects the chosen folder to become the scope in spite of the cancel.
    int RestoreFolderTree(int, int) override { return treeGoesBack; }
    CBrowseAndScanManager* GetBrowseAndScanManager() override { return manager; }
    std::vector<Exclusion> exclusions;
    int treeGoesBack = 1;
    // Null unless MakeFilter was asked for a manager. Not owned here: the fixture holds the
    // object.
    CBrowseAndScanManager* manager = nullptr;
};

// What the user does in a warning once it is up: the controls clicked, in
// order (the CD/DVD dialog is then closed with OK).
struct Answer
{
    std::vector<int> clicks;
};
struct Shown
{
    std::vector<std::u16string> captions;
};
// Globals because a hook procedure gets no context pointer of its own. The hook acts only while
// both g_answer and g_shown are set, so clearing g_answer alone is enough to make it passive.
Answer* g_answer = nullptr;
Shown* g_shown = nullptr;
HHOOK g_hook = nullptr;

// Called when a window of this thread is about to be activated, with that window in wParam. It
// records the caption and queues the clicks, which the dialog's own modal loop then handles. Each
// activation adds a caption, so a case expecting one caption also proves that no second warning
// came up.
LRESULT AnswerHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && g_answer && g_shown)
    {
        HWND dialog = reinterpret_cast<HWND>(wParam);
        WCHAR title[64] = {};
        GetWindowTextW(dialog, title, 64);
        const std::u16string caption(title);
        // Other windows are activated during the tests too, so only these two captions are
        // answered. They have to match the dialog templates' titles exactly, or the warning would
        // stay open with nobody to answer it.
        if (caption == u"CD or DVD Drive" || caption == u"Removable Drive")
        {
            g_shown->captions.push_back(caption);
            // Posted, since the dialog is still being activated here. The queue keeps the order:
            // with kDoNotAsk before kIncludeAlways the box is ticked first, and the choice is
            // changed afterwards.
            for (const int id : g_answer->clicks)
                PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
            // In the CD/DVD dialog the clicks only make a choice, and OK, queued behind them,
            // closes it. The removable dialog gets no OK, so the last click listed for it has to
            // be a button that closes it.
            if (caption == u"CD or DVD Drive")
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    // The result is passed on because a nonzero return from this hook would stop the activation.
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

// Sets up a catalog over scratch folders, a mount table that gives two of them special drive
// types, and a hook that answers the warnings. Each test then calls MakeFilter if it needs a
// filter, choosing between counted browse requests and a real listing.
class ExcludedDrives : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsetest::InitProcess();
        win::test::InitGui();
        registry = std::make_unique<browsetest::PrivateRegistry>();
        for (const char* name : {"fixed/Alps", "optical/disc", "cards/card"})
            std::filesystem::create_directories(folder.Path(name));
        // The scratch folder's "disc" is a DVD drive, its "card" a memory card.
        std::ofstream(folder.Path("mountinfo"))
            << "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
            << "40 21 11:0 / " << folder.Path("optical/disc") << " ro - iso9660 /dev/sr0 ro\n"
            << "41 21 179:1 / " << folder.Path("cards/card") << " rw - vfat /dev/mmcblk0p1 rw\n";
        // The rows follow Linux's mountinfo layout: mount 40 lies under 21 and puts an iso9660
        // disc at optical/disc, and 41 puts a vfat card at cards/card. The "fixed" folder has no
        // row of its own and so belongs to the root mount, ext4 on /dev/sda1.
        win32::SetMountTableFileForTests(folder.Path("mountinfo"));
        for (const char* name : {"fixed/a.jpg", "fixed/b.jpg"})
            ASSERT_TRUE(browsetest::MakePicture("-size 16x16 xc:blue", folder.Path(name)));
        std::string error;
        catalog = browsetest::MakeTestCatalog(folder.Path("fixed"), {"a", "b"}, error);
        ASSERT_TRUE(catalog) << error;
        // Borrowed from the catalog, so whatever uses it has to go before the catalog does.
        data = browsetest::GetTestCatalogManager(*catalog);
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        host = std::make_unique<Host>(store.get());
        host->dataManager = data;
        // Installed for this thread only, the one that runs the tests and their dialogs.
        g_hook = SetWindowsHookExW(WH_CBT, AnswerHook, nullptr, GetCurrentThreadId());
    }
    // The order follows the raw pointers: the filter was given the host, the host the store, and
    // the manager the catalog's data. Each user is destroyed before what it points to, and the
    // hook goes first so that no late activation reaches it.
    void TearDown() override
    {
        UnhookWindowsHookEx(g_hook);
        g_answer = nullptr;
        g_shown = nullptr;
        filter.reset();
        host.reset();
        manager.reset();
        store.reset();
        catalog.reset();
        registry.reset();
        win32::SetMountTableFileForTests("");
    }
    void MakeFilter(bool withManager)
    {
        ViewFilterInit init{.browser = host.get(), .listWindow = host->GetHostWindow(), .quiet = TRUE};
        // With a manager, selected folders are really listed and the groups fill up. Without one,
        // a browse request only raises the counter, so a case can tell whether a selection led to
        // browsing without waiting for a listing.
        if (withManager)
        {
            // The folder layer hands what it lists to the filter, as in the program.
            InstallViewFilterCallbacks();
            manager = std::make_unique<CBrowseAndScanManager>(data);
            host->manager = manager.get();
        }
        else
            init.sendRequest = [this](const CBrowseParam&) { ++requests; };
        filter = std::make_unique<CViewFilter>();
        filter->Init(init);
        filter->SetPersistFolders(false);
        filter->StartInitialBrowse(DirEntryRefCountPtr(), false);
    }
    // Takes names relative to the scratch folder and adds them in the order given. That order
    // matters, since the first special drive in a selection decides which warning is shown.
    CDirRefTable Folders(std::initializer_list<const char*> names)
    {
        CDirRefTable table;
        for (const char* name : names)
            table.Add(data->GetDirEntry(W(folder.Path(name)).c_str()));
        return table;
    }
    // The filter's folders as plain paths in the filter's own order, so they can be compared
    // directly with the chosen ones.
    std::vector<std::string> Scope()
    {
        std::vector<std::string> paths;
        for (const std::u16string& p : filter->GetFolderPaths())
            paths.push_back(N(CWideString(p.c_str())));
        return paths;
    }
    // Registers a scratch folder as a catalog root of the given type. The ASSERT returns from this
    // helper only, so the calling test goes on after a failure.
    void AddCatalogRoot(const char* name, const char16_t* type)
    {
        CEntryFolderRootRec root;
        root.name = CWideString(W(name).c_str());
        root.rootType = CWideString(type);
        root.systemPath = CWideString(W(folder.Path(name)).c_str());
        ASSERT_TRUE(data->AddCatalogRoot(root)) << name;
    }

    browsetest::ProgramTexts texts; // the dialogs' templates
    browsetest::ScratchFolder folder;
    std::unique_ptr<browsetest::PrivateRegistry> registry;
    browsetest::TestCatalogPtr catalog;
    CDataManager* data = nullptr;
    std::unique_ptr<COptions> store;
    std::unique_ptr<Host> host;
    std::unique_ptr<CBrowseAndScanManager> manager;
    std::unique_ptr<CViewFilter> filter;
    // Never reset between cases; tests compare it with a value read just before the selection.
    int requests = 0;
};

// Checks the ground the other tests stand on: if the mount table were not taken up, the warnings
// would fail to appear for a reason that has nothing to do with the filter.
TEST_F(ExcludedDrives, theTestVolumesHaveTheirDriveTypes)
{
    EXPECT_EQ(Folders({"optical/disc"}).GetAt(0)->GetDriveType(), UINT(DRIVE_CDROM));
    EXPECT_EQ(Folders({"cards/card"}).GetAt(0)->GetDriveType(), UINT(DRIVE_REMOVABLE));
    EXPECT_EQ(Folders({"fixed/Alps"}).GetAt(0)->GetDriveType(), UINT(DRIVE_FIXED));
}

// Each selection with the options before, what the user answers, and what
// follows: the dialogs shown, the scope, the options after and the catalog
// roots handed to the browser to be included again.
TEST_F(ExcludedDrives, warnOnceForANewDriveAndDoWhatTheUserChose)
{
    using Dlg = CExcludedCDDriveWarningDlg;
    using Rem = CExcludedRemoveableDriveWarningDlg;
    const std::u16string cd = u"CD or DVD Drive", removable = u"Removable Drive";
    // Two roots of different types, so that including one kind can be seen to leave the other
    // alone: the DVD case expects only the disc to be handed back, the card case only the card.
    AddCatalogRoot("optical/disc", u"CD/DVD");
    AddCatalogRoot("cards/card", u"Removable");
    // All four start at 1: both warnings on, both kinds of drive excluded. An empty {} in the
    // table means just that, and {.excludeCD = 0} changes one field and keeps the other three.
    struct Options
    {
        int informShelf = 1, informRemovable = 1, excludeCD = 1, excludeRemovable = 1;
    };
    struct Case
    {
        const char* what;
        Options before;
        std::vector<const char*> current, chosen;
        std::vector<int> clicks;
        int treeGoesBack;
        std::vector<std::u16string> shown;
        bool selected; // the chosen folders are the scope afterwards
        Options after;
        std::vector<std::string> included; // roots handed back to the catalog
    };
    const std::string disc = folder.Path("optical/disc"), card = folder.Path("cards/card");
    // Some rows matter as pairs. Card then DVD shows only the card's warning, while a fixed folder
    // before the DVD does not hide the DVD's. And informShelf = 0 silences both warnings although
    // informRemovable is still 1, while informRemovable = 0 is tried with a card alone.
    const Case cases[] = {
        {"a DVD browsed this time", {}, {}, {"optical/disc"}, {Dlg::kBrowseOnce}, 1, {cd}, true, {}, {}},
        {"a DVD browsed, not to be asked again", {}, {}, {"optical/disc"}, {Dlg::kBrowseOnce, Dlg::kDoNotAsk}, 1,
         {cd}, true, {.informShelf = 0}, {}},
        {"a DVD's selection cancelled", {}, {"fixed/Alps"}, {"optical/disc"}, {Dlg::kCancelChoice}, 1, {cd}, false,
         {}, {}},
        {"cancelled, but the folder tree does not go back", {}, {}, {"optical/disc"}, {Dlg::kCancelChoice}, 0, {cd},
         true, {}, {}},
        {"DVDs included from now on", {}, {}, {"optical/disc"}, {Dlg::kIncludeAlways}, 1, {cd}, true,
         {.excludeCD = 0}, {disc}},
        {"the do-not-ask box counts only for browsing once", {}, {}, {"optical/disc"},
         {Dlg::kDoNotAsk, Dlg::kIncludeAlways}, 1, {cd}, true, {.excludeCD = 0}, {disc}},
        {"removable drives included", {}, {}, {"cards/card"}, {Rem::kInclude}, 1, {removable}, true,
         {.excludeRemovable = 0}, {card}},
        {"removable drives kept out, not to be shown again", {}, {}, {"cards/card"},
         {Rem::kDoNotShow, Rem::kKeepExcluded}, 1, {removable}, true, {.informRemovable = 0}, {}},
        {"a card and a DVD at once: only the first counts", {}, {}, {"cards/card", "optical/disc"},
         {Rem::kKeepExcluded}, 1, {removable}, true, {}, {}},
        {"a fixed folder before the DVD: the DVD still counts", {}, {}, {"fixed/Alps", "optical/disc"},
         {Dlg::kBrowseOnce}, 1, {cd}, true, {}, {}},
        {"told not to inform: neither warning", {.informShelf = 0}, {}, {"optical/disc", "cards/card"}, {}, 1, {},
         true, {.informShelf = 0}, {}},
        {"the DVD already in scope", {}, {"optical/disc"}, {"optical/disc", "fixed/Alps"}, {}, 1, {}, true, {}, {}},
        {"DVDs not excluded", {.excludeCD = 0}, {}, {"optical/disc"}, {}, 1, {}, true, {.excludeCD = 0}, {}},
        {"removable drives not to be told about", {.informRemovable = 0}, {}, {"cards/card"}, {}, 1, {}, true,
         {.informRemovable = 0}, {}},
        {"removable drives not excluded", {.excludeRemovable = 0}, {}, {"cards/card"}, {}, 1, {}, true,
         {.excludeRemovable = 0}, {}},
    };
    MakeFilter(/*withManager=*/false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            // Each locked object lives only to the end of its block, so neither is still held when
            // the filter runs below.
            auto browserOptions = store->GetBrowserOptions().Lock();
            browserOptions->informAboutShelfDiscs = c.before.informShelf;
            browserOptions->informAboutRemoveableDrives = c.before.informRemovable;
        }
        {
            auto listOptions = store->GetFileListOptions().Lock();
            listOptions->alwaysExcludeCDDrives = c.before.excludeCD;
            listOptions->alwaysExcludeRemovableDrives = c.before.excludeRemovable;
        }
        host->exclusions.clear();
        host->treeGoesBack = c.treeGoesBack;
        g_answer = nullptr;
        // Selecting nothing empties the scope left by the case before; otherwise a disc chosen
        // there would count as already in scope and raise no warning. The hook is passive
        // meanwhile.
        filter->SelectFolders(Folders(std::initializer_list<const char*>()), 0, 0);
        CDirRefTable current;
        for (const char* name : c.current)
            current.Add(data->GetDirEntry(W(folder.Path(name)).c_str()));
        if (!c.current.empty())
        {
            // The scope before, without warnings.
            store->GetBrowserOptions().Lock()->informAboutShelfDiscs = 0;
            // The shelf switch is off for this one call because it silences both warnings. It must
            // be put back before the selection under test, which would otherwise show no warning
            // either.
            filter->SelectFolders(current, 0, 0);
            store->GetBrowserOptions().Lock()->informAboutShelfDiscs = c.before.informShelf;
        }
        Answer answer{c.clicks};
        Shown shown;
        g_answer = &answer;
        g_shown = &shown;
        CDirRefTable chosen;
        std::vector<std::string> chosenPaths;
        for (const char* name : c.chosen)
        {
            chosen.Add(data->GetDirEntry(W(folder.Path(name)).c_str()));
            chosenPaths.push_back(folder.Path(name));
        }
        // Read only now, so requests caused by the preparing selections above are left out.
        const int before = requests;
        filter->SelectFolders(chosen, 0, 0);
        // Cleared before answer and shown go out of scope at the end of this pass, so the hook
        // cannot reach them through the globals.
        g_answer = nullptr;
        EXPECT_EQ(shown.captions, c.shown);
        if (c.selected)
        {
            EXPECT_EQ(Scope(), chosenPaths);
            EXPECT_EQ(requests, before + 1);
        }
        else
        {
            // A cancelled choice is expected to leave an empty scope, not the earlier one: the
            // case that starts from fixed/Alps also ends with no folders and sends no request.
            EXPECT_TRUE(Scope().empty());
            EXPECT_EQ(requests, before);
        }
        EXPECT_EQ(store->GetBrowserOptions().Lock()->informAboutShelfDiscs, c.after.informShelf);
        EXPECT_EQ(store->GetBrowserOptions().Lock()->informAboutRemoveableDrives, c.after.informRemovable);
        EXPECT_EQ(store->GetFileListOptions().Lock()->alwaysExcludeCDDrives, c.after.excludeCD);
        EXPECT_EQ(store->GetFileListOptions().Lock()->alwaysExcludeRemovableDrives, c.after.excludeRemovable);
        if (c.included.empty())
            EXPECT_TRUE(host->exclusions.empty());
        else
        {
            // An assertion that stops the test, because the lines below index the first element.
            // One call is expected, holding the roots of the included kind.
            ASSERT_EQ(host->exclusions.size(), 1u);
            EXPECT_EQ(host->exclusions[0].mode, 0);
            EXPECT_EQ(host->exclusions[0].b, 0);
            EXPECT_EQ(host->exclusions[0].c, 1);
            EXPECT_EQ(host->exclusions[0].folders, c.included);
        }
    }
}

// The CD/DVD warning's do-not-ask box goes with its first choice only; both
// dialogs rendered for looking at.
TEST_F(ExcludedDrives, theDoNotAskBoxFollowsTheFirstChoice)
{
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    std::filesystem::create_directories(artifacts);
    std::vector<int> enabled;
    win::test::Image cdShot, removableShot;
    // The script runs inside DoModal and plays the user: it samples the box's enabled state on
    // opening and after each of three choices. Its last press has to end the dialog, or DoModal
    // would not return.
    browsetest::Scripted<CExcludedCDDriveWarningDlg> cdDialog(
        [&](auto& d) {
            enabled.push_back(IsWindowEnabled(d.Item(CExcludedCDDriveWarningDlg::kDoNotAsk)));
            d.Press(CExcludedCDDriveWarningDlg::kCancelChoice);
            enabled.push_back(IsWindowEnabled(d.Item(CExcludedCDDriveWarningDlg::kDoNotAsk)));
            d.Press(CExcludedCDDriveWarningDlg::kIncludeAlways);
            enabled.push_back(IsWindowEnabled(d.Item(CExcludedCDDriveWarningDlg::kDoNotAsk)));
            d.Press(CExcludedCDDriveWarningDlg::kBrowseOnce);
            enabled.push_back(IsWindowEnabled(d.Item(CExcludedCDDriveWarningDlg::kDoNotAsk)));
            // Taken after going back to the first choice, so the picture shows the box enabled.
            cdShot = win::test::RenderWindow(d.GetSafeHwnd());
            d.Press(IDCANCEL);
        },
        host.get());
    EXPECT_EQ(cdDialog.DoModal(), IDCANCEL);
    // In order: on opening, after the cancel choice, after including always, and after returning
    // to browsing once. The last TRUE shows that the box is enabled again, not just switched off
    // once.
    EXPECT_EQ(enabled, (std::vector<int>{TRUE, FALSE, FALSE, TRUE}));
    browsetest::Scripted<CExcludedRemoveableDriveWarningDlg> removableDialog(
        [&](auto& d) {
            removableShot = win::test::RenderWindow(d.GetSafeHwnd());
            d.Press(IDCANCEL);
        },
        host.get());
    EXPECT_EQ(removableDialog.DoModal(), IDCANCEL);
    // Checked before saving, so that an empty or tiny rendering fails here and is not written as a
    // picture.
    ASSERT_GT(cdShot.width, 200);
    ASSERT_GT(removableShot.width, 200);
    EXPECT_TRUE(win::test::SavePng(cdShot, artifacts + "excluded-cd-drive.png"));
    EXPECT_TRUE(win::test::SavePng(removableShot, artifacts + "excluded-removable-drive.png"));
    // Cancel changed nothing.
    EXPECT_EQ(store->GetBrowserOptions().Lock()->informAboutShelfDiscs, 1);
    EXPECT_EQ(store->GetFileListOptions().Lock()->alwaysExcludeRemovableDrives, 1);
}

// A listing made by the browse-and-scan manager: an entry turned hidden
// leaves the groups when the browser says it changed (kind 15), unless
// hidden files are shown; a change that hides nothing leaves them.
TEST_F(ExcludedDrives, anEntryTurnedHiddenLeavesTheListing)
{
    MakeFilter(/*withManager=*/true);
    // Reads the filter's groups afresh on each call and reduces them to file names. Being a set,
    // it ignores order and repeated names.
    const auto shownNames = [&] {
        CDirRefTable shown;
        filter->CollectGroupEntries(shown);
        std::set<std::string> names;
        for (int i = 0; i < shown.GetCount(); ++i)
            names.insert(std::filesystem::path(N(shown.GetAt(i)->GetPath(FALSE))).filename().string());
        return names;
    };
    filter->SelectFolders(Folders({"fixed"}), 0, 0);
    // The listing fills while messages are pumped, so the test waits until both pictures are there
    // before taking its baseline.
    const bool filled = win::test::PumpUntil([&] { return shownNames().count("a.jpg") && shownNames().count("b.jpg"); });
    ASSERT_TRUE(filled);
    // Later checks compare with this baseline and not with a fixed pair of names, so anything else
    // listed from the folder does no harm.
    const std::set<std::string> listed = shownNames();
    ASSERT_TRUE(listed.count("a.jpg")) << "the listing holds both pictures";
    DirEntryRefCountPtr a = data->GetDirEntry(W(folder.Path("fixed/a.jpg")).c_str());
    DirEntryRefCountPtr b = data->GetDirEntry(W(folder.Path("fixed/b.jpg")).c_str());
    // One notice is used for all three calls and its entries add up: first b alone, then b and a.
    // The last call therefore also shows that b stays while a leaves.
    DirEntriesChangedUT changed;
    changed.kind = kUpdateEntriesChanged;
    changed.entries.Add(b);
    host->Notify(&changed); // b is not hidden: nothing happens
    EXPECT_EQ(shownNames(), listed);

    // Set before a is hidden and announced, so that the second notice meets a hidden entry that
    // may still be shown.
    store->GetFileListOptions().Lock()->showHiddenFiles = 1;
    ASSERT_TRUE(a->SetHidden(TRUE));
    ASSERT_TRUE(a->IsHidden(1));
    changed.entries.Add(a);
    host->Notify(&changed); // hidden files shown: the list stays
    EXPECT_EQ(shownNames(), listed);

    store->GetFileListOptions().Lock()->showHiddenFiles = 0;
    // The same notice as before with only the option changed, so the option alone decides whether
    // the hidden entry is taken out.
    host->Notify(&changed);
    std::set<std::string> expected = listed;
    expected.erase("a.jpg");
    EXPECT_EQ(shownNames(), expected);
}
} // namespace excludeddrivestest
