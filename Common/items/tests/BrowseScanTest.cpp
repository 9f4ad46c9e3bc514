// The browse-and-scan manager with real pictures through the standard
// decoder plug-in, reporting to an offscreen window.
#include "BrowseScanFixture.h"

// The fixture's shared pointers, set up once for the suite.
namespace browsescantest
{
CPlugInManager* ABrowseAndScanManager::plugIns = nullptr;
PlugInManagerLookup* ABrowseAndScanManager::lookup = nullptr;
ScratchFolder* ABrowseAndScanManager::pictures = nullptr;
ScratchFolder* ABrowseAndScanManager::many = nullptr;
} // namespace browsescantest

namespace browse_scan_test {

using namespace browsescantest;

TEST_F(ABrowseAndScanManager, deliversTheBrowseThenEachScannedEntryThenTheEndInOrder)
{
    Browse(pictures->path);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_SCAN_DONE));
    const std::vector<Posted> got = Received();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().message, WM_LUMIO_BROWSE_DONE);
    EXPECT_EQ(got.front().wParam, 1u);
    EXPECT_EQ(got.back().message, WM_LUMIO_SCAN_DONE);
    EXPECT_EQ(got.back().lParam, 0); // a browse's scan returns no table
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_NE(scanned[0], nullptr);

    // Between them: the scan's start (0 of 3), then one entry message per
    // listed item, each followed by its progress.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[1].message, WM_LUMIO_PROGRESS);
    EXPECT_EQ(got[1].wParam, 0u);
    EXPECT_EQ(got[1].lParam, 3);
    std::set<LONG> reported;
    int lastDone = 0;
    for (size_t i = 2; i + 1 < got.size(); ++i)
    {
        if (got[i].message == WM_LUMIO_ENTRY_ID_DONE)
        {
            reported.insert(LONG(got[i].lParam));
            ASSERT_LT(i + 1, got.size());
            ASSERT_EQ(got[i + 1].message, WM_LUMIO_PROGRESS);
            EXPECT_EQ(int(got[i + 1].wParam), lastDone + 1);
            lastDone = int(got[i + 1].wParam);
        }
        else
            EXPECT_EQ(got[i].message, WM_LUMIO_PROGRESS) << i;
    }
    const std::set<LONG> listed = {Entry(pictures->Path("wide.jpg"))->GetUniqueID(),
                                   Entry(pictures->Path("tall.png"))->GetUniqueID(),
                                   Entry(pictures->Path("notes.txt"))->GetUniqueID()};
    EXPECT_EQ(reported, listed);
    EXPECT_EQ(lastDone, 3);
    // The job freed itself at the end of its scan.
    EXPECT_TRUE(win::test::PumpUntil([&] { return manager->GetJobCount() == 0; }));
}

TEST_F(ABrowseAndScanManager, scanFillsEachPicturesSizeAndAThumbnailThatFitsTheBox)
{
    Browse(pictures->path);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_SCAN_DONE));
    struct Case
    {
        const char* name;
        int width, height, thumbWidth, thumbHeight;
    };
    // 64x48 into 32x30 is limited by its width; 30x90 by its height.
    const Case cases[] = {{"wide.jpg", 64, 48, 32, 24}, {"tall.png", 30, 90, 10, 30}};
    for (const Case& c : cases)
    {
        DirEntryRefCountPtr e = Entry(pictures->Path(c.name));
        int w = 0, h = 0;
        ASSERT_TRUE(e->GetImageWidth(&w, 3)) << c.name;
        ASSERT_TRUE(e->GetImageHeight(&h, 3)) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
        CDIBPtr thumbnail = cache.GetThumbnail(e->GetUniqueID());
        ASSERT_FALSE(thumbnail.IsNull()) << c.name;
        EXPECT_EQ(thumbnail->GetWidth(), c.thumbWidth) << c.name;
        EXPECT_EQ(thumbnail->GetHeight(), c.thumbHeight) << c.name;
    }
    DirEntryRefCountPtr text = Entry(pictures->Path("notes.txt"));
    int w = 0;
    EXPECT_FALSE(text->GetImageWidth(&w, 3));
    EXPECT_TRUE(cache.GetThumbnail(text->GetUniqueID()).IsNull());
    EXPECT_EQ(cache.GetCount(), 2);
    double size = 0;
    ASSERT_TRUE(text->GetFileSize(&size, 3));
    EXPECT_EQ(size, double(std::string("not a picture").size()));
}

