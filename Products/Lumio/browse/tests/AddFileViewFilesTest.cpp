// The comparison window's list of pictures and the files behind it: saving
// an edited working copy over its file as a picture of that file's format
// (checked by ImageMagick and exiftool), the messages of a copy that cannot
// be saved, deleting the selected file to the desktop's trash or for good,
// adding through the open dialog from the last folder, the directory
// entries it keeps, the information tips and the captions.
#include "BrowseTestSupport.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/browse/AddFileView.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/TextConvert.h"
#include "Common/items/MetadataUtility.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/windows/Resource.h"
#include "Common/items/SpecialFolders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace add_file_view_files_test {

using namespace browsetest;

namespace
{
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RemovalsParent : public CWnd
{
public:
    std::vector<std::u16string> removed;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CAddFileView::kRemovedMessage)
        {
            removed.emplace_back(reinterpret_cast<const WCHAR*>(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TheAddFileViewsFiles : public ::testing::Test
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
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 420, 500, nullptr, nullptr));
        view = std::make_unique<CAddFileView>();
        ASSERT_TRUE(view->Create(RECT{0, 0, 420, 500}, &parent, 104));
        view->SetOptions(store.get());
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& request) {
            messages.push_back(request.text);
            return answer;
        });
    }
    void TearDown() override
    {
        view.reset();
        parent.DestroyWindow();
        win::SetMessageBoxAnswerer(previousAnswerer);
        win::SetCommonDialogAnswerer(nullptr);
    }
    std::u16string Make(const std::string& name, const std::string& arguments = "-size 64x48 xc:'rgb(200,40,30)'")
    {
        EXPECT_TRUE(MakePicture(arguments, folder.Path(name))) << name;
        return W(folder.Path(name));
    }
    std::string Trash(const std::string& name)
    {
        return std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/" + name;
    }

    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    CDataManager dm{u"", 0};
    std::unique_ptr<COptions> store;
    RemovalsParent parent;
    std::unique_ptr<CAddFileView> view;
    win::MessageBoxAnswerer previousAnswerer;
    std::vector<std::u16string> messages;
    int answer = IDOK;
};
} // namespace

TEST_F(TheAddFileViewsFiles, savesTheWorkingCopyOverItsFileInThatFilesFormatWithTheCopysMetadata)
{
    struct Case
    {
        const char* original;
        const char* format; // as ImageMagick names it
    };
    for (const Case& c : {Case{"kept.jpg", "JPEG"}, Case{"kept.png", "PNG"}})
    {
        view->ClearItems();
        const std::u16string original = Make(c.original, "-size 64x48 xc:'rgb(200,40,30)'");
        const std::string copy = folder.Path("working.jpg");
        ASSERT_TRUE(MakePicture("-size 64x48 xc:'rgb(20,40,200)' -quality 95", copy));
        ASSERT_EQ(lumiotest::PeerSystem("/usr/bin/exiftool -q -overwrite_original -Artist='Ann Tester' '" + copy + "'", /*quiet=*/false),
                  0);
        view->AddFiles({original}, FALSE, -1);
        view->SetWorkingPath(0, W(copy));
        ASSERT_TRUE(view->SaveModifiedCopy(0)) << c.original;
        const std::string saved = folder.Path(c.original);
        EXPECT_EQ(CommandOutput("/usr/bin/identify -format '%m' '" + saved + "'"), c.format) << c.original;
        EXPECT_TRUE(NearColour(MeanColour(saved), {20, 40, 200})) << c.original;
        EXPECT_EQ(CommandOutput("/usr/bin/identify -format '%wx%h' '" + saved + "'"), "64x48") << c.original;
        if (std::string(c.format) == "JPEG")
        {
            EXPECT_EQ(CommandOutput("/usr/bin/exiftool -s3 -Artist '" + saved + "'"), "Ann Tester");
        }
        EXPECT_TRUE(messages.empty()) << c.original;
    }
}

