// The viewer following a folder: the history of folders (newest first, no
// line twice, at most 1024 bytes, letter case counting), each burst of
// changes delivered as a whole listing of the folder's pictures, a stop
// while the watcher sends returning at once and the watcher never
// outliving its controller; in the viewer frame the pictures copied in
// joining the list (sorted, shown at once, or not, as asked), a file another
// program still writes left out until it is closed, an emptied folder
// leaving the viewer open, and the dialog of 2283 (rendered).
#include "BrowseTestSupport.h"

#include "Common/foundation/HelpBridge.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Sync.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Common/foundation/PathUtil.h"
#include "Platform/win32/Threads.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/viewer/ViewerFolderSync.h"
#include "Products/Lumio/viewer/ViewerFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace folder_sync_test {

using namespace browsetest;
namespace fs = std::filesystem;

namespace
{
// Camera JPEGs with EXIF (orientations among them), from the Debian package's samples.
const std::vector<std::string> kJpegs = {
    "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg",
    "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/geodegrees_as_string.jpg",
    "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/f6-exif.jpg",
    "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/f3-exif.jpg",
    "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/f8-exif.jpg",
};

// ---- the controller over a window of the test's own --------------------------------------------------------

// What the listening window received: each listing's paths.
std::vector<std::vector<std::string>> g_listings;

// Window procedure of the listener. It turns each kSyncMessage into one entry of g_listings and
// copies the paths out as strings, so the checks made later do not depend on the table. A null
// table is still recorded, as an empty listing.
LRESULT Listen(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != ViewerFolderSync::kSyncMessage)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const auto* table = reinterpret_cast<const CDirRefTable*>(lParam);
    std::vector<std::string> paths;
    for (int i = 0; table && i < table->GetCount(); ++i)
        paths.push_back(N(table->GetAt(i)->GetPath(FALSE).GetText()));
    g_listings.push_back(paths);
    return 0;
}

// Runs one controller against a bare window, without any viewer. SetUp fills in the window, the
// folder and the registry key but does not start the watch, so the history test can use the same
// fixture and other tests choose when Start happens.
class TheFolderSync : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        g_listings.clear();
        dm.Initialize();
        WNDCLASSW wc{};
        // SetUp runs before each test, but a window class stays registered for the life of the
        // process. Without this check the second RegisterClassW would return 0 and fail the
        // assertion.
        if (!GetClassInfoW(nullptr, u"FolderSyncListener", &wc))
        {
            wc.lpfnWndProc = Listen;
            wc.lpszClassName = u"FolderSyncListener";
            ASSERT_NE(RegisterClassW(&wc), 0);
        }
        listener = CreateWindowExW(0, u"FolderSyncListener", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(listener, nullptr);
        fs::create_directories(folder.Path("watched"));
        sync = std::make_unique<ViewerFolderSync>();
        sync->window = listener;
        sync->folder = W(folder.Path("watched"));
        sync->productKey = kProductKeyPath;
    }
    void TearDown() override
    {
        // The controller goes before the window it sends to, so nothing can be sent to a destroyed
        // window.
        sync.reset();
        DestroyWindow(listener);
    }
    // The index wraps round the five samples: Camera(5) is the first one again, so a loop from 1
    // to 5 uses each sample once.
    std::string Camera(int i) const { return kJpegs[size_t(i) % kJpegs.size()]; }

    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    CDataManager dm{u"", 0};
    HWND listener = nullptr;
    std::unique_ptr<ViewerFolderSync> sync;
};

// The raw history value: its bytes.
std::u16string RawHistory()
{
    HKEY key = nullptr;
    std::u16string data;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProductKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return data;
    DWORD type = 0, size = 0;
    // The first query asks only for the type and the size, the second fetches the data. A missing
    // key, a missing value or one that is not REG_BINARY gives an empty string.
    if (RegQueryValueExW(key, ViewerFolderSync::kHistoryValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_BINARY)
    {
        // The registry counts bytes and the string counts 16-bit units, so a value of 100 bytes
        // becomes 50 units, the zeros between the lines included.
        data.resize(size / 2);
        RegQueryValueExW(key, ViewerFolderSync::kHistoryValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size);
    }
    RegCloseKey(key);
    return data;
}
} // namespace

