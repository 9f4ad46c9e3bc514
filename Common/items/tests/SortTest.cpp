#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "RecordValues.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace sort_test {

namespace
{
class AnEntrySort : public ::testing::Test
{
protected:
    DirEntryRefCountPtr Make(const std::string& name, bool folder = false)
    {
        std::string path = folder ? scratch.Folder(name) : scratch.File(name);
        DirEntryRefCountPtr e = dm.GetDirEntry(W(path).c_str());
        keep.push_back(e);
        return e;
    }
    static void SetInt(const DirEntryRefCountPtr& e, int field, INT64 v)
    {
        // The image type (43) is an item of the image-type list.
        if (field == 43)
            e->GetAsset()->SetImageTypeCode(static_cast<DWORD>(v));
        else
            SetRecordNumber(e, field, static_cast<double>(v));
    }
    std::vector<std::string> NamesOf(const CDirRefTable& t)
    {
        std::vector<std::string> names;
        for (int i = 0; i < t.GetCount(); ++i)
            names.push_back(N(t.GetAt(i)->GetFileName()));
        return names;
    }

    ScratchFolder scratch;
    CDataManager dm{u"", 0};
    std::vector<DirEntryRefCountPtr> keep;
};

using Names = std::vector<std::string>;
} // namespace

TEST_F(AnEntrySort, putsImg2BeforeImg10OnlyWithLogicalNames)
{
    CDirRefTable t;
    t.Add(Make("img10.jpg"));
    t.Add(Make("IMG2.jpg"));
    t.Add(Make("img1.jpg"));
    dm.SetUseLogicalNameOrder(TRUE);
    t.Sort(&dm, 4, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(NamesOf(t), (Names{"img1.jpg", "IMG2.jpg", "img10.jpg"}));
    t.Sort(&dm, 4, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(NamesOf(t), (Names{"img10.jpg", "IMG2.jpg", "img1.jpg"}));
    dm.SetUseLogicalNameOrder(FALSE);
    t.Sort(&dm, 4, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(NamesOf(t), (Names{"img1.jpg", "img10.jpg", "IMG2.jpg"}));
}

TEST_F(AnEntrySort, keepsFoldersFirstInBothDirections)
{
    CDirRefTable t;
    t.Add(Make("b.jpg"));
    t.Add(Make("zeta", true));
    t.Add(Make("a.jpg"));
    t.Add(Make("alpha", true));
    for (int descending : {0, 1})
    {
        t.Sort(&dm, 4, descending, 0, 1, 0, 0, 0);
        Names n = NamesOf(t);
        EXPECT_EQ(n[0] == "alpha" || n[0] == "zeta", true);
        EXPECT_EQ(n[1] == "alpha" || n[1] == "zeta", true);
        EXPECT_EQ(n[0], descending ? "zeta" : "alpha");
        EXPECT_EQ(n[2], descending ? "b.jpg" : "a.jpg");
    }
}

TEST_F(AnEntrySort, comparesEqualPositionsAsEqualAndKeepsTheirOrder)
{
    CDirRefTable t;
    const struct
    {
        const char* name;
        int position;
    } rows[] = {{"c.jpg", 2}, {"a.jpg", 1}, {"d.jpg", 1}, {"b.jpg", 2}, {"e.jpg", -1}, {"f.jpg", 1}};
    for (const auto& r : rows)
    {
        DirEntryRefCountPtr e = Make(r.name);
        e->SetCustomPosition(r.position);
        t.Add(e);
    }
    for (int descending : {0, 1}) // positions ignore the direction
    {
        t.Sort(&dm, 21, descending, 0, 0, 0, 1, 0);
        EXPECT_EQ(NamesOf(t), (Names{"a.jpg", "d.jpg", "f.jpg", "c.jpg", "b.jpg", "e.jpg"}));
        EXPECT_EQ(CMetadataSorter::Compare(t.GetAt(0), t.GetAt(1)), 0);
        EXPECT_EQ(CMetadataSorter::Compare(t.GetAt(1), t.GetAt(0)), 0);
        EXPECT_LT(CMetadataSorter::Compare(t.GetAt(2), t.GetAt(3)), 0);
    }
}

TEST_F(AnEntrySort, putsEntriesWithoutAValueLastInBothDirections)
{
    for (int key : {21, 44, 45, 46, 48})
        for (int descending : {0, 1})
        {
            CDirRefTable t;
            DirEntryRefCountPtr none = Make("none" + std::to_string(key) + std::to_string(descending) + ".jpg");
            DirEntryRefCountPtr small = Make("s" + std::to_string(key) + std::to_string(descending) + ".jpg");
            DirEntryRefCountPtr large = Make("l" + std::to_string(key) + std::to_string(descending) + ".jpg");
            for (auto [e, size] : {std::pair{small, 10}, std::pair{large, 20}})
                for (int field : {21, 39, 41, 42, 43, 44})
                    SetInt(e, field, size);
            t.Add(none);
            t.Add(large);
            t.Add(small);
            t.Sort(&dm, key, descending, 0, 0, 0, 0, 0);
            EXPECT_TRUE(t.GetAt(2) == none) << key << " " << descending;
            EXPECT_TRUE(t.GetAt(0) == (descending ? large : small)) << key << " " << descending;
        }
}

TEST_F(AnEntrySort, comparesPixelCountsWithoutThirtyTwoBitOverflow)
{
    DirEntryRefCountPtr huge = Make("huge.jpg"), small = Make("small.jpg");
    SetInt(huge, 44, 70000);
    SetInt(huge, 41, 70000); // 4.9e9 pixels: past 32 bits
    SetInt(small, 44, 1000);
    SetInt(small, 41, 1000);
    CDirRefTable t;
    t.Add(huge);
    t.Add(small);
    t.Sort(&dm, 48, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(t.GetAt(0) == small);
    EXPECT_TRUE(t.GetAt(1) == huge);
}

TEST_F(AnEntrySort, sortsSizeTextLikeTheSizeAsRealNumbers)
{
    CDirRefTable t;
    t.Add(Make("big.jpg"));
    t.Add(Make("tiny.jpg"));
    t.Add(Make("mid.jpg"));
    std::ofstream(scratch.Path("big.jpg")) << std::string(5000, 'x');
    std::ofstream(scratch.Path("mid.jpg")) << std::string(900, 'x');
    for (int key : {8, 9})
    {
        t.Sort(&dm, key, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(NamesOf(t), (Names{"tiny.jpg", "mid.jpg", "big.jpg"})) << key;
    }
}

TEST_F(AnEntrySort, sortsByFullPathIgnoringCase)
{
    CDirRefTable t;
    t.Add(Make("B.jpg"));
    t.Add(Make("a.jpg"));
    t.Add(Make("c.jpg"));
    t.SortByPath();
    EXPECT_EQ(NamesOf(t), (Names{"a.jpg", "B.jpg", "c.jpg"}));
}

} // namespace sort_test
