// The properties pane's EXIF, IPTC and custom pages in this process, over a
// catalog the test makes, a frame of the test's own with its own options
// store, and copies of a camera JPEG (goexif's) that exiftool gave IPTC
// fields or took EXIF tags from: the EXIF groups and the summary's rows (80
// over 69, 70 for a missing 81, ten rows high), read-only files greyed; the
// IPTC layout and edits typed into it by real keys, each read back from the
// file by exiftool and exiv2; the custom page's default arrangement.
#include "EngineFixture.h"
#include "ScratchFolder.h"
#include "TestCatalog.h"

#include "Common/foundation/TextConvert.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/FolderWatcher.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/PropertiesOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/properties/PropertyBar2.h"
#include "Products/Lumio/properties/PropertyList.h"
#include "Products/Lumio/properties/PropertyTabCtrl.h"
#include "Products/Lumio/properties/PropsMetadataPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace metadata_pages_test
{
namespace fs = std::filesystem;
namespace input = win::test::input;
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

const char* const kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
const char* const kCameraJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg";

HINSTANCE ProgramTexts()
{
    static const HINSTANCE module = win::LoadResourceModule(LUMIO_PROPERTIES_RESOURCES);
    return module;
}

std::string Peer(const std::string& command) { return lumiotest::PeerOutput(command); }
std::string Sha(const std::string& path) { return Peer("sha256sum '" + path + "'").substr(0, 64); }
void RunPeer(const std::string& command) { ASSERT_EQ(lumiotest::PeerSystem(command, /*quiet=*/false), 0) << command; }

// The frame the pane belongs to: its selection is the test's; what it announces is counted.
class HostFrame : public CLumioFrame
{
public:
    explicit HostFrame(COptions* options) : CLumioFrame(FrameKind::Browser, options) {}
    CDirRefTable selection;
    int announced = 0;
    void GetEntries(int source, CDirRefTable* out, int) override
    {
        *out = source == CPropertyBar2::kItemsSelection ? selection : CDirRefTable();
    }
    void AnnounceEntriesChanged(CDirRefTable) override { ++announced; }
    std::vector<int> commands; // the picture commands (1992 next, 1993 previous) it was sent
    std::vector<std::string> folderChanges; // the folders of the folder-change messages (0x8004) posted to it

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && (LOWORD(wParam) == 1992 || LOWORD(wParam) == 1993))
        {
            commands.push_back(LOWORD(wParam));
            return 0;
        }
        if (message == WM_LUMIO_FOLDERCHANGED)
        {
            const std::unique_ptr<CFolderChange> change = win::TakePayload<CFolderChange>(lParam);
            folderChanges.push_back(change ? N(change->path) : std::string("(none)"));
            return 0;
        }
        return CLumioFrame::WindowProc(message, wParam, lParam);
    }
};

// A row as the tests compare it: tag, label, value, editable.
struct Row
{
    int tag;
    std::string label;
    std::string value;
    bool editable;
    bool header;
};

