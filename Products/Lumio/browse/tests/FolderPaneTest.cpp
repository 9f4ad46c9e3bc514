// The folder pane's tree on folder trees made by the test: selections told
// to the browser (the mouse at once, the keyboard once the keys rest), cut,
// copy and paste of real folders through the clipboard, and deleting to the
// desktop's trash or for good; drags over its folders and drops on them,
// through the file-operation engine.
#include "BrowseTestSupport.h"
#include "HostBrowserFake.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FolderFactory.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/CopyPaste.h"
#include "Products/Lumio/browse/DropMenu.h"
#include "Products/Lumio/browse/FavoritesTreeBar.h"
#include "Products/Lumio/browse/FolderPaneTreeCtrl.h"
#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/TreeCtrlSelector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace FolderPaneTest_test
{
using namespace browsetest;
namespace fs = std::filesystem;

class TellingHost : public HostBrowserFake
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
    void EntriesRemoved(CDirRefTable entries) override
    {
        DirEntriesDeletedUT deleted;
        deleted.kind = kUpdateEntriesDeleted;
        deleted.entries = entries;
        Notify(&deleted);
    }
    // The folders handed to the exclusion, by path.
    int ExcludeFolder(DirEntryRefCountPtr folder, HWND, int, int, int) override
    {
        excluded.push_back(folder.IsNull() ? std::string() : win32::Utf16ToUtf8(folder->GetPath(FALSE).GetText()));
        return 1;
    }
    std::vector<std::string> excluded;
};

TEST(CopyPastePaths, aTargetIsRefusedOnlyWhenItIsTheSourceOrBelowIt)
{
    struct Case
    {
        const char16_t* source;
        const char16_t* target;
        bool refused;
    };
    const Case cases[] = {
        {u"/p/Photos", u"/p/Photos", true},
        {u"/p/Photos", u"/p/Photos/2007", true},
        {u"/p/Photos/", u"/p/Photos/a/b", true},
        {u"/p/Photos", u"/p/Photos 2007", false},
        {u"/p/Photos", u"/p/Photos2007/x", false},
        {u"/p/Photos", u"/p", false},
        {u"/p/Photos", u"/q/p/Photos", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCopyPaste::IsSameOrBelow(c.source, c.target), c.refused)
            << win32::Utf16ToUtf8(c.source) << " -> " << win32::Utf16ToUtf8(c.target);
}

class FolderPane : public ::testing::Test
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
        host = std::make_unique<TellingHost>(store.get());
        host->dataManager = &dm;
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& request) {
            messages.push_back(request.text);
            captions.push_back(request.caption);
            return answer;
        });
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 320, 400, nullptr, nullptr));
    }
    void TearDown() override
    {
        win::test::UseRealClock();
        if (tree)
            tree->DestroyWindow();
        tree.reset();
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
    // The tree over the scratch folder, in `at` of the pane; `owner` is the
    // window it repaints (the pane when none).
    void Show(CWnd* owner = nullptr, const CRect& at = CRect(0, 0, 320, 400))
    {
        CFolderTree::Options o;
        o.root = Entry("");
        o.dataManager = &dm;
        model = std::make_unique<CFolderTree>(o);
        host->Attach(model.get());
        CBaseFolderTreeCtrl::Options c;
        c.host = host.get();
        c.model = model.get();
        c.owner = owner ? owner : &parent;
        c.styleFlags = CFolderTreeCtrl::kPaneStyleFlags;
        tree = std::make_unique<CFolderTreeCtrl>(c);
        ASSERT_TRUE(tree->CreateTree(&parent, at, 1));
        ASSERT_TRUE(win::test::PumpUntil([&] { return tree->GetRootItem() != nullptr; }));
    }
    HTREEITEM Item(const std::string& relative) { return tree->FindItemOfEntry(Entry(relative)); }
    bool WaitForItem(const std::string& relative)
    {
        return win::test::PumpUntil([&] { return Item(relative) != nullptr; });
    }
    std::string LastBrowsed()
    {
        if (host->browsed.empty() || host->browsed.back().GetCount() != 1)
            return {};
        return fs::path(N(host->browsed.back().GetAt(0)->GetPath(FALSE))).filename().string();
    }
    void Click(HTREEITEM item)
    {
        RECT label{};
        tree->GetItemRect(item, &label, TRUE);
        win::test::Click(win::test::ScreenPoint(tree->GetSafeHwnd(), label.left + 4, (label.top + label.bottom) / 2));
        win::test::PumpUntilIdle();
    }

    PrivateRegistry registry;
    ProgramTexts texts;
    ScratchFolder folder;
    CDataManager dm{u"", 0};
    std::unique_ptr<COptions> store;
    std::unique_ptr<TellingHost> host;
    std::unique_ptr<CFolderTree> model;
    std::unique_ptr<CFolderTreeCtrl> tree;
    CWnd parent;
    std::vector<std::u16string> messages, captions;
    int answer = IDYES;
    win::MessageBoxAnswerer previousAnswerer;
    // The middle of an item's label, in the tree's client points.
    POINT Middle(HTREEITEM item)
    {
        RECT label{};
        tree->GetItemRect(item, &label, TRUE);
        return POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    }
    std::u16string Text(UINT id)
    {
        WCHAR text[256] = {};
        LoadStringW(ProgramTexts::Module(), id, text, 256);
        return text;
    }
};

