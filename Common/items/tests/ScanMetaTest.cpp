// What the folder scan pass reads besides pictures: XMP companions, the
// developed state and its pictures, develop settings handed to the decoder,
// and the metadata the files carry.
#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/EmbeddedMetadataMap.h"
#include "Common/items/FolderScanPass.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Time.h"
#include "TestPlugIns.h"
#include "RecordValues.h"
#include "TestSupport.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace scan_meta_test {

namespace
{
ULONGLONG Ticks(FILETIME t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

ULONGLONG RecordDate(const DirEntryRefCountPtr& e, int field)
{
    MetadataValue v;
    FILETIME t{};
    if (!e->GetAsset()->GetMetadataValue(field, v, 3) || !v.GetDateTime(&t))
        return 0;
    return Ticks(t);
}

void SetText(const DirEntryRefCountPtr& e, int field, const char16_t* text) { SetRecordText(e, field, text); }

void SetInt(const DirEntryRefCountPtr& e, int field, INT64 value)
{
    SetRecordNumber(e, field, static_cast<double>(value));
}

int Shell(const std::string& command) { return lumiotest::PeerSystem(command, /*quiet=*/false); }

std::string Capture(const std::string& command)
{
    std::string out = lumiotest::PeerOutput(command, nullptr, /*dropMessages=*/false);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// A data manager that counts the scans' metadata-changed notices.
class CountingDataManager : public CDataManager
{
public:
    CountingDataManager() : CDataManager(u"", 0) {}
    void OnEntryMetadataChanged(const DirEntryRefCountPtr& entry) override
    {
        ++changed;
        lastChanged = N(entry->GetFileName());
    }
    int changed = 0;
    std::string lastChanged;
};

class AScanOfFileFacts : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ThreadLib::Init(0);
        CreateDIBFactory();
        LoadTestPlugIns(GetPlugInManager(), true);
    }
    void SetUp() override
    {
        ASSERT_TRUE(raw.Loaded());
        raw.Reset();
        dm.Initialize();
        scan.wantThumbnails = 1;
        scan.thumbWidth = 40;
        scan.thumbHeight = 40;
        scan.thumbMaxSize = 40;
        scan.thumbnailCache = &cache;
    }
    void TearDown() override { SetFeatureAvailable(3, 1); }

    DirEntryRefCountPtr Entry(const std::string& name) { return dm.GetDirEntry(W(scratch.Path(name)).c_str()); }

    // The folder scan pass over the entries on this thread.
    void Scan(std::initializer_list<DirEntryRefCountPtr> entries)
    {
        CDirRefTable table;
        for (const auto& e : entries)
            table.Add(e);
        CBrowseScanJob job(BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS});
        job.SetEntries(table);
        ASSERT_EQ(ScannerThreadFunc(new CScanThreadParam(scan, &job)), 1u);
    }

    RawControls raw;
    ScratchFolder scratch;
    CountingDataManager dm;
    CScanParam scan;
    CDataCache cache;
};
} // namespace

TEST_F(AScanOfFileFacts, findsEachFilesXmpCompanionByItsKind)
{
    WriteRaw(scratch.Path("photo.trw"), 30, 40);
    WriteRaw(scratch.Path("shot.trw"), 30, 40);
    scratch.File("photo.xmp", "<x/>");
    ASSERT_EQ(Shell("/usr/bin/convert -size 8x8 xc:red '" + scratch.Path("pic.jpg") + "'"), 0);
    scratch.File("pic.jpg.xmp", "<x/>");
    scratch.File("notes.XMP", "<x/>");
    ASSERT_EQ(Shell("/usr/bin/convert -size 8x8 xc:red '" + scratch.Path("photo.xmp.jpg") + "'"), 0);
    scratch.File("README", "text");
    scratch.File("odd.", "text");
    struct Case
    {
        const char* name;
        bool xmpFile, rawFile, decoder;
        const char* sidecar;
        bool hasSidecar;
    };
    const Case cases[] = {
        {"photo.trw", false, true, false, "photo.xmp", true},
        {"shot.trw", false, true, false, "shot.xmp", false},
        {"pic.jpg", false, false, true, "pic.jpg.xmp", true},
        {"notes.XMP", true, false, false, "notes.XMP", true},
        {"photo.xmp.jpg", false, false, true, "photo.xmp.jpg.xmp", false},
        {"README", false, false, false, "README.xmp", false},
        {"odd.", false, false, false, "odd.xmp", false},
    };
    for (const Case& c : cases)
    {
        DirEntryRefCountPtr e = Entry(c.name);
        ASSERT_FALSE(e.IsNull()) << c.name;
        EXPECT_EQ(e->IsXmpFile() != 0, c.xmpFile) << c.name;
        EXPECT_EQ(e->IsRaw() != 0, c.rawFile) << c.name;
        EXPECT_EQ(e->HasDecoderForExtension() != 0, c.decoder) << c.name;
        EXPECT_EQ(N(e->GetXmpSidecarPath(FALSE)), scratch.Path(c.sidecar)) << c.name;
        EXPECT_EQ(e->HasXmpSidecar(TRUE) != 0, c.hasSidecar) << c.name;
        DirEntryRefCountPtr sidecar = e->GetXmpSidecarEntry(FALSE);
        ASSERT_FALSE(sidecar.IsNull()) << c.name;
        EXPECT_EQ(N(sidecar->GetPath(FALSE)), scratch.Path(c.sidecar)) << c.name;
    }
}

