// The directory entry's catalog-row operations against a recording catalog:
// each setter writes its column at once (modes 0 and 1) or only marks it
// (mode 2), each getter reads the catalog again with load policy 2; and the
// entry's tags written into its file, read back by exiftool -n -j.
#include "Common/imaging/DIBFactory.h"
#include "Common/items/Asset.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/ScanControl.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/IptcMetadata.h"
#include "Common/metadata/VorMetadata.h"
#include "Common/metadata/tests/MetadataFiles.h"
#include "RowCatalog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace EntryOperationsTest_test
{
// The high half is fixed, so dates made from different small numbers differ in the low half alone.
FILETIME Date(DWORD low) { return FILETIME{low, 0x01D9A000}; }
// FILETIME has no comparison operator of its own, so both halves are compared.
bool SameRowDate(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Gives each test a catalogued file: the entry is fetched from the recording catalog and its row
// added, so that a test can change the entry and look at the row through `id`.
class AnEntrysCatalogRow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        catalog.Initialize();
        file = folder.File("tulip.jpg", "not decoded here");
        entry = catalog.GetDirEntry(W(file).c_str());
        ASSERT_FALSE(entry.IsNull());
        // With 2 the file is added to the catalog if it has no row yet. The id must not be 0, as
        // the tests use it to reach the stored row.
        id = entry->GetAssetID(/*lookUpOrAdd=*/2);
        ASSERT_NE(id, 0) << "catalogued";
    }
    // The update calls since the last clear and the columns they carried.
    std::vector<RowCatalog::Call> Updates()
    {
        // The catalog records other kinds of calls too; just the updates are copied out, in the
        // order they were made.
        std::vector<RowCatalog::Call> out;
        for (const RowCatalog::Call& c : catalog.Calls())
            if (c.kind == "update")
                out.push_back(c);
        return out;
    }

    // Members are destroyed in reverse order: the entry's handle goes first, while the catalog
    // that made it still lives, and the folder with the files goes last.
    ScratchFolder folder;
    RowCatalog catalog;
    std::string file;
    DirEntryRefCountPtr entry;
    INT64 id = 0;
};

// One column: set through the entry with a mode, the stored value checked,
// changed in the catalog behind the entry's back and read again.
struct RowCase
{
    const char* name;
    // Which of the two mask words holds the column's bit: 0 for the AssetColumn bits, 1 for those
    // of AssetColumn2.
    int word;
    DWORD bit;
    // Sets the column to a value made from the number; the result is the setter's own success.
    std::function<BOOL(CDirEntry&, int mode, int value)> set;
    // Tells whether the catalog's row, not the entry, holds the value made from the number.
    std::function<bool(const CEntryAssetRec&, int value)> stored;
    std::function<void(CEntryAssetRec&, int value)> change;        // null: no getter on the entry
    // Reads through the entry's getter with load policy 2 and compares; null along with `change`,
    // as for the rating.
    std::function<bool(CDirEntry&, int value)> readAgain;
};

