// The thumbnail cache decoding an entry's file: the load modes it asks the
// decoder for and its second and third decodes, develop settings and the
// developed output of a camera file, the orientation flag it leaves on the
// entry, TIFF in bands, what it decides from the catalog exclusion of the
// entry's folder, and the catalog thumbnails it stores from a decoded image.
#include "BrowseScanFixture.h"
#include "RecordValues.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Registry.h"
#include "PlugIns/tests/ExifRotateSwitch.h"

namespace cache_file_decode_test {

using namespace browsescantest;

namespace
{
constexpr int kDevelopSettingsField = 25;
constexpr int kRppUsedField = 30;

// A data manager recording the thumbnails the cache stores and answering
// asset IDs by the entries' unique IDs.
class RecordingCatalog : public CDataManager
{
public:
    RecordingCatalog() : CDataManager(u"", 0) {}
    INT64 FindCatalogAssetID(const DirEntryRefCountPtr& entry, int) override { return entry->GetUniqueID() + 1; }
    BOOL GetCatalogThumbnail(INT64, INT64, const WCHAR*, int definition, CDIBPtr& out) override
    {
        ++reads;
        if (!stored)
            return FALSE;
        CDIBFactoryLock factory;
        out = factory->GetDIB(definition == 1 ? 200 : 100, definition == 1 ? 150 : 75, 24, 0, nullptr, nullptr, TRUE);
        return !out.IsNull();
    }
    BOOL StoreCatalogThumbnails(INT64 assetID, const CDIBPtr& preview, BYTE flag, const CDIBPtr& list) override
    {
        stores.push_back({assetID, preview, flag, list});
        return TRUE;
    }
    struct Store
    {
        INT64 assetID;
        CDIBPtr preview;
        BYTE flag;
        CDIBPtr list;
    };
    std::vector<Store> stores;
    int reads = 0;
    bool stored = true;
};

class ACacheFileDecode : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ThreadLib::Init(0);
        CreateDIBFactory();
    }
    void SetUp() override
    {
        ASSERT_TRUE(previews.Loaded());
        ASSERT_TRUE(raw.Loaded());
        raw.Reset();
        dm.Initialize();
    }
    DirEntryRefCountPtr Entry(const std::string& name) { return dm.GetDirEntry(W(scratch.Path(name)).c_str()); }

    ScratchFolder scratch;
    PreviewDecoder previews; // also the decoders' lookup
    RawControls raw;
    RecordingCatalog dm;
    CDataCache cache{DataCacheOptions{.dataManager = &dm}};
};

