// The catalog page's worker and the keyword owner on a catalog the test
// makes, in this process: each field gathered over the selection as a table
// (letter case alone does not make captions differ, the first difference
// gives the mixed-values text, a rating that differs reads 0, the tagged
// mark and whether a file took part), keywords counted once per file and
// sorted by ordinal order, a new selection during a long keyword count
// posting nothing of the old one, and Stop giving up on a worker that does
// not end, whose state stays until it ends.
#include "ScratchFolder.h"
#include "TestCatalog.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/properties/MultiValueOwner.h"
#include "Products/Lumio/properties/PropsDatabaseRequestManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>

namespace catalog_worker_test
{
using M = CPropsDatabaseRequestManager;
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }
std::string N(const CString& s) { return win32::Utf16ToUtf8(s.GetString()); }

// The module is loaded on the first call and the handle kept in a static, so every test of the
// process shares one load. SetUp checks it for null before anything else relies on it.
HINSTANCE ProgramTexts()
{
    static const HINSTANCE module = win::LoadResourceModule(LUMIO_PROPERTIES_RESOURCES);
    return module;
}

// What a window was posted: each message with its record, freed here.
class Receiver : public CWnd
{
public:
    struct Got
    {
        UINT message;
        std::string text; // the caption's, the keywords' rich text
        // Filled for keyword results only; the other messages leave it empty.
        std::map<std::u16string, int> counts;
    };
    // In order of arrival. The window procedure runs on the thread that pumps messages, so the
    // tests read this list without a lock.
    std::vector<Got> got;
    // The window goes while this object is still a whole Receiver, so messages sent during its
    // destruction still reach the override below and a live list.
    ~Receiver() override
    {
        if (GetSafeHwnd())
            DestroyWindow();
    }

protected:
    // A posted record belongs to whoever receives it: wParam carries a raw pointer, and each case
    // must cast it to the type that goes with its message and delete it exactly once.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case M::kCaptionResult:
        case M::kAuthorResult:
        case M::kNotesResult:
        {
            std::unique_ptr<CPropsTextResult> r(reinterpret_cast<CPropsTextResult*>(wParam));
            got.push_back({message, N(r->text), {}});
            return 0;
        }
        // For date, rating and tagged mark only the arrival matters: the record is deleted unread,
        // and the break leads to the push after the switch, which notes the message without text.
        case M::kDateResult: delete reinterpret_cast<CPropsDateResult*>(wParam); break;
        case M::kRatingResult: delete reinterpret_cast<CPropsRatingResult*>(wParam); break;
        case M::kTaggedResult: delete reinterpret_cast<CPropsTaggedResult*>(wParam); break;
        case M::kKeywordsResult:
        {
            std::unique_ptr<CPropsKeywordResult> r(reinterpret_cast<CPropsKeywordResult*>(wParam));
            got.push_back({message, N(r->rtf), r->counts});
            return 0;
        }
        case M::kCategoriesResult:
        {
            // Categories come as a bare CString, not as a result record with counts.
            std::unique_ptr<CString> r(reinterpret_cast<CString*>(wParam));
            got.push_back({message, N(*r), {}});
            return 0;
        }
        default: return CWnd::WindowProc(message, wParam, lParam);
        }
        got.push_back({message, {}, {}});
        return 0;
    }
};

