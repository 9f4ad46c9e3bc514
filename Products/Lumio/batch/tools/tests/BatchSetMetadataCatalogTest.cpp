// The set-metadata tool over catalogued camera JPEGs (a catalog in the
// test's own folder): choices kept, cleared and taken from other fields
// (the urgency from the rating, the rating from the object cycle and from
// an integer field), dates left alone or kept under only-empty, the field
// menu's offers, the write rules of one item on one file (only-empty and
// equal values write nothing, stars, a read-only entry's catalog text
// refused while its EXIF field is written), categories by name, a run's
// failure and truncation lines, and the known values of a keyword field.
#include "ToolTestSupport.h"

#include "Common/items/Asset.h"
#include "Common/metadata/LookupList.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/batch/tools/BatchSetMetadata.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/properties/MultiValueOwner.h"
#include "TestCatalog.h"

#include <sys/stat.h>

#include <set>

namespace batch_set_metadata_catalog_test
{
using namespace tooltest;
using namespace batchsetmetadata;

// The path ends in a slash because the sample names are appended to it as they stand. The sample
// pictures must be on the machine: fs::copy_file throws when one is not there, and SetUp fails
// with it.
const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
// kTagPixelX is the integer field the rating is taken from below, and kTagArtist the EXIF field
// written on the read-only entry.
constexpr int kTagArtist = 62, kTagPixelX = 97;
constexpr int kTagIptcHeadline = 372, kTagIptcDateCreated = 361;

// Three sample pictures are copied to cat/a.jpg, b.jpg and c.jpg by SetUp, and Open then builds a
// catalog over them. The two steps are apart so that a test can change the files first, with
// exiftool or chmod, and have the catalog read them in that state. The same index names one
// picture in paths, in files and in the helpers Exif and Rating. Exif asks the file through an
// outside program, while Rating asks the catalog entry.
class CatalogSetMetadata : public ToolTest
{
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        InitCommonControls();
        const char* samples[] = {"f3-exif.jpg", "f6-exif.jpg", "has-lens-info.jpg"};
        fs::create_directories(Path("cat"));
        // The names run from 'a' by index, so i = 1 gives cat/b.jpg. Open hands the same three
        // names to MakeTestCatalog, so a changed name must be changed there too.
        for (int i = 0; i < 3; ++i)
        {
            paths.push_back(Path("cat/" + std::string(1, char('a' + i)) + ".jpg"));
            fs::copy_file(kSamples + samples[i], paths.back());
        }
    }
    // The catalog over the folder, opened; the entries from its data manager.
    void Open()
    {
        // An ASSERT in a helper ends the helper and not the test that called it, which is why the
        // tests wrap Open in ASSERT_NO_FATAL_FAILURE.
        std::string error;
        catalog = browsetest::MakeTestCatalog(Path("cat"), {"a", "b", "c"}, error);
        ASSERT_TRUE(catalog) << error;
        manager = browsetest::GetTestCatalogManager(*catalog);
        // The host is pointed at the catalog's own data manager for as long as the catalog is
        // open. TearDown has to point it back before the catalog goes.
        host.dataManager = manager;
        handler = manager->GetMetadataHandler();
        ASSERT_NE(handler, nullptr);
        // The table is filled in the order of paths, so files.GetAt(i) is the entry of paths[i].
        // The entries come from the catalog's manager, which is what lets ratings and captions be
        // read and set in the catalog.
        files = CDirRefTable();
        for (const std::string& p : paths)
            files.Add(manager->GetDirEntry(W(p).c_str()));
    }
    void TearDown() override
    {
        // The tables let go of their entries and the host gets its former data manager back before
        // catalog.reset(). The other order would leave the entries and the host pointing at a
        // manager whose catalog is gone.
        files = CDirRefTable();
        changed.RemoveAll();
        host.dataManager = &data;
        catalog.reset();
        ToolTest::TearDown();
    }
    // Makes a tool over all three files. It is given addresses of the fixture's tables and
    // counter, so it must not outlive the fixture. Tests that need one file build the tool
    // themselves and pass a table of their own.
    std::unique_ptr<CBatchSetMetadata> Tool()
    {
        auto tool = std::make_unique<CBatchSetMetadata>(&host, &changed, &added, &removed, &categoriesMade,
                                                        u"Lumio.chm", TRUE);
        tool->SetFiles(&files);
        tool->Initialize(productKey);
        return tool;
    }
    // Gives an item as the class whose setters the test needs. The cast also yields null when the
    // item is of another class, and the failure then names the item.
    template <class Item> static Item& ItemOf(CBatchSetMetadata& tool, const WCHAR* name)
    {
        auto* item = dynamic_cast<Item*>(tool.FindItem(name));
        EXPECT_NE(item, nullptr) << N(name);
        return *item;
    }
    // A window of its own for the pop-up menus' owner.
    static HWND HostWindow()
    {
        // A window class can be registered once under its name in a process, so the call sits in
        // the initializer of a static and later tests reuse the registration.
        static const ATOM registered = [] {
            WNDCLASSW type{};
            type.lpfnWndProc = DefWindowProcW;
            type.lpszClassName = u"SetMetadataTestHost";
            return RegisterClassW(&type);
        }();
        (void)registered;
        // The window is created without WS_VISIBLE and is never shown. The caller destroys it.
        return CreateWindowExW(0, u"SetMetadataTestHost", u"host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
    }
    // Runs the tool with no progress callback, so nothing can stop it part way.
    static int Run(CBatchSetMetadata& tool) { return tool.Process(nullptr, nullptr, nullptr); }
    // One file of the run alone.
    CDirRefTable Only(int i)
    {
        // The table is returned by value while SetFiles takes an address. Callers therefore keep
        // it in a local variable declared before the tool, so that it outlives the tool.
        CDirRefTable one;
        one.Add(files.GetAt(i));
        return one;
    }
    std::string Exif(const std::string& tags, int file)
    {
        // With -s3 exiftool prints bare values, one line for each tag that is present, and -sep
        // joins the parts of a list with ';'. A tag the file lacks prints nothing, so an empty
        // string means that none of the tags asked for is there.
        return PeerText("/usr/bin/exiftool -s3 -sep ';' " + tags + " " + Quote(paths[size_t(file)]));
    }
    // The entry's catalog rating as the catalog gives it (-1: none).
    int Rating(int file)
    {
        // A missing value and one that is not an integer both give -1. The tests for a cleared
        // rating accept anything up to 0, so they hold whether clearing leaves a 0 or no value.
        MetadataValue value;
        int rating = -1;
        if (!files.GetAt(file)->GetMetadataValue(kTagRating, value, 0, 1) || !value.GetInteger(&rating))
            return -1;
        return rating;
    }
    // Copies the entries of a field's lookup list in list order, so a test can name an entry by
    // its index. A field with no list gives an empty vector. The handler is null until Open has
    // run.
    std::vector<CMetaLookupItemRec> ListOf(int tag)
    {
        std::vector<CMetaLookupItemRec> items;
        CLookupList* list = handler->GetTagField(tag)->GetLookupList();
        for (int i = 0; list && i < list->GetCount(); ++i)
        {
            CMetaLookupItemRec item;
            if (list->GetAt(i, item))
                items.push_back(item);
        }
        return items;
    }
    std::vector<std::string> paths;
    browsetest::TestCatalogPtr catalog;
    // Both pointers belong to the open catalog and are null before Open. They are of no use after
    // catalog.reset().
    CDataManager* manager = nullptr;
    CMetadataHandler* handler = nullptr;
    // Tools hold the addresses of these tables, and several tools within a test share them.
    CDirRefTable files, changed, added, removed;
    int categoriesMade = 0;
};

// The blocks build on one another and cannot change places: the first sets the ratings the second
// reads, and the third replaces them through the object cycle. The last block writes its own
// number before each rating.
TEST_F(CatalogSetMetadata, keepsClearsAndTakesChoicesFromOtherFields)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::vector<CMetaLookupItemRec> urgency = ListOf(kTagIptcUrgency), cycle = ListOf(kTagIptcObjectCycle);
    // The sizes are asserted because entries are picked by index below, up to urgency[4] and
    // cycle[2].
    ASSERT_EQ(urgency.size(), 8u);
    ASSERT_EQ(cycle.size(), 3u);
    {
        // Ratings 0, 3 and 5 through the rating's own entries.
        for (int i : {0, 1, 2})
        {
            // A tool gives a typed choice to all its files, so three different ratings take three
            // runs over one file each.
            CDirRefTable one = Only(i);
            auto tool = std::make_unique<CBatchSetMetadata>(&host, &changed, &added, &removed, &categoriesMade,
                                                            u"Lumio.chm", TRUE);
            tool->SetFiles(&one);
            tool->Initialize(productKey);
            ItemOf<CBatchSetMetadata::CComboItem>(*tool, u"BatchSetMetadataDBRating").SetValue(i == 0 ? 0 : i == 1 ? 3 : 5);
            ASSERT_EQ(Run(*tool), kProcessDone) << i;
        }
        EXPECT_EQ(Rating(0), 0);
        EXPECT_EQ(Rating(1), 3);
        EXPECT_EQ(Rating(2), 5);
    }
    {
        // Keep (6) leaves the ratings; the urgency follows them: 0 clears, n
        // picks entry n - 1.
        auto tool = Tool();
        // 6 is the entry that keeps a rating, so this run must change the urgency and leave its
        // source as it was.
        ItemOf<CBatchSetMetadata::CComboItem>(*tool, u"BatchSetMetadataDBRating").SetValue(6);
        auto& urgent = ItemOf<CBatchSetMetadata::CComboItem>(*tool, u"BatchSetMetadataIptcUrgency");
        urgent.SetFieldValue(kTagRating);
        // The arguments are the file's index, the column (1 is the value) and the item. File b has
        // rating 3, so its preview is the text of entry 3 - 1 = 2. An entry without text compares
        // as empty.
        EXPECT_EQ(tool->GetPreviewText(1, 1, &urgent).ToUtf8(), N(urgency[2].value.GetText() ? urgency[2].value.GetText() : u""));
        EXPECT_EQ(tool->GetPreviewText(0, 1, &urgent).ToUtf8(), "");
        EXPECT_EQ(Run(*tool), kProcessDone) << BoxTexts();
        EXPECT_EQ(Rating(1), 3);
        // With -n exiftool prints the stored value and not a description of it, so it can be
        // compared with an entry's key. Rating 0 leaves no urgency, rating 3 gives the key of
        // entry 2 and rating 5 that of entry 4.
        EXPECT_EQ(Exif("-n -IPTC:Urgency", 0), "");
        EXPECT_EQ(Exif("-n -IPTC:Urgency", 1), urgency[2].key + "\n");
        EXPECT_EQ(Exif("-n -IPTC:Urgency", 2), urgency[4].key + "\n");
    }
    {
        // The object cycle's entries 0 and 2 give ratings 1 and 3; clear (7) clears.
        for (int i : {0, 1})
        {
            CDirRefTable one = Only(i);
            auto tool = std::make_unique<CBatchSetMetadata>(&host, &changed, &added, &removed, &categoriesMade,
                                                            u"Lumio.chm", TRUE);
            tool->SetFiles(&one);
            tool->Initialize(productKey);
            // File a gets entry 0 and file b entry 2. File c is left without an object cycle for
            // the check further down.
            ItemOf<CBatchSetMetadata::CComboItem>(*tool, u"BatchSetMetadataIptcObjectCycle").SetValue(i == 0 ? 0 : 2);
            ASSERT_EQ(Run(*tool), kProcessDone);
        }
        EXPECT_EQ(Exif("-n -IPTC:ObjectCycle", 0), cycle[0].key + "\n");
        EXPECT_EQ(Exif("-n -IPTC:ObjectCycle", 1), cycle[2].key + "\n");
        auto tool = Tool();
        auto& rating = ItemOf<CBatchSetMetadata::CComboItem>(*tool, u"BatchSetMetadataDBRating");
        // This is the urgency's rule turned round: entry n gives rating n + 1, so b's entry 2
        // previews as 3.
        rating.SetFieldValue(kTagIptcObjectCycle);
        EXPECT_EQ(tool->GetPreviewText(1, 1, &rating).ToUtf8(), "3");
        // The third file has no object cycle: its rating is cleared, not failed.
        EXPECT_EQ(Run(*tool), kProcessDone);
        EXPECT_EQ(Rating(0), 1);
        EXPECT_EQ(Rating(1), 3);
        // File c had rating 5 from the first block, so a value of 0 or less shows that the run
        // cleared it and did not pass it over.
        EXPECT_LE(Rating(2), 0);
        // The field reference is taken off before the choice is set, so that this run goes by the
        // 7 and not by the object cycle.
        rating.SetFieldValue(-1);
        rating.SetValue(7);
        EXPECT_EQ(Run(*tool), kProcessDone);
        EXPECT_LE(Rating(0), 0);
        EXPECT_LE(Rating(1), 0);
    }
    {
        // From an integer field: 9 gives 5, -2 gives 0.
        auto tool = Tool();
        auto& rating = ItemOf<CBatchSetMetadata::CComboItem>(*tool, u"BatchSetMetadataDBRating");
        rating.SetFieldValue(kTagPixelX);
        struct Case
        {
            // The number put into the integer field, then the rating expected from it. Numbers
            // outside 0 to 5 go to the nearer end, and 4 lies inside the range and passes
            // unchanged.
            int held;
            int rating;
        } cases[] = {{9, 5}, {-2, 0}, {4, 4}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.held);
            std::vector<int> changedTags;
            // The number is written through one context and the rating applied through a second
            // one made after it. The rating therefore has to find the number at the entry they
            // share.
            CBatchSetMetadata::CFileContext held(files.GetAt(2), 0, nullptr, &changedTags, nullptr);
            ASSERT_TRUE(held.SetNumber(kGroupExif, kTagPixelX, c.held));
            CBatchSetMetadata::CFileContext file(files.GetAt(2), 0, nullptr, &changedTags, nullptr);
            CBatchSetMetadata::CNumberSequenceHandler sequence(1);
            bool truncated = false;
            // Apply is called on the item directly and not through a run, so no other item of the
            // tool takes part. The sequence and the truncation flag are there because the call
            // needs them, and neither is checked.
            ASSERT_TRUE(rating.Apply(file, sequence, truncated));
            EXPECT_EQ(Rating(2), c.rating);
        }
    }
}

