#include "Platform/win32/Registry.h"

#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "RegistryTestSupport.h"
#include "WaitTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <thread>

namespace registry_notify_test {

using lumiotest::FreshRegistry;

namespace
{
// Generous: only a lost notification should ever hit it.
constexpr DWORD kPatience = 10000;

struct Event
{
    HANDLE h = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ~Event() { CloseHandle(h); }
    bool Signalled(DWORD ms = 0) const { return WaitForSingleObject(h, ms) == WAIT_OBJECT_0; }
};

struct Key
{
    HKEY h = nullptr;
    ~Key()
    {
        if (h)
            RegCloseKey(h);
    }
    HKEY* operator&() { return &h; }
    operator HKEY() const { return h; }
};

LONG SetDword(HKEY key, const WCHAR* name, DWORD v)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
}

constexpr DWORD kFilter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;

class AKeyChangeRequest : public FreshRegistry
{
protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\XCH", &watched), ERROR_SUCCESS);
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Elsewhere", &elsewhere), ERROR_SUCCESS);
    }
    // Proves that every change made so far has been looked at: a request on
    // another key, changed after them, has fired. Requests that are still
    // quiet then were passed over, not merely not reached yet.
    void Settle()
    {
        Event sentinel;
        ASSERT_EQ(RegNotifyChangeKeyValue(elsewhere, FALSE, kFilter, sentinel.h, TRUE), ERROR_SUCCESS);
        ASSERT_EQ(SetDword(elsewhere, u"Tick", ++ticks), ERROR_SUCCESS);
        ASSERT_TRUE(sentinel.Signalled(kPatience));
    }

    Key watched, elsewhere;
    DWORD ticks = 0;
};
} // namespace

TEST_F(AKeyChangeRequest, signalsOnceWhenAValueOfTheKeyIsSet)
{
    Event ev;
    ASSERT_EQ(RegNotifyChangeKeyValue(watched, FALSE, kFilter, ev.h, TRUE), ERROR_SUCCESS);
    Settle();
    EXPECT_FALSE(ev.Signalled()) << "nothing changed yet";
    ASSERT_EQ(SetDword(watched, u"[cmd-line(/v)]", 1), ERROR_SUCCESS);
    ASSERT_TRUE(ev.Signalled(kPatience));
    ASSERT_EQ(SetDword(watched, u"again", 1), ERROR_SUCCESS);
    Settle();
    EXPECT_FALSE(ev.Signalled()) << "a request is answered once";
}

TEST_F(AKeyChangeRequest, forTheSubtreeSeesChangesBelowAndTheKeyAloneDoesNot)
{
    Key grandchild;
    ASSERT_EQ(RegCreateKeyW(watched, u"Child\\Grandchild", &grandchild), ERROR_SUCCESS);
    Event tree, own;
    ASSERT_EQ(RegNotifyChangeKeyValue(watched, TRUE, kFilter, tree.h, TRUE), ERROR_SUCCESS);
    ASSERT_EQ(RegNotifyChangeKeyValue(watched, FALSE, kFilter, own.h, TRUE), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(grandchild, u"Deep", 1), ERROR_SUCCESS);
    ASSERT_TRUE(tree.Signalled(kPatience));
    Settle();
    EXPECT_FALSE(own.Signalled());
    // A sub-key added directly is a change of the key's names.
    Key added;
    ASSERT_EQ(RegCreateKeyW(watched, u"Added", &added), ERROR_SUCCESS);
    EXPECT_TRUE(own.Signalled(kPatience));
}

TEST_F(AKeyChangeRequest, signalsWhenTheKeyIsDeletedOrClosed)
{
    Key doomed, closed;
    ASSERT_EQ(RegCreateKeyW(watched, u"Doomed", &doomed), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyW(watched, u"Closed", &closed), ERROR_SUCCESS);
    Event onDelete, onClose;
    ASSERT_EQ(RegNotifyChangeKeyValue(doomed, FALSE, kFilter, onDelete.h, TRUE), ERROR_SUCCESS);
    ASSERT_EQ(RegNotifyChangeKeyValue(closed, TRUE, kFilter, onClose.h, TRUE), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(watched, u"Doomed"), ERROR_SUCCESS);
    EXPECT_TRUE(onDelete.Signalled(kPatience));
    EXPECT_FALSE(onClose.Signalled());
    ASSERT_EQ(RegCloseKey(closed.h), ERROR_SUCCESS);
    closed.h = nullptr;
    EXPECT_TRUE(onClose.Signalled()) << "closing answers the request at once";
}

TEST_F(AKeyChangeRequest, refusesBadArgumentsAndKeysWithoutNotifyAccess)
{
    Event ev;
    Key queryOnly;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Elsewhere", 0, KEY_QUERY_VALUE, &queryOnly), ERROR_SUCCESS);
    EXPECT_EQ(RegNotifyChangeKeyValue(queryOnly, FALSE, kFilter, ev.h, TRUE), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegNotifyChangeKeyValue(watched, FALSE, kFilter, nullptr, TRUE), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegNotifyChangeKeyValue(watched, FALSE, 0, ev.h, TRUE), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegNotifyChangeKeyValue(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x7770)), FALSE, kFilter, ev.h,
                                      TRUE),
              ERROR_INVALID_HANDLE);
}