// Each test gets a fresh fixture, and so its own folder, files and catalog; captions, ratings or
// keywords set by one test are not seen by the next.
class TheCatalogWorker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        ASSERT_NE(ProgramTexts(), nullptr);
        // Kept so that TearDown can put the process-wide resource handle back for tests that run
        // later.
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(ProgramTexts());
        for (int i = 0; i < 10; ++i)
        {
            names.push_back("f" + std::to_string(i));
            // The stream is a temporary, closed at the end of the statement, so the one-byte file
            // is complete on disk before the catalog is made.
            std::ofstream(folder.Path(names.back() + ".jpg")) << "x";
        }
        std::string error;
        catalog = browsetest::MakeTestCatalog(folder.path, names, error);
        ASSERT_TRUE(catalog) << error;
        manager = browsetest::GetTestCatalogManager(*catalog);
        for (const std::string& name : names)
        {
            // Entries are pushed in the order of the names, so entries[3] is f3.jpg. The tests
            // rely on this when they name files by index.
            DirEntryRefCountPtr e = manager->GetDirEntry(W(folder.Path(name + ".jpg")).c_str());
            ASSERT_FALSE(e.IsNull()) << name;
            entries.push_back(e);
        }
    }
    void TearDown() override
    {
        // The entry references are released before the catalog whose manager handed them out.
        entries.clear();
        catalog.reset();
        AfxSetResourceHandle(previous);
    }
    // The numbers are indexes into entries, 0 to 9, with no range check. An empty list gives an
    // empty table, which the tests use for an empty selection.
    CDirRefTable Table(std::initializer_list<int> which)
    {
        CDirRefTable table;
        for (int i : which)
            table.Add(entries[size_t(i)]);
        return table;
    }
    // The keywords of one file, as the catalog page writes them.
    void SetKeywords(int which, const std::u16string& typed)
    {
        // A new owner is loaded on every call, so it starts from the catalog's present keywords,
        // those of earlier calls included.
        CMultiValueOwner owner(M::kKeywordsTag);
        owner.Reload(manager);
        std::vector<AssignedMultiValue> assignment;
        owner.ParseText(typed, nullptr, assignment, manager, u",;");
        // One entry is passed, so the answer must be 1. A failed assertion here leaves only this
        // helper and marks the test as failed; the calling test goes on.
        ASSERT_EQ(owner.ApplyToEntries(FALSE, Table({which}), assignment, nullptr, manager), 1) << N(typed);
    }
    std::string Mixed()
    {
        // Zeroed, so a text that cannot be loaded reads as empty and not as garbage.
        WCHAR text[128] = {};
        LoadStringW(ProgramTexts(), M::kTextMixedValues, text, 128);
        return N(std::u16string(text));
    }

    // Declared before the catalog and the entries, so it is destroyed after them and the files'
    // folder outlasts what was opened on it.
    browsetest::ScratchFolder folder;
    std::vector<std::string> names;
    browsetest::TestCatalogPtr catalog;
    // Borrowed from the catalog; not to be used after TearDown resets that.
    CDataManager* manager = nullptr;
    std::vector<DirEntryRefCountPtr> entries;
    HINSTANCE previous = nullptr;
};

TEST_F(TheCatalogWorker, gathersEachTextFieldAsOneValueOrTheMixedText)
{
    struct Case
    {
        const char* what;
        std::vector<std::u16string> captions;
        // The expected text when differ is 0. Rows with differ 1 leave it empty, and the
        // mixed-values text is expected instead. "Sea" with "sea" shows "Sea", the first file's
        // spelling; an empty caption counts as a value, so "" with "Sand" differs while three
        // empty ones agree.
        std::string shown;
        int differ;
    } cases[] = {
        {"one file", {u"Sea"}, "Sea", 0},
        {"letter case alone", {u"Sea", u"sea"}, "Sea", 0},
        {"two captions", {u"Sea", u"Sand"}, "", 1},
        {"one empty", {u"", u"Sand"}, "", 1},
        {"all empty", {u"", u"", u""}, "", 0},
    };
    for (const Case& c : cases)
    {
        CDirRefTable table;
        for (size_t i = 0; i < c.captions.size(); ++i)
        {
            // The entries are reused from row to row. Each row sets the captions of just the
            // entries it puts in its table, so leftovers of a longer row do not take part.
            ASSERT_TRUE(entries[i]->SetCaption(c.captions[i].c_str(), 0, 0)) << c.what;
            table.Add(entries[i]);
        }
        CPropsTextResult result;
        // The last argument is the cancel check; an empty one lets the gathering run to its end.
        ASSERT_TRUE(M::GatherText(table, M::kFieldCaption, result, {}));
        EXPECT_EQ(N(result.text), c.differ ? Mixed() : c.shown) << c.what;
        EXPECT_EQ(result.differ, c.differ) << c.what;
    }
    // Pins the resource text itself. Without this, a text that failed to load could match an
    // equally empty result in the rows above.
    EXPECT_EQ(Mixed(), "(different values)");
}