TEST_F(FolderPane, aMouseSelectionBrowsesAtOnceTheKeyboardOnlyOnceTheKeysRest)
{
    for (const char* name : {"alpha", "beta", "gamma"})
        MakeFolder(name);
    Show();
    ASSERT_TRUE(WaitForItem("gamma"));
    tree->SetFocus();
    Click(Item("alpha"));
    ASSERT_EQ(host->browsed.size(), 1u);
    EXPECT_EQ(LastBrowsed(), "alpha");
    win::test::UseTestClock();
    win::test::KeyDown(VK_DOWN);
    win::test::KeyUp(VK_DOWN);
    win::test::KeyDown(VK_DOWN);
    win::test::KeyUp(VK_DOWN);
    win::test::PumpUntilIdle();
    EXPECT_EQ(tree->GetSelectedItem(), Item("gamma"));
    win::test::AdvanceClock(CFolderTreeCtrl::kKeyboardRest - 1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(host->browsed.size(), 1u) << "not before the keys rest";
    win::test::AdvanceClock(1);
    ASSERT_TRUE(win::test::PumpUntil([&] { return host->browsed.size() == 2; }));
    EXPECT_EQ(LastBrowsed(), "gamma"); // once, for the last key
    EXPECT_TRUE(tree->IsItemSelected(Item("gamma")));
}

// The easy-select strip beside the tree: a click on a folder's row adds the
// folder to the folders the browser shows (the others kept), a second click
// takes it out again. A plain click on a folder's label afterwards shows
// that folder alone, the caret's too (the tree view's own selection changes
// nothing there), each click telling the browser once; Ctrl adds a folder
// to those shown or takes it out.
TEST_F(FolderPane, theEasySelectStripAddsTheFolderOfItsRowToTheFoldersShown)
{
    for (const char* name : {"alpha", "beta", "gamma"})
        MakeFolder(name);
    CTreeCtrlSelector strip;
    ASSERT_TRUE(strip.Create(&parent, /*id=*/2, /*visible=*/true));
    strip.MoveWindow(0, 0, 20, 400);
    Show(&strip, CRect(20, 0, 320, 400));
    if (HasFatalFailure())
        return;
    strip.Attach(tree.get());
    ASSERT_TRUE(WaitForItem("gamma"));
    win::test::PumpUntilIdle();
    const auto rowOf = [&](HTREEITEM wanted) {
        int row = 0;
        for (HTREEITEM i = tree->GetFirstVisibleItem(); i && i != wanted; i = tree->GetNextVisibleItem(i))
            ++row;
        return row;
    };
    enum class By
    {
        strip,
        label,
        ctrlLabel
    };
    const auto click = [&](By by, const char* name) {
        if (by == By::strip)
        {
            const int y = rowOf(Item(name)) * strip.GetRowHeight() + strip.GetRowHeight() / 2;
            win::test::Click(win::test::ScreenPoint(strip.GetSafeHwnd(), 10, y));
            win::test::PumpUntilIdle();
            return;
        }
        if (by == By::ctrlLabel)
            win::test::KeyDown(VK_CONTROL);
        Click(Item(name));
        if (by == By::ctrlLabel)
            win::test::KeyUp(VK_CONTROL);
    };
    const auto lastShown = [&] {
        std::set<std::string> names;
        if (!host->browsed.empty())
            for (int i = 0; i < host->browsed.back().GetCount(); ++i)
                names.insert(fs::path(N(host->browsed.back().GetAt(i)->GetPath(FALSE))).filename().string());
        return names;
    };
    Click(Item("alpha"));
    ASSERT_EQ(lastShown(), (std::set<std::string>{"alpha"}));
    struct Step
    {
        By by;
        const char* row;
        std::set<std::string> shown;
    };
    const Step steps[] = {
        {By::strip, "gamma", {"alpha", "gamma"}},
        {By::strip, "beta", {"alpha", "beta", "gamma"}},
        {By::strip, "alpha", {"beta", "gamma"}},
        // One of those shown, not the tree view's caret (alpha is).
        {By::label, "gamma", {"gamma"}},
        {By::strip, "beta", {"beta", "gamma"}},
        // The caret, shown with another.
        {By::label, "gamma", {"gamma"}},
        {By::ctrlLabel, "alpha", {"alpha", "gamma"}},
        {By::ctrlLabel, "gamma", {"alpha"}},
        {By::label, "beta", {"beta"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(step.by == By::strip ? "strip " : step.by == By::label ? "label " : "ctrl label ") +
                     step.row);
        const size_t told = host->browsed.size();
        click(step.by, step.row);
        ASSERT_EQ(host->browsed.size(), told + 1);
        EXPECT_EQ(lastShown(), step.shown);
        for (const char* name : {"alpha", "beta", "gamma"})
            EXPECT_EQ(tree->IsItemSelected(Item(name)) != FALSE, step.shown.count(name) == 1) << name;
    }
    EXPECT_EQ(tree->GetCaretItem(), Item("beta"));
    tree->DestroyWindow();
    tree.reset();
}

// A favourite's name: a folder's name with ".desktop" after it, a file's
// extension replaced by "desktop" (one added when it has none), or the name
// the user typed.
TEST_F(FolderPane, namesAFavouriteAfterItsItemWithTheLinksExtension)
{
    MakeFolder("Holiday");
    MakeFolder("Trip.");
    std::ofstream(folder.Path("Photo.jpg")) << "x";
    std::ofstream(folder.Path("README")) << "x";
    const struct
    {
        const char* item;
        const char16_t* typed;
        const char16_t* link;
    } cases[] = {
        {"Holiday", u"", u"Holiday.desktop"},
        {"Trip.", u"", u"Trip.desktop"},
        {"Photo.jpg", u"", u"Photo.desktop"},
        {"README", u"", u"README.desktop"},
        {"Photo.jpg", u"Summer.jpg", u"Summer.desktop"},
        {"Holiday", u"Best days", u"Best days.desktop"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFolderTreeCtrl::FavouriteLinkName(Entry(c.item), c.typed), c.link) << c.item;
    EXPECT_TRUE(CFolderTreeCtrl::FavouriteLinkName(DirEntryRefCountPtr()).empty());
}

TEST_F(FolderPane, cutAndPasteMovesARealFolderButNeverIntoItself)
{
    MakeFolder("Photos/2006");
    MakeFolder("Photos 2007");
    std::ofstream(folder.Path("Photos/2006/a.jpg")) << "jpeg";
    Show();
    ASSERT_TRUE(WaitForItem("Photos") && WaitForItem("Photos 2007"));
    // Into its own sub-folder: refused with text 625, nothing moves.
    tree->SelectItem(Item("Photos"));
    ASSERT_TRUE(tree->CutFolder());
    EXPECT_TRUE(tree->GetItemState(Item("Photos"), TVIS_CUT) & TVIS_CUT);
    tree->Expand(Item("Photos"), TVE_EXPAND);
    ASSERT_TRUE(WaitForItem("Photos/2006"));
    tree->SelectItem(Item("Photos/2006"));
    EXPECT_FALSE(tree->PasteIntoFolder());
    ASSERT_EQ(messages.size(), 1u);
    WCHAR expected[256] = {};
    LoadStringW(ProgramTexts::Module(), CCopyPaste::kTextIntoItself, expected, 256);
    EXPECT_EQ(messages[0], std::u16string(expected));
    EXPECT_FALSE(messages[0].empty());
    EXPECT_TRUE(fs::exists(folder.Path("Photos/2006/a.jpg")));
    // Into the sibling whose name begins with its own: allowed.
    tree->SelectItem(Item("Photos"));
    ASSERT_TRUE(tree->CutFolder());
    tree->SelectItem(Item("Photos 2007"));
    EXPECT_TRUE(tree->PasteIntoFolder());
    EXPECT_TRUE(fs::exists(folder.Path("Photos 2007/Photos/2006/a.jpg")));
    EXPECT_FALSE(fs::exists(folder.Path("Photos")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return Item("Photos") == nullptr; }));
    // A cut is pasted once: the clipboard is empty now.
    EXPECT_FALSE(tree->PasteIntoFolder());
    // A copy stays on the clipboard and pastes twice, under a free name.
    tree->SelectItem(Item("Photos 2007"));
    tree->Expand(Item("Photos 2007"), TVE_EXPAND);
    ASSERT_TRUE(WaitForItem("Photos 2007/Photos"));
    tree->SelectItem(Item("Photos 2007/Photos"));
    ASSERT_TRUE(tree->CopyFolder());
    tree->SelectItem(Item("Photos 2007"));
    EXPECT_TRUE(tree->PasteIntoFolder());
    EXPECT_TRUE(fs::exists(folder.Path("Photos 2007/Photos/2006/a.jpg")));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path("Photos 2007")), fs::directory_iterator()), 2);
}