namespace
{
// A file the test raw decoder reads ("LTRW", width, height): one flat
// picture of rgb(160, 80, 40); no encoder writes its format.
void WriteTestRaw(const std::string& path, uint32_t width, uint32_t height)
{
    std::ofstream f(path, std::ios::binary);
    f.write("LTRW", 4);
    for (uint32_t v : {width, height})
    {
        const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
        f.write(bytes, 4);
    }
}

// The develop settings the test raw decoder was last handed, read through
// the library the plug-in manager loaded.
std::string LastDevelopOfTestRaw()
{
    void* handle = ::dlopen(LUMIO_TEST_RAW_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return "<not loaded>";
    auto last = reinterpret_cast<const char* (*)()>(::dlsym(handle, "TestRawLastDevelop"));
    std::string text = last ? last() : "<no control>";
    ::dlclose(handle);
    return text;
}

void SetDevelopText(CDataManager& dm, const DirEntryRefCountPtr& entry, const char16_t* text)
{
    MetadataValue value;
    value.SetString(dm.GetMetadataHandler()->GetTagField(/*develop settings=*/25), text);
    entry->GetAsset()->SetRecordValue(25, value);
}
} // namespace

TEST_F(TheAddFileViewsFiles, developsTheWorkingCopyWithItsCatalogEntrysSettingsWhenSavingAndShowing)
{
    const std::string plugins = std::filesystem::path(LUMIO_TEST_RAW_PLUGIN).parent_path().string();
    GetPlugInManager().AddFolderAndScan(PLUGIN_ALL_KINDS, W(plugins).c_str());
    view->SetDataManager(&dm);
    const std::u16string original = Make("kept.jpg", "-size 64x48 xc:'rgb(200,40,30)'");
    const std::string copy = folder.Path("working.trw");
    WriteTestRaw(copy, 90, 60);
    const std::u16string text = u"<command><name>Develop</name><parameters>"
                                u"<int id=\"Exposure.Active\">1</int></parameters></command>";
    DirEntryRefCountPtr raw = dm.GetDirEntry(W(copy).c_str());
    ASSERT_FALSE(raw.IsNull());
    ASSERT_NE(raw->GetAsset(), nullptr);
    SetDevelopText(dm, raw, text.c_str());
    // A picture an encoder writes keeps its settings out of its thumbnail.
    DirEntryRefCountPtr jpeg = dm.GetDirEntry(original.c_str());
    ASSERT_FALSE(jpeg.IsNull());
    SetDevelopText(dm, jpeg, u"<command><name>Develop</name></command>");
    CDirRefTable table;
    table.Add(raw);
    table.Add(jpeg);
    view->SetEntries(table);
    EXPECT_EQ(N(view->DevelopSettingsOf(W(copy), /*onlyWithoutEncoder=*/true)), win32::Utf16ToUtf8(text));
    EXPECT_EQ(view->DevelopSettingsOf(original, /*onlyWithoutEncoder=*/true).GetLength(), 0);
    EXPECT_EQ(N(view->DevelopSettingsOf(original, /*onlyWithoutEncoder=*/false)),
              "<command><name>Develop</name></command>");

    // Saving: the copy decoded with its settings, written as the JPEG it was added as.
    view->AddFiles({original}, FALSE, -1);
    view->SetWorkingPath(0, W(copy));
    ASSERT_TRUE(view->SaveModifiedCopy(0));
    EXPECT_EQ(LastDevelopOfTestRaw(), win32::Utf16ToUtf8(text));
    const std::string saved = folder.Path("kept.jpg");
    EXPECT_EQ(CommandOutput("/usr/bin/identify -format '%m %wx%h' '" + saved + "'"), "JPEG 90x60");
    EXPECT_TRUE(NearColour(MeanColour(saved), {160, 80, 40}));
    EXPECT_TRUE(messages.empty());

    // Showing: the raw file's thumbnail is decoded with them too (the
    // working copy went with its item).
    view->ClearItems();
    EXPECT_FALSE(std::filesystem::exists(copy));
    WriteTestRaw(copy, 90, 60);
    view->AddFiles({W(copy)}, FALSE, -1);
    ASSERT_EQ(view->GetItemCount(), 1);
    SetDevelopText(dm, raw, u"<command><name>Shown</name></command>");
    ThumbItemInfo info{};
    info.item = 0;
    info.cellWidth = 100;
    info.cellHeight = 80;
    info.mask = kThumbInfoPicture;
    ASSERT_TRUE(view->GetItemInfo(&info));
    ASSERT_TRUE(info.mask & kThumbInfoPicture);
    EXPECT_EQ(info.width, 90);
    EXPECT_EQ(LastDevelopOfTestRaw(), "<command><name>Shown</name></command>");
}

TEST_F(TheAddFileViewsFiles, aWorkingCopyThatCannotBeReadIsReportedAndNothingIsWritten)
{
    const std::u16string original = Make("photo.jpg");
    const std::string before = Bytes(folder.Path("photo.jpg"));
    const std::string copy = folder.Path("broken.jpg");
    std::ofstream(copy, std::ios::binary) << "\xFF\xD8 this is no picture";
    view->AddFiles({original}, FALSE, -1);
    view->SetWorkingPath(0, W(copy));
    EXPECT_FALSE(view->SaveModifiedCopy(0));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::u16string(u"The changed picture cannot be read, so it was not saved."));
    EXPECT_EQ(Bytes(folder.Path("photo.jpg")), before);
    EXPECT_TRUE(view->IsModified(0));
}

