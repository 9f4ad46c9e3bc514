// What the view filter keeps of a listing: a folder of real entries
// (pictures made by ImageMagick, dot names, a ".hidden" list, "thm" and
// "xmp" companions, a folder, a zip archive, a WAV sound, a link, a text)
// through the chunk filter and the sequential filter under a table of
// file-list options; how a list is cut into chunks and threads; parallel
// runs equal a serial one; a worker whose thread cannot be made still
// finishes; regrouping keeps each entry once.
#include "BrowseTestSupport.h"

#include "Common/items/GroupTable.h"
#include "Common/items/ShellFolder.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browse/search/ViewFilterApply.h"
#include "Products/Lumio/browse/tests/HostBrowserFake.h"
#include "Products/Lumio/browse/tests/TestCatalog.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <tuple>

namespace viewfilterapplytest
{
using browsetest::N;
using browsetest::W;

// A real WAV file: 16-bit mono, 8000 Hz, a tenth of a second of silence.
void WriteWave(const std::string& path)
{
    // 800 samples at 8000 a second make the tenth of a second. At two bytes each they are 1600
    // bytes, and both size fields of the header are worked out from that number.
    const uint32_t samples = 800, dataSize = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // These helpers write the bytes in the host's own order. RIFF numbers are little-endian, so
    // the header comes out right on a little-endian host.
    auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size does not count the first eight bytes of the file: a 44-byte header less 8 is
    // 36, and with 1600 bytes of sound the field holds 1636.
    put32(36 + dataSize);
    out.write("WAVEfmt ", 8);
    // The format block is 16 bytes long: the six fields written next take 2 + 2 + 4 + 4 + 2 + 2
    // bytes. A further field would have to raise this length and the RIFF size.
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    // Bytes a second, which must agree with the other fields: 8000 samples times 2 bytes.
    put32(16000);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(dataSize);
    const std::string silence(dataSize, '\0');
    out.write(silence.data(), dataSize);
}

// Holds one set of options, one host and one view filter for a test. The tests change the options
// through the store and then run the filter functions directly, so an option has to be written
// before the settings are read from the filter.
class ViewFilterApply : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsetest::InitProcess();
        win::test::InitGui();
        registry = std::make_unique<browsetest::PrivateRegistry>();
        data = std::make_unique<CDataManager>(u"", 0);
        data->Initialize();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        host = std::make_unique<browsetest::HostBrowserFake>(store.get());
        // The host gets a plain pointer; the fixture keeps ownership, so the data manager has to
        // outlive the host.
        host->dataManager = data.get();
        filter = std::make_unique<CViewFilter>();
        filter->Init(ViewFilterInit{.browser = host.get(), .quiet = TRUE});
        filter->SetPersistFolders(false);
    }
    void TearDown() override
    {
        // The tests install hooks that are local variables of the test body, already gone by now.
        // Clearing the pointer first keeps later chunk runs from calling into them, also after a
        // test that stopped at a failed ASSERT.
        SetChunkRunHooksForTests(nullptr);
        // Users go before what they use: the filter was given the host's address, and the host the
        // store's and the data manager's.
        filter.reset();
        host.reset();
        store.reset();
        // The table is a plain member and would otherwise live until the fixture's destructor, so
        // its references to entries are dropped here, before the data manager goes.
        entries = CDirRefTable();
        data.reset();
        registry.reset();
    }
    // The folder of every kind of entry, listed as the folder layer lists it.
    void MakeEverydayFolder()
    {
        const std::string red = "-size 32x24 xc:'rgb(200,40,30)'";
        // A failing ASSERT leaves just this function, not the test, which is why callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(browsetest::MakePicture(red, folder.Path("photo.jpg")));
        ASSERT_TRUE(browsetest::MakePicture(red, folder.Path(".dot.jpg")));
        ASSERT_TRUE(browsetest::MakePicture(red, folder.Path("listed.jpg")));
        // A camera's thumbnail companion is a small JPEG of its own name.
        ASSERT_TRUE(browsetest::MakePicture(red, folder.Path("thumb.jpg")));
        // ImageMagick picks the format from the file's extension, so the picture is written as
        // ".jpg" and renamed afterwards. The rename also means that thumb.jpg is not among the
        // entries counted below.
        std::filesystem::rename(folder.Path("thumb.jpg"), folder.Path("photo.thm"));
        std::ofstream(folder.Path("photo.xmp")) << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>\n";
        // This list is what hides listed.jpg, a name without a leading dot; .dot.jpg and .hidden
        // itself are hidden by their names.
        std::ofstream(folder.Path(".hidden")) << "listed.jpg\n";
        std::ofstream(folder.Path("notes.txt")) << "notes\n";
        std::filesystem::create_directories(folder.Path("sub"));
        // notes.txt must exist by now, since it is what gets packed. Changing into the folder
        // first stores it under its bare name and puts the archive beside it.
        ASSERT_EQ(std::system(("cd '" + folder.path + "' && /usr/bin/zip -q album.zip notes.txt").c_str()), 0);
        WriteWave(folder.Path("sound.wav"));
        ASSERT_EQ(CreateShellLinkToPath(W(folder.Path("photo.jpg")).c_str(), W(folder.Path("link.desktop")).c_str(),
                                        u"photo"),
                  S_OK);
        BrowseFolderWithMessage(data.get(), W(folder.path).c_str(), entries, nullptr, /*foldersAndExtensionsOnly=*/0,
                                /*recurse=*/0, /*includeArchives=*/1, /*quiet=*/1, /*imagesOnly=*/0,
                                /*keepAll=*/0, /*keepShortcutImages=*/1, nullptr);
        // The count guards the tables of expected names: four files made as pictures (one now a
        // ".thm"), the xmp, the hidden list, the text, the folder, the archive, the sound and the
        // link.
        ASSERT_EQ(entries.GetCount(), 11) << "every entry of the folder is listed";
    }
    // The defaults show everything but hidden files and companions, in folder mode with no quick
    // filter (-1). A case names just the fields that differ, in the order declared here, as
    // designated initializers require.
    struct Options
    {
        int all = 1, images = 1, media = 1, archives = 1, folders = 1, hidden = 0, thm = 0, xmp = 0;
        int rating = -1;
        bool calendar = false;
    };
    // Writes every field of the options, not just the changed ones, so a case does not inherit
    // settings from the one before. It must run before ReadViewFilterSettings or FilterByFileType.
    void Apply(const Options& o)
    {
        {
            // The inner block ends the lock on the file-list options before the calendar options
            // are locked.
            auto held = store->GetFileListOptions().Lock();
            held->showAllFiles = o.all;
            held->showImageFiles = o.images;
            held->showMediaFiles = o.media;
            held->showArchiveFiles = o.archives;
            held->showFolders = o.folders;
            held->showHiddenFiles = o.hidden;
            held->showThmFiles = o.thm;
            held->showXmpFiles = o.xmp;
            held->viewByRating = o.rating;
        }
        store->GetCalendarViewOptions().Lock()->useFileListFilters = 0;
        if (o.calendar)
        {
            filter->SetMode(CViewFilter::kModeCalendar);
            CCalendarDateRange range;
            // This end lies about seven minutes after the start of FILETIME's count, in 1601, yet
            // the calendar cases expect pictures made a moment ago. The range makes the list of
            // ranges non-empty; these two filters are not expected to drop entries by date.
            range.SetEnd(FILETIME{1, 1});
            filter->ReplaceDateRanges({range});
        }
        else
        {
            filter->SetMode(CViewFilter::kModeFolders);
            // The filter is shared by the cases of a test, so the range of an earlier calendar
            // case is taken away again.
            filter->ReplaceDateRanges({});
        }
    }
    // A set drops the order and folds duplicates together. Tests that care about an entry
    // appearing twice compare counts as well.
    static std::set<std::string> NamesOf(const CDirRefTable& table)
    {
        std::set<std::string> names;
        for (int i = 0; i < table.GetCount(); ++i)
            names.insert(N(table.GetAt(i)->GetFileName()));
        return names;
    }
    std::set<std::string> Grouped(CGroupTable& groups)
    {
        CDirRefTable all;
        groups.AppendAllEntries(all);
        return NamesOf(all);
    }
    // n distinct pictures (hard links of one), listed.
    CDirRefTable ManyPictures(int n)
    {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(browsetest::MakePictures(folder, "p", n));
        CDirRefTable listed;
        for (int i = 0; i < n; ++i)
        {
            char name[32];
            // The pattern has to match the names MakePictures gives. Three digits are a minimum: 7
            // gives p007.jpg and 1999 gives p1999.jpg.
            std::snprintf(name, sizeof name, "p%03d.jpg", i);
            listed.Add(data->GetDirEntry(W(folder.Path(name)).c_str()));
        }
        return listed;
    }

    // Declared first and so destroyed last, after the objects that worked on its files.
    browsetest::ScratchFolder folder;
    std::unique_ptr<browsetest::PrivateRegistry> registry;
    std::unique_ptr<CDataManager> data;
    std::unique_ptr<COptions> store;
    std::unique_ptr<browsetest::HostBrowserFake> host;
    std::unique_ptr<CViewFilter> filter;
    CDirRefTable entries;
};

