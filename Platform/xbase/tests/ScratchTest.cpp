// The test programs' scratch folders: those of programs that ended without
// removing them are removed by the next program.
#include "TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace xbtest;

TEST(TheScratchFolders, ofProgramsThatEndedWithoutRemovingThemAreRemovedByTheNext)
{
    const std::filesystem::path dir = ScratchDir();
    // A process that has ended, one that runs another program, one that
    // runs this one, and folders that are not a program's.
    pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    const std::string prefix = ScratchRoot::kPrefix;
    struct Case
    {
        std::string name;
        bool kept;
    } cases[] = {{prefix + std::to_string(ended), false},
                 {prefix + std::to_string(::getppid()), false},
                 {prefix + std::to_string(::getpid()), true},
                 {prefix + "notes", true},
                 {prefix, true},
                 {"other-" + std::to_string(ended), true}};
    for (const Case& c : cases)
    {
        std::filesystem::create_directories(dir / c.name / "inside");
        WriteFile((dir / c.name / "inside" / "t.dbf").string(), "rows");
    }
    ScratchRoot::RemoveOrphans(dir, prefix);
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(dir / c.name), c.kept) << c.name;
}