TEST_F(TheAddFileViewsFiles, deletesTheSelectedFileToTheTrashOrForGood)
{
    {
        auto o = store->GetFileOperationOptions();
        o.Lock()->confirmDelete = 0;
    }
    struct Case
    {
        const char* what;
        bool shift;
        bool byKey;
        bool inTrash;
    };
    const Case cases[] = {
        {"the menu's command", false, false, true},
        {"the Delete key", false, true, true},
        {"Shift: for good", true, true, false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        view->ClearItems();
        parent.removed.clear();
        const std::string name = "doomed" + std::to_string(n++) + ".jpg";
        const std::u16string doomed = Make(name), kept = Make("kept.jpg");
        view->AddFiles({doomed, kept}, FALSE, -1);
        CDirRefTable table;
        for (const std::u16string& path : {doomed, kept})
            table.Add(dm.GetDirEntry(path.c_str()));
        view->SetEntries(table);
        view->Select(0);
        if (c.shift)
        {
            win::test::KeyDown(VK_SHIFT);
            win::test::PumpUntilIdle();
        }
        if (c.byKey)
            view->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
        else
            view->OnMenuCommand(CAddFileView::kDeleteSelectedFile);
        if (c.shift)
        {
            win::test::KeyUp(VK_SHIFT);
            win::test::PumpUntilIdle();
        }
        EXPECT_FALSE(std::filesystem::exists(folder.Path(name))) << c.what;
        EXPECT_EQ(std::filesystem::exists(Trash(name)), c.inTrash) << c.what;
        ASSERT_EQ(view->GetItemCount(), 1) << c.what;
        EXPECT_EQ(view->GetItemRecord(0)->addedPath, kept) << c.what;
        EXPECT_EQ(parent.removed, std::vector<std::u16string>{doomed}) << c.what;
        // The deleted file's entry left the table.
        ASSERT_EQ(view->GetEntries().GetCount(), 1) << c.what;
        EXPECT_EQ(N(view->GetEntries().GetAt(0)->GetPath(FALSE)), folder.Path("kept.jpg")) << c.what;
    }
}

TEST_F(TheAddFileViewsFiles, aFileThatStaysKeepsItsItem)
{
    // Asked first (the options' default), and the user says no.
    answer = IDNO;
    const std::u16string photo = Make("photo.jpg");
    view->AddFiles({photo}, FALSE, -1);
    view->Select(0);
    EXPECT_FALSE(view->DeleteSelectedFile());
    EXPECT_TRUE(std::filesystem::exists(folder.Path("photo.jpg")));
    EXPECT_EQ(view->GetItemCount(), 1);
    EXPECT_TRUE(parent.removed.empty());
    // Nothing selected: nothing to delete.
    view->SetItemState(0, 0, LVIS_SELECTED);
    EXPECT_FALSE(view->DeleteSelectedFile());
}

TEST_F(TheAddFileViewsFiles, addsThroughTheOpenDialogStartingInTheLastFolder)
{
    const std::u16string a = Make("a.jpg"), b = Make("b.jpg");
    std::filesystem::create_directory(folder.Path("more"));
    ASSERT_TRUE(MakePicture("-size 20x20 xc:white", folder.Path("more/c.jpg")));
    std::vector<win::CommonDialogRequest> requests;
    std::vector<std::vector<std::u16string>> answers = {{a, b}, {W(folder.Path("more/c.jpg"))}};
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& request, win::CommonDialogAnswer& answer) {
        requests.push_back(request);
        if (requests.size() > answers.size())
            return false;
        answer.paths = answers[requests.size() - 1];
        return true;
    });
    view->AddFiles({Make("first.jpg")}, FALSE, -1);
    EXPECT_EQ(view->AddThroughDialog(), 2);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, std::u16string(u"Add Pictures"));
    // Without "LastDirectory", the Pictures folder.
    EXPECT_EQ(requests[0].initialFolder, W(ReadXdgUserDir("PICTURES")));
    ASSERT_EQ(view->GetItemCount(), 3);
    EXPECT_EQ(view->GetItemRecord(1)->addedPath, a);
    EXPECT_EQ(view->GetItemRecord(2)->addedPath, b);
    // Selected as added; the list keeps one selected item, the last.
    EXPECT_EQ(view->GetItemState(1, LVIS_SELECTED), 0u);
    EXPECT_EQ(view->GetItemState(2, LVIS_SELECTED), UINT(LVIS_SELECTED));
    EXPECT_EQ(view->GetItemState(0, LVIS_SELECTED), 0u);
    // The first file's folder is kept for the next time.
    view->OnMenuCommand(CAddFileView::kAddThroughDialog);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].initialFolder, W(folder.path));
    EXPECT_EQ(view->GetItemCount(), 4);
    CSettingsKey key(HKEY_CURRENT_USER, kProductKeyPath);
    BYTE* stored = key.GetStringValue(CAddFileView::kLastDirectoryValue);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(stored)), W(folder.Path("more")));
    delete[] stored;
    // Cancelled: nothing added.
    EXPECT_EQ(view->AddThroughDialog(), 0);
    EXPECT_EQ(view->GetItemCount(), 4);
}

