// The import engine on a card of thirty everyday files (camera JPEGs with
// the EXIF orientations 1 to 8, a real Canon raw, small JPEGs), run on the
// import task's own thread as the background engine runs it: backups and
// progress, deleting after the copy, failures, pause, quit and cancel,
// cataloguing with thumbnails, turning upright and the catalog dates.

#include "AcquireFixture.h"

#include "Common/catalog/Records.h"
#include "Common/items/AssetRecord.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Time.h"
#include "Products/Lumio/acquire/ImportBackgroundTask.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/src/TaskQuit.h"
#include "Products/Lumio/browser/Rotate.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace acquiretest
{
namespace
{
// The background engine as a task sees it: the statuses and percentages.
class RecordingOwner : public CBackgroundEngineBase
{
public:
    // Called on the task's thread. Nothing waits on the percentages, so nobody is notified here.
    void OnTaskProgress(int, int percentage) override
    {
        std::lock_guard<std::mutex> hold(lock);
        percentages.push_back(percentage);
    }
    // The status is stored and the waiters are woken under the same lock that WaitForEnd tests its
    // condition under, so a final status cannot slip in between its test and its sleep.
    void OnTaskStatus(int, int status) override
    {
        std::lock_guard<std::mutex> hold(lock);
        statuses.push_back(status);
        changed.notify_all();
    }
    // Waits for the final status (4, 6 or 7).
    int WaitForEnd()
    {
        std::unique_lock<std::mutex> hold(lock);
        // The condition is tested before the first sleep too, so a task that ended before the call
        // returns at once. The test for an empty list must come first, since back() on an empty
        // vector is undefined.
        changed.wait(hold, [&] {
            return !statuses.empty() && (statuses.back() == kStatusCompleted || statuses.back() == kStatusCancelled ||
                                         statuses.back() == kStatusFailed);
        });
        return statuses.back();
    }
    // Guards both vectors while the task runs. The tests read them directly, but not before
    // WaitForEnd has returned.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> statuses;
    std::vector<int> percentages;
};

// Hears the import state's notices on the import thread.
class Listener : public Observer
{
public:
    // Must be set before Attach, because the import thread calls it from then on. Left empty, the
    // notices are ignored.
    std::function<void(const ImportUpdate&)> heard;
    int Update(Observable*, UpdateType* what) override
    {
        // The cast takes whatever arrives to be an ImportUpdate, so this listener may be attached
        // to nothing but an import state.
        if (heard && what)
            heard(*static_cast<ImportUpdate*>(what));
        return 0;
    }
};

// Each test puts files on the card, sets up an import state and runs it on its own thread. A
// RecordingOwner tells when the run is over, and a Listener lets a test step in at a chosen file.
class ImportEngine : public AcquireTest
{
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        // The engine turns pictures through this hook. It is set outside the fixture object, so
        // TearDown has to take it back or the next test would inherit it.
        SetImportRotateFile(&RotateImportedFile);
    }
    void TearDown() override
    {
        SetImportRotateFile(nullptr);
        AcquireTest::TearDown();
    }

    // Thirty files: f1..f8 (orientations), the raw, twenty-one small JPEGs.
    std::vector<std::string> MakeCard()
    {
        // The names are relative to the card, so the same list serves for the library and the
        // backup tree when the source folders are kept.
        std::vector<std::string> names;
        for (int o = 1; o <= 8; ++o)
        {
            names.push_back("DCIM/100CANON/IMG_000" + std::to_string(o) + ".JPG");
            PutOnCard(OrientationSample(o), names.back());
        }
        names.push_back("DCIM/100CANON/IMG_5952.CR2");
        PutOnCard(kCameraRaw, names.back());
        std::string many;
        // 10 to 30 gives twenty-one names, which with the eight oriented files and the raw makes
        // thirty. Two digits after IMG_00 keep the names as long as IMG_0001.
        for (int i = 10; i < 31; ++i)
        {
            names.push_back("DCIM/101CANON/IMG_00" + std::to_string(i) + ".JPG");
            // convert does not make missing folders, so they must exist before the command runs.
            fs::create_directories(fs::path(OnCard(names.back())).parent_path());
            // The quoted paths go into one shell command, whose loop starts convert for each of
            // them.
            many += " " + Quote(OnCard(names.back()));
        }
        // One ImageMagick run writes the twenty-one.
        const std::string command = "for f in" + many + "; do /usr/bin/convert -size 48x32 xc:#80a040 \"$f\"; done";
        EXPECT_EQ(std::system(command.c_str()), 0);
        // The tests compare this list element by element with what Tree returns, so its order
        // matters.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Adds up the source sizes, from which the expected progress total is worked out.
    UINT64 CardBytes(const std::vector<std::string>& names)
    {
        UINT64 total = 0;
        for (const std::string& name : names)
            total += fs::file_size(OnCard(name));
        return total;
    }
    // Starts the task's thread as the engine does: made suspended, then resumed.
    static void StartTask(CImportBackgroundTask& task)
    {
        const int thread = task.Start();
        // Zero means that no thread was made. ASSERT_NE returns from the enclosing function, which
        // therefore has to return void.
        ASSERT_NE(thread, 0);
        ThreadLib::ResumeThread(static_cast<DWORD>(thread));
    }
    // Runs the import as the background engine would and waits for its end.
    int RunTask(CImportInfo& info, RecordingOwner& owner)
    {
        CImportBackgroundTask task(&owner, &info, nullptr);
        // The state must know its task before the thread starts.
        info.SetTask(&task);
        StartTask(task);
        const int status = owner.WaitForEnd();
        // The task is a local of this function while the state belongs to the caller, so the
        // pointer is cleared before it would dangle.
        info.SetTask(nullptr);
        return status;
    }
};

TEST_F(ImportEngine, copiesTheCardWithReadOnlyBackupsAndReachesAllOnlyAfterThem)
{
    const std::vector<std::string> names = MakeCard();
    ASSERT_EQ(names.size(), 30u);
    auto info = NewImport(Card());
    info->SetOrganise(1);
    // Keeping the source folders makes the library tree equal to the card's, so one list of names
    // checks both.
    info->SetSubfolder(u"", 0, kSubfolderSourceFolder);
    info->SetBackupFolder(W(dir + "/backup"));
    // A new import has nothing checked, and would end without copying a file.
    info->GetFileList()->SetAllChecks(true);
    ASSERT_EQ(info->GetFileList()->GetCheckedCount(), 30);
    Listener listener;
    // Written on the import thread and read here after RunTask has seen the final status, which is
    // why they need no lock of their own.
    std::vector<std::pair<UINT64, UINT64>> progress;
    bool backupsAtTheEnd = false;
    listener.heard = [&](const ImportUpdate& u) {
        if (u.kind != kImportProgress)
            return;
        // A notice that repeats the last amount is dropped: 0, 0, 100, 100, 200 is kept as 0, 100,
        // 200. The strict comparison further down then fails on a step backwards, not on a repeat.
        if (progress.empty() || progress.back().first != u.done)
            progress.emplace_back(u.done, u.total);
        // The backups are counted inside the notice, while the import thread stands still.
        // Counting after the run would find them there whatever the order had been.
        if (u.done == u.total && !backupsAtTheEnd)
            backupsAtTheEnd = Tree(dir + "/backup").size() == names.size();
    };
    info->Attach(&listener);
    RecordingOwner owner;
    EXPECT_EQ(RunTask(*info, owner), kStatusCompleted);
    // The listener is destroyed before the state, so it must be detached first.
    info->Detach(&listener);

    EXPECT_EQ(Texts(info->GetErrors()), std::vector<std::string>{});
    EXPECT_EQ(Tree(Library()), names);
    EXPECT_EQ(Tree(dir + "/backup"), names);
    for (const std::string& name : names)
    {
        EXPECT_EQ(Bytes(dir + "/backup/" + name), Bytes(OnCard(name))) << name;
        // Read-only here means that the owner's write bit is cleared.
        EXPECT_EQ(fs::status(dir + "/backup/" + name).permissions() & fs::perms::owner_write, fs::perms::none) << name;
    }
    ASSERT_FALSE(progress.empty());
    // Each byte counts twice, once for the copy and once for the backup: a card of 1,000 bytes has
    // a total of 2,000.
    EXPECT_EQ(progress.back().second, 2 * CardBytes(names));
    EXPECT_EQ(progress.back().first, progress.back().second);
    EXPECT_TRUE(backupsAtTheEnd) << "100 % came before the last backup";
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LT(progress[i - 1].first, progress[i].first);
    EXPECT_EQ(owner.statuses.front(), kStatusStarted);
    EXPECT_EQ(owner.percentages.back(), 100);
    // The import must have entered the backup folder in the catalog itself, marked as excluded.
    const DirEntryRefCountPtr backup = catalog->GetDirEntry(W(dir + "/backup").c_str());
    ASSERT_FALSE(backup.IsNull());
    EXPECT_TRUE(backup->IsExcludedFolder(FALSE)) << "the backups stay out of the catalog";
    EXPECT_EQ(info->GetImportedCount(), 30);
    // Each folder is listed once, although nine files went into the first and twenty-one into the
    // second.
    EXPECT_EQ(Texts(info->GetTargetFolders()),
              (std::vector<std::string>{Library() + "/DCIM/100CANON", Library() + "/DCIM/101CANON"}));
    EXPECT_TRUE(info->IsFinished());
}

TEST_F(ImportEngine, cataloguesEachFileWithAThumbnailTurnsItUprightAndLeavesTheRawAlone)
{
    const std::vector<std::string> names = MakeCard();
    auto info = NewImport(Card());
    info->SetRotate(1);
    ImportAll(*info);
    EXPECT_EQ(Texts(info->GetErrors()), std::vector<std::string>{});
    for (const std::string& name : names)
    {
        // No subfolder is set, so the files of both camera folders land side by side in the
        // library. Their names differ, so none collides.
        const std::string imported = Library() + "/" + fs::path(name).filename().string();
        const DirEntryRefCountPtr entry = catalog->GetDirEntry(W(imported).c_str());
        ASSERT_FALSE(entry.IsNull()) << name;
        const INT64 asset = entry->GetAssetID(/*mode=*/1);
        EXPECT_GT(asset, 0) << name << " is catalogued";
        int thumbnail = 0;
        EXPECT_TRUE(Access()->DoesThumbnailExist(asset, thumbnail)) << name;
        EXPECT_EQ(thumbnail, 1) << name << " has its thumbnail";
    }
    // A byte comparison also shows that no metadata was written into the raw.
    EXPECT_EQ(Bytes(Library() + "/IMG_5952.CR2"), Bytes(kCameraRaw)) << "a raw is never turned";
    for (int o = 1; o <= 8; ++o)
    {
        const std::string imported = Library() + "/IMG_000" + std::to_string(o) + ".JPG";
        // The expected picture is ImageMagick's own upright version, kept as PNG so that saving it
        // adds no loss.
        const std::string reference = dir + "/upright" + std::to_string(o) + ".png";
        ASSERT_EQ(std::system(("/usr/bin/convert " + Quote(OrientationSample(o)) + " -auto-orient " + Quote(reference))
                                  .c_str()),
                  0);
        // Orientations 5 to 8 swap width and height, so a missing quarter turn shows here. 2 to 4
        // keep the size and need the pixel comparison below.
        EXPECT_EQ(Capture("/usr/bin/identify -format '%w %h' " + Quote(imported)),
                  Capture("/usr/bin/identify -format '%w %h' " + Quote(reference)))
            << "orientation " << o;
        const std::string psnr = Capture("/usr/bin/convert " + Quote(imported) + " " + Quote(reference) +
                                         " -metric PSNR -compare -format '%[distortion]' info:");
        // Equal pictures give inf. The limit of 25 dB leaves room for the loss of saving a JPEG
        // again, while a wrongly turned picture differs far more.
        EXPECT_TRUE(psnr == "inf" || std::atof(psnr.c_str()) > 25) << "orientation " << o << ": " << psnr;
        // The tag must read 1 once the pixels are upright, or a viewer would turn them a second
        // time.
        EXPECT_EQ(Capture("exiftool -n -s -s -s -Orientation " + Quote(imported)), o == 1 ? "1\n" : "1\n")
            << "orientation " << o;
    }
}

TEST_F(ImportEngine, deletesTheSourcesOfCopiesOfTheirSizeOnly)
{
    MakeJpeg(OnCard("DCIM/100CANON/IMG_0001.JPG"));
    MakeJpeg(OnCard("DCIM/100CANON/IMG_0002.JPG"));
    MakeJpeg(OnCard("DCIM/100CANON/IMG_0003.JPG"));
    auto info = NewImport(Card());
    info->SetDeleteAfterCopy(1);
    // The second file grows once its size is known: its copy is larger.
    Listener listener;
    listener.heard = [&](const ImportUpdate& u) {
        // Indexes count from 0, so 1 is the second file.
        if (u.kind == kImportItemStarted && u.index == 1)
            std::ofstream(OnCard("DCIM/100CANON/IMG_0002.JPG"), std::ios::app) << "more bytes";
    };
    info->Attach(&listener);
    ImportAll(*info);
    info->Detach(&listener);
    EXPECT_EQ(Texts(info->GetErrors()), std::vector<std::string>{}) << "a size mismatch is kept silently";
    EXPECT_EQ(Tree(Library()), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}));
    // The first and third copies have the expected size, so their sources go. The second copy is
    // ten bytes larger than the size noted before, so its source stays, although the copy itself
    // is kept in the library.
    EXPECT_EQ(Tree(Card()), std::vector<std::string>{"DCIM/100CANON/IMG_0002.JPG"});
}

