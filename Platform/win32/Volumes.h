// Drives and volumes.
//
// A "drive" is a mounted volume; its root is its mount point, written with a
// trailing '/'. The drives are the mounts of block devices (not squashfs
// images), network mounts, and memory file systems mounted at /tmp or under
// /media, /mnt and /run/media; the root '/' is always one. Kernel and
// pseudo file systems (/proc, /sys, /dev ...) are not drives.
//
// Drive types come from the mount table and sysfs: nfs, cifs, smb3, sshfs ...
// are remote; tmpfs and ramfs RAM disks; optical devices (sr*, iso9660, udf)
// CD-ROMs; a disk whose sysfs "removable" is 1, or an SD card (mmcblk),
// removable; everything else fixed.
//
// Labels and serials come from the file system (libblkid, or the udev links
// under /dev/disk when the device cannot be read): FAT and exFAT serials are
// the volume ID ("1234-ABCD" gives 0x1234ABCD), NTFS serials the low 32 bits
// of the volume serial, as Windows shows them; any other volume gets a stable
// 32-bit hash of its UUID (or of its source when it has none).
//
// The mount table is /proc/self/mountinfo; tests point it elsewhere with
// SetMountTableFileForTests or the environment variable LUMIO_MOUNTINFO, and
// sysfs with SetSysfsRootForTests or LUMIO_SYSFS_ROOT.
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>
#include <string>

#define DRIVE_UNKNOWN 0u
#define DRIVE_NO_ROOT_DIR 1u
#define DRIVE_REMOVABLE 2u
#define DRIVE_FIXED 3u
#define DRIVE_REMOTE 4u
#define DRIVE_CDROM 5u
#define DRIVE_RAMDISK 6u

#define FILE_CASE_SENSITIVE_SEARCH 0x00000001u
#define FILE_CASE_PRESERVED_NAMES 0x00000002u
#define FILE_UNICODE_ON_DISK 0x00000004u
#define FILE_PERSISTENT_ACLS 0x00000008u
#define FILE_SUPPORTS_SPARSE_FILES 0x00000040u
#define FILE_READ_ONLY_VOLUME 0x00080000u
#define FILE_SUPPORTS_HARD_LINKS 0x00400000u
#define FILE_SUPPORTS_EXTENDED_ATTRIBUTES 0x00800000u

#ifndef ERROR_BAD_LENGTH
#define ERROR_BAD_LENGTH 24L
#endif
#ifndef ERROR_DIR_NOT_ROOT
#define ERROR_DIR_NOT_ROOT 144L
#endif

// The drive roots, each NUL-terminated, the list ended by a second NUL. The
// length without the final NUL, or the size needed when the buffer is short.
DWORD GetLogicalDriveStringsW(DWORD nBufferLength, LPWSTR lpBuffer);
// A DRIVE_* type for a root (a mount point, with or without the trailing
// '/'); DRIVE_NO_ROOT_DIR for anything else. Null means the current folder's volume.
UINT GetDriveTypeW(LPCWSTR lpRootPathName);
// Fails with ERROR_DIR_NOT_ROOT for a path that is not a mount point.
BOOL GetVolumeInformationW(LPCWSTR lpRootPathName, LPWSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                           LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                           LPDWORD lpFileSystemFlags, LPWSTR lpFileSystemNameBuffer,
                           DWORD nFileSystemNameSize);
// Any existing folder on the volume will do.
BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, ULARGE_INTEGER* lpFreeBytesAvailableToCaller,
                         ULARGE_INTEGER* lpTotalNumberOfBytes, ULARGE_INTEGER* lpTotalNumberOfFreeBytes);
BOOL GetDiskFreeSpaceW(LPCWSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                       LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters);
// The mount point (with a trailing '/') of the volume holding a path; the
// path need not exist. ERROR_FILENAME_EXCED_RANGE when the buffer is short.
BOOL GetVolumePathNameW(LPCWSTR lpszFileName, LPWSTR lpszVolumePathName, DWORD cchBufferLength);

namespace win32
{
// True when the path is the root of a drive (see above).
bool IsVolumeRoot(LPCWSTR path);
// True when the path, as written (absolute, nothing resolved), is where the
// mount table mounts something: no file is looked at.
bool IsMountPointText(LPCWSTR path);
// A number that changes whenever the mount table may have changed (at every
// call while the table is a test's file): what was learnt of a volume under
// one number holds while it stays. Never 0.
std::uint64_t MountTableVersion();
// The device mounted at a root as the mount table names it ("/dev/sdb1"),
// or "" when the path is not a drive's root.
std::string DeviceOfRoot(LPCWSTR root);
// The network name of a path on a network mount, "//server/share/rest",
// or an empty string when the path is on a local volume.
std::u16string RemoteNameOf(LPCWSTR path);

// What the file system on a device (or image file) says about itself.
struct VolumeProbe
{
    std::string type;    // "vfat", "exfat", "ntfs", "ext4" ...
    std::string version; // "FAT12", "FAT16", "FAT32" for FAT
    std::string label;
    std::string uuid;
};
// Reads the superblock with libblkid; false when the device cannot be read
// or holds no known file system.
bool ProbeVolume(const std::string& devicePath, VolumeProbe& probe);
// The 32-bit serial of the volume on a device, 0 when it has none.
DWORD ProbeVolumeSerial(const std::string& devicePath);
// The serial for a file system type and UUID, as described above.
DWORD VolumeSerialFromUuid(const std::string& type, const std::string& uuid);

// Point the mount table and sysfs at test files (an empty path restores the system's).
void SetMountTableFileForTests(const std::string& path);
void SetSysfsRootForTests(const std::string& path);
} // namespace win32
