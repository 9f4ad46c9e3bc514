#include "FileTestSupport.h"

#include "Platform/win32/KernelObject.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Volumes.h"
#include "Platform/win32/tests/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace volumes_test {

using filetest::W;

namespace
{
std::string Narrow(const std::u16string& s)
{
    return win32::Utf16ToUtf8(s);
}

// Runs a peer tool from the system folders; true when it succeeded.
bool RunTool(const std::string& command)
{
    std::string cmd = "PATH=\"$PATH:/usr/sbin:/sbin\" " + command + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(("PATH=\"$PATH:/usr/sbin:/sbin\" " + command).c_str(), "r"))
    {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    return out;
}

std::vector<std::string> DriveStrings()
{
    std::vector<std::string> roots;
    DWORD needed = GetLogicalDriveStringsW(0, nullptr);
    std::vector<WCHAR> buf(needed);
    DWORD n = GetLogicalDriveStringsW(needed, buf.data());
    EXPECT_EQ(n + 1, needed);
    for (const WCHAR* p = buf.data(); *p; p += std::char_traits<char16_t>::length(p) + 1)
        roots.push_back(win32::Utf16ToUtf8(p));
    return roots;
}

// A mount table with one volume of each kind, a fake sysfs describing its
// disks, and a FAT image standing in for a card.
class Volumes : public filetest::ScratchFolder
{
protected:
    void SetUp() override
    {
        filetest::ScratchFolder::SetUp();
        image = Path("card.img");
        ASSERT_TRUE(RunTool("mkfs.fat -C -i 1234ABCD -n LUMIOCARD '" + image + "' 1440"))
            << "mkfs.fat (dosfstools) needed";
        const std::string sys = Path("sys");
        for (auto [disk, removable] : {std::pair{"sda", "0"}, {"sdzz", "1"}, {"sr0", "1"}})
        {
            ASSERT_TRUE(win32::MakeFolders(sys + "/block/" + disk + "/device"));
            std::ofstream(sys + "/block/" + disk + "/removable") << removable << "\n";
        }
        std::ofstream(sys + "/block/sr0/device/type") << "5\n";
        std::ofstream(Path("mountinfo"))
            << "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
               "22 21 0:21 / /proc rw,nosuid - proc proc rw\n"
               "23 21 0:22 / /sys rw - sysfs sysfs rw\n"
               "24 21 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
               "30 21 8:209 / /media/lumio/CARD rw,nosuid shared:5 - vfat /dev/sdzz1 rw,fmask=0022\n"
               "31 21 0:40 / /mnt/nas rw - nfs4 nas.local:/export/photos rw,vers=4.2\n"
               "32 21 0:41 / /mnt/share rw - cifs //fileserver/Pictures rw\n"
               "33 21 0:42 / /mnt/ram rw - tmpfs tmpfs rw\n"
               "34 21 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
               "35 21 8:1 /var/lib/x /etc/hosts rw - ext4 /dev/sda1 rw\n"
               "36 21 11:0 / /media/dvd ro - iso9660 /dev/sr0 ro\n"
               "37 21 8:33 / /media/usb\\040disk rw - ext4 /dev/sda3 rw\n"
               "38 21 0:43 / /mnt/ssh rw - fuse.sshfs me@host.example:/home/me rw\n"
               "40 21 8:2 / /boot/efi rw - vfat /dev/sda2 rw\n"
               "41 21 0:42 /sub /mnt/ram2 rw - tmpfs tmpfs rw\n"
               "42 21 0:44 / /mnt/ram3 rw - tmpfs tmpfs rw\n"
               "39 21 7:1 / /media/lumio/IMG ro,nosuid - vfat "
            << image << " ro\n";
        win32::SetMountTableFileForTests(Path("mountinfo"));
        win32::SetSysfsRootForTests(sys);
    }
    void TearDown() override
    {
        win32::SetMountTableFileForTests("");
        win32::SetSysfsRootForTests("");
        filetest::ScratchFolder::TearDown();
    }
    std::string image;
};
} // namespace

TEST_F(Volumes, probeReadsTheFatSerialAndLabelAsWindowsShowsThem)
{
    EXPECT_EQ(win32::ProbeVolumeSerial(image), 0x1234ABCDu);
    win32::VolumeProbe p;
    ASSERT_TRUE(win32::ProbeVolume(image, p));
    EXPECT_EQ(p.type, "vfat");
    EXPECT_EQ(p.label, "LUMIOCARD");
    EXPECT_EQ(p.uuid, "1234-ABCD");
    // The peer agrees on what is in the image.
    EXPECT_NE(Capture("blkid -p -o value -s UUID '" + image + "'").find("1234-ABCD"), std::string::npos);
}

