// Progress and cancelling of long copies onto the disk and into zip
// archives browsed as folders: the bytes the host hears, a stop in the
// middle of a file or of an archive's rewrite leaving nothing half-written,
// and the progress record of a whole extraction.
#include "ArchiveFolderFixture.h"

#include "Common/items/FileOperation.h"
#include "Common/items/FileOperationHostRecord.h"

#include <random>
#include <stop_token>
#include <fcntl.h>
#include <sys/stat.h>

namespace archive_folder_progress_test {

using namespace archivefoldertest;

namespace
{
// Bytes that deflate cannot shrink, the same in every run.
std::string Noise(size_t bytes, unsigned seed = 1)
{
    std::mt19937 random(seed);
    std::string text(bytes, '\0');
    for (char& c : text)
        c = char(random());
    return text;
}

// What a file operation's host hears of its progress, and when it stops it:
// by answering 0, or by raising its cancel token as a Cancel button on
// another thread would (the answer then still says go on).
struct ProgressWatch
{
    enum class Stop
    {
        Never,
        ByAnswer,
        ByToken,
    };
    Stop stop = Stop::Never;
    // Stops once this many bytes are done (and before all are).
    INT64 stopAt = 1;
    std::vector<std::pair<INT64, INT64>> reports;
    std::stop_source source;

