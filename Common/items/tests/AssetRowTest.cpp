// An asset's catalog row against a catalog that records its calls: what each
// access mode fetches, writes or leaves alone, vetoed locations, adding rows,
// merging, renaming, and the companion and sound-file paths.
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FolderRecords.h"
#include "Common/foundation/TextConvert.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/windows/Resource.h"
#include "FolderIds.h"
#include "RowCatalog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace asset_row_test {

namespace
{
// Waits until running falls to 0; a deadlock fails the run instead of
// hanging it.
void WaitForThreadsOrAbort(std::mutex& endLock, std::condition_variable& ended, const int& running)
{
    std::unique_lock<std::mutex> wait(endLock);
    if (!ended.wait_for(wait, std::chrono::minutes(2), [&] { return running == 0; }))
    {
        ADD_FAILURE() << "the threads did not finish: a deadlock";
        std::abort();
    }
}

class AnAssetRow : public ::testing::Test
{
protected:
    void SetUp() override { catalog.Initialize(); }

    DirEntryRefCountPtr Entry(const std::string& path) { return catalog.GetDirEntry(W(path).c_str()); }
    // A file that the catalog holds a row of, with the given caption.
    DirEntryRefCountPtr Catalogued(const std::string& name, const std::string& caption)
    {
        const std::string path = scratch.File(name);
        const INT64 id = catalog.AddRow(catalog.FolderIdOf(scratch.path), name);
        catalog.Row(id).caption = CWideString(W(caption).c_str());
        catalog.Row(id).rating = 4;
        DirEntryRefCountPtr e = Entry(path);
        e->GetAsset()->GetAssetID(1);
        catalog.ClearCalls();
        return e;
    }

    ScratchFolder scratch;
    RowCatalog catalog;
};
} // namespace

TEST_F(AnAssetRow, fetchesWritesOrLeavesTheCatalogByAccessMode)
{
    struct Case
    {
        int access;
        bool knownFirst; // the column was read once before
        bool result;
        int fetches;
        const char* caption;
    };
    const Case cases[] = {
        {AccessDefault, false, true, 1, "from the catalog"},
        {AccessDefault, true, true, 0, "from the catalog"},
        {AccessCatalog, false, true, 1, "from the catalog"},
        {AccessCatalog, true, true, 0, "from the catalog"},
        {AccessReload, true, true, 1, "from the catalog"},
        {AccessCached, false, true, 0, ""},
        {6, false, false, 0, ""},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        DirEntryRefCountPtr e = Catalogued("a" + std::to_string(n++) + ".jpg", "from the catalog");
        CAsset* asset = e->GetAsset();
        CWideString caption;
        if (c.knownFirst)
        {
            ASSERT_TRUE(asset->GetCaption(caption, AccessDefault));
            catalog.ClearCalls();
        }
        caption = CWideString();
        EXPECT_EQ(asset->GetCaption(caption, c.access), c.result);
        EXPECT_EQ(catalog.Count("fetch"), c.fetches);
        EXPECT_EQ(catalog.Count("update"), 0);
        EXPECT_EQ(N(caption), c.caption);
        if (c.fetches)
        {
            EXPECT_TRUE(catalog.Calls()[0].mask[0] & AssetColumn::Caption);
        }
    }
}

