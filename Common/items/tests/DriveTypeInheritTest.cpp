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

} // namespace drive_type_inherit_test
