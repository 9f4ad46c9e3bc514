// The item selection dialog: the source list's filter (0x14: pictures that
// are no folders; a request of size 0 keeps everything; 0x100 only with the
// extension switch), a drop of a folder with a picture refused as a whole,
// moving the chosen pictures down, the result block's bytes, and the dialog
// run through the command host's SelectItems service (Cancel -6 with the
// result left alone; OK with two pictures chosen hands their paths over).
// The dialog with a folder listed and two pictures chosen is rendered. It
// starts in the stored default folder (the pictures folder when that is
// gone), opens a folder double-clicked in the source list, and previews a
// chosen picture over the whole dialog until a key is let go.
#include "BrowseTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/ItemIDList.h"
#include "Common/items/SpecialFolders.h"
#include "Common/ui/ColorScheme.h"
#include "Common/plugins/PlugInInterface.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/ComponentManager.h"
#include "Products/Lumio/browse/PlugInView.h"
#include "Products/Lumio/browse/ThumbnailViewCtrl.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/PlugInHostServices.h"
#include "Products/Lumio/browse/FileListCtrl.h"
#include "Products/Lumio/browse/SelectItemsDialog.h"
#include "HostBrowserFake.h"
#include "TestCatalog.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/foundation/FeatureFlags.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/Monitor.h"
#include "Products/Lumio/browse/BaseCategoryTreeCtrl.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace select_items_dialog_test
{
using namespace browsetest;
namespace fs = std::filesystem;

namespace
{
// Runs a script once the dialog (of a plug-in's request) is open.
class ScriptedSelect : public CCXSelectItemsDialog
{
public:
    static constexpr UINT kRunScript = WM_APP + 72;
    ScriptedSelect(const CXP_SelectRequest* request, IBrowser* owner, std::function<void(ScriptedSelect&)> script)
        : CCXSelectItemsDialog(request, owner, nullptr), script(std::move(script))
    {
    }
    BOOL OnInitDialog() override
    {
        const BOOL r = CCXSelectItemsDialog::OnInitDialog();
        PostMessage(kRunScript);
        return r;
    }
    void Press(int id)
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            script(*this);
            return 0;
        }
        return CCXSelectItemsDialog::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(ScriptedSelect&)> script;
};

std::vector<std::string> Names(CSelectItemsFileList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetItemCount(1); ++i)
        names.push_back(N(list.GetEntry(i)->GetFileName()));
    return names;
}

class ItemSelection : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        // The program paints with its scheme from the start.
        SelectColorScheme(DefaultColorScheme());
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        dm.Initialize();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        host = std::make_unique<HostBrowserFake>(store.get());
        host->dataManager = &dm;
        fs::create_directories(files.Path("pics/sub"));
        ASSERT_TRUE(MakePicture("-size 64x48 xc:red", files.Path("pics/a.jpg")));
        ASSERT_TRUE(MakePicture("-size 48x64 xc:blue", files.Path("pics/b.png")));
        ASSERT_TRUE(MakePicture("-size 40x40 xc:green", files.Path("pics/c.jpg")));
        std::ofstream(files.Path("pics/notes.txt")) << "not a picture";
        // The dialogs start in the test's folder, never in the user's own.
        StoreDefaultFolder(files.Path("pics"));
    }
    CDirRefTable Folder()
    {
        CDirRefTable all;
        for (const char* name : {"sub", "a.jpg", "b.png", "c.jpg", "notes.txt"})
            all.Add(dm.GetDirEntry(W(files.Path(std::string("pics/") + name)).c_str()));
        return all;
    }
    DirEntryRefCountPtr Entry(const std::string& name) { return dm.GetDirEntry(W(files.Path(name)).c_str()); }
    // The browser options' default folder: stored as an item-ID list, read back as a path.
    void StoreDefaultFolder(const std::string& path)
    {
        LPITEMIDLIST list = PathToPidl(W(path).c_str(), nullptr);
        store->GetBrowserOptions().Lock()->SetDefaultFolder(list);
        if (list)
            ShellFree(list);
    }
    std::u16string StoredDefaultFolder()
    {
        ITEMIDLIST* list = nullptr;
        WCHAR path[MAX_PATH] = {};
        if (store->GetBrowserOptions().Lock()->GetDefaultFolder(&list) && list)
        {
            SHGetPathFromIDListW(list, path);
            ShellFree(list);
        }
        return path;
    }
    ProgramTexts texts;
    ScratchFolder files;
    CDataManager dm{u"", 0};
    std::unique_ptr<COptions> store;
    std::unique_ptr<HostBrowserFake> host;
};
} // namespace

// Each row: the request's size and filter; the source list's entries of the folder.
TEST_F(ItemSelection, theSourceListKeepsWhatTheRequestsFilterLetsThrough)
{
    struct Case
    {
        const char* what;
        uint32_t size;
        bool withFilter;
        uint32_t flags;
        uint32_t useExtensionList;
        std::vector<std::string> kept;
    };
    const std::vector<std::string> all = {"sub", "a.jpg", "b.png", "c.jpg", "notes.txt"};
    const Case cases[] = {
        {"no filter", CXP_SELECT_REQUEST_SIZE, false, 0, 0, all},
        {"pictures that are no folders", CXP_SELECT_REQUEST_SIZE, true, 0x14, 0, {"a.jpg", "b.png", "c.jpg"}},
        {"size 0 switches the filter off", 0, true, 0x14, 0, all},
        {"folders only", CXP_SELECT_REQUEST_SIZE, true, 0x08, 0, {"sub"}},
        {"bmp and jpg without the switch", CXP_SELECT_REQUEST_SIZE, true, 0x100 | 0x14, 0, {"a.jpg", "b.png", "c.jpg"}},
        {"bmp and jpg with the switch", CXP_SELECT_REQUEST_SIZE, true, 0x100 | 0x14, 1, {"a.jpg", "c.jpg"}},
    };
    for (const Case& c : cases)
    {
        CXP_SelectFilter filter{12, c.flags, c.useExtensionList};
        CXP_SelectRequest request{};
        request.size = c.size;
        request.filter = c.withFilter ? &filter : nullptr;
        FileListControllerOptions options;
        options.host = host.get();
        options.dataManager = &dm;
        CSelectItemsFileList source(options, CSelectItemsFileList::kSourceList, &request);
        source.AddEntries(Folder());
        EXPECT_EQ(Names(source), c.kept) << c.what;
    }
}