TEST_F(ABrowseAndScanManager, postsNothingMoreOnceACancelHasReturned)
{
    size_t postedAtCancel = 0;
    bool cancelled = false;
    g_react = [&](const Posted& p) {
        if (p.message == WM_LUMIO_BROWSE_DONE)
            manager->StartScanThreadForJob(&scan, reinterpret_cast<CBrowseScanJob*>(p.lParam));
        if (p.message == WM_LUMIO_ENTRY_ID_DONE && !cancelled)
        {
            manager->CancelAll();
            cancelled = true;
            postedAtCancel = record.PostedCount();
        }
    };
    Browse(many->path);
    ASSERT_TRUE(win::test::PumpUntil([&] { return cancelled; }));
    EXPECT_TRUE(manager->CancelAllAndWait());
    win::test::PumpUntilIdle();
    EXPECT_EQ(record.PostedCount(), postedAtCancel);
    EXPECT_LT(ReceivedOf(WM_LUMIO_ENTRY_ID_DONE).size(), 60u);
    EXPECT_TRUE(ReceivedOf(WM_LUMIO_SCAN_DONE).empty());
    EXPECT_EQ(manager->GetJobCount(), 0);
    EXPECT_FALSE(manager->IsBusy());
}

TEST_F(ABrowseAndScanManager, letsASecondRequestForAnotherFolderSupersedeTheFirst)
{
    Browse(many->path);
    Browse(pictures->path);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_SCAN_DONE));
    EXPECT_TRUE(manager->CancelAllAndWait());
    win::test::PumpUntilIdle();
    // Only the second folder's entries were scanned and reported.
    const std::set<LONG> second = {Entry(pictures->Path("wide.jpg"))->GetUniqueID(),
                                   Entry(pictures->Path("tall.png"))->GetUniqueID(),
                                   Entry(pictures->Path("notes.txt"))->GetUniqueID()};
    std::set<LONG> reported;
    for (const Posted& p : ReceivedOf(WM_LUMIO_ENTRY_ID_DONE))
        reported.insert(LONG(p.lParam));
    EXPECT_EQ(reported, second);
    EXPECT_EQ(ReceivedOf(WM_LUMIO_SCAN_DONE).size(), 1u);
    // A delivered first job (if the cancel came late) was refused.
    EXPECT_EQ(std::count_if(scanned.begin(), scanned.end(), [](CBrowseScanJob* j) { return j != nullptr; }), 1);
    CDirRefTable shown;
    bool resultsItem = false;
    EXPECT_TRUE(manager->FindByName(W(pictures->path).c_str(), shown, resultsItem));
    EXPECT_EQ(shown.GetCount(), 3);
    EXPECT_FALSE(manager->FindByName(W(many->path).c_str(), shown, resultsItem));
    EXPECT_EQ(manager->GetMasterItemCount(), 1);
}

TEST_F(ABrowseAndScanManager, releasesADeliveredJobThatNobodyScans)
{
    scanDelivered = false;
    Browse(pictures->path);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_DONE));
    auto* first = reinterpret_cast<CBrowseScanJob*>(ReceivedOf(WM_LUMIO_BROWSE_DONE)[0].lParam);
    CDirRefTable entries;
    ASSERT_TRUE(manager->CopyJobEntries(first, entries));
    EXPECT_EQ(entries.GetCount(), 3);
    EXPECT_EQ(manager->GetJobCount(), 1); // it waits for a scan
    // A newer browse supersedes it: the waiting job goes at once.
    Browse(many->path);
    EXPECT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_DONE, 2));
    EXPECT_EQ(manager->GetJobCount(), 1);
    manager->CancelAll();
    EXPECT_EQ(manager->GetJobCount(), 0);
    // Nothing refers to a released job any more: the manager refuses it.
    EXPECT_EQ(manager->StartScanThreadForJob(&scan, reinterpret_cast<CBrowseScanJob*>(
                                                        ReceivedOf(WM_LUMIO_BROWSE_DONE)[1].lParam)),
              nullptr);
}

