// The values the catalog hands out: dates, ID lists and sets, record
// collections and vectors, root keys and the backup lists' orderings.
#include "Common/catalog/BackupOrder.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"
#include "Common/catalog/TableBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <vector>

namespace values_test {

namespace
{
CDBTimestamp At(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms)
{
    SYSTEMTIME st{year, month, 0, day, hour, minute, second, ms};
    CDBTimestamp t;
    t.FromSystemTime(st);
    return t;
}

std::vector<INT64> Ids(const CDBIDVector& v)
{
    return v.Ids();
}

CDBIDVector Vector(std::initializer_list<INT64> ids)
{
    CDBIDVector v;
    for (INT64 id : ids)
        v.Add(id);
    return v;
}

// Counts its destructions.
struct Counted
{
    explicit Counted(int* deaths) : deaths(deaths) {}
    virtual ~Counted() { ++*deaths; }
    int* deaths;
};
} // namespace

// ---- dates ---------------------------------------------------------------------

TEST(ACatalogDate, roundTripsTheLeapDayInstantThroughTextSystemTimeAndDay)
{
    const CDBTimestamp t = At(2008, 2, 29, 13, 5, 9, 250);
    EXPECT_EQ(t.ToText(), "20080229 13:05:09.250");

    CDBTimestamp fromText;
    fromText.FromText(Widen(t.ToText()).GetString());
    EXPECT_EQ(fromText.value, t.value);

    SYSTEMTIME st{};
    t.ToSystemTime(st);
    EXPECT_EQ(st.wYear, 2008);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 29);
    EXPECT_EQ(st.wHour, 13);
    EXPECT_EQ(st.wMinute, 5);
    EXPECT_EQ(st.wSecond, 9);
    EXPECT_EQ(st.wMilliseconds, 250);
    CDBTimestamp fromSystem;
    fromSystem.FromSystemTime(st);
    EXPECT_EQ(fromSystem.value, t.value);

    CDBDate day;
    day.FromText(Widen(t.ToText().substr(0, 8)).GetString());
    EXPECT_EQ(day.value, At(2008, 2, 29, 0, 0, 0, 0).value);
    EXPECT_EQ(day.ToText(), "20080229");
    EXPECT_EQ(CDBDate(t).value, day.value) << "a day made from an instant is its midnight";
    CDBDate fromFields;
    fromFields.FromSystemTime(st);
    EXPECT_EQ(fromFields.value, day.value) << "a day given calendar fields is normalised too";
}

TEST(ACatalogDate, comparesToTheMillisecond)
{
    CDBTimestamp a = At(2008, 2, 29, 13, 5, 9, 250), b = a;
    b.value += 9999;
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a < b);
    b.value += 1;
    EXPECT_LT(a, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(b.Compare(a), 1);

    CDBTimestamp small;
    small.value = 9999;
    EXPECT_TRUE(small.IsNull());
    small.value = 10000;
    EXPECT_FALSE(small.IsNull());
}

TEST(ACatalogDate, normalisesAddsDaysAndKeepsItsValueForImpossibleFields)
{
    EXPECT_EQ(CDBDate(At(2008, 2, 29, 23, 59, 59, 999)).value, At(2008, 2, 29, 0, 0, 0, 0).value);
    CDBTimestamp t = At(2008, 2, 28, 12, 0, 0, 0);
    t.AddDays(1);
    EXPECT_EQ(t.value, At(2008, 2, 29, 12, 0, 0, 0).value);

    CDBTimestamp kept = At(2008, 2, 29, 13, 5, 9, 250);
    kept.FromText(u"20081332 10:00:00.000");
    EXPECT_EQ(kept.value, At(2008, 2, 29, 13, 5, 9, 250).value);

    CDBTimestamp zero;
    zero.FromText(u"00000000 00:00:00.000");
    EXPECT_EQ(zero.value, 0u);
    EXPECT_EQ(zero.ToText(), "00000000 00:00:00.000");
    EXPECT_EQ(CDBDate().ToText(), "00000000");
}

