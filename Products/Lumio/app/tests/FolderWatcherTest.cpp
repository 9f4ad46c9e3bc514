// The browser's folder watch over real folders: reports posted to a window,
// pausing and resuming around a file operation, folders that cannot be
// watched or that go; and the browser's own watch of the folder it shows.
#include "ShellTestSupport.h"

#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/FolderWatcher.h"
#include "Products/Lumio/app/Options.h"

#include <map>

namespace folder_watcher_test {

using namespace shelltest;

namespace
{
// A window that keeps the folders reported to it, in order.
class ReportWindow
{
public:
    ReportWindow()
    {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &Proc;
            wc.lpszClassName = u"FolderWatcherTestReports";
            return RegisterClassW(&wc) != 0;
        }();
        (void)registered;
        window = CreateWindowExW(0, u"FolderWatcherTestReports", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                 nullptr);
        Windows()[window] = this;
    }
    ~ReportWindow()
    {
        Windows().erase(window);
        DestroyWindow(window);
    }
    HWND Handle() const { return window; }
    // Pumps until `count` reports arrived; false when none more came.
    bool WaitFor(size_t count)
    {
        return win::test::PumpUntil([&] { return reports.size() >= count; }, kHangGuardMs);
    }
    std::vector<std::string> reports;
    std::vector<int> delays;

private:
    static std::map<HWND, ReportWindow*>& Windows()
    {
        static std::map<HWND, ReportWindow*> windows;
        return windows;
    }
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_LUMIO_FOLDERCHANGED)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        std::unique_ptr<CFolderChange> change(reinterpret_cast<CFolderChange*>(lParam));
        if (auto found = Windows().find(hwnd); found != Windows().end() && change)
        {
            found->second->reports.push_back(N(change->path));
            found->second->delays.push_back(change->delay);
        }
        return 0;
    }
    HWND window = nullptr;
};

class FolderWatch : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        fs::create_directories(Path("one"));
        fs::create_directories(Path("two"));
    }
    // One folder made inside: a single change of names.
    void MakeMarker(const std::string& folder, const std::string& name) { fs::create_directory(Path(folder + "/" + name)); }
};
} // namespace

TEST_F(FolderWatch, aChangeInAWatchedFolderIsReportedWithItsPathAndTheMergingDelay)
{
    ReportWindow to;
    CFolderWatcher watcher;
    watcher.Watch({W(Path("one")), u"", W(Path("two"))}, to.Handle(), /*resume=*/FALSE);
    EXPECT_TRUE(watcher.IsWatching(W(Path("one"))));
    EXPECT_TRUE(watcher.IsWatching(W(Path("two"))));
    MakeMarker("two", "m");
    ASSERT_TRUE(to.WaitFor(1));
    EXPECT_EQ(to.reports, std::vector<std::string>{Path("two")});
    EXPECT_EQ(to.delays, std::vector<int>{1});
    // A folder below a watched one is not watched.
    MakeMarker("two/m", "deeper");
    MakeMarker("one", "n");
    ASSERT_TRUE(to.WaitFor(2));
    EXPECT_EQ(to.reports.back(), Path("one")) << "nothing from the folder below";
}

TEST_F(FolderWatch, aPausedFolderReportsNothingOfTheOperationAndTheResumeWatchesAgain)
{
    ReportWindow to;
    CFolderWatcher watcher;
    const std::vector<std::u16string> one{W(Path("one"))};
    watcher.Watch(one, to.Handle(), FALSE);
    EXPECT_EQ(watcher.Unwatch(one, /*pause=*/TRUE), 1);
    EXPECT_FALSE(watcher.IsWatching(one[0]));
    Put("one/copied.jpg", "the operation's file");
    fs::rename(Path("one/copied.jpg"), Path("one/renamed.jpg"));
    watcher.Watch(one, to.Handle(), /*resume=*/TRUE);
    EXPECT_TRUE(watcher.IsWatching(one[0]));
    // The next outside change is the first report: the operation's came never.
    MakeMarker("one", "outside");
    ASSERT_TRUE(to.WaitFor(1));
    EXPECT_EQ(to.reports, std::vector<std::string>{Path("one")});
    EXPECT_EQ(watcher.Unwatch(one, TRUE), 1);
    EXPECT_EQ(watcher.Unwatch(one, TRUE), 0) << "no watch runs any more";
}

