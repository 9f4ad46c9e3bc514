// Changes to zip archives browsed as folders: members made, renamed, added
// and deleted as zipinfo and unzip -t see them, file operations into and
// out of an archive with their host records, catalog data and companions
// carried along, read-only folders, and another program cleaning the
// temporary folders meanwhile.
#include "ArchiveFolderFixture.h"

#include "Common/items/DataManagerHost.h"
#include "Common/items/FileOperation.h"
#include "Common/items/FileOperationHostRecord.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <atomic>
#include <functional>
#include <thread>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace archive_folder_operations_test {

using namespace archivefoldertest;

namespace
{
TEST_F(AnArchiveFolder, changesTheArchiveAsZipinfoAndUnzipSeeIt)
{
    const std::string zip = Zip("edit.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    auto agrees = [&](const std::vector<std::string>& want) {
        EXPECT_EQ(ZipinfoNames(zip), want);
        std::vector<std::string> ours;
        for (const AMP_FileInfo& f : folder->GetMembers())
            ours.push_back(f.name);
        std::sort(ours.begin(), ours.end());
        EXPECT_EQ(ours, want);
        EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
    };
    int exists = 0;
    ASSERT_TRUE(folder->CreateFolder(W(zip + "/new").c_str(), nullptr, &exists));
    EXPECT_EQ(exists, 0);
    agrees({"a/b/c.jpg", "a/notes.txt", "new/", "top.png"});
    EXPECT_FALSE(folder->CreateFolder(W(zip + "/a").c_str(), nullptr, &exists));
    EXPECT_EQ(exists, 1);

    EXPECT_EQ(folder->RenameMember(W(zip + "/top.png").c_str(), W(zip + "/renamed.png").c_str()), ARC_OK);
    agrees({"a/b/c.jpg", "a/notes.txt", "new/", "renamed.png"});
    // A folder with no member of its own.
    EXPECT_EQ(folder->RenameMember(W(zip + "/a").c_str(), W(zip + "/z").c_str()), ARC_OK);
    agrees({"new/", "renamed.png", "z/b/c.jpg", "z/notes.txt"});
    EXPECT_EQ(folder->RenameMember(W(zip + "/z").c_str(), W(zip + "/new").c_str()), ARC_NAME_EXISTS);
    EXPECT_TRUE(boxes.empty());
    // The user's rename is told why.
    Listing(archive);
    DirEntryRefCountPtr z = Entry(zip + "/z");
    ASSERT_FALSE(z.IsNull());
    EXPECT_EQ(folder->RenameItem(z, u"new", W(zip + "/new").c_str(), CArchiveFolder::kRenameInteractive),
              ARC_NAME_EXISTS);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("new"), std::string::npos) << boxes[0];
    EXPECT_EQ(folder->RenameMember(W(zip + "/z").c_str(), W(zip + "/c:d").c_str()), ARC_BAD_CHARACTER);
    EXPECT_EQ(folder->RenameMember(W(zip + "/z").c_str(), W(zip + "/what?").c_str()), ARC_BAD_NAME);
    EXPECT_EQ(folder->RenameMember(W(zip + "/nothing").c_str(), W(zip + "/x").c_str()), ARC_NOT_FOUND);

    bool replaced = true;
    const std::string fresh = scratch.File("fresh.txt", "fresh");
    EXPECT_EQ(folder->AddFile(W(fresh).c_str(), W(zip + "/z/fresh.txt").c_str(), &replaced), ARC_OK);
    EXPECT_FALSE(replaced);
    agrees({"new/", "renamed.png", "z/b/c.jpg", "z/fresh.txt", "z/notes.txt"});
    const std::string newer = scratch.File("newer.txt", "newer notes");
    EXPECT_EQ(folder->AddFile(W(newer).c_str(), W(zip + "/z/notes.txt").c_str(), &replaced), ARC_OK);
    EXPECT_TRUE(replaced);
    agrees({"new/", "renamed.png", "z/b/c.jpg", "z/fresh.txt", "z/notes.txt"});
    EXPECT_EQ(Output("unzip -p '" + zip + "' z/notes.txt"), "newer notes");
    EXPECT_EQ(folder->AddFile(W(newer).c_str(), W(scratch.Path("outside.txt")).c_str(), &replaced),
              ARC_TARGET_OUTSIDE);

