// The viewer's commands on the entry on show, in this process over real
// files: their states by what the entry and its folder allow (a JPEG, one in
// a folder nothing may change, the Canon raw, a two-page and a 16-bit TIFF,
// a zip's member),
// the picture's context menu without what it does not offer (looked at as a
// PNG), the edit history's edge cases, and Delete into the desktop's trash
// through the entry's own folder (trash-list reads the file and its
// companion back), as "ConfirmDelete" says.
#include "Products/Lumio/browser/BrowserPrintCommands.h"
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
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Products/Lumio/fileops/Originals.h"
#include "Products/Lumio/app/tests/PictureCompare.h"
#include "Platform/windows/CommonDialogs.h"
#include "Products/Lumio/viewer/SaveChangesDialog.h"
#include "Products/Lumio/browse/MoveCopyExtractDlg.h"
#include "Platform/win32/Registry.h"
#include <deque>
#include <functional>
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
        fileops::InstallOriginalsController();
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
        {
            ASSERT_EQ(std::system(("chattr +i '" + path + "'").c_str()), 0);
        }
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
    std::u16string Title()
    {
        WCHAR text[512] = {};
        GetWindowTextW(viewer->GetSafeHwnd(), text, 512);
        return text;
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
const UINT kChecked[] = {V::kEditDelete,  V::kEditCut,     V::kEditCopy,    V::kRatingZero,  V::kRatingFive,
                         V::kNextImage,   V::kPreviousImage, V::kViewFirst, V::kViewLast,    V::kViewPageView,
                         V::kStopResume,  V::kShellOpen,   V::kFileClose,   V::kEditSelectNone, V::kEditRename,
                         V::kEditCopyTo,  V::kEditMoveTo,  V::kRotateRight, V::kRotateLeft,  V::kFileSaveAs,
                         V::kAutoRotate,  V::kNegative,    V::kEditUndo};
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
    // A read-only file in a folder that may change, and a camera JPEG tagged 6.
    fs::create_directories(folder.Path("mixed"));
    const std::string readOnly = Jpeg(folder.Path("mixed/ro.jpg")), tagged = Jpeg(folder.Path("mixed/tagged.jpg"));
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original -n -Orientation=6 '" + tagged + "'").c_str()), 0);
    // The same two as members of a zip: no file of their own on the disk.
    const std::string zip = folder.Path("pack.zip");
    ASSERT_EQ(std::system(("zip -q -j '" + zip + "' '" + a + "' '" + tagged + "'").c_str()), 0);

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
    // What no picture here offers before it is changed: no selection, no
    // undo, no orientation to turn upright by.
    const States unchanged{{V::kEditSelectNone, false}, {V::kEditUndo, false}, {V::kAutoRotate, false}};
    const auto with = [&](States s) {
        for (const auto& [id, on] : unchanged)
            s.emplace(id, on);
        return s;
    };
    const Case cases[] = {
        {"the first of two JPEGs", {a, b}, 0,
         all(with({{V::kPreviousImage, false}, {V::kViewFirst, false}, {V::kViewPageView, false}}), true)},
        {"the second of two JPEGs", {a, b}, 1,
         all(with({{V::kNextImage, false}, {V::kViewLast, false}, {V::kViewPageView, false}}), true)},
        {"a JPEG in a locked folder", {la, lb}, 0,
         all(with({{V::kEditDelete, false}, {V::kEditCut, false}, {V::kEditRename, false}, {V::kPreviousImage, false},
                   {V::kViewFirst, false}, {V::kViewPageView, false}}),
             true)},
        {"the camera raw alone", {folder.Path("open/raw.CR2")}, 0,
         all({{V::kEditDelete, true}, {V::kEditCut, true}, {V::kEditCopy, true}, {V::kRatingZero, true},
              {V::kRatingFive, true}, {V::kShellOpen, true}, {V::kFileClose, true}, {V::kEditRename, true},
              {V::kEditCopyTo, true}, {V::kEditMoveTo, true}, {V::kRotateRight, true}, {V::kRotateLeft, true},
              {V::kFileSaveAs, true}, {V::kNegative, true}},
             false)},
        {"a two-page TIFF alone", {folder.Path("open/pages.tif")}, 0,
         all(with({{V::kNextImage, false}, {V::kPreviousImage, false}, {V::kViewFirst, false}, {V::kViewLast, false},
                   {V::kRotateRight, false}, {V::kRotateLeft, false}, {V::kNegative, false}}),
             true)},
        {"a 16-bit TIFF alone", {folder.Path("open/deep.tif")}, 0,
         all(with({{V::kNextImage, false}, {V::kPreviousImage, false}, {V::kViewFirst, false}, {V::kViewLast, false},
                   {V::kViewPageView, false}, {V::kStopResume, false}}),
             true)},
        {"a read-only file", {readOnly, tagged}, 0,
         all(with({{V::kPreviousImage, false}, {V::kViewFirst, false}, {V::kViewPageView, false},
                   {V::kRotateRight, false}, {V::kRotateLeft, false}}),
             true)},
        {"a camera JPEG tagged 6", {readOnly, tagged}, 1,
         all({{V::kNextImage, false}, {V::kViewLast, false}, {V::kViewPageView, false}, {V::kEditSelectNone, false},
              {V::kEditUndo, false}},
             true)},
        // Turn Upright writes the file over where it lies: a member has none.
        {"a zip's member tagged 6", {zip + "/a.jpg", zip + "/tagged.jpg"}, 1,
         all({{V::kNextImage, false}, {V::kViewLast, false}, {V::kViewPageView, false}, {V::kEditSelectNone, false},
              {V::kEditUndo, false}, {V::kAutoRotate, false}},
             true)},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Open(c.files, c.at)) << c.what;
        ASSERT_TRUE(PictureKnown()) << c.what;
        ASSERT_EQ(View()->GetCurrentIndex(), c.at) << c.what;
        EXPECT_EQ(ShownPath(), c.files[size_t(c.at)]) << c.what;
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
    // No catalog, no categories: the categories pop-up still holds Remove
    // All Categories (an empty pop-up would not open).
    HMENU categories = FindMenuItemById(menu, V::kCategoriesPlaceholder, &position);
    ASSERT_NE(categories, nullptr);
    SendMessageW(viewer->GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(categories), 0);
    EXPECT_EQ(DescribeMenu(categories).rfind("9501", 0), 0u) << DescribeMenu(categories);
    EXPECT_EQ(GetMenuItemCount(categories), 1);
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
// File > Print (2259) hands the shown picture to the print dialog in its
// full-page kind with the viewer's scale; Print All (2282) every picture of
// the list in the kind with every format.
TEST_F(TheViewerCommands, printTheShownPictureOrAllOfThemThroughThePrintDialog)
{
    const std::string a = Jpeg(folder.Path("a.jpg")), b = Jpeg(folder.Path("b.jpg"), "rgb(20,40,200)");
    ASSERT_TRUE(Open({a, b}, 1));
    ASSERT_TRUE(PictureKnown());
    struct Printed
    {
        int mode;
        std::vector<std::string> files;
        HWND owner;
        double scale;
    };
    std::vector<Printed> printed;
    const PrintDialogRunner previous = SetPrintDialogRunner(
        [&](int mode, const CPrintJobSettings& request, const CDirRefTable& entries, CDataManager*) {
            Printed p{mode, {}, request.owner, request.scale};
            for (int i = 0; i < entries.GetCount(); ++i)
                p.files.push_back(N(entries.GetAt(i)->GetPath(FALSE)));
            printed.push_back(p);
            return 1;
        });
    EXPECT_TRUE(View()->GetCommandState(2259).enabled);
    EXPECT_TRUE(View()->GetCommandState(2282).enabled);
    EXPECT_TRUE(View()->OnCommand(2259));
    EXPECT_TRUE(View()->OnCommand(2282));
    SetPrintDialogRunner(previous);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].mode, 1);
    EXPECT_EQ(printed[0].files, std::vector<std::string>{b});
    EXPECT_EQ(printed[0].owner, viewer->GetSafeHwnd());
    EXPECT_DOUBLE_EQ(printed[0].scale, View()->GetZoom());
    EXPECT_EQ(printed[1].mode, 0);
    EXPECT_EQ(printed[1].files, (std::vector<std::string>{a, b}));
}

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

