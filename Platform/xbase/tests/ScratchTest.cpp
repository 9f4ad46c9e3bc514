// The test programs' scratch folders: those of programs that ended without
// removing them are removed by the next program.
#include "TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

namespace scratch_test {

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

// The catalog's test program makes its folders here too: a folder whose
// owner holds its mark stays, whatever program the owner runs, and one whose
// mark nobody holds goes with its mark.
TEST(TheScratchFolders, ofARunningProgramStayWhileItHoldsTheirMark)
{
    const std::filesystem::path dir = ScratchDir();
    pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    const std::string prefix = ScratchRoot::kPrefix;
    // Held: a live owner running another program (the parent's number), and
    // one whose number has ended though its mark is still held (a forked
    // writer of it lives on).
    const std::string otherProgram = prefix + std::to_string(::getppid()), forked = prefix + std::to_string(ended);
    // Not held: left behind by a program that was killed.
    const std::string killed = prefix + "999999999";
    for (const std::string& name : {otherProgram, forked, killed})
    {
        std::filesystem::create_directories(dir / name / "inside");
        WriteFile((dir / name / "inside" / "t.dbf").string(), "rows");
    }
    {
        xbase::FolderOwnerLock a((dir / otherProgram).string()), b((dir / forked).string());
        {
            xbase::FolderOwnerLock c((dir / killed).string());
        } // closed without giving it up: as when its owner is killed
        // A mark without its folder, left by an owner killed before it made one.
        {
            xbase::FolderOwnerLock d((dir / (prefix + "999999998")).string());
        }
        ScratchRoot::RemoveOrphans(dir, prefix);
        EXPECT_TRUE(std::filesystem::exists(dir / otherProgram / "inside" / "t.dbf"));
        EXPECT_TRUE(std::filesystem::exists(dir / forked / "inside" / "t.dbf"));
        EXPECT_FALSE(std::filesystem::exists(dir / killed));
        EXPECT_FALSE(std::filesystem::exists(dir / (killed + ".lock")));
        EXPECT_FALSE(std::filesystem::exists(dir / (prefix + "999999998.lock")));
        a.Release();
        b.Release();
    }
    // Given up with its folder still there: the next cleaner takes both.
    ScratchRoot::RemoveOrphans(dir, prefix);
    EXPECT_FALSE(std::filesystem::exists(dir / forked));
    EXPECT_FALSE(std::filesystem::exists(dir / otherProgram));
}

} // namespace scratch_test