TEST_F(TheCatalogWorker, gathersRatingsAndTaggedMarks)
{
    struct Case
    {
        std::vector<int> ratings;
        std::vector<bool> tagged;
        // Differing ratings read 0, as 3 with 4 does, but the tagged mark keeps the first file's
        // value: true, false gives 1 and false, false, true gives 0, both with differ 1.
        int rating, ratingDiffer, tag, tagDiffer;
    } cases[] = {
        {{3}, {true}, 3, 0, 1, 0},
        {{3, 3}, {false, false}, 3, 0, 0, 0},
        {{3, 4}, {true, false}, 0, 1, 1, 1},
        {{0, 0, 5}, {false, false, true}, 0, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        CDirRefTable table;
        for (size_t i = 0; i < c.ratings.size(); ++i)
        {
            ASSERT_TRUE(entries[i]->SetRating(c.ratings[i], 0, 0));
            ASSERT_TRUE(entries[i]->GetAsset()->SetTagged(c.tagged[i], AccessDefault, false));
            table.Add(entries[i]);
        }
        CPropsRatingResult rating;
        CPropsTaggedResult tagged;
        // Starts at the opposite of the expected value, here and in the empty case below, so the
        // check fails if the gathering leaves it unwritten.
        int anyFile = 0;
        ASSERT_TRUE(M::GatherRating(table, rating, {}));
        ASSERT_TRUE(M::GatherTagged(table, tagged, anyFile, {}));
        EXPECT_EQ(rating.rating, c.rating);
        EXPECT_EQ(rating.differ, c.ratingDiffer);
        EXPECT_EQ(tagged.tagged, c.tag);
        EXPECT_EQ(tagged.differ, c.tagDiffer);
        EXPECT_EQ(anyFile, 1);
    }
    // No entries: nothing differs, no file took part.
    CPropsTaggedResult none;
    int anyFile = 1;
    ASSERT_TRUE(M::GatherTagged(CDirRefTable(), none, anyFile, {}));
    EXPECT_EQ(anyFile, 0);
    EXPECT_EQ(none.differ, 0);
}

TEST_F(TheCatalogWorker, countsEachKeywordOncePerFileAndSortsThemByOrdinalOrder)
{
    // beach on three of ten files; one of them names it twice.
    for (int i : {1, 4, 7})
        SetKeywords(i, u"beach");
    // Loaded after the keywords were set, so that it can find "beach" and its id.
    CMultiValueOwner owner(M::kKeywordsTag);
    owner.Reload(manager);
    const int beach = owner.FindValue(u"beach");
    ASSERT_GE(beach, 0);
    std::vector<AssignedMultiValue> twice = {{owner.GetValueId(beach), 0, 0}};
    // The same record twice, put straight into the asset's metadata rather than through
    // SetKeywords, so that file 7 really holds "beach" two times. The count over all ten files
    // must still be 3, for files 1, 4 and 7, and not 4.
    const std::vector<CMetaLookupItemRec> records = {owner.BuildRecordsFor(twice)[0], owner.BuildRecordsFor(twice)[0]};
    MetadataItemList list;
    list.items = records;
    MetadataValue value;
    ASSERT_TRUE(value.SetList(manager->GetMetadataHandler()->GetTagField(METADATA_TAG(M::kKeywordsTag)), list));
    ASSERT_TRUE(entries[7]->GetAsset()->SetMetadataValue(M::kKeywordsTag, value, AccessDefault, false));
    // b, B and a on one more file.
    SetKeywords(9, u"b, B; a");

    struct Case
    {
        const char* what;
        CDirRefTable table;
        std::map<std::u16string, int> counts;
        // A keyword is in italics when its count is below the number of files in the table:
        // "beach" is on 2 of 2 in files 1 and 7 and stays plain, but on 1 of 2 in files 7 and 0.
        // Ordinal order compares character codes, so B (0x42) comes before a (0x61) and b (0x62),
        // and b and B remain two keywords.
        std::string rtf;
    } cases[] = {
        {"ten files", Table({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), {{u"beach", 3}, {u"a", 1}, {u"b", 1}, {u"B", 1}},
         "{\\rtf1 \\i B\\i0 , \\i a\\i0 , \\i b\\i0 , \\i beach\\i0 }"},
        {"one file naming it twice and one without", Table({7, 0}), {{u"beach", 1}}, "{\\rtf1 \\i beach\\i0 }"},
        {"two files with it", Table({1, 7}), {{u"beach", 2}}, "{\\rtf1 beach}"},
        {"one file", Table({9}), {{u"a", 1}, {u"b", 1}, {u"B", 1}}, "{\\rtf1 B, a, b}"},
        {"none", Table({}), {}, "{\\rtf1 }"},
    };
    for (const Case& c : cases)
    {
        CPropsKeywordResult result;
        ASSERT_TRUE(M::GatherKeywords(c.table, result, {})) << c.what;
        EXPECT_EQ(result.counts, c.counts) << c.what;
        EXPECT_EQ(N(result.rtf), c.rtf) << c.what;
    }
}

TEST_F(TheCatalogWorker, postsNothingOfASelectionReplacedDuringItsKeywordCount)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(entries[size_t(i)]->SetCaption(u"old", 0, 0));
    // File 0 stands for the old selection and file 1 for the new one, so the keyword in a result
    // tells which selection it was counted from.
    SetKeywords(0, u"old");
    SetKeywords(1, u"new");
    // 10,000 entries of the old selection; the worker stops in their
    // keyword count until the new selection is in.
    auto old = std::make_unique<CDirRefTable>();
    // File 1 is kept out of the old selection: wherever i % 10 is 1, as for 11, file 0 is taken
    // instead. "new" can therefore come from the new selection alone.
    for (int i = 0; i < 10000; ++i)
        old->Add(entries[size_t(i % 10 == 1 ? 0 : i % 10)]);
    Receiver window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), u"receiver", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    M worker(manager);
    std::mutex lock;
    std::condition_variable released;
    bool go = false, holding = false;
    std::atomic<int> calls{0};
    // Six fields of 10,000 entries each come before the keywords.
    constexpr int kInKeywords = 6 * 10000 + 5000;
    worker.SetEntryHook([&] {
        // The hook runs on the worker's thread for each entry. The counter passes this number
        // once, so the worker is held once and the new selection's entries go through freely.
        if (++calls != kInKeywords)
            return;
        std::unique_lock<std::mutex> held(lock);
        holding = true;
        released.notify_all();
        // Waiting gives up the mutex, which lets the test's thread see holding and later set go.
        // The condition guards against a wake-up that comes before go is set.
        released.wait(held, [&] { return go; });
    });
    worker.Start(window.GetSafeHwnd());
    ASSERT_TRUE(worker.Request(std::move(old)));
    {
        std::unique_lock<std::mutex> held(lock);
        released.wait(held, [&] { return holding; });
    }
    auto fresh = std::make_unique<CDirRefTable>();
    fresh->Add(entries[1]);
    // Must come while the worker is still held. If go were set first, the old count could finish
    // and post before the new selection was in.
    ASSERT_TRUE(worker.Request(std::move(fresh)));
    {
        std::lock_guard<std::mutex> held(lock);
        go = true;
        released.notify_all();
    }
    // Until the new selection's last field arrives.
    ASSERT_TRUE(win::test::PumpUntil([&] {
        int categories = 0;
        for (const auto& g : window.got)
            categories += g.message == M::kCategoriesResult;
        return categories == 1;
    }, 60000));
    std::vector<std::map<std::u16string, int>> keywordResults;
    for (const auto& g : window.got)
        if (g.message == M::kKeywordsResult)
            keywordResults.push_back(g.counts);
    // A second result here would be the old selection's count.
    ASSERT_EQ(keywordResults.size(), 1u);
    EXPECT_EQ(keywordResults[0], (std::map<std::u16string, int>{{u"new", 1}}));
    EXPECT_TRUE(worker.Stop());
}