namespace viewer_commands_test {
namespace
{
using namespace picturecompare;

// Steps run in turn from the modal loops of the dialogs the viewer opens: a
// step that finds nothing to do yet stays first and runs again at the next
// turn of the loop.
std::deque<std::function<bool()>> steps;
constexpr UINT kStep = WM_APP + 9;
LRESULT DriverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kStep)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (!steps.empty() && steps.front()())
        steps.pop_front();
    if (!steps.empty())
        PostMessageW(hwnd, kStep, 0, 0);
    return 0;
}

class TheViewerChanges : public TheViewerCommands
{
protected:
    void SetUp() override
    {
        TheViewerCommands::SetUp();
        static ATOM driverClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DriverProc;
            wc.lpszClassName = u"ViewerChangesDriver";
            return RegisterClassW(&wc);
        }();
        (void)driverClass;
        driver = CreateWindowExW(0, u"ViewerChangesDriver", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
        // The program's own set of features: no developing.
        SetFeatureAvailable(3, 0);
    }
    void TearDown() override
    {
        steps.clear();
        DestroyWindow(driver);
        SetFeatureAvailable(3, 1);
        TheViewerCommands::TearDown();
    }
    // The steps, from the next modal loop on.
    void Drive(std::initializer_list<std::function<bool()>> queued)
    {
        for (const auto& step : queued)
            steps.push_back(step);
        PostMessageW(driver, kStep, 0, 0);
    }
    // A button of the dialog with that title pressed (once it shows),
    // after `before` ran on it.
    static std::function<bool()> Press(const char16_t* title, int id, std::function<void(HWND)> before = {})
    {
        return [=] {
            HWND dialog = FindWindowW(nullptr, title);
            if (!dialog || !IsWindowVisible(dialog))
                return false;
            if (before)
                before(dialog);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
            return true;
        };
    }
    // The picture the view shows, its page's pixels.
    CDIBPtr Shown()
    {
        Image* image = View()->GetPictureView()->GetImage();
        ImageView::ImageLock lock(View()->GetPictureView());
        return image ? image->GetPageDIB(image->GetCurrentPage()) : CDIBPtr();
    }
    static bool SamePixels(const CDIBPtr& a, const CDIBPtr& b)
    {
        return !a.IsNull() && !b.IsNull() && a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
               a->GetBitCount() == b->GetBitCount() && a->GetImageSize() == b->GetImageSize() &&
               std::memcmp(a->GetBits(), b->GetBits(), a->GetImageSize()) == 0;
    }
    bool Decoded()
    {
        return win::test::PumpUntil([&] {
            Image* image = View()->GetCache().GetCurrent();
            ImageView::ImageLock lock(View()->GetPictureView());
            return image && image->IsPageDecoded(-1) && image->IsComplete();
        });
    }
    static std::string Exif(const std::string& arguments, const std::string& path)
    {
        return CommandOutput("exiftool -s3 " + arguments + " '" + path + "'");
    }
    static std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A 640 x 480 JPEG with something to tell its sides apart, an sRGB
    // profile, 600 dots per inch and the EXIF orientation.
    std::string Camera(const std::string& path, int orientation)
    {
        EXPECT_TRUE(MakePicture("-size 640x480 gradient:red-blue -fill white -draw 'rectangle 20,20 260,120' "
                                "-profile /usr/share/color/icc/sRGB.icc -units PixelsPerInch -density 600 -quality 92",
                                path));
        EXPECT_EQ(std::system(("exiftool -q -overwrite_original -n -Orientation=" + std::to_string(orientation) +
                               " '" + path + "'")
                                  .c_str()),
                  0);
        return path;
    }

    HWND driver = nullptr;
};
} // namespace

// Each one-step change is one step of the history and shows at once; undo
// brings back the file's picture as its decode gives it, byte for byte, and
// redo the change again.
TEST_F(TheViewerChanges, undoEachOneStepChangeBackToTheDecodedFile)
{
    const std::string a = Jpeg(folder.Path("a.jpg"));
    ASSERT_TRUE(MakePicture("-size 320x240 gradient:orange-navy -quality 92", a));
    const std::string before = Bytes(a);
    ASSERT_TRUE(Open({a}));
    ASSERT_TRUE(Decoded());
    const CDIBPtr file = View()->GetEditSource();
    ASSERT_FALSE(file.IsNull());
    ASSERT_TRUE(SamePixels(Shown(), file)) << "the view shows the file's decode";
    int count = 0;
    const UINT* commands = V::OneStepCommands(&count);
    ASSERT_EQ(count, 7);
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(commands[i]);
        EXPECT_TRUE(View()->GetCommandState(commands[i]).enabled);
        EXPECT_TRUE(View()->OnCommand(commands[i]));
        EXPECT_EQ(View()->GetEditHistory().GetCount(), 1);
        EXPECT_TRUE(View()->IsPictureModified());
        const CDIBPtr changed = Shown();
        EXPECT_FALSE(SamePixels(changed, file)) << "the change shows";
        EXPECT_TRUE(View()->GetCommandState(V::kEditUndo).enabled);
        EXPECT_TRUE(View()->OnCommand(V::kEditUndo));
        EXPECT_EQ(View()->GetEditHistory().GetCount(), 0);
        EXPECT_FALSE(View()->IsPictureModified());
        ASSERT_TRUE(Decoded());
        EXPECT_TRUE(SamePixels(Shown(), file)) << "the file's decode again";
        EXPECT_FALSE(View()->GetCommandState(V::kEditRedo).enabled) << "the history emptied with the file";
    }
    // Two changes: undo goes one back (redo forward again), then to the file.
    View()->OnCommand(V::kNegative);
    const CDIBPtr first = Shown();
    View()->OnCommand(V::kSepia);
    const CDIBPtr second = Shown();
    EXPECT_EQ(View()->GetEditHistory().GetCount(), 2);
    View()->OnCommand(V::kEditUndo);
    EXPECT_TRUE(SamePixels(Shown(), first));
    EXPECT_TRUE(View()->GetCommandState(V::kEditRedo).enabled);
    View()->OnCommand(V::kEditRedo);
    EXPECT_TRUE(SamePixels(Shown(), second)) << "redo";
    View()->OnCommand(V::kEditUndo);
    View()->OnCommand(V::kEditUndo);
    ASSERT_TRUE(Decoded());
    EXPECT_TRUE(SamePixels(Shown(), file));
    EXPECT_TRUE(Bytes(a) == before) << "the file untouched";
}

// A turn in memory: the save dialog comes at once; Cancel drops the turn
// and the file shows again, unchanged.
TEST_F(TheViewerChanges, dropAnInMemoryTurnWhoseSaveIsCancelled)
{
    const std::string a = Camera(folder.Path("a.jpg"), 1);
    const std::string before = Bytes(a);
    ASSERT_TRUE(Open({a}));
    ASSERT_TRUE(Decoded());
    bool asked = false;
    Drive({Press(u"Save Picture As", IDCANCEL, [&](HWND) { asked = true; })});
    EXPECT_TRUE(View()->OnCommand(V::kRotateRight));
    EXPECT_TRUE(asked);
    EXPECT_EQ(View()->GetEditHistory().GetCount(), 0);
    EXPECT_FALSE(View()->IsPictureModified());
    ASSERT_TRUE(Decoded());
    EXPECT_EQ(View()->GetPictureView()->GetImage(), View()->GetCache().GetCurrent()) << "the file's picture on show";
    EXPECT_TRUE(Bytes(a) == before);
    EXPECT_FALSE(fs::exists(folder.Path("[Originals]/a.jpg")));
}