TEST_F(AnAssetRow, writesASetterNowMarksItOnlyOrRefusesAVetoedLocation)
{
    struct Case
    {
        int access;
        bool vetoed;
        bool result;
        int updates;
        bool dirtyAfter;
    };
    const Case cases[] = {
        {AccessDefault, false, true, 1, false},
        {AccessCatalog, false, true, 1, false},
        {AccessReload, false, true, 0, true},
        {AccessCached, false, true, 0, false},
        {AccessDefault, true, false, 0, false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        const std::string folder = scratch.Folder("f" + std::to_string(n++));
        if (c.vetoed)
            catalog.folderIds.excluded.insert(folder.substr(folder.rfind('/') + 1));
        const std::string path = folder + "/pic.jpg";
        scratch.File(path.substr(scratch.path.size() + 1));
        catalog.AddRow(catalog.FolderIdOf(folder), "pic.jpg");
        DirEntryRefCountPtr e = Entry(path);
        e->GetAsset()->GetAssetID(1);
        catalog.ClearCalls();
        EXPECT_EQ(e->GetAsset()->SetCaption(u"new words", c.access, false), c.result);
        EXPECT_EQ(catalog.Count("update"), c.updates);
        if (c.vetoed)
        {
            EXPECT_TRUE(catalog.Calls().empty());
        }
        e->GetAsset()->Lock();
        EXPECT_EQ(e->GetAsset()->GetRecord()->IsDirty(AssetColumn::Caption), c.dirtyAfter);
        e->GetAsset()->Unlock();
    }
}

TEST_F(AnAssetRow, marksTheCatalogNewerOnlyForAnotherTextAndNeverForAnXmpFile)
{
    struct Case
    {
        const char* name;
        const char16_t* caption;
        bool marked;
    };
    const Case cases[] = {
        {"same.jpg", u"kept", false},
        {"other.jpg", u"changed", true},
        {"notes.xmp", u"changed", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DirEntryRefCountPtr e = Catalogued(c.name, "kept");
        CAsset* asset = e->GetAsset();
        CWideString before;
        ASSERT_TRUE(asset->GetCaption(before, AccessDefault));
        catalog.ClearCalls();
        EXPECT_TRUE(asset->SetCaption(c.caption, AccessDefault, false));
        // The same caption is written all the same.
        ASSERT_EQ(catalog.Count("update"), 1);
        const RowCatalog::Call write = catalog.Calls().back();
        EXPECT_EQ((write.mask[1] & AssetColumn2::CatalogNewer) != 0, c.marked);
        bool newer = false;
        asset->GetCatalogNewer(newer, AccessCached);
        EXPECT_EQ(newer, c.marked);
        EXPECT_EQ(N(catalog.Row(asset->GetAssetID()).caption), N(CWideString(c.caption)));
    }
}

TEST_F(AnAssetRow, ratingAnUncataloguedFileAddsItsRow)
{
    const std::string path = scratch.File("new.jpg");
    DirEntryRefCountPtr e = Entry(path);
    CAsset* asset = e->GetAsset();
    ASSERT_EQ(asset->GetAssetID(), 0);
    EXPECT_TRUE(asset->SetRating(3, AccessDefault, false));
    const INT64 id = asset->GetAssetID();
    ASSERT_NE(id, 0);
    const CEntryAssetRec& stored = catalog.Row(id);
    EXPECT_EQ(stored.rating, 3);
    EXPECT_EQ(N(stored.name), "new.jpg");
    EXPECT_EQ(stored.folderId, catalog.FolderIdOf(scratch.path));
    EXPECT_NE(stored.fileTypeId, 0);
    // Looked up first, then added with the row.
    const std::vector<RowCatalog::Call> calls = catalog.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, "lookup");
    EXPECT_EQ(calls[1].kind, "update");
    EXPECT_TRUE(calls[1].add);
    // A file of a type the catalog has no id for is not added.
    DirEntryRefCountPtr unknown = Entry(scratch.File("odd.xyz"));
    EXPECT_TRUE(unknown->GetAsset()->SetRating(2, AccessDefault, false));
    EXPECT_EQ(unknown->GetAsset()->GetAssetID(), 0);
}

// The entry's metadata values of the row's own columns (author, caption,
// notes, rating, tag), as the list's marks and overlays read them: by
// access 3 once known, by access 1 from the catalog; a value set since
// is the answer, also over a value a file scan left in memory before.
TEST_F(AnAssetRow, answersItsColumnsAsMetadataValuesByAccess)
{
    DirEntryRefCountPtr e = Catalogued("a.jpg", "Harbour");
    CAsset* asset = e->GetAsset();
    const auto number = [&](int field, int access) {
        MetadataValue v;
        double n = -1;
        return e->GetMetadataValue(field, v, access, /*followMode=*/1) && v.GetNumber(&n) ? int(n) : -1;
    };
    const auto text = [&](int field, int access) {
        MetadataValue v;
        CWideString t;
        return e->GetMetadataValue(field, v, access, /*followMode=*/1) && v.GetString(t) ? N(t) : std::string("-");
    };
    // Nothing read yet: access 3 has no answer, access 1 reads the catalog.
    EXPECT_EQ(number(21, AccessCached), -1);
    EXPECT_EQ(text(19, AccessCached), "-");
    EXPECT_EQ(number(21, AccessCatalog), 4);
    EXPECT_EQ(text(19, AccessCatalog), "Harbour");
    EXPECT_EQ(number(21, AccessCached), 4);
    int rating = 0;
    EXPECT_TRUE(e->GetRating(&rating, AccessCached));
    EXPECT_EQ(rating, 4);
    // A scan's value in memory, then a set: the set is the answer.
    MetadataValue scanned;
    ASSERT_TRUE(scanned.SetInteger(catalog.GetMetadataHandler()->GetTagField(21), 1));
    asset->SetRecordValue(21, scanned);
    EXPECT_EQ(number(21, AccessCached), 1);
    struct Case
    {
        const char* what;
        std::function<bool()> set;
        int field;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"rating", [&] { return asset->SetRating(2, AccessDefault, false); }, 21, "2"},
        {"caption", [&] { return asset->SetCaption(u"Quay", AccessDefault, false); }, 19, "Quay"},
        {"author", [&] { return asset->SetAuthor(u"Ann", AccessDefault, false); }, 17, "Ann"},
        {"notes", [&] { return asset->SetNotes(u"Low tide", AccessDefault, false); }, 20, "Low tide"},
        {"tag", [&] { return asset->SetTagged(true, AccessDefault, false); }, 24, "1"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(c.set()) << c.what;
        const std::string cached = c.field == 21 || c.field == 24 ? std::to_string(number(c.field, AccessCached))
                                                                  : text(c.field, AccessCached);
        EXPECT_EQ(cached, c.expected) << c.what;
    }
    EXPECT_EQ(catalog.Row(asset->GetAssetID()).rating, 2);
}

TEST_F(AnAssetRow, answersTheWriteResultOfSyncAndClearLastScanDateAndKeepsTheDirtyBits)
{
    DirEntryRefCountPtr e = Catalogued("scan.jpg", "x");
    CAsset* asset = e->GetAsset();
    asset->SetCaption(u"pending", AccessReload, false);
    catalog.failWrites = true;
    EXPECT_FALSE(asset->Sync(false, false));
    EXPECT_FALSE(asset->ClearLastScanDate());
    asset->Lock();
    EXPECT_TRUE(asset->GetRecord()->IsDirty(AssetColumn::Caption));
    EXPECT_TRUE(asset->GetRecord()->IsDirty(AssetColumn::LastScan));
    asset->Unlock();
    catalog.failWrites = false;
    EXPECT_TRUE(asset->Sync(false, false));
    asset->Lock();
    EXPECT_FALSE(asset->GetRecord()->IsDirty(AssetColumn::Caption | AssetColumn::LastScan));
    asset->Unlock();
    EXPECT_EQ(N(catalog.Row(asset->GetAssetID()).caption), "pending");

    // A vetoed location is not written: true, and no call.
    const std::string folder = scratch.Folder("skipped");
    catalog.folderIds.excluded.insert("skipped");
    ASSERT_NE(catalog.FolderIdOf(folder), 0);
    DirEntryRefCountPtr vetoed = Entry(scratch.File("skipped/v.jpg"));
    catalog.ClearCalls();
    catalog.failWrites = true;
    EXPECT_TRUE(vetoed->GetAsset()->Sync(true, false));
    EXPECT_TRUE(vetoed->GetAsset()->ClearLastScanDate());
    EXPECT_EQ(catalog.Count("update"), 0);
}

TEST_F(AnAssetRow, mergesOnlyTheColumnsItLacksAndAddsMissingFieldValues)
{
    CAsset asset(W(scratch.Path("m.jpg")).c_str(), &catalog);
    CEntryAssetRec other;
    other.assetId = 77;
    other.caption = CWideString(u"theirs");
    other.rating = 5;
    other.MarkKnown(AssetColumn::Caption | AssetColumn::Rating);
    other.fieldValues = std::make_unique<CEntryFieldValueMap>();
    CEntryFieldValue text;
    text.typeCode = CEntryFieldValue::TypeText;
    text.hasValue = true;
    text.text = CWideString(u"value");
    CEntryFieldValue binary;
    binary.typeCode = CEntryFieldValue::TypeBinaryMemo;
    binary.hasValue = true;
    CEntryFieldValue empty;
    empty.typeCode = CEntryFieldValue::TypeDouble;
    empty.number = 9;
    (*other.fieldValues)[1] = text;
    (*other.fieldValues)[2] = binary;
    (*other.fieldValues)[3] = empty;

    asset.Lock();
    CEntryAssetRec& mine = *asset.GetRecord();
    mine.caption = CWideString(u"mine");
    mine.MarkKnown(AssetColumn::Caption);
    const DWORD dirtyBefore = mine.dirty[0];
    asset.MergeRecord(other);
    EXPECT_EQ(mine.assetId, 77);
    EXPECT_EQ(N(mine.caption), "mine");
    EXPECT_EQ(mine.rating, 5);
    EXPECT_TRUE(mine.IsKnown(AssetColumn::Rating));
    EXPECT_EQ(mine.dirty[0], dirtyBefore); // merged columns are known, not dirty
    ASSERT_TRUE(mine.fieldValues);
    EXPECT_EQ(N(mine.fieldValues->at(1).text), "value");
    EXPECT_EQ(mine.fieldValues->count(2), 0u);
    EXPECT_FALSE(mine.fieldValues->at(3).hasValue);
    EXPECT_EQ(mine.fieldValues->at(3).number, 0);

    // The same known mask (outside type, folder, name and path): no column
    // is copied, but missing values still are.
    CEntryAssetRec same;
    same.rating = 1;
    same.MarkKnown(mine.known[0] & ~AssetColumn::Name, mine.known[1]);
    same.MarkKnown(AssetColumn::FolderId);
    same.fieldValues = std::make_unique<CEntryFieldValueMap>();
    (*same.fieldValues)[4] = text;
    asset.MergeRecord(same);
    EXPECT_EQ(mine.rating, 5);
    EXPECT_EQ(mine.fieldValues->count(4), 1u);
    asset.Unlock();
}

TEST_F(AnAssetRow, forgetsItsCatalogRowButKeepsItsNameWhenItDropsItsCatalogData)
{
    DirEntryRefCountPtr e = Catalogued("dropped.jpg", "from the catalog");
    CAsset* asset = e->GetAsset();
    CWideString caption;
    ASSERT_TRUE(asset->GetCaption(caption, AccessDefault));
    ASSERT_EQ(N(caption), "from the catalog");
    ASSERT_GT(asset->GetAssetID(), 0);
    catalog.ClearCalls();

    asset->DropCatalogData();
    EXPECT_EQ(asset->GetAssetID(), 0) << "the asset id goes with the row";
    EXPECT_EQ(catalog.Calls().size(), 0u) << "forgetting asks nothing of the catalog";
    caption = CWideString();
    asset->GetCaption(caption, AccessCached);
    EXPECT_EQ(N(caption), "") << "the row read before is gone";
    asset->Lock();
    EXPECT_EQ(N(asset->GetRecord()->name), "dropped.jpg");
    EXPECT_FALSE(asset->GetRecord()->IsKnown(AssetColumn::Caption));
    asset->Unlock();
    EXPECT_EQ(N(asset->GetPath()), scratch.Path("dropped.jpg"));

    // The next read asks the catalog again.
    ASSERT_TRUE(asset->GetCaption(caption, AccessDefault));
    EXPECT_EQ(catalog.Count("fetch"), 1);
    EXPECT_EQ(N(caption), "from the catalog");
}

TEST(AnAssetDroppingItsCatalogData, keepsTheOnlineMarkOfAnItemOfTheOnlineStorage)
{
    CAsset online(u"album/a.jpg", DirEntryRefCountPtr(), DirEntryRefCountPtr(), nullptr, /*isFolder=*/false,
                  /*online=*/true);
    online.Lock();
    online.GetRecord()->assetId = 9;
    online.Unlock();
    online.DropCatalogData();
    online.Lock();
    EXPECT_EQ(online.GetRecord()->assetId, 0);
    EXPECT_EQ(online.GetRecord()->online, RowYes);
    EXPECT_TRUE(online.GetRecord()->dirty[1] & AssetColumn2::Online);
    online.Unlock();
}

TEST_F(AnAssetRow, keepsTheImageTypeForANewNameAndDropsItForAnotherExtension)
{
    DirEntryRefCountPtr e = Catalogued("shot.jpg", "x");
    CAsset* asset = e->GetAsset();
    ASSERT_TRUE(asset->SetImageTypeCode(4));
    const INT64 jpegType = asset->GetFileTypeID();
    DWORD code = 0;

    asset->SetPath(W(scratch.Path("renamed.jpg")).c_str());
    EXPECT_TRUE(asset->GetImageTypeCode(&code, AccessCached));
    EXPECT_EQ(code, 4u);
    EXPECT_EQ(asset->GetFileTypeID(), jpegType);
    EXPECT_EQ(N(asset->GetName()), "renamed.jpg");

    catalog.typeAsked.clear();
    asset->SetPath(W(scratch.Path("renamed.png")).c_str());
    EXPECT_FALSE(asset->GetImageTypeCode(&code, AccessCached));
    // The rename itself makes no catalog call (the folder layer renames
    // inside the entries' lock); the next write finds the new type.
    EXPECT_TRUE(catalog.typeAsked.empty());
    EXPECT_TRUE(asset->StoreRecord());
    ASSERT_EQ(catalog.typeAsked.size(), 1u);
    EXPECT_EQ(catalog.typeAsked[0], "PNG");
    EXPECT_NE(asset->GetFileTypeID(), jpegType);
    // The new name and type were written to the catalog row.
    EXPECT_EQ(N(catalog.Row(asset->GetAssetID()).name), "renamed.png");
    EXPECT_EQ(catalog.Row(asset->GetAssetID()).fileTypeId, asset->GetFileTypeID());
}

TEST(AnAssetCompanion, isAnErrorWhenTheNameCannotHoldTheSuffix)
{
    ScratchFolder scratch;
    CDataManager manager{u"", 0};
    const std::string longName = std::string(251, 'n') + ".jpg"; // 255 bytes, the most a name holds
    const std::string picture = scratch.File(longName, "picture");
    CAsset asset(W(picture).c_str(), &manager);
    EXPECT_EQ(N(asset.GetSidecarPath()), "");
    EXPECT_FALSE(asset.SidecarExists(true));
    CAsset fits(W(scratch.Path("photo.jpg")).c_str(), &manager);
    EXPECT_EQ(N(fits.GetSidecarPath()), scratch.Path("photo.jpg.xmp"));
}

TEST(AnAssetSoundFile, isNamedFromTheFileNamePartOnly)
{
    ScratchFolder scratch;
    CDataManager manager{u"", 0};
    scratch.Folder("v1.0");
    const std::string folderWav = scratch.File("v1.wav", "not a sound of IMG");
    scratch.File("a.b.wav", "sound");
    struct Case
    {
        std::string path;
        std::string wav;
        bool exists;
    };
    const Case cases[] = {
        {scratch.Path("a.b.jpg"), scratch.Path("a.b.wav"), true},
        {scratch.Path("v1.0/IMG"), "", false},
        {scratch.Path("v1.0/IMG.jpg"), scratch.Path("v1.0/IMG.wav"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        CAsset asset(W(c.path).c_str(), &manager);
        CWideString wav;
        EXPECT_EQ(asset.HasAudioFile(&wav), c.exists);
        EXPECT_EQ(N(wav), c.wav);
    }
    // The dotless name has no sound file to delete: the folder's "v1.wav"
    // stays.
    CAsset dotless(W(scratch.Path("v1.0/IMG")).c_str(), &manager);
    EXPECT_FALSE(dotless.DeleteAudioAnnotation());
    EXPECT_TRUE(std::filesystem::exists(folderWav));
    CAsset annotated(W(scratch.Path("a.b.jpg")).c_str(), &manager);
    EXPECT_TRUE(annotated.DeleteAudioAnnotation());
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("a.b.wav")));
}

TEST_F(AnAssetRow, setsReadOnlyAndHiddenInTheFileThenTheRowByMode)
{
    // The folder's ".hidden" list, one name a line.
    const auto hiddenList = [this] {
        std::ifstream in(scratch.Path(".hidden"));
        std::vector<std::string> names;
        for (std::string line; std::getline(in, line);)
            names.push_back(line);
        return names;
    };
    const auto writeBits = [](const std::string& path) {
        struct stat st{};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 0222;
    };
    struct Case
    {
        int mode;
        bool result;
        bool fileChanged;
        int updates;
        bool dirtyAfter;
    };
    const Case cases[] = {
        {0, true, true, 1, false},
        {1, true, false, 1, false},
        {2, true, false, 0, true},
        {3, false, false, 0, false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        const std::string name = "h" + std::to_string(n++) + ".jpg";
        DirEntryRefCountPtr e = Catalogued(name, "words");
        CAsset* asset = e->GetAsset();
        const std::string path = scratch.Path(name);
        EXPECT_EQ(asset->SetHidden(true, c.mode), c.result);
        const std::vector<std::string> listed = hiddenList();
        EXPECT_EQ(std::count(listed.begin(), listed.end(), name), c.fileChanged ? 1 : 0);
        EXPECT_TRUE(std::filesystem::exists(path)) << "hidden by the list, never renamed";
        EXPECT_EQ(catalog.Count("update"), c.updates);
        asset->Lock();
        EXPECT_EQ(asset->GetRecord()->IsDirty(AssetColumn::IsHidden), c.dirtyAfter);
        if (c.result)
        {
            EXPECT_EQ(asset->GetRecord()->isHidden, RowYes);
        }
        asset->Unlock();
        catalog.ClearCalls();
        EXPECT_EQ(asset->SetReadOnly(true, c.mode), c.result);
        EXPECT_EQ(writeBits(path) == 0, c.fileChanged) << "no write bit left for anybody";
        EXPECT_EQ(catalog.Count("update"), c.updates);
        if (c.fileChanged)
        {
            // Back again: the owner may write, the name leaves the list.
            EXPECT_TRUE(asset->SetReadOnly(false, 0));
            EXPECT_NE(writeBits(path) & S_IWUSR, 0u);
            EXPECT_TRUE(asset->SetHidden(false, 0));
            const std::vector<std::string> after = hiddenList();
            EXPECT_EQ(std::count(after.begin(), after.end(), name), 0);
            asset->Lock();
            EXPECT_EQ(asset->GetRecord()->isHidden, RowNo);
            EXPECT_EQ(asset->GetRecord()->isReadOnly, RowNo);
            asset->Unlock();
        }
    }
    // A file that is gone: nothing changes, nothing is written.
    DirEntryRefCountPtr gone = Catalogued("gone.jpg", "words");
    std::filesystem::remove(scratch.Path("gone.jpg"));
    EXPECT_FALSE(gone->GetAsset()->SetHidden(true, 0));
    EXPECT_FALSE(gone->GetAsset()->SetReadOnly(true, 0));
    EXPECT_EQ(catalog.Count("update"), 0);
    gone->GetAsset()->Lock();
    EXPECT_FALSE(gone->GetAsset()->GetRecord()->IsDirty(AssetColumn::IsHidden));
    EXPECT_FALSE(gone->GetAsset()->GetRecord()->IsDirty(AssetColumn::IsReadOnly));
    gone->GetAsset()->Unlock();
}

TEST(AnAssetExistence, comparesNamesWithCase)
{
    ScratchFolder scratch;
    CDataManager manager{u"", 0};
    scratch.File("IMG.jpg");
    CAsset upper(W(scratch.Path("IMG.jpg")).c_str(), &manager);
    CAsset lower(W(scratch.Path("img.jpg")).c_str(), &manager);
    EXPECT_TRUE(upper.Exists(true));
    EXPECT_FALSE(lower.Exists(true));
}

TEST_F(AnAssetRow, staysConsistentWhileThreadsSetSharedAssetsAndATableSorts)
{
    // Four catalogued files shared by every thread.
    std::vector<DirEntryRefCountPtr> shared;
    for (int i = 0; i < 4; ++i)
        shared.push_back(Catalogued("s" + std::to_string(i) + ".jpg", "start"));
    std::atomic<bool> failed{false};
    std::mutex endLock;
    std::condition_variable ended;
    int running = 8;
    auto finish = [&] {
        std::lock_guard<std::mutex> g(endLock);
        --running;
        ended.notify_all();
    };
    std::vector<std::thread> threads;
    // One thread sorts a table of the entries by sort order (the batched
    // row read locks every asset of the table at once) and by rating.
    threads.emplace_back([&] {
        CDirRefTable table;
        for (const DirEntryRefCountPtr& e : shared)
            table.Add(e);
        for (int round = 0; round < 60; ++round)
        {
            table.Sort(&catalog, /*sortKey=*/round % 2 ? 2 : 21, /*descending=*/0, /*folderTestArgument=*/0,
                       /*foldersFirst=*/1, /*useSortOrder=*/1, /*useCustomPositions=*/0, /*loadPolicy=*/3);
            if (table.GetCount() != 4)
                failed = true;
        }
        finish();
    });
    for (int t = 0; t < 7; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 60; ++round)
            {
                CAsset* asset = shared[size_t((t + round) % 4)]->GetAsset();
                const std::u16string text = u"thread " + std::u16string(1, char16_t(u'0' + t));
                if (!asset->SetCaption(text.c_str(), AccessDefault, false) ||
                    !asset->SetRating(round % 5, AccessDefault, false))
                    failed = true;
                CWideString caption;
                int rating = -1;
                if (!asset->GetCaption(caption, round % 3 == 0 ? AccessReload : AccessDefault) ||
                    !asset->GetRating(rating, AccessCatalog) || rating < 0 || rating > 4)
                    failed = true;
                asset->IsTagged(AccessReload);
                // The keywords, a typed value of the row's map, set and read again.
                MetadataItemList words;
                words.items.resize(size_t(1 + round % 3));
                for (size_t i = 0; i < words.items.size(); ++i)
                    words.items[i].itemId = INT64(100 + t * 10 + int(i));
                MetadataValue keywords, back;
                if (!keywords.SetList(catalog.GetMetadataHandler()->GetTagField(22), words) ||
                    !asset->SetMetadataValue(22, keywords, AccessCatalog, false))
                    failed = true;
                asset->GetMetadataValue(22, back, round % 2 ? AccessReload : AccessCached);
                asset->SetSortOrder(round, /*catalogue=*/true);
                // The file facts: kind tests, the picture, its type and
                // columns, the sound file, by access.
                const int fileAccess = round % 2 ? AccessDefault : AccessFile;
                asset->IsImage();
                asset->GetImage(/*fresh=*/false, /*applyDevelop=*/false);
                asset->ResolveImageType(fileAccess, nullptr);
                bool exif = false;
                asset->SupportsExif(exif, AccessCatalog);
                double size = 0;
                int width = 0;
                if (!asset->GetFileSize(size, fileAccess) || size != 1)
                    failed = true;
                asset->GetWidth(width, fileAccess);
                asset->HasAudio(/*skip=*/false, /*force=*/true);
                asset->Sync(false, false);
            }
            finish();
        });
    WaitForThreadsOrAbort(endLock, ended, running);
    for (std::thread& t : threads)
        t.join();
    EXPECT_FALSE(failed);
    for (const DirEntryRefCountPtr& e : shared)
    {
        const std::string caption = N(catalog.Row(e->GetAsset()->GetAssetID()).caption);
        EXPECT_EQ(caption.rfind("thread ", 0), 0u) << caption;
        e->GetAsset()->Lock();
        EXPECT_FALSE(e->GetAsset()->GetRecord()->IsDirty(AssetColumn::Caption | AssetColumn::Rating));
        e->GetAsset()->Unlock();
    }
}

