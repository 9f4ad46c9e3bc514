// The viewer's commands on the entry on show, in this process over real
// files: their states by what the entry and its folder allow (a JPEG, one in
// a folder nothing may change, the Canon raw, a two-page and a 16-bit TIFF),
// the picture's context menu without what it does not offer (looked at as a
// PNG), the edit history's edge cases, and Delete into the desktop's trash
// through the entry's own folder (trash-list reads the file and its
// companion back), as "ConfirmDelete" says.
#include "BrowseTestSupport.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MenuPruning.h"
#include "Common/foundation/PathUtil.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/items/DirEntry.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Products/Lumio/viewer/ViewerEditHistory.h"
#include "Products/Lumio/viewer/ViewerFrame.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace viewer_commands_test {

using namespace browsetest;
namespace fs = std::filesystem;

namespace
{
constexpr const char* kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
using V = CViewerFrame;

class TheViewerCommands : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
        fileops::InstallFileOperationEngine();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        TurnOverlaysOff(*store);
        InstallViewerFrame();
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previousAnswerer);
        if (viewer && viewer->GetSafeHwnd())
            DestroyWindow(viewer->GetSafeHwnd());
        viewer.reset();
        SetViewerViewMaker(nullptr);
        for (const std::string& path : locked)
        {
            if (::geteuid() == 0)
                std::system(("chattr -i '" + path + "'").c_str());
            ::chmod(path.c_str(), 0755);
        }
    }
    // A folder nothing may be added to or taken from: read-only, and for the
    // superuser (who writes into read-only folders) immutable as well.
    void Lock(const std::string& path)
    {
        ASSERT_EQ(::chmod(path.c_str(), 0555), 0);
        if (::geteuid() == 0)
            ASSERT_EQ(std::system(("chattr +i '" + path + "'").c_str()), 0);
        locked.push_back(path);
    }
    // A new viewer shown at 800 x 600 on the files (full paths), the one at `at` shown.
    bool Open(const std::vector<std::string>& paths, int at = 0)
    {
        if (viewer && viewer->GetSafeHwnd())
            DestroyWindow(viewer->GetSafeHwnd());
        viewer = std::make_unique<Viewer>(store.get());
        if (!viewer->Create())
            return false;
        ShowWindow(viewer->GetSafeHwnd(), SW_SHOW);
        MoveWindow(viewer->GetSafeHwnd(), 0, 0, 800, 600, TRUE);
        StringTable table;
        table.SetOwnsItems(1);
        for (const std::string& path : paths)
            table.Add(DupStringW(W(path).c_str()));
        OpenFilesRequest request;
        request.paths = &table;
        request.wanted = at;
        return SendMessageW(viewer->GetSafeHwnd(), WM_LUMIO_OPENFILES, 0, reinterpret_cast<LPARAM>(&request)) != 0;
    }
    CViewerFrame* View() { return dynamic_cast<CViewerFrame*>(viewer->GetView()); }
    // The picture on show has its information (its type known).
    bool PictureKnown()
    {
        return win::test::PumpUntil([&] {
            Image* image = View()->GetCache().GetCurrent();
            ImageView::ImageLock lock(View()->GetPictureView());
            return image && image->GetImageType() != 0;
        });
    }
    std::string ShownPath()
    {
        const DirEntryRefCountPtr entry = View()->GetCurrentEntry();
        return entry.IsNull() ? std::string() : N(entry->GetPath(FALSE));
    }
    std::string TrashList()
    {
        return CommandOutput("XDG_DATA_HOME='" + std::string(std::getenv("XDG_DATA_HOME")) + "' trash-list 2>/dev/null") + "\n";
    }
    std::string Jpeg(const std::string& path, const char* colour = "rgb(200,40,30)")
    {
        EXPECT_TRUE(MakePicture(std::string("-size 320x240 xc:'") + colour + "' -quality 92", path));
        return path;
    }

    int answer = IDYES;
    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxAnswerer previousAnswerer;
    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    std::unique_ptr<COptions> store;
    std::unique_ptr<Viewer> viewer;
    std::vector<std::string> locked;
};

// The states the table checks, by command.
const UINT kChecked[] = {V::kEditDelete, V::kEditCut,     V::kEditCopy,    V::kRatingZero, V::kRatingFive,
                         V::kNextImage,  V::kPreviousImage, V::kViewFirst, V::kViewLast,   V::kViewPageView,
                         V::kStopResume, V::kShellOpen,   V::kFileClose,   V::kEditSelectNone};
} // namespace