// ---- ID lists and sets ------------------------------------------------------

struct IdCase
{
    const char* name;
    std::vector<INT64> self, other, intersect, merge, remove;
};

TEST(AnIDVector, intersectsMergesAndRemovesAsTheTableSays)
{
    const IdCase cases[] = {
        {"disjoint", {1, 2, 3}, {4, 5}, {}, {1, 2, 3, 4, 5}, {1, 2, 3}},
        {"duplicates here", {7, 3, 7, 9, 3}, {3, 7}, {7, 3, 7, 3}, {7, 3, 7, 9, 3}, {7, 9, 3}},
        {"duplicates there", {1, 2, 3}, {2, 2, 4, 4}, {2}, {1, 2, 3, 4}, {1, 3}},
        {"twice each side", {5, 5, 6, 5}, {5, 5}, {5, 5, 5}, {5, 5, 6, 5}, {6, 5}},
        {"empty here", {}, {1, 1}, {}, {1}, {}},
        {"empty there", {1, 1}, {}, {}, {1, 1}, {1, 1}},
        {"negative and large",
         {-1, INT64(1) << 40, 0},
         {0, INT64(1) << 40},
         {INT64(1) << 40, 0},
         {-1, INT64(1) << 40, 0},
         {-1}},
    };
    for (const IdCase& c : cases)
    {
        CDBIDVector other;
        other.AddArray(c.other.data(), int(c.other.size()));
        CDBIDVector a, b, r;
        a.AddArray(c.self.data(), int(c.self.size()));
        b.AddArray(c.self.data(), int(c.self.size()));
        r.AddArray(c.self.data(), int(c.self.size()));
        a.Intersect(other);
        b.Merge(other);
        r.RemoveIDs(other);
        EXPECT_EQ(Ids(a), c.intersect) << c.name;
        EXPECT_EQ(Ids(b), c.merge) << c.name;
        EXPECT_EQ(Ids(r), c.remove) << c.name;
        EXPECT_EQ(Ids(other), c.other) << c.name << ": the other list is left as it was";
    }
}

TEST(AnIDVector, intersectsTwoListsOfAHundredThousandIDs)
{
    constexpr int kCount = 100000;
    std::vector<INT64> evens(kCount), shuffled(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        evens[i] = INT64(i) * 2;
        shuffled[i] = INT64(i) * 3;
    }
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    CDBIDVector a, b;
    a.AddArray(evens.data(), kCount);
    b.AddArray(shuffled.data(), kCount);

    a.Intersect(b);
    // Multiples of 6 below 200,000, in a's order.
    ASSERT_EQ(a.GetCount(), (2 * kCount + 5) / 6);
    for (int i = 0; i < a.GetCount(); ++i)
        ASSERT_EQ(a.GetAt(i), INT64(i) * 6) << i;

    CDBIDVector merged;
    merged.AddArray(evens.data(), kCount);
    merged.Merge(b);
    EXPECT_EQ(merged.GetCount(), kCount + kCount - (2 * kCount + 5) / 6);
    merged.RemoveIDs(b);
    EXPECT_EQ(merged.GetCount(), kCount - (2 * kCount + 5) / 6);
}

