/*
 * Reports Windows-style events through the local syslog socket. Registering a source yields a
 * handle that carries its name; ReportEventW looks the handle up, gathers the event into a record
 * and gives it to the sink if one is set. Otherwise the record becomes one text line, sent as a
 * datagram or printed to stderr when sending fails. The sink and socket path are shared by the
 * whole process and guarded by one mutex.
 */
#include "Platform/win32/EventLog.h"

#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Utf.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

namespace win32
{
namespace
{
class EventSource : public KernelObject
{
public:
    explicit EventSource(std::u16string n) : name(std::move(n)) {}
    const char* KindName() const override { return "EventSource"; }
    const std::u16string name;
};

struct EventLogState
{
    std::mutex lock;
    EventLogSink sink;
    std::string socketPath = "/dev/log";
};

// Allocated on first use and never freed, so events reported while static objects are being
// destroyed still find a live mutex.
EventLogState& State()
{
    static EventLogState* state = new EventLogState;
    return *state;
}

int SeverityOf(WORD type)
{
    switch (type)
    {
    case EVENTLOG_ERROR_TYPE: return LOG_ERR;
    case EVENTLOG_WARNING_TYPE:
    case EVENTLOG_AUDIT_FAILURE: return LOG_WARNING;
    default: return LOG_INFO;
    }
}

// Sends one datagram to the syslog socket; false when nobody listens.
bool SendToSyslog(const std::string& path, const std::string& datagram)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The path must fit together with its terminator, hence >= and not >.
    if (path.size() >= sizeof address.sun_path)
    {
        ::close(fd);
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const ssize_t sent =
        ::sendto(fd, datagram.data(), datagram.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
    return sent == static_cast<ssize_t>(datagram.size());
}
} // namespace

// Source App in process 42 with strings a and b gives "App[42]: a; b". Type, category, event id
// and raw data do not appear in the line.
std::string FormatEventLogLine(const EventLogRecord& record)
{
    std::string line = Utf16ToUtf8(record.source) + "[" + std::to_string(::getpid()) + "]: ";
    for (std::size_t i = 0; i < record.strings.size(); ++i)
    {
        if (i)
            line += "; ";
        line += Utf16ToUtf8(record.strings[i]);
    }
    return line;
}

// Swaps under the lock and returns the previous sink, so a caller can put it back. An empty sink
// restores syslog output.
EventLogSink SetEventLogSinkForTests(EventLogSink sink)
{
    auto& state = State();
    std::lock_guard guard(state.lock);
    std::swap(state.sink, sink);
    return sink;
}

void SetEventLogSocketForTests(const char* path)
{
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.socketPath = path ? path : "/dev/log";
}
} // namespace win32

using namespace win32;

// Only the local machine is served: a non-empty server name fails before the source name is
// checked.
HANDLE RegisterEventSourceW(LPCWSTR serverName, LPCWSTR sourceName)
{
    if (serverName && *serverName)
    {
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return nullptr;
    }
    if (!sourceName || !*sourceName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return RegisterHandle(std::make_shared<EventSource>(std::u16string(sourceName)));
}

BOOL ReportEventW(HANDLE eventLog, WORD type, WORD category, DWORD eventId, PSID, WORD numStrings, DWORD dataSize,
                  LPCWSTR* strings, LPVOID rawData)
{
    auto source = LookupHandleAs<EventSource>(eventLog);
    if (!source)
        return FALSE;
    if ((numStrings && !strings) || (dataSize && !rawData))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    EventLogRecord record;
    record.source = source->name;
    record.type = type;
    record.category = category;
    record.eventId = eventId;
    // A null string becomes an empty one, so the strings after it keep their positions.
    for (WORD i = 0; i < numStrings; ++i)
        record.strings.emplace_back(strings[i] ? strings[i] : u"");
    if (dataSize)
        record.data.assign(static_cast<const BYTE*>(rawData), static_cast<const BYTE*>(rawData) + dataSize);

    // Copied under the lock and used after it is released, so a sink may itself report events or
    // change the sink without deadlocking, and socket calls do not hold up other threads.
    auto& state = State();
    EventLogSink sink;
    std::string path;
    {
        std::lock_guard guard(state.lock);
        sink = state.sink;
        path = state.socketPath;
    }
    if (sink)
    {
        sink(record);
        return TRUE;
    }

    const std::string line = FormatEventLogLine(record);
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    struct tm local = {};
    ::localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
    // The priority joins facility and severity: LOG_USER is 8 and LOG_ERR is 3, so an error starts
    // with <11>.
    const std::string datagram = "<" + std::to_string(LOG_USER | SeverityOf(type)) + ">" + stamp + " " + line;
    // The fallback line has no priority or time stamp. The caller gets TRUE either way, so a
    // missing syslog is not an error to it.
    if (!SendToSyslog(path, datagram))
        std::fprintf(stderr, "%s\n", line.c_str());
    return TRUE;
}

BOOL DeregisterEventSource(HANDLE eventLog)
{
    // Checks the kind first, so that a handle to some other object is not closed here.
    if (!LookupHandleAs<EventSource>(eventLog))
        return FALSE;
    return UnregisterHandle(eventLog) ? TRUE : FALSE;
}