// A turn saved over its file: the replace question answered yes, the file
// turned (against ImageMagick's turn of the upright picture), its EXIF
// orientation 1 (it was 6: the decoder showed it upright), its colour
// profile exiftool's of the source, its original kept in "[Originals]".
TEST_F(TheViewerChanges, saveATurnUprightWithTheFilesProfileAndKeepItsOriginal)
{
    const std::string a = Camera(folder.Path("a.jpg"), 6);
    const std::string before = Bytes(a);
    const std::string profile = CommandOutput("exiftool -b -icc_profile '" + a + "'");
    ASSERT_FALSE(profile.empty());
    const Rgb expected = ReadPpm("/usr/bin/convert '" + a + "' -auto-orient -rotate 90 ppm:-");
    ASSERT_TRUE(Open({a}));
    ASSERT_TRUE(Decoded());
    Drive({Press(u"Save Picture As", IDOK)});
    boxes.clear();
    answer = IDYES;
    EXPECT_TRUE(View()->OnCommand(V::kRotateRight));
    ASSERT_EQ(boxes.size(), 1u) << "the replace question";
    EXPECT_NE(N(boxes[0].text.c_str()).find("replace"), std::string::npos) << N(boxes[0].text.c_str());
    EXPECT_EQ(Exif("-n -Orientation", a), "1");
    EXPECT_TRUE(CommandOutput("exiftool -b -icc_profile '" + a + "'") == profile) << "the profile";
    const Rgb saved = ReadPpm("/usr/bin/convert '" + a + "' ppm:-");
    // Stored 640 x 480 and shown upright (480 x 640), turned right: 640 x 480.
    ASSERT_EQ(saved.width, 640);
    ASSERT_EQ(saved.height, 480);
    EXPECT_GT(Psnr(saved, expected), 35);
    EXPECT_TRUE(Bytes(folder.Path("[Originals]/a.jpg")) == before) << "the original kept";
    EXPECT_EQ(View()->GetEditHistory().GetCount(), 0);
    EXPECT_FALSE(View()->IsPictureModified());
    EXPECT_TRUE(View()->HasSavedOnce());
}

// The change's resolution, 23622 pixels a metre, is written as 600 dots an
// inch; a silent save writes over the file without a dialog.
TEST_F(TheViewerChanges, writeTheResolutionOfTheChangeInDotsPerInch)
{
    const std::string a = Camera(folder.Path("a.jpg"), 1);
    ASSERT_TRUE(Open({a}));
    ASSERT_TRUE(Decoded());
    CDIBPtr change = View()->GetEditSource();
    ASSERT_FALSE(change.IsNull());
    CDIBPtr copy(new CDIB(change->GetWidth(), change->GetHeight(), 24, 0, nullptr, nullptr, FALSE));
    std::memcpy(copy->GetBits(), change->GetBits(), copy->GetImageSize());
    copy->GetInfoHeader()->biXPelsPerMeter = copy->GetInfoHeader()->biYPelsPerMeter = 23622;
    View()->PushModified(copy, u"a change");
    EXPECT_EQ(View()->SavePicture(/*silent=*/true), 1);
    EXPECT_EQ(Exif("-n -XResolution -YResolution -ResolutionUnit", a), "600\n600\n2");
}

// Saved under "IMG.JPG" beside "img.jpg" (names differ by their case
// here): a new file and a new entry; the first file stays as it was.
TEST_F(TheViewerChanges, keepBothEntriesWhenSavedUnderANameThatDiffersByCase)
{
    const std::string lower = Camera(folder.Path("img.jpg"), 1), upper = folder.Path("IMG.JPG");
    const std::string before = Bytes(lower);
    ASSERT_TRUE(Open({lower}));
    ASSERT_TRUE(Decoded());
    Drive({Press(u"Save Picture As", IDOK, [&](HWND dialog) { SetDlgItemTextW(dialog, edt1, W(upper).c_str()); })});
    EXPECT_TRUE(View()->OnCommand(V::kRotateLeft));
    ASSERT_TRUE(fs::exists(upper));
    EXPECT_TRUE(Bytes(lower) == before);
    const Rgb turned = ReadPpm("/usr/bin/convert '" + upper + "' ppm:-");
    EXPECT_EQ(turned.width, 480);
    ASSERT_EQ(View()->GetEntries().GetCount(), 2);
    EXPECT_EQ(N(View()->GetEntries().GetAt(0)->GetPath(FALSE)), lower);
    EXPECT_EQ(N(View()->GetEntries().GetAt(1)->GetPath(FALSE)), upper);
}

// Leaving a changed picture asks: Don't Save forgets the change, Save
// writes it over the file, Cancel stays with the change; Save over a
// read-only file is refused (141) and the picture stays.
TEST_F(TheViewerChanges, askWhatToDoWithTheChangesBeforeThePictureIsLeft)
{
    struct Case
    {
        const char* what;
        int answer;
        bool readOnly;
        bool movedOn;
        bool written;
    };
    const Case cases[] = {
        {"don't save", CSaveChangesDlg::kDoNotSave, false, true, false},
        {"save", CSaveChangesDlg::kSave, false, true, true},
        {"cancel", IDCANCEL, false, false, false},
        {"save over a read-only file", CSaveChangesDlg::kSave, true, false, false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string sub = folder.Path("c" + std::to_string(n++));
        fs::create_directories(sub);
        const std::string a = Jpeg(sub + "/a.jpg", "rgb(220,200,40)"), b = Jpeg(sub + "/b.jpg");
        if (c.readOnly)
            ::chmod(a.c_str(), 0444);
        const std::string before = Bytes(a);
        ASSERT_TRUE(Open({a, b}));
        ASSERT_TRUE(Decoded());
        ASSERT_TRUE(View()->OnCommand(V::kNegative));
        boxes.clear();
        bool folded = false;
        Drive({Press(u"Save Changes", c.answer, [&](HWND dialog) {
            folded = !IsWindowVisible(GetDlgItem(dialog, CSaveChangesDlg::kMoreFirst));
            win::test::SavePng(win::test::RenderWindow(dialog),
                               std::string(LUMIO_BINARY_DIR) + "/test-artifacts/viewer-save-changes.png");
        })});
        View()->OnCommand(V::kNextImage);
        EXPECT_TRUE(folded);
        EXPECT_EQ(ShownPath(), c.movedOn ? b : a);
        EXPECT_EQ(Bytes(a) != before, c.written);
        if (c.written)
        {
            const auto mean = MeanColour(a);
            EXPECT_TRUE(NearColour(mean, {255 - 220, 255 - 200, 255 - 40})) << mean[0] << " " << mean[1] << " " << mean[2];
        }
        EXPECT_EQ(View()->GetEditHistory().GetCount(), c.movedOn ? 0 : 1);
        if (c.readOnly)
        {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, std::u16string(LoadAppString(141).GetString()));
            ::chmod(a.c_str(), 0644);
        }
        steps.clear();
    }
}

// Leaving edit mode with a change asks first: Cancel stays in edit mode
// with the change and the file as it was; Don't Save goes back to the
// file's picture; Save writes the change and leaves.
TEST_F(TheViewerChanges, askWhatToDoWithTheChangesBeforeEditModeIsLeft)
{
    struct Case
    {
        const char* what;
        int answer;
        bool left;
        bool written;
    };
    const Case cases[] = {
        {"cancel", IDCANCEL, false, false},
        {"don't save", CSaveChangesDlg::kDoNotSave, true, false},
        {"save", CSaveChangesDlg::kSave, true, true},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string sub = folder.Path("e" + std::to_string(n++));
        fs::create_directories(sub);
        const std::string a = Jpeg(sub + "/a.jpg", "rgb(40,90,220)");
        const std::string before = Bytes(a);
        ASSERT_TRUE(Open({a}));
        ASSERT_TRUE(Decoded());
        SendMessageW(viewer->GetSafeHwnd(), WM_MODE_EDIT, 0, 0);
        ASSERT_TRUE(View()->IsEditMode());
        ASSERT_TRUE(View()->OnCommand(V::kSepia));
        ASSERT_EQ(View()->GetEditHistory().GetCount(), 1);
        int asked = 0;
        Drive({Press(u"Save Changes", c.answer, [&](HWND) { ++asked; })});
        SendMessageW(viewer->GetSafeHwnd(), WM_MODE_VIEW, 0, 0);
        steps.clear();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(View()->IsEditMode(), !c.left);
        EXPECT_EQ(View()->GetEditHistory().GetCount(), c.left ? 0 : 1);
        EXPECT_EQ(Bytes(a) != before, c.written);
        if (c.written)
        {
            // Sepia: red above blue, where the file's blue was far above its red.
            const auto mean = MeanColour(a);
            EXPECT_GT(mean[0], mean[2]) << mean[0] << " " << mean[1] << " " << mean[2];
        }
        if (c.left && !c.written)
        {
            ASSERT_TRUE(Decoded());
            const CDIBPtr shown = Shown();
            ASSERT_FALSE(shown.IsNull());
            // The file's own blue again (bottom-up BGR, the first pixel).
            const BYTE* bgr = shown->GetBits();
            EXPECT_GT(int(bgr[0]), int(bgr[2]) + 100) << int(bgr[0]) << " " << int(bgr[1]) << " " << int(bgr[2]);
        }
        if (!c.left)
        {
            // Out of edit mode without the change, so that the next case starts afresh.
            Drive({Press(u"Save Changes", CSaveChangesDlg::kDoNotSave)});
            SendMessageW(viewer->GetSafeHwnd(), WM_MODE_VIEW, 0, 0);
            steps.clear();
            EXPECT_FALSE(View()->IsEditMode());
        }
    }
}