TEST_F(ItemSelection, theChosenListTakesADropOnlyWhenEveryFileIsAPicture)
{
    FileListControllerOptions options;
    options.host = host.get();
    options.dataManager = &dm;
    CSelectItemsFileList chosen(options, CSelectItemsFileList::kChosenList, nullptr);
    CSelectItemsFileList source(options, CSelectItemsFileList::kSourceList, nullptr);
    CDirRefTable mixed, pictures;
    mixed.Add(Entry("pics/sub"));
    mixed.Add(Entry("pics/a.jpg"));
    pictures.Add(Entry("pics/a.jpg"));
    pictures.Add(Entry("pics/b.png"));
    EXPECT_FALSE(chosen.AcceptsDrop(mixed)) << "a folder with a picture is refused as a whole";
    EXPECT_TRUE(chosen.AcceptsDrop(pictures));
    EXPECT_FALSE(source.AcceptsDrop(pictures)) << "only the chosen list takes drops";
    // What Add hands the chosen list: the pictures of the folder, without
    // its video and its sound (time-based media, though a video decodes to
    // a picture).
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -f lavfi -i testsrc=size=64x48:rate=5 -t 1 -pix_fmt yuv420p " +
                           files.Path("pics/clip.mp4") + " -f lavfi -i sine=duration=1 " + files.Path("pics/tone.wav"))
                              .c_str()),
              0);
    CDirRefTable folder = Folder();
    folder.Add(Entry("pics/clip.mp4"));
    folder.Add(Entry("pics/tone.wav"));
    chosen.AddEntries(folder);
    EXPECT_EQ(Names(chosen), (std::vector<std::string>{"a.jpg", "b.png", "c.jpg"}));
}

// Each row: which of five items are selected, where they go.
TEST_F(ItemSelection, movingTheSelectionDownTakesItOutAndPutsItBackPastTheNextItem)
{
    struct Case
    {
        const char* what;
        std::vector<bool> selected;
        int target;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"the last two: down changes nothing", {false, false, false, true, true}, 5, {0, 1, 2, 3, 4}},
        {"the first two: down by one", {true, true, false, false, false}, 3, {2, 0, 1, 3, 4}},
        {"one in the middle, up", {false, false, true, false, false}, 1, {0, 2, 1, 3, 4}},
        {"two apart, to the front", {false, true, false, true, false}, 0, {1, 3, 0, 2, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoveSelectionOrder(c.selected, c.target), c.order) << c.what;

    // The same through the chosen list of a dialog: MoveDown with items 0
    // and 1 selected, then with the last two.
    std::vector<std::string> afterFirst, afterLast;
    ScriptedSelect dialog(nullptr, host.get(), [&](ScriptedSelect& d) {
        CSelectItemsFileList& chosen = *d.GetChosenList();
        chosen.AddEntries(Folder()); // a, b, c
        CDirRefTable more;
        more.Add(Entry("pics/c.jpg"));
        more.Add(Entry("pics/a.jpg"));
        chosen.AddEntries(more); // a, b, c, c, a
        chosen.GetList()->SelectItem(0, true);
        chosen.GetList()->SelectItem(1, true);
        d.Press(CSelectItemsDialog::kDownButton);
        afterFirst = Names(chosen);
        chosen.GetList()->DeselectAll();
        chosen.GetList()->SelectItem(3, true);
        chosen.GetList()->SelectItem(4, true);
        d.Press(CSelectItemsDialog::kDownButton);
        afterLast = Names(chosen);
        d.Press(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(afterFirst, (std::vector<std::string>{"c.jpg", "a.jpg", "b.png", "c.jpg", "a.jpg"}));
    EXPECT_EQ(afterLast, afterFirst);
}

TEST_F(ItemSelection, theResultBlockHoldsEachPathAndANulThenOneMoreNul)
{
    std::size_t size = 0;
    void* block = MakeSelectResult({u"/pics/a.jpg", u"/pics/b c.png"}, &size);
    ASSERT_NE(block, nullptr);
    const std::string expected("/pics/a.jpg\0/pics/b c.png\0\0", 27);
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(std::string(static_cast<const char*>(block), size), expected);
    std::free(block);
    const std::u16string lone = std::u16string(u"/pics/") + char16_t(0xD800) + u".jpg";
    EXPECT_EQ(MakeSelectResult({u"/pics/a.jpg", lone}), nullptr) << "a path that is no text";
    void* none = MakeSelectResult({}, &size);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(static_cast<const char*>(none)[0], '\0');
    std::free(none);
}

// A folder listed on the worker fills the source list; Select All and Add
// choose its pictures; OK gives their paths in list order.
TEST_F(ItemSelection, okGivesTheChosenPicturesPathsInListOrder)
{
    CXP_SelectFilter filter{12, 0x14, 0};
    CXP_SelectRequest request{};
    request.size = CXP_SELECT_REQUEST_SIZE;
    request.filter = &filter;
    bool listed = false, treeShown = false;
    std::vector<std::string> sourceNames, chosenNames;
    ScriptedSelect dialog(&request, host.get(), [&](ScriptedSelect& d) {
        // The folder tree has its top entries to pick from.
        const HWND tree = ::GetDlgItem(d.GetSafeHwnd(), CSelectItemsDialog::kFolderTree);
        treeShown = win::test::PumpUntil(
            [&] { return tree && ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0) != 0; });
        d.BrowseFolder(Entry("pics"));
        listed = win::test::PumpUntil([&] { return d.GetSourceList()->GetItemCount(1) == 3; });
        sourceNames = Names(*d.GetSourceList()); // in the order the folder was listed
        d.Press(CSelectItemsDialog::kSelectAllSource);
        d.Press(CSelectItemsDialog::kAddButton);
        chosenNames = Names(*d.GetChosenList());
        win::test::PumpUntilIdle();
        if (const char* looks = std::getenv("LUMIO_DIALOG_PNG_DIR"))
            win::test::SavePng(win::test::RenderWindow(d.GetSafeHwnd()), std::string(looks) + "/select-items.png");
        d.Press(IDOK);
    });
    std::vector<std::u16string> paths;
    EXPECT_EQ(dialog.Run(/*unicodeCheck=*/true, paths), IDOK);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(treeShown);
    std::vector<std::string> sorted = sourceNames;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"a.jpg", "b.png", "c.jpg"})) << "the folder's pictures, not its sub-folder";
    EXPECT_EQ(chosenNames, sourceNames);
    std::vector<std::u16string> expected;
    for (const std::string& name : sourceNames)
        expected.push_back(W(files.Path("pics/" + name)));
    EXPECT_EQ(paths, expected);
}

