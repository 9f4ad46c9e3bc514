// The category interface: roots with and without their top category, moves
// refused before anything is written, copies and merges that keep the
// source's assignments, the status of short and long selections, removals held up by
// another connection and the write rule.
#include "CatalogTestSupport.h"

#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/Connection.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Platform/xbase/Data4.h"

#include <map>
#include <numeric>
#include <set>
#include <vector>

namespace category_interface_test {

using namespace cattest;

class ACategoryInterface : public PhotosCatalogTest
{
protected:
    CDBCategoryInterface* Cats() { return core->GetCategoryInterface(); }
    // A root with its top category; the top category's ID.
    INT64 NewTree(const char16_t* name, INT64* rootID = nullptr, int icon = 0)
    {
        CDBCategoryRootRec root;
        root.NAME = name;
        root.ICON_ID = icon;
        INT64 top = 0;
        EXPECT_EQ(Cats()->AddCategoryRoot(&root, &top, 1), DB_OK);
        if (rootID)
            *rootID = root.CAT_ROOTID;
        return top;
    }
    INT64 NewCategory(INT64 parent, INT64 rootID, const char16_t* name)
    {
        CDBCategoryRec record;
        record.CAT_ROOTID = rootID;
        record.NAME = name;
        EXPECT_EQ(Cats()->AddCategory(parent, 0, &record), DB_OK) << Narrow(name);
        return record.CAT_ID;
    }
    CDBCategoryRec Read(INT64 id)
    {
        CDBCategoryRec record;
        EXPECT_EQ(Cats()->GetCategoryInfo(id, &record), DB_OK) << id;
        return record;
    }
    std::vector<INT64> AssetsOf(INT64 category)
    {
        CollectionClass<CDBJoinCategoryAssetRec> joins;
        EXPECT_EQ(Cats()->GetCategoryAssetJoinList(category, 0, 0, &joins), DB_OK);
        std::vector<INT64> ids;
        for (CDBJoinCategoryAssetRec* join : joins.Items())
            ids.push_back(join->ASSET_ID);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(ACategoryInterface, keepsARootAndItsTopCategoryUnderOneNameAndDeletesARootWithoutOne)
{
    INT64 rootID = 0;
    const INT64 top = NewTree(u"People", &rootID);
    INT64 found = 0;
    ASSERT_EQ(Cats()->GetCategoryIDByRootID(rootID, found), DB_OK);
    EXPECT_EQ(found, top);
    CDBCategoryRootRec root;
    CollectionClass<CDBCategoryRootRec> roots;
    ASSERT_EQ(Cats()->GetCategoryRootList(&roots), DB_OK);
    ASSERT_NE(roots.Find(rootID), nullptr);
    root = *roots.Find(rootID);
    root.NAME = u"Family";
    ASSERT_EQ(Cats()->EditCategoryRoot(&root), DB_OK);
    EXPECT_EQ(Utf8(Read(top).NAME), "Family");
    CDBCategoryRec topRecord = Read(top);
    topRecord.NAME = u"Relatives";
    ASSERT_EQ(Cats()->EditCategory(&topRecord), DB_OK);
    roots.RemoveAll();
    ASSERT_EQ(Cats()->GetCategoryRootList(&roots), DB_OK);
    EXPECT_EQ(Utf8(roots.Find(rootID)->NAME), "Family")
        << "the top category's own name leaves the root alone";

    CDBCategoryRootRec bare;
    bare.NAME = u"Bare";
    INT64 noTop = -1;
    ASSERT_EQ(Cats()->AddCategoryRoot(&bare, &noTop, 0), DB_OK);
    EXPECT_EQ(noTop, 0);
    EXPECT_EQ(Cats()->GetCategoryIDByRootID(bare.CAT_ROOTID, found), DB_NOT_FOUND);
    ASSERT_EQ(Cats()->DeleteCategoryRoot(bare.CAT_ROOTID), DB_OK)
        << "a root without a top category goes all the same";
    roots.RemoveAll();
    ASSERT_EQ(Cats()->GetCategoryRootList(&roots), DB_OK);
    EXPECT_EQ(roots.Find(bare.CAT_ROOTID), nullptr);

    const INT64 asset = MustAdd(u"a.jpg");
    const INT64 child = NewCategory(top, rootID, u"Anna");
    ASSERT_EQ(Cats()->AddAssetsToCategory(child, &asset, 1), DB_OK);
    ASSERT_EQ(Cats()->DeleteCategoryRoot(rootID), DB_OK);
    CDBCategoryRec gone;
    EXPECT_EQ(Cats()->GetCategoryInfo(child, &gone), DB_NOT_FOUND);
    int flag = 1;
    ASSERT_EQ(Cats()->IsAssetCategorized(&asset, &flag, 1), DB_OK);
    EXPECT_EQ(flag, 0) << "the tree's assignments went with it";
    EXPECT_EQ(Table()->AssetExists(asset), DB_OK) << "the asset stays";
}

TEST_F(ACategoryInterface, refusesAParentMissingOrInAnotherRoot)
{
    INT64 people = 0, places = 0;
    const INT64 peopleTop = NewTree(u"People", &people);
    const INT64 placesTop = NewTree(u"Places", &places);
    CDBCategoryRec record;
    record.CAT_ROOTID = people;
    record.NAME = u"Stray";
    EXPECT_EQ(Cats()->AddCategory(placesTop, 0, &record), DB_REFERENCE_MISSING);
    EXPECT_EQ(Cats()->AddCategory(999999, 0, &record), DB_REFERENCE_MISSING);
    record.CAT_ROOTID = 999999;
    EXPECT_EQ(Cats()->AddCategory(0, 0, &record), DB_REFERENCE_MISSING);
    record.CAT_ROOTID = 0;
    EXPECT_EQ(Cats()->AddCategory(peopleTop, 0, &record), DB_BAD_ARGUMENT);
    CDBCategoryTree tree;
    ASSERT_EQ(Cats()->GetCategoryTree(0, peopleTop, 0, &tree), DB_OK);
    EXPECT_EQ(tree.GetCount(), 1u) << "nothing was added";
}

TEST_F(ACategoryInterface, refusesAMoveUnderItsOwnChildOrIntoAnotherRootWithNothingChanged)
{
    INT64 people = 0, places = 0;
    const INT64 top = NewTree(u"People", &people);
    const INT64 placesTop = NewTree(u"Places", &places);
    const INT64 family = NewCategory(top, people, u"Family");
    const INT64 anna = NewCategory(family, people, u"Anna");
    CollectionClass<CDBCategoryRootRec> roots;
    ASSERT_EQ(Cats()->GetCategoryRootList(&roots), DB_OK);
    const unsigned rootCount = roots.GetCount();

    EXPECT_EQ(Cats()->MoveCategoryTree(family, people, anna, 0), DB_BAD_ARGUMENT) << "under its own child";
    EXPECT_EQ(Cats()->MoveCategoryTree(family, people, placesTop, 0), DB_BAD_ARGUMENT)
        << "a parent of another root";
    EXPECT_EQ(Cats()->MoveCategoryTree(family, 0, top, 0), DB_BAD_ARGUMENT) << "a new root with a parent";
    EXPECT_EQ(Read(family).PRNT_ID, top);
    EXPECT_EQ(Read(anna).PRNT_ID, family);
    roots.RemoveAll();
    ASSERT_EQ(Cats()->GetCategoryRootList(&roots), DB_OK);
    EXPECT_EQ(roots.GetCount(), rootCount) << "no root was made";

    ASSERT_EQ(Cats()->MoveCategoryTree(family, places, placesTop, 0), DB_OK);
    EXPECT_EQ(Read(family).CAT_ROOTID, places);
    EXPECT_EQ(Read(anna).CAT_ROOTID, places) << "the subtree follows";
    EXPECT_EQ(Read(family).PRNT_ID, placesTop);

    ASSERT_EQ(Cats()->MoveCategoryTree(family, 0, 0, 0), DB_OK);
    INT64 ownRoot = Read(family).CAT_ROOTID;
    INT64 ownTop = 0;
    ASSERT_EQ(Cats()->GetCategoryIDByRootID(ownRoot, ownTop), DB_OK);
    EXPECT_EQ(ownTop, family) << "a root of its own, named after it";

    ASSERT_EQ(Cats()->MoveCategoryTree(top, places, placesTop, 0), DB_OK);
    roots.RemoveAll();
    ASSERT_EQ(Cats()->GetCategoryRootList(&roots), DB_OK);
    EXPECT_EQ(roots.Find(people), nullptr) << "a top category moved away takes its root along";
}

TEST_F(ACategoryInterface, copiesAndMergesKeepingTheSourcesAssignments)
{
    INT64 people = 0;
    const INT64 top = NewTree(u"People", &people);
    const INT64 family = NewCategory(top, people, u"Family");
    const INT64 anna = NewCategory(family, people, u"Anna");
    const INT64 a = MustAdd(u"a.jpg"), b = MustAdd(u"b.jpg"), c = MustAdd(u"c.jpg");
    const INT64 familyAssets[] = {a, b};
    ASSERT_EQ(Cats()->AddAssetsToCategory(family, familyAssets, 2), DB_OK);
    ASSERT_EQ(Cats()->AddAssetsToCategory(anna, &c, 1), DB_OK);
    ASSERT_EQ(Cats()->SetSortOrder(family, b, 7), DB_OK);

    INT64 copy = 0;
    ASSERT_EQ(Cats()->CopyCategoryTree(family, people, top, 0, &copy), DB_OK);
    ASSERT_GT(copy, 0);
    EXPECT_EQ(AssetsOf(copy), (std::vector<INT64>{a, b}));
    int order = -1;
    ASSERT_EQ(Cats()->GetSortOrder(copy, b, order), DB_OK);
    EXPECT_EQ(order, 0) << "copies are assigned with sort order 0";
    CDBCategoryTree copied;
    ASSERT_EQ(Cats()->GetCategoryTree(0, copy, 0, &copied), DB_OK);
    ASSERT_EQ(copied.GetCount(), 2u);
    CDBCategoryRec* annaCopy = copied.GetAt(2);
    EXPECT_EQ(Utf8(annaCopy->NAME), "Anna");
    EXPECT_EQ(annaCopy->PRNT_ID, copy);
    EXPECT_EQ(AssetsOf(annaCopy->CAT_ID), (std::vector<INT64>{c}));
    EXPECT_EQ(AssetsOf(family), (std::vector<INT64>{a, b})) << "the source keeps its assignments";

    ASSERT_EQ(Cats()->MergeCategories(anna, family), DB_OK);
    EXPECT_EQ(AssetsOf(family), (std::vector<INT64>{a, b, c}));
    EXPECT_EQ(AssetsOf(anna), (std::vector<INT64>{c})) << "the merge leaves the source as it was";
    EXPECT_EQ(Cats()->MergeCategories(0, family), DB_BAD_ARGUMENT);

    CollectionClass<CDBJoinCategoryAssetRec> withSubtree;
    ASSERT_EQ(Cats()->GetCategoryAssetJoinList(family, 1, 0, &withSubtree), DB_OK);
    EXPECT_EQ(withSubtree.GetCount(), 4u) << "family's three and Anna's one, each once";
}

TEST_F(ACategoryInterface, tellsWhichCategoriesHoldSomeOrAllOfASelection)
{
    INT64 people = 0;
    const INT64 top = NewTree(u"People", &people);
    const INT64 all = NewCategory(top, people, u"All"), some = NewCategory(top, people, u"Some");
    const INT64 ids[] = {MustAdd(u"a.jpg"), MustAdd(u"b.jpg"), MustAdd(u"c.jpg")};
    ASSERT_EQ(Cats()->AddAssetsToCategory(all, ids, 3), DB_OK);
    ASSERT_EQ(Cats()->AddAssetsToCategory(some, ids, 2), DB_OK);
    std::map<INT64, int> status;
    ASSERT_EQ(Cats()->GetCategoryStatusList(0, 0, 3, ids, &status), DB_OK);
    EXPECT_EQ(status.size(), 2u);
    EXPECT_EQ(status[all], 2);
    EXPECT_EQ(status[some], 1);
    const INT64 missing = 999999;
    const INT64 withMissing[] = {ids[0], missing};
    EXPECT_EQ(Cats()->AddAssetsToCategory(some, withMissing, 2), DB_REFERENCE_MISSING);
}

// A long list is answered from the pairs' keys in one pass, a short one
// asset by asset: both give what the assignments say, each asset counted
// once, removed assignments left out, another connection's new one seen.
TEST_F(ACategoryInterface, tellsTheSameOfLongAndShortSelectionsAsTheAssignmentsSay)
{
    INT64 places = 0;
    const INT64 top = NewTree(u"Places", &places);
    const INT64 cats[] = {NewCategory(top, places, u"Sea"), NewCategory(top, places, u"Hills"),
                          NewCategory(top, places, u"Town")};
    std::vector<INT64> assets;
    for (int i = 0; i < 40; ++i)
        assets.push_back(MustAdd(Widen("p" + std::to_string(i) + ".jpg")));
    // Sea holds every asset, Hills the even ones, Town every third; then
    // Hills loses the assets from 30 on.
    std::vector<INT64> even, third, late;
    for (int i = 0; i < 40; ++i)
    {
        if (i % 2 == 0)
            even.push_back(assets[size_t(i)]);
        if (i % 3 == 0)
            third.push_back(assets[size_t(i)]);
        if (i >= 30 && i % 2 == 0)
            late.push_back(assets[size_t(i)]);
    }
    ASSERT_EQ(Cats()->AddAssetsToCategory(cats[0], assets.data(), int(assets.size())), DB_OK);
    ASSERT_EQ(Cats()->AddAssetsToCategory(cats[1], even.data(), int(even.size())), DB_OK);
    ASSERT_EQ(Cats()->AddAssetsToCategory(cats[2], third.data(), int(third.size())), DB_OK);
    ASSERT_EQ(Cats()->RemoveAssetsFromCategory(cats[1], late.data(), int(late.size())), DB_OK);
    const auto expected = [&](const std::vector<int>& list) {
        std::set<int> distinct(list.begin(), list.end());
        int hills = 0, town = 0;
        for (int i : distinct)
        {
            hills += i % 2 == 0 && i < 30;
            town += i % 3 == 0;
        }
        const int n = int(distinct.size());
        std::map<INT64, int> status{{cats[0], 2}};
        if (hills)
            status[cats[1]] = hills == n ? 2 : 1;
        if (town)
            status[cats[2]] = town == n ? 2 : 1;
        return status;
    };
    const auto statusOf = [&](const std::vector<int>& list) {
        std::vector<INT64> ids;
        for (int i : list)
            ids.push_back(assets[size_t(i)]);
        std::map<INT64, int> status;
        EXPECT_EQ(Cats()->GetCategoryStatusList(0, 0, int(ids.size()), ids.data(), &status), DB_OK);
        return status;
    };
    std::vector<int> everyOne(40), everyOneTwice;
    std::iota(everyOne.begin(), everyOne.end(), 0);
    for (int i : everyOne)
        everyOneTwice.insert(everyOneTwice.end(), {i, i});
    const std::vector<std::vector<int>> lists = {everyOne, everyOneTwice, {0, 6, 12, 18, 24},
                                                 {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28},
                                                 {2}, {30, 31}, {3, 3, 3}};
    for (const auto& list : lists)
        EXPECT_EQ(statusOf(list), expected(list)) << list.size() << " listed, the first " << list[0];
    // Another connection assigns asset 31 to Hills: the next answer has it.
    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    const INT64 added = assets[31];
    ASSERT_EQ(other->GetCategoryInterface()->AddAssetsToCategory(cats[1], &added, 1), DB_OK);
    std::map<INT64, int> afterwards = expected(everyOne);
    afterwards[cats[1]] = 1;
    EXPECT_EQ(statusOf(everyOne), afterwards);
    EXPECT_EQ(statusOf({31}), (std::map<INT64, int>{{cats[0], 2}, {cats[1], 2}}));
}

TEST_F(ACategoryInterface, answersTheFailureOfARemovalHeldUpByAnotherConnection)
{
    INT64 people = 0;
    const INT64 top = NewTree(u"People", &people);
    const INT64 ids[] = {MustAdd(u"a.jpg"), MustAdd(u"b.jpg")};
    ASSERT_EQ(Cats()->AddAssetsToCategory(top, ids, 2), DB_OK);
    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    CDBJoinCategoryAssetTable* theirs = other->GetTableManager()->GetJoinCategoryAssetTable();
    CollectionClass<CDBJoinCategoryAssetRec> joins;
    ASSERT_EQ(theirs->GetJoinsByAsset(ids[0], joins), DB_OK);
    ASSERT_EQ(joins.GetCount(), 1u);
    ASSERT_EQ(theirs->SeekLiveID(joins.GetFirst()->ID), DB_OK);
    ASSERT_EQ(theirs->LockRecord(d4recNo(theirs->GetData())), DB_OK);
    EXPECT_EQ(Cats()->RemoveAssetsFromCategory(top, ids, 2), DB_LOCKED);
    theirs->UnlockTable(DB_OK);
    int flag = 0;
    ASSERT_EQ(Cats()->IsAssetCategorized(ids, &flag, 1), DB_OK);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(Cats()->RemoveAssetsFromCategory(top, ids, 2), DB_OK);
    EXPECT_TRUE(AssetsOf(top).empty());
}

TEST_F(ACategoryInterface, deletesASubtreeOnlyWhenAskedAndRefusesEveryWriteWhenReadOnly)
{
    INT64 people = 0;
    const INT64 top = NewTree(u"People", &people);
    const INT64 family = NewCategory(top, people, u"Family");
    NewCategory(family, people, u"Anna");
    const INT64 asset = MustAdd(u"a.jpg");
    ASSERT_EQ(Cats()->AddAssetsToCategory(family, &asset, 1), DB_OK);
    EXPECT_EQ(Cats()->DeleteCategory(family, 0), DB_IN_USE);
    EXPECT_EQ(Read(family).CAT_ID, family);

    core.reset();
    std::map<std::string, std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(Folder("cat")))
        before[entry.path().filename().string()] = ReadFile(entry.path().string());
    CDBConnection reader;
    ASSERT_EQ(reader.Connect(Widen(Folder("cat")).GetString(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
    CDBCategoryInterface* c = reader.GetCategoryInterface();
    CDBCategoryRootRec root;
    root.NAME = u"x";
    root.CAT_ROOTID = people;
    CDBCategoryRec record;
    record.CAT_ID = family;
    record.CAT_ROOTID = people;
    CDBJoinCategoryAssetRec join;
    INT64 out = 0;
    const int answers[] = {
        c->AddCategoryRoot(&root, &out, 1),
        c->EditCategoryRoot(&root),
        c->DeleteCategoryRoot(people),
        c->AddCategory(top, 0, &record),
        c->EditCategory(&record),
        c->DeleteCategory(family, 1),
        c->MoveCategoryTree(family, 0, 0, 0),
        c->CopyCategoryTree(family, people, top, 0, &out),
        c->MergeCategories(family, top),
        c->AddAssetsToCategory(top, &asset, 1),
        c->RemoveAssetsFromCategory(family, &asset, 1),
        c->UncategorizeAssets(&asset, 1),
        c->SetSortOrder(family, asset, 3),
        c->AddCategoryJoinRecord(&join),
        c->DeleteAllCatRoots(),
        c->DeleteAllCategories(),
        c->AddCategoryRootDirect(&root),
    };
    for (std::size_t i = 0; i < std::size(answers); ++i)
        EXPECT_EQ(answers[i], DB_READ_ONLY) << "writer " << i;
    reader.Disconnect();
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(ReadFile(Folder("cat") + name), bytes) << name;

    core = Connect("cat");
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(Cats()->DeleteCategory(family, 1), DB_OK);
    int flag = 1;
    ASSERT_EQ(Cats()->IsAssetCategorized(&asset, &flag, 1), DB_OK);
    EXPECT_EQ(flag, 0);
    CDBCategoryTree tree;
    ASSERT_EQ(Cats()->GetCategoryTree(0, top, 0, &tree), DB_OK);
    EXPECT_EQ(tree.GetCount(), 1u);
}

} // namespace category_interface_test