// The dialog unfolds once, its link gone and its two lines shown.
TEST_F(TheViewerChanges, unfoldTheSaveChangesDialogOnce)
{
    CSaveChangesDlg dialog(nullptr, TRUE, false);
    int heightFolded = 0, heightUnfolded = 0;
    Drive({[&] {
        HWND window = FindWindowW(nullptr, u"Save Changes");
        if (!window)
            return false;
        RECT r{};
        GetWindowRect(window, &r);
        heightFolded = r.bottom - r.top;
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, CSaveChangesDlg::kLink)));
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(CSaveChangesDlg::kLink, BN_CLICKED), 0);
        GetWindowRect(window, &r);
        heightUnfolded = r.bottom - r.top;
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, CSaveChangesDlg::kLink)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, CSaveChangesDlg::kMoreSecond)));
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(CSaveChangesDlg::kLink, BN_CLICKED), 0);
        RECT again{};
        GetWindowRect(window, &again);
        EXPECT_EQ(again.bottom - again.top, heightUnfolded) << "once only";
        win::test::SavePng(win::test::RenderWindow(window),
                           std::string(LUMIO_BINARY_DIR) + "/test-artifacts/viewer-save-changes-unfolded.png");
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(CSaveChangesDlg::kDoNotSave, BN_CLICKED), 0);
        return true;
    }});
    EXPECT_EQ(dialog.DoModal(), CSaveChangesDlg::kDoNotSave);
    EXPECT_GT(heightUnfolded, heightFolded);
    EXPECT_TRUE(dialog.IsUnfolded());
}

// Turn Upright on 640 x 480 JPEGs tagged 1 to 8: with "ExifRotate" off only
// 3, 6 and 8 turn (within 35 dB of ImageMagick's -auto-orient, tagged 1),
// the mirrors and 1 stay byte for byte; with it on all but 1 and 5 are
// written upright and tagged 1.
TEST_F(TheViewerChanges, turnFilesUprightByTheirOrientationAsExifRotateSays)
{
    for (const int exifRotate : {0, 1})
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\IDE_VorStd", 0, nullptr, 0,
                                  KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD value = DWORD(exifRotate);
        RegSetValueExW(key, u"ExifRotate", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
        for (int orientation = 1; orientation <= 8; ++orientation)
        {
            SCOPED_TRACE("ExifRotate " + std::to_string(exifRotate) + ", orientation " + std::to_string(orientation));
            const std::string path =
                Camera(folder.Path("o" + std::to_string(exifRotate) + std::to_string(orientation) + ".jpg"), orientation);
            const std::string before = Bytes(path);
            const Rgb upright = ReadPpm("/usr/bin/convert '" + path + "' -auto-orient ppm:-");
            ASSERT_TRUE(Open({path}));
            ASSERT_TRUE(PictureKnown());
            const bool turns = exifRotate ? orientation != 1 && orientation != 5
                                          : orientation == 3 || orientation == 6 || orientation == 8;
            View()->AutoRotate(/*ask=*/false);
            if (!turns)
            {
                EXPECT_TRUE(Bytes(path) == before);
                continue;
            }
            EXPECT_EQ(Exif("-n -Orientation", path), "1");
            EXPECT_GT(Psnr(ReadPpm("/usr/bin/convert '" + path + "' ppm:-"), upright), 35);
        }
    }
}
} // namespace viewer_commands_test

namespace viewer_commands_test {
// The rename table: with the desktop hiding extensions "photo.jpg" is
// offered as "photo", and a name typed without that very extension gets it
// back; with them shown the name is taken as typed, and a changed extension
// is asked about first (yes here). The file goes by its new name, the
// viewer shows it under it.
TEST_F(TheViewerChanges, renameThePictureOnShowAsTheDesktopShowsExtensions)
{
    struct Case
    {
        bool hide;
        const char* typed;
        const char* result;
        const char* offered;
        bool asked;
    };
    const Case cases[] = {
        {true, "holiday", "holiday.jpg", "photo", false},
        {true, "holiday.jpg", "holiday.jpg", "photo", false},
        {true, "holiday.png", "holiday.png.jpg", "photo", false},
        {true, "holiday.JPG", "holiday.JPG.jpg", "photo", false},
        {false, "holiday.jpg", "holiday.jpg", "photo.jpg", false},
        {false, "holiday.png", "holiday.png", "photo.jpg", true},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.typed) + (c.hide ? " hidden" : " shown"));
        EXPECT_EQ(N(V::NameToUse(u"photo.jpg", W(c.typed), c.hide).c_str()), c.result);
        EXPECT_EQ(N(V::NameToOffer(u"photo.jpg", c.hide).c_str()), c.offered);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                                  0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD value = c.hide ? 1 : 0;
        RegSetValueExW(key, u"HideFileExt", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
        ASSERT_EQ(V::IsHideFileExtensionOn(), c.hide);
        const std::string sub = folder.Path("r" + std::to_string(n++));
        fs::create_directories(sub);
        const std::string photo = Jpeg(sub + "/photo.jpg"), other = Jpeg(sub + "/zz.jpg");
        ASSERT_TRUE(Open({photo, other}));
        ASSERT_TRUE(PictureKnown());
        std::u16string offered;
        Drive({Press(u"Rename", IDOK, [&](HWND dialog) {
            WCHAR text[MAX_PATH] = {};
            GetDlgItemTextW(dialog, 3100, text, MAX_PATH);
            offered = text;
            SetDlgItemTextW(dialog, 3100, W(c.typed).c_str());
        })});
        boxes.clear();
        answer = IDYES;
        EXPECT_TRUE(View()->OnCommand(V::kEditRename));
        EXPECT_EQ(N(offered.c_str()), c.offered);
        EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u);
        EXPECT_FALSE(fs::exists(photo));
        EXPECT_TRUE(fs::exists(sub + "/" + c.result));
        EXPECT_EQ(ShownPath(), sub + "/" + c.result);
        EXPECT_NE(N(Title().c_str()).find(c.result), std::string::npos) << N(Title().c_str());
    }
    // A name another file has: refused, nothing changes.
    const std::string sub = folder.Path("taken");
    fs::create_directories(sub);
    const std::string photo = Jpeg(sub + "/photo.jpg"), other = Jpeg(sub + "/zz.jpg", "rgb(30,160,60)");
    ASSERT_TRUE(Open({photo, other}));
    ASSERT_TRUE(PictureKnown());
    Drive({Press(u"Rename", IDOK, [&](HWND dialog) { SetDlgItemTextW(dialog, 3100, u"zz.jpg"); })});
    View()->OnCommand(V::kEditRename);
    EXPECT_TRUE(fs::exists(photo));
    EXPECT_GT(MeanColour(other)[1], 100) << "the other file stays";
    EXPECT_EQ(ShownPath(), photo);
}

