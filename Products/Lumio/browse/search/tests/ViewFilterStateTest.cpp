// The view filter's scope between runs: the mode and the table of contents
// always; with "StartInLastDir" on the folders (item-ID lists, archives
// joined by "|"), the categories, ratings, metadata values and date ranges,
// each as another program reads the hive (the sqlite3 tool on registry.db),
// and restored by the next filter; short arrays, lengths past the end, gone
// folders and gone categories.
#include "Common/catalog/Category.h"
#include "Common/items/DataManager.h"
#include "Common/items/ItemIDList.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/tests/OptionsTestSupport.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "ViewFilterTestSupport.h"
#include "Products/Lumio/browse/tests/HostBrowserFake.h"
#include "Products/Lumio/browse/tests/TestCatalog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace viewfilterstatetest
{
namespace fs = std::filesystem;
using optionstest::DwordHex;
using optionstest::Stored;
using optionstest::TextHex;

std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// Two upper-case digits for each byte, the form in which the stored binary values are compared.
// The buffer has room for the two digits and the closing zero.
std::string Hex(const std::vector<BYTE>& bytes)
{
    std::string hex;
    char buffer[3];
    for (BYTE b : bytes)
    {
        std::snprintf(buffer, sizeof buffer, "%02X", b);
        hex += buffer;
    }
    return hex;
}

// Little-endian bytes of a value, written out by hand.
std::vector<BYTE> LE(uint64_t value, int size)
{
    // The lowest byte comes first: LE(100000, 4) is A0 86 01 00, as 100000 is 0x186A0. size must
    // not go above 8, since a shift by 64 bits or more is undefined.
    std::vector<BYTE> bytes;
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    return bytes;
}

std::vector<BYTE> operator+(std::vector<BYTE> a, const std::vector<BYTE>& b)
{
    // a is the function's own copy, so joining leaves the left operand as it was and a chain of +
    // can build up a whole record from its parts.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A SYSTEMTIME's 16 bytes: year, month, day of the week, day, hour, minute,
// second, milliseconds.
std::vector<BYTE> SystemTimeBytes(int year, int month, int weekday, int day, int hour, int minute, int second)
{
    // The day of the week stands between month and day, which is easy to get wrong in a call. 5
    // March 2009, a Thursday, is (2009, 3, 4, 5, ...) and starts D9 07 03 00 04 00 05 00.
    return LE(year, 2) + LE(month, 2) + LE(weekday, 2) + LE(day, 2) + LE(hour, 2) + LE(minute, 2) + LE(second, 2) +
           LE(0, 2);
}

using viewfiltertest::FileTimeAt;
using viewfiltertest::Range;

// Builds value nodes back from the blob under one field node (what the
// category tree's provider does with the fields it knows).
void DecodeUnderField(void* context, const BYTE* bytes, size_t size,
                      std::vector<std::unique_ptr<CMetadataValueNode>>& out)
{
    // context is the pointer given to MakeFilter together with this function. It must be a field
    // node that outlives the new values' making, as each of them is built under it from the text
    // in its record.
    const auto* field = static_cast<const CMetadataFieldNode*>(context);
    for (const ValueSelectionRecord& record : DecodeValueRecords(bytes, size))
        out.push_back(std::make_unique<CMetadataValueNode>(*field, record.displayText));
}

// Each test writes to a registry hive of its own and reads it back, either through a second filter
// or through another program. A filter lives in a block of its own where its destructor has to
// store the scope before the test looks at the values.
class ViewFilterState : public optionstest::OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        win::test::InitGui();
        // A data manager without a catalog, for the tests that need folders and archives only.
        // Entries uses it as long as the host has no data manager set.
        plainData = std::make_unique<CDataManager>(u"", 0);
        plainData->Initialize();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        host = std::make_unique<browsetest::HostBrowserFake>(store.get());
        // Answers each message box with OK and keeps the request, so no window waits for a click
        // and a test can count the boxes and look at their type.
        previous = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // First, because the installed answerer points into this fixture. Then the host goes
        // before the catalog and the store it holds pointers to.
        win::SetMessageBoxAnswerer(previous);
        host.reset();
        catalog.reset();
        store.reset();
        plainData.reset();
        OptionsTest::TearDown();
    }
    std::string Path(const std::string& name) const { return dir + "/files/" + name; }
    void StartInLastDir(int on) { store->GetBrowserOptions().Lock()->startInLastDir = on; }
    // Init is where the stored scope is read, so a test must set the options and the stored values
    // before it calls this. quiet is FALSE here, which lets the message about missing folders
    // through to the answerer. The destructor of the returned filter stores the scope again.
    std::unique_ptr<CViewFilter> MakeFilter(MetadataBlobDecoder decoder = nullptr, void* context = nullptr)
    {
        auto filter = std::make_unique<CViewFilter>();
        filter->Init(ViewFilterInit{.browser = host.get(),
                                    .quiet = FALSE,
                                    .decodeMetadata = decoder,
                                    .decodeContext = context});
        return filter;
    }
    CDirRefTable Entries(const std::vector<std::string>& paths)
    {
        CDirRefTable table;
        // Takes the catalog's manager when the test has set one, so that the entries come from the
        // same manager the filter works with.
        CDataManager* data = host->dataManager ? host->dataManager : plainData.get();
        for (const std::string& path : paths)
            table.Add(data->GetDirEntry(W(path).c_str()));
        return table;
    }
    // The stored value by name (type -1 when missing), read with sqlite3.
    Stored Value(const std::string& name)
    {
        // The value is read by a separate program from the database file, so this process closes
        // its hives first.
        win32::CloseRegistryHives();
        return Find(kProductKeyPath, name);
    }
    void SetDword(const WCHAR* name, DWORD value)
    {
        CSettingsKey key(HKEY_CURRENT_USER, kProductKeyPath);
        key.SetDWORD(name, value);
    }
    void SetBinary(const WCHAR* name, const std::vector<BYTE>& bytes)
    {
        CSettingsKey key(HKEY_CURRENT_USER, kProductKeyPath);
        key.SetBinary(name, bytes.data(), DWORD(bytes.size()));
    }
    void SetText(const WCHAR* name, const std::u16string& text)
    {
        CSettingsKey key(HKEY_CURRENT_USER, kProductKeyPath);
        key.SetString(name, text.c_str());
    }
    // The stored array of one item-ID list per folder.
    static std::vector<BYTE> FolderArray(const std::vector<std::string>& folders)
    {
        // Each record is a 4-byte length followed by that many bytes of item-ID list, without
        // padding. Two folders with lists of 40 and 50 bytes would make 4 + 40 + 4 + 50 = 98
        // bytes.
        std::vector<BYTE> array;
        for (const std::string& folder : folders)
        {
            LPITEMIDLIST list = PathToPidl(W(folder).c_str(), nullptr);
            const uint32_t length = GetPIDLSize(list);
            array = array + LE(length, 4);
            // Taken after the length is appended and before the array grows, so it is the place
            // where the list's own bytes begin. The list belongs to the caller and is freed once
            // it has been copied.
            const size_t at = array.size();
            array.resize(at + length);
            std::memcpy(array.data() + at, list, length);
            ShellFree(list);
        }
        return array;
    }
    std::string Pictures()
    {
        CWideString name, parsing;
        GetPicturesFolderInfo(name, parsing);
        return N(parsing.GetText() ? parsing.GetText() : u"");
    }

    std::unique_ptr<CDataManager> plainData;
    std::unique_ptr<COptions> store;
    std::unique_ptr<browsetest::HostBrowserFake> host;
    browsetest::TestCatalogPtr catalog;
    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxAnswerer previous;
};

