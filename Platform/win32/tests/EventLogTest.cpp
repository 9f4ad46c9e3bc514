/*
 * Checks that event reports reach their destination: a test sink that receives the whole record, a
 * syslog socket that receives one line, or the console when no daemon answers. FakeSyslog binds a
 * datagram socket in a temporary folder and points the event log at it for as long as the object
 * lives. The sink and the socket path are settings shared by the process, so each test that
 * changes them puts them back before the next one runs.
 */
#include "Platform/win32/EventLog.h"

#include "Platform/win32/KernelObject.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace event_log_test {

namespace
{
// A datagram socket standing in for the syslog daemon.
class FakeSyslog
{
public:
    FakeSyslog()
    {
        dir = lumiotest::MakeTempFolder("syslog");
        path_ = dir + "/log";
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // Zeroed first, and the copy below leaves the last byte alone, so the path stays
        // NUL-terminated.
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        // The result is kept rather than asserted here, so that a test can stop on Bound() before
        // it trusts what it reads.
        bound = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        win32::SetEventLogSocketForTests(path_.c_str());
    }
    ~FakeSyslog()
    {
        // The path is reset before the socket goes away, so later reports are not sent to a
        // removed file.
        win32::SetEventLogSocketForTests(nullptr);
        ::close(fd_);
        ::unlink(path_.c_str());
        ::rmdir(dir.c_str());
    }
    bool Bound() const { return bound; }
    // The next datagram, or "" when none is waiting.
    std::string Next()
    {
        char buffer[4096];
        // Does not block, so an empty queue gives -1 and the result is an empty string. One call
        // takes one whole datagram, which lets a test count reports.
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
    // Removes the socket but leaves the event log pointed at its path, so sending fails and no
    // real daemon is reached instead.
    void StopListening()
    {
        ::close(fd_);
        ::unlink(path_.c_str());
        // Keeps the destructor from closing the old number, which the process may have given to
        // another file by then.
        fd_ = -1;
    }

private:
    std::string dir, path_;
    int fd_ = -1;
    bool bound = false;
};

std::string Pid() { return std::to_string(::getpid()); }
} // namespace

TEST(AnEventSource, isOpenedOnlyOnTheLocalComputerWithAName)
{
    HANDLE source = RegisterEventSourceW(nullptr, u"Lumio");
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(DeregisterEventSource(source));
    // The first call ended the handle, so closing it twice is reported as an error.
    EXPECT_FALSE(DeregisterEventSource(source));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    HANDLE empty = RegisterEventSourceW(u"", u"Lumio");
    ASSERT_NE(empty, nullptr);
    DeregisterEventSource(empty);

    EXPECT_EQ(RegisterEventSourceW(u"OTHERHOST", u"Lumio"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
    EXPECT_EQ(RegisterEventSourceW(nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RegisterEventSourceW(nullptr, u""), nullptr);
}

TEST(AnEventReport, reachesTheTestSinkWithEveryField)
{
    std::vector<win32::EventLogRecord> seen;
    win32::SetEventLogSinkForTests([&](const win32::EventLogRecord& r) { seen.push_back(r); });
    HANDLE source = RegisterEventSourceW(nullptr, u"ThreadLib");
    LPCWSTR strings[2] = {u"first", u"second"};
    const BYTE data[3] = {1, 2, 3};
    EXPECT_TRUE(ReportEventW(source, EVENTLOG_WARNING_TYPE, 7, 1234, nullptr, 2, 3, strings, (LPVOID)data));
    DeregisterEventSource(source);
    // The sink refers to the local vector, so it has to be removed before the test returns.
    win32::SetEventLogSinkForTests(nullptr);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].source, u"ThreadLib");
    EXPECT_EQ(seen[0].type, EVENTLOG_WARNING_TYPE);
    EXPECT_EQ(seen[0].category, 7);
    EXPECT_EQ(seen[0].eventId, 1234u);
    EXPECT_EQ(seen[0].strings, (std::vector<std::u16string>{u"first", u"second"}));
    EXPECT_EQ(seen[0].data, (std::vector<BYTE>{1, 2, 3}));
}

TEST(AnEventReport, refusesAClosedSourceAndMissingStringsOrData)
{
    HANDLE source = RegisterEventSourceW(nullptr, u"Lumio");
    LPCWSTR one[1] = {u"x"};
    // One string is announced but the array is null. The later call with 4 data bytes and a null
    // data pointer is refused in the same way.
    EXPECT_FALSE(ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 4, one, nullptr));
    DeregisterEventSource(source);
    // The arguments are now complete, so the closed source alone causes the refusal.
    EXPECT_FALSE(ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, one, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReportEventW(nullptr, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, one, nullptr));
}

TEST(AnEventReport, goesToSyslogAsOneLineWithTheSeverityOfItsType)
{
    FakeSyslog syslog;
    ASSERT_TRUE(syslog.Bound());
    struct Case
    {
        WORD type;
        int priority; // facility user (8) + severity
    };
    // An error, for example, is 8 + 3 = 11, so its line must begin with <11>. Both audit failure
    // and warning map to severity 4.
    const Case cases[] = {
        {EVENTLOG_ERROR_TYPE, 8 + 3},       {EVENTLOG_WARNING_TYPE, 8 + 4}, {EVENTLOG_AUDIT_FAILURE, 8 + 4},
        {EVENTLOG_INFORMATION_TYPE, 8 + 6}, {EVENTLOG_SUCCESS, 8 + 6},      {EVENTLOG_AUDIT_SUCCESS, 8 + 6},
    };
    HANDLE source = RegisterEventSourceW(nullptr, u"ThreadLib");
    for (const Case& c : cases)
    {
        LPCWSTR strings[2] = {u"ThreadLib::Thread Exception::Indexer", u"caf\u00e9"};
        ASSERT_TRUE(ReportEventW(source, c.type, 0, 0, nullptr, 2, 0, strings, nullptr));
        // Read without waiting, so the line has to be in the socket's queue by the time
        // ReportEventW returns.
        const std::string line = syslog.Next();
        const std::string head = "<" + std::to_string(c.priority) + ">";
        EXPECT_EQ(line.substr(0, head.size()), head) << line;
        // The strings are joined with a semicolon and a space, and the accented letter arrives as
        // UTF-8. Only the head and this tail are compared; what stands between them is left open.
        const std::string tail = " ThreadLib[" + Pid() + "]: ThreadLib::Thread Exception::Indexer; caf\xC3\xA9";
        // Must stop the test here, because with a shorter line the subtraction below would wrap
        // around and substr would throw.
        ASSERT_GE(line.size(), tail.size());
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
        EXPECT_EQ(syslog.Next(), "") << "one line per report";
    }
    DeregisterEventSource(source);
}

TEST(AnEventReport, stillSucceedsWhenNoSyslogDaemonListens)
{
    FakeSyslog syslog;
    syslog.StopListening();
    HANDLE source = RegisterEventSourceW(nullptr, u"Lumio");
    LPCWSTR strings[1] = {u"nobody hears this"};
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(ReportEventW(source, EVENTLOG_INFORMATION_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr));
    const std::string console = ::testing::internal::GetCapturedStderr();
    DeregisterEventSource(source);
    // The console text has no priority in front and ends with a newline, and the report still
    // counts as a success.
    EXPECT_EQ(console, "Lumio[" + Pid() + "]: nobody hears this\n") << "the console takes the line instead";
}

} // namespace event_log_test
