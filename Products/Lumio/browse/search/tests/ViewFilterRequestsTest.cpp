// The view filter's requests and history over a real catalog: the browse
// request each scope makes (folder listing or catalog query, its flags,
// query kind, phrases, categories, ranges and scope) as a table; an empty
// catalog browse posts the empty list instead; the selections' notices;
// back, back, forward; a new step empties forward; deleted folders and
// categories leave the snapshots; no step while a search is set up; Up;
// entries added to and deleted from a folder in scope reach the groups.
#include "BrowseTestSupport.h"
#include "TestCatalog.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/Category.h"
#include "Common/catalog/QueryPhrase.h"
#include "Common/items/GroupTable.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browse/search/ViewFilterApply.h"
#include "Products/Lumio/browse/search/SearchParts.h"
#include "Products/Lumio/browse/search/SearchRequest.h"
#include "ViewFilterTestSupport.h"
#include "Products/Lumio/browse/tests/HostBrowserFake.h"

#include <filesystem>

namespace viewfilterrequeststest
{
using browsetest::N;
using browsetest::W;

// What one request asked for.
struct Sent
{
    // The defaults double as expectations: a table row names just the fields it cares about, and
    // the rest are compared as 0 or empty. source and sortTag start at -1, a value no row expects,
    // so a request that left them unset could not pass for a folder listing with source 0.
    int source = -1;
    int queryFlags = 0;
    int queryKind = 0;
    std::vector<std::string> folders, scope;
    std::vector<INT64> categories;
    int dateRanges = 0;
    INT64 queryValue = 0;
    // Each tuple is field, comparison and value text, in the order Record fills it. Tuples compare
    // member by member, so one EXPECT_EQ covers the whole list, its order included.
    std::vector<std::tuple<int, int, std::u16string>> phrases;
    int sortTag = -1, descending = 0;
    std::u16string text;
    int searchMode = -1;
    std::vector<std::u16string> keywords;
    int queryArg1 = 0, queryArg2 = 0;
};

// Keeps the table's order, so comparing two results also checks the order of the folders and not
// just which ones are there.
std::vector<std::string> Paths(const CDirRefTable& table)
{
    std::vector<std::string> paths;
    for (int i = 0; i < table.GetCount(); ++i)
        paths.push_back(N(table.GetAt(i)->GetPath(FALSE)));
    return paths;
}

// Counts the notices of each kind the browser's observers hear.
class NoticeCounter : public Observer
{
public:
    // Counts by the notice's own kind, which is why the cast to HistoryInvokedUT comes after the
    // kind test: the other kinds are other types and have no initial member to read.
    int Update(Observable*, UpdateType* what) override
    {
        ++kinds[what->kind];
        if (what->kind == kUpdateHistoryInvoked)
            initialFlags.push_back(static_cast<HistoryInvokedUT*>(what)->initial);
        return 0;
    }
    // A kind that was not heard reads as 0, because operator[] puts in a zero the first time it is
    // asked. Tests can therefore compare with 0 without looking the key up first.
    std::map<int, int> kinds;
    // One entry for each history notice, in the order heard, so its length must agree with the
    // count in kinds.
    std::vector<int> initialFlags;
};

// Wires a real filter to a fake browser and a real catalog over a scratch folder. The filter's
// sendRequest callback ends in Record, so a request becomes a Sent in the sent list and is not
// run. Since nothing runs it, nothing reports its end either; a test that needs the request to be
// over calls OnRequestFinished itself.
class ViewFilterRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsetest::InitProcess();
        win::test::InitGui();
        registry = std::make_unique<browsetest::PrivateRegistry>();
        // The folders must be on disk before the tests ask the data manager for their entries.
        // Glacier lies inside Alps, which gives the tests a folder whose parent is known when they
        // go up.
        for (const char* name : {"Alps", "Beach", "Alps/Glacier"})
            std::filesystem::create_directories(folder.Path(name));
        std::string error;
        catalog = browsetest::MakeTestCatalog(folder.path, {"a", "b"}, error);
        // A failure here leaves SetUp at once, with host and filter still null. The test body is
        // then skipped but TearDown still runs, which is why it tests host before detaching from
        // it.
        ASSERT_TRUE(catalog) << error;
        data = browsetest::GetTestCatalogManager(*catalog);
        beach = browsetest::MakeTestCategory(*catalog, u"Beach");
        snow = browsetest::MakeTestCategory(*catalog, u"Snow");
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        host = std::make_unique<browsetest::HostBrowserFake>(store.get());
        host->dataManager = data;
        // Attached before the filter is made, so whatever the browser's observers are told from
        // Init on is counted as well. Counts that a test compares exactly therefore start from the
        // beginning of the filter's life.
        host->Attach(&notices);
        filter = std::make_unique<CViewFilter>();
        // The callback captures the fixture by its this pointer, so the filter must be gone before
        // the fixture is. TearDown sees to that by resetting the filter first.
        filter->Init(ViewFilterInit{.browser = host.get(),
                                    .listWindow = host->GetHostWindow(),
                                    .quiet = TRUE,
                                    .sendRequest = [this](const CBrowseParam& r) { Record(r); }});
        // With this off the filter leaves the stored folder values as they are when it is
        // destroyed. The scratch folders of one test are then not written as the scope to start
        // with next time.
        filter->SetPersistFolders(false);
    }
    void TearDown() override
    {
        // The order matters, because the objects hold plain pointers to each other. The filter was
        // given the host, the host was given the store and the catalog's data manager, so each
        // user goes before what it uses. The counter is detached while the host still exists; left
        // to the members' own order, notices would be destroyed before the host that points to it.
        filter.reset();
        if (host)
            host->Detach(&notices);
        host.reset();
        store.reset();
        catalog.reset();
        registry.reset();
    }
    void Record(const CBrowseParam& r)
    {
        // The request is lent by reference for the length of the call, so everything a test looks
        // at later is copied into plain values here. Categories are reduced to their ids, folders
        // to their paths.
        Sent s;
        s.source = r.source;
        s.queryFlags = r.queryFlags;
        s.queryKind = r.queryKind;
        s.folders = Paths(r.folders);
        s.scope = Paths(r.scope);
        for (int i = 0; i < r.categories.GetCount(); ++i)
            s.categories.push_back(r.categories.GetAt(i)->id);
        s.dateRanges = r.dateRanges.GetCount();
        s.queryValue = r.queryValue;
        for (int i = 0; i < r.phrases.GetCount(); ++i)
        {
            const CBrowsePhraseRec* p = r.phrases.GetAt(i);
            // The text is tested first because building a string from a null pointer is undefined.
            // A phrase without a value is thus recorded with an empty one, which is what the
            // "embed pending" row expects.
            s.phrases.emplace_back(p->field, p->comparison, p->value.GetText() ? p->value.GetText() : u"");
        }
        s.sortTag = r.view.sortTag;
        s.descending = r.view.descending;
        s.text = r.text.GetText() ? r.text.GetText() : u"";
        s.searchMode = r.searchMode;
        for (int i = 0; i < r.keywords.GetCount(); ++i)
            s.keywords.push_back(r.keywords.GetAt(i)->GetText() ? r.keywords.GetAt(i)->GetText() : u"");
        s.queryArg1 = r.queryArg1;
        s.queryArg2 = r.queryArg2;
        // Appended, so sent.back() is the latest request. Tests that want to see what one call
        // sends clear the list just before that call.
        sent.push_back(s);
    }
    // The 0x8002 messages posted to the list window, their wParams.
    std::vector<WPARAM> PostedListReady()
    {
        // Taking the messages off the queue is part of the job: a second call returns just what
        // was posted since. That lets a test call it once to throw away old messages and again to
        // read the new ones. The same value as lower and upper bound leaves messages of other
        // kinds in the queue.
        std::vector<WPARAM> params;
        MSG msg;
        while (PeekMessageW(&msg, host->GetHostWindow(), CViewFilter::kListReady, CViewFilter::kListReady, PM_REMOVE))
            params.push_back(msg.wParam);
        return params;
    }
    CDirRefTable Folders(std::initializer_list<const char*> names)
    {
        // The entries come from the catalog's data manager, the same one the browser fake was
        // given. The names are relative to the scratch folder and keep their order in the table.
        CDirRefTable table;
        for (const char* name : names)
            table.Add(data->GetDirEntry(W(folder.Path(name)).c_str()));
        return table;
    }
    int QueryId(int tag)
    {
        // Requests carry the low 32 bits of a field's query id, so the rest is masked off: an id
        // of 0x100000005 would give 5. An unknown tag gives 0, and the tests assert against 0
        // before they build on the result.
        const MetadataField* field = data->GetMetadataHandler()->GetTagField(tag);
        return field ? int(UINT(UINT64(field->GetQueryId()) & 0xFFFFFFFFu)) : 0;
    }

    browsetest::ScratchFolder folder;
    std::unique_ptr<browsetest::PrivateRegistry> registry;
    browsetest::TestCatalogPtr catalog;
    // Borrowed from catalog and valid as long as that is; it must not be used once TearDown has
    // reset the catalog.
    CDataManager* data = nullptr;
    INT64 beach = 0, snow = 0;
    std::unique_ptr<COptions> store;
    std::unique_ptr<browsetest::HostBrowserFake> host;
    std::unique_ptr<CViewFilter> filter;
    NoticeCounter notices;
    std::vector<Sent> sent;
};