    EXPECT_EQ(folder->DeleteMembers({W(zip + "/z/b"), W(zip + "/new")}), ARC_OK);
    agrees({"renamed.png", "z/fresh.txt", "z/notes.txt"});
    EXPECT_EQ(folder->DeleteMembers({W(zip + "/nothing")}), ARC_NOT_IN_ARCHIVE);

    // A failed change (the source is gone) leaves the archive as it was.
    const std::string before = Bytes(zip);
    EXPECT_EQ(folder->AddFile(W(scratch.Path("gone.txt")).c_str(), W(zip + "/z/notes.txt").c_str(), &replaced),
              ARC_PLUGIN_FAILED);
    EXPECT_EQ(Bytes(zip), before);
    agrees({"renamed.png", "z/fresh.txt", "z/notes.txt"});
}

// Copies in and deletes for a file operation: its host record hears of the
// files added and replaced, its progress runs around each change and can stop
// a copy, and a delete waits for its confirmation.
TEST_F(AnArchiveFolder, reportsToTheHostRecordOfAFileOperation)
{
    const std::string zip = Zip("host.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    int begun = 0, ended = 0, confirmations = 0;
    bool decline = false;
    // The progress object the host hands out: its step function counts and
    // stops through it.
    struct Progress
    {
        int steps = 0;
        bool stop = false;
    } progress;
    FileOperationHostRecord host;
    host.beginProgress = [&](FileOperationHostRecord& record, int range, int step, int, int) -> void* {
        EXPECT_EQ(&record, &host);
        EXPECT_EQ(range, 500);
        EXPECT_EQ(step, 1);
        ++begun;
        return &progress;
    };
    host.endProgress = [&](void* object) {
        EXPECT_EQ(object, &progress);
        ++ended;
    };
    host.progressStep = [](void* cookie, int32_t, const char*, uint32_t, uint32_t) -> int32_t {
        Progress* p = static_cast<Progress*>(cookie);
        ++p->steps;
        return p->stop ? 0 : 1;
    };
    host.confirm = [&](FileOperationHostRecord& record) {
        EXPECT_EQ(&record, &host);
        ++confirmations;
        return decline ? 1 : 0;
    };

    const DirEntryRefCountPtr fresh = Entry(scratch.File("fresh.txt", "fresh"));
    const DirEntryRefCountPtr newer = Entry(scratch.File("newer.txt", "newer notes"));
    ASSERT_FALSE(fresh.IsNull());
    ASSERT_FALSE(newer.IsNull());
    EXPECT_EQ(folder->AddItem(fresh, W(zip + "/a/fresh.txt").c_str(), 0, &host), ARC_OK);
    EXPECT_EQ(folder->AddItem(newer, W(zip + "/a/notes.txt").c_str(), 0, &host), ARC_OK);
    EXPECT_EQ(host.added, std::vector<std::u16string>{W(zip + "/a/fresh.txt")});
    EXPECT_EQ(host.replaced, std::vector<std::u16string>{W(zip + "/a/notes.txt")});
    EXPECT_EQ(Output("unzip -p '" + zip + "' a/notes.txt"), "newer notes");
    EXPECT_EQ(begun, 2);
    EXPECT_EQ(ended, 2);
    EXPECT_GT(progress.steps, 0);

    // The host stops the copy: the archive stays as it was, nothing is listed.
    const std::string before = Bytes(zip);
    progress.stop = true;
    EXPECT_NE(folder->AddItem(fresh, W(zip + "/stopped.txt").c_str(), 0, &host), ARC_OK);
    EXPECT_EQ(Bytes(zip), before);
    EXPECT_EQ(host.added.size(), 1u);
    EXPECT_EQ(ended, begun);
    progress.stop = false;

    // Declined, then confirmed, then without asking.
    decline = true;
    EXPECT_EQ(folder->DeleteItems({}, W(zip + "/top.png").c_str(), 0, nullptr, &host, nullptr), ARC_DECLINED);
    EXPECT_EQ(Bytes(zip), before);
    EXPECT_EQ(confirmations, 1);
    decline = false;
    EXPECT_EQ(folder->DeleteItems({}, W(zip + "/top.png").c_str(), 0, nullptr, &host, nullptr), ARC_OK);
    EXPECT_EQ(confirmations, 2);
    host.flags = FileOperationHostRecord::kNoConfirmation;
    decline = true;
    EXPECT_EQ(folder->DeleteItems({}, W(zip + "/a/fresh.txt").c_str(), 0, nullptr, &host, nullptr), ARC_OK);
    EXPECT_EQ(confirmations, 2);
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt"}));
    EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
    EXPECT_EQ(ended, begun);
}

// A file operation's rename: an interactive one reports a forbidden character
// to the host's error callback once, shows a taken name over the host's window,
// and runs the host's progress around the change only; one that is not
// interactive reports nothing.
TEST_F(AnArchiveFolder, reportsARenameToTheHostRecordOfAFileOperation)
{
    const std::string zip = Zip("rename.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    win::test::InitGui();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"LumioArchiveTestHost";
    RegisterClassW(&wc);
    const HWND window = CreateWindowExW(0, wc.lpszClassName, u"host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        nullptr, nullptr);
    ASSERT_TRUE(IsWindow(window));
    std::vector<std::pair<std::u16string, int>> errors;
    int begun = 0, ended = 0, steps = 0;
    FileOperationHostRecord host;
    host.owner = window;
    host.error = [&](const WCHAR* path, int code) { errors.push_back({path, code}); };
    host.beginProgress = [&](FileOperationHostRecord&, int, int, int, int) -> void* {
        ++begun;
        return &steps;
    };
    host.endProgress = [&](void* object) {
        EXPECT_EQ(object, &steps);
        ++ended;
    };
    host.progressStep = [](void* cookie, int32_t, const char*, uint32_t, uint32_t) -> int32_t {
        ++*static_cast<int*>(cookie);
        return 1;
    };
    const std::string before = Bytes(zip);
    const std::u16string colon = W(zip + "/a:b.png");
    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/top.png").c_str(), colon.c_str(), TRUE), ARC_BAD_CHARACTER);
    EXPECT_EQ(errors, (std::vector<std::pair<std::u16string, int>>{{colon, ARC_BAD_CHARACTER}}));
    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/top.png").c_str(), W(zip + "/a/notes.txt").c_str(), TRUE),
              ARC_NAME_EXISTS);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("notes.txt"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxOwners[0], window);
    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/gone.png").c_str(), W(zip + "/x.png").c_str(), TRUE),
              ARC_NOT_FOUND);
    EXPECT_EQ(begun, 0) << "no progress for a refused rename";
    EXPECT_EQ(Bytes(zip), before);

    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/top.png").c_str(), W(zip + "/renamed.png").c_str(), TRUE), ARC_OK);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_GT(steps, 0) << "the plug-in steps the host's progress";
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt", "renamed.png"}));
    EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);

    // Not interactive: the same refusals, nobody told, no progress.
    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/renamed.png").c_str(), colon.c_str(), FALSE), ARC_BAD_CHARACTER);
    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/renamed.png").c_str(), W(zip + "/a").c_str(), FALSE),
              ARC_NAME_EXISTS);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/a").c_str(), W(zip + "/z").c_str(), FALSE), ARC_OK);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"renamed.png", "z/b/c.jpg", "z/notes.txt"}));
    // A host without an error callback hears nothing and sees no warning.
    host.error = nullptr;
    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/renamed.png").c_str(), W(zip + "/z").c_str(), TRUE),
              ARC_NAME_EXISTS);
    EXPECT_EQ(boxes.size(), 1u);
    DestroyWindow(window);
}

