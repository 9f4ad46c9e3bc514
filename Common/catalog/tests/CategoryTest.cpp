// Categories and their assignments: paths, deletion of subtrees with their
// assignments, moves, damaged trees, merges, the XML import, and two
// connections assigning one pair at once.
#include "CatalogTestSupport.h"

#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/XmlDocument.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Index4.h"

#include <latch>
#include <thread>

namespace category_test {

using namespace cattest;

class Categories : public PhotosCatalogTest
{
protected:
    CDBCategoryTable* Cats() { return manager->GetCategoryTable(); }
    CDBCategoryRootTable* Roots() { return manager->GetCategoryRootTable(); }
    CDBJoinCategoryAssetTable* Joins() { return manager->GetJoinCategoryAssetTable(); }
    INT64 Path(const CString& path, int* created = nullptr)
    {
        int made = 0;
        INT64 id = 0;
        EXPECT_EQ(Cats()->FindOrCreateByPath(path, 3, made, id), DB_OK) << Utf8(path);
        if (created)
            *created = made;
        return id;
    }
    std::string PathOf(INT64 id)
    {
        CString text;
        EXPECT_EQ(Cats()->GetCategoryPath(id, text), DB_OK);
        return Utf8(text);
    }
    bool Assigned(INT64 category, INT64 asset)
    {
        int exists = 0;
        EXPECT_EQ(Joins()->JoinExists(category, asset, exists), DB_OK);
        return exists != 0;
    }
};

TEST_F(Categories, areFoundOrCreatedByPathsWithEmptyLevelsToo)
{
    int created = 0;
    const INT64 paris = Path(u"Places\\Europe\\\\Paris", &created);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(PathOf(paris), "Places\\Europe\\\\Paris");
    // The root by its exact name; the levels below without case.
    EXPECT_EQ(Path(u"Places\\EUROPE\\\\paris", &created), paris);
    EXPECT_EQ(created, 0);
    CDBCategoryRootRec root;
    ASSERT_EQ(Roots()->GetRootByName(u"Places", root), DB_OK);
    EXPECT_EQ(root.ICON_ID, 3);
    EXPECT_EQ(Roots()->GetRootByName(u"places", root), DB_NOT_FOUND);
    CDBCategoryRec top;
    ASSERT_EQ(Cats()->GetRootCategory(root.CAT_ROOTID, top), DB_OK);
    EXPECT_EQ(Utf8(top.NAME), "Places");
    EXPECT_EQ(top.PRNT_ID, 0);
    CString text = u"kept: ";
    ASSERT_EQ(Cats()->GetCategoryPath(top.CAT_ID, text), DB_OK);
    EXPECT_EQ(Utf8(text), "kept: Places");
}

TEST_F(Categories, takeTheirAssignmentsWithThemWhenASubtreeIsDeleted)
{
    const INT64 a = MustAdd(u"a.jpg");
    const INT64 b = MustAdd(u"b.jpg");
    const INT64 europe = Path(u"Places\\Europe");
    const INT64 paris = Path(u"Places\\Europe\\Paris");
    const INT64 asia = Path(u"Places\\Asia");
    const INT64 both[] = {a, b};
    ASSERT_EQ(Joins()->AddAssetsToCategory(paris, both, 2), DB_OK);
    ASSERT_EQ(Joins()->AddAssetsToCategory(europe, both, 1), DB_OK);
    ASSERT_EQ(Joins()->AddAssetsToCategory(asia, both, 2), DB_OK);
    // Already assigned: still fine, the others are added.
    ASSERT_EQ(Joins()->AddAssetsToCategory(europe, both, 2), DB_OK);
    EXPECT_TRUE(Assigned(europe, b));
    int has = 0;
    ASSERT_EQ(Cats()->SubtreeHasAssets(europe, has), DB_OK);
    EXPECT_EQ(has, 1);

    ASSERT_EQ(Cats()->DeleteRecord(europe), DB_OK);
    for (INT64 id : {europe, paris})
    {
        CDBCategoryRec gone;
        gone.CAT_ID = id;
        EXPECT_EQ(Cats()->GetRecordByID(gone), DB_NOT_FOUND);
        EXPECT_FALSE(Assigned(id, a));
        EXPECT_FALSE(Assigned(id, b));
    }
    EXPECT_TRUE(Assigned(asia, a));
    const INT64 missing[] = {a, 99999};
    ASSERT_EQ(Joins()->RemoveAssetsFromCategory(asia, missing, 2), DB_OK);
    EXPECT_FALSE(Assigned(asia, a));
    EXPECT_TRUE(Assigned(asia, b));
    CDBJoinCategoryAssetRec ghost;
    ghost.CAT_ID = asia;
    ghost.ASSET_ID = 99999;
    EXPECT_EQ(Joins()->AddRecord(ghost, 1), DB_REFERENCE_MISSING);
    ghost.ASSET_ID = b;
    EXPECT_EQ(Joins()->AddRecord(ghost, 1), DB_EXISTS);
}

TEST_F(Categories, moveWithinAndAcrossRootsButNeverBelowThemselves)
{
    const INT64 paris = Path(u"Places\\Europe\\Paris");
    const INT64 europe = Path(u"Places\\Europe");
    const INT64 asia = Path(u"Places\\Asia");
    const INT64 people = Path(u"People");
    CDBCategoryRec peopleTop;
    peopleTop.CAT_ID = people;
    ASSERT_EQ(Cats()->GetRecordByID(peopleTop), DB_OK);

    CDBCategoryRec europeRecord;
    europeRecord.CAT_ID = europe;
    ASSERT_EQ(Cats()->GetRecordByID(europeRecord), DB_OK);
    // Within its root only the moved category changes.
    ASSERT_EQ(Cats()->MoveTree(europe, europeRecord.CAT_ROOTID, asia), DB_OK);
    EXPECT_EQ(PathOf(paris), "Places\\Asia\\Europe\\Paris");
    for (INT64 target : {europe, paris})
        EXPECT_EQ(Cats()->MoveTree(europe, peopleTop.CAT_ROOTID, target), DB_BAD_ARGUMENT);
    ASSERT_EQ(Cats()->MoveTree(europe, peopleTop.CAT_ROOTID, people), DB_OK);
    EXPECT_EQ(PathOf(paris), "People\\Europe\\Paris");
    CDBCategoryRec moved;
    moved.CAT_ID = paris;
    ASSERT_EQ(Cats()->GetRecordByID(moved), DB_OK);
    EXPECT_EQ(moved.CAT_ROOTID, peopleTop.CAT_ROOTID);

    // A damaged tree whose parents form a cycle stops the walks.
    ASSERT_EQ(Cats()->SeekLiveID(europe), DB_OK);
    ASSERT_EQ(Cats()->LockRecord(d4recNo(Cats()->GetData())), DB_OK);
    Cats()->SetInt64("PRNT_ID", paris);
    ASSERT_EQ(Cats()->WriteCurrentRecord(), DB_OK);
    ASSERT_EQ(Cats()->UnlockTable(DB_OK), DB_OK);
    CString text;
    EXPECT_EQ(Cats()->GetCategoryPath(paris, text), DB_CANNOT_REPAIR);
    CDBIDVector ids;
    EXPECT_EQ(Cats()->GetSubtreeIDs(paris, ids), DB_CANNOT_REPAIR);
    EXPECT_EQ(ids.GetCount(), 0);
}

TEST_F(Categories, renameAFoundRootAndSetItsIconInOneEditOnImport)
{
    Path(u"Places\\Europe");
    CXMLVorDatabase document;
    auto* places = new CXMLCategory;
    places->Name = u"places";
    places->NewName = u"Travel";
    places->IconID = 9;
    auto* asia = new CXMLCategory;
    asia->Name = u"Asia";
    places->AddChild(asia);
    auto* hidden = new CXMLCategory;
    hidden->Name = u"Hidden";
    hidden->Attributes = 4;
    places->AddChild(hidden);
    document.AddCategory(places);
    ASSERT_EQ(Cats()->ImportXML(nullptr, &document, 0), DB_OK);
    CDBCategoryRootRec root;
    ASSERT_EQ(Roots()->GetRootByName(u"Travel", root), DB_OK);
    EXPECT_EQ(root.ICON_ID, 9);
    int created = 0;
    Path(u"Travel\\Asia", &created);
    EXPECT_EQ(created, 0);
    Path(u"Travel\\Hidden", &created);
    EXPECT_EQ(created, 1);

    CXMLVorDatabase exported;
    ASSERT_EQ(Cats()->ExportXML(&exported), DB_OK);
    ASSERT_EQ(exported.GetCategoryCount(), 1);
    EXPECT_EQ(Utf8(exported.GetCategory(0)->Name), "Travel");
    EXPECT_EQ(exported.GetCategory(0)->IconID, 9);
    EXPECT_EQ(exported.GetCategory(0)->GetChildCount(), 3);
}

// Two connections assign the same pairs at the same moment: one row each.
TEST_F(Categories, assignedByTwoConnectionsAtOnceGetOneRowPerPair)
{
    std::vector<INT64> assets;
    for (int i = 0; i < 30; ++i)
        assets.push_back(MustAdd(Widen("a" + std::to_string(i) + ".jpg")));
    const INT64 category = Path(u"Places\\Paris");
    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    std::latch start(2);
    int mine = -1, theirs = -1;
    std::thread a([&] {
        start.arrive_and_wait();
        mine = Joins()->AddAssetsToCategory(category, assets.data(), int(assets.size()));
    });
    std::thread b([&] {
        start.arrive_and_wait();
        theirs = other->GetTableManager()->GetJoinCategoryAssetTable()->AddAssetsToCategory(
            category, assets.data(), int(assets.size()));
    });
    a.join();
    b.join();
    EXPECT_EQ(mine, DB_OK);
    EXPECT_EQ(theirs, DB_OK);
    CollectionClass<CDBJoinCategoryAssetRec> joins;
    ASSERT_EQ(Joins()->GetJoinsByCategory(category, joins), DB_OK);
    EXPECT_EQ(joins.GetCount(), int(assets.size()));
}

// A query walks every row whatever tag the table had selected (a tag of
// deleted pairs only, here), and selects that tag again when it ends.
// A list of assets joins a category alike inside a bracket (the category
// looked for until a join is made) and outside: a pair already assigned
// kept single, a missing asset ending the list with 1057, a missing category
// refused; a category given as found is still looked for while its table
// is not held whole.
TEST_F(Categories, joinAListOfAssetsAlikeInsideABracketAndOutside)
{
    std::vector<INT64> assets;
    for (int i = 0; i < 4; ++i)
        assets.push_back(MustAdd(Widen("list" + std::to_string(i) + ".jpg")));
    const INT64 missingAsset = assets.back() + 1000;
    const INT64 missingCategory = 987654;
    struct Case
    {
        std::vector<INT64> list;
        bool missing; // into a category that does not exist
        int status;
        std::vector<INT64> joined;
    } cases[] = {
        {{assets[0], assets[1], assets[0], assets[2]}, false, DB_OK, {assets[0], assets[1], assets[2]}},
        {{assets[3], assets[1], missingAsset, assets[2]}, false, DB_REFERENCE_MISSING, {assets[1], assets[3]}},
        {{assets[0], assets[1]}, true, DB_REFERENCE_MISSING, {}},
    };
    for (bool inside : {false, true})
    {
        int n = 0;
        for (const Case& c : cases)
        {
            const INT64 category =
                c.missing ? missingCategory : Path(Widen("Lists\\" + std::to_string(inside) + "." + std::to_string(n)));
            if (n == 1) // one pair assigned before the list comes
            {
                ASSERT_EQ(Joins()->AddAssetsToCategory(category, &assets[1], 1), DB_OK);
            }
            if (inside)
            {
                ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS |
                                                  CDBConnectionCore::OPTIMIZE_CATEGORIES),
                          DB_OK);
                ASSERT_TRUE(Cats()->HeldWhole());
            }
            EXPECT_EQ(Joins()->AddAssetsToCategory(category, c.list.data(), int(c.list.size())), c.status)
                << inside << " " << n;
            if (inside)
            {
                ASSERT_EQ(core->EndOptimization(), DB_OK);
            }
            std::vector<INT64> joined; // each pair as often as it has rows
            for (INT64 asset : assets)
            {
                CollectionClass<CDBJoinCategoryAssetRec> joins;
                ASSERT_EQ(Joins()->GetJoinsByAsset(asset, joins), DB_OK);
                for (auto* j : joins.Items())
                    if (j->CAT_ID == category)
                        joined.push_back(asset);
            }
            EXPECT_EQ(joined, c.joined) << inside << " " << n;
            ++n;
        }
    }
    ASSERT_FALSE(Cats()->HeldWhole());
    CDBJoinCategoryAssetRec join;
    join.CAT_ID = missingCategory;
    join.ASSET_ID = assets[0];
    EXPECT_EQ(Joins()->AddRecord(join, 0, true), DB_REFERENCE_MISSING);
}