// Takes each column through the values 1 to 4: 1 written with mode 0, 2 with mode 1, 3 marked with
// mode 2 and written by Sync, 4 put into the row directly. The yes-or-no columns use the lowest
// bit, giving yes, no, yes, no, so there too each step changes the value and a stale one is
// noticed.
TEST_F(AnEntrysCatalogRow, writesEachColumnAtOnceMarksItWithModeTwoAndReadsTheCatalogAgain)
{
    // Makes "text 1" from 1; the digit is a single character, so the numbers must stay below 10.
    // narrowText gives the same text for comparing with what is read back.
    auto text = [](int v) { return std::u16string(u"text ") + char16_t(u'0' + v); };
    auto narrowText = [](int v) { return std::string("text ") + char(u'0' + v); };
    const std::vector<RowCase> cases = {
        {"caption", 0, AssetColumn::Caption,
         [&](CDirEntry& e, int m, int v) { return e.SetCaption(text(v).c_str(), m, 1); },
         [&](const CEntryAssetRec& r, int v) { return RowText(r.caption) == narrowText(v); },
         [&](CEntryAssetRec& r, int v) { r.caption = CWideString(text(v).c_str()); },
         [&](CDirEntry& e, int v) { CWideString s; return e.GetCaption(s, 2) && N(s) == narrowText(v); }},
        {"author", 0, AssetColumn::Author,
         [&](CDirEntry& e, int m, int v) { return e.SetAuthor(text(v).c_str(), m, 1); },
         [&](const CEntryAssetRec& r, int v) { return RowText(r.author) == narrowText(v); },
         [&](CEntryAssetRec& r, int v) { r.author = CWideString(text(v).c_str()); },
         [&](CDirEntry& e, int v) { CWideString s; return e.GetAuthor(s, 2) && N(s) == narrowText(v); }},
        {"notes", 0, AssetColumn::Notes,
         [&](CDirEntry& e, int m, int v) { return e.SetNotes(text(v).c_str(), m, 1); },
         [&](const CEntryAssetRec& r, int v) { return RowText(r.notes) == narrowText(v); },
         [&](CEntryAssetRec& r, int v) { r.notes = CWideString(text(v).c_str()); },
         [&](CDirEntry& e, int v) { CWideString s; return e.GetNotes(s, 2) && N(s) == narrowText(v); }},
        {"rating", 0, AssetColumn::Rating, [](CDirEntry& e, int m, int v) { return e.SetRating(v, m, 1); },
         [](const CEntryAssetRec& r, int v) { return r.rating == v; }, nullptr, nullptr},
        {"catalog date", 0, AssetColumn::VorDate,
         [](CDirEntry& e, int m, int v) { const FILETIME d = Date(DWORD(v)); return e.SetDatabaseDate(&d, m); },
         [](const CEntryAssetRec& r, int v) { return SameRowDate(r.vorDate, Date(DWORD(v))); },
         [](CEntryAssetRec& r, int v) { r.vorDate = Date(DWORD(v)); },
         [](CDirEntry& e, int v) { FILETIME d{}; return e.GetDatabaseDate(&d, 2) && SameRowDate(d, Date(DWORD(v))); }},
        {"tagged", 1, AssetColumn2::Tagged, [](CDirEntry& e, int m, int v) { return e.SetFlagField24(v & 1, m); },
         [](const CEntryAssetRec& r, int v) { return (r.tagged == RowYes) == ((v & 1) != 0); },
         [](CEntryAssetRec& r, int v) { r.tagged = (v & 1) ? RowYes : RowNo; },
         [](CDirEntry& e, int v) { BOOL t = FALSE; return e.GetFlagField24(&t, 2) && (t != FALSE) == ((v & 1) != 0); }},
        {"thumbnail turned", 1, AssetColumn2::ThumbnailRotated,
         [](CDirEntry& e, int m, int v) { return e.SetThumbnailRotated(v & 1, m); },
         [](const CEntryAssetRec& r, int v) { return (r.thumbnailRotated == RowYes) == ((v & 1) != 0); },
         [](CEntryAssetRec& r, int v) { r.thumbnailRotated = (v & 1) ? RowYes : RowNo; },
         [](CDirEntry& e, int v) { return (e.IsThumbnailRotated(2) != FALSE) == ((v & 1) != 0); }},
        {"catalog newer (26)", 1, AssetColumn2::CatalogNewer,
         [](CDirEntry& e, int m, int v) { return e.SetIntField26(v & 1, m); },
         [](const CEntryAssetRec& r, int v) { return (r.catalogNewer == RowYes) == ((v & 1) != 0); },
         [](CEntryAssetRec& r, int v) { r.catalogNewer = (v & 1) ? RowYes : RowNo; },
         [](CDirEntry& e, int v) { int n = -1; return e.GetIntField26(&n, 2) && n == (v & 1); }},
    };
    for (const RowCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Mode 0: one write carrying the column, the value stored.
        catalog.ClearCalls();
        // A fresh value must be reported as set, and the list of updates read after it shows
        // whether the write really happened within the call.
        ASSERT_TRUE(c.set(*entry.Get(), /*mode=*/0, 1));
        std::vector<RowCatalog::Call> updates = Updates();
        ASSERT_EQ(updates.size(), 1u);
        // Tests the one bit and not the whole mask, as an update may carry other columns along.
        EXPECT_TRUE(updates[0].mask[c.word] & c.bit);
        EXPECT_TRUE(c.stored(catalog.Row(id), 1));
        // Mode 1 writes at once as well.
        catalog.ClearCalls();
        ASSERT_TRUE(c.set(*entry.Get(), /*mode=*/1, 2));
        EXPECT_EQ(Updates().size(), 1u);
        EXPECT_TRUE(c.stored(catalog.Row(id), 2));
        // Mode 2 marks only: nothing written, the catalog keeps the value.
        catalog.ClearCalls();
        // Marking counts as success even though nothing reaches the catalog yet.
        ASSERT_TRUE(c.set(*entry.Get(), /*mode=*/2, 3));
        EXPECT_TRUE(Updates().empty());
        // The row still has 2, while the entry already holds 3.
        EXPECT_TRUE(c.stored(catalog.Row(id), 2));
        // The next write carries the marked column along.
        ASSERT_TRUE(entry->GetAsset()->Sync(false, false));
        // Sync was not told which column to write; that 3 arrives shows that the mark was kept.
        EXPECT_TRUE(c.stored(catalog.Row(id), 3));
        // An empty std::function counts as false, which leaves out the columns without a getter.
        if (c.change)
        {
            // Changes the row without the entry knowing. The entry still holds 3, so a getter that
            // answers 4 must have read the catalog.
            c.change(catalog.Row(id), 4);
            EXPECT_TRUE(c.readAgain(*entry.Get(), 4)) << "policy 2 reads the catalog again";
        }
    }
}

