// Categories dropped on the browser's list: which entries get them, folders
// by the user's choice, the progress dialog of long jobs and its Cancel, and
// what the host is told.
#include "AdvancedListFixture.h"

#include "HostBrowserFake.h"

#include <mutex>
#include <thread>

namespace category_drop_test {

using namespace browsetest;

namespace
{
// The host's calls around an assignment.
class RecordingHost : public HostBrowserFake
{
public:
    using HostBrowserFake::HostBrowserFake;
    void SetHostValue(int value) override { hostValues.push_back(value); }
    void RefreshCategories(int) override { ++categoryRefreshes; }
    // Keeps the number of entries of each call, in call order; the entries themselves are not
    // kept.
    void EntriesModified(CDirRefTable entries) override { modified.push_back(entries.GetCount()); }
    void AnnounceKind45() override { ++announced; }

    std::vector<int> hostValues;
    int categoryRefreshes = 0;
    std::vector<int> modified;
    int announced = 0;
};

using Base = CFileListControllerBase;

class CategoryDrop : public AdvancedList
{
protected:
    // The base goes first because it provides the store the recorder is built on. `hostBrowser` is
    // set here, before a test calls Open, so that the list is opened with the recorder as its
    // host.
    void SetUp() override
    {
        AdvancedList::SetUp();
        recorder = std::make_unique<RecordingHost>(store.get());
        hostBrowser = recorder.get();
    }
    // The base is torn down while the recorder still exists, because `hostBrowser` points to it
    // until then.
    void TearDown() override
    {
        AdvancedList::TearDown();
        recorder.reset();
    }
    // Records the assignments; the progress runner and the folders' question
    // as the test sets them.
    void Serve()
    {
        // Needs the controller, so it comes after Open. `askMode` and `fakeProgress` are read here
        // and a change needs another call; `answer`, `answerGiven` and `cancelAfter` are read when
        // a service runs.
        CategoryAssignServices services;
        services.assignFiles = [this](INT64 category, const CDirRefTable& files) {
            // With the program's own progress dialog this runs on a worker thread, so the records
            // are written under the lock.
            std::lock_guard<std::mutex> hold(lock);
            assigningThread = std::this_thread::get_id();
            // A set, so the expectations do not depend on the order of the files within one call.
            std::set<std::string> names;
            for (int i = 0; i < files.GetCount(); ++i)
                names.insert(Name(files.GetAt(i)));
            assigned.emplace_back(category, names);
            return TRUE;
        };
        services.makeChildCategory = [this](INT64 parent, const std::u16string& name) -> INT64 {
            std::lock_guard<std::mutex> hold(lock);
            made.emplace_back(parent, win32::Utf16ToUtf8(name));
            // Numbers the made categories in order: starting at 100, the first gets 100 and a
            // second, made below it, gets 101.
            return nextCategory++;
        };
        if (askMode)
            services.askFolderMode = [this](HWND, int& mode) {
                ++asked;
                // The mode is filled in even when the answer is a cancel, so the code under test
                // has to go by the return value.
                mode = answer;
                return answerGiven ? TRUE : FALSE;
            };
        if (fakeProgress)
            services.runWithProgress = [this](HWND, const CategoryAssignServices::Work& work) {
                ++progressShown;
                int polls = 0;
                // Runs the work at once on the calling thread. With `cancelAfter` 2, the first two
                // polls return false and the third, 3 > 2, cancels; a negative value does not
                // cancel at all.
                work([&] { return cancelAfter >= 0 && ++polls > cancelAfter; });
            };
        controller->SetCategoryAssignServices(services);
    }
    static std::string Name(const DirEntryRefCountPtr& entry)
    {
        const std::string path = N(entry->GetPath(FALSE));
        // With no slash in the path, find_last_of gives npos, npos + 1 wraps to 0 and the whole
        // path is the name.
        return path.substr(path.find_last_of('/') + 1);
    }
    POINT CentreOfRow(int row)
    {
        CRect r;
        List().GetRowRect(row, r, TRUE);
        return r.CenterPoint();
    }
    // Gets an entry by path, for folders and files that a test drops without taking them from the
    // list.
    DirEntryRefCountPtr EntryOf(const std::string& path) { return dm.GetDirEntry(W(path).c_str()); }

