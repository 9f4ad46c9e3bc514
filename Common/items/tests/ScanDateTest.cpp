// The catalog date the folder scan pass gives entries that have none.
#include "Common/imaging/DIBFactory.h"
#include "Common/items/Asset.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderScanPass.h"
#include "Common/metadata/MetadataValue.h"
#include "RecordValues.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace scan_date_test {

namespace
{
ULONGLONG Ticks(FILETIME t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
FILETIME Time(ULONGLONG ticks) { return FILETIME{DWORD(ticks & 0xffffffffu), DWORD(ticks >> 32)}; }

void SetDate(const DirEntryRefCountPtr& e, int field, ULONGLONG ticks)
{
    e->GetAsset()->SetRecordTime(field, Time(ticks));
}

ULONGLONG CatalogDate(const DirEntryRefCountPtr& e)
{
    MetadataValue v;
    FILETIME t{};
    if (!e->GetAsset()->GetMetadataValue(18, v, 3) || !v.GetDateTime(&t))
        return 0;
    return Ticks(t);
}
} // namespace

TEST(AScanDate, followsTheDateModeOnlyForEntriesWithoutACatalogDate)
{
    CreateDIBFactory();
    ScratchFolder scratch;
    const ULONGLONG fixed = 130000000000000000ull;
    const ULONGLONG exif = 120000000000000000ull;
    const ULONGLONG kept = 110000000000000000ull;
    const ULONGLONG modified = 0; // stands for the file's own last-write time
    struct Case
    {
        const char* what;
        int dateMode;
        bool hasCatalogDate, hasExifDate;
        ULONGLONG expected; // 0: the last-write time; 1: no date at all
    };
    const Case cases[] = {
        {"fixed date", 3, false, true, fixed},
        {"fixed date, dated entry", 3, true, false, kept},
        {"EXIF date", 1, false, true, exif},
        {"EXIF date missing", 1, false, false, modified},
        {"last write", 2, false, true, modified},
        {"last write, dated entry", 2, true, true, kept},
        {"no date mode", 0, false, true, 1},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        CDataManager dm(u"", 0);
        dm.Initialize();
        const std::string name = "file" + std::to_string(n++) + ".txt";
        DirEntryRefCountPtr e = dm.GetDirEntry(W(scratch.File(name, "text")).c_str());
        if (c.hasCatalogDate)
            SetDate(e, 18, kept);
        if (c.hasExifDate)
            SetDate(e, 76, exif);
        CScanParam scan;
        scan.dateMode = c.dateMode;
        scan.fixedDate = Time(fixed);
        CDirRefTable entries;
        entries.Add(e);
        CBrowseScanJob job(BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS});
        job.SetEntries(entries);
        EXPECT_EQ(ScannerThreadFunc(new CScanThreadParam(scan, &job)), 1u) << c.what;
        FILETIME lastWrite{};
        ASSERT_TRUE(e->GetModifiedTime(&lastWrite, 3)) << c.what;
        ASSERT_NE(Ticks(lastWrite), 0u) << c.what;
        const ULONGLONG expected = c.expected == 0 ? Ticks(lastWrite) : c.expected == 1 ? 0 : c.expected;
        EXPECT_EQ(CatalogDate(e), expected) << c.what;
    }
}

TEST(AScanDate, isNotGivenByAScanThatWasCancelled)
{
    CreateDIBFactory();
    ScratchFolder scratch;
    CDataManager dm(u"", 0);
    dm.Initialize();
    DirEntryRefCountPtr e = dm.GetDirEntry(W(scratch.File("a.txt", "text")).c_str());
    CScanParam scan;
    scan.dateMode = 3;
    scan.fixedDate = Time(130000000000000000ull);
    CDirRefTable entries;
    entries.Add(e);
    auto quit = std::make_shared<CQuitThread>();
    quit->RequestQuit();
    CBrowseScanJob job(BrowseScanJobOptions{.owner = &dm, .scanKind = SCAN_FOLDER_PASS, .quitHandle = quit});
    job.SetEntries(entries);
    ScannerThreadFunc(new CScanThreadParam(scan, &job));
    EXPECT_EQ(CatalogDate(e), 0u);
}

} // namespace scan_date_test