TEST_F(AScanOfFileFacts, keepsItsCompanionAnswerUntilAskedToLookAgain)
{
    WriteRaw(scratch.Path("late.trw"), 30, 40);
    DirEntryRefCountPtr e = Entry("late.trw");
    EXPECT_FALSE(e->HasXmpSidecar(FALSE));
    scratch.File("late.xmp", "<x/>");
    EXPECT_FALSE(e->HasXmpSidecar(FALSE)) << "cached";
    EXPECT_TRUE(e->HasXmpSidecar(TRUE));
    // The XMP answer is decided once for the asset.
    DirEntryRefCountPtr x = Entry("late.xmp");
    EXPECT_TRUE(x->IsXmpFile());
    x->GetAsset()->SetPath(W(scratch.Path("late.jpg")).c_str());
    EXPECT_TRUE(x->IsXmpFile());
    // The other answers follow a new path.
    EXPECT_TRUE(e->IsRaw());
    EXPECT_FALSE(e->HasDecoderForExtension());
    e->GetAsset()->SetPath(W(scratch.Path("late.png")).c_str());
    EXPECT_FALSE(e->IsRaw());
    EXPECT_TRUE(e->HasDecoderForExtension());
    EXPECT_FALSE(e->HasXmpSidecar(FALSE)) << "late.png.xmp does not exist";
}

TEST_F(AScanOfFileFacts, scansTheCompanionOfARawFileButNeverOneOfAnXmpFile)
{
    WriteRaw(scratch.Path("photo.trw"), 30, 40);
    scratch.File("photo.xmp", "<x/>");
    scratch.File("alone.xmp", "<x/>");
    WriteRaw(scratch.Path("bare.trw"), 30, 40);
    scan.dateMode = 3;
    scan.fixedDate = FILETIME{0x12345678u, 0x01d00000u};
    const ULONGLONG fixed = Ticks(scan.fixedDate);

    // A stale last-write time in the companion's record is read afresh.
    DirEntryRefCountPtr sidecar = Entry("photo.xmp");
    sidecar->GetAsset()->SetRecordTime(10, FILETIME{1, 1});
    DirEntryRefCountPtr alone = Entry("alone.xmp");

    CBrowseScanJob job(BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS});
    CScanThreadParam param(scan, &job);
    ScanXmpSidecar(Entry("photo.trw"), &param);
    ScanXmpSidecar(alone, &param);
    ScanXmpSidecar(Entry("bare.trw"), &param);

    EXPECT_EQ(RecordDate(sidecar, 18), fixed) << "the companion went through the first pass";
    FILETIME onDisk{};
    {
        CDataManager other(u"", 0);
        ASSERT_TRUE(other.GetDirEntry(W(scratch.Path("photo.xmp")).c_str())->GetModifiedTime(&onDisk, 3));
    }
    EXPECT_EQ(RecordDate(sidecar, 10), Ticks(onDisk));
    EXPECT_NE(Ticks(onDisk), Ticks(FILETIME{1, 1}));
    EXPECT_EQ(RecordDate(alone, 18), 0u) << "an XMP file is no companion of itself";
    EXPECT_EQ(RecordDate(Entry("bare.xmp"), 18), 0u);
}