TEST_F(Volumes, probeOfSomethingThatIsNoVolumeFails)
{
    Put("junk", std::string(4096, 'j'));
    win32::VolumeProbe p;
    EXPECT_FALSE(win32::ProbeVolume(Path("junk"), p));
    EXPECT_FALSE(win32::ProbeVolume(Path("absent"), p));
    EXPECT_EQ(win32::ProbeVolumeSerial(Path("absent")), 0u);
}

TEST_F(Volumes, otherFileSystemsGetAStableHashOfTheirUuid)
{
    const std::string img = Path("ext.img");
    if (!RunTool("mkfs.ext4 -q -F -L Photos -U 0f3c5e0a-1111-4222-8333-444455556666 '" + img + "' 2M"))
        GTEST_SKIP() << "mkfs.ext4 not available";
    win32::VolumeProbe p;
    ASSERT_TRUE(win32::ProbeVolume(img, p));
    EXPECT_EQ(p.type, "ext4");
    EXPECT_EQ(p.label, "Photos");
    EXPECT_EQ(p.uuid, "0f3c5e0a-1111-4222-8333-444455556666");
    const DWORD serial = win32::ProbeVolumeSerial(img);
    EXPECT_NE(serial, 0u);
    EXPECT_EQ(serial, win32::ProbeVolumeSerial(img));
    EXPECT_EQ(serial, win32::VolumeSerialFromUuid("ext4", "0F3C5E0A-1111-4222-8333-444455556666"));
    EXPECT_NE(serial, win32::VolumeSerialFromUuid("ext4", "0f3c5e0a-1111-4222-8333-444455556667"));
}

TEST(VolumeSerial, followsTheWindowsFormOfFatExfatAndNtfsSerials)
{
    struct Case
    {
        std::string type, uuid;
        DWORD serial;
    } cases[] = {
        {"vfat", "1234-ABCD", 0x1234ABCDu},
        {"vfat", "00FF-0001", 0x00FF0001u},
        {"exfat", "4A3B-1C2D", 0x4A3B1C2Du},
        {"ntfs", "0123456789ABCDEF", 0x89ABCDEFu},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.type + " " + c.uuid);
        EXPECT_EQ(win32::VolumeSerialFromUuid(c.type, c.uuid), c.serial);
    }
    EXPECT_EQ(win32::VolumeSerialFromUuid("vfat", ""), 0u);
    // A malformed FAT id is hashed rather than half read.
    EXPECT_NE(win32::VolumeSerialFromUuid("vfat", "12G4-ABCD"), 0x1204ABCDu);
}

TEST_F(Volumes, driveStringsListRealVolumesOnly)
{
    std::vector<std::string> expected = {
        "/",           "/media/lumio/CARD/", "/mnt/nas/", "/mnt/share/", "/mnt/ram/",
        "/media/dvd/", "/media/usb disk/",   "/mnt/ssh/", "/mnt/ram3/",  "/media/lumio/IMG/"};
    EXPECT_EQ(DriveStrings(), expected);
    WCHAR small[4];
    EXPECT_GT(GetLogicalDriveStringsW(4, small), 4u);
}

TEST_F(Volumes, driveTypesComeFromTheMountTableAndSysfs)
{
    struct Case
    {
        std::string root;
        UINT type;
    } cases[] = {
        {"/", DRIVE_FIXED},
        {"/media/lumio/CARD/", DRIVE_REMOVABLE},
        {"/media/lumio/CARD", DRIVE_REMOVABLE},
        {"/mnt/nas/", DRIVE_REMOTE},
        {"/mnt/share", DRIVE_REMOTE},
        {"/mnt/ssh/", DRIVE_REMOTE},
        {"/mnt/ram/", DRIVE_RAMDISK},
        {"/dev/shm", DRIVE_RAMDISK},
        {"/media/dvd/", DRIVE_CDROM},
        {"/media/usb disk/", DRIVE_FIXED},
        {"/mnt/nas/2024/", DRIVE_NO_ROOT_DIR},
        {"/no/such/volume/", DRIVE_NO_ROOT_DIR},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.root);
        EXPECT_EQ(GetDriveTypeW(W(c.root).c_str()), c.type);
    }
}

TEST_F(Volumes, deviceOfRootNamesTheMountedSource)
{
    EXPECT_EQ(win32::DeviceOfRoot(u"/media/lumio/CARD/"), "/dev/sdzz1");
    EXPECT_EQ(win32::DeviceOfRoot(u"/media/lumio/CARD"), "/dev/sdzz1");
    EXPECT_EQ(win32::DeviceOfRoot(u"/media/dvd/"), "/dev/sr0");
    EXPECT_EQ(win32::DeviceOfRoot(u"/media/usb disk/"), "/dev/sda3");
    EXPECT_EQ(win32::DeviceOfRoot(u"/media/lumio/CARD/DCIM/"), "") << "not a root";
    EXPECT_EQ(win32::DeviceOfRoot(nullptr), "");
}