// The file starts with a real date taken and an all-zero digitized date, which gives only-empty
// one field to leave and one to fill.
TEST_F(CatalogSetMetadata, leavesDatesAloneUnlessSetAndKeepsOnesAlreadyThereUnderOnlyEmpty)
{
    // The dates go in before Open, so the catalog meets the file with them already there.
    ASSERT_EQ(Shell("/usr/bin/exiftool -q -overwrite_original '-EXIF:DateTimeOriginal=2011:02:03 04:05:06' "
                    "'-EXIF:CreateDate=0000:00:00 00:00:00' " + Quote(paths[0])), 0);
    ASSERT_NO_FATAL_FAILURE(Open());
    CDirRefTable one = Only(0);
    // The whole file is compared, so even a rewrite with the same values would be noticed.
    const std::string before = Bytes(paths[0]);
    // The third number is the day of the week, which SystemTimeToFileTime ignores. The date is 6
    // May 2020, 07:08:09.
    SYSTEMTIME st{2020, 5, 0, 6, 7, 8, 9, 0};
    FILETIME date{};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &date));
    {
        // Unchecked: nothing written.
        auto tool = std::make_unique<CBatchSetMetadata>(&host, &changed, &added, &removed, &categoriesMade,
                                                        u"Lumio.chm", TRUE);
        tool->SetFiles(&one);
        tool->Initialize(productKey);
        // A valid date is handed over along with the unchecked state, so it would show up in the
        // file if the check box were ignored.
        ItemOf<CBatchSetMetadata::CDateItem>(*tool, u"BatchSetMetadataDateTimeOriginal").Set(false, date);
        EXPECT_EQ(tool->GetPreviewText(0, 1, tool->FindItem(u"BatchSetMetadataDateTimeOriginal")).ToUtf8(), "");
        EXPECT_EQ(Run(*tool), kProcessDone);
        EXPECT_EQ(Bytes(paths[0]), before);
    }
    {
        // Only-empty: the date taken stays, the all-zero digitized date is empty and takes the new one.
        auto tool = std::make_unique<CBatchSetMetadata>(&host, &changed, &added, &removed, &categoriesMade,
                                                        u"Lumio.chm", TRUE);
        tool->SetFiles(&one);
        tool->Initialize(productKey);
        tool->m_onlyEmpty = 1;
        ItemOf<CBatchSetMetadata::CDateItem>(*tool, u"BatchSetMetadataDateTimeOriginal").Set(true, date);
        ItemOf<CBatchSetMetadata::CDateItem>(*tool, u"BatchSetMetadataDateTimeDigitized").Set(true, date);
        EXPECT_EQ(Run(*tool), kProcessDone);
        // The output has one line for each tag, in the order asked: the first date is the one set
        // with exiftool, the second the new one.
        EXPECT_EQ(Exif("-EXIF:DateTimeOriginal -EXIF:CreateDate", 0), "2011:02:03 04:05:06\n2020:05:06 07:08:09\n");
    }
}