TEST_F(ACacheFileDecode, decodesAQuickResultThatFitsNeitherWayAgainFromThePreviewThenInFull)
{
    struct Case
    {
        const char* what;
        uint32_t w, h, pw, ph; // the file and its preview
        int boxW, boxH;
        BOOL fit, exact;
        int previewDecodes, mode4Decodes, fullDecodes;
        bool fullPicture;
    };
    const Case cases[] = {
        {"a preview filling the box is kept", 400, 300, 120, 90, 120, 120, TRUE, TRUE, 1, 0, 0, false},
        {"a small preview: again from the file's preview", 400, 300, 40, 30, 120, 120, TRUE, TRUE, 1, 1, 0, true},
        {"a small preview, not exact: again in full", 400, 300, 40, 30, 120, 120, TRUE, FALSE, 1, 0, 1, true},
        {"the second result still small: a third decode in full", 100, 80, 40, 30, 120, 120, TRUE, TRUE, 1, 1, 1,
         true},
        {"a whole decode of a file that is its own rendition", 400, 300, 40, 30, 120, 120, FALSE, TRUE, 0, 0, 1,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("p") + std::to_string(&c - cases) + ".tpv";
        PreviewDecoder::Write(scratch.Path(name), c.w, c.h, c.pw, c.ph);
        const int counted[3] = {previews.Counter(PREVIEW_COUNT_PREVIEWS), previews.Counter(PREVIEW_COUNT_MODE4),
                                previews.Counter(PREVIEW_COUNT_FULL)};
        CDIBPtr picture;
        ASSERT_TRUE(cache.LoadFromFile(Entry(name), picture, c.boxW, c.boxH, c.fit, c.exact));
        EXPECT_EQ(previews.Counter(PREVIEW_COUNT_PREVIEWS) - counted[0], c.previewDecodes);
        EXPECT_EQ(previews.Counter(PREVIEW_COUNT_MODE4) - counted[1], c.mode4Decodes);
        // The decoder answers mode 4 with the full picture too.
        EXPECT_EQ(previews.Counter(PREVIEW_COUNT_FULL) - counted[2], c.fullDecodes + c.mode4Decodes);
        EXPECT_EQ(PixelOf(picture, 0, 0), RgbOf(c.fullPicture ? FULL_COLOUR : PREVIEW_COLOUR));
    }
}

TEST_F(ACacheFileDecode, developsACameraFileWithItsSettingsOrShowsItsEmbeddedPreview)
{
    struct Case
    {
        const char* what;
        const char16_t* settings;
        BOOL fit, exact;
        int boxW, boxH;
        int lastMode, decodes;
        const char* develop;
    };
    const char16_t* const text = u"<settings><int id=\"Exposure\">3</int></settings>";
    const Case cases[] = {
        {"settings: a whole decode with them", text, FALSE, TRUE, 64, 48, 1, 1,
         "<settings><int id=\"Exposure\">3</int></settings>"},
        {"settings also decide a fitted decode", text, TRUE, TRUE, 64, 48, 1, 1,
         "<settings><int id=\"Exposure\">3</int></settings>"},
        {"no settings, exact: the embedded preview", u"", FALSE, TRUE, 64, 48, 4, 1, ""},
        {"no settings, not exact: whole", u"", FALSE, FALSE, 64, 48, 1, 1, ""},
        {"the embedded preview fits neither way: again in full", u"", FALSE, TRUE, 120, 120, 1, 2, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("r") + std::to_string(&c - cases) + ".trw";
        WriteRaw(scratch.Path(name), 64, 48);
        const DirEntryRefCountPtr e = Entry(name);
        ASSERT_TRUE(e->IsRaw());
        SetRecordText(e, kDevelopSettingsField, c.settings);
        raw.Reset();
        CDIBPtr picture;
        ASSERT_TRUE(cache.LoadFromFile(e, picture, c.boxW, c.boxH, c.fit, c.exact));
        EXPECT_EQ(raw.LastMode(), c.lastMode);
        EXPECT_EQ(raw.Decodes(), c.decodes);
        EXPECT_EQ(raw.LastDevelop(), c.develop);
        EXPECT_EQ(picture->GetWidth(), 64);
    }
}

TEST_F(ACacheFileDecode, showsACameraFilesDevelopedOutputInsteadOfDecodingIt)
{
    WriteRaw(scratch.Path("d.trw"), 64, 48);
    const std::string outputFolder = scratch.Folder(N(GetDevelopedFolderName()));
    ASSERT_EQ(Shell("/usr/bin/convert -size 30x20 xc:'rgb(0,200,0)' '" + outputFolder + "/d.trw.jpg'"), 0);
    const DirEntryRefCountPtr e = Entry("d.trw");
    SetRecordText(e, kDevelopSettingsField, u"<settings/>");
    CDIBPtr picture;
    // Without the RPP-used flag the output does not count.
    ASSERT_TRUE(cache.LoadFromFile(e, picture, 120, 120, FALSE, TRUE));
    EXPECT_EQ(raw.Decodes(), 1);
    EXPECT_EQ(picture->GetWidth(), 64);

    SetRecordNumber(e, kRppUsedField, 1);
    raw.Reset();
    ASSERT_TRUE(cache.LoadFromFile(e, picture, 120, 120, FALSE, TRUE));
    EXPECT_EQ(raw.Decodes(), 0) << "the camera file is not decoded";
    EXPECT_EQ(picture->GetWidth(), 30);
    EXPECT_EQ(picture->GetHeight(), 20);
    EXPECT_GT(PixelOf(picture, 15, 10)[1], 150);
}

TEST_F(ACacheFileDecode, tellsTheEntryWhetherTheDecoderLeftTheOrientationToTheProgram)
{
    ASSERT_EQ(Shell("/usr/bin/convert -size 64x48 gradient:red-blue '" + scratch.Path("turn.jpg") + "'"), 0);
    PreviewDecoder::Write(scratch.Path("own.tpv"), 64, 48, 0, 0);
    // The standard plug-in's "ExifRotate", in a registry of the test's own,
    // read again as the general page has it read.
    const char* before = std::getenv("LUMIO_REGISTRY_DIR");
    const std::string kept = before ? before : "";
    ::setenv("LUMIO_REGISTRY_DIR", scratch.Path("").c_str(), 1);
    win32::CloseRegistryHives();
    auto exifRotate = [](DWORD value) {
        ID_PlugIn* standard = GetPlugInManager().FindDecoderForExtension(u"jpg", nullptr);
        ASSERT_NE(standard, nullptr);
        ASSERT_EQ(standard->Load(), PLUGIN_LOADED);
        ASSERT_TRUE(lumiotest::StoreExifRotate(value, standard->module));
    };
    struct Case
    {
        const char* name;
        DWORD exifRotate;
        BOOL before, after;
    };
    // The standard decoder turns pictures upright itself while "ExifRotate"
    // is on, and leaves the orientation to the program while it is off; the
    // test decoder always applies it itself.
    const Case cases[] = {
        {"turn.jpg", 0, FALSE, TRUE}, {"turn.jpg", 1, TRUE, FALSE}, {"own.tpv", 0, TRUE, FALSE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " with ExifRotate " + std::to_string(c.exifRotate));
        exifRotate(c.exifRotate);
        const DirEntryRefCountPtr e = Entry(c.name);
        e->SetNeedsRotation(c.before);
        CDIBPtr picture;
        ASSERT_TRUE(cache.LoadFromFile(e, picture, 32, 32, TRUE, TRUE));
        EXPECT_EQ(e->GetNeedsRotation(), c.after);
    }
    exifRotate(1);
    win32::CloseRegistryHives();
    if (before)
        ::setenv("LUMIO_REGISTRY_DIR", kept.c_str(), 1);
    else
        ::unsetenv("LUMIO_REGISTRY_DIR");
}

TEST_F(ACacheFileDecode, decodesEveryRowOfATiffInBands)
{
    // Heights around the band of 100 rows; each row's grey is its own, so a
    // band left out shows.
    for (int height : {99, 100, 101, 250})
    {
        SCOPED_TRACE(height);
        const std::string path = scratch.Path("g" + std::to_string(height) + ".tif");
        ASSERT_EQ(Shell("/usr/bin/convert -size 7x" + std::to_string(height) +
                        " gradient:white-black -depth 8 -compress none 'tiff:" + path + "'"),
                  0);
        Image banded(W(path).c_str(), u"test");
        ASSERT_EQ(unsigned(banded.GetImageType()), 0x46464954u) << "a TIFF";
        ImageLoadOptions request;
        request.mode = 1;
        bool error = false;
        ASSERT_TRUE(CDataCache::DecodeForThumbnail(banded, request, error));
        EXPECT_FALSE(error);
        EXPECT_FALSE(banded.IsDecoding()) << "the decode is closed";
        Image whole(W(path).c_str(), u"test");
        ASSERT_TRUE(whole.Load(request));
        const CDIBPtr a = banded.GetPageDIB(0), b = whole.GetPageDIB(0);
        ASSERT_EQ(a->GetHeight(), height);
        ASSERT_EQ(b->GetHeight(), height);
        for (int y = 0; y < height; ++y)
            ASSERT_EQ(PixelOf(a, 3, y), PixelOf(b, 3, y)) << "row " << y;
        EXPECT_NE(PixelOf(a, 3, 0), PixelOf(a, 3, height - 1));
    }
}

TEST_F(ACacheFileDecode, decodesAFileOfAnExcludedFolderInsteadOfReadingTheCatalog)
{
    scratch.Folder("out");
    ASSERT_EQ(Shell("/usr/bin/convert -size 64x48 gradient:red-blue '" + scratch.Path("out/a.jpg") + "'"), 0);
    ASSERT_EQ(Shell("cp '" + scratch.Path("out/a.jpg") + "' '" + scratch.Path("in.jpg") + "'"), 0);
    const DirEntryRefCountPtr folder = Entry("out");
    const DirEntryRefCountPtr inside = dm.GetDirEntry(W(scratch.Path("out/a.jpg")).c_str());
    const DirEntryRefCountPtr outside = Entry("in.jpg");
    ASSERT_FALSE(inside->IsExcludedFromCatalog(FALSE, TRUE));
    ASSERT_FALSE(folder->GetFolder().IsNull());
    folder->GetFolder()->SetExcludedState(TRUE);
    EXPECT_TRUE(folder->IsExcludedFromCatalog(FALSE, TRUE));
    EXPECT_TRUE(inside->IsExcludedFromCatalog(FALSE, TRUE)) << "a file is excluded with its folder";
    EXPECT_FALSE(outside->IsExcludedFromCatalog(FALSE, TRUE));
    EXPECT_FALSE(inside->CanCatalogThumbnail());
    EXPECT_TRUE(outside->CanCatalogThumbnail());
    EXPECT_FALSE(folder->CanCatalogThumbnail());

    // The excluded file is decoded (64 x 48 fitted into 32 x 32), the other
    // read from the catalog (its stored list thumbnail is 100 x 75).
    const int before = dm.reads;
    EXPECT_EQ(cache.PrepareThumbnail(inside, 32, 32, 160, TRUE, FALSE, FALSE), 2);
    EXPECT_EQ(dm.reads, before) << "the catalog is not asked";
    EXPECT_EQ(cache.GetThumbnail(inside->GetUniqueID())->GetWidth(), 32);
    EXPECT_EQ(cache.PrepareThumbnail(outside, 32, 32, 160, TRUE, FALSE, FALSE), 2);
    EXPECT_EQ(dm.reads, before + 1);
    EXPECT_EQ(cache.GetThumbnail(outside->GetUniqueID())->GetWidth(), 100);

    // Nothing is stored for the excluded file.
    CDIBPtr source;
    {
        CDIBFactoryLock factory;
        source = factory->GetDIB(300, 200, 24, 0, nullptr, nullptr, TRUE);
    }
    EXPECT_FALSE(cache.StoreThumbnails(inside, SIZE{120, 120}, 240, source, TRUE, 0, TRUE, TRUE));
    EXPECT_TRUE(dm.stores.empty());
}

TEST_F(ACacheFileDecode, readsTheStoredPreviewOnlyWhenTheCatalogMayKeepTheThumbnail)
{
    ASSERT_EQ(Shell("/usr/bin/convert -size 64x48 gradient:red-blue '" + scratch.Path("a.jpg") + "'"), 0);
    const DirEntryRefCountPtr e = Entry("a.jpg");
    ASSERT_TRUE(e->CanCatalogThumbnail());
    // Asked above the reference size both ways, the fitted preview (200 x 150
    // stored) comes; otherwise the list thumbnail as stored (100 x 75).
    struct Case
    {
        int w, h, reference, width;
    };
    const Case cases[] = {{80, 80, 60, 80}, {80, 80, 80, 100}, {100, 60, 50, 80}, {80, 50, 60, 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " over " + std::to_string(c.reference));
        cache.RemoveAll();
        ASSERT_EQ(cache.PrepareThumbnail(e, c.w, c.h, c.reference, TRUE, FALSE, FALSE), 2);
        EXPECT_EQ(cache.GetThumbnail(e->GetUniqueID())->GetWidth(), c.width);
    }
    // Nothing stored and nothing to decode: no picture.
    dm.stored = false;
    cache.RemoveAll();
    EXPECT_EQ(cache.PrepareThumbnail(e, 80, 80, 60, TRUE, /*decodeWhenMissing=*/FALSE, FALSE), 0);
    EXPECT_EQ(cache.PrepareThumbnail(e, 80, 80, 60, TRUE, /*decodeWhenMissing=*/TRUE, FALSE), 2);
    EXPECT_EQ(cache.GetThumbnail(e->GetUniqueID())->GetWidth(), 64) << "decoded, 64 x 48 fits 80 x 80";
}

TEST_F(ACacheFileDecode, storesBothThumbnailsOfADecodedImageWithItsPreviewFlag)
{
    PreviewDecoder::Write(scratch.Path("s.tpv"), 400, 300, 200, 150);
    const DirEntryRefCountPtr e = Entry("s.tpv");
    struct Case
    {
        const char* what;
        int mode;
        BYTE flag;
        int previewWidth;
    };
    // Mode 3 answers with the file's embedded preview and marks it.
    const Case cases[] = {{"the embedded preview", 3, 1, 200}, {"the full picture", 1, 0, 240}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Image image(W(scratch.Path("s.tpv")).c_str(), u"test");
        ImageLoadOptions options;
        options.mode = c.mode;
        ASSERT_TRUE(image.Load(options));
        dm.stores.clear();
        cache.RemoveAll();
        ASSERT_TRUE(cache.StoreThumbnailsFromImage(e, SIZE{120, 120}, 240, image, TRUE, TRUE));
        ASSERT_EQ(dm.stores.size(), 1u);
        EXPECT_EQ(dm.stores[0].assetID, e->GetUniqueID() + 1);
        EXPECT_EQ(dm.stores[0].flag, c.flag);
        EXPECT_EQ(dm.stores[0].preview->GetWidth(), c.previewWidth) << "its larger side at most 240";
        EXPECT_EQ(dm.stores[0].list->GetWidth(), 120);
        EXPECT_EQ(dm.stores[0].list->GetHeight(), 90);
        EXPECT_TRUE(cache.GetThumbnail(e->GetUniqueID()) == dm.stores[0].list) << "kept";

        dm.stores.clear();
        ASSERT_TRUE(cache.StoreLargeThumbnailFromImage(e, image, TRUE, TRUE)) << "replaces the kept one";
        ASSERT_EQ(dm.stores.size(), 1u);
        EXPECT_TRUE(dm.stores[0].preview.IsNull());
        EXPECT_EQ(dm.stores[0].flag, c.flag);
        EXPECT_TRUE(dm.stores[0].list == image.GetPageDIB(0));
        EXPECT_TRUE(cache.GetThumbnail(e->GetUniqueID()) == image.GetPageDIB(0));
    }
}
} // namespace

} // namespace cache_file_decode_test
