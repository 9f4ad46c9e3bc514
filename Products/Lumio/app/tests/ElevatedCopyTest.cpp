// The elevated copy over pkexec. A stand-in "pkexec" first on the PATH
// records the arguments it was given and runs them as the real one would
// after the user agreed, or answers as a declined or agent-less request.
#include "Products/Lumio/app/ElevatedCopy.h"

#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Each test gets a scratch folder named after the process id, and its tools folder becomes the
// whole PATH, so a lookup of pkexec finds the script written by StandIn or nothing. The script
// records its arguments in a log that the test reads back, together with the files the copy left
// behind.
class ElevatedCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("lumio-elevated-" + std::to_string(::getpid()));
        fs::create_directories(root / "tools");
        fs::create_directories(root / "files");
        const char* path = std::getenv("PATH");
        // Copied into a string before setenv, since the pointer getenv returned may not outlive a
        // change of the variable.
        savedPath = path ? std::optional<std::string>(path) : std::nullopt;
        ::setenv("PATH", (root / "tools").c_str(), 1);
    }
    void TearDown() override
    {
        if (savedPath)
            ::setenv("PATH", savedPath->c_str(), 1);
        // With an error code remove_all reports a failure instead of throwing out of the teardown.
        std::error_code e;
        fs::remove_all(root, e);
    }
    // A stand-in pkexec: logs one argument per line, then ends with `status`
    // (0: runs the command, as after the user agreed).
    void StandIn(int status)
    {
        const fs::path tool = root / "tools" / "pkexec";
        // The stream is a temporary that closes at the end of this statement; a script still open
        // for writing could not be executed. For status 0, shift drops the first argument, the
        // pkexec option, and exec turns the shell into the rest, so the exit code is that of
        // /bin/cp.
        std::ofstream(tool) << "#!/bin/sh\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + (root / "log").string() + "'; done\n"
                            << (status == 0 ? "shift\nexec \"$@\"\n" : "exit " + std::to_string(status) + "\n");
        fs::permissions(tool, fs::perms::owner_all);
    }
    std::vector<std::string> Log() const
    {
        // Without a log file the loop reads nothing, so an empty result means that the script
        // never logged an argument.
        std::vector<std::string> lines;
        std::ifstream in(root / "log");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    static std::string Read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::u16string W(const fs::path& p) { return win32::Utf8ToUtf16(p.string()); }

    fs::path root;
    std::optional<std::string> savedPath;
};
} // namespace

TEST_F(ElevatedCopy, passesBothPathsAsArgumentsNeverThroughAShell)
{
    StandIn(0);
    // Characters a shell would act on stay part of the names.
    const fs::path source = root / "files" / "-plug in; $(touch pwned) 'x'.lpx";
    const fs::path target = root / "files" / "copy \"of\" it.lpx";
    std::ofstream(source) << "plug-in bytes";
    ASSERT_TRUE(ElevatedCopyFile(nullptr, W(source).c_str(), W(target).c_str()));
    EXPECT_EQ(Read(target), "plug-in bytes");
    // One argument per line: a name split at its blanks or semicolon would show as extra lines.
    EXPECT_EQ(Log(), (std::vector<std::string>{"--disable-internal-agent", "/bin/cp", "--", source.string(),
                                               target.string()}));
    EXPECT_FALSE(fs::exists(root / "files" / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(ElevatedCopy, failsWhenTheUserDeclinesOrNoAgentOrNoPkexecIsThere)
{
    const fs::path source = root / "files" / "a.lpx";
    const fs::path target = root / "files" / "b.lpx";
    std::ofstream(source) << "a";
    // 126: the user declined; 127: no authentication agent.
    for (int status : {126, 127})
    {
        StandIn(status);
        EXPECT_FALSE(ElevatedCopyFile(nullptr, W(source).c_str(), W(target).c_str())) << status;
        EXPECT_FALSE(fs::exists(target)) << status;
    }
    // The tools folder is all there is on the PATH, so no other pkexec can step in.
    fs::remove(root / "tools" / "pkexec");
    EXPECT_FALSE(ElevatedCopyFile(nullptr, W(source).c_str(), W(target).c_str())) << "no pkexec at all";
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(ElevatedCopy, refusesLongPathsAndEmptyOnesBeforeRunningAnything)
{
    StandIn(0);
    const fs::path source = root / "files" / "a.lpx";
    std::ofstream(source) << "a";
    const std::string base = (root / "files").string() + "/";
    // The fill takes up whatever the base leaves, so the whole path has exactly 260 characters
    // however long the temporary folder's name is.
    const std::string longName = base + std::string(kElevatedCopyPathLimit - base.size(), 'n'); // 260 characters
    const std::string fits = base + std::string(kElevatedCopyPathLimit - 1 - base.size(), 'f');  // 259
    ASSERT_EQ(longName.size(), 260u);
    EXPECT_FALSE(ElevatedCopyFile(nullptr, W(source).c_str(), win32::Utf8ToUtf16(longName).c_str()));
    EXPECT_FALSE(ElevatedCopyFile(nullptr, win32::Utf8ToUtf16(longName).c_str(), W(source).c_str()));
    EXPECT_FALSE(ElevatedCopyFile(nullptr, u"", W(source).c_str()));
    EXPECT_FALSE(ElevatedCopyFile(nullptr, W(source).c_str(), nullptr));
    EXPECT_TRUE(Log().empty()) << "nothing ran";
    // The longest path accepted, one character below the limit. It comes after the check of the
    // empty log because this call does run the script.
    EXPECT_TRUE(ElevatedCopyFile(nullptr, W(source).c_str(), win32::Utf8ToUtf16(fits).c_str()));
    EXPECT_TRUE(fs::exists(fits));
}