// The menu is driven by an answerer in place of a user. It notes what the menu offers and returns
// the command in answer, so the test can look at a menu without choosing and then take its offers
// one by one.
TEST_F(CatalogSetMetadata, offersNeitherTheOwnNorTheReferencedFieldNorFieldsOfOtherTypes)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    auto tool = Tool();
    HWND window = HostWindow();
    ASSERT_NE(window, nullptr);
    struct Offer
    {
        UINT id;
        std::u16string text;
    };
    std::vector<Offer> offers;
    UINT answer = 0;
    // The lambda holds offers and answer by reference, and its list is replaced each time a menu
    // opens. The former answerer is kept so that it can be put back at the end.
    const auto previous = win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
        offers.clear();
        // The fields are in the first submenu. Without one the loop does not run and offers stays
        // empty, which the size check below catches.
        HMENU fields = GetSubMenu(request.menu, 0);
        for (int i = 0; fields && i < GetMenuItemCount(fields); ++i)
        {
            WCHAR text[256] = {};
            GetMenuStringW(fields, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
            offers.push_back({GetMenuItemID(fields, i), text});
        }
        // A return of 0 stands for a menu closed without a choice.
        return static_cast<int>(answer);
    });
    struct Case
    {
        const WCHAR* item;
        std::set<int> types;
        std::set<int> never; // tags a choice never offers
    };
    // A date takes dates and a number takes integers, while the two choices also take
    // single-choice lists. For the choices certain tags are ruled out even when their type would
    // fit.
    const Case cases[] = {
        {u"BatchSetMetadataDateTimeOriginal", {MetadataDateTime}, {}},
        {u"BatchSetMetadataPixelX", {MetadataInteger}, {}},
        {u"BatchSetMetadataDBRating", {MetadataInteger, MetadataSingleLookupList}, {39, 41, 43, 44, 73, 117}},
        {u"BatchSetMetadataIptcUrgency", {MetadataInteger, MetadataSingleLookupList}, {39, 41, 43, 44, 73, 117}},
    };
    CWnd* dialog = CWnd::FromHandle(window);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(N(c.item));
        CBatchSetMetadata::CItem* item = tool->FindItem(c.item);
        ASSERT_NE(item, nullptr);
        // The item classes used here have a GetFieldValue of their own, so the item is cast to
        // each in turn. What is neither a date nor a numeric string is taken to be a combo item,
        // so a case of another kind needs its own branch. -1 means that no field is referenced.
        const auto referenced = [&] {
            if (auto* d = dynamic_cast<CBatchSetMetadata::CDateItem*>(item))
                return d->GetFieldValue();
            if (auto* n = dynamic_cast<CBatchSetMetadata::CNumericStringItem*>(item))
                return n->GetFieldValue();
            return dynamic_cast<CBatchSetMetadata::CComboItem*>(item)->GetFieldValue();
        };
        answer = 0;
        // Closing the menu without a choice reports no change. The offers are copied next, because
        // the following menus overwrite them.
        EXPECT_FALSE(item->OnPopupButton(dialog, POINT{10, 10}));
        const std::vector<Offer> all = offers;
        ASSERT_GT(all.size(), 1u);
        // Every offer, taken: a field of an allowed type, never the own one.
        std::set<int> tags;
        for (const Offer& offer : all)
        {
            answer = kCommandTypedValue; // no reference: the ids of the first menu
            item->OnPopupButton(dialog, POINT{10, 10});
            answer = offer.id;
            ASSERT_TRUE(item->OnPopupButton(dialog, POINT{10, 10})) << N(offer.text);
            const int tag = referenced();
            const MetadataField* field = handler->GetTagField(tag);
            // A reference left at -1 by a choice that did not take would be expected to fail here,
            // before the field's type is read.
            ASSERT_NE(field, nullptr) << N(offer.text);
            EXPECT_NE(tag, item->GetTag()) << N(offer.text);
            EXPECT_TRUE(c.types.count(field->GetDataType())) << N(offer.text) << " type " << field->GetDataType();
            EXPECT_FALSE(c.never.count(tag)) << N(offer.text);
            tags.insert(tag);
            // The field referenced now is not offered again.
            answer = 0;
            item->OnPopupButton(dialog, POINT{10, 10});
            // The menu must be exactly one entry shorter while a field is referenced: with 5
            // offers at first, 4 remain.
            EXPECT_EQ(offers.size() + 1, all.size()) << "offered while referenced: " << N(offer.text);
        }
        // The set merges equal tags, so two offers leading to the same field would make it smaller
        // than the menu.
        EXPECT_EQ(tags.size(), all.size()) << "each offer a field of its own";
        // Back to a typed value.
        answer = kCommandTypedValue;
        EXPECT_TRUE(item->OnPopupButton(dialog, POINT{10, 10}));
        EXPECT_EQ(referenced(), -1);
    }
    // The lambda refers to locals of this test, so it must be taken out before they go.
    win::SetPopupMenuAnswerer(previous);
    DestroyWindow(window);
}

