// The event log: event sources and reports, over syslog.
//
// RegisterEventSourceW opens a source on the local computer; ReportEventW
// writes one line to syslog (facility user) tagged with the source name and
// the process id, its strings joined by "; ". The event type chooses the
// syslog severity: error -> err, warning and audit failure -> warning,
// everything else -> info. When no syslog daemon listens the line goes to
// standard error instead, as syslog's console fallback does, and the report
// still succeeds.
//
// Tests read the reports through a sink (SetEventLogSinkForTests), which
// takes them in place of syslog, or point the layer at a socket of their own
// (SetEventLogSocketForTests).
#pragma once

#include "Platform/win32/Types.h"

#include <functional>
#include <string>
#include <vector>

#define EVENTLOG_SUCCESS 0x0000u
#define EVENTLOG_ERROR_TYPE 0x0001u
#define EVENTLOG_WARNING_TYPE 0x0002u
#define EVENTLOG_INFORMATION_TYPE 0x0004u
#define EVENTLOG_AUDIT_SUCCESS 0x0008u
#define EVENTLOG_AUDIT_FAILURE 0x0010u

#ifndef RPC_S_SERVER_UNAVAILABLE
#define RPC_S_SERVER_UNAVAILABLE 1722L
#endif

using PSID = void*;

// NULL (ERROR_INVALID_PARAMETER) without a source name; a server other than
// the local computer (null or empty) gives NULL (RPC_S_SERVER_UNAVAILABLE).
HANDLE RegisterEventSourceW(LPCWSTR serverName, LPCWSTR sourceName);
// FALSE (ERROR_INVALID_HANDLE) for a handle that is not an open event
// source; FALSE (ERROR_INVALID_PARAMETER) when strings are announced but not
// given, or data announced but not given.
BOOL ReportEventW(HANDLE eventLog, WORD type, WORD category, DWORD eventId, PSID userSid, WORD numStrings,
                  DWORD dataSize, LPCWSTR* strings, LPVOID rawData);
BOOL DeregisterEventSource(HANDLE eventLog);

#define RegisterEventSource RegisterEventSourceW
#define ReportEvent ReportEventW

namespace win32
{
// One report as a sink receives it.
struct EventLogRecord
{
    std::u16string source;
    WORD type = 0;
    WORD category = 0;
    DWORD eventId = 0;
    std::vector<std::u16string> strings;
    std::vector<BYTE> data;
};

using EventLogSink = std::function<void(const EventLogRecord&)>;

// Sends every report to `sink` instead of syslog (an empty sink restores
// syslog); answers the previous sink. The sink may be called from any thread.
EventLogSink SetEventLogSinkForTests(EventLogSink sink);
// Sends syslog lines to the datagram socket at `path` instead of /dev/log
// (null restores /dev/log).
void SetEventLogSocketForTests(const char* path);
// The syslog line of a report without its "<priority>timestamp " head:
// "Source[pid]: string1; string2".
std::string FormatEventLogLine(const EventLogRecord& record);
} // namespace win32
