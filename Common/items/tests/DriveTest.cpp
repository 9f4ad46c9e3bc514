// Volumes that come and go: a catalogued removable volume turns into its
// unmounted root and back, driven by an injected mount table.
#include "Platform/win32/WideString.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/FolderRecords.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Volumes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace drive_test {

namespace
{
// A catalog of volume records; it notes any call made while the calling
// thread holds DirEntryLock.
class CatalogManager : public CDataManager
{
public:
    CatalogManager() : CDataManager(u"", 0) {}
    BOOL FindCatalogRoot(CEntryFolderRootRec& record) override
    {
        Note();
        for (auto& r : roots)
            if (r.rootType == record.rootType && r.discId == record.discId)
            {
                record = r;
                return TRUE;
            }
        return FALSE;
    }
    BOOL AddCatalogRoot(CEntryFolderRootRec& record) override
    {
        Note();
        if (!catalogues)
            return FALSE;
        record.rootId = static_cast<INT64>(roots.size()) + 1;
        roots.push_back(record);
        return TRUE;
    }
    BOOL EditCatalogRoot(const CEntryFolderRootRec&) override
    {
        Note();
        return TRUE;
    }
    void Note()
    {
        ++calls;
        DWORD owner = std::atomic_ref<DWORD>(GetDirEntryLock()->OwningThread).load();
        if (owner == GetCurrentThreadId())
            ++callsUnderLock;
    }
    std::vector<CEntryFolderRootRec> roots;
    bool catalogues = true;
    int calls = 0;
    int callsUnderLock = 0;
};

class Drives : public ::testing::Test
{
protected:
    void SetUp() override
    {
        card = scratch.Folder("card");
        scratch.File("card/a.jpg");
        const std::string sys = scratch.Path("sys");
        for (auto [disk, removable] : {std::pair{"sda", "0"}, {"sdzz", "1"}})
        {
            std::filesystem::create_directories(sys + "/block/" + disk + "/device");
            std::ofstream(sys + "/block/" + disk + "/removable") << removable << "\n";
        }
        win32::SetSysfsRootForTests(sys);
        Mount(true);
    }
    void TearDown() override
    {
        win32::SetMountTableFileForTests("");
        win32::SetSysfsRootForTests("");
    }
    void Mount(bool withCard)
    {
        std::ofstream table(scratch.Path("mountinfo"), std::ios::trunc);
        table << "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                 "22 21 0:21 / /proc rw,nosuid - proc proc rw\n";
        if (withCard)
            table << "30 21 8:209 / " << card << " rw,nosuid shared:5 - vfat /dev/sdzz1 rw,fmask=0022\n";
        table.close();
        win32::SetMountTableFileForTests(scratch.Path("mountinfo"));
    }
    ScratchFolder scratch;
    std::string card;
};
} // namespace

TEST_F(Drives, aRemovedCataloguedVolumeBecomesItsUnmountedRootAndComesBack)
{
    CatalogManager dm;
    dm.Initialize();
    CFolderFactory& factory = *dm.GetFolderFactory();
    factory.RefreshDrives();
    DirEntryRefCountPtr root = dm.GetDirEntry(W(card).c_str());
    DirEntryRefCountPtr file = dm.GetDirEntry(W(card + "/a.jpg").c_str());
    ASSERT_FALSE(root.IsNull());
    DirEntryRefCountPtr parent;
    root->GetParent(parent, FALSE);
    EXPECT_TRUE(parent == factory.GetFixedRoot(CFolderFactory::Computer)) << "a drive hangs below Computer";
    EXPECT_EQ(N(file->GetAssetFolderPath()), card);
    EXPECT_EQ(N(file->GetAssetName()), "a.jpg");

    int ntfs = 0;
    INT64 id = factory.GetRootID(W(card).c_str(), u"", nullptr, 2, TRUE, &ntfs);
    ASSERT_EQ(id, 1);
    ASSERT_EQ(dm.roots.size(), 1u);
    EXPECT_EQ(N(dm.roots[0].rootType), "Removable");
    EXPECT_EQ(dm.roots[0].discId.GetLength(), 8);

    CDriveWatcher watcher(&factory, MakeMountTableDriveSource());
    EXPECT_EQ(watcher.Poll(nullptr), 0);
    Mount(false);
    CDirRefTable answers;
    EXPECT_EQ(watcher.Poll(&answers), 1);
    ASSERT_EQ(answers.GetCount(), 1);
    EXPECT_TRUE(answers.GetAt(0) == root);
    EXPECT_EQ(N(root->GetPath(FALSE)), "<Unmounted [1]>");
    EXPECT_TRUE(dm.GetDirEntry(u"<Unmounted [1]>") == root);
    // The items below keep their paths relative to the volume's root, so
    // they follow its text.
    EXPECT_EQ(N(file->GetPath(FALSE)), "<Unmounted [1]>/a.jpg");
    EXPECT_EQ(N(file->GetAsset()->GetRelativePath()), "a.jpg");
    EXPECT_TRUE(file->GetAsset()->IsUnmounted());
    EXPECT_EQ(root->GetAsset()->GetRelativePath().GetLength(), 0) << "a root's text is its whole path";

    Mount(true);
    answers.RemoveAll();
    EXPECT_EQ(watcher.Poll(&answers), 1);
    ASSERT_EQ(answers.GetAt(0).IsNull(), false);
    EXPECT_TRUE(answers.GetAt(0) == root) << "the same entry stands for the mounted volume again";
    EXPECT_EQ(N(root->GetPath(FALSE)), card);
    EXPECT_TRUE(dm.GetDirEntry(W(card + "/a.jpg").c_str()) == file) << "entries below it survived";
    EXPECT_EQ(N(file->GetPath(FALSE)), card + "/a.jpg");
    EXPECT_FALSE(file->GetAsset()->IsUnmounted());
    EXPECT_GT(dm.calls, 0);
    EXPECT_EQ(dm.callsUnderLock, 0) << "no catalog call inside DirEntryLock";
}