TEST(AnIDVector, walksWithOneCursorAndAnswersZeroOutsideItself)
{
    CDBIDVector v = Vector({4, 8, 4});
    EXPECT_EQ(v.GetAt(-1), 0);
    EXPECT_EQ(v.GetAt(3), 0);
    EXPECT_EQ(v.GetAt(2), 4);
    INT64 id = -5;
    ASSERT_TRUE(v.GetFirst(id));
    EXPECT_EQ(id, 4);
    ASSERT_TRUE(v.GetNext(id));
    ASSERT_TRUE(v.GetNext(id));
    EXPECT_FALSE(v.GetNext(id));
    EXPECT_FALSE(v.GetNext(id)) << "past the end stays past the end";
    EXPECT_EQ(id, 4);

    ASSERT_TRUE(v.Contains(4));
    ASSERT_TRUE(v.GetNext(id)) << "the cursor stands one past the first match";
    EXPECT_EQ(id, 4);
    EXPECT_FALSE(v.Contains(9));
    EXPECT_FALSE(v.GetNext(id));

    CDBIDVector copy(v);
    EXPECT_EQ(Ids(copy), Ids(v));
    CDBIDVector empty;
    EXPECT_FALSE(empty.GetFirst(id));
    EXPECT_FALSE(empty.Contains(0));

    CDBIDSet set;
    set.Insert(5);
    set.Insert(5);
    EXPECT_TRUE(set.Contains(5));
    EXPECT_FALSE(set.Contains(6));
    EXPECT_EQ(set.GetCount(), 1u);
}

// ---- collections -----------------------------------------------------------

TEST(ACollection, refusesASecondKeyAndOwnsOnlyWhenItSaysSo)
{
    int deaths = 0;
    {
        CollectionClass<Counted> owning;
        auto* first = new Counted(&deaths);
        ASSERT_TRUE(owning.Add(3, first));
        Counted refused(&deaths);
        EXPECT_FALSE(owning.Add(3, &refused));
        EXPECT_EQ(owning.GetCount(), 1u);
        EXPECT_EQ(owning.Find(3), first);
        ASSERT_TRUE(owning.Add(1, new Counted(&deaths)));
        EXPECT_EQ(owning.GetFirst(), first) << "insertion order, not key order";
        EXPECT_NE(owning.GetNext(), nullptr);
        EXPECT_EQ(owning.GetNext(), nullptr);
        EXPECT_EQ(owning.GetNext(), nullptr);
    }
    EXPECT_EQ(deaths, 3) << "two owned records and the refused one on the stack";

    deaths = 0;
    Counted kept(&deaths);
    {
        CollectionClass<Counted> borrowed(false);
        ASSERT_TRUE(borrowed.Add(1, &kept));
    }
    EXPECT_EQ(deaths, 0);
    CollectionClass<Counted> empty;
    EXPECT_EQ(empty.GetFirst(), nullptr);
}

// Keys added in order, then out of order: every answer stays that of a plain
// map beside the insertion order, before and after the first key out of
// order, and again after emptying.
TEST(ACollection, findsAndRefusesAlikeWhetherItsKeysComeInOrderOrNot)
{
    struct Case
    {
        const char* what;
        std::vector<INT64> keys;
    };
    const Case cases[] = {
        {"ascending", {1, 2, 5, 9, 40}},
        {"ascending with repeats", {1, 2, 2, 5, 5, 9}},
        {"one out of order at the end", {10, 20, 30, 15}},
        {"a repeat after one out of order", {10, 20, 5, 20, 5, 30}},
        {"descending", {9, 7, 5, 3, 1, 3}},
        {"negative and zero", {-4, 0, -9, 0, 7}},
    };
    std::mt19937 random(7);
    std::vector<INT64> shuffled(300);
    std::iota(shuffled.begin(), shuffled.end(), 1);
    std::shuffle(shuffled.begin() + 100, shuffled.end(), random);
    shuffled.push_back(150);
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"100 in order, then 200 shuffled", shuffled});
    for (const Case& c : all)
    {
        int deaths = 0;
        CollectionClass<Counted> collection;
        for (int round = 0; round < 2; ++round)
        {
            std::map<INT64, Counted*> expected;
            std::vector<Counted*> order;
            for (INT64 key : c.keys)
            {
                auto* item = new Counted(&deaths);
                const bool fresh = expected.emplace(key, item).second;
                EXPECT_EQ(collection.Add(key, item), fresh) << c.what << ", key " << key;
                if (fresh)
                    order.push_back(item);
                else
                    delete item;
                EXPECT_EQ(collection.GetCount(), expected.size()) << c.what;
            }
            for (INT64 probe = -12; probe <= 320; ++probe)
            {
                auto it = expected.find(probe);
                EXPECT_EQ(collection.Find(probe), it == expected.end() ? nullptr : it->second)
                    << c.what << ", key " << probe;
            }
            EXPECT_EQ(collection.Items(), order) << c.what;
            const int before = deaths;
            collection.RemoveAll();
            EXPECT_EQ(deaths - before, int(order.size())) << c.what << ": each owned record destroyed once";
            EXPECT_EQ(collection.GetCount(), 0u);
            EXPECT_EQ(collection.Find(c.keys.front()), nullptr) << c.what;
        }
    }
}