// First writes a caption while the folder is still included, so that the later refusal can be put
// down to the exclusion and not to a catalog that takes no writes at all.
TEST_F(AnEntrysCatalogRow, neverReachesTheCatalogForAFolderExcludedFromIt)
{
    ASSERT_TRUE(entry->SetCaption(u"kept", 0, 1));
    DirEntryRefCountPtr parent;
    entry->GetParent(parent, FALSE);
    ASSERT_FALSE(parent.IsNull());
    // Set on the parent's folder before the second entry is made, so that entry is below an
    // excluded folder from its start.
    parent->GetFolder()->SetExcludedState(TRUE);
    DirEntryRefCountPtr other = catalog.GetDirEntry(W(folder.File("daisy.jpg", "x")).c_str());
    // Clears the record of the first caption, so an update found at the end could come from
    // `other` alone.
    catalog.ClearCalls();
    EXPECT_FALSE(other->SetCaption(u"not kept", 0, 1));
    // The same argument that gave the first file an id in SetUp gives 0 here: an excluded file is
    // not added even when asked for.
    EXPECT_EQ(other->GetAssetID(2), 0);
    EXPECT_TRUE(Updates().empty());
}

// ---- tags written into the file ------------------------------------------------------------

class AnEntrysTags : public ::testing::Test
{
protected:
    // The imaging factory and plug-ins are set up before the catalog. The file has to be a real
    // JPEG here, unlike the fixture above, because tags are written into it and it is decoded
    // afterwards; convert makes a small plain one.
    void SetUp() override
    {
        CreateDIBFactory();
        LoadStandardPlugIns();
        catalog.Initialize();
        handler = catalog.GetMetadataHandler();
        ASSERT_NE(handler, nullptr);
        file = folder.Path("harbour.jpg");
        ASSERT_EQ(Shell("/usr/bin/convert -size 32x24 xc:olive " + Quote(file)), 0);
        entry = catalog.GetDirEntry(W(file).c_str());
        ASSERT_FALSE(entry.IsNull());
    }
    // Turns a tag code of one source, such as IPTC or EXIF, into the handler's own field number,
    // which the record values are stored under. An unknown code fails the test but lets it run on
    // with -1.
    int Field(int source, DWORD code) const
    {
        int field = -1;
        EXPECT_TRUE(handler->TagFromSourceCode(source, code, &field)) << source << " " << code;
        return field;
    }
    // Makes a value of the type the field calls for; the text alone does not settle it, so the
    // handler's description of the field is passed along.
    MetadataValue Of(int field, const char16_t* value) const
    {
        MetadataValue v;
        EXPECT_TRUE(v.SetString(handler->GetTagField(field), value)) << field;
        return v;
    }