TEST_F(ViewFilterState, storesTheWholeScopeAsTheHiveHoldsItAndTheNextFilterRestoresIt)
{
    fs::create_directories(Path("holiday"));
    fs::create_directories(Path("work"));
    // Two letters are all the file holds. It is handled as an archive all the same and is stored
    // with the archives, not with the folders.
    std::ofstream(Path("album.zip")) << "PK";
    std::ofstream(Path("second.zip")) << "PK";
    std::string error;
    catalog = browsetest::MakeTestCatalog(dir + "/files", {"a"}, error);
    ASSERT_TRUE(catalog) << error;
    host->dataManager = browsetest::GetTestCatalogManager(*catalog);
    const INT64 beach = browsetest::MakeTestCategory(*catalog, u"Beach");
    const INT64 snow = browsetest::MakeTestCategory(*catalog, u"Snow");
    ASSERT_GT(beach, 0);
    ASSERT_GT(snow, 0);
    CMetadataFieldNode field(CMetadataFieldNode::Options{.displayName = CString(u"Camera")});
    CMetadataValueNode canon(field, CString(u"Canon")), nikon(field, CString(u"Nikon"));
    const FILETIME march5 = FileTimeAt(2009, 3, 5, 14, 0, 0), march5End = FileTimeAt(2009, 3, 5, 14, 59, 59);
    // Set before the first filter is made; both storing and restoring the whole scope depend on
    // it.
    StartInLastDir(1);
    {
        auto filter = MakeFilter();
        // Folders and archives are mixed on purpose. Storing sorts them into two values: holiday
        // and work go into the binary array, the two zip files into the joined text, each group in
        // its own order.
        filter->ReplaceFolders(Entries({Path("holiday"), Path("album.zip"), Path("work"), Path("second.zip")}));
        const CCategory beachCategory(CString(u"Beach"), 0, beach, 0), snowCategory(CString(u"Snow"), 0, snow, 0);
        filter->ReplaceCategories({&beachCategory, &snowCategory});
        filter->ReplaceRatings({3, 0, 1});
        filter->ReplaceMetadataValues({&canon, &nikon});
        // The second range has no start, to see that an open range survives being stored.
        filter->ReplaceDateRanges({Range(march5, march5End), Range(FILETIME{}, march5End)});
        filter->SetCatBrowsingType(CViewFilter::kCatRatings | CViewFilter::kCatMetadata);
        filter->SetMode(0x13);
        // Turns the table of contents on from its initial off, which is why 1 is expected below.
        // The filter then ends with the block, and that writes the values.
        filter->ToggleTOCInUse();
    }
    // Every value as another program reads it: types 4 (DWORD), 3 (binary), 1 (text).
    struct Expected
    {
        std::string name;
        int type;
        std::string hex;
    };
    const std::vector<BYTE> folders = FolderArray({Path("holiday"), Path("work")});
    std::vector<const CMetadataValueNode*> values = {&canon, &nikon};
    // EncodeValues writes through a plain pointer, so the buffer has to have its full size
    // beforehand.
    std::vector<BYTE> blob(EncodedSize(values));
    EncodeValues(values, blob.data());
    // The counts go with records of a fixed size: 8 bytes for a category id, 4 for a rating, 32
    // for a date range, which is two times of 16 bytes. Two ranges thus make 64 bytes. The folder
    // array has records of varying length, so its size in bytes is stored next to the count.
    const std::vector<Expected> expected = {
        {"ViewFilterMode", REG_DWORD, DwordHex(0x13)},
        {"TOCInUse", REG_DWORD, DwordHex(1)},
        {"ViewFilterSavedShelfDiscFolderCount", REG_DWORD, DwordHex(0)},
        {"ViewFilterSavedArchiveFolderCount", REG_DWORD, DwordHex(2)},
        {"ViewFilterSavedArchiveFolder", REG_SZ, TextHex(W(Path("album.zip") + "|" + Path("second.zip")))},
        {"ViewFilterSavedFolderCount", REG_DWORD, DwordHex(2)},
        {"ViewFilterSavedFolderPIDLArraySize", REG_DWORD, DwordHex(uint32_t(folders.size()))},
        {"ViewFilterSavedFolder", REG_BINARY, Hex(folders)},
        {"CatBrowsingType", REG_DWORD, DwordHex(0x14)},
        {"ViewFilterSavedCatCount", REG_DWORD, DwordHex(2)},
        {"ViewFilterSavedCat", REG_BINARY, Hex(LE(uint64_t(beach), 8) + LE(uint64_t(snow), 8))},
        {"ViewFilterSavedRatingsCount", REG_DWORD, DwordHex(3)},
        {"ViewFilterSavedRatings", REG_BINARY, Hex(LE(3, 4) + LE(0, 4) + LE(1, 4))},
        {"ViewFilterSavedMetadata", REG_BINARY, Hex(blob)},
        {"ViewFilterSavedMetadataSize", REG_DWORD, DwordHex(uint32_t(blob.size()))},
        {"ViewFilterSavedCalDateRangesCount", REG_DWORD, DwordHex(2)},
        // 2009-03-05 was a Thursday (4); a zero start is sixteen zero bytes.
        {"ViewFilterSavedCalDateRanges", REG_BINARY,
         Hex(SystemTimeBytes(2009, 3, 4, 5, 14, 0, 0) + SystemTimeBytes(2009, 3, 4, 5, 14, 59, 59) +
             std::vector<BYTE>(16, 0) + SystemTimeBytes(2009, 3, 4, 5, 14, 59, 59))},
    };
    for (const Expected& e : expected)
    {
        const Stored stored = Value(e.name);
        EXPECT_EQ(stored.type, e.type) << e.name;
        EXPECT_EQ(stored.hex, e.hex) << e.name;
    }
    // No disc folder: the disc array is not written.
    EXPECT_EQ(Value("ViewFilterSavedShelfDiscFolder").type, -1);

    // The stored metadata is a blob that cannot say which field it belongs to by itself, so the
    // second filter is given a decoder and the field node to build the values under.
    auto next = MakeFilter(&DecodeUnderField, &field);
    EXPECT_EQ(next->GetMode(), 0x13u);
    EXPECT_TRUE(next->IsTOCInUse());
    EXPECT_EQ(next->GetCatBrowsingType(), 0x14u);
    // Ordinary folders first, then the archives: the order of the values.
    std::vector<std::u16string> paths;
    for (const std::string& p : {Path("album.zip"), Path("second.zip"), Path("holiday"), Path("work")})
        paths.push_back(W(p));
    // Both lists are sorted before the comparison, so this checks that the same four paths come
    // back and leaves their order open.
    std::vector<std::u16string> restored = next->GetFolderPaths();
    std::sort(restored.begin(), restored.end());
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(restored, paths);
    ASSERT_EQ(next->GetCategories().size(), 2u);
    EXPECT_EQ(next->GetCategories()[0]->GetID(), beach);
    // Just the ids were stored, so the name has to come from the catalog when the scope is
    // restored.
    EXPECT_EQ(CString(next->GetCategories()[0]->GetName()), CString(u"Beach"));
    EXPECT_EQ(next->GetCategories()[1]->GetID(), snow);
    // Order and the rating 0 are kept; 0 is a value like the others here and not the end of the
    // list.
    EXPECT_EQ(next->GetRatings(), (std::vector<int>{3, 0, 1}));
    ASSERT_EQ(next->GetMetadataValues().size(), 2u);
    EXPECT_EQ(next->GetMetadataValues()[0]->GetDisplayText(), CString(u"Canon"));
    EXPECT_EQ(next->GetMetadataValues()[1]->GetDisplayText(), CString(u"Nikon"));
    ASSERT_EQ(next->GetDateRanges().size(), 2u);
    FILETIME start{}, end{};
    next->GetDateRanges()[0].GetStart(start);
    next->GetDateRanges()[0].GetEnd(end);
    // The stored form goes down to milliseconds and the test's times are whole seconds, so nothing
    // is lost on the way and the comparison can be exact.
    EXPECT_EQ(CompareFileTime(&start, &march5), 0);
    EXPECT_EQ(CompareFileTime(&end, &march5End), 0);
    next->GetDateRanges()[1].GetStart(start);
    // Sixteen zero bytes are not a valid date, yet they must come back as a zero start and not
    // drop the range.
    EXPECT_TRUE(start.dwLowDateTime == 0 && start.dwHighDateTime == 0);
    EXPECT_TRUE(boxes.empty());
    // The filter goes while the host still has its data manager, since its destructor stores the
    // scope once more.
    next.reset();
    host->dataManager = nullptr;
}