TEST(ARecordVector, destroysItsRecordsUpToTheFirstEmptyEntryWhenOwning)
{
    int deaths = 0;
    Counted* after = new Counted(&deaths);
    {
        VectorClassBase<Counted> vector;
        vector.Add(new Counted(&deaths));
        vector.Add(nullptr);
        vector.Add(after);
        EXPECT_EQ(vector.GetCount(), 3u);
        EXPECT_NE(vector.GetFirst(), nullptr);
        EXPECT_EQ(vector.GetNext(), nullptr);
        EXPECT_EQ(vector.GetNext(), after);
        EXPECT_EQ(vector.GetNext(), nullptr);
    }
    EXPECT_EQ(deaths, 1);
    delete after;
}

// ---- folder roots ------------------------------------------------------------

namespace
{
CDBFolderRootRec* Root(INT64 id, const char16_t* type, const char16_t* name, const char16_t* disc)
{
    auto* r = new CDBFolderRootRec;
    r->FOLD_RT_ID = id;
    r->ROOT_TYPE = type;
    r->NAME = name;
    r->DISC_ID = disc;
    return r;
}
} // namespace

TEST(ARootKey, isTheKindAndTheVolumeOrShare)
{
    struct Case
    {
        const char16_t *type, *name, *disc, *key;
    };
    const Case cases[] = {
        {u"Local", u"/", u"4A2F-11C0", u"Local\\4A2F-11C0"},
        {u"local", u"/", u"4A2F-11C0", u"local\\4A2F-11C0"},
        {u"Remote", u"//server/photos", u"", u"Remote\\server/photos"},
        {u"REMOTE", u"xyshare", u"D", u"REMOTE\\share"},
        {u"Removable", u"/media/stick", u"0000ABCD", u"Removable\\0000ABCD"},
        {u"ShelfDisc", u"Holiday", u"77", u"ShelfDisc\\77"},
        {u"Unmarked", u"/mnt/x", u"12", u"Unmarked\\12"},
        {u"CD/DVD", u"/media/cdrom", u"C0DE", u"CD/DVD\\C0DE"},
        {u"", u"/", u"1", u""},
        {u"Floppy", u"/", u"1", u""},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CDBFolderRootRec> r(Root(1, c.type, c.name, c.disc));
        EXPECT_EQ(Narrow(r->GetRootKey().GetString()), Narrow(c.key)) << Narrow(c.type);
    }
}