TEST_F(AScanOfFileFacts, passScansTheCompanionsOfItsEntriesThatAreNotListed)
{
    WriteRaw(scratch.Path("photo.trw"), 30, 40);
    scratch.File("photo.xmp", "<x/>");
    scan.dateMode = 3;
    scan.fixedDate = FILETIME{0x11111111u, 0x01c00000u};
    DirEntryRefCountPtr sidecar = Entry("photo.xmp");
    DirEntryRefCountPtr photo = Entry("photo.trw");
    Scan({photo});
    EXPECT_EQ(RecordDate(sidecar, 18), Ticks(scan.fixedDate));
    EXPECT_EQ(RecordDate(photo, 18), Ticks(scan.fixedDate));
}

TEST_F(AScanOfFileFacts, computesTheDevelopedStateFromOutputSettingsAndKind)
{
    std::filesystem::create_directory(scratch.Path("[Developed]"));
    ASSERT_EQ(Shell("/usr/bin/convert -size 8x8 xc:red '" + scratch.Path("a.jpg") + "'"), 0);
    ASSERT_EQ(Shell("/usr/bin/convert -size 8x8 xc:red '" + scratch.Path("b.jpg") + "'"), 0);
    WriteRaw(scratch.Path("r.trw"), 30, 40);
    scratch.File("d.dat", "data");
    scratch.File("s.dat", "data");
    scratch.File("s.dat.xmp", "<x/>");
    for (const char* output : {"a.jpg", "r.trw.jpg", "r.trw", "d.dat.jpg", "d.dat", "s.dat"})
        scratch.File(std::string("[Developed]/") + output, "developed");
    struct Case
    {
        const char* what;
        const char* name;
        bool rppUsed;
        const char16_t* developText;
        BOOL canOpen;
        bool feature;
        bool hasOutput;
        int expected;
    };
    const Case cases[] = {
        {"output not looked for without the RPP-used flag", "a.jpg", false, u"x", TRUE, true, false, 0},
        {"no output file", "b.jpg", true, u"x", TRUE, true, false, 0},
        {"own decoder, no develop text", "a.jpg", true, u"", TRUE, true, true, 0},
        {"own decoder, develop text", "a.jpg", true, u"x", TRUE, true, true, 1},
        {"no own decoder, output with .jpg", "r.trw", true, u"", FALSE, true, true, 1},
        {"developed feature off", "r.trw", true, u"", FALSE, false, false, 0},
        {"RAW asked as if it opened", "r.trw", true, u"", TRUE, true, true, 1},
        {"neither decoder nor RAW, no companion", "d.dat", true, u"", TRUE, true, true, 0},
        {"neither decoder nor RAW, companion", "s.dat", true, u"", TRUE, true, true, 1},
    };
    for (const Case& c : cases)
    {
        CDataManager fresh(u"", 0);
        fresh.Initialize();
        DirEntryRefCountPtr e = fresh.GetDirEntry(W(scratch.Path(c.name)).c_str());
        if (c.rppUsed)
            SetInt(e, 30, 1);
        SetText(e, 25, c.developText);
        SetFeatureAvailable(3, c.feature ? 1 : 0);
        EXPECT_EQ(e->HasDevelopedOutput(c.canOpen) != 0, c.hasOutput) << c.what;
        EXPECT_EQ(ComputeEntryState(e, c.canOpen, &fresh), c.expected) << c.what;
        std::unique_ptr<Image> output(e->OpenDevelopedImage(c.canOpen));
        EXPECT_EQ(output != nullptr, c.hasOutput) << c.what;
    }
}

TEST_F(AScanOfFileFacts, handsTheStoredDevelopSettingsOfARawFileToItsDecoder)
{
    struct Case
    {
        const char* what;
        const char16_t* settings;
        BOOL embeddedPreview;
        int useEmbedded;
        const char* expectedText;
        int expectedMode;
    };
    const Case cases[] = {
        {"settings", u"<develop exposure=\"0.5\"/>", TRUE, 0, "<develop exposure=\"0.5\"/>", 1},
        {"no settings, embedded preview preferred", u"", TRUE, 0, "", 4},
        {"no settings, no embedded preview", u"", FALSE, 0, "", 1},
        {"no settings, embedded thumbnails", u"", TRUE, 1, "", 3},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string name = "raw" + std::to_string(n++) + ".trw";
        WriteRaw(scratch.Path(name), 30, 40);
        DirEntryRefCountPtr e = Entry(name);
        SetText(e, 25, c.settings);
        dm.SetEmbeddedPreviewOption(c.embeddedPreview);
        scan.useEmbeddedThumbnails = c.useEmbedded;
        raw.Reset();
        Scan({e});
        EXPECT_GE(raw.Decodes(), 1) << c.what;
        EXPECT_EQ(raw.LastDevelop(), c.expectedText) << c.what;
        if (c.expectedMode != 3)
        {
            EXPECT_EQ(raw.LastMode(), c.expectedMode) << c.what;
        }
        CDIBPtr thumbnail = cache.GetThumbnail(e->GetUniqueID());
        ASSERT_FALSE(thumbnail.IsNull()) << c.what;
        EXPECT_EQ(thumbnail->GetWidth(), 30) << c.what;
        EXPECT_EQ(thumbnail->GetHeight(), 40) << c.what;
    }
}

