#include "Platform/mfc/FileFind.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace file_find_test {

namespace
{
class Folder
{
public:
    Folder()
    {
        m_path = lumiotest::MakeTempFolder("mfc-find");
        std::ofstream(m_path + "/b.jpg") << "12345";
        std::ofstream(m_path + "/a.JPG") << "1";
        std::ofstream(m_path + "/notes.txt") << "";
        std::filesystem::create_directory(m_path + "/sub.jpg");
    }
    ~Folder() { std::filesystem::remove_all(m_path); }
    CString Pattern(const char* p) const { return CString((m_path + "/" + p).c_str()); }
    CString Path(const char* name) const { return Pattern(name); }

private:
    std::string m_path;
};
} // namespace

TEST(ACFileFind, walksTheMatchesWithTheirPathsAndKinds)
{
    Folder folder;
    CFileFind finder;
    std::map<std::u16string, std::pair<ULONGLONG, bool>> seen;
    for (BOOL more = finder.FindFile(folder.Pattern("*.jpg")); more;)
    {
        more = finder.FindNextFile();
        EXPECT_EQ(finder.GetFilePath(), folder.Path("") + finder.GetFileName());
        seen[finder.GetFileName().str()] = {finder.GetLength(), finder.IsDirectory() != FALSE};
    }
    ASSERT_EQ(seen.size(), 3u); // the pattern ignores case; the folder matches too
    EXPECT_EQ(seen[u"b.jpg"].first, 5u);
    EXPECT_EQ(seen[u"a.JPG"].first, 1u);
    EXPECT_TRUE(seen[u"sub.jpg"].second);
    EXPECT_FALSE(seen[u"b.jpg"].second);
}

TEST(ACFileFind, showsTheDotEntriesAsDots)
{
    Folder folder;
    CFileFind finder;
    int dots = 0, others = 0;
    for (BOOL more = finder.FindFile(folder.Pattern("*.*")); more;)
    {
        more = finder.FindNextFile();
        if (finder.IsDots())
            ++dots;
        else
            ++others;
    }
    EXPECT_EQ(others, 4);
    EXPECT_EQ(dots, 2); // "." and ".." match "*.*"
}

TEST(ACFileFind, answersTimesOfTheCurrentEntry)
{
    Folder folder;
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile(folder.Pattern("b.jpg")));
    EXPECT_FALSE(finder.FindNextFile()); // the only one
    CTime written;
    EXPECT_TRUE(finder.GetLastWriteTime(written));
    const CTimeSpan age = CTime::GetCurrentTime() - written;
    EXPECT_GE(age.GetTotalSeconds(), -5);
    EXPECT_LE(age.GetTotalSeconds(), 3600);
    EXPECT_EQ(finder.GetFileTitle(), u"b");
}

TEST(ACFileFind, failsForNoMatchOrNoFolder)
{
    Folder folder;
    CFileFind finder;
    EXPECT_FALSE(finder.FindFile(folder.Pattern("*.png")));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_TRUE(finder.GetFileName().IsEmpty());
    SetLastError(0);
    EXPECT_FALSE(finder.FindFile(u"/no/such/folder/*.*"));
    EXPECT_NE(GetLastError(), 0u);
    FILETIME ft;
    EXPECT_FALSE(finder.GetLastWriteTime(&ft));
}

} // namespace file_find_test