TEST(AFolderRootList, findsByKeyWithoutCaseAddsUpToADuplicateAndCopiesLocalRoots)
{
    CDBFolderRootList list;
    ASSERT_TRUE(list.Add(1, Root(1, u"Remote", u"//server/photos", u"")));
    ASSERT_TRUE(list.Add(2, Root(2, u"local", u"/", u"4A2F-11C0")));
    ASSERT_TRUE(list.Add(3, Root(3, u"Other", u"/x", u"")));
    ASSERT_TRUE(list.Add(4, Root(4, u"LOCAL", u"/home", u"99")));
    ASSERT_NE(list.FindByRootKey(u"Local\\4A2F-11C0"), nullptr);
    EXPECT_EQ(list.FindByRootKey(u"LOCAL\\4a2f-11c0")->FOLD_RT_ID, 2);
    EXPECT_EQ(list.FindByRootKey(u"remote\\SERVER/photos")->FOLD_RT_ID, 1);
    EXPECT_EQ(list.FindByRootKey(u"")->FOLD_RT_ID, 3);
    EXPECT_EQ(list.FindByRootKey(u"Local\\nothing"), nullptr);

    RecordVector<CDBFolderRootRec> copies(true);
    list.CopyLocalRoots(copies);
    ASSERT_EQ(copies.GetCount(), 2u);
    EXPECT_EQ(copies.Items()[0]->FOLD_RT_ID, 2);
    EXPECT_EQ(copies.Items()[1]->FOLD_RT_ID, 4);
    EXPECT_NE(copies.Items()[0], list.Find(2)) << "an owning target gets copies";
    RecordVector<CDBFolderRootRec> views(false);
    views.Add(nullptr);
    list.CopyLocalRoots(views);
    ASSERT_EQ(views.GetCount(), 2u) << "the target is emptied first";
    EXPECT_EQ(views.Items()[0], list.Find(2));

    CDBFolderRootRec more[3];
    more[0].FOLD_RT_ID = 10;
    more[1].FOLD_RT_ID = 2;
    more[2].FOLD_RT_ID = 11;
    EXPECT_FALSE(list.AddRecords(more, 3));
    EXPECT_NE(list.Find(10), nullptr);
    EXPECT_EQ(list.Find(11), nullptr);
    EXPECT_TRUE(list.AddRecords(more, 0));
}

// ---- backup values -----------------------------------------------------------

TEST(ABackupValue, startsEmptyWithUpdateNumberOne)
{
    CBackupInfo info;
    EXPECT_EQ(info.updateNumber, 1u);
    EXPECT_EQ(info.rootID, 0);
    EXPECT_EQ(info.unitID, 0);
    EXPECT_EQ(info.time.dwLowDateTime | info.time.dwHighDateTime, 0u);
    EXPECT_TRUE(info.sourcePath.IsEmpty() && info.backupPath.IsEmpty() && info.label.IsEmpty());
    CBackupAsset asset;
    EXPECT_EQ(asset.ID, 0);
    EXPECT_EQ(asset.flags, 0u);
    EXPECT_TRUE(asset.firstPath.IsEmpty() && asset.secondPath.IsEmpty());

    info.sourcePath = u"/home";
    info.rootID = 4;
    info.serial = 9;
    CBackupInfo copy;
    copy = info;
    EXPECT_EQ(Narrow(copy.sourcePath.GetString()), "/home");
    EXPECT_EQ(copy.rootID, 4);
    EXPECT_EQ(copy.serial, 9u);
}

TEST(ABackupPathOrder, goesFolderByFolderAndIsAStrictWeakOrder)
{
    // In the expected order; entries on one line are equivalent.
    const std::vector<std::vector<const char16_t*>> ranks = {
        {u"/a.jpg"},
        {u"/home/A/x.jpg"},
        {u"/home/A/y.jpg"},
        {u"/home/A/B/a.jpg"},
        {u"/home/a/b/B.jpg", u"/HOME/A/B/b.jpg"},
        {u"/home/a/b/c.jpg"},
        {u"/home/A/B/C/a.jpg"},
        {u"/home/B/a.jpg"},
        {u"//server/share/a.jpg"},
        {u"//server/share//sub/a.jpg"},
        {u"/zz/a.jpg"},
        {u"nofolder.jpg", u"other.jpg"},
        {u""},
    };
    std::vector<std::pair<int, CString>> all;
    for (int rank = 0; rank < int(ranks.size()); ++rank)
        for (const char16_t* path : ranks[rank])
            all.emplace_back(rank, CString(path));
    for (const auto& [ra, pa] : all)
        for (const auto& [rb, pb] : all)
            EXPECT_EQ(BackupAssetByPath::Less(pa, pb), ra < rb)
                << Narrow(pa.GetString()) << " / " << Narrow(pb.GetString());

    // A sort of a shuffled list yields the ranks in order.
    std::vector<CBackupAsset> assets;
    for (int copy = 0; copy < 20; ++copy)
        for (const auto& [rank, path] : all)
        {
            CBackupAsset a;
            a.ID = rank;
            a.firstPath = path;
            assets.push_back(a);
        }
    std::shuffle(assets.begin(), assets.end(), std::mt19937(3));
    std::sort(assets.begin(), assets.end(), BackupAssetByPath());
    EXPECT_TRUE(std::is_sorted(assets.begin(), assets.end(),
                               [](const CBackupAsset& a, const CBackupAsset& b) { return a.ID < b.ID; }));
}

