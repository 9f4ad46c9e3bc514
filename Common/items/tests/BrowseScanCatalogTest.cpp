// The browse-and-scan manager with a catalog: sort and group keys, and the
// scan's catalog steps.
#include "BrowseScanFixture.h"

#include <initializer_list>

namespace browse_scan_catalog_test {

using namespace browsescantest;

namespace
{
// A data manager whose catalog records every field request.
class RecordingCatalog : public CDataManager
{
public:
    RecordingCatalog() : CDataManager(u"", 0) {}
    using CDataManager::GetAssetInfo;
    // Answers a field request the way a catalog would, and keeps the request for the test to look
    // at. The values are written straight into the records the caller passed, so whoever owns
    // those records sees them without a further step.
    BOOL GetAssetInfo(CEntryAssetRec** records, int count, ULONGLONG mask, const std::vector<INT64>& ids) override
    {
        // The browse calls this on a thread other than the test's, so the list of calls and the
        // records' values are written under the lock that the test takes before it reads them.
        std::lock_guard<std::mutex> g(lock);
        // The array of pointers is copied because it belongs to the caller and need not outlive
        // the call. The records themselves are not copied, which lets the test compare them by
        // address.
        Call call{std::vector<CEntryAssetRec*>(records, records + count), mask, ids};
        calls.push_back(call);
        for (CEntryAssetRec* r : call.records)
            if (r)
                r->sortOrder = 7; // the value the catalog holds
        return TRUE;
    }
    struct Call
    {
        std::vector<CEntryAssetRec*> records;
        ULONGLONG mask;
        std::vector<INT64> ids;
    };
    std::mutex lock;
    std::vector<Call> calls;
};
} // namespace

// Runs one real browse over two folders for each pair of sort and group tags, then checks how
// often the catalog was asked, for which records and for which fields.
TEST_F(ABrowseAndScanManager, fetchesTheCatalogValuesOfTheSortAndGroupKeysInOneRequest)
{
    scanDelivered = false;
    RecordingCatalog catalog;
    catalog.Initialize();
    CMetadataHandler* handler = catalog.GetMetadataHandler();
    // The rating is an asset column (bit 25), EXIF Software (60) a field of
    // its own, the dimensions (45) are made of height, width and bit depth
    // (bits 18, 17 and 19).
    INT64 software = 0;
    handler->GetTagCustomFieldId(60, &software);
    // With an id of 0 the expected list of custom fields further down would prove nothing, so the
    // test ends here in that case.
    ASSERT_NE(software, 0);
    constexpr ULONGLONG kRating = 1ull << 25, kDimensions = (1ull << 17) | (1ull << 18) | (1ull << 19);
    // Declared after the catalog it points to, and so destroyed before it.
    CBrowseAndScanManager browser(&catalog);
    ScratchFolder second;
    std::filesystem::copy_file(pictures->Path("wide.jpg"), second.Path("b.jpg"));
    // One entry is catalogued already: its record goes into the request.
    DirEntryRefCountPtr catalogued = catalog.GetDirEntry(W(second.Path("b.jpg")).c_str());
    catalogued->GetAsset()->AttachRecord(std::make_unique<CEntryAssetRec>());

    struct Case
    {
        METADATA_TAG sortTag, groupTag;
        // How many requests the whole browse may make, not how many per folder. With 0 the mask
        // and the ids are not looked at.
        size_t requests;
        // The mask is compared whole, so a column too many fails as surely as one too few. Sorting
        // by 45 and grouping by 21 gives 0x200000 | 0xE0000 | 0x2000000 = 0x22E0000.
        ULONGLONG mask;
        std::vector<INT64> ids;
    };
    const Case cases[] = {
        {8, -1, 0, 0, {}},              // size: the entries answer themselves
        {2, 10, 0, 0, {}},              // sort order and last-write time
        {21, -1, 1, 0x200000 | kRating, {}},                // a catalog column
        {4, 60, 1, 0x200000, {software}},                   // a custom field for grouping
        {45, 21, 1, 0x200000 | kDimensions | kRating, {}},  // a composite and its members
    };
    for (const Case& c : cases)
    {
        catalog.calls.clear();
        {
            // The messages of the case before are dropped, so that the wait below is for this
            // case's own end.
            std::lock_guard<std::mutex> g(record.lock);
            record.received.clear();
        }
        CBrowseParam request;
        request.folders.Add(catalog.GetDirEntry(W(pictures->path).c_str()));
        request.folders.Add(catalog.GetDirEntry(W(second.path).c_str()));
        request.view.sortTag = c.sortTag;
        request.view.groupTag = c.groupTag;
        request.refresh = 1;
        browser.StartBrowseThread(request, &window);
        ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_DONE)) << c.sortTag;
        // Taken after the wait and not before it: GetAssetInfo needs the same lock, so holding it
        // while the browse runs would keep the browse from ever finishing.
        std::lock_guard<std::mutex> g(catalog.lock);
        // An assertion that ends the test, because calls[0] is read below and must exist.
        ASSERT_EQ(catalog.calls.size(), c.requests) << c.sortTag << "/" << c.groupTag;
        if (!c.requests)
            continue;
        const RecordingCatalog::Call& call = catalog.calls[0];
        EXPECT_EQ(call.records.size(), 4u); // both folders' entries at once
        EXPECT_EQ(call.mask, c.mask) << c.sortTag;
        EXPECT_EQ(call.ids, c.ids) << c.sortTag;
        // The record attached before the browse must be in the request itself and exactly once,
        // neither replaced by a fresh one nor listed again.
        EXPECT_EQ(std::count(call.records.begin(), call.records.end(), catalogued->GetAsset()->GetRecord()), 1);
        // The 7 that GetAssetInfo wrote arrives in the entry's own record. As the same record
        // serves all the cases, this holds from the first request on.
        EXPECT_EQ(catalogued->GetAsset()->GetRecord()->sortOrder, 7);
    }
    EXPECT_TRUE(browser.CancelAllAndWait());
}

