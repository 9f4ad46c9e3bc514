// The engine as the folders hand it requests: targets inside sources,
// cancelling, skipped and passed-over items, path limits, names an archive
// cannot hold, and the side files that travel through copy, move, rename
// and delete with the results and path map each run leaves.
#include "EngineFixture.h"

#include <sys/stat.h>

namespace engine_test {

using namespace fileopstest;

namespace
{
// "Photos 2007" starts with the same characters as "Photos", so a check that only compared path
// beginnings would refuse it too. The last run proves that the engine compares whole folder names.
// A folder copied or moved onto itself counts as a target inside the source, just like its sub
// folder.
TEST_F(TheEngine, refusesAFolderIntoItsOwnSubFolderButNotIntoAFolderOfALongerName)
{
    scratch.File("Photos/a.jpg");
    scratch.Folder("Photos/sub");
    scratch.Folder("Photos 2007");
    for (const int kind : {CFileOperation::kCopy, CFileOperation::kMove})
    {
        auto into = Request(kind, {"Photos"});
        EXPECT_EQ(Run(*into, "Photos/sub"), CFileOperation::kTargetInSource) << kind;
        auto itself = Request(kind, {"Photos"});
        EXPECT_EQ(Run(*itself, "Photos"), CFileOperation::kTargetInSource) << kind;
    }
    // After four refused runs the tree is as it was set up, so a refusal comes before anything is
    // created. "Photos 2007/" sorts ahead of "Photos/" because Tree sorts by character code and a
    // space comes before a slash.
    EXPECT_EQ(scratch.Tree(), (std::vector<std::string>{"Photos 2007/", "Photos/", "Photos/a.jpg", "Photos/sub/"}));
    auto sibling = Request(CFileOperation::kCopy, {"Photos"});
    EXPECT_EQ(Run(*sibling, "Photos 2007"), CFileOperation::kDone);
    // Scratch::File writes "bytes of " and the name it was given when no content is passed, so the
    // expected text holds the source's path, not the copy's.
    EXPECT_EQ(Bytes(scratch.Path("Photos 2007/Photos/a.jpg")), "bytes of Photos/a.jpg");
}

TEST_F(TheEngine, cancelledAtTheFirstProgressChangesNothing)
{
    scratch.File("a.crw");
    scratch.File("a.thm");
    scratch.Folder("out");
    for (const int kind : {CFileOperation::kCopy, CFileOperation::kMove})
    {
        auto op = Request(kind, {"a.crw"});
        int calls = 0;
        // An answer of 0 cancels the run. The callback gives it at once, so the count of one below
        // also shows that the engine doesn't call back again after a cancel.
        op->callback = [&](FileOperationProgress& record) {
            ++calls;
            EXPECT_EQ(record.reason, FileOperationProgress::kProgress);
            return 0;
        };
        EXPECT_EQ(Run(*op, "out"), CFileOperation::kCancelled) << kind;
        EXPECT_EQ(calls, 1);
        // The copy and the move share one tree, so the move starts properly only if the cancelled
        // copy left nothing in "out". The thumbnail a.thm is listed to show that side files don't
        // go ahead of their cancelled picture.
        EXPECT_EQ(scratch.Tree(), (std::vector<std::string>{"a.crw", "a.thm", "out/"})) << kind;
    }
}

TEST_F(TheEngine, leavesTheSideFilesOfASkippedOrPassedOverItemAndTheRunSucceeds)
{
    scratch.File("a.avi");
    scratch.File("a.thm");
    scratch.File("a.avi.xmp");
    scratch.File("out/a.avi", "older");
    struct Case
    {
        const char* target;
        int answer; // to "the target exists"
        int asked;  // how often it was asked
    };
    // Skipped (-14): the move's target exists and the answer is neither cancel nor replace;
    // passed over (-1000): a move into the folder the file lies in.
    const Case cases[] = {{"out", 1, 1}, {"", 1, 0}};
    // The files are made once for both cases. The second case relies on the first having left the
    // tree as it was.
    for (const Case& c : cases)
    {
        auto op = Request(CFileOperation::kMove, {"a.avi"});
        int asked = 0;
        op->callback = [&](FileOperationProgress& record) {
            if (record.reason == FileOperationProgress::kTargetExists)
            {
                ++asked;
                return c.answer;
            }
            // Any other report gets 1, which lets the run go on, where 0 would cancel it.
            return 1;
        };
        // The case with no folder name means the scratch folder itself. Its full path is passed
        // because Run looks at the first character of the target, which an empty string doesn't
        // have.
        EXPECT_EQ(Run(*op, *c.target ? std::string(c.target) : scratch.path), CFileOperation::kDone) << c.target;
        EXPECT_EQ(asked, c.asked) << c.target;
        EXPECT_EQ(scratch.Tree(), (std::vector<std::string>{"a.avi", "a.avi.xmp", "a.thm", "out/", "out/a.avi"}))
            << c.target;
        EXPECT_EQ(Bytes(scratch.Path("out/a.avi")), "older");
        // An item that stayed where it was isn't recorded as handled, and neither are its side
        // files, though the run as a whole reports success.
        EXPECT_EQ(op->handled.GetCount(), 0) << c.target;
    }
}

TEST_F(TheEngine, refusesATargetPathLongerThanTheSystemLimit)
{
    // The scratch folder plus "/" plus the name: 260 units are taken, 261 refused.
    const std::string folder = scratch.Folder("out");
    // The 1 is the slash between folder and name. If the temporary folder is /tmp, "out" has a
    // path of 29 characters and room is 260 - 29 - 1 = 230. A name of 230 gives 29 + 1 + 230 =
    // 260, which is taken, and one of 231 gives 261, which is refused.
    const size_t room = MAX_PATH - folder.size() - 1;
    ASSERT_GT(room, 10u);
    const std::string fits(room, 'f'), overlong(room + 1, 'o');
    scratch.File("a.jpg");
    for (const auto& [name, result] : {std::pair{fits, CFileOperation::kDone}, {overlong, CFileOperation::kPathTooLong}})
    {
        auto op = Request(CFileOperation::kCopy, {"a.jpg"});
        // On a copy newName replaces the whole name of the target, extension included, so one
        // short source file can be used for both lengths.
        op->newName = CWideString(W(name).c_str());
        EXPECT_EQ(Run(*op, "out"), result) << name.size();
        // One check serves both rows: the file must exist exactly when the run reported kDone, so
        // a refused path leaves no partial file behind.
        EXPECT_EQ(fs::exists(scratch.Path("out/" + name)), result == CFileOperation::kDone);
    }
}

TEST_F(TheEngine, refusesANameThatAnArchiveCannotHold)
{
    // The host's file system takes a "|" in a name, so the source itself is real. File returns a
    // full path, which Request uses as it stands because it starts with a slash.
    const std::string bar = scratch.File("a|b.jpg");
    const std::string zip = scratch.Path("pictures.zip");
    scratch.File("c.jpg");
    // The archive is built from inside the scratch folder so that its entry is plain "c.jpg" with
    // no folders before it. The listings below compare against exactly that name.
    ASSERT_EQ(std::system(("cd '" + scratch.path + "' && zip -q pictures.zip c.jpg").c_str()), 0);
    auto op = Request(CFileOperation::kCopy, {bar});
    EXPECT_EQ(Run(*op, zip), CFileOperation::kNameNotStorable);
    EXPECT_EQ(Output("unzip -Z1 '" + zip + "'"), "c.jpg\n");
    // A plain name goes in.
    auto plain = Request(CFileOperation::kCopy, {"c.jpg"});
    plain->newName = CWideString(u"d.jpg");
    scratch.File("d.jpg");
    auto other = Request(CFileOperation::kCopy, {"d.jpg"});
    EXPECT_EQ(Run(*other, zip), CFileOperation::kDone);
    // The listing is sorted so that the check doesn't depend on the order in which the archive
    // keeps its entries.
    EXPECT_EQ(Output("unzip -Z1 '" + zip + "' | sort"), "c.jpg\nd.jpg\n");
}

// One table of side files through each kind: what goes where, what the
// request records.
TEST_F(TheEngine, carriesEachSideFileWithItsEntryThroughCopyMoveRenameAndDelete)
{
    // Four separate groups, told apart by their stems a, b, d and e. Each case acts on one group,
    // and the other three must come through unchanged.
    const std::vector<std::string> files = {
        "a.crw",  "a.thm", "a.xmp", "b.jpg", "b.jpg.xmp", "[Originals]/b.jpg", "[Originals]/b.jpg.xmp",
        "d.cr2",  "[Developed]/d.cr2.jpg", "e.jpg", "e.jpg.xmp"};
    struct Case
    {
        int kind;
        std::vector<std::string> sources;
        const char* name; // a rename's new name
        std::vector<std::string> after;
        // Counts the files the run dealt with, side files included, but not folders it had to
        // make. Moving b.jpg adds five entries below "out", one of them the new "[Originals]/",
        // and so gives 4.
        int handled;
    };
    const std::vector<std::string> untouched = {"[Developed]/", "[Developed]/d.cr2.jpg", "[Originals]/",
                                                "[Originals]/b.jpg", "[Originals]/b.jpg.xmp", "a.crw",
                                                "a.thm", "a.xmp", "b.jpg", "b.jpg.xmp", "d.cr2", "e.jpg",
                                                "e.jpg.xmp", "out/"};
    // Builds the expected tree: the untouched one less `without`, plus `extra`, sorted as Tree
    // sorts. The cases name only files in `without`, so the source's "[Originals]/" is expected to
    // remain, empty, after its contents are moved or deleted.
    auto with = [&](std::vector<std::string> extra, const std::vector<std::string>& without) {
        std::vector<std::string> all;
        for (const std::string& f : untouched)
            if (std::find(without.begin(), without.end(), f) == without.end())
                all.push_back(f);
        all.insert(all.end(), extra.begin(), extra.end());
        std::sort(all.begin(), all.end());
        return all;
    };
    // The renames show both ways of naming a sidecar. For a.crw the extension is replaced, so
    // z.crw gets z.xmp; for b.jpg it is added to the full name, so c.jpg gets c.jpg.xmp.
    const Case cases[] = {
        // A raw file names its sidecar by replacing its extension; its camera thumbnail goes too.
        {CFileOperation::kCopy, {"a.crw"}, "", with({"out/a.crw", "out/a.thm", "out/a.xmp"}, {}), 3},
        // The kept original and its sidecar go into the target's own originals folder.
        {CFileOperation::kMove, {"b.jpg"}, "",
         with({"out/[Originals]/", "out/[Originals]/b.jpg", "out/[Originals]/b.jpg.xmp", "out/b.jpg", "out/b.jpg.xmp"},
              {"b.jpg", "b.jpg.xmp", "[Originals]/b.jpg", "[Originals]/b.jpg.xmp"}),
         4},
        {CFileOperation::kCopy, {"d.cr2"}, "",
         with({"out/[Developed]/", "out/[Developed]/d.cr2.jpg", "out/d.cr2"}, {}), 2},
        // A side file that is itself a source is an item of its own.
        {CFileOperation::kCopy, {"e.jpg", "e.jpg.xmp"}, "", with({"out/e.jpg", "out/e.jpg.xmp"}, {}), 2},
        {CFileOperation::kRename, {"b.jpg"}, "c.jpg",
         with({"[Originals]/c.jpg", "[Originals]/c.jpg.xmp", "c.jpg", "c.jpg.xmp"},
              {"b.jpg", "b.jpg.xmp", "[Originals]/b.jpg", "[Originals]/b.jpg.xmp"}),
         4},
        {CFileOperation::kRename, {"a.crw"}, "z.crw", with({"z.crw", "z.thm", "z.xmp"}, {"a.crw", "a.thm", "a.xmp"}),
         3},
        {CFileOperation::kDelete, {"b.jpg"}, "", with({}, {"b.jpg", "b.jpg.xmp", "[Originals]/b.jpg", "[Originals]/b.jpg.xmp"}),
         4},
    };
    for (const Case& c : cases)
    {
        Scratch fresh;
        // Request, Run and Tree all work through scratch.path, so exchanging the paths gives each
        // case an empty folder without a new fixture.
        std::swap(scratch.path, fresh.path);
        for (const std::string& f : files)
            scratch.File(f);
        scratch.Folder("out");
        auto op = Request(c.kind, c.sources);
        op->newName = CWideString(W(c.name).c_str());
        op->flags = FOP_NO_RECYCLE | FOP_NO_CONFIRM_FILES | FOP_NO_CONFIRM_FOLDERS;
        // "out" is passed for each kind, but a rename leaves its files beside the source and a
        // delete puts nothing there, as the expected trees show.
        EXPECT_EQ(Run(*op, "out"), CFileOperation::kDone) << c.kind << " " << c.sources[0];
        EXPECT_EQ(scratch.Tree(), c.after) << c.kind << " " << c.sources[0];
        EXPECT_EQ(op->handled.GetCount(), c.handled) << c.kind << " " << c.sources[0];
        // Exchanged back before `fresh` goes out of scope, so that its destructor removes this
        // case's folder and the fixture keeps its own.
        std::swap(scratch.path, fresh.path);
    }
}

// A folder copied or moved with its originals folder inside: the kept
// originals go once, with the originals folder they are in, never also as
// their pictures' side files (which would meet them there as names already
// taken and ask, or overwrite the run's own copy).
TEST_F(TheEngine, takesAnOriginalsFolderInsideACopiedFolderOnce)
{
    // The picture and its kept original share the name a.jpg. Their contents are made from the
    // path inside "trip", so one written over the other would show when the bytes are compared.
    const std::vector<std::string> inside = {"a.jpg", "a.jpg.xmp", "[Originals]/a.jpg", "[Originals]/a.jpg.xmp",
                                             "b.jpg"};
    for (const int kind : {CFileOperation::kCopy, CFileOperation::kMove})
    {
        Scratch fresh;
        std::swap(scratch.path, fresh.path);
        for (const std::string& f : inside)
            scratch.File("trip/" + f, "bytes of " + f);
        scratch.Folder("out");
        auto op = Request(kind, {"trip"});
        int questions = 0;
        op->callback = [&](FileOperationProgress& record) {
            if (record.reason == FileOperationProgress::kTargetExists)
                ++questions;
            return 1;
        };
        EXPECT_EQ(Run(*op, "out"), CFileOperation::kDone) << kind;
        EXPECT_EQ(questions, 0) << kind;
        for (const std::string& f : inside)
            EXPECT_EQ(Bytes(scratch.Path("out/trip/" + f)), "bytes of " + f) << kind << " " << f;
        // The count of questions can't reveal a file overwritten without asking; the list of
        // replaced paths does.
        EXPECT_TRUE(op->replacedPaths.empty()) << kind << " " << (op->replacedPaths.empty() ? "" : N(op->replacedPaths[0]));
        EXPECT_EQ(fs::exists(scratch.Path("trip")), kind == CFileOperation::kCopy) << kind;
        std::swap(scratch.path, fresh.path);
    }
}

TEST_F(TheEngine, renamesAMoviesThumbnailOnlyWhileItsExtensionStays)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"b.avi", {"b.avi", "b.avi.xmp", "b.thm"}},
        {"a.mpg", {"a.mpg", "a.mpg.xmp", "a.thm"}},
    };
    for (const Case& c : cases)
    {
        for (const char* f : {"a.avi", "a.thm", "a.avi.xmp"})
            scratch.File(f);
        auto op = Request(CFileOperation::kRename, {"a.avi"});
        op->newName = CWideString(W(c.name).c_str());
        EXPECT_EQ(Run(*op, scratch.path), CFileOperation::kDone) << c.name;
        EXPECT_EQ(scratch.Tree(), c.after) << c.name;
        // Clears the scratch folder for the next case, whose tree is compared whole and would
        // otherwise include these files.
        for (const std::string& f : c.after)
            fs::remove(scratch.Path(f));
    }
}