TEST_F(ABrowseAndScanManager, reusesAFolderAlreadyListedAndListsAgainOnRefresh)
{
    scanDelivered = false;
    Browse(pictures->path);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_DONE, 1));
    Browse(pictures->path);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_DONE, 2));
    EXPECT_EQ(manager->GetListingCount(), 1);
    Browse(pictures->path, 1);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_BROWSE_DONE, 3));
    EXPECT_EQ(manager->GetListingCount(), 2);
    EXPECT_EQ(manager->GetMasterItemCount(), 1);
}

TEST_F(ABrowseAndScanManager, refusesScansWithoutParametersOrJob)
{
    CDirRefTable entries;
    entries.Add(Entry(pictures->Path("wide.jpg")));
    EXPECT_EQ(manager->StartScanThreadForJob(nullptr, nullptr), nullptr);
    EXPECT_EQ(manager->StartScanThreadForJob(&scan, nullptr), nullptr);
    manager->StartScan(nullptr, &window, entries);
    manager->StartScanThread(nullptr, &window, entries, 1);
    EXPECT_EQ(manager->GetJobCount(), 0);
    EXPECT_EQ(BrowserThreadFunc(nullptr), 0u);
    EXPECT_EQ(ScannerThreadFunc(nullptr), 0u);
    EXPECT_TRUE(manager->CancelAllAndWait());
}

TEST_F(ABrowseAndScanManager, scanNowReportsEachEntryAsItsDeliveryModeSays)
{
    struct Case
    {
        int sendHandles, sendIdentifiers;
        UINT expected;   // the per-entry message, 0 for none
        UINT unexpected; // the other one
    };
    const Case cases[] = {{1, 0, WM_LUMIO_ENTRY_HANDLE_DONE, WM_LUMIO_ENTRY_ID_DONE},
                          {0, 1, WM_LUMIO_ENTRY_ID_DONE, WM_LUMIO_ENTRY_HANDLE_DONE},
                          {0, 0, 0, WM_LUMIO_ENTRY_ID_DONE}};
    CDirRefTable entries;
    entries.Add(Entry(pictures->Path("wide.jpg")));
    entries.Add(Entry(pictures->Path("tall.png")));
    for (const Case& c : cases)
    {
        {
            std::lock_guard<std::mutex> g(record.lock);
            record.received.clear();
        }
        manager->ScanNow(&scan, &window, entries, c.sendHandles, c.sendIdentifiers, nullptr);
        win::test::PumpUntilIdle();
        const size_t perEntry = c.expected ? ReceivedOf(c.expected).size() : 0;
        EXPECT_EQ(perEntry, c.expected ? 2u : 0u) << c.sendHandles << c.sendIdentifiers;
        EXPECT_TRUE(ReceivedOf(c.unexpected).empty()) << c.sendHandles << c.sendIdentifiers;
        EXPECT_EQ(ReceivedOf(WM_LUMIO_ENTRY_ID_DONE).empty() && ReceivedOf(WM_LUMIO_ENTRY_HANDLE_DONE).empty(),
                  c.expected == 0)
            << c.sendHandles << c.sendIdentifiers;
        // The synchronous scan ends with the result, a null table.
        ASSERT_EQ(ReceivedOf(WM_LUMIO_SCAN_DONE).size(), 1u);
    }
    EXPECT_EQ(manager->GetJobCount(), 0);
}

TEST_F(ABrowseAndScanManager, stopsASynchronousScanWhoseThreadWasAskedToQuit)
{
    CDirRefTable entries;
    entries.Add(Entry(pictures->Path("wide.jpg")));
    auto quit = std::make_shared<CQuitThread>();
    quit->RequestQuit();
    manager->ScanNow(&scan, &window, entries, 0, 1, quit);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Received().empty());
    EXPECT_TRUE(cache.GetThumbnail(entries.GetAt(0)->GetUniqueID()).IsNull());
}