// SetText returns true even where it writes nothing, so its result cannot tell a write from a
// skip. The tags collected by the context do: one tag for a write, none otherwise.
TEST_F(CatalogSetMetadata, writesNothingForOnlyEmptyOrEqualValuesExpandsStarsAndRefusesAReadOnlyEntrysCatalogText)
{
    // The headline and the read-only bit are set before Open, because the entries are to start
    // with them.
    ASSERT_EQ(Shell("/usr/bin/exiftool -q -overwrite_original -IPTC:Headline=Jo " + Quote(paths[0])), 0);
    ASSERT_EQ(chmod(paths[1].c_str(), 0444), 0);
    ASSERT_NO_FATAL_FAILURE(Open());
    struct Case
    {
        int group, tag;
        int onlyEmpty;
        const WCHAR* text;
        // Says whether the tag must turn up among the changed ones. The cases run in order on one
        // file, and the last leaves the headline "jo" that the star cases expand.
        bool writes;
    } cases[] = {
        {kGroupIptc, kTagIptcHeadline, 1, u"Other", false}, // only-empty: a text is there
        {kGroupIptc, kTagIptcHeadline, 0, u"Jo", false},    // equal text
        {kGroupIptc, kTagIptcHeadline, 0, u"jo", true},     // equal only ignoring case
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(N(c.text));
        std::vector<int> changedTags;
        CBatchSetMetadata::CFileContext file(files.GetAt(0), c.onlyEmpty, nullptr, &changedTags, nullptr);
        EXPECT_TRUE(file.SetText(c.group, c.tag, CString(c.text)));
        // The list is new for each case, so a count of 1 belongs to this write alone.
        EXPECT_EQ(changedTags.size(), c.writes ? 1u : 0u);
    }
    {
        // Stars: the current value (the "jo" just set, held for the file's
        // embedding), the same for every star; "\*" a star.
        CBatchSetMetadata::CFileContext file(files.GetAt(0), 0, nullptr, nullptr, nullptr);
        struct Star
        {
            const WCHAR* text;
            // The C++ literals double the backslash, so the last text is \** : the escaped star
            // stays a star and the second becomes the headline, giving "*jo".
            const char* expanded;
        } stars[] = {{u"*", "jo"}, {u"a*b", "ajob"}, {u"*-*", "jo-jo"}, {u"\\*", "*"}, {u"\\**", "*jo"}};
        for (const Star& s : stars)
        {
            CString text(s.text);
            // ExpandText changes the text in place, so a fresh copy is made for each case.
            EXPECT_TRUE(file.ExpandText(kTagIptcHeadline, text));
            EXPECT_EQ(text.ToUtf8(), s.expanded) << N(s.text);
        }
    }
    {
        // A read-only entry: its catalog caption is refused, its EXIF artist attempted.
        std::vector<int> changedTags;
        CBatchSetMetadata::CFileContext file(files.GetAt(1), 0, nullptr, &changedTags, nullptr);
        EXPECT_TRUE(files.GetAt(1)->IsReadOnly(0));
        EXPECT_FALSE(file.SetText(kGroupCatalog, TagCaption, CString(u"caption")));
        EXPECT_TRUE(file.SetText(kGroupExif, kTagArtist, CString(u"artist")));
        // The refused caption must leave no tag behind. The artist's is the one tag expected.
        EXPECT_EQ(changedTags, std::vector<int>{kTagArtist});
        CString why;
        // CheckSkip answers for the same group and tag that SetText refused, and must fill in a
        // reason.
        EXPECT_TRUE(file.CheckSkip(kGroupCatalog, TagCaption, why));
        EXPECT_FALSE(why.IsEmpty());
    }
    ::chmod(paths[1].c_str(), 0644);
}