TEST_F(Volumes, networkMountsGiveTheirRemoteName)
{
    struct Case
    {
        std::string path, remote;
    } cases[] = {
        {"/mnt/nas", "//nas.local/export/photos"},
        {"/mnt/nas/2024/a.jpg", "//nas.local/export/photos/2024/a.jpg"},
        {"/mnt/share/x.png", "//fileserver/Pictures/x.png"},
        {"/mnt/ssh/", "//host.example/home/me"},
        {"/mnt/nasty", ""},
        {"/media/dvd/x", ""},
        {"/", ""},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Narrow(win32::RemoteNameOf(W(c.path).c_str())), c.remote);
    }
}

TEST_F(Volumes, rootTestAndVolumePathFindTheMountPoint)
{
    struct Case
    {
        std::string path;
        bool root;
        std::string volume;
    } cases[] = {
        {"/", true, "/"},
        {"/mnt/nas", true, "/mnt/nas/"},
        {"/mnt/nas/", true, "/mnt/nas/"},
        {"/mnt/nas/2024/a.jpg", false, "/mnt/nas/"},
        {"/mnt", false, "/"},
        {"/media/usb disk", true, "/media/usb disk/"},
        {"/media/usb disk/DCIM/x.jpg", false, "/media/usb disk/"},
        {"/proc", false, "/proc/"},
        {"/snap/core/1", false, "/snap/core/1/"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(win32::IsVolumeRoot(W(c.path).c_str()), c.root);
        WCHAR buf[MAX_PATH];
        ASSERT_TRUE(GetVolumePathNameW(W(c.path).c_str(), buf, MAX_PATH));
        EXPECT_EQ(win32::Utf16ToUtf8(buf), c.volume);
    }
    WCHAR tiny[4];
    EXPECT_FALSE(GetVolumePathNameW(u"/mnt/nas/x", tiny, 4));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
}

TEST_F(Volumes, volumeInformationOfACardImage)
{
    WCHAR label[MAX_PATH], fs[MAX_PATH];
    DWORD serial = 0, maxComponent = 0, flags = 0;
    ASSERT_TRUE(GetVolumeInformationW(u"/media/lumio/IMG/", label, MAX_PATH, &serial, &maxComponent, &flags,
                                      fs, MAX_PATH));
    EXPECT_EQ(win32::Utf16ToUtf8(label), "LUMIOCARD");
    EXPECT_EQ(serial, 0x1234ABCDu);
    EXPECT_EQ(win32::Utf16ToUtf8(fs), "FAT"); // a 1.44 MB image is FAT12
    EXPECT_FALSE(flags & FILE_CASE_SENSITIVE_SEARCH);
    EXPECT_TRUE(flags & FILE_READ_ONLY_VOLUME);
    EXPECT_GT(maxComponent, 0u);
}

TEST_F(Volumes, volumeInformationOfNetworkMountsIsStableAndDistinct)
{
    DWORD nas1 = 0, nas2 = 0, share = 0;
    WCHAR fs[32], label[32];
    ASSERT_TRUE(GetVolumeInformationW(u"/mnt/nas/", label, 32, &nas1, nullptr, nullptr, fs, 32));
    EXPECT_EQ(win32::Utf16ToUtf8(fs), "nfs4");
    EXPECT_EQ(label[0], 0);
    ASSERT_TRUE(GetVolumeInformationW(u"/mnt/nas", nullptr, 0, &nas2, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(GetVolumeInformationW(u"/mnt/share/", nullptr, 0, &share, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(nas1, nas2);
    EXPECT_NE(nas1, share);
}

TEST_F(Volumes, aVolumeMountedTwiceHasOneSerial)
{
    DWORD ram = 0, bound = 0, other = 0;
    ASSERT_TRUE(GetVolumeInformationW(u"/mnt/ram/", nullptr, 0, &ram, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(GetVolumeInformationW(u"/mnt/ram2/", nullptr, 0, &bound, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(GetVolumeInformationW(u"/mnt/ram3/", nullptr, 0, &other, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(ram, bound);
    EXPECT_NE(ram, other);
}

TEST_F(Volumes, volumeInformationRefusesWhatIsNoRoot)
{
    DWORD serial;
    EXPECT_FALSE(GetVolumeInformationW(W(root).c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_ROOT));
    EXPECT_FALSE(
        GetVolumeInformationW(u"/no/such/volume/", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    WCHAR tiny[3];
    EXPECT_FALSE(GetVolumeInformationW(u"/media/lumio/IMG/", tiny, 3, &serial, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_LENGTH));
}

TEST_F(Volumes, mountTableComesFromTheEnvironmentToo)
{
    win32::SetMountTableFileForTests("");
    std::ofstream(Path("other")) << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                    "2 1 0:50 / /mnt/elsewhere rw - nfs srv:/x rw\n";
    ::setenv("LUMIO_MOUNTINFO", Path("other").c_str(), 1);
    EXPECT_EQ(DriveStrings(), (std::vector<std::string>{"/", "/mnt/elsewhere/"}));
    // A test's table may change at any time: each call has a version of its own.
    const std::uint64_t version = win32::MountTableVersion();
    EXPECT_NE(win32::MountTableVersion(), version);
    ::unsetenv("LUMIO_MOUNTINFO");
}

// ---- the machine's own volumes ------------------------------------------------------

TEST(SystemVolumes, includeTheRootAndEndEachWithASlash)
{
    auto roots = DriveStrings();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots[0], "/");
    for (auto& r : roots)
        EXPECT_EQ(r.back(), '/') << r;
    EXPECT_TRUE(win32::IsVolumeRoot(u"/"));
    EXPECT_NE(GetDriveTypeW(u"/"), DRIVE_NO_ROOT_DIR);
}

TEST(SystemVolumes, freeSpaceAgreesWithThePeer)
{
    const std::string dir = win32::UserTempDir();
    ULARGE_INTEGER avail, total, free;
    ASSERT_TRUE(GetDiskFreeSpaceExW(W(dir).c_str(), &avail, &total, &free));
    EXPECT_GE(total.QuadPart, free.QuadPart);
    EXPECT_GE(free.QuadPart, avail.QuadPart);
    // stat -f: fundamental block size and total blocks.
    unsigned long long blockSize = 0, blocks = 0;
    ASSERT_EQ(
        std::sscanf(Capture("stat -f -c '%S %b' '" + dir + "'").c_str(), "%llu %llu", &blockSize, &blocks),
        2);
    EXPECT_EQ(total.QuadPart, blockSize * blocks);
    EXPECT_FALSE(GetDiskFreeSpaceExW(u"/no/such/folder", &avail, &total, &free));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST(SystemVolumes, fileInformationCarriesTheVolumesSerial)
{
    const std::string dir = win32::UserTempDir();
    const std::u16string file = W(dir + "/serial-" + std::to_string(::getpid()));
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    WCHAR volume[MAX_PATH];
    ASSERT_TRUE(GetVolumePathNameW(file.c_str(), volume, MAX_PATH));
    DWORD serial = 0;
    ASSERT_TRUE(GetVolumeInformationW(volume, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(info.dwVolumeSerialNumber, serial);
    CloseHandle(h);
}

// The mount table is kept between calls until the system marks it changed: a
// mount made after a reading is seen by the next call, and so is its end;
// the table's version stays between them and changes with each. The child
// process mounts in a user and mount namespace of its own.
TEST(SystemVolumes, aMountMadeAfterAReadingIsSeenByTheNextCall)
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer runs a thread of its own in every process, the forked
    // child too, and a process with more than one thread cannot enter a user
    // namespace (unshare answers EINVAL).
    GTEST_SKIP() << "no user namespace for a process with threads";
#endif
    const std::string dir = lumiotest::MakeTempFolder("volumes");
    ASSERT_FALSE(dir.empty());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            ::_exit(10);
        const auto write = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0)
                ::close(fd);
            return ok;
        };
        if (!write("/proc/self/setgroups", "deny") || !write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            ::_exit(11);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(12);
        const std::u16string inside = W(dir + "/picture.jpg");
        const auto volume = [&] {
            WCHAR out[MAX_PATH] = {};
            return GetVolumePathNameW(inside.c_str(), out, MAX_PATH) ? Narrow(out) : std::string("failed");
        };
        const std::string before = volume();
        if (before == dir + "/")
            ::_exit(13);
        const std::uint64_t first = win32::MountTableVersion();
        if (first == 0 || win32::MountTableVersion() != first)
            ::_exit(3); // the version moved with no change
        if (::mount("none", dir.c_str(), "tmpfs", 0, nullptr) != 0)
            ::_exit(14);
        if (volume() != dir + "/")
            ::_exit(1); // the mount was not seen
        const std::uint64_t mounted = win32::MountTableVersion();
        if (mounted == first)
            ::_exit(4); // the version stayed over the mount
        if (::umount(dir.c_str()) != 0)
            ::_exit(15);
        if (win32::MountTableVersion() == mounted)
            ::_exit(5); // the version stayed over the unmount
        if (volume() != before)
            ::_exit(2); // its end was not seen
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::rmdir(dir.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the new mount not seen, 2: its end not seen, 3: the table's version "
                                          "moved with no change, 4, 5: it stayed over a mount or an unmount, 10-15: "
                                          "no namespace";
}

} // namespace volumes_test