TEST_F(ImportEngine, goesOnAfterAFileThatCannotBeCopied)
{
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"})
        MakeJpeg(OnCard(std::string("DCIM/100CANON/") + name));
    auto info = NewImport(Card());
    Listener listener;
    listener.heard = [&](const ImportUpdate& u) {
        // The file vanishes after it was listed and checked, so the failure comes from the copy
        // and not from the listing.
        if (u.kind == kImportItemStarted && u.index == 1)
            fs::remove(OnCard("DCIM/100CANON/IMG_0002.JPG"));
    };
    info->Attach(&listener);
    UINT64 total = 0;
    ImportAll(*info);
    info->Detach(&listener);
    CString expected;
    // The message is built from the same text resource as the import's, so the test holds in
    // whatever language is loaded.
    expected.Format(LoadAppString(IDS_IMPORT_CANNOT_COPY).GetString(), W(OnCard("DCIM/100CANON/IMG_0002.JPG")).c_str());
    EXPECT_EQ(Texts(info->GetErrors()), std::vector<std::string>{N(expected.GetString())});
    EXPECT_EQ(Tree(Library()), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0003.JPG"}));
    const UINT64 done = info->GetProgress(&total);
    // Were the failed file left out of the amount done, the progress would stop short of 100 %.
    // The imported count does leave it out: two of three.
    EXPECT_EQ(done, total) << "the failed file counts as done";
    EXPECT_EQ(info->GetImportedCount(), 2);
}

TEST_F(ImportEngine, waitsBeforeTheNextFileWhilePaused)
{
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"})
        MakeJpeg(OnCard(std::string("DCIM/100CANON/") + name));
    auto info = NewImport(Card());
    info->GetFileList()->SetAllChecks(true);
    // Guards the counters and the flag, which the import thread and the test share. One condition
    // variable serves both directions, hence notify_all.
    std::mutex lock;
    std::condition_variable changed;
    int started = 0, imported = 0;
    bool pausedByTest = false;
    Listener listener;
    listener.heard = [&](const ImportUpdate& u) {
        // A unique_lock, because the wait below must release the lock for the test to set its
        // flag.
        std::unique_lock<std::mutex> hold(lock);
        if (u.kind == kImportItemStarted)
            ++started;
        // A copy taken at each notice, so that the test can wait for it under its own lock.
        imported = info->GetImportedCount();
        changed.notify_all();
        // The first file goes on only once the test has paused the import.
        if (u.kind == kImportItemStarted && u.index == 0)
            changed.wait(hold, [&] { return pausedByTest; });
    };
    info->Attach(&listener);
    RecordingOwner owner;
    CImportBackgroundTask task(&owner, info.get(), nullptr);
    info->SetTask(&task);
    // Paused before it starts: the first file waits at the gate.
    info->Pause();
    EXPECT_TRUE(info->IsPaused());
    StartTask(task);
    {
        std::unique_lock<std::mutex> hold(lock);
        EXPECT_EQ(started, 0);
    }
    info->Resume();
    {
        std::unique_lock<std::mutex> hold(lock);
        // From here the import thread is held inside the first file's notice until pausedByTest is
        // set.
        changed.wait(hold, [&] { return started == 1; });
    }
    // Paused during the first file: it ends, the second waits.
    info->Pause();
    {
        std::unique_lock<std::mutex> hold(lock);
        // Set after Pause, not before: a listener released earlier could let the second file start
        // before the pause took hold.
        pausedByTest = true;
        changed.notify_all();
        changed.wait(hold, [&] { return imported == 1; });
        // The first file has ended and the second has not been announced, so the pause works
        // between files and does not break one off.
        EXPECT_EQ(started, 1);
    }
    info->Resume();
    EXPECT_EQ(owner.WaitForEnd(), kStatusCompleted);
    info->Detach(&listener);
    // The task goes out of scope before the state, which must not keep its address.
    info->SetTask(nullptr);
    EXPECT_EQ(started, 3);
    EXPECT_EQ(info->GetImportedCount(), 3);
}

TEST_F(ImportEngine, endsWithStatusSixWhenAskedToQuitAndFourWhenCancelled)
{
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG"})
        MakeJpeg(OnCard(std::string("DCIM/100CANON/") + name));
    struct Case
    {
        const char* name;
        bool quit;
        int status;
    } cases[] = {{"the engine asks the thread to quit", true, kStatusCancelled},
                 {"the user cancels", false, kStatusCompleted}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The files of the first case would otherwise still be there and make the second case's
        // tree meaningless.
        fs::remove_all(Library());
        auto info = NewImport(Card());
        info->GetFileList()->SetAllChecks(true);
        RecordingOwner owner;
        CImportBackgroundTask task(&owner, info.get(), nullptr);
        Listener listener;
        listener.heard = [&](const ImportUpdate& u) {
            // Both requests come at the start of the third file, on the import thread itself, so
            // the point of the stop does not depend on timing.
            if (u.kind == kImportItemStarted && u.index == 2)
            {
                if (c.quit)
                    task.GetQuit()->record->SetQuitRequested(true);
                else
                    info->Cancel();
            }
        };
        info->Attach(&listener);
        StartTask(task);
        EXPECT_EQ(owner.WaitForEnd(), c.status);
        info->Detach(&listener);
        // Both ways leave the state cancelled; the final status alone tells them apart.
        EXPECT_TRUE(info->IsCancelled());
        // The third file was announced but not copied, so the request is heeded between the notice
        // and the copy.
        EXPECT_EQ(Tree(Library()), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));
        EXPECT_EQ(info->GetImportedCount(), 2);
    }
}

