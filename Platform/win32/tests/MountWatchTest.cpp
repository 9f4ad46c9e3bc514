#include "FileTestSupport.h"

#include "Platform/win32/MountWatch.h"
#include "Platform/win32/Volumes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace mount_watch_test {

namespace
{
using Seen = std::vector<std::pair<win32::MountEvent, std::string>>;

class MountTable : public filetest::ScratchFolder
{
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        ::mkdir(Path("card").c_str(), 0755);
        ::mkdir(Path("stick").c_str(), 0755);
        Write({});
    }
    void TearDown() override
    {
        win32::SetMountTableFileForTests("");
        ScratchFolder::TearDown();
    }
    // The root file system and the named mounts below the scratch folder;
    // written whole and moved into place, as the kernel's table changes at once.
    void Write(const std::vector<std::string>& mounts)
    {
        std::string table = "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                            "22 21 0:21 / /proc rw,nosuid - proc proc rw\n";
        int id = 30;
        for (const auto& m : mounts)
            table += std::to_string(id++) + " 21 8:17 / " + Path(m) + " rw - vfat /dev/sdb1 rw\n";
        Put("mountinfo.new", table);
        std::filesystem::rename(Path("mountinfo.new"), Path("mountinfo"));
        win32::SetMountTableFileForTests(Path("mountinfo"));
    }
    std::string Root(const std::string& m) { return Path(m) + "/"; }
};

std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }
} // namespace

TEST_F(MountTable, pollReportsRemovedRootsThenAddedOnesInNameOrder)
{
    win32::MountWatch watch;
    Seen seen;
    auto record = [&](win32::MountEvent e, const std::u16string& root) { seen.emplace_back(e, N(root)); };
    EXPECT_EQ(watch.Poll(record), 0) << "the first poll only learns the roots";
    Write({"stick", "card"});
    EXPECT_EQ(watch.Poll(record), 2);
    Write({"stick"});
    EXPECT_EQ(watch.Poll(record), 1);
    EXPECT_EQ(watch.Poll(record), 0);
    Write({"card"});
    EXPECT_EQ(watch.Poll(record), 2);
    const Seen expected{
        {win32::MountEvent::Added, Root("card")},    {win32::MountEvent::Added, Root("stick")},
        {win32::MountEvent::Removed, Root("card")},  {win32::MountEvent::Removed, Root("stick")},
        {win32::MountEvent::Added, Root("card")},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(MountTable, givesTheRootsOfOneReadingWhileTheTableChanges)
{
    // Mounts come and go on another thread; each answer is one whole table:
    // the root file system is never missing from it.
    std::atomic<bool> stop{false};
    std::thread changer(
        [&]
        {
            for (int i = 0; !stop; ++i)
                Write(i % 2 ? std::vector<std::string>{"card", "stick"} : std::vector<std::string>{});
        });
    int withoutRoot = 0;
    for (int i = 0; i < 2000; ++i)
    {
        auto roots = win32::GetDriveRoots();
        if (std::find(roots.begin(), roots.end(), u"/") == roots.end())
            ++withoutRoot;
    }
    stop = true;
    changer.join();
    EXPECT_EQ(withoutRoot, 0);
}

TEST_F(MountTable, theWatchThreadWakesWhenTheTableChanges)
{
    win32::MountWatch watch;
    std::mutex m;
    std::condition_variable changed;
    Seen seen;
    // No interval: only a change of the table wakes the thread.
    ASSERT_TRUE(watch.Start(
        [&](win32::MountEvent e, const std::u16string& root) {
            std::lock_guard g(m);
            seen.emplace_back(e, N(root));
            changed.notify_all();
        },
        0));
    auto waitFor = [&](std::size_t n) {
        std::unique_lock lock(m);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return seen.size() >= n; });
    };
    Write({"card"});
    ASSERT_TRUE(waitFor(1));
    Write({});
    ASSERT_TRUE(waitFor(2));
    watch.Stop();
    std::lock_guard g(m);
    const Seen expected{{win32::MountEvent::Added, Root("card")}, {win32::MountEvent::Removed, Root("card")}};
    EXPECT_EQ(seen, expected);
}

TEST(AMountWatch, takesItsRootsFromTheGivenSourceAndStopsFromItsOwnListener)
{
    std::mutex m;
    std::vector<std::u16string> roots{u"/"};
    win32::MountWatch watch([&] {
        std::lock_guard g(m);
        return roots;
    });
    std::condition_variable done;
    bool stopped = false;
    ASSERT_TRUE(watch.Start(
        [&](win32::MountEvent e, const std::u16string& root) {
            EXPECT_EQ(e, win32::MountEvent::Added);
            EXPECT_EQ(root, u"/media/x/");
            watch.Stop();
            std::lock_guard g(m);
            stopped = true;
            done.notify_all();
        },
        5)); // a source without signals is looked at every 5 ms
    {
        std::lock_guard g(m);
        roots.push_back(u"/media/x/");
    }
    std::unique_lock lock(m);
    EXPECT_TRUE(done.wait_for(lock, std::chrono::seconds(20), [&] { return stopped; }));
}

TEST(AMountWatch, mayBeDestroyedByItsOwnListener)
{
    std::mutex m;
    std::vector<std::u16string> roots{u"/"};
    auto watch = std::make_unique<win32::MountWatch>([&] {
        std::lock_guard g(m);
        return roots;
    });
    std::condition_variable done;
    bool destroyed = false;
    ASSERT_TRUE(watch->Start(
        [&](win32::MountEvent, const std::u16string&) {
            watch.reset(); // the thread ends after this listener, touching nothing of the watch
            std::lock_guard g(m);
            destroyed = true;
            done.notify_all();
        },
        5));
    {
        std::lock_guard g(m);
        roots.push_back(u"/media/y/");
    }
    std::unique_lock lock(m);
    EXPECT_TRUE(done.wait_for(lock, std::chrono::seconds(20), [&] { return destroyed; }));
    EXPECT_EQ(watch, nullptr);
}

} // namespace mount_watch_test