using Names = std::set<std::string>;

TEST_F(ViewFilterApply, eachKindOfEntryPassesOrNotByTheOptionsInBothFilters)
{
    ASSERT_NO_FATAL_FAILURE(MakeEverydayFolder());
    // The eleven entries less the three hidden ones and the two companions. The cases below are
    // built from this set.
    const Names visible = {"photo.jpg", "sub", "album.zip", "sound.wav", "link.desktop", "notes.txt"};
    Names withHidden = visible;
    withHidden.insert({".dot.jpg", "listed.jpg", ".hidden"});
    Names withCompanions = visible;
    withCompanions.insert({"photo.thm", "photo.xmp"});
    struct Case
    {
        const char* what;
        Options options;
        Names chunk;      // what the chunk filter puts into the groups
        Names sequential; // what the sequential filter keeps
        Names companions; // what it moves out as companions
    };
    // The two filters differ in one row, the one with the xmp option. The last column shows when
    // companions are moved out: in folder mode, with all files shown and the companions' own
    // options off. In the other rows they are simply not kept.
    const Case cases[] = {
        {"all files", {}, visible, visible, {"photo.thm", "photo.xmp"}},
        {"all files with hidden ones", {.hidden = 1}, withHidden, withHidden, {"photo.thm", "photo.xmp"}},
        {"all files with companions", {.thm = 1, .xmp = 1}, withCompanions, withCompanions, {}},
        {"pictures only", {.all = 0, .media = 0, .archives = 0, .folders = 0}, {"photo.jpg", "link.desktop"},
         {"photo.jpg", "link.desktop"}, {}},
        // An "xmp" file is shown although it is no picture, by the chunk filter only.
        {"pictures and xmp companions", {.all = 0, .media = 0, .archives = 0, .folders = 0, .xmp = 1},
         {"photo.jpg", "link.desktop", "photo.xmp"}, {"photo.jpg", "link.desktop"}, {}},
        {"folders only", {.all = 0, .images = 0, .media = 0, .archives = 0}, {"sub"}, {"sub"}, {}},
        {"archives only", {.all = 0, .images = 0, .media = 0, .folders = 0}, {"album.zip"}, {"album.zip"}, {}},
        {"media only", {.all = 0, .images = 0, .archives = 0, .folders = 0}, {"sound.wav"}, {"sound.wav"}, {}},
        {"hidden pictures only", {.all = 0, .media = 0, .archives = 0, .folders = 0, .hidden = 1},
         {"photo.jpg", "link.desktop", ".dot.jpg", "listed.jpg"},
         {"photo.jpg", "link.desktop", ".dot.jpg", "listed.jpg"}, {}},
        // Calendar browsing without the file-list filters: pictures only.
        {"calendar only", {.calendar = true}, {"photo.jpg", "link.desktop"}, {"photo.jpg", "link.desktop"}, {}},
        {"calendar only with hidden ones", {.hidden = 1, .calendar = true},
         {"photo.jpg", "link.desktop", ".dot.jpg", "listed.jpg"},
         {"photo.jpg", "link.desktop", ".dot.jpg", "listed.jpg"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Apply(c.options);
        CGroupTable groups;
        // The range is half open, from 0 up to but not including the count, so this single call
        // covers the whole listing on the calling thread.
        FilterChunk(ReadViewFilterSettings(*filter), &groups, entries, 0, entries.GetCount(), FALSE);
        EXPECT_EQ(Grouped(groups), c.chunk);
        CDirRefTable kept, companions;
        kept.Add(data->GetDirEntry(W(folder.Path("sub")).c_str())); // appended to, not emptied
        // The folder put into the table beforehand shows that clearTarget empties it: under
        // "pictures only" the result must not contain "sub".
        FilterByFileType(filter.get(), entries, kept, /*clearTarget=*/TRUE, companions);
        EXPECT_EQ(NamesOf(kept), c.sequential);
        EXPECT_EQ(NamesOf(companions), c.companions);
    }
    // Without clearTarget the kept entries are appended.
    Apply({.all = 0, .images = 0, .media = 0, .folders = 0});
    // With archives alone switched on, photo.jpg can be in the result just because it was there
    // before, and album.zip because the filter added it.
    CDirRefTable kept, companions;
    kept.Add(data->GetDirEntry(W(folder.Path("photo.jpg")).c_str()));
    FilterByFileType(filter.get(), entries, kept, /*clearTarget=*/FALSE, companions);
    EXPECT_EQ(NamesOf(kept), (Names{"photo.jpg", "album.zip"}));
}

TEST_F(ViewFilterApply, theQuickFilterKeepsTaggedOrUntaggedEntriesAlsoInFolderMode)
{
    ASSERT_NO_FATAL_FAILURE(MakeEverydayFolder());
    const DirEntryRefCountPtr photo = data->GetDirEntry(W(folder.Path("photo.jpg")).c_str());
    // The listing was read before this flag is set. The test relies on the manager handing out the
    // same entry for the same path, so that the table sees the tag.
    ASSERT_TRUE(photo->SetFlagField24(TRUE, /*mode=*/2)); // in memory: no catalog here
    const Names visible = {"photo.jpg", "sub", "album.zip", "sound.wav", "link.desktop", "notes.txt"};
    Names untagged = visible;
    untagged.erase("photo.jpg");
    struct Case
    {
        int rating;
        Names expected;
    };
    // The shortcut follows its target's tag; 9 drops categorised entries,
    // which none is without a catalog; 6 is the catalog query's.
    untagged.erase("link.desktop");
    // 7 keeps what is tagged and 8 what is not, and 8 also lets the folder, archive, sound and
    // text through, since those carry no tag.
    const Case cases[] = {{7, {"photo.jpg", "link.desktop"}}, {8, untagged}, {9, visible}, {6, visible}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rating);
        Apply({.rating = c.rating});
        CGroupTable groups;
        FilterChunk(ReadViewFilterSettings(*filter), &groups, entries, 0, entries.GetCount(), FALSE);
        EXPECT_EQ(Grouped(groups), c.expected);
    }
}

TEST_F(ViewFilterApply, aListIsCutIntoChunksAndThreadsByItsSizeAndTheProcessors)
{
    // Made once at the largest size a case needs; the smaller cases take the first n entries.
    const CDirRefTable pictures = ManyPictures(2000);
    using Range = std::tuple<int, int, bool>;
    struct Case
    {
        int n, processors;
        std::vector<Range> ranges; // (first, end, on a worker)
    };
    // The rows agree with this rule: as many ranges as n / 250 rounded up, but no more than the
    // processors. So 251 gives 2 and 1001 gives 5. Each range has n / ranges entries, and the
    // last, run by the caller, also takes the remainder: 1001 / 5 is 200, and the last holds 201.
    const Case cases[] = {
        {250, 8, {{0, 250, false}}},
        {600, 1, {{0, 600, false}}},
        {251, 4, {{0, 125, true}, {125, 251, false}}},
        {1000, 2, {{0, 500, true}, {500, 1000, false}}},
        {2000, 4, {{0, 500, true}, {500, 1000, true}, {1000, 1500, true}, {1500, 2000, false}}},
        {1001, 16, {{0, 200, true}, {200, 400, true}, {400, 600, true}, {600, 800, true}, {800, 1001, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.n << " entries on " << c.processors << " processors");
        std::mutex lock;
        std::vector<Range> ran;
        // Installed by address and alive for one turn of the loop, so each turn installs its own
        // before it starts a run.
        ChunkRunHooks hooks;
        hooks.processors = c.processors;
        hooks.ranRange = [&](int first, int end, bool onWorker) {
            // The hook is called from the workers as well as from the calling thread, so the
            // shared list needs the lock.
            std::lock_guard<std::mutex> hold(lock);
            ran.emplace_back(first, end, onWorker);
        };
        SetChunkRunHooksForTests(&hooks);
        CDirRefTable part;
        for (int i = 0; i < c.n; ++i)
            part.Add(pictures.GetAt(i));
        CGroupTable groups;
        ApplyParallel(filter.get(), &groups, part, FALSE);
        // Ranges finish in no fixed order, so they are sorted by their first index before the
        // comparison. Reading without the lock relies on ApplyParallel returning after its workers
        // are done.
        std::sort(ran.begin(), ran.end());
        EXPECT_EQ(ran, c.ranges);
        EXPECT_EQ(groups.GetTotalEntryCount(TRUE), c.n);
        // Every worker has counted itself out again.
        EXPECT_EQ(static_cast<unsigned char>(filter->GetWorkers()), 0);
        // A timeout of 0 asks without waiting: the event must already be set when ApplyParallel
        // has returned.
        EXPECT_EQ(WaitForSingleObject(filter->GetWorkers().GetZeroEvent(), 0), WAIT_OBJECT_0);
    }
}

TEST_F(ViewFilterApply, parallelRunsGroupTheSameEntriesAsOneThread)
{
    const CDirRefTable pictures = ManyPictures(1500);
    store->GetFileListOptions().Lock()->showAllFiles = 1;
    ChunkRunHooks serial;
    // One processor gives one range on the calling thread, the result the parallel runs are
    // measured against.
    serial.processors = 1;
    SetChunkRunHooksForTests(&serial);
    CGroupTable one;
    ApplyParallel(filter.get(), &one, pictures, FALSE);
    // For 1500 entries these give 2, 3, 6 and again 6 ranges, because 15 processors are more than
    // the 250-entry pieces can use.
    for (int processors : {2, 3, 6, 15})
    {
        ChunkRunHooks parallel;
        parallel.processors = processors;
        SetChunkRunHooksForTests(&parallel);
        CGroupTable many;
        ApplyParallel(filter.get(), &many, pictures, FALSE);
        EXPECT_EQ(Grouped(many), Grouped(one)) << processors;
        // An entry grouped by two workers would vanish in the set of names; the count brings it to
        // light.
        EXPECT_EQ(many.GetTotalEntryCount(TRUE), 1500) << processors;
    }
    EXPECT_EQ(Grouped(one).size(), 1500u);
}

TEST_F(ViewFilterApply, aWorkerWhoseThreadCannotBeMadeRunsItsRangeOnTheCallingThread)
{
    // 1000 entries on 4 processors make four ranges of 250: three are meant for workers and the
    // fourth is the caller's own.
    const CDirRefTable pictures = ManyPictures(1000);
    struct Case
    {
        const char* what;
        std::vector<bool> made; // per worker asked for: whether its thread is made
    };
    const Case cases[] = {
        {"the first of three refused", {false, true, true}},
        {"every thread refused", {false, false, false}},
        {"the last refused", {true, true, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::mutex lock;
        int asked = 0, onWorker = 0, onCaller = 0;
        ChunkRunHooks hooks;
        hooks.processors = 4;
        hooks.makeThread = [&](unsigned (*routine)(void*), void* block) {
            bool make = false;
            {
                std::lock_guard<std::mutex> hold(lock);
                // The list holds three answers, so there may be at most three requests in a run.
                make = c.made[size_t(asked++)];
            }
            if (!make)
                return false;
            const DWORD id = ThreadLib::CreateThread(routine, block);
            // A thread counts as made when it was both created and set running; a false result
            // here sends the range back to the caller.
            return id != 0 && ThreadLib::ResumeThread(id) != 0;
        };
        hooks.ranRange = [&](int, int, bool worker) {
            std::lock_guard<std::mutex> hold(lock);
            ++(worker ? onWorker : onCaller);
        };
        SetChunkRunHooksForTests(&hooks);
        CGroupTable groups;
        ApplyParallel(filter.get(), &groups, pictures, FALSE); // returns: no wait for a thread never made
        EXPECT_EQ(asked, 3);
        const int refused = int(std::count(c.made.begin(), c.made.end(), false));
        // With the first of three refused, two ranges run on workers and two on the caller; with
        // every thread refused, it is none and four.
        EXPECT_EQ(onWorker, 3 - refused);
        EXPECT_EQ(onCaller, 1 + refused);
        EXPECT_EQ(groups.GetTotalEntryCount(TRUE), 1000);
        EXPECT_EQ(static_cast<unsigned char>(filter->GetWorkers()), 0);
    }
}

TEST_F(ViewFilterApply, regroupingKeepsEachEntryOnceAndSortsTheGroups)
{
    const CDirRefTable pictures = ManyPictures(600);
    ChunkRunHooks hooks;
    hooks.processors = 3;
    SetChunkRunHooksForTests(&hooks);
    // The same entries delivered twice by two jobs.
    filter->FillGroupsFromTable(pictures);
    filter->FillGroupsFromTable(pictures);
    CDirRefTable before;
    filter->CollectGroupEntries(before);
    // Filling appends and does not look for duplicates: two deliveries of 600 give 1200. Removing
    // them is left to Regroup.
    ASSERT_EQ(before.GetCount(), 1200);
    {
        auto held = store->GetFileListOptions().Lock();
        held->SetGroupingFieldTag(-1);
    }
    filter->Regroup(/*postList=*/FALSE, 0);
    CDirRefTable after;
    filter->CollectGroupEntries(after);
    // Both checks are needed: 600 entries rule out leftover duplicates, and 600 different names
    // rule out one entry kept twice while another was lost.
    EXPECT_EQ(after.GetCount(), 600);
    EXPECT_EQ(NamesOf(after).size(), 600u);
    // Sorted by name after the regrouping.
    store->GetFileListOptions().Lock()->SetSortFieldTag(0);
    filter->SortGroups(FALSE, FALSE, 0);
    CDirRefTable sorted;
    filter->CollectGroupEntries(sorted);
    std::vector<std::string> names;
    for (int i = 0; i < sorted.GetCount(); ++i)
        names.push_back(N(sorted.GetAt(i)->GetFileName()));
    // The names run from p000 to p599 with equal length, so plain byte order and number order
    // agree.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(static_cast<unsigned char>(filter->GetWorkers()), 0);
}
// Quick filter 9 (uncategorised) over a catalog's pictures: the one given a
// category leaves the list, the others stay; 7 and 8 by their tags.
TEST(TheQuickFilter, keepsOnlyTheCataloguedPicturesWithoutACategoryAtNine)
{
    browsetest::InitProcess();
    win::test::InitGui();
    browsetest::PrivateRegistry registry;
    browsetest::ScratchFolder folder;
    const std::string photos = folder.Path("photos");
    std::filesystem::create_directories(photos);
    for (const char* name : {"sea", "boat", "shell"})
        ASSERT_TRUE(browsetest::MakePicture("-size 32x24 xc:'rgb(30,90,200)'", photos + "/" + name + ".jpg"));
    std::string error;
    browsetest::TestCatalogPtr catalog = browsetest::MakeTestCatalog(photos, {"sea", "boat", "shell"}, error);
    ASSERT_TRUE(catalog) << error;
    const INT64 coast = browsetest::MakeTestCategory(*catalog, u"Coast");
    ASSERT_GT(coast, 0);
    CDataManager* data = browsetest::GetTestCatalogManager(*catalog);
    CDirRefTable entries;
    // The order matters, since the entries are addressed by position below: 0 is the sea, 1 the
    // boat, 2 the shell.
    for (const char* name : {"sea", "boat", "shell"})
        entries.Add(data->GetDirEntry(W(photos + "/" + name + ".jpg").c_str()));
    ASSERT_TRUE(data->SetEntryCategory(entries.GetAt(0), coast, TRUE));
    // Checks that the category reached the catalog; otherwise a wrong result at 9 could come from
    // the setup instead of the filter.
    ASSERT_EQ(browsetest::AssetsInTestCategory(*catalog, coast).size(), 1u) << "the sea is in Coast";
    ASSERT_TRUE(entries.GetAt(1)->SetFlagField24(TRUE, /*mode=*/2));
    COptions store{CString(kProductKeyPath)};
    // Declared after the store and before the filter. Locals are destroyed in reverse, so the
    // filter goes before the host and the host before the store.
    browsetest::HostBrowserFake host(&store);
    host.dataManager = data;
    CViewFilter filter;
    filter.Init(ViewFilterInit{.browser = &host, .quiet = TRUE});
    filter.SetPersistFolders(false);
    filter.SetMode(CViewFilter::kModeFolders);
    struct Case
    {
        int rating;
        std::set<std::string> expected;
    };
    // The sea has a category and no tag, the boat a tag and no category, the shell neither. Each
    // row follows from that, and -1 switches the quick filter off.
    const Case cases[] = {{kQuickFilterUncategorized, {"boat.jpg", "shell.jpg"}},
                          {kQuickFilterTagged, {"boat.jpg"}},
                          {kQuickFilterUntagged, {"sea.jpg", "shell.jpg"}},
                          {-1, {"sea.jpg", "boat.jpg", "shell.jpg"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rating);
        // The lock is held for this statement alone and is free again when the settings are read
        // below.
        store.GetFileListOptions().Lock()->viewByRating = c.rating;
        CGroupTable groups;
        FilterChunk(ReadViewFilterSettings(filter), &groups, entries, 0, entries.GetCount(), FALSE);
        CDirRefTable all;
        groups.AppendAllEntries(all);
        std::set<std::string> names;
        for (int i = 0; i < all.GetCount(); ++i)
            names.insert(N(all.GetAt(i)->GetFileName()));
        EXPECT_EQ(names, c.expected);
    }
}
} // namespace viewfilterapplytest