TEST(AFolderScanPass, reportsABrokenPictureAndAVanishedFileWithoutSizeOrThumbnail)
{
    // The standard plug-in opens a cut JPEG for its metadata; without any
    // decoder nothing opens it. Either way the picture has no known size.
    // A whole picture beside them shows the decoders are the ones asked.
    CreateDIBFactory();
    ScratchFolder scratch;
    ASSERT_EQ(Shell("/usr/bin/convert -size 12x8 xc:orange '" + scratch.Path("whole.jpg") + "'"), 0);
    CPlugInManager loaded;
    LoadTestPlugIns(loaded, false);
    PlugInManagerLookup standard(loaded);
    DecoderListLookup none({});
    struct Case
    {
        const char* what;
        ImageDecoderLookup* lookup;
        int wholeWidth; // 0: no known size
    };
    const Case cases[] = {{"the standard plug-in", &standard, 12}, {"no decoder", &none, 0}};
    struct Restore
    {
        ~Restore() { SetImageDecoderLookup(nullptr); }
    } restore;
    for (const Case& c : cases)
    {
        SetImageDecoderLookup(c.lookup);
        scratch.File("broken.jpg", std::string("\xff\xd8\xff\xe0 truncated", 15));
        const std::string gone = scratch.File("gone.png", "x");
        CDataManager dm(u"", 0);
        dm.Initialize();
        CDirRefTable entries;
        entries.Add(dm.GetDirEntry(W(scratch.Path("broken.jpg")).c_str()));
        entries.Add(dm.GetDirEntry(W(gone).c_str()));
        entries.Add(dm.GetDirEntry(W(scratch.Path("whole.jpg")).c_str()));
        std::filesystem::remove(gone);
        CDataCache cache;
        CScanParam scan;
        scan.wantThumbnails = 1;
        scan.thumbWidth = scan.thumbHeight = 32;
        scan.thumbnailCache = &cache;
        CBrowseScanJob job(BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS});
        job.SetEntries(entries);
        auto* param = new CScanThreadParam(scan, &job);
        EXPECT_EQ(ScannerThreadFunc(param), 1u) << c.what;
        EXPECT_EQ(job.GetRemaining(), 0) << c.what;
        EXPECT_EQ(job.GetState(), JOB_SCANNED) << c.what;
        for (int i = 0; i < 2; ++i)
        {
            int w = -1, h = -1;
            EXPECT_FALSE(entries.GetAt(i)->GetImageWidth(&w, 3)) << c.what << " " << i << " " << w;
            EXPECT_FALSE(entries.GetAt(i)->GetImageHeight(&h, 3)) << c.what << " " << i << " " << h;
        }
        int w = 0;
        EXPECT_EQ(entries.GetAt(2)->GetImageWidth(&w, 3), c.wholeWidth != 0) << c.what;
        EXPECT_EQ(w, c.wholeWidth) << c.what;
        // Only the whole picture, where it is decoded, has a thumbnail.
        EXPECT_EQ(cache.GetCount(), c.wholeWidth != 0 ? 1 : 0) << c.what;
        EXPECT_FALSE(RefreshFileProperties(entries.GetAt(1))) << c.what;
        EXPECT_TRUE(RefreshFileProperties(entries.GetAt(0))) << c.what;
    }
}