class MetadataPages : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { fileopstest::LoadInstalledPlugIns(); }
    void SetUp() override
    {
        win::test::InitGui();
        // Once for the test program (another suite of it may have done it).
        static const bool threads = ThreadLib::Init(0) != 0;
        (void)threads;
        SelectColorScheme(kColorSchemeLight);
        ASSERT_NE(ProgramTexts(), nullptr);
        // The program's string loader: the fields' and groups' names come from the metadata library.
        SetStringResourceLoader(&LoadStringW);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(ProgramTexts());
        previousBox = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(N(box.text));
            return IDOK;
        });
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        {
            auto handle = store->GetPropertiesOptions();
            auto options = handle.Lock();
            options->SetDefaults();
            options->Save();
        }
        photos = folder.Path("photos");
        fs::create_directories(photos);
    }
    void TearDown() override
    {
        pane.reset();
        host.reset();
        catalog.reset();
        store.reset();
        win::SetMessageBoxAnswerer(previousBox);
        AfxSetResourceHandle(previous);
    }
    // A copy of the camera JPEG, then exiftool's changes to it (none when empty).
    std::string Picture(const std::string& name, const std::string& exiftoolArguments)
    {
        const std::string path = photos + "/" + name + ".jpg";
        fs::copy_file(kCameraJpeg, path, fs::copy_options::overwrite_existing);
        if (!exiftoolArguments.empty())
            RunPeer("exiftool -q -overwrite_original " + exiftoolArguments + " '" + path + "'");
        return path;
    }
    void Open(const std::vector<std::string>& names, int paneHeight = 620)
    {
        std::string error;
        catalog = browsetest::MakeTestCatalog(photos, names, error);
        ASSERT_TRUE(catalog) << error;
        manager = browsetest::GetTestCatalogManager(*catalog);
        host = std::make_unique<HostFrame>(store.get());
        ASSERT_TRUE(host->Create());
        pane = std::make_unique<CPropertyBar2>(manager, host.get());
        ASSERT_TRUE(pane->Create(u"Properties", CWnd::FromHandle(host->GetSafeHwnd()), RECT{0, 0, 340, paneHeight}, 2003,
                                 WS_CHILD | WS_CLIPCHILDREN));
        ::ShowWindow(host->GetSafeHwnd(), SW_SHOW);
        pane->ShowWindow(SW_SHOW);
        pane->CreateContents();
        win::test::PumpUntilIdle();
        ASSERT_NE(pane->GetExifPage(), nullptr);
        ASSERT_NE(pane->GetIptcPage(), nullptr);
        ASSERT_NE(pane->GetCustomPage(), nullptr);
        ASSERT_NE(pane->GetExifSummaryPage(), nullptr);
    }
    void Select(const std::string& path)
    {
        host->selection = CDirRefTable();
        host->selection.Add(manager->GetDirEntry(W(path).c_str()));
        UpdateType changed;
        changed.kind = 11;
        host->Notify(&changed);
        ASSERT_TRUE(win::test::PumpUntil([&] { return pane->GetSelectionCount() == 1; }, 60000));
        win::test::PumpUntilIdle();
    }
    std::vector<int> Tabs()
    {
        std::vector<int> tabs;
        for (int i = 0; i < pane->GetTabStrip()->GetTabCount(); ++i)
            tabs.push_back(pane->GetTabStrip()->GetTabValue(i));
        return tabs;
    }
    void Choose(int tab)
    {
        pane->GetTabStrip()->SelectAndNotify(tab);
        win::test::PumpUntilIdle();
        ASSERT_EQ(pane->GetCurrentTab(), tab);
    }
    static std::vector<Row> Rows(const lumio::CPropertyList* list)
    {
        std::vector<Row> rows;
        for (int i = 0; i < list->GetRows().GetCount(); ++i)
        {
            const CPropertyListItem* r = list->GetRows().GetAt(i);
            rows.push_back({r->GetTag(), N(r->GetLabel().GetString()), N(r->GetValueText().GetString()),
                            r->IsEditable(), r->IsHeader()});
        }
        return rows;
    }
    static const Row* Find(const std::vector<Row>& rows, int tag)
    {
        for (const Row& r : rows)
            if (r.tag == tag)
                return &r;
        return nullptr;
    }
    static int IndexOf(const lumio::CPropertyList* list, int tag)
    {
        for (int i = 0; i < list->GetRows().GetCount(); ++i)
            if (list->GetRows().GetAt(i)->GetTag() == tag)
                return i;
        return -1;
    }
    std::string TagName(int tag)
    {
        CWideString name;
        manager->GetMetadataHandler()->GetTagDisplayName(METADATA_TAG(tag), name);
        return N(name.GetText() ? name.GetText() : u"");
    }
    void SavePng(CWnd* window, const std::string& name)
    {
        ASSERT_TRUE(win::test::SavePng(win::test::RenderWindow(window->GetSafeHwnd()),
                                       std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/" + name));
    }
    // Opens the row's editor as the user does: a click selects the row, a second one edits it.
    void ClickToEdit(lumio::CPropertyList* list, int tag)
    {
        const int index = IndexOf(list, tag);
        ASSERT_GE(index, 0) << tag;
        list->SelectRow(index);
        win::test::PumpUntilIdle();
        const RECT value = list->GetRows().GetAt(index)->GetValueRect(list->GetRowPitch() * list->GetScrollPosition());
        ASSERT_TRUE(input::MouseClick(list->GetSafeHwnd(), POINT{value.left + 10, value.top + 4}));
        win::test::PumpUntilIdle();
        ASSERT_NE(list->GetOpenEditor(), nullptr) << tag;
    }

    browsetest::ScratchFolder folder;
    std::string photos;
    browsetest::TestCatalogPtr catalog;
    CDataManager* manager = nullptr;
    std::unique_ptr<COptions> store;
    std::unique_ptr<HostFrame> host;
    std::unique_ptr<CPropertyBar2> pane;
    HINSTANCE previous = nullptr;
    win::MessageBoxAnswerer previousBox;
    std::vector<std::string> boxes;
};

using Tab = CPropertyBar2::Tab;

TEST_F(MetadataPages, showACameraPicturesExifGroupsAndItsSummaryOfTenRowsOnTheFileTab)
{
    const std::string both = Picture("both", "");
    const std::string standIns = Picture("standins", "-ShutterSpeedValue= -ApertureValue=");
    const std::string locked = Picture("locked", "");
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    Open({"both", "standins", "locked"});
    Select(both);
    EXPECT_EQ(Tabs(), (std::vector<int>{Tab::kTabCatalog, Tab::kTabFile, Tab::kTabExif, Tab::kTabCustom}));
    Choose(Tab::kTabExif);
    lumio::CPropertyList* full = pane->GetExifPage()->GetList();
    const std::vector<Row> rows = Rows(full);
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows.front().header);
    // The camera's rows as exiftool reads them.
    const Row* model = Find(rows, 55);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->value, Peer("exiftool -s3 -Model '" + both + "'").substr(0, 9)) << model->value;
    EXPECT_EQ(model->label, TagName(55));
    EXPECT_EQ(model->label, "Model");
    EXPECT_NE(Find(rows, 80), nullptr);
    EXPECT_NE(Find(rows, 69), nullptr);
    // Every header has rows under it.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].header)
            EXPECT_TRUE(i + 1 < rows.size() && !rows[i + 1].header) << rows[i].label;
    SavePng(pane->GetExifPage(), "exif-page.png");
    // A row in edit: the editor over its value, the text all selected.
    ClickToEdit(full, 62);
    SavePng(pane->GetExifPage(), "exif-page-editing.png");
    ASSERT_TRUE(input::KeyClick(full->GetOpenEditor()->GetSafeHwnd(), VK_ESCAPE));
    win::test::PumpUntilIdle();
    EXPECT_EQ(full->GetOpenEditor(), nullptr);
    EXPECT_EQ(Peer("exiftool -s3 -EXIF:Artist '" + both + "'"), "");

    // The summary: no headers, group 8's rows last in their order, 80 and 81 themselves.
    Choose(Tab::kTabFile);
    CPropsExifDlg* summary = pane->GetExifSummaryPage();
    ASSERT_TRUE(summary->IsWindowVisible());
    const std::vector<Row> shortList = Rows(summary->GetList());
    std::vector<int> tags;
    for (const Row& r : shortList)
    {
        EXPECT_FALSE(r.header);
        tags.push_back(r.tag);
    }
    const std::vector<int> group8 = {76, 80, 81, 73};
    ASSERT_GE(tags.size(), group8.size());
    auto at = std::search(tags.begin(), tags.end(), group8.begin(), group8.end());
    EXPECT_NE(at, tags.end()) << "summary tags in order";
    EXPECT_EQ(std::count(tags.begin(), tags.end(), 69), 0);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), 70), 0);
    RECT page{};
    summary->GetWindowRect(&page);
    RECT marker{};
    ::GetWindowRect(::GetDlgItem(summary->GetSafeHwnd(), CPropsListPage::kListTop), &marker);
    EXPECT_EQ(page.bottom - page.top, marker.top - page.top + 10 * summary->GetList()->GetRowPitch());
    SavePng(pane.get(), "exif-summary.png");

    // Without 80 and 81, 69 and 70 stand in their places.
    Select(standIns);
    std::vector<int> standInTags;
    for (const Row& r : Rows(summary->GetList()))
        standInTags.push_back(r.tag);
    const std::vector<int> replaced = {76, 69, 70, 73};
    EXPECT_NE(std::search(standInTags.begin(), standInTags.end(), replaced.begin(), replaced.end()), standInTags.end());
    EXPECT_EQ(std::count(standInTags.begin(), standInTags.end(), 80), 0);

    // A read-only file: nothing editable; a writable one has editable rows.
    const auto anyEditable = [](const std::vector<Row>& list) {
        return std::any_of(list.begin(), list.end(), [](const Row& r) { return r.editable; });
    };
    EXPECT_TRUE(anyEditable(rows));
    Select(locked);
    Choose(Tab::kTabExif);
    EXPECT_FALSE(anyEditable(Rows(pane->GetExifPage()->GetList())));
    EXPECT_FALSE(Rows(pane->GetExifPage()->GetList()).empty());
}

