// The catalog scan of a camera file whose develop step the scan asks for:
// while the file has to be read again or has no developed output it is shown
// by its whole picture; with an output and a stored preview too small, by
// that output, without reading the file again.
#include "Common/imaging/DIBFactory.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/ScanControl.h"
#include "Common/metadata/tests/MetadataFiles.h"
#include "FolderIds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace catalog_scan_develop_test {

namespace
{
// A catalog that holds a row of every file and answers each comparison with
// the bits a test sets; it counts the rows written.
class DevelopCatalog : public CDataManager
{
public:
    DevelopCatalog() : CDataManager(u"", 0) {}
    BOOL HasCatalog() override { return TRUE; }
    INT64 GetRootIDForFolder(const WCHAR*, const WCHAR*, const ItemIDListHolder*, int, BOOL, int*) override { return 7; }
    BOOL GetCatalogFolder(INT64 rootId, INT64 parentId, const WCHAR* name, BOOL create, BYTE, CEntryFolderRec& out) override
    {
        return folderIds.Get(rootId, parentId, name, create, out);
    }
    INT64 FindFileTypeID(const WCHAR*) override { return 11; }
    BOOL GetScanInfo(CEntryAssetRec& row, const DWORD mask[2], const std::vector<INT64>&, const CatalogScanCheck&,
                     WORD* result) override
    {
        std::lock_guard<std::mutex> g(lock);
        askedHigh = mask[1];
        row.assetId = 300;
        *result = bits;
        return TRUE;
    }
    BOOL UpdateAssetRow(CEntryAssetRec& row, BOOL, BOOL) override
    {
        std::lock_guard<std::mutex> g(lock);
        row.assetId = 300;
        ++writes;
        return TRUE;
    }
    BOOL LookUpAssetID(INT64, const WCHAR*, INT64* assetId, BOOL* found) override
    {
        *assetId = 300;
        *found = TRUE;
        return TRUE;
    }

    std::mutex lock;
    FolderIds folderIds;
    WORD bits = 0;
    DWORD askedHigh = 0;
    int writes = 0;
};

class OneEntrySink : public IScanSink
{
public:
    OneEntrySink(CDataManager* owner, DirEntryRefCountPtr entry) : owner(owner), entry(std::move(entry)) {}
    int GetEntryCount() override { return 1; }
    DirEntryRefCountPtr GetEntryAt(int) override { return entry; }
    CDataManager* GetOwner() const override { return owner; }
    int GetFastListing() const override { return 0; }
    int GetDeliveryMode() const override { return DELIVER_NOTHING; }
    void ReportEntryDone(const DirEntryRefCountPtr&) override { ++reported; }
    void PostThumbnailPassStart(int) override {}
    void ReportThumbnailDone(const DirEntryRefCountPtr&, int, int) override {}

    CDataManager* owner;
    DirEntryRefCountPtr entry;
    int reported = 0;
};

// Whether the middle of a 24- or 32-bit picture is pure red (the developed
// output's colour), whichever way up it is stored.
bool RedInTheMiddle(const CDIBPtr& picture)
{
    const int y = picture->GetHeight() / 2, x = picture->GetWidth() / 2;
    const int row = picture->GetInfoHeader()->biHeight < 0 ? y : picture->GetHeight() - 1 - y;
    const BYTE* p = picture->GetBits() + size_t(row) * picture->GetStride() + size_t(x) * (picture->GetBitCount() / 8);
    return p[2] > 240 && p[1] < 16 && p[0] < 16;
}
} // namespace

TEST(ACatalogScanOfACameraFile, showsItsWholePictureOrItsDevelopedOutputAsTheCatalogAnswers)
{
    CreateDIBFactory();
    LoadStandardPlugIns();
    DevelopCatalog catalog;
    catalog.Initialize();
    CDataCache cache;
    ScratchFolder files;
    const std::string raw = files.Path("IMG.CR2");
    std::filesystem::copy_file("/usr/share/doc/rawtran/IMG_5952.CR2", raw);
    const DirEntryRefCountPtr e = catalog.GetDirEntry(W(raw).c_str());
    ASSERT_TRUE(e->IsRaw());
    // Its settings were used for a developed output (field 30, RPP used):
    // a red picture twice as wide as high, when a case makes one.
    ASSERT_TRUE(e->GetAsset()->SetRecordNumber(30, 1));
    const std::string outputs = files.Path(N(GetDevelopedFolderName()));
    std::filesystem::create_directory(outputs);

    CScanParam scan;
    scan.wantThumbnails = 1;
    scan.thumbWidth = 64;
    scan.thumbHeight = 64;
    scan.thumbMaxSize = 64;
    scan.thumbnailCache = &cache;
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &catalog, .scanKind = SCAN_CATALOG});
    OneEntrySink sink(&catalog, e);
    struct Case
    {
        const char* name;
        int developStep;  // the scan's switch for camera files
        WORD bits;        // the catalog's answer
        bool output;      // a developed output exists
        bool red;         // the thumbnail shows the developed output, else the whole raw picture
        int writes;       // the file was read again and its row written
        DWORD askedHigh;  // high columns the comparison asked for
    };
    const Case cases[] = {
        {"new to the catalog", 1, CATALOG_SCAN_NOT_CATALOGUED, false, false, 1,
         AssetColumn2::Tagged | AssetColumn2::RawDate | AssetColumn2::RppUsed},
        {"current, without output", 1, 0, false, false, 0,
         AssetColumn2::Tagged | AssetColumn2::RawDate | AssetColumn2::RppUsed},
        {"preview too small, with output", 1, CATALOG_SCAN_THUMB1_TOO_SMALL, true, true, 0,
         AssetColumn2::Tagged | AssetColumn2::RawDate | AssetColumn2::RppUsed},
        // Read again in full, which shows a developed file by its output.
        {"no develop step", 0, CATALOG_SCAN_THUMB1_TOO_SMALL, true, true, 1, AssetColumn2::Tagged},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string output = outputs + "/IMG.CR2.jpg";
        std::filesystem::remove(output);
        if (c.output)
        {
            ASSERT_EQ(Shell("convert -size 40x20 xc:red " + Quote(output)), 0);
        }
        scan.reserved2 = c.developStep;
        CScanThreadParam param(scan, &job);
        param.sink = &sink;
        param.owner = &catalog;
        catalog.bits = c.bits;
        catalog.writes = 0;
        cache.Clear();
        ASSERT_EQ(CatalogScan(&param, SCAN_CATALOG), 1);
        EXPECT_EQ(catalog.askedHigh, c.askedHigh);
        EXPECT_EQ(catalog.writes > 0 ? 1 : 0, c.writes);
        const CDIBPtr thumbnail = cache.GetThumbnail(e->GetUniqueID());
        ASSERT_FALSE(thumbnail.IsNull());
        EXPECT_EQ(RedInTheMiddle(thumbnail), c.red);
        if (c.red)
        {
            EXPECT_EQ(thumbnail->GetWidth(), 2 * thumbnail->GetHeight());
        }
    }
    cache.Clear();
}

} // namespace catalog_scan_develop_test