    // Declared first, so it is constructed before the catalog and destroyed after it.
    MetadataTexts texts;
    ScratchFolder folder;
    RowCatalog catalog;
    // Owned elsewhere: it is fetched from the catalog and not deleted here, so it must not be used
    // once the catalog is gone.
    CMetadataHandler* handler = nullptr;
    std::string file;
    DirEntryRefCountPtr entry;
};

// Sets four values on the entry without touching the file, checks that a call naming no tags
// writes nothing, then names all four and has exiftool, an independent reader, say what the file
// holds.
TEST_F(AnEntrysTags, areWrittenIntoTheFileAsExiftoolReadsThem)
{
    // Already a field number, so it does not go through Field as the other three do; exiftool
    // shows it as File:Comment.
    constexpr int kComment = 52;
    const int city = Field(SourceIptc, IptcCity);
    const int make = Field(SourceExif, ExifTagMake);
    const int caption = Field(SourceOwn, VorCaption);
    // Values set on the asset's record stay in memory; they reach the file when WriteTagsToFile is
    // given their field numbers.
    CAsset* asset = entry->GetAsset();
    asset->SetRecordValue(kComment, Of(kComment, u"Harbour at dusk"));
    asset->SetRecordValue(city, Of(city, u"München"));
    asset->SetRecordValue(make, Of(make, u"Nikon"));
    ASSERT_TRUE(entry->SetCaption(u"Evening light", /*mode=*/2, /*noMark=*/1));

    // Reading the file moves its access time (a second apart under load): leave that tag out.
    const std::string untouched = "exiftool -n -j --FileAccessDate " + Quote(file);
    // The output includes the file's modification date and size, so a rewrite could show here even
    // if the tags came out the same.
    const std::string before = Capture(untouched);
    EXPECT_FALSE(entry->WriteTagsToFile(nullptr, 0)) << "nothing to write";
    EXPECT_EQ(Capture(untouched), before) << "the file untouched";

    const int tags[] = {kComment, city, make, caption};
    // The number must match the length of the array, as the call gets a bare pointer.
    ASSERT_TRUE(entry->WriteTagsToFile(tags, 4));
    // -G1 puts the group before each name, which tells where a value was stored: the city must be
    // in IPTC and the caption in XMP, not merely somewhere in the file.
    const std::string json = Capture("exiftool -n -j -G1 " + Quote(file));
    for (const char* expected : {"\"File:Comment\": \"Harbour at dusk\"", "\"IPTC:City\": \"München\"",
                                 "\"IFD0:Make\": \"Nikon\"", "\"XMP-lumio:Caption\": \"Evening light\""})
        EXPECT_NE(json.find(expected), std::string::npos) << expected << " in " << json;
    // The picture still decodes as it did.
    EXPECT_EQ(Shell("djpeg " + Quote(file) + " > /dev/null"), 0);
}
// ---- a catalog folder's files listed at once ------------------------------------------------------