// A folder renamed elsewhere (the browser's list, another frame's tree):
// once the model hears its entry changed, its item takes its place among
// its siblings by the new name.
TEST_F(FolderPane, aFolderRenamedElsewhereMovesToItsPlaceByItsNewName)
{
    for (const char* name : {"pics/Archive", "pics/Holiday", "pics/Trip"})
        MakeFolder(name);
    Show();
    ASSERT_TRUE(WaitForItem("pics"));
    tree->Expand(Item("pics"), TVE_EXPAND);
    ASSERT_TRUE(WaitForItem("pics/Archive") && WaitForItem("pics/Holiday") && WaitForItem("pics/Trip"));
    const HTREEITEM archive = Item("pics/Archive"), holiday = Item("pics/Holiday"), trip = Item("pics/Trip");
    auto order = [&] {
        std::vector<HTREEITEM> items;
        for (HTREEITEM at = tree->GetChildItem(Item("pics")); at; at = tree->GetNextSiblingItem(at))
            items.push_back(at);
        return items;
    };
    ASSERT_EQ(order(), (std::vector<HTREEITEM>{archive, holiday, trip}));
    struct Case
    {
        const char* from;
        const char* to;
        std::vector<HTREEITEM> expected;
    };
    const Case cases[] = {
        {"Archive", "Zoo", {holiday, trip, archive}},
        {"Zoo", "Museum", {holiday, archive, trip}},
        {"Museum", "Attic", {archive, holiday, trip}},
    };
    for (const Case& c : cases)
    {
        const std::string from = std::string("pics/") + c.from, to = std::string("pics/") + c.to;
        // The entry the tree shows, renamed as the list renames its own.
        DirEntryRefCountPtr entry = tree->GetItemEntry(archive);
        ASSERT_FALSE(entry.IsNull()) << from;
        ASSERT_EQ(N(entry->GetPath(FALSE)), folder.Path(from));
        fs::rename(folder.Path(from), folder.Path(to));
        entry->Rename(W(c.to).c_str(), W(folder.Path(to)).c_str(), nullptr);
        CDirRefTable changed;
        changed.Add(entry);
        model->OnEntriesChanged(changed);
        EXPECT_TRUE(win::test::PumpUntil([&] { return order() == c.expected; })) << c.from << " -> " << c.to;
        EXPECT_EQ(tree->GetItemText(archive), CString(W(c.to).c_str()));
    }
}

