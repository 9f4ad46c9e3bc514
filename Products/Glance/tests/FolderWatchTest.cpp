// The frame's folder watch: changes anywhere in the folder's tree reach the
// window as GLM_FOLDERCHANGED; one watch at a time; a watch whose folder went
// ends and makes room for the next.
#include "GlanceTestSupport.h"

#include "Products/Glance/FolderWatcher.h"
#include "Products/Glance/Win.h"

#include <chrono>
#include <cstdio>

namespace folder_watch_test {

using namespace glancetest;

namespace
{
class Target : public CWin
{
public:
    Target() { CreateEx(0, u"GlanceWatchTarget", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr); }
    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == GLM_FOLDERCHANGED)
            ++changes;
        return CWin::WndProc(window, msg, wParam, lParam);
    }
    int changes = 0;
};

class FolderWatch : public ::testing::Test
{
protected:
    void SetUp() override { SetUpProcess(); }
    Scratch scratch;
    CApp app{nullptr};
};
} // namespace

TEST_F(FolderWatch, aFileMadeInASubFolderReachesTheWindow)
{
    scratch.Put("sub/old.jpg", "x");
    Target target;
    glance::CFolderWatcher watcher;
    watcher.Watch(scratch.WPath("").c_str(), target.GetHwnd());
    ASSERT_TRUE(watcher.IsWatching());
    const auto made = std::chrono::steady_clock::now();
    scratch.Put("sub/new.jpg", "x");
    ASSERT_TRUE(win::test::PumpUntil([&] { return target.changes > 0; }, 30000));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - made).count();
    std::printf("GLM_FOLDERCHANGED arrived %lld ms after the file was made\n", static_cast<long long>(ms));
    watcher.Stop();
    EXPECT_FALSE(watcher.IsWatching());
}

TEST_F(FolderWatch, takesOneWatchAtATimeAndAnotherAfterItsFolderWent)
{
    scratch.Put("one/a.jpg", "x");
    scratch.Put("two/a.jpg", "x");
    Target first, second;
    glance::CFolderWatcher watcher;
    watcher.Watch(u"", first.GetHwnd());
    EXPECT_FALSE(watcher.IsWatching()) << "an empty folder is not watched";
    watcher.Watch(scratch.WPath("one").c_str(), first.GetHwnd());
    watcher.Watch(scratch.WPath("two").c_str(), second.GetHwnd()); // ignored: one runs
    scratch.Put("two/b.jpg", "x");
    scratch.Put("one/b.jpg", "x");
    ASSERT_TRUE(win::test::PumpUntil([&] { return first.changes > 0; }, 30000));
    EXPECT_EQ(second.changes, 0);
    // The watched folder goes: its watch ends, and the next one runs.
    fs::remove_all(scratch.Path("one"));
    ASSERT_TRUE(win::test::PumpUntil([&] { return !watcher.IsWatching(); }, 30000));
    watcher.Watch(scratch.WPath("two").c_str(), second.GetHwnd());
    EXPECT_TRUE(watcher.IsWatching());
    scratch.Put("two/c.jpg", "x");
    EXPECT_TRUE(win::test::PumpUntil([&] { return second.changes > 0; }, 30000));
    watcher.Stop();
    watcher.Stop(); // nothing left to stop
}

} // namespace folder_watch_test