TEST_F(TheViewerCommands, enableWhatTheEntryOnShowAndItsFolderAllow)
{
    // Two JPEGs in a folder of their own, two locked ones, the raw, a
    // two-page TIFF (tiffcp of two pictures) and a 16-bit one.
    fs::create_directories(folder.Path("open"));
    fs::create_directories(folder.Path("locked"));
    const std::string a = Jpeg(folder.Path("open/a.jpg")), b = Jpeg(folder.Path("open/b.jpg"), "rgb(30,160,60)");
    const std::string la = Jpeg(folder.Path("locked/a.jpg")), lb = Jpeg(folder.Path("locked/b.jpg"));
    Lock(folder.Path("locked"));
    fs::copy_file(kCameraRaw, folder.Path("open/raw.CR2"));
    ASSERT_TRUE(MakePicture("-size 200x150 xc:orange", folder.Path("p1.tif")));
    ASSERT_TRUE(MakePicture("-size 200x150 xc:navy", folder.Path("p2.tif")));
    ASSERT_EQ(std::system(("tiffcp '" + folder.Path("p1.tif") + "' '" + folder.Path("p2.tif") + "' '" +
                           folder.Path("open/pages.tif") + "'")
                              .c_str()),
              0);
    ASSERT_TRUE(MakePicture("-size 200x150 gradient:red-blue -depth 16", folder.Path("open/deep.tif")));

    using States = std::map<UINT, bool>;
    const auto all = [](States s, bool on) {
        for (UINT id : kChecked)
            if (!s.count(id))
                s[id] = on;
        return s;
    };
    struct Case
    {
        const char* what;
        std::vector<std::string> files;
        int at;
        States expected;
    };
    const Case cases[] = {
        {"the first of two JPEGs", {a, b}, 0,
         all({{V::kPreviousImage, false}, {V::kViewFirst, false}, {V::kViewPageView, false},
              {V::kEditSelectNone, false}},
             true)},
        {"the second of two JPEGs", {a, b}, 1,
         all({{V::kNextImage, false}, {V::kViewLast, false}, {V::kViewPageView, false}, {V::kEditSelectNone, false}},
             true)},
        {"a JPEG in a locked folder", {la, lb}, 0,
         all({{V::kEditDelete, false}, {V::kEditCut, false}, {V::kPreviousImage, false}, {V::kViewFirst, false},
              {V::kViewPageView, false}, {V::kEditSelectNone, false}},
             true)},
        {"the camera raw alone", {folder.Path("open/raw.CR2")}, 0,
         all({{V::kEditDelete, true}, {V::kEditCut, true}, {V::kEditCopy, true}, {V::kRatingZero, true},
              {V::kRatingFive, true}, {V::kShellOpen, true}, {V::kFileClose, true}},
             false)},
        {"a two-page TIFF alone", {folder.Path("open/pages.tif")}, 0,
         all({{V::kNextImage, false}, {V::kPreviousImage, false}, {V::kViewFirst, false}, {V::kViewLast, false},
              {V::kEditSelectNone, false}},
             true)},
        {"a 16-bit TIFF alone", {folder.Path("open/deep.tif")}, 0,
         all({{V::kNextImage, false}, {V::kPreviousImage, false}, {V::kViewFirst, false}, {V::kViewLast, false},
              {V::kViewPageView, false}, {V::kStopResume, false}, {V::kEditSelectNone, false}},
             true)},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Open(c.files, c.at)) << c.what;
        ASSERT_TRUE(PictureKnown()) << c.what;
        ASSERT_EQ(View()->GetCurrentIndex(), c.at) << c.what;
        for (const auto& [id, enabled] : c.expected)
        {
            const V::CommandState state = View()->GetCommandState(id);
            EXPECT_TRUE(state.handled) << c.what << ": " << id;
            EXPECT_EQ(state.enabled, enabled) << c.what << ": " << id;
        }
    }
    // A command the viewer does not run is disabled.
    EXPECT_FALSE(View()->GetCommandState(2287).enabled);
    EXPECT_FALSE(View()->GetCommandState(2287).handled);
}

