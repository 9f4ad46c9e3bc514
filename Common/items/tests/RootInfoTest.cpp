// The folder factory's root records: a folder's lists invalidated drop the
// lists below it and not those of a sibling that only shares its name's
// beginning; paths differing in case are two files; an asset shown by two
// entries is re-pointed at the one left when the first goes.
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/RootInfo.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace root_info_test {

namespace
{
class RootRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm.Initialize();
        scratch.Folder("Photos");
        scratch.File("Photos/a.jpg");
        scratch.Folder("Photos/Trip");
        scratch.File("Photos/Trip/b.jpg");
        scratch.Folder("Photos 2009");
        scratch.File("Photos 2009/c.jpg");
        scratch.Folder("photos");
        scratch.File("photos/a.jpg", "another file");
    }
    DirEntryRefCountPtr Entry(const std::string& relative)
    {
        return dm.GetDirEntry(W(scratch.Path(relative)).c_str());
    }
    // The path of an item relative to the root record of the scratch folder.
    std::u16string Key(const std::string& relative)
    {
        return CFolderFactory::RelativePathIn(Record(), W(scratch.Path(relative)).c_str());
    }
    CRootInfo* Record()
    {
        const DirEntryRefCountPtr any = Entry("Photos");
        return any.IsNull() ? nullptr : dm.FindRootRecord(any->GetAssetFolderPath().GetText());
    }

    ScratchFolder scratch;
    CDataManager dm{u"", 0};
};

TEST_F(RootRecords, invalidatingAFolderDropsTheListsBelowItButNotASiblingSharingItsPrefix)
{
    std::vector<DirEntryRefCountPtr> held;
    for (const char* path : {"Photos", "Photos/a.jpg", "Photos/Trip", "Photos/Trip/b.jpg", "Photos 2009",
                             "Photos 2009/c.jpg"})
    {
        held.push_back(Entry(path));
        ASSERT_FALSE(held.back().IsNull()) << path;
    }
    CRootInfo* record = Record();
    ASSERT_NE(record, nullptr);
    CDirRefTable dropped;
    record->entryLists.InvalidatePath(Key("Photos"), &dropped);
    std::vector<std::string> names;
    for (int i = 0; i < dropped.GetCount(); ++i)
        names.push_back(N(dropped.GetAt(i)->GetPath(FALSE)).substr(scratch.path.size() + 1));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Photos", "Photos/Trip", "Photos/Trip/b.jpg", "Photos/a.jpg"}));
    for (const char* gone : {"Photos", "Photos/a.jpg", "Photos/Trip", "Photos/Trip/b.jpg"})
        EXPECT_EQ(record->entryLists.Find(Key(gone)), nullptr) << gone;
    for (const char* kept : {"Photos 2009", "Photos 2009/c.jpg"})
        EXPECT_NE(record->entryLists.Find(Key(kept)), nullptr) << kept;

    // A file's path invalidated drops only its own list.
    CDirRefTable one;
    record->entryLists.InvalidatePath(Key("Photos 2009/c.jpg"), &one);
    EXPECT_EQ(one.GetCount(), 1);
    EXPECT_NE(record->entryLists.Find(Key("Photos 2009")), nullptr);
}

TEST_F(RootRecords, namesDifferingInCaseAreTwoPathsWithEntriesAndAssetsOfTheirOwn)
{
    const DirEntryRefCountPtr upper = Entry("Photos/a.jpg");
    const DirEntryRefCountPtr lower = Entry("photos/a.jpg");
    ASSERT_FALSE(upper.IsNull());
    ASSERT_FALSE(lower.IsNull());
    EXPECT_NE(upper.Get(), lower.Get());
    EXPECT_NE(upper->GetAsset(), lower->GetAsset());
    EXPECT_EQ(N(upper->GetPath(FALSE)), scratch.Path("Photos/a.jpg"));
    EXPECT_EQ(N(lower->GetPath(FALSE)), scratch.Path("photos/a.jpg"));
    EXPECT_EQ(Entry("Photos/a.jpg").Get(), upper.Get()) << "found again, not made again";
    CFolderFactory* factory = dm.GetFolderFactory();
    EXPECT_TRUE(factory->IsKnownPath(W(scratch.Path("photos/a.jpg")).c_str()));
    EXPECT_FALSE(factory->IsKnownPath(W(scratch.Path("PHOTOS/a.jpg")).c_str()));
    double upperSize = 0, lowerSize = 0;
    ASSERT_TRUE(upper->GetFileSize(&upperSize, 0));
    ASSERT_TRUE(lower->GetFileSize(&lowerSize, 0));
    EXPECT_EQ(upperSize, 1);  // "x"
    EXPECT_EQ(lowerSize, 12); // "another file"
}

TEST_F(RootRecords, removingTheFirstOfTwoEntriesOfAPathRepointsTheirAsset)
{
    DirEntryRefCountPtr first = Entry("Photos/a.jpg");
    ASSERT_FALSE(first.IsNull());
    CRootInfo* record = Record();
    ASSERT_NE(record, nullptr);
    // A second entry of the same file under another parent shares the asset.
    DirEntryRefCountPtr otherParent = Entry("Photos 2009");
    DirEntryRefCountPtr second = dm.GetDirEntry(W(scratch.Path("Photos/a.jpg")).c_str(), otherParent);
    ASSERT_FALSE(second.IsNull());
    CAsset* asset = first->GetAsset(); // the entries and the list keep it
    ASSERT_EQ(second->GetAsset(), asset) << "one file, one asset " << N(second->GetPath(FALSE));
    ASSERT_NE(second.Get(), first.Get());
    CRootEntryList* list = record->entryLists.Find(Key("Photos/a.jpg"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->entries.size(), 2u);
    EXPECT_EQ(asset->GetRegisteredEntry(), first.Get());

    // The first let go of: the factory takes it out of the path's list and
    // the asset now answers with the second.
    const LONG firstId = first->GetUniqueID();
    first = {};
    list = record->entryLists.Find(Key("Photos/a.jpg"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->entries.size(), 1u);
    EXPECT_EQ(list->entries[0].Get(), second.Get());
    EXPECT_NE(second->GetUniqueID(), firstId);
    EXPECT_EQ(asset->GetRegisteredEntry(), second.Get());
    EXPECT_EQ(Entry("Photos/a.jpg").Get(), second.Get()) << "the path now finds the one left";
}
} // namespace

} // namespace root_info_test