TEST_F(ABrowseAndScanManager, keepsWhatASynchronousBrowseAsksFor)
{
    // The image test asks the process's plug-in manager for the extensions.
    LoadTestPlugIns(GetPlugInManager(), false);

    ScratchFolder tree;
    std::filesystem::copy_file(pictures->Path("wide.jpg"), tree.Path("a.jpg"));
    std::filesystem::copy_file(pictures->Path("tall.png"), tree.Path("b.png"));
    tree.File("notes.txt", "text");
    tree.Folder("sub");
    std::filesystem::copy_file(pictures->Path("wide.jpg"), tree.Path("sub/c.jpg"));
    struct Case
    {
        const char* what;
        int foldersOnly, recurse, imagesOnly, keepAll;
        std::set<std::string> kept;
    };
    const Case cases[] = {
        {"everything", 0, 0, 0, 1, {"a.jpg", "b.png", "notes.txt", "sub"}},
        {"no archives", 0, 0, 0, 0, {"a.jpg", "b.png", "notes.txt", "sub"}},
        {"pictures", 0, 0, 1, 0, {"a.jpg", "b.png"}},
        {"folders", 1, 0, 0, 0, {"sub"}},
        {"pictures of the tree", 0, 1, 1, 0, {"a.jpg", "b.png", "c.jpg"}},
    };
    for (const Case& c : cases)
    {
        CDirRefTable out;
        EXPECT_TRUE(BrowseFolderNow(Entry(tree.path), out, nullptr, c.foldersOnly, c.recurse, 0, 1, c.imagesOnly,
                                    c.keepAll, 1))
            << c.what;
        std::set<std::string> names;
        for (int i = 0; i < out.GetCount(); ++i)
            names.insert(N(out.GetAt(i)->GetFileName()));
        EXPECT_EQ(names, c.kept) << c.what;
    }
    // An empty folder handle lists nothing and still counts as run.
    CDirRefTable none;
    EXPECT_TRUE(BrowseFolderNow({}, none, nullptr, 0, 0, 0, 1, 0, 0, 1));
    EXPECT_EQ(none.GetCount(), 0);
    // A quit request stops the browse: it reports that it did not run to its end.
    auto quit = std::make_shared<CQuitThread>();
    quit->RequestQuit();
    CDirRefTable stopped;
    EXPECT_FALSE(BrowseFolderNow(Entry(tree.path), stopped, quit, 0, 1, 0, 1, 0, 1, 1));
    EXPECT_EQ(stopped.GetCount(), 0);
}

TEST_F(ABrowseAndScanManager, announcesNoThumbnailPassWhenNoPictureWasMarked)
{
    // The present decoders never mark a quick decode as a preview, so a scan
    // with embedded previews has nothing to rebuild whatever the option says.
    ScratchFolder big;
    ASSERT_EQ(Shell("/usr/bin/convert -size 900x700 plasma:fractal '" + big.path + "/big.jpg'"), 0);
    CDirRefTable entries;
    entries.Add(Entry(big.Path("big.jpg")));
    scan.useEmbeddedThumbnails = 1;
    for (const BOOL option : {TRUE, FALSE})
    {
        {
            std::lock_guard<std::mutex> g(record.lock);
            record.received.clear();
        }
        dm.SetThumbnailOption(option);
        manager->ScanNow(&scan, &window, entries, 0, 1, nullptr);
        win::test::PumpUntilIdle();
        EXPECT_TRUE(ReceivedOf(WM_LUMIO_THUMBNAIL_PASS).empty()) << option;
        EXPECT_EQ(ReceivedOf(WM_LUMIO_ENTRY_ID_DONE).size(), 1u) << option;
        EXPECT_FALSE(cache.GetThumbnail(entries.GetAt(0)->GetUniqueID()).IsNull()) << option;
    }
}

// ---- composed folder thumbnails -------------------------------------------------------------------

TEST_F(ABrowseAndScanManager, storesAComposedThumbnailOfEachSubFolderWhileScanningItsParent)
{
    ScratchFolder tree;
    const std::string sub = tree.Folder("sub");
    PutThreePictures(sub);
    std::filesystem::copy_file(pictures->Path("wide.jpg"), tree.Path("a.jpg"));
    scan.folderThumbnails = 1;
    scan.thumbWidth = 106; // a 100x66 surface
    scan.thumbHeight = 80;
    Browse(tree.path);
    ASSERT_TRUE(PumpUntilReceived(WM_LUMIO_SCAN_DONE));

    DirEntryRefCountPtr folder = Entry(sub);
    std::set<LONG> reported;
    for (const Posted& p : ReceivedOf(WM_LUMIO_ENTRY_ID_DONE))
        reported.insert(LONG(p.lParam));
    EXPECT_EQ(reported.count(folder->GetUniqueID()), 1u);
    CDIBPtr thumbnail = cache.GetThumbnail(folder->GetUniqueID());
    ASSERT_FALSE(thumbnail.IsNull());
    ASSERT_EQ(thumbnail->GetWidth(), 100);
    ASSERT_EQ(thumbnail->GetHeight(), 66);
    // The three pictures fill three cells (in listing order), the fourth
    // shows the gradient.
    const std::vector<Rgb> centres = CellCentres(thumbnail);
    std::set<Rgb> shown(centres.begin(), centres.begin() + 3);
    EXPECT_EQ(shown, std::set<Rgb>(std::begin(kCellRgb), std::end(kCellRgb)));
    EXPECT_EQ(centres[3], FolderGradient(31 + 4 + 31 / 2, 66));
    // The picture beside the folder has its own thumbnail.
    EXPECT_FALSE(cache.GetThumbnail(Entry(tree.Path("a.jpg"))->GetUniqueID()).IsNull());
}

