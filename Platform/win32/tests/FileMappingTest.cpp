#include "FileTestSupport.h"

#include "Platform/win32/FileMapping.h"
#include "Platform/win32/KernelObject.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace file_mapping_test {

namespace
{
class FileMapping : public filetest::ScratchFolder
{
};
} // namespace

TEST(SystemInfo, givesTheWindowsAllocationGranularity)
{
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    EXPECT_EQ(si.dwAllocationGranularity, 65536u);
    EXPECT_EQ(si.dwPageSize, DWORD(::sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(si.dwAllocationGranularity % si.dwPageSize, 0u);
    EXPECT_GE(si.dwNumberOfProcessors, 1u);
}

TEST_F(FileMapping, viewWritesReachTheFileAndFileWritesReachTheView)
{
    Put("data", std::string(200000, '.'));
    HANDLE file = Open("data", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE map = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    ASSERT_NE(map, nullptr);
    auto* whole = static_cast<char*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0));
    auto* second = static_cast<char*>(MapViewOfFile(map, FILE_MAP_READ, 0, 65536, 100));
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(second, nullptr);
    std::memcpy(whole + 65536, "mapped", 6);
    EXPECT_EQ(std::string(second, 6), "mapped"); // the same memory through two views
    EXPECT_TRUE(FlushViewOfFile(whole + 65536, 6));

    OVERLAPPED ov = {};
    ov.u.s.Offset = 65536 + 10;
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(file, "written", 7, &n, &ov));
    EXPECT_EQ(std::string(second + 10, 7), "written");

    EXPECT_TRUE(UnmapViewOfFile(whole));
    EXPECT_TRUE(UnmapViewOfFile(second));
    EXPECT_TRUE(CloseHandle(map));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(Get("data").substr(65536, 17), "mapped....written");
}