TEST_F(TheFolderSync, keepsItsHistoryNewestFirstWithoutALineTwiceWithinItsBytes)
{
    using Lines = std::vector<std::u16string>;
    // Stores one line and reads the whole history back from the registry, so each expectation
    // below covers both the writing and the reading.
    const auto stored = [&](const std::u16string& line) {
        ViewerFolderSync::StoreHistory(kProductKeyPath, line);
        return ViewerFolderSync::ReadHistory(kProductKeyPath);
    };
    EXPECT_EQ(ViewerFolderSync::ReadHistory(kProductKeyPath), Lines{});
    EXPECT_EQ(stored(u"/pictures/2026"), (Lines{u"/pictures/2026"}));
    EXPECT_EQ(stored(u"/pictures/photos"), (Lines{u"/pictures/photos", u"/pictures/2026"}));
    // Letter case counts: two folders.
    EXPECT_EQ(stored(u"/pictures/Photos"), (Lines{u"/pictures/Photos", u"/pictures/photos", u"/pictures/2026"}));
    // The same folder again: to the top, not twice.
    EXPECT_EQ(stored(u"/pictures/2026"), (Lines{u"/pictures/2026", u"/pictures/Photos", u"/pictures/photos"}));
    // The length is given because the text has zeros inside it. The lines take 14, 16 and 16
    // units, each with a closing zero, which makes 15 + 17 + 17 = 49; one more zero ends the list,
    // so 50.
    EXPECT_EQ(RawHistory(), std::u16string(u"/pictures/2026\0/pictures/Photos\0/pictures/photos\0\0", 50));

    // Lines of 100 characters take 202 bytes: five fill 1012 of the 1024
    // with the last zero; a sixth drops the oldest that no longer fits.
    Lines full;
    for (char16_t c : std::u16string(u"abcde"))
        full.push_back(u"/" + std::u16string(99, c));
    // Stored from the back, so that the line of a's comes last and ends on top, as in full. That
    // fifth long line also drives out the three short ones: 1010 bytes, 30 for the shortest and 2
    // for the last zero would be 1042, more than 1024.
    for (auto it = full.rbegin(); it != full.rend(); ++it)
        stored(*it);
    ASSERT_EQ(ViewerFolderSync::ReadHistory(kProductKeyPath), full);
    EXPECT_EQ(RawHistory().size() * 2, 1012u);
    const std::u16string newest = u"/" + std::u16string(99, u'z');
    const Lines after = stored(newest);
    // Six long lines would need 6 * 202 + 2 = 1214 bytes. Dropping the oldest, full[4], brings
    // that back to 1012, so one line is enough to lose.
    EXPECT_EQ(after, (Lines{newest, full[0], full[1], full[2], full[3]}));
    EXPECT_LE(RawHistory().size() * 2, ViewerFolderSync::kHistoryBytes);
    // The value must still end in two zeros after the cut: one closes the last line, the other
    // closes the list.
    EXPECT_EQ(RawHistory().substr(RawHistory().size() - 2), std::u16string(2, u'\0'));
}