TEST_F(Categories, areFoundByAssetWhateverTagTheJoinTableHadSelected)
{
    const INT64 asset = MustAdd(u"tagged.jpg");
    const INT64 category = Path(u"Places\\Rome");
    const INT64 other = Path(u"Places\\Oslo");
    CDBJoinCategoryAssetRec join;
    join.CAT_ID = category;
    join.ASSET_ID = asset;
    ASSERT_EQ(Joins()->AddRecord(join, 0), DB_OK);
    join.CAT_ID = other;
    ASSERT_EQ(Joins()->AddRecord(join, 0), DB_OK);
    ASSERT_EQ(Joins()->RemoveAssetsFromCategory(other, &asset, 1), DB_OK);
    for (const char* tag : {"CAJDELTAG", "ID_ND_TAG", "ASS_ID_TAG", ""})
    {
        ASSERT_EQ(Joins()->SelectTag(*tag ? tag : nullptr), *tag != 0) << tag;
        CollectionClass<CDBJoinCategoryAssetRec> joins;
        ASSERT_EQ(Joins()->GetJoinsByAsset(asset, joins), DB_OK) << tag;
        ASSERT_EQ(joins.GetCount(), 1u) << tag;
        EXPECT_EQ(joins.Items()[0]->CAT_ID, category);
        TAG4* selected = d4tagSelected(Joins()->GetData());
        EXPECT_STREQ(selected ? t4alias(selected) : "", tag);
    }
}