    void Attach(FileOperationHostRecord& host)
    {
        host.cancel = source.get_token();
        host.progress = [this](INT64 done, INT64 total) {
            reports.push_back({done, total});
            if (done < stopAt || done >= total || stop == Stop::Never)
                return 1;
            if (stop == Stop::ByToken)
                source.request_stop();
            return stop == Stop::ByAnswer ? 0 : 1;
        };
    }
    // Every report has the one total and done never falls.
    bool Steady() const
    {
        for (size_t i = 0; i < reports.size(); ++i)
            if (reports[i].second != reports[0].second || reports[i].first > reports[i].second ||
                (i > 0 && reports[i].first < reports[i - 1].first))
                return false;
        return true;
    }
};

// Files whose names end in ".part" anywhere below a folder.
std::vector<std::string> PartFiles(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".part")
            found.push_back(it->path().string());
    return found;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A whole copy onto the disk: the host hears the bytes of the request (a
// file of the disk with its XMP companion, and a member of an archive) from
// 0 to the total, which never changes, in many steps; the copies keep their
// files' modification times.
TEST_F(AnArchiveFolder, reportsTheBytesOfAWholeCopyOntoTheDisk)
{
    const std::string big = Noise(2'500'000, 2);
    scratch.File("src/big.bin", big);
    const std::string zip = Zip("big.zip");
    Listing(Entry(zip));
    const std::string photo = scratch.File("photo.jpg", Noise(3'000'000, 3));
    const std::string sidecar = scratch.File("photo.jpg.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    const timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), old, 0), 0);
    const std::string out = scratch.Folder("out");
    CVirtualFolderPtr disk = Entry(out)->GetFolder();
    ASSERT_FALSE(disk.IsNull());

    CFileOperation copy;
    copy.kind = CFileOperation::kCopy;
    copy.AddEntry(Entry(photo));
    copy.AddEntry(Entry(zip + "/big.bin"));
    ProgressWatch watch;
    watch.Attach(copy.host);
    ASSERT_EQ(disk->PerformFileOperation(&copy, W(out).c_str(), nullptr, {}, nullptr), CFileOperation::kDone);

    EXPECT_EQ(Bytes(out + "/photo.jpg"), Bytes(photo));
    EXPECT_EQ(Bytes(out + "/photo.jpg.xmp"), Bytes(sidecar));
    EXPECT_EQ(Bytes(out + "/big.bin"), big);
    const INT64 total = INT64(3'000'000 + Bytes(sidecar).size() + big.size());
    ASSERT_FALSE(watch.reports.empty());
    EXPECT_EQ(watch.reports.front(), (std::pair<INT64, INT64>{0, total}));
    EXPECT_EQ(watch.reports.back(), (std::pair<INT64, INT64>{total, total}));
    EXPECT_TRUE(watch.Steady());
    // At least a report per chunk: three of the photo's copy, nine steps of
    // the member's extraction, three of its copy.
    EXPECT_GE(watch.reports.size(), 3u + 9u + 3u) << watch.reports.size();
    EXPECT_FALSE(copy.host.cancelled);
    struct stat st{};
    ASSERT_EQ(::stat((out + "/photo.jpg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, old[1].tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, old[1].tv_nsec);
    EXPECT_TRUE(PartFiles(out).empty());
}

// The host stops a copy or move onto the disk in the middle of a file: that
// file is not written (no copy, no ".part", in the extraction folder
// neither), a moved member stays in its archive, nothing after it runs, the
// archive is as it was, and the error callback hears nothing.
TEST_F(AnArchiveFolder, stopsACopyOntoTheDiskLeavingNothingHalfWritten)
{
    const std::string member = Noise(3'000'000, 4);
    scratch.File("src/big.bin", member);
    const std::string zip = Zip("stopped.zip");
    Listing(Entry(zip));
    const std::string zipBefore = Bytes(zip);
    const std::string file = Noise(3'000'000, 5);
    struct Case
    {
        const char* what;
        bool fromArchive;
        int kind;
        ProgressWatch::Stop stop;
    };
    const Case cases[] = {
        // (A move within one file system is a rename: nothing to stop.)
        {"a copy of a file, stopped by the answer", false, CFileOperation::kCopy, ProgressWatch::Stop::ByAnswer},
        {"a copy of a file, stopped by the token", false, CFileOperation::kCopy, ProgressWatch::Stop::ByToken},
        {"a member's extraction, stopped by the answer", true, CFileOperation::kCopy, ProgressWatch::Stop::ByAnswer},
        {"a member's extraction, stopped by the token", true, CFileOperation::kMove, ProgressWatch::Stop::ByToken},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string dir = "case" + std::to_string(++n);
        scratch.Folder(dir);
        const std::string out = scratch.Folder(dir + "/out");
        const std::string source = c.fromArchive ? zip + "/big.bin" : scratch.File(dir + "/big.bin", file);
        const std::string after = scratch.File(dir + "/after.txt", "after");
        CFileOperation operation;
        operation.kind = c.kind;
        operation.AddEntry(Entry(source));
        operation.AddEntry(Entry(after));
        std::vector<std::pair<std::string, int>> errors;
        operation.host.error = [&](const WCHAR* path, int code) { errors.push_back({N(path), code}); };
        ProgressWatch watch;
        watch.stop = c.stop;
        watch.stopAt = 1'000'000; // well inside the first file: half of the member is its extraction
        watch.Attach(operation.host);
        CVirtualFolderPtr disk = Entry(out)->GetFolder();
        ASSERT_FALSE(disk.IsNull());

        EXPECT_EQ(disk->PerformFileOperation(&operation, W(out).c_str(), nullptr, {}, nullptr),
                  CFileOperation::kCancelled);
        EXPECT_TRUE(operation.host.cancelled);
        EXPECT_TRUE(FolderNames(out).empty()) << FolderNames(out).size();
        EXPECT_TRUE(PartFiles(temporary.path).empty());
        EXPECT_EQ(Bytes(after), "after") << "nothing after the stop runs";
        if (c.fromArchive)
            EXPECT_EQ(Bytes(zip), zipBefore);
        else
            EXPECT_EQ(Bytes(source), file) << "the source stays";
        EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(watch.Steady());
        ASSERT_FALSE(watch.reports.empty());
        EXPECT_LT(watch.reports.back().first, watch.reports.back().second);
    }
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt", "big.bin", "top.png"}));
}

// The host stops a copy or move into an archive while the archive is being
// written: no half-written archive is left (the same bytes, zipinfo's
// members, unzip -t passes, no temporary file beside it), the sources stay,
// nothing after the stop runs. Unstopped, the same move goes whole.
TEST_F(AnArchiveFolder, stopsACopyIntoAnArchiveLeavingItAsItWas)
{
    const std::string zip = Zip("into.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    const std::string before = Bytes(zip);
    const std::vector<std::string> members = ZipinfoNames(zip);
    const std::vector<std::string> beside = FolderNames(scratch.path);
    scratch.Folder("in");
    const std::string noise = Noise(4'000'000, 6);
    const std::string big = scratch.File("in/big.bin", noise);
    const std::string small = scratch.File("in/small.txt", "small");
    const INT64 total = INT64(noise.size() + 5);
    for (const ProgressWatch::Stop stop : {ProgressWatch::Stop::ByAnswer, ProgressWatch::Stop::ByToken})
    {
        SCOPED_TRACE(stop == ProgressWatch::Stop::ByAnswer ? "by the answer" : "by the token");
        CFileOperation move;
        move.kind = CFileOperation::kMove;
        move.AddEntry(Entry(big));
        move.AddEntry(Entry(small));
        int errors = 0;
        move.host.error = [&](const WCHAR*, int) { ++errors; };
        ProgressWatch watch;
        watch.stop = stop;
        watch.stopAt = 1'000'000;
        watch.Attach(move.host);
        EXPECT_EQ(folder->PerformFileOperation(&move, W(zip).c_str(), nullptr, {}, nullptr),
                  CFileOperation::kCancelled);
        EXPECT_EQ(Bytes(zip), before);
        EXPECT_EQ(ZipinfoNames(zip), members);
        EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
        EXPECT_EQ(FolderNames(scratch.path), [&] {
            std::vector<std::string> now = beside;
            now.push_back("in");
            std::sort(now.begin(), now.end());
            return now;
        }()) << "no temporary archive is left beside it";
        EXPECT_EQ(Bytes(big), noise);
        EXPECT_EQ(Bytes(small), "small");
        EXPECT_TRUE(move.host.added.empty());
        EXPECT_EQ(errors, 0);
        EXPECT_TRUE(watch.Steady());
        ASSERT_FALSE(watch.reports.empty());
        EXPECT_EQ(watch.reports.front().second, total);
        EXPECT_TRUE(std::any_of(watch.reports.begin(), watch.reports.end(),
                                [&](const auto& r) { return r.first > 0 && r.first < INT64(noise.size()); }))
            << "the archive's writing is reported as it goes";
    }
    Listing(archive);
    CFileOperation move;
    move.kind = CFileOperation::kMove;
    move.AddEntry(Entry(big));
    move.AddEntry(Entry(small));
    ProgressWatch watch;
    watch.Attach(move.host);
    EXPECT_EQ(folder->PerformFileOperation(&move, W(zip).c_str(), nullptr, {}, nullptr), CFileOperation::kDone);
    EXPECT_EQ(watch.reports.back(), (std::pair<INT64, INT64>{total, total}));
    EXPECT_TRUE(watch.Steady());
    EXPECT_FALSE(fs::exists(big));
    EXPECT_EQ(Output("unzip -p '" + zip + "' big.bin"), noise);
    EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
    EXPECT_EQ(Output("zipinfo -1 '" + zip + "' small.txt"), "small.txt\n");
}

// ExtractItems: without a progress record it does nothing; with one, the
// record holds the member count and the index of the member reached, and a
// raised cancel token ends the walk before the next member.
TEST_F(AnArchiveFolder, keepsTheProgressRecordOfAnExtractionOfTheWholeArchive)
{
    const std::string zip = Zip("whole.zip", "-q"); // with folder members
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    const int count = int(folder->GetMembers().size());
    ASSERT_GE(count, 5);
    const std::string none = scratch.Folder("none");
    EXPECT_EQ(folder->ExtractItems(Entry(none), nullptr, 0, nullptr, nullptr), FALSE);
    EXPECT_TRUE(FolderNames(none).empty());

    const std::string out = scratch.Folder("out");
    ArchiveExtractProgress progress;
    EXPECT_EQ(folder->ExtractItems(Entry(out), nullptr, 0, nullptr, &progress), TRUE);
    EXPECT_EQ(progress.total.load(), count);
    EXPECT_EQ(progress.current.load(), count - 1);
    EXPECT_EQ(Bytes(out + "/a/notes.txt"), "notes");
    EXPECT_EQ(Sh("diff -r '" + src + "' '" + out + "'"), 0);

    const std::string stopped = scratch.Folder("stopped");
    std::stop_source cancel;
    ArchiveExtractProgress cancelled;
    cancelled.cancel = cancel.get_token();
    cancel.request_stop();
    EXPECT_EQ(folder->ExtractItems(Entry(stopped), nullptr, 0, nullptr, &cancelled), TRUE);
    EXPECT_EQ(cancelled.current.load(), 0);
    EXPECT_TRUE(FolderNames(stopped).empty());
}

// A member of one archive copied into another goes in as its archive
// extracts it; the first archive stays as it was.
TEST_F(AnArchiveFolder, copiesAMemberOfOneArchiveIntoAnother)
{
    const std::string from = Zip("from.zip");
    const std::string into = Zip("into.zip");
    Listing(Entry(from));
    Listing(Entry(from + "/a"));
    CArchiveFolder* folder = Folder(Entry(into));
    ASSERT_NE(folder, nullptr);
    Listing(Entry(into));
    const std::string fromBefore = Bytes(from);
    CFileOperation copy;
    copy.kind = CFileOperation::kCopy;
    copy.AddEntry(Entry(from + "/a/notes.txt"));
    ProgressWatch watch;
    watch.Attach(copy.host);
    EXPECT_EQ(folder->PerformFileOperation(&copy, W(into).c_str(), nullptr, {}, nullptr), CFileOperation::kDone);
    EXPECT_EQ(copy.host.added, std::vector<std::u16string>{W(into + "/notes.txt")});
    EXPECT_EQ(Output("unzip -p '" + into + "' notes.txt"), "notes");
    EXPECT_EQ(Sh("unzip -tq '" + into + "'"), 0);
    EXPECT_EQ(Bytes(from), fromBefore);
    EXPECT_EQ(watch.reports.back(), (std::pair<INT64, INT64>{5, 5}));
}
} // namespace

} // namespace archive_folder_progress_test
