// An asset's values written into its file at once: the comment, IPTC, the
// own kind and EXIF, read back by exiftool, and a failed write that leaves
// the file and the catalog alone.
#include "Common/imaging/DIBFactory.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/EmbeddedMetadataMap.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/tests/MetadataFiles.h"
#include "Common/metadata/tests/XmpTestSupport.h"
#include "Common/metadata/VorMetadata.h"
#include "Platform/win32/Time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace asset_embed_test {

namespace
{
constexpr int kComment = 52;
constexpr int kMediaField = 160;

// A data manager without a catalog that counts the row writes it is asked.
class CountingManager : public CDataManager
{
public:
    CountingManager() : CDataManager(u"", 0) {}
    BOOL UpdateAssetRow(CEntryAssetRec&, BOOL, BOOL) override
    {
        ++writes;
        return TRUE;
    }
    BOOL FetchAssetRow(CEntryAssetRec&, const DWORD[2], const std::vector<INT64>&) override
    {
        ++fetches;
        return FALSE;
    }
    int writes = 0;
    int fetches = 0;
};

class AnAssetsEmbeddedFields : public ::testing::Test
{
protected:
    AnAssetsEmbeddedFields()
    {
        CreateDIBFactory();
        LoadStandardPlugIns();
        dm.Initialize();
        handler = dm.GetMetadataHandler();
    }
    int Field(int source, DWORD code) const
    {
        int field = -1;
        EXPECT_TRUE(handler->TagFromSourceCode(source, code, &field)) << source << " " << code;
        return field;
    }
    MetadataValue Of(int field, const char16_t* text) const
    {
        MetadataValue v;
        EXPECT_TRUE(v.SetString(handler->GetTagField(field), text)) << field;
        return v;
    }
    std::string Photo(const std::string& name) const
    {
        const std::string file = folder.Path(name);
        EXPECT_EQ(Shell("convert -size 32x24 xc:olive " + Quote(file)), 0);
        return file;
    }

    MetadataTexts texts;
    ScratchFolder folder;
    CountingManager dm;
    CMetadataHandler* handler = nullptr;
};
} // namespace

TEST_F(AnAssetsEmbeddedFields, writesTheCommentIptcOwnKindAndExifThatExiftoolReads)
{
    const std::string file = Photo("harbour.jpg");
    const DirEntryRefCountPtr e = dm.GetDirEntry(W(file).c_str());
    CAsset* asset = e->GetAsset();
    const int city = Field(SourceIptc, IptcCity);
    const int make = Field(SourceExif, ExifTagMake);
    asset->SetRecordValue(kComment, Of(kComment, u"Harbour at dusk"));
    asset->SetRecordValue(city, Of(city, u"München"));
    asset->SetRecordValue(make, Of(make, u"Nikon"));
    // The caption is the row's (marked only: no catalog write yet).
    ASSERT_TRUE(asset->SetCaption(u"Evening light", AccessReload, /*noMark=*/true));
    EXPECT_EQ(dm.writes, 0);
    const int caption = Field(SourceOwn, VorCaption);
    const int ids[] = {make, caption, kMediaField, city, kComment};
    ASSERT_TRUE(asset->EmbedFields(ids, 5));
    EXPECT_EQ(Capture("exiftool -s3 -Comment -IPTC:City -XMP-lumio:Caption -EXIF:Make " + Quote(file)),
              "Harbour at dusk\nMünchen\nEvening light\nNikon\n");
    EXPECT_EQ(dm.writes, 1) << "the row is written after the file";
    // Nothing to embed: no file write, the row still written.
    EXPECT_TRUE(asset->EmbedFields(nullptr, 0));
    EXPECT_EQ(dm.writes, 2);
}

TEST_F(AnAssetsEmbeddedFields, leavesTheFileAndTheCatalogAloneWhenAWriteFails)
{
    const std::string file = Photo("plain.jpg");
    const DirEntryRefCountPtr e = dm.GetDirEntry(W(file).c_str());
    CAsset* asset = e->GetAsset();
    // The EXIF writer makes no entry for the X resolution of a file without one.
    const int xResolution = Field(SourceExif, 282);
    MetadataValue resolution;
    ASSERT_TRUE(resolution.SetNumber(handler->GetTagField(xResolution), 300));
    asset->SetRecordValue(xResolution, resolution);
    const std::vector<uint8_t> before = ReadAll(file);
    const int ids[] = {xResolution};
    EXPECT_FALSE(asset->EmbedFields(ids, 1));
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(dm.writes, 0);
}