// A list field (the IPTC urgency) is written only when its first entry
// changes; only-empty leaves a set field alone; an empty list clears it,
// and the emptied field counts as empty (clearing it again writes nothing).
TEST_F(CatalogSetMetadata, writesAListOnlyWhenItsFirstEntryChanges)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::vector<CMetaLookupItemRec> urgency = ListOf(kTagIptcUrgency);
    // The cases use entries 0 to 2, so the list must hold at least three.
    ASSERT_GE(urgency.size(), 3u);
    struct Case
    {
        const char* what;
        int onlyEmpty;
        // The first entry decides whether the field changes, and an empty vector stands for
        // clearing.
        std::vector<CMetaLookupItemRec> values;
        bool writes;
    };
    // In this order on one file; each value set is the current one for the next.
    const Case cases[] = {
        {"an empty list into the field never set", 0, {}, false},
        {"an entry into the empty field under only-empty", 1, {urgency[1]}, true},
        {"the same first entry", 0, {urgency[1]}, false},
        {"another entry under only-empty", 1, {urgency[2]}, false},
        {"another entry", 0, {urgency[2]}, true},
        {"an empty list clears", 0, {}, true},
        {"an empty list into the emptied field", 0, {}, false},
        {"an entry into the emptied field under only-empty", 1, {urgency[0]}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The context and the tag list are new for each case. What carries over from one case to
        // the next is the value held at the entry.
        std::vector<int> changedTags;
        CBatchSetMetadata::CFileContext file(files.GetAt(0), c.onlyEmpty, nullptr, &changedTags, nullptr);
        EXPECT_TRUE(file.SetList(kGroupIptc, kTagIptcUrgency, c.values));
        EXPECT_EQ(changedTags.size(), c.writes ? 1u : 0u);
    }
}

