// The main of every test program: GoogleTest's own, with the process's
// temporary base chosen before any test changes TMPDIR, and a runtime folder
// and a settings folder of its own (TempFolder.h).
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace
{
// Where death tests' children keep their temporary files, named to them in
// the environment.
constexpr const char* kChildrenFolderVariable = "LUMIO_TEST_CHILDREN_TMPDIR";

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

// The parent's folder for its death tests' children, on the file system of
// its $TMPDIR (a child's files may need a volume counted as a drive),
// removed with everything the children left as main ends.
class ChildrenFolder
{
public:
    ChildrenFolder()
    {
        std::error_code ignored;
        std::string pattern =
            (std::filesystem::temp_directory_path(ignored) / "lumio-children-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern, ::setenv(kChildrenFolderVariable, path.c_str(), 1);
    }
    ~ChildrenFolder()
    {
        if (!path.empty() && ::getpid() == maker)
            lumiotest::RemoveFolder(path);
    }
    ChildrenFolder(const ChildrenFolder&) = delete;
    ChildrenFolder& operator=(const ChildrenFolder&) = delete;

private:
    std::string path;
    const pid_t maker = ::getpid();
};
} // namespace

int main(int argc, char** argv)
{
    // A child keeps its parent's settings and runtime folders (inherited in
    // the environment) and makes its temporary files in the parent's folder.
    const bool child = IsDeathTestChild(argc, argv);
    if (const char* folder = std::getenv(kChildrenFolderVariable); child && folder && folder[0] == '/')
        ::setenv("TMPDIR", folder, 1);
    (void)lumiotest::TempBase();
    std::optional<ChildrenFolder> children;
    std::optional<lumiotest::ProcessRuntimeFolder> runtime;
    std::optional<lumiotest::ProcessConfigFolder> config;
    if (!child)
        children.emplace(), runtime.emplace(), config.emplace();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