TEST_F(TheAddFileViewsFiles, tipsShowThePathThenTheDecodedPicturesFacts)
{
    view->SetViewType(CThumbListView::kViewThumbnails);
    const std::u16string photo = Make("photo.jpg", "-size 640x480 xc:'rgb(200,40,30)'");
    view->AddFiles({photo}, FALSE, -1);
    EXPECT_EQ(view->GetInfoTipText(0), photo);
    ThumbItemInfo info{};
    info.item = 0;
    info.mask = kThumbInfoPicture;
    info.cellWidth = 100;
    info.cellHeight = 80;
    ASSERT_TRUE(view->GetItemInfo(&info));
    ASSERT_TRUE(info.mask & kThumbInfoPicture);
    const auto kb = std::filesystem::file_size(folder.Path("photo.jpg")) / 1024;
    EXPECT_EQ(view->GetInfoTipText(0),
              photo + u"\n" + W(std::to_string(kb)) + u"KB\n640 x 480\nNot in the catalog");
    EXPECT_EQ(view->GetInfoTipText(5), std::u16string());
}

namespace
{
// The metadata fields' names for the placeholders, as the program's
// language libraries answer them, while the object lives.
class FieldNameTexts
{
public:
    FieldNameTexts()
    {
        const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
        names = win::LoadResourceModule(installed.substr(0, installed.find_last_of('/')) + "/1033/Metadata.lrs");
        SetStringResourceLoader(&Load);
    }
    ~FieldNameTexts() { SetStringResourceLoader(nullptr); }
    FieldNameTexts(const FieldNameTexts&) = delete;
    FieldNameTexts& operator=(const FieldNameTexts&) = delete;
    static int Load(HINSTANCE module, UINT id, LPWSTR buffer, int size)
    {
        if (module)
            return LoadStringW(module, id, buffer, size);
        return LoadStringW(names, id, buffer, size);
    }
    static inline HINSTANCE names = nullptr;
};
constexpr int kCaptionTag = 19;
} // namespace

