// Drives and volumes from the mount table, sysfs and the file systems'
// own superblocks.
#include "Platform/win32/Volumes.h"

#include "MountTable.h"

#include "FileObject.h"
#include "Platform/win32/Utf.h"

#include <blkid/blkid.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace win32
{
namespace
{
// What GetVolumeInformationW reports about a volume. fsName is the Windows name where FactsOf
// knows one, otherwise the mount's own type.
struct VolumeFacts
{
    std::string label;
    DWORD serial = 0;
    std::string fsName;
    DWORD flags = 0;
};

// What was read about a mount: its volume's superblock (or udev names) and
// its disk's sysfs entries. Each mount of one reading of the table reads them
// once; a changed table is read again with fresh memos, so a new medium (a
// new mount) is probed anew. A listing asks for its volume for every entry.
struct MountMemo
{
    std::mutex lock;
    // Empty until first asked for. The two are filled separately, since one needs the device
    // probed and the other only sysfs.
    std::optional<VolumeFacts> facts;
    std::optional<UINT> driveType;
};

struct Mount
{
    unsigned major = 0, minor = 0;
    std::string root, point, options, fstype, source;
    // Copies of a Mount share one memo. The pointer also lets a mount in a const list still fill
    // in its memo.
    std::shared_ptr<MountMemo> memo = std::make_shared<MountMemo>();
};

struct Settings
{
    std::mutex lock;
    std::string mountTable;
    std::string sysfsRoot;
    // Filled by VolumeSerialOfDevice and emptied by SetMountTableFileForTests.
    std::map<std::pair<unsigned, unsigned>, DWORD> serials; // by device number
};

Settings& Config()
{
    static Settings* s = new Settings; // outlives static destructors
    return *s;
}

// A path set by a test wins over the environment variable, which wins over the kernel's own table.
// An empty variable counts as unset.
std::string MountTablePath()
{
    auto& c = Config();
    std::lock_guard g(c.lock);
    if (!c.mountTable.empty())
        return c.mountTable;
    if (const char* env = std::getenv("LUMIO_MOUNTINFO"); env && *env)
        return env;
    return "/proc/self/mountinfo";
}

std::string SysfsRoot()
{
    auto& c = Config();
    std::lock_guard g(c.lock);
    if (!c.sysfsRoot.empty())
        return c.sysfsRoot;
    if (const char* env = std::getenv("LUMIO_SYSFS_ROOT"); env && *env)
        return env;
    return "/sys";
}

// Mount table fields escape space, tab, newline and backslash as \ooo.
std::string Unescape(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space. The first digit stops at 3 so that the
        // value fits a byte. A backslash without three such digits is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
            s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7')
        {
            out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
            i += 3;
        }
        else
        {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::vector<Mount> ParseMounts(std::istream& in)
{
    std::vector<Mount> mounts;
    std::string line;
    while (std::getline(in, line))
    {
        // Splitting at white space works because spaces inside a field are still escaped here;
        // Unescape must run after the split, not before.
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        // A varying number of optional fields stands before the "-", so it is searched for from
        // the seventh field on. In "40 25 8:17 / /media/x rw shared:5 - vfat /dev/sdb1 rw" it is
        // field 7 counted from 0, with the type and source right after it. The min keeps the start
        // within a line of fewer fields.
        auto dash = std::find(f.begin() + std::min<std::size_t>(f.size(), 6), f.end(), "-");
        if (f.size() < 6 || dash == f.end() || f.end() - dash < 3)
            continue; // not a mountinfo line
        Mount m;
        if (std::sscanf(f[2].c_str(), "%u:%u", &m.major, &m.minor) != 2)
            continue;
        m.root = Unescape(f[3]);
        m.point = Unescape(f[4]);
        m.options = f[5];
        m.fstype = dash[1];
        m.source = Unescape(dash[2]);
        if (m.point.empty() || m.point[0] != '/')
            continue;
        mounts.push_back(std::move(m));
    }
    return mounts;
}

using MountList = std::shared_ptr<const std::vector<Mount>>;

// The system's mount table read last, kept while the kernel has not marked
// it changed: a mount table of /proc held open reports each change to poll
// (POLLPRI) once. Every volume call asks for the table, and a folder tree
// asks for each child it checks, so the table is read only when it changed.
// The open table shows the mount namespace of the process that opened it, so
// a child process (which may have entered a namespace of its own) opens it
// again. A test's table file is read on every call.
struct MountCache
{
    std::mutex lock;
    std::string path; // of the table held open
    int fd = -1;
    pid_t opener = 0; // the process that opened it
    MountList mounts;
    std::uint64_t version = 1; // one more at each reading
};

MountCache& Cache()
{
    static MountCache* c = new MountCache; // outlives static destructors
    return *c;
}

// The poll also takes the mark, so the next one sees only later changes.
bool ChangedSinceRead(int fd)
{
    pollfd p{fd, POLLPRI, 0};
    const int n = ::poll(&p, 1, 0);
    // An error from poll counts as a change, so a broken descriptor leads to a new reading and not
    // to an old table being served for good.
    return n != 0 || (p.revents & (POLLERR | POLLPRI | POLLNVAL)) != 0;
}

std::string ReadWhole(int fd)
{
    std::string text;
    char buffer[16384];
    // The descriptor stays open between readings and stands at the end after the last one, so it
    // has to be rewound.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return text;
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// This process's id, asked of the kernel once per process: the table is
// asked for once or twice per listed entry. A forked child forgets it.
pid_t OwnPid()
{
    static std::atomic<pid_t> pid{0};
    // A static initialiser runs once, so the fork handler is registered a single time however
    // often this is called.
    static const int forgetInChild = ::pthread_atfork(nullptr, nullptr, [] { pid.store(0); });
    (void)forgetInChild;
    pid_t known = pid.load();
    if (known == 0)
    {
        known = ::getpid();
        pid.store(known);
    }
    return known;
}

// Returns a shared list that stays valid for its holder even when another thread replaces the
// cached one. Callers keep it in a local variable for as long as they use pointers to its mounts.
MountList ReadMounts()
{
    const std::string path = MountTablePath();
    // A table outside /proc is an ordinary file, read on each call, so its mounts start with empty
    // memos every time.
    if (path.rfind("/proc/", 0) != 0)
    {
        std::ifstream in(path);
        return std::make_shared<const std::vector<Mount>>(ParseMounts(in));
    }
    MountCache& c = Cache();
    const pid_t self = OwnPid();
    std::lock_guard g(c.lock);
    // The poll must come last: it uses up the change mark, so it may run only when the other tests
    // have shown that the cached list is otherwise usable.
    if (c.fd >= 0 && c.path == path && c.opener == self && c.mounts && !ChangedSinceRead(c.fd))
        return c.mounts;
    if (c.fd < 0 || c.path != path || c.opener != self)
    {
        if (c.fd >= 0)
            ::close(c.fd);
        c.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        c.path = path;
        c.opener = self;
        c.mounts.reset();
        ++c.version;
        // A failed open gives an empty table. The negative descriptor makes the next call try
        // again.
        if (c.fd < 0)
            return std::make_shared<const std::vector<Mount>>();
    }
    // When a poll reported the change, its mark was taken before this read. A mount that arrives
    // during the read therefore sets a new mark and is picked up by the next call.
    std::istringstream in(ReadWhole(c.fd));
    c.mounts = std::make_shared<const std::vector<Mount>>(ParseMounts(in));
    ++c.version;
    return c.mounts;
}

// The version of the table read last, read again first when it changed; a
// test's table file gives a new version at every call.
std::uint64_t MountsVersion()
{
    if (MountTablePath().rfind("/proc/", 0) != 0)
    {
        static std::atomic<std::uint64_t> calls{0};
        // The top bit keeps these numbers apart from the cached table's versions, which count up
        // from 1.
        return (std::uint64_t(1) << 63) | ++calls;
    }
    ReadMounts();
    MountCache& c = Cache();
    std::lock_guard g(c.lock);
    return c.version;
}

// The next call reads the table again, with fresh memos.
void ForgetMounts()
{
    MountCache& c = Cache();
    std::lock_guard g(c.lock);
    // Only the list is dropped. The open descriptor stays, and ReadMounts reads it again because
    // it finds no list; the version rises at that reading.
    c.mounts.reset();
}

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// Matches whole type names, so a network file system missing from this list is handled as a local
// one: it may be probed and is not reported as DRIVE_REMOTE.
bool IsRemoteType(const std::string& t)
{
    static const char* const kRemote[] = {"nfs",   "nfs4",        "cifs",   "smb3",        "smbfs",
                                          "sshfs", "fuse.sshfs",  "afs",    "ceph",        "glusterfs",
                                          "davfs", "fuse.davfs2", "lustre", "fuse.rclone", "9p"};
    return std::any_of(std::begin(kRemote), std::end(kRemote), [&](const char* r) { return t == r; });
}

bool IsRamType(const std::string& t)
{
    return t == "tmpfs" || t == "ramfs";
}

// Decides which mounts appear as drives. The order counts: the root and remote mounts pass before
// the later tests on path and source can turn them down. btrfs is exempt from the test of the root
// field because a mounted subvolume shows its own path there, such as "/@home".
bool IsDrive(const Mount& m)
{
    if (m.point == "/" || IsRemoteType(m.fstype))
        return true;
    // The boot and EFI partitions hold no user files.
    if (m.point == "/boot" || StartsWith(m.point, "/boot/") || m.point == "/efi")
        return false;
    if (IsRamType(m.fstype))
        return m.root == "/" && (m.point == "/tmp" || StartsWith(m.point, "/media/") ||
                                 StartsWith(m.point, "/mnt/") || StartsWith(m.point, "/run/media/"));
    // Real volumes sit on a device (or image) path; pseudo file systems name
    // themselves ("proc", "sysfs", "overlay" ...). Bind mounts of a folder and
    // read-only package images are not drives either.
    return !m.source.empty() && m.source[0] == '/' && m.fstype != "squashfs" &&
           (m.root == "/" || m.fstype == "btrfs");
}

std::string WithSlash(std::string p)
{
    if (p.empty() || p.back() != '/')
        p.push_back('/');
    return p;
}

// Absolute, normalised form of a path, following links where it exists.
std::string Absolute(LPCWSTR path)
{
    WCHAR buf[4096];
    DWORD n = GetFullPathNameW(path, 4096, buf, nullptr);
    // A return of 4096 or more means the path did not fit. The empty result matches no mount
    // point, and RootMount reports it as a path not found.
    if (n == 0 || n >= 4096)
        return {};
    std::string p = Utf16ToUtf8(std::u16string_view(buf, n));
    // realpath fails for a path that does not exist; the normalised text is then used, so a file
    // yet to be created can still be matched to its mount.
    if (char* real = ::realpath(p.c_str(), nullptr))
    {
        p = real;
        std::free(real);
    }
    // Mount points in the table end without a slash, except "/" itself, so the path must have the
    // same form to compare equal.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

std::string CurrentFolder()
{
    WCHAR buf[4096];
    DWORD n = GetCurrentDirectoryW(4096, buf);
    return n && n < 4096 ? Utf16ToUtf8(std::u16string_view(buf, n)) : std::string("/");
}

const Mount* MountAt(const std::vector<Mount>& mounts, const std::string& point)
{
    const Mount* found = nullptr;
    for (auto& m : mounts)
        if (m.point == point)
            found = &m; // a later mount covers an earlier one
    return found;
}

const Mount* MountHolding(const std::vector<Mount>& mounts, const std::string& path)
{
    const Mount* best = nullptr;
    for (auto& m : mounts)
    {
        // The added slash keeps "/media/ab" from counting as inside "/media/a".
        const bool holds = m.point == "/" || path == m.point || StartsWith(path, (m.point + "/").c_str());
        // The longest mount point is the innermost one. With equal lengths the later entry wins,
        // as in MountAt, because it covers the earlier one.
        if (holds && (!best || m.point.size() >= best->point.size()))
            best = &m;
    }
    return best;
}

std::string ReadFirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The whole-disk name in sysfs for a device or partition name.
std::string DiskOf(const std::string& name)
{
    const std::string sys = SysfsRoot();
    if (Exists(sys + "/block/" + name))
        return name;
    // The class entry is a link into the device tree, where a partition's folder lies inside its
    // disk's folder. realpath resolves the link before the "..", so sdb1 leads to sdb.
    if (char* real = ::realpath((sys + "/class/block/" + name + "/..").c_str(), nullptr))
    {
        std::string parent = real;
        std::free(real);
        std::string base = parent.substr(parent.find_last_of('/') + 1);
        if (Exists(sys + "/block/" + base))
            return base;
    }
    // sdb1 -> sdb, mmcblk0p1 -> mmcblk0, nvme0n1p2 -> nvme0n1.
    std::string d = name;
    while (!d.empty() && d.back() >= '0' && d.back() <= '9')
        d.pop_back();
    // The "p" goes only when a digit stands before it: "mmcblk0p1" becomes "mmcblk0", while "sdp1"
    // becomes "sdp" and keeps its letter.
    if (d.size() >= 2 && d.back() == 'p' && d[d.size() - 2] >= '0' && d[d.size() - 2] <= '9')
        d.pop_back();
    return d.empty() ? name : d;
}

std::string DeviceName(const std::string& source)
{
    std::string dev = source;
    if (char* real = ::realpath(source.c_str(), nullptr))
    {
        dev = real; // /dev/disk/by-uuid/... -> /dev/sdb1
        std::free(real);
    }
    return dev.substr(dev.find_last_of('/') + 1);
}

// The file system type settles what it can first, so sysfs is consulted only for mounts whose
// source is a path.
UINT DriveTypeOf(const Mount& m)
{
    if (IsRemoteType(m.fstype))
        return DRIVE_REMOTE;
    if (IsRamType(m.fstype))
        return DRIVE_RAMDISK;
    if (m.fstype == "iso9660" || m.fstype == "udf")
        return DRIVE_CDROM;
    if (m.source.empty() || m.source[0] != '/')
        return DRIVE_FIXED;
    const std::string disk = DiskOf(DeviceName(m.source));
    const std::string sys = SysfsRoot() + "/block/" + disk;
    if (StartsWith(disk, "sr") || ReadFirstLine(sys + "/device/type") == "5")
        return DRIVE_CDROM;
    // A missing sysfs file reads as an empty line and so as not removable. Names that start with
    // mmcblk count as removable whatever that file says.
    if (ReadFirstLine(sys + "/removable") == "1" || StartsWith(disk, "mmcblk"))
        return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}

// 32-bit FNV-1a. Its results serve as volume serials, so a change here would give such volumes new
// serial numbers.
std::uint32_t Fnv1a(const std::string& s)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s)
    {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

bool IsHex(const std::string& s)
{
    // all_of is true for an empty range, hence the separate test for empty text.
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// udev's /dev/disk/by-uuid or by-label entry that leads to the device.
std::string UdevName(const char* folder, const std::string& device)
{
    // Both sides are resolved to real paths before comparing, since the source may itself be a
    // link. A device that does not exist gives an empty name.
    char* realDev = ::realpath(device.c_str(), nullptr);
    if (!realDev)
        return {};
    std::string target = realDev;
    std::free(realDev);
    std::string found;
    if (DIR* d = ::opendir(folder))
    {
        while (dirent* e = ::readdir(d))
        {
            if (e->d_name[0] == '.')
                continue;
            std::string link = std::string(folder) + "/" + e->d_name;
            if (char* r = ::realpath(link.c_str(), nullptr))
            {
                bool same = target == r;
                std::free(r);
                if (same)
                {
                    // udev escapes unsafe characters as \xHH.
                    std::string n = e->d_name;
                    // "My\x20Disk" becomes "My Disk". The step past the new character keeps a
                    // decoded backslash from being read as the start of another escape.
                    for (std::size_t i = 0; (i = n.find("\\x", i)) != std::string::npos && i + 3 < n.size();)
                    {
                        n.replace(i, 4, 1,
                                  static_cast<char>(std::strtol(n.substr(i + 2, 2).c_str(), nullptr, 16)));
                        ++i;
                    }
                    found = n;
                    break;
                }
            }
        }
        ::closedir(d);
    }
    return found;
}

// Collects label, serial, file system name and flags for one mount. This can read the device
// itself, so callers go through MemoFactsOf.
VolumeFacts FactsOf(const Mount& m)
{
    VolumeFacts v;
    VolumeProbe probe;
    bool probed =
        !m.source.empty() && m.source[0] == '/' && !IsRemoteType(m.fstype) && ProbeVolume(m.source, probe);
    // The type found on the device is preferred to the mount's type: an NTFS volume mounted
    // through FUSE appears as "fuseblk" in the table but is still named NTFS here.
    std::string type = probed && !probe.type.empty() ? probe.type : m.fstype;
    std::string uuid = probed ? probe.uuid : std::string();
    v.label = probed ? probe.label : std::string();
    // The probe fails where the process may not read the device, and udev's links can still name
    // it. Remote types are left out because an SMB source like //server/share starts with a slash
    // too.
    if (!probed && !m.source.empty() && m.source[0] == '/' && !IsRemoteType(m.fstype))
    {
        uuid = UdevName("/dev/disk/by-uuid", m.source);
        v.label = UdevName("/dev/disk/by-label", m.source);
    }
    // Without a UUID: a hash of what names the volume the same way in every
    // mount of it (a device path or network source; else its device number).
    const bool namedSource = (!m.source.empty() && m.source[0] == '/') || IsRemoteType(m.fstype);
    v.serial = !uuid.empty() ? VolumeSerialFromUuid(type, uuid)
               : namedSource
                   ? Fnv1a(m.fstype + ":" + m.source)
                   : Fnv1a(m.fstype + ":" + std::to_string(m.major) + ":" + std::to_string(m.minor));

    // The version comes from the probe alone, so a FAT32 volume that could not be probed is named
    // "FAT".
    if (type == "vfat" || type == "msdos")
        v.fsName = probe.version == "FAT32" ? "FAT32" : "FAT";
    else if (type == "exfat")
        v.fsName = "exFAT";
    else if (type == "ntfs" || type == "ntfs3")
        v.fsName = "NTFS";
    else if (type == "iso9660")
        v.fsName = "CDFS";
    else if (type == "udf")
        v.fsName = "UDF";
    else
        v.fsName = m.fstype;

    // SMB mounts are tested by mount type, since fsName has no Windows name for them. This group
    // lacks the case-sensitive flag, the last group has it.
    if (v.fsName == "FAT" || v.fsName == "FAT32" || v.fsName == "exFAT" || v.fsName == "CDFS" ||
        v.fsName == "UDF" || m.fstype == "cifs" || m.fstype == "smb3" || m.fstype == "smbfs")
        v.flags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
    else if (v.fsName == "NTFS")
        v.flags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK | FILE_PERSISTENT_ACLS |
                  FILE_SUPPORTS_SPARSE_FILES | FILE_SUPPORTS_HARD_LINKS;
    else
        v.flags = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK |
                  FILE_PERSISTENT_ACLS | FILE_SUPPORTS_SPARSE_FILES | FILE_SUPPORTS_HARD_LINKS |
                  FILE_SUPPORTS_EXTENDED_ATTRIBUTES;
    // Options are compared whole, so "errors=remount-ro" does not mark the volume as read-only.
    std::istringstream opts(m.options);
    for (std::string o; std::getline(opts, o, ',');)
        if (o == "ro")
            v.flags |= FILE_READ_ONLY_VOLUME;
    return v;
}

// The lock is held during the probe, so threads asking about the same mount wait for one reading
// instead of starting their own. The result is a copy, usable after the lock is gone.
VolumeFacts MemoFactsOf(const Mount& m)
{
    std::lock_guard g(m.memo->lock);
    if (!m.memo->facts)
        m.memo->facts = FactsOf(m);
    return *m.memo->facts;
}

UINT MemoDriveTypeOf(const Mount& m)
{
    std::lock_guard g(m.memo->lock);
    if (!m.memo->driveType)
        m.memo->driveType = DriveTypeOf(m);
    return *m.memo->driveType;
}

// The network name of a remote mount's source.
std::string RemoteBase(const Mount& m)
{
    std::string s = m.source;
    std::replace(s.begin(), s.end(), '\\', '/');
    if (StartsWith(s, "//"))
        return s; // SMB: already //server/share
    // host:path, user@host:path, [v6]:path
    std::size_t colon = s[0] == '[' ? s.find("]:") + 1 : s.find(':');
    // Zero also covers a bracketed address without "]:", where npos + 1 wraps round to 0. Such a
    // source is used whole as the name.
    if (colon == std::string::npos || colon == 0)
        return "//" + s;
    std::string host = s.substr(0, colon), rest = s.substr(colon + 1);
    // From "user@host:/srv/data/" the user is dropped here and the outer slashes below, which
    // gives "//host/srv/data".
    if (auto at = host.find('@'); at != std::string::npos)
        host = host.substr(at + 1);
    while (!rest.empty() && rest[0] == '/')
        rest.erase(0, 1);
    while (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    return "//" + host + (rest.empty() ? "" : "/" + rest);
}

// Finds the mount a root argument means. Null stands for the volume that holds the current folder,
// while a given path must itself be a mount point. `error` is written only when the result is
// null.
const Mount* RootMount(const std::vector<Mount>& mounts, LPCWSTR root, DWORD& error)
{
    std::string path = root ? Absolute(root) : Absolute(Utf8ToUtf16(CurrentFolder()).c_str());
    if (!root)
        if (const Mount* m = MountHolding(mounts, path))
            return m;
    if (path.empty())
    {
        error = ERROR_PATH_NOT_FOUND;
        return nullptr;
    }
    if (const Mount* m = MountAt(mounts, path))
        return m;
    // Tells a folder that exists but is no mount point from a path that does not exist.
    error = Exists(path) ? ERROR_DIR_NOT_ROOT : ERROR_PATH_NOT_FOUND;
    return nullptr;
}
} // namespace

// ---- public helpers -----------------------------------------------------------------

std::string CurrentMountTableFile()
{
    return MountTablePath();
}

void SetMountTableFileForTests(const std::string& path)
{
    {
        auto& c = Config();
        std::lock_guard g(c.lock);
        c.mountTable = path;
        c.serials.clear();
    }
    // Called after the settings lock is released. The cached list may belong to the old path, so
    // it must not be used again.
    ForgetMounts();
}

void SetSysfsRootForTests(const std::string& path)
{
    {
        auto& c = Config();
        std::lock_guard g(c.lock);
        c.sysfsRoot = path;
    }
    // The memos may hold drive types read under the old root; dropping the list drops them too.
    ForgetMounts();
}

// Reads the superblock of a device or image file. It returns false when the file cannot be opened
// or no single file system is recognised, and `probe` is then empty, because it is cleared first.
bool ProbeVolume(const std::string& devicePath, VolumeProbe& probe)
{
    probe = {};
    blkid_probe pr = blkid_new_probe_from_filename(devicePath.c_str());
    if (!pr)
        return false;
    blkid_probe_enable_superblocks(pr, 1);
    blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE |
                                              BLKID_SUBLKS_VERSION);
    bool ok = blkid_do_safeprobe(pr) == 0;
    if (ok)
    {
        auto value = [&](const char* name)
        {
            const char* data = nullptr;
            std::size_t len = 0;
            if (blkid_probe_lookup_value(pr, name, &data, &len) != 0 || !data)
                return std::string();
            std::string s(data, len);
            // The reported length can include the terminating NUL, which would otherwise become
            // part of the string and spoil comparisons such as the one with "vfat".
            while (!s.empty() && s.back() == '\0')
                s.pop_back();
            return s;
        };
        probe.type = value("TYPE");
        probe.version = value("VERSION");
        probe.label = value("LABEL");
        probe.uuid = value("UUID");
    }
    blkid_free_probe(pr);
    return ok;
}

// On FAT, "1A2B-3C4D" gives 0x1A2B3C4D; on NTFS, "0123456789ABCDEF" gives 0x89ABCDEF. A UUID in
// another form falls through to the hash.
DWORD VolumeSerialFromUuid(const std::string& type, const std::string& uuid)
{
    if (uuid.empty())
        return 0;
    // FAT and exFAT: the 32-bit volume ID, written XXXX-XXXX.
    if ((type == "vfat" || type == "msdos" || type == "exfat") && uuid.size() == 9 && uuid[4] == '-' &&
        IsHex(uuid.substr(0, 4)) && IsHex(uuid.substr(5)))
        return static_cast<DWORD>(std::strtoul((uuid.substr(0, 4) + uuid.substr(5)).c_str(), nullptr, 16));
    // NTFS: the 64-bit volume serial; Windows shows its low half.
    if ((type == "ntfs" || type == "ntfs3") && uuid.size() == 16 && IsHex(uuid))
        return static_cast<DWORD>(std::strtoull(uuid.c_str(), nullptr, 16) & 0xFFFFFFFFu);
    // Lower case first, so that the same UUID written in capitals hashes to the same serial.
    std::string lower = uuid;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return Fnv1a(lower);
}

// Zero stands both for a device that could not be probed and for one without a UUID.
DWORD ProbeVolumeSerial(const std::string& devicePath)
{
    VolumeProbe p;
    if (!ProbeVolume(devicePath, p))
        return 0;
    return VolumeSerialFromUuid(p.type, p.uuid);
}

// Follows links and accepts only mounts that IsDrive lets through, unlike IsMountPointText.
bool IsVolumeRoot(LPCWSTR path)
{
    if (!path || !*path)
        return false;
    const MountList held = ReadMounts();
    const std::vector<Mount>& mounts = *held;
    const Mount* m = MountAt(mounts, Absolute(path));
    return m && IsDrive(*m);
}

std::uint64_t MountTableVersion() { return MountsVersion(); }

// Compares the text alone, so the path is not looked up on disk and links are not followed. It
// must be absolute and already normalised apart from trailing slashes. Mounts that are not drives
// count as well.
bool IsMountPointText(LPCWSTR path)
{
    if (!path || !*path)
        return false;
    std::string p = Utf16ToUtf8(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const MountList held = ReadMounts();
    return MountAt(*held, p) != nullptr;
}

std::string DeviceOfRoot(LPCWSTR root)
{
    if (!root)
        return {};
    const MountList held = ReadMounts();
    const std::vector<Mount>& mounts = *held;
    DWORD error = 0;
    const Mount* m = RootMount(mounts, root, error);
    return m ? m->source : std::string();
}

std::u16string RemoteNameOf(LPCWSTR path)
{
    if (!path || !*path)
        return {};
    const MountList held = ReadMounts();
    const std::vector<Mount>& mounts = *held;
    const std::string p = Absolute(path);
    const Mount* m = MountHolding(mounts, p);
    if (!m || !IsRemoteType(m->fstype))
        return {};
    // With "srv:/data" mounted at /mnt/nas, the path /mnt/nas/a/b leaves "/a/b" and gives
    // "//srv/data/a/b". For the mount point "/" the path is kept whole, since cutting one
    // character would lose its leading slash.
    std::string rest = m->point == "/" ? p : p.substr(m->point.size());
    return Utf8ToUtf16(RemoteBase(*m) + (rest.empty() || rest == "/" ? "" : rest));
}

DWORD VolumeSerialOfDevice(dev_t device)
{
    const std::pair<unsigned, unsigned> key{major(device), minor(device)};
    {
        auto& c = Config();
        std::lock_guard g(c.lock);
        auto it = c.serials.find(key);
        if (it != c.serials.end())
            return it->second;
    }
    // The settings lock must be free by now: ReadMounts takes it again through MountTablePath, and
    // a std::mutex locked twice by one thread deadlocks.
    const MountList held = ReadMounts();
    const std::vector<Mount>& mounts = *held;
    DWORD serial = 0;
    // The mount of the whole volume (its root "/") names the device best.
    const Mount* best = nullptr;
    // The first mount of the device is taken until one with root "/" replaces it, so a bind mount
    // of a folder does not stand in for the volume when the volume itself is mounted.
    for (auto& m : mounts)
        if (m.major == key.first && m.minor == key.second && (!best || (m.root == "/" && best->root != "/")))
            best = &m;
    if (best)
        serial = MemoFactsOf(*best).serial;
    else
        serial = Fnv1a(std::to_string(key.first) + ":" + std::to_string(key.second));
    // A device absent from the table gets its hashed number stored as well, so later calls for it
    // are answered from the map.
    auto& c = Config();
    std::lock_guard g(c.lock);
    c.serials[key] = serial;
    return serial;
}

} // namespace win32

using namespace win32;

namespace win32
{
std::vector<std::u16string> DriveRootsNow()
{
    std::vector<std::u16string> roots;
    const MountList held = ReadMounts();
    // Keeps the order of the mount table. A mount point that was mounted over appears there more
    // than once but is listed here only once.
    for (auto& m : *held)
        if (IsDrive(m))
            if (std::u16string root = Utf8ToUtf16(WithSlash(m.point));
                std::find(roots.begin(), roots.end(), root) == roots.end())
                roots.push_back(std::move(root));
    return roots;
}
} // namespace win32

DWORD GetLogicalDriveStringsW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    std::u16string list;
    for (auto& r : win32::DriveRootsNow())
    {
        list += r;
        list.push_back(0);
    }
    // The length without the final NUL; the whole size when it does not fit.
    if (!lpBuffer || nBufferLength < list.size() + 1)
        return static_cast<DWORD>(list.size() + 1);
    // For "/" and "/media/x/" the list holds 2 + 10 = 12 characters, so the buffer needs 13 and
    // the call returns 12. copy writes no terminator; the line after adds the final NUL.
    list.copy(lpBuffer, list.size());
    lpBuffer[list.size()] = 0;
    return static_cast<DWORD>(list.size());
}

UINT GetDriveTypeW(LPCWSTR lpRootPathName)
{
    const MountList held = ReadMounts();
    const std::vector<Mount>& mounts = *held;
    DWORD error = 0;
    const Mount* m = RootMount(mounts, lpRootPathName, error);
    // The answer for a missing path is also the answer for an existing folder that is not a mount
    // point.
    return m ? MemoDriveTypeOf(*m) : DRIVE_NO_ROOT_DIR;
}

BOOL GetVolumeInformationW(LPCWSTR lpRootPathName, LPWSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                           LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                           LPDWORD lpFileSystemFlags, LPWSTR lpFileSystemNameBuffer,
                           DWORD nFileSystemNameSize)
{
    const MountList held = ReadMounts();
    const std::vector<Mount>& mounts = *held;
    DWORD error = 0;
    const Mount* m = RootMount(mounts, lpRootPathName, error);
    if (!m)
    {
        SetLastError(error);
        return FALSE;
    }
    const VolumeFacts v = MemoFactsOf(*m);
    const std::u16string label = Utf8ToUtf16(v.label), fsName = Utf8ToUtf16(v.fsName);
    // Both buffers are checked before either is written, so a failed call leaves the outputs
    // untouched.
    if ((lpVolumeNameBuffer && nVolumeNameSize < label.size() + 1) ||
        (lpFileSystemNameBuffer && nFileSystemNameSize < fsName.size() + 1))
    {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    if (lpVolumeNameBuffer)
        CopyOut(label, lpVolumeNameBuffer, nVolumeNameSize);
    if (lpFileSystemNameBuffer)
        CopyOut(fsName, lpFileSystemNameBuffer, nFileSystemNameSize);
    if (lpVolumeSerialNumber)
        *lpVolumeSerialNumber = v.serial;
    if (lpMaximumComponentLength)
    {
        // The limit is asked of the mounted file system. 255 is used when the call fails or
        // reports zero.
        struct statvfs sv;
        *lpMaximumComponentLength =
            ::statvfs(m->point.c_str(), &sv) == 0 && sv.f_namemax ? static_cast<DWORD>(sv.f_namemax) : 255;
    }
    if (lpFileSystemFlags)
        *lpFileSystemFlags = v.flags;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, ULARGE_INTEGER* lpFreeBytesAvailableToCaller,
                         ULARGE_INTEGER* lpTotalNumberOfBytes, ULARGE_INTEGER* lpTotalNumberOfFreeBytes)
{
    // Takes any folder on the volume, since statvfs answers for the file system that holds the
    // path; no mount table is involved.
    const std::string path = lpDirectoryName ? NativePath(lpDirectoryName) : CurrentFolder();
    struct statvfs sv;
    if (path.empty() || ::statvfs(path.c_str(), &sv) != 0)
    {
        // For an empty path statvfs did not run and errno would be left over from something else,
        // so ENOENT is put in its place.
        int err = path.empty() ? ENOENT : errno;
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(err));
        return FALSE;
    }
    // statvfs counts blocks in units of f_frsize; f_bsize steps in only when that field is zero.
    const std::uint64_t unit = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
    // f_bavail is what an ordinary user may still fill, while f_bfree, reported as the total free
    // space below, includes the blocks reserved for root.
    if (lpFreeBytesAvailableToCaller)
        lpFreeBytesAvailableToCaller->QuadPart = static_cast<std::uint64_t>(sv.f_bavail) * unit;
    if (lpTotalNumberOfBytes)
        lpTotalNumberOfBytes->QuadPart = static_cast<std::uint64_t>(sv.f_blocks) * unit;
    if (lpTotalNumberOfFreeBytes)
        lpTotalNumberOfFreeBytes->QuadPart = static_cast<std::uint64_t>(sv.f_bfree) * unit;
    return TRUE;
}

BOOL GetDiskFreeSpaceW(LPCWSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                       LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters)
{
    const std::string path = lpRootPathName ? NativePath(lpRootPathName) : CurrentFolder();
    struct statvfs sv;
    if (path.empty() || ::statvfs(path.c_str(), &sv) != 0)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Clusters are the file system's fragments, in 512-byte sectors; counts
    // beyond 32 bits are capped as the old call's callers expect.
    const std::uint64_t unit = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
    auto cap = [](std::uint64_t v) { return static_cast<DWORD>(std::min<std::uint64_t>(v, 0xFFFFFFFFu)); };
    if (lpBytesPerSector)
        *lpBytesPerSector = 512;
    // Fragments of 4096 bytes give 8 sectors. The lower bound of 1 keeps the cluster size from
    // coming out as zero for units below 512 bytes.
    if (lpSectorsPerCluster)
        *lpSectorsPerCluster = static_cast<DWORD>(std::max<std::uint64_t>(unit / 512, 1));
    // Reports the space open to the caller, without root's reserve.
    if (lpNumberOfFreeClusters)
        *lpNumberOfFreeClusters = cap(sv.f_bavail);
    if (lpTotalNumberOfClusters)
        *lpTotalNumberOfClusters = cap(sv.f_blocks);
    return TRUE;
}

BOOL GetVolumePathNameW(LPCWSTR lpszFileName, LPWSTR lpszVolumePathName, DWORD cchBufferLength)
{
    if (!lpszFileName || !*lpszFileName || !lpszVolumePathName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const MountList held = ReadMounts();
    const std::vector<Mount>& mounts = *held;
    // The file need not exist, because Absolute then keeps the normalised text. If no mount holds
    // it, "/" is the answer.
    const Mount* m = MountHolding(mounts, Absolute(lpszFileName));
    const std::u16string root = Utf8ToUtf16(WithSlash(m ? m->point : std::string("/")));
    // The extra character is the terminator; the comparison counts the slash that WithSlash adds.
    if (cchBufferLength < root.size() + 1)
    {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    CopyOut(root, lpszVolumePathName, cchBufferLength);
    return TRUE;
}
