// The main of every test program: GoogleTest's own, with the process's
// temporary base chosen before any test changes TMPDIR, and a runtime folder
// and a settings folder of its own (TempFolder.h).
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

// The process a death test's child belongs to, named to it in the environment.
constexpr const char* kParentVariable = "LUMIO_TEST_PARENT_PID";
constexpr const char* kChildrenPrefix = "lumio-children-";

// A death test's child ("threadsafe" style) runs this main again and ends in
// _exit, so nothing it makes is ever removed by itself.
bool IsDeathTestChild(int argc, char** argv)
{
    constexpr const char kFlag[] = "--gtest_internal_run_death_test";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0)
            return true;
    return false;
}

// "<$TMPDIR>/lumio-children-<parent>": the death tests' children's
// temporary folder, on the file system of the parent's $TMPDIR (a child's
// files may need a volume counted as a drive).
std::string ChildrenFolder(const std::string& parent)
{
    std::error_code ignored;
    return (fs::temp_directory_path(ignored) / (kChildrenPrefix + parent)).string();
}

// The parent's end: its children's folder goes, with the folders of earlier
// parents that ended without theirs (killed by a time-out, or crashed).
class ChildrenFolders
{
public:
    ChildrenFolders() { ::setenv(kParentVariable, std::to_string(maker).c_str(), 1); }
    ~ChildrenFolders()
    {
        if (::getpid() != maker)
            return;
        std::error_code ignored;
        const fs::path own = ChildrenFolder(std::to_string(maker));
        for (const auto& item : fs::directory_iterator(own.parent_path(), ignored))
        {
            const std::string name = item.path().filename().string();
            if (name.rfind(kChildrenPrefix, 0) != 0)
                continue;
            const long pid = std::strtol(name.c_str() + std::strlen(kChildrenPrefix), nullptr, 10);
            if (item.path() == own || (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
                lumiotest::RemoveFolder(item.path().string());
        }
    }
    ChildrenFolders(const ChildrenFolders&) = delete;
    ChildrenFolders& operator=(const ChildrenFolders&) = delete;

private:
    const pid_t maker = ::getpid();
};
} // namespace

int main(int argc, char** argv)
{
    // A child keeps its parent's settings and runtime folders (inherited in
    // the environment) and makes its temporary files in the parent's
    // children's folder, which the parent removes.
    const bool child = IsDeathTestChild(argc, argv);
    if (const char* parent = std::getenv(kParentVariable); child && parent && *parent)
    {
        const std::string folder = ChildrenFolder(parent);
        if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
            ::setenv("TMPDIR", folder.c_str(), 1);
    }
    (void)lumiotest::TempBase();
    std::optional<ChildrenFolders> children;
    std::optional<lumiotest::ProcessRuntimeFolder> runtime;
    std::optional<lumiotest::ProcessConfigFolder> config;
    if (!child)
        children.emplace(), runtime.emplace(), config.emplace();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