namespace
{
// A developed-output manager that shows every entry as a grey 50x100
// picture and keeps what it was given.
class GreyOutputs : public DevelopedOutputManager
{
public:
    CWideString SaveDeveloped(const DirEntryRefCountPtr&, const CDIBPtr&) override { return CWideString(); }
    CWideString CacheDeveloped(const CDIBPtr&, const CWideString&, const DirEntryRefCountPtr&, CDataCache*,
                               const DevelopCallback[3]) override
    {
        return CWideString();
    }
    bool IsOutputCurrent(const DirEntryRefCountPtr&, const CWideString&) override { return false; }
    void NotifyEntryChanged(const DirEntryRefCountPtr&) override {}
    // Keeps the decoded picture it was handed and returns a picture with other proportions and
    // another colour. The stored thumbnail then shows by its size and its centre pixel which of
    // the two it was made from.
    CDIBPtr GetDisplayPicture(const DirEntryRefCountPtr&, const CDIBPtr& decoded) override
    {
        given.push_back(decoded);
        // The factory stays locked until the function returns, so the grey picture is made and
        // filled under one lock.
        CDIBFactoryLock factory;
        CDIBPtr grey = factory->GetDIB(50, 100, 24, 0, nullptr, nullptr, FALSE);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 50; ++x)
                grey->SetPixel24(x, y, 0x808080);
        return grey;
    }
    // One picture for each call of GetDisplayPicture, in the order of the calls.
    std::vector<CDIBPtr> given;
};
} // namespace

// Scans the same file once without and once with a developed-output manager. Both scans must
// decode the full picture; what differs is whether that picture or the manager's answer is scaled
// down and stored.
TEST_F(ABrowseAndScanManager, decodesTheWholePictureForADecodeOnlyScanAndStoresWhatTheDevelopedOutputShows)
{
    PreviewDecoder decoder;
    ASSERT_TRUE(decoder.Loaded());
    ScratchFolder files;
    // A 400x300 picture with a 160x120 preview inside. The preview would be large enough for the
    // thumbnail, so a scan that used it would show up in the preview counter.
    PreviewDecoder::Write(files.Path("big.tpv"), 400, 300, 160, 120);
    DirEntryRefCountPtr e = Entry(files.Path("big.tpv"));
    scan.useEmbeddedThumbnails = 1; // not for a decode-only scan
    CBrowseScanJob job(
        BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS, .deliveryMode = DELIVER_ENTRY_ID});
    CScanThreadParam param(scan, &job);
    GreyOutputs outputs;
    struct Case
    {
        DevelopedOutputManager* manager;
        int width, height; // of the stored thumbnail, in the 32x30 box
        Rgb colour;
    };
    // Fitting into 32x30 keeps the proportions. 400x300 is limited by the width: 32/400 = 0.08
    // gives 32x24. The grey 50x100 is limited by the height: 30/100 = 0.3 gives 15x30.
    const Case cases[] = {{nullptr, 32, 24, RgbOf(FULL_COLOUR)}, {&outputs, 15, 30, Rgb{128, 128, 128}}};
    for (const Case& c : cases)
    {
        SetDevelopedOutputManager(&dm, c.manager);
        // Both cases scan the same entry under the same id, so a thumbnail left from the first
        // could pass for the result of the second.
        cache.Clear();
        DWORD flagWord = 0;
        EXPECT_TRUE(ScanEntry(e, &param, 0, 1, 0, 1, 1, 0, &flagWord));
        // The manager is taken away right after the scan, before an assertion can leave the test:
        // it lives on this stack frame and is destroyed before the fixture's data manager.
        SetDevelopedOutputManager(&dm, nullptr);
        EXPECT_EQ(flagWord, 0u);
        CDIBPtr thumbnail = cache.GetThumbnail(e->GetUniqueID());
        ASSERT_FALSE(thumbnail.IsNull());
        EXPECT_EQ(thumbnail->GetWidth(), c.width);
        EXPECT_EQ(thumbnail->GetHeight(), c.height);
        EXPECT_EQ(PixelOf(thumbnail, c.width / 2, c.height / 2), c.colour);
    }
    // Each time the whole picture, never the preview.
    EXPECT_EQ(decoder.Counter(PREVIEW_COUNT_FULL), 2);
    EXPECT_EQ(decoder.Counter(PREVIEW_COUNT_PREVIEWS), 0);
    // Two scans but one picture given: the first case ran without a manager, and the second asked
    // it once, with the full-size picture and not one already scaled to the box.
    ASSERT_EQ(outputs.given.size(), 1u);
    EXPECT_EQ(outputs.given[0]->GetWidth(), 400);
    EXPECT_EQ(outputs.given[0]->GetHeight(), 300);

    // A file that cannot be decoded gets no thumbnail but still its date.
    files.File("broken.tpv", "LTPV");
    DirEntryRefCountPtr broken = Entry(files.Path("broken.tpv"));
    scan.dateMode = 2;
    CScanThreadParam dated(scan, &job);
    RefreshFileProperties(broken);
    ScanEntry(broken, &dated, 0, 1, 0, 1, 1, 0, nullptr);
    EXPECT_TRUE(cache.GetThumbnail(broken->GetUniqueID()).IsNull());
    MetadataValue date;
    // The failed decode must not end the scan of the entry early, since the date is worked out for
    // files without a picture too.
    EXPECT_TRUE(broken->GetMetadataValue(18, date, 3, 0) && !date.IsEmpty());
}

