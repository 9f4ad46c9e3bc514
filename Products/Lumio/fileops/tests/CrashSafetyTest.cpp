// What a failing or killed run leaves: a replace that cannot finish writing
// (a child under a file-size limit) leaves the target and its side files
// byte for byte; a child killed after any of its steps while it copies or
// moves pictures with their sidecars into another file system leaves no
// file half-written under its own name and every picture whole somewhere.
#include "EngineFixture.h"

#include <csignal>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace crash_safety_test {

using namespace fileopstest;

namespace
{
// Runs `body` in a child process; its exit status (-1 when it did not exit).
template <class Body> int InChild(Body body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return 1000 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The files of a folder by name with their bytes (hidden temporary files apart).
std::map<std::string, std::string> Contents(const std::string& folder, std::vector<std::string>* temporaries = nullptr)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        if (!it->is_regular_file())
            continue;
        const std::string name = it->path().string().substr(folder.size() + 1);
        if (it->path().filename().string().find(".lumio-") != std::string::npos)
        {
            if (temporaries)
                temporaries->push_back(name);
            continue;
        }
        files[name] = Bytes(it->path().string());
    }
    return files;
}

TEST_F(TheEngine, leavesAReplacedFileAndItsSideFilesWhenTheNewCopyCannotBeWritten)
{
    const std::string big(256 * 1024, 'n');
    scratch.File("new/a.jpg", big);
    scratch.File("new/a.jpg.xmp", "<new sidecar/>");
    scratch.File("out/a.jpg", "the old picture");
    scratch.File("out/a.jpg.xmp", "<old sidecar/>");
    scratch.File("out/[Originals]/a.jpg", "the old original");
    const auto before = Contents(scratch.Path("out"));
    const int result = InChild([&] {
        // Writes past 64 KB fail (EFBIG) instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto op = Request(CFileOperation::kCopy, {"new/a.jpg"});
        op->callback = [](FileOperationProgress& record) {
            // Replace the target; a failure's error stands (neither retried nor skipped).
            constexpr int kErrorStands = 3;
            return record.reason == FileOperationProgress::kTargetExists ? CFileOperation::kAnswerReplace
                   : record.reason == FileOperationProgress::kError     ? kErrorStands
                                                                         : 1;
        };
        return -Run(*op, "out");
    });
    EXPECT_EQ(result, -CFileOperation::kSystemError);
    std::vector<std::string> temporaries;
    EXPECT_EQ(Contents(scratch.Path("out"), &temporaries), before);
    EXPECT_TRUE(temporaries.empty()) << temporaries.front();
}

// Fifty real JPEGs of different bytes, each with a sidecar.
class APictureFolder : public TheEngine
{
protected:
    void SetUp() override
    {
        TheEngine::SetUp();
        ASSERT_EQ(std::system(("/usr/bin/convert -size 32x24 gradient:red-blue '" + scratch.Path("seed.jpg") + "'")
                                  .c_str()),
                  0);
        const std::string seed = Bytes(scratch.Path("seed.jpg"));
        fs::remove(scratch.Path("seed.jpg"));
        for (int i = 0; i < kPictures; ++i)
        {
            const std::string name = "p" + std::to_string(i) + ".jpg";
            // Bytes after the end of the picture make every file different.
            pictures[name] = seed + std::string(size_t(i + 1) * 97, char('a' + i % 26));
            scratch.File("src/" + name, pictures[name]);
            pictures[name + ".xmp"] = "<x:xmpmeta>" + name + "</x:xmpmeta>";
            scratch.File("src/" + name + ".xmp", pictures[name + ".xmp"]);
        }
    }
    static constexpr int kPictures = 50;
    std::map<std::string, std::string> pictures;
};

TEST_F(APictureFolder, killedAfterAnyStepOfACopyOrMoveToAnotherFileSystemLeavesEveryPictureWhole)
{
    ASSERT_TRUE(fs::is_directory("/dev/shm"));
    for (const int kind : {CFileOperation::kCopy, CFileOperation::kMove})
        for (int n = 1; n <= kPictures; ++n)
        {
            Scratch shm("/dev/shm");
            ASSERT_FALSE(shm.path.empty());
            Scratch run(LUMIO_FILEOPS_BUILD_TREE); // the build tree's file system
            ASSERT_FALSE(run.path.empty());
            fs::copy(scratch.Path("src"), run.Path("src"));
            const int status = InChild([&] {
                CFileOperation op;
                op.kind = kind;
                for (const auto& [name, bytes] : pictures)
                    if (name.size() < 5 || name.substr(name.size() - 4) != ".xmp")
                        op.AddEntry(Entry(run.Path("src/" + name)));
                int steps = 0;
                op.callback = [&](FileOperationProgress&) {
                    if (++steps == n)
                        ::raise(SIGKILL);
                    return 1;
                };
                const DirEntryRefCountPtr folder = Entry(shm.path);
                op.targetEntry = folder;
                return -folder->GetFolder()->PerformFileOperation(&op, folder->GetPath(FALSE).GetText(), nullptr,
                                                                  folder, nullptr);
            });
            ASSERT_EQ(status, 1000 + SIGKILL) << kind << " " << n;
            const auto left = Contents(run.Path("src")), made = Contents(shm.path);
            for (const auto* files : {&left, &made})
                for (const auto& [name, bytes] : *files)
                {
                    ASSERT_TRUE(pictures.count(name)) << name;
                    EXPECT_EQ(bytes, pictures[name]) << kind << " " << n << " " << name << " is not whole";
                }
            for (const auto& [name, bytes] : pictures)
                EXPECT_TRUE(left.count(name) || made.count(name)) << kind << " " << n << " " << name << " is lost";
            EXPECT_FALSE(made.empty() && n > 2) << kind << " " << n << ": nothing was done before the kill";
        }
}
} // namespace

} // namespace crash_safety_test