TEST_F(CatalogSetMetadata, assignsCategoriesByNameTheFirstFoundDepthFirstAndMakesAnUnknownOneOnce)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // "Sea" under the first root, "SEA" under the second.
    const INT64 first = browsetest::MakeTestCategory(*catalog, u"Sea");
    // The two names differ only in letter case, so a search that ignores case matches both and the
    // order of the tree decides which one is used.
    const INT64 second = browsetest::MakeTestCategory(*catalog, u"SEA");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    auto tool = Tool();
    // Comma and semicolon both part the names, and the second x repeats the first. The text asks
    // for one category that exists and one that does not.
    ItemOf<CBatchSetMetadata::CCategoryItem>(*tool, u"BatchSetMetadataCategories").SetText(u"sea, x; x");
    // The repeated x is shown once. The preview has two blanks before x, yet the category made by
    // the run is named "x" with none, as the exact comparison below requires.
    EXPECT_EQ(tool->GetPreviewText(0, 1, tool->FindItem(u"BatchSetMetadataCategories")).ToUtf8(), "sea,  x");
    categoriesMade = 0;
    EXPECT_EQ(Run(*tool), kProcessDone) << CString(tool->GetErrorList().empty() ? u"" : tool->GetErrorList()[0].c_str()).ToUtf8();
    EXPECT_EQ(categoriesMade, 1);
    // All three files are in the first category and none in the second, so a name goes to one
    // category even where two would match.
    EXPECT_EQ(browsetest::AssetsInTestCategory(*catalog, first).size(), 3u);
    EXPECT_TRUE(browsetest::AssetsInTestCategory(*catalog, second).empty());
    // One top-level "x", holding the three files once each.
    const std::unique_ptr<CCategoryTree> tree = CCategoryTree::Build(manager);
    ASSERT_NE(tree, nullptr);
    // The loop looks at the direct children of the root and compares names with exact case. A
    // second x at the top level would raise the count to 2, and x keeps the ID of the last match.
    int xs = 0;
    INT64 x = 0;
    for (auto* node = tree->GetRootNode()->FirstChild(); node; node = node->NextSibling())
        if (node->GetCategory() && node->GetCategory()->GetName().Compare(u"x") == 0)
            ++xs, x = node->GetCategory()->GetID();
    EXPECT_EQ(xs, 1);
    EXPECT_EQ(browsetest::AssetsInTestCategory(*catalog, x).size(), 3u);
    // Again: nothing new made, nothing doubled.
    categoriesMade = 0;
    // The tool's text is unchanged, so this run must find the x made before and not make another.
    // The count of files must stay at 3 although they are assigned again.
    EXPECT_EQ(Run(*tool), kProcessDone);
    EXPECT_EQ(categoriesMade, 0);
    EXPECT_EQ(browsetest::AssetsInTestCategory(*catalog, x).size(), 3u);
}

