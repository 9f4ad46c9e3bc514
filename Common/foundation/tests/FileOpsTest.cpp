#include "Common/foundation/FileOps.h"

#include "Common/foundation/PathUtil.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/win32/WideString.h"
#include "Platform/win32/tests/FileTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace file_ops_test {

namespace
{
std::string N(const WCHAR* s) { return win32::Utf16ToUtf8(s); }

class FileOps : public filetest::ScratchFolder
{
protected:
    void Mkdir(const std::string& name) { ASSERT_TRUE(win32::MakeFolders(Path(name))); }
};
} // namespace

TEST_F(FileOps, folderTreeCreatesOnlyTheMissingLevels)
{
    Mkdir("a");
    Put("a/keep.txt", "x");
    ASSERT_TRUE(CreateFolderTree(WPath("a/b/c").c_str()));
    EXPECT_TRUE(win32::IsDirectoryPath(WPath("a/b/c").c_str()));
    EXPECT_EQ(Get("a/keep.txt"), "x");
    // Creating it again succeeds: every level exists.
    EXPECT_TRUE(CreateFolderTree(WPath("a/b/c/").c_str()));
    EXPECT_TRUE(CreateFolderTree(Path("n/é/ü").c_str()));
    EXPECT_TRUE(win32::IsDirectoryPath(WPath("n/é/ü").c_str()));
}

TEST_F(FileOps, folderTreeFailsAtALevelThatIsAFile)
{
    Put("file", "x");
    EXPECT_FALSE(CreateFolderTree(WPath("file/sub").c_str()));
    EXPECT_FALSE(CreateFolderTree(std::string(MAX_PATH, 'a').c_str()));
    EXPECT_FALSE(CreateFolderTree(static_cast<LPCWSTR>(nullptr)));
}