// Runs each row through the same filter: load the options and the scope, call Apply once, compare
// the one request that comes out. A row has to set every part of the scope, empty parts included,
// or it would inherit them from the row before.
TEST_F(ViewFilterRequests, eachScopeMakesItsRequest)
{
    // A 0 here would weaken the table: the date range row expects taken as its queryValue, and 0
    // is also what an unset queryValue holds.
    const int rating = QueryId(21), embed = QueryId(26), taken = QueryId(76);
    ASSERT_NE(rating, 0) << "the catalog knows the rating field";
    ASSERT_NE(embed, 0);
    ASSERT_NE(taken, 0);
    // The rows keep pointers to these two objects, so they have to stay alive as long as the table
    // does.
    const CCategory beachCategory(CString(u"Beach"), 0, beach, 0), snowCategory(CString(u"Snow"), 0, snow, 0);
    // Several values travel in one phrase as a single text with this character between them:
    // ratings 2 and 4 become "2", the separator, "4".
    const std::u16string sep(1, kPhraseValueSeparator);
    const std::string alps = folder.Path("Alps");
    struct Case
    {
        const char* what;
        // In mode, 0x01 is folders, 0x02 organize, 0x04 calendar and 0x10 the combined view, so
        // 0x13 is folders and organize combined. bits goes to SetCatBrowsingType and says which
        // kind of catalog criterion the organize mode shows, for instance 0x04 for ratings.
        DWORD mode, bits;
        std::vector<const char*> folders;
        std::vector<const CCategory*> categories;
        std::vector<int> ratings;
        bool dates;
        // viewByRating is the quick filter on top of the scope: -1 for none, 6 for any rating, 7
        // for tagged only. The other two are switches of the category tree and end up as flags of
        // the query.
        int viewByRating, includeSub, matchAll;
        // Where a folder path belongs depends on the source. A listing (source 0) carries it in
        // folders; a catalog query (source 1) leaves folders empty and carries it in scope as the
        // limit of the search.
        Sent expected;
    };
    // The flags add up. One category gives 0x400; asking for all to match adds 0x04 and gives
    // 0x404; sub-categories add 0x02 and give 0x402; uncategorised adds 0x08 and gives 0x408. The
    // quick filter can change the source: Alps alone is listed with source 0, but Alps with quick
    // filter 6 becomes a catalog query with Alps as scope and a phrase of the values 6, 1, 2, 3, 4
    // and 5.
    const Case cases[] = {
        {"one folder with its sort", 0x01, 0, {"Alps"}, {}, {}, false, -1, 0, 0,
         {.source = 0, .folders = {alps}, .sortTag = 5, .descending = 1}},
        {"uncategorised, no folders", 0x02, 0x02, {}, {}, {}, false, -1, 0, 0,
         {.source = 1, .queryFlags = 0x408, .sortTag = 5, .descending = 1}},
        {"tagged", 0x02, 0x08, {}, {}, {}, false, -1, 0, 0,
         {.source = 1, .queryFlags = 0x1000, .queryKind = 2, .sortTag = 5, .descending = 1}},
        {"one category", 0x02, 0, {}, {&beachCategory}, {}, false, -1, 0, 0,
         {.source = 1, .queryFlags = 0x400, .queryKind = 1, .categories = {beach}, .sortTag = 5, .descending = 1}},
        {"one category, all to match", 0x02, 0, {}, {&beachCategory}, {}, false, -1, 0, 1,
         {.source = 1, .queryFlags = 0x404, .queryKind = 1, .categories = {beach}, .sortTag = 5, .descending = 1}},
        {"two categories with sub-categories", 0x02, 0, {}, {&beachCategory, &snowCategory}, {}, false, -1, 1, 0,
         {.source = 1, .queryFlags = 0x402, .categories = {beach, snow}, .sortTag = 5, .descending = 1}},
        {"ratings", 0x02, 0x04, {}, {}, {2, 4}, false, -1, 0, 0,
         {.source = 1, .queryFlags = 0x400, .phrases = {{rating, 8, u"2" + sep + u"4"}}, .sortTag = 5, .descending = 1}},
        {"embed pending", 0x02, 0x20, {}, {}, {}, false, -1, 0, 0,
         {.source = 1, .phrases = {{embed, 1, u""}}, .sortTag = 5, .descending = 1}},
        {"a date range", 0x04, 0, {}, {}, {}, true, -1, 0, 0,
         {.source = 1, .queryFlags = 0x400, .dateRanges = 1, .queryValue = taken, .sortTag = 5, .descending = 1}},
        {"any rating in a folder", 0x01, 0, {"Alps"}, {}, {}, false, 6, 0, 0,
         {.source = 1,
          .scope = {alps},
          .phrases = {{rating, 8, u"6" + sep + u"1" + sep + u"2" + sep + u"3" + sep + u"4" + sep + u"5"}},
          .sortTag = 5,
          .descending = 1}},
        {"tagged only in a folder", 0x01, 0, {"Alps"}, {}, {}, false, 7, 0, 0,
         {.source = 1, .queryFlags = 0x1000, .scope = {alps}, .sortTag = 5, .descending = 1}},
        {"combined without categories lists the folders", 0x13, 0, {"Alps"}, {}, {}, false, -1, 0, 0,
         {.source = 0, .folders = {alps}, .sortTag = 5, .descending = 1}},
        {"combined with a category", 0x13, 0, {"Alps"}, {&beachCategory}, {}, false, -1, 0, 0,
         {.source = 1, .queryFlags = 0x400, .scope = {alps}, .categories = {beach}, .sortTag = 5, .descending = 1}},
    };
    {
        // Set once for the whole table: tag 5 and reverse 1 must come back as sortTag 5 and
        // descending 1 in each row, whether the request is a listing or a query. The block lets go
        // of the options before the filter is asked to read them.
        auto held = store->GetFileListOptions().Lock();
        held->SetSortFieldTag(5);
        held->sortReverse = 1;
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            auto held = store->GetFileListOptions().Lock();
            held->viewByRating = c.viewByRating;
        }
        {
            // Both switches are written for each row, since the options outlive a row and a
            // matchAll left at 1 would add 0x04 to the flags of the next category query.
            auto held = store->GetCategoryTreeOptions().Lock();
            held->includeSubCategories = c.includeSub;
            held->matchAll = c.matchAll;
        }
        std::vector<CCalendarDateRange> ranges;
        if (c.dates)
        {
            CCalendarDateRange range;
            // The first member of a FILETIME is the low half, so 30000000 is the high half. One
            // step of it is 2^32 times 100 ns, about 429.5 seconds, which puts the start in April
            // 2009 and the end, 100000 steps later, about 497 days after it.
            range.SetStart(FILETIME{0, 30000000});
            range.SetEnd(FILETIME{0, 30100000});
            ranges.push_back(range);
        }
        filter->ReplaceFolders(Folders(std::initializer_list<const char*>()));
        CDirRefTable chosen;
        for (const char* name : c.folders)
            chosen.Add(data->GetDirEntry(W(folder.Path(name)).c_str()));
        filter->ReplaceFolders(chosen);
        filter->ReplaceCategories(c.categories);
        filter->ReplaceRatings(c.ratings);
        filter->ReplaceDateRanges(ranges);
        filter->SetCatBrowsingType(c.bits);
        filter->SetMode(c.mode);
        // Cleared after the scope is loaded and just before Apply, so that the count of one below
        // belongs to Apply alone.
        sent.clear();
        filter->Apply(0, 0);
        ASSERT_EQ(sent.size(), 1u);
        const Sent& s = sent[0];
        EXPECT_EQ(s.source, c.expected.source);
        EXPECT_EQ(s.queryFlags, c.expected.queryFlags);
        EXPECT_EQ(s.queryKind, c.expected.queryKind);
        EXPECT_EQ(s.folders, c.expected.folders);
        EXPECT_EQ(s.scope, c.expected.scope);
        EXPECT_EQ(s.categories, c.expected.categories);
        EXPECT_EQ(s.dateRanges, c.expected.dateRanges);
        EXPECT_EQ(s.queryValue, c.expected.queryValue);
        EXPECT_EQ(s.phrases, c.expected.phrases);
        EXPECT_EQ(s.sortTag, c.expected.sortTag);
        EXPECT_EQ(s.descending, c.expected.descending);
        EXPECT_TRUE(filter->IsRequestPending());
        // The expected answer is worked out from the expected request: a catalog query that asks
        // for something. "Embed pending" has flags 0 but a phrase, so it counts; both rows with
        // source 0 are plain listings and do not.
        EXPECT_EQ(filter->HasCatalogCriteria(), c.expected.source == 1 && (c.expected.queryFlags != 0 ||
                                                                          !c.expected.categories.empty() ||
                                                                          !c.expected.phrases.empty() ||
                                                                          c.expected.dateRanges > 0));
        // Ends the pending state checked above. Without it the next row would call Apply while the
        // filter still took the last request to be running.
        filter->OnRequestFinished();
    }
    // A catalog browse with nothing to ask (the uncategorised quick filter
    // alone) posts the empty list with 1 instead of a request; a scope with
    // neither catalog criteria nor folders posts it with 0.
    PostedListReady();
    // The last row left Alps and the Beach category in the scope. Each part is emptied so that the
    // mode and the quick filter alone decide what happens next.
    filter->ReplaceFolders(CDirRefTable());
    filter->ReplaceCategories({});
    filter->ReplaceRatings({});
    filter->ReplaceDateRanges({});
    filter->SetCatBrowsingType(0);
    struct Empty
    {
        DWORD mode;
        int viewByRating;
        WPARAM posted;
    };
    // 0x02 with quick filter 9 still is a catalog browse and posts 1. 0x14 is calendar and
    // combined without ranges or folders, and 0x02 without a quick filter has nothing to go on;
    // both post 0.
    for (const Empty& e : {Empty{0x02, 9, 1}, Empty{0x14, -1, 0}, Empty{0x02, -1, 0}})
    {
        SCOPED_TRACE(testing::Message() << "mode " << e.mode << " quick filter " << e.viewByRating);
        store->GetFileListOptions().Lock()->viewByRating = e.viewByRating;
        filter->SetMode(e.mode);
        sent.clear();
        filter->Apply(0, 0);
        EXPECT_TRUE(sent.empty());
        // Comparing the whole vector also proves that exactly one message was posted. Reading it
        // took it off the queue, so the next case starts with none.
        EXPECT_EQ(PostedListReady(), std::vector<WPARAM>{e.posted});
    }
}