TEST_F(AnAssetRow, locksABatchOfRowsOnceEachAndInOneOrderWhateverTheTablesOrder)
{
    std::vector<DirEntryRefCountPtr> shared;
    for (int i = 0; i < 3; ++i)
        shared.push_back(Catalogued("b" + std::to_string(i) + ".jpg", "start"));
    CAsset* a = shared[0]->GetAsset();
    CAsset* b = shared[1]->GetAsset();
    {
        // An asset given twice has one row, and both locks go with the batch.
        CAssetRowBatch batch({b, nullptr, a, b});
        ASSERT_EQ(batch.Rows().size(), 4u);
        EXPECT_EQ(batch.Rows()[0], b->GetRecord());
        EXPECT_EQ(batch.Rows()[1], nullptr);
        EXPECT_EQ(batch.Rows()[2], a->GetRecord());
        EXPECT_EQ(batch.Rows()[3], b->GetRecord());
    }
    // Another thread takes both locks at once now.
    std::thread other([&] {
        a->Lock();
        b->Lock();
        b->Unlock();
        a->Unlock();
    });
    other.join();
    // Tables in opposite orders read and sorted side by side with setters.
    std::atomic<bool> failed{false};
    std::mutex endLock;
    std::condition_variable ended;
    int running = 6;
    auto finish = [&] {
        std::lock_guard<std::mutex> g(endLock);
        --running;
        ended.notify_all();
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            CDirRefTable table;
            for (int i = 0; i < 3; ++i)
                table.Add(shared[size_t(t % 2 ? 2 - i : i)]);
            for (int round = 0; round < 200; ++round)
            {
                table.LoadAssetRecords(&catalog);
                if (table.GetCount() != 3)
                    failed = true;
            }
            finish();
        });
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
                if (!shared[size_t((t + round) % 3)]->GetAsset()->SetRating(round % 5, AccessReload, false))
                    failed = true;
            finish();
        });
    WaitForThreadsOrAbort(endLock, ended, running);
    for (std::thread& t : threads)
        t.join();
    EXPECT_FALSE(failed);
}