// A recording catalog that answers a folder's rows: two files of a folder,
// one of them gone from the disk, and a name that would leave the folder.
class FolderRowsCatalog : public RowCatalog
{
public:
    // Records each request before judging it, so a refused folder is noted too. For kFolder it
    // adds three rows to `out`, which then owns them; for another id it returns FALSE and leaves
    // `out` as it was.
    BOOL GetCatalogFolderAssetRows(INT64 folderId, const DWORD mask[2], const std::vector<INT64>&,
                                   CatalogAssetRows& out) override
    {
        asked.push_back(folderId);
        // Just the first mask word is kept, as the test asks about a column in that word; the
        // second stays 0.
        askedMask[0] = mask[0];
        if (folderId != kFolder)
            return FALSE;
        for (const auto& [id, name] : std::vector<std::pair<INT64, const char16_t*>>{
                 {901, u"tulip.jpg"}, {902, u"gone.jpg"}, {903, u"../outside.jpg"}})
        {
            auto row = std::make_unique<CEntryAssetRec>();
            row->assetId = id;
            row->folderId = kFolder;
            row->name = CWideString(name);
            // A text found in no file, so an entry that shows it can have it from this row alone.
            row->caption = CWideString(u"from the catalog");
            row->folderPath = CWideString(W(folder).c_str());
            // Names the columns this row has filled in: caption, name and folder id.
            row->known[0] = AssetColumn::Caption | AssetColumn::Name | AssetColumn::FolderId;
            out.push_back(std::move(row));
        }
        return TRUE;
    }
    // The one folder id that is answered; the test uses 5 as an id that is refused.
    static constexpr INT64 kFolder = 77;
    // The path the rows report for their folder. It is empty until the test sets it, which must
    // happen before the listing.
    std::string folder;
    std::vector<INT64> asked;
    DWORD askedMask[2] = {0, 0};
};

// Lists folder 77 through a browse manager, then fetches the entries by path from the same catalog
// to see that they carry the ids and captions of the answered rows.
TEST(ACatalogFolderListing, makesTheEntriesOfTheFolderRowsTheCatalogAnswersWithAtOnce)
{
    ScratchFolder scratch;
    FolderRowsCatalog catalog;
    catalog.folder = scratch.path;
    scratch.File("tulip.jpg", "x");
    catalog.Initialize();
    // Made after the catalog it points to, so it is destroyed before it.
    CBrowseAndScanManager manager(&catalog);
    ASSERT_TRUE(manager.ListCatalogFolderNow(FolderRowsCatalog::kFolder, /*scan=*/nullptr, /*quit=*/nullptr));
    // One request for the whole folder, although three rows came back: the files are not asked for
    // one by one.
    EXPECT_EQ(catalog.asked, std::vector<INT64>{FolderRowsCatalog::kFolder});
    EXPECT_TRUE(catalog.askedMask[0] & AssetColumn::FullPath) << "the rows come with their folder's path";
    // Three rows were answered, yet the master list counts one item.
    EXPECT_EQ(manager.GetMasterItemCount(), 1);
    // The entries carry the rows: a file on the disk and one that is not.
    for (const auto& [name, id] : std::vector<std::pair<std::string, INT64>>{{"tulip.jpg", 901}, {"gone.jpg", 902}})
    {
        SCOPED_TRACE(name);
        DirEntryRefCountPtr e = catalog.GetDirEntry(W(scratch.Path(name)).c_str());
        ASSERT_FALSE(e.IsNull());
        // 901 and 902 are ids made up in the answered rows, so a match shows that the row reached
        // the entry, also for the file that is not on the disk.
        EXPECT_EQ(e->GetAssetID(0), id);
        CWideString caption;
        ASSERT_TRUE(e->GetCaption(caption, /*cached=*/3));
        EXPECT_EQ(N(caption), "from the catalog");
    }
    // A folder the catalog does not answer: false, and the master list
    // emptied.
    EXPECT_FALSE(manager.ListCatalogFolderNow(5, nullptr, nullptr));
    // The count was 1 after the first listing, so 0 shows that the refused one does not leave the
    // old items standing.
    EXPECT_EQ(manager.GetMasterItemCount(), 0);
    // Without a catalog there is nothing to list.
    CDataManager plain{u"", 0};
    plain.Initialize();
    CBrowseAndScanManager noCatalog(&plain);
    // The same folder id that was listed above, so the refusal comes from the manager having no
    // catalog and not from the id.
    EXPECT_FALSE(noCatalog.ListCatalogFolderNow(FolderRowsCatalog::kFolder, nullptr, nullptr));
}
} // namespace EntryOperationsTest_test