TEST_F(ViewFilterRequests, selectionsWaitForTheFirstBrowseAndTellThePanes)
{
    // The same selection is made twice, before and after the first browse. The first time it must
    // neither send a request nor tell the panes, so the counts of 1 further down can come from the
    // second call alone.
    filter->SelectFolders(Folders({"Alps"}), 1, 2);
    EXPECT_TRUE(sent.empty()) << "nothing before the frame's first browse";
    EXPECT_EQ(notices.kinds[kUpdateFoldersUpdated], 0);
    filter->StartInitialBrowse(DirEntryRefCountPtr(), /*applyNow=*/false);
    EXPECT_TRUE(filter->GetBackStack().empty()) << "the first browse records no step";
    filter->SelectFolders(Folders({"Alps"}), 1, 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(notices.kinds[kUpdateFoldersUpdated], 1);
    const CCategory beachCategory(CString(u"Beach"), 0, beach, 0);
    filter->SelectOrganize({&beachCategory}, 0, {}, {}, 7);
    EXPECT_EQ(notices.kinds[CategoriesUpdatedUT::kSelected], 1);
    EXPECT_EQ(filter->GetMode(), CViewFilter::kModeOrganize);
    CCalendarDateRange range;
    // A range with an end and no start; the selection has to be accepted and sent like any other.
    range.SetEnd(FILETIME{0, 30000000});
    filter->SelectDateRanges({range});
    EXPECT_EQ(notices.kinds[kUpdateCalendarSelection], 1);
    EXPECT_EQ(filter->GetMode(), CViewFilter::kModeCalendar);
    EXPECT_EQ(sent.size(), 3u);
    // Three selections, two steps: the one that follows the first browse has no earlier scope to
    // go back to, so 3 - 1 = 2.
    EXPECT_EQ(filter->GetBackStack().size(), 2u);
}

TEST_F(ViewFilterRequests, goesBackAndForwardThroughTheScopesLookedAt)
{
    filter->StartInitialBrowse(DirEntryRefCountPtr(), false);
    filter->SelectFolders(Folders({"Alps"}), 0, 0);
    filter->SelectFolders(Folders({"Beach"}), 0, 0);
    const CCategory beachCategory(CString(u"Beach"), 0, beach, 0);
    filter->SelectOrganize({&beachCategory}, 0, {}, {}, 1);
    // The first selection after the frame's first browse records no step.
    ASSERT_EQ(filter->GetBackStack().size(), 2u);
    // From here on the scopes move between the stacks. Back held Alps and Beach; this step shows
    // Beach and puts the category scope on the forward stack, the next shows Alps and puts Beach
    // there too, which makes the 2 checked below.
    filter->GoBack();
    EXPECT_EQ(filter->GetFolderPaths(), std::vector<std::u16string>{W(folder.Path("Beach"))});
    EXPECT_EQ(filter->GetMode(), CViewFilter::kModeFolders);
    filter->GoBack();
    EXPECT_EQ(filter->GetFolderPaths(), std::vector<std::u16string>{W(folder.Path("Alps"))});
    EXPECT_EQ(filter->GetForwardStack().size(), 2u);
    filter->GoForward();
    EXPECT_EQ(filter->GetFolderPaths(), std::vector<std::u16string>{W(folder.Path("Beach"))});
    EXPECT_EQ(filter->GetForwardStack().size(), 1u);
    // Two steps back and one forward, each with one notice whose initial flag is 0.
    EXPECT_EQ(notices.kinds[kUpdateHistoryInvoked], 3);
    EXPECT_EQ(notices.initialFlags, (std::vector<int>{0, 0, 0}));
    // The list asked again for each scope.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.back().folders, std::vector<std::string>{folder.Path("Beach")});
    // The last scope on the forward stack. It brings back the mode and the category together,
    // which shows that a snapshot holds the catalog part of the scope as well as the folders.
    filter->GoForward();
    EXPECT_EQ(filter->GetMode(), CViewFilter::kModeOrganize);
    ASSERT_EQ(filter->GetCategories().size(), 1u);
    EXPECT_EQ(filter->GetCategories()[0]->GetID(), beach);
    // A new step after going back empties the forward stack.
    filter->GoBack();
    ASSERT_FALSE(filter->GetForwardStack().empty());
    // At this point back holds Alps and forward holds the category scope. The new selection pushes
    // Beach onto back and drops the forward scope, since that no longer follows from where the
    // user is.
    filter->SelectFolders(Folders({"Alps/Glacier"}), 0, 0);
    EXPECT_TRUE(filter->GetForwardStack().empty());
    // Going back past the first step leaves the scope as it is.
    while (!filter->GetBackStack().empty())
        filter->GoBack();
    // The loop went back over Beach to Alps, so this is Alps. The call after it finds the back
    // stack empty and has to leave the scope alone.
    const std::vector<std::u16string> oldest = filter->GetFolderPaths();
    filter->GoBack();
    EXPECT_EQ(filter->GetFolderPaths(), oldest);
}

TEST_F(ViewFilterRequests, deletedFoldersAndCategoriesLeaveTheScopeAndTheSnapshots)
{
    filter->StartInitialBrowse(DirEntryRefCountPtr(), false);
    filter->SelectFolders(Folders({"Alps"}), 0, 0);
    filter->SelectFolders(Folders({"Alps", "Beach"}), 0, 0);
    const CCategory snowCategory(CString(u"Snow"), 0, snow, 0);
    filter->SelectOrganize({&snowCategory}, 0, {}, {}, 1);
    filter->SelectFolders(Folders({"Beach"}), 0, 0);
    // Back: [Alps], [Alps, Beach], Snow (over [Alps, Beach]); scope [Beach].
    ASSERT_EQ(filter->GetBackStack().size(), 3u);
    filter->OnEntriesDeleted(Folders({"Alps"}));
    // The snapshot of Alps alone went; the others kept Beach.
    ASSERT_EQ(filter->GetBackStack().size(), 2u);
    // The stack runs from oldest to newest. With the Alps snapshot gone, index 0 is the former
    // [Alps, Beach] and index 1 the Snow snapshot; a folder is taken out of each, and a snapshot
    // is dropped when it has nothing left.
    EXPECT_EQ(Paths(filter->GetBackStack()[0]->folders), std::vector<std::string>{folder.Path("Beach")});
    EXPECT_EQ(Paths(filter->GetBackStack()[1]->folders), std::vector<std::string>{folder.Path("Beach")});
    EXPECT_EQ(filter->GetFolderPaths(), std::vector<std::u16string>{W(folder.Path("Beach"))});
    EXPECT_EQ(notices.kinds[kUpdateEntriesDeleted], 1);
    // A category deleted from the catalog is gone from a snapshot put back.
    ASSERT_TRUE(static_cast<CCatalogDataManager*>(data)->GetCatalogAccess()->DeleteCategory(snow, 0));
    // The category was deleted straight in the catalog, without a word to the filter, so the Snow
    // snapshot still names it. This selection makes the stack [Beach], Snow over [Beach], [Beach],
    // which puts Snow two steps back.
    filter->SelectFolders(Folders({"Alps/Glacier"}), 0, 0);
    filter->GoBack(); // [Beach]
    filter->GoBack(); // the Snow snapshot
    EXPECT_EQ(filter->GetMode(), CViewFilter::kModeOrganize);
    // The snapshot is put back in organize mode but without its category, so categories have to be
    // looked up in the catalog again when a snapshot is restored.
    EXPECT_TRUE(filter->GetCategories().empty());
    // Categories removed while shown leave the scope and tell the panes.
    const CCategory beachCategory(CString(u"Beach"), 0, beach, 0);
    filter->SelectOrganize({&beachCategory}, 0, {}, {}, 1);
    // Here the filter is told directly and the catalog keeps its Beach category; what is checked
    // is the scope and the notice, not the deletion.
    filter->RemoveCategories({&beachCategory}, {});
    EXPECT_TRUE(filter->GetCategories().empty());
    EXPECT_EQ(notices.kinds[CategoriesUpdatedUT::kDeleted], 1);
}

TEST_F(ViewFilterRequests, noStepIsRecordedWhileASearchIsSetUpAndUpBrowsesTheParent)
{
    filter->StartInitialBrowse(DirEntryRefCountPtr(), false);
    filter->SelectFolders(Folders({"Alps/Glacier"}), 0, 0);
    // Taken before the search so that the checks below count from it and do not depend on how many
    // steps the set-up recorded.
    const size_t steps = filter->GetBackStack().size();
    filter->StartQuickSearch(CString(u"harbour"), 3);
    EXPECT_EQ(filter->GetMode(), CViewFilter::kModeSearch);
    EXPECT_TRUE(filter->IsSearchBeingSetUp());
    ASSERT_FALSE(sent.empty());
    // The folder selection before it sent a request as well, so the last one is looked at: the
    // search text can only be in the request the search made.
    EXPECT_EQ(sent.back().text, u"harbour");
    EXPECT_EQ(sent.back().source, BROWSE_STREAMED_QUERY);
    // The scope change the search makes records nothing...
    filter->SelectFolders(Folders({"Alps/Glacier"}), 0, 0);
    EXPECT_EQ(filter->GetBackStack().size(), steps);
    // ...and the browse it sent ends the set-up.
    EXPECT_FALSE(filter->IsSearchBeingSetUp());
    // Once the set-up is over, a change of scope is an ordinary step again and adds one to the
    // stack.
    filter->SelectFolders(Folders({"Beach"}), 0, 0);
    EXPECT_EQ(filter->GetBackStack().size(), steps + 1);

    filter->SelectFolders(Folders({"Alps/Glacier"}), 0, 0);
    ASSERT_TRUE(filter->CanGoUp());
    filter->GoUp();
    // Going up does not change the scope in the filter itself. It asks the browser to browse to
    // the parent, and the fake keeps the table it was asked for in browsed.
    ASSERT_EQ(host->browsed.size(), 1u);
    EXPECT_EQ(Paths(host->browsed[0]), std::vector<std::string>{folder.Path("Alps")});
}

TEST_F(ViewFilterRequests, entriesAddedToAndDeletedFromAFolderInScopeReachTheGroups)
{
    filter->StartInitialBrowse(DirEntryRefCountPtr(), false);
    filter->SelectFolders(Folders({"Beach"}), 0, 0);
    ASSERT_TRUE(browsetest::MakePicture("-size 16x16 xc:blue", folder.Path("Beach/new.jpg")));
    ASSERT_TRUE(browsetest::MakePicture("-size 16x16 xc:blue", folder.Path("Alps/other.jpg")));
    CDirRefTable added;
    added.Add(data->GetDirEntry(W(folder.Path("Beach/new.jpg")).c_str()));
    // The first argument is the folder the entries were added to, and it decides whether they are
    // shown: Beach is in scope, so new.jpg goes to the groups.
    filter->OnEntriesAdded(data->GetDirEntry(W(folder.Path("Beach")).c_str()), added, 0);
    CDirRefTable elsewhere;
    elsewhere.Add(data->GetDirEntry(W(folder.Path("Alps/other.jpg")).c_str()));
    filter->OnEntriesAdded(data->GetDirEntry(W(folder.Path("Alps")).c_str()), elsewhere, 0);
    CDirRefTable shown;
    filter->CollectGroupEntries(shown);
    EXPECT_EQ(Paths(shown), std::vector<std::string>{folder.Path("Beach/new.jpg")});
    // The picture in Alps is left out of the groups but its notice is still sent, so the panes
    // hear of both additions.
    EXPECT_EQ(notices.kinds[kUpdateEntriesAdded], 2);
    // The same entry again is not added twice.
    filter->OnEntriesAdded(data->GetDirEntry(W(folder.Path("Beach")).c_str()), added, 0);
    // A fresh table, so the count cannot include what the collection before this one put in.
    shown = CDirRefTable();
    filter->CollectGroupEntries(shown);
    EXPECT_EQ(shown.GetCount(), 1);
    // The picture is still on disk. The groups follow what the filter is told and not what the
    // folder holds.
    filter->OnEntriesDeleted(added);
    shown = CDirRefTable();
    filter->CollectGroupEntries(shown);
    EXPECT_EQ(shown.GetCount(), 0);
}

// The search pane's search (kind 30) as the request the filter sends: a
// streamed criteria query of the request's scope, categories, ranges, file
// name, words with their two fields (low 32 bits), option bits and numbered
// phrases; a step of history first; mode 8. The pane's quick search share
// made by BuildQuickSearch, as the pane makes it.
TEST_F(ViewFilterRequests, theSearchPanesSearchBecomesAStreamedCriteriaQuery)
{
    filter->StartInitialBrowse(DirEntryRefCountPtr(), false);
    filter->SelectFolders(Folders({"Beach"}), 0, 0);
    const size_t steps = filter->GetBackStack().size();
    const int caption = QueryId(19), keywords = QueryId(22), rating = QueryId(21);
    ASSERT_NE(caption, 0);
    ASSERT_NE(keywords, 0);
    SearchUpdatedUT request;
    // Bit 32 is set in two of the ids on purpose. The request has room for the low half only, so
    // the filter must cut the ids down to caption and keywords, which the checks on queryArg1 and
    // queryArg2 compare.
    const QuickSearchIds ids{.group19 = INT64(caption) | (INT64(1) << 32), .group20 = QueryId(20),
                             .group22 = INT64(keywords) | (INT64(1) << 32), .imageAssetType = 7};
    // The blanks around and between the words must vanish: the text gives the two keywords
    // "harbour" and "dawn" and no empty ones. The file name pattern takes a way of its own and
    // arrives as the request's text.
    BuildQuickSearch(QuickSearchInput{.text = u"  harbour   dawn ", .fileName = u"IMG_*.JPG", .flags = kQuickDefault},
                     ids, request);
    request.folders = Folders({"Alps"});
    request.categories.push_back(CCategory(CString(u"Beach"), 0, beach, 0));
    // A phrase names its field by the query id written as text; the filter has to turn it back
    // into the number expected in the recorded phrase.
    const std::u16string ratingColumn = W(std::to_string(rating));
    request.phrases.emplace_back(ratingColumn.c_str(), 6, u"3", nullptr, nullptr);
    request.dateRanges.push_back(viewfiltertest::Range(viewfiltertest::FileTimeAt(2008, 2, 25, 0),
                                                       viewfiltertest::FileTimeAt(2008, 3, 3, 23)));
    sent.clear();
    // Called as the browser would call an observer. The request lives on this test's stack, so the
    // filter may use it during the call but must take what it wants to keep.
    filter->Update(host.get(), &request);
    ASSERT_EQ(sent.size(), 1u);
    const Sent& s = sent[0];
    EXPECT_EQ(s.source, BROWSE_STREAMED_QUERY);
    EXPECT_EQ(s.searchMode, 0);
    // The scope is the folder named in the search, Alps, and not Beach, which the filter was
    // showing before.
    EXPECT_EQ(s.scope, std::vector<std::string>{folder.Path("Alps")});
    EXPECT_EQ(s.categories, std::vector<INT64>{beach});
    EXPECT_EQ(s.dateRanges, 1);
    EXPECT_EQ(s.queryValue, QueryId(76)) << "the calendar's date field";
    EXPECT_EQ(s.text, u"IMG_*.JPG");
    EXPECT_EQ(s.keywords, (std::vector<std::u16string>{u"harbour", u"dawn"}));
    EXPECT_EQ(s.queryArg1, caption) << "the first word field, its low 32 bits";
    EXPECT_EQ(s.queryArg2, keywords) << "the single field";
    // The option bits, and 0x400: the catalog leaves out its entries for sub-folders.
    EXPECT_EQ(s.queryFlags, int(request.optionBits) | 0x400);
    // Checked on its own, because the comparison above takes its expected bits from the same
    // request and would also hold if the bit were missing from both.
    EXPECT_TRUE(s.queryFlags & SearchUpdatedUT::kNotRestricted);
    // The rating phrase travels; the picture phrase over "AssetTypeID" cannot.
    EXPECT_EQ(s.phrases, (std::vector<std::tuple<int, int, std::u16string>>{{rating, 6, u"3"}}));
    EXPECT_EQ(filter->GetMode(), CViewFilter::kModeSearch);
    EXPECT_TRUE(filter->ShowsCatalog()) << "the results go to the browser's list";
    EXPECT_EQ(filter->GetBackStack().size(), steps + 1) << "the scope before the search is a step back";
    EXPECT_TRUE(filter->HasCatalogCriteria());
}
} // namespace viewfilterrequeststest
