// The missing-file handler over real entries of the folder layer: a file that
// is there, one that is gone, members of archives and offline discs, and a
// file on a removable volume of a test mount table that comes and goes.
#include "ShellTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/FolderRecords.h"
#include "Common/items/VirtualFolder.h"
#include "Platform/win32/Volumes.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/OrphanHandler.h"

namespace orphan_test {

using namespace shelltest;

namespace
{
class FixedKindFolder : public CVirtualFolder
{
public:
    explicit FixedKindFolder(int kind) : CVirtualFolder(nullptr, kind) {}
};

// A catalog that knows one volume record, gives chosen folders a folder
// object of a chosen kind, and records what it is asked to remove.
class OrphanCatalog : public CDataManager
{
public:
    OrphanCatalog() : CDataManager(u"", 0) {}
    CVirtualFolderPtr GetFolderForEntry(const WCHAR* rootPath, const WCHAR* relativePath,
                                        const DirEntryRefCountPtr& parent, BOOL isArchive, int kind,
                                        const DirEntryRefCountPtr& owner) override
    {
        std::string path = rootPath ? N(rootPath) : "";
        if (relativePath && *relativePath)
            path += (path.empty() || path.back() != '/' ? "/" : "") + N(relativePath);
        for (const auto& [folder, folderKind] : kinds)
            if (folder == path)
                return CVirtualFolderPtr(new FixedKindFolder(folderKind));
        return CDataManager::GetFolderForEntry(rootPath, relativePath, parent, isArchive, kind, owner);
    }
    INT64 GetRootIDForFolder(const WCHAR* rootPath, const WCHAR* relativePath, const ItemIDListHolder*, int, BOOL,
                             int* onNtfs) override
    {
        if (onNtfs)
            *onNtfs = 0;
        std::string path = (rootPath ? N(rootPath) : "") + "/" + (relativePath ? N(relativePath) : "");
        return path.rfind(volumePath + "/", 0) == 0 ? volume.rootId : 0;
    }
    BOOL GetCatalogRootByID(INT64 rootId, CEntryFolderRootRec& out) override
    {
        if (!known || rootId != volume.rootId)
            return FALSE;
        out = volume;
        return TRUE;
    }
    BOOL RemoveFromCatalog(const DirEntryRefCountPtr& entry, const CatalogRemoval& how) override
    {
        removed.push_back(N(entry->GetPath(FALSE).GetText()));
        removals.push_back(how);
        return removes;
    }
    std::vector<std::pair<std::string, int>> kinds;
    std::string volumePath;
    CEntryFolderRootRec volume;
    bool known = true;
    bool removes = true;
    std::vector<std::string> removed;
    std::vector<CatalogRemoval> removals;
};

class Orphans : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A system volume and a card reader's removable card.
        card = root + "/card";
        fs::create_directories(card);
        const std::string sys = root + "/sys";
        for (auto [disk, removable] : {std::pair{"sda", "0"}, {"sdzz", "1"}})
        {
            fs::create_directories(sys + "/block/" + disk + "/device");
            std::ofstream(sys + "/block/" + disk + "/removable") << removable << "\n";
        }
        std::ofstream(root + "/mountinfo") << "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                           << "30 21 8:209 / " << card
                                           << " rw,nosuid shared:5 - vfat /dev/sdzz1 rw,fmask=0022\n";
        win32::SetSysfsRootForTests(sys);
        win32::SetMountTableFileForTests(root + "/mountinfo");
        catalog.volumePath = card;
        catalog.volume.rootId = 7;
        catalog.volume.name = u"HOLIDAY";
        catalog.volume.volumeName = u"SD card";
        catalog.volume.rootType = u"Removable";
        catalog.Initialize();
        catalog.GetFolderFactory()->RefreshDrives();
    }
    void TearDown() override
    {
        win32::SetMountTableFileForTests("");
        win32::SetSysfsRootForTests("");
        ShellTest::TearDown();
    }
    // The entry of a file that existed when the entry was made and is gone now.
    DirEntryRefCountPtr Missing(const std::string& path)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "x";
        DirEntryRefCountPtr entry = catalog.GetDirEntry(W(path).c_str());
        EXPECT_FALSE(entry.IsNull());
        EXPECT_TRUE(entry->Exists(TRUE, FALSE));
        fs::remove(path);
        return entry;
    }
    // Answers every box with `answer`, after `react`.
    void Answer(int answer, std::function<void()> react = {})
    {
        win::SetMessageBoxAnswerer([this, answer, react](const win::MessageBoxRequest& box) {
            boxes.push_back(box);
            if (react)
                react();
            return answer;
        });
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& box : boxes)
            out.push_back(N(box.text));
        return out;
    }
    std::string card;
    OrphanCatalog catalog;
};
} // namespace

