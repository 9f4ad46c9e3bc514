// The originals of pictures changed in place, on real JPEGs: kept once and
// read-only in the hidden "[Originals]" sub-folder (nothing while originals
// are switched off), never half-written under the original's name when the
// copy is cut short; a restore gives back the original's pixels (djpeg) with
// the file's current caption and keywords (exiftool) and the original's
// orientation, puts the changed file into the trash (trash-list) under its
// own name, and leaves the picture whole wherever it is killed; a discard
// removes the original, its companion and the emptied folder. The folder
// names and path tests beside.
#include "EngineFixture.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/OriginalsController.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/fileops/Originals.h"

#include <csignal>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

namespace originals_test {

using namespace fileopstest;

namespace
{
constexpr int kOriginalsFeature = 2;
constexpr int kDevelopedFeature = 3;

std::string Pixels(const std::string& file) { return Output("djpeg -pnm '" + file + "'"); }

// What exiftool reads of the caption, keywords and orientation.
std::string Described(const std::string& file)
{
    return Output("exiftool -s3 -XMP-dc:Description -XMP-dc:Subject -IPTC:Keywords -Orientation# '" + file + "'");
}

// Whether the file holds exactly these bytes (compared without printing them).
bool Same(const std::string& file, const std::string& bytes) { return fs::exists(file) && Bytes(file) == bytes; }

bool ReadOnly(const std::string& file)
{
    struct stat st{};
    return ::stat(file.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

int g_keepOriginals = 1;
int KeepOriginals() { return g_keepOriginals; }

class AnOriginal : public TheEngine
{
protected:
    void SetUp() override
    {
        TheEngine::SetUp();
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            previousData = old;
        data = scratch.Folder("data");
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        DataManagerHostCallbacks host{};
        host.getSaveOriginals = &KeepOriginals;
        SetDataManagerHostCallbacks(&host);
        g_keepOriginals = 1;
        controller = fileops::MakeOriginalsController(&dm);
        // A box would wait for a user: each one is written down and answered No.
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(N(box.text));
            return IDNO;
        });
        picture = Picture("pictures/a.jpg", "gradient:red-blue", "-orient TopLeft");
        firstBytes = Bytes(picture);
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previousAnswerer);
        EXPECT_EQ(boxes, std::vector<std::string>{}) << "no questions";
        SetDataManagerHostCallbacks(nullptr);
        SetFeatureAvailable(kOriginalsFeature, 1);
        previousData.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", previousData.c_str(), 1);
        TheEngine::TearDown();
    }
    // A real JPEG made by ImageMagick.
    std::string Picture(const std::string& name, const std::string& fill, const std::string& options = "")
    {
        const std::string path = scratch.Path(name);
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_EQ(std::system(("/usr/bin/convert -size 64x48 " + options + " " + fill + " '" + path + "'").c_str()), 0);
        return path;
    }
    // The picture changed in place: other pixels, a caption, two keywords
    // and a quarter turn in its EXIF orientation.
    void Edit(const std::string& path)
    {
        const std::string changed = scratch.Path("changed.jpg");
        ASSERT_EQ(std::system(("/usr/bin/convert -size 64x48 gradient:green-yellow '" + changed + "'").c_str()), 0);
        ASSERT_EQ(lumiotest::PeerSystem("exiftool -q -overwrite_original -XMP-dc:Description='Harbour at dawn' "
                               "-XMP-dc:Subject=boats -XMP-dc:Subject=sea -IPTC:Keywords=boats -IPTC:Keywords=sea "
                               "-Orientation#=6 '" + changed + "'", /*quiet=*/false),
                  0);
        fs::rename(changed, path);
    }
    std::string OriginalOf(const std::string& path) { return N(GetOriginalPath(W(path).c_str()).GetText()); }
    // What trash-list reads of this test's own files (the trash of another
    // volume, such as /dev/shm's, is shared with tests running beside it).
    std::string TrashList()
    {
        std::string mine;
        const std::string all = Output("XDG_DATA_HOME='" + data + "' trash-list");
        for (size_t at = 0, end; at < all.size(); at = end + 1)
        {
            end = all.find('\n', at);
            if (end == std::string::npos)
                end = all.size();
            if (const std::string line = all.substr(at, end - at); line.find(scratch.path + "/") != std::string::npos)
                mine += line + "\n";
        }
        return mine;
    }