// Copy to Folder and Move to Folder through the file operations' dialog:
// the copy leaves the list as it is, the move takes the file out of its
// folder and out of the list, the next picture on show.
TEST_F(TheViewerChanges, copyAndMoveThePictureOnShowIntoAFolder)
{
    fs::create_directories(folder.Path("src"));
    fs::create_directories(folder.Path("copies"));
    fs::create_directories(folder.Path("moved"));
    const std::string a = Jpeg(folder.Path("src/a.jpg")), b = Jpeg(folder.Path("src/b.jpg"), "rgb(30,160,60)");
    std::ofstream(a + ".xmp") << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    ASSERT_TRUE(Open({a, b}));
    ASSERT_TRUE(PictureKnown());
    const auto into = [&](const char16_t* title, const std::string& target) {
        return Press(title, IDOK, [=](HWND dialog) {
            SetDlgItemTextW(dialog, CMoveCopyExtractFilesToDlg::kDestinationCombo, W(target).c_str());
        });
    };
    Drive({into(u"Copy to Folder", folder.Path("copies"))});
    EXPECT_TRUE(View()->OnCommand(V::kEditCopyTo));
    EXPECT_TRUE(fs::exists(folder.Path("copies/a.jpg")));
    EXPECT_TRUE(fs::exists(folder.Path("copies/a.jpg.xmp"))) << "its side file along";
    EXPECT_TRUE(fs::exists(a));
    EXPECT_EQ(View()->GetEntries().GetCount(), 2);
    EXPECT_EQ(ShownPath(), a);

    Drive({into(u"Move to Folder", folder.Path("moved"))});
    EXPECT_TRUE(View()->OnCommand(V::kEditMoveTo));
    EXPECT_TRUE(fs::exists(folder.Path("moved/a.jpg")));
    EXPECT_TRUE(fs::exists(folder.Path("moved/a.jpg.xmp")));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(View()->GetEntries().GetCount(), 1);
    EXPECT_EQ(ShownPath(), b);
    EXPECT_TRUE(PictureKnown());

    // Cancelled: nothing moves.
    Drive({Press(u"Move to Folder", IDCANCEL)});
    EXPECT_TRUE(View()->OnCommand(V::kEditMoveTo));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_EQ(ShownPath(), b);
}
} // namespace viewer_commands_test

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogAssetHelper.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/items/DataManagerHost.h"

namespace viewer_commands_test {
namespace
{
// A viewer of a catalog's data manager.
class CatalogViewer : public Viewer
{
public:
    CatalogViewer(COptions* options, CDataManager* catalog) : Viewer(options), catalog(catalog) {}
    CDataManager* GetDatabase() override { return catalog; }

private:
    CDataManager* catalog;
};

class TheViewerCategories : public TheViewerCommands
{
protected:
    void SetUp() override
    {
        TheViewerCommands::SetUp();
        fs::create_directories(folder.Path("photos"));
        CDBConnectionCore core;
        ASSERT_GT(cattest::MakeVolumeCatalog(W(folder.Path("catalog")), {{W(folder.Path("photos"))}}, core), 0);
        host.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&host);
        catalog = std::make_unique<CCatalogDataManager>(
            CatalogDataManagerOptions{.catalogPath = W(folder.Path("catalog")).c_str()});
        catalog->Initialize();
        ASSERT_EQ(catalog->OpenCatalog(), 1);
        // The default roots, and Lake and Harbour below the first.
        CCatalogAssetHelper helper(catalog.get());
        std::vector<CategoryBranch> branches;
        ASSERT_TRUE(helper.GetRootBranches(branches));
        CCatalogAccess* access = catalog->GetCatalogAccess();
        CDBCategoryRootRec* roots = nullptr;
        int count = 0;
        ASSERT_TRUE(access->GetCategoryRootList(&roots, &count));
        ASSERT_GT(count, 0);
        const INT64 root = roots[0].CAT_ROOTID;
        delete[] roots;
        INT64 top = 0;
        ASSERT_TRUE(access->GetCategoryIDByRootID(root, top));
        for (const char* name : {"Lake", "Harbour"})
        {
            INT64 made = 0;
            ASSERT_TRUE(access->AddCategory(top, root, CString(W(name).c_str()), made));
            added.push_back(made);
        }
    }
    void TearDown() override
    {
        if (viewer && viewer->GetSafeHwnd())
            DestroyWindow(viewer->GetSafeHwnd());
        viewer.reset();
        TheViewerCommands::TearDown();
        catalog.reset();
        SetDataManagerHostCallbacks(nullptr);
    }
    bool OpenInCatalog(const std::vector<std::string>& paths)
    {
        viewer = std::make_unique<CatalogViewer>(store.get(), catalog.get());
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
        return SendMessageW(viewer->GetSafeHwnd(), WM_LUMIO_OPENFILES, 0, reinterpret_cast<LPARAM>(&request)) != 0;
    }
    // The categories the catalog gives the file on show.
    std::set<INT64> Assigned()
    {
        std::set<INT64> out;
        const DirEntryRefCountPtr entry = View()->GetCurrentEntry();
        const INT64 asset = catalog->FindCatalogAssetID(entry, 1);
        std::vector<CDataManager::CategoryStatus> status;
        if (asset > 0 && catalog->GetCategoryStatusList(&asset, 1, status))
            for (const auto& s : status)
                if (s.status)
                    out.insert(s.categoryId);
        return out;
    }

    DataManagerHostCallbacks host{};
    std::unique_ptr<CCatalogDataManager> catalog;
    std::vector<INT64> added;
};
} // namespace

// The Edit menu's categories pop-up lists the catalog's categories from
// 8000 on (and Remove All Categories); 8000 gives the first to the picture
// on show, which the catalog then holds and the menu checks; choosing it
// again takes it away; 9501 takes every category.
TEST_F(TheViewerCategories, listTheCatalogsCategoriesAndGiveThemToThePictureOnShow)
{
    const std::string a = Jpeg(folder.Path("photos/a.jpg"));
    ASSERT_TRUE(OpenInCatalog({a}));
    ASSERT_TRUE(PictureKnown());
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(V::kViewerMenu));
    ASSERT_NE(menu, nullptr);
    int position = -1;
    HMENU categories = FindMenuItemById(menu, V::kCategoriesPlaceholder, &position);
    ASSERT_NE(categories, nullptr);
    SendMessageW(viewer->GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(categories), 0);
    const std::string described = DescribeMenu(categories);
    EXPECT_EQ(described.rfind("8000", 0), 0u) << described;
    EXPECT_NE(described.find("- 9501"), std::string::npos) << described;
    EXPECT_EQ(GetMenuState(categories, V::kCategoriesPlaceholder, MF_BYCOMMAND), UINT(-1));
    // Every category of the catalog has an item: the two made and the roots' own.
    std::vector<UINT> ids;
    std::function<void(HMENU)> collect = [&](HMENU level) {
        for (int i = 0; i < GetMenuItemCount(level); ++i)
            if (HMENU sub = GetSubMenu(level, i))
                collect(sub);
            else if (const UINT id = GetMenuItemID(level, i); id >= V::kFirstCategory && id <= V::kLastCategory)
                ids.push_back(id);
    };
    collect(categories);
    EXPECT_GE(ids.size(), added.size());
    EXPECT_TRUE(View()->GetCommandState(V::kFirstCategory).enabled);
    EXPECT_TRUE(Assigned().empty());
    EXPECT_TRUE(View()->OnCommand(V::kFirstCategory));
    const std::set<INT64> given = Assigned();
    ASSERT_EQ(given.size(), 1u);
    // Shown again, the menu checks it.
    SendMessageW(viewer->GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(categories), 0);
    EXPECT_TRUE(GetMenuState(categories, V::kFirstCategory, MF_BYCOMMAND) & MF_CHECKED) << DescribeMenu(categories);
    // Again: taken away.
    EXPECT_TRUE(View()->OnCommand(V::kFirstCategory));
    EXPECT_TRUE(Assigned().empty());
    // Two given, 9501 takes both.
    View()->OnCommand(ids[0]);
    View()->OnCommand(ids[1]);
    EXPECT_EQ(Assigned().size(), 2u);
    EXPECT_TRUE(View()->OnCommand(V::kRemoveCategories));
    EXPECT_TRUE(Assigned().empty());
    // The context menu holds them too.
    RECT area{};
    GetWindowRect(View()->GetPictureWindow(), &area);
    HMENU root = nullptr;
    HMENU context = View()->BuildContextMenu(POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2}, &root);
    ASSERT_NE(context, nullptr);
    EXPECT_NE(GetMenuState(context, V::kFirstCategory, MF_BYCOMMAND), UINT(-1)) << DescribeMenu(context);
    DestroyMenu(root);
    DestroyMenu(menu);
}
} // namespace viewer_commands_test