TEST_F(TheCatalogWorker, givesUpOnAWorkerThatDoesNotEndAndItsStateOutlivesTheManager)
{
    Receiver window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), u"receiver", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    std::mutex lock;
    std::condition_variable released;
    bool go = false, holding = false;
    // Watches the worker's state without keeping it alive, so expired() tells when its last owner
    // has let go.
    std::weak_ptr<const void> state;
    {
        // The window, the mutex and the flags are declared outside this block because the worker
        // goes on using them through the hook after the manager object is gone.
        M worker(manager);
        worker.SetEntryHook([&] {
            std::unique_lock<std::mutex> held(lock);
            holding = true;
            released.notify_all();
            // Holds on the very first entry. Once go is set it stays true, so later calls pass
            // straight through.
            released.wait(held, [&] { return go; });
        });
        state = worker.GetStateHandle();
        worker.Start(window.GetSafeHwnd());
        ASSERT_TRUE(worker.Request(std::make_unique<CDirRefTable>(Table({0, 1}))));
        {
            std::unique_lock<std::mutex> held(lock);
            released.wait(held, [&] { return holding; });
        }
        // Stuck in its first entry: Stop waits its time and lets it go.
        EXPECT_FALSE(worker.Stop());
        // After Stop has given up, new work is refused: Request and Clear both answer false.
        EXPECT_FALSE(worker.Request(std::make_unique<CDirRefTable>(Table({0}))));
        EXPECT_FALSE(worker.Clear());
    }
    // The manager object is destroyed by now, yet the state lives on, held by the worker that is
    // still stuck.
    EXPECT_FALSE(state.expired());
    {
        std::lock_guard<std::mutex> held(lock);
        go = true;
        released.notify_all();
    }
    // The worker ends at its next poll, posting nothing.
    ASSERT_TRUE(win::test::PumpUntil([&] { return state.expired(); }, 60000));
    // Delivers anything still queued, so that an empty list means nothing was posted and not
    // merely that nothing was read yet.
    win::test::PumpUntilIdle();
    EXPECT_TRUE(window.got.empty());
}
TEST_F(TheCatalogWorker, writesTheSelectionsCategoriesInIdOrderThoseOfSomeFilesInItalicsFromOneQuery)
{
    const INT64 harbour = browsetest::MakeTestCategory(*catalog, u"Harbour");
    // The name holds the three characters that RTF treats as syntax; each must come out with a
    // backslash before it, giving \{a\\b\}.
    const INT64 braced = browsetest::MakeTestCategory(*catalog, u"{a\\b}");
    ASSERT_GT(harbour, 0);
    // The expected texts list Harbour first, which in id order needs the smaller id.
    ASSERT_GT(braced, harbour);
    for (int i : {1, 2})
        ASSERT_TRUE(manager->SetEntryCategory(entries[size_t(i)], harbour, TRUE));
    ASSERT_TRUE(manager->SetEntryCategory(entries[2], braced, TRUE));
    // The catalog's joins, through the test's own reading.
    ASSERT_EQ(browsetest::AssetsInTestCategory(*catalog, harbour).size(), 2u);
    struct Case
    {
        const char* what;
        CDirRefTable table;
        // Italics follow the same rule as for keywords. Over files 1 and 2, Harbour is on both and
        // stays plain, while the braced name is on file 2 alone and is set in italics; over file 2
        // alone both are plain.
        std::string rtf;
    } cases[] = {
        {"two files sharing one of two", Table({1, 2}), "{\\rtf1 Harbour, \\i \\{a\\\\b\\}\\i0 }"},
        {"one file with both", Table({2}), "{\\rtf1 Harbour, \\{a\\\\b\\}}"},
        {"one of two files with it", Table({0, 1}), "{\\rtf1 \\i Harbour\\i0 }"},
        {"a file without", Table({0}), "{\\rtf1 }"},
        {"none", Table({}), "{\\rtf1 }"},
    };
    for (const Case& c : cases)
    {
        CString rtf;
        ASSERT_TRUE(M::GatherCategories(manager, c.table, rtf, {})) << c.what;
        EXPECT_EQ(N(rtf), c.rtf) << c.what;
    }
    // A cancelled gathering answers nothing.
    CString rtf;
    // The cancel check answers true from the start, so the gathering must return false although
    // the selection has categories.
    EXPECT_FALSE(M::GatherCategories(manager, Table({1, 2}), rtf, [] { return true; }));
    // The worker posts the same text as the last field of a gathering.
    Receiver receiver;
    ASSERT_TRUE(receiver.CreateEx(0, AfxRegisterWndClass(0), u"receiver", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    M worker(manager);
    worker.Start(receiver.GetSafeHwnd());
    ASSERT_TRUE(worker.Request(std::make_unique<CDirRefTable>(Table({1, 2}))));
    ASSERT_TRUE(win::test::PumpUntil([&] {
        return std::any_of(receiver.got.begin(), receiver.got.end(),
                           [](const Receiver::Got& g) { return g.message == M::kCategoriesResult; });
    }, 60000));
    // The wait above has already found such a message, so the iterator is valid when it is read
    // below.
    const auto posted = std::find_if(receiver.got.begin(), receiver.got.end(),
                                     [](const Receiver::Got& g) { return g.message == M::kCategoriesResult; });
    // The first row was gathered from the same two files, so its text is the one to expect.
    EXPECT_EQ(posted->text, cases[0].rtf);
    EXPECT_TRUE(worker.Stop());
}
} // namespace catalog_worker_test
