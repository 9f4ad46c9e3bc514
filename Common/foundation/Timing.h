// Stopwatches and diagnostic trace output.
//
// Timing uses the performance counter. Trace output is switched off: the
// trace routines format their lines and discard them (a test can watch them
// through SetTraceSinkForTests). ShowElapsedTime hands its text to the
// display the program installs with SetElapsedTimeDisplay (a message box
// titled "Elapsed Time"); without one the text goes to the trace.
#pragma once

#include "Platform/win32/Types.h"

#include <string>

// A stopwatch with a total and a lap measurement. It belongs to one thread.
class DeltaTimer
{
public:
    // Copies the name (null: none) and starts both measurements now.
    explicit DeltaTimer(const WCHAR* name = nullptr);
    DeltaTimer(const DeltaTimer&) = delete;
    DeltaTimer& operator=(const DeltaTimer&) = delete;
    // A named timer reports its total once, without label or lap.
    ~DeltaTimer();

    void Restart();
    void StartLap();
    float TotalSeconds() const;
    float LapSeconds() const;
    int TotalMilliseconds() const;
    int LapMilliseconds() const;
    // Traces "name: total ms (lap ms)" or "name (label): ..." (without the
    // lap part when withLap is 0), at most 512 characters; "DeltaTimer"
    // stands in for a missing name. With resetLap the lap starts again.
    void Report(const WCHAR* label, BOOL withLap, BOOL resetLap);

    // Seconds between two counter values, in single precision.
    static float SecondsBetween(LONGLONG from, LONGLONG to, float frequency);
    // Whole milliseconds of a time in seconds: seconds x 1000 + 0.5, cut.
    static int ToMilliseconds(float seconds);

private:
    static LONGLONG Now();

    WCHAR* name;
    LONGLONG start;
    LONGLONG lapStart;
    float frequency;
};

// A trace bracket around a method: opened with a name (copied) and a flag,
// closed by its destructor on every path out. It traces one line when it
// closes: "name: N ms" when opened timed, "name" otherwise. It has no effect
// on results.
//
//     TraceScope scope(u"CDBFolderInterface::GetFolderID", /*timed=*/TRUE);
class TraceScope
{
public:
    TraceScope(const WCHAR* name, BOOL timed);
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;
    ~TraceScope();

private:
    DeltaTimer timer;
    std::u16string name;
    BOOL timed;
};

// Remembers the tick count in one process-wide value.
void StartElapsedTime();
// Shows "%ld ms" of the ticks since StartElapsedTime, titled "Elapsed Time".
void ShowElapsedTime();
using ElapsedTimeDisplay = void (*)(const WCHAR* text, const WCHAR* caption);
// Installs the display of ShowElapsedTime; answers the previous one.
ElapsedTimeDisplay SetElapsedTimeDisplay(ElapsedTimeDisplay display);

// Formats into a buffer of 4096 characters and traces it.
void DebugTrace(const WCHAR* format, ...);
// "[dbg_printf(file:line)]: " followed by the message; when the message
// cannot be formatted, "[dbg_printf(file:line)]: *** vsprintf error ***".
void DebugPrintf(const char* sourceFile, int line, const WCHAR* format, ...);
// The message, " : " and the system's text for the error code; false when
// the system has no text for it.
bool TraceError(DWORD errorCode, const WCHAR* format, ...);
// TraceError for the thread's last error.
bool TraceLastError(const WCHAR* format, ...);

// True while a sink takes the trace: a caller may skip making text only
// the trace would read.
bool TraceWatched();

using TraceSink = void (*)(const WCHAR* line);
// Hands every trace line to `sink` instead of discarding it (null
// discards again); answers the previous sink.
TraceSink SetTraceSinkForTests(TraceSink sink);