// Composes the thumbnail of an empty folder under both catalog flags, first by a direct call and
// then through ScanEntry, and expects the same size both times.
TEST(AFolderThumbnail, isSizedForTheBoxOrForTheSquareOfACatalogue)
{
    CreateDIBFactory();
    ScratchFolder scratch;
    const std::string folderPath = scratch.Folder("f");
    struct Case
    {
        // Passed to the data manager's constructor. It is the one input that differs between the
        // cases; the scan parameters are set up alike.
        int catalogFlag;
        int width, height; // of the surface
    };
    // The box width 106 gives 100 x (79 - 13); the square 86 gives
    // 80 x (64 - 13).
    const Case cases[] = {{0, 100, 66}, {1, 80, 51}};
    for (const Case& c : cases)
    {
        CDataManager dm(u"", c.catalogFlag);
        dm.Initialize();
        CScanParam scan;
        AskForFolderThumbnails(scan);
        // Set in both cases but used for the size just when the flag is 1: 86 - 6 = 80 wide. With
        // the flag at 0 the width comes from the box, 106 - 6 = 100, and this value has no effect
        // on it.
        scan.thumbMaxSize = 86;
        // A new cache for each case, declared after the data manager so that it lets go of that
        // manager's entries before the manager is destroyed.
        CDataCache cache;
        scan.thumbnailCache = &cache;
        CBrowseScanJob job(BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS});
        CScanThreadParam param(scan, &job);
        DirEntryRefCountPtr folder = dm.GetDirEntry(W(folderPath).c_str());
        CDIBPtr picture;
        FolderThumbnail(picture, &param, folder);
        ASSERT_FALSE(picture.IsNull()) << c.catalogFlag;
        EXPECT_EQ(picture->GetWidth(), c.width) << c.catalogFlag;
        EXPECT_EQ(picture->GetHeight(), c.height) << c.catalogFlag;
        // The scan stores it as it is.
        EXPECT_TRUE(ScanEntry(folder, &param, 0, 1, 0, 1, 0, 0, nullptr));
        CDIBPtr stored = cache.GetThumbnail(folder->GetUniqueID());
        ASSERT_FALSE(stored.IsNull()) << c.catalogFlag;
        EXPECT_EQ(stored->GetWidth(), c.width) << c.catalogFlag;
        EXPECT_EQ(stored->GetHeight(), c.height) << c.catalogFlag;
    }
}

TEST(AFolderThumbnail, isNeitherComposedNorStoredForACancelledJob)
{
    CreateDIBFactory();
    PreviewDecoder decoders;
    ScratchFolder scratch;
    const std::string folderPath = scratch.Folder("f");
    // Gives the folder pictures to compose, so that the empty result below comes from the
    // cancelled job and not from an empty folder.
    PutThreePictures(folderPath);
    CDataManager dm(u"", 0);
    dm.Initialize();
    CScanParam scan;
    AskForFolderThumbnails(scan);
    CDataCache cache;
    scan.thumbnailCache = &cache;
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS});
    CScanThreadParam param(scan, &job);
    DirEntryRefCountPtr folder = dm.GetDirEntry(W(folderPath).c_str());
    // Cancelled before any work starts. Both ways in have to notice this: the composing call must
    // leave the picture null, and the scan must report failure and store nothing.
    job.Cancel();
    CDIBPtr picture;
    FolderThumbnail(picture, &param, folder);
    EXPECT_TRUE(picture.IsNull());
    EXPECT_FALSE(ScanEntry(folder, &param, 0, 1, 0, 1, 0, 0, nullptr));
    EXPECT_EQ(cache.GetCount(), 0);
}

// ---- the catalog scan ----------------------------------------------------------------------------

namespace
{
// A catalog of folders and rows that compares files as the catalog does:
// a file whose date is not its row's last-scan date is scanned again.
class ScanCatalog : public CDataManager
{
public:
    // An in-memory catalog whose rows survive from one CatalogScan to the next. A scan asks
    // GetScanInfo whether a file is up to date, and UpdateAssetRow stores the date that the next
    // comparison uses.
    ScanCatalog() : CDataManager(u"", 0) {}
    BOOL HasCatalog() override { return TRUE; }
    // Any id other than 0 means that the folder lies under a catalogued root. The flag lets a test
    // turn the whole tree into an uncatalogued one without changing a path.
    INT64 GetRootIDForFolder(const WCHAR*, const WCHAR*, const ItemIDListHolder*, int, BOOL, int*) override
    {
        return catalogued ? 7 : 0;
    }
    BOOL GetCatalogFolder(INT64 rootId, INT64 parentId, const WCHAR* name, BOOL create, BYTE, CEntryFolderRec& out) override
    {
        return folderIds.Get(rootId, parentId, name, create, out);
    }
    INT64 FindFileTypeID(const WCHAR*) override { return 11; }
    // Gives one of three answers: no row under this folder and name, a row whose stored date
    // equals the file's modified date (0), or a row whose date differs. After a file's date moves
    // on by a minute its row still holds the old date, so the answer is to scan again.
    BOOL GetScanInfo(CEntryAssetRec& row, const DWORD[2], const std::vector<INT64>&, const CatalogScanCheck&,
                     WORD* result) override
    {
        std::lock_guard<std::mutex> g(lock);
        // Noted before the lookup, so a file without a row counts as compared as well.
        compared.push_back(N(row.name));
        auto found = rows.find(Key(row));
        if (found == rows.end())
            *result = CATALOG_SCAN_NOT_CATALOGUED;
        else
        {
            // The id is handed back even when the file needs no scan. For a file without a row it
            // is left as the caller set it.
            row.assetId = found->second.assetId;
            *result = SameDate(found->second.lastScan, row.modified) ? 0 : CATALOG_SCAN_AGAIN;
        }
        return TRUE;
    }
    // A missing row is not a failure here: the call returns TRUE and tells the outcome through
    // isFound, with an id of 0.
    BOOL LookUpAssetID(INT64 folderId, const WCHAR* name, INT64* assetId, BOOL* isFound) override
    {
        std::lock_guard<std::mutex> g(lock);
        // Built by hand because there is no record to pass to Key. The two must keep the same
        // form, or rows stored by UpdateAssetRow would not be found here.
        auto found = rows.find(std::to_string(folderId) + "/" + N(CWideString(name)));
        *isFound = found != rows.end();
        *assetId = *isFound ? found->second.assetId : 0;
        return TRUE;
    }
    // Finds or adds the row and hands its id back to the caller. Of the row's other values it
    // stores the last-scan date alone, since that is what GetScanInfo compares.
    BOOL UpdateAssetRow(CEntryAssetRec& row, BOOL addIfMissing, BOOL) override
    {
        std::lock_guard<std::mutex> g(lock);
        auto found = rows.find(Key(row));
        if (found == rows.end())
        {
            // A row without a folder id could not be told from one of the same name in another
            // folder, so it is refused just like a missing row that must not be added.
            if (!addIfMissing || row.folderId == 0)
                return FALSE;
            found = rows.emplace(Key(row), CEntryAssetRec{}).first;
            // Counted after the insertion, so the first row gets 101, the second 102. The ids stay
            // unique because rows are never removed.
            found->second.assetId = INT64(rows.size()) + 100;
        }
        row.assetId = found->second.assetId;
        // Writing the last-scan date is what marks a file as scanned. Updates of other columns
        // pass through without adding a name to the list.
        if (row.dirty[0] & AssetColumn::LastScan)
        {
            found->second.lastScan = row.lastScan;
            scanned.push_back(N(row.name));
        }
        return TRUE;
    }
    // Reads a row back. The last-scan date is filled in and marked as known just when the mask
    // asks for it; otherwise the caller's record keeps what it had.
    BOOL FetchAssetRow(CEntryAssetRec& row, const DWORD mask[2], const std::vector<INT64>&) override
    {
        std::lock_guard<std::mutex> g(lock);
        auto found = rows.find(Key(row));
        if (found == rows.end())
            return FALSE;
        row.assetId = found->second.assetId;
        if (mask[0] & AssetColumn::LastScan)
        {
            row.lastScan = found->second.lastScan;
            row.MarkKnown(AssetColumn::LastScan);
        }
        return TRUE;
    }
    std::vector<std::string> Compared()
    {
        std::lock_guard<std::mutex> g(lock);
        return compared;
    }
    // Empties both lists of names but keeps the rows, so the next scan still compares with the
    // dates stored by the earlier ones.
    void ClearCompared()
    {
        std::lock_guard<std::mutex> g(lock);
        compared.clear();
        scanned.clear();
    }
    // The names whose last-scan date was written.
    std::vector<std::string> Scanned()
    {
        std::lock_guard<std::mutex> g(lock);
        return scanned;
    }

