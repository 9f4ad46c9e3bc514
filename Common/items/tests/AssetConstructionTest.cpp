// The four ways an asset is made, and its path kept relative to its root:
// pseudo-items, items below a root whose text changes, listed items and
// items a catalog query read.
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace asset_construction_test {

namespace
{
// An entry over an asset of its own, outside any folder factory.
DirEntryRefCountPtr EntryOf(CAsset* asset, CDataManager& dm)
{
    return DirEntryRefCountPtr(new CDirEntry(CAssetPtr(asset), nullptr, {}, &dm, nullptr));
}

DirEntryRefCountPtr RootEntry(const char16_t* text, CDataManager& dm)
{
    return EntryOf(new CAsset(text, DirEntryRefCountPtr(), &dm, /*online=*/false), dm);
}

WIN32_FIND_DATAW Found(const char16_t* name, DWORD attributes)
{
    WIN32_FIND_DATAW data{};
    data.dwFileAttributes = attributes;
    std::memcpy(data.cFileName, name, (std::char_traits<char16_t>::length(name) + 1) * sizeof(char16_t));
    return data;
}
} // namespace

TEST(APseudoItem, answersItsWholeTextAsPathAndRootTextAndIsAFolder)
{
    CDataManager dm{u"", 0};
    for (const char16_t* text : {u"vor root", u"Offline Media", u"<Unmounted [3]>"})
    {
        CAsset asset(text, DirEntryRefCountPtr(), &dm, /*online=*/false);
        EXPECT_EQ(N(asset.GetPath()), N(CWideString(text)));
        EXPECT_EQ(N(asset.GetRootText()), N(CWideString(text)));
        EXPECT_EQ(asset.GetRelativePath().GetLength(), 0);
        EXPECT_TRUE(asset.IsFolder(false)) << N(CWideString(text)) << " is a folder without asking the disk";
    }
}

TEST(AnItemBelowARoot, keepsItsRelativePathAndFollowsTheRootsText)
{
    CDataManager dm{u"", 0};
    const DirEntryRefCountPtr root = RootEntry(u"/media/card", dm);
    CAsset item(u"DCIM/a.jpg", root, root, &dm, /*isFolder=*/false, /*online=*/false);
    EXPECT_EQ(N(item.GetPath()), "/media/card/DCIM/a.jpg");
    EXPECT_EQ(N(item.GetRelativePath()), "DCIM/a.jpg");
    EXPECT_EQ(N(item.GetRootText()), "/media/card");
    EXPECT_EQ(N(item.GetName()), "a.jpg");
    EXPECT_FALSE(item.IsUnmounted());

    // The volume goes away: its root shows the placeholder, and so does
    // every item below it.
    root->SetPath(u"<Unmounted [12]>");
    EXPECT_EQ(N(item.GetPath()), "<Unmounted [12]>/DCIM/a.jpg");
    EXPECT_TRUE(item.IsUnmounted());
    EXPECT_EQ(N(item.GetRelativePath()), "DCIM/a.jpg");

    // Mounted elsewhere; a rename below the root stays relative to it.
    root->SetPath(u"/media/other");
    item.SetPath(u"/media/other/DCIM/b.jpg");
    EXPECT_EQ(N(item.GetRelativePath()), "DCIM/b.jpg");
    EXPECT_EQ(N(item.GetPath()), "/media/other/DCIM/b.jpg");
    EXPECT_EQ(N(item.GetName()), "b.jpg");

    // Moved outside its root's text: the path is kept whole and no longer
    // follows the root.
    item.SetPath(u"/home/pictures/b.jpg");
    root->SetPath(u"/media/third");
    EXPECT_EQ(N(item.GetPath()), "/home/pictures/b.jpg");
}

TEST(AnItemBelowTheFileSystemsRoot, joinsItsPathWithoutASecondSeparator)
{
    CDataManager dm{u"", 0};
    const DirEntryRefCountPtr root = RootEntry(u"/", dm);
    CAsset item(u"home/a.jpg", root, root, &dm, /*isFolder=*/false, /*online=*/false);
    EXPECT_EQ(N(item.GetPath()), "/home/a.jpg");
    EXPECT_EQ(N(item.GetFolderPath()), "/home");
}

TEST(TwoAssetsOfOneFile, areNotTheSameAsset)
{
    CDataManager dm{u"", 0};
    CAsset first(u"/photos/a.jpg", &dm);
    CAsset second(u"/photos/a.jpg", &dm);
    EXPECT_NE(first.GetSerial(), second.GetSerial());
    EXPECT_FALSE(first.IsSameAsset(&second));
    EXPECT_TRUE(first.IsSameAsset(&first));
    EXPECT_FALSE(first.IsSameAsset(nullptr));
}

TEST(AListedItem, takesItsFolderEntrysRelativePathAndTheFoundFacts)
{
    CDataManager dm{u"", 0};
    const DirEntryRefCountPtr root = RootEntry(u"/nowhere/volume", dm);
    const DirEntryRefCountPtr folder =
        EntryOf(new CAsset(u"trips/2024", root, root, &dm, /*isFolder=*/true, /*online=*/false), dm);
    struct Case
    {
        const char16_t* name;
        DWORD attributes;
        bool folder;
    };
    for (const Case& c : {Case{u"beach.jpg", FILE_ATTRIBUTE_NORMAL, false}, Case{u"day 2", FILE_ATTRIBUTE_DIRECTORY, true}})
    {
        CAsset listed(Found(c.name, c.attributes), folder, root, &dm, /*online=*/false);
        EXPECT_EQ(N(listed.GetRelativePath()), "trips/2024/" + N(CWideString(c.name)));
        EXPECT_EQ(N(listed.GetPath()), "/nowhere/volume/trips/2024/" + N(CWideString(c.name)));
        // Nothing of it is on disk: the listing's facts answer.
        EXPECT_EQ(listed.IsFolder(false), c.folder);
        EXPECT_TRUE(listed.Exists(false));
        EXPECT_EQ(N(listed.GetFolderText()), "/nowhere/volume/trips/2024");
    }
    // Listed in the root itself: the name alone.
    CAsset top(Found(u"top.png", FILE_ATTRIBUTE_NORMAL), root, root, &dm, /*online=*/false);
    EXPECT_EQ(N(top.GetRelativePath()), "top.png");
}

TEST(AQueriedItem, takesItsRowWholeAndItsFileTypeAnswersTheFolderTest)
{
    CDataManager dm{u"", 0};
    ScratchFolder scratch;
    scratch.Folder("Trip");
    const DirEntryRefCountPtr root = RootEntry(W(scratch.path).c_str(), dm);
    struct Case
    {
        const char* name;
        INT64 fileTypeId;
        bool folder;
    };
    // "Trip" is a folder on disk and "Gone" nothing at all: the row's type
    // decides either way.
    for (const Case& c : {Case{"Gone", 1, true}, Case{"Trip", 11, false}})
    {
        auto row = std::make_unique<CEntryAssetRec>();
        row->folderPath = CWideString(W(scratch.path).c_str());
        row->name = CWideString(W(c.name).c_str());
        row->assetId = 42;
        row->fileTypeId = c.fileTypeId;
        row->rating = 4;
        row->MarkKnown(AssetColumn::FileTypeId | AssetColumn::Name | AssetColumn::Rating);
        CAsset queried(std::move(row), root, root, &dm, /*online=*/true);
        EXPECT_EQ(queried.IsFolder(false), c.folder) << c.name;
        EXPECT_EQ(N(queried.GetRelativePath()), c.name);
        EXPECT_EQ(N(queried.GetPath()), scratch.path + "/" + c.name);
        EXPECT_EQ(queried.GetAssetID(), 42);
        int rating = 0;
        EXPECT_TRUE(queried.GetRating(rating, AccessCached));
        EXPECT_EQ(rating, 4);
        queried.Lock();
        EXPECT_EQ(queried.GetRecord()->online, RowYes);
        EXPECT_TRUE(queried.GetRecord()->IsDirty(0, AssetColumn2::Online));
        EXPECT_FALSE(queried.GetRecord()->IsDirty(AssetColumn::Rating)) << "read, not changed";
        queried.Unlock();
    }
}

TEST(AnAssetsParentFolderEntry, isTheDataManagersEntryOfItsFolderPart)
{
    CDataManager dm{u"", 0};
    CAsset inRoot(u"/a.jpg", &dm);
    const DirEntryRefCountPtr driveRoot = inRoot.GetParentFolderEntry();
    ASSERT_FALSE(driveRoot.IsNull());
    EXPECT_TRUE(driveRoot == dm.GetDirEntry(u"/"));
    CAsset nested(u"/photos/2024/b.jpg", &dm);
    EXPECT_TRUE(nested.GetParentFolderEntry() == dm.GetDirEntry(u"/photos/2024"));
    CAsset pseudo(u"vor root", DirEntryRefCountPtr(), &dm, /*online=*/false);
    EXPECT_TRUE(pseudo.GetParentFolderEntry().IsNull()) << "no folder part";
}

TEST(AFolderFactorysItem, keepsItsPathRelativeToItsVolumesRootAndAQueriedRowGoesToANewEntry)
{
    CDataManager dm{u"", 0};
    dm.Initialize();
    ScratchFolder scratch;
    const std::string full = scratch.File("a.jpg");
    const DirEntryRefCountPtr entry = dm.GetDirEntry(W(full).c_str());
    ASSERT_FALSE(entry.IsNull());
    CAsset* asset = entry->GetAsset();
    const std::string relative = N(asset->GetRelativePath());
    const std::string rootText = N(asset->GetRootText());
    ASSERT_FALSE(relative.empty());
    EXPECT_NE(relative[0], '/');
    EXPECT_EQ((rootText == "/" ? "/" : rootText + "/") + relative, full);

    // A row a query read for a file no entry stands for yet: the new
    // entry's asset holds it as read.
    const std::string other = scratch.File("b.jpg");
    CEntryAssetRec row;
    row.folderPath = CWideString(W(scratch.path).c_str());
    row.name = u"b.jpg";
    row.assetId = 7;
    row.rating = 5;
    row.MarkKnown(AssetColumn::Name | AssetColumn::Rating);
    const DirEntryRefCountPtr queried = dm.GetDirEntryForAssetRow(row);
    ASSERT_FALSE(queried.IsNull());
    EXPECT_EQ(N(queried->GetPath(FALSE)), other);
    EXPECT_EQ(queried->GetAsset()->GetAssetID(), 7);
    int rating = 0;
    EXPECT_TRUE(queried->GetAsset()->GetRating(rating, AccessCached));
    EXPECT_EQ(rating, 5);
    EXPECT_EQ(N(queried->GetAsset()->GetRelativePath()), N(asset->GetRelativePath()).substr(0, relative.size() - 5) + "b.jpg");

    // A second row for it only adds what the asset lacks.
    CEntryAssetRec again;
    again.folderPath = row.folderPath;
    again.name = row.name;
    again.rating = 1;
    again.caption = u"harbour";
    again.MarkKnown(AssetColumn::Name | AssetColumn::Rating | AssetColumn::Caption);
    EXPECT_TRUE(dm.GetDirEntryForAssetRow(again) == queried);
    EXPECT_TRUE(queried->GetAsset()->GetRating(rating, AccessCached));
    EXPECT_EQ(rating, 5);
    CWideString caption;
    EXPECT_TRUE(queried->GetAsset()->GetCaption(caption, AccessCached));
    EXPECT_EQ(N(caption), "harbour");
}

} // namespace asset_construction_test