    std::unique_ptr<COriginalsController> controller;
    win::MessageBoxAnswerer previousAnswerer;
    std::vector<std::string> boxes;
    std::string picture, firstBytes, data, previousData;
};

TEST_F(AnOriginal, isKeptOnceReadOnlyInTheHiddenFolderAndOnlyWhileOriginalsAreWanted)
{
    ASSERT_EQ(controller->SaveOriginal(W(picture).c_str(), nullptr, FALSE), 1);
    const std::string original = OriginalOf(picture);
    EXPECT_EQ(original, scratch.Path("pictures/[Originals]/a.jpg"));
    EXPECT_TRUE(Same(original, firstBytes));
    EXPECT_TRUE(ReadOnly(original));
    EXPECT_TRUE(GetFileAttributesW(W(scratch.Path("pictures/[Originals]")).c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Bytes(scratch.Path("pictures/.hidden")), "[Originals]\n") << "as file managers read it";
    EXPECT_TRUE(OriginalExists(W(picture).c_str(), &dm));
    EXPECT_TRUE(IsOriginalsFolder(Entry(scratch.Path("pictures/[Originals]"))));
    // A second keep after a change leaves the first original.
    Edit(picture);
    ASSERT_EQ(controller->SaveOriginal(W(picture).c_str(), nullptr, FALSE), 1);
    EXPECT_TRUE(Same(original, firstBytes));
    EXPECT_EQ(scratch.Tree("pictures"), (std::vector<std::string>{".hidden", "[Originals]/", "[Originals]/a.jpg", "a.jpg"}));

    // Not wanted (the option off, unless forced), or switched off: nothing kept, the change may go ahead.
    const std::string other = Picture("other/b.jpg", "gradient:black-white");
    g_keepOriginals = 0;
    EXPECT_EQ(controller->SaveOriginal(W(other).c_str(), nullptr, FALSE), 1);
    EXPECT_FALSE(fs::exists(scratch.Path("other/[Originals]")));
    SetFeatureAvailable(kOriginalsFeature, 0);
    EXPECT_EQ(GetOriginalPath(W(other).c_str()).GetLength(), 0);
    EXPECT_FALSE(OriginalExists(W(picture).c_str(), &dm));
    EXPECT_EQ(controller->SaveOriginal(W(other).c_str(), nullptr, TRUE), 1);
    EXPECT_EQ(scratch.Tree("other"), (std::vector<std::string>{"b.jpg"}));
}

TEST_F(AnOriginal, cutShortByAFileSizeLimitIsNeverLeftAsTheOriginal)
{
    // A picture bigger than the limit: its copy cannot be finished.
    const std::string big = Picture("pictures/big.jpg", "plasma:", "-size 800x600 -quality 100");
    const std::string bigBytes = Bytes(big);
    ASSERT_GT(bigBytes.size(), 64u * 1024u);
    const pid_t child = ::fork();
    if (child == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{32 * 1024, 32 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // No data manager: nobody is asked whether to go on without it.
        ::_exit(fileops::MakeOriginalsController(nullptr)->SaveOriginal(W(big).c_str(), nullptr, TRUE));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the keep failed";
    EXPECT_TRUE(Same(big, bigBytes));
    EXPECT_EQ(scratch.Tree("pictures"), (std::vector<std::string>{".hidden", "[Originals]/", "a.jpg", "big.jpg"}));
    // The next keep makes a whole original.
    ASSERT_EQ(controller->SaveOriginal(W(big).c_str(), nullptr, TRUE), 1);
    EXPECT_TRUE(Same(OriginalOf(big), bigBytes));
}

TEST_F(AnOriginal, restoredGivesTheOriginalsPixelsWithTheCurrentCaptionAndKeywordsAndTrashesTheChangedFile)
{
    ASSERT_EQ(controller->SaveOriginal(W(picture).c_str(), nullptr, FALSE), 1);
    Edit(picture);
    const std::string changedBytes = Bytes(picture);
    ASSERT_EQ(controller->RestoreOriginal(Entry(picture), nullptr), 1);
    const std::string reference = scratch.Path("reference.jpg");
    fs::remove(reference);
    std::ofstream(reference, std::ios::binary) << firstBytes;
    EXPECT_EQ(Pixels(picture), Pixels(reference));
    EXPECT_NE(Pixels(picture), Pixels(scratch.Path("data/Trash/files/a.jpg")));
    // Caption and keywords as the file had them; upright as the original (which has no orientation).
    EXPECT_EQ(Described(picture), "Harbour at dawn\nboats, sea\nboats, sea\n1\n");
    EXPECT_FALSE(ReadOnly(picture));
    // The changed file is in the trash under its own name; the original is spent.
    EXPECT_TRUE(Same(scratch.Path("data/Trash/files/a.jpg"), changedBytes));
    EXPECT_NE(TrashList().find(picture + "\n"), std::string::npos) << TrashList();
    EXPECT_EQ(scratch.Tree("pictures"), (std::vector<std::string>{".hidden", "[Originals]/", "a.jpg"}));
    // Nothing to restore: 1, nothing changes.
    const std::string restoredBytes = Bytes(picture);
    EXPECT_EQ(controller->RestoreOriginal(Entry(picture), nullptr), 1);
    EXPECT_TRUE(Same(picture, restoredBytes));
}

// The x86-64 calls that change a name on the disk.
bool ChangesAName(long call)
{
    switch (call)
    {
    case SYS_rename:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_link:
    case SYS_linkat:
    case SYS_unlink:
    case SYS_unlinkat: return true;
    default: return false;
    }
}

// Those and the calls that write a file's bytes.
bool ChangesTheDisk(long call)
{
    switch (call)
    {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_copy_file_range:
    case SYS_sendfile: return true;
    default: return ChangesAName(call);
    }
}

// Runs body in a traced child that is killed as it enters its n-th call
// that `counts`; true when it was killed, false when it ended first.
template <class Body> bool KilledAt(int n, bool (*counts)(long), Body body)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int seen = 0, deliver = 0;
    bool entering = true;
    for (;;)
    {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(intptr_t(deliver)));
        deliver = 0;
        if (::waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status))
            return false;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80))
        {
            deliver = WSTOPSIG(status);
            continue;
        }
        if (entering)
        {
            user_regs_struct registers{};
            ::ptrace(PTRACE_GETREGS, child, nullptr, &registers);
            if (counts(long(registers.orig_rax)) && ++seen == n)
            {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                return true;
            }
        }
        entering = !entering;
    }
}