    bool catalogued = true;

private:
    // Folder id and name together, such as "3/a.tpv", so files of the same name in two folders get
    // two rows. It takes no lock, which lets the methods call it while they hold the one below.
    static std::string Key(const CEntryAssetRec& row) { return std::to_string(row.folderId) + "/" + N(row.name); }
    // Guards the rows and both lists of names. It is not recursive, so a method that holds it must
    // not call another that takes it.
    std::mutex lock;
    FolderIds folderIds;
    std::map<std::string, CEntryAssetRec> rows;
    std::vector<std::string> compared;
    std::vector<std::string> scanned;
};

// The entries of a scan and the order they were reported in.
class ListSink : public IScanSink
{
public:
    // The entries are taken by value, so a list that a test extends later does not change a sink
    // made earlier. In the initialisers the names in parentheses are the parameters, not the
    // members.
    ListSink(CDataManager* owner, std::vector<DirEntryRefCountPtr> entries) : owner(owner), entries(std::move(entries)) {}
    int GetEntryCount() override { return int(entries.size()); }
    // A null entry in the list is handed out as it is; the scan has to cope with it.
    DirEntryRefCountPtr GetEntryAt(int index) override { return entries[size_t(index)]; }
    CDataManager* GetOwner() const override { return owner; }
    int GetFastListing() const override { return 0; }
    int GetDeliveryMode() const override { return DELIVER_NOTHING; }
    void ReportEntryDone(const DirEntryRefCountPtr& entry) override { reported.push_back(N(entry->GetFileName())); }
    void PostThumbnailPassStart(int) override {}
    void ReportThumbnailDone(const DirEntryRefCountPtr&, int, int) override {}

    CDataManager* owner;
    std::vector<DirEntryRefCountPtr> entries;
    std::vector<std::string> reported;
};

// Visible ranges a test sets; reported once each time they are set.
struct ScrolledList
{
    // First and last index of each range, both included.
    std::vector<Range_Tag> ranges;
    bool changed = false;
    int asked = 0;
    // Hands the ranges over once and then answers 0 until a test sets the flag again. Each call is
    // counted, with or without news, which shows how often the scan looks.
    static int Report(void* context, void*, CVisibleRangeArray* out)
    {
        auto* self = static_cast<ScrolledList*>(context);
        ++self->asked;
        if (!self->changed)
            return 0;
        self->changed = false;
        for (const Range_Tag& r : self->ranges)
            out->Add(r);
        return 1;
    }
};

// Adds both kinds of decoding, so a test can count the decoded files without caring whether the
// full picture or a preview was used.
int Decodes(const PreviewDecoder& d) { return d.Counter(PREVIEW_COUNT_FULL) + d.Counter(PREVIEW_COUNT_PREVIEWS); }

// Small test pictures written into files, and their entries.
std::vector<DirEntryRefCountPtr> WritePictures(CDataManager& catalog, const ScratchFolder& files,
                                               std::initializer_list<const char*> names)
{
    // Filled in the order of the names, which the expected report orders of the tests rely on.
    std::vector<DirEntryRefCountPtr> entries;
    for (const char* name : names)
    {
        PreviewDecoder::Write(files.Path(name), 64, 48, 0, 0);
        entries.push_back(catalog.GetDirEntry(W(files.Path(name)).c_str()));
    }
    return entries;
}

// Moves a file's last-write time on by a minute, as an edit would.
void MoveDateOn(const std::string& path)
{
    // Counts from the file's own date and not from the clock. The new date thus differs from the
    // old one by a full minute, far more than the coarseness of file system dates.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::minutes(1));
}

// Empties the fixture's thumbnail cache before a test's own data manager,
// whose entries it holds, goes.
struct CacheEmptier
{
    CDataCache& cache;
    // Works through the order of declaration: an emptier declared after the data manager is
    // destroyed before it, while the cached entries can still be released properly.
    ~CacheEmptier() { cache.Clear(); }
};

// A catalog scan of three new pictures a, b and c: the preview decoder that
// counts their decodes, a catalog of the test's own, the files and their
// entries, and the scan's job and parameters (the test gives the sink).
struct CatalogScanOfThree
{
    // Members are initialised in the order of their declaration, so the job exists by the time the
    // parameters take its address, and the emptier follows the catalog. Moving a member down there
    // can break either.
    CatalogScanOfThree(const CScanParam& scan, CDataCache& cache) : emptier{cache}, param(scan, &job)
    {
        catalog.Initialize();
        entries = WritePictures(catalog, files, {"a.tpv", "b.tpv", "c.tpv"});
        param.owner = &catalog;
    }