TEST_F(ABrowseAndScanManager, composesNoFolderThumbnailUnlessTheScanAsksForFolderThumbnails)
{
    ScratchFolder tree;
    PutThreePictures(tree.Folder("sub"));
    scan.thumbWidth = 106;
    scan.thumbHeight = 80;
    for (const auto& [folders, thumbnails] : {std::pair{0, 1}, std::pair{1, 0}})
    {
        scan.folderThumbnails = folders;
        scan.wantThumbnails = thumbnails;
        CDirRefTable entries;
        entries.Add(Entry(tree.Path("sub")));
        manager->ScanNow(&scan, &window, entries, 0, 1, nullptr);
        EXPECT_EQ(cache.GetCount(), 0) << folders << thumbnails;
    }
}

TEST(AFolderThumbnail, ofADriveRootShowsOnlyTheGradientAndOfAnOrdinaryFolderItsPictures)
{
    CreateDIBFactory();
    PreviewDecoder decoders;
    ScratchFolder scratch;
    const std::string card = scratch.Folder("card");
    PutThreePictures(card);
    CDataManager dm(u"", 0);
    dm.Initialize();
    CScanParam scan;
    AskForFolderThumbnails(scan);
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS});
    CScanThreadParam param(scan, &job);
    DirEntryRefCountPtr folder = dm.GetDirEntry(W(card).c_str());

    // An ordinary folder: its pictures.
    CDIBPtr picture;
    FolderThumbnail(picture, &param, folder);
    ASSERT_FALSE(picture.IsNull());
    std::vector<Rgb> centres = CellCentres(picture);
    EXPECT_EQ(std::set<Rgb>(centres.begin(), centres.begin() + 3),
              std::set<Rgb>(std::begin(kCellRgb), std::end(kCellRgb)));

    // The same folder as the mount point of a drive: the gradient alone.
    {
        std::ofstream table(scratch.Path("mountinfo"));
        table << "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
              << "30 21 8:209 / " << card << " rw,nosuid shared:5 - vfat /dev/sdzz1 rw\n";
    }
    win32::SetMountTableFileForTests(scratch.Path("mountinfo"));
    FolderThumbnail(picture, &param, folder);
    win32::SetMountTableFileForTests("");
    ASSERT_FALSE(picture.IsNull());
    ASSERT_EQ(picture->GetWidth(), 100);
    ASSERT_EQ(picture->GetHeight(), 66);
    for (int y = 0; y < 66; y += 3)
        for (int x = 0; x < 100; x += 5)
            ASSERT_EQ(PixelOf(picture, x, y), FolderGradient(y, 66)) << x << "," << y;

    // "/" is a root whatever the mount table says.
    EXPECT_TRUE(IsRootPath(u"/"));
    // No folder, no picture.
    FolderThumbnail(picture, &param, DirEntryRefCountPtr());
    EXPECT_TRUE(picture.IsNull());
}

// ---- quick previews and the second pass ---------------------------------------------------------