TEST_F(FileOps, directoryPathAnswersForTheLastLevelOnly)
{
    EXPECT_TRUE(CreateDirectoryPath(WPath("x/y/").c_str(), nullptr));
    EXPECT_TRUE(win32::IsDirectoryPath(WPath("x/y").c_str()));
    EXPECT_FALSE(CreateDirectoryPath(WPath("x/y").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

TEST_F(FileOps, deletingAFolderTreeRemovesEverythingBelowIt)
{
    Mkdir("t/a/b");
    Put("t/1.txt", "1");
    Put("t/a/.hidden", "2");
    Put("t/a/b/3.txt", "3");
    EXPECT_TRUE(DeleteFolderTree(WPath("t").c_str()));
    EXPECT_FALSE(Exists("t"));
    EXPECT_TRUE(DeleteFolderTree(WPath("never-was").c_str()));
}

TEST_F(FileOps, deletingAFolderTreeNeverFollowsALinkOutOfIt)
{
    Mkdir("outside");
    Put("outside/precious.jpg", "keep");
    Mkdir("t");
    ASSERT_EQ(::symlink(Path("outside").c_str(), Path("t/link").c_str()), 0);
    EXPECT_TRUE(DeleteFolderTree(WPath("t").c_str()));
    EXPECT_FALSE(Exists("t"));
    EXPECT_EQ(Get("outside/precious.jpg"), "keep");
}

TEST_F(FileOps, uniqueNamesCountOnFromTheSeparator)
{
    struct Case
    {
        std::vector<std::string> existing;
        std::string path;
        WCHAR separator;
        int prefix;
        std::string expected;
    } cases[] = {
        {{}, "photo.jpg", 0, 0, "photo.jpg"},
        {{"photo.jpg"}, "photo.jpg", 0, 0, "photo_2.jpg"},
        {{"photo.jpg", "photo_2.jpg"}, "photo.jpg", 0, 0, "photo_3.jpg"},
        {{"photo2010.jpg"}, "photo2010.jpg", 0, 0, "photo2010_2.jpg"},
        {{"photo_7.jpg"}, "photo_7.jpg", 0, 0, "photo_8.jpg"},
        {{"photo.jpg"}, "photo.jpg", u'-', 0, "photo-2.jpg"},
        {{"notes"}, "notes", 0, 0, "notes_2"},
        {{"photo.jpg.xmp"}, "photo.jpg", 0, 1, "photo_2.jpg"},
        {{"photo.jpg.xmp"}, "photo.jpg", 0, 0, "photo.jpg"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string dir = "case" + std::to_string(n++);
        Mkdir(dir);
        for (const auto& e : c.existing)
            Put(dir + "/" + e, "x");
        WCHAR out[MAX_PATH];
        ASSERT_NE(MakeUniqueFileName(WPath(dir + "/" + c.path).c_str(), out, MAX_PATH, c.separator, c.prefix), nullptr);
        EXPECT_EQ(N(out), Path(dir + "/" + c.expected)) << c.path;
    }
}

TEST_F(FileOps, aUniqueNameThatDoesNotFitIsRefused)
{
    Put("photo.jpg", "x");
    const std::u16string path = WPath("photo.jpg");
    std::vector<WCHAR> out(path.size() + 1);
    EXPECT_EQ(MakeUniqueFileName(path.c_str(), out.data(), static_cast<int>(out.size()), 0, 0), nullptr);
}

TEST_F(FileOps, replacingAFileKeepsNoBackupAfterSuccess)
{
    Put("name.jpg", "old");
    Put("name.jpg.bak", "someone else's");
    Put("new.tmp", "new");
    ASSERT_TRUE(ReplaceFileWithBackup(WPath("name.jpg").c_str(), WPath("new.tmp").c_str()));
    EXPECT_EQ(Get("name.jpg"), "new");
    EXPECT_FALSE(Exists("new.tmp"));
    EXPECT_FALSE(Exists("name.jpg.bak1"));
    EXPECT_EQ(Get("name.jpg.bak"), "someone else's");
}

TEST_F(FileOps, replacingAMissingTargetMovesTheNewFile)
{
    Put("new.tmp", "new");
    ASSERT_TRUE(ReplaceFileWithBackup(WPath("name.jpg").c_str(), WPath("new.tmp").c_str()));
    EXPECT_EQ(Get("name.jpg"), "new");
}

TEST_F(FileOps, aFailedReplacementLeavesTheTargetInPlace)
{
    Put("name.jpg", "old");
    EXPECT_FALSE(ReplaceFileWithBackup(WPath("name.jpg").c_str(), WPath("missing.tmp").c_str()));
    EXPECT_EQ(Get("name.jpg"), "old");
    EXPECT_FALSE(Exists("name.jpg.bak"));
}

// Both ways of replacing a file carry the old file's mode, extended
// attributes and creation time over.
TEST_F(FileOps, aReplacementKeepsTheOldFilesModeAttributesAndCreationTime)
{
    using Replace = bool (*)(LPCWSTR, LPCWSTR);
    for (Replace replace : {&ReplaceFileWithBackup, &ReplaceFileFromTemp})
    {
        Put("name.jpg", "old");
        ASSERT_EQ(::chmod(Path("name.jpg").c_str(), 0640), 0);
        ASSERT_EQ(::setxattr(Path("name.jpg").c_str(), "user.lumio.note", "kept", 4, 0), 0);
        FILETIME created = win32::FileTimeFromUnix(1200000000);
        HANDLE h = CreateFileW(WPath("name.jpg").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetFileTime(h, &created, nullptr, nullptr));
        CloseHandle(h);
        Put("new.tmp", "new");

        ASSERT_TRUE(replace(WPath("name.jpg").c_str(), WPath("new.tmp").c_str()));
        EXPECT_EQ(Get("name.jpg"), "new");
        struct stat s;
        ASSERT_EQ(::stat(Path("name.jpg").c_str(), &s), 0);
        EXPECT_EQ(s.st_mode & 07777, 0640u);
        char value[16] = {};
        EXPECT_EQ(::getxattr(Path("name.jpg").c_str(), "user.lumio.note", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
        FILETIME after{};
        h = CreateFileW(WPath("name.jpg").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(GetFileTime(h, &after, nullptr, nullptr));
        CloseHandle(h);
        EXPECT_EQ(win32::FileTimeToUInt64(after), win32::FileTimeToUInt64(created));
        EXPECT_FALSE(Exists("name.jpg.bak"));
        EXPECT_FALSE(Exists("new.tmp"));
        ::unlink(Path("name.jpg").c_str());
    }
}

TEST_F(FileOps, aReplacementThroughALinkReplacesTheFileItPointsTo)
{
    Mkdir("real");
    Put("real/photo.jpg", "old");
    ASSERT_EQ(::symlink("real/photo.jpg", Path("link.jpg").c_str()), 0);
    Put("new.tmp", "new");
    ASSERT_TRUE(ReplaceFileWithBackup(WPath("link.jpg").c_str(), WPath("new.tmp").c_str()));
    struct stat s;
    ASSERT_EQ(::lstat(Path("link.jpg").c_str(), &s), 0);
    EXPECT_TRUE(S_ISLNK(s.st_mode));
    EXPECT_EQ(Get("real/photo.jpg"), "new");
    EXPECT_EQ(Get("link.jpg"), "new");
}

// One rename in place of the target: the cases a writer meets.
TEST_F(FileOps, aTemporaryFileReplacesItsTargetInOneRename)
{
    struct Case
    {
        const char* target;   // content before; null: no target
        const char* temporary; // content; null: no temporary file
        bool replaced;
        const char* after; // the target's content afterwards; null: missing
    };
    const Case cases[] = {
        {"old", "new", true, "new"},
        {nullptr, "new", true, "new"},
        {"old", nullptr, false, "old"},
        {nullptr, nullptr, false, nullptr},
    };
    for (const Case& c : cases)
    {
        ::unlink(Path("photo.jpg").c_str());
        ::unlink(Path("vor1.tmp").c_str());
        if (c.target)
            Put("photo.jpg", c.target);
        if (c.temporary)
            Put("vor1.tmp", c.temporary);
        EXPECT_EQ(ReplaceFileFromTemp(WPath("photo.jpg").c_str(), WPath("vor1.tmp").c_str()), c.replaced)
            << (c.target ? c.target : "-") << " " << (c.temporary ? c.temporary : "-");
        EXPECT_EQ(Exists("photo.jpg"), c.after != nullptr);
        if (c.after)
        {
            EXPECT_EQ(Get("photo.jpg"), c.after);
        }
        EXPECT_FALSE(Exists("vor1.tmp") && c.replaced);
        EXPECT_FALSE(Exists("photo.jpg.bak"));
    }
    EXPECT_FALSE(ReplaceFileFromTemp(nullptr, WPath("vor1.tmp").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A reader looking at the target while it is replaced again and again
// always finds a whole file there.
TEST_F(FileOps, aReplacedTargetIsNeverMissingForAReader)
{
    Put("watched.jpg", "0123456789");
    std::atomic<bool> done{false};
    std::atomic<int> missing{0}, looks{0};
    std::thread reader([&] {
        while (!done.load())
        {
            struct stat s;
            if (::stat(Path("watched.jpg").c_str(), &s) != 0 || s.st_size != 10)
                ++missing;
            ++looks;
        }
    });
    for (int i = 0; i < 300; ++i)
    {
        Put("vor3.tmp", "9876543210");
        ASSERT_TRUE(ReplaceFileFromTemp(WPath("watched.jpg").c_str(), WPath("vor3.tmp").c_str()));
    }
    // At least one look at the end, after every replacement.
    const int seen = looks.load();
    while (looks.load() < seen + 2)
        std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(missing.load(), 0);
}

TEST_F(FileOps, aTemporaryFileBesideATargetStartsWithVor)
{
    Mkdir("folder");
    WCHAR out[MAX_PATH];
    ASSERT_TRUE(MakeTempFileBeside(WPath("folder/photo.jpg").c_str(), out, MAX_PATH));
    const std::string made = N(out);
    EXPECT_EQ(made.rfind(Path("folder/Vor"), 0), 0u) << made;
    EXPECT_EQ(made.size(), Path("folder/VorXXXXXX").size());
    EXPECT_TRUE(win32::PathExists(out));
    struct stat s;
    ASSERT_EQ(::stat(made.c_str(), &s), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(s.st_mode & 0777, 0666 & ~mask) << "the mode of a new file";
    EXPECT_FALSE(MakeTempFileBeside(WPath("absent/photo.jpg").c_str(), out, MAX_PATH));
    EXPECT_FALSE(MakeTempFileBeside(WPath("folder/photo.jpg").c_str(), out, 4)) << "a name that does not fit";
}

TEST_F(FileOps, longPathsAreLookedUpComponentByComponent)
{
    Mkdir("PHOTO~1/sub");
    Put("PHOTO~1/sub/a.jpg", "x");
    WCHAR out[MAX_PATH];
    ASSERT_TRUE(ExpandLongPath(WPath("plain/not/there").c_str(), out, MAX_PATH));
    EXPECT_EQ(N(out), Path("plain/not/there"));
    ASSERT_TRUE(ExpandLongPath(WPath("PHOTO~1/sub/a.jpg").c_str(), out, MAX_PATH));
    EXPECT_EQ(N(out), Path("PHOTO~1/sub/a.jpg"));
    ASSERT_TRUE(ExpandLongPath(WPath("PHOTO~1/sub/*.jpg").c_str(), out, MAX_PATH));
    EXPECT_EQ(N(out), Path("PHOTO~1/sub/*.jpg"));
    EXPECT_FALSE(ExpandLongPath(WPath("PHOTO~1/gone/a.jpg").c_str(), out, MAX_PATH));
}

TEST_F(FileOps, shortPathsComeBackInTheAnsiCodePage)
{
    Put("été.jpg", "x");
    char* narrow = GetShortPathNarrow(WPath("été.jpg").c_str());
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(std::string(narrow), Path("été.jpg"));
    delete[] narrow;
    EXPECT_EQ(GetShortPathNarrow(nullptr), nullptr);
}

TEST_F(FileOps, timeAndSizeOfAFile)
{
    Put("f.bin", std::string(12345, 'z'));
    FILETIME ft{};
    ULONGLONG size = 0;
    ASSERT_TRUE(GetFileTimeAndSize(WPath("f.bin").c_str(), &ft, &size));
    EXPECT_EQ(size, 12345u);
    struct stat st;
    ASSERT_EQ(::stat(Path("f.bin").c_str(), &st), 0);
    EXPECT_EQ(win32::UnixFromFileTime(ft), st.st_mtim.tv_sec);
    EXPECT_TRUE(GetFileTimeAndSize(WPath("f.bin").c_str(), nullptr, nullptr));
    EXPECT_FALSE(GetFileTimeAndSize(WPath("absent").c_str(), &ft, &size));
}

TEST_F(FileOps, temporaryFilesAndTheWritableTest)
{
    WCHAR out[MAX_PATH];
    ASSERT_TRUE(GetTempFilePath(out, u"Vor"));
    const std::string made = N(out);
    EXPECT_TRUE(win32::PathExists(out));
    EXPECT_NE(made.find("/Vor"), std::string::npos);
    DeleteFileW(out);

    EXPECT_TRUE(IsFolderWritable(WPath("").c_str()));
    EXPECT_FALSE(IsFolderWritable(WPath("absent").c_str()));
    // The probe file is gone again.
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(WPath("vor*").c_str(), &data);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
}

TEST_F(FileOps, freeSpaceAgreesWithTheFileSystem)
{
    ULONGLONG avail = 0, total = 0;
    ASSERT_TRUE(GetDiskFreeSpace(WPath("").c_str(), &avail, &total));
    struct statvfs vfs;
    ASSERT_EQ(::statvfs(root.c_str(), &vfs), 0);
    EXPECT_EQ(total, static_cast<ULONGLONG>(vfs.f_blocks) * vfs.f_frsize);
    EXPECT_LE(avail, total);
    EXPECT_TRUE(GetDiskFreeSpace(WPath("").c_str(), nullptr, nullptr));
}

TEST_F(FileOps, drivesByNumberAndTheirLabels)
{
    const std::string image = Path("card.img");
    ASSERT_EQ(std::system(("mkfs.fat -C -i 1234ABCD -n HOLIDAY '" + image + "' 1440 >/dev/null 2>&1").c_str()), 0)
        << "mkfs.fat (dosfstools) needed";
    Mkdir("dvd");
    Mkdir("img");
    std::ofstream(Path("mountinfo")) << "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                     << "36 21 11:0 / " << Path("dvd") << " ro - iso9660 /dev/sr0 ro\n"
                                     << "39 21 7:1 / " << Path("img") << " ro - vfat " << image << " ro\n";
    win32::SetMountTableFileForTests(Path("mountinfo"));
    std::vector<std::string> roots;
    DWORD needed = GetLogicalDriveStringsW(0, nullptr);
    std::vector<WCHAR> buf(needed + 1);
    GetLogicalDriveStringsW(needed, buf.data());
    for (const WCHAR* p = buf.data(); *p; p += wcslen(p) + 1)
        roots.push_back(N(p));
    int dvd = -1, img = -1;
    for (int i = 0; i < static_cast<int>(roots.size()); ++i)
    {
        if (roots[i] == Path("dvd") + "/")
            dvd = i;
        if (roots[i] == Path("img") + "/")
            img = i;
    }
    ASSERT_GE(dvd, 0);
    ASSERT_GE(img, 0);
    EXPECT_TRUE(IsCDROMDrive(dvd));
    EXPECT_FALSE(IsCDROMDrive(img));
    EXPECT_TRUE(IsDriveReady(img));
    EXPECT_FALSE(IsDriveReady(static_cast<int>(roots.size())));
    EXPECT_FALSE(IsCDROMDrive(-1));
    WCHAR label[12];
    ASSERT_TRUE(GetVolumeLabel(win32::Utf8ToUtf16(roots[img]).c_str(), label));
    EXPECT_EQ(N(label), "HOLIDAY");
    EXPECT_FALSE(GetVolumeLabel(WPath("dvd/not-a-root/").c_str(), label));
    win32::SetMountTableFileForTests("");
}

TEST_F(FileOps, commonAppDataComesFromTheMachineShellFoldersOrTheProgramFolder)
{
    ::setenv("LUMIO_REGISTRY_DIR", Path("reg").c_str(), 1);
    Mkdir("reg");
    WCHAR out[MAX_PATH];
    ASSERT_TRUE(GetCommonAppDataFolder(nullptr, u"Vor Systems", u"Lumio", out, MAX_PATH, TRUE));
    WCHAR self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    WCHAR selfFolder[MAX_PATH];
    GetFolderOfPath(self, selfFolder, MAX_PATH);
    EXPECT_EQ(N(out), N(selfFolder));

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                            &key),
              ERROR_SUCCESS);
    const std::u16string common = WPath("common");
    ASSERT_EQ(RegSetValueExW(key, u"Common AppData", 0, REG_SZ, reinterpret_cast<const BYTE*>(common.c_str()),
                             static_cast<DWORD>((common.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_TRUE(GetCommonAppDataFolder(nullptr, u"Vor Systems", u"Lumio", out, MAX_PATH, TRUE));
    EXPECT_EQ(N(out), Path("common/Vor Systems/Lumio"));
    EXPECT_TRUE(win32::IsDirectoryPath(out));
    ::unsetenv("LUMIO_REGISTRY_DIR");
}

TEST_F(FileOps, libraryVersionsComeFromTheirExport)
{
    // A small library with the export, built with the toolchain at hand.
    Put("v.cpp", "struct V { unsigned size, major, minor, build, platform; };\n"
                 "extern \"C\" int DllGetVersion(V* v) { v->major = 6; v->minor = 10; return 0; }\n"
                 "extern \"C\" int Other() { return 1; }\n");
    Put("bad.cpp", "extern \"C\" int DllGetVersion(void*) { return 0x80004005; }\n");
    Put("none.cpp", "extern \"C\" int Other() { return 1; }\n");
    for (const char* name : {"v", "bad", "none"})
        ASSERT_EQ(std::system(("c++ -shared -fPIC -o '" + Path(std::string("lib") + name + ".so") + "' '" +
                               Path(std::string(name) + ".cpp") + "'")
                                  .c_str()),
                  0);
    DWORD major = 0, minor = 0;
    EXPECT_EQ(GetDllVersion(WPath("libv.so").c_str(), &major, &minor), S_OK);
    EXPECT_EQ(major, 6u);
    EXPECT_EQ(minor, 10u);
    EXPECT_EQ(GetDllVersion(WPath("libnone.so").c_str(), &major, &minor), S_OK);
    EXPECT_EQ(major, 4u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(GetDllVersion(WPath("libbad.so").c_str(), &major, &minor), E_FAIL);
    EXPECT_EQ(GetDllVersion(WPath("absent.so").c_str(), &major, &minor), E_FAIL);
    EXPECT_EQ(GetDllVersion(WPath("libv.so").c_str(), nullptr, &minor), E_INVALIDARG);
    Put("junk.so", "not a library");
    EXPECT_EQ(GetDllVersion(WPath("junk.so").c_str(), &major, &minor), E_FAIL);
}

TEST_F(FileOps, aNetworkPathNeverCreatesItsServerOrShare)
{
    const std::u16string path = u"//lumio-no-such-server-7f3a/share/a/b";
    EXPECT_FALSE(CreateFolderTree(path.c_str()));
    EXPECT_FALSE(CreateDirectoryPath(path.c_str(), nullptr));
    EXPECT_FALSE(win32::PathExists(u"/lumio-no-such-server-7f3a"));
}

} // namespace file_ops_test