#include "Common/imaging/ClipboardPicture.h"
#include "Common/imaging/Rotate.h"

namespace viewer_commands_test {
// A selection dragged past the picture's right and bottom edges, at actual
// size with the select tool: Copy puts exactly that part on the clipboard,
// up to the last column and row, pixel for pixel as the file decodes.
TEST_F(TheViewerChanges, copyASelectionThatReachesTheEdgesPixelForPixel)
{
    const std::string a = folder.Path("a.jpg");
    ASSERT_TRUE(MakePicture("-size 320x240 gradient:orange-navy -quality 92", a));
    ASSERT_TRUE(Open({a}));
    ASSERT_TRUE(Decoded());
    ASSERT_TRUE(View()->OnCommand(V::kZoomActualSize));
    ASSERT_TRUE(win::test::PumpUntil([&] { return View()->GetZoom() == 1.0; }));
    ASSERT_TRUE(View()->OnCommand(V::kSelectTool));
    HWND window = View()->GetPictureWindow();
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_EQ(client.right, 320);
    ASSERT_EQ(client.bottom, 240);
    ASSERT_TRUE(win::test::input::MouseDrag(window, POINT{200, 150}, POINT{319, 239}, win::test::Button::Left, 8));
    RECT selection{};
    ASSERT_TRUE(win::test::PumpUntil([&] {
        selection = View()->GetPictureView()->GetSelectionRect(1);
        return !IsRectEmpty(&selection);
    }));
    EXPECT_TRUE(View()->GetCommandState(V::kEditSelectNone).enabled);
    EXPECT_TRUE(View()->OnCommand(V::kEditCopy));
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : N(boxes[0].text.c_str()));
    CDIBPtr copied;
    GetClipboardDIB(copied);
    ASSERT_FALSE(copied.IsNull());
    // The selection as the view holds it, its right and bottom edges the last column and row.
    const int left = int(selection.left), top = int(selection.top);
    EXPECT_EQ(copied->GetWidth(), 320 - left);
    EXPECT_EQ(copied->GetHeight(), 240 - top);
    const CDIBPtr file = View()->GetEditSource();
    ASSERT_FALSE(file.IsNull());
    const CDIBPtr part = IP_CropDIB(file, RECT{left, top, 320, 240}, nullptr, nullptr);
    ASSERT_FALSE(part.IsNull());
    EXPECT_TRUE(SamePixels(copied, part)) << left << "," << top;
    // Select None takes the selection away.
    EXPECT_TRUE(View()->OnCommand(V::kEditSelectNone));
    selection = View()->GetPictureView()->GetSelectionRect(1);
    EXPECT_TRUE(IsRectEmpty(&selection));
}

// Ratings 0 to 5 from the commands reach the catalog (its rating of the
// file's asset, read back through the catalog's own query).
TEST_F(TheViewerCategories, rateThePictureOnShowInTheCatalog)
{
    const std::string a = Jpeg(folder.Path("photos/a.jpg"));
    ASSERT_TRUE(OpenInCatalog({a}));
    ASSERT_TRUE(PictureKnown());
    for (int rating : {3, 5, 0, 1})
    {
        SCOPED_TRACE(rating);
        EXPECT_TRUE(View()->GetCommandState(V::kRatingZero + UINT(rating)).enabled);
        EXPECT_TRUE(View()->OnCommand(V::kRatingZero + UINT(rating)));
        const INT64 asset = catalog->FindCatalogAssetID(View()->GetCurrentEntry(), 1);
        ASSERT_GT(asset, 0);
        std::map<int, int> status;
        ASSERT_TRUE(catalog->GetCatalogAccess()->GetRatingStatusList(&asset, 1, &status));
        // Status 2: every asset asked (the one) has that rating, and no other.
        EXPECT_EQ(status[rating], 2) << "the catalog's rating";
        for (const auto& [other, count] : status)
            EXPECT_TRUE(other == rating || count == 0) << other;
    }
}
} // namespace viewer_commands_test

namespace viewer_commands_test {
// The members of a zip show as the files beside it do, decoded through
// the archive (pixel for pixel as djpeg decodes the member unzip gives); a
// turn saved offers the member's name in the zip's own folder and leaves
// the member as it was; Delete takes the member out of the zip (zipinfo)
// and the next one shows.
TEST_F(TheViewerChanges, showChangeAndDeleteTheMembersOfAnArchive)
{
    fs::create_directories(folder.Path("in"));
    const std::string a = Jpeg(folder.Path("in/a.jpg"));
    ASSERT_TRUE(MakePicture("-size 320x240 gradient:orange-navy -quality 92", a));
    const std::string b = Jpeg(folder.Path("in/b.jpg"), "rgb(30,160,60)");
    fs::create_directories(folder.Path("trip"));
    const std::string zip = folder.Path("trip/pack.zip");
    ASSERT_EQ(std::system(("zip -q -j '" + zip + "' '" + a + "' '" + b + "'").c_str()), 0);
    const auto sameMember = [&](const std::string& file) {
        return std::system(("unzip -p '" + zip + "' a.jpg | cmp -s - '" + file + "'").c_str()) == 0;
    };
    ASSERT_TRUE(sameMember(a));
    // The file the member was made of, as the viewer shows it.
    ASSERT_TRUE(Open({a}));
    ASSERT_TRUE(Decoded());
    const CDIBPtr file = Shown();
    ASSERT_TRUE(Open({zip + "/a.jpg", zip + "/b.jpg"}));
    ASSERT_TRUE(Decoded());
    EXPECT_EQ(ShownPath(), zip + "/a.jpg");
    EXPECT_EQ(Title(), W("Lumio - " + zip + "/a.jpg"));
    EXPECT_EQ(View()->GetEntries().GetCount(), 2) << "both members listed";
    EXPECT_TRUE(SamePixels(Shown(), file)) << "the member's own pixels";

    // Turned: the dialog's Save writes beside the zip, the member stays.
    std::u16string offered;
    Drive({Press(u"Save Picture As", IDOK, [&](HWND dialog) {
        WCHAR text[MAX_PATH] = {};
        GetWindowTextW(GetDlgItem(dialog, edt1), text, MAX_PATH);
        offered = text;
    })});
    EXPECT_TRUE(View()->OnCommand(V::kRotateRight));
    EXPECT_NE(N(offered.c_str()).find("a.jpg"), std::string::npos) << N(offered.c_str());
    const std::string beside = folder.Path("trip/a.jpg");
    ASSERT_TRUE(fs::exists(beside)) << "saved in the zip's folder";
    EXPECT_EQ(CommandOutput("identify -format '%w %h' '" + beside + "'"), "240 320");
    EXPECT_TRUE(sameMember(a)) << "the member as it was";
    EXPECT_EQ(View()->GetEntries().GetCount(), 3) << "the new file joins the list";

    // Deleted: out of the zip, the other member shows.
    ASSERT_TRUE(Open({zip + "/a.jpg", zip + "/b.jpg"}));
    ASSERT_TRUE(Decoded());
    store->GetFileOperationOptions().Lock()->confirmDelete = 0;
    EXPECT_TRUE(View()->GetCommandState(V::kEditDelete).enabled);
    EXPECT_TRUE(View()->OnCommand(V::kEditDelete));
    EXPECT_EQ(CommandOutput("zipinfo -1 '" + zip + "'"), "b.jpg");
    EXPECT_EQ(ShownPath(), zip + "/b.jpg");
    EXPECT_EQ(View()->GetEntries().GetCount(), 1);
}
} // namespace viewer_commands_test