// A file operation whose target is an archive: copies and moves go in
// through AddItem under their own names (the host hears of each as added or
// replaced), a move removes its sources once they are in, a delete asks the
// host once and removes the members, and what the archive does not run, or a
// target it cannot take, leaves it as it was.
TEST_F(AnArchiveFolder, carriesOutFileOperationsWhoseTargetIsTheArchive)
{
    const std::string zip = Zip("operations.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    int confirmations = 0;
    std::vector<std::pair<std::u16string, int>> errors;
    auto request = [&](int kind, const std::vector<std::string>& paths) {
        auto operation = std::make_unique<CFileOperation>();
        operation->kind = kind;
        operation->host.confirm = [&](FileOperationHostRecord&) { return ++confirmations, 0; };
        operation->host.error = [&](const WCHAR* path, int code) { errors.push_back({path, code}); };
        for (const std::string& p : paths)
            operation->AddEntry(Entry(p));
        return operation;
    };
    const std::string one = scratch.File("one.txt", "first"), two = scratch.File("two.txt", "second");
    const std::string moved = scratch.File("moved.txt", "on its way");

    auto copy = request(CFileOperation::kCopy, {one, two});
    EXPECT_EQ(folder->PerformFileOperation(copy.get(), W(zip + "/a").c_str(), nullptr, {}, nullptr), 0);
    EXPECT_EQ(copy->host.added, (std::vector<std::u16string>{W(zip + "/a/one.txt"), W(zip + "/a/two.txt")}));
    EXPECT_TRUE(std::filesystem::exists(one) && std::filesystem::exists(two)) << "a copy keeps its sources";
    EXPECT_EQ(Output("unzip -p '" + zip + "' a/two.txt"), "second");

    auto move = request(CFileOperation::kMove, {moved});
    EXPECT_EQ(folder->PerformFileOperation(move.get(), W(zip).c_str(), nullptr, {}, nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(moved)) << "a move removes its source once it is in";
    EXPECT_EQ(Output("unzip -p '" + zip + "' moved.txt"), "on its way");
    scratch.Folder("again");
    const std::string newer = scratch.File("again/one.txt", "replaced");
    auto over = request(CFileOperation::kCopy, {newer});
    EXPECT_EQ(folder->PerformFileOperation(over.get(), W(zip + "/a").c_str(), nullptr, {}, nullptr), 0);
    EXPECT_EQ(over->host.replaced, std::vector<std::u16string>{W(zip + "/a/one.txt")});
    EXPECT_EQ(Output("unzip -p '" + zip + "' a/one.txt"), "replaced");
    const std::vector<std::string> afterCopies = {"a/b/c.jpg", "a/notes.txt", "a/one.txt", "a/two.txt", "moved.txt",
                                                  "top.png"};
    EXPECT_EQ(ZipinfoNames(zip), afterCopies);

    // What the archive does not run, and targets it cannot take.
    const std::string before = Bytes(zip);
    auto rename = request(2, {one});
    EXPECT_EQ(folder->PerformFileOperation(rename.get(), W(zip).c_str(), nullptr, {}, nullptr),
              CFileOperation::kNotSupported);
    auto intoItself = request(CFileOperation::kCopy, {zip});
    EXPECT_EQ(folder->PerformFileOperation(intoItself.get(), W(zip + "/a").c_str(), nullptr, {}, nullptr),
              CFileOperation::kTargetInSource);
    auto nowhere = request(CFileOperation::kCopy, {one});
    EXPECT_EQ(folder->PerformFileOperation(nowhere.get(), W(zip + "/none").c_str(), nullptr, {}, nullptr),
              CFileOperation::kNoTarget);
    auto nothing = request(CFileOperation::kCopy, {scratch.Path("gone.txt")});
    EXPECT_EQ(folder->PerformFileOperation(nothing.get(), W(zip).c_str(), nullptr, {}, nullptr),
              CFileOperation::kNotSupported);
    EXPECT_EQ(nothing->GetItemCount(), 0) << "a source that is gone is dropped";
    EXPECT_EQ(Bytes(zip), before);
    EXPECT_TRUE(errors.empty());

    // A delete of two members asks once.
    Listing(archive);
    Listing(Entry(zip + "/a"));
    auto remove = request(CFileOperation::kDelete, {zip + "/a/one.txt", zip + "/moved.txt"});
    ASSERT_EQ(remove->GetItemCount(), 2);
    EXPECT_EQ(folder->PerformFileOperation(remove.get(), W(zip).c_str(), nullptr, {}, nullptr), 0);
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt", "a/two.txt", "top.png"}));
    EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
}

// A file operation whose target is a folder on the disk: members of an
// archive are extracted there (a copy keeps the archive as it was, a move
// removes the member once it is out), files and folders of the disk are
// copied (links as links) or renamed, a name already there is never
// overwritten, nothing is left half-written, and a delete asks the host once.
TEST_F(AnArchiveFolder, carriesOutFileOperationsWhoseTargetIsAFolderOnTheDisk)
{
    const std::string zip = Zip("outward.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    ASSERT_NE(Folder(archive), nullptr);
    Listing(archive);
    Listing(Entry(zip + "/a"));
    const std::string out = scratch.Folder("out");
    CVirtualFolderPtr disk = Entry(out)->GetFolder();
    ASSERT_FALSE(disk.IsNull());
    ASSERT_EQ(disk->GetKind(), 2);
    int confirmations = 0;
    int declines = 0;
    std::vector<std::pair<std::string, int>> errors;
    auto request = [&](int kind, const std::vector<std::string>& paths) {
        auto operation = std::make_unique<CFileOperation>();
        operation->kind = kind;
        operation->host.confirm = [&](FileOperationHostRecord&) { return ++confirmations, declines; };
        operation->host.error = [&](const WCHAR* path, int code) { errors.push_back({N(path), code}); };
        for (const std::string& p : paths)
            operation->AddEntry(Entry(p));
        return operation;
    };
    auto run = [&](CFileOperation* operation, const std::string& target) {
        return disk->PerformFileOperation(operation, W(target).c_str(), nullptr, {}, nullptr);
    };
    const std::string zipBefore = Bytes(zip);

    // Out of the archive: a member and a folder that has no member of its own.
    auto copy = request(CFileOperation::kCopy, {zip + "/a/notes.txt", zip + "/a"});
    ASSERT_EQ(copy->GetItemCount(), 2);
    EXPECT_EQ(run(copy.get(), out), 0);
    EXPECT_EQ(copy->host.added, (std::vector<std::u16string>{W(out + "/notes.txt"), W(out + "/a")}));
    EXPECT_EQ(Bytes(out + "/notes.txt"), "notes");
    EXPECT_EQ(Bytes(out + "/a/b/c.jpg"), Output("unzip -p '" + zip + "' a/b/c.jpg"));
    EXPECT_EQ(Bytes(out + "/a/notes.txt"), "notes");
    EXPECT_EQ(Bytes(zip), zipBefore) << "a copy leaves the archive as it was";

    auto move = request(CFileOperation::kMove, {zip + "/top.png"});
    EXPECT_EQ(run(move.get(), out), 0);
    EXPECT_EQ(Bytes(out + "/top.png"), Bytes(src + "/top.png"));
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt"}));
    EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
    EXPECT_TRUE(errors.empty());

    // A name already in the target stays as it is, and the source stays too.
    scratch.File("out/mine.txt", "mine");
    scratch.Folder("elsewhere");
    const std::string other = scratch.File("elsewhere/mine.txt", "theirs");
    auto taken = request(CFileOperation::kMove, {other, zip + "/a/notes.txt"});
    EXPECT_EQ(run(taken.get(), out), CFileOperation::kTargetExists);
    EXPECT_EQ(Bytes(out + "/mine.txt"), "mine");
    EXPECT_EQ(Bytes(other), "theirs");
    EXPECT_EQ(Bytes(out + "/notes.txt"), "notes");
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt"}));
    EXPECT_EQ(errors, (std::vector<std::pair<std::string, int>>{{other, CFileOperation::kTargetExists},
                                                                {zip + "/a/notes.txt", CFileOperation::kTargetExists}}));
    errors.clear();

    // Within the disk: a folder holding a link is copied with the link as a
    // link; a moved file is renamed.
    const std::string tree = scratch.Folder("tree");
    scratch.File("tree/inside.txt", "inside");
    const std::string secret = scratch.File("secret.txt", "not to be copied");
    ASSERT_EQ(::symlink(secret.c_str(), (tree + "/link").c_str()), 0);
    const std::string loose = scratch.File("loose.txt", "loose");
    auto local = request(CFileOperation::kCopy, {tree});
    EXPECT_EQ(run(local.get(), out), 0);
    EXPECT_EQ(Bytes(out + "/tree/inside.txt"), "inside");
    EXPECT_TRUE(std::filesystem::is_symlink(out + "/tree/link"));
    EXPECT_EQ(std::filesystem::read_symlink(out + "/tree/link").string(), secret);
    auto rename = request(CFileOperation::kMove, {loose});
    EXPECT_EQ(run(rename.get(), out), 0);
    EXPECT_FALSE(std::filesystem::exists(loose));
    EXPECT_EQ(Bytes(out + "/loose.txt"), "loose");
    EXPECT_TRUE(errors.empty());

    // Nothing half-written is left behind.
    for (const auto& item : std::filesystem::recursive_directory_iterator(out))
        EXPECT_NE(item.path().extension(), ".part") << item.path();

    // Targets the disk folder cannot take, and kinds it does not run.
    auto intoItself = request(CFileOperation::kCopy, {out});
    EXPECT_EQ(run(intoItself.get(), out + "/tree"), CFileOperation::kTargetInSource);
    auto nowhere = request(CFileOperation::kCopy, {secret});
    EXPECT_EQ(run(nowhere.get(), scratch.Path("missing")), CFileOperation::kNoTarget);
    for (const int kind : {CFileOperation::kShortcut, CFileOperation::kRename})
    {
        auto other = request(kind, {secret});
        EXPECT_EQ(run(other.get(), out), CFileOperation::kNotSupported) << kind;
    }
    EXPECT_EQ(disk->PerformFileOperation(nullptr, W(out).c_str(), nullptr, {}, nullptr),
              CFileOperation::kNotSupported);

    // Delete: declined, nothing goes; agreed, the files go, the link's target stays.
    declines = 1;
    auto refused = request(CFileOperation::kDelete, {out + "/loose.txt"});
    EXPECT_EQ(run(refused.get(), out), -7);
    EXPECT_TRUE(std::filesystem::exists(out + "/loose.txt"));
    declines = 0;
    auto remove = request(CFileOperation::kDelete, {out + "/loose.txt", out + "/tree"});
    EXPECT_EQ(run(remove.get(), out), 0);
    EXPECT_EQ(confirmations, 2);
    EXPECT_FALSE(std::filesystem::exists(out + "/loose.txt"));
    EXPECT_FALSE(std::filesystem::exists(out + "/tree"));
    EXPECT_EQ(Bytes(secret), "not to be copied");
}

// A catalogued file copied into the archive keeps its catalog data as a new
// asset of the member, in the member's folder (an uncatalogued one gets
// none); a replaced member's record goes once the copy is in; a catalogued
// member extracted gives its record to the extracted file.
TEST_F(AnArchiveFolder, takesTheCatalogDataAlongWithCopiesAndExtractions)
{
    dm.catalogued = true;
    const std::string zip = Zip("catalogued.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    Listing(Entry(zip + "/a"));
    const DirEntryRefCountPtr fresh = Entry(scratch.File("fresh.txt", "fresh"));
    const DirEntryRefCountPtr newer = Entry(scratch.File("newer.txt", "newer notes"));
    const DirEntryRefCountPtr plain = Entry(scratch.File("plain.txt", "plain"));
    Catalogue(fresh, 42);
    Catalogue(newer, 43);
    const INT64 inA = dm.FolderIdOf(zip + "/a");
    ASSERT_GT(inA, 0);

    FileOperationHostRecord host;
    EXPECT_EQ(folder->AddItem(fresh, W(zip + "/a/fresh.txt").c_str(), 0, &host), ARC_OK);
    EXPECT_EQ(folder->AddItem(plain, W(zip + "/a/plain.txt").c_str(), 0, &host), ARC_OK);
    using Copy = CataloguingDataManager::Copy;
    EXPECT_EQ(dm.copies, (std::vector<Copy>{{42, inA, "fresh.txt"}}));
    EXPECT_TRUE(dm.removed.empty());
    EXPECT_EQ(folder->AddItem(newer, W(zip + "/a/notes.txt").c_str(), 0, &host), ARC_OK);
    EXPECT_EQ(dm.removed, std::vector<std::string>{zip + "/a/notes.txt"});
    EXPECT_EQ(dm.copies, (std::vector<Copy>{{42, inA, "fresh.txt"}, {43, inA, "notes.txt"}}));
    // A failed copy over a member keeps the member and its record.
    EXPECT_NE(folder->AddItem(Entry(scratch.Path("gone.txt")), W(zip + "/a/fresh.txt").c_str(), 0, &host), ARC_OK);
    EXPECT_EQ(dm.removed.size(), 1u);

    Listing(archive);
    Catalogue(Entry(zip + "/top.png"), 77);
    const std::string out = scratch.Folder("out");
    BOOL existed = FALSE;
    std::vector<std::u16string> failed;
    ASSERT_TRUE(folder->ExtractAll(W(out).c_str(), &existed, &failed));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(failed.empty());
    const INT64 inOut = dm.FolderIdOf(out);
    ASSERT_GT(inOut, 0);
    ASSERT_EQ(dm.copies.size(), 3u);
    EXPECT_EQ(dm.copies[2], (Copy{77, inOut, "top.png"}));
}

namespace
{
// The host's background engine as a file operation sees it: a stand-in
// whose pauses and resumes are written down with whether the file named
// `copied` was on the disk at that moment.
struct EngineWatch
{
    static inline int engine = 0;
    static inline std::vector<std::string> events;
    static inline std::string copied;
    static CBackgroundEngine* Engine() { return reinterpret_cast<CBackgroundEngine*>(&engine); }
    static void Note(const char* what, CBackgroundEngine* e)
    {
        events.push_back(std::string(what) + (e == Engine() ? "" : " (another engine)") +
                         (std::filesystem::exists(copied) ? " after the copy" : " before the copy"));
    }
};

// Installs the stand-in engine in the host's services while it lives.
class EngineWatchGuard
{
public:
    EngineWatchGuard() : saved(GetDataManagerHostCallbacks())
    {
        EngineWatch::events.clear();
        DataManagerHostCallbacks table = saved;
        table.getBackgroundEngine = &EngineWatch::Engine;
        table.pauseBackgroundEngine = [](CBackgroundEngine* e) { EngineWatch::Note("pause", e); };
        table.resumeBackgroundEngine = [](CBackgroundEngine* e) { EngineWatch::Note("resume", e); };
        SetDataManagerHostCallbacks(&table);
    }
    ~EngineWatchGuard() { SetDataManagerHostCallbacks(&saved); }

private:
    DataManagerHostCallbacks saved;
};
} // namespace

// A copy or move onto the disk takes each member's companions along (the
// ".thm" beside a camera file, an XMP companion), gives a catalogued
// member's record to its copy, and runs with the background engine paused;
// a copy into an archive leaves the engine running.
TEST_F(AnArchiveFolder, takesCompanionsAndCatalogDataOntoTheDiskWithTheEnginePaused)
{
    dm.catalogued = true;
    scratch.File("src/a/shot.crw", "camera bytes");
    scratch.File("src/a/shot.thm", "thumbnail bytes");
    scratch.File("src/a/notes.txt.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    const std::string zip = Zip("companions.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    ASSERT_NE(Folder(archive), nullptr);
    Listing(archive);
    Listing(Entry(zip + "/a"));
    Catalogue(Entry(zip + "/a/shot.crw"), 55);
    const std::string out = scratch.Folder("out");
    CVirtualFolderPtr disk = Entry(out)->GetFolder();
    ASSERT_FALSE(disk.IsNull());
    std::vector<std::pair<std::string, int>> errors;
    auto request = [&](int kind, const std::vector<std::string>& paths) {
        auto operation = std::make_unique<CFileOperation>();
        operation->kind = kind;
        operation->host.error = [&](const WCHAR* path, int code) { errors.push_back({N(path), code}); };
        for (const std::string& p : paths)
            operation->AddEntry(Entry(p));
        return operation;
    };
    const EngineWatchGuard watching;
    const std::string zipBefore = Bytes(zip);

    EngineWatch::copied = out + "/shot.crw";
    auto copy = request(CFileOperation::kCopy, {zip + "/a/shot.crw"});
    EXPECT_EQ(disk->PerformFileOperation(copy.get(), W(out).c_str(), nullptr, {}, nullptr), 0);
    EXPECT_EQ(Bytes(out + "/shot.crw"), "camera bytes");
    EXPECT_EQ(Bytes(out + "/shot.thm"), "thumbnail bytes");
    EXPECT_EQ(copy->host.added, (std::vector<std::u16string>{W(out + "/shot.crw"), W(out + "/shot.thm")}));
    EXPECT_EQ(Bytes(zip), zipBefore) << "a copy leaves the archive as it was";
    EXPECT_EQ(EngineWatch::events, (std::vector<std::string>{"pause before the copy", "resume after the copy"}));
    // Only the catalogued member's record is copied, to the copy's folder.
    using Copy = CataloguingDataManager::Copy;
    EXPECT_EQ(dm.copies, (std::vector<Copy>{{55, dm.FolderIdOf(out), "shot.crw"}}));

    // A move takes the XMP companion along and out of the archive.
    EngineWatch::events.clear();
    EngineWatch::copied = out + "/notes.txt";
    auto move = request(CFileOperation::kMove, {zip + "/a/notes.txt"});
    EXPECT_EQ(disk->PerformFileOperation(move.get(), W(out).c_str(), nullptr, {}, nullptr), 0);
    EXPECT_EQ(Bytes(out + "/notes.txt"), "notes");
    EXPECT_EQ(Bytes(out + "/notes.txt.xmp"), "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/shot.crw", "a/shot.thm", "top.png"}));
    EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
    EXPECT_EQ(EngineWatch::events, (std::vector<std::string>{"pause before the copy", "resume after the copy"}));
    EXPECT_EQ(dm.copies.size(), 1u) << "an uncatalogued member gives no record";
    EXPECT_TRUE(errors.empty());

    // An item refused (its name is taken) leaves its companions where they are.
    auto again = request(CFileOperation::kMove, {zip + "/a/shot.crw"});
    EXPECT_EQ(disk->PerformFileOperation(again.get(), W(out).c_str(), nullptr, {}, nullptr),
              CFileOperation::kTargetExists);
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/shot.crw", "a/shot.thm", "top.png"}));
    EXPECT_EQ(errors, (std::vector<std::pair<std::string, int>>{{zip + "/a/shot.crw", CFileOperation::kTargetExists}}));

    // A target that is no folder is refused before the engine is touched;
    // a copy into the archive does not pause it.
    EngineWatch::events.clear();
    auto nowhere = request(CFileOperation::kCopy, {out + "/notes.txt"});
    EXPECT_EQ(disk->PerformFileOperation(nowhere.get(), W(scratch.Path("missing")).c_str(), nullptr, {}, nullptr),
              CFileOperation::kNoTarget);
    auto in = request(CFileOperation::kCopy, {out + "/notes.txt"});
    EXPECT_EQ(archive->GetFolder()->PerformFileOperation(in.get(), W(zip).c_str(), nullptr, {}, nullptr), 0);
    EXPECT_EQ(ZipinfoNames(zip),
              (std::vector<std::string>{"a/b/c.jpg", "a/shot.crw", "a/shot.thm", "notes.txt", "notes.txt.xmp",
                                        "top.png"}));
    EXPECT_TRUE(EngineWatch::events.empty());
}

// Changes the archive's folder does not allow (a read-only folder; made
// without the superuser's override of file modes, so also when the tests
// run as the superuser in a TMPDIR only it may enter) fail and leave the
// archive byte for byte as it was, with nothing left beside it; an archive
// file that cannot be written is told apart.
TEST_F(AnArchiveFolder, leavesAnArchiveInAReadOnlyFolderAsItWas)
{
    const std::string locked = scratch.Folder("locked");
    const std::string zip = Zip("locked/ro.zip");
    const std::string source = scratch.File("fresh.txt", "fresh");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    const std::string before = Bytes(zip);
    bool replaced = false;
    EXPECT_EQ(BoundByModes([&] {
                  return folder->AddFile(W(source).c_str(), W(zip + "/fresh.txt").c_str(), &replaced);
              }),
              ARC_PLUGIN_FAILED);
    EXPECT_EQ(BoundByModes([&] { return folder->DeleteMembers({W(zip + "/top.png")}); }), ARC_PLUGIN_FAILED);
    EXPECT_EQ(BoundByModes([&] {
                  return folder->RenameMember(W(zip + "/top.png").c_str(), W(zip + "/moved.png").c_str());
              }),
              ARC_PLUGIN_FAILED);
    EXPECT_EQ(Bytes(zip), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(locked), std::filesystem::directory_iterator()), 1);
    // The archive file itself read-only as well: it cannot be written.
    ASSERT_EQ(::chmod(zip.c_str(), 0444), 0);
    EXPECT_EQ(BoundByModes([&] {
                  return folder->AddFile(W(source).c_str(), W(zip + "/fresh.txt").c_str(), &replaced);
              }),
              ARC_CANNOT_OPEN);
    EXPECT_EQ(Bytes(zip), before);
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt", "top.png"}));
}

// Another program cleaning the temporary folders over and over (its own
// open descriptions, so flock treats it as another process) while folders
// are made in the archive: the folder staged for each is held, so every
// change goes through.
TEST_F(AnArchiveFolder, makesFoldersWhileAnotherProgramCleansTheTemporaryFolders)
{
    const std::string zip = Zip("cleaned.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    std::atomic<bool> stop{false};
    std::atomic<int> cleanings{0};
    std::thread cleaner([&] {
        while (!stop)
        {
            CArchiveFolder::CleanTemporaryFolders();
            ++cleanings;
            cleanings.notify_all();
        }
    });
    cleanings.wait(0); // the cleaner runs before the first change
    constexpr int kFolders = 40;
    int made = 0;
    for (int i = 0; i < kFolders; ++i)
    {
        int exists = 0;
        made += folder->CreateFolder(W(zip + "/made" + std::to_string(i)).c_str(), nullptr, &exists) ? 1 : 0;
    }
    stop = true;
    cleaner.join();
    EXPECT_EQ(made, kFolders);
    EXPECT_EQ(ZipinfoNames(zip).size(), size_t(3 + kFolders));
    EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
}
} // namespace

} // namespace archive_folder_operations_test