TEST_F(AScanOfFileFacts, showsTheDevelopedOutputOfADevelopedRawFile)
{
    WriteRaw(scratch.Path("dev.trw"), 30, 40);
    std::filesystem::create_directory(scratch.Path("[Developed]"));
    ASSERT_EQ(Shell("/usr/bin/convert -size 80x20 xc:'#2080F0' '" + scratch.Path("[Developed]/dev.trw.jpg") + "'"), 0);
    DirEntryRefCountPtr e = Entry("dev.trw");
    SetInt(e, 30, 1);
    ASSERT_EQ(ComputeEntryState(e, e->HasDecoderForExtension(), &dm), 1);
    Scan({e});
    EXPECT_EQ(raw.Decodes(), 0) << "the RAW file itself is not decoded for the thumbnail";
    CDIBPtr thumbnail = cache.GetThumbnail(e->GetUniqueID());
    ASSERT_FALSE(thumbnail.IsNull());
    EXPECT_EQ(thumbnail->GetWidth(), 40);
    EXPECT_EQ(thumbnail->GetHeight(), 10);
    BYTE bgr[3];
    thumbnail->GetPixelColor(20, 5, bgr);
    EXPECT_NEAR(bgr[0], 0xF0, 12);
    EXPECT_NEAR(bgr[2], 0x20, 12);
    // The entry's own facts are the RAW file's.
    int w = 0, h = 0;
    EXPECT_TRUE(e->GetImageWidth(&w, 3));
    EXPECT_TRUE(e->GetImageHeight(&h, 3));
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 40);

    // The second pass's thumbnail comes from the output too.
    cache.Clear();
    CBrowseScanJob job(
        BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS, .deliveryMode = DELIVER_ENTRY_ID});
    CScanThreadParam param(scan, &job);
    EXPECT_TRUE(MakeThumbnail(e, &param, 1, 1));
    thumbnail = cache.GetThumbnail(e->GetUniqueID());
    ASSERT_FALSE(thumbnail.IsNull());
    EXPECT_EQ(thumbnail->GetWidth(), 40);
    EXPECT_EQ(thumbnail->GetHeight(), 10);
    EXPECT_EQ(raw.Decodes(), 0);
}

TEST_F(AScanOfFileFacts, givesTheExifDateWrittenByExiftoolAsTheCatalogDateInDateMode1)
{
    ASSERT_EQ(Shell("/usr/bin/convert -size 16x12 gradient:red-blue '" + scratch.Path("dated.jpg") + "'"), 0);
    ASSERT_EQ(Shell("exiftool -q -overwrite_original -DateTimeOriginal='2011:05:06 07:08:09' '" +
                    scratch.Path("dated.jpg") + "'"),
              0);
    ASSERT_EQ(Shell("/usr/bin/convert -size 16x12 gradient:red-blue '" + scratch.Path("undated.png") + "'"), 0);
    // The date as the peer reads it back, in the form the scan parses.
    const std::string peer = Capture("exiftool -s3 -DateTimeOriginal '" + scratch.Path("dated.jpg") + "'");
    ASSERT_EQ(peer, "2011:05:06 07:08:09");
    SYSTEMTIME st{};
    st.wYear = 2011, st.wMonth = 5, st.wDay = 6, st.wHour = 7, st.wMinute = 8, st.wSecond = 9;
    FILETIME expected{};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &expected));

    scan.dateMode = 1;
    scan.importExifMetadata = 1;
    DirEntryRefCountPtr dated = Entry("dated.jpg");
    DirEntryRefCountPtr undated = Entry("undated.png");
    Scan({dated, undated});
    EXPECT_EQ(RecordDate(dated, 76), Ticks(expected));
    EXPECT_EQ(RecordDate(dated, 18), Ticks(expected));
    FILETIME lastWrite{};
    ASSERT_TRUE(undated->GetModifiedTime(&lastWrite, 3));
    EXPECT_EQ(RecordDate(undated, 18), Ticks(lastWrite)) << "without an EXIF date: the last-write time";
    EXPECT_EQ(dm.changed, 1);
    EXPECT_EQ(dm.lastChanged, "dated.jpg");
}