// ---- the file tools on the entry on show ----------------------------------------------------
#include "Common/foundation/SecretText.h"
#include "Common/items/PrivateFolders.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/viewer/ViewerFileTools.h"

namespace viewer_commands_test
{
namespace
{
// What a tool was handed, as the recording tool saw it.
struct ToolCall
{
    HWND owner = nullptr;
    UINT command = 0;
    std::vector<std::string> files;
    std::u16string outputFolder, filterName;
};
std::vector<ToolCall> g_toolCalls;
// What the recording tool does to the files it is handed (nothing when empty).
std::function<void(browser::BatchToolRun&)> g_toolDoes;

void RecordingTool(IBrowser& frame, browser::BatchToolRun& run)
{
    ToolCall call{.owner = frame.GetHostWindow(), .command = run.command, .files = {},
                  .outputFolder = run.outputFolder, .filterName = run.filterName};
    for (int i = 0; i < run.files.GetCount(); ++i)
        call.files.push_back(N(run.files.GetAt(i)->GetPath(FALSE)));
    g_toolCalls.push_back(call);
    if (g_toolDoes)
        g_toolDoes(run);
}

class TheViewerFileTools : public TheViewerChanges
{
protected:
    void SetUp() override
    {
        TheViewerChanges::SetUp();
        g_toolCalls.clear();
        g_toolDoes = nullptr;
        viewer::SetFileToolRunner(&RecordingTool);
    }
    void TearDown() override
    {
        viewer::SetFileToolRunner(nullptr);
        g_toolDoes = nullptr;
        for (const int feature : switchedOff)
            SetFeatureAvailable(feature, 1);
        TheViewerChanges::TearDown();
    }
    void SwitchOff(int feature)
    {
        SetFeatureAvailable(feature, 0);
        switchedOff.push_back(feature);
    }
    // The tool's entry of a table (the frame gives the data manager's entries).
    DirEntryRefCountPtr EntryOf(const std::string& path)
    {
        return View()->GetEntries().GetAt(0)->GetDataManager()->GetDirEntry(W(path).c_str());
    }
    std::vector<int> switchedOff;
};
} // namespace

// Each tool of the Tools menu's File Tools gets a list of the one file on
// show (its own tool's command, the viewer's window as owner, the pictures
// folder, "EXPOSURE" for the exposure tool) and the viewer reads again what
// it changed: a turned file shows turned, a renamed one leaves the list, a
// conversion beside it leaves the list as it was.
TEST_F(TheViewerFileTools, handEachToolTheFileOnShowAndReadAgainWhatItChanged)
{
    fs::create_directories(folder.Path("trip"));
    const std::string a = Camera(folder.Path("trip/a.jpg"), 1), b = Jpeg(folder.Path("trip/b.jpg"));
    // What the tools do to the file: turned by ImageMagick, renamed, a PNG beside it, a new artist.
    const auto turn = [&](browser::BatchToolRun& run) {
        const std::string path = N(run.files.GetAt(0)->GetPath(FALSE));
        ASSERT_EQ(std::system(("mogrify -rotate 90 '" + path + "'").c_str()), 0);
        run.changed.Add(run.files.GetAt(0));
        run.filesChanged = 1;
    };
    const auto rename = [&](browser::BatchToolRun& run) {
        const std::string path = N(run.files.GetAt(0)->GetPath(FALSE));
        fs::rename(path, folder.Path("trip/renamed.jpg"));
        run.removed.Add(run.files.GetAt(0));
        run.created.Add(EntryOf(folder.Path("trip/renamed.jpg")));
    };
    const auto convert = [&](browser::BatchToolRun& run) {
        const std::string path = N(run.files.GetAt(0)->GetPath(FALSE));
        ASSERT_TRUE(MakePicture("'" + path + "'", folder.Path("trip/a.png")));
        run.created.Add(EntryOf(folder.Path("trip/a.png")));
    };
    struct Case
    {
        UINT command, tool;
        std::function<void(browser::BatchToolRun&)> does;
        const char* shownAfter;   // the size of the picture on show after, "" when it left
        int countAfter;
    };
    const Case cases[] = {
        {viewer::kToolConvert, browser::kBatchConvert, convert, "640 480", 2},
        {viewer::kToolTimeStamp, browser::kBatchTimeStamp, {}, "640 480", 2},
        {viewer::kToolRotateFlip, browser::kBatchRotateFlip, turn, "480 640", 2},
        {viewer::kToolExposure, browser::kBatchExposure, {}, "640 480", 2},
        {viewer::kToolResize, browser::kBatchResize, {}, "640 480", 2},
        {viewer::kToolSetMetadata, browser::kBatchSetMetadata, {}, "640 480", 2},
        {viewer::kToolRename, browser::kBatchRename, rename, "", 1},
        {viewer::kToolIccProfile, browser::kBatchIccProfile, {}, "640 480", 2},
        {viewer::kToolBatchProcess, browser::kBatchProcess, turn, "480 640", 2},
        {viewer::kToolRawExport, browser::kBatchRawExport, {}, "640 480", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        Camera(a, 1);
        fs::remove(folder.Path("trip/renamed.jpg"));
        ASSERT_TRUE(Open({a, b}));
        ASSERT_TRUE(Decoded());
        ASSERT_TRUE(View()->GetCommandState(c.command).enabled);
        g_toolCalls.clear();
        g_toolDoes = c.does;
        EXPECT_TRUE(View()->OnCommand(c.command));
        ASSERT_EQ(g_toolCalls.size(), 1u);
        const ToolCall& call = g_toolCalls[0];
        EXPECT_EQ(call.command, c.tool);
        EXPECT_EQ(call.files, std::vector<std::string>{a});
        EXPECT_EQ(call.owner, viewer->GetSafeHwnd());
        EXPECT_FALSE(call.outputFolder.empty());
        EXPECT_EQ(call.filterName, c.command == viewer::kToolExposure ? u"EXPOSURE" : u"");
        EXPECT_EQ(View()->GetEntries().GetCount(), c.countAfter);
        ASSERT_TRUE(Decoded());
        if (*c.shownAfter)
        {
            EXPECT_EQ(ShownPath(), a);
            Image* image = View()->GetCache().GetCurrent();
            ASSERT_NE(image, nullptr);
            ImageView::ImageLock lock(View()->GetPictureView());
            EXPECT_EQ(std::to_string(image->GetOriginalWidth(0)) + " " + std::to_string(image->GetOriginalHeight(0)),
                      c.shownAfter)
                << "the picture read again from its file";
        }
        else
            EXPECT_EQ(ShownPath(), b) << "the renamed file left the list";
    }
    EXPECT_TRUE(fs::exists(folder.Path("trip/a.png")));
}

// Without a tool installed the hand-over goes to the journal; a command
// whose feature is off hands nothing over and is greyed; a file that is not
// there any more is asked about and handed over to no tool.
TEST_F(TheViewerFileTools, runNothingWhoseFeatureIsOffAndJournalTheHandOverWithoutATool)
{
    fs::create_directories(folder.Path("trip"));
    const std::string a = Jpeg(folder.Path("trip/a.jpg"));
    ASSERT_TRUE(Open({a}));
    ASSERT_TRUE(Decoded());
    for (const UINT command : {viewer::kToolExposure, viewer::kToolSetMetadata, viewer::kToolIccProfile,
                               viewer::kToolBatchProcess, viewer::kToolRawExport, viewer::kMoveToPrivate})
    {
        SCOPED_TRACE(command);
        const int feature = viewer::FileToolFeature(command);
        ASSERT_GT(feature, 0);
        SwitchOff(feature);
        EXPECT_FALSE(View()->GetCommandState(command).enabled);
        View()->OnCommand(command);
        SetFeatureAvailable(feature, 1);
    }
    EXPECT_TRUE(g_toolCalls.empty());
    // A file that went behind the viewer's back: asked about (its removal
    // from the catalog declined), handed to no tool.
    const std::string gone = Jpeg(folder.Path("trip/gone.jpg"));
    ASSERT_TRUE(Open({gone, a}));
    ASSERT_TRUE(Decoded());
    fs::remove(gone);
    boxes.clear();
    answer = IDNO;
    EXPECT_TRUE(View()->OnCommand(viewer::kToolRotateFlip));
    EXPECT_TRUE(g_toolCalls.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(N(boxes[0].text.c_str()).find("gone.jpg"), std::string::npos) << N(boxes[0].text.c_str());
    answer = IDYES;
    ASSERT_TRUE(Open({a}));
    ASSERT_TRUE(Decoded());
    viewer::SetFileToolRunner(nullptr);
    TakeFrameJournal();
    EXPECT_TRUE(View()->OnCommand(viewer::kToolResize));
    const std::vector<std::u16string> journal = TakeFrameJournal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), u"viewer tool 21852 1: " + W(a)), journal.end());
}