// The command host's service runs the dialog: Cancel answers -6 and leaves
// the result alone.
TEST_F(ItemSelection, theSelectItemsServiceAnswersMinusSixOnCancel)
{
    InstallSelectItemsDialog();
    CXP_InvokeInfo block{};
    pluginhost::FillCommandServices(block);
    CXP_SelectRequest request{};
    request.size = CXP_SELECT_REQUEST_SIZE;
    request.result = reinterpret_cast<void*>(static_cast<uintptr_t>(0x5EED));
    static bool cancelled = false;
    cancelled = false;
    SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND shown = FindWindowW(u"#32770", u"Select Pictures");
        if (!shown || !IsWindowVisible(shown))
            return;
        KillTimer(nullptr, id);
        cancelled = true;
        PostMessageW(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    pluginhost::InvocationScope scope(host.get());
    EXPECT_EQ(block.SelectItems(&request), -6);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(request.result, reinterpret_cast<void*>(static_cast<uintptr_t>(0x5EED)));
    EXPECT_EQ(block.SelectItems(nullptr), -3);
}
// The stored default folder is where the dialog starts; one that is gone
// sends it to the pictures folder, which becomes the stored one.
TEST_F(ItemSelection, startsInTheStoredDefaultFolderElseInThePicturesFolder)
{
    StoreDefaultFolder(files.Path("pics"));
    std::vector<std::string> listed;
    std::u16string start;
    ScriptedSelect dialog(nullptr, host.get(), [&](ScriptedSelect& d) {
        win::test::PumpUntil([&] { return d.GetSourceList()->GetItemCount(1) == 5; });
        listed = Names(*d.GetSourceList());
        d.Press(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"a.jpg", "b.png", "c.jpg", "notes.txt", "sub"}));
    EXPECT_EQ(StoredDefaultFolder(), W(files.Path("pics")));

    CWideString name, pictures;
    GetPicturesFolderInfo(name, pictures);
    fs::create_directories(N(pictures));
    fs::remove_all(files.Path("pics/sub"));
    StoreDefaultFolder(files.Path("pics/sub"));
    ScriptedSelect fallback(nullptr, host.get(), [&](ScriptedSelect& d) {
        const DirEntryRefCountPtr folder = d.FindStartFolder();
        start = folder.IsNull() ? u"" : std::u16string(folder->GetPath(FALSE).GetText());
        d.Press(IDCANCEL);
    });
    EXPECT_EQ(fallback.DoModal(), IDCANCEL);
    EXPECT_EQ(start, std::u16string(pictures.GetText()));
    EXPECT_EQ(StoredDefaultFolder(), std::u16string(pictures.GetText()));
}

// A double click (here: Enter's open) on the one selected folder lists it.
TEST_F(ItemSelection, opensAFolderOfTheSourceListThatIsOpenedAlone)
{
    fs::create_directories(files.Path("pics/sub"));
    ASSERT_TRUE(MakePicture("-size 20x20 xc:white", files.Path("pics/sub/d.jpg")));
    std::vector<std::string> inside;
    ScriptedSelect dialog(nullptr, host.get(), [&](ScriptedSelect& d) {
        // The start folder, chosen in the tree, listed.
        const HWND tree = ::GetDlgItem(d.GetSafeHwnd(), CSelectItemsDialog::kFolderTree);
        win::test::PumpUntil([&] {
            return ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) != 0 &&
                   d.GetSourceList()->GetItemCount(1) == 5;
        });
        CSelectItemsFileList& source = *d.GetSourceList();
        int sub = -1;
        for (int i = 0; i < source.GetItemCount(1); ++i)
            if (N(source.GetEntry(i)->GetFileName()) == "sub")
                sub = i;
        source.GetList()->SelectItem(sub, true);
        source.GetList()->SetFocusItem(sub, true);
        source.OpenFocusedItem();
        win::test::PumpUntil([&] { return d.GetSourceList()->GetItemCount(1) == 1; });
        inside = Names(*d.GetSourceList());
        d.Press(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(inside, (std::vector<std::string>{"d.jpg"}));
}

// Preview (3113) covers the dialog with the chosen picture; a key pressed
// and let go brings the controls back.
TEST_F(ItemSelection, previewsTheFocusedChosenPictureOverTheWholeDialogUntilAKeyIsLetGo)
{
    static constexpr UINT kLookAtPreview = WM_APP + 73;
    bool covered = false, controlsHidden = false, red = false, back = false, areaGone = false;
    bool previewEnabled = false;
    struct Looker : ScriptedSelect
    {
        using ScriptedSelect::ScriptedSelect;
        std::function<void()> look;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == kLookAtPreview)
            {
                look();
                return 0;
            }
            return ScriptedSelect::WindowProc(message, wParam, lParam);
        }
    };
    Looker dialog(nullptr, host.get(), [&](ScriptedSelect& d) {
        CSelectItemsFileList& chosen = *d.GetChosenList();
        CDirRefTable picked;
        picked.Add(Entry("pics/a.jpg")); // red, 64 x 48
        picked.Add(Entry("pics/b.png"));
        chosen.AddEntries(picked);
        chosen.GetList()->SelectItem(0, true);
        chosen.GetList()->SetFocusItem(0, true);
        d.SendMessage(WM_KEYUP); // the buttons follow the lists
        previewEnabled = ::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), CSelectItemsDialog::kPreviewChosen));
        d.PostMessage(kLookAtPreview);
        d.Press(CSelectItemsDialog::kPreviewChosen); // returns when the preview ends
        back = ::IsWindowVisible(chosen.GetList()->GetSafeHwnd()) &&
               ::IsWindowVisible(::GetDlgItem(d.GetSafeHwnd(), IDOK));
        areaGone = ::GetDlgItem(d.GetSafeHwnd(), CSelectItemsDialog::kPreviewArea) == nullptr;
        d.Press(IDCANCEL);
    });
    dialog.look = [&] {
        const HWND d = dialog.GetSafeHwnd();
        const HWND area = ::GetDlgItem(d, CSelectItemsDialog::kPreviewArea);
        RECT a{}, c{};
        ::GetClientRect(d, &c);
        if (area)
            ::GetClientRect(area, &a);
        covered = dialog.IsPreviewing() && area && ::IsWindowVisible(area) && a.right == c.right && a.bottom == c.bottom;
        controlsHidden = !::IsWindowVisible(dialog.GetChosenList()->GetList()->GetSafeHwnd()) &&
                         !::IsWindowVisible(::GetDlgItem(d, IDOK));
        // The picture, fitted to the dialog, fills its middle with red.
        red = win::test::PumpUntil([&] {
            const win::test::Image shot = win::test::RenderWindow(d);
            const COLORREF middle = shot.At(shot.width / 2, shot.height / 2);
            return GetRValue(middle) > 200 && GetGValue(middle) < 60 && GetBValue(middle) < 60;
        });
        if (const char* looks = std::getenv("LUMIO_DIALOG_PNG_DIR"))
            win::test::SavePng(win::test::RenderWindow(d), std::string(looks) + "/select-items-preview.png");
        ::PostMessageW(d, WM_KEYDOWN, VK_SPACE, 0);
        ::PostMessageW(d, WM_KEYUP, VK_SPACE, 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(previewEnabled);
    EXPECT_TRUE(covered);
    EXPECT_TRUE(controlsHidden);
    EXPECT_TRUE(red);
    EXPECT_TRUE(back);
    EXPECT_TRUE(areaGone);
}
// What the host adapter hands components from here: a thumbnail list and a
// plug-in view over the parent, and the pictures chosen in the dialog (only pictures listed)
// as interface entries in list order; Cancel gives no table.
TEST_F(ItemSelection, givesComponentsTheThumbnailListAndThePicturesChosen)
{
    InstallComponentWindows();
    ComponentManagerHostAdapter adapter(/*moduleState=*/nullptr);
    adapter.SetDataManager(&dm);
    WNDCLASSW cls{};
    cls.lpfnWndProc = DefWindowProcW;
    cls.lpszClassName = u"SelectItemsComponentFrame";
    RegisterClassW(&cls);
    HWND frame = ::CreateWindowExW(0, u"SelectItemsComponentFrame", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                   300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);

    IThumbnailView* thumbnails = adapter.CreateThumbnailView(0, frame);
    ASSERT_NE(thumbnails, nullptr);
    RECT list{}, client{};
    ::GetWindowRect(thumbnails->GetWindow(), &list);
    ::MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&list), 2);
    ::GetClientRect(frame, &client);
    EXPECT_EQ(::GetParent(thumbnails->GetWindow()), frame);
    EXPECT_EQ(::GetDlgCtrlID(thumbnails->GetWindow()), int(ComponentManagerHostAdapter::kThumbnailViewId));
    EXPECT_EQ(list.right - list.left, client.right);
    EXPECT_EQ(list.bottom - list.top, client.bottom);
    const HWND thumbnailWindow = thumbnails->GetWindow();
    adapter.ReleaseView(thumbnails);
    EXPECT_FALSE(::IsWindow(thumbnailWindow));

    // The plug-in view: bordered, id 101, over the whole client area.
    adapter.SetOptions(store.get());
    IPlugInView* plugInView = adapter.CreatePlugInView(0, frame);
    ASSERT_NE(plugInView, nullptr);
    const HWND viewWindow = plugInView->GetWindow();
    RECT view{};
    ::GetWindowRect(viewWindow, &view);
    EXPECT_EQ(::GetParent(viewWindow), frame);
    EXPECT_EQ(::GetDlgCtrlID(viewWindow), int(ComponentManagerHostAdapter::kViewId));
    EXPECT_TRUE(::IsWindowVisible(viewWindow));
    EXPECT_TRUE(::GetWindowLongW(viewWindow, GWL_STYLE) & WS_BORDER);
    EXPECT_EQ(view.right - view.left, client.right);
    EXPECT_EQ(view.bottom - view.top, client.bottom);
    adapter.ReleaseView(plugInView);
    EXPECT_FALSE(::IsWindow(viewWindow));

    // The dialog, over the consumer's window, lists the folder the user
    // opens; all it lists is chosen.
    static std::vector<std::string> listed;
    static bool cancel = false, opened = false;
    static std::string folder;
    static CDataManager* dataManager = nullptr;
    folder = files.Path("pics");
    dataManager = &dm;
    listed.clear();
    auto chooseAll = [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND shown = FindWindowW(u"#32770", u"Select Pictures");
        auto* d = shown ? dynamic_cast<CSelectItemsDialog*>(CWnd::FromHandlePermanent(shown)) : nullptr;
        if (!d || !IsWindowVisible(shown))
            return;
        if (d->GetSourceList()->GetItemCount(1) == 0 && !opened)
        {
            opened = true;
            d->BrowseFolder(dataManager->GetDirEntry(W(folder).c_str()));
        }
        if (d->GetSourceList()->GetItemCount(1) < 3)
            return;
        KillTimer(nullptr, id);
        listed = Names(*d->GetSourceList());
        auto press = [shown](int button) {
            SendMessageW(shown, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(shown, button)));
        };
        press(CSelectItemsDialog::kSelectAllSource);
        press(CSelectItemsDialog::kAddButton);
        press(cancel ? IDCANCEL : IDOK);
    };
    cancel = false;
    opened = false;
    SetTimer(nullptr, 0, 1, chooseAll);
    std::unique_ptr<CIDirRefTable> chosen(adapter.SelectEntries(host.get()));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(listed.size(), 3u) << "only the pictures: no folder, no text file";
    ASSERT_EQ(chosen->GetCount(), int(listed.size()));
    for (int i = 0; i < chosen->GetCount(); ++i)
        EXPECT_EQ(N(chosen->GetAt(i).Get()->GetPath(FALSE)), files.Path("pics/" + listed[size_t(i)])) << i;

    cancel = true;
    opened = false;
    SetTimer(nullptr, 0, 1, chooseAll);
    EXPECT_EQ(adapter.SelectEntries(host.get()), nullptr);
    EXPECT_EQ(adapter.SelectEntries(nullptr), nullptr) << "no consumer, no dialog";
    ::DestroyWindow(frame);
}