// The menu bar's drop-downs show the states: in a locked folder Delete is
// greyed, the check marks follow the toggles.
TEST_F(TheViewerCommands, showTheirStatesInTheMenuBarsMenus)
{
    fs::create_directories(folder.Path("locked"));
    const std::string a = Jpeg(folder.Path("locked/a.jpg"));
    Lock(folder.Path("locked"));
    ASSERT_TRUE(Open({a}));
    ASSERT_TRUE(PictureKnown());
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(V::kViewerMenu));
    ASSERT_NE(menu, nullptr);
    HMENU edit = nullptr;
    int position = -1;
    edit = FindMenuItemById(menu, V::kEditDelete, &position);
    ASSERT_NE(edit, nullptr);
    SendMessageW(viewer->GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), 1);
    EXPECT_TRUE(GetMenuState(edit, V::kEditDelete, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(edit, V::kEditCopy, MF_BYCOMMAND) & MF_GRAYED);
    HMENU view = FindMenuItemById(menu, V::kViewStatusBar, &position);
    ASSERT_NE(view, nullptr);
    SendMessageW(viewer->GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view), 2);
    EXPECT_EQ((GetMenuState(view, V::kViewStatusBar, MF_BYCOMMAND) & MF_CHECKED) != 0,
              View()->IsCommandChecked(V::kViewStatusBar));
    DestroyMenu(menu);
}

// The context menu of a JPEG among others: every item enabled, no separator
// at either end or after another; a locked folder's picture has neither
// Delete nor Cut, and a picture of its own list neither Next nor Previous.
TEST_F(TheViewerCommands, offerOnlyWhatThePictureAllowsInItsContextMenu)
{
    fs::create_directories(folder.Path("open"));
    fs::create_directories(folder.Path("locked"));
    const std::string a = Jpeg(folder.Path("open/a.jpg")), b = Jpeg(folder.Path("open/b.jpg"));
    const std::string alone = Jpeg(folder.Path("locked/alone.jpg"));
    Lock(folder.Path("locked"));
    struct Case
    {
        std::vector<std::string> files;
        int at;
        std::vector<UINT> present, absent;
        const char* png;
    };
    const Case cases[] = {
        {{a, b}, 0, {V::kEditDelete, V::kEditCut, V::kEditCopy, V::kNextImage, V::kRatingFive},
         {V::kPreviousImage, V::kZoomToSelection, 2287}, "viewer-context-menu.png"},
        {{alone}, 0, {V::kEditCopy, V::kRatingZero}, {V::kEditDelete, V::kEditCut, V::kNextImage, V::kPreviousImage},
         "viewer-context-menu-locked.png"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Open(c.files, c.at));
        ASSERT_TRUE(PictureKnown());
        RECT area{};
        GetWindowRect(View()->GetPictureWindow(), &area);
        const POINT at{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
        HMENU root = nullptr;
        HMENU menu = View()->BuildContextMenu(at, &root);
        ASSERT_NE(menu, nullptr);
        const std::string described = DescribeMenu(menu);
        for (UINT id : c.present)
            EXPECT_NE(GetMenuState(menu, id, MF_BYCOMMAND), UINT(-1)) << id << " in " << described;
        for (UINT id : c.absent)
            EXPECT_EQ(GetMenuState(menu, id, MF_BYCOMMAND), UINT(-1)) << id << " in " << described;
        // No stray separators, nothing greyed, at any level.
        std::function<void(HMENU)> check = [&](HMENU level) {
            const int n = GetMenuItemCount(level);
            ASSERT_GT(n, 0) << described;
            bool lastSeparator = true;
            for (int i = 0; i < n; ++i)
            {
                const UINT state = GetMenuState(level, UINT(i), MF_BYPOSITION);
                if (HMENU sub = GetSubMenu(level, i))
                {
                    check(sub);
                    lastSeparator = false;
                    continue;
                }
                const bool separator = (state & MF_SEPARATOR) != 0;
                EXPECT_FALSE(separator && lastSeparator) << "separator at " << i << " of " << described;
                EXPECT_FALSE(state & MF_GRAYED) << described;
                lastSeparator = separator;
            }
            EXPECT_FALSE(lastSeparator) << "a separator ends " << described;
        };
        check(menu);
        DestroyMenu(root);

        // The menu as it shows over the picture, rendered.
        bool shown = false;
        const auto previous = win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
            shown = true;
            win::test::SavePng(win::test::RenderWindow(r.popup), std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + c.png);
            return 0;
        });
        SendMessageW(viewer->GetSafeHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(View()->GetPictureWindow()),
                     MAKELPARAM(at.x, at.y));
        win::SetPopupMenuAnswerer(previous);
        EXPECT_TRUE(shown);
    }
}

