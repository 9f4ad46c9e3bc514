// The scan check: which catalogued files must be scanned again, by their
// modification time, their scan flags, their stored thumbnails and their
// orientation.
#include "CatalogTestSupport.h"

#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/ThumbTables.h"

namespace scan_info_test {

using namespace cattest;

namespace
{
constexpr ULONGLONG kScanned = 130000000000000000ULL; // a time in 2012

struct Thumb
{
    int width = 0, height = 0;
    BYTE embedded = 0;
};
} // namespace

class ScanInfo : public PhotosCatalogTest
{
protected:
    // An asset scanned at kScanned, 1000 × 800, with the thumbnails given
    // (a width of 0: none), turned or not, with an orientation key.
    void AddScanned(const char16_t* name, Thumb first, Thumb second, BYTE turned = 255, const char* orientation = "")
    {
        INT64 itemID = 0;
        CDBFieldSetFieldRec field;
        if (*orientation)
        {
            ASSERT_EQ(manager->GetFieldSetFieldTable()->GetRecordByDisplayName(u"Orientation", field), DB_OK);
            ASSERT_EQ(manager->GetLookupListItemTable()->FindItemByKey(field.LUL_ID, Widen(orientation), itemID), DB_OK);
        }
        const INT64 id = MustAdd(name, [&](CDBAssetRec& r) {
            r.LMTSCNCMPL.value = kScanned;
            r.WIDTH = 1000;
            r.HEIGHT = 800;
            r.ISTHMBROT = turned;
            r.HASEXIFSCN = 1;
            r.writeMask[0] |= ASSET_LMTSCNCMPL | ASSET_WIDTH | ASSET_HEIGHT | ASSET_HASEXIFSCN;
            r.writeMask[1] |= ASSET2_ISTHMBROT;
            if (itemID)
            {
                r.fieldValues = std::make_unique<CDBFieldValueRecMap>();
                auto* value = new CDBFieldValueSingleLookupList(field.FLD_SET_ID);
                value->SetValue(itemID);
                r.fieldValues->Add(field.FLD_SET_ID, value);
            }
        });
        for (auto [definition, thumb] : {std::pair{INT64(1), first}, std::pair{INT64(2), second}})
        {
            if (!thumb.width)
                continue;
            CDBThumbnailRec record;
            record.ASSET_ID = id;
            record.WIDTH = thumb.width;
            record.HEIGHT = thumb.height;
            record.IS_EMBED = thumb.embedded;
            const BYTE bytes[] = {1, 2, 3};
            record.SetData(bytes, sizeof bytes);
            ASSERT_EQ(manager->GetThumbTable(definition)->AddRecord(record), DB_OK);
        }
    }
    // The check's bits for one file of the Photos folder.
    int Check(const char16_t* name, ULONGLONG fileTime, const CDBAssetTable::ScanCheck& check, INT64 inFolder = -1)
    {
        CollectionClass<CDBAssetRec> records;
        auto* record = new CDBAssetRec;
        record->FOLDER_ID = inFolder < 0 ? folder : inFolder;
        record->NAME = name;
        record->FTMODIFIED.value = fileTime;
        records.Add(1, record);
        const DWORD mask[2] = {ASSET_NAME, 0};
        EXPECT_EQ(Table()->GetScanInfo(records, mask, CDBIDVector(), check), DB_OK);
        // The caller's file time is kept.
        EXPECT_EQ(record->FTMODIFIED.value, fileTime);
        return record->statusFlags;
    }
};

TEST_F(ScanInfo, marksWhatMustBeScannedAgainByTimeFlagsThumbnailsAndOrientation)
{
    AddScanned(u"full.jpg", {240, 192}, {240, 192});
    AddScanned(u"small.jpg", {100, 80, 1}, {120, 96});
    AddScanned(u"bare.jpg", {}, {});
    AddScanned(u"inexact.jpg", {240, 192}, {100, 80, 1});
    AddScanned(u"noFirst.jpg", {}, {120, 96});
    AddScanned(u"turned.jpg", {240, 192}, {240, 192}, 1);
    AddScanned(u"sideways.jpg", {240, 192}, {240, 192}, 255, "6");
    AddScanned(u"upright.jpg", {240, 192}, {240, 192}, 255, "1");

    CDBAssetTable::ScanCheck plain;
    CDBAssetTable::ScanCheck thumbs;
    thumbs.checkThumbnails = 1;
    thumbs.checkFirstThumbnail = 1;
    thumbs.thumbWidth = 240;
    thumbs.thumbHeight = 240;
    CDBAssetTable::ScanCheck secondOnly = thumbs;
    secondOnly.checkFirstThumbnail = 0;
    secondOnly.thumbWidth = secondOnly.thumbHeight = 120;
    CDBAssetTable::ScanCheck rotating = thumbs;
    rotating.rotationApplied = 1;
    CDBAssetTable::ScanCheck exif = plain;
    exif.requireExifScanned = 1;
    CDBAssetTable::ScanCheck embedded = plain;
    embedded.requireEmbeddedData = 1;

    const struct
    {
        const char16_t* name;
        ULONGLONG time;
        const CDBAssetTable::ScanCheck* check;
        int bits;
    } cases[] = {
        {u"full.jpg", kScanned, &plain, 0},
        {u"full.jpg", kScanned + 5000, &plain, 0},          // the same millisecond
        {u"full.jpg", kScanned + 10000, &plain, 0x1},       // a millisecond later
        {u"missing.jpg", kScanned, &plain, 0x2},
        {u"full.jpg", kScanned, &exif, 0},
        {u"full.jpg", kScanned, &embedded, 0x1},
        {u"full.jpg", kScanned, &thumbs, 0},
        {u"small.jpg", kScanned, &thumbs, 0x20 | 0x40},
        {u"bare.jpg", kScanned, &thumbs, 0x1},
        {u"inexact.jpg", kScanned, &thumbs, 0x10 | 0x80},
        {u"noFirst.jpg", kScanned, &thumbs, 0x1},
        {u"noFirst.jpg", kScanned, &secondOnly, 0},
        {u"turned.jpg", kScanned, &thumbs, 0x1},
        {u"turned.jpg", kScanned, &rotating, 0},
        {u"sideways.jpg", kScanned, &thumbs, 0},
        {u"sideways.jpg", kScanned, &rotating, 0x1},
        {u"upright.jpg", kScanned, &rotating, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Check(c.name, c.time, *c.check), c.bits)
            << Narrow(c.name) << " at +" << (c.time - kScanned) << " with thumbnails " << c.check->checkThumbnails;
    EXPECT_EQ(Check(u"full.jpg", kScanned, plain, 0), 0x4);
    EXPECT_EQ(Check(u"", kScanned, plain), 0x4);
}

} // namespace scan_info_test