TEST_F(TheFolderSync, deliversTheWholeListOfPicturesAfterEachOfFiveCopies)
{
    // Written before Start, so the text file is there for the first listing and for each later
    // one, and would show up at once if listings were not limited to pictures.
    std::ofstream(folder.Path("watched/notes.txt")) << "not a picture";
    ASSERT_TRUE(sync->Start(&dm));
    ASSERT_TRUE(sync->IsRunning());
    ASSERT_EQ(g_listings.size(), 1u) << "the first listing comes before Start returns";
    EXPECT_TRUE(g_listings[0].empty());
    for (int i = 1; i <= 5; ++i)
    {
        const std::string name = folder.Path("watched/p" + std::to_string(i) + ".jpg");
        fs::copy_file(Camera(i), name);
        // The wait is for the size of the newest listing, not for a number of listings, because
        // one copy may cause more than one. Waiting before the next copy also fixes the order of
        // arrival. Calling back() is valid since the first listing was asserted above.
        ASSERT_TRUE(win::test::PumpUntil([&] { return g_listings.back().size() == size_t(i); }))
            << i << " listings " << g_listings.size() << " last " << g_listings.back().size();
    }
    // Every listing is the folder's pictures as they were: whole, in order
    // of arrival, never a picture that was not there, never the text file.
    size_t last = 0;
    // Pictures are only added here, so a listing shorter than the one before it would mean that a
    // partial listing was delivered.
    for (const auto& listing : g_listings)
    {
        EXPECT_GE(listing.size(), last);
        last = listing.size();
        EXPECT_LE(listing.size(), 5u);
        for (const std::string& path : listing)
        {
            EXPECT_TRUE(fs::exists(path)) << path;
            EXPECT_EQ(path.find("notes.txt"), std::string::npos);
        }
    }
    EXPECT_EQ(sync->Stop(), 1);
    EXPECT_FALSE(sync->IsRunning());
}

// Forces the moment at which a stop could deadlock: the watcher waits in a send to this thread
// while this thread waits for the watcher to end. The first round calls Stop, the second destroys
// the controller with the watch still running.
TEST_F(TheFolderSync, returnsAtOnceFromAStopWhileItsWatcherSendsAndNeverLetsTheWatcherOutliveIt)
{
    for (const bool destroy : {false, true})
    {
        g_listings.clear();
        sync = std::make_unique<ViewerFolderSync>();
        sync->window = listener;
        sync->folder = W(folder.Path("watched"));
        sync->productKey = kProductKeyPath;
        // A manual-reset event stays signalled, so it does not matter whether the hook sets it
        // before or after this thread begins to wait, or sets it more than once.
        HANDLE aboutToSend = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::atomic<bool> ended{false};
        // Both hooks refer to locals of this round. That holds only because the watcher has ended
        // before the round is over, which the check of ended below confirms.
        sync->beforeSendHook = [&] { SetEvent(aboutToSend); };
        sync->watcherEndedHook = [&] { ended = true; };
        ASSERT_TRUE(sync->Start(&dm));
        const size_t first = g_listings.size();
        // Each round copies to a name of its own, so the second round also brings a new file into
        // the folder and not just a rewritten one.
        fs::copy_file(Camera(destroy ? 2 : 1), folder.Path(destroy ? "watched/d.jpg" : "watched/s.jpg"),
                      fs::copy_options::overwrite_existing);
        // The watcher is about to send; this thread does not take the send
        // until it is queued here, so the stop comes while the watcher waits in it.
        ASSERT_EQ(WaitForSingleObject(aboutToSend, 20000), WAIT_OBJECT_0);
        // GetQueueStatus looks at the queue without dispatching, and the loop yields instead of
        // pumping; a message loop here would take the send and lose the moment under test. The
        // check of ended keeps the loop from spinning forever if the watcher finishes without
        // sending.
        while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE) && !ended)
            std::this_thread::yield();
        const int beeps = win::MessageBeepCount();
        if (destroy)
            sync.reset();
        else
            EXPECT_EQ(sync->Stop(), 1);
        EXPECT_TRUE(ended) << "the watcher ended before the " << (destroy ? "controller went" : "stop returned");
        EXPECT_EQ(win::MessageBeepCount(), beeps) << "no time-out";
        // Nothing between the copy and the stop dispatches messages, so the one extra listing must
        // have been handled inside Stop or the destructor.
        EXPECT_EQ(g_listings.size(), first + 1) << "the listing in flight was handled while the stop waited";
        if (sync)
            EXPECT_FALSE(sync->IsRunning());
        // Closed only now, because the watcher's hook signals this handle and the watcher is known
        // to have ended.
        CloseHandle(aboutToSend);
    }
}

