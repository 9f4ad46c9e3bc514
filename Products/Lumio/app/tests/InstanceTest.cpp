// The single-instance manager: request texts run in this process, and real
// Lumio12 processes as later starts handing their command lines to a first
// instance that is this test (its own registry and runtime folder).
#include "ShellTestSupport.h"

#include "Platform/win32/NamedObjects.h"
#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Sync.h"
#include "Products/Lumio/app/InstanceManager.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/TrayWnd.h"

namespace instance_test {

using namespace shelltest;

namespace
{
class Instance : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        App();
        Put("a.jpg");
        Put("b.jpg");
        for (const char* folder : {"one", "two", "three", "four"})
            fs::create_directories(Path(folder));
    }
    int Execute(const std::string& text) { return App().GetInstanceManager().ExecuteRequest(W(text)); }
    std::u16string RequestKey() const { return std::u16string(LUMIO_PRODUCT_KEY) + u"\\XCH"; }
    // The names and texts waiting under the request key.
    std::vector<std::pair<std::string, std::string>> Waiting()
    {
        std::vector<std::pair<std::string, std::string>> out;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, RequestKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return out;
        for (DWORD i = 0;; ++i)
        {
            WCHAR name[64];
            DWORD length = 64, type = 0, size = 0;
            if (RegEnumValueW(key, i, name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
                break;
            std::u16string text(size / 2, u'\0');
            RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
            while (!text.empty() && text.back() == 0)
                text.pop_back();
            out.emplace_back(N(std::u16string(name, length)), N(text));
        }
        RegCloseKey(key);
        return out;
    }
    std::string program;
};
} // namespace

TEST_F(Instance, runsEachKindOfRequestText)
{
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewerViewAll", 0);
    const std::string a = "\"" + Path("a.jpg") + "\"", b = "\"" + Path("b.jpg") + "\"";
    const std::string name30 = "open-" + std::string(25, 'x');
    const std::string name29 = "open-" + std::string(24, 'x');
    const struct
    {
        std::string text;
        int result;
        std::vector<std::string> journal;
    } cases[] = {
        {"[cmd-line()]", 1, {"browser new", "browser folder "}},
        {"[Cmd-Line(\"" + Path("one") + "\")]", 1, {"browser new", "browser folder " + Path("one")}},
        {"[cmd-line(\"" + Path("one") + "\")] and more", 1, {"browser new", "browser folder " + Path("one")}},
        {"[open(" + a + " " + b + ")]", 1, {"viewer new", "viewer open flags 2 add 0 " + Path("a.jpg") + " " + Path("b.jpg")}},
        {"[open -viewall(" + a + ")]", 1, {"viewer new", "viewer open flags 3 add 0 " + Path("a.jpg")}},
        {"[open -add(" + a + ")]", 1, {"viewer new", "viewer open flags 2 add 1 " + Path("a.jpg")}},
        {"[open -add -noadd(" + a + ")]", 1, {"viewer new", "viewer open flags 2 add 0 " + Path("a.jpg")}},
        {"[" + name29 + "(" + a + ")]", 1, {"viewer new", "viewer open flags 2 add 0 " + Path("a.jpg")}},
        {"[" + name30 + "(" + a + ")]", 0, {}},
        {"[OPEN(" + a + ")]", 0, {}},
        {"[open()]", 0, {}},
        {"[open(no quotes)]", 0, {}},
        {"[edit(" + a + ")]", 0, {}},
        {"[other(x)]", 0, {}},
        {"cmd-line(x)", 0, {}},
        {"[cmd-line", 0, {}},
        {"[cmd-line(x", 0, {}},
        {"(x)[cmd-line]", 0, {}},
        {"[cmd-line)(x", 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        app.reset();
        App();
        Journal();
        EXPECT_EQ(Execute(c.text), c.result);
        EXPECT_EQ(Journal(), c.journal);
    }
}

TEST_F(Instance, aBusyProgramRefusesRequestsWithText11)
{
    App().BlockInstanceRequests(TRUE);
    EXPECT_EQ(Execute("[cmd-line()]"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(N(boxes[0].text), "Lumio is busy with a long operation. Try again when it has finished.");
    EXPECT_EQ(Journal(), std::vector<std::string>{"message " + N(boxes[0].text)});
    App().BlockInstanceRequests(FALSE);
    EXPECT_EQ(Execute("[cmd-line()]"), 1);
}

TEST_F(Instance, aRequestLeftByACrashedRunIsDeletedUnread)
{
    SetText(HKEY_CURRENT_USER, RequestKey().c_str(), u"1234", u"[cmd-line(\"" + W(Path("one")) + u"\")]");
    CInstanceManager& manager = App().GetInstanceManager();
    manager.Initialize(LUMIO_PRODUCT_KEY, u"");
    ASSERT_TRUE(manager.IsFirstInstance());
    EXPECT_TRUE(Waiting().empty());
    EXPECT_EQ(manager.QueuedCount(), 0u);
    CTrayWnd tray;
    ASSERT_TRUE(tray.Create());
    manager.ReleaseQueue(tray.GetSafeHwnd());
    EXPECT_TRUE(Journal().empty());
}

TEST_F(Instance, laterStartsHandOverAndRunInOrder)
{
    program = ProgramFolder("program");
    CInstanceManager& manager = App().GetInstanceManager();
    manager.Initialize(LUMIO_PRODUCT_KEY, u"");
    ASSERT_TRUE(manager.IsFirstInstance());

    // While this instance is still starting, two later starts queue their
    // command lines; each ends without a catalog of its own.
    for (const char* folder : {"one", "two"})
    {
        const std::size_t before = manager.QueuedCount();
        const pid_t later = Launch(program, {Path(folder)});
        EXPECT_EQ(Wait(later), 0);
        EXPECT_TRUE(WaitFor([&] { return manager.QueuedCount() == before + 1; }));
    }
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(FileJournal().empty()) << "a later start touched a catalog or opened a frame";

    CTrayWnd tray;
    ASSERT_TRUE(tray.Create());
    manager.ReleaseQueue(tray.GetSafeHwnd());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"browser new", "browser folder " + Path("one"),
                                                   "browser folder " + Path("two")}));

    // Once ready, two starts at the same moment: both arrive, one after the other.
    const pid_t third = Launch(program, {Path("three")});
    const pid_t fourth = Launch(program, {Path("four")});
    std::vector<std::string> seen;
    EXPECT_TRUE(win::test::PumpUntil(
        [&] {
            for (auto& line : Narrow(TakeFrameJournal()))
                seen.push_back(line);
            return seen.size() >= 2;
        },
        kHangGuardMs));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"browser folder " + Path("four"), "browser folder " + Path("three")}));
    EXPECT_EQ(Wait(third), 0);
    EXPECT_EQ(Wait(fourth), 0);
    EXPECT_TRUE(Waiting().empty());
}

