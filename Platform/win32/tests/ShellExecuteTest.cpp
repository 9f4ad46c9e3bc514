#include "FileTestSupport.h"
#include "RegistryTestSupport.h"

#include "Platform/win32/CommandLine.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/ShellExecute.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell_execute_test {

namespace
{
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

std::string Show(const std::vector<std::u16string>& args)
{
    std::string out;
    for (const auto& a : args)
        out += "[" + N(a) + "]";
    return out;
}

// Records what ShellExecuteW would start, instead of starting it.
class Starts : public filetest::ScratchFolder
{
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        // A registry of the test's own, in the scratch folder.
        ::setenv("LUMIO_REGISTRY_DIR", Path("").c_str(), 1);
        win32::CloseRegistryHives();
        previous = win32::SetProgramStarter([this](const std::vector<std::string>& argv, const std::string& folder) {
            started.push_back(argv);
            folders.push_back(folder);
            return 0;
        });
    }
    void TearDown() override
    {
        win32::SetProgramStarter(previous);
        win32::CloseRegistryHives();
        ::unsetenv("LUMIO_REGISTRY_DIR");
        ScratchFolder::TearDown();
    }
    void Program(const std::string& name, mode_t mode = 0755)
    {
        Put(name, "#!/bin/sh\nexit 0\n");
        ::chmod(Path(name).c_str(), mode);
    }
    INT_PTR Run(const std::u16string& file, const char16_t* parameters = nullptr, const char16_t* directory = nullptr,
                const char16_t* verb = nullptr)
    {
        return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb, file.c_str(), parameters, directory, 1));
    }
    win32::ProgramStarter previous;
    std::vector<std::vector<std::string>> started;
    std::vector<std::string> folders;
};
} // namespace

TEST(WindowsCommandLines, splitAsTheWindowsRulesSay)
{
    struct Case
    {
        std::u16string line;
        std::string args;
    } cases[] = {
        {u"", ""},
        {u"   ", ""},
        {u"a b\tc", "[a][b][c]"},
        {u"\"/si\" \"/home/me/My Pictures/a.jpg\"", "[/si][/home/me/My Pictures/a.jpg]"},
        {u"/si \"/p/a b.jpg\"", "[/si][/p/a b.jpg]"},
        {u"\"\"", "[]"},
        {u"a\"b c\"d", "[ab cd]"},
        {u"\"a\\\"b\"", "[a\"b]"},          // an escaped quote inside quotes
        {u"a\\\\\"b c\"", "[a\\b c]"},      // 2n backslashes: n, and the quote opens
        {u"a\\\\\\\"b", "[a\\\"b]"},        // 2n + 1: n and a literal quote
        {u"a\\b\\\\c", "[a\\b\\\\c]"},      // backslashes without a quote stay
        {u"\"a\"\"b\"", "[a\"b]"},          // a pair inside a quoted run
        {u"x \"unclosed y", "[x][unclosed y]"},
        {u"; rm -rf / $(id) `id` | &", "[;][rm][-rf][/][$(id)][`id`][|][&]"}, // nothing is special
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(win32::SplitCommandLine(c.line)), c.args) << N(c.line);
}

TEST(WindowsCommandLines, quotingIsReadBackAsTheSameArgument)
{
    const std::u16string samples[] = {u"", u"plain", u"two words", u"a\"b", u"ends\\", u"tab\tin", u"\\\\server\\\"x\\",
                                      u"\"", u"with \\\" both"};
    for (const auto& s : samples)
    {
        for (bool always : {false, true})
        {
            auto back = win32::SplitCommandLine(win32::QuoteArgument(s, always) + u" next");
            ASSERT_EQ(back.size(), 2u) << N(s);
            EXPECT_EQ(back[0], s);
        }
    }
}