TEST(AnAssetsDisplayTexts, showDimensionsAndKilobytes)
{
    struct Dimensions
    {
        int pages, width, height, bits;
        const char* text;
    };
    const Dimensions dimensions[] = {
        {1, 640, 480, 8, "640x480x256"},
        {3, 640, 480, 24, "3@640x480x24b"},
        {1, 16, 16, 1, "16x16x2"},
        {1, 0, 480, 8, ""},
        {0, 640, 480, 8, ""},
    };
    for (const Dimensions& d : dimensions)
        EXPECT_EQ(N(CAsset::FormatDimensions(d.pages, d.width, d.height, d.bits)), d.text) << d.text;

    HINSTANCE texts = win::LoadResourceModule(LUMIO_ITEMS_RESOURCES);
    ASSERT_NE(texts, nullptr);
    HINSTANCE previous = win::GetDefaultResourceModule();
    win::SetDefaultResourceModule(texts);
    SetStringResourceLoader(&LoadStringW);
    struct Size
    {
        double bytes;
        const char* text;
    };
    const Size sizes[] = {{1, "1 KB"}, {1024, "1 KB"}, {1025, "2 KB"}, {0, "0 KB"}};
    for (const Size& z : sizes)
        EXPECT_EQ(N(CAsset::FormatKilobytes(z.bytes)), z.text) << z.bytes;

    // An asset's own size text follows its file.
    ScratchFolder scratch;
    CDataManager manager{u"", 0};
    CAsset asset(W(scratch.File("k.bin", std::string(1025, 'k'))).c_str(), &manager);
    CWideString text;
    EXPECT_TRUE(asset.GetFileSizeText(text, AccessDefault));
    EXPECT_EQ(N(text), "2 KB");
    asset.SetPictureFacts(640, 480, 24, 3, AccessReload);
    EXPECT_TRUE(asset.GetDimensionsText(text, AccessCached));
    EXPECT_EQ(N(text), "3@640x480x24b");

    SetStringResourceLoader(nullptr);
    win::SetDefaultResourceModule(previous);
    win::FreeResourceModule(texts);
}

} // namespace asset_row_test