TEST_F(AScanOfFileFacts, leavesTheFilesMetadataAloneWhenTheScanDoesNotImportIt)
{
    ASSERT_EQ(Shell("/usr/bin/convert -size 16x12 gradient:red-blue '" + scratch.Path("dated.jpg") + "'"), 0);
    ASSERT_EQ(Shell("exiftool -q -overwrite_original -DateTimeOriginal='2011:05:06 07:08:09' '" +
                    scratch.Path("dated.jpg") + "'"),
              0);
    scan.dateMode = 1;
    DirEntryRefCountPtr dated = Entry("dated.jpg");
    Scan({dated});
    EXPECT_EQ(RecordDate(dated, 76), 0u);
    FILETIME lastWrite{};
    ASSERT_TRUE(dated->GetModifiedTime(&lastWrite, 3));
    EXPECT_EQ(RecordDate(dated, 18), Ticks(lastWrite));
    EXPECT_EQ(dm.changed, 0);
}

TEST_F(AScanOfFileFacts, readsTheFileCommentOverTheExifTextOfTheSameField)
{
    ASSERT_EQ(Shell("/usr/bin/convert -size 16x12 -comment 'Harbour at dawn' gradient:red-blue '" +
                    scratch.Path("commented.jpg") + "'"),
              0);
    ASSERT_EQ(Capture("exiftool -s3 -Comment '" + scratch.Path("commented.jpg") + "'"), "Harbour at dawn");
    scan.importExifMetadata = 1;
    DirEntryRefCountPtr e = Entry("commented.jpg");
    Scan({e});
    EXPECT_EQ(RecordText(e, 52), "Harbour at dawn");
}

namespace
{
std::string TextOf(const DirEntryRefCountPtr& e, int field) { return RecordText(e, field); }

std::string NumberOf(const DirEntryRefCountPtr& e, int field) { return RecordNumber(e, field); }

// exiftool's number text in the same form (its -n output may carry more
// digits than %g keeps).
std::string SameForm(const std::string& peer)
{
    if (peer == "-")
        return peer;
    char text[64];
    std::snprintf(text, sizeof text, "%g", std::strtod(peer.c_str(), nullptr));
    return text;
}

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        out.push_back(line.substr(from, tab - from));
    out.push_back(line.substr(from));
    return out;
}
} // namespace