    PreviewDecoder decoder;
    ScanCatalog catalog;
    CacheEmptier emptier;
    ScratchFolder files;
    std::vector<DirEntryRefCountPtr> entries;
    CBrowseScanJob job{BrowseScanJobOptions{.owner = &catalog, .scanKind = SCAN_CATALOG}};
    CScanThreadParam param;
};
} // namespace

// Scans the same three files twice with one job. The decoder's counter is not reset in between, so
// 3 after the first scan and 4 after the second mean one new decode.
TEST_F(ABrowseAndScanManager, decodesOnlyTheFileTouchedSinceTheLastCatalogScan)
{
    CatalogScanOfThree run(scan, cache);
    ASSERT_TRUE(run.decoder.Loaded());
    ListSink sink(&run.catalog, run.entries);
    run.param.sink = &sink;

    ASSERT_EQ(CatalogScan(&run.param, SCAN_CATALOG), 1);
    EXPECT_EQ(Decodes(run.decoder), 3) << "every file is new to the catalog";
    EXPECT_EQ(sink.reported, (std::vector<std::string>{"a.tpv", "b.tpv", "c.tpv"}));

    // b changes; its date moves on by a minute.
    MoveDateOn(run.files.Path("b.tpv"));
    sink.reported.clear();
    ASSERT_EQ(CatalogScan(&run.param, SCAN_CATALOG), 1);
    EXPECT_EQ(Decodes(run.decoder), 4) << "only b is decoded again";
    // The unchanged files are reported too, so whoever waits for the entries hears of all three.
    EXPECT_EQ(sink.reported.size(), 3u);
}

// Contrasts the two kinds of catalog scan on the same four files: a and c unchanged, b with a
// newer date, d without a row.
TEST_F(ABrowseAndScanManager, decidesAQuerysMovedFileByItsDateAndNeverScansOneForBeingUncatalogued)
{
    CatalogScanOfThree run(scan, cache);
    ASSERT_TRUE(run.decoder.Loaded());
    ListSink first(&run.catalog, run.entries);
    run.param.sink = &first;
    ASSERT_EQ(CatalogScan(&run.param, SCAN_CATALOG), 1);
    ASSERT_EQ(Decodes(run.decoder), 3);

    // b changes; d is new and not in the catalog.
    MoveDateOn(run.files.Path("b.tpv"));
    // A sink made from the list now has four entries, while the first sink keeps its own copy of
    // three.
    run.entries.push_back(WritePictures(run.catalog, run.files, {"d.tpv"})[0]);
    run.catalog.ClearCompared();
    ListSink query(&run.catalog, run.entries);
    run.param.sink = &query;
    // a and c are compared and found up to date, d is compared and left alone for lack of a row,
    // and b is scanned without a comparison. That makes one decode more, 3 + 1 = 4.
    ASSERT_EQ(CatalogScan(&run.param, SCAN_CATALOG_QUERY), 1);
    EXPECT_EQ(Decodes(run.decoder), 4) << "b alone is decoded";
    EXPECT_EQ(run.catalog.Compared(), (std::vector<std::string>{"a.tpv", "c.tpv", "d.tpv"}))
        << "b's moved date decides without the catalog";
    EXPECT_EQ(run.catalog.Scanned(), std::vector<std::string>{"b.tpv"});
    EXPECT_EQ(query.reported.size(), 4u);

    // A scan of folders scans the file the catalog does not know.
    run.catalog.ClearCompared();
    ListSink folders(&run.catalog, run.entries);
    run.param.sink = &folders;
    // b is not decoded again, because the query stored its new date. The fifth decode is d's,
    // whose missing row is a reason to scan in this kind of scan.
    ASSERT_EQ(CatalogScan(&run.param, SCAN_CATALOG), 1);
    EXPECT_EQ(Decodes(run.decoder), 5);
    EXPECT_EQ(run.catalog.Scanned(), std::vector<std::string>{"d.tpv"});
}

// The companion is the .xmp file beside the picture. It is not in the sink's list; the scan finds
// it through the picture, and it has a row and a last-scan date of its own.
TEST_F(ABrowseAndScanManager, scansAnUnchangedFilesCompanionOnlyWhenTheCompanionChanged)
{
    ScanCatalog catalog;
    catalog.Initialize();
    CacheEmptier emptier{cache};
    ScratchFolder files;
    PreviewDecoder::Write(files.Path("a.tpv"), 64, 48, 0, 0);
    files.File("a.tpv.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    std::vector<DirEntryRefCountPtr> entries{catalog.GetDirEntry(W(files.Path("a.tpv")).c_str())};
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &catalog, .scanKind = SCAN_CATALOG});
    CScanThreadParam param(scan, &job);
    ListSink sink(&catalog, entries);
    param.sink = &sink;
    param.owner = &catalog;
    // The first scan writes the picture's date and not the companion's, so the companion still
    // counts as new in the second one.
    ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
    EXPECT_EQ(catalog.Scanned(), std::vector<std::string>{"a.tpv"}) << "the picture is new";

    // The picture unchanged: its companion is compared with its own row
    // and, new to the catalog, scanned.
    catalog.ClearCompared();
    ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
    EXPECT_EQ(catalog.Compared(), (std::vector<std::string>{"a.tpv", "a.tpv.xmp"}));
    EXPECT_EQ(catalog.Scanned(), std::vector<std::string>{"a.tpv.xmp"});

    // Nothing changed: both compared, nothing scanned.
    catalog.ClearCompared();
    ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
    EXPECT_EQ(catalog.Compared(), (std::vector<std::string>{"a.tpv", "a.tpv.xmp"}));
    EXPECT_TRUE(catalog.Scanned().empty());

    // The companion alone changes: it alone is scanned again.
    MoveDateOn(files.Path("a.tpv.xmp"));
    catalog.ClearCompared();
    ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
    // The picture's own date did not move, so a change to the companion must not cause the picture
    // to be decoded again.
    EXPECT_EQ(catalog.Scanned(), std::vector<std::string>{"a.tpv.xmp"});
}

