#include "Common/foundation/SimpleFile.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace simple_file_test {

namespace
{
class SimpleFile : public filetest::ScratchFolder
{
protected:
    CWideString P(const std::string& name) const { return CWideString(WPath(name).c_str()); }
    std::string N(const CWideString& s) const { return win32::Utf16ToUtf8(s.GetText() ? s.GetText() : u""); }
    time_t MTime(const std::string& name) const
    {
        struct stat st;
        return ::stat(Path(name).c_str(), &st) == 0 ? st.st_mtime : 0;
    }
    void Age(const std::string& name) const
    {
        struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, Path(name).c_str(), old, 0);
    }
};
} // namespace

TEST_F(SimpleFile, writesAppendsAndReadsAWholeFile)
{
    {
        CSimpleFile f(P("a.txt"), CSimpleFile::modeWrite);
        ASSERT_TRUE(f.IsOpen());
        EXPECT_TRUE(f.IsWritable());
        EXPECT_EQ(f.Write("hello ", 6), 6u);
        EXPECT_EQ(N(f.GetPath()), Path("a.txt"));
    }
    {
        CSimpleFile f(P("a.txt"), CSimpleFile::modeAppend);
        EXPECT_EQ(f.Write("world", 5), 5u);
        EXPECT_EQ(f.GetSize(), 11u);
    }
    EXPECT_EQ(Get("a.txt"), "hello world");
    CSimpleFile f(P("a.txt"), CSimpleFile::modeRead);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_FALSE(f.IsWritable());
    BYTE* all = f.ReadAlloc(32);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(all)), "hello world");
    delete[] all;
    EXPECT_FALSE(f.IsEndOfFile());
    char more[4];
    EXPECT_EQ(f.Read(more, 4), 0u);
    EXPECT_TRUE(f.IsEndOfFile());
    EXPECT_EQ(f.Close(), 1);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetPath().GetLength(), 0);
    EXPECT_EQ(f.GetSize(), 0u);
}

TEST_F(SimpleFile, refusesWritesToAFileOpenedForReading)
{
    Put("r.txt", "keep");
    CSimpleFile f(P("r.txt"), CSimpleFile::modeRead);
    EXPECT_EQ(f.Write("x", 1), 0u);
    EXPECT_EQ(f.GetBytesWritten(), 0u);
    f.Close();
    EXPECT_EQ(Get("r.txt"), "keep");
    CSimpleFile w(P("w.txt"), CSimpleFile::modeWrite);
    char buf[4];
    EXPECT_EQ(w.Read(buf, 4), 0u);
    EXPECT_EQ(w.ReadAlloc(4), nullptr);
    EXPECT_EQ(w.Write(nullptr, 4), 0u);
    EXPECT_EQ(w.Write("x", 0), 0u);
}

TEST_F(SimpleFile, aFailedOpenKeepsThePathAndIsNoEndOfFile)
{
    CSimpleFile f(P("absent.txt"), CSimpleFile::modeRead);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(f.IsEndOfFile());
    EXPECT_EQ(N(f.GetPath()), Path("absent.txt"));
    char buf[4];
    EXPECT_EQ(f.Read(buf, 4), 0u);
    EXPECT_FALSE(f.IsEndOfFile());
}

TEST_F(SimpleFile, aReadingFileSharesReadingOnly)
{
    Put("s.txt", "x");
    CSimpleFile reader(P("s.txt"), CSimpleFile::modeRead);
    CSimpleFile second(P("s.txt"), CSimpleFile::modeRead);
    EXPECT_TRUE(second.IsOpen());
    CSimpleFile writer(P("s.txt"), CSimpleFile::modeWrite);
    EXPECT_FALSE(writer.IsOpen());
}

TEST_F(SimpleFile, newFilesAreCreatedOnlyOnceAndTouched)
{
    EXPECT_EQ(CreateNewFile(P("n.txt")), 1);
    EXPECT_TRUE(Exists("n.txt"));
    Put("n.txt", "data");
    EXPECT_EQ(CreateNewFile(P("n.txt")), 0);
    EXPECT_EQ(Get("n.txt"), "data");
    Age("n.txt");
    ASSERT_EQ(MTime("n.txt"), 1000000000);
    EXPECT_EQ(TouchFile(P("n.txt")), 1);
    EXPECT_GT(MTime("n.txt"), 1000000000);
    EXPECT_EQ(TouchFile(P("absent")), 0);
}

