// Opening files through the freedesktop associations, always as one
// argument, and reading the first token of a command line.
#include "Platform/win32/WideString.h"
#include "Common/items/ShellRoutines.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace
{
class Associations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"})
        {
            const char* v = std::getenv(name);
            saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        ::setenv("XDG_CONFIG_HOME", scratch.Folder("config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", scratch.Folder("data").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", scratch.Folder("etc").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (scratch.Folder("share") + ":/usr/share").c_str(), 1);
        scratch.Folder("data/applications");
        std::ofstream(scratch.Path("data/applications/viewer.desktop"))
            << "[Desktop Entry]\nName=Viewer\nExec=viewer --title \"%c pictures\" %f %i\n";
        std::ofstream(scratch.Path("config/mimeapps.list"))
            << "[Added Associations]\nimage/jpeg=other.desktop;\n"
               "[Default Applications]\nimage/jpeg=viewer.desktop;other.desktop;\n";
        SetProgramStarter([this](const std::vector<std::string>& argv, const std::string& folder) {
            started.push_back(argv);
            folders.push_back(folder);
            return startResult;
        });
    }
    void TearDown() override
    {
        SetProgramStarter(nullptr);
        SetOpenWithChooser({});
        for (auto& [name, value] : saved)
            value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ScratchFolder scratch;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    std::vector<std::vector<std::string>> started;
    std::vector<std::string> folders;
    bool startResult = true;
};
} // namespace

TEST_F(Associations, opensAFileWithItsDefaultProgramAsOneArgument)
{
    // A name a shell would take apart.
    std::string file = scratch.File("a b; rm -rf ~ $(x) \"q\".jpg");
    EXPECT_TRUE(OpenFileWithDefault(nullptr, W(file).c_str(), W(scratch.path).c_str(), u"open"));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"viewer", "--title", "Viewer pictures", file}));
    EXPECT_EQ(folders[0], scratch.path);
}

TEST_F(Associations, givesAFileWithoutAProgramToTheChooserAsOneArgument)
{
    std::string file = scratch.File("notes; ls.unknownext42");
    EXPECT_FALSE(OpenFileWithDefault(nullptr, W(file).c_str(), nullptr, nullptr)) << "no chooser set";
    EXPECT_TRUE(started.empty());
    SetOpenWithChooser({"chooser", "--open-with"});
    EXPECT_TRUE(OpenFileWithDefault(nullptr, W(file).c_str(), nullptr, nullptr));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"chooser", "--open-with", file}));
    startResult = false;
    EXPECT_FALSE(OpenFileWithDefault(nullptr, W(file).c_str(), nullptr, nullptr)) << "a start that failed";
}

TEST_F(Associations, passesARelativeNameThatLooksLikeAnOptionAsAnAbsolutePath)
{
    std::string file = scratch.File("-rf.jpg");
    const std::string before = std::filesystem::current_path().string();
    std::filesystem::current_path(scratch.path);
    const bool opened = OpenFileWithDefault(nullptr, u"-rf.jpg", nullptr, nullptr);
    std::filesystem::current_path(before);
    EXPECT_TRUE(opened);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].back(), file);
}

TEST_F(Associations, refusesAMissingFile)
{
    EXPECT_FALSE(OpenFileWithDefault(nullptr, W(scratch.Path("absent.jpg")).c_str(), nullptr, nullptr));
    EXPECT_FALSE(OpenFileWithDefault(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(started.empty());
}

TEST_F(Associations, splitsExecLinesByTheDesktopEntryRules)
{
    struct Case
    {
        const char* exec;
        std::vector<std::string> argv;
    } cases[] = {
        {"app %U", {"app", "F"}},
        {"app", {"app", "F"}},
        {"\"/opt/my app/run\" --x=\"a\\\"b\" %F", {"/opt/my app/run", "--x=a\"b", "F"}},
        {"app 100%% %f", {"app", "100%", "F"}},
        {"app\\s--flag %f", {"app", "--flag", "F"}}, // the escape comes first, then blanks split
        {"app \"x\\\\\\\\y\" %f", {"app", "x\\y", "F"}},
    };
    for (const auto& c : cases)
    {
        std::ofstream(scratch.Path("t.desktop"), std::ios::trunc) << "[Desktop Entry]\nExec=" << c.exec << "\n";
        std::vector<std::string> argv;
        ASSERT_TRUE(BuildLaunchArguments(scratch.Path("t.desktop"), "F", argv)) << c.exec;
        EXPECT_EQ(argv, c.argv) << c.exec;
    }
    std::ofstream(scratch.Path("bad.desktop")) << "[Desktop Entry]\nExec=\"unterminated %f\n";
    std::vector<std::string> argv;
    EXPECT_FALSE(BuildLaunchArguments(scratch.Path("bad.desktop"), "F", argv));
    EXPECT_FALSE(BuildLaunchArguments(scratch.Path("none.desktop"), "F", argv));
}

TEST(AFirstToken, readsAQuotedOrBlankEndedTokenAndCountsWhatItTook)
{
    struct Case
    {
        const WCHAR* text;
        int size;
        int count;
        const char* token;
    } cases[] = {
        {u"\"a b\" x", 260, 6, "a b"}, {u"abc x", 260, 4, "abc"}, {u"abc", 260, 3, "abc"},
        {u" abc", 260, -1, ""},        {u"\"", 260, -1, ""},      {u"abcdef x", 4, 7, "abc"},
        {u"abc", 0, -1, ""},
    };
    for (const auto& c : cases)
    {
        WCHAR buffer[260] = {};
        EXPECT_EQ(GetFirstToken(c.text, buffer, c.size), c.count) << N(CWideString(c.text));
        if (c.count > 0)
        {
            EXPECT_EQ(N(CWideString(buffer)), c.token);
        }
    }
}