// The program's loop: each message offered to the windows' filters first
// (CWinThread::PumpMessage), then dispatched, until nothing waits.
void PumpAsTheProgram()
{
    for (int quiet = 0; quiet < 2;)
    {
        MSG msg;
        int round = 0;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ++round;
            if (!CWnd::WalkPreTranslateTree(nullptr, &msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        quiet = round ? 0 : quiet + 1;
    }
}

// A text typed into an EXIF row in place: Escape drops it (the page lets its
// editor have the key, the file stays as it was), Enter writes it, both
// through the program's message filters.
// The ISO speed (73) of a value below 1 has no text: its row stays, empty,
// for a picture that holds the tag, and goes for one without it; a speed
// shows as "ISO 200".
TEST_F(MetadataPages, keepAnEmptyIsoRowOnlyForAPictureThatHoldsTheTag)
{
    constexpr int kIso = 73;
    struct Case
    {
        const char* name;
        const char* exiftool;
        const char* peer; // what exiftool reads back
        bool row;
        const char* text;
    } cases[] = {
        {"iso0", "-EXIF:ISO=0", "0\n", true, ""},
        {"iso200", "-EXIF:ISO=200", "200\n", true, "ISO 200"},
        {"noiso", "-EXIF:ISO=", "", false, ""},
    };
    std::vector<std::string> names;
    for (const Case& c : cases)
    {
        const std::string path = Picture(c.name, c.exiftool);
        ASSERT_EQ(Peer("exiftool -s3 -EXIF:ISO '" + path + "'"), c.peer) << c.name;
        names.push_back(c.name);
    }
    Open(names);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Select(photos + "/" + c.name + ".jpg");
        Choose(Tab::kTabExif);
        const std::vector<Row> rows = Rows(pane->GetExifPage()->GetList());
        ASSERT_NE(Find(rows, 55), nullptr); // the camera's rows are there
        const Row* iso = Find(rows, kIso);
        ASSERT_EQ(iso != nullptr, c.row);
        if (iso)
            EXPECT_EQ(iso->value, c.text);
    }
}

TEST_F(MetadataPages, dropAnEditOnEscapeAndWriteItOnEnterThroughTheProgramsLoop)
{
    const std::string picture = Picture("artist", "");
    Open({"artist"});
    Select(picture);
    Choose(Tab::kTabExif);
    lumio::CPropertyList* full = pane->GetExifPage()->GetList();
    const std::string before = Sha(picture);
    struct Case
    {
        int key;
        const char* typed;
        const char* inFile; // exiftool's Artist afterwards
    };
    for (const Case& c : {Case{VK_ESCAPE, "Dropped", ""}, Case{VK_RETURN, "Kept", "Kept"}})
    {
        SCOPED_TRACE(c.typed);
        ClickToEdit(full, 62);
        CWnd* editor = full->GetOpenEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(input::TypeKeys(editor->GetSafeHwnd(), W(c.typed)));
        PumpAsTheProgram();
        WCHAR typed[64] = {};
        ::GetWindowTextW(editor->GetSafeHwnd(), typed, 64);
        ASSERT_EQ(N(typed), c.typed);
        ASSERT_TRUE(input::KeyClick(editor->GetSafeHwnd(), c.key));
        PumpAsTheProgram();
        EXPECT_EQ(full->GetOpenEditor(), nullptr) << "the edit ended";
        EXPECT_TRUE(pane->GetExifPage()->IsWindowVisible()) << "no Cancel closed the page";
        std::string artist = Peer("exiftool -s3 -EXIF:Artist '" + picture + "'");
        while (!artist.empty() && artist.back() == '\n')
            artist.pop_back();
        EXPECT_EQ(artist, c.inFile);
        if (c.key == VK_ESCAPE)
            EXPECT_EQ(Sha(picture), before) << "the file untouched";
    }
}

TEST_F(MetadataPages, layOutTheIptcFieldsAndWriteEditsTypedIntoThemIntoTheFile)
{
    const std::string a = Picture("a", "-IPTC:Headline='Old harbour' -IPTC:By-line=Ann");
    const std::string other = Picture("other", "-IPTC:Headline=Other");
    const std::string plain = Picture("plain", "");
    Open({"a", "other", "plain"});
    Select(plain);
    EXPECT_EQ(Tabs(), (std::vector<int>{Tab::kTabCatalog, Tab::kTabFile, Tab::kTabExif, Tab::kTabCustom}));
    Select(a);
    EXPECT_EQ(Tabs(), (std::vector<int>{Tab::kTabCatalog, Tab::kTabFile, Tab::kTabExif, Tab::kTabIptc, Tab::kTabCustom}));
    Choose(Tab::kTabIptc);
    lumio::CPropertyList* list = pane->GetIptcPage()->GetList();
    std::vector<Row> rows = Rows(list);
    // Six headers, 26 fields, in the page's order.
    ASSERT_EQ(rows.size(), 6u + 26u);
    const std::vector<int> firstTags = {-1, 376, 377, 372, 360, -1, 358, -1, 354, 355, 356, -1, 375, 364, 365, 373, 374};
    for (size_t i = 0; i < firstTags.size(); ++i)
        EXPECT_EQ(rows[i].tag, firstTags[i]) << i;
    EXPECT_EQ(Find(rows, 372)->value, "Old harbour");
    EXPECT_EQ(Find(rows, 372)->label, "Headline");
    EXPECT_EQ(Find(rows, 369)->label, "Country/Primary Location Code");
    std::vector<std::string> headers;
    for (const Row& r : rows)
        if (r.header)
            headers.push_back(r.label);
    EXPECT_EQ(headers, (std::vector<std::string>{"Caption/Abstract", "Keywords", "Categories", "Credit", "Origin",
                                                 "Status"}));
    EXPECT_EQ(Find(rows, 364)->value, "Ann");
    EXPECT_TRUE(Find(rows, 372)->editable);

    // Typed as a user types: each edit ends with Enter and is in the file.
    struct Edit
    {
        int tag;
        std::u16string typed;
        std::string exiftoolTag;
        std::string expected; // exiftool -j's value
    } edits[] = {
        {372, u"Harbour at dawn", "Headline", "Harbour at dawn"},
        {369, u"DEUX", "Country-PrimaryLocationCode", "DEU"}, // three characters at most
        {370, u"Deutschland", "Country-PrimaryLocationName", "Deutschland"},
        {358, u"sea;sky, sun", "Keywords", "sea|sky|sun"},
    };
    for (const Edit& e : edits)
    {
        ClickToEdit(list, e.tag);
        CWnd* editor = list->GetOpenEditor();
        if (e.tag == 358)
            SavePng(pane->GetIptcPage(), "iptc-page-editing.png");
        ASSERT_TRUE(input::KeyClick(editor->GetSafeHwnd(), 'A', input::kControl));
        ASSERT_TRUE(input::TypeKeys(editor->GetSafeHwnd(), e.typed));
        ASSERT_TRUE(input::KeyClick(editor->GetSafeHwnd(), VK_RETURN));
        win::test::PumpUntilIdle();
        EXPECT_EQ(list->GetOpenEditor(), nullptr);
        EXPECT_EQ(Peer("exiftool -s3 -sep '|' -IPTC:" + e.exiftoolTag + " '" + a + "'"), e.expected + "\n")
            << e.exiftoolTag;
        list = pane->GetIptcPage()->GetList();
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(N(win32::Utf8ToUtf16(Peer("exiv2 -q -K Iptc.Application2.Headline -Pv '" + a + "'"))), "Harbour at dawn\n");
    // The keywords are the catalog's too: the list's values.
    CMultiValueOwner keywords(358);
    keywords.Reload(manager);
    for (const char16_t* word : {u"sea", u"sky", u"sun"})
        EXPECT_GE(keywords.FindValue(word), 0) << N(word);

    // Page Down in an open edit: the edit is written first, then the frame is asked for the next picture.
    ClickToEdit(list, 377);
    ASSERT_TRUE(input::TypeKeys(list->GetOpenEditor()->GetSafeHwnd(), u"Bo"));
    ASSERT_TRUE(input::KeyClick(list->GetOpenEditor()->GetSafeHwnd(), VK_NEXT));
    win::test::PumpUntilIdle();
    EXPECT_EQ(list->GetOpenEditor(), nullptr);
    EXPECT_EQ(host->commands, std::vector<int>{1992});
    EXPECT_EQ(Peer("exiftool -s3 -IPTC:Writer-Editor '" + a + "'"), "Bo\n");
    ASSERT_TRUE(input::WheelAt(list->GetSafeHwnd(), POINT{30, 30}, -120));
    win::test::PumpUntilIdle();
    list = pane->GetIptcPage()->GetList();
    EXPECT_EQ(list->GetScrollPosition(), 2);

    // A group collapsed stays so for the next picture.
    const int credit = IndexOf(list, -1) >= 0 ? [&] {
        int headers = 0;
        for (int i = 0; i < list->GetRows().GetCount(); ++i)
            if (list->GetRows().GetAt(i)->IsHeader() && headers++ == 3)
                return i;
        return -1;
    }()
                                              : -1;
    ASSERT_GE(credit, 0);
    ASSERT_TRUE(list->ToggleGroup(credit));
    Select(other);
    ASSERT_EQ(pane->GetCurrentTab(), Tab::kTabIptc);
    list = pane->GetIptcPage()->GetList();
    EXPECT_EQ(Find(Rows(list), 372)->value, "Other");
    EXPECT_TRUE(list->GetRows().GetAt(credit)->IsCollapsed());
    SavePng(pane->GetIptcPage(), "iptc-page.png");
}

TEST_F(MetadataPages, showTheCustomPagesDefaultArrangement)
{
    const std::string a = Picture("a", "-IPTC:Headline=Harbour -IPTC:Caption-Abstract='Boats at rest'");
    Open({"a"});
    Select(a);
    Choose(Tab::kTabCustom);
    const std::vector<Row> rows = Rows(pane->GetCustomPage()->GetList());
    std::vector<std::string> titles;
    for (const Row& r : rows)
        if (r.header)
            titles.push_back(r.label);
    EXPECT_EQ(titles, (std::vector<std::string>{"Catalog", "File", "EXIF", "IPTC"}));
    ASSERT_NE(Find(rows, 55), nullptr);
    EXPECT_EQ(Find(rows, 55)->value, "iPhone 4S");
    ASSERT_NE(Find(rows, 372), nullptr);
    EXPECT_EQ(Find(rows, 372)->value, "Harbour");
    EXPECT_EQ(Find(rows, 376)->value, "Boats at rest");
    EXPECT_TRUE(Find(rows, 19)->editable);
    SavePng(pane->GetCustomPage(), "custom-page.png");
    ClickToEdit(pane->GetCustomPage()->GetList(), 19);
    SavePng(pane->GetCustomPage(), "custom-page-editing.png");
}

TEST_F(MetadataPages, showOnTheCustomPageWhatEachKindOfFileHasAndKeepACollapsedSectionAcrossARestart)
{
    const std::string a = Picture("a", "-IPTC:Headline=Harbour");
    const std::string locked = Picture("locked", "-IPTC:Headline=Kept");
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    const std::string png = photos + "/plain.png";
    RunPeer("/usr/bin/convert -size 32x24 xc:teal '" + png + "'");
    const std::string video = photos + "/clip.mp4";
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -f lavfi -i color=c=red:s=32x24:d=1 -pix_fmt yuv420p '" + video +
                           "'").c_str()),
              0);
    Open({"a", "locked"});
    const auto titlesAndTags = [&](const std::string& path) {
        Select(path);
        Choose(Tab::kTabCustom);
        std::vector<std::string> shown;
        for (const Row& r : Rows(pane->GetCustomPage()->GetList()))
            shown.push_back(r.header ? r.label : std::to_string(r.tag));
        return shown;
    };
    const auto tagsOf = [](const std::vector<std::string>& shown) {
        std::vector<int> tags;
        for (const std::string& r : shown)
            if (std::isdigit(static_cast<unsigned char>(r[0])))
                tags.push_back(std::stoi(r));
        return tags;
    };
    const std::vector<std::string> titles = {"Catalog", "File", "EXIF", "IPTC"};
    const auto titlesIn = [&](const std::vector<std::string>& shown) {
        std::vector<std::string> found;
        for (const std::string& r : shown)
            if (!std::isdigit(static_cast<unsigned char>(r[0])))
                found.push_back(r);
        return found;
    };
    // The camera JPEG: the default arrangement's rows of every section.
    const std::vector<std::string> camera = titlesAndTags(a);
    EXPECT_EQ(titlesIn(camera), titles);
    const std::vector<int> cameraTags = tagsOf(camera);
    for (int tag : {19, 21, 22, 4, 7, 55, 372, 376})
        EXPECT_NE(std::count(cameraTags.begin(), cameraTags.end(), tag), 0) << tag;
    EXPECT_EQ(camera[1], "19"); // the catalog's caption first
    // A PNG carries no IPTC: its section shows its title alone.
    const std::vector<std::string> plain = titlesAndTags(png);
    EXPECT_EQ(titlesIn(plain), titles);
    for (int tag : tagsOf(plain))
        EXPECT_FALSE(tag >= 352 && tag <= 377) << tag;
    EXPECT_EQ(plain.back(), "IPTC");
    // A video: only the file's and the catalog's rows, every title.
    const std::vector<std::string> clip = titlesAndTags(video);
    EXPECT_EQ(titlesIn(clip), titles);
    for (int tag : tagsOf(clip))
        EXPECT_TRUE(tag <= 14 || (tag >= 17 && tag <= 26)) << tag;
    const std::vector<int> clipTags = tagsOf(clip);
    EXPECT_NE(std::count(clipTags.begin(), clipTags.end(), 4), 0);

    // A read-only picture: the catalog's rows stay editable, the file's EXIF and IPTC rows do not.
    titlesAndTags(locked);
    const std::vector<Row> lockedRows = Rows(pane->GetCustomPage()->GetList());
    ASSERT_NE(Find(lockedRows, 19), nullptr);
    EXPECT_TRUE(Find(lockedRows, 19)->editable);
    EXPECT_TRUE(Find(lockedRows, 22)->editable);
    ASSERT_NE(Find(lockedRows, 372), nullptr);
    EXPECT_EQ(Find(lockedRows, 372)->value, "Kept");
    EXPECT_FALSE(Find(lockedRows, 372)->editable);
    EXPECT_FALSE(Find(lockedRows, 55)->editable);
    titlesAndTags(a);
    EXPECT_TRUE(Find(Rows(pane->GetCustomPage()->GetList()), 372)->editable);

    // The EXIF section collapsed; the pane goes and comes back with a store of its own: still collapsed.
    lumio::CPropertyList* list = pane->GetCustomPage()->GetList();
    int exif = -1;
    for (int i = 0; i < list->GetRows().GetCount(); ++i)
        if (list->GetRows().GetAt(i)->IsHeader() && list->GetRows().GetAt(i)->GetLabel() == CString(u"EXIF"))
            exif = i;
    ASSERT_GE(exif, 0);
    ASSERT_TRUE(list->ToggleGroup(exif));
    pane.reset();
    host.reset();
    store = std::make_unique<COptions>(CString(kProductKeyPath));
    host = std::make_unique<HostFrame>(store.get());
    ASSERT_TRUE(host->Create());
    pane = std::make_unique<CPropertyBar2>(manager, host.get());
    ASSERT_TRUE(pane->Create(u"Properties", CWnd::FromHandle(host->GetSafeHwnd()), RECT{0, 0, 340, 620}, 2003,
                             WS_CHILD | WS_CLIPCHILDREN));
    pane->ShowWindow(SW_SHOW);
    pane->CreateContents();
    win::test::PumpUntilIdle();
    titlesAndTags(a);
    list = pane->GetCustomPage()->GetList();
    EXPECT_TRUE(list->GetRows().GetAt(exif)->IsCollapsed());
    EXPECT_FALSE(list->GetRows().GetAt(0)->IsCollapsed());
}