TEST_F(TheEngine, reportsWhatACopyAndAMoveCreatedRemovedAndReplaced)
{
    scratch.File("a.jpg", "new a");
    scratch.File("a.jpg.xmp", "new sidecar");
    scratch.File("b.jpg", "b");
    scratch.File("out/a.jpg", "old a");
    scratch.File("out/a.jpg.xmp", "old sidecar");
    // Looked up before the copy, so that the entry is already known when its file is overwritten.
    // The path map must later hand back this same object, not just an equal path.
    const DirEntryRefCountPtr old = Entry(scratch.Path("out/a.jpg"));
    auto copy = Request(CFileOperation::kCopy, {"a.jpg", "b.jpg"});
    copy->callback = [](FileOperationProgress& record) {
        return record.reason == FileOperationProgress::kTargetExists ? CFileOperation::kAnswerReplace : 1;
    };
    ASSERT_EQ(Run(*copy, "out"), CFileOperation::kDone);
    EXPECT_EQ(Bytes(scratch.Path("out/a.jpg")), "new a");
    EXPECT_EQ(Bytes(scratch.Path("out/a.jpg.xmp")), "new sidecar");
    CDirRefTable created, removed, replaced;
    CDirEntryPathMap map;
    fileops::CollectFileOperationResults(*copy, false, &created, &removed, &replaced, &map);
    // Only b.jpg is new. The overwritten a.jpg isn't counted as created, since a file of that name
    // was there before.
    EXPECT_EQ(Names(created), (std::vector<std::string>{"out/b.jpg"}));
    EXPECT_TRUE(Names(removed).empty());
    // The overwritten files, the picture and its sidecar, by the path map (their entries are known).
    EXPECT_EQ(map.GetState(W(scratch.Path("out/a.jpg")).c_str()), DDES_FILE_REPLACED);
    EXPECT_EQ(map.GetState(W(scratch.Path("out/a.jpg.xmp")).c_str()), DDES_FILE_REPLACED);
    EXPECT_EQ(map.GetFirstMarked().Get(), old.Get());
    EXPECT_EQ(map.GetNextMarked()->GetPath(FALSE), CWideString(W(scratch.Path("out/a.jpg.xmp")).c_str()));
    EXPECT_TRUE(map.GetNextMarked().IsNull());
    EXPECT_TRUE(Names(replaced).empty());

    auto move = Request(CFileOperation::kMove, {"b.jpg"});
    scratch.Folder("moved");
    ASSERT_EQ(Run(*move, "moved"), CFileOperation::kDone);
    CDirRefTable created2, removed2;
    // The replaced table and the path map are optional and may be passed as null.
    fileops::CollectFileOperationResults(*move, false, &created2, &removed2, nullptr, nullptr);
    EXPECT_EQ(Names(created2), (std::vector<std::string>{"moved/b.jpg"}));
    EXPECT_EQ(Names(removed2), (std::vector<std::string>{"b.jpg"}));
}