// Delete from the context menu: with "ConfirmDelete" on the question comes
// and No keeps the file; Yes, or the option off (no question), puts the file
// and its XMP companion into the trash and the next picture shows.
TEST_F(TheViewerCommands, deleteThePictureOnShowIntoTheTrashAsConfirmDeleteSays)
{
    struct Case
    {
        int confirm;
        int answer;
        bool gone;
        size_t questions;
    };
    int n = 0;
    for (const Case& c : {Case{1, IDNO, false, 1}, Case{1, IDYES, true, 1}, Case{0, IDNO, true, 0}})
    {
        const std::string sub = folder.Path("d" + std::to_string(n++));
        fs::create_directories(sub);
        const std::string a = Jpeg(sub + "/a.jpg"), b = Jpeg(sub + "/b.jpg", "rgb(30,160,60)");
        std::ofstream(a + ".xmp") << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
        store->GetFileOperationOptions().Lock()->confirmDelete = c.confirm;
        ASSERT_TRUE(Open({a, b}));
        ASSERT_TRUE(PictureKnown());
        boxes.clear();
        answer = c.answer;
        RECT area{};
        GetWindowRect(View()->GetPictureWindow(), &area);
        EXPECT_TRUE(View()->GetCommandState(V::kEditDelete).enabled);
        bool offered = false;
        const auto previous = win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
            offered = GetMenuState(r.menu, V::kEditDelete, MF_BYCOMMAND) != UINT(-1);
            return int(V::kEditDelete);
        });
        SendMessageW(viewer->GetSafeHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(View()->GetPictureWindow()),
                     MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2));
        win::SetPopupMenuAnswerer(previous);
        EXPECT_TRUE(offered);
        EXPECT_EQ(boxes.size(), c.questions) << c.confirm;
        EXPECT_EQ(fs::exists(a), !c.gone) << c.confirm;
        EXPECT_EQ(fs::exists(a + ".xmp"), !c.gone) << c.confirm;
        const std::string listed = TrashList();
        EXPECT_EQ(listed.find(" " + a + "\n") != std::string::npos, c.gone) << listed;
        EXPECT_EQ(listed.find(" " + a + ".xmp\n") != std::string::npos, c.gone) << listed;
        EXPECT_EQ(ShownPath(), c.gone ? b : a);
        EXPECT_EQ(View()->GetEntries().GetCount(), c.gone ? 1 : 2);
        EXPECT_TRUE(PictureKnown());
    }
}

// A list of pictures of two folders (as a search gives): the second
// folder's picture goes from its own folder, the first folder's stays.
TEST_F(TheViewerCommands, deleteAnEntryOfAnotherFolderThanTheListsFirst)
{
    fs::create_directories(folder.Path("one"));
    fs::create_directories(folder.Path("two"));
    const std::string a = Jpeg(folder.Path("one/a.jpg")), b = Jpeg(folder.Path("two/a.jpg"), "rgb(30,160,60)");
    store->GetFileOperationOptions().Lock()->confirmDelete = 0;
    ASSERT_TRUE(Open({a, b}, 1));
    ASSERT_TRUE(PictureKnown());
    ASSERT_EQ(ShownPath(), b);
    EXPECT_TRUE(View()->OnCommand(V::kEditDelete));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(fs::exists(a));
    EXPECT_NE(TrashList().find(" " + b + "\n"), std::string::npos) << TrashList();
    EXPECT_EQ(ShownPath(), a);
}

// A cut puts the file on the clipboard to be moved (a file list, which the
// desktop reads as text/uri-list, the path as text, the move effect) and
// the entry leaves the list; the file stays.
TEST_F(TheViewerCommands, cutTheFileOnShowToTheClipboard)
{
    const std::string a = Jpeg(folder.Path("a.jpg")), b = Jpeg(folder.Path("b.jpg"));
    ASSERT_TRUE(Open({a, b}));
    ASSERT_TRUE(PictureKnown());
    EXPECT_TRUE(View()->OnCommand(V::kEditCut));
    EXPECT_TRUE(fs::exists(a));
    EXPECT_EQ(ShownPath(), b);
    EXPECT_EQ(win::test::DesktopClipboardData("text/uri-list").find("file://" + a), 0u)
        << win::test::DesktopClipboardData("text/uri-list");
    ASSERT_TRUE(OpenClipboard(viewer->GetSafeHwnd()));
    HANDLE text = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(GlobalLock(text))), W(a));
    GlobalUnlock(text);
    HANDLE effect = GetClipboardData(RegisterClipboardFormatW(u"Preferred DropEffect"));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(*static_cast<const DWORD*>(GlobalLock(effect)), 2u);
    GlobalUnlock(effect);
    CloseClipboard();
}