TEST_F(MetadataPages, keepTheFileTabsScrollPositionAcrossATabChangeAndForgetItAfterAResize)
{
    const std::string a = Picture("a", "");
    Open({"a"}, /*paneHeight=*/260);
    Select(a);
    Choose(Tab::kTabFile);
    CPropsScrollingWnd* scroller = pane->GetHost();
    ASSERT_EQ(scroller->GetScrollPosition(), 0);
    RECT client{};
    scroller->GetClientRect(&client);
    ASSERT_GT(scroller->GetContentHeight(), client.bottom) << "the file tab is taller than the pane";
    // Two wheel notches down, as the user turns it over the page.
    for (int notch = 0; notch < 2; ++notch)
        ASSERT_TRUE(input::WheelAt(scroller->GetSafeHwnd(), POINT{40, 40}, -120));
    win::test::PumpUntilIdle();
    const int scrolled = scroller->GetScrollPosition();
    ASSERT_GT(scrolled, 0);
    Choose(Tab::kTabCatalog);
    Choose(Tab::kTabFile);
    EXPECT_EQ(scroller->GetScrollPosition(), scrolled);
    // Resized while another tab shows: the kept position is forgotten, the file tab opens at the top.
    Choose(Tab::kTabCatalog);
    pane->SetWindowPos(nullptr, 0, 0, 340, 280, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    win::test::PumpUntilIdle();
    Choose(Tab::kTabFile);
    EXPECT_EQ(scroller->GetScrollPosition(), 0);
}

// A camera raw is never written: what is typed into its EXIF and IPTC rows
// goes into its companion, which other programs read; the first write that
// makes the companion tells the frame of the new file in the folder
// (0x8004) instead of announcing the entry. The pages read the values back
// from the companion, also after another program changed it.
TEST_F(MetadataPages, writeARawsExifAndIptcRowsIntoItsCompanionAndReadThemBackFromIt)
{
    const std::string raw = photos + "/IMG_5952.CR2";
    const std::string companion = photos + "/IMG_5952.xmp";
    fs::copy_file(kCameraRaw, raw);
    const std::string before = Sha(raw);
    Open({});
    Select(raw);
    EXPECT_EQ(Tabs(), (std::vector<int>{Tab::kTabCatalog, Tab::kTabFile, Tab::kTabExif, Tab::kTabCustom}));
    const auto type = [&](lumio::CPropertyList* list, int tag, const std::u16string& text) {
        ClickToEdit(list, tag);
        CWnd* editor = list->GetOpenEditor();
        ASSERT_TRUE(input::KeyClick(editor->GetSafeHwnd(), 'A', input::kControl));
        ASSERT_TRUE(input::TypeKeys(editor->GetSafeHwnd(), text));
        ASSERT_TRUE(input::KeyClick(editor->GetSafeHwnd(), VK_RETURN));
        win::test::PumpUntilIdle();
        EXPECT_EQ(list->GetOpenEditor(), nullptr);
    };
    const auto xmp = [&](const std::string& tag) { return Peer("exiftool -s3 -" + tag + " '" + companion + "'"); };

    Choose(Tab::kTabExif);
    ASSERT_NE(Find(Rows(pane->GetExifPage()->GetList()), 62), nullptr);
    EXPECT_TRUE(Find(Rows(pane->GetExifPage()->GetList()), 62)->editable);
    type(pane->GetExifPage()->GetList(), 62, u"Ann Lee");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(Sha(raw), before) << "the raw file is never written";
    ASSERT_TRUE(fs::exists(companion));
    const std::string all = Peer("exiftool -XMP:all -s '" + companion + "'");
    EXPECT_NE(all.find("Creator                         : Ann Lee"), std::string::npos) << all;
    EXPECT_EQ(host->folderChanges, std::vector<std::string>{photos}) << "the new companion is announced as a folder change";
    EXPECT_EQ(host->announced, 0);

    // The companion is there now: the next write refreshes and announces the entry.
    Choose(Tab::kTabCustom);
    ASSERT_NE(Find(Rows(pane->GetCustomPage()->GetList()), 372), nullptr);
    EXPECT_TRUE(Find(Rows(pane->GetCustomPage()->GetList()), 372)->editable);
    type(pane->GetCustomPage()->GetList(), 372, u"Harbour at dawn");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(xmp("XMP-photoshop:Headline"), "Harbour at dawn\n");
    EXPECT_EQ(xmp("XMP-dc:Creator"), "Ann Lee\n");
    EXPECT_EQ(host->folderChanges.size(), 1u);
    EXPECT_EQ(host->announced, 1);
    EXPECT_EQ(Sha(raw), before);

    // Another program adds a city to the companion; the picture shown again
    // reads it: the IPTC tab is there now, with the values written before.
    RunPeer("exiftool -q -overwrite_original -XMP-photoshop:City=Bonn '" + companion + "'");
    Select(raw);
    EXPECT_EQ(Tabs(), (std::vector<int>{Tab::kTabCatalog, Tab::kTabFile, Tab::kTabExif, Tab::kTabIptc, Tab::kTabCustom}));
    Choose(Tab::kTabIptc);
    const std::vector<Row> iptc = Rows(pane->GetIptcPage()->GetList());
    ASSERT_NE(Find(iptc, 372), nullptr);
    EXPECT_EQ(Find(iptc, 372)->value, "Harbour at dawn");
    const auto city = std::find_if(iptc.begin(), iptc.end(), [](const Row& r) { return r.label == "City"; });
    ASSERT_NE(city, iptc.end());
    EXPECT_EQ(city->value, "Bonn");
    Choose(Tab::kTabExif);
    EXPECT_EQ(Find(Rows(pane->GetExifPage()->GetList()), 62)->value, "Ann Lee");
    EXPECT_EQ(Sha(raw), before);
}
} // namespace metadata_pages_test