TEST_F(CatalogSetMetadata, givesAFileOneFailureLineAndATruncationALineOfItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    CDirRefTable one = Only(0);
    auto tool = std::make_unique<CBatchSetMetadata>(&host, &changed, &added, &removed, &categoriesMade,
                                                    u"Lumio.chm", TRUE);
    tool->SetFiles(&one);
    tool->Initialize(productKey);
    // Two dates taken from a date the file does not hold fail; a 40-character writer is cut to 32.
    ItemOf<CBatchSetMetadata::CDateItem>(*tool, u"BatchSetMetadataDateTime").SetFieldValue(kTagIptcDateCreated);
    ItemOf<CBatchSetMetadata::CDateItem>(*tool, u"BatchSetMetadataDateTimeDigitized").SetFieldValue(kTagIptcDateCreated);
    // This item fails in another way than the two dates: its text is written, but shortened.
    ItemOf<CBatchSetMetadata::CStringItem>(*tool, u"BatchSetMetadataIptcWriter").SetText(std::u16string(40, u'w').c_str());
    EXPECT_EQ(Run(*tool), kProcessProblems);
    std::vector<std::string> lines;
    for (const auto& line : tool->GetErrorList())
        lines.push_back(CString(line.c_str()).ToUtf8());
    // The two failed dates share one line and the cut text has its own, so there are two lines and
    // not three.
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("a.jpg : ", 0), 0u) << line;
    // The figure 32 appears in the truncation line alone, which shows that the other line is the
    // failure.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("32") != std::string::npos; }), 1)
        << ::testing::PrintToString(lines);
    // The failed dates do not hold up the other items: the writer's first 32 characters are in the
    // file.
    EXPECT_EQ(Exif("-IPTC:Writer-Editor", 0), std::string(32, 'w') + "\n");
}