// Ratings 0 to 5 from the commands reach the catalog's record.
TEST_F(TheViewerCommands, rateTheEntryOnShow)
{
    const std::string a = Jpeg(folder.Path("a.jpg"));
    ASSERT_TRUE(Open({a}));
    ASSERT_TRUE(PictureKnown());
    for (int rating : {3, 5, 0, 1})
    {
        EXPECT_TRUE(View()->OnCommand(V::kRatingZero + UINT(rating)));
        int stored = -1;
        const DirEntryRefCountPtr entry = View()->GetCurrentEntry();
        ASSERT_FALSE(entry.IsNull());
        EXPECT_TRUE(entry->GetRating(&stored, /*loadPolicy=*/0));
        EXPECT_EQ(stored, rating);
    }
}

namespace
{
CDIBPtr Picture(int width, int height, LONG resolution = 0)
{
    CDIBPtr dib(new CDIB(width, height, 24, 0, nullptr, nullptr, FALSE));
    dib->GetInfoHeader()->biXPelsPerMeter = dib->GetInfoHeader()->biYPelsPerMeter = resolution;
    return dib;
}
} // namespace

// The edit history's edges: a push after undos clears the redo tail; the
// hundredth push forgets the oldest; undo at a count of 1 gives nothing; a
// push takes the resolution of the picture on top; a probe that fails, or
// pictures past the budget, forget the oldest first.
TEST(AViewerEditHistory, keepsItsEdges)
{
    {
        ViewerEditHistory history;
        const CDIBPtr one = Picture(4, 4, 23622), two = Picture(4, 4), three = Picture(4, 4);
        history.Push(one, u"one");
        history.Push(two, u"two");
        history.Push(three, u"three");
        EXPECT_EQ(two->GetInfoHeader()->biXPelsPerMeter, 23622) << "the resolution of the picture before";
        EXPECT_TRUE(history.Undo() == two);
        EXPECT_TRUE(history.Undo() == one);
        EXPECT_TRUE(history.CanRedo());
        EXPECT_EQ(std::u16string(history.GetRedoDescription()), u"two");
        history.Push(Picture(4, 4), u"four");
        EXPECT_FALSE(history.CanRedo());
        EXPECT_EQ(history.GetCount(), 2);
        EXPECT_EQ(std::u16string(history.GetUndoDescription()), u"four");
        EXPECT_TRUE(history.Undo() == one);
        EXPECT_TRUE(history.Undo().IsNull()) << "at a count of 1 the file's own picture";
        EXPECT_EQ(history.GetCount(), 0);
        EXPECT_EQ(history.GetUndoDescription(), nullptr);
        EXPECT_TRUE(history.Undo().IsNull());
        EXPECT_TRUE(history.Redo() == one);
        EXPECT_EQ(history.GetCount(), 1);
    }
    {
        ViewerEditHistory history;
        std::vector<CDIBPtr> pushed;
        for (int i = 0; i < 100; ++i)
        {
            pushed.push_back(Picture(2, 2));
            history.Push(pushed.back(), W(std::to_string(i)).c_str());
        }
        EXPECT_EQ(history.GetCount(), ViewerEditHistory::kMostKept);
        EXPECT_TRUE(history.RewindToFirst() == pushed[1]) << "the first push forgotten";
        EXPECT_EQ(pushed[0].GetRefCount(), 1) << "released";
    }
    {
        bool refuse = false;
        ViewerEditHistory history({.memoryBudget = 3 * Picture(100, 100)->GetImageSize(),
                                   .probe = [&](SIZE_T) { return !refuse; }});
        for (int i = 0; i < 3; ++i)
            history.Push(Picture(100, 100), u"edit");
        EXPECT_EQ(history.GetCount(), 3);
        history.Push(Picture(100, 100), u"past the budget");
        EXPECT_EQ(history.GetCount(), 3) << "the oldest went";
        EXPECT_LE(history.GetHeldBytes(), history.GetMemoryBudget());
        refuse = true;
        history.Push(Picture(10, 10), u"short of memory");
        EXPECT_EQ(history.GetCount(), 3) << "the oldest went for the failed probe";
        history.Reset();
        EXPECT_EQ(history.GetCount(), 0);
        EXPECT_FALSE(history.CanRedo());
    }
}

} // namespace viewer_commands_test