TEST_F(AnAssetsEmbeddedFields, readsATextColumnFromTheFileWithAccessFourAndFive)
{
    struct Column
    {
        const char* tag;  // exiftool's name of the own-kind property
        DWORD code;       // the own kind's code
        bool (CAsset::*get)(CWideString&, int);
        DWORD bit;
    };
    const Column columns[] = {
        {"Caption", VorCaption, &CAsset::GetCaption, AssetColumn::Caption},
        {"Notes", VorNotes, &CAsset::GetNotes, AssetColumn::Notes},
    };
    struct Case
    {
        int access;
        int writes;
    };
    for (const Column& column : columns)
        for (const Case c : {Case{AccessFile, 0}, Case{AccessFileAndStore, 1}})
        {
            SCOPED_TRACE(std::string(column.tag) + " " + std::to_string(c.access));
            const int field = Field(SourceOwn, column.code);
            const MetadataValue own[] = {Of(field, u"Evening light")};
            // A file of its own each time: nothing of it is known yet.
            const std::string file = Photo(std::string(column.tag) + std::to_string(c.access) + ".jpg");
            int error = -1;
            ASSERT_TRUE(CEmbeddedMetadataMap::WriteOwnFields(W(file).c_str(), &field, own, 1, handler, false,
                                                             false, &error, false));
            ASSERT_EQ(Capture("exiftool -s3 -XMP-lumio:" + std::string(column.tag) + " " + Quote(file)),
                      "Evening light\n");
            dm.writes = dm.fetches = 0;
            const DirEntryRefCountPtr e = dm.GetDirEntry(W(file).c_str());
            CAsset* asset = e->GetAsset();
            CWideString text;
            ASSERT_TRUE((asset->*column.get)(text, c.access));
            EXPECT_EQ(N(text), "Evening light");
            EXPECT_EQ(dm.fetches, 0) << "the catalog is not asked";
            EXPECT_EQ(dm.writes, c.writes);
            asset->Lock();
            EXPECT_TRUE(asset->GetRecord()->IsKnown(column.bit));
            EXPECT_EQ(asset->GetRecord()->IsDirty(column.bit), c.writes == 0) << "written with 4";
            EXPECT_EQ(asset->GetRecord()->hasExifScan, RowYes);
            asset->Unlock();
        }
    // A file that is no picture cannot be read.
    const std::string text = folder.Path("notes.txt");
    ASSERT_EQ(Shell("echo words > " + Quote(text)), 0);
    CWideString none;
    EXPECT_FALSE(dm.GetDirEntry(W(text).c_str())->GetAsset()->GetCaption(none, AccessFile));
}