// Reports a scroll to the scan while it runs, and reads the change of course from the order in
// which the entries are reported.
TEST_F(ABrowseAndScanManager, startsAgainAtTheFirstVisibleEntryAfterTheListScrolls)
{
    ScanCatalog catalog;
    catalog.Initialize();
    CacheEmptier emptier{cache};
    ScratchFolder files;
    std::vector<DirEntryRefCountPtr> entries;
    for (int i = 0; i < 8; ++i)
    {
        const std::string name = "n" + std::to_string(i) + ".txt";
        entries.push_back(catalog.GetDirEntry(W(files.File(name)).c_str()));
    }
    ScrolledList list;
    // Without thumbnails the text files need no decoding, and the order of the entries is all that
    // is left to observe.
    scan.wantThumbnails = 0;
    scan.visibleRangeCallback = &ScrolledList::Report;
    scan.visibleRangeContext = &list;
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &catalog, .scanKind = SCAN_CATALOG});
    CScanThreadParam param(scan, &job);
    // The list scrolls to 5-6 before the first entry is done.
    list.ranges = {{5, 6}};
    list.changed = true;
    ListSink sink(&catalog, entries);
    param.sink = &sink;
    param.owner = &catalog;
    ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
    // n0 is done before the scan first hears of the scroll. It then goes on at index 5, runs to
    // the end of the list at 7, and comes back for 1 to 4 without repeating n0.
    EXPECT_EQ(sink.reported, (std::vector<std::string>{"n0.txt", "n5.txt", "n6.txt", "n7.txt", "n1.txt", "n2.txt",
                                                      "n3.txt", "n4.txt"}));
    // Eight entries have seven gaps between them, so the scan has to ask at least once per entry
    // and not just at its start.
    EXPECT_GE(list.asked, 7);
}

// Runs three lists through one catalog and one job, and checks that the end result is 1 even where
// there is no file to scan.
TEST_F(ABrowseAndScanManager, reportsAFileListedTwiceOnceAndEndsAJobOfOnlyFolders)
{
    ScanCatalog catalog;
    catalog.Initialize();
    CacheEmptier emptier{cache};
    ScratchFolder files;
    scan.wantThumbnails = 0;
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &catalog, .scanKind = SCAN_CATALOG});
    CScanThreadParam param(scan, &job);
    param.owner = &catalog;
    const DirEntryRefCountPtr twice = catalog.GetDirEntry(W(files.File("twice.txt")).c_str());
    const DirEntryRefCountPtr other = catalog.GetDirEntry(W(files.File("other.txt")).c_str());
    struct Case
    {
        const char* name;
        std::vector<DirEntryRefCountPtr> entries;
        std::vector<std::string> reported;
    };
    // In the first list the second mention of the file and the null entry are passed over, so four
    // slots give two reports. In the last the folder stands first but is reported after the files.
    // Those files have been through the first scan already and are reported all the same.
    const Case cases[] = {
        {"twice", {twice, other, twice, DirEntryRefCountPtr()}, {"twice.txt", "other.txt"}},
        {"folders only",
         {catalog.GetDirEntry(W(files.Folder("f1")).c_str()), catalog.GetDirEntry(W(files.Folder("f2")).c_str())},
         {"f1", "f2"}},
        {"folders after files",
         {catalog.GetDirEntry(W(files.Folder("f3")).c_str()), twice, other},
         {"twice.txt", "other.txt", "f3"}},
    };
    for (const Case& c : cases)
    {
        ListSink sink(&catalog, c.entries);
        param.sink = &sink;
        ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1) << c.name;
        EXPECT_EQ(sink.reported, c.reported) << c.name;
    }
}

TEST_F(ABrowseAndScanManager, reportsAFileOfAnUncataloguedFixedDriveWithoutComparingIt)
{
    ScanCatalog catalog;
    catalog.Initialize();
    CacheEmptier emptier{cache};
    // The root id is 0 from here on, so the scan finds no catalogued root for the file. It must
    // still report the entry, or the list would wait for it in vain.
    catalog.catalogued = false;
    ScratchFolder files;
    const DirEntryRefCountPtr file = catalog.GetDirEntry(W(files.File("loose.txt")).c_str());
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &catalog, .scanKind = SCAN_CATALOG});
    CScanThreadParam param(scan, &job);
    ListSink sink(&catalog, {file});
    param.sink = &sink;
    param.owner = &catalog;
    ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
    EXPECT_EQ(sink.reported, std::vector<std::string>{"loose.txt"});
    EXPECT_TRUE(catalog.Compared().empty());
    catalog.catalogued = true;
}

// ---- catalog queries -------------------------------------------------------------------------------