TEST_F(Instance, aStartRacingTheFirstsStartStillArrives)
{
    program = ProgramFolder("program");
    // The first instance has made its mutex but not yet its write token.
    struct Handles
    {
        HANDLE mutex = nullptr, token = nullptr;
        ~Handles()
        {
            for (HANDLE h : {mutex, token})
                if (h)
                    CloseHandle(h);
        }
    } first;
    first.mutex = CreateMutexW(nullptr, FALSE, LUMIO_INSTANCE_MUTEX);
    ASSERT_NE(first.mutex, nullptr);
    const pid_t later = Launch(program, {Path("one")});
    // The later start keeps the mutex's file open once it knows it is not
    // first, and then looks for the token.
    const std::string mutexFile = win32::NamedObjectPath("mutex", LUMIO_INSTANCE_MUTEX);
    EXPECT_TRUE(WaitFor([&] {
        std::error_code e;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(later) + "/fd", e))
        {
            std::error_code r;
            if (fs::read_symlink(fd.path(), r).string().rfind(mutexFile, 0) == 0)
                return true;
        }
        return false;
    }));
    // Now the token appears; the later start takes it and writes.
    first.token = CreateSemaphoreW(nullptr, 1, 1, LUMIO_ALLOW_WRITE_SEMAPHORE);
    ASSERT_NE(first.token, nullptr);
    EXPECT_EQ(Wait(later), 0);
    win32::CloseRegistryHives();
    const auto waiting = Waiting();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].second, "[cmd-line(\"" + Path("one") + "\")]");
}

TEST_F(Instance, shutdownDropsWhatNeverReachedAMainWindow)
{
    CInstanceManager& manager = App().GetInstanceManager();
    manager.Initialize(LUMIO_PRODUCT_KEY, u"");
    ASSERT_TRUE(manager.IsFirstInstance());
    SetText(HKEY_CURRENT_USER, RequestKey().c_str(), u"77", u"[cmd-line(\"" + W(Path("one")) + u"\")]");
    ASSERT_TRUE(WaitFor([&] { return manager.QueuedCount() == 1; }));
    EXPECT_TRUE(Waiting().empty());
    manager.Shutdown();
    EXPECT_EQ(manager.QueuedCount(), 0u);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(Instance, aRequestForAClosedMainWindowIsDropped)
{
    CInstanceManager& manager = App().GetInstanceManager();
    manager.Initialize(LUMIO_PRODUCT_KEY, u"");
    {
        CTrayWnd tray;
        ASSERT_TRUE(tray.Create());
        manager.ReleaseQueue(tray.GetSafeHwnd());
    }
    SetText(HKEY_CURRENT_USER, RequestKey().c_str(), u"78", u"[cmd-line(\"" + W(Path("one")) + u"\")]");
    ASSERT_TRUE(WaitFor([&] { return Waiting().empty(); }));
    EXPECT_TRUE(Journal().empty());
}

} // namespace instance_test