TEST_F(ABrowseAndScanManager, marksABigEnoughPreviewAndDecodesATooSmallOneAgainInFull)
{
    PreviewDecoder decoder;
    ASSERT_TRUE(decoder.Loaded());
    ScratchFolder files;
    PreviewDecoder::Write(files.Path("big.tpv"), 400, 300, 160, 120);
    PreviewDecoder::Write(files.Path("small.tpv"), 400, 300, 16, 12);
    scan.useEmbeddedThumbnails = 1;
    CBrowseScanJob job(
        BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS, .deliveryMode = DELIVER_ENTRY_ID});
    CScanThreadParam param(scan, &job);
    struct Case
    {
        const char* name;
        DWORD flagWord;
        Rgb colour;
        int previews, full; // decodes so far
    };
    // Both into the 32x30 box: 32x24.
    const Case cases[] = {{"big.tpv", 1, RgbOf(PREVIEW_COLOUR), 1, 0}, {"small.tpv", 0, RgbOf(FULL_COLOUR), 2, 1}};
    for (const Case& c : cases)
    {
        DirEntryRefCountPtr e = Entry(files.Path(c.name));
        DWORD flagWord = 0;
        EXPECT_TRUE(ScanEntry(e, &param, 0, 1, 0, 1, 0, 0, &flagWord)) << c.name;
        EXPECT_EQ(flagWord, c.flagWord) << c.name;
        CDIBPtr thumbnail = cache.GetThumbnail(e->GetUniqueID());
        ASSERT_FALSE(thumbnail.IsNull()) << c.name;
        EXPECT_EQ(thumbnail->GetWidth(), 32) << c.name;
        EXPECT_EQ(thumbnail->GetHeight(), 24) << c.name;
        EXPECT_EQ(PixelOf(thumbnail, 16, 12), c.colour) << c.name;
        EXPECT_EQ(decoder.Counter(PREVIEW_COUNT_PREVIEWS), c.previews) << c.name;
        EXPECT_EQ(decoder.Counter(PREVIEW_COUNT_FULL), c.full) << c.name;
        int w = 0;
        ASSERT_TRUE(e->GetImageWidth(&w, 3));
        EXPECT_EQ(w, 400) << c.name;
    }
    // A decode in mode 4 belongs to camera files only.
    EXPECT_EQ(decoder.Counter(PREVIEW_COUNT_MODE4), 0);
}

TEST_F(ABrowseAndScanManager, rebuildsAMarkedPreviewInTheSecondPassAfterAnnouncingIt)
{
    PreviewDecoder decoder;
    ASSERT_TRUE(decoder.Loaded());
    ScratchFolder files;
    PreviewDecoder::Write(files.Path("big.tpv"), 400, 300, 160, 120);
    PreviewDecoder::Write(files.Path("small.tpv"), 400, 300, 16, 12);
    scan.useEmbeddedThumbnails = 1;
    CDirRefTable entries;
    entries.Add(Entry(files.Path("big.tpv")));
    entries.Add(Entry(files.Path("small.tpv")));
    const LONG big = entries.GetAt(0)->GetUniqueID(), small = entries.GetAt(1)->GetUniqueID();
    for (const BOOL option : {TRUE, FALSE})
    {
        {
            std::lock_guard<std::mutex> g(record.lock);
            record.received.clear();
        }
        cache.Clear();
        dm.SetThumbnailOption(option);
        manager->ScanNow(&scan, &window, entries, 0, 1, nullptr);
        win::test::PumpUntilIdle();
        std::vector<Posted> got;
        for (const Posted& p : Received())
            if (p.message != WM_LUMIO_PROGRESS)
                got.push_back(p);
        CDIBPtr thumbnail = cache.GetThumbnail(big);
        ASSERT_FALSE(thumbnail.IsNull()) << option;
        EXPECT_EQ(thumbnail->GetWidth(), 32) << option;
        EXPECT_EQ(thumbnail->GetHeight(), 24) << option;
        EXPECT_EQ(PixelOf(cache.GetThumbnail(small), 16, 12), RgbOf(FULL_COLOUR)) << option;
        if (option)
        {
            // Both entries, then the pass for the one marked, its entry
            // again with its progress, then the end.
            ASSERT_EQ(got.size(), 5u);
            EXPECT_EQ(got[0].message, WM_LUMIO_ENTRY_ID_DONE);
            EXPECT_EQ(got[0].lParam, big);
            EXPECT_EQ(got[1].message, WM_LUMIO_ENTRY_ID_DONE);
            EXPECT_EQ(got[1].lParam, small);
            EXPECT_EQ(got[2].message, WM_LUMIO_THUMBNAIL_PASS);
            EXPECT_EQ(got[2].lParam, 1);
            EXPECT_EQ(got[3].message, WM_LUMIO_ENTRY_ID_DONE);
            EXPECT_EQ(got[3].lParam, big);
            EXPECT_EQ(got[4].message, WM_LUMIO_SCAN_DONE);
            // The full picture replaced the preview.
            EXPECT_EQ(PixelOf(thumbnail, 16, 12), RgbOf(FULL_COLOUR));
            std::vector<Posted> progress;
            for (const Posted& p : Received())
                if (p.message == WM_LUMIO_PROGRESS)
                    progress.push_back(p);
            ASSERT_FALSE(progress.empty());
            EXPECT_EQ(progress.back().wParam, 1u); // thumbnail 1 of 1
            EXPECT_EQ(progress.back().lParam, 1);
        }
        else
        {
            // Without the option the preview stays.
            EXPECT_TRUE(ReceivedOf(WM_LUMIO_THUMBNAIL_PASS).empty());
            EXPECT_EQ(PixelOf(thumbnail, 16, 12), RgbOf(PREVIEW_COLOUR));
        }
    }
}