TEST_F(AScanOfFileFacts, readsTheExifValuesExiftoolWroteInEitherByteOrder)
{
    for (const char* order : {"II", "MM"})
    {
        const std::string file = scratch.Path(std::string("camera-") + order + ".jpg");
        ASSERT_EQ(Shell("/usr/bin/convert -size 24x16 gradient:red-blue '" + file + "'"), 0);
        ASSERT_EQ(Shell(std::string("exiftool -q -overwrite_original -ExifByteOrder=") + order +
                        " -Make='Vor Optics' -Model='Field 7' -Orientation#=6 -ExposureTime=0.004 -FNumber=5.6"
                        " -ISO=400 -FocalLength=35 -DateTimeOriginal='2019:12:31 23:59:58' '" + file + "'"),
                  0);
        // What the peer reads back, numbers as numbers.
        const std::vector<std::string> peer = Split(Capture(
            "exiftool -n -T -Make -Model -Orientation -ExposureTime -FNumber -ISO -FocalLength -DateTimeOriginal '" +
            file + "'"));
        ASSERT_EQ(peer.size(), 8u) << order;
        ASSERT_EQ(Capture("exiftool -s3 -ExifByteOrder '" + file + "'").substr(0, 5),
                  std::string(order) == "II" ? "Littl" : "Big-e");

        DirEntryRefCountPtr e = Entry(std::string("camera-") + order + ".jpg");
        Image image(W(file).c_str(), u"test");
        ASSERT_TRUE(image.ReadInfo());
        EXPECT_TRUE(CEmbeddedMetadataMap::CollectFileMetadata(&image, e, -1, dm.GetMetadataHandler(),
                                                              CEmbeddedMetadataMap::kClearKeep,
                                                              CEmbeddedMetadataMap::kFromFile, 0, nullptr))
            << order;
        EXPECT_EQ(TextOf(e, 54), peer[0]) << order;
        EXPECT_EQ(TextOf(e, 55), peer[1]) << order;
        EXPECT_EQ(TextOf(e, 56), peer[2]) << order << ": a value of the orientation list";
        EXPECT_EQ(NumberOf(e, 69), SameForm(peer[3])) << order;
        EXPECT_EQ(NumberOf(e, 70), SameForm(peer[4])) << order;
        EXPECT_EQ(NumberOf(e, 73), SameForm(peer[5])) << order;
        EXPECT_EQ(NumberOf(e, 89), SameForm(peer[6])) << order;
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        ASSERT_EQ(std::sscanf(peer[7].c_str(), "%d:%d:%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6) << order;
        SYSTEMTIME st{};
        st.wYear = WORD(y), st.wMonth = WORD(mo), st.wDay = WORD(d), st.wHour = WORD(h), st.wMinute = WORD(mi),
        st.wSecond = WORD(s);
        FILETIME expected{};
        ASSERT_TRUE(SystemTimeToFileTime(&st, &expected));
        EXPECT_EQ(RecordDate(e, 76), Ticks(expected)) << order;
    }
}

TEST_F(AScanOfFileFacts, collectsWhatItCanFromDamagedExifBlocksAndClearsEarlierValues)
{
    const std::string corrupt = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/corrupt";
    ASSERT_TRUE(std::filesystem::is_directory(corrupt)) << "golang-github-rwcarlsen-goexif-dev";
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(corrupt))
    {
        const std::string name = item.path().filename().string();
        std::filesystem::copy_file(item.path(), scratch.Path(name));
        DirEntryRefCountPtr e = Entry(name);
        // A value from before the file was read again goes first.
        SetRecordText(e, 54, u"stale");
        Image image(W(scratch.Path(name)).c_str(), u"test");
        image.ReadInfo();
        CEmbeddedMetadataMap::CollectFileMetadata(&image, e, -1, dm.GetMetadataHandler(),
                                                  CEmbeddedMetadataMap::kClearKeep, CEmbeddedMetadataMap::kFromFile, 0,
                                                  nullptr);
        EXPECT_NE(TextOf(e, 54), "stale") << name;
        ++files;
    }
    EXPECT_GE(files, 3);
}

namespace
{
class RecordingOutputs : public DevelopedOutputManager
{
public:
    CWideString SaveDeveloped(const DirEntryRefCountPtr&, const CDIBPtr& picture) override
    {
        saved = picture;
        return CWideString(u"developed");
    }
    CWideString CacheDeveloped(const CDIBPtr& picture, const CWideString&, const DirEntryRefCountPtr&, CDataCache*,
                               const DevelopCallback[3]) override
    {
        saved = picture;
        return CWideString(u"developed");
    }
    bool IsOutputCurrent(const DirEntryRefCountPtr&, const CWideString&) override { return true; }
    void NotifyEntryChanged(const DirEntryRefCountPtr&) override { ++changed; }
    CDIBPtr saved;
    int changed = 0;
};
} // namespace

TEST_F(AScanOfFileFacts, developsARawFileWithItsStoredSettingsAttachedToTheImage)
{
    WriteRaw(scratch.Path("develop.trw"), 24, 18);
    DirEntryRefCountPtr e = Entry("develop.trw");
    SetText(e, 25, u"<develop contrast=\"12\"/>");
    RecordingOutputs outputs;
    SetDevelopedOutputManager(&dm, &outputs);
    CImageProxyUtil util(&dm);
    const bool developed = util.Develop(e, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    SetDevelopedOutputManager(&dm, nullptr);
    ASSERT_TRUE(developed);
    EXPECT_EQ(raw.LastDevelop(), "<develop contrast=\"12\"/>");
    EXPECT_EQ(raw.LastMode(), 2);
    ASSERT_FALSE(outputs.saved.IsNull());
    EXPECT_EQ(outputs.saved->GetWidth(), 24);
    EXPECT_EQ(outputs.changed, 1);
    // Without a decoder of its own the recorded size stays as it was.
    int w = 0;
    EXPECT_FALSE(e->GetImageWidth(&w, 3));
}

} // namespace scan_meta_test
