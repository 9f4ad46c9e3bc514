// The browser's folder watch over real folders: reports posted to a window,
// pausing and resuming around a file operation, folders that cannot be
// watched or that go; and the browser's own watch of the folder it shows.
#include "ShellTestSupport.h"

#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/FolderWatcher.h"
#include "Products/Lumio/app/Options.h"

#include <functional>
#include <map>
#include <set>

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

// The browser's refresh of a folder it shows, on the message clock: every
// report of a burst (a rename, a hundred files copied in) restarts the wait,
// and the folder is listed again once, a second after the last report.
TEST_F(FolderWatch, theBrowserListsAShownFolderAgainOnceASecondAfterTheLastReport)
{
    struct Case
    {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a rename", [this] { fs::rename(Path("one/a.jpg"), Path("one/b.jpg")); }},
        {"a hundred files copied in",
         [this] {
             for (int i = 0; i < 100; ++i)
                 fs::copy_file(Path("two/source.jpg"), Path("one/copy" + std::to_string(i) + ".jpg"));
         }},
    };
    Put("two/source.jpg", std::string(4096, 'x'));
    win::test::UseTestClock();
    for (const auto& c : cases)
    {
        Put("one/a.jpg", "a picture");
        CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
        ASSERT_NE(browser, nullptr);
        const auto refreshes = [&] {
            win::test::PumpUntilIdle();
            int count = 0;
            for (const std::string& line : Journal())
                count += line == "browser folder changed " + Path("one") ? 1 : 0;
            return count;
        };
        refreshes();
        c.change();
        ASSERT_TRUE(win::test::PumpUntil([&] { return !browser->GetFolderReports().empty(); }, kHangGuardMs)) << c.what;
        win::test::AdvanceClock(CBrowser::kFolderChangeDelay - 1);
        EXPECT_EQ(refreshes(), 0) << c.what;
        // A late report (a thread slow under load) came before this at the latest.
        win::test::AdvanceClock(CBrowser::kFolderChangeDelay + 1);
        EXPECT_EQ(refreshes(), 1) << c.what;
        SendMessageW(browser->GetSafeHwnd(), WM_CLOSE, 0, 0);
        win::test::PumpUntilIdle();
        fs::remove_all(Path("one"));
        fs::create_directories(Path("one"));
    }
    win::test::UseRealClock();
}

// A report names a folder by its exact path: a folder whose name differs
// from the shown one's only in case is another folder, and a late report of
// it does not list the shown one again.
TEST_F(FolderWatch, theBrowserTakesAReportOnlyForTheFolderOfExactlyThatPath)
{
    fs::create_directories(Path("Holiday"));
    fs::create_directories(Path("holiday"));
    win::test::UseTestClock();
    CBrowser* browser = App().CreateBrowser(W(Path("holiday")), TRUE);
    ASSERT_NE(browser, nullptr);
    Journal();
    const auto report = [&](const std::string& folder) {
        PostMessageW(browser->GetSafeHwnd(), WM_LUMIO_FOLDERCHANGED, 0,
                     reinterpret_cast<LPARAM>(new CFolderChange{W(Path(folder)), 1}));
        win::test::PumpUntilIdle();
        win::test::AdvanceClock(CBrowser::kFolderChangeDelay);
        win::test::PumpUntilIdle();
        std::vector<std::string> refreshed;
        for (const std::string& line : Journal())
            if (line.rfind("browser folder changed ", 0) == 0)
                refreshed.push_back(line.substr(std::string("browser folder changed ").size()));
        return refreshed;
    };
    EXPECT_EQ(report("Holiday"), std::vector<std::string>{});
    EXPECT_EQ(report("holiday"), std::vector<std::string>{Path("holiday")});
    win::test::UseRealClock();
}

// A shown folder deleted from outside: its watch's last report makes the
// browser leave it for the nearest folder above it that is still there.
TEST_F(FolderWatch, theBrowserLeavesAShownFolderDeletedFromOutside)
{
    fs::create_directories(Path("one/inner/deeper"));
    CBrowser* browser = App().CreateBrowser(W(Path("one/inner/deeper")), TRUE);
    ASSERT_NE(browser, nullptr);
    fs::remove_all(Path("one/inner"));
    ASSERT_TRUE(WaitFor(
        [&] {
            win::test::PumpUntilIdle();
            return N(browser->GetCurrentFolder()) == Path("one");
        },
        kHangGuardMs))
        << N(browser->GetCurrentFolder());
    EXPECT_FALSE(browser->IsWatchingFolder(W(Path("one/inner/deeper"))));
    EXPECT_TRUE(browser->IsWatchingFolder(W(Path("one"))));
}

// The browser renews its watch after every listing: a folder still shown
// keeps its running watch, so a change made just before a renewal, which
// that watch had not handed on yet, is still reported (a watch stopped and
// made again lost it: the stop wins over a change that comes with it, and
// the new watch sees only later ones).
TEST_F(FolderWatch, theBrowserKeepsTheWatchOfAFolderStillShownAcrossARenewal)
{
    CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(browser, nullptr);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(browser->IsWatchingFolder(W(Path("one"))));
    // Each round's change comes before the renewal, with no message between.
    for (int round = 0; round < 10; ++round)
    {
        const size_t before = browser->GetFolderReports().size();
        MakeMarker("one", "m" + std::to_string(round));
        browser->RenewWatchedFolders();
        ASSERT_TRUE(win::test::PumpUntil([&] { return browser->GetFolderReports().size() > before; }, kHangGuardMs))
            << "round " << round << ": the change before the renewal was never reported";
    }
    // A folder no longer shown is let go; the one shown instead is watched.
    browser->Navigate(W(Path("two")));
    EXPECT_FALSE(browser->IsWatchingFolder(W(Path("one"))));
    EXPECT_TRUE(browser->IsWatchingFolder(W(Path("two"))));
}

// Two hundred folders watched at once each report their own change.
TEST_F(FolderWatch, twoHundredWatchedFoldersEachReportTheirChange)
{
    constexpr int kFolders = 200;
    ReportWindow to;
    CFolderWatcher watcher;
    std::vector<std::u16string> folders;
    for (int i = 0; i < kFolders; ++i)
    {
        fs::create_directories(Path("many/f" + std::to_string(i)));
        folders.push_back(W(Path("many/f" + std::to_string(i))));
    }
    watcher.Watch(folders, to.Handle(), FALSE);
    for (int i = 0; i < kFolders; ++i)
        MakeMarker("many/f" + std::to_string(i), "m");
    ASSERT_TRUE(win::test::PumpUntil(
        [&] {
            std::set<std::string> distinct(to.reports.begin(), to.reports.end());
            return distinct.size() == size_t(kFolders);
        },
        kHangGuardMs));
    watcher.StopAll();
    for (const std::u16string& folder : folders)
        EXPECT_FALSE(watcher.IsWatching(folder));
}

} // namespace folder_watcher_test