// A folder moved keeps its entry, which the data manager hands out by its
// new path at once (as the catalog's move does, before the folder watch
// tells of it): whatever the order of the watch's and the catalog's notices,
// and whether the new folder was open or not, the tree shows the folder
// once, under its new folder only.
TEST_F(FolderPane, aFolderMovedWithItsEntryShowsOnceUnderItsNewFolderWhateverTheOrderOfTheNotices)
{
    enum Notice
    {
        kWatchDeleted, // the watch: the old path is gone (a fresh entry of it)
        kWatchAdded,   // the watch: the new path is there (the moved entry)
        kMoveChanged,  // the catalog: the moved entry changed
    };
    struct Case
    {
        std::vector<Notice> notices;
        bool targetOpen;
    };
    const Case cases[] = {
        {{kWatchDeleted, kWatchAdded, kMoveChanged}, true},
        {{kWatchDeleted, kWatchAdded, kMoveChanged}, false},
        {{kMoveChanged, kWatchDeleted, kWatchAdded}, true},
        {{kMoveChanged, kWatchDeleted, kWatchAdded}, false},
        {{kMoveChanged}, true},
        {{kWatchAdded}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const std::string base = "case" + std::to_string(i);
        MakeFolder(base + "/Archive/2019");
        MakeFolder(base + "/Holiday/Day 1");
    }
    Show();
    auto names = [&](HTREEITEM parent) {
        std::vector<std::string> out;
        for (HTREEITEM at = tree->GetChildItem(parent); at; at = tree->GetNextSiblingItem(at))
            out.push_back(N(tree->GetItemText(at)));
        return out;
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        const std::string base = "case" + std::to_string(i);
        ASSERT_TRUE(WaitForItem(base)) << base;
        tree->Expand(Item(base), TVE_EXPAND);
        ASSERT_TRUE(WaitForItem(base + "/Archive") && WaitForItem(base + "/Holiday")) << base;
        if (c.targetOpen)
        {
            tree->Expand(Item(base + "/Archive"), TVE_EXPAND);
            ASSERT_TRUE(WaitForItem(base + "/Archive/2019")) << base;
        }
        // Moved on the disk, its entry handed out by the new path.
        const DirEntryRefCountPtr moved = Entry(base + "/Holiday");
        fs::rename(folder.Path(base + "/Holiday"), folder.Path(base + "/Archive/Holiday"));
        dm.RenameEntry(moved, u"Holiday", W(folder.Path(base + "/Archive/Holiday")).c_str());
        ASSERT_EQ(Entry(base + "/Archive/Holiday").GetSafe(), moved.GetSafe()) << base;
        const DirEntryRefCountPtr oldPlace = Entry(base + "/Holiday");
        for (Notice notice : c.notices)
        {
            CDirRefTable table;
            table.Add(notice == kWatchDeleted ? oldPlace : moved);
            switch (notice)
            {
            case kWatchDeleted: model->OnEntriesDeleted(table); break;
            case kWatchAdded: model->OnEntriesAdded(Entry(base + "/Archive"), table); break;
            case kMoveChanged: model->OnEntriesChanged(table); break;
            }
        }
        EXPECT_TRUE(win::test::PumpUntil([&] { return names(Item(base)) == std::vector<std::string>{"Archive"}; }))
            << base << ": " << names(Item(base)).size() << " under the old folder";
        tree->Expand(Item(base + "/Archive"), TVE_EXPAND);
        EXPECT_TRUE(win::test::PumpUntil([&] {
            return names(Item(base + "/Archive")) == std::vector<std::string>{"2019", "Holiday"};
        })) << base << ": " << names(Item(base + "/Archive")).size() << " under the new folder";
        // Opened in its new place, it lists its own sub-folder.
        HTREEITEM holiday = tree->GetChildItem(Item(base + "/Archive"));
        while (holiday && N(tree->GetItemText(holiday)) != "Holiday")
            holiday = tree->GetNextSiblingItem(holiday);
        ASSERT_NE(holiday, nullptr) << base;
        tree->Expand(holiday, TVE_EXPAND);
        EXPECT_TRUE(win::test::PumpUntil([&] { return names(holiday) == std::vector<std::string>{"Day 1"}; }))
            << base;
    }
}

// A right click on a folder opens the tree's menu for it, without the
// commands that cannot run there (Paste with nothing cut or copied) and
// without the separator such a gap would leave; the command chosen acts on
// that folder (Exclude from the Catalog hands it to the host's exclusion);
// off the items no menu opens.
TEST_F(FolderPane, theMenuOfARightClickedFolderRunsItsCommandsOnIt)
{
    MakeFolder("Album");
    MakeFolder("Trip");
    std::ofstream(folder.Path("Trip/a.jpg")) << "jpeg";
    Show();
    ASSERT_TRUE(WaitForItem("Album") && WaitForItem("Trip"));
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    using T = CFolderTreeCtrl;
    // The menu's items in order, 0 for a separator.
    const std::vector<UINT> allOfIt = {T::kCommandNewFolder, 0, T::kCommandCut,     T::kCommandCopy,
                                     T::kCommandPaste,     0, T::kCommandDelete,  T::kCommandRename,
                                     0, T::kCommandAddToFavourites, 0, T::kCommandExclude};
    std::vector<UINT> withoutPaste = allOfIt;
    withoutPaste.erase(std::find(withoutPaste.begin(), withoutPaste.end(), UINT(T::kCommandPaste)));
    struct Case
    {
        const char* on;
        UINT chosen;
        const std::vector<UINT>& shown;
        const char* made; // what the command leaves on disc
        const char* gone;
    };
    const Case cases[] = {
        {"Album", T::kCommandNewFolder, withoutPaste, "Album/New Folder", nullptr},
        {"Trip", T::kCommandCut, withoutPaste, "Trip/a.jpg", nullptr},
        {"Album", T::kCommandPaste, allOfIt, "Album/Trip/a.jpg", "Trip"},
        {"Album", T::kCommandExclude, withoutPaste, "Album/Trip/a.jpg", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.on) + " " + std::to_string(c.chosen));
        std::vector<UINT> shown;
        const win::PopupMenuAnswerer previous = win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
            for (int i = 0; i < GetMenuItemCount(request.menu); ++i)
            {
                const UINT id = GetMenuItemID(request.menu, i);
                shown.push_back(id == MENU_ITEM_NONE ? 0 : id);
                // What is offered can run.
                EXPECT_FALSE(GetMenuState(request.menu, UINT(i), MF_BYPOSITION) & MF_GRAYED) << id;
            }
            // The folder the menu is for is the drop highlight meanwhile.
            EXPECT_EQ(tree->GetDropHighlightItem(), Item(c.on));
            return static_cast<int>(c.chosen);
        });
        const POINT at = Middle(Item(c.on));
        win::test::Click(win::test::ScreenPoint(tree->GetSafeHwnd(), at.x, at.y), win::test::Button::Right);
        win::test::PumpUntilIdle();
        win::SetPopupMenuAnswerer(previous);
        EXPECT_EQ(shown, c.shown);
        if (c.chosen == T::kCommandExclude)
            EXPECT_EQ(host->excluded, std::vector<std::string>{folder.Path("Album")});
        else
            EXPECT_TRUE(host->excluded.empty());
        if (c.chosen == CFolderTreeCtrl::kCommandNewFolder)
        {
            // The new folder's label opens; Enter keeps its name.
            ASSERT_TRUE(win::test::PumpUntil([&] { return tree->GetEditControl() != nullptr; }));
            win::test::KeyDown(VK_RETURN);
            win::test::KeyUp(VK_RETURN);
            win::test::PumpUntilIdle();
        }
        EXPECT_TRUE(fs::exists(folder.Path(c.made))) << c.made;
        if (c.gone)
            EXPECT_FALSE(fs::exists(folder.Path(c.gone))) << c.gone;
    }
    // Off the items: no menu.
    bool asked = false;
    const win::PopupMenuAnswerer previous = win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest&) {
        asked = true;
        return 0;
    });
    RECT whole{};
    tree->GetClientRect(&whole);
    win::test::Click(win::test::ScreenPoint(tree->GetSafeHwnd(), 10, whole.bottom - 4), win::test::Button::Right);
    win::test::PumpUntilIdle();
    win::SetPopupMenuAnswerer(previous);
    EXPECT_FALSE(asked);
}

