// Editing in place in this process, over a catalog the test makes, a frame
// of the test's own (it counts what the list announces) and real files: a
// write that fails because the file became read-only leaves it byte for
// byte as it was and shows 870 with the group's name; a yes/no row and a
// numeric row write their numbers; a date moved by its keys reaches the
// file and a catalog date cleared is stored as zero; an EXIF text typed is
// read back by exiftool and exiv2; the separator rule on keywords exiftool
// wrote ("a,b" to "a_b", reusing an item, the old one deleted; ";" and an
// empty replacement refused with 73 and 72; leave with do-not-ask refusing
// silently); notes typed for an entry whose catalog row was never read, or
// for a picture not yet catalogued, reach the catalog.
#include "EngineFixture.h"
#include "ScratchFolder.h"
#include "TestCatalog.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/TableManager.h"
#include "Common/foundation/TextConvert.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataCatalog.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/PropertiesOptions.h"
#include "Products/Lumio/properties/IptcSeparatorConflict.h"
#include "Products/Lumio/properties/MultiValueOwner.h"
#include "Products/Lumio/properties/PropertyList.h"
#include "Products/Lumio/properties/PropsMetadataPages.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace list_editing_test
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

std::string Text(UINT id)
{
    WCHAR buffer[512] = {};
    LoadStringW(ProgramTexts(), id, buffer, 512);
    return win32::Utf16ToUtf8(buffer);
}

std::string Peer(const std::string& command) { return lumiotest::PeerOutput(command); }
std::string Sha(const std::string& path) { return Peer("sha256sum '" + path + "'").substr(0, 64); }

// The frame: what the list announces.
class HostFrame : public CLumioFrame
{
public:
    explicit HostFrame(COptions* options) : CLumioFrame(FrameKind::Browser, options) {}
    int announced = 0;
    void AnnounceEntriesChanged(CDirRefTable) override { ++announced; }
};

