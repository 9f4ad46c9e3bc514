// The map of entries a file operation removed or replaced, and how the
// browse-and-scan manager brings its listed folders up to date from it.
#include "Common/foundation/ThreadLib.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirEntryPathMap.h"
#include "Common/items/FolderFactory.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace path_map_test {

namespace
{
std::vector<std::string> Walk(CDirEntryPathMap& map, bool marked)
{
    std::vector<std::string> out;
    for (DirEntryRefCountPtr e = marked ? map.GetFirstMarked() : map.GetFirstRemoved(); !e.IsNull();
         e = marked ? map.GetNextMarked() : map.GetNextRemoved())
        out.push_back(N(e->GetFileName()));
    return out;
}
} // namespace

TEST(ADirEntryPathMap, keepsTheFirstEntryOfAPathAndMarksOnlyPresentPaths)
{
    ScratchFolder scratch;
    CDataManager dm(u"", 0);
    const std::string a = scratch.File("a.jpg"), b = scratch.File("b.jpg"), c = scratch.File("c.jpg");
    CDirEntryPathMap map;
    map.Add({});
    EXPECT_EQ(map.GetCount(), 0);
    DirEntryRefCountPtr ea = dm.GetDirEntry(W(a).c_str());
    map.Add(ea);
    map.Add(dm.GetDirEntry(W(b).c_str()));
    map.Add(dm.GetDirEntry(W(c).c_str()));
    map.Add(ea);
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_TRUE(map.Contains(W(a).c_str()));
    EXPECT_FALSE(map.Contains(W(scratch.Path("A.jpg")).c_str())); // file names are case-sensitive here
    EXPECT_EQ(map.GetState(W(a).c_str()), DDES_DIRENTRY_DELETED);

    EXPECT_TRUE(map.MarkReplaced(W(c).c_str()));
    EXPECT_TRUE(map.MarkReplaced(W(a).c_str()));
    EXPECT_FALSE(map.MarkReplaced(W(scratch.Path("d.jpg")).c_str()));
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.GetState(W(a).c_str()), DDES_FILE_REPLACED);
    // A second add of a marked path keeps its element and its state.
    map.Add(ea);
    EXPECT_EQ(map.GetState(W(a).c_str()), DDES_FILE_REPLACED);

    EXPECT_EQ(Walk(map, true), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    EXPECT_EQ(Walk(map, false), (std::vector<std::string>{"b.jpg"}));
    // After the end the walk gives nothing until it starts again.
    EXPECT_TRUE(map.GetNextMarked().IsNull());

    CDirEntryPathMap copy;
    copy.Add(dm.GetDirEntry(W(scratch.File("other.jpg")).c_str()));
    map.CopyTo(copy);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_FALSE(copy.Contains(W(scratch.Path("other.jpg")).c_str()));
    EXPECT_EQ(Walk(copy, true), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    EXPECT_EQ(copy.GetFirstMarked().GetSafe(), ea.GetSafe());

    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_TRUE(map.GetFirstMarked().IsNull());
    EXPECT_EQ(copy.GetCount(), 3);
}

TEST(ADirEntryPathMap, releasesItsHandlesWhenEmptied)
{
    ScratchFolder scratch;
    CDataManager dm(u"", 0);
    const int before = dm.GetCachedEntryCount();
    {
        CDirEntryPathMap map;
        map.Add(dm.GetDirEntry(W(scratch.File("a.jpg")).c_str()));
        EXPECT_GT(dm.GetCachedEntryCount(), before);
    }
    // The entry had no other holder: its last release dropped it from the cache.
    EXPECT_EQ(dm.GetCachedEntryCount(), before);
}

class AManagerAfterAFileOperation : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ThreadLib::Init(0); }
    void SetUp() override
    {
        dm.Initialize();
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            scratch.File(name);
        manager = std::make_unique<CBrowseAndScanManager>(&dm);
        CBrowseParam request;
        request.folders.Add(dm.GetDirEntry(W(scratch.path).c_str()));
        manager->StartBrowseThread(request, nullptr);
        // The browse fills the master list on its thread; wait until it did.
        bool results = false;
        for (int i = 0; i < 3000 && !(manager->FindByName(W(scratch.path).c_str(), listed, results) &&
                                      listed.GetCount() == 3);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(listed.GetCount(), 3);
    }
    void TearDown() override { manager.reset(); }

    CDirRefTable Listed()
    {
        CDirRefTable out;
        bool results = false;
        manager->FindByName(W(scratch.path).c_str(), out, results);
        return out;
    }

    ScratchFolder scratch;
    CDataManager dm{u"", 0};
    std::unique_ptr<CBrowseAndScanManager> manager;
    CDirRefTable listed;
};

TEST_F(AManagerAfterAFileOperation, swapsOnlyTheReplacedEntriesForFreshOnesInTheirPlaces)
{
    std::vector<LONG> before;
    for (int i = 0; i < listed.GetCount(); ++i)
        before.push_back(listed.GetAt(i)->GetUniqueID());

    // The operation touched a.jpg (removed) and b.jpg (overwritten); the
    // folder factory forgot both paths as the operation finished.
    CDirEntryPathMap map;
    for (int i = 0; i < listed.GetCount(); ++i)
    {
        const std::string name = N(listed.GetAt(i)->GetFileName());
        if (name == "a.jpg" || name == "b.jpg")
            map.Add(listed.GetAt(i));
    }
    ASSERT_EQ(map.GetCount(), 2);
    ASSERT_TRUE(map.MarkReplaced(W(scratch.Path("b.jpg")).c_str()));
    for (const char* name : {"a.jpg", "b.jpg"})
        dm.GetFolderFactory()->OnItemDeleted(W(scratch.Path(name)).c_str(), nullptr, FALSE);

    manager->ReplaceRenamedEntries(map);

    CDirRefTable after = Listed();
    ASSERT_EQ(after.GetCount(), 3);
    for (int i = 0; i < after.GetCount(); ++i)
    {
        const DirEntryRefCountPtr e = after.GetAt(i);
        const std::string name = N(e->GetFileName());
        if (name == "b.jpg")
        {
            EXPECT_NE(e->GetUniqueID(), before[size_t(i)]) << "the replaced file's entry is a fresh one";
            EXPECT_FALSE(e->HasSameAsset(listed.GetAt(i)));
            EXPECT_EQ(e.GetSafe(), dm.GetDirEntry(W(scratch.Path("b.jpg")).c_str()).GetSafe());
            DirEntryRefCountPtr parent;
            e->GetParent(parent, FALSE);
            ASSERT_FALSE(parent.IsNull());
            EXPECT_EQ(N(parent->GetPath(FALSE)), scratch.path);
        }
        else
            EXPECT_EQ(e->GetUniqueID(), before[size_t(i)]) << name << " was not replaced and stays";
    }
}

TEST_F(AManagerAfterAFileOperation, leavesTheListAloneForAMapWithoutReplacedEntries)
{
    CDirEntryPathMap map;
    for (int i = 0; i < listed.GetCount(); ++i)
        map.Add(listed.GetAt(i));
    for (int i = 0; i < listed.GetCount(); ++i)
        dm.GetFolderFactory()->OnItemDeleted(listed.GetAt(i)->GetPath(FALSE).GetText(), nullptr, FALSE);
    manager->ReplaceRenamedEntries(map);
    CDirRefTable after = Listed();
    ASSERT_EQ(after.GetCount(), listed.GetCount());
    for (int i = 0; i < after.GetCount(); ++i)
        EXPECT_EQ(after.GetAt(i).GetSafe(), listed.GetAt(i).GetSafe());
}

} // namespace path_map_test