// The tools' states by what the entry on show allows: every one on a JPEG
// of a folder that may change; on the camera raw not those that write its
// pixels; in a locked folder only the metadata tool; none in edit mode.
TEST_F(TheViewerFileTools, enableWhatTheEntryOnShowAndItsFolderAllow)
{
    fs::create_directories(folder.Path("open"));
    fs::create_directories(folder.Path("locked"));
    const std::string a = Jpeg(folder.Path("open/a.jpg")), b = Jpeg(folder.Path("open/b.jpg"));
    const std::string la = Jpeg(folder.Path("locked/a.jpg"));
    fs::copy_file(kCameraRaw, folder.Path("open/raw.CR2"));
    Lock(folder.Path("locked"));
    using States = std::map<UINT, bool>;
    const auto all = [](bool on, States except) {
        for (const UINT id : viewer::kFileToolCommands)
            if (id != viewer::kMoveToPrivate)
                except.emplace(id, on);
        return except;
    };
    struct Case
    {
        const char* what;
        std::string file;
        bool edit;
        States expected;
    };
    const Case cases[] = {
        {"a JPEG", a, false, all(true, {})},
        {"the camera raw", folder.Path("open/raw.CR2"), false,
         all(true, {{viewer::kToolRotateFlip, false}, {viewer::kToolExposure, false}, {viewer::kToolResize, false},
                    {viewer::kToolIccProfile, false}})},
        {"a JPEG in a locked folder", la, false, all(false, {{viewer::kToolSetMetadata, true}})},
        {"a JPEG in edit mode", a, true, all(false, {})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open({c.file, b}));
        ASSERT_TRUE(PictureKnown());
        if (c.edit)
        {
            SendMessageW(viewer->GetSafeHwnd(), WM_MODE_EDIT, 0, 0);
            ASSERT_EQ(viewer->GetEditState(), int(Viewer::Editing));
        }
        for (const auto& [id, enabled] : c.expected)
        {
            const V::CommandState state = View()->GetCommandState(id);
            EXPECT_TRUE(state.handled) << id;
            EXPECT_EQ(state.enabled, enabled) << id;
        }
        // Into the private folders while they are allowed, from anywhere outside them.
        EXPECT_EQ(View()->GetCommandState(viewer::kMoveToPrivate).enabled,
                  !c.edit && CBrowserFrame::PrivateFoldersAllowed());
        if (c.edit)
        {
            EXPECT_TRUE(View()->OnCommand(viewer::kToolResize));
            EXPECT_TRUE(g_toolCalls.empty()) << "nothing runs in edit mode";
        }
    }
    // The menu bar's Tools menu holds them in its File Tools pop-up.
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(V::kViewerMenu));
    ASSERT_NE(menu, nullptr);
    int position = -1;
    HMENU tools = FindMenuItemById(menu, viewer::kToolConvert, &position);
    ASSERT_NE(tools, nullptr);
    for (const UINT id : viewer::kFileToolCommands)
        if (id != viewer::kMoveToPrivate)
            EXPECT_EQ(FindMenuItemById(menu, id, &position), tools) << id;
    EXPECT_NE(FindMenuItemById(menu, viewer::kMoveToPrivate, &position), nullptr);
    DestroyMenu(menu);
}

// The move into the private folders: allowed by "AllowPrivateFolders" of
// the machine's product key (read once a process, so before any other
// test here asks), its store in this test's data folder, the zip plug-in
// beside the program. Cancel at the question moves nothing; OK with its box
// checked asks no more, the locked private folders ask for their password
// (new private folders here) and the file goes into them and out of the list;
// the next goes into the open private folders without a question.
// A suite of its own: the allowance is read once a process.
class TheViewerPrivateFolderMove : public TheViewerFileTools
{
};

TEST_F(TheViewerPrivateFolderMove, takesTheFileOnShowIntoThePrivateFoldersAndOutOfTheList)
{
    constexpr int kQuestionCheck = 31002; // the question's do-not-ask-again box
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD allow = 1;
    RegSetValueExW(key, u"AllowPrivateFolders", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&allow), sizeof allow);
    RegCloseKey(key);
    ASSERT_TRUE(CBrowserFrame::PrivateFoldersAllowed());
    int askedNew = 0, asked = 0;
    const PrivateFolderPrompts previous = SetPrivateFolderPrompts(PrivateFolderPrompts{
        .askPassword = [&](CSecretText&, bool& createNew, HWND) { ++asked; createNew = true; },
        .askNewPassword = [&](CSecretText& password, HWND) { ++askedNew; password.Assign(u"open sesame"); },
    });
    fs::create_directories(folder.Path("trip"));
    const std::string a = Camera(folder.Path("trip/a.jpg"), 1), b = Jpeg(folder.Path("trip/b.jpg"));
    ASSERT_TRUE(Open({a, b}));
    ASSERT_TRUE(Decoded());
    ASSERT_TRUE(View()->GetCommandState(viewer::kMoveToPrivate).enabled);
    store->GetFileOperationOptions().Lock()->showMoveToPrivateFolderWarning = 1;

    Drive({Press(u"Move to the Private Folders", IDCANCEL)});
    EXPECT_TRUE(View()->OnCommand(viewer::kMoveToPrivate));
    EXPECT_TRUE(fs::exists(a)) << "Cancel moves nothing";
    EXPECT_EQ(askedNew, 0);
    EXPECT_EQ(View()->GetEntries().GetCount(), 2);

    Drive({Press(u"Move to the Private Folders", IDOK,
                 [](HWND dialog) { CheckDlgButton(dialog, kQuestionCheck, BST_CHECKED);
                                   SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kQuestionCheck, BN_CLICKED),
                                                reinterpret_cast<LPARAM>(GetDlgItem(dialog, kQuestionCheck))); })});
    EXPECT_TRUE(View()->OnCommand(viewer::kMoveToPrivate));
    EXPECT_EQ(askedNew, 1) << "new private folders, since there were none";
    EXPECT_EQ(store->GetFileOperationOptions().Lock()->showMoveToPrivateFolderWarning, 0);
    EXPECT_FALSE(fs::exists(a)) << "moved, not copied";
    const std::string privateStore = std::string(std::getenv("XDG_DATA_HOME")) + "/Vor Systems/data/1";
    bool inStore = false;
    for (const auto& item : fs::recursive_directory_iterator(privateStore))
        if (item.path().extension() == ".zip" &&
            CommandOutput("zipinfo -1 '" + item.path().string() + "'").find("a.jpg") != std::string::npos)
            inStore = true;
    EXPECT_TRUE(inStore) << "a.jpg in one of the store's archives";
    ASSERT_EQ(View()->GetEntries().GetCount(), 1);
    EXPECT_EQ(ShownPath(), b);
    // Into the open private folders: no question, no password; the last
    // picture gone, the viewer is empty.
    ASSERT_TRUE(Decoded());
    EXPECT_TRUE(View()->OnCommand(viewer::kMoveToPrivate));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedNew, 1);
    EXPECT_FALSE(fs::exists(b));
    EXPECT_EQ(View()->GetEntries().GetCount(), 0);
    EXPECT_TRUE(View()->GetCurrentEntry().IsNull());
    SetPrivateFolderPrompts(previous);
}
} // namespace viewer_commands_test