TEST(WindowsCommandLines, areBuiltFromArgumentsWithSwitchesAndAbsolutePaths)
{
    const char16_t* switches[] = {u"/si", u"/detect:", u"/createshelfdisc:"};
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    const std::string here = cwd;
    struct Case
    {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{}, ""},
        {{"/p/a.jpg"}, "\"/p/a.jpg\""},
        {{"/SI", "/p/a b.jpg"}, "/SI \"/p/a b.jpg\""},
        {{"a.jpg"}, "\"" + here + "/a.jpg\""},
        {{"/detect:/media/card/"}, "/detect:/media/card/"},
        {{"/detect:/media/my card/"}, "\"/detect:/media/my card/\""},
        {{"/sit"}, "\"/sit\""},  // not a switch: a path
        {{"/p/say \"hi\".jpg"}, "\"/p/say \\\"hi\\\".jpg\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(N(win32::BuildCommandLine(c.args, switches)), c.line);
}

TEST_F(Starts, findProgramsByPathByAppPathsAndInTheProgramsFolder)
{
    Program("Lumio12");
    Program("tool");
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Viewer.exe",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string target = WPath("tool");
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(target.c_str()),
                   static_cast<DWORD>((target.size() + 1) * 2));
    RegCloseKey(key);
    WCHAR self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::string ownFolder = N(self);
    ownFolder.resize(ownFolder.find_last_of('/') + 1);

    struct Case
    {
        std::u16string file;
        const char16_t* parameters;
        INT_PTR result;
        std::vector<std::string> argv;
    } cases[] = {
        {WPath("Lumio12.exe"), u"\"/p/a b.jpg\"", 42, {Path("Lumio12"), "/p/a b.jpg"}}, // X.exe runs X
        {WPath("Lumio12"), u"/si \"/p/a.jpg\"", 42, {Path("Lumio12"), "/si", "/p/a.jpg"}},
        {WPath("tool"), u"\"$(touch /tmp/x)\" ; echo", 42, {Path("tool"), "$(touch /tmp/x)", ";", "echo"}},
        {u"Viewer.exe", nullptr, 42, {Path("tool")}},            // App Paths
        {u"Viewer", u"", 42, {Path("tool")}},                    // App Paths with ".exe" added
        {u"win32_tests", nullptr, 42, {ownFolder + "win32_tests"}}, // the program's own folder
        {u"win32_tests.exe", nullptr, 42, {ownFolder + "win32_tests"}},
        {WPath("missing.exe"), nullptr, ERROR_FILE_NOT_FOUND, {}},
        {WPath("inst") + u"Lumio12.exe", nullptr, ERROR_FILE_NOT_FOUND, {}}, // a folder without its separator
        {u"nowhere-at-all", nullptr, ERROR_FILE_NOT_FOUND, {}},
        {u"", nullptr, ERROR_FILE_NOT_FOUND, {}},
    };
    for (const auto& c : cases)
    {
        started.clear();
        EXPECT_EQ(Run(c.file, c.parameters), c.result) << N(c.file);
        if (c.result > 32)
        {
            ASSERT_EQ(started.size(), 1u) << N(c.file);
            EXPECT_EQ(started[0], c.argv) << N(c.file);
        }
        else
        {
            EXPECT_TRUE(started.empty()) << N(c.file);
        }
    }
}

TEST_F(Starts, refuseDocumentsVerbsAndMissingFolders)
{
    Program("tool");
    Program("locked", 0644 | 0100); // run bit for another user only: 0744 would let us run
    ::chmod(Path("locked").c_str(), 0010);
    Put("photo.jpg", "not a program");
    struct Case
    {
        std::u16string file;
        std::u16string directory; // empty: none
        const char16_t* verb;
        INT_PTR result;
    } cases[] = {
        {WPath("photo.jpg"), u"", nullptr, SE_ERR_NOASSOC},
        {WPath("tool"), u"", u"print", SE_ERR_NOASSOC},
        {WPath("tool"), u"", u"runas", 42},
        {WPath("tool"), WPath("gone"), nullptr, ERROR_PATH_NOT_FOUND},
        {filetest::W(root), u"", nullptr, SE_ERR_NOASSOC}, // a folder
        {WPath("tool"), WPath(""), nullptr, 42},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.file, nullptr, c.directory.empty() ? nullptr : c.directory.c_str(), c.verb), c.result)
            << N(c.file);
    if (::geteuid() != 0) // root may run anything that has a run bit
    {
        EXPECT_EQ(Run(WPath("locked")), SE_ERR_ACCESSDENIED);
    }
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.back(), Path("")); // the working folder as given
}

TEST_F(Starts, theRealStarterRunsTheProgramWithItsArgumentsInItsFolder)
{
    win32::SetProgramStarter(nullptr);
    // The program writes its arguments and folder into a pipe the test reads.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    Put("echo-args", "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"<$a>\"; done; } > \"" + Path("pipe") + "\"\n");
    ::chmod(Path("echo-args").c_str(), 0755);
    ::mkdir(Path("work").c_str(), 0755);
    const INT_PTR rc = Run(WPath("echo-args"), u"one \"two words\" \"$HOME\"", WPath("work").c_str());
    ASSERT_EQ(rc, 42);
    int fd = ::open(Path("pipe").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    EXPECT_EQ(out, Path("work") + "\n<one>\n<two words>\n<$HOME>\n");
    Put("not-a-program", "\x7f" "ELF garbage");
    ::chmod(Path("not-a-program").c_str(), 0755);
    EXPECT_EQ(Run(WPath("not-a-program")), ERROR_BAD_FORMAT);
}

TEST(RunProgramAndWait, answersTheExitStatusAndKeepsEachArgumentWhole)
{
    struct Case
    {
        std::vector<std::string> argv;
        int status;
    } cases[] = {
        {{"sh", "-c", "exit 3"}, 3},
        {{"true"}, 0},
        // One argument with spaces and a ';' is one argument: test's "=" sees both sides.
        {{"test", "a; exit 9", "=", "a; exit 9"}, 0},
        {{"test", "a b", "=", "a"}, 1},
        {{"/nowhere/no-such-program"}, -1},
        {{"sh", "-c", "kill -9 $$"}, -1}, // killed, not exited
        {{}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::RunProgramAndWait(c.argv), c.status) << (c.argv.empty() ? "" : c.argv.back());
}

} // namespace shell_execute_test