TEST_F(ABrowseAndScanManager, showsTheExifThumbnailsOfJpegsFirstAndTheirPicturesInTheSecondPass)
{
    // Ten red pictures whose EXIF blocks carry a blue 160 x 120 thumbnail.
    ScratchFolder files;
    const std::string p = files.path;
    ASSERT_EQ(Shell("cd '" + p + "' && /usr/bin/convert -size 160x120 xc:blue thumb.jpg && " +
                    "/usr/bin/convert -size 400x300 xc:red -quality 95 picture.jpg && " +
                    "exiftool -q -overwrite_original -Make=Vor '-ThumbnailImage<=thumb.jpg' picture.jpg && " +
                    "rm thumb.jpg"),
              0);
    CDirRefTable entries;
    for (int i = 0; i < 10; ++i)
    {
        const std::string name = p + "/photo" + std::to_string(i) + ".jpg";
        std::filesystem::copy_file(p + "/picture.jpg", name);
        entries.Add(Entry(name));
    }
    scan.useEmbeddedThumbnails = 1;
    dm.SetThumbnailOption(TRUE);

    // The first pass alone: each thumbnail is the EXIF one, marked.
    CBrowseScanJob job(
        BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS, .deliveryMode = DELIVER_ENTRY_ID});
    CScanThreadParam param(scan, &job);
    DWORD flagWord = 0;
    ASSERT_TRUE(ScanEntry(entries.GetAt(0), &param, 0, 1, 0, 1, 0, 0, &flagWord));
    EXPECT_EQ(flagWord, 1u);
    CDIBPtr quick = cache.GetThumbnail(entries.GetAt(0)->GetUniqueID());
    ASSERT_FALSE(quick.IsNull());
    const Rgb first = PixelOf(quick, 16, 12);
    EXPECT_TRUE(first[2] > 200 && first[0] < 60) << "the EXIF thumbnail first: " << first[0] << "," << first[2];

    // The whole scan: the pass announced for all ten, then their pictures.
    cache.Clear();
    manager->ScanNow(&scan, &window, entries, 0, 1, nullptr);
    win::test::PumpUntilIdle();
    const std::vector<Posted> pass = ReceivedOf(WM_LUMIO_THUMBNAIL_PASS);
    ASSERT_EQ(pass.size(), 1u);
    EXPECT_EQ(pass[0].lParam, 10);
    for (int i = 0; i < 10; ++i)
    {
        Image full(W(p + "/photo" + std::to_string(i) + ".jpg").c_str(), u"test");
        ImageLoadOptions options;
        options.mode = 1;
        options.maxWidth = 32;
        options.maxHeight = 30;
        ASSERT_TRUE(full.Load(options)) << i;
        CDIBPtr want = full.GetPageDIB(0);
        CDIBPtr got = cache.GetThumbnail(entries.GetAt(i)->GetUniqueID());
        ASSERT_FALSE(got.IsNull()) << i;
        ASSERT_FALSE(want.IsNull()) << i;
        ASSERT_EQ(got->GetWidth(), want->GetWidth()) << i;
        ASSERT_EQ(got->GetHeight(), want->GetHeight()) << i;
        for (int y = 0; y < got->GetHeight(); y += 3)
            for (int x = 0; x < got->GetWidth(); x += 3)
                ASSERT_EQ(PixelOf(got, x, y), PixelOf(want, x, y)) << i << " at " << x << "," << y;
    }
}

// ---- catalog values for sorting ------------------------------------------------------------------

} // namespace browse_scan_test