// Runs a script on the next dialog this thread activates, from the message loop.
class DialogDriver : public CWnd
{
public:
    static constexpr UINT kRun = WM_APP + 71;
    DialogDriver()
    {
        CreateEx(0, AfxRegisterWndClass(0), u"driver", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
        current = this;
        hook = SetWindowsHookExW(WH_CBT, &DialogDriver::OnCbt, nullptr, 0);
    }
    ~DialogDriver() override
    {
        UnhookWindowsHookEx(hook);
        current = nullptr;
        DestroyWindow();
    }
    std::function<void(HWND)> script;
    int runs = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRun)
        {
            ++runs;
            if (script)
                script(reinterpret_cast<HWND>(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    static LRESULT OnCbt(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE && current)
        {
            WCHAR name[64] = {};
            GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
            if (std::u16string(name) == u"#32770")
                current->PostMessage(kRun, wParam, 0);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline DialogDriver* current = nullptr;
    HHOOK hook = nullptr;
};

class ListEditing : public ::testing::Test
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
        list.reset();
        frame.reset();
        catalog.reset();
        store.reset();
        win::SetMessageBoxAnswerer(previousBox);
        AfxSetResourceHandle(previous);
    }
    std::string Picture(const std::string& name, const std::string& exiftoolArguments)
    {
        const std::string path = photos + "/" + name + ".jpg";
        fs::copy_file(kCameraJpeg, path, fs::copy_options::overwrite_existing);
        if (!exiftoolArguments.empty())
            EXPECT_EQ(lumiotest::PeerSystem("exiftool -q -overwrite_original " + exiftoolArguments + " '" + path + "'",
                                            false),
                      0);
        return path;
    }
    void Open(const std::vector<std::string>& names)
    {
        std::string error;
        catalog = browsetest::MakeTestCatalog(photos, names, error);
        ASSERT_TRUE(catalog) << error;
        manager = browsetest::GetTestCatalogManager(*catalog);
        frame = std::make_unique<HostFrame>(store.get());
        ASSERT_TRUE(frame->Create());
        ::ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
    }
    // A list of one row for the entry, as a page makes it (the file's
    // metadata read first, unless `readFirst` is false).
    void MakeList(const std::string& path, CPropertyListItem* row, int group = lumio::CPropertyList::kIptcGroup,
                  bool readFirst = true)
    {
        list = std::make_unique<lumio::CPropertyList>(lumio::CPropertyList::Options{
            .host = frame.get(), .pageGroup = group, .buttonTags = {358, 356}, .multiValueEditing = 1});
        ASSERT_TRUE(list->Create(nullptr, u"Control", WS_CHILD | WS_VISIBLE, RECT{0, 0, 320, 200},
                                 CWnd::FromHandle(frame->GetSafeHwnd()), 1));
        entry = manager->GetDirEntry(W(path).c_str());
        ASSERT_FALSE(entry.IsNull());
        // What the file holds now, as the pages read it before they fill their lists.
        if (readFirst)
            ReadPictureMetadata(entry);
        list->GetRows().Add(row);
        list->SetEntry(entry);
        list->Refresh();
        win::test::PumpUntilIdle();
    }
    // Enter on the row, the text typed over what was there, Enter.
    void Type(const std::u16string& text)
    {
        list->SetFocus();
        ASSERT_TRUE(input::KeyClick(list->GetSafeHwnd(), VK_RETURN));
        win::test::PumpUntilIdle();
        CWnd* editor = list->GetOpenEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(input::KeyClick(editor->GetSafeHwnd(), 'A', input::kControl));
        if (!text.empty())
            ASSERT_TRUE(input::TypeKeys(editor->GetSafeHwnd(), text));
        ASSERT_TRUE(input::KeyClick(editor->GetSafeHwnd(), VK_RETURN));
        win::test::PumpUntilIdle();
        EXPECT_EQ(list->GetOpenEditor(), nullptr);
    }
    std::vector<std::string> Keywords(const std::string& path)
    {
        std::vector<std::string> words;
        std::string all = Peer("exiftool -s3 -sep '|' -IPTC:Keywords '" + path + "'");
        if (!all.empty() && all.back() == '\n')
            all.pop_back();
        size_t start = 0;
        while (!all.empty() && start <= all.size())
        {
            const size_t bar = all.find('|', start);
            words.push_back(all.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        return words;
    }

    browsetest::ScratchFolder folder;
    std::string photos;
    browsetest::TestCatalogPtr catalog;
    CDataManager* manager = nullptr;
    std::unique_ptr<COptions> store;
    std::unique_ptr<HostFrame> frame;
    std::unique_ptr<lumio::CPropertyList> list;
    DirEntryRefCountPtr entry;
    HINSTANCE previous = nullptr;
    win::MessageBoxAnswerer previousBox;
    std::vector<std::string> boxes;
};

TEST_F(ListEditing, leavesAFileThatRefusesTheWriteAsItWasAndSaysSoWithTheGroupsName)
{
    const std::string a = Picture("a", "-IPTC:Headline='Old harbour'");
    Open({"a"});
    MakeList(a, new CPropertyListItem(nullptr, 372, u"Headline", u"Old harbour", /*editable=*/1, /*numericOnly=*/0,
                                      21, /*maxLength=*/3072));
    const std::string before = Sha(a);
    // The file turns read-only while the row is shown.
    ASSERT_EQ(::chmod(a.c_str(), 0444), 0);
    Type(u"New harbour");
    EXPECT_EQ(Sha(a), before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The IPTC information could not be written to the file.");
    // The row keeps what was typed; nothing was announced.
    EXPECT_EQ(N(list->GetRows().GetAt(0)->GetValueText().GetString()), "New harbour");
    EXPECT_EQ(frame->announced, 0);
    // Writable again: the same edit reaches the file and is announced.
    ASSERT_EQ(::chmod(a.c_str(), 0644), 0);
    Type(u"New harbour");
    EXPECT_EQ(Peer("exiftool -s3 -IPTC:Headline '" + a + "'"), "New harbour\n");
    EXPECT_EQ(frame->announced, 1);
    EXPECT_EQ(boxes.size(), 1u);
}

// The encoder fails half-way through writing the new file: this process
// may write no file past 8 KB while the edit is written, so the standard
// encoder's new copy of the 22 KB picture is cut off part-way. The picture
// stays byte for byte as it was, no part-written file is left beside it,
// and 870 names the row's group.
TEST_F(ListEditing, leavesAFileWhoseEncoderFailsHalfWayAsItWasAndSaysSoWithTheGroupsName)
{
    const std::string a = Picture("a", "-IPTC:Headline='Old harbour' -EXIF:Artist='Ann'");
    ASSERT_GT(fs::file_size(a), 16u * 1024);
    Open({"a"});
    struct Case
    {
        int tag;
        int group;
        const char16_t* typed;
        const char* message;
    } cases[] = {
        {372, lumio::CPropertyList::kIptcGroup, u"New harbour", "The IPTC information could not be written to the file."},
        {62, lumio::CPropertyList::kExifGroup, u"Bo", "The EXIF information could not be written to the file."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        boxes.clear();
        list.reset();
        MakeList(a, new CPropertyListItem(nullptr, c.tag, u"Row", u"", /*editable=*/1, /*numericOnly=*/0, -1,
                                          /*maxLength=*/0),
                 c.group);
        const std::string before = Sha(a);
        rlimit held{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &held), 0);
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cut = held;
        cut.rlim_cur = 8 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cut), 0);
        Type(c.typed);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &held), 0);
        std::signal(SIGXFSZ, previousSignal);
        EXPECT_EQ(Sha(a), before);
        std::vector<std::string> beside;
        for (const auto& f : fs::directory_iterator(photos))
            if (f.is_regular_file())
                beside.push_back(f.path().filename().string());
        EXPECT_EQ(beside, std::vector<std::string>{"a.jpg"});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.message);
        EXPECT_EQ(frame->announced, 0);
    }
    // Without the limit the same edits reach the file.
    list.reset();
    MakeList(a, new CPropertyListItem(nullptr, 372, u"Row", u"", /*editable=*/1, /*numericOnly=*/0, -1,
                                      /*maxLength=*/0),
             lumio::CPropertyList::kIptcGroup);
    Type(u"New harbour");
    EXPECT_EQ(Peer("exiftool -s3 -IPTC:Headline '" + a + "'"), "New harbour\n");
}