// A paste runs through the file-operation engine: a cut picture takes its
// XMP sidecar along; a copy into the folder it comes from is "Copy of" it.
TEST_F(FolderPane, aPastedPictureTakesItsSidecarAlong)
{
    MakeFolder("Album");
    std::ofstream(folder.Path("a.jpg")) << "jpeg";
    std::ofstream(folder.Path("a.jpg.xmp")) << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    Show();
    ASSERT_TRUE(WaitForItem("Album"));
    ASSERT_TRUE(CCopyPaste::CutOrCopy(tree->GetSafeHwnd(), Entry("a.jpg"), CCopyPaste::kEffectMove));
    tree->SelectItem(Item("Album"));
    int flags = 0;
    EXPECT_TRUE(CCopyPaste::PasteFiles(&dm, host.get(), tree->GetSafeHwnd(), Entry("Album"), &flags, false));
    EXPECT_EQ(flags, CCopyPaste::kPastedFile);
    EXPECT_TRUE(fs::exists(folder.Path("Album/a.jpg")));
    EXPECT_TRUE(fs::exists(folder.Path("Album/a.jpg.xmp")));
    EXPECT_FALSE(fs::exists(folder.Path("a.jpg")));
    EXPECT_FALSE(fs::exists(folder.Path("a.jpg.xmp")));
    ASSERT_TRUE(CCopyPaste::CutOrCopy(tree->GetSafeHwnd(), Entry("Album/a.jpg"), CCopyPaste::kEffectCopy));
    EXPECT_TRUE(CCopyPaste::PasteFiles(&dm, host.get(), tree->GetSafeHwnd(), Entry("Album"), &flags, false));
    size_t pictures = 0;
    for (const auto& file : fs::directory_iterator(folder.Path("Album")))
        pictures += file.path().extension() == ".jpg";
    EXPECT_EQ(pictures, 2u);
    EXPECT_TRUE(fs::exists(folder.Path("Album/a.jpg")));
}

