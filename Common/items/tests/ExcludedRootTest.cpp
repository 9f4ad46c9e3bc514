// A change of the catalog's excluded folders reaching the folder factory: a
// whole root excluded marks its own folder (so the files right in it are
// excluded too, also through a folder object made later) and has its root
// entry's asset forget its catalog row; a folder below it or a root included
// again leaves both alone.
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderFactory.h"
#include "Platform/win32/Volumes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <string>
#include <thread>

namespace excluded_root_test {

namespace
{
constexpr INT64 kRootAssetId = 42;

// A volume of a fixed disk mounted on a scratch folder's "card": a root of
// its own, which the catalog does not know (so nothing is excluded until a
// change says so). Its root entry's asset holds a catalog row.
class CardVolume
{
public:
    CardVolume()
    {
        card = scratch.Folder("card");
        scratch.Folder("card/sub");
        scratch.File("card/a.jpg");
        scratch.File("card/sub/b.jpg");
        const std::string sys = scratch.Path("sys");
        std::filesystem::create_directories(sys + "/block/sda/device");
        std::ofstream(sys + "/block/sda/removable") << "0\n";
        win32::SetSysfsRootForTests(sys);
        std::ofstream table(scratch.Path("mountinfo"), std::ios::trunc);
        table << "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
              << "30 21 8:2 / " << card << " rw,relatime shared:5 - ext4 /dev/sda2 rw\n";
        table.close();
        win32::SetMountTableFileForTests(scratch.Path("mountinfo"));
        dm.Initialize();
        dm.GetFolderFactory()->RefreshDrives();
        root = Entry("");
        if (root.IsNull())
            return;
        root->GetAsset()->Lock();
        root->GetAsset()->GetRecord()->assetId = kRootAssetId;
        root->GetAsset()->Unlock();
    }
    ~CardVolume()
    {
        win32::SetMountTableFileForTests("");
        win32::SetSysfsRootForTests("");
    }
    CardVolume(const CardVolume&) = delete;
    CardVolume& operator=(const CardVolume&) = delete;

    DirEntryRefCountPtr Entry(const std::string& relative)
    {
        return dm.GetDirEntry(W(relative.empty() ? card : card + "/" + relative).c_str());
    }
    CRootInfo* Record() { return dm.GetFolderFactory()->GetRootInfo(W(card).c_str()); }
    void Change(const char16_t* relative, BOOL exclude) { dm.OnExclusionChanged(W(card).c_str(), relative, exclude); }

    ScratchFolder scratch;
    std::string card;
    CDataManager dm{u"", 0};
    DirEntryRefCountPtr root;
};

class AnExcludedRoot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        volume = std::make_unique<CardVolume>();
        ASSERT_FALSE(volume->root.IsNull());
        ASSERT_EQ(N(volume->root->GetAsset()->GetRootText()), volume->card) << "the card is a root of its own";
    }
    std::unique_ptr<CardVolume> volume;
};
} // namespace

TEST_F(AnExcludedRoot, excludesTheFilesRightInItAndItsFoldersAndForgetsTheRootsCatalogRow)
{
    struct Case
    {
        const char16_t* relative;
        BOOL exclude;
        bool rootFileExcluded;
        bool subFileExcluded;
        INT64 rootAssetId;
    };
    const Case cases[] = {
        {u"", TRUE, true, true, 0},
        {u"sub", TRUE, false, true, kRootAssetId},
        {u"", FALSE, false, false, kRootAssetId},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(win32::Utf16ToUtf8(c.relative) + (c.exclude ? " excluded" : " included"));
        volume.reset();
        volume = std::make_unique<CardVolume>();
        CardVolume& v = *volume;
        ASSERT_FALSE(v.root.IsNull());
        const DirEntryRefCountPtr inRoot = v.Entry("a.jpg");
        const DirEntryRefCountPtr inSub = v.Entry("sub/b.jpg");
        // Asked once before the change, so each folder keeps "not excluded".
        ASSERT_FALSE(inRoot->IsExcludedFromCatalog(FALSE, TRUE));
        ASSERT_FALSE(inSub->IsExcludedFromCatalog(FALSE, TRUE));

        v.Change(c.relative, c.exclude);
        EXPECT_EQ(bool(inRoot->IsExcludedFromCatalog(FALSE, TRUE)), c.rootFileExcluded);
        EXPECT_EQ(bool(v.root->IsExcludedFolder(FALSE)), c.rootFileExcluded);
        EXPECT_EQ(bool(inSub->IsExcludedFromCatalog(FALSE, TRUE)), c.subFileExcluded);
        EXPECT_EQ(v.root->GetAsset()->GetAssetID(), c.rootAssetId);
        EXPECT_EQ(N(v.root->GetAsset()->GetPath()), v.card);
    }
}