TEST_F(AnOriginal, killedAtAnyStepOfARestoreLeavesThePictureWholeAndTheOriginalKeptUntilItIsBack)
{
    const std::string reference = scratch.Path("reference.jpg");
    std::ofstream(reference, std::ios::binary) << firstBytes;
    const std::string originalPixels = Pixels(reference);
    bool ended = false;
    for (int n = 1; n <= 60 && !ended; ++n)
    {
        const std::string folder = scratch.Folder("run" + std::to_string(n));
        const std::string path = folder + "/a.jpg";
        fs::copy_file(reference, path);
        ASSERT_EQ(controller->SaveOriginal(W(path).c_str(), nullptr, FALSE), 1);
        Edit(path);
        const std::string changedBytes = Bytes(path);
        ended = !KilledAt(n, &ChangesAName, [&] { return controller->RestoreOriginal(Entry(path), nullptr); });
        ASSERT_TRUE(fs::is_regular_file(path)) << "killed at name change " << n;
        const bool changed = Bytes(path) == changedBytes;
        EXPECT_TRUE(changed || Pixels(path) == originalPixels) << "killed at name change " << n;
        if (changed)
            EXPECT_TRUE(Same(OriginalOf(path), firstBytes)) << "killed at name change " << n;
        if (ended)
            EXPECT_EQ(Pixels(path), originalPixels) << "the whole restore, " << n - 1 << " name changes";
    }
    EXPECT_TRUE(ended);
}

TEST_F(AnOriginal, killedAtAnyStepOfAKeepLeavesNoOriginalOrAWholeOne)
{
    const std::string big = Picture("pictures/big.jpg", "plasma:", "-size 800x600 -quality 100");
    const std::string bigBytes = Bytes(big);
    bool ended = false;
    for (int n = 1; n <= 40 && !ended; ++n)
    {
        const std::string folder = scratch.Folder("keep" + std::to_string(n));
        const std::string path = folder + "/big.jpg";
        fs::copy_file(big, path);
        ended = !KilledAt(n, &ChangesTheDisk, [&] { return controller->SaveOriginal(W(path).c_str(), nullptr, TRUE); });
        const std::string original = OriginalOf(path);
        EXPECT_TRUE(!fs::exists(original) || Same(original, bigBytes)) << "killed at disk change " << n;
        // The next keep (before the change goes ahead) has a whole original.
        ASSERT_EQ(controller->SaveOriginal(W(path).c_str(), nullptr, TRUE), 1);
        EXPECT_TRUE(Same(original, bigBytes)) << "killed at disk change " << n;
        EXPECT_TRUE(Same(path, bigBytes));
    }
    EXPECT_TRUE(ended);
}