TEST_F(TheAddFileViewsFiles, composesCaptionsFromTheTemplateAndTheCatalogsValues)
{
    FieldNameTexts fieldNames;
    ASSERT_NE(FieldNameTexts::names, nullptr);
    CMetadataHandler* handler = dm.GetMetadataHandler();
    ASSERT_NE(handler, nullptr);
    view->SetDataManager(&dm);
    const std::u16string photo = Make("photo.jpg");
    DirEntryRefCountPtr entry = dm.GetDirEntry(photo.c_str());
    ASSERT_FALSE(entry.IsNull());
    CDirRefTable table;
    table.Add(entry);
    view->SetEntries(table);
    CWideString placeholder;
    CMetadataUtility::FormatFieldPlaceholder(placeholder, handler, handler->GetTagGroup(kCaptionTag), kCaptionTag);
    ThumbDisplayOptions display;
    display.labelTemplate = CString(placeholder.GetText());
    display.showLabel = 1;
    display.multiLineLabels = 1;
    view->SetDisplayOptions(&display);
    struct Case
    {
        std::u16string value;
        int showNames;
        std::u16string caption;
    };
    const std::u16string longValue(300, u'x');
    const Case cases[] = {
        {u"  Sunset over the bay  ", 1, u"Sunset over the bay"},
        {u"Sunset over the bay", 0, u"Sunset over the bay"},
        // Cut at 254 characters.
        {longValue, 1, longValue.substr(0, CAddFileView::kCaptionLimit)},
        // Nothing to show: the file name alone.
        {u"", 1, u""},
    };
    for (const Case& c : cases)
    {
        MetadataValue value;
        ASSERT_TRUE(value.SetString(handler->GetTagField(kCaptionTag), c.value.c_str()));
        entry->SetMetadataValue(kCaptionTag, value, 0, 0);
        view->ClearItems();
        display.showLabel = c.showNames;
        view->SetDisplayOptions(&display);
        view->AddFiles({photo}, FALSE, -1);
        ASSERT_EQ(view->GetItemCount(), 1);
        EXPECT_EQ(view->GetItemRecord(0)->caption, c.caption) << c.showNames;
        const std::u16string text = std::u16string(view->GetItemText(0, 0).GetString());
        const std::u16string expected =
            c.caption.empty() ? u"photo.jpg" : c.showNames ? u"photo.jpg\n" + c.caption : c.caption;
        EXPECT_EQ(text, expected) << c.showNames;
    }
    // A new template composes every caption again; without options none.
    MetadataValue value;
    ASSERT_TRUE(value.SetString(handler->GetTagField(kCaptionTag), u"Harbour"));
    entry->SetMetadataValue(kCaptionTag, value, 0, 0);
    display.labelTemplate = CString(placeholder.GetText()) + CString(u"!");
    view->SetDisplayOptions(&display);
    // Each value is followed by the separator " ".
    EXPECT_EQ(view->GetItemRecord(0)->caption, u"Harbour !");
    view->SetOptions(nullptr);
    view->ComposeCaption(0);
    EXPECT_EQ(view->GetItemRecord(0)->caption, u"");
    EXPECT_EQ(std::u16string(view->GetItemText(0, 0).GetString()), u"photo.jpg");
}