// The thumbnail fetcher and the painting thread ask the same folder at once
// while it still has to learn its drive type and its exclusion: both get the
// same answer (and, under the thread checker, neither reads what the other
// writes unguarded).
TEST_F(AnExcludedRoot, answersTwoThreadsAskingItsFolderFirstAtOnce)
{
    CardVolume& v = *volume;
    constexpr int kFolders = 8; // each a fresh folder object, to meet the two threads inside it
    constexpr int kAskers = 2;
    for (int f = 0; f < kFolders; ++f)
    {
        const std::string name = "fresh" + std::to_string(f);
        SCOPED_TRACE(name);
        std::filesystem::create_directory(v.card + "/" + name);
        const DirEntryRefCountPtr folder = v.Entry(name);
        ASSERT_FALSE(folder.IsNull());
        ASSERT_FALSE(folder->GetFolder().IsNull());
        std::latch start(kAskers);
        bool excluded[kAskers] = {true, true};
        std::thread askers[kAskers];
        for (int i = 0; i < kAskers; ++i)
            askers[i] = std::thread([&, i] {
                start.arrive_and_wait();
                excluded[i] = folder->IsExcludedFolder(FALSE) != FALSE;
            });
        for (std::thread& t : askers)
            t.join();
        EXPECT_FALSE(excluded[0]);
        EXPECT_FALSE(excluded[1]);
        EXPECT_EQ(folder->GetFolder()->GetDriveType(W(v.card + "/" + name).c_str()), DRIVE_FIXED);
    }
}

TEST_F(AnExcludedRoot, whoseFolderIsMadeAfterTheChangeStartsExcluded)
{
    CardVolume& v = *volume;
    ASSERT_TRUE(v.Record()->rootFolder.IsNull()) << "no folder object of the root yet";
    v.Change(u"", TRUE);
    EXPECT_TRUE(v.Entry("a.jpg")->IsExcludedFromCatalog(FALSE, TRUE));
    EXPECT_TRUE(v.Entry("sub")->IsExcludedFolder(FALSE)) << "a folder made below it asks its parent";
    EXPECT_TRUE(v.Record()->excludedPaths.empty()) << "the mark went to the folder made for it";
}

TEST_F(AnExcludedRoot, includedAgainBeforeItsFolderIsMadeDropsTheWaitingMark)
{
    CardVolume& v = *volume;
    ASSERT_TRUE(v.Record()->rootFolder.IsNull());
    v.Change(u"", TRUE);
    v.Change(u"", FALSE);
    EXPECT_FALSE(v.Entry("a.jpg")->IsExcludedFromCatalog(FALSE, TRUE));
}

TEST_F(AnExcludedRoot, changesNothingWhenTheSystemVolumeIsExcluded)
{
    CardVolume& v = *volume;
    const DirEntryRefCountPtr inRoot = v.Entry("a.jpg");
    ASSERT_FALSE(inRoot->IsExcludedFromCatalog(FALSE, TRUE));
    v.dm.OnExclusionChanged(u"/", u"", TRUE);
    EXPECT_FALSE(inRoot->IsExcludedFromCatalog(FALSE, TRUE));
    EXPECT_EQ(v.root->GetAsset()->GetAssetID(), kRootAssetId);
}

} // namespace excluded_root_test