TEST_F(FolderWatch, aFolderWatchedOrUnwatchedNormallyWhilePausedIsNotStartedByTheResume)
{
    ReportWindow to;
    CFolderWatcher watcher;
    const std::vector<std::u16string> one{W(Path("one"))};
    watcher.Watch(one, to.Handle(), FALSE);
    ASSERT_EQ(watcher.Unwatch(one, TRUE), 1);
    // Unwatched normally meanwhile (the browser left the folder): the resume starts nothing.
    watcher.Unwatch(one, FALSE);
    watcher.Watch(one, to.Handle(), TRUE);
    EXPECT_FALSE(watcher.IsWatching(one[0]));

    // Watched normally meanwhile: that watch stays the only one.
    watcher.Watch(one, to.Handle(), FALSE);
    ASSERT_EQ(watcher.Unwatch(one, TRUE), 1);
    watcher.Watch(one, to.Handle(), FALSE);
    watcher.Watch(one, to.Handle(), TRUE);
    EXPECT_TRUE(watcher.IsWatching(one[0]));
    MakeMarker("one", "m");
    ASSERT_TRUE(to.WaitFor(1));
    EXPECT_EQ(to.reports, std::vector<std::string>{Path("one")});
    watcher.Unwatch(one, FALSE);
    EXPECT_FALSE(watcher.IsWatching(one[0])) << "no second watch of the folder is left running";
}

TEST_F(FolderWatch, aMissingFolderIsNotWatchedAndAFolderThatGoesIsReportedOnceAndDropped)
{
    ReportWindow to;
    CFolderWatcher watcher;
    watcher.Watch({W(Path("missing"))}, to.Handle(), FALSE);
    EXPECT_FALSE(watcher.IsWatching(W(Path("missing"))));
    EXPECT_EQ(watcher.Unwatch({W(Path("missing"))}, TRUE), 0);

    watcher.Watch({W(Path("two"))}, to.Handle(), FALSE);
    fs::remove_all(Path("two"));
    ASSERT_TRUE(to.WaitFor(1));
    EXPECT_EQ(to.reports, std::vector<std::string>{Path("two")});
    EXPECT_TRUE(win::test::PumpUntil([&] { return !watcher.IsWatching(W(Path("two"))); }, kHangGuardMs));
}

TEST_F(FolderWatch, theBrowserWatchesTheFolderItShowsUnlessAutoRefreshIsOffAndSuspendsItForItsOwnChanges)
{
    CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->IsWatchingFolder(W(Path("one"))));
    browser->Navigate(W(Path("two")));
    EXPECT_FALSE(browser->IsWatchingFolder(W(Path("one"))));
    EXPECT_TRUE(browser->IsWatchingFolder(W(Path("two"))));

    // Its own change, inside the suspension, is not reported; the next one
    // from outside is, and is handled a second after the last report.
    browser->StopWatchingFolders();
    EXPECT_FALSE(browser->IsWatchingFolder(W(Path("two"))));
    Put("two/own.jpg");
    browser->StartWatchingFolders();
    EXPECT_TRUE(browser->IsWatchingFolder(W(Path("two"))));
    Journal();
    MakeMarker("two", "outside");
    ASSERT_TRUE(win::test::PumpUntil([&] { return !browser->GetFolderReports().empty(); }, kHangGuardMs));
    EXPECT_EQ(Narrow(browser->GetFolderReports()), std::vector<std::string>{Path("two")});
    ASSERT_TRUE(WaitFor(
        [&] {
            win::test::PumpUntilIdle();
            for (const std::string& line : Journal())
                if (line == "browser folder changed " + Path("two"))
                    return true;
            return false;
        },
        kHangGuardMs));

    // With "AutoRefresh" off no folder is watched.
    browser->GetOptions()->GetFileListOptions().Lock()->autoRefresh = 0;
    browser->Navigate(W(Path("one")));
    EXPECT_FALSE(browser->IsWatchingFolder(W(Path("one"))));
    EXPECT_FALSE(browser->IsWatchingFolder(W(Path("two"))));
    browser->GetOptions()->GetFileListOptions().Lock()->autoRefresh = 1;
}

} // namespace folder_watcher_test