TEST_F(FolderPane, deletingGoesToTheDesktopsTrashAndWithShiftForGood)
{
    MakeFolder("keep");
    MakeFolder("trashed");
    MakeFolder("gone");
    Show();
    ASSERT_TRUE(WaitForItem("trashed") && WaitForItem("gone"));
    tree->SetFocus();
    tree->SelectItem(Item("trashed"));
    ASSERT_TRUE(tree->DeleteFolder());
    EXPECT_FALSE(fs::exists(folder.Path("trashed")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return Item("trashed") == nullptr; }));
    // The desktop's own tool sees it in the trash.
    const std::string trash = std::string("XDG_DATA_HOME='") + std::getenv("XDG_DATA_HOME") + "' trash-list 2>/dev/null";
    std::string listed;
    if (FILE* pipe = ::popen(trash.c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            listed += buffer;
        ::pclose(pipe);
    }
    EXPECT_NE(listed.find(folder.Path("trashed")), std::string::npos) << listed;
    tree->SelectItem(Item("gone"));
    win::test::KeyDown(VK_SHIFT);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(tree->DeleteFolder());
    win::test::KeyUp(VK_SHIFT);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(fs::exists(folder.Path("gone")));
    EXPECT_EQ(listed.find(folder.Path("gone")), std::string::npos);
    listed.clear();
    if (FILE* pipe = ::popen(trash.c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            listed += buffer;
        ::pclose(pipe);
    }
    EXPECT_EQ(listed.find(folder.Path("gone")), std::string::npos) << "for good, not in the trash";
    EXPECT_TRUE(fs::exists(folder.Path("keep")));
}
// What a drag of files over a folder of the tree would do: a move on the
// same volume, Ctrl a copy, Shift a move, Ctrl+Shift a link; nothing into
// the dragged folder itself, below it, back where it is, or off the items.
TEST_F(FolderPane, aDragOverAFolderOffersTheEffectItsKeysAndPlaceAllow)
{
    MakeFolder("Photos/2006");
    MakeFolder("Photos 2007");
    std::ofstream(folder.Path("a.jpg")) << "jpeg";
    Show();
    ASSERT_TRUE(WaitForItem("Photos") && WaitForItem("Photos 2007"));
    tree->Expand(Item("Photos"), TVE_EXPAND);
    ASSERT_TRUE(WaitForItem("Photos/2006"));
    constexpr DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    struct Case
    {
        const char* dragged;
        const char* over; // null: below the last item
        DWORD keys;
        DWORD allowed;
        DWORD expected;
    };
    const Case cases[] = {
        {"Photos", "Photos 2007", MK_LBUTTON, kAll, DROPEFFECT_MOVE},
        {"Photos", "Photos 2007", MK_LBUTTON | MK_CONTROL, kAll, DROPEFFECT_COPY},
        {"Photos", "Photos 2007", MK_LBUTTON | MK_SHIFT, kAll, DROPEFFECT_MOVE},
        {"Photos", "Photos 2007", MK_LBUTTON | MK_CONTROL | MK_SHIFT, kAll, DROPEFFECT_LINK},
        {"Photos", "Photos 2007", MK_LBUTTON, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {"a.jpg", "Photos/2006", MK_LBUTTON, kAll, DROPEFFECT_MOVE},
        {"Photos", "Photos", MK_LBUTTON, kAll, DROPEFFECT_NONE},
        {"Photos", "Photos/2006", MK_LBUTTON, kAll, DROPEFFECT_NONE},
        {"Photos/2006", "Photos", MK_LBUTTON, kAll, DROPEFFECT_NONE},
        {"Photos", nullptr, MK_LBUTTON, kAll, DROPEFFECT_NONE},
    };
    for (const Case& c : cases)
    {
        RECT whole{};
        tree->GetClientRect(&whole);
        const POINT at = c.over ? Middle(Item(c.over)) : POINT{10, whole.bottom - 4};
        const win::DragData data{.files = {W(folder.Path(c.dragged))}};
        const DWORD effect = win::test::DragDataOverFromDesktop(tree->GetSafeHwnd(), at, data, c.keys, c.allowed);
        EXPECT_EQ(effect, c.expected) << c.dragged << " over " << (c.over ? c.over : "nothing") << ", keys "
                                      << c.keys;
        // The folder that takes them is the drop highlight.
        EXPECT_EQ(tree->GetDropHighlightItem(), c.expected ? Item(c.over) : nullptr) << c.dragged;
        win::test::DragLeaveFromDesktop(tree->GetSafeHwnd());
        EXPECT_EQ(tree->GetDropHighlightItem(), nullptr);
    }
}

// A drag resting on a closed folder opens it after a second, not before.
TEST_F(FolderPane, aDragRestingOnAClosedFolderOpensItAfterASecond)
{
    MakeFolder("Photos/2006");
    MakeFolder("Other");
    Show();
    ASSERT_TRUE(WaitForItem("Photos") && WaitForItem("Other"));
    win::test::UseTestClock();
    const win::DragData data{.files = {W(folder.Path("Other"))}};
    EXPECT_EQ(win::test::DragDataOverFromDesktop(tree->GetSafeHwnd(), Middle(Item("Photos")), data),
              DROPEFFECT_MOVE);
    win::test::AdvanceClock(CFolderTreeCtrl::kDragHoverDelay - 1);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(tree->GetItemState(Item("Photos"), TVIS_EXPANDED) & TVIS_EXPANDED);
    win::test::AdvanceClock(1);
    EXPECT_TRUE(win::test::PumpUntil([&] { return Item("Photos/2006") != nullptr; }));
    EXPECT_TRUE(tree->GetItemState(Item("Photos"), TVIS_EXPANDED) & TVIS_EXPANDED);
    win::test::DragLeaveFromDesktop(tree->GetSafeHwnd());
}

// Another program's folder dropped on a folder of the tree moves into it
// through the engine (Ctrl: a copy); the tree follows.
TEST_F(FolderPane, aFolderDroppedOnAnotherMovesIntoItAndTheTreeFollows)
{
    MakeFolder("Photos/2006");
    MakeFolder("Copies");
    MakeFolder("Album");
    std::ofstream(folder.Path("Photos/2006/a.jpg")) << "jpeg";
    Show();
    ASSERT_TRUE(WaitForItem("Photos") && WaitForItem("Album") && WaitForItem("Copies"));
    const win::DragData data{.files = {W(folder.Path("Photos"))}};
    EXPECT_EQ(win::test::DropDataFromDesktop(tree->GetSafeHwnd(), Middle(Item("Copies")), data,
                                             MK_LBUTTON | MK_CONTROL),
              DROPEFFECT_COPY);
    EXPECT_TRUE(fs::exists(folder.Path("Copies/Photos/2006/a.jpg")));
    EXPECT_TRUE(fs::exists(folder.Path("Photos/2006/a.jpg"))) << "a copy leaves the folder";
    EXPECT_EQ(win::test::DropDataFromDesktop(tree->GetSafeHwnd(), Middle(Item("Album")), data), DROPEFFECT_MOVE);
    EXPECT_TRUE(fs::exists(folder.Path("Album/Photos/2006/a.jpg")));
    EXPECT_FALSE(fs::exists(folder.Path("Photos")));
    EXPECT_TRUE(win::test::PumpUntil([&] { return Item("Photos") == nullptr; }));
    EXPECT_TRUE(tree->ItemHasChildren(Item("Album")));
    tree->Expand(Item("Album"), TVE_EXPAND);
    EXPECT_TRUE(WaitForItem("Album/Photos"));
    EXPECT_EQ(tree->GetDropHighlightItem(), nullptr);
    EXPECT_TRUE(messages.empty()) << "no question for another program's folder";
}

// Ctrl+Shift links what is dropped: a desktop link in the folder for each,
// valid as the desktop's own checker reads it, the dropped files left where
// they are.
TEST_F(FolderPane, aDropWithCtrlAndShiftLinksThePicturesThere)
{
    MakeFolder("Links");
    MakeFolder("Trip");
    std::ofstream(folder.Path("Photo.jpg")) << "jpeg";
    Show();
    ASSERT_TRUE(WaitForItem("Links") && WaitForItem("Trip"));
    const win::DragData data{.files = {W(folder.Path("Photo.jpg")), W(folder.Path("Trip"))}};
    EXPECT_EQ(win::test::DropDataFromDesktop(tree->GetSafeHwnd(), Middle(Item("Links")), data,
                                             MK_LBUTTON | MK_CONTROL | MK_SHIFT,
                                             DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK),
              DROPEFFECT_LINK);
    for (const char* link : {"Links/Photo.desktop", "Links/Trip.desktop"})
    {
        ASSERT_TRUE(fs::exists(folder.Path(link))) << link;
        EXPECT_EQ(std::system(("desktop-file-validate '" + folder.Path(link) + "' >/dev/null 2>&1").c_str()), 0)
            << link;
    }
    EXPECT_TRUE(fs::exists(folder.Path("Photo.jpg")));
    EXPECT_TRUE(fs::is_directory(folder.Path("Trip")));
}

// A folder of the tree dragged onto another: with "FolderTreeConfirmMove"
// set the move asks first (1128, caption 1127) and Cancel leaves it; without
// it no question.
TEST_F(FolderPane, aFolderDraggedInTheTreeAsksBeforeItMovesWhileTheOptionSaysSo)
{
    struct Case
    {
        int confirmMove;
        int answer;
        bool asked;
        bool moved;
    };
    const Case cases[] = {
        {0, IDCANCEL, false, true},
        {1, IDCANCEL, true, false},
        {1, IDOK, true, true},
    };
    int round = 0;
    for (const Case& c : cases)
    {
        const std::string dragged = "Trip" + std::to_string(round), into = "Into" + std::to_string(round);
        ++round;
        MakeFolder(dragged);
        MakeFolder(into);
        std::ofstream(folder.Path(dragged + "/a.jpg")) << "jpeg";
        if (!tree)
            Show();
        else
            model->OnEntriesAdded(Entry(""), [&] {
                CDirRefTable added;
                added.Add(Entry(dragged));
                added.Add(Entry(into));
                return added;
            }());
        ASSERT_TRUE(WaitForItem(dragged) && WaitForItem(into));
        store->GetFolderTreeOptions().Lock()->confirmMove = c.confirmMove;
        answer = c.answer;
        messages.clear();
        captions.clear();
        // The desktop's drag loop, standing in: the offer dropped on the
        // other folder of this very tree while its drag runs.
        const POINT target = Middle(Item(into));
        DWORD offered = 0;
        const win::DragAnswerer previous = win::SetDragAnswerer([&](const win::DragOffer& offer) {
            offered = offer.allowedEffects;
            EXPECT_TRUE(tree->IsDragSourceActive());
            return win::test::DropDataFromDesktop(tree->GetSafeHwnd(), target, offer.data, MK_LBUTTON,
                                                  offer.allowedEffects);
        });
        const DWORD effect = tree->BeginDrag(Item(dragged));
        win::SetDragAnswerer(previous);
        EXPECT_FALSE(tree->IsDragSourceActive());
        EXPECT_EQ(offered & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK),
                  DWORD(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK));
        EXPECT_EQ(effect, c.moved ? DWORD(DROPEFFECT_MOVE) : DWORD(DROPEFFECT_NONE)) << "option " << c.confirmMove;
        EXPECT_EQ(fs::exists(folder.Path(into + "/" + dragged + "/a.jpg")), c.moved) << "option " << c.confirmMove;
        EXPECT_EQ(fs::exists(folder.Path(dragged)), !c.moved);
        if (c.asked)
        {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], Text(CFolderTreeCtrl::kTextConfirmMove));
            EXPECT_EQ(captions[0], Text(CFolderTreeCtrl::kTextConfirmMoveCaption));
            EXPECT_FALSE(messages[0].empty());
        }
        else
            EXPECT_TRUE(messages.empty());
        if (c.moved)
            EXPECT_TRUE(win::test::PumpUntil([&] { return Item(dragged) == nullptr; }));
    }
}
} // namespace FolderPaneTest_test
namespace FolderPaneTest_test
{
// A drop made with the right button asks through menu 408 first: what the
// folder takes (as the drag allows it), the keys' own effect its default,
// the folder highlighted meanwhile; the choice is carried out on disc,
// cancel leaves everything where it was.
TEST_F(FolderPane, aRightButtonDropAsksWhichEffectAndDoesTheOneChosen)
{
    using browse::DropMenuCommand;
    constexpr DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    struct Case
    {
        const char* into;
        DWORD allowed;
        UINT chosen;
        std::vector<UINT> offered;
        DWORD effect;
        const char* made; // relative to `into`, empty: nothing
        bool sourceStays;
    };
    const Case cases[] = {
        {"Copies",
         kAll,
         browse::kDropMenuCopy,
         {browse::kDropMenuMove, browse::kDropMenuCopy, browse::kDropMenuLink, browse::kDropMenuCancel},
         DROPEFFECT_COPY,
         "Photo.jpg",
         true},
        {"Links",
         kAll,
         browse::kDropMenuLink,
         {browse::kDropMenuMove, browse::kDropMenuCopy, browse::kDropMenuLink, browse::kDropMenuCancel},
         DROPEFFECT_LINK,
         "Photo.desktop",
         true},
        {"Album",
         DROPEFFECT_COPY | DROPEFFECT_MOVE,
         browse::kDropMenuCancel,
         {browse::kDropMenuMove, browse::kDropMenuCopy, browse::kDropMenuCancel},
         DROPEFFECT_NONE,
         "",
         true},
        {"Album",
         DROPEFFECT_COPY | DROPEFFECT_MOVE,
         0,
         {browse::kDropMenuMove, browse::kDropMenuCopy, browse::kDropMenuCancel},
         DROPEFFECT_NONE,
         "",
         true},
        {"Album",
         DROPEFFECT_COPY | DROPEFFECT_MOVE,
         browse::kDropMenuMove,
         {browse::kDropMenuMove, browse::kDropMenuCopy, browse::kDropMenuCancel},
         DROPEFFECT_MOVE,
         "Photo.jpg",
         false},
    };
    for (const char* name : {"Copies", "Links", "Album"})
        MakeFolder(name);
    std::ofstream(folder.Path("Photo.jpg")) << "jpeg";
    Show();
    ASSERT_TRUE(WaitForItem("Copies") && WaitForItem("Links") && WaitForItem("Album"));
    const win::DragData data{.files = {W(folder.Path("Photo.jpg"))}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.into) + " choosing " + std::to_string(c.chosen));
        std::vector<UINT> offered;
        UINT defaultCommand = 0;
        HTREEITEM highlighted = nullptr;
        const win::PopupMenuAnswerer previous = win::SetPopupMenuAnswerer(
            [&](const win::PopupMenuRequest& request)
            {
                for (int i = 0; i < GetMenuItemCount(request.menu); ++i)
                    if (const UINT id = GetMenuItemID(request.menu, i); id != 0 && id != MENU_ITEM_NONE)
                    {
                        offered.push_back(id);
                        MENUITEMINFOW info{};
                        info.cbSize = sizeof(info);
                        info.fMask = MIIM_STATE;
                        if (GetMenuItemInfoW(request.menu, static_cast<UINT>(i), /*byPosition=*/TRUE,
                                             &info) &&
                            (info.fState & MFS_DEFAULT))
                            defaultCommand = id;
                    }
                highlighted = tree->GetDropHighlightItem();
                return static_cast<int>(c.chosen);
            });
        const DWORD effect = win::test::DropDataFromDesktop(tree->GetSafeHwnd(), Middle(Item(c.into)), data,
                                                            MK_RBUTTON, c.allowed);
        win::SetPopupMenuAnswerer(previous);
        EXPECT_EQ(offered, c.offered);
        // Without keys a drop on the same volume moves.
        EXPECT_EQ(defaultCommand, static_cast<UINT>(browse::kDropMenuMove));
        EXPECT_EQ(highlighted, Item(c.into));
        EXPECT_EQ(effect, c.effect);
        EXPECT_EQ(tree->GetDropHighlightItem(), nullptr);
        if (*c.made)
            EXPECT_TRUE(fs::exists(folder.Path(std::string(c.into) + "/" + c.made)));
        else
            EXPECT_TRUE(fs::is_empty(folder.Path(c.into)));
        EXPECT_EQ(fs::exists(folder.Path("Photo.jpg")), c.sourceStays);
    }
    // A drop with the left button asks nothing.
    std::ofstream(folder.Path("Second.jpg")) << "jpeg";
    bool asked = false;
    const win::PopupMenuAnswerer previous = win::SetPopupMenuAnswerer(
        [&](const win::PopupMenuRequest&)
        {
            asked = true;
            return 0;
        });
    EXPECT_EQ(win::test::DropDataFromDesktop(tree->GetSafeHwnd(), Middle(Item("Copies")),
                                             win::DragData{.files = {W(folder.Path("Second.jpg"))}},
                                             MK_LBUTTON | MK_CONTROL, kAll),
              DROPEFFECT_COPY);
    win::SetPopupMenuAnswerer(previous);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(fs::exists(folder.Path("Copies/Second.jpg")));
}
} // namespace FolderPaneTest_test