TEST_F(Drives, aVolumeTheCatalogDoesNotKnowIsDroppedWhenRemoved)
{
    CatalogManager dm;
    dm.catalogues = false;
    dm.Initialize();
    CFolderFactory& factory = *dm.GetFolderFactory();
    factory.RefreshDrives();
    DirEntryRefCountPtr root = dm.GetDirEntry(W(card).c_str());
    int ntfs = 0;
    INT64 first = factory.GetRootID(W(card).c_str(), u"", nullptr, 2, TRUE, &ntfs);
    EXPECT_EQ(first, -1) << "a temporary root id";
    Mount(false);
    DirEntryRefCountPtr after = factory.OnDriveChange(SHCNE_DRIVEREMOVED, W(card + "/").c_str());
    ASSERT_FALSE(after.IsNull());
    EXPECT_FALSE(after == root);
    EXPECT_EQ(N(after->GetPath(FALSE)), card) << "now a plain folder of the system volume";
    EXPECT_EQ(N(root->GetPath(FALSE)), card) << "the old entry keeps its path";
    EXPECT_EQ(dm.callsUnderLock, 0);
}

TEST_F(Drives, ignoresOtherEventsAndEmptyRoots)
{
    CatalogManager dm;
    dm.Initialize();
    CFolderFactory& factory = *dm.GetFolderFactory();
    EXPECT_TRUE(factory.OnDriveChange(0x1, W(card).c_str()).IsNull());
    EXPECT_TRUE(factory.OnDriveChange(SHCNE_DRIVEADD, u"").IsNull());
    EXPECT_TRUE(factory.OnMediaChange(SHCNE_DRIVEADD, W(card).c_str(), nullptr).IsNull());
}

namespace
{
// Drives a test can change while a watcher thread reads them.
class ListedDrives : public IDriveSource
{
public:
    explicit ListedDrives(std::vector<std::u16string> roots) : roots(std::move(roots)) {}
    std::vector<std::u16string> GetDriveRoots() override
    {
        std::lock_guard<std::mutex> g(m);
        return roots;
    }
    void Set(std::vector<std::u16string> r)
    {
        std::lock_guard<std::mutex> g(m);
        roots = std::move(r);
    }
    std::mutex m;
    std::vector<std::u16string> roots;
};
} // namespace

