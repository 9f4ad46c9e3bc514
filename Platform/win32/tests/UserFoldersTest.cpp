#include "Platform/win32/UserFolders.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace user_folders_test {

namespace
{
bool IsDir(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class UserFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = lumiotest::MakeTempFolder("uf");
    }
    void TearDown() override
    {
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        std::string cmd = "rm -rf '" + root + "'";
        (void)std::system(cmd.c_str());
    }
    std::string root;
};
} // namespace

TEST_F(UserFolders, followTheXdgVariablesAndCreateTheFolder)
{
    ::setenv("XDG_DATA_HOME", (root + "/data/").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/a/b/config").c_str(), 1);
    EXPECT_EQ(win32::UserDataDir(), root + "/data");
    EXPECT_EQ(win32::UserConfigDir(), root + "/a/b/config");
    EXPECT_TRUE(IsDir(root + "/a/b/config"));
}

TEST_F(UserFolders, ignoreARelativeXdgVariable)
{
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_DATA_HOME", "relative/path", 1);
    EXPECT_EQ(win32::UserDataDir(), root + "/.local/share");
}

TEST_F(UserFolders, makeFoldersRefusesAPathThroughAFile)
{
    std::string file = root + "/plain";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    EXPECT_FALSE(win32::MakeFolders(file + "/sub"));
    EXPECT_TRUE(win32::MakeFolders(root + "/x/y/z"));
    EXPECT_TRUE(IsDir(root + "/x/y/z"));
}

TEST(ProgramDir, isTheFolderOfTheTestProgram)
{
    EXPECT_TRUE(IsDir(win32::ProgramDir()));
    EXPECT_NE(win32::ProgramDir().find("/bin"), std::string::npos);
}

} // namespace user_folders_test