// ---- in the viewer frame -------------------------------------------------------------------------------------

// Another program that writes the bytes into a new file and keeps it open
// until the returned function lets it close the file and end; the bytes are
// written when this returns.
std::function<void()> WriteInAnotherProgram(const std::string& path, const std::string& bytes)
{
    // Two pipes keep the processes in step: the child reports on ready that the bytes are written,
    // then blocks on go until it is told to close the file.
    int ready[2], go[2];
    // Each failure returns an empty function, which the caller detects by testing it as a bool.
    if (::pipe(ready) != 0 || ::pipe(go) != 0)
        return {};
    // A forked child has only the calling thread, and locks held by other threads stay locked in
    // it. So the child keeps to plain system calls and leaves through _exit, which runs no exit
    // handlers and does not return into the test runner.
    const pid_t child = ::fork();
    if (child == 0)
    {
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Reports 'r' only if the file opened and every byte went out in one write; a failed open
        // or a short write reports 'x', and the parent then gives up.
        char c = file >= 0 && ::write(file, bytes.data(), bytes.size()) == ssize_t(bytes.size()) ? 'r' : 'x';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(go[0], &c, 1);
        ::close(file);
        ::_exit(0);
    }
    char c = 0;
    if (child < 0 || ::read(ready[0], &c, 1) != 1 || c != 'r')
        return {};
    // The captures are copies, the descriptor arrays included, so the function works after this
    // frame is gone. Call it once only, since it closes the descriptors it uses.
    return [=] {
        char g = 'g';
        (void)!::write(go[1], &g, 1);
        ::waitpid(child, nullptr, 0);
        // Reached after waitpid, when the child has exited and the file is certainly closed. The
        // parent still holds both ends of both pipes, so all four are closed here.
        for (int fd : {ready[0], ready[1], go[0], go[1]})
            ::close(fd);
    };
}

// Runs the real viewer window over a private registry and a scratch folder. The viewer keeps a
// pointer to the store, so the store is declared before it and is destroyed after it.
class TheViewerSync : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        TurnOverlaysOff(*store);
        fs::create_directories(folder.Path("photos"));
        InstallViewerFrame();
        // Message boxes are recorded and answered with OK, so none of them can block a test, and a
        // test can check which ones came up.
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
    }
    // The answerer holds this fixture's address, so the previous one is put back first. The window
    // is destroyed before the Viewer object behind it is released.
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previousAnswerer);
        if (viewer && viewer->GetSafeHwnd())
            DestroyWindow(viewer->GetSafeHwnd());
        viewer.reset();
        SetViewerViewMaker(nullptr);
    }
    void SetSyncOptions(int showNew, int ignoreOpen, int sort)
    {
        auto locked = store->GetViewerOptions().Lock();
        locked->syncShowNewImmed = showNew;
        locked->syncIgnoreOpen = ignoreOpen;
        locked->syncSort = sort;
    }
    // Can be called again within a test, and the loops do so: an earlier window is destroyed
    // before its Viewer is replaced. A failed assertion in here leaves only this helper, not the
    // test that called it.
    void MakeViewer()
    {
        if (viewer && viewer->GetSafeHwnd())
            DestroyWindow(viewer->GetSafeHwnd());
        viewer = std::make_unique<Viewer>(store.get());
        ASSERT_TRUE(viewer->Create());
        ShowWindow(viewer->GetSafeHwnd(), SW_SHOW);
        MoveWindow(viewer->GetSafeHwnd(), 0, 0, 800, 600, TRUE);
    }
    bool Open(const std::string& path)
    {
        StringTable paths;
        // The table owns the duplicated string added below. Table and request may live on the
        // stack because SendMessageW returns only after the viewer has handled the message.
        paths.SetOwnsItems(1);
        paths.Add(DupStringW(W(path).c_str()));
        OpenFilesRequest request;
        request.paths = &paths;
        return SendMessageW(viewer->GetSafeHwnd(), WM_LUMIO_OPENFILES, 0, reinterpret_cast<LPARAM>(&request)) != 0;
    }
    // Looked up afresh on each call, so a test never keeps the view of a viewer that MakeViewer
    // has replaced. It needs a viewer to exist.
    CViewerFrame* View() { return dynamic_cast<CViewerFrame*>(viewer->GetView()); }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        const CDirRefTable& entries = View()->GetEntries();
        for (int i = 0; i < entries.GetCount(); ++i)
            names.push_back(fs::path(N(entries.GetAt(i)->GetPath(FALSE).GetText())).filename().string());
        return names;
    }
    // Gives an empty string when no picture is on show, so a test can compare names without
    // checking for a null entry.
    std::string Shown()
    {
        const DirEntryRefCountPtr entry = View()->GetCurrentEntry();
        return entry.IsNull() ? std::string() : fs::path(N(entry->GetPath(FALSE).GetText())).filename().string();
    }
    // The index does not wrap here, so camera must be 0 to 4. copy_file throws if the target
    // exists, which is why the loops empty the folder before they copy.
    void Copy(int camera, const std::string& to) { fs::copy_file(kJpegs[size_t(camera)], folder.Path(to)); }

    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxAnswerer previousAnswerer;
    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    std::unique_ptr<COptions> store;
    std::unique_ptr<Viewer> viewer;
};