TEST_F(Drives, aWatcherThreadReportsAVolumeThatGoesAndComesBack)
{
    CatalogManager dm;
    dm.Initialize();
    CFolderFactory& factory = *dm.GetFolderFactory();
    factory.RefreshDrives();
    DirEntryRefCountPtr root = dm.GetDirEntry(W(card).c_str());
    int ntfs = 0;
    ASSERT_EQ(factory.GetRootID(W(card).c_str(), u"", nullptr, 2, TRUE, &ntfs), 1);

    auto* drives = new ListedDrives({u"/", W(card + "/")});
    CDriveWatcher watcher(&factory, std::unique_ptr<IDriveSource>(drives));
    std::mutex m;
    std::condition_variable changed;
    std::vector<std::pair<LONG, std::string>> seen;
    watcher.Start(
        [&](LONG event, const DirEntryRefCountPtr& e) {
            std::lock_guard<std::mutex> g(m);
            seen.emplace_back(event, N(e->GetPath(FALSE)));
            changed.notify_all();
        },
        5);
    auto waitFor = [&](size_t n) {
        std::unique_lock<std::mutex> lock(m);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return seen.size() >= n; });
    };
    Mount(false);
    drives->Set({u"/"});
    ASSERT_TRUE(waitFor(1));
    Mount(true);
    drives->Set({u"/", W(card + "/")});
    ASSERT_TRUE(waitFor(2));
    watcher.Stop();
    std::lock_guard<std::mutex> g(m);
    EXPECT_EQ(seen[0], (std::pair<LONG, std::string>{SHCNE_DRIVEREMOVED, "<Unmounted [1]>"}));
    EXPECT_EQ(seen[1], (std::pair<LONG, std::string>{SHCNE_DRIVEADD, card}));
    EXPECT_EQ(N(root->GetPath(FALSE)), card);
    EXPECT_EQ(dm.callsUnderLock, 0);
}

TEST_F(Drives, anEjectedMediumKeepsItsEntryUntilItIsInsertedAgain)
{
    CatalogManager dm;
    dm.Initialize();
    CFolderFactory& factory = *dm.GetFolderFactory();
    factory.RefreshDrives();
    DirEntryRefCountPtr root = dm.GetDirEntry(W(card).c_str());
    int ntfs = 0;
    ASSERT_EQ(factory.GetRootID(W(card).c_str(), u"", nullptr, 2, TRUE, &ntfs), 1);
    Mount(false);
    CDirRefTable touched;
    factory.OnMediaChange(SHCNE_MEDIAREMOVED, W(card).c_str(), &touched);
    ASSERT_EQ(touched.GetCount(), 1);
    EXPECT_TRUE(touched.GetAt(0) == root);
    EXPECT_EQ(N(root->GetPath(FALSE)), "<Unmounted [1]>");
    Mount(true);
    DirEntryRefCountPtr back = factory.OnMediaChange(SHCNE_MEDIAINSERTED, W(card).c_str(), nullptr);
    EXPECT_TRUE(back == root);
    EXPECT_EQ(N(root->GetPath(FALSE)), card);
}

namespace
{
// A catalog that already knows the card's volume under id 7.
class KnownVolumeCatalog : public CatalogManager
{
public:
    BOOL GetCatalogRootByID(INT64 id, CEntryFolderRootRec& out) override
    {
        Note();
        if (id != 7)
            return FALSE;
        out = known;
        return TRUE;
    }
    CEntryFolderRootRec known;
};
} // namespace

TEST_F(Drives, findsACataloguedVolumeByItsSerialOrMakesItsUnmountedRoot)
{
    KnownVolumeCatalog dm;
    dm.Initialize();
    CFolderFactory& factory = *dm.GetFolderFactory();
    factory.RefreshDrives();
    CEntryFolderRootRec filled;
    ASSERT_TRUE(factory.FillRootRecord(W(card).c_str(), filled));
    dm.known = filled;
    dm.known.rootId = 7;
    DirEntryRefCountPtr photo = factory.GetEntryForCatalogRoot(7, u"a.jpg", {});
    ASSERT_FALSE(photo.IsNull());
    EXPECT_EQ(N(photo->GetPath(FALSE)), card + "/a.jpg");
    EXPECT_TRUE(photo == dm.GetDirEntry(W(card + "/a.jpg").c_str()));
    EXPECT_TRUE(factory.GetEntryForCatalogRoot(8, u"a.jpg", {}).IsNull()) << "an id the catalog does not know";
    EXPECT_TRUE(factory.GetEntryForCatalogRoot(0, u"a.jpg", {}).IsNull());
}

TEST_F(Drives, aCataloguedVolumeThatIsNotMountedGetsItsUnmountedRoot)
{
    KnownVolumeCatalog dm;
    dm.Initialize();
    CFolderFactory& factory = *dm.GetFolderFactory();
    factory.RefreshDrives();
    CEntryFolderRootRec filled;
    ASSERT_TRUE(factory.FillRootRecord(W(card).c_str(), filled));
    dm.known = filled;
    dm.known.rootId = 7;
    Mount(false);
    DirEntryRefCountPtr root = factory.GetEntryForCatalogRoot(7, u"", {});
    ASSERT_FALSE(root.IsNull());
    EXPECT_EQ(N(root->GetPath(FALSE)), "<Unmounted [7]>");
    EXPECT_EQ(dm.callsUnderLock, 0);
}

} // namespace drive_test