TEST_F(AKeyChangeRequest, madeSynchronouslyReturnsAfterTheChange)
{
    std::atomic<bool> returned{false};
    std::atomic<LONG> result{-1};
    std::atomic<DWORD> waiterId{0};
    std::thread waiter([&] {
        waiterId = GetCurrentThreadId();
        result = RegNotifyChangeKeyValue(watched, FALSE, kFilter, nullptr, FALSE);
        returned = true;
    });
    // It waits, with nothing changed yet.
    EXPECT_TRUE(lumiotest::PollUntil([&] { return returned || lumiotest::AsleepInWait(waiterId); }));
    EXPECT_FALSE(returned.load()) << "it returned before any change";
    // Keep changing the key until it returns (bounded, for a lost
    // notification).
    for (int i = 0; i < 1000 && !returned; ++i)
    {
        ASSERT_EQ(SetDword(watched, u"Poke", static_cast<DWORD>(i)), ERROR_SUCCESS);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!returned)
        RegCloseKey(watched); // releases the waiter so that the test can end
    waiter.join();
    EXPECT_EQ(result.load(), ERROR_SUCCESS);
}

TEST_F(AKeyChangeRequest, isWokenByTheWriteOfAnotherProcessWhileThatProcessRuns)
{
    Key shared;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Shared", &shared), ERROR_SUCCESS);
    Event ev;
    ASSERT_EQ(RegNotifyChangeKeyValue(shared, TRUE, kFilter, ev.h, TRUE), ERROR_SUCCESS);
    std::string hold = dir + "/hold";
    pid_t child = lumiotest::StartChild("ARegistryWriter.*",
                                         {"LUMIO_TEST_SHARED_REGISTRY=" + dir, "LUMIO_TEST_WRITER=other",
                                          "LUMIO_TEST_WRITES=1", "LUMIO_TEST_HOLD=" + hold});
    ASSERT_GT(child, 0);
    // The child says when it has written, and lives on meanwhile.
    struct stat st;
    for (int i = 0; i < 3000 && ::stat(hold.c_str(), &st) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The child stays until the wait is over, so only its write can wake the request.
    bool woken = ev.Signalled(kPatience);
    ::unlink(hold.c_str());
    ASSERT_EQ(lumiotest::WaitChild(child), 0);
    EXPECT_TRUE(woken) << "the write of a running process wakes the request";
    DWORD v = 99, size = 4;
    EXPECT_EQ(RegQueryValueExW(shared, u"other-0", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(v, 0u);
}

// A thread inside a write group holds its hive; the notification thread,
// woken by a change in the hive's folder meanwhile, must not hold the
// notifier while it waits for that hive, or the group's next closed key
// (which ends the key's requests) waits for it in turn and both hang. Run
// in a child process, so that a hang ends in a failure instead of a stuck test.
using AKeyClosedInAWriteGroup = FreshRegistry;

TEST_F(AKeyClosedInAWriteGroup, whileTheHiveFolderChangesDoesNotHangTheProgram)
{
    if (!std::getenv("LUMIO_TEST_GROUP_CLOSER"))
    {
        const pid_t child = lumiotest::StartChild("AKeyClosedInAWriteGroup.*", {"LUMIO_TEST_GROUP_CLOSER=1"});
        ASSERT_GT(child, 0);
        int status = 0;
        pid_t ended = 0;
        // A hang guard only: the rounds take well under a second when sound.
        for (int i = 0; i < 6000 && (ended = ::waitpid(child, &status, WNOHANG)) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (ended == 0)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the program hung: a key closed in a write group waited for the notification thread";
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return;
    }
    Key watched;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Closer", &watched), ERROR_SUCCESS);
    const std::string nudge = dir + "/nudge";
    for (DWORD round = 0; round < 200; ++round)
    {
        Event ev;
        ASSERT_EQ(RegNotifyChangeKeyValue(watched, TRUE, kFilter, ev.h, TRUE), ERROR_SUCCESS);
        {
            win32::RegistryWriteGroup group(watched);
            ASSERT_EQ(group.Status(), ERROR_SUCCESS);
            // A change in the hive's folder wakes the notification thread,
            // which looks at the request while the group holds the hive.
            std::FILE* f = std::fopen(nudge.c_str(), "a");
            ASSERT_NE(f, nullptr);
            std::fputc('x', f);
            std::fclose(f);
            for (int i = 0; i < 200; ++i)
            {
                Key sub;
                ASSERT_EQ(RegCreateKeyW(watched, u"Sub", &sub), ERROR_SUCCESS);
            }
            ASSERT_EQ(SetDword(watched, u"Round", round), ERROR_SUCCESS);
        }
        EXPECT_TRUE(ev.Signalled(kPatience)) << "round " << round;
    }
}

} // namespace registry_notify_test