TEST_F(AnAssetsEmbeddedFields, setsAValueInTheFileFirstWithAccessZeroAndRefusesMediaProperties)
{
    const std::string file = Photo("set.jpg");
    const DirEntryRefCountPtr e = dm.GetDirEntry(W(file).c_str());
    CAsset* asset = e->GetAsset();
    const int make = Field(SourceExif, ExifTagMake);
    ASSERT_TRUE(asset->SetMetadataValue(make, Of(make, u"Pentax"), AccessDefault, false));
    EXPECT_EQ(Capture("exiftool -s3 -EXIF:Make " + Quote(file)), "Pentax\n");
    MetadataValue held;
    CWideString text;
    ASSERT_TRUE(asset->GetMetadataValue(make, held, AccessCached));
    ASSERT_TRUE(held.GetString(text));
    EXPECT_EQ(N(text), "Pentax");

    // A write the file cannot take changes nothing.
    const int xResolution = Field(SourceExif, 282);
    MetadataValue resolution;
    ASSERT_TRUE(resolution.SetNumber(handler->GetTagField(xResolution), 300));
    const std::vector<uint8_t> before = ReadAll(file);
    EXPECT_FALSE(asset->SetMetadataValue(xResolution, resolution, AccessDefault, false));
    EXPECT_EQ(ReadAll(file), before);
    MetadataValue none;
    EXPECT_FALSE(asset->GetMetadataValue(xResolution, none, AccessCached));

    // Media properties are read-only in the file; access 2 holds the value only.
    ASSERT_NE(handler->GetTagField(kMediaField), nullptr);
    MetadataValue media;
    ASSERT_TRUE(media.SetNumber(handler->GetTagField(kMediaField), 48000) ||
                media.SetString(handler->GetTagField(kMediaField), u"48000"));
    EXPECT_FALSE(asset->SetMetadataValue(kMediaField, media, AccessDefault, false));
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_FALSE(asset->GetMetadataValue(kMediaField, none, AccessCached));
    EXPECT_TRUE(asset->SetMetadataValue(kMediaField, media, AccessReload, false));
    // A JPEG carries no media properties, so the value is not answered;
    // the row's field-value map holds it.
    EXPECT_FALSE(asset->GetMetadataValue(kMediaField, none, AccessCached));
    asset->Lock();
    EXPECT_TRUE(asset->GetRecord()->fieldValues &&
                asset->GetRecord()->fieldValues->count(handler->GetTagField(kMediaField)->GetQueryId()));
    asset->Unlock();
    EXPECT_EQ(ReadAll(file), before);

    // A cataloguing field goes to its column; with access 2 it is marked only.
    const int caption = Field(SourceOwn, VorCaption);
    ASSERT_TRUE(asset->SetMetadataValue(caption, Of(caption, u"Quay"), AccessReload, true));
    CWideString column;
    ASSERT_TRUE(asset->GetCaption(column, AccessCached));
    EXPECT_EQ(N(column), "Quay");
    asset->Lock();
    EXPECT_TRUE(asset->GetRecord()->IsDirty(AssetColumn::Caption));
    asset->Unlock();
    EXPECT_EQ(dm.writes, 0);
    // A field the handler does not describe is refused.
    EXPECT_FALSE(asset->SetMetadataValue(99999, held, AccessReload, false));
}

TEST_F(AnAssetsEmbeddedFields, readsAndWritesTheExifDateByAccessAndMode)
{
    const auto dateText = [](const FILETIME& t)
    {
        SYSTEMTIME st{};
        if (!FileTimeToSystemTime(&t, &st))
            return std::string("<none>");
        char text[64];
        std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", int(st.wYear), int(st.wMonth),
                      int(st.wDay), int(st.wHour), int(st.wMinute), int(st.wSecond));
        return std::string(text);
    };
    const std::string file = Photo("dated.jpg");
    ASSERT_EQ(Shell("exiftool -q -overwrite_original -DateTimeOriginal='2011:05:06 07:08:09' " + Quote(file)),
              0);
    const DirEntryRefCountPtr e = dm.GetDirEntry(W(file).c_str());
    CAsset* asset = e->GetAsset();
    FILETIME date{};
    EXPECT_TRUE(asset->GetExifDate(date, AccessCached)) << "the row as it is";
    EXPECT_FALSE(asset->GetExifDate(date, AccessCatalog)) << "no catalog, no file";
    EXPECT_EQ(dm.writes, 0);
    ASSERT_TRUE(asset->GetExifDate(date, AccessDefault)) << "the file, as the catalog has none";
    EXPECT_EQ(dateText(date), "2011:05:06 07:08:09");
    asset->Lock();
    EXPECT_TRUE(asset->GetRecord()->IsDirty(AssetColumn::ExifDate));
    asset->Unlock();

    // Mode 2 marks only; mode 0 writes the file that exiftool then reads.
    const SYSTEMTIME later{2020, 2, 0, 29, 10, 11, 12, 0};
    FILETIME leap{};
    ASSERT_TRUE(SystemTimeToFileTime(&later, &leap));
    const std::vector<uint8_t> before = ReadAll(file);
    ASSERT_TRUE(asset->SetExifDate(leap, /*mode=*/2));
    EXPECT_EQ(ReadAll(file), before);
    ASSERT_TRUE(asset->GetExifDate(date, AccessCached));
    EXPECT_EQ(dateText(date), "2020:02:29 10:11:12");
    ASSERT_TRUE(asset->SetExifDate(leap, /*mode=*/0));
    EXPECT_EQ(Capture("exiftool -s3 -DateTimeOriginal " + Quote(file)), "2020:02:29 10:11:12\n");
    EXPECT_FALSE(asset->SetExifDate(leap, /*mode=*/3));
    // Read again from the file.
    ASSERT_TRUE(asset->GetExifDate(date, AccessFile));
    EXPECT_EQ(dateText(date), "2020:02:29 10:11:12");
}

} // namespace asset_embed_test