TEST_F(AnOriginal, restoreThatCannotWriteLeavesThePictureAndTheOriginalAsTheyWere)
{
    const std::string big = Picture("pictures/big.jpg", "plasma:", "-size 800x600 -quality 100");
    ASSERT_EQ(controller->SaveOriginal(W(big).c_str(), nullptr, FALSE), 1);
    Edit(big);
    const std::string changedBytes = Bytes(big), originalBytes = Bytes(OriginalOf(big));
    const pid_t child = ::fork();
    if (child == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{32 * 1024, 32 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(fileops::MakeOriginalsController(nullptr)->RestoreOriginal(Entry(big), nullptr));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the restore failed";
    EXPECT_TRUE(Same(big, changedBytes));
    EXPECT_TRUE(Same(OriginalOf(big), originalBytes));
    EXPECT_EQ(scratch.Tree("pictures"),
              (std::vector<std::string>{".hidden", "[Originals]/", "[Originals]/big.jpg", "a.jpg", "big.jpg"}))
        << "nothing left beside";
}

TEST_F(AnOriginal, discardedTakesItsCompanionAndTheEmptiedFolder)
{
    ASSERT_EQ(controller->SaveOriginal(W(picture).c_str(), nullptr, FALSE), 1);
    scratch.File("pictures/[Originals]/a.jpg.xmp", "<x:xmpmeta/>");
    Edit(picture);
    const std::string changedBytes = Bytes(picture);
    ASSERT_EQ(controller->DiscardOriginal(Entry(picture)), 1);
    EXPECT_EQ(scratch.Tree("pictures"), (std::vector<std::string>{".hidden", "a.jpg"}));
    EXPECT_TRUE(Same(picture, changedBytes));
    EXPECT_TRUE(TrashList().empty()) << TrashList();
}

TEST(TheFolderNames, testPathsByTheirLastComponentAndFitThePathLength)
{
    DataManagerHostCallbacks none{};
    SetDataManagerHostCallbacks(&none);
    Scratch scratch;
    RecordingDataManager dm{u"", 0};
    dm.Initialize();
    for (const std::string folder : {"[Originals]", "[originals]", "[Developed]", "[DEVELOPED]", "Originals"})
        fs::create_directories(scratch.Path("p/" + folder));
    struct Case
    {
        std::string path;
        bool originals, developed;
    };
    const Case cases[] = {
        {"p/[Originals]", true, false},  {"p/[originals]/", true, false},  {"p/[Developed]", false, true},
        {"p/[DEVELOPED]/", false, true}, {"p/Originals", false, false},
    };
    for (const Case& c : cases)
    {
        const DirEntryRefCountPtr entry = dm.GetDirEntry(W(scratch.Path(c.path)).c_str());
        EXPECT_EQ(IsOriginalsFolder(entry), c.originals) << c.path;
        EXPECT_EQ(IsDevelopedFolder(entry), c.developed) << c.path;
    }
    // A path that does not fit has no original.
    const std::string longName = std::string(256, 'n') + ".jpg";
    EXPECT_EQ(GetOriginalPath(W("/p/" + longName).c_str()).GetLength(), 0);
    EXPECT_EQ(N(GetOriginalPath(u"/p/a.jpg").GetText()), "/p/[Originals]/a.jpg");
    EXPECT_FALSE(OriginalExists(W("/p/" + longName).c_str(), nullptr));
    // Developed output beside a raw file and beside a file path, while developed output is on.
    LoadInstalledPlugIns();
    scratch.File("p/IMG_1.CR2", "raw");
    SetFeatureAvailable(kDevelopedFeature, 1);
    CWideString out;
    ASSERT_TRUE(GetDevelopedPath(dm.GetDirEntry(W(scratch.Path("p/IMG_1.CR2")).c_str()), out));
    EXPECT_EQ(N(out.GetText()), scratch.Path("p/[Developed]/IMG_1.CR2.jpg"));
    ASSERT_TRUE(GetDevelopedPathForFile(u"/p/a.tif", out));
    EXPECT_EQ(N(out.GetText()), "/p/[Developed]/a.tif.jpg");
    SetFeatureAvailable(kDevelopedFeature, 0);
    EXPECT_FALSE(GetDevelopedPathForFile(u"/p/a.tif", out));
    SetDataManagerHostCallbacks(nullptr);
}

TEST_F(AnOriginal, anyOriginalStopsAtTheFirstHitOrCollectsThoseWithout)
{
    const std::string second = Picture("pictures/b.jpg", "gradient:white-black");
    scratch.File("pictures/c.crw", "raw");
    ASSERT_EQ(controller->SaveOriginal(W(picture).c_str(), nullptr, FALSE), 1);
    CDirRefTable entries;
    for (const std::string& p : {picture, second, scratch.Path("pictures/c.crw")})
        entries.Add(Entry(p));
    CDirRefTable missing;
    EXPECT_TRUE(AnyOriginalExists(entries, &dm, false, &missing));
    ASSERT_EQ(missing.GetCount(), 1);
    EXPECT_EQ(N(missing.GetAt(0)->GetPath(FALSE).GetText()), second);
    CDirRefTable onlyOthers;
    onlyOthers.Add(Entry(second));
    onlyOthers.Add(Entry(scratch.Path("pictures/c.crw")));
    EXPECT_FALSE(AnyOriginalExists(onlyOthers, &dm, false, nullptr));
    EXPECT_TRUE(AnyOriginalExists(onlyOthers, &dm, true, nullptr));
}
} // namespace
} // namespace originals_test
