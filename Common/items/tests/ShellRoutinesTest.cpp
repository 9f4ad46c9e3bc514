// Opening files through the freedesktop associations, always as one
// argument, and reading the first token of a command line.
#include "Platform/win32/WideString.h"
#include "Common/items/ShellRoutines.h"
#include "TestSupport.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Window.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace shell_routines_test {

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

namespace
{
// Further applications for JPEG pictures: one added by the user, one the
// system's cache names, one the user removed.
void AddApplications(const ScratchFolder& scratch)
{
    std::ofstream(scratch.Path("data/applications/other.desktop"))
        << "[Desktop Entry]\nName=Other & Co\nExec=other %F\n";
    scratch.Folder("share/applications");
    std::ofstream(scratch.Path("share/applications/third.desktop")) << "[Desktop Entry]\nExec=third %u\n";
    std::ofstream(scratch.Path("share/applications/gone.desktop")) << "[Desktop Entry]\nName=Gone\nExec=gone %f\n";
    std::ofstream(scratch.Path("share/applications/mimeinfo.cache"))
        << "[MIME Cache]\nimage/jpeg=gone.desktop;third.desktop;viewer.desktop;\nimage/png=third.desktop;\n";
    std::ofstream(scratch.Path("config/mimeapps.list"))
        << "[Added Associations]\nimage/jpeg=other.desktop;missing.desktop;\n"
           "[Removed Associations]\nimage/jpeg=gone.desktop;\n"
           "[Default Applications]\nimage/jpeg=viewer.desktop;other.desktop;\n";
}
} // namespace

TEST_F(Associations, listsATypesApplicationsDefaultFirstEachOnceWithoutRemovedOnes)
{
    AddApplications(scratch);
    const std::vector<std::string> apps = FindApplicationsForType("image/jpeg");
    ASSERT_GE(apps.size(), 3u);
    EXPECT_EQ(apps[0], scratch.Path("data/applications/viewer.desktop"));
    EXPECT_EQ(apps[1], scratch.Path("data/applications/other.desktop"));
    EXPECT_EQ(apps[2], scratch.Path("share/applications/third.desktop"));
    for (const auto& app : apps)
        EXPECT_EQ(app.find("gone.desktop"), std::string::npos) << app;
    EXPECT_EQ(std::count(apps.begin(), apps.end(), apps[0]), 1);
    EXPECT_TRUE(FindApplicationsForType("").empty());
    EXPECT_EQ(GetDesktopEntryName(apps[1]), "Other & Co");
    EXPECT_EQ(GetDesktopEntryName(apps[2]), "third"); // no Name: the file's
}

TEST_F(Associations, theShellMenuOffersTheApplicationsOfAllFilesAndOpensEachFileWithTheChosenOne)
{
    win::test::InitGui();
    win::RegisterStandardControls();
    const HWND owner = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    AddApplications(scratch);
    const std::string a = scratch.File("a b.jpg"), b = scratch.File("-c.jpg"), png = scratch.File("d.png");
    std::vector<std::u16string> texts;
    int answer = kFirstShellMenuCommand + 1;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        texts.clear();
        for (int i = 0; i < GetMenuItemCount(r.menu); ++i)
        {
            WCHAR text[128] = {};
            GetMenuStringW(r.menu, UINT(i), text, 128, MF_BYPOSITION);
            texts.emplace_back(text);
        }
        return answer;
    });
    EXPECT_TRUE(ShowShellContextMenu(owner, {W(a), W(b)}, 10, 10));
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], u"Open with Viewer");
    EXPECT_EQ(texts[1], u"Open with Other && Co"); // the "&" is no mnemonic
    EXPECT_EQ(texts[2], u"Open with third");
    // Each file once, whole, in its folder.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"other", a}));
    EXPECT_EQ(started[1], (std::vector<std::string>{"other", b}));
    EXPECT_EQ(folders[0], scratch.path);

    // A JPEG and a PNG: only the application that takes both.
    started.clear();
    answer = kFirstShellMenuCommand;
    EXPECT_TRUE(ShowShellContextMenu(owner, {W(a), W(png)}, 10, 10));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], u"Open with third");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), u"Open with Viewer"), 0);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1], (std::vector<std::string>{"third", png}));

    // Closed without a choice: shown, nothing started.
    started.clear();
    answer = 0;
    EXPECT_TRUE(ShowShellContextMenu(owner, {W(a)}, 10, 10));
    EXPECT_TRUE(started.empty());
    // A failed start, no paths, a relative or missing path.
    answer = kFirstShellMenuCommand;
    startResult = false;
    EXPECT_FALSE(ShowShellContextMenu(owner, {W(a)}, 10, 10));
    EXPECT_FALSE(ShowShellContextMenu(owner, {}, 10, 10));
    EXPECT_FALSE(ShowShellContextMenu(owner, {u"a b.jpg"}, 10, 10));
    EXPECT_FALSE(ShowShellContextMenu(owner, {W(scratch.Path("none.jpg"))}, 10, 10));
    startResult = true;
    EXPECT_FALSE(ShowShellContextMenu(nullptr, {W(a)}, 10, 10)) << "no owner";
    win::SetPopupMenuAnswerer(nullptr);
    DestroyWindow(owner);
}

} // namespace shell_routines_test