TEST_F(TheViewerSync, joinsThePicturesCopiedInSortedAndShownAsAsked)
{
    struct Case
    {
        // With both set, b.jpg is on show first; d.jpg arrives and is shown, then a.jpg arrives,
        // sorts to the front and is shown. With showNew 0 and sort 1, a.jpg still goes in front,
        // but b.jpg stays on show although its place in the list has moved.
        int showNew, sort;
        std::vector<std::string> list;  // after d.jpg, then a.jpg came
        std::vector<std::string> shown; // after each
    } cases[] = {
        {1, 0, {"b.jpg", "d.jpg", "a.jpg"}, {"d.jpg", "a.jpg"}},
        {1, 1, {"a.jpg", "b.jpg", "d.jpg"}, {"d.jpg", "a.jpg"}},
        {0, 0, {"b.jpg", "d.jpg", "a.jpg"}, {"b.jpg", "b.jpg"}},
        {0, 1, {"a.jpg", "b.jpg", "d.jpg"}, {"b.jpg", "b.jpg"}},
    };
    for (const Case& c : cases)
    {
        const std::string what = "show new " + std::to_string(c.showNew) + ", sort " + std::to_string(c.sort);
        for (const auto& file : fs::directory_iterator(folder.Path("photos")))
            fs::remove(file.path());
        Copy(0, "photos/b.jpg");
        SetSyncOptions(c.showNew, /*ignoreOpen=*/1, c.sort);
        MakeViewer();
        ASSERT_TRUE(Open(folder.Path("photos/b.jpg"))) << what;
        ASSERT_TRUE(View()->StartSyncToFolder(W(folder.Path("photos")))) << what;
        EXPECT_TRUE(View()->IsSyncingToFolder());
        EXPECT_EQ(Names(), std::vector<std::string>{"b.jpg"}) << what << ": the folder of the picture on show stays";
        EXPECT_TRUE(View()->GetCommandState(CViewerFrame::kSyncToFolder).checked);
        int i = 0;
        for (const char* name : {"d.jpg", "a.jpg"})
        {
            Copy(1 + i, std::string("photos/") + name);
            // Each arrival is awaited by the length of the list, 2 after d.jpg and 3 after a.jpg,
            // so the second copy cannot merge with the first.
            ASSERT_TRUE(win::test::PumpUntil([&] { return Names().size() == size_t(2 + i); })) << what << " " << name;
            EXPECT_EQ(Shown(), c.shown[size_t(i)]) << what << " " << name;
            ++i;
        }
        EXPECT_EQ(Names(), c.list) << what;
        // The position differs between the cases, so its single digit is cut off and only the
        // total is compared.
        EXPECT_EQ(View()->GetStatusText(CViewerFrame::kPanePosition).substr(1), u"/3") << what;
        // The command again ends the watch.
        SendMessageW(viewer->GetSafeHwnd(), WM_COMMAND, CViewerFrame::kSyncToFolder, 0);
        // No pumping is needed before this check: the command was sent, not posted, so it has been
        // carried out by now.
        EXPECT_FALSE(View()->IsSyncingToFolder());
        EXPECT_FALSE(View()->GetCommandState(CViewerFrame::kSyncToFolder).checked);
    }
}