namespace
{
// A catalog whose searches answer prepared batches of file names, one
// search after the other, each on a thread of its own as the catalog's
// request service does.
class QueryCatalog : public CDataManager
{
public:
    explicit QueryCatalog(std::string folder) : CDataManager(u"", 0), folder(std::move(folder)) {}
    // The threads read the folder name through this object, so they have to end before its members
    // go. A std::thread destroyed while still joinable would also end the program.
    ~QueryCatalog() override
    {
        for (std::thread& t : threads)
            t.join();
    }
    // Each call uses up the next prepared answer; with none left the search fails to start. The
    // batches are delivered on a new thread, so the caller gets TRUE before it has seen all the
    // rows.
    BOOL StartCatalogSearch(const CatalogSearch& search, CatalogBatchCallback callback, void* context) override
    {
        if (answers.empty())
            return FALSE;
        searches.push_back(search.single);
        // Copied out before the erase destroys the original. The lambda then takes a copy of its
        // own, as this variable is gone once the function returns.
        std::vector<std::vector<std::string>> batches = answers.front();
        answers.erase(answers.begin());
        threads.emplace_back([this, batches, callback, context] {
            for (size_t b = 0; b < batches.size(); ++b)
            {
                CatalogAssetRows rows;
                for (const std::string& name : batches[b])
                {
                    auto row = std::make_unique<CEntryAssetRec>();
                    row->folderPath = CWideString(W(folder).c_str());
                    row->name = CWideString(W(name).c_str());
                    rows.push_back(std::move(row));
                }
                // The share of batches delivered, rounded down: three batches report 33, 66 and
                // 100.
                const int percent = int(100 * (b + 1) / batches.size());
                // The last argument marks the final batch. Any answer other than 0 stops the
                // search, and the remaining batches are not sent.
                if (callback(context, CATALOG_QUERY_DONE, percent, rows, b + 1 == batches.size()) != 0)
                    return; // the query is over
            }
        });
        return TRUE;
    }

    std::string folder;
    // From the outside in: one element per search, in it one per batch, in that the file names.
    std::vector<std::vector<std::vector<std::string>>> answers;
    std::vector<const CSingleSearchParam*> searches;
    std::vector<std::thread> threads;
};

// The names of a posted table (the receiver's to free).
std::vector<std::string> TakeNames(LPARAM table)
{
    // Must be called once for each posted table, because it deletes the table after reading the
    // names. A null table gives an empty list.
    std::vector<std::string> names;
    auto* entries = reinterpret_cast<CDirRefTable*>(table);
    for (int i = 0; entries && i < entries->GetCount(); ++i)
        names.push_back(N(entries->GetAt(i)->GetFileName()));
    delete entries;
    return names;
}

// The names of the partial and final results the window received.
struct PostedResults
{
    std::mutex lock;
    // One inner list for each message, so a test sees how the results were divided and not just
    // which files came.
    std::vector<std::vector<std::string>> partial, final;
    // The function keeps a pointer to this object, so it must not be called after the object is
    // gone. The tests set g_react back to null first.
    std::function<void(const Posted&)> Recorder()
    {
        return [this](const Posted& p) {
            std::lock_guard<std::mutex> g(lock);
            if (p.message == WM_LUMIO_PARTIAL_RESULTS)
                partial.push_back(TakeNames(p.lParam));
            if (p.message == WM_LUMIO_FINAL_RESULTS)
                final.push_back(TakeNames(p.lParam));
        };
    }
};
} // namespace

TEST_F(ABrowseAndScanManager, streamsACriteriaSearchAsPartialResultsThenTheFinalOnes)
{
    ScratchFolder files;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        files.File(name);
    QueryCatalog catalog(files.path);
    catalog.Initialize();
    // One search in three batches. The first two are expected as partial results, the last as the
    // final one, without the earlier names repeated.
    catalog.answers = {{{"a.jpg"}, {"b.jpg", "c.jpg"}, {"d.jpg"}}};
    PostedResults results;
    g_react = results.Recorder();
    {
        CBrowseAndScanManager browser(&catalog);
        CBrowseParam request;
        request.source = BROWSE_STREAMED_QUERY;
        request.queryKind = 0;
        request.text = CWideString(u"sea");
        browser.StartBrowseThread(request, &window);
        ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_END_ONLY));
        EXPECT_TRUE(browser.CancelAllAndWait());
    }
    // Handles the messages still in the queue while the recorder is in place, so that tables
    // posted late are recorded and freed as well.
    win::test::PumpUntilIdle();
    g_react = nullptr;
    std::lock_guard<std::mutex> g(results.lock);
    EXPECT_EQ(results.partial, (std::vector<std::vector<std::string>>{{"a.jpg"}, {"b.jpg", "c.jpg"}}));
    EXPECT_EQ(results.final, (std::vector<std::vector<std::string>>{{"d.jpg"}}));
    // The end of the scan-less query: the job's result without a table.
    const std::vector<Posted> done = ReceivedOf(WM_LUMIO_SCAN_DONE);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].lParam, 0);
}

// Starts several searches in one request. The required ones are intersected, the optional ones are
// joined, and a file already posted must not come again.
TEST_F(ABrowseAndScanManager, intersectsTheRequiredSearchesOfAMultiSearchAndPostsEachEntryOnce)
{
    ScratchFolder files;
    for (const char* name : {"e1.jpg", "e2.jpg", "e3.jpg", "e4.jpg"})
        files.File(name);
    struct Case
    {
        const char* name;
        std::vector<int> required; // 1: the search is required
        std::vector<std::vector<std::vector<std::string>>> answers;
        std::vector<std::vector<std::string>> partial, final;
    };
    // Required {e1, e2} and {e2, e3} leave e2; the optional {e2, e4} does not bring e4 in. Nothing
    // is partial there, since no file is certain before the required searches have all answered.
    // With two optional searches e1 and e2 go out at once, and the final message holds just e3.
    const Case cases[] = {
        {"two required, one optional",
         {1, 1, 0},
         {{{"e1.jpg", "e2.jpg"}}, {{"e2.jpg"}, {"e3.jpg"}}, {{"e2.jpg", "e4.jpg"}}},
         {},
         {{"e2.jpg"}}},
        {"only required", {1, 1}, {{{"e1.jpg", "e2.jpg"}}, {{"e2.jpg", "e3.jpg"}}}, {}, {{"e2.jpg"}}},
        {"two optional",
         {0, 0},
         {{{"e1.jpg", "e2.jpg"}}, {{"e2.jpg", "e3.jpg"}}},
         {{"e1.jpg", "e2.jpg"}},
         {{"e3.jpg"}}},
    };
    for (const Case& c : cases)
    {
        QueryCatalog catalog(files.path);
        catalog.Initialize();
        catalog.answers = c.answers;
        PostedResults results;
        g_react = results.Recorder();
        {
            std::lock_guard<std::mutex> g(record.lock);
            record.received.clear();
        }
        {
            CBrowseAndScanManager browser(&catalog);
            CBrowseParam request;
            request.source = BROWSE_STREAMED_QUERY;
            request.queryKind = 3;
            // One search for each flag, in the same order as the prepared answers, so the first
            // flag belongs to the first answer.
            for (int required : c.required)
            {
                auto* one = new CSingleSearchParam;
                one->required = required;
                request.searches.Add(one);
            }
            browser.StartBrowseThread(request, &window);
            ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_END_ONLY)) << c.name;
            EXPECT_TRUE(browser.CancelAllAndWait());
        }
        win::test::PumpUntilIdle();
        g_react = nullptr;
        std::lock_guard<std::mutex> g(results.lock);
        EXPECT_EQ(results.partial, c.partial) << c.name;
        EXPECT_EQ(results.final, c.final) << c.name;
        // The number of searches started must match the request, so none is skipped, not even the
        // optional one beside the required ones.
        EXPECT_EQ(catalog.searches.size(), c.required.size()) << c.name;
    }
}