// Another catalog merged in: roots joined without case, a deleted pair
// revived, a live pair kept single.
class CategoryMerge : public Categories
{
};

TEST_F(CategoryMerge, joinsRootsWithoutCaseRevivesDeletedPairsAndNeverDoublesLiveOnes)
{
    const INT64 a = MustAdd(u"a.jpg");
    const INT64 b = MustAdd(u"b.jpg");
    const INT64 paris = Path(u"Places\\Paris");
    const INT64 both[] = {a, b};
    ASSERT_EQ(Joins()->AddAssetsToCategory(paris, both, 2), DB_OK);
    ASSERT_EQ(Joins()->RemoveAssetsFromCategory(paris, both, 1), DB_OK); // a's pair deleted

    // The other catalog: the same tree under "PLACES", both assets assigned,
    // and a tree without assignments.
    CreateCatalog("other");
    auto source = Connect("other");
    ASSERT_NE(source, nullptr);
    CDBTableManager* theirs = source->GetTableManager();
    int created = 0;
    INT64 theirParis = 0, theirLonely = 0;
    ASSERT_EQ(theirs->GetCategoryTable()->FindOrCreateByPath(u"PLACES\\paris", 0, created, theirParis), DB_OK);
    ASSERT_EQ(theirs->GetCategoryTable()->FindOrCreateByPath(u"Lonely\\x", 0, created, theirLonely), DB_OK);
    const INT64 theirRoot = AddRoot(theirs, RootRecord(u"/", u"Local", u"A"));
    INT64 theirFolder = 0;
    ASSERT_EQ(theirs->GetFolderTable()->GetFolderByPath(theirRoot, u"Photos", 1, 0, created, theirFolder, nullptr),
              DB_OK);
    std::vector<INT64> theirAssets;
    for (const char16_t* name : {u"a.jpg", u"b.jpg"})
    {
        CDBAssetRec r;
        r.FOLDER_ID = theirFolder;
        r.FILE_TP_ID = 2;
        r.NAME = name;
        ASSERT_EQ(theirs->GetAssetTable()->AddRecord(r), DB_OK);
        theirAssets.push_back(r.ASSET_ID);
    }
    ASSERT_EQ(theirs->GetJoinCategoryAssetTable()->AddAssetsToCategory(theirParis, theirAssets.data(), 2), DB_OK);

    // The merges before the joins' map the categories and assets.
    ASSERT_EQ(Roots()->MergeFrom(theirs->GetCategoryRootTable(), 0, nullptr), DB_OK);
    ASSERT_EQ(Cats()->MergeFrom(theirs->GetCategoryTable(), 0, nullptr), DB_OK);
    EXPECT_EQ(Cats()->LookupMergeID(theirParis), paris);
    CDBCategoryRootRec lonely;
    EXPECT_EQ(Roots()->GetRootByName(u"Lonely", lonely), DB_NOT_FOUND);
    Table()->ClearMergeIDs();
    Table()->InsertMergeID(theirAssets[0], a);
    Table()->InsertMergeID(theirAssets[1], b);
    ASSERT_EQ(Joins()->MergeFrom(theirs->GetJoinCategoryAssetTable(), 0, nullptr), DB_OK);
    CollectionClass<CDBJoinCategoryAssetRec> joins;
    ASSERT_EQ(Joins()->GetJoinsByCategory(paris, joins), DB_OK);
    std::vector<INT64> assigned;
    for (auto* j : joins.Items())
        assigned.push_back(j->ASSET_ID);
    std::sort(assigned.begin(), assigned.end());
    EXPECT_EQ(assigned, (std::vector<INT64>{a, b}));
    // Removing the asset leaves it in no category.
    ASSERT_EQ(Joins()->DeleteJoinsOfAsset(b), DB_OK);
    EXPECT_FALSE(Assigned(paris, b));
}

} // namespace category_test