TEST(TheBackupListOrders, sortByIDRootUnitAndTimeAsTheEnginesExpect)
{
    std::vector<CBackupAsset> items(4);
    const INT64 ids[] = {0, 7, 3, 7};
    for (int i = 0; i < 4; ++i)
        items[i].ID = ids[i];
    std::sort(items.begin(), items.end(), BackupAssetByIDDescending());
    EXPECT_EQ(items[0].ID, 7);
    EXPECT_EQ(items[2].ID, 3);
    EXPECT_EQ(items[3].ID, 0);

    std::vector<CBackupInfo> units(5);
    const INT64 rootsAndUnits[][2] = {{2, 1}, {1, 9}, {1, 3}, {2, 0}, {1, 4}};
    const DWORD highs[] = {5, 0x80000000u, 5, 1, 2};
    for (int i = 0; i < 5; ++i)
    {
        units[i].rootID = rootsAndUnits[i][0];
        units[i].unitID = rootsAndUnits[i][1];
        units[i].time.dwHighDateTime = highs[i];
        units[i].serial = DWORD(i);
    }
    std::vector<CBackupInfo> byTime = units;
    std::stable_sort(byTime.begin(), byTime.end(), BackupInfoByTimeDescending());
    std::vector<DWORD> order;
    for (const CBackupInfo& u : byTime)
        order.push_back(u.serial);
    EXPECT_EQ(order, (std::vector<DWORD>{1, 0, 2, 4, 3})) << "unsigned times; equal times keep their order";

    std::stable_sort(units.begin(), units.end(), BackupInfoByRootAndUnit());
    order.clear();
    for (const CBackupInfo& u : units)
        order.push_back(u.serial);
    EXPECT_EQ(order, (std::vector<DWORD>{2, 4, 1, 3, 0}));
}

TEST(ADateRangeArray, keysItsCopiesOneTwoThreeInOrder)
{
    CDBDateRangeRec ranges[3];
    for (int i = 0; i < 3; ++i)
        ranges[i].Start.value = ranges[i].End.value = ULONGLONG(i + 1) * 864000000000ULL;
    CDBDateRangeArray array;
    array.AddRanges(ranges, 0);
    EXPECT_EQ(array.GetCount(), 0u);
    array.AddRanges(ranges, 3);
    ASSERT_EQ(array.GetCount(), 3u);
    for (long key = 1; key <= 3; ++key)
    {
        ASSERT_NE(array.Find(key), nullptr);
        EXPECT_NE(array.Find(key), &ranges[key - 1]) << "a copy";
        EXPECT_EQ(array.Find(key)->Start.value, ranges[key - 1].Start.value);
    }
    array.AddRanges(ranges, 1);
    EXPECT_EQ(array.GetCount(), 3u) << "key 1 is taken: the add is refused";

    CDBConverterIDs ids;
    for (INT64 id : ids.ids)
        EXPECT_EQ(id, 0);
    ids.ids[19] = 42;
    CDBConverterIDs copy(ids);
    EXPECT_EQ(copy.ids[19], 42);
}

} // namespace values_test