namespace
{
// A catalog that answers the tagged files and a category's files with rows
// of the given names (and positions).
class ListCatalog : public CDataManager
{
public:
    explicit ListCatalog(std::string folder) : CDataManager(u"", 0), folder(std::move(folder)) {}
    BOOL GetTaggedAssetRows(const DWORD[2], const std::vector<INT64>&, CatalogAssetRows& out) override
    {
        ++taggedAsked;
        Rows(tagged, out);
        return TRUE;
    }
    // The positions run parallel to the rows: the number at an index belongs to the row at the
    // same index.
    BOOL GetCategoryAssetRows(INT64 categoryId, const DWORD[2], const std::vector<INT64>&, CatalogAssetRows& out,
                              std::vector<int>& positions) override
    {
        categoryAsked.push_back(categoryId);
        Rows(inCategory, out);
        positions = categoryPositions;
        return TRUE;
    }
    // Appends records that carry a folder and a name and nothing else, so the browse has to find
    // each entry from these two. The receiver owns the records.
    void Rows(const std::vector<std::string>& names, CatalogAssetRows& out) const
    {
        for (const std::string& name : names)
        {
            auto row = std::make_unique<CEntryAssetRec>();
            row->folderPath = CWideString(W(folder).c_str());
            row->name = CWideString(W(name).c_str());
            out.push_back(std::move(row));
        }
    }

    std::string folder;
    std::vector<std::string> tagged, inCategory;
    std::vector<int> categoryPositions;
    int taggedAsked = 0;
    std::vector<INT64> categoryAsked;
};
} // namespace

TEST_F(ABrowseAndScanManager, listsTheTaggedFilesAndACategorysFilesWithTheirPositionsSkippingNamesThatLeaveTheFolder)
{
    ScratchFolder files;
    for (const char* name : {"t1.jpg", "t2.jpg", "c1.jpg", "c2.jpg", "c3.jpg"})
        files.File(name);
    files.Folder("sub");
    // This file really exists, so when its row is left out the reason is the path in its name and
    // not a missing file.
    files.File("sub/deep.jpg");
    struct Case
    {
        const char* name;
        int queryKind; // 1 a category, 2 the tagged files
        std::vector<std::string> rows;
        std::vector<int> positions;
        std::vector<std::string> listed; // the entries, in their order
        // -1 where the query gave no position, as for the tagged files.
        std::vector<int> custom;         // each listed entry's custom position
    };
    const Case cases[] = {
        {"tagged", 2, {"t1.jpg", "t2.jpg"}, {}, {"t1.jpg", "t2.jpg"}, {-1, -1}},
        {"a category", 1, {"c1.jpg", "c2.jpg", "c3.jpg"}, {2, 0, 1}, {"c1.jpg", "c2.jpg", "c3.jpg"}, {2, 0, 1}},
        {"names that are no file of the folder", 2, {"", ".", "..", "sub/deep.jpg", "../t1.jpg", "t2.jpg"}, {},
         {"t2.jpg"}, {-1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ListCatalog catalog(files.path);
        catalog.Initialize();
        (c.queryKind == 2 ? catalog.tagged : catalog.inCategory) = c.rows;
        catalog.categoryPositions = c.positions;
        CBrowseScanJob job(BrowseScanJobOptions{.owner = &catalog});
        CDirRefTable listed;
        {
            CBrowseAndScanManager browser(&catalog);
            // Lives on the stack and is declared before the request that points to it, so it
            // outlasts that request.
            CBrowseCategory harbours{.id = 42, .name = CWideString(u"Harbours")}; // the request does not own it
            CBrowseParam request;
            request.source = BROWSE_CATALOG_QUERY;
            request.queryKind = c.queryKind;
            // The category is in the request for the tagged files too. Just the query kind decides
            // which list the catalog is asked for, as the counts at the end confirm.
            request.categories.Add(&harbours);
            CBrowserThreadParam param(&browser, request, nullptr);
            param.job = &job;
            // Called directly instead of through StartBrowseThread, so the job's entries can be
            // copied as soon as it returns, with no window and no messages to wait for.
            ASSERT_TRUE(browser.BrowseCatalogQuery(&param));
            job.CopyEntries(listed);
        }
        std::vector<std::string> names;
        std::vector<int> custom;
        for (int i = 0; i < listed.GetCount(); ++i)
        {
            names.push_back(N(listed.GetAt(i)->GetFileName()));
            custom.push_back(listed.GetAt(i)->GetAsset()->GetCustomPosition());
            // Every entry lies in the folder the rows named.
            EXPECT_EQ(N(listed.GetAt(i)->GetPath(FALSE)), files.Path(names.back()));
        }
        EXPECT_EQ(names, c.listed);
        EXPECT_EQ(custom, c.custom);
        // One question to the right list and none to the other. For a category the id passed on
        // must be the 42 from the request.
        EXPECT_EQ(catalog.taggedAsked, c.queryKind == 2 ? 1 : 0);
        EXPECT_EQ(catalog.categoryAsked, c.queryKind == 1 ? std::vector<INT64>{42} : std::vector<INT64>{});
    }
}

} // namespace browse_scan_catalog_test