TEST_F(TheEngine, keepsACopyOnAnExistingFileOnlyWhenAskedAndCopiesCatalogRecordsUnlessTold)
{
    scratch.File("a.jpg", "new");
    scratch.File("out/a.jpg", "old");
    auto silent = Request(CFileOperation::kCopy, {"a.jpg"});
    EXPECT_EQ(Run(*silent, "out"), CFileOperation::kDone);
    EXPECT_EQ(Bytes(scratch.Path("out/a.jpg")), "old") << "without a callback the existing file stays";

    scratch.File("c.jpg");
    // The record hangs on the entry, not on the file. The fixture keeps the entry alive, so the
    // requests below find record 42 when they look up the same path.
    Catalogue(Entry(scratch.Path("c.jpg")), 42);
    for (const DWORD flags : {DWORD(0), DWORD(FOP_NO_CATALOG_COPY)})
    {
        dm.copies.clear();
        auto op = Request(CFileOperation::kCopy, {"c.jpg"});
        op->flags = flags;
        // Each run gets a target name of its own. With the same name the second would meet the
        // first one's file, which stays when there is no callback, and would copy nothing whatever
        // the flag.
        op->newName = CWideString(flags ? u"plain.jpg" : u"kept.jpg");
        ASSERT_EQ(Run(*op, "out"), CFileOperation::kDone);
        const std::vector<RecordingDataManager::Copy> want =
            flags ? std::vector<RecordingDataManager::Copy>{} : std::vector<RecordingDataManager::Copy>{{42, "kept.jpg"}};
        EXPECT_EQ(dm.copies, want) << flags;
    }
    // A moved picture's record follows it.
    dm.copies.clear();
    auto move = Request(CFileOperation::kMove, {"c.jpg"});
    scratch.Folder("moved");
    ASSERT_EQ(Run(*move, "moved"), CFileOperation::kDone);
    EXPECT_EQ(dm.copies, (std::vector<RecordingDataManager::Copy>{{42, "c.jpg"}}));
    // `removed` isn't cleared during the test, so this single path also shows that the copies
    // before the move took no record out of the catalog.
    EXPECT_EQ(dm.removed, (std::vector<std::string>{scratch.Path("c.jpg")}));
}
} // namespace

} // namespace engine_test