TEST_F(CatalogSetMetadata, listsEveryKnownValueAndDoesNothingForOnePastTheFourHundredth)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // The numbers are padded to three digits, as in k007 and k042, so sorting by text gives the
    // same order as counting. That lets a command's offset be matched with a name below.
    CMultiValueOwner keywords(TagKeywords);
    for (int i = 0; i < 450; ++i)
        ASSERT_NE(keywords.AddValue(u"k" + std::u16string(i < 10 ? u"00" : i < 100 ? u"0" : u"") +
                                        win32::Utf8ToUtf16(std::to_string(i)),
                                    manager),
                  0);
    auto tool = Tool();
    auto& item = ItemOf<CBatchSetMetadata::CMultiValueStringItem>(*tool, u"BatchSetMetadataKeywords");
    HWND window = HostWindow();
    // For a child window the menu argument carries the control's ID. The edit takes the item's ID
    // so that the item can find it through the dialog.
    HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD, 0, 0, 90, 20, window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.GetControlId())), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    // Stays at -1 as long as no menu with a list of known values has been seen.
    int listed = -1;
    UINT answer = 0;
    const auto previous = win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
        // The known values are in the submenu at position 5, so a menu laid out differently needs
        // this index changed.
        HMENU known = GetSubMenu(request.menu, 5);
        listed = known ? GetMenuItemCount(known) : -1;
        return static_cast<int>(answer);
    });
    CWnd* dialog = CWnd::FromHandle(window);
    struct Case
    {
        // The offset from the first command is the index of the value. Offset 399 is the four
        // hundredth and still works, while 400 and 449 are listed but do nothing.
        UINT command;
        bool changes;
        const char* text; // the edit afterwards
    } cases[] = {{kKnownValueFirstCommand + 0, true, "k000"},
                 {kKnownValueFirstCommand + 399, true, "k000, k399"},
                 {kKnownValueFirstCommand + 400, false, "k000, k399"},
                 {kKnownValueFirstCommand + 449, false, "k000, k399"}};
    for (const Case& c : cases)
    {
        answer = c.command;
        EXPECT_EQ(item.OnPopupButton(dialog, POINT{5, 5}), c.changes) << c.command;
        // The whole list is shown even in the cases where the chosen value has no effect.
        EXPECT_EQ(listed, 450);
        EXPECT_EQ(CString(TextOf(edit).c_str()).ToUtf8(), c.text);
    }
    win::SetPopupMenuAnswerer(previous);
    // Destroying the parent destroys the child edit with it, so the edit needs no call of its own.
    DestroyWindow(window);
}
} // namespace batch_set_metadata_catalog_test