TEST_F(FileMapping, viewOutlivesItsHandles)
{
    Put("data", "hello world");
    HANDLE file = Open("data", GENERIC_READ | GENERIC_WRITE, 0);
    HANDLE map = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    ASSERT_NE(map, nullptr);
    auto* view = static_cast<char*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    CloseHandle(map);
    CloseHandle(file);
    // The file stays opened by the mapping, with its share mode.
    EXPECT_EQ(Open("data", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    view[0] = 'J';
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_EQ(Get("data"), "Jello world");
    HANDLE again = Open("data", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

TEST_F(FileMapping, offsetsMustBeMultiplesOfTheGranularity)
{
    Put("data", std::string(3 * 65536, 'x'));
    HANDLE file = Open("data", GENERIC_READ, FILE_SHARE_READ);
    HANDLE map = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(map, nullptr);
    struct Case
    {
        DWORD offset;
        SIZE_T bytes;
        DWORD error; // 0: maps
    } cases[] = {
        {0, 0, 0},
        {65536, 0, 0},
        {2 * 65536, 65536, 0},
        {4096, 0, ERROR_MAPPED_ALIGNMENT},
        {65535, 1, ERROR_MAPPED_ALIGNMENT},
        {3 * 65536, 0, ERROR_ACCESS_DENIED},     // at the end
        {2 * 65536, 65537, ERROR_ACCESS_DENIED}, // past the end
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.bytes));
        void* v = MapViewOfFile(map, FILE_MAP_READ, 0, c.offset, c.bytes);
        if (c.error == 0)
        {
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(static_cast<char*>(v)[0], 'x');
            EXPECT_TRUE(UnmapViewOfFile(v));
        }
        else
        {
            EXPECT_EQ(v, nullptr);
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
    CloseHandle(map);
    CloseHandle(file);
}

TEST_F(FileMapping, protectionMustMatchTheFileAndTheMapping)
{
    Put("data", "0123456789");
    HANDLE ro = Open("data", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_EQ(CreateFileMappingW(ro, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    HANDLE map = CreateFileMappingW(ro, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // A copy-on-write view may be written without touching the file.
    auto* copy = static_cast<char*>(MapViewOfFile(map, FILE_MAP_COPY, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    copy[0] = 'X';
    EXPECT_TRUE(UnmapViewOfFile(copy));
    EXPECT_EQ(Get("data"), "0123456789");
    // A read-only mapping cannot be bigger than its file.
    EXPECT_EQ(CreateFileMappingW(ro, nullptr, PAGE_READONLY, 0, 100, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    CloseHandle(map);
    CloseHandle(ro);
}

TEST_F(FileMapping, sizesGrowAWritableFileAndRefuseAnEmptyOne)
{
    Put("empty", "");
    HANDLE e = Open("empty", GENERIC_READ | GENERIC_WRITE, 0);
    EXPECT_EQ(CreateFileMappingW(e, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_INVALID));
    HANDLE map = CreateFileMappingW(e, nullptr, PAGE_READWRITE, 0, 70000, nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(GetFileSize(e, nullptr), 70000u);
    CloseHandle(map);
    CloseHandle(e);
}

TEST_F(FileMapping, mappingsBeyondFourGigabytesAreNotTruncated)
{
    const std::uint64_t size = (5ULL << 30) + 65536;
    HANDLE file = Open("huge", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    ASSERT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
    if (!SetEndOfFile(file)) // a sparse file; some file systems refuse the size
    {
        CloseHandle(file);
        GTEST_SKIP() << "no 5 GiB sparse file here";
    }
    HANDLE map = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    ASSERT_NE(map, nullptr);
    const std::uint64_t offset = (4ULL << 30) + 65536;
    auto* view = static_cast<char*>(
        MapViewOfFile(map, FILE_MAP_WRITE, DWORD(offset >> 32), DWORD(offset & 0xFFFFFFFFu), 65536));
    ASSERT_NE(view, nullptr);
    std::memcpy(view + 5, "far", 3);
    ASSERT_TRUE(UnmapViewOfFile(view));
    // The last granule is there too.
    const std::uint64_t last = size - 65536;
    void* tail = MapViewOfFile(map, FILE_MAP_READ, DWORD(last >> 32), DWORD(last & 0xFFFFFFFFu), 0);
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(UnmapViewOfFile(tail));
    CloseHandle(map);
    char buf[3];
    ASSERT_EQ(::pread(win32::FileDescriptorOf(file), buf, 3, static_cast<off_t>(offset + 5)), 3);
    EXPECT_EQ(std::string(buf, 3), "far");
    CloseHandle(file);
}

TEST_F(FileMapping, namedMappingsAreFoundInTheProcess)
{
    HANDLE a =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, u"Lumio.Test.Shared");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    HANDLE b =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, u"Lumio.Test.Shared");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    HANDLE c = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"Lumio.Test.Shared");
    ASSERT_NE(c, nullptr);
    auto* va = static_cast<char*>(MapViewOfFile(a, FILE_MAP_WRITE, 0, 0, 0));
    auto* vc = static_cast<char*>(MapViewOfFile(c, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(va, nullptr);
    ASSERT_NE(vc, nullptr);
    std::strcpy(va, "shared");
    EXPECT_STREQ(vc, "shared");
    UnmapViewOfFile(va);
    UnmapViewOfFile(vc);
    CloseHandle(a);
    CloseHandle(b);
    CloseHandle(c);
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, u"Lumio.Test.Shared"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(FileMapping, badHandlesAndAddressesAreRefused)
{
    Put("f", "abc");
    HANDLE file = Open("f", GENERIC_READ, FILE_SHARE_READ);
    // A file handle is not a mapping, and a closed handle is nothing.
    EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(file);
    EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    int local = 0;
    EXPECT_FALSE(UnmapViewOfFile(&local));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
    EXPECT_FALSE(FlushViewOfFile(&local, 1));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, 0x1234, 0, 10, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

} // namespace file_mapping_test