namespace FolderPaneTest_test
{
// The favourites folder the data manager of this test makes its fixed root.
std::u16string g_favourites;
std::u16string TestFavourites() { return g_favourites; }

// What `gio info` says of a path or a URI for one attribute ("" when it
// cannot say).
std::string GioAttribute(const std::string& where, const std::string& attribute)
{
    const std::string command = "gio info -a '" + attribute + "' '" + where + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    const std::string key = "  " + attribute + ": ";
    const size_t at = out.find(key);
    if (at == std::string::npos)
        return {};
    const size_t end = out.find('\n', at);
    return out.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

// A folder dropped on the favourites folder's item, with no key held,
// becomes a favourite: a desktop link the desktop's checker takes, whose
// address the desktop's own file layer (gio) resolves to the very folder
// dropped, also for a name with blanks, accents, '#' and '%'. The favourite
// shows in the tree, and a click on it has the browser show the folder it
// leads to.
TEST_F(FolderPane, aFolderDroppedOnTheFavouritesBecomesAFavouriteLeadingToIt)
{
    const std::string name = "Trip \u00e9t\u00e9 #2006 50%";
    MakeFolder(name + "/day 1");
    // Named as the program names it (text 17159), which makes it a branch of links.
    const std::string favouritesName = win32::Utf16ToUtf8(Text(17159));
    ASSERT_FALSE(favouritesName.empty());
    MakeFolder(favouritesName);
    g_favourites = W(folder.Path(favouritesName));
    CFolderFactory::SetDefaultDataFolder(&TestFavourites);
    struct Restore
    {
        ~Restore() { CFolderFactory::SetDefaultDataFolder(nullptr); }
    } restore;
    CDataManager favourites{u"", 0};
    favourites.Initialize();
    host->dataManager = &favourites;
    const DirEntryRefCountPtr root = favourites.GetFixedRoot(CFolderFactory::DataFolder);
    ASSERT_FALSE(root.IsNull());
    ASSERT_EQ(root->GetKind(), 6);
    CFolderTree::Options o;
    o.root = favourites.GetFixedRoot(CFolderFactory::RootOfAll);
    o.dataManager = &favourites;
    model = std::make_unique<CFolderTree>(o);
    host->Attach(model.get());
    CBaseFolderTreeCtrl::Options c;
    c.host = host.get();
    c.model = model.get();
    c.owner = &parent;
    c.styleFlags = CFavoritesTreeCtrl::kFavouritesStyleFlags;
    tree = std::make_unique<CFavoritesTreeCtrl>(c);
    ASSERT_TRUE(tree->CreateTree(&parent, CRect(0, 0, 320, 400), 1));
    HTREEITEM rootItem = nullptr;
    ASSERT_TRUE(win::test::PumpUntil([&] { return (rootItem = tree->FindItemOfEntry(root)) != nullptr; }));
    EXPECT_EQ(tree->GetRootItem(), rootItem) << "the favourites folder is the tree's root";
    EXPECT_EQ(tree->GetChildItem(rootItem), nullptr);

    const std::string dropped = folder.Path(name);
    const win::DragData data{.files = {W(dropped)}};
    constexpr DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    EXPECT_EQ(win::test::DragDataOverFromDesktop(tree->GetSafeHwnd(), Middle(rootItem), data, MK_LBUTTON, kAll),
              DROPEFFECT_LINK);
    win::test::DragLeaveFromDesktop(tree->GetSafeHwnd());
    EXPECT_EQ(win::test::DropDataFromDesktop(tree->GetSafeHwnd(), Middle(rootItem), data, MK_LBUTTON, kAll),
              DROPEFFECT_LINK);
    EXPECT_TRUE(fs::is_directory(dropped + "/day 1")) << "a link leaves the folder where it is";

    const std::string link = folder.Path(favouritesName + "/" + name + ".desktop");
    ASSERT_TRUE(fs::exists(link));
    EXPECT_EQ(std::system(("desktop-file-validate '" + link + "' >/dev/null 2>&1").c_str()), 0);
    std::string url;
    {
        std::ifstream in(link);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("URL=", 0) == 0)
                url = line.substr(4);
    }
    ASSERT_EQ(url.rfind("file:///", 0), 0u) << url;
    EXPECT_EQ(url.find(' '), std::string::npos) << "an address has no blanks: " << url;
    const std::string id = GioAttribute(dropped, "id::file");
    ASSERT_FALSE(id.empty()) << "gio knows the folder";
    EXPECT_EQ(GioAttribute(url, "id::file"), id) << url;
    EXPECT_EQ(GioAttribute(url, "standard::type"), "2") << "a folder";

    // The favourite in the tree; a click shows the folder it leads to.
    HTREEITEM favourite = nullptr;
    ASSERT_TRUE(win::test::PumpUntil([&] { return (favourite = tree->GetChildItem(rootItem)) != nullptr; }));
    EXPECT_EQ(N(CWideString(tree->GetItemText(favourite).GetString())), name);
    tree->Expand(rootItem, TVE_EXPAND);
    ASSERT_TRUE(win::test::PumpUntil([&] { return tree->GetItemState(rootItem, TVIS_EXPANDED) & TVIS_EXPANDED; }));
    host->browsed.clear();
    Click(favourite);
    ASSERT_FALSE(host->browsed.empty());
    ASSERT_EQ(host->browsed.back().GetCount(), 1);
    EXPECT_EQ(N(host->browsed.back().GetAt(0)->GetPath(FALSE)), dropped);

    tree->DestroyWindow();
    tree.reset();
    host->Detach(model.get());
    model->StopWorkers();
    model.reset();
    host->dataManager = &dm;
}
} // namespace FolderPaneTest_test