TEST_F(ViewFilterState, withStartInLastDirOffOnlyTheModeAndTheTableOfContentsAreKept)
{
    fs::create_directories(Path("holiday"));
    StartInLastDir(0);
    {
        auto filter = MakeFilter();
        EXPECT_FALSE(filter->HasRestoredScope());
        EXPECT_EQ(filter->GetFolderCount(), 0) << "the scope stays empty until the first browse";
        // Gives the filter a folder and a rating to store. The values missing below are then
        // missing because of the option and not because the scope was empty.
        filter->SetFolderPaths({W(Path("holiday"))});
        filter->ReplaceRatings({4});
    }
    EXPECT_EQ(Value("ViewFilterMode").hex, DwordHex(1));
    EXPECT_EQ(Value("TOCInUse").hex, DwordHex(0));
    for (const char* name : {"ViewFilterSavedFolderCount", "ViewFilterSavedFolder", "CatBrowsingType",
                             "ViewFilterSavedRatingsCount", "ViewFilterSavedMetadataSize"})
        EXPECT_EQ(Value(name).type, -1) << name << " is not kept";
    // Stored values are not read either.
    SetDword(u"ViewFilterSavedRatingsCount", 1);
    SetBinary(u"ViewFilterSavedRatings", LE(5, 4));
    // The rating stored just before is well formed and would be restored with the option on, so an
    // empty list here shows that it was not read.
    auto next = MakeFilter();
    EXPECT_TRUE(next->GetRatings().empty());
    EXPECT_EQ(next->GetFolderCount(), 0);
}