    std::unique_ptr<RecordingHost> recorder;
    std::mutex lock;
    // One pair for each call of assignFiles, in call order: the category and the names of its
    // files.
    std::vector<std::pair<INT64, std::set<std::string>>> assigned;
    std::vector<std::pair<INT64, std::string>> made;
    std::thread::id assigningThread;
    INT64 nextCategory = 100;
    bool askMode = true, answerGiven = true, fakeProgress = true;
    int answer = Base::kFolderFilesOnly, asked = 0, progressShown = 0, cancelAfter = -1;
};

TEST_F(CategoryDrop, onASelectedItemGoesToTheSelectionAndOnAnotherItemToThatItemAlone)
{
    MakeFolder({{"a", {}}, {"b", {}}, {"c", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    Serve();
    ClickRow(0);
    ClickRow(1, MK_CONTROL);
    ASSERT_TRUE(controller->DropCategories(CentreOfRow(1), {7}));
    ASSERT_TRUE(controller->DropCategories(CentreOfRow(2), {8, 9}));
    using Assigned = std::vector<std::pair<INT64, std::set<std::string>>>;
    // The second drop carries two categories and makes a call for each, 8 and then 9, both with
    // c.jpg alone although a.jpg and b.jpg are still selected.
    EXPECT_EQ(assigned, (Assigned{{7, {"a.jpg", "b.jpg"}}, {8, {"c.jpg"}}, {9, {"c.jpg"}}}));
    EXPECT_EQ(progressShown, 0) << "a few files need no progress dialog";
    EXPECT_EQ(asked, 0) << "no folder, no question";
    EXPECT_EQ(recorder->hostValues, (std::vector<int>{1, 0, 1, 0, 1, 0})) << "work begins, work ends";
    EXPECT_EQ(recorder->modified, (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(recorder->announced, 3);
    // No sub-category was made, so the host is not asked to refresh its categories.
    EXPECT_EQ(recorder->categoryRefreshes, 0);

    // Beside every item nothing is dropped.
    assigned.clear();
    // Row 2 is the last one, so a point 300 to the right of it and 200 below lies outside the
    // items.
    CRect last;
    List().GetRowRect(2, last, TRUE);
    EXPECT_FALSE(controller->DropCategories(POINT{last.right + 300, last.bottom + 200}, {7}));
    EXPECT_TRUE(assigned.empty());
    // A category id that is not positive assigns nothing.
    EXPECT_TRUE(controller->DropCategories(CentreOfRow(2), {0}));
    // The drop itself still returned TRUE, since it hit an item; the category id is what stops the
    // assignment.
    EXPECT_TRUE(assigned.empty());
}

// The limit is tested from both sides with plain files: 50 entries stay below the dialog, 51 bring
// it up.
TEST_F(CategoryDrop, fiftyFilesRunWithoutTheProgressDialogAndFiftyOneWithIt)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> pictures;
    // Counting from 100 gives the names the same length, so p100 to p150 sort by name as by number
    // and the first two after a cancel are known.
    for (int i = 0; i < 51; ++i)
        pictures.push_back({"p" + std::to_string(100 + i), {}});
    MakeFolder(pictures);
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    Serve();
    CDirRefTable fifty;
    for (int i = 0; i < 50; ++i)
        fifty.Add(entries.GetAt(i));
    EXPECT_EQ(controller->AssignCategoryToEntries(7, fifty), 50);
    EXPECT_EQ(progressShown, 0);
    EXPECT_EQ(controller->AssignCategoryToEntries(7, entries), 51);
    EXPECT_EQ(progressShown, 1);
    ASSERT_EQ(assigned.size(), 2u);
    EXPECT_EQ(assigned[1].second.size(), 51u);

    // Cancelled after two entries: those two keep the category, nothing more goes.
    assigned.clear();
    cancelAfter = 2;
    Serve();
    // The result counts the entries handled before the cancel. Both arrive in one assignFiles
    // call, so what was gathered up to then is still assigned.
    EXPECT_EQ(controller->AssignCategoryToEntries(7, entries), 2);
    ASSERT_EQ(assigned.size(), 1u);
    EXPECT_EQ(assigned[0].second, (std::set<std::string>{"p100.jpg", "p101.jpg"}));
}

// The program's own progress dialog runs the job on its worker and goes
// when the worker is done.
TEST_F(CategoryDrop, theProgramsProgressDialogRunsTheJobAndCloses)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> pictures;
    for (int i = 0; i < 51; ++i)
        pictures.push_back({"p" + std::to_string(100 + i), {}});
    MakeFolder(pictures);
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    // Set before Serve, which then leaves runWithProgress empty, so that the program's own dialog
    // is used.
    fakeProgress = false;
    Serve();
    EXPECT_EQ(controller->AssignCategoryToEntries(7, entries), 51);
    // Read without the lock: the worker has finished by the time AssignCategoryToEntries returns.
    ASSERT_EQ(assigned.size(), 1u);
    EXPECT_EQ(assigned[0].second.size(), 51u);
    EXPECT_NE(assigningThread, std::this_thread::get_id()) << "on the dialog's worker";
    EXPECT_EQ(FindWindowW(nullptr, u"Categories"), nullptr) << "the dialog is gone";
}

TEST_F(CategoryDrop, aFolderAsksHowItIsTakenAndShowsTheProgressDialog)
{
    MakeFolder({{"top", {}}});
    const std::string trip = folder.Path("trip"), day = folder.Path("trip/day");
    std::filesystem::create_directories(day);
    std::filesystem::copy_file(folder.Path("top.jpg"), trip + "/beach.jpg");
    std::filesystem::copy_file(folder.Path("top.jpg"), day + "/sunset.jpg");
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    // A file and a folder together, so each case shows both what happens to the folder and that
    // the file still goes to category 7 itself.
    CDirRefTable dropped;
    dropped.Add(EntryOf(folder.Path("top.jpg")));
    dropped.Add(EntryOf(trip));
    using Assigned = std::vector<std::pair<INT64, std::set<std::string>>>;
    using Made = std::vector<std::pair<INT64, std::string>>;
    const struct
    {
        const char* what;
        bool answered;
        int mode;
        // The order counts: in the tree case the deepest folder comes first (101, then 100) and
        // the dropped file's own category 7 last.
        Assigned assigned;
        Made made;
        int refreshes;
        int progress;
    } cases[] = {
        // Cancelled: nothing is assigned, not even the dropped file.
        {"cancelled", false, Base::kFolderTree, {}, {}, 0, 0},
        // The folder's own files, not its sub-folder's.
        {"files", true, Base::kFolderFilesOnly, {{7, {"top.jpg", "beach.jpg"}}}, {}, 0, 1},
        // One category "trip" below 7 with the folder's own files.
        {"one category", true, Base::kFolderCategory, {{100, {"beach.jpg"}}, {7, {"top.jpg"}}}, {{7, "trip"}}, 1, 1},
        // The tree: "trip" below 7, "day" below it, each with its files.
        {"tree",
         true,
         Base::kFolderTree,
         {{101, {"sunset.jpg"}}, {100, {"beach.jpg"}}, {7, {"top.jpg"}}},
         {{7, "trip"}, {100, "day"}},
         1,
         1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        assigned.clear();
        made.clear();
        // Starts the made ids again at 100, as the table expects in each case.
        nextCategory = 100;
        asked = progressShown = 0;
        recorder->categoryRefreshes = 0;
        answerGiven = c.answered;
        answer = c.mode;
        Serve();
        controller->AssignCategoryToEntries(7, dropped);
        // One question for the whole drop, even where the tree has a folder within the folder.
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(progressShown, c.progress) << "a folder shows the progress dialog unless cancelled";
        EXPECT_EQ(assigned, c.assigned);
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(recorder->categoryRefreshes, c.refreshes);
    }
    // A sub-category that cannot be made ends that branch.
    assigned.clear();
    answer = Base::kFolderTree;
    Serve();
    CategoryAssignServices refusing;
    refusing.assignFiles = [this](INT64 category, const CDirRefTable& files) {
        assigned.emplace_back(category, std::set<std::string>{Name(files.GetAt(0))});
        return TRUE;
    };
    // An id of 0 stands for a category that could not be made.
    refusing.makeChildCategory = [](INT64, const std::u16string&) -> INT64 { return 0; };
    refusing.askFolderMode = [](HWND, int& mode) {
        mode = Base::kFolderTree;
        return TRUE;
    };
    refusing.runWithProgress = [](HWND, const CategoryAssignServices::Work& work) { work([] { return false; }); };
    controller->SetCategoryAssignServices(refusing);
    controller->AssignCategoryToEntries(7, dropped);
    // The files of "trip" and "day" are left out and do not fall back to category 7; the file
    // dropped beside the folder is still assigned.
    EXPECT_EQ(assigned, (Assigned{{7, {"top.jpg"}}}));
}
} // namespace

} // namespace category_drop_test