TEST_F(TheViewerSync, leavesOutAFileAnotherProgramStillWritesUntilItIsClosed)
{
    for (const int ignoreOpen : {1, 0})
    {
        for (const auto& file : fs::directory_iterator(folder.Path("photos")))
            fs::remove(file.path());
        Copy(0, "photos/a.jpg");
        SetSyncOptions(/*showNew=*/1, ignoreOpen, /*sort=*/0);
        MakeViewer();
        ASSERT_TRUE(Open(folder.Path("photos/a.jpg")));
        ASSERT_TRUE(View()->StartSyncToFolder(W(folder.Path("photos"))));
        // Another program writes the whole picture and keeps the file open.
        std::ifstream in(kJpegs[1], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // While open files are ignored, the list does not change when held.jpg appears. Only this
        // counter shows that a listing has come in and been merged; without it the check below
        // could pass before the viewer had looked at all.
        const int merged = View()->GetSyncListingsMerged();
        const auto close = WriteInAnotherProgram(folder.Path("photos/held.jpg"), bytes);
        ASSERT_TRUE(close);
        // With ignoreOpen 1 any merged listing will do. With 0 the wait goes on until the file has
        // joined, since an earlier listing may have come without it.
        ASSERT_TRUE(win::test::PumpUntil([&] {
            return View()->GetSyncListingsMerged() > merged && (ignoreOpen || Names().size() == 2);
        }));
        if (ignoreOpen)
        {
            EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg"})) << "still open elsewhere";
            // Returns after the other process has ended, so the file is closed when the pumping
            // starts.
            close();
            EXPECT_TRUE(win::test::PumpUntil([&] { return Names().size() == 2; })) << "closed: it joins";
            EXPECT_EQ(Shown(), "held.jpg");
        }
        else
        {
            EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg", "held.jpg"})) << "taken while open";
            close();
        }
    }
}

TEST_F(TheViewerSync, staysOpenWhenItsFolderEmptiesAndTellsPhotosFromphotos)
{
    // Needs a file system on which letter case counts; otherwise this would be the same folder as
    // photos.
    fs::create_directories(folder.Path("Photos"));
    Copy(0, "photos/a.jpg");
    Copy(1, "Photos/x.jpg");
    Copy(2, "Photos/y.jpg");
    SetSyncOptions(/*showNew=*/1, /*ignoreOpen=*/1, /*sort=*/1);
    MakeViewer();
    ASSERT_TRUE(Open(folder.Path("photos/a.jpg")));
    // Another folder by letter case alone: its pictures replace the list.
    ASSERT_TRUE(View()->StartSyncToFolder(W(folder.Path("Photos"))));
    // Checked without pumping: the first listing of the new folder has replaced the list by the
    // time StartSyncToFolder returns.
    EXPECT_EQ(Names(), (std::vector<std::string>{"x.jpg", "y.jpg"}));
    EXPECT_EQ(Shown(), "x.jpg");
    // Names gives file names only, so the full path is compared once to show that the entry comes
    // from Photos and not from photos.
    EXPECT_EQ(View()->GetEntries().GetAt(0)->GetPath(FALSE).GetText(), W(folder.Path("Photos/x.jpg")));

    fs::remove(folder.Path("Photos/x.jpg"));
    ASSERT_TRUE(win::test::PumpUntil([&] { return Names().size() == 1; }));
    EXPECT_EQ(Shown(), "y.jpg") << "the neighbour of the picture that went";
    fs::remove(folder.Path("Photos/y.jpg"));
    ASSERT_TRUE(win::test::PumpUntil([&] { return Names().empty(); }));
    EXPECT_TRUE(IsWindow(viewer->GetSafeHwnd()));
    EXPECT_TRUE(IsWindowVisible(viewer->GetSafeHwnd())) << "the viewer waits for what comes next";
    EXPECT_TRUE(View()->IsSyncingToFolder());
    // An empty list has no current entry, which the index expresses as -1. The picture copied in
    // next must be shown from this state.
    EXPECT_EQ(View()->GetCurrentIndex(), -1);
    Copy(1, "Photos/z.jpg");
    ASSERT_TRUE(win::test::PumpUntil([&] { return Names().size() == 1; }));
    EXPECT_EQ(Shown(), "z.jpg");
}

// The dialog is modal, so the command that opens it does not return until it closes. A timer
// callback therefore plays the user in two steps: first it reads the opening state and tries a
// missing folder, then it enters a real one and confirms.
TEST_F(TheViewerSync, asksForItsFolderAndOptionsInItsDialogAndRefusesAFolderThatIsNot)
{
    Copy(0, "photos/a.jpg");
    // The three options are mixed so that a box wired to the wrong option would show. The dialog
    // later flips two of them and leaves showNew alone.
    SetSyncOptions(/*showNew=*/1, /*ignoreOpen=*/0, /*sort=*/1);
    ViewerFolderSync::StoreHistory(kProductKeyPath, W(folder.Path("elsewhere")));
    MakeViewer();
    ASSERT_TRUE(Open(folder.Path("photos/a.jpg")));
    HWND seen = nullptr;
    std::u16string shownText;
    bool ticked[3] = {};
    int lines = 0, help = 0;
    DWORD_PTR helpTopic = 0;
    // The help handler below captures nothing, so it reaches this test's counters through static
    // pointers. They are set again on each run and are used only while the handler is installed.
    static int* helpCalls = nullptr;
    static DWORD_PTR* topic = nullptr;
    helpCalls = &help;
    topic = &helpTopic;
    const auto previousHelp = win::SetHtmlHelpHandler([](HWND caller, LPCWSTR, UINT, DWORD_PTR data) -> HWND {
        ++*helpCalls;
        *topic = data;
        return caller;
    });
    // The dialog is driven from the modal loop's own messages once it shows.
    int step = 0;
    const auto drive = [&] {
        HWND dialog = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hwnd, LPARAM out) {
                // The dialog is recognised by being visible and having both controls, so neither
                // the viewer nor a dialog still being set up is taken for it.
                if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, ViewerFolderSync::kFolderBox) &&
                    GetDlgItem(hwnd, ViewerFolderSync::kSort))
                {
                    *reinterpret_cast<HWND*>(out) = hwnd;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&dialog));
        // Ticks that come before the dialog shows or after it has closed do nothing.
        if (!dialog)
            return;
        HWND box = GetDlgItem(dialog, ViewerFolderSync::kFolderBox);
        if (step == 0)
        {
            // All of the opening state is read, and the picture rendered, before anything in the
            // dialog is changed.
            seen = dialog;
            WCHAR text[MAX_PATH] = {};
            GetWindowTextW(box, text, MAX_PATH);
            shownText = text;
            lines = int(SendMessageW(box, CB_GETCOUNT, 0, 0));
            ticked[0] = IsDlgButtonChecked(dialog, ViewerFolderSync::kShowNew) == BST_CHECKED;
            ticked[1] = IsDlgButtonChecked(dialog, ViewerFolderSync::kIgnoreOpen) == BST_CHECKED;
            ticked[2] = IsDlgButtonChecked(dialog, ViewerFolderSync::kSort) == BST_CHECKED;
            win::test::SavePng(win::test::RenderWindow(dialog),
                               std::string(LUMIO_BINARY_DIR) + "/test-artifacts/viewer-sync-to-folder.png");
            SendMessageW(GetDlgItem(dialog, IDHELP), BM_CLICK, 0, 0);
            // A folder that is not there: refused, the dialog stays.
            SetWindowTextW(box, W(folder.Path("missing")).c_str());
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            step = 1;
        }
        else if (step == 1)
        {
            SetWindowTextW(box, W(folder.Path("photos")).c_str());
            CheckDlgButton(dialog, ViewerFolderSync::kSort, BST_UNCHECKED);
            CheckDlgButton(dialog, ViewerFolderSync::kIgnoreOpen, BST_CHECKED);
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            step = 2;
        }
    };
    // A timer callback is a plain function pointer and cannot capture, so it finds the driver
    // through this static pointer.
    static std::function<void()>* driver = nullptr;
    std::function<void()> driveFunction = drive;
    driver = &driveFunction;
    // With no window the requested id 0 is ignored, and the returned id is the one to kill. The
    // callback runs from whichever message loop is dispatching on this thread, so it also fires
    // inside the dialog's modal loop.
    const UINT_PTR driveTimer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { (*driver)(); });
    SendMessageW(viewer->GetSafeHwnd(), WM_COMMAND, CViewerFrame::kSyncToFolder, 0);
    // Stopped as soon as the dialog is gone, because the callback reaches into locals of this
    // test.
    KillTimer(nullptr, driveTimer);
    win::SetHtmlHelpHandler(previousHelp);

    ASSERT_NE(seen, nullptr);
    // Shows that the dialog was still there after the refusal: the second step could only run on a
    // later tick that found it open.
    EXPECT_EQ(step, 2);
    EXPECT_EQ(shownText, W(folder.Path("photos"))) << "the folder of the picture on show, typed in";
    EXPECT_EQ(lines, 1) << "the history";
    EXPECT_TRUE(ticked[0]);
    EXPECT_FALSE(ticked[1]);
    EXPECT_TRUE(ticked[2]);
    EXPECT_EQ(help, 1);
    EXPECT_EQ(helpTopic, DWORD_PTR(ViewerFolderSync::kHelpTopic));
    // Exactly one box: the missing folder raised it, and the folder accepted afterwards raised
    // none.
    ASSERT_EQ(boxes.size(), 1u) << "the folder that is not there";
    EXPECT_EQ(boxes[0].text, std::u16string(LoadAppString(ViewerFolderSync::kTextNoFolder).GetString()));
    // Confirmed: the options back in the group, the folder first in the history, the watch on.
    EXPECT_TRUE(View()->IsSyncingToFolder());
    {
        auto locked = store->GetViewerOptions().Lock();
        EXPECT_EQ(locked->syncSort, 0);
        EXPECT_EQ(locked->syncIgnoreOpen, 1);
        EXPECT_EQ(locked->syncShowNewImmed, 1);
    }
    // The refused folder is not in the history; only the confirmed one was added, above the line
    // stored at the start.
    EXPECT_EQ(ViewerFolderSync::ReadHistory(kProductKeyPath),
              (std::vector<std::u16string>{W(folder.Path("photos")), W(folder.Path("elsewhere"))}));
    // Shows that the confirmed watch really runs: the new picture joins the list and, as showNew
    // is still 1, goes on show.
    Copy(1, "photos/b.jpg");
    ASSERT_TRUE(win::test::PumpUntil([&] { return Names().size() == 2; }));
    EXPECT_EQ(Shown(), "b.jpg");
}
} // namespace folder_sync_test