TEST_F(Orphans, aFileThatIsThereNeedsNothing)
{
    Put("here.jpg");
    DirEntryRefCountPtr entry = catalog.GetDirEntry(W(Path("here.jpg")).c_str());
    EXPECT_EQ(HandleOrphan(nullptr, entry, FALSE, TRUE), kOrphanNothingToDo);
    EXPECT_EQ(HandleOrphan(nullptr, entry, TRUE, TRUE), kOrphanNothingToDo);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(HandleOrphan(nullptr, DirEntryRefCountPtr(), FALSE, TRUE), kOrphanNothingToDo);
}

TEST_F(Orphans, membersOfArchivesAndOfflineDiscsAreLeftAlone)
{
    const struct
    {
        const char* folder;
        int kind;
    } cases[] = {{"trip.zip", 1}, {"private.zip", 8}, {"shelf", 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.folder);
        catalog.kinds.emplace_back(Path(c.folder), c.kind);
        DirEntryRefCountPtr entry = Missing(Path(std::string(c.folder) + "/member.jpg"));
        EXPECT_EQ(HandleOrphan(nullptr, entry, FALSE, TRUE), kOrphanNothingToDo);
        EXPECT_EQ(HandleOrphan(nullptr, entry, TRUE, TRUE), kOrphanNothingToDo);
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(catalog.removed.empty());
}

TEST_F(Orphans, aMissingFileIsReportedOrRemovedFromTheCatalogWhenTheUserAgrees)
{
    DirEntryRefCountPtr entry = Missing(Path("gone.jpg"));

    // Report only: one message, nothing removed.
    Answer(IDOK);
    EXPECT_EQ(HandleOrphan(nullptr, entry, TRUE, TRUE), kOrphanToldUser);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(N(boxes[0].text), N(LoadAppString(kTextOrphanMissing).GetString()));
    EXPECT_EQ(N(boxes[0].caption), "File not found");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));

    // The question, No by default: declined.
    boxes.clear();
    Answer(IDNO);
    EXPECT_EQ(HandleOrphan(nullptr, entry, FALSE, TRUE), kOrphanToldUser);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(N(boxes[0].text).find("\"gone.jpg\""), std::string::npos) << N(boxes[0].text);
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_TRUE(catalog.removed.empty());

    // Yes: the catalog removes the file, its emptied folder and tells the frames.
    boxes.clear();
    Answer(IDYES);
    EXPECT_EQ(HandleOrphan(nullptr, entry, FALSE, TRUE), kOrphanRemoved);
    ASSERT_EQ(catalog.removed, std::vector<std::string>{Path("gone.jpg")});
    EXPECT_EQ(catalog.removals[0].deleteRecord, 1);
    EXPECT_EQ(catalog.removals[0].deleteEmptiedFolder, 1);
    EXPECT_EQ(catalog.removals[0].tellFrames, 1);
    EXPECT_EQ(catalog.removals[0].reserved, 0);

    // A removal the catalog refused is not reported as done.
    catalog.removes = false;
    EXPECT_EQ(HandleOrphan(nullptr, entry, FALSE, TRUE), kOrphanToldUser);
}

TEST_F(Orphans, aFileOnARemovedCardAsksForTheCardUntilItIsBackOrTheUserGivesUp)
{
    const std::string picture = card + "/DCIM/a.jpg";
    DirEntryRefCountPtr entry = Missing(picture);

    // Not asked to ask: the medium is absent.
    EXPECT_EQ(HandleOrphan(nullptr, entry, FALSE, FALSE), kOrphanMediaAbsent);
    EXPECT_TRUE(boxes.empty());

    // Cancelled.
    Answer(IDCANCEL);
    EXPECT_EQ(HandleOrphan(nullptr, entry, FALSE, TRUE), kOrphanMediaAbsent);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(N(boxes[0].caption), "Insert Disc");
    EXPECT_NE(N(boxes[0].text).find("\"HOLIDAY\" (SD card)"), std::string::npos) << N(boxes[0].text);
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));

    // Asked again until the card holds the file.
    boxes.clear();
    int asked = 0;
    Answer(IDOK, [&] {
        if (++asked == 2)
            std::ofstream(picture) << "x";
    });
    EXPECT_EQ(HandleOrphan(nullptr, entry, FALSE, TRUE), kOrphanNothingToDo);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(catalog.removed.empty());

    // A volume the catalog has no record of: nothing to ask for.
    fs::remove(picture);
    boxes.clear();
    catalog.known = false;
    EXPECT_EQ(HandleOrphan(nullptr, entry, FALSE, TRUE), kOrphanToldUser);
    EXPECT_TRUE(boxes.empty());

    // Report only comes first.
    Answer(IDOK);
    EXPECT_EQ(HandleOrphan(nullptr, entry, TRUE, TRUE), kOrphanToldUser);
    EXPECT_EQ(Texts(), std::vector<std::string>{N(LoadAppString(kTextOrphanMissing).GetString())});
}

} // namespace orphan_test
