// A folder's drive type: a folder below another of the same volume takes
// the holder's known type without a lookup, but a mount point and a link
// (which may lead to another volume) look theirs up, as found when the type
// is first read.
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderFactory.h"
#include "Platform/win32/Volumes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace drive_type_inherit_test {

TEST(AFolderBelowAnother, takesItsDriveTypeUnlessAMountPointOrALinkMayLeadElsewhere)
{
    ScratchFolder scratch;
    const std::string photos = std::filesystem::canonical(scratch.Folder("photos")).string();
    std::filesystem::create_directories(photos + "/sub/deeper");
    std::filesystem::create_directories(photos + "/nas");
    std::filesystem::create_directory_symlink(photos + "/nas", photos + "/link");
    // A fixed disk at the root, a network share mounted on "photos/nas".
    const std::string sys = scratch.Path("sys");
    std::filesystem::create_directories(sys + "/block/sda/device");
    std::ofstream(sys + "/block/sda/removable") << "0\n";
    win32::SetSysfsRootForTests(sys);
    std::ofstream(scratch.Path("mountinfo")) << "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                             << "40 21 0:40 / " << photos
                                             << "/nas rw - nfs4 nas.local:/export/photos rw,vers=4.2\n";
    win32::SetMountTableFileForTests(scratch.Path("mountinfo"));
    {
        CDataManager dm{u"", 0};
        dm.Initialize();
        dm.GetFolderFactory()->RefreshDrives();
        auto typeOf = [&](const std::string& relative) {
            const std::string path = relative.empty() ? photos : photos + "/" + relative;
            const DirEntryRefCountPtr entry = dm.GetDirEntry(W(path).c_str());
            if (entry.IsNull() || entry->GetFolder().IsNull())
                return static_cast<UINT>(-1);
            return entry->GetFolder()->GetDriveType(W(path).c_str());
        };
        // The holder first, so that its type is known when the others are made.
        const struct
        {
            const char* relative;
            UINT type;
        } cases[] = {
            {"", DRIVE_FIXED},       {"sub", DRIVE_FIXED},   {"sub/deeper", DRIVE_FIXED},
            {"nas", DRIVE_REMOTE},   {"link", DRIVE_REMOTE},
        };
        for (const auto& c : cases)
            EXPECT_EQ(typeOf(c.relative), c.type) << c.relative;
        // A folder made before a share is mounted on it, its type first read
        // after: the share's type, not its holder's.
        std::filesystem::create_directories(photos + "/later");
        const DirEntryRefCountPtr later = dm.GetDirEntry(W(photos + "/later").c_str());
        ASSERT_FALSE(later.IsNull());
        ASSERT_FALSE(later->GetFolder().IsNull());
        std::ofstream(scratch.Path("mountinfo"), std::ios::app)
            << "41 21 0:41 / " << photos << "/later rw - nfs4 nas.local:/export/later rw,vers=4.2\n";
        EXPECT_EQ(later->GetFolder()->GetDriveType(W(photos + "/later").c_str()), static_cast<UINT>(DRIVE_REMOTE));
    }
    win32::SetMountTableFileForTests("");
    win32::SetSysfsRootForTests("");
}

// Entries a listing made know from it what they are: a link is a shortcut,
// a plain folder is not, a dot name and a name of the ".hidden" list are
// hidden. A listed folder below a fixed one is on fixed storage, while a
// link to a removable volume is excluded as removable media are.
TEST(AListedFolder, knowsFromItsListingWhetherItIsALinkOrHiddenAndFollowsALinkToRemovableMedia)
{
    ScratchFolder scratch;
    const std::string photos = std::filesystem::canonical(scratch.Folder("photos")).string();
    for (const char* folder : {"plain", ".dot", "listed", "usb"})
        std::filesystem::create_directories(photos + "/" + folder);
    std::filesystem::create_directory_symlink(photos + "/usb", photos + "/to-usb");
    std::ofstream(photos + "/.hidden") << "listed\n";
    const std::string sys = scratch.Path("sys");
    for (const char* disk : {"sda", "sdb"})
        std::filesystem::create_directories(sys + "/block/" + disk + "/device");
    std::ofstream(sys + "/block/sda/removable") << "0\n";
    std::ofstream(sys + "/block/sdb/removable") << "1\n";
    win32::SetSysfsRootForTests(sys);
    std::ofstream(scratch.Path("mountinfo")) << "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                             << "42 21 8:17 / " << photos << "/usb rw - vfat /dev/sdb1 rw\n";
    win32::SetMountTableFileForTests(scratch.Path("mountinfo"));
    {
        CDataManager dm{u"", 0};
        dm.Initialize();
        dm.GetFolderFactory()->RefreshDrives();
        const DirEntryRefCountPtr folder = dm.GetDirEntry(W(photos).c_str());
        ASSERT_FALSE(folder.IsNull());
        CDirRefTable listed;
        ASSERT_TRUE(folder->GetEntries(&listed, 0, nullptr, FALSE));
        struct Seen
        {
            bool shortcut, hidden, excluded;
            bool operator==(const Seen&) const = default;
        };
        std::map<std::string, Seen> seen;
        for (int i = 0; i < listed.GetCount(); ++i)
            if (const DirEntryRefCountPtr& e = listed.GetAt(i); !e.IsNull())
                seen[N(e->GetFileName())] = {e->IsShortcut() != FALSE, e->IsHidden(0) != FALSE,
                                             e->IsExcluded(FALSE, TRUE) != FALSE};
        const std::map<std::string, Seen> expected = {
            {".dot", {false, true, false}},  {".hidden", {false, true, false}}, {"listed", {false, true, false}},
            {"plain", {false, false, false}}, {"to-usb", {true, false, true}},
        };
        for (const auto& [name, want] : expected)
        {
            ASSERT_TRUE(seen.count(name)) << name;
            EXPECT_EQ(seen[name].shortcut, want.shortcut) << name;
            EXPECT_EQ(seen[name].hidden, want.hidden) << name;
            EXPECT_EQ(seen[name].excluded, want.excluded) << name;
        }
    }
    win32::SetMountTableFileForTests("");
    win32::SetSysfsRootForTests("");
}

} // namespace drive_type_inherit_test