TEST_F(ImportEngine, withNothingCheckedEndsAtOnceWithText219AndStatusFour)
{
    MakeJpeg(OnCard("DCIM/100CANON/IMG_0001.JPG"));
    auto info = NewImport(Card());
    RecordingOwner owner;
    // SetAllChecks is left out on purpose: the card has a file, but none is checked.
    EXPECT_EQ(RunTask(*info, owner), kStatusCompleted);
    EXPECT_EQ(Texts(info->GetErrors()),
              std::vector<std::string>{N(LoadAppString(IDS_IMPORT_NOTHING_TO_IMPORT).GetString())});
    // The state counts as cancelled and finished at once, though the task reports completed.
    EXPECT_TRUE(info->IsCancelled());
    EXPECT_TRUE(info->IsFinished());
    EXPECT_EQ(Tree(Library()), std::vector<std::string>{});
}

TEST_F(ImportEngine, datesEachFileInTheCatalogByTheChosenSource)
{
    const std::string taken = MakeJpeg(OnCard("DCIM/100CANON/IMG_0001.JPG"));
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original -DateTimeOriginal='2009:05:03 10:11:12' " + Quote(taken))
                              .c_str()),
              0);
    // This must follow exiftool, which rewrites the file and so would replace the file date set
    // here.
    ASSERT_EQ(std::system(("touch -d '2011-02-03 04:05:06' " + Quote(taken)).c_str()), 0);
    SYSTEMTIME chosen{};
    chosen.wYear = 2020;
    chosen.wMonth = 7;
    chosen.wDay = 14;
    chosen.wHour = 9;
    struct Case
    {
        int source;
        const char* date; // as `date -u` prints the catalog date
    } cases[] = {{kDateTakenElseFile, "2009-05-03"}, {kDateOfFile, "2011-02-03"}, {kDateChosen, "2020-07-14"}};
    // The same file has a different date from each source, so a wrong choice cannot pass by
    // chance.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        fs::remove_all(Library());
        auto info = NewImport(Card());
        info->SetDateSource(c.source);
        // Set in all three cases, which also shows that the first two sources ignore it.
        info->SetAdvancedTime(chosen);
        ImportAll(*info);
        EXPECT_EQ(Texts(info->GetErrors()), std::vector<std::string>{});
        const DirEntryRefCountPtr entry = catalog->GetDirEntry(W(Library() + "/IMG_0001.JPG").c_str());
        ASSERT_FALSE(entry.IsNull());
        FILETIME date{};
        ASSERT_TRUE(entry->GetDatabaseDate(&date, AccessReload));
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&date, &st));
        char text[16];
        // Ten characters and the terminator fit into the 16. The time of day is not compared.
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
        EXPECT_EQ(std::string(text), c.date);
    }
}
} // namespace
} // namespace acquiretest