TEST_F(SimpleFile, sizesByNameAndFilesOfAGivenSize)
{
    EXPECT_EQ(CreateFileOfSize(P("z.bin"), 0), 1);
    EXPECT_TRUE(Exists("z.bin"));
    EXPECT_EQ(GetFileSizeByName(P("z.bin")), 0u);
    Put("big.bin", std::string(100, 'a'));
    EXPECT_EQ(CreateFileOfSize(P("big.bin"), 5000), 1);
    EXPECT_EQ(GetFileSizeByName(P("big.bin")), 5000u);
    EXPECT_EQ(Get("big.bin"), std::string(5000, '\0'));
    EXPECT_EQ(GetFileSizeByName(P("absent")), 0u);
    EXPECT_EQ(GetFileSizeByName(CWideString()), 0u);
    EXPECT_EQ(CreateFileOfSize(P("no/such/folder/x"), 10), 0);
}

TEST_F(SimpleFile, findsAFileByDirectorySearch)
{
    Put("found.jpg", "x");
    EXPECT_TRUE(FileExistsByFind(P("found.jpg")));
    EXPECT_TRUE(FileExistsByFind(P("*.jpg")));
    EXPECT_FALSE(FileExistsByFind(P("lost.jpg")));
    EXPECT_FALSE(FileExistsByFind(CWideString()));
}

TEST_F(SimpleFile, mapsAWholeFileForReadingAndWriting)
{
    Put("m.bin", "abcdef");
    HANDLE file, mapping;
    void* view;
    ULONGLONG size;
    ASSERT_EQ(MapFileForWriting(&file, &mapping, &view, &size, P("m.bin")), 1);
    EXPECT_EQ(size, 6u);
    std::memcpy(view, "ABC", 3);
    EXPECT_EQ(UnmapFile(file, mapping, view), 1);
    EXPECT_EQ(Get("m.bin"), "ABCdef");
    ASSERT_EQ(MapFileForReading(&file, &mapping, &view, &size, P("m.bin")), 1);
    EXPECT_EQ(std::string(static_cast<const char*>(view), size), "ABCdef");
    EXPECT_EQ(UnmapFile(file, mapping, view), 1);
    EXPECT_EQ(UnmapFile(nullptr, nullptr, nullptr), 0);
}

TEST_F(SimpleFile, mapsOnlyDiskFiles)
{
    HANDLE file = reinterpret_cast<HANDLE>(1), mapping = reinterpret_cast<HANDLE>(1);
    void* view = reinterpret_cast<void*>(1);
    ULONGLONG size = 1;
    EXPECT_EQ(MapFileForReading(&file, &mapping, &view, &size, CWideString(u"/dev/null")), 0);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(file, nullptr);
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    const int writer = ::open(Path("pipe").c_str(), O_RDWR | O_NONBLOCK); // so that opening does not wait
    ASSERT_GE(writer, 0);
    EXPECT_EQ(MapFileForReading(&file, &mapping, &view, &size, P("pipe")), 0);
    ::close(writer);
    EXPECT_EQ(MapFileForReading(&file, &mapping, &view, &size, P("absent")), 0);
    Put("empty", "");
    EXPECT_EQ(MapFileForReading(&file, &mapping, &view, &size, P("empty")), 0);
}

TEST_F(SimpleFile, mappingForWritingSharesNothing)
{
    Put("x.bin", "1234");
    HANDLE file, mapping;
    void* view;
    ULONGLONG size;
    ASSERT_EQ(MapFileForWriting(&file, &mapping, &view, &size, P("x.bin")), 1);
    CSimpleFile reader(P("x.bin"), CSimpleFile::modeRead);
    EXPECT_FALSE(reader.IsOpen());
    UnmapFile(file, mapping, view);
}

TEST(PathParts, splitAtTheLastSeparator)
{
    struct Case
    {
        const WCHAR* path;
        const char* folder;
        const char* name;
    } cases[] = {{u"/a/b/c.jpg", "/a/b", "c.jpg"}, {u"c.jpg", "", "c.jpg"}, {u"/c.jpg", "", "c.jpg"}, {u"/a/", "/a", ""}};
    for (const auto& c : cases)
    {
        CWideString f = FolderOfPath(CWideString(c.path)), n = FileNameOfPath(CWideString(c.path));
        EXPECT_EQ(win32::Utf16ToUtf8(f.GetText() ? f.GetText() : u""), c.folder);
        EXPECT_EQ(win32::Utf16ToUtf8(n.GetText() ? n.GetText() : u""), c.name);
    }
}

} // namespace simple_file_test