TEST_F(ListEditing, writesAYesNoRowAndANumericRowAsNumbers)
{
    const std::string a = Picture("a", "");
    Open({"a"});
    MakeList(a, new CPropertyListItemCheckBox(nullptr, 1, 24, u"Tagged", u"no", /*editable=*/1),
             lumio::CPropertyList::kNoGroup);
    // The drop-down: Enter opens it on "no", Down picks "yes", Enter ends it.
    list->SetFocus();
    ASSERT_TRUE(input::KeyClick(list->GetSafeHwnd(), VK_RETURN));
    win::test::PumpUntilIdle();
    ASSERT_EQ(list->GetOpenEditor(), list->GetListEditor());
    EXPECT_EQ(list->GetListEditor()->GetCount(), 2);
    ASSERT_TRUE(input::KeyClick(list->GetListEditor()->GetSafeHwnd(), VK_DOWN));
    ASSERT_TRUE(input::KeyClick(list->GetListEditor()->GetSafeHwnd(), VK_RETURN));
    win::test::PumpUntilIdle();
    BOOL tagged = FALSE;
    ASSERT_TRUE(entry->GetFlagField24(&tagged, AccessReload));
    EXPECT_TRUE(tagged);
    EXPECT_EQ(N(list->GetRows().GetAt(0)->GetValueText().GetString()), "yes");

    // A numeric row takes digits alone: "4 stars" typed leaves 4, the rating written.
    list.reset();
    MakeList(a, new CPropertyListItem(nullptr, 21, u"Rating", u"0", /*editable=*/1, /*numericOnly=*/1, -1,
                                      /*maxLength=*/0),
             lumio::CPropertyList::kNoGroup);
    Type(u"4 stars");
    EXPECT_EQ(N(list->GetRows().GetAt(0)->GetValueText().GetString()), "4");
    int rating = 0;
    ASSERT_TRUE(entry->GetRating(&rating, AccessReload));
    EXPECT_EQ(rating, 4);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A lookup row: the tag's items, then the no-value entry (110) last; a text
// that matches no item opens on the first item, one that matches opens on
// it. The rating (tag 21) stores the place picked, the no-value entry 0.
TEST_F(ListEditing, picksALookupValueByItsPlaceWithTheNoValueEntryLast)
{
    const std::string a = Picture("a", "");
    Open({"a"});
    CMetadataHandler* handler = manager->GetMetadataHandler();
    const MetadataField* field = handler->GetTagField(METADATA_TAG(21));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->GetLookupId(), 0);
    std::vector<CMetaLookupItemRec> items;
    ASSERT_NE(handler->GetCatalog(), nullptr);
    handler->GetCatalog()->GetLookupListItemList(field->GetLookupId(), items);
    ASSERT_GE(items.size(), 4u);
    const auto itemText = [&](size_t i) { return N(MetadataItemList::TextOf(items[i]).GetText()); };
    MakeList(a, new CPropertyListItemSingleLookupList(nullptr, 1, 21, u"Rating", u"no such value", /*editable=*/1),
             lumio::CPropertyList::kNoGroup);
    const auto open = [&] {
        list->SetFocus();
        ASSERT_TRUE(input::KeyClick(list->GetSafeHwnd(), VK_RETURN));
        win::test::PumpUntilIdle();
        ASSERT_EQ(list->GetOpenEditor(), list->GetListEditor());
    };
    const auto pick = [&](int downs, int want) {
        for (int i = 0; i < downs; ++i)
            ASSERT_TRUE(input::KeyClick(list->GetListEditor()->GetSafeHwnd(), VK_DOWN));
        ASSERT_TRUE(input::KeyClick(list->GetListEditor()->GetSafeHwnd(), VK_RETURN));
        win::test::PumpUntilIdle();
        int rating = -1;
        ASSERT_TRUE(entry->GetRating(&rating, AccessReload));
        EXPECT_EQ(rating, want);
    };
    open();
    CComboBox* box = list->GetListEditor();
    ASSERT_EQ(box->GetCount(), int(items.size()) + 1);
    CString last;
    box->GetLBText(box->GetCount() - 1, last);
    EXPECT_EQ(N(last.GetString()), Text(110));
    EXPECT_EQ(box->GetCurSel(), 0);
    pick(3, 3);
    EXPECT_EQ(N(list->GetRows().GetAt(0)->GetValueText().GetString()), itemText(3));
    // Its own text opens on it; the end of the drop-down is no value.
    open();
    EXPECT_EQ(list->GetListEditor()->GetCurSel(), 3);
    pick(int(items.size()) - 3, 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ListEditing, movesADateByItsKeysIntoTheFileAndClearsOneToZero)
{
    const std::string a = Picture("a", "");
    Open({"a"});
    const SYSTEMTIME taken{2014, 9, 1, 1, 15, 3, 47, 0};
    MakeList(a, new CPropertyListItemDate(nullptr, 21, 361, u"Date Created", taken, /*editable=*/1));
    // Enter opens the picker on the row's date; Up moves it a day; Enter ends the edit.
    list->SetFocus();
    ASSERT_TRUE(input::KeyClick(list->GetSafeHwnd(), VK_RETURN));
    win::test::PumpUntilIdle();
    ASSERT_NE(list->GetDateEditor(), nullptr);
    ASSERT_EQ(list->GetOpenEditor(), list->GetDateEditor());
    ASSERT_TRUE(input::KeyClick(list->GetDateEditor()->GetSafeHwnd(), VK_UP));
    ASSERT_TRUE(input::KeyClick(list->GetDateEditor()->GetSafeHwnd(), VK_RETURN));
    win::test::PumpUntilIdle();
    EXPECT_EQ(list->GetOpenEditor(), nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(Peer("exiftool -s3 -IPTC:DateCreated '" + a + "'"), "2014:09:02\n");
    SYSTEMTIME shown{};
    list->GetRows().GetAt(0)->GetDate(shown);
    EXPECT_EQ(shown.wDay, 2);

    // The catalog's date cleared with Space: stored as zero.
    list.reset();
    MakeList(a, new CPropertyListItemDate(nullptr, -1, 18, u"Date", taken, /*editable=*/1), lumio::CPropertyList::kNoGroup);
    FILETIME stored{};
    ASSERT_TRUE(entry->GetDatabaseDate(&stored, AccessReload));
    list->SetFocus();
    ASSERT_TRUE(input::KeyClick(list->GetSafeHwnd(), VK_RETURN));
    win::test::PumpUntilIdle();
    ASSERT_EQ(list->GetOpenEditor(), list->GetDateEditor());
    ASSERT_TRUE(input::KeyClick(list->GetDateEditor()->GetSafeHwnd(), VK_SPACE));
    ASSERT_TRUE(input::KeyClick(list->GetDateEditor()->GetSafeHwnd(), VK_RETURN));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    stored = FILETIME{1, 1};
    entry->GetDatabaseDate(&stored, AccessReload);
    EXPECT_EQ(stored.dwLowDateTime, 0u);
    EXPECT_EQ(stored.dwHighDateTime, 0u);
    EXPECT_EQ(N(list->GetRows().GetAt(0)->GetValueText().GetString()), "");
}

TEST_F(ListEditing, writesAnExifTextThatBothPeersReadFromTheFile)
{
    const std::string a = Picture("a", "");
    Open({"a"});
    MakeList(a, new CPropertyListItem(nullptr, 62, u"Artist", u"", /*editable=*/1, /*numericOnly=*/0, 4,
                                      /*maxLength=*/0),
             lumio::CPropertyList::kExifGroup);
    Type(u"Ann Lee");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(Peer("exiftool -s3 -EXIF:Artist '" + a + "'"), "Ann Lee\n");
    // Tag, group, type, count and value: the Artist (0x013b) of the first directory.
    const std::string exiv2 = Peer("exiv2 -q -PExgycv '" + a + "'");
    const size_t at = exiv2.find("0x013b Image");
    ASSERT_NE(at, std::string::npos) << exiv2;
    const std::string line = exiv2.substr(at, exiv2.find('\n', at) - at);
    EXPECT_NE(line.find("Ascii"), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 7), "Ann Lee") << line;
    // The camera's own rows are still there.
    EXPECT_EQ(Peer("exiftool -s3 -Model '" + a + "'"), "iPhone 4S\n");
    EXPECT_EQ(frame->announced, 1);
}


// Each kind of row a page makes for a field the file holds, edited as the
// user edits it and read back from the file by both peers: exiftool -j and
// exiv2 (-PExgycv for the EXIF rows, -PIkv for the IPTC ones). A numeric
// row keeps the leading number; a lookup row stores its item's key; a
// multi-value row takes ";" and "," as separators, the new values added to
// the tag's list.
TEST_F(ListEditing, writesEachKindOfRowIntoTheFileAsBothPeersReadIt)
{
    const std::string a = Picture("a", "-IPTC:Keywords=sea");
    Open({"a"});
    const auto line = [](const std::string& all, const std::string& start) {
        const size_t at = all.find(start);
        return at == std::string::npos ? std::string() : all.substr(at, all.find('\n', at) - at);
    };
    CMetadataHandler* handler = manager->GetMetadataHandler();
    const MetadataField* cycle = handler->GetTagField(METADATA_TAG(363));
    ASSERT_NE(cycle, nullptr);
    std::vector<CMetaLookupItemRec> cycles;
    handler->GetCatalog()->GetLookupListItemList(cycle->GetLookupId(), cycles);
    ASSERT_GE(cycles.size(), 2u);
    const std::string secondCycle = cycles[1].key;
    ASSERT_EQ(secondCycle.size(), 1u);
    const SYSTEMTIME taken{2014, 9, 1, 1, 15, 3, 47, 0};
    struct Case
    {
        const char* what;
        std::function<CPropertyListItem*()> row;
        int group;
        std::function<void()> edit;
        std::string exiftoolJson; // a line exiftool -j -n gives
        std::string exiv2Start;   // the exiv2 line starting so
        std::string exiv2End;     // ends so
    } cases[] = {
        {"text", [] { return new CPropertyListItem(nullptr, 62, u"Artist", u"", 1, 0, 4, 0); },
         lumio::CPropertyList::kExifGroup, [&] { Type(u"Ann Lee"); }, "\"Artist\": \"Ann Lee\"", "0x013b Image",
         "Ann Lee"},
        {"numeric", [] { return new CPropertyListItem(nullptr, 97, u"Width", u"3264", 1, /*numericOnly=*/1, 4, 0); },
         lumio::CPropertyList::kExifGroup, [&] { Type(u"2000 pixels"); }, "\"ExifImageWidth\": 2000",
         "0xa002 Photo", " 2000"},
        {"date", [&] { return new CPropertyListItemDate(nullptr, 4, 77, u"Digitized", taken, 1); },
         lumio::CPropertyList::kExifGroup,
         [&] {
             list->SetFocus();
             ASSERT_TRUE(input::KeyClick(list->GetSafeHwnd(), VK_RETURN));
             win::test::PumpUntilIdle();
             ASSERT_EQ(list->GetOpenEditor(), list->GetDateEditor());
             ASSERT_TRUE(input::KeyClick(list->GetDateEditor()->GetSafeHwnd(), VK_UP));
             ASSERT_TRUE(input::KeyClick(list->GetDateEditor()->GetSafeHwnd(), VK_RETURN));
             win::test::PumpUntilIdle();
         },
         "\"CreateDate\": \"2014:09:02 15:03:47\"", "0x9004 Photo", "2014:09:02 15:03:47"},
        {"lookup", [] { return new CPropertyListItemSingleLookupList(nullptr, 21, 363, u"Object Cycle", u"", 1); },
         lumio::CPropertyList::kIptcGroup,
         [&] {
             list->SetFocus();
             ASSERT_TRUE(input::KeyClick(list->GetSafeHwnd(), VK_RETURN));
             win::test::PumpUntilIdle();
             ASSERT_EQ(list->GetOpenEditor(), list->GetListEditor());
             ASSERT_EQ(list->GetListEditor()->GetCurSel(), 0);
             ASSERT_TRUE(input::KeyClick(list->GetListEditor()->GetSafeHwnd(), VK_DOWN));
             ASSERT_TRUE(input::KeyClick(list->GetListEditor()->GetSafeHwnd(), VK_RETURN));
             win::test::PumpUntilIdle();
         },
         "\"ObjectCycle\": \"" + secondCycle + "\"", "Iptc.Application2.ObjectCycle", " " + secondCycle},
        {"multi-value",
         [] { return new CPropertyListItemMultiline(nullptr, 21, 358, u"Keywords", u"sea", 1, /*multiValue=*/1, 0); },
         lumio::CPropertyList::kIptcGroup, [&] { Type(u"gull; sea, tern"); }, "\"Keywords\": [\"gull\",\"sea\",\"tern\"]",
         "Iptc.Application2.Keywords", " gull"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        boxes.clear();
        list.reset();
        MakeList(a, c.row(), c.group);
        c.edit();
        EXPECT_EQ(list->GetOpenEditor(), nullptr);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        const std::string json = Peer("exiftool -j -n -EXIF:all -IPTC:all '" + a + "'");
        EXPECT_NE(json.find(c.exiftoolJson), std::string::npos) << json;
        const std::string exiv2 = Peer("exiv2 -q " + std::string(c.group == lumio::CPropertyList::kExifGroup ? "-PExgycv" : "-PIkv") +
                                       " '" + a + "'");
        const std::string found = line(exiv2, c.exiv2Start);
        ASSERT_FALSE(found.empty()) << exiv2;
        EXPECT_EQ(found.substr(found.size() - std::min(found.size(), c.exiv2End.size())), c.exiv2End) << found;
    }
    // The keywords' three values, each once, and the new ones in the tag's list.
    const std::string exiv2 = Peer("exiv2 -q -PIkv '" + a + "'");
    int keywords = 0;
    for (size_t at = exiv2.find("Iptc.Application2.Keywords"); at != std::string::npos;
         at = exiv2.find("Iptc.Application2.Keywords", at + 1))
        ++keywords;
    EXPECT_EQ(keywords, 3) << exiv2;
    CMultiValueOwner values(358);
    values.Reload(manager);
    EXPECT_GE(values.FindValue(u"gull"), 0);
    EXPECT_GE(values.FindValue(u"tern"), 0);
    // The camera's own rows are still there.
    EXPECT_EQ(Peer("exiftool -s3 -Model '" + a + "'"), "iPhone 4S\n");
}

TEST_F(ListEditing, settlesKeywordsHoldingSeparatorsByTheReplacementAndByTheRememberedAnswer)
{
    const std::string a = Picture("a", "-IPTC:Keywords='a,b' -IPTC:Keywords=c -IPTC:SupplementalCategories='x;y'");
    Open({"a"});
    CMultiValueOwner keywords(358);
    ASSERT_NE(keywords.AddValue(u"a_b", manager), 0); // an item of the new text already there
    ASSERT_NE(keywords.AddValue(u"a,b", manager), 0); // the old value's item, which no file keeps afterwards
    MakeList(a, new CPropertyListItemMultiline(nullptr, 21, 358, u"Keywords", u"a,b, c", /*editable=*/1,
                                               /*multiValue=*/1, /*maxLength=*/0));
    std::vector<CMetaLookupItemRec> values;
    std::vector<int> conflicts;
    ASSERT_TRUE(FindSeparatorConflicts(entry, 358, values, conflicts));
    EXPECT_EQ(conflicts, (std::vector<int>{1, 0}));

    // The question: ";" refused with 73, nothing with 72, then "_" for both fields.
    DialogDriver driver;
    std::vector<std::string> steps;
    driver.script = [&](HWND dialog) {
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(dialog),
                                       std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/separator-question.png"));
        HWND edit = ::GetDlgItem(dialog, CIptcSeperatorConflictDlg::kReplaceEdit);
        for (const std::u16string& typed : {std::u16string(u";"), std::u16string(), std::u16string(u"_")})
        {
            ::SetWindowTextW(edit, typed.c_str());
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(::GetDlgItem(dialog, IDOK)));
            win::test::PumpUntilIdle();
            steps.push_back(std::to_string(boxes.size()));
        }
    };
    list->SetFocus();
    ASSERT_TRUE(input::KeyClick(list->GetSafeHwnd(), VK_RETURN));
    win::test::PumpUntilIdle();
    EXPECT_EQ(driver.runs, 1);
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Commas and semicolons separate values; choose another character.");
    EXPECT_EQ(boxes[1], "Type the character to replace the separators with.");
    // Both fields cleaned in the file; the editor opened on the clean values.
    EXPECT_EQ(Keywords(a), (std::vector<std::string>{"a_b", "c"}));
    EXPECT_EQ(Peer("exiftool -s3 -IPTC:SupplementalCategories '" + a + "'"), "x_y\n");
    ASSERT_EQ(list->GetOpenEditor(), list->GetMultiValueEditor());
    CString shown;
    list->GetMultiValueEditor()->GetWindowText(shown);
    EXPECT_EQ(N(shown.GetString()), "a_b, c");
    EXPECT_EQ(frame->announced, 1);
    // The item reused: one "a_b" in the list.
    keywords.Reload(manager);
    int named = 0;
    for (int i = 0; i < keywords.GetCount(); ++i)
        named += keywords.GetValueText(i) == u"a_b" ? 1 : 0;
    EXPECT_EQ(named, 1);
    EXPECT_EQ(keywords.FindValue(u"a,b"), -1);
    list->CommitEdit();
    win::test::PumpUntilIdle();

    // Remembered: leave, without asking. The edit is refused silently, the file kept.
    {
        auto handle = store->GetPropertiesOptions();
        auto options = handle.Lock();
        const int tag = 358;
        options->SetConflictAction(&tag, CIptcSeperatorConflictDlg::kActionLeave);
        options->SetConflictDontAsk(&tag, 1);
    }
    ASSERT_EQ(lumiotest::PeerSystem("exiftool -q -overwrite_original -IPTC:Keywords='d;e' '" + a + "'", false), 0);
    list.reset();
    MakeList(a, new CPropertyListItemMultiline(nullptr, 21, 358, u"Keywords", u"d;e", /*editable=*/1,
                                               /*multiValue=*/1, /*maxLength=*/0));
    const std::string before = Sha(a);
    const size_t shownBoxes = boxes.size();
    list->SetFocus();
    ASSERT_TRUE(input::KeyClick(list->GetSafeHwnd(), VK_RETURN));
    win::test::PumpUntilIdle();
    EXPECT_EQ(list->GetOpenEditor(), nullptr);
    EXPECT_EQ(driver.runs, 1);
    EXPECT_EQ(boxes.size(), shownBoxes);
    EXPECT_EQ(Sha(a), before);
}

// Notes typed into the row of an entry whose catalog row nobody read yet (a
// catalogued picture), or of a picture the catalog does not hold yet, are
// in the catalog afterwards, read through a connection of the test's own.
TEST_F(ListEditing, storesNotesTypedForAnEntryWhoseCatalogRowWasNeverReadInTheCatalog)
{
    const std::string a = Picture("a", ""), b = Picture("b", "");
    Open({"a"}); // b is on the disk only
    const auto rowNotes = [&](const std::string& name) -> std::optional<std::string> {
        CDBConnectionCore core;
        EXPECT_EQ(core.Connect(W(photos + "/catalog").c_str(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
        CDBIDVector ids;
        if (core.GetTableManager()->GetAssetTable()->GetAssetIDsByName(CString(W(name).c_str()), ids) != DB_OK)
            return std::nullopt;
        for (INT64 id : ids.Ids())
        {
            CDBAssetRec asset;
            const DWORD mask[2] = {ASSET_NAME | ASSET_NOTES, 0};
            if (id > 0 && core.GetTableManager()->GetAssetTable()->GetRecordByID(id, mask, CDBIDVector(), asset, 1) == DB_OK)
                return N(asset.NOTES.GetString());
        }
        return std::nullopt;
    };
    const struct
    {
        std::string path, name;
        std::u16string notes;
    } cases[] = {{a, "a.jpg", u"Low tide"}, {b, "b.jpg", u"High tide"}};
    for (const auto& c : cases)
    {
        list.reset();
        MakeList(c.path, new CPropertyListItem(nullptr, 20, u"Notes", u"", /*editable=*/1, /*numericOnly=*/0, -1, /*maxLength=*/0),
                 lumio::CPropertyList::kNoGroup, /*readFirst=*/false);
        ASSERT_EQ(entry->GetAsset()->GetAssetID(), 0) << c.name << ": the entry is fresh";
        Type(c.notes);
        EXPECT_TRUE(boxes.empty()) << c.name << ": " << boxes.front();
        EXPECT_EQ(rowNotes(c.name), N(c.notes)) << c.name;
    }
}

// Which writes refresh the entry's catalog row from the file afterwards:
// the embedded fields, not the catalog's own (tag 20, the notes, below 49)
// and not the media properties (157-180, tag 170 among them).
TEST(TheListsWrites, refreshTheRowAfterEmbeddedFieldsOnly)
{
    const struct
    {
        int tag;
        bool refreshes;
    } cases[] = {{20, false}, {48, false}, {49, true}, {62, true}, {156, true}, {157, false},
                 {170, false}, {180, false}, {181, true}, {358, true}};
    for (const auto& c : cases)
        EXPECT_EQ(lumio::CPropertyList::RefreshesAfterWrite(c.tag), c.refreshes) << c.tag;
}

// Each field keeps its own remembered answer: the keywords' replacement
// ("-", for them alone, without asking) is applied silently, while the
// supplemental categories still ask, and a leave there opens no editor
// and keeps the file.
TEST_F(ListEditing, appliesTheKeywordsRememberedAnswerSilentlyWhileTheSupplementalCategoriesStillAsk)
{
    const std::string a = Picture("a", "-IPTC:Keywords='p,q' -IPTC:SupplementalCategories='r;s'");
    Open({"a"});
    {
        auto handle = store->GetPropertiesOptions();
        auto options = handle.Lock();
        const int keywords = 358;
        options->SetConflictAction(&keywords, CIptcSeperatorConflictDlg::kActionReplace);
        options->SetReplaceChar(&keywords, u'-');
        options->SetConflictDontAsk(&keywords, 1);
        options->SetApplyToAll(0);
    }
    DialogDriver driver;
    driver.script = [&](HWND dialog) {
        // The question names the supplemental categories' own replacement, not the keywords'.
        WCHAR shown[8] = {};
        ::GetDlgItemTextW(dialog, CIptcSeperatorConflictDlg::kReplaceEdit, shown, 8);
        EXPECT_NE(std::u16string(shown), u"-");
        ::SendMessageW(::GetDlgItem(dialog, CIptcSeperatorConflictDlg::kLeaveChoice), BM_CLICK, 0, 0);
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(::GetDlgItem(dialog, IDOK)));
        win::test::PumpUntilIdle();
    };
    MakeList(a, new CPropertyListItemMultiline(nullptr, 21, 358, u"Keywords", u"p,q", /*editable=*/1,
                                               /*multiValue=*/1, /*maxLength=*/0));
    list->SetFocus();
    ASSERT_TRUE(input::KeyClick(list->GetSafeHwnd(), VK_RETURN));
    win::test::PumpUntilIdle();
    EXPECT_EQ(driver.runs, 0);
    ASSERT_EQ(list->GetOpenEditor(), list->GetMultiValueEditor());
    CString shown;
    list->GetMultiValueEditor()->GetWindowText(shown);
    EXPECT_EQ(N(shown.GetString()), "p-q");
    EXPECT_EQ(Keywords(a), (std::vector<std::string>{"p-q"}));
    // The keywords' answer was for them alone.
    EXPECT_EQ(Peer("exiftool -s3 -IPTC:SupplementalCategories '" + a + "'"), "r;s\n");
    list->CommitEdit();
    win::test::PumpUntilIdle();

    list.reset();
    MakeList(a, new CPropertyListItemMultiline(nullptr, 21, 356, u"Supplemental Categories", u"r;s", /*editable=*/1,
                                               /*multiValue=*/1, /*maxLength=*/0));
    const std::string before = Sha(a);
    list->SetFocus();
    ASSERT_TRUE(input::KeyClick(list->GetSafeHwnd(), VK_RETURN));
    win::test::PumpUntilIdle();
    EXPECT_EQ(driver.runs, 1);
    EXPECT_EQ(list->GetOpenEditor(), nullptr);
    EXPECT_EQ(Sha(a), before);
    EXPECT_EQ(Keywords(a), (std::vector<std::string>{"p-q"}));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Which writes refresh the entry (its modified time read again and kept,
// the row stored), seen on a raw picture, whose file no write touches: its
// time, moved behind the list's back, is read and kept after an EXIF write
// (62), not after the catalog's notes (20) nor after a media property
// (170), which the picture refuses (870). An entry that keeps no time reads
// the file's when asked.
TEST_F(ListEditing, refreshesARawsEntryAfterAnExifWriteButNotAfterNotesOrAMediaProperty)
{
    const std::string raw = photos + "/IMG_5952.CR2";
    fs::copy_file(kCameraRaw, raw);
    const std::string before = Sha(raw);
    Open({});
    const auto modified = [&] {
        MetadataValue value;
        FILETIME t{};
        if (!entry->GetMetadataValue(10, value, AccessCached, 1) || !value.GetDateTime(&t))
            return uint64_t(0);
        return uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime;
    };
    const auto touch = [&](const std::string& when) {
        EXPECT_EQ(lumiotest::PeerSystem("touch -d '" + when + "' '" + raw + "'", false), 0);
        WIN32_FILE_ATTRIBUTE_DATA facts{};
        EXPECT_TRUE(::GetFileAttributesExW(W(raw).c_str(), GetFileExInfoStandard, &facts));
        return uint64_t(facts.ftLastWriteTime.dwHighDateTime) << 32 | facts.ftLastWriteTime.dwLowDateTime;
    };
    // The companion first: the write that makes it only tells the frame of the new file.
    MakeList(raw, new CPropertyListItem(nullptr, 62, u"Artist", u"", /*editable=*/1, /*numericOnly=*/0, 4,
                                        /*maxLength=*/0),
             lumio::CPropertyList::kExifGroup);
    Type(u"Ann Lee");
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_TRUE(fs::exists(photos + "/IMG_5952.xmp"));
    // And a catalog row: the first catalog value given to a picture on the
    // disk alone adds its row, which reads the file's facts.
    list.reset();
    MakeList(raw, new CPropertyListItem(nullptr, 20, u"Notes", u"", /*editable=*/1, /*numericOnly=*/0, -1,
                                        /*maxLength=*/0),
             lumio::CPropertyList::kNoGroup);
    Type(u"Catalogued");
    struct Case
    {
        int tag;
        int group;
        const char16_t* typed;
        const char* when;
        bool refreshes;
        bool refused;
    } cases[] = {
        {20, lumio::CPropertyList::kNoGroup, u"Low tide", "2001-02-03 04:05:06", false, false},
        {170, lumio::CPropertyList::kNoGroup, u"Clip", "2002-03-04 05:06:07", false, true},
        {62, lumio::CPropertyList::kExifGroup, u"Bo Berg", "2003-04-05 06:07:08", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        boxes.clear();
        list.reset();
        MakeList(raw, new CPropertyListItem(nullptr, c.tag, u"Row", u"", /*editable=*/1, /*numericOnly=*/0, -1,
                                            /*maxLength=*/0),
                 c.group);
        const uint64_t moved = touch(c.when);
        Type(c.typed);
        // Moved once more: a refreshed entry keeps the time it read.
        const uint64_t later = touch(std::string(c.when).replace(0, 4, "2010"));
        ASSERT_NE(moved, later);
        EXPECT_EQ(modified(), c.refreshes ? moved : later);
        EXPECT_EQ(boxes.size(), c.refused ? 1u : 0u);
    }
    EXPECT_EQ(Sha(raw), before);
    EXPECT_EQ(Peer("exiftool -s3 -XMP-dc:Creator '" + photos + "/IMG_5952.xmp'"), "Bo Berg\n");
    CWideString notes;
    ASSERT_TRUE(entry->GetNotes(notes, AccessReload));
    EXPECT_EQ(N(notes.GetText() ? notes.GetText() : u""), "Low tide");
}

} // namespace list_editing_test