// The category tab over a real catalog: the folder's three pictures, two
// of them in "Lake". Choosing Lake lists those two, choosing the
// uncategorized item the third; the tab shows one tree at a time.
TEST_F(ItemSelection, theCategoryTabListsThePicturesTheCatalogFindsForTheChosenItem)
{
    std::string error;
    TestCatalogPtr catalog = MakeTestCatalog(files.Path("pics"), {"a", "c", "d"}, error);
    ASSERT_NE(catalog, nullptr) << error;
    ASSERT_TRUE(MakePicture("-size 30x30 xc:white", files.Path("pics/d.jpg")));
    CDataManager* data = GetTestCatalogManager(*catalog);
    CCatalogAccess* access = dynamic_cast<CCatalogDataManager*>(data)->GetCatalogAccess();
    const INT64 lake = MakeTestCategory(*catalog, u"Lake");
    ASSERT_NE(lake, 0);
    std::vector<INT64> assets;
    const CDirRefTable listed = ListPictures(*data, files.Path("pics"));
    for (int i = 0; i < listed.GetCount(); ++i)
        if (const std::string name = N(listed.GetAt(i)->GetFileName()); name == "a.jpg" || name == "d.jpg")
            assets.push_back(listed.GetAt(i)->GetAsset() ? listed.GetAt(i)->GetAsset()->GetAssetID(/*lookUp=*/1) : 0);
    ASSERT_EQ(assets.size(), 2u);
    ASSERT_GT(assets[0], 0);
    ASSERT_GT(assets[1], 0);
    ASSERT_TRUE(access->AddAssetsToCategory(lake, assets.data(), int(assets.size()), /*skipMarking=*/TRUE));
    host->dataManager = data;

    std::vector<std::string> inLake, uncategorized;
    bool foldersFirst = false, categoriesThen = false, searched = false;
    ScriptedSelect dialog(nullptr, host.get(), [&](ScriptedSelect& d) {
        const HWND folders = ::GetDlgItem(d.GetSafeHwnd(), CSelectItemsDialog::kFolderTree);
        const HWND categories = ::GetDlgItem(d.GetSafeHwnd(), CSelectItemsDialog::kCategoryTree);
        const HWND tabs = ::GetDlgItem(d.GetSafeHwnd(), CSelectItemsDialog::kTabs);
        foldersFirst = ::IsWindowVisible(folders) && categories && !::IsWindowVisible(categories) &&
                       ::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0) == 2;
        d.ShowTab(1);
        categoriesThen = !::IsWindowVisible(folders) && ::IsWindowVisible(categories);
        CBaseCategoryTreeCtrl& tree = *d.GetCategoryTreeCtrl();
        HTREEITEM lakeItem = nullptr, none = nullptr;
        {
            std::lock_guard<std::mutex> held(tree.GetCategoryTree()->GetLock());
            lakeItem = tree.GetCategoryItem(tree.GetCategoryTree()->FindByName(
                tree.GetCategoryTree()->GetRootNode(), CString(u"Lake"), /*recurse=*/TRUE));
        }
        for (const auto& [special, item] : tree.GetSpecialItems())
            if (special->GetKind() == kItemUncategorized)
                none = item;
        ASSERT_NE(lakeItem, nullptr);
        ASSERT_NE(none, nullptr);
        // What the start folder listed goes as the first category is chosen.
        win::test::PumpUntil([&] { return d.GetSourceList()->GetItemCount(1) > 0; });
        tree.ClickItem(lakeItem, /*toggle=*/FALSE);
        inLake = Names(*d.GetSourceList());
        tree.ClickItem(none, /*toggle=*/FALSE);
        uncategorized = Names(*d.GetSourceList());
        searched = d.SearchCategoryItem(none);
        if (const char* looks = std::getenv("LUMIO_DIALOG_PNG_DIR"))
            win::test::SavePng(win::test::RenderWindow(d.GetSafeHwnd()), std::string(looks) + "/select-items-categories.png");
        d.Press(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(foldersFirst);
    EXPECT_TRUE(categoriesThen);
    std::sort(inLake.begin(), inLake.end());
    EXPECT_EQ(inLake, (std::vector<std::string>{"a.jpg", "d.jpg"}));
    EXPECT_EQ(uncategorized, (std::vector<std::string>{"c.jpg"}));
    EXPECT_TRUE(searched);
    host->dataManager = &dm;
}

// The category tab shows the metadata section as the category pane does:
// with the metadata feature on, its heading stands between the ratings and
// the special items and holds the field groups; with it off, it is left out.
TEST_F(ItemSelection, theCategoryTabShowsTheMetadataSectionWhileItsFeatureIsOn)
{
    std::string error;
    TestCatalogPtr catalog = MakeTestCatalog(files.Path("pics"), {"a", "c"}, error);
    ASSERT_NE(catalog, nullptr) << error;
    host->dataManager = GetTestCatalogManager(*catalog);
    constexpr int kMetadataFeature = 21;
    const BYTE was = IsFeatureAvailable(kMetadataFeature);
    for (const bool on : {true, false})
    {
        SetFeatureAvailable(kMetadataFeature, on ? 1 : 0);
        std::vector<std::string> headings, groups;
        ScriptedSelect dialog(nullptr, host.get(), [&](ScriptedSelect& d) {
            d.ShowTab(1);
            CBaseCategoryTreeCtrl* tree = d.GetCategoryTreeCtrl();
            ASSERT_NE(tree, nullptr);
            for (HTREEITEM i = tree->GetRootItem(); i; i = tree->GetNextSiblingItem(i))
            {
                headings.push_back(N(CWideString(tree->GetItemLabel(i).GetString())));
                if (headings.back() == "Metadata")
                    for (HTREEITEM g = tree->GetChildItem(i); g; g = tree->GetNextSiblingItem(g))
                        groups.push_back(N(CWideString(tree->GetItemLabel(g).GetString())));
            }
            if (const char* looks = std::getenv("LUMIO_DIALOG_PNG_DIR"); looks && on)
                win::test::SavePng(win::test::RenderWindow(d.GetSafeHwnd()),
                                   std::string(looks) + "/select-items-metadata.png");
            d.Press(IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        const auto metadata = std::find(headings.begin(), headings.end(), "Metadata");
        if (on)
        {
            ASSERT_NE(metadata, headings.end()) << ::testing::PrintToString(headings);
            ASSERT_GE(headings.size(), 4u);
            EXPECT_EQ(headings[2], "Metadata") << "after the categories and ratings";
            EXPECT_EQ(groups.size(), 2u) << "the commonly used fields and all of them";
        }
        else
            EXPECT_EQ(metadata, headings.end()) << ::testing::PrintToString(headings);
    }
    SetFeatureAvailable(kMetadataFeature, was);
    host->dataManager = &dm;
}

// Each row: the chosen item and the tree's options; what the catalog is asked.
TEST_F(ItemSelection, eachCategoryTreeItemAsksTheCatalogItsOwnQuestion)
{
    struct Case
    {
        const char* what;
        int kind; // -1: a category
        bool includeSub, matchAll;
        SelectItemsSearch::Kind asks;
        WORD flags;
        std::vector<std::string> phrases; // "column operator values"
    };
    const Case cases[] = {
        {"a category", -1, false, false, SelectItemsSearch::kQuery, 0x400, {}},
        {"a category with its sub-categories, in all", -1, true, true, SelectItemsSearch::kQuery, 0x406, {}},
        {"rating 4", kItemRating, false, false, SelectItemsSearch::kQuery, 0, {"77 8 4"}},
        {"the image well", kItemImageWell, false, false, SelectItemsSearch::kQuery, 0x200, {"AssetTypeID 1 12"}},
        {"the waiting files", kItemEmbedPending, false, false, SelectItemsSearch::kEmbedPending, 0, {}},
        {"the uncategorized", kItemUncategorized, false, false, SelectItemsSearch::kQuery, 0x8, {}},
        {"the tagged", kItemTagged, false, false, SelectItemsSearch::kQuery, 0x1000, {}},
        {"a heading", kItemHeading, false, false, SelectItemsSearch::kNothing, 0, {}},
    };
    CCategory lake(u"Lake", /*parentID=*/3, /*categoryID=*/41, /*attributes=*/0);
    for (const Case& c : cases)
    {
        std::unique_ptr<CCategoryTreeBaseItem> item;
        switch (c.kind)
        {
        case kItemRating: item = std::make_unique<CCategoryTreeRatingItem>(4); break;
        case kItemImageWell: item = std::make_unique<CCategoryTreeImageWellItem>(); break;
        case kItemEmbedPending: item = std::make_unique<CCategoryTreeEmbedPendingItem>(); break;
        case kItemUncategorized: item = std::make_unique<CCategoryTreeUncategorizedItem>(); break;
        case kItemTagged: item = std::make_unique<CCategoryTreeTaggedItem>(); break;
        case kItemHeading: item = std::make_unique<CCategoryTreeHeadItem>(CString(u"Ratings")); break;
        default: break;
        }
        const SelectItemsSearch search = MakeSelectItemsSearch(c.kind < 0 ? &lake : nullptr, item.get(), c.includeSub,
                                                               c.matchAll, /*ratingField=*/77, /*imageAssetType=*/12);
        EXPECT_EQ(search.kind, c.asks) << c.what;
        EXPECT_EQ(search.query.searchFlags, c.flags) << c.what;
        std::vector<std::string> phrases;
        for (const CDBQueryPhraseRec& phrase : search.query.phrases)
            phrases.push_back(phrase.column + " " + std::to_string(phrase.oper) + " " + N(CWideString(phrase.values.GetString())));
        EXPECT_EQ(phrases, c.phrases) << c.what;
        if (c.kind < 0)
        {
            ASSERT_EQ(search.query.categories.size(), 1u) << c.what;
            EXPECT_EQ(search.query.categories[0].GetID(), 41) << c.what;
        }
        else
            EXPECT_TRUE(search.query.categories.empty()) << c.what;
    }
}

// Drops onto the chosen list: a folder with a picture is refused; a
// picture from another program goes where the pointer is; the source list
// takes none. The source list's selection dragged into the chosen list
// joins it at the end; the chosen list's own selection dragged onto its
// fourth item moves there.
TEST_F(ItemSelection, picturesDraggedIntoTheChosenListGoWhereThePointerIs)
{
    std::vector<std::string> refused, dropped, fromSource, moved;
    DWORD folderEffect = 1, pictureEffect = 0, onSource = 1, sourceDrag = 0, ownDrag = 0;
    int sourceCount = -1;
    ScriptedSelect dialog(nullptr, host.get(), [&](ScriptedSelect& d) {
        CSelectItemsFileList& chosen = *d.GetChosenList();
        CSelectItemsFileList& source = *d.GetSourceList();
        win::test::PumpUntil([&] { return source.GetItemCount(1) == 5; });
        CDirRefTable two;
        two.Add(Entry("pics/a.jpg"));
        two.Add(Entry("pics/b.png"));
        chosen.AddEntries(two);
        win::test::PumpUntilIdle();
        const HWND list = chosen.GetList()->GetSafeHwnd();
        auto centre = [](CFileListCtrl& l, int i) {
            const RECT r = l.GetItemRect(i);
            return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        };
        constexpr DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        folderEffect = win::test::DropFromDesktop(list, centre(*chosen.GetList(), 1),
                                                  {W(files.Path("pics/sub")), W(files.Path("pics/c.jpg"))},
                                                  DROPEFFECT_NONE, kAll);
        refused = Names(chosen);
        pictureEffect = win::test::DropFromDesktop(list, centre(*chosen.GetList(), 1), {W(files.Path("pics/c.jpg"))},
                                                   DROPEFFECT_NONE, kAll);
        dropped = Names(chosen);
        sourceCount = source.GetItemCount(1);
        onSource = win::test::DropFromDesktop(source.GetList()->GetSafeHwnd(), centre(*source.GetList(), 0),
                                              {W(files.Path("pics/c.jpg"))}, DROPEFFECT_NONE, kAll);
        sourceCount = source.GetItemCount(1) - sourceCount;

        // A drag from a list's item to a point of the chosen list.
        auto dragTo = [&](CFileListCtrl& from, int item, POINT to) {
            DWORD effect = DROPEFFECT_NONE;
            win::DragAnswerer previous = win::SetDragAnswerer([&](const win::DragOffer& offer) {
                effect = win::test::DropDataFromDesktop(list, to, offer.data, MK_LBUTTON, offer.allowedEffects);
                return effect;
            });
            const POINT press = centre(from, item);
            ::SendMessageW(from.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
            ::SendMessageW(from.GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 12, press.y));
            ::SendMessageW(from.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(press.x + 12, press.y));
            win::SetDragAnswerer(previous);
            win::test::PumpUntilIdle();
            return effect;
        };
        int aInSource = -1;
        for (int i = 0; i < source.GetItemCount(1); ++i)
            if (N(source.GetEntry(i)->GetFileName()) == "a.jpg")
                aInSource = i;
        RECT client{};
        ::GetClientRect(list, &client);
        sourceDrag = dragTo(*source.GetList(), aInSource, POINT{client.right - 4, client.bottom - 4});
        fromSource = Names(chosen);
        chosen.GetList()->DeselectAll();
        ownDrag = dragTo(*chosen.GetList(), 0, centre(*chosen.GetList(), 3));
        moved = Names(chosen);
        d.Press(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(folderEffect, DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(refused, (std::vector<std::string>{"a.jpg", "b.png"})) << "refused as a whole";
    EXPECT_EQ(pictureEffect, DWORD(DROPEFFECT_LINK));
    EXPECT_EQ(dropped, (std::vector<std::string>{"a.jpg", "c.jpg", "b.png"}));
    EXPECT_EQ(onSource, DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(sourceCount, 0);
    EXPECT_EQ(sourceDrag, DWORD(DROPEFFECT_LINK));
    EXPECT_EQ(fromSource, (std::vector<std::string>{"a.jpg", "c.jpg", "b.png", "a.jpg"}));
    EXPECT_EQ(ownDrag, DWORD(DROPEFFECT_LINK));
    EXPECT_EQ(moved, (std::vector<std::string>{"c.jpg", "b.png", "a.jpg", "a.jpg"}));
}

// A monitor whose work area ends above the dialog's bottom: the dialog is
// shorter by the overflow, the tab and the source list with it, and the
// controls below them move up by as much.
TEST_F(ItemSelection, aDialogTallerThanTheWorkAreaIsMadeShorterToFit)
{
    struct Seen
    {
        RECT dialog{}, tabs{}, ok{}, chosen{}, source{};
    };
    auto look = [&](Seen& seen) {
        return [&seen](ScriptedSelect& d) {
            auto rect = [&](HWND w) {
                RECT r{};
                ::GetWindowRect(w, &r);
                return r;
            };
            seen.dialog = rect(d.GetSafeHwnd());
            seen.tabs = rect(::GetDlgItem(d.GetSafeHwnd(), CSelectItemsDialog::kTabs));
            seen.ok = rect(::GetDlgItem(d.GetSafeHwnd(), IDOK));
            seen.chosen = rect(d.GetChosenList()->GetList()->GetSafeHwnd());
            seen.source = rect(d.GetSourceList()->GetList()->GetSafeHwnd());
            d.Press(IDCANCEL);
        };
    };
    Seen full, fitted;
    ScriptedSelect first(nullptr, host.get(), look(full));
    EXPECT_EQ(first.DoModal(), IDCANCEL);
    const int height = full.dialog.bottom - full.dialog.top;
    ASSERT_GT(height, 200);
    // Shorter than the dialog: moving it cannot make it fit.
    const RECT work{0, 0, 1024, height - 120};
    win::test::SetMonitorWorkArea(0, &work);
    ScriptedSelect second(nullptr, host.get(), look(fitted));
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    win::test::SetMonitorWorkArea(0, nullptr);
    const int shorter = height - (fitted.dialog.bottom - fitted.dialog.top);
    EXPECT_GE(shorter, 120);
    EXPECT_LE(fitted.dialog.bottom, work.bottom) << "wholly on the work area";
    auto h = [](const RECT& r) { return r.bottom - r.top; };
    auto topIn = [](const RECT& r, const RECT& dialog) { return r.top - dialog.top; };
    EXPECT_EQ(h(full.tabs) - h(fitted.tabs), shorter);
    EXPECT_EQ(h(full.source) - h(fitted.source), shorter);
    EXPECT_EQ(h(full.chosen), h(fitted.chosen)) << "the chosen list keeps its height";
    EXPECT_EQ(topIn(full.ok, full.dialog) - topIn(fitted.ok, fitted.dialog), shorter);
    EXPECT_EQ(topIn(full.chosen, full.dialog) - topIn(fitted.chosen, fitted.dialog), shorter);
}

// A plug-in's request with a title and initial paths: the title is the
// window's, the pictures among the paths are chosen at the start.
TEST_F(ItemSelection, aPlugInsRequestGivesTheTitleAndThePicturesChosenAtTheStart)
{
    std::string initial;
    for (const char* name : {"pics/a.jpg", "pics/notes.txt", "pics/c.jpg"})
        initial += files.Path(name) + '\0';
    initial += '\0';
    CXP_SelectRequest request{};
    request.size = CXP_SELECT_REQUEST_SIZE;
    request.title = const_cast<char*>("Pictures for the Probe");
    request.initialSelection = initial.data();
    std::u16string title;
    std::vector<std::string> chosen;
    bool addEnabled = true, downEnabled = false;
    ScriptedSelect dialog(&request, host.get(), [&](ScriptedSelect& d) {
        WCHAR text[128] = {};
        ::GetWindowTextW(d.GetSafeHwnd(), text, 128);
        title = text;
        chosen = Names(*d.GetChosenList());
        addEnabled = ::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), CSelectItemsDialog::kAddButton));
        d.GetChosenList()->GetList()->SelectItem(0, true);
        d.SendMessage(WM_KEYUP);
        downEnabled = ::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), CSelectItemsDialog::kDownButton));
        d.Press(IDOK);
    });
    std::vector<std::u16string> paths;
    EXPECT_EQ(dialog.Run(/*unicodeCheck=*/true, paths), IDOK);
    EXPECT_EQ(title, u"Pictures for the Probe");
    EXPECT_EQ(chosen, (std::vector<std::string>{"a.jpg", "c.jpg"}));
    EXPECT_FALSE(addEnabled) << "nothing selected in the source list";
    EXPECT_TRUE(downEnabled);
    EXPECT_EQ(paths, (std::vector<std::u16string>{W(files.Path("pics/a.jpg")), W(files.Path("pics/c.jpg"))}));
}
} // namespace select_items_dialog_test