TEST_F(ViewFilterState, restoresWhatStillExistsAndSaysSoWhenNoFolderDoes)
{
    fs::create_directories(Path("kept"));
    std::ofstream(Path("album.zip")) << "PK";
    StartInLastDir(1);
    struct Case
    {
        const char* what;
        std::vector<std::string> stored;
        std::string archives;
        DWORD categories; // stored count of gone categories
        std::vector<std::string> restored;
        bool pictures; // the pictures folder is the scope
        size_t messages;
    };
    // A message belongs to a loss: it appears when folders were stored and none of them is left.
    // With nothing stored at all the pictures folder is used without a word, and stored categories
    // are scope enough, even if they are gone.
    const std::vector<Case> cases = {
        {"one folder gone, one kept", {Path("gone"), Path("kept")}, "", 0, {Path("kept")}, false, 0},
        {"an archive browsed as a folder", {}, Path("album.zip") + "|" + Path("gone.zip"), 0, {Path("album.zip")},
         false, 0},
        {"every stored folder gone", {Path("gone")}, "", 0, {}, true, 1},
        {"nothing stored at all", {}, "", 0, {}, true, 0},
        // Categories were stored: no folder is added for them.
        {"only categories stored, all gone", {}, "", 2, {}, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<BYTE> array = FolderArray(c.stored);
        // Each case writes every value it depends on. The filter of the case before stores its
        // catalog part again when it is destroyed, so nothing in the hive can be taken as left
        // over from the test itself.
        SetDword(u"ViewFilterSavedFolderCount", DWORD(c.stored.size()));
        SetDword(u"ViewFilterSavedFolderPIDLArraySize", DWORD(array.size()));
        SetBinary(u"ViewFilterSavedFolder", array);
        SetDword(u"ViewFilterSavedArchiveFolderCount", c.archives.empty() ? 0 : 2);
        SetText(u"ViewFilterSavedArchiveFolder", W(c.archives));
        SetDword(u"ViewFilterSavedCatCount", c.categories);
        // Both ids are written in each case and the count next to them decides: with a count of 0
        // they are not read. This test makes no catalog, so neither id can be found.
        SetBinary(u"ViewFilterSavedCat", LE(77, 8) + LE(78, 8));
        boxes.clear();
        auto filter = MakeFilter();
        filter->SetPersistFolders(false); // what the test stored stays for the next case
        std::vector<std::u16string> expected;
        // The place of the pictures folder depends on the machine, so it is asked for when the
        // test runs and cannot stand in the table.
        for (const std::string& folder : c.pictures ? std::vector<std::string>{Pictures()} : c.restored)
            expected.push_back(W(folder));
        EXPECT_EQ(filter->GetFolderPaths(), expected);
        // A category whose id is gone comes back as an empty category.
        ASSERT_EQ(filter->GetCategories().size(), c.categories);
        for (const auto& category : filter->GetCategories())
        {
            EXPECT_EQ(category->GetID(), 0);
            EXPECT_EQ(CString(category->GetName()), CString(u""));
        }
        // Ends the test on a wrong count, so that boxes[0] below is not read from an empty list.
        ASSERT_EQ(boxes.size(), c.messages);
        if (c.messages)
        {
            EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
        }
        SetDword(u"ViewFilterSavedCatCount", 0);
        filter.reset();
    }
}

TEST_F(ViewFilterState, readsOnlyWholeRecordsAndStopsWhereALengthRunsPastTheEnd)
{
    fs::create_directories(Path("first"));
    fs::create_directories(Path("second"));
    StartInLastDir(1);
    std::vector<BYTE> array = FolderArray({Path("first"), Path("second")});
    // The second list's length runs past the end.
    const size_t second = FolderArray({Path("first")}).size();
    const std::vector<BYTE> tooLong = LE(100000, 4);
    // Overwrites four bytes and leaves the array's size as it is. The second length now claims
    // 100000 bytes where far fewer follow, so the reader has to stop there and keep the first
    // folder.
    std::copy(tooLong.begin(), tooLong.end(), array.begin() + std::ptrdiff_t(second));
    SetDword(u"ViewFilterSavedFolderCount", 2);
    SetDword(u"ViewFilterSavedFolderPIDLArraySize", DWORD(array.size()));
    SetBinary(u"ViewFilterSavedFolder", array);
    // Counts above what the arrays hold: the whole records are used, the
    // broken tail is not.
    SetDword(u"ViewFilterSavedRatingsCount", 4);
    // Ten bytes, 4 + 4 + 2, under a count of 4. Two ratings are whole, so 2 and 5 come back and
    // the two loose bytes are dropped.
    SetBinary(u"ViewFilterSavedRatings", LE(2, 4) + LE(5, 4) + LE(1, 2));
    SetDword(u"ViewFilterSavedCalDateRangesCount", 3);
    // Three times of 16 bytes, 48 in all, under a count of 3. A range needs 32, so the first pair
    // is used and the start without an end is left out.
    SetBinary(u"ViewFilterSavedCalDateRanges",
              SystemTimeBytes(2009, 1, 4, 1, 0, 0, 0) + SystemTimeBytes(2009, 12, 4, 31, 23, 0, 0) +
                  SystemTimeBytes(2010, 1, 5, 1, 0, 0, 0));
    auto filter = MakeFilter();
    filter->SetPersistFolders(false);
    EXPECT_EQ(filter->GetFolderPaths(), std::vector<std::u16string>{W(Path("first"))});
    EXPECT_EQ(filter->GetRatings(), (std::vector<int>{2, 5}));
    ASSERT_EQ(filter->GetDateRanges().size(), 1u);
    FILETIME end{};
    filter->GetDateRanges()[0].GetEnd(end);
    const FILETIME december31 = FileTimeAt(2009, 12, 31, 23, 0, 0);
    EXPECT_EQ(CompareFileTime(&end, &december31), 0);
}

TEST_F(ViewFilterState, leavingWithoutPersistedFoldersKeepsTheStoredFoldersAsTheyWere)
{
    fs::create_directories(Path("old"));
    fs::create_directories(Path("new"));
    StartInLastDir(1);
    {
        auto filter = MakeFilter();
        // The block's end stores this folder and so makes the state that the second filter must
        // leave untouched.
        filter->SetFolderPaths({W(Path("old"))});
    }
    const Stored before = Value("ViewFilterSavedFolder");
    // Makes sure the starting point is what the test thinks it is; otherwise two equal but wrong
    // values would pass for unchanged ones.
    ASSERT_EQ(before.hex, Hex(FolderArray({Path("old")})));
    {
        auto filter = MakeFilter();
        // Called after Init has already restored "old". The switch acts on what is stored at the
        // end, not on what was read at the start.
        filter->SetPersistFolders(false);
        filter->SetFolderPaths({W(Path("new"))});
        filter->ReplaceRatings({5});
    }
    EXPECT_EQ(Value("ViewFilterSavedFolder").hex, before.hex);
    // The count is checked with the array, because the two are read together and have to fit each
    // other.
    EXPECT_EQ(Value("ViewFilterSavedFolderCount").hex, DwordHex(1));
    // The catalog part is stored all the same.
    EXPECT_EQ(Value("ViewFilterSavedRatings").hex, Hex(LE(5, 4)));
    auto next = MakeFilter();
    EXPECT_EQ(next->GetFolderPaths(), std::vector<std::u16string>{W(Path("old"))});
}

TEST_F(ViewFilterState, theModeAndCriteriaAnswerTheAccessorsAndTheTitle)
{
    auto filter = MakeFilter();
    struct Case
    {
        DWORD mode, cat;
        int folders, categories, ratings;
        bool pending;
        bool organize;
        int count;
        UINT title;
        bool single;
    };
    // A single folder means mode 0x01 with exactly one folder; 0x03 with one folder is not. The
    // count adds categories and ratings, 1 + 2 = 3 in the fourth row, and the bits 0x01 and 0x08
    // count as one criterion each. The metadata bit 0x10 makes the category count for nothing. For
    // the title organize goes before folders (0x03), and combined goes before both (0x13).
    const Case cases[] = {
        {0x01, 0x00, 1, 0, 0, false, false, 0, CViewFilter::kTitleFolders, true},
        {0x01, 0x00, 2, 0, 0, false, false, 0, CViewFilter::kTitleFolders, false},
        {0x03, 0x00, 1, 1, 0, false, true, 1, CViewFilter::kTitleOrganize, false},
        {0x02, 0x04, 0, 1, 2, false, true, 3, CViewFilter::kTitleOrganize, false},
        {0x02, 0x10, 0, 1, 0, false, false, 0, CViewFilter::kTitleMetadata, false},
        {0x02, 0x01, 0, 0, 0, false, true, 1, CViewFilter::kTitleOrganize, false},
        {0x02, 0x08, 0, 0, 0, false, true, 1, CViewFilter::kTitleOrganize, false},
        {0x04, 0x00, 0, 0, 0, false, false, 0, CViewFilter::kTitleCalendar, false},
        {0x08, 0x00, 0, 0, 0, false, false, 0, CViewFilter::kTitleSearch, false},
        {0x13, 0x00, 1, 0, 0, false, false, 0, CViewFilter::kTitleCombined, false},
        {0x00, 0x00, 0, 0, 0, false, false, 0, CViewFilter::kTitleNone, false},
    };
    fs::create_directories(Path("a"));
    fs::create_directories(Path("b"));
    const CCategory category(CString(u"Trips"), 0, 9, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " bits " << c.cat);
        // The filter is shared by the rows, so mode, bits, folders, categories and ratings are all
        // set again for each of them.
        filter->SetMode(c.mode);
        filter->SetCatBrowsingType(c.cat);
        std::vector<std::u16string> folders;
        for (int i = 0; i < c.folders; ++i)
            folders.push_back(W(Path(i ? "b" : "a")));
        filter->SetFolderPaths(folders);
        // The same category is listed as often as the row asks, and the rating 3 likewise.
        // Criteria are counted by entries and not by different values, so two ratings of 3 count
        // as 2.
        filter->ReplaceCategories(std::vector<const CCategory*>(size_t(c.categories), &category));
        filter->ReplaceRatings(std::vector<int>(size_t(c.ratings), 3));
        EXPECT_EQ(filter->HasOrganizeCriteria(), c.organize);
        EXPECT_EQ(filter->CountOrganizeCriteria(), c.count);
        EXPECT_EQ(filter->GetTitleId(), c.title);
        EXPECT_EQ(filter->IsSingleFolderMode(), c.single);
        EXPECT_EQ(filter->IsCombinedBrowsing(), (c.mode & 0x10) != 0);
        // The copies follow the mode.
        CDirRefTable copied;
        filter->CopyEntryTable(copied, FALSE);
        // Folders are copied when the mode has the folder bit or the combined bit, 0x01 or 0x10.
        // For categories it is the organize bit or the combined bit, 0x02 or 0x10. The metadata
        // row shows that copying and counting differ: its one category is copied though it counts
        // as no criterion.
        EXPECT_EQ(copied.GetCount(), (c.mode & 0x11) ? c.folders : 0);
        std::vector<std::unique_ptr<CCategory>> categories;
        filter->CopyCategories(categories);
        EXPECT_EQ(int(categories.size()), (c.mode & 0x12) ? c.categories : 0);
    }
    filter->SetPersistFolders(false);
}
} // namespace viewfilterstatetest