TEST_F(TheAddFileViewsFiles, aDragInsideTheViewMovesThePictureInFrontOfTheInsertionPlace)
{
    view->SetViewType(CThumbListView::kViewThumbnails);
    const std::u16string a = Make("a.jpg"), b = Make("b.jpg"), c = Make("c.jpg");
    auto order = [this] {
        std::vector<std::u16string> names;
        for (int i = 0; i < view->GetItemCount(); ++i)
            names.push_back(view->GetItemRecord(i)->addedPath.substr(folder.path.size() + 1));
        return names;
    };
    auto centre = [this](int item) {
        RECT r{LVIR_BOUNDS, 0, 0, 0};
        view->GetItemRect(item, &r, LVIR_BOUNDS);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    struct Case
    {
        const char* what;
        int from;
        int dx, dy;  // from the pressed item's centre
        int toItem;  // or, with -1, an offset only
        std::vector<std::u16string> order;
    };
    const Case cases[] = {
        {"past the last item's centre: to the end", 0, 10, 0, 2, {u"b.jpg", u"c.jpg", u"a.jpg"}},
        {"left of the second's centre: in front of it", 2, -10, 0, 1, {u"a.jpg", u"c.jpg", u"b.jpg"}},
        {"within 24 pixels of the press: nowhere", 0, 24, 20, -1, {u"a.jpg", u"b.jpg", u"c.jpg"}},
    };
    for (const Case& k : cases)
    {
        view->ClearItems();
        view->AddFiles({a, b, c}, FALSE, -1);
        view->UpdateWindow();
        const POINT start = centre(k.from);
        const POINT end = k.toItem >= 0 ? POINT{centre(k.toItem).x + k.dx, centre(k.toItem).y + k.dy}
                                        : POINT{start.x + k.dx, start.y + k.dy};
        const HWND hwnd = view->GetSafeHwnd();
        win::test::MouseMove(win::test::ScreenPoint(hwnd, start.x, start.y));
        win::test::MouseDown(win::test::ScreenPoint(hwnd, start.x, start.y));
        win::test::PumpUntilIdle();
        // Through a point half way, then the end.
        win::test::MouseMove(win::test::ScreenPoint(hwnd, (start.x + end.x) / 2, (start.y + end.y) / 2));
        win::test::MouseMove(win::test::ScreenPoint(hwnd, end.x, end.y));
        win::test::PumpUntilIdle();
        EXPECT_TRUE(view->IsDragging()) << k.what;
        const RECT mark = view->GetInsertMarkRect();
        if (k.toItem >= 0)
        {
            // A red bar two pixels wide at the insertion place.
            EXPECT_EQ(mark.right - mark.left, CAddFileView::kInsertMarkWidth) << k.what;
            RECT r{LVIR_BOUNDS, 0, 0, 0};
            view->GetItemRect(k.toItem, &r, LVIR_BOUNDS);
            const int expected = k.dx > 0 ? r.right : r.left;
            EXPECT_LE(std::abs((mark.left + mark.right) / 2 - expected), 1) << k.what;
        }
        else
        {
            EXPECT_TRUE(IsRectEmpty(&mark)) << k.what;
        }
        win::test::MouseUp(win::test::ScreenPoint(hwnd, end.x, end.y));
        win::test::PumpUntilIdle();
        EXPECT_FALSE(view->IsDragging()) << k.what;
        EXPECT_EQ(order(), k.order) << k.what;
        const RECT after = view->GetInsertMarkRect();
        EXPECT_TRUE(IsRectEmpty(&after)) << k.what;
    }
}

} // namespace add_file_view_files_test
