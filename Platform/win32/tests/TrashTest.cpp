// The trash: items moved there are listed by trash-cli's `trash-list` with
// their original paths, names that meet in the trash stay apart, a volume
// other than the data folder's gets a trash of its own, and a failure moves
// nothing.

#include "FileTestSupport.h"

#include "Platform/win32/Trash.h"

#include <array>
#include <cstdio>
#include <unistd.h>

namespace trash_test {

namespace
{
using filetest::ScratchFolder;

std::string Output(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

class ATrash : public ScratchFolder
{
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        const char* old = std::getenv("XDG_DATA_HOME");
        hadData = old != nullptr;
        oldData = old ? old : "";
        ::mkdir(Path("data").c_str(), 0700);
        ::setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadData)
            ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ScratchFolder::TearDown();
    }
    // Apart from the memory file system, whose own trash a case uses as
    // another volume's.
    std::string MakeRoot() override { return lumiotest::MakeTempFolderApartFrom(lumiotest::kMemoryFolder, "trash"); }
    // What trash-list says of the home trash: "<date> <time> <path>" lines.
    std::string List() { return Output("XDG_DATA_HOME='" + Path("data") + "' trash-list 2>&1"); }

    bool hadData = false;
    std::string oldData;
};

TEST_F(ATrash, movesFilesAndFoldersWhereTrashListFindsThem)
{
    ::mkdir(Path("pictures").c_str(), 0755);
    ::mkdir(Path("pictures/old").c_str(), 0755);
    Put("pictures/b.jpg", "jpeg");
    Put("pictures/b.jpg.xmp", "xmp");
    Put("pictures/été 1%.jpg", "jpeg");
    Put("pictures/old/inside.jpg", "jpeg");
    for (const char* name : {"pictures/b.jpg", "pictures/b.jpg.xmp", "pictures/été 1%.jpg", "pictures/old"})
        ASSERT_EQ(win32::MoveToTrash(Path(name)), 0u) << name;
    for (const char* name : {"pictures/b.jpg", "pictures/b.jpg.xmp", "pictures/été 1%.jpg", "pictures/old"})
        EXPECT_FALSE(Exists(name)) << name;
    const std::string listed = List();
    for (const char* name : {"pictures/b.jpg\n", "pictures/b.jpg.xmp\n", "pictures/été 1%.jpg\n", "pictures/old\n"})
        EXPECT_NE(listed.find(Path(name)), std::string::npos) << name << " in\n" << listed;
    EXPECT_EQ(Get("data/Trash/files/b.jpg"), "jpeg");
    EXPECT_EQ(Get("data/Trash/files/old/inside.jpg"), "jpeg");
    // The record as other programs read it: the path percent-encoded.
    const std::string record = Get("data/Trash/info/été 1%.jpg.trashinfo");
    EXPECT_EQ(record.rfind("[Trash Info]\nPath=" + Path("pictures/%C3%A9t%C3%A9%201%25.jpg") + "\nDeletionDate=", 0), 0u)
        << record;
}

// A link made aside goes to the trash as the file it stands for: trash-list
// shows, and restores to, the file's own path and name.
TEST_F(ATrash, listsAnItemMadeAsideUnderThePathItStandsFor)
{
    ::mkdir(Path("pictures").c_str(), 0755);
    Put("pictures/a.jpg", "edited");
    ASSERT_EQ(::link(Path("pictures/a.jpg").c_str(), Path("pictures/.a.jpg.aside").c_str()), 0);
    ASSERT_EQ(win32::MoveToTrashAs(Path("pictures/.a.jpg.aside"), Path("pictures/a.jpg")), 0u);
    EXPECT_FALSE(Exists("pictures/.a.jpg.aside"));
    EXPECT_EQ(Get("pictures/a.jpg"), "edited");
    EXPECT_EQ(Get("data/Trash/files/a.jpg"), "edited");
    const std::string listed = List();
    EXPECT_NE(listed.find(Path("pictures/a.jpg") + "\n"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("aside"), std::string::npos) << listed;
}

TEST_F(ATrash, keepsItemsOfTheSameNameApart)
{
    for (const char* folder : {"one", "two", "three"})
    {
        ::mkdir(Path(folder).c_str(), 0755);
        Put(std::string(folder) + "/a.jpg", folder);
        ASSERT_EQ(win32::MoveToTrash(Path(std::string(folder) + "/a.jpg")), 0u) << folder;
    }
    EXPECT_EQ(Get("data/Trash/files/a.jpg"), "one");
    EXPECT_EQ(Get("data/Trash/files/a_2.jpg"), "two");
    EXPECT_EQ(Get("data/Trash/files/a_3.jpg"), "three");
    const std::string listed = List();
    for (const char* folder : {"one", "two", "three"})
        EXPECT_NE(listed.find(Path(std::string(folder) + "/a.jpg")), std::string::npos) << listed;
    // A file in "files" without its record still keeps its name.
    Put("data/Trash/files/c.jpg", "stray");
    Put("c.jpg", "mine");
    ASSERT_EQ(win32::MoveToTrash(Path("c.jpg")), 0u);
    EXPECT_EQ(Get("data/Trash/files/c.jpg"), "stray");
    EXPECT_EQ(Get("data/Trash/files/c_2.jpg"), "mine");
    EXPECT_FALSE(Exists("data/Trash/info/c.jpg.trashinfo"));
}

TEST_F(ATrash, refusesWhatIsMissingAndMovesNothingWhenTheHomeTrashIsALink)
{
    EXPECT_EQ(win32::MoveToTrash(Path("none.jpg")), DWORD(ERROR_FILE_NOT_FOUND));
    // A home trash that is a link elsewhere is not used, and nothing else takes its place.
    ::mkdir(Path("elsewhere").c_str(), 0700);
    ASSERT_EQ(::symlink(Path("elsewhere").c_str(), Path("data/Trash").c_str()), 0);
    Put("d.jpg", "d");
    EXPECT_EQ(win32::MoveToTrash(Path("d.jpg")), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(Exists("d.jpg"));
    EXPECT_FALSE(Exists("elsewhere/files"));
    EXPECT_EQ(win32::TrashFolderFor(Path("d.jpg")), "");
}

TEST_F(ATrash, usesATrashOfItsOwnOnAnotherVolume)
{
    // /dev/shm is a memory file system of its own.
    struct stat shm, data;
    ASSERT_EQ(::stat("/dev/shm", &shm), 0);
    ASSERT_EQ(::stat(Path("data").c_str(), &data), 0);
    ASSERT_NE(shm.st_dev, data.st_dev);
    const std::string name = "lumio-trash-" + std::to_string(::getpid()) + ".jpg";
    const std::string item = "/dev/shm/" + name;
    std::ofstream(item) << "shm";
    const std::string trash = "/dev/shm/.Trash-" + std::to_string(::getuid());
    ASSERT_EQ(win32::MoveToTrash(item), 0u);
    EXPECT_FALSE(::access(item.c_str(), F_OK) == 0);
    std::ifstream moved(trash + "/files/" + name);
    std::string content;
    moved >> content;
    EXPECT_EQ(content, "shm");
    std::ifstream info(trash + "/info/" + name + ".trashinfo");
    std::stringstream record;
    record << info.rdbuf();
    // Relative to the volume's top, as the freedesktop.org trash standard recommends for volume trashes.
    EXPECT_EQ(record.str().rfind("[Trash Info]\nPath=" + name + "\n", 0), 0u) << record.str();
    const std::string listed = List();
    EXPECT_NE(listed.find(item), std::string::npos) << listed;
    ::unlink((trash + "/files/" + name).c_str());
    ::unlink((trash + "/info/" + name + ".trashinfo").c_str());
}
} // namespace

} // namespace trash_test
